#pragma once
// The judgement of a sync's fit from its sync points: whether they show the
// picture north up, how well each point agrees with the fit of the others,
// how far a pixel of click error at the points moves the picture's edges,
// and whether the rows of a Mercator-like fit run one way.

#include "SyncoraSettings.h"

#include <vector>

// Where the sync points put north and east on the picture.
struct SyncTurn
{
    // The sides of the picture, clockwise from the top.
    enum Side
    {
        Top,
        Right,
        Bottom,
        Left
    };
    Side north = Top;
    Side east = Right;

    bool NorthUp() const { return north == Top && east == Right; }
    // East lies a quarter anticlockwise from north, not clockwise.
    bool Mirrored() const { return (north + 3) % 4 == east; }
    // Quarter turns clockwise that took north from the top to its side.
    int Quarters() const { return int(north); }
};

// How well the sync points of a valid fit check each other.
struct SyncMisfit
{
    // A point stands out when the fit of the others misses it by this many
    // times what they miss each other by, counted as at least handPixels of
    // hand error (the misses scaled to one pixel of hand error at each point,
    // so that a point far from the others is not blamed for their spread).
    static constexpr double standOutRatio = 5;
    // The same with one point more than fixes the map among the others.
    static constexpr double fewOthersRatio = 5;
    static constexpr double handPixels = 1;
    // Of two points that stand out (or nearly) when the others' misfit is
    // counted as at least mostHandPixels, one is named only when it stands
    // out this many times as far.
    static constexpr double clearRatio = 2;
    static constexpr double mostHandPixels = 1.5;
    // The misfit is large for the picture beyond this share of its diagonal
    // and beyond what this many pixels of hand error explain.
    static constexpr double largeShare = 0.01;
    static constexpr double largePixels = 8;
    // A pixel of click error at every point costs too much when it can move
    // an edge of the picture farther than this share of the picture's width
    // (columns) or height (rows), and farther than costPixels.
    static constexpr double costShare = 0.02;
    static constexpr double costPixels = 8;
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
    // others lie at most from their own fit, and whether the others fix the
    // map without it (else leaving it out is no mend).
    int standsOut = -1;
    double othersPixels = 0;
    bool othersFix = false;
    // No one point explains a misfit beyond hand error and large for the picture.
    bool large = false;

    // How far a pixel of click error at every point (each off by up to a
    // pixel, in the worst way) moves the traced position at the picture's
    // edge or row that it moves the most, in pixels of the picture and on
    // the ground (NaN when not known): along the columns (axis 0, at a
    // column) or the rows (axis 1, at a row).
    struct Cost
    {
        double pixels = 0;
        double metres = 0;
        int axis = 0;
        int at = 0;
    };
    Cost cost;
    bool costly = false; // that is large for the picture

    // Mercator-like: the first row from which the rows no longer run one way
    // (-1: they do), and the rows that have no latitude (-1: none).
    int turnRow = -1;
    int firstRowWithout = -1;
    int lastRowWithout = -1;

    double WorstPixels() const { return pixels.empty() ? 0 : pixels[worst]; }
    bool Exact() const { return !pixels.empty() && WorstPixels() < exactPixels; }
    bool RowsTurn() const { return turnRow >= 0 || firstRowWithout >= 0; }
    // Something is wrong: the box is worth showing.
    bool Warns() const { return standsOut >= 0 || large || costly || RowsTurn(); }
};

namespace SyncoraMisfit {

// Where the points put north and east on a picture of the settings' map
// type and size: NorthUp unless they contradict a north-up picture beyond
// hand error. A picture turned by a quarter shows as positions whose
// latitude follows the columns and longitude the rows; one turned by a half
// or mirrored as scales of the wrong sign.
SyncTurn PictureTurn(const SyncoraSettings& settings, const std::vector<SyncPoint>& points);

// The misfit of the settings' valid fit at the points it was made from;
// empty (fewest 0) when the settings are not valid.
SyncMisfit Judge(const SyncoraSettings& settings, const std::vector<SyncPoint>& points);

// How far a pixel of click error at the points moves the picture's edges
// in a fit of them (the least-squares sensitivity of each axis).
SyncMisfit::Cost ClickCost(const SyncoraSettings& settings, const std::vector<SyncPoint>& points);
// That cost is large for a picture of the settings' size.
bool Costly(const SyncMisfit::Cost& cost, const SyncoraSettings& settings);

} // namespace SyncoraMisfit
