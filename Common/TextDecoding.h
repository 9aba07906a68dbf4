#pragma once
// Decoding of text whose bytes or code units may be no Unicode character: a
// code unit or byte sequence that is no Unicode scalar value (a surrogate,
// a value above U+10FFFF, an overlong or broken UTF-8 sequence) becomes one
// U+FFFD, so that the text around it is kept and every text decoded can be
// written as UTF-8 again.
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

// Judges how a text without a byte order mark is read, from all of its
// bytes: UTF-8 unless its broken multi-byte sequences outnumber its
// well-formed ones (by the decoder's rule: an overlong form, the form of a
// surrogate or a value above U+10FFFF is broken), code page 1252 otherwise.
// A UTF-8 text with a stray byte stays UTF-8 (that byte one U+FFFD); a code
// page 1252 text in which an upper-case accent before a curly quote or a
// degree sign happens to form a well-formed pair stays code page 1252 when
// its other accents outnumber such pairs.
class EncodingJudge
{
public:
    void Feed(const char* bytes, size_t size);
    // The bytes have ended: a sequence they cut off is broken.
    void End();
    Encoding Judged() const { return broken > wellFormed ? Encoding::CP1252 : Encoding::UTF8; }

private:
    // Counts from the start; the bytes of a sequence cut at the end are left.
    size_t Count(const char* bytes, size_t size);

    size_t wellFormed = 0;
    size_t broken = 0;
    std::string cut; // the start of a sequence the last bytes ended in
};

// A whole text in memory (a downloaded answer): its byte order mark, else
// EncodingJudge, chooses how it is decoded.
wxString DecodeText(const char* bytes, size_t size);

// A text file's bytes as UTF-8: a byte order mark selects UTF-8, UTF-16 or
// UTF-32; without one the file is judged by EncodingJudge. The file is read
// once, a block at a time: each block is counted, then decoded as the counts
// so far judge the text, and handed out. Only where a later block turns that
// judgement has text been decoded otherwise than the whole file judges it
// (DecodedAsJudged): the caller then reads it again from the start
// (Restart), decoded as judged. A file whose first bytes are those of a
// binary format hands out nothing (IsBinary); the text ends before the first
// NUL byte (NulLine), and nothing after the block that holds it is read. A
// read error is reported (ReadFailed) once the text read before it has been
// handed out.
class DecodingInputStream
{
public:
    // Takes the file (nullptr reads as a failed read).
    explicit DecodingInputStream(FILE* file);
    ~DecodingInputStream();
    DecodingInputStream(const DecodingInputStream&) = delete;
    DecodingInputStream& operator=(const DecodingInputStream&) = delete;
    // Copies out what is decoded, decoding more only when nothing is left:
    // 0 at the end of the text.
    size_t ReadSome(void* buffer, size_t size);
    bool IsBinary() const { return binary; }
    bool ReadFailed() const { return readFailed; }
    // The line (from 1) of the first NUL character met so far; 0 for none.
    size_t NulLine() const { return nulLine; }
    // Why the file is no text as far as it was decoded: NotTextReason,
    // NulByteReason, or empty.
    wxString Refusal() const;
    // Whether every byte above 127 decoded so far was decoded as the whole
    // file is judged. Before the end of the text, and only when such a byte
    // was decoded, the rest of the file is read to tell (counted, not
    // decoded); what is handed out next is not changed by that.
    bool DecodedAsJudged();
    // Goes back to the start of the text, which is decoded from then on as
    // the whole file was judged. False when the file cannot be read again
    // (ReadFailed).
    bool Restart();

private:
    // Reads and decodes the next piece of the file.
    void Fill();
    // Counts the bytes of raw from old on while the encoding is judged, and
    // judges the text by them and those before.
    void TakeIn(size_t old);
    // Feeds counts with the bytes up to a NUL (counted of them); true when
    // a NUL ended them.
    static bool Count(EncodingJudge& counts, const char* bytes, size_t size, size_t& counted);
    // Counts the line ends of the new text and cuts it at a NUL.
    void LookAt(size_t from);

    FILE* file;
    long textStart = 0;        // where the text begins, after a byte order mark
    Encoding from = Encoding::UTF8;
    bool judging = false;      // the encoding is judged by the counts of the bytes
    EncodingJudge judge;       // their counts so far
    bool highAs[2] = {};       // bytes above 127 were decoded as UTF-8, as code page 1252
    bool restJudged = false;   // the rest was read ahead to judge (DecodedAsJudged)
    Encoding judgedWhole = Encoding::UTF8; // the judgement of the whole file, then
    std::string raw;     // bytes read, not decoded yet
    std::string decoded; // UTF-8 not handed out yet
    size_t given = 0;
    bool atEnd = false;  // nothing more is read
    bool readFailed = false;
    bool binary = false;
    size_t lineEnds = 0; // line ends in the text decoded so far
    bool afterCR = false;
    size_t nulLine = 0;
};

// The lines of a text file, one at a time, with their numbers. A line ends
// at LF, CR LF or CR; the text after the last line end is a line too (an
// empty one after a final LF, none after a final lone CR, as the toolkit's
// text stream reads), so an empty text is one empty line. A line that a NUL
// or a read error cut off is no line of the file: it is not handed out.
// A line longer than the longest wanted is handed out cut to that many bytes
// of UTF-8 (whole characters) and the rest of it is skipped unread into
// memory, so a file without line ends costs no more than that.
class LineReader
{
public:
    // Takes the file (nullptr reads as a failed read).
    explicit LineReader(FILE* file, size_t longest = std::string::npos);
    // The next line; false at the end of the text.
    bool Next(wxString& line);
    // The number (from 1) of the line last handed out.
    size_t Number() const { return number; }
    // Reads on to the end of the text without making lines.
    void SkipRest();
    // Once the end is reached: why the text read is not the whole file (the
    // head of a binary file, a NUL, a failed read); empty when it is, and
    // while lines remain.
    wxString Refusal() const;
    // Whether the lines must be read again: true (rarely) when bytes read
    // after some lines were handed out turned the judgement of the file's
    // encoding, so that those lines were decoded otherwise than the whole
    // file is judged (see DecodingInputStream). The reader is then back at
    // the start of the text, and the caller reads every line again, from the
    // first. Called once the caller has read all the lines it wants, also
    // when it stops early (the rest of the file is then read ahead to judge
    // it, only where the lines read held a byte above 127).
    bool ReadAgain();

private:
    // Appends more decoded text; false at its end.
    bool More();
    // How much of a line of that size, beginning at from, is handed out.
    size_t Cut(size_t from, size_t size) const;

    DecodingInputStream input;
    std::string text;   // decoded text not handed out from start on
    size_t start = 0;   // where the next line begins in text
    size_t scanned = 0; // text before this holds no line end of the next line
    size_t number = 0;
    size_t longest;
    bool skipping = false;  // the rest of a line handed out cut
    bool endedByCR = false; // a lone CR ended the text: no line follows
    bool ended = false;
};

} // namespace TextDecoding
