#pragma once
// The study-plan view on a shown package form, its protected parts opened for the tests, subjects
// added row by row, and synthetic mouse and key messages.
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/studyplan/StudPlanView.h"
#include "platform/DragDrop.h"
#include "platform/VirtualKeys.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <memory>

namespace StudPlanTest {

class TTestStudPlanView : public TStudPlanView
{
public:
    explicit TTestStudPlanView(TComponent *AOwner) : TStudPlanView(AOwner) {}
    using TStudPlanView::DeleteItem;
    using TStudPlanView::InsertItem;
    using TStudPlanView::KeyDown;
    using TStudPlanView::SortData;
    void LoadedNow() { Loaded(); }
    int UpdateDataCalls = 0;
};

// A view of the size at (Left, 0) on the form, its metrics taken from the core font.
inline TTestStudPlanView *NewView(TForm *Form, int Left, int Width, int Height)
{
    auto *V = new TTestStudPlanView(Form);
    V->SetLabelVisible(false);
    V->SetBevelKind(bkNone);
    V->ScrollBarOptions()->SetScrollBars(TScrollStyle::ssNone);
    V->SetParent(Form);
    V->SetBounds(Left, 0, Width, Height);
    V->HandleNeeded();
    V->LoadedNow();
    return V;
}

struct TPlanHost
{
    // The system DPI and core font follow DPI and FontSize (points).
    explicit TPlanHost(int Width = 700, int Height = 400, int DPI = 96, double FontSize = 9.0)
    {
        BaseTest::FreshCore();
        if (DPI != 96 || FontSize != 9.0) {
            TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), FontSize);
            FreeZpCore();
        }
        Form = BaseTest::ShownForm(Width + 40, Height + 40, DPI);
        View = NewView(Form.get(), 0, Width, Height);
        QApplication::processEvents();
    }
    ~TPlanHost()
    {
        CancelDrag();
        ReleaseCapture();
        Form.reset();
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        FreeZpCore();
    }
    TPlanHost(const TPlanHost &) = delete;
    TPlanHost &operator=(const TPlanHost &) = delete;

    std::unique_ptr<BaseTest::TTestZpForm> Form;
    TTestStudPlanView *View = nullptr;
};

// A subject appended to a column, not yet ordered.
inline TItemInfo *Subj(TStudPlanView *V, const QString &Sem, const QString &Code, const QString &Type,
    const QString &Group = QStringLiteral("1"), const QString &Credits = QStringLiteral("5"),
    const QString &PlanID = QString())
{
    TItemInfo *It = V->AddDataItem(Sem);
    It->PredmetID = Code;
    It->PredmetPlanuID = PlanID.isEmpty() ? Code : PlanID;
    It->Zkratka = Code;
    It->Nazev = QStringLiteral("Předmět ") + Code;
    It->Garant = QStringLiteral("doc. Novák");
    It->Kredity = Credits;
    It->PVSkupinaID = Group;
    It->TypPredmetu = Type;
    It->Povinnost = V->TypeToPriority(Type, Group);
    return It;
}

// Ordered, runs built, painted once (the header rectangles come from the paint).
inline void Settle(TTestStudPlanView *V)
{
    V->BeginUpdate();
    V->SortData();
    V->EndUpdate();
    V->Repaint();
    QApplication::processEvents();
}

// The codes of a column's rows ("-" for a filler).
inline QStringList Codes(TStudPlanView *V, int Col)
{
    QStringList Out;
    for (const auto &It : *V->GetColData(Col))
        Out << (It->BlankItem ? QStringLiteral("-") : It->Zkratka);
    return Out;
}

inline void Send(TStudPlanView *V, UINT Msg, TPoint P, WPARAM Keys = 0)
{
    ::Mouse->SetCursorPos(V->ClientToScreen(P));
    V->Perform(Msg, Keys, MAKELPARAM(P.X, P.Y));
}

inline void Click(TStudPlanView *V, TPoint P)
{
    Send(V, WM_LBUTTONDOWN, P, MK_LBUTTON);
    Send(V, WM_LBUTTONUP, P);
}

inline void Key(TTestStudPlanView *V, WORD K, TShiftState Shift = {})
{
    V->KeyDown(K, Shift);
}

// The centre of the check box of visible row y in column x.
inline TPoint CheckPoint(TStudPlanView *V, int x, int y)
{
    const TRect C = V->GetChkRect(V->GetTxtRect(V->GetItmRect(V->GetCellRect(x, y))));
    return TPoint(C.Left + C.Width() / 2, C.Top + C.Height() / 2);
}

// A point in the subject box of (x, y), away from its check box.
inline TPoint BoxPoint(TStudPlanView *V, int x, int y, bool LowerHalf = false)
{
    const TRect C = V->GetCellRect(x, y);
    const TRect I = V->GetItmRect(C);
    return TPoint(I.Left + 6, LowerHalf ? C.Bottom - 3 : C.Top + 3);
}

} // namespace StudPlanTest
