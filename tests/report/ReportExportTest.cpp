// The exports of a prepared report, each read back by an outside reader: the PDF by PDFium (its
// texts) and PoDoFo (its structure, the embedded fonts, the document information), the workbook
// by openpyxl, the spreadsheet and the RTF by LibreOffice; CSV and HTML byte for byte or by
// content. Also printing on a PDF-file printer, and files written whole or not at all.
#include "ReportTestSupport.h"

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "report/ReportExport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPdfDocument>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <podofo/podofo.h>

using namespace ReportTest;

namespace {

// Runs an outside program and returns its standard output. One that cannot be started or runs too
// long records a failure and gives an empty result, so the caller's comparison fails as well
// instead of the test hanging.
QByteArray RunTool(const QString &Program, const QStringList &Args, int TimeoutMs = 60000)
{
    QProcess P;
    P.start(Program, Args);
    if (!P.waitForFinished(TimeoutMs)) {
        P.kill();
        // Waits until the killed process has really ended, because P is destroyed on return and
        // must not go while its process is running.
        P.waitForFinished();
        ADD_FAILURE() << Program.toStdString() << " did not finish";
        return {};
    }
    // A bad exit code is recorded with the program's error text, and the output is still returned.
    // A fatal assertion is not possible in a function that returns a value.
    EXPECT_EQ(P.exitCode(), 0) << Program.toStdString() << ": " << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

// Expects an array of arrays of strings. A cell that is not a string would turn into an empty
// text, so the scripts below convert numbers first; unreadable JSON gives no rows at all.
QList<QStringList> JsonRows(const QByteArray &Json)
{
    QList<QStringList> Rows;
    for (const auto &Row : QJsonDocument::fromJson(Json).array()) {
        QStringList Cells;
        for (const auto &C : Row.toArray())
            Cells << C.toString();
        Rows << Cells;
    }
    return Rows;
}

// The students' report prepared: 50 rows on three pages.
struct TPrepared
{
    // Declared before Report, so the data exists when the constructor prepares the report and is
    // still there when Report is destroyed.
    TStudents Students{50};
    TfrxReport Report;
    TPrepared()
    {
        LoadTemplate(Report, StudentListTemplate());
        EXPECT_TRUE(Report.PrepareReport());
        // Non-fatal, because a constructor cannot contain a fatal assertion. The page indexes used
        // by the tests depend on these three pages.
        EXPECT_EQ(Report.PreparedPagesCount(), 3);
    }

    // Runs a filter into memory and returns all its bytes. Out ends with this call, so a filter
    // that is used again needs a new Stream first.
    QByteArray Export(TfrxCustomExportFilter &Filter)
    {
        TMemoryStream Out;
        // Fills the stream beforehand, so an export that merely wrote on would leave this text in
        // its result.
        Out.WriteBytes("stale bytes that the export must drop");
        Filter.Stream = &Out;
        EXPECT_TRUE(Report.Export(&Filter));
        // Reading starts at the current position, so the stream goes back to its start first.
        Out.SetPosition(0);
        return Out.ReadBytes(Out.Size());
    }
};

// The rows the grid exports give for the students' report (columns at 10, 75 and 105 mm).
QList<QStringList> ExpectedGrid()
{
    QList<QStringList> Rows;
    // The 50 rows as they fall on the pages: 18 + 21 + 11. The first page also holds the title and
    // the last one the total.
    const int PerPage[] = {18, 21, 11};
    int Row = 0;
    for (int P = 0; P < 3; ++P) {
        if (P == 0)
            Rows << QStringList{QStringLiteral("Seznam studentů")};
        // Cells stand for columns, so the gap at 75 mm needs an empty cell here, while the page
        // sum in the footer fills that same column. Empty cells at the end of a row are left out.
        Rows << QStringList{QStringLiteral("Příjmení"), QString(), QStringLiteral("Částka")};
        // The sum starts anew on each page, but Row runs on. The amount of a row is its number, so
        // page one gives 1 + ... + 18 = 171, and the pages together 171 + 609 + 495 = 1275.
        int Sum = 0;
        for (int I = 0; I < PerPage[P]; ++I, ++Row) {
            Rows << QStringList{QStringLiteral("%1. %2").arg(Row + 1).arg(StudentName(Row)), QString(), QString::number(Row + 1)};
            Sum += Row + 1;
        }
        if (P == 2)
            Rows << QStringList{QStringLiteral("Celkem: 1275")};
        Rows << QStringList{QStringLiteral("Strana %1 z 3").arg(P + 1), QStringLiteral("Součet strany: %1").arg(Sum)};
    }
    return Rows;
}

// Page counts from zero. The document reads through the buffer, so the buffer is declared first
// and destroyed last.
QString PdfText(const QByteArray &Pdf, int Page)
{
    QBuffer Buffer;
    Buffer.setData(Pdf);
    Buffer.open(QIODevice::ReadOnly);
    QPdfDocument Doc;
    Doc.load(&Buffer);
    EXPECT_EQ(Doc.status(), QPdfDocument::Status::Ready);
    return Doc.getAllText(Page).text();
}

// The status is not checked here: a file that cannot be read has no pages, and the callers compare
// with a number above zero.
int PdfPages(const QByteArray &Pdf)
{
    QBuffer Buffer;
    Buffer.setData(Pdf);
    Buffer.open(QIODevice::ReadOnly);
    QPdfDocument Doc;
    Doc.load(&Buffer);
    return Doc.pageCount();
}

} // namespace

TEST(ReportExport, PdfHasThePagesTextsEmbeddedFontsAndDocumentInformation)
{
    TPrepared R;
    TfrxPDFExport Pdf;
    Pdf.Title = QStringLiteral("Seznam studentů");
    Pdf.Subject = QStringLiteral("PDF export");
    Pdf.Author = QStringLiteral("Zephro");
    Pdf.Creator = QStringLiteral("Zephro");
    const QByteArray Bytes = R.Export(Pdf);
    ASSERT_TRUE(Bytes.startsWith("%PDF-1.4")) << Bytes.left(16).toStdString();
    EXPECT_FALSE(Bytes.contains("stale bytes"));
    ASSERT_EQ(PdfPages(Bytes), 3);
    const QString First = PdfText(Bytes, 0);
    // Heading, column titles, the first and the last row and the footer together show that page
    // one holds exactly its 18 rows and that accented letters can be extracted as text.
    for (const QString &T : {QStringLiteral("Seznam studentů"), QStringLiteral("Příjmení"), QStringLiteral("1. Nováková 1"),
                             QStringLiteral("18. Šťastná 18"), QStringLiteral("Strana 1 z 3"), QStringLiteral("Součet strany: 171")})
        EXPECT_TRUE(First.contains(T)) << T.toStdString() << " in " << First.toStdString();
    EXPECT_TRUE(PdfText(Bytes, 2).contains(QStringLiteral("Celkem: 1275")));
    EXPECT_FALSE(PdfText(Bytes, 1).contains(QStringLiteral("Seznam studentů"))) << "the title on the first page only";

    // PoDoFo: pages of A5 size, every font embedded, the document information.
    PoDoFo::PdfMemDocument Doc;
    Doc.LoadFromBuffer(Bytes.constData(), Bytes.size());
    ASSERT_EQ(Doc.GetPageCount(), 3);
    const PoDoFo::PdfRect Media = Doc.GetPage(0)->GetMediaBox();
    // Page sizes are in points, 72 to the inch: 148 mm gives about 419.5 and 210 mm about 595.3.
    // The tolerance of one point allows for a rounded page box.
    EXPECT_NEAR(Media.GetWidth(), 148 / 25.4 * 72, 1.0);
    EXPECT_NEAR(Media.GetHeight(), 210 / 25.4 * 72, 1.0);
    // Counts the font descriptors among all objects, and those that carry a font file. The key
    // differs with the kind of font, so any of the three is accepted.
    int Descriptors = 0, Embedded = 0;
    for (auto It = Doc.GetObjects().begin(); It != Doc.GetObjects().end(); ++It) {
        PoDoFo::PdfObject *O = *It;
        if (!O->IsDictionary())
            continue;
        const PoDoFo::PdfObject *Type = O->GetDictionary().GetKey(PoDoFo::PdfName("Type"));
        // Type may be absent or something other than a name, so both are checked before the name
        // is read.
        if (Type && Type->IsName() && Type->GetName() == PoDoFo::PdfName("FontDescriptor")) {
            ++Descriptors;
            if (O->GetDictionary().HasKey("FontFile2") || O->GetDictionary().HasKey("FontFile3") ||
                O->GetDictionary().HasKey("FontFile"))
                ++Embedded;
        }
    }
    // Without this check a file with no descriptors would pass the next line as 0 equal to 0.
    EXPECT_GT(Descriptors, 0);
    EXPECT_EQ(Embedded, Descriptors) << "every font embedded";
    EXPECT_EQ(QString::fromStdString(Doc.GetInfo()->GetTitle().GetStringUtf8()), QStringLiteral("Seznam studentů"));
    EXPECT_EQ(QString::fromStdString(Doc.GetInfo()->GetCreator().GetStringUtf8()), QStringLiteral("Zephro"));
    // What the writer's information dictionary cannot carry is in the XMP metadata.
    EXPECT_TRUE(Bytes.contains("<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>PDF export</rdf:li>"));

    // PDF/A when asked.
    TfrxPDFExport PdfA;
    // The same prepared report is exported a second time, so an export must not use up its pages.
    // The mark is searched for in the raw bytes, which works only while the metadata is stored
    // uncompressed.
    PdfA.PDFStandard = psPDFA;
    const QByteArray A = R.Export(PdfA);
    EXPECT_TRUE(A.contains("<pdfaid:part>1</pdfaid:part>"));
    EXPECT_EQ(PdfPages(A), 3);
}

TEST(ReportExport, CsvHasOneRowPerLineOfTextsInTheirColumns)
{
    TPrepared R;
    TfrxCSVExport Csv;
    const QByteArray Bytes = R.Export(Csv);
    // The file opens with the three-byte UTF-8 mark, which the comparison below skips with mid(3).
    ASSERT_TRUE(Bytes.startsWith("\xEF\xBB\xBF"));
    QString Expected;
    // Each row ends with CR LF, the last one too, and short rows get no separators to fill them
    // up.
    for (const QStringList &Row : ExpectedGrid())
        Expected += Row.join(u';') + QStringLiteral("\r\n");
    EXPECT_EQ(QString::fromUtf8(Bytes.mid(3)), Expected);

    // Quoting of what would break a row or a field.
    TStudents Students(1, QStringLiteral("Data"));
    TfrxTemplate T;
    TfrxPage P;
    // Three texts with the same top make one row of three fields. The third is taller because it
    // has two lines, yet it must not open a second row.
    P.Bands.push_back(Band(btReportTitle, QStringLiteral("T"), 20,
                           {Text(QStringLiteral("A"), 0, 0, 40, 6, QStringLiteral("a;b")),
                            Text(QStringLiteral("B"), 50, 0, 40, 6, QStringLiteral("\"uvozovky\"")),
                            Text(QStringLiteral("C"), 100, 0, 40, 12, QStringLiteral("dva\nřádky"))}));
    T.Pages.push_back(P);
    TfrxReport Report;
    LoadTemplate(Report, T);
    ASSERT_TRUE(Report.PrepareReport());
    TMemoryStream Out;
    // Csv has already been used by the helper above, so it gets a stream of its own here.
    Csv.Stream = &Out;
    Report.Export(&Csv);
    Out.SetPosition(0);
    // A field with a semicolon, a quote or a line break is put in quotes, and quotes inside are
    // doubled, which makes three at each end of the second field. The line break inside a field
    // stays a bare LF.
    EXPECT_EQ(QString::fromUtf8(Out.ReadBytes(Out.Size()).mid(3)),
              QStringLiteral("\"a;b\";\"\"\"uvozovky\"\"\";\"dva\nřádky\"\r\n"));
}

TEST(ReportExport, HtmlHasEveryPageAndItsEscapedTexts)
{
    TPrepared R;
    TfrxHTMLExport Html;
    const QString Html1 = QString::fromUtf8(R.Export(Html));
    EXPECT_TRUE(Html1.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // The pattern leaves the tag open, so further attributes may follow the class.
    EXPECT_EQ(Html1.count(QStringLiteral("<div class=\"page\"")), 3);
    // The closing bracket before and the end tag after show that the text is the whole content of
    // its element.
    EXPECT_TRUE(Html1.contains(QStringLiteral(">1. Nováková 1</div>")));
    EXPECT_TRUE(Html1.contains(QStringLiteral(">Celkem: 1275</div>")));
    EXPECT_TRUE(Html1.contains(QStringLiteral("width:148.00mm;height:210.00mm")));

    TfrxTemplate T;
    TfrxPage P;
    P.Bands.push_back(Band(btReportTitle, QStringLiteral("T"), 20,
                           {Text(QStringLiteral("A"), 0, 0, 40, 6, QStringLiteral("<script>alert(1)</script> & \"x\""))}));
    T.Pages.push_back(P);
    TfrxReport Report;
    LoadTemplate(Report, T);
    ASSERT_TRUE(Report.PrepareReport());
    TMemoryStream Out;
    Html.Stream = &Out;
    Report.Export(&Html);
    Out.SetPosition(0);
    const QString Escaped = QString::fromUtf8(Out.ReadBytes(Out.Size()));
    // Needed together with the next check: this one alone would also pass if the text had been
    // lost.
    EXPECT_FALSE(Escaped.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(Escaped.contains(QStringLiteral("&lt;script&gt;alert(1)&lt;/script&gt; &amp; &quot;x&quot;")));
}

TEST(ReportExport, SpreadsheetsAreReadBackByOpenpyxlAndLibreOffice)
{
    TPrepared R;
    QTemporaryDir Dir;
    TfrxXLSExport Xls;
    const QByteArray Book = R.Export(Xls);
    ASSERT_TRUE(Book.startsWith("PK"));
    const QString BookFile = Dir.filePath(QStringLiteral("sestava.xlsx"));
    {
        // The inner block closes the file before the script opens it, so all bytes are on disk by
        // then.
        QFile F(BookFile);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Book);
    }
    // Brings the sheet into the form of ExpectedGrid. Whole numbers become text without a
    // fraction, 12.0 as 12, and empty cells at the end are cut off, so a total with two empty
    // cells beside it becomes a row of one.
    const char *Openpyxl = R"PY(
import json, sys
import openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def shown(c):
    if c is None:
        return ''
    if isinstance(c, (int, float)):
        return str(int(c)) if float(c).is_integer() else repr(float(c))
    return c
rows = [[shown(c) for c in row] for row in ws.iter_rows(values_only=True)]
# Trailing empty cells are the sheet's width, not the row's.
json.dump([r[:max([i + 1 for i, c in enumerate(r) if c] or [0])] for r in rows], sys.stdout)
)PY";
    EXPECT_EQ(JsonRows(RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(Openpyxl), BookFile})),
              ExpectedGrid());

    // The OpenDocument spreadsheet: a zip with its MIME type stored first, then what LibreOffice
    // reads of it.
    TfrxODSExport Ods;
    Ods.Creator = QStringLiteral("Zephro");
    const QByteArray Sheet = R.Export(Ods);
    ASSERT_TRUE(Sheet.startsWith("PK\x03\x04"));
    // A zip entry starts with 30 fixed bytes followed by its name. The 8 letters of mimetype thus
    // end at 38, and the 46 bytes of the type follow directly only if the entry is uncompressed
    // and has no extra field.
    EXPECT_EQ(Sheet.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(Sheet.mid(38, 46), QByteArray("application/vnd.oasis.opendocument.spreadsheet"));
    const QString SheetFile = Dir.filePath(QStringLiteral("sestava.ods"));
    {
        QFile F(SheetFile);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Sheet);
    }
    // A profile of its own keeps the conversion apart from any LibreOffice the user has open,
    // which could otherwise take over the call.
    QTemporaryDir Profile;
    const QString Out = Dir.filePath(QStringLiteral("lo"));
    // In the filter options 59 and 34 are the codes of the semicolon and the double quote, and 76
    // selects UTF-8; the reader below expects the same. Starting the office with a new profile can
    // be slow, hence four minutes instead of the default one.
    RunTool(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile.path()).toString(), QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"),
             Out, SheetFile},
            240000);
    // Cuts empty cells at the end, as the workbook script does, because a converted sheet may fill
    // each row up to its full width.
    const char *CsvReader = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    rows = list(csv.reader(f, delimiter=';'))
json.dump([r[:max([i + 1 for i, c in enumerate(r) if c] or [0])] for r in rows], sys.stdout)
)PY";
    // LibreOffice keeps the base name, so sestava.ods becomes sestava.csv in the output folder. If
    // the conversion wrote nothing, the script fails and RunTool reports it.
    EXPECT_EQ(JsonRows(RunTool(QStringLiteral("/usr/bin/python3"),
                               {QStringLiteral("-c"), QString::fromUtf8(CsvReader), Out + QStringLiteral("/sestava.csv")})),
              ExpectedGrid());
}

TEST(ReportExport, RtfIsReadByLibreOffice)
{
    TPrepared R;
    TfrxRTFExport Rtf;
    Rtf.Creator = QStringLiteral("Zephro");
    const QByteArray Bytes = R.Export(Rtf);
    ASSERT_TRUE(Bytes.startsWith("{\\rtf1"));
    // Three pages need two breaks. The count takes in any control word that begins with \page, so
    // the export must not write another such word.
    EXPECT_EQ(Bytes.count("\\page"), 2);
    // Beyond ASCII: the Unicode value, then the code page 1250 character for older readers.
    EXPECT_TRUE(Bytes.contains("P\\u345\\'f8\\u237\\'edjmen\\u237\\'ed")) << Bytes.left(600).toStdString();
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("sestava.rtf"));
    {
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(Bytes);
    }
    QTemporaryDir Profile;
    RunTool(QStringLiteral("soffice"),
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(Profile.path()).toString(), QStringLiteral("--headless"),
             QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"), QStringLiteral("--outdir"), Dir.path(), File},
            240000);
    QFile Txt(Dir.filePath(QStringLiteral("sestava.txt")));
    ASSERT_TRUE(Txt.open(QIODevice::ReadOnly));
    const QString Plain = QString::fromUtf8(Txt.readAll());
    // Only the presence of the texts is checked, since their arrangement in the plain text is up
    // to LibreOffice.
    for (const QString &T : {QStringLiteral("Seznam studentů"), QStringLiteral("1. Nováková 1"), QStringLiteral("Celkem: 1275"),
                             QStringLiteral("Strana 3 z 3")})
        EXPECT_TRUE(Plain.contains(T)) << T.toStdString() << " in " << Plain.toStdString();
}

TEST(ReportExport, FilesAreWrittenWholeOrNotAtAll)
{
    TPrepared R;
    QTemporaryDir Dir;
    TfrxPDFExport Pdf;
    // With a file name and no stream, the export creates the file itself.
    Pdf.FileName = Dir.filePath(QStringLiteral("sestava.pdf"));
    ASSERT_TRUE(R.Report.Export(&Pdf));
    QFile F(Pdf.FileName);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(PdfPages(F.readAll()), 3);

    // A folder that does not exist: an error, and nothing is left behind.
    TfrxCSVExport Csv;
    Csv.FileName = Dir.filePath(QStringLiteral("neni/sestava.csv"));
    EXPECT_THROW(R.Report.Export(&Csv), Exception);
    EXPECT_FALSE(QFile::exists(Csv.FileName));
    // The listing must hold the PDF and nothing else, so a partial file left in the folder by the
    // failed export would show up here.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("sestava.pdf")});

    // No pages: a clear error, not an empty document.
    TfrxReport Empty;
    TfrxPDFExport None;
    None.FileName = Dir.filePath(QStringLiteral("prazdna.pdf"));
    // Written out instead of EXPECT_THROW because the message is compared too. The failure line is
    // reached only when no exception came.
    try {
        Empty.Export(&None);
        ADD_FAILURE() << "exported nothing";
    } catch (const EfrxExportError &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Tisková sestava nemá žádnou stranu k exportu."));
    }
    EXPECT_FALSE(QFile::exists(None.FileName));
    EXPECT_THROW(Empty.Export(nullptr), EfrxExportError);
}

TEST(ReportExport, EachFormatHasItsFilter)
{
    struct Case
    {
        TFileFormat Format;
        const char *Class;
        const char *Ext;
    };
    // Seven formats lead to six filter classes, as ffXLS and ffXLSX share one. The extension is
    // the filter's default, not part of the request.
    const Case Cases[] = {{ffPDF, "TfrxPDFExport", ".pdf"}, {ffRTF, "TfrxRTFExport", ".rtf"},
                          {ffHTML, "TfrxHTMLExport", ".htm"}, {ffXLS, "TfrxXLSExport", ".xls"},
                          {ffXLSX, "TfrxXLSExport", ".xls"},  {ffODS, "TfrxODSExport", ".ods"},
                          {ffCSV, "TfrxCSVExport", ".csv"}};
    // The filters are created with this owner, so the loop frees none of them itself.
    TComponent Owner;
    for (const Case &C : Cases) {
        TfrxCustomExportFilter *F = frxCreateExportFilter(C.Format, &Owner);
        ASSERT_NE(F, nullptr) << C.Class;
        EXPECT_STREQ(F->ClassName(), C.Class);
        EXPECT_EQ(F->DefaultExt(), QString::fromLatin1(C.Ext));
        EXPECT_EQ(F->Owner(), &Owner);
    }
    // An unknown format gives null and no exception, so a caller has to check the result before
    // using it.
    EXPECT_EQ(frxCreateExportFilter(ffUnknown, &Owner), nullptr);
}

TEST(ReportPrint, PrintsOnAPdfFilePrinterWithItsPageRange)
{
    TPrepared R;
    QTemporaryDir Dir;
    {
        // Each printer lives in its own block and is gone before its file is read back.
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Dir.filePath(QStringLiteral("vse.pdf")));
        ASSERT_TRUE(R.Report.PrintOn(Printer));
    }
    {
        QPrinter Printer(QPrinter::HighResolution);
        Printer.setOutputFormat(QPrinter::PdfFormat);
        Printer.setOutputFileName(Dir.filePath(QStringLiteral("dve.pdf")));
        Printer.setPrintRange(QPrinter::PageRange);
        // Page numbers count from one here, so 2 to 3 means two pages. The range takes effect only
        // together with the PageRange mode set just before.
        Printer.setFromTo(2, 3);
        ASSERT_TRUE(R.Report.PrintOn(Printer));
    }
    // Returns the file's bytes, so it can only use a non-fatal check. A file that does not open
    // gives no bytes, and the page counts below then fail.
    auto Read = [&](const char *Name) {
        QFile F(Dir.filePath(QString::fromLatin1(Name)));
        EXPECT_TRUE(F.open(QIODevice::ReadOnly));
        return F.readAll();
    };
    const QByteArray All = Read("vse.pdf"), Two = Read("dve.pdf");
    EXPECT_EQ(PdfPages(All), 3);
    EXPECT_TRUE(PdfText(All, 0).contains(QStringLiteral("1. Nováková 1")));
    EXPECT_EQ(PdfPages(Two), 2);
    // The first printed page is page 2 of the report and still says 2 of 3: the numbers are fixed
    // when the report is prepared and do not follow the printed range.
    EXPECT_TRUE(PdfText(Two, 0).contains(QStringLiteral("Strana 2 z 3")));

    // Nothing prepared: nothing to print.
    TfrxReport Empty;
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Dir.filePath(QStringLiteral("nic.pdf")));
    // The two calls report an empty report differently: PrintOn returns false, Print raises the
    // export error.
    EXPECT_FALSE(Empty.PrintOn(Printer));
    EXPECT_THROW(Empty.Print(), EfrxExportError);
}
