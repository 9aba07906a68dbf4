#pragma once
#include <wx/string.h>

#include <functional>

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
