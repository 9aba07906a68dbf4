#include "FileChoosers.h"

#include "FileChooserSeam.h"
#include "LeftoverNotes.h"
#include "SaveTarget.h"
#include "pwxFileCommon.h"

#include <wx/filedlg.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>

#include <algorithm>
#include <cerrno>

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
    wxString result = folder;
    wxFileName dir = wxFileName::DirName(folder);
    while (!result.empty() && !dir.DirExists()) {
        if (dir.GetDirCount() > 0) {
            dir.RemoveLastDir();
            result = dir.GetPath(wxPATH_GET_VOLUME);
        } else {
            result.clear();
        }
    }
    // Linux has no drive letters: an absolute path stands for one with a volume,
    // "/" for a drive root and "/home" for the "Users" folder.
    const wxString plain = WithoutTrailingSeparator(result);
    if (result.empty() || !dir.IsAbsolute() || plain == "/" || plain == "/home")
        return DocumentsFolder();
    return result;
}

int ChooseInFile(wxWindow* parent, const wxString& wildcard, wxString& folder, wxString& path,
                 wxString& ext, const wxString& title)
{
    ext.clear();
    // A relative path is taken in the remembered folder, or in its nearest
    // existing parent when it was removed (no toolkit error box).
    if (!folder.empty()) {
        const wxString working = ExistingStartDir(folder);
        if (wxFileName::DirExists(working))
            wxFileName::SetCwd(working);
    }
    const wxString pathFolder = GetFolder(path);
    FileChooserRequest request;
    request.parent = parent;
    request.title = title.empty() ? wxString("Select Input File...") : title;
    request.directory = ExistingStartDir(pathFolder.empty() ? folder : pathFolder);
    // The dialog takes the folder and the bare name separately.
    request.defaultFile = GetFileName(path);
    request.wildcard = wildcard;
    request.style = wxFD_OPEN | wxFD_FILE_MUST_EXIST;
    request.filterIndex = 0;
    const FileChooserAnswer answer = ShowFileChooser(request);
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
    request.directory = ExistingStartDir(folder);
    wxFileName::SetCwd(request.directory);
    request.defaultFile = defaultName;
    request.wildcard = wildcard;
    request.style = wxFD_SAVE; // the overwrite question is ours
    // The filter of the offered name's type, so GTK keeps its extension.
    request.filterIndex = std::max(0, FilterIndexOf(wildcard, defaultName));
    for (;;) {
        const FileChooserAnswer answer = ShowFileChooser(request);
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
        if (name.FileExists()) {
            // What refuses the save is said before asking whether to overwrite.
            if (!CanWriteFile(name))
                return wxID_CANCEL;
            checked = true;
            // What earlier saves left beside the file is told before the question.
            NoteLeftovers(path);
            wxLog::FlushActive();
            switch (OverwriteQuery(parent, path, ChangedSince(path, knownPath, known))) {
            case wxID_YES:
                break;
            case wxID_DUPLICATE:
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
        if (!askAgain)
            return result;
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
