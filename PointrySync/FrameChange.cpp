/*
 * Takes a snapshot of the main window's data when the outermost change is made and, if an
 * exception leaves the command, restores it with steps that allocate nothing. Each of the three
 * lists gets a Held that remembers how many leading records it started with and collects the
 * records taken off since in aside. Giving back then cuts what the command appended and splices
 * aside back on. Nested changes reach the outermost through outer, and the frame's change pointer
 * names the outermost while it lives.
 */
#include "FrameChange.h"

#include "MainFrame.h"

#include <wx/bitmap.h>
#include <wx/textctrl.h>

#include <exception>
#include <iterator>
#include <type_traits>
#include <utility>

// GiveBack is noexcept, so the assignments it relies on must not throw; if they could, the build
// stops here.
static_assert(std::is_nothrow_move_assignable<EditCount>::value, "an edit count is given back");
static_assert(std::is_nothrow_copy_assignable<CWorld>::value, "the sync settings are swapped");

FrameChange::Held::Held(Pointry& list)
    : list(list), kept(list.size()), fileName(list.fileName), fileIdentity(list.fileIdentity),
      defaultColour(list.defaultColour)
{
}

// Appended records are destroyed at once; records from the start go to the front of aside, keeping
// their order: taking twice from A B C gives aside C, then B C.
void FrameChange::Held::TakeLast() noexcept
{
    if (list.empty())
        return;
    if (list.size() > kept) {
        list.pop_back(); // a record the command added
        return;
    }
    list.MoveLastToFront(aside);
    --kept;
}

// The kept records are spliced in front of those taken earlier, since they came before them. The
// cleared file name and identity come back from the copies in GiveBack.
void FrameChange::Held::Empty() noexcept
{
    while (list.size() > kept)
        list.pop_back();
    aside.splice(aside.begin(), list);
    kept = 0;
    list.fileName.clear();
    list.fileIdentity = psFileCommon::FileIdentity();
}

void FrameChange::Held::GiveBack() noexcept
{
    // Records taken off without this change knowing cannot come back; what
    // is left is at least not cut further.
    if (list.size() < kept)
        kept = list.size();
    // Cuts the appended records: with kept 5 and size 8 the last three go, and aside then follows
    // the five.
    list.erase(std::prev(list.end(), static_cast<std::ptrdiff_t>(list.size() - kept)), list.end());
    list.splice(list.end(), aside);
    list.fileName.swap(fileName);
    list.fileIdentity = fileIdentity;
    list.defaultColour = defaultColour;
}

// A change made while another lives only notes the outer one and copies nothing. If a copy throws,
// frame.change is still unset, so no half-made change is registered.
FrameChange::FrameChange(MainFrame& frame)
    : frame(frame), outer(frame.change), exceptionsBefore(std::uncaught_exceptions())
{
    if (outer)
        return;
    trace = std::make_unique<Held>(frame.traceList);
    image = std::make_unique<Held>(frame.imagePointList);
    redo = std::make_unique<Held>(frame.redoList);
    syncPoints = frame.syncPoints;
    syncRedo = frame.syncRedo;
    traceEdits = frame.traceEdits;
    syncEdits = frame.syncEdits;
    settings = std::make_unique<SyncoraSettings>(frame.syncSettings);
    values = {frame.undoFloor,      frame.newLine,      frame.lineStartLat,  frame.lineStartLon,
              frame.linePointCount, frame.circleRadius, frame.circleRadials, frame.circleSpacing,
              frame.contourValue,   frame.currentLat,   frame.currentLon,    frame.currentX,
              frame.currentY,       frame.mapZoomLat,   frame.mapZoomLon,    frame.mapZoomed,
              frame.imageZoomX,     frame.imageZoomY,   frame.imageZoomed,   frame.syncPictureSize,
              frame.programMode,    {frame.twinLengths[0], frame.twinLengths[1]}};
    traceColour = frame.traceColour;
    contourText = frame.contourText;
    syncListFile = frame.syncListFile;
    syncListIdentity = frame.syncListIdentity;
    picture = frame.backgroundImage;
    imageLoaded = frame.imageLoaded;
    imageFile = frame.imageFile;
    for (wxTextCtrl* field : frame.TypedFields())
        fieldTexts.push_back(field ? field->GetValue() : wxString());
    frame.change = this;
}

FrameChange::~FrameChange()
{
    if (outer)
        return;
    frame.change = nullptr;
    // Only an exception begun after this change was made counts. Otherwise the start picture,
    // spared through KeepsPicture, is deleted once the command has replaced it.
    if (std::uncaught_exceptions() > exceptionsBefore)
        GiveBack();
    else if (frame.backgroundImage != picture)
        delete picture; // unloaded or replaced by the command
}

// Asks the outermost change, the only one with a snapshot; a null picture is never kept.
bool FrameChange::KeepsPicture(const wxBitmap* held) const noexcept
{
    const FrameChange* outermost = this;
    while (outermost->outer)
        outermost = outermost->outer;
    return held && held == outermost->picture;
}

FrameChange::Held* FrameChange::HeldFor(Pointry& list) noexcept
{
    FrameChange* held = this;
    while (held->outer)
        held = held->outer;
    // For any other list this returns null, and the callers change that list directly.
    for (Held* h : {held->trace.get(), held->image.get(), held->redo.get()})
        if (h && &h->list == &list)
            return h;
    return nullptr;
}

void FrameChange::TakeLast(Pointry& list) noexcept
{
    if (Held* held = HeldFor(list))
        held->TakeLast();
    else if (!list.empty())
        list.pop_back();
}

void FrameChange::Empty(Pointry& list) noexcept
{
    if (Held* held = HeldFor(list))
        held->Empty();
    else
        list.Clear();
}

void FrameChange::GiveBack() noexcept
{
    trace->GiveBack();
    image->GiveBack();
    redo->GiveBack();
    frame.syncPoints.swap(syncPoints);
    frame.syncRedo.swap(syncRedo);
    frame.traceEdits = std::move(traceEdits);
    frame.syncEdits = std::move(syncEdits);
    frame.syncSettings.Swap(*settings);
    frame.undoFloor = values.undoFloor;
    frame.newLine = values.newLine;
    frame.lineStartLat = values.lineStartLat;
    frame.lineStartLon = values.lineStartLon;
    frame.linePointCount = values.linePointCount;
    frame.circleRadius = values.circleRadius;
    frame.circleRadials = values.circleRadials;
    frame.circleSpacing = values.circleSpacing;
    frame.contourValue = values.contourValue;
    frame.currentLat = values.currentLat;
    frame.currentLon = values.currentLon;
    frame.currentX = values.currentX;
    frame.currentY = values.currentY;
    frame.mapZoomLat = values.mapZoomLat;
    frame.mapZoomLon = values.mapZoomLon;
    frame.mapZoomed = values.mapZoomed;
    frame.imageZoomX = values.imageZoomX;
    frame.imageZoomY = values.imageZoomY;
    frame.imageZoomed = values.imageZoomed;
    frame.syncPictureSize = values.syncPictureSize;
    // The frame learns through modeTakenBack and textsTakenBack what to show again; the field
    // texts are not written into the controls here.
    if (frame.programMode != values.programMode)
        frame.modeTakenBack = true;
    frame.programMode = values.programMode;
    frame.twinLengths[0] = values.twinLengths[0];
    frame.twinLengths[1] = values.twinLengths[1];
    frame.traceColour = traceColour;
    frame.contourText.swap(contourText);
    frame.syncListFile.swap(syncListFile);
    frame.syncListIdentity = syncListIdentity;
    frame.textsTakenBack.swap(fieldTexts);
    // The picture the command loaded is deleted, and the start one is shown again, on the image
    // panel too.
    if (frame.backgroundImage != picture) {
        delete frame.backgroundImage; // one the command loaded
        frame.backgroundImage = picture;
    }
    frame.imageLoaded = imageLoaded;
    if (frame.imagePanel)
        frame.imagePanel->mapPicture = picture;
    frame.imageFile.swap(imageFile);
}
