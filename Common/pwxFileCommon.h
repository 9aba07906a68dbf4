#pragma once
// Shared path and text helpers: path parts, line and field parsing, colour
// text, CSV/XML text, writable text and safe file names. Reading files, the
// file identity, the choosers and the file messages have headers of their
// own (FileReading.h, FileIdentity.h, FileChoosers.h, FileMessages.h).
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include <string>

namespace psFileCommon {

// ---- Path parts. Both '/' and '\' separate folders, so names stored by the
// Windows build ("C:\maps\world.png") split as well as native paths.

// Folder of the path (no trailing separator except for a root), empty without a separator.
wxString GetFolder(wxString path);
// File name with extension; a text without a separator comes back unchanged.
wxString GetFileName(wxString path);
// Extension without the dot, letter case kept; empty when the file name has none.
wxString GetExtension(wxString path);
// The name without its extension; ext (with or without its dot) names the
// extension to cut, an empty ext cuts after the last dot of the file name.
wxString RemoveExtension(const wxString& name, const wxString& ext);

// ---- Peeling values off the front of a line.

// Removes a leading base-10 integer (blanks skipped, optional sign, 32-bit range)
// and the one character after it; 0 when there is no number.
int PopInt(wxString& text);
// Removes and returns the next field up to delim; double quotes toggle a quoted
// stretch (delimiters inside it are kept) and a doubled quote in it stands for one.
wxString NextField(wxString& text, wxUniChar delim);
// Removes two leading hexadecimal digits and returns their value (0..255);
// a text of fewer than two characters gives 0 and stays.
int PopHexByte(wxString& text);

// ---- Colours.

// "r,g,b" decimal text (leading blanks/tabs skipped; each value made positive and
// capped at 255); an empty text gives an invalid colour. The text keeps the rest.
wxColour ColourFromText(wxString& text);
// "r,g,b" of the colour, no alpha.
wxString ColourToText(const wxColour& colour);

// ---- Text clean-up and quoting.

// Removes markup tags, folds runs of line feeds into one and drops a leading line feed.
void StripTags(wxString& text);
void TrimLeftChars(wxString& text, const wxString& set);
void TrimRightChars(wxString& text, const wxString& set);
// One CSV field in double quotes (inner quotes doubled, CR LF made LF).
wxString QuoteCSVField(const wxString& text);
// Text for XML element content: & < > escaped (an existing &amp; or &nbsp; kept),
// line feeds as <br/>.
wxString EscapeXMLText(const wxString& text);
// A text as every writer of a text format writes it (labels, headers, a
// picture's name in the sync settings), so that every file written loads
// again and a list reads back alike through every format: control characters
// other than tab, line feed and carriage return dropped (a NUL would end the
// text at the next load); U+FFFE, U+FFFF and code units that are no character
// (surrogates, above U+10FFFF) written as U+FFFD, which also keeps it within
// what XML 1.0 allows. With oneLine, for texts a format holds on one line,
// each line break (CR LF, LF or CR) becomes one blank.
wxString WritableText(const wxString& text, bool oneLine = false);
// The same, appended to out as UTF-8.
void AppendWritableUTF8(std::string& out, const wxString& text, bool oneLine = false);
// The writable text on one line as a CSV field in double quotes (inner
// quotes doubled), appended to out as UTF-8.
void AppendQuotedCSVLine(std::string& out, const wxString& text);
// A safe file name without extension: ASCII only, at most 200 characters, may be empty.
wxString MakeValidFileName(const wxString& text);
// The lines of a text (quote-aware, see NextField); no empty last line for a final LF.
wxArrayString SplitLines(wxString text);

} // namespace psFileCommon
