#pragma once
// A command's change of the main window's data, all or nothing. While one
// lives, the records a command takes off the trace list, the image-point
// list or the redo list wait aside instead of being destroyed. When an
// exception (an allocation that found no memory) leaves the command, every
// list, the sync points and their redo, the edit counts, the undo floor, the
// line bookkeeping, the current position and colour and the sync settings
// are given back as they were when the change began, with
// steps that allocate nothing. Otherwise everything stays as the command
// left it and the records set aside are freed.
//
// Made before the command changes anything (making it may fail: nothing has
// changed then). A change made while another lives joins it: the outer one
// gives back all.
#include "EditCount.h"
#include "FileIdentity.h"
#include "Pointry.h"
#include "SyncoraSettings.h"

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstddef>
#include <memory>
#include <vector>

class MainFrame;
class wxBitmap;

class FrameChange
{
public:
    explicit FrameChange(MainFrame& frame);
    ~FrameChange();
    FrameChange(const FrameChange&) = delete;
    FrameChange& operator=(const FrameChange&) = delete;

    // The ways records leave one of the frame's three lists while a change
    // lives (MainFrame::TakeLast, EmptyList and ReplaceRecords use them).
    void TakeLast(Pointry& list) noexcept;
    void Empty(Pointry& list) noexcept;
    // The background picture the frame had when the change began is not
    // destroyed when it is unloaded: it waits until the change is done.
    bool KeepsPicture(const wxBitmap* picture) const noexcept;

private:
    // One list: its first kept records are the ones it had at the start;
    // those taken off since wait, in order, in aside.
    struct Held
    {
        explicit Held(Pointry& list);
        Pointry& list;
        size_t kept;
        Pointry aside;
        wxString fileName;
        psFileCommon::FileIdentity fileIdentity;
        wxColour defaultColour;
        void TakeLast() noexcept;
        void Empty() noexcept;
        void GiveBack() noexcept;
    };
    Held* HeldFor(Pointry& list) noexcept;
    void GiveBack() noexcept;

    MainFrame& frame;
    FrameChange* outer; // the change this one joined, null when it is the outermost
    int exceptionsBefore;
    // Only the outermost change holds anything.
    std::unique_ptr<Held> trace, image, redo;
    std::vector<SyncPoint> syncPoints, syncRedo;
    EditCount traceEdits, syncEdits;
    std::unique_ptr<SyncoraSettings> settings;
    struct Values
    {
        size_t undoFloor;
        bool newLine;
        double lineStartLat, lineStartLon;
        int linePointCount;
        double circleRadius;
        bool circleRadials;
        int circleSpacing;
        double contourValue;
        double currentLat, currentLon;
        int currentX, currentY;
        double mapZoomLat, mapZoomLon;
        bool mapZoomed;
        int imageZoomX, imageZoomY;
        bool imageZoomed;
        wxSize syncPictureSize;
        int programMode;
        size_t twinLengths[2];
    } values{};
    wxColour traceColour;
    wxString contourText;
    wxString syncListFile;
    psFileCommon::FileIdentity syncListIdentity;
    wxBitmap* picture = nullptr; // the frame's background picture at the start
    bool imageLoaded = false;
    wxString imageFile;
    std::vector<wxString> fieldTexts; // MainFrame::TypedFields, as they read
};
