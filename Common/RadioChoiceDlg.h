#pragma once
// One question answered by one of several radio buttons under a bold group
// label; the caller reads back the 0-based index of the chosen button.
#include <wx/dialog.h>

class wxButton;
class wxRadioBox;

class RadioChoiceDlg : public wxDialog
{
public:
    // choices holds count texts (count at least 1).
    RadioChoiceDlg(wxWindow* parent, int count, const wxString choices[], const wxString& title,
                   const wxString& groupLabel);
    ~RadioChoiceDlg() override = default;

    virtual void OnOK(wxCommandEvent& event);

    int selection; // in/out: index of the selected button, 0 = first choice

    wxRadioBox* radioBox = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

private:
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
