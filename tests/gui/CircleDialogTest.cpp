// The distance circle dialog: defaults, the distance rule, the viewpoint,
// label position, radials, the line width and the three location pickers.
#include "CircleDialog.h"
#include "BusyCursor.h"
#include "PickerTestSupport.h"
#include "Pointry.h"

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {
// Converts through UTF-8 so that gtest compares and prints message text byte for byte, as the
// multi-line error messages below need.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Runs the control's UI-update handlers before reading the state, so an enabled state that depends
// on field text, such as OK's right after ChangeValue, is recomputed rather than left from the
// last idle pass.
bool Enabled(wxWindow* control)
{
    control->UpdateWindowUI();
    return control->IsEnabled();
}

// SetValue alone sends no event, so the wxEVT_CHECKBOX a user click would raise is built and
// processed by hand; without it the dialog's handler, which copies the box into
// settings.includeRadials at once, would never run.
void Check(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
    event.SetEventObject(box);
    event.SetInt(on);
    box->GetEventHandler()->ProcessEvent(event);
}

// As Check, for a radio button: SetValue raises no event, so a wxEVT_RADIOBUTTON with int 1 is
// processed so the dialog records the choice.
void Choose(wxRadioButton* button)
{
    button->SetValue(true);
    wxCommandEvent event(wxEVT_RADIOBUTTON, button->GetId());
    event.SetEventObject(button);
    event.SetInt(1);
    button->GetEventHandler()->ProcessEvent(event);
}
} // namespace

TEST(CircleDialog, OpensWithItsDefaultsAndReturnsThem)
{
    HostPtr host = MakeHost();
    host->Show();
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    EXPECT_EQ(dialog.settings.colour, wxColour(255, 0, 0));
    EXPECT_EQ(dialog.viewpointLabel, "Use Viewpoint");
    // The two label-position buttons must have consecutive ids, "Label on Circle" first and "Label
    // at Centre" next.
    EXPECT_EQ(dialog.labelAtCentreButton->GetId(), dialog.labelOnCircleButton->GetId() + 1);
    // Room for the Part's text widths, plus the toolkit's frame and padding.
    const int fieldWidth =
        dialog.latitudeField
            ->GetSizeFromTextSize(std::max(dialog.GetTextExtent("Use Viewpoint").x, 90))
            .x;
    // The expected width is the wider of "Use Viewpoint" and 90 pixels, widened by
    // GetSizeFromTextSize; the latitude and distance fields must share it.
    EXPECT_EQ(dialog.latitudeField->GetMinSize().x, fieldWidth);
    EXPECT_EQ(dialog.distanceField->GetMinSize().x, fieldWidth);
    // The x's pad the label's text width; the button is at least that wide, and never under 80
    // pixels.
    EXPECT_GE(dialog.majorCityButton->GetMinSize().x,
              std::max(dialog.GetTextExtent("xxCurrent Point Listxx").x, 80));
    EXPECT_GE(dialog.lineWidthSpin->GetMinSize().x, 70);
    // RunModal runs the lambda while the dialog is modal; clicking OK inside it ends the dialog,
    // and OK's id becomes the returned code.
    const int code = RunModal(&dialog, [&] {
        EXPECT_EQ(dialog.latitudeField->GetValue(), "0");
        EXPECT_EQ(dialog.longitudeField->GetValue(), "0");
        EXPECT_EQ(dialog.distanceField->GetValue(), "1000");
        EXPECT_EQ(dialog.spacingField->GetValue(), "30");
        EXPECT_EQ(dialog.labelField->GetValue(), "");
        EXPECT_TRUE(dialog.labelOnCircleButton->GetValue());
        EXPECT_FALSE(dialog.radialsCheck->GetValue());
        // Radials start off, so their spacing field starts disabled.
        EXPECT_FALSE(Enabled(dialog.spacingField));
        // currentList is left unset, so the Current Point List button has nothing to offer.
        EXPECT_FALSE(Enabled(dialog.pointListButton)) << "no current list";
        EXPECT_TRUE(Enabled(dialog.okButton));
        EXPECT_EQ(dialog.viewpointButton->GetLabel(), "Use Viewpoint");
        EXPECT_TRUE(dialog.lineWidthSpin->IsShown());
        EXPECT_EQ(dialog.colourSwatch->GetBackgroundColour(), wxColour(255, 0, 0));
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("circle-dialog")));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    // The settings are written back only after OK: radius from "1000", spacing 30, the label on
    // the circle, and line width 1.
    EXPECT_DOUBLE_EQ(dialog.settings.radius, 1000);
    EXPECT_EQ(dialog.settings.radialSpacing, 30);
    EXPECT_FALSE(dialog.settings.labelAtCentre);
    EXPECT_EQ(dialog.lineWidth, 1);
}

TEST(CircleDialog, DistanceMustBeAboveZero)
{
    HostPtr host = MakeHost();
    host->Show();
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    ScopedLogRecorder log;
    const int code = RunModal(&dialog, [&] {
        // Zero and a negative distance are both refused; each pass checks OK is disabled and that
        // a forced click is refused.
        for (const char* text : {"0", "-5"}) {
            SCOPED_TRACE(text);
            dialog.distanceField->ChangeValue(text);
            EXPECT_FALSE(Enabled(dialog.okButton));
            // Clearing the log makes each pass see only the error logged by its own OK.
            log.Clear();
            // Even the disabled button's command runs the check, which logs "Invalid Distance!",
            // keeps the dialog open and puts focus on the distance field.
            ClickButton(&dialog, wxID_OK); // as if the disabled button were reached
            PumpEvents();
            EXPECT_TRUE(dialog.IsModal());
            EXPECT_EQ(log.Errors(), std::vector<wxString>{"Invalid Distance!"});
            EXPECT_EQ(wxWindow::FindFocus(), dialog.distanceField);
        }
        dialog.distanceField->ChangeValue("250.5");
        EXPECT_TRUE(Enabled(dialog.okButton));
        // Unreadable text keeps the last value that transferred, and OK says why.
        dialog.distanceField->ChangeValue("abc");
        EXPECT_TRUE(Enabled(dialog.okButton));
        wxString shown;
        // wxTEST_DIALOG expects a message box during the click; CaptureMessage stores its text in
        // shown so the wording can be compared.
        wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
        PumpEvents();
        EXPECT_EQ(Utf8(shown), "Distance: abc is not a number (only digits and one decimal point).\n"
                               "Please enter a number from 0.001 to 20003.931.");
        EXPECT_TRUE(dialog.IsModal());
        // Out-of-range coordinates are named too.
        dialog.distanceField->ChangeValue("12.25");
        dialog.latitudeField->ChangeValue("95");
        wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
        PumpEvents();
        EXPECT_EQ(Utf8(shown),
                  "Latitude: 95 is out of range.\nPlease enter a number from -90 to 90.");
        EXPECT_TRUE(dialog.IsModal());
        dialog.latitudeField->ChangeValue("-12.5");
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    // The typed "12.25" and "-12.5" arrive in settings as numbers once OK succeeds.
    EXPECT_DOUBLE_EQ(dialog.settings.radius, 12.25);
    EXPECT_DOUBLE_EQ(dialog.settings.latitude, -12.5);
}

TEST(CircleDialog, ViewpointButtonCopiesTheLocationAndEmptiesTheLabel)
{
    HostPtr host = MakeHost();
    host->Show();
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    // The viewpoint is set before the dialog is shown, and the button takes "Last Location" as its
    // label when it opens.
    dialog.viewpointLabel = "Last Location";
    dialog.viewpointLatitude = -33.5;
    dialog.viewpointLongitude = 151.25;
    dialog.settings.label = "Old";
    const int code = RunModal(&dialog, [&] {
        EXPECT_EQ(dialog.viewpointButton->GetLabel(), "Last Location");
        dialog.distanceField->ChangeValue("42");
        dialog.latitudeField->ChangeValue("10");
        // The viewpoint click replaces the latitude and longitude and empties the label, but
        // leaves the typed distance.
        ClickButton(&dialog, dialog.viewpointButton->GetId());
        EXPECT_EQ(dialog.latitudeField->GetValue(), "-33.5");
        EXPECT_EQ(dialog.longitudeField->GetValue(), "151.25");
        EXPECT_EQ(dialog.labelField->GetValue(), "");
        EXPECT_EQ(dialog.distanceField->GetValue(), "42") << "typed values are kept";
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog.settings.latitude, -33.5);
    EXPECT_DOUBLE_EQ(dialog.settings.radius, 42);
    // The label "Old" set before opening comes back empty after the viewpoint click.
    EXPECT_EQ(dialog.settings.label, "");
}

TEST(CircleDialog, LabelPositionRadialsAndLineWidth)
{
    HostPtr host = MakeHost();
    host->Show();
    struct Case
    {
        bool atCentreIn;
        int clickAtCentre; // -1 no click, 0 "Label on Circle", 1 "Label at Centre"
        bool atCentreOut;
    } cases[] = {{true, -1, true}, {false, -1, false}, {true, 0, false}, {false, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clickAtCentre);
        CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
        dialog.settings.labelAtCentre = c.atCentreIn;
        const int code = RunModal(&dialog, [&] {
            // The radio buttons open showing settings.labelAtCentre.
            EXPECT_EQ(dialog.labelAtCentreButton->GetValue(), c.atCentreIn);
            if (c.clickAtCentre >= 0)
                Choose(c.clickAtCentre ? dialog.labelAtCentreButton : dialog.labelOnCircleButton);
            ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(code, wxID_OK);
        EXPECT_EQ(dialog.settings.labelAtCentre, c.atCentreOut);
    }

    // Spacing follows the check box; a bad spacing blocks OK only while on.
    CircleDialog radials(host.get(), wxID_ANY, "Add Distance Circle");
    int code = RunModal(&radials, [&] {
        // The handler sets includeRadials as soon as the event arrives, before OK, and enables the
        // spacing field.
        Check(radials.radialsCheck, true);
        EXPECT_TRUE(radials.settings.includeRadials) << "follows the check box at once";
        EXPECT_TRUE(Enabled(radials.spacingField));
        // Zero is below the smallest spacing, 1, so OK must be refused with a message.
        radials.spacingField->ChangeValue("0");
        wxString shown;
        wxTEST_DIALOG(ClickButton(&radials, wxID_OK), CaptureMessage(&shown));
        PumpEvents();
        EXPECT_EQ(Utf8(shown), "Spacing: 0 is out of range.\nPlease enter a whole number of at "
                               "least 1.");
        EXPECT_TRUE(radials.IsModal());
        // Unchecking disables the spacing field; the bad "0" stays in it but is no longer checked.
        Check(radials.radialsCheck, false);
        EXPECT_FALSE(Enabled(radials.spacingField));
        ClickButton(&radials, wxID_OK); // not refused silently by the hidden bad text
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_FALSE(radials.settings.includeRadials);
    // The spacing keeps its default 30: the "0" left in the disabled field is not taken.
    EXPECT_EQ(radials.settings.radialSpacing, 30);

    CircleDialog with(host.get(), wxID_ANY, "Add Distance Circle");
    with.settings.includeRadials = true;
    code = RunModal(&with, [&] {
        EXPECT_TRUE(Enabled(with.spacingField));
        with.spacingField->ChangeValue("15");
        // The spin value is only copied to lineWidth when OK is accepted.
        with.lineWidthSpin->SetValue(5);
        ClickButton(&with, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_TRUE(with.settings.includeRadials);
    EXPECT_EQ(with.settings.radialSpacing, 15);
    EXPECT_EQ(with.lineWidth, 5);

    CircleDialog hidden(host.get(), wxID_ANY, "Add Distance Circle");
    // Set before opening, this hides both the spin control and its label.
    hidden.showLineWidth = false;
    hidden.lineWidth = 3;
    code = RunModal(&hidden, [&] {
        EXPECT_FALSE(hidden.lineWidthSpin->IsShown());
        EXPECT_FALSE(hidden.lineWidthLabel->IsShown());
        ClickButton(&hidden, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(hidden.lineWidth, 3) << "the hidden control's value is still written back";
}

TEST(CircleDialog, ColourChooserStartsFromTheCircleColour)
{
    HostPtr host = MakeHost();
    host->Show();
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    dialog.settings.colour = wxColour(0, 128, 255);
    const int code = RunModal(&dialog, [&] {
        EXPECT_EQ(dialog.colourSwatch->GetBackgroundColour(), wxColour(0, 128, 255));
        // DriveModal answers the colour chooser: it checks the chooser opens on the circle's
        // colour with its full form shown, then cancels it.
        wxTEST_DIALOG(ClickButton(&dialog, dialog.colourButton->GetId()),
                      DriveModal<wxColourDialog>([](wxColourDialog* chooser) {
                          EXPECT_EQ(chooser->GetColourData().GetColour(), wxColour(0, 128, 255));
                          EXPECT_TRUE(chooser->GetColourData().GetChooseFull());
                          return wxID_CANCEL;
                      }));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_EQ(dialog.settings.colour, wxColour(0, 128, 255))
        << "a cancelled choice changes nothing";
}

TEST(CircleDialog, PickersFillCentreAndLabelAndRelayTheirHelpSections)
{
    HostPtr host = MakeHost();
    host->Show();
    // The program folder is pointed at the test data, where Major City finds its city list; the
    // next test uses an empty folder so the list is missing.
    ScopedProgramFolder folder(TestDataPath("locations"));
    Pointry current;
    current.push_back(MapPoint(-12.4634, 130.8456, NoAltitude, MapPointType::Marked, "Darwin, NT",
                               *wxBLUE, AltitudeMode::Absolute));
    // The list's fileName becomes the Current Point List picker's title, in full.
    current.fileName = "/data/trace.pointry";
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    dialog.currentList = &current;
    // Starting folder of the file chooser; after a choice it becomes the chosen file's folder.
    dialog.locationListPath = "/tmp";
    // File choosers are answered without a window: Choose queues a path, Cancel a cancel, and
    // requests() records each title and wildcard asked for.
    ScopedFileChooserAnswers chooser;
    const int code = RunModal(&dialog, [&] {
        EXPECT_TRUE(Enabled(dialog.pointListButton));
        dialog.distanceField->ChangeValue("77");

        // Major City: the city part becomes the label; F1 asks for section 1.
        bool busy = false;
        // NextPicker drives the next CitySelectDlg the dialog opens; Opened() tells whether one
        // appeared.
        NextPicker major([&](CitySelectDlg* picker) {
            // Read inside the picker: the dialog keeps a busy cursor while the Major City picker
            // is open.
            busy = wxIsBusy();
            EXPECT_EQ(picker->GetTitle(), "Select City:");
            EXPECT_EQ(picker->list->GetColumnCount(), 2);
            // While this picker is open helpSelector is 1, so F1 reaches the host as help request
            // 1.
            EXPECT_EQ(dialog.helpSelector, 1);
            PressF1In(picker);
            TakeRow(picker, "Paris");
        });
        ClickButton(&dialog, dialog.majorCityButton->GetId());
        EXPECT_TRUE(major.Opened());
        EXPECT_TRUE(busy) << "the busy cursor lasts until the picker closes";
        EXPECT_FALSE(wxIsBusy());
        // The selector goes back to 0 once the picker closes.
        EXPECT_EQ(dialog.helpSelector, 0);
        // Only the city part of the row becomes the label; the coordinates come from the same row.
        EXPECT_EQ(dialog.labelField->GetValue(), "Paris");
        EXPECT_EQ(dialog.latitudeField->GetValue(), "48.8566");
        EXPECT_EQ(dialog.longitudeField->GetValue(), "2.3522");
        EXPECT_EQ(dialog.distanceField->GetValue(), "77");

        // From File: the whole label; F1 asks for section 2.
        chooser.Choose(TestDataPath("locations/stations.txt"));
        NextPicker file([&](CitySelectDlg* picker) {
            // A list read from a file is titled with the file's name alone.
            EXPECT_EQ(picker->GetTitle(), "Select Location : stations.txt");
            EXPECT_EQ(picker->list->GetItemCount(), 2);
            PressF1In(picker);
            TakeRow(picker, "Melbourne, VIC");
        });
        ClickButton(&dialog, dialog.fromFileButton->GetId());
        EXPECT_TRUE(file.Opened());
        ASSERT_EQ(chooser.requests().size(), 1u);
        EXPECT_EQ(chooser.requests()[0].title, "Choose a Location List file:");
        EXPECT_EQ(chooser.requests()[0].wildcard, PointListOpenWildcard);
        // The chosen file's folder is kept, so the next chooser starts there.
        EXPECT_EQ(dialog.locationListPath, TestDataPath("locations"));
        // From a file the whole label, country and all, is taken.
        EXPECT_EQ(dialog.labelField->GetValue(), "Melbourne, VIC");
        EXPECT_EQ(dialog.latitudeField->GetValue(), "-37.8136");

        // A cancelled chooser, and a cancelled picker, change nothing.
        chooser.Cancel();
        NextPicker none([](CitySelectDlg* picker) { ClickButton(picker, wxID_CANCEL); });
        ClickButton(&dialog, dialog.fromFileButton->GetId());
        // With the chooser cancelled no picker opens at all.
        EXPECT_FALSE(none.Opened());
        chooser.Choose(TestDataPath("locations/stations.txt"));
        // Esc closes the picker with nothing taken, so the fields keep Melbourne.
        NextPicker cancelled([](CitySelectDlg* picker) { SendCharHook(picker, WXK_ESCAPE); });
        ClickButton(&dialog, dialog.fromFileButton->GetId());
        EXPECT_TRUE(cancelled.Opened());
        EXPECT_EQ(dialog.labelField->GetValue(), "Melbourne, VIC");

        // Current Point List: the caller's own list; F1 gives the host's topic.
        NextPicker own([&](CitySelectDlg* picker) {
            // The picker is handed the caller's own list pointer, and its title uses the list's
            // full fileName.
            EXPECT_EQ(picker->points, &current);
            EXPECT_EQ(picker->GetTitle(), "Select Location : /data/trace.pointry");
            // No busy cursor is held for the current list.
            EXPECT_FALSE(wxIsBusy());
            PressF1In(picker);
            TakeRow(picker, "Darwin, NT");
        });
        ClickButton(&dialog, dialog.pointListButton->GetId());
        EXPECT_TRUE(own.Opened());
        EXPECT_EQ(dialog.labelField->GetValue(), "Darwin, NT");

        // F1 in the dialog itself, with helpSelector 0, asks for topic 0.
        PressF1In(&dialog);
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    // Requests in order: 1 from the Major City picker, 2 from the file picker, 0 from the
    // current-list picker, 0 from the dialog; the cancelled pickers pressed no F1.
    EXPECT_EQ(host->helpRequests, (std::vector<int>{1, 2, 0, 0}));
    EXPECT_EQ(dialog.settings.label, "Darwin, NT");
    EXPECT_DOUBLE_EQ(dialog.settings.latitude, -12.4634);
    // After OK the last pick, Darwin, is in settings with the distance typed earlier.
    EXPECT_DOUBLE_EQ(dialog.settings.radius, 77);
}

TEST(CircleDialog, MissingCityListAndEmptyCurrentListDoNothing)
{
    HostPtr host = MakeHost();
    host->Show();
    TempDir empty;
    // An empty program folder leaves Major City without a city list.
    ScopedProgramFolder folder(empty.path());
    Pointry current;
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    dialog.currentList = &current;
    dialog.settings.label = "Here";
    ScopedLogRecorder log;
    const int code = RunModal(&dialog, [&] {
        // An empty current list disables its button just as a missing one does.
        EXPECT_FALSE(Enabled(dialog.pointListButton)) << "an empty list";
        NextPicker none([](CitySelectDlg* picker) { ClickButton(picker, wxID_CANCEL); });
        ClickButton(&dialog, dialog.majorCityButton->GetId());
        ClickButton(&dialog, dialog.pointListButton->GetId());
        // Neither the missing city list nor the empty current list opens a picker.
        EXPECT_FALSE(none.Opened());
        EXPECT_EQ(dialog.labelField->GetValue(), "Here");
        ClickButton(&dialog, wxID_CANCEL);
    });
    EXPECT_EQ(code, wxID_CANCEL);
    // Nothing is logged as an error for the missing list.
    EXPECT_TRUE(log.Errors().empty());
}

TEST(CircleDialog, AsTheMainWindowOpensItEveryTextFits)
{
    HostPtr host = MakeHost();
    host->Show();
    CircleDialog dialog(host.get(), wxID_ANY, "Add Distance Circle");
    dialog.showLineWidth = false;
    dialog.viewpointLabel = "Last Location";
    dialog.settings.latitude = -37.813611;
    dialog.settings.longitude = 144.963056;
    dialog.settings.radius = 20003.931; // the largest circle on the Earth
    dialog.settings.includeRadials = true;
    const int code = RunModal(&dialog, [&] {
        // Without the line width, the Colour button starts its group as the
        // check box starts the next one: no empty band where the control was.
        EXPECT_EQ(dialog.colourButton->GetPosition().x, dialog.radialsCheck->GetPosition().x);
        for (wxButton* button :
             {dialog.viewpointButton, dialog.majorCityButton, dialog.pointListButton,
              dialog.fromFileButton, dialog.colourButton}) {
            SCOPED_TRACE(Utf8(button->GetLabel()));
            // Each button is at least its best size, so no label is clipped.
            EXPECT_GE(button->GetSize().x, button->GetBestSize().x)
                << "the label has the toolkit's padding";
        }
        EXPECT_EQ(dialog.viewpointButton->GetLabel(), "Last Location");
        // Each field is filled with the widest text it must hold and must show it whole; the
        // second call checks the actual values as well.
        ExpectTextsShowWhole(&dialog, {{dialog.latitudeField, "-89.999999"},
                                       {dialog.longitudeField, "-359.999999"},
                                       {dialog.distanceField, "20003.931"},
                                       {dialog.spacingField, "360"}});
        ExpectTextsShowWhole(
            &dialog, {{dialog.latitudeField, "-37.813611"}, {dialog.longitudeField, "144.963056"}});
        SettleForScreenshot();
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("circle-dialog-main-window")));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog.settings.latitude, -37.813611);
    // The coordinates given before opening come back unchanged after OK.
    EXPECT_DOUBLE_EQ(dialog.settings.longitude, 144.963056);
}
