#include "pwxJSON.h"

#include "SafeFileWriter.h"
#include "pwxFileCommon.h"

#include <wx/log.h>
#include <wx/stream.h>

#include <exception>
#include <iomanip>
#include <istream>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace {
// A standard stream buffer that takes the toolkit stream in large blocks, so
// that the parser's per-character reads stay inside the buffer.
class BlockInputBuffer : public std::streambuf
{
public:
    explicit BlockInputBuffer(wxInputStream& stream) : stream(stream) {}

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        const size_t n = stream.Read(block, sizeof block).LastRead();
        if (n == 0)
            return traits_type::eof();
        setg(block, block, block + n);
        return traits_type::to_int_type(*gptr());
    }

private:
    wxInputStream& stream;
    char block[1 << 16];
};

// A standard stream buffer that hands the serialised text to the save helper
// in blocks of a megabyte (each block is a system call).
class BlockOutputBuffer : public std::streambuf
{
public:
    explicit BlockOutputBuffer(SafeFileWriter& writer) : writer(writer), block(1 << 20)
    {
        setp(block.data(), block.data() + block.size());
    }

protected:
    int_type overflow(int_type c) override
    {
        Flush();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return writer.HasFailed() ? traits_type::eof() : traits_type::not_eof(c);
    }
    int sync() override
    {
        Flush();
        return writer.HasFailed() ? -1 : 0;
    }

private:
    void Flush()
    {
        if (pptr() > pbase())
            writer.Write(pbase(), static_cast<size_t>(pptr() - pbase()));
        setp(block.data(), block.data() + block.size());
    }

    SafeFileWriter& writer;
    std::vector<char> block;
};
} // namespace

namespace psJSON {

bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value)
{
    if (!stream.IsOk()) {
        wxLogError("JSON file input stream error!");
        return false;
    }
    try {
        BlockInputBuffer buffer(stream);
        std::istream in(&buffer);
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
    SafeFileWriter writer(path);
    if (!writer.Open()) {
        psFileCommon::OpenFailedMessage(path);
        wxLogError("Error saving to JSON file:\n%s", path);
        return false;
    }
    static const char bom[] = "\xEF\xBB\xBF";
    writer.Write(bom, 3);
    // Serialised straight into the file, indented by three blanks (the
    // library's own form for a stream of width 3); the target is replaced
    // only by a complete file.
    BlockOutputBuffer buffer(writer);
    std::ostream out(&buffer);
    try {
        out << std::setw(3) << value;
    } catch (const std::exception& e) {
        writer.Discard();
        wxLogError("JSON output error:\n%s", wxString::FromUTF8(e.what()));
        return false;
    }
    out.flush();
    if (writer.HasFailed() || !writer.Commit()) {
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
