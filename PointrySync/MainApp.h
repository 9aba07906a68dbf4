#pragma once
// The application: start-up (command line, services, splash, main window),
// the message-box log target and shutdown.
#include <wx/apptrait.h>
#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/generic/logg.h>
#include <wx/log.h>
#include <wx/string.h>

#include <memory>

class BrowserLauncher;
class HelpService;
class MainFrame;
class Notifier;

// Shows a single error in a box with Copy (puts the message on the
// clipboard) and OK, and a single warning or message in an OK box.
class MyLogGui : public wxLogGui
{
protected:
    void DoShowSingleLogMessage(const wxString& message, const wxString& title, int style) override;
};

class MyAppTraits : public wxGUIAppTraits
{
public:
    wxLog* CreateLogTarget() override;
};

class MainApp : public wxApp
{
public:
    MainApp();
    ~MainApp() override;
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;
    wxAppTraits* CreateTraits() override;
    // Every call of an event handler passes here, and only counts it: while
    // one runs (a close's own handler aside), a close of the main window
    // waits, and it is carried out once the last has returned
    // (MainFrame::OnClose, MainFrame::CarryOutHeldClose). So a handler bound
    // anywhere (a panel's, a timer's) is counted with no wrapper of its own.
    // A handler that runs out of memory ends there, with the one message
    // (psFileCommon::RunFileCommand): a failed load or save like any other,
    // and the program goes on.
    void CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor,
                          wxEvent& event) const override;
    // A call queued with CallAfter runs from its event without a handler call
    // (the toolkit calls it directly): it runs here instead, counted as a
    // handler is.
    int FilterEvent(wxEvent& event) override;
    // The handlers and queued calls on the stack now.
    static int HandlersRunning();

    // Reads the command line. False (after writing the usage text to the
    // message output) for -h/--help or a command-line error. Otherwise
    // startFile is the absolute path of the one parameter when that file or
    // folder exists, else empty.
    static bool ParseCommandLine(int argc, wxChar** argv, wxString& startFile);
    // Shows what was logged so far, then the splash over the frame, then the frame.
    static void ShowStartWindows(MainFrame* frame);

    wxString appName;
    wxString vendorName;
    wxString title;
    wxString version;
    wxString downloadUrl;
    wxString copyright;
    wxString programFolder;
    wxCursor busyCursor;
    HelpService* help = nullptr; // owned; installed for the windows while it lives

private:
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<BrowserLauncher> browser;
};
