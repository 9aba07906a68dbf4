#pragma once
// The open and save file choosers, with the remembered folder, the question
// before an existing file is overwritten and the check that a file can be
// written.
#include "FileIdentity.h"

#include <wx/filename.h>
#include <wx/string.h>

#include <vector>

class wxWindow;

namespace psFileCommon {

// folder: the remembered folder for this kind of file (in/out);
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
// Each folder made its ExistingStartDir, all looked for at once within the
// choosers' time limit; a folder whose file system does not answer in time
// (a stalled share) is kept as it is.
void ExistingStartDirsInTime(const std::vector<wxString*>& folders);
// "File already exists" question: wxID_YES (OVERWRITE), wxID_NO (Don't Save, also
// the window closed) or wxID_DUPLICATE (RENAME). changedSince, when not None
// (how the file was known: Loaded or Saved), says first that the file changed
// on disk since, with Don't Save as the default.
int OverwriteQuery(wxWindow* parent, const wxString& name,
                   FileIdentity::Source changedSince = FileIdentity::None);
// Makes name(1), name(2) ... until a free one is found; true when the name is
// free (changed or not), false when all 9999 are taken (name unchanged).
bool NumberedFileName(wxFileName& name);
// MissingFileReason of a file to be loaded (a recent file), looked at on a
// helper thread within the choosers' time limit, under the busy screen
// ("Checking NAME…") once the wait shows: a stalled file system does not
// freeze the window. Past the limit, answered is false and the status line
// says that the file did not answer. The keys and clicks given while the
// busy screen showed are not acted on afterwards.
wxString CheckedMissingFileReason(wxWindow* parent, const wxString& path, bool& answered);
// Checks name, folder, folder write permission and file write permission,
// logging the first failure. Creates or changes nothing.
bool CanWriteFile(const wxFileName& name);

} // namespace psFileCommon
