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

namespace {
struct NestedTooDeep : std::exception
{
    const char* what() const noexcept override { return "JSON nested too deep"; }
};

// Builds the value as the library's own parser does, and stops at arrays and
// objects nested deeper than MaxNesting: the library's copying and writing of
// a value recurse on its nesting. The parser itself does not recurse, so the
// check works for any input the parser reads (stream or memory).
class DepthLimitedDom
{
public:
    explicit DepthLimitedDom(ordered_json& result) : dom(result, true) {}

    bool null() { return dom.null(); }
    bool boolean(bool value) { return dom.boolean(value); }
    bool number_integer(ordered_json::number_integer_t value) { return dom.number_integer(value); }
    bool number_unsigned(ordered_json::number_unsigned_t value)
    {
        return dom.number_unsigned(value);
    }
    bool number_float(ordered_json::number_float_t value, const ordered_json::string_t& text)
    {
        return dom.number_float(value, text);
    }
    bool string(ordered_json::string_t& value) { return dom.string(value); }
    bool binary(ordered_json::binary_t& value) { return dom.binary(value); }
    bool start_object(std::size_t size)
    {
        Enter();
        return dom.start_object(size);
    }
    bool key(ordered_json::string_t& value) { return dom.key(value); }
    bool end_object()
    {
        --depth;
        return dom.end_object();
    }
    bool start_array(std::size_t size)
    {
        Enter();
        return dom.start_array(size);
    }
    bool end_array()
    {
        --depth;
        return dom.end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& error)
    {
        return dom.parse_error(position, token, error);
    }

private:
    void Enter()
    {
        if (++depth > MaxNesting)
            throw NestedTooDeep();
    }

    nlohmann::detail::json_sax_dom_parser<ordered_json> dom;
    size_t depth = 0;
};
} // namespace

bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value, bool* tooDeep)
{
    if (tooDeep)
        *tooDeep = false;
    if (!stream.IsOk()) {
        wxLogError("JSON file input stream error!");
        return false;
    }
    try {
        BlockInputBuffer buffer(stream);
        std::istream in(&buffer);
        ordered_json parsed;
        DepthLimitedDom dom(parsed);
        ordered_json::sax_parse(in, &dom, nlohmann::detail::input_format_t::json, true, false);
        value.swap(parsed);
        return true;
    } catch (const NestedTooDeep&) {
        if (tooDeep)
            *tooDeep = true;
        else
            wxLogError("JSON: values nested more than %d levels deep.", static_cast<int>(MaxNesting));
        return false;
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
