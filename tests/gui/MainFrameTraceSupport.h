#pragma once
// Window tests of the main window's drawing, zoom, modes and tracing: a
// shown frame of 1280 x 800 with a temporary HOME and program folder and a
// recording notifier, presses on its panels, and the synced fixture picture
// (a 1000 x 500 world picture whose Flatmap sync puts pixel (250, 125) at
// latitude 45, longitude -90).
#include "BusyCursor.h"
#include "DisplayWatch.h"
#include "MainFrame.h"
#include "MainFrameTestSupport.h"
#include "PanelTestSupport.h"
#include "PlatformServices.h"
#include "Resources.h"
#include "SaveSyncDlg.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/splitter.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The fixture picture: the built-in world map scaled to 1000 x 500.
inline wxImage FixturePicture()
{
    wxImage picture = LoadResourceBitmap("defaultmap").ConvertToImage();
    return picture.Rescale(1000, 500, wxIMAGE_QUALITY_NORMAL);
}

// The zoomed map's picture, BigBlueMarble.jpg, in a program folder: the
// built-in world map scaled to this width and half of it high.
inline void WriteHiresPicture(const wxString& folder, int width = 2560)
{
    wxImage big = LoadResourceBitmap("defaultmap").ConvertToImage();
    big.Rescale(width, width / 2, wxIMAGE_QUALITY_NORMAL);
    ASSERT_TRUE(big.SaveFile(folder + "/BigBlueMarble.jpg", wxBITMAP_TYPE_JPEG));
}

// The Flatmap sync of the fixture picture, as its settings file holds it.
inline std::string FixtureSettingsBytes()
{
    return "\xEF\xBB\xBF"
           "world.png\n2,3.600000e-01,-3.600000e-01,0.000000e+00,0.000000e+00,1000,500\n\n";
}

// The record types of a list, one letter each: Vertex, Marked, Break, Circle.
inline std::string Types(const Pointry& list)
{
    std::string out;
    for (const MapPoint& p : list)
        out += "VMBC"[p.type];
    return out;
}

// A copy of a list's records, to compare a list with later.
inline std::vector<MapPoint> Records(const Pointry& list) { return {list.begin(), list.end()}; }

inline bool SameRecord(const MapPoint& a, const MapPoint& b)
{
    return a.lat == b.lat && a.lon == b.lon && a.alt == b.alt && a.type == b.type &&
           a.label == b.label && a.colour == b.colour && a.altMode == b.altMode;
}

inline void ExpectSameLists(const std::vector<MapPoint>& before, const Pointry& after)
{
    ASSERT_EQ(before.size(), after.size());
    auto it = after.begin();
    for (const MapPoint& record : before)
        EXPECT_TRUE(SameRecord(record, *it++));
}

// Fails the test at once for a dialog that no script answers, instead of
// waiting for a user who never comes.
class UnexpectedDialogGuard : public wxModalDialogHook
{
public:
    UnexpectedDialogGuard() { Register(); }
    ~UnexpectedDialogGuard() override { Unregister(); }
    static int& scripts()
    {
        static int alive = 0;
        return alive;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (scripts() > 0)
            return wxID_NONE;
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

struct FrameFixture : MainFrameTest
{
    UnexpectedDialogGuard guard;
    TempDir folder; // program folder and fixture files
    RecordingNotifier notifier;
    Notifier* previousNotifier = nullptr;
    int refreshes = 0;

    void SetUp() override
    {
        MainFrameTest::SetUp();
        SetProgramFolder(folder.path());
        previousNotifier = InstallNotifier(&notifier);
        Make();
        frame->maximised = false;
        frame->Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& event) {
                ++refreshes;
                event.Skip();
            },
            wxID_REFRESH);
        // At the screen's corner, so that screenshots hold the whole window.
        frame->SetSize(0, 0, 1280, 800);
        frame->Show();
        Settle();
    }

    void TearDown() override
    {
        if (frame) {
            // Nothing unsaved may stop the close.
            frame->CountTraceEdit(EditCount::Recorded);
            frame->CountSyncEdit(EditCount::Recorded);
            frame->syncSettings.unsaved = false;
        }
        MainFrameTest::TearDown();
        InstallNotifier(previousNotifier);
        SetProgramFolder(wxEmptyString);
    }

    // Lets the window reach its size and place and rebuilds both panels.
    void Settle()
    {
        EXPECT_TRUE(display::AwaitWindowManager(frame)) << "the window was never placed";
        Refresh();
    }

    // The wxID_REFRESH command, processed now.
    void Refresh()
    {
        wxCommandEvent refresh(wxEVT_MENU, wxID_REFRESH);
        frame->ProcessWindowEvent(refresh);
    }

    void Command(int id, wxEventType type = wxEVT_MENU)
    {
        wxCommandEvent event(type, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    void Button(int id) { Command(id, wxEVT_BUTTON); }

    // Whether a menu item is enabled after the update-UI rules ran.
    bool MenuEnabled(int id)
    {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = frame->GetMenuBar()->FindItem(id);
        return item && item->IsEnabled();
    }

    // A press on a panel at a pixel of its buffer once the screen shows the
    // panel at its size, as a user presses on what is seen; the second press
    // of a double click comes as the toolkit gives it (a double-click event).
    static void Press(PlotPanel* panel, int x, int y, bool right = false, bool second = false)
    {
        AwaitShown(panel);
        PressNow(panel, x, y, right, second);
    }
    // Until the screen shows the panel at its size.
    static void AwaitShown(PlotPanel* panel)
    {
        auto* main = dynamic_cast<MainFrame*>(wxGetTopLevelParent(panel));
        if (main && !main->PanelShown(panel)) {
            panel->Refresh(false);
            EXPECT_TRUE(WaitUntil([&] { return main->PanelShown(panel); }, 5000))
                << "the panel is not shown at its size";
        }
    }
    // The press at once, whatever the screen shows.
    static void PressNow(wxWindow* panel, int x, int y, bool right = false, bool second = false)
    {
        wxMouseEvent press(second ? (right ? wxEVT_RIGHT_DCLICK : wxEVT_LEFT_DCLICK)
                                  : (right ? wxEVT_RIGHT_DOWN : wxEVT_LEFT_DOWN));
        press.m_x = x;
        press.m_y = y;
        if (right)
            press.m_rightDown = true;
        else
            press.m_leftDown = true;
        press.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(press);
    }

    // A press on the world map at a latitude and longitude.
    void PressMap(double lat, double lon, bool right = false, bool second = false)
    {
        AwaitShown(frame->mapPanel);
        int x = 0, y = 0;
        frame->mapPanel->WorldToPixel(lon, lat, x, y);
        Press(frame->mapPanel, x, y, right, second);
    }

    // A press on the image panel at an image pixel (its centre on screen).
    void PressImage(int column, int row, bool right = false, bool second = false)
    {
        AwaitShown(frame->imagePanel);
        int x = 0, y = 0;
        frame->imagePanel->WorldToPixel(column, row, x, y);
        Press(frame->imagePanel, x, y, right, second);
    }

    // Writes the fixture picture and settings into the folder.
    wxString WriteFixture()
    {
        const wxString picture = folder.Path("world.png");
        EXPECT_TRUE(FixturePicture().SaveFile(picture, wxBITMAP_TYPE_PNG));
        EXPECT_TRUE(WriteFileBytes(folder.Path("world.syncora"), FixtureSettingsBytes()));
        return picture;
    }

    // Shows a picture as the background image, as loading one does.
    void ShowBackground(const wxImage& picture, const wxString& path = "picture.png")
    {
        frame->UnloadImage();
        frame->backgroundImage = new wxBitmap(picture);
        frame->imagePanel->mapPicture = frame->backgroundImage;
        frame->imageLoaded = true;
        frame->imageFile = path;
        frame->UpdateZoomButtons();
        Refresh();
    }

    // Trace mode with the synced fixture picture loaded.
    void StartSyncedTrace()
    {
        frame->DoModeChange(TraceMode);
        PumpEvents();
        const wxString picture = WriteFixture();
        ASSERT_TRUE(frame->syncSettings.LoadFile(folder.Path("world.syncora")));
        ShowBackground(FixturePicture(), picture);
        ASSERT_TRUE(frame->syncSettings.valid);
    }
};

// Answers every modal dialog from a script while it lives and records what
// was asked: "sync" for the unsaved-sync question, the message text of a
// message box.
class ScriptedDialogs : public wxModalDialogHook
{
public:
    ScriptedDialogs()
    {
        ++UnexpectedDialogGuard::scripts();
        Register();
    }
    ~ScriptedDialogs() override
    {
        Unregister();
        --UnexpectedDialogGuard::scripts();
        EXPECT_TRUE(script.empty()) << script.size() << " answers left";
    }
    // The sync question: a choice (ended with OK) or Cancel.
    void Sync(int id, SaveSyncChoice choice = SaveSyncChoice::Discard)
    {
        script.push_back({true, id, choice});
    }
    // A message box: wxID_YES, wxID_NO or wxID_CANCEL.
    void Box(int id) { script.push_back({false, id, {}}); }

    std::vector<wxString> asked;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* sync = dynamic_cast<SaveSyncDlg*>(dialog);
        asked.push_back(sync ? wxString("sync") : dialog->GetTitle() + ": " + MessageOf(dialog));
        if (script.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << asked.back();
            return wxID_CANCEL;
        }
        const Answer answer = script.front();
        script.pop_front();
        EXPECT_EQ(answer.sync, sync != nullptr) << asked.back();
        if (sync)
            sync->choice = answer.choice;
        return answer.id;
    }
    void Exit(wxDialog*) override {}

private:
    static wxString MessageOf(wxDialog* dialog)
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        return box ? box->GetMessage() : wxString();
    }
    struct Answer
    {
        bool sync;
        int id;
        SaveSyncChoice choice;
    };
    std::deque<Answer> script;
};
