// OpenStreetMap XML point lists (read only): named nodes and ways.
#include "HeldErrors.h"
#include "Pointry.h"
#include "PointryXML.h"
#include "TextDecoding.h"

#include <pugixml.hpp>
#include <wx/log.h>

#include <cstring>
#include <string>
#include <unordered_map>

namespace {
bool Is(const char* a, const char* b) { return std::strcmp(a, b) == 0; }
} // namespace

bool Pointry::LoadOSM(const wxString& path, bool append)
{
    OneReadMessage message(path, "Error in OSM file:");
    ResetReaderState();
    pointColour = defaultColour;
    if (!append)
        Clear();
    fileName = path;

    PointryXML::Document document;
    if (!PointryXML::LoadDocument(document, path, "OSM", "osm"))
        return false;
    const pugi::xml_node root = document.first_child();

    // Nodes by their id text; a later node with the same id replaces the earlier one.
    std::unordered_map<std::string, MapPoint> nodes;
    // A node without lat and lon (a deleted node of a history or change
    // file) has no position: it is left out, and ways naming it read as ways
    // naming a node the file does not hold. One of the two is a bad point.
    size_t deleted = 0;
    size_t named = 0;
    for (pugi::xml_node node : root.children("node")) {
        if (!node.attribute("lat") && !node.attribute("lon")) {
            ++deleted;
            continue;
        }
        double lat = 0, lon = 0;
        wxString problem;
        if (!PointryXML::ReadPosition(node, lat, lon, &problem)) {
            wxLogError("Invalid OSM node elements. at char #: %i\n%s", PointryXML::Offset(node),
                       PointryXML::AtLine(node, problem));
            return false;
        }
        const char* id = node.attribute("id").value();
        if (*id == '\0')
            continue;
        MapPoint record(lat, lon, NoAltitude, MapPointType::Vertex, wxString(), currentColour,
                        AltitudeMode::Absolute);
        // A name that is not UTF-8 is dropped; the node stays a named point.
        const char* name = "";
        for (pugi::xml_node tag : node.children("tag")) {
            const char* key = tag.attribute("k").value();
            if (Is(key, "name"))
                name = tag.attribute("v").value();
            else if (Is(key, "ele"))
                record.alt = PointryXML::ReadNumber(tag.attribute("v").value());
        }
        record.label = TextDecoding::FromUTF8(name);
        nodes[id] = record;
        if (*name != '\0') {
            ++named;
            record.type = MapPointType::Marked;
            record.colour = pointColour;
            push_back(record);
            AddBreak();
        }
    }
    if (nodes.empty()) {
        // An Overpass augmented diff holds its nodes inside action elements.
        for (pugi::xml_node action : root.children("action")) {
            if (action.find_node([](pugi::xml_node n) { return Is(n.name(), "node"); })) {
                wxLogError("%s\n%s\n%s", kFoundNothingWords, path,
                           "the nodes stand inside action elements of an augmented diff, "
                           "which is not read");
                return false;
            }
        }
        size_t withoutId = 0;
        for (pugi::xml_node node : root.children("node"))
            withoutId += node.attribute("lat") || node.attribute("lon");
        wxString holds;
        if (deleted > 0)
            holds = wxString::Format("%s without lat and lon (deleted)",
                                     CountOf(deleted, "node"));
        if (withoutId > 0)
            holds += wxString(holds.empty() ? "" : " and ") +
                     wxString::Format("%s without an id", CountOf(withoutId, "node"));
        if (holds.empty())
            holds = "no node element";
        wxLogError("Found no valid OSM node elements.\nthe file holds %s", holds);
        return false;
    }

    // A way that names nodes the file does not hold (an extract cut out by a
    // bounding box) is read with those it holds; one left with fewer than
    // two is skipped. The load says once what was left out.
    size_t missing = 0;
    size_t skipped = 0;
    size_t ways = 0;
    size_t wayRecords = 0;
    for (pugi::xml_node way : root.children("way")) {
        ++ways;
        AddBreak();
        wxString name;
        double alt = NoAltitude;
        for (pugi::xml_node tag : way.children("tag")) {
            const char* key = tag.attribute("k").value();
            if (Is(key, "name"))
                name = TextDecoding::FromUTF8(tag.attribute("v").value());
            else if (Is(key, "ele"))
                alt = PointryXML::ReadNumber(tag.attribute("v").value());
        }
        const size_t before = size();
        const size_t missingBefore = missing;
        for (pugi::xml_node nd : way.children("nd")) {
            const auto found = nodes.find(nd.attribute("ref").value());
            if (found == nodes.end()) {
                ++missing;
                continue;
            }
            MapPoint record = found->second;
            if (size() == before)
                record.label = name;
            if (alt > NoAltitude)
                record.alt = alt;
            push_back(record);
        }
        if (missing > missingBefore && size() - before < 2) {
            while (size() > before)
                pop_back();
            ++skipped;
        }
        wayRecords += size() - before;
    }
    if (named == 0 && wayRecords == 0) {
        // Only named nodes become points: say so, rather than fail without a word.
        nothingReadReason =
            nodes.size() == 1
                ? wxString("its one node has no name: only named nodes become points")
                : wxString::Format("none of its %zu nodes has a name: only named nodes become "
                                   "points",
                                   nodes.size());
        if (ways == 1)
            nothingReadReason += ", and its one way names fewer than two of them";
        else if (ways > 1)
            nothingReadReason +=
                wxString::Format(", and none of its %zu ways names two of them", ways);
    }
    if (missing > 0 || deleted > 0) {
        wxString words;
        if (deleted > 0)
            words = wxString::Format("%zu node%s without lat and lon (deleted) %s left out.",
                                     deleted, deleted == 1 ? "" : "s",
                                     deleted == 1 ? "was" : "were");
        if (missing > 0) {
            if (!words.empty())
                words += "\n";
            words += wxString::Format("%zu node reference%s left out", missing,
                                      missing == 1 ? " was" : "s were");
            if (skipped > 0)
                words += wxString::Format("; %zu way%s left with fewer than two nodes %s skipped",
                                          skipped, skipped == 1 ? "" : "s",
                                          skipped == 1 ? "was" : "were");
            words += ".";
        }
        wxLogWarning("%s\n%s\n%s",
                     missing > 0 ? "Ways of the OSM file name nodes it does not hold:"
                                 : "Nodes of the OSM file have no position:",
                     path, words);
    }
    AddBreak();
    return true;
}
