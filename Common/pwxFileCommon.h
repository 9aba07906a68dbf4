#pragma once
// Shared file and text helpers: path parts, line and field parsing, colour
// text, CSV/XML text, safe file names, the text-file decoder, the file
// choosers with their overwrite question, the write check, the standard file
// error messages and the Append/Replace and Save/Discard questions.
#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/string.h>

#include <cstdio>
#include <string>

class wxWindow;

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

// ---- Reading text files.

// The decoder every text-file reader uses (give it to wxTextInputStream): a byte
// order mark selects UTF-8, UTF-16 or UTF-32; without one the text is UTF-8,
// falling back to Windows code page 1252 when it is not valid UTF-8.
// wxTextInputStream::ReadLine accepts CR LF, LF and CR line ends.
wxConvAuto TextFileConv();

// Opens a regular file for reading (binary), with no message of the
// toolkit's and without waiting: a named pipe, socket or device is refused
// at once. Null when it cannot be read: reason then holds the system's words
// for why ("Permission denied", "No such file or directory", "Is a
// directory") or what else is at the path.
// The caller owns the file (wxFFileInputStream and wxFFile take it over).
FILE* OpenForReading(const wxString& path, wxString& reason);
// Empty when something other than a folder is at path; else the system's
// words for why there is no file ("No such file or directory", "Not a
// directory", "Is a directory").
wxString MissingFileReason(const wxString& path);
// What is at path when it is something other than a regular file or a folder
// (a named pipe, socket or device); empty otherwise. It only looks (stat).
wxString NotRegularFileReason(const wxString& path);

// What a file was when it was loaded or saved: another program's change to it
// (a write, or a new file renamed into its place) shows as a difference.
struct FileIdentity
{
    enum Source
    {
        None,
        Loaded,
        Saved
    };
    Source source = None; // None: no file known
    unsigned long long device = 0, inode = 0;
    long long size = 0, mtimeSec = 0, mtimeNsec = 0;

    bool SameFile(const FileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               mtimeSec == other.mtimeSec && mtimeNsec == other.mtimeNsec;
    }
};
// The identity of what is at path now (stat, links followed); source None when
// nothing is there, otherwise the given source.
FileIdentity ReadFileIdentity(const wxString& path,
                              FileIdentity::Source source = FileIdentity::Loaded);
// The words for a known file that has changed on disk since: "loaded" or
// "saved"; empty when path is not that file or it is as it was.
wxString ChangedSince(const wxString& path, const wxString& knownPath, const FileIdentity& known);

// ---- File choosers. folder: the remembered folder for this kind of file (in/out);
// path: current or suggested file (in), the chosen file (out); ext: the chosen
// file's extension in lower case (out); an empty title gives the default one.
// The folder written back is the chosen file's own. Result wxID_OK or wxID_CANCEL.
int ChooseInFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                 wxString& ext, const wxString& title = wxEmptyString);
// Offers the path's file name (nothing for an empty path; "*" on Windows) with
// the filter of its type selected. Asks before an existing file is overwritten
// (overwrite, choose again or save as a numbered copy) and checks that the
// file can be written.
// completeName, when given, turns the chosen name into the name that will be
// written (an added extension) before the question and the check; an empty
// name refuses the choice (wxID_CANCEL).
// knownPath and known, when given, are the file the data was loaded from or
// last saved to: the question over it says first when it has changed since.
int ChooseOutFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                  wxString& ext, const wxString& title = wxEmptyString,
                  wxString (*completeName)(const wxString& chosen) = nullptr,
                  const wxString& knownPath = wxEmptyString, const FileIdentity& known = {});
// The index of the wildcard's filter whose pattern ("*.kml", "*.pointry.txt")
// the name's end matches, the longest match winning; -1 when none does.
int FilterIndexOf(const wxString& wildcard, const wxString& name);
// The nearest existing folder to start a chooser in; the documents folder for an
// empty or relative folder, the root "/" and "/home".
wxString ExistingStartDir(const wxString& folder);
// "File already exists" question: wxID_YES (OVERWRITE), wxID_NO (Don't Save, also
// the window closed) or wxID_DUPLICATE (RENAME). changedSince ("loaded" or
// "saved") says first that the file changed on disk since, with Don't Save
// as the default.
int OverwriteQuery(wxWindow* parent, const wxString& name,
                   const wxString& changedSince = wxEmptyString);
// Makes name(1), name(2) ... until a free one is found; true when the name is
// free (changed or not), false when all 9999 are taken (name unchanged).
bool NumberedFileName(wxFileName& name);
// Checks name, folder, folder write permission and file write permission,
// logging the first failure. Creates or changes nothing.
bool CanWriteFile(const wxFileName& name);

// ---- The standard file error messages (one logged error each). A reason
// (the system's words for the failure) follows the path on a line of its own.
void OpenFailedMessage(const wxString& path, const wxString& reason = wxEmptyString);
void FileNotFoundMessage(const wxString& path, const wxString& reason = wxEmptyString);
void FileWriteErrorMessage(const wxString& path, const wxString& reason = wxEmptyString);
void FileReadErrorMessage(const wxString& path, const wxString& reason = wxEmptyString);
// The reason given for a file with nothing in it: "The file is empty."
wxString EmptyFileReason();

// ---- Three-way questions; subject words carry their own trailing blank ("Trace List ").
// wxID_YES (Append), wxID_NO (Replace) or wxID_CANCEL.
int AskAppendOrReplace(wxWindow* parent, const wxString& subject);
// wxID_YES (Save), wxID_NO (Discard) or wxID_CANCEL.
int AskSaveOrDiscard(wxWindow* parent, const wxString& subject);

} // namespace psFileCommon
