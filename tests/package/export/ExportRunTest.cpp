// The export run on a module frame's component over ten students: the events in their order,
// the CSV file byte for byte, the workbook read back by openpyxl and LibreOffice, the refusals,
// interruptions and failures, and the progress that runs only every 30 ms of the clock.
#include "ExportTestSupport.h"

#include "fixtures/FileSizeLimit.h"
#include "platform/SystemErrors.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>

using namespace ExportTest;

namespace {

class ExportRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VisualTest::PinFontAndFreshCore();
        ASSERT_TRUE(Dir.isValid());
        SetExportTempFolder(Dir.filePath(QStringLiteral("temp")));
    }
    void TearDown() override { SetExportTempFolder(QString()); }

    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    // Executes the component with OK pressed on the output tab.
    bool RunOn(TExportOwner &Owner, int Tab)
    {
        Acts.OnExport([Tab](TDialogExport &D) {
            SelectTab(D, Tab);
            PressOK(D);
        });
        // Before whatever the test looks at afterwards.
        std::rotate(Acts.Acts.rbegin(), Acts.Acts.rbegin() + 1, Acts.Acts.rend());
        return Owner.Export->Execute();
    }

    QTemporaryDir Dir;
    TAnswers Answers;
    TModalActs Acts;
};

// The memo, the progress fields and the buttons as the dialog shows them when the run is over.
struct TAfterRun
{
    QStringList Memo;
    QString Hotovo, Celkem;
    int Position = -1, Max = -1;
    bool OkEnabled = false, InterruptEnabled = true;
};

void KeepAfterRun(TModalActs &Acts, TAfterRun &After)
{
    Acts.OnExport([&After](TDialogExport &D) {
        After.Memo = D.FZpMemoChyby->Lines()->Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        After.Hotovo = D.FZpEditHotovo->Text();
        After.Celkem = D.FZpEditCelkem->Text();
        After.Position = D.FProgressBarExport->Position();
        After.Max = D.FProgressBarExport->MaxValue();
        After.OkEnabled = D.FZpImBtnOK->Enabled();
        After.InterruptEnabled = D.FZpImBtnPrerusit->Enabled();
    });
}

// The rows of a workbook's first sheet as openpyxl reads them (None as "").
QList<QStringList> WorkbookRows(const QString &Path)
{
    const char *Script = R"PY(
import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
import datetime
# Numbers and dates as the format settings write them: what the export had in the cell.
def shown(c):
    if c is None:
        return ''
    if isinstance(c, datetime.datetime):
        return c.strftime('%d.%m.%Y') if c.time() == datetime.time() else c.strftime('%d.%m.%Y %H:%M:%S')
    if isinstance(c, (int, float)):
        return str(int(c)) if float(c).is_integer() else repr(float(c)).replace('.', ',')
    return c
json.dump([[shown(c) for c in row] for row in ws.iter_rows(values_only=True)], sys.stdout)
)PY";
    QList<QStringList> Rows;
    const QByteArray Out = RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), Path});
    for (const auto &Row : QJsonDocument::fromJson(Out).array()) {
        QStringList Cells;
        for (const auto &C : Row.toArray())
            Cells << C.toString();
        Rows << Cells;
    }
    return Rows;
}

const char *cExpectedCSV = "Příjmení;Jméno;Obor;Poznámka\r\n"
                           "Nováková;Jana;Informatika;bez poznámky\r\n"
                           "\"Dvořák; st.\";Petr;Matematika;stipendium\r\n"
                           "\"O\"\"Brien\";Kevin;Fyzika;host\r\n"
                           "?????;Ivan;Chemie;výměnný pobyt\r\n"
                           "Černý;Tomáš;a/b:c;-\r\n"
                           "Šťastná;Eva;Biologie;\"dva\r\nřádky\"\r\n"
                           "Král;Jiří;Historie;{\\rtf}\r\n"
                           "Beneš;Karel;Geografie;..\r\n"
                           "Zeman;Ondřej;Filozofie;\"1,5\"\r\n"
                           "Žák;Lukáš;Informatika;poslední\r\n";

TEST_F(ExportRun, CsvRunsTheEventsInOrderAndWritesWindows1250WithCrLf)
{
    TExportOwner Owner;
    Owner.Export->SetFileName(Path(QStringLiteral("studenti.csv")));
    TAfterRun After;
    KeepAfterRun(Acts, After);
    ASSERT_TRUE(RunOn(Owner, 0));
    EXPECT_EQ(Acts.Cancelled, 0);

    const QByteArray File = ReadAll(Path(QStringLiteral("studenti.csv")));
    EXPECT_EQ(File, ToAnsi(QString::fromUtf8(cExpectedCSV)));
    EXPECT_TRUE(File.startsWith("P\xF8\xED")) << "no byte-order mark";

    // The header is detected once before the dialog shows, then the run.
    QStringList Expected = {"Header 0", "Header 1", "Start", "RowCount", "Header 0", "Header 1"};
    for (int I = 0; I < 10; ++I)
        Expected << QStringList{"StartRecord", "Data 0", "Data 1", "EndRecord", "Next"};
    Expected << "End";
    EXPECT_EQ(Owner.Events, Expected);

    EXPECT_EQ(After.Memo,
              (QStringList{"Export OK!", "Znaky, které kódová stránka 1250 nemá, byly v souboru nahrazeny znakem \"?\": 5"}));
    EXPECT_EQ(After.Hotovo, "10");
    EXPECT_EQ(After.Celkem, "10");
    EXPECT_EQ(After.Position, 10);
    EXPECT_FALSE(After.InterruptEnabled);
    // The dialog closes after the run: what the state line says beyond "Export OK!" comes in a
    // box of its own, or the user would never read it.
    EXPECT_EQ(Answers.Messages,
              QStringList{"Znaky, které kódová stránka 1250 nemá, byly v souboru nahrazeny znakem \"?\": 5"});
    EXPECT_TRUE(Answers.Opened.isEmpty());
}

// An owner may hand over the dataset's fields themselves: the same file from 8-bit and from
// Unicode text fields (a letter outside the code page is "?" either way).
TEST_F(ExportRun, FieldsHandedOverGiveTheFileOfTheirTexts)
{
    for (const TZpFieldType Type : {ftString, ftWideString}) {
        SCOPED_TRACE(int(Type));
        TExportOwner Owner;
        Owner.DS = MakeMemDS({{"Příjmení", Type, 40}, {"Jméno", Type, 40}, {"Obor", Type, 40}, {"Poznámka", Type, 200}});
        for (const TStudent &S : cStudents)
            AddRow(Owner.DS.get(), {Variant(QString::fromUtf8(S.Prijmeni)), Variant(QString::fromUtf8(S.Jmeno)),
                                    Variant(QString::fromUtf8(S.Obor)), Variant(QString::fromUtf8(S.Poznamka))});
        Owner.Export->OnGetPartData = [&Owner](TObject *, int Part) {
            for (const QString &C : cPartColumns[Part])
                Owner.Export->AddFieldToLine(Owner.DS->FieldByName(C));
        };
        const QString File = Path(QStringLiteral("pole.csv"));
        Owner.Export->SetFileName(File);
        TModalActs Local;
        Local.OnExport([](TDialogExport &D) { PressOK(D); });
        ASSERT_TRUE(Owner.Export->Execute());
        EXPECT_EQ(ReadAll(File), ToAnsi(QString::fromUtf8(cExpectedCSV)));
    }
}

// A file of several of the run's write blocks (each handed to the disk as the next is made) is
// the whole file, its blocks in order.
TEST_F(ExportRun, AFileOfManyBlocksIsWrittenWhole)
{
    constexpr int cRepeats = 10000; // 100,000 records, about 3 MB
    TExportOwner Owner(10 * cRepeats);
    const QString File = Path(QStringLiteral("velky.csv"));
    Owner.Export->SetFileName(File);
    TModalActs Local;
    Local.OnExport([](TDialogExport &D) { PressOK(D); });
    ASSERT_TRUE(Owner.Export->Execute());
    const QByteArray Whole = ToAnsi(QString::fromUtf8(cExpectedCSV));
    const qsizetype HeaderEnd = Whole.indexOf("\r\n") + 2;
    const QByteArray Expected = Whole.left(HeaderEnd) + Whole.mid(HeaderEnd).repeated(cRepeats);
    const QByteArray Written = ReadAll(File);
    ASSERT_GT(Written.size(), 2 << 20);
    EXPECT_EQ(Written.size(), Expected.size());
    EXPECT_TRUE(Written == Expected);
}

// How the owner writes its records: without header events, through OnGetData, with an empty
// record, with an end-of-data test.
TEST_F(ExportRun, TheOwnersWaysOfWritingGiveTheirLines)
{
    const struct
    {
        const char *Name;
        std::function<void(TExportOwner &)> Setup;
        QStringList Lines;   // the file's lines, CR LF after each
        QStringList Events;  // the run's events after RowCount and the header, before End
        QString Hotovo;
    } Cases[] = {
        {"no header events: an empty first line",
         [](TExportOwner &O) { O.Export->OnGetPartHeader = nullptr; },
         {"", "Nováková;Jana;Informatika;bez poznámky", "\"Dvořák; st.\";Petr;Matematika;stipendium"}, {}, "2"},
        {"whole records through OnGetData: no separator before the first field",
         [](TExportOwner &O) {
             O.Export->OnGetPartData = nullptr;
             O.Export->OnGetData = [&O](TObject *) {
                 O.Export->AddFieldToLine(O.DS->FieldByName(QStringLiteral("Jméno"))->AsString());
                 O.Export->AddFieldToLine(O.DS->FieldByName(QStringLiteral("Obor"))->AsString());
             };
         },
         {"Příjmení;Jméno;Obor;Poznámka", "Jana;Informatika", "Petr;Matematika"}, {}, "2"},
        {"an empty record writes nothing but counts",
         [](TExportOwner &O) { O.EmptyRecords = {1}; },
         {"Příjmení;Jméno;Obor;Poznámka", "\"Dvořák; st.\";Petr;Matematika;stipendium"}, {}, "2"},
        {"raw text through Write and WriteLn",
         [](TExportOwner &O) {
             O.Export->OnGetPartData = [&O](TObject *, int Part) {
                 if (Part == 0)
                     O.Export->Write(QStringLiteral("x;\"y"));
                 else
                     O.Export->WriteLn(QStringLiteral("z"));
             };
         },
         {"Příjmení;Jméno;Obor;Poznámka", "x;\"yz", "x;\"yz"}, {}, "2"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TExportOwner Owner(2);
        C.Setup(Owner);
        const QString File = Path(QStringLiteral("radky.csv"));
        Owner.Export->SetFileName(File);
        TAfterRun After;
        TModalActs Local;
        Local.OnExport([](TDialogExport &D) { PressOK(D); });
        KeepAfterRun(Local, After);
        ASSERT_TRUE(Owner.Export->Execute());
        EXPECT_EQ(ReadAll(File), ToAnsi(C.Lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        EXPECT_EQ(After.Hotovo, C.Hotovo);
    }
}

TEST_F(ExportRun, TheEndOfDataTestEndsTheRun)
{
    const struct
    {
        const char *Name;
        int RowCount;
        bool HandlerReads; // false: the handler does nothing
        int Lines, Max;
    } Cases[] = {
        {"a handler that does nothing ends at once", -1, false, 1, 0},
        {"the data ends before the count", 25, true, 11, 10},
        {"the count ends before the data", 4, true, 5, 4},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TExportOwner Owner;
        Owner.RowCount = C.RowCount;
        Owner.Export->OnExportEOF = [&Owner, &C](TObject *, bool &IsEOF) {
            Owner.Events << QStringLiteral("EOF");
            if (C.HandlerReads)
                IsEOF = Owner.DS->Eof();
        };
        const QString File = Path(QStringLiteral("eof.csv"));
        Owner.Export->SetFileName(File);
        TAfterRun After;
        TModalActs Local;
        Local.OnExport([](TDialogExport &D) { PressOK(D); });
        KeepAfterRun(Local, After);
        ASSERT_TRUE(Owner.Export->Execute());
        EXPECT_EQ(ReadAll(File).count("\r\n") - ReadAll(File).count("\"dva\r\n"), C.Lines);
        EXPECT_EQ(After.Max, C.Max);
        EXPECT_EQ(Owner.Events.count(QStringLiteral("StartRecord")), C.Lines - 1);
        EXPECT_EQ(Owner.Events.last(), QStringLiteral("End"));
        if (!C.HandlerReads) {
            EXPECT_EQ(Owner.Events.mid(2), (QStringList{"Start", "RowCount", "Header 0", "Header 1", "EOF", "End"}));
        }
    }
}

// The interrupt button pressed while record 5 is written: records 1 to 5 stay (the workbook: the
// header and five rows), the memo says so and the dialog stays open with its buttons back.
TEST_F(ExportRun, AnInterruptAfterRecordFiveKeepsFiveRecords)
{
    for (const int Tab : {0, 1}) {
        SCOPED_TRACE(Tab == 0 ? "CSV" : "workbook");
        TExportOwner Owner;
        const QString File = Path(QStringLiteral("preruseno.csv"));
        Owner.Export->SetFileName(File);
        Owner.AfterRecord = [&Owner](int RecNo) {
            if (RecNo == 5)
                Owner.Export->Dlg()->FZpImBtnPrerusit->Press();
        };
        TAfterRun After;
        TModalActs Local;
        Local.OnExport([Tab](TDialogExport &D) {
            SelectTab(D, Tab);
            PressOK(D);
        });
        KeepAfterRun(Local, After);
        EXPECT_FALSE(Owner.Export->Execute());
        EXPECT_EQ(Local.Cancelled, 1) << "the dialog stayed open";
        EXPECT_EQ(After.Memo.mid(0, 2), (QStringList{"-------------------", "Export byl přerušen!"}));
        EXPECT_TRUE(After.OkEnabled);
        EXPECT_FALSE(After.InterruptEnabled);
        EXPECT_EQ(Owner.Events.count(QStringLiteral("Next")), 4);
        EXPECT_EQ(Owner.Events.last(), QStringLiteral("End"));
        if (Tab == 0) {
            const QString Text = QString::fromUtf8(cExpectedCSV);
            const qsizetype Cut = Text.indexOf(QStringLiteral("Šťastná"));
            EXPECT_EQ(ReadAll(File), ToAnsi(Text.left(Cut)));
        } else {
            ASSERT_EQ(Answers.Opened.size(), 1);
            const QList<QStringList> Rows = WorkbookRows(Answers.Opened[0]);
            ASSERT_EQ(Rows.size(), 6);
            EXPECT_EQ(Rows[0], (QStringList{"Prijmeni", "Jmeno", "Obor", "Poznamka"}));
            EXPECT_EQ(Rows[5], StudentRow(4));
        }
    }
}

// Without a folder set for workbooks (as the program runs), a workbook goes where the export's
// files go, the CSV file's folder, and stays there; with no program to open it, the message names
// the file.
TEST_F(ExportRun, AWorkbookIsKeptBesideTheExportsFilesAndNamedWhenNothingOpensIt)
{
    SetExportTempFolder(QString());
    ASSERT_TRUE(QDir().mkpath(Path(QStringLiteral("vystupy"))));
    Answers.OpenSucceeds = false;
    TExportOwner Owner;
    Owner.Export->SetFileName(Path(QStringLiteral("vystupy/studenti.csv")));
    ASSERT_TRUE(RunOn(Owner, 1));
    ASSERT_EQ(Answers.Opened.size(), 1);
    const QString Book = Answers.Opened[0];
    EXPECT_EQ(QFileInfo(Book).absolutePath(), Path(QStringLiteral("vystupy"))) << Book.toStdString();
    EXPECT_TRUE(QFileInfo(Book).isFile());
    ASSERT_FALSE(Answers.Messages.isEmpty());
    EXPECT_TRUE(Answers.Messages.last().contains(QDir::toNativeSeparators(Book))) << Answers.Messages.last().toStdString();
}

// The workbook: row 1 the folded header, the values as they are (a letter outside the ANSI code
// page kept, a line break as the cell's line break), read back by openpyxl and by LibreOffice.
TEST_F(ExportRun, TheWorkbookReadsBackEqual)
{
    TExportOwner Owner;
    ASSERT_TRUE(RunOn(Owner, 1));
    ASSERT_EQ(Answers.Opened.size(), 1);
    const QString Book = Answers.Opened[0];
    EXPECT_TRUE(Book.startsWith(Path(QStringLiteral("temp/ZpDlgExportStudenti_20250305_093015"))))
        << Book.toStdString();
    EXPECT_TRUE(Book.endsWith(QStringLiteral(".xlsx")));
    // A cell's line break is a line feed.
    QList<QStringList> Expected = {{"Prijmeni", "Jmeno", "Obor", "Poznamka"}};
    for (int I = 0; I < 10; ++I)
        Expected << StudentRow(I).replaceInStrings(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(WorkbookRows(Book), Expected);
    EXPECT_EQ(Expected[4][0], QStringLiteral("Жуков"));

    // LibreOffice's own reading, as CSV (";", UTF-8), read with Python's csv module.
    QTemporaryDir Profile;
    const QString Out = Path(QStringLiteral("lo"));
    RunProgram(QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile.path()).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"),
         QStringLiteral("--outdir"), Out, Book},
        240000);
    const QString Csv = Out + u'/' + QFileInfo(Book).completeBaseName() + QStringLiteral(".csv");
    const char *Script = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    json.dump(list(csv.reader(f, delimiter=';')), sys.stdout)
)PY";
    QList<QStringList> Read;
    for (const auto &Row : QJsonDocument::fromJson(RunProgram("/usr/bin/python3", {"-c", Script, Csv})).array()) {
        QStringList Cells;
        for (const auto &C : Row.toArray())
            Cells << C.toString();
        Read << Cells;
    }
    // Zeman's "1,5" is a number in the sheet: LibreOffice writes it as its English settings do.
    Expected[9][3] = QStringLiteral("1.5");
    EXPECT_EQ(Read, Expected);
}

// A cell's text that is a number or a date as the Czech settings write them becomes that number
// or date in the sheet, as the spreadsheet program makes them of typed-in text; anything that
// would lose a digit or is no real date stays text, and so do the column names.
TEST(ExportWorkbook, NumbersAndDatesBecomeTheSheetsNumbersAndDates)
{
    VisualTest::PinFontAndFreshCore();
    const struct
    {
        const char *Text, *Read;
    } Cases[] = {
        {"2", "n:2.0"},
        {"-1,25", "n:-1.25"},
        {"0,5", "n:0.5"},
        {"0", "n:0.0"},
        {"1\u00a0234,5", "n:1234.5"},
        {"123456789012345", "n:123456789012345.0"},
        {"31.12.1999", "d:1999-12-31 00:00:00"},
        {"1.2.2001 9:05:00", "d:2001-02-01 09:05:00"},
        {"01.02.2001 23:59", "d:2001-02-01 23:59:00"},
        // Texts: a code with its leading zeros, more digits than the sheet keeps, a blank or a
        // dot where the settings have other separators, no real day, a day before the sheet's
        // calendar, a time alone, a birth number, words.
        {"007", "s:007"},
        {"00,5", "s:00,5"},
        {"1234567890123456", "s:1234567890123456"},
        {"1 234", "s:1 234"},
        {"777\u00a012", "s:777\u00a012"},
        {"1.5", "s:1.5"},
        {"1,", "s:1,"},
        {"-", "s:-"},
        {"1,5e3", "s:1,5e3"},
        {"29.02.2001", "s:29.02.2001"},
        {"31.12.1899", "s:31.12.1899"},
        {"1.2.2001 24:00", "s:1.2.2001 24:00"},
        {"12:30", "s:12:30"},
        {"900101/1234", "s:900101/1234"},
        {"Příjmení", "s:Příjmení"},
    };
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Name = Dir.filePath(QStringLiteral("typy.xlsx"));
    std::vector<QStringList> Rows(1, QStringList{QStringLiteral("2024"), QStringLiteral("31.12.1999")});
    for (const auto &C : Cases)
        Rows.push_back({QString::fromUtf8(C.Text), QString::fromUtf8(C.Text)});
    {
        TZpExportWorkbook Book;
        ASSERT_TRUE(Book.Create(Name)) << Book.Error().toStdString();
        ASSERT_TRUE(Book.AddSheet());
        Book.WriteRows(Rows);
        ASSERT_TRUE(Book.Close()) << Book.Error().toStdString();
    }
    const char *Script = R"PY(
import datetime, json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def typed(c):
    v = c.value
    if isinstance(v, datetime.datetime):
        return 'd:' + v.strftime('%Y-%m-%d %H:%M:%S') + '|' + c.number_format
    if isinstance(v, (int, float)):
        return 'n:' + repr(float(v))
    return 's:' + v
json.dump([[typed(c) for c in row] for row in ws.iter_rows()], sys.stdout)
)PY";
    const QJsonArray Read = QJsonDocument::fromJson(RunProgram(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Script), Name})).array();
    ASSERT_EQ(Read.size(), qsizetype(std::size(Cases)) + 1);
    EXPECT_EQ(Read[0].toArray()[0].toString(), QStringLiteral("s:2024"));
    EXPECT_EQ(Read[0].toArray()[1].toString(), QStringLiteral("s:31.12.1999"));
    for (std::size_t I = 0; I < std::size(Cases); ++I) {
        SCOPED_TRACE(Cases[I].Text);
        const QString Got = Read[qsizetype(I) + 1].toArray()[0].toString();
        const QString Want = QString::fromUtf8(Cases[I].Read);
        // A date's cell shows it in the day's order of the settings.
        if (Want.startsWith(QLatin1String("d:")))
            EXPECT_EQ(Got, Want + (Want.endsWith(QLatin1String("00:00:00")) ? QStringLiteral("|dd.mm.yyyy")
                                                                            : QStringLiteral("|dd.mm.yyyy hh:mm:ss")));
        else
            EXPECT_EQ(Got, Want);
    }
}

TEST_F(ExportRun, TheWorkbookTakesAtMost65530Records)
{
    for (const int Count : {65531, 65530}) {
        SCOPED_TRACE(Count);
        TExportOwner Owner(1);
        Owner.RowCount = Count;
        Answers.Opened.clear();
        Answers.Messages.clear();
        TModalActs Local;
        Local.OnExport([](TDialogExport &D) {
            SelectTab(D, 1);
            PressOK(D);
        });
        const bool Closed = Owner.Export->Execute();
        ASSERT_EQ(Answers.Opened.size(), 1);
        const QByteArray Dimension = RunProgram(
            "/usr/bin/python3",
            {"-c", "import re,sys,zipfile; print(re.search(r'<dimension ref=\"([^\"]*)\"', "
                   "zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()).group(1))",
             Answers.Opened[0]});
        if (Count == 65531) {
            EXPECT_FALSE(Closed);
            EXPECT_EQ(Answers.Messages, QStringList{"Příliš mnoho dat!"});
            EXPECT_EQ(Owner.Events.mid(2), (QStringList{"Start", "RowCount", "End"}));
            EXPECT_EQ(Dimension.trimmed(), "A1") << "an empty workbook";
        } else {
            EXPECT_TRUE(Closed);
            EXPECT_TRUE(Answers.Messages.isEmpty());
            EXPECT_EQ(Dimension.trimmed(), "A1:D65531");
        }
    }
}

TEST_F(ExportRun, RefusalsLeaveTheDialogOpenWithoutEvents)
{
    const struct
    {
        const char *Name;
        std::function<void(TExportOwner &, TDialogExport &)> Act;
        QStringList Messages;
    } Cases[] = {
        {"nothing chosen",
         [](TExportOwner &, TDialogExport &D) {
             D.FZpRadioButtonCSVVybrane->SetCheckedPlain(true);
             D.ZpRadioButtonExportovatCoClick(D.FZpRadioButtonCSVVybrane);
             for (int I = 0; I < 2; ++I)
                 D.FZpCheckListBoxCSVSkupiny->SetChecked(I, false);
             D.ZpCheckListBoxCSVSkupinyChange(D.FZpCheckListBoxCSVSkupiny);
             EXPECT_FALSE(D.FZpImBtnOK->Enabled());
             // Enter on the default button still reaches the run.
             D.SetModalResult(mrOk);
             D.ZpImBtnOKClick(D.FZpImBtnOK);
         },
         {"Jestliže nechcete nic exportovat, stiskněte tlačítko \"Zrušit\"."}},
        {"the save dialog cancelled", [](TExportOwner &, TDialogExport &D) { PressOK(D); }, {}},
        {"no folder for the workbook",
         [this](TExportOwner &, TDialogExport &D) {
             QFile Blocker(Path(QStringLiteral("soubor")));
             ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
             SetExportTempFolder(Path(QStringLiteral("soubor/temp")));
             SelectTab(D, 1);
             PressOK(D);
         },
         {"Nepodařilo se spojit s programem Excel!\nAdresář \"" + Path(QStringLiteral("soubor/temp/")) +
          "\" nelze vytvořit: " + SystemErrorText(ENOTDIR)}},
        {"no output folder for the RTF files",
         [](TExportOwner &O, TDialogExport &D) {
             O.Export->SetTemplateFromDB(false);
             SelectTab(D, 2);
             D.FZpRadioButtonRTFSablonaFile->SetCheckedPlain(true);
             D.ZpRadioButtonRTFSablonaSrcChange(nullptr);
             PressOK(D);
         },
         {"Není zadán výstupní adresář!"}},
    };
    const QString Template = Path(QStringLiteral("sablona.rtf"));
    QFile T(Template);
    ASSERT_TRUE(T.open(QIODevice::WriteOnly));
    T.write("{\\rtf1 [prijmeni]}");
    T.close();
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TExportOwner Owner;
        Owner.Export->SetTemplateFileName(Template);
        Answers.Messages.clear();
        TModalActs Local;
        bool StayedOpen = false;
        Local.OnExport([&](TDialogExport &D) {
            C.Act(Owner, D);
            StayedOpen = D.ModalResult() == mrNone;
        });
        EXPECT_FALSE(Owner.Export->Execute());
        EXPECT_TRUE(StayedOpen);
        EXPECT_EQ(Answers.Messages, C.Messages);
        EXPECT_FALSE(Owner.Events.contains(QStringLiteral("Start")));
        SetExportTempFolder(Path(QStringLiteral("temp")));
    }
}

// An owner event that fails: its message is shown, OnEnd still runs, the dialog stays open and
// the file that was there before is left as it was.
TEST_F(ExportRun, AFailingEventIsShownAndLeavesTheOldFile)
{
    TExportOwner Owner;
    const QString File = Path(QStringLiteral("stary.csv"));
    QFile Old(File);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("stary obsah\r\n");
    Old.close();
    Owner.Export->SetFileName(File);
    Owner.AfterRecord = [](int RecNo) {
        if (RecNo == 4)
            throw Exception(QStringLiteral("Záznam 4 nelze přečíst."));
    };
    TAfterRun After;
    Acts.OnExport([](TDialogExport &D) { PressOK(D); });
    KeepAfterRun(Acts, After);
    EXPECT_FALSE(Owner.Export->Execute());
    EXPECT_EQ(Answers.Messages, QStringList{"Záznam 4 nelze přečíst."});
    EXPECT_EQ(Owner.Events.last(), QStringLiteral("End"));
    EXPECT_EQ(ReadAll(File), QByteArray("stary obsah\r\n"));
    EXPECT_TRUE(After.OkEnabled);
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"stary.csv"}) << "no file left behind";
}

// A write that fails half-way (a full disk; here a file size limit): the CSV file that was there
// stays as it was, no workbook is left for the desktop to open, and the message says why.
TEST_F(ExportRun, ACsvFileThatCannotBeWrittenWholeKeepsTheOldOneAndSaysWhy)
{
    const QString File = Path(QStringLiteral("stary.csv"));
    QFile Old(File);
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("stary obsah\r\n");
    Old.close();
    {
        TExportOwner Owner;
        Owner.Export->SetFileName(File);
        Acts.OnExport([](TDialogExport &D) { PressOK(D); });
        TAfterRun After;
        KeepAfterRun(Acts, After);
        bool Done = true;
        {
            TFileSizeLimit Limit(64);
            Done = Owner.Export->Execute();
        }
        EXPECT_FALSE(After.Memo.contains(QStringLiteral("Export OK!"))) << After.Memo.join(u'|').toStdString();
        EXPECT_EQ(After.Memo.value(After.Memo.size() - 1), Answers.Messages.value(0));
        EXPECT_FALSE(Done);
        ASSERT_EQ(Answers.Messages.size(), 1);
        EXPECT_EQ(Answers.Messages[0],
                  QStringLiteral("Soubor \"%1\" nelze zapsat: %2").arg(File, SystemErrorText(EFBIG)));
        EXPECT_EQ(ReadAll(File), QByteArray("stary obsah\r\n"));
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{"stary.csv"}) << "no file left behind";
    }
}

TEST_F(ExportRun, AWorkbookThatCannotBeWrittenWholeIsNotLeftHalfWritten)
{
    {
        TExportOwner Owner;
        TAfterRun After;
        KeepAfterRun(Acts, After);
        bool Done = true;
        {
            TFileSizeLimit Limit(1024);
            Done = RunOn(Owner, 1);
        }
        EXPECT_FALSE(After.Memo.contains(QStringLiteral("Export OK!"))) << After.Memo.join(u'|').toStdString();
        EXPECT_EQ(After.Memo.value(After.Memo.size() - 1), Answers.Messages.value(0));
        EXPECT_FALSE(Done);
        ASSERT_EQ(Answers.Messages.size(), 1) << Answers.Messages.join(u'|').toStdString();
        EXPECT_TRUE(Answers.Messages[0].startsWith(QStringLiteral("Sešit \"") + Path(QStringLiteral("temp/"))))
            << Answers.Messages[0].toStdString();
        EXPECT_TRUE(Answers.Messages[0].endsWith(SystemErrorText(EFBIG))) << Answers.Messages[0].toStdString();
        EXPECT_TRUE(Answers.Opened.isEmpty());
        EXPECT_EQ(QDir(Path(QStringLiteral("temp"))).entryList(QDir::Files), QStringList()) << "no half a workbook";
    }
}

// A workbook that no program on the desktop opens is not lost without a word: the user is told
// where it lies, and it is there whole.
TEST_F(ExportRun, AWorkbookNoProgramOpensIsShownWhereItLies)
{
    TExportOwner Owner;
    Answers.OpenSucceeds = false;
    EXPECT_TRUE(RunOn(Owner, 1));
    ASSERT_EQ(Answers.Opened.size(), 1);
    const QString Book = Answers.Opened[0];
    ASSERT_EQ(Answers.Messages.size(), 1) << Answers.Messages.join(u'|').toStdString();
    EXPECT_TRUE(Answers.Messages[0].startsWith(QStringLiteral("Sešit se nepodařilo otevřít")))
        << Answers.Messages[0].toStdString();
    EXPECT_TRUE(Answers.Messages[0].contains(QStringLiteral("\"") + Book + QStringLiteral("\"")))
        << Answers.Messages[0].toStdString();
    EXPECT_EQ(WorkbookRows(Book).size(), 11);
}

// Without a file name the save dialog asks; its name becomes the component's.
TEST_F(ExportRun, TheSaveDialogNamesTheFile)
{
    TExportOwner Owner;
    Answers.SaveAs = Path(QStringLiteral("vystup"));
    ASSERT_TRUE(RunOn(Owner, 0));
    EXPECT_EQ(Owner.Export->FileName(), Path(QStringLiteral("vystup.csv")));
    EXPECT_EQ(ReadAll(Path(QStringLiteral("vystup.csv"))), ToAnsi(QString::fromUtf8(cExpectedCSV)));
    EXPECT_TRUE(Answers.Asked.first().startsWith(QStringLiteral("save: CSV soubory (*.csv)|*.csv")));
}

// A file that cannot be created: the message says why in the program's language, nothing is
// left behind, and the dialog stays open for another name.
TEST_F(ExportRun, AFileThatCannotBeCreatedSaysWhyInCzech)
{
    ASSERT_TRUE(QDir(Dir.path()).mkdir(QStringLiteral("slozka")));
    QFile Blocker(Path(QStringLiteral("soubor")));
    ASSERT_TRUE(Blocker.open(QIODevice::WriteOnly));
    Blocker.close();
    const struct
    {
        const char *Name;
        QString File;
        QString Why;
    } Cases[] = {
        {"a name longer than the system takes", Path(QString(200, u'č') + QStringLiteral(".csv")),
         QStringLiteral("název souboru nebo cesta je příliš dlouhá")},
        {"a folder that does not exist", Path(QStringLiteral("neni/studenti.csv")),
         QStringLiteral("adresář \"%1\" neexistuje").arg(Path(QStringLiteral("neni")))},
        {"a file where a folder should be", Path(QStringLiteral("soubor/studenti.csv")),
         QStringLiteral("část cesty není adresář")},
        {"a folder of the name", Path(QStringLiteral("slozka")), QStringLiteral("jde o adresář, ne o soubor")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        TExportOwner Owner;
        Owner.Export->SetFileName(C.File);
        Answers.Messages.clear();
        TModalActs Local;
        bool StayedOpen = false;
        Local.OnExport([&](TDialogExport &D) {
            PressOK(D);
            StayedOpen = D.ModalResult() == mrNone;
        });
        EXPECT_FALSE(Owner.Export->Execute());
        EXPECT_TRUE(StayedOpen);
        EXPECT_EQ(Answers.Messages, QStringList{QStringLiteral("Soubor \"%1\" nelze vytvořit: %2").arg(C.File, C.Why)});
        QStringList Left = QDir(Dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        Left.removeAll(QStringLiteral("temp"));
        EXPECT_EQ(Left, (QStringList{"slozka", "soubor"})) << "nothing left behind";
        EXPECT_TRUE(QDir(Path(QStringLiteral("slozka"))).isEmpty());
    }
}

// A name typed without a folder goes to the folder the save dialog opens in, not the program's
// working folder, and the edit then shows the whole path; a name chosen in the dialog makes its
// folder the one for the next name typed. "~" is the home folder.
TEST_F(ExportRun, ANameWithoutAFolderGoesWhereTheSaveDialogLooks)
{
    const QString Documents = Path(QStringLiteral("dokumenty"));
    const QString Chosen = Path(QStringLiteral("jinam"));
    ASSERT_TRUE(QDir().mkpath(Documents));
    ASSERT_TRUE(QDir().mkpath(Chosen));
    const QString WorkingFolder = QDir::currentPath();
    {
        TExportOwner Owner;
        Owner.Export->SetFileName(QStringLiteral("studenti.csv"));
        QString Shown;
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            D.FSaveDialog->InitialDir = Documents;
            PressOK(D);
            Shown = D.FZpButtonEditCSVFileName->Text();
        });
        ASSERT_TRUE(Owner.Export->Execute());
        const QString Expected = Documents + QStringLiteral("/studenti.csv");
        EXPECT_EQ(ReadAll(Expected), ToAnsi(QString::fromUtf8(cExpectedCSV)));
        EXPECT_FALSE(QFileInfo::exists(WorkingFolder + QStringLiteral("/studenti.csv")));
        EXPECT_EQ(Shown, Expected);
        EXPECT_EQ(Owner.Export->FileName(), Expected);
    }
    {
        TExportOwner Owner;
        Answers.SaveAs = Chosen + QStringLiteral("/prvni.csv");
        TModalActs Local;
        Local.OnExport([&](TDialogExport &D) {
            D.FSaveDialog->InitialDir = Documents;
            PressOK(D);
            // The second run in the same dialog: a bare name after a chosen one.
            D.SetModalResult(mrNone);
            D.Parent()->SetFileName(QStringLiteral("druhy.csv"));
            PressOK(D);
        });
        ASSERT_TRUE(Owner.Export->Execute());
        EXPECT_TRUE(QFileInfo::exists(Chosen + QStringLiteral("/prvni.csv")));
        EXPECT_TRUE(QFileInfo::exists(Chosen + QStringLiteral("/druhy.csv")));
    }
    TExportOwner Owner;
    TModalActs Local;
    Local.OnExport([&](TDialogExport &D) {
        EXPECT_EQ(D.UserFileName(QStringLiteral("~/a.csv")), QDir::homePath() + QStringLiteral("/a.csv"));
        EXPECT_EQ(D.UserFileName(QStringLiteral("/tmp/a.csv")), QStringLiteral("/tmp/a.csv"));
    });
    Owner.Export->Execute();
}

// The progress fields and the messages run when 30 ms have passed on the clock, and the last
// record is shown exactly.
TEST_F(ExportRun, TheProgressRunsEvery30Milliseconds)
{
    TExportOwner Owner(100);
    Owner.ClockStepMs = 10;
    Owner.Export->SetFileName(Path(QStringLiteral("sto.csv")));
    QStringList Shown;
    Owner.Export->OnStartRecord = [&](TObject *) {
        const QString Now = Owner.Export->Dlg()->FZpEditHotovo->Text();
        if (Shown.isEmpty() || Shown.last() != Now)
            Shown << Now;
    };
    TAfterRun After;
    KeepAfterRun(Acts, After);
    ASSERT_TRUE(RunOn(Owner, 0));
    QStringList Expected;
    for (int I = 1; I <= 100; I += 3)
        Expected << QString::number(I);
    EXPECT_EQ(Shown, Expected);
    EXPECT_EQ(After.Hotovo, "100");
}

} // namespace
