// A file that cannot be read gives one message, whatever reads it: the
// reader's own words, the path, and the system's reason on a line of its own.
#include "Pointry.h"
#include "SyncoraSettings.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
struct Reader
{
    const char* name;
    const char* extension;
    std::function<bool(const wxString& path)> read;
    // The message when there is no file at the path (a folder, a path through
    // a file), and when the file is there but does not open.
    const char* noFile;
    const char* noOpen;
};

std::vector<Reader> Readers()
{
    const char* open = "Error - Failed to open file:";
    auto list = [](bool (Pointry::*load)(const wxString&, bool)) {
        return [load](const wxString& path) {
            Pointry points;
            return (points.*load)(path, false);
        };
    };
    return {
        {"own text", "pointry", list(&Pointry::Load), "Error - File not found:", open},
        {"own text, city list", "txt", list(&Pointry::Load), "Error - File not found:", open},
        {"AMG", "amg", list(&Pointry::LoadAMG), open, open},
        {"GPX", "gpx", list(&Pointry::LoadGPX),
         "Error loading GPX file:", "Error loading GPX file:"},
        {"KML", "kml", list(&Pointry::LoadKML),
         "Error loading KML file:", "Error loading KML file:"},
        {"OSM", "osm", list(&Pointry::LoadOSM),
         "Error loading OSM file:", "Error loading OSM file:"},
        {"GeoJSON", "geojson", list(&Pointry::LoadGeoJSON), open, open},
        {"sync settings", "syncora",
         [](const wxString& path) {
             SyncoraSettings settings;
             return settings.LoadFile(path);
         },
         open, open},
    };
}

void CheckEachReader(UnreadableTarget target, int error)
{
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        TempDir dir;
        const wxString path = MakeUnreadable(dir, target, wxString("list.") + reader.extension);
        ScopedLogRecorder log;
        EXPECT_FALSE(reader.read(path));
        const char* head = target == UnreadableTarget::NoPermission ? reader.noOpen : reader.noFile;
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(head, path, error)});
        EXPECT_TRUE(log.Warnings().empty());
    }
}
} // namespace

TEST(FailedRead, NoFileAtThePathSaysWhyOnce)
{
    {
        SCOPED_TRACE("a folder");
        CheckEachReader(UnreadableTarget::Folder, EISDIR);
    }
    {
        SCOPED_TRACE("a path through a file");
        CheckEachReader(UnreadableTarget::ThroughAFile, ENOTDIR);
    }
}

TEST(FailedRead, UnreadableFileSaysWhyOnceAsUser)
{
    SKIP_UNLESS_PERMISSIONS_HOLD();
    CheckEachReader(UnreadableTarget::NoPermission, EACCES);
}

// A file that vanished is not called anything else.
TEST(FailedRead, MissingFileSaysSo)
{
    for (const Reader& reader : Readers()) {
        SCOPED_TRACE(reader.name);
        TempDir dir;
        const wxString path = dir.Path(wxString("gone.") + reader.extension);
        ScopedLogRecorder log;
        EXPECT_FALSE(reader.read(path));
        EXPECT_EQ(log.Errors(),
                  std::vector<wxString>{SaveFailureMessage(reader.noFile, path, ENOENT)});
    }
}
