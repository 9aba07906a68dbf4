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

// Whether the first bytes of a file are those of a compressed file, an
// archive, a picture or another binary format (gzip, zip, bzip2, xz, zstd,
// 7z, RAR, PNG, JPEG, GIF, TIFF, WebP, PDF, ELF).
bool IsBinaryHead(const char* bytes, size_t size);

// The reasons a text reader gives for a file that is no text.
wxString NotTextReason();
wxString NulByteReason(size_t line);

// Decides how a text file without a byte order mark is read: code page 1252
// when it holds bytes above 127 and not one well-formed multi-byte UTF-8
// sequence (the decoder's rule: no overlong form, surrogate or value above
// U+10FFFF); otherwise UTF-8, each broken sequence then one U+FFFD.
class UTF8Shape
{
public:
    void Feed(const char* bytes, size_t size);
    bool IsUTF8() const { return wellFormed || !high; }
    // A well-formed sequence was seen: more bytes change nothing.
    bool Decided() const { return wellFormed; }

private:
    // Scans from the start; the bytes of a sequence cut at the end are left.
    size_t Scan(const char* bytes, size_t size);

    bool high = false;       // a byte above 127 was seen
    bool wellFormed = false; // a well-formed multi-byte sequence was seen
    std::string cut;         // the start of a sequence the last bytes ended in
};

// A text file's bytes as UTF-8 (for wxTextInputStream with wxConvUTF8): a
// byte order mark selects UTF-8, UTF-16 or UTF-32; without one the file is
// UTF-8 or code page 1252 as UTF8Shape decides, the file read ahead once
// from its current position until it is decided. A file whose first bytes
// are those of a binary format hands out nothing (IsBinary); the text ends
// before the first NUL character (NulLine). A read error is reported
// (wxSTREAM_READ_ERROR) once the text read before it has been handed out.
class DecodingInputStream : public wxInputStream
{
public:
    explicit DecodingInputStream(FILE* file);
    ~DecodingInputStream() override;
    Encoding encoding() const { return from; }
    bool IsBinary() const { return binary; }
    // The line (from 1) of the first NUL character met so far; 0 for none.
    size_t NulLine() const { return nulLine; }
    // Why the file is no text as far as it was decoded: NotTextReason,
    // NulByteReason, or empty.
    wxString Refusal() const;

protected:
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    // Counts the line ends of the new text and cuts it at a NUL.
    void LookAt(size_t from);

    FILE* file;
    Encoding from = Encoding::UTF8;
    std::string raw;     // bytes read, not decoded yet
    std::string decoded; // UTF-8 not handed out yet
    size_t given = 0;
    bool atEnd = false;
    bool readFailed = false;
    bool binary = false;
    size_t lineEnds = 0; // line ends in the text decoded so far
    bool afterCR = false;
    size_t nulLine = 0;
};

} // namespace TextDecoding
