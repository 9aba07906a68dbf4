#include "SafeFileWriter.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
long long failAfterBytes = -1;
bool failCommit = false;
bool failSync = false;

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

std::string ResolveTarget(const std::string& path)
{
    // Writing through a symbolic link replaces the file it points to, not the link.
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved))
            return resolved;
    }
    return path;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

void SafeFileWriter::SetFailureAfterBytes(long long bytes) { failAfterBytes = bytes; }
void SafeFileWriter::SetFailCommit(bool fail) { failCommit = fail; }
void SafeFileWriter::SetFailSync(bool fail) { failSync = fail; }

bool SafeFileWriter::MayReplace(const std::string& path)
{
    // The rename would replace a file we may not write: refuse, as a plain
    // write to it would be refused. A file that does not exist yet is fine.
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

SafeFileWriter::SafeFileWriter(const wxString& target) : target(target)
{
    const wxScopedCharBuffer name = target.fn_str();
    targetPath = ResolveTarget(name.data() ? std::string(name.data()) : std::string());
}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed)
        Discard();
}

bool SafeFileWriter::Open()
{
    Discard();
    failed = false;
    committed = false;
    if (targetPath.empty() || targetPath.back() == '/') {
        failed = true;
        return false;
    }
    if (!MayReplace(targetPath)) {
        failed = true;
        return false;
    }
    const auto slash = targetPath.find_last_of('/');
    const std::string base = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);
    std::string pattern = FolderOf(targetPath) + "/." + base + ".XXXXXX";
    fd = mkstemp(pattern.data());
    if (fd < 0) {
        failed = true;
        return false;
    }
    tempPath = pattern;
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (fd < 0 || failed) {
        failed = true;
        return false;
    }
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        size_t chunk = size;
        if (failAfterBytes >= 0) {
            if (failAfterBytes == 0) {
                failed = true;
                return false;
            }
            if (static_cast<long long>(chunk) > failAfterBytes)
                chunk = static_cast<size_t>(failAfterBytes);
        }
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            failed = true;
            return false;
        }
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
    if (fd < 0 || failed || failCommit) {
        Discard();
        return false;
    }
    // The new file keeps the old one's permissions, or gets the usual ones.
    struct stat st;
    mode_t mode;
    if (stat(targetPath.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = fchmod(fd, mode) == 0;
    ok = ok && SyncFile(fd) == 0; // data that never reached the disk is a failed save
    ok = ::close(fd) == 0 && ok;
    fd = -1;
    if (!ok || std::rename(tempPath.c_str(), targetPath.c_str()) != 0) {
        failed = true;
        Discard();
        return false;
    }
    tempPath.clear();
    committed = true;
    // The folder's entry is flushed as well where the file system allows it;
    // the rename is done by then and cannot be taken back.
    const int dir = ::open(FolderOf(targetPath).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

void SafeFileWriter::Discard()
{
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!tempPath.empty()) {
        ::unlink(tempPath.c_str());
        tempPath.clear();
    }
}

bool SaveFileSafely(const wxString& target, const std::string& bytes)
{
    SafeFileWriter writer(target);
    return writer.Open() && writer.Write(bytes) && writer.Commit();
}

size_t SafeFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!writer.Write(buffer, size)) {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}
