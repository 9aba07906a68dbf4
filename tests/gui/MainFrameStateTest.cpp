// The main window's state after construction, its first show, its key hook
// and the close sequence with its questions and the preferences it writes.
#include "DialogTestSupport.h"
#include "DisplayWatch.h"
#include "MainFrameTestSupport.h"
#include "PlatformServices.h"
#include "Preferences.h"
#include "SaveSyncDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <functional>

namespace {
// Groups the state tests under their own fixture name and adds nothing to MainFrameTest.
class MainFrameState : public MainFrameTest
{
};
// Close tests share the prompt check below, so a deferred close is tested the same way for every
// kind of handler.
class MainFrameClose : public MainFrameTest
{
protected:
    // Shows a new frame, runs the callable while a hook asks for a close under any prompt it
    // opens, then checks that the close waited and was carried out.
    void ExpectCloseHeldDuringPrompt(const std::function<void(MainFrame*)>& run);
};

// Answers a message box with a code and keeps its text.
class AnswerQuestion : public wxExpectModalBase<wxMessageDialog, AnswerQuestion>
{
public:
    // The pointer must stay valid for as long as the expectation can be invoked, since OnInvoked
    // writes through it.
    AnswerQuestion(int answer, wxString* text) : answer(answer), text(text) {}

protected:
    // Copies the box's message out and returns the chosen code as the modal result, so the box
    // never waits for a user.
    int OnInvoked(wxMessageDialog* box) const override
    {
        *text = box->GetMessage();
        return answer;
    }

private:
    int answer;
    wxString* text;
};

// Appends one red point and counts it as an appended edit, which is what makes traceModified()
// report unsaved trace data at close.
void AddUnsavedPoint(MainFrame* window)
{
    window->traceList.push_back(MapPoint(-33.5, 151.25, -9999, 0, "", *wxRED));
    window->hasTracePoints = true;
    window->CountTraceEdit(EditCount::Appended);
}

// Writes a preferences file for the next frame.
void WritePrefs(const std::function<void(wxFileConfig&)>& fill)
{
    // Creates every missing folder on the path first, so the preferences file has a place to be
    // written.
    wxFileName::Mkdir(PreferencesFile().GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    std::unique_ptr<wxFileConfig> config = OpenPreferences();
    fill(*config);
    // ASSERT_TRUE inside a helper returns only from the helper, so a failed write is reported but
    // the calling test goes on.
    ASSERT_TRUE(WritePreferences(*config));
}

// Only EXPECTs the file, so a missing file is reported and the preferences are still opened and
// returned.
std::unique_ptr<wxFileConfig> ReadPrefs()
{
    EXPECT_TRUE(PreferencesFile().FileExists());
    return OpenPreferences();
}
} // namespace

TEST_F(MainFrameState, FirstRunDefaults)
{
    // The defaults are only seen with no stored preferences, so a leftover file stops the test
    // here.
    ASSERT_FALSE(PreferencesFile().FileExists());
    RecordingNotifier notifier;
    // The notifier is installed just around construction: the frame takes the pointer then and
    // keeps it after the previous notifier is restored.
    Notifier* previous = InstallNotifier(&notifier);
    MainFrame* w = Make();
    InstallNotifier(previous);

    // With nothing stored, all three remembered folders fall back to the application's documents
    // folder.
    const wxString documents = wxStandardPaths::Get().GetAppDocumentsDir();
    EXPECT_EQ(w->lastPath, documents);
    EXPECT_EQ(w->settingsPath, documents);
    EXPECT_EQ(w->imagePath, documents);
    EXPECT_TRUE(w->maximised);
    EXPECT_EQ(w->notification, &notifier);
    EXPECT_EQ(w->programMode, MapOnlyMode);
    EXPECT_EQ(w->helpTopic, HelpTopic::None);
    EXPECT_TRUE(w->startFile.empty());
    EXPECT_EQ(w->traceColour, wxColour(255, 0, 0));
    EXPECT_EQ(w->traceList.defaultColour, wxColour(255, 0, 0));
    EXPECT_TRUE(w->traceList.empty() && w->imagePointList.empty() && w->redoList.empty());
    EXPECT_TRUE(w->syncPoints.empty() && w->syncRedo.empty());
    EXPECT_EQ(w->undoFloor, 0u);
    EXPECT_TRUE(w->newLine);
    EXPECT_EQ(w->lineStartLat, 0);
    EXPECT_EQ(w->lineStartLon, 0);
    EXPECT_EQ(w->linePointCount, 0);
    EXPECT_EQ(w->syncPointCount, 0u);
    EXPECT_FALSE(w->waypointLabels);
    EXPECT_EQ(w->circleRadius, 1000);
    EXPECT_TRUE(w->contourText.empty());
    EXPECT_EQ(w->contourValue, 0);
    EXPECT_FALSE(w->circleRadials);
    EXPECT_EQ(w->circleSpacing, 30);
    EXPECT_EQ(w->circleSettings.radius, 1000.0);
    EXPECT_EQ(w->circleSettings.colour, wxColour(255, 0, 0));
    EXPECT_EQ(w->currentLat, 0);
    EXPECT_EQ(w->currentLon, 0);
    EXPECT_EQ(w->currentX, 0);
    EXPECT_EQ(w->currentY, 0);
    EXPECT_FALSE(w->mapZoomed || w->imageZoomed || w->imageLoaded);
    EXPECT_EQ(w->mapZoomLat, 0);
    EXPECT_EQ(w->imageZoomX, 0);
    EXPECT_TRUE(w->imageFile.empty());
    EXPECT_FALSE(w->hasTracePoints || w->traceModified() || w->syncUnsaved());
    EXPECT_EQ(w->satLat, 0);
    EXPECT_EQ(w->satLon, 0);
    EXPECT_EQ(w->satDistance, 42164570);
    EXPECT_EQ(w->hiresMap, nullptr);
    EXPECT_EQ(w->backgroundImage, nullptr);
    EXPECT_EQ(w->syncSettings.mapType, SyncMapType::Flatmap);
    EXPECT_FALSE(w->syncSettings.valid);
    EXPECT_EQ(w->modeChoice->GetSelection(), MapOnlyMode);
    EXPECT_EQ(w->GetTitle(), "Pointry-Sync");
    EXPECT_FALSE(w->IsShown()) << "created hidden";
    // The frame is fitted to its contents before it is shown, and that fitted size becomes the
    // smallest it may be resized to.
    EXPECT_EQ(w->GetMinSize(), w->GetSize()) << "the fitted size is the minimum";

    w->Show();
    PumpEvents();
    EXPECT_EQ(w->addSyncPointButton->GetLabel(), "Add Trace Point");
    // Sash -100: as near the right edge as the image side allows: at least
    // 300 pixels, and its own minimum (its fields and panel whole).
    const int width = w->splitter->GetClientSize().x;
    // Example: a client width of 1200, an image side minimum of 420 and a sash of 5 give min(1100,
    // 775) = 775.
    const int imageSide = std::max(300, w->imageSidePanel->GetMinSize().x);
    // Checks that the panel's own minimum, not the 300 floor, decides the sash here.
    EXPECT_GT(imageSide, 300);
    EXPECT_EQ(w->splitter->GetSashPosition(),
              std::min(width - 100, width - imageSide - w->splitter->GetSashSize()));
    // The sync controls keep their space while hidden; the toolbar's do not show.
    for (wxWindow* hidden : {static_cast<wxWindow*>(w->syncCountLabel),
                             static_cast<wxWindow*>(w->syncCountField),
                             static_cast<wxWindow*>(w->loadListButton),
                             static_cast<wxWindow*>(w->saveListButton),
                             static_cast<wxWindow*>(w->finalizeButton),
                             static_cast<wxWindow*>(w->contourLabel),
                             static_cast<wxWindow*>(w->contourField)})
        EXPECT_FALSE(hidden->IsShown());
    // The position fields show "0" to match the zeroed current latitude and X.
    EXPECT_EQ(w->latField->GetValue(), "0");
    EXPECT_EQ(w->xField->GetValue(), "0");
}

TEST_F(MainFrameState, StoredWindowSizeAndFolders)
{
    // Only "points" is created, so the stored image folder below names folders that do not exist.
    TempDir folders;
    wxMkdir(folders.Path("points"));
    WritePrefs([&](wxFileConfig& c) {
        c.Write("INIT/LAST_X", 1200);
        c.Write("INIT/LAST_Y", 860);
        c.Write("INIT/MAX", false);
        c.Write("INIT/LAST_PATH", folders.Path("points"));
        // A folder that is gone gives the nearest one above it.
        c.Write("INIT/IMAGE_PATH", folders.Path("gone/deeper"));
    });
    MainFrame* w = Make();
    EXPECT_FALSE(w->maximised);
    EXPECT_EQ(w->GetSize(), wxSize(1200, 860));
    EXPECT_EQ(w->lastPath, folders.Path("points"));
    // "gone/deeper" climbs two levels to the temporary folder, the first one that exists.
    EXPECT_EQ(w->imagePath, folders.path());
    EXPECT_EQ(w->settingsPath, wxStandardPaths::Get().GetAppDocumentsDir())
        << "a missing key keeps the default";

    // A size stored on a larger screen is cut to this one's work area.
    WritePrefs([](wxFileConfig& c) {
        c.Write("INIT/LAST_X", 1500);
        c.Write("INIT/LAST_Y", 1100);
    });
    // Work area of the first display. The ASSERT needs a screen narrower than 1500, or the
    // clipping case cannot be seen. Example: a 1280 by 984 area expects 1280 by min(1100, 984) =
    // 984.
    const wxRect area = wxDisplay(0u).GetClientArea();
    ASSERT_LT(area.width, 1500);
    EXPECT_EQ(Make()->GetSize(), wxSize(area.width, std::min(1100, area.height)));
}

TEST_F(MainFrameState, StartFileIsLoadedAtTheFirstShowOnly)
{
    TempDir dir;
    MainFrame* w = Make();
    // Set before the first show, as a start file would be, so the show handler can load it.
    w->startFile = dir.Path("world.syncora");
    w->Show();
    PumpEvents();
    EXPECT_TRUE(w->startFile.empty());
    // Loading the start file moves the settings folder to the file's own folder.
    EXPECT_EQ(w->settingsPath, dir.path());
    // A marker value: any later load of a settings file would overwrite it.
    w->settingsPath = "elsewhere";
    w->Hide();
    w->Show();
    PumpEvents();
    EXPECT_EQ(w->settingsPath, "elsewhere") << "a later show loads nothing";
}

TEST_F(MainFrameState, EscAndF1AreQueuedAsCommands)
{
    MainFrame* w = Make();
    w->Show();
    PumpEvents();
    std::vector<int> helpRequests;
    // Records the int of each context-help command, so the test can tell when the queued F1
    // arrives and what it carries.
    w->Bind(
        wxEVT_MENU, [&](wxCommandEvent& e) { helpRequests.push_back(e.GetInt()); },
        wxID_HELP_CONTEXT);

    // false from SendCharHook means the hook consumed the key.
    EXPECT_FALSE(SendCharHook(w, WXK_F1)) << "F1 is consumed";
    EXPECT_TRUE(helpRequests.empty()) << "queued, not run at once";
    PumpEvents();
    EXPECT_EQ(helpRequests, std::vector<int>{0});

    EXPECT_TRUE(SendCharHook(w, 'A')) << "other keys go on";
    // While disabled, neither Esc nor F1 is acted on. After pumping, the frame still lives and no
    // second help request appears.
    w->Disable();
    EXPECT_TRUE(SendCharHook(w, WXK_ESCAPE)) << "a disabled frame passes Esc on";
    EXPECT_TRUE(SendCharHook(w, WXK_F1));
    PumpEvents();
    EXPECT_TRUE(frame);
    EXPECT_EQ(helpRequests.size(), 1u);
    w->Enable();

    // Re-enabled, Esc is consumed again, and only the queued close ends the frame.
    EXPECT_FALSE(SendCharHook(w, WXK_ESCAPE));
    EXPECT_TRUE(frame) << "queued, not run at once";
    PumpEvents();
    EXPECT_FALSE(frame) << "Esc ends the window through its close handler";
}

namespace {
// Answers whichever question comes next: the trace-point box (a message box)
// or the unsaved-sync dialog, and writes down which it was.
class NextQuestion : public wxModalExpectation
{
public:
    // Holds one answer code. seen must outlive every Invoke, which appends to it.
    NextQuestion(int answer, std::vector<wxString>* seen) : answer(answer), seen(seen) {}
    // A message box gets its text recorded. The sync dialog gets its title recorded and its choice
    // set to Discard before the answer is returned. Any other dialog is recorded as unexpected and
    // cancelled.
    int Invoke(wxDialog* dialog) const override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            seen->push_back(box->GetMessage());
            return answer;
        }
        if (auto* sync = dynamic_cast<SaveSyncDlg*>(dialog)) {
            seen->push_back("sync: " + sync->GetTitle());
            sync->choice = SaveSyncChoice::Discard;
            return answer;
        }
        seen->push_back("unexpected dialog");
        return wxID_CANCEL;
    }

protected:
    // Names what was expected in wxTEST_DIALOG's failure message when no dialog or the wrong one
    // appears.
    wxString GetDefaultDescription() const override { return "a close question"; }

private:
    int answer;
    std::vector<wxString>* seen;
};

// Compared word for word with the message box's text in the close cases.
const char* const kPointsQuestion =
    "There is unsaved Trace Point List data, do you want to Save or Discard?";
} // namespace

TEST_F(MainFrameClose, QuestionsInOrderAndCancelledExit)
{
    TempDir dir;
    struct Case
    {
        const char* name;
        bool unsavedPoints;
        bool unsavedSync;     // asked in Sync mode only
        int pointsAnswer;     // 0: no trace-point question expected
        const char* saveAs;   // the file chosen for "&Save" (empty: chooser cancelled)
        int syncAnswer;       // 0: no sync question expected (wxID_OK: discard)
        bool closes;
    };
    // Each row drives one close. A cancelled answer, or a save whose chooser is cancelled, must
    // stop the exit and leave the frame alive.
    const Case cases[] = {
        {"nothing unsaved", false, false, 0, "", 0, true},
        {"points discarded", true, false, wxID_NO, "", 0, true},
        {"points cancelled", true, true, wxID_CANCEL, "", 0, false},
        {"points saved", true, false, wxID_YES, "kept.pointry", 0, true},
        {"points save not done", true, true, wxID_YES, "", 0, false},
        {"points discarded, sync discarded", true, true, wxID_NO, "", wxID_OK, true},
        {"points discarded, sync cancelled", true, true, wxID_NO, "", wxID_CANCEL, false},
        {"sync only, cancelled", false, true, 0, "", wxID_CANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainFrame* w = Make();
        w->Show();
        PumpEvents();
        if (c.unsavedPoints)
            AddUnsavedPoint(w);
        // Sync mode in every case, so the sync question can come. Recorded is expected to leave
        // nothing for it to ask about.
        w->programMode = SyncMode;
        w->CountSyncEdit(c.unsavedSync ? EditCount::Rewritten : EditCount::Recorded);
        ScopedLogRecorder log;
        ScopedFileChooserAnswers chooser;
        // The chooser is only set up for "Save": it picks the given file, or is cancelled when the
        // name is empty.
        if (c.pointsAnswer == wxID_YES) {
            if (*c.saveAs)
                chooser.Choose(dir.Path(c.saveAs));
            else
                chooser.Cancel();
        }
        std::vector<wxString> seen;
        // Expectations are matched in order, so the points question must come before the sync one.
        if (c.pointsAnswer && c.syncAnswer) {
            wxTEST_DIALOG(w->Close(false), NextQuestion(c.pointsAnswer, &seen),
                          NextQuestion(c.syncAnswer, &seen));
        } else if (c.pointsAnswer || c.syncAnswer) {
            // One of the two codes is 0, so the sum is the other. For "sync only, cancelled" it is
            // 0 + wxID_CANCEL.
            wxTEST_DIALOG(w->Close(false), NextQuestion(c.pointsAnswer + c.syncAnswer, &seen));
        } else {
            w->Close(false); // any question would fail the test
        }
        std::vector<wxString> expected;
        if (c.pointsAnswer)
            expected.push_back(kPointsQuestion);
        if (c.syncAnswer)
            expected.push_back("sync: Sync Data Query");
        EXPECT_EQ(seen, expected) << "the trace points are asked about first";
        PumpEvents();
        // frame is a weak reference that becomes null once the window is destroyed.
        EXPECT_EQ(static_cast<bool>(frame), !c.closes);
        const std::vector<wxString> statuses = log.Statuses();
        // A refused close is expected to report "Cancelled Exit" in the status log, and a
        // completed one not to.
        const bool cancelled =
            std::find(statuses.begin(), statuses.end(), "Cancelled Exit") != statuses.end();
        EXPECT_EQ(cancelled, !c.closes);
        // Holds only because each case removes the file at its end.
        EXPECT_EQ(PreferencesFile().FileExists(), c.closes) << "only a close writes preferences";
        if (*c.saveAs) {
            EXPECT_TRUE(wxFileExists(dir.Path(c.saveAs)));
        }
        // A refused close must leave the trace list and its unsaved state as they were.
        if (frame && c.unsavedPoints) {
            EXPECT_EQ(frame->traceList.size(), 1u) << "a refused close keeps the data";
            EXPECT_TRUE(frame->traceModified());
        }
        // Ends any frame left open and deletes the preferences, so the next case starts with
        // neither.
        Discard();
        wxRemoveFile(PreferencesFile().GetFullPath());
    }
}

TEST_F(MainFrameClose, ForcedCloseAsksNothing)
{
    MainFrame* w = Make();
    w->Show();
    PumpEvents();
    AddUnsavedPoint(w);
    w->Close(true); // a dialog would fail the test: none is expected
    PumpEvents();
    EXPECT_FALSE(frame);
    EXPECT_TRUE(PreferencesFile().FileExists());
}

TEST_F(MainFrameClose, WritesFoldersWindowStateAndHistories)
{
    TempDir files;
    MainFrame* w = Make();
    // A window of its own size (a first run starts maximised where a window
    // manager can maximise it), at the size the window manager gave it.
    w->maximised = false;
    w->Show();
    w->SetSize(wxSize(1000, 720));
    // Waits until the window manager has placed and sized the window, since GetSize before that
    // need not match what is stored.
    ASSERT_TRUE(display::AwaitWindowManager(w)) << "the window was never placed";
    ASSERT_FALSE(w->IsMaximized());
    // The size the window manager gave, which may differ from 1000 by 720, is what must be
    // written.
    const wxSize size = w->GetSize();
    w->lastPath = files.path();
    w->imagePath = files.Path("pictures");
    // Added in order a, b, c, so c is the most recent: file1 is c.pointry and file3 is a.kml.
    for (const char* name : {"a.kml", "b.gpx", "c.pointry"})
        w->pointsHistory->AddFileToHistory(files.Path(name));
    w->settingsHistory->AddFileToHistory(files.Path("s.syncora"));
    w->Close(false);
    PumpEvents();
    ASSERT_FALSE(frame);

    std::unique_ptr<wxFileConfig> c = ReadPrefs();
    EXPECT_EQ(c->Read("INIT/LAST_PATH", ""), files.path());
    EXPECT_EQ(c->Read("INIT/SET_PATH", ""), wxStandardPaths::Get().GetAppDocumentsDir());
    EXPECT_EQ(c->Read("INIT/IMAGE_PATH", ""), files.Path("pictures"));
    EXPECT_EQ(c->ReadBool("INIT/MAX", true), false);
    EXPECT_EQ(c->ReadLong("INIT/LAST_X", 0), size.x);
    EXPECT_EQ(c->ReadLong("INIT/LAST_Y", 0), size.y);
    // Most recent first, nine keys, the unused ones empty.
    EXPECT_EQ(c->Read("Recent/file1", ""), files.Path("c.pointry"));
    EXPECT_EQ(c->Read("Recent/file3", ""), files.Path("a.kml"));
    EXPECT_TRUE(c->HasEntry("Recent/file9"));
    // The default "x" is not returned, so file4 exists and is empty.
    EXPECT_EQ(c->Read("Recent/file4", "x"), "");
    EXPECT_EQ(c->Read("Recent/RecentSettings/file1", ""), files.Path("s.syncora"));
    EXPECT_TRUE(c->HasEntry("Recent/RecentSettings/file9"));

    // The next start reads them back.
    MainFrame* next = Make();
    EXPECT_EQ(next->GetSize(), size);
    EXPECT_FALSE(next->maximised);
    EXPECT_EQ(next->lastPath, files.path());
    ASSERT_EQ(next->pointsHistory->GetCount(), 3u);
    EXPECT_EQ(next->pointsHistory->GetHistoryFile(0), files.Path("c.pointry"));
    ASSERT_EQ(next->settingsHistory->GetCount(), 1u);
}

TEST_F(MainFrameClose, PreferencesThatCannotBeWrittenAreNotified)
{
    // A file where the preferences folder should be.
    ASSERT_TRUE(WriteFileBytes(PreferencesFile().GetPath(), "in the way"));
    RecordingNotifier notifier;
    Notifier* previous = InstallNotifier(&notifier);
    MainFrame* w = Make();
    InstallNotifier(previous);
    w->Show();
    PumpEvents();
    w->Close(false);
    PumpEvents();
    EXPECT_FALSE(frame) << "the window closes all the same";
    // Exactly one notice is expected, through the notifier the frame took at construction.
    ASSERT_EQ(notifier.notes.size(), 1u);
    EXPECT_EQ(notifier.notes[0].title, "Pointry-Sync");
    EXPECT_EQ(notifier.notes[0].message, "Unable to save preferences. (E2)");
}

namespace {
// Asks for the window's close while the contour prompt is open, as the
// window manager's close button does, and cancels the prompt.
class CloseDuringPrompt : public wxModalDialogHook
{
public:
    // Keeps a reference to the fixture's weak pointer so it sees the frame go. It registers here
    // and unregisters in the destructor, so it is active only for its own scope.
    explicit CloseDuringPrompt(wxWeakRef<MainFrame>& frame) : frame(frame) { Register(); }
    ~CloseDuringPrompt() override { Unregister(); }
    bool prompted = false;
    bool closedUnderThePrompt = false;

protected:
    // Runs as each modal dialog starts. Returning wxID_CANCEL makes ShowModal return it without
    // showing the dialog.
    int Enter(wxDialog* dialog) override
    {
        prompted = dynamic_cast<wxTextEntryDialog*>(dialog) != nullptr;
        if (frame)
            frame->Close(false);
        // True if the frame was destroyed, or queued for destruction, while the prompt was still
        // up.
        closedUnderThePrompt = !frame || wxTheApp->IsScheduledForDestruction(frame);
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}

private:
    wxWeakRef<MainFrame>& frame;
};
} // namespace

// Shows the frame, asks for its close while the prompt that run opens is up,
// and checks that the close waits for the prompt and is carried out after it.
void MainFrameClose::ExpectCloseHeldDuringPrompt(const std::function<void(MainFrame*)>& run)
{
    MainFrame* w = Make();
    w->Show();
    PumpEvents();
    {
        CloseDuringPrompt hook(frame);
        run(w);
        EXPECT_TRUE(hook.prompted);
        EXPECT_FALSE(hook.closedUnderThePrompt) << "the window was closed under the prompt";
    }
    // The frame must outlive the prompt and, with the hook gone, already be queued for
    // destruction.
    ASSERT_TRUE(frame);
    EXPECT_TRUE(wxTheApp->IsScheduledForDestruction(frame)) << "the held close is carried out";
    PumpEvents();
    EXPECT_FALSE(frame);
}

TEST_F(MainFrameClose, ACloseDuringTheContourEntrysPromptWaitsForIt)
{
    // The overflow menu's entry runs from the field's own queue, outside the
    // frame's event table: the close must wait for the prompt all the same.
    ExpectCloseHeldDuringPrompt([](MainFrame* w) {
        // As the overflow menu runs it once the menu has closed.
        w->contourField->CallAfter(w->ContourEntry().picked);
        wxTheApp->ProcessPendingEvents();
    });
}

// Handlers bound anywhere, with nothing of their own around them, hold a close
// asked for while they run as the frame's own do.
TEST_F(MainFrameClose, ACloseDuringAPromptOfAnyHandlerWaitsForIt)
{
    // A bare prompt with nothing of the frame's around it, used by every handler below.
    const auto prompt = [](MainFrame* w) {
        wxTextEntryDialog ask(w, "Contour:");
        ask.ShowModal();
    };
    struct Case
    {
        const char* name;
        std::function<void(MainFrame*)> run;
    };
    const Case cases[] = {
        {"a panel's handler",
         [&](MainFrame* w) {
             // A handler bound on the panel and reached by processing a middle press sent to it.
             w->mapPanel->Bind(wxEVT_MIDDLE_DOWN, [&, w](wxMouseEvent&) { prompt(w); });
             wxMouseEvent press(wxEVT_MIDDLE_DOWN);
             press.SetEventObject(w->mapPanel);
             w->mapPanel->GetEventHandler()->ProcessEvent(press);
         }},
        {"a timer's handler",
         [&](MainFrame* w) {
             wxTimer timer;
             timer.Bind(wxEVT_TIMER, [&, w](wxTimerEvent&) { prompt(w); });
             // Notify calls the bound handler at once, with no event loop and no running timer.
             timer.Notify();
         }},
        {"a call queued on a field",
         [&](MainFrame* w) {
             // Runs the prompt from the field's queue, outside any handler of the frame.
             w->latField->CallAfter([&, w] { prompt(w); });
             wxTheApp->ProcessPendingEvents();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectCloseHeldDuringPrompt(c.run);
    }
}
