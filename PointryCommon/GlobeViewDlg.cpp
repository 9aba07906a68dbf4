/*
 * Builds a three-row grid of latitude, longitude and altitude fields, each bound by a validator to
 * its public member. The GEO Altitude button sits under the fields. The button first keeps the
 * other typed values, then sets altitude to GeoAltitude and redraws only the altitude field.
 */
#include "GlobeViewDlg.h"

#include "DialogCommon.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
const wxWindowID ID_GEO_ALTITUDE = NewDialogControlId("GlobeViewDlg GEO Altitude");
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(GlobeViewDlg, wxDialog)
    EVT_CHAR_HOOK(GlobeViewDlg::OnCharHook)
    EVT_BUTTON(ID_GEO_ALTITUDE, GlobeViewDlg::OnGeoAltitude)
wxEND_EVENT_TABLE();
// clang-format on

GlobeViewDlg::GlobeViewDlg(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
    : latitude(0), longitude(0), altitude(GeoAltitude)
{
    // The members start at 0, 0 and GeoAltitude; the caller may change them before the dialog
    // shows, and the validators fill the fields from them.
    CreateDialogWindow(this, parent, title);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, _("View Location:"));
    wxStaticBox* box = group->GetStaticBox();
    // Three columns per row (label, field and unit); only the field column grows.
    auto* grid = new wxFlexGridSizer(3, 0, 0);
    grid->AddGrowableCol(1);
    grid->SetFlexibleDirection(wxBOTH);

    // Each row's label, field and unit come back through the reference parameters, so the public
    // members point at them.
    auto addRow = [&](const wxString& label, const wxString& unit, const wxValidator& validator,
                      wxStaticText*& labelOut, wxTextCtrl*& fieldOut, wxStaticText*& unitOut) {
        labelOut = new wxStaticText(box, wxID_ANY, label);
        grid->Add(labelOut, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxLEFT, 5);
        fieldOut = new wxTextCtrl(box, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                                  validator);
        FitFieldToText(fieldOut, "888.888888x", 80);
        grid->Add(fieldOut, 0, wxALL, 5);
        unitOut = new wxStaticText(box, wxID_ANY, unit);
        grid->Add(unitOut, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 5);
    };
    addRow(_("Latitude:"), _(L"\u00B0N"),
           NumberFieldValidator(&latitude, NumberFields::Latitude),
           latitudeLabel, latitudeField, latitudeUnit);
    addRow(_("Longitude:"), _(L"\u00B0E"),
           NumberFieldValidator(&longitude, NumberFields::Longitude),
           longitudeLabel, longitudeField, longitudeUnit);
    addRow(_("Altitude:"), _("km"),
           NumberFieldValidator(&altitude, NumberFields::GlobeAltitude),
           altitudeLabel, altitudeField, altitudeUnit);

    // An empty cell on each side keeps the button in the field column.
    grid->Add(0, 0, 1, wxEXPAND);
    geoAltitudeButton = new wxButton(box, ID_GEO_ALTITUDE, _("GEO Altitude"));
    grid->Add(geoAltitudeButton, 0, wxEXPAND | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    grid->Add(0, 0);

    group->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    top->Add(group, 0, wxEXPAND | wxALL, 10);
    top->Add(CreateDialogButtons(this, DialogOkCancel, &okButton, &cancelButton), 1,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    FinishDialogLayout(this, top);
}

void GlobeViewDlg::OnGeoAltitude(wxCommandEvent& event)
{
    // The typed latitude and longitude go into their members first; their
    // fields keep their text.
    TransferDataFromWindow();
    altitude = GeoAltitude;
    // Only the altitude field is redrawn, so text in the other fields stays as typed.
    ShowFieldValue(altitudeField);
    event.Skip();
}

void GlobeViewDlg::OnCharHook(wxKeyEvent& event) { HandleDialogCharHook(this, event); }
