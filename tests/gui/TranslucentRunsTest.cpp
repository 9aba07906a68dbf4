// A point list's run in a translucent colour blends each pixel it covers
// once with what lies under it, as a translucent pen draws one path: the
// pixels are those of the same path in an opaque colour, each blended once
// by the toolkit, on both panels, at several views, with blocks passed over.
#include "FlatMap.h"
#include "ImageMap.h"
#include "PanelTestSupport.h"
#include "TestSupport.h"
#include "TraceWalks.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

struct TranslucentRunsFixture : WidePanelFixture
{
};

// The list with every record but the breaks in one colour.
std::unique_ptr<Pointry> InColour(const Pointry& list, const wxColour& colour)
{
    auto out = std::make_unique<Pointry>();
    for (MapPoint p : list) {
        if (p.type != MapPointType::Break)
            p.colour = colour;
        out->push_back(p);
    }
    return out;
}

// What the panel shows of the list in the translucent colour, by reference:
// the pixels the list sets in two opaque colours (those that show both), each
// filled once in the translucent colour by the toolkit over the base map.
wxImage Reference(FlatMap& panel, const Pointry& list, bool geodesic, const wxColour& colour)
{
    panel.blockIndex = false; // every record visited
    const wxColour first(1, 2, 3), second(250, 251, 252);
    wxImage opaque[2];
    for (int i = 0; i < 2; ++i) {
        panel.DrawMap();
        const std::unique_ptr<Pointry> drawn = InColour(list, i == 0 ? first : second);
        panel.DrawPointList(drawn.get(), geodesic, geodesic, LabelMode::MarkersOnly,
                            MarkerShape::Square);
        opaque[i] = panel.GetBufferImage();
    }
    panel.blockIndex = true;
    panel.DrawMap();
    wxBitmap picture(panel.GetBufferImage());
    {
        wxMemoryDC dc(picture);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
        wxGraphicsPath path = gc->CreatePath();
        for (int y = 0; y < opaque[0].GetHeight(); ++y)
            for (int x = 0; x < opaque[0].GetWidth(); ++x)
                if (IsColour(opaque[0], x, y, 1, 2, 3) && IsColour(opaque[1], x, y, 250, 251, 252))
                    path.AddRectangle(x, y, 1, 1);
        gc->SetPen(*wxTRANSPARENT_PEN);
        gc->SetBrush(wxBrush(colour));
        gc->FillPath(path);
    }
    return picture.ConvertToImage();
}

} // namespace

TEST_F(TranslucentRunsFixture, EachPixelOfARunIsBlendedOnce)
{
    const std::unique_ptr<Pointry> track = MakeLog(3, 30000, 4000);
    const Walk walk{"long steps across the date line", 5, 4, 60, 25, 0, 9, 0};
    const std::unique_ptr<Pointry> wide = MakeWalk(walk);
    const Walk dense{"steps below a pixel, repeated points", 6, 3, 3000, 0.02, 0, 0, 5};
    const std::unique_ptr<const Pointry> fine = MakeWalk(dense);

    auto* map = Make<FlatMap>();
    map->showGrid = true;
    wxImage world(4000, 2000);
    world.SetRGB(wxRect(0, 0, 4000, 2000), 20, 40, 120);
    wxBitmap worldPicture(world);
    map->mapPicture = &worldPicture;
    auto* image = Make<ImageMap>();
    wxImage region(4000, 2000);
    region.SetRGB(wxRect(0, 0, 4000, 2000), 235, 230, 215);
    region.SetRGB(wxRect(0, 900, 4000, 40), 250, 250, 250); // a road
    wxBitmap regionPicture(region);
    image->mapPicture = &regionPicture;
    const std::unique_ptr<Pointry> trackPixels = LogPixels(*track);

    // The world map around a point, this many degrees across (0: whole).
    const auto worldView = [&](double across, double lat, double lon) {
        return [=] {
            bool z = false;
            double la = lat, lo = lon;
            map->SetZoom(z, la, lo);
            if (across > 0) {
                map->viewXMin = lon - across / 2;
                map->viewXMax = lon + across / 2;
                map->viewYMin = lat - across / 4;
                map->viewYMax = lat + across / 4;
            }
        };
    };
    const auto imageView = [&](bool zoom, int x, int y) {
        return [=] {
            bool z = zoom;
            int cx = x, cy = y;
            image->SetZoom(z, cx, cy);
        };
    };
    const struct
    {
        const char* what;
        FlatMap* panel;
        const Pointry* list;
        bool geodesic;
        std::function<void()> view;
        wxColour colour;
    } cases[] = {
        {"track over its region", map, track.get(), true, worldView(0.5, 47.4, 8.5),
         wxColour(255, 40, 0, 128)},
        {"track, zoomed in", map, track.get(), true, worldView(0.1, 47.42, 8.5),
         wxColour(255, 40, 0, 128)},
        {"long steps across the date line", map, wide.get(), true, worldView(0, 0, 0),
         wxColour(0, 200, 80, 200)},
        {"steps below a pixel, nearly opaque", map, fine.get(), true,
         worldView(20, fine->front().lat, fine->front().lon), wxColour(0, 90, 255, 254)},
        {"steps below a pixel, nearly clear", map, fine.get(), true,
         worldView(5, fine->front().lat, fine->front().lon), wxColour(250, 250, 0, 1)},
        {"track on its picture", image, trackPixels.get(), false, imageView(false, 0, 0),
         wxColour(255, 40, 0, 128)},
        {"track on its picture, zoomed", image, trackPixels.get(), false,
         imageView(true, 2000, 1000), wxColour(0, 0, 160, 90)},
        {"track on its picture, zoomed off its start", image, trackPixels.get(), false,
         imageView(true, 2600, 700), wxColour(255, 40, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.view();
        const std::unique_ptr<Pointry> list = InColour(*c.list, c.colour);
        const wxImage reference = Reference(*c.panel, *list, c.geodesic, c.colour);
        c.panel->DrawMap();
        const size_t blended = DifferentPixels(c.panel->GetBufferImage(), reference);
        if (c.colour.Alpha() > 1) {
            EXPECT_GT(blended, 500u) << "pixels the run blends";
        }
        // Drawn at this view twice (the blocks are made at the second), and
        // again after another view.
        for (int redraw = 0; redraw < 3; ++redraw) {
            if (redraw == 2) {
                c.panel->viewXMin += 1e-9;
                c.panel->DrawMap();
                c.panel->DrawPointList(list.get(), c.geodesic, c.geodesic, LabelMode::MarkersOnly,
                                       MarkerShape::Square);
                c.view();
            }
            c.panel->DrawMap();
            c.panel->DrawPointList(list.get(), c.geodesic, c.geodesic, LabelMode::MarkersOnly,
                                   MarkerShape::Square);
            const wxImage drawn = c.panel->GetBufferImage();
            EXPECT_EQ(DifferentPixels(drawn, reference), 0u) << "redraw " << redraw;
            if (redraw == 1 && c.panel == image && c.colour.Alpha() == 90) {
                EXPECT_TRUE(drawn.SaveFile(ScreenshotPath("translucent-track-image-zoomed"),
                                           wxBITMAP_TYPE_PNG));
            }
        }
        EXPECT_NE(c.panel->Blocks(), nullptr);
    }
    map->mapPicture = nullptr;
    image->mapPicture = nullptr;
}
