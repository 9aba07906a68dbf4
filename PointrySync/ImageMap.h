#pragma once
// The image panel: the background image in pixel coordinates (x the column,
// y the row, row 0 at the top) with the image-point list drawn over it in
// straight pieces, a 2x zoom crop, no equator and no graticule.
#include "FlatMap.h"

namespace ImageMapMath {
// An image zoom request centred on pixel (x, y) for a buffer of
// (bufferWidthLess1 + 1) x (bufferHeightLess1 + 1); picture is the image's
// size, (0, 0) when there is none. zoom, x and y come back as the state and
// the centre actually used.
ZoomState ImageZoom(bool& zoom, int& x, int& y, int bufferWidthLess1, int bufferHeightLess1,
                    const wxSize& picture);
} // namespace ImageMapMath

class ImageMap : public FlatMap
{
public:
    explicit ImageMap(wxWindow* parent);

    void SetZoom(bool& zoom, int& x, int& y);
    // Point lists here hold the row in the latitude and the column in the longitude.
    void DrawMarker(double row, double column, const wxColour& colour, const wxString& label,
                    int shape) override;
    void DrawSegment(double row1, double column1, double row2, double column2) override;

protected:
    void RecordPoint(double row, double column, double& x, double& y) const override
    {
        x = column;
        y = row;
    }
    bool StraightSegments() const override { return true; }
    bool OwnSegments() const override { return typeid(*this) == typeid(ImageMap); }
};
