#include "DialogCommon.h"

#include "NumericHelpers.h"
#include "Resources.h"
#include "ToolkitFocus.h"

#include <wx/button.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/radiobox.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include <algorithm>
#include <limits>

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
    if (count == 0)
        return 1;
    void* widget = native::g_value_peek_pointer(values); // the instance the signal is emitted on
    const char* title = NativeIsA(widget, native::gtk_message_dialog_get_type)
                            ? native::gtk_window_get_title(widget)
                            : nullptr;
    if (!title)
        return 1;
    const int needed = TitleBarWidth(wxString::FromUTF8(title));
    int minimum = 0, natural = 0, width = -1, height = -1;
    native::gtk_widget_get_preferred_width(widget, &minimum, &natural);
    native::gtk_window_get_default_size(widget, &width, &height);
    if (std::max(natural, width) < needed)
        native::gtk_widget_set_size_request(widget, needed, -1);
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
    const unsigned realize = native::g_signal_lookup("realize", native::gtk_widget_get_type());
    installed = realize != 0 && native::g_signal_add_emission_hook(
                                    realize, 0, WidenMessageBoxOnRealize, nullptr, nullptr) != 0;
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
    if (!box || !box->GetHandle())
        return;
    const unsigned keyPress =
        native::g_signal_lookup("key-press-event", native::gtk_widget_get_type());
    constexpr int kMatchIdAndData = 1 | 16; // G_SIGNAL_MATCH_ID | G_SIGNAL_MATCH_DATA
    std::vector<void*> pending{box->GetHandle()};
    while (!pending.empty()) {
        void* widget = pending.back();
        pending.pop_back();
        if (NativeIsA(widget, native::gtk_radio_button_get_type))
            native::g_signal_handlers_disconnect_matched(widget, kMatchIdAndData, keyPress, 0,
                                                         nullptr, nullptr, box);
        else if (NativeIsA(widget, native::gtk_container_get_type)) {
            native::List* list = native::gtk_container_get_children(widget);
            for (native::List* item = list; item; item = item->next)
                pending.push_back(item->data);
            native::g_list_free(list);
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

void OkFollowsText(wxTextCtrl* field, wxButton* ok)
{
    field->Bind(wxEVT_TEXT, [ok](wxCommandEvent& event) {
        event.Skip();
        ok->UpdateWindowUI();
    });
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
// Where a field's note stands: the sizer that holds the field's group (or
// the field itself) in a column, and the item after which the note goes.
struct NotePlace
{
    wxSizer* column = nullptr;
    size_t after = 0;
};

// The sizer items from sizer down to the one that holds window.
bool PathTo(wxSizer* sizer, const wxWindow* window, std::vector<std::pair<wxSizer*, size_t>>& path)
{
    const wxSizerItemList& items = sizer->GetChildren();
    size_t index = 0;
    for (auto it = items.begin(); it != items.end(); ++it, ++index) {
        const wxSizerItem* item = *it;
        path.emplace_back(sizer, index);
        if (item->GetWindow() == window)
            return true;
        if (item->GetSizer() && PathTo(item->GetSizer(), window, path))
            return true;
        path.pop_back();
    }
    return false;
}

// The innermost column (a vertical box sizer) on the way to the field: the
// note takes a line of its own there, under the field's group.
NotePlace PlaceOfNote(wxWindow* top, const wxWindow* field)
{
    std::vector<std::pair<wxSizer*, size_t>> path;
    if (!top->GetSizer() || !PathTo(top->GetSizer(), field, path))
        return NotePlace();
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        auto* box = dynamic_cast<wxBoxSizer*>(it->first);
        if (box && box->GetOrientation() == wxVERTICAL)
            return NotePlace{box, it->second};
    }
    return NotePlace();
}

// A dialog's note under a field that says why the field refuses its text:
// a line of the dialog's own layout, so that it covers no other control;
// the dialog grows by it while it is shown.
struct NoteLine
{
    wxWeakRef<wxWindow> field;
    wxWeakRef<wxStaticText> label;
    wxString text; // before wrapping
};

std::vector<NoteLine>& Notes()
{
    static std::vector<NoteLine> notes;
    return notes;
}

// The note and field last shown, also where the status bar shows the note.
struct LastNote
{
    wxWeakRef<wxWindow> field;
    wxString text;
};
LastNote& Last()
{
    static LastNote last;
    return last;
}

NoteLine* NoteOf(const wxWindow* field)
{
    std::vector<NoteLine>& notes = Notes();
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [](const NoteLine& note) { return !note.field || !note.label; }),
                notes.end());
    for (NoteLine& note : notes)
        if (note.field.get() == field)
            return &note;
    return nullptr;
}

// The dialog at least as tall as its content needs, as wide as it is, at the
// place it stands: a note shown or hidden moves nothing else.
void FitDialogHeight(wxWindow* top)
{
    top->Layout();
    const wxSize least = top->GetSizer()->ComputeFittingWindowSize(top);
    const wxSize size = top->GetSize();
    if (least.y != size.y || least.x > size.x)
        top->SetSize(std::max(size.x, least.x), least.y);
    top->Layout();
}

void ShowDialogNote(wxWindow* top, wxWindow* field, const wxString& text)
{
    NoteLine* note = NoteOf(field);
    if (!note) {
        const NotePlace place = PlaceOfNote(top, field);
        if (!place.column)
            return;
        auto* box = dynamic_cast<wxStaticBoxSizer*>(place.column);
        wxWindow* parent = box ? static_cast<wxWindow*>(box->GetStaticBox())
                               : place.column->GetContainingWindow();
        auto* label = new wxStaticText(parent ? parent : top, wxID_ANY, wxEmptyString);
        label->SetFont(top->GetFont()); // not a group caption's bold
        label->SetForegroundColour(wxColour(160, 0, 0));
        label->Hide();
        place.column->Insert(place.after + 1, label, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
        Notes().push_back({field, label, wxString()});
        note = &Notes().back();
    }
    if (note->text == text && note->label->IsShown())
        return;
    note->text = text;
    wxStaticText* label = note->label;
    label->SetLabel(text);
    // As wide as the column it stands in; a longer text wraps.
    const wxSizerItem* item = label->GetContainingSizer()
                                  ? label->GetContainingSizer()->GetItem(label)
                                  : nullptr;
    int width = label->GetContainingSizer() ? label->GetContainingSizer()->GetSize().x : 0;
    if (item)
        width -= 2 * item->GetBorder();
    width = std::max(width, 150);
    if (label->GetBestSize().x > width)
        label->Wrap(width);
    label->InvalidateBestSize();
    label->Show();
    FitDialogHeight(top);
}

void HideDialogNote(wxWindow* field)
{
    NoteLine* note = NoteOf(field);
    if (!note || !note->label->IsShown())
        return;
    note->label->Hide();
    note->text.clear();
    if (wxWindow* top = wxGetTopLevelParent(field))
        FitDialogHeight(top);
}
} // namespace

void ShowFieldHint(wxWindow* field, const wxString& text)
{
    wxWindow* top = field ? wxGetTopLevelParent(field) : nullptr;
    if (!top || text.empty())
        return;
    Last() = LastNote{field, text};
    // A window with a status bar (the main window) says it there: a note in
    // its layout would move the panels the user is tracing on.
    if (auto* frame = dynamic_cast<wxFrame*>(top); frame && frame->GetStatusBar()) {
        frame->SetStatusText(text, 0);
        return;
    }
    ShowDialogNote(top, field, text);
}

void HideFieldHint(wxWindow* field)
{
    HideDialogNote(field);
    if (Last().field.get() == field)
        Last() = LastNote();
}

// The note taken away, and its text from the status bar when it still shows
// there: the field's text is taken now.
static void ClearFieldHint(wxWindow* field)
{
    auto* frame = field ? dynamic_cast<wxFrame*>(wxGetTopLevelParent(field)) : nullptr;
    const LastNote& last = Last();
    if (frame && frame->GetStatusBar() && last.field.get() == field &&
        frame->GetStatusBar()->GetStatusText(0) == last.text)
        frame->SetStatusText(wxEmptyString, 0);
    HideFieldHint(field);
}

wxString ShownFieldHint()
{
    const LastNote& last = Last();
    if (!last.field)
        return wxString();
    if (const NoteLine* note = NoteOf(last.field.get()))
        return note->label->IsShown() ? note->text : wxString();
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(last.field.get()));
    return frame && frame->GetStatusBar() && frame->GetStatusBar()->GetStatusText(0) == last.text
               ? last.text
               : wxString();
}

wxWindow* ShownFieldHintWindow()
{
    const LastNote& last = Last();
    const NoteLine* note = last.field ? NoteOf(last.field.get()) : nullptr;
    return note && note->label->IsShown() ? note->label.get() : nullptr;
}

NumberFieldValidator::NumberFieldValidator(int* value, const NumberFieldRule& fieldRule)
    : intValue(value), rule(fieldRule)
{
    Init();
}

NumberFieldValidator::NumberFieldValidator(double* value, const NumberFieldRule& fieldRule)
    : doubleValue(value), rule(fieldRule)
{
    Init();
}

NumberFieldValidator::NumberFieldValidator(const NumberFieldRule& fieldRule) : rule(fieldRule)
{
    Init();
}

NumberFieldValidator::NumberFieldValidator(const NumberFieldValidator& other)
    : wxValidator(other), intValue(other.intValue), doubleValue(other.doubleValue),
      rule(other.rule)
{
    Init();
}

void NumberFieldValidator::Init()
{
    Bind(wxEVT_TEXT, &NumberFieldValidator::OnText, this);
    Bind(wxEVT_CHAR, &NumberFieldValidator::OnChar, this);
    Bind(wxEVT_SET_FOCUS, &NumberFieldValidator::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, &NumberFieldValidator::OnFocusLost, this);
}

wxObject* NumberFieldValidator::Clone() const { return new NumberFieldValidator(*this); }

wxTextEntry* NumberFieldValidator::Entry() const
{
    return GetWindow() ? dynamic_cast<wxTextEntry*>(GetWindow()) : nullptr;
}

bool NumberFieldValidator::Editable() const
{
    const wxTextEntry* entry = Entry();
    return entry && entry->IsEditable() && GetWindow()->IsEnabled();
}

bool NumberFieldValidator::OutsideMember(double value) const
{
    return intValue && (value < std::numeric_limits<int>::min() ||
                        value > std::numeric_limits<int>::max());
}

wxString NumberFieldValidator::FormatValue(double value) const
{
    if (intValue)
        return wxString::Format("%d", static_cast<int>(value));
    // The toolkit's own formatting with a precision follows the C locale.
    return FormatTrimmed(value, rule.decimals);
}

NumberFieldValidator::Check NumberFieldValidator::ReadText(const wxString& text, double& value) const
{
    const FieldReading reading = ReadFieldNumber(text, rule);
    if (reading.verdict == FieldReading::OutOfRange ||
        (reading.verdict == FieldReading::Number && OutsideMember(reading.value)))
        return Check::OutOfRange;
    if (reading.verdict != FieldReading::Number)
        return Check::Unreadable;
    value = reading.value;
    return Check::Ok;
}

wxString NumberFieldValidator::MessageFor(const wxString& text) const
{
    double value = 0;
    if (ReadText(text, value) == Check::Ok)
        return wxString();
    if (!intValue && !doubleValue && text.Strip(wxString::both).empty())
        return wxString(); // an empty text-only field holds no value
    const wxString refusal = FieldRefusal(text, rule);
    if (!refusal.empty())
        return refusal;
    // A whole number beyond what the member holds.
    return rule.name + wxString(": ") + text.Strip(wxString::both) +
           " is out of range.\nPlease enter " + FieldRangeText(rule) + ".";
}

wxString NumberFieldValidator::NoteFor(const wxString& text) const
{
    double value = 0;
    if (ReadText(text, value) == Check::OutOfRange)
        return MessageFor(text).BeforeFirst('\n');
    return FieldNote(text, rule);
}

void NumberFieldValidator::UpdateNote()
{
    wxTextEntry* entry = Entry();
    if (!entry)
        return;
    const wxString note = Editable() ? NoteFor(entry->GetValue()) : wxString();
    if (note.empty())
        ClearFieldHint(GetWindow());
    else
        ShowFieldHint(GetWindow(), note);
}

void NumberFieldValidator::OnText(wxCommandEvent& event)
{
    event.Skip();
    // Typed, pasted or set: the text is judged as it stands.
    if (event.GetEventObject() == GetWindow()) {
        edited = true;
        UpdateNote();
    }
}

void NumberFieldValidator::OnChar(wxKeyEvent& event)
{
    event.Skip();
    wxTextEntry* entry = Entry();
    const wxChar32 key = event.GetUnicodeKey();
    if (!entry || !Editable() || key == WXK_NONE || key < ' ' || event.HasAnyModifiers())
        return;
    long from = 0, to = 0;
    entry->GetSelection(&from, &to);
    const wxString before = entry->GetValue();
    const wxString after = before.Left(size_t(from)) + wxUniChar(key) + before.Mid(size_t(to));
    const wxString refusal = TypedKeyRefusal(before, after, rule);
    if (refusal.empty())
        return;
    event.Skip(false);
    ShowFieldHint(GetWindow(), refusal);
}

void NumberFieldValidator::OnFocus(wxFocusEvent& event)
{
    event.Skip();
    if (edited)
        UpdateNote();
}

void NumberFieldValidator::OnFocusLost(wxFocusEvent& event)
{
    // A dialog's note stays while the text is refused; it covers nothing.
    event.Skip();
}

bool NumberFieldValidator::TransferToWindow()
{
    wxTextEntry* entry = Entry();
    if (!entry)
        return false;
    if (intValue || doubleValue) {
        const double value = intValue ? *intValue : *doubleValue;
        if (shown && value == shownValue)
            return true; // the member as the field has it: the text stays
        entry->ChangeValue(FormatValue(value));
        shown = true;
        shownValue = value;
        ClearFieldHint(GetWindow());
        edited = false;
    }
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
    shown = true;
    shownValue = value;
    if (intValue)
        *intValue = static_cast<int>(value);
    else
        *doubleValue = value;
    return true;
}

bool NumberFieldValidator::Validate(wxWindow* /*parent*/)
{
    wxTextEntry* entry = Entry();
    if (!entry || !GetWindow()->IsEnabled())
        return true;
    const wxString message = MessageFor(entry->GetValue());
    if (message.empty())
        return true;
    wxWindow* top = wxGetTopLevelParent(GetWindow());
    wxMessageBox(message, top ? top->GetLabel() : wxString(), wxOK | wxICON_EXCLAMATION, top);
    GetWindow()->SetFocus();
    entry->SelectAll();
    return false;
}

void ShowFieldValue(wxWindow* field)
{
    if (!field || !field->GetValidator())
        return;
    if (auto* number = dynamic_cast<NumberFieldValidator*>(field->GetValidator()))
        number->shown = false;
    field->GetValidator()->TransferToWindow();
}
