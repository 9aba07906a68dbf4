#pragma once
// The location picker: the labelled points of a point list as rows of a
// report list (city and country, or the whole label), one row to take.
// Also the three ways the circle and label dialogs open it: the major-city
// list in the program folder, a location file the user chooses, or the
// caller's own point list.
#include "CityList.h"

#include <wx/dialog.h>

#include <string>
#include <vector>

class Pointry;
class wxButton;
class wxListCtrl;
class wxListEvent;
class wxStaticText;
class wxUpdateUIEvent;

// Row lookup and sort keys beside the city list: the n-th city at once, and
// its name and country lower-cased as bytes of the system's code page.
struct CitySortData
{
    std::vector<const CityPoint*> cities;
    std::vector<std::string> nameKeys;
    std::vector<std::string> countryKeys;
};

// List sort callbacks; the items' data are city indexes, sortData a
// CitySortData. Byte order of the keys, like strcmp.
int wxCALLBACK CompareCityNames(wxIntPtr item1, wxIntPtr item2, wxIntPtr sortData);
int wxCALLBACK CompareCountries(wxIntPtr item1, wxIntPtr item2, wxIntPtr sortData);
// Lower-cased and encoded in UTF-8 (the system code page here); empty when it
// cannot be converted.
std::string CitySortKey(const wxString& text);

class CitySelectDlg : public wxDialog
{
public:
    CitySelectDlg(wxWindow* parent, wxWindowID id, const wxString& title);
    ~CitySelectDlg() override = default;

    virtual void OnInitDialog(wxInitDialogEvent& event);
    virtual void OnOK(wxCommandEvent& event);

    // in
    Pointry* points = nullptr; // not owned; no list shows an empty picker
    bool splitCountry = true;  // city and country columns, else one "Location"
    wxString fileName;         // shown in the one-column title
    bool singleSelection = true;
    // out
    int row = -1; // index in cities of the row taken
    double latitude = -999.0;
    double longitude = -999.0;
    double elevation = -9999.0;
    wxString name;
    bool picked = false;

    CityList cities;

    wxStaticText* promptText = nullptr;
    wxListCtrl* list = nullptr;
    bool headerStyled = false; // whether the toolkit took the header styling
    wxButton* okButton = nullptr;
    wxButton* cancelButton = nullptr;

    void FillList();
    void OnColumnClick(wxListEvent& event);
    void OnItemActivated(wxListEvent& event);
    void OnUpdateOK(wxUpdateUIEvent& event);

private:
    void OnCharHook(wxKeyEvent& event);

    CitySortData sortData;

    wxDECLARE_EVENT_TABLE();
};

// ---------------------------------------------------------------------------
// The pickers of the circle and label dialogs

struct LocationPick
{
    bool picked = false;
    double latitude = 0;
    double longitude = 0;
    wxString name;
};

// How long the busy cursor stays while a location file is opened.
enum class BusyWhile
{
    Loading,       // until the list has loaded
    LoadingAndPick // until the picker has closed
};

// Help selectors of the pickers with a help section of their own.
constexpr int kMajorCityHelp = 1;
constexpr int kLocationFileHelp = 2;

// "majorcities.txt" in the program folder, split into city and country.
// Nothing happens when the file is missing or does not load. helpSelector is
// kMajorCityHelp while the picker is open, 0 afterwards.
LocationPick PickMajorCity(wxWindow* parent, int& helpSelector, BusyWhile busy);
// A location list the user chooses (folder: the remembered folder, in/out).
LocationPick PickFromLocationFile(wxWindow* parent, wxString& folder, int& helpSelector,
                                  BusyWhile busy);
// The caller's own point list, shown whole; nothing when it is null or empty.
LocationPick PickFromPointList(wxWindow* parent, Pointry* points);
