#include "SafeFileWriter.h"

#include "FileRights.h"
#include "SaveFaults.h"

#include <wx/log.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {
// Whether a fault a test planted is there (see SaveFaults).
template <typename Field> bool Planted(Field SaveFaults::*field)
{
    const SaveFaults* faults = SaveFaults::Planted();
    return faults && faults->*field;
}

void Step(const char* name)
{
    if (const SaveFaults* faults = SaveFaults::Planted(); faults && faults->step)
        faults->step(name);
}

// Flushes the file's data to the disk unless the save asked for none; a
// planted fault makes it fail as a failing disk or network share does.
int SyncFile(int fd, SaveDurability durability)
{
    if (Planted(&SaveFaults::failSync)) {
        errno = EIO;
        return -1;
    }
    return durability == SaveDurability::Flushed ? fsync(fd) : 0;
}

const char* const keptMark = ".saving-";
const char* const earlierMark = ".earlier-";
// Where the copy kept while a file is written in place records that file as
// it found it: "INODE SIZE".
const char* const recordName = "user.pointry-sync.wrote-into";
// Random names tried, each taken already (EEXIST), before a save gives up.
const int nameTries = 100;
// The block a file's bytes are copied in.
const size_t copyBlock = 1 << 20;

// NAME cut so that it fits in room bytes, never inside a UTF-8 sequence.
std::string NameStem(const std::string& base, long room)
{
    size_t keep = std::min(base.size(), room > 0 ? static_cast<size_t>(room) : 0);
    while (keep > 0 && keep < base.size() &&
           (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80)
        --keep;
    return base.substr(0, keep);
}

// What a name beside the target is: the hidden ".NAME.XXXXXX" of a file
// that is renamed over the target, "NAME.saving-XXXXXX", the copy kept while
// the target is written in place, a name a user sees beside the file, or
// "NAME.earlier-XXXXXX", such a copy once a later save completed the file.
enum class Beside
{
    Hidden,
    Kept,
    Earlier
};

// The name before the six random characters; NAME is shortened so that the
// whole fits in nameMax bytes.
std::string NameBefore(const std::string& base, long nameMax, Beside kind)
{
    const char* mark = kind == Beside::Kept ? keptMark : earlierMark;
    const long length = static_cast<long>(std::strlen(mark));
    return kind == Beside::Hidden ? "." + NameStem(base, nameMax - 8) + "."
                                  : NameStem(base, nameMax - length - 6) + mark;
}

// A name of that kind with six random characters.
std::string TemporaryName(const std::string& base, long nameMax, Beside kind)
{
    thread_local std::mt19937 random(static_cast<unsigned>(
        std::random_device{}() ^ static_cast<unsigned>(getpid()) ^
        static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())));
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = NameBefore(base, nameMax, kind);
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

bool SafeFileWriter::MayReplace(const std::string& path)
{
    return !SaveTarget::Find(path).Refused();
}

namespace {
// Whether name is stem followed by six letters or digits, as TemporaryName makes.
bool MadeFrom(const std::string& name, const std::string& stem)
{
    return name.size() == stem.size() + 6 && name.compare(0, stem.size(), stem) == 0 &&
           std::all_of(name.end() - 6, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}
} // namespace

SafeFileWriter::Leftovers SafeFileWriter::LeftBeside(const wxString& name)
{
    Leftovers left;
    SaveTarget found = SaveTarget::Find(name);
    const int checked = found.TakeFolder();
    const int listed = checked < 0 ? -1 : openat(checked, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (checked >= 0)
        ::close(checked);
    DIR* folder = listed < 0 || found.base.empty() ? nullptr : fdopendir(listed);
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return left;
    }
    long nameMax = fpathconf(dirfd(folder), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    // The names that saves give beside this file.
    const std::string copyStem = NameBefore(found.base, nameMax, Beside::Kept);
    const std::string earlierStem = NameBefore(found.base, nameMax, Beside::Earlier);
    const std::string partialStem = NameBefore(found.base, nameMax, Beside::Hidden);
    const auto path = [&](const std::string& entry) {
        return wxString((found.folder + "/" + entry).c_str(), *wxConvFileName);
    };
    while (const dirent* entry = readdir(folder)) {
        const std::string entryName = entry->d_name;
        if (MadeFrom(entryName, copyStem))
            left.copies.push_back(path(entryName));
        else if (MadeFrom(entryName, earlierStem))
            left.earlier.push_back(path(entryName));
        else if (MadeFrom(entryName, partialStem))
            left.partials.push_back(path(entryName));
    }
    closedir(folder);
    std::sort(left.copies.begin(), left.copies.end());
    std::sort(left.earlier.begin(), left.earlier.end());
    std::sort(left.partials.begin(), left.partials.end());
    return left;
}

SafeFileWriter::SafeFileWriter(const wxString& target, SaveDurability durability)
    : target(target), durability(durability)
{
}

wxString SafeFileWriter::LeftCopy() const
{
    return keptName.empty() ? wxString()
                            : wxString((folderPath + "/" + keptName).c_str(), *wxConvFileName);
}

wxString SafeFileWriter::LeftCopyReason() const
{
    return committed && keptError != 0 ? wxSysErrorMsgStr(static_cast<unsigned long>(keptError))
                                       : wxString();
}

SafeFileWriter::~SafeFileWriter()
{
    if (!committed)
        Discard();
}

wxString SafeFileWriter::FailureReason() const
{
    wxString reason = refusal;
    if (reason.empty() && error != 0)
        reason = psFileCommon::SaveFailureReason(failedStep, error, look, base, needed);
    if (failed && !keptName.empty())
        reason += "\nThe new text is kept whole in:\n" +
                  wxString((folderPath + "/" + keptName).c_str(), *wxConvFileName);
    return reason;
}

bool SafeFileWriter::Fail(int code)
{
    if (!failed) {
        error = code;
        failedStep = step;
        look = psFileCommon::LookAtFileSystem(dir); // while what failed still takes its room
    }
    failed = true;
    return false;
}

// A new hidden ".NAME.XXXXXX" in the folder, made as any new file is (0666
// less the umask, or as the folder's default ACL says), which newMode keeps.
// For a target that exists it shows nothing to others until the commit gives
// it the old file's mode, or newMode back when the target is gone by then.
// -1 with errno when none could be made.
int SafeFileWriter::CreateNamed(bool targetExists)
{
    for (int tries = 0;; ++tries) {
        const std::string name = TemporaryName(base, nameMax, Beside::Hidden);
        const int made = openat(dir, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
        if (made < 0) {
            if (errno != EEXIST || tries >= nameTries)
                return -1;
            continue;
        }
        tempName = name;
        struct stat st;
        if (fstat(made, &st) != 0 ||
            (targetExists && !FileRightsRule::SetMode(made, st.st_mode & 0700))) {
            const int code = errno;
            ::close(made);
            unlinkat(dir, tempName.c_str(), 0);
            tempName.clear();
            errno = code;
            return -1;
        }
        newMode = st.st_mode & 07777;
        return made;
    }
}

bool SafeFileWriter::Open()
{
    Discard();
    step = psFileCommon::SaveStep::Open;
    needed = 0;
    failed = refused = committed = false;
    keptName.clear();
    keptError = 0;
    earlierCopies.clear();
    record.clear();
    refusal.clear();
    error = 0;
    SaveTarget found = SaveTarget::Find(target);
    folderPath = found.folder;
    base = found.base;
    if (found.Refused()) {
        refused = found.WrongKind();
        refusal = found.Reason();
        return Fail(found.error);
    }
    // Everything from here on is made in the folder that was checked.
    dir = found.TakeFolder();
    Step("resolved");
    nameMax = fpathconf(dir, _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    // Both are made as any new file is, with 0666 less the umask or as the
    // folder's default ACL says. The unnamed file gets its name through /proc
    // when it is complete.
    if (!Planted(&SaveFaults::namedTemporary) && access("/proc/self/fd", X_OK) == 0) {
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
    fd = CreateNamed(found.exists);
    if (fd < 0)
        return Fail(errno);
    Step("opened");
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size)
{
    if (fd < 0 || failed)
        return Fail(EBADF);
    step = psFileCommon::SaveStep::Write;
    const char* p = static_cast<const char*>(data);
    SaveFaults* faults = SaveFaults::Planted();
    long long* room = faults && faults->failAfterBytes >= 0 ? &faults->failAfterBytes : nullptr;
    while (size > 0) {
        size_t chunk = size;
        if (room) {
            if (*room == 0)
                return Fail(ENOSPC);
            if (static_cast<long long>(chunk) > *room)
                chunk = static_cast<size_t>(*room);
        }
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            needed = size;
            return Fail(errno);
        }
        if (n == 0)
            return Fail(EIO);
        if (room)
            *room -= n;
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

// Gives the complete unnamed file a name in the folder: the target's own when
// there is nothing there yet (atTarget), else a hidden temporary one, or the
// copy's name when the target is written in place.
bool SafeFileWriter::NameUnnamed(bool targetExists, bool inPlace, bool& atTarget)
{
    const std::string proc = FileRightsRule::ThroughProc(fd);
    const auto link = [&](const std::string& name) {
        if (Planted(&SaveFaults::linkRefused)) {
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
        const std::string name =
            TemporaryName(base, nameMax, inPlace ? Beside::Kept : Beside::Hidden);
        if (link(name) == 0) {
            tempName = name;
            return true;
        }
        if (errno != EEXIST || tries >= nameTries)
            return false;
    }
}

namespace {
// Every byte of from into to at the same places, from the start; false with
// errno when a read or write fails. The step, when given, is named after
// each block.
bool CopyBytes(int from, int to, const char* step = nullptr)
{
    std::vector<char> buffer(copyBlock);
    for (off_t at = 0;;) {
        const ssize_t got = pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        for (ssize_t put = 0; put < got;) {
            const ssize_t n =
                pwrite(to, buffer.data() + put, static_cast<size_t>(got - put), at + put);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n == 0)
                    errno = EIO;
                return false;
            }
            put += n;
        }
        at += got;
        if (step)
            Step(step);
    }
}

} // namespace

// The unnamed file could not be linked: its bytes go to a named temporary
// file, which takes its place.
bool SafeFileWriter::MoveToNamed(bool targetExists)
{
    const int named = CreateNamed(targetExists);
    if (named < 0)
        return false;
    const int from = fd;
    fd = named; // a failure from here on removes the named file
    unnamed = false;
    const bool copied = CopyBytes(from, named);
    const int code = errno;
    ::close(from);
    errno = code;
    return copied;
}

// What is at the target now, read from a descriptor of it, and how the
// complete file takes its place: renamed over it, or written into it where
// the renamed file would not keep the old one's owner and group, or would
// leave its other hard links with the old text.
bool SafeFileWriter::Decide(Plan& plan)
{
    const int old = openat(dir, base.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (old < 0) {
        if (errno != ENOENT)
            return Abandon(errno);
        return true;
    }
    const bool read = plan.old.Read(old);
    const int code = errno;
    ::close(old);
    if (!read)
        return Abandon(code);
    plan.exists = true;
    const mode_t mode = plan.old.st.st_mode;
    if (!S_ISREG(mode)) {
        refused = true;
        refusal = S_ISDIR(mode) ? wxSysErrorMsgStr(EISDIR) : wxString("Not a regular file");
        return Abandon(S_ISDIR(mode) ? EISDIR : 0);
    }
    step = psFileCommon::SaveStep::Owner;
    switch (FileRightsRule::GiveOwner(fd, plan.old.st.st_uid, plan.old.st.st_gid)) {
    case FileRightsRule::Owner::Failed:
        return Abandon(errno);
    case FileRightsRule::Owner::NotAllowed:
        plan.inPlace = true;
        break;
    default: // given, or the file system keeps no owners
        plan.inPlace = plan.old.st.st_nlink > 1;
        break;
    }
    return true;
}

// The rights the temporary file has when it is complete: the old file's when
// it replaces it; when it is the copy kept beside a file written in place,
// that file's group, mode and ACL, so that whoever may read the file may read
// the copy (without the group where this user may not give it, and then
// without the group's bits); those of any new file when there is no target.
bool SafeFileWriter::TakeRights(const Plan& plan)
{
    if (plan.exists && !plan.inPlace) {
        if (!FileRightsRule::SetMode(fd, plan.old.st.st_mode & 07777))
            return false;
        FileRightsRule::SetAcl(fd, plan.old);
        FileRightsRule::SetAttributes(fd, plan.old);
        return true;
    }
    if (plan.exists) {
        const bool group = FileRightsRule::GiveGroup(fd, plan.old.st.st_gid);
        const mode_t mode = plan.old.st.st_mode & (group ? 0777 : 0707);
        if (!FileRightsRule::SetMode(fd, mode))
            return false;
        if (group)
            FileRightsRule::SetAcl(fd, plan.old);
        return true;
    }
    return unnamed || FileRightsRule::SetMode(fd, newMode);
}

namespace {
// Renames from to to in the folder unless to is there (EEXIST).
int RenameNoReplace(int dir, const std::string& from, const std::string& to)
{
    const int moved = renameat2(dir, from.c_str(), dir, to.c_str(), RENAME_NOREPLACE);
    if (moved == 0 || errno != EINVAL)
        return moved;
    struct stat st; // a file system without that flag
    return fstatat(dir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
               ? (errno = EEXIST, -1)
               : renameat(dir, from.c_str(), dir, to.c_str());
}
} // namespace

// The named file becomes the copy kept beside a file written in place: from
// its hidden name to "NAME.saving-XXXXXX".
bool SafeFileWriter::ShowKeptCopy()
{
    for (int tries = 0;; ++tries) {
        const std::string name = TemporaryName(base, nameMax, Beside::Kept);
        if (RenameNoReplace(dir, tempName, name) == 0) {
            tempName = name;
            return true;
        }
        if (errno != EEXIST || tries >= nameTries)
            return false;
    }
}

// The copy kept while the target is written in place records the target as
// it found it, so that a later look can tell whether a save completed the
// file after the copy was left (see RecordOf). Where the file system holds
// no such attribute, the copy has no record.
void SafeFileWriter::RecordTarget()
{
    if (!record.empty())
        fsetxattr(fd, recordName, record.data(), record.size(), 0);
}

bool SafeFileWriter::RecordOf(const wxString& copy, CopyRecord& record)
{
    const wxScopedCharBuffer path = copy.fn_str();
    char text[64];
    const ssize_t n = path.data() ? getxattr(path.data(), recordName, text, sizeof text - 1) : -1;
    if (n <= 0)
        return false;
    text[n] = '\0';
    unsigned long long ino = 0;
    long long size = 0, seconds = 0, nanoseconds = 0;
    if (std::sscanf(text, "%llu %lld %lld %lld", &ino, &size, &seconds, &nanoseconds) != 4 ||
        size < 0)
        return false;
    record.ino = static_cast<ino_t>(ino);
    record.size = static_cast<off_t>(size);
    record.modified = {static_cast<time_t>(seconds), static_cast<long>(nanoseconds)};
    return true;
}

// Gives the complete file its name in the folder (see NameUnnamed). Where
// linking is refused, the bytes are written once more, to a named file,
// which takes the same owner and rights and is flushed in turn. The copy
// kept beside a file written in place gets its visible name.
bool SafeFileWriter::GiveName(const Plan& plan, bool& atTarget)
{
    atTarget = false;
    step = psFileCommon::SaveStep::Name;
    if (unnamed && NameUnnamed(plan.exists, plan.inPlace, atTarget)) {
        Step("linked");
        return true;
    }
    if (unnamed) {
        if (!MoveToNamed(plan.exists))
            return false;
        if (plan.exists && !plan.inPlace) {
            const auto owner =
                FileRightsRule::GiveOwner(fd, plan.old.st.st_uid, plan.old.st.st_gid);
            if (owner == FileRightsRule::Owner::Failed ||
                owner == FileRightsRule::Owner::NotAllowed)
                return false;
        }
        if (plan.inPlace)
            RecordTarget();
        if (!TakeRights(plan) || SyncFile(fd, durability) != 0)
            return false;
    }
    return !plan.inPlace || ShowKeptCopy();
}

bool SafeFileWriter::Commit()
{
    if (fd < 0 || failed)
        return Abandon(EBADF);
    using psFileCommon::SaveStep;
    step = SaveStep::ReadOld;
    Plan plan;
    if (!Decide(plan))
        return false;
    step = SaveStep::Rights;
    if (!TakeRights(plan))
        return Abandon(errno);
    if (plan.inPlace && !OpenInPlace(plan))
        return false;
    step = SaveStep::Flush;
    if (SyncFile(fd, durability) != 0) // data that never reached the disk is a failed save
        return Abandon(errno);
    Step("synced");
    step = SaveStep::Rename;
    if (Planted(&SaveFaults::failCommit))
        return Abandon(EIO);
    bool atTarget = false;
    if (!GiveName(plan, atTarget))
        return Abandon(errno);
    if (plan.inPlace)
        return WriteInPlace();
    step = SaveStep::Flush;
    if (!unnamed) {
        const int closed = ::close(fd);
        fd = -1;
        if (closed != 0)
            return Abandon(errno);
    }
    step = SaveStep::Rename;
    if (!atTarget) {
        if (renameat(dir, tempName.c_str(), dir, base.c_str()) != 0)
            return Abandon(errno);
        tempName.clear();
        Step("renamed");
    }
    return Committed();
}

// Opens the old file to be written into (as Decide found it) and takes the
// room for the whole new text in it first, so that a full disk leaves the
// old text whole. The copy, not yet named, then records the old file as it
// stands (see RecordOf).
bool SafeFileWriter::OpenInPlace(const Plan& plan)
{
    struct stat mine, now;
    step = psFileCommon::SaveStep::InPlace;
    if (fstat(fd, &mine) != 0)
        return Abandon(errno);
    needed = static_cast<unsigned long long>(mine.st_size);
    into = openat(dir, base.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (into < 0 || fstat(into, &now) != 0)
        return Abandon(errno);
    if (now.st_dev != plan.old.st.st_dev || now.st_ino != plan.old.st.st_ino)
        return Abandon(EAGAIN); // another file took its name meanwhile
    if (mine.st_size > 0 && fallocate(into, FALLOC_FL_KEEP_SIZE, 0, mine.st_size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return Abandon(errno);
    if (fstat(into, &now) != 0)
        return Abandon(errno);
    record = std::to_string(now.st_ino) + " " + std::to_string(static_cast<long long>(now.st_size)) +
             " " + std::to_string(static_cast<long long>(now.st_mtim.tv_sec)) + " " +
             std::to_string(static_cast<long long>(now.st_mtim.tv_nsec));
    RecordTarget();
    return true;
}

// The complete copy's bytes into the old file (opened by OpenInPlace),
// which is then truncated to their length and flushed; the copy is removed
// only then. Once the old text is being overwritten, a failure keeps the copy
// and says where it is.
bool SafeFileWriter::WriteInPlace()
{
    struct stat mine, now, named;
    step = psFileCommon::SaveStep::InPlace;
    if (fstat(fd, &mine) != 0 || fstat(into, &now) != 0)
        return Abandon(errno);
    if (fstatat(dir, base.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != now.st_dev || named.st_ino != now.st_ino)
        return Abandon(EAGAIN); // another file took its name meanwhile
    bool written = CopyBytes(fd, into, "rewriting");
    if (written) {
        Step("rewritten");
        written = ftruncate(into, mine.st_size) == 0;
    }
    if (written) {
        Step("truncated");
        written = SyncFile(into, durability) == 0;
    }
    int code = errno;
    const int closed = ::close(into);
    into = -1;
    if (closed != 0 && written) {
        written = false;
        code = errno;
    }
    if (!written) {
        keptName = tempName; // the only whole copy of the new text now
        tempName.clear();
        return Abandon(code);
    }
    Step("flushed");
    if (unlinkat(dir, tempName.c_str(), 0) != 0) {
        keptName = tempName; // the same text as the file now
        keptError = errno;
    }
    tempName.clear();
    return Committed();
}

// Fails the save and drops what it made (see Discard).
bool SafeFileWriter::Abandon(int code)
{
    Fail(code);
    Discard();
    return false;
}

// After a complete save: the copies that earlier saves written in place left
// beside the file hold an earlier text now. Each is renamed to say so
// ("NAME.earlier-XXXXXX", its random part kept); a copy that cannot be
// renamed keeps its name. This save's own copy, which it could not remove,
// holds the file's text and stays as it is.
void SafeFileWriter::MarkEarlierCopies()
{
    const int listed = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listed < 0 ? nullptr : fdopendir(listed);
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    const std::string copyStem = NameBefore(base, nameMax, Beside::Kept);
    const std::string earlierStem = NameBefore(base, nameMax, Beside::Earlier);
    std::vector<std::string> copies;
    while (const dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (MadeFrom(name, copyStem) && name != keptName)
            copies.push_back(name);
    }
    closedir(folder);
    std::sort(copies.begin(), copies.end());
    for (const std::string& copy : copies) {
        const std::string earlier = earlierStem + copy.substr(copy.size() - 6);
        const bool renamed = RenameNoReplace(dir, copy, earlier) == 0;
        earlierCopies.push_back(
            wxString((folderPath + "/" + (renamed ? earlier : copy)).c_str(), *wxConvFileName));
    }
}

// The end of a save that succeeded.
bool SafeFileWriter::Committed()
{
    committed = true;
    MarkEarlierCopies();
    // The file now in place (written in place: the copy, removed already).
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    // The folder's entry is flushed as well where the file system allows it;
    // the save is done by then and cannot be taken back.
    const int flush = durability == SaveDurability::Flushed
                          ? openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                          : -1;
    if (flush >= 0) {
        SyncFile(flush, durability);
        ::close(flush);
    }
    ::close(dir);
    dir = -1;
    Step("committed");
    return true;
}

void SafeFileWriter::Discard()
{
    if (into >= 0) {
        ::close(into);
        into = -1;
    }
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
