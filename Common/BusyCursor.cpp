#include "BusyCursor.h"

#include "PlatformServices.h"

#include <wx/eventfilter.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/window.h>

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

AppBusyCursorScope::AppBusyCursorScope() : cursor(AppBusyCursor()) { wxBeginBusyCursor(&cursor); }

AppBusyCursorScope::~AppBusyCursorScope() { End(); }

void AppBusyCursorScope::End()
{
    if (!active)
        return;
    active = false;
    wxEndBusyCursor();
}

namespace {
// Waits until the display has done all that was asked of it and has sent its
// answers (the exposures of a window just closed).
void SyncWithDisplay()
{
#ifdef __WXGTK3__
    using DefaultDisplay = void* (*)();
    using Sync = void (*)(void*);
    static const auto display = NativeFunction<DefaultDisplay>("gdk_display_get_default");
    static const auto sync = NativeFunction<Sync>("gdk_display_sync");
    if (display && sync && display())
        sync(display());
#endif
}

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
} // namespace

void ShowBusyScreen(wxWindow* window)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    PaintWatch watch;
    const wxLongLong until = wxGetLocalTimeMillis() + kUncoverMs;
    while (loop) {
        SyncWithDisplay();
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (window)
            window->Update();
        if (watch.painted || wxGetLocalTimeMillis() >= until)
            break;
        wxMilliSleep(10);
    }
    SyncWithDisplay();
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
