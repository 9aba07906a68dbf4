#include "PointryXML.h"

#include "LargePageMemory.h"
#include "Pointry.h"
#include "TextDecoding.h"
#include "FileMessages.h"
#include "FileReading.h"

#include <pugixml.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {
template <class Char> bool IsSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Char> bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

constexpr std::uint64_t MaxExactWhole = std::uint64_t(1) << 53;
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

template <class Char> double ReadNumberAt(const Char* text, size_t n, size_t& pos, bool* finite)
{
    if (finite)
        *finite = true;
    size_t p = pos;
    while (p < n && IsSpace(text[p]))
        ++p;
    const size_t start = p;
    const bool negative = p < n && text[p] == '-';
    if (p < n && (text[p] == '+' || text[p] == '-'))
        ++p;
    size_t digits = 0;
    size_t fraction = 0;
    std::uint64_t mantissa = 0; // the digits as a whole number, while they fit
    while (p < n && IsDigit(text[p]))
        mantissa = mantissa * 10 + static_cast<unsigned>(text[p++] - '0'), ++digits;
    if (p < n && text[p] == '.') {
        ++p;
        while (p < n && IsDigit(text[p]))
            mantissa = mantissa * 10 + static_cast<unsigned>(text[p++] - '0'), ++digits, ++fraction;
    }
    if (digits == 0)
        return 0;
    bool exponent = false;
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        size_t q = p + 1;
        if (q < n && (text[q] == '+' || text[q] == '-'))
            ++q;
        if (q < n && IsDigit(text[q])) {
            while (q < n && IsDigit(text[q]))
                ++q;
            p = q;
            exponent = true;
        }
    }
    // Plain decimals of up to 15 or so digits: the digits and the power of
    // ten are both exact doubles, so their quotient is the correctly rounded
    // value, the same that from_chars gives.
    if (!exponent && digits <= 19 && mantissa <= MaxExactWhole &&
        fraction < std::size(PowersOfTen)) {
        const double magnitude = static_cast<double>(mantissa) / PowersOfTen[fraction];
        pos = p;
        return negative ? -magnitude : magnitude;
    }
    // The accepted characters are all ASCII.
    char small[64];
    std::string large;
    char* ascii = small;
    const size_t length = p - start;
    if (length >= sizeof small) {
        large.resize(length);
        ascii = large.data();
    }
    for (size_t i = 0; i < length; ++i)
        ascii[i] = static_cast<char>(text[start + i]);
    const char* first = ascii;
    const char* last = ascii + length;
    if (*first == '+')
        ++first;
    double value = 0;
    const auto result = std::from_chars(first, last, value);
    if (result.ec == std::errc::result_out_of_range) {
        // Out of range with a negative exponent is too small: zero. Otherwise
        // the number is too large for a double.
        const char* e = std::find_if(first, last, [](char c) { return c == 'e' || c == 'E'; });
        value = 0;
        if (finite && !(e != last && e + 1 != last && e[1] == '-'))
            *finite = false;
    }
    pos = p;
    return value;
}
// The rest of the file in memory of the parser's, with room for its closing
// zero; size is what the file held when opened (it may have grown since).
char* ReadWhole(FILE* file, size_t size, size_t& length)
{
    length = 0;
    size_t capacity = size + 1;
    char* bytes = static_cast<char*>(pugi::get_memory_allocation_function()(capacity));
    while (bytes) {
        length += std::fread(bytes + length, 1, capacity - length, file);
        if (length < capacity || std::ferror(file))
            break;
        // The file grew: a larger block.
        const size_t larger = capacity * 2;
        char* more = static_cast<char*>(pugi::get_memory_allocation_function()(larger));
        if (more)
            std::memcpy(more, bytes, length);
        pugi::get_memory_deallocation_function()(bytes);
        bytes = more;
        capacity = larger;
    }
    return bytes;
}
} // namespace

namespace PointryXML {

const char* TextUTF8(const pugi::xml_node& node, std::string& buffer)
{
    const char* single = "";
    size_t runs = 0;
    const auto add = [&](const char* run) {
        if (*run == '\0')
            return;
        if (runs == 1)
            buffer.assign(single);
        if (runs++ == 0)
            single = run;
        else
            buffer += run;
    };
    if (node.type() == pugi::node_element)
        add(node.value()); // the run embedded in the element, if any
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        const pugi::xml_node_type type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata)
            add(child.value());
    }
    return runs > 1 ? buffer.c_str() : single;
}

wxString NodeText(const pugi::xml_node& node)
{
    std::string buffer;
    return TextDecoding::FromUTF8(TextUTF8(node, buffer));
}

int Offset(const pugi::xml_node& node) { return static_cast<int>(node.offset_debug()); }

double ReadNumber(const std::wstring& text, size_t& pos, bool* finite)
{
    return ReadNumberAt(text.c_str(), text.size(), pos, finite);
}

double ReadNumber(const wxString& text)
{
    const std::wstring wide = text.ToStdWstring();
    size_t pos = 0;
    bool finite = true;
    const double value = ReadNumber(wide, pos, &finite);
    return finite ? value : 0;
}

double ReadNumber(const char* utf8)
{
    size_t pos = 0;
    bool finite = true;
    const double value = ReadNumberAt(utf8, std::strlen(utf8), pos, &finite);
    return finite ? value : 0;
}

bool ReadWholeNumber(const char* utf8, double& value, bool* tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const size_t n = std::strlen(utf8);
    size_t pos = 0;
    bool finite = true;
    const double read = ReadNumberAt(utf8, n, pos, &finite); // pos stays 0 without a number
    if (pos == 0)
        return false;
    while (pos < n && IsSpace(utf8[pos]))
        ++pos;
    if (pos != n)
        return false;
    if (!finite) {
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    value = read;
    return true;
}

bool ReadPosition(const pugi::xml_node& element, double& lat, double& lon, wxString* problem)
{
    const char* texts[2] = {element.attribute("lat").value(), element.attribute("lon").value()};
    double* values[2] = {&lat, &lon};
    bool numbers[2];
    for (int i = 0; i < 2; ++i) {
        bool tooLarge = false;
        numbers[i] = ReadWholeNumber(texts[i], *values[i], &tooLarge);
        if (tooLarge) // a number all the same, and out of any range
            *values[i] = HUGE_VAL;
        else if (!numbers[i])
            *values[i] = 0;
        numbers[i] = numbers[i] || tooLarge;
    }
    if (numbers[0] && numbers[1] && IsReadablePosition(lat, lon))
        return true;
    if (problem) {
        *problem = CoordinateProblem(true, TextDecoding::FromUTF8(texts[0]), numbers[0], lat);
        if (problem->empty())
            *problem =
                CoordinateProblem(false, TextDecoding::FromUTF8(texts[1]), numbers[1], lon);
    }
    return false;
}

namespace {
// The documents alive on this thread, for Line.
thread_local std::vector<const Document*> documents;
} // namespace

Document::Document() { documents.push_back(this); }

Document::~Document()
{
    documents.erase(std::find(documents.begin(), documents.end(), this));
    if (source >= 0)
        close(source);
}

int Line(const pugi::xml_node& node)
{
    const pugi::xml_node root = node.root();
    const auto found = std::find_if(documents.begin(), documents.end(), [&](const Document* d) {
        return static_cast<const pugi::xml_node&>(*d) == root;
    });
    if (found == documents.end())
        return -1;
    return LineOf(**found, node.offset_debug());
}

int LineOf(const Document& document, ptrdiff_t offset)
{
    if (offset < 0 || document.source < 0)
        return -1;
    // The offset counts the bytes the parser had; the file is read again up
    // to there (only for a message).
    size_t lines = 1;
    char block[1 << 16];
    off_t at = 0;
    size_t parsed = 0; // bytes of the parser's text passed
    std::string wideBytes;
    for (;;) {
        const ssize_t got = pread(document.source, block, sizeof block, at);
        if (got <= 0)
            break;
        at += got;
        if (document.parsed == 2) {
            wideBytes.append(block, static_cast<size_t>(got));
            continue;
        }
        for (ssize_t i = 0; i < got && parsed < static_cast<size_t>(offset); ++i) {
            const unsigned char c = static_cast<unsigned char>(block[i]);
            parsed += document.parsed == 1 && c >= 0x80 ? 2 : 1; // Latin-1 as UTF-8
            lines += c == '\n';
        }
        if (parsed >= static_cast<size_t>(offset))
            break;
    }
    if (document.parsed == 2) {
        std::string utf8;
        const size_t mark = std::min(document.wideMark, wideBytes.size());
        TextDecoding::AppendAsUTF8(static_cast<TextDecoding::Encoding>(document.wide),
                                   wideBytes.data() + mark, wideBytes.size() - mark, true, utf8);
        lines += std::count(utf8.begin(),
                            utf8.begin() + std::min(utf8.size(), static_cast<size_t>(offset)),
                            '\n');
    }
    return static_cast<int>(lines);
}

wxString AtLine(const pugi::xml_node& node, const wxString& problem)
{
    const int line = Line(node);
    return line < 0 ? problem : wxString::Format("line %d: %s", line, problem);
}

namespace {
// The namespace that the prefix stands for at an element, from the
// declarations of the elements around it (innermost first); null when none
// is declared. declared holds, per prefix, the names given to it on the way
// down, the innermost last.
using Declarations = std::vector<std::pair<std::string, std::vector<const char*>>>;

std::vector<const char*>* DeclaredFor(Declarations& declared, const char* prefix, size_t length)
{
    for (auto& entry : declared)
        if (entry.first.size() == length && entry.first.compare(0, length, prefix, length) == 0)
            return &entry.second;
    return nullptr;
}

// Calls each(prefix, length, uri) for each namespace the element declares:
// with a prefix ("xmlns:kml") or as the default one ("xmlns", prefix "").
template <class Each> void ForEachDeclaration(const pugi::xml_node& element, Each each)
{
    for (pugi::xml_attribute attribute : element.attributes()) {
        const char* name = attribute.name();
        if (std::strncmp(name, "xmlns", 5) != 0)
            continue;
        if (name[5] == '\0')
            each(name + 5, 0, attribute.value());
        else if (name[5] == ':' && name[6] != '\0')
            each(name + 6, std::strlen(name + 6), attribute.value());
    }
}

void Declare(Declarations& declared, const pugi::xml_node& element)
{
    ForEachDeclaration(element, [&](const char* prefix, size_t length, const char* uri) {
        std::vector<const char*>* uris = DeclaredFor(declared, prefix, length);
        if (!uris) {
            declared.emplace_back(std::string(prefix, length), std::vector<const char*>());
            uris = &declared.back().second;
        }
        uris->push_back(uri);
    });
}

void Undeclare(Declarations& declared, const pugi::xml_node& element)
{
    ForEachDeclaration(element, [&](const char* prefix, size_t length, const char*) {
        if (std::vector<const char*>* uris = DeclaredFor(declared, prefix, length))
            if (!uris->empty())
                uris->pop_back();
    });
}

// The element's name as the reader matches it: a prefix that stands for one
// of the namespaces replaced by that namespace's own prefix ("kml:Placemark"
// in the KML namespace is "Placemark"); false when there was no memory for it.
bool NameElement(pugi::xml_node element, Declarations& declared, const Namespace* namespaces)
{
    const char* name = element.name();
    const char* colon = std::strchr(name, ':');
    // Without a prefix, the element is in the default namespace, if one is declared.
    const size_t given = colon ? size_t(colon + 1 - name) : 0; // the prefix and its colon
    std::vector<const char*>* uris = DeclaredFor(declared, name, given ? given - 1 : 0);
    if (!uris || uris->empty())
        return true;
    const char* uri = uris->back();
    for (const Namespace* space = namespaces; space->uri; ++space) {
        if (std::strcmp(space->uri, uri) != 0)
            continue;
        const size_t own = std::strlen(space->prefix);
        if (given == own && std::strncmp(name, space->prefix, own) == 0)
            return true; // already the reader's own prefix
        const std::string local = std::string(space->prefix) + (name + given);
        return element.set_name(local.c_str());
    }
    return true;
}

// Every element of the document named by its namespace (NameElement), walked
// without recursion: a file may nest elements deeper than the stack holds.
bool NameByNamespace(pugi::xml_document& document, const Namespace* namespaces)
{
    Declarations declared;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element) {
            Declare(declared, node);
            if (!NameElement(node, declared, namespaces))
                return false;
            if (pugi::xml_node child = node.first_child()) {
                node = child;
                continue;
            }
        }
        // Up to the next element not yet walked, leaving each one's declarations.
        for (;;) {
            if (node.type() == pugi::node_element)
                Undeclare(declared, node);
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            if (!node || node.type() == pugi::node_document)
                return true;
        }
    }
    return true;
}
} // namespace

bool LoadDocument(Document& document, const wxString& path, const char* format,
                  const char* rootName, unsigned options,
                  std::optional<LargePageMemory::Scope>* memory, const Namespace* namespaces)
{
    // The parser reads the bytes of the file opened here, so that the file
    // checked is the file parsed and a file that cannot be read says why.
    wxString reason;
    FILE* file = psFileCommon::OpenForReading(path, reason);
    if (!file) {
        wxLogError("Error loading %s file:\n%s\n%s", format, path, reason);
        return false;
    }
    // The tree of a large file goes into large blocks of memory.
    constexpr off_t LargeFile = 4 << 20;
    struct stat st;
    const off_t size = fstat(fileno(file), &st) == 0 ? st.st_size : 0;
    LargePageMemory::InstallForXML();
    std::optional<LargePageMemory::Scope> scope;
    if (!memory)
        memory = &scope;
    if (size >= LargeFile && !*memory)
        memory->emplace();
    size_t length = 0;
    char* bytes = ReadWhole(file, static_cast<size_t>(size), length);
    const bool readFailed = std::ferror(file) != 0;
    // Kept for the line numbers of messages.
    if (document.source >= 0)
        close(document.source);
    document.source = dup(fileno(file));
    std::fclose(file);
    if (readFailed) {
        pugi::get_memory_deallocation_function()(bytes);
        wxLogError("Error loading %s file:\n%s\n%s", format, path, wxSysErrorMsgStr(EIO));
        return false;
    }
    // No room for the file's bytes, or for the parser's tree below: the load
    // fails with the one out-of-memory message (the reader's caller names the file).
    if (!bytes)
        throw std::bad_alloc();
    if (length == 0) {
        pugi::get_memory_deallocation_function()(bytes);
        wxLogError("Error loading %s file:\n%s\n%s", format, path, psFileCommon::EmptyFileReason());
        return false;
    }
    // UTF-16 and UTF-32 go to the parser as UTF-8, every code unit that is no
    // character as U+FFFD (the parser would drop a lone surrogate).
    pugi::xml_encoding encoding = pugi::encoding_auto;
    TextDecoding::Encoding wide;
    size_t mark = 0;
    if (TextDecoding::IsWideXML(bytes, length, wide, mark)) {
        std::string utf8;
        TextDecoding::AppendAsUTF8(wide, bytes + mark, length - mark, true, utf8);
        pugi::get_memory_deallocation_function()(bytes);
        bytes = static_cast<char*>(pugi::get_memory_allocation_function()(utf8.size() + 1));
        if (!bytes)
            throw std::bad_alloc();
        std::memcpy(bytes, utf8.data(), utf8.size());
        length = utf8.size();
        encoding = pugi::encoding_utf8;
        document.parsed = 2;
        document.wide = static_cast<int>(wide);
        document.wideMark = mark;
    }
    const pugi::xml_parse_result result =
        document.load_buffer_inplace_own(bytes, length, options, encoding);
    if (result.encoding == pugi::encoding_latin1)
        document.parsed = 1;
    if (result.status == pugi::status_out_of_memory)
        throw std::bad_alloc();
    if (!result) {
        const int line = LineOf(document, result.offset);
        wxLogError("Error loading %s file:\n%s\nResult: %s\nAt char #: %i%s", format, path,
                   result.description(), static_cast<int>(result.offset),
                   line < 0 ? wxString() : wxString::Format("\nline %d", line));
        return false;
    }
    if (namespaces && !NameByNamespace(document, namespaces))
        throw std::bad_alloc();
    const pugi::xml_node root = document.first_child();
    if (std::strcmp(root.name(), rootName) != 0) {
        wxLogError("XML file is not valid %s format.\n%s\nType: %s\n", format, path,
                   TextDecoding::FromUTF8(root.name()));
        return false;
    }
    return true;
}

} // namespace PointryXML
