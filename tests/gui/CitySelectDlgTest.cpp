// The location picker on a small city list: columns, rows, sorting, OK
// enabling, activation and Esc.
#include "CitySelectDlg.h"
#include "DialogTestSupport.h"
#include "Pointry.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>

#include <clocale>
#include <string>
#include <vector>

namespace {
// The process locale of a program that took it from a UTF-8 environment.
struct ScopedUtf8Locale
{
    // setlocale with a null name only queries; its result is copied because the next setlocale
    // call may overwrite the returned text.
    std::string previous = setlocale(LC_ALL, nullptr);
    // A null result means C.UTF-8 is not available and the process keeps its old locale.
    ScopedUtf8Locale() { EXPECT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    // Restores the saved locale so later tests run as before.
    ~ScopedUtf8Locale() { setlocale(LC_ALL, previous.c_str()); }
};

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Collects one column's texts in row order, so the order after a sort can be compared.
std::vector<std::string> Column(wxListCtrl* list, int column)
{
    std::vector<std::string> texts;
    for (long i = 0; i < list->GetItemCount(); ++i)
        texts.push_back(Utf8(list->GetItemText(i, column)));
    return texts;
}

// Rows move when the list is sorted, so tests find a row by its first-column text; -1 when no row
// matches.
long RowOf(wxListCtrl* list, const wxString& text)
{
    for (long i = 0; i < list->GetItemCount(); ++i)
        if (list->GetItemText(i, 0) == text)
            return i;
    return -1;
}

// Processes a list event as if the control had sent it; column -1 stands for events that name no
// column.
void SendListEvent(wxListCtrl* list, wxEventType type, long item, int column = -1)
{
    wxListEvent event(type, list->GetId());
    event.SetEventObject(list);
    event.m_itemIndex = item;
    event.m_col = column;
    list->GetEventHandler()->ProcessEvent(event);
}

// The mask limits SetItemState to the selected and focused bits, and both are turned on.
void Select(wxListCtrl* list, long item)
{
    list->SetItemState(item, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                       wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Runs the UI-update handlers first, so OK's state follows the current selection.
bool OkEnabled(CitySelectDlg& dialog)
{
    dialog.okButton->UpdateWindowUI();
    return dialog.okButton->IsEnabled();
}

struct Loaded
{
    Pointry list;
    explicit Loaded(const char* name)
    {
        EXPECT_TRUE(list.Load(TestDataPath(wxString("locations/") + name), false));
    }
};
} // namespace

TEST(CitySelectDlg, SplitsCitiesAndSortsByEitherColumn)
{
    // The locale is set to UTF-8 to show the order comes out the same in it.
    ScopedUtf8Locale utf8;
    HostPtr host = MakeHost();
    host->Show();
    Loaded cities("majorcities.txt");
    CitySelectDlg dialog(host.get(), wxID_ANY, "Select City:");
    dialog.points = &cities.list;
    dialog.fileName = "majorcities.txt";
#ifdef __WXGTK__
    // The README lists the header keeping the theme's look on GTK.
    EXPECT_FALSE(dialog.headerStyled) << "the toolkit styles the header now: update the README";
#endif
    const int code = RunModal(&dialog, [&] {
        wxListCtrl* list = dialog.list;
        EXPECT_EQ(dialog.GetTitle(), "Select City:") << "two columns keep the caller's title";
        ASSERT_EQ(list->GetColumnCount(), 2);
        wxListItem header;
        header.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(0, header);
        EXPECT_EQ(header.GetText(), "City");
        list->GetColumn(1, header);
        EXPECT_EQ(header.GetText(), "Country");
        // The empty city gets no row, the duplicate Berlin one row; the
        // non-ASCII names sort by their lower-case UTF-8 bytes.
        const std::vector<std::string> byName = {
            "Berlin", "london", "Paris", "Sydney", "Washington, D.C.",
            "Zagreb", "Århus",  "édéa",  "Ørsta"};
        EXPECT_EQ(Column(list, 0), byName);
        EXPECT_EQ(Column(list, 1),
                  (std::vector<std::string>{"Germany", "United Kingdom", "France", "", "USA",
                                            "croatia", "Danmark", "Cameroun", "Norge"}));
        EXPECT_FALSE(OkEnabled(dialog)) << "no row selected";
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("city-select")));

        // A click on column 1 sorts by country: the empty country first, then by lower-case bytes,
        // as cameroun, croatia, danmark, france, germany, norge, united kingdom, usa.
        SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 1);
        EXPECT_EQ(Column(list, 0),
                  (std::vector<std::string>{"Sydney", "édéa", "Zagreb", "Århus", "Paris", "Berlin",
                                            "Ørsta", "london", "Washington, D.C."}));
        SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 0);
        EXPECT_EQ(Column(list, 0), byName);
        // Clicking the same column again does not reverse the order.
        SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 0);
        EXPECT_EQ(Column(list, 0), byName) << "a second click sorts the same way";

        // After sorting, a row still leads to its own city.
        SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 1);
        // After the country sort Washington is the last row; the pick must still give its own
        // coordinates.
        Select(list, RowOf(list, "Washington, D.C."));
        EXPECT_TRUE(OkEnabled(dialog));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_TRUE(dialog.picked);
    EXPECT_EQ(dialog.name, "Washington, D.C.");
    EXPECT_DOUBLE_EQ(dialog.latitude, 38.9072);
    EXPECT_DOUBLE_EQ(dialog.longitude, -77.0369);
    EXPECT_DOUBLE_EQ(dialog.elevation, 100);
    // Index among the sorted cities: the empty city is index 0.
    EXPECT_EQ(dialog.row, 5);
}

TEST(CitySelectDlg, OneColumnTitleAndActivation)
{
    HostPtr host = MakeHost();
    host->Show();
    Loaded cities("majorcities.txt");
    struct Case
    {
        const char* fileName;
        const char* title;
    } cases[] = {{"majorcities.txt", "Select Location : majorcities.txt"}, {"", "Select Location"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CitySelectDlg dialog(host.get(), wxID_ANY, "Select City:");
        dialog.points = &cities.list;
        dialog.splitCountry = false;
        dialog.fileName = c.fileName;
        const int code = RunModal(&dialog, [&] {
            EXPECT_EQ(dialog.GetTitle(), c.title);
            ASSERT_EQ(dialog.list->GetColumnCount(), 1);
            wxListItem header;
            header.SetMask(wxLIST_MASK_TEXT);
            dialog.list->GetColumn(0, header);
            EXPECT_EQ(header.GetText(), "Location");
            // Whole labels give every labelled point a row, the one with an empty city part
            // included.
            EXPECT_EQ(dialog.list->GetItemCount(), 10) << "whole labels: \", Nowhere\" too";
            const long row = RowOf(dialog.list, "Paris, France");
            ASSERT_GE(row, 0);
            Select(dialog.list, row);
            // Activating a row queues OK rather than closing at once.
            SendListEvent(dialog.list, wxEVT_LIST_ITEM_ACTIVATED, row);
            EXPECT_TRUE(dialog.IsModal()) << "OK is queued";
        });
        EXPECT_EQ(code, wxID_OK);
        EXPECT_TRUE(dialog.picked);
        EXPECT_EQ(dialog.name, "Paris, France");
        EXPECT_DOUBLE_EQ(dialog.latitude, 48.8566);
        EXPECT_DOUBLE_EQ(dialog.elevation, -9999);
    }
}

TEST(CitySelectDlg, EmptyOrMissingListsAndEscape)
{
    HostPtr host = MakeHost();
    host->Show();
    Pointry unlabelled;
    unlabelled.push_back(
        MapPoint(1, 2, NoAltitude, MapPointType::Vertex, "", *wxRED, AltitudeMode::Absolute));
    // No list at all and a list with only unlabelled points both give an empty picker.
    for (Pointry* points : {static_cast<Pointry*>(nullptr), &unlabelled}) {
        SCOPED_TRACE(points ? "unlabelled list" : "no list");
        CitySelectDlg dialog(host.get(), wxID_ANY, "Select City:");
        dialog.points = points;
        dialog.name = "kept";
        const int code = RunModal(&dialog, [&] {
            EXPECT_EQ(dialog.list->GetItemCount(), 0);
            EXPECT_FALSE(OkEnabled(dialog));
            // SendCharHook returns false when the picker consumes the key.
            EXPECT_FALSE(SendCharHook(&dialog, WXK_ESCAPE)) << "Esc is mapped by the picker";
            EXPECT_TRUE(dialog.IsModal()) << "the cancel command is queued";
        });
        EXPECT_EQ(code, wxID_CANCEL);
        EXPECT_FALSE(dialog.picked);
        EXPECT_EQ(dialog.row, -1);
        EXPECT_DOUBLE_EQ(dialog.latitude, -999.0);
        EXPECT_DOUBLE_EQ(dialog.longitude, -999.0);
        EXPECT_DOUBLE_EQ(dialog.elevation, -9999.0);
        // A cancelled picker leaves row at -1, the coordinates at -999, the elevation at -9999,
        // and name as the caller set it.
        EXPECT_EQ(dialog.name, "kept");
    }
}

TEST(CitySelectDlg, EscapeAfterASelectionTakesNothingAndF1GoesToTheParent)
{
    HostPtr host = MakeHost();
    host->Show();
    Loaded cities("majorcities.txt");
    CitySelectDlg dialog(host.get(), wxID_ANY, "Select City:");
    dialog.points = &cities.list;
    const int code = RunModal(&dialog, [&] {
        Select(dialog.list, 0);
        // Shift+F1 is consumed and sent to the parent as help request 0; Ctrl+A is passed on, so
        // SendCharHook returns true.
        EXPECT_FALSE(SendCharHook(&dialog, WXK_F1, wxMOD_SHIFT));
        EXPECT_TRUE(SendCharHook(&dialog, 'A', wxMOD_CONTROL)) << "other keys go on";
        PumpEvents();
        EXPECT_EQ(host->helpRequests, std::vector<int>{0});
        // Esc cancels even though a row is selected.
        SendCharHook(&dialog, WXK_ESCAPE);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_FALSE(dialog.picked);
    EXPECT_DOUBLE_EQ(dialog.latitude, -999.0);
}

TEST(CitySelectDlg, SortKeysAreLowerCaseBytesWhateverTheProcessLocale)
{
    // The test process runs in the toolkit's "C" locale.
    EXPECT_EQ(CitySortKey(wxString::FromUTF8("ÉDÉA")), CitySortKey(wxString::FromUTF8("édéa")));
    // The key is the lower-cased name's UTF-8 bytes, so it does not depend on the C locale the
    // process runs in.
    EXPECT_EQ(CitySortKey(wxString::FromUTF8("Ørsta")), "\xC3\xB8rsta");
    EXPECT_EQ(CitySortKey(""), "");
}
