#include "FileChooserSeam.h"

#include <wx/filedlg.h>

namespace {
FileChooserHook& CurrentHook()
{
    static FileChooserHook hook;
    return hook;
}
} // namespace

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
    answer.id = dialog.ShowModal();
    if (answer.id == wxID_OK) {
        answer.path = dialog.GetPath();
        answer.directory = dialog.GetDirectory();
        answer.filterIndex = dialog.GetFilterIndex();
    }
    return answer;
}
