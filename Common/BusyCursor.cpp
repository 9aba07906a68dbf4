#include "BusyCursor.h"

#include "PlatformServices.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/stdpaths.h>
#include <wx/time.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <vector>

#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

namespace {
BusyCursorProvider& Provider()
{
    static BusyCursorProvider provider;
    return provider;
}

wxString& FolderOverride()
{
    static wxString folder;
    return folder;
}
} // namespace

BusyCursorProvider SetBusyCursorProvider(BusyCursorProvider provider)
{
    BusyCursorProvider previous = std::move(Provider());
    Provider() = std::move(provider);
    return previous;
}

wxCursor AppBusyCursor()
{
    if (Provider()) {
        wxCursor cursor = Provider()();
        if (cursor.IsOk())
            return cursor;
    }
    return LoadBusyCursor(wxEmptyString);
}

namespace {
// Waits until the display has done all that was asked of it and has sent its
// answers (the exposures of a window just closed).
void SyncWithDisplay()
{
#ifdef __WXGTK3__
    if (void* display = native::gdk_display_get_default())
        native::gdk_display_sync(display);
#endif
}

#ifdef __WXGTK3__
// The top-level window of the toolkit that owns this GDK window.
wxWindow* TopLevelOf(void* gdkWindow)
{
    if (!gdkWindow)
        return nullptr;
    for (wxWindow* window : wxTopLevelWindows)
        if (window->GetHandle() && native::gtk_widget_get_window(window->GetHandle()) == gdkWindow)
            return window;
    return nullptr;
}
#endif

// Takes every event the display has sent so far out of GDK's queue: the
// exposures among them mark what is to be repainted, a close becomes a
// queued Close of its window (the window may hold it while a command runs;
// GTK drops a close while a modal dialog is open), the user's presses are
// dropped when dropInput is set, and the rest go back into the queue in
// their order, for the event loop.
void TakeQueuedEvents(bool dropInput)
{
#ifdef __WXGTK3__
    void* display = native::gdk_display_get_default();
    if (!display)
        return;
    std::vector<void*> kept;
    while (void* event = native::gdk_display_get_event(display)) {
        const int kind = native::gdk_event_get_event_type(event);
        wxWindow* closed =
            kind == gdk::kDelete ? TopLevelOf(native::gdk_event_get_window(event)) : nullptr;
        if (closed)
            closed->CallAfter([closed] { closed->Close(); });
        if (closed || (dropInput && gdk::StartsUserAction(kind)))
            native::gdk_event_free(event);
        else
            kept.push_back(event);
    }
    for (void* event : kept) {
        native::gdk_display_put_event(display, event);
        native::gdk_event_free(event);
    }
#else
    (void)dropInput;
#endif
}

// Puts the events back at the front of GDK's queue, ahead of those it holds
// now, and frees them.
void PutFirst(std::vector<void*>& events)
{
#ifdef __WXGTK3__
    void* display = native::gdk_display_get_default();
    if (!display || events.empty()) {
        for (void* event : events)
            native::gdk_event_free(event);
        events.clear();
        return;
    }
    std::vector<void*> later;
    while (void* event = native::gdk_display_get_event(display))
        later.push_back(event);
    for (std::vector<void*>* list : {&events, &later})
        for (void* event : *list) {
            native::gdk_display_put_event(display, event);
            native::gdk_event_free(event);
        }
    events.clear();
#else
    (void)events;
#endif
}

#ifdef __WXGTK3__
// The window a file chooser's modal loop runs for and the input given to it
// since the chooser's last key or click.
struct AnswerWatch
{
    void* ownerWindow = nullptr; // the owner's top-level GdkWindow
    void* ownerWidget = nullptr;
    std::vector<void*> kept;
    int lastKind = -1; // the last event met, met again as it passes on
    unsigned lastTime = 0;
};
AnswerWatch* watch = nullptr;

void FreeKept()
{
    for (void* event : watch->kept)
        native::gdk_event_free(event);
    watch->kept.clear();
}

// A GValue's size: its type and two words of data.
constexpr size_t kValueSize = sizeof(unsigned long) + 2 * sizeof(double);
// GTK hands every event to a widget; while the dialog holds the input, the
// owner's clicks, wheel turns and pointer moves go to the dialog instead and
// are dropped there. A copy of each is kept; a key or click given to the
// dialog itself drops the copies: they were given before its answer, to a
// window that showed it was not taking input.
int OnWidgetEvent(void*, unsigned count, const void* values, void*)
{
    if (!watch || count < 2)
        return 1;
    void* widget = native::g_value_peek_pointer(values);
    void* event = native::g_value_peek_pointer(static_cast<const char*>(values) + kValueSize);
    const int kind = event ? native::gdk_event_get_event_type(event) : -1;
    const bool pointer =
        kind == gdk::kMotion || kind == gdk::kScroll ||
        (gdk::IsUserInput(kind) && kind != gdk::kKeyPress && kind != gdk::kKeyRelease);
    if (!pointer && kind != gdk::kKeyPress)
        return 1;
    void* window = native::gdk_event_get_window(event);
    void* top = window ? native::gdk_window_get_toplevel(window) : nullptr;
    const unsigned time = native::gdk_event_get_time(event);
    if (kind == watch->lastKind && time == watch->lastTime)
        return 1; // the same event on its way up
    watch->lastKind = kind;
    watch->lastTime = time;
    if (top != watch->ownerWindow) { // the dialog's own input, or its popups'
        if (kind == gdk::kKeyPress || kind == gdk::kButtonPress)
            FreeKept();
        return 1;
    }
    if (!pointer)
        return 1;
    if (widget == watch->ownerWidget || native::gtk_widget_is_ancestor(widget, watch->ownerWidget))
        return 1; // it reaches the owner
    watch->kept.push_back(native::gdk_event_copy(event));
    return 1;
}

void InstallAnswerHook()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const unsigned event = native::g_signal_lookup("event", native::gtk_widget_get_type());
    if (event)
        native::g_signal_add_emission_hook(event, 0, OnWidgetEvent, nullptr, nullptr);
}
#endif

// Notes that a window has painted while it lives.
class PaintWatch : public wxEventFilter
{
public:
    PaintWatch() { wxEvtHandler::AddFilter(this); }
    ~PaintWatch() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT)
            painted = true;
        return Event_Skip;
    }
    bool painted = false;
};

// How long the window manager may take to take a closed window off the screen.
constexpr long kUncoverMs = 300;
// Input queued during a shorter busy time was typed ahead on purpose and
// answers a question that follows.
constexpr long kDropInputAfterMs = 300;

// Drops the input queued during a long busy time when a modal window opens
// before the window thread has returned to its loop.
class QuestionAfterBusy : public wxModalDialogHook
{
public:
    static QuestionAfterBusy& Get()
    {
        // Kept to the end of the program: the toolkit's hook list outlives statics.
        static QuestionAfterBusy* hook = new QuestionAfterBusy;
        return *hook;
    }
    void BusyEnded()
    {
        if (stale)
            return;
        stale = true;
        if (wxTheApp)
            wxTheApp->CallAfter([this] { stale = false; });
    }

protected:
    int Enter(wxDialog*) override
    {
        if (stale) {
            stale = false;
            SyncWithDisplay();
            TakeQueuedEvents(true);
        }
        return wxID_NONE;
    }

private:
    QuestionAfterBusy() { Register(); }
    bool stale = false;
};

std::function<void()>& BusyScreenSeam()
{
    static std::function<void()> seam;
    return seam;
}

// The window repaints what a just closed chooser or box covered, and the busy
// cursor already begun shows; a close asked for meanwhile becomes a queued
// Close of its window.
void ShowBusyScreen(wxWindow* window, const wxString& status)
{
    if (!status.empty())
        wxLogStatus("%s", status);
    PaintWatch watch;
    const wxLongLong until = wxGetLocalTimeMillis() + kUncoverMs;
    if (BusyScreenSeam())
        BusyScreenSeam()();
    for (;;) {
        SyncWithDisplay();
        TakeQueuedEvents(false);
        if (window)
            window->Update();
        if (watch.painted || wxGetLocalTimeMillis() >= until)
            break;
        wxMilliSleep(10);
    }
}
} // namespace

AppBusyCursorScope::AppBusyCursorScope(Cursor shown)
    : cursor(AppBusyCursor()), started(wxGetLocalTimeMillis().GetValue())
{
    // The toolkit sends the cursor to the display as it begins it.
    if (shown == Cursor::AtOnce) {
        wxBeginBusyCursor(&cursor);
        cursorBegun = true;
    }
}

AppBusyCursorScope::AppBusyCursorScope(wxWindow* window, const wxString& status)
    : AppBusyCursorScope()
{
    ShowBusyScreen(window, status);
}

void AppBusyCursorScope::ShowCursorNow()
{
    if (!active)
        return;
    if (!cursorBegun) {
        wxBeginBusyCursor(&cursor);
        cursorBegun = true;
    }
    if (BusyScreenSeam())
        BusyScreenSeam()();
    SyncWithDisplay(); // the cursor's change reaches the display
}

void AppBusyCursorScope::DropQueuedInput()
{
    SyncWithDisplay();
    TakeQueuedEvents(true);
}

AppBusyCursorScope::~AppBusyCursorScope() { End(); }

void AppBusyCursorScope::End()
{
    if (!active)
        return;
    active = false;
    if (cursorBegun)
        wxEndBusyCursor();
    if (wxIsBusy())
        return; // an outer scope takes the queue at its end
    SyncWithDisplay();
    TakeQueuedEvents(false);
    if (wxGetLocalTimeMillis().GetValue() - started >= kDropInputAfterMs)
        QuestionAfterBusy::Get().BusyEnded();
}

InputAfterAnswer::InputAfterAnswer(wxWindow* owner)
{
#ifdef __WXGTK3__
    wxWindow* top = owner ? wxGetTopLevelParent(owner) : nullptr;
    if (watch || !top || !top->GetHandle())
        return;
    InstallAnswerHook();
    watch = new AnswerWatch;
    watch->ownerWidget = top->GetHandle();
    watch->ownerWindow = native::gtk_widget_get_window(top->GetHandle());
    watching = true;
#else
    (void)owner;
#endif
}

InputAfterAnswer::~InputAfterAnswer()
{
#ifdef __WXGTK3__
    if (!watching || !watch)
        return;
    if (closedWith != wxID_OK)
        FreeKept();
    AnswerWatch* ended = watch;
    watch = nullptr;
    PutFirst(ended->kept);
    delete ended;
#endif
}

wxString BusyStatus(const wxString& doing, const wxString& path)
{
    return doing + " " + wxFileName(path).GetFullName() + wxString::FromUTF8("\u2026");
}

std::function<void()> SetBusyScreenSeam(std::function<void()> seam)
{
    std::function<void()> previous = std::move(BusyScreenSeam());
    BusyScreenSeam() = std::move(seam);
    return previous;
}

wxString ProgramFolder()
{
    if (!FolderOverride().empty())
        return FolderOverride();
    return wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
}

void SetProgramFolder(const wxString& folder) { FolderOverride() = folder; }

wxString ProgramFilePath(const wxString& name)
{
    return wxFileName(ProgramFolder(), name).GetFullPath();
}
