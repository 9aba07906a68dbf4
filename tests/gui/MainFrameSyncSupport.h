#pragma once
// Window tests of the sync workflow: a dialog script that answers message
// boxes, the map-type, globe-view and unsaved-sync dialogs by type, and
// helpers that type positions and press the image as the user does.
#include "GlobeViewDlg.h"
#include "MainFrameTraceSupport.h"
#include "MapTypeDlg.h"

#include "NumericHelpers.h"
#include "FileIdentity.h"

#include <wx/filefn.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <functional>

// Answers every modal dialog from a script while it lives and records what
// was asked (title, message and, for message boxes, the button labels).
class SyncDialogs : public wxModalDialogHook
{
public:
    struct Asked
    {
        wxString title;
        wxString message;
        wxString yesLabel, noLabel, okLabel;
        long style = 0;
    };

    SyncDialogs()
    {
        ++UnexpectedDialogGuard::scripts();
        Register();
    }
    ~SyncDialogs() override
    {
        Unregister();
        --UnexpectedDialogGuard::scripts();
        EXPECT_TRUE(script.empty()) << script.size() << " answers left";
    }

    // A message box: wxID_YES, wxID_NO, wxID_OK or wxID_CANCEL.
    void Box(int id)
    {
        script.push_back([id](wxDialog* dialog) {
            EXPECT_NE(dynamic_cast<wxMessageDialog*>(dialog), nullptr) << dialog->GetTitle();
            return id;
        });
    }
    // A message box answered with its own default button (Yes or No).
    void BoxDefault()
    {
        script.push_back([](wxDialog* dialog) {
            auto* box = dynamic_cast<wxMessageDialog*>(dialog);
            EXPECT_NE(box, nullptr) << dialog->GetTitle();
            return box && (box->GetMessageDialogStyle() & wxNO_DEFAULT) ? int(wxID_NO)
                                                                        : int(wxID_YES);
        });
    }
    // "Confirm Map Type": OK with a type, or Cancel (type < 0).
    void MapType(int type)
    {
        script.push_back([type](wxDialog* dialog) {
            auto* mapType = dynamic_cast<MapTypeDlg*>(dialog);
            EXPECT_NE(mapType, nullptr) << dialog->GetTitle();
            if (!mapType || type < 0)
                return int(wxID_CANCEL);
            mapType->mapType = type;
            return int(wxID_OK);
        });
    }
    // "Globe View Location": OK with a view, or Cancel.
    void GlobeView(bool ok, double lat = 0, double lon = 0, double altitudeKm = 0)
    {
        script.push_back([=](wxDialog* dialog) {
            auto* view = dynamic_cast<GlobeViewDlg*>(dialog);
            EXPECT_NE(view, nullptr) << dialog->GetTitle();
            if (!view || !ok)
                return int(wxID_CANCEL);
            presetAltitude = view->altitude;
            view->latitude = lat;
            view->longitude = lon;
            view->altitude = altitudeKm;
            return int(wxID_OK);
        });
    }
    // "Sync Data Query": OK with a choice, or Cancel.
    void Sync(int id, SaveSyncChoice choice = SaveSyncChoice::Discard)
    {
        script.push_back([=](wxDialog* dialog) {
            auto* sync = dynamic_cast<SaveSyncDlg*>(dialog);
            EXPECT_NE(sync, nullptr) << dialog->GetTitle();
            if (sync)
                sync->choice = choice;
            return id;
        });
    }

    // Any other dialog: the function sets it up and gives the answer.
    void Answer(std::function<int(wxDialog*)> answer) { script.push_back(std::move(answer)); }

    std::vector<Asked> asked;
    std::vector<int> topics; // the frame's help topic while each dialog was open
    MainFrame* frame = nullptr;
    double presetAltitude = 0;

    std::vector<wxString> Titles() const
    {
        std::vector<wxString> titles;
        for (const Asked& a : asked)
            titles.push_back(a.title);
        return titles;
    }

protected:
    int Enter(wxDialog* dialog) override
    {
        Asked entry;
        entry.title = dialog->GetTitle();
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            entry.message = box->GetMessage();
            // GTK keeps mnemonics as '_'; the labels were given with '&'.
            entry.yesLabel = Mnemonics(box->GetYesLabel());
            entry.noLabel = Mnemonics(box->GetNoLabel());
            entry.okLabel = Mnemonics(box->GetOKLabel());
            entry.style = box->GetMessageDialogStyle();
        }
        asked.push_back(entry);
        topics.push_back(frame ? frame->helpTopic : -1);
        if (script.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << entry.title << ": " << entry.message;
            return wxID_CANCEL;
        }
        const auto answer = script.front();
        script.pop_front();
        return answer(dialog);
    }
    void Exit(wxDialog*) override {}

private:
    static wxString Mnemonics(wxString label)
    {
        label.Replace("_", "&");
        return label;
    }
    std::deque<std::function<int(wxDialog*)>> script;
};

struct SyncFixture : FrameFixture
{

    // The Flatmap sync of the fixture picture: 0.36 degree per pixel, centre (500, 250).
    static double FlatLat(int y) { return (250 - y) * 0.36; }
    static double FlatLon(int x) { return (x - 500) * 0.36; }

    // Types a position into the coordinate fields, to the six decimals they take.
    void Type(double lat, double lon)
    {
        frame->latField->SetValue(FormatTrimmed(lat, 6));
        frame->lonField->SetValue(FormatTrimmed(lon, 6));
    }
    void TypeText(const wxString& lat, const wxString& lon)
    {
        frame->latField->SetValue(lat);
        frame->lonField->SetValue(lon);
    }

    // Sync mode with a picture shown (no settings).
    void StartSync(const wxImage& picture = FixturePicture(), const wxString& path = "picture.png")
    {
        frame->DoModeChange(SyncMode);
        PumpEvents();
        ShowBackground(picture, path);
        frame->syncSettings.width = picture.GetWidth();
        frame->syncSettings.height = picture.GetHeight();
        frame->syncSettings.SetImageFile(path);
    }

    // A sync point at a pixel and position, added as the button does it.
    void AddSync(int x, int y, double lat, double lon)
    {
        frame->currentX = x;
        frame->currentY = y;
        frame->TransferDataToWindow();
        Type(lat, lon);
        Button(ID_BUTTON_ADD_SYNC);
    }

    // Presses the image near a pixel; returns the pixel the frame took.
    wxPoint PressImageAt(int column, int row)
    {
        PressImage(column, row);
        return wxPoint(frame->currentX, frame->currentY);
    }

    // The last real (not break) record of a list.
    static const MapPoint* LastReal(const Pointry& list)
    {
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            if (it->type != MapPointType::Break)
                return &*it;
        return nullptr;
    }
};

// A sync fixture whose dialogs, file choosers and log are all scripted or recorded.
// How another program changes a file the window has loaded or saved.
enum class DiskChange
{
    None,
    Append,
    Rename,
    InPlace
};
inline void ChangeOnDisk(const wxString& path, DiskChange change)
{
    if (change == DiskChange::Append) {
        ASSERT_TRUE(WriteFileBytes(path, ReadFileBytes(path) + "1,1,1,1\n"));
    } else if (change == DiskChange::Rename) {
        // As editors save: a new file with the same text renamed into the name.
        const wxString temporary = path + "~";
        ASSERT_TRUE(WriteFileBytes(temporary, ReadFileBytes(path)));
        ASSERT_TRUE(wxRenameFile(temporary, path));
    } else if (change == DiskChange::InPlace) {
        // As a program that writes into the file: the same length, one digit other.
        std::string bytes = ReadFileBytes(path);
        const size_t digit = bytes.find_last_of("0123456789");
        ASSERT_NE(digit, std::string::npos);
        bytes[digit] = bytes[digit] == '1' ? '2' : '1';
        FILE* file = std::fopen(path.fn_str(), "r+b");
        ASSERT_TRUE(file);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        EXPECT_EQ(std::fclose(file), 0);
        ASSERT_TRUE(written);
    }
}
// The overwrite question for that file: changed since "loaded" or "saved",
// or (since empty) the usual one.
inline wxString OverwriteQuestion(const wxString& path, const wxString& since)
{
    const wxString rename = "\nSelect RENAME to save new files as numbered versions.\n";
    if (since.empty())
        return "File already exists:\n\n" + path + "\n\nDo you want to Overwrite the file?\n" +
               rename;
    return path + " has been changed on disk since it was " + since + ". Overwrite it anyway?\n" +
           rename;
}

// A row of the changed-on-disk tables: the file loaded, perhaps saved onto
// (savedFirst), then changed; since is what the question names, empty for
// the usual question.
struct DiskChangeCase
{
    const char* what;
    bool savedFirst;
    DiskChange change;
    const char* since;
};
// Unchanged, appended, rewritten by rename and rewritten in place at the
// same size, after a load and after a save.
inline const std::vector<DiskChangeCase>& DiskChangeCases()
{
    static const std::vector<DiskChangeCase> cases = {
        {"loaded, unchanged", false, DiskChange::None, ""},
        {"loaded, appended by another program", false, DiskChange::Append, "loaded"},
        {"loaded, rewritten by rename", false, DiskChange::Rename, "loaded"},
        {"loaded, rewritten in place at the same size", false, DiskChange::InPlace, "loaded"},
        {"saved, unchanged", true, DiskChange::None, ""},
        {"saved, appended by another program", true, DiskChange::Append, "saved"},
        {"saved, rewritten by rename", true, DiskChange::Rename, "saved"},
        {"saved, rewritten in place at the same size", true, DiskChange::InPlace, "saved"},
    };
    return cases;
}
// Saves onto path with the overwrite question answered by its default
// button: the question, its default and the file after (kept, the very file
// untouched, when it had changed; otherwise written anew).
inline void ExpectDefaultSaveOver(const wxString& path, const wxString& since, SyncDialogs& dialogs,
                                  ScopedFileChooserAnswers& choosers,
                                  const std::function<bool()>& save)
{
    const bool changed = !since.empty();
    const std::string before = ReadFileBytes(path);
    const psFileCommon::FileIdentity onDisk = psFileCommon::ReadFileIdentity(path);
    dialogs.asked.clear();
    dialogs.BoxDefault();
    choosers.Choose(path);
    if (changed)
        choosers.Cancel(); // Don't Save offers the chooser again
    EXPECT_EQ(save(), !changed);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].message, OverwriteQuestion(path, since));
    EXPECT_EQ(bool(dialogs.asked[0].style & wxNO_DEFAULT), changed);
    EXPECT_EQ(dialogs.asked[0].yesLabel, "OVERWRITE");
    EXPECT_EQ(psFileCommon::ReadFileIdentity(path).SameFile(onDisk), changed);
    if (changed) {
        EXPECT_EQ(ReadFileBytes(path), before) << "another program's change is kept";
    }
}

struct SyncSessionFixture : SyncFixture
{
    ScopedLogRecorder log;
    ScopedFileChooserAnswers choosers;
    SyncDialogs dialogs;

    void SetUp() override
    {
        SyncFixture::SetUp();
        dialogs.frame = frame;
    }
};
