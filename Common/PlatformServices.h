#pragma once
#include <wx/cursor.h>
#include <wx/string.h>

#include <memory>
#include <vector>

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
    virtual bool DisplayContents() = 0;
    // Shows one numbered section; false when there is no such section.
    virtual bool DisplaySection(int section) = 0;
    virtual void Quit() = 0;
};

class Notifier
{
public:
    virtual ~Notifier() = default;
    // Shows a short popup; false when the desktop shows none.
    virtual bool Notify(const wxString& title, const wxString& message) = 0;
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

// Help from an HTML help book (.hhp/.htb/.zip) beside the program, where the
// Windows build uses a CHM file: the same name with the book's extension.
std::unique_ptr<HelpService> CreateHelpService();
std::unique_ptr<Notifier> CreateNotifier();
std::unique_ptr<BrowserLauncher> CreateBrowserLauncher();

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
    bool quit = false;
};

class RecordingNotifier : public Notifier
{
public:
    bool Notify(const wxString& title, const wxString& message) override;
    struct Note
    {
        wxString title, message;
    };
    std::vector<Note> notes;
};

class RecordingBrowserLauncher : public BrowserLauncher
{
public:
    bool OpenUrl(const wxString& url) override;
    std::vector<wxString> urls;
};
