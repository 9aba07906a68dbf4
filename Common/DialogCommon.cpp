#include "DialogCommon.h"

#include "NumericHelpers.h"
#include "Resources.h"
#include "ToolkitFocus.h"

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/popupwin.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

// ---------------------------------------------------------------------------
// Own control ids

namespace {
std::vector<DialogControlId>& IdRecords()
{
    // Built on first use: ids are given out during static initialisation.
    static std::vector<DialogControlId> records;
    return records;
}
} // namespace

wxWindowID NewDialogControlId(const char* owner)
{
    const wxWindowID id = wxNewId();
    IdRecords().push_back({owner, id});
    return id;
}

const std::vector<DialogControlId>& DialogControlIds() { return IdRecords(); }

// ---------------------------------------------------------------------------
// Creation and layout

bool CreateDialogWindow(wxDialog* dialog, wxWindow* parent, const wxString& title)
{
    if (!dialog->Create(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize,
                        wxDEFAULT_DIALOG_STYLE, "dialog"))
        return false;
    FocusFirstControlWhenShown(dialog);
    return true;
}

wxStdDialogButtonSizer* CreateDialogButtons(wxDialog* dialog, int which, wxButton** ok,
                                            wxButton** cancel)
{
    auto* sizer = new wxStdDialogButtonSizer;
    if (which & DialogOk) {
        auto* button = new wxButton(dialog, wxID_OK, wxEmptyString);
        button->SetDefault(); // Enter presses it, also from a radio button
        sizer->AddButton(button);
        if (ok)
            *ok = button;
    }
    if (which & DialogCancel) {
        auto* button = new wxButton(dialog, wxID_CANCEL, wxEmptyString);
        sizer->AddButton(button);
        if (cancel)
            *cancel = button;
    }
    sizer->Realize();
    return sizer;
}

void FinishDialogLayout(wxDialog* dialog, wxSizer* topSizer, bool centre)
{
    dialog->SetSizer(topSizer);
    dialog->Layout();
    topSizer->Fit(dialog);
    FitDialogToTitle(dialog);
    if (centre)
        dialog->Centre(wxBOTH);
    dialog->SetIcon(LoadResourceIcon("programicon"));
}

int TitleBarWidth(const wxDialog* dialog) { return TitleBarWidth(dialog->GetTitle()); }

int TitleBarWidth(const wxString& title)
{
    if (title.empty())
        return 0;
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    wxScreenDC screen;
    screen.SetFont(font);
    return screen.GetTextExtent(title).x + kTitleBarRoom;
}

#ifdef __WXGTK3__
namespace {

// Runs once a widget is realized, before a top-level window takes its size
// and is mapped: a message box that its content would leave narrower than
// its title bar needs gets that width as its least.
int WidenMessageBoxOnRealize(void*, unsigned count, const void* values, void*)
{
    const auto& peek = native::g_value_peek_pointer;
    const auto& boxType = native::gtk_message_dialog_get_type;
    const auto& isA = native::g_type_check_instance_is_a;
    const auto& title = native::gtk_window_get_title;
    const auto& widths = native::gtk_widget_get_preferred_width;
    const auto& defaultSize = native::gtk_window_get_default_size;
    const auto& setSizeRequest = native::gtk_widget_set_size_request;
    if (count == 0 || !peek || !boxType || !isA || !title || !widths || !defaultSize ||
        !setSizeRequest)
        return 1;
    void* widget = peek(values); // the instance the signal is emitted on
    if (!widget || !isA(widget, boxType()) || !title(widget))
        return 1;
    const int needed = TitleBarWidth(wxString::FromUTF8(title(widget)));
    int minimum = 0, natural = 0, width = -1, height = -1;
    widths(widget, &minimum, &natural);
    defaultSize(widget, &width, &height);
    if (std::max(natural, width) < needed)
        setSizeRequest(widget, needed, -1);
    return 1; // stays installed
}
} // namespace
#endif

void FitMessageBoxesToTitles()
{
#ifdef __WXGTK3__
    static bool installed = false;
    if (installed)
        return;
    const auto& widgetType = native::gtk_widget_get_type;
    const auto& lookup = native::g_signal_lookup;
    const auto& addHook = native::g_signal_add_emission_hook;
    if (!widgetType || !lookup || !addHook)
        return;
    const unsigned realize = lookup("realize", widgetType());
    installed =
        realize != 0 && addHook(realize, 0, WidenMessageBoxOnRealize, nullptr, nullptr) != 0;
#endif
}

void FitDialogToTitle(wxDialog* dialog)
{
    const int width = TitleBarWidth(dialog);
    const wxSize size = dialog->GetSize();
    if (size.x < width) {
        dialog->SetSize(width, size.y);
        dialog->Layout();
    }
}

void RefitDialog(wxDialog* dialog)
{
    const wxSize before = dialog->GetSize();
    if (wxSizer* sizer = dialog->GetSizer())
        sizer->Fit(dialog);
    FitDialogToTitle(dialog);
    if (dialog->GetSize() != before)
        dialog->Centre(wxBOTH);
}

wxFont BoldFontOf(const wxWindow* window)
{
    wxFont font = window->GetFont();
    font.SetWeight(wxFONTWEIGHT_BOLD);
    return font;
}

void SetBoldCaption(wxStaticBox* box)
{
    const wxFont normal = box->GetFont();
    box->SetFont(BoldFontOf(box));
    for (wxWindow* child : box->GetChildren())
        child->SetFont(normal);
}

namespace {
void SetFieldWidth(wxTextCtrl* field, int textWidth, int minimumField)
{
    field->SetMinSize(wxSize(std::max(minimumField, field->GetSizeFromTextSize(textWidth).x), -1));
}
} // namespace

void SetFieldTextWidth(wxTextCtrl* field, int textWidth) { SetFieldWidth(field, textWidth, 0); }

void FitFieldToText(wxTextCtrl* field, const wxString& sample, int minimum, int minimumField)
{
    SetFieldWidth(field, std::max(field->GetTextExtent(sample).x, minimum), minimumField);
}

void FitButtonToLabel(wxButton* button, int minimum, int padding)
{
    button->InvalidateBestSize();
    button->SetMinSize(wxSize(std::max(minimum, button->GetBestSize().x + padding), -1));
}

void PadExactFitButton(wxButton* button, int minimum)
{
    constexpr int kRoomBesideLabel = 6; // on each side
    button->SetMinSize(wxDefaultSize);
    FitButtonToLabel(button, minimum, 2 * kRoomBesideLabel);
}

// ---------------------------------------------------------------------------
// Radio groups

void ArrowKeysChoose(wxRadioBox* box)
{
#ifdef __WXGTK3__
    // The toolkit's own key handler on each button moves the focus and stops
    // the key; without it GTK's radio group moves and chooses.
    const auto& children = native::gtk_container_get_children;
    const auto& freeList = native::g_list_free;
    const auto& widgetType = native::gtk_widget_get_type;
    const auto& lookup = native::g_signal_lookup;
    const auto& disconnect = native::g_signal_handlers_disconnect_matched;
    if (!box || !box->GetHandle() || !children || !freeList || !widgetType || !lookup ||
        !disconnect)
        return;
    const unsigned keyPress = lookup("key-press-event", widgetType());
    constexpr int kMatchIdAndData = 1 | 16; // G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA
    std::vector<void*> pending{box->GetHandle()};
    while (!pending.empty()) {
        void* widget = pending.back();
        pending.pop_back();
        if (NativeIsA(widget, native::gtk_radio_button_get_type))
            disconnect(widget, kMatchIdAndData, keyPress, 0, nullptr, nullptr, box);
        else if (NativeIsA(widget, native::gtk_container_get_type)) {
            native::List* list = children(widget);
            for (native::List* item = list; item; item = item->next)
                pending.push_back(item->data);
            freeList(list);
        }
    }
#else
    (void)box;
#endif
}

// ---------------------------------------------------------------------------
// The first focus

namespace {
// The first shown and enabled control below parent that takes the focus.
wxWindow* FirstFocusableControl(wxWindow* parent)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled())
            continue;
        if (child->AcceptsFocus())
            return child;
        if (wxWindow* inner = FirstFocusableControl(child))
            return inner;
    }
    return nullptr;
}
} // namespace

void FocusFirstControlWhenShown(wxDialog* dialog)
{
    dialog->Bind(wxEVT_SHOW, [dialog](wxShowEvent& event) {
        event.Skip();
        if (!event.IsShown())
            return;
        // After the dialog's own preparation, which may hide or disable controls.
        dialog->CallAfter([dialog] {
            if (!dialog->IsShown() || !HasNoFocusWidget(dialog))
                return;
            if (wxWindow* control = FirstFocusableControl(dialog))
                control->SetFocus();
        });
    });
}

void FocusOkAfterPick(wxDialog* dialog, wxButton* ok)
{
    dialog->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    if (ok && ok->IsEnabled())
        ok->SetFocus();
}

// ---------------------------------------------------------------------------
// Context help (F1)

bool QueueHelpRequest(wxWindow* dialog, int selector)
{
    wxWindow* parent = dialog->GetParent();
    if (!parent)
        return false;
    auto* request = new wxCommandEvent(wxEVT_MENU, wxID_HELP_CONTEXT);
    request->SetInt(selector);
    parent->GetEventHandler()->QueueEvent(request);
    return true;
}

void HandleDialogCharHook(wxWindow* dialog, wxKeyEvent& event, EscapeKey escape)
{
    const int key = event.GetKeyCode();
    if (key == WXK_F1) {
        QueueHelpRequest(dialog, 0);
        return;
    }
    if (key == WXK_ESCAPE && escape == EscapeKey::QueueCancel) {
        QueueButtonCommand(dialog, wxID_CANCEL);
        return;
    }
    event.Skip();
}

void RelayHelpRequest(wxWindow* dialog, int helpSelector, wxCommandEvent& incoming)
{
    QueueHelpRequest(dialog, helpSelector);
    incoming.Skip(false);
}

void QueueButtonCommand(wxWindow* dialog, wxWindowID id)
{
    auto* command = new wxCommandEvent(wxEVT_BUTTON, id);
    command->SetEventObject(dialog->FindWindow(id) ? dialog->FindWindow(id) : dialog);
    dialog->GetEventHandler()->QueueEvent(command);
}

// ---------------------------------------------------------------------------
// Number fields

namespace {
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }

// Shortest plain text of a range bound ("90", "-360", "0.5").
wxString BoundText(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? wxString(buffer, result.ptr) : wxString();
}

// The note under a field that says why it refused a key. One at a time; it
// belongs to the field's top-level window and goes with it.
class FieldHintNote : public wxPopupWindow
{
public:
    FieldHintNote(wxWindow* top, wxWindow* forField) : wxPopupWindow(top), field(forField)
    {
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        label = new wxStaticText(this, wxID_ANY, wxEmptyString);
        label->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        timer.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Hide(); });
    }

    void ShowText(const wxString& text)
    {
        constexpr int kPadding = 5;
        label->SetLabel(text);
        label->Move(kPadding, kPadding);
        SetSize(label->GetBestSize() + wxSize(2 * kPadding, 2 * kPadding));
        const wxRect place = field->GetScreenRect();
        Move(place.GetLeft(), place.GetBottom() + 2);
        Show();
        Raise();
        timer.StartOnce(kShownMs);
    }

    wxWeakRef<wxWindow> field;
    wxStaticText* label = nullptr;

private:
    static constexpr int kShownMs = 6000;
    wxTimer timer;
};

wxWeakRef<FieldHintNote>& HintNote()
{
    static wxWeakRef<FieldHintNote> note;
    return note;
}
} // namespace

void ShowFieldHint(wxWindow* field, const wxString& text)
{
    wxWindow* top = field ? wxGetTopLevelParent(field) : nullptr;
    if (!top || text.empty())
        return;
    if (auto* frame = dynamic_cast<wxFrame*>(top); frame && frame->GetStatusBar())
        frame->SetStatusText(text, 0);
    wxWeakRef<FieldHintNote>& note = HintNote();
    if (note && (note->GetParent() != top || note->field.get() != field)) {
        note->Destroy();
        note = nullptr;
    }
    if (!note)
        note = new FieldHintNote(top, field);
    note->ShowText(text);
}

void HideFieldHint(wxWindow* field)
{
    wxWeakRef<FieldHintNote>& note = HintNote();
    if (note && note->field.get() == field && note->IsShown())
        note->Hide();
}

wxString ShownFieldHint()
{
    const wxWeakRef<FieldHintNote>& note = HintNote();
    return note && note->IsShown() ? note->label->GetLabel() : wxString();
}

NumberFieldValidator::NumberFieldValidator(int* value, const wxString& name, int minimum,
                                           int maximum)
    : intValue(value), fieldName(name), minValue(minimum), maxValue(maximum)
{
    Init();
}

NumberFieldValidator::NumberFieldValidator(double* value, int decimals, int styleFlags,
                                           const wxString& name, double minimum, double maximum)
    : doubleValue(value), decimalField(true), precision(decimals < 0    ? 0
                                                        : decimals > 20 ? 20
                                                                        : decimals),
      style(styleFlags), fieldName(name), minValue(minimum), maxValue(maximum)
{
    Init();
}

NumberFieldValidator::NumberFieldValidator(int decimals, const wxString& name)
    : NumberFieldValidator(nullptr, decimals, DefaultStyle, name)
{
}

NumberFieldValidator::NumberFieldValidator(const NumberFieldValidator& other)
    : wxValidator(other), intValue(other.intValue), doubleValue(other.doubleValue),
      decimalField(other.decimalField), precision(other.precision), style(other.style),
      fieldName(other.fieldName), minValue(other.minValue), maxValue(other.maxValue)
{
    Init();
}

void NumberFieldValidator::Init()
{
    Bind(wxEVT_CHAR, &NumberFieldValidator::OnChar, this);
    Bind(wxEVT_TEXT, &NumberFieldValidator::OnText, this);
    Bind(wxEVT_KILL_FOCUS, &NumberFieldValidator::OnFocusLost, this);
}

wxObject* NumberFieldValidator::Clone() const { return new NumberFieldValidator(*this); }

wxTextEntry* NumberFieldValidator::Entry() const
{
    return GetWindow() ? dynamic_cast<wxTextEntry*>(GetWindow()) : nullptr;
}

bool NumberFieldValidator::TakesDecimals() const { return decimalField && precision > 0; }

bool NumberFieldValidator::Editable() const
{
    const wxTextEntry* entry = Entry();
    return entry && entry->IsEditable() && GetWindow()->IsEnabled();
}

bool NumberFieldValidator::HasMin() const
{
    return intValue ? minValue > std::numeric_limits<int>::min()
                    : minValue > -std::numeric_limits<double>::max();
}

bool NumberFieldValidator::HasMax() const
{
    return intValue ? maxValue < std::numeric_limits<int>::max()
                    : maxValue < std::numeric_limits<double>::max();
}

wxString NumberFieldValidator::FormatValue(double value) const
{
    if (!decimalField)
        return wxString::Format("%d", static_cast<int>(value));
    // The toolkit's own formatting with a precision follows the C locale.
    if (style & NoTrailingZeroes)
        return FormatTrimmed(value, precision);
    const wxString text = FormatFixed(value, precision);
    return text == "-0" ? wxString("0") : text;
}

NumberFieldValidator::Check NumberFieldValidator::ReadText(const wxString& raw, double& value) const
{
    wxString text = raw;
    text.Trim(true).Trim(false);
    // Plain decimal notation only: sign, digits, one '.' for decimal fields.
    size_t i = 0;
    if (i < text.length() && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < text.length(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point && decimalField)
            point = true;
        else
            return Check::Unreadable;
    }
    if (digits == 0)
        return Check::Unreadable;

    if (!decimalField) {
        long long whole = 0;
        if (!text.ToLongLong(&whole))
            return Check::OutOfRange; // more digits than any whole number holds
        value = static_cast<double>(whole);
    } else {
        const std::string ascii = text.ToStdString();
        const char* first = ascii.c_str() + (ascii[0] == '+' ? 1 : 0);
        const auto parsed = std::from_chars(first, ascii.c_str() + ascii.size(), value);
        if (parsed.ec == std::errc::result_out_of_range)
            return Check::OutOfRange;
        if (parsed.ec != std::errc() || parsed.ptr != ascii.c_str() + ascii.size())
            return Check::Unreadable;
    }
    if (!std::isfinite(value) || value < minValue || value > maxValue)
        return Check::OutOfRange;
    return Check::Ok;
}

wxString NumberFieldValidator::RangeText() const
{
    const wxString kind = decimalField ? "a number" : "a whole number";
    if (HasMin() && HasMax())
        return kind + " from " + BoundText(minValue) + " to " + BoundText(maxValue);
    if (HasMin())
        return kind + " of at least " + BoundText(minValue);
    if (HasMax())
        return kind + " of at most " + BoundText(maxValue);
    return kind;
}

wxString NumberFieldValidator::MessageFor(Check check, const wxString& raw) const
{
    wxString text = raw;
    text.Trim(true).Trim(false);
    switch (check) {
    case Check::Ok:
        return wxString();
    case Check::Unreadable:
        if (text.empty())
            return fieldName + " is empty.\nPlease enter " + RangeText() + ".";
        return fieldName + ": \"" + text + "\" is not a number.\nPlease enter " + RangeText() + ".";
    case Check::OutOfRange:
        break;
    }
    return fieldName + ": " + text + " is out of range.\nPlease enter " + RangeText() + ".";
}

bool NumberFieldValidator::IsPartialNumber(const wxString& text) const
{
    return RefusalFor(text).empty();
}

wxString NumberFieldValidator::RefusalFor(const wxString& text) const
{
    const bool minus = minValue < 0;
    const bool decimals = TakesDecimals();
    bool point = false;
    int places = 0;
    for (size_t i = 0; i < text.length(); ++i) {
        const wxUniChar c = text[i];
        if (IsDigit(c)) {
            if (point && ++places > precision)
                return wxString::Format("%s takes at most %d decimal%s.", fieldName, precision,
                                        precision == 1 ? "" : "s");
        } else if (c == '-' && minus) {
            if (i > 0)
                return fieldName + " takes a minus sign only at its start.";
        } else if ((c == '.' || c == ',') && decimals && point) {
            return fieldName + " has its decimal point already.";
        } else if (c == '.' && decimals) {
            point = true;
        } else if (decimals) {
            return fieldName + (minus ? " takes only digits, a minus sign and one decimal point."
                                      : " takes only digits and one decimal point.");
        } else {
            return fieldName + (minus ? " takes only digits and a minus sign: a whole number."
                                      : " takes only digits: a whole number.");
        }
    }
    return wxString();
}

wxString NumberFieldValidator::WithDecimalPoint(const wxString& text) const
{
    const size_t comma = text.find(',');
    if (!decimalField || comma == wxString::npos || text.find('.') != wxString::npos ||
        text.find(',', comma + 1) != wxString::npos)
        return text;
    wxString withPoint = text;
    withPoint[comma] = '.';
    return withPoint;
}

void NumberFieldValidator::OnChar(wxKeyEvent& event)
{
    event.Skip();
    wxTextEntry* entry = Entry();
    const wxChar typed = event.GetUnicodeKey();
    if (!entry || !Editable() || typed == WXK_NONE || typed < WXK_SPACE || typed == WXK_DELETE ||
        event.ControlDown() || event.AltDown())
        return;
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    wxString after = entry->GetValue();
    after.replace(from, to - from, wxString(typed));
    const wxString taken = WithDecimalPoint(after);
    const wxString why = RefusalFor(taken);
    if (!why.empty()) {
        event.Skip(false); // the key goes no further: nothing is inserted
        ShowFieldHint(GetWindow(), why);
        return;
    }
    HideFieldHint(GetWindow());
    if (taken != after) {
        event.Skip(false);
        entry->WriteText("."); // the comma typed as the decimal point
    }
}

void NumberFieldValidator::OnText(wxCommandEvent& event)
{
    event.Skip();
    wxTextEntry* entry = Entry();
    if (!entry || event.GetEventObject() != GetWindow())
        return;
    // Pasted or set text does not pass the key handler.
    const wxString text = entry->GetValue();
    const wxString taken = WithDecimalPoint(text);
    if (taken != text) {
        const long at = entry->GetInsertionPoint();
        entry->ChangeValue(taken);
        entry->SetInsertionPoint(at);
    }
    double value = 0;
    if (Editable() && (doubleValue || intValue) &&
        ReadText(taken, value) == Check::Unreadable) {
        const wxString why = RefusalFor(taken);
        if (!why.empty())
            ShowFieldHint(GetWindow(), why);
    }
}

void NumberFieldValidator::OnFocusLost(wxFocusEvent& event)
{
    event.Skip();
    HideFieldHint(GetWindow());
}

bool NumberFieldValidator::TransferToWindow()
{
    wxTextEntry* entry = Entry();
    if (!entry)
        return false;
    if (intValue || doubleValue)
        entry->ChangeValue(FormatValue(intValue ? *intValue : *doubleValue));
    return true;
}

bool NumberFieldValidator::TransferFromWindow()
{
    wxTextEntry* entry = Entry();
    if (!entry)
        return false;
    if (!GetWindow()->IsThisEnabled() || (!intValue && !doubleValue))
        return true; // shown, not entered: the member keeps its exact value
    double value = 0;
    if (ReadText(entry->GetValue(), value) != Check::Ok)
        return false;
    if (intValue)
        *intValue = static_cast<int>(value);
    else
        *doubleValue = value;
    return true;
}

bool NumberFieldValidator::Validate(wxWindow* /*parent*/)
{
    wxTextEntry* entry = Entry();
    if (!entry || !GetWindow()->IsEnabled() || (!intValue && !doubleValue))
        return true;
    const wxString text = entry->GetValue();
    double value = 0;
    const Check check = ReadText(text, value);
    if (check == Check::Ok)
        return true;
    wxWindow* top = wxGetTopLevelParent(GetWindow());
    wxMessageBox(MessageFor(check, text), top ? top->GetLabel() : wxString(),
                 wxOK | wxICON_EXCLAMATION, top);
    GetWindow()->SetFocus();
    entry->SelectAll();
    return false;
}
