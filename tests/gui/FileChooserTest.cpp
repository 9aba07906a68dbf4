// File choosers with the overwrite question, and the Append/Replace and
// Save/Discard questions, answered through the chooser seam and the toolkit's
// dialog hook.
#include "PlotPanel.h"
#include "TestSupport.h"
#include "FileChoosers.h"
#include "FileMessages.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stdpaths.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <vector>

namespace fc = psFileCommon;

namespace {
// What a message box showed.
struct SeenBox
{
    // The yes, no and help texts are kept as the dialog hands them back; the Append/Replace test
    // compares yes and no with ShownLabel of the labels the code gave.
    wxString message, caption, yes, no, help;
    // The whole style is stored, and each test masks it to the button, icon and default bits
    // before comparing, so any other flag the dialog carries does not matter.
    long style = 0;
};

// Answers one message box with id and records what it showed.
class AnswerBox : public wxExpectModalBase<wxMessageDialog, AnswerBox>
{
public:
    // seen must outlive the wxTEST_DIALOG call. Each answered box appends one entry, so several
    // AnswerBox expectations can share one vector, and its order is the order the boxes came.
    AnswerBox(int id, std::vector<SeenBox>* seen) : id(id), seen(seen) {}

protected:
    // Runs from the modal hook instead of showing the box: nothing appears on screen, and id
    // becomes what ShowModal returns to the code under test.
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        SeenBox box;
        box.message = dialog->GetMessage();
        box.caption = dialog->GetCaption();
        box.yes = dialog->GetYesLabel();
        box.no = dialog->GetNoLabel();
        box.help = dialog->GetHelpLabel();
        box.style = dialog->GetMessageDialogStyle();
        seen->push_back(box);
        return id;
    }

private:
    int id;
    std::vector<SeenBox>* seen;
};

// The exact overwrite question for a path. The tests compare messages whole, so a change in the
// wording or in its blank lines has to be made here as well.
wxString OverwriteText(const wxString& path)
{
    return "File already exists:\n\n" + path +
           "\n\nDo you want to Overwrite the file?\n"
           "\nSelect RENAME to save new files as numbered versions.\n";
}

// A button label as the GTK message box keeps it: the mnemonic "&" becomes "_".
wxString ShownLabel(const char* label)
{
    // Every "&" is replaced, so "&Append" becomes "_Append"; a label without one is returned as it
    // is.
    wxString text = label;
    text.Replace("&", "_");
    return text;
}

// Two filters; filterIndex 0 is the KML one.
const char* const kmlFilter = "KML Files (*.kml)|*.kml|All Files (*.*)|*.*";
} // namespace

// The two queued answers are used in order, one for each ChooseOutFile call.
TEST(FileChoosers, SaveOffersNameInRememberedFolder)
{
    TempDir dir;
    ScopedFileChooserAnswers chooser;
    chooser.Choose(dir.Path("new.kml"));
    chooser.Choose(dir.Path("other.kml"));
    // Only the name part of path is offered; the "/x" folder gives way to the remembered folder.
    // ext is overwritten from the chosen name.
    wxString folder = dir.path(), path = "/x/track.kml", ext = "old";
    const wxString working = wxGetCwd();
    ASSERT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext, ""), wxID_OK);
    // An empty path offers no default name, and the chosen path is written back into the same
    // string.
    wxString emptyPath;
    ASSERT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, emptyPath, ext, "Save Trace"), wxID_OK);

    // One request is recorded for each showing of the chooser.
    ASSERT_EQ(chooser.requests().size(), 2u);
    const FileChooserRequest& first = chooser.requests()[0];
    EXPECT_EQ(first.title, "Select Output File Name...");
    EXPECT_EQ(first.directory, dir.path()) << "the remembered folder, not the path's";
    EXPECT_EQ(first.defaultFile, "track.kml");
    EXPECT_EQ(first.wildcard, kmlFilter);
    EXPECT_EQ(first.style, wxFD_SAVE) << "no toolkit overwrite prompt";
    EXPECT_EQ(first.filterIndex, 0);
    EXPECT_EQ(chooser.requests()[1].defaultFile, "") << "no literal \"*\" in GTK's name field";
    EXPECT_EQ(chooser.requests()[1].title, "Save Trace");
    EXPECT_EQ(emptyPath, dir.Path("other.kml"));
    EXPECT_EQ(wxGetCwd(), working) << "the start folder is not made the working folder";
}

TEST(FileChoosers, SaveKeepsPathCaseAndLowersExtension)
{
    TempDir dir;
    // The chosen file's folder must exist: a missing folder makes ChooseOutFile refuse with an
    // error, as SaveCancelledOrUnwritable shows.
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("Routes")));
    ScopedFileChooserAnswers chooser;
    // The name comes back with its case, the extension comes back lowered ("GPX" gives "gpx"), and
    // folder becomes the chosen file's folder.
    chooser.Choose(dir.Path("Routes/ROUTE.GPX"));
    wxString folder = dir.path(), path, ext;
    ASSERT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_OK);
    EXPECT_EQ(path, dir.Path("Routes/ROUTE.GPX"));
    EXPECT_EQ(ext, "gpx");
    EXPECT_EQ(folder, dir.Path("Routes")) << "the folder follows the dialog";
}

TEST(FileChoosers, ExistingFileQuestion)
{
    struct Case
    {
        const char* what;
        int answer;       // of the overwrite question
        // Only the answers No and Cancel reopen the chooser, so only those cases queue a second
        // answer.
        bool twoShowings; // Don't Save shows the dialog again
        const char* result;
    };
    // trace(1).kml already exists, so RENAME has to skip it: 1 is taken, and the result is
    // trace(2).kml.
    const Case cases[] = {
        {"OVERWRITE", wxID_YES, false, "trace.kml"},
        {"RENAME", wxID_HELP, false, "trace(2).kml"},
        {"Don't Save", wxID_NO, true, "second.kml"},
        {"window closed", wxID_CANCEL, true, "second.kml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.Path("trace.kml"), "old"));
        ASSERT_TRUE(WriteFileBytes(dir.Path("trace(1).kml"), "old 1"));
        ScopedFileChooserAnswers chooser;
        chooser.Choose(dir.Path("trace.kml"));
        if (c.twoShowings)
            chooser.Choose(dir.Path("second.kml"));
        std::vector<SeenBox> seen;
        // folder starts at "/" and must end as the chosen file's folder.
        wxString folder = "/", path, ext;
        int result = 0;
        // wxTEST_DIALOG runs the call with the box expected, and it fails the test if the expected
        // box is not shown.
        wxTEST_DIALOG(result = fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext),
                      AnswerBox(c.answer, &seen));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(path, dir.Path(c.result));
        EXPECT_EQ(ext, "kml");
        EXPECT_EQ(folder, dir.path());
        // Every queued answer has been used.
        EXPECT_EQ(chooser.pending(), 0u);
        ASSERT_EQ(chooser.requests().size(), c.twoShowings ? 2u : 1u);
        if (c.twoShowings) {
            EXPECT_EQ(chooser.requests()[1].defaultFile, "trace.kml")
                << "shown again where the user left it";
        }
        // The question comes only once even when the chooser comes twice, because the second pick,
        // second.kml, does not exist.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].message, OverwriteText(dir.Path("trace.kml")));
        EXPECT_EQ(seen[0].caption, "Warning");
        EXPECT_EQ(seen[0].yes, "OVERWRITE");
        EXPECT_EQ(seen[0].no, "Don't Save");
        EXPECT_EQ(seen[0].help, "RENAME");
        // The box must have Yes/No with Help and a warning icon, and must have neither Cancel nor
        // No as the default.
        EXPECT_EQ(seen[0].style & (wxYES_NO | wxHELP | wxCANCEL | wxICON_MASK | wxNO_DEFAULT),
                  wxYES_NO | wxHELP | wxICON_WARNING);
        // Whatever the answer, the chooser only picks a path; the existing file keeps its bytes.
        EXPECT_EQ(ReadFileBytes(dir.Path("trace.kml")), "old") << "the chooser writes nothing";
    }
}

TEST(FileChoosers, CompletedNameIsTheOneAskedAbout)
{
    // The picture export adds ".png" to an extension without a picture type:
    // the question and the numbered copy are about the name that is written.
    struct Case
    {
        const char* chosen;
        int answer;
        const char* asked; // "" for no question
        const char* result;
    };
    // x.gif exists but x.gif.png is what gets written, so that is the name asked about, and RENAME
    // numbers it x.gif(1).png. For x.GIF no x.GIF.png exists, so nothing is asked. x.png and x.JPG
    // keep their names.
    const Case cases[] = {
        {"x.gif", wxID_YES, "x.gif.png", "x.gif.png"},
        {"x.gif", wxID_HELP, "x.gif.png", "x.gif(1).png"},
        {"x.GIF", wxID_YES, "", "x.GIF.png"},  // x.GIF.png does not exist
        {"x.png", wxID_YES, "x.png", "x.png"}, // a picture type stays as chosen
        {"x.JPG", wxID_YES, "", "x.JPG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        TempDir dir;
        ASSERT_TRUE(WriteFileBytes(dir.Path("x.gif"), "gif"));
        ASSERT_TRUE(WriteFileBytes(dir.Path("x.gif.png"), "old"));
        ASSERT_TRUE(WriteFileBytes(dir.Path("x.png"), "old"));
        ScopedFileChooserAnswers chooser;
        chooser.Choose(dir.Path(c.chosen));
        std::vector<SeenBox> seen;
        wxString folder = "/", path, ext;
        int result = 0;
        // A lambda, so the same call can run with or without wxTEST_DIALOG around it.
        auto choose = [&] {
            result = fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext, "", PictureSavePath);
        };
        // An empty asked string means no box is expected.
        if (*c.asked) {
            wxTEST_DIALOG(choose(), AnswerBox(c.answer, &seen));
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].message, OverwriteText(dir.Path(c.asked)));
        } else {
            choose();
        }
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(path, dir.Path(c.result));
        // For example, "x.JPG" gives ext "jpg".
        EXPECT_EQ(ext, wxString(c.result).AfterLast('.').Lower());
    }
}

TEST(FileChoosers, RenameWithNoFreeNumberCancels)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("full.txt"), ""));
    // With full(1) to full(9999) all present, the test expects RENAME to find no free number.
    for (int i = 1; i <= 9999; ++i) {
        FILE* f = fopen(dir.Path(wxString::Format("full(%d).txt", i)).fn_str(), "w");
        ASSERT_NE(f, nullptr);
        fclose(f);
    }
    ScopedFileChooserAnswers chooser;
    chooser.Choose(dir.Path("full.txt"));
    ScopedLogRecorder log;
    std::vector<SeenBox> seen;
    wxString folder = dir.path(), path, ext;
    int result = 0;
    wxTEST_DIALOG(result = fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext),
                  AnswerBox(wxID_HELP, &seen));
    // No name left: the call cancels, clears path and logs one error that names the original file.
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error saving to duplicate file name:\n" +
                                                  dir.Path("full.txt")});
}

TEST(FileChoosers, SaveCancelledOrUnwritable)
{
    TempDir dir;
    ScopedLogRecorder log;
    ScopedFileChooserAnswers chooser;
    // Three answers, one per call below, in order: cancel, a file in a folder that does not exist,
    // and an empty path.
    chooser.Cancel();
    chooser.Choose(dir.Path("gone/x.kml"));
    chooser.Choose("");
    wxString folder = dir.path(), path = "suggested.kml", ext = "x";
    EXPECT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_CANCEL);
    // Cancelling leaves both the offered path and the remembered folder as they were.
    EXPECT_EQ(path, "suggested.kml");
    EXPECT_EQ(folder, dir.path());

    EXPECT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_CANCEL);
    EXPECT_EQ(folder, dir.path()) << "a failed write check keeps the folder";
    // This error text ends with a newline, unlike the path alone.
    EXPECT_EQ(log.Errors(), std::vector<wxString>{"Error - folder does not exist:\n" +
                                                  dir.Path("gone/x.kml") + "\n"});

    EXPECT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_CANCEL)
        << "an empty chosen path";
}

// Counts the modal dialogs shown while it lives, answering each with No.
class CountedDialogs : public wxModalDialogHook
{
public:
    // The hook counts only while this object lives; its destructor unregisters it.
    CountedDialogs() { Register(); }
    ~CountedDialogs() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog*) override
    {
        ++shown;
        // A value other than wxID_NONE keeps the dialog from showing and becomes its ShowModal
        // result.
        return wxID_NO;
    }
    void Exit(wxDialog*) override {}
};

// What refuses the save is said before the overwrite question, which is then
// not asked: a read-only file, a file one may write in a folder one may not.
TEST(FileChoosers, RefusalComesBeforeTheQuestionAsUser)
{
    SKIP_UNLESS_PERMISSIONS_HOLD();
    TempDir dir;
    const wxString locked = dir.Path("locked");
    ASSERT_TRUE(wxFileName::Mkdir(locked));
    ASSERT_TRUE(WriteFileBytes(locked + "/own.kml", "old"));
    ASSERT_TRUE(WriteFileBytes(dir.Path("readonly.kml"), "old"));
    // 0555 lets the folder be read and entered but not written, while own.kml inside keeps a
    // writable mode, so only the folder refuses.
    ASSERT_EQ(chmod(locked.fn_str(), 0555), 0);
    // A read-only file in a folder that can be written.
    ASSERT_EQ(chmod(dir.Path("readonly.kml").fn_str(), 0444), 0);
    // The errors spell the mode out: 0444 gives r--r--r-- and 0555 gives r-xr-xr-x.
    const struct
    {
        wxString chosen;
        wxString error;
    } cases[] = {
        {dir.Path("readonly.kml"),
         "Error - File is in use, or you do not have write permission:\n" +
             dir.Path("readonly.kml") + "\nThe file's mode (r--r--r--) does not allow writing"},
        {locked + "/own.kml", "Error - no write permission on this folder:\n" + locked +
                                  "\nIts mode (r-xr-xr-x) does not allow writing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        ScopedFileChooserAnswers chooser;
        chooser.Choose(c.chosen);
        ScopedLogRecorder log;
        wxString folder = dir.path(), path, ext;
        // Made inside the loop, so each case counts its own dialogs from zero.
        CountedDialogs dialogs;
        EXPECT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_CANCEL);
        EXPECT_EQ(dialogs.shown, 0) << "no overwrite question";
        EXPECT_EQ(log.Errors(), std::vector<wxString>{c.error});
        EXPECT_EQ(chooser.pending(), 0u);
    }
    // Gives back write permission, without which own.kml could not be deleted from the folder.
    chmod(locked.fn_str(), 0755);
}

// What an earlier save left beside the chosen file is told before the
// overwrite question, in a box of its own.
TEST(FileChoosers, LeftoverIsToldBeforeTheQuestion)
{
    TempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.Path("trace.kml"), "old"));
    // The leftover sits beside trace.kml: a dot, the full name, then a suffix.
    ASSERT_TRUE(WriteFileBytes(dir.Path(".trace.kml.Ab12Cd"), "<kml"));
    ScopedFileChooserAnswers chooser;
    chooser.Choose(dir.Path("trace.kml"));
    // With a GUI log target the leftover notice comes as a message box the hook can answer. The
    // earlier target is put back afterwards, and the GUI target it hands back is deleted.
    wxLog* previous = wxLog::SetActiveTarget(new wxLogGui);
    std::vector<SeenBox> seen;
    wxString folder = "/", path, ext;
    int result = 0;
    // The two expectations follow the order of the boxes: the notice is answered OK, then the
    // overwrite question Yes.
    wxTEST_DIALOG(result = fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext),
                  AnswerBox(wxID_OK, &seen), AnswerBox(wxID_YES, &seen));
    delete wxLog::SetActiveTarget(previous);
    EXPECT_EQ(result, wxID_OK);
    ASSERT_EQ(seen.size(), 2u);
    // Contains, because the notice holds more text around the two paths.
    EXPECT_TRUE(seen[0].message.Contains("left a partial file beside it:\n" + dir.Path("trace.kml") +
                                         "\n" + dir.Path(".trace.kml.Ab12Cd")))
        << seen[0].message;
    EXPECT_EQ(seen[1].message, OverwriteText(dir.Path("trace.kml")));
}

TEST(FileChoosers, OpenChooser)
{
    TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("maps")));
    ASSERT_TRUE(WriteFileBytes(dir.Path("maps/ROUTE.GPX"), "<gpx/>"));
    ScopedFileChooserAnswers chooser;
    // Answers for three calls: pick ROUTE.GPX, cancel, then an empty path.
    chooser.Choose(dir.Path("maps/ROUTE.GPX"));
    chooser.Cancel();
    chooser.Choose("");

    // A relative path with a folder part: the chooser opens in folder/maps and offers old.gpx.
    wxString folder = dir.path(), path = "maps/old.gpx", ext = "kml";
    ASSERT_EQ(fc::ChooseInFile(nullptr, kmlFilter, folder, path, ext, ""), wxID_OK);
    EXPECT_EQ(path, dir.Path("maps/ROUTE.GPX"));
    EXPECT_EQ(ext, "gpx");
    EXPECT_EQ(folder, dir.Path("maps"));
    const FileChooserRequest& request = chooser.requests()[0];
    EXPECT_EQ(request.title, "Select Input File...");
    EXPECT_EQ(request.directory, dir.Path("maps"))
        << "a relative path is taken in the remembered folder";
    EXPECT_EQ(request.defaultFile, "old.gpx");
    EXPECT_EQ(request.style, wxFD_OPEN | wxFD_FILE_MUST_EXIST);

    // This folder was never made, so the chooser opens in its nearest existing parent, maps.
    folder = dir.Path("maps/removed");
    path.clear();
    EXPECT_EQ(fc::ChooseInFile(nullptr, kmlFilter, folder, path, ext, "Open"), wxID_CANCEL);
    EXPECT_TRUE(path.empty());
    // Cancelling the open chooser clears path and ext but keeps folder.
    EXPECT_TRUE(ext.empty());
    EXPECT_EQ(folder, dir.Path("maps/removed")) << "cancel leaves the remembered folder";
    EXPECT_EQ(chooser.requests()[1].directory, dir.Path("maps"));
    EXPECT_EQ(chooser.requests()[1].title, "Open");

    path = "x.gpx";
    // An empty chosen path counts as a cancel.
    EXPECT_EQ(fc::ChooseInFile(nullptr, kmlFilter, folder, path, ext), wxID_CANCEL);
    EXPECT_TRUE(path.empty());
}

TEST(FileChoosers, OpenChooserStartsInNearestFolderOfARemovedOne)
{
    TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("maps")));
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("maps/old")));
    wxString folder = dir.Path("maps/old"), path = "track.gpx", ext;
    // The folder existed and is gone again before the chooser is asked for.
    ASSERT_TRUE(wxFileName::Rmdir(folder)); // removed while the program runs
    ScopedFileChooserAnswers chooser;
    chooser.Cancel();
    ScopedLogRecorder log;
    const wxString working = wxGetCwd();
    EXPECT_EQ(fc::ChooseInFile(nullptr, kmlFilter, folder, path, ext), wxID_CANCEL);
    EXPECT_TRUE(log.Errors().empty()) << "no toolkit error before the chooser";
    EXPECT_EQ(wxGetCwd(), working);
    ASSERT_EQ(chooser.requests().size(), 1u);
    EXPECT_EQ(chooser.requests()[0].directory, dir.Path("maps"));
    EXPECT_EQ(folder, dir.Path("maps/old")) << "cancel leaves the remembered folder";
}

// A relative name is taken in the remembered folder (or the one the chooser
// browsed), while the process's working folder stays where it was: a mounted
// stick or share the user chose from can be unmounted.
TEST(FileChoosers, RelativeNamesLandInTheRememberedFolder)
{
    TempDir dir;
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("maps")));
    ASSERT_TRUE(wxFileName::Mkdir(dir.Path("browsed")));
    ASSERT_TRUE(WriteFileBytes(dir.Path("maps/in.kml"), "<kml/>"));
    const wxString working = wxGetCwd();
    ASSERT_NE(working, dir.Path("maps"));
    ScopedFileChooserAnswers chooser;
    // Relative answers; ChooseTyped gives a typed name together with the folder the chooser had
    // browsed to.
    chooser.Choose("in.kml");
    chooser.Choose("out.kml");
    chooser.ChooseTyped("typed.kml", dir.Path("browsed"));
    wxString folder = dir.Path("maps"), path, ext;

    ASSERT_EQ(fc::ChooseInFile(nullptr, kmlFilter, folder, path, ext), wxID_OK);
    EXPECT_EQ(path, dir.Path("maps/in.kml"));
    EXPECT_EQ(folder, dir.Path("maps"));
    // The offered folder would be maps/sub, yet the relative answer out.kml has to land in maps.
    path = "sub/offered.kml"; // the folder offered is the remembered one's sub
    ASSERT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_OK);
    EXPECT_EQ(path, dir.Path("maps/out.kml"));
    EXPECT_EQ(folder, dir.Path("maps"));
    ASSERT_EQ(fc::ChooseOutFile(nullptr, kmlFilter, folder, path, ext), wxID_OK);
    EXPECT_EQ(path, dir.Path("browsed/typed.kml"));
    // A typed name in a browsed folder moves the remembered folder there.
    EXPECT_EQ(folder, dir.Path("browsed"));
    EXPECT_EQ(wxGetCwd(), working);
}

// The program ends, with its status, while a check is still waiting on a
// file system that never answers.
TEST(FileChoosersDeathTest, EndsWhileAStartFolderCheckWaits)
{
    ::testing::GTEST_FLAG(death_test_style) = "threadsafe";
    TempDir dir;
    // The child runs in its own process. The stalled folder is never deleted, so it stays stalled
    // until the exit.
    const auto child = [&] {
        auto* stalled = new ScopedStalledFolder(dir.path()); // never answers
        ScopedFileChooserAnswers chooser;
        chooser.Cancel();
        wxString folder = dir.path(), path, ext;
        const int result = fc::ChooseInFile(nullptr, kmlFilter, folder, path, ext);
        // Prints whether the chooser closed and how many checks of the stalled folder are still
        // waiting; then it exits with 3.
        std::fprintf(stderr, "chooser %s, %d waiting\n", result == wxID_CANCEL ? "closed" : "?",
                     stalled->Asked());
        std::exit(3);
    };
    // The parent wants exit code 3 and this text on the child's stderr: the chooser was cancelled
    // with one check still waiting.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(3), "chooser closed, 1 waiting");
}

TEST(FileQuestions, AppendReplaceAndSaveDiscard)
{
    struct Case
    {
        const char* what;
        int (*ask)(wxWindow*, const wxString&);
        // The trailing space keeps the subject apart from the next word, as in "Trace List data".
        const char* subject;
        const char* message;
        const char* yes;
        const char* no;
    };
    const Case cases[] = {
        {"append", fc::AskAppendOrReplace, "Trace List ",
         "There is existing Trace List data, do you want to Append or Replace?", "&Append",
         "&Replace"},
        {"save", fc::AskSaveOrDiscard, "Trace Point List ",
         "There is unsaved Trace Point List data, do you want to Save or Discard?", "&Save",
         "&Discard"},
    };
    for (const Case& c : cases) {
        // Each answer must come back unchanged as the result.
        for (int answer : {wxID_YES, wxID_NO, wxID_CANCEL}) {
            SCOPED_TRACE(wxString::Format("%s %d", c.what, answer));
            std::vector<SeenBox> seen;
            int result = 0;
            wxTEST_DIALOG(result = c.ask(nullptr, c.subject), AnswerBox(answer, &seen));
            EXPECT_EQ(result, answer);
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].message, c.message);
            EXPECT_EQ(seen[0].caption, "Please confirm");
            EXPECT_EQ(seen[0].yes, ShownLabel(c.yes));
            EXPECT_EQ(seen[0].no, ShownLabel(c.no));
            // These questions have Cancel and no Help, unlike the overwrite question.
            EXPECT_EQ(seen[0].style & (wxYES_NO | wxCANCEL | wxHELP | wxICON_MASK | wxNO_DEFAULT),
                      wxYES_NO | wxCANCEL | wxICON_WARNING);
        }
    }
}

TEST(FileQuestions, OverwriteQueryWithoutName)
{
    std::vector<SeenBox> seen;
    int result = 0;
    // RENAME (the help button) comes back as wxID_DUPLICATE, and an empty name gives the message
    // without a path.
    wxTEST_DIALOG(result = fc::OverwriteQuery(nullptr, ""), AnswerBox(wxID_HELP, &seen));
    EXPECT_EQ(result, wxID_DUPLICATE);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, "File already exists!\n\nDo you want to Overwrite the file?\n"
                               "\nSelect RENAME to save new files as numbered versions.\n");
}

TEST(FileQuestions, RealOverwriteBoxClosedCountsAsDontSave)
{
    // The real GTK box: look at it, then close it with Escape.
    wxTimer timer;
    bool fired = false;
    // The timer fires inside the box's modal loop, while OverwriteQuery is still waiting for an
    // answer.
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        fired = true;
        wxScreenDC screen;
        const wxSize size = screen.GetSize();
        wxBitmap shot(size);
        {
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        SaveBitmapPng(shot, ScreenshotPath("overwrite-query"));
        wxUIActionSimulator sim;
        // Without a window manager the box opens at the top left corner and
        // takes the keys while the pointer is over it.
        sim.MouseMove(100, 60);
        // Lets the pointer move take effect before the key, so the box under the pointer gets the
        // Escape.
        wxYield();
        sim.Char(WXK_ESCAPE);
    });
    timer.StartOnce(500);
    // Closing the real box with Escape has to count as Don't Save.
    EXPECT_EQ(fc::OverwriteQuery(nullptr, "/home/me/maps/trace.kml"), wxID_NO);
    EXPECT_TRUE(fired);
}
