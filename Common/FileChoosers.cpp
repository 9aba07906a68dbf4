#include "FileChoosers.h"

#include "BusyCursor.h"
#include "FileChooserSeam.h"
#include "FileReading.h"
#include "LeftoverNotes.h"
#include "SaveTarget.h"
#include "pwxFileCommon.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include <sys/stat.h>

namespace psFileCommon {

namespace {
wxString DocumentsFolder() { return wxStandardPaths::Get().GetAppDocumentsDir(); }

// The folder with trailing separators removed; the root stays "/".
wxString WithoutTrailingSeparator(const wxString& folder)
{
    wxString result = folder;
    while (result.length() > 1 && result.Last() == '/')
        result.RemoveLast();
    return result;
}

// The folder of the chosen file itself.
wxString ChosenFolder(const FileChooserAnswer& answer)
{
    const wxString folder = GetFolder(answer.path);
    return folder.empty() ? answer.directory : folder;
}

// A relative name taken in the folder; an absolute one as it is.
wxString InFolder(const wxString& name, const wxString& folder)
{
    wxFileName file(name);
    if (name.empty() || file.IsAbsolute() || folder.empty())
        return name;
    file.MakeAbsolute(folder);
    return file.GetFullPath();
}

// The chooser's answer with a relative path taken in the folder it was shown in.
FileChooserAnswer Resolved(FileChooserAnswer answer, const wxString& shownFolder)
{
    const bool browsed = !answer.directory.empty() && wxFileName(answer.directory).IsAbsolute();
    answer.path = InFolder(answer.path, browsed ? answer.directory : shownFolder);
    return answer;
}

// The folder itself or its nearest existing parent, as native bytes; empty for
// a relative folder. Runs on the helper thread: no toolkit calls.
std::string NearestExistingFolder(std::string folder, const FolderCheck& isFolder)
{
    if (folder.empty() || folder[0] != '/')
        return {};
    while (!isFolder(folder)) {
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        if (folder == "/")
            return {};
        const size_t slash = folder.rfind('/');
        folder.erase(slash == 0 ? 1 : slash);
    }
    return folder;
}

// Linux has no drive letters: an absolute path stands for one with a volume,
// "/" for a drive root and "/home" for the "Users" folder.
wxString StartDirOf(const std::string& nearest)
{
    const wxString result(nearest.c_str(), *wxConvFileName);
    const wxString plain = WithoutTrailingSeparator(result);
    if (result.empty() || plain == "/" || plain == "/home")
        return DocumentsFolder();
    return result;
}

// How long a chooser waits for its start folder's file system, and after how
// long of it the window shows that it waits.
constexpr auto kStartFolderWait = std::chrono::seconds(2);
constexpr auto kStartFolderQuiet = std::chrono::milliseconds(150);

// One look at the file system on a helper thread, shared with it: the thread
// may outlive the command (and the program's end does not wait for it).
template <class Result> struct Look
{
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    Result result;
};

// Starts work (which touches nothing but what it captured) on a helper
// thread; null when no thread can be made.
template <class Result, class Work> std::shared_ptr<Look<Result>> StartLook(Work work)
{
    auto look = std::make_shared<Look<Result>>();
    try {
        std::thread([look, work] {
            Result result = work();
            std::lock_guard<std::mutex> held(look->lock);
            look->result = std::move(result);
            look->finished = true;
            look->done.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return nullptr;
    }
    return look;
}

// Waits for the look until the choosers' time limit, showing the busy screen
// with the status once the wait is noticeable; true when it finished. With
// dropInput, the keys and clicks given while the busy screen showed are not
// acted on afterwards (Esc in the main window would be Exit).
template <class Result>
bool AwaitLook(Look<Result>& look, wxWindow* parent, const wxString& status, bool dropInput)
{
    const auto deadline = std::chrono::steady_clock::now() + kStartFolderWait;
    std::unique_lock<std::mutex> held(look.lock);
    const auto finished = [&] { return look.finished; };
    if (!look.done.wait_for(held, kStartFolderQuiet, finished)) {
        held.unlock();
        AppBusyCursorScope busy(parent, status);
        held.lock();
        look.done.wait_until(held, deadline, finished);
        held.unlock();
        if (dropInput)
            busy.DropQueuedInput();
        held.lock();
    }
    return look.finished;
}

// Starts the look for a folder's nearest existing folder on a helper thread;
// null when no thread can be made.
std::shared_ptr<Look<std::string>> StartFolderSearch(const std::string& native)
{
    return StartLook<std::string>(
        [native, check = CurrentFolderCheck()] { return NearestExistingFolder(native, check); });
}

// ExistingStartDir with a time limit: a folder whose file system does not
// answer in time (a stalled share) gives the home folder, and the status
// line says so.
wxString StartFolderInTime(wxWindow* parent, const wxString& folder)
{
    const wxScopedCharBuffer bytes = folder.fn_str();
    std::string native(bytes.data() ? bytes.data() : "");
    if (native.empty() || native[0] != '/')
        return StartDirOf({});
    const std::shared_ptr<Look<std::string>> search = StartFolderSearch(native);
    if (!search)
        return ExistingStartDir(folder); // no thread to spare: looked for here
    // What is typed meanwhile goes to the chooser (unless the wait was long).
    if (AwaitLook(*search, parent, "Looking for the folder " + folder + wxString::FromUTF8("\u2026"),
                  false)) {
        std::lock_guard<std::mutex> held(search->lock);
        return StartDirOf(search->result);
    }
    wxLogStatus("The folder %s did not answer within %d seconds: the chooser starts in the "
                "home folder.",
                folder, int(kStartFolderWait.count()));
    return wxGetHomeDir();
}

// The busy screen while a chosen file is looked at, before any question;
// its status is taken back at its end unless the save goes on.
class CheckingScreen
{
public:
    CheckingScreen(wxWindow* parent, const wxString& path)
        : busy(parent, BusyStatus("Checking", path))
    {
    }
    ~CheckingScreen()
    {
        busy.End();
        if (!goingOn)
            wxLogStatus(wxEmptyString);
    }
    void GoOn() { goingOn = true; }

private:
    AppBusyCursorScope busy;
    bool goingOn = false;
};
} // namespace

int FilterIndexOf(const wxString& wildcard, const wxString& name)
{
    const wxString lower = GetFileName(name).Lower();
    int best = -1;
    size_t bestLength = 0;
    const wxArrayString parts = wxSplit(wildcard, '|', '\0');
    for (size_t i = 1; i < parts.size(); i += 2) {
        for (wxString pattern : wxSplit(parts[i], ';', '\0')) {
            // "*.pointry.txt" matches a name ending in ".pointry.txt"; "*.*" no type.
            pattern = pattern.Trim().Trim(false).Lower();
            const wxString tail = pattern.Mid(1);
            if (!pattern.StartsWith("*.") || tail.length() < 2 ||
                tail.find_first_of("*?") != wxString::npos)
                continue;
            if (lower.length() > tail.length() && lower.EndsWith(tail) &&
                tail.length() > bestLength) {
                best = static_cast<int>(i / 2);
                bestLength = tail.length();
            }
        }
    }
    return best;
}

wxString ExistingStartDir(const wxString& folder)
{
    const wxScopedCharBuffer bytes = folder.fn_str();
    return StartDirOf(
        NearestExistingFolder(bytes.data() ? bytes.data() : "", CurrentFolderCheck()));
}

void ExistingStartDirsInTime(const std::vector<wxString*>& folders)
{
    // Every folder looked for at once, all within one time limit.
    std::vector<std::shared_ptr<Look<std::string>>> searches;
    for (wxString* folder : folders) {
        const wxScopedCharBuffer bytes = folder->fn_str();
        const std::string native(bytes.data() ? bytes.data() : "");
        searches.push_back(native.empty() || native[0] != '/' ? nullptr
                                                              : StartFolderSearch(native));
    }
    const auto deadline = std::chrono::steady_clock::now() + kStartFolderWait;
    for (size_t i = 0; i < folders.size(); ++i) {
        wxString& folder = *folders[i];
        const std::shared_ptr<Look<std::string>>& search = searches[i];
        if (!search) {
            folder = ExistingStartDir(folder);
            continue;
        }
        std::unique_lock<std::mutex> held(search->lock);
        if (search->done.wait_until(held, deadline, [&] { return search->finished; }))
            folder = StartDirOf(search->result);
        // else kept as it is: the chooser looks for it again, with its own limit
    }
}

int ChooseInFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                 wxString& ext, const wxString& title)
{
    ext.clear();
    // A relative path is taken in the remembered folder, which is not made
    // the process's working folder (that would hold its mount busy).
    const wxString pathFolder = GetFolder(InFolder(path, folder));
    FileChooserRequest request;
    request.parent = parent;
    request.title = title.empty() ? wxString("Select Input File...") : title;
    request.directory = StartFolderInTime(parent, pathFolder.empty() ? folder : pathFolder);
    // The dialog takes the folder and the bare name separately.
    request.defaultFile = GetFileName(path);
    request.wildcard = wildcard;
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    request.filterIndex = 0;
    const FileChooserAnswer answer = Resolved(ShowFileChooser(request), request.directory);
    int result = answer.id;
    if (result == wxID_OK) {
        path = answer.path;
        ext = GetExtension(path).Lower();
        // GTK's directory is the folder it was browsing, not that of a typed path.
        folder = ChosenFolder(answer);
        if (path.empty())
            result = wxID_CANCEL;
    } else {
        result = wxID_CANCEL;
        path.clear();
        ext.clear();
    }
    return result;
}

int ChooseOutFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                  wxString& ext, const wxString& title,
                  wxString (*completeName)(const wxString& chosen), const wxString& knownPath,
                  const FileIdentity& known)
{
    wxString defaultName = path.empty() ? wxString() : GetFileName(path);
#ifdef __WXMSW__
    // A pattern that filters in the Windows dialog; GTK would show it as text.
    if (defaultName.empty())
        defaultName = "*";
#endif
    FileChooserRequest request;
    request.parent = parent;
    request.title = title.empty() ? wxString("Select Output File Name...") : title;
    request.directory = StartFolderInTime(parent, folder);
    request.defaultFile = defaultName;
    request.wildcard = wildcard;
    request.style = wxFD_SAVE; // the overwrite question is ours
    // The filter of the offered name's type, so GTK keeps its extension.
    request.filterIndex = std::max(0, FilterIndexOf(wildcard, defaultName));
    for (;;) {
        const FileChooserAnswer answer = Resolved(ShowFileChooser(request), request.directory);
        if (answer.id != wxID_OK)
            return wxID_CANCEL;
        // Shown again, the dialog starts in the folder of the name chosen.
        request.directory = ChosenFolder(answer);
        request.defaultFile = GetFileName(answer.path);
        request.filterIndex = answer.filterIndex;

        path = answer.path;
        if (completeName && !path.empty())
            path = completeName(path);
        ext = GetExtension(path).Lower();
        if (path.empty())
            return wxID_CANCEL;
        int result = wxID_OK;
        bool askAgain = false;
        bool checked = false;
        wxFileName name(path);
        // The save's first look at its file system: a stalled one shows the
        // busy screen rather than a frozen window.
        std::optional<CheckingScreen> checking(std::in_place, parent, path);
        if (name.FileExists()) {
            // What refuses the save is said before asking whether to overwrite.
            if (!CanWriteFile(name))
                return wxID_CANCEL;
            checked = true;
            const FileIdentity::Source changed = ChangedSince(path, knownPath, known);
            // What earlier saves left beside the file is told before the question.
            NoteLeftovers(path);
            checking.reset();
            wxLog::FlushActive();
            switch (OverwriteQuery(parent, path, changed)) {
            case wxID_YES:
                break;
            case wxID_DUPLICATE:
                checking.emplace(parent, path);
                if (NumberedFileName(name)) {
                    path = name.GetFullPath();
                    checked = false;
                } else {
                    wxLogError("Error saving to duplicate file name:\n%s", name.GetFullPath());
                    path.clear();
                    return wxID_CANCEL;
                }
                break;
            default:
                askAgain = true;
                break;
            }
        }
        if (!checked && !CanWriteFile(name))
            result = wxID_CANCEL;
        if (result == wxID_OK)
            folder = ChosenFolder(answer);
        if (!askAgain) {
            if (result == wxID_OK && checking)
                checking->GoOn(); // the caller's busy screen follows
            return result;
        }
    }
}

int OverwriteQuery(wxWindow* parent, const wxString& name, FileIdentity::Source changedSince)
{
    wxString message;
    if (changedSince != FileIdentity::None) {
        message = name + " has been changed on disk since it was " +
                  (changedSince == FileIdentity::Saved ? "saved" : "loaded") +
                  ". Overwrite it anyway?\n";
    } else {
        message = "File already exists";
        if (name.empty())
            message += "!";
        else
            message += ":\n\n" + name;
        message += "\n\nDo you want to Overwrite the file?\n";
    }
    message += "\nSelect RENAME to save new files as numbered versions.\n";
    // Another program's change is kept unless overwriting is chosen.
    const long defaultButton = changedSince == FileIdentity::None ? wxYES_DEFAULT : wxNO_DEFAULT;
    wxMessageDialog dialog(parent, message, "Warning",
                           wxYES_NO | wxHELP | wxICON_WARNING | defaultButton);
    dialog.SetYesNoLabels(wxString("OVERWRITE"), wxString("Don't Save"));
    dialog.SetHelpLabel(wxString("RENAME"));
    switch (dialog.ShowModal()) {
    case wxID_YES:
        return wxID_YES;
    case wxID_HELP:
        return wxID_DUPLICATE;
    default:
        return wxID_NO; // Don't Save, or the window closed
    }
}

bool NumberedFileName(wxFileName& name)
{
    if (!name.FileExists())
        return true;
    const wxString base = name.GetName();
    for (int i = 1; i <= 9999; ++i) {
        wxFileName candidate = name;
        candidate.SetName(wxString::Format("%s(%i)", base, i));
        if (!candidate.FileExists()) {
            name = candidate;
            return true;
        }
    }
    return false;
}

wxString CheckedMissingFileReason(wxWindow* parent, const wxString& path, bool& answered)
{
    answered = true;
    const wxScopedCharBuffer bytes = path.fn_str();
    const std::string native(bytes.data() ? bytes.data() : "");
    if (native.empty())
        return MissingFileReason(path);
    // The file's folder is looked at first, as a chooser looks at its start
    // folder; then the file. errno, or -1 for a folder.
    const std::shared_ptr<Look<int>> look = StartLook<int>([native, check = CurrentFolderCheck()] {
        const size_t slash = native.rfind('/');
        if (slash != std::string::npos)
            check(slash == 0 ? std::string("/") : native.substr(0, slash));
        struct stat st;
        if (stat(native.c_str(), &st) != 0)
            return errno;
        return S_ISDIR(st.st_mode) ? -1 : 0;
    });
    if (!look) {
        CheckingScreen checking(parent, path); // no thread to spare: looked at here
        return MissingFileReason(path);
    }
    if (!AwaitLook(*look, parent, BusyStatus("Checking", path), true)) {
        answered = false;
        wxLogStatus("The file %s did not answer within %d seconds: nothing was loaded.", path,
                    int(kStartFolderWait.count()));
        return wxString();
    }
    std::lock_guard<std::mutex> held(look->lock);
    if (look->result == 0)
        return wxString();
    return wxSysErrorMsgStr(static_cast<unsigned long>(look->result < 0 ? EISDIR : look->result));
}

bool CanWriteFile(const wxFileName& name)
{
    const wxString path = name.GetFullPath();
    if (!name.IsOk()) {
        wxLogError("Error - invalid filename:\n%s\n", path);
        return false;
    }
    // The file and folder looked at are those the save writes: links followed.
    const SaveTarget target = SaveTarget::Find(path);
    const wxString folder(target.folder.c_str(), *wxConvFileName);
    switch (target.refuser) {
    case SaveTarget::Refuser::None:
    case SaveTarget::Refuser::Kind: // refused by the save with its reason
        return true;
    case SaveTarget::Refuser::Path:
        if (target.error == ENOENT || target.error == ENOTDIR)
            wxLogError("Error - folder does not exist:\n%s\n", path);
        else
            wxLogError("Error - invalid filename:\n%s\n%s", path, target.Reason());
        return false;
    case SaveTarget::Refuser::Folder:
        wxLogError("Error - no write permission on this folder:\n%s\n%s", folder,
                   target.error == EACCES ? target.RightsReason("Its") : target.Reason());
        return false;
    case SaveTarget::Refuser::FileSystem:
        if (!target.exists) {
            wxLogError("Error - no write permission on this folder:\n%s\n%s", folder,
                       target.Reason());
            return false;
        }
        break;
    default:
        break;
    }
    wxLogError("Error - File is in use, or you do not have write permission:\n%s\n%s", path,
               target.Reason());
    return false;
}

} // namespace psFileCommon
