// The main window's layout: coordinate fields (format, reading back, whatever
// the locale), which fields can be typed into, minimum sizes, the arrow
// pictures and a screenshot at 1280 x 800.
#include "MainFrameTestSupport.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include <clocale>
#include <string>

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
        // A comma is not a decimal point here: the member keeps its value.
        w->latField->ChangeValue("1,5");
        w->TransferDataFromWindow();
        EXPECT_EQ(w->currentLat, -33.8675);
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
        if (field != w->yField)
            EXPECT_EQ(field->GetSize().x, field->GetMinSize().x);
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

    for (wxButton* plus : {w->mapZoomInButton, w->mapZoomOutButton, w->imageZoomInButton,
                           w->imageZoomOutButton})
        EXPECT_EQ(plus->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(w->mapZoomInButton->GetLabel(), "+");
    EXPECT_EQ(w->imageZoomOutButton->GetLabel(), "-");
    for (wxButton* arrow : {w->mapLeftButton, w->mapUpButton, w->mapDownButton, w->mapRightButton,
                            w->imageLeftButton, w->imageUpButton, w->imageDownButton,
                            w->imageRightButton}) {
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
    const wxRect hiddenRoom = w->saveListButton->GetRect();
    EXPECT_GT(hiddenRoom.GetRight(), w->addSyncPointButton->GetRect().GetRight());
    for (wxWindow* control : {static_cast<wxWindow*>(w->syncCountLabel),
                              static_cast<wxWindow*>(w->syncCountField),
                              static_cast<wxWindow*>(w->loadListButton),
                              static_cast<wxWindow*>(w->saveListButton)})
        control->Show();
    w->mapSidePanel->Layout();
    EXPECT_EQ(w->saveListButton->GetRect(), hiddenRoom) << "the row does not change";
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
    for (wxButton* arrow : {w->mapLeftButton, w->mapUpButton, w->mapDownButton, w->mapRightButton,
                            w->imageLeftButton, w->imageUpButton, w->imageDownButton,
                            w->imageRightButton})
        arrow->Show();
    w->mapSidePanel->Layout();
    w->imageSidePanel->Layout();
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(20);
        PumpEvents();
    }
    EXPECT_TRUE(SaveWindowPng(w, ScreenshotPath("main-window-arrows")));
}
