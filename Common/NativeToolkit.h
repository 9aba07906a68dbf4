#pragma once
// GTK, GDK, GLib and cairo are linked only through the toolkit and their
// headers are not installed: the few functions the program calls of them are
// looked up by name at run time. Null where the running toolkit has none.
#include <dlfcn.h>

template <class F> F NativeFunction(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

// The GLib object is of the type that typeFunction (a "..._get_type") gives,
// or of one derived from it.
inline bool NativeIsA(void* instance, const char* typeFunction)
{
    using TypeOf = unsigned long (*)();
    using Check = int (*)(void*, unsigned long);
    static const auto isA = NativeFunction<Check>("g_type_check_instance_is_a");
    const auto type = NativeFunction<TypeOf>(typeFunction);
    return instance && isA && type && isA(instance, type());
}

// g_signal_connect_data: connects handler (cast to NativeCallback) to the
// signal of a GLib object, after the default handler when after is set;
// destroyData, when given, frees data once the connection ends. 0 where
// GLib is not there.
using NativeCallback = void (*)();
inline unsigned long NativeConnect(void* instance, const char* signal, NativeCallback handler,
                                   void* data, void (*destroyData)(void*, void*) = nullptr,
                                   bool after = false)
{
    using Connect =
        unsigned long (*)(void*, const char*, NativeCallback, void*, void (*)(void*, void*), int);
    static const auto connect = NativeFunction<Connect>("g_signal_connect_data");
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
