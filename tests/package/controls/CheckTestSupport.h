#pragma once
// What the check-box, radio-button and group tests share: a shown form with controls made on it,
// clicks and keys as the window system delivers them, and counters of a control's events.
#include "ControlsTestSupport.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpRadioButton.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

namespace CheckTest {

// A left click at a client point.
inline void ClickAt(TControl *C, TPoint P)
{
    C->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
    C->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
}

inline TPoint Centre(const TRect &R)
{
    return TPoint(R.Left + R.Width() / 2, R.Top + R.Height() / 2);
}

inline void ClickMark(TCustomZpRadioCheckControl *C)
{
    ClickAt(C, Centre(C->MarkRect()));
}

inline void Space(TWinControl *C)
{
    ControlsTest::PressKey(C, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
}

// How often a control's OnClick and OnChange ran.
struct TEvents
{
    int Clicks = 0;
    int Changes = 0;
    void Watch(TZpWinControl *C)
    {
        C->OnClick = [this](TObject *) { ++Clicks; };
        C->OnChange = [this](TObject *) { ++Changes; };
    }
};

class TCheckFormTest : public BaseTest::TFormTest
{
protected:
    template <class T>
    T *Make(int X, int Y, const QString &Caption, int Group, TWinControl *Parent = nullptr)
    {
        auto *C = new T(Form.get());
        C->SetParent(Parent ? Parent : Form.get());
        C->SetBounds(X, Y, 121, 17);
        C->SetCaption(Caption);
        C->SetGroupIndex(Group);
        return C;
    }
    // Three boxes of group 1 with the states given.
    std::vector<TZpCheckBox *> Three(bool A, bool B, bool C, TWinControl *Parent = nullptr)
    {
        std::vector<TZpCheckBox *> L;
        const bool States[] = {A, B, C};
        for (int i = 0; i < 3; ++i) {
            L.push_back(Make<TZpCheckBox>(10, 10 + 24 * i, QStringLiteral("Volba %1").arg(i + 1), 1, Parent));
            L.back()->SetChecked(0, States[i]);
            L.back()->SetValue(Variant(QStringLiteral("v%1").arg(i + 1)));
        }
        return L;
    }
    static std::vector<bool> States(const std::vector<TZpCheckBox *> &L)
    {
        std::vector<bool> R;
        for (TZpCheckBox *B : L)
            R.push_back(B->GetChecked(0));
        return R;
    }
};

} // namespace CheckTest
