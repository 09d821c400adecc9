// The report object: templates to bytes and back, damaged templates refused without harm, a
// master band over an in-memory dataset laid out on pages with headers and footers, expressions,
// variables, two passes for the page count, sums per page and in total, appended preparations.
#include "ReportTestSupport.h"

#include "platform/Streams.h"
#include "report/ReportDataSet.h"
#include "report/ReportExpression.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ReportTest;

namespace {

// Builds on the student list and adds what a round trip could lose: markup characters, raw bytes,
// blanks and line breaks in text, font flags, a colour, and a second page of another size. A field
// added to the template types needs a value here too, or the round-trip test won't notice when it
// is not saved.
TfrxTemplate RichTemplate()
{
    TfrxTemplate T = StudentListTemplate();
    // Adding 0.5 to a day count gives twelve hours. Half is exact in binary as well, so the date
    // can be compared for equality after the trip through text.
    T.CreateDate = EncodeDate(2026, 12, 17) + 0.5; // noon: exact in milliseconds
    // The value holds <, & and double quotes, which XML must escape. The single quotes are part of
    // the value, since a variable holds an expression and this one is a string literal.
    T.Variables.emplace_back(QStringLiteral("Poznámka"), QStringLiteral("'a < b & \"c\"'"));
    TfrxView Picture;
    Picture.Kind = vkPicture;
    Picture.Name = QStringLiteral("Logo");
    Picture.Left = 100;
    Picture.Width = 20;
    Picture.Height = 10;
    // The length is given because the data contains a zero byte. Without it QByteArray would stop
    // there and keep 8 bytes instead of 12.
    Picture.Picture = QByteArray("\x89PNG\r\n\x1a\n\0\1\2\3", 12);
    TfrxView Line;
    Line.Kind = vkLine;
    Line.Name = QStringLiteral("Cara");
    Line.Top = 19;
    Line.Width = 128;
    Line.LineWidth = 0.5;
    // The blanks at both ends and the line break must survive. An XML reader turns a raw line
    // break in an attribute into a space, so this text shows whether such characters are
    // protected.
    TfrxView Multi = Text(QStringLiteral("Vice"), 0, 12, 60, 8, QStringLiteral("  dva\nřádky  "), 9);
    Multi.Font.Italic = true;
    Multi.Font.Underline = true;
    Multi.Font.Color = 0x123456;
    Multi.HAlign = haCenter;
    Multi.WordWrap = false;
    Multi.Frame = true;
    Multi.LineWidth = 0.2;
    // This reference points into T.Pages, so use it only before the second page is pushed below;
    // growing the list can move the pages and leave the reference dangling.
    auto &Title = T.Pages[0].Bands[0];
    Title.Views.push_back(Picture);
    Title.Views.push_back(Line);
    Title.Views.push_back(Multi);
    TfrxPage Second;
    Second.Name = QStringLiteral("Page2");
    Second.Width = 297;
    Second.Height = 210;
    Second.LeftMargin = 5;
    // A band without any objects, so that an empty list is also written and read back.
    Second.Bands.push_back(Band(btReportSummary, QStringLiteral("Souhrn2"), 12, {}));
    T.Pages.push_back(Second);
    return T;
}

} // namespace

// Checks the same template on three routes: bytes and back, through a report object and a stream,
// and through a file. Each later route starts from the state the earlier one left, including the
// new name.
TEST(ReportTemplate, SavedAndLoadedBackUnchanged)
{
    const TfrxTemplate T = RichTemplate();
    const QByteArray Bytes = T.ToXml();
    const TfrxTemplate Back = TfrxTemplate::FromXml(Bytes);
    EXPECT_EQ(Back, T);
    // Writing the loaded template again must give identical bytes. This catches output that
    // depends on anything but the content, and also a difference that the comparison of the two
    // templates would overlook.
    EXPECT_EQ(Back.ToXml(), Bytes);

    // Through the report object: options and variables come from the template and go back.
    TfrxReport Report;
    LoadTemplate(Report, T);
    EXPECT_EQ(Report.ReportOptions.Name, QStringLiteral("Seznam studentů"));
    EXPECT_EQ(Report.ReportOptions.Description, QStringLiteral("Studenti a jejich částky"));
    EXPECT_DOUBLE_EQ(Report.ReportOptions.CreateDate, T.CreateDate);
    EXPECT_TRUE(Report.EngineOptions.DoublePass);
    EXPECT_TRUE(Report.Variables().Exists(QStringLiteral("nadpis")));
    Report.ReportOptions.Name = QStringLiteral("Přejmenovaná");
    Report.Variables().SetValue(QStringLiteral("JenZProgramu"), Variant(5)); // a value, not part of the template
    TBytesStream Saved;
    Report.SaveToStream(&Saved);
    const TfrxTemplate Again = TfrxTemplate::FromXml(Saved.Bytes());
    // The name set in ReportOptions goes into the saved template, although the template was loaded
    // with another one.
    EXPECT_EQ(Again.Name, QStringLiteral("Přejmenovaná"));
    // Equality with the original list also proves that JenZProgramu was not saved.
    EXPECT_EQ(Again.Variables, T.Variables);
    EXPECT_EQ(Again.Pages, T.Pages);

    // A file is written whole and reads back the same.
    QTemporaryDir Dir;
    const QString File = Dir.filePath(QStringLiteral("sestava.fr3"));
    Report.SaveToFile(File);
    TfrxReport FromFile;
    FromFile.LoadFromFile(File);
    // Only the pages are compared, because the report was renamed above and the whole templates
    // would differ.
    EXPECT_EQ(FromFile.Template().Pages, T.Pages);
    EXPECT_EQ(FromFile.FileName(), File);
}

// Each case loads damaged bytes into a report that already has a template and a prepared page.
// Success means a template error with the right text and both of those untouched. An exception of
// another type is not caught here and fails the test.
TEST(ReportTemplate, DamagedTemplatesAreRefusedAndChangeNothing)
{
    const QByteArray Good = StudentListTemplate().ToXml();
    QByteArray Truncated = Good.left(Good.size() / 2);
    // Makes a damaged copy of the good template by replacing every occurrence of From. The check
    // that From occurs matters: if the written format changed, the replacement would do nothing
    // and the case would try to load a sound template.
    auto Replace = [&](const char *From, const char *To) {
        QByteArray B = Good;
        EXPECT_TRUE(B.contains(From)) << From;
        return B.replace(From, To);
    };
    struct Case
    {
        const char *What;
        QByteArray Bytes;
        const char *Says;
    };
    // Most rows change one detail of a valid template, so the message must name that detail. In
    // the margins row, for example, a left margin of 200 exceeds the page width of 148.
    const Case Cases[] = {
        {"empty", QByteArray(), "prázdná šablona"},
        {"not xml", QByteArray("PK\3\4 binary \0 junk", 19), ""},
        {"another format", QByteArray("<?xml version=\"1.0\"?><TfrxReport/>"), "neznámý formát"},
        {"cut in half", Truncated, ""},
        {"newer version", Replace("version=\"1\"", "version=\"7\""), "nepodporovaná verze"},
        {"unknown band", Replace("type=\"pageFooter\"", "type=\"groupFooter\""), "neznámý druh pásu"},
        {"data band without dataset", Replace("dataset=\"Studenti\"", "dataset=\"\""), "nemá datovou sadu"},
        {"bad number", Replace("height=\"210\"", "height=\"dvě stě\""), "chybná hodnota height"},
        {"negative width", Replace("width=\"90\"", "width=\"-90\""), "chybná hodnota width"},
        {"margins over the page", Replace("left=\"10\"", "left=\"200\""), "okraje stránky"},
        {"unknown object", Replace("<text name=\"Titulek\"", "<chart name=\"Titulek\""), "neznámý objekt"},
        {"no pages", QByteArray("<zephroReport version=\"1\" name=\"x\"/>"), "nemá žádnou stránku"},
        {"trailing element", Good + "<page/>", ""},
    };
    for (const Case &C : Cases) {
        TfrxReport Report;
        LoadTemplate(Report, StudentListTemplate());
        // The dataset has to exist before PrepareReport, which looks it up by name. Three students
        // fit on one page, hence the page count of 1 expected at the end.
        TStudents Students(3);
        ASSERT_TRUE(Report.PrepareReport());
        // A copy, not a reference: it has to keep the old state while the load below tries to
        // replace it.
        const TfrxTemplate Before = Report.Template();
        TBytesStream Bytes(C.Bytes);
        try {
            Report.LoadFromStream(&Bytes);
            ADD_FAILURE() << C.What << ": loaded";
        } catch (const EfrxTemplateError &E) {
            EXPECT_TRUE(E.Message.startsWith(QStringLiteral("Šablonu tiskové sestavy nelze načíst: "))) << C.What;
            EXPECT_TRUE(E.Message.contains(QString::fromUtf8(C.Says))) << C.What << ": " << E.Message.toStdString();
        }
        EXPECT_EQ(Report.Template(), Before) << C.What;
        EXPECT_EQ(Report.PreparedPagesCount(), 1) << C.What;
    }
}

// Follows 50 records across the pages. Row runs on over the page breaks, while the sum starts
// again on each page.
TEST(ReportPrepare, MasterBandGivesOneLinePerRecordAndBreaksPagesWithHeadersAndFooters)
{
    TStudents Students(50);
    TfrxReport Report;
    LoadTemplate(Report, StudentListTemplate());
    ASSERT_TRUE(Report.PrepareReport());
    // 18 rows on the first page (below the title), 21 on the second, 11 and the summary on the third.
    ASSERT_EQ(Report.PreparedPagesCount(), 3);
    // Rows have from 40 to 190 on the first page and from 20 to 190 on the later ones. The 150
    // units hold 18 rows and the 170 hold 21, which fits a row height of about 8. The remaining 50
    // - 18 - 21 = 11 rows go on the third page.
    const int PerPage[] = {18, 21, 11};
    int Row = 0;
    for (int P = 0; P < 3; ++P) {
        const QStringList Texts = PageTexts(Report.PreparedPages()[size_t(P)]);
        int Expected = P == 0 ? 1 : 0;
        EXPECT_EQ(Texts.count(QStringLiteral("Seznam studentů")), Expected) << "title only on the first page";
        EXPECT_EQ(Texts.count(QStringLiteral("Příjmení")), 1) << "header on page " << P + 1;
        // The first page can show the total of 3 only because the template asks for two passes;
        // the one-pass test below gets 0 here.
        EXPECT_EQ(Texts.count(QStringLiteral("Strana %1 z 3").arg(P + 1)), 1) << "footer on page " << P + 1;
        int Sum = 0;
        for (int I = 0; I < PerPage[P]; ++I, ++Row) {
            EXPECT_TRUE(Texts.contains(QStringLiteral("%1. %2").arg(Row + 1).arg(StudentName(Row)))) << Row;
            // The amount of a student equals the row number counted from 1. The pages therefore
            // sum to 171, 609 and 495, which together make the 1275 of the summary.
            Sum += Row + 1;
        }
        EXPECT_TRUE(Texts.contains(QStringLiteral("Součet strany: %1").arg(Sum))) << Texts.join(u'|').toStdString();
        // Every row band of the page lies between the header and the footer.
        for (const auto &O : Report.PreparedPages()[size_t(P)].Objects)
            if (O.Text.contains(QStringLiteral(". ")) && O.Text.at(0).isDigit()) {
                // Row texts are recognised by a leading digit and a full stop with a blank, as in
                // "1. name". The title takes 20 units on the first page, so rows start lower
                // there.
                EXPECT_GE(O.Rect.top(), P == 0 ? 40 : 20);
                // The small tolerance absorbs rounding when row heights are added up as
                // floating-point numbers.
                EXPECT_LE(O.Rect.bottom(), 190 + 1e-6);
            }
    }
    EXPECT_EQ(Row, 50);
    EXPECT_TRUE(PageTexts(Report.PreparedPages()[2]).contains(QStringLiteral("Celkem: 1275")));
}

TEST(ReportPrepare, OnePassLeavesTheTotalUnknownUntilTheEnd)
{
    TStudents Students(50);
    TfrxReport Report;
    LoadTemplate(Report, StudentListTemplate());
    // Set after loading, because loading takes the engine options from the template and would turn
    // the second pass on again.
    Report.EngineOptions.DoublePass = false;
    ASSERT_TRUE(Report.PrepareReport());
    EXPECT_TRUE(PageTexts(Report.PreparedPages()[0]).contains(QStringLiteral("Strana 1 z 0")));
}

// Each case prepares a page with a single text object on a single data band and one student, so
// the page must contain exactly the expected text and nothing else.
TEST(ReportPrepare, ExpressionsAndVariables)
{
    TStudents Students(1);
    struct Case
    {
        const char *Text;
        const char *Expected;
    };
    // Points worth knowing: 10 / 4 is not an integer division and prints with a decimal comma;
    // brackets inside plain text stay while the inner [1] is evaluated; a closing bracket within
    // quotes does not end the expression; the bar after Trim makes leftover blanks visible.
    const Case Cases[] = {
        {"[1 + 2]", "3"},
        {"['Jan' + ' ' + 'Novák']", "Jan Novák"},
        {"[10 / 4]", "2,5"},
        {"[2 * (3 + 4) - 1]", "13"},
        {"[-5 + 2]", "-3"},
        {"[Nadpis]", "Seznam studentů"},
        {"[Hodnota] a [hodnota]", "42 a 42"},
        {"[Odkaz]", "Seznam studentů!"},
        {"[IIF(Studenti.\"Castka\" > 0, 'kladná', 'jiná')]", "kladná"},
        {"[FormatFloat('0.00', 2.5)]", "2,50"},
        {"[UpperCase(Studenti.\"Prijmeni\")]", "NOVÁKOVÁ 1"},
        {"[Trim('  x  ')]|", "x|"},
        {"bez výrazu [ a [1] ]", "bez výrazu [ a 1 ]"},
        {"['a]b']", "a]b"},
        {"[Studenti.\"Castka\"] Kč", "1 Kč"},
        {"[Line]", "1"},
    };
    for (const Case &C : Cases) {
        TfrxTemplate T;
        TfrxPage P;
        // The dataset is named in lower case here, although its user name starts with a capital,
        // so the lookup must ignore case.
        P.Bands.push_back(Band(btMasterData, QStringLiteral("Data"), 10,
                               {Text(QStringLiteral("Memo1"), 0, 0, 100, 8, QString::fromUtf8(C.Text))},
                               QStringLiteral("studenti")));
        T.Pages.push_back(P);
        T.Variables.emplace_back(QStringLiteral("Nadpis"), QStringLiteral("'Seznam ' + 'studentů'"));
        // Odkaz is built from another variable, so evaluating it evaluates Nadpis first: 'Seznam '
        // + 'studentů' + '!'.
        T.Variables.emplace_back(QStringLiteral("Odkaz"), QStringLiteral("Nadpis + '!'"));
        TfrxReport Report;
        LoadTemplate(Report, T);
        // A value set by the program sits beside the template's expressions and is found under
        // either spelling, Hodnota or hodnota.
        Report.Variables().SetValue(QStringLiteral("Hodnota"), Variant(42));
        ASSERT_TRUE(Report.PrepareReport()) << C.Text;
        ASSERT_EQ(Report.PreparedPagesCount(), 1);
        EXPECT_EQ(PageTexts(Report.PreparedPages()[0]), QStringList{QString::fromUtf8(C.Expected)}) << C.Text;
    }
}

// Prepares a good run first, then makes one object faulty and appends a second run. The failure
// must name the object and the cause, and leave the earlier page as it was.
TEST(ReportPrepare, FaultyExpressionsNameTheObjectAndKeepThePagesPrepared)
{
    TStudents Students(2);
    struct Case
    {
        const char *Text;
        const char *Says;
    };
    const Case Cases[] = {
        {"[Neznama]", "neznámá proměnná Neznama"},
        {"[Studenti.\"Neni\"]", "nemá pole \"Neni\""},
        {"[Jini.\"Prijmeni\"]", "datová sada \"Jini\" neexistuje"},
        {"[1 / 0]", "dělení nulou"},
        {"[Smycka]", "odkazuje sama na sebe"},
        {"[1 +]", "výraz je neúplný"},
        {"[Trim('a' 'b')]", "očekává se ','"},
        {"[Foo(1)]", "neznámá funkce Foo"},
    };
    for (const Case &C : Cases) {
        TfrxReport Report;
        TfrxTemplate T = StudentListTemplate();
        // Refers to itself, yet the first run succeeds with it: a variable is evaluated only when
        // an object uses it.
        T.Variables.emplace_back(QStringLiteral("Smycka"), QStringLiteral("Smycka + 1"));
        // A harmless text at first. It is the last object of the data band, which is how the code
        // below finds it to put the faulty expression in.
        T.Pages[0].Bands[2].Views.push_back(Text(QStringLiteral("Chybny"), 0, 0, 10, 5, QStringLiteral("ok")));
        LoadTemplate(Report, T);
        ASSERT_TRUE(Report.PrepareReport());
        ASSERT_EQ(Report.PreparedPagesCount(), 1);
        const QStringList Before = PageTexts(Report.PreparedPages()[0]);
        try {
            // Appending the faulty run: it fails and the pages prepared before stay.
            Report.Template().Pages[0].Bands[2].Views.back().Text = QString::fromUtf8(C.Text);
            Report.PrepareReport(false);
            ADD_FAILURE() << C.Text << ": prepared";
        } catch (const EfrxTemplateError &E) {
            EXPECT_TRUE(E.Message.contains(QStringLiteral("objektu Chybny"))) << E.Message.toStdString();
            EXPECT_TRUE(E.Message.contains(QString::fromUtf8(C.Says))) << C.Text << ": " << E.Message.toStdString();
        }
        // The report must leave its running state on an exception too, not only after a completed
        // run.
        EXPECT_FALSE(Report.Running());
        ASSERT_EQ(Report.PreparedPagesCount(), 1) << C.Text;
        EXPECT_EQ(PageTexts(Report.PreparedPages()[0]), Before);
    }
}

// Nesting that a template really uses is evaluated; nesting far past what once overflowed the
// stack (6,000 parentheses) and a long chain of variables are the template's errors.
TEST(ReportPrepare, DeepNestingAndLongVariableChainsAreTemplateErrors)
{
    TStudents Students(1);
    // Wraps the digit 1 in the given number of levels: two levels of parentheses give ((1)). An
    // empty Close serves the unary minus, which has no closing part.
    const auto Nested = [](const QString &Open, int Levels, const QString &Close) {
        return Open.repeated(Levels) + QStringLiteral("1") + Close.repeated(Levels);
    };
    struct Case
    {
        QString Text;
        const char *Says; // nullptr: evaluated to Expected
        const char *Expected = nullptr;
    };
    // Accepted and refused depths stand side by side, so a limit that is too strict fails as well
    // as one that is too loose. Parentheses, signs and function calls are each tried, since every
    // one of them can nest without the others.
    const Case Cases[] = {
        {QStringLiteral("[%1]").arg(Nested(QStringLiteral("("), 150, QStringLiteral(")"))), nullptr, "1"},
        {QStringLiteral("[%1]").arg(Nested(QStringLiteral("("), 60000, QStringLiteral(")"))), "příliš hluboko"},
        {QStringLiteral("[%1]").arg(Nested(QStringLiteral("-"), 60000, QString())), "příliš hluboko"},
        {QStringLiteral("[%1]").arg(Nested(QStringLiteral("Trim("), 60000, QStringLiteral(")"))), "příliš hluboko"},
        {QStringLiteral("[V0]"), "řetěz proměnných"},
        {QStringLiteral("[V59940]"), nullptr, "60"},
    };
    TfrxTemplate T = StudentListTemplate();
    // V0 = V1 + 1, V1 = V2 + 1, ... a chain of 60,000 variables.
    for (int i = 0; i < 60000; ++i)
        T.Variables.emplace_back(QStringLiteral("V%1").arg(i), QStringLiteral("V%1 + 1").arg(i + 1));
    // Ends the chain with 0, so Vn has the value 60000 - n. V59940 therefore needs 60 additions
    // and gives 60, while V0 would need all 60,000.
    T.Variables.emplace_back(QStringLiteral("V60000"), QStringLiteral("0"));
    T.Pages[0].Bands[2].Views.push_back(Text(QStringLiteral("Hluboky"), 0, 0, 10, 5, QStringLiteral("ok")));
    for (const Case &C : Cases) {
        TfrxReport Report;
        // The template is shared by the cases because its variable list is long; only the text of
        // the last object changes, and each case loads the result into a new report.
        T.Pages[0].Bands[2].Views.back().Text = C.Text;
        LoadTemplate(Report, T);
        if (!C.Says) {
            // The expressions run to hundreds of thousands of characters, so failure output shows
            // just the first 40.
            ASSERT_TRUE(Report.PrepareReport()) << C.Text.left(40).toStdString();
            EXPECT_TRUE(PageTexts(Report.PreparedPages()[0]).contains(QString::fromUtf8(C.Expected))) << C.Expected;
            continue;
        }
        try {
            Report.PrepareReport();
            ADD_FAILURE() << C.Text.left(40).toStdString() << ": prepared";
        } catch (const EfrxTemplateError &E) {
            EXPECT_TRUE(E.Message.contains(QStringLiteral("objektu Hluboky"))) << E.Message.left(300).toStdString();
            EXPECT_TRUE(E.Message.contains(QString::fromUtf8(C.Says))) << E.Message.left(300).toStdString();
            // The message shows the start of the expression, not all of it.
            EXPECT_LT(E.Message.size(), 1000);
        }
        EXPECT_FALSE(Report.Running());
    }
}

// The same [1 / 0] that is an error in the test of faulty expressions prints 0 once the option is
// set, and the run completes.
TEST(ReportPrepare, DivisionByZeroIgnoredWhenAsked)
{
    TStudents Students(1);
    TfrxTemplate T = StudentListTemplate();
    T.Pages[0].Bands[2].Views.push_back(Text(QStringLiteral("Podil"), 0, 0, 10, 5, QStringLiteral("[1 / 0]")));
    TfrxReport Report;
    LoadTemplate(Report, T);
    Report.EngineOptions.IgnoreDevByZero = true;
    ASSERT_TRUE(Report.PrepareReport());
    EXPECT_TRUE(PageTexts(Report.PreparedPages()[0]).contains(QStringLiteral("0")));
}

// Twenty students take two pages, 18 rows and then 2 with the summary. Appending gives four pages,
// yet the third one reads page 1 of 2: number and total belong to a run, not to the whole list.
TEST(ReportPrepare, AppendedRunsAddTheirPagesEachNumberedFromOne)
{
    TStudents Students(20);
    TfrxReport Report;
    LoadTemplate(Report, StudentListTemplate());
    ASSERT_TRUE(Report.PrepareReport(true));
    ASSERT_EQ(Report.PreparedPagesCount(), 2);
    ASSERT_TRUE(Report.PrepareReport(false));
    ASSERT_EQ(Report.PreparedPagesCount(), 4);
    EXPECT_TRUE(PageTexts(Report.PreparedPages()[2]).contains(QStringLiteral("Strana 1 z 2")));
    EXPECT_TRUE(PageTexts(Report.PreparedPages()[3]).contains(QStringLiteral("Strana 2 z 2")));
    // Passing true drops the four earlier pages before the new run; otherwise there would be six.
    ASSERT_TRUE(Report.PrepareReport(true));
    EXPECT_EQ(Report.PreparedPagesCount(), 2);
}

TEST(ReportPrepare, DatasetsFoundByUserNameTheReportsOwnFirst)
{
    // The two user names differ only in case, so both match the lookup below, and the order of
    // creation decides between them until one is added to the report.
    TStudents Global(2, QStringLiteral("Studenti"));
    TStudents Own(5, QStringLiteral("STUDENTI"));
    TfrxReport Report;
    EXPECT_EQ(Report.GetDataSet(QStringLiteral("studenti")), &Own.Source) << "the one created last";
    Report.AddDataSet(&Global.Source);
    EXPECT_EQ(Report.GetDataSet(QStringLiteral("studenti")), &Global.Source);
    Report.RemoveDataSet(&Global.Source);
    {
        // The dataset can be found from its creation without being added to the report, and no
        // longer once it is destroyed at the end of this block; a stale pointer would show in the
        // check after it.
        TStudents Gone(1, QStringLiteral("Docasna"));
        EXPECT_EQ(Report.GetDataSet(QStringLiteral("docasna")), &Gone.Source);
    }
    EXPECT_EQ(Report.GetDataSet(QStringLiteral("docasna")), nullptr);

    // A missing dataset is named in the error.
    TfrxTemplate T = StudentListTemplate();
    T.Pages[0].Bands[2].DataSetName = QStringLiteral("Absolventi");
    // Loading accepts a dataset name that nobody has registered; the error comes only when the
    // report is prepared.
    LoadTemplate(Report, T);
    try {
        Report.PrepareReport();
        ADD_FAILURE() << "prepared without its dataset";
    } catch (const EfrxTemplateError &E) {
        EXPECT_TRUE(E.Message.contains(QStringLiteral("Datová sada \"Absolventi\""))) << E.Message.toStdString();
    }
}

TEST(ReportPrepare, ADatasetThatNeverEndsStopsWithAnError)
{
    // The base dataset has no end of its own; a data band of no height never fills a page.
    TfrxDataSet Endless;
    Endless.SetUserName(QStringLiteral("Nekonecna"));
    struct Case
    {
        double Height;
        const char *Says;
    };
    // Two limits guard against endless data, and the height decides which one is met. With height
    // 0 no page ever fills, so the record limit stops the run. With height 8 the pages do fill,
    // and 20000 of them come before 1000000 records as long as fewer than 50 rows fit on a page.
    for (const Case &C : {Case{0, "má více než 1000000 záznamů"}, Case{8, "má více než 20000 stran"}}) {
        TfrxTemplate T;
        TfrxPage P;
        P.Bands.push_back(Band(btMasterData, QStringLiteral("Data"), C.Height, {}, QStringLiteral("Nekonecna")));
        T.Pages.push_back(P);
        TfrxReport Report;
        LoadTemplate(Report, T);
        try {
            Report.PrepareReport();
            ADD_FAILURE() << "prepared an endless dataset";
        } catch (const EfrxTemplateError &E) {
            EXPECT_TRUE(E.Message.contains(QString::fromUtf8(C.Says))) << E.Message.toStdString();
        }
        // Pages laid out before the limit was reached are not kept: a failed first run leaves the
        // report with none.
        EXPECT_EQ(Report.PreparedPagesCount(), 0);
        EXPECT_FALSE(Report.Running());
    }
}
