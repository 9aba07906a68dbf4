#pragma once
// JSON files through nlohmann-json's ordered type (members keep insertion order):
// every failure becomes a logged error and a false result, never an exception.
#include "SaveDurability.h"

#include <nlohmann/json.hpp>

#include <wx/filename.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

class wxInputStream;
class SafeFileWriter;

namespace psJSON {

using ordered_json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused by LoadJSONFromFile.
constexpr size_t MaxNesting = 1000;

// Parses the whole stream as one JSON value (a UTF-8 byte order mark is skipped;
// comments and anything after the value are errors; UTF-16 and UTF-32 text,
// known by its byte order mark, is refused as such). On failure the error is
// logged ("JSON: ...") and value is left as it was; when reason is given, it
// gets the error's words instead (a sentence: "Parse error at line 1, ..."),
// for the caller's own message. A value nested deeper than MaxNesting fails
// the load; when tooDeep is given it tells so, and the caller reports that
// failure in its own words.
bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value, bool* tooDeep = nullptr,
                      wxString* reason = nullptr);
// Whether a written file begins with the UTF-8 byte order mark. Files other
// tools read (GeoJSON point lists) go without: strict JSON readers refuse it.
enum class ByteOrderMark
{
    Written,
    Omitted
};

// Writes the byte order mark (unless omitted) and the value indented by three
// blanks, as UTF-8 with LF line ends. The text goes straight into a temporary file that replaces
// the target only when completely written, so a failed save (a string that is
// not UTF-8 included) keeps the old file. Each failure logs one error: the
// file message with the system's reason, or what made the text fail.
bool SaveJSONToFile(wxFileName name, const ordered_json& value,
                    ByteOrderMark mark = ByteOrderMark::Written);
// Writes one JSON document into a file in exactly the form SaveJSONToFile
// gives a value tree (byte order mark unless omitted, one member or element per line,
// indented by three blanks, the library's string escapes and its layout of
// numbers, with the shortest digits that read back as the same double),
// without building the tree: the caller opens containers, names members and
// writes values in document order. Nothing is written when Open failed or
// after a string that is not UTF-8; the calls then do nothing, and Close
// reports the failure. SaveJSONToFile writes its tree through this class.
class JSONFileStream
{
public:
    explicit JSONFileStream(wxFileName name, ByteOrderMark mark = ByteOrderMark::Written,
                            SaveDurability durability = SaveDurability::Flushed);
    ~JSONFileStream();
    JSONFileStream(const JSONFileStream&) = delete;
    JSONFileStream& operator=(const JSONFileStream&) = delete;

    // Creates the temporary file and writes the byte order mark (unless
    // omitted). A failure is
    // logged as SaveJSONToFile logs it.
    bool Open();
    void BeginObject();
    void BeginArray();
    void End();
    // A member name of plain ASCII characters that need no escaping.
    void Key(const char* name);
    void Number(double value);
    // A string given as UTF-8, escaped as the library escapes it.
    void String(const std::string& utf8);
    // A string of plain ASCII characters that need no escaping.
    void PlainString(const std::string& text);
    // A whole value tree at this place.
    void Value(const ordered_json& value);
    // Completes the file and replaces the target. False (logged) when
    // anything failed; the target then stays as it was.
    bool Close();

private:
    class Output;
    void BeforeValue();
    void NextItem();
    void Write(const char* text, size_t length);
    void Indent(size_t levels);

    wxString path;
    bool nameOk;
    ByteOrderMark mark;
    bool opened = false;
    std::unique_ptr<SafeFileWriter> writer;
    std::shared_ptr<Output> output;
    std::unique_ptr<nlohmann::detail::serializer<ordered_json>> serializer;
    std::string error;    // what made the text fail
    ordered_json text;    // the string being written
    std::vector<size_t> items; // items written so far in each open container
    std::vector<char> closers;
    bool afterKey = false;
};

// A member's text: a string member's text, any other member's compact JSON
// ("12.5", "true", "[1,2]"); empty when value is not an object or has no such member.
wxString GetMemberString(const ordered_json& value, const wxString& name);
// text := GetMemberString(value, name), always overwritten.
void ReadMemberString(const ordered_json& value, const wxString& name, wxString& text);

} // namespace psJSON
