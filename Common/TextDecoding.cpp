/*
 * Turns bytes in UTF-8, code page 1252, UTF-16 or UTF-32 into UTF-8 text, writing U+FFFD for
 * anything that cannot be decoded. DecodeText handles a whole buffer. DecodingInputStream owns a
 * FILE and reads it in 64 KiB blocks. It takes the encoding from a byte order mark, or else from
 * an EncodingJudge that counts well-formed and broken UTF-8 sequences as blocks arrive, and it
 * stops at a NUL byte or a binary signature. LineReader pulls decoded text from that stream,
 * splits it at CR, LF or CR LF, and cuts lines that are too long. An early block can be decoded
 * under a judgement that the whole file later overturns, so ReadAgain lets a caller restart from
 * the text start with the final encoding fixed.
 */
#include "TextDecoding.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace TextDecoding {

namespace {
constexpr char32_t Replacement = 0xFFFD;
// One above the highest code point, so no decoded value can equal it.
constexpr char32_t Invalid = 0x110000; // no character: written as U+FFFD

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Continuation bytes that follow a lead byte; -1 for a byte that leads no
// sequence.
int ContinuationCount(unsigned char lead)
{
    if (lead < 0x80)
        return 0;
    if (lead >= 0xC0 && lead < 0xE0)
        return 1;
    if (lead >= 0xE0 && lead < 0xF0)
        return 2;
    if (lead >= 0xF0 && lead < 0xF8)
        return 3;
    // Continuation bytes 0x80-0xBF and bytes from 0xF8 up lead no sequence.
    return -1;
}

// The surrogate halves D800-DFFF belong to UTF-16 and are no scalar values.
bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// One character of UTF-8 at the start of s: its bytes (0 when the sequence
// goes on past the end and more may come). A sequence of the right form whose
// value is no scalar value (a surrogate, above U+10FFFF, overlong) is one
// Invalid; a broken one is one Invalid for its lead and the continuation
// bytes before the break.
size_t DecodeUTF8(const unsigned char* s, size_t n, bool last, char32_t& c)
{
    const int more = ContinuationCount(s[0]);
    // An ASCII byte stands for itself; a stray continuation byte or a byte from 0xF8 up becomes
    // one Invalid of one byte.
    if (more <= 0) {
        c = more == 0 ? s[0] : Invalid;
        return 1;
    }
    // The least value of each sequence length; a smaller value in that length is overlong, e.g. C0
    // 80 gives 0, below 0x80.
    static const char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    // The lead keeps its low 6 - more bits: 5 bits for a two-byte lead, 3 for a four-byte one.
    char32_t value = s[0] & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if (static_cast<size_t>(k) >= n) {
            c = Invalid;
            // With last the bytes so far are one Invalid; otherwise 0 leaves them for the caller
            // to pass again with the following bytes.
            return last ? static_cast<size_t>(k) : 0;
        }
        if (!IsContinuation(s[k])) {
            c = Invalid;
            // The byte that is no continuation is not used, so it starts the next character.
            return static_cast<size_t>(k);
        }
        value = (value << 6) | (s[k] & 0x3F);
    }
    // E2 82 AC: 2, then (2 << 6) | 2 = 130, then (130 << 6) | 0x2C = 0x20AC, which is at least
    // 0x800 and is kept.
    c = value >= Least[more] && IsScalarValue(value) ? value : Invalid;
    return static_cast<size_t>(more) + 1;
}

} // namespace

// Within this file it is given only scalar values or U+FFFD, so four bytes cover every case.
void AppendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

namespace {

// Code page 1252 from 0x80 to 0x9F; the five bytes it leaves undefined are
// no character.
const char16_t CP1252High[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char32_t Unit(const unsigned char* s, int bytes, bool big)
{
    char32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<char32_t>(s[big ? i : bytes - 1 - i]) << (8 * (bytes - 1 - i));
    return value;
}
} // namespace

// Returns the mark's length, or 0 with encoding left at UTF-8 when no mark is found.
size_t ByteOrderMark(const char* bytes, size_t size, Encoding& encoding)
{
    const auto starts = [&](const char* mark, size_t length) {
        return size >= length && std::memcmp(bytes, mark, length) == 0;
    };
    encoding = Encoding::UTF8;
    if (starts("\xEF\xBB\xBF", 3))
        return 3;
    // The UTF-32 LE mark begins with the UTF-16 LE one, so it must be tested first.
    if (starts("\xFF\xFE\0\0", 4)) {
        encoding = Encoding::UTF32LE;
        return 4;
    }
    if (starts("\0\0\xFE\xFF", 4)) {
        encoding = Encoding::UTF32BE;
        return 4;
    }
    if (starts("\xFF\xFE", 2)) {
        encoding = Encoding::UTF16LE;
        return 2;
    }
    if (starts("\xFE\xFF", 2)) {
        encoding = Encoding::UTF16BE;
        return 2;
    }
    return 0;
}

// Without a mark, decides whether an XML text is wide from where the zero bytes around its leading
// '<' fall.
bool IsWideXML(const char* bytes, size_t size, Encoding& encoding, size_t& mark)
{
    mark = ByteOrderMark(bytes, size, encoding);
    // A UTF-8 mark gives false.
    if (mark > 0)
        return encoding != Encoding::UTF8;
    const auto starts = [&](const char* head, size_t length) {
        return size >= length && std::memcmp(bytes, head, length) == 0;
    };
    // Four-byte forms are tested before the two-byte forms they contain.
    if (starts("\0\0\0<", 4))
        encoding = Encoding::UTF32BE;
    else if (starts("<\0\0\0", 4))
        encoding = Encoding::UTF32LE;
    else if (starts("\0<", 2))
        encoding = Encoding::UTF16BE;
    else if (starts("<\0", 2))
        encoding = Encoding::UTF16LE;
    return encoding != Encoding::UTF8;
}

// Returns the bytes used. Without last, a character cut off at the end is left unused, so the
// caller can pass it again with the following bytes; with last, every byte is used.
size_t AppendAsUTF8(Encoding encoding, const char* bytes, size_t size, bool last, std::string& out)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    switch (encoding) {
    case Encoding::UTF8:
        while (i < size) {
            if (s[i] < 0x80) {
                out += static_cast<char>(s[i++]);
                continue;
            }
            char32_t c = 0;
            const size_t used = DecodeUTF8(s + i, size - i, last, c);
            // An unfinished sequence at the end waits for more bytes.
            if (used == 0)
                break;
            AppendUTF8(out, c == Invalid ? Replacement : c);
            i += used;
        }
        return i;
    case Encoding::CP1252:
        // Each byte is one character: 0x80-0x9F go through the table, and the others equal their
        // code point.
        for (; i < size; ++i)
            AppendUTF8(out, s[i] >= 0x80 && s[i] < 0xA0 ? CP1252High[s[i] - 0x80] : s[i]);
        return i;
    case Encoding::UTF16LE:
    case Encoding::UTF16BE: {
        const bool big = encoding == Encoding::UTF16BE;
        while (i + 2 <= size) {
            const char32_t unit = Unit(s + i, 2, big);
            if (unit >= 0xD800 && unit < 0xDC00) {
                // A high surrogate in the last unit waits for its partner, unless the input ends
                // here.
                if (i + 4 > size && !last)
                    break;
                const char32_t next = i + 4 <= size ? Unit(s + i + 2, 2, big) : 0;
                if (next >= 0xDC00 && next < 0xE000) {
                    // 0xD83D, 0xDE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    i += 4;
                    continue;
                }
            }
            // An unpaired half of either kind becomes U+FFFD.
            AppendUTF8(out, unit >= 0xD800 && unit < 0xE000 ? Replacement : unit);
            i += 2;
        }
        break;
    }
    case Encoding::UTF32LE:
    case Encoding::UTF32BE:
        for (; i + 4 <= size; i += 4) {
            const char32_t unit = Unit(s + i, 4, encoding == Encoding::UTF32BE);
            AppendUTF8(out, IsScalarValue(unit) ? unit : Replacement);
        }
        break;
    }
    // A part of a code unit at the very end.
    if (last && i < size) {
        AppendUTF8(out, Replacement);
        i = size;
    }
    return i;
}

bool IsWellFormedUTF8(const char* bytes, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size;) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        // With last true, a sequence cut off at the end also makes the text ill-formed.
        const size_t used = DecodeUTF8(s + i, size - i, true, c);
        if (c == Invalid)
            return false;
        i += used;
    }
    return true;
}

wxString FromUTF8(const char* bytes, size_t size)
{
    // Well-formed input goes to wxWidgets as it is; otherwise each bad sequence is first turned
    // into U+FFFD.
    if (IsWellFormedUTF8(bytes, size))
        return wxString::FromUTF8Unchecked(bytes, size);
    std::string clean;
    clean.reserve(size + 8);
    AppendAsUTF8(Encoding::UTF8, bytes, size, true, clean);
    return wxString::FromUTF8Unchecked(clean.data(), clean.size());
}

// A null pointer gives an empty string.
wxString FromUTF8(const char* text) { return FromUTF8(text, text ? std::strlen(text) : 0); }

// True when the first bytes match the signature of one of the listed compressed, image, document
// or program formats.
bool IsBinaryHead(const char* bytes, size_t size)
{
    struct Magic
    {
        const char* bytes;
        size_t size;
    };
    static const Magic Heads[] = {
        {"\x1F\x8B", 2},   // gzip
        {"PK\x03\x04", 4}, // zip
        {"PK\x05\x06", 4}, // empty zip
        {"\xFD"
         "7zXZ\0",
         6},                       // xz
        {"\x28\xB5\x2F\xFD", 4},   // zstd
        {"7z\xBC\xAF\x27\x1C", 6}, // 7z
        {"Rar!\x1A\x07", 6},       // RAR
        {"\x89PNG\r\n\x1A\n", 8},  // PNG
        {"\xFF\xD8\xFF", 3},       // JPEG
        {"GIF87a", 6},             // GIF
        {"GIF89a", 6},
        {"II*\0", 4}, // TIFF
        {"MM\0*", 4},
        {"%PDF-", 5}, // PDF
        {"\x7F"
         "ELF",
         4}, // program
    };
    // at is the offset where the signature must start.
    const auto starts = [&](const char* head, size_t length, size_t at = 0) {
        return size >= at + length && std::memcmp(bytes + at, head, length) == 0;
    };
    for (const Magic& magic : Heads)
        if (starts(magic.bytes, magic.size))
            return true;
    // bzip2: "BZh", the block size 1 to 9, then the block mark.
    if (starts("BZh", 3) && size >= 4 && bytes[3] >= '1' && bytes[3] <= '9' &&
        starts("1AY&SY", 6, 4))
        return true;
    // WebP: a RIFF file of that form.
    return starts("RIFF", 4) && starts("WEBP", 4, 8);
}

wxString NotTextReason() { return "The file is not a text file."; }

wxString NulByteReason(size_t line)
{
    return wxString::Format("The file holds a NUL byte at line %zu: it is damaged or is no text "
                            "file.",
                            line);
}

// Counts each complete non-ASCII sequence as well-formed or broken and returns the bytes used. A
// sequence that runs past size is not counted and is left for Feed to complete.
size_t EncodingJudge::Count(const char* bytes, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    size_t i = 0;
    while (i < size) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t c = 0;
        const size_t used = DecodeUTF8(s + i, size - i, false, c);
        if (used == 0)
            break; // goes on in the next bytes
        ++(c == Invalid ? broken : wellFormed);
        i += used;
    }
    return i;
}

void EncodingJudge::Feed(const char* bytes, size_t size)
{
    if (size == 0)
        return;
    // cut holds a sequence cut off at the end of the last feed.
    if (!cut.empty()) {
        // A sequence is at most four bytes: its start, completed from these.
        const size_t had = cut.size();
        cut.append(bytes, std::min(size, size_t(4)));
        const size_t used = Count(cut.data(), cut.size());
        if (used == 0)
            return; // still cut off: every byte fed belongs to it
        cut.clear();
        // The new bytes that have already been counted. With cut E2 82 and new bytes AC x y z w,
        // the cut is extended with AC x y z; all 6 bytes are used, so skip is 4 and only w is
        // counted below.
        const size_t skip = used > had ? used - had : 0;
        if (skip >= size)
            return;
        bytes += skip;
        size -= skip;
    }
    const size_t used = Count(bytes, size);
    // The uncounted tail, at most one started sequence, waits for the next call.
    if (used < size)
        cut.assign(bytes + used, size - used);
}

void EncodingJudge::End()
{
    // A sequence still cut off at the end counts as broken.
    if (!cut.empty())
        ++broken;
    cut.clear();
}

wxString DecodeText(const char* bytes, size_t size)
{
    Encoding encoding = Encoding::UTF8;
    // A mark chooses the encoding and is dropped; without one, the judge counts the whole buffer
    // first.
    const size_t mark = ByteOrderMark(bytes, size, encoding);
    if (mark == 0) {
        EncodingJudge judge;
        judge.Feed(bytes, size);
        judge.End();
        encoding = judge.Judged();
    }
    std::string utf8;
    AppendAsUTF8(encoding, bytes + mark, size - mark, true, utf8);
    return utf8.empty() ? wxString() : wxString::FromUTF8Unchecked(utf8.data(), utf8.size());
}

namespace {
// HeadSize reaches past every signature IsBinaryHead tests; the WebP one ends at byte 12.
constexpr size_t Block = 1 << 16;
constexpr size_t HeadSize = 16;

bool IsHigh(char c) { return static_cast<unsigned char>(c) >= 0x80; }
} // namespace

DecodingInputStream::DecodingInputStream(FILE* file) : file(file)
{
    // A null file reads as a failed, ended stream.
    if (!file) {
        readFailed = atEnd = true;
        return;
    }
    const long start = std::ftell(file);
    char head[HeadSize];
    const size_t got = std::fread(head, 1, sizeof head, file);
    binary = IsBinaryHead(head, got);
    const size_t mark = binary ? 0 : ByteOrderMark(head, got, from);
    // A mark fixes the encoding; without one, the judge decides as blocks arrive.
    judging = !binary && mark == 0;
    atEnd = binary;
    // Where the text starts, past any mark; Restart seeks back to it.
    textStart = start + static_cast<long>(mark);
    if (std::ferror(file)) {
        readFailed = atEnd = true;
        return;
    }
    // The text's first bytes, read already.
    if (!binary) {
        // These bytes wait in raw and are counted by TakeIn(0) before any block is read.
        raw.assign(head + mark, got - mark);
        TakeIn(0);
    }
}

DecodingInputStream::~DecodingInputStream()
{
    // The stream owns the file and closes it.
    if (file)
        std::fclose(file);
}

wxString DecodingInputStream::Refusal() const
{
    if (binary)
        return NotTextReason();
    return nulLine > 0 ? NulByteReason(nulLine) : wxString();
}

// Counts the line ends in the text decoded from from on and stops at the first NUL. For "a\r\nb"
// then a NUL, lineEnds is 1 and nulLine is 2; the text is cut there and nothing more is read.
void DecodingInputStream::LookAt(size_t from)
{
    const char* text = decoded.data();
    const void* nul = std::memchr(text + from, '\0', decoded.size() - from);
    const size_t end =
        nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : decoded.size();
    for (size_t i = from; i < end; ++i) {
        // CR LF, LF and CR each end a line.
        if (text[i] == '\n') {
            // An LF right after a CR, even a CR decoded in an earlier block, ends the same line.
            if (!afterCR)
                ++lineEnds;
            afterCR = false;
        } else {
            afterCR = text[i] == '\r';
            if (afterCR)
                ++lineEnds;
        }
    }
    if (nul) {
        nulLine = lineEnds + 1;
        decoded.resize(end);
        raw.clear(); // nothing after it is text
        atEnd = true;
    }
}

bool DecodingInputStream::Count(EncodingJudge& counts, const char* bytes, size_t size,
                                size_t& counted)
{
    // A NUL byte is a NUL character in either encoding: the text ends there.
    const void* nul = std::memchr(bytes, '\0', size);
    // counted is the number of bytes before the NUL, or all of them.
    counted = nul ? static_cast<size_t>(static_cast<const char*>(nul) - bytes) : size;
    counts.Feed(bytes, counted);
    return nul != nullptr;
}

void DecodingInputStream::TakeIn(size_t old)
{
    if (!judging)
        return;
    // Counted first, so that a block is decoded as it and those before it judge the text.
    size_t counted = 0;
    if (raw.size() > old && Count(judge, raw.data() + old, raw.size() - old, counted)) {
        // The NUL itself is kept, so that decoding reaches it and LookAt sets nulLine.
        raw.resize(old + counted + 1); // up to the NUL, which ends the text
        atEnd = true;
    }
    if (atEnd) {
        judge.End();
        judging = false;
    }
    // While judging, the encoding can change from one block to the next.
    from = judge.Judged();
    // highAs[0] records that high bytes were decoded as UTF-8, highAs[1] that they were decoded as
    // another judgement; DecodedAsJudged compares these with the judgement of the whole file.
    if (std::any_of(raw.begin(), raw.end(), IsHigh))
        highAs[from == Encoding::UTF8 ? 0 : 1] = true;
}

void DecodingInputStream::Fill()
{
    // Text already handed out by ReadSome is dropped.
    decoded.erase(0, given);
    given = 0;
    const size_t old = raw.size();
    if (!atEnd) {
        raw.resize(old + Block);
        const size_t n = std::fread(raw.data() + old, 1, Block, file);
        raw.resize(old + n);
        // A read of nothing ends the stream; if the read failed, readFailed is also set.
        if (n == 0) {
            readFailed = std::ferror(file) != 0;
            atEnd = true;
        }
    }
    TakeIn(old);
    const size_t before = decoded.size();
    // Bytes of a cut-off character stay in raw for the next block, unless atEnd makes this the
    // last call.
    raw.erase(0, AppendAsUTF8(from, raw.data(), raw.size(), atEnd, decoded));
    LookAt(before);
}

bool DecodingInputStream::DecodedAsJudged()
{
    if (!highAs[0] && !highAs[1])
        return true; // ASCII reads the same either way
    if (judging && !restJudged) {
        // The rest counted ahead, as the blocks to come would be; the stream
        // then goes on where it was.
        EncodingJudge whole = judge;
        // An ftell that fails counts as a failed read.
        const long back = std::ftell(file);
        std::string block(Block, '\0');
        size_t n = 0, counted = 0;
        bool failed = back < 0;
        // Counting stops at a NUL, where the text would end.
        while (!failed && (n = std::fread(block.data(), 1, block.size(), file)) > 0)
            if (Count(whole, block.data(), n, counted))
                break;
        if (failed || std::ferror(file) || std::fseek(file, back, SEEK_SET) != 0) {
            readFailed = atEnd = true;
            raw.clear();
            return true; // nothing after the text handed out is read
        }
        whole.End();
        judgedWhole = whole.Judged();
        restJudged = true;
    }
    const Encoding whole = judging ? judgedWhole : from;
    // Example: if the whole file is judged UTF-8 but an early block with high bytes was decoded as
    // another encoding, highAs[1] is set and the answer is false.
    return !highAs[whole == Encoding::UTF8 ? 1 : 0];
}

// Must follow DecodedAsJudged, which sets judgedWhole while the stream is still judging.
bool DecodingInputStream::Restart()
{
    const Encoding whole = judging ? judgedWhole : from;
    std::clearerr(file);
    if (std::fseek(file, textStart, SEEK_SET) != 0) {
        readFailed = atEnd = true;
        return false;
    }
    from = whole;
    // From here on the encoding is fixed, so TakeIn does nothing and highAs stays clear.
    judging = restJudged = false;
    highAs[0] = highAs[1] = false;
    raw.clear();
    decoded.clear();
    given = 0;
    atEnd = readFailed = afterCR = false;
    lineEnds = nulLine = 0;
    return true;
}

size_t DecodingInputStream::ReadSome(void* buffer, size_t size)
{
    // With atEnd set and bytes left in raw, Fill decodes them with last set and uses them all, so
    // the loop ends. When size is above zero, 0 is returned only once everything has been handed
    // out.
    while (decoded.size() == given && (!atEnd || !raw.empty()))
        Fill();
    const size_t count = std::min(size, decoded.size() - given);
    std::memcpy(buffer, decoded.data() + given, count);
    given += count;
    return count;
}

// longest is the most bytes of one line that Next hands out.
LineReader::LineReader(FILE* file, size_t longest) : input(file), longest(longest) {}

namespace {
wxString LineText(const char* utf8, size_t size)
{
    // The toolkit asserts on an empty line that is followed by more text.
    return size ? wxString::FromUTF8Unchecked(utf8, size) : wxString();
}
} // namespace

bool LineReader::More()
{
    // Text before start has been handed out already, so it is dropped and scanned moves with it.
    if (start > 0) {
        text.erase(0, start);
        scanned -= start;
        start = 0;
    }
    const size_t old = text.size();
    text.resize(old + Block);
    const size_t n = input.ReadSome(text.data() + old, Block);
    text.resize(old + n);
    return n > 0;
}

// Returns the length to keep, stepping back so that no UTF-8 sequence is split. With longest 5 and
// a two-byte character at offsets 4-5, text[from + 5] is a continuation byte, so 4 is kept.
size_t LineReader::Cut(size_t from, size_t size) const
{
    if (size <= longest)
        return size;
    size_t kept = longest;
    while (kept > 0 && IsContinuation(static_cast<unsigned char>(text[from + kept])))
        --kept;
    return kept;
}

bool LineReader::Next(wxString& line)
{
    if (ended)
        return false;
    for (;;) {
        const size_t end = text.find_first_of("\r\n", scanned);
        if (end == std::string::npos) {
            scanned = text.size();
            // The tail of an overlong line that was already handed out is thrown away.
            if (skipping) {
                text.clear();
                start = scanned = 0;
            } else if (scanned - start > longest) {
                // Its line end is still to come: what follows is not kept.
                line = LineText(text.data() + start, Cut(start, scanned - start));
                skipping = true;
                ++number;
                return true;
            }
            if (More())
                continue;
            // The rest is the last line, unless a NUL or a failed read cut it
            // off, or a final CR ended the line before.
            ended = true;
            // A line that skipping cut was handed out already.
            if (input.IsBinary() || input.NulLine() > 0 || input.ReadFailed() || endedByCR ||
                skipping)
                return false;
            line = LineText(text.data() + start, text.size() - start);
            ++number;
            return true;
        }
        if (text[end] == '\r' && end + 1 == text.size() && More())
            continue;                                          // whether an LF follows
        const size_t cr = text.find_first_of("\r\n", scanned); // the same, after a move
        const bool crlf = text[cr] == '\r' && cr + 1 < text.size() && text[cr + 1] == '\n';
        // Set when the line end found is a CR with nothing after it.
        endedByCR = text[cr] == '\r' && cr + 1 == text.size();
        const size_t from = start;
        start = scanned = cr + (crlf ? 2 : 1);
        if (skipping) {
            // The line end of an overlong line: its rest is dropped and reading goes on with the
            // next line.
            skipping = false;
            continue;
        }
        line = LineText(text.data() + from, Cut(from, cr - from));
        ++number;
        return true;
    }
}

bool LineReader::ReadAgain()
{
    // Nothing was decoded differently from the whole file's judgement, so there is nothing to read
    // again.
    if (input.DecodedAsJudged())
        return false;
    text.clear();
    start = scanned = number = 0;
    skipping = endedByCR = false;
    // If Restart fails, the reader ends, and Refusal reports the failed read.
    ended = !input.Restart(); // a failed read, told by Refusal
    return !ended;
}

// Reading the rest lets Refusal report a NUL or a failed read that lies after the last line asked
// for.
void LineReader::SkipRest()
{
    text.clear();
    start = scanned = 0;
    while (More())
        text.clear();
    ended = true;
}

wxString LineReader::Refusal() const
{
    // A reason is given only after the reader has ended.
    if (!ended)
        return wxString();
    const wxString refusal = input.Refusal();
    if (!refusal.empty())
        return refusal;
    // A failed read with no other reason is reported with the system message for EIO.
    return input.ReadFailed() ? wxSysErrorMsgStr(EIO) : wxString();
}

} // namespace TextDecoding
