#include "NumberFieldRules.h"

#include "NumericHelpers.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }
// Blanks, also those documents put between groups of digits.
bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == 0xA0 || c == 0x2007 || c == 0x2009 || c == 0x202F;
}
bool IsApostrophe(wxUniChar c) { return c == '\'' || c == 0x2019 || c == 0x2032; }
bool IsDoubleQuote(wxUniChar c) { return c == '"' || c == 0x201D || c == 0x2033; }
bool IsDegreeSign(wxUniChar c) { return c == 0xB0 || c == 0xBA; }
bool IsCompassLetter(wxUniChar c) { return wxString("NSEWnsew").Find(c) != wxNOT_FOUND; }

// Line ends, tabs and every other white space, as a copied cell or a line
// of a document brings them.
bool IsWhiteSpace(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    return (v >= 0x09 && v <= 0x0D) || (v >= 0x1C && v <= 0x20) || v == 0x85 || v == 0xA0 ||
           v == 0x1680 || (v >= 0x2000 && v <= 0x200A) || v == 0x2028 || v == 0x2029 ||
           v == 0x202F || v == 0x205F || v == 0x3000;
}
bool IsLineEnd(wxUniChar c)
{
    const wxUint32 v = c.GetValue();
    return v == '\n' || v == '\r' || v == 0x0B || v == 0x0C || v == 0x85 || v == 0x2028 ||
           v == 0x2029;
}

// Unicode format characters (category Cf): direction marks, zero-width
// spaces and joiners, the byte order mark. They show nothing.
bool IsFormatCharacter(wxUniChar c)
{
    static const wxUint32 ranges[][2] = {
        {0xAD, 0xAD},       {0x600, 0x605},     {0x61C, 0x61C},     {0x6DD, 0x6DD},
        {0x70F, 0x70F},     {0x890, 0x891},     {0x8E2, 0x8E2},     {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    const wxUint32 v = c.GetValue();
    for (const auto& range : ranges)
        if (v >= range[0] && v <= range[1])
            return true;
    return false;
}

// The value of a decimal digit of any script (Unicode category Nd: each
// script's ten digits follow one another from its zero); -1 for no digit.
int DigitValue(wxUniChar c)
{
    static const wxUint32 zeros[] = {
        0x30,    0x660,   0x6F0,   0x7C0,   0x966,   0x9E6,   0xA66,   0xAE6,   0xB66,
        0xBE6,   0xC66,   0xCE6,   0xD66,   0xDE6,   0xE50,   0xED0,   0xF20,   0x1040,
        0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,  0x1B50,  0x1BB0,
        0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,
        0xFF10,  0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450,
        0x114D0, 0x11650, 0x116C0, 0x11730, 0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0,
        0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2, 0x1D7EC, 0x1D7F6,
        0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
    };
    const wxUint32 v = c.GetValue();
    for (const wxUint32 zero : zeros)
        if (v >= zero && v <= zero + 9)
            return int(v - zero);
    return -1;
}

// The text without its format characters and the white space around it.
wxString Trimmed(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (const wxUniChar c : text)
        if (!IsFormatCharacter(c))
            out += c;
    size_t first = 0, last = out.length();
    while (first < last && IsWhiteSpace(out[first]))
        ++first;
    while (last > first && IsWhiteSpace(out[last - 1]))
        --last;
    return out.Mid(first, last - first);
}

// The text as a note or a box shows it: trimmed, a line end inside it as
// an arrow, so that it stays on one line.
wxString Shown(const wxString& text)
{
    wxString out;
    const wxString trimmed = Trimmed(text);
    for (size_t i = 0; i < trimmed.length(); ++i) {
        const wxUniChar c = trimmed[i];
        if (c == '\r' && i + 1 < trimmed.length() && trimmed[i + 1] == '\n')
            continue; // CR LF: one line end
        if (IsLineEnd(c))
            out += wxUniChar(0x21B5);
        else if (c.GetValue() < 0x20)
            out += ' ';
        else
            out += c;
    }
    return out;
}

// The text as the rules read it: trimmed, every script's digits as 0 to 9,
// a typographic minus as '-'.
wxString Cleaned(const wxString& text)
{
    wxString out;
    for (const wxUniChar c : Trimmed(text)) {
        const int digit = DigitValue(c);
        if (digit >= 0)
            out += wxUniChar('0' + digit);
        else if (c == 0x2212)
            out += '-';
        else
            out += c;
    }
    return out;
}

// The shortest plain text of a value ("30", "0.0005"); empty when it has none.
wxString PlainText(double value)
{
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return result.ec == std::errc() ? wxString(buffer, result.ptr) : wxString();
}

// Whether the field takes this text as it is.
bool Takes(const wxString& text, const NumberFieldRule& rule)
{
    return !text.empty() && ReadFieldNumber(text, rule).verdict == FieldReading::Number;
}

// One to three digits (the first not 0), one mark, exactly three digits:
// the way 1,500 or 1.500 is written with a thousands separator.
bool LooksLikeThousands(const wxString& digits, size_t mark)
{
    const size_t first = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    const size_t lead = mark - first;
    return lead >= 1 && lead <= 3 && digits[first] != '0' && digits.length() - mark - 1 == 3;
}

// The value as the field would show it, when the field takes it; with a
// zero more where three decimals alone would make it ambiguous ("8.8480").
// Empty when the field does not take it.
wxString TakenForm(double value, const NumberFieldRule& rule)
{
    if (!std::isfinite(value))
        return wxString();
    wxString text = FormatTrimmed(value, rule.decimals);
    const int point = text.Find('.');
    if (rule.comma == CommaRule::DecimalUnlessThousands && point != wxNOT_FOUND &&
        LooksLikeThousands(text, size_t(point)))
        text += "0";
    return Takes(text, rule) ? text : wxString();
}

// A value read from written digits as the field takes it, every decimal
// kept ("-33.8675123"); empty when the field does not take it.
wxString WrittenForm(double value, const NumberFieldRule& rule)
{
    wxString text = PlainText(value);
    const int point = text.Find('.');
    if (rule.comma == CommaRule::DecimalUnlessThousands && point != wxNOT_FOUND &&
        LooksLikeThousands(text, size_t(point)))
        text += "0";
    return Takes(text, rule) ? text : TakenForm(value, rule);
}

// "[sign] digits [mark digits]" with at least one digit: the value, read with
// the mark as the decimal point.
std::optional<double> SimpleNumber(const wxString& text)
{
    std::string ascii;
    size_t digits = 0;
    bool mark = false;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (IsDigit(c)) {
            ++digits;
            ascii += char(c.GetValue());
        } else if ((c == '.' || c == ',') && !mark) {
            mark = true;
            ascii += '.';
        } else if ((c == '-' || c == '+') && i == 0) {
            if (c == '-')
                ascii += '-';
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    double value = 0;
    const auto parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != ascii.data() + ascii.size())
        return std::nullopt;
    return value;
}

// Degrees, minutes and seconds (34°15'30", 34 15 30, 34:15.5), a degree
// sign, or a compass letter (34.5S, W 120): the decimal degrees and the
// advice for a degrees field. Nothing for a text that is no such angle.
std::optional<wxString> AngleAdvice(const wxString& text, const NumberFieldRule& rule)
{
    wxString body = text;
    wxUniChar compass = 0;
    if (!body.empty() && IsCompassLetter(body[0])) {
        compass = body[0];
        body = Cleaned(body.Mid(1));
    } else if (!body.empty() && IsCompassLetter(body.Last())) {
        compass = body.Last();
        body = Cleaned(body.Left(body.length() - 1));
    }
    double sign = 1;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        sign = body[0] == '-' ? -1 : 1;
        body = body.Mid(1);
    }
    if (compass && wxString("SWsw").Find(compass) != wxNOT_FOUND)
        sign = -1;
    bool marks = false;
    std::vector<wxString> parts(1);
    for (size_t i = 0; i < body.length(); ++i) {
        const wxUniChar c = body[i];
        if (IsDigit(c) || c == '.' || c == ',') {
            parts.back() += c;
            continue;
        }
        const bool mark = IsDegreeSign(c) || IsApostrophe(c) || IsDoubleQuote(c) || c == ':';
        if (!mark && !IsBlank(c))
            return std::nullopt;
        marks = marks || mark;
        if (!parts.back().empty())
            parts.emplace_back();
    }
    if (parts.back().empty())
        parts.pop_back();
    if (parts.empty() || parts.size() > 3 || (parts.size() == 1 && !marks && !compass))
        return std::nullopt;
    double value = 0, scale = 1;
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::optional<double> part = SimpleNumber(parts[i]);
        const bool last = i + 1 == parts.size();
        if (!part || (!last && parts[i].find_first_of(".,") != wxString::npos) ||
            (i > 0 && *part >= 60))
            return std::nullopt;
        value += *part / scale;
        scale *= 60;
    }
    value *= sign;
    const wxString taken = TakenForm(value, rule);
    wxString advice;
    if (parts.size() > 1)
        advice = "is in degrees, minutes and seconds, which are not taken: type ";
    else if (compass)
        advice = "has a compass letter, which is not taken: type ";
    else
        advice = "has a degree sign, which is not taken: type ";
    if (taken.empty())
        return advice + "the degrees as one number";
    return advice + taken + (compass ? " (south and west are negative)" : "");
}

// "3e1", "1,5E-3": the advice for a number written with an exponent.
std::optional<wxString> ExponentAdvice(const wxString& text, const NumberFieldRule& rule)
{
    const size_t at = text.find_first_of("eE");
    if (at == wxString::npos || at == 0)
        return std::nullopt;
    const std::optional<double> mantissa = SimpleNumber(text.Left(at));
    wxString exponent = text.Mid(at + 1);
    if (!mantissa || exponent.empty() || exponent.find_first_of(".,") != wxString::npos)
        return std::nullopt;
    const std::optional<double> power = SimpleNumber(exponent);
    if (!power || std::fabs(*power) > 400)
        return std::nullopt;
    const double value = *mantissa * std::pow(10.0, *power);
    const wxString plain = PlainText(value);
    if (!Takes(plain, rule))
        return wxString("has an exponent, which is not taken: type the number in plain digits");
    return "has an exponent, which is not taken: type " + plain;
}

// The digits of a number written with thousands separators, as the field
// takes them ("1.234,56": "1234.56"); empty when the groups are not those of
// thousands. separator and decimal are the characters used (decimal 0: none).
wxString WithoutSeparators(const wxString& body, bool (*separator)(wxUniChar), wxUniChar decimal)
{
    wxString whole = body, fraction;
    bool hasFraction = false;
    if (decimal) {
        const int at = body.Find(decimal, true);
        whole = body.Left(at);
        fraction = body.Mid(at + 1);
        hasFraction = true;
    }
    for (size_t i = 0; i < fraction.length(); ++i)
        if (!IsDigit(fraction[i]))
            return wxString();
    std::vector<size_t> groups{0};
    wxString digits;
    for (size_t i = 0; i < whole.length(); ++i) {
        if (IsDigit(whole[i])) {
            ++groups.back();
            digits += whole[i];
        } else if (separator(whole[i])) {
            groups.push_back(0);
        } else {
            return wxString();
        }
    }
    if (groups.size() < 2 || groups[0] < 1 || groups[0] > 3)
        return wxString();
    // Thousands (1,234,567), or a thousand and then hundreds as India
    // groups them (12,34,567).
    bool thousands = true, indian = groups.size() > 2 && groups[0] <= 2 && groups.back() == 3;
    for (size_t i = 1; i < groups.size(); ++i) {
        thousands = thousands && groups[i] == 3;
        indian = indian && (i + 1 == groups.size() || groups[i] == 2);
    }
    if (!thousands && !indian)
        return wxString();
    return hasFraction ? digits + "." + fraction : digits;
}

// The decimal point and thousands separators of other scripts (Arabic,
// Persian, Adlam), as their locales write numbers: the advice for such a
// number, with the number as the field takes it.
std::optional<wxString> OtherScriptAdvice(const wxString& text, const NumberFieldRule& rule)
{
    wxString latin;
    bool marks = false;
    for (const wxUniChar c : text) {
        const wxUint32 v = c.GetValue();
        marks = marks || v == 0x66B || v == 0x66C || v == 0x60C || v == 0x2E41;
        latin += v == 0x66B ? wxUniChar('.') : v == 0x66C || v == 0x60C || v == 0x2E41 ? wxUniChar(',') : c;
    }
    if (!marks)
        return std::nullopt;
    const FieldReading reading = ReadFieldNumber(latin, rule);
    const wxString what =
        "is written with another script's decimal point or thousands separator, which is not taken";
    if (reading.verdict == FieldReading::Number) {
        const wxString taken = WrittenForm(reading.value, rule);
        return taken.empty() ? what : what + ": type " + taken;
    }
    if (reading.verdict == FieldReading::Refused &&
        (reading.why.StartsWith("holds thousands") || reading.why.StartsWith("holds a thousands") ||
         reading.why.StartsWith("may hold") || reading.why.StartsWith("could mean")))
        return what + "; it " + reading.why;
    return std::nullopt;
}

bool IsPoint(wxUniChar c) { return c == '.'; }
bool IsComma(wxUniChar c) { return c == ','; }
bool IsBlankOrApostrophe(wxUniChar c) { return IsBlank(c) || IsApostrophe(c); }

// The advice for a number written with a thousands separator, when it is
// one; separators counts the separators of that kind.
wxString SeparatorAdvice(const wxString& sign, const wxString& plain, size_t separators,
                         const NumberFieldRule& rule)
{
    const wxString what =
        separators > 1 ? "holds thousands separators" : "holds a thousands separator";
    if (Takes(sign + plain, rule))
        return what + ": type " + sign + plain;
    return what + (separators > 1 ? ": type the number without them" : ": type the number without it");
}

// "1500 or 1.5", each reading as the field takes it, the one it does not
// take left out.
wxString Readings(const wxString& asWhole, const wxString& asDecimal)
{
    if (!asWhole.empty() && !asDecimal.empty())
        return asWhole + " or " + asDecimal;
    return asWhole + asDecimal;
}

wxString NotANumber(const NumberFieldRule& rule)
{
    const bool minus = rule.minimum < 0;
    if (rule.decimals == 0)
        return minus ? "is not a number (only digits and a minus sign: a whole number)"
                     : "is not a number (only digits: a whole number)";
    return minus ? "is not a number (only digits, a minus sign and one decimal point)"
                 : "is not a number (only digits and one decimal point)";
}

FieldReading Refused(const wxString& why)
{
    FieldReading reading;
    reading.verdict = FieldReading::Refused;
    reading.why = why;
    return reading;
}
} // namespace

FieldReading ReadFieldNumber(const wxString& raw, const NumberFieldRule& rule)
{
    const wxString text = Cleaned(raw);
    const bool whole = rule.decimals == 0;
    wxString sign, body = text;
    if (!body.empty() && (body[0] == '-' || body[0] == '+')) {
        sign = body[0] == '-' ? "-" : "";
        body = body.Mid(1);
    }
    if (body.empty() || body == "." || body == ",")
        return FieldReading(); // begun: no number yet

    size_t points = 0, commas = 0, blanks = 0, apostrophes = 0, signs = 0, others = 0;
    for (size_t i = 0; i < body.length(); ++i) {
        const wxUniChar c = body[i];
        if (IsDigit(c))
            continue;
        if (c == '.')
            ++points;
        else if (c == ',')
            ++commas;
        else if (IsBlank(c))
            ++blanks;
        else if (IsApostrophe(c))
            ++apostrophes;
        else if (c == '-' || c == '+')
            ++signs;
        else
            ++others;
    }
    if (rule.degrees && (others > 0 || apostrophes > 0 || blanks > 0))
        if (std::optional<wxString> advice = AngleAdvice(text, rule))
            return Refused(*advice);
    if (others > 0) {
        if (std::optional<wxString> advice = ExponentAdvice(text, rule))
            return Refused(*advice);
        if (std::optional<wxString> advice = OtherScriptAdvice(text, rule))
            return Refused(*advice);
        return Refused(NotANumber(rule));
    }
    if (signs > 0)
        return Refused("has a sign that is not at its start");

    // Blanks and apostrophes can only separate groups of digits.
    const size_t gaps = blanks + apostrophes;
    const size_t marks = points + commas + gaps;
    wxString plain = body;
    if (marks > 1 || gaps > 0) {
        // Separators between groups of digits, and at most one decimal mark.
        wxString digits;
        size_t separators = 0;
        if (gaps > 0 && points + commas <= 1) {
            digits = WithoutSeparators(body, IsBlankOrApostrophe,
                                       points ? wxUniChar('.') : commas ? wxUniChar(',') : wxUniChar(0));
            separators = gaps;
        } else if (gaps == 0 && points > 0 && commas > 0) {
            const bool commaLast = body.Find(',', true) > body.Find('.', true);
            if ((commaLast ? commas : points) == 1) {
                digits = WithoutSeparators(body, commaLast ? IsPoint : IsComma,
                                           commaLast ? wxUniChar(',') : wxUniChar('.'));
                separators = commaLast ? points : commas;
            }
        } else if (gaps == 0) {
            digits = WithoutSeparators(body, points ? IsPoint : IsComma, 0);
            separators = marks;
        }
        if (!digits.empty())
            return Refused(SeparatorAdvice(sign, digits, separators, rule));
        if (blanks > 0)
            return Refused("holds a space: type the number without spaces");
        if (apostrophes > 0)
            return Refused(NotANumber(rule));
        if (points > 0 && commas > 0)
            return Refused("holds both a full stop and a comma: type one decimal point and no "
                           "thousands separator");
        if (commas > 1)
            return Refused("holds more than one comma: type one decimal point and no thousands "
                           "separator");
        return Refused("holds more than one decimal point");
    }

    if (marks == 1) {
        const size_t mark = body.find_first_of(".,");
        const wxString signedBody = sign + body;
        const bool thousands = LooksLikeThousands(signedBody, mark + sign.length());
        const wxString grouped = sign + body.Left(mark) + body.Mid(mark + 1);
        const wxString fraction = body.Mid(mark + 1);
        const bool zeros = !fraction.empty() && fraction.find_first_not_of('0') == wxString::npos;
        if (whole) {
            // "35.000" may be 35000 or 35; "35786.0" is 35786.
            if (thousands && Takes(grouped, rule)) {
                if (zeros && Takes(sign + body.Left(mark), rule))
                    return Refused("could mean " + grouped + " or " + sign + body.Left(mark) +
                                   ": type the one meant");
                return Refused("may hold a thousands separator: type " + grouped + ", without it");
            }
            if (!zeros)
                return Refused("is not a whole number");
            plain = body.Left(mark);
        } else if (thousands && rule.comma == CommaRule::DecimalUnlessThousands) {
            // "1,500" and "1.500" are 1500 where a full stop or a comma
            // groups thousands, 1.5 where it is the decimal point.
            const std::optional<double> decimal = SimpleNumber(signedBody);
            const wxString asDecimal = decimal ? WrittenForm(*decimal, rule) : wxString();
            const wxString asWhole = Takes(grouped, rule) ? grouped : wxString();
            const wxString shown =
                decimal ? FormatTrimmed(*decimal, std::max(rule.decimals, 3)) : wxString();
            wxString why = "could mean " + grouped + " or " + shown;
            if (commas == 1)
                why += ": type it without a thousands separator and with a full stop as decimal "
                       "point";
            else
                why += ": type the one meant";
            if (!asWhole.empty() || !asDecimal.empty())
                why += " (" + Readings(asWhole, asDecimal) + ")";
            return Refused(why);
        }
        plain.Replace(",", ".");
    }

    // One plain number now: digits with at most one '.', all of them taken
    // (the field's decimals are what it shows and what keys may add).
    FieldReading reading;
    const std::string ascii = (sign + plain).ToStdString();
    const auto parsed = std::from_chars(ascii.data(), ascii.data() + ascii.size(), reading.value);
    if (parsed.ec == std::errc::result_out_of_range) {
        reading.verdict = FieldReading::OutOfRange;
        reading.value = sign.empty() ? kNoBound : -kNoBound;
        return reading;
    }
    if (parsed.ec != std::errc() || parsed.ptr != ascii.data() + ascii.size())
        return Refused(NotANumber(rule));
    if (reading.value == 0)
        reading.value = 0; // no "-0"
    reading.verdict = reading.value < rule.minimum || reading.value > rule.maximum
                          ? FieldReading::OutOfRange
                          : FieldReading::Number;
    return reading;
}

wxString FieldRangeText(const NumberFieldRule& rule)
{
    const auto bound = [](double value) {
        const wxString text = PlainText(value);
        return text.empty() ? FormatNumber(value, 6) : text;
    };
    const wxString kind = rule.decimals == 0 ? "a whole number" : "a number";
    const bool low = rule.minimum > -kNoBound, high = rule.maximum < kNoBound;
    if (low && high)
        return kind + " from " + bound(rule.minimum) + " to " + bound(rule.maximum);
    if (low)
        return kind + " of at least " + bound(rule.minimum);
    if (high)
        return kind + " of at most " + bound(rule.maximum);
    return kind;
}

wxString FieldRefusal(const wxString& text, const NumberFieldRule& rule)
{
    const FieldReading reading = ReadFieldNumber(text, rule);
    const wxString shown = Shown(text);
    const wxString name = rule.name;
    const wxString enter = "\nPlease enter " + FieldRangeText(rule);
    switch (reading.verdict) {
    case FieldReading::Number:
        return wxString();
    case FieldReading::Begun:
        if (shown.empty())
            return name + " is empty." + enter + ".";
        return name + ": \"" + shown + "\" is not a number." + enter + ".";
    case FieldReading::Refused:
        return name + ": " + shown + " " + reading.why + "." + enter + ".";
    case FieldReading::OutOfRange:
        break;
    }
    const wxString note = rule.rangeNote ? wxString(" (") + rule.rangeNote + ")" : wxString();
    return name + ": " + shown + " is out of range." + enter + note + ".";
}

wxString FieldNote(const wxString& text, const NumberFieldRule& rule)
{
    const FieldReading::Verdict verdict = ReadFieldNumber(text, rule).verdict;
    if (verdict == FieldReading::Number || verdict == FieldReading::Begun)
        return wxString();
    return FieldRefusal(text, rule).BeforeFirst('\n');
}

namespace {
// The digits after the one decimal mark of "[sign] digits mark digits"; -1
// for a text of another form.
int FractionDigits(const wxString& text)
{
    const wxString cleaned = Cleaned(text);
    size_t start = !cleaned.empty() && (cleaned[0] == '-' || cleaned[0] == '+') ? 1 : 0;
    int fraction = -1;
    for (size_t i = start; i < cleaned.length(); ++i) {
        const wxUniChar c = cleaned[i];
        if (c == '.' || c == ',') {
            if (fraction >= 0)
                return -1;
            fraction = 0;
        } else if (!IsDigit(c)) {
            return -1;
        } else if (fraction >= 0) {
            ++fraction;
        }
    }
    return fraction;
}
} // namespace

wxString TypedKeyRefusal(const wxString& before, const wxString& after, const NumberFieldRule& rule)
{
    if (rule.decimals <= 0)
        return wxString(); // a whole-number field judges its text
    const int decimals = FractionDigits(after);
    if (decimals <= rule.decimals || decimals <= FractionDigits(before))
        return wxString();
    // Where "1.500" could mean 1500, keys that may still write a thousands
    // group ("1.50" on the way to "1.500" in Easting) are taken: the text
    // is judged as a whole.
    const wxString cleaned = Cleaned(after);
    const size_t mark = cleaned.find_first_of(".,");
    if (rule.comma == CommaRule::DecimalUnlessThousands && decimals <= 3 &&
        LooksLikeThousands(cleaned + wxString('0', size_t(3 - decimals)), mark))
        return wxString();
    return wxString::Format("%s: at most %d %s can be typed (a pasted number keeps all of its "
                            "decimals)",
                            rule.name, rule.decimals, rule.decimals == 1 ? "decimal" : "decimals");
}
