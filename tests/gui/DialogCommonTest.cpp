// The shared dialog pattern: creation, own ids, F1 forwarding and its relay,
// and number fields that explain every refused OK.
#include "DialogCommon.h"
#include "DialogTestSupport.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <clocale>
#include <set>
#include <string>

namespace {
// PlainDialog is the generic subject of these tests. It is built only from the shared helpers: one
// latitude field tied to a double member by NumberFieldValidator, OK and Cancel buttons, and a
// char hook that passes every key to HandleDialogCharHook with the chosen escape behaviour.
class PlainDialog : public wxDialog
{
public:
    explicit PlainDialog(wxWindow* parent, EscapeKey escape = EscapeKey::Default)
    {
        // The wxDialog is default-constructed, so it must be created here before any child control
        // can take it as parent.
        CreateDialogWindow(this, parent, "Plain Test");
        auto* top = new wxBoxSizer(wxVERTICAL);
        // The validator keeps the address of latitude, so window transfers read and write that
        // member. The dialog must outlive every transfer.
        field = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               NumberFieldValidator(&latitude, NumberFields::Latitude));
        top->Add(field, 0, wxALL, 10);
        // CreateDialogButtons hands the buttons back through the two out pointers.
        // CreationFollowsTheSharedPattern expects both non-null, with ids wxID_OK and wxID_CANCEL.
        buttons = CreateDialogButtons(this, DialogOkCancel, &ok, &cancel);
        top->Add(buttons, 0, wxEXPAND | wxALL, 5);
        // This runs after every item is added. The creation test then expects the client size to
        // equal the top sizer's minimum size.
        FinishDialogLayout(this, top);
        // escape is captured by value, so each dialog keeps its own mode. The handler decides
        // whether the key is skipped.
        Bind(wxEVT_CHAR_HOOK,
             [this, escape](wxKeyEvent& event) { HandleDialogCharHook(this, event, escape); });
    }
    // This is the starting value. Every refused OK must leave it unchanged, and the field first
    // shows it as "12.5".
    double latitude = 12.5;
    wxTextCtrl* field;
    wxStdDialogButtonSizer* buttons;
    wxButton* ok = nullptr;
    wxButton* cancel = nullptr;
};

// A dialog that opens a picker and relays the picker's F1 with its selector.
class RelayDialog : public wxDialog
{
public:
    // RelayDialog has no controls. It only catches wxID_HELP_CONTEXT menu commands coming up from
    // a child dialog, counts them, and relays them to its own parent with helpSelector.
    explicit RelayDialog(wxWindow* parent)
    {
        CreateDialogWindow(this, parent, "Relay Test");
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                // The count is taken before relaying, so a test can prove exactly one command
                // arrived for one F1.
                ++relayed;
                RelayHelpRequest(this, helpSelector, event);
            },
            wxID_HELP_CONTEXT);
    }
    // Tests set this to 0, 1 or 2. The host must then receive it as the command's int.
    int helpSelector = 0;
    int relayed = 0;
};

// This converts to a UTF-8 std::string so that gtest compares and prints the messages as bytes.
std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
} // namespace

// Every id recorded through NewDialogControlId must appear once, be at least 100, and lie outside
// wxID_LOWEST..wxID_HIGHEST, with its owner kept beside it.
TEST(DialogCommon, OwnIdsAreDistinctAndOutsideTheStockRange)
{
    // An id is requested here so the list is never empty, and so that the last record is known to
    // be this one.
    const wxWindowID extra = NewDialogControlId("DialogCommonTest");
    std::set<wxWindowID> seen;
    ASSERT_FALSE(DialogControlIds().empty());
    EXPECT_EQ(DialogControlIds().back().id, extra);
    EXPECT_EQ(DialogControlIds().back().owner, "DialogCommonTest");
    for (const DialogControlId& record : DialogControlIds()) {
        SCOPED_TRACE(record.owner + " " + std::to_string(record.id));
        // set::insert reports false for a repeat, so a duplicate id fails here with its owner in
        // the trace.
        EXPECT_TRUE(seen.insert(record.id).second) << "id given twice";
        EXPECT_GE(record.id, 100);
        EXPECT_FALSE(record.id >= wxID_LOWEST && record.id <= wxID_HIGHEST) << "a stock id";
    }
}

TEST(DialogCommon, CreationFollowsTheSharedPattern)
{
    HostPtr host = MakeHost();
    host->Show();
    PlainDialog dialog(host.get());
    // "dialog" is wxWidgets' default dialog name, so the name is expected to be left at the
    // default.
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetTitle(), "Plain Test");
    EXPECT_EQ(dialog.GetParent(), host.get());
    EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(dialog.HasFlag(wxCAPTION));
    EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
    EXPECT_TRUE(dialog.GetIcon().IsOk());
    ASSERT_NE(dialog.ok, nullptr);
    ASSERT_NE(dialog.cancel, nullptr);
    EXPECT_EQ(dialog.ok->GetId(), wxID_OK);
    EXPECT_EQ(dialog.cancel->GetId(), wxID_CANCEL);
    EXPECT_FALSE(dialog.ok->GetLabel().empty()) << "the stock label shows";
    wxSizer* top = dialog.GetSizer();
    ASSERT_NE(top, nullptr);
    // The last top-level item must be the button sizer object itself, not a wrapper around it.
    EXPECT_EQ(top->GetItem(top->GetItemCount() - 1)->GetSizer(), dialog.buttons)
        << "the button sizer comes last";
    // Equality with the sizer's minimum size shows the dialog was fitted to its content rather
    // than given a fixed size.
    EXPECT_EQ(dialog.GetClientSize(), top->GetMinSize()) << "fitted to its content";
}

// F1 with any modifier combination is consumed: SendCharHook returns false because the event was
// not skipped. The request is only queued, so the host sees nothing until events are pumped, and
// then exactly {0}.
TEST(DialogCommon, F1ReachesTheParentOnceWithIntZeroWhateverModifiers)
{
    HostPtr host = MakeHost();
    const int modifiers[] = {wxMOD_NONE, wxMOD_SHIFT, wxMOD_CONTROL, wxMOD_ALT,
                             wxMOD_SHIFT | wxMOD_CONTROL};
    for (int mod : modifiers) {
        SCOPED_TRACE(mod);
        host->helpRequests.clear();
        // A fresh dialog on each pass keeps one key's effects out of the next.
        PlainDialog dialog(host.get());
        EXPECT_FALSE(SendCharHook(&dialog, WXK_F1, mod)) << "F1 goes no further";
        EXPECT_TRUE(host->helpRequests.empty()) << "the request is queued, not sent at once";
        PumpEvents();
        EXPECT_EQ(host->helpRequests, std::vector<int>{0});
    }
}

// Without a parent, F1 is still consumed, nothing arrives anywhere, and QueueHelpRequest is
// expected to return false.
TEST(DialogCommon, F1WithoutParentIsConsumedAndSendsNothing)
{
    HostPtr host = MakeHost();
    // A host exists but is not the parent, so any request that reached it would show misrouting.
    PlainDialog dialog(nullptr);
    EXPECT_FALSE(SendCharHook(&dialog, WXK_F1));
    PumpEvents();
    EXPECT_TRUE(host->helpRequests.empty());
    EXPECT_FALSE(QueueHelpRequest(&dialog, 0));
}

// Under both EscapeKey modes, ordinary keys such as 'A' and Tab must be skipped so that controls
// still get them. Esc, the close box and Cancel must all end the modal loop with wxID_CANCEL.
TEST(DialogCommon, OtherKeysAreSkippedAndEscapeAndCloseCancel)
{
    HostPtr host = MakeHost();
    host->Show();
    for (EscapeKey escape : {EscapeKey::Default, EscapeKey::QueueCancel}) {
        PlainDialog dialog(host.get(), escape);
        EXPECT_TRUE(SendCharHook(&dialog, 'A'));
        EXPECT_TRUE(SendCharHook(&dialog, WXK_TAB));
        EXPECT_EQ(RunModal(&dialog, [&] { SendCharHook(&dialog, WXK_ESCAPE); }), wxID_CANCEL);
        EXPECT_EQ(RunModal(&dialog, [&] { dialog.Close(); }), wxID_CANCEL);
        EXPECT_EQ(RunModal(&dialog, [&] { ClickButton(&dialog, wxID_CANCEL); }), wxID_CANCEL);
    }
    // None of these keys may have produced a help request.
    EXPECT_TRUE(host->helpRequests.empty());
}

// The picker is a PlainDialog whose parent is the relay. Its F1 goes to the relay, which forwards
// its own selector, so with selector 2 the host ends up with {2}.
TEST(DialogCommon, RelayPassesItsSelectorToItsParent)
{
    HostPtr host = MakeHost();
    for (int selector : {0, 1, 2}) {
        SCOPED_TRACE(selector);
        host->helpRequests.clear();
        RelayDialog relay(host.get());
        relay.helpSelector = selector;
        PlainDialog picker(&relay);
        // Shift is held to show that modifiers do not change the relay path.
        SendCharHook(&picker, WXK_F1, wxMOD_SHIFT);
        PumpEvents();
        EXPECT_EQ(relay.relayed, 1);
        EXPECT_EQ(host->helpRequests, std::vector<int>{selector});
        // F1 in the relaying dialog itself is a plain request.
        host->helpRequests.clear();
        // A request queued for the relay itself is expected to reach the host as 0, not as the
        // relay's selector.
        QueueHelpRequest(&relay, 0);
        PumpEvents();
        EXPECT_EQ(host->helpRequests, std::vector<int>{0});
    }
}

// Each field formats at its own precision with a point, never the locale's comma, and the
// formatted text must read back as Ok. Longitude -33.8686828 rounds at the sixth decimal to
// "-33.868683", -0.0000001 gives "0" rather than "-0", and globe altitude 1000.6 rounds to "1001".
TEST(DialogCommon, NumberFieldsFormatWithPointWhateverTheLocale)
{
    double value = 0;
    int zone = 0;
    const NumberFieldValidator six(&value, NumberFields::Longitude);
    const NumberFieldValidator none(&value, NumberFields::GlobeAltitude);
    const NumberFieldValidator whole(&zone, NumberFields::Zone);
    struct Case
    {
        const NumberFieldValidator* validator;
        double value;
        const char* text;
    } cases[] = {
        {&six, 0, "0"},          {&six, 1.5, "1.5"},       {&six, -33.8686828, "-33.868683"},
        {&six, -0.0000001, "0"}, {&six, 151.2, "151.2"},   {&none, 35786.433, "35786"},
        {&none, 1000.6, "1001"}, {&whole, 55, "55"},
    };
    // The name is copied into a std::string because the next setlocale call may overwrite the
    // buffer it returns.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        // setlocale returns null for a locale that is not installed. That locale is skipped
        // instead of failing the test.
        if (!std::setlocale(LC_ALL, locale))
            continue;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(locale) + " " + c.text);
            EXPECT_EQ(Utf8(c.validator->FormatValue(c.value)), c.text);
            double back = 0;
            EXPECT_EQ(c.validator->ReadText(c.text, back), NumberFieldValidator::Check::Ok);
        }
    }
    // The saved locale is restored so that later tests run unaffected.
    std::setlocale(LC_ALL, previous.c_str());
}

// What a field takes beyond its rules: an int member holds no larger number.
TEST(DialogCommon, WholeNumberFieldsStayInsideTheirMember)
{
    // 2147483647 is INT_MAX and is accepted. One more is OutOfRange, even though it meets the
    // field's own rule of at least 1, because the int member cannot hold it.
    int spacing = 0;
    const NumberFieldValidator field(&spacing, NumberFields::Spacing);
    double value = 0;
    EXPECT_EQ(field.ReadText("2147483647", value), NumberFieldValidator::Check::Ok);
    EXPECT_EQ(field.ReadText("2147483648", value), NumberFieldValidator::Check::OutOfRange);
    EXPECT_EQ(Utf8(field.MessageFor("2147483648")),
              "Spacing: 2147483648 is out of range.\nPlease enter a whole number of at least 1.");
}

// Real keys and the clipboard: the field keeps what the user typed or pasted;
// while that is no number of the field, a note under it says why.
TEST(DialogCommon, TheFieldKeepsWhatWasTypedAndItsNoteSaysWhy)
{
    // Real keys need a shown dialog with the field focused, so both windows are shown and events
    // are pumped first.
    HostPtr host = MakeHost();
    host->Show();
    PlainDialog dialog(host.get());
    dialog.Show();
    // ChangeValue empties the field without a text event, so no note is raised before typing
    // starts.
    dialog.field->ChangeValue("");
    dialog.field->SetFocus();
    PumpEvents();
    wxUIActionSimulator sim;
    sim.MouseMove(dialog.field->GetScreenRect().GetPosition() + wxPoint(5, 5));
    PumpEvents();
    // "-1a" is kept exactly as typed, not filtered. The note under the field explains why it is
    // refused.
    sim.Text("-1a");
    PumpEvents();
    EXPECT_EQ(dialog.field->GetValue(), "-1a");
    EXPECT_EQ(Utf8(ShownFieldHint()),
              "Latitude: -1a is not a number (only digits, a minus sign and one decimal point).");
    // Backspace removes the "a" and ",25" is added, giving "-1,25". The field accepts this as
    // -1.25, so a decimal comma is read like a point.
    sim.Char(WXK_BACK);
    sim.Text(",25");
    PumpEvents();
    EXPECT_EQ(dialog.field->GetValue(), "-1,25");
    EXPECT_EQ(ShownFieldHint(), "") << "a number of the field: no note";
    // The transfer stores -1.25 in the member but leaves the field text as the user typed it.
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_DOUBLE_EQ(dialog.latitude, -1.25);
    EXPECT_EQ(dialog.field->GetValue(), "-1,25") << "shown as typed";
    // Only a member value different from what the text means is re-shown, and then formatted with
    // a point: -1.5 gives "-1.5".
    dialog.TransferDataToWindow();
    EXPECT_EQ(dialog.field->GetValue(), "-1,25") << "the member as typed: the text stays";
    dialog.latitude = -1.5;
    dialog.TransferDataToWindow();
    EXPECT_EQ(dialog.field->GetValue(), "-1.5") << "a new member is shown";

    // "1.234,56" holds both separators. Paste may land later, so the loop pumps for up to 500 × 10
    // ms, about 5 s, until the text appears.
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject("1.234,56"));
    wxTheClipboard->Close();
    dialog.field->SelectAll();
    dialog.field->Paste();
    for (int i = 0; i < 500 && dialog.field->GetValue() != "1.234,56"; ++i) {
        PumpEvents();
        wxMilliSleep(10);
    }
    EXPECT_EQ(dialog.field->GetValue(), "1.234,56");
    PumpEvents();
    EXPECT_EQ(Utf8(ShownFieldHint()),
              "Latitude: 1.234,56 holds a thousands separator: type the number without it.");
    // The note stays while the text is refused, wherever the focus goes:
    // it stands on a line of its own.
    dialog.ok->SetFocus();
    PumpEvents();
    EXPECT_NE(ShownFieldHint(), "");
    dialog.latitude = 7;
    dialog.TransferDataToWindow();
    EXPECT_EQ(ShownFieldHint(), "") << "a number shown again takes the note away";
}

// For each bad text, OK shows a message box naming the field, the reason and the accepted range.
// The dialog stays modal, latitude stays 12.5, and focus returns to the field.
TEST(DialogCommon, RefusedOkSaysWhyAndFocusesTheField)
{
    HostPtr host = MakeHost();
    host->Show();
    PlainDialog dialog(host.get());
    struct Case
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"abc", "Latitude: abc is not a number (only digits, a minus sign and one decimal "
                "point).\nPlease enter a number from -90 to 90."},
        {"", "Latitude is empty.\nPlease enter a number from -90 to 90."},
        {"91", "Latitude: 91 is out of range.\nPlease enter a number from -90 to 90."},
        {"1,234.5", "Latitude: 1,234.5 holds a thousands separator: type the number without "
                    "it.\nPlease enter a number from -90 to 90."},
    };
    const int code = RunModal(&dialog, [&] {
        EXPECT_EQ(dialog.field->GetValue(), "12.5") << "shown from the member";
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            dialog.field->ChangeValue(c.text);
            // Focus is put on OK first, so finding it on the field afterwards proves the refusal
            // moved it there.
            dialog.ok->SetFocus();
            wxString shown;
            // wxTEST_DIALOG clicks OK while expecting exactly one message box. CaptureMessage
            // answers it with OK and keeps its text.
            wxTEST_DIALOG(ClickButton(&dialog, wxID_OK), CaptureMessage(&shown));
            PumpEvents();
            EXPECT_EQ(Utf8(shown), c.message);
            EXPECT_TRUE(dialog.IsModal()) << "the dialog stays open";
            EXPECT_DOUBLE_EQ(dialog.latitude, 12.5);
            EXPECT_EQ(wxWindow::FindFocus(), dialog.field);
        }
        // A valid text finally lets OK end the dialog with wxID_OK, storing -45.25.
        dialog.field->ChangeValue("-45.25");
        EXPECT_TRUE(SaveWindowPng(&dialog, ScreenshotPath("dialogcommon-plain")));
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(code, wxID_OK);
    EXPECT_DOUBLE_EQ(dialog.latitude, -45.25);
}

// FitFieldToText sets the field's minimum width. A floor on text room gets the frame and padding
// added, while a floor on the whole field is used as given. With a text floor of textWidth+40 the
// result is GetSizeFromTextSize(textWidth+40).x; with a field floor of textWidth+40 it is exactly
// textWidth+40.
TEST(DialogCommon, FieldWidthFloorsTheTextRoomOrTheWholeField)
{
    PlainDialog dialog(nullptr);
    wxTextCtrl* field = dialog.field;
    const wxString sample = "-359.999999";
    const int textWidth = field->GetTextExtent(sample).x;
    // A floor of the text room counts the field's frame and padding on top.
    const struct
    {
        int minimumText, minimumField, expected;
    } cases[] = {
        {0, 0, field->GetSizeFromTextSize(textWidth).x},
        {0, 20, field->GetSizeFromTextSize(textWidth).x},
        {textWidth + 40, 0, field->GetSizeFromTextSize(textWidth + 40).x},
        {0, textWidth + 40, textWidth + 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimumText << " / " << c.minimumField);
        FitFieldToText(field, sample, c.minimumText, c.minimumField);
        EXPECT_EQ(field->GetMinSize().x, c.expected);
    }
    // The frame must take real width here, or the third and fourth cases could not tell the two
    // floors apart.
    EXPECT_GT(field->GetSizeFromTextSize(textWidth + 40).x, textWidth + 40)
        << "GTK spends room on the frame of a field";
}
