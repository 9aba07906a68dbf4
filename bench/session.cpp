// A long session's memory: rounds of the same real commands on the main
// window (a point list of each format loaded through its menu command, points
// traced on the map with presses, undo and redo, the list saved as own text,
// KML and GeoJSON, the map exported, the list cleared), with the resident
// size and the heap in use read after each round. A count, not a timing:
// after the first rounds both must level off. Needs a display:
//   tests/support/with-xvfb.sh build/bench/bench_session [ROUNDS]
#include "FileChooserSeam.h"
#include "MainFrame.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/utils.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long ResidentKb()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long HeapKb() { return static_cast<long>(mallinfo2().uordblks / 1024); }

// Answers every message box and dialog with its default, so that nothing waits.
class Answer : public wxModalDialogHook
{
protected:
    int Enter(wxDialog*) override { return wxID_OK; }
    void Exit(wxDialog*) override {}
};

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (is DISPLAY set?)\n");
        return 1;
    }
    wxInitAllImageHandlers();
    char folderTemplate[] = "/tmp/pointry-session-XXXXXX";
    const std::string folder = mkdtemp(folderTemplate);
    setenv("HOME", folder.c_str(), 1);
    Answer answer;
    answer.Register();

    std::string text = "W\n", gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\"><trk><trkseg>\n";
    std::string osm = "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n";
    for (int i = 0; i < 2000; ++i) {
        const double lat = 10 + (i % 97) * 0.3, lon = -40 + (i % 89) * 0.5;
        text += std::to_string(lat) + "," + std::to_string(lon) + "\n";
        gpx += "<trkpt lat=\"" + std::to_string(lat) + "\" lon=\"" + std::to_string(lon) +
               "\"><name>P" + std::to_string(i) + "</name></trkpt>\n";
        osm += "<node id=\"" + std::to_string(i + 1) + "\" lat=\"" + std::to_string(lat) +
               "\" lon=\"" + std::to_string(lon) + "\"/>\n";
    }
    gpx += "</trkseg></trk></gpx>\n";
    osm += "<way id=\"1\">";
    for (int i = 1; i <= 2000; ++i)
        osm += "<nd ref=\"" + std::to_string(i) + "\"/>";
    osm += "</way>\n</osm>\n";
    const std::string own = folder + "/list.pointry";
    Write(own, text);
    Write(folder + "/list.gpx", gpx);
    Write(folder + "/list.osm", osm);
    {
        Pointry list;
        list.Load(own, false);
        list.SaveData(folder + "/list.kml", "session");
        list.SaveData(folder + "/list.geojson", "session");
    }

    auto* frame = new MainFrame();
    frame->maximised = false;
    frame->SetSize(1280, 800);
    frame->Show();
    wxTheApp->ProcessPendingEvents();
    wxString chosen;
    SetFileChooserHook([&](const FileChooserRequest&) {
        FileChooserAnswer a;
        a.id = wxID_OK;
        a.path = chosen;
        a.directory = wxFileName(chosen).GetPath();
        return a;
    });
    // Between a user's actions the main loop runs: what the toolkit left
    // for it (the recent files' writes and their answers from other threads)
    // is done before the next one.
    const auto settle = [&] {
        for (int i = 0; i < 3; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(1);
        }
        wxTheApp->ProcessPendingEvents();
    };
    const auto command = [&](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        settle();
    };
    const auto press = [&](double lat, double lon) {
        int x = 0, y = 0;
        frame->mapPanel->WorldToPixel(lon, lat, x, y);
        wxMouseEvent event(wxEVT_LEFT_DOWN);
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = true;
        event.SetEventObject(frame->mapPanel);
        frame->mapPanel->GetEventHandler()->ProcessEvent(event);
        settle();
    };
    const char* formats[] = {"list.pointry", "list.gpx", "list.osm", "list.kml", "list.geojson"};
    const char* saves[] = {"saved.pointry", "saved.kml", "saved.geojson"};
    std::printf("round resident_kb heap_kb\n");
    for (int round = 1; round <= rounds; ++round) {
        for (const char* name : formats) {
            chosen = folder + "/" + name;
            command(ID_MENU_LOAD_POINTS);
            for (int i = 0; i < 20; ++i)
                press(-20 + i, 30 + 2 * i);
            for (int i = 0; i < 5; ++i)
                command(wxID_UNDO);
            for (int i = 0; i < 3; ++i)
                command(wxID_REDO);
            for (const char* save : saves) {
                chosen = folder + "/" + save;
                wxRemoveFile(chosen);
                command(ID_MENU_SAVE_POINTS);
            }
            chosen = folder + "/map.png";
            wxRemoveFile(chosen);
            command(ID_MENU_SAVE_MAP);
            command(ID_MENU_CLEAR_POINTS);
        }
        std::printf("%d %ld %ld\n", round, ResidentKb(), HeapKb());
        std::fflush(stdout);
    }
    // With any argument after the rounds, what is still held is left for a
    // heap profiler to list (heaptrack: its "leaks").
    if (argc > 2)
        _exit(0);
    SetFileChooserHook(nullptr);
    chosen = folder + "/last.pointry";
    command(ID_MENU_SAVE_POINTS); // nothing unsaved stops the close
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
    answer.Unregister();
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    wxEntryCleanup();
    return 0;
}
