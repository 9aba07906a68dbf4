#pragma once
#include <wx/cursor.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <memory>
#include <set>
#include <vector>

class wxWindow;

// Small interfaces for services that the Windows build takes from the
// desktop: the help file, the animated busy cursor, notification popups and
// the default browser. Each has a working Linux form and a recording form
// for tests.

class HelpService
{
public:
    virtual ~HelpService() = default;
    // Opens the help book; false when it cannot be read.
    virtual bool Open(const wxString& file) = 0;
    // Shows the book's contents page; false when no book is open.
    virtual bool DisplayContents() = 0;
    // Shows one numbered section, -1 the contents page. False when there is
    // no such section; no help window is opened for it then.
    virtual bool DisplaySection(int section) = 0;
    virtual void Quit() = 0;
};

class Notifier
{
public:
    virtual ~Notifier() = default;
    // Shows a popup over parent for timeoutSeconds with the icon of flags
    // (wxICON_WARNING or wxICON_INFORMATION); each notice replaces the one
    // before. False when the desktop shows none (no notification service).
    virtual bool Notify(const wxString& title, const wxString& message, int flags,
                        int timeoutSeconds, wxWindow* parent) = 0;
    // Closes the popup shown last when it is still open.
    virtual void Close() = 0;
};

class BrowserLauncher
{
public:
    virtual ~BrowserLauncher() = default;
    virtual bool OpenUrl(const wxString& url) = 0;
};

// The services the application installs once, reached by any window without
// casting the application object. The registry does not own them: whoever
// installs one keeps it alive and installs nullptr (or the previous one)
// before deleting it. Each Install returns the previous service; each
// accessor gives nullptr when none is installed, and callers then do nothing.
HelpService* InstalledHelpService();
HelpService* InstallHelpService(HelpService* service);
Notifier* InstalledNotifier();
Notifier* InstallNotifier(Notifier* notifier);
BrowserLauncher* InstalledBrowserLauncher();
BrowserLauncher* InstallBrowserLauncher(BrowserLauncher* launcher);

// The size of the help window's contents (its client area) as it first
// opens on a screen of this size: three quarters of it, at most 1000 x 800
// (960 x 600 on 1280 x 800).
wxSize HelpWindowSize(const wxSize& screen);

// Help from an HTML help book (.hhp/.htb/.zip) beside the program, where the
// Windows build uses a CHM file: the same name with the book's extension.
std::unique_ptr<HelpService> CreateHelpService();
std::unique_ptr<Notifier> CreateNotifier();
std::unique_ptr<BrowserLauncher> CreateBrowserLauncher();

// Adds the zip archive handler to the toolkit's virtual file system once
// (help books are zip archives); later calls do nothing.
void RegisterArchiveFileSystem();

// Call right before a top-level window is shown for the first time. Under a
// window manager wxGTK realizes a new window in a placeholder allocation of
// 2 x 1 pixels and GTK lays the menu bar and toolbar out in it at the first
// show ("Negative content width", "extra_space >= 0"); this gives the window
// its own size as its first allocation instead. Does nothing elsewhere, or
// once the window has been allocated.
void PrepareFirstShow(wxWindow* topLevel);

// The animated busy cursor file when it exists and loads, else the stock wait cursor.
wxCursor LoadBusyCursor(const wxString& cursorFile);

// Recording forms for tests.
class RecordingHelpService : public HelpService
{
public:
    bool Open(const wxString& file) override;
    bool DisplayContents() override;
    bool DisplaySection(int section) override;
    void Quit() override;

    wxString openedFile;
    std::vector<int> shown; // 0 for the contents page
    bool sectionsExist = true;
    std::set<int> missingSections; // these fail even while sectionsExist
    bool quit = false;
};

class RecordingNotifier : public Notifier
{
public:
    bool Notify(const wxString& title, const wxString& message, int flags, int timeoutSeconds,
                wxWindow* parent) override;
    void Close() override;
    struct Note
    {
        wxString title, message;
        int flags;
        int timeoutSeconds;
        wxWindow* parent;
    };
    std::vector<Note> notes;
    bool shows = true; // false: as a desktop without a notification service
    int closed = 0;
};

class RecordingBrowserLauncher : public BrowserLauncher
{
public:
    bool OpenUrl(const wxString& url) override;
    std::vector<wxString> urls;
};
