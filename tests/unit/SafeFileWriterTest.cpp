#include "SafeFileWriter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/txtstrm.h>

#include <sys/stat.h>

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
    };
    const Case cases[] = {
        {"first write fails", 0, false},
        {"write fails part way", 5, false},
        {"commit fails", -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const wxString target = dir.Path("trace.kml");
        ASSERT_TRUE(WriteFileBytes(target, "old contents"));
        {
            ScopedSaveFailure failure(c.failAfter, c.failCommit);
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
