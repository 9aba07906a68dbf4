#pragma once
// A file command that runs out of memory fails as any other failed load or
// save: one message naming the file, the list or file as it was, and the
// program goes on. The readers and writers name the file they work on
// (FileTask); the failed allocation is caught once, where commands are run
// (RunFileCommand), not in each reader.
#include <wx/string.h>

#include <functional>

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

// Runs a command. A std::bad_alloc that leaves it fails it: the message
// ("Not enough memory to load the file:\n%s" or "Not enough memory to save
// the file:\n%s" for the task it left, else "Not enough memory for this
// command.") is logged as an error and the result is false. Otherwise the
// command's own result.
bool RunFileCommand(const std::function<bool()>& command);

} // namespace psFileCommon
