#pragma once
// Reads a picture file into an image, refusing one that its decoder reports
// as damaged (a truncated JPEG decodes with its lower part flat grey), and
// telling what it noticed in one it could read whole.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdio>

// Decodes the opened file, which it takes over and closes. On failure
// the image is not ok and reason holds the decoder's own words, one per line;
// on success reason holds what the decoder noticed in a picture whose pixels
// are all read (a JPEG warning that loses no pixel), empty for nothing. A
// picture whose pixels find no memory throws std::bad_alloc (the file closed).
bool ReadPicture(FILE* file, wxBitmapType type, wxImage& picture, wxString& reason);
