/*
 * Reads a position in Australian Map Grid coordinates (zone, easting and northing in metres) and a
 * datum, and gives it back as latitude and longitude on GDA94. The constructor lays out a
 * three-column grid of label, field and unit, plus a row of three datum radio buttons;
 * NumberFieldValidator binds each field to the zone, easting or northing member. OnInitDialog
 * selects GDA94 each time the dialog opens. OnOK validates and transfers the fields, converts with
 * CWorld::AMGToLatLong, shifts AGD results to GDA94, and lets the dialog close with result 1 only
 * when the position is in range.
 */
#include "AMGEntryDlg.h"

#include "CWorld.h"
#include "DialogCommon.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

namespace {
// Only the width of this text matters: the easting and northing fields are sized to fit it.
const char* const MetreFieldSample = "8888888.8";
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(AMGEntryDlg, wxDialog)
    EVT_BUTTON(wxID_OK, AMGEntryDlg::OnOK)
    EVT_INIT_DIALOG(AMGEntryDlg::OnInitDialog)
    EVT_CHAR_HOOK(AMGEntryDlg::OnCharHook)
wxEND_EVENT_TABLE();
// clang-format on

AMGEntryDlg::AMGEntryDlg(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
{
    // Runs before anything else, because every control below has this dialog, or one of its static
    // boxes, as its parent; the id argument is not used.
    CreateDialogWindow(this, parent, title);

    mainSizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxStaticBoxSizer(wxVERTICAL, this, _("Australian Map Grid Coordinates:"));
    wxStaticBox* gridBox = grid->GetStaticBox();
    // Three columns per row: label, field, unit.
    auto* rows = new wxFlexGridSizer(3, 0, 0);
    rows->SetFlexibleDirection(wxBOTH);
    rows->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);

    auto addLabel = [&](const wxString& text) {
        // Each control has the static box as its parent, so it sits inside the box's frame.
        auto* label = new wxStaticText(gridBox, wxID_ANY, text);
        rows->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        return label;
    };
    // Room for the longest values: a two-digit zone, and a northing of seven
    // digits with its decimal ("5796489.8" is wider than eight digits).
    auto addField = [&](const wxString& sample, int minimum, const wxValidator& validator) {
        auto* field = new wxTextCtrl(gridBox, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                     wxDefaultSize, 0, validator);
        FitFieldToText(field, sample, minimum);
        rows->Add(field, 0, wxALL, 5);
        return field;
    };
    auto addUnit = [&]() {
        auto* unit = new wxStaticText(gridBox, wxID_ANY, _("m."));
        rows->Add(unit, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM | wxRIGHT, 5);
        return unit;
    };
    zoneLabel = addLabel(_("Zone:"));
    // Zones run from 1 to 60: another zone is named as the wrong value.
    zoneField = addField("888", 30, NumberFieldValidator(&zone, NumberFields::Zone));
    // The zone row has no unit. This empty stretch spacer fills its third cell, so the Easting
    // label starts a new row instead of taking that cell.
    rows->Add(0, 0, 1, wxEXPAND);
    eastingLabel = addLabel(_("Easting:"));
    eastingField = addField(
        MetreFieldSample, 60,
        NumberFieldValidator(&easting, NumberFields::Easting));
    eastingUnit = addUnit();
    northingLabel = addLabel(_("Northing:"));
    northingField = addField(
        MetreFieldSample, 60,
        NumberFieldValidator(&northing, NumberFields::Northing));
    northingUnit = addUnit();
    grid->Add(rows, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    // Proportion 1 gives the coordinate group any extra height; the datum group below has
    // proportion 0 and keeps its own.
    mainSizer->Add(grid, 1, wxEXPAND | wxALL, 10);

    auto* datumGroup = new wxStaticBoxSizer(wxVERTICAL, this, _("Datum Standard:"));
    wxStaticBox* datumBox = datumGroup->GetStaticBox();
    auto* datumRow = new wxBoxSizer(wxHORIZONTAL);
    // wxRB_GROUP on the first button opens the group, so only one of the three buttons can be
    // checked at a time.
    agd66Button = new wxRadioButton(datumBox, wxID_ANY, _("AGD66"), wxDefaultPosition,
                                    wxDefaultSize, wxRB_GROUP);
    agd84Button = new wxRadioButton(datumBox, wxID_ANY, _("AGD84"));
    gda94Button = new wxRadioButton(datumBox, wxID_ANY, _("GDA94"));
    for (wxRadioButton* button : {agd66Button, agd84Button, gda94Button})
        datumRow->Add(button, 0, wxALL, 5);
    datumGroup->Add(datumRow, 0, wxALL, 5);
    mainSizer->Add(datumGroup, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    // CreateDialogButtons fills okButton and cancelButton through the pointers, and the font lines
    // below depend on that.
    buttonSizer = CreateDialogButtons(this, DialogOkCancel, &okButton, &cancelButton);
    mainSizer->Add(buttonSizer, 0, wxEXPAND | wxALL, 5);

    SetBoldCaption(gridBox);
    SetBoldCaption(datumBox);
    const wxFont boldButton = BoldFontOf(okButton);
    okButton->SetFont(boldButton);
    cancelButton->SetFont(boldButton);
    FinishDialogLayout(this, mainSizer);
}

void AMGEntryDlg::OnInitDialog(wxInitDialogEvent& event)
{
    okButton->Show();
    okButton->SetDefault();
    // Reset on every showing, so a datum picked last time does not carry over; the radio button is
    // set to match.
    datum = GDA94;
    gda94Button->SetValue(true);
    RefitDialog(this);
    event.Skip();
}

void AMGEntryDlg::OnOK(wxCommandEvent& event)
{
    // A field that cannot be read is named in a message and keeps the
    // dialog open, rather than converting its old value.
    if (!Validate())
        return;
    // Validate has passed, so the validators now write zone, easting and northing from the fields.
    TransferDataFromWindow();
    // The datum is read from the radio buttons, not from the value set at init. GDA94 is the
    // fallback when neither AGD button is checked.
    if (agd66Button->GetValue())
        datum = AGD66;
    else if (agd84Button->GetValue())
        datum = AGD84;
    else
        datum = GDA94;
    // Gives latitude and longitude on the chosen datum's ellipsoid. Only AGD66 and AGD84 need the
    // shift, which reads and writes the same two members.
    CWorld::AMGToLatLong(zone, easting, northing, latitude, longitude, datum);
    if (datum != GDA94)
        CWorld::DatumShiftToGDA94(latitude, longitude, latitude, longitude, datum);

    // Only a latitude within ±90 and a longitude within ±360 set result to 1. event.Skip then lets
    // the stock OK handling close the dialog.
    if (std::fabs(latitude) <= 90 && std::fabs(longitude) <= 360) {
        result = 1;
        event.Skip();
        return;
    }
    // A NaN from the conversion fails both comparisons and also ends here. The dialog stays open
    // and result keeps its earlier value.
    wxLogMessage("Invalid AMG Coordinates.\n");
}

void AMGEntryDlg::OnCharHook(wxKeyEvent& event)
{
    // Key presses go through the shared handler. QueueCancel is the mode it uses for Escape.
    HandleDialogCharHook(this, event, EscapeKey::QueueCancel);
}
