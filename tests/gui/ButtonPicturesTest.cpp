// The built-in pictures of the map arrow buttons and the tracing toolbar, as
// the main window loads them: by their upper-case names or lower-case ones.
#include "Resources.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/toolbar.h>

namespace {
struct Picture
{
    const char* name;
    int size;
};
const Picture kPictures[] = {
    {"left", 16},          {"up", 16},           {"down", 16},
    {"right", 16},         {"TOOLCOLOUR", 24},   {"TOOLBREAK", 24},
    {"TOOLUNDO", 24},      {"TOOLREDO", 24},     {"TOOLREMOVE", 24},
    {"TOOLPOLYGON", 24},   {"TOOLCIRCLE", 24},   {"TOOLTRICIRCLE", 24},
    {"TOOLTRIARC", 24},    {"TOOLLABELPREV", 24}, {"TOOLLABEL", 24},
};
} // namespace

TEST(ButtonPictures, EveryPictureLoadsAsBitmapWhateverTheCase)
{
    for (const Picture& p : kPictures) {
        const wxString name = p.name;
        for (const wxString& asked : {name.Upper(), name.Lower()}) {
            const wxBitmap bitmap = LoadResourceBitmap(asked);
            ASSERT_TRUE(bitmap.IsOk()) << asked;
            EXPECT_EQ(bitmap.GetSize(), wxSize(p.size, p.size)) << asked;
            // Drawn on a transparent ground, so they sit on any toolbar.
            EXPECT_TRUE(LoadResourceImage(asked).HasAlpha()) << asked;
        }
    }
    EXPECT_FALSE(LoadResourceBitmap("TOOLNOSUCH").IsOk());
    EXPECT_FALSE(LoadResourceBitmap("tool").IsOk());
}

// Shows the pictures on a real toolbar and on bitmap buttons, for a look at
// the screenshot.
TEST(ButtonPictures, PicturesShowOnToolbarAndButtons)
{
    wxFrame frame(nullptr, wxID_ANY, "Pictures", wxPoint(0, 0), wxSize(560, 120));
    wxToolBar* toolBar = frame.CreateToolBar();
    auto* panel = new wxPanel(&frame);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    int tools = 0;
    for (const Picture& p : kPictures) {
        const wxBitmap bitmap = LoadResourceBitmap(p.name);
        if (p.size == 16) {
            auto* button = new wxButton(panel, wxID_ANY, wxString(), wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT);
            button->SetBitmapLabel(bitmap);
            // A minimum size below the best size would cut the picture off
            // (GTK spends about 10 pixels a side on the button's frame).
            wxSize size = button->GetBestSize();
            size.IncTo(wxSize(15, 15));
            button->SetMinSize(size);
            row->Add(button, 0, wxALL, 4);
        } else {
            toolBar->AddTool(wxID_HIGHEST + ++tools, p.name, bitmap, wxNullBitmap,
                             wxITEM_NORMAL, p.name, p.name);
        }
    }
    // One greyed tool shows how a disabled picture looks.
    toolBar->EnableTool(wxID_HIGHEST + 2, false);
    toolBar->Realize();
    panel->SetSizer(row);
    frame.Show();
    PumpEvents();
    EXPECT_EQ(toolBar->GetToolsCount(), 11u);
    for (wxWindow* button : panel->GetChildren())
        EXPECT_GE(button->GetSize().x, 16 + 4) << "the arrow picture fits its button";
    EXPECT_TRUE(SaveWindowPng(&frame, ScreenshotPath("button-pictures")));
}
