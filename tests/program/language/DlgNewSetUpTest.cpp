// The settings dialog on a main window with pages of its own and open modules: the page tree and
// the selection, the pages' button words, saving with the reload of other instances of a module,
// the close question, and the window's settings button and Ctrl+T opening the dialog.
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/GalleryTestSupport.h"

#include "fixtures/MsgBoxResponder.h"
#include "LngTestSupport.h"

#include "program/language/SettingsDialogInstall.h"
#include "program/language/dlgNewSetUp.h"
#include "program/language/Lng.h"
#include "program/startup/SettingsStore.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "platform/ActnList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>

#include <memory>

namespace {

// A page frame: what it was asked to do, and whether it holds unsaved changes.
struct TPageLog
{
    // Entries read "<frame name> refresh" or "<frame name> save" in the order of the calls.
    // Several pages can share one log, so the name in front tells them apart.
    QStringList Events;
    // Read at the moment a page is asked whether it may close, so a test can set it after the
    // pages are open. It then holds for every page that shares the log.
    bool Dirty = false;
    QString WordsAtCreate; // sent to the dialog when the page is made
};

// Builds a bare frame whose callbacks write to Log. They hold Log by reference and Name by value,
// so the log has to live as long as the callbacks can run, while the name may be a temporary.
TZpFrame *NewPage(TComponent *Owner, const QString &Name, TPageLog &Log)
{
    auto *F = NewFrame<TZpFrame>(Owner);
    F->SetName(Name);
    F->OnDBRefresh = [&Log, Name](TObject *) { Log.Events << Name + QStringLiteral(" refresh"); };
    F->OnDBSave = [&Log, Name](TObject *) { Log.Events << Name + QStringLiteral(" save"); };
    F->OnCanClose = [&Log](TObject *, bool &CanClose) { CanClose = !Log.Dirty; };
    // Runs while the dialog is still making the page, so the words reach the dialog before the
    // selection is finished. The button test counts on them lasting: they must not be undone by
    // the dialog giving the buttons back for the newly selected page.
    F->OnAfterCreate = [&Log](TObject *Sender) {
        if (!Log.WordsAtCreate.isEmpty())
            static_cast<TZpFrame *>(Sender)->MainZpFrame()->FceCMD(cs_cmdNone, Log.WordsAtCreate);
    };
    return F;
}

// An open module offering pages; its page frames are owned by its frame.
struct TPagedModule : TCountingModule
{
    // The handlers keep this and Log by reference but a copy of Pages. The module must therefore
    // stay at its address while its frame is in use, and Log must outlive it.
    TPagedModule(TFormMainZephro &W, const QString &Lib, const QString &Caption, const QString &Pages, TPageLog &Log)
        : TCountingModule(W, Lib)
    {
        Rec.Frame->SetDefaultCaption(Caption);
        // Pages is a list of words parted by blanks. Quotes keep a blank inside a name and a
        // doubled quote stands for one quote, so a "b c" "d""e" gives the three pages a, b c and
        // d"e.
        Rec.Frame->OnConfigTreeGet = [Pages](TObject *, QString &Tree) { Tree = Pages; };
        Rec.Frame->OnConfigFrameCreate = [this, &Log](TObject *, const QString &Name, TZpFrame *&Frame) {
            Frame = NewPage(Rec.Frame, Name, Log);
        };
        // These two go to the module's own Events, not to the page log, so a test can tell a page
        // being saved from the module storing or reloading its settings, and one instance from
        // another.
        Rec.Frame->OnSettingsSave = [this](TObject *) { Events << QStringLiteral("SettingsSave"); };
        Rec.Frame->OnSettingsLoad = [this](TObject *) { Events << QStringLiteral("SettingsLoad"); };
    }
};

class DlgNewSetUp : public ::testing::Test
{
protected:
    // The dialog is tried with pages of its own: the program's real pages are tried with their frames.
    void SetUp() override { W().ConfigFrameMakers = {}; }
    // Looks the window up at each call, so it follows a window replaced during a test and must not
    // be called while Scope.Window is empty.
    TFormMainZephro &W() { return *Scope.Window; }
    // The dialog prepared as the main window prepares it.
    std::unique_ptr<TDialogNewSetUp, void (*)(TDialogNewSetUp *)> Dialog(const QString &Page = QString(),
                                                                         const QString &Modul = QString())
    {
        // The order matters: AfterConstruction is called by hand, and the page and module are set
        // before Ini, after which the tree and the selection stand ready.
        auto *D = new TDialogNewSetUp(nullptr, W());
        D->AfterConstruction();
        D->SetPage = Page;
        D->SetModul = Modul;
        D->Ini();
        // The deleter repeats by hand the steps that go with AfterConstruction: hide,
        // BeforeDestruction, then delete. It does not go through Close, so no close question is
        // asked on this way out.
        return {D, [](TDialogNewSetUp *X) {
                    X->Hide();
                    X->BeforeDestruction();
                    delete X;
                }};
    }
    static QStringList Texts(TDialogNewSetUp &D)
    {
        QStringList L;
        // One dash per level goes before the text, so a root reads "Modul A" and its page "-a". A
        // single list comparison then checks the texts, the order and the nesting.
        for (TZpTreeNode *N : *D.ZpTreeView->Items())
            L << QString(N->Level(), u'-') + N->Text();
        return L;
    }
    // Gives the first node in tree order with exactly this text, or nullptr. Where two modules
    // offer a page of the same name, the one in the earlier subtree is found.
    static TZpTreeNode *Node(TDialogNewSetUp &D, const QString &Text)
    {
        for (TZpTreeNode *N : *D.ZpTreeView->Items())
            if (N->Text() == Text)
                return N;
        return nullptr;
    }
    // The program's first two pages have frames.
    void ProgramPages()
    {
        // Index 0 is the page shown as "uživatelské nastavení" and index 1 "administrace
        // uživatelského nastavení". The logs use the frame names General and Admin instead of
        // these tree texts.
        W().ConfigFrameMakers[0] = [this](TComponent *O) { return NewPage(O, QStringLiteral("General"), AppLog); };
        W().ConfigFrameMakers[1] = [this](TComponent *O) { return NewPage(O, QStringLiteral("Admin"), AppLog); };
    }

    TMainWindowScope Scope;
    // AppLog takes the program's pages and ModLog those of the modules, so one side can be made
    // dirty or checked without the other.
    TPageLog AppLog, ModLog;
};

TEST_F(DlgNewSetUp, TreeListsPagesWithFramesAndOneSubtreePerLibrary)
{
    // No page of the program has a frame yet and no module is open: an empty tree.
    EXPECT_TRUE(Texts(*Dialog()).isEmpty());

    ProgramPages();
    TPagedModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a \"b c\" \"d\"\"e\""),
                   ModLog);
    TPagedModule A2(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a \"b c\""), ModLog);
    TPagedModule None(W(), QStringLiteral("exB.so"), QStringLiteral("Modul B"), QString(), ModLog);
    auto D = Dialog();
    EXPECT_EQ(Texts(*D), (QStringList{"Zephro", "-uživatelské nastavení", "-administrace uživatelského nastavení",
                                      "Modul A", "-a", "-b c", "-d\"e"}));
    TZpTreeNode *Root = Node(*D, QStringLiteral("Modul A"));
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(TDialogNewSetUp::NodeData(Root)->FType, ltModule);
    // The root's path carries the position of the module's frame among the dock's controls, so it
    // is looked up here instead of assumed. The loop has no upper bound and relies on the frame
    // being docked.
    int Position = 0;
    while (W().PanelDock->Controls(Position) != A.Rec.Frame)
        ++Position;
    EXPECT_EQ(TDialogNewSetUp::NodeData(Root)->FPath, QStringLiteral("MODULE%1").arg(Position));
    EXPECT_EQ(TDialogNewSetUp::NodeData(Root->GetFirstChild())->FModule, A.Rec.Frame);
    // The program has no frame in the dock, so its root carries -1 where a module has its
    // position.
    EXPECT_EQ(TDialogNewSetUp::NodeData(Node(*D, QStringLiteral("Zephro")))->FPath, QStringLiteral("MODULE-1"));
    EXPECT_EQ(Root->ImageIndex(), 80) << "expanded";
    EXPECT_EQ(Root->GetFirstChild()->ImageIndex(), 14);
    EXPECT_EQ(Root->GetFirstChild()->SelectedIndex(), 24);
    EXPECT_EQ(D->ZpTreeView->Selected(), nullptr) << "no page asked for and none stored";
    EXPECT_EQ(D->ZpFrameDock->ControlCount(), 0);
}

// At 144 DPI the page tree stands its levels the design's 19 pixels apart, scaled once, and is wide
// enough for the program's longest page name ("administrace uživatelského nastavení").
TEST_F(DlgNewSetUp, TheTreeIndentsOnceScaledAndShowsWholeNamesAt144Dpi)
{
    // The old window goes first and a new one is made inside the section, so that it is built at
    // 144 DPI. SetUp emptied the page makers of the old window only, which is why the new one
    // shows the program's pages without ProgramPages.
    Scope.Window.reset();
    GallerySection(144, [&] {
        Scope.Window = std::make_unique<TRecordingMainWindow>();
        Scope.Window->loginAplikace = false;
        {
            // The inner block ends the dialog before the window is reset below, because the dialog
            // was given a reference to that window.
            auto D = Dialog();
            D->Show();
            Application->ProcessMessages();
            TZpTreeNode *Root = D->ZpTreeView->Items()->GetFirstNode();
            // EXPECT with an if stands in for ASSERT here: ASSERT leaves with a plain return,
            // which does not compile in a lambda that returns a vector.
            EXPECT_TRUE(Root && Root->GetFirstChild());
            if (Root && Root->GetFirstChild()) {
                // 19 * 144 / 96 is 28.5, which MulDiv brings to a whole pixel. An indent scaled
                // twice would come out near 43 and fail.
                EXPECT_EQ(Root->GetFirstChild()->DisplayRect(true).Left - Root->DisplayRect(true).Left, MulDiv(19, 144, 96));
            }
            EXPECT_NE(Node(*D, QStringLiteral("administrace uživatelského nastavení")), nullptr);
            const QFontMetrics Metrics(D->ZpTreeView->Font()->ToQFont());
            // The text's left edge already includes the indent and the picture, so adding the
            // text's width gives its right end. That end has to lie within the client area for
            // each node.
            for (TZpTreeNode *N : *D->ZpTreeView->Items())
                EXPECT_LE(N->DisplayRect(true).Left + Metrics.horizontalAdvance(N->Text()), D->ZpTreeView->ClientWidth())
                    << N->Text().toStdString();
        }
        // The window ends within the section it was made in. Scope.Window stays empty from here,
        // so nothing after this may use W().
        Scope.Window.reset();
        // The section's callback has to return pictures; this test draws none.
        return std::vector<QImage>{};
    });
}

TEST_F(DlgNewSetUp, SelectionFollowsPageModuleAndTheStoredItem)
{
    ProgramPages();
    TPagedModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a b"), ModLog);
    TPagedModule C(W(), QStringLiteral("exC.so"), QStringLiteral("Modul C"), QStringLiteral("x b"), ModLog);
    // Written once for all the cases. The third case still needs "b" after the second selected
    // another page, so it also shows that a dialog dropped without being closed leaves the stored
    // item alone.
    W().ZephroIni->Write(QStringLiteral("DlgSetUpLastItem"), QStringLiteral("b"));
    // Modules A and C both have a page b, so the parent's text is needed to tell which one was
    // selected. The module is asked for as "exC", without the ".so" of its library. In the last
    // case an unknown page with no module selects nothing; it does not fall back to the stored
    // item.
    const struct
    {
        const char *Page, *Modul, *Selected, *Parent;
    } Cases[] = {
        {"", "", "b", "Modul A"},                              // the stored item, first in tree order
        {"administrace uživatelského nastavení", "", "administrace uživatelského nastavení", "Zephro"},
        {"", "exC", "b", "Modul C"},                           // the module's page named as the stored one
        {"nic", "exC", "x", "Modul C"},                        // else the module's first page
        {"uživatelské nastavení", "Zephro", "uživatelské nastavení", "Zephro"}, // the program: by text
        {"nic", "", nullptr, nullptr},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Page) + "|" + C.Modul);
        auto D = Dialog(QString::fromUtf8(C.Page), QString::fromUtf8(C.Modul));
        TZpTreeNode *S = D->ZpTreeView->Selected();
        if (!C.Selected) {
            EXPECT_EQ(S, nullptr);
            continue;
        }
        ASSERT_NE(S, nullptr);
        EXPECT_EQ(S->Text(), QString::fromUtf8(C.Selected));
        EXPECT_EQ(S->GetParent()->Text(), QString::fromUtf8(C.Parent));
        // The frame is made by selecting the node, so a selection set up by Ini must already have
        // one.
        EXPECT_NE(TDialogNewSetUp::NodeData(S)->FZpFrame, nullptr) << "the selected page's frame is made";
        EXPECT_TRUE(D->ZpLabelCaption->Caption().contains(QStringLiteral("<b>") + S->Text() + QStringLiteral("</b>")));
    }
}

TEST_F(DlgNewSetUp, PageWordsSteerTheButtonsAndSelectionRestoresThem)
{
    ProgramPages();
    // Set before the page is first selected, since that selection makes the frame and sends the
    // words.
    AppLog.WordsAtCreate = QStringLiteral("hideOK disableUSE");
    auto D = Dialog();
    D->Show();
    TZpImBtn *OK = D->ZpImBtnOK, *Use = D->ZpImBtnUse, *Cancel = D->ZpImBtnCancel;
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("uživatelské nastavení")));
    EXPECT_FALSE(OK->Visible());
    EXPECT_FALSE(Use->Enabled());

    // The steps build on each other: each row gives the full state after its words act on what the
    // row before left. Use stays disabled through the first three rows because of the disableUSE
    // sent when the page was made, until enableUSE in the last one.
    struct TStep
    {
        const char *Words;
        bool OKVisible, OKEnabled, UseVisible, UseEnabled;
    } const Steps[] = {
        {"hideOK showOK", true, true, true, false},
        {"hideok disableok", true, true, true, false}, // words are compared exactly
        {"disableOK hideUSE", true, false, false, false},
        {"enableOK \"showUSE\" enableUSE", true, true, true, true},
    };
    for (const TStep &S : Steps) {
        SCOPED_TRACE(S.Words);
        D->ZpFrameDock->FceCMD(cs_cmdNone, QString::fromUtf8(S.Words));
        EXPECT_EQ(OK->Visible(), S.OKVisible);
        EXPECT_EQ(OK->Enabled(), S.OKEnabled);
        EXPECT_EQ(Use->Visible(), S.UseVisible);
        EXPECT_EQ(Use->Enabled(), S.UseEnabled);
    }
    // A button shown again is placed anew: each stands one pixel left of its neighbour, counted
    // from Zrušit, whatever order the words came in.
    EXPECT_EQ(OK->Left(), Cancel->Left() - OK->Width() - 1) << "shown directly left of Zrušit";
    EXPECT_EQ(Use->Left(), OK->Left() - Use->Width() - 1);

    // Hidden and disabled again; a root keeps them so, selecting the page again gives both back.
    D->ZpFrameDock->FceCMD(cs_cmdNone, QStringLiteral("hideOK hideUSE disableOK"));
    // A root has no page of its own, so the last page is hidden and the buttons are left as they
    // were. The root still counts as the last item.
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("Zephro")));
    EXPECT_FALSE(OK->Visible());
    EXPECT_EQ(D->DlgSetUpLastItem, QStringLiteral("Zephro"));
    EXPECT_FALSE(TDialogNewSetUp::NodeData(Node(*D, QStringLiteral("uživatelské nastavení")))->FZpFrame->Visible());
    AppLog.WordsAtCreate.clear();
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("uživatelské nastavení")));
    EXPECT_TRUE(OK->Visible() && OK->Enabled() && Use->Visible() && Use->Enabled());
    EXPECT_EQ(OK->Left(), Cancel->Left() - OK->Width() - 1);
    // Two selections of the page give a single refresh.
    EXPECT_EQ(AppLog.Events, QStringList{"General refresh"}) << "the page's frame is kept, not made again";
}

TEST_F(DlgNewSetUp, SavingStoresEveryOpenedPageAndReloadsOtherInstances)
{
    ProgramPages();
    TPagedModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a b"), ModLog);
    TPagedModule A2(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a b"), ModLog);
    TPagedModule B(W(), QStringLiteral("exB.so"), QStringLiteral("Modul B"), QStringLiteral("z"), ModLog);
    auto D = Dialog();
    D->Show();
    // Opens one page of the module and then one of the program. Page b and the Admin page stay
    // unopened, so neither may appear among the saves below.
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("a")));
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("uživatelské nastavení")));
    // Opening the pages has already logged their refreshes; the logs are emptied so that the exact
    // comparisons below see only what the button does.
    ModLog.Events.clear();
    AppLog.Events.clear();
    A.Events.clear();
    A2.Events.clear();
    B.Events.clear();

    D->ZpImBtnUse->Press();
    EXPECT_EQ(AppLog.Events, QStringList{"General save"});
    EXPECT_EQ(ModLog.Events, QStringList{"a save"}) << "pages never opened are not saved";
    EXPECT_EQ(A.Events, QStringList{"SettingsSave"}) << "the owner stores its settings";
    EXPECT_EQ(A2.Events, QStringList{"SettingsLoad"}) << "the other instance of the library reloads them";
    EXPECT_TRUE(B.Events.isEmpty());
    EXPECT_TRUE(D->Visible()) << "Použít keeps the dialog open";

    // OK stores the last item as well; Zrušit stores it and saves nothing.
    AppLog.Events.clear();
    D->ZpImBtnOK->Press();
    EXPECT_EQ(AppLog.Events, QStringList{"General save"});
    EXPECT_EQ(W().ZephroIni->Read(QStringLiteral("DlgSetUpLastItem"), QString()), QStringLiteral("uživatelské nastavení"));
    // The dialog is shown without a modal loop, so the test can go on using its tree after OK.
    // Selecting b opens a further page, whose entries are cleared before Zrušit is pressed.
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("b")));
    AppLog.Events.clear();
    ModLog.Events.clear();
    D->ZpImBtnCancel->Press();
    EXPECT_EQ(W().ZephroIni->Read(QStringLiteral("DlgSetUpLastItem"), QString()), QStringLiteral("b"));
    EXPECT_FALSE(AppLog.Events.contains(QStringLiteral("General save")));
    EXPECT_FALSE(ModLog.Events.contains(QStringLiteral("a save")));
}

TEST_F(DlgNewSetUp, CloseWithUnsavedPageAsksAndNoKeepsEveryPage)
{
    ProgramPages();
    TPagedModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a"), ModLog);
    auto D = Dialog();
    D->Show();
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("uživatelské nastavení")));
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("a")));
    // Set once both pages are open. Only the program's page now refuses to close; the module's
    // page uses ModLog and agrees.
    AppLog.Dirty = true;
    TMsgBoxResponder Boxes;
    // One answer per attempt: No for the first Close, Yes for the second.
    Boxes.Queue = {mrNo, mrYes};

    D->Close();
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    // The question names the page by its text in the tree, not by its frame name General.
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Nastavení pro modul: \"uživatelské nastavení\" nebylo uloženo. Chcete "
                                                  "ukončit dialog nastavení bez uložení změn?"));
    EXPECT_EQ(Boxes.Boxes[0].Caption, QStringLiteral("Otázka"));
    EXPECT_EQ(Boxes.Boxes[0].Default, mbYes);
    EXPECT_TRUE(D->Visible()) << "No keeps the dialog";
    EXPECT_NE(TDialogNewSetUp::NodeData(Node(*D, QStringLiteral("uživatelské nastavení")))->FZpFrame, nullptr);
    EXPECT_NE(TDialogNewSetUp::NodeData(Node(*D, QStringLiteral("a")))->FZpFrame, nullptr)
        << "the pages after the refusing one stay too";

    D->Close();
    EXPECT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_FALSE(D->Visible());
    EXPECT_EQ(D->ZpTreeView->Items()->Count(), 0) << "the tree and its pages are freed";
    // Looked up by frame name on the window, to show that the page itself is gone and not just its
    // tree node.
    EXPECT_EQ(W().FindComponent(QStringLiteral("General")), nullptr);
}

TEST_F(DlgNewSetUp, SettingsButtonAndCtrlTOpenTheDialog)
{
    InstallSettingsDialog(W());
    ProgramPages();
    TPagedModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a"), ModLog);
    W().SetStateButton(A.Rec.Frame); // the module's settings button follows its frame
    QStringList Shown;
    // The hook is called with each dialog shown modally and plays the user. It has to close the
    // dialog itself, here with Zrušit.
    SetModalLoopHook([&](TCustomForm *F) {
        auto *D = dynamic_cast<TDialogNewSetUp *>(F);
        ASSERT_NE(D, nullptr) << F->Name().toStdString();
        Shown << (D->ZpTreeView->Selected() ? D->ZpTreeView->Selected()->Text() : QString());
        // Each of the three openings takes 20 pixels off. Width is read after the first, so the
        // two later ones leave Width - 40, which holds only if each opening starts from the size
        // kept by the one before.
        D->SetWidth(D->Width() - 20);
        D->ZpImBtnCancel->Press();
    });
    // The hook refers to locals of this test. Declared after them, this guard is destroyed first
    // and takes the hook away before they go, also when an ASSERT leaves the test early.
    struct TUnhook
    {
        ~TUnhook() { SetModalLoopHook(nullptr); }
    } Unhook;

    W().ZpImBtnSetUp->Press();
    const int Width = W().ZephroIni->ReadPixDPI(QStringLiteral("DlgSetUpWidth"), 0);
    EXPECT_GT(Width, 0) << "the dialog's size is kept";
    W().ZpImBtnModSetUp->Press();
    auto *CtrlT = dynamic_cast<TAction *>(W().FindComponent(QStringLiteral("ActionCtrlT")));
    ASSERT_NE(CtrlT, nullptr);
    CtrlT->Execute();
    EXPECT_EQ(Shown, (QStringList{"", "a", "a"})) << "the module's button opens its first page, which is "
                                                    "then the last page used";
    EXPECT_EQ(W().ZephroIni->ReadPixDPI(QStringLiteral("DlgSetUpWidth"), 0), Width - 40);
}

// A stored size too small for any use (a damaged setting) opens the dialog at its design size, and
// that size is what is kept afterwards; a usable stored size is taken as it is.
TEST_F(DlgNewSetUp, AStoredSizeTooSmallOpensTheDesignSize)
{
    InstallSettingsDialog(W());
    ProgramPages();
    // Width and height are judged separately: with 120 by 480 the width falls back to the design
    // size while the stored 480 is kept, and 450 by 20 does the reverse.
    struct
    {
        const char *Width, *Height;
        int ExpectedWidth, ExpectedHeight; // 0: the design size
    } const Cases[] = {{"1", "1", 0, 0}, {"0", "-20", 0, 0}, {"120", "480", 0, 480}, {"450", "20", 450, 0}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(std::string(C.Width) + " x " + C.Height);
        W().ZephroIni->Write(QStringLiteral("DlgSetUpWidth"), QString::fromLatin1(C.Width));
        W().ZephroIni->Write(QStringLiteral("DlgSetUpHeight"), QString::fromLatin1(C.Height));
        int ShownWidth = 0, ShownHeight = 0, DesignWidth = 0, DesignHeight = 0;
        SetModalLoopHook([&](TCustomForm *F) {
            auto *D = dynamic_cast<TDialogNewSetUp *>(F);
            ASSERT_NE(D, nullptr);
            ShownWidth = D->Width();
            ShownHeight = D->Height();
            // The design size: the client area plus what the frame takes.
            DesignWidth = D->GetDPIpix(775) + D->Width() - D->ClientWidth();
            DesignHeight = D->GetDPIpix(529) + D->Height() - D->ClientHeight();
            D->ZpImBtnCancel->Press();
        });
        // Made anew in each round, so the hook is gone before the round's variables it refers to.
        struct TUnhook
        {
            ~TUnhook() { SetModalLoopHook(nullptr); }
        } Unhook;
        W().ZpImBtnSetUp->Press();
        EXPECT_EQ(ShownWidth, C.ExpectedWidth ? C.ExpectedWidth : DesignWidth);
        EXPECT_EQ(ShownHeight, C.ExpectedHeight ? C.ExpectedHeight : DesignHeight);
        EXPECT_EQ(W().ZephroIni->ReadPixDPI(QStringLiteral("DlgSetUpWidth"), 0), ShownWidth) << "the size shown is kept";
        EXPECT_EQ(W().ZephroIni->ReadPixDPI(QStringLiteral("DlgSetUpHeight"), 0), ShownHeight);
    }
}

// A user without a mouse: the dialog opens with the keys in the page tree, and Down moves through
// the pages there, showing the one reached.
TEST_F(DlgNewSetUp, TheKeysStartInThePageTree)
{
    InstallSettingsDialog(W());
    ProgramPages();
    // Keyboard focus needs a window that is shown and active, and the activation arrives as
    // events, hence the pump before anything is asked about focus.
    W().Show();
    W().activateWindow();
    TMainWindowScope::Pump();
    QString Focused;
    QString Selected;
    SetModalLoopHook([&](TCustomForm *F) {
        auto *D = dynamic_cast<TDialogNewSetUp *>(F);
        ASSERT_NE(D, nullptr);
        D->activateWindow();
        TMainWindowScope::Pump();
        QWidget *Focus = QApplication::focusWidget();
        // Focus inside the tree's child widgets counts as the tree. For any other widget the class
        // and object name are kept, so a failure tells where the keys went.
        Focused = !Focus ? QStringLiteral("(none)")
                  : Focus == D->ZpTreeView || D->ZpTreeView->isAncestorOf(Focus)
                      ? QStringLiteral("tree")
                      : QString::fromLatin1(Focus->metaObject()->className()) + u' ' + Focus->objectName();
        // Nothing is selected at the start, so the first Down reaches the root Zephro and the
        // second its first page. The focus widget is asked for again each time, as a key may move
        // it.
        for (int i = 0; i < 2; ++i)
            if (QWidget *To = QApplication::focusWidget()) {
                QKeyEvent Press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(To, &Press);
                QKeyEvent Release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
                QApplication::sendEvent(To, &Release);
                TMainWindowScope::Pump();
            }
        Selected = D->ZpTreeView->Selected() ? D->ZpTreeView->Selected()->Text() : QString();
        D->ZpImBtnCancel->Press();
    });
    struct TUnhook
    {
        ~TUnhook() { SetModalLoopHook(nullptr); }
    } Unhook;
    W().ZpImBtnSetUp->Press();
    EXPECT_EQ(Focused, QStringLiteral("tree"));
    EXPECT_EQ(Selected, QStringLiteral("uživatelské nastavení"));
}

// Tab goes from the page tree straight to the page's first box and on through the page and the
// buttons round to the tree: never to the frames that hold the page, which show no focus.
TEST_F(DlgNewSetUp, TabGoesFromTheTreeToThePagesControlsNotToTheirFrames)
{
    InstallSettingsDialog(W());
    // Both stay nullptr until the page is first selected, when the maker below fills them in.
    TZpCheckBox *First = nullptr;
    TZpCheckBox *Second = nullptr;
    W().ConfigFrameMakers[0] = [&](TComponent *O) {
        TZpFrame *F = NewPage(O, QStringLiteral("General"), AppLog);
        First = new TZpCheckBox(F);
        First->SetParent(F);
        First->SetBounds(8, 8, 120, 20);
        Second = new TZpCheckBox(F);
        Second->SetParent(F);
        Second->SetBounds(8, 40, 120, 20);
        return F;
    };
    W().Show();
    W().activateWindow();
    TMainWindowScope::Pump();
    QStringList Stops;
    SetModalLoopHook([&](TCustomForm *F) {
        auto *D = dynamic_cast<TDialogNewSetUp *>(F);
        ASSERT_NE(D, nullptr);
        D->activateWindow();
        TMainWindowScope::Pump();
        const auto Name = [&](QWidget *Focus) {
            // This check has to come first: before the page exists, First and Second are nullptr
            // too, and no focus at all would be taken for "box 1".
            if (!Focus)
                return QStringLiteral("(none)");
            if (Focus == D->ZpTreeView || D->ZpTreeView->isAncestorOf(Focus))
                return QStringLiteral("tree");
            if (Focus == First || Focus == Second)
                return QString::fromLatin1(Focus == First ? "box 1" : "box 2");
            if (Focus == D->ZpImBtnUse || Focus == D->ZpImBtnOK || Focus == D->ZpImBtnCancel)
                return static_cast<TZpImBtn *>(Focus)->Caption();
            // Anything unexpected is named by its whole chain of parents, class and component
            // name, so a failed comparison shows which frame took the focus.
            QString Chain;
            for (QWidget *P = Focus; P; P = P->parentWidget())
                Chain += TClass(typeid(*P)).ClassName() + u':' +
                         (dynamic_cast<TComponent *>(P) ? dynamic_cast<TComponent *>(P)->Name() : QString()) + u'/';
            return Chain;
        };
        const auto Press = [](Qt::Key Key, Qt::KeyboardModifiers Mods) {
            if (QWidget *To = QApplication::focusWidget()) {
                QKeyEvent Down(QEvent::KeyPress, Key, Mods);
                QApplication::sendEvent(To, &Down);
                QKeyEvent Up(QEvent::KeyRelease, Key, Mods);
                QApplication::sendEvent(To, &Up);
                TMainWindowScope::Pump();
            }
        };
        // Before a page is chosen the page area holds nothing for the keys.
        Stops << Name(QApplication::focusWidget());
        // With no page in the dock, Tab goes from the tree straight to Použít and Shift+Tab
        // straight back.
        Press(Qt::Key_Tab, Qt::NoModifier);
        Stops << Name(QApplication::focusWidget());
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        Stops << Name(QApplication::focusWidget());
        // Two steps down, over the root Zephro to its first page; this makes the page and its two
        // boxes while the focus stays in the tree.
        Press(Qt::Key_Down, Qt::NoModifier);
        Press(Qt::Key_Down, Qt::NoModifier);
        // Six stops make one full round: box 1, box 2, Použít, OK, Zrušit and the tree again. The
        // two Shift+Tab after it go backwards over the same end, to Zrušit and then OK.
        for (int i = 0; i < 6; ++i) {
            Press(Qt::Key_Tab, Qt::NoModifier);
            Stops << Name(QApplication::focusWidget());
        }
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        Stops << Name(QApplication::focusWidget());
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        Stops << Name(QApplication::focusWidget());
        D->ZpImBtnCancel->Press();
    });
    struct TUnhook
    {
        ~TUnhook() { SetModalLoopHook(nullptr); }
    } Unhook;
    W().ZpImBtnSetUp->Press();
    EXPECT_EQ(Stops, (QStringList{"tree", "Použít", "tree", "box 1", "box 2", "Použít", "OK", "Zrušit", "tree",
                                  "Zrušit", "OK"}));
    // The page was refreshed once, when it was opened; moving the focus in and out of it does not
    // refresh it again.
    EXPECT_EQ(AppLog.Events, QStringList{QStringLiteral("General refresh")});
}

TEST_F(DlgNewSetUp, PagesAreTranslatedByTheTableOfWhoeverMadeThem)
{
    // English tables: the program's and the open module's, each knowing its own page's label.
    W().LngZephro = std::make_unique<TLng>();
    W().LngZephro->SetLibName(QStringLiteral("Zephro"));
    W().LngZephro->SetJazyk(QStringLiteral("en"));
    // An entry is found by frame name, component name and property, followed by the original text
    // and its translation. The names given to the page and its label must therefore match these.
    W().LngZephro->Add(lngtest::Veta(QStringLiteral("PageZephro"), QStringLiteral("Label"), QStringLiteral("Caption"),
                                     QStringLiteral("Ahoj"), QStringLiteral("Hello")));
    TPagedModule A(W(), QStringLiteral("exA.so"), QStringLiteral("Modul A"), QStringLiteral("a"), ModLog);
    A.Rec.Lng = std::make_unique<TLng>();
    A.Rec.Lng->SetLibName(QStringLiteral("exA"));
    A.Rec.Lng->SetJazyk(QStringLiteral("en"));
    A.Rec.Lng->Add(lngtest::Veta(QStringLiteral("a"), QStringLiteral("Label"), QStringLiteral("Caption"),
                                 QStringLiteral("Ahoj"), QStringLiteral("Hi")));
    auto WithLabel = [](TZpFrame *F) {
        auto *L = new TZpLabel(F);
        L->SetName(QStringLiteral("Label"));
        L->SetParent(F);
        // Both pages start from the same text, so "Hello" or "Hi" afterwards shows which table
        // translated the page.
        L->SetCaption(QStringLiteral("Ahoj"));
        return L;
    };
    TZpLabel *ProgramLabel = nullptr, *ModuleLabel = nullptr;
    W().ConfigFrameMakers[0] = [&](TComponent *O) {
        TZpFrame *F = NewPage(O, QStringLiteral("PageZephro"), AppLog);
        // Marks the page as the program's. The module's page below is left without such a mark and
        // is expected to use its module's table.
        F->SetTranslateModul(trmZephro);
        ProgramLabel = WithLabel(F);
        return F;
    };
    // Replaces the handler set by TPagedModule, because the page needs its label before it is
    // handed to the dialog.
    A.Rec.Frame->OnConfigFrameCreate = [&](TObject *, const QString &Name, TZpFrame *&Frame) {
        Frame = NewPage(A.Rec.Frame, Name, ModLog);
        ModuleLabel = WithLabel(Frame);
    };
    auto D = Dialog();
    D->Show();
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("uživatelské nastavení")));
    D->ZpTreeView->SetSelected(Node(*D, QStringLiteral("a")));
    ASSERT_TRUE(ProgramLabel && ModuleLabel);
    EXPECT_EQ(ProgramLabel->Caption(), QStringLiteral("Hello"));
    EXPECT_EQ(ModuleLabel->Caption(), QStringLiteral("Hi"));
    // The dialog goes before the module's table. The label pointers are not used after this, so
    // the captions are compared above.
    D.reset();
    A.Rec.Lng.reset();
}

} // namespace
