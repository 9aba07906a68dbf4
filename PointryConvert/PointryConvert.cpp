// pointry-convert: reads a point list and writes it in another format, both
// chosen by the file extension as the program's own load and save commands do.
//
//   pointry-convert [--overwrite] INPUT OUTPUT
//
// Reads .gpx, .kml, .osm, .json/.geojson, .amg and the own text format (every
// other extension); writes .kml, .json/.geojson and the own text format, and
// refuses an output named .gpx, .osm or .amg (letter case ignored).
#include "LargePageMemory.h"
#include "OutOfMemory.h"
#include "Pointry.h"

#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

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

// A large JSON file is parsed into a tree of millions of small heap pieces.
// The heap they come from is grown up front to about what such a tree takes,
// marked for huge pages where whole ones fit, and kept rather than given
// back, so the parser's pieces fault in 2 MB at a time instead of 4 KB.
// Other formats parse into memory of their own.
void PrepareHeapFor(const wxString& input)
{
    const wxString extension = wxFileName(input).GetExt().Lower();
    if (extension != "json" && extension != "geojson")
        return;
    const wxULongLong fileSize = wxFileName::GetSize(input);
    constexpr unsigned long long Smallest = 16 << 20;
    if (fileSize == wxInvalidSize || fileSize.GetValue() < Smallest)
        return;
    // The tree of a GeoJSON track takes about 2.5 times the file's size.
    const unsigned long long wanted = fileSize.GetValue() / 2 * 5;
    constexpr size_t Piece = 16 << 20; // below the size malloc maps on its own
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    std::vector<char*> pieces;
    for (unsigned long long held = 0; held < wanted; held += Piece) {
        char* piece = static_cast<char*>(std::malloc(Piece));
        if (!piece)
            break;
        pieces.push_back(piece);
    }
    for (char* piece : pieces)
        LargePageMemory::AdviseHugePages(piece, Piece);
    for (char* piece : pieces)
        std::free(piece);
}
} // namespace

namespace {
int Convert(int argc, char** argv)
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
    // A name that Load would read with another reader is refused before
    // anything is read or written.
    if (!Pointry::CanSaveAs(output)) {
        wxLog::FlushActive();
        std::fprintf(stderr, "pointry-convert: could not write %s\n", paths[1]);
        return 1;
    }
    if (!overwrite && wxFileName::Exists(output)) {
        std::fprintf(stderr, "pointry-convert: %s exists (use --overwrite)\n", paths[1]);
        return 1;
    }

    PrepareHeapFor(input);
    // Kept to the end of the process, which gives its memory back at once:
    // freeing a million records one by one only costs time.
    static Pointry& list = *new Pointry;
    // A load or save that runs out of memory fails with its message, as in the program.
    if (!psFileCommon::RunFileCommand([&] { return list.Load(input, false); })) {
        wxLog::FlushActive();
        std::fprintf(stderr, "pointry-convert: could not read %s\n", paths[0]);
        return 1;
    }
    wxLog::FlushActive();
    const bool saved = psFileCommon::RunFileCommand(
        [&] { return list.SaveData(output, "//GIS map data file created by pointry-convert"); });
    wxLog::FlushActive();
    if (!saved) {
        std::fprintf(stderr, "pointry-convert: could not write %s\n", paths[1]);
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    // The load and the save tell their own lack of memory; this is any other step.
    try {
        return Convert(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("pointry-convert: not enough memory\n", stderr);
        return 1;
    }
}
