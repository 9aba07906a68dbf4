#include "Pointry.h"
#include "SafeFileWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/txtstrm.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
size_t FilesIn(const wxString& dir)
{
    wxArrayString names;
    return wxDir::GetAllFiles(dir, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}

std::string Native(const wxString& path) { return std::string(path.fn_str()); }

// Whether the folder's file system makes unnamed files (O_TMPFILE).
bool UnnamedFilesIn(const wxString& dir)
{
    const int fd = open(Native(dir).c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

// Saves use the named temporary file while it lives.
class ScopedNamedTemporary
{
public:
    explicit ScopedNamedTemporary(bool named = true) { SafeFileWriter::SetUnnamedTemporary(!named); }
    ~ScopedNamedTemporary() { SafeFileWriter::SetUnnamedTemporary(true); }
};

// Everything under folder, sorted, one line each: "name: text" for a regular
// file, "name -> target" for a link, "name/" for a folder (its entries follow
// as "name/entry"), "name: FIFO" and "name: char 1,3" for the special files.
std::vector<std::string> Listing(const std::string& folder, const std::string& prefix = "")
{
    std::vector<std::string> lines;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return {"cannot list " + folder};
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            lines.push_back(prefix + name + ": gone");
        } else if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = readlink(path.c_str(), target, sizeof target);
            lines.push_back(prefix + name + " -> " + std::string(target, n > 0 ? n : 0));
        } else if (S_ISDIR(st.st_mode)) {
            lines.push_back(prefix + name + "/");
            for (const std::string& line : Listing(path, prefix + name + "/"))
                lines.push_back(line);
        } else if (S_ISFIFO(st.st_mode)) {
            lines.push_back(prefix + name + ": FIFO");
        } else if (S_ISCHR(st.st_mode)) {
            lines.push_back(prefix + name + ": char " + std::to_string(major(st.st_rdev)) + "," +
                            std::to_string(minor(st.st_rdev)));
        } else if (S_ISREG(st.st_mode)) {
            lines.push_back(prefix + name + ": " + ReadFileBytes(wxString(path.c_str(), *wxConvFileName)));
        } else {
            lines.push_back(prefix + name + ": other");
        }
    }
    closedir(dir);
    std::sort(lines.begin(), lines.end());
    return lines;
}
} // namespace

TEST(SafeFileWriter, WritesNewFileAndReplacesOldOne)
{
    TempDir dir;
    const wxString target = dir.Path("points.txt");
    ASSERT_TRUE(SaveFileSafely(target, "first\n"));
    EXPECT_EQ(ReadFileBytes(target), "first\n");
    ASSERT_TRUE(SaveFileSafely(target, "second\n"));
    EXPECT_EQ(ReadFileBytes(target), "second\n");
    EXPECT_EQ(FilesIn(dir.path()), 1u) << "no temporary file may be left behind";
}

TEST(SafeFileWriter, FailuresLeaveTheOldFileWhole)
{
    struct Case
    {
        const char* what;
        long long failAfter;
        bool failCommit; // after the temporary file got its name, just before the rename
        bool failSync;
        int error; // the failed call's errno, given as the reason
    };
    const Case cases[] = {
        {"first write fails", 0, false, false, ENOSPC},
        {"write fails part way", 5, false, false, ENOSPC},
        {"commit fails", -1, true, false, EIO},
        {"the flush to the disk fails", -1, false, true, EIO},
    };
    for (const bool named : {false, true}) {
        ScopedNamedTemporary temporary(named);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporary" : ", unnamed"));
            TempDir dir;
            const wxString target = dir.Path("trace.kml");
            ASSERT_TRUE(WriteFileBytes(target, "old contents"));
            wxString reason;
            {
                ScopedSaveFailure failure(c.failAfter, c.failCommit, c.failSync);
                EXPECT_FALSE(SaveFileSafely(target, "new contents that are longer", &reason));
            }
            EXPECT_EQ(reason, wxSysErrorMsgStr(c.error));
            EXPECT_EQ(ReadFileBytes(target), "old contents");
            EXPECT_EQ(FilesIn(dir.path()), 1u);
        }
    }
}

// The unnamed file appears in the folder only when it is complete; the named
// one (where the file system makes no unnamed files) is there from the start.
TEST(SafeFileWriter, TemporaryFileHasANameOnlyWhenComplete)
{
    TempDir dir;
    if (!UnnamedFilesIn(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system makes no unnamed files";
    const wxString target = dir.Path("big.geojson");
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed");
        ScopedNamedTemporary temporary(named);
        SafeFileWriter writer(target);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(std::string(100000, 'x')));
        EXPECT_EQ(FilesIn(dir.path()), named ? 2u : 1u);
        ASSERT_TRUE(writer.Commit());
        EXPECT_EQ(FilesIn(dir.path()), 1u);
        EXPECT_EQ(ReadFileBytes(target), std::string(100000, 'x'));
        EXPECT_TRUE(writer.FailureReason().empty());
    }
}

TEST(SafeFileWriter, MissingFolderFailsAtOpen)
{
    TempDir dir;
    SafeFileWriter writer(dir.Path("no/such/folder/file.txt"));
    EXPECT_FALSE(writer.Open());
    EXPECT_FALSE(writer.Write(std::string("x")));
    EXPECT_FALSE(writer.Commit());
}

TEST(SafeFileWriter, DiscardedWriterKeepsTarget)
{
    TempDir dir;
    const wxString target = dir.Path("a.json");
    ASSERT_TRUE(WriteFileBytes(target, "{}"));
    {
        SafeFileWriter writer(target);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(std::string("[1,2")));
    } // destroyed without Commit
    EXPECT_EQ(ReadFileBytes(target), "{}");
    EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(SafeFileWriter, KeepsPermissionsAndWritesThroughLinks)
{
    TempDir dir;
    const wxString target = dir.Path("real.txt");
    ASSERT_TRUE(WriteFileBytes(target, "old"));
    ASSERT_EQ(chmod(target.fn_str(), 0640), 0);
    const wxString link = dir.Path("link.txt");
    ASSERT_EQ(symlink(target.fn_str(), link.fn_str()), 0);
    ASSERT_TRUE(SaveFileSafely(link, "new"));
    EXPECT_EQ(ReadFileBytes(target), "new");
    struct stat st;
    ASSERT_EQ(lstat(link.fn_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat(target.fn_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(SafeFileWriter, TextStreamWritesUtf8WithUnixLineEnds)
{
    TempDir dir;
    const wxString target = dir.Path("text.txt");
    SafeFileWriter writer(target);
    ASSERT_TRUE(writer.Open());
    {
        SafeFileOutputStream stream(writer);
        wxTextOutputStream text(stream, wxEOL_UNIX);
        text << wxString::FromUTF8("Zürich\n") << wxString::FromUTF8("°C\n");
        stream.Close();
        EXPECT_TRUE(stream.IsOk());
    }
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(ReadFileBytes(target), "Z\xC3\xBCrich\n\xC2\xB0"
                                     "C\n");
}

namespace {
// Root may write any file: as root, the permission cases act as an ordinary user for
// their file checks while this lives (run as such a user, they need nothing).
class ScopedOrdinaryUser
{
public:
    ScopedOrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        dropped = setegid(65534) == 0 && seteuid(65534) == 0;
        if (!dropped)
            setegid(0);
    }
    ~ScopedOrdinaryUser()
    {
        if (dropped) {
            seteuid(0);
            setegid(0);
        }
    }
    bool Active() const { return geteuid() != 0; }

private:
    bool dropped = false;
};
} // namespace

TEST(SafeFileWriterPermissions, ReadOnlyTargetIsNotReplacedAsUser)
{
    TempDir dir;
    // The folder stays writable (a new file could be made there); the file is read-only.
    ASSERT_EQ(chmod(dir.path().fn_str(), 0777), 0);
    struct Case
    {
        const char* name;
        std::function<void(const wxString&)> save;
        std::vector<wxString> errors; // %s is the path
    };
    auto pointList = [](const wxString& path) {
        Pointry list;
        list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "A",
                                wxColour(255, 0, 0)));
        list.SaveData(path, "");
    };
    // One message each, with the system's reason.
    const Case cases[] = {
        {"plain.txt", [](const wxString& path) { EXPECT_FALSE(SaveFileSafely(path, "new")); }, {}},
        {"list.pointry", pointList, {"Error - Failed to open file:\n%s\nPermission denied"}},
        {"list.geojson", pointList, {"Error - Failed to open file:\n%s\nPermission denied"}},
        {"list.kml", pointList, {"Error Writing to File:\n%s\nPermission denied"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = dir.Path(c.name);
        ASSERT_TRUE(WriteFileBytes(path, "old"));
        ASSERT_EQ(chmod(path.fn_str(), 0444), 0);
        ScopedLogRecorder log;
        {
            ScopedOrdinaryUser user;
            if (!user.Active())
                GTEST_SKIP() << "cannot act as an ordinary user";
            EXPECT_FALSE(SafeFileWriter::MayReplace(std::string(path.fn_str())));
            c.save(path);
        }
        EXPECT_EQ(ReadFileBytes(path), "old");
        std::vector<wxString> expected;
        for (wxString e : c.errors) {
            e.Replace("%s", path);
            e.Replace("Permission denied", wxSysErrorMsgStr(EACCES));
            expected.push_back(e);
        }
        EXPECT_EQ(log.Errors(), expected);
    }
    EXPECT_EQ(FilesIn(dir.path()), 4u) << "no temporary file is left";
}

TEST(SafeFileWriter, MayReplaceNewAndWritableFiles)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("old.txt"), "x"));
    EXPECT_TRUE(SafeFileWriter::MayReplace(std::string(dir.Path("old.txt").fn_str())));
    EXPECT_TRUE(SafeFileWriter::MayReplace(std::string(dir.Path("new.txt").fn_str())));
}

TEST(SafeFileWriter, FailedFlushToDiskFailsEveryWriter)
{
    TempDir dir;
    for (const char* name : {"list.pointry", "list.kml", "list.geojson"}) {
        SCOPED_TRACE(name);
        const wxString path = dir.Path(name);
        ASSERT_TRUE(WriteFileBytes(path, "old"));
        Pointry list;
        list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "A",
                                wxColour(255, 0, 0)));
        ScopedLogRecorder log;
        {
            ScopedSaveFailure failure(-1, false, true);
            EXPECT_FALSE(list.SaveData(path, ""));
        }
        EXPECT_EQ(ReadFileBytes(path), "old");
        EXPECT_EQ(log.Errors(),
                  std::vector<wxString>{SaveFailureMessage("Error Writing to File:", path, EIO)});
    }
    EXPECT_EQ(FilesIn(dir.path()), 3u);
}

// ---- What the target is: only a regular file, or nothing, is ever replaced;
// links are followed to the file they name and stay links.

namespace {
struct Entry
{
    const char* name;
    char kind; // 'f' file holding text, 'l' link to text, 'p' FIFO, 'd' folder, 'c' null-device numbers
    const char* text;
};

// Makes the entries in dir; false (with a reason) when one cannot be made.
bool Make(const TempDir& dir, const std::vector<Entry>& entries, std::string& why)
{
    for (const Entry& e : entries) {
        const std::string path = Native(dir.Path(e.name));
        int made = 0;
        switch (e.kind) {
        case 'f': made = WriteFileBytes(dir.Path(e.name), e.text) ? 0 : -1; break;
        case 'l': made = symlink(e.text, path.c_str()); break;
        case 'p': made = mkfifo(path.c_str(), 0644); break;
        case 'd': made = mkdir(path.c_str(), 0755); break;
        // The null device's numbers, as a node of the test's own folder.
        case 'c': made = mknod(path.c_str(), S_IFCHR | 0644, makedev(1, 3)); break;
        }
        if (made != 0) {
            why = std::string("cannot make ") + e.name + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}
} // namespace

TEST(SafeFileWriterTargets, EachKindOfTarget)
{
    const char* const notRegular = "Not a regular file";
    struct Case
    {
        const char* what;
        std::vector<Entry> entries;
        const char* save; // the name saved to
        bool saved;
        wxString reason;
        std::vector<std::string> after; // the folder afterwards
        bool rootOnly;
    };
    const Case cases[] = {
        {"a FIFO", {{"fifo", 'p', ""}}, "fifo", false, notRegular, {"fifo: FIFO"}, false},
        {"a link to a FIFO",
         {{"fifo", 'p', ""}, {"link", 'l', "fifo"}},
         "link", false, notRegular, {"fifo: FIFO", "link -> fifo"}, false},
        {"a device node", {{"null", 'c', ""}}, "null", false, notRegular, {"null: char 1,3"}, true},
        {"a link to a device node",
         {{"null", 'c', ""}, {"link", 'l', "null"}},
         "link", false, notRegular, {"link -> null", "null: char 1,3"}, true},
        {"a folder", {{"maps", 'd', ""}}, "maps", false, wxSysErrorMsgStr(EISDIR), {"maps/"}, false},
        {"a link to a folder",
         {{"maps", 'd', ""}, {"link", 'l', "maps"}},
         "link", false, wxSysErrorMsgStr(EISDIR), {"link -> maps", "maps/"}, false},
        {"a dangling link", {{"link", 'l', "new.txt"}}, "link", true, "",
         {"link -> new.txt", "new.txt: new"}, false},
        {"a link chain through a subfolder",
         {{"real.txt", 'f', "old"}, {"sub", 'd', ""}, {"sub/l3", 'l', "../real.txt"},
          {"l2", 'l', "sub/l3"}, {"l1", 'l', "l2"}},
         "l1", true, "",
         {"l1 -> l2", "l2 -> sub/l3", "real.txt: new", "sub/", "sub/l3 -> ../real.txt"}, false},
        {"a dangling link chain",
         {{"sub", 'd', ""}, {"l2", 'l', "sub/new.txt"}, {"l1", 'l', "l2"}},
         "l1", true, "", {"l1 -> l2", "l2 -> sub/new.txt", "sub/", "sub/new.txt: new"}, false},
        {"a link to an existing file",
         {{"real.txt", 'f', "old"}, {"link", 'l', "real.txt"}},
         "link", true, "", {"link -> real.txt", "real.txt: new"}, false},
        {"a link loop",
         {{"a", 'l', "b"}, {"b", 'l', "a"}},
         "a", false, wxSysErrorMsgStr(ELOOP), {"a -> b", "b -> a"}, false},
        {"a regular file", {{"real.txt", 'f', "old"}}, "real.txt", true, "", {"real.txt: new"}, false},
        {"nothing yet", {}, "new.txt", true, "", {"new.txt: new"}, false},
    };
    for (const bool named : {false, true}) {
        ScopedNamedTemporary temporary(named);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporary" : ", unnamed"));
            if (c.rootOnly && geteuid() != 0)
                continue; // only root makes device nodes
            TempDir dir;
            std::string why;
            ASSERT_TRUE(Make(dir, c.entries, why)) << why;
            SafeFileWriter writer(dir.Path(c.save));
            const bool saved = writer.Open() && writer.Write(std::string("new")) && writer.Commit();
            EXPECT_EQ(saved, c.saved);
            EXPECT_EQ(writer.FailureReason(), c.reason);
            EXPECT_EQ(writer.TargetRefused(), c.reason == notRegular || c.reason == wxSysErrorMsgStr(EISDIR));
            EXPECT_EQ(Listing(Native(dir.path())), c.after);
        }
    }
}

// A link given by its full path is followed as well.
TEST(SafeFileWriterTargets, AbsoluteLink)
{
    TempDir dir;
    ASSERT_EQ(mkdir(Native(dir.Path("sub")).c_str(), 0755), 0);
    const std::string named = Native(dir.Path("sub/new.txt"));
    ASSERT_EQ(symlink(named.c_str(), Native(dir.Path("link")).c_str()), 0);
    ASSERT_TRUE(SaveFileSafely(dir.Path("link"), "new"));
    EXPECT_EQ(Listing(Native(dir.path())),
              (std::vector<std::string>{"link -> " + named, "sub/", "sub/new.txt: new"}));
}

// Through the program's writers a refused target gives one message: the
// open failure with the reason.
TEST(SafeFileWriterTargets, ProgramSavesGiveOneOpenFailureMessage)
{
    struct Case
    {
        const char* name;
        char kind;
        wxString reason;
    };
    const Case cases[] = {
        {"list.pointry", 'p', "Not a regular file"}, {"list.kml", 'p', "Not a regular file"},
        {"list.geojson", 'p', "Not a regular file"}, {"list.pointry", 'd', wxSysErrorMsgStr(EISDIR)},
        {"list.kml", 'd', wxSysErrorMsgStr(EISDIR)}, {"list.geojson", 'd', wxSysErrorMsgStr(EISDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.kind);
        TempDir dir;
        std::string why;
        ASSERT_TRUE(Make(dir, {{c.name, c.kind, ""}}, why)) << why;
        Pointry list;
        // A relative altitude would add the GeoJSON altitude warning after a written file.
        list.push_back(MapPoint(-33.5, 151.25, 20, MapPointType::Marked, "A", wxColour(255, 0, 0)));
        list.back().altMode = AltitudeMode::RelativeToGround;
        ScopedLogRecorder log;
        EXPECT_FALSE(list.SaveData(dir.Path(c.name), ""));
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error - Failed to open file:\n" +
                                                      dir.Path(c.name) + "\n" + c.reason});
        EXPECT_EQ(Listing(Native(dir.path())).size(), 1u);
    }
}

// ---- Owner, group and mode; hard links.

TEST(SafeFileWriter, RootKeepsTheOwnerGroupAndMode)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    // 04750: the mode is set after the owner, whose change clears the set-id bits.
    for (const mode_t mode : {mode_t(0640), mode_t(04750)}) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::to_string(mode) + (named ? ", named temporary" : ", unnamed"));
            ScopedNamedTemporary temporary(named);
            TempDir dir;
            const wxString path = dir.Path("users.kml");
            ASSERT_TRUE(WriteFileBytes(path, "old"));
            ASSERT_EQ(chown(Native(path).c_str(), 65534, 65534), 0); // nobody:nogroup
            ASSERT_EQ(chmod(Native(path).c_str(), mode), 0);
            ASSERT_TRUE(SaveFileSafely(path, "new"));
            struct stat st;
            ASSERT_EQ(stat(Native(path).c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, 65534u);
            EXPECT_EQ(st.st_mode & 07777, mode);
            EXPECT_EQ(ReadFileBytes(path), "new");
        }
    }
}

// A user may not give a file away: the save over another user's file that
// they may write succeeds, and the file becomes theirs with the old mode.
TEST(SafeFileWriter, UserSavesOverAnotherUsersFile)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    TempDir dir;
    ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0777), 0);
    const wxString path = dir.Path("shared.txt");
    ASSERT_TRUE(WriteFileBytes(path, "old")); // root's
    ASSERT_EQ(chmod(Native(path).c_str(), 0666), 0);
    bool saved = false;
    {
        ScopedOrdinaryUser user;
        if (!user.Active())
            GTEST_SKIP() << "cannot act as an ordinary user";
        saved = SaveFileSafely(path, "new");
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(ReadFileBytes(path), "new");
    struct stat st;
    ASSERT_EQ(stat(Native(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

// A file with another hard link becomes a new file under the saved name; the
// other name keeps the old text.
TEST(SafeFileWriter, HardLinkedTargetBecomesANewFile)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("a.txt"), "old"));
    ASSERT_EQ(link(Native(dir.Path("a.txt")).c_str(), Native(dir.Path("b.txt")).c_str()), 0);
    ASSERT_TRUE(SaveFileSafely(dir.Path("a.txt"), "new"));
    EXPECT_EQ(Listing(Native(dir.path())), (std::vector<std::string>{"a.txt: new", "b.txt: old"}));
}

// ---- A save killed at any moment leaves the old file or the new one, nothing else.

TEST(SafeFileWriterKill, KilledSaveLeavesTheOldOrTheNewFileAndNothingElse)
{
    TempDir dir;
    if (!UnnamedFilesIn(dir.path()))
        GTEST_SKIP() << "the temporary folder's file system makes no unnamed files";
    const wxString target = dir.Path("large.geojson");
    const std::string oldBytes(8 << 20, 'o');
    std::string newBytes;
    for (int i = 0; newBytes.size() < (24u << 20); ++i)
        newBytes += std::to_string(i) + ",new\n";
    // The child writes in pieces of a megabyte, as the writers do.
    const auto start = [&]() {
        const pid_t pid = fork();
        if (pid == 0) {
            SafeFileWriter writer(target);
            bool ok = writer.Open();
            for (size_t at = 0; ok && at < newBytes.size(); at += 1 << 20)
                ok = writer.Write(newBytes.data() + at, std::min<size_t>(1 << 20, newBytes.size() - at));
            _exit(ok && writer.Commit() ? 0 : 1);
        }
        return pid;
    };
    // One whole run tells how long a save takes here.
    ASSERT_TRUE(WriteFileBytes(target, oldBytes));
    const auto begin = std::chrono::steady_clock::now();
    const pid_t whole = start();
    ASSERT_GT(whole, 0);
    int status = 0;
    ASSERT_EQ(waitpid(whole, &status, 0), whole);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const auto duration = std::chrono::steady_clock::now() - begin;
    ASSERT_EQ(ReadFileBytes(target), newBytes);

    int oldSeen = 0, newSeen = 0;
    for (int moment = 0; moment < 15; ++moment) {
        SCOPED_TRACE("kill " + std::to_string(moment));
        ASSERT_TRUE(WriteFileBytes(target, oldBytes));
        const pid_t pid = start();
        ASSERT_GT(pid, 0);
        // Spread over the run, the last ones after it (the new file is there).
        std::this_thread::sleep_for(duration * moment / 12);
        kill(pid, SIGKILL);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string now = ReadFileBytes(target);
        EXPECT_TRUE(now == oldBytes || now == newBytes) << "a file of " << now.size() << " bytes";
        (now == oldBytes ? oldSeen : newSeen)++;
        EXPECT_EQ(FilesIn(dir.path()), 1u) << "the killed save left a file behind";
    }
    std::printf("killed saves over a run of %lld ms: %d left the old file, %d the new one\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()),
                oldSeen, newSeen);
}

// ---- A full disk: the reason reaches the user and the old file stays.

namespace {
// A small tmpfs mounted on a folder of the test's own, unmounted at the end.
class ScopedSmallDisk
{
public:
    explicit ScopedSmallDisk(const wxString& folder) : path(Native(folder))
    {
        mounted = mkdir(path.c_str(), 0755) == 0 &&
                  mount("pointry-test", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                        "size=256k,mode=0755") == 0;
    }
    ~ScopedSmallDisk()
    {
        if (mounted && umount(path.c_str()) != 0)
            umount2(path.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted; }

private:
    std::string path;
    bool mounted = false;
};

// Files of this process may not grow beyond the limit while it lives (writes
// past it fail with EFBIG; the signal that would end the process is ignored).
class ScopedFileSizeLimit
{
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &previous);
        oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~ScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        signal(SIGXFSZ, oldHandler);
    }

private:
    rlimit previous;
    void (*oldHandler)(int);
};
} // namespace

TEST(SafeFileWriterFullDisk, ReasonReachesTheUserAndTheOldFileStays)
{
    Pointry list;
    for (int i = 0; i < 20000; ++i)
        list.push_back(MapPoint(-33.5 + i * 1e-4, 151.25, NoAltitude, MapPointType::Vertex, "",
                                wxColour(255, 0, 0)));
    for (const bool onTmpfs : {true, false}) {
        SCOPED_TRACE(onTmpfs ? "a full tmpfs" : "the file-size limit");
        TempDir dir;
        const wxString folder = dir.Path("disk");
        std::unique_ptr<ScopedSmallDisk> disk;
        if (onTmpfs) {
            if (geteuid() != 0)
                continue; // only root mounts
            disk.reset(new ScopedSmallDisk(folder));
            if (!disk->Mounted()) {
                std::printf("no tmpfs could be mounted: %s\n", std::strerror(errno));
                continue;
            }
        } else {
            ASSERT_EQ(mkdir(Native(folder).c_str(), 0755), 0);
        }
        for (const char* name : {"list.pointry", "list.kml", "list.geojson"}) {
            SCOPED_TRACE(name);
            const wxString path = folder + "/" + name;
            ASSERT_TRUE(WriteFileBytes(path, "old"));
            std::vector<wxString> errors;
            {
                std::unique_ptr<ScopedFileSizeLimit> limit;
                if (!onTmpfs)
                    limit.reset(new ScopedFileSizeLimit(64 << 10));
                ScopedLogRecorder log;
                EXPECT_FALSE(list.SaveData(path, ""));
                errors = log.Errors();
            }
            EXPECT_EQ(errors, std::vector<wxString>{SaveFailureMessage(
                                  "Error Writing to File:", path, onTmpfs ? ENOSPC : EFBIG)});
            EXPECT_EQ(ReadFileBytes(path), "old");
        }
        EXPECT_EQ(Listing(Native(folder)),
                  (std::vector<std::string>{"list.geojson: old", "list.kml: old", "list.pointry: old"}));
    }
}
