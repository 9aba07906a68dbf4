// Measures the number fields' rules on numbers as every ICU (CLDR) locale
// writes them, with its own decimal and group marks, minus sign and digits,
// and as people paste them from web maps, GIS tools, spreadsheets and
// documents. For each field and text, what the writer meant is known; each
// text is counted as taken right, refused with advice that names the number
// meant (or refused as no number of the field, when none was meant that it
// holds), refused without such advice, or taken as another number.
//
// Built and run by scripts/measure-number-rules.sh; not part of the tests.
#include "NumberFieldRules.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/numsys.h>
#include <unicode/unistr.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
struct Field
{
    const NumberFieldRule* rule;
    std::vector<double> values; // numbers people put in it
};

std::string Plain(double value, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Decimals the value is written with (up to 12).
int DecimalsOf(double value)
{
    for (int d = 0; d < 12; ++d)
        if (std::stod(Plain(value, d)) == value)
            return d;
    return 12;
}

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text.c_str()); }
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

struct Text
{
    const Field* field;
    std::string text;
    double meant;
    std::string source;
};

enum Outcome
{
    TakenRight,
    RefusedRightAdvice,
    RefusedOtherAdvice,
    TakenWrong,
    Outcomes
};
const char* const OutcomeNames[] = {"taken right", "refused, advice names the number meant",
                                    "refused, advice names no number meant", "taken wrong"};

bool Holdable(const NumberFieldRule& rule, double meant)
{
    return meant >= rule.minimum && meant <= rule.maximum &&
           (rule.decimals > 0 || meant == std::round(meant));
}

bool Same(double a, double b) { return std::fabs(a - b) <= 1e-9 * std::max(1.0, std::fabs(b)); }

// Whether the refusal offers the meant number: one of the numbers it says to
// type (as the field would read them) is the number meant.
bool AdviceNames(const wxString& refusal, const NumberFieldRule& rule, double meant)
{
    const std::string text = Utf8(refusal.BeforeFirst('\n')); // not the range line
    // Every run of digits, signs and full stops after the field's text.
    const size_t from = text.find(' ', text.find(':') + 2);
    std::string token;
    for (size_t i = from == std::string::npos ? 0 : from; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if ((c >= '0' && c <= '9') || c == '.' || (c == '-' && token.empty())) {
            token += c;
            continue;
        }
        while (!token.empty() && token.back() == '.')
            token.pop_back();
        if (!token.empty()) {
            const FieldReading reading = ReadFieldNumber(FromUtf8(token), rule);
            if (reading.verdict == FieldReading::Number && Same(reading.value, meant))
                return true;
        }
        token.clear();
    }
    return false;
}

Outcome Judge(const Text& t)
{
    const NumberFieldRule& rule = *t.field->rule;
    const FieldReading reading = ReadFieldNumber(FromUtf8(t.text), rule);
    const bool holdable = Holdable(rule, t.meant);
    if (reading.verdict == FieldReading::Number)
        return holdable && Same(reading.value, t.meant) ? TakenRight : TakenWrong;
    if (!holdable)
        return RefusedRightAdvice; // nothing the field holds was meant: refused is right
    return AdviceNames(FieldRefusal(FromUtf8(t.text), rule), rule, t.meant) ? RefusedRightAdvice
                                                                             : RefusedOtherAdvice;
}

std::string Format(icu::NumberFormat& format, double value)
{
    icu::UnicodeString out;
    format.format(value, out);
    std::string utf8;
    out.toUTF8String(utf8);
    return utf8;
}

// As every locale writes the value: its own digits (and Latin digits where
// it has others), grouped and not.
void LocaleTexts(const Field& field, double value, std::vector<Text>& texts, int& locales)
{
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    locales = count;
    const int decimals = DecimalsOf(value);
    for (int32_t i = 0; i < count; ++i) {
        std::vector<icu::Locale> forms{available[i]};
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::NumberingSystem> system(
            icu::NumberingSystem::createInstance(available[i], status));
        if (U_SUCCESS(status) && std::string(system->getName()) != "latn") {
            icu::Locale latin = available[i];
            status = U_ZERO_ERROR;
            latin.setKeywordValue("numbers", "latn", status);
            forms.push_back(latin);
        }
        for (const icu::Locale& locale : forms) {
            status = U_ZERO_ERROR;
            std::unique_ptr<icu::NumberFormat> format(
                icu::NumberFormat::createInstance(locale, status));
            if (U_FAILURE(status))
                continue;
            format->setMinimumFractionDigits(decimals);
            format->setMaximumFractionDigits(decimals);
            for (const bool grouped : {true, false}) {
                format->setGroupingUsed(grouped);
                texts.push_back({&field, Format(*format, value), value,
                                 std::string("locale ") + locale.getName()});
            }
        }
    }
}

// As people paste the value: from web maps and GIS tools (every decimal
// they hold, trailing zeros), spreadsheet cells (a line end, a tab), web
// pages and documents (direction marks, zero-width spaces, typographic
// minus signs and spaces).
void PastedTexts(const Field& field, double value, std::vector<Text>& texts)
{
    const int decimals = DecimalsOf(value);
    const std::string plain = Plain(value, decimals);
    const std::string comma = [&] {
        std::string out = plain;
        for (char& c : out)
            if (c == '.')
                c = ',';
        return out;
    }();
    const auto add = [&](const std::string& text, const std::string& source) {
        texts.push_back({&field, text, value, source});
    };
    add(plain, "plain");
    add(plain + "\r\n", "spreadsheet cell (CR LF)");
    add(plain + "\n", "spreadsheet cell (LF)");
    add("\t" + plain + "\t", "spreadsheet row (tabs)");
    add(comma + "\r\n", "spreadsheet cell, decimal comma");
    add(" " + plain + " ", "document (spaces)");
    add("\xC2\xA0" + plain + "\xC2\xA0", "document (no-break spaces)");
    add(plain + "\xE2\x80\x8B", "web page (zero-width space)");
    add("\xE2\x80\x8E" + plain, "web page (left-to-right mark)");
    add("\xE2\x80\x8F" + plain + "\xE2\x80\x8F", "web page (right-to-left marks)");
    add("\xEF\xBB\xBF" + plain, "text file (byte order mark)");
    for (const int more : {1, 3, 6, 9})
        add(Plain(value, decimals + more), "trailing zeros");
    if (value != 0)
        add(Plain(value, std::max(decimals, 12)), "GIS tool (12 decimals)");
    if (value < 0) {
        add("\xE2\x88\x92" + plain.substr(1), "document (minus sign)");
        add("\xE2\x80\x8E-" + plain.substr(1), "web page (marked minus)");
    }
    if (field.rule->decimals == 0) {
        add(plain + ".0", "spreadsheet (.0)");
        add(plain + ",0", "spreadsheet (,0)");
    }
}
} // namespace

int main()
{
    using namespace NumberFields;
    const std::vector<Field> fields = {
        {&Latitude, {-33.8675, 34.25, 48.137, 0.5, 45, -12.5, 89.999999, -33.8675123, 51.50735,
                     1.5, 7.125, -0.5}},
        {&Longitude, {151.2093, -120, 2.3522, 174.763, 359.5, -0.1276, 151.2093456789, 18.0686}},
        {&Distance, {1.5, 1500, 500, 25, 12.345, 1234.567, 20000, 0.5, 100.25, 3000.5, 8.848, 2.5,
                     1, 2000}},
        {&Contour, {250, 1500, 12.5, 1234.56, 8848, 35.786, -430.5, 1000, 2.5}},
        {&Easting, {500000, 334567.2, 1234.5, 273741.3, 500, 6543210.9, 273741.25}},
        {&Northing, {6250000, 5796489.8, 100000, 1500.5, 6250000.25}},
        {&Spacing, {15, 30, 1, 1000, 45}},
        {&Zone, {55, 1, 60}},
        {&GlobeAltitude, {35786, 1000, 20200, 500, 1500}},
    };
    std::vector<Text> texts;
    int locales = 0;
    for (const Field& field : fields)
        for (const double value : field.values) {
            LocaleTexts(field, value, texts, locales);
            PastedTexts(field, value, texts);
        }
    // One text of a field counted once.
    std::set<std::pair<const Field*, std::string>> seen;
    std::vector<Text> unique;
    for (const Text& t : texts)
        if (seen.insert({t.field, t.text}).second)
            unique.push_back(t);

    int total[Outcomes] = {};
    std::map<std::string, std::array<int, Outcomes>> byField, bySource;
    std::map<std::string, std::vector<std::string>> examples;
    for (const Text& t : unique) {
        const Outcome outcome = Judge(t);
        ++total[outcome];
        ++byField[t.field->rule->name][outcome];
        const std::string source =
            t.source.rfind("locale ", 0) == 0 ? "locales (CLDR through ICU)" : t.source;
        ++bySource[source][outcome];
        if (outcome == TakenWrong || outcome == RefusedOtherAdvice) {
            std::vector<std::string>& list = examples[std::string(OutcomeNames[outcome])];
            if (list.size() < 40)
                list.push_back(std::string(t.field->rule->name) + " \"" + t.text + "\" (" +
                               t.source + ", meant " + Plain(t.meant, DecimalsOf(t.meant)) +
                               "): " + Utf8(FieldRefusal(FromUtf8(t.text), *t.field->rule)
                                                .BeforeFirst('\n')));
        }
    }
    int every[Outcomes] = {};
    for (const Text& t : texts)
        ++every[Judge(t)];
    std::cout << unique.size() << " different texts of a field (" << texts.size()
              << " writings: " << locales << " locales, their own and Latin digits, grouped and "
              << "not, and the pasted forms), in " << fields.size() << " fields\n";
    std::cout << "  (different texts / writings)\n";
    for (int o = 0; o < Outcomes; ++o)
        std::cout << "  " << OutcomeNames[o] << ": " << total[o] << " / " << every[o] << "\n";
    const auto table = [](const char* title, const std::map<std::string, std::array<int, Outcomes>>& rows) {
        std::cout << "\n" << title << " (taken right / refused, advice right / refused, other "
                                      "advice / taken wrong)\n";
        for (const auto& [name, counts] : rows)
            std::cout << "  " << name << ": " << counts[0] << " / " << counts[1] << " / "
                      << counts[2] << " / " << counts[3] << "\n";
    };
    table("By field", byField);
    table("By source", bySource);
    for (const auto& [what, list] : examples) {
        std::cout << "\nExamples, " << what << ":\n";
        for (const std::string& line : list)
            std::cout << "  " << line << "\n";
    }
    return 0;
}
