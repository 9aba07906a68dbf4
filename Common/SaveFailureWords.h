#pragma once
// The reason a save failed, in a user's words: the step that failed and the
// system's words, or what the target's file system shows of the cause (a
// full disk, a name it cannot hold) where its driver answers with a code
// that says something else (a FUSE FAT driver's EPERM, a share's EIO).
#include <wx/string.h>

#include <string>

namespace psFileCommon {

// The steps of a save, in their order.
enum class SaveStep
{
    Open,    // the target is checked and the new file made in its folder
    Write,   // the new text is written
    ReadOld, // the file there is looked at
    Owner,   // the new file gets the old one's owner and group
    Rights,  // and its mode
    Flush,   // flushed to the disk (or closed)
    Name,    // given a name in the folder
    Rename,  // renamed over the old file
    InPlace  // or written into the old file
};

// What the target's file system shows of itself after a failure.
struct FileSystemLook
{
    bool known = false;
    unsigned long long freeBytes = 0; // room this user may still take
    unsigned long long blockSize = 0;
    bool noFileLeft = false; // it counts its files and can make no more
    std::string type;        // "FAT", "exFAT", or as the mount table names it ("fuseblk", "ext4")
};
// The name of a mount's file system as users know it: "FAT" or "exFAT" for
// those, also behind a FUSE driver (its subtype: "fuse.fusefat"; a FUSE block
// mount without one, "fuseblk", by deviceType, what udev found on the device:
// "vfat", "exfat", or "ntfs" for ntfs-3g); else the mount type itself.
std::string FileSystemName(const std::string& mountType, const std::string& deviceType);
// The file system of fd (the target's folder); known is false when it
// cannot be looked at.
FileSystemLook LookAtFileSystem(int fd);

// Whether a full disk explains the failure: ENOSPC, or EPERM or EIO from
// making, writing, flushing or naming a file while the file system has less
// room than the step needed (needed bytes, at least one block) or, for a new
// file, no file left.
bool DiskFull(SaveStep step, int error, const FileSystemLook& look, unsigned long long needed);

// The characters of name (each once, in its order) that FAT or exFAT (also
// behind a FUSE driver) cannot hold in a name: \ / : * ? " < > |. Empty on
// every other file system, NTFS too, whose drivers give their own reason.
std::string CharactersNotHeld(const FileSystemLook& look, const std::string& name);

// The reason of a save that failed at step with error: "The disk is full.",
// that the file system cannot hold name's characters (for a failure to make
// or name the file with an error such a refusal gives), or the step's words
// and the system's ("Could not write the file: Input/output error").
wxString SaveFailureReason(SaveStep step, int error, const FileSystemLook& look,
                           const std::string& name, unsigned long long needed);

} // namespace psFileCommon
