#include "OutOfMemory.h"

#include <wx/log.h>

#include <exception>
#include <new>

namespace psFileCommon {

namespace {
// The task a failed allocation left, until its command has told it.
struct LeftTask
{
    bool set = false;
    FileTask::Work work = FileTask::Load;
    wxString path;
};
thread_local LeftTask left;
} // namespace

FileTask::FileTask(Work work, const wxString& path)
    : work(work), path(path), exceptionsBefore(std::uncaught_exceptions())
{
    left = LeftTask(); // one an earlier exception left was caught on the way
}

FileTask::~FileTask()
{
    if (std::uncaught_exceptions() <= exceptionsBefore) {
        left = LeftTask(); // an inner task's exception was caught within this one
        return;
    }
    if (!left.set) {
        left.set = true;
        left.work = work;
        left.path.swap(path); // no allocation while the exception passes
    }
}

void ForgetLeftTask() noexcept
{
    left.set = false;
    left.path.clear();
}

void ReportOutOfMemory()
{
    // What the failed allocation held is free again: the message can be made.
    const LeftTask task = left;
    left = LeftTask();
    if (!task.set)
        wxLogError("Not enough memory for this command.");
    else if (task.work == FileTask::Save)
        wxLogError("Not enough memory to save the file:\n%s", task.path);
    else
        wxLogError("Not enough memory to load the file:\n%s", task.path);
}

} // namespace psFileCommon
