#include "HeldErrors.h"

#include <exception>

HeldErrors::HeldErrors(wxLogLevel heldUpTo)
    : previous(wxLog::SetActiveTarget(this)), heldUpTo(heldUpTo)
{
}

HeldErrors::~HeldErrors()
{
    // Nothing is made here: it may run while out of memory.
    if (active)
        wxLog::SetActiveTarget(previous);
}

wxString HeldErrors::Release()
{
    wxArrayString each = ReleaseEach();
    for (wxString& text : each)
        text += "\n";
    return wxJoin(each, '\n', '\0').Trim();
}

wxArrayString HeldErrors::ReleaseEach()
{
    if (active) {
        wxLog::SetActiveTarget(previous);
        active = false;
    }
    return errors;
}

void HeldErrors::DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info)
{
    if (level <= heldUpTo)
        errors.Add(text);
    else if (previous)
        // The whole record: a target that only takes records (the program's
        // message boxes) has no text-only entry.
        previous->LogRecord(level, text, info);
}

OneReadMessage::OneReadMessage(const wxString& path, const wxString& head)
    : path(path), head(head), exceptions(std::uncaught_exceptions())
{
}

OneReadMessage::~OneReadMessage()
{
    // A read left by an exception (out of memory) is told by the one who
    // caught it; nothing is made on the way.
    if (std::uncaught_exceptions() > exceptions)
        return;
    const wxArrayString each = held.ReleaseEach();
    if (each.size() == 1 && each[0].find(path) != wxString::npos) {
        wxLogError("%s", each[0]);
        return;
    }
    wxString text = held.Release();
    if (text.empty() && !failed)
        return;
    if (text.find(path) == wxString::npos) {
        if (!head.empty()) {
            text = head + "\n" + path + (text.empty() ? "" : "\n") + text;
        } else {
            const size_t end = text.find('\n');
            text = end == wxString::npos ? text + "\n" + path
                                         : text.Left(end) + "\n" + path + text.Mid(end);
        }
    }
    wxLogError("%s", text);
}
