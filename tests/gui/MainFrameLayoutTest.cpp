// The main window's layout: coordinate fields (format, reading back, whatever
// the locale), which fields can be typed into, minimum sizes, the arrow
// pictures and a screenshot at 1280 x 800.
#include "CircleDialog.h"
#include "DialogMakers.h"
#include "DisplayWatch.h"
#include "LabelDlg.h"
#include "MainFrameTestSupport.h"
#include "MainFrameTraceSupport.h"
#include "NativeToolkit.h"
#include "Preferences.h"
#include "ProgramRunSupport.h"
#include "ShownModalSupport.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
class MainFrameLayout : public MainFrameTest
{
};

// Switches the C library's locale while it lives; empty() when not installed.
class ScopedCLocale
{
public:
    explicit ScopedCLocale(const char* name)
        : previous(std::setlocale(LC_ALL, nullptr)), ok(std::setlocale(LC_ALL, name) != nullptr)
    {
    }
    ~ScopedCLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    bool installed() const { return ok; }

private:
    std::string previous;
    bool ok;
};
// What a user would not see whole: a shown control reaching out of its
// parent's client area, a button or label smaller than its text needs, a
// field or panel smaller than its minimum.
void CollectCutControls(wxWindow* parent, std::vector<std::string>& cut)
{
    const wxSize room = parent->GetClientSize();
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        const wxRect r = child->GetRect();
        const wxSize best = child->GetBestSize();
        const wxSize least = child->GetMinSize();
        const std::string name =
            std::string(wxString(child->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
            std::string(child->GetLabel().utf8_str()) + "\" at " + std::to_string(r.x) + "," +
            std::to_string(r.y) + " " + std::to_string(r.width) + "x" + std::to_string(r.height);
        if (r.x < 0 || r.y < 0 || r.GetRight() >= room.x || r.GetBottom() >= room.y)
            cut.push_back(name + " outside its parent's " + std::to_string(room.x) + "x" +
                          std::to_string(room.y));
        if ((dynamic_cast<wxButton*>(child) || dynamic_cast<wxStaticText*>(child)) &&
            (r.width < best.x || r.height < best.y))
            cut.push_back(name + " smaller than its best " + std::to_string(best.x) + "x" +
                          std::to_string(best.y));
        // A label touching its button's border looks cut.
        if (dynamic_cast<wxButton*>(child) && !child->GetLabel().empty() &&
            r.width < child->GetTextExtent(child->GetLabel()).x + 6)
            cut.push_back(name + " with no room beside its label");
        if ((least.x > 0 && r.width < least.x) || (least.y > 0 && r.height < least.y))
            cut.push_back(name + " smaller than its minimum " + std::to_string(least.x) + "x" +
                          std::to_string(least.y));
        CollectCutControls(child, cut);
    }
}

std::vector<std::string> CutControls(MainFrame* frame)
{
    std::vector<std::string> cut;
    const wxRect splitter = frame->splitter->GetRect();
    if (splitter.GetRight() >= frame->GetClientSize().x)
        cut.push_back("the splitter is wider than the window");
    CollectCutControls(frame->splitter, cut);
    CollectCutControls(frame->toolBar, cut);
    return cut;
}

class MainFrameLayoutModes : public FrameFixture
{
};
} // namespace

TEST_F(MainFrameLayout, CoordinateFieldsFormatAndReadBackWithAFullStop)
{
    for (const char* locale : {"C.UTF-8", "de_DE.UTF-8"}) {
        ScopedCLocale scoped(locale);
        if (!scoped.installed()) {
            ADD_FAILURE() << locale << " is not installed";
            continue;
        }
        SCOPED_TRACE(locale);
        MainFrame* w = Make();
        w->currentLat = 12.345678901;
        w->currentLon = 10.0;
        w->currentX = 640;
        w->currentY = 25;
        w->syncPointCount = 3;
        ASSERT_TRUE(w->TransferDataToWindow());
        EXPECT_EQ(w->latField->GetValue(), "12.345679");
        EXPECT_EQ(w->lonField->GetValue(), "10");
        EXPECT_EQ(w->xField->GetValue(), "640");
        EXPECT_EQ(w->yField->GetValue(), "25");
        EXPECT_EQ(w->syncCountField->GetValue(), "3");

        w->latField->ChangeValue("-33.8675");
        w->lonField->ChangeValue("151.207");
        w->TransferDataFromWindow();
        EXPECT_EQ(w->currentLat, -33.8675);
        EXPECT_EQ(w->currentLon, 151.207);
        // A comma is the decimal point; a thousands separator is no number.
        w->latField->ChangeValue("1,5");
        w->TransferDataFromWindow();
        EXPECT_EQ(w->currentLat, 1.5);
        w->latField->ChangeValue("1.000,5");
        w->TransferDataFromWindow();
        EXPECT_EQ(w->currentLat, 1.5);
    }
}

TEST_F(MainFrameLayout, FieldsSizesAndPictures)
{
    MainFrame* w = Make();
    w->Show();
    PumpEvents();
    EXPECT_TRUE(w->latField->IsEditable());
    EXPECT_TRUE(w->lonField->IsEditable());
    EXPECT_FALSE(w->xField->IsEditable());
    EXPECT_FALSE(w->yField->IsEditable());
    EXPECT_FALSE(w->syncCountField->IsEditable());
    EXPECT_EQ(w->syncCountField->GetValue(), "0");
    // (The narrowed image side may squeeze the y field; its minimum holds.)
    for (wxTextCtrl* field : {w->latField, w->lonField, w->xField, w->yField}) {
        EXPECT_GE(field->GetMinSize().x, 70);
        // A whole coordinate fits (GTK spends room on the frame of a field).
        EXPECT_GE(field->GetMinSize().x,
                  field->GetSizeFromTextSize(field->GetTextExtent("333.00000")).x);
        if (field != w->yField) {
            EXPECT_EQ(field->GetSize().x, field->GetMinSize().x);
        }
    }
    EXPECT_GE(w->mapPanel->GetSize().x, 400);
    EXPECT_GE(w->mapPanel->GetSize().y, 400);
    EXPECT_EQ(w->mapPanel->GetMinSize(), wxSize(400, 400));
    EXPECT_EQ(w->imagePanel->GetMinSize(), wxSize(400, 400));
    EXPECT_EQ(w->splitter->GetMinimumPaneSize(), 300);
    EXPECT_EQ(w->splitter->GetSashGravity(), 1.0);
    EXPECT_EQ(w->splitter->GetWindow1(), w->mapSidePanel);
    EXPECT_EQ(w->splitter->GetWindow2(), w->imageSidePanel);
    EXPECT_TRUE(w->mapPanel->HasFlag(wxBORDER_SUNKEN));

    // Widening the window widens only the map side.
    const int imageWidth = w->imageSidePanel->GetSize().x;
    const int mapWidth = w->mapSidePanel->GetSize().x;
    w->SetSize(w->GetSize() + wxSize(150, 0));
    PumpEvents();
    EXPECT_EQ(w->imageSidePanel->GetSize().x, imageWidth);
    EXPECT_EQ(w->mapSidePanel->GetSize().x, mapWidth + 150);

    for (wxButton* plus :
         {w->mapZoomInButton, w->mapZoomOutButton, w->imageZoomInButton, w->imageZoomOutButton})
        EXPECT_EQ(plus->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(w->mapZoomInButton->GetLabel(), "+");
    EXPECT_EQ(w->imageZoomOutButton->GetLabel(), "-");
    for (wxButton* arrow :
         {w->mapLeftButton, w->mapUpButton, w->mapDownButton, w->mapRightButton, w->imageLeftButton,
          w->imageUpButton, w->imageDownButton, w->imageRightButton}) {
        EXPECT_TRUE(arrow->GetBitmapLabel().IsOk()) << "arrow pictures are built in";
        EXPECT_GE(arrow->GetSize().x, 15);
        EXPECT_GE(arrow->GetSize().y, 15);
    }
    const wxStaticBox* world = wxDynamicCast(w->latLabel->GetParent(), wxStaticBox);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->GetLabel(), "World Coordinates:");
    EXPECT_EQ(world->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_NE(w->latLabel->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    const wxStaticBox* image = wxDynamicCast(w->xLabel->GetParent(), wxStaticBox);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetLabel(), "Image Coordinates:");
    EXPECT_EQ(w->loadListButton->GetLabel(), "Load List");
    EXPECT_EQ(w->saveListButton->GetLabel(), "Save List");
    EXPECT_EQ(w->syncCountLabel->GetLabel(), "Sync Points:");
}

TEST_F(MainFrameLayout, HiddenSyncControlsKeepTheirRoom)
{
    MainFrame* w = Make();
    w->Show();
    PumpEvents();
    // A narrow map side puts the sync controls on a second line, a wide one
    // beside the coordinates; hidden outside Sync mode or shown in it, they
    // keep their place.
    const struct
    {
        int width;
        bool oneLine;
    } widths[] = {{w->GetMinSize().x, false}, {1800, true}};
    for (const auto& c : widths) {
        SCOPED_TRACE(c.width);
        w->SetSize(c.width, w->GetSize().y);
        PumpEvents();
        w->DoModeChange(TraceMode);
        PumpEvents();
        EXPECT_FALSE(w->saveListButton->IsShown());
        const wxRect hiddenRoom = w->saveListButton->GetRect();
        const int mapTop = w->mapPanel->GetRect().y;
        const wxRect add = w->addSyncPointButton->GetRect();
        EXPECT_GE(hiddenRoom.width, w->saveListButton->GetBestSize().x);
        if (c.oneLine) {
            EXPECT_GT(hiddenRoom.GetLeft(), add.GetRight());
            EXPECT_LT(hiddenRoom.GetTop(), add.GetBottom());
        } else {
            EXPECT_GT(hiddenRoom.GetTop(), add.GetBottom());
        }
        w->DoModeChange(SyncMode);
        PumpEvents();
        EXPECT_TRUE(w->saveListButton->IsShown());
        EXPECT_EQ(w->saveListButton->GetRect(), hiddenRoom) << "the row does not change";
        EXPECT_EQ(w->mapPanel->GetRect().y, mapTop) << "nor the map below it";
    }
}

TEST_F(MainFrameLayout, ScreenshotAt1280x800)
{
    MainFrame* w = Make();
    w->maximised = false;
    w->Show();
    w->SetSize(wxRect(0, 0, 1280, 800));
    PumpEvents();
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(20);
        PumpEvents();
    }
    EXPECT_TRUE(SaveWindowPng(w, ScreenshotPath("main-window-1280x800")));

    // The arrow buttons show while a panel is zoomed: their pictures.
    for (wxButton* arrow :
         {w->mapLeftButton, w->mapUpButton, w->mapDownButton, w->mapRightButton, w->imageLeftButton,
          w->imageUpButton, w->imageDownButton, w->imageRightButton})
        arrow->Show();
    w->mapSidePanel->Layout();
    w->imageSidePanel->Layout();
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(20);
        PumpEvents();
    }
    EXPECT_TRUE(SaveWindowPng(w, ScreenshotPath("main-window-arrows")));
}

TEST_F(MainFrameLayoutModes, EveryControlWholeAt1280x800AndAtTheMinimumInEveryMode)
{
    const wxSize least = frame->GetMinSize();
    // Room on a 1280 x 800 screen for a title bar and a desktop panel.
    EXPECT_LE(least.x, 1280);
    EXPECT_LE(least.y, 740);
    const struct
    {
        const char* name;
        int mode;
        bool picture; // loaded and zoomed in, so the arrows show
    } cases[] = {{"map-only", MapOnlyMode, false},
                 {"sync", SyncMode, false},
                 {"trace", TraceMode, false},
                 {"sync-picture", SyncMode, true}};
    // Each mode entered at 1280 x 800 and at the minimum, and the window
    // shrunk from one to the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const wxSize size : {wxSize(1280, 800), least}) {
            SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
            frame->SetSize(wxRect(wxPoint(0, 0), size));
            WaitUntil([&] { return frame->GetSize() == size; }, 3000);
            PumpEvents();
            EXPECT_EQ(frame->GetSize(), size);
            for (const std::string& control : CutControls(frame))
                ADD_FAILURE() << "after the resize: " << control;

            frame->DoModeChange(c.mode);
            PumpEvents();
            if (c.picture) {
                ShowBackground(FixturePicture());
                PressImage(500, 250, true);
                ASSERT_TRUE(frame->imageZoomed);
                frame->syncPointCount = 1234;
                frame->TransferDataToWindow();
                PumpEvents();
            }
            for (const std::string& control : CutControls(frame))
                ADD_FAILURE() << control;
            if (c.mode != MapOnlyMode) {
                EXPECT_NEAR(frame->splitter->GetSashPosition(),
                            frame->splitter->GetClientSize().x / 2, 5)
                    << "the middle";
            }
            Refresh();
            for (int i = 0; i < 20; ++i) {
                wxMilliSleep(20);
                PumpEvents();
            }
            SaveWindowPng(frame, ScreenshotPath(wxString("layout-") + c.name +
                                                (size == least ? "-minimum" : "")));
        }
    }
}

TEST_F(MainFrameLayout, FieldsShowTheirWidestValuesWhole)
{
    MainFrame* w = Make();
    w->Show();
    PumpEvents();
    w->currentLat = -89.999999;
    w->currentLon = -359.999999;
    w->currentX = INT_MIN;
    w->currentY = INT_MIN;
    w->syncPointCount = 8888;
    ASSERT_TRUE(w->TransferDataToWindow());
    const struct
    {
        wxTextCtrl* field;
        const char* text;
    } cases[] = {{w->latField, "-89.999999"},
                 {w->lonField, "-359.999999"},
                 {w->xField, "-2147483648"},
                 {w->yField, "-2147483648"},
                 {w->syncCountField, "8888"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.field->GetValue(), c.text);
        EXPECT_GE(c.field->GetSize().x,
                  c.field->GetSizeFromTextSize(c.field->GetTextExtent(c.text)).x);
    }
}

TEST_F(MainFrameLayoutModes, PanelButtonsFollowTheirRulesWhenTheWindowIsIdle)
{
    const struct
    {
        int mode;
        bool picture;
        int x, y;
        size_t count;
        bool add, load, save, finalize;
    } cases[] = {
        {MapOnlyMode, false, 0, 0, 0, true, false, false, false},
        {TraceMode, false, 0, 0, 0, true, false, false, false},
        {SyncMode, false, 5, 5, 0, false, false, false, false},
        {SyncMode, true, 0, 0, 0, false, true, false, false},
        {SyncMode, true, 0, 7, 0, true, true, false, false},
        {SyncMode, true, 7, 0, 1, true, true, true, false},
        {SyncMode, true, 7, 7, 2, true, true, true, false},
        {SyncMode, true, 7, 7, 3, true, true, true, true},
        {SyncMode, false, 0, 0, 3, false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.picture ? " with a picture " : " ") << c.x
                                        << "," << c.y << " count " << c.count);
        frame->DoModeChange(c.mode);
        PumpEvents();
        if (c.picture)
            ShowBackground(FixturePicture());
        frame->currentX = c.x;
        frame->currentY = c.y;
        frame->syncPointCount = c.count;
        // What the toolkit does once the window has nothing else to do.
        wxTheApp->ProcessIdle();
        EXPECT_EQ(frame->addSyncPointButton->IsEnabled(), c.add);
        EXPECT_EQ(frame->loadListButton->IsEnabled(), c.load);
        EXPECT_EQ(frame->saveListButton->IsEnabled(), c.save);
        EXPECT_EQ(frame->finalizeButton->IsEnabled(), c.finalize);
        frame->UnloadImage();
    }
}

// ---- Under a window manager (title bars, frame extents, maximising), as a
// user starts the program.

namespace {
class MainFrameLayoutUnderWindowManager : public MainFrameTest
{
protected:
    void SetUp() override
    {
        if (!std::getenv("POINTRY_WINDOW_MANAGER"))
            GTEST_SKIP() << "runs on a display with a window manager (POINTRY_WINDOW_MANAGER)";
        MainFrameTest::SetUp();
    }
    void StorePreferences(const std::string& text)
    {
        const wxFileName file = PreferencesFile();
        ASSERT_TRUE(wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
        ASSERT_TRUE(WriteFileBytes(file.GetFullPath(), text));
    }
    // Shows the window as the program does and waits until the window
    // manager has placed it (and maximised it when asked to).
    MainFrame* ShowAsAtStart()
    {
        MainFrame* w = Make();
        const bool maximise = w->maximised;
        w->Show();
        EXPECT_TRUE(
            WaitUntil([&] { return w->IsShownOnScreen() && w->IsMaximized() == maximise; }, 5000));
        Settle(w);
        return w;
    }
    // Lets the window manager's and the toolkit's size changes run out.
    static void Settle(wxWindow* w)
    {
        EXPECT_TRUE(display::AwaitWindowManager(w)) << "the window manager never placed the window";
    }
    static void ExpectTheLayoutWhole(MainFrame* w)
    {
        const wxSize size = w->GetSize();
        const wxSize least = w->GetMinSize();
        EXPECT_GE(size.x, least.x);
        EXPECT_GE(size.y, least.y);
        for (wxWindow* panel :
             {static_cast<wxWindow*>(w->mapPanel), static_cast<wxWindow*>(w->imagePanel)}) {
            EXPECT_GE(panel->GetSize().x, 400);
            EXPECT_GE(panel->GetSize().y, 400);
        }
        for (const std::string& control : CutControls(w))
            ADD_FAILURE() << control;
    }
};
} // namespace

TEST_F(MainFrameLayoutUnderWindowManager, FirstRunWindowUnMaximisedHoldsItsLayout)
{
    // No preferences yet: the window starts maximised.
    MainFrame* w = ShowAsAtStart();
    EXPECT_TRUE(w->IsMaximized());
    w->Maximize(false);
    ASSERT_TRUE(WaitUntil([&] { return !w->IsMaximized(); }, 5000));
    Settle(w);
    SCOPED_TRACE(testing::Message()
                 << "un-maximised " << w->GetSize().x << "x" << w->GetSize().y << ", minimum "
                 << w->GetMinSize().x << "x" << w->GetMinSize().y);
    ExpectTheLayoutWhole(w);
    SaveWindowPng(w, ScreenshotPath("first-run-unmaximised"));

    // The minimum itself holds the layout, in every mode.
    for (const int mode : {int(SyncMode), int(TraceMode), int(MapOnlyMode)}) {
        SCOPED_TRACE(ProgramModeNames[mode]);
        w->DoModeChange(mode);
        w->SetSize(w->GetMinSize());
        Settle(w);
        EXPECT_EQ(w->GetSize(), w->GetMinSize());
        ExpectTheLayoutWhole(w);
    }
}

TEST_F(MainFrameLayoutUnderWindowManager, SavedSizeBelowTheMinimumIsNotRestored)
{
    StorePreferences("[INIT]\nMAX=0\nLAST_X=300\nLAST_Y=200\n");
    MainFrame* w = ShowAsAtStart();
    EXPECT_FALSE(w->IsMaximized());
    ExpectTheLayoutWhole(w);
}

// wxGTK defers only the first show of a process's first frame until the
// window manager has told the frame's extents, which is when GTK complained:
// this suite runs in a process of its own (CTest runs each suite so) and
// shows the first frame there.
class MainFrameStartUnderWindowManager : public MainFrameLayoutUnderWindowManager
{
};

TEST_F(MainFrameStartUnderWindowManager, StartAndModeChangesWriteNoToolkitMessages)
{
    ScopedStderrCapture capture;
    MainFrame* w = ShowAsAtStart();
    // Every mode through the toolbar's choice, from every other.
    for (const int mode : {SyncMode, TraceMode, MapOnlyMode, TraceMode, SyncMode, MapOnlyMode}) {
        w->modeChoice->SetSelection(mode);
        wxCommandEvent choice(wxEVT_CHOICE, ID_MODE_CHOICE);
        choice.SetEventObject(w->modeChoice);
        choice.SetInt(mode);
        w->modeChoice->GetEventHandler()->ProcessEvent(choice);
        Settle(w);
        EXPECT_EQ(w->programMode, mode);
    }
    // And back to a window of its own size.
    w->Maximize(false);
    Settle(w);
    const std::string written = capture.Finish();
    for (const std::string& line : ToolkitLines(written))
        ADD_FAILURE() << line;
}

namespace {
// The window's X id, for xprop.
std::string XidOf(wxWindow* w)
{
    void* window = native::gtk_widget_get_window(w->GetHandle());
    return window ? std::to_string(native::gdk_x11_window_get_xid(window)) : std::string();
}

// The window's outer rectangle as the X server and the window manager have
// it, once the window manager has answered all that was asked of it.
wxRect SettledOuterRect(wxWindow* w)
{
    EXPECT_TRUE(display::AwaitWindowManager(w)) << "the window manager never placed the window";
    return display::OuterRect(w);
}

std::string Text(const wxRect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// A desktop panel along one edge of the screen, as a taskbar or a side
// panel: a window of the dock kind whose strut the window manager keeps out
// of the work area. Gone again, with its strut, when it is destroyed.
class DeskPanel
{
public:
    enum Edge
    {
        kLeft,
        kBottom,
        kRight
    };
    DeskPanel(Edge edge, int thickness)
    {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        const wxRect before = wxDisplay(0u).GetClientArea();
        const wxRect place =
            edge == kLeft ? wxRect(screen.x, screen.y, thickness, screen.height)
            : edge == kRight
                ? wxRect(screen.GetRight() + 1 - thickness, screen.y, thickness, screen.height)
                : wxRect(screen.x, screen.GetBottom() + 1 - thickness, screen.width, thickness);
        window = new wxFrame(nullptr, wxID_ANY, "desk panel", place.GetPosition(), place.GetSize(),
                             wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        constexpr int kDockHint = 6; // GDK_WINDOW_TYPE_HINT_DOCK
        native::gtk_window_set_type_hint(window->GetHandle(), kDockHint);
        window->Show();
        if (!WaitUntil([this] { return window->IsShownOnScreen() && !XidOf(window).empty(); },
                       5000))
            return;
        // left, right, top, bottom, then each strut's start and end.
        long strut[12] = {};
        if (edge == kLeft) {
            strut[0] = thickness;
            strut[5] = screen.GetBottom();
        } else if (edge == kRight) {
            strut[1] = thickness;
            strut[7] = screen.GetBottom();
        } else {
            strut[3] = thickness;
            strut[11] = screen.GetRight();
        }
        std::string values;
        for (long v : strut)
            values += (values.empty() ? "" : ",") + std::to_string(v);
        RunCommand("xprop -id " + XidOf(window) +
                   " -f _NET_WM_STRUT_PARTIAL 32c -set _NET_WM_STRUT_PARTIAL " + values);
        ready = WaitUntil(
            [&] {
                PumpEvents();
                return wxDisplay(0u).GetClientArea() != before;
            },
            5000);
    }
    ~DeskPanel()
    {
        const wxRect screen = wxDisplay(0u).GetGeometry();
        window->Destroy();
        PumpEvents();
        WaitUntil([&] { return wxDisplay(0u).GetClientArea().GetSize() == screen.GetSize(); },
                  5000);
    }
    DeskPanel(const DeskPanel&) = delete;
    DeskPanel& operator=(const DeskPanel&) = delete;
    // The window manager has taken the panel's room from the work area.
    bool Ready() const { return ready; }

private:
    wxFrame* window = nullptr;
    bool ready = false;
};

// Run once on each screen of the test set-up (tests/CMakeLists.txt): a
// process takes the rows of the screen it has.
class MainFramePlaceOnEveryScreenUnderWindowManager : public MainFrameLayoutUnderWindowManager
{
protected:
    // The screen this process has, as the rows name it ("1024x600").
    static std::string ScreenName()
    {
        const wxSize screen = wxDisplay(0u).GetGeometry().GetSize();
        return std::to_string(screen.x) + "x" + std::to_string(screen.y);
    }
};
} // namespace

TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, WindowLiesOnTheWorkAreaWithItsSash)
{
    ASSERT_TRUE(HaveTool("xwininfo"));
    const wxRect area = wxDisplay(0u).GetClientArea();
    const std::string here = ScreenName();
    SCOPED_TRACE("screen " + here + ", work area " + Text(area));
    const struct
    {
        const char* screen;
        bool maximised;
        bool settingsFile; // a settings file given at start: Trace mode
        // The window manager's maximised size reaches the toolkit only after
        // its maximised state and the file's load (a busy machine).
        bool sizeComesLate;
    } cases[] = {
        {"800x600", true, true, false},
        {"800x600", true, true, true},
        {"800x600", false, true, false},
        {"800x600", true, false, false},
        {"800x600", false, false, false},
        {"1024x600", true, true, false},
        {"1024x600", true, true, true},
        {"1024x600", false, true, false},
        {"1024x600", true, false, false},
        {"1024x600", false, false, false},
        {"1280x720", true, true, false},
        {"1280x720", true, true, true},
        {"1280x720", false, true, false},
        {"1280x720", true, false, false},
        {"1280x720", false, false, false},
        {"1600x1000", true, true, false},
        {"1600x1000", true, true, true},
        {"1600x1000", false, true, false},
        {"1600x1000", true, false, false},
        {"1600x1000", false, false, false},
    };
    int rows = 0;
    for (const auto& c : cases) {
        if (here != c.screen)
            continue;
        ++rows;
        SCOPED_TRACE(testing::Message() << (c.maximised ? "maximised" : "un-maximised")
                                        << (c.settingsFile ? ", started with a settings file" : "")
                                        << (c.sizeComesLate ? ", its size late" : ""));
        Discard();
        // No preferences (the first run) or an un-maximised last run. GTK
        // keeps the recent files in the home's .local/share.
        wxRemoveFile(PreferencesFile().GetFullPath());
        ASSERT_TRUE(wxFileName::Mkdir(home.path() + "/.local/share", wxS_DIR_DEFAULT,
                                      wxPATH_MKDIR_FULL));
        if (!c.maximised)
            StorePreferences("[INIT]\nMAX=0\n");
        TempDir files;
        const wxString settings = files.Path("flat-world.syncora");
        if (c.settingsFile) {
            ASSERT_TRUE(FixturePicture().SaveFile(files.Path("world.png"), wxBITMAP_TYPE_PNG));
            ASSERT_TRUE(WriteFileBytes(settings, FixtureSettingsBytes()));
        }
        ScopedStderrCapture capture;
        frame = new MainFrame;
        MainFrame* w = frame.get();
        if (c.settingsFile)
            w->startFile = settings;
        const bool maximise = w->maximised;
        w->Show();
        if (c.sizeComesLate) {
            ASSERT_TRUE(display::HoldingConfigures(
                w, [&] { return w->IsMaximized() && w->programMode == TraceMode; }));
        }
        ASSERT_TRUE(WaitUntil([&] { return w->IsShownOnScreen() && w->IsMaximized() == maximise; },
                              5000));
        Settle(w);

        // On the work area: the status bar and both panels whole on screen.
        const auto expectPlaced = [&](bool centred) {
            const wxRect outer = SettledOuterRect(w);
            SCOPED_TRACE("window " + Text(outer));
            EXPECT_TRUE(area.Contains(outer));
            // Centred, to within the frame's thin border and title bar: in a
            // process that showed frames before, the toolkit may learn this
            // frame's borders only after placing it, and grows it by them.
            if (centred) {
                EXPECT_LE(std::abs((outer.x - area.x) - (area.GetRight() - outer.GetRight())), 8);
                EXPECT_LE(std::abs((outer.y - area.y) - (area.GetBottom() - outer.GetBottom())), 8);
            }
        };
        expectPlaced(!c.maximised);
        if (c.maximised) {
            EXPECT_EQ(SettledOuterRect(w).GetSize(), area.GetSize());
        }
        if (here == "1024x600" && c.maximised && !c.settingsFile)
            SaveWindowPng(w, ScreenshotPath("main-window-1024x600-maximised"));

        // Trace mode halves the window; Map-Only narrows the image side.
        const int sash = w->splitter->GetSashPosition();
        const int width = w->splitter->GetClientSize().x;
        SCOPED_TRACE(testing::Message() << "sash " << sash << " of " << width);
        if (c.settingsFile) {
            EXPECT_EQ(w->programMode, TraceMode);
            EXPECT_LE(std::abs(sash - width / 2), w->splitter->GetSashSize());
        } else {
            EXPECT_EQ(w->programMode, MapOnlyMode);
            EXPECT_GT(sash, width - sash);
        }

        if (c.maximised) {
            w->Maximize(false);
            ASSERT_TRUE(WaitUntil([&] { return !w->IsMaximized(); }, 5000));
            Settle(w);
            SCOPED_TRACE("un-maximised after a maximised start");
            expectPlaced(true);
        }
        Discard();
        // Nothing drawn or laid out at a size the toolkit refuses.
        for (const std::string& line : ToolkitLines(capture.Finish()))
            ADD_FAILURE() << line;
    }
    EXPECT_GT(rows, 0) << "no row for this screen";
}

TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, ProgramStartedWithASettingsFileWritesNoToolkitMessages)
{
    // The real program, its splash first, as at a first run: it loads the
    // file into the window the window manager is maximising.
    TempDir files;
    ASSERT_TRUE(FixturePicture().SaveFile(files.Path("world.png"), wxBITMAP_TYPE_PNG));
    const wxString settings = files.Path("flat-world.syncora");
    ASSERT_TRUE(WriteFileBytes(settings, FixtureSettingsBytes()));
    ASSERT_TRUE(wxFileName::Mkdir(home.path() + "/.local/share", wxS_DIR_DEFAULT,
                                  wxPATH_MKDIR_FULL));
    // Enough once its window has been maximised for a moment.
    wxLongLong maximisedAt = 0;
    const auto maximisedAWhile = [&maximisedAt] {
        const std::string clients = RunCommand("xprop -root _NET_CLIENT_LIST");
        const size_t last = clients.rfind("0x");
        if (last != std::string::npos && maximisedAt == 0 &&
            RunCommand("xprop -id " + clients.substr(last) + " _NET_WM_STATE")
                    .find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos)
            maximisedAt = wxGetLocalTimeMillis();
        return maximisedAt != 0 && wxGetLocalTimeMillis() - maximisedAt > 1000;
    };
    const RunResult run = RunProgram({settings.ToStdString()}, 30000, true, maximisedAWhile);
    EXPECT_TRUE(run.enough) << "no maximised window; standard error:\n" << run.errors;
    for (const std::string& line : ToolkitLines(run.errors))
        ADD_FAILURE() << line;
}

namespace {
// GTK's widget tree, read through the functions the toolkit links.
namespace widgets {
using native::List;
using Allocation = native::Rect;
// The data of a list GTK gave, which is freed then.
std::vector<void*> Items(List* list)
{
    std::vector<void*> out;
    for (List* item = list; item; item = item->next)
        out.push_back(item->data);
    native::g_list_free(list);
    return out;
}
std::vector<void*> Children(void* container)
{
    return container ? Items(native::gtk_container_get_children(container)) : std::vector<void*>();
}
// gtk_window_list_toplevels gives a new list of its own.
std::vector<void*> Toplevels() { return Items(native::gtk_window_list_toplevels()); }
bool Flag(const NativeFunctionOf<int(void*)>& get, void* widget) { return widget && get(widget); }
void* Child(void* bin) { return bin ? native::gtk_bin_get_child(bin) : nullptr; }
// With the container's own parts (a toolbar's arrow).
std::vector<void*> AllChildren(void* container)
{
    std::vector<void*> out;
    if (container)
        native::gtk_container_forall(
            container,
            [](void* child, void* list) {
                static_cast<std::vector<void*>*>(list)->push_back(child);
            },
            &out);
    return out;
}
Allocation AllocationOf(void* widget)
{
    Allocation a{};
    if (widget)
        native::gtk_widget_get_allocation(widget, &a);
    return a;
}
} // namespace widgets

// The items of the pop-up menu GTK has open now, with their rectangles on
// the screen, and the rectangle of the pop-up window that shows them.
struct OpenList
{
    wxRect window;
    std::vector<wxRect> items;       // empty for an item not mapped
    std::vector<std::string> labels; // of menu items with a text
    std::vector<bool> sensitive;
};

OpenList OpenPopupList()
{
    OpenList open;
    constexpr int kPopup = 1; // GTK_WINDOW_POPUP
    for (void* window : widgets::Toplevels()) {
        if (!widgets::Flag(native::gtk_widget_get_mapped, window) ||
            native::gtk_window_get_window_type(window) != kPopup)
            continue;
        void* menu = widgets::Child(window);
        if (!NativeIsA(menu, native::gtk_menu_get_type))
            continue; // a tooltip
        void* shown = native::gtk_widget_get_window(window);
        int x = 0, y = 0;
        native::gdk_window_get_origin(shown, &x, &y);
        open.window =
            wxRect(x, y, native::gdk_window_get_width(shown), native::gdk_window_get_height(shown));
        for (void* item : widgets::Children(menu)) {
            int ix = 0, iy = 0;
            const widgets::Allocation a = widgets::AllocationOf(item);
            if (widgets::Flag(native::gtk_widget_get_mapped, item) &&
                native::gtk_widget_translate_coordinates(item, window, 0, 0, &ix, &iy))
                open.items.push_back(wxRect(x + ix, y + iy, a.width, a.height));
            else
                open.items.push_back(wxRect());
            const char* text = NativeIsA(item, native::gtk_menu_item_get_type)
                                   ? native::gtk_menu_item_get_label(item)
                                   : nullptr;
            open.labels.push_back(text ? text : "");
            open.sensitive.push_back(widgets::Flag(native::gtk_widget_get_sensitive, item));
        }
    }
    return open;
}
} // namespace

TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, ModeListOpensWithEveryModeOnTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const std::string here = ScreenName();
    for (const bool maximised : {true, false}) {
        for (const int mode : {int(MapOnlyMode), int(TraceMode), int(SyncMode)}) {
            SCOPED_TRACE(testing::Message() << here << (maximised ? " maximised" : " un-maximised")
                                            << ", " << ProgramModeNames[mode]);
            StorePreferences(maximised ? "[INIT]\nMAX=1\n" : "[INIT]\nMAX=0\n");
            MainFrame* w = ShowAsAtStart();
            if (mode != MapOnlyMode) {
                w->DoModeChange(mode);
                Settle(w);
            }
            // Opened by a real click, as a user opens it.
            shown::Click(w->modeChoice);
            shown::Settle(700);
            const OpenList open = OpenPopupList();
            SCOPED_TRACE("list at " + Text(open.window));
            if (here == "1024x600" && maximised && mode == MapOnlyMode)
                shown::SaveScreen("mode-list-open-1024x600");
            EXPECT_TRUE(screen.Contains(open.window));
            ASSERT_EQ(open.items.size(), 3u);
            for (size_t i = 0; i < open.items.size(); ++i) {
                SCOPED_TRACE(ProgramModeNames[i]);
                const wxRect& item = open.items[i];
                EXPECT_FALSE(item.IsEmpty());
                EXPECT_TRUE(open.window.Contains(item)) << Text(item);
                // Beside the choice, which keeps showing the current mode.
                const wxRect choice = w->modeChoice->GetScreenRect();
                EXPECT_FALSE(item.Contains(choice.GetPosition() + choice.GetSize() / 2))
                    << Text(item);
            }
            shown::Key(WXK_ESCAPE);
            shown::Settle(300);
            EXPECT_EQ(w->programMode, mode);
            Discard();
        }
    }
}

namespace {
// The toolbar as GTK shows it: every item that shows a tool or a shown
// control, with its rectangle on the screen (empty for one GTK left out and
// moved into the overflow menu), and the overflow menu's arrow (empty while
// GTK shows none).
struct ToolBarOnScreen
{
    struct Item
    {
        wxToolBarToolBase* tool;
        wxRect rect;
    };
    std::vector<Item> items;
    wxRect arrow;
};

ToolBarOnScreen ReadToolBar(MainFrame* w)
{
    ToolBarOnScreen read;
    // The controls' items sit in the GTK toolbar itself, in the tools' order.
    void* bar =
        native::gtk_widget_get_parent(native::gtk_widget_get_parent(w->modeChoice->GetHandle()));
    const widgets::Allocation barArea = widgets::AllocationOf(bar);
    const wxPoint origin = w->toolBar->GetScreenPosition() - wxPoint(barArea.x, barArea.y);
    const auto onScreen = [&origin](void* widget) {
        const widgets::Allocation a = widgets::AllocationOf(widget);
        return widgets::Flag(native::gtk_widget_get_mapped, widget) && a.width > 1
                   ? wxRect(origin.x + a.x, origin.y + a.y, a.width, a.height)
                   : wxRect();
    };
    const std::vector<void*> items = widgets::Children(bar);
    for (size_t pos = 0; pos < items.size(); ++pos) {
        wxToolBarToolBase* tool = w->toolBar->GetToolByPos(int(pos));
        if (!tool || tool->IsSeparator())
            continue;
        if (tool->IsControl() && !tool->GetControl()->IsShown())
            continue; // not part of this mode's toolbar
        read.items.push_back({tool, onScreen(items[pos])});
    }
    for (void* part : widgets::AllChildren(bar))
        if (NativeIsA(part, native::gtk_toggle_button_get_type))
            read.arrow = onScreen(part);
    return read;
}

std::vector<wxRect> ToolRectsOnScreen(MainFrame* w)
{
    std::vector<wxRect> rects;
    for (const ToolBarOnScreen::Item& item : ReadToolBar(w).items)
        rects.push_back(item.rect);
    return rects;
}
} // namespace

TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, EveryToolWholeAtTheMinimumWidthInEveryMode)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const std::string here = ScreenName();
    StorePreferences("[INIT]\nMAX=0\n");
    MainFrame* w = ShowAsAtStart();
    const wxSize least = w->GetMinSize();
    SCOPED_TRACE(here + ", minimum " + std::to_string(least.x) + "x" + std::to_string(least.y));
    const struct
    {
        int mode;
        size_t tools; // shown tools and controls
    } modes[] = {{SyncMode, 15}, {TraceMode, 16}, {MapOnlyMode, 14}};
    for (const auto& m : modes) {
        SCOPED_TRACE(ProgramModeNames[m.mode]);
        w->DoModeChange(m.mode);
        w->SetSize(least);
        Settle(w);
        const wxRect bar = w->toolBar->GetScreenRect();
        SCOPED_TRACE("toolbar " + Text(bar));
        const std::vector<wxRect> tools = ToolRectsOnScreen(w);
        EXPECT_EQ(tools.size(), m.tools);
        // A screen narrower than the whole toolbar (800 pixels) has the rest
        // in the toolbar's overflow menu (NarrowWorkAreaLeavesNoToolOutOfReach).
        const bool wholeBar = screen.width >= w->toolBar->GetBestSize().x;
        for (size_t i = 0; i < tools.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "tool " << i << " at " << Text(tools[i]));
            if (tools[i].IsEmpty() && !wholeBar)
                continue;
            EXPECT_FALSE(tools[i].IsEmpty()) << "left out of the toolbar";
            EXPECT_TRUE(bar.Contains(tools[i]));
            EXPECT_TRUE(screen.Contains(tools[i]));
        }
        // The coordinate rows and the toolbar's controls whole too (a short
        // work area may leave the panels less than their height).
        std::vector<std::string> cut;
        for (wxWindow* row : {w->latLabel->GetParent(), w->xLabel->GetParent()})
            CollectCutControls(row, cut);
        if (wholeBar)
            CollectCutControls(w->toolBar, cut);
        for (const std::string& control : cut)
            ADD_FAILURE() << control;
        SaveWindowPng(w,
                      ScreenshotPath(wxString("minimum-") + here + "-" + ProgramModeNames[m.mode]));
    }
}

namespace {
// Shown controls below window whose rectangle on the screen leaves the work
// area or their parent's client area (cut off: not all of it can be seen or
// clicked). The toolbar's tools are checked on their own.
void CollectOffScreen(wxWindow* window, const wxRect& area, std::vector<std::string>& off)
{
    for (wxWindow* child : window->GetChildren()) {
        if (!child->IsShownOnScreen() || child->IsTopLevel() || dynamic_cast<wxToolBar*>(child))
            continue;
        const wxRect r = child->GetScreenRect();
        // Inside the parent; a frame's status bar and toolbar lie outside
        // its client area.
        // (a pixel's leeway: the splitter's panes reach into its border).
        const wxRect room = window->IsTopLevel() ? r : window->GetScreenRect().Inflate(1);
        if (!wxRect(area).Inflate(1).Contains(r) || !room.Contains(r))
            off.push_back(std::string(wxString(child->GetClassInfo()->GetClassName()).utf8_str()) +
                          " \"" + std::string(child->GetLabel().utf8_str()) + "\" at " + Text(r));
        CollectOffScreen(child, area, off);
    }
}

// The windows Tab gives the focus to, from the one focused now, with real
// keys: each once, in order, until the focus comes back.
std::vector<wxWindow*> TabStops(int most = 40)
{
    std::vector<wxWindow*> stops;
    for (int i = 0; i < most; ++i) {
        wxWindow* before = wxWindow::FindFocus();
        shown::Key(WXK_TAB);
        WaitUntil([&] { return wxWindow::FindFocus() != before; }, 1000);
        wxWindow* focused = wxWindow::FindFocus();
        if (!focused || std::find(stops.begin(), stops.end(), focused) != stops.end())
            break;
        stops.push_back(focused);
    }
    return stops;
}

bool Has(const std::vector<wxWindow*>& stops, const wxWindow* window)
{
    return std::find(stops.begin(), stops.end(), window) != stops.end();
}
} // namespace

// On every screen, down to 800 x 600: in each mode, maximised, every control
// of the main window is on the screen whole, the add-point button is
// reached by a real click and by Tab; each dialog lies on the screen whole,
// and Tab passes every field and OK but not the circle's colour swatch.
TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, EveryControlOnTheScreenAndReachedByTab)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    const std::string here = ScreenName();
    StorePreferences("[INIT]\nMAX=1\n");
    MainFrame* w = ShowAsAtStart();
    int added = 0;
    w->Bind(
        wxEVT_BUTTON,
        [&added](wxCommandEvent&) {
            ++added; // the press only: no point or sync point is added
        },
        ID_BUTTON_ADD_SYNC);
    for (const int mode : {int(MapOnlyMode), int(TraceMode), int(SyncMode)}) {
        SCOPED_TRACE(here + " " + ProgramModeNames[mode]);
        if (mode != w->programMode) {
            w->DoModeChange(mode);
            Settle(w);
        }
        if (mode == SyncMode) {
            // A picture and a pixel: the sync controls enabled.
            w->backgroundImage = new wxBitmap(FixturePicture());
            w->imagePanel->mapPicture = w->backgroundImage;
            w->imageLoaded = true;
            w->currentX = w->currentY = 7;
            w->syncPointCount = 1;
            w->TransferDataToWindow();
            wxTheApp->ProcessIdle();
        }
        std::vector<std::string> off;
        CollectOffScreen(w, area, off);
        for (const std::string& control : off)
            ADD_FAILURE() << control << " off the screen or cut";
        EXPECT_TRUE(area.Contains(w->GetStatusBar()->GetScreenRect()));
        SaveWindowPng(w, ScreenshotPath(wxString("every-control-") + here + "-" +
                                        ProgramModeNames[mode]));
        // By the mouse.
        added = 0;
        shown::ClickAt(w->addSyncPointButton->GetScreenRect(), 200);
        EXPECT_TRUE(WaitUntil([&] { return added == 1; }, 3000)) << "the click missed the button";
        PumpEvents();
        // By Tab, from the latitude field.
        w->latField->SetFocus();
        PumpEvents();
        const std::vector<wxWindow*> stops = TabStops();
        EXPECT_TRUE(Has(stops, w->lonField));
        std::string names;
        for (wxWindow* stop : stops)
            names += std::string(wxString(stop->GetClassInfo()->GetClassName()).utf8_str()) + " \"" +
                     std::string(stop->GetLabel().utf8_str()) + "\", ";
        SCOPED_TRACE("Tab stops: " + names);
        EXPECT_TRUE(Has(stops, w->addSyncPointButton)) << "Tab never reaches the add-point button";
        if (mode == SyncMode) {
            EXPECT_TRUE(Has(stops, w->loadListButton));
            EXPECT_TRUE(Has(stops, w->saveListButton));
        }
    }
    w->UnloadImage();
    Discard();

    // The dialogs, over the main window at its start.
    MainFrame* owner = ShowAsAtStart();
    std::vector<DialogMaker> makers(std::begin(kDialogs), std::end(kDialogs));
    makers.push_back({"CircleDialog", [](wxWindow* parent) -> wxDialog* {
                          auto* circle = new CircleDialog(parent, wxID_ANY, "Add Distance Circle");
                          circle->showLineWidth = false;
                          circle->viewpointLabel = "Last Location";
                          return circle;
                      }});
    makers.push_back({"LabelDlg", [](wxWindow* parent) -> wxDialog* {
                          return new LabelDlg(parent, wxID_ANY, "New Map Point");
                      }});
    for (const DialogMaker& maker : makers) {
        SCOPED_TRACE(std::string(here) + " " + maker.name);
        std::unique_ptr<wxDialog> dialog(maker.make(owner));
        dialog->Show();
        EXPECT_TRUE(WaitUntil([&] { return dialog->IsShownOnScreen(); }, 5000));
        Settle(dialog.get());
        EXPECT_TRUE(area.Contains(dialog->GetScreenRect())) << Text(dialog->GetScreenRect());
        std::vector<std::string> off;
        CollectOffScreen(dialog.get(), area, off);
        for (const std::string& control : off)
            ADD_FAILURE() << control << " off the screen or cut";
        // Every shown, enabled field and OK reached by Tab.
        std::vector<wxWindow*> fields;
        wxWindow* ok = dialog->FindWindow(wxID_OK);
        for (wxWindow* control : shown::Descendants(dialog.get())) {
            auto* text = dynamic_cast<wxTextCtrl*>(control);
            if (text && text->IsEditable() && text->IsShownOnScreen() && text->IsEnabled())
                fields.push_back(text);
        }
        wxWindow* first = fields.empty() ? ok : fields.front();
        if (!first)
            continue;
        first->SetFocus();
        PumpEvents();
        std::vector<wxWindow*> stops = TabStops();
        stops.push_back(first);
        for (wxWindow* field : fields)
            EXPECT_TRUE(Has(stops, field)) << "Tab never reaches a field";
        if (ok && ok->IsEnabled()) {
            EXPECT_TRUE(Has(stops, ok)) << "Tab never reaches OK";
        }
        if (auto* circle = dynamic_cast<CircleDialog*>(dialog.get())) {
            EXPECT_FALSE(Has(stops, circle->colourSwatch)) << "the colour swatch takes a Tab stop";
        }
        dialog.reset();
        PumpEvents();
    }
}

namespace {
// A real drag with the left button: pressed at from, moved by in a number of
// steps with a pause after each, released.
void Drag(const wxPoint& from, const wxPoint& by, int steps, int pauseMs)
{
    wxUIActionSimulator sim;
    sim.MouseMove(from);
    shown::Settle(200);
    sim.MouseDown();
    for (int step = 1; step <= steps; ++step) {
        sim.MouseMove(from + wxPoint(by.x * step / steps, by.y * step / steps));
        wxMilliSleep(pauseMs);
        PumpEvents();
    }
    sim.MouseUp();
    shown::Settle(500);
}

// A window made taller than the work area: inside it, as tall as it, at the
// same place sideways (x), and the toolkit knows the size it has.
void ExpectFittedIntoTheWorkArea(MainFrame* w, const wxRect& area, int x)
{
    const wxRect placed = SettledOuterRect(w);
    SCOPED_TRACE("placed at " + Text(placed));
    EXPECT_TRUE(area.Contains(placed));
    EXPECT_EQ(placed.x, x);
    EXPECT_EQ(placed.GetBottom(), area.GetBottom());
    EXPECT_EQ(Text(wxRect(w->GetSize())), Text(wxRect(placed.GetSize())));
}
} // namespace

TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, TallerThanTheWorkAreaStaysWhereItWasSideways)
{
    ASSERT_TRUE(HaveTool("xwininfo"));
    const wxRect area = wxDisplay(0u).GetClientArea();
    SCOPED_TRACE("work area " + Text(area));
    StorePreferences("[INIT]\nMAX=0\n");
    MainFrame* w = ShowAsAtStart();
    for (const bool toLeft : {true, false}) {
        SCOPED_TRACE(toLeft ? "moved to the left edge" : "moved to the right edge");
        // The user drags the window by its title bar to the edge.
        const wxRect before = SettledOuterRect(w);
        const int dx = toLeft ? area.x - before.x : area.GetRight() - before.GetRight();
        Drag(wxPoint(before.x + before.width / 2, before.y + 8), wxPoint(dx, 0), 10, 50);
        const wxRect moved = SettledOuterRect(w);
        SCOPED_TRACE("moved to " + Text(moved));
        ASSERT_LE(std::abs(toLeft ? moved.x - area.x : moved.GetRight() - area.GetRight()), 2);
        // Then it is made taller than the work area.
        w->SetSize(w->GetSize().x, area.height + 60);
        Settle(w);
        ExpectFittedIntoTheWorkArea(w, area, moved.x);
    }
}

TEST_F(MainFramePlaceOnEveryScreenUnderWindowManager, BorderDraggedIntoADeskPanelEndsInsideTheWorkArea)
{
    ASSERT_TRUE(HaveTool("xwininfo"));
    const wxRect screen = wxDisplay(0u).GetGeometry();
    DeskPanel panel(DeskPanel::kBottom, 30);
    ASSERT_TRUE(panel.Ready());
    const wxRect area = wxDisplay(0u).GetClientArea();
    SCOPED_TRACE("work area " + Text(area));
    StorePreferences("[INIT]\nMAX=0\n");
    MainFrame* w = ShowAsAtStart();
    for (const int steps : {4, 12}) {
        SCOPED_TRACE(testing::Message() << "dragged in " << steps << " moves");
        // Near the panel, then its bottom border dragged down onto the panel
        // in a few quick moves, as a user's hand does.
        const wxRect start = SettledOuterRect(w);
        w->SetSize(wxRect(start.x, area.y, start.width, area.height - 20));
        Settle(w);
        const wxRect before = SettledOuterRect(w);
        SCOPED_TRACE("before " + Text(before));
        const wxPoint grip(before.x + before.width / 2, before.GetBottom() - 1);
        Drag(grip, wxPoint(0, screen.GetBottom() - grip.y), steps, 20);
        Settle(w);
        ExpectFittedIntoTheWorkArea(w, area, before.x);
    }
}

namespace {
// The text of a left-out item's entry in the overflow menu; empty for an item
// with none (the mode label, the trace colour swatch, the "Contour:" label).
std::string OverflowEntryOf(MainFrame* w, const wxToolBarToolBase* tool)
{
    if (!tool->IsControl())
        return std::string(tool->GetLabel().utf8_str());
    const wxControl* control = tool->GetControl();
    if (control == w->finalizeButton)
        return "Finalize Sync Settings";
    if (control == w->contourField) {
        const std::string value(w->contourField->GetValue().utf8_str());
        return value.empty() ? "Contour:" : "Contour: " + value;
    }
    return std::string();
}

void ClickAt(const wxRect& r, long settle = 700)
{
    shown::ClickAt(r, 200);
    shown::Settle(settle);
}

// The entries with a text of the open menu, in order.
std::vector<std::string> EntryTexts(const OpenList& menu)
{
    std::vector<std::string> texts;
    for (const std::string& label : menu.labels)
        if (!label.empty())
            texts.push_back(label);
    return texts;
}

size_t EntryAt(const OpenList& menu, const std::string& text)
{
    return size_t(std::find(menu.labels.begin(), menu.labels.end(), text) - menu.labels.begin());
}
} // namespace

TEST_F(MainFrameLayoutUnderWindowManager, NarrowWorkAreaLeavesNoToolOutOfReach)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    // As on a screen 800 or 600 pixels wide, or beside desktop panels.
    for (const int width : {800, 600}) {
        SCOPED_TRACE(testing::Message() << "work area " << width << " pixels wide");
        const int leftPanel = (screen.width - width) / 2;
        DeskPanel left(DeskPanel::kLeft, leftPanel);
        DeskPanel right(DeskPanel::kRight, screen.width - width - leftPanel);
        ASSERT_TRUE(left.Ready() && right.Ready());
        const wxRect area = wxDisplay(0u).GetClientArea();
        ASSERT_EQ(area.width, width);
        StorePreferences("[INIT]\nMAX=0\n");
        MainFrame* w = ShowAsAtStart();
        EXPECT_TRUE(area.Contains(SettledOuterRect(w)));
        int finalized = 0;
        w->Bind(
            wxEVT_BUTTON, [&finalized](wxCommandEvent&) { ++finalized; }, ID_BUTTON_FINALIZE);
        // Map-Only first: the toolbar as the window shows it at its start.
        for (const int mode : {int(MapOnlyMode), int(SyncMode), int(TraceMode)}) {
            SCOPED_TRACE(ProgramModeNames[mode]);
            if (mode != w->programMode) {
                w->DoModeChange(mode);
                Settle(w);
            }
            if (mode == SyncMode) {
                w->syncPointCount = 3; // Finalize enabled
                wxTheApp->ProcessIdle();
            }
            shown::Settle(300);
            const wxRect barRect = w->toolBar->GetScreenRect();
            const ToolBarOnScreen bar = ReadToolBar(w);
            std::vector<std::string> entries;
            for (const ToolBarOnScreen::Item& item : bar.items) {
                SCOPED_TRACE(testing::Message()
                             << "tool " << item.tool->GetId() << " \"" << item.tool->GetLabel()
                             << "\" at " << Text(item.rect));
                if (!item.rect.IsEmpty()) {
                    EXPECT_TRUE(barRect.Contains(item.rect));
                    EXPECT_TRUE(area.Contains(item.rect));
                    continue;
                }
                EXPECT_FALSE(item.tool->IsControl() && item.tool->GetControl() == w->modeChoice);
                if (!OverflowEntryOf(w, item.tool).empty())
                    entries.push_back(OverflowEntryOf(w, item.tool));
            }
            if (entries.empty())
                continue;
            // The arrow whole on the toolbar, and in its menu an entry for
            // each tool and control left out.
            SCOPED_TRACE("arrow at " + Text(bar.arrow));
            ASSERT_FALSE(bar.arrow.IsEmpty()) << "tools left out and no arrow to them";
            EXPECT_TRUE(barRect.Contains(bar.arrow));
            EXPECT_TRUE(area.Contains(bar.arrow));
            ClickAt(bar.arrow);
            OpenList menu = OpenPopupList();
            EXPECT_EQ(EntryTexts(menu), entries);
            EXPECT_TRUE(screen.Contains(menu.window));
            ShownModals modals;
            if (mode == MapOnlyMode) {
                // A tool's own entry runs its command.
                const size_t at = EntryAt(menu, "New Map Point");
                ASSERT_LT(at, menu.items.size());
                modals.Then([](wxDialog*, const wxRect&) { shown::Key(WXK_ESCAPE); });
                ClickAt(menu.items[at]);
                EXPECT_EQ(modals.titles, std::vector<wxString>{"New Map Point"});
            } else if (mode == SyncMode) {
                if (width == 600)
                    shown::SaveScreen("overflow-menu-600-sync");
                const size_t at = EntryAt(menu, "Finalize Sync Settings");
                ASSERT_LT(at, menu.items.size());
                EXPECT_TRUE(menu.sensitive[at]);
                ClickAt(menu.items[at]);
                EXPECT_EQ(finalized, 1);
                finalized = 0;
            } else {
                // The contour is asked for; the entry then shows it.
                const size_t at = EntryAt(menu, "Contour:");
                ASSERT_LT(at, menu.items.size());
                modals.Then(shown::TypedAndEntered("250"));
                ClickAt(menu.items[at], 1500);
                EXPECT_EQ(modals.titles.size(), 1u);
                EXPECT_EQ(w->contourField->GetValue(), "250");
                ClickAt(bar.arrow);
                menu = OpenPopupList();
                EXPECT_LT(EntryAt(menu, "Contour: 250"), menu.items.size());
                // Esc closes the menu only.
                shown::Key(WXK_ESCAPE);
                shown::Settle(500);
                EXPECT_TRUE(EntryTexts(OpenPopupList()).empty());
                ASSERT_TRUE(frame);
                EXPECT_TRUE(w->IsShown());
                // Tab from the mode choice, clicked, passes over the field out
                // of sight.
                ClickAt(w->modeChoice->GetScreenRect());
                shown::Key(WXK_ESCAPE);
                shown::Settle(500);
                shown::Key(WXK_TAB);
                shown::Settle(300);
                EXPECT_NE(wxWindow::FindFocus(), w->contourField);
            }
        }
        Discard();
    }
}
