#pragma once
// One distance circle: centre, label and where it goes, radius in km,
// colour, optional radial lines and their spacing. The centre can be typed,
// copied from the caller's viewpoint, or picked from the major-city list, a
// location file or the caller's point list.
#include <wx/colour.h>
#include <wx/dialog.h>

class Pointry;
class wxButton;
class wxCheckBox;
class wxRadioButton;
class wxSizerItem;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxUpdateUIEvent;

struct CircleSettings
{
    wxString label;
    wxColour colour{255, 0, 0};
    double latitude = 0;    // degrees north
    double longitude = 0;   // degrees east
    double radius = 1000.0; // km
    bool includeRadials = false;
    int radialSpacing = 30; // degrees between radial lines
    bool labelAtCentre = false;
};

// Moves every validated child's text into its member, going on past a field
// that cannot be read (which keeps its last value). True when all were read.
bool TransferEachFromWindow(wxWindow* window);

class CircleDialog : public wxDialog
{
public:
    CircleDialog(wxWindow* parent, wxWindowID id, const wxString& title);
    ~CircleDialog() override = default;

    CircleSettings settings;
    int lineWidth = 1;
    double viewpointLatitude = 0;
    double viewpointLongitude = 0;
    wxString locationListPath;      // remembered folder of the location files
    Pointry* currentList = nullptr; // not owned
    bool showLineWidth = true;
    wxString viewpointLabel;
    int helpSelector = 0; // 1 in the major-city picker, 2 in the file picker

    wxTextCtrl* latitudeField = nullptr;
    wxTextCtrl* longitudeField = nullptr;
    wxButton* viewpointButton = nullptr;
    wxButton* majorCityButton = nullptr;
    wxButton* pointListButton = nullptr;
    wxButton* fromFileButton = nullptr;
    wxTextCtrl* labelField = nullptr;
    wxRadioButton* labelOnCircleButton = nullptr;
    wxRadioButton* labelAtCentreButton = nullptr;
    wxTextCtrl* distanceField = nullptr;
    wxStaticText* lineWidthLabel = nullptr;
    wxSpinCtrl* lineWidthSpin = nullptr;
    wxSizerItem* lineWidthGap = nullptr; // the gap after the spin control
    wxButton* colourButton = nullptr;
    wxTextCtrl* colourSwatch = nullptr;
    wxCheckBox* radialsCheck = nullptr;
    wxTextCtrl* spacingField = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnViewpointButton(wxCommandEvent& event);
    void OnColourButton(wxCommandEvent& event);
    void OnMajorCityButton(wxCommandEvent& event);
    void OnFromFileButton(wxCommandEvent& event);
    void OnPointListButton(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnRadialsCheck(wxCommandEvent& event);
    void OnLabelPosition(wxCommandEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnHelpContext(wxCommandEvent& event);

private:
    void OnCharHook(wxKeyEvent& event);
    // Takes a picked place into the fields and moves the focus to OK; a
    // cancelled pick leaves the fields as they were.
    void TakePick(const struct LocationPick& pick);
    void ShowPickedPosition();

    wxDECLARE_EVENT_TABLE();
};
