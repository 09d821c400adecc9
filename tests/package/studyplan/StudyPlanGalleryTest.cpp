// The study plan as people see it, written to <build>/studyplan.png: a bachelor's plan of three
// years with about sixty subjects, the language group over the first year and the humanities
// group over the second, done, checked and disabled subjects, a full group, the focus, the drop
// bar and the drag image; normal and mini mode, at 96 and 144 DPI.
#include "StudPlanSample.h"

#include <QPainter>

using namespace StudPlanTest;

namespace StudyPlanGalleryHelpers {

QImage Captioned(const QImage &Shot, const QString &Title, int DPI)
{
    const int H = MulDiv(26, DPI, 96);
    QImage Out(Shot.width(), Shot.height() + H, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(MulDiv(14, DPI, 96));
    P.setFont(F);
    P.setPen(QColor(0x30, 0x30, 0x30));
    P.drawText(2, H - MulDiv(8, DPI, 96), Title);
    P.drawImage(0, H, Shot);
    return Out;
}

QImage Shot(int DPI, bool Mini)
{
    TPlanHost H(100, 100, DPI);
    TTestStudPlanView *V = H.View;
    V->SetOptions(V->Options() | TStudPlanOptions{spoShowDropPosition, spoCanBeDragSource, spoCanBeDragTarget});
    // The normal mode as a host would set it for students: done subjects and full groups light.
    V->DisplayModeOptions_Normal()->SetShowDoneLight(true);
    StudPlanSample::Fill(V);
    V->SetMiniMode(Mini);
    const int W = V->GetXRange();
    const int Rows = V->RowCount();
    V->SetBounds(0, 0, W, V->HeaderSY() + (Rows + 1) * V->Current()->FRowHeight);
    H.Form->SetBounds(0, 0, W + 40, V->Height() + 40);
    V->Repaint();
    QApplication::processEvents();
    // Focus on a subject of the second year, a drop bar in the fifth semester.
    V->SetFocusToItemInSemesterByPredmetPlanuID(QStringLiteral("S4"), QStringLiteral("KIV/OS"));
    V->SetDropDestItem(TPoint(4, 3), nullptr);
    QImage View = BaseTest::Grab(V);
    // The drag image of the focused subject, where the pointer would carry it.
    TDragObject *Obj = nullptr;
    V->Drag_Start(V, Obj);
    std::unique_ptr<TDragObject> Owned(Obj);
    if (auto *D = dynamic_cast<TStudPlanViewDragObjectEx *>(Obj)) {
        const QImage Img = D->GetDragImages()->Image(0);
        QPainter P(&View);
        P.setOpacity(0.85);
        const TRect Target = V->GetCellRect(4, 3);
        P.drawImage(Target.Left + Target.Width() / 3, Target.Bottom - Img.height() / 3, Img);
    }
    return Captioned(View, Mini ? QStringLiteral("Mini") : QStringLiteral("Normal"), DPI);
}

QImage Section(int DPI)
{
    return BaseTest::Stacked(BaseTest::SideBySide({Shot(DPI, false)}), BaseTest::SideBySide({Shot(DPI, true)}));
}

TEST(StudyPlanGallery, ABachelorPlanNormalAndMiniAt96And144DPI)
{
    const QImage A = Section(96), B = Section(144);
    ASSERT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("studyplan.png")));
    EXPECT_GT(B.width(), A.width() * 14 / 10);
}

} // namespace StudyPlanGalleryHelpers
