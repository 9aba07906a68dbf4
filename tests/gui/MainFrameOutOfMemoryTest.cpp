// File commands of the main window that run out of memory fail as any failed
// load does: one message naming the file, the sync points and the traced
// list as they were, and the program goes on. A file that is no sync-point
// list is refused at its first line without being read into memory. Each
// row runs in a child process whose address space is limited to a little
// more than it holds.
#include "MainFrameSyncSupport.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr size_t LittleMore = 16u << 20;
// Larger than the limit leaves, so that a reader holding it runs out.
constexpr size_t Big = 40u << 20;

// A sync-point list of valid points whose records need more than Big.
std::string LongList()
{
    std::string text = "1000,500\n";
    for (size_t i = 0; text.size() < Big / 2; ++i)
        text += std::to_string(double(i % 80000) * 0.001) + "," + std::to_string(i % 300) +
                ".5," + std::to_string(i % 1000) + "," + std::to_string((i / 1000) % 500) + "\n";
    return text;
}

// A GPS track: many lines, the first no size line.
std::string Track(bool oneLine)
{
    const char* end = oneLine ? "" : "\n";
    std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + end +
                       "<gpx version=\"1.1\"><trk><trkseg>" + end;
    const std::string point = std::string("<trkpt lat=\"-33.5\" lon=\"151.25\"><ele>12</ele>") +
                              "</trkpt>" + end;
    while (text.size() < Big)
        text += point;
    return text + "</trkseg></trk></gpx>" + end;
}

} // namespace

struct OutOfMemoryFixture : SyncSessionFixture
{
    // The state a failed command leaves alone: the sync points and the
    // traced records (a picture load ends the line traced before its chooser).
    struct Held
    {
        std::vector<SyncPoint> points;
        std::vector<MapPoint> traced;
    };
    Held Now() const
    {
        Held held{frame->syncPoints, {}};
        for (const MapPoint& record : frame->traceList)
            if (record.type != MapPointType::Break)
                held.traced.push_back(record);
        return held;
    }
    static bool Same(const Held& a, const Held& b)
    {
        if (a.points.size() != b.points.size() || a.traced.size() != b.traced.size())
            return false;
        for (size_t i = 0; i < a.points.size(); ++i)
            if (a.points[i].lat != b.points[i].lat || a.points[i].lon != b.points[i].lon ||
                a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y)
                return false;
        for (size_t i = 0; i < a.traced.size(); ++i)
            if (!SameRecord(a.traced[i], b.traced[i]))
                return false;
        return true;
    }

    // Sync mode with the fixture picture, two saved sync points and a traced line.
    wxString StartWithWork()
    {
        const wxString picture = WriteFixture();
        StartSync(FixturePicture(), picture);
        AddSync(100, 200, 10, 20);
        AddSync(300, 400, -10, 40);
        frame->traceList.push_back(MapPoint(1, 2, NoAltitude, MapPointType::Marked, "a", *wxRED));
        frame->traceList.push_back(MapPoint(3, 4, NoAltitude, MapPointType::Marked, "b", *wxRED));
        frame->CountSyncEdit(EditCount::Recorded);
        return picture;
    }
};

TEST_F(OutOfMemoryFixture, CommandFailsWithOneMessageAndTheProgramGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#else
    // A forked child would talk to the display on this process's connection:
    // each child runs the test afresh with its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const wxString picture = StartWithWork();
    const wxString smallList = folder.Path("small.txt");
    ASSERT_TRUE(WriteFileBytes(smallList, "1000,500\n1,2,3,4\n5,6,7,8\n"));
    const auto loadList = [this] { Button(ID_BUTTON_LOAD_LIST); };
    const auto loadPicture = [this] {
        Command(ID_MENU_LOAD_IMAGE);
        if (frame->imageLoaded)
            frame->syncSettings.unsaved = false;
    };
    const wxString pngPath = folder.Path("big.png"), jpegPath = folder.Path("big.jpg");
    {
        // Small files whose pixels need far more than the limit leaves.
        wxImage large(7000, 7000);
        ASSERT_TRUE(large.SaveFile(pngPath, wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(large.SaveFile(jpegPath, wxBITMAP_TYPE_JPEG));
    }
    // Room for the picture's pixels and its bitmap (about six bytes a pixel
    // at once), not for the drawing surface made then (seven).
    const size_t pixelsOnly = size_t(7000) * 7000 * 13 / 2;
    const wxString readError = "Error Reading from File:\n";
    const wxString notSize = ": It does not give the image size (width and height in whole pixels).";
    struct Case
    {
        const char* name;
        wxString path;
        std::function<std::string()> bytes; // written to the path when given
        std::function<void()> command;
        wxString error;
        wxString next; // a file the same command then loads
        bool picture;
        size_t more = LittleMore; // the room left above what the process holds
    } cases[] = {
        {"a long sync-point list", folder.Path("long.txt"), LongList, loadList,
         "Not enough memory to load the file:\n" + folder.Path("long.txt"), smallList, false},
        {"a GPS track as a sync-point list", folder.Path("track.txt"), [] { return Track(false); }, loadList,
         readError + folder.Path("track.txt") +
             "\nLine 1 (<?xml version=\"1.0\" encoding=\"UTF-8\"?>)" + notSize,
         smallList, false},
        {"a track on one line as a sync-point list", folder.Path("line.txt"), [] { return Track(true); },
         loadList,
         readError + folder.Path("line.txt") +
             "\nLine 1 (<?xml version=\"1.0\" encoding=\"UTF-8\"?><gpx version=\"1.1\"><tr...)" +
             notSize,
         smallList, false},
        {"a PNG picture", pngPath, nullptr, loadPicture,
         "Not enough memory to load the file:\n" + pngPath, picture, true},
        {"a JPEG picture", jpegPath, nullptr, loadPicture,
         "Not enough memory to load the file:\n" + jpegPath, picture, true},
        {"a PNG picture without room to draw it", pngPath, nullptr, loadPicture,
         "Not enough memory to load the file:\n" + pngPath, picture, true, pixelsOnly},
        {"a JPEG picture without room to draw it", jpegPath, nullptr, loadPicture,
         "Not enough memory to load the file:\n" + jpegPath, picture, true, pixelsOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes) {
            ASSERT_TRUE(WriteFileBytes(c.path, c.bytes()));
        }
        const auto child = [&] {
            const Held before = Now();
            const auto pictureSize = [this] {
                return frame->backgroundImage ? frame->backgroundImage->GetSize() : wxSize();
            };
            const wxSize pictureBefore = pictureSize();
            const size_t asked = dialogs.asked.size();
            choosers.Choose(c.path);
            log.Clear();
            malloc_trim(0);
            LimitMemory(c.more);
            c.command();
            LimitMemory(0);
            const std::vector<wxString> errors = log.Errors();
            for (const auto& entry : log.entries())
                std::fprintf(stderr, "%d: %s\n", int(entry.level),
                             static_cast<const char*>(entry.text.utf8_str()));
            std::fflush(stderr);
            if (errors != std::vector<wxString>{c.error})
                _exit(1);
            if (!Same(Now(), before))
                _exit(2);
            // The picture shown before is shown still, and no map type is asked for.
            if (c.picture && (!frame->imageLoaded || frame->imageFile != picture ||
                              pictureSize() != pictureBefore ||
                              frame->imagePanel->mapPicture != frame->backgroundImage ||
                              dialogs.asked.size() != asked))
                _exit(3);
            // The program goes on: the same command loads a file that fits.
            choosers.Choose(c.next);
            if (c.picture)
                dialogs.MapType(-1);
            log.Clear();
            c.command();
            PumpEvents();
            if (!log.Errors().empty())
                _exit(4);
            if (c.picture ? !frame->imageLoaded : frame->syncPoints.size() != 2 ||
                                                      frame->syncPoints[1].lat != 5)
                _exit(5);
            _exit(0);
        };
        EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    }
#endif
}
