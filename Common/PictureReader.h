#pragma once
// Reads a picture file into an image, refusing one that its decoder reports
// as damaged (a truncated JPEG decodes with its lower part flat grey).
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/string.h>

#include <cstdio>

// Decodes the opened file, which it takes over and closes. On failure
// the image is not ok and reason holds the decoder's own words, one per line.
bool ReadPicture(FILE* file, wxBitmapType type, wxImage& picture, wxString& reason);
