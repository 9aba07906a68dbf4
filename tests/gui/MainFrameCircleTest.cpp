// Distance circles in the main window: the record layout, the kept settings
// and the perimeter on the ellipsoid.
#include "MainFrameTraceSupport.h"

#include "CWorld.h"
#include "ModalDriveSupport.h"

struct DistanceCircleTest : FrameFixture
{
    ScopedLogRecorder log;
};

TEST_F(DistanceCircleTest, LabelOnTheCircleWithRadialsOnTheWorldMap)
{
    frame->DoModeChange(MapOnlyMode);
    CircleSettings seen;
    wxTEST_DIALOG(Command(ID_MENU_DISTANCE_CIRCLE),
                  DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                      seen = dialog->settings;
                      EXPECT_EQ(frame->helpTopic, HelpTopic::DistanceCircle);
                      EXPECT_FALSE(dialog->showLineWidth);
                      dialog->settings.label = "Ring";
                      dialog->settings.latitude = 20;
                      dialog->settings.longitude = 10;
                      dialog->settings.radius = 2000;
                      dialog->settings.includeRadials = true;
                      return int(wxID_OK);
                  }));
    EXPECT_EQ(seen.radius, 1000);
    EXPECT_EQ(frame->helpTopic, HelpTopic::None);
    // Header, centre, 361 perimeter records, break; 13 spokes of three.
    ASSERT_EQ(frame->traceList.size(), 364u + 13 * 3);
    auto it = frame->traceList.begin();
    EXPECT_EQ(it->type, MapPointType::Circle);
    EXPECT_EQ(it->lat, 2000);
    ++it;
    EXPECT_EQ(it->lat, 20);
    EXPECT_EQ(it->lon, 10);
    ++it;
    for (int bearing = 0; bearing <= 360; ++bearing, ++it) {
        double az1 = 0, az2 = 0, km = 0;
        CWorld::InverseGeodesic(20, 10, it->lat, it->lon, az1, az2, km);
        EXPECT_NEAR(km, 2000, 0.001) << bearing;
        EXPECT_EQ(it->label, bearing == 360 ? "Ring" : "") << bearing;
    }
    EXPECT_EQ(it->type, MapPointType::Break);
    EXPECT_TRUE(frame->newLine);
    EXPECT_EQ(frame->currentLat, 20);
    EXPECT_EQ(frame->circleRadius, 2000);
    Refresh();
    SaveWindowPng(frame, ScreenshotPath("mainframe-distance-circle"));

    // Unmoved: the last circle with its label is proposed again.
    wxTEST_DIALOG(Command(ID_TOOL_CIRCLE), DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                      EXPECT_EQ(dialog->settings.label, "Ring");
                      EXPECT_EQ(dialog->settings.radius, 2000);
                      return int(wxID_CANCEL);
                  }));
    // Moved: an unlabelled circle at the new position.
    frame->currentLat = -30;
    wxTEST_DIALOG(Command(ID_TOOL_CIRCLE), DriveModal<CircleDialog>([&](CircleDialog* dialog) {
                      EXPECT_EQ(dialog->settings.label, "");
                      EXPECT_EQ(dialog->settings.latitude, -30);
                      EXPECT_TRUE(dialog->settings.includeRadials);
                      return int(wxID_CANCEL);
                  }));
    EXPECT_EQ(frame->traceList.size(), 364u + 13 * 3);
}
