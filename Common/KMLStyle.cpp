#include "KMLStyle.h"

#include "Pointry.h"
#include "PointryXML.h"
#include "TextDecoding.h"
#include "pwxFileCommon.h"

#include <pugixml.hpp>
#include <wx/log.h>

#include <unordered_map>
#include <vector>

#include <wx/hashmap.h>

// Each id's first record, with a shortcut along its styleUrl chain. The
// chain of a record never changes (first records stay first), only a missing
// link may turn up later, so a shortcut to any record further along the
// chain stays right: lookups cost amortised constant time, and a file of
// chained StyleMaps loads in linear time.
struct KMLStyleList::Index
{
    struct Node
    {
        const KMLStyle* record = nullptr;
        Node* next = nullptr; // a node further along the chain, once known
        bool looped = false;  // the chain runs into a loop: never resolves
        unsigned visit = 0;   // lookup that last passed here
    };
    std::unordered_map<wxString, Node, wxStringHash, wxStringEqual> nodes;
    const_iterator last; // last record indexed
    size_t indexed = 0;  // records indexed
    unsigned visits = 0;
    std::vector<Node*> path;

    Node* Lookup(const wxString& id)
    {
        const auto it = nodes.find(id);
        return it == nodes.end() ? nullptr : &it->second;
    }
};

KMLStyleList::KMLStyleList() : index(new Index) {}

KMLStyleList::KMLStyleList(const KMLStyleList& other) : std::list<KMLStyle>(other), index(new Index)
{
}

KMLStyleList& KMLStyleList::operator=(const KMLStyleList& other)
{
    if (this != &other) {
        std::list<KMLStyle>::operator=(other);
        index.reset(new Index);
    }
    return *this;
}

KMLStyleList::~KMLStyleList() = default;

void KMLStyleList::clear()
{
    std::list<KMLStyle>::clear();
    index.reset(new Index);
}

bool KMLStyleList::Find(const wxString& id, KMLStyle& out) const
{
    Index& ix = *index;
    if (size() < ix.indexed) // emptied behind the index's back
        ix = Index();
    // Take in the records appended since the last lookup; the first of an id wins.
    const_iterator next = ix.indexed == 0 ? begin() : std::next(ix.last);
    for (; next != end(); ++next) {
        Index::Node& node = ix.nodes[next->id];
        if (!node.record)
            node.record = &*next;
        ix.last = next;
        ++ix.indexed;
    }

    Index::Node* node = ix.Lookup(id);
    if (!node)
        return false;
    out = *node->record; // the id's own record stays in out when the chain fails
    const unsigned visit = ++ix.visits;
    ix.path.clear();
    bool found = false;
    for (;;) {
        if (node->looped || node->visit == visit) {
            // An id met again: every node passed leads into the loop.
            for (Index::Node* passed : ix.path)
                passed->looped = true;
            return false;
        }
        node->visit = visit;
        if (node->record->styleUrl.empty()) {
            found = true;
            break;
        }
        Index::Node* link = node->next ? node->next : ix.Lookup(node->record->styleUrl);
        if (!link)
            break; // a missing link: it may turn up later
        ix.path.push_back(node);
        node = link;
    }
    for (Index::Node* passed : ix.path)
        passed->next = node;
    if (found)
        out = *node->record;
    return found;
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

std::string KMLColorText(const wxColour& colour)
{
    static const char digits[] = "0123456789abcdef";
    const unsigned char parts[4] = {colour.Alpha(), colour.Blue(), colour.Green(), colour.Red()};
    std::string text(8, '0');
    for (int i = 0; i < 4; ++i) {
        text[2 * i] = digits[parts[i] >> 4];
        text[2 * i + 1] = digits[parts[i] & 15];
    }
    return text;
}

namespace {
using PointryXML::NodeText;
using PointryXML::Offset;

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
        wxLogError("Invalid KML Style Color element. at char #: %i\n%s", Offset(color),
                   PointryXML::AtLine(color, "the color element is empty"));
        return false;
    }
    out = KMLColourFromText(text);
    return true;
}

bool Pointry::LoadKMLStyle(pugi::xml_node style, wxString& outId)
{
    outId = TextDecoding::FromUTF8(style.attribute("id").value());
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
    // A map without an id (inline in a placemark) applies its normal style
    // as an inline style does and stores nothing.
    const wxString mapId = TextDecoding::FromUTF8(styleMap.attribute("id").value());
    for (pugi::xml_node pair : styleMap.children("Pair")) {
        bool normal = false;
        for (pugi::xml_node child : pair.children()) {
            const std::string name = child.name();
            if (name == "key") {
                normal = NodeText(child) == "normal";
            } else if (name == "styleUrl" && normal) {
                wxString url = NodeText(child);
                url.Trim(true).Trim(false);
                // A style of another file is not read: the pair falls back as
                // a missing style does.
                if (!url.empty() && !url.StartsWith("#"))
                    continue;
                const wxString target = ApplyKMLStyleUrl(url);
                if (target.empty()) {
                    wxLogError("Invalid KML styleUrl, at char #: %i\n%s", Offset(pair),
                               PointryXML::AtLine(pair, "the normal pair's styleUrl names no "
                                                         "style"));
                    return false;
                }
                if (!mapId.empty())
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
