#pragma once
#include <wx/string.h>

#include <functional>
#include <string>

class wxWindow;

// One showing of a file-open or file-save dialog.
struct FileChooserRequest
{
    wxWindow* parent = nullptr;
    wxString title;
    wxString directory;   // folder shown first
    wxString defaultFile; // name offered
    wxString wildcard;
    long style = 0; // wxFD_OPEN, wxFD_SAVE, wxFD_FILE_MUST_EXIST ...
    int filterIndex = 0;
};

struct FileChooserAnswer
{
    int id = 0;         // wxID_OK or wxID_CANCEL
    wxString path;      // full path of the chosen file
    wxString directory; // folder the user ended in
    int filterIndex = 0;
};

// Shows the toolkit's file dialog, or asks the installed hook instead (tests).
FileChooserAnswer ShowFileChooser(const FileChooserRequest& request);

using FileChooserHook = std::function<FileChooserAnswer(const FileChooserRequest&)>;
// Installs a hook that answers every file dialog; returns the previous one.
// An empty hook restores the real dialogs.
FileChooserHook SetFileChooserHook(FileChooserHook hook);

// Whether a folder (native path bytes) exists, as the choosers look for their
// start folder. It runs on a helper thread that may be left waiting on a file
// system that does not answer: it touches nothing but its argument.
using FolderCheck = std::function<bool(const std::string& folder)>;
// Tests: installs a check in place of the file system's; returns the previous
// one. An empty check restores the file system's.
FolderCheck SetFolderCheckHook(FolderCheck check);
// The installed check, or the file system's own.
FolderCheck CurrentFolderCheck();
