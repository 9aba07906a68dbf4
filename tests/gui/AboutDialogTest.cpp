// The About box and the start-up splash, shown modally on a real display.
#include "AboutDialog.h"
#include "DialogTestSupport.h"
#include "TransparentStaticText.h"
#include "wxImagePanel.h"

#include <wx/display.h>
#include <wx/statbmp.h>
#include <wx/stopwatch.h>

#include <string>
#include <vector>

namespace {
// The three strings passed to every AboutDialog. kApp ends up in the window title as "About
// <app>...".
const wxString kApp = "Pointry-Sync";
const wxString kTitle = "Pointry-Sync version 2.3";
const wxString kCopyright = "Copyright (c) 2024 Pellomar Software";

// The panel's children of one class, in creation order.
template <class T> std::vector<T*> ChildrenOf(wxWindow* panel)
{
    // dynamic_cast skips children of other classes. GetChildren keeps creation order, so the
    // indexes used by the tests follow the order in which the dialog builds its labels.
    std::vector<T*> found;
    for (wxWindow* child : panel->GetChildren())
        if (auto* match = dynamic_cast<T*>(child))
            found.push_back(match);
    return found;
}

std::string Rgb(const wxColour& c)
{
    // Colours compared as "r,g,b" text: a mismatch prints readable numbers, and alpha plays no
    // part.
    return std::to_string(c.Red()) + "," + std::to_string(c.Green()) + "," +
           std::to_string(c.Blue());
}

// Runs `check` once, `delay` ms into the dialog's modal loop.
struct DelayedCheck
{
    // Must be built before ShowModal so its one-shot timer fires inside the modal loop. The
    // handler captures this, so the object must outlive that loop. ran tells the test whether the
    // check happened at all.
    DelayedCheck(int delay, std::function<void()> check) : action(std::move(check))
    {
        timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            ran = true;
            action();
        });
        timer.StartOnce(delay);
    }
    wxTimer timer;
    std::function<void()> action;
    bool ran = false;
};

// ShowModal with a watchdog: a dialog still open after 5 s is ended with
// wxID_ABORT. The time ShowModal took comes back in `elapsed`.
int ShowTimed(wxDialog& dialog, long& elapsed)
{
    // Ends a dialog that never closes, so a broken test fails with wxID_ABORT instead of hanging.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);
    });
    watchdog.StartOnce(5000);
    wxStopWatch clock;
    const int code = dialog.ShowModal();
    // Measured around ShowModal alone: the time the dialog was open, used to check the splash
    // timeout and early closes.
    elapsed = clock.Time();
    // Stopped before the timer goes out of scope, so it cannot fire on a dialog that has already
    // returned.
    watchdog.Stop();
    return code;
}

// Keeps the event loop running for a while (timers included).
void RunEventsFor(int milliseconds)
{
    // Pumps events in 10 ms steps, so timers due in that span get to fire.
    wxStopWatch clock;
    while (clock.Time() < milliseconds) {
        PumpEvents();
        wxMilliSleep(10);
    }
}
} // namespace

// Checked without showing the dialog: title, flags, fields, the picture panel, five labels with
// their colours and fonts, two bitmaps, and the relative layout.
TEST(AboutDialog, TitleTextsColoursAndLayout)
{
    HostPtr host = MakeHost();
    AboutDialog about(host.get(), kApp, kTitle, kCopyright);

    EXPECT_EQ(about.GetTitle(), "About Pointry-Sync...");
    EXPECT_EQ(about.GetName(), "dialog");
    EXPECT_EQ(about.GetParent(), host.get());
    EXPECT_FALSE(about.HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(about.GetIcon().IsOk());
    EXPECT_FALSE(about.splash);
    EXPECT_EQ(about.fullTitle, kTitle);
    EXPECT_EQ(about.copyright, kCopyright);
    ASSERT_NE(about.timer, nullptr);
    EXPECT_FALSE(about.timer->IsRunning()) << "the About box never starts its timer";

    // The build line names the platform this program was built for.
    EXPECT_EQ(about.buildLine, AboutBuildLine());
    EXPECT_TRUE(about.buildLine.StartsWith("  Build: "));
    EXPECT_TRUE(about.buildLine.Contains("-unicode-"));
#if defined(__linux__) && defined(__WXGTK__) && defined(__x86_64__)
    EXPECT_EQ(about.buildLine, "  Build: Linux-GTK-unicode-x64");
#endif

    ASSERT_NE(about.imagePanel, nullptr);
    EXPECT_EQ(about.imagePanel->GetParent(), &about);
    EXPECT_EQ(about.imagePanel->GetName(), "ImagePanel");
    EXPECT_EQ(about.imagePanel->GetClientSize(), about.GetClientSize())
        << "the picture panel fills the dialog";
    // The bitmap's own size; the panel scales it to fill the dialog.
    EXPECT_EQ(about.imagePanel->GetBitmap().GetSize(), wxSize(33, 211));
    EXPECT_TRUE(about.imagePanel->GetScaleToFit());

    struct Expected
    {
        wxString text;
        wxColour colour;
        int points;
        wxFontWeight weight;
    };
    // In creation order. The second entry's text is replaced by buildLine at check time, so the
    // loop also passes on other platforms.
    const Expected expected[] = {
        {kTitle, wxColour(255, 255, 0), 10, wxFONTWEIGHT_BOLD},
        {"  Build: Linux-GTK-unicode-x64", wxColour(200, 200, 0), 6, wxFONTWEIGHT_NORMAL},
        {"by PELLOMAR SOFTWARE", wxColour(0, 128, 255), 8, wxFONTWEIGHT_NORMAL},
        {kMakerWebAddress, wxColour(0, 128, 255), 8, wxFONTWEIGHT_NORMAL},
        {kCopyright, wxColour(0, 128, 255), 8, wxFONTWEIGHT_NORMAL},
    };
    const std::vector<TransparentStaticText*> labels =
        ChildrenOf<TransparentStaticText>(about.imagePanel);
    ASSERT_EQ(labels.size(), std::size(expected));
    EXPECT_EQ(labels[0], about.titleText);
    EXPECT_EQ(labels[1], about.buildText);
    EXPECT_EQ(labels[4], about.copyrightText);
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(std::string(expected[i].text.utf8_str()));
        const wxString text = i == 1 ? about.buildLine : expected[i].text;
        EXPECT_EQ(labels[i]->GetLabel(), text);
        EXPECT_EQ(Rgb(labels[i]->GetForegroundColour()), Rgb(expected[i].colour));
        const wxFont font = labels[i]->GetFont();
        EXPECT_EQ(font.GetFaceName(), "MS Sans Serif");
        EXPECT_EQ(font.GetFamily(), wxFONTFAMILY_SWISS);
        EXPECT_EQ(font.GetPointSize(), expected[i].points);
        EXPECT_EQ(font.GetWeight(), expected[i].weight);
        EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
        EXPECT_FALSE(font.GetUnderlined());
        EXPECT_EQ(labels[i]->GetName(), "staticText");
        EXPECT_TRUE(labels[i]->HasFlag(wxTRANSPARENT_WINDOW));
    }

    const std::vector<wxStaticBitmap*> pictures = ChildrenOf<wxStaticBitmap>(about.imagePanel);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0]->GetBitmap().GetSize(), wxSize(32, 32)) << "the program icon";
    EXPECT_EQ(pictures[1]->GetBitmap().GetSize(), wxSize(60, 62)) << "the maker's logo";
    // Icon and heading in the first row, logo and maker lines in the second.
    EXPECT_LT(pictures[0]->GetRect().GetRight(), about.titleText->GetRect().GetLeft());
    EXPECT_LT(about.titleText->GetRect().GetBottom(), about.buildText->GetRect().GetTop());
    EXPECT_LT(about.buildText->GetRect().GetBottom(), pictures[1]->GetRect().GetTop());
    EXPECT_LT(pictures[1]->GetRect().GetRight(), labels[2]->GetRect().GetLeft());
    EXPECT_LT(labels[2]->GetRect().GetBottom(), labels[3]->GetRect().GetTop());
    EXPECT_LT(labels[3]->GetRect().GetBottom(), labels[4]->GetRect().GetTop());

    ASSERT_NE(about.okButton, nullptr);
    EXPECT_EQ(about.okButton->GetId(), wxID_OK);
    EXPECT_EQ(about.okButton->GetParent(), about.imagePanel);
    EXPECT_FALSE(about.okButton->GetLabel().empty()) << "the stock label";
    EXPECT_LT(labels[4]->GetRect().GetBottom(), about.okButton->GetRect().GetTop());
    const wxRect ok = about.okButton->GetRect();
    // The button's centre must be within 2 px of the panel's centre.
    EXPECT_NEAR(ok.x + ok.width / 2, about.imagePanel->GetClientSize().x / 2, 2) << "OK is centred";
}

// After 1.6 s the About box is still modal and shown, OK is on screen and the timer has not
// started. Only the click on OK ends it, so elapsed is at least 1.5 s.
TEST(AboutDialog, AboutBoxStaysOpenUntilOkIsPressed)
{
    HostPtr host = MakeHost();
    host->Show();
    AboutDialog about(host.get(), kApp, kTitle, kCopyright);
    bool openLater = false, okShown = false, timerIdle = false;
    DelayedCheck check(1600, [&] {
        openLater = about.IsModal() && about.IsShown();
        okShown = about.okButton->IsShownOnScreen();
        timerIdle = about.timer && !about.timer->IsRunning();
        EXPECT_TRUE(SaveWindowPng(&about, ScreenshotPath("about-box")));
        ClickButton(&about, wxID_OK);
    });
    long elapsed = 0;
    EXPECT_EQ(ShowTimed(about, elapsed), wxID_OK);
    EXPECT_TRUE(check.ran);
    EXPECT_TRUE(openLater) << "the About box does not close by itself";
    EXPECT_TRUE(okShown);
    EXPECT_TRUE(timerIdle);
    EXPECT_GE(elapsed, 1500);
}

// Closing while OK is present ends the box with wxID_OK well before any timeout.
TEST(AboutDialog, CloseBoxEndsTheAboutBox)
{
    HostPtr host = MakeHost();
    host->Show();
    AboutDialog about(host.get(), kApp, kTitle, kCopyright);
    DelayedCheck check(200, [&] { about.Close(); });
    long elapsed = 0;
    const int code = ShowTimed(about, elapsed);
    EXPECT_EQ(code, wxID_OK) << "the close box presses the one button, OK";
    EXPECT_LT(elapsed, 1000);
}

// With splash set and the parent hidden, OK is hidden and the dialog ends itself with wxID_OK
// after about a second. Its timer pointer is null afterwards. The range 900 to 2000 ms allows for
// timer slack.
TEST(AboutDialog, SplashEndsItselfWithOkAfterOneSecondWithoutOk)
{
    HostPtr host = MakeHost(); // the main window, still hidden
    AboutDialog about(host.get(), kApp, kTitle, kCopyright);
    about.splash = true;
    bool okShown = true;
    wxRect rect;
    DelayedCheck check(400, [&] {
        okShown = about.okButton->IsShown();
        rect = about.GetScreenRect();
        EXPECT_TRUE(SaveWindowPng(&about, ScreenshotPath("about-splash")));
    });
    long elapsed = 0;
    EXPECT_EQ(ShowTimed(about, elapsed), wxID_OK);
    EXPECT_TRUE(check.ran);
    EXPECT_FALSE(okShown) << "the splash hides OK";
    EXPECT_GE(elapsed, 900);
    EXPECT_LE(elapsed, 2000);
    EXPECT_EQ(about.timer, nullptr) << "the timer is gone after it fired";

    // Centred on the screen, not over the hidden parent.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_NEAR(rect.x + rect.width / 2, screen.x + screen.width / 2, 2);
    EXPECT_NEAR(rect.y + rect.height / 2, screen.y + screen.height / 2, 2);

    // The same object shown again as a splash ends itself again.
    EXPECT_EQ(ShowTimed(about, elapsed), wxID_OK);
    EXPECT_GE(elapsed, 900);
    EXPECT_LE(elapsed, 2000);
}

// A splash closed after 200 ms returns wxID_CANCEL at once. Its timer still exists and is stopped,
// and it must not fire later, while the dialog lives or after it is destroyed.
TEST(AboutDialog, SplashClosedEarlyNeverFiresAfterwards)
{
    ScopedLogRecorder log;
    HostPtr host = MakeHost();
    {
        AboutDialog about(host.get(), kApp, kTitle, kCopyright);
        about.splash = true;
        DelayedCheck check(200, [&] { about.Close(); });
        long elapsed = 0;
        const int code = ShowTimed(about, elapsed);
        EXPECT_EQ(code, wxID_CANCEL) << "with OK hidden the close box cancels";
        EXPECT_LT(elapsed, 900) << "closing ends the splash at once";
        // The raw pointer is kept so the test can check later that the timer was neither deleted
        // nor replaced, as happens when it fires.
        wxTimer* const timer = about.timer;
        ASSERT_NE(timer, nullptr);
        EXPECT_FALSE(timer->IsRunning());
        // The dialog lives on while events run past the splash time: its
        // timer must not fire (that would end a dialog that is not modal).
        RunEventsFor(1500);
        EXPECT_EQ(about.timer, timer) << "the timer fired after the splash was closed";
        EXPECT_FALSE(about.IsShown());
    }
    // The dialog is destroyed; running more events and then finding no logged errors shows that
    // nothing of it fires afterwards.
    RunEventsFor(300); // and nothing is left once the dialog is gone
    EXPECT_TRUE(log.Errors().empty());
}
