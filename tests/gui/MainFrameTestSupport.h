#pragma once
// Shared pieces of the main-window tests: a temporary home folder (so no
// real preferences are read or written) and a frame that is closed for good
// at the end of the test without ending the test program.
#include "MainFrame.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/weakref.h>

#include <cstdlib>

// HOME points at a fresh folder while it lives.
class ScopedHome
{
public:
    ScopedHome()
    {
        const char* old = std::getenv("HOME");
        hadHome = old != nullptr;
        if (old)
            previous = old;
        setenv("HOME", dir.path().utf8_str(), 1);
    }
    ~ScopedHome()
    {
        if (hadHome)
            setenv("HOME", previous.c_str(), 1);
        else
            unsetenv("HOME");
    }
    const wxString& path() const { return dir.path(); }

private:
    TempDir dir;
    std::string previous;
    bool hadHome = false;
};

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Closing the frame must not end the test program's application.
        wxTheApp->SetExitOnFrameDelete(false);
    }
    void TearDown() override { Discard(); }

    MainFrame* Make()
    {
        Discard();
        frame = new MainFrame;
        return frame.get();
    }
    // Destroys the frame without its close questions.
    void Discard()
    {
        if (frame) {
            frame->Destroy();
            PumpEvents();
        }
        frame = nullptr;
    }

    ScopedHome home;
    wxWeakRef<MainFrame> frame;
};
