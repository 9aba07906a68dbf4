// The AMG entry dialog against PROJ's cs2cs on AGD66, AGD84 and GDA94.
#include "AMGEntryDlg.h"
#include "CWorld.h"
#include "DialogCommon.h"
#include "DialogTestSupport.h"
#include "NumericHelpers.h"

#include <gtest/gtest.h>

#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
// One row of the reference file: a datum code compared against AGD66 and AGD84, the grid position,
// and the latitude and longitude in degrees that the dialog must produce from it.
struct Reference
{
    int datum;
    // Kept as text: the zone goes into its field unchanged, and easting and northing are rounded
    // by the test to a tenth before they are typed in.
    std::string zone, easting, northing;
    double latitude, longitude;
};

// Reads amg_reference.txt line by line, skips empty lines and lines starting with '#', and parses
// six whitespace-separated fields per row. If the file is missing, the result is empty, and the
// row count asserted by the conversion test stops it.
std::vector<Reference> ReadReference()
{
    std::vector<Reference> rows;
    std::ifstream in(TestDataPath("amg_reference.txt").ToStdString());
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        // The classic locale makes the full stop the decimal point, whatever locale the test
        // process runs under.
        fields.imbue(std::locale::classic());
        Reference row;
        fields >> row.datum >> row.zone >> row.easting >> row.northing >> row.latitude >>
            row.longitude;
        // Each row is pushed without checking the stream's state.
        rows.push_back(row);
    }
    return rows;
}

// Any datum code other than AGD66 or AGD84 selects the GDA94 button.
wxRadioButton* DatumButton(AMGEntryDlg& dialog, int datum)
{
    return datum == AGD66   ? dialog.agd66Button
           : datum == AGD84 ? dialog.agd84Button
                            : dialog.gda94Button;
}
} // namespace

// A fresh dialog shows zeros with GDA94 chosen and OK as the default button. Pressing OK with zone
// 0 raises a message box, keeps the dialog modal, moves focus to the zone field and leaves result
// at 0.
TEST(AMGEntryDlg, OpensWithZerosOnGda94AndRefusesZoneZero)
{
    HostPtr host = MakeHost();
    host->Show();
    AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
    dialog.singlePoint = true;
    // Records log output so the test can check that nothing was logged, which a conversion attempt
    // would do.
    ScopedLogRecorder log;
    const int code = RunModal(&dialog, [&] {
        EXPECT_EQ(dialog.zoneField->GetValue(), "0");
        EXPECT_EQ(dialog.eastingField->GetValue(), "0");
        EXPECT_EQ(dialog.northingField->GetValue(), "0");
        EXPECT_TRUE(dialog.gda94Button->GetValue());
        EXPECT_TRUE(dialog.okButton->IsShown());
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.okButton);
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("amg-entry")));
        // The zero the dialog opens with is no typing of the user's: no note
        // about it comes with the focus, only the box at OK.
        dialog.zoneField->SetFocus();
        PumpEvents();
        EXPECT_EQ(ShownFieldHint(), "");
        // There is no zone 0: the zone is named as the wrong value.
        wxString shown;
        // wxTEST_DIALOG answers the message box that OK raises and stores its text in shown, so
        // the modal box does not block the test.
        wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
        PumpEvents();
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(shown, "Zone: 0 is out of range.\nPlease enter a whole number from 1 to 60.");
        EXPECT_EQ(wxWindow::FindFocus(), dialog.zoneField);
        EXPECT_TRUE(log.Messages().empty()) << "nothing was converted";
        EXPECT_EQ(dialog.result, 0);
        // Cancel ends the modal loop. The datum read afterwards is still GDA94, the choice the
        // dialog opened with.
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(dialog.datum, GDA94);
}

TEST(AMGEntryDlg, ConvertsAsPROJDoesOnEveryDatum)
{
    const std::vector<Reference> rows = ReadReference();
    // A missing or partly read reference file stops the test here instead of passing on fewer
    // rows.
    ASSERT_EQ(rows.size(), 18u);
    HostPtr host = MakeHost();
    host->Show();
    for (const Reference& row : rows) {
        SCOPED_TRACE(std::to_string(row.datum) + " " + row.zone + " " + row.easting + " " +
                     row.northing);
        // A new dialog for each row, so no field, datum or result carries over from the previous
        // row.
        AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
        dialog.singlePoint = true;
        ScopedLogRecorder log;
        // The fields take a tenth of a metre: the reference rounded to it.
        const auto tenth = [](const std::string& metres) {
            double value = 0;
            std::istringstream in(metres);
            in.imbue(std::locale::classic());
            in >> value;
            return FormatFixed(value, 1);
        };
        const int code = RunModal(&dialog, [&] {
            // ChangeValue sets the text without sending a text-changed event; the dialog reads the
            // fields only when OK is pressed.
            dialog.zoneField->ChangeValue(row.zone);
            dialog.eastingField->ChangeValue(tenth(row.easting));
            dialog.northingField->ChangeValue(tenth(row.northing));
            DatumButton(dialog, row.datum)->SetValue(true);
            ClickButton(&dialog, wxID_OK);
        });
        // ASSERT, so the coordinate checks are not run on a dialog that did not end with OK.
        ASSERT_EQ(code, wxID_OK);
        EXPECT_EQ(dialog.result, 1);
        EXPECT_EQ(dialog.datum, row.datum);
        // Within 1e-6 degrees (about 10 cm): the rounding to a tenth moves the
        // point up to 7 cm, and the shift is the abridged Molodensky form,
        // PROJ's the full geocentric translation (2 cm).
        EXPECT_NEAR(dialog.latitude, row.latitude, 1e-6);
        EXPECT_NEAR(dialog.longitude, row.longitude, 1e-6);
        // A successful conversion logs nothing at all, not even an informational entry.
        EXPECT_TRUE(log.entries().empty());
    }
}

// Easting 10000000 in zone 55 on AGD66 has no position. The conversion fails with a logged
// message, the dialog stays open and the fields keep what was typed. Valid values on GDA94 then
// convert in the same dialog.
TEST(AMGEntryDlg, ImpossiblePositionKeepsTheDialogOpenWithItsFields)
{
    HostPtr host = MakeHost();
    host->Show();
    AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
    ScopedLogRecorder log;
    const int code = RunModal(&dialog, [&] {
        dialog.zoneField->ChangeValue("55");
        dialog.eastingField->ChangeValue("10000000");
        dialog.northingField->ChangeValue("5000000");
        dialog.agd66Button->SetValue(true);
        ClickButton(&dialog, wxID_OK);
        PumpEvents();
        EXPECT_TRUE(dialog.IsModal());
        EXPECT_EQ(dialog.eastingField->GetValue(), "10000000") << "fields as typed";
        // The exact log text, including its trailing newline.
        EXPECT_EQ(log.Messages(), std::vector<wxString>{"Invalid AMG Coordinates.\n"});
        // Corrected, the same dialog converts.
        dialog.eastingField->ChangeValue("273741.3");
        dialog.northingField->ChangeValue("5796489.8");
        dialog.gda94Button->SetValue(true);
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.result, 1);
    // Expected result for zone 55, easting 273741.3, northing 5796489.8 on GDA94.
    EXPECT_NEAR(dialog.latitude, -37.951033, 1e-6);
    EXPECT_NEAR(dialog.longitude, 144.424868, 1e-6);
}

// Table-driven. Each case first refills all three fields with a valid position and then spoils
// one. The message must therefore come from that field, and focus must land on it.
TEST(AMGEntryDlg, WrongFieldIsNamedNotConverted)
{
    HostPtr host = MakeHost();
    host->Show();
    AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
    ScopedLogRecorder log;
    struct Case
    {
        // A pointer to member, so one table covers zone, easting and northing fields alike.
        wxTextCtrl* AMGEntryDlg::*field;
        const char* text;
        const char* message;
    } cases[] = {
        {&AMGEntryDlg::zoneField, "", "Zone is empty.\nPlease enter a whole number from 1 to 60."},
        {&AMGEntryDlg::zoneField, "5.5",
         "Zone: 5.5 is not a whole number.\nPlease enter a whole number from 1 to 60."},
        {&AMGEntryDlg::zoneField, "Nan",
         "Zone: Nan is not a number (only digits: a whole number).\nPlease enter a whole number "
         "from 1 to 60."},
        // No zone outside 1 to 60 exists: such a zone gave longitudes off the
        // Earth (zone 0: -183) or only "Invalid AMG Coordinates.".
        {&AMGEntryDlg::zoneField, "0",
         "Zone: 0 is out of range.\nPlease enter a whole number from 1 to 60."},
        {&AMGEntryDlg::zoneField, "-5",
         "Zone: -5 is out of range.\nPlease enter a whole number from 1 to 60."},
        {&AMGEntryDlg::zoneField, "61",
         "Zone: 61 is out of range.\nPlease enter a whole number from 1 to 60."},
        {&AMGEntryDlg::zoneField, "99",
         "Zone: 99 is out of range.\nPlease enter a whole number from 1 to 60."},
        {&AMGEntryDlg::eastingField, "27x",
         "Easting: 27x is not a number (only digits, a minus sign and one decimal point).\n"
         "Please enter a number."},
        // Set or pasted text obeys the typing rules.
        {&AMGEntryDlg::eastingField, "500.000",
         "Easting: 500.000 could mean 500000 or 500: type the one meant (500000 or 500).\nPlease "
         "enter a number."},
        {&AMGEntryDlg::eastingField, "500,000",
         "Easting: 500,000 could mean 500000 or 500: type it without a thousands separator and "
         "with a full stop as decimal point (500000 or 500).\nPlease enter a number."},
        {&AMGEntryDlg::northingField, "", "Northing is empty.\nPlease enter a number."},
    };
    const int code = RunModal(&dialog, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.message);
            dialog.zoneField->ChangeValue("55");
            dialog.eastingField->ChangeValue("273741.3");
            dialog.northingField->ChangeValue("5796489.8");
            (dialog.*c.field)->ChangeValue(c.text);
            wxString shown;
            wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
            PumpEvents();
            // Compared as UTF-8 std::string, so a mismatch prints both messages in a readable
            // form.
            EXPECT_EQ(std::string(shown.utf8_str()), c.message);
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_EQ(dialog.result, 0);
            EXPECT_EQ(wxWindow::FindFocus(), dialog.*c.field);
        }
        // All cases were rejected before conversion, so the whole table leaves the log empty.
        EXPECT_TRUE(log.Messages().empty()) << "nothing was converted";
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
}

// Without a shown dialog: the zone field is at least 30 px wide and fits three digits. The easting
// field is at least 60 px. The northing field fits eight digits. A minimum height of -1 leaves the
// default height.
TEST(AMGEntryDlg, EscapeQueuesCancelAndFieldsHaveTheirMinimumWidths)
{
    HostPtr host = MakeHost();
    host->Show();
    AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
    EXPECT_GE(dialog.zoneField->GetMinSize().x, 30);
    EXPECT_GE(dialog.zoneField->GetMinSize().x,
              dialog.zoneField->GetSizeFromTextSize(dialog.GetTextExtent("888").x).x);
    EXPECT_GE(dialog.eastingField->GetMinSize().x, 60);
    EXPECT_GE(dialog.northingField->GetMinSize().x,
              dialog.northingField->GetSizeFromTextSize(dialog.GetTextExtent("88888888").x).x);
    EXPECT_EQ(dialog.zoneField->GetMinSize().y, -1);
    EXPECT_EQ(dialog.okButton->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    const int code = RunModal(&dialog, [&] {
        // Esc is handled by the dialog: the hook must return false and the dialog is still modal
        // right after. The cancel arrives later from the event queue, so the code is wxID_CANCEL.
        EXPECT_FALSE(SendCharHook(&dialog, WXK_ESCAPE)) << "the dialog maps Esc itself";
        EXPECT_TRUE(dialog.IsModal()) << "the cancel command is queued";
    });
    EXPECT_EQ(code, wxID_CANCEL);
    EXPECT_EQ(dialog.result, 0);
}

TEST(AMGEntryDlg, FieldsShowTheirLongestValuesWhole)
{
    HostPtr host = MakeHost();
    host->Show();
    AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
    const int code = RunModal(&dialog, [&] {
        // The widest values expected (a six-digit easting and a seven-digit northing with one
        // decimal) must fit without clipping, followed by a typical position.
        ExpectTextsShowWhole(&dialog, {{dialog.zoneField, "55"},
                                       {dialog.eastingField, "833978.6"},
                                       {dialog.northingField, "9999999.9"}});
        ExpectTextsShowWhole(&dialog, {{dialog.zoneField, "55"},
                                       {dialog.eastingField, "273741.3"},
                                       {dialog.northingField, "5796489.8"}});
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("amg-entry-values")));
        // OK takes the last values set, so zone and northing below are 55 and 5796489.8.
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.zone, 55);
    EXPECT_DOUBLE_EQ(dialog.northing, 5796489.8);
}

// Easting 500000 lies on the zone's central meridian, at 6·zone − 183 degrees: zone 1 gives −177
// and zone 60 gives 177, the two ends of the accepted range.
TEST(AMGEntryDlg, FirstAndLastZonesConvert)
{
    HostPtr host = MakeHost();
    host->Show();
    for (const auto& [zone, longitude] :
         {std::pair<const char*, double>{"1", -177}, std::pair<const char*, double>{"60", 177}}) {
        SCOPED_TRACE(zone);
        // No datum button is set, so the conversion uses GDA94, the dialog's default.
        AMGEntryDlg dialog(host.get(), wxID_ANY, "Enter AMG Coordinates");
        const int code = RunModal(&dialog, [&] {
            dialog.zoneField->ChangeValue(zone);
            dialog.eastingField->ChangeValue("500000");
            dialog.northingField->ChangeValue("5000000");
            ClickButton(&dialog, wxID_OK);
        });
        ASSERT_EQ(code, wxID_OK);
        EXPECT_NEAR(dialog.longitude, longitude, 1e-6) << "on the zone's central meridian";
    }
}
