// The point-list walk strokes its lines straight on the graphics context and
// fills their end pixels in one go per colour. These tests draw the same lists
// a second time piece by piece, through the panels' own segment, curve and
// marker operations outside a batch, and require the two pictures to be equal
// pixel for pixel.
#include "FlatMap.h"
#include "ImageMap.h"
#include "NumericHelpers.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "TraceWalks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace {

// The walk of a list of vertices and marked points (label mode 0), each piece
// drawn at once, its labels where there is room as a list's are.
void DrawPieceByPiece(FlatMap& map, const Pointry& list, bool ellipsoid, bool geodesic, int shape)
{
    map.alignH = 0;
    map.alignV = 1;
    map.skipCrowdedText = true;
    bool penUp = true;
    MapPoint previous;
    for (const MapPoint& record : list) {
        if (record.type == MapPointType::Break) {
            penUp = true;
            continue;
        }
        map.SetDrawColour(record.colour);
        if (penUp) {
            map.DrawMarker(record.lat, record.lon, record.colour, wxEmptyString, MarkerShape::Dot);
        } else if (!geodesic) {
            map.DrawSegment(previous.lat, previous.lon, record.lat, record.lon);
        } else {
            const int n =
                FlatMapMath::GeodesicPieces(record.lat - previous.lat, record.lon - previous.lon);
            if (ellipsoid)
                map.DrawGeodesic(n, previous.lat, previous.lon, record.lat, record.lon);
            else
                map.DrawGreatCircle(n, previous.lat, previous.lon, record.lat, record.lon);
        }
        if (record.type == MapPointType::Marked)
            map.DrawMarker(record.lat, record.lon, record.colour, record.label, shape);
        previous = record;
        penUp = false;
    }
    map.skipCrowdedText = false;
}

struct PolylineFixture : WidePanelFixture
{
};

const Walk walks[] = {
    {"one colour, steps below a pixel", 1, 5, 300, 0.05, 0, 0, 0},
    {"one colour, pixel-sized steps, repeated points", 2, 5, 300, 0.6, 0, 0, 7},
    {"a colour per vertex", 3, 3, 200, 0.6, 1, 0, 0},
    {"colours in runs, labelled markers", 4, 4, 200, 1.5, 13, 50, 0},
    {"long steps across the date line", 5, 4, 40, 40, 0, 9, 0},
    {"medium steps, colour runs", 6, 4, 80, 8, 5, 0, 3},
};

} // namespace

TEST_F(PolylineFixture, WorldMapPicturesEqualPieceByPiece)
{
    auto* map = Make<FlatMap>();
    map->showGrid = true;
    bool zoom = false;
    double lat = 0, lon = 0;
    map->SetZoom(zoom, lat, lon);
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        const std::unique_ptr<Pointry> list = MakeWalk(w);
        for (int mode = 0; mode < 3; ++mode) {
            const bool ellipsoid = mode == 0, geodesic = mode < 2;
            map->DrawMap();
            map->DrawPointList(list.get(), ellipsoid, geodesic, LabelMode::MarkersAndLabels,
                               MarkerShape::Square);
            const wxImage batched = map->GetBufferImage();
            map->DrawMap();
            DrawPieceByPiece(*map, *list, ellipsoid, geodesic, MarkerShape::Square);
            EXPECT_EQ(DifferentPixels(batched, map->GetBufferImage()), 0u)
                << "ellipsoid " << ellipsoid << " geodesic " << geodesic;
            if (w.seed == 4 && mode == 0) {
                EXPECT_TRUE(
                    batched.SaveFile(ScreenshotPath("polyline-world-map"), wxBITMAP_TYPE_PNG));
            }
        }
    }
}

TEST_F(PolylineFixture, ImagePanelPicturesEqualPieceByPiece)
{
    auto* image = Make<ImageMap>();
    wxImage picture(4000, 2000);
    picture.SetRGB(wxRect(0, 0, 4000, 2000), 30, 60, 90);
    wxBitmap background(picture);
    image->mapPicture = &background;
    for (bool zoomed : {false, true}) {
        bool zoom = zoomed;
        int x = 2000, y = 1000;
        image->SetZoom(zoom, x, y);
        for (const Walk& w : walks) {
            SCOPED_TRACE(w.what);
            const std::unique_ptr<Pointry> pixels = ToPixels(*MakeWalk(w));
            image->DrawMap();
            image->DrawPointList(pixels.get(), false, false, LabelMode::MarkersAndLabels,
                                 MarkerShape::Diamond);
            const wxImage batched = image->GetBufferImage();
            image->DrawMap();
            DrawPieceByPiece(*image, *pixels, false, false, MarkerShape::Diamond);
            EXPECT_EQ(DifferentPixels(batched, image->GetBufferImage()), 0u) << "zoomed " << zoomed;
        }
    }
    image->mapPicture = nullptr;
}
