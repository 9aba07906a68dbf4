#pragma once
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

// What a file carries besides its bytes: owner, group, mode, access ACL and
// "user." extended attributes. Each is read from a descriptor of one file and
// written to a descriptor of another, never by name.
//
// A right the file system cannot hold is left out and the save goes on, as
// `cp --preserve` and the desktop libraries do: a call refused with ENOTSUP,
// EOPNOTSUPP or ENOSYS, or with EPERM from chmod or setxattr on the saver's
// own new file (FAT answers so for a mode it cannot store, FUSE and network
// drives for what they do not keep). Only the bytes and the rename or the
// write in place can fail a save.
struct FileRights
{
    struct stat st
    {
    };                     // owner, group, mode, links, device and inode
    bool aclKnown = false; // the access ACL could be read (it may be absent)
    bool hasAcl = false;   // the file has an access ACL of its own
    std::string acl;       // its value, as the kernel keeps it
    std::vector<std::pair<std::string, std::string>> attributes; // "user." ones

    // Reads them from fd (an O_PATH descriptor will do); false with errno
    // when the file cannot be looked at. An ACL or attribute that cannot be
    // read counts as absent.
    bool Read(int fd);
};

namespace FileRightsRule {
// The file of a descriptor by a path the kernel resolves to that very inode
// (an O_PATH descriptor takes no fgetxattr, faccessat or linkat of its own).
std::string ThroughProc(int fd);

// Whether a refusal with this errno means the file system does not keep the
// right: the right is then left out.
bool LeftOut(int error);

// Owner and group of fd made those given.
enum class Owner
{
    Given,      // done (or already so)
    NotAllowed, // this user may not give a file away, or give it that group
                // (EPERM; EACCES from a network share's server)
    LeftOut,    // the file system keeps no owners
    Failed      // errno says why
};
Owner GiveOwner(int fd, uid_t uid, gid_t gid);
// Only the group; false when it could not be given (for any reason).
bool GiveGroup(int fd, gid_t gid);
// fd's mode; false with errno only on a failure the rule does not explain.
bool SetMode(int fd, mode_t mode);
// The access ACL of rights onto fd; where rights has none of its own, one that
// a folder's default ACL gave fd is removed. Refusals are left out.
void SetAcl(int fd, const FileRights& rights);
// The "user." attributes of rights onto fd; refusals are left out.
void SetAttributes(int fd, const FileRights& rights);
} // namespace FileRightsRule
