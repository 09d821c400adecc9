// The gallery of the tab strip: every package style with selected, hot, disabled, error-marked
// tabs and close icons; strips on the four edges of a page; a scrolled line with a pressed
// button; the list button pressed with its open menu; a multi-line strip. At 96 and 144 DPI,
// written to <build>/cooltabs.png for the eye.
#include "CoolTabsTestSupport.h"
#include "TabsGallerySupport.h"

#include "package/visual/ZpImageList.h"
#include "package/visual/ZpPopupMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QTimer>

using namespace TabsTest;

namespace ZpCoolTabsGalleryHelpers {

class TGallery
{
public:
    explicit TGallery(int DPI) : FDPI(DPI)
    {
        Form = BaseTest::ShownForm(S(1000), S(790), DPI);
        TZpDPIInfo *E = GetZpCore()->GetDPIInfoForDPI(DPI);
        E->GetCoreZpImageList(ilt16, true)->LoadFromImage(IconStrip(E->GetDPIpix(16)));
        Image = QImage(S(1000), S(790), QImage::Format_ARGB32_Premultiplied);
        Image.fill(QColor(0xF0, 0xF0, 0xF0));
    }

    int S(int V) const { return MulDiv(V, FDPI, 96); }

    TZpCoolTabs *Strip(const QString &Style, TTabPosition Pos, int X, int Y, int W, int H)
    {
        auto *T = new TZpCoolTabs(Form.get());
        T->SetParent(Form.get());
        if (FDPI != 96)
            T->ChangeScale(FDPI, 96);
        T->SetStyle(Style);
        T->SetTabPosition(Pos);
        T->SetBounds(S(X), S(Y), S(W), S(H));
        return T;
    }
    TZpCTab *Tab(TZpCoolTabs *T, const QString &Caption, int Image = -1)
    {
        TZpCTab *Tab = T->Tabs()->Add(Caption);
        Tab->SetImageIndex(Image);
        return Tab;
    }
    // Paints the strip into the gallery where it stands, the mouse over Hot (client, -1: away).
    void Shot(TZpCoolTabs *T, TPoint Hot = TPoint(-1, -1))
    {
        QCursor::setPos(Hot.X < 0 ? QPoint(S(5000), S(5000)) : T->ClientToScreen(Hot).ToQPoint());
        const QImage Img = BaseTest::Grab(T);
        QPainter P(&Image);
        P.drawImage(T->Left(), T->Top(), Img);
        GetZpCore()->SetObjFocused(nullptr);
    }
    void Label(int X, int Y, const QString &Text, bool Bold = false)
    {
        QPainter P(&Image);
        QFont F(QStringLiteral("DejaVu Sans"));
        F.setPixelSize(S(12));
        F.setBold(Bold);
        P.setFont(F);
        P.setPen(QColor(0x33, 0x33, 0x33));
        P.drawText(S(X), S(Y), Text);
    }
    void Page(int X, int Y, int W, int H)
    {
        QPainter P(&Image);
        P.fillRect(S(X), S(Y), S(W), S(H), Qt::white);
        P.setPen(QColor(0xC8, 0xC8, 0xC8));
        P.drawRect(S(X), S(Y), S(W) - 1, S(H) - 1);
    }
    // The centre of tab I in the strip's client coordinates.
    TPoint Over(TZpCoolTabs *T, int I) const
    {
        const TRect R = T->Tabs()->Items(I)->TabRect();
        const bool Horz = T->TabPosition() == ctpTop || T->TabPosition() == ctpBottom;
        return Horz ? TPoint(R.Left + R.Width() / 3 - T->TabsOffset(), (R.Top + R.Bottom) / 2)
                    : TPoint((R.Left + R.Right) / 2, R.Top + R.Height() / 3 - T->TabsOffset());
    }

    void Render();

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    QImage Image;

private:
    int FDPI;
};

void TGallery::Render()
{
    // Every style: selected, hot, disabled, an image, the error marks (blue and bold, bold, ripple).
    const char *Styles[] = {"Basic", "Flat", "AppModuleList", "AppISMenu", "Windows"};
    Label(10, 18, QStringLiteral("Styles: selected, hot, disabled, image, checking (blue, bold), required (bold), invalid (ripple)"), true);
    for (int I = 0; I < 5; ++I) {
        const int Y = 28 + I * 40;
        Label(10, Y + 20, QString::fromLatin1(Styles[I]) + (I == 0 ? QStringLiteral(" (focus)") : QString()));
        TZpCoolTabs *T = Strip(QString::fromLatin1(Styles[I]), ctpTop, 120, Y, 860, 34);
        T->SetErrorIndicationEnabled(true);
        Tab(T, QStringLiteral("Přehled"), 3);
        Tab(T, QStringLiteral("Osoby"), 1);
        Tab(T, QStringLiteral("Archiv"))->SetEnabled(false);
        Tab(T, QStringLiteral("Dokumenty"), 2);
        Tab(T, QStringLiteral("Kontrola"))->SetIndicatorCheckingValue(true);
        Tab(T, QStringLiteral("Povinné"))->SetIndicatorRequiredValue(true);
        Tab(T, QStringLiteral("Chyba"))->SetIndicatorIsValid(false);
        T->Tabs()->Items(3)->SetShowRightIco(false);
        T->SetSelectedTabIndex(0);
        // The first row has the focus: its selected tab shows the focus frame.
        if (I == 0)
            T->SetFocus();
        Shot(T, Over(T, 1));
    }

    // The four edges around a page.
    const int EY = 250;
    Label(10, EY - 6, QStringLiteral("Edges: top, bottom, left (upward), right (downward)"), true);
    Page(40, EY + 30, 380, 260);
    struct TEdge
    {
        TTabPosition Pos;
        int X, Y, W, H;
    } Edges[] = {{ctpTop, 40, EY, 380, 30}, {ctpBottom, 40, EY + 290, 380, 30}, {ctpLeft, 10, EY + 30, 30, 260},
        {ctpRight, 420, EY + 30, 30, 260}};
    for (const TEdge &E : Edges) {
        TZpCoolTabs *T = Strip(QString(), E.Pos, E.X, E.Y, E.W, E.H);
        T->SetOptions(T->Options() - TCTOptions{ctoShowTabButton});
        Tab(T, QStringLiteral("Osoby"), 1);
        Tab(T, QStringLiteral("Studium"));
        Tab(T, QStringLiteral("Rozvrh"), 3);
        T->SetSelectedTabIndex(1);
        Shot(T, E.Pos == ctpTop ? Over(T, 2) : TPoint(-1, -1));
    }

    // One line scrolled with the next button pressed; the list button pressed with its menu.
    const int SX = 480;
    Label(SX, EY - 6, QStringLiteral("Scrolled, next button pressed"), true);
    TZpCoolTabs *Scrolled = Strip(QStringLiteral("Flat"), ctpTop, SX, EY + 4, 500, 30);
    for (int I = 1; I <= 12; ++I)
        Tab(Scrolled, QStringLiteral("Záložka %1").arg(I));
    Scrolled->SetSelectedTabIndex(6);
    Scrolled->SetButtonsDown(false, true, false);
    Shot(Scrolled);

    Label(SX, EY + 58, QStringLiteral("List button pressed, the open list"), true);
    TZpCoolTabs *Listed = Strip(QString(), ctpTop, SX, EY + 66, 300, 30);
    for (int I = 1; I <= 8; ++I)
        Tab(Listed, QStringLiteral("Karta %1").arg(I), I % 3 + 1);
    Listed->Tabs()->Items(4)->SetEnabled(false);
    Listed->SetSelectedTabIndex(2);
    Listed->SetButtonsDown(false, false, true);
    Shot(Listed);
    // The menu as the list button opens it, grabbed while open.
    QImage Menu;
    Listed->PopUpMenu()->OnPopup = [&](TObject *) {
        QTimer::singleShot(0, [&] {
            if (QWidget *Popup = QApplication::activePopupWidget()) {
                Menu = Popup->grab().toImage();
                Popup->close();
            }
        });
    };
    const TRect B = Listed->BtnTabRect();
    Listed->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam({B.Left + 3, B.Top + 3}));
    Listed->Perform(WM_LBUTTONUP, 0, PointToLParam({B.Left + 3, B.Bottom}));
    if (!Menu.isNull()) {
        QPainter P(&Image);
        P.drawImage(Listed->Left() + B.Left, Listed->Top() + B.Bottom + S(2), Menu);
    }

    // Multi-line: the selected tab's line next to the page, close icons on every tab.
    const int MY = 620;
    Label(10, MY - 6, QStringLiteral("Multi-line: Windows stretched, AppModuleList ragged; the selected line next to the page"), true);
    int X = 10;
    for (const char *Style : {"Windows", "AppModuleList"}) {
        TZpCoolTabs *Multi = Strip(QString::fromLatin1(Style), ctpTop, X, MY, 420, 90);
        Multi->SetOptions(Multi->Options() | TCTOptions{ctoMultiLine, ctoAutoResize});
        if (X > 10)
            Multi->SetOptions(Multi->Options() | TCTOptions{ctoRaggedRight});
        for (const char *C : {"Osobní údaje", "Studium", "Předměty", "Zkoušky", "Stipendia", "Ubytování", "Poplatky",
                 "Dokumenty", "Poznámky"})
            Tab(Multi, QString::fromUtf8(C));
        Multi->SetSelectedTabIndex(1);
        Page(X, MY + Multi->Height() * 96 / FDPI, 420, 60);
        Shot(Multi, Over(Multi, 4));
        X += 450;
    }
}

TEST(CoolTabsGallery, WritesTheGallery)
{
    EXPECT_TRUE(WriteTabsGallery<TGallery>(QStringLiteral("cooltabs.png")));
}

} // namespace ZpCoolTabsGalleryHelpers
