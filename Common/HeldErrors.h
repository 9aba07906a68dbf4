#pragma once
// Holds the errors logged while it lives (and, when asked, the warnings too),
// so that the caller can tell them later or as the reason of its own
// message; every other record (information, status texts) goes on to the
// previous log target as it came.
#include <wx/arrstr.h>
#include <wx/log.h>
#include <wx/string.h>

class HeldErrors : public wxLog
{
public:
    explicit HeldErrors(wxLogLevel heldUpTo = wxLOG_Error);
    ~HeldErrors() override;
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;
    // The held records, one paragraph each; the previous log target is back.
    wxString Release();
    // The same, each error as it was logged.
    wxArrayString ReleaseEach();

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override;

private:
    wxLog* previous;
    wxLogLevel heldUpTo;
    bool active = true;
    wxArrayString errors;
};

// The errors a reader logs while it lives become one message that names the
// file, told when it ends: the head (such as "Error in GPX file:"), the path
// and the reasons on lines of their own; without a head, the path follows the
// first line of the first error. Errors that name the path already (a file
// that cannot be opened) are told as they are. A read left by an exception
// tells nothing.
class OneReadMessage
{
public:
    explicit OneReadMessage(const wxString& path, const wxString& head = wxString());
    ~OneReadMessage();
    // The read failed: the message names the file even without a reason.
    void Fail() { failed = true; }
    OneReadMessage(const OneReadMessage&) = delete;
    OneReadMessage& operator=(const OneReadMessage&) = delete;

private:
    HeldErrors held;
    wxString path;
    wxString head;
    bool failed = false;
    int exceptions; // uncaught when made
};
