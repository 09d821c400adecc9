// Field quoting and line reading of the export: the cases of the quoting rule and of the line
// reader, and 1,000 random fields that Python's csv module reads back equal, as CSV (";",
// Windows-1250) and as TSV (excel-tab).
#include "package/export/ZpDlgExportCSV.h"

#include "platform/CodePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(ExportFields, QuotingFollowsTheSpecialCharactersOfEachFormat)
{
    const struct
    {
        QString In, Csv, Tsv;
    } Cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("x\"y"), QStringLiteral("\"x\"\"y\""), QStringLiteral("\"x\"\"y\"")},
        {QStringLiteral("a;b"), QStringLiteral("\"a;b\""), QStringLiteral("a;b")},
        {QStringLiteral("a,b"), QStringLiteral("\"a,b\""), QStringLiteral("a,b")},
        {QStringLiteral("a\tb"), QStringLiteral("a\tb"), QStringLiteral("\"a\tb\"")},
        {QStringLiteral("a\r\nb"), QStringLiteral("\"a\r\nb\""), QStringLiteral("\"a\r\nb\"")},
        {QStringLiteral("a\nb"), QStringLiteral("\"a\nb\""), QStringLiteral("\"a\nb\"")},
        {QStringLiteral("Příjmení"), QStringLiteral("Příjmení"), QStringLiteral("Příjmení")},
        {QString(), QString(), QString()},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.In.toStdString());
        EXPECT_EQ(Str2CSVField(C.In), C.Csv);
        EXPECT_EQ(Str2TSVField(C.In), C.Tsv);
        // The run appends in place, by the same rule, to a line of any length (its special
        // character found at the start, inside or at the end).
        for (const QString &Before : {QString(), QStringLiteral("1;"), QString(300, u'x') + u';'}) {
            for (const QString &In : {C.In, u'"' + C.In, C.In + u';', C.In + QString(100, u'y')}) {
                QString Line = Before;
                AppendCSVField(Line, In);
                EXPECT_EQ(Line, Before + Str2CSVField(In));
                // A field already in the line, quoted where it stands.
                QString InPlace = Before + In;
                QuoteCSVFieldFrom(InPlace, Before.size());
                EXPECT_EQ(InPlace, Before + Str2CSVField(In));
            }
        }
    }
    EXPECT_EQ(Str2CSVQuotedField(QStringLiteral("x\"y")), QStringLiteral("\"x\"\"y\""));
    EXPECT_EQ(Str2CSVQuotedField(QString()), QStringLiteral("\"\""));
}

TEST(ExportFields, LinesParseAsTheStateMachineReadsThem)
{
    const struct
    {
        const char *Line;
        char Sep;
        bool Shave;
        QStringList Fields;
    } Cases[] = {
        {"a;\"b;c\";\"d\"\"e\"", ';', false, {"a", "b;c", "d\"e"}},
        {"a;;b;", ';', false, {"a", "", "b"}},
        {"\"ab\"x;c", ';', false, {"ab", "c"}},
        {"a,b;c", ',', false, {"a", "b;c"}},
        {";", ';', false, {""}},
        {"", ';', false, {}},
        {"\"two\r\nlines\";x\ry", ';', false, {"two\r\nlines", "x\ry"}},
        {"\"\"", ';', false, {}},
        {"\"unclosed;x", ';', false, {"unclosed;x"}},
        {"Příjmení;Jméno;Crème", ';', true, {"Prijmeni", "Jmeno", "Creme"}},
        {"Příjmení", ';', false, {"Příjmení"}},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Line);
        QStringList Got{QStringLiteral("kept")};
        ParseCSVLine(QStringView(QString::fromUtf8(C.Line)), QChar::fromLatin1(C.Sep), Got, C.Shave);
        EXPECT_EQ(Got, QStringList{QStringLiteral("kept")} + C.Fields);
    }
    // The 8-bit line is read in the ANSI code page.
    QStringList Got;
    ParseCSVLine(ToAnsi(u"Příjmení;\"Žluťoučký;kůň\""), u';', Got, false);
    EXPECT_EQ(Got, (QStringList{QStringLiteral("Příjmení"), QStringLiteral("Žluťoučký;kůň")}));
}

// Fields of letters, digits, blanks, Czech letters and every special character of both formats.
QStringList RandomFields(int Count)
{
    const QString Alphabet = QStringLiteral("abcXYZ019 ;,\t\"\r\nřŘžŽáÁčČůŮěĚ'-.");
    std::mt19937 Gen(20250305);
    std::uniform_int_distribution<int> Len(0, 12);
    std::uniform_int_distribution<int> Pick(0, int(Alphabet.size()) - 1);
    QStringList Fields;
    for (int I = 0; I < Count; ++I) {
        QString F;
        for (int N = Len(Gen); N > 0; --N)
            F.append(Alphabet[Pick(Gen)]);
        Fields.append(F);
    }
    return Fields;
}

// Reads Path with Python's csv module and answers its rows as JSON.
const char *cReadScript = R"PY(
import csv, json, sys
with open(sys.argv[1], encoding='cp1250', newline='') as f:
    if sys.argv[2] == 'csv':
        rows = list(csv.reader(f, delimiter=';'))
    else:
        rows = list(csv.reader(f, dialect='excel-tab'))
json.dump(rows, sys.stdout)
)PY";

QList<QStringList> PythonRows(const QString &Path, const char *Kind)
{
    QProcess Py;
    Py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(cReadScript), Path,
                                                 QString::fromLatin1(Kind)});
    if (!Py.waitForFinished(60000) || Py.exitCode() != 0) {
        ADD_FAILURE() << Py.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> Rows;
    for (const auto &Row : QJsonDocument::fromJson(Py.readAllStandardOutput()).array()) {
        QStringList Fields;
        for (const auto &F : Row.toArray())
            Fields.append(F.toString());
        Rows.append(Fields);
    }
    return Rows;
}

TEST(ExportFields, PythonReadsRandomFieldsBackEqual)
{
    const QStringList Fields = RandomFields(1000);
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    for (const char *Kind : {"csv", "tsv"}) {
        SCOPED_TRACE(Kind);
        const bool Csv = QByteArray(Kind) == "csv";
        // Ten fields a line, CR LF after each line, the bytes of the ANSI code page.
        QList<QStringList> Lines;
        QString Text;
        for (int I = 0; I < Fields.size(); I += 10) {
            const QStringList Line = Fields.mid(I, 10);
            QStringList Quoted;
            for (const QString &F : Line)
                Quoted.append(Csv ? Str2CSVField(F) : Str2TSVField(F));
            Text += Quoted.join(Csv ? u';' : u'\t') + QStringLiteral("\r\n");
            Lines.append(Line);
        }
        const QString Path = Dir.filePath(QString::fromLatin1(Kind));
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(ToAnsi(Text));
        File.close();
        EXPECT_EQ(PythonRows(Path, Kind), Lines);
        // The line reader gets the CSV lines back too (a last field that is empty is not read).
        if (Csv)
            for (const QStringList &Line : Lines) {
                QStringList Quoted;
                for (const QString &F : Line)
                    Quoted.append(Str2CSVField(F));
                QStringList Got;
                ParseCSVLine(QStringView(Quoted.join(u';')), u';', Got, false);
                QStringList Expected = Line;
                if (Expected.last().isEmpty())
                    Expected.removeLast();
                EXPECT_EQ(Got, Expected);
            }
    }
}

} // namespace
