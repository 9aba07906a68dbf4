// Number fields of the main window and the dialogs under real keys and the
// clipboard: each field gives the number the user wrote or none, and its
// commit refuses every other text with a box that names the field, the focus
// back in the field, nothing added and the dialog still open.
#include "AMGEntryDlg.h"
#include "BusyCursor.h"
#include "CircleDialog.h"
#include "DialogCommon.h"
#include "GlobeViewDlg.h"
#include "LabelDlg.h"
#include "MainFrameTraceSupport.h"
#include "NativeToolkit.h"
#include "ShownModalSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace {
// Real key presses for each character of a text, as a keyboard with a key
// for each gives them (a degree sign or a double quote on a key of its own,
// as on many European keyboards; '\n' is Return), all sent at once: the
// characters are put on unused key codes of the display while they live.
class CharacterKeys
{
public:
    // Binds each distinct character of the text to a key code that has no symbol, searching from
    // the highest code downward, and keeps those bindings until destruction. With no display, keys
    // stays empty and every Type returns false.
    explicit CharacterKeys(const wxString& text)
    {
        display = shown::XDisplay();
        if (!display)
            return;
        int first = 0, last = 0;
        native::XDisplayKeycodes(display, &first, &last);
        int perCode = 0;
        // One snapshot of the whole map, perCode symbols per key code, read as map[(code - first)
        // * perCode + k]. It is never refreshed, so codes bound below still look free in it.
        unsigned long* map = native::XGetKeyboardMapping(display, static_cast<unsigned char>(first),
                                                         last - first + 1, &perCode);
        if (!map)
            return;
        // Only moves down, so a code bound for one character is never handed to another, even
        // though the snapshot still shows it empty.
        int next = last;
        for (const wxUniChar c : text) {
            // Repeated characters share one key: the table's texts repeat '1', ',' and '5' many
            // times, yet each gets one code.
            if (keys.count(c))
                continue;
            // A key code with no symbol, from the top.
            while (next >= first) {
                bool unused = true;
                for (int k = 0; k < perCode; ++k)
                    unused = unused && map[(next - first) * perCode + k] == 0;
                if (unused)
                    break;
                --next;
            }
            // No free code left: the remaining characters stay without a key, and Type then
            // returns false for any text holding them.
            if (next < first)
                break;
            const unsigned long code = c.GetValue();
            // Latin-1 keysyms equal their code point, so '°' (0xB0) and '"' (0x22) bind to
            // themselves. Beyond 0xFF the X11 Unicode keysym is the code point ORed with
            // 0x01000000. '\n' gets the Return keysym so a typed newline presses Return.
            unsigned long symbol = code == '\n'   ? 0xff0d /* Return */
                                   : code < 0x100 ? code
                                                  : 0x01000000 | code;
            native::XChangeKeyboardMapping(display, next, 1, &symbol, 1);
            // Records the code, then moves next below it for the next character.
            keys[c] = next--;
        }
        native::XFree(map);
        // Flushes the mapping changes to the server before the wait below begins.
        native::XSync(display, 0);
        // The toolkit reads the new keyboard map.
        const wxLongLong until = wxGetLocalTimeMillis() + 300;
        while (wxGetLocalTimeMillis() < until)
            PumpEvents();
    }
    // Resets each borrowed code to no symbol, returning those codes to the state the constructor
    // found them in. With no display, keys is empty and the loop does nothing.
    ~CharacterKeys()
    {
        for (const auto& [c, code] : keys) {
            unsigned long none = 0;
            native::XChangeKeyboardMapping(display, code, 1, &none, 1);
        }
        if (display)
            native::XSync(display, 0);
        PumpEvents();
    }
    // Sends a press and a release for each character, in order. It returns false at the first
    // character that has no key, after the earlier characters have already been sent.
    bool Type(const wxString& text) const
    {
        if (!display)
            return false;
        for (const wxUniChar c : text) {
            const auto key = keys.find(c);
            if (key == keys.end())
                return false;
            native::XTestFakeKeyEvent(display, key->second, 1, 0);
            native::XTestFakeKeyEvent(display, key->second, 0, 0);
        }
        native::XSync(display, 0);
        return true;
    }

private:
    // From shown::XDisplay; null when there is no display, which Type reports as false.
    void* display = nullptr;
    // Character to the key code bound to it, filled only by the constructor.
    std::map<wxUniChar, int> keys;
};

// The field focused, empty, with the pointer resting over it.
void Enter(wxTextCtrl* field)
{
    // ChangeValue clears the field without a text-change event, so clearing does not itself judge
    // the text.
    field->ChangeValue(wxEmptyString);
    field->SetFocus();
    PumpEvents();
    wxUIActionSimulator sim;
    // Five pixels in from the field's top-left corner, which lies inside the field.
    sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(5, 5));
    PumpEvents();
}

// Real keys into a field.
void TypeInto(wxTextCtrl* field, const wxString& text, const CharacterKeys& keys)
{
    Enter(field);
    // A fatal failure here ends only this helper; the caller still goes on to its commit.
    ASSERT_TRUE(keys.Type(text)) << "no key for a character";
    // The text must arrive whole, character for character; a dropped or doubled key fails here
    // with what did arrive.
    EXPECT_TRUE(WaitUntil([&] { return field->GetValue() == text; }, 5000))
        << "typed: " << field->GetValue();
}

// The text through the clipboard, pasted with Ctrl+V.
void PasteInto(wxTextCtrl* field, const wxString& text)
{
    Enter(field);
    // The clipboard takes the data object, and closing it lets the paste below read the text.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    wxUIActionSimulator sim;
    // Ctrl+V goes to the field that Enter focused.
    sim.Char('v', wxMOD_CONTROL);
    EXPECT_TRUE(WaitUntil([&] { return field->GetValue() == text; }, 5000))
        << "pasted: " << field->GetValue();
}

// Return to whichever window has the focus; in a dialog field this is the OK by Enter.
void PressEnter()
{
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    PumpEvents();
}

void ClickOn(wxWindow* window)
{
    wxUIActionSimulator sim;
    // Pumping between the move and the click lets the pointer's new place be seen before the
    // button goes down.
    sim.MouseMove(window->GetScreenRect().GetPosition() + window->GetSize() / 2);
    PumpEvents();
    sim.MouseClick();
    PumpEvents();
}

// Comparisons and failure messages on std::string, so a text with '°' is compared as its UTF-8
// bytes.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// "x,y widthxheight" for failure messages: a rect at 10,20 of size 30 by 40 gives "10,20 30x40".
std::string Text(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}
} // namespace

struct NumberFieldsFixture : FrameFixture
{
    // An answer is queued with Box before each action that should show a box. asked grows by one
    // for each box shown, and its last entry is read as "title: message".
    ScriptedDialogs dialogs;

    // What a commit did: the number it took, or the box it showed.
    struct Outcome
    {
        // None when the commit added no point or left the dialog open.
        std::optional<double> taken;
        std::string box; // "title: message"
    };

    // One number field: its window opened, the commit the user makes on it
    // (Add Trace Point, Enter for OK), and what the commit took.
    struct Field
    {
        // Used in the scoped trace and, with spaces made hyphens, in screenshot names.
        const char* name;
        std::function<wxTextCtrl*()> open;
        std::function<void()> commit;
        std::function<std::optional<double>()> taken; // none when nothing was made
        // Named with a trailing underscore to stand apart from open.
        std::function<bool()> open_;                  // the field's window still open
        // Shows a dialog again after an OK closed it, so the next text goes into the same dialog
        // with the values its make seeded.
        std::function<void()> reopen;                 // for the next text, after an OK
        std::function<void()> close;
    };

    // The commit after the text: a box for a refused text (answered OK), the
    // focus back in the field with the text as written, the window open.
    Outcome Commit(Field& field, wxTextCtrl* control, bool refused)
    {
        // A new box is told by growth of the list, not by its content.
        const size_t asked = dialogs.asked.size();
        // Taken before the commit, to check afterwards that a refusal left the text alone.
        const wxString written = control->GetValue();
        // An accepted text shows no box, so an answer is queued only for a refusal.
        if (refused)
            dialogs.Box(wxID_OK);
        field.commit();
        // Until the keys or the click have been taken: a box, or the number.
        EXPECT_TRUE(WaitUntil(
            [&] { return dialogs.asked.size() > asked || field.taken().has_value(); }, 5000))
            << "the commit did nothing";
        // Lets the focus return to the field and the selection settle once the box has been
        // answered.
        PumpEvents();
        Outcome outcome;
        if (dialogs.asked.size() > asked)
            outcome.box = Utf8(dialogs.asked.back());
        if (!outcome.box.empty()) {
            EXPECT_EQ(wxWindow::FindFocus(), control) << "the focus back in the field";
            EXPECT_TRUE(field.open_()) << "the window stays open";
            EXPECT_EQ(control->GetValue(), written) << "the text as written";
            long from = 0, to = 0;
            control->GetSelection(&from, &to);
            // All selected: for "3e1" the selection runs 0 to 3, and so does the last position.
            EXPECT_EQ(to - from, control->GetLastPosition()) << "selected, to be typed over";
            EXPECT_NE(ShownFieldHint(), "") << "the note stays while the text is refused";
        }
        // Read before reopen. For a dialog, taken() is none while the dialog is shown, so reading
        // it after reopen would always give none.
        outcome.taken = field.taken();
        field.reopen();
        return outcome;
    }
};

TEST_F(NumberFieldsFixture, EachFieldTakesTheNumberWrittenOrRefusesItAtTheCommit)
{
    // The main window's Latitude, taken by Add Trace Point.
    size_t traced = 0;
    Field latitude{"main Latitude",
                   [&] {
                       // Longitude holds a plain number and is set with no event, so the box names
                       // Latitude alone.
                       frame->lonField->ChangeValue("10");
                       return frame->latField;
                   },
                   [&] {
                       traced = frame->traceList.size();
                       ClickOn(frame->addSyncPointButton);
                   },
                   [&]() -> std::optional<double> {
                       if (frame->traceList.size() == traced)
                           return std::nullopt;
                       return frame->traceList.back().lat;
                   },
                   [] { return true; }, [] {}, [] {}};

    // Each dialog shown as a window of its own, OK by Enter in the field.
    std::unique_ptr<wxDialog> dialog;
    // Every dialog field shares one owner, so at most one dialog lives at a time. The dialog is
    // captured by reference, and make, control and value are captured by copy.
    const auto dialogField = [&](const char* name, std::function<wxDialog*()> make,
                                 std::function<wxTextCtrl*()> control,
                                 std::function<double()> value) {
        return Field{name,
                     [&dialog, make, control] {
                         // Destroys any dialog still held before the new one is made.
                         dialog.reset(make());
                         // Shown modeless, so the test runs on while the dialog is up and Enter in
                         // the field acts as its OK.
                         dialog->Show();
                         PumpEvents();
                         return control();
                     },
                     [] { PressEnter(); },
                     [&dialog, value]() -> std::optional<double> {
                         // Still shown means OK refused the text. Hidden means OK closed it, and
                         // value reads what the dialog stored.
                         if (dialog->IsShown())
                             return std::nullopt; // OK refused
                         return value();
                     },
                     [&dialog] { return dialog->IsShown(); },
                     [&dialog] {
                         // Only after an OK closed it; a dialog still open after a refusal is left
                         // as it is.
                         if (!dialog->IsShown()) {
                             dialog->Show();
                             PumpEvents();
                         }
                     },
                     [&dialog] { dialog.reset(); }};
    };
    // Shared by Distance and Spacing. Each make sets it, so it points at whichever circle dialog
    // is open.
    CircleDialog* circle = nullptr;
    Field distance = dialogField(
        "circle Distance",
        [&] { return circle = new CircleDialog(frame, wxID_ANY, "Add Distance Circle"); },
        [&] { return circle->distanceField; }, [&] { return circle->settings.radius; });
    Field spacing = dialogField(
        "radial Spacing",
        [&] {
            circle = new CircleDialog(frame, wxID_ANY, "Add Distance Circle");
            // A radius and radial lines set before showing, so the Spacing field can become
            // enabled; the control step waits for that.
            circle->settings.radius = 100;
            circle->settings.includeRadials = true;
            return circle;
        },
        [&] {
            EXPECT_TRUE(WaitUntil([&] { return circle->spacingField->IsEnabled(); }, 3000));
            return circle->spacingField;
        },
        [&] { return circle->settings.radialSpacing; });
    AMGEntryDlg* amg = nullptr;
    Field easting = dialogField(
        "AMG Easting",
        [&] {
            amg = new AMGEntryDlg(frame, wxID_ANY, "Enter AMG Coordinates");
            // Zone and northing preset, so the Easting text is what OK judges.
            amg->zone = 55;
            amg->northing = 5796489.8;
            return amg;
        },
        [&] { return amg->eastingField; }, [&] { return amg->easting; });
    GlobeViewDlg* globe = nullptr;
    Field altitude = dialogField(
        "globe Altitude",
        [&] {
            globe = new GlobeViewDlg(frame, wxID_ANY, "Globe View Location");
            // The other globe values preset, so the Altitude text is what OK judges.
            globe->latitude = 0;
            globe->longitude = 140;
            globe->altitude = 1000;
            return globe;
        },
        [&] { return globe->altitudeField; }, [&] { return globe->altitude; });

    // A case with no taken value expects a refusal. Its box holds the message that follows "window
    // title: ".
    struct Case
    {
        Field* field;
        bool typed; // else pasted
        const char* text;
        std::optional<double> taken;
        const char* box; // the box for a refused text
    };
    // Each field gets the same eight texts, which show how the fields differ. "15,5" gives 15.5
    // for Latitude, Distance and Easting, but whole-number Altitude and Spacing refuse it.
    // "334567,25" is out of range for Latitude and Distance, refused as no whole number by
    // Altitude and Spacing, and taken as 334567.25 by Easting.
    const std::optional<double> none;
    // clang-format off
    const Case cases[] = {
        {&latitude, true, "1.234,56", none,
         "Latitude: 1.234,56 holds a thousands separator: type the number without it.\nPlease enter a number from -90 to 90."},
        {&latitude, true, "3e1", none,
         "Latitude: 3e1 has an exponent, which is not taken: type 30.\nPlease enter a number from -90 to 90."},
        {&latitude, true, "34°15'30\"", none,
         "Latitude: 34°15'30\" is in degrees, minutes and seconds, which are not taken: type 34.258333.\nPlease enter a number from -90 to 90."},
        {&latitude, true,  "15,5",      15.5,  ""},
        {&latitude, false, "500,000", none,
         "Latitude: 500,000 is out of range.\nPlease enter a number from -90 to 90."},
        {&latitude, false, "334567,25", none,
         "Latitude: 334567,25 is out of range.\nPlease enter a number from -90 to 90."},
        {&latitude, true,  "34,25",     34.25, ""},
        {&latitude, false, "1,5",       1.5,   ""},

        {&distance, true, "1.234,56", none,
         "Distance: 1.234,56 holds a thousands separator: type 1234.56.\nPlease enter a number from 0.001 to 20003.931."},
        {&distance, true, "3e1", none,
         "Distance: 3e1 has an exponent, which is not taken: type 30.\nPlease enter a number from 0.001 to 20003.931."},
        {&distance, true, "34°15'30\"", none,
         "Distance: 34°15'30\" is not a number (only digits and one decimal point).\nPlease enter a number from 0.001 to 20003.931."},
        {&distance, true,  "15,5",      15.5,  ""},
        {&distance, false, "500,000", none,
         "Distance: 500,000 could mean 500000 or 500: type it without a thousands separator and with a full stop as decimal point (500).\nPlease enter a number from 0.001 to 20003.931."},
        {&distance, false, "334567,25", none,
         "Distance: 334567,25 is out of range.\nPlease enter a number from 0.001 to 20003.931 (half the way round the Earth: no place is farther from the centre)."},
        {&distance, true,  "34,25",     34.25, ""},
        {&distance, false, "1,5",       1.5,   ""},
        {&distance, true, "25000", none,
         "Distance: 25000 is out of range.\nPlease enter a number from 0.001 to 20003.931 (half the way round the Earth: no place is farther from the centre)."},

        {&easting, true, "1.234,56", none,
         "Easting: 1.234,56 holds a thousands separator: type 1234.56.\nPlease enter a number."},
        {&easting, true, "3e1", none,
         "Easting: 3e1 has an exponent, which is not taken: type 30.\nPlease enter a number."},
        {&easting, true, "34°15'30\"", none,
         "Easting: 34°15'30\" is not a number (only digits, a minus sign and one decimal point).\nPlease enter a number."},
        {&easting, true,  "15,5",      15.5,  ""},
        {&easting, false, "500,000", none,
         "Easting: 500,000 could mean 500000 or 500: type it without a thousands separator and with a full stop as decimal point (500000 or 500).\nPlease enter a number."},
        {&easting, false, "334567,25", 334567.25, ""},
        {&easting, true, "34,25", 34.25, ""},
        {&easting, false, "1,5",       1.5,   ""},

        {&altitude, true, "1.234,56", none,
         "Altitude: 1.234,56 holds a thousands separator: type the number without it.\nPlease enter a whole number of at least 1."},
        {&altitude, true, "3e1", none,
         "Altitude: 3e1 has an exponent, which is not taken: type 30.\nPlease enter a whole number of at least 1."},
        {&altitude, true, "34°15'30\"", none,
         "Altitude: 34°15'30\" is not a number (only digits: a whole number).\nPlease enter a whole number of at least 1."},
        {&altitude, true, "15,5", none,
         "Altitude: 15,5 is not a whole number.\nPlease enter a whole number of at least 1."},
        {&altitude, false, "500,000", none,
         "Altitude: 500,000 could mean 500000 or 500: type the one meant.\nPlease enter a whole number of at least 1."},
        {&altitude, false, "334567,25", none,
         "Altitude: 334567,25 is not a whole number.\nPlease enter a whole number of at least 1."},
        {&altitude, true, "34,25", none,
         "Altitude: 34,25 is not a whole number.\nPlease enter a whole number of at least 1."},
        {&altitude, false, "1,5", none,
         "Altitude: 1,5 is not a whole number.\nPlease enter a whole number of at least 1."},

        {&spacing, true, "1.234,56", none,
         "Spacing: 1.234,56 holds a thousands separator: type the number without it.\nPlease enter a whole number of at least 1."},
        {&spacing, true, "3e1", none,
         "Spacing: 3e1 has an exponent, which is not taken: type 30.\nPlease enter a whole number of at least 1."},
        {&spacing, true, "34°15'30\"", none,
         "Spacing: 34°15'30\" is not a number (only digits: a whole number).\nPlease enter a whole number of at least 1."},
        {&spacing, true, "15,5", none,
         "Spacing: 15,5 is not a whole number.\nPlease enter a whole number of at least 1."},
        {&spacing, false, "500,000", none,
         "Spacing: 500,000 could mean 500000 or 500: type the one meant.\nPlease enter a whole number of at least 1."},
        {&spacing, false, "334567,25", none,
         "Spacing: 334567,25 is not a whole number.\nPlease enter a whole number of at least 1."},
        {&spacing, true, "34,25", none,
         "Spacing: 34,25 is not a whole number.\nPlease enter a whole number of at least 1."},
        {&spacing, false, "1,5", none,
         "Spacing: 1,5 is not a whole number.\nPlease enter a whole number of at least 1."},
    };
    // clang-format on
    wxString typed;
    // All texts are joined, so one CharacterKeys binds every character the table needs before any
    // window opens.
    for (const Case& c : cases)
        typed += wxString::FromUTF8(c.text);
    const CharacterKeys keys(typed);
    // A field's window is opened only when the case's field changes, so consecutive cases on one
    // field share a dialog.
    Field* openField = nullptr;
    wxTextCtrl* control = nullptr;
    // Fields whose note has already been saved as a screenshot.
    std::set<const Field*> shot;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field->name) + (c.typed ? " typed " : " pasted ") + c.text);
        if (openField != c.field) {
            if (openField)
                openField->close();
            openField = c.field;
            control = c.field->open();
        }
        if (c.typed)
            TypeInto(control, wxString::FromUTF8(c.text), keys);
        else
            PasteInto(control, wxString::FromUTF8(c.text));
        // The absence of an expected number is what marks a case as a refusal.
        const Outcome outcome = Commit(*c.field, control, !c.taken);
        EXPECT_EQ(outcome.taken.has_value(), c.taken.has_value());
        if (outcome.taken && c.taken) {
            EXPECT_DOUBLE_EQ(*outcome.taken, *c.taken);
            // After an accepted text, the status bar must not still begin with an earlier Latitude
            // refusal.
            EXPECT_FALSE(frame->GetStatusBar()->GetStatusText(0).StartsWith("Latitude:"))
                << "an earlier refusal left in the status bar";
        }
        // insert() reports true only for a field's first box, so each field is saved once.
        if (!outcome.box.empty() && shot.insert(c.field).second) {
            // The note back under the field after the box, once per field.
            wxString name = c.field->name;
            // "main Latitude" gives the file name "number-note-main-latitude".
            name.Replace(" ", "-");
            EXPECT_TRUE(SaveScreenPng(ScreenshotPath("number-note-" + name.Lower())));
        }
        if (!c.taken) {
            // Titled as the field's window.
            const wxString title = wxGetTopLevelParent(control)->GetLabel();
            EXPECT_EQ(outcome.box, Utf8(title) + ": " + c.box);
        }
    }
    // Destroys the last dialog, which the loop leaves open.
    if (openField)
        openField->close();
}

// A Contour text pasted with Ctrl+V is held to the Contour's rules: a press
// that would trace with a text that is no number gets the box, and no point.
TEST_F(NumberFieldsFixture, PastedContourThatIsNoNumberGetsTheBox)
{
    // In trace mode a press on the map adds a point, and the Contour text gives its altitude.
    frame->DoModeChange(TraceMode);
    PumpEvents();
    const struct
    {
        const char* text;
        double altitude;
        const char* box;
    } cases[] = {
        {"1,234.56", 0,
         "Pointry-Sync: Contour: 1,234.56 holds a thousands separator: type 1234.56.\n"
         "Please enter a number."},
        {"a", 0,
         "Pointry-Sync: Contour: a is not a number (only digits, a minus sign and one decimal "
         "point).\nPlease enter a number."},
        {"1,5", 1.5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        PasteInto(frame->contourField, c.text);
        const size_t before = frame->traceList.size();
        // A non-empty box marks a refusal, which needs an answer queued before the press.
        if (*c.box)
            dialogs.Box(wxID_OK);
        // A press at map point 10,20 commits the Contour text, as Add Trace Point commits
        // Latitude.
        PressMap(10, 20);
        PumpEvents();
        if (*c.box) {
            ASSERT_FALSE(dialogs.asked.empty()) << "no box";
            EXPECT_EQ(Utf8(dialogs.asked.back()), c.box);
            EXPECT_EQ(frame->traceList.size(), before);
            EXPECT_EQ(wxWindow::FindFocus(), frame->contourField);
        } else {
            ASSERT_EQ(frame->traceList.size(), before + 1);
            // "1,5" is taken with its comma as decimal point: the new point's altitude is 1.5.
            EXPECT_EQ(frame->traceList.back().alt, c.altitude);
        }
    }
}

// New Map Point and Label Last Point: the label and Enter in one burst of
// keys (as a paste and Enter give) take the label.
TEST_F(NumberFieldsFixture, EnterRightAfterTheLabelTakesIt)
{
    for (const char* title : {"New Map Point", "Label Last Point"}) {
        SCOPED_TRACE(title);
        LabelDlg dialog(frame, wxID_ANY, title);
        // Both coordinates preset, so the label and Return alone decide OK.
        dialog.latitude = 10;
        dialog.longitude = 20;
        dialog.Show();
        PumpEvents();
        Enter(dialog.labelField);
        // '\n' binds Return, so the label and Enter go out together, with nothing pumped between
        // them.
        const CharacterKeys keys("hill 12\n");
        ASSERT_TRUE(keys.Type("hill 12\n"));
        // Closed means the OK took the label.
        EXPECT_TRUE(WaitUntil([&] { return !dialog.IsShown(); }, 5000)) << "OK not taken";
        EXPECT_EQ(dialog.label, "hill 12");
    }
}

// A refused field's note takes a line of its own in its dialog, wrapped
// inside it: it covers no other control, and a real click on the field
// under it reaches that field, whose keys then go there.
TEST_F(NumberFieldsFixture, NoteCoversNoControlAndAClickUnderItReachesTheFieldBelow)
{
    std::unique_ptr<wxDialog> dialog;
    struct Case
    {
        const char* what;
        std::function<wxDialog*()> make;
        std::function<wxTextCtrl*()> refused, below;
        const char* text;
        const char* note;
    };
    AMGEntryDlg* amg = nullptr;
    LabelDlg* label = nullptr;
    GlobeViewDlg* globe = nullptr;
    // Each case pairs a field whose note appears with the field just below it, the one the note
    // could cover.
    const Case cases[] = {
        {"AMG Easting over Northing",
         [&] { return amg = new AMGEntryDlg(frame, wxID_ANY, "Enter AMG Coordinates"); },
         [&] { return amg->eastingField; }, [&] { return amg->northingField; },
         "34\xC2\xB0" "15'30\"",
         "Easting: 34\xC2\xB0" "15'30\" is not a number (only digits, a minus sign and one decimal "
         "point)."},
        {"New Map Point Latitude over Longitude",
         [&] { return label = new LabelDlg(frame, wxID_ANY, "New Map Point"); },
         [&] { return label->latitudeField; }, [&] { return label->longitudeField; }, "1,2,3",
         "Latitude: 1,2,3 holds more than one comma: type one decimal point and no thousands "
         "separator."},
        {"Globe View Longitude over Altitude",
         [&] { return globe = new GlobeViewDlg(frame, wxID_ANY, "Globe View Location"); },
         [&] { return globe->longitudeField; }, [&] { return globe->altitudeField; }, "151 12",
         "Longitude: 151 12 is in degrees, minutes and seconds, which are not taken: type "
         "151.2."},
    };
    // Only '9' is typed, into each field below.
    const CharacterKeys keys("9");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialog.reset(c.make());
        dialog->Show();
        PumpEvents();
        // The dialog's place and size before the note, to check that it grows in height but does
        // not move.
        const wxRect before = dialog->GetScreenRect();
        // Only pasted, not committed: the note shows from the text alone.
        PasteInto(c.refused(), wxString::FromUTF8(c.text));
        PumpEvents();
        wxWindow* note = ShownFieldHintWindow();
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(Utf8(ShownFieldHint()), c.note);
        const wxRect place = note->GetScreenRect();
        SCOPED_TRACE("note at " + Text(place));
        EXPECT_TRUE(dialog->GetScreenRect().Contains(place)) << "the note inside the dialog";
        EXPECT_GT(dialog->GetSize().y, before.height) << "the dialog grew by the note";
        EXPECT_EQ(dialog->GetPosition(), before.GetPosition()) << "it stays where it stood";
        // Every other control of the dialog clear of the note.
        for (wxWindow* control : shown::Descendants(dialog.get())) {
            if (control == note || !control->IsShownOnScreen() ||
                dynamic_cast<wxStaticBox*>(control))
                continue;
            EXPECT_FALSE(control->GetScreenRect().Intersects(place))
                << "covers " << control->GetClassInfo()->GetClassName() << " \""
                << control->GetLabel() << "\" at " << Text(control->GetScreenRect());
        }
        wxString name = c.what;
        name.Replace(" ", "-");
        EXPECT_TRUE(SaveScreenPng(ScreenshotPath("number-note-room-" + name.Lower())));
        // A real click on the field below, then a key: both go there.
        wxTextCtrl* below = c.below();
        // Emptied with no event, so afterwards the field holds only the typed key.
        below->ChangeValue(wxEmptyString);
        wxUIActionSimulator sim;
        sim.MouseMove(below->GetScreenRect().GetPosition() + below->GetSize() / 2);
        PumpEvents();
        sim.MouseClick();
        // The focus must move to the field below, not stay with the refused field above.
        EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == below; }, 5000))
            << "the click did not reach the field below";
        ASSERT_TRUE(keys.Type("9"));
        EXPECT_TRUE(WaitUntil([&] { return below->GetValue() == "9"; }, 5000))
            << "the key went elsewhere";
        // Leaving the refused field did not change its text.
        EXPECT_EQ(Utf8(c.refused()->GetValue()), c.text) << "the refused text as written";
        // Destroys the dialog before the next case makes its own.
        dialog.reset();
    }
}

// The refusal box on the screen, closed with Enter: the focus comes back to
// Latitude with the text selected, so that the next keys replace it.
struct RefusalShownFixture : FrameFixture
{
};

TEST_F(RefusalShownFixture, BoxShownAndTheFieldSelectedAfterIt)
{
    frame->lonField->ChangeValue("10");
    Enter(frame->latField);
    {
        // Inside a block, so this mapping and the modal watcher end before the field is typed
        // over.
        const CharacterKeys keys("1.234,56\n");
        ASSERT_TRUE(keys.Type("1.234,56"));
        ASSERT_TRUE(WaitUntil([&] { return frame->latField->GetValue() == "1.234,56"; }, 5000));
        ShownModals modals;
        wxString message;
        // Runs for the modal once it is shown. It checks that the modal is a message box, keeps
        // its message, saves the screen, points at the box and closes it with Return.
        modals.Then([&message](wxDialog* dialog, const wxRect& rect) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            ASSERT_NE(box, nullptr) << dialog->GetTitle();
            message = box->GetMessage();
            shown::SaveScreen("number-field-refusal-box");
            shown::PointAt(rect);
            shown::Key(WXK_RETURN);
        });
        // Return in Latitude commits the typed position, which brings up the box.
        ASSERT_TRUE(keys.Type("\n")); // Enter in Latitude takes the typed position
        EXPECT_TRUE(WaitUntil([&] { return !modals.titles.empty(); }, 5000));
        EXPECT_TRUE(WaitUntil(
            [&] { return frame->IsEnabled() && wxWindow::FindFocus() == frame->latField; }, 10000));
        // Exactly one modal was shown.
        EXPECT_EQ(modals.titles, std::vector<wxString>{"Pointry-Sync"});
        EXPECT_EQ(Utf8(message), "Latitude: 1.234,56 holds a thousands separator: type the "
                                 "number without it.\nPlease enter a number from -90 to 90.");
    }
    EXPECT_TRUE(frame->traceList.empty());
    long from = 0, to = 0;
    frame->latField->GetSelection(&from, &to);
    // Selected from 0 to the end, so the next keys replace the text.
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, frame->latField->GetLastPosition());
    const CharacterKeys keys("-12,5");
    ASSERT_TRUE(keys.Type("-12,5"));
    // The exact value shows the keys replaced the refused text rather than adding to it.
    EXPECT_TRUE(WaitUntil([&] { return frame->latField->GetValue() == "-12,5"; }, 5000))
        << Utf8(frame->latField->GetValue());
}

// A refused text stays what the user wrote whatever else is pressed: the
// dialog's other buttons, a picker or chooser cancelled, a sub-dialog closed.
// OK then judges that text: the box, and nothing made.
TEST_F(NumberFieldsFixture, RefusedTextStaysThroughOtherButtonsAndOkRefusesIt)
{
    // Queues answers for the file choosers that the From File buttons open.
    ScopedFileChooserAnswers chooser;
    // Major City looks for its list in this folder.
    SetProgramFolder(TestDataPath("locations"));
    // Restores an empty program folder when the test ends, even after a fatal failure.
    struct FolderBack
    {
        ~FolderBack() { SetProgramFolder(wxEmptyString); }
    } folderBack;
    // A point in the trace list, so Current Point List has a point to offer.
    frame->traceList.push_back(MapPoint(-12.4634, 130.8456, NoAltitude, MapPointType::Marked,
                                        "Darwin, NT", *wxBLUE, AltitudeMode::Absolute));
    std::unique_ptr<wxDialog> dialog;
    CircleDialog* circle = nullptr;
    LabelDlg* label = nullptr;
    GlobeViewDlg* globe = nullptr;
    const auto openCircle = [&] {
        dialog.reset(circle = new CircleDialog(frame, wxID_ANY, "Add Distance Circle"));
        // The circle's point list is the main window's list, and Last Location has a place to
        // give.
        circle->currentList = &frame->traceList;
        circle->viewpointLabel = "Last Location";
        circle->viewpointLatitude = -33.8675;
        circle->viewpointLongitude = 151.2093;
    };
    const auto openLabel = [&](bool sync) {
        dialog.reset(label = new LabelDlg(frame, wxID_ANY, "New Map Point"));
        label->syncPointMode = sync;
        label->label = "here";
    };
    const auto openGlobe = [&] {
        dialog.reset(globe = new GlobeViewDlg(frame, wxID_ANY, "Globe View Location"));
    };
    // Sends the button's command event to its handler and runs it at once, instead of making a
    // real click.
    const auto press = [&](wxWindow* button) {
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        PumpEvents();
    };
    // Looks the control up by id in the open dialog. A checkbox event carries 1, as for a check.
    const auto pressById = [&](int id, wxEventType type) {
        wxCommandEvent click(type, id);
        wxWindow* control = dialog->FindWindow(id);
        click.SetEventObject(control);
        if (type == wxEVT_CHECKBOX)
            click.SetInt(1);
        control->GetEventHandler()->ProcessEvent(click);
        PumpEvents();
    };
    struct Case
    {
        const char* what;
        std::function<void()> open;
        std::function<wxTextCtrl*()> field;
        const char* text;
        std::function<void()> other; // the other button, its picker cancelled
        std::function<bool()> made;  // something came of OK
    };
    // A hidden dialog means OK went through with some value.
    const auto circleMade = [&] { return !dialog->IsShown(); };
    // clang-format off
    const Case cases[] = {
        {"circle, Last Location", openCircle, [&] { return circle->distanceField; }, "1,500",
         [&] { press(circle->viewpointButton); }, circleMade},
        {"circle, Major City cancelled", openCircle, [&] { return circle->distanceField; }, "1,500",
         [&] { dialogs.Box(wxID_CANCEL); press(circle->majorCityButton); }, circleMade},
        {"circle, Current Point List cancelled", openCircle, [&] { return circle->distanceField; },
         "2.500,5", [&] { dialogs.Box(wxID_CANCEL); press(circle->pointListButton); }, circleMade},
        {"circle, From File chooser cancelled", openCircle, [&] { return circle->distanceField; },
         "1,500", [&] { chooser.Cancel(); press(circle->fromFileButton); }, circleMade},
        {"circle, From File picker cancelled", openCircle, [&] { return circle->latitudeField; },
         "34\xC2\xB0" "15'30\"",
         [&] {
             // The chooser picks a file, then the box that follows is cancelled.
             chooser.Choose(TestDataPath("locations/stations.txt"));
             dialogs.Box(wxID_CANCEL);
             press(circle->fromFileButton);
         }, circleMade},
        {"circle, Colour cancelled", openCircle, [&] { return circle->longitudeField; }, "151 12 30",
         [&] { dialogs.Box(wxID_CANCEL); press(circle->colourButton); }, circleMade},
        {"circle, radial lines and label place", openCircle, [&] { return circle->distanceField; },
         "1,500",
         [&] {
             // Turns radial lines on and moves the label place; neither is a button that brings up
             // a picker.
             pressById(circle->radialsCheck->GetId(), wxEVT_CHECKBOX);
             pressById(circle->labelAtCentreButton->GetId(), wxEVT_RADIOBUTTON);
         }, circleMade},
        {"New Map Point, Major City cancelled", [&] { openLabel(false); },
         [&] { return label->latitudeField; }, "34\xC2\xB0" "15'30\"",
         [&] { dialogs.Box(wxID_CANCEL); press(label->majorCityButton); },
         [&] { return !dialog->IsShown(); }},
        {"Select Map Sync Point, From File picker cancelled", [&] { openLabel(true); },
         [&] { return label->longitudeField; }, "1.234,56",
         [&] {
             chooser.Choose(TestDataPath("locations/stations.txt"));
             dialogs.Box(wxID_CANCEL);
             press(label->fromFileButton);
         }, [&] { return !dialog->IsShown(); }},
        {"Globe View Location, GEO Altitude", openGlobe, [&] { return globe->latitudeField; },
         "34.5S", [&] { press(globe->geoAltitudeButton); }, [&] { return !dialog->IsShown(); }},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        dialog->Show();
        PumpEvents();
        // The dialog gives the field to fill; the field depends on the case.
        wxTextCtrl* field = c.field();
        // Typed key by key: the dialog takes what it can on the way ("1,50").
        const wxString text = wxString::FromUTF8(c.text);
        // Prefix by prefix: "1,500" goes in as "1", "1,", "1,5", "1,50", "1,500". After each
        // prefix, UI updates and idle run, as while typing, so the dialog sees every step and can
        // take "1,50" on the way.
        for (size_t n = 1; n <= text.length(); ++n) {
            field->ChangeValue(text.Left(n));
            dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
            wxTheApp->ProcessIdle();
        }
        c.other();
        // The other button left the text as written.
        EXPECT_EQ(field->GetValue(), text) << "the text as written";
        const size_t asked = dialogs.asked.size();
        // OK's box is answered OK, and then the dialog's own OK is pressed.
        dialogs.Box(wxID_OK);
        press(dialog->FindWindow(wxID_OK));
        // Exactly one box, for OK; the other button's boxes were counted before.
        ASSERT_EQ(dialogs.asked.size(), asked + 1) << "no box";
        EXPECT_NE(Utf8(dialogs.asked.back()).find(Utf8(text)), std::string::npos)
            << dialogs.asked.back();
        // The dialog stays open: OK took no value picked up along the way.
        EXPECT_FALSE(c.made()) << "OK took another value";
        EXPECT_EQ(field->GetValue(), text);
        dialog.reset();
    }

    // The main window: New Map Point and the circle cancelled leave its
    // Latitude as written, and Add Trace Point refuses it.
    const size_t points = frame->traceList.size();
    frame->latField->ChangeValue("12");
    // Latitude 12 is stored from the field. The field then holds a text with no number, set
    // without a transfer.
    frame->TransferDataFromWindow();
    frame->latField->ChangeValue(wxString::FromUTF8("34\xC2\xB0" "15'30\""));
    dialogs.Box(wxID_CANCEL);
    // Each command's dialog is answered Cancel.
    Command(ID_MENU_NEW_MAP_POINT);
    dialogs.Box(wxID_CANCEL);
    Command(ID_MENU_DISTANCE_CIRCLE);
    EXPECT_EQ(Utf8(frame->latField->GetValue()), "34\xC2\xB0" "15'30\"");
    dialogs.Box(wxID_OK);
    // Add Trace Point, with its box answered OK: no point at the stored 12.
    Command(ID_BUTTON_ADD_SYNC, wxEVT_BUTTON);
    PumpEvents();
    EXPECT_EQ(frame->traceList.size(), points) << "no point at the older latitude";
    EXPECT_EQ(Utf8(frame->latField->GetValue()), "34\xC2\xB0" "15'30\"");
}
