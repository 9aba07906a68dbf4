#pragma once
// Helpers shared by the XML point-list readers (KML, GPX, OpenStreetMap).
#include "LargePageMemory.h"

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>

namespace PointryXML {

// The element's whole text as UTF-8: its character data and CDATA sections
// in order (with parse_embed_pcdata the first run held in the element itself);
// comments, processing instructions and child elements add nothing. Points
// into the tree when the element holds one run, else into buffer.
const char* TextUTF8(const pugi::xml_node& node, std::string& buffer);

// The element's whole text (TextUTF8), decoded from UTF-8, untrimmed.
wxString NodeText(const pugi::xml_node& node);

// The element's character offset in the parsed document, -1 when unknown.
int Offset(const pugi::xml_node& node);

// Reads a decimal number at pos the way a C text-to-double conversion does,
// with '.' as decimal point whatever the locale: leading white space skipped,
// then the longest prefix of sign, digits, fraction and exponent. Without a
// number the value is 0 and pos stays. finite is false for a number too large
// for a double.
double ReadNumber(const std::wstring& text, size_t& pos, bool* finite = nullptr);

// The number at the start of the text, 0 when there is none or it is too
// large for a double.
double ReadNumber(const wxString& text);
double ReadNumber(const char* utf8);

// True when the text, white space around it aside, is one number that a
// double holds (not "NaN", "inf", "12abc" or "1e400"); value is set then.
// tooLarge, when given, tells a text that is one number too large for a double.
bool ReadWholeNumber(const char* utf8, double& value, bool* tooLarge = nullptr);

// The element's "lat" and "lon" attributes, each one whole number, a position
// on the globe (IsReadablePosition); false otherwise, and problem (when
// given) says why in words (CoordinateProblem).
bool ReadPosition(const pugi::xml_node& element, double& lat, double& lon,
                  wxString* problem = nullptr);

// A namespace of a format and the prefix its elements are matched with
// ("" for KML's own, "gx:" for its extensions). A list ends with a null uri.
struct Namespace
{
    const char* uri;
    const char* prefix;
};

// A document read from a file by LoadDocument. It keeps the file open while
// it lives, so that Line can count the lines up to a node of it.
class Document : public pugi::xml_document
{
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

private:
    friend bool LoadDocument(Document&, const wxString&, const char*, const char*, unsigned,
                             std::optional<LargePageMemory::Scope>*, const Namespace*);
    friend int LineOf(const Document& document, ptrdiff_t offset);
    int source = -1;      // the file the tree was parsed from
    int parsed = 0;       // what the parser had: 0 its bytes, 1 Latin-1 it converted,
                          // 2 UTF-16 or UTF-32 converted before (wide)
    int wide = 0;         // TextDecoding::Encoding of a wide file
    size_t wideMark = 0;  // the length of its byte order mark
};

// The line (counted from 1) of the node's character offset (Offset) in the
// file its Document was read from; -1 when that is unknown.
int Line(const pugi::xml_node& node);

// The line of the parser's character offset in the file the document was
// read from (also after a failed parse); -1 when that is unknown.
int LineOf(const Document& document, ptrdiff_t offset);

// "line 3: " and the problem, or the problem alone when the line is unknown.
wxString AtLine(const pugi::xml_node& node, const wxString& problem);

// Loads the file with the parser's options (default: pugi::parse_default) and
// checks the root element's name. Failures are logged with the format's name
// ("KML", "GPX", "OSM") in the messages; the result is false then. The tree
// of a large file goes into large memory blocks; given memory, the scope of
// that stays alive with it, for a reader that frees parts of the tree as it
// goes (their memory then serves the records; declare it before the document).
// Given namespaces, an element whose prefix the file declares for one of them
// is named with that namespace's own prefix, whatever prefix the file gives
// it. A file that finds no memory for its bytes or its tree throws
// std::bad_alloc: the command fails with the one out-of-memory message.
bool LoadDocument(Document& document, const wxString& path, const char* format,
                  const char* rootName, unsigned options = pugi::parse_default,
                  std::optional<LargePageMemory::Scope>* memory = nullptr,
                  const Namespace* namespaces = nullptr);

} // namespace PointryXML
