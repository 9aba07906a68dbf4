// Every command that changes the point lists, the redo list, the sync points
// or the edit counts is all or nothing: run with its 1st, 2nd, ... allocation
// failing, it leaves the lists, the redo list and the sync points with their
// redo, the markers, the counts, the line, the fields and both panels as they
// were; one message says that memory ran out, and the same command run again
// does what it does when nothing fails.
#include "AllocationFaults.h"
#include "MainFrameSyncSupport.h"

#include "AMGEntryDlg.h"
#include "BusyCursor.h"
#include "FileChooserSeam.h"
#include "LabelDlg.h"
#include "RadioChoiceDlg.h"

#include <wx/choice.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Answers every dialog with the row's function while it lives.
class AnswerDialogs : public wxModalDialogHook
{
public:
    // While it lives, it is registered as a modal dialog hook and raises UnexpectedDialogGuard's
    // script count by one. The destructor undoes both, in reverse order.
    AnswerDialogs()
    {
        ++UnexpectedDialogGuard::scripts();
        Register();
    }
    ~AnswerDialogs() override
    {
        Unregister();
        --UnexpectedDialogGuard::scripts();
    }
    // answer chooses the id each dialog ends with. answered runs after each answer, and the
    // fixture uses it to arm the planned failure.
    std::function<int(wxDialog*)> answer;
    std::function<void()> answered; // after each answer

protected:
    // An id other than wxID_NONE returned from Enter ends the dialog with that id without showing
    // it. With no answer set, the dialog is reported as unexpected and cancelled.
    int Enter(wxDialog* dialog) override
    {
        if (answer) {
            const int id = answer(dialog);
            if (answered)
                answered();
            return id;
        }
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle() << "\"";
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// The exact error texts a failed command may log. The loading text is followed by the path of the
// file read.
const wxString kOutOfMemory = "Not enough memory for this command.";
const wxString kOutOfMemoryLoading = "Not enough memory to load the file:\n";

// Sizes first, then pairwise SameRecord, so order counts.
bool SameRecords(const std::vector<MapPoint>& a, const std::vector<MapPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameRecord(a[i], b[i]))
            return false;
    return true;
}

// Only positions count: latitude, longitude and the pixel x and y.
bool SamePoints(const std::vector<SyncPoint>& a, const std::vector<SyncPoint>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].lat != b[i].lat || a[i].lon != b[i].lon || a[i].x != b[i].x || a[i].y != b[i].y)
            return false;
    return true;
}

// Two invalid images are equal; a valid and an invalid one are not. Otherwise sizes and RGB bytes
// (width times height times 3) must match, so 720 by 480 compares 1,036,800 bytes. The size_t cast
// keeps the product out of int; alpha is not compared.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    if (a.IsOk() != b.IsOk())
        return false;
    if (!a.IsOk())
        return true;
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + size_t(a.GetWidth()) * a.GetHeight() * 3,
                      b.GetData());
}

// The events the command queued (and those they queue), at once: the state
// compared is the window's own, drawn without the screen.
void RunPending()
{
    // At most three rounds, since handlers can queue further events. The bound stops a handler
    // that always queues more from looping forever.
    for (int i = 0; i < 3 && wxTheApp->HasPendingEvents(); ++i)
        wxTheApp->ProcessPendingEvents();
}

// What a command may change, as the window holds it.
struct State
{
    std::vector<MapPoint> trace, image, redo;
    wxString traceName;
    std::vector<SyncPoint> syncPoints, syncRedo;
    EditCount traceEdits, syncEdits;
    size_t undoFloor = 0;
    bool newLine = true;
    double lineStartLat = 0, lineStartLon = 0;
    int linePointCount = 0;
    double currentLat = 0, currentLon = 0;
    int currentX = 0, currentY = 0;
    bool mapZoomed = false, imageZoomed = false;
    int imageZoomX = 0, imageZoomY = 0;
    wxColour traceColour;
    double circleRadius = 0;
    bool syncValid = false;
    SyncoraSettings settings;
    int programMode = 0;
    // picture keeps the window's pointer. pictureData is a wxBitmap copy, which shares the pixel
    // data, and that sharing is what SamePicture tests with IsSameAs.
    const wxBitmap* picture = nullptr;
    wxBitmap pictureData; // shares the picture's pixels
    bool imageLoaded = false;
    wxString imageFile;
    wxString fields;             // the coordinate fields and the sync-point count
    std::vector<wxString> typed; // MainFrame::TypedFields' texts
    wxImage mapPixels, imagePixels;

    static State Of(MainFrame& f)
    {
        State s;
        s.trace = Records(f.traceList);
        s.image = Records(f.imagePointList);
        s.redo = Records(f.redoList);
        s.traceName = f.traceList.fileName;
        s.syncPoints = f.syncPoints;
        s.syncRedo = f.syncRedo;
        s.traceEdits = f.traceEdits;
        s.syncEdits = f.syncEdits;
        s.undoFloor = f.undoFloor;
        s.newLine = f.newLine;
        s.lineStartLat = f.lineStartLat;
        s.lineStartLon = f.lineStartLon;
        s.linePointCount = f.linePointCount;
        s.currentLat = f.currentLat;
        s.currentLon = f.currentLon;
        s.currentX = f.currentX;
        s.currentY = f.currentY;
        s.mapZoomed = f.mapZoomed;
        s.imageZoomed = f.imageZoomed;
        s.imageZoomX = f.imageZoomX;
        s.imageZoomY = f.imageZoomY;
        s.traceColour = f.traceColour;
        s.circleRadius = f.circleRadius;
        s.syncValid = f.syncSettings.valid;
        s.settings = f.syncSettings;
        s.programMode = f.programMode;
        s.picture = f.backgroundImage;
        if (f.backgroundImage)
            s.pictureData = *f.backgroundImage;
        s.imageLoaded = f.imageLoaded;
        s.imageFile = f.imageFile;
        // The five field texts, each followed by "|", such as "12|34|100|200|2|", so one string
        // comparison covers them all.
        for (wxTextCtrl* field : {f.latField, f.lonField, f.xField, f.yField, f.syncCountField})
            s.fields += field->GetValue() + "|";
        for (wxTextCtrl* field : f.TypedFields())
            s.typed.push_back(field->GetValue());
        // The panels' buffered drawings, compared pixel by pixel in Differences. ApplyTo does not
        // restore them; they are redrawn.
        s.mapPixels = f.mapPanel->GetBufferImage();
        s.imagePixels = f.imagePanel->GetBufferImage();
        return s;
    }

    // Puts the data back into the window (not the panels: they are drawn).
    void ApplyTo(MainFrame& f) const
    {
        // The picture first: an unload empties the image-point list.
        if (!SamePicture(f.backgroundImage, *this)) {
            // Replaced only when the picture differs. The unload also empties the image-point
            // list, which the fill below restores. The new bitmap is built from pictureData, so it
            // shares those pixels and SamePicture holds afterwards.
            f.UnloadImage();
            if (picture)
                f.backgroundImage = new wxBitmap(pictureData);
            // The image panel's pointer is moved too, or the panel would keep drawing the old
            // bitmap.
            f.imagePanel->mapPicture = f.backgroundImage;
        }
        f.imageLoaded = imageLoaded;
        f.imageFile = imageFile;
        // Clears the list and appends each stored record, so the list ends with exactly those
        // records, in order.
        const auto fill = [](Pointry& list, const std::vector<MapPoint>& records) {
            list.clear();
            for (const MapPoint& record : records)
                list.push_back(record);
        };
        fill(f.traceList, trace);
        fill(f.imagePointList, image);
        fill(f.redoList, redo);
        f.traceList.fileName = traceName;
        f.syncPoints = syncPoints;
        f.syncRedo = syncRedo;
        f.traceEdits = traceEdits;
        f.syncEdits = syncEdits;
        f.undoFloor = undoFloor;
        f.newLine = newLine;
        f.lineStartLat = lineStartLat;
        f.lineStartLon = lineStartLon;
        f.linePointCount = linePointCount;
        f.currentLat = currentLat;
        f.currentLon = currentLon;
        f.currentX = currentX;
        f.currentY = currentY;
        f.traceColour = traceColour;
        // The list's default colour is kept in step with the window's trace colour.
        f.traceList.defaultColour = traceColour;
        f.circleRadius = circleRadius;
        f.mapZoomed = mapZoomed;
        f.imageZoomed = imageZoomed;
        f.imageZoomX = imageZoomX;
        f.imageZoomY = imageZoomY;
        f.syncSettings = settings;
        // modeTakenBack is set only when the mode actually changes back.
        if (f.programMode != programMode)
            f.modeTakenBack = true;
        f.programMode = programMode;
        // Redraws from the restored data, then runs the events this queues before the typed texts
        // are compared.
        f.ShowAfterFailedCommand();
        RunPending();
        // What was typed and not yet taken.
        const auto fields = f.TypedFields();
        // Only texts that differ are put back, and ChangeValue does so without a text event.
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i]->GetValue() != typed[i])
                fields[i]->ChangeValue(typed[i]);
    }

    // The same picture: none, or one with the same pixels in memory (a copy
    // would be another picture).
    static bool SamePicture(const wxBitmap* shown, const State& s)
    {
        // With no picture shown, only a state without one matches. A shown picture matches only
        // when it shares the stored copy's pixel data.
        return shown ? s.picture && shown->IsSameAs(s.pictureData) : !s.picture;
    }
    // loaded: a picture loaded again is the same when its pixels are.
    static bool SamePicture(const State& a, const State& b, bool loaded = false)
    {
        // Two states without a picture match; a state with one does not match a state without one.
        // With loaded set, a picture read again into new memory also matches when its pixels are
        // equal.
        if (!a.picture || !b.picture)
            return !a.picture && !b.picture;
        return a.pictureData.IsSameAs(b.pictureData) ||
               (loaded &&
                SamePixels(a.pictureData.ConvertToImage(), b.pictureData.ConvertToImage()));
    }

    // The differences, in words; empty when there are none (loaded: see
    // SamePicture).
    static std::string Differences(const State& a, const State& b, bool loaded = false)
    {
        // The names of the parts that differ, joined with ", ", such as "trace list, zoom".
        std::string out;
        const auto differs = [&out](bool same, const char* what) {
            if (!same)
                out += std::string(out.empty() ? "" : ", ") + what;
        };
        differs(SameRecords(a.trace, b.trace), "trace list");
        differs(SameRecords(a.image, b.image), "image-point list");
        differs(SameRecords(a.redo, b.redo), "redo list");
        differs(a.traceName == b.traceName, "trace list's file name");
        differs(SamePoints(a.syncPoints, b.syncPoints), "sync points");
        differs(SamePoints(a.syncRedo, b.syncRedo), "sync redo");
        differs(a.traceEdits == b.traceEdits, "trace edit count");
        differs(a.syncEdits == b.syncEdits, "sync edit count");
        differs(a.undoFloor == b.undoFloor, "undo floor");
        differs(a.newLine == b.newLine && a.lineStartLat == b.lineStartLat &&
                    a.lineStartLon == b.lineStartLon && a.linePointCount == b.linePointCount,
                "line");
        differs(a.currentLat == b.currentLat && a.currentLon == b.currentLon &&
                    a.currentX == b.currentX && a.currentY == b.currentY,
                "current position");
        differs(a.mapZoomed == b.mapZoomed && a.imageZoomed == b.imageZoomed &&
                    a.imageZoomX == b.imageZoomX && a.imageZoomY == b.imageZoomY,
                "zoom");
        differs(a.traceColour == b.traceColour, "trace colour");
        differs(a.circleRadius == b.circleRadius, "circle radius");
        differs(a.syncValid == b.syncValid && a.programMode == b.programMode, "sync or mode");
        // Only these settings fields are compared.
        differs(
            a.settings.mapType == b.settings.mapType && a.settings.valid == b.settings.valid &&
                a.settings.unsaved == b.settings.unsaved &&
                a.settings.imageFile == b.settings.imageFile &&
                a.settings.settingsPath == b.settings.settingsPath &&
                a.settings.width == b.settings.width && a.settings.height == b.settings.height &&
                a.settings.scaleX == b.settings.scaleX && a.settings.centreX == b.settings.centreX,
            "sync settings");
        differs(SamePicture(a, b, loaded) && a.imageLoaded == b.imageLoaded &&
                    a.imageFile == b.imageFile,
                "picture");
        // The label holds both field texts, so a mismatch shows what each side displayed.
        differs(a.fields == b.fields,
                ("fields (" + a.fields + " / " + b.fields + ")").ToStdString().c_str());
        differs(SamePixels(a.mapPixels, b.mapPixels), "world map panel");
        differs(SamePixels(a.imagePixels, b.imagePixels), "image panel");
        return out;
    }
};

} // namespace

// The base for every group: it records the log, answers the dialogs and the file chooser, and arms
// the allocation failures around each command.
struct AllOrNothingFixture : SyncFixture
{
    ScopedLogRecorder log;
    AnswerDialogs dialogs;
    wxString chosen; // what every file chooser answers
    FileChooserHook previousChooser;
    std::function<void()> previousBusyScreen;

    void SetUp() override
    {
        SyncFixture::SetUp();
        // When a row answers a dialog, the failure is armed at the first answer only. Later
        // dialogs in the same command do not restart the count.
        dialogs.answered = [this] {
            if (fromAnswer && !answered) {
                answered = true;
                AllocationFaults::FailAt(failAt);
            }
        };
        // A small window: each failure draws and reads both panels twice.
        frame->SetSize(0, 0, 720, 480);
        EXPECT_TRUE(display::AwaitWindowManager(frame)) << "the window was never placed";
        Refresh();
        // A load waits until the window has painted what its chooser
        // covered: it paints at once.
        previousBusyScreen = SetBusyScreenSeam([this] { frame->Refresh(); });
        // Each chooser answers the test's chosen path, or cancels while it is empty, with the
        // fixture's folder as directory.
        previousChooser = SetFileChooserHook([this](const FileChooserRequest&) {
            FileChooserAnswer answer;
            answer.id = chosen.empty() ? wxID_CANCEL : wxID_OK;
            answer.path = chosen;
            answer.directory = folder.path();
            return answer;
        });
    }
    void TearDown() override
    {
        // The seams are put back before the base fixture tears down, in reverse order of SetUp.
        SetBusyScreenSeam(previousBusyScreen);
        SetFileChooserHook(previousChooser);
        SyncFixture::TearDown();
    }

    struct Row
    {
        // answer and files are optional. No answer means any dialog is unexpected, and no files
        // means only the plain out-of-memory text is accepted.
        Row(const char* name, std::function<void()> prepare, std::function<void()> command,
            std::function<int(wxDialog*)> answer = nullptr, std::vector<wxString> files = {})
            : name(name), prepare(std::move(prepare)), command(std::move(command)),
              answer(std::move(answer)), files(std::move(files))
        {
        }
        const char* name;
        std::function<void()> prepare; // unfailing, from the group's start
        std::function<void()> command; // run with an allocation failing
        std::function<int(wxDialog*)> answer;
        std::vector<wxString> files; // the command reads them: its message may name one
    };

    // The command's event, sent with the allocation planned failing: its
    // making and whatever the test does around it are not counted. A command
    // that asks first is counted from its first dialog's answer: the dialog
    // is made before the command changes anything (and the dialogs' own
    // failures are theirs).
    size_t failAt = 0;
    // failed tells whether the planned failure happened in the last Send, and counted how many
    // allocations were counted. fromAnswer means counting starts at the first dialog answer, which
    // answered marks.
    bool failed = false;
    size_t counted = 0;
    bool fromAnswer = false;
    bool answered = false;
    void Send(wxWindow* window, wxEvent& event)
    {
        // answered is reset so the hook arms again at this command's first answer. With
        // fromAnswer, nothing is armed here: FailAt(0) runs without a planned failure.
        answered = false;
        AllocationFaults::FailAt(fromAnswer ? 0 : failAt);
        try {
            // A std::bad_alloc that escapes every handler is reported as a test failure instead of
            // ending the run.
            window->GetEventHandler()->ProcessEvent(event);
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "allocation " << failAt << " failed outside every handler";
        }
        // Read after the event, then disarmed so the test's own later allocations run normally.
        // Disarm's result tells whether the planned allocation was reached.
        counted = AllocationFaults::Counted();
        failed = AllocationFaults::Disarm();
    }
    void Send(int id, wxEventType type = wxEVT_MENU) { Send(frame, id, type); }
    void Send(wxWindow* from, int id, wxEventType type)
    {
        // The event names its sender as event object, as a control's own event would, and always
        // goes to the frame's handler.
        wxCommandEvent event(type, id);
        event.SetEventObject(from);
        Send(frame, event);
    }
    void SendPress(PlotPanel* panel, double worldX, double worldY, bool right = false)
    {
        // Waits for the panel, converts the world position to its pixels and sets the matching
        // button-down flag.
        AwaitShown(panel);
        int x = 0, y = 0;
        panel->WorldToPixel(worldX, worldY, x, y);
        wxMouseEvent press(right ? wxEVT_RIGHT_DOWN : wxEVT_LEFT_DOWN);
        press.m_x = x;
        press.m_y = y;
        (right ? press.m_rightDown : press.m_leftDown) = true;
        press.SetEventObject(panel);
        Send(panel, press);
    }
    void SendImagePress(int column, int row, bool right = false)
    {
        SendPress(frame->imagePanel, column, row, right);
    }
    // World x is longitude and world y is latitude, hence the swapped order.
    void SendMapPress(double lat, double lon) { SendPress(frame->mapPanel, lon, lat); }

    // The allocations of the run just counted that are made to fail, in
    // order: all, but of a run of records appended one after another (a
    // circle's perimeter, a rebuilt list) only the first two and the last
    // two, which stand for the others.
    static std::vector<size_t> Planned(size_t needed)
    {
        // Walks allocation numbers 1 to needed, keeping each one that is not from the pool. A run
        // from the pool keeps its first two and last two numbers. With needed 10 and 3 to 9 from
        // the pool, the plan is 1, 2, 3, 4, 8, 9, 10; a run of four or fewer is kept whole.
        std::vector<size_t> plan;
        for (size_t n = 1; n <= needed;) {
            size_t end = n;
            while (end <= needed && AllocationFaults::FromPool(end))
                ++end;
            if (end == n) {
                plan.push_back(n++);
                continue;
            }
            for (size_t k = n; k < end; ++k)
                if (k < n + 2 || k + 2 >= end)
                    plan.push_back(k);
            n = end;
        }
        return plan;
    }

    // Each row from the same start: the command once without a failure, then
    // with its 1st, 2nd, ... allocation failing (Planned), and after each
    // failure once more without one.
    void RunRows(const std::vector<Row>& rows)
    {
        // Taken once: every row begins from this state, and the frame is set back to it at the
        // end.
        const State start = State::Of(*frame);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            start.ApplyTo(*frame);
            fromAnswer = false;
            dialogs.answer = nullptr;
            chosen.clear();
            // prepare runs unfailing with no answer set, so any dialog it opens is reported as
            // unexpected. Circle sets its own answer.
            if (row.prepare)
                row.prepare();
            dialogs.answer = row.answer;
            fromAnswer = bool(row.answer);
            PumpEvents();
            // The fields show the values (an undo that empties the list
            // leaves them showing the last point's).
            frame->TransferDataToWindow();
            // Rebuilt so that before and each later state draw their panels from the same data.
            frame->RebuildPanels();
            const State before = State::Of(*frame);
            log.Clear();
            failAt = 0;
            // The counting run. failAt is 0, so nothing fails, and counted gives the number that
            // Planned works from.
            row.command();
            const std::vector<size_t> plan = Planned(counted);
            RunPending();
            EXPECT_EQ(log.Errors(), std::vector<wxString>{});
            const State after = State::Of(*frame);
            // A row whose command changes nothing here could never show a failure being taken
            // back.
            ASSERT_FALSE(State::Differences(before, after).empty())
                << "the command changes nothing";
            size_t failures = 0, absorbed = 0, last = 0;
            for (const size_t n : plan) {
                // For example, if failing allocation 5 reports 7 as counted, the planned 6 and 7
                // are skipped.
                if (n <= last)
                    continue; // one planned inside the toolkit failed later
                // Each failing run starts from the same state as the counting run.
                before.ApplyTo(*frame);
                log.Clear();
                failAt = n;
                row.command();
                failAt = 0;
                if (!failed)
                    break; // the command needed fewer allocations
                ++failures;
                // last is the allocation that actually failed. It is used in messages and to skip
                // plans already passed.
                last = counted;
                RunPending();
                const State now = State::Of(*frame);
                const std::vector<wxString> errors = log.Errors();
                // A failure with no error that still reaches the complete run's state is counted
                // as absorbed. loaded lets a reloaded picture match by its pixels.
                if (errors.empty() && State::Differences(after, now, true).empty()) {
                    // Made to fail in a step after the command whose failure
                    // changes nothing (a busy cursor's end): it is done whole.
                    ++absorbed;
                    continue;
                }
                const std::string changed = State::Differences(before, now);
                EXPECT_EQ(changed, "") << "allocation " << last << " failed";
                // Exactly one error is allowed: the out-of-memory text, or the loading text naming
                // one of the row's files.
                EXPECT_TRUE(errors == std::vector<wxString>{kOutOfMemory} ||
                            std::any_of(row.files.begin(), row.files.end(),
                                        [&errors](const wxString& file) {
                                            return errors == std::vector<wxString>{
                                                                 kOutOfMemoryLoading + file};
                                        }))
                    << "allocation " << last << ": " << (errors.empty() ? wxString() : errors[0]);
                if (!changed.empty())
                    break; // one report of a row is enough
                // The same command afterwards does what it does.
                log.Clear();
                // After a failure has been taken back, the same command run unfailing must reach
                // the counting run's state and log no error.
                row.command();
                RunPending();
                EXPECT_EQ(State::Differences(after, State::Of(*frame), true), "")
                    << "the command again after allocation " << last << " failed";
                EXPECT_EQ(log.Errors(), std::vector<wxString>{});
            }
            // Reset so that the next row's prepare and the final restore are not armed at an
            // answer.
            fromAnswer = false;
            // At least one failure must have been taken back rather than absorbed, or the row says
            // nothing about rollback.
            EXPECT_GT(failures, absorbed);
            std::printf(
                "%s: %zu allocations planned failing, %zu failed, %zu of them after the command\n",
                row.name, plan.size(), failures, absorbed);
        }
        start.ApplyTo(*frame);
    }

    // Presses on the synced picture, one line of records.
    void TraceLine(std::initializer_list<wxPoint> pixels)
    {
        // Unfailing presses at each pixel in turn, making one line of records.
        for (const wxPoint& p : pixels)
            PressImage(p.x, p.y);
    }
    static std::function<int(wxDialog*)> CircleAnswer(double lat, double lon, double km,
                                                      bool radials)
    {
        // Fills the circle dialog's centre, radius, label "ring", radials and radial spacing of
        // 90, then returns OK. Any other dialog fails the check and is cancelled.
        return [=](wxDialog* dialog) {
            auto* circle = dynamic_cast<CircleDialog*>(dialog);
            EXPECT_NE(circle, nullptr);
            if (!circle)
                return int(wxID_CANCEL);
            circle->settings.latitude = lat;
            circle->settings.longitude = lon;
            circle->settings.radius = km;
            circle->settings.label = "ring";
            circle->settings.includeRadials = radials;
            circle->settings.radialSpacing = 90;
            return int(wxID_OK);
        };
    }
    void Circle(double lat, double lon, double km, bool radials)
    {
        // In a prepare step RunRows has fromAnswer false and failAt 0, so the circle is drawn
        // without a failure.
        dialogs.answer = CircleAnswer(lat, lon, km, radials);
        Send(ID_MENU_DISTANCE_CIRCLE);
    }
};

// Trace mode with the synced picture, a saved line of two points and a
// record to redo.
struct AllOrNothingTraceFixture : AllOrNothingFixture
{
    // Trace mode on the synced picture: a line of two presses counted as recorded, and one blue
    // record on the redo list, so undo and redo both have something to act on.
    void SetUp() override
    {
        AllOrNothingFixture::SetUp();
        StartSyncedTrace();
        TraceLine({{100, 100}, {200, 120}});
        frame->CountTraceEdit(EditCount::Recorded);
        frame->redoList.push_back(MapPoint(5, 5, NoAltitude, MapPointType::Vertex, "", *wxBLUE));
    }
    // A list of three points, the last one named.
    wxString PointList()
    {
        const wxString list = folder.Path("three.pointry");
        // Three records: two with two numbers each, and a last one with an empty field and a
        // quoted label.
        EXPECT_TRUE(WriteFileBytes(list, "1,2\n3,4\n5,6,,\"named\"\n"));
        return list;
    }
};
struct AllOrNothingTraceTest : AllOrNothingTraceFixture
{
};
struct AllOrNothingUndoTest : AllOrNothingTraceFixture
{
};
struct AllOrNothingCurveTest : AllOrNothingTraceFixture
{
};
struct AllOrNothingLoadTest : AllOrNothingTraceFixture
{
};
struct AllOrNothingProjectTest : AllOrNothingTraceFixture
{
};

struct AllOrNothingMapOnlyTest : AllOrNothingFixture
{
};
struct AllOrNothingSyncTest : AllOrNothingFixture
{
};

// Answers a dialog of type T after setting it up.
template <class T> std::function<int(wxDialog*)> Answer(std::function<void(T&)> set)
{
    // Casts to T, failing with the dialog's title and cancelling on a wrong type; otherwise
    // applies set and returns OK.
    return [set](wxDialog* dialog) {
        T* typed = dynamic_cast<T*>(dialog);
        EXPECT_NE(typed, nullptr) << dialog->GetTitle();
        if (!typed)
            return int(wxID_CANCEL);
        set(*typed);
        return int(wxID_OK);
    };
}

TEST_F(AllOrNothingTraceTest, EditingCommandsAreTakenBackWhenMemoryRunsOut)
{
    // The same answer serves both Label Last Point and New Map Point.
    const auto labelled = [](LabelDlg& dialog) {
        dialog.label = "named";
        dialog.isMarker = true;
        dialog.latitude = -20;
        dialog.longitude = 30;
    };
    RunRows({
        {"trace press on the image", nullptr, [this] { SendImagePress(300, 150); }},
        {"trace press on the world map", nullptr, [this] { SendMapPress(-10, 40); }},
        {"press beside the synced area", nullptr, [this] { SendImagePress(-5, -5); }},
        {"zoom press that ends the line", [this] { PressImage(400, 200, true); },
         [this] { SendImagePress(420, 210, true); }},
        {"Add Trace Point", [this] { Type(12, 34); },
         [this] { Send(ID_BUTTON_ADD_SYNC, wxEVT_BUTTON); }},
        {"End Current Line", nullptr, [this] { Send(ID_MENU_END_LINE); }},
        {"Close Polygon", [this] { PressImage(150, 200); },
         [this] { Send(ID_MENU_CLOSE_POLYGON); }},
        {"Label Last Point", nullptr, [this] { Send(ID_MENU_LABEL_LAST); },
         Answer<LabelDlg>(labelled)},
        {"New Map Point", nullptr, [this] { Send(ID_MENU_NEW_MAP_POINT); },
         Answer<LabelDlg>(labelled)},
        {"AMG Point", nullptr, [this] { Send(ID_MENU_AMG_POINT); },
         Answer<AMGEntryDlg>([](AMGEntryDlg& dialog) {
             dialog.result = 1;
             dialog.latitude = -33.5;
             dialog.longitude = 151.25;
         })},
    });
}

TEST_F(AllOrNothingUndoTest, UndoAndRedoAreTakenBackWhenMemoryRunsOut)
{
    // The redo rows first undo in prepare, so the command has a record to redo.
    RunRows({
        {"undo a point", nullptr, [this] { Send(wxID_UNDO); }},
        {"redo a point", [this] { Send(wxID_UNDO); }, [this] { Send(wxID_REDO); }},
        {"Undo Whole Contour",
         [this] {
             TraceLine({{300, 300}, {320, 310}});
         },
         [this] { Send(ID_MENU_UNDO_CONTOUR); }},
        {"redo after Undo Whole Contour",
         [this] {
             TraceLine({{300, 300}, {320, 310}});
             Command(ID_MENU_UNDO_CONTOUR);
         },
         [this] { Send(wxID_REDO); }},
        {"undo a circle",
         [this] {
             Circle(10, 20, 800, false);
             Command(wxID_UNDO); // its closing break
         },
         [this] { Send(wxID_UNDO); }},
        {"redo a circle",
         [this] {
             Circle(10, 20, 800, false);
             Command(wxID_UNDO);
             Command(wxID_UNDO);
         },
         [this] { Send(wxID_REDO); }},
        {"Clear Trace Point List", nullptr, [this] { Send(ID_MENU_CLEAR_POINTS); }},
    });
}

TEST_F(AllOrNothingCurveTest, CirclesAndCurvesAreTakenBackWhenMemoryRunsOut)
{
    // For the three-point rows, the fixture's two presses plus the prepared one give the three
    // points. Selection 0 and 1 pick the two choices of the radio dialog.
    RunRows({
        {"distance circle with radials", nullptr, [this] { Send(ID_MENU_DISTANCE_CIRCLE); },
         CircleAnswer(10, 20, 800, true)},
        {"three-point circle on the image", [this] { PressImage(300, 100); },
         [this] { Send(ID_MENU_THREE_POINT_CIRCLE); },
         Answer<RadioChoiceDlg>([](RadioChoiceDlg& dialog) { dialog.selection = 0; })},
        {"three-point arc on the globe", [this] { PressImage(300, 100); },
         [this] { Send(ID_MENU_THREE_POINT_ARC); },
         Answer<RadioChoiceDlg>([](RadioChoiceDlg& dialog) { dialog.selection = 1; })},
    });
}

TEST_F(AllOrNothingLoadTest, LoadsAreTakenBackWhenMemoryRunsOut)
{
    const wxString list = PointList();
    const wxString picture = folder.Path("world.png");
    const wxString settings = folder.Path("world.syncora");
    // prepare sets the file the chooser answers. The append and replace rows differ only in the
    // wxID_YES or wxID_NO answer. Load Sync Settings lists the picture too, since its message may
    // name either file.
    RunRows({
        {"append load",
         [this, list] { chosen = list; },
         [this] { Send(ID_MENU_LOAD_POINTS); },
         [](wxDialog*) { return int(wxID_YES); },
         {list}},
        {"replace load",
         [this, list] { chosen = list; },
         [this] { Send(ID_MENU_LOAD_POINTS); },
         [](wxDialog*) { return int(wxID_NO); },
         {list}},
        {"Load Image",
         [this, picture] { chosen = picture; },
         [this] { Send(ID_MENU_LOAD_IMAGE); },
         [](wxDialog*) { return int(wxID_NO); },
         {picture}},
        {"Load Sync Settings",
         [this, settings] { chosen = settings; },
         [this] { Send(ID_MENU_LOAD_SETTINGS); },
         nullptr,
         {settings, picture}},
    });
}

TEST_F(AllOrNothingProjectTest, ModeChangesAreTakenBackWhenMemoryRunsOut)
{
    RunRows({
        {"mode change to Map-Only", nullptr,
         [this] {
             frame->modeChoice->SetSelection(MapOnlyMode);
             Send(frame->modeChoice, ID_MODE_CHOICE, wxEVT_CHOICE);
         }},
        {"New Trace Project", nullptr, [this] { Send(ID_MENU_NEW_TRACE); }},
    });
}

TEST_F(AllOrNothingMapOnlyTest, CommandsAreTakenBackWhenMemoryRunsOut)
{
    // These presses and the recorded count come before RunRows takes its start, so every row
    // starts with a saved two-point line.
    PressMap(10, 10);
    PressMap(20, 30);
    frame->CountTraceEdit(EditCount::Recorded);
    RunRows({
        {"press on the world map", nullptr, [this] { SendMapPress(-10, 40); }},
        {"undo", nullptr, [this] { Send(wxID_UNDO); }},
        {"redo", [this] { Send(wxID_UNDO); }, [this] { Send(wxID_REDO); }},
        {"End Current Line", nullptr, [this] { Send(ID_MENU_END_LINE); }},
    });
}

TEST_F(AllOrNothingSyncTest, SyncPointCommandsAreTakenBackWhenMemoryRunsOut)
{
    // Two sync points, then counted as recorded, before RunRows takes its start.
    StartSync();
    AddSync(250, 125, 45, -90);
    AddSync(750, 375, -45, 90);
    frame->CountSyncEdit(EditCount::Recorded);
    const wxString list = folder.Path("points.txt");
    ASSERT_TRUE(WriteFileBytes(list, "1000,500\n1,2,10,20\n3,4,30,40\n5,6,50,60\n"));
    // Sets the current position and shows it in the fields, as if typed, ready for Add Sync Point.
    const auto typed = [this](int x, int y, double lat, double lon) {
        frame->currentX = x;
        frame->currentY = y;
        frame->currentLat = lat;
        frame->currentLon = lon;
        frame->TransferDataToWindow();
    };
    RunRows({
        {"Add Sync Point", [typed] { typed(500, 250, 0, 0); },
         [this] { Send(ID_BUTTON_ADD_SYNC, wxEVT_BUTTON); }},
        {"undo a sync point", nullptr, [this] { Send(wxID_UNDO); }},
        {"redo a sync point", [this] { Send(wxID_UNDO); }, [this] { Send(wxID_REDO); }},
        {"Wipe All Sync points", nullptr, [this] { Send(ID_MENU_WIPE_SYNC_POINTS); }},
        {"load a sync-point list",
         [this, list] { chosen = list; },
         [this] { Send(ID_BUTTON_LOAD_LIST, wxEVT_BUTTON); },
         nullptr,
         {list}},
    });
}
