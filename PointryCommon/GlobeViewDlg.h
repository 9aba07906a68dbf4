#pragma once
// The viewpoint the globe is seen from: latitude and longitude of the point
// below the viewer and the viewer's altitude in km above the equatorial
// radius. "GEO Altitude" sets the geostationary altitude.
#include <wx/dialog.h>

class wxButton;
class wxStaticText;
class wxTextCtrl;

class GlobeViewDlg : public wxDialog
{
public:
    GlobeViewDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~GlobeViewDlg() override = default;

    // 35786.433 km above 6378.137 km: the geostationary radius 42164.57 km.
    static constexpr double GeoAltitude = 35786.433;

    double latitude;  // degrees, north positive
    double longitude; // degrees, east positive
    double altitude;  // km above the equatorial radius

    wxStaticText* latitudeLabel = nullptr;
    wxStaticText* longitudeLabel = nullptr;
    wxStaticText* altitudeLabel = nullptr;
    wxTextCtrl* latitudeField = nullptr;
    wxTextCtrl* longitudeField = nullptr;
    wxTextCtrl* altitudeField = nullptr;
    wxStaticText* latitudeUnit = nullptr;
    wxStaticText* longitudeUnit = nullptr;
    wxStaticText* altitudeUnit = nullptr;
    wxButton* geoAltitudeButton = nullptr;
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    void OnGeoAltitude(wxCommandEvent& event);

private:
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
