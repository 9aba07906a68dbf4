#include "SafeFileWriter.h"

#include <wx/log.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {
long long failAfterBytes = -1;
bool failCommit = false;
bool failSync = false;
bool unnamedAllowed = true;
bool linkRefused = false;
void (*stepSeam)(const char*) = nullptr;

const char* const aclAttribute = "system.posix_acl_access";

void Step(const char* name)
{
    if (stepSeam)
        stepSeam(name);
}

// Flushes the file's data to the disk; the test seam makes it fail as a
// failing disk or network share does.
int SyncFile(int fd)
{
    if (failSync) {
        errno = EIO;
        return -1;
    }
    return fsync(fd);
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links, at any depth, to the path of the file they name,
// which need not exist yet. st receives what is there (st_mode 0 for nothing).
// False with the errno of the call that failed (ELOOP for too many links).
bool FollowLinks(std::string& path, struct stat& st, int& error)
{
    for (int links = 0; links <= 40; ++links) {
        if (lstat(path.c_str(), &st) != 0) {
            st.st_mode = 0;
            if (errno == ENOENT)
                return true;
            error = errno;
            return false;
        }
        if (!S_ISLNK(st.st_mode))
            return true;
        std::string named(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096, '\0');
        const ssize_t length = readlink(path.c_str(), named.data(), named.size());
        if (length < 0) {
            error = errno;
            return false;
        }
        named.resize(static_cast<size_t>(length));
        path = !named.empty() && named[0] == '/' ? named : FolderOf(path) + "/" + named;
    }
    st.st_mode = 0;
    error = ELOOP;
    return false;
}

// Whether this process may act on any file as its owner (CAP_FOWNER), as root may.
bool MayActAsAnyOwner()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return geteuid() == 0;
    return (data[CAP_FOWNER / 32].effective & (1u << (CAP_FOWNER % 32))) != 0;
}

// ".NAME.XXXXXX" with six random characters; the copy of NAME is shortened,
// never inside a UTF-8 sequence, so that the whole fits in nameMax bytes.
std::string TemporaryName(const std::string& base, long nameMax)
{
    thread_local std::mt19937 random(static_cast<unsigned>(
        std::random_device{}() ^ static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    size_t keep = std::min(base.size(), nameMax > 8 ? static_cast<size_t>(nameMax - 8) : 0);
    while (keep > 0 && keep < base.size() &&
           (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    std::string name = "." + base.substr(0, keep) + ".";
    for (int i = 0; i < 6; ++i)
        name += letters[random() % (sizeof letters - 1)];
    return name;
}

// The file system has no O_TMPFILE (or the kernel has none): the named
// temporary file is used instead.
bool UnnamedRefused(int error)
{
    return error == EOPNOTSUPP || error == ENOTSUP || error == EISDIR || error == EINVAL ||
           error == ENOSYS;
}

// The value of one extended attribute of the file at path (not following a
// link); false when it has none or it cannot be read.
bool ReadAttribute(const std::string& path, const char* name, std::vector<char>& value)
{
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = lgetxattr(path.c_str(), name, nullptr, 0);
        if (size < 0)
            return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = lgetxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) // grew in between: ask again
            return false;
    }
    return false;
}

// The names of the extended attributes of the file at path; none when they
// cannot be listed.
std::vector<std::string> AttributeNames(const std::string& path)
{
    std::vector<char> list;
    for (int tries = 0; tries < 4; ++tries) {
        const ssize_t size = llistxattr(path.c_str(), nullptr, 0);
        if (size <= 0)
            return {};
        list.resize(static_cast<size_t>(size));
        const ssize_t got = llistxattr(path.c_str(), list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<size_t>(got));
            break;
        }
        if (errno != ERANGE)
            return {};
        list.clear();
    }
    std::vector<std::string> names;
    for (size_t at = 0; at < list.size();) {
        const size_t end =
            std::find(list.begin() + static_cast<long>(at), list.end(), '\0') - list.begin();
        names.emplace_back(list.data() + at, end - at);
        at = end + 1;
    }
    return names;
}
} // namespace

void SafeFileWriter::SetFailureAfterBytes(long long bytes) { failAfterBytes = bytes; }
void SafeFileWriter::SetFailCommit(bool fail) { failCommit = fail; }
void SafeFileWriter::SetFailSync(bool fail) { failSync = fail; }
void SafeFileWriter::SetUnnamedTemporary(bool unnamed) { unnamedAllowed = unnamed; }
void SafeFileWriter::SetLinkRefused(bool refused) { linkRefused = refused; }
void SafeFileWriter::SetStepSeam(void (*seam)(const char*)) { stepSeam = seam; }

namespace {
SafeFileWriter::Target FindTargetOf(std::string path)
{
    SafeFileWriter::Target target;
    if (path.empty()) {
        target.error = ENOENT;
        return target;
    }
    struct stat st;
    const bool followed = FollowLinks(path, st, target.error);
    target.path = path;
    target.folder = FolderOf(path);
    target.base = BaseOf(path);
    target.exists = st.st_mode != 0;
    if (!followed)
        return target;
    if (path.back() == '/' || S_ISDIR(st.st_mode)) {
        target.refused = true;
        target.error = EISDIR;
        return target;
    }
    if (!target.exists)
        return target;
    if (!S_ISREG(st.st_mode)) {
        target.refused = true; // a FIFO, socket or device is never replaced
        return target;
    }
    // The rename would replace a file we may not write: refuse, as a plain
    // write to it would be refused.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        target.error = errno;
        return target;
    }
    // In a sticky folder only the file's owner, the folder's owner or one who
    // may act as any owner may remove or replace a file.
    struct stat folder;
    if (stat(target.folder.c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
        st.st_uid != geteuid() && folder.st_uid != geteuid() && !MayActAsAnyOwner()) {
        target.ownerOnly = true;
        target.error = EPERM;
    }
    return target;
}

wxString ReasonFor(int error, bool refused, bool ownerOnly)
{
    if (ownerOnly)
        return "Only the file's owner may replace it in this folder";
    if (error != 0)
        return wxSysErrorMsgStr(static_cast<unsigned long>(error));
    return refused ? wxString("Not a regular file") : wxString();
}
} // namespace

wxString SafeFileWriter::Target::Reason() const { return ReasonFor(error, refused, ownerOnly); }

SafeFileWriter::Target SafeFileWriter::FindTarget(const wxString& name)
{
    const wxScopedCharBuffer native = name.fn_str();
    return FindTargetOf(native.data() ? std::string(native.data()) : std::string());
}

bool SafeFileWriter::MayReplace(const std::string& path)
{
    const Target target = FindTargetOf(path);
    return target.error == 0 && !target.refused;
}

SafeFileWriter::SafeFileWriter(const wxString& target) : target(target) {}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed)
        Discard();
}

wxString SafeFileWriter::FailureReason() const { return ReasonFor(error, refused, ownerOnly); }

bool SafeFileWriter::Fail(int code)
{
    if (!failed)
        error = code;
    failed = true;
    return false;
}

// A new hidden ".NAME.XXXXXX" in the folder, made with the mode (before the
// umask and the folder's default ACL); -1 with errno when none could be made.
int SafeFileWriter::CreateNamed(mode_t mode)
{
    for (int tries = 0;; ++tries) {
        const std::string name = TemporaryName(base, nameMax);
        const int made = openat(dir, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        if (made >= 0) {
            tempName = name;
            return made;
        }
        if (errno != EEXIST || tries >= 100)
            return -1;
    }
}

bool SafeFileWriter::Open()
{
    Discard();
    failed = refused = committed = ownerOnly = false;
    error = 0;
    const Target found = FindTarget(target);
    targetPath = found.path;
    base = found.base;
    refused = found.refused;
    ownerOnly = found.ownerOnly;
    if (found.error != 0 || found.refused)
        return Fail(found.error);

    dir = ::open(found.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return Fail(errno);
    nameMax = fpathconf(dir, _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    // Both are made as any new file is, with 0666 less the umask or as the
    // folder's default ACL says. The unnamed file gets its name through /proc
    // when it is complete; a named one for a file that exists shows nothing
    // to others until it takes the old file's mode.
    if (unnamedAllowed && access("/proc/self/fd", X_OK) == 0) {
        fd = openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        if (fd >= 0) {
            unnamed = true;
            Step("opened");
            return true;
        }
        if (!UnnamedRefused(errno))
            return Fail(errno);
    }
    unnamed = false;
    fd = CreateNamed(found.exists ? 0600 : 0666);
    if (fd < 0)
        return Fail(errno);
    Step("opened");
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (fd < 0 || failed)
        return Fail(EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        size_t chunk = size;
        if (failAfterBytes >= 0) {
            if (failAfterBytes == 0)
                return Fail(ENOSPC);
            if (static_cast<long long>(chunk) > failAfterBytes)
                chunk = static_cast<size_t>(failAfterBytes);
        }
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(EIO);
        if (failAfterBytes >= 0)
            failAfterBytes -= n;
        p += n;
        size -= static_cast<size_t>(n);
    }
    Step("written");
    return true;
}

bool SafeFileWriter::Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

bool SafeFileWriter::Write(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Write(utf8.data(), utf8.length());
}

// The old file by a path through the folder opened at Open, wherever it is
// now; by its own path where there is no /proc.
std::string SafeFileWriter::OldFilePath() const
{
    if (access("/proc/self/fd", X_OK) != 0)
        return targetPath;
    return "/proc/self/fd/" + std::to_string(dir) + "/" + base;
}

// The old file's owner, group, mode, access ACL and "user." attributes onto the
// new file, in that order: the owner's change clears set-id bits, and the ACL
// sets the mode's group bits to its mask. A user may not give a file away
// (EPERM): the group alone then, if that is allowed. An attribute the file
// system or the user's rights refuse is left out; false only when the mode
// cannot be set.
bool SafeFileWriter::KeepAttributes(int to, const struct stat& old)
{
    if (fchown(to, old.st_uid, old.st_gid) != 0) {
        if (errno != EPERM && errno != EINVAL)
            return false;
        if (fchown(to, static_cast<uid_t>(-1), old.st_gid) != 0 && errno != EPERM &&
            errno != EINVAL)
            return false;
    }
    if (fchmod(to, old.st_mode & 07777) != 0)
        return false;
    const std::string from = OldFilePath();
    std::vector<char> value;
    // Without an ACL of its own the old file has none that the folder's
    // default ACL gave the new one.
    if (ReadAttribute(from, aclAttribute, value))
        fsetxattr(to, aclAttribute, value.data(), value.size(), 0);
    else if (errno == ENODATA)
        fremovexattr(to, aclAttribute);
    for (const std::string& name : AttributeNames(from)) {
        if (name.compare(0, 5, "user.") == 0 && ReadAttribute(from, name.c_str(), value))
            fsetxattr(to, name.c_str(), value.data(), value.size(), 0);
    }
    return true;
}

// Gives the complete unnamed file a name in the folder: the target's own when
// there is nothing there yet (atTarget), else a hidden temporary one.
bool SafeFileWriter::NameUnnamed(bool targetExists, bool& atTarget)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const auto link = [&](const std::string& name) {
        if (linkRefused) {
            errno = EPERM;
            return -1;
        }
        return linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW);
    };
    atTarget = false;
    if (!targetExists) {
        if (link(base) == 0) {
            atTarget = true;
            return true;
        }
        if (errno != EEXIST) // EEXIST: made by someone else meanwhile, replaced below
            return false;
    }
    for (int tries = 0;; ++tries) {
        const std::string name = TemporaryName(base, nameMax);
        if (link(name) == 0) {
            tempName = name;
            return true;
        }
        if (errno != EEXIST || tries >= 100)
            return false;
    }
}

// The unnamed file could not be linked: its bytes go to a named temporary
// file, which takes its place.
bool SafeFileWriter::MoveToNamed(bool targetExists)
{
    const int named = CreateNamed(targetExists ? 0600 : 0666);
    if (named < 0)
        return false;
    const int from = fd;
    fd = named; // a failure from here on removes the named file
    unnamed = false;
    std::vector<char> buffer(1 << 20);
    for (off_t at = 0;;) {
        const ssize_t got = pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            const int code = errno;
            ::close(from);
            errno = code;
            if (got < 0)
                return false;
            break;
        }
        for (ssize_t put = 0; put < got;) {
            const ssize_t n = ::write(named, buffer.data() + put, static_cast<size_t>(got - put));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int code = n < 0 ? errno : EIO;
                ::close(from);
                errno = code;
                return false;
            }
            put += n;
        }
        at += got;
    }
    return true;
}

bool SafeFileWriter::Commit()
{
    const auto fail = [this](int code) {
        Fail(code);
        Discard();
        return false;
    };
    if (fd < 0 || failed)
        return fail(EBADF);
    struct stat old;
    const bool exists = fstatat(dir, base.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        refused = true;
        return fail(S_ISDIR(old.st_mode) ? EISDIR : 0);
    }
    if (exists && !KeepAttributes(fd, old))
        return fail(errno);
    if (SyncFile(fd) != 0) // data that never reached the disk is a failed save
        return fail(errno);
    Step("synced");
    if (failCommit)
        return fail(EIO);
    bool atTarget = false;
    if (unnamed && !NameUnnamed(exists, atTarget)) {
        // Linking refused (a file system or a confinement may): the bytes are
        // written once more, to a named file.
        if (!MoveToNamed(exists) || (exists && !KeepAttributes(fd, old)) || SyncFile(fd) != 0)
            return fail(errno);
    }
    if (!unnamed) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            return fail(errno);
    } else {
        Step("linked");
    }
    if (!atTarget) {
        if (renameat(dir, tempName.c_str(), dir, base.c_str()) != 0)
            return fail(errno);
        tempName.clear();
        Step("renamed");
    }
    committed = true;
    // The unnamed file is closed only after the rename, to keep the time in
    // which its hidden name exists short; its data is on the disk already.
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    // The folder's entry is flushed as well where the file system allows it;
    // the rename is done by then and cannot be taken back.
    const int flush = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (flush >= 0) {
        fsync(flush);
        ::close(flush);
    }
    ::close(dir);
    dir = -1;
    Step("committed");
    return true;
}

void SafeFileWriter::Discard()
{
    if (fd >= 0) {
        ::close(fd); // an unnamed file goes with its last descriptor
        fd = -1;
    }
    if (!tempName.empty()) {
        unlinkat(dir, tempName.c_str(), 0);
        tempName.clear();
    }
    if (dir >= 0) {
        ::close(dir);
        dir = -1;
    }
}

bool SaveFileSafely(const wxString& target, const std::string& bytes, wxString* reason)
{
    SafeFileWriter writer(target);
    const bool saved = writer.Open() && writer.Write(bytes) && writer.Commit();
    if (reason)
        *reason = writer.FailureReason();
    return saved;
}

size_t SafeFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!writer.Write(buffer, size)) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}
