#pragma once
// Shared helpers for the unit and window tests.
#include "FileChooserSeam.h"
#include "SaveFaults.h"

#include <wx/bitmap.h>
#include <wx/log.h>
#include <wx/string.h>

#include <unistd.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class wxWindow;

// Records every log record (errors, warnings, messages, status texts) while
// it lives; the previous log target comes back afterwards.
class ScopedLogRecorder
{
public:
    struct Entry
    {
        wxLogLevel level;
        wxString text;
    };
    ScopedLogRecorder();
    ~ScopedLogRecorder();
    ScopedLogRecorder(const ScopedLogRecorder&) = delete;
    ScopedLogRecorder& operator=(const ScopedLogRecorder&) = delete;

    const std::vector<Entry>& entries() const;
    std::vector<wxString> Texts(wxLogLevel level) const;
    std::vector<wxString> Errors() const { return Texts(wxLOG_Error); }
    std::vector<wxString> Warnings() const { return Texts(wxLOG_Warning); }
    std::vector<wxString> Messages() const { return Texts(wxLOG_Message); }
    std::vector<wxString> Statuses() const { return Texts(wxLOG_Status); }
    void Clear();

private:
    class Target;
    Target* target;
    wxLog* previous;
};

// Answers the project's file choosers from a queue while it lives and records
// each request. An empty queue answers wxID_CANCEL (and the test fails).
class ScopedFileChooserAnswers
{
public:
    ScopedFileChooserAnswers();
    ~ScopedFileChooserAnswers();
    // Choose this path (its folder becomes the answer's directory).
    void Choose(const wxString& path);
    // Choose a path typed into the name field while the chooser was browsing
    // another folder: GTK's directory is then the browsed folder.
    void ChooseTyped(const wxString& path, const wxString& browsedFolder);
    void Cancel();
    const std::vector<FileChooserRequest>& requests() const { return asked; }
    size_t pending() const { return answers.size(); }

private:
    std::deque<FileChooserAnswer> answers;
    std::vector<FileChooserRequest> asked;
    FileChooserHook previous;
};

// Makes every folder under one stall, as the choosers look for their start
// folder (a share whose server stopped answering), while it lives; its end
// lets the checks left waiting go on.
class ScopedStalledFolder
{
public:
    explicit ScopedStalledFolder(const wxString& folder);
    ~ScopedStalledFolder();
    ScopedStalledFolder(const ScopedStalledFolder&) = delete;
    ScopedStalledFolder& operator=(const ScopedStalledFolder&) = delete;
    // How many checks have waited on it.
    int Asked() const;

private:
    struct State;
    std::shared_ptr<State> state;
    FolderCheck previous;
};

// Makes SafeFileWriter fail after some bytes (as a full disk: ENOSPC), or at
// commit (EIO), or in the flush to the disk (fsync, EIO) at commit, while it lives.
class ScopedSaveFailure
{
public:
    explicit ScopedSaveFailure(long long afterBytes, bool failCommit = false,
                               bool failSync = false);

private:
    ScopedSaveFaults faults;
};
// The reasons those failures give: the disk is full, the rename failed, the
// flush failed.
wxString FullDiskReason();
wxString FailedRenameReason();
wxString FailedFlushReason();

// A fresh temporary folder, removed with everything in it at the end.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const wxString& path() const { return dir; }
    wxString Path(const wxString& name) const { return dir + "/" + name; }

private:
    wxString dir;
};

// Everything written to the process's standard error while it lives
// (GTK writes its warnings there), kept in a file of its own folder.
class ScopedStderrCapture
{
public:
    ScopedStderrCapture();
    ~ScopedStderrCapture();
    ScopedStderrCapture(const ScopedStderrCapture&) = delete;
    ScopedStderrCapture& operator=(const ScopedStderrCapture&) = delete;
    // Ends the capture (once) and returns what was written.
    std::string Finish();

private:
    TempDir dir;
    int saved = -1;
};

// The lines of the text that GTK and its drawing library wrote ("(prog:pid):
// Gtk-WARNING **: ...", "In pixman_region32_init_rect: Invalid rectangle").
std::vector<std::string> ToolkitLines(const std::string& text);

// For a test of file permissions (an unreadable file, a read-only target, a
// folder that cannot be written): root passes every such check, so the test
// skips itself as root. Name it ...AsUser: CTest then runs it once more as an
// ordinary user, where it must not skip (tests/CMakeLists.txt).
#define SKIP_UNLESS_PERMISSIONS_HOLD()                                                             \
    if (geteuid() == 0)                                                                            \
    GTEST_SKIP() << "file permissions do not stop root; the ...AsUser run checks this case"

// Something a reader cannot open as a file: a folder, a path through a
// plain file (both fail for root too) and a file without read permission
// (for an ...AsUser test). Made in the folder under the name; the result is
// the path to read.
enum class UnreadableTarget
{
    Folder,
    ThroughAFile,
    NoPermission
};
wxString MakeUnreadable(const TempDir& dir, UnreadableTarget kind, const wxString& name);

// A failed save's or read's message: text, the path, and the system's words
// for the errno value on a line of their own ("Error Writing to File:", path, ENOSPC).
wxString SaveFailureMessage(const wxString& text, const wxString& path, int error);
// The same with a reason in words ("The disk is full.").
wxString SaveFailureMessage(const wxString& text, const wxString& path, const wxString& reason);

// A read failure's message as the readers tell it: the path on the line
// after the first line of the text.
wxString WithPathAfterFirstLine(const wxString& text, const wxString& path);
// The message without that path line; "(path missing) " and the message when
// the path is not on the second line.
wxString WithoutPathLine(const wxString& message, const wxString& path);

// Whole file contents as bytes; empty when it cannot be read.
// Limits the address space of this (child) process to what it uses now and
// that many bytes more; 0 lifts the limit (exits with 10 when refused).
void LimitMemory(size_t more);

std::string ReadFileBytes(const wxString& path);
bool WriteFileBytes(const wxString& path, const std::string& bytes);
// Runs a shell command and gives its standard output. With status, the exit
// status goes there (-1 when the command could not be started); without it a
// failure is told at the head of the text, so that a comparison shows it.
std::string RunCommand(const std::string& command, int* status = nullptr);
// Whether a program of this name is on the PATH.
bool HaveTool(const std::string& name);
// Test data folder tests/data/<name>.
wxString TestDataPath(const wxString& name);
// A file the build put into the program's folder, beside the executable.
wxString BuiltProgramFile(const wxString& name);

// Screenshots a developer can look at: build/screenshots/<name>.png.
wxString ScreenshotPath(const wxString& name);
bool SaveBitmapPng(const wxBitmap& bitmap, const wxString& path);
// The window's pixels as shown on the (virtual) screen.
wxBitmap CaptureWindow(wxWindow* window);
bool SaveWindowPng(wxWindow* window, const wxString& path);
// The whole (virtual) screen as shown now, with every window on it.
bool SaveScreenPng(const wxString& path);
// The whole screen as it is now.
wxBitmap ScreenBitmap();

// Keeps the message boxes that really open: those that no wxTEST_DIALOG
// expectation answers. Installed once before any test, so that every
// expectation (a newer hook) sees a box before the watch does.
class MessageBoxWatch
{
public:
    struct Box
    {
        wxString title;
        wxString text;
    };
    static void Install();
    static bool AnyOpen();
    // Closes every box open for at least minOpenMs, as its close box would
    // (it returns wxID_CANCEL), and returns their titles and texts.
    static std::vector<Box> CloseOpenBoxes(long minOpenMs);
};

// Runs queued events and idle processing until nothing is left.
void PumpEvents();
