// GPX point lists (read only): waypoints, routes and tracks.
#include "ColourPalette.h"
#include "HeldErrors.h"
#include "Pointry.h"
#include "PointryXML.h"

#include <pugixml.hpp>
#include <wx/log.h>

#include <cstring>
#include <optional>
#include <string>

bool Pointry::LoadGPX(const wxString& path, bool append)
{
    OneReadMessage message(path, "Error in GPX file:");
    ResetReaderState();
    if (!append)
        Clear();
    fileName = path;

    // Element texts kept in their elements: a track point then needs three
    // tree nodes instead of five; a text after a comment or a CDATA section
    // is a node of its own, which the whole text (TextUTF8) takes in too.
    // Each point is taken out of the tree once read: the memory of what was
    // read then serves the records of what follows (the memory scope lives
    // as long as the document).
    // Elements are matched by their namespace, whatever prefix the file gives it.
    static const PointryXML::Namespace namespaces[] = {{"http://www.topografix.com/GPX/1/1", ""},
                                                       {"http://www.topografix.com/GPX/1/0", ""},
                                                       {nullptr, nullptr}};
    std::optional<LargePageMemory::Scope> memory;
    PointryXML::Document document;
    if (!PointryXML::LoadDocument(document, path, "GPX", "gpx",
                                  pugi::parse_default | pugi::parse_embed_pcdata, &memory,
                                  namespaces))
        return false;
    pugi::xml_node root = document.first_child();

    // Reads the children of parent named name as points of the given type.
    bool ok = true;
    size_t points = 0, routes = 0, tracks = 0;
    auto readPoints = [&](pugi::xml_node parent, const char* name, int type) {
        for (pugi::xml_node point = parent.child(name); point && ok;) {
            const pugi::xml_node next = point.next_sibling(name);
            ok = AddGPXWaypoint(point, type);
            points += ok;
            parent.remove_child(point);
            point = next;
        }
    };
    for (pugi::xml_node child = root.first_child(); child && ok;) {
        const pugi::xml_node next = child.next_sibling();
        const char* name = child.name();
        if (std::strcmp(name, "wpt") == 0) {
            AddBreak();
            currentColour = defaultColour;
            ok = AddGPXWaypoint(child, MapPointType::Marked);
            points += ok;
        } else if (std::strcmp(name, "rte") == 0) {
            ++routes;
            AddBreak();
            currentColour = Palette::Blue;
            readPoints(child, "rtept", MapPointType::Vertex);
        } else if (std::strcmp(name, "trk") == 0) {
            ++tracks;
            AddBreak();
            currentColour = Palette::Red;
            for (pugi::xml_node segment = child.child("trkseg"); segment && ok;) {
                const pugi::xml_node nextSegment = segment.next_sibling("trkseg");
                AddBreak();
                readPoints(segment, "trkpt", MapPointType::Vertex);
                AddBreak();
                child.remove_child(segment);
                segment = nextSegment;
            }
        } else {
            child = next;
            continue;
        }
        AddBreak();
        root.remove_child(child);
        child = next;
    }
    if (!ok)
        message.Fail();
    else if (points == 0)
        nothingReadReason =
            routes + tracks == 0
                ? wxString("it holds no wpt, rte or trk element")
                : wxString::Format("%s%s%s", tracks ? "its " + CountOf(tracks, "trk element") +
                                                          (tracks == 1 ? " holds" : " hold") +
                                                          " no trkpt"
                                                    : wxString(),
                                   tracks && routes ? " and " : "",
                                   routes ? "its " + CountOf(routes, "rte element") +
                                                (routes == 1 ? " holds" : " hold") + " no rtept"
                                          : wxString());
    return ok;
}

bool Pointry::AddGPXWaypoint(pugi::xml_node element, int type)
{
    // Both coordinates are numbers, the position one on the Earth.
    double lat = 0, lon = 0;
    wxString problem;
    if (!PointryXML::ReadPosition(element, lat, lon, &problem)) {
        wxLogError("Invalid GPX Point element. at char #: %i\n%s", PointryXML::Offset(element),
                   PointryXML::AtLine(element, problem));
        return false;
    }
    MapPoint& record =
        emplace_back(lat, lon, NoAltitude, type, wxString(), currentColour, AltitudeMode::Absolute);
    std::string buffer;
    const char* ele = PointryXML::TextUTF8(element.child("ele"), buffer);
    if (*ele != '\0')
        record.alt = PointryXML::ReadNumber(ele);
    const pugi::xml_node name = element.child("name");
    if (name)
        record.label = PointryXML::NodeText(name);
    return true;
}
