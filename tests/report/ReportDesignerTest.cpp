// The designer window: objects added, edited and removed through its tree and fields change the
// report's template, and Save / Save as call the designer component's save event with the
// report (the window counts the report saved only when the event says so). Its picture is
// written to <build>/report-designer.png at 96 and 144 DPI.
#include "ReportTestSupport.h"

#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Streams.h"
#include "report/ReportDesigner.h"
#include "report/ReportDesignerForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace ReportTest;

TEST(ReportDesigner, EditsGoIntoTheTemplateAndSaveCallsTheSaveEvent)
{
    TfrxReport Report;
    LoadTemplate(Report, StudentListTemplate());
    TfrxDesigner Designer;
    std::vector<bool> SaveAsCalls;
    QByteArray Stored;
    bool Accept = false;
    Designer.OnSaveReport = [&](TfrxReport *R, bool SaveAs) {
        EXPECT_EQ(R, &Report);
        SaveAsCalls.push_back(SaveAs);
        TBytesStream Bytes;
        R->SaveToStream(&Bytes);
        Stored = Bytes.Bytes();
        return Accept;
    };
    TfrxDesignerForm Form(Report, &Designer);
    // Page, bands and objects in the tree.
    ASSERT_EQ(Form.Tree->topLevelItemCount(), 1);
    EXPECT_EQ(Form.Tree->topLevelItem(0)->childCount(), 5);
    EXPECT_EQ(Form.Tree->topLevelItem(0)->child(2)->childCount(), 2);

    // A text in the summary band, edited through the fields.
    Form.Select(0, 4, -1);
    Form.AddText();
    TfrxBand &Summary = Report.Template().Pages[0].Bands[4];
    ASSERT_EQ(Summary.Views.size(), 2u);
    EXPECT_EQ(Summary.Views[1].Name, QStringLiteral("Memo1"));
    Form.EditText->setPlainText(QStringLiteral("Počet: [COUNT(Studenti.\"Castka\")]"));
    Form.EditLeft->setValue(60);
    Form.EditTop->setValue(2);
    Form.EditWidth->setValue(50);
    Form.EditSize->setValue(12);
    Form.EditBold->setChecked(true);
    const TfrxView &Added = Summary.Views[1];
    EXPECT_EQ(Added.Text, QStringLiteral("Počet: [COUNT(Studenti.\"Castka\")]"));
    EXPECT_EQ(Added.Left, 60);
    EXPECT_EQ(Added.Width, 50);
    EXPECT_EQ(Added.Font.Size, 12);
    EXPECT_TRUE(Added.Font.Bold);
    EXPECT_TRUE(Report.Modified());
    // A band's height and dataset.
    Form.Select(0, 2, -1);
    Form.EditHeight->setValue(9);
    EXPECT_EQ(Report.Template().Pages[0].Bands[2].Height, 9);
    // Removing an object.
    Form.Select(0, 0, 0);
    Form.DeleteSelected();
    EXPECT_TRUE(Report.Template().Pages[0].Bands[0].Views.empty());

    // Save: the event refuses, the report stays changed; then it accepts.
    EXPECT_FALSE(Form.Save(false));
    EXPECT_TRUE(Report.Modified());
    Accept = true;
    EXPECT_TRUE(Form.Save(true));
    EXPECT_FALSE(Report.Modified());
    EXPECT_EQ(SaveAsCalls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(Form.Changed());

    // What the event stored prepares with the new text.
    TStudents Students(4);
    TfrxReport Again;
    TBytesStream Bytes(Stored);
    Again.LoadFromStream(&Bytes);
    ASSERT_TRUE(Again.PrepareReport());
    EXPECT_TRUE(PageTexts(Again.PreparedPages().back()).contains(QStringLiteral("Počet: 4")));
    EXPECT_FALSE(PageTexts(Again.PreparedPages()[0]).contains(QStringLiteral("Seznam studentů")));
}

TEST(ReportDesigner, NewBandsGoWhereTheyPrint)
{
    TfrxReport Report; // an empty report, as for a new one
    TfrxDesignerForm Form(Report, nullptr);
    Form.AddBand(btReportSummary);
    Form.AddBand(btMasterData);
    Form.AddBand(btReportTitle);
    const auto &Bands = Report.Template().Pages[0].Bands;
    ASSERT_EQ(Bands.size(), 3u);
    EXPECT_EQ(Bands[0].Type, btReportTitle);
    EXPECT_EQ(Bands[1].Type, btMasterData);
    EXPECT_EQ(Bands[2].Type, btReportSummary);
    EXPECT_FALSE(Bands[1].DataSetName.isEmpty()) << "a data band always names its dataset";
    // Its template stays loadable.
    EXPECT_NO_THROW(TfrxTemplate::FromXml(Report.Template().ToXml()));
}

namespace {
QImage DesignerShot(int DPI)
{
    // The designer is made of the toolkit's own widgets: they follow its font and screen DPI.
    QFont Font(QStringLiteral("DejaVu Sans"));
    Font.setPixelSize(9 * DPI / 72);
    const QFont Saved = QApplication::font();
    QApplication::setFont(Font);
    TfrxReport Report;
    LoadTemplate(Report, StudentListTemplate());
    QImage Shot;
    {
        TfrxDesignerForm Form(Report, nullptr);
        Form.SetPixelsPerInch(DPI);
        Form.resize(1000 * DPI / 96, 640 * DPI / 96);
        Form.Select(0, 2, 0);
        Form.show();
        QApplication::processEvents();
        Shot = Form.grab().toImage();
    }
    QApplication::setFont(Saved);
    return BaseTest::SideBySide({Shot});
}
} // namespace

TEST(ReportDesignerGallery, WritesReportDesignerPng)
{
    const QImage A = DesignerShot(96);
    const QImage B = DesignerShot(144);
    EXPECT_GT(B.width(), A.width() * 5 / 4);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("report-designer.png")));
}
