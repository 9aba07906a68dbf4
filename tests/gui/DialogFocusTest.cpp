// The focus every dialog opens with, seen with the dialog shown for real and
// keys pressed for real: Esc and F1 work before any click.
#include "BusyCursor.h"
#include "CircleDialog.h"
#include "CitySelectDlg.h"
#include "DialogCommon.h"
#include "DialogMakers.h"
#include "LabelDlg.h"
#include "ShownModalSupport.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>

#include <functional>
#include <initializer_list>

#include <iterator>
#include <memory>
#include <vector>

// Each dialog is shown modally under a real window manager. Once shown, focus must sit on an
// enabled control inside it, a real F1 must send the host exactly one request with int 0, and a
// real Esc must cancel.
TEST(DialogFocusUnderWindowManager, EveryDialogOpensWithAFocusedControlThatTakesF1AndEsc)
{
    // Real focus and real key delivery need a window manager, so the test is skipped when the
    // variable is unset.
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    // kDialogs is copied into a vector so that the makers used only by this test can be appended.
    std::vector<DialogMaker> dialogs(std::begin(kDialogs), std::end(kDialogs));
    // This returns a maker. The two flags are captured by value, so each pushed maker keeps its
    // own LabelDlg mode.
    const auto label = [](bool syncPoint, bool labelLast) {
        return [=](wxWindow* parent) -> wxDialog* {
            auto* dialog = new LabelDlg(parent, wxID_ANY, "New Map Point");
            dialog->syncPointMode = syncPoint;
            dialog->labelLastMode = labelLast;
            dialog->label = "Hobart";
            return dialog;
        };
    };
    dialogs.push_back({"LabelDlg as Select Map Sync Point", label(true, false)});
    dialogs.push_back({"LabelDlg as Label Last Point", label(false, true)});
    dialogs.push_back({"LabelDlg", label(false, false)});
    dialogs.push_back({"CircleDialog", [](wxWindow* parent) -> wxDialog* {
                           return new CircleDialog(parent, wxID_ANY, "Add Distance Circle");
                       }});
    dialogs.push_back({"CitySelectDlg", [](wxWindow* parent) -> wxDialog* {
                           return new CitySelectDlg(parent, wxID_ANY, "Select City:");
                       }});

    // PanelHost is used here, so the test binds its own recorder for wxID_HELP_CONTEXT into a
    // local vector.
    HostPtr host(new PanelHost);
    std::vector<int> helpRequests;
    host->Bind(
        wxEVT_MENU, [&](wxCommandEvent& event) { helpRequests.push_back(event.GetInt()); },
        wxID_HELP_CONTEXT);
    host->Show();
    // The host is waited on for up to 5 s until it is active, before any dialog is shown over it.
    WaitUntil([&] { return host->IsActive(); }, 5000);
    for (const DialogMaker& maker : dialogs) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(host.get()));
        helpRequests.clear();
        wxWindow* focused = nullptr;
        std::vector<int> requests;
        {
            ShownModals modals;
            // Focus is read before any key, so it is the focus the dialog opens with.
            modals.Then([&](wxDialog*, const wxRect&) {
                focused = wxWindow::FindFocus();
                shown::Key(WXK_F1);
                // The pause lets the queued help request arrive. It is copied before Esc so that
                // later events cannot change it.
                shown::Settle(300);
                requests = helpRequests;
                shown::Key(WXK_ESCAPE);
            });
            EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        }
        // The focused window must belong to this dialog and be enabled; its name is printed on
        // failure.
        EXPECT_TRUE(focused && dialog->IsDescendant(focused) && focused->IsEnabled())
            << (focused ? focused->GetName() : wxString("no focus"));
        EXPECT_EQ(requests, std::vector<int>{0});
    }
}

namespace {
// The dialogs' parent, shown and active.
HostPtr ActiveHost()
{
    HostPtr host(new PanelHost);
    host->Show();
    WaitUntil([&] { return host->IsActive(); }, 5000);
    return host;
}

// The index of the chosen button of a column of radio buttons, -1 for none.
int Chosen(std::initializer_list<wxRadioButton*> buttons)
{
    // This returns the position of the first checked button in the order given. For example, with
    // only the third checked it returns 2.
    int index = 0;
    for (wxRadioButton* button : buttons) {
        if (button->GetValue())
            return index;
        ++index;
    }
    return -1;
}
} // namespace

// Arrow keys must move the choice in each radio group: the box in RadioChoiceDlg, the button
// column in MapTypeDlg, and the AMGEntryDlg datum row, which is entered by clicking GDA94. Enter
// then confirms with OK, while the datum cases close with Esc.
TEST(DialogFocusUnderWindowManager, ArrowKeysChooseInEveryRadioGroup)
{
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    const auto methods = [](wxWindow* parent) -> wxDialog* {
        const wxString choices[] = {"Circle on Trace Image", "Circle on Globe (distance circle)",
                                    "Circle from satellite viewpoint"};
        return new RadioChoiceDlg(parent, 3, choices, "Add Three point Circle:",
                                  "Where does the curve look like a perfect Circle?");
    };
    const auto methodChosen = [](wxDialog* d) {
        return static_cast<RadioChoiceDlg*>(d)->radioBox->GetSelection();
    };
    const auto mapType = [](wxWindow* parent) -> wxDialog* {
        return new MapTypeDlg(parent, wxID_ANY, "Confirm Map Type");
    };
    const auto mapTypeChosen = [](wxDialog* d) {
        auto* m = static_cast<MapTypeDlg*>(d);
        return Chosen(
            {m->flatmapButton, m->globemapButton, m->mercatorButton, m->mercatorLikeButton});
    };
    const auto amg = [](wxWindow* parent) -> wxDialog* {
        return new AMGEntryDlg(parent, wxID_ANY, "Enter AMG Coordinates");
    };
    const auto datumChosen = [](wxDialog* d) {
        auto* a = static_cast<AMGEntryDlg*>(d);
        return Chosen({a->agd66Button, a->agd84Button, a->gda94Button});
    };
    // The click starts the row at GDA94, index 2, so Left gives 1 and Left Left gives 0.
    const auto gda94 = [](wxDialog* d) -> wxWindow* {
        return static_cast<AMGEntryDlg*>(d)->gda94Button;
    };
    struct Case
    {
        const char* name;
        std::function<wxDialog*(wxWindow*)> make;
        std::function<wxWindow*(wxDialog*)> clicked; // null: the focus it opens with
        std::vector<int> keys;
        std::function<int(wxDialog*)> chosen;
        int expected;
        bool enterConfirms; // Enter then ends it with OK and the choice
    };
    // Starting from index 0, Down gives 1, Down Down gives 2, Down Up gives 0, and Down three
    // times on the map type gives 3.
    const Case cases[] = {
        {"method row, Down", methods, nullptr, {WXK_DOWN}, methodChosen, 1, true},
        {"method row, Down Down", methods, nullptr, {WXK_DOWN, WXK_DOWN}, methodChosen, 2, true},
        {"method row, Down Up", methods, nullptr, {WXK_DOWN, WXK_UP}, methodChosen, 0, true},
        {"map type, Down", mapType, nullptr, {WXK_DOWN}, mapTypeChosen, 1, true},
        {"map type, Down Down Down",
         mapType,
         nullptr,
         {WXK_DOWN, WXK_DOWN, WXK_DOWN},
         mapTypeChosen,
         3,
         true},
        {"datum row, Left", amg, gda94, {WXK_LEFT}, datumChosen, 1, false},
        {"datum row, Left Left", amg, gda94, {WXK_LEFT, WXK_LEFT}, datumChosen, 0, false},
    };
    HostPtr host = ActiveHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<wxDialog> dialog(c.make(host.get()));
        // -2 tells "the callback never ran" apart from Chosen's -1 for no choice.
        int chosen = -2;
        int code = 0;
        {
            ShownModals modals;
            modals.Then([&](wxDialog* d, const wxRect& onScreen) {
                shown::PointAt(onScreen);
                if (c.clicked) {
                    shown::Click(c.clicked(d));
                    shown::Settle(300);
                }
                for (int key : c.keys) {
                    shown::Key(key);
                    shown::Settle(200);
                }
                // The choice is read before the closing key, since Enter or Esc ends the dialog.
                chosen = c.chosen(d);
                shown::Key(c.enterConfirms ? WXK_RETURN : WXK_ESCAPE);
            });
            code = dialog->ShowModal();
        }
        EXPECT_EQ(chosen, c.expected);
        EXPECT_EQ(code, c.enterConfirms ? wxID_OK : wxID_CANCEL);
        // After OK, each dialog's own result is checked. RadioChoiceDlg::selection equals the
        // index, and MapTypeDlg::mapType is the index plus 2, so Down Down Down gives 5.
        if (c.enterConfirms && code == wxID_OK) {
            if (auto* m = dynamic_cast<RadioChoiceDlg*>(dialog.get())) {
                EXPECT_EQ(m->selection, c.expected);
            }
            if (auto* m = dynamic_cast<MapTypeDlg*>(dialog.get())) {
                EXPECT_EQ(m->mapType, 2 + c.expected);
            }
        }
    }
}

// After a pick in the nested city picker, focus must be back on the outer dialog's OK button, so
// that Enter confirms it with the label "Zagreb". This holds for both LabelDlg modes and for
// CircleDialog.
TEST(DialogFocusUnderWindowManager, EnterAfterAPickConfirmsThePick)
{
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    // The picker reads its city list from the program folder, so the folder points at the test
    // data here and is reset at the end.
    SetProgramFolder(TestDataPath("locations")); // its majorcities.txt
    struct Case
    {
        const char* name;
        std::function<wxDialog*(wxWindow*)> make;
        std::function<wxButton*(wxDialog*)> picker;
        std::function<wxButton*(wxDialog*)> ok;
        std::function<wxString(wxDialog*)> label; // as confirmed
    };
    const auto label = [](bool syncPoint) {
        return [=](wxWindow* parent) -> wxDialog* {
            auto* dialog = new LabelDlg(parent, wxID_ANY, "New Map Point");
            dialog->syncPointMode = syncPoint;
            return dialog;
        };
    };
    const auto asLabel = [](wxDialog* d) { return static_cast<LabelDlg*>(d); };
    const auto asCircle = [](wxDialog* d) { return static_cast<CircleDialog*>(d); };
    const Case cases[] = {
        {"Select Map Sync Point", label(true),
         [=](wxDialog* d) { return asLabel(d)->majorCityButton; },
         [=](wxDialog* d) { return asLabel(d)->okButton; },
         [=](wxDialog* d) { return asLabel(d)->label; }},
        {"New Map Point", label(false), [=](wxDialog* d) { return asLabel(d)->majorCityButton; },
         [=](wxDialog* d) { return asLabel(d)->okButton; },
         [=](wxDialog* d) { return asLabel(d)->label; }},
        {"Add Distance Circle",
         [](wxWindow* parent) -> wxDialog* {
             return new CircleDialog(parent, wxID_ANY, "Add Distance Circle");
         },
         [=](wxDialog* d) { return asCircle(d)->majorCityButton; },
         [=](wxDialog* d) { return asCircle(d)->okButton; },
         [=](wxDialog* d) { return asCircle(d)->settings.label; }},
    };
    HostPtr host = ActiveHost();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<wxDialog> dialog(c.make(host.get()));
        wxWindow* focused = nullptr;
        int code = 0;
        {
            ShownModals modals;
            modals.Then([&](wxDialog* d, const wxRect&) {
                // A real click on the picker's button, the picker's own modal
                // loop running in it; then Enter.
                wxTheApp->CallAfter([&, d] {
                    shown::Click(c.picker(d));
                    shown::Settle(500);
                    // Focus is read after the picker has closed and things have settled, and
                    // before Enter.
                    focused = wxWindow::FindFocus();
                    shown::Key(WXK_RETURN);
                });
            });
            // This second callback handles the second modal shown, the city picker.
            modals.Then([](wxDialog* d, const wxRect&) {
                wxListCtrl* list = static_cast<CitySelectDlg*>(d)->list;
                const long row = list->FindItem(-1, "Zagreb");
                ASSERT_GE(row, 0);
                list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
                // OK is queued as a button command, so the picker ends through its own OK handling
                // with Zagreb selected.
                QueueButtonCommand(d, wxID_OK);
            });
            code = dialog->ShowModal();
        }
        EXPECT_EQ(focused, static_cast<wxWindow*>(c.ok(dialog.get())))
            << (focused ? focused->GetLabel() : wxString("no focus"));
        EXPECT_EQ(code, wxID_OK);
        // Each dialog keeps the confirmed label in its own member; CircleDialog keeps it in
        // settings.label.
        EXPECT_EQ(c.label(dialog.get()), "Zagreb");
    }
    SetProgramFolder(wxEmptyString);
}
