/*
 * Builds a dialog with a single-column radio box inside a bold-captioned static box, above OK and
 * Cancel buttons. A generic validator ties the radio box to selection, so the chosen index reaches
 * selection when the data is transferred from the window.
 */
#include "RadioChoiceDlg.h"

#include "DialogCommon.h"

#include <wx/button.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/valgen.h>

// clang-format off
wxBEGIN_EVENT_TABLE(RadioChoiceDlg, wxDialog)
    EVT_CHAR_HOOK(RadioChoiceDlg::OnCharHook)
    EVT_BUTTON(wxID_OK, RadioChoiceDlg::OnOK)
wxEND_EVENT_TABLE();
// clang-format on

RadioChoiceDlg::RadioChoiceDlg(wxWindow* parent, int count, const wxString choices[],
                               const wxString& title, const wxString& groupLabel)
    : selection(0)
{
    CreateDialogWindow(this, parent, title);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, groupLabel);
    radioBox =
        new wxRadioBox(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, count,
                       choices, 1, wxRA_SPECIFY_COLS, wxGenericValidator(&selection), "radioBox");
    // The first button starts out selected; this is skipped when there are no choices.
    if (count > 0)
        radioBox->SetSelection(0);
    ArrowKeysChoose(radioBox);
    group->Add(radioBox, 0, wxEXPAND, 0);
    SetBoldCaption(group->GetStaticBox());
    top->Add(group, 1, wxEXPAND | wxALL, 10);

    top->Add(CreateDialogButtons(this, DialogOkCancel, &okButton, &cancelButton), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    FinishDialogLayout(this, top);
}

void RadioChoiceDlg::OnOK(wxCommandEvent& event)
{
    // Runs the validator so that selection holds the chosen index. Skip then passes the event on,
    // so the default OK handling still runs.
    TransferDataFromWindow();
    event.Skip();
}

void RadioChoiceDlg::OnCharHook(wxKeyEvent& event) { HandleDialogCharHook(this, event); }
