// The main window's panel export (File menu) and the online version check
// (Help menu), driven through their menu commands: the file chooser seam,
// the message-box hook, the recording browser and real loopback servers.
#include "BusyCursor.h"
#include "CheckUpdatesCurl.h"
#include "LocalServers.h"
#include "MainApp.h"
#include "MainFrameTestSupport.h"
#include "PanelTestSupport.h"
#include "PlatformServices.h"
#include "Preferences.h"
#include "ProgramInfo.h"
#include "FileChoosers.h"

#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include <cstring>
#include <curl/curl.h>
#include <sys/stat.h>

namespace {
// Sends a menu command event straight to the window's own handler, so the command runs
// synchronously and returns only after every box it opens has been answered.
void Command(MainFrame* window, wxWindowID id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// Same as Command but for button events; the zoom buttons' handlers are reached through the
// window's handler by id.
void Button(MainFrame* window, wxWindowID id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

// What one message box carried, so that tests can check its exact text, its caption and which
// buttons its style asked for.
struct SeenBox
{
    wxString message, caption;
    long style = 0;
};

// While it lives, answers every message box with `id` and records it (none
// need be shown).
class AnswerAllBoxes : public wxModalDialogHook
{
public:
    // Registering makes every modal dialog go through Enter until the destructor unregisters, so
    // an instance should live only around the command it answers.
    AnswerAllBoxes(int id, std::vector<SeenBox>* seen) : id(id), seen(seen) { Register(); }
    ~AnswerAllBoxes() override { Unregister(); }

protected:
    // Any value other than wxID_NONE becomes the dialog's ShowModal result without the dialog
    // being shown. Message boxes get `id` and are recorded; any other dialog kind is cancelled and
    // not recorded.
    int Enter(wxDialog* dialog) override
    {
        auto* box = wxDynamicCast(dialog, wxMessageDialog);
        if (!box)
            return wxID_CANCEL;
        seen->push_back({box->GetMessage(), box->GetCaption(), box->GetMessageDialogStyle()});
        return id;
    }
    void Exit(wxDialog*) override {}

private:
    int id;
    std::vector<SeenBox>* seen;
};

// Answers one message box and records what it showed.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox>
{
public:
    // Used inside wxTEST_DIALOG, which fails the test unless exactly this one message box comes up
    // during the wrapped call.
    AnswerBox(int id, std::vector<SeenBox>* seen) : id(id), seen(seen) {}

protected:
    // Records the box before giving `id` back as its ShowModal result, so a test can check both
    // the question and the path taken after the answer.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        seen->push_back({dialog->GetMessage(), dialog->GetCaption(),
                         dialog->GetMessageDialogStyle()});
        return id;
    }

private:
    int id;
    std::vector<SeenBox>* seen;
};

// The panel keeps its buffer extent as the last index, so one is added back: a bufferWidthLess1 of
// 799 gives a width of 800.
wxSize BufferSize(const PlotPanel* panel)
{
    return wxSize(panel->bufferWidthLess1 + 1, panel->bufferHeightLess1 + 1);
}

// A 1600 x 1200 picture of 100-pixel blocks, each of its own colour.
wxColour BlockColour(int column, int row)
{
    // Red climbs 14 per 100 columns and green 18 per 100 rows, so all 16 x 12 blocks differ; for
    // example (150, 150) gives (34, 38, 200).
    return wxColour(20 + (column / 100) * 14, 20 + (row / 100) * 18, 200);
}
// Filled pixel by pixel from BlockColour, so any picture coordinate can later be turned back into
// its expected colour.
wxImage BlockPicture()
{
    wxImage picture(1600, 1200);
    for (int y = 0; y < picture.GetHeight(); ++y)
        for (int x = 0; x < picture.GetWidth(); ++x) {
            const wxColour c = BlockColour(x, y);
            picture.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    return picture;
}

// Compares the size first, then only the RGB bytes (three per pixel); an alpha channel is not
// compared.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
}

// Each test gets a fresh window from MainFrameTest and a temporary folder `dir` that export
// targets are placed in.
class MainFrameExport : public MainFrameTest
{
protected:
    // A shown window whose panels have buffers of their on-screen size.
    MainFrame* Ready()
    {
        MainFrame* window = Make();
        window->Show();
        // A fixed size keeps the panel sizes, and with them the exported picture sizes, the same
        // from run to run.
        window->SetSize(wxSize(800, 520));
        PumpEvents();
        // The refresh has to be answered by buffers that match the panels' client sizes before
        // exports are compared with them; the poll also insists that both panels are wider than
        // 100 pixels, so a collapsed layout cannot pass.
        Command(window, wxID_REFRESH);
        EXPECT_TRUE(WaitUntil([&] {
            return BufferSize(window->mapPanel) == window->mapPanel->GetClientSize() &&
                   BufferSize(window->imagePanel) == window->imagePanel->GetClientSize() &&
                   window->mapPanel->GetClientSize().x > 100 &&
                   window->imagePanel->GetClientSize().x > 100;
        }));
        return window;
    }

    // The panel exported through its menu command into the file: the status
    // names the view and the file holds the panel's buffer pixel for pixel
    // (kept as a screenshot too). Invalid when the file cannot be read.
    wxImage ExportShown(MainFrame* window, PlotPanel* panel, int command, const wxString& file,
                        wxBitmapType type, const wxString& status, const wxString& screenshot)
    {
        // The chooser answer has to be queued before the command, because the command asks the
        // chooser while it runs.
        ScopedFileChooserAnswers chooser;
        chooser.Choose(dir.Path(file));
        ScopedLogRecorder log;
        Command(window, command);
        // The status line is first cleared, then reports checking and then saving the chosen file,
        // and ends on the given view text.
        EXPECT_EQ(log.Statuses(),
                  (std::vector<wxString>{"", BusyStatus("Checking", file), BusyStatus("Saving", file),
                                         status}));
        wxImage written;
        // On a load failure the invalid image is handed back, and the callers stop at their IsOk
        // assertion.
        if (!written.LoadFile(dir.Path(file), type)) {
            ADD_FAILURE() << file << " cannot be read";
            return written;
        }
        EXPECT_TRUE(SaveBitmapPng(wxBitmap(written), ScreenshotPath(screenshot)));
        // The file has to match the buffer rather than the panel's client size, since a zoomed
        // panel draws only part of its picture.
        EXPECT_EQ(written.GetSize(), BufferSize(panel));
        EXPECT_TRUE(SamePixels(written, panel->GetBufferImage()));
        return written;
    }
    TempDir dir;
};
// Suites of their own, so that each gets its own time limit on a slow build.
using MainFrameExportTypes = MainFrameExport;
using MainFrameExportZoom = MainFrameExport;
} // namespace

TEST_F(MainFrameExportTypes, PictureTypeFromTheExtension)
{
    MainFrame* window = Ready();
    // Taken before any export, so every case in the loop is compared with the same view.
    const wxImage shown = window->mapPanel->GetBufferImage();
    ASSERT_TRUE(shown.IsOk());
    struct Case
    {
        const char* chosen;
        const char* written;
        const char* magic; // leading bytes; "" for TGA (checked by its header)
        bool lossless;
    };
    // Each case gives the name typed into the chooser and the name actually written; a .gif choice
    // is saved as PNG with ".png" appended. The JPEG cases are lossy, so only their size is
    // checked.
    const Case cases[] = {
        {"x.png", "x.png", "\x89PNG\r\n\x1a\n", true},
        {"x.JPG", "x.JPG", "\xFF\xD8\xFF", false},
        {"x.jpeg", "x.jpeg", "\xFF\xD8\xFF", false},
        {"x.tif", "x.tif", "II*", true},
        {"x.bmp", "x.bmp", "BM", true},
        {"x.tga", "x.tga", "", true},
        {"x.gif", "x.gif.png", "\x89PNG\r\n\x1a\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        // A chooser made fresh in each pass holds exactly one answer and records only this pass's
        // request.
        ScopedFileChooserAnswers chooser;
        chooser.Choose(dir.Path(c.chosen));
        ScopedLogRecorder log;
        Command(window, ID_MENU_SAVE_MAP);
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", BusyStatus("Checking", c.written),
                                                         BusyStatus("Saving", c.written),
                                                         "Map View Saved"}));
        EXPECT_TRUE(log.Errors().empty());
        ASSERT_EQ(chooser.requests().size(), 1u);
        EXPECT_EQ(chooser.requests()[0].title, "Save Image As ...");
        EXPECT_EQ(chooser.requests()[0].wildcard, PictureSaveWildcard);
        EXPECT_EQ(chooser.requests()[0].defaultFile, "");

        const std::string bytes = ReadFileBytes(dir.Path(c.written));
        // Longer than 18 bytes, so that the Targa header fields read at offsets 2 to 15 exist.
        ASSERT_GT(bytes.size(), 18u);
        if (*c.magic) {
            EXPECT_EQ(bytes.compare(0, std::strlen(c.magic), c.magic), 0);
        } else {
            // Targa: true-colour image type, then width and height.
            EXPECT_TRUE(bytes[2] == 2 || bytes[2] == 10);
            // Targa stores width and height as little-endian 16-bit values, low byte first at
            // offsets 12 and 14.
            EXPECT_EQ((unsigned char)bytes[12] | (unsigned char)bytes[13] << 8, shown.GetWidth());
            EXPECT_EQ((unsigned char)bytes[14] | (unsigned char)bytes[15] << 8, shown.GetHeight());
        }
        wxImage written;
        ASSERT_TRUE(written.LoadFile(dir.Path(c.written)));
        EXPECT_EQ(written.GetSize(), shown.GetSize()) << "the panel's size on screen";
        if (c.lossless) {
            EXPECT_TRUE(SamePixels(written, shown));
        }
        // The screenshot is taken only once, from the PNG case.
        if (std::strcmp(c.chosen, "x.png") == 0) {
            EXPECT_TRUE(SaveBitmapPng(wxBitmap(written), ScreenshotPath("export-map")));
        }
    }
    EXPECT_FALSE(wxFileExists(dir.Path("x.gif"))) << "nothing under the chosen .gif name";
}

TEST_F(MainFrameExportZoom, ZoomedImagePanelIsExportedAsShown)
{
    MainFrame* window = Ready();
    const wxImage picture = BlockPicture();
    // The picture is installed directly as the window's background, and the image panel draws that
    // same bitmap.
    window->backgroundImage = new wxBitmap(picture);
    window->imagePanel->mapPicture = window->backgroundImage;
    window->imageLoaded = true;
    // Zoomed in with the panel's zoom button near the top-left corner.
    window->currentX = 100;
    window->currentY = 150;
    Button(window, ID_IMAGE_ZOOMIN);
    ASSERT_TRUE(window->imagePanel->zoomed);

    const wxImage written =
        ExportShown(window, window->imagePanel, ID_MENU_SAVE_IMAGE, "zoomed.png", wxBITMAP_TYPE_PNG,
                    "Image View Saved", "export-image-zoomed");
    ASSERT_TRUE(written.IsOk());
    // The export has the panel's buffer size, not the picture's 1600 x 1200.
    EXPECT_NE(written.GetSize(), picture.GetSize());

    // Probe pixels: each shows the block under it at the zoom (two screen
    // pixels per picture pixel), away from block edges.
    int probes = 0;
    // A probe every 23 pixels, 10 pixels in from the border, mapped back to picture coordinates by
    // the panel itself. Probes within three picture pixels of a block edge are skipped, since
    // scaling can blend neighbouring blocks there; for example column 199 gives 99 and is skipped.
    for (int py = 10; py < written.GetHeight() - 10; py += 23)
        for (int px = 10; px < written.GetWidth() - 10; px += 23) {
            double x = 0, y = 0;
            window->imagePanel->PixelToWorld(px, py, x, y);
            const int column = int(std::floor(x)), row = int(std::floor(y));
            if (column % 100 < 3 || column % 100 > 96 || row % 100 < 3 || row % 100 > 96)
                continue;
            const wxColour expected = BlockColour(column, row);
            ASSERT_TRUE(IsColour(written, px, py, expected.Red(), expected.Green(),
                                 expected.Blue()))
                << px << "," << py << " -> picture " << column << "," << row;
            ++probes;
        }
    // More than 40 probes must survive the edge filter, so the loop cannot pass by skipping
    // everything.
    EXPECT_GT(probes, 40);
    // The middle of the export (beside the cross of the current pixel) is the
    // zoom centre, not the picture's centre.
    const wxColour middle = BlockColour(150, 150);
    EXPECT_TRUE(IsColour(written, written.GetWidth() / 2 + 12, written.GetHeight() / 2 + 12,
                         middle.Red(), middle.Green(), middle.Blue()));
    double x = 0, y = 0;
    window->imagePanel->PixelToWorld(written.GetWidth() / 2, written.GetHeight() / 2, x, y);
    EXPECT_NEAR(x, 100, 2);
    EXPECT_NEAR(y, 150, 2);
    double right = 0;
    window->imagePanel->PixelToWorld(0, 0, x, y);
    window->imagePanel->PixelToWorld(written.GetWidth() - 1, 0, right, y);
    // The picture-to-screen ratio over the top row: half a picture pixel per screen pixel, give or
    // take 0.02.
    EXPECT_NEAR((right - x) / (written.GetWidth() - 1), 0.5, 0.02)
        << "about two screen pixels per picture pixel";
}

TEST_F(MainFrameExportZoom, ZoomedWorldMapIsExportedAsShown)
{
    // The high-resolution world picture: 100-pixel blocks over 2000 x 1000.
    wxImage world(2000, 1000);
    // Red climbs 11 per 100 columns, green climbs 20 and blue falls 22 per 100 rows, so the 20 x
    // 10 blocks differ.
    auto blockColour = [](int column, int row) {
        return wxColour(20 + (column / 100) * 11, 20 + (row / 100) * 20, 240 - (row / 100) * 22);
    };
    for (int y = 0; y < world.GetHeight(); ++y)
        for (int x = 0; x < world.GetWidth(); ++x) {
            const wxColour c = blockColour(x, y);
            world.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    // High quality keeps the JPEG's block colours within the few units of tolerance allowed
    // further down.
    world.SetOption(wxIMAGE_OPTION_QUALITY, 95);
    ASSERT_TRUE(world.SaveFile(dir.Path("BigBlueMarble.jpg"), wxBITMAP_TYPE_JPEG));
    // The program folder points at `dir` only while the zoom runs and is reset right after, so
    // later tests do not load this picture.
    SetProgramFolder(dir.path());
    MainFrame* window = Ready();
    window->currentLat = 60; // picture pixel (83, 166)
    window->currentLon = -150;
    Button(window, ID_MAP_ZOOMIN);
    SetProgramFolder(wxEmptyString);
    ASSERT_TRUE(window->mapPanel->zoomed);

    const wxImage written = ExportShown(window, window->mapPanel, ID_MENU_SAVE_MAP, "world.tif",
                                        wxBITMAP_TYPE_TIFF, "Map View Saved", "export-map-zoomed");
    ASSERT_TRUE(written.IsOk());

    // One picture pixel per screen pixel, the crop at the picture's top-left
    // corner; the graticule's dots cover a few probes.
    int probes = 0, matches = 0;
    for (int py = 5; py < written.GetHeight() - 5; py += 19)
        for (int px = 5; px < written.GetWidth() - 5; px += 19) {
            double lon = 0, lat = 0;
            window->mapPanel->PixelToWorld(px, py, lon, lat);
            // Longitude and latitude become picture coordinates of the 2000 x 1000 world picture:
            // longitude 0 gives column 1000, latitude 0 gives row 500.
            const int column = int(std::floor((lon + 180) / 360 * 2000));
            const int row = int(std::floor((90 - lat) / 180 * 1000));
            // Wider margins than for the image panel, since JPEG smearing reaches further from the
            // block edges.
            if (column % 100 < 17 || column % 100 > 82 || row % 100 < 17 || row % 100 > 82)
                continue;
            const wxColour expected = blockColour(column, row);
            ++probes;
            // A probe matches when every channel is within 6 of its block colour; 95 per cent of
            // the probes must match, which leaves room for the probes that the graticule's dots
            // cover.
            matches += std::abs(written.GetRed(px, py) - expected.Red()) <= 6 &&
                       std::abs(written.GetGreen(px, py) - expected.Green()) <= 6 &&
                       std::abs(written.GetBlue(px, py) - expected.Blue()) <= 6;
        }
    EXPECT_GT(probes, 100);
    EXPECT_GT(matches, probes * 95 / 100) << matches << " of " << probes;
    double lon = 0, lat = 0, lon2 = 0;
    window->mapPanel->PixelToWorld(0, 0, lon, lat);
    window->mapPanel->PixelToWorld(written.GetWidth() - 1, 0, lon2, lat);
    // The top-left screen pixel shows the world's corner at longitude -180, latitude 90.
    EXPECT_NEAR(lon, -180, 0.5);
    EXPECT_NEAR(lat, 90, 0.5);
    // The longitude span of the top row, turned into picture pixels per screen pixel, must be
    // about one.
    EXPECT_NEAR((lon2 - lon) / 360 * 2000 / (written.GetWidth() - 1), 1, 0.03)
        << "about one picture pixel per screen pixel";
}

TEST_F(MainFrameExport, FolderRememberedAndStoredInThePreferences)
{
    MainFrame* window = Ready();
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("maps")));
    ScopedFileChooserAnswers chooser;
    // Answers are used in the order they are queued, one per export.
    chooser.Choose(dir.Path("maps/first.png"));
    chooser.Choose(dir.Path("second.bmp"));
    const wxString start = window->imagePath;
    Command(window, ID_MENU_SAVE_MAP);
    // After an export, imagePath holds the folder of the file just written.
    EXPECT_EQ(window->imagePath, dir.Path("maps"));
    Command(window, ID_MENU_SAVE_IMAGE); // the image panel too, picture or not
    ASSERT_EQ(chooser.requests().size(), 2u);
    // The first request starts from a folder that ExistingStartDir derives from the path the
    // window had before.
    EXPECT_EQ(chooser.requests()[0].directory, psFileCommon::ExistingStartDir(start));
    EXPECT_EQ(chooser.requests()[1].directory, dir.Path("maps")) << "offered by the next export";
    // The second file lay directly in `dir`, so that folder becomes the remembered one.
    EXPECT_EQ(window->imagePath, dir.path());
    EXPECT_TRUE(wxFileExists(dir.Path("maps/first.png")));
    EXPECT_TRUE(wxFileExists(dir.Path("second.bmp")));

    window->SavePreferences();
    std::unique_ptr<wxFileConfig> config = OpenPreferences();
    // The "missing" default makes an absent key fail this check instead of matching by chance.
    EXPECT_EQ(config->Read("INIT/IMAGE_PATH", "missing"), dir.path());
}

TEST_F(MainFrameExport, CancelAndRefusedOverwriteLeaveAnEmptyStatus)
{
    MainFrame* window = Ready();
    // Placed under the name that a "x.gif" choice is written as, so that the overwrite question
    // comes up.
    ASSERT_TRUE(WriteFileBytes(dir.Path("x.gif.png"), "old"));
    const wxString folder = window->imagePath;
    {
        ScopedFileChooserAnswers chooser;
        chooser.Cancel();
        ScopedLogRecorder log;
        Command(window, ID_MENU_SAVE_MAP);
        // Cancelling only clears the status: there is no error, and the remembered folder stays as
        // it was.
        EXPECT_EQ(log.Statuses(), std::vector<wxString>{""});
        EXPECT_TRUE(log.Errors().empty());
        EXPECT_EQ(window->imagePath, folder);
    }
    // "x.gif" is written as "x.gif.png": the question names that file, and
    // "Don't Save" keeps it.
    ScopedFileChooserAnswers chooser;
    chooser.Choose(dir.Path("x.gif"));
    // Queued after the choice, so that any further chooser request during this command is answered
    // with Cancel.
    chooser.Cancel();
    ScopedLogRecorder log;
    std::vector<SeenBox> seen;
    // Exactly one box must appear; answering it "No" means nothing is written.
    wxTEST_DIALOG(Command(window, ID_MENU_SAVE_IMAGE), AnswerBox(wxID_NO, &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0].message.Find(dir.Path("x.gif.png")), wxNOT_FOUND) << seen[0].message;
    EXPECT_EQ(seen[0].caption, "Warning");
    // The status is cleared after checking and never reports saving.
    EXPECT_EQ(log.Statuses(),
              (std::vector<wxString>{"", BusyStatus("Checking", "x.gif.png"), ""}));
    EXPECT_EQ(ReadFileBytes(dir.Path("x.gif.png")), "old");
    EXPECT_FALSE(wxFileExists(dir.Path("x.gif")));

    // OVERWRITE replaces it with the picture.
    ScopedFileChooserAnswers again;
    again.Choose(dir.Path("x.gif"));
    seen.clear();
    wxTEST_DIALOG(Command(window, ID_MENU_SAVE_MAP), AnswerBox(wxID_YES, &seen));
    ASSERT_EQ(seen.size(), 1u);
    // Answered "Yes", the old three-byte text gives way to a file that starts with the PNG
    // signature.
    EXPECT_EQ(ReadFileBytes(dir.Path("x.gif.png")).compare(0, 4, "\x89PNG"), 0);
}

TEST_F(MainFrameExport, FailedWriteSaysSoAndKeepsTheOldFile)
{
    MainFrame* window = Ready();
    ASSERT_TRUE(WriteFileBytes(dir.Path("view.png"), "old"));
    // The first pass makes the write itself fail, which expects the full-disk reason; the second
    // makes the final commit fail, which expects the rename reason.
    for (const bool failCommit : {false, true}) {
        SCOPED_TRACE(failCommit);
        ScopedFileChooserAnswers chooser;
        chooser.Choose(dir.Path("view.png"));
        ScopedSaveFailure failure(failCommit ? -1 : 100, failCommit);
        ScopedLogRecorder log;
        std::vector<SeenBox> seen;
        // The target exists already, so the overwrite question is answered "Yes" to reach the
        // failing write.
        wxTEST_DIALOG(Command(window, ID_MENU_SAVE_MAP), AnswerBox(wxID_YES, &seen));
        EXPECT_EQ(log.Statuses(),
                  (std::vector<wxString>{"", BusyStatus("Checking", "view.png"), "",
                                         BusyStatus("Saving", "view.png"), ""}))
            << "nothing said as saved";
        // Exactly one error, naming the heading, the full path and the reason for that pass.
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                    "Error Writing to File:", dir.Path("view.png"),
                                    failCommit ? FailedRenameReason() : FullDiskReason())});
        // The old bytes survive both kinds of failure.
        EXPECT_EQ(ReadFileBytes(dir.Path("view.png")), "old");
    }
}

// A target that is no file to replace (a folder, a FIFO), chosen under its
// own name or under the name ".png" is added to: one message, naming the
// file that would be written, with the system's reason; nothing is made.
TEST_F(MainFrameExport, RefusedTargetGivesOneMessageWithTheWrittenName)
{
    MainFrame* window = Ready();
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("folder.png")));
    // A FIFO is not a regular file, which produces a different reason than a folder does.
    ASSERT_EQ(mkfifo(dir.Path("pipe.png").fn_str(), 0644), 0);
    const wxString notRegular = "Not a regular file";
    struct Case
    {
        const char* chosen;
        const char* written;
        wxString reason;
    };
    // A name without an extension gets ".png" appended, so "folder" and "pipe" reach the same
    // targets as their full names.
    const Case cases[] = {
        {"folder.png", "folder.png", wxSysErrorMsgStr(EISDIR)},
        {"folder", "folder.png", wxSysErrorMsgStr(EISDIR)},
        {"pipe.png", "pipe.png", notRegular},
        {"pipe", "pipe.png", notRegular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScopedFileChooserAnswers chooser;
        chooser.Choose(dir.Path(c.chosen));
        ScopedLogRecorder log;
        std::vector<SeenBox> seen;
        {
            // Any overwrite question is answered "Yes" so that the export goes on to the failing
            // open; the hook is scoped so that it is gone before the checks.
            AnswerAllBoxes boxes(wxID_YES, &seen);
            Command(window, ID_MENU_SAVE_MAP);
        }
        EXPECT_EQ(log.Statuses(), (std::vector<wxString>{"", BusyStatus("Checking", c.written),
                                                         BusyStatus("Saving", c.written), ""}))
            << "nothing said as saved";
        // One error in the form: heading, the written path, then the reason, each on its own line.
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error - Failed to open file:\n" +
                                                      dir.Path(c.written) + "\n" + c.reason});
        // Neither the chosen name nor a new file under it may appear; for "folder.png" this also
        // shows it was not turned into a file.
        EXPECT_FALSE(wxFileExists(dir.Path(c.chosen)));
    }
    EXPECT_TRUE(wxDirExists(dir.Path("folder.png")));
}

// ---- The online version check

namespace {
class MainFrameUpdateCheck : public MainFrameTest
{
protected:
    // The recording browser and a cursor provider that counts its calls are installed for every
    // test, and the ones they replace are kept so that TearDown can put them back in reverse
    // order.
    void SetUp() override
    {
        MainFrameTest::SetUp();
        previousBrowser = InstallBrowserLauncher(&browser);
        previousCursor = SetBusyCursorProvider([this] {
            ++busyCursors;
            return wxCursor(wxCURSOR_WAIT);
        });
        window = Make();
    }
    void TearDown() override
    {
        SetBusyCursorProvider(previousCursor);
        InstallBrowserLauncher(previousBrowser);
        MainFrameTest::TearDown();
    }

    struct Outcome
    {
        std::vector<SeenBox> boxes;
        std::vector<wxString> errors, messages, statuses;
        // Lets a test check that an error, rather than a later message, was told last.
        wxString last; // the last record that is not a status text
    };
    // Runs the Help menu command against the base address, answering an
    // offer with `answer`.
    Outcome Check(const wxString& base, int answer = wxID_NO)
    {
        // The base address reaches the check through an environment variable that is set only for
        // this call.
        ScopedEnv env(CheckUpdates::BaseUrlVariable, base.utf8_str());
        ScopedLogRecorder log;
        Outcome outcome;
        // Reset on each call, so that the count covers one check only.
        busyCursors = 0;
        {
            AnswerAllBoxes boxes(answer, &outcome.boxes);
            Command(window, ID_MENU_CHECK_UPDATES);
        }
        outcome.errors = log.Errors();
        outcome.messages = log.Messages();
        // Walks every log entry in order and keeps the text of the last one that is not a status.
        for (const ScopedLogRecorder::Entry& entry : log.entries())
            if (entry.level != wxLOG_Status)
                outcome.last = entry.text;
        outcome.statuses = log.Statuses();
        // The busy state must be over once the command returns, whatever the outcome.
        EXPECT_FALSE(wxIsBusy());
        return outcome;
    }
    // The exact text of the offer box for a published version.
    static wxString Offer(const wxString& version)
    {
        return "A newer version of Pointry-Sync (" + version +
               ") is available.\n\nDo you want to go online to download it?\n";
    }
    // A canned HTTP reply for the loopback server; status, reason and extra header lines can be
    // varied for the error cases.
    static HttpReply List(const std::string& body, int status = 200, const char* reason = "OK",
                          std::vector<std::string> headers = {})
    {
        HttpReply reply;
        reply.status = status;
        reply.reason = reason;
        reply.body = body;
        reply.headers = std::move(headers);
        return reply;
    }
    // Curl's own description of the code, then the label, then the full address of the versions
    // list under the base address.
    static std::vector<wxString> NetworkErrors(CURLcode code, const wxString& base)
    {
        // One record, told after "No updates found.", so that the box shows it.
        return {wxString(curl_easy_strerror(code)) + "\n\nNetwork Error!\n\nURL:\n" + base +
                "/soft/versions.txt"};
    }

    // Without a proxy the loopback requests go straight to the local servers.
    ScopedNoProxy noProxy;
    ScopedCurlLimits limits{10000, 20000};
    RecordingBrowserLauncher browser;
    BrowserLauncher* previousBrowser = nullptr;
    BusyCursorProvider previousCursor;
    int busyCursors = 0;
    MainFrame* window = nullptr;
};

// Logged when no usable version for the program is found in the list.
const std::vector<wxString> NoUpdates = {"No updates found."};
// Logged when a version was read but is not newer.
const std::vector<wxString> UpToDate = {"Pointry-Sync is up to date."};
} // namespace

TEST_F(MainFrameUpdateCheck, YesOpensTheDownloadPageAndNoEndsQuietly)
{
    // Another program's entry comes first, the wanted version is quoted and the lines end in CRLF,
    // yet version 2.4 is still found.
    LocalHttpServer server(List("Other,9.0\r\nPointry-Sync,\"2.4\"\r\n"));
    ASSERT_TRUE(server.IsOk());
    const Outcome yes = Check(server.BaseUrl(), wxID_YES);
    ASSERT_EQ(yes.boxes.size(), 1u);
    EXPECT_EQ(yes.boxes[0].message, Offer("2.4"));
    EXPECT_EQ(yes.boxes[0].caption, "Update Available");
    // Only the button flags are compared, so other style bits do not matter.
    EXPECT_EQ(yes.boxes[0].style & (wxYES_NO | wxOK | wxCANCEL), wxYES_NO);
    EXPECT_EQ(browser.urls,
              std::vector<wxString>{wxString("https://") + POINTRY_MAKER_HOST + "/soft/pointrysync/"});
    // The opened address is exactly the program's download address.
    EXPECT_EQ(browser.urls[0], Program().downloadUrl);
    EXPECT_TRUE(yes.errors.empty());
    EXPECT_TRUE(yes.messages.empty());
    EXPECT_EQ(yes.statuses, std::vector<wxString>{""});
    // One busy cursor for this single check.
    EXPECT_EQ(busyCursors, 1) << "the busy cursor while the list downloads";

    browser.urls.clear();
    const Outcome no = Check(server.BaseUrl(), wxID_NO);
    EXPECT_EQ(no.boxes.size(), 1u);
    EXPECT_TRUE(browser.urls.empty());
    EXPECT_TRUE(no.messages.empty());
    EXPECT_TRUE(no.errors.empty());

    const auto requests = server.Requests();
    // One request per check, both for the versions list.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/soft/versions.txt");
    EXPECT_EQ(requests[0].userAgent, "Mozilla/5.0");
}

TEST_F(MainFrameUpdateCheck, BrowserThatFailsIsReported)
{
    struct FailingBrowser : BrowserLauncher
    {
        bool OpenUrl(const wxString&) override { return false; }
    } failing;
    InstallBrowserLauncher(&failing);
    LocalHttpServer server(List("Pointry-Sync,3\n"));
    const Outcome outcome = Check(server.BaseUrl(), wxID_YES);
    // Put back before `failing`, a local, is destroyed, so that no launcher is left pointing at
    // it.
    InstallBrowserLauncher(&browser);
    EXPECT_EQ(outcome.errors, std::vector<wxString>{"Failed to open link in browser:\n" +
                                                    Program().downloadUrl + "\n"});
}

TEST_F(MainFrameUpdateCheck, PublishedVersionComparedWithTheOwn)
{
    struct Case
    {
        const char* list;
        std::vector<wxString> messages;
    };
    // Versions that read as numbers but are not newer give the up-to-date message; a version with
    // text after it, text alone, non-finite or hexadecimal values, an extra field, a name without
    // a version or the name in lower case give the no-updates message.
    const Case cases[] = {
        {"Pointry-Sync,2.3\n", UpToDate},  {"Pointry-Sync,2.30\n", UpToDate},
        {"Pointry-Sync,2.10\n", UpToDate}, {"Pointry-Sync,1.9\n", UpToDate},
        {"Pointry-Sync,2.4 beta\n", NoUpdates}, {"Pointry-Sync,abc\n", NoUpdates},
        {"Pointry-Sync,nan\n", NoUpdates}, {"Pointry-Sync,inf\n", NoUpdates},
        {"Pointry-Sync,0x10\n", NoUpdates}, {"Pointry-Sync,2.4,x\n", NoUpdates},
        {"Other,9\nPointry-Sync", NoUpdates}, {"pointry-sync,9.9\n", NoUpdates},
        // The first occurrence counts, also as the start of a longer name.
        {"Pointry-SyncLite,1.0\nPointry-Sync,2.4\n", UpToDate},
    };
    for (const Case& c : cases) {
        LocalHttpServer server(List(c.list));
        ASSERT_TRUE(server.IsOk());
        const Outcome outcome = Check(server.BaseUrl());
        // No case offers an update, and each check makes exactly one request.
        EXPECT_TRUE(outcome.boxes.empty()) << c.list;
        EXPECT_EQ(outcome.messages, c.messages) << c.list;
        EXPECT_TRUE(outcome.errors.empty()) << c.list;
        EXPECT_EQ(server.Requests().size(), 1u) << c.list;
    }
    EXPECT_TRUE(browser.urls.empty());
}

TEST_F(MainFrameUpdateCheck, ErrorPagesAndRedirectsFindNoUpdate)
{
    // A 404 page and a 301 redirect are both treated as finding no update.
    const HttpReply replies[] = {
        List("<html><body>Not Found</body></html>\n", 404, "Not Found"),
        List("<html><body>Moved</body></html>\n", 301, "Moved Permanently",
             {"Location: /soft/elsewhere.txt"}),
    };
    for (const HttpReply& reply : replies) {
        LocalHttpServer server(reply);
        ASSERT_TRUE(server.IsOk());
        const Outcome outcome = Check(server.BaseUrl());
        EXPECT_EQ(outcome.messages, NoUpdates) << reply.status;
        EXPECT_TRUE(outcome.errors.empty()) << reply.status;
        // A single request shows that the redirect's Location was not followed.
        EXPECT_EQ(server.Requests().size(), 1u) << "not followed: " << reply.status;
    }
}

TEST_F(MainFrameUpdateCheck, NetworkFailuresGiveCurlsTextThenNoUpdates)
{
    // A closed port.
    const wxString closed = wxString::Format("http://127.0.0.1:%d", ClosedLoopbackPort());
    Outcome outcome = Check(closed);
    EXPECT_EQ(outcome.errors, NetworkErrors(CURLE_COULDNT_CONNECT, closed));
    EXPECT_EQ(outcome.messages, NoUpdates);
    // The network error must be recorded after the no-updates message.
    EXPECT_EQ(outcome.last, outcome.errors.at(0)) << "the cause comes last";

    // HTTPS with a certificate nobody vouches for.
    TempDir certs;
    // The TLS server uses a certificate made in `certs`, which curl's verification rejects.
    LocalTlsServer tls(certs.path());
    ASSERT_TRUE(tls.IsOk()) << tls.Output();
    outcome = Check(tls.BaseUrl());
    EXPECT_EQ(outcome.errors, NetworkErrors(CURLE_PEER_FAILED_VERIFICATION, tls.BaseUrl()));
    EXPECT_EQ(outcome.messages, NoUpdates);

    // An answer far beyond a version list.
    LocalHttpServer big(List("Pointry-Sync,9.9\n" + std::string(200000, 'x')));
    outcome = Check(big.BaseUrl());
    EXPECT_EQ(outcome.errors, NetworkErrors(CURLE_WRITE_ERROR, big.BaseUrl()));
    EXPECT_EQ(outcome.messages, NoUpdates);
    EXPECT_TRUE(outcome.boxes.empty());
}

TEST_F(MainFrameUpdateCheck, StalledServerEndsByTheTimeOut)
{
    HttpReply stall;
    // A stalling server sends no answer, so only a curl limit can end the request.
    stall.stall = true;
    LocalHttpServer server(stall);
    ASSERT_TRUE(server.IsOk());
    // Replaces the fixture's limits only for this test.
    ScopedCurlLimits shortLimits(5000, 800);
    const Outcome outcome = Check(server.BaseUrl());
    EXPECT_EQ(outcome.errors, NetworkErrors(CURLE_OPERATION_TIMEDOUT, server.BaseUrl()));
    EXPECT_EQ(outcome.messages, NoUpdates);
    EXPECT_EQ(server.Requests().size(), 1u);
}

namespace {
// Texts of the shown static texts under the window.
void ShownTexts(wxWindow* parent, std::vector<wxString>& texts)
{
    // Recurses through the shown children only, so labels of hidden windows, such as collapsed
    // details, are not collected.
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown())
            continue;
        if (dynamic_cast<wxStaticText*>(child))
            texts.push_back(child->GetLabel());
        ShownTexts(child, texts);
    }
}

// Keeps what the next really shown dialog shows, saves its screenshot and
// closes it.
class ShownDialogWatch : public wxModalDialogHook
{
public:
    // Registered for its whole lifetime; every dialog that comes up meanwhile is counted in
    // `shown`.
    ShownDialogWatch() { Register(); }
    ~ShownDialogWatch() override { Unregister(); }
    std::vector<wxString> texts;
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        ++shown;
        // Runs once the dialog's modal loop is processing events: it pumps events for about 300 ms
        // so that the layout settles, then reads the texts, takes the screenshot and closes the
        // dialog.
        dialog->CallAfter([this, dialog] {
            for (int i = 0; i < 10; ++i) {
                wxMilliSleep(30);
                PumpEvents();
            }
            ShownTexts(dialog, texts);
            SaveWindowPng(dialog, ScreenshotPath("update-check-network-error"));
            dialog->EndModal(wxID_OK);
        });
        // wxID_NONE lets the dialog really be shown, unlike AnswerAllBoxes.
        return wxID_NONE; // shown for real
    }
    void Exit(wxDialog*) override {}
};
} // namespace

TEST_F(MainFrameUpdateCheck, TheBoxShowsTheNetworkErrorAsItsText)
{
    const wxString closed = wxString::Format("http://127.0.0.1:%d", ClosedLoopbackPort());
    ScopedEnv env(CheckUpdates::BaseUrlVariable, closed.utf8_str());
    // With the GUI log target active, logged errors are gathered and shown in a real dialog when
    // the target is flushed.
    MyLogGui gui;
    wxLog* previous = wxLog::SetActiveTarget(&gui);
    ShownDialogWatch watch;
    window->Show();
    PumpEvents();
    Command(window, ID_MENU_CHECK_UPDATES);
    // Flushing here shows the box before the previous log target is put back.
    gui.Flush(); // as at the next idle time
    wxLog::SetActiveTarget(previous);
    // The errors of one check come up together in a single dialog.
    EXPECT_EQ(watch.shown, 1);
    wxString visible;
    for (const wxString& text : watch.texts)
        visible += text + "\n";
    // Curl's text and the network label are visible as the main text of the box.
    EXPECT_NE(visible.find(curl_easy_strerror(CURLE_COULDNT_CONNECT)), wxString::npos) << visible;
    EXPECT_NE(visible.find("Network Error!"), wxString::npos) << visible;
    EXPECT_EQ(visible.find("No updates found."), wxString::npos)
        << "under the collapsed details: " << visible;
}
