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

// How well the sync points check each other (SyncoraSettings::Misfit): each
// point is judged by how well the fit of the others predicts it, and the
// points by how far a pixel of hand error at one of them moves the picture.
struct SyncMisfit
{
    // A point stands out when the others put it at least this many pixels
    // off, and this many times farther off than they put each other.
    static constexpr double standOutPixels = 6;
    static constexpr double standOutRatio = 4;
    // The misfit is large for the picture beyond this share of its diagonal
    // and beyond what this many pixels of hand error explain.
    static constexpr double largeShare = 0.01;
    static constexpr double largePixels = 8;
    // The points cannot fix the map when a pixel of hand error at one of
    // them moves some part of the picture farther than this many pixels.
    static constexpr double shiftLimit = 15;
    // Below this the points fit exactly.
    static constexpr double exactPixels = 0.05;

    // How far the points check each other.
    enum class Check
    {
        None,     // the fewest points that fix the map: any positions fit them
        Together, // one more: they show a mistyped point, not which one it is
        Each,     // each point is checked by the others
    };
    Check check = Check::None;
    size_t fewest = 0; // the fewest points that fix a map of this type; 0: not judged

    // Per sync point, in the order given, as the fit of the other points
    // predicts it: the pixels between its own pixel and where that fit puts
    // its position, and the metres on the ground between its position and
    // the position that fit gives its pixel (infinite and NaN where that fit
    // gives none). Empty when the points do not check each other.
    std::vector<double> pixels;
    std::vector<double> metres;
    size_t worst = 0; // the point with the largest misfit (of those predicted, when any is)
    double meanPixels = 0;
    double meanMetres = 0; // over the points that have a ground distance

    // The point that stands out from the others (-1: none), how far the
    // others, each predicted from the rest of them, lie off at most, and
    // whether the others fix the map without it (else leaving it out is no mend).
    int standsOut = -1;
    double othersPixels = 0;
    bool othersFix = false;
    // No one point explains a misfit beyond hand error and large for the picture.
    bool large = false;

    // How far a pixel of hand error at one point moves the picture at most:
    // the point, which axis of its pixel (0 column, 1 row), the picture's
    // pixel moved the most and how far, on the picture and on the ground.
    struct Shift
    {
        double pixels = 0;
        double metres = 0;
        int point = -1;
        int axis = 0;
        wxPoint at;
    };
    Shift shift;

    // Mercator-like: the first row from which the rows no longer run one way
    // (-1: they do), and the rows that have no latitude (-1: none).
    int turnRow = -1;
    int firstRowWithout = -1;
    int lastRowWithout = -1;

    double WorstPixels() const { return pixels.empty() ? 0 : pixels[worst]; }
    bool Exact() const { return !pixels.empty() && WorstPixels() < exactPixels; }
    bool Narrow() const { return shift.pixels > shiftLimit; }
    bool RowsTurn() const { return turnRow >= 0 || firstRowWithout >= 0; }
    // Something is wrong: the box is worth showing.
    bool Warns() const { return standsOut >= 0 || large || Narrow() || RowsTurn(); }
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
    // Exchanges every field with other's without allocating (a command taken
    // back gives the settings back this way).
    void Swap(SyncoraSettings& other) noexcept;
    // Stores a changed picture name and marks the settings unsaved.
    void SetImageFile(const wxString& name);
    // Fits the transform of the current map type from three or more points;
    // the outcome is `valid`.
    void CalcSync(const std::vector<SyncPoint>& points);
    // Why these points cannot give a valid sync of the current map type, as
    // the end of a sentence ("too few Sync Points"); empty when no reason is
    // known in advance.
    wxString FitProblem(const std::vector<SyncPoint>& points) const;
    // Why the scales describe no map that a picture of this size can show,
    // as the end of a sentence; empty when they describe one.
    wxString ExtentProblem() const;
    // The misfit of the current, valid fit at the points it was made from;
    // empty when the settings are not valid.
    SyncMisfit Misfit(const std::vector<SyncPoint>& points) const;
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

private:
    // The scales, centres, viewpoint and size describe a transform that can be used.
    bool TransformUsable() const;
    // The first point a Mercator type cannot show, as the end of a sentence;
    // empty when there is none or the map type is another.
    wxString UnshownPoint(const std::vector<SyncPoint>& points) const;
    // The pixel, in fractions of a pixel, where the fit puts a point's
    // position: of the turns of its longitude, the one nearest its own pixel.
    bool FittedPixel(const SyncPoint& point, double& x, double& y) const;
    // The fitting of CalcSync after its checks; also fits two points.
    void FitTransform(const std::vector<SyncPoint>& points);
    // The misfit of point i as the fit of the other points predicts it; false
    // when they give no fit. z: the pixels scaled to one pixel of hand error
    // at each point (a point far from the others is predicted less closely).
    bool Predict(const std::vector<SyncPoint>& points, size_t i, double& pixels, double& metres,
                 double& z) const;
    // How far a pixel of hand error at one point moves this fit of them.
    SyncMisfit::Shift HandErrorShift(const std::vector<SyncPoint>& points) const;
    // Mercator-like: where the rows stop running one way, and rows without latitude.
    void CheckRows(SyncMisfit& misfit) const;
};
