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

// The text without the blanks around it, a typographic minus as '-'.
wxString Cleaned(const wxString& text)
{
    size_t first = 0, last = text.length();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    wxString out = text.Mid(first, last - first);
    out.Replace(wxString(wxUniChar(0x2212)), "-");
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

// The value as the field would show it, when the field takes it; else empty.
wxString TakenForm(double value, const NumberFieldRule& rule)
{
    const wxString text = FormatTrimmed(value, rule.decimals);
    return std::isfinite(value) && Takes(text, rule) ? text : wxString();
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

// One to three digits (the first not 0), one mark, exactly three digits:
// the way 1,500 or 1.500 is written with a thousands separator.
bool LooksLikeThousands(const wxString& digits, size_t mark)
{
    const size_t first = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
    const size_t lead = mark - first;
    return lead >= 1 && lead <= 3 && digits[first] != '0' && digits.length() - mark - 1 == 3;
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
    for (size_t i = 1; i < groups.size(); ++i)
        if (groups[i] != 3)
            return wxString();
    return hasFraction ? digits + "." + fraction : digits;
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

wxString DecimalsAdvice(int decimals, const NumberFieldRule& rule)
{
    if (rule.decimals == 0)
        return "is not a whole number";
    return wxString::Format("has %d decimals: at most %d %s taken", decimals, rule.decimals,
                            rule.decimals == 1 ? "is" : "are");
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
        if (whole) {
            if (thousands && Takes(grouped, rule))
                return Refused("may hold a thousands separator: type " + grouped + ", without it");
            return Refused(DecimalsAdvice(0, rule));
        }
        if (commas == 1 && thousands && rule.comma == CommaRule::DecimalUnlessThousands) {
            const std::optional<double> decimal = SimpleNumber(signedBody);
            const wxString asDecimal = decimal ? TakenForm(*decimal, rule) : wxString();
            const wxString asWhole = Takes(grouped, rule) ? grouped : wxString();
            const wxString shown =
                decimal ? FormatTrimmed(*decimal, std::max(rule.decimals, 3)) : wxString();
            wxString why = "could mean " + grouped + " or " + shown +
                           ": type it without a thousands separator and with a full stop as "
                           "decimal point";
            if (!asWhole.empty() && !asDecimal.empty())
                why += " (" + asWhole + " or " + asDecimal + ")";
            else if (!asWhole.empty() || !asDecimal.empty())
                why += " (" + asWhole + asDecimal + ")";
            return Refused(why);
        }
        plain.Replace(",", ".");
    }

    // One plain number now: digits with at most one '.'.
    const int point = plain.Find('.');
    if (point != wxNOT_FOUND) {
        const wxString fraction = plain.Mid(point + 1);
        if (int(fraction.length()) > rule.decimals)
            return Refused(DecimalsAdvice(int(fraction.length()), rule));
        if (whole)
            return Refused(DecimalsAdvice(0, rule));
    }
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
    const wxString shown = Cleaned(text);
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
