/*
 * Makes wx assertion failures into non-fatal gtest failures at the asserting file and line, with
 * function, condition and message in UTF-8; InstallTestAssertHandler registers this handler.
 */
#include "AssertHandler.h"

#include <gtest/gtest.h>

#include <wx/debug.h>
#include <wx/string.h>

namespace {
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "wx assertion failed in " << func.utf8_str().data() << ": " << cond.utf8_str().data()
        << " " << msg.utf8_str().data();
}
} // namespace

void InstallTestAssertHandler() { wxSetAssertHandler(FailOnAssert); }
