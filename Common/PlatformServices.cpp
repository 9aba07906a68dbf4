#include "PlatformServices.h"

#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/log.h>
#include <wx/notifmsg.h>
#include <wx/utils.h>

#include <utility>

namespace {
class HtmlHelpService : public HelpService
{
public:
    bool Open(const wxString& file) override
    {
        wxFileName name(file);
        for (const char* ext : {"htb", "zip", "hhp"}) {
            name.SetExt(ext);
            if (name.FileExists()) {
                controller.reset(new wxHtmlHelpController(wxHF_DEFAULT_STYLE));
                return controller->AddBook(name);
            }
        }
        return false;
    }
    bool DisplayContents() override { return controller && controller->DisplayContents(); }
    bool DisplaySection(int section) override
    {
        return controller && controller->DisplaySection(section);
    }
    void Quit() override
    {
        if (controller)
            controller->Quit();
    }

private:
    std::unique_ptr<wxHtmlHelpController> controller;
};

class DesktopNotifier : public Notifier
{
public:
    bool Notify(const wxString& title, const wxString& message) override
    {
        wxNotificationMessage note(title, message);
        return note.Show();
    }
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

HelpService* InstalledHelpService() { return installedHelp; }
HelpService* InstallHelpService(HelpService* service)
{
    return std::exchange(installedHelp, service);
}
Notifier* InstalledNotifier() { return installedNotifier; }
Notifier* InstallNotifier(Notifier* notifier)
{
    return std::exchange(installedNotifier, notifier);
}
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

wxCursor LoadBusyCursor(const wxString& cursorFile)
{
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
    shown.push_back(0);
    return true;
}
bool RecordingHelpService::DisplaySection(int section)
{
    shown.push_back(section);
    return sectionsExist;
}
void RecordingHelpService::Quit() { quit = true; }

bool RecordingNotifier::Notify(const wxString& title, const wxString& message)
{
    notes.push_back({title, message});
    return true;
}

bool RecordingBrowserLauncher::OpenUrl(const wxString& url)
{
    urls.push_back(url);
    return true;
}
