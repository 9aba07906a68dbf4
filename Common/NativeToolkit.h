#pragma once
// GTK, GDK, GLib and cairo are linked only through the toolkit and their
// headers are not installed: the few functions the program calls of them are
// looked up by name at run time. The program checks at start that the
// running toolkit has every one (MissingNativeFunctions), so each call site
// calls them as it would call the toolkit's own functions.
#include <dlfcn.h>

#include <string>

// One native function by name, looked up on its first use.
class NativeFunction
{
public:
    explicit constexpr NativeFunction(const char* name) : name(name) {}
    const char* Name() const { return name; }
    bool Found() const { return Address() != nullptr; }

protected:
    void* Address() const
    {
        if (!looked) {
            address = dlsym(RTLD_DEFAULT, name);
            looked = true;
        }
        return address;
    }

private:
    const char* name;
    mutable void* address = nullptr;
    mutable bool looked = false;
};

// A native function with its signature. Each is declared once below.
template <class Signature> class NativeFunctionOf;
template <class R, class... Args> class NativeFunctionOf<R(Args...)> : public NativeFunction
{
public:
    using NativeFunction::NativeFunction;
    R operator()(Args... args) const
    {
        return reinterpret_cast<R (*)(Args...)>(Address())(args...);
    }
};

// The names of those of the functions that the running toolkit lacks, in
// their order and separated by commas; empty where it has them all.
template <class Functions> std::string MissingNativeFunctions(const Functions& functions)
{
    std::string missing;
    for (const NativeFunction* function : functions)
        if (!function->Found())
            missing += (missing.empty() ? "" : ", ") + std::string(function->Name());
    return missing;
}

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

// Every native function the program calls, with its signature: F(name,
// signature) for each.
#define POINTRY_PROGRAM_NATIVES(F)                                                                 \
    /* GLib and GObject */                                                                         \
    F(g_list_free, void(List*))                                                                    \
    F(g_type_check_instance_is_a, int(void*, Type))                                                \
    F(g_type_class_ref, void*(Type))                                                               \
    F(g_value_peek_pointer, void*(const void*))                                                    \
    F(g_signal_lookup, unsigned(const char*, Type))                                                \
    F(g_signal_add_emission_hook, unsigned long(unsigned, unsigned, EmissionHook, void*, void*))   \
    F(g_signal_connect_data,                                                                       \
      unsigned long(void*, const char*, Callback, void*, DestroyNotify, int))                      \
    F(g_signal_handler_disconnect, void(void*, unsigned long))                                     \
    F(g_signal_handlers_disconnect_matched,                                                        \
      unsigned(void*, int, unsigned, unsigned, void*, void*, void*))                               \
    /* GDK */                                                                                      \
    F(gdk_display_get_default, void*())                                                            \
    F(gdk_display_sync, void(void*))                                                               \
    F(gdk_display_get_event, void*(void*))                                                         \
    F(gdk_display_put_event, void(void*, const void*))                                             \
    F(gdk_event_get_event_type, int(const void*))                                                  \
    F(gdk_event_get_window, void*(const void*))                                                    \
    F(gdk_event_free, void(void*))                                                                 \
    F(gdk_event_copy, void*(const void*))                                                          \
    F(gdk_event_get_time, unsigned(const void*))                                                   \
    F(gdk_window_get_toplevel, void*(void*))                                                       \
    /* GTK */                                                                                      \
    F(gtk_get_current_event, void*())                                                              \
    F(gtk_binding_set_by_class, void*(void*))                                                      \
    F(gtk_binding_entry_remove, void(void*, unsigned, unsigned))                                   \
    F(gtk_bin_get_child, void*(void*))                                                             \
    F(gtk_combo_box_set_wrap_width, void(void*, int))                                              \
    F(gtk_container_forall, void(void*, Visit, void*))                                             \
    F(gtk_container_get_children, List*(void*))                                                    \
    F(gtk_menu_item_new_with_label, void*(const char*))                                            \
    F(gtk_menu_item_set_label, void(void*, const char*))                                           \
    F(gtk_message_dialog_get_type, Type())                                                         \
    F(gtk_tool_item_get_proxy_menu_item, void*(void*, const char*))                                \
    F(gtk_tool_item_set_proxy_menu_item, void(void*, const char*, void*))                          \
    F(gtk_widget_get_type, Type())                                                                 \
    F(gtk_container_get_type, Type())                                                              \
    F(gtk_radio_button_get_type, Type())                                                           \
    F(gtk_toggle_button_get_type, Type())                                                          \
    F(gtk_tool_item_get_type, Type())                                                              \
    F(gtk_toolbar_get_type, Type())                                                                \
    F(gtk_widget_get_allocation, void(void*, Rect*))                                               \
    F(gtk_widget_set_allocation, void(void*, const Rect*))                                         \
    F(gtk_widget_get_mapped, int(void*))                                                           \
    F(gtk_widget_get_parent, void*(void*))                                                         \
    F(gtk_widget_get_preferred_width, void(void*, int*, int*))                                     \
    F(gtk_widget_get_visible, int(void*))                                                          \
    F(gtk_widget_get_window, void*(void*))                                                         \
    F(gtk_widget_is_ancestor, int(void*, void*))                                                   \
    F(gtk_widget_queue_resize, void(void*))                                                        \
    F(gtk_widget_set_can_focus, void(void*, int))                                                  \
    F(gtk_widget_set_sensitive, void(void*, int))                                                  \
    F(gtk_widget_set_size_request, void(void*, int, int))                                          \
    F(gtk_window_get_default_size, void(void*, int*, int*))                                        \
    F(gtk_window_get_focus, void*(void*))                                                          \
    F(gtk_window_get_title, const char*(void*))                                                    \
    /* cairo (a picture's drawing surface) */                                                      \
    F(cairo_image_surface_create, void*(int, int, int))                                            \
    F(cairo_surface_status, int(void*))                                                            \
    F(cairo_surface_destroy, void(void*))                                                          \
    F(cairo_status, int(void*))                                                                    \
    F(cairo_destroy, void(void*))

// Those that only the window tests call.
#define POINTRY_WINDOW_TEST_NATIVES(F)                                                             \
    /* GLib */                                                                                     \
    F(g_free, void(void*))                                                                         \
    /* GDK */                                                                                      \
    F(gdk_window_get_origin, int(void*, int*, int*))                                               \
    F(gdk_window_get_width, int(void*))                                                            \
    F(gdk_window_get_height, int(void*))                                                           \
    F(gdk_window_get_frame_extents, void(void*, Rect*))                                            \
    F(gdk_window_is_viewable, int(void*))                                                          \
    F(gdk_x11_display_get_xdisplay, void*(void*))                                                  \
    F(gdk_x11_window_get_xid, unsigned long(void*))                                                \
    F(gdk_frame_clock_request_phase, void(void*, int))                                             \
    /* GTK */                                                                                      \
    F(gtk_dialog_response, void(void*, int))                                                       \
    F(gtk_file_chooser_get_current_name, char*(void*))                                             \
    F(gtk_file_chooser_get_filter, void*(void*))                                                   \
    F(gtk_file_filter_get_name, const char*(void*))                                                \
    F(gtk_menu_item_get_label, const char*(void*))                                                 \
    F(gtk_menu_shell_get_selected_item, void*(void*))                                              \
    F(gtk_menu_get_type, Type())                                                                   \
    F(gtk_menu_item_get_type, Type())                                                              \
    F(gtk_widget_get_frame_clock, void*(void*))                                                    \
    F(gtk_widget_get_sensitive, int(void*))                                                        \
    F(gtk_widget_translate_coordinates, int(void*, void*, int, int, int*, int*))                   \
    F(gtk_window_get_window_type, int(void*))                                                      \
    F(gtk_window_list_toplevels, List*())                                                          \
    F(gtk_window_set_type_hint, void(void*, int))                                                  \
    /* cairo (reached through the toolkit's graphics context) */                                   \
    F(cairo_get_target, void*(void*))                                                              \
    F(cairo_surface_mark_dirty, void(void*))                                                       \
    /* Xlib and its extensions */                                                                  \
    F(XFree, int(void*))                                                                           \
    F(XSync, int(void*, int))                                                                      \
    F(XKeysymToKeycode, unsigned char(void*, unsigned long))                                       \
    F(XDisplayKeycodes, int(void*, int*, int*))                                                    \
    F(XGetKeyboardMapping, unsigned long*(void*, unsigned char, int, int*))                        \
    F(XChangeKeyboardMapping, int(void*, int, int, unsigned long*, int))                           \
    F(XFixesGetCursorImage, CursorImage*(void*))                                                   \
    F(XTestFakeKeyEvent, int(void*, unsigned, int, unsigned long))                                 \
    F(XTestFakeButtonEvent, int(void*, unsigned, int, unsigned long))                              \
    F(XTestFakeMotionEvent, int(void*, int, int, int, unsigned long))

#define POINTRY_DECLARE_NATIVE(name, ...) inline const NativeFunctionOf<__VA_ARGS__> name{#name};
#define POINTRY_LIST_NATIVE(name, ...) &name,
POINTRY_PROGRAM_NATIVES(POINTRY_DECLARE_NATIVE)
POINTRY_WINDOW_TEST_NATIVES(POINTRY_DECLARE_NATIVE)

// What the program checks at start, and what the window tests check at theirs.
inline const NativeFunction* const programFunctions[] = {
    POINTRY_PROGRAM_NATIVES(POINTRY_LIST_NATIVE)};
inline const NativeFunction* const windowTestFunctions[] = {
    POINTRY_PROGRAM_NATIVES(POINTRY_LIST_NATIVE) POINTRY_WINDOW_TEST_NATIVES(POINTRY_LIST_NATIVE)};
#undef POINTRY_LIST_NATIVE
#undef POINTRY_DECLARE_NATIVE
} // namespace native

// The GLib object is of the type that typeOf (a "..._get_type") gives, or of
// one derived from it.
inline bool NativeIsA(void* instance, const NativeFunctionOf<native::Type()>& typeOf)
{
    return instance && native::g_type_check_instance_is_a(instance, typeOf());
}

// g_signal_connect_data: connects handler (cast to NativeCallback) to the
// signal of a GLib object, after the default handler when after is set;
// destroyData, when given, frees data once the connection ends. 0 for no
// instance.
using NativeCallback = native::Callback;
inline unsigned long NativeConnect(void* instance, const char* signal, NativeCallback handler,
                                   void* data, native::DestroyNotify destroyData = nullptr,
                                   bool after = false)
{
    constexpr int kAfter = 1; // G_CONNECT_AFTER
    return instance ? native::g_signal_connect_data(instance, signal, handler, data, destroyData,
                                                    after ? kAfter : 0)
                    : 0;
}

// GDK's event types (GdkEventType) that the program tells apart.
namespace gdk {
constexpr int kDelete = 0;      // the window manager's close
constexpr int kButtonPress = 4; // 5 and 6: the double and triple press
constexpr int kButtonRelease = 7;
constexpr int kMotion = 3;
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
