// A file the main window cannot read, through its commands (and the
// location-list picker): one message with the system's reason, nothing else.
#include "MainFrameSyncSupport.h"

#include "CitySelectDlg.h"

#include <functional>

struct FailedReadFixture : SyncSessionFixture
{
    struct Reader
    {
        const char* name;
        const char* extension;
        std::function<void()> read; // runs the command on the chosen file
        const char* noFile;         // no file at the path
        const char* noOpen;         // the file is there but does not open
        bool sync = false;          // needs Sync mode with a picture
    };

    std::vector<Reader> Readers()
    {
        const char* open = "Error - Failed to open file:";
        const char* notFound = "Error - File not found:";
        return {
            {"point list", "pointry", [this] { Command(ID_MENU_LOAD_POINTS); }, notFound, open},
            {"AMG list", "amg", [this] { Command(ID_MENU_LOAD_POINTS); }, notFound, open},
            {"sync settings", "syncora", [this] { Command(ID_MENU_LOAD_SETTINGS); }, open, open},
            {"picture", "png", [this] { Command(ID_MENU_LOAD_IMAGE); }, notFound, open},
            {"location list in the picker", "txt",
             [this] {
                 wxString where = folder.path();
                 int help = 0;
                 EXPECT_FALSE(PickFromLocationFile(frame, where, help, BusyWhile::Loading).picked);
             },
             notFound, open},
            {"sync-point list", "txt", [this] { Command(ID_MENU_LOAD_SYNC_POINTS); }, open, open,
             true},
        };
    }

    void CheckEachReader(const std::vector<std::pair<UnreadableTarget, int>>& targets)
    {
        frame->DoModeChange(TraceMode);
        PumpEvents();
        int made = 0;
        for (const Reader& reader : Readers()) {
            SCOPED_TRACE(reader.name);
            if (reader.sync)
                StartSync();
            for (const auto& [target, error] : targets) {
                SCOPED_TRACE(int(target));
                const wxString path = MakeUnreadable(
                    folder, target, wxString::Format("in%d.%s", ++made, reader.extension));
                choosers.Choose(path);
                log.Clear();
                reader.read();
                const char* head =
                    target == UnreadableTarget::NoPermission ? reader.noOpen : reader.noFile;
                EXPECT_EQ(log.Errors(),
                          std::vector<wxString>{SaveFailureMessage(head, path, error)});
                EXPECT_TRUE(log.Warnings().empty());
                EXPECT_TRUE(log.Messages().empty());
                EXPECT_EQ(choosers.pending(), 0u);
                EXPECT_FALSE(frame->imageLoaded && !reader.sync);
            }
        }
        EXPECT_TRUE(dialogs.asked.empty());
    }
};

TEST_F(FailedReadFixture, NoFileAtTheChosenPathSaysWhyOnce)
{
    CheckEachReader(
        {{UnreadableTarget::Folder, EISDIR}, {UnreadableTarget::ThroughAFile, ENOTDIR}});
}

TEST_F(FailedReadFixture, UnreadableFileSaysWhyOnceAsUser)
{
    SKIP_UNLESS_PERMISSIONS_HOLD();
    CheckEachReader({{UnreadableTarget::NoPermission, EACCES}});
}
