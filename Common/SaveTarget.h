#pragma once
#include <wx/string.h>

#include <string>
#include <sys/stat.h>

// What a save of a name would write, and whether this user may. The path is
// walked one component at a time from descriptors (openat with O_PATH and
// O_NOFOLLOW, readlinkat), so the folder that was checked is the folder
// written into, whatever is renamed or swapped on the way meanwhile.
//
// A symbolic link is followed, at any depth and also when the file it names
// does not exist yet, to that file. In a sticky folder that anyone may write
// to, a link is followed only when it belongs to this user or to the folder's
// owner (Linux's protected-link rule, applied whatever the system's setting
// says: the kernel applies it only to links it follows itself). Only a
// regular file, or nothing, may be replaced; in a sticky folder only the
// file's owner, the folder's owner or one who may act as any owner may
// replace a file (the kernel's protected-regular rule). The save helper and
// the file choosers' write check use it.
class SaveTarget
{
public:
    // What refuses the save, when something does.
    enum class Refuser
    {
        None,
        Path,       // the name cannot be followed (a missing folder, a link loop)
        Folder,     // the folder may not be written
        FileSystem, // it is mounted read-only
        File,       // the file may not be written (its mode or ACL)
        Kind,       // not a regular file
        OwnerOnly,  // another user's file in a sticky folder
        ForeignLink // another user's link in a sticky folder
    };

    static SaveTarget Find(const wxString& name);
    static SaveTarget Find(const std::string& path);

    SaveTarget() = default;
    SaveTarget(SaveTarget&& other) noexcept;
    SaveTarget& operator=(SaveTarget&& other) noexcept;
    ~SaveTarget();

    std::string path;    // the file written (file-system encoding), links followed
    std::string folder;  // its folder's path
    std::string base;    // its name there
    bool exists = false; // something is there (a file, or a folder, FIFO...)
    struct stat st
    {
    };             // what is there, when it exists
    int error = 0; // errno why the save may not go on; 0 when it may
    Refuser refuser = Refuser::None;

    bool Refused() const { return refuser != Refuser::None; }
    // Not a regular file.
    bool WrongKind() const { return refuser == Refuser::Kind; }
    // The refusal in words, naming what refuses ("Permission denied", "Not a
    // regular file", the file's mode); empty for none.
    wxString Reason() const;
    // For a folder or file whose rights refuse this user: whose rights they
    // are, then "mode (r-xr-xr-x) does not allow writing" (or "ACL ...").
    wxString RightsReason(const wxString& whose) const;
    // The folder checked (O_PATH), handed over to the caller, who closes it;
    // -1 when none was reached.
    int TakeFolder();

private:
    int folderFd = -1;
    wxString reasonWords; // the refusing folder's or file's rights, in words
};
