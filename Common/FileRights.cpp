#include "FileRights.h"

#include <algorithm>
#include <cerrno>
#include <sys/xattr.h>
#include <unistd.h>

namespace {
const char* const aclAttribute = "system.posix_acl_access";
// A value or list that grows between asking its size and reading it is
// asked for again, so many times at most.
const int readTries = 4;

// One extended attribute's value; false when absent (errno ENODATA) or unreadable.
bool ReadAttribute(const std::string& file, const char* name, std::string& value)
{
    for (int tries = 0; tries < readTries; ++tries) {
        const ssize_t size = getxattr(file.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = getxattr(file.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) // grew in between: ask again
            return false;
    }
    return false;
}

std::vector<std::string> AttributeNames(const std::string& file)
{
    std::string list;
    for (int tries = 0;; ++tries) {
        const ssize_t size = listxattr(file.c_str(), nullptr, 0);
        if (size <= 0 || tries >= readTries)
            return {};
        list.resize(static_cast<size_t>(size));
        const ssize_t got = listxattr(file.c_str(), list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return {};
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find('\0', at), list.size());
        names.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return names;
}
} // namespace

bool FileRights::Read(int fd)
{
    if (fstat(fd, &st) != 0)
        return false;
    const std::string file = FileRightsRule::ThroughProc(fd);
    hasAcl = ReadAttribute(file, aclAttribute, acl);
    aclKnown = hasAcl || errno == ENODATA;
    attributes.clear();
    for (const std::string& name : AttributeNames(file)) {
        std::string value;
        if (name.compare(0, 5, "user.") == 0 && ReadAttribute(file, name.c_str(), value))
            attributes.emplace_back(name, value);
    }
    return true;
}

namespace FileRightsRule {

std::string ThroughProc(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

bool LeftOut(int error)
{
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS || error == EPERM;
}

Owner GiveOwner(int fd, uid_t uid, gid_t gid)
{
    struct stat now;
    if (fstat(fd, &now) == 0 && now.st_uid == uid && now.st_gid == gid)
        return Owner::Given;
    if (fchown(fd, uid, gid) == 0)
        return Owner::Given;
    // EPERM is a user's lack of the right here (a file system without owners
    // shows the same owner on every file, so the call above is not made); a
    // network share's server refusing to give the file away answers EACCES.
    if (errno == EPERM || errno == EACCES || errno == EINVAL)
        return Owner::NotAllowed;
    return errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS ? Owner::LeftOut
                                                                      : Owner::Failed;
}

bool GiveGroup(int fd, gid_t gid)
{
    struct stat now;
    return (fstat(fd, &now) == 0 && now.st_gid == gid) ||
           fchown(fd, static_cast<uid_t>(-1), gid) == 0;
}

bool SetMode(int fd, mode_t mode) { return fchmod(fd, mode) == 0 || LeftOut(errno); }

void SetAcl(int fd, const FileRights& rights)
{
    // Setting the ACL also sets the mode's group bits to its mask.
    if (rights.hasAcl)
        fsetxattr(fd, aclAttribute, rights.acl.data(), rights.acl.size(), 0);
    else if (rights.aclKnown)
        fremovexattr(fd, aclAttribute);
}

void SetAttributes(int fd, const FileRights& rights)
{
    for (const auto& [name, value] : rights.attributes)
        fsetxattr(fd, name.c_str(), value.data(), value.size(), 0);
}

} // namespace FileRightsRule
