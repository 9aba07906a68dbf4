#include "pwxJSON.h"

#include "LeftoverNotes.h"
#include "SafeFileWriter.h"
#include "FileMessages.h"

#include <wx/log.h>
#include <wx/stream.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <istream>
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

    // The first bytes of the stream (up to n), left for the parser to read.
    std::string Head(size_t n)
    {
        if (!gptr()) {
            size_t have = 0;
            while (have < n) {
                const size_t got = stream.Read(block + have, sizeof block - have).LastRead();
                if (got == 0)
                    break;
                have += got;
            }
            setg(block, block, block + have);
        }
        return std::string(gptr(), std::min(n, static_cast<size_t>(egptr() - gptr())));
    }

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

// Length of the well-formed UTF-8 sequence at the front of the bytes, 0 when
// it is not well formed.
size_t Utf8SequenceLength(const unsigned char* p, size_t n)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3; // no overlong forms, no surrogates
        low = c == 0xE0 ? 0xA0 : 0x80;
        high = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4; // no overlong forms, nothing above U+10FFFF
        low = c == 0xF0 ? 0x90 : 0x80;
        high = c == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (n < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

// The library's message as text. It quotes the bytes it last read, which need
// not be UTF-8: each byte that is not is shown as <0xNN>.
wxString MessageText(const char* message)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(message);
    const size_t n = std::strlen(message);
    std::string text;
    text.reserve(n);
    for (size_t i = 0; i < n;) {
        const size_t length = Utf8SequenceLength(bytes + i, n - i);
        if (length > 0) {
            text.append(message + i, length);
            i += length;
        } else {
            static const char digits[] = "0123456789ABCDEF";
            text += "<0x";
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 15];
            text += '>';
            ++i;
        }
    }
    return wxString::FromUTF8(text);
}

// The encoding a byte order mark at the front names, when it is not UTF-8.
const char* OtherUnicodeEncoding(const std::string& head)
{
    if (head.compare(0, 4, std::string("\xFF\xFE\0\0", 4)) == 0)
        return "UTF-32 text (little-endian)";
    if (head.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0)
        return "UTF-32 text (big-endian)";
    if (head.compare(0, 2, "\xFF\xFE") == 0)
        return "UTF-16 text (little-endian)";
    if (head.compare(0, 2, "\xFE\xFF") == 0)
        return "UTF-16 text (big-endian)";
    return nullptr;
}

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

bool LoadJSONFromFile(wxInputStream& stream, ordered_json& value, bool* tooDeep, wxString* reason)
{
    if (tooDeep)
        *tooDeep = false;
    // Logged after "JSON: ", or the caller's reason as a sentence.
    const auto fail = [reason](wxString text) {
        if (!reason) {
            wxLogError("JSON: %s", text);
            return false;
        }
        text.Trim(false);
        if (!text.empty())
            text[0] = wxToupper(text[0]);
        *reason = text;
        return false;
    };
    if (!stream.IsOk()) {
        if (reason)
            *reason = "JSON file input stream error!";
        else
            wxLogError("JSON file input stream error!");
        return false;
    }
    try {
        BlockInputBuffer buffer(stream);
        if (const char* encoding = OtherUnicodeEncoding(buffer.Head(4)))
            return fail(
                wxString::Format("the file is %s, but a JSON file must be UTF-8.", encoding));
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
            fail(wxString::Format("values nested more than %d levels deep.",
                                  static_cast<int>(MaxNesting)));
        return false;
    } catch (const std::exception& e) {
        // Drop the library's bracketed error id, keep the rest.
        wxString text = MessageText(e.what());
        const size_t bracket = text.find(']');
        if (bracket != wxString::npos && bracket > 0)
            text = text.Mid(bracket + 1);
        return fail(text);
    }
}

// The serialised text, handed to the save helper in blocks of a megabyte
// (each block is a system call). The block grows as text comes: a small
// file never takes a megabyte of memory.
class JSONFileStream::Output : public nlohmann::detail::output_adapter_protocol<char>
{
public:
    explicit Output(SafeFileWriter& writer) : writer(writer) {}

    void write_character(char c) override
    {
        block.push_back(c);
        if (block.size() >= Block)
            Flush();
    }
    void write_characters(const char* s, std::size_t length) override
    {
        block.append(s, length);
        if (block.size() >= Block)
            Flush();
    }
    void Flush()
    {
        if (!block.empty())
            writer.Write(block.data(), block.size());
        block.clear();
    }

private:
    static constexpr size_t Block = 1 << 20;
    SafeFileWriter& writer;
    std::string block;
};

JSONFileStream::JSONFileStream(wxFileName name, ByteOrderMark mark, SaveDurability durability)
    : path(name.GetFullPath()), nameOk(name.IsOk()), mark(mark),
      writer(new SafeFileWriter(path, durability)),
      output(std::make_shared<Output>(*writer)),
      serializer(new nlohmann::detail::serializer<ordered_json>(output, ' ')), text("")
{
}

JSONFileStream::~JSONFileStream() = default;

bool JSONFileStream::Open()
{
    if (!nameOk) {
        wxLogError("Error saving to JSON file:\n%s", path);
        return false;
    }
    if (!writer->Open()) {
        psFileCommon::SaveFailedMessage(*writer);
        return false;
    }
    opened = true;
    if (mark == ByteOrderMark::Written)
        Write("\xEF\xBB\xBF", 3);
    return true;
}

void JSONFileStream::Write(const char* bytes, size_t length)
{
    if (opened && error.empty())
        output->write_characters(bytes, length);
}

void JSONFileStream::Indent(size_t levels)
{
    static const std::string blanks(96, ' ');
    for (size_t n = levels * 3; n > 0;) {
        const size_t part = std::min(n, blanks.size());
        Write(blanks.data(), part);
        n -= part;
    }
}

// A new member or element of the innermost container: its separator and indent.
void JSONFileStream::NextItem()
{
    if (items.empty())
        return;
    if (items.back()++ == 0)
        Write("\n", 1);
    else
        Write(",\n", 2);
    Indent(items.size());
}

void JSONFileStream::BeforeValue()
{
    if (afterKey)
        afterKey = false;
    else
        NextItem();
}

void JSONFileStream::BeginObject()
{
    BeforeValue();
    Write("{", 1);
    items.push_back(0);
    closers.push_back('}');
}

void JSONFileStream::BeginArray()
{
    BeforeValue();
    Write("[", 1);
    items.push_back(0);
    closers.push_back(']');
}

void JSONFileStream::End()
{
    const size_t count = items.back();
    const char closer = closers.back();
    items.pop_back();
    closers.pop_back();
    if (count > 0) {
        Write("\n", 1);
        Indent(items.size());
    }
    Write(&closer, 1);
}

void JSONFileStream::Key(const char* name)
{
    NextItem();
    Write("\"", 1);
    Write(name, std::strlen(name));
    Write("\": ", 3);
    afterKey = true;
}

void JSONFileStream::Number(double value)
{
    BeforeValue();
    if (!std::isfinite(value)) {
        Write("null", 4);
        return;
    }
    // The shortest digits that read back as the same double (the library's
    // own may take one more: 132.01074499999999 for 132.010745), laid out as
    // the library lays out a floating-point number: fixed from 1e-4 to below
    // 1e15, with ".0" after a whole number, else in exponent form (1e-05).
    char digits[64];
    const double size = std::fabs(value);
    const bool fixed = size == 0 || (size >= 1e-4 && size < 1e15);
    const auto result = std::to_chars(digits, digits + sizeof digits - 2, value,
                                      fixed ? std::chars_format::fixed : std::chars_format::scientific);
    char* end = result.ptr;
    if (fixed && !std::memchr(digits, '.', static_cast<size_t>(end - digits))) {
        *end++ = '.';
        *end++ = '0';
    }
    Write(digits, static_cast<size_t>(end - digits));
}

void JSONFileStream::String(const std::string& utf8)
{
    BeforeValue();
    if (!opened || !error.empty())
        return;
    text.get_ref<std::string&>() = utf8;
    try {
        serializer->dump(text, false, false, 0);
    } catch (const std::exception& e) {
        error = e.what();
    }
}

void JSONFileStream::PlainString(const std::string& plain)
{
    BeforeValue();
    Write("\"", 1);
    Write(plain.data(), plain.size());
    Write("\"", 1);
}

void JSONFileStream::Value(const ordered_json& value)
{
    if (!opened || !error.empty())
        return;
    // Containers and floating-point numbers as this stream writes them, the
    // rest (strings, names, whole numbers, true, false, null) as the library does.
    const auto dump = [this](const ordered_json& plain) {
        try {
            serializer->dump(plain, false, false, 0);
        } catch (const std::exception& e) {
            error = e.what();
        }
    };
    if (value.is_object()) {
        BeginObject();
        for (auto member = value.begin(); member != value.end(); ++member) {
            NextItem();
            dump(ordered_json(member.key()));
            Write(": ", 2);
            afterKey = true;
            Value(member.value());
        }
        End();
    } else if (value.is_array()) {
        BeginArray();
        for (const ordered_json& element : value)
            Value(element);
        End();
    } else if (value.is_number_float()) {
        Number(value.get<double>());
    } else {
        BeforeValue();
        dump(value);
    }
}

bool JSONFileStream::Close()
{
    if (!opened)
        return false;
    opened = false;
    if (!error.empty()) {
        writer->Discard();
        wxLogError("JSON output error:\n%s", wxString::FromUTF8(error));
        return false;
    }
    output->Flush();
    if (writer->HasFailed() || !writer->Commit()) {
        psFileCommon::SaveFailedMessage(*writer);
        return false;
    }
    psFileCommon::NoteSaveLeftover(*writer);
    return true;
}

bool SaveJSONToFile(wxFileName name, const ordered_json& value, ByteOrderMark mark)
{
    JSONFileStream out(name, mark);
    if (!out.Open())
        return false;
    out.Value(value);
    return out.Close();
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
