#pragma once
// Reads a picture file into an image, refusing one that its decoder reports
// as damaged (a truncated JPEG decodes with its lower part flat grey), and
// telling what it noticed in one it could read whole.
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdio>
#include <memory>

// Decodes the opened file, which it takes over and closes. On failure
// the image is not ok and reason holds the decoder's own words, one per line;
// on success reason holds what the decoder noticed in a picture whose pixels
// are all read (a JPEG warning that loses no pixel), empty for nothing. A
// picture whose pixels find no memory throws std::bad_alloc (the file closed).
bool ReadPicture(FILE* file, wxBitmapType type, wxImage& picture, wxString& reason);

// The picture as a bitmap the panels can draw, its drawing surface made now:
// the toolkit would make it at the first drawing, where a failure only shows
// as a blank panel. The image is given up (its pixels are in the bitmap).
// Null, with reason, for a picture wider or taller than a surface can be; a
// bitmap or surface that finds no memory throws std::bad_alloc.
std::unique_ptr<wxBitmap> DrawablePicture(wxImage& picture, wxString& reason);
