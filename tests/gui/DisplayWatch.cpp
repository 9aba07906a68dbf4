#include "DisplayWatch.h"

#include "NativeToolkit.h"
#include "TestSupport.h"

#include <wx/stopwatch.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <poll.h>

#include <algorithm>
#include <functional>
#include <string>

// Last: its macros (None, Status, True...) would clash with the toolkit's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace display {
namespace {

// An X error on the test's own connection (a window gone meanwhile) is an
// answer like any other, never the end of the test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class ErrorsIgnored
{
public:
    explicit ErrorsIgnored(Display* x) : x(x), previous(XSetErrorHandler(IgnoreError)) {}
    ~ErrorsIgnored()
    {
        XSync(x, False);
        XSetErrorHandler(previous);
    }
    ErrorsIgnored(const ErrorsIgnored&) = delete;
    ErrorsIgnored& operator=(const ErrorsIgnored&) = delete;

private:
    Display* x;
    XErrorHandler previous;
};

// The toolkit's connection.
Display* ToolkitDisplay()
{
    void* display = native::gdk_display_get_default();
    return display ? static_cast<Display*>(native::gdk_x11_display_get_xdisplay(display)) : nullptr;
}

// The test's own connection to the toolkit's display, open as long as the
// process runs.
Display* Own()
{
    static Display* own = [] {
        Display* toolkit = ToolkitDisplay();
        return toolkit ? XOpenDisplay(DisplayString(toolkit)) : nullptr;
    }();
    return own;
}

Atom AtomNamed(const char* name) { return Own() ? XInternAtom(Own(), name, False) : 0; }

// The toolkit's requests so far have reached the display, and the display's
// answers (events) have reached the toolkit's queue.
void SyncToolkit()
{
    if (void* display = native::gdk_display_get_default())
        native::gdk_display_sync(display);
}

Window XidOf(wxWindow* window)
{
    void* gdkWindow = window && window->GetHandle()
                          ? native::gtk_widget_get_window(window->GetHandle())
                          : nullptr;
    return gdkWindow ? native::gdk_x11_window_get_xid(gdkWindow) : 0;
}

// The 32-bit items of a property of a window; empty when it has none.
std::vector<unsigned long> Property(Window window, const char* name, Atom type)
{
    std::vector<unsigned long> items;
    Display* x = Own();
    if (!x || !window)
        return items;
    ErrorsIgnored errors(x);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, window, AtomNamed(name), 0, 1024, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        data && format == 32)
        items.assign(reinterpret_cast<unsigned long*>(data),
                     reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return items;
}

bool Viewable(Window window)
{
    Display* x = Own();
    if (!x || !window)
        return false;
    ErrorsIgnored errors(x);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(x, window, &attributes) && attributes.map_state == IsViewable;
}

// Left, right, top, bottom; empty while the window manager has not framed it.
std::vector<unsigned long> FrameExtents(Window window)
{
    std::vector<unsigned long> extents = Property(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() != 4)
        extents.clear();
    return extents;
}

wxRect OuterRectOf(Window window)
{
    Display* x = Own();
    if (!Viewable(window))
        return wxRect();
    ErrorsIgnored errors(x);
    XWindowAttributes attributes{};
    int left = 0, top = 0;
    Window child = 0;
    if (!XGetWindowAttributes(x, window, &attributes) ||
        !XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child))
        return wxRect();
    std::vector<unsigned long> extents = FrameExtents(window);
    if (extents.empty())
        extents.assign(4, 0);
    return wxRect(left - int(extents[0]), top - int(extents[2]),
                  attributes.width + int(extents[0] + extents[1]),
                  attributes.height + int(extents[2] + extents[3]));
}

bool MaximisedOf(Window window)
{
    const std::vector<unsigned long> state = Property(window, "_NET_WM_STATE", XA_ATOM);
    const auto has = [&state](const char* name) {
        return std::find(state.begin(), state.end(), AtomNamed(name)) != state.end();
    };
    return has("_NET_WM_STATE_MAXIMIZED_VERT") && has("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// A round trip through the window manager: it is asked to take a state the
// window does not have off it, which it answers by writing the window's
// state anew. The manager handles what it was sent in order, so once that
// answer is back it has handled every request the display passed it before
// (the toolkit's, once they have reached the display).
bool WindowManagerRoundTrip(Window window, long timeoutMs)
{
    Display* x = Own();
    if (!x || !window)
        return false;
    const Atom state = AtomNamed("_NET_WM_STATE");
    {
        ErrorsIgnored errors(x);
        XSelectInput(x, window, PropertyChangeMask);
    }
    // Answers to earlier rounds, and the manager's own changes so far.
    XEvent event;
    while (XPending(x))
        XNextEvent(x, &event);
    XEvent ask{};
    ask.xclient.type = ClientMessage;
    ask.xclient.window = window;
    ask.xclient.message_type = state;
    ask.xclient.format = 32;
    ask.xclient.data.l[0] = 0; // _NET_WM_STATE_REMOVE
    ask.xclient.data.l[1] = long(AtomNamed("_POINTRY_TEST_ROUND_TRIP"));
    ask.xclient.data.l[3] = 1; // from an application
    const unsigned long asked = NextRequest(x);
    {
        ErrorsIgnored errors(x);
        XSendEvent(x, DefaultRootWindow(x), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &ask);
    }
    wxStopWatch watch;
    while (watch.Time() < timeoutMs) {
        while (XPending(x)) {
            XNextEvent(x, &event);
            // Written after the display took the question.
            if (event.type == PropertyNotify && event.xproperty.window == window &&
                event.xproperty.atom == state && event.xproperty.serial >= asked)
                return true;
        }
        pollfd connection{ConnectionNumber(x), POLLIN, 0};
        poll(&connection, 1, int(std::min<long>(100, timeoutMs - watch.Time() + 1)));
    }
    return false;
}

// Runs events until the toolkit's clock of the top-level window has run a
// whole frame after this call: its layout (where GTK sends the size and
// place asked for to the display) and its painting are done.
bool RunAFrame(wxWindow* topLevel, long timeoutMs)
{
    void* clock =
        topLevel->GetHandle() ? native::gtk_widget_get_frame_clock(topLevel->GetHandle()) : nullptr;
    if (!clock)
        return true; // not realized: nothing laid out yet
    int frames = 0;
    const auto count = [](void*, void* counter) { ++*static_cast<int*>(counter); };
    const unsigned long connection =
        NativeConnect(clock, "after-paint", reinterpret_cast<NativeCallback>(+count), &frames);
    constexpr int kLayout = 1 << 3; // GDK_FRAME_CLOCK_PHASE_LAYOUT, and the phases after it
    native::gdk_frame_clock_request_phase(clock, kLayout);
    wxStopWatch watch;
    while (frames == 0 && watch.Time() < timeoutMs) {
        PumpEvents();
        if (frames == 0)
            wxMilliSleep(2); // the clock's next frame is due
    }
    native::g_signal_handler_disconnect(clock, connection);
    return frames > 0;
}

struct Placement
{
    wxRect outer;
    bool maximised = false;
    wxRect known; // the toolkit's
    bool knownMaximised = false;
    bool operator==(const Placement& o) const
    {
        return outer == o.outer && maximised == o.maximised && known == o.known &&
               knownMaximised == o.knownMaximised;
    }
};
} // namespace

bool HasWindowManager()
{
    Display* x = Own();
    if (!x)
        return false;
    const std::vector<unsigned long> check =
        Property(DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return !check.empty() && check[0] != 0;
}

wxRect OuterRect(wxWindow* topLevel) { return OuterRectOf(XidOf(topLevel)); }

bool Maximised(wxWindow* topLevel) { return MaximisedOf(XidOf(topLevel)); }

bool InputTaken(long timeoutMs)
{
    Display* x = Own();
    if (!x)
        return false;
    const auto anyDown = [x] {
        Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned state = 0;
        XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY,
                      &state);
        char keys[32] = {};
        XQueryKeymap(x, keys);
        return (state & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask)) !=
                   0 ||
               std::any_of(std::begin(keys), std::end(keys), [](char k) { return k != 0; });
    };
    SyncToolkit(); // the input faked on the toolkit's connection has reached the display
    wxStopWatch watch;
    while (anyDown()) {
        if (watch.Time() >= timeoutMs)
            return false;
        wxMilliSleep(2); // the window manager lets a click it holds through
    }
    SyncToolkit(); // and what the display sent for it has reached the toolkit's queue
    return true;
}

void KeysGoUnderThePointer()
{
    Display* x = Own();
    if (!x || HasWindowManager())
        return;
    XSetInputFocus(x, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
}

bool HasInputFocus(wxWindow* topLevel)
{
    Display* x = Own();
    const Window window = XidOf(topLevel);
    if (!x || !window)
        return false;
    ErrorsIgnored errors(x);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    // The focus may rest on a window inside it.
    while (focus != 0 && focus != PointerRoot && focus != DefaultRootWindow(x)) {
        if (focus == window)
            return true;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x, focus, &root, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        focus = parent;
    }
    return false;
}

std::vector<unsigned long> ShownCursor()
{
    Display* x = Own();
    if (!x)
        return {};
    native::CursorImage* shown = native::XFixesGetCursorImage(x);
    if (!shown)
        return {};
    std::vector<unsigned long> pixels(shown->pixels,
                                      shown->pixels + size_t(shown->width) * shown->height);
    XFree(shown);
    return pixels;
}

bool AwaitWindowManager(wxWindow* topLevel, bool toolkitKeepsPlace, long timeoutMs)
{
    if (!Own() || !topLevel)
        return false;
    const bool managed = HasWindowManager();
    auto* frame = dynamic_cast<wxTopLevelWindow*>(topLevel);
    wxStopWatch watch;
    Placement last;
    bool lastSettled = false;
    while (watch.Time() < timeoutMs) {
        PumpEvents();
        if (topLevel->IsShown() && !RunAFrame(topLevel, timeoutMs - watch.Time()))
            break;
        SyncToolkit();
        const Window window = XidOf(topLevel);
        // The toolkit does not follow the showing of a native message box.
        const bool shown =
            toolkitKeepsPlace
                ? topLevel->IsShown()
                : topLevel->GetHandle() && native::gtk_widget_get_visible(topLevel->GetHandle());
        if (!shown) {
            if (window == 0 || !Viewable(window))
                return true; // nothing on the screen to wait for
            wxMilliSleep(5);
            continue; // its unmapping is on its way
        }
        bool answered = window != 0 && Viewable(window);
        if (answered && managed)
            answered = !FrameExtents(window).empty() &&
                       WindowManagerRoundTrip(window, timeoutMs - watch.Time());
        if (!answered) {
            wxMilliSleep(5); // its showing or framing is on its way
            lastSettled = false;
            continue;
        }
        SyncToolkit();
        PumpEvents();
        Placement now;
        now.outer = OuterRectOf(window);
        now.maximised = MaximisedOf(window);
        now.known = toolkitKeepsPlace ? topLevel->GetScreenRect() : now.outer;
        now.knownMaximised = frame && toolkitKeepsPlace ? frame->IsMaximized() : now.maximised;
        // The toolkit has taken every answer the display sent before the sync;
        // its own place may differ from the display's by the frame's border
        // (a maximised window has none, the toolkit keeps the one it learnt).
        const bool agreed = now.knownMaximised == now.maximised;
        if (agreed && lastSettled && now == last)
            return true;
        last = now;
        lastSettled = agreed;
    }
    return false;
}

bool HoldingConfigures(wxWindow* topLevel, const std::function<bool()>& until, long timeoutMs)
{
    void* display = native::gdk_display_get_default();
    void* gdkWindow = topLevel && topLevel->GetHandle()
                          ? native::gtk_widget_get_window(topLevel->GetHandle())
                          : nullptr;
    if (!display || !gdkWindow)
        return false;
    constexpr int kConfigure = 13; // GDK_CONFIGURE
    std::vector<void*> held;
    bool done = false;
    for (wxStopWatch watch; !done && watch.Time() < timeoutMs;) {
        SyncToolkit();
        std::vector<void*> kept;
        while (void* event = native::gdk_display_get_event(display))
            (native::gdk_event_get_event_type(event) == kConfigure &&
                     native::gdk_event_get_window(event) == gdkWindow
                 ? held
                 : kept)
                .push_back(event);
        for (void* event : kept) {
            native::gdk_display_put_event(display, event);
            native::gdk_event_free(event);
        }
        PumpEvents();
        done = until();
        if (!done)
            wxMilliSleep(2);
    }
    for (void* event : held) {
        native::gdk_display_put_event(display, event);
        native::gdk_event_free(event);
    }
    return done;
}

} // namespace display
