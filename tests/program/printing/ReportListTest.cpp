// The report list dialog against zephro-server's demo reports: what a normal user and a report
// administrator see, the faculty tabs, the tree and its icons, the selection remembered and
// restored, the comment, the module's report notes and what Execute hands back.
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/GalleryTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"

#include "program/mainwindow/ReportInfo.h"
#include "program/printing/DlgReportList.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dm.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpPanel.h"

#include "platform/Forms.h"
#include "platform/Streams.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A node as "text #icon" with its children indented below it.
void DumpTree(TZpTreeNode *N, int Level, QStringList &Out)
{
    // Goes through the siblings in order and finishes a node's children before the next sibling,
    // so the lines come out in tree order. Indentation is two spaces per level: a node at level 2
    // with icon 14 becomes "    Štítky na obálky #14". A null node ends the loop at once, so a
    // leaf or an empty tree needs no case of its own.
    for (; N; N = N->GetNextSibling()) {
        Out << QString(Level * 2, u' ') + N->Text() + QStringLiteral(" #") + QString::number(N->ImageIndex());
        DumpTree(N->GetFirstChild(), Level + 1, Out);
    }
}

// The whole tree as lines that can be compared with a literal list, so one comparison covers
// texts, icons, nesting and order.
QStringList Tree(TDialogReportList &D)
{
    QStringList Out;
    DumpTree(D.ZpTreeViewX->Items()->GetFirstNode(), 0, Out);
    return Out;
}

// Captions are taken with their markup, so a tab shown in bold can be told by its "<b>". The order
// is the tab index: the position in this list matches SelectedTabIndex.
QStringList Tabs(TDialogReportList &D)
{
    QStringList Out;
    for (int I = 0; I < D.ZpCoolTabs->Tabs()->Count(); ++I)
        Out << D.ZpCoolTabs->Tabs()->Items(I)->Caption();
    return Out;
}

// Finds the first node whose text ends with the given name and gives null when there is none. The
// end is compared because a report's text may start with icon tags, as cRozhodnuti does; a
// comparison with the whole text would miss it.
TZpTreeNode *NodeEndingWith(TDialogReportList &D, const QString &Text)
{
    for (int I = 0; I < D.ZpTreeViewX->Items()->Count(); ++I)
        if (D.ZpTreeViewX->Items()->Item(I)->Text().endsWith(Text))
            return D.ZpTreeViewX->Items()->Item(I);
    return nullptr;
}

// The node text of the decision report as the tree holds it: two icon tags, then the name. Tests
// that compare whole trees need it in full, while NodeEndingWith gets by with the name alone.
const QString cRozhodnuti = QStringLiteral("<ico src=\"idx:40\"> <ico src=\"idx:145\"> Rozhodnutí o přijetí");

// Logs a client in to a demo server and gives the tests Run, which drives the dialog from inside
// its modal loop. What the dialog hands back lands in Actions, Info, Template and the TRecLMB
// passed to Run, and the tests check those after the dialog is gone.
class ReportListServer : public TSessionServerFixture
{
protected:
    // The constructor runs before SetUp, so the flag is already set when the base class's SetUp
    // runs.
    ReportListServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // A failed ASSERT in the base SetUp leaves only that function. Without this check the
        // login below would go on with a server that may not be there.
        if (HasFatalFailure())
            return;
        // The global points into this fixture, so TearDown sets it back to null before the fixture
        // is destroyed.
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port()));
        Params.ListFRXSkupiny()->Add(QStringLiteral("osoby"));
    }
    void TearDown() override
    {
        // Run removes its hook itself, but not when an exception leaves it early. The hook refers
        // to locals of Run, so it must not survive into the next test.
        SetModalLoopHook(nullptr);
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // Makes the user a report administrator (on the server and in the window).
    void MakeAdministrator()
    {
        // The right is a row in the server's database, found by the login the fixture uses. OR
        // REPLACE lets the statement run again over an existing row, and ExecSql returns the error
        // text, so an empty string means success.
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("INSERT OR REPLACE INTO user_rights (user_id, zephroTiskar) SELECT id, 1 FROM "
                                         "users WHERE login = '%1'")
                              .arg(Server->Options().Login)),
                  QString());
        // The window keeps its own flag beside the server's row, and both have to agree. Tests
        // that freed the window beforehand skip this and set the flag on each window they make.
        if (Scope.Window)
            W().bPravoTiskar = true;
    }
    // Runs the dialog with Act inside its modal loop (a dialog still open then is cancelled).
    void Run(const std::function<void(TDialogReportList &)> &Act, TRecLMB *Rec = nullptr)
    {
        // The dialog has no owner, so Run deletes it. AfterConstruction and BeforeDestruction are
        // called by hand, as a pair around its use, because C++ does not call such methods by
        // itself.
        auto *D = new TDialogReportList(nullptr, Scope.Window.get());
        D->AfterConstruction();
        // The hook is called with the form that is modal at the moment; forms other than this
        // dialog are left alone. It holds references to Act and D, which is why it is removed
        // before D is deleted.
        SetModalLoopHook([&](TCustomForm *Form) {
            if (Form != D)
                return;
            Act(*D);
            // When Act pressed nothing that closes the dialog, it is cancelled here so that
            // Execute can return. Tests that just look at the dialog rely on this and need no
            // Cancel press; Actions then ends as after a cancel.
            if (Form->ModalResult() == mrNone)
                Form->SetModalResult(mrCancel);
        });
        // The outputs are members of the fixture, so they outlive the dialog. Rec stays null for
        // tests that do not care what the module remembers.
        D->Execute(Rec, QStringLiteral("exDemoGrid"), &Params, Actions, &Info, &Template);
        SetModalLoopHook(nullptr);
        D->BeforeDestruction();
        delete D;
    }
    // Reads the status from the server's database, past the dialog, so it shows what was really
    // stored. A missing row gives "?", which cannot be mistaken for one of the expected numbers.
    QString Status(int Id)
    {
        return QueryValue(Server->DatabasePath(),
                          QStringLiteral("SELECT status FROM print_reports WHERE tiskova_sestava_id = %1").arg(Id))
            .value_or(QStringLiteral("?"));
    }

    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    TMsgBoxResponder Boxes;
    TPrintParams Params{QString()};
    TPrintInfo Info;
    TMemoryStream Template;
    // Starts with paFRX alone, as the input of Execute. Cancelling is expected to take it out,
    // while the buttons add their actions to it.
    TPrintActions Actions{paFRX};
};

TEST_F(ReportListServer, AUserSeesThePublishedLiveReportsByCategoryAndCancelling)
{
    TRecLMB Rec;
    // A marker value: it must still be there after the cancel, which shows that a cancelled dialog
    // does not touch the module's record.
    Rec.LastPrintedFileName = QStringLiteral("před");
    // What the dialog shows is copied into locals, because Run deletes the dialog before the
    // expectations below are reached.
    QStringList Shown, TabCaptions;
    // Starts as the opposite of what is expected, so the check fails if the code inside the dialog
    // did not run.
    bool AdminRow = true;
    Run(
        [&](TDialogReportList &D) {
            Shown = Tree(D);
            TabCaptions = Tabs(D);
            AdminRow = D.ZpPanelTiskar->Visible();
            D.ZpImBtnCancel->Press();
        },
        &Rec);
    // Unpublished and deleted reports are not offered; a category A|B nests; the decision icon
    // comes before the records-service one; the expanded categories show the open icon.
    EXPECT_EQ(Shown, (QStringList{"Přehledy #80", "  Seznam osob #14", "  Štítky #80", "    Štítky na obálky #14",
                                  "Rozhodnutí #80", "  " + cRozhodnuti + " #14"}));
    // The faculties that use the reports, each once.
    EXPECT_EQ(TabCaptions, (QStringList{"<b>Vše</b>", "FF", "PřF"}));
    EXPECT_FALSE(AdminRow);
    // Cancelling replaces the action the caller passed in: paFRX is gone, so the caller cannot go
    // on to print by mistake.
    EXPECT_TRUE(Actions.Contains(paCancel_ReportSelectDialog));
    EXPECT_FALSE(Actions.Contains(paFRX));
    EXPECT_EQ(Rec.LastPrintedFileName, QStringLiteral("před"));
    EXPECT_EQ(Template.Size(), 0);
    // Neither loading the list nor cancelling may bring up a message box.
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(ReportListServer, AnAdministratorOnAllSeesUnpublishedAndDeletedReportsWithTheirIcons)
{
    // Has to come before Run, so that both the server's right and the window's flag are in place
    // when the dialog loads its reports.
    MakeAdministrator();
    QStringList Shown;
    QString Comment;
    bool AdminRow = false;
    Run([&](TDialogReportList &D) {
        Shown = Tree(D);
        AdminRow = D.ZpPanelTiskar->Visible();
        // Selecting a node is what fills the comment label, so the caption is read after the
        // selection and while the dialog still exists.
        D.ZpTreeViewX->SetSelected(NodeEndingWith(D, QStringLiteral("Návrh sestavy")));
        Comment = D.ZpLabelInfo->Caption();
    });
    EXPECT_TRUE(Shown.contains(QStringLiteral("  Návrh sestavy #60"))) << Shown.join(u'\n').toStdString();
    EXPECT_TRUE(Shown.contains(QStringLiteral("  Stará sestava #113"))) << Shown.join(u'\n').toStdString();
    EXPECT_TRUE(AdminRow);
    EXPECT_TRUE(Comment.contains(QStringLiteral("Tisková sestava není zveřejněna!"))) << Comment.toStdString();
    // The note is for administrators.
    EXPECT_TRUE(Comment.contains(QStringLiteral("<b>poznámka:</b> Nezveřejňovat."))) << Comment.toStdString();
}

TEST_F(ReportListServer, TheLastFacultysTabListsOnlyItsReportsAndAPreferredFacultyIsBold)
{
    TRecLMB Rec;
    // Decides the tab the dialog opens on. The tabs are "Vše", "FF" and "PřF" with the indexes 0,
    // 1 and 2, so "PřF" gives the 2 expected below.
    Rec.LastFaculty = QStringLiteral("PřF");
    Rec.Faculty = QStringLiteral("2 -FF");
    QStringList Shown, TabCaptions;
    int Tab = -1;
    Run(
        [&](TDialogReportList &D) {
            // The tree is read before the tab is changed, since changing the tab fills it anew:
            // five lines on "PřF", six on "Vše".
            Shown = Tree(D);
            TabCaptions = Tabs(D);
            Tab = D.ZpCoolTabs->SelectedTabIndex();
            // Back on "Vše" everything is there again.
            D.ZpCoolTabs->SetSelectedTabIndex(0);
            EXPECT_EQ(Tree(D).size(), 6);
        },
        &Rec);
    EXPECT_EQ(TabCaptions, (QStringList{"<b>Vše</b>", "FF", "<b>PřF</b>"}));
    // The sub-category left without reports shows 81, where a category with its children open
    // shows 80.
    EXPECT_EQ(Tab, 2);
    // The faculty lists the two reports; the emptied top category goes, the empty sub-category stays.
    EXPECT_EQ(Shown, (QStringList{"Přehledy #80", "  Seznam osob #14", "  Štítky #81", "Rozhodnutí #80",
                                  "  " + cRozhodnuti + " #14"}));
}

TEST_F(ReportListServer, TheLastReportIsSelectedAgainAndPrintingHandsItBackForFiling)
{
    TRecLMB Rec;
    Rec.LastPrintedFileName = QStringLiteral("Rozhodnutí o přijetí");
    Rec.LastPrintedReportName = QStringLiteral("Rozhodnutí o přijetí");
    QString Selected, Comment;
    bool Preview = false, Print = false, Send = false, Red = false;
    QString PreviewCaption;
    Run(
        [&](TDialogReportList &D) {
            // If nothing was selected again, the text stays empty and the comparison below fails
            // with a message, where a null node would crash the test.
            Selected = D.ZpTreeViewX->Selected() ? D.ZpTreeViewX->Selected()->Text() : QString();
            Comment = D.ZpLabelInfo->Caption();
            Preview = D.ZpImBtnPreview->Enabled();
            Print = D.ZpImBtnTisk->Enabled();
            Send = D.ZpImBtnPoslatRozhodnuti->Enabled();
            Red = D.ZpPanelPrint->Tag() == -1;
            PreviewCaption = D.ZpImBtnPreview->Caption();
            // Comes last, because printing closes the dialog; the state of the buttons and the
            // comment had to be read before.
            D.ZpImBtnTisk->Press();
        },
        &Rec);
    EXPECT_EQ(Selected, cRozhodnuti);
    EXPECT_TRUE(Preview && Print && Send && Red);
    EXPECT_EQ(PreviewCaption, QStringLiteral("&Náhled bez spisové služby"));
    // Each part is looked for on its own, so a failure names the missing one and the order of the
    // parts in the comment is left open.
    for (const char *Part : {"Rozhodnutí lze zaslat elektronicky přes Orko zprávy!", "Patří do spisové služby!",
                             "<b>název:</b> Rozhodnutí o přijetí", "(FastReport id:2)", "<b>kategorie:</b> Rozhodnutí",
                             "<b>používají součásti:</b> PřF", "<b>popis:</b> Rozhodnutí pro uchazeče.",
                             "<b>popis PřF</b>: Rozhodnutí děkana PřF."})
        EXPECT_TRUE(Comment.contains(QString::fromUtf8(Part))) << Part << "\n" << Comment.toStdString();
    // Not an administrator: no note.
    EXPECT_FALSE(Comment.contains(QStringLiteral("poznámka")));

    // The paFRX passed in is kept, and the Print button adds the two others. The caller learns
    // from this set what to do next; the dialog itself prints nothing here.
    EXPECT_EQ(Actions, (TPrintActions{paFRX, paCreateReport, paPrint}));
    const TPrintInfoSestava &S = *Info.PrintInfoSestava();
    EXPECT_EQ(S.TiskovaSestavaID, QStringLiteral("2"));
    EXPECT_EQ(S.Nazev, QStringLiteral("Rozhodnutí o přijetí"));
    EXPECT_EQ(S.KategorieTisku, QStringLiteral("Rozhodnutí"));
    EXPECT_TRUE(S.Rozhodnuti && S.SpisovaSluzba && S.Viditelna);
    EXPECT_EQ(S.PodpisX, -999); // a missing number stays -999
    EXPECT_EQ(Info.PrintInfoSingle()->TiskovaSestavaID, QStringLiteral("2"));
    // Filing follows from the report belonging to the records service. Sending the decision does
    // not: that flag needs its own button, as the table in the next test shows.
    EXPECT_TRUE(Info.PrintInfoSingle()->ZalozitDoSpisovky);
    EXPECT_FALSE(Info.PrintInfoSingle()->PoslatRozhodnuti);
    EXPECT_EQ(Info.PrintInfoMultiple()->PrinterCopies, 1);
    // The template came with it.
    QByteArray Bytes(int(Template.Size()), '\0');
    // The stream's position may stand at its end after it was filled, and reading from there would
    // give nothing.
    Template.SetPosition(0);
    Template.ReadBuffer(Bytes.data(), Bytes.size());
    EXPECT_EQ(Bytes, QByteArray("<report/>"));
    // The module remembers the report (the first tab: no faculty).
    EXPECT_EQ(Rec.LastPrintedReportName, QStringLiteral("Rozhodnutí o přijetí"));
    // The report was chosen on the tab for all faculties, so no faculty is remembered.
    EXPECT_EQ(Rec.LastFaculty, QString());
}

TEST_F(ReportListServer, EachButtonHandsBackItsActions)
{
    // One row for each button, with the actions it adds and the two flags in PrintInfoSingle. The
    // report matters as well as the button: saving "Seznam osob" asks for no filing, while saving
    // "Rozhodnutí o přijetí" does. The decision button adds no action beyond paCreateReport, so
    // PoslatRozhodnuti is what tells it apart.
    const struct
    {
        const char *What;
        const char *Report;
        std::function<void(TDialogReportList &)> Press;
        TPrintActions Expected;
        bool Filing, Decision;
    } Cases[] = {
        {"preview", "Seznam osob", [](TDialogReportList &D) { D.ZpImBtnPreview->Press(); },
         TPrintActions{paFRX, paCreateReport, paPreview}, false, false},
        {"save, not of the records service", "Seznam osob", [](TDialogReportList &D) { D.ZpImBtnUlozit->Press(); },
         TPrintActions{paFRX, paCreateReport, paSaveToStream, paSaveToFile}, false, false},
        {"save of the records service", "Rozhodnutí o přijetí",
         [](TDialogReportList &D) { D.ZpImBtnUlozit->Press(); },
         TPrintActions{paFRX, paCreateReport, paSaveToStream, paSaveToFile}, true, false},
        {"numbered files", "Seznam osob", [](TDialogReportList &D) { D.miSaveToDirWithNumbers->Click(); },
         TPrintActions{paFRX, paCreateReport, paSaveToStream, paSaveToFile, paFileNameNumbered}, false, false},
        {"decision", "Rozhodnutí o přijetí", [](TDialogReportList &D) { D.ZpImBtnPoslatRozhodnuti->Press(); },
         TPrintActions{paFRX, paCreateReport}, true, true},
        {"edit", "Seznam osob", [](TDialogReportList &D) { D.ZpImBtnEdit->Press(); },
         TPrintActions{paFRX, paEditReport}, false, false},
        {"add", "Seznam osob", [](TDialogReportList &D) { D.ZpImBtnNew->Press(); },
         TPrintActions{paFRX, paAddReport}, false, false},
    };
    for (const auto &C : Cases) {
        // Actions and Info belong to the fixture and carry over from row to row. Without the
        // reset, actions of the previous button would mix in, and the name left by the "edit" row
        // would spoil the check that adding chooses no report.
        Actions = TPrintActions{paFRX};
        Info.PrintInfoSestava()->Nazev.clear();
        TRecLMB Rec;
        Run(
            [&](TDialogReportList &D) {
                TZpTreeNode *N = NodeEndingWith(D, QString::fromUtf8(C.Report));
                // This ASSERT leaves just the lambda. Run then cancels the dialog, and the
                // expectations below fail as well, labelled with the same row.
                ASSERT_NE(N, nullptr) << C.What;
                // The report is selected in the "add" row too, so that row shows that adding
                // ignores the selection.
                D.ZpTreeViewX->SetSelected(N);
                C.Press(D);
            },
            &Rec);
        EXPECT_EQ(Actions, C.Expected) << C.What << " " << PrintActionsToWord(Actions);
        EXPECT_EQ(Info.PrintInfoSingle()->ZalozitDoSpisovky, C.Filing) << C.What;
        EXPECT_EQ(Info.PrintInfoSingle()->PoslatRozhodnuti, C.Decision) << C.What;
        // Adding chooses no report and leaves the module's record alone.
        const bool Add = C.Expected.Contains(paAddReport);
        EXPECT_EQ(Rec.LastPrintedReportName, Add ? QString() : QString::fromUtf8(C.Report)) << C.What;
        EXPECT_EQ(Info.PrintInfoSestava()->Nazev, Add ? QString() : QString::fromUtf8(C.Report)) << C.What;
        if (Add) {
            // The loop does not clear Template, so a size of 0 also means that no template of an
            // earlier row is left in it.
            EXPECT_EQ(Template.Size(), 0);
        }
    }
}

TEST_F(ReportListServer, TheModulesNotesHideMarkAndStopReports)
{
    // Puts a note about one report into the main window's list, which takes ownership of it. The
    // name goes into both name fields, so the note fits whichever of them is compared. Notes have
    // to be there before Run, because the tree is read as soon as the dialog is up.
    auto Note = [&](const QString &Name, TReportState State, bool Visible, const QString &Text) {
        auto I = std::make_unique<TReportInfo>();
        I->ReportName = I->ReportFileName = Name;
        I->ReportState = State;
        I->ReportVisible = Visible;
        I->ReportText = Text;
        W().ReportInfoList.push_back(std::move(I));
    };
    // The angle brackets are there for the escaping check at the end: unescaped, "<adresa>" would
    // be taken as markup in the label.
    Note(QStringLiteral("Rozhodnutí o přijetí"), rsError, true, QStringLiteral("Chybí <adresa>"));
    // Invisible, so the report leaves the tree. It was the one report in "Štítky", and the empty
    // sub-category stays with icon 81, as it does under a faculty's tab.
    Note(QStringLiteral("Štítky na obálky"), rsInfo, false, QString());
    // A warning changes the icon from 14 to 60 but leaves the report in the list; the error above
    // gives 113.
    Note(QStringLiteral("Seznam osob"), rsWarning, true, QStringLiteral("Jen část"));
    QStringList Shown;
    QString Comment;
    // Each value starts as the opposite of what is expected, so none of the checks can pass unless
    // the dialog was really read.
    bool Preview = true, Print = true, Save = true, Send = false;
    Run([&](TDialogReportList &D) {
        Shown = Tree(D);
        D.ZpTreeViewX->SetSelected(NodeEndingWith(D, QStringLiteral("Rozhodnutí o přijetí")));
        Comment = D.ZpLabelInfo->Caption();
        Preview = D.ZpImBtnPreview->Enabled();
        Print = D.ZpImBtnTisk->Enabled();
        Save = D.ZpImBtnUlozit->Enabled();
        Send = D.ZpImBtnPoslatRozhodnuti->Enabled();
    });
    EXPECT_EQ(Shown, (QStringList{"Přehledy #80", "  Seznam osob #60", "  Štítky #81", "Rozhodnutí #80",
                                  "  " + cRozhodnuti + " #113"}));
    // An error stops previewing, printing and saving, not sending the decision; its text is escaped.
    EXPECT_FALSE(Preview || Print || Save);
    EXPECT_TRUE(Send);
    EXPECT_TRUE(Comment.contains(QStringLiteral("<b>informace:</b> Chybí &lt;adresa&gt;"))) << Comment.toStdString();
}

TEST_F(ReportListServer, AModuleThatOnlySendsDecisionsListsOnlyDecisions)
{
    // Params is handed to Execute by pointer, so the switch has to be set before Run.
    Params.ModulChce_PovolitPouzeOdeslatRozhodnutiAStorno = true;
    QStringList Shown;
    bool Preview = true, Print = true, Save = true, Send = false;
    Run([&](TDialogReportList &D) {
        Shown = Tree(D);
        D.ZpTreeViewX->SetSelected(NodeEndingWith(D, QStringLiteral("Rozhodnutí o přijetí")));
        Preview = D.ZpImBtnPreview->Enabled();
        Print = D.ZpImBtnTisk->Enabled();
        Save = D.ZpImBtnUlozit->Enabled();
        Send = D.ZpImBtnPoslatRozhodnuti->Enabled();
    });
    // The category "Přehledy" is gone together with its sub-category, because neither holds a
    // decision.
    EXPECT_EQ(Shown, (QStringList{"Rozhodnutí #80", "  " + cRozhodnuti + " #14"}));
    // The report carries no error note here, so it is the module's switch alone that turns these
    // buttons off.
    EXPECT_FALSE(Preview || Print || Save);
    EXPECT_TRUE(Send);
}

TEST_F(ReportListServer, AnAdministratorDeletesAReportAfterAskingAndAUserCannotTransferIt)
{
    MakeAdministrator();
    // The answers are used in order: the first question gets No, the second Yes.
    Boxes.Queue = {mrNo, mrYes};
    QString IconAfterNo, IconAfterYes, Comment;
    Run([&](TDialogReportList &D) {
        // The node is kept across both presses. Deleting marks the report and changes the node's
        // icon from 14 to 113; the node itself stays, since an administrator goes on seeing
        // deleted reports.
        TZpTreeNode *N = NodeEndingWith(D, QStringLiteral("Seznam osob"));
        D.ZpTreeViewX->SetSelected(N);
        D.ZpImBtnDelete->Press();
        IconAfterNo = QString::number(N->ImageIndex());
        D.ZpImBtnDelete->Press();
        IconAfterYes = QString::number(N->ImageIndex());
        Comment = D.ZpLabelInfo->Caption();
    });
    EXPECT_EQ(IconAfterNo, QStringLiteral("14"));
    EXPECT_EQ(IconAfterYes, QStringLiteral("113"));
    // The server keeps the row of a deleted report and sets its status to -1.
    EXPECT_EQ(Status(1), QStringLiteral("-1"));
    EXPECT_TRUE(Comment.contains(QStringLiteral("Tisková sestava je smazaná!")));
    // One question for each press. This has to be an ASSERT, because the next line indexes into
    // the list.
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Skutečně chcete smazat vybranou tiskovou sestavu?"));

    // Without the right the server refuses the transfer, and the user is told.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("DELETE FROM user_rights")), QString());
    // The right was removed on the server, and the window's flag has to follow by hand; the two
    // are not linked.
    W().bPravoTiskar = false;
    Boxes.Boxes.clear();
    Boxes.Queue = {mrYes};
    Run([&](TDialogReportList &D) {
        D.ZpTreeViewX->SetSelected(NodeEndingWith(D, QStringLiteral("Štítky na obálky")));
        D.ZpImBtnPrenest->Press();
    });
    // The first box is the question answered with Yes, the second the message about the failure.
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_EQ(Boxes.Boxes[1].Text,
              QStringLiteral("Tiskovou sestavu: \"Štítky na obálky\" se nepodařilo přenést na ostatní databáze!"));
    EXPECT_EQ(Boxes.Boxes[1].Type, mtError);
    // Nor may a user delete.
    Boxes.Queue = {mrYes};
    Run([&](TDialogReportList &D) {
        D.ZpTreeViewX->SetSelected(NodeEndingWith(D, QStringLiteral("Štítky na obálky")));
        D.ZpImBtnDelete->Press();
    });
    // The status is unchanged although the question was to be answered with Yes: the refusal does
    // not depend on the dialog's flag alone, as the server's row is what is read here.
    EXPECT_EQ(Status(3), QStringLiteral("9"));
}

// The legend of the tree's marks is whole at 96 and 144 DPI with the records service's caption on
// "Náhled": inside the dialog and its own row, and under no button.
TEST_F(ReportListServer, TheLegendIsWholeAndUnderNoButton)
{
    // Freed before MakeAdministrator, which therefore sets just the server's right. A window is
    // made anew for each DPI below.
    Scope.Window.reset();
    MakeAdministrator();
    TRecLMB Rec;
    Rec.LastPrintedFileName = Rec.LastPrintedReportName = QStringLiteral("Rozhodnutí o přijetí");
    for (const int DPI : {96, 144}) {
        SCOPED_TRACE(DPI);
        GallerySection(DPI, [&] {
            Scope.Window = std::make_unique<TRecordingMainWindow>();
            Scope.Window->loginAplikace = false;
            W().bPravoTiskar = true;
            Run(
                [&](TDialogReportList &D) {
                    // The dialog is really shown and its pending messages are handled first. Qt
                    // reports a control as visible only when its parents are shown, and sizes are
                    // not final before the layout has run.
                    D.Show();
                    Application->ProcessMessages();
                    EXPECT_EQ(D.ZpImBtnPreview->Caption(), QStringLiteral("&Náhled bez spisové služby"));
                    // The legend and the buttons may sit in different panels, and their own
                    // positions count from those panels. Mapping both to the dialog gives
                    // rectangles that can be compared.
                    auto OnDialog = [&](TControl *C) {
                        return QRect(C->mapTo(&D, QPoint(0, 0)), C->size());
                    };
                    const QRect Legend = OnDialog(D.ZpLabel1);
                    ASSERT_TRUE(D.ZpLabel1->isVisible());
                    EXPECT_TRUE(D.rect().contains(Legend)) << "the legend leaves the dialog";
                    // A child's position counts from its parent, so the parent's area starts at 0,
                    // 0 here. A legend reaching outside it would be clipped even though it lies
                    // inside the dialog.
                    EXPECT_TRUE(QRect(QPoint(0, 0), D.ZpLabel1->parentWidget()->size())
                                    .contains(QRect(D.ZpLabel1->pos(), D.ZpLabel1->size())))
                        << "the legend's row cuts it";
                    // As high as its two lines need.
                    TZpLabel Measure(nullptr);
                    // A second label with the same parent, caption and width measures what the
                    // text needs. It starts one pixel high, so the height after DoAutosize comes
                    // from the text and not from the legend being tested.
                    Measure.SetParent(D.ZpLabel1->Parent());
                    Measure.SetHTMLEnabled(true);
                    Measure.SetCaption(D.ZpLabel1->Caption());
                    Measure.SetBounds(0, 0, D.ZpLabel1->Width(), 1);
                    Measure.DoAutosize();
                    EXPECT_GE(D.ZpLabel1->Height(), Measure.Height());
                    EXPECT_GE(D.ZpLabel1->Width(), Measure.Width());
                    // Hidden buttons keep their place in the layout but cover nothing, so they are
                    // passed over.
                    for (TZpImBtn *B : {D.ZpImBtnPreview, D.ZpImBtnCancel, D.ZpImBtnTisk, D.ZpImBtnUlozit,
                                        D.ZpImBtnPoslatRozhodnuti, D.ZpImBtnDelete, D.ZpImBtnNew, D.ZpImBtnEdit,
                                        D.ZpImBtnPrenest})
                        if (B->isVisibleTo(&D)) {
                            EXPECT_FALSE(OnDialog(B).intersects(Legend)) << B->Name().toStdString() << " covers the legend";
                        }
                },
                &Rec);
            Scope.Window.reset();
            // GallerySection wants images back. This test just measures, so it returns one of a
            // single pixel.
            return std::vector<QImage>{QImage(1, 1, QImage::Format_RGB32)};
        });
    }
}

// The gallery: <build>/reportlist.png at 96 and 144 DPI, an administrator's list with the
// decision of the records service selected.
TEST_F(ReportListServer, GalleryAt96And144)
{
    // The gallery makes the core again at each DPI, which a main window's icons must not
    // outlive: each shot has a window of its own, made and freed inside its DPI.
    Scope.Window.reset();
    MakeAdministrator();
    // One record serves both DPI runs. Each run ends in a cancel, which leaves the record alone,
    // so the second run selects the same decision again.
    TRecLMB Rec;
    Rec.LastPrintedFileName = Rec.LastPrintedReportName = QStringLiteral("Rozhodnutí o přijetí");
    WriteGalleryAt96And144(
        [&](int DPI) {
            return GallerySection(DPI, [&] {
                Scope.Window = std::make_unique<TRecordingMainWindow>();
                Scope.Window->loginAplikace = false;
                W().bPravoTiskar = true;
                QImage Shot;
                // The picture is taken inside the modal loop, while the dialog exists, and kept
                // outside the lambda. The window can then be freed before the section returns.
                Run([&](TDialogReportList &D) { Shot = FramedShot(&D); }, &Rec);
                Scope.Window.reset();
                return std::vector<QImage>{Shot};
            });
        },
        QStringLiteral("reportlist.png"));
}

} // namespace
