// JSON file loading and saving, and member text.
#include "TestSupport.h"
#include "pwxJSON.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using psJSON::ordered_json;

namespace {
// Counts the regular files, hidden ones included, directly inside dir. Without wxDIR_DIRS it does
// not descend into subfolders, so a count of 1 after a failed save shows that only the target file
// remains.
size_t FilesIn(const wxString& dir)
{
    wxArrayString names;
    return wxDir::GetAllFiles(dir, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}

// Feeds the bytes to the loader through a memory stream, so each case runs the same load path as a
// file without touching the disk; bytes must outlive the stream, which holds here because both
// live only for this call.
bool LoadBytes(const std::string& bytes, ordered_json& value)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    return psJSON::LoadJSONFromFile(in, value);
}
} // namespace

TEST(JSONFiles, LoadErrorsGiveTheLibrarysMessage)
{
    // Each case pairs raw input with the one exact error line the loader must log for it.
    struct Case
    {
        const char* what;
        std::string bytes;
        const char* error;
    };
    // The inputs cover an empty file, an overflowing number, trailing values, comments, a mark
    // with no body, bytes that are not UTF-8, and other Unicode marks caught before parsing. The
    // strings with embedded zero bytes give their length explicitly, because a plain literal would
    // end at the first zero.
    const Case cases[] = {
        {"empty input", "",
         "JSON:  parse error at line 1, column 1: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        {"number too large", "[1e999]", "JSON:  number overflow parsing '1e999'"},
        {"two values", "{} {}",
         "JSON:  parse error at line 1, column 4: syntax error while parsing value - unexpected "
         "'{'; expected end of input"},
        {"a comment", "// note\n{}",
         "JSON:  parse error at line 1, column 1: syntax error while parsing value - invalid "
         "literal; last read: '/'"},
        {"a trailing comment", "{\"a\": 1} /* x */",
         "JSON:  parse error at line 1, column 10: syntax error while parsing value - invalid "
         "literal; last read: '1} /'; expected end of input"},
        {"BOM only", "\xEF\xBB\xBF",
         "JSON:  parse error at line 1, column 4: syntax error while parsing value - unexpected "
         "end of input; expected '[', '{', or a literal"},
        // Bytes the library quotes that are not UTF-8 are shown by their value.
        {"a string that is not UTF-8", "{\"a\": \"\xC3\xBC\xE9\"}",
         "JSON:  parse error at line 1, column 11: syntax error while parsing value - invalid "
         "string: ill-formed UTF-8 byte; last read: '\"\xC3\xBC<0xE9>\"'"},
        {"a surrogate in UTF-8", "[\"\xED\xA0\x80\"]",
         "JSON:  parse error at line 1, column 4: syntax error while parsing value - invalid "
         "string: ill-formed UTF-8 byte; last read: '\"<0xED><0xA0>'"},
        {"an overlong form", "[\"\xC0\xAF\"]",
         "JSON:  parse error at line 1, column 3: syntax error while parsing value - invalid "
         "string: ill-formed UTF-8 byte; last read: '\"<0xC0>'"},
        {"a byte that is not UTF-8 outside a string", "[1,\xFF]",
         "JSON:  parse error at line 1, column 4: syntax error while parsing value - invalid "
         "literal; last read: '1,<0xFF>'"},
        // Other Unicode forms are named by their byte order mark.
        {"UTF-16 little-endian", std::string("\xFF\xFE{\0}\0", 6),
         "JSON: the file is UTF-16 text (little-endian), but a JSON file must be UTF-8."},
        {"UTF-16 big-endian", std::string("\xFE\xFF\0{\0}", 6),
         "JSON: the file is UTF-16 text (big-endian), but a JSON file must be UTF-8."},
        {"UTF-16 mark only", "\xFF\xFE",
         "JSON: the file is UTF-16 text (little-endian), but a JSON file must be UTF-8."},
        {"UTF-32 little-endian", std::string("\xFF\xFE\0\0{\0\0\0}\0\0\0", 12),
         "JSON: the file is UTF-32 text (little-endian), but a JSON file must be UTF-8."},
        {"UTF-32 big-endian", std::string("\0\0\xFE\xFF\0\0\0{\0\0\0}", 12),
         "JSON: the file is UTF-32 text (big-endian), but a JSON file must be UTF-8."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogRecorder log;
        // The value is filled beforehand, so the next check can prove a failed load does not
        // overwrite or clear it.
        ordered_json value = {{"kept", true}};
        EXPECT_FALSE(LoadBytes(c.bytes, value));
        EXPECT_EQ(value, (ordered_json{{"kept", true}})) << "a failed load leaves the value";
        // The expected text is decoded as UTF-8 because the library's messages quote the input,
        // and exactly one error must be logged per failure.
        EXPECT_EQ(log.Errors(), std::vector<wxString>{wxString::FromUTF8(c.error)});
    }
}

TEST(JSONFiles, LoadsWithAndWithoutByteOrderMark)
{
    // The body holds a non-ASCII name and ends in CRLF, so whitespace after the value must be
    // accepted.
    const std::string body = "{\"type\": \"FeatureCollection\", \"name\": \"Z\xC3\xBCrich\"}\r\n";
    // The same body is loaded plain and with the UTF-8 byte order mark in front; both runs must
    // give the same members, so the loader has to skip the mark.
    for (const std::string& bytes : {body, "\xEF\xBB\xBF" + body}) {
        // The size tells the two runs apart in failure output: the marked copy is three bytes
        // longer.
        SCOPED_TRACE(bytes.size());
        ScopedLogRecorder log;
        ordered_json value;
        ASSERT_TRUE(LoadBytes(bytes, value));
        EXPECT_EQ(psJSON::GetMemberString(value, "type"), "FeatureCollection");
        EXPECT_EQ(psJSON::GetMemberString(value, "name"), wxString::FromUTF8("Zürich"));
        EXPECT_TRUE(log.entries().empty());
    }
}

TEST(JSONFiles, UnusableStreamIsReported)
{
    TempDir dir;
    ScopedLogRecorder log;
    // Opening a file that does not exist gives a stream that is not usable. The stream's own
    // failed open may log first, which is why only the last error is checked below.
    wxFFileInputStream missing(dir.Path("missing.json"), "rb");
    ordered_json value = 5;
    EXPECT_FALSE(psJSON::LoadJSONFromFile(missing, value));
    // The value keeps its old content after the failure.
    EXPECT_EQ(value, 5);
    const std::vector<wxString> errors = log.Errors();
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back(), "JSON file input stream error!");
}

TEST(JSONFiles, SaveWritesBomAndMembersInOrder)
{
    TempDir dir;
    const wxString path = dir.Path("points.geojson");
    // ordered_json keeps members in insertion order, so the file lists type, features and bbox as
    // inserted rather than sorted.
    ordered_json value;
    value["type"] = "FeatureCollection";
    // The braces nest as array, object, then one key/value pair: a one-element array holding
    // {"name": ...}.
    value["features"] = ordered_json::array({{{"name", "Z\xC3\xBCrich"}}});
    value["bbox"] = {151.25, -33.5};
    ScopedLogRecorder log;
    ASSERT_TRUE(psJSON::SaveJSONToFile(wxFileName(path), value));
    EXPECT_TRUE(log.entries().empty());
    // The expected file starts with the byte order mark, indents three spaces per level, and has
    // no newline after the final brace.
    EXPECT_EQ(ReadFileBytes(path), "\xEF\xBB\xBF{\n"
                                   "   \"type\": \"FeatureCollection\",\n"
                                   "   \"features\": [\n"
                                   "      {\n"
                                   "         \"name\": \"Z\xC3\xBCrich\"\n"
                                   "      }\n"
                                   "   ],\n"
                                   "   \"bbox\": [\n"
                                   "      151.25,\n"
                                   "      -33.5\n"
                                   "   ]\n"
                                   "}");
    // What is saved loads again.
    wxFFileInputStream in(path, "rb");
    ordered_json back;
    ASSERT_TRUE(psJSON::LoadJSONFromFile(in, back));
    EXPECT_EQ(back, value);
    // The order survives a reload too: the first key read back is still type.
    EXPECT_EQ(back.begin().key(), "type");
}

TEST(JSONFiles, NumbersAreTheShortestTextThatReadsBack)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // Each double must be written in its shortest text that reads back exactly. Whole numbers keep
    // ".0" so they load as floating point. 0.0001 stays fixed while 0.000095 switches to an
    // exponent; 999999999999999 stays fixed while 1e15 does not. NaN has no JSON form and is
    // written as null.
    const Case cases[] = {
        {132.010745, "132.010745"}, // the library's own digits give 132.01074499999999
        {-33.123457, "-33.123457"},
        {0.1 + 0.2, "0.30000000000000004"},
        {1, "1.0"},
        {-0.0, "-0.0"},
        {0.0001, "0.0001"},
        {0.000095, "9.5e-05"},
        {999999999999999, "999999999999999.0"},
        {1e15, "1e+15"},
        {-1.5e300, "-1.5e+300"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // A tree with the number in an array and as a member, and the same
        // document streamed.
        ordered_json value;
        value["n"] = c.value;
        // The number also appears inside an array next to an integer and a string, so array
        // formatting is checked in the same pass.
        value["list"] = {c.value, 7, "x"};
        value["empty"] = ordered_json::array();
        // One expected text is compared against both the whole-tree save and the streamed writer,
        // which proves the two formatters agree byte for byte.
        const std::string expected = std::string("\xEF\xBB\xBF{\n   \"n\": ") + c.text +
                                     ",\n   \"list\": [\n      " + c.text +
                                     ",\n      7,\n      \"x\"\n   ],\n   \"empty\": []\n}";
        const wxString tree = dir.Path("tree.json");
        ASSERT_TRUE(psJSON::SaveJSONToFile(wxFileName(tree), value));
        EXPECT_EQ(ReadFileBytes(tree), expected) << c.text;
        const wxString streamed = dir.Path("streamed.json");
        // The stream writer builds the same document call by call: Open, then keys and values,
        // with each End closing the most recent BeginObject or BeginArray. Close must succeed
        // before the file can be read.
        psJSON::JSONFileStream out{wxFileName(streamed)};
        ASSERT_TRUE(out.Open());
        out.BeginObject();
        out.Key("n");
        out.Number(c.value);
        out.Key("list");
        out.BeginArray();
        out.Number(c.value);
        out.Value(ordered_json(7));
        out.String("x");
        out.End();
        out.Key("empty");
        // An array closed with no elements must come out as [] on one line, as in the tree save.
        out.BeginArray();
        out.End();
        out.End();
        ASSERT_TRUE(out.Close());
        EXPECT_EQ(ReadFileBytes(streamed), expected) << c.text;
        // The NaN case is skipped here, because null does not read back as a double.
        if (std::isfinite(c.value)) {
            wxFFileInputStream in(tree, "rb");
            ordered_json back;
            ASSERT_TRUE(psJSON::LoadJSONFromFile(in, back));
            // Exact equality holds only if the written digits round-trip.
            EXPECT_EQ(back["n"].get<double>(), c.value) << c.text;
            // Comparing signs separately is needed because -0.0 == 0.0 is true, so only signbit
            // shows the minus sign survived.
            EXPECT_EQ(std::signbit(back["list"][0].get<double>()), std::signbit(c.value)) << c.text;
        }
    }
}

TEST(JSONFiles, FailedSavesKeepTheOldFile)
{
    const std::string old = "\xEF\xBB\xBF{\n   \"old\": true\n}";
    ordered_json good = {{"new", "contents"}};
    ordered_json bad;
    // A lone 0xE9 byte is an incomplete UTF-8 sequence, which makes the library's serialiser
    // throw.
    bad["label"] = std::string("caf\xE9"); // not UTF-8: cannot be serialised

    struct Case
    {
        const char* what;
        const ordered_json* value;
        // failAfter and failCommit are passed to ScopedSaveFailure; the write-failure case uses
        // 10, and the other cases use -1 for failAfter.
        long long failAfter;
        bool failCommit;
        bool badValue;
        wxString reason;
    };
    const Case cases[] = {
        {"value cannot be serialised", &bad, -1, false, true, ""},
        {"write fails", &good, 10, false, false, FullDiskReason()},
        {"commit fails", &good, -1, true, false, FailedRenameReason()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path("points.json");
        // The target already holds known bytes, so each failed save can be checked against them
        // afterwards.
        ASSERT_TRUE(WriteFileBytes(path, old));
        ScopedLogRecorder log;
        {
            // The injected failure is scoped to this block, so it is gone before the file is read
            // back.
            ScopedSaveFailure failure(c.failAfter, c.failCommit);
            EXPECT_FALSE(psJSON::SaveJSONToFile(wxFileName(path), *c.value));
        }
        EXPECT_EQ(ReadFileBytes(path), old) << "the old file stays byte for byte";
        EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary file is left";
        // Serialisation errors carry the library's exception text; write and commit failures go
        // through SaveFailureMessage with the path and the case's reason.
        if (c.badValue)
            EXPECT_EQ(log.Errors(),
                      std::vector<wxString>{"JSON output error:\n[json.exception.type_error.316] "
                                            "incomplete UTF-8 string; last byte: 0xE9"});
        else
            EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                        "Error Writing to File:", path, c.reason)});
    }
}

TEST(JSONFiles, SaveToMissingFolderOrBadName)
{
    TempDir dir;
    const wxString path = dir.Path("gone/points.json");
    ScopedLogRecorder log;
    // The parent folder does not exist; the save must fail and, as checked at the end, must not
    // create it.
    EXPECT_FALSE(psJSON::SaveJSONToFile(wxFileName(path), ordered_json::object()));
    // A default wxFileName has no name at all and is rejected with its own message.
    EXPECT_FALSE(psJSON::SaveJSONToFile(wxFileName(), ordered_json::object()));
    // One message each: the open failure with the system's reason, the unusable name.
    EXPECT_EQ(log.Errors(), (std::vector<wxString>{
                                SaveFailureMessage("Error - Failed to open file:", path, ENOENT),
                                "Error saving to JSON file:\n"}));
    EXPECT_FALSE(wxFileName::DirExists(dir.Path("gone")));
}

TEST(JSONFiles, MemberStrings)
{
    const ordered_json value = ordered_json::parse(R"({"n": 7, "x": 12.5, "ok": true,
        "none": null, "list": [1, 2], "obj": {"a": "b"}, "s": "caf\u00e9", "empty": ""})");
    struct Case
    {
        const char* name;
        wxString text;
    };
    // Non-string members come back as compact JSON text with no spaces; strings come back as their
    // content without quotes. A missing name, or one that differs only in case, gives empty text.
    const Case cases[] = {
        {"n", "7"},
        {"x", "12.5"},
        {"ok", "true"},
        {"none", "null"},
        {"list", "[1,2]"},
        {"obj", "{\"a\":\"b\"}"},
        {"s", wxString::FromUTF8("café")},
        {"empty", ""},
        {"missing", ""},
        {"N", ""}, // names compare exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(psJSON::GetMemberString(value, c.name), c.text);
        wxString text = "old";
        // text starts as "old" so that each case, the missing ones included, shows that
        // ReadMemberString replaces it.
        psJSON::ReadMemberString(value, c.name, text);
        EXPECT_EQ(text, c.text) << "the text is always overwritten";
    }
    // Only objects have members: an array holding such an object, or a plain number, gives empty
    // text.
    EXPECT_EQ(psJSON::GetMemberString(ordered_json::array({{{"n", 1}}}), "n"), "");
    EXPECT_EQ(psJSON::GetMemberString(ordered_json(3), "n"), "");
    // Bad UTF-8 deep in a member does not throw.
    ordered_json bad;
    // The 0xFF byte is not valid UTF-8; the member's text replaces it instead of throwing, as the
    // expected bytes show.
    bad["list"] = ordered_json::array({std::string("\xFF")});
    EXPECT_EQ(psJSON::GetMemberString(bad, "list"), wxString::FromUTF8("[\"\xEF\xBF\xBD\"]"));
}

TEST(JSONFiles, NestingDeeperThanTheLimitFailsWithoutCrashing)
{
    // Builds levels opening brackets, the inner text, then as many closing ones; for example
    // nested(2, '[', ']', "") gives "[[]]".
    auto nested = [](size_t levels, char open, char close, const std::string& inner) {
        return std::string(levels, open) + inner + std::string(levels, close);
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
    };
    const size_t limit = psJSON::MaxNesting;
    // The limit itself passes and one level more fails. Wrapping in an object adds a level. 300000
    // levels must be stopped by the depth check rather than overflow the stack, even when the
    // brackets never close. Brackets inside a string are not counted.
    const Case cases[] = {
        {"arrays at the limit", nested(limit, '[', ']', ""), true},
        {"arrays one deeper", nested(limit + 1, '[', ']', ""), false},
        {"far deeper than the stack holds", nested(300000, '[', ']', ""), false},
        {"objects and arrays mixed", "{\"a\":" + nested(limit, '[', ']', "") + "}", false},
        {"deep and never closed", std::string(300000, '['), false},
        {"brackets inside strings do not count", "[\"" + std::string(5000, '[') + "\"]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogRecorder log;
        ordered_json value = {{"kept", true}};
        // The flag starts true, so the passing cases prove the loader clears it.
        bool tooDeep = true;
        wxMemoryInputStream in(c.bytes.data(), c.bytes.size());
        // When given a flag pointer, the loader sets the flag instead of logging, which lets the
        // caller word the report.
        EXPECT_EQ(psJSON::LoadJSONFromFile(in, value, &tooDeep), c.ok);
        if (c.ok) {
            EXPECT_FALSE(tooDeep);
            EXPECT_TRUE(log.entries().empty());
            continue;
        }
        EXPECT_EQ(value, (ordered_json{{"kept", true}}));
        EXPECT_TRUE(tooDeep);
        EXPECT_TRUE(log.entries().empty()) << "left to the caller to report";
        // Without the flag the loader reports it itself.
        wxMemoryInputStream again(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(psJSON::LoadJSONFromFile(again, value));
        // The second load logs exactly one message, and it names the depth limit.
        EXPECT_EQ(log.Errors(),
                  std::vector<wxString>{"JSON: values nested more than 1000 levels deep."});
    }
}
