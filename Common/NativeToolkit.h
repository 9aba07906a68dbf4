#pragma once
// GTK, GDK, GLib and cairo are linked only through the toolkit and their
// headers are not installed: the few functions the program calls of them are
// looked up by name at run time. Null where the running toolkit has none.
#include <dlfcn.h>

// One native function, looked up by name on its first use; false where the
// running toolkit has none. Each is declared once below, with its signature.
template <class Signature> class NativeFunctionOf;
template <class R, class... Args> class NativeFunctionOf<R(Args...)>
{
public:
    using Pointer = R (*)(Args...);
    explicit constexpr NativeFunctionOf(const char* name) : name(name) {}
    Pointer get() const
    {
        if (!looked) {
            pointer = reinterpret_cast<Pointer>(dlsym(RTLD_DEFAULT, name));
            looked = true;
        }
        return pointer;
    }
    explicit operator bool() const { return get() != nullptr; }
    R operator()(Args... args) const { return get()(args...); }

private:
    const char* name;
    mutable Pointer pointer = nullptr;
    mutable bool looked = false;
};

namespace native {
// GList
struct List
{
    void* data;
    List* next;
    List* prev;
};
// GtkAllocation, GdkRectangle
struct Rect
{
    int x, y, width, height;
};
// XFixesCursorImage
struct CursorImage
{
    short x, y;
    unsigned short width, height, xhot, yhot;
    unsigned long serial;
    unsigned long* pixels;
};
using Type = unsigned long;                                           // GType
using EmissionHook = int (*)(void*, unsigned, const void*, void*);    // GSignalEmissionHook
using Callback = void (*)();                                          // GCallback
using DestroyNotify = void (*)(void*, void*);                         // GClosureNotify
using Visit = void (*)(void*, void*);                                 // GtkCallback

#define POINTRY_NATIVE(name, ...) inline const NativeFunctionOf<__VA_ARGS__> name{#name};
// GLib and GObject
POINTRY_NATIVE(g_free, void(void*))
POINTRY_NATIVE(g_list_free, void(List*))
POINTRY_NATIVE(g_type_check_instance_is_a, int(void*, Type))
POINTRY_NATIVE(g_type_class_ref, void*(Type))
POINTRY_NATIVE(g_value_peek_pointer, void*(const void*))
POINTRY_NATIVE(g_signal_lookup, unsigned(const char*, Type))
POINTRY_NATIVE(g_signal_add_emission_hook,
               unsigned long(unsigned, unsigned, EmissionHook, void*, void*))
POINTRY_NATIVE(g_signal_connect_data,
               unsigned long(void*, const char*, Callback, void*, DestroyNotify, int))
POINTRY_NATIVE(g_signal_handler_disconnect, void(void*, unsigned long))
POINTRY_NATIVE(g_signal_handlers_disconnect_matched,
               unsigned(void*, int, unsigned, unsigned, void*, void*, void*))
// GDK
POINTRY_NATIVE(gdk_display_get_default, void*())
POINTRY_NATIVE(gdk_display_sync, void(void*))
POINTRY_NATIVE(gdk_display_get_event, void*(void*))
POINTRY_NATIVE(gdk_display_put_event, void(void*, const void*))
POINTRY_NATIVE(gdk_event_get_event_type, int(const void*))
POINTRY_NATIVE(gdk_event_get_window, void*(const void*))
POINTRY_NATIVE(gdk_event_free, void(void*))
POINTRY_NATIVE(gdk_window_get_origin, int(void*, int*, int*))
POINTRY_NATIVE(gdk_window_get_width, int(void*))
POINTRY_NATIVE(gdk_window_get_height, int(void*))
POINTRY_NATIVE(gdk_window_get_frame_extents, void(void*, Rect*))
POINTRY_NATIVE(gdk_window_is_viewable, int(void*))
POINTRY_NATIVE(gdk_x11_display_get_xdisplay, void*(void*))
POINTRY_NATIVE(gdk_x11_window_get_xid, unsigned long(void*))
// GTK
POINTRY_NATIVE(gtk_get_current_event, void*())
POINTRY_NATIVE(gtk_binding_set_by_class, void*(void*))
POINTRY_NATIVE(gtk_binding_entry_remove, void(void*, unsigned, unsigned))
POINTRY_NATIVE(gtk_bin_get_child, void*(void*))
POINTRY_NATIVE(gtk_combo_box_set_wrap_width, void(void*, int))
POINTRY_NATIVE(gtk_container_forall, void(void*, Visit, void*))
POINTRY_NATIVE(gtk_container_get_children, List*(void*))
POINTRY_NATIVE(gtk_dialog_response, void(void*, int))
POINTRY_NATIVE(gtk_file_chooser_get_current_name, char*(void*))
POINTRY_NATIVE(gtk_file_chooser_get_filter, void*(void*))
POINTRY_NATIVE(gtk_file_filter_get_name, const char*(void*))
POINTRY_NATIVE(gtk_menu_item_new_with_label, void*(const char*))
POINTRY_NATIVE(gtk_menu_item_get_label, const char*(void*))
POINTRY_NATIVE(gtk_menu_item_set_label, void(void*, const char*))
POINTRY_NATIVE(gtk_menu_shell_get_selected_item, void*(void*))
POINTRY_NATIVE(gtk_message_dialog_get_type, Type())
POINTRY_NATIVE(gtk_tool_item_get_proxy_menu_item, void*(void*, const char*))
POINTRY_NATIVE(gtk_tool_item_set_proxy_menu_item, void(void*, const char*, void*))
POINTRY_NATIVE(gtk_widget_get_type, Type())
POINTRY_NATIVE(gtk_container_get_type, Type())
POINTRY_NATIVE(gtk_menu_get_type, Type())
POINTRY_NATIVE(gtk_menu_item_get_type, Type())
POINTRY_NATIVE(gtk_radio_button_get_type, Type())
POINTRY_NATIVE(gtk_toggle_button_get_type, Type())
POINTRY_NATIVE(gtk_tool_item_get_type, Type())
POINTRY_NATIVE(gtk_toolbar_get_type, Type())
POINTRY_NATIVE(gtk_widget_get_allocation, void(void*, Rect*))
POINTRY_NATIVE(gtk_widget_set_allocation, void(void*, const Rect*))
POINTRY_NATIVE(gtk_widget_get_mapped, int(void*))
POINTRY_NATIVE(gtk_widget_get_parent, void*(void*))
POINTRY_NATIVE(gtk_widget_get_preferred_width, void(void*, int*, int*))
POINTRY_NATIVE(gtk_widget_get_sensitive, int(void*))
POINTRY_NATIVE(gtk_widget_get_visible, int(void*))
POINTRY_NATIVE(gtk_widget_get_window, void*(void*))
POINTRY_NATIVE(gtk_widget_is_ancestor, int(void*, void*))
POINTRY_NATIVE(gtk_widget_queue_resize, void(void*))
POINTRY_NATIVE(gtk_widget_set_sensitive, void(void*, int))
POINTRY_NATIVE(gtk_widget_set_size_request, void(void*, int, int))
POINTRY_NATIVE(gtk_widget_translate_coordinates, int(void*, void*, int, int, int*, int*))
POINTRY_NATIVE(gtk_window_get_default_size, void(void*, int*, int*))
POINTRY_NATIVE(gtk_window_get_focus, void*(void*))
POINTRY_NATIVE(gtk_window_get_title, const char*(void*))
POINTRY_NATIVE(gtk_window_get_window_type, int(void*))
POINTRY_NATIVE(gtk_window_list_toplevels, List*())
POINTRY_NATIVE(gtk_window_set_type_hint, void(void*, int))
// cairo (reached through the toolkit's graphics context)
POINTRY_NATIVE(cairo_get_target, void*(void*))
POINTRY_NATIVE(cairo_surface_mark_dirty, void(void*))
// Xlib and its extensions (window tests)
POINTRY_NATIVE(XFree, int(void*))
POINTRY_NATIVE(XSync, int(void*, int))
POINTRY_NATIVE(XDefaultRootWindow, unsigned long(void*))
POINTRY_NATIVE(XQueryPointer, int(void*, unsigned long, unsigned long*, unsigned long*, int*, int*,
                                  int*, int*, unsigned*))
POINTRY_NATIVE(XKeysymToKeycode, unsigned char(void*, unsigned long))
POINTRY_NATIVE(XFixesGetCursorImage, CursorImage*(void*))
POINTRY_NATIVE(XTestFakeKeyEvent, int(void*, unsigned, int, unsigned long))
POINTRY_NATIVE(XTestFakeButtonEvent, int(void*, unsigned, int, unsigned long))
POINTRY_NATIVE(XTestFakeMotionEvent, int(void*, int, int, int, unsigned long))
#undef POINTRY_NATIVE
} // namespace native

// The GLib object is of the type that typeOf (a "..._get_type") gives, or of
// one derived from it.
inline bool NativeIsA(void* instance, const NativeFunctionOf<native::Type()>& typeOf)
{
    const auto& isA = native::g_type_check_instance_is_a;
    return instance && isA && typeOf && isA(instance, typeOf());
}

// g_signal_connect_data: connects handler (cast to NativeCallback) to the
// signal of a GLib object, after the default handler when after is set;
// destroyData, when given, frees data once the connection ends. 0 where
// GLib is not there.
using NativeCallback = native::Callback;
inline unsigned long NativeConnect(void* instance, const char* signal, NativeCallback handler,
                                   void* data, native::DestroyNotify destroyData = nullptr,
                                   bool after = false)
{
    const auto& connect = native::g_signal_connect_data;
    constexpr int kAfter = 1; // G_CONNECT_AFTER
    return connect && instance
               ? connect(instance, signal, handler, data, destroyData, after ? kAfter : 0)
               : 0;
}

// GDK's event types (GdkEventType) that the program tells apart.
namespace gdk {
constexpr int kDelete = 0;      // the window manager's close
constexpr int kButtonPress = 4; // 5 and 6: the double and triple press
constexpr int kButtonRelease = 7;
constexpr int kKeyPress = 8;
constexpr int kKeyRelease = 9;
constexpr int kScroll = 31;
constexpr int kTouchBegin = 37;
constexpr int kTouchEnd = 39;

// A key press or release, a click, or a touch: the user's own doing.
constexpr bool IsUserInput(int type)
{
    return (type >= kButtonPress && type <= kKeyRelease) ||
           (type >= kTouchBegin && type <= kTouchEnd);
}

// What starts an action of the user: a key press, a click, a wheel turn, a
// touch. The ends that follow (releases) start nothing.
constexpr bool StartsUserAction(int type)
{
    return (type >= kButtonPress && type < kButtonRelease) || type == kKeyPress ||
           type == kScroll || type == kTouchBegin;
}
} // namespace gdk
