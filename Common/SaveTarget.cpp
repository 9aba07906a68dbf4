#include "SaveTarget.h"

#include "FileRights.h"

#include <wx/log.h>

#include <cerrno>
#include <deque>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

namespace {
// Whether this process may act on any file as its owner (CAP_FOWNER), as root may.
bool MayActAsAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

using FileRightsRule::ThroughProc;

// Links followed on the way to one file before it counts as a loop (the
// kernel's own limit).
const int linkLimit = 40;
// The longest link text read.
const size_t longestLink = 1 << 20;

// faccessat on the file of a descriptor (O_PATH will do) with the effective ids.
int AccessOf(int fd, int mode)
{
    if (faccessat(fd, "", mode, AT_EMPTY_PATH | AT_EACCESS) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) // a kernel before faccessat2
        return -1;
    return faccessat(AT_FDCWD, ThroughProc(fd).c_str(), mode, AT_EACCESS);
}

// The kernel's protected-link rule: a link in a sticky folder that anyone may
// write to is followed only when it belongs to this user or to the folder's
// owner. folder is the descriptor the link was found in.
bool MayFollow(int folder, const struct stat& link)
{
    struct stat st;
    if (fstat(folder, &st) != 0)
        return false;
    const mode_t shared = S_ISVTX | S_IWOTH;
    return (st.st_mode & shared) != shared || link.st_uid == geteuid() || link.st_uid == st.st_uid;
}

// The text of the link open at fd (O_PATH | O_NOFOLLOW); read again into a
// larger buffer while it fills the buffer, as a link may grow meanwhile.
bool ReadLink(int fd, size_t size, std::string& text)
{
    for (size = std::max<size_t>(size + 1, 64);; size *= 2) {
        text.resize(size);
        const ssize_t length = readlinkat(fd, "", text.data(), text.size());
        if (length < 0)
            return false;
        if (static_cast<size_t>(length) < size) {
            text.resize(static_cast<size_t>(length));
            return true;
        }
        if (size > longestLink) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
}

// The components of a path, without empty ones and ".".
void PushFront(std::deque<std::string>& parts, const std::string& path)
{
    std::deque<std::string> mine;
    for (size_t at = 0; at <= path.size();) {
        const size_t slash = std::min(path.find('/', at), path.size());
        const std::string part = path.substr(at, slash - at);
        if (!part.empty() && part != ".")
            mine.push_back(part);
        at = slash + 1;
    }
    parts.insert(parts.begin(), mine.begin(), mine.end());
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

bool EndsInFolder(const std::string& path)
{
    return !path.empty() && (path.back() == '/' || path == "." || path == ".." ||
                             (path.size() >= 2 && path.compare(path.size() - 2, 2, "/.") == 0));
}

// "mode (r-xr-xr-x)", or "ACL" when the file open at fd has an access ACL
// of its own.
wxString RightsWords(int fd, mode_t mode)
{
    FileRights rights;
    if (rights.Read(fd) && rights.hasAcl)
        return "ACL";
    wxString bits;
    for (int shift = 6; shift >= 0; shift -= 3) {
        bits += (mode >> shift) & 4 ? 'r' : '-';
        bits += (mode >> shift) & 2 ? 'w' : '-';
        bits += (mode >> shift) & 1 ? 'x' : '-';
    }
    return "mode (" + bits + ")";
}
} // namespace

SaveTarget::SaveTarget(SaveTarget&& other) noexcept { *this = std::move(other); }

SaveTarget& SaveTarget::operator=(SaveTarget&& other) noexcept
{
    if (this != &other) {
        if (folderFd >= 0)
            ::close(folderFd);
        path = std::move(other.path);
        folder = std::move(other.folder);
        base = std::move(other.base);
        exists = other.exists;
        st = other.st;
        error = other.error;
        refuser = other.refuser;
        reasonWords = std::move(other.reasonWords);
        folderFd = std::exchange(other.folderFd, -1);
    }
    return *this;
}

SaveTarget::~SaveTarget()
{
    if (folderFd >= 0)
        ::close(folderFd);
}

int SaveTarget::TakeFolder() { return std::exchange(folderFd, -1); }

SaveTarget SaveTarget::Find(const wxString& name)
{
    const wxScopedCharBuffer native = name.fn_str();
    return Find(native.data() ? std::string(native.data()) : std::string());
}

SaveTarget SaveTarget::Find(const std::string& given)
{
    SaveTarget target;
    const auto refuse = [&target](Refuser who, int error) {
        target.refuser = who;
        target.error = error;
        return std::move(target);
    };
    if (given.empty())
        return refuse(Refuser::Path, ENOENT);
    std::deque<std::string> parts;
    PushFront(parts, given);
    bool folderWanted = EndsInFolder(given);
    std::string at = given[0] == '/' ? "/" : "";
    int folder = ::open(at.empty() ? "." : "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return refuse(Refuser::Path, errno);
    const auto enter = [&](int next, const std::string& path) {
        ::close(folder);
        folder = next;
        at = path;
    };
    int links = 0;
    int file = -1;
    while (!parts.empty()) {
        const std::string name = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        const int fd = openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (fd < 0 || fstat(fd, &st) != 0) {
            const int code = errno;
            if (fd >= 0)
                ::close(fd);
            if (code == ENOENT && last && !folderWanted) { // a new file
                target.base = name;
                break;
            }
            target.folder = at.empty() ? "." : at;
            ::close(folder);
            return refuse(Refuser::Path, code);
        }
        if (S_ISLNK(st.st_mode)) {
            std::string text;
            const bool followed = MayFollow(folder, st);
            const bool read = followed && ReadLink(fd, static_cast<size_t>(st.st_size), text);
            const int code = errno;
            ::close(fd);
            if (!followed || !read || ++links > linkLimit) {
                target.folder = at.empty() ? "." : at;
                target.base = name;
                ::close(folder);
                return !followed ? refuse(Refuser::ForeignLink, EACCES)
                                 : refuse(Refuser::Path, read ? ELOOP : code);
            }
            if (last && EndsInFolder(text))
                folderWanted = true;
            if (!text.empty() && text[0] == '/') {
                const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0) {
                    ::close(folder);
                    return refuse(Refuser::Path, errno);
                }
                enter(root, "/");
            }
            PushFront(parts, text);
            if (parts.empty()) // a link to "." or "/": a folder
                folderWanted = true;
            continue;
        }
        if (S_ISDIR(st.st_mode) && !last) {
            enter(fd, name == ".." ? Join(at, "..") : Join(at, name));
            continue;
        }
        if (!last) {
            ::close(fd);
            ::close(folder);
            return refuse(Refuser::Path, ENOTDIR);
        }
        target.base = name;
        target.exists = true;
        target.st = st;
        file = fd;
    }
    target.folderFd = folder;
    target.folder = at.empty() ? "." : at;
    target.path = Join(at, target.base);
    if (target.base.empty() || folderWanted || (target.exists && S_ISDIR(target.st.st_mode))) {
        if (file >= 0)
            ::close(file);
        target.exists = target.exists || target.base.empty();
        return refuse(Refuser::Kind, EISDIR);
    }
    // What may not be written, by what refuses it.
    struct stat dir;
    const bool folderOk = fstat(folder, &dir) == 0 && AccessOf(folder, W_OK | X_OK) == 0;
    if (!folderOk) {
        const int code = errno;
        if (file >= 0)
            ::close(file);
        target.reasonWords = RightsWords(folder, dir.st_mode);
        return refuse(code == EROFS ? Refuser::FileSystem : Refuser::Folder, code);
    }
    if (!target.exists)
        return target;
    const int access = S_ISREG(target.st.st_mode) ? AccessOf(file, W_OK) : 0;
    const int code = errno;
    if (access == 0 && S_ISREG(target.st.st_mode))
        target.reasonWords.clear();
    else if (access != 0)
        target.reasonWords = RightsWords(file, target.st.st_mode);
    ::close(file);
    if (!S_ISREG(target.st.st_mode)) // a FIFO, socket or device is never replaced
        return refuse(Refuser::Kind, 0);
    if (access != 0)
        return refuse(code == EROFS ? Refuser::FileSystem : Refuser::File, code);
    // In a sticky folder only the file's owner, the folder's owner or one who
    // may act as any owner may remove or replace a file; nor is another
    // user's file there written into (the kernel's protected-regular rule).
    if ((dir.st_mode & S_ISVTX) != 0 && target.st.st_uid != geteuid() && dir.st_uid != geteuid() &&
        !MayActAsAnyOwner())
        return refuse(Refuser::OwnerOnly, EPERM);
    return target;
}

wxString SaveTarget::RightsReason(const wxString& whose) const
{
    return whose + " " + reasonWords + " does not allow writing";
}

wxString SaveTarget::Reason() const
{
    const wxString folderPath(folder.c_str(), *wxConvFileName);
    switch (refuser) {
    case Refuser::None:
        return wxString();
    case Refuser::FileSystem:
        return "The file system is read-only";
    case Refuser::Folder:
        if (error != EACCES)
            return wxSysErrorMsgStr(static_cast<unsigned long>(error)) + ": " + folderPath;
        return "No write permission on the folder " + folderPath + ": " + RightsReason("its");
    case Refuser::File:
        if (error != EACCES)
            return wxSysErrorMsgStr(static_cast<unsigned long>(error));
        return RightsReason("The file's");
    case Refuser::Kind:
        return error != 0 ? wxSysErrorMsgStr(static_cast<unsigned long>(error))
                          : wxString("Not a regular file");
    case Refuser::OwnerOnly:
        return "Only the file's owner may replace it in this folder";
    case Refuser::ForeignLink:
        return "The link belongs to another user of this shared folder and is not followed";
    case Refuser::Path:
        break;
    }
    return wxSysErrorMsgStr(static_cast<unsigned long>(error));
}
