#pragma once
// Which kind of map a background image shows: Flatmap, Globemap, Mercator or
// Mercator-like. Any sync map type is shown; only the four a new sync can use
// (2 to 5) come back.
#include <wx/dialog.h>

class wxInitDialogEvent;
class wxRadioButton;

class MapTypeDlg : public wxDialog
{
public:
    MapTypeDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~MapTypeDlg() override = default;

    virtual void OnOK(wxCommandEvent& event);

    int mapType; // in/out: a SyncMapType

    wxRadioButton* flatmapButton = nullptr;
    wxRadioButton* globemapButton = nullptr;
    wxRadioButton* mercatorButton = nullptr;
    wxRadioButton* mercatorLikeButton = nullptr;

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxDECLARE_EVENT_TABLE();
};
