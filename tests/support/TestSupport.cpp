/*
 * Gives the tests their shared helpers: scoped objects that swap a process-wide hook, log target,
 * file descriptor or fault setting in their constructor and put the earlier one back in their
 * destructor. Alongside them are plain helpers for files, shell commands, memory limits,
 * screenshots and the expected texts of error messages. The message box watch is a hook registered
 * once for the whole process. It records each message dialog as it opens, so that a test can later
 * close every box left open for longer than it allows.
 */
#include "TestSupport.h"

#include "NativeToolkit.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dir.h>
#include <wx/ffile.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/window.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>

// Keeps every record in arrival order; the recorder owns it and deletes it.
class ScopedLogRecorder::Target : public wxLog
{
public:
    std::vector<Entry> records;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        records.push_back({level, msg});
    }
};

ScopedLogRecorder::ScopedLogRecorder() : target(new Target)
{
    // The maximum level and the enabling make verbose and status records reach DoLogRecord as
    // well.
    previous = wxLog::SetActiveTarget(target);
    wxLog::SetLogLevel(wxLOG_Max);
    wxLog::EnableLogging(true);
}

ScopedLogRecorder::~ScopedLogRecorder()
{
    // The old target comes back before the delete, so the log never points at a freed target.
    wxLog::SetActiveTarget(previous);
    delete target;
}

const std::vector<ScopedLogRecorder::Entry>& ScopedLogRecorder::entries() const
{
    return target->records;
}

std::vector<wxString> ScopedLogRecorder::Texts(wxLogLevel level) const
{
    std::vector<wxString> texts;
    // Matches the level exactly and keeps the arrival order.
    for (const Entry& e : target->records)
        if (e.level == level)
            texts.push_back(e.text);
    return texts;
}

void ScopedLogRecorder::Clear() { target->records.clear(); }

ScopedFileChooserAnswers::ScopedFileChooserAnswers()
{
    // The request is recorded before the queue is checked, so an unanswered chooser still shows up
    // in requests(). Answers are used first in, first out.
    previous = SetFileChooserHook([this](const FileChooserRequest& request) {
        asked.push_back(request);
        if (answers.empty()) {
            ADD_FAILURE() << "file chooser shown with no answer queued: " << request.title;
            FileChooserAnswer cancel;
            cancel.id = wxID_CANCEL;
            return cancel;
        }
        FileChooserAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    });
}

ScopedFileChooserAnswers::~ScopedFileChooserAnswers() { SetFileChooserHook(previous); }

// Shared with the check threads, which may outlive the scope.
struct ScopedStalledFolder::State
{
    std::mutex lock;
    std::condition_variable opened;
    bool open = false;
    std::string under;
    int asked = 0;
};

ScopedStalledFolder::ScopedStalledFolder(const wxString& folder) : state(std::make_shared<State>())
{
    state->under = std::string(folder.fn_str());
    previous = SetFolderCheckHook(
        [state = state, real = CurrentFolderCheck()](const std::string& checked) {
            // A plain prefix comparison of bytes: with "/x/a" as the folder, "/x/a/b" and "/x/ab"
            // both stall.
            if (checked.compare(0, state->under.size(), state->under) == 0) {
                std::unique_lock<std::mutex> held(state->lock);
                ++state->asked;
                // The predicate makes a spurious wake-up go back to waiting until `open` is set.
                state->opened.wait(held, [&] { return state->open; });
            }
            return real(checked);
        });
}

ScopedStalledFolder::~ScopedStalledFolder()
{
    // The old hook goes back first, so no new check can stall; only then are the waiting checks
    // released.
    SetFolderCheckHook(previous);
    std::lock_guard<std::mutex> held(state->lock);
    state->open = true;
    state->opened.notify_all();
}

int ScopedStalledFolder::Asked() const
{
    std::lock_guard<std::mutex> held(state->lock);
    return state->asked;
}

void ScopedFileChooserAnswers::Choose(const wxString& path)
{
    FileChooserAnswer answer;
    answer.id = wxID_OK;
    answer.path = path;
    // The directory is the path's folder: "/d/e/f.csv" gives "/d/e".
    answer.directory = wxFileName(path).GetPath();
    answers.push_back(answer);
}

void ScopedFileChooserAnswers::ChooseTyped(const wxString& path, const wxString& browsedFolder)
{
    FileChooserAnswer answer;
    answer.id = wxID_OK;
    answer.path = path;
    answer.directory = browsedFolder;
    answers.push_back(answer);
}

void ScopedFileChooserAnswers::Cancel()
{
    FileChooserAnswer answer;
    answer.id = wxID_CANCEL;
    answers.push_back(answer);
}

ScopedSaveFailure::ScopedSaveFailure(long long afterBytes, bool failCommit, bool failSync)
{
    faults->failAfterBytes = afterBytes;
    faults->failCommit = failCommit;
    faults->failSync = failSync;
}

wxString FullDiskReason() { return "The disk is full."; }
wxString FailedRenameReason()
{
    return "Could not put the new file in place of the existing one: " + wxSysErrorMsgStr(EIO);
}
wxString FailedFlushReason() { return "Could not flush the file to the disk: " + wxSysErrorMsgStr(EIO); }

wxString SaveFailureMessage(const wxString& text, const wxString& path, int error)
{
    // Turns the errno value into the system's text, then builds the same three lines as the reason
    // overload.
    return SaveFailureMessage(text, path, wxSysErrorMsgStr(static_cast<unsigned long>(error)));
}

wxString SaveFailureMessage(const wxString& text, const wxString& path, const wxString& reason)
{
    // Text, path and reason, each on its own line.
    return text + "\n" + path + "\n" + reason;
}

wxString MakeUnreadable(const TempDir& dir, UnreadableTarget kind, const wxString& name)
{
    switch (kind) {
    case UnreadableTarget::Folder:
        EXPECT_EQ(mkdir(dir.Path(name).fn_str(), 0755), 0);
        return dir.Path(name);
    // The path runs through the plain file "plain", so opening it fails because a part of the path
    // is not a folder.
    case UnreadableTarget::ThroughAFile:
        EXPECT_TRUE(WriteFileBytes(dir.Path("plain"), "1,2\n"));
        return dir.Path("plain/" + name);
    case UnreadableTarget::NoPermission:
        EXPECT_TRUE(WriteFileBytes(dir.Path(name), "1,2\n"));
        EXPECT_EQ(chmod(dir.Path(name).fn_str(), 0), 0);
        return dir.Path(name);
    }
    // Reached only for a value outside the enumerators; it gives an empty path.
    return wxString();
}

TempDir::TempDir()
{
    // mkdtemp fills in the XXXXXX of a writable copy in place. On failure `dir` stays empty, and
    // the destructor then removes nothing.
    wxString base = wxFileName::GetTempDir() + "/pointry-test-XXXXXX";
    std::string pattern(base.fn_str());
    if (mkdtemp(pattern.data()))
        dir = wxString(pattern.c_str(), *wxConvFileName);
    else
        ADD_FAILURE() << "mkdtemp failed";
}

TempDir::~TempDir()
{
    // Skipping an empty `dir` keeps the recursive removal away from a path that was never made.
    if (!dir.empty())
        wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

ScopedStderrCapture::ScopedStderrCapture()
{
    // The flush sends output already buffered to the real stream before the file takes over
    // descriptor 2.
    std::fflush(stderr);
    saved = dup(2);
    const int file = open(dir.Path("stderr.txt").utf8_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // If the file cannot be opened, standard error is left as it was, but `saved` still holds its
    // copy for Finish.
    if (file >= 0) {
        dup2(file, 2);
        close(file);
    }
}

ScopedStderrCapture::~ScopedStderrCapture() { Finish(); }

std::string ScopedStderrCapture::Finish()
{
    // `saved` becomes -1, so a later call, or the destructor after Finish, restores nothing and
    // only reads the file again.
    if (saved >= 0) {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }
    return ReadFileBytes(dir.Path("stderr.txt"));
}

std::vector<std::string> ToolkitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    // A last line without a newline is still looked at. A line that names several domains is kept
    // once because of the break. For example, "x\nGtk-WARNING y" gives {"Gtk-WARNING y"}.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        for (const char* domain : {"Gtk-", "Gdk-", "GLib-", "pixman_"})
            if (line.find(domain) != std::string::npos) {
                lines.push_back(line);
                break;
            }
        start = end + 1;
    }
    return lines;
}

namespace {
size_t AddressSpace()
{
    // The first field of statm is the total size in pages; an unreadable file gives 0.
    FILE* statm = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
} // namespace

void LimitMemory(size_t more)
{
    // The soft limit is the current size plus `more`, for example 200 MB used and 50 MB more gives
    // 250 MB. The hard limit stays unlimited, so a later call with 0 can lift the limit again.
    const rlimit limit{more ? AddressSpace() + more : RLIM_INFINITY, RLIM_INFINITY};
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        _exit(10);
}

std::string ReadFileBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    if (!file.IsOpened())
        return bytes;
    char buffer[65536];
    size_t n;
    // Reads 64 KiB blocks until Read returns 0, whether at the end or on an error.
    while ((n = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

bool WriteFileBytes(const wxString& path, const std::string& bytes)
{
    wxFFile file(path, "wb");
    // Close is part of the result, so a failure that only shows when the buffer is written still
    // counts.
    return file.IsOpened() && file.Write(bytes.data(), bytes.size()) == bytes.size() &&
           file.Close();
}

std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        // With a status pointer an empty text comes back; without one, the failure text does.
        return status ? out : "command failed: " + command + "\n";
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    // pclose gives a wait status, not a bare exit code, so a command that exits with 1 reports a
    // nonzero value other than 1.
    const int result = pclose(pipe);
    if (status)
        *status = result;
    else if (result != 0)
        out = "command failed: " + command + "\n" + out;
    return out;
}

bool HaveTool(const std::string& name)
{
    // `command -v` succeeds only when the shell finds the name.
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

wxString TestDataPath(const wxString& name) { return wxString(POINTRY_TEST_DATA_DIR) + "/" + name; }

wxString BuiltProgramFile(const wxString& name)
{
    return wxString::FromUTF8(POINTRY_BUILT_PROGRAM_DIR) + "/" + name;
}

wxString ScreenshotPath(const wxString& name)
{
    wxString dir = POINTRY_SCREENSHOT_DIR;
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return dir + "/" + name + ".png";
}

bool SaveBitmapPng(const wxBitmap& bitmap, const wxString& path)
{
    if (!bitmap.IsOk())
        return false;
    // The PNG handler is added only when none is registered, so repeated calls add no duplicates.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return bitmap.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG);
}

// Cairo keeps a copy of the screen surface once it was read, so a second
// capture in one process would show the first one's pixels: mark the
// surface changed. Looked up at run time, as cairo is only linked through wx.
static void ForgetCachedScreen(wxScreenDC& screen)
{
    // Without a graphics context, or without a native context, nothing is marked.
    wxGraphicsContext* context = screen.GetGraphicsContext();
    if (void* cairo = context ? context->GetNativeContext() : nullptr)
        native::cairo_surface_mark_dirty(native::cairo_get_target(cairo));
}

wxBitmap CaptureWindow(wxWindow* window)
{
    if (!window)
        return wxBitmap();
    // As the user sees it once the program is idle: the enable rules have run.
    window->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // The first pump runs the events the UI update queued. Update then paints at once, and the
    // second pump handles what that painting queued.
    PumpEvents();
    window->Update();
    PumpEvents();
    const wxRect rect = window->GetScreenRect();
    // A window without size gives an invalid bitmap, and SaveWindowPng then returns false.
    if (rect.width <= 0 || rect.height <= 0)
        return wxBitmap();
    wxBitmap bitmap(rect.width, rect.height);
    {
        wxMemoryDC memory(bitmap);
        wxScreenDC screen;
        ForgetCachedScreen(screen);
        memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
    }
    return bitmap;
}

bool SaveWindowPng(wxWindow* window, const wxString& path)
{
    const wxBitmap bitmap = CaptureWindow(window);
    return bitmap.IsOk() && SaveBitmapPng(bitmap, path);
}

wxBitmap ScreenBitmap()
{
    wxScreenDC screen;
    ForgetCachedScreen(screen);
    const wxSize size = screen.GetSize();
    wxBitmap shot(size);
    {
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    return shot;
}

bool SaveScreenPng(const wxString& path) { return SaveBitmapPng(ScreenBitmap(), path); }

namespace {
// Enter records only message dialogs, with the time they opened. Returning wxID_NONE lets them
// show normally, and Exit removes the matching entry.
class MessageBoxHook : public wxModalDialogHook
{
public:
    struct Open
    {
        wxMessageDialogBase* box;
        wxLongLong since;
    };
    std::vector<Open> open;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            open.push_back({box, wxGetLocalTimeMillis()});
        return wxID_NONE; // shown as it would be
    }
    void Exit(wxDialog* dialog) override
    {
        for (auto it = open.begin(); it != open.end(); ++it)
            if (it->box == dialog) {
                open.erase(it);
                return;
            }
    }
};

MessageBoxHook& BoxHook()
{
    static MessageBoxHook* hook = new MessageBoxHook; // lives as long as the process
    return *hook;
}

// A GTK message box runs its own native loop; it ends through its dialog
// response. Looked up at run time, as GTK is only linked through wx.
void CloseNativeBox(wxDialog* box)
{
    const int deleteEvent = -4; // GTK_RESPONSE_DELETE_EVENT: the close box
    // A box without a native handle is left alone.
    if (box->GetHandle())
        native::gtk_dialog_response(box->GetHandle(), deleteEvent);
}
} // namespace

void MessageBoxWatch::Install()
{
    // The static flag registers the hook only on the first call.
    static bool installed = false;
    if (!installed)
        BoxHook().Register();
    installed = true;
}

bool MessageBoxWatch::AnyOpen() { return !BoxHook().open.empty(); }

std::vector<MessageBoxWatch::Box> MessageBoxWatch::CloseOpenBoxes(long minOpenMs)
{
    std::vector<Box> closed;
    const wxLongLong now = wxGetLocalTimeMillis();
    // Loops over a copy, because closing a box can lead to Exit erasing entries from `open`.
    for (const MessageBoxHook::Open& entry : std::vector<MessageBoxHook::Open>(BoxHook().open)) {
        // Younger boxes stay open: one open for 300 ms is skipped when minOpenMs is 500.
        if (now - entry.since < minOpenMs)
            continue;
        wxMessageDialogBase* box = entry.box;
        wxString text = box->GetMessage();
        if (!box->GetExtendedMessage().empty())
            text += "\n" + box->GetExtendedMessage();
        closed.push_back({box->GetCaption(), text});
        if (box->IsModal())
            box->EndModal(wxID_CANCEL); // a box of the toolkit's own making
        else
            CloseNativeBox(box);
    }
    return closed;
}

void PumpEvents()
{
    // Runs a fixed ten rounds, so that events one round's handlers queue are handled in a later
    // round.
    for (int i = 0; i < 10; ++i) {
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
        wxYield();
    }
}

wxString WithPathAfterFirstLine(const wxString& text, const wxString& path)
{
    // "A\nB" with "/p" gives "A\n/p\nB"; text without a newline gets the path appended, as in
    // "A\n/p".
    const size_t end = text.find('\n');
    if (end == wxString::npos)
        return text + "\n" + path;
    return text.Left(end) + "\n" + path + text.Mid(end);
}

wxString WithoutPathLine(const wxString& message, const wxString& path)
{
    const size_t end = message.find('\n');
    const wxString line = "\n" + path;
    // The path line must follow the first line and end either at the end of the text or at a
    // newline. So "A\n/p\nB" becomes "A\nB", while "A\n/pq" gets the "(path missing) " prefix.
    if (end != wxString::npos && message.compare(end, line.length(), line) == 0 &&
        (message.length() == end + line.length() || message[end + line.length()] == '\n'))
        return message.Left(end) + message.Mid(end + line.length());
    return "(path missing) " + message;
}
