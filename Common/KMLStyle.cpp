#include "KMLStyle.h"

#include <set>

KMLStyleList::~KMLStyleList() = default;

bool KMLStyleList::Find(const wxString& id, KMLStyle& out) const
{
    // Each link of the chain is looked up once; an id met again ends the lookup.
    std::set<wxString> visited;
    const KMLStyle* found = nullptr;
    wxString wanted = id;
    for (;;) {
        if (!visited.insert(wanted).second)
            return false;
        const_iterator match = begin();
        while (match != end() && match->id != wanted)
            ++match;
        if (match == end())
            return false;
        if (!found)
            out = *match; // the id's own record stays in out when the chain fails
        found = &*match;
        if (match->styleUrl.empty()) {
            out = *found;
            return true;
        }
        wanted = match->styleUrl;
    }
}

namespace {
int HexDigitValue(wxUniChar c)
{
    if (c >= '0' && c <= '9')
        return int(c.GetValue() - '0');
    if (c >= 'a' && c <= 'f')
        return int(c.GetValue() - 'a') + 10;
    if (c >= 'A' && c <= 'F')
        return int(c.GetValue() - 'A') + 10;
    return 0;
}

// Takes two hexadecimal digits off the front; a text shorter than two gives 0.
int PopHexPair(wxString& text)
{
    if (text.length() < 2)
        return 0;
    const int value = 16 * HexDigitValue(text[0]) + HexDigitValue(text[1]);
    text.erase(0, 2);
    return value;
}
} // namespace

wxColour KMLColourFromText(wxString text)
{
    const int alpha = PopHexPair(text);
    const int blue = PopHexPair(text);
    const int green = PopHexPair(text);
    const int red = PopHexPair(text);
    return wxColour(static_cast<unsigned char>(red), static_cast<unsigned char>(green),
                    static_cast<unsigned char>(blue), static_cast<unsigned char>(alpha));
}

wxString KMLColorText(wxColour colour)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char parts[4] = {colour.Alpha(), colour.Blue(), colour.Green(), colour.Red()};
    wxString text;
    for (unsigned char part : parts) {
        text += digits[part >> 4];
        text += digits[part & 15];
    }
    return text;
}
