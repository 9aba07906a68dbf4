#include "ToolBarOverflow.h"

#include <wx/button.h>
#include <wx/toolbar.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <utility>

#ifdef __WXGTK3__
#include "NativeToolkit.h"

namespace {
// The GTK tool item holding a control of a toolbar.
void* ToolItemOf(const wxWindow* control)
{
    if (!control)
        return nullptr;
    for (void* widget = control->GetHandle(); widget;
         widget = native::gtk_widget_get_parent(widget))
        if (NativeIsA(widget, native::gtk_tool_item_get_type))
            return widget;
    return nullptr;
}

// The control's entry, kept by its tool item for as long as that lives.
struct Entry
{
    wxWeakRef<wxWindow> control;
    OverflowEntry what;
    void* menuItem = nullptr; // the entry now, owned by the tool item
};

const char kProxyId[] = "pointry-overflow-entry";

void OnPicked(void* /*menuItem*/, void* data)
{
    auto* entry = static_cast<Entry*>(data);
    if (!entry->control)
        return;
    // Once the menu has closed and GTK has ended its handling.
    entry->control->CallAfter(entry->what.picked);
}

// The entry as the control is now, each time the toolbar builds its
// overflow menu: none for a hidden control.
int OnCreateMenuProxy(void* toolItem, void* data)
{
    auto* entry = static_cast<Entry*>(data);
    wxWindow* control = entry->control;
    if (!control || !control->IsShown()) {
        native::gtk_tool_item_set_proxy_menu_item(toolItem, kProxyId, nullptr);
        entry->menuItem = nullptr;
        return 1;
    }
    if (!entry->menuItem ||
        native::gtk_tool_item_get_proxy_menu_item(toolItem, kProxyId) != entry->menuItem) {
        entry->menuItem = native::gtk_menu_item_new_with_label("");
        if (!entry->menuItem)
            return 0;
        NativeConnect(entry->menuItem, "activate", reinterpret_cast<NativeCallback>(&OnPicked),
                      entry);
        native::gtk_tool_item_set_proxy_menu_item(toolItem, kProxyId, entry->menuItem);
    }
    native::gtk_menu_item_set_label(entry->menuItem, entry->what.label().utf8_str());
    native::gtk_widget_set_sensitive(entry->menuItem, control->IsEnabled());
    return 1;
}

void DeleteEntry(void* data, void*) { delete static_cast<Entry*>(data); }

// The arrow of a GTK toolbar: its one internal button.
void* ArrowOf(void* toolbar)
{
    void* arrow = nullptr;
    native::gtk_container_forall(
        toolbar,
        [](void* child, void* found) {
            if (NativeIsA(child, native::gtk_toggle_button_get_type))
                *static_cast<void**>(found) = child;
        },
        &arrow);
    return arrow;
}

struct ArrowWatch
{
    wxWeakRef<wxToolBar> bar;
    int relayouts = 0; // in a row, for an arrow that finds no place at all
};

void OnToolBarAllocated(void* toolbar, void* /*allocation*/, void* data)
{
    auto* watch = static_cast<ArrowWatch*>(data);
    void* arrow = ArrowOf(toolbar);
    if (!watch->bar || !arrow || !native::gtk_widget_get_visible(arrow))
        return;
    native::Rect place{};
    native::gtk_widget_get_allocation(arrow, &place);
    if (place.width > 1) {
        watch->relayouts = 0;
        return;
    }
    if (++watch->relayouts > 3)
        return;
    watch->bar->CallAfter([toolbar] { native::gtk_widget_queue_resize(toolbar); });
}

void DeleteWatch(void* data, void*) { delete static_cast<ArrowWatch*>(data); }
} // namespace

void KeepOverflowArrowPlaced(wxToolBar* bar)
{
    void* toolbar = bar ? native::gtk_bin_get_child(bar->GetHandle()) : nullptr;
    if (!NativeIsA(toolbar, native::gtk_toolbar_get_type))
        return;
    // After the toolbar's own handler: its items and arrow are placed then.
    auto* watch = new ArrowWatch{bar};
    if (!NativeConnect(toolbar, "size-allocate",
                       reinterpret_cast<NativeCallback>(&OnToolBarAllocated), watch, &DeleteWatch,
                       true))
        delete watch;
}

void GiveOverflowEntry(wxWindow* control, OverflowEntry what)
{
    void* toolItem = ToolItemOf(control);
    if (!toolItem || !what.label || !what.picked)
        return;
    auto* entry = new Entry{control, std::move(what)};
    if (!NativeConnect(toolItem, "create-menu-proxy",
                       reinterpret_cast<NativeCallback>(&OnCreateMenuProxy), entry, &DeleteEntry))
        delete entry;
}

bool OnToolBarNow(const wxWindow* control)
{
    if (!control || !control->IsShown())
        return false;
    void* toolItem = ToolItemOf(control);
    return !toolItem || native::gtk_widget_get_mapped(toolItem);
}
#else
void GiveOverflowEntry(wxWindow*, OverflowEntry) {}

void KeepOverflowArrowPlaced(wxToolBar*) {}

bool OnToolBarNow(const wxWindow* control) { return control && control->IsShown(); }
#endif

void GiveOverflowEntry(wxButton* button)
{
    OverflowEntry entry;
    entry.label = [button] { return button->GetLabel(); };
    entry.picked = [button] {
        if (!button->IsEnabled())
            return;
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->Command(click);
    };
    GiveOverflowEntry(button, std::move(entry));
}
