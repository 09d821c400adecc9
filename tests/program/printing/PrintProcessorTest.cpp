// The print job against zephro-server's demo reports: a named report without the report list,
// the notices to the module's frame in their order with the print information, the module's
// rewrite of the actual values, the exported stream for the module, the statistics row, one
// document per selected grid row (and one for a list report), numbered files chosen in the report
// list, a report that is not there, and the designer's save over the record and as a new one.
// The report object stands in for the report layer's (recording what it was asked to do).
#include "program/mainwindow/MainWindowTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/visual/VisualTestCore.h"

#include "program/mainwindow/RecLMB.h"
#include "program/printing/DlgReportList.h"
#include "program/printing/PrintFiling.h"
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintProcessor.h"
#include "program/printing/PrintReportFrx.h"
#include "program/printing/PrintValuesActual.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpImBtn.h"
#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpFrxDataSet.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "package/lists/ZpTreeView.h"
#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpDlgProgress.h"
#include "package/visual/ZpFrame.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Streams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What the report objects of a test were asked to do.
struct TFakeReportLog
{
    // One entry per logged call, in the order they came. Tests look for entries by their wording,
    // such as "print dialog" or "export", so a changed text here changes what they find.
    QStringList Calls;
    // The template the designer "edits" into.
    QByteArray Designed = "<report edited/>";
    // Save commands the designer runs: false plain save, true save-as.
    std::vector<bool> DesignerSaves;
    // What OnSave returned for the entries of DesignerSaves, in the same order.
    std::vector<bool> SaveResults;
    // The preview's buttons the user presses, as their print action words.
    std::vector<int> PreviewButtons;
    // Pages each preparation adds.
    int PagesPerReport = 1;
    // The export fails with this text (none: it succeeds).
    QString ExportError;
};

// Treats the template as plain bytes and "renders" by joining them, so a test can read from the
// exported stream which template was loaded and how many pages were prepared. Nothing is laid out.
// Tests that need real output call InstallPrintReportFrx, which puts the report layer in place of
// this class.
class TFakePrintReport : public IPrintReport
{
public:
    // The job makes its report objects through the factory and the test never holds one. What they
    // did is kept in the fixture's log, which is still there when the job has ended.
    explicit TFakePrintReport(TFakeReportLog &Log) : L(Log) {}
    void Clear() override
    {
        Current.clear();
        L.Calls << QStringLiteral("clear");
    }
    void LoadFromStream(TStream *S) override
    {
        // Reads from the stream's current position to its end. A stream left at its end would load
        // an empty template, and the log would show "load " with nothing after it.
        Current.resize(qsizetype(S->Size() - S->Position()));
        S->ReadBuffer(Current.data(), Current.size());
        L.Calls << QStringLiteral("load ") + QString::fromUtf8(Current);
    }
    void SaveToStream(TStream *S) override { S->WriteBuffer(Current.constData(), Current.size()); }
    void SaveToFile(const QString &) override {}
    QString FileName() const override { return QString(); }
    void SetDoublePass(bool V) override { DoublePass = V; }
    void SetIgnoreDevByZero(bool) override {}
    void SetShowProgress(bool) override {}
    QString OptionsName() const override { return Name; }
    void SetOptionsName(const QString &V) override { Name = V; }
    QString OptionsDescription() const override { return Description; }
    void SetOptionsDescription(const QString &V) override { Description = V; }
    TDateTime OptionsCreateDate() const override { return Created; }
    void SetOptionsCreateDate(TDateTime V) override { Created = V; }
    void SetOptionsAuthor(const QString &) override {}
    int Tag() const override { return FTag; }
    void SetTag(int V) override { FTag = V; }
    void AddDataSet(TfrxDataSet *) override {}
    bool PrepareReport(bool ClearLastReport) override
    {
        // Without ClearLastReport pages and content add up, as when several documents go into one
        // output: with three pages per report, a second preparation gives six.
        if (ClearLastReport) {
            Pages = 0;
            Content.clear();
        }
        Pages += L.PagesPerReport;
        Content += Current;
        // The flag is written as 0 or 1, so a preparation of report 1 without clearing reads
        // "prepare 0 tag 1".
        L.Calls << QStringLiteral("prepare %1 tag %2").arg(ClearLastReport).arg(FTag);
        return true;
    }
    int PreparedPages() const override { return Pages; }
    TPrintReportPrintOptions &PrintOptions() override { return Options; }
    bool Print() override
    {
        // Logged before the options change below, so the entry shows what the job asked for and
        // not what the user answered.
        L.Calls << QStringLiteral("print dialog %1 on %2 copies %3 duplex %4")
                       .arg(Options.ShowDialog)
                       .arg(Options.Printer)
                       .arg(Options.Copies)
                       .arg(int(Options.Duplex));
        // A call without the dialog leaves the options as the job set them. When a later row
        // prints on "Tiskárna 2", the job itself must have carried the choice over.
        if (Options.ShowDialog) {
            // What the user chose in the printer dialog.
            Options.Printer = QStringLiteral("Tiskárna 2");
            Options.Copies = 2;
            Options.Duplex = zdmVertical;
        }
        // The callback is optional and runs before Print returns, so what the job does in it comes
        // ahead of the code after its Print call.
        if (OnAfterPrint)
            OnAfterPrint();
        return true;
    }
    void Export(TFileFormat Format, const TPrintReportExportOptions &, TStream *S) override
    {
        // Thrown before a byte is written, so a failed export leaves the target stream untouched.
        if (!L.ExportError.isEmpty())
            throw Exception(L.ExportError);
        // A PDF header followed by the template text and the page count, not a document a viewer
        // could open. Tests check the start for the template and the end for " pages 1".
        const QByteArray B = "%PDF-1.4 " + Content + " pages " + QByteArray::number(Pages);
        S->WriteBuffer(B.constData(), B.size());
        L.Calls << QStringLiteral("export %1").arg(int(Format));
    }
    void ShowPreviewModal(const TPreviewSetup &, const std::function<void(int)> &OnButton) override
    {
        L.Calls << QStringLiteral("preview");
        // The presses come one after another within the one preview, so the job has to cope with
        // several outputs of the same prepared document.
        for (int Actions : L.PreviewButtons)
            OnButton(Actions);
    }
    void DesignReportModal(const std::function<bool(bool)> &OnSave) override
    {
        // The edited template is in place before the first OnSave, so a save that asks the report
        // for its template gets the edited bytes.
        L.Calls << QStringLiteral("design");
        Current = L.Designed;
        for (bool SaveAs : L.DesignerSaves)
            L.SaveResults.push_back(OnSave(SaveAs));
    }

    TFakeReportLog &L;
    // Current is the template as loaded or edited. Content collects it once per preparation and is
    // what Export writes.
    QByteArray Current, Content;
    int Pages = 0;
    // Carries the report's record ID: 1 for the demo list of persons, 0 for a report that is to be
    // saved as a new one.
    int FTag = 0;
    bool DoublePass = false;
    QString Name, Description;
    TDateTime Created = 0;
    TPrintReportPrintOptions Options;
};

// The module: a frame whose print events and messages are listed in the order they come.
struct TPrintModule
{
    // Makes the module look open in the main window: a frame in the dock, a tab whose data object
    // is Rec, and an entry in ListModule. The window keeps the address of Rec and the handlers
    // keep this, so the object must stay where it is, and the list has to be cleared before it
    // goes away.
    TPrintModule(TFormMainZephro &W)
    {
        Rec.Lib = QStringLiteral("exDemoGrid.so");
        Rec.Name = QStringLiteral("exDemoGrid");
        Rec.Caption = QStringLiteral("Osoby");
        Rec.Frame = new TZpFrame(W.PanelDock, nullptr);
        Rec.Frame->SetFormMain(&W);
        TZpFrame *F = Rec.Frame;
        // Makes a handler that puts the event's name into Got and its print information into
        // Infos. The events "before", "after" and "stream" carry no such information, so Infos is
        // shorter than Got: seven entries for ten events in the first test.
        auto Note = [this](const char *What) {
            return [this, What](TObject *, const QString &Info) { Got << QString::fromLatin1(What); Infos << Info; };
        };
        F->OnDBPrintBefore = [this](TObject *) { Got << QStringLiteral("before"); };
        F->OnDBPrintAfter = [this](TObject *) { Got << QStringLiteral("after"); };
        F->OnDBPrintBeforeMultiple = Note("beforeMultiple");
        F->OnDBPrintAfterMultiple = Note("afterMultiple");
        F->OnDBPrintBeforeSingleFile = Note("beforeSingleFile");
        F->OnDBPrintAfterSingleFile = Note("afterSingleFile");
        F->OnDBPrintBeforeSingle = Note("beforeSingle");
        F->OnDBPrintAfterSingle = Note("afterSingle");
        F->OnDBPrintUpdateActualValues = [this](TObject *, const QString &Info, QString &Values) {
            // Noted before Rewrite runs, so the event is still listed when Rewrite throws.
            Got << QStringLiteral("update");
            Infos << Info;
            if (Rewrite)
                Rewrite(Values);
        };
        F->OnMessageData = [this](TObject *, int Id, TObject *Data) {
            if (Id != mtPrintStream)
                return;
            // The bytes are copied at once, so the test does not depend on how long the job keeps
            // its stream. Data of another type is noted as an empty array, and the size of Streams
            // still gives the number of messages.
            auto *S = dynamic_cast<TMemoryStream *>(Data);
            Streams << (S ? QByteArray(static_cast<const char *>(S->Memory()), qsizetype(S->Size())) : QByteArray());
            Got << QStringLiteral("stream");
        };
        Rec.Tabc = W.CoolTabsDoc->Tabs()->Add(Rec.Caption);
        Rec.Tabc->SetDataObject(&Rec);
        W.ListModule.push_back(&Rec);
        W.CoolTabsDoc->SetSelTabIndexWithNoEvent(W.CoolTabsDoc->Tabs()->Count() - 1);
    }
    TRecLMB Rec;
    QStringList Got, Infos;
    QList<QByteArray> Streams;
    // A test sets this to change the actual values, to look at them, or to throw as a module that
    // cannot supply a row. Left empty, the values stay as the job made them.
    std::function<void(QString &)> Rewrite;
};

// Records management as the job sees it: what was filed and sent, by the file name of the row.
class TRecordingFiling : public IPrintFiling
{
public:
    // Returning true lets the row go on. A row that comes through leaves "before", "body" and,
    // when the decision is to be sent, "mail"; one that stops early leaves fewer, which shows how
    // far it got.
    bool DoESSSWorkBefore(TPrintProcessor &Job) override
    {
        Calls << QStringLiteral("before ") + Job.PrintValuesActual()->FileName();
        return true;
    }
    void DoESSSWorkAfter(TPrintProcessor &Job, TMemoryStream *, bool) override
    {
        Calls << QStringLiteral("body ") + Job.PrintValuesActual()->FileName();
    }
    void DoSendMail(TPrintProcessor &Job, TMemoryStream *) override
    {
        Calls << QStringLiteral("mail ") + Job.PrintValuesActual()->FileName();
    }
    // Reports just whether each address was cut and leaves the job's subject alone, so a test can
    // ask for any mix of the three flags.
    void NaplnSubjekt(TPrintProcessor &, bool &PostCut, bool &ElCut, bool &DsCut) override
    {
        PostCut = CutPost;
        ElCut = CutEl;
        DsCut = CutDs;
    }
    bool TechnickaOsoba() override { return Technical; }
    QStringList Calls;
    // The addresses that had to be shortened for the records service; the unattended account.
    bool CutPost = false, CutEl = false, CutDs = false, Technical = false;
};

// Closes the progress dialog as the user would once its rows are done (it stays open when a row
// failed), keeping its log.
struct TProgressCloser
{
    QString Log;
    QTimer Timer;
    TProgressCloser()
    {
        // With an interval of zero the timer fires whenever the event loop has handled what was
        // waiting, so it also gets its turn while the progress dialog runs its own loop and the
        // test's code is blocked.
        Timer.setInterval(0);
        QObject::connect(&Timer, &QTimer::timeout, [this] {
            // The main window makes the dialog itself, so it has to be looked up among the
            // top-level widgets. It is closed only when no work is running and OK is enabled,
            // which keeps the rows from being cut short.
            for (QWidget *Top : QApplication::topLevelWidgets())
                if (auto *D = dynamic_cast<TDialogProgress *>(Top))
                    if (!D->Working() && D->ZpImBtnOK()->Control()->Enabled()) {
                        // The log is read before the click, because the click closes the dialog
                        // that holds it.
                        Log = D->GetStatusLog();
                        D->ZpImBtnOKClick(nullptr);
                    }
        });
        Timer.start();
    }
};

// The file name and birth date of actual values as the module gets them.
void TPrintValuesActualProbe(const QString &Values, QStringList &Names, QStringList &Births)
{
    // Reads the values through the program's own class, so the tests do not depend on how the
    // string is written. A value that is not given adds an empty entry, which keeps the lists as
    // long as the number of calls.
    TPrintValuesActual V(Values);
    Names << V.FileName();
    Births << V.Subjekt_DatumNarozeni;
}

// A grid of three persons, with a file name and a birth date per row.
struct TPersonGrid
{
    TPersonGrid()
    {
        // The column names matter: tests pass "soubor" and "narozen" in parameters such as
        // filename_fieldname, and the job reads the row's value from the column so named.
        DS.FieldDefs()->Add(QStringLiteral("prijmeni"), ftString, 40);
        DS.FieldDefs()->Add(QStringLiteral("jmeno"), ftString, 40);
        DS.FieldDefs()->Add(QStringLiteral("narozen"), ftDate, 0);
        DS.FieldDefs()->Add(QStringLiteral("obor"), ftString, 40);
        DS.FieldDefs()->Add(QStringLiteral("rocnik"), ftInteger, 0);
        DS.FieldDefs()->Add(QStringLiteral("soubor"), ftString, 40);
        DS.Open();
        const auto Row = [this](const char *Prijmeni, const char *Jmeno, TDateTime Narozen, const char *Obor,
                                int Rocnik, const char *Soubor) {
            AddRow(&DS, {Variant(QString::fromUtf8(Prijmeni)), Variant(QString::fromUtf8(Jmeno)),
                         Variant::FromDateTime(Narozen), Variant(QString::fromUtf8(Obor)), Variant(Rocnik),
                         Variant(QString::fromUtf8(Soubor))});
        };
        // The order fixes the record numbers that Select takes: 1 is Nováková, 2 Svoboda, 3
        // Dvořák.
        Row("Nováková", "Jana", EncodeDate(2025, 2, 7), "Historie", 1, "novakova.pdf");
        Row("Svoboda", "Petr", EncodeDate(2001, 12, 24), "Chemie", 2, "svoboda.pdf");
        Row("Dvořák", "Tomáš", EncodeDate(1999, 1, 1), "Fyzika", 3, "dvorak.pdf");
        DS.First();
        Form = BaseTest::ShownForm(400, 300);
        Grid = new TCoolDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 260);
        // Several rows can be marked only with this option on, and Select depends on that.
        Grid->SetOptions(Grid->Options() | TCoolGridOptions{cgoMultiSelect});
        Src.SetDataSet(&DS);
        Grid->SetDataSource(&Src);
    }
    ~TPersonGrid()
    {
        // The grid goes before the form that owns it. Both go before DS and Src, which as members
        // are destroyed after this body has run, so the grid does not outlive its data.
        delete Grid;
        Form.reset();
    }
    void Select(std::initializer_list<int> RecNos)
    {
        // Marks each record by moving the data set to it, which leaves the data set on the last
        // number given. It adds to a selection that is already there and does not clear it.
        for (int R : RecNos) {
            DS.SetRecNoValue(R);
            Grid->BookMarks()->SetCurrentRowSelected(true);
        }
    }
    TMemoryDS DS;
    TZpDataSource Src;
    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TCoolDBGrid *Grid = nullptr;
};

// Logs in to a demo server, puts the recording report in place of the real one and builds a main
// window with one module. Tests start a job with RunJob and get its exceptions directly, or go
// through CallFceCMDMain when they need the main window's error box or progress dialog.
class PrintProcessorServer : public TSessionServerFixture
{
protected:
    // Set in the constructor so that it is in place when the base class's SetUp runs.
    PrintProcessorServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // A fatal failure inside the base SetUp ends just that function, so it has to be asked for
        // before the server is used.
        if (HasFatalFailure())
            return;
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port()));
        // The factory captures this, so TearDown has to take it away before the fixture is gone.
        SetPrintReportFactory([this](TComponent *) { return std::make_unique<TFakePrintReport>(Log); });
        Module = std::make_unique<TPrintModule>(W());
        Host = NewMainWindowPrintHost(&W());
    }
    void TearDown() override
    {
        SetPrintReportFactory(nullptr);
        SetPrintInfoDialog(nullptr);
        SetModalLoopHook(nullptr);
        // The window may be missing when SetUp ended early. ListModule holds the address of the
        // module's record, and Module, declared after Scope, is destroyed before the window, so
        // the list is emptied while the record still exists.
        if (Scope.Window) {
            W().ListModule.clear();
        }
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // One job as the main window runs it, without a progress dialog.
    void RunJob(const QString &Params, TObject *Obj = nullptr)
    {
        // With no progress dialog given, an error in a row leaves Print as an exception. Under the
        // dialog the same error becomes a line in its log and the next row follows.
        TPrintProcessor Job(Host.get(), &W(), &Module->Rec, &Module->Rec, QStringLiteral("exDemoGrid"), nullptr,
                            Params, Obj);
        Job.Print();
    }
    // Runs Act inside the report list dialog's modal loop; a dialog still open is cancelled.
    void InReportList(const std::function<void(TDialogReportList &)> &Act)
    {
        // Act is copied into the hook because the callers pass a temporary, and the hook runs
        // later, when the job opens the list. It stays set until it is replaced or TearDown
        // removes it.
        SetModalLoopHook([Act](TCustomForm *Form) {
            auto *D = dynamic_cast<TDialogReportList *>(Form);
            if (!D)
                return;
            Act(*D);
            // An Act that pressed no closing button would leave the dialog waiting for ever; the
            // cancel ends it.
            if (Form->ModalResult() == mrNone)
                Form->SetModalResult(mrCancel);
        });
    }
    static void ChooseReport(TDialogReportList &D, const QString &Name)
    {
        // Compares the end of the item's text, so whatever stands before the name does not matter,
        // and the first match wins. "Seznam osob" does not match "Seznam osob (kopie)".
        for (int I = 0; I < D.ZpTreeViewX->Items()->Count(); ++I)
            if (D.ZpTreeViewX->Items()->Item(I)->Text().endsWith(Name)) {
                D.ZpTreeViewX->SetSelected(D.ZpTreeViewX->Items()->Item(I));
                return;
            }
        ADD_FAILURE() << "no report " << Name.toStdString();
    }
    QString Sql(const QString &Query)
    {
        // The question mark stands for no value at all, which keeps it apart from a value that is
        // an empty string.
        return QueryValue(Server->DatabasePath(), Query).value_or(QStringLiteral("?"));
    }
    void RunJobExpectingError(const QString &Params)
    {
        // Other exception types are not caught here: they leave the test and gtest counts them as
        // a failure, so a job that stops for another reason does not pass.
        try {
            RunJob(Params);
            ADD_FAILURE() << "the job went through";
        } catch (const EPrintProcessorFatalError &E) {
            LastError = E.Message;
        }
    }
    void MakeAdministrator()
    {
        // The right is set in two places: in the server's table and in the window's own flag,
        // since the window was built before this row was written. If the insert fails, the ASSERT
        // leaves the function before the flag is set.
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("INSERT OR REPLACE INTO user_rights (user_id, zephroTiskar) SELECT id, 1 FROM "
                                         "users WHERE login = '%1'")
                              .arg(Server->Options().Login)),
                  QString());
        W().bPravoTiskar = true;
    }

    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    TMsgBoxResponder Boxes;
    TFakeReportLog Log;
    std::unique_ptr<TPrintModule> Module;
    std::unique_ptr<IPrintHost> Host;
    QTemporaryDir Out;
    // Filled by RunJobExpectingError with the text of the fatal error, for the checks that follow
    // it.
    QString LastError;
};

TEST_F(PrintProcessorServer, ANamedReportPrintsWithoutTheListTellsTheModuleAndCountsItsPages)
{
    Module->Rewrite = [this](QString &Values) {
        // The module puts the document where it wants it.
        Values += QStringLiteral(" \"filename:přehled.pdf\" \"filepath:%1\"").arg(Out.path());
    };
    // Naming the report together with its group, without the group as a word of its own, prints
    // without the list. With the save box turned off, the file goes where the module's values say.
    RunJob(QStringLiteral("\"osoby/Seznam osob\" uloz_soubor:true zakazat_save_dialog:true zakazat_podpis:true"));

    // The order matters to modules: the values are asked for before the file stage begins, and the
    // stream arrives when the document is finished but its file stage is still open.
    EXPECT_EQ(Module->Got, (QStringList{"before", "beforeMultiple", "update", "beforeSingleFile", "beforeSingle",
                                        "afterSingle", "stream", "afterSingleFile", "afterMultiple", "after"}));
    EXPECT_TRUE(Boxes.Boxes.empty());
    // Every notice carries the print information of that moment: the report read, and after the
    // output its page.
    ASSERT_EQ(Module->Infos.size(), 7);
    for (const QString &Info : Module->Infos) {
        TPrintInfo I(Info);
        EXPECT_EQ(I.PrintInfoSestava()->Nazev, QStringLiteral("Seznam osob")) << Info.toStdString();
        EXPECT_EQ(I.PrintInfoSestava()->TiskovaSestavaID, QStringLiteral("1"));
    }
    // The last notice that carries print information is "afterMultiple", so this is the total of
    // the whole job.
    EXPECT_EQ(TPrintInfo(Module->Infos.last()).PrintInfoMultiple()->PocetStran, 1);
    // The module's file, the same bytes as the stream it was given.
    QFile F(QDir(Out.path()).filePath(QStringLiteral("přehled.pdf")));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Pdf = F.readAll();
    EXPECT_TRUE(Pdf.startsWith("%PDF-1.4 <?xml")) << Pdf.left(40).toStdString();
    EXPECT_TRUE(Pdf.endsWith(" pages 1"));
    ASSERT_EQ(Module->Streams.size(), 1);
    EXPECT_EQ(Module->Streams[0], Pdf);
    // The tag is 1, the ID of the demo report, so the job had passed on the record's ID by the
    // time it prepared the pages.
    EXPECT_TRUE(Log.Calls.contains(QStringLiteral("prepare 0 tag 1"))) << Log.Calls.join(u'|').toStdString();
    // One statistics row, written before the pages were counted.
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) || ' ' || max(pocet_stran) || ' ' || max(tiskova_sestava_id) "
                                 "FROM print_statistics")),
              QStringLiteral("1 0 1"));
}

TEST_F(PrintProcessorServer, EverySelectedRowIsADocumentAndAListReportIsOneForAll)
{
    // The demo report is a list and would give one document for the whole grid, so the flag is
    // switched off first. ExecSql returns an error text; an empty one means the statement went
    // through.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE print_reports SET seznam = 0 WHERE "
                                                             "tiskova_sestava_id = 1")),
              QString());
    TPersonGrid G;
    G.Select({1, 3});
    // The two field parameters name grid columns, so each row's document gets its own file name
    // and birth date.
    const QString Params = QStringLiteral("\"osoby/Seznam osob\" uloz_stream:true zakazat_podpis:true "
                                          "filename_fieldname:soubor subjekt_datum_narozeni_fieldname:narozen");
    QStringList Names, Births;
    Module->Rewrite = [&](QString &Values) {
        const QString V = Values;
        TPrintValuesActualProbe(V, Names, Births);
    };
    RunJob(Params, G.Grid);
    EXPECT_EQ(Module->Streams.size(), 2);
    // Rows 1 and 3 are marked, and the names show that row 2 was left out and the grid's order was
    // kept.
    EXPECT_EQ(Names, (QStringList{"novakova.pdf", "dvorak.pdf"}));
    // The date column arrives as ISO text: EncodeDate(2025, 2, 7) becomes "2025-02-07".
    EXPECT_EQ(Births, (QStringList{"2025-02-07", "1999-01-01"}));
    // The grid stays on the last row printed, with no selection left.
    EXPECT_EQ(G.DS.RecNo(), 3);
    EXPECT_EQ(G.Grid->BookMarks()->Count(), 0);
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM print_statistics")), QStringLiteral("2"));

    // A list report (as the demo's list of persons is): one document with the module's own values.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE print_reports SET seznam = 1 WHERE "
                                                             "tiskova_sestava_id = 1")),
              QString());
    Module->Streams.clear();
    Names.clear();
    // The rows have to be marked again, as the first job left no selection.
    G.Select({1, 2, 3});
    RunJob(Params, G.Grid);
    EXPECT_EQ(Module->Streams.size(), 1);
    // One entry, and it is empty: the values were asked for once, and the file name column was not
    // read although the parameters still name it.
    EXPECT_EQ(Names, (QStringList{QString()}));
}

TEST_F(PrintProcessorServer, RowsUnderTheProgressDialogGoOnPastAFailingRow)
{
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE print_reports SET seznam = 0 WHERE "
                                                             "tiskova_sestava_id = 1")),
              QString());
    TPersonGrid G;
    G.Select({1, 2, 3});
    int Row = 0;
    Module->Rewrite = [&](QString &) {
        // The second row fails while its values are asked for, before a document exists for it,
        // which leaves two streams for three rows.
        if (++Row == 2)
            throw Exception(QStringLiteral("Osoba nemá\r\nadresu."));
    };
    // The dialog stays open when a row failed: its log is read and it is closed as the user would.
    TProgressCloser Closer;
    // As the module asks for it: the main window's progress dialog runs the rows.
    W().CallFceCMDMain(&Module->Rec, cs_cmdAppPrintFile,
                       QStringLiteral("\"osoby/Seznam osob\" uloz_stream:true zakazat_podpis:true"), G.Grid);
    Closer.Timer.stop();
    const QString DialogLog = Closer.Log;
    EXPECT_EQ(Row, 3);
    EXPECT_EQ(Module->Streams.size(), 2);
    // The failure is one error line, its line break turned into a blank; no box.
    EXPECT_TRUE(DialogLog.contains(QStringLiteral("Osoba nemá adresu."))) << DialogLog.toStdString();
    EXPECT_TRUE(Boxes.Boxes.empty());
    // Two and not three: the values are asked for before the file stage begins, so the failed row
    // had opened no stage that would need closing.
    EXPECT_EQ(Module->Got.count(QStringLiteral("afterSingleFile")), 2);
}

TEST_F(PrintProcessorServer, AMissingReportUnderTheProgressDialogEndsItsRowAndTheNextGoesOn)
{
    TPersonGrid G;
    G.Select({1, 2, 3});
    TRecordingFiling Filing;
    // The filing is set for the whole program. TUnset removes it also when an ASSERT leaves the
    // test early, and being declared after Filing it runs before Filing is destroyed.
    SetPrintFiling(&Filing);
    struct TUnset
    {
        ~TUnset() { SetPrintFiling(nullptr); }
    } Unset;
    // The second row's report is gone by the time it is read, and back for the third.
    int Row = 0;
    Module->Rewrite = [&](QString &) {
        ++Row;
        // The values are asked for before the template is read, so a change made here already
        // applies to the same row: row 2 finds no template, row 3 finds one again.
        ExecSql(Server->DatabasePath(), Row == 2 ? QStringLiteral("UPDATE print_reports SET sablona = NULL WHERE tiskova_sestava_id = 2")
                                                 : QStringLiteral("UPDATE print_reports SET sablona = X'3C7265706F72742F3E' "
                                                                  "WHERE tiskova_sestava_id = 2"));
    };
    TProgressCloser Closer;
    W().CallFceCMDMain(&Module->Rec, cs_cmdAppPrintFile,
                       QStringLiteral("\"osoby/Rozhodnutí o přijetí\" uloz_stream:true odeslat_rozhodnuti:true "
                                      "zakazat_podpis:true filename_fieldname:soubor"),
                       G.Grid);
    Closer.Timer.stop();
    const QString DialogLog = Closer.Log;
    EXPECT_EQ(Row, 3);
    EXPECT_TRUE(DialogLog.contains(QStringLiteral("Tisková sestava nebyla nalezena"))) << DialogLog.toStdString();
    // The row without its report exported, filed and sent nothing; the rows around it everything.
    EXPECT_EQ(Filing.Calls, (QStringList{"before novakova.pdf", "body novakova.pdf", "mail novakova.pdf",
                                         "before svoboda.pdf", "before dvorak.pdf", "body dvorak.pdf",
                                         "mail dvorak.pdf"}));
    EXPECT_EQ(Module->Streams.size(), 2);
    EXPECT_EQ(Log.Calls.filter(QStringLiteral("export")).size(), 2);
    // Three, unlike in the test above: here the second row fails after its file stage had begun,
    // so the stage is closed for it too.
    EXPECT_EQ(Module->Got.count(QStringLiteral("afterSingleFile")), 3);
}

TEST_F(PrintProcessorServer, ShortenedAddressesAreOneWarningExceptForTheUnattendedAccount)
{
    TRecordingFiling Filing;
    SetPrintFiling(&Filing);
    struct TUnset
    {
        ~TUnset() { SetPrintFiling(nullptr); }
    } Unset;
    const QString Params = QStringLiteral("\"osoby/Rozhodnutí o přijetí\" uloz_stream:true odeslat_rozhodnuti:true "
                                          "zakazat_podpis:true");
    const QString Tail = QStringLiteral(" <b>byla zkrácena</b> na maximální délku povolenou ve spisové službě.<br>"
                                        "<b>Zkontrolujte</b> a případně <b>upravte</b> tuto adresu v detailu "
                                        "vypravení/doručení.");
    // Each case gives the three cut flags, the kind of account and the text expected, where an
    // empty text means no box. The names of the cut addresses are joined with commas and the first
    // one starts with a capital, so "elektronická adresa" is written differently alone and in
    // second place.
    const struct
    {
        bool Post, El, Ds, Technical;
        QString Text;
    } Cases[] = {
        {true, false, true, false, QStringLiteral("Poštovní adresa, adresa datové schránky") + Tail},
        {false, true, false, false, QStringLiteral("Elektronická adresa") + Tail},
        {true, true, true, false, QStringLiteral("Poštovní adresa, elektronická adresa, adresa datové schránky") + Tail},
        {true, true, true, true, QString()},
        {false, false, false, false, QString()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Text.toStdString());
        Filing.CutPost = C.Post;
        Filing.CutEl = C.El;
        Filing.CutDs = C.Ds;
        Filing.Technical = C.Technical;
        // All cases run on one fixture, so boxes of the case before must go before the count is
        // checked.
        Boxes.Boxes.clear();
        RunJob(Params);
        if (C.Text.isEmpty()) {
            EXPECT_TRUE(Boxes.Boxes.empty());
            continue;
        }
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        EXPECT_EQ(Boxes.Boxes[0].Type, mtWarning);
        EXPECT_EQ(Boxes.Boxes[0].Text, C.Text);
        // The print goes on after it.
        EXPECT_TRUE(Filing.Calls.last().startsWith(QStringLiteral("mail ")));
    }
}

TEST_F(PrintProcessorServer, APreviewThatPrintsAndSavesCountsItsPagesOnce)
{
    // A report of one document per row, three pages, printed on both sides.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE print_reports SET seznam = 0 WHERE "
                                                             "tiskova_sestava_id = 1")),
              QString());
    Module->Rewrite = [this](QString &Values) {
        Values += QStringLiteral(" \"filename:náhled.pdf\" \"filepath:%1\"").arg(Out.path());
    };
    // A button is a set of bits, one per print action. The second one writes the stream and the
    // file in a single press.
    const int Print = (1 << paFRX) | (1 << paPrint);
    const int Pdf = (1 << paFRX) | (1 << paSaveToStream) | (1 << paSaveToFile);
    // Three pages printed on both sides take two sheets, 3 / 2 rounded up. A save alone counts a
    // sheet per page, so three. Printing twice, or printing and saving in either order, must still
    // give 3 pages and 2 sheets, not the sum of the outputs.
    const struct
    {
        const char *Why;
        std::vector<int> Buttons;
        int Pages, Sheets;
    } Cases[] = {
        {"print, then save", {Print, Pdf}, 3, 2},
        {"save, then print", {Pdf, Print}, 3, 2},
        {"print twice, save", {Print, Print, Pdf}, 3, 2},
        {"save only", {Pdf}, 3, 3},
    };
    Log.PagesPerReport = 3;
    for (const auto &C : Cases) {
        Log.PreviewButtons = C.Buttons;
        // The cases share one module, so its notices are cleared to make sure that the last one
        // read below belongs to this case.
        Module->Infos.clear();
        InReportList([](TDialogReportList &D) {
            ChooseReport(D, QStringLiteral("Seznam osob"));
            D.ZpImBtnPreview->Press();
        });
        // The group's name alone opens the report list, where the hook above picks the report and
        // presses preview.
        RunJob(QStringLiteral("osoby zakazat_podpis:true zakazat_save_dialog:true"));
        ASSERT_FALSE(Module->Infos.isEmpty()) << C.Why;
        const TPrintInfo Last(Module->Infos.last());
        EXPECT_EQ(Last.PrintInfoMultiple()->PocetStran, C.Pages) << C.Why;
        EXPECT_EQ(Last.PrintInfoMultiple()->PocetListu, C.Sheets) << C.Why;
        EXPECT_EQ(Last.PrintInfoSingle()->PocetStran, C.Pages) << C.Why;
        EXPECT_EQ(Last.PrintInfoSestava()->PocetListu, C.Sheets) << C.Why;
    }
}

TEST_F(PrintProcessorServer, AnExistingFileChosenForTheExportStaysUntilTheExportReplacesIt)
{
    const QString Stary = QDir(Out.path()).filePath(QStringLiteral("přehled.pdf"));
    // A folder with the name of a PDF: the name exists but cannot be overwritten as a file, which
    // is the case the job has to refuse.
    const QString Slozka = QDir(Out.path()).filePath(QStringLiteral("složka.pdf"));
    ASSERT_TRUE(QDir(Out.path()).mkdir(QStringLiteral("složka.pdf")));
    const auto Write = [](const QString &Path, const QByteArray &Bytes) {
        QFile F(Path);
        // The number of bytes is compared as well, so a partly written file fails the ASSERT that
        // uses this.
        return F.open(QIODevice::WriteOnly) && F.write(Bytes) == Bytes.size();
    };
    const auto Read = [](const QString &Path) {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<none>");
    };
    ASSERT_TRUE(Write(Stary, "%PDF-1.4 staré"));
    const QString Params = QStringLiteral("\"osoby/Seznam osob\" uloz_soubor:true zakazat_podpis:true");

    // The export fails: the file chosen over the old one keeps the old bytes.
    QStringList Chosen{Slozka, Stary};
    // Answers the save box with the folder first and the old file second. The list is empty
    // afterwards only if both answers were used, so the check below proves that the job asked
    // again after refusing the folder.
    Boxes.Files = [&](const QString &, QString &Value) {
        Value = Chosen.takeFirst();
        return int(mrOk);
    };
    Log.ExportError = QStringLiteral("Export selhal.");
    try {
        RunJob(Params);
    } catch (const Exception &) {
        // The job ends with the engine's error, whichever way it reports it.
    }
    EXPECT_TRUE(Chosen.isEmpty());
    // The old bytes are still there although the user agreed to this file, so the job must not
    // empty or remove it before the export has succeeded.
    EXPECT_EQ(Read(Stary), QByteArray("%PDF-1.4 staré"));
    // A folder under the name is no file to replace: the user is told and asked again.
    ASSERT_FALSE(Boxes.Boxes.empty());
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Soubor pro export existuje a nelze jej přepsat.<br>Vyberte jiný soubor."));
    EXPECT_TRUE(QFileInfo(Slozka).isDir());

    // A good export replaces it whole.
    Log.ExportError.clear();
    // One answer is enough this time, since the old file may be replaced.
    Chosen = QStringList{Stary};
    RunJob(Params);
    EXPECT_TRUE(Read(Stary).startsWith("%PDF-1.4 <?xml")) << Read(Stary).left(40).toStdString();
}

TEST_F(PrintProcessorServer, OnlyTheFirstPrintAsksForThePrinterAndItsChoiceHoldsForTheNextRows)
{
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE print_reports SET seznam = 0 WHERE "
                                                             "tiskova_sestava_id = 1")),
              QString());
    TPersonGrid G;
    G.Select({1, 2});
    RunJob(QStringLiteral("\"osoby/Seznam osob\" tisk:true zakazat_podpis:true"), G.Grid);
    const QStringList Prints = Log.Calls.filter(QStringLiteral("print dialog"));
    EXPECT_EQ(Prints, (QStringList{QStringLiteral("print dialog 1 on  copies 1 duplex 0"),
                                   QStringLiteral("print dialog 0 on Tiskárna 2 copies 2 duplex 1")}));
    // Printed on both sides: each one-page document is one sheet, and the job counts two.
    const TPrintInfo Last(Module->Infos.last());
    // Sheets are counted for each document on its own: one page takes one sheet, twice, which
    // makes 2. Joining the two pages first would give 1. The two copies are not multiplied in.
    EXPECT_EQ(Last.PrintInfoMultiple()->PocetStran, 2);
    EXPECT_EQ(Last.PrintInfoMultiple()->PocetListu, 2);
    EXPECT_EQ(Last.PrintInfoMultiple()->PrinterName, QStringLiteral("Tiskárna 2"));
}

TEST_F(PrintProcessorServer, NumberedFilesChosenInTheReportListAreNumberedInTheChosenFolder)
{
    // A report of one document per row.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("UPDATE print_reports SET seznam = 0 WHERE "
                                                             "tiskova_sestava_id = 1")),
              QString());
    TPersonGrid G;
    G.Select({1, 2, 3});
    InReportList([](TDialogReportList &D) {
        ChooseReport(D, QStringLiteral("Seznam osob"));
        D.miSaveToDirWithNumbers->Click();
    });
    int Asked = 0;
    // One question serves all three rows. Just the folder of the chosen path is used; the name
    // "report.pdf" gives way to the numbers.
    Boxes.Files = [&](const QString &Kind, QString &Value) {
        ++Asked;
        EXPECT_EQ(Kind, QStringLiteral("save"));
        Value = QDir(Out.path()).filePath(QStringLiteral("report.pdf"));
        return int(mrOk);
    };
    RunJob(QStringLiteral("osoby zakazat_podpis:true"), G.Grid);
    EXPECT_EQ(Asked, 1);
    // The folder is listed in name order, which for numbers padded to four digits is also their
    // order of numbering.
    EXPECT_EQ(QDir(Out.path()).entryList(QDir::Files),
              (QStringList{"0001.pdf", "0002.pdf", "0003.pdf"}));
    EXPECT_EQ(Module->Streams.size(), 3);
}

TEST_F(PrintProcessorServer, AReportThatIsNotThereIsAFatalErrorDialog)
{
    // As the module asks for it, through the main window.
    W().CallFceCMDMain(&Module->Rec, cs_cmdAppPrintFile, QStringLiteral("\"osoby/Neexistuje\" zakazat_podpis:true"),
                       nullptr);
    // The main window turns the job's fatal error into a box; with RunJob the same error would
    // leave as an exception.
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
    // The record that cannot be read, named.
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Nastal problém při načítání tiskové sestavy (osoby/Neexistuje)"))
        << Boxes.Boxes[0].Text.toStdString();
    EXPECT_TRUE(Module->Streams.isEmpty());
    // The module heard the start and the end, and the stages begun were closed.
    EXPECT_EQ(Module->Got.first(), QStringLiteral("before"));
    EXPECT_EQ(Module->Got.last(), QStringLiteral("after"));
    EXPECT_TRUE(Module->Got.contains(QStringLiteral("afterSingleFile")));
    EXPECT_TRUE(Module->Got.contains(QStringLiteral("afterMultiple")));
}

TEST_F(PrintProcessorServer, TheDemoListOfPersonsPrintsThroughTheReportLayerToAPdf)
{
    // Puts the real report layer in place of the recording factory from SetUp, so Log stays unused
    // here and the checks read the file and the stream.
    InstallPrintReportFrx();
    // The module's list, as the demo module serves it to its reports.
    TPersonGrid G;
    // Refers to G's data set, so it is declared after G and is destroyed before it.
    TZpFrxDataSet Seznam;
    Seznam.SetUserName(QStringLiteral("Seznam"));
    Seznam.SetDataSet(&G.DS);
    Module->Rewrite = [this](QString &Values) {
        Values += QStringLiteral(" \"filename:seznam.pdf\" \"filepath:%1\"").arg(Out.path());
    };
    RunJob(QStringLiteral("\"osoby/Seznam osob\" uloz_soubor:true zakazat_save_dialog:true zakazat_podpis:true"),
           G.Grid);
    EXPECT_TRUE(Boxes.Boxes.empty());
    QFile F(QDir(Out.path()).filePath(QStringLiteral("seznam.pdf")));
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    const QByteArray Pdf = F.readAll();
    // The real output cannot be compared with a fixed text, so the header is checked, and below
    // that the file and the module's stream hold the same bytes.
    EXPECT_TRUE(Pdf.startsWith("%PDF-")) << Pdf.left(20).toStdString();
    ASSERT_EQ(Module->Streams.size(), 1);
    EXPECT_EQ(Module->Streams[0], Pdf);
    // One page for the three persons, counted for the module.
    ASSERT_FALSE(Module->Infos.isEmpty());
    EXPECT_EQ(TPrintInfo(Module->Infos.last()).PrintInfoMultiple()->PocetStran, 1);
}

TEST_F(PrintProcessorServer, ABandOverTheRecordsDataSetRunsOnce)
{
    InstallPrintReportFrx();
    // A report whose data band runs over "Spisovka": one record, one page.
    const QByteArray Template = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<zephroReport version="1" name="Obálka">
 <page name="Strana" width="210" height="297" left="10" top="10" right="10" bottom="10">
  <band type="masterData" name="Adresa" height="10" dataset="Spisovka">
   <text name="Kod" left="0" top="0" width="100" height="6" font="DejaVu Sans" size="10">[Spisovka."spis_barcode"]</text>
  </band>
 </page>
</zephroReport>
)xml";
    // Module, group and name are set so that "osoby/Obálka" finds the record. The template goes
    // into a quoted SQL literal, so it must not contain a single quote; its attributes use double
    // quotes for that reason.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO print_reports (tiskova_sestava_id, modul, tiskova_skupina, "
                                     "nazev_tisku, nazev_souboru, sablona) VALUES (7, 'exDemoGrid', 'osoby', "
                                     "'Obálka', 'Obálka', CAST('%1' AS BLOB))")
                          .arg(QString::fromUtf8(Template))),
              QString());
    RunJob(QStringLiteral("\"osoby/Obálka\" uloz_stream:true zakazat_podpis:true"));
    EXPECT_TRUE(Boxes.Boxes.empty());
    ASSERT_EQ(Module->Streams.size(), 1);
    EXPECT_TRUE(Module->Streams[0].startsWith("%PDF-"));
    // One page shows that the band ran and did not repeat. A data set that never reached its end
    // would keep adding rows.
    EXPECT_EQ(TPrintInfo(Module->Infos.last()).PrintInfoMultiple()->PocetStran, 1);
}

TEST_F(PrintProcessorServer, ACancelledReportListPrintsNothingAndTellsOnlyTheStartAndEnd)
{
    bool Shown = false;
    // The action presses nothing, so the hook cancels the dialog as a user would.
    InReportList([&Shown](TDialogReportList &) { Shown = true; });
    RunJob(QStringLiteral("osoby \"osoby/Seznam osob\" uloz_stream:true zakazat_podpis:true"));
    EXPECT_TRUE(Shown) << "a named group shows the list, also with a named report";
    // No "beforeMultiple" here: the list is answered before the stages of the output begin, so a
    // cancelled list leaves none to close.
    EXPECT_EQ(Module->Got, (QStringList{"before", "after"}));
    EXPECT_TRUE(Log.Calls.isEmpty());
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM print_statistics")), QStringLiteral("0"));
}

TEST_F(PrintProcessorServer, ParametersNamingNoReportFailAtOnceAndTheModuleStillHearsTheEnd)
{
    EXPECT_THROW(RunJob(QStringLiteral("sestava.rav zakazat_podpis:true")), EPrintProcessorFatalError);
    // "before" is missing because the parameters are refused ahead of it, while "after" is still
    // sent. A module's handler for "after" therefore cannot count on a "before" having come first.
    EXPECT_EQ(Module->Got, (QStringList{"after"}));
}

// Stands in for the report information dialog: saves as a new report under a new name.
int SaveAsNewReport(const QString &, TStringList *, bool, bool, TPrintInfo *Info, IPrintReport *Report)
{
    // The name is set in the print information and in the report, and the tag is cleared, just as
    // the real dialog leaves them after a save as a new report.
    Info->PrintInfoSestava()->Nazev = QStringLiteral("Seznam osob (kopie)");
    Report->SetOptionsName(QStringLiteral("Seznam osob (kopie)"));
    Report->SetTag(0);
    return 2;
}

TEST_F(PrintProcessorServer, TheDesignerSavesOverTheRecordAndAsANewOne)
{
    MakeAdministrator();
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("INSERT INTO print_groups (modul, nazev) VALUES "
                                                             "('exDemoGrid', 'osoby')")),
              QString());
    // The database assigns the group's ID on insert, so it has to be read back before the reports
    // can refer to it.
    const QString GroupId = Sql(QStringLiteral("SELECT tiskova_skupina_id FROM print_groups WHERE nazev = 'osoby'"));
    // There is no WHERE: all reports move into the group, whichever one the designer opens.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("UPDATE print_reports SET tiskova_skupina_id = %1").arg(GroupId)),
              QString());
    SetPrintInfoDialog(&SaveAsNewReport);
    // Two saves in one session of the designer: a plain one, which must ask before it replaces the
    // record, and a save-as, which goes through the information dialog set above.
    Log.DesignerSaves = {false, true};
    InReportList([](TDialogReportList &D) {
        ChooseReport(D, QStringLiteral("Seznam osob"));
        D.ZpImBtnEdit->Press();
    });
    // The replace question: yes.
    Boxes.Queue = {mrYes};
    RunJob(QStringLiteral("osoby zakazat_podpis:true"));

    EXPECT_TRUE(Log.Calls.contains(QStringLiteral("design"))) << Log.Calls.join(u'|').toStdString();
    EXPECT_EQ(Log.SaveResults, (std::vector<bool>{true, true}));
    // At least one box is required, and the first has to be the replace question; further boxes
    // would not fail this check.
    ASSERT_GE(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Text, QStringLiteral("Skutečně chcete přepsat původní tiskovou sestavu?"));
    // Replaced in place, with its checksum.
    EXPECT_EQ(Sql(QStringLiteral("SELECT CAST(sablona AS TEXT) FROM print_reports WHERE tiskova_sestava_id = 1")),
              QStringLiteral("<report edited/>"));
    EXPECT_NE(Sql(QStringLiteral("SELECT kontrolni_soucet FROM print_reports WHERE tiskova_sestava_id = 1")),
              QString());
    // And the new one, in the module's group, visible to the module's users.
    EXPECT_EQ(Sql(QStringLiteral("SELECT modul || '|' || tiskova_skupina || '|' || CAST(sablona AS TEXT) || '|' || "
                                 "status FROM print_reports WHERE nazev_tisku = 'Seznam osob (kopie)'")),
              QStringLiteral("exDemoGrid|osoby|<report edited/>|9"));
    // After the save-as the module remembers the new report's name, not the one chosen in the
    // list.
    EXPECT_EQ(Module->Rec.LastPrintedReportName, QStringLiteral("Seznam osob (kopie)"));
    // The designer prints nothing.
    EXPECT_TRUE(Module->Streams.isEmpty());
}

TEST_F(PrintProcessorServer, TheServersPrintQueriesAnswerAndWritesNeedTheRight)
{
    const double Now0 = Now();
    const double ServerNow = GetQueryValueD(QStringLiteral("Global_Datum_Aktualni"), qaViewDetail, {}, 0, true);
    // A TDateTime counts days, so 1.0 / 24 / 60 is one minute, the largest difference allowed
    // between the server's clock and the test's.
    EXPECT_NEAR(ServerNow, Now0, 1.0 / 24 / 60);

    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("INSERT INTO case_file_types (spis_typ_id, nazev, "
                                                             "spisovy_znak) VALUES (7, 'Studijní', 'A.1')")),
              QString());
    TdmZpFrame *dm = new TdmZpFrame();
    EXPECT_TRUE(FastQueryViewDetail(dm, QStringLiteral("Zephro_Tisk_TypySpisu"),
                                    {Variant("spis_typ_id"), Variant(QStringLiteral("7"))}));
    EXPECT_EQ(GetStrField(dm, QStringLiteral("spisovy_znak"), QString()), QStringLiteral("A.1"));
    // The default -999 cannot be mistaken for the stored 7, so a field missing from the answer
    // would fail the check.
    EXPECT_EQ(GetIntField(dm, QStringLiteral("spis_typ_id"), -999), 7);
    DMCloseFreeAndNil(dm);

    // A user without the report right writes no report and no group.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("INSERT INTO print_groups (modul, nazev) VALUES "
                                                             "('exDemoGrid', 'osoby')")),
              QString());
    const QString GroupId = Sql(QStringLiteral("SELECT tiskova_skupina_id FROM print_groups WHERE nazev = 'osoby'"));
    // Every parameter of a report record, as the designer sends them.
    TVarArray Record;
    // Parameters travel as a flat list of a name followed by its value. They are pushed in pairs
    // throughout, as a single missing entry would shift all those after it.
    for (const char *Name : {"NAZEV_SOUBORU", "NAZEV_ESPIS", "POPIS_TISKU", "POZNAMKA", "ODPOVEDNA_ORGUNIT_ID",
                             "PREBRAT_DRZENI_SPISU", "TISKOVE_PRIKAZY", "KONTROLNI_SOUCET", "KATEGORIE_TISKU",
                             "SPIS_TYP_ID", "SPIS_OBLAST_ID", "TISKOVA_SESTAVA_SMER_ID", "DOKUMENT_TYP_ID",
                             "SPISOVA_SLUZBA", "ROZHODNUTI", "SEZNAM", "VOLNY_DOKUMENT", "AUTOR_ID", "VIDITELNA"}) {
        Record.push_back(Variant(Name));
        Record.push_back(Variant(QStringLiteral("0")));
    }
    for (const char *Name : {"PODPIS_X", "PODPIS_Y", "PODPIS_STRANA", "PODPIS_SIRKA", "PODPIS_VYSKA",
                             "PODPIS_ZAROVNANI_X", "PODPIS_ZAROVNANI_Y", "XXXUID"}) {
        Record.push_back(Variant(Name));
        Record.push_back(Variant(0));
    }
    Record.push_back(Variant("DATUM"));
    Record.push_back(Variant::FromDateTime(Now0));
    Record.push_back(Variant("+SOUBOR"));
    Record.push_back(Variant(QByteArray("<x/>")));
    Record.push_back(Variant("TISKOVA_SKUPINA_ID"));
    Record.push_back(Variant(GroupId));
    // Both writes share the common part and differ in the name. The change also needs the ID of
    // the record it is meant for, here 1.
    TVarArray Create = Record;
    Create.push_back(Variant("NAZEV_TISKU"));
    Create.push_back(Variant(QStringLiteral("Cizí")));
    int NewId = -1;
    EXPECT_EQ(FastQueryExecWithLastID(QStringLiteral("Zephro_TiskoveSestavy12"), qaCreate, NewId, Create), 0);
    TVarArray Modify = Record;
    Modify.push_back(Variant("NAZEV_TISKU"));
    Modify.push_back(Variant(QStringLiteral("Přepsáno")));
    Modify.push_back(Variant("TISKOVA_SESTAVA_ID"));
    Modify.push_back(Variant(QStringLiteral("1")));
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_TiskoveSestavy12"), qaModify, Modify), 0);
    // Neither write raises a box, so a refusal is not visible to the caller this way. The count in
    // the database below is what shows that nothing was stored.
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_EQ(Sql(QStringLiteral("SELECT count(*) FROM print_reports WHERE nazev_tisku IN ('Cizí', 'Přepsáno')")),
              QStringLiteral("0"));
    // A deleted report is not printed for a normal user, nor counted.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_TiskStatistika2"), qaCreate,
                            {Variant("XXXUID"), Variant(0), Variant("POCET_STRAN"), Variant(3),
                             Variant("TISKOVA_SESTAVA_ID"), Variant(QStringLiteral("5"))}),
              0);
}

TEST_F(PrintProcessorServer, TheRecordsDataSetGivesSampleValuesUntilAFilingFillsTheRealOnes)
{
    // The job is built but not printed. The field values are read straight from its event handler,
    // which answers from the job's subject and print information.
    TPrintProcessor Job(Host.get(), &W(), &Module->Rec, &Module->Rec, QStringLiteral("exDemoGrid"), nullptr,
                        QStringLiteral("osoby"), nullptr);
    Job.Subjekt().Jmeno = QStringLiteral("Jana");
    Job.Subjekt().TypSubjektu = tsFyzicka;
    // The value starts as "?", so a handler that left it untouched would be told apart from one
    // that answered with null or an empty text.
    auto Value = [&Job](const char *Name) {
        Variant V = Variant(QStringLiteral("?"));
        Job.EventProcDatasetSpisovka(nullptr, QString::fromLatin1(Name), V);
        return V;
    };
    const struct
    {
        const char *Field;
        const char *Sample;
    } Samples[] = {
        {"spis_barcode", "xxxxxxXXXXXXXX"},      {"dokument_barcode", "xxxxxxXXXXXXXX"},
        {"spis_cislo_jednaci", "XX XXX 00000/0000"}, {"spis_spisova_znacka", "XX XXX 00000/0000"},
        {"dokument_cislo_jednaci", "XXX 00000/0000"}, {"spisovka_odpoved_kod", "0000"},
        {"spis_vlastni_kdo_per_id", "1"},         {"spis_id", "0"},
        {"zprava_soubor_id", "0"},                {"spisovka_last_error", ""},
    };
    for (const auto &C : Samples)
        EXPECT_EQ(Value(C.Field).AsString(), QString::fromLatin1(C.Sample)) << C.Field;
    EXPECT_FALSE(Value("jde_o_realna_data_ze_spisovky").AsBoolean());
    EXPECT_EQ(Value("subjekt_jmeno").AsString(), QStringLiteral("Jana"));
    EXPECT_EQ(Value("subjekt_typ_subjektu").AsInteger(), int(tsFyzicka));
    // Consignments, and names in another letter case, have no value.
    EXPECT_TRUE(VarIsNull(Value("zasilka_druh_zasilky")));
    EXPECT_TRUE(VarIsNull(Value("SPIS_ID")));

    // Once a filing has begun, the document part's own values, an owner without id empty.
    TPrintInfoSingle &I = *Job.PrintInfo()->PrintInfoSingle();
    // The flag switches the same fields from samples to the document's own values: "spis_barcode"
    // now gives what is set here, and "spis_vlastni_kdo_per_id" goes from the sample "1" to empty,
    // as no owner was set.
    I.JdeORealnaDataZeSpisovky = true;
    I.SpisBarcode = QStringLiteral("ORK123");
    EXPECT_EQ(Value("spis_barcode").AsString(), QStringLiteral("ORK123"));
    EXPECT_EQ(Value("spis_vlastni_kdo_per_id").AsString(), QString());
    EXPECT_TRUE(Value("jde_o_realna_data_ze_spisovky").AsBoolean());
}

TEST_F(PrintProcessorServer, APrintThatAsksForFilingSaysItCannotBeDone)
{
    // The decision report is filed in the records service, which is not installed here.
    RunJobExpectingError(QStringLiteral("\"osoby/Rozhodnutí o přijetí\" uloz_stream:true zakazat_podpis:true"));
    // The refusal says what could not be done and why, and the job stops before anything is
    // prepared: nothing is printed, exported or handed back as if it had been filed.
    EXPECT_EQ(LastError, QStringLiteral("Nastal nepříjemný problém při vytváření spisu a dokumentu:\r\n\r\n"
                                        "Zakládání dokumentů do spisové služby není v této instalaci k dispozici."));
    // Loading a template would be allowed, since the job may read the report before it learns that
    // filing is impossible. The prefixes cover the steps that prepare or give out a document, and
    // "print" also catches the "print dialog" entries.
    for (const QString &Call : Log.Calls)
        EXPECT_FALSE(Call.startsWith(QStringLiteral("prepare")) || Call.startsWith(QStringLiteral("print")) ||
                     Call.startsWith(QStringLiteral("export")) || Call.startsWith(QStringLiteral("preview")))
            << Call.toStdString();
    EXPECT_TRUE(Module->Streams.isEmpty());
}

} // namespace
