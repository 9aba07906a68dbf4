/*
 * Shows the labelled points of a point list as report rows and returns the one the user takes. The
 * caller sets points and the other inputs before ShowModal. OnInitDialog loads and sorts cities,
 * and FillList gives each row its city's index in cities as item data. OnOK reads that index back
 * through sortData. The free functions below open the dialog from a file or a list and copy the
 * result into a LocationPick.
 */
#include "CitySelectDlg.h"

#include "BusyCursor.h"
#include "DialogCommon.h"
#include "Pointry.h"
#include "FileChoosers.h"
#include "pwxFileCommon.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <cwctype>
#include <locale.h>
#include <string>

namespace {
// Made during static initialisation and recorded under this owner name.
const wxWindowID ID_CITY_LIST = NewDialogControlId("CitySelectDlg list");

// a and b index keys. strcmp byte order over UTF-8 follows code point order, and the result is
// clamped to -1, 0 or 1.
int CompareKeys(const std::vector<std::string>& keys, wxIntPtr a, wxIntPtr b)
{
    const int c =
        std::strcmp(keys[static_cast<size_t>(a)].c_str(), keys[static_cast<size_t>(b)].c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(CitySelectDlg, wxDialog)
    EVT_BUTTON(wxID_OK, CitySelectDlg::OnOK)
    EVT_LIST_COL_CLICK(ID_CITY_LIST, CitySelectDlg::OnColumnClick)
    EVT_LIST_ITEM_ACTIVATED(ID_CITY_LIST, CitySelectDlg::OnItemActivated)
    EVT_INIT_DIALOG(CitySelectDlg::OnInitDialog)
    EVT_CHAR_HOOK(CitySelectDlg::OnCharHook)
    EVT_UPDATE_UI(wxID_OK, CitySelectDlg::OnUpdateOK)
wxEND_EVENT_TABLE();
// clang-format on

std::string CitySortKey(const wxString& text)
{
    // The toolkit leaves the process in the "C" locale, where the C
    // library's case folding and multibyte conversion know only ASCII; the
    // names are folded and encoded as in the system's UTF-8 locale instead.
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    // One lower-cased wide character per text character; without the locale handle, towlower folds
    // by the current locale.
    std::wstring lower;
    lower.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wint_t c = static_cast<wint_t>((*it).GetValue());
        lower.push_back(static_cast<wchar_t>(utf8 ? towlower_l(c, utf8) : towlower(c)));
    }
    const wxCharBuffer bytes = wxConvUTF8.cWC2MB(lower.c_str());
    // A failed conversion gives an empty key, which sorts before every other key.
    if (!bytes.data())
        return std::string();
    return std::string(bytes.data(), bytes.length());
}

int wxCALLBACK CompareCityNames(wxIntPtr item1, wxIntPtr item2, wxIntPtr sortData)
{
    return CompareKeys(reinterpret_cast<const CitySortData*>(sortData)->nameKeys, item1, item2);
}

int wxCALLBACK CompareCountries(wxIntPtr item1, wxIntPtr item2, wxIntPtr sortData)
{
    return CompareKeys(reinterpret_cast<const CitySortData*>(sortData)->countryKeys, item1, item2);
}

CitySelectDlg::CitySelectDlg(wxWindow* parent, wxWindowID /*id*/, const wxString& title)
{
    CreateDialogWindow(this, parent, title);
    auto* top = new wxBoxSizer(wxVERTICAL);

    promptText = new wxStaticText(this, wxID_ANY, _("Select Location:"), wxDefaultPosition,
                                  wxDefaultSize, wxST_NO_AUTORESIZE);
    // The prompt does not autoresize, so its least size is measured after the bold font is set;
    // otherwise the bold text could be cut.
    const wxFont bold = BoldFontOf(promptText);
    promptText->SetFont(bold);
    promptText->SetMinSize(promptText->GetTextExtent(promptText->GetLabel()));
    top->Add(promptText, 0, wxTOP | wxLEFT | wxRIGHT, 10);

    list = new wxListCtrl(this, ID_CITY_LIST, wxDefaultPosition, wxDefaultSize,
                          wxLC_REPORT | wxLC_SINGLE_SEL);
    list->SetMinSize(wxSize(-1, 200));
    // ChangeLightness below 100 darkens, so 97 shades the rows slightly against the dialog.
    list->SetBackgroundColour(list->GetBackgroundColour().ChangeLightness(97));
    // False where the toolkit cannot style a native header (GTK): the header
    // then keeps the theme's look.
    headerStyled =
        list->SetHeaderAttr(wxItemAttr(list->GetForegroundColour(), GetBackgroundColour(), bold));
    top->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);

    top->Add(CreateDialogButtons(this, DialogOkCancel, &okButton, &cancelButton), 0,
             wxEXPAND | wxALL, 10);
    okButton->SetDefault();
    FinishDialogLayout(this, top);
}

void CitySelectDlg::OnInitDialog(wxInitDialogEvent& event)
{
    // Reset on each showing, so a pick from an earlier showing is not reported again.
    picked = false;
    latitude = -999.0;
    longitude = -999.0;
    elevation = -9999.0;

    okButton->Disable();
    okButton->Show();
    okButton->SetDefault();

    cities.clear();
    if (points) // without a list the picker stays empty
        cities.Load(*points, splitCountry);
    cities.SortByName();

    // ClearAll removes the columns too, so the columns match splitCountry on every showing.
    list->ClearAll();
    if (splitCountry) {
        list->AppendColumn(_("City"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
        list->AppendColumn(_("Country"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
    } else {
        list->AppendColumn(_("Location"), wxLIST_FORMAT_LEFT, wxLIST_AUTOSIZE);
        wxString title = _("Select Location");
        if (!fileName.empty())
            title += " : " + fileName;
        SetTitle(title);
    }
    FillList();

    // Each column takes the wider of its widest cell and its header, measured by autosizing it
    // both ways.
    for (int column = 0; column < list->GetColumnCount(); ++column) {
        list->SetColumnWidth(column, wxLIST_AUTOSIZE);
        const int cells = list->GetColumnWidth(column);
        list->SetColumnWidth(column, wxLIST_AUTOSIZE_USEHEADER);
        const int header = list->GetColumnWidth(column);
        list->SetColumnWidth(column, std::max(cells, header));
    }

    event.Skip();
    // Runs after the columns are sized, so the dialog fits their new widths and re-centres if its
    // size changed.
    RefitDialog(this);
}

void CitySelectDlg::FillList()
{
    // Pointers in sortData.cities stay valid while cities is unchanged, since std::list nodes do
    // not move; OnInitDialog rebuilds both together.
    sortData = CitySortData();
    sortData.cities.reserve(cities.size());
    for (const CityPoint& city : cities)
        sortData.cities.push_back(&city);
    sortData.nameKeys.resize(cities.size());
    sortData.countryKeys.resize(cities.size());

    list->Freeze();
    list->DeleteAllItems();
    long index = 0;
    for (const CityPoint& city : cities) {
        // index counts every city, shown or not, so a row's item data always names its own entry
        // in sortData.cities; hidden cities keep empty keys.
        if (city.lat > -99 && !city.name.empty()) {
            const long item = list->InsertItem(list->GetItemCount(), city.name);
            if (splitCountry)
                list->SetItem(item, 1, city.country);
            list->SetItemData(item, index);
            sortData.nameKeys[static_cast<size_t>(index)] = CitySortKey(city.name);
            sortData.countryKeys[static_cast<size_t>(index)] = CitySortKey(city.country);
        }
        ++index;
    }
    list->Thaw();
}

void CitySelectDlg::OnOK(wxCommandEvent& event)
{
    const long item = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (item < 0) {
        row = -1;
        picked = false;
    } else {
        // The item data, not the row position, names the city, so this still holds after a column
        // sort has reordered the rows.
        row = static_cast<int>(list->GetItemData(item));
        const CityPoint& city = *sortData.cities[static_cast<size_t>(row)];
        latitude = city.lat;
        longitude = city.lon;
        elevation = city.elev;
        name = city.name;
        picked = true;
    }
    // Skipped so that the default OK handling can still close the dialog.
    event.Skip();
}

void CitySelectDlg::OnUpdateOK(wxUpdateUIEvent& event)
{
    // Set on the button itself: a skipped update event is not applied.
    const bool enable = list->GetSelectedItemCount() > 0;
    event.Enable(enable);
    okButton->Enable(enable);
    event.Skip();
}

void CitySelectDlg::OnItemActivated(wxListEvent& event)
{
    // Double-click or Enter on a row queues an OK command, so the row is taken through OnOK once
    // this event is done.
    event.Skip();
    QueueButtonCommand(this, wxID_OK);
}

void CitySelectDlg::OnColumnClick(wxListEvent& event)
{
    // Each click sorts ascending; rows keep their item data.
    const wxIntPtr data = reinterpret_cast<wxIntPtr>(&sortData);
    if (event.GetColumn() == 0)
        list->SortItems(CompareCityNames, data);
    else if (event.GetColumn() == 1)
        list->SortItems(CompareCountries, data);
    event.Skip();
}

void CitySelectDlg::OnCharHook(wxKeyEvent& event)
{
    HandleDialogCharHook(this, event, EscapeKey::QueueCancel);
}

// ---------------------------------------------------------------------------

namespace {
LocationPick ShowPicker(wxWindow* parent, Pointry* points, bool split, const wxString& fileName)
{
    // The dialog lives on the stack for the modal run. A pick counts only when the dialog ended
    // with OK and OnOK found a selected row.
    LocationPick pick;
    CitySelectDlg picker(parent, wxID_ANY, _("Select City:"));
    picker.points = points;
    picker.splitCountry = split;
    picker.singleSelection = true;
    picker.fileName = fileName;
    if (picker.ShowModal() == wxID_OK && picker.picked) {
        pick.picked = true;
        pick.latitude = picker.latitude;
        pick.longitude = picker.longitude;
        pick.name = picker.name;
    }
    return pick;
}

LocationPick PickFromFile(wxWindow* parent, const wxString& path, bool split, int selector,
                          int& helpSelector, BusyWhile busy)
{
    LocationPick pick;
    // locations is local and the picker keeps pointers into it, so the picker runs and closes
    // before it goes out of scope.
    Pointry locations;
    AppBusyCursorScope cursor;
    if (!locations.Load(path, false))
        return pick;
    // With Loading, the busy cursor ends once the file has loaded; otherwise the scope keeps it
    // until the picker closes and this function returns.
    if (busy == BusyWhile::Loading)
        cursor.End();
    helpSelector = selector;
    pick = ShowPicker(parent, &locations, split, psFileCommon::GetFileName(path));
    helpSelector = 0;
    return pick;
}
} // namespace

LocationPick PickMajorCity(wxWindow* parent, int& helpSelector, BusyWhile busy)
{
    const wxString path = ProgramFilePath("majorcities.txt");
    if (!wxFileName::FileExists(path))
        return LocationPick();
    // A missing file returns before any busy cursor is shown.
    return PickFromFile(parent, path, true, kMajorCityHelp, helpSelector, busy);
}

LocationPick PickFromLocationFile(wxWindow* parent, wxString& folder, int& helpSelector,
                                  BusyWhile busy)
{
    wxString path;
    wxString ext = PointListExtension;
    // A cancelled file chooser gives an empty pick; folder is handed to the chooser to start in
    // and update.
    if (psFileCommon::ChooseInFile(parent, PointListOpenWildcard, folder, path, ext,
                                   _("Choose a Location List file:")) != wxID_OK)
        return LocationPick();
    // Not split: each whole label is one Location row, and the title names the file.
    return PickFromFile(parent, path, false, kLocationFileHelp, helpSelector, busy);
}

LocationPick PickFromPointList(wxWindow* parent, Pointry* points)
{
    // No busy cursor and no help selector here, because the list is already in memory.
    if (!points || points->empty())
        return LocationPick();
    return ShowPicker(parent, points, false, points->fileName);
}
