// The focus every dialog opens with, seen with the dialog shown for real and
// keys pressed for real: Esc and F1 work before any click.
#include "CircleDialog.h"
#include "CitySelectDlg.h"
#include "DialogMakers.h"
#include "LabelDlg.h"
#include "ShownModalSupport.h"

#include <iterator>
#include <memory>
#include <vector>

TEST(DialogFocusUnderWindowManager, EveryDialogOpensWithAFocusedControlThatTakesF1AndEsc)
{
    if (!std::getenv("POINTRY_WINDOW_MANAGER"))
        GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
    std::vector<DialogMaker> dialogs(std::begin(kDialogs), std::end(kDialogs));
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

    HostPtr host(new PanelHost);
    std::vector<int> helpRequests;
    host->Bind(
        wxEVT_MENU, [&](wxCommandEvent& event) { helpRequests.push_back(event.GetInt()); },
        wxID_HELP_CONTEXT);
    host->Show();
    WaitUntil([&] { return host->IsActive(); }, 5000);
    for (const DialogMaker& maker : dialogs) {
        SCOPED_TRACE(maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(host.get()));
        helpRequests.clear();
        wxWindow* focused = nullptr;
        std::vector<int> requests;
        {
            ShownModals modals;
            modals.Then([&](wxDialog*, const wxRect&) {
                focused = wxWindow::FindFocus();
                shown::Key(WXK_F1);
                shown::Settle(300);
                requests = helpRequests;
                shown::Key(WXK_ESCAPE);
            });
            EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
        }
        EXPECT_TRUE(focused && dialog->IsDescendant(focused) && focused->IsEnabled())
            << (focused ? focused->GetName() : wxString("no focus"));
        EXPECT_EQ(requests, std::vector<int>{0});
    }
}
