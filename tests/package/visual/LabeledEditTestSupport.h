#pragma once
// Test doubles of the labeled controls: an edit whose value is its text (empty when the text is,
// the value shown in its hint and painted in its client area), a data control that counts what
// it is told, and mouse events sent the way Qt delivers them.
#include "ZpWinControlTestSupport.h"

#include "package/visual/ZpDataControl.h"
#include "package/visual/ZpLabeledEditControl.h"

#include <QApplication>
#include <QMouseEvent>

namespace LabeledTest {

using namespace BaseTest;

class TTestEdit : public TZpLabeledEditControlWithCanvas
{
public:
    explicit TTestEdit(TComponent *AOwner = nullptr) : TZpLabeledEditControlWithCanvas(AOwner) {}
    bool IsEmpty() override { return GetTextValue().isEmpty(); }
    bool GetHintData(QString &Data) override
    {
        Data = GetTextValue();
        return HasHintData && !Data.isEmpty();
    }
    bool HintAutoHTMLEnabledDefault() override { return ValueIsMarkup; }
    void HintInClientArea(THintInfo *) override { ++HintsInClientArea; }

    using TZpLabeledEditControl::InvalidateByValid;
    using TZpLabeledEditControl::Loaded;

    bool HasHintData = true;
    bool ValueIsMarkup = false;
    int HintsInClientArea = 0;

protected:
    void Paint() override
    {
        TRect R = ClientRect();
        R.Left += GetDPIpix(4);
        Canvas()->Brush()->SetStyle(bsClear);
        Canvas()->Font()->Assign(Font());
        DrawText(Canvas(), GetTextValue(), -1, R, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
};

// A data control that keeps a value of its own against an entry value.
class TTestDataControl : public TZpDataControlWithCanvas
{
public:
    explicit TTestDataControl(TComponent *AOwner = nullptr) : TZpDataControlWithCanvas(AOwner) {}
    bool GetModified() override { return Value != EnterValue; }
    void SetValueToEnter() override { EnterValue = Value; }
    void SetEnterToValue() override { Value = EnterValue; }
    void DoSetReadOnly(bool NewValue) override
    {
        ReadOnlyHook.push_back(NewValue);
        TZpDataControlWithCanvas::DoSetReadOnly(NewValue);
    }
    using TZpDataControl::Loaded;

    QString Value, EnterValue;
    std::vector<bool> ReadOnlyHook;
};

// A mouse event at P (the widget's own coordinates, frame included) delivered to Control.
inline void SendMouse(TControl *Control, QEvent::Type Type, TPoint P, Qt::MouseButton Button = Qt::LeftButton)
{
    const QPointF Local(P.X, P.Y);
    const QPointF Global = Control->mapToGlobal(Local);
    const Qt::MouseButtons Buttons = Type == QEvent::MouseButtonRelease || Type == QEvent::MouseMove
                                         ? Qt::MouseButtons()
                                         : Qt::MouseButtons(Button);
    QMouseEvent E(Type, Local, Local, Global, Type == QEvent::MouseMove ? Qt::NoButton : Button, Buttons,
        Qt::NoModifier);
    QApplication::sendEvent(Control, &E);
}

// A shown edit on the form with the label's caption and bounds.
inline TTestEdit *MakeEdit(TWinControl *Parent, TRect Bounds, const QString &Caption = QString())
{
    auto *E = new TTestEdit(Parent);
    E->SetParent(Parent);
    E->SetBoundsRect(Bounds);
    E->SetCaption(Caption);
    E->HandleNeeded();
    return E;
}

// A gallery heading: bold for a section, grey for a case.
inline TTestLabel *Header(TWinControl *Parent, int X, int Y, int W, const QString &Text, bool Section)
{
    auto *L = new TTestLabel(Parent);
    L->SetParent(Parent);
    L->SetAlignmentHorz(afLeft);
    L->SetAlignmentVert(taTopJustify);
    L->SetShowAccelChar(false);
    L->SetHTMLEnabled(true);
    L->SetText(Section ? QStringLiteral("<b>%1</b>").arg(Text) : QStringLiteral("<font color=\"#606060\">%1</font>").arg(Text));
    L->SetBounds(X, Y, W, 18);
    return L;
}

} // namespace LabeledTest
