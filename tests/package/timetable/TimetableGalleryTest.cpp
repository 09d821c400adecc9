// The timetable as people see it, written to <build>/timetable.png for the eye: a realistic week
// (Po-Pá, six groups, fourteen boxes 07:20-18:50, about forty lessons with subject, room and
// teacher, a lecture joined over three groups, a focused lesson, two cell selections and a
// selected lesson block), with the time running across and running upwards, at 96 and 144 DPI;
// and <build>/print.png, the week with its headers repeated, painted at ratio 2.
#include "RozvrhSampleWeek.h"
#include "RozvrhTestSupport.h"

#include <QPainter>

using namespace RozvrhTest;

namespace TimetableGalleryHelpers {

struct TGalleryView
{
    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TTestRozvrhView *View = nullptr;
    std::unique_ptr<RozvrhSample::TCellQueries> Queries;
};

// The focus on the block of that lesson, its first time box.
void FocusLesson(TTestRozvrhView *V, int Day, int Group, int Box)
{
    const PRozvrhViewGroupData G = V->DataGetGroupData(0, Day, 0, Group);
    for (int L = 0; L < int(G->LineData.size()); ++L)
        for (int I = 0; I < int(G->LineData[std::size_t(L)].Items.size()); ++I) {
            TRozvrhDataItem *Item = G->LineData[std::size_t(L)].Items[std::size_t(I)];
            if (Item && Item->CasOd() == V->TimeLines()->GetLine(0)->TimeBoxes()->GetBox(Box)->CasOd()) {
                V->FAktFocus = FocCoord(0, Box, 0, Day, 0, Group, L, I);
                return;
            }
        }
}

TGalleryView MakeView(int DPI, bool Vertical)
{
    TGalleryView G;
    G.Form.reset(NewForm<BaseTest::TTestZpForm>(DPI));
    G.Form->SetColor(TColor(0xF3F3F3));
    TTestRozvrhView *V = G.View = new TTestRozvrhView(G.Form.get());
    V->SetLabelVisible(false);
    V->SetBevelKind(bkNone);
    V->ScrollBarOptions()->SetScrollBars(TScrollStyle::ssNone);
    V->SetParent(G.Form.get());
    V->HandleNeeded();
    V->ScaleForPPI(DPI);
    RozvrhSample::UseSampleTexts(V);
    V->BeginUpdate();
    V->SetLineHeight(MulDiv(Vertical ? 64 : 44, DPI, 96));
    V->SetBoxWidth(MulDiv(Vertical ? 44 : 60, DPI, 96));
    V->Days()->SetHeaderSize(MulDiv(24, DPI, 96));
    V->SuperGroups()->SetGroupHeaderVisible(true);
    V->SuperGroups()->SetGroupHeaderHeaderSize(MulDiv(Vertical ? 22 : 28, DPI, 96));
    V->SetTimeBoxNumberPartSize(MulDiv(16, DPI, 96));
    V->SetTimeBoxTimePartSize(MulDiv(Vertical ? 40 : 32, DPI, 96));
    if (Vertical) {
        V->TimeLines()->SetOrientation(roVertical);
        V->Days()->SetOrientation(roHorizontal);
        V->SuperGroups()->SetOrientation(roHorizontal);
    }
    V->EndUpdate();
    RozvrhSample::BuildSampleWeek(V);
    G.Queries = std::make_unique<RozvrhSample::TCellQueries>(V);
    V->SetPaintQueries(G.Queries.get());
    // An earlier selection over two groups on Wednesday afternoon, the active one round the
    // focused cell on Thursday; the focused lesson and a selected block.
    G.Queries->Selections.push_back({FocCoord(0, 6, 0, 2, 0, 3, 0, -2), FocCoord(0, 8, 0, 2, 0, 4, 0, -2)});
    G.Queries->Selections.push_back({FocCoord(0, 1, 0, 3, 0, 1, 0, -2), FocCoord(0, 4, 0, 3, 0, 2, 0, -2)});
    FocusLesson(V, 3, 1, 2);
    TItemIDRec Selected;
    Selected.ItemType = 1;
    Selected.ItemID = V->DataGetItemItem(0, 1, 0, 4, 0, 0)->ItemID().ItemID;
    G.Queries->SelectedBlocks.push_back(Selected);
    const int W = V->GetRozvrhWidth() + 2, H = V->GetRozvrhHeight() + 2;
    G.Form->SetBounds(0, 0, W + 20, H + 20);
    V->SetBounds(0, 0, W, H);
    G.Form->Show();
    V->SetFocus();
    QApplication::processEvents();
    return G;
}

QImage Section(int DPI)
{
    TGalleryView A = MakeView(DPI, false);
    const QImage Across = RozvrhSample::Caption(BaseTest::Grab(A.View), QStringLiteral("Time across"), DPI);
    TGalleryView B = MakeView(DPI, true);
    const QImage Upwards = RozvrhSample::Caption(BaseTest::Grab(B.View), QStringLiteral("Time upwards"), DPI);
    QImage Out(Across.width() + Upwards.width(), std::max(Across.height(), Upwards.height()),
        QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xF3, 0xF3, 0xF3));
    QPainter P(&Out);
    P.drawImage(0, 0, Across);
    P.drawImage(Across.width(), 0, Upwards);
    return Out;
}

TEST(TimetableGallery, AWeekAcrossAndUpwardsAt96And144DPI)
{
    BaseTest::FreshCore();
    {
        const QImage A = Section(96), B = Section(144);
        ASSERT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("timetable.png")));
        EXPECT_GT(B.width(), A.width() * 14 / 10);
    }
    DispatchPostedMessages();
    FreeZpCore();
}

TEST(TimetableGallery, PrintWithRepeatedHeadersAtRatio2)
{
    BaseTest::FreshCore();
    {
        TGalleryView G = MakeView(96, false);
        TTestRozvrhView *V = G.View;
        V->SetPaintRatio(2);
        const int W = V->GetDoubleHeaderRozvrhWidth(), H = V->GetDoubleHeaderRozvrhHeight();
        const int SX = V->GetRozvrhWidth(), SY = V->GetRozvrhHeight();
        TBitmap Page(W + 40, H + 40);
        Page.SetPixelFormat(pf32bit);
        Page.Canvas()->Brush()->SetColor(clWhite);
        Page.Canvas()->FillRect(TRect(0, 0, W + 40, H + 40));
        Page.Canvas()->Font()->SetPixelsPerInch(96);
        V->PaintDoubleHeaderRozvrhTo(Page.Canvas(), 20, 20, SX, SY);
        V->SetPaintRatio(1);
        ASSERT_TRUE(Page.Image().save(
            QProcessEnvironment::systemEnvironment().value("ZP_TEST_BINARY_DIR") + "/print.png", "PNG"));
    }
    DispatchPostedMessages();
    FreeZpCore();
}

} // namespace TimetableGalleryHelpers
