// Fuzz target: the sync settings file reader. A file that loads is converted
// through and saved; what was saved must load again.
#include "FuzzSupport.h"
#include "SyncoraSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::Initialise();
    // The first byte picks the layout's extension; the rest is the file.
    static const char* const extensions[] = {"syncora", "tspat", "tovl"};
    const char* extension = extensions[fuzz::TakeChoice(data, size, 3)];
    const wxString path = fuzz::WriteInput(std::string("input.") + extension, data, size);
    SyncoraSettings settings;
    if (!settings.LoadFile(path))
        return 0;
    double lat = 0, lon = 0;
    for (const wxPoint& pixel : {wxPoint(0, 0), wxPoint(settings.width / 2, settings.height / 2),
                                 wxPoint(settings.width, settings.height), wxPoint(-5, 7)}) {
        settings.ImageToLatLong(pixel, lat, lon);
        settings.LatLongToImage(lat, lon);
    }
    settings.LatLongToImage(-33.9, 151.2);
    settings.LatLongToImage(95, 400);
    const wxString saved = fuzz::ScratchPath("saved.syncora");
    if (settings.SaveFile(saved)) {
        SyncoraSettings again;
        if (!again.LoadFile(saved))
            fuzz::Fail("a saved settings file does not load again");
    }
    return 0;
}
