// The record commands, the print processor's hooks, the report states a module sets, the
// module's icon and last print choices, and the readers' reads, against module frames on the
// window's module area that record what reaches them.
#include "MainWindowTestSupport.h"

#include "package/controls/ZpImage.h"
#include "package/tabs/ZpTaskBar.h"

#include <gtest/gtest.h>

namespace {

// Two tab modules (the second selected) and a dialog module; every frame lists its events in
// order: "op:<name>", "msg:<id>:<text>".
struct TPrintModules
{
    explicit TPrintModules(TFormMainZephro &W) : Window(W)
    {
        for (TRecLMB *Rec : {&A, &B, &Dlg}) {
            TZpFrame *F = new TZpFrame(W.PanelDock, nullptr);
            Rec->Frame = F;
            F->SetFormMain(&W);
            F->OnFceCMD = [Rec](TCSCMD Fce, const QString &Params, TObject *Obj) { Rec->CallFceCMD(Fce, Params, Obj); };
            auto Op = [this, Rec](const char *Name) {
                return [this, Rec, Name](TObject *) { Log(Rec, QStringLiteral("op:") + QLatin1String(Name)); };
            };
            F->OnDBRefresh = Op("DBRefresh");
            F->OnDBNew = Op("DBNew");
            F->OnDBClose = Op("DBClose");
            F->OnDBSave = Op("DBSave");
            F->OnDBFirst = Op("DBFirst");
            F->OnDBlast = Op("DBLast");
            F->OnDBPrev = Op("DBPrev");
            F->OnDBNext = Op("DBNext");
            F->OnDBDelete = Op("DBDelete");
            F->OnDBPrint = Op("DBPrint");
            F->OnDBPrintBefore = Op("DBPrintBefore");
            F->OnDBPrintAfter = Op("DBPrintAfter");
            auto WithInfo = [this, Rec](const char *Name) {
                return [this, Rec, Name](TObject *, const QString &Info) {
                    Log(Rec, QStringLiteral("op:%1:%2").arg(QLatin1String(Name), Info));
                };
            };
            F->OnDBPrintBeforeMultiple = WithInfo("BeforeMultiple");
            F->OnDBPrintAfterMultiple = WithInfo("AfterMultiple");
            F->OnDBPrintBeforeSingle = WithInfo("BeforeSingle");
            F->OnDBPrintAfterSingle = WithInfo("AfterSingle");
            F->OnDBPrintBeforeSingleFile = WithInfo("BeforeSingleFile");
            F->OnDBPrintAfterSingleFile = WithInfo("AfterSingleFile");
            F->OnDBPrintUpdateActualValues = [this, Rec](TObject *, const QString &Info, QString &Values) {
                Log(Rec, QStringLiteral("op:Update:") + Info + u':' + Values);
                Values = QStringLiteral("kopie=2");
            };
            F->OnCardRead = [this, Rec](TObject *, const QString &T) { Log(Rec, QStringLiteral("op:CardRead:") + T); };
            F->OnBarCodeRead = [this, Rec](TObject *, const QString &T) {
                Log(Rec, QStringLiteral("op:BarCode:") + T);
            };
            F->OnMessage = [this, Rec](TObject *, int Id, const QString &Text) {
                Log(Rec, QStringLiteral("msg:%1:%2").arg(Id).arg(Text));
            };
        }
        W.ListModule = {&A, &B};
        A.Tabc = W.CoolTabsDoc->Tabs()->Add(QStringLiteral("A"));
        A.Tabc->SetDataObject(&A);
        B.Tabc = W.CoolTabsDoc->Tabs()->Add(QStringLiteral("B"));
        B.Tabc->SetDataObject(&B);
        W.CoolTabsDoc->SetSelTabIndexWithNoEvent(1);
    }
    ~TPrintModules()
    {
        Window.ListModule.clear();
        Window.DlgActiveFrameRec.clear();
    }
    void Log(TRecLMB *Rec, const QString &Event) { Events << Name(Rec) + u' ' + Event; }
    QString Name(TRecLMB *Rec) const
    {
        return Rec == &A ? QStringLiteral("A") : Rec == &B ? QStringLiteral("B") : QStringLiteral("Dlg");
    }
    QStringList Take()
    {
        QStringList E = Events;
        Events.clear();
        return E;
    }

    TFormMainZephro &Window;
    TRecLMB A, B, Dlg;
    QStringList Events;
};

// Each record command runs the frame's operation, then sends its message with an empty text,
// whatever parameters came.
TEST(MainPrint, RecordCommandsCallTheFrameThenSendTheirMessage)
{
    TMainWindowScope S;
    TPrintModules M(*S.Window);
    struct TCase
    {
        TCSCMD Fce;
        const char *Op;
        int Id;
    } const Cases[] = {
        {cs_cmdDBRefresh, "DBRefresh", 0}, {cs_cmdDBNew, "DBNew", 1},   {cs_cmdDBClose, "DBClose", 2},
        {cs_cmdDBSave, "DBSave", 3},       {cs_cmdDBFirst, "DBFirst", 4}, {cs_cmdDBLast, "DBLast", 5},
        {cs_cmdDBPrev, "DBPrev", 6},       {cs_cmdDBNext, "DBNext", 7},   {cs_cmdDBDelete, "DBDelete", 8},
    };
    for (const TCase &C : Cases) {
        S.Window->CallFceCMDMain(nullptr, C.Fce, QStringLiteral("ignored"), nullptr);
        EXPECT_EQ(M.Take(), (QStringList{QStringLiteral("B op:") + QLatin1String(C.Op),
                                         QStringLiteral("B msg:%1:").arg(C.Id)}))
            << C.Op;
    }
    // A frame's own request acts on that frame, not on the selected tab's.
    M.A.Frame->FceCMD(cs_cmdDBNext, QString());
    EXPECT_EQ(M.Take(), (QStringList{"A op:DBNext", "A msg:7:"}));
    // Without any module nothing happens.
    S.Window->CoolTabsDoc->SetSelTabIndexWithNoEvent(-1);
    M.Take();
    S.Window->CallFceCMDMain(nullptr, cs_cmdDBRefresh, QString(), nullptr);
    EXPECT_TRUE(M.Take().isEmpty());
}

// A print job started without a destination while a dialog module is shown modally reports to
// that module's frame, not to the selected tab's; the job's start forgets earlier report states.
TEST(MainPrint, JobWithoutDestinationReportsToTheModalDialogModule)
{
    TMainWindowScope S;
    TPrintModules M(*S.Window);
    TFormMainZephro &W = *S.Window;
    W.DlgActiveFrameRec = {&M.Dlg};
    W.CallFceCMDMain(nullptr, cs_cmdModPrintSetReportInfo, QStringLiteral("Stara stara.fr3"), nullptr);
    ASSERT_EQ(W.ReportInfoList.size(), 1u);

    W.cmdAppPrintBefore(QString(), nullptr);
    EXPECT_TRUE(W.ReportInfoList.empty());
    W.evtAppPrintBeforeMultiple(QStringLiteral("info1"), nullptr);
    W.evtAppPrintBeforeSingle(QStringLiteral("info2"), nullptr);
    QString Values = QStringLiteral("kopie=1");
    W.evtAppPrintUpdateActualValues(QStringLiteral("info2"), Values, nullptr);
    W.evtAppPrintAfterSingle(QStringLiteral("info2"), nullptr);
    W.evtAppPrintBeforeSingleFile(QStringLiteral("info3"), nullptr);
    W.evtAppPrintAfterSingleFile(QStringLiteral("info3"), nullptr);
    W.evtAppPrintAfterMultiple(QStringLiteral("info1"), nullptr);
    W.cmdAppPrintAfter(QString(), nullptr);
    EXPECT_EQ(M.Take(), (QStringList{"Dlg op:DBPrintBefore", "Dlg msg:14:", "Dlg op:BeforeMultiple:info1",
                                     "Dlg op:BeforeSingle:info2", "Dlg op:Update:info2:kopie=1",
                                     "Dlg op:AfterSingle:info2", "Dlg op:BeforeSingleFile:info3",
                                     "Dlg op:AfterSingleFile:info3", "Dlg op:AfterMultiple:info1",
                                     "Dlg op:DBPrintAfter", "Dlg msg:15:"}));
    // The frame's change of the actual values comes back to the print processor.
    EXPECT_EQ(Values, QStringLiteral("kopie=2"));

    // The print processor's own destination wins over the dialog; the printer set-up does nothing.
    W.cmdAppPrintBefore(QStringLiteral("x"), &M.A);
    W.CallFceCMDMain(&M.A, cs_cmdAppPrinterSetup, QString(), nullptr);
    EXPECT_EQ(M.Take(), (QStringList{"A op:DBPrintBefore", "A msg:14:x"}));

    // Without any module the hooks do nothing and keep the report states.
    W.DlgActiveFrameRec.clear();
    W.CoolTabsDoc->SetSelTabIndexWithNoEvent(-1);
    M.Take();
    W.ReportInfoList.push_back(std::make_unique<TReportInfo>());
    W.cmdAppPrintBefore(QString(), nullptr);
    W.evtAppPrintBeforeSingle(QStringLiteral("i"), nullptr);
    W.cmdAppPrintAfter(QString(), nullptr);
    EXPECT_TRUE(M.Take().isEmpty());
    EXPECT_EQ(W.ReportInfoList.size(), 1u);
}

// The report list dialog's question goes to the module as message 16; the module's answers add
// report states as the dialog will find them.
TEST(MainPrint, ReportStatesFromTheModulesAnswers)
{
    TMainWindowScope S;
    TPrintModules M(*S.Window);
    TFormMainZephro &W = *S.Window;
    W.CallFceCMDMain(nullptr, cs_cmdModPrintGetReportInfo, QStringLiteral("seznam"), nullptr);
    EXPECT_EQ(M.Take(), QStringList{"B msg:16:seznam"});

    struct TCase
    {
        QString Params;
        QString Name, File, Text;
        TReportState State;
        bool Visible;
    } const Cases[] = {
        {QStringLiteral("Zapis zapis.fr3 typ:warning \"text:Chybí podpis děkana\" visible:0"), "Zapis", "zapis.fr3",
         QStringLiteral("Chybí podpis děkana"), rsWarning, false},
        // A name alone: the file name stays empty.
        {QStringLiteral("Jen"), "Jen", "", "", rsInfo, true},
        {QStringLiteral("\"Dva slova\" \"a b.fr3\" typ:ERROR visible:ano text:x"), "Dva slova", "a b.fr3", "x",
         rsError, true},
        // An unknown state keeps the state; the token after a state is never read as a state.
        {QStringLiteral("N f typ:zlute typ:error"), "N", "f", "", rsInfo, true},
        {QStringLiteral("N2 f2 typ:error typ:info visible:no"), "N2", "f2", "", rsError, false},
        // A state as the last token.
        {QStringLiteral("N3 f3 text:a typ:warning"), "N3", "f3", "a", rsWarning, true},
        // Other tokens are skipped.
        {QStringLiteral("N4 f4 nic text:b"), "N4", "f4", "b", rsInfo, true},
    };
    for (const TCase &C : Cases) {
        W.ReportInfoList.clear();
        W.CallFceCMDMain(nullptr, cs_cmdModPrintSetReportInfo, C.Params, nullptr);
        ASSERT_EQ(W.ReportInfoList.size(), 1u) << C.Params.toStdString();
        const TReportInfo &I = *W.ReportInfoList[0];
        EXPECT_EQ(I.ReportName, C.Name) << C.Params.toStdString();
        EXPECT_EQ(I.ReportFileName, C.File) << C.Params.toStdString();
        EXPECT_EQ(I.ReportText, C.Text) << C.Params.toStdString();
        EXPECT_EQ(I.ReportState, C.State) << C.Params.toStdString();
        EXPECT_EQ(I.ReportVisible, C.Visible) << C.Params.toStdString();
        EXPECT_EQ(W.GetReportInfo(C.Name, C.File), &I);
    }
    // Found by both names only.
    EXPECT_EQ(W.GetReportInfo(QStringLiteral("N4"), QString()), nullptr);
    // Without any module nothing is added.
    W.ReportInfoList.clear();
    W.CoolTabsDoc->SetSelTabIndexWithNoEvent(-1);
    W.CallFceCMDMain(nullptr, cs_cmdModPrintSetReportInfo, QStringLiteral("X x.fr3"), nullptr);
    EXPECT_TRUE(W.ReportInfoList.empty());
}

// The icon follows a number (with the tab's) and stays for anything else; the toolbar is updated
// either way. The faculty and the last print choices belong to the module's record.
TEST(MainPrint, IconFacultyAndLastPrintChoices)
{
    TMainWindowScope S;
    TPrintModules M(*S.Window);
    TFormMainZephro &W = *S.Window;
    auto Hint = [&W] { return W.ZpImageMainMessageZephro->Hint(); };
    W.ZpImageMainMessageZephro->SetHint(QString());
    W.CallFceCMDMain(nullptr, cs_cmdModSetIconIndex, QStringLiteral("17"), nullptr);
    EXPECT_EQ(M.B.ImageIndex, 17);
    EXPECT_EQ(M.B.Tabc->ImageIndex(), 17);
    EXPECT_FALSE(Hint().isEmpty()) << "the toolbar was updated";
    W.ZpImageMainMessageZephro->SetHint(QString());
    W.CallFceCMDMain(nullptr, cs_cmdModSetIconIndex, QStringLiteral("x"), nullptr);
    EXPECT_EQ(M.B.ImageIndex, 17);
    EXPECT_EQ(M.B.Tabc->ImageIndex(), 17);
    EXPECT_FALSE(Hint().isEmpty()) << "the toolbar was updated";

    W.CallFceCMDMain(&M.A, cs_cmdModSetFaculty, QStringLiteral("FI MU"), nullptr);
    EXPECT_EQ(M.A.Faculty, QStringLiteral("FI MU"));
    EXPECT_TRUE(M.B.Faculty.isEmpty());

    M.A.LastPrintedFileName = QStringLiteral("\"zapis.fr3\"");
    M.A.LastPrintedReportName = QStringLiteral("\"Zápis \"A\"\"");
    M.A.LastFaculty = QStringLiteral("FI");
    W.CallFceCMDMain(&M.A, cs_cmdModGetPrintInfo, QString(), nullptr);
    EXPECT_EQ(M.Take(), QStringList{"A msg:809:zapis.fr3 Zápis \"A\" FI"});
    // A record without a frame gets nothing.
    TRecLMB Bare;
    W.CallFceCMDMain(&Bare, cs_cmdModGetPrintInfo, QString(), nullptr);
    EXPECT_TRUE(M.Take().isEmpty());
}

// A read goes to the frame as an operation and a message, with a debug line that shows the text
// as text; without any module only the reader's icon is repainted and nothing is logged.
TEST(MainPrint, CardAndBarCodeReads)
{
    TMainWindowScope S;
    TFormMainZephro &W = *S.Window;
    // A repainted reader picture carries its state in its hint.
    auto Unpainted = [&W] {
        W.ImageCardReader->SetHint(QString());
        W.ImageBarReader->SetHint(QString());
    };
    Unpainted();
    W.cmdAppCardRead(QStringLiteral(" 04A1B2 "), nullptr);
    EXPECT_FALSE(W.ImageCardReader->Hint().isEmpty());
    Unpainted();
    W.cmdAppBarCodeRead(QStringLiteral("123"), nullptr);
    EXPECT_FALSE(W.ImageBarReader->Hint().isEmpty());
    EXPECT_TRUE(S.Debug().isEmpty());
    Unpainted();

    TPrintModules M(W);
    // Frames take reads only while the program is the active one.
    W.Show();
    W.activateWindow();
    S.Pump();
    ASSERT_TRUE(GuiApplication()->Active());
    M.Take();
    W.CallFceCMDMain(nullptr, cs_cmdAppCardRead, QStringLiteral(" 04A1B2 "), nullptr);
    W.cmdAppBarCodeRead(QStringLiteral("<b>8594</b>"), nullptr);
    EXPECT_EQ(M.Take(), (QStringList{"B op:CardRead:04A1B2", "B msg:312:04A1B2", "B op:BarCode:<b>8594</b>",
                                     "B msg:313:<b>8594</b>"}));
    EXPECT_FALSE(W.ImageCardReader->Hint().isEmpty());
    EXPECT_FALSE(W.ImageBarReader->Hint().isEmpty());
    QStringList Reads;
    for (const QString &L : S.Debug())
        if (!L.contains(QLatin1String("FCEcmd")))
            Reads << L;
    ASSERT_EQ(Reads.size(), 2);
    EXPECT_TRUE(Reads[0].startsWith(QStringLiteral("#Info "))) << Reads[0].toStdString();
    EXPECT_TRUE(Reads[0].endsWith(QStringLiteral(": READ CARDID '04A1B2'"))) << Reads[0].toStdString();
    EXPECT_TRUE(Reads[1].endsWith(QStringLiteral(": READ BARCODE '&lt;b&gt;8594&lt;/b&gt;'")))
        << Reads[1].toStdString();
}

} // namespace
