/*
 * Works out the image panel's zoom window in pixel coordinates and draws markers and segments with
 * the row as y and the column as x.
 */
#include "ImageMap.h"

#include <algorithm>

namespace ImageMapMath {

ZoomState ImageZoom(bool& zoom, int& x, int& y, int bufferWidthLess1, int bufferHeightLess1,
                    const wxSize& picture)
{
    x = std::max(0, x);
    y = std::max(0, y);
    ZoomState state;
    const bool havePicture = picture.x > 0 && picture.y > 0;
    // A zoom request without a picture falls to the unzoomed view and comes back false.
    if (zoom && havePicture) {
        const int W = picture.x, H = picture.y;
        // The crop is half the buffer each way, giving the 2x zoom: bufferWidthLess1 799 gives hw
        // 399 and a crop 400 wide.
        const int hw = bufferWidthLess1 / 2, hh = bufferHeightLess1 / 2;
        x = std::min(x, W - 1);
        y = std::min(y, H - 1);
        const int left = FlatMapMath::CropStart(x, hw, W), top = FlatMapMath::CropStart(y, hh, H);
        state.zoomed = true;
        state.crop = wxRect(left, top, hw + 1, hh + 1);
        state.xMin = left;
        state.xMax = left + hw;
        state.yMin = top + hh; // rows grow downward
        state.yMax = top;
        zoom = true;
        // The centre reported back is the crop's middle, which may differ from the pixel asked
        // for.
        x = left + (hw + 1) / 2;
        y = top + (hh + 1) / 2;
        return state;
    }
    state.zoomed = false;
    // Without a picture a 1 by 1 crop keeps both ranges and the centre at 0.
    state.crop = havePicture ? wxRect(0, 0, picture.x, picture.y) : wxRect(0, 0, 1, 1);
    state.xMin = 0;
    state.xMax = state.crop.width - 1;
    state.yMin = state.crop.height - 1;
    state.yMax = 0;
    zoom = false;
    x = state.crop.width / 2;
    y = state.crop.height / 2;
    return state;
}

} // namespace ImageMapMath

ImageMap::ImageMap(wxWindow* parent) : FlatMap(parent)
{
    showEquator = false;
    showGrid = false;
}

void ImageMap::SetZoom(bool& zoom, int& x, int& y)
{
    ApplyZoom(
        ImageMapMath::ImageZoom(zoom, x, y, bufferWidthLess1, bufferHeightLess1, MapPictureSize()));
}

void ImageMap::DrawMarker(double row, double column, const wxColour& colour, const wxString& label,
                          int shape)
{
    SetDrawColour(colour);
    DrawMarkerShape(column, row, shape);
    if (!label.empty()) {
        MoveTo(column, row);
        DrawText(label);
    }
}

void ImageMap::DrawSegment(double row1, double column1, double row2, double column2)
{
    MoveTo(column1, row1);
    LineTo(column2, row2);
}
