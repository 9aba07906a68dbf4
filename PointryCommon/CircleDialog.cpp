/*
 * Builds the circle dialog and binds its typed fields through validators to the public settings
 * members. Button, check and radio handlers first move every readable field into settings with
 * TransferEachFromWindow. They then change only the members they own and redraw only the affected
 * fields, so other edited text survives. A major city, a location file or the caller's point list
 * returns a LocationPick, which TakePick copies in. Update-UI handlers enable the point-list
 * button, the spacing field and OK from the members and the Distance text.
 */
#include "CircleDialog.h"

#include "CitySelectDlg.h"
#include "DialogCommon.h"
#include "Pointry.h"

#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valgen.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {
// In this order, so that the two radio ids are consecutive.
const wxWindowID ID_VIEWPOINT = NewDialogControlId("CircleDialog viewpoint");
const wxWindowID ID_COLOUR = NewDialogControlId("CircleDialog Colour");
const wxWindowID ID_MAJOR_CITY = NewDialogControlId("CircleDialog Major City");
const wxWindowID ID_POINT_LIST = NewDialogControlId("CircleDialog Current Point List");
const wxWindowID ID_FROM_FILE = NewDialogControlId("CircleDialog From File");
const wxWindowID ID_RADIALS = NewDialogControlId("CircleDialog radials");
const wxWindowID ID_SPACING = NewDialogControlId("CircleDialog spacing");
// The event table's radio range runs from this id to the next one, so OnLabelPosition receives any
// id in between and acts only on these two.
const wxWindowID ID_LABEL_ON_CIRCLE = NewDialogControlId("CircleDialog Label on Circle");
const wxWindowID ID_LABEL_AT_CENTRE = NewDialogControlId("CircleDialog Label at Centre");
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CircleDialog, wxDialog)
    EVT_BUTTON(ID_VIEWPOINT, CircleDialog::OnViewpointButton)
    EVT_BUTTON(ID_COLOUR, CircleDialog::OnColourButton)
    EVT_BUTTON(ID_MAJOR_CITY, CircleDialog::OnMajorCityButton)
    EVT_BUTTON(ID_FROM_FILE, CircleDialog::OnFromFileButton)
    EVT_BUTTON(wxID_OK, CircleDialog::OnOK)
    EVT_BUTTON(ID_POINT_LIST, CircleDialog::OnPointListButton)
    EVT_CHECKBOX(ID_RADIALS, CircleDialog::OnRadialsCheck)
    EVT_COMMAND_RANGE(ID_LABEL_ON_CIRCLE, ID_LABEL_AT_CENTRE, wxEVT_RADIOBUTTON,
                      CircleDialog::OnLabelPosition)
    EVT_UPDATE_UI(ID_POINT_LIST, CircleDialog::OnUpdateUI)
    EVT_UPDATE_UI(ID_SPACING, CircleDialog::OnUpdateUI)
    EVT_UPDATE_UI(wxID_OK, CircleDialog::OnUpdateOK)
    EVT_CHAR_HOOK(CircleDialog::OnCharHook)
    EVT_INIT_DIALOG(CircleDialog::OnInitDialog)
    EVT_MENU(wxID_HELP_CONTEXT, CircleDialog::OnHelpContext)
wxEND_EVENT_TABLE();
// clang-format on

bool TransferEachFromWindow(wxWindow* window)
{
    // Starts true and stays true only when every validator in the tree reads its field.
    bool all = true;
    for (wxWindow* child : window->GetChildren()) {
        // Top-level children, such as dialogs parented to this window, are windows of their own
        // and are not walked.
        if (child->IsTopLevel())
            continue;
        // The transfer comes before the && so it still runs for later fields once one has failed;
        // with all first, one unreadable field would stop every later transfer.
        if (wxValidator* validator = child->GetValidator())
            all = validator->TransferFromWindow() && all;
        // The fields here are children of the static boxes, not of the dialog, so only this
        // recursion reaches them.
        all = TransferEachFromWindow(child) && all;
    }
    return all;
}

// viewpointLabel starts as the button's text; OnInitDialog relabels the button with whatever the
// caller leaves there, and an empty label keeps the text.
CircleDialog::CircleDialog(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
    : viewpointLabel(_("Use Viewpoint"))
{
    CreateDialogWindow(this, parent, title);
    // Widths come from the translated texts, each with a floor in pixels: a text 70 wide still
    // gives fields 90 wide.
    const int fieldTextWidth = std::max(GetTextExtent(_("Use Viewpoint")).x, 90);
    const int labelWidth = std::max(GetTextExtent(_("Line Width:")).x, 55);
    const int pickerWidth = std::max(GetTextExtent(_("xxCurrent Point Listxx")).x, 80);

    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* stack = new wxBoxSizer(wxVERTICAL);
    auto label = [](wxWindow* parent, const wxString& text, int minWidth = -1) {
        auto* control = new wxStaticText(parent, wxID_ANY, text);
        if (minWidth > 0)
            control->SetMinSize(wxSize(minWidth, -1));
        return control;
    };
    const int centreV = wxALIGN_CENTER_VERTICAL | wxALL;

    // Circle Centre
    auto* centreGroup = new wxStaticBoxSizer(wxVERTICAL, this, _("Circle Centre:"));
    wxStaticBox* centreBox = centreGroup->GetStaticBox();
    // Four columns (label, field, unit and picker button), with the button column growing.
    auto* centreGrid = new wxFlexGridSizer(4, 0, 0);
    centreGrid->AddGrowableCol(3);
    latitudeField = new wxTextCtrl(
        centreBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
        NumberFieldValidator(&settings.latitude, NumberFields::Latitude));
    longitudeField = new wxTextCtrl(
        centreBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
        NumberFieldValidator(&settings.longitude, NumberFields::Longitude));
    SetFieldTextWidth(latitudeField, fieldTextWidth);
    SetFieldTextWidth(longitudeField, fieldTextWidth);
    viewpointButton = new wxButton(centreBox, ID_VIEWPOINT, _("Use Viewpoint"));
    // The viewpoint button is at least as wide as the latitude field above it.
    FitButtonToLabel(viewpointButton, latitudeField->GetMinSize().x);
    majorCityButton = new wxButton(centreBox, ID_MAJOR_CITY, _("Major City"));
    pointListButton = new wxButton(centreBox, ID_POINT_LIST, _("Current Point List"));
    fromFileButton = new wxButton(centreBox, ID_FROM_FILE, _("From File..."));
    for (wxButton* button : {majorCityButton, pointListButton, fromFileButton})
        FitButtonToLabel(button, pickerWidth);

    centreGrid->Add(label(centreBox, _("Latitude:")), 0, centreV, 5);
    centreGrid->Add(latitudeField, 0, wxALL, 5);
    centreGrid->Add(label(centreBox, _(L"\u00B0N")), 0, centreV, 5);
    centreGrid->Add(majorCityButton, 0, wxEXPAND | wxALL, 5);
    // Only the longitude label gets the shared minimum width. That width sets the whole first
    // column, matching the Distance and Line Width labels.
    centreGrid->Add(label(centreBox, _("Longitude:"), labelWidth), 0, centreV, 5);
    centreGrid->Add(longitudeField, 0, wxALL, 5);
    centreGrid->Add(label(centreBox, _(L"\u00B0E")), 0, centreV, 5);
    centreGrid->Add(pointListButton, 0, wxEXPAND | wxALL, 5);
    // Empty cells keep the viewpoint button under the fields and From File under the other
    // pickers.
    centreGrid->Add(0, 0);
    centreGrid->Add(viewpointButton, 0, wxALL, 5);
    centreGrid->Add(0, 0);
    centreGrid->Add(fromFileButton, 0, wxEXPAND | wxALL, 5);
    centreGroup->Add(centreGrid, 0, wxEXPAND);
    stack->Add(centreGroup, 0, wxEXPAND | wxBOTTOM, 5);

    // Circle Label
    auto* labelGroup = new wxStaticBoxSizer(wxVERTICAL, this, _("Circle Label:"));
    wxStaticBox* labelBox = labelGroup->GetStaticBox();
    auto* labelRow = new wxBoxSizer(wxHORIZONTAL);
    labelRow->Add(label(labelBox, _("Label:")), 0, centreV, 5);
    labelField = new wxTextCtrl(labelBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                0, wxTextValidator(wxFILTER_NONE, &settings.label));
    labelRow->Add(labelField, 1, wxALL, 5);
    labelGroup->Add(labelRow, 0, wxEXPAND);
    auto* positionRow = new wxBoxSizer(wxHORIZONTAL);
    labelOnCircleButton = new wxRadioButton(labelBox, ID_LABEL_ON_CIRCLE, _("Label on Circle"),
                                            wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    labelAtCentreButton = new wxRadioButton(labelBox, ID_LABEL_AT_CENTRE, _("Label at Centre"));
    positionRow->AddSpacer(40);
    positionRow->Add(labelOnCircleButton, 0, wxALL, 5);
    positionRow->Add(labelAtCentreButton, 0, wxALL, 5);
    labelGroup->Add(positionRow, 0, wxEXPAND);
    stack->Add(labelGroup, 0, wxEXPAND | wxBOTTOM, 5);

    // Circle Radius
    auto* radiusGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Circle Radius:"));
    wxStaticBox* radiusBox = radiusGroup->GetStaticBox();
    radiusGroup->Add(label(radiusBox, _("Distance:"), labelWidth), 0, centreV, 5);
    distanceField =
        new wxTextCtrl(radiusBox, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                       NumberFieldValidator(&settings.radius, NumberFields::Distance));
    SetFieldTextWidth(distanceField, fieldTextWidth);
    radiusGroup->Add(distanceField, 0, wxALL, 5);
    radiusGroup->Add(label(radiusBox, _("km")), 0, centreV, 5);
    stack->Add(radiusGroup, 0, wxEXPAND | wxBOTTOM, 5);

    // Line Settings
    auto* lineGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Line Settings:"));
    wxStaticBox* lineBox = lineGroup->GetStaticBox();
    lineWidthLabel = label(lineBox, _("Line Width:"), labelWidth);
    lineGroup->Add(lineWidthLabel, 0, centreV, 5);
    // Line widths run from 1 to 10. The spin control has no validator, so OnInitDialog sets it
    // from lineWidth and OnOK reads it back.
    lineWidthSpin = new wxSpinCtrl(lineBox, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxSP_ARROW_KEYS, 1, 10, 1, "wxSpinCtrl");
    // GTK draws its own +/- buttons inside the control: never narrower than that.
    lineWidthSpin->SetMinSize(wxSize(std::max(70, lineWidthSpin->GetBestSize().x), -1));
    lineGroup->Add(lineWidthSpin, 0, wxALL, 5);
    // The spacer's sizer item is kept so that OnInitDialog can hide it along with the line width
    // controls.
    lineWidthGap = lineGroup->AddSpacer(20);
    colourButton = new wxButton(lineBox, ID_COLOUR, _("Colour"));
    FitButtonToLabel(colourButton, 60);
    lineGroup->Add(colourButton, 0, wxALL, 5);
    colourSwatch = new wxTextCtrl(lineBox, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxTE_READONLY);
    colourSwatch->SetMinSize(wxSize(60, -1));
#ifdef __WXGTK3__
    // It only shows the colour: no Tab stop, no caret (the Colour button
    // before it changes the colour).
    native::gtk_widget_set_can_focus(colourSwatch->GetHandle(), 0);
#endif
    lineGroup->Add(colourSwatch, 1, wxALL, 5);
    stack->Add(lineGroup, 0, wxEXPAND | wxBOTTOM, 5);

    // Radials Option
    auto* radialsGroup = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Radials Option:"));
    wxStaticBox* radialsBox = radialsGroup->GetStaticBox();
    // The check box writes includeRadials, which OnUpdateUI reads to enable the spacing field.
    radialsCheck =
        new wxCheckBox(radialsBox, ID_RADIALS, _("Include Radial Lines"), wxDefaultPosition,
                       wxDefaultSize, 0, wxGenericValidator(&settings.includeRadials));
    radialsGroup->Add(radialsCheck, 0, centreV, 5);
    radialsGroup->AddSpacer(15);
    radialsGroup->Add(label(radialsBox, _("Spacing:")), 0, centreV, 5);
    spacingField =
        new wxTextCtrl(radialsBox, ID_SPACING, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                       NumberFieldValidator(&settings.radialSpacing, NumberFields::Spacing));
    SetFieldTextWidth(spacingField, 60);
    radialsGroup->Add(spacingField, 0, wxALL, 5);
    radialsGroup->Add(label(radialsBox, _("degrees")), 0, centreV, 5);
    stack->Add(radialsGroup, 0, wxEXPAND);

    top->Add(stack, 0, wxEXPAND | wxALL, 10);
    // CreateDialogButtons stores the OK and Cancel buttons in okButton and cancelButton, which
    // later handlers use.
    top->Add(CreateDialogButtons(this, DialogOkCancel, &okButton, &cancelButton), 0,
             wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    okButton->SetDefault();
    OkFollowsText(distanceField, okButton);

    for (wxStaticBox* box : {centreBox, labelBox, radiusBox, lineBox, radialsBox})
        SetBoldCaption(box);
    FinishDialogLayout(this, top);
}

// Runs after the caller has set the public members and before the dialog shows. It puts into the
// controls what has no validator (colour, line width, label position), then fills the validated
// fields through TransferDataToWindow.
void CircleDialog::OnInitDialog(wxInitDialogEvent& event)
{
    colourSwatch->SetBackgroundColour(settings.colour);
    lineWidthSpin->SetValue(lineWidth);
    // Hiding the label, the spin control and the spacer together leaves no gap in the line
    // settings.
    if (!showLineWidth) {
        lineWidthLabel->Hide();
        lineWidthSpin->Hide();
        lineWidthGap->Show(false);
    }
    if (!viewpointLabel.empty()) {
        viewpointButton->SetLabel(viewpointLabel);
        FitButtonToLabel(viewpointButton, latitudeField->GetMinSize().x);
    }
    // Hidden controls and a new label take their room back.
    Layout();
    GetSizer()->Fit(this);
    // The radio buttons have no validator, so the label position is set by hand.
    if (settings.labelAtCentre)
        labelAtCentreButton->SetValue(true);
    else
        labelOnCircleButton->SetValue(true);
    TransferDataToWindow();
    event.Skip();
}

void CircleDialog::OnViewpointButton(wxCommandEvent& /*event*/)
{
    // Other fields' typed text reaches settings first; only latitude, longitude and label are then
    // rewritten, with the label emptied.
    TransferEachFromWindow(this);
    settings.latitude = viewpointLatitude;
    settings.longitude = viewpointLongitude;
    settings.label.clear();
    ShowPickedPosition();
}

void CircleDialog::OnColourButton(wxCommandEvent& event)
{
    TransferEachFromWindow(this);
    wxColourData data;
    // Asks the chooser for its full form, starting from the current colour; a cancelled chooser
    // leaves the colour and the swatch as they were.
    data.SetChooseFull(true);
    data.SetColour(settings.colour);
    wxColourDialog chooser(this, &data);
    if (chooser.ShowModal() == wxID_OK) {
        settings.colour = chooser.GetColourData().GetColour();
        colourSwatch->SetBackgroundColour(settings.colour);
        // Repaints so that the swatch shows its new background.
        Refresh(true);
    }
    event.Skip();
}

// A picked position is shown in its fields, whatever they held; every
// other field keeps its text.
void CircleDialog::ShowPickedPosition()
{
    for (wxWindow* field : {latitudeField, longitudeField, labelField})
        ShowFieldValue(field);
}

void CircleDialog::TakePick(const LocationPick& pick)
{
    // A cancelled pick changes nothing, not even the focus.
    if (pick.picked) {
        settings.latitude = pick.latitude;
        settings.longitude = pick.longitude;
        settings.label = pick.name;
        ShowPickedPosition();
        FocusOkAfterPick(this, okButton);
    }
}

void CircleDialog::OnMajorCityButton(wxCommandEvent& event)
{
    TransferEachFromWindow(this);
    // helpSelector is handed to the picker and set back to 0 when it returns, so that
    // OnHelpContext relays 0 again.
    TakePick(PickMajorCity(this, helpSelector, BusyWhile::LoadingAndPick));
    helpSelector = 0;
    event.Skip();
}

void CircleDialog::OnFromFileButton(wxCommandEvent& event)
{
    TransferEachFromWindow(this);
    TakePick(PickFromLocationFile(this, locationListPath, helpSelector, BusyWhile::LoadingAndPick));
    helpSelector = 0;
    event.Skip();
}

void CircleDialog::OnPointListButton(wxCommandEvent& event)
{
    TransferEachFromWindow(this);
    TakePick(PickFromPointList(this, currentList));
    event.Skip();
}

void CircleDialog::OnOK(wxCommandEvent& event)
{
    // A distance of 0 or less is no circle, as before; another refused field
    // says why first, whatever the radius held before.
    const FieldReading distance = ReadFieldNumber(distanceField->GetValue(), NumberFields::Distance);
    // Examples: "0" or "-5" read as a number of 0 or less, so Validate is skipped and the error
    // below is logged. "abc" is refused, so Validate reports it and the dialog stays open. "500"
    // passes and the dialog closes.
    const bool noCircle = (distance.verdict == FieldReading::Number ||
                           distance.verdict == FieldReading::OutOfRange) &&
                          distance.value <= 0;
    if (!noCircle && !Validate())
        return;
    TransferEachFromWindow(this);
    // Only the skipped event lets the dialog's own OK handling close it; every other path returns
    // without skipping, so the dialog stays open and lineWidth keeps its old value.
    if (!noCircle && settings.radius > 0) {
        lineWidth = lineWidthSpin->GetValue();
        event.Skip();
        return;
    }
    // Reached for a distance of 0 or less, even when Validate would have accepted the text.
    wxLogError("Invalid Distance!");
    distanceField->SetFocus();
}

void CircleDialog::OnUpdateUI(wxUpdateUIEvent& event)
{
    // Set on the control itself: a skipped update event is not applied.
    bool enable = true;
    wxWindow* control = nullptr;
    // The point list button needs a list holding at least one point; the spacing field follows the
    // Include Radial Lines check.
    if (event.GetId() == ID_POINT_LIST) {
        enable = currentList && !currentList->empty();
        control = pointListButton;
    } else if (event.GetId() == ID_SPACING) {
        enable = settings.includeRadials;
        control = spacingField;
    }
    event.Enable(enable);
    if (control)
        control->Enable(enable);
    event.Skip();
}

void CircleDialog::OnUpdateOK(wxUpdateUIEvent& event)
{
    // Runs on every UI update, so settings follow the typed text for as long as the dialog is
    // open.
    TransferEachFromWindow(this);
    // Off for no distance and for 0 or less; on for a text the Distance
    // refuses, so that OK and Enter say why.
    const FieldReading reading = ReadFieldNumber(distanceField->GetValue(), NumberFields::Distance);
    // A Begun reading turns OK off, and a Refused one turns it on so that OnOK can report it. A
    // read number turns it on only above 0: "0" gives off and "12.5" gives on.
    const bool enable = reading.verdict == FieldReading::Begun ? false
                        : reading.verdict == FieldReading::Refused ? true
                                                                   : reading.value > 0;
    event.Enable(enable);
    okButton->Enable(enable);
    event.Skip();
}

void CircleDialog::OnRadialsCheck(wxCommandEvent& event)
{
    // Moves the check's state into includeRadials at once, for OnUpdateUI.
    TransferEachFromWindow(this);
    event.Skip();
}

void CircleDialog::OnLabelPosition(wxCommandEvent& event)
{
    // Radio buttons have no validator, so the chosen position is stored here by id.
    TransferEachFromWindow(this);
    if (event.GetId() == ID_LABEL_ON_CIRCLE)
        settings.labelAtCentre = false;
    else if (event.GetId() == ID_LABEL_AT_CENTRE)
        settings.labelAtCentre = true;
    event.Skip();
}

void CircleDialog::OnHelpContext(wxCommandEvent& event)
{
    // RelayHelpRequest receives helpSelector, which is 1 or 2 while a picker is open.
    RelayHelpRequest(this, helpSelector, event);
}

void CircleDialog::OnCharHook(wxKeyEvent& event) { HandleDialogCharHook(this, event); }
