/*
 * Builds a dialog for a point's label, latitude, longitude and type (marker or waypoint). The text
 * fields are bound to public members by validators, and a position can be picked from the
 * major-city list or a location file. Before showing, the caller chooses a mode: syncPointMode
 * locks the label and hides the point type, while labelLastMode hides the pickers and locks the
 * coordinates. OnInitDialog applies the mode. OK is enabled only while the label field holds text,
 * and OnOK reads the radio choice back into isMarker.
 */
#include "LabelDlg.h"

#include "CircleDialog.h"
#include "CitySelectDlg.h"
#include "DialogCommon.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {
const wxWindowID ID_MAJOR_CITY = NewDialogControlId("LabelDlg Major City");
const wxWindowID ID_FROM_FILE = NewDialogControlId("LabelDlg From File");
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(LabelDlg, wxDialog)
    EVT_CHAR_HOOK(LabelDlg::OnCharHook)
    EVT_BUTTON(ID_MAJOR_CITY, LabelDlg::OnMajorCityButton)
    EVT_BUTTON(ID_FROM_FILE, LabelDlg::OnFromFileButton)
    EVT_UPDATE_UI(wxID_OK, LabelDlg::OnUpdateOK)
    EVT_BUTTON(wxID_OK, LabelDlg::ForwardOK)
    EVT_MENU(wxID_HELP_CONTEXT, LabelDlg::OnHelpContext)
    EVT_INIT_DIALOG(LabelDlg::OnInitDialog)
wxEND_EVENT_TABLE();
// clang-format on

LabelDlg::LabelDlg(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
{
    CreateDialogWindow(this, parent, title);
    const int centreV = wxALIGN_CENTER_VERTICAL | wxALL;

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    labelRow->Add(new wxStaticText(this, wxID_ANY, _("Label:")), 0, centreV, 5);
    labelField = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                wxTextValidator(wxFILTER_NONE, &label));
    labelRow->Add(labelField, 1, wxALL, 5);
    top->Add(labelRow, 0, wxEXPAND | wxALL, 5);

    auto* locationRow = new wxBoxSizer(wxHORIZONTAL);
    auto* locationGroup = new wxStaticBoxSizer(wxVERTICAL, this, _("Location:"));
    wxStaticBox* locationBox = locationGroup->GetStaticBox();
    // Three columns (label, field and degree unit), with one row per coordinate.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    latitudeField =
        new wxTextCtrl(locationBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                       NumberFieldValidator(&latitude, NumberFields::Latitude));
    longitudeField = new wxTextCtrl(
        locationBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
        NumberFieldValidator(&longitude, NumberFields::Longitude));
    FitFieldToText(latitudeField, "888.888888x", 80);
    FitFieldToText(longitudeField, "888.888888x", 80);
    grid->Add(new wxStaticText(locationBox, wxID_ANY, _("Latitude:")), 0, centreV, 5);
    grid->Add(latitudeField, 0, wxALL, 5);
    grid->Add(new wxStaticText(locationBox, wxID_ANY, _(L"\u00B0N")), 0, centreV, 5);
    grid->Add(new wxStaticText(locationBox, wxID_ANY, _("Longitude:")), 0, centreV, 5);
    grid->Add(longitudeField, 0, wxALL, 5);
    grid->Add(new wxStaticText(locationBox, wxID_ANY, _(L"\u00B0E")), 0, centreV, 5);
    locationGroup->Add(grid, 0, wxEXPAND);
    locationRow->Add(locationGroup, 1, wxEXPAND | wxRIGHT, 5);
    auto* pickers = new wxBoxSizer(wxVERTICAL);
    majorCityButton = new wxButton(this, ID_MAJOR_CITY, _("Major City"));
    fromFileButton = new wxButton(this, ID_FROM_FILE, _("From File..."));
    pickers->Add(majorCityButton, 0, wxEXPAND | wxALL, 5);
    pickers->Add(fromFileButton, 0, wxEXPAND | wxALL, 5);
    // The picker buttons stand beside the Location box, centred on it vertically.
    locationRow->Add(pickers, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(locationRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    auto* typeGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Point Type:"));
    pointTypeBox = typeGroup->GetStaticBox();
    markerButton = new wxRadioButton(pointTypeBox, wxID_ANY, _("Marker Point"), wxDefaultPosition,
                                     wxDefaultSize, wxRB_GROUP);
    waypointButton = new wxRadioButton(pointTypeBox, wxID_ANY, _("Pointry Waypoint"));
    typeGroup->Add(markerButton, 0, wxALL, 5);
    typeGroup->Add(waypointButton, 0, wxALL, 5);
    top->Add(typeGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    top->Add(CreateDialogButtons(this, DialogOkCancel, &okButton, &cancelButton), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    okButton->SetDefault();
    OkFollowsText(labelField, okButton);
    FinishDialogLayout(this, top);
}

void LabelDlg::OnInitDialog(wxInitDialogEvent& event)
{
    // The radio buttons have no validator, so isMarker is shown by hand, before a mode may hide
    // them.
    if (isMarker)
        markerButton->SetValue(true);
    else
        waypointButton->SetValue(true);
    // In sync point mode only the position is asked for; labelLastMode applies only when
    // syncPointMode is off.
    if (syncPointMode) {
        labelField->Disable();
        markerButton->Hide();
        waypointButton->Hide();
        pointTypeBox->Hide();
        SetTitle(_("Select Map Sync Point"));
    } else if (labelLastMode) {
        majorCityButton->Hide();
        fromFileButton->Hide();
        latitudeField->Disable();
        longitudeField->Disable();
        SetTitle(_("Label Last Point"));
    }
    // The dialog is laid out again only when a mode has hidden controls, so it shrinks to what is
    // left.
    if (syncPointMode || labelLastMode) {
        Layout();
        GetSizer()->Fit(this);
    }
    event.Skip();
}

// A picked position is shown in its fields, whatever they held; every
// other field keeps its text.
void LabelDlg::ShowPickedPosition()
{
    for (wxWindow* field : {latitudeField, longitudeField, labelField})
        ShowFieldValue(field);
}

void LabelDlg::TakePick(const LocationPick& pick)
{
    // A cancelled pick leaves the fields, the members and the focus as they were.
    if (pick.picked) {
        latitude = pick.latitude;
        longitude = pick.longitude;
        label = pick.name;
        ShowPickedPosition();
        FocusOkAfterPick(this, okButton);
    }
}

void LabelDlg::OnMajorCityButton(wxCommandEvent& event)
{
    TransferEachFromWindow(this);
    // helpSelector is handed to the picker and set back to 0 when it returns, so that
    // OnHelpContext relays 0 again.
    TakePick(PickMajorCity(this, helpSelector, BusyWhile::Loading));
    helpSelector = 0;
    event.Skip();
}

void LabelDlg::OnFromFileButton(wxCommandEvent& event)
{
    TransferEachFromWindow(this);
    // As with the major-city picker, helpSelector is reset to 0 once the file picker returns.
    TakePick(PickFromLocationFile(this, locationListPath, helpSelector, BusyWhile::Loading));
    helpSelector = 0;
    event.Skip();
}

void LabelDlg::OnUpdateOK(wxUpdateUIEvent& event)
{
    // Set on the button itself: a skipped update event is not applied.
    const bool enable = !labelField->GetValue().empty();
    event.Enable(enable);
    okButton->Enable(enable);
    event.Skip();
}

void LabelDlg::OnOK(wxCommandEvent& event)
{
    // Reads the radio choice, which no validator covers; skipping then lets the default OK
    // handling carry on.
    isMarker = markerButton->GetValue();
    event.Skip();
}

// helpSelector is relayed as the picker handlers leave it.
void LabelDlg::OnHelpContext(wxCommandEvent& event) { RelayHelpRequest(this, helpSelector, event); }

void LabelDlg::OnCharHook(wxKeyEvent& event) { HandleDialogCharHook(this, event); }
