// Undo and redo, and the point-list file commands.
#include "MainFrame.h"

#include "BusyCursor.h"
#include "ProgramInfo.h"
#include "FileChoosers.h"
#include "FileMessages.h"
#include "FileReading.h"
#include "pwxFileCommon.h"

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>

#include <vector>

namespace {

bool EndsLine(const MapPoint& record)
{
    return record.type == MapPointType::Break || !record.IsRealPoint();
}

void UseTraceColour(MainFrame& frame, const wxColour& colour)
{
    frame.traceColour = colour;
    if (frame.colourSwatch) {
        frame.colourSwatch->SetBackgroundColour(colour);
        frame.colourSwatch->Refresh();
    }
    frame.traceList.defaultColour = colour;
}

// The record that is last after an undo becomes the current point: the next
// traced point continues its line.
void TakePositionFrom(MainFrame& frame, const MapPoint& record)
{
    UseTraceColour(frame, record.colour);
    frame.currentLat = record.lat;
    frame.currentLon = record.lon;
    frame.newLine = false;
    frame.contourValue = record.alt;
    if (!frame.imagePointList.empty()) {
        if (!frame.ImageTwinsInStep())
            frame.RebuildImagePoints();
        if (!frame.imagePointList.empty()) {
            frame.currentX = PixelCoordinate(frame.imagePointList.back().lon);
            frame.currentY = PixelCoordinate(frame.imagePointList.back().lat);
        }
    }
    if (frame.linePointCount >= 1)
        --frame.linePointCount;
}

void ForgetLine(MainFrame& frame)
{
    frame.newLine = true;
    frame.lineStartLat = BreakCoord;
    frame.linePointCount = 0;
}

void FinishUndo(MainFrame& frame)
{
    if (!frame.ImageTwinsInStep())
        frame.RebuildImagePoints();
    // Back at the state that was saved, the list is no longer modified; the
    // undo floor also rises at mode changes, appends and picture loads, over
    // records never saved, and those stay modified.
    frame.CountTraceEdit(EditCount::Undone);
}

// Moves the circle at the end of the trace list to the redo list as its
// centre with the header on top; the perimeter is drawn again on redo.
void UndoCircle(MainFrame& frame)
{
    Pointry& list = frame.traceList;
    std::vector<MapPoint> run; // newest first
    while (list.size() > frame.undoFloor && list.back().type == MapPointType::Circle) {
        run.push_back(list.back());
        frame.TakeLast(list);
    }
    if (run.size() >= 2) {
        frame.redoList.push_back(run[run.size() - 2]); // the centre
        frame.redoList.push_back(run.back());          // the header
    }
    ForgetLine(frame);
    frame.RebuildImagePoints();
}

// After an undo: the new last record gives the current point, or the line ends.
void PositionAfterUndo(MainFrame& frame)
{
    if (frame.traceList.empty()) {
        frame.newLine = true;
        return;
    }
    const MapPoint& last = frame.traceList.back();
    if (!EndsLine(last))
        TakePositionFrom(frame, last);
    else
        ForgetLine(frame);
    frame.TransferDataToWindow();
}

void DropLastTwo(MainFrame& frame, Pointry& list)
{
    // Lists that no longer hold a sync point's two records are left alone.
    if (list.size() < 2)
        return;
    frame.TakeLast(list);
    frame.TakeLast(list);
}

const wxString kTraceListWord = "Trace List ";

// A name that Load would read with a reader that has no writer is refused
// before the overwrite question; Pointry::CanSaveAs says why.
wxString WritablePointListName(const wxString& chosen)
{
    return Pointry::CanSaveAs(chosen) ? chosen : wxString();
}

} // namespace

bool MainFrame::CanUndo() const
{
    if (programMode == SyncMode)
        return !syncPoints.empty();
    return traceList.size() > undoFloor;
}

void MainFrame::OnUndo(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    FrameChange change(*this);
    if (programMode == SyncMode) {
        if (!syncPoints.empty() && syncSettings.mapType > 1) {
            syncRedo.push_back(syncPoints.back());
            syncPoints.pop_back();
            CountSyncEdit(EditCount::Undone);
            if (!syncPoints.empty()) {
                const SyncPoint& last = syncPoints.back();
                currentLat = last.lat;
                currentLon = last.lon;
                currentX = last.x;
                currentY = last.y;
                contourValue = NoAltitude;
            }
            DropLastTwo(*this, traceList);
            DropLastTwo(*this, imagePointList);
            TransferDataToWindow();
            wxLogStatus("Undo");
        }
    } else if (traceList.size() > undoFloor) {
        if (traceList.back().type == MapPointType::Circle) {
            UndoCircle(*this);
        } else {
            redoList.push_back(traceList.back());
            TakeLast(traceList);
            TakeTwinOff(redoList.back());
        }
        PositionAfterUndo(*this);
        FinishUndo(*this);
        wxLogStatus("Undo");
    }
    DrawPanels();
    event.Skip();
}

void MainFrame::OnUndoContour(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    FrameChange change(*this);
    if (programMode != SyncMode && traceList.size() > undoFloor) {
        if (traceList.back().type == MapPointType::Circle) {
            UndoCircle(*this);
        } else {
            redoList.push_back(traceList.back());
            TakeLast(traceList);
            while (traceList.size() > undoFloor && !EndsLine(traceList.back())) {
                // A circle is a line of its own: it goes whole, as on undo.
                if (traceList.back().type == MapPointType::Circle) {
                    UndoCircle(*this);
                    break;
                }
                redoList.push_back(traceList.back());
                TakeLast(traceList);
            }
            ForgetLine(*this);
            RebuildImagePoints();
        }
        if (traceList.empty()) {
            newLine = true;
        } else {
            if (!EndsLine(traceList.back())) {
                TakePositionFrom(*this, traceList.back()); // stopped at the undo floor
            } else {
                newLine = true;
                // The current point moves to the end of the previous line; its
                // closing break stays.
                if (traceList.size() > 1) {
                    TakeLast(traceList);
                    currentLat = traceList.back().lat;
                    currentLon = traceList.back().lon;
                    traceList.AddBreak();
                    if (imagePointList.size() > 1 && EndsLine(imagePointList.back())) {
                        TakeLast(imagePointList);
                        currentX = PixelCoordinate(imagePointList.back().lon);
                        currentY = PixelCoordinate(imagePointList.back().lat);
                        imagePointList.AddBreak();
                    }
                }
                lineStartLat = BreakCoord;
                linePointCount = 0;
            }
            TransferDataToWindow();
        }
        FinishUndo(*this);
        wxLogStatus("Undo Contour");
    }
    DrawPanels();
    event.Skip();
}

void MainFrame::OnRedo(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    FrameChange change(*this);
    if (programMode == SyncMode) {
        if (!syncRedo.empty() && syncSettings.mapType > 1) {
            const SyncPoint point = syncRedo.back();
            syncRedo.pop_back();
            if (CheckSyncPointList(point)) {
                syncPoints.push_back(point);
                CountSyncEdit(EditCount::Appended);
                AddSyncPointMarkers(point);
            }
            currentLat = point.lat;
            currentLon = point.lon;
            currentX = point.x;
            currentY = point.y;
            TransferDataToWindow();
            wxLogStatus("Redo");
        }
    } else if (!redoList.empty()) {
        const MapPoint record = redoList.back();
        TakeLast(redoList);
        bool redone = true;
        if (EndsLine(record)) {
            traceList.AddBreak();
            if (programMode == TraceMode)
                imagePointList.AddBreak();
            ForgetLine(*this);
        } else if (record.type == MapPointType::Circle) {
            // A header without its centre below it is dropped, never paired
            // with an unrelated record.
            if (redoList.empty() || redoList.back().type != MapPointType::Circle) {
                redone = false;
            } else {
                UseTraceColour(*this, record.colour);
                circleRadius = record.lat;
                const MapPoint centre = redoList.back();
                TakeLast(redoList);
                if (!redoList.empty() && redoList.back().type == MapPointType::Break)
                    TakeLast(redoList); // the circle's own closing break comes back with it
                currentLat = centre.lat;
                currentLon = centre.lon;
                traceList.AddCircle(centre.lat, centre.lon, circleRadius, traceColour, centre.label,
                                    NoAltitude, AltitudeMode::Absolute);
                traceList.AddBreak();
                if (programMode == TraceMode)
                    RebuildImagePoints();
                currentLat = centre.lat;
                currentLon = centre.lon;
                if (programMode == TraceMode && syncSettings.valid) {
                    const wxPoint pixel = syncSettings.LatLongToImage(currentLat, currentLon);
                    currentX = pixel.x;
                    currentY = pixel.y;
                }
                ForgetLine(*this);
                TransferDataToWindow();
            }
        } else {
            UseTraceColour(*this, record.colour);
            currentLat = record.lat;
            currentLon = record.lon;
            contourValue = programMode == TraceMode ? record.alt : NoAltitude;
            AddMapPoint(record.label, record.type);
            TransferDataToWindow();
        }
        if (redone) {
            CountTraceEdit(EditCount::Appended);
            wxLogStatus("Redo");
        }
    }
    DrawPanels();
    event.Skip();
}

// ---- Point-list files

void MainFrame::OnFileOpen(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    event.Skip();
    if (programMode == SyncMode)
        return; // the sync points own the lists' last records
    bool append = false;
    // All or nothing from the line an append ends on to the status text.
    FrameChange change(*this);
    if (hasTracePoints()) {
        const int answer = psFileCommon::AskAppendOrReplace(this, kTraceListWord);
        if (answer == wxID_NO) {
            if (traceModified() && !OKtoOverwritePoints())
                return;
        } else if (answer == wxID_YES) {
            traceList.AddBreak();
            newLine = true;
            append = true;
        } else {
            return;
        }
    }
    wxString path, ext;
    if (psFileCommon::ChooseInFile(this, PointListOpenWildcard, lastPath, path, ext,
                                   PointListOpenTitle) != wxID_OK)
        return;
    if (DoLoadPoints(path, append))
        wxLogStatus("Loaded Trace Point List");
}

int MainFrame::AskAppendOrReplace()
{
    if (!hasTracePoints())
        return wxID_NO;
    const int answer = psFileCommon::AskAppendOrReplace(this, kTraceListWord);
    if (answer == wxID_NO && traceModified())
        return OKtoOverwritePoints() ? wxID_NO : wxID_CANCEL;
    return answer;
}

void MainFrame::OnRecentPoints(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    event.Skip();
    const int index = RecentPointsIndex(event.GetId());
    if (programMode == SyncMode || !pointsHistory || index < 0 ||
        size_t(index) >= pointsHistory->GetCount())
        return;
    const wxString file = pointsHistory->GetHistoryFile(size_t(index));
    bool answered = true;
    const wxString missing = psFileCommon::CheckedMissingFileReason(this, file, answered);
    if (!answered)
        return; // a share that stopped answering: nothing loaded, the entry kept
    if (!missing.empty()) {
        psFileCommon::FileNotFoundMessage(file, missing);
        pointsHistory->RemoveFileFromHistory(size_t(index));
        return;
    }
    const int answer = AskAppendOrReplace();
    if (answer != wxID_YES && answer != wxID_NO)
        return;
    lastPath = psFileCommon::GetFolder(file);
    FrameChange change(*this); // the load and its status text
    if (DoLoadPoints(file, answer == wxID_YES))
        wxLogStatus("Loaded Trace Point List");
}

bool MainFrame::DoLoadPoints(const wxString& path, bool append)
{
    // In Sync mode the last records of both lists are the sync points' markers.
    if (programMode == SyncMode)
        return false;
    AppBusyCursorScope busy(this, BusyStatus("Loading", path));
    // A replace gives up the list first, as the user chose: a failed one
    // leaves it empty. Running out of memory gives it back: its records are
    // held aside until the load has ended.
    FrameChange change(*this);
    if (!append && !traceList.empty())
        ClearTraceData();
    const bool ok = traceList.Load(path, append);
    const bool loaded = ok && !traceList.empty();
    if (loaded) {
        traceList.AddBreak();
        newLine = true;
        if (pointsHistory)
            pointsHistory->AddFileToHistory(path);
        RebuildImagePoints();
        wxLogStatus("Done.");
        EmptyList(redoList);
        undoFloor = traceList.size();
        // A replaced list equals its file, an appended one is new data.
        CountTraceEdit(append ? EditCount::Appended : EditCount::Recorded);
    } else {
        // A failed append has given the list back as it was, with its
        // undo and redo; a failed replace leaves nothing.
        wxLogStatus("Error Loading Trace Point list data.");
        if (!append)
            ClearTraceData();
    }
    DrawPanels();
    busy.End();
    return loaded;
}

void MainFrame::OnFileSave(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    DoSavePoints();
    event.Skip();
}

bool MainFrame::DoSavePoints()
{
    if (traceList.empty())
        return false;
    // The stem: x.pointry and x.pointry.txt both offer x (a pattern on Windows).
    const wxString own = psFileCommon::GetFileName(traceList.fileName);
    wxString path = psFileCommon::RemoveExtension(own, wxEmptyString);
    path = psFileCommon::RemoveExtension(path, ".pointry");
#ifndef __WXMSW__
    // GTK's name field shows the name as it is: the list's own file name,
    // under the filter of its type, when one of the save filters has it.
    if (psFileCommon::FilterIndexOf(PointListSaveWildcard, own) >= 0)
        path = own;
#endif
    wxString ext;
    if (psFileCommon::ChooseOutFile(this, PointListSaveWildcard, lastPath, path, ext,
                                    PointListSaveTitle, WritablePointListName, traceList.fileName,
                                    traceList.fileIdentity) != wxID_OK)
        return false;
    const wxString header = "//GIS map data file created by " + Program().title + " \n";
    {
        AppBusyCursorScope busy(this, BusyStatus("Saving", path));
        if (!traceList.SaveData(path, header)) {
            wxLogStatus(wxEmptyString);
            return false; // the writer has reported why
        }
    }
    if (pointsHistory)
        pointsHistory->AddFileToHistory(path);
    // The list is marked saved with steps that cannot fail.
    EmptyList(redoList);
    undoFloor = traceList.size();
    CountTraceEdit(EditCount::Recorded);
    wxLogStatus("Saved Trace Point List");
    return true;
}

void MainFrame::OnClearPoints(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    event.Skip();
    if (!OKtoOverwritePoints())
        return;
    FrameChange change(*this);
    ClearTraceData();
    DrawPanels();
    wxLogStatus("Cleared Trace Point List");
}

void MainFrame::OnDelRecent(wxCommandEvent& event)
{
    wxLogStatus(wxEmptyString);
    event.Skip();
    const auto entries = [](const wxFileHistory* history) {
        return history ? history->GetCount() : 0;
    };
    if (entries(pointsHistory) + entries(settingsHistory) == 0)
        return;
    // Asked first, as every other clearing command does.
    if (wxMessageBox("Do you want to clear the lists of recent Trace Point List files and "
                     "recent Settings files?\n\nThe files themselves are kept.",
                     "Please confirm", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this) != wxYES) {
        wxLogStatus("Action cancelled");
        return;
    }
    for (wxFileHistory* history : {pointsHistory, settingsHistory})
        if (history)
            while (history->GetCount() > 0)
                history->RemoveFileFromHistory(0);
}
