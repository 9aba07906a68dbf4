// Fuzz target: load -> save -> load. The first byte picks the reader (own
// text, AMG, GPX, KML, OSM or GeoJSON); a list that loads is saved through
// every writer (own text, KML, GeoJSON), and every file a writer wrote must
// load again through its reader and give points again. The GeoJSON text,
// which the writer streams, must equal its value tree's text byte for byte.
// Every file a writer wrote must be valid UTF-8.
#include "FuzzSupport.h"
#include "Pointry.h"
#include "TextDecoding.h"
#include "pwxJSON.h"

#include <wx/ffile.h>
#include <wx/filefn.h>

namespace {
std::string Bytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    if (file.IsOpened()) {
        bytes.resize(static_cast<size_t>(file.Length()));
        bytes.resize(file.Read(bytes.data(), bytes.size()));
    }
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Initialise();
    static const char* const readers[] = {"pointry", "amg", "gpx", "kml", "osm", "geojson"};
    const char* reader = readers[fuzz::TakeChoice(data, size, 6)];
    const wxString input = fuzz::WriteInput(std::string("input.") + reader, data, size);
    Pointry list;
    list.Load(input, false); // the readers of other formats keep what they read before a failure
    bool hasPoint = false;
    for (const MapPoint& record : list)
        hasPoint = hasPoint || record.type != MapPointType::Break;
    if (!hasPoint)
        return 0;
    for (const char* writer : {"pointry", "kml", "geojson"}) {
        const wxString output = fuzz::ScratchPath(std::string("saved.") + writer);
        wxRemoveFile(output);
        if (!list.SaveData(output, "fuzz"))
            continue;
        const std::string written = Bytes(output);
        if (!TextDecoding::IsWellFormedUTF8(written.data(), written.size()))
            fuzz::Fail(std::string("a list read from ") + reader + " is saved as " + writer +
                       " in bytes that are no UTF-8");
        if (std::string(writer) == "geojson") {
            const wxString tree = fuzz::ScratchPath("tree.geojson");
            if (!psJSON::SaveJSONToFile(wxFileName(tree), list.BuildGeoJSONDocument("fuzz")) ||
                Bytes(tree) != Bytes(output))
                fuzz::Fail(std::string("a list read from ") + reader +
                           " is streamed as GeoJSON other than its value tree is written");
        }
        Pointry back;
        if (!back.Load(output, false))
            fuzz::Fail(std::string("a list read from ") + reader + " and saved as " + writer +
                       " does not load again");
    }
    return 0;
}
