#pragma once
// What every dialog of the program shares: creation and layout, the OK and
// Cancel buttons, the program icon, a focused control when shown, its own
// control ids, F1 forwarded to the parent window as a context-help request
// (also relayed from a nested picker), and number fields that read their
// text by their rules and never refuse OK without saying why.
#include "NumberFieldRules.h"

#include <wx/dialog.h>
#include <wx/validate.h>

#include <string>
#include <vector>

class wxButton;
class wxKeyEvent;
class wxRadioBox;
class wxSizer;
class wxStaticBox;
class wxStdDialogButtonSizer;
class wxTextCtrl;
class wxTextEntry;

// ---------------------------------------------------------------------------
// Own control ids

// One id from the toolkit's id counter, recorded under the owner's name.
// Initialise a namespace-scope constant with it in the same source file as,
// and before, the event table that names the id.
wxWindowID NewDialogControlId(const char* owner);

struct DialogControlId
{
    std::string owner;
    wxWindowID id;
};
// Every id given out so far, in the order given.
const std::vector<DialogControlId>& DialogControlIds();

// ---------------------------------------------------------------------------
// Creation and layout

// wxDialog::Create with the shared conventions: wxID_ANY, default position,
// size and style (no resize border), window name "dialog", and a focused
// control when shown (FocusFirstControlWhenShown).
bool CreateDialogWindow(wxDialog* dialog, wxWindow* parent, const wxString& title);

enum DialogButtons
{
    DialogOk = 1,
    DialogCancel = 2,
    DialogOkCancel = DialogOk | DialogCancel
};
// A realized standard button sizer with the stock-labelled OK and/or Cancel
// buttons, OK the default button; the created buttons are returned through
// ok and cancel.
wxStdDialogButtonSizer* CreateDialogButtons(wxDialog* dialog, int which = DialogOkCancel,
                                            wxButton** ok = nullptr, wxButton** cancel = nullptr);

// Sets the sizer, lays out, fits the dialog to its content and its title,
// centres it over its parent (when centre is set) and gives it the program
// icon.
void FinishDialogLayout(wxDialog* dialog, wxSizer* topSizer, bool centre = true);

// Room the window manager's title bar takes beside the title: the icon and
// the window buttons.
constexpr int kTitleBarRoom = 120;
// The width a title bar needs to show the dialog's title whole: the title in
// the bold system font (as title bars show it) and kTitleBarRoom; 0 without
// a title.
int TitleBarWidth(const wxDialog* dialog);
int TitleBarWidth(const wxString& title);
// Widens the dialog to TitleBarWidth when it is narrower; call again after a
// new fit or a new title.
void FitDialogToTitle(wxDialog* dialog);
// Fits a dialog laid out by FinishDialogLayout again to its content and
// title (after its content changed, as it opens) and centres it over its
// parent again when its size changed.
void RefitDialog(wxDialog* dialog);
// From now on every native message box of the process opens at least
// TitleBarWidth wide; later calls do nothing.
void FitMessageBoxesToTitles();

// The window's font in bold.
wxFont BoldFontOf(const wxWindow* window);

// Shows a group's caption in bold. The controls already inside the box keep
// the dialog's normal font (GTK would otherwise pass the bold font on to
// them after their sizes were measured, and cut their texts).
void SetBoldCaption(wxStaticBox* box);

// Gives a text field room for textWidth pixels of text: the toolkit's size
// for that text (GTK spends some 20 pixels on the frame and padding).
void SetFieldTextWidth(wxTextCtrl* field, int textWidth);
// Room for the sample text in the field's font, and at least minimum pixels
// of text; the whole field (frame and padding included) is at least
// minimumField pixels wide.
void FitFieldToText(wxTextCtrl* field, const wxString& sample, int minimum, int minimumField = 0);
// A button at least minimum pixels wide and never narrower than its label
// with the toolkit's padding and padding pixels more. Call again after a
// change of label.
void FitButtonToLabel(wxButton* button, int minimum, int padding = 0);
// An exact-fit button (wxBU_EXACTFIT) as narrow as its label allows with a
// little room beside the label: GTK leaves it none, and the label then
// touches the border as if cut. Call again after a change of label.
void PadExactFitButton(wxButton* button, int minimum = 0);

// ---------------------------------------------------------------------------
// Radio groups

// Up, Down, Left and Right in a radio box choose the next button, as they do
// in a group of radio buttons (wxGTK's radio box only moves the focus, so
// Enter then confirmed the choice left behind).
void ArrowKeysChoose(wxRadioBox* box);

// ---------------------------------------------------------------------------
// The first focus

// Each time the dialog is shown with no control focused, the first shown and
// enabled control that takes the focus gets it, so that Esc, Enter and F1
// work before any click.
void FocusFirstControlWhenShown(wxDialog* dialog);

// After a picker has filled the dialog's fields: the enable rules applied at
// once and the focus on OK, so that Enter confirms the pick (the focus stayed
// on the picker's button, where Enter opened the picker again).
void FocusOkAfterPick(wxDialog* dialog, wxButton* ok);

// The OK button's enable rule applied at each change of the field's text,
// not at the next idle time: an Enter typed right after the text (keys sent
// in one burst) then finds OK as the text says.
void OkFollowsText(wxTextCtrl* field, wxButton* ok);

// ---------------------------------------------------------------------------
// Context help (F1)

// Queues the menu command wxID_HELP_CONTEXT with the selector as its int to
// the dialog's parent. False, and nothing queued, without a parent.
bool QueueHelpRequest(wxWindow* dialog, int selector = 0);

enum class EscapeKey
{
    Default,    // skipped: the toolkit ends the dialog with wxID_CANCEL
    QueueCancel // a wxID_CANCEL button command is queued to the dialog
};
// The shared char-hook body: F1, whatever modifiers are held, queues the help
// request (int 0) to the parent and is consumed; other keys are skipped.
void HandleDialogCharHook(wxWindow* dialog, wxKeyEvent& event,
                          EscapeKey escape = EscapeKey::Default);

// Body of the wxID_HELP_CONTEXT menu handler of a dialog that opens a nested
// picker: passes the request on to its own parent with the dialog's help
// selector as the int; the incoming event goes no further.
void RelayHelpRequest(wxWindow* dialog, int helpSelector, wxCommandEvent& incoming);

// Queues a button command with this id to the dialog itself.
void QueueButtonCommand(wxWindow* dialog, wxWindowID id);

// ---------------------------------------------------------------------------
// Number fields

// Shows why a field refuses its text: a small note under the field, wrapped
// to stay inside the field's window, and in the status bar when that window
// has one. The note stays until HideFieldHint, until the field loses the
// focus or its text is taken.
void ShowFieldHint(wxWindow* field, const wxString& text);
// Takes the note away when it was shown for this field.
void HideFieldHint(wxWindow* field);
// The text of the note shown now (empty when none).
wxString ShownFieldHint();
// The note's window shown now (nullptr when none), for its place and size.
wxWindow* ShownFieldHintWindow();

// Moves an int or double member to and from a text field by the field's
// rules (NumberFieldRules.h: every field of the program and its rules stand
// there). Text is formatted with '.' as decimal point whatever the locale and
// read as the rules say, typed, pasted or set alike, every decimal written
// taken; a key that would add a decimal beyond those the field shows is not
// taken, and the note says why. The field keeps what the user typed:
// TransferToWindow() writes the member only when it differs from the value
// the field last showed or took, so that another command's refresh never
// replaces a text, refused or not yet taken (ShowFieldValue writes it
// whatever the text). While its text is refused, a note under the
// field says why (ShowFieldHint). Validate() shows a box naming the field,
// what is wrong and what to type, and puts the focus into the field with its
// text selected, when the text is refused; TransferFromWindow() then fails
// and leaves the member as it was. A disabled field is shown, not entered:
// it is not validated, and TransferFromWindow() keeps the member as it is.
class NumberFieldValidator : public wxValidator
{
public:
    enum class Check
    {
        Ok,
        Unreadable,
        OutOfRange
    };

    NumberFieldValidator(int* value, const NumberFieldRule& rule);
    NumberFieldValidator(double* value, const NumberFieldRule& rule);
    // A field read as text (empty is no value): the rules alone, no member;
    // Validate() refuses a text that is not empty and no number.
    explicit NumberFieldValidator(const NumberFieldRule& rule);
    NumberFieldValidator(const NumberFieldValidator& other);

    wxObject* Clone() const override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;
    bool Validate(wxWindow* parent) override;

    wxString FormatValue(double value) const;
    Check ReadText(const wxString& text, double& value) const;
    // The box Validate() shows for this text; empty when it is taken.
    wxString MessageFor(const wxString& text) const;
    // The note for this text while it is in the field; empty when none.
    wxString NoteFor(const wxString& text) const;

    const NumberFieldRule& Rule() const { return rule; }
    wxString FieldName() const { return rule.name; }

private:
    void Init();
    void OnText(wxCommandEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnFocusLost(wxFocusEvent& event);
    void UpdateNote();
    bool Editable() const;
    wxTextEntry* Entry() const;
    bool OutsideMember(double value) const;

    int* intValue = nullptr;
    double* doubleValue = nullptr;
    NumberFieldRule rule;
    // Typed, pasted or set since the member was shown: only then does focus
    // bring the field's note back.
    bool edited = false;
    // The value the field last showed or took.
    bool shown = false;
    double shownValue = 0;

    friend void ShowFieldValue(wxWindow* field);
};

// Writes the member of a field with a NumberFieldValidator (or any other
// validator) into it, whatever the field holds: for a position the user
// picked.
void ShowFieldValue(wxWindow* field);
