#pragma once
// Controls of a toolbar in its overflow menu. When a toolbar is narrower than
// its content, GTK moves the items at its end into a menu behind an arrow at
// the toolbar's end: a tool gets an entry there of its own, a control none,
// so a field or button out of the toolbar's room would be out of reach.
// These give such a control an entry.
#include <wx/string.h>

#include <functional>

class wxButton;
class wxToolBar;
class wxWindow;

// What the overflow menu offers for a control while it is out of the
// toolbar's room, shown and enabled as the control is: an entry with the
// text label() gives at the time the menu opens, which runs picked() once
// the menu has closed.
struct OverflowEntry
{
    std::function<wxString()> label;
    std::function<void()> picked;
};

// Gives a control of a toolbar its overflow entry; nothing on toolkits
// without an overflow menu.
void GiveOverflowEntry(wxWindow* control, OverflowEntry entry);

// A button's entry: its label; picking it sends the button's event.
void GiveOverflowEntry(wxButton* button);

// The control has its place on the toolbar now: shown and not moved into the
// overflow menu.
bool OnToolBarNow(const wxWindow* control);

// GTK shows a toolbar's overflow arrow from within the toolbar's layout,
// where the arrow, hidden till then, is given no room, and the new layout
// that showing it asks for does not come: the tools are left out with no
// arrow to them until something else lays the toolbar out again. This lays
// the toolbar out again whenever its arrow was shown without a place.
void KeepOverflowArrowPlaced(wxToolBar* bar);
