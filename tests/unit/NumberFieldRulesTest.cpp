// Number fields judged by their rules: what each text gives, typed or pasted
// alike, and how often the rules refuse a number a person meant or take a
// number the person did not mean, over numbers written as people write them
// in English, German, French and Swiss documents and spreadsheets.
#include "NumberFieldRules.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }

// What a field takes from a text: its value, or nothing.
std::optional<double> Taken(const std::string& text, const NumberFieldRule& rule)
{
    const FieldReading reading = ReadFieldNumber(FromUtf8(text), rule);
    if (reading.verdict != FieldReading::Number)
        return std::nullopt;
    return reading.value;
}
} // namespace

TEST(NumberFieldRules, WhatEachFieldTakesAndWhy)
{
    using namespace NumberFields;
    const std::optional<double> refused;
    struct Case
    {
        const NumberFieldRule& rule;
        const char* text;
        std::optional<double> taken;
        const char* refusal; // the box's first line; empty when taken
    } cases[] = {
        // A comma is the decimal point; a field of numbers below 1000 takes
        // three digits after it too.
        {Latitude, "34,25", 34.25, ""},
        {Latitude, "1,5", 1.5, ""},
        {Latitude, "-0,5", -0.5, ""},
        {Latitude, "48,137", 48.137, ""},
        {Latitude, ",5", 0.5, ""},
        {Latitude, "12.", 12, ""},
        {Latitude, ".5", 0.5, ""},
        {Latitude, " +45 ", 45, ""},
        {Latitude, "\xE2\x88\x92" "12.5", -12.5, ""}, // a typographic minus
        // Thousands separators, exponents, angles: refused with what to type.
        {Latitude, "1.234,56", refused,
         "Latitude: 1.234,56 holds a thousands separator: type the number without it."},
        {Contour, "1.234,56", refused, "Contour: 1.234,56 holds a thousands separator: type 1234.56."},
        {Contour, "1,234.56", refused, "Contour: 1,234.56 holds a thousands separator: type 1234.56."},
        {Contour, "1 234,56", refused, "Contour: 1 234,56 holds a thousands separator: type 1234.56."},
        {Contour, "1\xE2\x80\xAF" "234,56", refused,
         "Contour: 1\xE2\x80\xAF" "234,56 holds a thousands separator: type 1234.56."},
        {Contour, "1'234.56", refused, "Contour: 1'234.56 holds a thousands separator: type 1234.56."},
        {Contour, "1,234,567", refused,
         "Contour: 1,234,567 holds thousands separators: type 1234567."},
        {Latitude, "34,25,5", refused,
         "Latitude: 34,25,5 holds more than one comma: type one decimal point and no thousands "
         "separator."},
        {Latitude, "3.4,5", refused,
         "Latitude: 3.4,5 holds both a full stop and a comma: type one decimal point and no "
         "thousands separator."},
        {Latitude, "1.2.3", refused, "Latitude: 1.2.3 holds more than one decimal point."},
        {Distance, "12 5", refused, "Distance: 12 5 holds a space: type the number without spaces."},
        {Latitude, "3e1", refused, "Latitude: 3e1 has an exponent, which is not taken: type 30."},
        {Latitude, "1e3", refused,
         "Latitude: 1e3 has an exponent, which is not taken: type the number in plain digits."},
        {Latitude, "34\xC2\xB0" "15'30\"", refused,
         "Latitude: 34\xC2\xB0" "15'30\" is in degrees, minutes and seconds, which are not taken: "
         "type 34.258333."},
        {Longitude, "151 12 30", refused,
         "Longitude: 151 12 30 is in degrees, minutes and seconds, which are not taken: type "
         "151.208333."},
        {Latitude, "33\xC2\xB0" "52,1'S", refused,
         "Latitude: 33\xC2\xB0" "52,1'S is in degrees, minutes and seconds, which are not taken: "
         "type -33.868333 (south and west are negative)."},
        {Latitude, "34.5S", refused,
         "Latitude: 34.5S has a compass letter, which is not taken: type -34.5 (south and west "
         "are negative)."},
        {Latitude, "34\xC2\xB0", refused,
         "Latitude: 34\xC2\xB0 has a degree sign, which is not taken: type 34."},
        {Distance, "34\xC2\xB0", refused,
         "Distance: 34\xC2\xB0 is not a number (only digits and one decimal point)."},
        {Latitude, "12x", refused,
         "Latitude: 12x is not a number (only digits, a minus sign and one decimal point)."},
        {Latitude, "1-", refused, "Latitude: 1- has a sign that is not at its start."},
        // More decimals than the field shows: the number as written.
        {Latitude, "1.1234567", 1.1234567, ""},
        {Latitude, "-33.8675123", -33.8675123, ""},
        {Longitude, "151.20934567890", 151.2093456789, ""},
        {Latitude, "72.421875000", 72.421875, ""},
        {Distance, "2000.000000", 2000, ""},
        {Distance, "0.0015", 0.0015, ""},
        {Contour, "12.1234567", 12.1234567, ""},
        // What a paste brings along: format characters (a left-to-right
        // mark before the minus, as Hebrew, Persian and Urdu write it; the
        // Arabic letter mark; a zero-width space or joiner; a byte order
        // mark), the line end of a spreadsheet cell, tabs; other scripts'
        // digits.
        {Latitude, "\xE2\x80\x8E-33.8675", -33.8675, ""},
        {Latitude, "\xE2\x80\x8E\xE2\x88\x92" "33.8675", -33.8675, ""},
        {Latitude, "\xD8\x9C-33.8675", -33.8675, ""},
        {Longitude, "151.2093\xE2\x80\x8B", 151.2093, ""},
        {Longitude, "\xE2\x80\x8F" "151\xE2\x80\x8D.2093", 151.2093, ""},
        {Longitude, "\xEF\xBB\xBF" "151.2093", 151.2093, ""},
        {Latitude, "-33.8675\r\n", -33.8675, ""},
        {Latitude, "\t-33.8675\n", -33.8675, ""},
        {Distance, "\xE2\x80\xA8" "12.5\xE3\x80\x80", 12.5, ""},
        {Latitude, "\xD9\xA3\xD9\xA4.\xD9\xA2\xD9\xA5", 34.25, ""},         // Arabic-Indic
        {Latitude, "-\xDB\xB3\xDB\xB4", -34, ""},                               // Persian
        {Spacing, "\xE0\xA5\xA7\xE0\xA5\xAB", 15, ""},                         // Devanagari
        {Distance, "\xEF\xBC\x91\xEF\xBC\x92", 12, ""},                         // full width
        // What stays refused, a line end inside shown as an arrow.
        {Latitude, "12\r\n34", refused,
         "Latitude: 12\xE2\x86\xB5" "34 is not a number (only digits, a minus sign and one decimal "
         "point)."},
        // The Arabic decimal point and thousands separator stay refused,
        // with the number to type; so do India's groups.
        {Latitude, "\xD9\xA1\xD9\xA2\xD9\xAB\xD9\xA5", refused,
         "Latitude: \xD9\xA1\xD9\xA2\xD9\xAB\xD9\xA5 is written with another script's decimal point "
         "or thousands separator, which is not taken: type 12.5."},
        {GlobeAltitude, "\xD9\xA3\xD9\xA5\xD9\xAC\xD9\xA7\xD9\xA8\xD9\xA6", refused,
         "Altitude: \xD9\xA3\xD9\xA5\xD9\xAC\xD9\xA7\xD9\xA8\xD9\xA6 is written with another "
         "script's decimal point or thousands separator, which is not taken; it may hold a "
         "thousands separator: type 35786, without it."},
        {Easting, "3,34,567.2", refused, "Easting: 3,34,567.2 holds thousands separators: type 334567.2."},
        {Latitude, "1\xE2\x80\x8B" "2-", refused, "Latitude: 12- has a sign that is not at its start."},
        {Latitude, "95", refused, "Latitude: 95 is out of range."},
        // A comma followed by exactly three digits in a field of larger
        // numbers could be either.
        {Distance, "1,500", refused,
         "Distance: 1,500 could mean 1500 or 1.5: type it without a thousands separator and with "
         "a full stop as decimal point (1500 or 1.5)."},
        {Easting, "500,000", refused,
         "Easting: 500,000 could mean 500000 or 500: type it without a thousands separator and "
         "with a full stop as decimal point (500000 or 500)."},
        {Distance, "25,000", refused,
         "Distance: 25,000 could mean 25000 or 25: type it without a thousands separator and "
         "with a full stop as decimal point (25)."},
        // So is a full stop there ("1.500" is 1500 where a full stop
        // groups thousands), but not after a lone 0 or with other decimals.
        {Distance, "1.500", refused,
         "Distance: 1.500 could mean 1500 or 1.5: type the one meant (1500 or 1.5)."},
        {Distance, "8.848", refused,
         "Distance: 8.848 could mean 8848 or 8.848: type the one meant (8848 or 8.8480)."},
        {Contour, "-2.500", refused,
         "Contour: -2.500 could mean -2500 or -2.5: type the one meant (-2500 or -2.5)."},
        {Easting, "500.000", refused,
         "Easting: 500.000 could mean 500000 or 500: type the one meant (500000 or 500)."},
        {Northing, "\xE2\x80\x8E" "100.000\r\n", refused,
         "Northing: 100.000 could mean 100000 or 100: type the one meant (100000 or 100)."},
        {Distance, "8.8480", 8.848, ""},
        {Distance, "0.500", 0.5, ""},
        {Distance, "1.5", 1.5, ""},
        {Distance, "12.25", 12.25, ""},
        {Distance, "1.5000", 1.5, ""},
        {Distance, "1234.567", 1234.567, ""},
        {Latitude, "48.137", 48.137, ""},
        {Distance, "0,500", 0.5, ""},
        {Distance, "1,5", 1.5, ""},
        {Distance, "1,50", 1.5, ""},
        {Distance, "1234,567", 1234.567, ""},
        {Distance, "20003.931", 20003.931, ""},
        {Distance, "20003.932", refused, "Distance: 20003.932 is out of range."},
        {Easting, "334567,2", 334567.2, ""},
        {Easting, "334567,25", 334567.25, ""},
        {Easting, "12.50", 12.5, ""},
        // Whole numbers.
        {Spacing, "15", 15, ""},
        {Spacing, "15,5", refused, "Spacing: 15,5 is not a whole number."},
        {Spacing, "15.0", 15, ""},
        {Spacing, "15,00", 15, ""},
        {Spacing, "15.", refused, "Spacing: 15. is not a whole number."},
        {Spacing, "15.01", refused, "Spacing: 15.01 is not a whole number."},
        {GlobeAltitude, "35786.0", 35786, ""},
        {GlobeAltitude, "35.000", refused, "Altitude: 35.000 could mean 35000 or 35: type the one meant."},
        {Spacing, "0", refused, "Spacing: 0 is out of range."},
        {GlobeAltitude, "35786", 35786, ""},
        {GlobeAltitude, "35,786", refused,
         "Altitude: 35,786 may hold a thousands separator: type 35786, without it."},
        {GlobeAltitude, "35.786", refused,
         "Altitude: 35.786 may hold a thousands separator: type 35786, without it."},
        {GlobeAltitude, "35786,5", refused, "Altitude: 35786,5 is not a whole number."},
        {Zone, "-", refused, ""},
        {Zone, "", refused, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rule.name) + " " + c.text);
        EXPECT_EQ(Taken(c.text, c.rule), c.taken);
        EXPECT_EQ(Utf8(FieldNote(FromUtf8(c.text), c.rule)), c.refusal);
    }
}

TEST(NumberFieldRules, RefusalsNameTheFieldAndItsRange)
{
    using namespace NumberFields;
    EXPECT_EQ(Utf8(FieldRefusal("1.234,56", Contour)),
              "Contour: 1.234,56 holds a thousands separator: type 1234.56.\n"
              "Please enter a number.");
    EXPECT_EQ(Utf8(FieldRefusal(" ", Latitude)),
              "Latitude is empty.\nPlease enter a number from -90 to 90.");
    EXPECT_EQ(Utf8(FieldRefusal("-", Zone)),
              "Zone: \"-\" is not a number.\nPlease enter a whole number from 1 to 60.");
    EXPECT_EQ(Utf8(FieldRefusal("25000", Distance)),
              "Distance: 25000 is out of range.\nPlease enter a number from 0.001 to 20003.931 (half "
              "the way round the Earth: no place is farther from the centre).");
    EXPECT_EQ(Utf8(FieldRefusal("15,5", Spacing)),
              "Spacing: 15,5 is not a whole number.\nPlease enter a whole number of at least 1.");
    EXPECT_EQ(Utf8(FieldRefusal("12.5", Latitude)), "");
    EXPECT_EQ(kMaxCircleRadiusKm, 20003.931);
}

// The numbers of each field as English, German, French and Swiss writers
// put them in documents and spreadsheets, and a few more ways people write
// numbers; for each what the writer meant. Counted: the texts whose number
// a field refuses (the user has to type it again), and the texts a field
// takes as a number the writer did not mean (a wrong point, circle or view).
TEST(NumberFieldRules, MeasuredOnNumbersAsPeopleWriteThem)
{
    using namespace NumberFields;
    struct Writing
    {
        std::string text;
        std::optional<double> meant; // nothing: no number of the field was meant
        std::string writer;
    };
    // "1234.56" as each convention writes it, grouped and ungrouped.
    const auto writings = [](const std::string& digits, const std::string& fraction) {
        std::string grouped;
        const auto group = [&](const std::string& separator) {
            std::string out;
            for (size_t i = 0; i < digits.size(); ++i) {
                if (i > 0 && (digits.size() - i) % 3 == 0)
                    out += separator;
                out += digits[i];
            }
            return out;
        };
        const std::string withPoint = fraction.empty() ? "" : "." + fraction;
        const std::string withComma = fraction.empty() ? "" : "," + fraction;
        std::vector<std::pair<std::string, std::string>> out = {
            {"English", digits + withPoint},
            {"German, French", digits + withComma},
        };
        if (digits.size() > 3)
            out.insert(out.end(), {{"English grouped", group(",") + withPoint},
                                   {"German grouped", group(".") + withComma},
                                   {"French grouped", group(" ") + withComma},
                                   {"French grouped", group("\xE2\x80\xAF") + withComma},
                                   {"Swiss grouped", group("'") + withPoint}});
        return out;
    };
    struct Field
    {
        const NumberFieldRule& rule;
        std::vector<std::pair<std::string, std::string>> values; // digits, fraction
    } fields[] = {
        {Latitude, {{"34", "25"}, {"33", "868683"}, {"48", "137"}, {"0", "5"}, {"45", ""},
                    {"12", "5"}, {"89", "999999"}, {"1", "5"}, {"51", "5074"}, {"7", "125"}}},
        {Longitude, {{"151", "2093"}, {"2", "3522"}, {"174", "763"}, {"120", ""}, {"0", "125"},
                     {"359", "5"}}},
        {Distance, {{"1", "5"}, {"1500", ""}, {"500", ""}, {"25", ""}, {"12", "345"},
                    {"1234", "567"}, {"20000", ""}, {"0", "5"}, {"100", "25"}, {"3000", "5"}}},
        {Easting, {{"500000", ""}, {"334567", "2"}, {"1234", "5"}, {"273741", "3"}, {"500", ""},
                   {"6543210", "9"}}},
        {Northing, {{"6250000", ""}, {"5796489", "8"}, {"100000", ""}}},
        {Contour, {{"250", ""}, {"1500", ""}, {"12", "5"}, {"1234", "56"}, {"8848", ""},
                   {"35", "786"}}},
        {Spacing, {{"15", ""}, {"30", ""}, {"1", ""}, {"1000", ""}}},
        {GlobeAltitude, {{"35786", ""}, {"1000", ""}, {"20200", ""}, {"500", ""}}},
        {Zone, {{"55", ""}, {"1", ""}}},
    };
    struct Sample
    {
        const NumberFieldRule* rule;
        Writing writing;
    };
    std::vector<Sample> samples;
    for (const Field& field : fields)
        for (const auto& [digits, fraction] : field.values) {
            const std::string plain = digits + (fraction.empty() ? "" : "." + fraction);
            double value = 0;
            std::from_chars(plain.data(), plain.data() + plain.size(), value); // not the locale's
            for (const auto& [writer, text] : writings(digits, fraction))
                samples.push_back({&field.rule, {text, value, writer}});
            // The same number written negative, where the field has negatives.
            if (field.rule.minimum < 0 && value > 0)
                for (const auto& [writer, text] : writings(digits, fraction))
                    samples.push_back({&field.rule, {"-" + text, -value, writer}});
        }
    // More ways people write numbers, with what they meant.
    const std::vector<std::pair<const NumberFieldRule*, Writing>> more = {
        {&Latitude, {"12.", 12, "English"}},
        {&Latitude, {".5", 0.5, "English"}},
        {&Latitude, {",5", 0.5, "German"}},
        {&Latitude, {"-0,5", -0.5, "German"}},
        {&Latitude, {" 34.25 ", 34.25, "pasted"}},
        {&Latitude, {"+45", 45, "English"}},
        {&Latitude, {"\xE2\x88\x92" "33.87", -33.87, "typeset"}},
        {&Latitude, {"3e1", 30, "scientific"}},
        {&Distance, {"1e3", 1000, "scientific"}},
        {&Distance, {"1.5E2", 150, "scientific"}},
        {&Latitude, {"34\xC2\xB0" "15'30\"", 34.258333, "DMS"}},
        {&Latitude, {"34\xC2\xB0" "15\xE2\x80\xB2" "30\xE2\x80\xB3", 34.258333, "DMS"}},
        {&Latitude, {"34 15 30", 34.258333, "DMS"}},
        {&Latitude, {"33\xC2\xB0" "52'S", -33.866667, "DMS"}},
        {&Longitude, {"151\xC2\xB0" "12'35\"E", 151.209722, "DMS"}},
        {&Latitude, {"34.5S", -34.5, "compass"}},
        {&Latitude, {"S 34.5", -34.5, "compass"}},
        {&Distance, {"12 km", 12, "with unit"}},
        {&Contour, {"40 m", 40, "with unit"}},
        {&Contour, {"40m", 40, "with unit"}},
        {&Spacing, {"15\xC2\xB0", 15, "with unit"}},
        {&Latitude, {"abc", std::nullopt, "no number"}},
        {&Latitude, {"12x", std::nullopt, "typo"}},
        {&Latitude, {"1-", std::nullopt, "typo"}},
        {&Latitude, {"--1", std::nullopt, "typo"}},
        {&Latitude, {"1.2.3", std::nullopt, "typo"}},
        {&Latitude, {"nan", std::nullopt, "no number"}},
        {&Latitude, {"inf", std::nullopt, "no number"}},
        {&Latitude, {"95", std::nullopt, "out of range"}},
        {&Distance, {"25000", std::nullopt, "out of range"}},
        {&Distance, {"341530", std::nullopt, "a slip"}},
        {&Zone, {"61", std::nullopt, "out of range"}},
        {&Spacing, {"15,5", std::nullopt, "no whole number"}},
        {&GlobeAltitude, {"35786,5", std::nullopt, "no whole number"}},
        {&Easting, {"334567,25", 334567.25, "more decimals"}},
        {&Latitude, {"-33.8675123", -33.8675123, "more decimals"}},
        {&Latitude, {"\xE2\x80\x8E-33.8675", -33.8675, "pasted"}},
        {&Latitude, {"-33.8675\r\n", -33.8675, "pasted"}},
        {&GlobeAltitude, {"35786.0", 35786, "spreadsheet"}},
    };
    for (const auto& [rule, writing] : more)
        samples.push_back({rule, writing});

    int goodRefused = 0, wrongTaken = 0, good = 0, bad = 0;
    std::vector<std::string> wrong;
    std::map<std::string, int> refusedWhy;
    struct PerWriter
    {
        int texts = 0, refused = 0, wrong = 0;
    };
    std::map<std::string, PerWriter> writers;
    for (const Sample& s : samples) {
        const NumberFieldRule& rule = *s.rule;
        const std::optional<double> taken = Taken(s.writing.text, rule);
        const std::optional<double>& meant = s.writing.meant;
        // A meant number the field can hold: in range, and whole in a field
        // of whole numbers (other fields take every decimal written).
        const bool holdable = meant && *meant >= rule.minimum && *meant <= rule.maximum &&
                              (rule.decimals > 0 || *meant == std::round(*meant));
        const std::string name = std::string(rule.name) + " \"" + s.writing.text + "\" (" +
                                 s.writing.writer + ")";
        (holdable ? good : bad)++;
        PerWriter& tally = writers[s.writing.writer];
        ++tally.texts;
        tally.refused += holdable && !taken;
        tally.wrong += taken && !(holdable && std::fabs(*taken - *meant) < 1e-9);
        if (taken && !(holdable && std::fabs(*taken - *meant) < 1e-9)) {
            ++wrongTaken;
            wrong.push_back(name + " taken as " + std::to_string(*taken));
        } else if (!taken && holdable) {
            ++goodRefused;
            // The reason without its numbers: "could mean", "has 3 decimals".
            std::string why = Utf8(ReadFieldNumber(FromUtf8(s.writing.text), rule).why);
            why = why.substr(0, why.find_first_of("-0123456789:(,"));
            ++refusedWhy[why];
        }
    }
    std::cout << samples.size() << " texts: " << good << " hold a number of their field, " << bad
              << " do not.\n"
              << goodRefused << " of the " << good << " are refused; " << wrongTaken
              << " texts are taken as a number the writer did not mean:\n";
    for (const std::string& line : wrong)
        std::cout << "  " << line << "\n";
    std::cout << "By writer: texts, good numbers refused, wrong numbers taken:\n";
    for (const auto& [writer, tally] : writers)
        std::cout << "  " << writer << ": " << tally.texts << ", " << tally.refused << ", "
                  << tally.wrong << "\n";
    std::cout << "Refused numbers, by reason:\n";
    for (const auto& [why, count] : refusedWhy)
        std::cout << "  " << count << " " << why << "\n";
    // A full stop written as a thousands separator is never taken as the
    // decimal point: no text is taken as a number its writer did not mean.
    EXPECT_EQ(wrongTaken, 0);
}
