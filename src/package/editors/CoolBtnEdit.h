#pragma once
// The edit with a button of the grid family: a painted container holding one masked edit and,
// at its right edge, an optional image button (the grid's cell button, Utils.h), with one-pixel
// border lines on the sides chosen. It is the base of the drop-down combos and of the button and
// date-time cell editors; the grid asks it where the button of a painted cell lies.
#include "package/dataset/Cool_Types.h"
#include "package/editors/CoolEdit.h"
#include "package/visual/ZpUDef.h"
#include "package/visual/ZpWinControl.h"

#include <QString>

#include <cstdint>

class TCoolBtnEdit : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TCoolBtnEdit)
public:
    explicit TCoolBtnEdit(TComponent *AOwner);
    ~TCoolBtnEdit() override;

    // ---- slots, in order (nothing here: descendants fill them in)
    virtual void ButtonClick() {}
    virtual void ButtonBeforeClick() {}
    virtual void DoOnDraw(const TRect &) {}
    // The inner edit's events.
    virtual void EditKeyDown(TObject *, WORD &, TShiftState) {}
    virtual void EditKeyUp(TObject *, WORD &, TShiftState) {}
    virtual void EditKeyPress(TObject *, QChar &) {}
    virtual void EditDblClick(TObject *) {}
    virtual void EditKillFocus(TObject *, std::int32_t, std::int32_t) {}
    // OnChangeX with the container as Sender, the inner edit's change event detached meanwhile.
    virtual void EditChange(TObject *Sender);
    virtual void EditModifyPastedText(TObject *, const QString &, QString &) {}

    // ---- properties
    TCBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TCBorderStyle Value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor Value);
    TBorderLines BorderLines() const { return FBorderLines; }
    void SetBorderLines(TBorderLines Value);
    bool ButtonVisible() const { return FButtonVisible; }
    void SetButtonVisible(bool Value);
    bool MultiLine() const { return FMultiLine; }
    void SetMultiLine(bool Value);
    TCoolEdit *EditX() const { return FEditX; }
    // The inner edit exists and is not read-only.
    bool EditableX() const;
    void SetEditableX(bool Value);
    int EditMarginLeft() const { return FEditMarginLeft; }
    void SetEditMarginLeft(int Value);
    int EditMarginTop() const { return FEditMarginTop; }
    void SetEditMarginTop(int Value);
    QString Text() const;
    void SetText(const QString &Value);
    TZpImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TZpImageIndex Value);
    // The button's rectangle (the cell button of the whole control), whether shown or not.
    const TRect &ButtonRect() const { return FButtonRect; }
    bool ButtonPressed() const { return FPressed; }
    bool MouseInsideButton() const { return FInside; }

    // The characters whose Alt accelerators the control keeps from the form.
    void SetFilterAccelsChars(const QString &Value) { FAccelChars = Value; }
    const QString &FilterAccelsChars() const { return FAccelChars; }
    // Whether (X, Y) lies in the cell button of CellRect, bounds included; never while the
    // button is hidden.
    bool PointIsInButton(int X, int Y, const TRect &CellRect);
    // The package's core font at the DPI the control is shown at, here and in the inner edit.
    void SetCoreFont();

    // Never lower than 12 pixels.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetParent(TWinControl *AParent) override;

    TNotifyEvent OnButtonXClick;
    TNotifyEvent OnEditXClick;
    TNotifyEvent OnChangeX;

protected:
    // Places the button and the inner edit.
    void Layout();
    void Paint() override;
    void WndProc(TMessage &Message) override;
    void DoNCCalcSizeBeforeBorder(TRect &R) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage &Message) override;
    void CMEnabledChanged(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    void CMDialogChar(TMessage &Message) override;
    void WMSetFocus(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    // Strictly inside the button rectangle (its edges excluded).
    bool InButton(int X, int Y) const;

private:
    void BorderChanged(bool Relayout);
    // The core font of the DPI entry, here and in the inner edit.
    void ApplyCoreFont();
    void FocusEdit();

    TCoolEdit *FEditX = nullptr;
    TCBorderStyle FBorderStyle = cbsNone;
    TColor FBorderColor = clBlack;
    TBorderLines FBorderLines;
    bool FButtonVisible = false;
    bool FMultiLine = false;
    int FEditMarginLeft = 0;
    int FEditMarginTop = 0;
    TZpImageIndex FImageIndex = 0;
    TRect FButtonRect;
    bool FPressed = false;
    bool FInside = false;
    QString FAccelChars;
    bool FFollowCoreFont = true;
    bool FSettingCoreFont = false;
};
