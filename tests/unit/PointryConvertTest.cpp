// The command-line converter run as a program: formats by extension, the
// same bytes as the program's own save, and its refusals.
#include "Pointry.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <wx/dir.h>

#include <charconv>
#include <string>

namespace {
// Passed to SaveData below so that the program's own file can be compared byte for byte with the
// converter's output, which must therefore start with this same header.
const char* const Header = "//GIS map data file created by pointry-convert";

struct Converted
{
    int exitCode;
    std::string output; // stdout and stderr
};

// Runs the converter through the shell with stderr folded into stdout, so the output string holds
// the messages from both streams.
Converted Convert(const std::string& arguments)
{
    int status = 0;
    const std::string output =
        RunCommand(std::string("'") + POINTRY_CONVERT_PATH + "' " + arguments + " 2>&1", &status);
    // The exit code is -1 when the process did not end by exiting, for example when a signal
    // killed it.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// Wraps a path in single quotes for the shell command line.
std::string Quoted(const wxString& path) { return "'" + path.utf8_string() + "'"; }

// A waypoint with an elevation and an entity-escaped name, and a track of two points, one of them
// with an elevation.
std::string SmallGPX()
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\">"
           "<wpt lat=\"48.5\" lon=\"-3.25\"><ele>12</ele><name>Ty &amp; Mor</name></wpt>"
           "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"1.5\" lon=\"2.5\"><ele>7</ele>"
           "</trkpt></trkseg></trk></gpx>\n";
}

// Locale-free, as the files hold numbers.
std::string Fixed(double value)
{
    // Six decimals: 150 + 3e-6 prints as 150.000003.
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    return std::string(text, end.ptr);
}

// A GeoJSON track large enough for the converter's large-file path (made once).
std::string LargeGeoJSON()
{
    // Built once and kept in a static, so the 17 MiB of text is not rebuilt for each case that
    // uses it.
    static std::string made;
    if (!made.empty())
        return made;
    std::string json = "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\","
                       "\"properties\":{\"name\":\"long\"},\"geometry\":{\"type\":\"LineString\","
                       "\"coordinates\":[";
    // Appends points until the text reaches 17 << 20 = 17,825,792 bytes. Point i moves longitude
    // up and latitude down by i millionths of a degree, and its altitude is i % 977 plus 0.25, so
    // altitudes vary.
    for (int i = 0; json.size() < (size_t(17) << 20); ++i) {
        if (i > 0)
            json += ',';
        json += "[" + Fixed(150 + i * 1e-6) + "," + Fixed(-33 - i * 1e-6) + "," +
                std::to_string(i % 977) + ".25]";
    }
    json += "]}},{\"type\":\"Feature\",\"properties\":{\"name\":\"Spot \\u00e9\"},"
            "\"geometry\":{\"type\":\"Point\",\"coordinates\":[1.5,2.5]}}]}";
    made = json;
    return made;
}
} // namespace

// Each input format read and each output format written by extension gives
// the bytes the program's own load and save give.
TEST(PointryConvert, WritesWhatTheProgramSaves)
{
    struct Case
    {
        const char* input;
        // Produces the input text. Holding a function means the large text is built only when a
        // case needs it.
        std::string (*text)();
        const char* output;
    };
    // The converter picks the output format from the output file's extension: kml, geojson, txt or
    // json.
    const Case cases[] = {
        {"in.gpx", SmallGPX, "out.kml"},          {"in.gpx", SmallGPX, "out.geojson"},
        {"in.gpx", SmallGPX, "out.txt"},          {"big.geojson", LargeGeoJSON, "out.json"},
        {"big.geojson", LargeGeoJSON, "out.kml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        // Each case gets a fresh directory, so an output left by one case cannot set off the
        // exists refusal in the next.
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.Path(c.input), c.text()));
        const Converted run = Convert(Quoted(dir.Path(c.input)) + " " + Quoted(dir.Path(c.output)));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        // A successful conversion prints nothing on either stream.
        EXPECT_EQ(run.output, "");

        Pointry list;
        ASSERT_TRUE(list.Load(dir.Path(c.input), false));
        // The 'own.' prefix keeps the output's extension, so SaveData picks the same format the
        // converter picked.
        ASSERT_TRUE(list.SaveData(dir.Path(wxString("own.") + c.output), Header));
        const std::string expected = ReadFileBytes(dir.Path(wxString("own.") + c.output));
        ASSERT_FALSE(expected.empty());
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print both files, which for
        // the large input run to megabytes.
        EXPECT_TRUE(ReadFileBytes(dir.Path(c.output)) == expected);
    }
}

// Wrong use, unreadable input, an existing output and an output that cannot
// be written: a message, a failing exit code, and no file changed.
TEST(PointryConvert, RefusalsLeaveFilesAlone)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("in.gpx"), SmallGPX()));
    ASSERT_TRUE(WriteFileBytes(dir.Path("broken.gpx"), "<gpx><wpt lat=\"1\""));
    ASSERT_TRUE(WriteFileBytes(dir.Path("old.kml"), "old contents"));
    // Two existing outputs. old.GPX has an upper-case extension and is used by the last case,
    // together with --overwrite.
    ASSERT_TRUE(WriteFileBytes(dir.Path("old.GPX"), "old contents"));
    // A file of unnamed nodes: only named nodes become points.
    ASSERT_TRUE(WriteFileBytes(dir.Path("unnamed.osm"),
                               "<osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"2\"/>"
                               "<node id=\"2\" lat=\"1\" lon=\"3\"/></osm>"));
    const std::string in = Quoted(dir.Path("in.gpx"));
    const std::string old = Quoted(dir.Path("old.kml"));
    // An output that Load would read with a reader that has no writer.
    const std::string readOnly = "files are read, not written:";

    struct Case
    {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    // Zero, one or three arguments are a usage error with exit 2; every other refusal exits 1. The
    // unnamed.osm case checks the whole message: the loader's explanation with its node count,
    // then the converter's own could-not-read line. The last case shows that --overwrite does not
    // lift the read-only refusal, even with an upper-case extension.
    const Case cases[] = {
        {"", 2, "usage: pointry-convert"},
        {in, 2, "usage: pointry-convert"},
        {in + " " + old + " extra", 2, "usage: pointry-convert"},
        {Quoted(dir.Path("missing.gpx")) + " " + Quoted(dir.Path("a.kml")), 1, "could not read"},
        {Quoted(dir.Path("broken.gpx")) + " " + Quoted(dir.Path("a.kml")), 1,
         "Error loading GPX file"},
        {in + " " + old, 1, "exists (use --overwrite)"},
        {Quoted(dir.Path("unnamed.osm")) + " " + Quoted(dir.Path("a.kml")), 1,
         "Found no points to load in the file:\n" + dir.Path("unnamed.osm").utf8_string() +
             "\nnone of its 2 nodes has a name: only named nodes become points\n"
             "pointry-convert: could not read"},
        {in + " " + Quoted(dir.Path("no/such/folder/a.kml")), 1, "could not write"},
        {in + " " + Quoted(dir.Path("a.gpx")), 1, readOnly},
        {in + " " + Quoted(dir.Path("a.osm")), 1, readOnly},
        {in + " " + Quoted(dir.Path("a.amg")), 1, readOnly},
        {"--overwrite " + in + " " + Quoted(dir.Path("old.GPX")), 1, readOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Converted run = Convert(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        // After every case, refused ones included, the existing outputs keep their contents and
        // none of the candidate outputs has been created.
        EXPECT_EQ(ReadFileBytes(dir.Path("old.kml")), "old contents");
        EXPECT_EQ(ReadFileBytes(dir.Path("old.GPX")), "old contents");
        for (const char* name : {"a.kml", "a.gpx", "a.osm", "a.amg"})
            EXPECT_FALSE(wxFileExists(dir.Path(name))) << name;
    }
    // --overwrite replaces the file.
    const Converted run = Convert("--overwrite " + in + " " + old);
    // This is the same pair as the exists case, now with --overwrite, and it succeeds, writing KML
    // over the old text.
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(ReadFileBytes(dir.Path("old.kml")).find("<kml"), std::string::npos);
    // --help is not a usage error; it exits 0.
    EXPECT_EQ(Convert("--help").exitCode, 0);
}

// A failed write prints the program's one message, with the system's reason
// on a line of its own, and keeps the old file; a FIFO is never replaced.
TEST(PointryConvert, FailedWriteGivesTheReason)
{
    TempDir dir;
    std::string gpx =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\"><trk><trkseg>";
    // 3000 track points make the output big enough to pass the small file-size limit set below, so
    // that write fails partway.
    for (int i = 0; i < 3000; ++i)
        gpx += "<trkpt lat=\"" + Fixed(-33 - i * 1e-4) + "\" lon=\"151.25\"/>";
    gpx += "</trkseg></trk></gpx>\n";
    ASSERT_TRUE(WriteFileBytes(dir.Path("in.gpx"), gpx));
    ASSERT_TRUE(WriteFileBytes(dir.Path("old.kml"), "old contents"));
    // A FIFO at the output path. Opening a FIFO for writing would wait for a reader; the expected
    // message shows the converter refuses it as not a regular file.
    ASSERT_EQ(mkfifo(dir.Path("fifo.kml").fn_str(), 0644), 0);
    const std::string in = Quoted(dir.Path("in.gpx"));
    struct Case
    {
        const char* what;
        const char* limits; // shell commands before the program
        const char* target;
        const char* message;
        const char* reason;
    };
    const Case cases[] = {
        {"file-size limit", "ulimit -f 16; trap '' XFSZ;", "old.kml",
         "Error Writing to File:", "Could not write the file: File too large"},
        {"a FIFO", "", "fifo.kml", "Error - Failed to open file:", "Not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = dir.Path(c.target).utf8_string();
        int status = 0;
        const std::string output =
            RunCommand(std::string(c.limits) + " LC_ALL=C '" + POINTRY_CONVERT_PATH +
                           "' --overwrite " + in + " '" + out + "' 2>&1",
                       &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
        // The output must be exactly the message, the path, the system's reason and the
        // converter's could-not-write line, each on a line of its own.
        EXPECT_EQ(output, std::string(c.message) + "\n" + out + "\n" + c.reason +
                              "\npointry-convert: could not write " + out + "\n");
    }
    // The failed write under the size limit left the old file as it was.
    EXPECT_EQ(ReadFileBytes(dir.Path("old.kml")), "old contents");
    struct stat st;
    ASSERT_EQ(lstat(dir.Path("fifo.kml").fn_str(), &st), 0);
    // lstat, not stat, so the check looks at the entry itself and shows the FIFO was not replaced
    // by a regular file or a link.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    wxArrayString names;
    // Only in.gpx, old.kml and fifo.kml remain, hidden entries included, so neither failed write
    // left an extra file behind.
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN),
              3u);
}

// A list too large for the memory left is one message and exit 1, not an
// end by an unhandled exception.
TEST(PointryConvert, OutOfMemoryIsOneMessage)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#else
    TempDir dir;
    const wxString in = dir.Path("big.pointry");
    // One record whose quoted label is 16 MiB of 'x', then a second record; under the memory limit
    // below, loading this must fail with the memory message.
    ASSERT_TRUE(WriteFileBytes(in, "1,2,\"" + std::string(16u << 20, 'x') + "\"\n3,4\n"));
    const std::string out = dir.Path("out.kml").utf8_string();
    const std::string command =
        "'" + std::string(POINTRY_CONVERT_PATH) + "' " + Quoted(in) + " '" + out + "' 2>&1";
    int status = 0;
    // ulimit -v caps the shell's address space before the converter starts, and the converter
    // inherits that cap.
    const std::string output = RunCommand("ulimit -v 200000; " + command, &status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << output;
    // The whole output is the loader's memory message with the path, then the converter's
    // could-not-read line, and nothing else such as a report of an unhandled exception.
    EXPECT_EQ(output, "Not enough memory to load the file:\n" + in.utf8_string() +
                          "\npointry-convert: could not read " + in.utf8_string() + "\n");
    // No output file is started when reading fails.
    EXPECT_FALSE(wxFileExists(out));
#endif
}
