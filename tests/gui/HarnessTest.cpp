// The window-test harness itself: a real frame on the test's display,
// command events, simulated input, answered message boxes and choosers.
#include "DialogTestSupport.h"
#include "FileChooserSeam.h"
#include "PlatformServices.h"
#include "TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <memory>

namespace {
// A frame with one button that counts what reaches it. Each wxID_REFRESH menu event adds to
// refreshes and keeps the event's int, and each button click adds to presses. lastInt starts at
// -1, so a test can tell an event that carried 0 from no event at all.
class CountingFrame : public wxFrame
{
public:
    CountingFrame() : wxFrame(nullptr, wxID_ANY, "Harness", wxPoint(0, 0), wxSize(400, 300))
    {
        // The button is a child of the frame, so it is destroyed with the frame. The pointer is
        // kept for tests that need the button's screen rectangle.
        button = new wxButton(this, wxID_OK, "Press");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(button, 0, wxALL, 20);
        SetSizer(sizer);
        // Bound only for wxID_REFRESH, so menu events with any other id never reach OnRefresh.
        Bind(wxEVT_MENU, &CountingFrame::OnRefresh, this, wxID_REFRESH);
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++presses; });
    }
    // Counts the call, keeps the event's int and logs a status text with the new count. The first
    // call therefore logs "Refreshed 1", which a ScopedLogRecorder reads back.
    void OnRefresh(wxCommandEvent& event)
    {
        ++refreshes;
        lastInt = event.GetInt();
        wxLogStatus("Refreshed %d", refreshes);
    }
    wxButton* button;
    int refreshes = 0;
    int presses = 0;
    int lastInt = -1;
};
} // namespace

TEST(Harness, QueuedCommandReachesFrameHandler)
{
    ScopedLogRecorder log;
    std::unique_ptr<CountingFrame, FrameCloser> frame(new CountingFrame);
    frame->Show();
    // The event is built on the stack and a heap clone is queued, because wxQueueEvent takes
    // ownership of the pointer it is given.
    wxCommandEvent event(wxEVT_MENU, wxID_REFRESH);
    event.SetInt(7);
    wxQueueEvent(frame.get(), event.Clone());
    // Checked before pumping: a count of 1 here would mean the event had been processed
    // synchronously.
    EXPECT_EQ(frame->refreshes, 0) << "a queued event is handled later, not at once";
    PumpEvents();
    EXPECT_EQ(frame->refreshes, 1);
    EXPECT_EQ(frame->lastInt, 7);
    EXPECT_EQ(log.Statuses(), std::vector<wxString>{"Refreshed 1"});
}

TEST(Harness, SimulatedClickPressesButton)
{
    std::unique_ptr<CountingFrame, FrameCloser> frame(new CountingFrame);
    frame->Show();
    // Raising and pumping first lets the frame come to the top before the pointer moves, so the
    // click lands on the button and not on another window.
    frame->Raise();
    PumpEvents();
    wxUIActionSimulator sim;
    // The button's centre on screen is its top-left screen corner plus half its size. A button at
    // (20, 20) sized 80 by 30 gives (60, 35).
    const wxPoint centre = frame->button->GetScreenRect().GetPosition() +
                           wxPoint(frame->button->GetSize().x / 2, frame->button->GetSize().y / 2);
    sim.MouseMove(centre);
    // Pumping between the move and the click lets the button see the pointer arrive before the
    // press.
    PumpEvents();
    sim.MouseClick();
    PumpEvents();
    EXPECT_EQ(frame->presses, 1);
    EXPECT_TRUE(SaveWindowPng(frame.get(), ScreenshotPath("harness-frame")));
}

TEST(Harness, MessageBoxIsAnsweredByTheDialogHook)
{
    int answer = 0;
    // wxTEST_DIALOG runs the expression and answers the expected wxMessageDialog with wxNO in
    // place of a user. Describe names the expectation in failure messages.
    wxTEST_DIALOG(
        answer = wxMessageBox("Do you want to start Trace mode now?", "Please confirm", wxYES_NO),
        wxExpectModal<wxMessageDialog>(wxNO).Describe("start question"));
    EXPECT_EQ(answer, wxNO);
}

TEST(Harness, FileChooserSeamAnswersAndRecords)
{
    // Answers are used in the order they are queued: the first chooser call gets the path, the
    // second gets the cancel.
    ScopedFileChooserAnswers chooser;
    chooser.Choose("/tmp/maps/trace.kml");
    chooser.Cancel();
    FileChooserRequest request;
    request.title = "Select Output File Name...";
    request.style = wxFD_SAVE;
    const FileChooserAnswer first = ShowFileChooser(request);
    EXPECT_EQ(first.id, wxID_OK);
    EXPECT_EQ(first.path, "/tmp/maps/trace.kml");
    EXPECT_EQ(first.directory, "/tmp/maps");
    EXPECT_EQ(ShowFileChooser(request).id, wxID_CANCEL);
    // Every request is recorded in call order, the cancelled one too.
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].title, "Select Output File Name...");
}

TEST(Harness, BusyCursorFallsBackToStockCursorQuietly)
{
    ScopedLogRecorder log;
    // The cursor must still be usable when the named file cannot be loaded, and the fallback must
    // leave the log empty.
    const wxCursor cursor = LoadBusyCursor("c:\\windows\\cursors\\aero_busy.ani");
    EXPECT_TRUE(cursor.IsOk());
    EXPECT_TRUE(log.entries().empty()) << "a missing cursor file must not log";
}

TEST(Harness, RecordingServicesRecord)
{
    RecordingNotifier notifier;
    RecordingBrowserLauncher browser;
    RecordingHelpService help;
    notifier.Notify("Pointry-Sync", "Hires map not found, using lores map.", wxICON_INFORMATION, 5,
                    nullptr);
    browser.OpenUrl("https://example.invalid/soft/pointrysync/");
    help.DisplaySection(7);
    help.DisplayContents();
    ASSERT_EQ(notifier.notes.size(), 1u);
    EXPECT_EQ(notifier.notes[0].message, "Hires map not found, using lores map.");
    EXPECT_EQ(notifier.notes[0].flags, wxICON_INFORMATION);
    EXPECT_EQ(notifier.notes[0].timeoutSeconds, 5);
    EXPECT_EQ(browser.urls.size(), 1u);
    // DisplayContents is recorded as 0, after section 7.
    EXPECT_EQ(help.shown, (std::vector<int>{7, 0}));
}

namespace {
// A dialog with OK and Cancel, as the dialog tests drive them.
struct PlainDialog : wxDialog
{
    PlainDialog() : wxDialog(nullptr, wxID_ANY, "New Map Point")
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxALL, 10);
        SetSizerAndFit(sizer);
    }
};

// The recorded failures' own texts (without "Failed" and the trace lines).
std::vector<std::string> FailureTexts(const testing::TestPartResultArray& results)
{
    std::vector<std::string> texts;
    for (int i = 0; i < results.size(); ++i) {
        // Google Test starts an explicit failure's message with "Failed" and a line break. Those 7
        // characters are erased only when the text begins with them.
        std::string text = results.GetTestPartResult(i).message();
        if (text.rfind("Failed\n", 0) == 0)
            text.erase(0, 7);
        // With no trace, find gives npos and substr keeps the whole text. So "Failed\nboom\nGoogle
        // Test trace:..." becomes "boom".
        const size_t trace = text.find("\nGoogle Test trace:");
        texts.push_back(text.substr(0, trace));
    }
    return texts;
}
} // namespace

// A message box that nobody expected used to keep the dialog's script, and
// so the whole suite, waiting until CTest's time-out.
TEST(Harness, UnexpectedMessageBoxInADialogTestIsClosedAndReported)
{
    // Two runs with the same unexpected box. In one the script cancels the dialog after the box
    // returns, giving wxID_CANCEL. In the other the script returns with the dialog still open, and
    // the end code expected is wxID_ABORT.
    struct Case
    {
        const char* name;
        bool scriptEndsDialog; // after the box has returned
        int code;
    } cases[] = {{"script goes on", true, wxID_CANCEL}, {"script stops", false, wxID_ABORT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlainDialog dialog;
        testing::TestPartResultArray results;
        int code = 0, answer = 0;
        {
            // The fake reporter collects this thread's failures in results instead of failing this
            // test. Its scope closes before the checks, so they report normally.
            testing::ScopedFakeTestPartResultReporter intercept(
                testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
            code = RunModal(&dialog, [&] {
                answer = wxMessageBox("Latitude: 95 is out of range.\nPlease enter a number "
                                      "from -90 to 90.",
                                      "New Map Point", wxOK | wxICON_EXCLAMATION, &dialog);
                if (c.scriptEndsDialog)
                    ClickButton(&dialog, wxID_CANCEL);
            });
        }
        EXPECT_EQ(answer, wxCANCEL) << "closed as by its close box";
        EXPECT_EQ(code, c.code);
        // Only the box is reported: the dialog did not run into the 10 s limit.
        EXPECT_EQ(FailureTexts(results),
                  std::vector<std::string>{
                      "an unexpected message box opened: \"New Map Point\": Latitude: 95 is out "
                      "of range.\nPlease enter a number from -90 to 90."});
        // No message box may be left open for the next case.
        EXPECT_FALSE(MessageBoxWatch::AnyOpen());
    }
}

TEST(Harness, ExpectedMessageBoxesAreLeftToTheirExpectations)
{
    PlainDialog dialog;
    testing::TestPartResultArray results;
    wxString shown;
    int code = 0;
    {
        testing::ScopedFakeTestPartResultReporter intercept(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        code = RunModal(&dialog, [&] {
            // An expected box inside the script: CaptureMessage answers it and keeps its text, and
            // no failure may be recorded.
            wxTEST_DIALOG(wxMessageBox("Inner", "Inner box"), CaptureMessage(&shown));
            ClickButton(&dialog, wxID_OK);
        });
    }
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(shown, "Inner");
    EXPECT_EQ(FailureTexts(results), std::vector<std::string>{});
    EXPECT_FALSE(MessageBoxWatch::AnyOpen());
}
