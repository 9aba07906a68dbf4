// Dialogs and message boxes as the window manager shows them: the whole title
// in the title bar, the window centred over its parent.
#include "AMGEntryDlg.h"
#include "CircleDialog.h"
#include "CitySelectDlg.h"
#include "DialogCommon.h"
#include "MainApp.h"
#include "Pointry.h"
#include "ShownModalSupport.h"

#include <gtest/gtest.h>

#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {
// A host where the main window would stand, large enough to centre over,
// placed by the window manager before anything opens over it.
HostPtr ShownHost()
{
    HostPtr host(new PanelHost(wxSize(880, 700)));
    host->Move(200, 150);
    host->Show();
    EXPECT_TRUE(display::AwaitWindowManager(host.get()))
        << "the window manager never placed the host";
    return host;
}

// What the user sees of a window once it is on the screen: it is wide
// enough for its whole title, and its middle is over the middle of the host.
ShownModals::Step ExpectWholeTitleCentred(wxWindow* host, const wxString& shotName)
{
    return [host, shotName](wxDialog* window, const wxRect&) {
        EXPECT_TRUE(display::AwaitWindowManager(window, false))
            << "the window manager never placed it";
        const wxRect rect = shown::ScreenRect(window);
        const wxString title = window->GetTitle();
        EXPECT_TRUE(shown::SaveScreen(shotName));
        EXPECT_GE(shown::FrameRect(window).width, TitleBarWidth(title))
            << "\"" << title << "\" is shortened";
        const wxRect parent = shown::FrameRect(host);
        EXPECT_NEAR(rect.x + rect.width / 2, parent.x + parent.width / 2, 12)
            << "\"" << title << "\" at x " << rect.x << ", " << rect.width << " wide";
        if (window->IsModal())
            window->EndModal(wxID_CANCEL);
        else
            shown::Respond(window, -4); // its close box
    };
}

// Opens the window to look at; a step for a window opened first, when set.
struct Shown
{
    const char* name;
    std::function<void(wxWindow* host)> open;
    ShownModals::Step first = nullptr;
};

// The box the program's log target shows for one logged message.
void ShowLogged(wxLogLevel level, const wxString& message)
{
    MyLogGui target;
    wxLog* previous = wxLog::SetActiveTarget(&target);
    wxLog::OnLog(level, message, wxLogRecordInfo());
    target.Flush();
    wxLog::SetActiveTarget(previous);
}

void ShowEach(wxWindow* host, const std::vector<Shown>& cases)
{
    for (const Shown& shownCase : cases) {
        SCOPED_TRACE(shownCase.name);
        ShownModals modals;
        if (shownCase.first)
            modals.Then(shownCase.first);
        modals.Then(ExpectWholeTitleCentred(host, wxString("title-bar-") + shownCase.name));
        shownCase.open(host);
    }
}
} // namespace

TEST(TitleBarPlaceUnderWindowManager, DialogsWidenedForTheirTitleOpenCentred)
{
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    Pointry cities;
    ASSERT_TRUE(cities.Load(TestDataPath("locations/majorcities.txt"), false));
    HostPtr host = ShownHost();
    ShowEach(host.get(), {
                             {"amg-entry",
                              [](wxWindow* host) {
                                  AMGEntryDlg dialog(host, wxID_ANY, "Enter AMG Coordinates");
                                  dialog.ShowModal();
                              }},
                             {"city-picker",
                              [&](wxWindow* host) {
                                  CitySelectDlg dialog(host, wxID_ANY, "Select City:");
                                  dialog.points = &cities;
                                  dialog.ShowModal();
                              }},
                             {"location-picker",
                              [&](wxWindow* host) {
                                  CitySelectDlg dialog(host, wxID_ANY, "Select Location:");
                                  dialog.points = &cities;
                                  dialog.splitCountry = false;
                                  dialog.fileName = "majorcities.txt";
                                  dialog.ShowModal();
                              }},
                         });
}

TEST(TitleBarPlaceUnderWindowManager, MessageBoxesShowTheirWholeTitle)
{
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    HostPtr host = ShownHost();
    wxTheApp->SetTopWindow(host.get());
    FitMessageBoxesToTitles();
    ShowEach(
        host.get(),
        {
            {"log-information",
             [](wxWindow*) { ShowLogged(wxLOG_Message, "Invalid AMG Coordinates.\n"); }},
            {"log-error", [](wxWindow*) { ShowLogged(wxLOG_Error, "Unknown Help Topic 16."); }},
            {"field-check",
             [](wxWindow* host) {
                 CircleDialog dialog(host, wxID_ANY, "Add Distance Circle");
                 dialog.ShowModal();
             },
             // The box of an empty distance, over its dialog.
             [](wxDialog* circle, const wxRect&) {
                 // Out of the step, so that the box's own step can run.
                 circle->CallAfter([circle] {
                     static_cast<CircleDialog*>(circle)->distanceField->ChangeValue("");
                     wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                     ok.SetEventObject(circle->FindWindow(wxID_OK));
                     circle->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(ok);
                     circle->EndModal(wxID_CANCEL);
                 });
             }},
            {"question",
             [](wxWindow* host) {
                 wxMessageBox("Do you want to start Trace mode now?", "Please confirm",
                              wxYES_NO | wxICON_QUESTION, host);
             }},
        });
    wxTheApp->SetTopWindow(nullptr);
}
