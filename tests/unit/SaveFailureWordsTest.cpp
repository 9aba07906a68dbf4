#include "SaveFailureWords.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <string>

using psFileCommon::FileSystemLook;
using psFileCommon::SaveStep;

namespace {
FileSystemLook Disk(const char* type, unsigned long long freeBytes, bool noFileLeft = false)
{
    FileSystemLook look;
    look.known = true;
    look.type = type;
    look.blockSize = 4096;
    look.freeBytes = freeBytes;
    look.noFileLeft = noFileLeft;
    return look;
}
wxString System(int error) { return wxSysErrorMsgStr(static_cast<unsigned long>(error)); }
} // namespace

// What a failed save's reason says: a full disk behind a driver's other code,
// a name the file system cannot hold, or else the step and the system's words.
TEST(SaveFailureWords, ReasonSaysWhatTheFileSystemShows)
{
    const unsigned long long room = 1ull << 30;
    const wxString full = "The disk is full.";
    const wxString colon = "The file system of this folder (FAT) cannot hold \":\" in a file name.";
    struct Case
    {
        const char* what;
        SaveStep step;
        int error;
        FileSystemLook look;
        const char* name;
        unsigned long long needed;
        wxString reason;
    };
    const Case cases[] = {
        // A full disk, whatever code its driver gives for it.
        {"ENOSPC", SaveStep::Write, ENOSPC, Disk("ext4", room), "a.txt", 10, full},
        {"FUSE FAT's EPERM, nothing free", SaveStep::Write, EPERM, Disk("fuseblk", 0), "a.txt", 10, full},
        {"a share's EIO at the flush", SaveStep::Flush, EIO, Disk("fuse.sshfs", 0), "a.txt", 0, full},
        {"less room than the write needs", SaveStep::Write, EIO, Disk("fuse.sshfs", 8192), "a.txt",
         1 << 20, full},
        {"in place, no room for the text", SaveStep::InPlace, EPERM, Disk("FAT", 4096), "a.txt",
         50000, full},
        {"no file left to make", SaveStep::Open, EPERM, Disk("ext4", room, true), "a.txt", 0, full},
        // Not a full disk: room enough, a code that says something else, a
        // step that takes no room, or nothing known.
        {"EPERM with room", SaveStep::Write, EPERM, Disk("fuseblk", room), "a.txt", 1 << 20,
         "Could not write the file: " + System(EPERM)},
        {"EIO with room at the flush", SaveStep::Flush, EIO, Disk("ext4", 1 << 20), "a.txt", 0,
         "Could not flush the file to the disk: " + System(EIO)},
        {"EACCES on a full disk", SaveStep::Write, EACCES, Disk("ext4", 0), "a.txt", 10,
         "Could not write the file: " + System(EACCES)},
        {"the owner refused on a full disk", SaveStep::Owner, EPERM, Disk("ext4", 0), "a.txt", 0,
         "Could not give the file the existing one's owner and group: " + System(EPERM)},
        {"EIO, the file system unknown", SaveStep::Write, EIO, FileSystemLook(), "a.txt", 10,
         "Could not write the file: " + System(EIO)},
        {"the rename", SaveStep::Rename, EBUSY, Disk("ext4", room), "a.txt", 0,
         "Could not put the new file in place of the existing one: " + System(EBUSY)},
        // A name a FAT-like file system cannot hold, as each refuses it.
        {"FAT, EPERM", SaveStep::Open, EPERM, Disk("FAT", room), "Survey 12:30.txt", 0, colon},
        {"FAT, ENOENT", SaveStep::Open, ENOENT, Disk("FAT", room), "a:b.txt", 0, colon},
        {"FAT, EINVAL, when named", SaveStep::Name, EINVAL, Disk("FAT", room), "a:b.txt", 0, colon},
        {"exFAT, at the rename", SaveStep::Rename, EIO, Disk("exFAT", room), "a:b.txt", 0,
         "The file system of this folder (exFAT) cannot hold \":\" in a file name."},
        {"a FUSE FAT driver, named as users know it", SaveStep::Open, EPERM,
         Disk(psFileCommon::FileSystemName("fuse.fusefat", "").c_str(), room), "q?*?.txt", 0,
         "The file system of this folder (FAT) cannot hold \"?\" or \"*\" in a file name."},
        {"exFAT through FUSE, three characters", SaveStep::Open, EPERM,
         Disk(psFileCommon::FileSystemName("fuseblk", "exfat").c_str(), room), "<a|b>.txt", 0,
         "The file system of this folder (exFAT) cannot hold \"<\", \"|\" or \">\" in a file name."},
        // NTFS through ntfs-3g is a FUSE block mount too: its refusals are its own.
        {"an NTFS drive (fuseblk)", SaveStep::Open, EPERM,
         Disk(psFileCommon::FileSystemName("fuseblk", "ntfs").c_str(), room), "<a|b>.txt", 0,
         "Could not create the file: " + System(EPERM)},
        {"a FUSE block mount of a device udev has not looked at", SaveStep::Name, EIO,
         Disk("fuseblk", room), "a:b.txt", 0,
         "Could not name the new file in its folder: " + System(EIO)},
        {"another FUSE driver", SaveStep::Open, EPERM, Disk("fuse.sshfs", room), "a?b.txt", 0,
         "Could not create the file: " + System(EPERM)},
        // The name is not what refused: the file system holds it, the code
        // says something else, the step makes no name, or the name is fine.
        {"ext4 holds a colon", SaveStep::Open, EPERM, Disk("ext4", room), "a:b.txt", 0,
         "Could not create the file: " + System(EPERM)},
        {"a share to a Linux server holds it", SaveStep::Open, ENOENT, Disk("fuse.sshfs", room),
         "a:b.txt", 0, "Could not create the file: " + System(ENOENT)},
        {"FAT, EACCES", SaveStep::Open, EACCES, Disk("FAT", room), "a:b.txt", 0,
         "Could not create the file: " + System(EACCES)},
        {"FAT, a write fails", SaveStep::Write, EIO, Disk("FAT", room), "a:b.txt", 10,
         "Could not write the file: " + System(EIO)},
        {"FAT, a name it holds", SaveStep::Open, EPERM, Disk("FAT", room), "Survey 12.30.txt", 0,
         "Could not create the file: " + System(EPERM)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(psFileCommon::SaveFailureReason(c.step, c.error, c.look, c.name, c.needed), c.reason);
    }
}

// A mount's file system is FAT or exFAT by its type, a FUSE driver's subtype
// or, for a FUSE block mount without one, what its device holds; every other
// keeps the mount table's name.
TEST(SaveFailureWords, FileSystemsAreNamedAsUsersKnowThem)
{
    struct Case
    {
        const char* type;   // in the mount table
        const char* device; // what udev found on the device
        const char* name;
    };
    const Case cases[] = {
        {"vfat", "", "FAT"},
        {"msdos", "", "FAT"},
        {"exfat", "", "exFAT"},
        {"fuse.fusefat", "", "FAT"},
        {"fuse.exfat", "", "exFAT"},
        {"fuseblk.exfat", "", "exFAT"},
        {"fuseblk", "vfat", "FAT"},
        {"fuseblk", "exfat", "exFAT"},
        {"fuseblk", "ntfs", "fuseblk"},
        {"fuseblk", "", "fuseblk"},
        {"fuseblk.ntfs-3g", "", "fuseblk.ntfs-3g"},
        {"fuse.sshfs", "", "fuse.sshfs"},
        {"fuse", "vfat", "fuse"}, // only a block mount is told by its device
        {"ext4", "vfat", "ext4"},
        {"ntfs3", "", "ntfs3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + ", device " + c.device);
        EXPECT_EQ(psFileCommon::FileSystemName(c.type, c.device), c.name);
    }
}

// The look at a real file system: its type as the mount table names it.
TEST(SaveFailureWords, LooksAtTheFileSystemOfADescriptor)
{
    EXPECT_FALSE(psFileCommon::LookAtFileSystem(-1).known);
    const int proc = open("/proc/self", O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(proc, 0);
    const FileSystemLook look = psFileCommon::LookAtFileSystem(proc);
    close(proc);
    EXPECT_TRUE(look.known);
    EXPECT_EQ(look.type, "proc");
    EXPECT_GT(look.blockSize, 0u);
}
