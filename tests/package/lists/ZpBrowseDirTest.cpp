// The folder picker: its path routines, option rules and selection property, and the dialog run
// offscreen on real temporary folders, driven from its creation event.
#include "package/lists/ZpBrowseDir.h"

#include "package/controls/ControlsTestSupport.h"
#include "platform/FolderBrowser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(BrowseDirRoutinesTest, FormatSelectionDirExistsAndFlags)
{
    // A bare drive gains a backslash, while other paths lose a trailing slash of either kind. A
    // path that is nothing but a slash keeps it, since removing it would leave an empty string.
    const std::pair<QString, QString> Formats[] = {
        {"C:", "C:\\"}, {"C:\\", "C:\\"}, {"/a/b/", "/a/b"}, {"/a/b", "/a/b"}, {"/", "/"}, {"", ""},
        {"C:\\a\\", "C:\\a"}, {"\\", "\\"},
    };
    for (const auto &[In, Out] : Formats)
        EXPECT_EQ(FormatSelection(In), Out) << In.toStdString();

    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QFile F(Dir.filePath(QStringLiteral("f.txt")));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // A trailing slash makes no difference, and a file does not count as a folder. The drive path
    // is expected to be missing, so the test assumes a file system rooted at "/".
    const std::pair<QString, bool> Exists[] = {
        {Dir.path(), true}, {Dir.path() + u'/', true}, {"/", true}, {Dir.filePath("f.txt"), false},
        {Dir.filePath("missing"), false}, {"C:\\", false}, {"", false},
    };
    for (const auto &[Path, Want] : Exists)
        EXPECT_EQ(DirExists(Path), Want) << Path.toStdString();

    // The results are the Windows shell's own folder numbers, which are not consecutive: the start
    // menu is 11 and the desktop directory 16.
    EXPECT_EQ(ConvertRoot(idDesktop), 0);
    EXPECT_EQ(ConvertRoot(idStartMenu), 11);
    EXPECT_EQ(ConvertRoot(idDesktopDirectory), 16);
    EXPECT_EQ(ConvertRoot(idAppData), 26);
    EXPECT_EQ(ConvertRoot(idPrintHood), 27);
    EXPECT_EQ(ConvertRoot(idDesktopExpanded), 0xFEFE);
    // The bits of the single options are joined: 0x0001 for directories only and 0x4000 for files
    // give 0x4001. bfUseNewUI alone stands for two bits, the edit box (0x10) and the new dialog
    // style (0x40).
    EXPECT_EQ(ConvertFlags(TBrowseFlags{bfDirectoriesOnly, bfIncludeFiles}), 0x4001u);
    EXPECT_EQ(ConvertFlags(TBrowseFlags{bfUseNewUI}), 0x50u);
    EXPECT_EQ(ConvertFlags(TBrowseFlags{bfComputers, bfShareable}), 0x9000u);
}

// SetOptions completes the set it is given, and the additions chain: bfShareable brings in
// bfUseNewUI, which in turn brings in the edit box and the new style.
TEST(BrowseDirRoutinesTest, OptionsAddWhatTheyNeed)
{
    TZpBrowseDirectoryDlg D(nullptr);
    const std::pair<TBrowseFlags, TBrowseFlags> Rules[] = {
        {{bfUseNewUI}, {bfEditBox, bfNewDialogStyle, bfUseNewUI}},
        {{bfShareable}, {bfShareable, bfEditBox, bfNewDialogStyle, bfUseNewUI}},
        {{bfIncludeURLs}, {bfIncludeURLs, bfIncludeFiles, bfEditBox, bfNewDialogStyle, bfUseNewUI}},
        {{bfEditBox, bfComputers}, {bfEditBox, bfComputers}},
        {{}, {}},
    };
    for (const auto &[In, Out] : Rules) {
        // One dialog object takes all the sets in turn, so nothing added for an earlier one may
        // linger; the empty set at the end must come back empty.
        D.SetOptions(In);
        EXPECT_EQ(D.Options(), Out) << In.ToInt();
    }
}

TEST(BrowseDirRoutinesTest, ASelectedFolderGetsItsSlash)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TZpBrowseDirectoryDlg D(nullptr);
    EXPECT_EQ(D.Root(), idDesktop);
    EXPECT_TRUE(D.Center());
    EXPECT_TRUE(D.FitStatusText());
    EXPECT_TRUE(D.EnableOKButton());
    EXPECT_EQ(D.ImageIndex(), -1);
    D.SetSelection(Dir.path());
    // An existing folder is stored with one trailing slash, which is not doubled when already
    // there. A path that does not exist is kept exactly as given.
    EXPECT_EQ(D.Selection(), Dir.path() + u'/');
    D.SetSelection(Dir.path() + u'/');
    EXPECT_EQ(D.Selection(), Dir.path() + u'/');
    const QString Missing = Dir.filePath(QStringLiteral("missing"));
    D.SetSelection(Missing);
    EXPECT_EQ(D.Selection(), Missing);
    // Comes before SetSelection, because the status text is expected to be filled by that call.
    D.SetShowSelectionInStatus(true);
    D.SetSelection(QStringLiteral("/"));
    EXPECT_EQ(D.StatusText(), QStringLiteral("/")) << "the status follows the selection";
    EXPECT_EQ(D.DisplayName(), QStringLiteral("/"));
}

TEST(BrowseDirRoutinesTest, NamesAndStringsShrinkToTheirWidth)
{
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(12);
    const QString Path = QStringLiteral("/home/user/documents/reports/annual.txt");
    // Each case: the width of the answer expected, so the shortening must stop right there.
    const std::pair<QString, QString> Names[] = {
        {Path, Path},
        {Path, "/.../user/documents/reports/annual.txt"},
        {Path, "/.../documents/reports/annual.txt"},
        {Path, "/.../reports/annual.txt"},
        {Path, "/.../annual.txt"},
        {Path, ".../annual.txt"},
        {Path, "annual.txt"},
        {"C:/data/x/file.txt", "C:/.../x/file.txt"},
        {"C:/data/file.txt", "C:/.../file.txt"},
        {"C:/data/file.txt", ".../file.txt"},
        {"/file.txt", "file.txt"},
        {"relative/dir/file.txt", ".../dir/file.txt"},
    };
    // The room given is the measured width of the expected answer, so no pixel numbers depend on
    // the font. With the width of "/.../annual.txt", "/.../reports/annual.txt" no longer fits.
    // Folders go from the front first, then the root, and last the dots.
    for (const auto &[In, Out] : Names)
        EXPECT_EQ(MinimizeName(Font, GetTextWidth(Font, Out), In), Out) << In.toStdString();
    // One pixel has room for nothing, yet the file name is neither cut nor dropped.
    EXPECT_EQ(MinimizeName(Font, 1, Path), QStringLiteral("annual.txt")) << "the name itself stays";

    const QString Text = QStringLiteral("Zpráva o činnosti");
    const std::pair<int, QString> Strings[] = {
        {GetTextWidth(Font, Text), Text},
        {GetTextWidth(Font, Text) - 1, "Zpráva o činno..."},
        {GetTextWidth(Font, "Zpráva..."), "Zpráva..."},
        {0, "..."},
    };
    // Text is cut at its end, the dots counting towards the width: one pixel too few costs the
    // three letters "sti". With no room at all the three dots remain.
    for (const auto &[Width, Out] : Strings)
        EXPECT_EQ(MinimizeString(Font, Width, Text), Out) << Width;
    // An empty text has nothing to shorten and gets no dots.
    EXPECT_EQ(MinimizeString(Font, 0, QString()), QString());
}

// A dialog run: Script drives the open dialog; whatever it leaves open is cancelled.
bool RunDialog(TZpBrowseDirectoryDlg &D, const std::function<void(TFolderBrowserDialog *)> &Script)
{
    // Execute returns only once the dialog has closed, so the script runs inside the creation
    // event, when Handle already leads to the dialog. The handler refers to this call's arguments
    // and stays assigned afterwards, so each later run has to go through RunDialog again, which
    // replaces it.
    D.OnCreate = [&](TObject *) {
        TFolderBrowserDialog *Dlg = FolderBrowserOf(D.Handle());
        EXPECT_TRUE(Dlg);
        // EXPECT_TRUE records the failure but goes on, so a null dialog must be turned away before
        // the script uses it.
        if (!Dlg)
            return;
        Script(Dlg);
        // Offscreen nobody would close the dialog and Execute would keep waiting. A script that
        // has already pressed a button keeps its own result, as the dialog is then hidden.
        if (Dlg->isVisible())
            Dlg->reject();
    };
    return D.Execute();
}

// Gives each test a temporary folder tree, holding a deep path and one file, and a picker owned by
// the shown form.
class TBrowseDirDialogTest : public BaseTest::TFormTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it provides the form that the picker below takes as its owner.
        BaseTest::TFormTest::SetUp();
        ASSERT_TRUE(Dir.isValid());
        // The temporary folder may be reached through a symbolic link; the tests compare paths as
        // strings, so they start from the resolved one.
        Root = QFileInfo(Dir.path()).canonicalFilePath();
        // Long on purpose, so that the status line cannot show it whole.
        Deep = Root + QStringLiteral("/alpha/beta/a folder with a rather long name for the status line/deeper");
        // Creates each missing folder on the way, including alpha, where the file goes next.
        ASSERT_TRUE(QDir().mkpath(Deep));
        QFile F(Root + QStringLiteral("/alpha/file.txt"));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        Picker = new TZpBrowseDirectoryDlg(Form.get());  // the form frees it
        // This root is "/" in the dialog, so the temporary folder lies below it and can be
        // preselected.
        Picker->SetRoot(idDrives);
    }
    QTemporaryDir Dir;
    QString Root, Deep;
    TZpBrowseDirectoryDlg *Picker = nullptr;
};

TEST_F(TBrowseDirDialogTest, OpenDialogFollowsItsProperties)
{
    EXPECT_EQ(Picker->Parent(), Form.get()) << "a windowed owner is the parent";
    Picker->SetOptions(TBrowseFlags{bfEditBox});
    Picker->SetShowSelectionInStatus(true);
    Picker->SetSelection(Root + QStringLiteral("/alpha"));
    Picker->SetTitle(QStringLiteral("Vyberte složku"));
    Picker->SetCaption(QStringLiteral("Výběr složky"));
    QStringList Changes, Failed;
    Picker->OnSelChanged = [&](TObject *, const QString &Sel, const QString &) { Changes << Sel; };
    // The first bad name leaves Cancel false and the dialog open; the second makes the count 2 and
    // closes it.
    Picker->OnValidateFailed = [&](TObject *, const QString &Path, bool &Cancel) {
        Failed << Path;
        Cancel = Failed.size() == 2;
    };
    const bool Chosen = RunDialog(*Picker, [&](TFolderBrowserDialog *D) {
        EXPECT_EQ(D->RootPath(), QStringLiteral("/"));
        EXPECT_EQ(D->SelectedPath(), Root + QStringLiteral("/alpha")) << "the preselection is current";
        // The path comes without the trailing slash that SetSelection adds to an existing folder.
        EXPECT_EQ(Picker->SelectionPIDL(), Root + QStringLiteral("/alpha"));
        EXPECT_EQ(D->TitleLabel()->text(), QStringLiteral("Vyberte složku"));
        EXPECT_TRUE(D->EditBox()->isVisible());
        EXPECT_EQ(D->windowTitle(), QStringLiteral("Výběr složky"));
        // Changed behind the picker's back: its stored caption is still the older text, so only
        // reading the open dialog gives the right answer.
        D->setWindowTitle(QStringLiteral("Jiný titulek"));
        EXPECT_EQ(Picker->Caption(), QStringLiteral("Jiný titulek")) << "read from the open dialog";
        Picker->SetCaption(QStringLiteral("Nový"));
        EXPECT_EQ(D->windowTitle(), QStringLiteral("Nový"));

        // The status line follows the selection, shortened to its width.
        ASSERT_TRUE(D->StatusLabel()->isVisible());
        // Selects in the dialog itself, not through the picker. StatusText then holds the full
        // path, while the label shows the shortened one.
        ASSERT_TRUE(D->SelectPath(Deep));
        EXPECT_EQ(Picker->StatusText(), Deep);
        const QString Shown = D->StatusLabel()->text();
        // How many folders are dropped depends on the font and the label's width, so either
        // shortened form will do, as long as the last folder is still there.
        EXPECT_TRUE(Shown.startsWith(QStringLiteral("/.../")) || Shown.startsWith(QStringLiteral(".../")))
            << Shown.toStdString();
        EXPECT_TRUE(Shown.endsWith(QStringLiteral("/deeper"))) << Shown.toStdString();
        // Measured in the label's own font against the room inside its margins, the same limit the
        // shortening has to meet.
        EXPECT_LE(QFontMetrics(D->StatusLabel()->font()).horizontalAdvance(Shown),
            D->StatusLabel()->contentsRect().width());
        Picker->SetStatusText(QStringLiteral("krátký text"));
        EXPECT_EQ(D->StatusLabel()->text(), QStringLiteral("krátký text"));
        Picker->SetSelection(Root + QStringLiteral("/alpha/beta"));
        EXPECT_EQ(D->SelectedPath(), Root + QStringLiteral("/alpha/beta")) << "sent while open";

        Picker->SetEnableOKButton(false);
        EXPECT_FALSE(D->OKButton()->isEnabled());
        Picker->SetEnableOKButton(true);
        EXPECT_TRUE(D->OKButton()->isEnabled());

        // A typed name that is no folder: the handler hears it and the dialog stays, until the
        // handler cancels.
        D->EditBox()->setText(QStringLiteral("missing"));
        D->OKButton()->click();
        EXPECT_TRUE(D->isVisible());
        D->EditBox()->setText(Root + QStringLiteral("/nowhere"));
        D->OKButton()->click();
        EXPECT_FALSE(D->isVisible());
    });
    EXPECT_FALSE(Chosen);
    // The handler receives the text as typed: "missing" is not joined to the selected folder.
    EXPECT_EQ(Failed, QStringList({"missing", Root + "/nowhere"}));
    // Looks for one entry only, since other selections in the run may be reported too.
    EXPECT_TRUE(Changes.contains(Deep));
    // Cancelling clears the selection even though one was set before and during the run. The
    // caption given while the dialog was open stays with the picker after the handle is gone.
    EXPECT_EQ(Picker->Selection(), QString());
    EXPECT_EQ(Picker->SelectionPIDL(), QString());
    EXPECT_EQ(Picker->Handle(), HWND(0));
    EXPECT_EQ(Picker->Caption(), QStringLiteral("Nový"));
}

TEST_F(TBrowseDirDialogTest, OKGivesTheFolderAndCancelNothing)
{
    Picker->SetSelection(Root + QStringLiteral("/alpha/beta"));
    // No options and no status text are set here, so both the edit box and the status line must
    // stay hidden.
    EXPECT_TRUE(RunDialog(*Picker, [](TFolderBrowserDialog *D) {
        EXPECT_FALSE(D->EditBox()->isVisible());
        EXPECT_FALSE(D->StatusLabel()->isVisible()) << "no status line asked for";
        const QRect G = D->screen()->geometry();
        // Half of what is left over in each direction, taken from the whole screen: a dialog 300
        // wide on a screen 800 wide stands at 250.
        EXPECT_EQ(D->pos(), QPoint((G.width() - D->width()) / 2, (G.height() - D->height()) / 2)) << "centred";
        D->OKButton()->click();
    }));
    // The folder comes back without the slash that SetSelection had put on it.
    EXPECT_EQ(Picker->Selection(), Root + QStringLiteral("/alpha/beta"));
    EXPECT_EQ(Picker->SelectionPIDL(), Root + QStringLiteral("/alpha/beta"));
    EXPECT_EQ(Picker->DisplayName(), Root + QStringLiteral("/alpha/beta"));
    EXPECT_EQ(Picker->ImageIndex(), -1);

    // A typed name inside the selected folder, and an absolute one.
    Picker->SetOptions(TBrowseFlags{bfEditBox});
    Picker->SetSelection(Root + QStringLiteral("/alpha"));
    EXPECT_TRUE(RunDialog(*Picker, [](TFolderBrowserDialog *D) {
        // A relative name is resolved against the selected folder, so "beta" within alpha gives
        // alpha/beta.
        D->EditBox()->setText(QStringLiteral("beta"));
        D->OKButton()->click();
    }));
    EXPECT_EQ(Picker->Selection(), Root + QStringLiteral("/alpha/beta"));
    // Starts from alpha/beta, the result of the run before; the absolute path takes its place and
    // is not appended to it.
    EXPECT_TRUE(RunDialog(*Picker, [&](TFolderBrowserDialog *D) {
        D->EditBox()->setText(Deep);
        D->OKButton()->click();
    }));
    EXPECT_EQ(Picker->Selection(), Deep);

    // The picker still holds Deep from the last OK, so this also shows that cancelling wipes an
    // earlier result.
    EXPECT_FALSE(RunDialog(*Picker, [](TFolderBrowserDialog *D) { D->CancelButton()->click(); }));
    EXPECT_EQ(Picker->Selection(), QString());
    EXPECT_EQ(Picker->SelectionPIDL(), QString());
}

TEST_F(TBrowseDirDialogTest, PreselectionsRootsAndTheNewStyle)
{
    // A preselection that names no folder: the root is selected and no stale folder is kept.
    Picker->SetSelection(Root + QStringLiteral("/alpha"));
    // Leaves alpha behind as a chosen folder; without a successful run here, the next one could
    // not show that a stale folder is dropped.
    ASSERT_TRUE(RunDialog(*Picker, [](TFolderBrowserDialog *D) { D->OKButton()->click(); }));
    Picker->SetSelection(Root + QStringLiteral("/gone"));
    // The outcome is ignored: the script only looks, and RunDialog then cancels.
    RunDialog(*Picker, [&](TFolderBrowserDialog *D) {
        EXPECT_EQ(Picker->SelectionPIDL(), QString());
        EXPECT_EQ(D->SelectedPath(), QStringLiteral("/"));
    });
    // Files only with bfIncludeFiles.
    Picker->SetSelection(Root + QStringLiteral("/alpha/file.txt"));
    // This run ends in a cancel, which clears the selection, so the file is set once more before
    // the run that accepts it.
    RunDialog(*Picker, [&](TFolderBrowserDialog *D) { EXPECT_EQ(D->SelectedPath(), QStringLiteral("/")); });
    Picker->SetOptions(TBrowseFlags{bfIncludeFiles});
    Picker->SetSelection(Root + QStringLiteral("/alpha/file.txt"));
    EXPECT_TRUE(RunDialog(*Picker, [](TFolderBrowserDialog *D) { D->OKButton()->click(); }));
    EXPECT_EQ(Picker->Selection(), Root + QStringLiteral("/alpha/file.txt"));

    // The new style shows the status line even without a status text.
    Picker->SetOptions(TBrowseFlags{bfUseNewUI});
    // The edit box shows as well, because bfUseNewUI brings bfEditBox with it.
    RunDialog(*Picker, [](TFolderBrowserDialog *D) {
        EXPECT_TRUE(D->StatusLabel()->isVisible());
        EXPECT_TRUE(D->EditBox()->isVisible());
    });

    // Roots without a folder of their own start where the desktop does.
    QString DesktopRoot;
    Picker->SetRoot(idDesktop);
    Picker->SetOptions(TBrowseFlags());
    // Taken from a real run, as the desktop's folder differs between machines.
    RunDialog(*Picker, [&](TFolderBrowserDialog *D) { DesktopRoot = D->RootPath(); });
    // If this were empty, the comparisons below could succeed with no root at all.
    EXPECT_FALSE(DesktopRoot.isEmpty());
    for (TRootID Id : {idDesktopExpanded, idControlPanel, idNetwork, idPrinters}) {
        Picker->SetRoot(Id);
        RunDialog(*Picker, [&](TFolderBrowserDialog *D) { EXPECT_EQ(D->RootPath(), DesktopRoot) << int(Id); });
    }
}

} // namespace
