// Preloaded (LD_PRELOAD) into a test process: the calls that give a file its
// rights fail as on file systems that do not keep them (FAT, FUSE, network
// drives). pointry_refuse_right("mode" | "owner" | "acl" | "attribute" |
// "unnamed", errno) makes fchmod, fchown, the ACL's and the "user."
// attributes' fsetxattr and fremovexattr, or openat with O_TMPFILE, fail with
// that errno from then on; 0 lets them through again.
// pointry_refuse_right("no space", errno) makes writes, flushes and room
// taken that fail with ENOSPC fail with that errno instead, as a FUSE FAT
// driver (EPERM) or a share (EIO) answers for a full disk.
// pointry_refuse_right("fat names", errno) makes every file system look like
// FAT: fstatfs says so, unnamed files are refused (EOPNOTSUPP), and making,
// linking or renaming to a name with a character FAT cannot hold fails with
// that errno.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
int modeError = 0, ownerError = 0, aclError = 0, attributeError = 0, unnamedError = 0;
int noSpaceError = 0, fatNamesError = 0;

template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int Refused(int error)
{
    errno = error;
    return -1;
}

// A call's result, with ENOSPC turned into the full disk's other code.
template <typename T> T FullAs(T result)
{
    if (result < 0 && errno == ENOSPC && noSpaceError != 0)
        errno = noSpaceError;
    return result;
}

// The last component of path holds a character FAT cannot hold.
bool NotFatName(const char* path)
{
    const char* name = std::strrchr(path, '/');
    return std::strpbrk(name ? name + 1 : path, "\\:*?\"<>|") != nullptr;
}

int ErrorFor(const char* attribute)
{
    return std::strcmp(attribute, "system.posix_acl_access") == 0 ? aclError
           : std::strncmp(attribute, "user.", 5) == 0             ? attributeError
                                                                  : 0;
}

} // namespace

extern "C" {
void pointry_refuse_right(const char* right, int error)
{
    int* which = std::strcmp(right, "mode") == 0      ? &modeError
                 : std::strcmp(right, "owner") == 0   ? &ownerError
                 : std::strcmp(right, "acl") == 0     ? &aclError
                 : std::strcmp(right, "unnamed") == 0 ? &unnamedError
                 : std::strcmp(right, "no space") == 0 ? &noSpaceError
                 : std::strcmp(right, "fat names") == 0 ? &fatNamesError
                                                      : &attributeError;
    *which = error;
}

int fchmod(int fd, mode_t mode)
{
    return modeError ? Refused(modeError) : Next<int (*)(int, mode_t)>("fchmod")(fd, mode);
}

int fchown(int fd, uid_t uid, gid_t gid)
{
    return ownerError ? Refused(ownerError)
                      : Next<int (*)(int, uid_t, gid_t)>("fchown")(fd, uid, gid);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    if (const int error = ErrorFor(name))
        return Refused(error);
    return Next<int (*)(int, const char*, const void*, size_t, int)>("fsetxattr")(fd, name, value,
                                                                                  size, flags);
}

int fremovexattr(int fd, const char* name)
{
    if (const int error = ErrorFor(name))
        return Refused(error);
    return Next<int (*)(int, const char*)>("fremovexattr")(fd, name);
}

int openat(int dir, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode =
        (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
    va_end(args);
    if ((flags & O_TMPFILE) == O_TMPFILE && (unnamedError != 0 || fatNamesError != 0))
        return Refused(unnamedError != 0 ? unnamedError : EOPNOTSUPP);
    if (fatNamesError != 0 && (flags & O_CREAT) && NotFatName(path))
        return Refused(fatNamesError);
    return FullAs(Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode));
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (fatNamesError != 0 && NotFatName(to))
        return Refused(fatNamesError);
    return FullAs(Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from,
                                                                                 toDir, to, flags));
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    if (fatNamesError != 0 && NotFatName(to))
        return Refused(fatNamesError);
    return FullAs(
        Next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to));
}

int fstatfs(int fd, struct statfs* fs)
{
    const int result = Next<int (*)(int, struct statfs*)>("fstatfs")(fd, fs);
    if (result == 0 && fatNamesError != 0)
        fs->f_type = 0x4d44; // vfat's and msdos's
    return result;
}

ssize_t write(int fd, const void* data, size_t size)
{
    return FullAs(Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, data, size));
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    return FullAs(Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite")(fd, data, size, at));
}

int fallocate(int fd, int mode, off_t at, off_t length)
{
    return FullAs(Next<int (*)(int, int, off_t, off_t)>("fallocate")(fd, mode, at, length));
}

int fsync(int fd) { return FullAs(Next<int (*)(int)>("fsync")(fd)); }
// What the program calls where files have 64-bit offsets (the same call here).
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));
int fstatfs64(int fd, struct statfs64* fs) __attribute__((alias("fstatfs")));
ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) __attribute__((alias("pwrite")));
int fallocate64(int fd, int mode, off_t at, off_t length) __attribute__((alias("fallocate")));
}
