// The export's gallery: the dialog's three pages, a run in progress, the template selector and the
// mask editor, each as the user sees it, at 96 and 144 DPI, written to <build>/export.png.
#include "ExportTestSupport.h"

#include "package/export/ZpDlgExportMaskEditor.h"
#include "package/export/ZpDlgExportTemplateSelector.h"
#include "package/lists/TreeGalleryIcons.h"
#include "package/lists/ZpDirTreeView.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpWinControlTestSupport.h"
#include "platform/Application.h"

#include <QPainter>

using namespace ExportTest;

namespace {

// The tree galleries' icons with the dialog's own: 96 a check (OK), 95 a cross (Cancel, the
// interrupt), 143 a stack of disks (the server's template), 24 a pencil (the mask editor), 132
// three dots (the file dialog).
QImage ExportIcons(int Size)
{
    QImage Strip = TreeGallery::TreeIcons(Size);
    QPainter P(&Strip);
    P.setRenderHint(QPainter::Antialiasing);
    const qreal U = Size / 16.0;
    auto At = [&](const QRectF &R, qreal X, qreal Y) { return QPointF(R.left() + X * U, R.top() + Y * U); };
    auto Pen = [&](QColor C, qreal W) { P.setPen(QPen(C, W * U, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    {
        const QRectF R = ClearStripCell(P, 96, Size);
        Pen(QColor(0x2E, 0x9D, 0x48), 2.2);
        P.drawPolyline(QPolygonF({At(R, 3, 8.5), At(R, 6.5, 12), At(R, 13, 4.5)}));
    }
    {
        const QRectF R = ClearStripCell(P, 95, Size);
        Pen(QColor(0xD2, 0x3C, 0x3C), 2.2);
        P.drawLine(At(R, 4, 4), At(R, 12, 12));
        P.drawLine(At(R, 12, 4), At(R, 4, 12));
    }
    {
        const QRectF R = ClearStripCell(P, 143, Size);
        Pen(QColor(0x1E, 0x5A, 0x9C), 1);
        P.setBrush(QColor(0x6F, 0xA8, 0xE0));
        for (int Disk = 2; Disk >= 0; --Disk) {
            const qreal Y = 3 + Disk * 3.5;
            P.drawRect(QRectF(At(R, 3, Y + 1.5), At(R, 13, Y + 4)));
            P.drawEllipse(QRectF(At(R, 3, Y), At(R, 13, Y + 3)));
        }
    }
    {
        const QRectF R = ClearStripCell(P, 24, Size);
        Pen(QColor(0x45, 0x4B, 0x54), 1);
        P.setBrush(QColor(0xF2, 0xB8, 0x3A));
        P.drawPolygon(QPolygonF({At(R, 3, 13), At(R, 4, 10), At(R, 11.5, 2.5), At(R, 13.5, 4.5), At(R, 6, 12)}));
        P.drawLine(At(R, 3, 14.5), At(R, 13, 14.5));
    }
    {
        const QRectF R = ClearStripCell(P, 132, Size);
        P.setPen(Qt::NoPen);
        P.setBrush(QColor(0x45, 0x4B, 0x54));
        for (const qreal X : {4.0, 8.0, 12.0})
            P.drawEllipse(At(R, X, 11), 1.3 * U, 1.3 * U);
    }
    P.end();
    return Strip;
}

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
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(0);
    for (TCoreImageListType T : {ilt16, ilt24, ilt64})
        Info->GetCoreZpImageList(T, true)->LoadFromImage(ExportIcons(Info->GetDPIpxForImageListType(T)));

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
                S->ZpDirTreeViewSeznam()->SetSelected(S->ZpDirTreeViewSeznam()->Items()->GetFirstNode()->GetFirstChild());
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

} // namespace
