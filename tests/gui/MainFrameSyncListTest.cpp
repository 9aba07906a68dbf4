// The sync-point list file: its exact bytes, a round trip, what the reader
// accepts and refuses, a failed write, and the two commands.
#include "MainFrameSyncSupport.h"

namespace {

const std::string Bom = "\xEF\xBB\xBF";

wxImage Blank(int width, int height)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 200, 200, 200);
    return picture;
}

// Little-endian UTF-16 with its byte order mark, from ASCII text.
std::string Utf16(const char* text)
{
    std::string bytes = "\xFF\xFE";
    for (const char* c = text; *c; ++c) {
        bytes += *c;
        bytes += '\0';
    }
    return bytes;
}

} // namespace

struct SyncListFixture : SyncSessionFixture
{
    // Loads a list file written from the bytes; the loader's result.
    bool LoadBytes(const std::string& bytes)
    {
        const wxString path = folder.Path("in.txt");
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        choosers.Choose(path);
        log.Clear();
        return frame->LoadSyncPoints();
    }
};

TEST_F(SyncListFixture, ExactBytesOfThreePointsAndOfNone)
{
    StartSync(Blank(1024, 768), folder.Path("Old map.jpg"));
    const wxString path = folder.Path("list.txt");
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    EXPECT_EQ(ReadFileBytes(path), Bom + "1024,768\n");
    EXPECT_EQ(choosers.requests().back().defaultFile, "SyncPointsList-Old_map");
    EXPECT_EQ(choosers.requests().back().title, "Select Sync Points List Output File...");

    frame->syncPoints = {{-33.5, 151.25, 512, 384}, {0, -0.000000001, 0, 0}, {89.123456789, -179.5, 1023, 767}};
    frame->syncUnsaved = true;
    frame->syncRedo.push_back({1, 1, 1, 1});
    dialogs.Box(wxID_YES); // overwrite
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    EXPECT_EQ(ReadFileBytes(path), Bom +
                                       "1024,768\n"
                                       "-33.5,151.25,512,384\n"
                                       "0,-1.0000000000000001e-09,0,0\n"
                                       "89.123456789000002,-179.5,1023,767\n");
    EXPECT_FALSE(frame->syncUnsaved);
    EXPECT_TRUE(frame->syncRedo.empty());
    EXPECT_EQ(frame->syncPointCount, 3u);

    // Without a picture the size line is 0,0.
    frame->UnloadImage();
    dialogs.Box(wxID_YES);
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    EXPECT_EQ(ReadFileBytes(path).substr(0, 7), Bom + "0,0\n");
}

TEST_F(SyncListFixture, RoundTripReadsBackEveryBit)
{
    StartSync(Blank(1024, 768));
    const std::vector<SyncPoint> saved = {{-33.123456789, 151.987654321, 512, 384},
                                          {12.000000001, -0.5, 1, 2},
                                          {-89.9, 359.75, 3, 4},
                                          {0.1 + 0.2, -1.0 / 3, 5, 6},
                                          {1e-300, -179.99999999999997, 7, 8}};
    frame->syncPoints = saved;
    const wxString path = folder.Path("list.txt");
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    choosers.Choose(path);
    ASSERT_TRUE(frame->LoadSyncPoints());
    ASSERT_EQ(frame->syncPoints.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(frame->syncPoints[i].lat, saved[i].lat);
        EXPECT_EQ(frame->syncPoints[i].lon, saved[i].lon);
        EXPECT_EQ(frame->syncPoints[i].x, saved[i].x);
        EXPECT_EQ(frame->syncPoints[i].y, saved[i].y);
    }
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_FALSE(frame->syncUnsaved);
    EXPECT_EQ(frame->syncPointCount, 5u);
}

TEST_F(SyncListFixture, ReaderTable)
{
    StartSync(Blank(1024, 768));
    const wxString sizeWarning = "Warning: Current Image dimensions do not match the dimensions "
                                 "of\nthe image used when saving the Sync Point List file.";
    const wxString readError = "Error Reading from File:\n" + folder.Path("in.txt");
    const wxString duplicate = "Sync List already contains this point.";
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<SyncPoint> points;
        bool warning;
        std::vector<wxString> errors;
    } cases[] = {
        {"LF", Bom + "1024,768\n1.5,2.5,3,4\n5,6,7,8\n", {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}}, false, {}},
        {"CR LF, no BOM", "1024,768\r\n1.5,2.5,3,4\r\n5,6,7,8", {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}}, false, {}},
        {"CR", "1024,768\r1.5,2.5,3,4\r5,6,7,8\r", {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}}, false, {}},
        {"tabs and blanks", "1024\t768\n 1.5\t2.5\t3\t4 \n5 6 7 8\n,9, 10,  11 , 12,\n",
         {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, false, {}},
        {"empty lines skipped", "1024,768\n\n  \n,,\n1,2,3,4\n", {{1, 2, 3, 4}}, false, {}},
        {"text after the fourth value", "1024,768,extra\n1,2,3,4,comment here\n", {{1, 2, 3, 4}}, false, {}},
        {"two numbers only", "1024,768\n1,2\n", {{1, 2, 0, 0}}, false, {}},
        {"first line is a point", "1.5,2.5,3,4\n5,6,7,8\n", {{5, 6, 7, 8}}, true, {}},
        {"0,0 size", "0,0\n5,6,7,8\n", {{5, 6, 7, 8}}, true, {}},
        {"empty size line", "\n5,6,7,8\n", {{5, 6, 7, 8}}, true, {}},
        {"limits", "1024,768\n-95,1,1,1\n1,1,-1,1\n1,1,1,-1\n95,400,2,2\n-90,-360,0,0\n1,-361,5,5\n",
         {{95, 400, 2, 2}, {-90, -360, 0, 0}}, false, {}},
        {"not a number", "1024,768\nnan,1,1,1\n1,inf,2,2\n1e999,1,3,3\n4,4,4,4\n", {{4, 4, 4, 4}}, false, {}},
        {"duplicates", "1024,768\n1,2,3,4\n1,2,3,4\n", {{1, 2, 3, 4}}, false, {duplicate}},
        {"oversize integers", "1024,768\n1,2,99999999999,4\n1,2,3,-99999999999\n5,6,7,8\n",
         {{5, 6, 7, 8}}, false, {}},
        {"oversize size", "99999999999,768\n5,6,7,8\n", {{5, 6, 7, 8}}, true, {}},
        {"empty file", "", {}, false, {readError}},
        {"size line alone", Bom + "1024,768\n", {}, false, {readError}},
        {"UTF-16 with BOM", Utf16("1024,768\n1,2,3,4"),
         {{1, 2, 3, 4}}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->syncPoints = {{77, 77, 77, 77}};
        frame->syncUnsaved = false;
        EXPECT_EQ(LoadBytes(c.bytes), !c.points.empty());
        ASSERT_EQ(frame->syncPoints.size(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(frame->syncPoints[i].lat, c.points[i].lat) << i;
            EXPECT_EQ(frame->syncPoints[i].lon, c.points[i].lon) << i;
            EXPECT_EQ(frame->syncPoints[i].x, c.points[i].x) << i;
            EXPECT_EQ(frame->syncPoints[i].y, c.points[i].y) << i;
        }
        EXPECT_EQ(log.Warnings(), c.warning ? std::vector<wxString>{sizeWarning}
                                            : std::vector<wxString>{});
        EXPECT_EQ(log.Errors(), c.errors);
        EXPECT_EQ(frame->syncPointCount, c.points.size());
        EXPECT_FALSE(frame->syncUnsaved);
    }
}

TEST_F(SyncListFixture, LoadingDropsTheSyncAndKeepsOldMarkers)
{
    StartSync(FixturePicture());
    frame->syncSettings.mapType = SyncMapType::Mercator;
    frame->syncSettings.viewLat = 12;
    AddSync(250, 125, 45, -90);
    AddSync(750, 375, -45, 90);
    AddSync(500, 100, 54, 0);
    frame->syncSettings.CalcSync(frame->syncPoints);
    ASSERT_TRUE(frame->syncSettings.valid);
    const size_t markers = frame->traceList.size();

    // Unsaved points: the question comes first; No keeps everything.
    dialogs.Box(wxID_NO);
    Button(ID_BUTTON_LOAD_LIST);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Please confirm");
    EXPECT_EQ(dialogs.asked[0].message,
              "Current Sync project contains unsaved Sync Points. Do you want to Overwrite these?");
    EXPECT_TRUE(dialogs.asked[0].style & wxICON_QUESTION);
    EXPECT_EQ(frame->syncPoints.size(), 3u);
    EXPECT_TRUE(frame->syncSettings.valid);

    // Yes, then Cancel in the chooser: the points and the fit are gone.
    dialogs.Box(wxID_YES);
    choosers.Cancel();
    Command(ID_MENU_LOAD_SYNC_POINTS);
    EXPECT_TRUE(frame->syncPoints.empty());
    EXPECT_FALSE(frame->syncSettings.valid);
    EXPECT_FALSE(frame->syncSettings.unsaved);
    EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Mercator);
    EXPECT_EQ(frame->syncSettings.viewLat, 12);

    // A list loads without a question now; the new markers follow the old ones.
    const wxString path = folder.Path("in.txt");
    ASSERT_TRUE(WriteFileBytes(path, "1000,500\n10,20,30,40\n"));
    choosers.Choose(path);
    Command(ID_MENU_LOAD_SYNC_POINTS);
    EXPECT_EQ(log.Statuses().back(), "Loaded new Sync Points list from file");
    EXPECT_EQ(frame->syncPoints.size(), 1u);
    ASSERT_EQ(frame->traceList.size(), markers + 2);
    EXPECT_EQ(LastReal(frame->traceList)->lat, 10);
    EXPECT_EQ(LastReal(frame->imagePointList)->lat, 40);
    EXPECT_EQ(LastReal(frame->imagePointList)->lon, 30);
    EXPECT_EQ(frame->syncCountField->GetValue(), "1");

    // Saved points, unsaved fit: no question, the fit is dropped.
    frame->syncSettings.CalcSync({{45, -90, 250, 125}, {-45, 90, 750, 375}, {54, 0, 500, 100}});
    choosers.Choose(path);
    Command(ID_MENU_LOAD_SYNC_POINTS);
    EXPECT_FALSE(frame->syncSettings.valid);
}

TEST_F(SyncListFixture, CommandsOnlyInSyncModeWithAPicture)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    ShowBackground(Blank(10, 10));
    frame->syncPoints = {{1, 2, 3, 4}};
    Command(ID_MENU_SAVE_SYNC_POINTS);
    Command(ID_MENU_LOAD_SYNC_POINTS);
    EXPECT_TRUE(choosers.requests().empty());

    StartSync(Blank(10, 10));
    Command(ID_MENU_SAVE_SYNC_POINTS); // no sync points
    EXPECT_TRUE(choosers.requests().empty());
    frame->syncPoints = {{1, 2, 3, 4}};
    choosers.Choose(folder.Path("out.txt"));
    Button(ID_BUTTON_SAVE_LIST);
    EXPECT_EQ(log.Statuses().back(), "Saved Sync Points list to file");
    EXPECT_TRUE(wxFileExists(folder.Path("out.txt")));
    choosers.Cancel();
    log.Clear();
    Button(ID_BUTTON_SAVE_LIST);
    for (const wxString& status : log.Statuses())
        EXPECT_NE(status, "Saved Sync Points list to file");
}

TEST_F(SyncListFixture, FailedWriteLeavesTheOldFileAndThePointsUnsaved)
{
    StartSync(Blank(1024, 768));
    const wxString path = folder.Path("list.txt");
    ASSERT_TRUE(WriteFileBytes(path, "old contents\n"));
    frame->syncPoints = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    frame->syncUnsaved = true;
    for (const auto& [afterBytes, atCommit] : {std::pair<long long, bool>{10, false}, {-1, true}}) {
        ScopedSaveFailure failure(afterBytes, atCommit);
        dialogs.Box(wxID_YES);
        choosers.Choose(path);
        log.Clear();
        EXPECT_FALSE(frame->SaveSyncPoints());
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                    "Error Writing to File:", path, atCommit ? EIO : ENOSPC)});
        EXPECT_EQ(ReadFileBytes(path), "old contents\n");
        EXPECT_TRUE(frame->syncUnsaved);
    }
    // A folder that is gone cannot be opened.
    choosers.Choose(folder.Path("gone/list.txt"));
    log.Clear();
    EXPECT_FALSE(frame->SaveSyncPoints());
    EXPECT_TRUE(frame->syncUnsaved);
}
