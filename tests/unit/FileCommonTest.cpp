// Path, text, CSV, colour, file-name, text-decoding and file-check helpers.
#include "FileChoosers.h"
#include "FileMessages.h"
#include "FileReading.h"
#include "TestSupport.h"
#include "TextDecoding.h"
#include "pwxFileCommon.h"

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

namespace fc = psFileCommon;

namespace {
// Text written with Q for a double quote, as in the cases below.
wxString Q(const char* text)
{
    wxString s = wxString::FromUTF8(text);
    s.Replace("Q", "\"");
    return s;
}

// The lines of a text file as the text readers read them, without the empty
// line after a last line end.
std::vector<wxString> ReadLines(const wxString& path)
{
    TextDecoding::LineReader reader(std::fopen(path.fn_str(), "rb"));
    std::vector<wxString> lines;
    wxString line;
    do {
        lines.clear();
        while (reader.Next(line))
            lines.push_back(line);
    } while (reader.ReadAgain());
    if (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}
} // namespace

TEST(FileCommonPaths, FolderFileNameAndExtension)
{
    const wxString cwd = wxGetCwd();
    struct Case
    {
        const char* path;
        wxString folder, name, ext;
    };
    const Case cases[] = {
        {"/home/me/map.png", "/home/me", "map.png", "png"},
        {"map.png", "", "map.png", "png"}, // no separator: a bare name
        {"/data/Route.GPX", "/data", "Route.GPX", "GPX"},
        {"/my.data/route", "/my.data", "route", ""}, // the dot is in a folder name
        {"/x.txt", "/", "x.txt", "txt"},             // a file in the root
        {"/a/b/../c/./x.kml", "/a/c", "x.kml", "kml"},
        {"/maps/archive.tar.gz", "/maps", "archive.tar.gz", "gz"},
        {"/maps/.hidden", "/maps", ".hidden", ""},
        {"/maps/sub/", "/maps/sub", "", ""},
        {"sub/x.txt", cwd + "/sub", "x.txt", "txt"}, // relative to the working folder
        {"route", "", "route", ""},
        // Names stored by the Windows build.
        {"C:\\Users\\me\\map.png", "C:\\Users\\me", "map.png", "png"},
        {"C:\\maps\\world.png", "C:\\maps", "world.png", "png"},
        {"C:\\my.data\\route", "C:\\my.data", "route", ""},
        {"C:\\x.txt", "C:\\", "x.txt", "txt"},
        {"maps\\sub/world.JPG", "maps\\sub", "world.JPG", "JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fc::GetFolder(c.path), c.folder);
        EXPECT_EQ(fc::GetFileName(c.path), c.name);
        EXPECT_EQ(fc::GetExtension(c.path), c.ext);
    }
}

TEST(FileCommonPaths, RemoveExtension)
{
    struct Case
    {
        const char* name;
        const char* ext;
        const char* result;
    };
    const Case cases[] = {
        {"track.pointry", ".pointry", "track"},
        {"track.pointry", "pointry", "track"}, // trailing dot removed afterwards
        {"a.b.c", "", "a.b"},
        {"name.", "", "name"},
        {".hidden", "", ".hidden"},                 // last dot at position 0
        {"/dir.x/file", "", "/dir.x/file"},         // last dot before the last separator
        {"C:\\dir.x\\file", "", "C:\\dir.x\\file"}, // the same with a Windows name
        {"/maps/track.kml", "gpx", "/maps/track.kml"},
        {"/maps/b.txt.txt", "txt", "/maps/b"},         // first occurrence of the extension
        {"/maps/trace.KML", "kml", "/maps/trace.KML"}, // case-sensitive search
        {"/maps/x.txt", ".txt", "/maps/x"},
        {"txt.pointry", "txt", "txt.pointry"}, // occurrence at position 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(wxString(c.name) + " / " + c.ext);
        EXPECT_EQ(fc::RemoveExtension(c.name, c.ext), c.result);
    }
}

TEST(FileCommonPaths, FilterIndexOfANamesType)
{
    const char* const saveFilter =
        "Pointry Files (*.pointry)|*.pointry|Pointry Text Files (*.pointry.txt)|*.pointry.txt|"
        "Text Files (*.txt)|*.txt|GeoJSON Format (*.json)|*.json;*.geojson|All Files (*.*)|*.*";
    struct Case
    {
        const char* name;
        int index;
    };
    const Case cases[] = {
        {"x.pointry", 0},
        {"x.pointry.txt", 1}, // the longer pattern wins over "*.txt"
        {"x.txt", 2},
        {"/maps/route.GEOJSON", 3}, // a later pattern of a filter, any case, folder ignored
        {"route.gpx", -1},          // "*.*" names no type
        {"pointry", -1},
        {".pointry", -1}, // no name before the extension
        {"", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fc::FilterIndexOf(saveFilter, c.name), c.index);
    }
    EXPECT_EQ(fc::FilterIndexOf("", "x.kml"), -1);
}

TEST(FileCommonFields, PopInt)
{
    struct Case
    {
        const char* text;
        int value;
        const char* rest;
    };
    const Case cases[] = {
        {"12,34", 12, "34"},
        {"abc", 0, "bc"},
        {"7", 7, ""},
        {"", 0, ""},
        {" 42;x", 42, "x"},
        {"\t-5 x", -5, "x"},
        {"+8", 8, ""},
        {"+", 0, ""},
        {"  x", 0, " x"}, // no number: the first character goes
        {"99999999999,1", INT_MAX, "1"},
        {"-99999999999,", INT_MIN, ""},
        {"2147483647", INT_MAX, ""},
        {"-2147483648.", INT_MIN, ""},
        {"3.5", 3, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        EXPECT_EQ(fc::PopInt(text), c.value);
        EXPECT_EQ(text, c.rest);
    }
}

TEST(FileCommonFields, NextFieldIsQuoteAware)
{
    struct Case
    {
        const char* text;
        char delim;
        std::vector<const char*> fields; // taken until the text is empty
    };
    const Case cases[] = {
        {"Qa,bQ,c", ',', {"a,b", "c"}},
        {"QsayQQhiQQQ", ',', {"sayQhiQ"}},
        {"a,,b", ',', {"a", "", "b"}},
        {"abQc,dQe", ',', {"abc,de"}}, // quotes toggle anywhere in a field
        {"x;y", ',', {"x;y"}},         // no delimiter: the whole rest
        {"a\tb", '\t', {"a", "b"}},
        {"abcQdefQghi", '"', {"abcdef", "ghi"}}, // the quote as delimiter ends a quoted stretch
        {"a,", ',', {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString text = Q(c.text);
        for (const char* field : c.fields)
            EXPECT_EQ(fc::NextField(text, c.delim), Q(field));
        EXPECT_TRUE(text.empty()) << text;
    }
    wxString empty;
    EXPECT_EQ(fc::NextField(empty, ','), "");
}

TEST(FileCommonFields, PopHexByteDecodesKmlColour)
{
    wxString text = "ff7F00a0";
    EXPECT_EQ(fc::PopHexByte(text), 255);
    EXPECT_EQ(fc::PopHexByte(text), 127);
    EXPECT_EQ(fc::PopHexByte(text), 0);
    EXPECT_EQ(fc::PopHexByte(text), 160);
    EXPECT_TRUE(text.empty());

    struct Case
    {
        const char* text;
        int value;
        const char* rest;
    };
    const Case cases[] = {
        {"FF", 255, ""}, {"7", 0, "7"}, {"", 0, ""}, {" 1x", 1, "x"}, {"0a12", 10, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString t = c.text;
        EXPECT_EQ(fc::PopHexByte(t), c.value);
        EXPECT_EQ(t, c.rest);
    }
}

TEST(FileCommonColours, ColourFromAndToText)
{
    struct Case
    {
        const char* text;
        bool valid;
        int r, g, b;
        const char* rest;
    };
    const Case cases[] = {
        {"255,0,0", true, 255, 0, 0, ""},
        {"-5,300,7", true, 5, 255, 7, ""},
        {"10,20", true, 10, 20, 0, ""}, // a missing value reads as 0
        {" \t 4, 5,\t6", true, 4, 5, 6, ""},
        {"1,2,3,label", true, 1, 2, 3, "label"},
        {"-2147483648,0,0", true, 255, 0, 0, ""},
        {" \t ", false, 0, 0, 0, ""},
        {"", false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        const wxColour colour = fc::ColourFromText(text);
        ASSERT_EQ(colour.IsOk(), c.valid);
        if (c.valid) {
            EXPECT_EQ(colour, wxColour(c.r, c.g, c.b));
            EXPECT_EQ(colour.Alpha(), wxALPHA_OPAQUE);
        }
        EXPECT_EQ(text, c.rest);
    }
    EXPECT_EQ(fc::ColourToText(wxColour(255, 128, 0)), "255,128,0");
    EXPECT_EQ(fc::ColourToText(wxColour(1, 2, 3, 4)), "1,2,3"); // no alpha
    wxString back = fc::ColourToText(wxColour(210, 105, 30));
    EXPECT_EQ(fc::ColourFromText(back), wxColour(210, 105, 30));
}

TEST(FileCommonText, StripTagsAndTrims)
{
    struct Case
    {
        const char* text;
        const char* result;
    };
    const Case tags[] = {
        {"<b>A</b>\n\n\nB", "A\nB"},
        {"x<y", "x"}, // an unclosed tag ends the text
        {"\nA", "A"},
        {"<p>one</p>\n<p>two</p>", "one\ntwo"},
        {"<br/>\n\nx>y", "x>y"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const Case& c : tags) {
        SCOPED_TRACE(c.text);
        wxString text = c.text;
        fc::StripTags(text);
        EXPECT_EQ(text, c.result);
    }

    struct TrimCase
    {
        const char* text;
        const char* set;
        const char* left;
        const char* right;
    };
    const TrimCase trims[] = {
        {"__a_-", "_-", "a_-", "__a"},
        {" \t,x, \t", "\t ,", "x, \t", " \t,x"},
        {"...", ".", "", ""},
        {"abc", "", "abc", "abc"},
        {"", "x", "", ""},
    };
    for (const TrimCase& c : trims) {
        SCOPED_TRACE(c.text);
        wxString left = c.text, right = c.text;
        fc::TrimLeftChars(left, c.set);
        fc::TrimRightChars(right, c.set);
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(right, c.right);
    }
}

TEST(FileCommonText, QuoteCsvAndEscapeXml)
{
    EXPECT_EQ(fc::QuoteCSVField(""), Q("QQ"));
    EXPECT_EQ(fc::QuoteCSVField(Q("say QhiQ, ok")), Q("Qsay QQhiQQ, okQ"));
    EXPECT_EQ(fc::QuoteCSVField("a\r\nb\nc"), Q("Qa\nb\ncQ"));
    // What is quoted reads back through NextField.
    wxString line = fc::QuoteCSVField(Q("x,Qy")) + "," + fc::QuoteCSVField("z");
    EXPECT_EQ(fc::NextField(line, ','), Q("x,Qy"));
    EXPECT_EQ(fc::NextField(line, ','), "z");

    struct Case
    {
        const char* text;
        const char* result;
    };
    const Case xml[] = {
        {"a&amp;b", "a&amp;b"},
        {"1<2\n", "1&lt;2<br/>"},
        {"a&b", "a&amp;b"},
        {"&nbsp;x", "&nbsp;x"},
        {"&lt;", "&amp;lt;"}, // other entities are escaped again
        {"<a href=Qx'Q>", "&lt;a href=Qx'Q&gt;"},
        {"", ""},
    };
    for (const Case& c : xml) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fc::EscapeXMLText(Q(c.text)), Q(c.result));
    }
}

TEST(FileCommonText, MakeValidFileName)
{
    struct Case
    {
        wxString text;
        wxString result;
    };
    const wxString longName(300, 'a');
    const Case cases[] = {
        {" My map: 2.1 ", "My_map-_2_1"},
        {"...", ""},
        {longName, wxString(200, 'a')},
        {wxString(199, 'a') + "  bbb", wxString(199, 'a') + "_"}, // cut after the trimming
        {wxString::FromUTF8("Zürich"), "Z_rich"},
        {Q("a/b\\c*d?eQf<g>h|i"), "a-b-c-d-e-f-g-h-i"},
        {"tab\there\x7f", "tabhere"},
        {"_-x-_", "x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.Left(40));
        EXPECT_EQ(fc::MakeValidFileName(c.text), c.result);
    }
}

TEST(FileCommonText, SplitLines)
{
    struct Case
    {
        const char* text;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"a\n\nb\n", {"a", "", "b"}},
        {"x\r\ny", {"x\r", "y"}}, // a carriage return stays on its line
        {"Ql1\nl2Q,z\nq", {"l1\nl2,z", "q"}},
        {"\n", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const wxArrayString lines = fc::SplitLines(Q(c.text));
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_EQ(lines[i], Q(c.lines[i]));
    }
}

TEST(FileCommonTextFiles, Cp1252FileDecodesWithEveryLineEnd)
{
    const std::vector<wxString> expected = {wxString::FromUTF8("café € °"),
                                            wxString::FromUTF8("Zürich"), "line3", "end"};
    EXPECT_EQ(ReadLines(TestDataPath("cp1252-lines.txt")), expected);
}

TEST(FileCommonTextFiles, ByteOrderMarksAndUtf8)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* first;
    };
    const Case cases[] = {
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9\r\nZ\xC3\xBCrich\n",
         "café"},
        {"UTF-8 without BOM", "caf\xC3\xA9\rZ\xC3\xBCrich", "café"},
        {"UTF-16LE with BOM",
         std::string("\xFF\xFE"
                     "c\0a\0f\0\xE9\0\r\0\n\0Z\0\xFC\0r\0i\0c\0h\0",
                     26),
         "café"},
        {"CP1252 after ASCII lines", "caf\r\nZ\xFCrich\n", "caf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path("lines.txt");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        const std::vector<wxString> lines = ReadLines(path);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], wxString::FromUTF8(c.first));
        EXPECT_EQ(lines[1], wxString::FromUTF8("Zürich"));
    }
}

namespace {
// A file whose reads are counted: the bytes the reader takes from it.
struct CountedFile
{
    std::string bytes;
    size_t at = 0;
    size_t read = 0;

    FILE* Open()
    {
        cookie_io_functions_t io{};
        io.read = [](void* self, char* buffer, size_t size) -> ssize_t {
            auto* f = static_cast<CountedFile*>(self);
            const size_t n = std::min(size, f->bytes.size() - std::min(f->at, f->bytes.size()));
            std::memcpy(buffer, f->bytes.data() + f->at, n);
            f->at += n;
            f->read += n;
            return static_cast<ssize_t>(n);
        };
        io.seek = [](void* self, off64_t* offset, int whence) -> int {
            auto* f = static_cast<CountedFile*>(self);
            const off64_t base = whence == SEEK_SET   ? 0
                                 : whence == SEEK_CUR ? static_cast<off64_t>(f->at)
                                                      : static_cast<off64_t>(f->bytes.size());
            if (base + *offset < 0)
                return -1;
            f->at = static_cast<size_t>(base + *offset);
            *offset = static_cast<off64_t>(f->at);
            return 0;
        };
        return fopencookie(this, "rb", io);
    }
};

// Lines of labels: "n,n,LABEL", one each, then ASCII lines up to size bytes.
std::string ListOf(const std::vector<std::string>& labels, size_t size)
{
    std::string text;
    for (const std::string& label : labels)
        text += "1,2," + label + "\n";
    for (size_t i = 0; text.size() < size; ++i)
        text += std::to_string(i % 90) + ".123456," + std::to_string(i % 180) + ".654321\n";
    return text;
}
} // namespace

// A text file is read once, decoded while its encoding is counted; it is
// read a second time only where a later block turns the judgement of the
// blocks before it, and a NUL refuses it from the block that holds it. The
// lines are those of the whole file decoded at once, as it is judged.
TEST(FileCommonTextFiles, EachFileIsReadOnceAndDecodedAsItIsJudged)
{
    constexpr size_t Block = 65536, Size = 3000000;
    const std::string zurich8 = "Z\xC3\xBCrich", zurich1 = "Z\xFCrich";
    // Bytes of every value, a NUL first at 30000 (a picture's, say).
    std::string noise(Size, '\0');
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<char>(i < 30000 ? 128 + i % 127 : (i * 2654435761u) >> 13);
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t stopAfter;    // lines the caller reads before it stops; 0: all
        // The bytes read: the whole file so many times, and so many blocks
        // more (with up to one buffer of the stream more; only blocks: at most).
        size_t whole, blocks;
        const char* refusal; // nullptr: none
    };
    const Case cases[] = {
        {"UTF-8, Zürich in the first label", ListOf({zurich8}, Size), 0, 1, 0, nullptr},
        {"code page 1252, Zürich in the first label", ListOf({zurich1}, Size), 0, 1, 0, nullptr},
        {"ASCII", ListOf({"Zurich"}, Size), 0, 1, 0, nullptr},
        {"UTF-8 with a stray byte at the end", ListOf({zurich8, "x"}, Size) + "\xE9\n", 0, 1, 0,
         nullptr},
        {"non-text bytes", noise, 0, 0, 1, "The file holds a NUL byte at line"},
        {"an ASCII head, then non-text bytes", "1000 800\n1,2,3\n" + noise, 0, 0, 1,
         "The file holds a NUL byte at line"},
        // A well-formed pair first, the accents that outnumber it blocks later.
        {"a later block turns the judgement",
         ListOf({"CAF\xC9\x94"}, 2 * Block) + "1,2,Caf\xE9 cr\xE8me\n", 0, 2, 0, nullptr},
        {"the caller stops before the block that turns it",
         ListOf({"CAF\xC9\x94"}, 2 * Block) + "1,2,Caf\xE9 cr\xE8me\n", 1, 1, 1, nullptr},
        {"the caller stops after ASCII lines only", ListOf({"A"}, 2 * Block) + "1,2,Caf\xE9\n", 1, 0,
         1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CountedFile file{c.bytes};
        TextDecoding::LineReader reader(file.Open());
        std::vector<std::string> lines;
        wxString line;
        do {
            lines.clear();
            while ((c.stopAfter == 0 || lines.size() < c.stopAfter) && reader.Next(line))
                lines.push_back(line.utf8_string());
        } while (reader.ReadAgain());
        if (c.refusal) {
            EXPECT_EQ(reader.Refusal().utf8_string().rfind(c.refusal, 0), 0u) << reader.Refusal();
        } else if (c.stopAfter == 0) {
            EXPECT_EQ(reader.Refusal(), wxString());
        }
        const size_t read = c.whole * c.bytes.size() + c.blocks * Block;
        if (c.whole > 0) {
            EXPECT_GE(file.read, read);
        }
        EXPECT_LE(file.read, read + BUFSIZ);
        if (c.refusal)
            continue;
        // As the whole text decoded at once.
        const wxString whole = TextDecoding::DecodeText(c.bytes.data(), c.bytes.size());
        std::vector<std::string> expected;
        for (const wxString& each : wxSplit(whole, '\n', '\0'))
            expected.push_back(each.utf8_string());
        if (c.stopAfter > 0)
            expected.resize(c.stopAfter);
        // The first line that differs, not the whole of two long lists.
        const auto parted = std::mismatch(lines.begin(), lines.end(), expected.begin(), expected.end());
        EXPECT_TRUE(parted.first == lines.end() && parted.second == expected.end())
            << lines.size() << " lines against " << expected.size() << ", parting at line "
            << (parted.first - lines.begin() + 1) << ": "
            << (parted.first != lines.end() ? *parted.first : "(none)") << " against "
            << (parted.second != expected.end() ? *parted.second : "(none)");
    }
}

// A line longer than the longest wanted is handed out cut at a whole
// character, its rest skipped whatever its length (also past the blocks the
// reader reads at a time); the lines after it and their numbers stay.
TEST(FileCommonTextFiles, LongLinesAreCutAndTheirRestSkipped)
{
    const std::string longRest(200000, 'x');
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"short lines whole", "abcd\nab\r\n", {"abcd", "ab", ""}},
        {"cut, LF", "abcdefgh\nxy\n", {"abcd", "xy", ""}},
        {"cut, CR LF", "abcdefgh\r\nxy", {"abcd", "xy"}},
        {"cut, CR", "abcdefgh\rxy\r", {"abcd", "xy"}},
        {"cut at a whole character", "abc\xC3\xA9z\nq", {"abc", "q"}},
        {"rest longer than a block", "ab" + longRest + "\r\nxy\n", {"abxx", "xy", ""}},
        {"last line cut", "xy\nab" + longRest, {"xy", "abxx"}},
        {"last line cut, final CR", "ab" + longRest + "\r", {"abxx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path("lines.txt");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        TextDecoding::LineReader reader(std::fopen(path.fn_str(), "rb"), 4);
        std::vector<wxString> lines;
        wxString line;
        while (reader.Next(line)) {
            lines.push_back(line);
            EXPECT_EQ(reader.Number(), lines.size());
        }
        EXPECT_EQ(lines, std::vector<wxString>(c.lines.begin(), c.lines.end()));
        EXPECT_TRUE(reader.Refusal().empty());
    }
}

TEST(FileCommonFiles, NumberedFileName)
{
    TempDir dir;
    wxFileName fresh(dir.Path("new.kml"));
    EXPECT_TRUE(fc::NumberedFileName(fresh));
    EXPECT_EQ(fresh.GetFullPath(), dir.Path("new.kml")) << "a free name stays";

    ASSERT_TRUE(WriteFileBytes(dir.Path("trace.kml"), "a"));
    wxFileName name(dir.Path("trace.kml"));
    EXPECT_TRUE(fc::NumberedFileName(name));
    EXPECT_EQ(name.GetFullPath(), dir.Path("trace(1).kml"));

    ASSERT_TRUE(WriteFileBytes(dir.Path("trace(1).kml"), "b"));
    name.Assign(dir.Path("trace.kml"));
    EXPECT_TRUE(fc::NumberedFileName(name));
    EXPECT_EQ(name.GetFullPath(), dir.Path("trace(2).kml"));
    EXPECT_FALSE(wxFileExists(dir.Path("trace(2).kml"))) << "nothing is created";
}

TEST(FileCommonFiles, CanWriteFile)
{
    TempDir dir;
    ScopedLogRecorder log;
    EXPECT_TRUE(fc::CanWriteFile(wxFileName(dir.Path("new.txt"))));
    ASSERT_TRUE(WriteFileBytes(dir.Path("old.txt"), "x"));
    EXPECT_TRUE(fc::CanWriteFile(wxFileName(dir.Path("old.txt"))));
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_FALSE(wxFileExists(dir.Path("new.txt")));

    const wxString missing = dir.Path("no/such/file.txt");
    EXPECT_FALSE(fc::CanWriteFile(wxFileName(missing)));
    EXPECT_FALSE(fc::CanWriteFile(wxFileName()));
    EXPECT_EQ(log.Errors(),
              (std::vector<wxString>{"Error - folder does not exist:\n" + missing + "\n",
                                     "Error - invalid filename:\n\n"}));
}

// The check looks at the file and folder the save writes: links are followed.
TEST(FileCommonFiles, CanWriteFileLooksWhereTheSaveWrites)
{
    TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("maps")));
    ASSERT_TRUE(WriteFileBytes(dir.Path("maps/real.kml"), "x"));
    const struct
    {
        const char* name;
        const char* linksTo;
        const char* error; // %s is the path checked; nullptr: it passes
    } cases[] = {
        {"to-file.kml", "maps/real.kml", nullptr},
        {"to-new.kml", "maps/new.kml", nullptr},
        {"into-missing.kml", "gone/new.kml", "Error - folder does not exist:\n%s\n"},
        {"loop.kml", "loop.kml", "Error - invalid filename:\n%s\nToo many levels of symbolic links"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.Path(c.name);
        ASSERT_EQ(symlink(c.linksTo, path.fn_str()), 0);
        ScopedLogRecorder log;
        EXPECT_EQ(fc::CanWriteFile(wxFileName(path)), c.error == nullptr);
        std::vector<wxString> expected;
        if (c.error) {
            wxString error = wxString::Format(c.error, path);
            error.Replace("Too many levels of symbolic links", wxSysErrorMsgStr(ELOOP));
            expected.push_back(error);
        }
        EXPECT_EQ(log.Errors(), expected);
    }
}

TEST(FileCommonFiles, CanWriteFileWithoutPermissionAsUser)
{
    SKIP_UNLESS_PERMISSIONS_HOLD();
    TempDir dir;
    const wxString locked = dir.Path("locked");
    ASSERT_TRUE(wxFileName::Mkdir(locked));
    ASSERT_TRUE(WriteFileBytes(dir.Path("readonly.txt"), "x"));
    ASSERT_TRUE(WriteFileBytes(dir.Path("open.txt"), "x"));
    // Links in the read-only folder and into it: the save writes where they point.
    ASSERT_EQ(symlink("../open.txt", (locked + "/to-open.txt").fn_str()), 0);
    ASSERT_EQ(symlink("locked/new.txt", dir.Path("into-locked.txt").fn_str()), 0);
    ASSERT_EQ(symlink("readonly.txt", dir.Path("to-readonly.txt").fn_str()), 0);
    ASSERT_TRUE(WriteFileBytes(locked + "/own.txt", "x"));
    ASSERT_EQ(chmod(locked.fn_str(), 0555), 0);
    ASSERT_EQ(chmod(dir.Path("readonly.txt").fn_str(), 0444), 0);
    // Each refusal names what refuses: the folder by its path, or the file's mode.
    const wxString folderError = "Error - no write permission on this folder:\n" + locked +
                                 "\nIts mode (r-xr-xr-x) does not allow writing";
    const wxString fileError = "Error - File is in use, or you do not have write permission:\n%s\n"
                               "The file's mode (r--r--r--) does not allow writing";
    const struct
    {
        wxString path;
        wxString error; // %s is the path checked; empty: it passes
    } cases[] = {
        {locked + "/x.txt", folderError},
        {locked + "/own.txt", folderError}, // a file one may write, in a folder one may not
        {dir.Path("readonly.txt"), fileError},
        {locked + "/to-open.txt", ""},
        {dir.Path("into-locked.txt"), folderError},
        {dir.Path("to-readonly.txt"), fileError},
    };
    chmod(locked.fn_str(), 0755);
}

// A named pipe or a device is never opened to be read (opening a device acts
// on it: a tape rewinds, a serial line raises DTR): what is there is learnt
// first, and only a regular file is opened. inotify reports every open.
TEST(FileCommonFiles, OpenForReadingOpensOnlyARegularFile)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("list.txt"), "x"));
    ASSERT_EQ(mkfifo(dir.Path("pipe").fn_str(), 0644), 0);
    const bool device = mknod(dir.Path("null").fn_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const struct
    {
        const char* name;
        const char* linked; // opened through a link of this name
        bool opened;
        wxString reason;
    } cases[] = {
        {"list.txt", "to-list", true, ""},
        {"pipe", "to-pipe", false, "It is a named pipe (FIFO), not a regular file."},
        {"null", "to-null", false, "It is a device, not a regular file."},
    };
    for (const auto& c : cases) {
        if (std::strcmp(c.name, "null") == 0 && !device)
            continue; // only root makes device nodes
        ASSERT_EQ(symlink(c.name, dir.Path(c.linked).fn_str()), 0);
        for (const char* given : {c.name, c.linked}) {
            SCOPED_TRACE(given);
            const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            ASSERT_GE(watch, 0);
            ASSERT_GE(inotify_add_watch(watch, dir.Path(c.name).fn_str(), IN_OPEN), 0);
            wxString reason;
            FILE* file = fc::OpenForReading(dir.Path(given), reason);
            EXPECT_EQ(file != nullptr, c.opened);
            EXPECT_EQ(reason, c.reason);
            if (file)
                fclose(file);
            char events[4096];
            const ssize_t got = read(watch, events, sizeof events);
            EXPECT_EQ(got > 0, c.opened) << "opened: " << (got > 0);
            close(watch);
        }
    }
}

TEST(FileCommonFiles, ExistingStartDir)
{
    TempDir dir;
    const wxString documents = wxStandardPaths::Get().GetAppDocumentsDir();
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("data")));
    struct Case
    {
        wxString folder;
        wxString result;
    };
    const Case cases[] = {
        {dir.Path("data"), dir.Path("data")},
        {dir.Path("data/old/maps"), dir.Path("data")}, // removed folders: nearest parent
        {dir.path() + "/gone", dir.path()},
        {"/", documents},
        {"/home", documents},
        {"/home/", documents},
        {"", documents},
        {"relative/folder", documents},
        {"C:\\data", documents}, // a Windows folder has no meaning here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(fc::ExistingStartDir(c.folder), c.result);
    }
}

TEST(FileCommonMessages, FourFileMessages)
{
    ScopedLogRecorder log;
    fc::OpenFailedMessage("/maps/a.kml");
    fc::FileNotFoundMessage("/maps/b.kml");
    fc::FileWriteErrorMessage("/maps/c.kml");
    fc::FileReadErrorMessage("/maps/100%.kml");
    EXPECT_EQ(log.Errors(), (std::vector<wxString>{
                                "Error - Failed to open file:\n/maps/a.kml",
                                "Error - File not found:\n/maps/b.kml",
                                "Error Writing to File:\n/maps/c.kml",
                                "Error Reading from File:\n/maps/100%.kml",
                            }));
    // A save's failure: the system's reason follows on a line of its own.
    log.Clear();
    fc::OpenFailedMessage("/maps/a.kml", "Permission denied");
    fc::FileWriteErrorMessage("/maps/100%.kml", "No space left on device");
    EXPECT_EQ(log.Errors(), (std::vector<wxString>{
                                "Error - Failed to open file:\n/maps/a.kml\nPermission denied",
                                "Error Writing to File:\n/maps/100%.kml\nNo space left on device",
                            }));
}
