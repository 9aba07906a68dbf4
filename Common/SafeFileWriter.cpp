#include "SafeFileWriter.h"

#include <wx/log.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {
long long failAfterBytes = -1;
bool failCommit = false;
bool failSync = false;
bool unnamedAllowed = true;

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
    error = ELOOP;
    return false;
}

// A name ".NAME.XXXXXX" beside the target, with six random characters.
std::string TemporaryName(const std::string& targetPath)
{
    thread_local std::mt19937 random(static_cast<unsigned>(
        std::random_device{}() ^ static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = FolderOf(targetPath) + "/." + BaseOf(targetPath) + ".";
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
} // namespace

void SafeFileWriter::SetFailureAfterBytes(long long bytes) { failAfterBytes = bytes; }
void SafeFileWriter::SetFailCommit(bool fail) { failCommit = fail; }
void SafeFileWriter::SetFailSync(bool fail) { failSync = fail; }
void SafeFileWriter::SetUnnamedTemporary(bool unnamed) { unnamedAllowed = unnamed; }

bool SafeFileWriter::MayReplace(const std::string& path)
{
    // The rename would replace a file we may not write: refuse, as a plain
    // write to it would be refused. A file that does not exist yet is fine.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

SafeFileWriter::SafeFileWriter(const wxString& target) : target(target) {}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed)
        Discard();
}

wxString SafeFileWriter::FailureReason() const
{
    if (error != 0)
        return wxSysErrorMsgStr(static_cast<unsigned long>(error));
    return refused ? wxString("Not a regular file") : wxString();
}

bool SafeFileWriter::Fail(int code)
{
    if (!failed)
        error = code;
    failed = true;
    return false;
}

bool SafeFileWriter::Open()
{
    Discard();
    failed = refused = committed = false;
    error = 0;
    const wxScopedCharBuffer name = target.fn_str();
    targetPath = name.data() ? std::string(name.data()) : std::string();
    if (targetPath.empty())
        return Fail(ENOENT);
    struct stat st;
    int code = 0;
    if (!FollowLinks(targetPath, st, code))
        return Fail(code);
    if (targetPath.back() == '/' || S_ISDIR(st.st_mode)) {
        refused = true;
        return Fail(EISDIR);
    }
    if (st.st_mode != 0 && !S_ISREG(st.st_mode)) {
        refused = true; // a FIFO, socket or device is never replaced
        return Fail(0);
    }
    if (!MayReplace(targetPath))
        return Fail(errno == 0 ? EACCES : errno);

    const std::string folder = FolderOf(targetPath);
    // The unnamed file gets its name through /proc when it is complete.
    if (unnamedAllowed && access("/proc/self/fd", X_OK) == 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            unnamed = true;
            return true;
        }
        if (!UnnamedRefused(errno))
            return Fail(errno);
    }
    unnamed = false;
    std::string pattern = folder + "/." + BaseOf(targetPath) + ".XXXXXX";
    fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    tempPath = pattern;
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
    return true;
}

bool SafeFileWriter::Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }

bool SafeFileWriter::Write(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return Write(utf8.data(), utf8.length());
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
    // The new file takes the old one's owner, group and mode, or gets the usual
    // mode. A user may not give a file away (EPERM): the group alone then, if
    // that is allowed. The mode comes after the owner, which clears set-id bits.
    struct stat st;
    mode_t mode;
    if (lstat(targetPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            refused = true;
            return fail(S_ISDIR(st.st_mode) ? EISDIR : 0);
        }
        mode = st.st_mode & 07777;
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            if (errno != EPERM && errno != EINVAL)
                return fail(errno);
            if (fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0 && errno != EPERM &&
                errno != EINVAL)
                return fail(errno);
        }
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (fchmod(fd, mode) != 0)
        return fail(errno);
    if (SyncFile(fd) != 0) // data that never reached the disk is a failed save
        return fail(errno);
    if (unnamed) {
        // Only the complete file gets a name, just before the rename.
        char proc[64];
        std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
        for (int tries = 0;; ++tries) {
            std::string name = TemporaryName(targetPath);
            if (linkat(AT_FDCWD, proc, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempPath = name;
                break;
            }
            if (errno != EEXIST || tries >= 100)
                return fail(errno);
        }
    }
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (failCommit)
        return fail(EIO);
    if (std::rename(tempPath.c_str(), targetPath.c_str()) != 0)
        return fail(errno);
    tempPath.clear();
    committed = true;
    // The folder's entry is flushed as well where the file system allows it;
    // the rename is done by then and cannot be taken back.
    const int dir = ::open(FolderOf(targetPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFileWriter::Discard()
{
    if (fd >= 0) {
        ::close(fd); // an unnamed file goes with its last descriptor
        fd = -1;
    }
    if (!tempPath.empty()) {
        ::unlink(tempPath.c_str());
        tempPath.clear();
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
