// pointry-convert: reads a point list and writes it in another format, both
// chosen by the file extension as the program's own load and save commands do.
//
//   pointry-convert [--overwrite] INPUT OUTPUT
//
// Reads .gpx, .kml, .osm, .json/.geojson, .amg and the own text format (every
// other extension); writes .kml, .json/.geojson and the own text format.
#include "Pointry.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <malloc.h>

#include <cstdio>
#include <cstring>

namespace {
const char* const Usage = "usage: pointry-convert [--overwrite] INPUT OUTPUT\n"
                          "Converts a point list; the formats follow the file extensions.\n";

// Prints every message to stderr as it is, without a time stamp.
class StderrLog : public wxLog
{
protected:
    void DoLogRecord(wxLogLevel, const wxString& text, const wxLogRecordInfo&) override
    {
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text.utf8_str()));
    }
};
} // namespace

int main(int argc, char** argv)
{
    bool overwrite = false;
    const char* paths[2] = {nullptr, nullptr};
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--overwrite") == 0) {
            overwrite = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        } else if (count < 2) {
            paths[count++] = argv[i];
        } else {
            count = 3;
        }
    }
    if (count != 2) {
        std::fputs(Usage, stderr);
        return 2;
    }

    // Large lists grow the heap by hundreds of megabytes: grow it in large steps.
    mallopt(M_TOP_PAD, 64 << 20);

    wxInitializer init;
    if (!init.IsOk()) {
        std::fputs("pointry-convert: cannot start the toolkit\n", stderr);
        return 1;
    }
    delete wxLog::SetActiveTarget(new StderrLog);

    const wxString input = wxString::FromUTF8(paths[0]);
    const wxString output = wxString::FromUTF8(paths[1]);
    if (!overwrite && wxFileName::Exists(output)) {
        std::fprintf(stderr, "pointry-convert: %s exists (use --overwrite)\n", paths[1]);
        return 1;
    }

    // Kept to the end of the process, which gives its memory back at once:
    // freeing a million records one by one only costs time.
    static Pointry& list = *new Pointry;
    if (!list.Load(input, false)) {
        wxLog::FlushActive();
        std::fprintf(stderr, "pointry-convert: could not read %s\n", paths[0]);
        return 1;
    }
    wxLog::FlushActive();
    const bool saved = list.SaveData(output, "//GIS map data file created by pointry-convert");
    wxLog::FlushActive();
    if (!saved) {
        std::fprintf(stderr, "pointry-convert: could not write %s\n", paths[1]);
        return 1;
    }
    return 0;
}
