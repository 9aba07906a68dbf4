// The label and map point dialog in its three modes, OK enabling, the point
// type and the two location pickers.
#include "LabelDlg.h"
#include "BusyCursor.h"
#include "PickerTestSupport.h"

#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace {
// Converts through UTF-8 so the captured box text compares with a std::string literal.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// UpdateWindowUI runs the button's update-UI handling at once. The result then follows the fields
// as they are now, not as of the next idle event.
bool OkEnabled(LabelDlg& dialog)
{
    dialog.okButton->UpdateWindowUI();
    return dialog.okButton->IsEnabled();
}
} // namespace

TEST(LabelDlg, ThreeModes)
{
    HostPtr host = MakeHost();
    host->Show();
    // One row per mode: the two flags, the title expected, and which controls are editable or
    // shown. The "both flags" row expects exactly what sync-point mode does.
    struct Case
    {
        const char* name;
        bool sync, last;
        const char* title;
        bool labelEditable, positionEditable, pickersShown, typeShown;
    } cases[] = {
        {"plain", false, false, "New Map Point", true, true, true, true},
        {"sync-point", true, false, "Select Map Sync Point", false, true, true, false},
        {"label-last", false, true, "Label Last Point", true, false, false, true},
        {"both flags", true, true, "Select Map Sync Point", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The title passed in is the plain one; the checks expect the dialog to replace it in the
        // other modes.
        LabelDlg dialog(host.get(), wxID_ANY, "New Map Point");
        dialog.syncPointMode = c.sync;
        dialog.labelLastMode = c.last;
        dialog.latitude = -33.865;
        dialog.longitude = 151.2094;
        // A sync point starts without a label, so its OK starts disabled; the other rows start
        // with one.
        dialog.label = c.sync ? "" : "Old label";
        dialog.isMarker = false;
        // The lambda runs while the dialog is modal; RunModal returns the code the dialog ended
        // with.
        const int code = RunModal(&dialog, [&] {
            EXPECT_EQ(dialog.GetTitle(), c.title);
            EXPECT_EQ(dialog.labelField->IsEnabled(), c.labelEditable);
            EXPECT_EQ(dialog.latitudeField->IsEnabled(), c.positionEditable);
            EXPECT_EQ(dialog.longitudeField->IsEnabled(), c.positionEditable);
            EXPECT_EQ(dialog.majorCityButton->IsShown(), c.pickersShown);
            EXPECT_EQ(dialog.fromFileButton->IsShown(), c.pickersShown);
            EXPECT_EQ(dialog.pointTypeBox->IsShown(), c.typeShown);
            EXPECT_EQ(dialog.markerButton->IsShown(), c.typeShown);
            EXPECT_TRUE(dialog.waypointButton->GetValue()) << "isMarker false at opening";
            // -33.865 is expected back as given, with no trailing zeros.
            EXPECT_EQ(dialog.latitudeField->GetValue(), "-33.865");
            EXPECT_EQ(OkEnabled(dialog), !c.sync) << "OK needs a label";
            SettleForScreenshot();
            EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath(wxString("label-") + c.name)));
            // Sync rows end here with Cancel, since their label field is disabled.
            if (c.sync) {
                ClickButton(&dialog, wxID_CANCEL);
                return;
            }
            // ChangeValue sends no text event, but OkEnabled forces the update. So the empty label
            // disables OK and "N" enables it again.
            dialog.labelField->ChangeValue("");
            EXPECT_FALSE(OkEnabled(dialog));
            dialog.labelField->ChangeValue("N");
            EXPECT_TRUE(OkEnabled(dialog));
            // The marker radio is switched on just before OK, so isMarker must follow the radio
            // chosen at OK, not the value it had at opening.
            dialog.markerButton->SetValue(true);
            ClickButton(&dialog, wxID_OK);
        });
        if (c.sync) {
            EXPECT_EQ(code, wxID_CANCEL);
            continue;
        }
        EXPECT_EQ(code, wxID_OK);
        EXPECT_EQ(dialog.label, "N");
        EXPECT_TRUE(dialog.isMarker) << "the radio selected at OK";
        EXPECT_DOUBLE_EQ(dialog.latitude, -33.865);
    }
}

TEST(LabelDlg, SyncPointTakesItsLabelFromAMajorCity)
{
    HostPtr host = MakeHost();
    host->Show();
    // The program folder points at the test data's locations folder, where the major-city list is
    // looked for.
    ScopedProgramFolder folder(TestDataPath("locations"));
    LabelDlg dialog(host.get(), wxID_ANY, "New Map Point");
    dialog.syncPointMode = true;
    const int code = RunModal(&dialog, [&] {
        EXPECT_FALSE(OkEnabled(dialog));
        // Starts true, so the check after the click fails if the picker callback never ran.
        bool busy = true;
        // Drives the next city picker that opens. It records whether the busy cursor is still on,
        // presses F1 in the picker and takes the Zagreb row.
        NextPicker major([&](CitySelectDlg* picker) {
            busy = wxIsBusy();
            EXPECT_EQ(picker->list->GetColumnCount(), 2);
            PressF1In(picker);
            TakeRow(picker, "Zagreb");
        });
        ClickButton(&dialog, dialog.majorCityButton->GetId());
        EXPECT_TRUE(major.Opened());
        EXPECT_FALSE(busy) << "the busy cursor ends once the list has loaded";
        EXPECT_FALSE(wxIsBusy());
        EXPECT_EQ(dialog.labelField->GetValue(), "Zagreb") << "the city part only";
        EXPECT_EQ(dialog.latitudeField->GetValue(), "45.815");
        EXPECT_TRUE(OkEnabled(dialog));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.label, "Zagreb");
    EXPECT_DOUBLE_EQ(dialog.latitude, 45.815);
    EXPECT_DOUBLE_EQ(dialog.longitude, 15.9819);
    // The single help request comes from F1 in the city picker.
    EXPECT_EQ(host->helpRequests, std::vector<int>{1});
}

TEST(LabelDlg, LocationFileGivesTheWholeLabelAndCancelChangesNothing)
{
    HostPtr host = MakeHost();
    host->Show();
    TempDir empty;
    // With no city list in the folder, the major-city button is expected to open no picker.
    ScopedProgramFolder folder(empty.path()); // no majorcities.txt
    LabelDlg dialog(host.get(), wxID_ANY, "New Map Point");
    dialog.label = "typed";
    ScopedFileChooserAnswers chooser;
    const int code = RunModal(&dialog, [&] {
        NextPicker none([](CitySelectDlg* picker) { ClickButton(picker, wxID_CANCEL); });
        ClickButton(&dialog, dialog.majorCityButton->GetId());
        // The first from-file chooser is cancelled, so the label given before stays.
        chooser.Cancel();
        ClickButton(&dialog, dialog.fromFileButton->GetId());
        EXPECT_FALSE(none.Opened());
        EXPECT_EQ(dialog.labelField->GetValue(), "typed");

        chooser.Choose(TestDataPath("locations/stations.txt"));
        NextPicker file([&](CitySelectDlg* picker) {
            EXPECT_EQ(picker->GetTitle(), "Select Location : stations.txt");
            // helpSelector is 2 while the file picker is open and 0 again after it. F1 in the
            // picker and then in the dialog is why the host sees {2, 0}.
            EXPECT_EQ(dialog.helpSelector, 2);
            PressF1In(picker);
            TakeRow(picker, "Melbourne, VIC");
        });
        ClickButton(&dialog, dialog.fromFileButton->GetId());
        EXPECT_TRUE(file.Opened());
        EXPECT_EQ(dialog.helpSelector, 0);
        EXPECT_EQ(dialog.labelField->GetValue(), "Melbourne, VIC");
        PressF1In(&dialog);
        // A latitude out of range is named, not refused silently.
        dialog.latitudeField->ChangeValue("95");
        wxString shown;
        wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
        PumpEvents();
        EXPECT_EQ(Utf8(shown),
                  "Latitude: 95 is out of range.\nPlease enter a number from -90 to 90.");
        EXPECT_TRUE(dialog.IsModal());
        dialog.latitudeField->ChangeValue("-37.8136");
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.label, "Melbourne, VIC");
    EXPECT_DOUBLE_EQ(dialog.longitude, 144.9631);
    // The list folder kept is the folder of the chosen file.
    EXPECT_EQ(dialog.locationListPath, TestDataPath("locations"));
    EXPECT_EQ(host->helpRequests, (std::vector<int>{2, 0}));
}

TEST(LabelDlg, FieldsShowSixDecimalCoordinatesWhole)
{
    HostPtr host = MakeHost();
    host->Show();
    LabelDlg dialog(host.get(), wxID_ANY, "New Map Point");
    dialog.label = "Melbourne";
    const int code = RunModal(&dialog, [&] {
        // The widest values the fields must show unclipped: six decimals, a minus sign and, for
        // longitude, three whole digits.
        ExpectTextsShowWhole(&dialog, {{dialog.latitudeField, "-89.999999"},
                                       {dialog.longitudeField, "-359.999999"}});
        ExpectTextsShowWhole(
            &dialog, {{dialog.latitudeField, "-37.813611"}, {dialog.longitudeField, "144.963056"}});
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("label-values")));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    // The latitude read at OK is the last value shown in the field.
    EXPECT_DOUBLE_EQ(dialog.latitude, -37.813611);
}

// A last point read from another program's file can lie outside the fields'
// ranges: its disabled fields show it, keep it exactly, and never block OK.
TEST(LabelDlg, LabelLastAcceptsOkWithOutOfRangePosition)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        double latitude, longitude;
    } cases[] = {{95.5, 12.25}, {-33.865, 400.123}, {-1e6, 1e6}, {45.1234567891, -181.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latitude);
        LabelDlg dialog(host.get(), wxID_ANY, "New Map Point");
        dialog.labelLastMode = true;
        dialog.latitude = c.latitude;
        dialog.longitude = c.longitude;
        dialog.label = "Track end";
        const int code = RunModal(&dialog, [&] {
            EXPECT_FALSE(dialog.latitudeField->IsEnabled());
            dialog.labelField->ChangeValue("Summit");
            ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(code, wxID_OK) << "OK is accepted at once, without a message";
        EXPECT_EQ(dialog.label, "Summit");
        // EXPECT_EQ, not EXPECT_DOUBLE_EQ: the positions must come back exactly, never rounded to
        // what the disabled fields display.
        EXPECT_EQ(dialog.latitude, c.latitude);
        EXPECT_EQ(dialog.longitude, c.longitude);
    }
}
