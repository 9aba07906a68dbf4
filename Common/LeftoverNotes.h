#pragma once
// What the program tells about the files saves left beside a file: the copy
// of a save written in place, and the partial temporary file of a save that
// did not finish. Nothing is removed: the user decides.
#include <wx/string.h>

class SafeFileWriter;

namespace psFileCommon {

// Warns of each copy and partial file that saves left beside the file name,
// once per such file in a run. A copy is compared with the file: one with
// the same text can be removed; so can one that holds an earlier text, the
// file having been saved whole after it (by this program, which marks the
// copy so, or by another, whose file is not what a stopped save leaves);
// else it holds the text that was being saved, and the words say how to put
// it in place. Loads and saves of the program's files call it, a save before
// its overwrite question.
void NoteLeftovers(const wxString& name);

// After a save that succeeded: warns when it could not remove its copy, and
// names the copies of earlier saves that now hold an earlier text.
void NoteSaveLeftover(const SafeFileWriter& writer);

} // namespace psFileCommon
