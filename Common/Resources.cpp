/*
 * Looks pictures up in the embedded table and decodes them as PNG from memory. The bitmap and icon
 * loaders build on LoadResourceImage, so each gives an invalid object when the name is missing or
 * the bytes fail to decode.
 */
#include "Resources.h"

#include "EmbeddedResources.h"

#include <wx/log.h>
#include <wx/mstream.h>

bool HasResource(const wxString& name)
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    return FindEmbeddedResource(name.utf8_str(), &data, &size);
}

wxImage LoadResourceImage(const wxString& name)
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!FindEmbeddedResource(name.utf8_str(), &data, &size))
        return wxImage();
    // Adds the PNG handler only when none is registered yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(data, size);
    // Keeps a failed decode from logging anything.
    wxLogNull quiet;
    wxImage image;
    image.LoadFile(in, wxBITMAP_TYPE_PNG);
    return image;
}

wxBitmap LoadResourceBitmap(const wxString& name)
{
    wxImage image = LoadResourceImage(name);
    return image.IsOk() ? wxBitmap(image) : wxBitmap();
}

wxIcon LoadResourceIcon(const wxString& name)
{
    wxIcon icon;
    wxBitmap bitmap = LoadResourceBitmap(name);
    if (bitmap.IsOk())
        icon.CopyFromBitmap(bitmap);
    return icon;
}
