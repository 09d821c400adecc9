// The export's gallery: the dialog's three pages, a run in progress, the template selector and the
// mask editor, each as the user sees it, at 96 and 144 DPI, written to <build>/export.png.
#include "ExportTestSupport.h"

#include "package/export/ZpDlgExportMaskEditor.h"
#include "package/export/ZpDlgExportTemplateSelector.h"
#include "package/lists/ZpDirTreeView.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Application.h"

#include <QPainter>

using namespace ExportTest;

namespace ExportGalleryHelpers {

// What a form shows now, with a thin grey frame and a caption strip above it (offscreen forms have
// no window frame), titled by what it shows.
QImage Shot(TCustomForm *Form, const QString &Title)
{
    Application->ProcessMessages();
    Form->Repaint();
    const QImage Body = BaseTest::Grab(Form);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(MulDiv(12, Screen->PixelsPerInch(), 96));
    const int Bar = QFontMetrics(F).height() + 10;
    QImage Img(Body.width() + 2, Body.height() + Bar + 2, QImage::Format_ARGB32_Premultiplied);
    Img.fill(QColor(0xB0, 0xB0, 0xB0));
    QPainter P(&Img);
    P.fillRect(QRect(1, 1, Body.width(), Bar), QColor(0x2B, 0x57, 0x9A));
    P.setFont(F);
    P.setPen(Qt::white);
    P.drawText(QRect(8, 1, Body.width() - 8, Bar), Qt::AlignVCenter, Form->Caption() + QStringLiteral("  —  ") + Title);
    P.drawImage(1, Bar + 1, Body);
    return Img;
}

QImage Stack(const QImage &Top, const QImage &Bottom)
{
    QImage Out(std::max(Top.width(), Bottom.width()), Top.height() + Bottom.height(), QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, Top);
    P.drawImage(0, Top.height(), Bottom);
    return Out;
}

// The templates as the main window answers them. "Diplom" has no category: the main window sends an
// empty field as one blank, and a blank is a category of its own, shown as a folder with a blank
// caption.
const char *cTemplates = "5 \"1\" \"Potvrzení o studiu\" \"Potvrzení\" \"potvrzeni_[[RowNo]].rtf\" "
                         "\"<b>Potvrzení o studiu</b> pro úřady a zaměstnavatele.<br>Obsahuje obor a poznámku.\" "
                         "\"2\" \"Potvrzení pro dopravce\" \"Potvrzení\" \"doprava_[prijmeni].rtf\" \"Sleva na jízdné\" "
                         "\"3\" \"Výpis známek\" \"Výpisy\" \"vypis_[prijmeni].rtf\" \"Výpis všech známek\" "
                         "\"4\" \"Diplom\" \" \" \"diplom_[[RowNo]].rtf\" \"Diplom\"";

// The gallery's shots at one DPI: the forms take the screen's DPI when they are made.
QImage Section(int DPI)
{
    TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    Screen->OverridePixelsPerInch(DPI);
    // The program's own icons, as the build renders them.
    EXPECT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0))) << "the core icons at " << DPI << " DPI";

    std::vector<QImage> Pages, Others;
    {
        TAnswers Answers;
        TModalActs Acts;
        QTemporaryDir Dir;
        TExportOwner Owner;
        // Time runs 1.5 s a record, so the run shows its times and estimate.
        TNowOverride Running([&Owner] { return EncodeDateTime(2025, 3, 5, 9, 30, 0, 0) + Owner.Clock.NowMs() / 86400000.0; });
        Owner.ClockStepMs = 1500;
        Owner.Export->PartExport()->Add(QStringLiteral("Adresa"), QString(), false);
        Owner.Export->PartExport()->Add(QStringLiteral("Platby"), QString(), false);
        Owner.Export->SetFileName(Dir.filePath(QStringLiteral("studenti.csv")));
        Owner.Export->SetOutputDirMask(QStringLiteral("/home/novakova/Dokumenty/potvrzeni/[[yyyy]]"));
        Owner.Export->SetFileNameMask(QStringLiteral("potvrzeni_[Prijmeni]_[[RowNo]].rtf"));
        Owner.Export->SetTemplateFileName(QStringLiteral("/home/novakova/Dokumenty/sablony/potvrzeni.rtf"));
        Owner.Frame.OnFceCMD = [&Owner](TCSCMD Fce, const QString &, TObject *) {
            if (Fce == cs_cmdGetExportList)
                Owner.Frame.SendMessage(314, QString::fromUtf8(cTemplates));
        };
        Owner.Export->OnStartRecord = [&](TObject *) {
            if (Owner.DS->RecNo() == 7)
                Pages.push_back(Shot(Owner.Export->Dlg(), QStringLiteral("export běží (záznam 7 z 10)")));
        };
        Acts.OnExport([&](TDialogExport &D) {
            D.FZpButtonEditRTFSablonaDBSablona->SetText(QStringLiteral("Potvrzení o studiu"));
            D.FZpButtonEditRTFSablonaDBSablona->SetValue(Variant(QStringLiteral("{\\rtf1 [prijmeni]}")));
            Pages.push_back(Shot(&D, QStringLiteral("CSV, jen vybrané skupiny")));
            SelectTab(D, 1);
            D.FZpRadioButtonExcelVse->SetCheckedPlain(true);
            D.ZpRadioButtonExportovatCoClick(D.FZpRadioButtonExcelVse);
            Pages.push_back(Shot(&D, QStringLiteral("sešit, vše")));
            SelectTab(D, 2);
            D.UpdateOkButton();
            Pages.push_back(Shot(&D, QStringLiteral("RTF, šablona z databáze")));
            D.ZpButtonEditRTFSablonaDBSablonaButtonClick(D.FZpButtonEditRTFSablonaDBSablona);
            D.ZpButtonEditFileNameMaskButtonClick(D.FZpButtonEditRTFSablonaFileNameMask);
            SelectTab(D, 0);
            D.FZpRadioButtonCSVVybrane->SetCheckedPlain(true);
            D.ZpRadioButtonExportovatCoClick(D.FZpRadioButtonCSVVybrane);
            PressOK(D);
        });
        Acts.Acts.push_back([&](TCustomForm *Form) {
            if (Form->Name() == QLatin1String("DialogExportTemplateSelector")) {
                TDialogExportTemplateSelector *S = Owner.Export->Dlg()->ExportTemplateSelectorDlg();
                TZpTreeNode *Category = S->ZpDirTreeViewSeznam()->Items()->GetFirstNode();
                S->ZpDirTreeViewSeznam()->SetSelected(Category->GetFirstChild());
                // The levels stand the design's 19 pixels apart, scaled once to the DPI.
                EXPECT_EQ(Category->GetFirstChild()->DisplayRect(true).Left - Category->DisplayRect(true).Left,
                    MulDiv(19, DPI, 96));
                Others.push_back(Shot(Form, QStringLiteral("šablona vybraná")));
            } else if (Form->Name() == QLatin1String("DialogExportFileNameMaskEditor")) {
                TDialogExportFileNameMaskEditor *E = Owner.Export->Dlg()->FileNameMaskEditDlg();
                E->ZpListBoxVariables()->SetItemIndex(19);
                Others.push_back(Shot(Form, QStringLiteral("proměnné")));
            }
        });
        EXPECT_TRUE(Owner.Export->Execute());
    }
    EXPECT_EQ(Pages.size(), 4u);
    EXPECT_EQ(Others.size(), 2u);

    Screen->OverridePixelsPerInch(0);
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    return Stack(BaseTest::SideBySide(Pages), BaseTest::SideBySide(Others));
}

TEST(ExportGallery, WritesTheGallery)
{
    VisualTest::PinFontAndFreshCore();
    const QImage A = Section(96);
    const QImage B = Section(144);
    EXPECT_GT(B.width(), A.width() * 5 / 4) << "the dialogs grow with the DPI";
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("export.png")));
}

} // namespace ExportGalleryHelpers
