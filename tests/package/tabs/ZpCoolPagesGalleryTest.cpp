// The gallery of the pages: page stacks with their border lines (all four, the top left out by
// the bevel edges), tab strips bound to pages on the top and the left edge with the marks of
// their pages (required, checking, invalid), and the task bar of open modules with twelve
// modules on two lines (one hot, one selected, close icons, one without). At 96 and 144 DPI,
// written to <build>/coolpages.png for the eye.
#include "CoolTabsTestSupport.h"
#include "TabsGallerySupport.h"

#include "package/controls/ZpEdit.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpImageList.h"

#include <QCursor>
#include <QPainter>

using namespace TabsTest;

namespace ZpCoolPagesGalleryHelpers {

class TPagesGallery
{
public:
    explicit TPagesGallery(int DPI) : FDPI(DPI)
    {
        Form = BaseTest::ShownForm(S(1000), S(530), DPI);
        TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
        E->GetCoreZpImageList(ilt16, true)->LoadFromImage(IconStrip(E->GetDPIpix(16)));
        E->GetCoreZpImageList(ilt24, true)->LoadFromImage(IconStrip(E->GetDPIpix(24)));
    }

    int S(int V) const { return MulDiv(V, FDPI, 96); }

    template <class T>
    T *Place(TWinControl *Parent, int X, int Y, int W, int H)
    {
        auto *C = new T(Form.get());
        C->SetParent(Parent);
        C->SetBounds(S(X), S(Y), S(W), S(H));
        return C;
    }
    TZpEdit *Edit(TWinControl *Parent, int Row, const QString &Caption, const QString &Text)
    {
        auto *E = new TZpEdit(Form.get());
        E->SetParent(Parent);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(S(80));
        E->SetBounds(S(10), S(12 + Row * 28), S(260), S(21));
        E->SetText(Text);
        E->SetValueToEnter();
        return E;
    }
    // A page stack on a white holder: its pages each get the editors that mark their tabs.
    TZpCoolPages *Stack(TWinControl *Parent)
    {
        auto *P = new TZpCoolPages(Form.get());
        P->SetParent(Parent);
        P->SetParentColor(false);
        P->SetColor(TColor(0xFFFFFF));
        return P;
    }
    void FillPages(TZpCoolPages *P, int Count)
    {
        while (P->PageCount() < Count)
            P->NewPage(QString());
        Edit(P->GetPage(0), 0, QStringLiteral("Příjmení"), QStringLiteral("Nováková"))->SetRequiredValue(true);
        Edit(P->GetPage(0), 1, QStringLiteral("Jméno"), QStringLiteral("Jana"));
        TZpEdit *Checked = Edit(P->GetPage(1), 0, QStringLiteral("Obor"), QStringLiteral("Informatika"));
        Checked->SetCheckingValue(true);
        TZpEdit *Invalid = Edit(P->GetPage(2), 0, QStringLiteral("PSČ"), QStringLiteral("60a 00"));
        Invalid->SetShowErrorMode({semRipple});
        Invalid->SetMask(exmIntPlus);
        Edit(P->GetPage(3), 0, QStringLiteral("Poznámka"), QStringLiteral("bez poznámky"));
    }
    TZpCoolTabControl *Bound(TWinControl *Holder, TAlign Align, TTabPosition Position, int Thickness)
    {
        auto *T = new TZpCoolTabControl(Form.get());
        T->SetParent(Holder);
        if (FDPI != 96)
            T->ChangeScale(FDPI, 96);
        T->SetTabPosition(Position);
        T->SetOptions(T->Options() - TCTOptions{ctoAutoResize});
        T->SetBounds(0, 0, S(Thickness), S(Thickness));
        T->SetAlign(Align);
        T->SetErrorIndicationEnabled(true);
        for (const char *C : {"Osobní údaje", "Studium", "Adresa", "Poznámky"})
            T->Tabs()->Add(QString::fromUtf8(C));
        T->Tabs()->Items(0)->SetImageIndex(1);
        T->Tabs()->Items(1)->SetImageIndex(3);
        TZpCoolPages *P = Stack(Holder);
        P->SetAlign(alClient);
        FillPages(P, 4);
        T->SetPages(P);
        return T;
    }
    void Label(int X, int Y, const QString &Text)
    {
        QPainter P(&Image);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(12));
        F.setBold(true);
        P.setFont(F);
        P.setPen(QColor(0x33, 0x33, 0x33));
        P.drawText(S(X), S(Y), Text);
    }

    void Render();

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    QImage Image;

private:
    int FDPI;
};

void TPagesGallery::Render()
{
    TCustomForm *F = Form.get();
    // Page stacks alone: all four lines; the top one left out by the bevel edges.
    for (int K = 0; K < 2; ++K) {
        TZpCoolPages *P = Stack(F);
        P->SetBounds(S(10 + K * 250), S(44), S(230), S(110));
        P->SetPageGetBorderLines([](TObject *) { return TBorderLines{cblLeft, cblRight, cblTop, cblBottom}; });
        if (K == 1)
            P->SetBevelEdges(TBevelEdges{beLeft, beRight, beBottom});
        P->BorderLinesChanged();
        P->NewPage(QString());
        Edit(P->GetPage(0), 0, QStringLiteral("Název"), QStringLiteral("Stránka %1").arg(K + 1))
            ->SetBounds(S(6), S(10), S(200), S(21));
        P->SetActivePageIndex(0);
    }

    // Bound strips: on the top edge (the active page with the required editor) and on the left.
    auto *Top = Place<TZpWinControl>(F, 10, 204, 480, 170);
    TZpCoolTabControl *TopTabs = Bound(Top, alTop, ctpTop, 30);
    TopTabs->SetSelectedTabIndex(0);
    auto *Left = Place<TZpWinControl>(F, 510, 44, 480, 370);
    TZpCoolTabControl *LeftTabs = Bound(Left, alLeft, ctpLeft, 34);
    LeftTabs->SetSelectedTabIndex(2);

    // The task bar as the main window sets it up, twelve modules on two lines.
    auto *Window = Place<TZpWinControl>(F, 10, 444, 980, 70);
    Window->SetColor(TColor(0xFFFFFF));
    auto *Bar = new TZpTaskBarPanel(F);
    Bar->SetParent(Window);
    if (FDPI != 96)
        Bar->ChangeScale(FDPI, 96);
    Bar->SetStyle(QStringLiteral("AppModuleList"));
    Bar->SetMinTabWidth(S(50));
    Bar->SetMaxTabWidth(S(120));
    Bar->SetImageListForControlType(ilt24);
    Bar->SetOptions(TCTOptions{ctoShowRightIcon, ctoMultiLine, ctoAutoResize, ctoRaggedRight, ctoShowTabButton});
    Bar->SetAlign(alTop);
    const char *Modules[] = {"Evidence studentů", "Rozvrh hodin", "Přijímací řízení", "Studijní plány",
        "Zkouškové termíny", "Stipendia", "Ubytování", "Poplatky", "Absolventi", "Dokumenty", "Zaměstnanci",
        "Předměty"};
    for (int I = 0; I < 12; ++I) {
        TZpTaskBarPanelItem *Item = Bar->Tabs()->Insert(QString::fromUtf8(Modules[I]), I);
        Item->SetImageIndex(I % 3 + 1);
        Item->SetHint(QString::fromUtf8(Modules[I]));
    }
    Bar->Tabs()->Items(9)->SetShowRightIco(false);
    Bar->SetSelectedTabIndex(2);

    // The mouse over module 2 for the hot item (near the corner: the offscreen screen is small).
    const TRect HotRect = Bar->Tabs()->Items(1)->TabRect();
    QCursor::setPos(Bar->ClientToScreen(TPoint(HotRect.Left + HotRect.Width() / 3, HotRect.Top + HotRect.Height() / 2))
                        .ToQPoint());
    Image = BaseTest::Grab(F);
    QCursor::setPos(QPoint(S(5000), S(5000)));
    Label(10, 34, QStringLiteral("Page stacks: all four lines; without the top bevel edge"));
    Label(510, 34, QStringLiteral("Left edge: lines right, top, bottom"));
    Label(10, 194, QStringLiteral("Top edge: required (bold), checking (blue), invalid (ripple)"));
    Label(10, 434, QStringLiteral("Task bar: 12 modules on two lines, selected, hot, one without a cross"));
}

TEST(CoolPagesGallery, WritesTheGallery)
{
    EXPECT_TRUE(WriteTabsGallery<TPagesGallery>(QStringLiteral("coolpages.png")));
}

} // namespace ZpCoolPagesGalleryHelpers
