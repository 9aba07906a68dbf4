// The point-list file commands of the main window: replace and append with
// their questions, what each load, save and clear leaves behind, the saved
// file, the recent-file history, and a save that fails.
#include "MainFrameSyncSupport.h"

#include "BusyCursor.h"

#include "ProgramInfo.h"

#include <wx/dir.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>

struct PointListFileTest : SyncFixture
{
    // An own-text list of count labelled points.
    wxString WriteList(const wxString& name, int count)
    {
        std::string text;
        for (int i = 1; i <= count; ++i)
            text +=
                std::to_string(i) + "," + std::to_string(10 * i) + ",P" + std::to_string(i) + "\n";
        const wxString path = folder.Path(name);
        EXPECT_TRUE(WriteFileBytes(path, text));
        return path;
    }

    // Two traced points on the world map, not yet saved.
    void TraceTwo()
    {
        PressMap(-10, 20);
        PressMap(-20, 40);
        ASSERT_TRUE(frame->traceModified());
    }

    wxString History(size_t i) const { return frame->pointsHistory->GetHistoryFile(i); }

    // Files of each reader whose first two points are good and whose third is not.
    std::vector<wxString> WriteBadThirdPoints()
    {
        const std::pair<const char*, std::string> files[] = {
            {"bad.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"/><wpt lat=\"3\" lon=\"4\"/>"
                        "<wpt lat=\"NaN\" lon=\"6\"/></gpx>"},
            {"bad.kml", "<kml><Document><Placemark><Point><coordinates>2,1</coordinates></Point>"
                        "</Placemark><Placemark><Point><coordinates>4,3</coordinates></Point>"
                        "</Placemark><Placemark><Point><coordinates>x,y</coordinates></Point>"
                        "</Placemark></Document></kml>"},
            {"bad.geojson", "{\"type\":\"MultiPoint\",\"coordinates\":[[2,1],[4,3],[6,95]]}"},
            {"bad.osm", "<osm><node id=\"1\" lat=\"1\" lon=\"2\"><tag k=\"name\" v=\"a\"/></node>"
                        "<node id=\"2\" lat=\"3\" lon=\"4\"><tag k=\"name\" v=\"b\"/></node>"
                        "<node id=\"3\" lat=\"95\" lon=\"6\"/></osm>"},
            {"bad.amg", "56 334368.6 6250948.3\n56 334400 6251000\n0 334400 6251000\n"},
        };
        std::vector<wxString> paths;
        for (const auto& [name, text] : files) {
            paths.push_back(folder.Path(name));
            EXPECT_TRUE(WriteFileBytes(paths.back(), text));
        }
        return paths;
    }
};

TEST_F(PointListFileTest, LoadIntoAnEmptyListAsksNothingAndReplaces)
{
    const wxString file = WriteList("three.pointry", 3);
    ScopedFileChooserAnswers chooser;
    chooser.Choose(file);
    ScopedLogRecorder log;
    Command(ID_MENU_LOAD_POINTS); // any question fails the test
    ASSERT_EQ(chooser.requests().size(), 1u);
    const FileChooserRequest& asked = chooser.requests()[0];
    EXPECT_EQ(asked.title, "Select GIS Map Data Input File...");
    EXPECT_EQ(asked.wildcard, PointListOpenWildcard);
    EXPECT_EQ(frame->traceList.size(), 4u);
    EXPECT_EQ(log.Statuses(),
              (std::vector<wxString>{"", wxString::FromUTF8("Loading three.pointry\u2026"),
                                     "Done.", "Loaded Trace Point List"}));
    EXPECT_EQ(frame->lastPath, folder.path());
    EXPECT_EQ(History(0), file);
}

TEST_F(PointListFileTest, ReplaceAndAppendAskFirst)
{
    const wxString file = WriteList("three.pointry", 3);

    // Replace over modified data asks to save; Cancel there keeps everything.
    TraceTwo();
    {
        SyncDialogs dialogs;
        dialogs.Box(wxID_NO);     // Replace
        dialogs.Box(wxID_CANCEL); // Save or Discard
        ScopedFileChooserAnswers chooser;
        Command(ID_MENU_LOAD_POINTS);
        ASSERT_EQ(dialogs.asked.size(), 2u);
        EXPECT_EQ(dialogs.asked[0].title, "Please confirm");
        EXPECT_EQ(dialogs.asked[0].message,
                  "There is existing Trace List data, do you want to Append or Replace?");
        // GTK shows the mnemonic with '_'.
        EXPECT_TRUE(dialogs.asked[0].yesLabel == "&Append" ||
                    dialogs.asked[0].yesLabel == "_Append");
        EXPECT_TRUE(dialogs.asked[0].noLabel == "&Replace" ||
                    dialogs.asked[0].noLabel == "_Replace");
        EXPECT_EQ(dialogs.asked[1].message,
                  "There is unsaved Trace Point List data, do you want to Save or Discard?");
        EXPECT_TRUE(chooser.requests().empty());
        EXPECT_EQ(Types(frame->traceList), "VV");
        EXPECT_TRUE(frame->traceModified());
    }
    // Cancel at the first question.
    {
        SyncDialogs dialogs;
        dialogs.Box(wxID_CANCEL);
        ScopedFileChooserAnswers chooser;
        Command(ID_MENU_LOAD_POINTS);
        EXPECT_TRUE(chooser.requests().empty());
        EXPECT_EQ(Types(frame->traceList), "VV");
    }
    // Append ends the current line before the chooser, even when it is cancelled.
    {
        SyncDialogs dialogs;
        dialogs.Box(wxID_YES);
        ScopedFileChooserAnswers chooser;
        chooser.Cancel();
        Command(ID_MENU_LOAD_POINTS);
        EXPECT_EQ(Types(frame->traceList), "VVB");
        EXPECT_TRUE(frame->newLine);
    }
    // Replace over data saved (not modified) asks only the first question.
    frame->CountTraceEdit(EditCount::Recorded);
    {
        SyncDialogs dialogs;
        dialogs.Box(wxID_NO);
        ScopedFileChooserAnswers chooser;
        chooser.Choose(file);
        Command(ID_MENU_LOAD_POINTS);
        EXPECT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(frame->traceList.size(), 4u);
        EXPECT_EQ(frame->traceList.front().label, "P1");
    }
}

TEST_F(PointListFileTest, RecentAppendDoesNotEndTheLineFirst)
{
    const wxString file = WriteList("three.pointry", 3);
    frame->pointsHistory->AddFileToHistory(file);
    TraceTwo();
    frame->lastPath = "/nowhere";
    SyncDialogs dialogs;
    dialogs.Box(wxID_YES);
    ScopedLogRecorder log;
    Command(wxID_FILE1);
    EXPECT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(log.Statuses().back(), "Loaded Trace Point List");
    EXPECT_EQ(frame->lastPath, folder.path());
    auto third = std::next(frame->traceList.begin(), 2);
    EXPECT_EQ(frame->traceList.size(), 2u + 3 + 1);
    EXPECT_EQ(third->label, "P1") << "no break of the frame's between the old and the new";
    EXPECT_TRUE(frame->traceModified());
}

TEST_F(PointListFileTest, RecentReplaceOverModifiedDataCanBeCancelled)
{
    const wxString file = WriteList("three.pointry", 3);
    frame->pointsHistory->AddFileToHistory(file);
    TraceTwo();
    SyncDialogs dialogs;
    dialogs.Box(wxID_NO);
    dialogs.Box(wxID_CANCEL);
    Command(wxID_FILE1);
    EXPECT_EQ(Types(frame->traceList), "VV");
    EXPECT_TRUE(frame->traceModified());
}

// What each command leaves behind.
TEST_F(PointListFileTest, StateAfterEachLoadSaveAndClear)
{
    const wxString good = WriteList("three.pointry", 3);
    const wxString missing = folder.Path("gone.pointry");
    const wxString empty = folder.Path("empty.pointry");
    ASSERT_TRUE(WriteFileBytes(empty, "// nothing here\n"));
    const std::vector<wxString> bad = WriteBadThirdPoints();
    const wxString mine = folder.Path("mine.pointry"); // the list's name before
    struct Case
    {
        const char* what;
        bool append;
        const wxString* path;
        bool ok;
        size_t size; // records after
        bool hasPoints;
        bool modified; // after, with modified set before
        bool historyAdded;
        const wxString* name; // the list's name after; nullptr: none
    };
    // A failed append gives the list back as it was: its records, its undo
    // and redo, its name.
    const Case cases[] = {
        {"replace, success", false, &good, true, 4, true, false, true, &good},
        {"append, success", true, &good, true, 3 + 4, true, true, true, &good},
        {"replace, failure", false, &missing, false, 0, false, false, false, nullptr},
        {"replace, no records", false, &empty, false, 0, false, false, false, nullptr},
        {"append, failure", true, &missing, false, 3, true, true, false, &mine},
        // A file of no point is a failed load too (it says what the file holds).
        {"append, no records", true, &empty, false, 3, true, true, false, &mine},
        {"replace, bad third GPX point", false, &bad[0], false, 0, false, false, false, nullptr},
        {"append, bad third GPX point", true, &bad[0], false, 3, true, true, false, &mine},
        {"append, bad third KML point", true, &bad[1], false, 3, true, true, false, &mine},
        {"append, bad third GeoJSON point", true, &bad[2], false, 3, true, true, false, &mine},
        {"append, bad third OSM node", true, &bad[3], false, 3, true, true, false, &mine},
        {"append, bad third AMG line", true, &bad[4], false, 3, true, true, false, &mine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->ClearTraceData();
        frame->pointsHistory->AddFileToHistory(folder.Path("other.pointry"));
        TraceTwo();
        frame->traceList.fileName = mine;
        if (c.append) { // as the Append answer does
            frame->traceList.AddBreak();
            frame->newLine = true;
        }
        frame->redoList.push_back(MapPoint());
        ScopedLogRecorder log;
        EXPECT_EQ(frame->DoLoadPoints(*c.path, c.append), c.ok);
        EXPECT_EQ(frame->traceList.size(), c.size);
        if (c.ok || c.append) {
            EXPECT_EQ(frame->traceList.back().type, MapPointType::Break);
        }
        EXPECT_EQ(frame->traceList.fileName, c.name ? *c.name : wxString());
        const bool undoKept = c.append && !c.ok;
        EXPECT_EQ(frame->redoList.size(), undoKept ? 1u : 0u);
        EXPECT_EQ(frame->undoFloor, undoKept ? 0u : c.size);
        EXPECT_EQ(frame->hasTracePoints, c.hasPoints);
        EXPECT_EQ(frame->traceModified(), c.modified);
        EXPECT_TRUE(frame->newLine);
        EXPECT_EQ(History(0), c.historyAdded ? *c.path : folder.Path("other.pointry"));
        EXPECT_EQ(log.Statuses().back(), c.ok ? "Done." : "Error Loading Trace Point list data.");
        if (c.path == &missing) {
            EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                        "Error - File not found:", missing, ENOENT)});
        }
    }

    // Save: the list stays, the redo list goes, the floor comes up.
    frame->ClearTraceData();
    TraceTwo();
    frame->redoList.push_back(MapPoint());
    {
        ScopedFileChooserAnswers chooser;
        chooser.Choose(folder.Path("saved.pointry"));
        ScopedLogRecorder log;
        Command(ID_MENU_SAVE_POINTS);
        // The chosen file is looked at under the busy screen too.
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", BusyStatus("Checking", "saved.pointry"),
                                                         BusyStatus("Saving", "saved.pointry"),
                                                         "Saved Trace Point List"}));
        EXPECT_EQ(Types(frame->traceList), "VV");
        EXPECT_TRUE(frame->redoList.empty());
        EXPECT_EQ(frame->undoFloor, 2u);
        EXPECT_TRUE(frame->hasTracePoints);
        EXPECT_FALSE(frame->traceModified());
        EXPECT_EQ(History(0), folder.Path("saved.pointry"));
        EXPECT_FALSE(frame->CanUndo());
    }
    // Clear, confirmed by discarding.
    PressMap(5, 5);
    frame->redoList.push_back(MapPoint());
    {
        SyncDialogs dialogs;
        dialogs.Box(wxID_NO); // Discard
        ScopedLogRecorder log;
        Command(ID_MENU_CLEAR_POINTS);
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Cleared Trace Point List"}));
        EXPECT_TRUE(frame->traceList.empty());
        EXPECT_TRUE(frame->imagePointList.empty());
        EXPECT_TRUE(frame->redoList.empty());
        EXPECT_EQ(frame->undoFloor, 0u);
        EXPECT_FALSE(frame->hasTracePoints);
        EXPECT_FALSE(frame->traceModified());
        EXPECT_TRUE(frame->newLine);
        EXPECT_EQ(History(0), folder.Path("saved.pointry"));
    }
    // A refused clear keeps the list.
    PressMap(5, 5);
    {
        SyncDialogs dialogs;
        dialogs.Box(wxID_CANCEL);
        ScopedLogRecorder log;
        Command(ID_MENU_CLEAR_POINTS);
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Action cancelled"}));
        EXPECT_EQ(frame->traceList.size(), 1u);
    }
}

// Append from the menu, of files that fail at their third point: the list,
// its undo and redo and its name stay as they were, and Undo then takes back
// the traced points down to the loaded ones, as before the append.
TEST_F(PointListFileTest, FailedAppendLeavesTheListItsUndoAndItsName)
{
    const wxString own = WriteList("mine.pointry", 2);
    ASSERT_TRUE(frame->DoLoadPoints(own, false));
    TraceTwo();
    Command(wxID_UNDO); // one traced point to redo
    ASSERT_EQ(Types(frame->traceList), "MMBV");
    for (const wxString& bad : WriteBadThirdPoints()) {
        SCOPED_TRACE(bad);
        SyncDialogs dialogs;
        dialogs.Box(wxID_YES); // Append
        ScopedFileChooserAnswers chooser;
        chooser.Choose(bad);
        ScopedLogRecorder log;
        Command(ID_MENU_LOAD_POINTS);
        EXPECT_EQ(Types(frame->traceList), "MMBVB") << "only the Append answer's break";
        EXPECT_EQ(frame->redoList.size(), 1u);
        EXPECT_EQ(frame->undoFloor, 3u);
        EXPECT_EQ(frame->traceList.fileName, own);
        EXPECT_TRUE(frame->traceModified());
        EXPECT_TRUE(frame->hasTracePoints);
        EXPECT_EQ(History(0), own);
        EXPECT_FALSE(log.Errors().empty()) << "the reader says why";
        EXPECT_EQ(log.Statuses().back(), "Error Loading Trace Point list data.");
    }
    Command(wxID_UNDO);
    Command(wxID_UNDO);
    EXPECT_EQ(Types(frame->traceList), "MMB");
    EXPECT_FALSE(frame->CanUndo()) << "the loaded points stay";
    // The save offers the list's own file, not a file that failed.
    ScopedFileChooserAnswers chooser;
    chooser.Cancel();
    Command(ID_MENU_SAVE_POINTS);
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(chooser.requests()[0].defaultFile, "mine.pointry");
}

// A name that Load reads with a reader that has no writer (letter case
// ignored) is refused before the overwrite question: nothing is written or
// changed and the save is not reported.
TEST_F(PointListFileTest, SaveUnderANameReadAsAnotherFormatIsRefused)
{
    TraceTwo();
    frame->redoList.push_back(MapPoint());
    frame->pointsHistory->AddFileToHistory(folder.Path("other.pointry"));
    const wxString existing = folder.Path("route.gpx");
    ASSERT_TRUE(WriteFileBytes(existing, "<gpx/>"));
    const struct
    {
        const char* name;
        const char* format;
    } cases[] = {
        {"x.gpx", "GPX"},      {"route.gpx", "GPX"},
        {"ROUTE.GPX", "GPX"},  {"x.osm", "OpenStreetMap XML"},
        {"x.Amg", "AMG list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = folder.Path(c.name);
        const bool existed = wxFileExists(path);
        ScopedFileChooserAnswers chooser;
        chooser.Choose(path); // an overwrite question would fail the test
        ScopedLogRecorder log;
        Command(ID_MENU_SAVE_POINTS);
        const wxString refusal = "Error - " + wxString(c.format) +
                                 " files are read, not written:\n" + path +
                                 "\nPoint lists are written as KML (.kml), GeoJSON (.json, "
                                 ".geojson) or the Pointry text format (.pointry, .txt, .csv).";
        EXPECT_EQ(log.Errors(), std::vector<wxString>{refusal});
        for (const wxString& status : log.Statuses())
            EXPECT_NE(status, "Saved Trace Point List");
        EXPECT_EQ(wxFileExists(path), existed);
        EXPECT_TRUE(frame->traceModified());
        EXPECT_EQ(frame->redoList.size(), 1u);
        EXPECT_EQ(History(0), folder.Path("other.pointry"));
    }
    EXPECT_EQ(ReadFileBytes(existing), "<gpx/>");
    wxArrayString files;
    EXPECT_EQ(wxDir::GetAllFiles(folder.path(), &files, "", wxDIR_FILES | wxDIR_HIDDEN), 1u);
}

TEST_F(PointListFileTest, LoadRebuildsThePixelTwinsUnderTheSync)
{
    StartSyncedTrace();
    const wxString file = WriteList("three.pointry", 3);
    ASSERT_TRUE(frame->DoLoadPoints(file, false));
    EXPECT_EQ(Types(frame->imagePointList), Types(frame->traceList));
    // Fixture sync: 0.36 degree per pixel around (500, 250).
    EXPECT_NEAR(frame->imagePointList.front().lon, 500 + 10 / 0.36, 1);
    EXPECT_NEAR(frame->imagePointList.front().lat, 250 - 1 / 0.36, 1);
}

TEST_F(PointListFileTest, SaveOffersTheNameOfTheListAndWritesTheHeader)
{
    const wxString file = WriteList("x.pointry.txt", 2);
    ASSERT_TRUE(frame->DoLoadPoints(file, false));
    ScopedFileChooserAnswers chooser;
    chooser.Choose(folder.Path("out.kml"));
    chooser.Choose(folder.Path("own.pointry"));
    chooser.Cancel();
    Command(ID_MENU_SAVE_POINTS);
    Command(ID_MENU_SAVE_POINTS);
    Command(ID_MENU_SAVE_POINTS);
    ASSERT_EQ(chooser.requests().size(), 3u);
    EXPECT_EQ(chooser.requests()[0].title, "Select GIS Map Data Output File...");
    EXPECT_EQ(chooser.requests()[0].wildcard, PointListSaveWildcard);
    // The list's own file name, under the filter of its type.
    EXPECT_EQ(chooser.requests()[0].defaultFile, "x.pointry.txt");
    EXPECT_EQ(chooser.requests()[0].filterIndex, 1);
    EXPECT_EQ(chooser.requests()[1].defaultFile, "x.pointry.txt")
        << "a KML save keeps the list's name";
    EXPECT_EQ(chooser.requests()[2].defaultFile, "own.pointry");
    EXPECT_EQ(chooser.requests()[2].filterIndex, 0);

    const std::string kml = ReadFileBytes(folder.Path("out.kml"));
    EXPECT_EQ(kml.compare(0, 5, "<?xml"), 0) << "no byte order mark in KML";
    const std::string own = ReadFileBytes(folder.Path("own.pointry"));
    const std::string header =
        "\xEF\xBB\xBF//GIS map data file created by " + Program().title.utf8_string() + " \n";
    ASSERT_GE(own.size(), header.size());
    EXPECT_EQ(own.substr(0, header.size()), header);
    EXPECT_NE(own.find("\n1,10,\"P1\"\n2,20,\"P2\"\n"), std::string::npos) << own;
    EXPECT_EQ(own.find('\r'), std::string::npos);

    // After a clear the chooser's own default stands: no name.
    frame->CountTraceEdit(EditCount::Recorded);
    Command(ID_MENU_CLEAR_POINTS);
    PressMap(1, 1);
    ScopedFileChooserAnswers again;
    again.Cancel();
    Command(ID_MENU_SAVE_POINTS);
    ASSERT_EQ(again.requests().size(), 1u);
    EXPECT_EQ(again.requests()[0].defaultFile, "");
    EXPECT_EQ(again.requests()[0].filterIndex, 0);
}

TEST_F(PointListFileTest, FailedSaveIsNeverReportedAsSaved)
{
    TraceTwo();
    frame->redoList.push_back(MapPoint());
    frame->pointsHistory->AddFileToHistory(folder.Path("other.pointry"));
    for (const bool atCommit : {false, true}) {
        SCOPED_TRACE(atCommit ? "commit fails" : "write fails");
        ScopedFileChooserAnswers chooser;
        chooser.Choose(folder.Path("trace.pointry"));
        ScopedSaveFailure failure(atCommit ? -1 : 0, atCommit);
        ScopedLogRecorder log;
        EXPECT_FALSE(frame->DoSavePoints());
        EXPECT_TRUE(frame->traceModified());
        EXPECT_EQ(frame->pointsHistory->GetCount(), 1u);
        EXPECT_EQ(History(0), folder.Path("other.pointry"));
        EXPECT_EQ(frame->redoList.size(), 1u);
        EXPECT_EQ(frame->undoFloor, 0u);
        EXPECT_FALSE(log.Errors().empty()) << "the writer says why";
        for (const wxString& status : log.Statuses())
            EXPECT_NE(status, "Saved Trace Point List");
        EXPECT_FALSE(wxFileExists(folder.Path("trace.pointry")));
    }
}

// Saving onto the list's own file after another program changed it: the
// question says so and keeps the file by default; an unchanged file gets the
// usual question, whose default overwrites it.
TEST_F(PointListFileTest, SaveOverAFileChangedOnDiskSaysSoAndKeepsItByDefault)
{
    for (const DiskChangeCase& c : DiskChangeCases()) {
        SCOPED_TRACE(c.what);
        const bool changed = *c.since;
        frame->ClearTraceData();
        const wxString path = WriteList("shared-edit.pointry", 2);
        ASSERT_TRUE(frame->DoLoadPoints(path, false));
        PressMap(-10, 20);
        if (c.savedFirst) {
            ScopedFileChooserAnswers chooser;
            chooser.Choose(path);
            SyncDialogs dialogs;
            dialogs.Box(wxID_YES);
            ASSERT_TRUE(frame->DoSavePoints());
            PressMap(-20, 40);
        }
        ChangeOnDisk(path, c.change);
        ScopedFileChooserAnswers chooser;
        SyncDialogs dialogs;
        ExpectDefaultSaveOver(path, c.since, dialogs, chooser,
                              [&] { return frame->DoSavePoints(); });
        EXPECT_EQ(frame->traceModified(), changed);
    }
}

// The remembered folder on a share whose server stopped answering: the
// chooser opens in the home folder after a short wait, which the window shows
// as busy, and the status line says why.
TEST_F(PointListFileTest, StalledRememberedFolderOpensTheChooserInTheHomeFolder)
{
    ScopedHome home;
    const wxString share = folder.Path("share");
    ASSERT_TRUE(wxFileName::Mkdir(share + "/maps", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString remembered = share + "/maps";
    const wxString why = "The folder " + remembered +
                         " did not answer within 2 seconds: the chooser starts in the home folder.";
    int busyScreens = 0;
    const auto previous = SetBusyScreenSeam([&] { ++busyScreens; });
    const struct
    {
        const char* what;
        wxWindowID command;
    } cases[] = {
        {"load", ID_MENU_LOAD_POINTS}, // the list is empty: no question first
        {"save", ID_MENU_SAVE_POINTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.command == ID_MENU_SAVE_POINTS)
            TraceTwo();
        frame->lastPath = remembered;
        busyScreens = 0;
        ScopedStalledFolder stalled(share);
        ScopedFileChooserAnswers chooser;
        chooser.Cancel();
        ScopedLogRecorder log;
        Command(c.command);
        ASSERT_EQ(chooser.requests().size(), 1u);
        EXPECT_EQ(chooser.requests()[0].directory, home.path());
        const std::vector<wxString> statuses = log.Statuses();
        ASSERT_FALSE(statuses.empty());
        EXPECT_EQ(statuses.back(), why);
        EXPECT_NE(std::find(statuses.begin(), statuses.end(),
                            "Looking for the folder " + remembered + wxString::FromUTF8("\u2026")),
                  statuses.end());
        EXPECT_GE(busyScreens, 1) << "the window shows that it waits";
        EXPECT_EQ(stalled.Asked(), 1);
        EXPECT_EQ(frame->lastPath, remembered) << "a cancelled chooser keeps it";
    }
    SetBusyScreenSeam(previous);
}

// A load and a save on a stick leave the process's working folder where it
// was (the stick can be unmounted); a name without a folder is saved in the
// remembered folder.
TEST_F(PointListFileTest, LoadAndSaveLeaveTheWorkingFolder)
{
    ASSERT_TRUE(wxFileName::Mkdir(folder.Path("stick")));
    const wxString file = folder.Path("stick/three.pointry");
    ASSERT_TRUE(WriteFileBytes(file, "1,10,P1\n2,20,P2\n3,30,P3\n"));
    const wxString working = wxGetCwd();
    ASSERT_NE(working, folder.Path("stick"));
    ScopedFileChooserAnswers chooser;
    chooser.Choose(file);
    chooser.Choose("saved.pointry");
    Command(ID_MENU_LOAD_POINTS);
    EXPECT_EQ(frame->traceList.size(), 4u);
    EXPECT_EQ(frame->lastPath, folder.Path("stick"));
    EXPECT_EQ(wxGetCwd(), working);
    Command(ID_MENU_SAVE_POINTS);
    EXPECT_EQ(chooser.pending(), 0u);
    EXPECT_TRUE(wxFileExists(folder.Path("stick/saved.pointry")));
    EXPECT_EQ(History(0), folder.Path("stick/saved.pointry"));
    EXPECT_FALSE(frame->traceModified());
    EXPECT_EQ(wxGetCwd(), working);
}

TEST_F(PointListFileTest, MissingRecentFileLeavesTheHistory)
{
    const wxString kept = WriteList("kept.pointry", 1);
    const wxString gone = folder.Path("gone.pointry");
    frame->pointsHistory->AddFileToHistory(kept);
    frame->pointsHistory->AddFileToHistory(gone); // the first entry
    ScopedLogRecorder log;
    Command(wxID_FILE1);
    EXPECT_EQ(log.Errors(),
              std::vector<wxString>{SaveFailureMessage("Error - File not found:", gone, ENOENT)});
    // The file is looked at on a helper thread (a stalled share does not
    // freeze the window); one that answers at once shows no busy screen.
    EXPECT_EQ(log.Statuses(), (std::vector<wxString>{""}));
    ASSERT_EQ(frame->pointsHistory->GetCount(), 1u);
    EXPECT_EQ(History(0), kept);
    EXPECT_TRUE(frame->traceList.empty());
    // An id beyond the history does nothing.
    Command(wxID_FILE1 + 5);
    EXPECT_EQ(frame->pointsHistory->GetCount(), 1u);
}

TEST_F(PointListFileTest, ClearRecentHistoryEmptiesBoth)
{
    {
        ScopedLogRecorder log;
        Command(ID_MENU_CLEAR_RECENT); // both empty: only the status
        EXPECT_EQ(log.Statuses(), std::vector<wxString>{""});
    }
    for (int i = 0; i < 3; ++i) {
        frame->pointsHistory->AddFileToHistory(folder.Path(wxString::Format("p%d.pointry", i)));
        frame->settingsHistory->AddFileToHistory(folder.Path(wxString::Format("s%d.syncora", i)));
    }
    {
        // Alt+F C with an empty list (its greyed "&Clear Trace Point List"
        // shares the letter) reaches the history: it asks first.
        SyncDialogs dialogs;
        dialogs.Box(wxID_NO);
        ASSERT_TRUE(frame->traceList.empty());
        frame->latField->SetFocus();
        PumpEvents();
        wxUIActionSimulator sim;
        sim.MouseMove(frame->latField->GetScreenRect().GetPosition() + wxPoint(5, 5));
        PumpEvents();
        sim.Char('f', wxMOD_ALT);
        WaitUntil([] { return false; }, 300); // the menu opens
        sim.Char('c');
        EXPECT_TRUE(WaitUntil([&] { return !dialogs.asked.empty(); }, 5000));
        ASSERT_EQ(dialogs.asked.size(), 1u);
        EXPECT_EQ(dialogs.asked[0].title, "Please confirm");
        EXPECT_EQ(frame->pointsHistory->GetCount(), 3u) << "No keeps both lists";
        EXPECT_EQ(frame->settingsHistory->GetCount(), 3u);
    }
    SyncDialogs dialogs;
    dialogs.Box(wxID_YES);
    Command(ID_MENU_CLEAR_RECENT);
    EXPECT_EQ(frame->pointsHistory->GetCount(), 0u);
    EXPECT_EQ(frame->settingsHistory->GetCount(), 0u);
    EXPECT_EQ(frame->GetMenuBar()->FindItem(wxID_FILE1), nullptr) << "the menu shows it at once";
}

// In Sync mode the lists' last records are the sync points' markers: no
// point list is loaded over them, from the menu or from the history.
TEST_F(PointListFileTest, NoPointListLoadsInSyncMode)
{
    const wxString file = WriteList("three.pointry", 3);
    frame->pointsHistory->AddFileToHistory(file);
    EXPECT_TRUE(MenuEnabled(wxID_FILE1));
    StartSync();
    AddSync(250, 125, FlatLat(125), FlatLon(250));
    AddSync(750, 125, FlatLat(125), FlatLon(750));
    EXPECT_FALSE(MenuEnabled(wxID_FILE1));
    EXPECT_FALSE(MenuEnabled(ID_MENU_LOAD_POINTS));
    Command(wxID_FILE1); // reached anyway: nothing happens
    Command(ID_MENU_LOAD_POINTS);
    EXPECT_FALSE(frame->DoLoadPoints(file, false));
    EXPECT_FALSE(frame->DoLoadPoints(file, true));
    EXPECT_EQ(Types(frame->traceList), "MBMB");
    EXPECT_EQ(Types(frame->imagePointList), "MBMB");
    Command(wxID_UNDO);
    EXPECT_EQ(Types(frame->traceList), "MB") << "the undo removes the sync point's own records";
}
