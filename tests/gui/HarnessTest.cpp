// The window-test harness itself: a real frame on the test's display,
// command events, simulated input, answered message boxes and choosers.
#include "FileChooserSeam.h"
#include "PlatformServices.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include <memory>

namespace {
class CountingFrame : public wxFrame
{
public:
    CountingFrame() : wxFrame(nullptr, wxID_ANY, "Harness", wxPoint(0, 0), wxSize(400, 300))
    {
        button = new wxButton(this, wxID_OK, "Press");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(button, 0, wxALL, 20);
        SetSizer(sizer);
        Bind(wxEVT_MENU, &CountingFrame::OnRefresh, this, wxID_REFRESH);
        button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++presses; });
    }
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

struct FrameCloser
{
    void operator()(wxFrame* frame) const { frame->Destroy(); }
};
} // namespace

TEST(Harness, QueuedCommandReachesFrameHandler)
{
    ScopedLogRecorder log;
    std::unique_ptr<CountingFrame, FrameCloser> frame(new CountingFrame);
    frame->Show();
    wxCommandEvent event(wxEVT_MENU, wxID_REFRESH);
    event.SetInt(7);
    wxQueueEvent(frame.get(), event.Clone());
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
    frame->Raise();
    PumpEvents();
    wxUIActionSimulator sim;
    const wxPoint centre = frame->button->GetScreenRect().GetPosition() +
                           wxPoint(frame->button->GetSize().x / 2, frame->button->GetSize().y / 2);
    sim.MouseMove(centre);
    PumpEvents();
    sim.MouseClick();
    PumpEvents();
    EXPECT_EQ(frame->presses, 1);
    EXPECT_TRUE(SaveWindowPng(frame.get(), ScreenshotPath("harness-frame")));
}

TEST(Harness, MessageBoxIsAnsweredByTheDialogHook)
{
    int answer = 0;
    wxTEST_DIALOG(
        answer = wxMessageBox("Do you want to start Trace mode now?", "Please confirm", wxYES_NO),
        wxExpectModal<wxMessageDialog>(wxNO).Describe("start question"));
    EXPECT_EQ(answer, wxNO);
}

TEST(Harness, FileChooserSeamAnswersAndRecords)
{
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
    ASSERT_EQ(chooser.requests().size(), 2u);
    EXPECT_EQ(chooser.requests()[0].title, "Select Output File Name...");
}

TEST(Harness, BusyCursorFallsBackToStockCursorQuietly)
{
    ScopedLogRecorder log;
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
    EXPECT_EQ(help.shown, (std::vector<int>{7, 0}));
}
