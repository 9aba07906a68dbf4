#pragma once
// The sync of one map picture: fitting the transform between its pixels and
// latitude/longitude from sync points, the conversions both ways and the sync
// settings file (.syncora, with the older .tspat/.tovl layouts).

// Map type codes; the settings keep the code as a plain int (`mapType`).
struct SyncMapType
{
    enum : int
    {
        OldFlatOverlay = 0,  // older flat world overlay (.tovl), read only
        OldGlobeOverlay = 1, // older satellite-view overlay (.tovl), read only
        Flatmap = 2,         // equirectangular; the default
        Globemap = 3,        // the globe seen from the viewpoint
        Mercator = 4,
        MercatorLike = 5, // rows follow a degree-6 polynomial of latitude
    };
};

// One sync point: a latitude/longitude paired with an image pixel.
struct SyncPoint
{
    double lat = 0; // degrees
    double lon = 0; // degrees
    int x = 0;      // image column from the left
    int y = 0;      // image row from the top
};

// File dialog texts of the sync settings files.
namespace SettingsFileFilters {
constexpr const char* openFilter =
    "Pointry-Sync Settings File (*.syncora)|*.syncora|Tessling Pattern (*.tspat)|*.tspat|"
    "Terrant Overlay (*.tovl)|*.tovl|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
constexpr const char* saveFilter =
    "Pointry-Sync Settings File (*.syncora)|*.syncora|Text Files (*.txt)|*.txt";
constexpr const char* defaultExt = "syncora";
constexpr const char* openTitle = "Select Sync Settings File...";
constexpr const char* saveTitle = "Select Sync Settings Output File...";
} // namespace SettingsFileFilters
