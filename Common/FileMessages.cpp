/*
 * Builds the program's standard file error messages as logged errors, each giving the path and
 * then any system reason on a line of its own. It also asks the two three-way confirmation
 * questions through one shared warning dialog. SaveFailedMessage chooses between the open and
 * write messages according to the step where the SafeFileWriter stopped.
 */
#include "FileMessages.h"

#include "SafeFileWriter.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>

namespace psFileCommon {

namespace {
// The system's reason, when there is one, on a line of its own after the message.
wxString WithReason(const wxString& reason) { return reason.empty() ? reason : "\n" + reason; }
} // namespace

void OpenFailedMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error - Failed to open file:\n%s%s", path, WithReason(reason));
}

void FileNotFoundMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error - File not found:\n%s%s", path, WithReason(reason));
}

void FileWriteErrorMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error Writing to File:\n%s%s", path, WithReason(reason));
}

void FileReadErrorMessage(const wxString& path, const wxString& reason)
{
    wxLogError("Error Reading from File:\n%s%s", path, WithReason(reason));
}

void SaveFailedMessage(const SafeFileWriter& writer)
{
    // Only a failure at the Open step is reported as an open failure; a failure at any later step
    // is reported as a write error.
    if (writer.FailedStep() == SaveStep::Open)
        OpenFailedMessage(writer.GetTarget(), writer.FailureReason());
    else
        FileWriteErrorMessage(writer.GetTarget(), writer.FailureReason());
}

wxString EmptyFileReason() { return "The file is empty."; }

// ---- Questions

namespace {
int AskThreeWay(wxWindow* parent, const wxString& message, const wxString& yes, const wxString& no)
{
    // Yes is the default button, so Enter picks the first choice; Cancel is the third answer.
    wxMessageDialog dialog(parent, message, "Please confirm",
                           wxYES_NO | wxCANCEL | wxICON_WARNING | wxYES_DEFAULT);
    // Only the button labels change, so the results are still wxID_YES and wxID_NO, and callers
    // read them as Append/Replace or Save/Discard.
    dialog.SetYesNoLabels(yes, no);
    return dialog.ShowModal();
}
} // namespace

int AskAppendOrReplace(wxWindow* parent, const wxString& subject)
{
    return AskThreeWay(parent,
                       "There is existing " + subject + "data, do you want to Append or Replace?",
                       _("&Append"), _("&Replace"));
}

int AskSaveOrDiscard(wxWindow* parent, const wxString& subject)
{
    return AskThreeWay(parent,
                       "There is unsaved " + subject + "data, do you want to Save or Discard?",
                       _("&Save"), _("&Discard"));
}

} // namespace psFileCommon
