// The preview window: its buttons hand the print job the actions of the button and keep the
// preview locked while the job's output runs, the module's wishes disable buttons, pages move and
// zoom; and its gallery at 96 and 144 DPI (<build>/report-preview.png) with a real two-page report.
#include "ReportTestSupport.h"

#include "package/controls/ZpImBtn.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "report/ReportPreview.h"
#include "report/frmPreviewFRX.h"

#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace ReportTest;

namespace {

// The print job as far as the window sees it: what it was asked, and whether the preview was
// locked at that moment.
struct TJobDouble : IPreviewPrintProcessor
{
    TfrxPreview *Preview = nullptr;
    std::vector<std::uint16_t> Calls;
    std::vector<bool> LockedDuring;
    bool Fail = false;
    void PreviewPrintFinal(std::uint16_t Actions) override
    {
        Calls.push_back(Actions);
        LockedDuring.push_back(Preview && Preview->Locked());
        if (Fail)
            throw Exception(QStringLiteral("tiskárna nepřipojena"));
    }
};

struct TPreviewFixture
{
    TStudents Students;
    TfrxReport Report;
    TfrmPreviewFRForm *Form = nullptr;
    TJobDouble Job;

    explicit TPreviewFixture(int Rows = 50) : Students(Rows)
    {
        LoadTemplate(Report, StudentListTemplate());
        EXPECT_TRUE(Report.PrepareReport());
        Form = new TfrmPreviewFRForm(nullptr);
        Form->AfterConstruction();
        Report.SetPreview(Form->Preview());
        Report.ShowPreparedReport();
        Form->SetPrintProcessor(&Job);
        Job.Preview = Form->Preview();
    }
    ~TPreviewFixture()
    {
        Report.SetPreview(nullptr);
        Form->Hide();
        Form->BeforeDestruction();
        delete Form;
    }
};

} // namespace

TEST(ReportPreview, ButtonsHandTheJobTheirActionsWithThePreviewLocked)
{
    VisualTest::PinFontAndFreshCore();
    TPreviewFixture F;
    F.Form->Init(true, false, false);
    EXPECT_EQ(F.Form->Report(), &F.Report);
    EXPECT_EQ(F.Form->Caption(), QStringLiteral("Seznam studentů"));
    F.Form->PrintBClick();
    F.Form->PdfBClick();
    F.Form->ZpImBtnRozhodnutiPress();
    EXPECT_EQ(F.Job.Calls, (std::vector<std::uint16_t>{516, 196, 100}));
    EXPECT_EQ(F.Job.LockedDuring, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(F.Form->Preview()->Locked());

    // A failing output still unlocks the preview; the error goes on to the caller.
    F.Job.Fail = true;
    EXPECT_THROW(F.Form->PrintBClick(), Exception);
    EXPECT_FALSE(F.Form->Preview()->Locked());
    F.Job.Fail = false;

    // Without a job the buttons do nothing.
    F.Form->SetPrintProcessor(nullptr);
    F.Form->PrintBClick();
    EXPECT_EQ(F.Job.Calls.size(), 4u);
}

TEST(ReportPreview, WishesOfTheModuleEnableTheButtons)
{
    VisualTest::PinFontAndFreshCore();
    struct Case
    {
        bool Rozhodnuti, OnlyFile, OnlyDecision;
        bool Print, Export, Decision;
    };
    const Case Cases[] = {
        {false, false, false, true, true, false}, {true, false, false, true, true, true},
        {true, true, false, false, true, false},  {true, false, true, false, false, true},
        {false, false, true, false, false, false},
    };
    for (const Case &C : Cases) {
        TPreviewFixture F(3);
        F.Form->Init(C.Rozhodnuti, C.OnlyFile, C.OnlyDecision);
        EXPECT_EQ(F.Form->ZpImBtnPrint->Enabled(), C.Print);
        EXPECT_EQ(F.Form->ZpImBtnExport->Enabled(), C.Export);
        EXPECT_EQ(F.Form->ZpImBtnRozhodnuti->Enabled(), C.Decision);
    }
}

TEST(ReportPreview, PagesMoveAndZoom)
{
    VisualTest::PinFontAndFreshCore();
    TPreviewFixture F;
    F.Form->Init(false, false, false);
    F.Form->Show();
    Application->ProcessMessages();
    TfrxPreview *P = F.Form->Preview();
    EXPECT_EQ(P->PageCount(), 3);
    EXPECT_EQ(F.Form->LabelPages->text(), QStringLiteral("/ 3"));
    EXPECT_EQ(F.Form->StatusPanels[0]->text(), QStringLiteral("Strana 1 z 3"));
    F.Form->NextBClick();
    EXPECT_EQ(P->PageNo(), 2);
    EXPECT_EQ(F.Form->SpinEditPage->value(), 2);
    F.Form->LastBClick();
    EXPECT_EQ(F.Form->StatusPanels[0]->text(), QStringLiteral("Strana 3 z 3"));
    F.Form->NextBClick();
    EXPECT_EQ(P->PageNo(), 3) << "no page beyond the last";
    F.Form->FirstBClick();
    EXPECT_EQ(P->PageNo(), 1);
    F.Form->SpinEditPage->setValue(3);
    EXPECT_EQ(P->PageNo(), 3);

    // The zoom box: blanks and the percent sign ignored; the buttons add or take 25 points.
    F.Form->ZpComboBoxZoom->setEditText(QStringLiteral("150 %"));
    F.Form->ZoomCBClick();
    EXPECT_DOUBLE_EQ(P->Zoom(), 1.5);
    EXPECT_EQ(F.Form->ZpComboBoxZoom->currentText(), QStringLiteral("150"));
    EXPECT_EQ(P->PageNo(), 3) << "the page stays";
    F.Form->ZoomPlusBClick();
    EXPECT_DOUBLE_EQ(P->Zoom(), 1.75);
    F.Form->ZoomMinusBClick();
    F.Form->ZoomMinusBClick();
    EXPECT_DOUBLE_EQ(P->Zoom(), 1.25);
    F.Form->ZpComboBoxZoom->setEditText(QStringLiteral("nic"));
    F.Form->ZoomCBClick();
    EXPECT_DOUBLE_EQ(P->Zoom(), 1.25) << "a text that is no number leaves the zoom";
    // Page width: the page fills the view's width.
    F.Form->ZpImBtnZoomToWidthPress(F.Form->ZpImBtnZoomToWidth);
    EXPECT_NEAR(148 * P->PixelsPerMm(), P->viewport()->width() - 20, 2);
    F.Form->ZpImBtnZoomToWidthPress(F.Form->ZpImBtnZoomToHeight);
    EXPECT_LE(210 * P->PixelsPerMm(), P->viewport()->height() - 20 + 1);

    // A client area shrunk to nothing comes back at 803 x 583.
    F.Form->SetClientWidth(0);
    Application->ProcessMessages();
    EXPECT_EQ(F.Form->ClientWidth(), F.Form->GetDPIpix(803));
    EXPECT_EQ(F.Form->ClientHeight(), F.Form->GetDPIpix(583));

    // Escape closes the window when no report runs.
    WORD Key = VK_ESCAPE;
    F.Form->OnKeyDown(F.Form, Key, TShiftState());
    Application->ProcessMessages();
    EXPECT_TRUE(F.Form->IsClosing());
}

namespace {

QImage PreviewShot(int DPI)
{
    TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    Screen->OverrideMonitors({{Rect(0, 0, 1920, 1200), Rect(0, 0, 1920, 1200), DPI}});
    Screen->OverridePixelsPerInch(DPI);
    EXPECT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0)));
    QImage Shot;
    {
        TPreviewFixture F(30); // two pages
        EXPECT_EQ(F.Report.PreparedPagesCount(), 2);
        F.Form->Init(true, false, false);
        F.Form->Show();
        Application->ProcessMessages();
        F.Form->ZpComboBoxZoom->setEditText(QStringLiteral("50"));
        F.Form->ZoomCBClick();
        Application->ProcessMessages();
        F.Form->Repaint();
        Shot = BaseTest::Grab(F.Form);
    }
    Screen->OverridePixelsPerInch(0);
    Screen->OverrideMonitors({});
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    return BaseTest::SideBySide({Shot});
}

} // namespace

TEST(ReportPreviewGallery, WritesReportPreviewPng)
{
    VisualTest::PinFontAndFreshCore();
    const QImage A = PreviewShot(96);
    const QImage B = PreviewShot(144);
    EXPECT_GT(B.width(), A.width() * 5 / 4) << "the window grows with the DPI";
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("report-preview.png")));
}
