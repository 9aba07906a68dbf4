#pragma once
// Drives the location picker that a circle or label dialog opens as a
// nested modal dialog.
#include "BusyCursor.h"
#include "CitySelectDlg.h"
#include "DialogTestSupport.h"

#include <wx/app.h>
#include <wx/listctrl.h>

#include <functional>
#include <memory>

// Looks up majorcities.txt in this folder while it lives.
struct ScopedProgramFolder
{
    explicit ScopedProgramFolder(const wxString& folder) { SetProgramFolder(folder); }
    ~ScopedProgramFolder() { SetProgramFolder(wxEmptyString); }
};

template <class T> T* FindModalDialog()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (T* dialog = dynamic_cast<T*>(window))
            if (dialog->IsModal())
                return dialog;
    return nullptr;
}

inline long PickerRowOf(CitySelectDlg* picker, const wxString& text)
{
    for (long i = 0; i < picker->list->GetItemCount(); ++i)
        if (picker->list->GetItemText(i, 0) == text)
            return i;
    return -1;
}

// Selects the row whose first column reads text and clicks OK.
inline void TakeRow(CitySelectDlg* picker, const wxString& text)
{
    const long row = PickerRowOf(picker, text);
    EXPECT_GE(row, 0) << "no row " << text;
    if (row >= 0)
        picker->list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    ClickButton(picker, row >= 0 ? wxID_OK : wxID_CANCEL);
}

// F1 in the picker; returns after the request has passed its host.
inline void PressF1In(wxWindow* window)
{
    SendCharHook(window, WXK_F1);
    PumpEvents();
    PumpEvents();
}

// Runs the script on the picker that opens next, inside its modal loop.
// Call Opened() after the action that should have opened it.
class NextPicker
{
public:
    explicit NextPicker(std::function<void(CitySelectDlg*)> script)
        : state(std::make_shared<State>())
    {
        std::shared_ptr<State> shared = state;
        wxTheApp->CallAfter([shared, script] {
            if (CitySelectDlg* picker = FindModalDialog<CitySelectDlg>()) {
                shared->opened = true;
                script(picker);
            }
        });
    }
    bool Opened()
    {
        PumpEvents(); // a picker that never opened lets the script run here
        return state->opened;
    }

private:
    struct State
    {
        bool opened = false;
    };
    std::shared_ptr<State> state;
};
