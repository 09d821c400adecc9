#pragma once
// What the tab-strip tests share: a theme whose strip and tab painters have fixed measures
// (frame 2 a side, spacing 2 unless a test sets another, a tab's length taken from its Tag) and
// paint flat colours by state, a shown form with a strip, and mouse and key helpers.
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/tabs/ZpCoolTabs.h"
#include "package/visual/ZpStyle.h"
#include "package/visual/ZpStyleComponent.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace TabsTest {

using BaseTest::Grab;
using BaseTest::PixelAt;

// The colours the fixed painters paint.
constexpr TColor cStripColor = TColor(0x00FF00);   // the strip's body
constexpr TColor cTabColor = TColor(0xFFFFFF);     // a normal tab
constexpr TColor cSelectedColor = TColor(0xFF0000); // the selected tab (blue)
constexpr TColor cDisabledColor = TColor(0x808080); // a disabled tab

struct TFixedMeasures
{
    static inline int HSpacing = 2;
    static inline int VSpacing = 2;
    // Measuring painters made (one per tab and layout).
    static inline int Measures = 0;
};

class TFixedTabPainter : public TZpStyleComponent
{
    ZP_CLASSNAME(TFixedTabPainter)
public:
    TFixedTabPainter(TObject *Real, TObject *Drawn, const TRect &R, TCanvas *C, TPoint S, TPoint M, TColor Col, int Rot)
        : TZpStyleComponent(Real, Drawn, R, C, S, M, Col, Rot)
    {
        if (!Drawn)
            ++TFixedMeasures::Measures;
    }
    // A tab with a Tag above 4 is that long: its right frame takes the rest.
    int GetSX1() override { return 2; }
    int GetSX3() override
    {
        auto *Tab = dynamic_cast<TZpCTab *>(RealDrawedObject());
        return Tab && Tab->Tag() > 4 ? Tab->Tag() - 2 : 2;
    }
    int GetSY1() override { return 2; }
    int GetSY3() override { return 2; }
    int GetHSpacing() override { return TFixedMeasures::HSpacing; }
    int GetVSpacing() override { return TFixedMeasures::VSpacing; }
    void DrawBody() override
    {
        if (!BufferImage() || BufferImage()->Empty())
            return;
        const TColor C = !ControlIsEnabled() ? cDisabledColor : ButtonIsDown() ? cSelectedColor : cTabColor;
        BufferImage()->Clear(Color32(C));
    }
};

class TFixedStripPainter : public TZpStyleComponent
{
    ZP_CLASSNAME(TFixedStripPainter)
public:
    using TZpStyleComponent::TZpStyleComponent;
    void DrawBody() override
    {
        if (BufferImage() && !BufferImage()->Empty())
            BufferImage()->Clear(Color32(cStripColor));
    }
};

class TFixedStyle : public TZpStyle
{
    ZP_CLASSNAME(TFixedStyle)
public:
    TFixedStyle()
    {
        RegisterStyleComponent(QStringLiteral("TZpCoolTabs"), TZpStyleComponentClass::Of<TFixedStripPainter>());
        RegisterStyleComponent(QStringLiteral("TZpCTab"), TZpStyleComponentClass::Of<TFixedTabPainter>());
    }
};

class TFixedTheme : public TZpTheme
{
    ZP_CLASSNAME(TFixedTheme)
public:
    TFixedTheme() { RegisterStyle(vsBasic, TZpStyleClass::Of<TFixedStyle>(), true); }
};

// A fresh core with the fixed theme and the fixed measures at their starting values.
inline void UseFixedTheme()
{
    BaseTest::FreshCore();
    GetZpCore()->SetActiveTheme(TZpThemeClass::Of<TFixedTheme>());
    TFixedMeasures::HSpacing = 2;
    TFixedMeasures::VSpacing = 2;
    cScrollButtonWidth = 20;
    cPeekPixels = 10;
    cMaxSpaceAfter = 20;
}

// A fresh core with the fixed theme, a shown form and a strip on it (top edge, W × 30).
class TStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseFixedTheme();
        Form = BaseTest::ShownForm(600, 400);
        Strip = new TZpCoolTabs(Form.get());
        Strip->SetParent(Form.get());
        Strip->SetBounds(0, 0, 300, 30);
        // Lengths as the tags say: no close icon (its room would add to every tab).
        Strip->SetOptions(Strip->Options() - TCTOptions{ctoShowRightIcon});
    }
    void TearDown() override
    {
        Form.reset();
        FreeZpCore();
    }
    // Tabs of those lengths, without captions.
    void AddTabs(std::initializer_list<int> Lengths)
    {
        for (int L : Lengths) {
            TZpCTab *Tab = Strip->Tabs()->Add(QString());
            Tab->SetTag(L);
            // The tag is the fixed painter's length: the tab is measured anew.
            Strip->Tabs()->Update(Tab);
        }
        Strip->TabUpdate();
    }
    TRect Along(int Index) const
    {
        const TZpCTab *T = Strip->Tabs()->Items(Index);
        return TRect(T->GetAsLeft(), 0, T->GetAsRight(), 0);
    }
    void Click(int X, int Y, WPARAM Keys = 0)
    {
        Strip->Perform(WM_LBUTTONDOWN, MK_LBUTTON | Keys, PointToLParam({X, Y}));
        Strip->Perform(WM_LBUTTONUP, Keys, PointToLParam({X, Y}));
    }
    void Press(int X, int Y) { Strip->Perform(WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam({X, Y})); }
    void Release(int X, int Y) { Strip->Perform(WM_LBUTTONUP, 0, PointToLParam({X, Y})); }
    void Key(WORD K) { Strip->Perform(WM_KEYDOWN, K, 0); }

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TZpCoolTabs *Strip = nullptr;
};

// What the selection events report, in order.
struct TEventLog
{
    std::vector<QString> Lines;
    void Attach(TZpCoolTabs *Strip, bool Allow = true)
    {
        Strip->OnCanChangePage = [this, Allow](TObject *S, int O, int N) {
            Lines.push_back(QStringLiteral("Can%1(%2,%3)").arg(S ? "" : " nil").arg(O).arg(N));
            return Allow;
        };
        Strip->OnChangeActivePage = [this](TObject *S, int O, int N) {
            Lines.push_back(QStringLiteral("Change%1(%2,%3)").arg(S ? "" : " nil").arg(O).arg(N));
        };
        Strip->AfterChangePage = [this](TObject *S, int O, int N) {
            Lines.push_back(QStringLiteral("After%1(%2,%3)").arg(S ? "" : " nil").arg(O).arg(N));
        };
    }
    QString Text() const
    {
        QStringList L(Lines.begin(), Lines.end());
        return L.join(' ');
    }
};

} // namespace TabsTest
