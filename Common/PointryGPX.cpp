// GPX point lists (read only): waypoints, routes and tracks.
#include "ColourPalette.h"
#include "Pointry.h"
#include "PointryXML.h"

#include <pugixml.hpp>
#include <wx/log.h>

#include <cstring>

bool Pointry::LoadGPX(const wxString& path, bool append)
{
    ResetReaderState();
    if (!append)
        Clear();
    fileName = path;

    // Element texts kept in their elements: the reader only asks for the first
    // text of ele and name (child_value), which this leaves the same, and a
    // track point then needs three tree nodes instead of five.
    pugi::xml_document document;
    if (!PointryXML::LoadDocument(document, path, "GPX", "gpx",
                                  pugi::parse_default | pugi::parse_embed_pcdata))
        return false;
    const pugi::xml_node root = document.first_child();

    bool ok = true;
    for (pugi::xml_node child = root.first_child(); child && ok; child = child.next_sibling()) {
        const char* name = child.name();
        if (std::strcmp(name, "wpt") == 0) {
            AddBreak();
            currentColour = defaultColour;
            ok = AddGPXWaypoint(child, MapPointType::Marked);
        } else if (std::strcmp(name, "rte") == 0) {
            AddBreak();
            currentColour = Palette::Blue;
            for (pugi::xml_node point = child.child("rtept"); point && ok;
                 point = point.next_sibling("rtept"))
                ok = AddGPXWaypoint(point, MapPointType::Vertex);
        } else if (std::strcmp(name, "trk") == 0) {
            AddBreak();
            currentColour = Palette::Red;
            for (pugi::xml_node segment = child.child("trkseg"); segment && ok;
                 segment = segment.next_sibling("trkseg")) {
                AddBreak();
                for (pugi::xml_node point = segment.child("trkpt"); point && ok;
                     point = point.next_sibling("trkpt"))
                    ok = AddGPXWaypoint(point, MapPointType::Vertex);
                AddBreak();
            }
        } else {
            continue;
        }
        AddBreak();
    }
    if (!ok) {
        wxLogError("Error in GPX file:\n%s", path);
        return false;
    }
    return true;
}

bool Pointry::AddGPXWaypoint(pugi::xml_node element, int type)
{
    const char* lat = element.attribute("lat").value();
    const char* lon = element.attribute("lon").value();
    if (*lat == '\0' || *lon == '\0') {
        wxLogError("Invalid GPX Point element. at char #: %i", PointryXML::Offset(element));
        return false;
    }
    MapPoint& record = emplace_back(PointryXML::ReadNumber(lat), PointryXML::ReadNumber(lon),
                                    NoAltitude, type, wxString(), currentColour,
                                    AltitudeMode::Absolute);
    const pugi::xml_node ele = element.child("ele");
    if (ele && *ele.child_value() != '\0')
        record.alt = PointryXML::ReadNumber(ele.child_value());
    const pugi::xml_node name = element.child("name");
    if (name)
        record.label = wxString::FromUTF8(name.child_value());
    return true;
}
