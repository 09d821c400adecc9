#pragma once
// The package's single-line edit: a labeled data control hosting the edit box (ZpEditWindow.h),
// with validation by a regular expression or a prepared mask, two ways of showing an invalid
// value (red text and a red zig-zag under the text drawn by a TRedWinControl), the change gate
// that offers every editing keystroke, cut, paste, clear and undo to OnCanChange, and the shared
// context menu (ZpZephroPopupEdit.h). TCustomZpEditWithButtons hosts embedded buttons.
#include "package/foundation/ZpRegExpr.h"
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Sets.h"

#include <QString>

#include <memory>

class TZpEditWindow;
class TZpPopupMenu;
class TRegex;

enum TShowErrorModeItem { semTextColor, semRipple };
using TShowErrorMode = TSet<TShowErrorModeItem>;

// A plain child window in one colour, shown through its window region only.
class TRedWinControl : public TCustomControl
{
    ZP_CLASSNAME(TRedWinControl)
public:
    TRedWinControl(TColor SurfaceColor, TComponent *AOwner);
    // The window region in client coordinates (shown with redraw).
    void SetWindowRegion(const QRegion &Region);
    const QRegion &WindowRegion() const { return FRegion; }

protected:
    void Paint() override;

private:
    QRegion FRegion;
};

class TCustomZpEdit : public TZpLabeledEditControlWithCanvas
{
    ZP_CLASSNAME(TCustomZpEdit)
public:
    explicit TCustomZpEdit(TComponent *AOwner);
    ~TCustomZpEdit() override;

    // ---- slots, in order
    virtual bool GetIsSetEnterToValueEnabled();
    virtual bool GetIsEditable();
    virtual bool GetIsSelectable();
    virtual void MakeCorrectionOfNewValueOfEditReadOnly(bool &NewValue);
    virtual int GetSelLength();
    virtual void SetSelLength(int Value);
    virtual int GetSelStart();
    virtual void SetSelStart(int Value);
    virtual int GetSelEnd();
    virtual void SetSelEnd(int Value);
    virtual QString GetSelText();
    virtual void UpdateEditReadOnly();
    virtual void WasENChange() {}
    // Copies at most BufSize - 1 characters of the selection; the count.
    virtual int GetSelTextBuf(QChar *Buffer, int BufSize);

    // ---- properties
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    bool NoAutoSelectForMouse() const { return FNoAutoSelectForMouse; }
    void SetNoAutoSelectForMouse(bool Value) { FNoAutoSelectForMouse = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    bool OEMConvert() const { return FOEMConvert; }
    void SetOEMConvert(bool Value);
    QChar PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(QChar Value);
    TEditCharCase EditCharCase() const { return FEditCharCase; }
    void SetEditCharCase(TEditCharCase Value);
    TShowErrorMode ShowErrorMode() const { return FShowErrorMode; }
    void SetShowErrorMode(TShowErrorMode Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // A pattern that does not compile raises "Invalid regular expression" and is not taken.
    const QString &Expression() const { return FExpression; }
    void SetExpression(const QString &Value);
    const QString &InputExpression() const { return FInputExpression; }
    void SetInputExpression(const QString &Value);
    TZpMask Mask() const { return FMask; }
    void SetMask(TZpMask Value);
    const QString &TextHint() const { return FTextHint; }
    void SetTextHint(const QString &Value) { FTextHint = Value; }
    // The box's own read-only state, as the correction hook lets it be.
    bool EditReadOnly() const { return FEditReadOnly; }
    void SetEditReadOnly(bool Value) { ApplyEditReadOnly(Value); }
    bool EditModified() const;
    void SetEditModified(bool Value);
    bool CanUndo() const;

    // ---- selection and clipboard (nothing without the edit box)
    int SelStart() { return GetSelStart(); }
    int SelLength() { return GetSelLength(); }
    int SelEnd() { return GetSelEnd(); }
    QString SelText() { return GetSelText(); }
    void SetSelText(const QString &Value);
    void SetSelTextBuf(const QString &Buffer) { SetSelText(Buffer); }
    void ClearSelection();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    void Undo();
    void ClearUndo();
    void SelectAll();
    void DoConfirm();

    // The shared context menu filled for this edit (what a right click shows).
    TZpPopupMenu *BuildEditPopUp();
    // The zig-zag window while the value is invalid with semRipple; nullptr otherwise.
    TRedWinControl *RippleWindow() const { return FRipple; }
    int RipplePos() const { return FRipplePos; }
    TZpEditWindow *EditWindow() const { return FEditWindow.get(); }

    // ---- overrides
    QString GetTextValue() override;
    void DoSetReadOnly(bool NewValue) override;
    void DoSetMaxLength(int Value) override;
    void DoTextOnChanged() override;
    bool GetHintData(QString &Data) override;
    bool IsValid(bool InitResult) override;
    bool IsEmpty() override { return GetTextValue().isEmpty(); }
    void SetEmpty(bool Value) override;
    void Clear() override;
    void ClearEnter() override;
    void ClearEnterValue() override;
    TRect GetEditRect() override;
    void SetEditRect() override;
    void WndProc(TMessage &Message) override;
    void DefaultHandler(TMessage &Message) override;

    TNotifyEvent OnConfirm;
    TOnModifyPastedText OnModifyPastedText;

protected:
    // The box of this class (the memo's is multi-line with scroll bars).
    virtual std::unique_ptr<TZpEditWindow> CreateEditWindow();
    // Makes the box anew, keeping the text, the selection and the modified flag.
    void RecreateEditWindow();
    void Loaded() override;
    void Paint() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    void Dispatch(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    virtual void CMEnter(TMessage &Message) override;
    virtual void CMExit(TMessage &Message) override;
    void WMContextMenu(TMessage &Message) override;

    // The red zig-zag: made, rebuilt or dropped as the value and the mode say.
    void CreateRipple();
    void MeasureRipplePos();

    bool FDontCreateEdit = false;
    bool FCreating = false;
    bool FFontColorChangingAuto = false;
    TColor FOldFontColor = clBlack;

private:
    void MakeEditWindow();
    // The platform's copy of the text, set without a change notice.
    void SetSyncedControlText(const QString &Value);
    void SyncControlText();
    void CNCommand(TMessage &Message);
    void ApplyEditReadOnly(bool Value);

    std::unique_ptr<TZpEditWindow> FEditWindow;
    QString FTextHint;
    TAlignment FAlignment = taLeftJustify;
    QChar FPasswordChar;
    bool FEditReadOnly = false;
    bool FAutoSelect = true;
    bool FNoAutoSelectForMouse = true;
    bool FHideSelection = true;
    bool FOEMConvert = false;
    TEditCharCase FEditCharCase = ecNormal;
    TShowErrorMode FShowErrorMode{semTextColor};
    QString FExpression;
    QString FInputExpression;
    std::unique_ptr<TRegex> FRegex;
    TZpMask FMask = exmUser;
    bool FModified = false;
    TRedWinControl *FRipple = nullptr;
    int FRipplePos = 0;
    bool FSyncing = false;
};

class TCustomZpEditWithButtons : public TCustomZpEdit
{
    ZP_CLASSNAME(TCustomZpEditWithButtons)
public:
    explicit TCustomZpEditWithButtons(TComponent *AOwner);
};

class TZpEdit : public TCustomZpEdit, public IZpEdit
{
    ZP_CLASSNAME(TZpEdit)
public:
    explicit TZpEdit(TComponent *AOwner) : TCustomZpEdit(AOwner) {}
};
