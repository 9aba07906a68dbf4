#include "TextDecoding.h"

#include <algorithm>
#include <cstring>

namespace TextDecoding {

namespace {
constexpr char32_t Replacement = 0xFFFD;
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
    return -1;
}

bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// One character of UTF-8 at the start of s: its bytes (0 when the sequence
// goes on past the end and more may come). A sequence of the right form whose
// value is no scalar value (a surrogate, above U+10FFFF, overlong) is one
// Invalid; a broken one is one Invalid for its lead and the continuation
// bytes before the break.
size_t DecodeUTF8(const unsigned char* s, size_t n, bool last, char32_t& c)
{
    const int more = ContinuationCount(s[0]);
    if (more <= 0) {
        c = more == 0 ? s[0] : Invalid;
        return 1;
    }
    static const char32_t Least[] = {0, 0x80, 0x800, 0x10000};
    char32_t value = s[0] & (0x3F >> more);
    for (int k = 1; k <= more; ++k) {
        if (static_cast<size_t>(k) >= n) {
            c = Invalid;
            return last ? static_cast<size_t>(k) : 0;
        }
        if (!IsContinuation(s[k])) {
            c = Invalid;
            return static_cast<size_t>(k);
        }
        value = (value << 6) | (s[k] & 0x3F);
    }
    c = value >= Least[more] && IsScalarValue(value) ? value : Invalid;
    return static_cast<size_t>(more) + 1;
}

} // namespace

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

size_t ByteOrderMark(const char* bytes, size_t size, Encoding& encoding)
{
    const auto starts = [&](const char* mark, size_t length) {
        return size >= length && std::memcmp(bytes, mark, length) == 0;
    };
    encoding = Encoding::UTF8;
    if (starts("\xEF\xBB\xBF", 3))
        return 3;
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

bool IsWideXML(const char* bytes, size_t size, Encoding& encoding, size_t& mark)
{
    mark = ByteOrderMark(bytes, size, encoding);
    if (mark > 0)
        return encoding != Encoding::UTF8;
    const auto starts = [&](const char* head, size_t length) {
        return size >= length && std::memcmp(bytes, head, length) == 0;
    };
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
            if (used == 0)
                break;
            AppendUTF8(out, c == Invalid ? Replacement : c);
            i += used;
        }
        return i;
    case Encoding::CP1252:
        for (; i < size; ++i)
            AppendUTF8(out, s[i] >= 0x80 && s[i] < 0xA0 ? CP1252High[s[i] - 0x80] : s[i]);
        return i;
    case Encoding::UTF16LE:
    case Encoding::UTF16BE: {
        const bool big = encoding == Encoding::UTF16BE;
        while (i + 2 <= size) {
            const char32_t unit = Unit(s + i, 2, big);
            if (unit >= 0xD800 && unit < 0xDC00) {
                if (i + 4 > size && !last)
                    break;
                const char32_t next = i + 4 <= size ? Unit(s + i + 2, 2, big) : 0;
                if (next >= 0xDC00 && next < 0xE000) {
                    AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    i += 4;
                    continue;
                }
            }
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
        const size_t used = DecodeUTF8(s + i, size - i, true, c);
        if (c == Invalid)
            return false;
        i += used;
    }
    return true;
}

wxString FromUTF8(const char* bytes, size_t size)
{
    if (IsWellFormedUTF8(bytes, size))
        return wxString::FromUTF8Unchecked(bytes, size);
    std::string clean;
    clean.reserve(size + 8);
    AppendAsUTF8(Encoding::UTF8, bytes, size, true, clean);
    return wxString::FromUTF8Unchecked(clean.data(), clean.size());
}

wxString FromUTF8(const char* text) { return FromUTF8(text, text ? std::strlen(text) : 0); }

void UTF8Shape::Feed(const char* bytes, size_t size)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size && shaped; ++i) {
        if (pending > 0) {
            if (IsContinuation(s[i]))
                --pending;
            else
                shaped = false;
        } else if (s[i] >= 0x80) {
            pending = ContinuationCount(s[i]);
            if (pending <= 0)
                shaped = false;
        }
    }
}

namespace {
constexpr size_t Block = 1 << 16;
}

DecodingInputStream::DecodingInputStream(FILE* file) : file(file)
{
    if (!file) {
        m_lasterror = wxSTREAM_READ_ERROR;
        return;
    }
    const long start = std::ftell(file);
    char head[4];
    const size_t got = std::fread(head, 1, sizeof head, file);
    const size_t mark = ByteOrderMark(head, got, from);
    if (mark == 0) {
        // Read once through for the form; a file that cannot be read again
        // from the start gives a read error below.
        UTF8Shape shape;
        shape.Feed(head, got);
        std::string block(Block, '\0');
        size_t n = 0;
        while (!shape.Broken() && (n = std::fread(block.data(), 1, block.size(), file)) > 0)
            shape.Feed(block.data(), n);
        if (!shape.IsUTF8())
            from = Encoding::CP1252;
    }
    if (std::ferror(file) || std::fseek(file, start + static_cast<long>(mark), SEEK_SET) != 0)
        m_lasterror = wxSTREAM_READ_ERROR;
}

DecodingInputStream::~DecodingInputStream()
{
    if (file)
        std::fclose(file);
}

size_t DecodingInputStream::OnSysRead(void* buffer, size_t size)
{
    if (!file || m_lasterror == wxSTREAM_READ_ERROR)
        return 0;
    while (decoded.size() - given < size && !atEnd) {
        decoded.erase(0, given);
        given = 0;
        const size_t old = raw.size();
        raw.resize(old + Block);
        const size_t n = std::fread(raw.data() + old, 1, Block, file);
        raw.resize(old + n);
        if (n == 0) {
            if (std::ferror(file)) {
                m_lasterror = wxSTREAM_READ_ERROR;
                return 0;
            }
            atEnd = true;
        }
        raw.erase(0, AppendAsUTF8(from, raw.data(), raw.size(), atEnd, decoded));
    }
    const size_t count = std::min(size, decoded.size() - given);
    std::memcpy(buffer, decoded.data() + given, count);
    given += count;
    if (count == 0)
        m_lasterror = wxSTREAM_EOF;
    return count;
}

} // namespace TextDecoding
