// Preloaded (LD_PRELOAD) into a test process: the calls that give a file its
// rights fail as on file systems that do not keep them (FAT, FUSE, network
// drives). pointry_refuse_right("mode" | "owner" | "acl" | "attribute" |
// "unnamed", errno) makes fchmod, fchown, the ACL's and the "user."
// attributes' fsetxattr and fremovexattr, or openat with O_TMPFILE, fail with
// that errno from then on; 0 lets them through again.
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace {
int modeError = 0, ownerError = 0, aclError = 0, attributeError = 0, unnamedError = 0;

template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int Refused(int error)
{
    errno = error;
    return -1;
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
    if (unnamedError != 0 && (flags & O_TMPFILE) == O_TMPFILE)
        return Refused(unnamedError);
    return Next<int (*)(int, const char*, int, ...)>("openat")(dir, path, flags, mode);
}
// What the program calls where files have 64-bit offsets (the same call here).
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));
}
