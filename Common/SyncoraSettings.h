#pragma once
// The sync of one map picture: fitting the transform between its pixels and
// latitude/longitude from sync points, the conversions both ways and the sync
// settings file (.syncora, with the older .tspat/.tovl layouts).

#include "CWorld.h"
#include "PolyFit.h"
#include "FileIdentity.h"

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <vector>

namespace TextDecoding {
class LineReader;
}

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

// The sync of one picture. All fields are public: the main window reads and
// sets several of them directly.
class SyncoraSettings
{
public:
    SyncoraSettings();

    // Mercator types refuse sync points at or beyond this latitude (either
    // sign): the projection stretches rows without bound towards the poles.
    static constexpr double mercatorLatitudeLimit = 89.9;

    // A pixel of a picture scaled by ratio: pixel centres stay in place.
    static double ScaledPixel(double pixel, double ratio) { return (pixel + 0.5) * ratio - 0.5; }

    wxString settingsExt;  // extension of the settings file last loaded or saved
    wxString settingsPath; // full path of that file
    psFileCommon::FileIdentity settingsIdentity; // that file as loaded or last saved
    wxString imageFile;                          // the picture's file name
    wxString imageExt;                           // the picture's extension
    double scaleX = 1;  // types 2-5: abscissa units per column; 0-1: zoom percent
    double scaleY = 1;  // types 2-4: ordinate units per row; 5: 1; 0-1: zoom percent
    double offsetX = 0; // types 0-1: offset in pixels
    double offsetY = 0;
    double centreY = 0; // ordinate at the centre row (type 5: 0)
    double centreX = 0; // abscissa at the centre column
    double viewLat = 0; // viewpoint, degrees
    double viewLon = 0;
    double viewDist = CWorld::DefaultViewDistance; // metres from the Earth's centre
    bool halfShift = false;                        // old flat overlay counted from longitude 0
    CWorld world;
    bool valid = false;   // a usable transform is present
    bool unsaved = false; // changed since the last load or save
    int width = 0;        // picture size in pixels
    int height = 0;
    PolyFit fit;         // Mercator-like: row to latitude (forward) and back (inverse)
    double maxLat = 90;  // latitude of the top row, clamps conversions
    double minLat = -90; // latitude of the bottom row
    int mapType = SyncMapType::Flatmap;
    // Working values of the old overlay types (DeriveParams).
    double derivedOffsetX = 0;
    double derivedOffsetY = 0;
    double derivedScaleX = 0;
    double derivedScaleY = 0;
    double pixelsPerDegreeH = 0;
    double pixelsPerDegreeV = 0;
    double hAngleMin = 0;
    double hAngleMax = 0;
    double vAngleMin = 0;
    double vAngleMax = 0;

    // all: also the names, picture size, map type, viewpoint and latitude range.
    void Reset(bool all);
    // Stores a changed picture name and marks the settings unsaved.
    void SetImageFile(const wxString& name);
    // Fits the transform of the current map type from three or more points;
    // the outcome is `valid`: never for points that show the picture turned
    // or mirrored (SyncoraMisfit::PictureTurn).
    void CalcSync(const std::vector<SyncPoint>& points);
    // Why these points cannot give a valid sync of the current map type, as
    // the end of a sentence ("too few Sync Points"); empty when no reason is
    // known in advance.
    wxString FitProblem(const std::vector<SyncPoint>& points) const;
    // Why the scales describe no map that a picture of this size can show,
    // as the end of a sentence; empty when they describe one.
    wxString ExtentProblem() const;
    void DeriveParams();
    void UpdateLatRange();
    // Takes a picture of another size. Valid settings that record a size are
    // scaled to it, so that the new picture shows the same map extent (true);
    // otherwise only the size is stored (false). Marks the settings unsaved.
    bool ScaleToSize(int newWidth, int newHeight);

    // (-1, -1) when the point cannot be placed.
    wxPoint LatLongToImage(double lat, double lon) const;
    // -999 for both when the pixel has no position.
    void ImageToLatLong(const wxPoint& pixel, double& lat, double& lon) const;
    wxPoint OldGlobeToImage(double lat, double lon) const;

    bool LoadFile(const wxString& path);
    // False (with the error logged, `unsaved` unchanged) when nothing was saved.
    bool SaveFile(const wxString& path);
    // problem, when given, receives why a file was not read.
    bool Parse(TextDecoding::LineReader& lines, wxString* problem = nullptr);
    bool ParseOldFormat(wxString rest);

    // For the judgement of a fit (SyncoraMisfit.h):
    // The fitting of CalcSync after its checks; also fits two points, and
    // points that show the picture turned.
    void FitTransform(const std::vector<SyncPoint>& points);
    // The pixel, in fractions of a pixel, where the fit puts a point's
    // position: of the turns of its longitude, the one nearest its own pixel.
    bool FittedPixel(const SyncPoint& point, double& x, double& y) const;
    // The abscissa and ordinate that the fit of this map type takes for a
    // point (longitude folded into [-180, 180)).
    void Project(const SyncPoint& point, double& u, double& v) const;

private:
    // The scales, centres, viewpoint and size describe a transform that can be used.
    bool TransformUsable() const;
    // The first point a Mercator type cannot show, as the end of a sentence;
    // empty when there is none or the map type is another.
    wxString UnshownPoint(const std::vector<SyncPoint>& points) const;
};
