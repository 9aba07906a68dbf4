#include "KMLStyle.h"

#include "Pointry.h"
#include "pwxFileCommon.h"

#include <pugixml.hpp>
#include <wx/log.h>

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

wxColour KMLColourFromText(wxString text)
{
    const int alpha = psFileCommon::PopHexByte(text);
    const int blue = psFileCommon::PopHexByte(text);
    const int green = psFileCommon::PopHexByte(text);
    const int red = psFileCommon::PopHexByte(text);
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

namespace {
wxString NodeText(const pugi::xml_node& node) { return wxString::FromUTF8(node.child_value()); }

int Offset(const pugi::xml_node& node) { return static_cast<int>(node.offset_debug()); }

// A style record holding the list's three current colours.
KMLStyle CurrentColours(const Pointry& list, const wxString& id, const wxString& styleUrl)
{
    KMLStyle record;
    record.id = id;
    record.styleUrl = styleUrl;
    record.lineColour = list.currentColour;
    record.labelColour = list.pointColour;
    record.polyColour = list.polyColour;
    return record;
}
} // namespace

bool Pointry::DecodeKMLColorElement(pugi::xml_node parent, wxColour& out)
{
    out = defaultColour;
    const pugi::xml_node color = parent ? parent.child("color") : pugi::xml_node();
    if (!color)
        return true;
    const wxString text = NodeText(color);
    if (text.empty()) {
        wxLogError("Invalid KML Style Color element. at char #: %i", Offset(color));
        return false;
    }
    out = KMLColourFromText(text);
    return true;
}

bool Pointry::LoadKMLStyle(pugi::xml_node style, wxString& outId)
{
    outId = wxString::FromUTF8(style.attribute("id").value());
    for (pugi::xml_node child : style.children()) {
        const std::string name = child.name();
        wxColour* target = nullptr;
        if (name == "LineStyle")
            target = &currentColour;
        else if (name == "LabelStyle")
            target = &pointColour;
        else if (name == "PolyStyle")
            target = &polyColour;
        else
            continue;
        if (!DecodeKMLColorElement(child, *target)) {
            outId.clear();
            return false;
        }
    }
    if (!outId.empty())
        styles.push_back(CurrentColours(*this, outId, wxString()));
    return true;
}

bool Pointry::LoadKMLStyleMap(pugi::xml_node styleMap)
{
    const wxString mapId = wxString::FromUTF8(styleMap.attribute("id").value());
    if (mapId.empty()) {
        wxLogError("KML StyleMap missing id, at char #: %i", Offset(styleMap));
        return false;
    }
    for (pugi::xml_node pair : styleMap.children("Pair")) {
        bool normal = false;
        for (pugi::xml_node child : pair.children()) {
            const std::string name = child.name();
            if (name == "key") {
                normal = NodeText(child) == "normal";
            } else if (name == "styleUrl" && normal) {
                const wxString target = ApplyKMLStyleUrl(NodeText(child));
                if (target.empty()) {
                    wxLogError("Invalid KML styleUrl, at char #: %i", Offset(pair));
                    return false;
                }
                styles.push_back(CurrentColours(*this, mapId, target));
            }
        }
    }
    return true;
}

wxString Pointry::ApplyKMLStyleUrl(wxString styleUrl)
{
    styleUrl.Trim(true).Trim(false);
    if (!styleUrl.StartsWith("#"))
        return wxString();
    const wxString id = styleUrl.Mid(1);
    if (id.empty())
        return id;
    KMLStyle found;
    if (styles.Find(id, found)) {
        currentColour = found.lineColour;
        pointColour = found.labelColour;
        polyColour = found.polyColour;
    }
    return id;
}
