#include "Pointry.h"
#include "SafeFileWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/txtstrm.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {
size_t FilesIn(const wxString& dir)
{
    wxArrayString names;
    return wxDir::GetAllFiles(dir, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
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
        bool failCommit;
        bool failSync;
    };
    const Case cases[] = {
        {"first write fails", 0, false, false},
        {"write fails part way", 5, false, false},
        {"commit fails", -1, true, false},
        {"the flush to the disk fails", -1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString target = dir.Path("trace.kml");
        ASSERT_TRUE(WriteFileBytes(target, "old contents"));
        {
            ScopedSaveFailure failure(c.failAfter, c.failCommit, c.failSync);
            EXPECT_FALSE(SaveFileSafely(target, "new contents that are longer"));
        }
        EXPECT_EQ(ReadFileBytes(target), "old contents");
        EXPECT_EQ(FilesIn(dir.path()), 1u);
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
    const Case cases[] = {
        {"plain.txt", [](const wxString& path) { EXPECT_FALSE(SaveFileSafely(path, "new")); }, {}},
        {"list.pointry", pointList, {"Error - Failed to open file:\n%s"}},
        {"list.geojson", pointList,
         {"Error - Failed to open file:\n%s", "Error saving to JSON file:\n%s",
          "Failed to save GeoJSON output file."}},
        {"list.kml", pointList, {"Error Writing to File:\n%s"}},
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
        ASSERT_FALSE(log.Errors().empty());
        EXPECT_EQ(log.Errors()[0], "Error Writing to File:\n" + path);
    }
    EXPECT_EQ(FilesIn(dir.path()), 3u);
}
