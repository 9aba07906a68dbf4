/*
 * A modal dialog that asks what to do with unsaved sync data and only records the answer. Each of
 * the four choice buttons has its own id and handler, and every handler goes through Choose.
 * Choose stores a SaveSyncChoice in the public choice field and ends the dialog with wxID_OK.
 * choice starts as Discard, so a dialog closed any other way leaves Discard there.
 */
#include "SaveSyncDlg.h"

#include "DialogCommon.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
// One id for each choice button, matched to its handler by the event table.
const wxWindowID ID_FINALIZE = NewDialogControlId("SaveSyncDlg finalize");
const wxWindowID ID_SAVE_POINT_LIST = NewDialogControlId("SaveSyncDlg save point list");
const wxWindowID ID_SAVE_BOTH = NewDialogControlId("SaveSyncDlg save both");
const wxWindowID ID_DISCARD = NewDialogControlId("SaveSyncDlg discard");
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(SaveSyncDlg, wxDialog)
    EVT_CHAR_HOOK(SaveSyncDlg::OnCharHook)
    EVT_BUTTON(ID_FINALIZE, SaveSyncDlg::OnFinalizeButton)
    EVT_BUTTON(ID_SAVE_POINT_LIST, SaveSyncDlg::OnSavePointListButton)
    EVT_BUTTON(ID_SAVE_BOTH, SaveSyncDlg::OnSaveBothButton)
    EVT_BUTTON(ID_DISCARD, SaveSyncDlg::OnDiscardButton)
wxEND_EVENT_TABLE();
// clang-format on

SaveSyncDlg::SaveSyncDlg(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
    : choice(SaveSyncChoice::Discard)
{
    CreateDialogWindow(this, parent, title);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* inner = new wxBoxSizer(wxVERTICAL);

    message = new wxStaticText(this, wxID_ANY,
                               _("Please Note:\nYou currently have unsaved Sync Project data.\n "
                                 "\nHow would you like to proceed?"),
                               wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL);
    // Wrapped at 250 pixels; the centred style centres each wrapped line.
    message->Wrap(250);
    inner->Add(message, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP | wxLEFT | wxRIGHT, 5);
    // An empty 0 x 0 item with a 5-pixel border, used as a gap.
    inner->Add(0, 0, 0, wxALL, 5);

    // The doubled && shows a single & in the label, since a lone & marks a mnemonic.
    finalizeButton =
        new wxButton(this, ID_FINALIZE, _("Finalize Sync Settings && Save to a syncora File"));
    inner->Add(finalizeButton, 0, wxEXPAND | wxALL, 5);
    savePointListButton = new wxButton(this, ID_SAVE_POINT_LIST,
                                       _("Save current Sync Point List to text file for Later"));
    inner->Add(savePointListButton, 0, wxEXPAND | wxALL, 5);
    saveBothButton = new wxButton(this, ID_SAVE_BOTH,
                                  _("Save Both Sync Settings file and Sync Point List file"));
    inner->Add(saveBothButton, 0, wxEXPAND | wxALL, 5);
    discardButton = new wxButton(this, ID_DISCARD, _("Discard all current Sync Data"));
    inner->Add(discardButton, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    inner->Add(0, 0, 0, wxALL, 5);
    top->Add(inner, 0, wxEXPAND | wxALL, 5);

    top->Add(CreateDialogButtons(this, DialogCancel), 0, wxEXPAND | wxALL, 5);

    const wxFont bold = BoldFontOf(message);
    message->SetFont(bold);
    saveBothButton->SetFont(bold);
    // Save Both gets the bold font and the initial focus.
    saveBothButton->SetFocus();
    FinishDialogLayout(this, top);
}

void SaveSyncDlg::Choose(const SaveSyncChoice& chosen, wxCommandEvent& event)
{
    choice = chosen;
    // Every choice, Discard included, ends with wxID_OK, so the caller can tell them apart only
    // through choice.
    EndModal(wxID_OK);
    event.Skip();
}

void SaveSyncDlg::OnFinalizeButton(wxCommandEvent& event)
{
    Choose(SaveSyncChoice::SaveSettings, event);
}

void SaveSyncDlg::OnSavePointListButton(wxCommandEvent& event)
{
    Choose(SaveSyncChoice::SavePointList, event);
}

void SaveSyncDlg::OnSaveBothButton(wxCommandEvent& event)
{
    Choose(SaveSyncChoice::SaveBoth, event);
}

void SaveSyncDlg::OnDiscardButton(wxCommandEvent& event) { Choose(SaveSyncChoice::Discard, event); }

void SaveSyncDlg::OnCharHook(wxKeyEvent& event) { HandleDialogCharHook(this, event); }
