/*
 * Sends file dialogs through a replaceable hook and folder-existence checks through a replaceable
 * check, each kept in a function-local static. The Set functions swap in a new one and return the
 * previous one. ShowFileChooser asks the hook when one is set; otherwise it shows a wxFileDialog
 * modally and copies its path, directory and filter index only on OK.
 */
#include "FileChooserSeam.h"

#include "BusyCursor.h"

#include <wx/filedlg.h>

#include <sys/stat.h>

namespace {
FileChooserHook& CurrentHook()
{
    static FileChooserHook hook;
    return hook;
}

FolderCheck& CurrentCheck()
{
    static FolderCheck check;
    return check;
}

bool IsFolder(const std::string& folder)
{
    struct stat info;
    // A failing stat, whether the path is missing or not reachable, counts as no folder.
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
} // namespace

FolderCheck SetFolderCheckHook(FolderCheck check)
{
    FolderCheck previous = std::move(CurrentCheck());
    CurrentCheck() = std::move(check);
    return previous;
}

FolderCheck CurrentFolderCheck() { return CurrentCheck() ? CurrentCheck() : FolderCheck(IsFolder); }

FileChooserHook SetFileChooserHook(FileChooserHook hook)
{
    FileChooserHook previous = std::move(CurrentHook());
    CurrentHook() = std::move(hook);
    return previous;
}

FileChooserAnswer ShowFileChooser(const FileChooserRequest& request)
{
    if (CurrentHook())
        return CurrentHook()(request);
    wxFileDialog dialog(request.parent, request.title, request.directory, request.defaultFile,
                        request.wildcard, request.style);
    dialog.SetFilterIndex(request.filterIndex);
    FileChooserAnswer answer;
    {
        // Input given to the window as the chosen name is looked at is kept.
        InputAfterAnswer kept(request.parent);
        answer.id = dialog.ShowModal();
        kept.Closed(answer.id);
    }
    // On cancel, the answer keeps an empty path and directory and filter index 0.
    if (answer.id == wxID_OK) {
        answer.path = dialog.GetPath();
        answer.directory = dialog.GetDirectory();
        answer.filterIndex = dialog.GetFilterIndex();
    }
    return answer;
}
