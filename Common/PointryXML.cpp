#include "PointryXML.h"

#include "LargePageMemory.h"

#include <pugixml.hpp>
#include <sys/stat.h>
#include <wx/log.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace {
template <class Char> bool IsSpace(Char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

template <class Char> bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

template <class Char> double ReadNumberAt(const Char* text, size_t n, size_t& pos, bool* finite)
{
    if (finite)
        *finite = true;
    size_t p = pos;
    while (p < n && IsSpace(text[p]))
        ++p;
    const size_t start = p;
    if (p < n && (text[p] == '+' || text[p] == '-'))
        ++p;
    size_t digits = 0;
    while (p < n && IsDigit(text[p]))
        ++p, ++digits;
    if (p < n && text[p] == '.') {
        ++p;
        while (p < n && IsDigit(text[p]))
            ++p, ++digits;
    }
    if (digits == 0)
        return 0;
    if (p < n && (text[p] == 'e' || text[p] == 'E')) {
        size_t q = p + 1;
        if (q < n && (text[q] == '+' || text[q] == '-'))
            ++q;
        if (q < n && IsDigit(text[q])) {
            while (q < n && IsDigit(text[q]))
                ++q;
            p = q;
        }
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
} // namespace

namespace PointryXML {

wxString NodeText(const pugi::xml_node& node) { return wxString::FromUTF8(node.child_value()); }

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

bool LoadDocument(pugi::xml_document& document, const wxString& path, const char* format,
                  const char* rootName, unsigned options,
                  std::optional<LargePageMemory::Scope>* memory)
{
    const wxScopedCharBuffer name = path.fn_str();
    // The tree of a large file goes into large blocks of memory.
    constexpr off_t LargeFile = 4 << 20;
    LargePageMemory::InstallForXML();
    struct stat st;
    const bool large = stat(name.data(), &st) == 0 && st.st_size >= LargeFile;
    std::optional<LargePageMemory::Scope> scope;
    if (!memory)
        memory = &scope;
    if (large && !*memory)
        memory->emplace();
    const pugi::xml_parse_result result = document.load_file(name.data(), options);
    LargePageMemory::StopWarming();
    if (!result) {
        wxLogError("Error loading %s file:\n%s\nResult: %s\nAt char #: %i", format, path,
                   result.description(), static_cast<int>(result.offset));
        return false;
    }
    const pugi::xml_node root = document.first_child();
    if (std::strcmp(root.name(), rootName) != 0) {
        wxLogError("XML file is not valid %s format.\n%s\nType: %s\n", format, path,
                   wxString::FromUTF8(root.name()));
        return false;
    }
    return true;
}

} // namespace PointryXML
