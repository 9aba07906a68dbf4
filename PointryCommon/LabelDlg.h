#pragma once
// A point's label, position and type, in three modes: a new map point, the
// geographic position of a sync point, or the label of the last point. The
// position and label can be picked from the major-city list or a location
// file.
#include <wx/dialog.h>

class wxButton;
class wxRadioButton;
class wxStaticBox;
class wxTextCtrl;
class wxUpdateUIEvent;

class LabelDlg : public wxDialog
{
public:
    LabelDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~LabelDlg() override = default;

    virtual void OnOK(wxCommandEvent& event);

    double latitude = 0;       // degrees north
    double longitude = 0;      // degrees east
    wxString locationListPath; // remembered folder of the location files
    wxString label;
    bool isMarker = true; // "Marker Point", else "Pointry Waypoint"
    bool syncPointMode = false;
    bool labelLastMode = false; // ignored in sync-point mode
    int helpSelector = 0;       // 1 in the major-city picker, 2 in the file picker

    wxTextCtrl* labelField = nullptr;
    wxTextCtrl* latitudeField = nullptr;
    wxTextCtrl* longitudeField = nullptr;
    wxButton* majorCityButton = nullptr;
    wxButton* fromFileButton = nullptr;
    wxRadioButton* markerButton = nullptr;
    wxRadioButton* waypointButton = nullptr;
    wxStaticBox* pointTypeBox = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    void OnInitDialog(wxInitDialogEvent& event);
    void OnMajorCityButton(wxCommandEvent& event);
    void OnFromFileButton(wxCommandEvent& event);
    void OnUpdateOK(wxUpdateUIEvent& event);
    void OnHelpContext(wxCommandEvent& event);

private:
    void OnCharHook(wxKeyEvent& event);
    void ForwardOK(wxCommandEvent& event) { OnOK(event); }
    // Takes a picked place into the fields and moves the focus to OK; a
    // cancelled pick leaves the fields as they were.
    void TakePick(const struct LocationPick& pick);
    void ShowPickedPosition();

    wxDECLARE_EVENT_TABLE();
};
