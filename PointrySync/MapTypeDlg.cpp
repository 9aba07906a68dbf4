/*
 * A modal picker for one of four map types, held in the public mapType field. The caller sets
 * mapType before the dialog is shown, the init-dialog handler checks the matching radio button,
 * and the OK handler reads the checked button back into mapType. Any sync map type can go in, but
 * only the four map types come back: the old globe overlay returns as Globemap, and any value not
 * listed returns as Flatmap.
 */
#include "MapTypeDlg.h"

#include "DialogCommon.h"
#include "SyncoraSettings.h"

#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

// clang-format off
wxBEGIN_EVENT_TABLE(MapTypeDlg, wxDialog)
    EVT_CHAR_HOOK(MapTypeDlg::OnCharHook)
    EVT_INIT_DIALOG(MapTypeDlg::OnInitDialog)
    EVT_BUTTON(wxID_OK, MapTypeDlg::OnOK)
wxEND_EVENT_TABLE();
// clang-format on

MapTypeDlg::MapTypeDlg(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
    : mapType(SyncMapType::Flatmap)
{
    CreateDialogWindow(this, parent, title);
    auto* top = new wxBoxSizer(wxVERTICAL);

    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("Map Type:"));
    wxStaticBox* box = group->GetStaticBox();
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    // wxRB_GROUP starts the radio group, so checking any of the four buttons unchecks the other
    // three.
    flatmapButton = new wxRadioButton(box, wxID_ANY, _("Flatmap"), wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP);
    globemapButton = new wxRadioButton(box, wxID_ANY, _("Globemap"));
    mercatorButton = new wxRadioButton(box, wxID_ANY, _("Mercator"));
    mercatorLikeButton = new wxRadioButton(box, wxID_ANY, _("Mercator-like"));
    for (wxRadioButton* button :
         {flatmapButton, globemapButton, mercatorButton, mercatorLikeButton})
        buttons->Add(button, 0, wxALL, 5);
    group->Add(buttons, 0, wxEXPAND | wxALL, 5);
    top->Add(group, 0, wxEXPAND | wxALL, 10);

    // With proportion 1, the button row takes any extra height of the dialog.
    top->Add(CreateDialogButtons(this), 1, wxEXPAND | wxALL, 5);
    FinishDialogLayout(this, top);
}

void MapTypeDlg::OnInitDialog(wxInitDialogEvent& event)
{
    switch (mapType) {
    case SyncMapType::OldGlobeOverlay:
    case SyncMapType::Globemap:
        globemapButton->SetValue(true);
        break;
    case SyncMapType::Mercator:
        mercatorButton->SetValue(true);
        break;
    case SyncMapType::MercatorLike:
        mercatorLikeButton->SetValue(true);
        break;
    default: // the old flat overlay, Flatmap and any unknown value
        flatmapButton->SetValue(true);
        break;
    }
    // Skipped so the dialog's own init handling still runs after the button is chosen.
    event.Skip();
}

void MapTypeDlg::OnOK(wxCommandEvent& event)
{
    // Globemap is the result when none of the other three buttons is checked, which in the group
    // means the globemap button is.
    mapType = SyncMapType::Globemap;
    if (flatmapButton->GetValue())
        mapType = SyncMapType::Flatmap;
    else if (mercatorButton->GetValue())
        mapType = SyncMapType::Mercator;
    else if (mercatorLikeButton->GetValue())
        mapType = SyncMapType::MercatorLike;
    // Skipped so the dialog's default OK handling runs and closes it, with mapType already set.
    event.Skip();
}

void MapTypeDlg::OnCharHook(wxKeyEvent& event) { HandleDialogCharHook(this, event); }
