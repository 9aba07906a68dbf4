#pragma once
// The standard file error messages and the two three-way questions about the
// data held (Append or Replace, Save or Discard).
#include <wx/string.h>

class SafeFileWriter;
class wxWindow;

namespace psFileCommon {

// The standard file error messages (one logged error each). A reason
// (the system's words for the failure) follows the path on a line of its own.
void OpenFailedMessage(const wxString& path, const wxString& reason = wxEmptyString);
void FileNotFoundMessage(const wxString& path, const wxString& reason = wxEmptyString);
void FileWriteErrorMessage(const wxString& path, const wxString& reason = wxEmptyString);
void FileReadErrorMessage(const wxString& path, const wxString& reason = wxEmptyString);
// The one message of a failed save, for every writer: OpenFailedMessage when
// it failed before anything was written (the target refused, the file not
// made), else FileWriteErrorMessage; each with the writer's reason.
void SaveFailedMessage(const SafeFileWriter& writer);
// The reason given for a file with nothing in it: "The file is empty."
wxString EmptyFileReason();

// Three-way questions; subject words carry their own trailing blank ("Trace List ").
// wxID_YES (Append), wxID_NO (Replace) or wxID_CANCEL.
int AskAppendOrReplace(wxWindow* parent, const wxString& subject);
// wxID_YES (Save), wxID_NO (Discard) or wxID_CANCEL.
int AskSaveOrDiscard(wxWindow* parent, const wxString& subject);

} // namespace psFileCommon
