#pragma once
// JSON files through nlohmann-json's ordered type (members keep insertion order):
// every failure becomes a logged error and a false result, never an exception.
#include <nlohmann/json.hpp>

#include <wx/filename.h>
#include <wx/string.h>

class wxInputStream;

namespace psJSON {

using ordered_json = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused by LoadJSONFromFile.
constexpr size_t MaxNesting = 1000;

// Parses the whole stream as one JSON value (a UTF-8 byte order mark is skipped;
// comments and anything after the value are errors). On failure the error is
// logged ("JSON: ...") and value is left as it was. A value nested deeper than
// MaxNesting fails the load; when tooDeep is given it tells so, and the caller
// reports that failure in its own words.
bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value, bool* tooDeep = nullptr);
// Writes the byte order mark and the value indented by three blanks, as UTF-8
// with LF line ends. The text goes straight into a temporary file that replaces
// the target only when completely written, so a failed save (a string that is
// not UTF-8 included) keeps the old file.
bool SaveJSONToFile(wxFileName name, const ordered_json& value);
// A member's text: a string member's text, any other member's compact JSON
// ("12.5", "true", "[1,2]"); empty when value is not an object or has no such member.
wxString GetMemberString(const ordered_json& value, const wxString& name);
// text := GetMemberString(value, name), always overwritten.
void ReadMemberString(const ordered_json& value, const wxString& name, wxString& text);

} // namespace psJSON
