#pragma once
// Opening files for reading: a regular file opened without waiting, and the
// words for a file that is missing or no file.
#include <wx/string.h>

#include <cstdio>

namespace psFileCommon {

// Opens a regular file for reading (binary), with no message of the
// toolkit's and without waiting: a named pipe, socket or device is refused
// at once. Null when it cannot be read: reason then holds the system's words
// for why ("Permission denied", "No such file or directory", "Is a
// directory") or what else is at the path.
// The caller owns the file (wxFFileInputStream and wxFFile take it over).
FILE* OpenForReading(const wxString& path, wxString& reason);
// Empty when something other than a folder is at path; else the system's
// words for why there is no file ("No such file or directory", "Not a
// directory", "Is a directory").
wxString MissingFileReason(const wxString& path);
// What is at path when it is something other than a regular file or a folder
// (a named pipe, socket or device); empty otherwise. It only looks (stat).
wxString NotRegularFileReason(const wxString& path);

} // namespace psFileCommon
