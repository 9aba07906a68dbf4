#pragma once
// Decoding of text whose bytes or code units may be no Unicode character: a
// code unit or byte sequence that is no Unicode scalar value (a surrogate,
// a value above U+10FFFF, an overlong or broken UTF-8 sequence) becomes one
// U+FFFD, so that the text around it is kept and every text decoded can be
// written as UTF-8 again.
#include <wx/stream.h>
#include <wx/string.h>

#include <cstdio>
#include <string>

namespace TextDecoding {

enum class Encoding
{
    UTF8,
    UTF16LE,
    UTF16BE,
    UTF32LE,
    UTF32BE,
    CP1252
};

// The byte order mark at the start of the bytes: its length (0 when there is
// none), with its encoding.
size_t ByteOrderMark(const char* bytes, size_t size, Encoding& encoding);

// Whether an XML document's bytes are UTF-16 or UTF-32, by its byte order
// mark or its first characters ("<" or "<?"), as XML parsers guess; mark is
// then the length of the byte order mark.
bool IsWideXML(const char* bytes, size_t size, Encoding& encoding, size_t& mark);

// Appends the bytes decoded to out as UTF-8. Unless last, an incomplete
// sequence at the end is left for the next call; the result is the number of
// bytes used.
size_t AppendAsUTF8(Encoding encoding, const char* bytes, size_t size, bool last, std::string& out);

// Appends one Unicode scalar value as UTF-8.
void AppendUTF8(std::string& out, char32_t c);

// UTF-8 bytes (from the XML parser, say) as text.
wxString FromUTF8(const char* bytes, size_t size);
wxString FromUTF8(const char* text);

// Whether the bytes are well-formed UTF-8 throughout.
bool IsWellFormedUTF8(const char* bytes, size_t size);

// Decides how a text file without a byte order mark is read: UTF-8 unless
// some byte above 127 stands outside the form of a UTF-8 sequence (a lead
// byte with its continuation bytes), then the Windows code page 1252.
class UTF8Shape
{
public:
    void Feed(const char* bytes, size_t size);
    bool IsUTF8() const { return shaped && pending == 0; }
    // A byte was seen that no UTF-8 text holds: more bytes change nothing.
    bool Broken() const { return !shaped; }

private:
    bool shaped = true;
    int pending = 0; // continuation bytes still due
};

// A text file's bytes as UTF-8 (for wxTextInputStream with wxConvUTF8): a
// byte order mark selects UTF-8, UTF-16 or UTF-32; without one the file is
// UTF-8, or code page 1252 when it is not UTF-8 in form (UTF8Shape). The
// file is read once ahead to decide that, from its current position.
class DecodingInputStream : public wxInputStream
{
public:
    explicit DecodingInputStream(FILE* file);
    ~DecodingInputStream() override;
    Encoding encoding() const { return from; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    FILE* file;
    Encoding from = Encoding::UTF8;
    std::string raw;     // bytes read, not decoded yet
    std::string decoded; // UTF-8 not handed out yet
    size_t given = 0;
    bool atEnd = false;
};

} // namespace TextDecoding
