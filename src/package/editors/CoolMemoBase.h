#pragma once
// The multi-line edit under the grid family's memos: the package's edit box (ZpEditWindow.h) in
// its multi-line form, hosted as the package's memo hosts it, without a label, a style or an
// input mask. Enter and Esc are keys of the memo while it has the focus; Tab is the form's unless
// a descendant takes it.
#include "package/visual/ZpWinControl.h"

#include <QString>

#include <memory>

class TZpEditWindow;

class TCustomCoolMemo : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TCustomCoolMemo)
public:
    explicit TCustomCoolMemo(TComponent *AOwner);
    ~TCustomCoolMemo() override;

    // The text, lines broken by CR LF.
    QString Text() const;
    void SetText(const QString &Value);
    // 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    // WS_HSCROLL / WS_VSCROLL bits; a change makes the box anew.
    DWORD ScrollBars() const { return FScrollBars; }
    void SetScrollBars(DWORD Value);
    int SelStart();
    int SelLength();
    void SetSelStart(int Value);
    void SetSelLength(int Value);
    void SelectAll();
    // The package's core font at the DPI the memo is shown at.
    void SetCoreFont();

    TZpEditWindow *EditWindow() const { return FEditWindow.get(); }

protected:
    void DefaultHandler(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;
    void Paint() override;
    TRect GetEditRect() override { return ClientRect(); }
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    LRESULT EditMessage(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

private:
    void MakeEditWindow();

    std::unique_ptr<TZpEditWindow> FEditWindow;
    int FMaxLength = 0;
    DWORD FScrollBars = 0;
    bool FCreating = false;
};
