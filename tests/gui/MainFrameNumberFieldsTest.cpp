// Number fields of the main window and the dialogs under real typing and
// pasting: a decimal comma is the decimal point, the field shows a full stop,
// and a refused key says why.
#include "AMGEntryDlg.h"
#include "CircleDialog.h"
#include "DialogCommon.h"
#include "LabelDlg.h"
#include "MainFrameTraceSupport.h"

#include <wx/clipbrd.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <memory>
#include <optional>

namespace {
// Real keys into a field, the pointer resting over it.
void TypeInto(wxTextCtrl* field, const wxString& text)
{
    field->ChangeValue(wxEmptyString);
    field->SetFocus();
    PumpEvents();
    wxUIActionSimulator sim;
    sim.MouseMove(field->GetScreenRect().GetPosition() + wxPoint(5, 5));
    PumpEvents();
    sim.Text(text.utf8_str());
    PumpEvents();
}

// The text through the clipboard, as Ctrl+V or the field's menu paste it.
void PasteInto(wxTextCtrl* field, const wxString& text)
{
    field->ChangeValue(wxEmptyString);
    field->SetFocus();
    PumpEvents();
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Close();
    field->Paste();
    EXPECT_TRUE(WaitUntil([field] { return !field->IsEmpty(); }, 5000)) << "nothing pasted";
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }
} // namespace

struct NumberFieldsFixture : FrameFixture
{
    ScriptedDialogs dialogs;
};

TEST_F(NumberFieldsFixture, CommaIsTheDecimalPointAndRefusedKeysSayWhy)
{
    // What each field takes from its text: nothing when it refuses the text.
    struct Field
    {
        const char* name;
        std::function<wxTextCtrl*()> open; // shows the field's window
        std::function<std::optional<double>()> take;
        std::function<void()> close;
    };
    const auto member = [](wxTextCtrl* field, double& value) {
        return [field, &value]() -> std::optional<double> {
            value = -7.5;
            if (!field->GetValidator()->TransferFromWindow())
                return std::nullopt;
            return value;
        };
    };

    // The main window's Longitude, taken by "Add Trace Point".
    Field main{"main Longitude", [&] { return frame->lonField; },
               [&]() -> std::optional<double> {
                   frame->latField->ChangeValue("10");
                   const size_t before = frame->traceList.size();
                   const wxString text = frame->lonField->GetValue();
                   if (!frame->lonField->GetValidator()->TransferFromWindow() || text.empty())
                       dialogs.Box(wxID_OK); // the field's message
                   Button(ID_BUTTON_ADD_SYNC);
                   if (frame->traceList.size() == before)
                       return std::nullopt;
                   return frame->traceList.back().lon;
               },
               [] {}};

    std::unique_ptr<CircleDialog> circle;
    Field distance{"circle distance",
                   [&] {
                       circle = std::make_unique<CircleDialog>(frame, wxID_ANY, "Add Distance Circle");
                       circle->Show();
                       return circle->distanceField;
                   },
                   [&] { return member(circle->distanceField, circle->settings.radius)(); },
                   [&] { circle.reset(); }};

    std::unique_ptr<AMGEntryDlg> amg;
    Field easting{"AMG easting",
                  [&] {
                      amg = std::make_unique<AMGEntryDlg>(frame, wxID_ANY, "Enter AMG Coordinates");
                      amg->Show();
                      return amg->eastingField;
                  },
                  [&] { return member(amg->eastingField, amg->easting)(); }, [&] { amg.reset(); }};

    std::unique_ptr<LabelDlg> label;
    Field mapPoint{"map-point longitude",
                   [&] {
                       label = std::make_unique<LabelDlg>(frame, wxID_ANY, "New Map Point");
                       label->Show();
                       return label->longitudeField;
                   },
                   [&] { return member(label->longitudeField, label->longitude)(); },
                   [&] { label.reset(); }};

    const char* letterKey = "Longitude takes only digits, a minus sign and one decimal point.";
    struct Case
    {
        Field* field;
        bool typed; // else pasted
        const char* text;
        const char* shown;
        std::optional<double> taken;
        const char* hint; // for a refused key, or pasted text that is no number
    };
    const std::optional<double> none;
    const Case cases[] = {
        {&main, true, "34,25", "34.25", 34.25, ""},
        {&main, true, "34.25", "34.25", 34.25, ""},
        {&main, true, "3425", "3425", none, ""},
        {&main, true, "x", "", none, letterKey},
        {&main, false, "34,25", "34.25", 34.25, ""},
        {&main, false, "34.25", "34.25", 34.25, ""},
        {&main, false, "3425", "3425", none, ""},
        {&main, false, "x", "x", none, letterKey},

        {&distance, true, "34,25", "34.25", 34.25, ""},
        {&distance, true, "34.25", "34.25", 34.25, ""},
        {&distance, true, "3425", "3425", 3425, ""},
        {&distance, true, "x", "", none,
         "Distance takes only digits, a minus sign and one decimal point."},
        {&distance, false, "34,25", "34.25", 34.25, ""},
        {&distance, false, "3425", "3425", 3425, ""},
        {&distance, false, "x", "x", none,
         "Distance takes only digits, a minus sign and one decimal point."},

        // One decimal: the second is refused while typing.
        {&easting, true, "34,25", "34.2", 34.2, "Easting takes at most 1 decimal."},
        {&easting, true, "34.25", "34.2", 34.2, "Easting takes at most 1 decimal."},
        {&easting, true, "3425", "3425", 3425, ""},
        {&easting, true, "x", "", none,
         "Easting takes only digits, a minus sign and one decimal point."},
        {&easting, false, "34,25", "34.25", 34.25, ""},
        {&easting, false, "3425", "3425", 3425, ""},
        {&easting, false, "x", "x", none,
         "Easting takes only digits, a minus sign and one decimal point."},

        {&mapPoint, true, "34,25", "34.25", 34.25, ""},
        {&mapPoint, true, "34.25", "34.25", 34.25, ""},
        {&mapPoint, true, "3425", "3425", none, ""},
        {&mapPoint, true, "x", "", none, letterKey},
        {&mapPoint, false, "34,25", "34.25", 34.25, ""},
        {&mapPoint, false, "3425", "3425", none, ""},
        {&mapPoint, false, "x", "x", none, letterKey},
    };
    Field* openField = nullptr;
    wxTextCtrl* control = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field->name) + (c.typed ? " typed " : " pasted ") + c.text);
        if (openField != c.field) {
            if (openField)
                openField->close();
            openField = c.field;
            control = c.field->open();
            PumpEvents();
        }
        HideFieldHint(control);
        if (c.typed)
            TypeInto(control, c.text);
        else
            PasteInto(control, c.text);
        EXPECT_EQ(Utf8(control->GetValue()), c.shown);
        EXPECT_EQ(Utf8(ShownFieldHint()), c.hint);
        if (*c.hint && c.field == &main) {
            EXPECT_EQ(Utf8(frame->statusBar->GetStatusText(0)), c.hint);
        }
        const std::optional<double> taken = c.field->take();
        EXPECT_EQ(taken.has_value(), c.taken.has_value());
        if (taken && c.taken) {
            EXPECT_DOUBLE_EQ(*taken, *c.taken);
        }
    }
    if (openField)
        openField->close();
}

TEST_F(NumberFieldsFixture, RefusedKeyHintShowsUnderItsField)
{
    CircleDialog dialog(frame, wxID_ANY, "Add Distance Circle");
    dialog.Show();
    PumpEvents();
    TypeInto(dialog.distanceField, "12,5,");
    EXPECT_EQ(dialog.distanceField->GetValue(), "12.5");
    EXPECT_EQ(Utf8(ShownFieldHint()), "Distance has its decimal point already.");
    EXPECT_TRUE(SaveScreenPng(ScreenshotPath("number-field-hint")));
    // The next key taken, or the focus leaving, takes the note away.
    TypeInto(dialog.distanceField, "7");
    EXPECT_EQ(ShownFieldHint(), "");
    TypeInto(dialog.distanceField, "x");
    EXPECT_NE(ShownFieldHint(), "");
    dialog.latitudeField->SetFocus();
    PumpEvents();
    EXPECT_EQ(ShownFieldHint(), "");
}
