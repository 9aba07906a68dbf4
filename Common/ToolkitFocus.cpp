/*
 * Watches where keyboard focus lands in a top-level window, and frees GTK's help keys. FocusWatch
 * listens for the window's activation and, under GTK 3, its "set-focus" signal. Each such event
 * queues a check that runs after the current event, tests the condition again and calls stray only
 * if it still holds. Focus counts as stray when an active window has no focus widget, or when
 * focus moves into the watched control by something other than the user's key press or click. The
 * destructor unbinds from the top-level window, so a watch must be destroyed before that window.
 */
#include "ToolkitFocus.h"

#include <wx/event.h>
#include <wx/window.h>

#include <initializer_list>

#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

namespace {
#ifdef __WXGTK3__
// GDK's key values and modifier masks.
constexpr unsigned kKeyF1 = 0xffbe;
constexpr unsigned kKeyPadF1 = 0xff91;
constexpr unsigned kShiftMask = 1u << 0;
constexpr unsigned kControlMask = 1u << 2;

// Null when the window has no native handle yet, or when no widget in it has focus.
void* FocusWidget(const wxWindow* topLevel)
{
    return topLevel && topLevel->GetHandle() ? native::gtk_window_get_focus(topLevel->GetHandle())
                                             : nullptr;
}

bool IsPartOf(void* widget, const wxWindow* control)
{
    void* own = control ? control->GetHandle() : nullptr;
    return widget && own && (widget == own || native::gtk_widget_is_ancestor(widget, own));
}

// The event GTK is handling now was the user's key press or click.
bool ByTheUser()
{
    void* event = native::gtk_get_current_event();
    if (!event)
        return false;
    const int kind = native::gdk_event_get_event_type(event);
    // The event is a copy that must be freed, so its kind is read before the free.
    native::gdk_event_free(event);
    return gdk::IsUserInput(kind);
}
#endif
} // namespace

void FreeHelpKeys()
{
#ifdef __WXGTK3__
    // Set only once the bindings were found, so a call that found none lets a later call try
    // again.
    static bool freed = false;
    if (freed)
        return;
    // The class stays referenced for the run, its bindings with it.
    void* bindings =
        native::gtk_binding_set_by_class(native::g_type_class_ref(native::gtk_widget_get_type()));
    if (!bindings)
        return;
    // F1 and keypad F1 each lose their binding with Control and with Shift alone; other modifier
    // combinations keep theirs.
    for (unsigned key : {kKeyF1, kKeyPadF1})
        for (unsigned modifier : {kControlMask, kShiftMask})
            native::gtk_binding_entry_remove(bindings, key, modifier);
    freed = true;
#endif
}

bool HasNoFocusWidget(const wxWindow* topLevel)
{
#ifdef __WXGTK3__
    return !FocusWidget(topLevel);
#else
    wxWindow* focus = wxWindow::FindFocus();
    // Without GTK 3, the window has no focus widget when nothing has focus or the focused window
    // belongs to another top level.
    return !focus || wxGetTopLevelParent(focus) != topLevel;
#endif
}

FocusWatch::FocusWatch(wxWindow* topLevel, wxWindow* watched, std::function<void()> stray)
    : topLevel(topLevel), watched(watched), stray(std::move(stray))
{
    topLevel->Bind(wxEVT_ACTIVATE, &FocusWatch::OnActivate, this);
#ifdef __WXGTK3__
    // After GTK's own handler: the window's focus is set by then.
    handler = NativeConnect(topLevel->GetHandle(), "set-focus",
                            reinterpret_cast<NativeCallback>(&FocusWatch::OnSetFocus), this,
                            nullptr, true);
#endif
}

FocusWatch::~FocusWatch()
{
    topLevel->Unbind(wxEVT_ACTIVATE, &FocusWatch::OnActivate, this);
#ifdef __WXGTK3__
    if (handler && topLevel->GetHandle())
        native::g_signal_handler_disconnect(topLevel->GetHandle(), handler);
#endif
}

void FocusWatch::OnActivate(wxActivateEvent& event)
{
    // Skipped first so that the toolkit and other handlers still see the activation.
    event.Skip();
    if (event.GetActive() && HasNoFocusWidget(topLevel))
        Queue(false);
}

bool FocusWatch::FocusInWatched() const
{
#ifdef __WXGTK3__
    return IsPartOf(FocusWidget(topLevel), watched);
#else
    return wxWindow::FindFocus() == watched;
#endif
}

void FocusWatch::OnSetFocus(void* /*window*/, void* widget, void* self)
{
#ifdef __WXGTK3__
    auto* watch = static_cast<FocusWatch*>(self);
    // A null widget means the window's focus was cleared.
    if (!widget)
        watch->Queue(false);
    else if (IsPartOf(widget, watch->watched) && !ByTheUser())
        watch->Queue(true);
#else
    (void)widget;
    (void)self;
#endif
}

void FocusWatch::Queue(bool intoWatched)
{
    // Queued on the window itself: dropped with it.
    topLevel->CallAfter([this, intoWatched] {
        // Checked again when run, so a focus change in between, such as a click, cancels the call.
        if (intoWatched ? FocusInWatched() : HasNoFocusWidget(topLevel))
            stray();
    });
}
