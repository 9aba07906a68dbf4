/*
 * Desktop versions of the help, notification and browser services, with one file-level slot for
 * each that holds whichever instance is installed. The help service opens the first existing book
 * among the file's htb, zip and hhp forms in an HTML help controller. Its frames are sized,
 * centred and laid out before GTK first shows them. The Install functions swap a raw pointer into
 * a slot and return the previous one, deleting neither. The recording classes keep each call in
 * their members and answer with their configured results.
 */
#include "PlatformServices.h"

#include <wx/bookctrl.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpfrm.h>
#include <wx/log.h>
#include <wx/notifmsg.h>
#include <wx/utils.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <algorithm>
#include <memory>
#include <utility>

#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

namespace {
// GTK allocates a notebook's pages at the first show before the toolkit has
// laid them out (a list at 10 x 10 pixels, too small for its scroll bars);
// lays them out at the notebook's size beforehand.
void LayOutNotebookPages(wxWindow* window)
{
    // Only book controls get their pages sized; the recursion below reaches notebooks nested
    // anywhere in the window.
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(window))
        for (size_t i = 0; i < book->GetPageCount(); ++i) {
            // The page takes the notebook's client size before Layout, so its sizers place the
            // children at that size rather than at the early 10 x 10 allocation.
            book->GetPage(i)->SetSize(book->GetClientSize());
            book->GetPage(i)->Layout();
        }
    for (wxWindow* child : window->GetChildren())
        LayOutNotebookPages(child);
}

// Each help window opens centred on its screen, its contents at
// HelpWindowSize of the screen or at the size the user gave the last one of
// this run. A closed help window is gone; the next opening makes a new one.
class HelpController : public wxHtmlHelpController
{
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        wxHtmlHelpFrame* frame = wxHtmlHelpController::CreateHelpFrame(data);
        const wxDisplay display(frame);
        // The size the user left is used only when fully specified; otherwise it is a share of the
        // display holding the frame.
        frame->SetClientSize(lastSize.IsFullySpecified()
                                 ? lastSize
                                 : HelpWindowSize(display.GetGeometry().GetSize()));
        frame->CentreOnScreen();
        frame->Layout();
        LayOutNotebookPages(frame);
        // Must run before the controller shows the frame, since it acts only on a window not yet
        // shown.
        PrepareFirstShow(frame); // the controller shows it next
        // Only a normal-state size is kept, so a maximised or minimised window does not set the
        // next one's size; Skip lets the default close go on.
        frame->Bind(wxEVT_CLOSE_WINDOW, [this, frame](wxCloseEvent& event) {
            if (!frame->IsMaximized() && !frame->IsIconized())
                lastSize = frame->GetClientSize();
            event.Skip();
        });
        return frame;
    }

private:
    wxSize lastSize = wxDefaultSize;
};

class HtmlHelpService : public HelpService
{
public:
    bool Open(const wxString& file) override
    {
        RegisterArchiveFileSystem();
        // The old book is dropped first, so a failed Open leaves no book open.
        controller.reset();
        wxFileName name(file);
        // Only the first extension whose file exists is tried: if that book fails, the later ones
        // are not looked at.
        for (const char* ext : {"htb", "zip", "hhp"}) {
            name.SetExt(ext);
            if (!name.FileExists())
                continue;
            auto opened = std::make_unique<HelpController>(wxHF_DEFAULT_STYLE);
            bool added = false;
            {
                wxLogNull quiet; // a broken book is reported as false, not as a box
                added = opened->AddBook(name);
            }
            // A book that is added but yields no book record counts as a failure.
            if (added && !opened->GetHelpData()->GetBookRecArray().empty()) {
                controller = std::move(opened);
                return true;
            }
            return false;
        }
        return false;
    }
    bool DisplayContents() override { return controller && controller->DisplayContents(); }
    bool DisplaySection(int section) override
    {
        // -1 asks for the contents page.
        if (section == -1)
            return DisplayContents();
        // The controller opens its window before it looks the section up.
        if (!controller || controller->GetHelpData()->FindPageById(section).empty())
            return false;
        return controller->DisplaySection(section);
    }
    void Quit() override
    {
        if (controller)
            controller->Quit();
    }

private:
    std::unique_ptr<HelpController> controller;
};

// One popup object for the whole run, so that each notice replaces the last.
class DesktopNotifier : public Notifier
{
public:
    bool Notify(const wxString& title, const wxString& message, int flags, int timeoutSeconds,
                wxWindow* parent) override
    {
        // The weak reference turns null when the parent is destroyed, which the destructor checks.
        owner = parent;
        note.SetParent(parent);
        note.SetTitle(title);
        note.SetMessage(message);
        note.SetFlags(flags);
        wxLogNull quiet; // without a notification service Show only fails
        return note.Show(timeoutSeconds);
    }
    void Close() override
    {
        wxLogNull quiet;
        note.Close();
    }
    ~DesktopNotifier() override
    {
        // The parent may be gone by now.
        if (!owner)
            note.SetParent(nullptr);
    }

private:
    wxNotificationMessage note;
    wxWeakRef<wxWindow> owner;
};

class DesktopBrowserLauncher : public BrowserLauncher
{
public:
    bool OpenUrl(const wxString& url) override { return wxLaunchDefaultBrowser(url); }
};
} // namespace

namespace {
HelpService* installedHelp = nullptr;
Notifier* installedNotifier = nullptr;
BrowserLauncher* installedBrowser = nullptr;
} // namespace

wxSize HelpWindowSize(const wxSize& screen)
{
    // Three quarters of the screen, capped at 1000 x 800: a 1920 x 1080 screen gives min(1000,
    // 1440) x min(800, 810) = 1000 x 800; a 1280 x 720 screen gives 960 x 540.
    return wxSize(std::min(1000, screen.x * 3 / 4), std::min(800, screen.y * 3 / 4));
}

void PrepareFirstShow(wxWindow* topLevel)
{
#ifdef __WXGTK3__
    // Acts only on a window that is not yet shown and has a native widget.
    if (!topLevel || topLevel->IsShown())
        return;
    void* widget = topLevel->GetHandle();
    if (!widget)
        return;
    native::Rect allocation{};
    native::gtk_widget_get_allocation(widget, &allocation);
    // An allocation wider or taller than 1 pixel was made by GTK already and is kept.
    if (allocation.width > 1 || allocation.height > 1)
        return; // allocated already
    const wxSize size = topLevel->GetSize();
    // Each side is at least 1 pixel, even for a window whose size is zero.
    allocation.width = std::max(size.x, 1);
    allocation.height = std::max(size.y, 1);
    native::gtk_widget_set_allocation(widget, &allocation);
#else
    (void)topLevel;
#endif
}

HelpService* InstalledHelpService() { return installedHelp; }
HelpService* InstallHelpService(HelpService* service)
{
    // Returns the previous service; the caller owns both and deletes neither here.
    return std::exchange(installedHelp, service);
}
Notifier* InstalledNotifier() { return installedNotifier; }
Notifier* InstallNotifier(Notifier* notifier) { return std::exchange(installedNotifier, notifier); }
BrowserLauncher* InstalledBrowserLauncher() { return installedBrowser; }
BrowserLauncher* InstallBrowserLauncher(BrowserLauncher* launcher)
{
    return std::exchange(installedBrowser, launcher);
}

std::unique_ptr<HelpService> CreateHelpService() { return std::make_unique<HtmlHelpService>(); }
std::unique_ptr<Notifier> CreateNotifier() { return std::make_unique<DesktopNotifier>(); }
std::unique_ptr<BrowserLauncher> CreateBrowserLauncher()
{
    return std::make_unique<DesktopBrowserLauncher>();
}

void RegisterArchiveFileSystem()
{
    // The handler is added at the first call only, so repeated Open calls do not stack handlers.
    static bool registered = false;
    if (!registered) {
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
        registered = true;
    }
}

wxCursor LoadBusyCursor(const wxString& cursorFile)
{
    // An empty name, a missing file or an animated cursor that fails to load all give the standard
    // wait cursor; wxLogNull keeps load errors out of the log.
    if (!cursorFile.empty() && wxFileName::FileExists(cursorFile)) {
        wxLogNull quiet;
        wxCursor cursor(cursorFile, wxBITMAP_TYPE_ANI);
        if (cursor.IsOk())
            return cursor;
    }
    return wxCursor(wxCURSOR_WAIT);
}

bool RecordingHelpService::Open(const wxString& file)
{
    openedFile = file;
    return true;
}
bool RecordingHelpService::DisplayContents()
{
    // The contents page is recorded as section 0.
    shown.push_back(0);
    return true;
}
bool RecordingHelpService::DisplaySection(int section)
{
    shown.push_back(section);
    // Every request is recorded; it succeeds only while sectionsExist is set and the section is
    // not in missingSections.
    return sectionsExist && missingSections.count(section) == 0;
}
void RecordingHelpService::Quit() { quit = true; }

bool RecordingNotifier::Notify(const wxString& title, const wxString& message, int flags,
                               int timeoutSeconds, wxWindow* parent)
{
    // Every note is recorded whatever shows answers.
    notes.push_back({title, message, flags, timeoutSeconds, parent});
    return shows;
}
void RecordingNotifier::Close() { ++closed; }

bool RecordingBrowserLauncher::OpenUrl(const wxString& url)
{
    urls.push_back(url);
    return true;
}
