#pragma once
// A file command that runs out of memory fails as any other failed load or
// save: one message naming the file, the list or file as it was, and the
// program goes on. The readers and writers name the file they work on
// (FileTask); the failed allocation is caught once, where commands are run
// (RunFileCommand), not in each reader.
#include <wx/string.h>

#include <new>

namespace psFileCommon {

// Names the file being loaded or saved while it lives: a failed allocation
// that leaves it is told with this file (the innermost task it left).
class FileTask
{
public:
    enum Work
    {
        Load,
        Save
    };
    FileTask(Work work, const wxString& path);
    ~FileTask();
    FileTask(const FileTask&) = delete;
    FileTask& operator=(const FileTask&) = delete;

private:
    Work work;
    wxString path;
    int exceptionsBefore;
};

// Logs the message of a std::bad_alloc that left a command ("Not enough
// memory to load the file:\n%s" or "Not enough memory to save the
// file:\n%s" for the task it left, else "Not enough memory for this
// command.") and forgets the task.
void ReportOutOfMemory();
// The task left by a command that ended without an exception is forgotten.
void ForgetLeftTask() noexcept;

// Runs a command. A std::bad_alloc that leaves it fails it: its message
// (ReportOutOfMemory) is logged as an error and the result is false.
// Otherwise the command's own result. Running it allocates nothing, so that
// the catch is in place before the command's first allocation.
template <class Command> bool RunFileCommand(Command&& command)
{
    try {
        const bool done = command();
        ForgetLeftTask();
        return done;
    } catch (const std::bad_alloc&) {
        try {
            ReportOutOfMemory();
        } catch (const std::bad_alloc&) {
            // Not even the message found room: the command failed all the same.
        }
        return false;
    }
}

} // namespace psFileCommon
