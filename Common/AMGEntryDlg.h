#pragma once
// One position in Australian Map Grid coordinates (zone, easting, northing
// and datum), returned as latitude and longitude on GDA94.
#include <wx/dialog.h>

class wxBoxSizer;
class wxButton;
class wxInitDialogEvent;
class wxRadioButton;
class wxStaticText;
class wxStdDialogButtonSizer;
class wxTextCtrl;

class AMGEntryDlg : public wxDialog
{
public:
    AMGEntryDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~AMGEntryDlg() override = default;

    virtual void OnInitDialog(wxInitDialogEvent& event);
    virtual void OnOK(wxCommandEvent& event);

    bool singlePoint = false; // set by the caller before every showing
    int result = 0;           // 1 once OK has computed a valid position
    double latitude = 0;      // degrees, GDA94
    double longitude = 0;     // degrees, GDA94

    wxStaticText* zoneLabel = nullptr;
    wxStaticText* eastingLabel = nullptr;
    wxStaticText* northingLabel = nullptr;
    wxTextCtrl* zoneField = nullptr;
    wxTextCtrl* eastingField = nullptr;
    wxTextCtrl* northingField = nullptr;
    wxStaticText* eastingUnit = nullptr;
    wxStaticText* northingUnit = nullptr;
    wxRadioButton* agd66Button = nullptr;
    wxRadioButton* agd84Button = nullptr;
    wxRadioButton* gda94Button = nullptr;
    wxStdDialogButtonSizer* buttonSizer = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;
    wxBoxSizer* mainSizer = nullptr;

    int zone = 0;
    double easting = 0.0;  // metres
    double northing = 0.0; // metres
    int datum = 2;         // AMGDatum: 0 AGD66, 1 AGD84, 2 GDA94

private:
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
