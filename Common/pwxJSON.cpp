#include "pwxJSON.h"

#include "SafeFileWriter.h"
#include "pwxFileCommon.h"

#include <wx/log.h>
#include <wx/stdstream.h>
#include <wx/stream.h>

#include <exception>
#include <string>

namespace psJSON {

bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value)
{
    if (!stream.IsOk()) {
        wxLogError("JSON file input stream error!");
        return false;
    }
    try {
        wxStdInputStream in(stream);
        ordered_json parsed = ordered_json::parse(in, nullptr, true, false);
        value.swap(parsed);
        return true;
    } catch (const std::exception& e) {
        // Drop the library's bracketed error id, keep the rest.
        wxString text = wxString::FromUTF8(e.what());
        const size_t bracket = text.find(']');
        if (bracket != wxString::npos && bracket > 0)
            text = text.Mid(bracket + 1);
        wxLogError("JSON: %s", text);
        return false;
    }
}

bool SaveJSONToFile(wxFileName name, const ordered_json& value)
{
    const wxString path = name.GetFullPath();
    if (!name.IsOk()) {
        wxLogError("Error saving to JSON file:\n%s", path);
        return false;
    }
    std::string text;
    try {
        text = value.dump(3, ' ', false, ordered_json::error_handler_t::strict);
    } catch (const std::exception& e) {
        wxLogError("JSON output error:\n%s", wxString::FromUTF8(e.what()));
        return false;
    }
    SafeFileWriter writer(path);
    if (!writer.Open()) {
        psFileCommon::OpenFailedMessage(path);
        wxLogError("Error saving to JSON file:\n%s", path);
        return false;
    }
    static const char bom[] = "\xEF\xBB\xBF";
    if (!writer.Write(bom, 3) || !writer.Write(text) || !writer.Commit()) {
        psFileCommon::FileWriteErrorMessage(path);
        wxLogError("Error saving to JSON file:\n%s", path);
        return false;
    }
    return true;
}

wxString GetMemberString(const ordered_json& value, const wxString& name)
{
    if (!value.is_object())
        return wxEmptyString;
    const auto member = value.find(std::string(name.utf8_str()));
    if (member == value.end())
        return wxEmptyString;
    if (member->is_string())
        return wxString::FromUTF8(member->get_ref<const std::string&>());
    // Bad UTF-8 inside an array or object is replaced rather than thrown.
    return wxString::FromUTF8(member->dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

void ReadMemberString(const ordered_json& value, const wxString& name, wxString& text)
{
    text = GetMemberString(value, name);
}

} // namespace psJSON
