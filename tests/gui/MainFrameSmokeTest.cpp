// The main window comes up in Map-Only mode with its panels, fields, menus,
// toolbar and status bar, and Esc ends it through its close handler.
#include "MainFrameTestSupport.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

TEST_F(MainFrameTest, OpensInMapOnlyModeAndEscCloses)
{
    MainFrame* window = Make();
    window->Show();
    window->SetSize(wxSize(1280, 800));
    PumpEvents();
    EXPECT_EQ(window->programMode, MapOnlyMode);
    EXPECT_EQ(window->GetMenuBar()->GetMenuCount(), 5u);
    EXPECT_EQ(window->statusBar->GetFieldsCount(), 4);
    EXPECT_EQ(window->addSyncPointButton->GetLabel(), "Add Trace Point");
    EXPECT_TRUE(window->mapPanel->IsShown());
    EXPECT_TRUE(window->imagePanel->IsShown());
    EXPECT_TRUE(window->splitter->IsSplit());
    for (int i = 0; i < 20; ++i) {
        wxMilliSleep(20);
        PumpEvents();
    }
    EXPECT_TRUE(SaveWindowPng(window, ScreenshotPath("main-window")));

    wxKeyEvent key(wxEVT_CHAR_HOOK);
    key.m_keyCode = WXK_ESCAPE;
    key.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(key);
    EXPECT_TRUE(frame) << "Esc is queued, not handled at once";
    PumpEvents();
    EXPECT_FALSE(frame) << "nothing unsaved: Esc ends the window";
}
