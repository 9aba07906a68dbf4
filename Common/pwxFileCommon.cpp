/*
 * Helpers that split paths, peel values off the front of a line, turn colours into text and back,
 * and prepare text for CSV, XML, UTF-8 output and file names. Path functions go through
 * SplitPathParts, which picks Windows or native form from the separators found. The Pop and
 * NextField functions erase what they read from the caller's string, so repeated calls walk along
 * one line; ColourFromText and SplitLines are built on them. AppendWritableUTF8 is the core of the
 * writable-text functions, and the CSV line and WritableText forms wrap it.
 */
#include "pwxFileCommon.h"

#include "TextDecoding.h"

#include <wx/filename.h>

#include <climits>
#include <string>

namespace psFileCommon {

namespace {

bool HasSeparator(const wxString& path) { return path.find_first_of("/\\") != wxString::npos; }

// Splits a path into a wxFileName. A path holding a backslash was written by
// the Windows build and is split in Windows form (both separators count);
// a native path is normalised like the toolkit does for a chosen file.
bool SplitPathParts(const wxString& path, wxFileName& name, wxPathFormat& format)
{
    // In Windows form only "." and ".." are folded, so a relative Windows path stays relative.
    if (path.find('\\') != wxString::npos) {
        format = wxPATH_WIN;
        name.Assign(path, format);
        return name.Normalize(wxPATH_NORM_DOTS, wxEmptyString, format);
    }
    format = wxPATH_NATIVE;
    name.Assign(path, format);
    // Environment variables are not expanded: '$' is an ordinary character of
    // Linux file names.
    const int flags = wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                      wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT;
    return name.Normalize(flags, wxEmptyString, format);
}

bool IsAsciiSpace(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int HexValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A') + 10;
    // A non-hex digit counts as 0, so PopHexByte gives 0 for "zz" and 16 for "1g".
    return 0; // below '0' and any other non-digit
}
} // namespace

// ---- Path parts

wxString GetFolder(wxString path)
{
    // "world.png" has no separator and gives "", as does a path that fails to normalise.
    if (!HasSeparator(path))
        return wxEmptyString;
    wxFileName name;
    wxPathFormat format;
    if (!SplitPathParts(path, name, format))
        return wxEmptyString;
    return name.GetPath(wxPATH_GET_VOLUME, format);
}

wxString GetFileName(wxString path)
{
    // A bare name skips normalisation entirely, so "~" or ".." come back as they are.
    if (!HasSeparator(path))
        return path;
    wxFileName name;
    wxPathFormat format;
    if (!SplitPathParts(path, name, format))
        return wxEmptyString;
    return name.GetFullName();
}

wxString GetExtension(wxString path)
{
    // The dot test is only a shortcut: a dot in a folder name ("a.b/file") still reaches GetExt,
    // which returns "".
    if (path.find('.') == wxString::npos)
        return wxEmptyString;
    wxFileName name;
    wxPathFormat format;
    if (!SplitPathParts(path, name, format))
        return wxEmptyString;
    return name.GetExt();
}

wxString RemoveExtension(const wxString& name, const wxString& ext)
{
    const size_t sep = name.find_last_of("/\\");
    const size_t dot = name.rfind('.');
    const long b = sep == wxString::npos ? -1 : static_cast<long>(sep);
    const long d = dot == wxString::npos ? -1 : static_cast<long>(dot);
    // A dot at index 0 (".hidden") or before the last separator ("a.b/c") leaves the name
    // unchanged. Example with empty ext: "maps/world.png" has sep 4 and dot 10, giving
    // "maps/world".
    if (d <= 0 || d <= b)
        return name;
    wxString result;
    if (ext.empty()) {
        result = name.Left(static_cast<size_t>(d));
    } else {
        // The first occurrence of ext is cut: "world.png.png" with ext "png" finds index 6, giving
        // "world.", and the trim below makes it "world".
        const size_t found = name.find(ext);
        const long e = found == wxString::npos ? -1 : static_cast<long>(found);
        result = e > 0 && e > b ? name.Left(static_cast<size_t>(e)) : name;
    }
    // Trailing dots go as well: "a..png" with empty ext cuts at 2 to "a." and ends as "a".
    TrimRightChars(result, ".");
    return result;
}

// ---- Peeling values off a line

int PopInt(wxString& text)
{
    wxString::const_iterator it = text.begin();
    const wxString::const_iterator end = text.end();
    while (it != end && IsAsciiSpace(*it))
        ++it;
    bool negative = false;
    if (it != end && (*it == '+' || *it == '-')) {
        negative = *it == '-';
        ++it;
    }
    long long value = 0;
    bool digits = false;
    while (it != end && *it >= '0' && *it <= '9') {
        digits = true;
        // Growth stops past INT_MAX + 1, so the long long never overflows on long digit runs, and
        // "-2147483648" still reaches INT_MIN before clamping.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + static_cast<int>(*it - '0');
        ++it;
    }
    size_t stop; // index of the first character after the number
    if (digits) {
        stop = static_cast<size_t>(it - text.begin());
        if (negative)
            value = -value;
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
    } else {
        // Without digits only the first character is removed below, even when it was a blank or a
        // sign: " ,5" gives 0 and leaves ",5".
        stop = 0;
        value = 0;
    }
    // "12,34" returns 12 and leaves "34".
    if (stop < text.length())
        ++stop; // the character after the number goes too
    text.erase(0, stop);
    return static_cast<int>(value);
}

wxString NextField(wxString& text, wxUniChar delim)
{
    wxString field;
    bool inQuotes = false;
    wxUniChar previous = ' ';
    bool done = false;
    size_t used = 0;
    const size_t length = text.length();
    // The loop step runs after the body that set done, so the delimiter itself is counted and
    // erased with the field.
    for (wxString::const_iterator it = text.begin(); used < length && !done; ++it, ++used) {
        const wxUniChar c = *it;
        if (c == '"') {
            const bool wasInQuotes = inQuotes;
            inQuotes = !inQuotes;
            // A quote that reopens right after a closing one adds a single quote: "x""y" (quoted)
            // gives x"y, while a first quote after the initial blank adds nothing.
            if (!wasInQuotes && previous == '"')
                field += '"';
            if (delim == '"' && wasInQuotes)
                done = true;
            previous = '"';
        } else if (c == delim && !inQuotes) {
            done = true;
        } else {
            field += c;
            previous = c;
        }
    }
    text.erase(0, used);
    return field;
}

int PopHexByte(wxString& text)
{
    // A text shorter than two characters stays unchanged.
    if (text.length() < 2)
        return 0;
    const int value = 16 * HexValue(text[0]) + HexValue(text[1]);
    text.erase(0, 2);
    return value;
}

// ---- Colours

wxColour ColourFromText(wxString& text)
{
    TrimLeftChars(text, " \t");
    if (text.empty())
        return wxColour();
    unsigned char parts[3];
    // Each PopInt also removes the comma after its number: "12, 34,300" gives 12, 34 and 255, and
    // "10" alone gives 10, 0, 0. Keeping the value in a long long lets the absolute value of
    // INT_MIN be taken without overflow.
    for (unsigned char& part : parts) {
        long long value = PopInt(text);
        if (value < 0)
            value = -value;
        part = static_cast<unsigned char>(value > 255 ? 255 : value);
    }
    return wxColour(parts[0], parts[1], parts[2], wxALPHA_OPAQUE);
}

wxString ColourToText(const wxColour& colour)
{
    // An invalid colour has no components, so "0,0,0" is written for it.
    if (!colour.IsOk())
        return "0,0,0"; // an unset colour has no components
    return wxString::Format("%i,%i,%i", colour.Red(), colour.Green(), colour.Blue());
}

// ---- Text clean-up and quoting

void StripTags(wxString& text)
{
    wxString result;
    size_t pos = 0;
    const size_t length = text.length();
    while (pos < length) {
        const size_t open = text.find('<', pos);
        if (open == wxString::npos) {
            result += text.Mid(pos);
            break;
        }
        result += text.Mid(pos, open - pos);
        const size_t close = text.find('>', open);
        // With no closing bracket, the tag and everything after it are dropped.
        if (close == wxString::npos)
            break; // an unclosed tag ends the text
        pos = close + 1;
    }
    // One Replace pass turns "\n\n\n" into "\n\n", so the loop repeats until no pair is left.
    while (result.Replace("\n\n", "\n") > 0) {
    }
    if (result.StartsWith("\n"))
        result.erase(0, 1);
    text = result;
}

void TrimLeftChars(wxString& text, const wxString& set)
{
    if (set.empty())
        return;
    size_t count = 0;
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it, ++count)
        if (set.find(*it) == wxString::npos)
            break;
    text.erase(0, count);
}

void TrimRightChars(wxString& text, const wxString& set)
{
    if (set.empty())
        return;
    while (!text.empty() && set.find(text.Last()) != wxString::npos)
        text.RemoveLast();
}

wxString QuoteCSVField(const wxString& text)
{
    wxString result = text;
    // CR LF becomes LF before the quotes are doubled; a lone CR is kept.
    result.Replace("\r\n", "\n");
    result.Replace("\"", "\"\"");
    return "\"" + result + "\"";
}

wxString EscapeXMLText(const wxString& text)
{
    if (text.empty())
        return text;
    wxString result = text;
    // The ampersand is escaped first so the later &lt; and &gt; are not escaped again; the next
    // two lines turn "&amp;amp;" back into "&amp;" so text already holding &amp; or &nbsp; keeps
    // it.
    result.Replace("&", "&amp;");
    result.Replace("&amp;amp;", "&amp;");
    result.Replace("&amp;nbsp;", "&nbsp;");
    result.Replace("<", "&lt;");
    result.Replace(">", "&gt;");
    result.Replace("\n", "<br/>");
    return result;
}

void AppendWritableUTF8(std::string& out, const wxString& text, bool oneLine)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUint32 c = (*it).GetValue();
        if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c == '\n' || c == '\r') {
            if (!oneLine) {
                out += static_cast<char>(c);
                continue;
            }
            const wxString::const_iterator next = it + 1;
            // In one-line mode "a\r\nb" gives "a b", while "a\n\rb" gives two blanks.
            if (c == '\r' && next != text.end() && *next == '\n')
                it = next;
            out += ' ';
        } else if (c < 0x20) {
            // Control characters other than tab are dropped; DEL (0x7F) falls in the first branch
            // and is kept.
            if (c == '\t')
                out += '\t';
        } else if ((c >= 0xD800 && c < 0xE000) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF) {
            TextDecoding::AppendUTF8(out, 0xFFFD);
        } else {
            TextDecoding::AppendUTF8(out, c);
        }
    }
}

void AppendQuotedCSVLine(std::string& out, const wxString& text)
{
    out += '"';
    const size_t from = out.size();
    AppendWritableUTF8(out, text, true);
    // The search starts at from, so quotes already in out are not doubled. After an insert the
    // original quote sits at quote + 1, so the next search starts at quote + 2: a"b becomes
    // "a""b".
    for (size_t quote = out.find('"', from); quote != std::string::npos;
         quote = out.find('"', quote + 2))
        out.insert(quote, 1, '"');
    out += '"';
}

wxString WritableText(const wxString& text, bool oneLine)
{
    std::string utf8;
    // The length is only a lower bound on the bytes when characters are not ASCII.
    utf8.reserve(text.length());
    AppendWritableUTF8(utf8, text, oneLine);
    return TextDecoding::FromUTF8(utf8.data(), utf8.size());
}

wxString MakeValidFileName(const wxString& text)
{
    // The steps run in order: non-ASCII becomes '_', Windows-forbidden becomes '-', blanks and
    // dots become '_', native-forbidden becomes '-', then control characters are dropped. "My map:
    // v1.2" becomes "My_map-_v1_2", and because dots are replaced, no extension survives.
    const wxString windowsForbidden = "/\\:*?\"<>|";
    const wxString nativeForbidden = wxFileName::GetForbiddenChars(wxPATH_NATIVE);
    wxString result;
    for (wxUniChar c : text) {
        if (c.GetValue() >= 128)
            c = '_';
        if (windowsForbidden.find(c) != wxString::npos)
            c = '-';
        if (c == ' ' || c == '.')
            c = '_';
        if (nativeForbidden.find(c) != wxString::npos)
            c = '-';
        if (c.GetValue() <= 32 || c.GetValue() >= 127)
            continue;
        result += c;
    }
    TrimLeftChars(result, "_-");
    TrimRightChars(result, "_-");
    if (result.length() > 200)
        result.Truncate(200);
    return result;
}

wxArrayString SplitLines(wxString text)
{
    wxArrayString lines;
    // Each NextField removes one line and its LF, so a final LF leaves nothing behind and no empty
    // last line is added. "a\n\nb" gives "a", "" and "b", and a quoted stretch keeps its line
    // breaks inside one entry without the quotes.
    while (!text.empty())
        lines.Add(NextField(text, '\n'));
    return lines;
}

} // namespace psFileCommon
