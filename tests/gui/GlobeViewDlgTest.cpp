// The globe view location dialog: defaults, GEO Altitude, whole kilometres
// and the coordinate ranges.
#include "GlobeViewDlg.h"
#include "DialogCommon.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// UTF-8 text lets gtest print and compare the captured message as a std::string.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
} // namespace

TEST(GlobeViewDlg, OpensWithTheGeostationaryDefaults)
{
    HostPtr host = MakeHost();
    host->Show();
    GlobeViewDlg dialog(host.get(), wxID_ANY, "Globe View Location");
    EXPECT_DOUBLE_EQ(dialog.latitude, 0);
    EXPECT_DOUBLE_EQ(dialog.longitude, 0);
    // 35786.433 km is the preset altitude; the field shows it rounded, as below.
    EXPECT_DOUBLE_EQ(dialog.altitude, 35786.433);
    EXPECT_EQ(dialog.latitudeUnit->GetLabel(), wxString::FromUTF8("\xC2\xB0N"));
    // The literal is split so "E" is not read as one more hex digit of the \xB0 escape.
    EXPECT_EQ(dialog.longitudeUnit->GetLabel(), wxString::FromUTF8("\xC2\xB0"
                                                                   "E"));
    EXPECT_EQ(dialog.altitudeUnit->GetLabel(), "km");
    EXPECT_EQ(dialog.geoAltitudeButton->GetLabel(), "GEO Altitude");
    // The latitude and altitude fields are wide enough for the text "888.888888x" or 80 pixels,
    // whichever is wider.
    const int minWidth =
        dialog.latitudeField
            ->GetSizeFromTextSize(std::max(dialog.GetTextExtent("888.888888x").x, 80))
            .x;
    EXPECT_EQ(dialog.latitudeField->GetMinSize().x, minWidth);
    EXPECT_EQ(dialog.altitudeField->GetMinSize().x, minWidth);
    // RunModal runs the lambda while the dialog is modal; the lambda must end it with a button.
    const int code = RunModal(&dialog, [&] {
        EXPECT_EQ(dialog.latitudeField->GetValue(), "0");
        EXPECT_EQ(dialog.longitudeField->GetValue(), "0");
        EXPECT_EQ(dialog.altitudeField->GetValue(), "35786");
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("globe-view")));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    // OK reads the field back, so the preset 35786.433 becomes the shown 35786.
    EXPECT_DOUBLE_EQ(dialog.altitude, 35786) << "whole kilometres come back";
}

TEST(GlobeViewDlg, PresetsAreShownAndReturned)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        double lat, lon, alt;
        const char *latText, *lonText, *altText;
        double altBack;
    } cases[] = {
        {-33.8688, 151.2093, 1000.6, "-33.8688", "151.2093", "1001", 1001},
        {12.3456789, -0.5, 1, "12.345679", "-0.5", "1", 1},
        {90, -360, 400, "90", "-360", "400", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latText);
        GlobeViewDlg dialog(host.get(), wxID_ANY, "Satellite View Location");
        dialog.latitude = c.lat;
        dialog.longitude = c.lon;
        dialog.altitude = c.alt;
        const int code = RunModal(&dialog, [&] {
            EXPECT_EQ(dialog.latitudeField->GetValue(), c.latText);
            EXPECT_EQ(dialog.longitudeField->GetValue(), c.lonText);
            EXPECT_EQ(dialog.altitudeField->GetValue(), c.altText);
            ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(code, wxID_OK);
        // Each value comes back as the number its field showed, not as preset.
        EXPECT_DOUBLE_EQ(dialog.latitude, std::stod(c.latText));
        EXPECT_DOUBLE_EQ(dialog.longitude, std::stod(c.lonText));
        EXPECT_DOUBLE_EQ(dialog.altitude, c.altBack);
    }
}

TEST(GlobeViewDlg, GeoAltitudeKeepsTypedCoordinates)
{
    HostPtr host = MakeHost();
    host->Show();
    GlobeViewDlg dialog(host.get(), wxID_ANY, "Globe View Location");
    dialog.altitude = 500;
    const int code = RunModal(&dialog, [&] {
        dialog.latitudeField->ChangeValue("12.5");
        dialog.longitudeField->ChangeValue("-45.25");
        // The button only sets the altitude field; the latitude and longitude as typed stay in
        // their fields.
        ClickButton(&dialog, dialog.geoAltitudeButton->GetId());
        EXPECT_EQ(dialog.latitudeField->GetValue(), "12.5");
        EXPECT_EQ(dialog.longitudeField->GetValue(), "-45.25");
        EXPECT_EQ(dialog.altitudeField->GetValue(), "35786");
        // A half-typed latitude stays as typed.
        dialog.latitudeField->ChangeValue("-");
        dialog.altitudeField->ChangeValue("700");
        ClickButton(&dialog, dialog.geoAltitudeButton->GetId());
        EXPECT_EQ(dialog.latitudeField->GetValue(), "-");
        EXPECT_EQ(dialog.altitudeField->GetValue(), "35786");
        // A valid latitude again, since "-" would be refused on OK.
        dialog.latitudeField->ChangeValue("12.5");
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog.latitude, 12.5);
    EXPECT_DOUBLE_EQ(dialog.longitude, -45.25);
    EXPECT_DOUBLE_EQ(dialog.altitude, 35786);
}

TEST(GlobeViewDlg, CancelAfterGeoAltitudeLeavesTheCallersValues)
{
    HostPtr host = MakeHost();
    host->Show();
    GlobeViewDlg dialog(host.get(), wxID_ANY, "Globe View Location");
    dialog.latitude = 10;
    dialog.altitude = 500;
    const int code = RunModal(&dialog, [&] {
        ClickButton(&dialog, dialog.geoAltitudeButton->GetId());
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    // The caller reads nothing after Cancel; what it preset is what it has.
    EXPECT_DOUBLE_EQ(dialog.latitude, 10);
}

// Each case puts one bad text in one field and presses OK; the dialog must stay open, show a
// message naming the field and put focus on it.
TEST(GlobeViewDlg, OutOfRangeAndUnreadableFieldsAreNamed)
{
    HostPtr host = MakeHost();
    host->Show();
    GlobeViewDlg dialog(host.get(), wxID_ANY, "Globe View Location");
    struct Case
    {
        // A pointer to member, so each case names the field to fill and to expect focus on.
        wxTextCtrl* GlobeViewDlg::*field;
        const char* text;
        const char* message;
    } cases[] = {
        {&GlobeViewDlg::latitudeField, "90.5",
         "Latitude: 90.5 is out of range.\nPlease enter a number from -90 to 90."},
        {&GlobeViewDlg::latitudeField, "-91",
         "Latitude: -91 is out of range.\nPlease enter a number from -90 to 90."},
        {&GlobeViewDlg::longitudeField, "360.5",
         "Longitude: 360.5 is out of range.\nPlease enter a number from -360 to 360."},
        {&GlobeViewDlg::longitudeField, "abc",
         "Longitude: abc is not a number (only digits, a minus sign and one decimal point).\n"
         "Please enter a number from -360 to 360."},
        {&GlobeViewDlg::altitudeField, "0",
         "Altitude: 0 is out of range.\nPlease enter a whole number of at least 1."},
        {&GlobeViewDlg::altitudeField, "",
         "Altitude is empty.\nPlease enter a whole number of at least 1."},
        // Set or pasted text obeys the typing rules.
        {&GlobeViewDlg::altitudeField, "35,786",
         "Altitude: 35,786 may hold a thousands separator: type 35786, without it.\nPlease enter "
         "a whole number of at least 1."},
    };
    const int code = RunModal(&dialog, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            for (wxTextCtrl* field :
                 {dialog.latitudeField, dialog.longitudeField, dialog.altitudeField})
                ShowFieldValue(field); // the refused text of the row before goes
            (dialog.*c.field)->ChangeValue(c.text);
            wxString shown;
            // Expects a message box from OK and captures its text instead of showing it.
            wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
            PumpEvents();
            EXPECT_EQ(Utf8(shown), c.message);
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_EQ(wxWindow::FindFocus(), dialog.*c.field);
        }
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    // After Cancel the preset latitude and altitude are unchanged, although bad texts were typed.
    EXPECT_DOUBLE_EQ(dialog.latitude, 0);
    EXPECT_DOUBLE_EQ(dialog.altitude, 35786.433);
}

TEST(GlobeViewDlg, FieldsShowSixDecimalCoordinatesWhole)
{
    HostPtr host = MakeHost();
    host->Show();
    GlobeViewDlg dialog(host.get(), wxID_ANY, "Globe View Location");
    dialog.latitude = -37.813611;
    dialog.longitude = 144.963056;
    const int code = RunModal(&dialog, [&] {
        // The widest values each field takes must show whole in its width, and then the preset
        // values.
        ExpectTextsShowWhole(&dialog, {{dialog.latitudeField, "-89.999999"},
                                       {dialog.longitudeField, "-359.999999"},
                                       {dialog.altitudeField, "384400"}});
        ExpectTextsShowWhole(&dialog, {{dialog.latitudeField, "-37.813611"},
                                       {dialog.longitudeField, "144.963056"},
                                       {dialog.altitudeField, "35786"}});
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("globe-view-values")));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    // OK keeps the six decimals the field showed.
    EXPECT_DOUBLE_EQ(dialog.longitude, 144.963056);
}
