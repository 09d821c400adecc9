#include "FakeKeyboard.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/foundation/ZpKeyboardLayoutIndicator.h"
#include "package/visual/MenuTestSupport.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KeyboardTest;

namespace ZpKeyboardIndicatorGalleryHelpers {

// A parent that paints a gradient with stripes, so that a transparent indicator shows it.
class TStripedPanel : public TCustomControl
{
public:
    explicit TStripedPanel(TComponent *AOwner) : TCustomControl(AOwner) {}

protected:
    void Paint() override
    {
        QPainter P(this);
        const QRect R = rect();
        QLinearGradient G(R.topLeft(), R.topRight());
        G.setColorAt(0, QColor(0xDC, 0xEB, 0xF7));
        G.setColorAt(1, QColor(0xF7, 0xE3, 0xC8));
        P.fillRect(R, G);
        P.setPen(QPen(QColor(255, 255, 255, 150), 3));
        for (int X = -R.height(); X < R.width(); X += 9)
            P.drawLine(X, R.height(), X + R.height(), 0);
    }
};

class KeyboardIndicatorGallery : public TKeyboardFixture
{
protected:
    // One form: a password field with its indicator, and on a striped panel an opaque indicator
    // (white), a transparent one and one of another colour; shot with Czech and English active,
    // then the menu opened from the password field's indicator.
    std::vector<QImage> Render(int DPI)
    {
        BaseTest::FreshCore();
        // The menu takes its icons from the entry of the screen or of the form.
        MenuTest::LoadMenuIcons(GetZpCore()->GetDPIInfoForDPI(96));
        MenuTest::LoadMenuIcons(GetZpCore()->GetDPIInfoForDPI(DPI));
        auto S = [DPI](int V) { return MulDiv(V, DPI, 96); };
        auto Form = BaseTest::ShownForm(S(330), S(96), DPI);
        TCustomForm *F = Form.get();

        auto *Edit = new TZpPasswdEdit(F);
        Edit->SetParent(F);
        Edit->SetCaption(QStringLiteral("Heslo"));
        Edit->LabelInfo()->SetWidth(S(50));
        Edit->SetBounds(S(8), S(10), S(250), S(21));
        Edit->SetText(QStringLiteral("tajné heslo"));
        Edit->SetValueToEnter();
        auto *Beside = new TZpKeyboardLayoutIndicator(F);
        Beside->SetParent(F);
        Beside->SetBounds(S(262), S(8), S(24), S(24));

        auto *Panel = new TStripedPanel(F);
        Panel->SetParent(F);
        Panel->SetBounds(S(8), S(44), S(314), S(44));
        const auto OnPanel = [&](int X) {
            auto *I = new TZpKeyboardLayoutIndicator(F);
            I->SetParent(Panel);
            I->SetBounds(S(X), S(10), S(24), S(24));
            return I;
        };
        TZpKeyboardLayoutIndicator *Opaque = OnPanel(20);
        Opaque->SetParentColor(false);
        Opaque->SetColor(clWhite);
        OnPanel(70)->SetTransparent(true);
        TZpKeyboardLayoutIndicator *Green = OnPanel(120);
        Green->SetTransparent(true);
        Green->SetColorOfBack(TColor(0x2E7D32));
        TZpKeyboardLayoutIndicator *Wide = OnPanel(170);
        Wide->SetBounds(S(170), S(4), S(36), S(36));
        Wide->SetTransparent(true);

        std::vector<QImage> Shots;
        UserSwitches(0);
        Shots.push_back(BaseTest::Grab(F));
        UserSwitches(1);
        Shots.push_back(BaseTest::Grab(F));
        // The menu as it opens under the indicator beside the password.
        BaseTest::Grab(F);
        QImage Menu;
        QObject Scope;
        QTimer::singleShot(0, &Scope, [&] {
            if (QMenu *Open = Beside->PopupMenu()->OpenMenu()) {
                Open->setActiveAction(Open->actions().at(0));
                Menu = Open->grab().toImage();
                Open->close();
            }
        });
        const TPoint C(Beside->BlueRect().Left + 2, Beside->BlueRect().Top + 2);
        Beside->Perform(WM_LBUTTONUP, 0, MAKELPARAM(C.X, C.Y));
        EXPECT_FALSE(Menu.isNull());
        Shots.push_back(Menu);
        Form.reset();
        FreeZpCore();
        return Shots;
    }
};

TEST_F(KeyboardIndicatorGallery, WritesTheIndicatorGallery)
{
    const QImage A = BaseTest::SideBySide(Render(96));
    const QImage B = BaseTest::SideBySide(Render(144));
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, "foundation_kbdindicator.png"));
}

} // namespace ZpKeyboardIndicatorGalleryHelpers
