#pragma once
// What the program tells about the files saves left beside a file: the copy
// of a save written in place, and the partial temporary file of a save that
// did not finish. Nothing is removed: the user decides.
#include <wx/string.h>

class SafeFileWriter;

namespace psFileCommon {

// Warns of each copy and partial file that saves left beside the file name,
// once per such file in a run. A copy is compared with the file: one with
// the same text can be removed; one that differs holds the text that was
// being saved, and the words say how to put it in place. Loads and saves of
// the program's files call it, a save before its overwrite question.
void NoteLeftovers(const wxString& name);

// After a save that succeeded: warns when it could not remove its copy.
void NoteSaveLeftover(const SafeFileWriter& writer);

} // namespace psFileCommon
