// The sync-point list file: its exact bytes, a round trip, what the reader
// accepts and refuses, a failed write, and the two commands.
#include "MainFrameSyncSupport.h"

namespace {

// Prefixes every list the saver writes, as the exact-byte expectations below show; some reader
// cases also start with it to check that the reader skips it.
const std::string Bom = "\xEF\xBB\xBF";

// Only the size of this picture matters to the tests that use it: the list records the picture's
// width and height, and scaling compares against them.
wxImage Blank(int width, int height)
{
    wxImage picture(width, height);
    picture.SetRGB(wxRect(0, 0, width, height), 200, 200, 200);
    return picture;
}

// Little-endian UTF-16 with its byte order mark, from ASCII text.
std::string Utf16(const char* text)
{
    // Each ASCII character becomes one UTF-16 unit with a zero high byte, written low byte first;
    // for example "1," gives the four bytes '1', 0, ',', 0 after the mark.
    std::string bytes = "\xFF\xFE";
    // Stops at the terminating NUL of the C string, which is not itself encoded.
    for (const char* c = text; *c; ++c) {
        bytes += *c;
        bytes += '\0';
    }
    return bytes;
}

} // namespace

// Drives the sync-point list loader and saver through the queued chooser and dialog answers of the
// session fixture.
struct SyncListFixture : SyncSessionFixture
{
    // Loads a list file written from the bytes; the loader's result.
    bool LoadBytes(const std::string& bytes)
    {
        // Every call rewrites the same file, so the reader's error text in the tests names this
        // one path.
        const wxString path = folder.Path("in.txt");
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        // Queued before the load because the loader asks the chooser for its file; without it the
        // load would meet no answer.
        choosers.Choose(path);
        // Cleared so that warnings and errors seen afterwards come from this load alone.
        log.Clear();
        return frame->LoadSyncPoints();
    }

    // The points loaded, or (none given) the one point held before the load.
    void ExpectPoints(const std::vector<SyncPoint>& loaded)
    {
        // An empty expectation means a refused load, which must leave the sentinel point that
        // callers set before each load.
        const std::vector<SyncPoint> held =
            loaded.empty() ? std::vector<SyncPoint>{{77, 77, 77, 77}} : loaded;
        ASSERT_EQ(frame->syncPoints.size(), held.size());
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(frame->syncPoints[i].lat, held[i].lat) << i;
            EXPECT_EQ(frame->syncPoints[i].lon, held[i].lon) << i;
            EXPECT_EQ(frame->syncPoints[i].x, held[i].x) << i;
            EXPECT_EQ(frame->syncPoints[i].y, held[i].y) << i;
        }
        // The shown count must agree with the vector, both for loaded lists and for the sentinel,
        // whose callers set the count to 1.
        EXPECT_EQ(frame->syncPointCount, held.size());
    }
};

// Checks the writer's exact text: the size line, then one "lat,lon,x,y" line per point, with
// numbers in their shortest exact form.
TEST_F(SyncListFixture, ExactBytesOfThreePointsAndOfNone)
{
    // The picture name "Old map.jpg" yields the default file name "SyncPointsList-Old_map": the
    // extension is dropped and the blank becomes an underscore.
    StartSync(Blank(1024, 768), folder.Path("Old map.jpg"));
    const wxString path = folder.Path("list.txt");
    choosers.Choose(path);
    // With no sync points the file holds only the size line.
    ASSERT_TRUE(frame->SaveSyncPoints());
    EXPECT_EQ(ReadFileBytes(path), Bom + "1024,768\n");
    EXPECT_EQ(choosers.requests().back().defaultFile, "SyncPointsList-Old_map");
    EXPECT_EQ(choosers.requests().back().title, "Select Sync Points List Output File...");

    // Chosen for formatting: nine decimals are kept, -0.000000001 is written as -1e-09, and 0
    // stays "0".
    frame->syncPoints = {
        {2.309258348, 151.25, 512, 384}, {0, -0.000000001, 0, 0}, {89.123456789, -179.5, 1023, 767}};
    // Marks the points unsaved so that the successful save can be seen clearing that state.
    frame->CountSyncEdit(EditCount::Rewritten);
    // A redo entry that a successful save must empty.
    frame->syncRedo.push_back({1, 1, 1, 1});
    // The file already exists now, so the overwrite question is asked and answered Yes.
    dialogs.Box(wxID_YES); // overwrite
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    EXPECT_EQ(ReadFileBytes(path), Bom + "1024,768\n"
                                         "2.309258348,151.25,512,384\n"
                                         "0,-1e-09,0,0\n"
                                         "89.123456789,-179.5,1023,767\n");
    EXPECT_FALSE(frame->syncUnsaved());
    EXPECT_TRUE(frame->syncRedo.empty());
    EXPECT_EQ(frame->syncPointCount, 3u);

    // Points held after their picture was unloaded keep its size.
    frame->UnloadImage();
    dialogs.Box(wxID_YES);
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    // Twelve bytes are the three mark bytes plus the nine of "1024,768\n"; only the size line
    // matters here.
    EXPECT_EQ(ReadFileBytes(path).substr(0, 12), Bom + "1024,768\n");
    // Once the points are wiped, a list saved without a picture records no size.
    dialogs.Sync(wxID_OK, SaveSyncChoice::Discard); // the fit made for the save
    Command(ID_MENU_WIPE_SYNC_POINTS);
    ASSERT_TRUE(frame->syncPoints.empty());
    dialogs.Box(wxID_YES);
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    // Without a picture and with no points left, the size is written as 0,0.
    EXPECT_EQ(ReadFileBytes(path), Bom + "0,0\n");
}

// Unload Sync Image with unsaved sync points: Save List still saves them,
// with the size of the picture they were set on, and the list loads back on
// that picture without a size warning.
TEST_F(SyncListFixture, SaveListAfterUnloadKeepsThePictureSize)
{
    // The picture is saved to disk so it can be loaded back later under the same name.
    const wxString picture = folder.Path("map.png");
    ASSERT_TRUE(Blank(1024, 768).SaveFile(picture, wxBITMAP_TYPE_PNG));
    StartSync(Blank(1024, 768), picture);
    // AddSync takes the pixel first, then latitude and longitude: the saved line for this point
    // reads "10,20,100,200".
    AddSync(100, 200, 10, 20);
    AddSync(300, 400, -10, 40);
    ASSERT_TRUE(frame->syncUnsaved());
    // Unloading leaves the points unsaved and held, so Save List still has something to write.
    Command(ID_MENU_UNLOAD_IMAGE);
    ASSERT_FALSE(frame->imageLoaded);

    const wxString path = folder.Path("points.txt");
    choosers.Choose(path);
    log.Clear();
    Button(ID_BUTTON_SAVE_LIST);
    EXPECT_EQ(log.Statuses().back(), "Saved Sync Points list to file");
    // The size line keeps 1024 x 768 from the unloaded picture, not 0,0.
    EXPECT_EQ(ReadFileBytes(path), Bom + "1024,768\n10,20,100,200\n-10,40,300,400\n");
    EXPECT_FALSE(frame->syncUnsaved());

    // Reloads the same picture by path so the list meets the size it was saved with.
    frame->imageFile = picture;
    frame->LoadImageFile();
    ASSERT_TRUE(frame->imageLoaded);
    choosers.Choose(path);
    log.Clear();
    Button(ID_BUTTON_LOAD_LIST);
    EXPECT_EQ(log.Statuses().back(), "Loaded new Sync Points list from file");
    // Matching sizes mean no scaling and hence no warning.
    EXPECT_TRUE(log.Warnings().empty()) << log.Warnings().front();
    ASSERT_EQ(frame->syncPoints.size(), 2u);
    EXPECT_EQ(frame->syncPoints[1].x, 300);
}

// Compares each loaded double exactly, so the writer must print enough digits to restore every
// bit.
TEST_F(SyncListFixture, RoundTripReadsBackEveryBit)
{
    StartSync(Blank(1024, 768));
    // 0.1 + 0.2 and -1/3 have no short decimal form, 1e-300 is tiny, and the last longitude sits
    // one step from -180.
    const std::vector<SyncPoint> saved = {{-33.123456789, 151.987654321, 512, 384},
                                          {12.000000001, -0.5, 1, 2},
                                          {-89.9, 359.75, 3, 4},
                                          {0.1 + 0.2, -1.0 / 3, 5, 6},
                                          {1e-300, -179.99999999999997, 7, 8}};
    frame->syncPoints = saved;
    const wxString path = folder.Path("list.txt");
    choosers.Choose(path);
    ASSERT_TRUE(frame->SaveSyncPoints());
    choosers.Choose(path);
    // No overwrite answer is queued: the save just made left the points saved, so the load asks
    // nothing.
    ASSERT_TRUE(frame->LoadSyncPoints());
    ASSERT_EQ(frame->syncPoints.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(frame->syncPoints[i].lat, saved[i].lat);
        EXPECT_EQ(frame->syncPoints[i].lon, saved[i].lon);
        EXPECT_EQ(frame->syncPoints[i].x, saved[i].x);
        EXPECT_EQ(frame->syncPoints[i].y, saved[i].y);
    }
    EXPECT_TRUE(log.Warnings().empty());
    EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
    EXPECT_FALSE(frame->syncUnsaved());
    // The shown count follows the five loaded points.
    EXPECT_EQ(frame->syncPointCount, 5u);
}

// Each row feeds raw bytes to the reader; a row with points must load them exactly, and a row
// without must be refused with exactly the given errors.
TEST_F(SyncListFixture, ReaderTable)
{
    StartSync(Blank(1024, 768));
    // The warning for a size line of 0,0 or an empty first line; the points are then used
    // unscaled.
    const wxString noSize = "Warning: Current Image dimensions do not match the dimensions of\nthe "
                            "image used when saving the Sync Point List file.\n\nImage: 1024 x "
                            "768 pixels\nSync Point List: 0 x 0 pixels\n\nThe list records no "
                            "image size: the Sync Points have not been scaled.";
    // Every refusal starts with this head naming the file, followed by either the line and its
    // reason or a reason for the whole file.
    const wxString readError = "Error Reading from File:\n" + folder.Path("in.txt") + "\n";
    // The reason given when the first non-skipped line is not a width and height, as in a point
    // line or a size too large.
    const wxString notSize = ": It does not give the image size (width and height in whole pixels).";
    // The points field lists the points expected; "two numbers only" shows that a missing x and y
    // read as 0.
    struct Case
    {
        const char* name;
        std::string bytes;
        std::vector<SyncPoint> points;
        wxString warning;
        std::vector<wxString> errors;
    } cases[] = {
        {"LF", Bom + "1024,768\n1.5,2.5,3,4\n5,6,7,8\n", {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}}, "", {}},
        {"CR LF, no BOM",
         "1024,768\r\n1.5,2.5,3,4\r\n5,6,7,8",
         {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}},
         "",
         {}},
        {"CR", "1024,768\r1.5,2.5,3,4\r5,6,7,8\r", {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}}, "", {}},
        {"tabs and blanks",
         "1024\t768\n 1.5\t2.5\t3\t4 \n5 6 7 8\n,9, 10,  11 , 12,\n",
         {{1.5, 2.5, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}},
         "",
         {}},
        {"empty lines skipped", "1024,768\n\n  \n,,\n1,2,3,4\n", {{1, 2, 3, 4}}, "", {}},
        {"text after the fourth value",
         "1024,768,extra\n1,2,3,4,comment here\n",
         {{1, 2, 3, 4}},
         "",
         {}},
        {"text after the fourth value that begins with a digit",
         "1024,768\n1,2,3,4 3rd gate\n",
         {{1, 2, 3, 4}},
         "",
         {}},
        {"two numbers only", "1024,768\n1,2\n", {{1, 2, 0, 0}}, "", {}},
        {"limits kept",
         "1024,768\n90,360,0,0\n-90,-360,1023,767\n",
         {{90, 360, 0, 0}, {-90, -360, 1023, 767}},
         "",
         {}},
        {"0,0 size", "0,0\n5,6,7,8\n", {{5, 6, 7, 8}}, noSize, {}},
        {"empty size line", "\n5,6,7,8\n", {{5, 6, 7, 8}}, noSize, {}},
        {"UTF-16 with BOM", Utf16("1024,768\n1,2,3,4"), {{1, 2, 3, 4}}, "", {}},
        // Every bad line refuses the whole list, naming the file and the line.
        {"first line is a point",
         "1.5,2.5,3,4\n5,6,7,8\n",
         {},
         "",
         {readError + "Line 1 (1.5,2.5,3,4)" + notSize}},
        {"decimal commas: a fifth number",
         "1024,768\n-22,5\t135,25\t500\t350\n",
         {},
         "",
         {readError + "Line 2 (-22,5\t135,25\t500\t350): It holds a fifth number (500): a Sync "
                      "Point line gives latitude, longitude, x and y only, with a full stop as the "
                      "decimal point."}},
        {"oversize size", "99999999999,768\n5,6,7,8\n", {}, "",
         {readError + "Line 1 (99999999999,768)" + notSize}},
        {"latitude 95",
         "1024,768\n1,2,3,4\n95,10,20,30\n5,6,7,8\n",
         {},
         "",
         {readError + "Line 3 (95,10,20,30): The latitude 95 is out of range (-90 to 90)."}},
        // Words as the whole file decodes them: code page 1252, by the
        // accents a block after the line.
        {"a bad line before the bytes that judge the file",
         "1024,768\n95,1,1,1 CAF\xC9\x94\n" + std::string(70000, ' ') + "\nCaf\xE9 cr\xE8me\n",
         {},
         "",
         {readError + wxString::FromUTF8("Line 2 (95,1,1,1 CAF\xC3\x89\xE2\x80\x9D): The "
                                         "latitude 95 is out of range (-90 to 90).")}},
        {"latitude -95",
         "1024,768\n\n-95,1,1,1\n",
         {},
         "",
         {readError + "Line 3 (-95,1,1,1): The latitude -95 is out of range (-90 to 90)."}},
        {"latitude 1e308",
         "1024,768\n1e308,10,20,30\n",
         {},
         "",
         {readError + "Line 2 (1e308,10,20,30): The latitude 1e308 is out of range (-90 to 90)."}},
        {"latitude NaN",
         "1024,768\nNaN,1,1,1\n4,4,4,4\n",
         {},
         "",
         {readError + "Line 2 (NaN,1,1,1): The latitude NaN is not a number."}},
        {"longitude 400",
         "1024,768\n1,400,2,2\n",
         {},
         "",
         {readError + "Line 2 (1,400,2,2): The longitude 400 is out of range (-360 to 360)."}},
        {"longitude inf",
         "1024,768\n1,inf,2,2\n",
         {},
         "",
         {readError + "Line 2 (1,inf,2,2): The longitude inf is out of range (-360 to 360)."}},
        {"huge pixel",
         "1024,768\n1,2,99999999999,4\n",
         {},
         "",
         {readError + "Line 2 (1,2,99999999999,4): The pixel 99999999999,4 is no pixel of an "
                      "image (x and y whole numbers from 0)."}},
        {"negative pixel",
         "1024,768\n1,1,1,-1\n",
         {},
         "",
         {readError + "Line 2 (1,1,1,-1): The pixel 1,-1 is no pixel of an image (x and y "
                      "whole numbers from 0)."}},
        {"pixel not whole",
         "1024,768\n1,1,3.5,4\n",
         {},
         "",
         {readError + "Line 2 (1,1,3.5,4): The pixel 3.5,4 is no pixel of an image (x and y "
                      "whole numbers from 0)."}},
        {"pixel beyond the recorded size",
         "1024,768\n1,2,3,4\n5,6,1024,7\n",
         {},
         "",
         {readError + "Line 3 (5,6,1024,7): The pixel 1024,7 lies outside the image the list "
                      "was saved with (1024 x 768 pixels)."}},
        {"no size recorded, pixel beyond the picture",
         "0,0\n5,6,2000,7\n",
         {},
         "",
         {readError + "Line 2 (5,6,2000,7): The pixel 2000,7 lies outside the current image "
                      "(1024 x 768 pixels)."}},
        {"the same point twice",
         "1024,768\n1,2,3,4\n5,6,7,8\n1,2,3,4\n",
         {},
         "",
         {readError + "Line 4 (1,2,3,4): Sync List already contains this point: line 2 "
                      "(1,2,3,4), pixel 3,4."}},
        {"two points at one pixel",
         "1024,768\n1,2,3,4\n\n9, 8, 3, 4\n",
         {},
         "",
         {readError + "Line 4 (9, 8, 3, 4): Sync List contains another Sync Point with same "
                      "image x,y: line 2 (1,2,3,4), pixel 3,4."}},
        {"two pixels at one position",
         "1024,768\n1,2,3,4\n1,2,5,6\n",
         {},
         "",
         {readError + "Line 3 (1,2,5,6): Sync List contains another Sync Point with same map "
                      "lat,long: line 2 (1,2,3,4), pixel 3,4."}},
        {"empty file", "", {}, "", {readError + "The file is empty."}},
        {"blank lines only", Bom + "\n \t\n,\n", {}, "", {readError + "The file is empty."}},
        {"size line alone",
         Bom + "1024,768\n",
         {},
         "",
         {readError + "It holds no Sync Point after the image size on line 1."}},
        {"binary",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + "\n1,2,3,4\n",
         {},
         "",
         {readError + "The file is not a text file."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the sentinel before each row so that a refusal can be seen to keep it.
        frame->syncPoints = {{77, 77, 77, 77}};
        frame->syncPointCount = 1;
        // Marks the held point as saved, so the load asks no overwrite question and needs no
        // dialog answer.
        frame->CountSyncEdit(EditCount::Recorded);
        // Snapshot of the trace markers, which a refusal must leave unchanged.
        const std::string markers = Types(frame->traceList);
        // The loader reports success exactly for the rows that carry points.
        EXPECT_EQ(LoadBytes(c.bytes), !c.points.empty());
        // A file that is no list keeps the point held, and its markers.
        ExpectPoints(c.points);
        if (c.points.empty()) {
            EXPECT_EQ(Types(frame->traceList), markers);
        }
        // At most one warning per load; rows with an empty warning expect none.
        EXPECT_EQ(log.Warnings(),
                  c.warning.empty() ? std::vector<wxString>{} : std::vector<wxString>{c.warning});
        EXPECT_EQ(log.Errors(), c.errors);
        // Unsaved in neither case: a loaded list counts as saved, and a refusal keeps the recorded
        // state set above.
        EXPECT_FALSE(frame->syncUnsaved());
    }
}

// A list saved with a picture of another size: its points are scaled to the
// picture shown, pixel centres kept, and the message names both sizes; a list
// of another shape is used only when the user says so.
TEST_F(SyncListFixture, ListOfAnotherSizeIsScaledToThePicture)
{
    // The picture is 1024 x 512; each list below records another size and is scaled or refused
    // against it.
    StartSync(Blank(1024, 512));
    const wxString path = folder.Path("in.txt");
    // The size warning differs only in the size the list records.
    const auto scaled = [](const char* listed) {
        return wxString("Warning: Current Image dimensions do not match the dimensions of\nthe "
                        "image used when saving the Sync Point List file.\n\nImage: 1024 x 512 "
                        "pixels\nSync Point List: ") +
               listed + " pixels\n\nThe Sync Points have been scaled to the current image.";
    };
    // Asked instead of the size warning when the width and height ratios differ, as for the 2048 x
    // 768 crop.
    const wxString shape = "Warning: The shape of the current image differs from the shape of\nthe "
                           "image used when saving the Sync Point List file.\n\nImage: 1024 x 512 "
                           "pixels\nSync Point List: 2048 x 768 pixels\n\nSo the current image is "
                           "not a resized copy of that image, unless it was stretched: a cropped or "
                           "extended image does not fit the Sync Points scaled to it.\n\nDo you "
                           "want to use the Sync Points scaled to the current image, or start "
                           "without them?";
    // The points are the expected pixels after scaling, not the ones in the file.
    struct Case
    {
        const char* name;
        std::string bytes;
        int answer; // to the shape question; 0: none asked
        std::vector<SyncPoint> points;
        wxString warning;
        wxString error;
    } cases[] = {
        {"half size", "2048,1024\n1,2,0,0\n3,4,2047,1023\n5,6,11,9\n", 0,
         {{1, 2, 0, 0}, {3, 4, 1023, 511}, {5, 6, 5, 4}}, scaled("2048 x 1024"), ""},
        {"one pixel of rounding is the same shape", "2048,1023\n1,2,1024,512\n", 0,
         {{1, 2, 512, 256}}, scaled("2048 x 1023"), ""},
        {"twice the size", "512,256\n1,2,0,0\n3,4,511,255\n5,6,100,50\n", 0,
         {{1, 2, 1, 1}, {3, 4, 1023, 511}, {5, 6, 201, 101}}, scaled("512 x 256"), ""},
        {"a crop, scaled", "2048,768\n1,2,0,0\n3,4,2047,767\n", wxID_YES,
         {{1, 2, 0, 0}, {3, 4, 1023, 511}}, "", ""},
        {"a crop, started without", "2048,768\n1,2,0,0\n", wxID_NO, {}, "", ""},
        {"two pixels scaled to one", "2048,1024\n1,2,10,10\n3,4,11,11\n", 0, {}, "",
         "Line 3 (3,4,11,11): Sync List contains another Sync Point with same image x,y: line 2 "
         "(1,2,10,10), pixel 5,5."},
    };
    // Traced with pixel centres kept, x becomes (x + 0.5) × scale − 0.5, rounded: at half size 11
    // gives 5.25, hence 5, and 2047 gives 1023.25, hence 1023; at twice the size 100 gives 200.5,
    // hence 201.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame->syncPoints = {{77, 77, 77, 77}};
        frame->syncPointCount = 1;
        dialogs.asked.clear();
        // An answer is queued only when the shape question is expected, so an unexpected question
        // meets no answer.
        if (c.answer)
            dialogs.Box(c.answer);
        // "Started without" counts as a failed load, which is why that row lists no points.
        EXPECT_EQ(LoadBytes(c.bytes), !c.points.empty());
        if (c.answer) {
            ASSERT_EQ(dialogs.asked.size(), 1u);
            EXPECT_EQ(dialogs.asked[0].message, shape);
            EXPECT_EQ(dialogs.asked[0].yesLabel, "Use &Scaled Sync Points");
            EXPECT_EQ(dialogs.asked[0].noLabel, "Start &Without Them");
            // No is the default, so Return starts without the scaled points.
            EXPECT_TRUE(dialogs.asked[0].style & wxNO_DEFAULT);
        } else {
            EXPECT_TRUE(dialogs.asked.empty());
        }
        // For the "started without" row this checks that the sentinel point survives.
        ExpectPoints(c.points);
        // The question says it all; a refused list warns of nothing.
        EXPECT_EQ(log.Warnings(),
                  c.warning.empty() ? std::vector<wxString>{} : std::vector<wxString>{c.warning});
        // In the last row 10 and 11 both scale to pixel 5 (4.75 and 5.25 rounded), so the second
        // line duplicates the first one's pixel and the whole list is refused.
        EXPECT_EQ(log.Errors(), c.error.empty() ? std::vector<wxString>{}
                                                : std::vector<wxString>{"Error Reading from File:\n" +
                                                                        path + "\n" + c.error});
    }
}

// A read that fails gives the system's reason, not a shorter or empty list.
TEST_F(SyncListFixture, ReadErrorIsReported)
{
    // Started on a 1024 x 768 picture so the loader is allowed to run.
    StartSync(Blank(1024, 768));
    frame->syncPoints = {{77, 77, 77, 77}};
    // The process's own memory reads from address 0: the read fails (EIO).
    const wxString path = "/proc/self/mem";
    choosers.Choose(path);
    // The loader must fail outright rather than load what little it read.
    EXPECT_FALSE(frame->LoadSyncPoints());
    // The message is built by the same helper as the write failures, with the system's EIO reason.
    EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage("Error Reading from File:",
                                                                     path, EIO)});
    // The held point is untouched by the failed read.
    ASSERT_EQ(frame->syncPoints.size(), 1u);
    EXPECT_EQ(frame->syncPoints[0].lat, 77);
}

TEST_F(SyncListFixture, PointsReplacedOnlyByAListThatWasRead)
{
    // The map type and view latitude are set so the test can show that a later list load keeps
    // them.
    StartSync(FixturePicture());
    frame->syncSettings.mapType = SyncMapType::Mercator;
    frame->syncSettings.viewLat = 12;
    AddSync(250, 125, 45, -90);
    AddSync(750, 375, -45, 90);
    AddSync(500, 100, 54, 0);
    // Fitted directly, so a valid fit is in force while the points themselves stay unsaved.
    frame->syncSettings.CalcSync(frame->syncPoints);
    ASSERT_TRUE(frame->syncSettings.valid);
    const std::vector<SyncPoint> held = frame->syncPoints;
    const std::string markers = Types(frame->traceList);
    const std::string pixelMarkers = Types(frame->imagePointList);
    // Each sync point adds a pair of marker records, so three points give six.
    ASSERT_EQ(markers, "MBMBMB");

    // Unsaved points: the question comes first; No keeps everything.
    dialogs.Box(wxID_NO);
    // With unsaved points the overwrite question comes before any chooser; No stops the load.
    Button(ID_BUTTON_LOAD_LIST);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].title, "Please confirm");
    EXPECT_EQ(dialogs.asked[0].message,
              "Current Sync project contains unsaved Sync Points. Do you want to Overwrite these?");
    // A question box, unlike the warning-style boxes of other prompts.
    EXPECT_TRUE(dialogs.asked[0].style & wxICON_QUESTION);
    EXPECT_EQ(frame->syncPoints.size(), 3u);
    EXPECT_TRUE(frame->syncSettings.valid);

    const wxString picture = folder.Path("map.png");
    ASSERT_TRUE(FixturePicture().SaveFile(picture, wxBITMAP_TYPE_PNG));
    const wxString empty = folder.Path("empty.txt");
    const wxString good = folder.Path("good.txt");
    ASSERT_TRUE(WriteFileBytes(empty, ""));
    // The only list in the table that loads.
    ASSERT_TRUE(WriteFileBytes(good, "1000,500\n10,20,30,40\n"));
    const wxString readError = "Error Reading from File:\n";
    struct Case
    {
        const char* name;
        wxString path; // empty: the chooser is cancelled
        wxString error;
    } cases[] = {
        {"cancel", "", ""},
        {"picture", picture, readError + picture + "\nThe file is not a text file."},
        {"empty file", empty, readError + empty + "\nThe file is empty."},
        {"good list", good, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the good list replaces anything; cancel, picture and empty file must all keep the
        // held state.
        const bool loads = c.path == good;
        // Queued every time, because after each refusal the points are still unsaved and the
        // question is asked again.
        dialogs.Box(wxID_YES); // overwrite the unsaved points
        if (c.path.empty())
            choosers.Cancel();
        else
            choosers.Choose(c.path);
        log.Clear();
        Button(ID_BUTTON_LOAD_LIST);
        // Lets events posted by the button's handler run before the checks.
        PumpEvents();
        EXPECT_EQ(log.Errors(),
                  c.error.empty() ? std::vector<wxString>{} : std::vector<wxString>{c.error});
        if (!loads) {
            ASSERT_EQ(frame->syncPoints.size(), held.size());
            for (size_t i = 0; i < held.size(); ++i)
                EXPECT_EQ(frame->syncPoints[i].lat, held[i].lat);
            // A refused or cancelled load keeps the unsaved state, the count, both marker lists
            // and the fit.
            EXPECT_TRUE(frame->syncUnsaved()) << "still unsaved";
            EXPECT_EQ(frame->syncCountField->GetValue(), "3");
            EXPECT_EQ(Types(frame->traceList), markers);
            EXPECT_EQ(Types(frame->imagePointList), pixelMarkers);
            EXPECT_TRUE(frame->syncSettings.valid) << "the fit in force stays";
            continue;
        }
        // The new markers follow the old ones; the fit is dropped.
        EXPECT_EQ(log.Statuses().back(), "Loaded new Sync Points list from file");
        ASSERT_EQ(frame->syncPoints.size(), 1u);
        EXPECT_EQ(frame->syncPoints[0].lat, 10);
        EXPECT_FALSE(frame->syncUnsaved());
        EXPECT_EQ(frame->syncCountField->GetValue(), "1");
        // The new point's markers are appended after the old ones, which stay in the trace list.
        EXPECT_EQ(Types(frame->traceList), markers + "MB");
        EXPECT_EQ(LastReal(frame->traceList)->lat, 10);
        // Image points keep the pixel y in lat and x in lon: the line "10,20,30,40" gives lat 40
        // and lon 30.
        EXPECT_EQ(LastReal(frame->imagePointList)->lat, 40);
        EXPECT_EQ(LastReal(frame->imagePointList)->lon, 30);
        // A new list drops the fit but keeps the map type and view latitude set above.
        EXPECT_FALSE(frame->syncSettings.valid);
        EXPECT_FALSE(frame->syncSettings.unsaved);
        EXPECT_EQ(frame->syncSettings.mapType, SyncMapType::Mercator);
        EXPECT_EQ(frame->syncSettings.viewLat, 12);
    }

    // Saved points, unsaved fit: no question, the fit is dropped.
    frame->syncSettings.CalcSync({{45, -90, 250, 125}, {-45, 90, 750, 375}, {54, 0, 500, 100}});
    // The points are saved after the good load but the fit is new, so the load asks no question
    // and no dialog answer is queued.
    choosers.Choose(good);
    Command(ID_MENU_LOAD_SYNC_POINTS);
    EXPECT_FALSE(frame->syncSettings.valid);
}

TEST_F(SyncListFixture, CommandsOnlyInSyncModeWithAPicture)
{
    // In Trace mode neither command reaches a chooser, even with a picture shown and a point held.
    frame->DoModeChange(TraceMode);
    PumpEvents();
    ShowBackground(Blank(10, 10));
    frame->syncPoints = {{1, 2, 3, 4}};
    Command(ID_MENU_SAVE_SYNC_POINTS);
    Command(ID_MENU_LOAD_SYNC_POINTS);
    EXPECT_TRUE(choosers.requests().empty());

    StartSync(Blank(10, 10));
    // In Sync mode with no points, saving still opens no chooser.
    Command(ID_MENU_SAVE_SYNC_POINTS); // no sync points
    EXPECT_TRUE(choosers.requests().empty());
    frame->syncPoints = {{1, 2, 3, 4}};
    choosers.Choose(folder.Path("out.txt"));
    Button(ID_BUTTON_SAVE_LIST);
    EXPECT_EQ(log.Statuses().back(), "Saved Sync Points list to file");
    EXPECT_TRUE(wxFileExists(folder.Path("out.txt")));
    // A cancelled chooser writes nothing and reports no save.
    choosers.Cancel();
    log.Clear();
    Button(ID_BUTTON_SAVE_LIST);
    for (const wxString& status : log.Statuses())
        EXPECT_NE(status, "Saved Sync Points list to file");
}

TEST_F(SyncListFixture, FailedWriteLeavesTheOldFileAndThePointsUnsaved)
{
    StartSync(Blank(1024, 768));
    const wxString path = folder.Path("list.txt");
    ASSERT_TRUE(WriteFileBytes(path, "old contents\n"));
    frame->syncPoints = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    frame->CountSyncEdit(EditCount::Rewritten);
    // Two failures: the write stops after 10 bytes and is reported with the full-disk reason, or
    // the write succeeds and the final rename fails, reported with the rename reason.
    for (const auto& [afterBytes, atCommit] : {std::pair<long long, bool>{10, false}, {-1, true}}) {
        ScopedSaveFailure failure(afterBytes, atCommit);
        // The file exists, so the overwrite question must be answered before the write is
        // attempted.
        dialogs.Box(wxID_YES);
        choosers.Choose(path);
        log.Clear();
        EXPECT_FALSE(frame->SaveSyncPoints());
        EXPECT_EQ(log.Errors(), std::vector<wxString>{SaveFailureMessage(
                                    "Error Writing to File:", path,
                                    atCommit ? FailedRenameReason() : FullDiskReason())});
        // Either way the old contents stay byte for byte.
        EXPECT_EQ(ReadFileBytes(path), "old contents\n");
        EXPECT_TRUE(frame->syncUnsaved());
    }
    // A folder that is gone cannot be opened.
    choosers.Choose(folder.Path("gone/list.txt"));
    log.Clear();
    // The folder is gone, so opening the file fails and the points stay unsaved.
    EXPECT_FALSE(frame->SaveSyncPoints());
    EXPECT_TRUE(frame->syncUnsaved());
}

// Saving a sync-point list onto the file it was loaded from or saved to after
// another program changed it: the question says so, Don't Save is its
// default and the file is kept.
TEST_F(SyncListFixture, SaveOverAListChangedOnDisk)
{
    // A picture name is given so the saver can form its default file name.
    StartSync(Blank(1024, 768), folder.Path("Old map.jpg"));
    const wxString path = folder.Path("list.txt");
    const std::string original = Bom + "1024,768\n-33.5,151.25,512,384\n";
    for (const DiskChangeCase& c : DiskChangeCases()) {
        SCOPED_TRACE(c.what);
        // Restores the original bytes, since the previous case changed them on disk.
        ASSERT_TRUE(WriteFileBytes(path, original));
        choosers.Choose(path);
        // Loading records this file as the one the points came from, so a later save onto it is
        // compared with what was read.
        ASSERT_TRUE(frame->LoadSyncPoints());
        // In these cases the program itself writes the file before the outside change, so the
        // comparison is with that write.
        if (c.savedFirst) {
            dialogs.Box(wxID_YES);
            choosers.Choose(path);
            ASSERT_TRUE(frame->SaveSyncPoints());
        }
        ChangeOnDisk(path, c.change);
        // The shared helper saves onto the changed file and checks the question, its Don't Save
        // default and the kept file.
        ExpectDefaultSaveOver(path, c.since, dialogs, choosers,
                              [&] { return frame->SaveSyncPoints(); });
    }
}
