#include "FileReading.h"

#include <wx/log.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace psFileCommon {

namespace {
// Why something that is no regular file cannot be read as one.
wxString NotAFileReason(mode_t mode)
{
    if (S_ISDIR(mode))
        return wxSysErrorMsgStr(EISDIR);
    if (S_ISFIFO(mode))
        return "It is a named pipe (FIFO), not a regular file.";
    if (S_ISSOCK(mode))
        return "It is a socket, not a regular file.";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "It is a device, not a regular file.";
    return "It is not a regular file.";
}
} // namespace

FILE* OpenForReading(const wxString& path, wxString& reason)
{
    reason.clear();
    const wxScopedCharBuffer name = path.fn_str();
    if (!name.data() || !*name.data()) {
        reason = wxSysErrorMsgStr(ENOENT);
        return nullptr;
    }
    // What is there is learnt first without opening it (O_PATH), since opening
    // a device acts on it (a tape rewinds, a serial line raises DTR) and a FIFO
    // would wait for a writer. Only a regular file is then opened, that very
    // one, through its descriptor.
    const int probe = open(name.data(), O_PATH | O_CLOEXEC);
    struct stat st;
    if (probe < 0 || fstat(probe, &st) != 0) {
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
        if (probe >= 0)
            close(probe);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = NotAFileReason(st.st_mode);
        close(probe);
        return nullptr;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(probe);
    const bool proc = access("/proc/self/fd", X_OK) == 0;
    // Without /proc the path is opened again, without waiting, and must be the same file.
    const int fd = proc ? open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)
                        : open(name.data(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    const int error = errno;
    close(probe);
    struct stat opened;
    if (fd < 0)
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(error));
    else if (fstat(fd, &opened) != 0)
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    else if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        reason = NotAFileReason(opened.st_mode & ~S_IFMT); // another file took its place
    else if (!proc && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    else if (FILE* file = fdopen(fd, "rb"))
        return file;
    else
        reason = wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    if (fd >= 0)
        close(fd);
    return nullptr;
}

wxString MissingFileReason(const wxString& path)
{
    const wxScopedCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || !*name.data())
        return wxSysErrorMsgStr(ENOENT);
    if (stat(name.data(), &st) != 0)
        return wxSysErrorMsgStr(static_cast<unsigned long>(errno));
    return S_ISDIR(st.st_mode) ? wxSysErrorMsgStr(EISDIR) : wxString();
}

wxString NotRegularFileReason(const wxString& path)
{
    const wxScopedCharBuffer name = path.fn_str();
    struct stat st;
    if (!name.data() || !*name.data() || stat(name.data(), &st) != 0 || S_ISREG(st.st_mode) ||
        S_ISDIR(st.st_mode))
        return wxString();
    return NotAFileReason(st.st_mode);
}

} // namespace psFileCommon
