// The three program modes: the transitions with their questions, what each
// clears and keeps, the common tail, the new-project commands, and the two
// unsaved-data checks.
#include "MainFrameTraceSupport.h"
#include "ProgramInfo.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Colour given to every sync marker that Enter plants in both the trace and the image-point lists.
const wxColour SyncGreen(0, 255, 0);
// Exact text that the unsaved trace-point check must put in its message box; rows compare it
// against what the scripted dialogs recorded.
const wxString PointsQuestion =
    "Please confirm: There is unsaved Trace Point List data, do you want to Save or Discard?";

// Unsaved content that Enter plants, so a row can choose whether a question is due before its mode
// change.
struct Data
{
    bool unsavedSync = false; // three sync points not yet saved (Sync mode)
    // Chooses whether the two traced vertices count as an unsaved edit (Appended) or as already
    // recorded, which decides whether the points check asks anything.
    bool modifiedTrace = false;
};

} // namespace

// Builds the state of a mode with some data in it.
struct ProgramModeTest : FrameFixture
{
    // Switches to the mode, clears the trace data, loads the fixture sync and background image in
    // Sync and Trace mode, then adds three sync markers (Sync mode with unsavedSync) or two traced
    // vertices (other modes). It always ends with one redo entry, so a test can tell a completed
    // change (redo emptied) from a refused one (redo kept).
    void Enter(int mode, Data data)
    {
        frame->DoModeChange(mode);
        // The mode change queues work, so events are pumped before data is planted; otherwise the
        // queued work would run later and disturb the state being built.
        PumpEvents();
        // Starts every row from empty lists, so the record counts in the table do not include
        // anything left by an earlier row.
        frame->ClearTraceData();
        // Map-Only mode loads neither settings nor an image, which is why its rows expect
        // settingsValid and image to be false.
        if (mode != MapOnlyMode) {
            WriteFixture();
            ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("world.syncora")));
            ShowBackground(FixturePicture(), folder.Path("world.png"));
        }
        if (mode == SyncMode && data.unsavedSync) {
            // Each marker goes into the trace list by its lat and lon and into the image-point
            // list by its y and x. Each list gets a marked point and a break per marker, so three
            // markers make 6 records in each list.
            const SyncPoint points[] = {{45, -90, 250, 125}, {-45, 90, 750, 375}, {0, 0, 500, 250}};
            for (const SyncPoint& p : points) {
                frame->syncPoints.push_back(p);
                frame->traceList.push_back(
                    MapPoint(p.lat, p.lon, NoAltitude, MapPointType::Marked, "", SyncGreen));
                frame->traceList.AddBreak();
                frame->imagePointList.push_back(
                    MapPoint(p.y, p.x, NoAltitude, MapPointType::Marked, "", SyncGreen));
                frame->imagePointList.AddBreak();
            }
            // Holds the sync point list at three entries, the count that the table's cancelled
            // Sync row expects.
            frame->syncPoints.resize(3);
            // Marks the sync points as unsaved, so leaving Sync mode must raise the sync question.
            frame->CountSyncEdit(EditCount::Appended);
            // Fits the settings from the three points; this is why a cancelled Sync row still
            // expects valid settings.
            frame->syncSettings.CalcSync(frame->syncPoints);
        }
        // Two vertices go in, at (10, 20) and then (12, 20), because currentLon stays 20. With
        // NoAltitude they carry no contour value.
        if (mode != SyncMode) {
            frame->currentLat = 10;
            frame->currentLon = 20;
            frame->contourValue = NoAltitude;
            frame->AddMapPoint("", MapPointType::Vertex);
            frame->currentLat = 12;
            frame->AddMapPoint("", MapPointType::Vertex);
            frame->CountTraceEdit(data.modifiedTrace ? EditCount::Appended : EditCount::Recorded);
        }
        // Planted redo entry: a change that goes through must empty the redo list, while a refused
        // change leaves it in place.
        frame->redoList.push_back(MapPoint(1, 2, NoAltitude, 0, "", *wxRED));
    }

    // Picks a mode in the toolbar's choice, as the user does.
    void Choose(int mode)
    {
        // The selection is set first so that the control already shows the choice when the frame
        // handles the event, the same order as a user pick.
        frame->modeChoice->SetSelection(mode);
        wxCommandEvent choice(wxEVT_CHOICE, ID_MODE_CHOICE);
        choice.SetEventObject(frame->modeChoice);
        choice.SetInt(mode);
        // Processed at once rather than queued, so any question is asked before Choose returns.
        frame->ProcessWindowEvent(choice);
    }
};

TEST_F(ProgramModeTest, TransitionTable)
{
    // Answer that the row scripts for the single expected question; None means no dialog may
    // appear at all.
    enum Answer
    {
        None,
        DiscardSync,
        CancelSync,
        DiscardPoints,
        CancelPoints
    };
    struct Row
    {
        const char* what;
        int from, to;
        Data data;
        Answer answer;
        int mode;             // mode afterwards
        // Worked counts: cancelled Sync rows keep 3 markers times a point plus a break, so 6
        // records. Trace rows that change to a trace mode keep the 2 vertices plus the break that
        // ends the line, so 3. Only Trace to Trace keeps the 3 image twins.
        size_t trace, images; // records in the trace and image-point lists
        size_t syncPoints;
        bool settingsValid, image;
        const char* status;
    };
    // Sync mode holds three sync markers (a marked point and a break each);
    // the trace modes two traced vertices (with their twins in Trace mode).
    const Row rows[] = {
        {"Sync to Trace", SyncMode, TraceMode, {true, false}, DiscardSync, TraceMode, 0, 0, 0,
         true, true, "Trace Mode"},
        {"Sync to Trace, cancelled", SyncMode, TraceMode, {true, false}, CancelSync, SyncMode, 6,
         6, 3, true, true, "Action Cancelled"},
        {"Sync to Map-Only", SyncMode, MapOnlyMode, {true, false}, DiscardSync, MapOnlyMode, 0, 0,
         0, false, false, "Map-Only Mode"},
        {"Sync to Sync", SyncMode, SyncMode, {true, false}, DiscardSync, SyncMode, 0, 0, 0, false,
         true, "Sync Mode"},
        {"Trace to Sync", TraceMode, SyncMode, {false, true}, DiscardPoints, SyncMode, 0, 0, 0,
         false, true, "Sync Mode"},
        {"Trace to Sync, cancelled", TraceMode, SyncMode, {false, true}, CancelPoints, TraceMode, 2,
         2, 0, true, true, "Action cancelled"},
        {"Map-Only to Sync", MapOnlyMode, SyncMode, {false, true}, DiscardPoints, SyncMode, 0, 0,
         0, false, false, "Sync Mode"},
        {"Trace to Map-Only", TraceMode, MapOnlyMode, {false, true}, None, MapOnlyMode, 3, 0, 0,
         false, false, "Map-Only Mode"},
        {"Map-Only to Trace", MapOnlyMode, TraceMode, {false, true}, None, TraceMode, 3, 0, 0,
         false, false, "Trace Mode"},
        {"Trace to Trace", TraceMode, TraceMode, {false, true}, None, TraceMode, 3, 3, 0, true,
         true, "Trace Mode"},
        {"Map-Only to Map-Only", MapOnlyMode, MapOnlyMode, {false, true}, None, MapOnlyMode, 3, 0,
         0, false, false, "Map-Only Mode"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        Enter(r.from, r.data);
        // Taken after Enter, so a refused change can be shown to leave the trace list exactly as
        // it was.
        const size_t traceBefore = frame->traceList.size();
        // Records every question that is raised in asked; the sync dialog is recorded as "sync"
        // and a message box by its text.
        ScriptedDialogs dialogs;
        std::vector<wxString> asked;
        switch (r.answer) {
        case DiscardSync:
            dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
            asked = {"sync"};
            break;
        case CancelSync:
            dialogs.Sync(wxID_CANCEL);
            asked = {"sync"};
            break;
        case DiscardPoints:
            // No in the points box discards the points, while Cancel refuses the whole change.
            dialogs.Box(wxID_NO);
            asked = {PointsQuestion};
            break;
        case CancelPoints:
            dialogs.Box(wxID_CANCEL);
            asked = {PointsQuestion};
            break;
        case None:
            break;
        }
        ScopedLogRecorder log;
        // A same-mode row calls DoModeChange directly, because choosing the mode in force only
        // clears the status.
        if (r.from == r.to)
            frame->DoModeChange(r.to);
        else
            Choose(r.to);
        // Lets the queued tail of the change run before the results are checked.
        PumpEvents();
        EXPECT_EQ(dialogs.asked, asked);
        EXPECT_EQ(frame->programMode, r.mode);
        EXPECT_EQ(frame->modeChoice->GetSelection(), r.mode);
        EXPECT_EQ(frame->traceList.size(), r.trace);
        EXPECT_EQ(frame->imagePointList.size(), r.images);
        EXPECT_EQ(frame->syncPoints.size(), r.syncPoints);
        // The sync count shown by the frame must agree with the size of the list.
        EXPECT_EQ(frame->syncPointCount(), r.syncPoints);
        EXPECT_EQ(frame->syncSettings.valid, r.settingsValid);
        EXPECT_EQ(frame->imageLoaded, r.image);
        EXPECT_EQ(frame->backgroundImage != nullptr, r.image);
        // Stops the row before back() is taken on an empty status list.
        ASSERT_FALSE(log.Statuses().empty());
        // The two cancel statuses differ in case ("Action Cancelled" from the sync check, "Action
        // cancelled" from the points check), and the rows match each one exactly.
        EXPECT_EQ(log.Statuses().back(), r.status);
        // The reached mode equals the target only when the change went through. In that case the
        // redo list is empty and the undo floor sits at the current trace size, so undo cannot
        // reach records made before the change.
        if (r.mode == r.to) {
            EXPECT_TRUE(frame->redoList.empty());
            EXPECT_EQ(frame->undoFloor, frame->traceList.size());
            EXPECT_TRUE(frame->newLine);
            EXPECT_FALSE(frame->syncUnsaved());
        } else {
            EXPECT_FALSE(frame->redoList.empty()) << "a refused change keeps everything";
            EXPECT_EQ(frame->traceList.size(), traceBefore);
        }
        // Three records means the vertices were kept through the change, and the change closed
        // their line with a break.
        if (r.trace == 3) {
            EXPECT_EQ(frame->traceList.back().type, MapPointType::Break) << "the line ended";
            EXPECT_TRUE(frame->hasTracePoints());
        }
        // Leave nothing unsaved for the next row.
        frame->CountTraceEdit(EditCount::Recorded);
        frame->CountSyncEdit(EditCount::Recorded);
        frame->syncSettings.unsaved = false;
        frame->DoModeChange(MapOnlyMode);
        frame->ClearTraceData();
        PumpEvents();
    }
}

// Each target mode is entered from Trace mode with a non-zero position and a contour value. The
// checks confirm the same reset: coordinates and fields go to zero, the contour is cleared, redo
// is emptied, the undo floor is raised, and exactly one queued refresh runs. Control visibility
// and sash position then depend on the target mode.
TEST_F(ProgramModeTest, EveryChangeEndsWithTheSameTail)
{
    const struct
    {
        int mode;
        bool syncControls, contour;
        const char* label;
    } shows[] = {{SyncMode, true, false, "Add Sync Point"},
                 {TraceMode, false, true, "Add Trace Point"},
                 {MapOnlyMode, false, false, "Add Trace Point"}};
    for (const auto& s : shows) {
        SCOPED_TRACE(s.mode);
        Enter(TraceMode, {});
        frame->currentX = 40;
        frame->currentY = 50;
        // The contour value is set in the field, the text and the number, so the tail has to clear
        // all three.
        frame->contourField->ChangeValue("120");
        frame->contourText = "120";
        frame->contourValue = 120;
        // Pushes the non-zero values into the fields, so the zeros checked later can only come
        // from the tail.
        frame->TransferDataToWindow();
        const int refreshesBefore = refreshes;

        frame->DoModeChange(s.mode);
        // The refresh is posted and not run, so the count changes only after PumpEvents, and by
        // exactly one.
        EXPECT_EQ(refreshes, refreshesBefore) << "the rebuild is queued, not run";
        PumpEvents();
        EXPECT_EQ(refreshes, refreshesBefore + 1);
        EXPECT_EQ(frame->currentLat, 0);
        EXPECT_EQ(frame->currentLon, 0);
        EXPECT_EQ(frame->currentX, 0);
        EXPECT_EQ(frame->currentY, 0);
        EXPECT_EQ(frame->latField->GetValue(), "0");
        EXPECT_EQ(frame->xField->GetValue(), "0");
        EXPECT_EQ(frame->contourText, "");
        EXPECT_EQ(frame->contourValue, NoAltitude);
        EXPECT_TRUE(frame->redoList.empty());
        EXPECT_EQ(frame->undoFloor, frame->traceList.size());
        EXPECT_EQ(frame->modeChoice->GetSelection(), s.mode);
        EXPECT_EQ(frame->modeChoice->GetStringSelection(), ProgramModeNames[s.mode]);

        // The sync count, list load/save and finalize controls appear in Sync mode only.
        for (wxWindow* control : {static_cast<wxWindow*>(frame->syncCountLabel),
                                  static_cast<wxWindow*>(frame->syncCountField),
                                  static_cast<wxWindow*>(frame->loadListButton),
                                  static_cast<wxWindow*>(frame->saveListButton),
                                  static_cast<wxWindow*>(frame->finalizeButton)})
            EXPECT_EQ(control->IsShown(), s.syncControls);
        // The contour controls appear in Trace mode only.
        EXPECT_EQ(frame->contourLabel->IsShown(), s.contour);
        EXPECT_EQ(frame->contourField->IsShown(), s.contour);
        // One button serves both purposes and is relabelled by mode; Map-Only uses the trace
        // label.
        EXPECT_EQ(frame->addSyncPointButton->GetLabel(), s.label);
        SaveWindowPng(frame, ScreenshotPath(wxString("mainframe-mode-") + ProgramModeNames[s.mode]));
        const int width = frame->splitter->GetClientSize().x;
        // In Map-Only mode the sash must sit more than 50 pixels right of centre; the other modes
        // keep it within 5 pixels of the middle.
        if (s.mode == MapOnlyMode)
            EXPECT_GT(frame->splitter->GetSashPosition(), width / 2 + 50) << "image side narrowed";
        else
            EXPECT_NEAR(frame->splitter->GetSashPosition(), width / 2, 5) << "the middle";
        // Saved state before leaving, so the change to Map-Only asks nothing.
        frame->CountTraceEdit(EditCount::Recorded);
        frame->syncSettings.unsaved = false;
        frame->DoModeChange(MapOnlyMode);
        PumpEvents();
    }
}

TEST_F(ProgramModeTest, ChoosingTheModeInForceOnlyClearsTheStatus)
{
    Enter(TraceMode, {false, true});
    const size_t trace = frame->traceList.size();
    ScopedLogRecorder log;
    Choose(TraceMode);
    PumpEvents();
    // Exactly one status, an empty one: reselecting the current mode sets nothing else, keeps the
    // trace and keeps the planted redo entry.
    EXPECT_EQ(log.Statuses(), std::vector<wxString>{""});
    EXPECT_EQ(frame->traceList.size(), trace);
    EXPECT_FALSE(frame->redoList.empty());
}

TEST_F(ProgramModeTest, NewProjectCommands)
{
    WriteFileBytes(folder.Path("dummy"), "");
    struct Case
    {
        // followUp is the menu command that must be queued after the refresh; wxID_NONE means only
        // the refresh is expected.
        int id, mode, followUp;
        const char* status;
    };
    const Case cases[] = {
        {wxID_NEW, SyncMode, ID_MENU_LOAD_IMAGE, "New Sync Project"},
        {ID_MENU_NEW_TRACE, TraceMode, ID_MENU_LOAD_SETTINGS, "New Trace Project"},
        {ID_MENU_NEW_MAPONLY, MapOnlyMode, wxID_NONE, "New Map-Only Project"},
    };
    // What reaches the frame after the command, in order.
    std::vector<int> queued;
    // wxID_REFRESH is cast because the braced list must hold ints only.
    for (int id : {static_cast<int>(wxID_REFRESH), ID_MENU_LOAD_IMAGE, ID_MENU_LOAD_SETTINGS})
        frame->Bind(
            wxEVT_MENU,
            [&queued](wxCommandEvent& event) {
                queued.push_back(event.GetId());
                // Skip lets the frame's own handlers still run after the id is recorded.
                event.Skip();
            },
            id);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Enter(TraceMode, {});
        // A zoomed map, another colour, a map type: all reset.
        frame->mapZoomed = true;
        frame->traceColour = wxColour(0, 0, 255);
        frame->syncSettings.mapType = SyncMapType::Mercator;
        frame->CheckMapTypeItem(SyncMapType::Mercator);
        queued.clear();
        ScopedFileChooserAnswers chooser;
        // One cancelled answer covers the follow-up chooser. Map-Only opens no chooser, hence at
        // most one request.
        chooser.Cancel(); // the follow-up chooser, where it opens
        ScopedLogRecorder log;
        // The trace was entered as recorded, so the unsaved-points check asks nothing here.
        Command(c.id);
        EXPECT_EQ(frame->programMode, c.mode);
        EXPECT_EQ(log.Statuses().back(), c.status);
        EXPECT_TRUE(frame->traceList.empty());
        EXPECT_FALSE(frame->imageLoaded);
        EXPECT_FALSE(frame->syncSettings.valid);
        EXPECT_FALSE(frame->mapZoomed);
        EXPECT_TRUE(frame->mapZoomInButton->IsEnabled());
        EXPECT_EQ(frame->traceColour, wxColour(255, 0, 0));
        EXPECT_EQ(frame->traceList.defaultColour, wxColour(255, 0, 0));
        EXPECT_EQ(frame->colourSwatch->GetBackgroundColour(), wxColour(255, 0, 0));
        EXPECT_TRUE(frame->syncMenu->IsChecked(ID_MENU_FLATMAP));
        // The refresh and the follow-up are posted, not run inside the command.
        EXPECT_TRUE(queued.empty()) << "nothing runs before the command returns";
        PumpEvents();
        std::vector<int> want = {wxID_REFRESH};
        if (c.followUp != wxID_NONE)
            want.push_back(c.followUp);
        ASSERT_GE(queued.size(), want.size());
        // Only the leading entries are compared, so anything queued after the follow-up is
        // ignored, but the order must be the refresh first.
        queued.resize(want.size());
        EXPECT_EQ(queued, want) << "the rebuild first, then the follow-up chooser";
        EXPECT_LE(chooser.requests().size(), 1u);
        // Returns to Map-Only with nothing unsaved before the next case.
        frame->DoModeChange(MapOnlyMode);
        PumpEvents();
    }

    // Refused: the command stops and only the check's status stands.
    Enter(TraceMode, {false, true});
    ScriptedDialogs dialogs;
    dialogs.Box(wxID_CANCEL);
    ScopedLogRecorder log;
    Command(wxID_NEW);
    PumpEvents();
    EXPECT_EQ(frame->programMode, TraceMode);
    // Still 2 records: a refused command does not end the line with a break.
    EXPECT_EQ(frame->traceList.size(), 2u);
    EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", "Action cancelled"}));
}

TEST_F(ProgramModeTest, ChecksAskNothingWithoutUnsavedData)
{
    // No answers are scripted, so any question raised here fails the test.
    ScriptedDialogs none; // any question fails the test
    // An empty trace list with the modified flag set, records with it clear.
    frame->CountTraceEdit(EditCount::Appended);
    EXPECT_TRUE(frame->OKtoOverwritePoints());
    // Two recorded vertices in Map-Only mode are not unsaved either.
    Enter(MapOnlyMode, {false, false});
    EXPECT_TRUE(frame->OKtoOverwritePoints());
    // Sync data is asked about in Sync mode only.
    frame->CountSyncEdit(EditCount::Rewritten);
    EXPECT_TRUE(frame->OKtoOverwriteSettings());
    frame->CountSyncEdit(EditCount::Recorded);
    Enter(SyncMode, {false, false});
    // Freshly loaded settings with no planted points count as saved.
    EXPECT_TRUE(frame->OKtoOverwriteSettings()) << "a loaded sync, saved";
    EXPECT_TRUE(none.asked.empty());

    // Fitted but unsaved settings are asked about.
    frame->syncSettings.unsaved = true;
    ScriptedDialogs dialogs;
    dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
    EXPECT_TRUE(frame->OKtoOverwriteSettings());
    EXPECT_EQ(dialogs.asked, std::vector<wxString>{"sync"});
    EXPECT_EQ(frame->helpTopic, HelpTopic::None);
}

// A save chosen in a question that does not happen (chooser cancelled, write
// error) stops the command; the data stays.
TEST_F(ProgramModeTest, ChosenTracePointSaveThatFailsStopsTheChange)
{
    // Yes in the points box chooses to save. One pass cancels the chooser, and the other picks a
    // path with a save failure in place; either way the change is refused.
    for (const bool writeError : {false, true}) {
        SCOPED_TRACE(writeError ? "write error" : "chooser cancelled");
        Enter(TraceMode, {false, true});
        ScriptedDialogs dialogs;
        dialogs.Box(wxID_YES);
        ScopedFileChooserAnswers chooser;
        if (writeError)
            chooser.Choose(folder.Path("trace.pointry"));
        else
            chooser.Cancel();
        ScopedSaveFailure failure(writeError ? 0 : -1);
        ScopedLogRecorder log;
        Choose(SyncMode);
        PumpEvents();
        // Exactly one chooser request is made, and the data and mode stay as they were.
        EXPECT_EQ(chooser.requests().size(), 1u);
        EXPECT_EQ(frame->programMode, TraceMode);
        EXPECT_EQ(frame->modeChoice->GetSelection(), TraceMode);
        EXPECT_EQ(frame->traceList.size(), 2u);
        EXPECT_TRUE(frame->traceModified());
        EXPECT_TRUE(frame->syncSettings.valid);
        EXPECT_TRUE(frame->imageLoaded);
        EXPECT_EQ(log.Statuses().back(), "Action cancelled");
        // No file is left behind by the failed write, and none by the cancelled chooser.
        EXPECT_FALSE(wxFileExists(folder.Path("trace.pointry")));
        // Clears the modified flag so the next pass begins from a state it sets itself.
        frame->CountTraceEdit(EditCount::Recorded);
    }
    // A save that happens lets the change go on.
    Enter(TraceMode, {false, true});
    ScriptedDialogs dialogs;
    dialogs.Box(wxID_YES);
    ScopedFileChooserAnswers chooser;
    chooser.Choose(folder.Path("trace.pointry"));
    Choose(SyncMode);
    PumpEvents();
    EXPECT_EQ(frame->programMode, SyncMode);
    const std::string saved = ReadFileBytes(folder.Path("trace.pointry"));
    // Expected start of the saved file: the UTF-8 byte order mark, then a comment line naming the
    // program title, ending in a space and a newline.
    const std::string header =
        "\xEF\xBB\xBF//GIS map data file created by " + Program().title.utf8_string() + " \n";
    EXPECT_EQ(saved.substr(0, header.size()), header);
}

TEST_F(ProgramModeTest, ChosenSyncSaveThatFailsStopsTheChange)
{
    struct Case
    {
        const char* what;
        SaveSyncChoice choice;
        // Number of cancelled chooser answers that are scripted.
        int choosers; // chooser answers given, all cancelled
    };
    for (const Case c : {Case{"point list", SaveSyncChoice::SavePointList, 1},
                         Case{"settings", SaveSyncChoice::SaveSettings, 1},
                         Case{"both", SaveSyncChoice::SaveBoth, 1}}) {
        SCOPED_TRACE(c.what);
        Enter(SyncMode, {true, false});
        ScriptedDialogs dialogs;
        dialogs.Sync(wxID_OK, c.choice);
        ScopedFileChooserAnswers chooser;
        for (int i = 0; i < c.choosers; ++i)
            chooser.Cancel();
        ScopedLogRecorder log;
        Choose(TraceMode);
        PumpEvents();
        // Saving both would need two choosers, but the first cancel ends the check, so only one
        // opens.
        EXPECT_EQ(chooser.requests().size(), 1u) << "the first failed save ends the check";
        EXPECT_EQ(frame->programMode, SyncMode);
        EXPECT_EQ(frame->syncPoints.size(), 3u);
        EXPECT_EQ(frame->traceList.size(), 6u) << "the sync markers stay";
        EXPECT_EQ(log.Statuses().back(), "Action Cancelled");
        frame->CountSyncEdit(EditCount::Recorded);
        frame->syncSettings.unsaved = false;
    }
    // Both saved: the change goes on and both files exist.
    Enter(SyncMode, {true, false});
    ScriptedDialogs dialogs;
    dialogs.Sync(wxID_OK, SaveSyncChoice::SaveBoth);
    ScopedFileChooserAnswers chooser;
    // Answers are used in order: the point list first, then the settings.
    chooser.Choose(folder.Path("points.txt"));
    chooser.Choose(folder.Path("fitted.syncora"));
    Choose(TraceMode);
    PumpEvents();
    EXPECT_EQ(frame->programMode, TraceMode);
    // The point list holds a first line, then one line per sync point in the order Enter added
    // them, each giving its four values.
    EXPECT_EQ(ReadFileBytes(folder.Path("points.txt")),
              "\xEF\xBB\xBF"
              "1000,500\n45,-90,250,125\n-45,90,750,375\n0,0,500,250\n");
    EXPECT_TRUE(wxFileExists(folder.Path("fitted.syncora")));
    // Leaving Sync mode after a save keeps the fitted settings for tracing.
    EXPECT_TRUE(frame->syncSettings.valid) << "the sync stays for tracing";
}

// A question answered with Cancel never changes the sync in force, even when
// the sync points no longer fit one (an undo left two).
TEST_F(ProgramModeTest, CancelledSyncQuestionNeverRefits)
{
    // The planted points and fit are marked as saved, then one point is removed and recorded as a
    // rewrite. The sync is unsaved again with only two points, too few for a fit.
    Enter(SyncMode, {true, false});
    frame->CountSyncEdit(EditCount::Recorded);
    frame->syncSettings.unsaved = false;
    ASSERT_TRUE(frame->syncSettings.valid);
    const double scale = frame->syncSettings.scaleX;
    frame->syncPoints.pop_back();
    frame->CountSyncEdit(EditCount::Rewritten);
    {
        ScriptedDialogs dialogs;
        dialogs.Sync(wxID_CANCEL);
        // Cancel makes the check refuse; the fit, its scale and the unsaved state must come
        // through unchanged.
        EXPECT_FALSE(frame->OKtoOverwriteSettings());
    }
    EXPECT_TRUE(frame->syncSettings.valid);
    EXPECT_EQ(frame->syncSettings.scaleX, scale);
    EXPECT_TRUE(frame->syncUnsaved());
    // Discarding keeps the fitted sync for Trace mode.
    ScriptedDialogs dialogs;
    dialogs.Sync(wxID_OK, SaveSyncChoice::Discard);
    // Discard lets the change go on, and the fit from three points stays in force in Trace mode.
    Choose(TraceMode);
    PumpEvents();
    EXPECT_EQ(frame->programMode, TraceMode);
    EXPECT_TRUE(frame->syncSettings.valid);
    EXPECT_EQ(frame->syncSettings.scaleX, scale);
}
