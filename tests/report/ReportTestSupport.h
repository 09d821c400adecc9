#pragma once
// What the report tests share: a students' dataset in memory served through a report dataset,
// and a list template (title, page header, one line per student, page footer with the page
// numbers and the page's sum, summary with the total).
#include "package/dataset/MemoryDSTestUtil.h"
#include "package/dataset/ZpFrxDataSet.h"
#include "report/Report.h"

#include <QStringList>
#include <memory>

namespace ReportTest {

inline QString StudentName(int I)
{
    static const char *const Surnames[] = {"Nováková", "Dvořák", "Černý", "Šťastná", "Král", "Beneš", "Zeman"};
    return QString::fromUtf8(Surnames[I % 7]) + QStringLiteral(" %1").arg(I + 1);
}

// Amounts 1..N so that sums are easy to check.
struct TStudents
{
    std::unique_ptr<TMemoryDS> Rows;
    TZpFrxDataSet Source;

    explicit TStudents(int Count, const QString &UserName = QStringLiteral("Studenti"))
    {
        Rows = MakeMemDS({{"Prijmeni", ftString, 40}, {"Castka", ftInteger}});
        for (int I = 0; I < Count; ++I)
            AddRow(Rows.get(), {Variant(StudentName(I)), Variant(I + 1)});
        Source.SetDataSet(Rows.get());
        Source.SetUserName(UserName);
    }
};

inline TfrxView Text(const QString &Name, double Left, double Top, double Width, double Height, const QString &Value,
                     double Size = 10, bool Bold = false)
{
    TfrxView V;
    V.Kind = vkText;
    V.Name = Name;
    V.Left = Left;
    V.Top = Top;
    V.Width = Width;
    V.Height = Height;
    V.Text = Value;
    V.Font.Size = Size;
    V.Font.Bold = Bold;
    return V;
}

inline TfrxBand Band(TfrxBandType Type, const QString &Name, double Height, std::vector<TfrxView> Views,
                     const QString &DataSet = QString())
{
    TfrxBand B;
    B.Type = Type;
    B.Name = Name;
    B.Height = Height;
    B.Views = std::move(Views);
    B.DataSetName = DataSet;
    return B;
}

// An A5 page (148 x 210 mm, 10 mm margins): title 20 mm, header 10 mm, rows 8 mm, footer 10 mm,
// so the first page holds 18 rows and the others 21.
inline TfrxTemplate StudentListTemplate()
{
    TfrxTemplate T;
    T.Name = QStringLiteral("Seznam studentů");
    T.Description = QStringLiteral("Studenti a jejich částky");
    T.Author = QStringLiteral("Zephro");
    T.DoublePass = true;
    T.Variables.emplace_back(QStringLiteral("Nadpis"), QStringLiteral("'Seznam ' + 'studentů'"));
    TfrxPage P;
    P.Name = QStringLiteral("Page1");
    P.Width = 148;
    P.Height = 210;
    P.Bands.push_back(Band(btReportTitle, QStringLiteral("ReportTitle1"), 20,
                           {Text(QStringLiteral("Titulek"), 0, 2, 128, 10, QStringLiteral("[Nadpis]"), 16, true)}));
    TfrxView AmountTitle = Text(QStringLiteral("HlavickaCastka"), 95, 1, 33, 7, QStringLiteral("Částka"), 10, true);
    AmountTitle.HAlign = haRight;
    P.Bands.push_back(Band(btPageHeader, QStringLiteral("PageHeader1"), 10,
                           {Text(QStringLiteral("HlavickaJmeno"), 0, 1, 90, 7, QStringLiteral("Příjmení"), 10, true), AmountTitle}));
    TfrxView Amount = Text(QStringLiteral("Castka"), 95, 1, 33, 6, QStringLiteral("[Studenti.\"Castka\"]"));
    Amount.HAlign = haRight;
    P.Bands.push_back(Band(btMasterData, QStringLiteral("MasterData1"), 8,
                           {Text(QStringLiteral("Jmeno"), 0, 1, 90, 6, QStringLiteral("[Line]. [Studenti.\"Prijmeni\"]")),
                            Amount},
                           QStringLiteral("Studenti")));
    P.Bands.push_back(Band(btPageFooter, QStringLiteral("PageFooter1"), 10,
                           {Text(QStringLiteral("Strana"), 0, 2, 60, 6, QStringLiteral("Strana [Page] z [TotalPages]"), 8),
                            Text(QStringLiteral("SoucetStrany"), 65, 2, 63, 6,
                                 QStringLiteral("Součet strany: [SUM(Studenti.\"Castka\")]"), 8)}));
    P.Bands.push_back(Band(btReportSummary, QStringLiteral("ReportSummary1"), 10,
                           {Text(QStringLiteral("Celkem"), 0, 2, 128, 6, QStringLiteral("Celkem: [SUM(Studenti.\"Castka\")]"),
                                 10, true)}));
    T.Pages.push_back(P);
    return T;
}

// The report loaded from the template's bytes, as a print job gets it from the server.
inline void LoadTemplate(TfrxReport &Report, const TfrxTemplate &T)
{
    TBytesStream Bytes(T.ToXml());
    Report.LoadFromStream(&Bytes);
}

// The texts of a prepared page, in the order they were placed.
inline QStringList PageTexts(const TfrxPreparedPage &Page)
{
    QStringList Texts;
    for (const auto &O : Page.Objects)
        if (O.Kind == vkText)
            Texts << O.Text;
    return Texts;
}

} // namespace ReportTest
