#pragma once
// Helpers shared by the XML point-list readers (KML, GPX, OpenStreetMap).
#include "LargePageMemory.h"

#include <pugixml.hpp>
#include <wx/string.h>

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
bool ReadWholeNumber(const char* utf8, double& value);

// The element's "lat" and "lon" attributes, each one whole number, a position
// on the globe (IsReadablePosition); false otherwise.
bool ReadPosition(const pugi::xml_node& element, double& lat, double& lon);

// Loads the file with the parser's options (default: pugi::parse_default) and
// checks the root element's name. Failures are logged with the format's name
// ("KML", "GPX", "OSM") in the messages; the result is false then. The tree
// of a large file goes into large memory blocks; given memory, the scope of
// that stays alive with it, for a reader that frees parts of the tree as it
// goes (their memory then serves the records; declare it before the document).
bool LoadDocument(pugi::xml_document& document, const wxString& path, const char* format,
                  const char* rootName, unsigned options = pugi::parse_default,
                  std::optional<LargePageMemory::Scope>* memory = nullptr);

} // namespace PointryXML
