// A file the main window cannot read, through its commands (and the
// location-list picker): one message with the system's reason, nothing else.
#include "MainFrameSyncSupport.h"

#include "CitySelectDlg.h"
#include "PanelTestSupport.h"

#include <functional>

// Runs every read command of the main window on files it cannot read and checks that each failure
// yields exactly one error with the system's reason, and no other message, question or picture.
struct FailedReadFixture : SyncSessionFixture
{
    // One read path under test. The message head expected when the path is missing differs from
    // the head expected when the file exists but cannot be opened.
    struct Reader
    {
        const char* name;
        const char* extension;
        std::function<void()> read; // runs the command on the chosen file
        const char* noFile;         // no file at the path
        const char* noOpen;         // the file is there but does not open
        bool sync = false;          // needs Sync mode with a picture
    };

    // Built fresh on each call. The lambdas capture this, so the list is only good while the
    // fixture lives. The sync settings and sync-point list readers expect the "Failed to open"
    // head even when there is no file.
    std::vector<Reader> Readers()
    {
        const char* open = "Error - Failed to open file:";
        const char* notFound = "Error - File not found:";
        return {
            {"point list", "pointry", [this] { Command(ID_MENU_LOAD_POINTS); }, notFound, open},
            {"AMG list", "amg", [this] { Command(ID_MENU_LOAD_POINTS); }, notFound, open},
            {"sync settings", "syncora", [this] { Command(ID_MENU_LOAD_SETTINGS); }, open, open},
            {"picture", "png", [this] { Command(ID_MENU_LOAD_IMAGE); }, notFound, open},
            {"location list in the picker", "txt",
             [this] {
                 // The picker starts in the test folder and must come back with nothing picked.
                 wxString where = folder.path();
                 int help = 0;
                 EXPECT_FALSE(PickFromLocationFile(frame, where, help, BusyWhile::Loading).picked);
             },
             notFound, open},
            {"sync-point list", "txt", [this] { Command(ID_MENU_LOAD_SYNC_POINTS); }, open, open,
             true},
        };
    }

    // Pairs each reader with each target. Each pair gets its own unreadable path, which is queued
    // as the chooser's answer before the command runs. The one logged error must equal
    // SaveFailureMessage(head, path, error). For example, the picture reader with Folder expects
    // the notFound head with EISDIR.
    void CheckEachReader(const std::vector<std::pair<UnreadableTarget, int>>& targets)
    {
        frame->DoModeChange(TraceMode);
        PumpEvents();
        // Numbers every file so no two readers or targets share a name. With six readers and two
        // targets, the names run from in1 to in12.
        int made = 0;
        for (const Reader& reader : Readers()) {
            SCOPED_TRACE(reader.name);
            // The sync reader is last in the list, so every reader before it runs in Trace mode.
            if (reader.sync)
                StartSync();
            for (const auto& [target, error] : targets) {
                SCOPED_TRACE(int(target));
                const wxString path = MakeUnreadable(
                    folder, target, wxString::Format("in%d.%s", ++made, reader.extension));
                choosers.Choose(path);
                // Clears the log so only what this one read logs is counted.
                log.Clear();
                reader.read();
                // Only NoPermission takes the noOpen head; Folder and ThroughAFile take noFile.
                const char* head =
                    target == UnreadableTarget::NoPermission ? reader.noOpen : reader.noFile;
                EXPECT_EQ(log.Errors(),
                          std::vector<wxString>{SaveFailureMessage(head, path, error)});
                EXPECT_TRUE(log.Warnings().empty());
                EXPECT_TRUE(log.Messages().empty());
                // The queued path must have been taken by the command's chooser.
                EXPECT_EQ(choosers.pending(), 0u);
                // After a failed read no picture may be shown, except for the sync reader, where
                // StartSync loaded one.
                EXPECT_FALSE(frame->imageLoaded && !reader.sync);
            }
        }
        // Checked once, after all readers: no reader opened a box or question.
        EXPECT_TRUE(dialogs.asked.empty());
    }
};

TEST_F(FailedReadFixture, NoFileAtTheChosenPathSaysWhyOnce)
{
    // A directory in place of the file gives EISDIR; a path running through a regular file gives
    // ENOTDIR.
    CheckEachReader(
        {{UnreadableTarget::Folder, EISDIR}, {UnreadableTarget::ThroughAFile, ENOTDIR}});
}

TEST_F(FailedReadFixture, UnreadableFileSaysWhyOnceAsUser)
{
    // Skipped when the macro finds that permission denials do not take effect for this user.
    SKIP_UNLESS_PERMISSIONS_HOLD();
    CheckEachReader({{UnreadableTarget::NoPermission, EACCES}});
}

// A file that opens but is not what its command reads: one message with the
// path and what is wrong; a failed picture load shows no picture any more.
TEST_F(FailedReadFixture, DamagedFileSaysWhatIsWrongOnce)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    const wxString good = folder.Path("good.png");
    ASSERT_TRUE(FixturePicture().SaveFile(good, wxBITMAP_TYPE_PNG));
    const wxString goodJpeg = folder.Path("good.jpg");
    ASSERT_TRUE(FixturePicture().SaveFile(goodJpeg, wxBITMAP_TYPE_JPEG));
    // Bytes of valid PNG and JPEG files, cut to half their size below to make truncated pictures.
    const std::string png = ReadFileBytes(good), jpeg = ReadFileBytes(goodJpeg);

    // What the image panel shows without a picture.
    frame->UnloadImage();
    // Draws the empty panel once so that every case can compare its panel with it pixel by pixel.
    frame->DrawPanels();
    const wxImage noPicture = frame->imagePanel->bufferBitmap->ConvertToImage();

    // Truncation keeps the first half: a 1000-byte PNG is written as its first 500 bytes.
    struct Case
    {
        const char* name;
        wxWindowID command;
        std::string bytes;
        const char* reasonWords; // in the reason, after the path
    } cases[] = {
        {"cut.png", ID_MENU_LOAD_IMAGE, png.substr(0, png.size() / 2), "IDAT: CRC error"},
        {"cut.jpg", ID_MENU_LOAD_IMAGE, jpeg.substr(0, jpeg.size() / 2),
         "Corrupt JPEG data: premature end of data segment"},
        {"notpic.png", ID_MENU_LOAD_IMAGE, "just some text\n", "PNG"},
        {"empty.syncora", ID_MENU_LOAD_SETTINGS, "", "The file is empty."},
        {"short.syncora", ID_MENU_LOAD_SETTINGS, "world.png\n", "Line 2 holds no sync settings."},
        {"picture.syncora", ID_MENU_LOAD_SETTINGS, png, "The file is not a text file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good picture is shown first.
        choosers.Choose(good);
        Command(ID_MENU_LOAD_IMAGE);
        ASSERT_TRUE(frame->imageLoaded);

        const wxString path = folder.Path(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        choosers.Choose(path);
        log.Clear();
        Command(c.command);
        PumpEvents();
        // Every reason must follow this head of title line, path and newline.
        const wxString head = "Error Reading from File:\n" + path + "\n";
        ASSERT_EQ(log.Errors().size(), 1u);
        const wxString error = log.Errors()[0];
        EXPECT_TRUE(error.StartsWith(head)) << error;
        // The search starts after the head, so reason words inside the path itself do not count.
        EXPECT_NE(error.find(c.reasonWords, head.length()), wxString::npos) << error;
        EXPECT_TRUE(log.Warnings().empty());
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_NE(log.Statuses().back(), "Loaded Image");
        EXPECT_FALSE(frame->imageLoaded);
        const wxImage shown = frame->imagePanel->bufferBitmap->ConvertToImage();
        // An empty difference means the panel looks as it did with no picture.
        EXPECT_TRUE(PixelsDiffering(noPicture, shown).empty()) << "the old picture is not drawn";
        // Screenshots are saved only for picture loads.
        if (c.command == ID_MENU_LOAD_IMAGE)
            SaveWindowPng(frame, ScreenshotPath(wxString("failed-load-") + c.name));
    }
    EXPECT_TRUE(dialogs.asked.empty());
}

// After a failed picture load or a failed replace-load the status bar names
// what is loaded, not the file shown before.
TEST_F(FailedReadFixture, StatusBarNamesWhatIsLoadedAfterAFailedLoad)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    // Updates the window's UI first so the status fields are current. Field 1 holds the list's
    // file name and field 3 the picture's.
    const auto fields = [this] {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return std::vector<wxString>{frame->statusBar->GetStatusText(1),
                                     frame->statusBar->GetStatusText(3)};
    };
    const wxString picture = folder.Path("good.png"), list = folder.Path("good.pointry");
    ASSERT_TRUE(FixturePicture().SaveFile(picture, wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(WriteFileBytes(list, "10,20,A\n11,21,B\n"));
    ASSERT_TRUE(WriteFileBytes(folder.Path("bad.png"), "just some text\n"));
    // DoLoadPoints is expected to reject this list below, while the first list loads.
    ASSERT_TRUE(WriteFileBytes(folder.Path("bad.pointry"), "10,20,A\n95,21,B\n"));
    choosers.Choose(picture);
    Command(ID_MENU_LOAD_IMAGE);
    ASSERT_TRUE(frame->DoLoadPoints(list, false));
    EXPECT_EQ(fields(), (std::vector<wxString>{"good.pointry", "good.png"}));

    choosers.Choose(folder.Path("bad.png"));
    Command(ID_MENU_LOAD_IMAGE);
    ASSERT_FALSE(frame->imageLoaded);
    EXPECT_FALSE(frame->DoLoadPoints(folder.Path("bad.pointry"), false));
    // After the failed loads, neither field still names the earlier good files.
    EXPECT_EQ(fields(), (std::vector<wxString>{"", ""}));
    // One error per failed load: the picture and the list.
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(dialogs.asked.empty());
}

// A scanner's .tiff and a camera's .JPEG load as .tif and .jpg do.
TEST_F(FailedReadFixture, LongPictureExtensionsLoad)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    // Each long or upper-case extension is saved in its own format and loaded through the image
    // command.
    for (const auto& [name, type] :
         {std::pair<const char*, wxBitmapType>{"scan.tiff", wxBITMAP_TYPE_TIFF},
          {"photo.JPEG", wxBITMAP_TYPE_JPEG}}) {
        SCOPED_TRACE(name);
        const wxString path = folder.Path(name);
        ASSERT_TRUE(FixturePicture().SaveFile(path, type));
        choosers.Choose(path);
        log.Clear();
        Command(ID_MENU_LOAD_IMAGE);
        EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
        EXPECT_TRUE(frame->imageLoaded);
        // In Trace mode without a sync the status goes on to say so.
        EXPECT_TRUE(log.Statuses().back().StartsWith("Loaded Image; the image has no Sync"))
            << log.Statuses().back();
        // The request is the one just made. Both long extensions must be in the combined image
        // filter and in the TIFF entry.
        const wxString wildcard = choosers.requests().back().wildcard;
        EXPECT_TRUE(wildcard.StartsWith("All Image Files|*.png;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;"))
            << wildcard;
        EXPECT_NE(wildcard.find("|*.tif;*.tiff|"), wxString::npos) << wildcard;
    }
}

// A point list that holds no point the reader's rules take is a failed load
// that says what the file holds, in the window's one message: a replace
// leaves an empty list, an append the list as it was, still saved.
TEST_F(FailedReadFixture, AListWithNoPointSaysWhatItHolds)
{
    frame->DoModeChange(TraceMode);
    PumpEvents();
    // Reloaded at the start of each case, so every case begins from the same two unmodified
    // points.
    const wxString saved = folder.Path("saved.pointry");
    ASSERT_TRUE(WriteFileBytes(saved, "10,20,A\n11,21,B\n"));
    struct Case
    {
        const char* name;
        std::string bytes;
        bool append;
        const char* holds;
    } cases[] = {
        {"unnamed.osm",
         "<osm version=\"0.6\"><node id=\"1\" lat=\"1\" lon=\"2\"/><node id=\"2\" lat=\"1\" "
         "lon=\"3\"/></osm>",
         false, "none of its 2 nodes has a name: only named nodes become points"},
        {"adiff.osm",
         "<osm version=\"0.6\"><action type=\"create\"><node id=\"1\" lat=\"1\" lon=\"2\">"
         "<tag k=\"name\" v=\"A\"/></node></action></osm>",
         true, "the nodes stand inside action elements of an augmented diff, which is not read"},
        {"meta.gpx", "<gpx version=\"1.1\"><metadata/></gpx>", true,
         "it holds no wpt, rte or trk element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(frame->DoLoadPoints(saved, false));
        ASSERT_FALSE(frame->traceModified());
        // A copy kept to check that an append which fails leaves the list as it was.
        const std::vector<MapPoint> before(frame->traceList.begin(), frame->traceList.end());
        const wxString path = folder.Path(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        choosers.Choose(path);
        // Yes answers Append and No answers Replace in the question the load command asks.
        dialogs.Box(c.append ? wxID_YES : wxID_NO); // Append or Replace
        log.Clear();
        Command(ID_MENU_LOAD_POINTS);
        PumpEvents();
        // The error joins a fixed head, the path and the case's words on what the file holds.
        EXPECT_EQ(log.Errors(), std::vector<wxString>{"Found no points to load in the file:\n" +
                                                      path + "\n" + c.holds});
        EXPECT_EQ(log.Statuses().back(), "Error Loading Trace Point list data.");
        // A failed append keeps every old point and the unmodified state; a failed replace leaves
        // the list empty.
        if (c.append) {
            ASSERT_EQ(frame->traceList.size(), before.size());
            EXPECT_TRUE(std::equal(before.begin(), before.end(), frame->traceList.begin(),
                                   [](const MapPoint& a, const MapPoint& b) {
                                       return SameRecord(a, b);
                                   }));
            EXPECT_FALSE(frame->traceModified()) << "nothing was added";
        } else {
            EXPECT_TRUE(frame->traceList.empty());
        }
    }
    // Each case asks the Append or Replace question exactly once, so there are three questions in
    // all.
    EXPECT_EQ(dialogs.asked.size(), std::size(cases)) << "each the Append or Replace question";
}
