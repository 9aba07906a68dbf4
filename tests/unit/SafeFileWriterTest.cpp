#include "Pointry.h"
#include "SafeFileWriter.h"
#include "SaveFaults.h"
#include "SyncoraSettings.h"
#include "FileChoosers.h"
#include "pwxFileCommon.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/txtstrm.h>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <grp.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {
size_t FilesIn(const wxString& dir)
{
    wxArrayString names;
    return wxDir::GetAllFiles(dir, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
}

// The hidden files in dir (the temporary files a save leaves), with their paths.
wxArrayString HiddenFiles(const wxString& dir)
{
    wxArrayString names;
    wxDir::GetAllFiles(dir, &names, ".*", wxDIR_FILES | wxDIR_HIDDEN);
    return names;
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
    explicit ScopedNamedTemporary(bool named = true) { faults->namedTemporary = named; }

private:
    ScopedSaveFaults faults;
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

namespace {
// With POINTRY_TEST_LINKS_REFUSED set, every save of the run (and of the runs
// it starts of itself) finds linking the complete unnamed file refused, as
// on file systems and under confinements that make unnamed files but refuse
// to link them: each save must go on through the named temporary file.
class LinksRefusedInTheWholeRun : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (std::getenv("POINTRY_TEST_LINKS_REFUSED")) {
            faults.emplace();
            (*faults)->linkRefused = true;
        }
    }
    void TearDown() override { faults.reset(); }

private:
    std::optional<ScopedSaveFaults> faults;
};
::testing::Environment* const linksRefused =
    ::testing::AddGlobalTestEnvironment(new LinksRefusedInTheWholeRun);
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
        wxString reason;
    };
    const Case cases[] = {
        {"first write fails", 0, false, false, FullDiskReason()},
        {"write fails part way", 5, false, false, FullDiskReason()},
        {"commit fails", -1, true, false, FailedRenameReason()},
        {"the flush to the disk fails", -1, false, true, FailedFlushReason()},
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
            EXPECT_EQ(reason, c.reason);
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
    explicit ScopedOrdinaryUser(bool drop = true)
    {
        if (!drop || geteuid() != 0)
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
    // One message each, naming what refuses.
    const wxString refusedBy = "\nThe file's mode (r--r--r--) does not allow writing";
    const Case cases[] = {
        {"plain.txt", [](const wxString& path) { EXPECT_FALSE(SaveFileSafely(path, "new")); }, {}},
        {"list.pointry", pointList, {"Error - Failed to open file:\n%s" + refusedBy}},
        {"list.geojson", pointList, {"Error - Failed to open file:\n%s" + refusedBy}},
        {"list.kml", pointList, {"Error - Failed to open file:\n%s" + refusedBy}},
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
                  std::vector<wxString>{
                      SaveFailureMessage("Error Writing to File:", path, FailedFlushReason())});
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

// ---- What the system gives a file: modes, ACLs, attributes, long names,
// sticky folders, refused links and a folder renamed during the save.

namespace {
// ACLs as the kernel keeps them in "system.posix_acl_access" and
// "system.posix_acl_default": a version (2), then tag, permissions and id.
enum AclTag : uint16_t { UserObj = 1, User = 2, GroupObj = 4, Group = 8, Mask = 0x10, Other = 0x20 };
struct AclEntry
{
    uint16_t tag;
    uint16_t perm; // 4 read, 2 write, 1 execute
    uint32_t id;
};
const uint32_t noId = 0xFFFFFFFFu;
const char* const accessAcl = "system.posix_acl_access";
const char* const defaultAcl = "system.posix_acl_default";

// Sets an ACL on path; "skip: ..." where the file system has none.
std::string SetAcl(const wxString& path, const char* which, const std::vector<AclEntry>& entries)
{
    std::string bytes(4, '\0');
    const uint32_t version = 2;
    std::memcpy(&bytes[0], &version, 4);
    for (const AclEntry& e : entries) {
        char raw[8];
        std::memcpy(raw, &e.tag, 2);
        std::memcpy(raw + 2, &e.perm, 2);
        std::memcpy(raw + 4, &e.id, 4);
        bytes.append(raw, 8);
    }
    if (setxattr(Native(path).c_str(), which, bytes.data(), bytes.size(), 0) == 0)
        return "";
    return std::string(errno == EOPNOTSUPP ? "skip: no ACLs here: " : "cannot set the ACL: ") +
           std::strerror(errno);
}

// The ACL of path as getfacl writes it, on one line ("user::rw-,group:65534:rw-,
// mask::rw-,..."); "none" without one.
std::string AclText(const wxString& path, const char* which = accessAcl)
{
    char raw[1024];
    const ssize_t n = lgetxattr(Native(path).c_str(), which, raw, sizeof raw);
    if (n < 0)
        return errno == ENODATA ? "none" : std::string("unreadable: ") + std::strerror(errno);
    std::string text;
    for (ssize_t at = 4; at + 8 <= n; at += 8) {
        AclEntry e;
        std::memcpy(&e.tag, raw + at, 2);
        std::memcpy(&e.perm, raw + at + 2, 2);
        std::memcpy(&e.id, raw + at + 4, 4);
        const bool named = e.tag == User || e.tag == Group;
        text += text.empty() ? "" : ",";
        text += e.tag == UserObj || e.tag == User     ? "user:"
                : e.tag == GroupObj || e.tag == Group ? "group:"
                : e.tag == Mask                       ? "mask:"
                                                      : "other:";
        text += (named ? std::to_string(e.id) : "") + ":";
        text += std::string(1, e.perm & 4 ? 'r' : '-') + (e.perm & 2 ? 'w' : '-') + (e.perm & 1 ? 'x' : '-');
    }
    return text;
}

// Sets a "user." attribute; "skip: ..." where the file system keeps none.
std::string SetAttribute(const wxString& path, const char* name, const std::string& value)
{
    if (setxattr(Native(path).c_str(), name, value.data(), value.size(), 0) == 0)
        return "";
    return std::string(errno == EOPNOTSUPP ? "skip: no user attributes here: "
                                           : "cannot set the attribute: ") +
           std::strerror(errno);
}

std::string AttributeOf(const wxString& path, const char* name)
{
    char value[256];
    const ssize_t n = lgetxattr(Native(path).c_str(), name, value, sizeof value);
    return n < 0 ? "none" : std::string(value, static_cast<size_t>(n));
}

// Mode (octal) and ACL: what the save must give the file.
std::string Rights(const wxString& path)
{
    struct stat st;
    if (lstat(Native(path).c_str(), &st) != 0)
        return "missing";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return std::string(mode) + " " + AclText(path);
}

std::string OwnerOf(const wxString& path)
{
    struct stat st;
    if (lstat(Native(path).c_str(), &st) != 0)
        return "missing";
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
}

// The rights a file made plainly in folder gets (open with O_CREAT and 0666).
std::string PlainRights(const wxString& folder)
{
    const wxString plain = folder + "/plain-file";
    const int made = open(Native(plain).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
    if (made < 0)
        return std::string("cannot make a plain file: ") + std::strerror(errno);
    close(made);
    const std::string rights = Rights(plain);
    unlink(Native(plain).c_str());
    return rights;
}

// Every hidden name in folder is whole UTF-8 and within the name limit.
void HiddenNamesAreWhole(const wxString& folder)
{
    DIR* dir = opendir(Native(folder).c_str());
    ASSERT_TRUE(dir);
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name[0] != '.' || name == "." || name == "..")
            continue;
        EXPECT_LE(name.size(), 255u);
        EXPECT_NE(wxConvUTF8.ToWChar(nullptr, 0, name.c_str()), wxCONV_FAILED)
            << "the hidden name " << name << " is cut inside a character";
    }
    closedir(dir);
}

class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : previous(umask(mask)) {}
    ~ScopedUmask() { umask(previous); }

private:
    mode_t previous;
};

// Linking the complete unnamed file is refused while it lives, when refused
// (and where the whole run refuses it, see LinksRefusedInTheWholeRun).
class ScopedLinkRefused
{
public:
    explicit ScopedLinkRefused(bool refused)
    {
        if (refused)
            faults->linkRefused = true;
    }

private:
    ScopedSaveFaults faults;
};

// A folder where a colleague's group (65534) may write every new file.
const std::vector<AclEntry> sharedFolder = {
    {UserObj, 7, noId}, {GroupObj, 5, noId}, {Group, 7, 65534}, {Mask, 7, noId}, {Other, 5, noId}};

// "shared", a folder anyone may write in, sticky as the shared temporary
// folder is, holding the world-writable "notes.txt"; owners by uid (0: root's).
std::string StickyFolder(const TempDir& dir, uid_t fileOwner, uid_t folderOwner)
{
    const std::string folder = Native(dir.Path("shared")), file = folder + "/notes.txt";
    if (mkdir(folder.c_str(), 0777) != 0 || chmod(folder.c_str(), 01777) != 0 ||
        !WriteFileBytes(dir.Path("shared/notes.txt"), "old") || chmod(file.c_str(), 0666) != 0 ||
        chown(file.c_str(), fileOwner, fileOwner) != 0 || chown(folder.c_str(), folderOwner, folderOwner) != 0)
        return std::string("cannot make the sticky folder: ") + std::strerror(errno);
    return "";
}
} // namespace

namespace {
using MakeFiles = std::function<std::string(const TempDir&)>;
using Look = std::function<void(const TempDir&)>;

// What one save of "new" (in two writes) did, with the choosers' check before it.
struct SaveRun
{
    bool saved = false;
    std::string reason;
    std::vector<std::string> precheck; // the check's errors
};

// Saves path as an ordinary user when asUser (root must run the test then);
// during runs after the writes, before Commit.
SaveRun SaveAs(const TempDir& dir, const wxString& path, bool asUser, bool linkRefused,
               const Look& during)
{
    SaveRun run;
    ScopedOrdinaryUser user(asUser);
    if (asUser && !user.Active()) {
        ADD_FAILURE() << "cannot act as an ordinary user";
        return run;
    }
    {
        ScopedLogRecorder log;
        psFileCommon::CanWriteFile(wxFileName(path));
        for (const wxString& message : log.Errors())
            run.precheck.push_back(message.utf8_string());
    }
    ScopedLinkRefused refused(linkRefused);
    SafeFileWriter writer(path);
    run.saved = writer.Open() && writer.Write(std::string("ne")) && writer.Write(std::string("w"));
    if (run.saved && during)
        during(dir);
    run.saved = run.saved && writer.Commit();
    run.reason = writer.FailureReason().utf8_string();
    return run;
}

// The choosers' check's expected errors: the message (%s the path), or none.
std::vector<std::string> Prechecked(const wxString& message, const wxString& path)
{
    if (message.empty())
        return {};
    return {wxString::Format(message, path).utf8_string()};
}
} // namespace

TEST(SafeFileWriterTargets, RightsNamesAndFolders)
{
    const std::string cjk = [] {
        std::string name;
        for (int i = 0; i < 85; ++i)
            name += "\xE5\x9C\xB0"; // 地: 85 of them are 255 bytes
        return name;
    }();
    const std::string longest = std::string(251, 'n') + ".txt";
    const char* const ownerOnly = "Only the file's owner may replace it in this folder";
    struct Case
    {
        const char* what;
        MakeFiles setup;   // "" when made, "skip: why" where the system cannot
        std::string save;  // the name saved to
        bool asUser;       // saved by an ordinary user (needs root to set up)
        bool linkRefused;  // linking the complete unnamed file fails
        Look during;       // after the writes, before Commit
        bool saved;
        wxString reason;
        std::vector<std::string> after; // the folder afterwards
        wxString precheck;              // the choosers' check's error, %s the path; empty: passes
        Look check;                     // afterwards
    };
    const Case cases[] = {
        {"a new file under the umask", nullptr, "new.txt", false, false, nullptr, true, "",
         {"new.txt: new"}, "",
         [](const TempDir& dir) { EXPECT_EQ(Rights(dir.Path("new.txt")), PlainRights(dir.path())); }},
        {"a new file in a folder whose default ACL lets a group write",
         [&](const TempDir& dir) { return SetAcl(dir.path(), defaultAcl, sharedFolder); },
         "new.txt", false, false, nullptr, true, "", {"new.txt: new"}, "",
         [](const TempDir& dir) {
             EXPECT_EQ(Rights(dir.Path("new.txt")), PlainRights(dir.path()));
             EXPECT_EQ(AclText(dir.Path("new.txt")), "user::rw-,group::r-x,group:65534:rwx,mask::rw-,other::r--");
         }},
        {"a replaced file with an access ACL and user attributes",
         [](const TempDir& dir) {
             const wxString old = dir.Path("shared.kml");
             WriteFileBytes(old, "old");
             std::string made = SetAcl(old, accessAcl,
                                       {{UserObj, 6, noId}, {User, 6, 65534}, {GroupObj, 4, noId},
                                        {Mask, 6, noId}, {Other, 0, noId}});
             if (made.empty())
                 made = SetAttribute(old, "user.origin", "field survey");
             if (made.empty())
                 made = SetAttribute(old, "user.xdg.comment", "");
             return made;
         },
         "shared.kml", false, false, nullptr, true, "", {"shared.kml: new"}, "",
         [](const TempDir& dir) {
             const wxString path = dir.Path("shared.kml");
             EXPECT_EQ(Rights(path), "0660 user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---");
             EXPECT_EQ(AttributeOf(path, "user.origin"), "field survey");
             EXPECT_EQ(AttributeOf(path, "user.xdg.comment"), "");
         }},
        {"a replaced file without an ACL in a folder with a default ACL",
         [&](const TempDir& dir) {
             WriteFileBytes(dir.Path("mine.txt"), "old");
             chmod(Native(dir.Path("mine.txt")).c_str(), 0604);
             return SetAcl(dir.path(), defaultAcl, sharedFolder);
         },
         "mine.txt", false, false, nullptr, true, "", {"mine.txt: new"}, "",
         [](const TempDir& dir) { EXPECT_EQ(Rights(dir.Path("mine.txt")), "0604 none"); }},
        {"the longest name the folder takes", nullptr, longest, false, false,
         [](const TempDir& dir) { HiddenNamesAreWhole(dir.path()); }, true, "", {longest + ": new"}, "", nullptr},
        {"the longest name in CJK characters",
         [&](const TempDir& dir) { return WriteFileBytes(dir.Path(wxString::FromUTF8(cjk)), "old") ? "" : "cannot make it"; },
         cjk, false, false, [](const TempDir& dir) { HiddenNamesAreWhole(dir.path()); }, true, "",
         {cjk + ": new"}, "", nullptr},
        {"a replaced file where linking is refused",
         [](const TempDir& dir) {
             WriteFileBytes(dir.Path("real.txt"), "old");
             chmod(Native(dir.Path("real.txt")).c_str(), 0640);
             return SetAttribute(dir.Path("real.txt"), "user.origin", "gps");
         },
         "real.txt", false, true, nullptr, true, "", {"real.txt: new"}, "",
         [](const TempDir& dir) {
             EXPECT_EQ(Rights(dir.Path("real.txt")), "0640 none");
             EXPECT_EQ(AttributeOf(dir.Path("real.txt"), "user.origin"), "gps");
         }},
        {"a new file where linking is refused",
         [&](const TempDir& dir) { return SetAcl(dir.path(), defaultAcl, sharedFolder); },
         "new.txt", false, true, nullptr, true, "", {"new.txt: new"}, "",
         [](const TempDir& dir) { EXPECT_EQ(Rights(dir.Path("new.txt")), PlainRights(dir.path())); }},
        {"a folder renamed during the save, another made in its place",
         [](const TempDir& dir) {
             mkdir(Native(dir.Path("maps")).c_str(), 0755);
             return WriteFileBytes(dir.Path("maps/trace.kml"), "old") ? "" : "cannot make it";
         },
         "maps/trace.kml", false, false,
         [](const TempDir& dir) {
             ASSERT_EQ(rename(Native(dir.Path("maps")).c_str(), Native(dir.Path("moved")).c_str()), 0);
             ASSERT_EQ(mkdir(Native(dir.Path("maps")).c_str(), 0755), 0);
         },
         true, "", {"maps/", "moved/", "moved/trace.kml: new"}, "", nullptr},
        {"another user's file in a sticky folder",
         [](const TempDir& dir) { return StickyFolder(dir, 0, 0); },
         "shared/notes.txt", true, false, nullptr, false, ownerOnly,
         {"shared/", "shared/notes.txt: old"},
         wxString("Error - File is in use, or you do not have write permission:\n%s\n") + ownerOnly, nullptr},
        {"one's own file in a sticky folder", [](const TempDir& dir) { return StickyFolder(dir, 65534, 0); },
         "shared/notes.txt", true, false, nullptr, true, "", {"shared/", "shared/notes.txt: new"}, "",
         [](const TempDir& dir) { EXPECT_EQ(OwnerOf(dir.Path("shared/notes.txt")), "65534:65534"); }},
        {"another user's file in one's own sticky folder",
         [](const TempDir& dir) { return StickyFolder(dir, 0, 65534); },
         "shared/notes.txt", true, false, nullptr, true, "", {"shared/", "shared/notes.txt: new"}, "", nullptr},
        {"another user's file in a sticky folder, saved by root",
         [](const TempDir& dir) {
             return geteuid() == 0 ? StickyFolder(dir, 65534, 0) : std::string("skip: needs root");
         },
         "shared/notes.txt", false, false, nullptr, true, "", {"shared/", "shared/notes.txt: new"}, "",
         [](const TempDir& dir) { EXPECT_EQ(OwnerOf(dir.Path("shared/notes.txt")), "65534:65534"); }},
    };
    ScopedUmask mask(027);
    for (const bool named : {false, true}) {
        ScopedNamedTemporary temporary(named);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporary" : ", unnamed"));
            if (c.asUser && geteuid() != 0)
                continue; // only root makes files of another user
            TempDir dir;
            ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0755), 0);
            const std::string made = c.setup ? c.setup(dir) : "";
            if (made.compare(0, 5, "skip:") == 0) {
                std::printf("%s: %s\n", c.what, made.c_str());
                continue;
            }
            ASSERT_EQ(made, "");
            const wxString path = dir.Path(wxString::FromUTF8(c.save));
            const SaveRun run = SaveAs(dir, path, c.asUser, c.linkRefused, c.during);
            EXPECT_EQ(run.saved, c.saved);
            EXPECT_EQ(run.reason, c.reason.utf8_string());
            EXPECT_EQ(run.precheck, Prechecked(c.precheck, path));
            EXPECT_EQ(Listing(Native(dir.path())), c.after);
            if (c.check)
                c.check(dir);
        }
    }
}

// ---- Owners, groups, hard links and links in shared folders: where the
// renamed file would not keep the owner and group, or the file has other
// links, the save writes into the file itself; a link another user planted
// in a shared sticky folder is not followed.

namespace {
const uid_t carol = 1234, planter = 4242, saver = 65534;
const gid_t survey = 4321;

// Sets path's owner (not through a link); "skip: ..." for anyone but root.
std::string GiveTo(const wxString& path, uid_t uid, gid_t gid)
{
    if (geteuid() != 0)
        return "skip: needs root to give a file away";
    return lchown(Native(path).c_str(), uid, gid) == 0
               ? ""
               : std::string("cannot give it away: ") + std::strerror(errno);
}

// "project", a folder anyone may write in (not sticky), holding name with
// "old notes" (longer than the new text), the mode and the owner given.
std::string ProjectFile(const TempDir& dir, const char* name, mode_t mode, uid_t uid, gid_t gid)
{
    const wxString path = dir.Path("project/") + name;
    if (mkdir(Native(dir.Path("project")).c_str(), 0777) != 0 ||
        chmod(Native(dir.Path("project")).c_str(), 0777) != 0 ||
        !WriteFileBytes(path, "old notes") || chmod(Native(path).c_str(), mode) != 0)
        return std::string("cannot make the project file: ") + std::strerror(errno);
    return GiveTo(path, uid, gid);
}

// carol's notes, group survey, with an ACL entry that lets the saver write.
const std::vector<AclEntry> notesAcl = {
    {UserObj, 6, noId}, {User, 6, saver}, {GroupObj, 4, noId}, {Mask, 6, noId}, {Other, 0, noId}};
const char* const notesRights = "0660 user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---";

std::string CarolsNotes(const TempDir& dir)
{
    std::string made = ProjectFile(dir, "notes.txt", 0640, carol, survey);
    return made.empty() ? SetAcl(dir.Path("project/notes.txt"), accessAcl, notesAcl) : made;
}

// The saver's "home/important.kml", and "shared", a sticky folder of the
// mode and owner given, holding linkOwner's links "report.kml" to that file
// and "proj" to its folder.
std::string PlantedLink(const TempDir& dir, mode_t sharedMode, uid_t folderOwner, uid_t linkOwner)
{
    const std::string home = Native(dir.Path("home")), shared = Native(dir.Path("shared"));
    if (mkdir(home.c_str(), 0755) != 0 || !WriteFileBytes(dir.Path("home/important.kml"), "old") ||
        chmod((home + "/important.kml").c_str(), 0644) != 0 || mkdir(shared.c_str(), 0755) != 0 ||
        chmod(shared.c_str(), sharedMode) != 0 ||
        symlink("../home/important.kml", (shared + "/report.kml").c_str()) != 0 ||
        symlink("../home", (shared + "/proj").c_str()) != 0)
        return std::string("cannot make the shared folder: ") + std::strerror(errno);
    for (const auto& [path, uid] : {std::pair<wxString, uid_t>{dir.Path("home"), saver},
                                    {dir.Path("home/important.kml"), saver},
                                    {dir.Path("shared"), folderOwner},
                                    {dir.Path("shared/report.kml"), linkOwner},
                                    {dir.Path("shared/proj"), linkOwner}}) {
        const std::string given = GiveTo(path, uid, uid);
        if (!given.empty())
            return given;
    }
    return "";
}

const std::vector<std::string> linkFolders = {"home/", "home/important.kml: old", "shared/",
                                              "shared/proj -> ../home",
                                              "shared/report.kml -> ../home/important.kml"};

// The listing with the saver's file saved.
std::vector<std::string> WithNew(std::vector<std::string> listing)
{
    for (std::string& line : listing)
        if (line == "home/important.kml: old")
            line = "home/important.kml: new";
    return listing;
}

// A private "trace.kml" (0600), in a folder with a default ACL when asked.
std::string PrivateTrace(const TempDir& dir, bool defaultAclToo)
{
    if (!WriteFileBytes(dir.Path("trace.kml"), "old") ||
        chmod(Native(dir.Path("trace.kml")).c_str(), 0600) != 0)
        return "cannot make it";
    return defaultAclToo ? SetAcl(dir.path(), defaultAcl, sharedFolder) : "";
}

void RemoveTrace(const TempDir& dir)
{
    ASSERT_EQ(unlink(Native(dir.Path("trace.kml")).c_str()), 0);
}

ino_t InodeOf(const wxString& path)
{
    struct stat st;
    return lstat(Native(path).c_str(), &st) == 0 ? st.st_ino : 0;
}
} // namespace

TEST(SafeFileWriterTargets, OwnersLinksAndSharedFolders)
{
    const wxString foreign =
        "The link belongs to another user of this shared folder and is not followed";
    const wxString refusedCheck =
        "Error - File is in use, or you do not have write permission:\n%s\n" + foreign;
    struct Case
    {
        const char* what;
        MakeFiles setup;  // run as root; "skip: why" where it cannot be
        const char* save; // the name saved to
        bool asUser;      // saved by the ordinary user (uid 65534)
        Look during;      // after the writes, before Commit
        bool saved;
        wxString reason;
        std::vector<std::string> after; // the folder afterwards: every link and its text
        wxString precheck;              // the choosers' check's error (%s the path); empty: passes
        const char* look;               // the file whose owner and rights are read
        std::string owner;              // "uid:gid"; "saver" for the one who saved
        std::string rights;             // mode and ACL; "plain" for those of a new file
        bool sameFile; // the same file (inode) afterwards: written in place or untouched
    };
    const Case cases[] = {
        {"another owner's file with its group and ACL, saved by a user the ACL lets write",
         CarolsNotes,
         "project/notes.txt",
         true,
         nullptr,
         true,
         "",
         {"project/", "project/notes.txt: new"},
         "",
         "project/notes.txt",
         "1234:4321",
         notesRights,
         true},
        {"the same file saved by root",
         CarolsNotes,
         "project/notes.txt",
         false,
         nullptr,
         true,
         "",
         {"project/", "project/notes.txt: new"},
         "",
         "project/notes.txt",
         "1234:4321",
         notesRights,
         false},
        {"root's file anyone may write, saved by a user",
         [](const TempDir& dir) { return ProjectFile(dir, "shared.txt", 0666, 0, 0); },
         "project/shared.txt",
         true,
         nullptr,
         true,
         "",
         {"project/", "project/shared.txt: new"},
         "",
         "project/shared.txt",
         "0:0",
         "0666 none",
         true},
        {"one's own file of a group one is not in",
         [](const TempDir& dir) { return ProjectFile(dir, "notes.txt", 0640, saver, survey); },
         "project/notes.txt",
         true,
         nullptr,
         true,
         "",
         {"project/", "project/notes.txt: new"},
         "",
         "project/notes.txt",
         "65534:4321",
         "0640 none",
         true},
        {"one's own file in the project folder",
         [](const TempDir& dir) { return ProjectFile(dir, "notes.txt", 0640, saver, saver); },
         "project/notes.txt",
         true,
         nullptr,
         true,
         "",
         {"project/", "project/notes.txt: new"},
         "",
         "project/notes.txt",
         "65534:65534",
         "0640 none",
         false},
        {"a file with two hard links",
         [](const TempDir& dir) {
             const bool made =
                 WriteFileBytes(dir.Path("a.txt"), "old notes") &&
                 chmod(Native(dir.Path("a.txt")).c_str(), 0640) == 0 &&
                 link(Native(dir.Path("a.txt")).c_str(), Native(dir.Path("b.txt")).c_str()) == 0;
             return made ? "" : std::string("cannot make the links: ") + std::strerror(errno);
         },
         "a.txt",
         false,
         nullptr,
         true,
         "",
         {"a.txt: new", "b.txt: new"},
         "",
         "b.txt",
         "saver",
         "0640 none",
         true},
        {"another owner's file with two hard links, saved by root",
         [](const TempDir& dir) {
             std::string made = ProjectFile(dir, "a.txt", 0604, carol, survey);
             if (made.empty() && link(Native(dir.Path("project/a.txt")).c_str(),
                                      Native(dir.Path("b.txt")).c_str()) != 0)
                 made = std::string("cannot link: ") + std::strerror(errno);
             return made;
         },
         "project/a.txt",
         false,
         nullptr,
         true,
         "",
         {"b.txt: new", "project/", "project/a.txt: new"},
         "",
         "b.txt",
         "1234:4321",
         "0604 none",
         true},
        {"a link another user planted in a sticky folder anyone may write",
         [](const TempDir& dir) { return PlantedLink(dir, 01777, 0, planter); },
         "shared/report.kml", true, nullptr, false, foreign, linkFolders, refusedCheck,
         "home/important.kml", "65534:65534", "0644 none", true},
        {"a planted link to a folder on the way",
         [](const TempDir& dir) { return PlantedLink(dir, 01777, 0, planter); },
         "shared/proj/important.kml", true, nullptr, false, foreign, linkFolders, refusedCheck,
         "home/important.kml", "65534:65534", "0644 none", true},
        {"a planted link, saved by root",
         [](const TempDir& dir) { return PlantedLink(dir, 01777, saver, planter); },
         "shared/report.kml", false, nullptr, false, foreign, linkFolders, refusedCheck,
         "home/important.kml", "65534:65534", "0644 none", true},
        {"one's own link there",
         [](const TempDir& dir) { return PlantedLink(dir, 01777, 0, saver); }, "shared/report.kml",
         true, nullptr, true, "", WithNew(linkFolders), "", "home/important.kml", "65534:65534",
         "0644 none", false},
        {"one's own link to a folder there",
         [](const TempDir& dir) { return PlantedLink(dir, 01777, 0, saver); },
         "shared/proj/important.kml", true, nullptr, true, "", WithNew(linkFolders), "",
         "home/important.kml", "65534:65534", "0644 none", false},
        {"the folder owner's link there",
         [](const TempDir& dir) { return PlantedLink(dir, 01777, planter, planter); },
         "shared/report.kml", true, nullptr, true, "", WithNew(linkFolders), "",
         "home/important.kml", "65534:65534", "0644 none", false},
        {"another user's link in a sticky folder only its owner may write",
         [](const TempDir& dir) { return PlantedLink(dir, 01755, 0, planter); },
         "shared/report.kml", true, nullptr, true, "", WithNew(linkFolders), "",
         "home/important.kml", "65534:65534", "0644 none", false},
        {"a file removed before the commit",
         [](const TempDir& dir) { return PrivateTrace(dir, false); },
         "trace.kml",
         false,
         RemoveTrace,
         true,
         "",
         {"trace.kml: new"},
         "",
         "trace.kml",
         "saver",
         "plain",
         false},
        {"a file removed before the commit, in a folder with a default ACL",
         [](const TempDir& dir) { return PrivateTrace(dir, true); },
         "trace.kml",
         false,
         RemoveTrace,
         true,
         "",
         {"trace.kml: new"},
         "",
         "trace.kml",
         "saver",
         "plain",
         false},
    };
    ScopedUmask mask(027);
    for (const bool named : {false, true}) {
        ScopedNamedTemporary temporary(named);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (named ? ", named temporary" : ", unnamed"));
            if (c.asUser && geteuid() != 0)
                continue; // only root makes files of another user
            TempDir dir;
            ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0755), 0);
            const std::string made = c.setup(dir);
            if (made.compare(0, 5, "skip:") == 0) {
                std::printf("%s: %s\n", c.what, made.c_str());
                continue;
            }
            ASSERT_EQ(made, "");
            const wxString path = dir.Path(c.save), look = dir.Path(c.look);
            const ino_t before = InodeOf(look);
            const SaveRun run = SaveAs(dir, path, c.asUser, false, c.during);
            EXPECT_EQ(run.saved, c.saved);
            EXPECT_EQ(run.reason, c.reason.utf8_string());
            EXPECT_EQ(run.precheck, Prechecked(c.precheck, path));
            EXPECT_EQ(Listing(Native(dir.path())), c.after);
            const std::string saverIds =
                c.asUser ? "65534:65534"
                         : std::to_string(geteuid()) + ":" + std::to_string(getegid());
            EXPECT_EQ(OwnerOf(look), c.owner == "saver" ? saverIds : c.owner);
            EXPECT_EQ(Rights(look), c.rights == "plain" ? PlainRights(dir.path()) : c.rights);
            if (!c.during) { // a file removed meanwhile may leave its number to the new one
                EXPECT_EQ(InodeOf(look) == before, c.sameFile);
            }
        }
    }
}

namespace {
std::string exchangeA, exchangeB; // swapped by ExchangeWhenResolved, as root

void ExchangeWhenResolved(const char* step)
{
    if (std::strcmp(step, "resolved") != 0)
        return;
    const uid_t user = geteuid();
    if (seteuid(0) != 0 ||
        renameat2(AT_FDCWD, exchangeA.c_str(), AT_FDCWD, exchangeB.c_str(), RENAME_EXCHANGE) != 0)
        ADD_FAILURE() << "cannot swap " << exchangeA << ": " << std::strerror(errno);
    if (seteuid(user) != 0)
        ADD_FAILURE() << "cannot act as the user again";
}
} // namespace

// A folder on the way replaced by another user's link between the check of
// the path and the writing: the save goes into the folder that was checked,
// and the file the link names stays as it was.
TEST(SafeFileWriterTargets, FolderSwappedAfterTheCheckIsNotFollowed)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make another user's folder and link";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed");
        ScopedNamedTemporary temporary(named);
        TempDir dir;
        ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0755), 0);
        // The saver's home/important.kml; shared (sticky, anyone may write)
        // holds another user's folder proj, and his link swap to home.
        ASSERT_EQ(PlantedLink(dir, 01777, 0, planter), "");
        const std::string proj = Native(dir.Path("shared/proj")), swap = Native(dir.Path("shared/swap"));
        ASSERT_EQ(rename(proj.c_str(), swap.c_str()), 0);
        ASSERT_EQ(mkdir(proj.c_str(), 0777), 0);
        ASSERT_EQ(chmod(proj.c_str(), 0777), 0);
        ASSERT_EQ(GiveTo(dir.Path("shared/proj"), planter, planter), "");
        exchangeA = proj;
        exchangeB = swap;
        bool saved = false;
        {
            ScopedOrdinaryUser user;
            ASSERT_TRUE(user.Active());
            ScopedSaveFaults faults;
            faults->step = ExchangeWhenResolved;
            saved = SaveFileSafely(dir.Path("shared/proj/important.kml"), "new");
        }
        EXPECT_TRUE(saved);
        EXPECT_EQ(Listing(Native(dir.path())),
                  (std::vector<std::string>{"home/", "home/important.kml: old", "shared/",
                                            "shared/proj -> ../home",
                                            "shared/report.kml -> ../home/important.kml",
                                            "shared/swap/", "shared/swap/important.kml: new"}));
    }
}

// ---- Rights a file system cannot hold (FAT, FUSE and network drives refuse
// a mode, owner, ACL or attribute): left out, and the save goes on.

namespace {
using RefuseRight = void (*)(const char* right, int error);

// The preloaded library's switch; null where the library is not loaded.
RefuseRight RefuserLoaded()
{
    return reinterpret_cast<RefuseRight>(dlsym(RTLD_DEFAULT, "pointry_refuse_right"));
}

// Runs this suite's test once more in a child with the library preloaded;
// its exit status.
int RunWithRefusals(const char* test)
{
    const pid_t pid = fork();
    if (pid == 0) {
        std::string preload = POINTRY_REFUSE_RIGHTS_SHIM;
        if (const char* old = getenv("LD_PRELOAD"))
            preload += std::string(":") + old;
        setenv("LD_PRELOAD", preload.c_str(), 1);
        std::string asan = "verify_asan_link_order=0";
        if (const char* old = getenv("ASAN_OPTIONS"))
            asan = std::string(old) + ":" + asan;
        setenv("ASAN_OPTIONS", asan.c_str(), 1);
        const std::string filter = std::string("--gtest_filter=") + test;
        execl("/proc/self/exe", "unit_tests", filter.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

class ScopedRefusedRight
{
public:
    ScopedRefusedRight(RefuseRight refuse, const char* right, int error)
        : refuse(refuse), right(right)
    {
        if (right)
            refuse(right, error);
    }
    ~ScopedRefusedRight()
    {
        if (right)
            refuse(right, 0);
    }

private:
    RefuseRight refuse;
    const char* right;
};

// The hidden files seen in hiddenIn when a save wrote its bytes.
wxString hiddenIn;
size_t hiddenWhenWritten = 0;
void CountHiddenWhenWritten(const char* step)
{
    if (std::strcmp(step, "written") == 0)
        hiddenWhenWritten = HiddenFiles(hiddenIn).size();
}

// What a file kept: "mode acl | attribute | owner | same file or new".
std::string Kept(const wxString& path, ino_t before)
{
    return Rights(path) + " | " + AttributeOf(path, "user.origin") + " | " + OwnerOf(path) +
           " | " + (InodeOf(path) == before ? "same" : "new");
}
} // namespace

TEST(SafeFileWriterRefusedRights, RightsTheFileSystemCannotHoldAreLeftOut)
{
    const RefuseRight refuse = RefuserLoaded();
    if (!refuse) {
        EXPECT_EQ(RunWithRefusals("SafeFileWriterRefusedRights.*"), 0);
        return;
    }
    const std::string me = std::to_string(geteuid()) + ":" + std::to_string(getegid());
    const std::string acl = "0660 user::rw-,user:65534:rw-,group::r--,mask::rw-,other::---";
    const std::vector<AclEntry> aclEntries = {
        {UserObj, 6, noId}, {User, 6, 65534}, {GroupObj, 4, noId}, {Mask, 6, noId}, {Other, 0, noId}};
    // The targets: a new file, one's own file with an attribute, one with an
    // ACL, one with two hard links (written in place) and, saved by root,
    // another user's file.
    const std::map<std::string, MakeFiles> targets = {
        {"new", nullptr},
        {"attribute",
         [](const TempDir& dir) {
             WriteFileBytes(dir.Path("t.kml"), "old");
             chmod(Native(dir.Path("t.kml")).c_str(), 0604);
             return SetAttribute(dir.Path("t.kml"), "user.origin", "gps");
         }},
        {"acl",
         [&](const TempDir& dir) {
             WriteFileBytes(dir.Path("t.kml"), "old");
             return SetAcl(dir.Path("t.kml"), accessAcl, aclEntries);
         }},
        {"two links",
         [](const TempDir& dir) {
             WriteFileBytes(dir.Path("t.kml"), "old");
             chmod(Native(dir.Path("t.kml")).c_str(), 0604);
             return link(Native(dir.Path("t.kml")).c_str(), Native(dir.Path("u.kml")).c_str()) == 0
                        ? ""
                        : "cannot link";
         }},
        {"another user's",
         [](const TempDir& dir) {
             WriteFileBytes(dir.Path("t.kml"), "old");
             chmod(Native(dir.Path("t.kml")).c_str(), 0644);
             return GiveTo(dir.Path("t.kml"), saver, saver);
         }},
    };
    const std::string plain = "0640 none | none | " + me;
    struct Case
    {
        const char* target;
        const char* right; // refused; nullptr: none
        std::vector<int> errors;
        std::string kept; // Kept() afterwards
    };
    const std::vector<int> all = {ENOTSUP, ENOSYS, EPERM};
    const Case cases[] = {
        {"new", nullptr, {0}, plain + " | new"},
        {"new", "mode", all, plain + " | new"},
        {"new", "acl", all, plain + " | new"},
        {"new", "unnamed", {EOPNOTSUPP}, plain + " | new"},
        {"attribute", nullptr, {0}, "0604 none | gps | " + me + " | new"},
        {"attribute", "mode", all, "0640 none | gps | " + me + " | new"},
        {"attribute", "owner", all, "0604 none | gps | " + me + " | new"},
        {"attribute", "acl", all, "0604 none | gps | " + me + " | new"},
        {"attribute", "attribute", all, "0604 none | none | " + me + " | new"},
        {"attribute", "unnamed", {EOPNOTSUPP}, "0604 none | gps | " + me + " | new"},
        // Setting the ACL sets the mode's group bits, even where chmod is refused.
        {"acl", nullptr, {0}, acl + " | none | " + me + " | new"},
        {"acl", "mode", all, acl + " | none | " + me + " | new"},
        {"acl", "acl", all, "0660 none | none | " + me + " | new"},
        {"acl", "attribute", all, acl + " | none | " + me + " | new"},
        {"two links", nullptr, {0}, "0604 none | none | " + me + " | same"},
        {"two links", "mode", all, "0604 none | none | " + me + " | same"},
        {"two links", "owner", all, "0604 none | none | " + me + " | same"},
        {"two links", "unnamed", {EOPNOTSUPP}, "0604 none | none | " + me + " | same"},
        {"another user's", nullptr, {0}, "0644 none | none | 65534:65534 | new"},
        {"another user's", "mode", all, "0640 none | none | 65534:65534 | new"},
        // A file system without owners: the file becomes the saver's; refused
        // as a user's lack of the right (a share's server answers EACCES), it
        // is written in place and keeps its owner.
        {"another user's", "owner", {ENOTSUP, ENOSYS}, "0644 none | none | " + me + " | new"},
        {"another user's", "owner", {EPERM, EACCES}, "0644 none | none | 65534:65534 | same"},
    };
    ScopedUmask mask(027);
    for (const bool named : {false, true}) {
        ScopedNamedTemporary temporary(named);
        for (const Case& c : cases) {
            for (const int error : c.errors) {
                SCOPED_TRACE(std::string(c.target) + ", " + (c.right ? c.right : "nothing") +
                             " refused with " + std::strerror(error) +
                             (named ? ", named temporary" : ", unnamed"));
                TempDir dir;
                const MakeFiles& make = targets.at(c.target);
                const std::string made = make ? make(dir) : "";
                if (made.compare(0, 5, "skip:") == 0) {
                    std::printf("%s: %s\n", c.target, made.c_str());
                    continue;
                }
                ASSERT_EQ(made, "");
                const wxString path = dir.Path("t.kml");
                const ino_t before = InodeOf(path);
                bool saved = false;
                wxString reason;
                hiddenIn = dir.path();
                {
                    ScopedSaveFaults faults;
                    faults->step = CountHiddenWhenWritten;
                    ScopedRefusedRight refused(refuse, c.right, error);
                    saved = SaveFileSafely(path, "new", &reason);
                }
                EXPECT_TRUE(saved) << reason;
                // Unnamed files refused, the named temporary file is used.
                EXPECT_EQ(hiddenWhenWritten, named || (c.right && std::string(c.right) == "unnamed") ? 1u : 0u);
                EXPECT_EQ(ReadFileBytes(path), "new");
                EXPECT_EQ(Kept(path, before), c.kept);
                if (std::string(c.target) == "two links") {
                    EXPECT_EQ(ReadFileBytes(dir.Path("u.kml")), "new");
                }
                EXPECT_EQ(FilesIn(dir.path()), std::string(c.target) == "two links" ? 2u : 1u);
            }
        }
    }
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

// Another user's file in a sticky folder is refused before anything is
// written, with one message that says why; the old file stays.
TEST(SafeFileWriterTargets, ProgramSavesRefuseAnotherUsersFileInAStickyFolder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    const wxString reason = "Only the file's owner may replace it in this folder";
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"list.pointry", "Error - Failed to open file:"},
        {"list.geojson", "Error - Failed to open file:"},
        {"list.kml", "Error - Failed to open file:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0755), 0);
        ASSERT_EQ(StickyFolder(dir, 0, 0), "");
        const wxString path = dir.Path("shared/") + c.name;
        ASSERT_EQ(rename(Native(dir.Path("shared/notes.txt")).c_str(), Native(path).c_str()), 0);
        Pointry list;
        list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "A", wxColour(255, 0, 0)));
        ScopedLogRecorder log;
        {
            ScopedOrdinaryUser user;
            ASSERT_TRUE(user.Active());
            EXPECT_FALSE(list.SaveData(path, ""));
        }
        EXPECT_EQ(log.Errors(), std::vector<wxString>{c.message + ("\n" + path) + "\n" + reason});
        EXPECT_EQ(Listing(Native(dir.Path("shared"))), std::vector<std::string>{std::string(c.name) + ": old"});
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

namespace {
std::string swapFrom, swapTo; // renamed onto each other by SwapAtSync

void SwapAtSync(const char* step)
{
    if (std::strcmp(step, "synced") == 0 && rename(swapFrom.c_str(), swapTo.c_str()) != 0)
        ADD_FAILURE() << "cannot rename " << swapFrom << ": " << std::strerror(errno);
}
} // namespace

// Written in place: a file that takes the target's name during the commit is
// not written into; the save fails, and that file and the old one's other
// link stay as they were.
TEST(SafeFileWriter, FileTakingTheNameOfAnInPlaceSaveIsLeft)
{
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed");
        ScopedNamedTemporary temporary(named);
        TempDir dir;
        const wxString target = dir.Path("a.txt");
        ASSERT_TRUE(WriteFileBytes(target, "old"));
        ASSERT_EQ(link(Native(target).c_str(), Native(dir.Path("b.txt")).c_str()), 0);
        ASSERT_TRUE(WriteFileBytes(dir.Path("c.txt"), "another"));
        swapFrom = Native(dir.Path("c.txt"));
        swapTo = Native(target);
        SafeFileWriter writer(target);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(std::string("new")));
        bool saved = false;
        {
            ScopedSaveFaults faults;
            faults->step = SwapAtSync;
            saved = writer.Commit();
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(writer.FailureReason().utf8_string(),
                  ("Could not write into the existing file: " + wxSysErrorMsgStr(EAGAIN)).utf8_string());
        EXPECT_EQ(Listing(Native(dir.path())),
                  (std::vector<std::string>{"a.txt: another", "b.txt: old"}));
    }
}

// ---- A save killed at each of its steps leaves the old file or the new one,
// and a hidden temporary file only where the save says it may.

namespace {
const char* killAtStep = nullptr;
void KillAtStep(const char* step)
{
    if (killAtStep && std::strcmp(step, killAtStep) == 0)
        raise(SIGKILL);
}
} // namespace

TEST(SafeFileWriterKill, KilledAtEachStep)
{
    struct Case
    {
        bool named;
        bool replacing; // the target exists
        bool linked;    // it has a second hard link: written in place
        const char* step;
        const char* target; // "old", "new", "other" (part of each) or "none" afterwards
        const char* hidden; // the temporary file left: as target; nullptr for none
        bool copy = false;  // it is the copy kept beside the file written in place
        bool asUser = false; // carol's file of group survey (0664), saved by a member of survey
    };
    const Case cases[] = {
        {false, true, false, "opened", "old", nullptr},
        {false, true, false, "written", "old", nullptr},
        {false, true, false, "synced", "old", nullptr},
        {false, true, false, "linked", "old", "new"}, // the one window
        {false, true, false, "renamed", "new", nullptr},
        {false, true, false, "committed", "new", nullptr},
        {false, false, false, "opened", "none", nullptr},
        {false, false, false, "written", "none", nullptr},
        {false, false, false, "synced", "none", nullptr},
        {false, false, false, "linked", "new", nullptr},
        {false, false, false, "committed", "new", nullptr},
        {true, true, false, "opened", "old", "other"},
        {true, true, false, "written", "old", "other"},
        {true, true, false, "synced", "old", "new"},
        {true, true, false, "renamed", "new", nullptr},
        {true, true, false, "committed", "new", nullptr},
        {true, false, false, "written", "none", "other"},
        {true, false, false, "renamed", "new", nullptr},
        // Written in place: from the moment the old text is overwritten until
        // the file is whole and flushed, the whole new text lies beside it,
        // in "large.geojson.saving-XXXXXX", with the file's group and mode.
        {false, true, true, "synced", "old", nullptr},
        {false, true, true, "linked", "old", "new", true},
        {false, true, true, "rewritten", "other", "new", true},
        {false, true, true, "truncated", "new", "new", true},
        {false, true, true, "flushed", "new", "new", true},
        {false, true, true, "committed", "new", nullptr},
        {true, true, true, "written", "old", "other"},
        {true, true, true, "synced", "old", "new"},
        {true, true, true, "rewritten", "other", "new", true},
        {true, true, true, "truncated", "new", "new", true},
        {true, true, true, "flushed", "new", "new", true},
        {true, true, true, "committed", "new", nullptr},
        {false, true, true, "rewritten", "other", "new", true, true},
        {true, true, true, "rewritten", "other", "new", true, true},
        {true, true, true, "flushed", "new", "new", true, true},
    };
    // The old text is the longer, so that a file not yet truncated is neither.
    const std::string oldBytes(400000, 'o');
    std::string newBytes;
    for (int i = 0; newBytes.size() < 300000; ++i)
        newBytes += std::to_string(i) + ",new\n";
    const auto what = [&](const wxString& path) -> std::string {
        if (!wxFileExists(path))
            return "none";
        const std::string now = ReadFileBytes(path);
        return now == oldBytes ? "old" : now == newBytes ? "new" : "other";
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.named ? "named" : "unnamed") +
                     (c.replacing ? ", replacing" : ", new") + (c.linked ? ", two links" : "") +
                     (c.asUser ? ", another user's file" : "") + ", killed when " + c.step);
        if (c.asUser && geteuid() != 0)
            continue; // only root makes files of another user
        TempDir dir;
        if (!c.named && !UnnamedFilesIn(dir.path()))
            GTEST_SKIP() << "the temporary folder's file system makes no unnamed files";
        const wxString target = dir.Path("large.geojson"), other = dir.Path("other.geojson");
        if (c.replacing) {
            ASSERT_TRUE(WriteFileBytes(target, oldBytes));
        }
        if (c.linked) {
            ASSERT_EQ(link(Native(target).c_str(), Native(other).c_str()), 0);
        }
        if (c.asUser) {
            ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0777), 0);
            ASSERT_EQ(chown(Native(target).c_str(), carol, survey), 0);
            ASSERT_EQ(chmod(Native(target).c_str(), 0664), 0);
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.asUser && (setgroups(1, &survey) != 0 || setgid(saver) != 0 || setuid(saver) != 0))
                _exit(2);
            ScopedNamedTemporary temporary(c.named);
            killAtStep = c.step;
            ScopedSaveFaults faults;
            faults->step = KillAtStep;
            // In pieces, as the writers write.
            SafeFileWriter writer(target);
            bool ok = writer.Open();
            for (size_t at = 0; ok && at < newBytes.size(); at += 100000)
                ok = writer.Write(newBytes.data() + at, std::min<size_t>(100000, newBytes.size() - at));
            _exit(ok && writer.Commit() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save never reached the step";
        EXPECT_EQ(what(target), c.target);
        if (c.linked) {
            EXPECT_EQ(what(other), c.target) << "the other link holds the same file";
        }
        const wxArrayString hidden = HiddenFiles(dir.path());
        const SafeFileWriter::Leftovers left = SafeFileWriter::LeftBeside(target);
        const std::vector<wxString>& copies = left.copies;
        ASSERT_EQ(hidden.size(), c.hidden && !c.copy ? 1u : 0u);
        EXPECT_EQ(left.partials, std::vector<wxString>(hidden.begin(), hidden.end()))
            << "the temporary file left is found as a partial file";
        ASSERT_EQ(copies.size(), c.copy ? 1u : 0u);
        if (c.hidden) {
            const wxString left = c.copy ? copies[0] : hidden[0];
            EXPECT_EQ(what(left), c.hidden);
            if (c.copy) {
                EXPECT_TRUE(psFileCommon::GetFileName(left).StartsWith("large.geojson.saving-")) << left;
                struct stat file, copy;
                ASSERT_EQ(stat(Native(target).c_str(), &file), 0);
                ASSERT_EQ(stat(Native(left).c_str(), &copy), 0);
                EXPECT_EQ(copy.st_gid, file.st_gid) << "the copy has the file's group";
                EXPECT_EQ(copy.st_mode & 07777, file.st_mode & 07777) << "and its mode";
            }
        }
        EXPECT_EQ(FilesIn(dir.path()), (std::string(c.target) == "none" ? 0u : 1u) +
                                           (c.linked ? 1u : 0u) + (c.hidden ? 1u : 0u));
    }
}

// A load or save of a file with a copy or a partial temporary file beside it
// says so once, naming it; a copy is compared with the file, and its advice
// keeps the newer text. A complete save marks the copies beside it as
// holding an earlier text, and says so.
TEST(SafeFileWriterKill, LeftoversAreNamedOnceAtLoadAndSave)
{
    const wxString earlier = "Saved. A save that wrote into this file earlier left a copy beside "
                             "it:\nEARLIER\nThe copy holds an earlier text than the file, which a "
                             "complete save wrote after it: it can be removed.";
    struct Case
    {
        const char* what;
        const char* name; // what a stopped save left beside trace.pointry
        bool sameText;    // it holds the file's text
        const char* words; // at the load
        bool marked;       // the save marks it earlier
    };
    const Case cases[] = {
        {"a copy with the file's text", "trace.pointry.saving-Ab12Cd", true,
         "A save that wrote into this file left a copy beside it:\nFILE\nLEFT\nThe copy holds "
         "the same text as the file: it can be removed.",
         true},
        {"a copy with other text", "trace.pointry.saving-Ab12Cd", false,
         "A save that wrote into this file left a copy beside it:\nFILE\nLEFT\nThe copy holds "
         "the text that was being saved when the save stopped; the file holds an older or "
         "partial text: to keep the newer work, put the copy in place: rename the file to "
         "another name (trace.pointry.old keeps its text), then rename the copy to "
         "trace.pointry.",
         true},
        {"a partial temporary file", ".trace.pointry.Xy34Zw", false,
         "A save of this file that did not finish left a partial file beside it:\nFILE\nLEFT\n"
         "It is not the file and can be removed.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString path = dir.Path("trace.pointry");
        Pointry list;
        list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "A", wxColour(255, 0, 0)));
        ASSERT_TRUE(list.SaveData(path, ""));
        const wxString left = dir.Path(c.name);
        const std::string leftText = c.sameText ? ReadFileBytes(path) : "-33.5,151.25\n-34,";
        ASSERT_TRUE(WriteFileBytes(left, leftText));
        // Names no save of this file makes.
        for (const char* other : {"trace.pointry.saving-x", "other.pointry.saving-Ab12Cd",
                                  ".trace.pointry.x", ".other.pointry.Ab12Cd",
                                  "trace.pointry.earlier-x", "other.pointry.earlier-Ab12Cd"})
            ASSERT_TRUE(WriteFileBytes(dir.Path(other), ""));
        const SafeFileWriter::Leftovers found = SafeFileWriter::LeftBeside(path);
        const bool copy = c.name[0] != '.';
        EXPECT_EQ(found.copies, copy ? std::vector<wxString>{left} : std::vector<wxString>{});
        EXPECT_EQ(found.partials, copy ? std::vector<wxString>{} : std::vector<wxString>{left});
        EXPECT_TRUE(found.earlier.empty());
        ScopedLogRecorder log;
        Pointry loaded;
        EXPECT_TRUE(loaded.Load(path, false));
        EXPECT_TRUE(loaded.SaveData(path, ""));
        EXPECT_TRUE(loaded.Load(path, false));
        const wxString marked = dir.Path("trace.pointry.earlier-Ab12Cd");
        std::vector<wxString> words = {c.words};
        if (c.marked)
            words.push_back(path + "\n" + earlier);
        for (wxString& text : words) {
            text.Replace("FILE", path);
            text.Replace("LEFT", left);
            text.Replace("EARLIER", marked);
        }
        EXPECT_EQ(log.Warnings(), words);
        EXPECT_TRUE(log.Errors().empty());
        const SafeFileWriter::Leftovers after = SafeFileWriter::LeftBeside(path);
        EXPECT_EQ(after.earlier, c.marked ? std::vector<wxString>{marked} : std::vector<wxString>{});
        EXPECT_TRUE(after.copies.empty());
        EXPECT_TRUE(wxFileExists(c.marked ? marked : left)) << "nothing is removed";
        EXPECT_EQ(ReadFileBytes(c.marked ? marked : left), leftText);
    }
}

// The words on the copy that a save written in place left, followed word by
// word, lose no work: after a save stopped in the middle, the copy goes in
// place of the file and the file's text is kept beside it; after a complete
// save of the file (this program's, or another program's, in the file's
// place or written into it), the copy holds an earlier text and goes.
namespace {
enum class Later
{
    None,
    ProgramSave,   // loaded, a point traced, saved
    OtherRenamed,  // another program writes a new file and renames it over
    OtherInPlace,  // another program truncates the file and writes into it
    OtherSameSize  // the same, its text as long as the old one (one figure changed)
};

// Follows the words about copy: the file put aside and the copy in its
// place, or the copy removed; false when they say neither.
bool FollowAdvice(const wxString& words, const wxString& file, const wxString& copy)
{
    const wxString putInPlace = "put the copy in place: rename the file to another name (";
    if (words.Contains(putInPlace)) {
        const wxString aside = words.AfterFirst('(').BeforeFirst(' ');
        const wxString name = words.AfterLast(' ').BeforeLast('.');
        const wxString folder = wxFileName(file).GetPath();
        return wxRenameFile(file, folder + "/" + aside, false) &&
               wxRenameFile(copy, folder + "/" + name, false);
    }
    return words.EndsWith("it can be removed.") && wxRemoveFile(copy);
}

// Whether two long texts are the same; where not, their lengths and where
// they part (a diff of megabytes is more than a test should print).
::testing::AssertionResult SameText(const std::string& text, const std::string& expected)
{
    if (text == expected)
        return ::testing::AssertionSuccess();
    const auto parted = std::mismatch(text.begin(), text.begin() + std::min(text.size(), expected.size()),
                                      expected.begin());
    return ::testing::AssertionFailure()
           << text.size() << " bytes against " << expected.size() << ", parting at byte "
           << (parted.first - text.begin());
}

std::string PointsText(const std::vector<std::string>& labels, int from, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::to_string(-30 - (from + i) % 50) + "." + std::to_string(100000 + from + i) +
                ",150.5,\"" + labels[0] + std::to_string(from + i) + "\"\n";
    for (size_t k = 1; k < labels.size(); ++k)
        text += "-35.25,151.75,\"" + labels[k] + "\"\n";
    return text;
}
} // namespace

TEST(SafeFileWriterKill, KeptCopyAdviceLosesNoWork)
{
    struct Case
    {
        const char* what;
        const char* killedAt; // where the save written in place stopped
        Later later;
        const char* holds; // what the file holds once the words are followed: "stopped", "later"
        const char* aside; // what NAME.old holds then: "old", "cut", "" for no such file
        int oldPoints = 60000; // the old text's points
    };
    const Case cases[] = {
        {"stopped before writing into the file", "linked", Later::None, "stopped", "old"},
        {"stopped after its first block", "rewriting", Later::None, "stopped", "cut"},
        {"stopped after its first block, past the old text's length", "rewriting", Later::None,
         "stopped", "cut", 20000},
        {"stopped before the file was cut to length", "rewritten", Later::None, "stopped", "cut"},
        {"stopped once the file was whole", "truncated", Later::None, "stopped", ""},
        {"then saved whole by this program", "linked", Later::ProgramSave, "later", ""},
        {"then saved whole by another program, renamed over it", "rewritten",
         Later::OtherRenamed, "later", ""},
        {"then saved whole by another program, written into it", "rewritten",
         Later::OtherInPlace, "later", ""},
        {"then written into by another program after a cut in the middle", "rewriting",
         Later::OtherInPlace, "later", ""},
        {"then saved whole by another program after a cut past the old length", "rewriting",
         Later::OtherRenamed, "later", "", 20000},
        {"then written into by another program at the old length", "linked",
         Later::OtherSameSize, "later", ""},
        {"then written into by another program at the old length after a cut", "rewriting",
         Later::OtherSameSize, "later", ""},
    };
    // The text being saved is longer than the block written into the file at
    // a time; the old text mostly longer still (points removed before the save).
    const std::string stopped = PointsText({"kept ", "traced before the crash"}, 0, 45000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string oldText = PointsText({"old "}, 0, c.oldPoints);
        TempDir dir;
        const wxString path = dir.Path("trace.pointry");
        ASSERT_TRUE(WriteFileBytes(path, oldText));
        // A second link: the save writes into the file through a copy.
        ASSERT_EQ(link(Native(path).c_str(), Native(dir.Path("linked.pointry")).c_str()), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            killAtStep = c.killedAt;
            ScopedSaveFaults faults;
            faults->step = KillAtStep;
            _exit(SaveFileSafely(path, stopped) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the save never stopped there";
        const std::vector<wxString> copies = SafeFileWriter::LeftBeside(path).copies;
        ASSERT_EQ(copies.size(), 1u);
        const std::string cut = ReadFileBytes(path);
        EXPECT_TRUE(SameText(ReadFileBytes(copies[0]), stopped));
        std::string later;
        ScopedLogRecorder log;
        switch (c.later) {
        case Later::None:
            break;
        case Later::ProgramSave: {
            Pointry list;
            ASSERT_TRUE(list.Load(path, false));
            list.push_back(MapPoint(-36.5, 152.0, NoAltitude, MapPointType::Marked,
                                    "traced after the crash", wxColour(0, 0, 255)));
            ASSERT_TRUE(list.SaveData(path, ""));
            later = ReadFileBytes(path);
            break;
        }
        case Later::OtherRenamed:
            later = "-36.5,152,\"another program's\"\n";
            ASSERT_TRUE(WriteFileBytes(dir.Path("trace.tmp"), later));
            ASSERT_EQ(rename(Native(dir.Path("trace.tmp")).c_str(), Native(path).c_str()), 0);
            break;
        case Later::OtherInPlace:
        case Later::OtherSameSize: {
            later = "-36.5,152,\"another program's\"\n";
            if (c.later == Later::OtherSameSize)
                later = "-31" + oldText.substr(3);
            FILE* into = fopen(Native(path).c_str(), "w");
            ASSERT_TRUE(into);
            fputs(later.c_str(), into);
            fclose(into);
            break;
        }
        }
        // The next load's words (the save's too, after this program's).
        Pointry loaded;
        loaded.Load(path, false);
        const SafeFileWriter::Leftovers left = SafeFileWriter::LeftBeside(path);
        const std::vector<wxString>& standing = left.copies.empty() ? left.earlier : left.copies;
        ASSERT_EQ(standing.size(), 1u);
        const std::vector<wxString> warnings = log.Warnings();
        const auto told = std::find_if(warnings.rbegin(), warnings.rend(), [&](const wxString& w) {
            return w.Contains(standing[0]);
        });
        ASSERT_NE(told, warnings.rend()) << "the copy is named";
        EXPECT_TRUE(FollowAdvice(*told, path, standing[0])) << *told;
        // No work lost: the newest text is in place, the file's is beside it.
        EXPECT_TRUE(SameText(ReadFileBytes(path), std::string(c.holds) == "later" ? later : stopped))
            << *told;
        const wxString aside = dir.Path("trace.pointry.old");
        EXPECT_EQ(wxFileExists(aside), *c.aside != '\0');
        if (*c.aside) {
            EXPECT_TRUE(SameText(ReadFileBytes(aside), std::string(c.aside) == "old" ? oldText : cut));
        }
    }
}

// A save written in place whose folder became read-only before its copy
// was removed is done: it says so, names the copy it could not remove, and
// the next load says that the copy holds the file's text.
namespace {
std::string readOnlyAtFlush;
void FolderReadOnlyWhenFlushed(const char* step)
{
    if (std::strcmp(step, "flushed") == 0)
        chmod(readOnlyAtFlush.c_str(), 0555);
}
} // namespace

TEST(SafeFileWriterKill, CopyThatCannotBeRemovedIsNamedAtTheSave)
{
    TempDir dir;
    const wxString path = dir.Path("trace.pointry");
    Pointry list;
    list.push_back(MapPoint(-33.5, 151.25, NoAltitude, MapPointType::Marked, "A", wxColour(255, 0, 0)));
    ASSERT_TRUE(list.SaveData(path, ""));
    // A second hard link: the save writes into the file, through a copy.
    ASSERT_EQ(link(Native(path).c_str(), Native(dir.Path("linked.pointry")).c_str()), 0);
    readOnlyAtFlush = Native(dir.path());
    // Root removes files from a read-only folder: the save runs as another
    // user, in a folder of that user's own.
    ASSERT_EQ(chmod(readOnlyAtFlush.c_str(), 0755), 0);
    ASSERT_EQ(chmod(Native(path).c_str(), 0666), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(readOnlyAtFlush.c_str(), 65534, 65534), 0);
    }
    list.push_back(MapPoint(-34.0, 151.5, NoAltitude, MapPointType::Marked, "B", wxColour(0, 0, 255)));
    ScopedLogRecorder log;
    bool saved = false;
    {
        ScopedOrdinaryUser user;
        ASSERT_TRUE(user.Active());
        ScopedSaveFaults faults;
        faults->step = FolderReadOnlyWhenFlushed;
        saved = list.SaveData(path, "");
        chmod(readOnlyAtFlush.c_str(), 0755);
    }
    EXPECT_TRUE(saved);
    const std::vector<wxString> copies = SafeFileWriter::LeftBeside(path).copies;
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(ReadFileBytes(copies[0]), ReadFileBytes(path));
    EXPECT_EQ(ReadFileBytes(dir.Path("linked.pointry")), ReadFileBytes(path)) << "written in place";
    EXPECT_EQ(log.Warnings(),
              std::vector<wxString>{path + "\nSaved. The copy " + copies[0] +
                                    " could not be removed: " + wxSysErrorMsgStr(EACCES) +
                                    "\nIt holds the same text as the file: it can be removed."});
    EXPECT_TRUE(log.Errors().empty());
    log.Clear();
    Pointry loaded;
    EXPECT_TRUE(loaded.Load(path, false));
    EXPECT_TRUE(std::any_of(loaded.begin(), loaded.end(),
                            [](const MapPoint& record) { return record.label == "B"; }))
        << "the file holds the text saved";
    EXPECT_EQ(log.Warnings(),
              std::vector<wxString>{"A save that wrote into this file left a copy beside it:\n" +
                                    path + "\n" + copies[0] +
                                    "\nThe copy holds the same text as the file: it can be "
                                    "removed."});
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

// folder as a small tmpfs (false where none can be mounted, or not as
// root) or, for the file-size limit, as a plain folder.
bool MakeDisk(const wxString& folder, bool onTmpfs, std::unique_ptr<ScopedSmallDisk>& disk)
{
    if (!onTmpfs)
        return mkdir(Native(folder).c_str(), 0755) == 0;
    if (geteuid() != 0)
        return false; // only root mounts
    disk.reset(new ScopedSmallDisk(folder));
    if (!disk->Mounted())
        std::printf("no tmpfs could be mounted: %s\n", std::strerror(errno));
    return disk->Mounted();
}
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
        if (!MakeDisk(folder, onTmpfs, disk)) {
            ASSERT_TRUE(onTmpfs) << "cannot make the folder";
            continue;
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
                                  "Error Writing to File:", path,
                                  onTmpfs ? FullDiskReason()
                                          : "Could not write the file: " + wxSysErrorMsgStr(EFBIG))});
            EXPECT_EQ(ReadFileBytes(path), "old");
        }
        EXPECT_EQ(Listing(Native(folder)),
                  (std::vector<std::string>{"list.geojson: old", "list.kml: old", "list.pointry: old"}));
    }
}

// Written in place: a full disk is found before the old text is touched; a
// write that fails part way keeps the whole new text beside the target and
// says where.
TEST(SafeFileWriterFullDisk, WritingInPlaceLosesNoText)
{
    std::string newText;
    for (int i = 0; newText.size() < 150000; ++i)
        newText += std::to_string(i) + ",new\n";
    const std::string oldText(16000, 'o');
    // Under the limit, copying an unnamed file that may not be linked would already fail.
    ScopedNamedTemporary temporary;
    for (const bool onTmpfs : {true, false}) {
        SCOPED_TRACE(onTmpfs ? "a small tmpfs" : "the file-size limit");
        TempDir dir;
        const wxString folder = dir.Path("disk");
        std::unique_ptr<ScopedSmallDisk> disk;
        if (!MakeDisk(folder, onTmpfs, disk)) {
            ASSERT_TRUE(onTmpfs) << "cannot make the folder";
            continue;
        }
        const wxString target = folder + "/list.kml", other = folder + "/other.kml";
        ASSERT_TRUE(WriteFileBytes(target, oldText));
        ASSERT_EQ(link(Native(target).c_str(), Native(other).c_str()), 0);
        SafeFileWriter writer(target);
        ASSERT_TRUE(writer.Open());
        ASSERT_TRUE(writer.Write(newText));
        bool saved = false;
        {
            // 256 KiB hold the old and the new text once, not the new twice;
            // the limit lets the old file grow only part of the way.
            std::unique_ptr<ScopedFileSizeLimit> limit;
            if (!onTmpfs)
                limit.reset(new ScopedFileSizeLimit(64 << 10));
            saved = writer.Commit();
        }
        EXPECT_FALSE(saved);
        const std::vector<wxString> hidden = SafeFileWriter::LeftBeside(target).copies;
        EXPECT_EQ(HiddenFiles(folder).size(), 0u);
        const std::string now = ReadFileBytes(target);
        if (onTmpfs) {
            EXPECT_EQ(writer.FailureReason(), FullDiskReason());
            EXPECT_TRUE(now == oldText) << "the old text is whole";
            EXPECT_EQ(hidden.size(), 0u);
        } else {
            ASSERT_EQ(hidden.size(), 1u);
            EXPECT_TRUE(ReadFileBytes(hidden[0]) == newText) << "the whole new text is kept";
            EXPECT_EQ(writer.FailureReason().utf8_string(),
                      ("Could not write into the existing file: " + wxSysErrorMsgStr(EFBIG) +
                       "\nThe new text is kept whole in:\n" + hidden[0])
                          .utf8_string());
            // The old text was shorter: the file holds the new text up to the limit.
            EXPECT_TRUE(now == newText.substr(0, 64 << 10)) << now.size() << " bytes";
        }
        EXPECT_TRUE(ReadFileBytes(other) == now) << "the other link is the same file";
    }
}

// ---- Every refusal names what refuses: the folder by its path, a read-only
// file system, or the file's mode or ACL; the choosers' check and the save
// say the same.

TEST(SafeFileWriterTargets, RefusalsNameWhatRefuses)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a read-only disk and make other users' files";
    const wxString folderCheck = "Error - no write permission on this folder:\n%s\n";
    const wxString fileCheck = "Error - File is in use, or you do not have write permission:\n%s\n";
    const wxString readOnly = "The file system is read-only";
    struct Case
    {
        const char* what;
        const char* save;  // in the test's folder
        bool asUser;
        std::function<std::string(const TempDir&)> setup;
        wxString precheck; // %s is the path; %f the folder
        wxString reason;   // the save's; %f the folder
    };
    const Case cases[] = {
        {"a new file on a read-only disk", "disk/new.kml", false, nullptr,
         folderCheck + readOnly, readOnly},
        {"a file on a read-only disk", "disk/old.kml", false, nullptr, fileCheck + readOnly, readOnly},
        {"a file an ACL lets one write, in a folder one may not write", "project/notes.kml", true,
         [](const TempDir& dir) {
             std::string made = ProjectFile(dir, "notes.kml", 0644, carol, survey);
             if (made.empty())
                 made = chmod(Native(dir.Path("project")).c_str(), 0755) == 0 ? "" : "cannot chmod";
             return made.empty() ? SetAcl(dir.Path("project/notes.kml"), accessAcl, notesAcl) : made;
         },
         folderCheck + "Its mode (rwxr-xr-x) does not allow writing",
         "No write permission on the folder %f: its mode (rwxr-xr-x) does not allow writing"},
        {"a file whose ACL lets one only read", "project/notes.kml", true,
         [](const TempDir& dir) {
             std::string made = ProjectFile(dir, "notes.kml", 0666, carol, survey);
             return made.empty() ? SetAcl(dir.Path("project/notes.kml"), accessAcl,
                                          {{UserObj, 6, noId}, {User, 4, saver}, {GroupObj, 4, noId},
                                           {Mask, 6, noId}, {Other, 6, noId}})
                                 : made;
         },
         fileCheck + "The file's ACL does not allow writing", "The file's ACL does not allow writing"},
        {"a read-only file", "project/notes.kml", true,
         [](const TempDir& dir) { return ProjectFile(dir, "notes.kml", 0444, saver, saver); },
         fileCheck + "The file's mode (r--r--r--) does not allow writing",
         "The file's mode (r--r--r--) does not allow writing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_EQ(chmod(Native(dir.path()).c_str(), 0755), 0);
        std::unique_ptr<ScopedSmallDisk> disk;
        if (!c.setup) {
            // A tmpfs holding "old.kml", mounted read-only then.
            const wxString folder = dir.Path("disk");
            disk.reset(new ScopedSmallDisk(folder));
            if (!disk->Mounted() || !WriteFileBytes(folder + "/old.kml", "old") ||
                chmod(Native(folder + "/old.kml").c_str(), 0666) != 0 ||
                mount("pointry-test", Native(folder).c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "") != 0) {
                std::printf("no read-only tmpfs: %s\n", std::strerror(errno));
                continue;
            }
        } else {
            const std::string made = c.setup(dir);
            if (made.compare(0, 5, "skip:") == 0) {
                std::printf("%s: %s\n", c.what, made.c_str());
                continue;
            }
            ASSERT_EQ(made, "");
        }
        const std::vector<std::string> before = Listing(Native(dir.path()));
        const wxString path = dir.Path(c.save), folder = psFileCommon::GetFolder(path);
        const SaveRun run = SaveAs(dir, path, c.asUser, false, nullptr);
        EXPECT_FALSE(run.saved);
        wxString precheck = c.precheck, reason = c.reason;
        precheck.Replace("%s", c.precheck.StartsWith("Error - no write") ? folder : path);
        reason.Replace("%f", folder);
        EXPECT_EQ(run.precheck, std::vector<std::string>{precheck.utf8_string()});
        EXPECT_EQ(run.reason, reason.utf8_string());
        EXPECT_EQ(Listing(Native(dir.path())), before);
    }
}

// ---- A full disk whose driver answers with another code (a FUSE FAT
// driver's EPERM, a share's EIO), and names a FAT-like file system cannot
// hold: every writer says what the file system shows, in the same words.

TEST(SafeFileWriterDriverCodes, FullDiskAndNamesTheFileSystemCannotHold)
{
    const RefuseRight refuse = RefuserLoaded();
    if (!refuse) {
        EXPECT_EQ(RunWithRefusals("SafeFileWriterDriverCodes.*"), 0);
        return;
    }
    Pointry list;
    for (int i = 0; i < 20000; ++i)
        list.push_back(MapPoint(-33.5 + i * 1e-4, 151.25, NoAltitude, MapPointType::Vertex, "",
                                wxColour(255, 0, 0)));
    SyncoraSettings settings;
    settings.width = 1000;
    settings.height = 500;
    settings.SetImageFile("world.png");
    settings.CalcSync({{45, -90, 250, 125}, {-45, 90, 750, 375}, {0, 0, 500, 250}});
    // The writers: own text, KML and GeoJSON point lists, the sync settings.
    const auto save = [&](const wxString& path) {
        return path.EndsWith(".syncora") ? settings.SaveFile(path) : list.SaveData(path, "");
    };
    const char* const writers[] = {"list.txt", "list.kml", "list.geojson", "sync.syncora"};

    TempDir dir;
    const wxString folder = dir.Path("disk");
    std::unique_ptr<ScopedSmallDisk> disk;
    if (MakeDisk(folder, true, disk)) {
        for (const char* name : writers)
            ASSERT_TRUE(WriteFileBytes(folder + "/" + name, "old"));
        // Filled to its last byte, so that even the small settings file does not fit.
        const int filler = open(Native(folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
        const std::string block(4096, 'f');
        for (size_t size = block.size(); size > 0;)
            if (write(filler, block.data(), size) < 0)
                size /= 2;
        close(filler);
        for (const int code : {EPERM, EIO, ENOSPC}) {
            ScopedRefusedRight full(refuse, "no space", code == ENOSPC ? 0 : code);
            for (const char* name : writers) {
                SCOPED_TRACE(std::string(name) + ", a full disk answering " + std::strerror(code));
                const wxString path = folder + "/" + name;
                ScopedLogRecorder log;
                EXPECT_FALSE(save(path));
                EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                            "Error Writing to File:", path, FullDiskReason())});
                EXPECT_EQ(ReadFileBytes(path), "old");
            }
        }
    }

    // Names with a character FAT cannot hold, refused as FUSE drivers (EPERM,
    // ENOENT) and the kernel (EINVAL) refuse them; a name it can hold is saved.
    struct Case
    {
        const char* name;
        const char* held; // the reason's characters; nullptr: saved
    };
    const Case cases[] = {
        {"a:b.txt", "\":\""},
        {"Survey 12:30.txt", "\":\""},
        {"q?.txt", "\"?\""},
        {"st*r.kml", "\"*\""},
        {"<a|b>.geojson", "\"<\", \"|\" or \">\""},
        {"sync \"1\".syncora", "\"\"\""},
        {"back\\slash.txt", "\"\\\""},
        {"plain name.kml", nullptr},
    };
    for (const int code : {EPERM, ENOENT, EINVAL}) {
        ScopedRefusedRight fat(refuse, "fat names", code);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", refused with " + std::strerror(code));
            const wxString path = dir.Path(wxString::FromUTF8(c.name));
            ScopedLogRecorder log;
            EXPECT_EQ(save(path), c.held == nullptr);
            if (c.held)
                EXPECT_EQ(log.Errors(),
                          std::vector<wxString>{SaveFailureMessage(
                              "Error - Failed to open file:", path,
                              "The file system of this folder (FAT) cannot hold " +
                                  wxString::FromUTF8(c.held) + " in a file name.")});
            else
                EXPECT_EQ(log.Errors(), std::vector<wxString>{});
            EXPECT_EQ(wxFileExists(path), c.held == nullptr);
        }
    }
}
