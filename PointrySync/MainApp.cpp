#include "MainApp.h"

#include "AboutDialog.h"
#include "BusyCursor.h"
#include "DialogCommon.h"
#include "MainFrame.h"
#include "OutOfMemory.h"
#include "PlatformServices.h"
#include "ProgramInfo.h"

#include <wx/clipbrd.h>
#include <wx/cmdline.h>
#include <wx/convauto.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/msgout.h>
#include <wx/weakref.h>

#include <exception>
#include <new>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __WXGTK3__
#include "NativeToolkit.h"
#endif

namespace {
// Where the Windows build finds its animated busy cursor; never there here.
const char* const kBusyCursorFile = "c:\\windows\\cursors\\aero_busy.ani";

int handlersRunning = 0;

// Counts one handler while it lives. When the last has returned, a close of a
// main window held meanwhile is carried out (not while an exception passes:
// the next handler's end does it).
class HandlerRunning
{
public:
    HandlerRunning() { ++handlersRunning; }
    ~HandlerRunning()
    {
        if (--handlersRunning > 0 || std::uncaught_exceptions() > 0)
            return;
        // Nothing is allocated when no close is held (the usual end of a
        // command, which may have left no memory free).
        bool held = false;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<MainFrame*>(window))
                held = held || frame->HoldsClose();
        if (!held)
            return;
        try {
            std::vector<wxWeakRef<MainFrame>> frames;
            for (wxWindow* window : wxTopLevelWindows)
                if (auto* frame = dynamic_cast<MainFrame*>(window))
                    frames.emplace_back(frame);
            for (const wxWeakRef<MainFrame>& frame : frames)
                if (frame)
                    frame->CarryOutHeldClose();
        } catch (const std::bad_alloc&) {
            // Out of memory: the next handler's end carries the close out.
        }
    }
    HandlerRunning(const HandlerRunning&) = delete;
    HandlerRunning& operator=(const HandlerRunning&) = delete;
};

// Swallows the parser's own error texts.
class SilentMessageOutput : public wxMessageOutput
{
protected:
    void Output(const wxString& WXUNUSED(text)) override {}
};
} // namespace

void MyLogGui::DoShowSingleLogMessage(const wxString& message, const wxString& title, int style)
{
    wxWindow* parent = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (style & wxICON_ERROR) {
        wxMessageDialog box(parent, message, title, style | wxOK | wxCANCEL | wxCANCEL_DEFAULT);
        box.SetOKCancelLabels(wxID_COPY, wxID_OK);
        if (box.ShowModal() == wxID_OK && wxTheClipboard->Open()) {
            wxTheClipboard->SetData(new wxTextDataObject(message));
            wxTheClipboard->Close();
        }
        return;
    }
    wxMessageDialog box(parent, message, title, style | wxOK);
    box.ShowModal();
}

wxLog* MyAppTraits::CreateLogTarget() { return new MyLogGui; }

MainApp::MainApp()
    : appName(Program().appName), vendorName(Program().vendorName), title(Program().title),
      version(Program().version), downloadUrl(Program().downloadUrl),
      copyright(Program().copyright)
{
#ifdef __GLIBC__
    // Before the toolkit starts threads: the C library gives each new thread
    // a heap of its own, up to eight per core, and the toolkit's short-lived
    // worker threads (recent files, file choosers) keep adding ones that
    // each hold their freed memory, so a long session's resident size kept
    // growing. The window thread's heap and one shared by all other threads
    // bound it (a long save's formatting helpers lose no measurable speed).
    mallopt(M_ARENA_MAX, 2);
#endif
}

MainApp::~MainApp() = default;

wxAppTraits* MainApp::CreateTraits() { return new MyAppTraits; }

void MainApp::CallEventHandler(wxEvtHandler* handler, wxEventFunctor& functor, wxEvent& event) const
{
    if (event.GetEventType() == wxEVT_CLOSE_WINDOW) {
        wxApp::CallEventHandler(handler, functor, event);
        return;
    }
    HandlerRunning running;
    const bool ended = psFileCommon::RunFileCommand([&] {
        wxApp::CallEventHandler(handler, functor, event);
        return true;
    });
    if (ended)
        return;
    // A command that ran out of memory has been taken back, but what the
    // window shows may have followed it part way (a picture unloaded before
    // its load failed, a redraw cut short): it shows the data again.
    try {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<MainFrame*>(window))
                frame->CallAfter(&MainFrame::ShowAfterFailedCommand);
    } catch (const std::bad_alloc&) {
        // The window shows the data again at its next redraw.
    }
}

int MainApp::FilterEvent(wxEvent& event)
{
    if (event.GetEventType() == wxEVT_ASYNC_METHOD_CALL) {
        HandlerRunning running;
        psFileCommon::RunFileCommand([&] {
            static_cast<wxAsyncMethodCallEvent&>(event).Execute();
            return true;
        });
        return Event_Processed;
    }
    return wxApp::FilterEvent(event);
}

int MainApp::HandlersRunning() { return handlersRunning; }

bool MainApp::ParseCommandLine(int argc, wxChar** argv, wxString& startFile)
{
    startFile.clear();
    static const wxCmdLineEntryDesc description[] = {
        {wxCMD_LINE_SWITCH, "h", "help", "displays this help on the command line parameters",
         wxCMD_LINE_VAL_NONE, 0},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "input file", wxCMD_LINE_VAL_STRING,
         wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };
    wxCmdLineParser parser(description, argc, argv);
    int result;
    {
        wxLogNull quiet;
        SilentMessageOutput silent;
        wxMessageOutput* previous = wxMessageOutput::Set(&silent);
        result = parser.Parse(false);
        wxMessageOutput::Set(previous);
    }
    if (result != 0 || parser.Found("h")) {
        parser.SetLogo(Program().title + " by " + Program().vendorName + "\n");
        parser.Usage();
        return false;
    }
    if (parser.GetParamCount() > 0) {
        wxFileName name(parser.GetParam(0));
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_LONG |
                       wxPATH_NORM_ABSOLUTE);
        const wxString path = name.GetFullPath();
        if (wxFileName::FileExists(path) || wxFileName::DirExists(path))
            startFile = path;
    }
    return true;
}

bool MainApp::Initialize(int& argc, wxChar** argv)
{
    if (wxApp::Initialize(argc, argv))
        return true;
    // Without a display the usage text is still wanted for -h and bad arguments.
    wxString ignored;
    ParseCommandLine(argc, argv, ignored);
    return false;
}

void MainApp::ShowStartWindows(MainFrame* frame)
{
    if (wxLog* log = wxLog::GetActiveTarget())
        log->Flush();
    AboutDialog splash(frame, Program().appName, Program().title, Program().copyright);
    splash.splash = true;
    splash.ShowModal();
    frame->Show(true);
}

bool MainApp::OnInit()
{
    wxConvAuto::SetFallbackEncoding(wxFONTENCODING_CP1252);
    wxInitAllImageHandlers();
    programFolder.clear();
    SetVendorName(vendorName);
    SetVendorDisplayName(vendorName);
    SetAppName(appName);
    SetAppDisplayName(appName);
    programFolder = ProgramFolder();
#ifdef __WXGTK3__
    // Every call of the toolkit's own functions relies on this.
    const std::string missing = MissingNativeFunctions(native::programFunctions);
    if (!missing.empty()) {
        wxMessageBox(wxString::Format("%s cannot start: the GTK libraries it runs with lack %s.",
                                      appName, wxString::FromUTF8(missing)),
                     appName, wxOK | wxICON_ERROR);
        return false;
    }
#endif
    RegisterArchiveFileSystem();
    FitMessageBoxesToTitles();

    wxString startFile;
    if (!ParseCommandLine(argc, argv, startFile))
        return false;

    // Services are made only now, so a usage exit leaves nothing behind.
    help = CreateHelpService().release();
    help->Open(wxFileName(programFolder, appName).GetFullPath());
    InstallHelpService(help);
    notifier = CreateNotifier();
    InstallNotifier(notifier.get());
    browser = CreateBrowserLauncher();
    InstallBrowserLauncher(browser.get());

    MainFrame* frame = new MainFrame;
    SetTopWindow(frame);
    frame->startFile = startFile;

    busyCursor = LoadBusyCursor(kBusyCursorFile);
    SetBusyCursorProvider([this] { return busyCursor; });

    ShowStartWindows(frame);
    return true;
}

int MainApp::OnExit()
{
    SetBusyCursorProvider(BusyCursorProvider());
    InstallBrowserLauncher(nullptr);
    InstallNotifier(nullptr);
    InstallHelpService(nullptr);
    if (help) {
        help->Quit();
        delete help;
        help = nullptr;
    }
    browser.reset();
    notifier.reset();
    return wxApp::OnExit();
}
