#pragma once
// The collapsible captioned panel: a panel with a caption bar whose button (or a double-click on
// the bar) collapses it to the bar and expands it again. Collapsing keeps the expanded height
// (RollHeight), takes the children out of the tab order and re-stacks the panel's siblings at
// once (ZpResizeRealign.h), optionally in ten 10 ms steps. A second bar button checks or
// unchecks every check box placed directly on the panel. The bar shows context hints for its
// buttons; the panel's own hint shows over the bar only. The expanded height and the collapsed
// flag are the panel's settings string.
#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpPanel.h"

#include <memory>

class TCustomZpCoolPanel;
class TTimer;

enum TZpCoolPanelButtonKind { cbkRoll, cbkHide };

// The bar's settings; every change is reported to the panel (OnChange), which lays itself out
// and repaints.
class TZpCoolPanelCaption : public TPersistent
{
    ZP_CLASSNAME(TZpCoolPanelCaption)
public:
    explicit TZpCoolPanelCaption(TCustomZpCoolPanel *ACoolPanel);
    void Assign(TPersistent *Source) override;

    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { Set(FImageIndex, Value); }
    int ImageIndexBtnUnroll() const { return FImageIndexBtnUnroll; }
    void SetImageIndexBtnUnroll(int Value) { Set(FImageIndexBtnUnroll, Value); }
    int ImageIndexBtnRoll() const { return FImageIndexBtnRoll; }
    void SetImageIndexBtnRoll(int Value) { Set(FImageIndexBtnRoll, Value); }
    int ImageIndexBtnClose() const { return FImageIndexBtnClose; }
    void SetImageIndexBtnClose(int Value) { Set(FImageIndexBtnClose, Value); }
    int Height() const { return FHeight; }
    void SetHeight(int Value) { Set(FHeight, Value); }
    bool ShowCaption() const { return FVisible; }
    void SetShowCaption(bool Value) { Set(FVisible, Value); }
    bool ShowButton() const { return FButtonVisible; }
    void SetShowButton(bool Value) { Set(FButtonVisible, Value); }
    bool EnableHot() const { return FEnableHot; }
    void SetEnableHot(bool Value) { Set(FEnableHot, Value); }
    bool EnableDblClickControl() const { return FEnableDblClicks; }
    void SetEnableDblClickControl(bool Value) { Set(FEnableDblClicks, Value); }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { Set(FColor, Value); }
    TColor ButtonColor() const { return FButtonColor; }
    void SetButtonColor(TColor Value) { Set(FButtonColor, Value); }
    TZpCoolPanelButtonKind ButtonKind() const { return FButtonKind; }
    // The hide kind switches the double-clicks off.
    void SetButtonKind(TZpCoolPanelButtonKind Value);
    // The panel's text.
    QString Text() const;
    void SetText(const QString &Value);
    // The buttons' rectangles as last painted ((-1, -1, -1, -1) before).
    const TRect &ButtRect() const { return FButtRect; }
    const TRect &ButtSelectedRect() const { return FButtSelectedRect; }

    TNotifyEvent OnChange;

private:
    friend class TCustomZpCoolPanel;
    template <class T>
    void Set(T &Field, T Value)
    {
        if (Field == Value)
            return;
        Field = Value;
        Changed();
    }
    void Changed();

    int FImageIndex = -1;
    int FImageIndexBtnUnroll = 157;
    int FImageIndexBtnRoll = 108;
    int FImageIndexBtnClose = 2;
    int FHeight = 20;
    bool FVisible = true;
    bool FButtonVisible = true;
    bool FEnableHot = true;
    bool FEnableDblClicks = true;
    TColor FColor = clSilver;
    TColor FButtonColor = 0;
    TZpCoolPanelButtonKind FButtonKind = cbkRoll;
    TRect FButtRect{-1, -1, -1, -1};
    TRect FButtSelectedRect{-1, -1, -1, -1};
    TCustomZpCoolPanel *FCoolPanel;
};

class TCustomZpCoolPanel : public TCustomZpPanel, public IZpCheckStatesParent
{
    ZP_CLASSNAME(TCustomZpCoolPanel)
public:
    explicit TCustomZpCoolPanel(TComponent *AOwner);
    ~TCustomZpCoolPanel() override;

    // ---- slots, in order
    // Collapse and expand as called from code (NewStyleOnShowOnHideCall keeps the events quiet).
    virtual void Hide() { iHide(true); }
    virtual void Show() { iShow(true); }

    TZpCaptionedComponentCaptionClass GetCaptionInfoClass() override;
    // Bold; red while the mouse is over the bar (EnableHot), else black.
    void EvUpdateFont(TZpCaptionedComponentCaption *Caption, bool Reset, QString &Name, std::int32_t &Height,
        TColor &Color, TFontStyles &Style) override;
    void DoMouseLeave() override;
    QString iGetSettingsStr() override;
    void iSetSettings(const QString &S) override;
    void WriteState(const std::function<void()> &Write) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetName(const QString &Value) override;

    bool Rolled() const { return FRolled; }
    void SetRolled(bool Value);
    bool EnableAnimation() const { return FEnableAnimation; }
    void SetEnableAnimation(bool Value) { FEnableAnimation = Value; }
    // The bar object. A given one is copied into the panel's own.
    TZpCoolPanelCaption *Caption() const { return FCaption.get(); }
    void SetCaption(TZpCoolPanelCaption *Value);
    QString CaptionText() const { return Text(); }
    void SetCaptionText(const QString &Value) { SetText(Value); }
    int RollHeight() const { return FRollHeight; }
    void SetRollHeight(int Value);
    int RollHeightMin() const { return FMinRollHeight; }
    void SetMinRollHeight(int Value);
    bool SelectBtnVisible() const { return FSelectBtnVisible; }
    void SetSelectBtnVisible(bool Value);
    bool NewStyleOnShowOnHideCall() const { return FNewStyleOnShowOnHideCall; }
    // Switched on while loading or later; never off again after loading.
    void SetNewStyleOnShowOnHideCall(bool Value);
    // The panel's own hint, shown over the bar.
    const QString &CoolPanelHint() const { return FCoolPanelHint; }
    void SetCoolPanelHint(const QString &Value) { FCoolPanelHint = Value; }
    // Kept for stored forms; the height is left as it is.
    void SetHeightSafe(int Value);
    bool IsHot() const { return FIsHot; }
    bool InRolling() const { return FInRolling; }
    int RollState() const { return FRollState; }
    int RollStep() const { return FRollStep; }
    // The animation timer while an animation runs (tests tick it through its OnTimer).
    TTimer *RollTimer() const { return FRollTimer.get(); }

    void SelectAll(TObject *) { SetAllCheck(true); }
    void SelectNone(TObject *) { SetAllCheck(false); }
    // Every direct child check box gets the state directly; the last one then reports the batch
    // once (OnChange, or OnClick without one).
    void SetAllCheck(bool NewState);
    // A check box on the panel changed its state: the select button shows the new mix.
    void CheckStatesChanged() override;
    // Whether a windowed descendant that can take the focus has it.
    bool AnyItemFocused();

    TNotifyEvent OnPanelHide;
    TNotifyEvent OnPanelShow;

protected:
    void Loaded() override;
    void ConstrainedResize(int &MinWidth, int &MinHeight, int &MaxWidth, int &MaxHeight) override;
    void AdjustClientRect(TRect &Rect) override;
    void Resize() override;
    void ChangeScale(int M, int D) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMMouseMove(TMessage &Message) override;
    void WMLButtonDblClk(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;
    void Paint() override;

    void iHide(bool RuntimeCall);
    void iShow(bool RuntimeCall);

private:
    void ChangeProc(TObject *);
    bool BarShown() const { return FCaption && FCaption->ShowCaption(); }
    bool ButtonShown() const { return BarShown() && FCaption->ShowButton(); }
    bool SelectShown() const { return BarShown() && FSelectBtnVisible; }
    // The buttons' rectangles for the current size.
    void UpdateButtonRects();
    // The resize of a collapse (Hiding) or an expand: at once, or the animation's start.
    void Roll(bool Hiding);
    void Toggle();
    void HideTick(TObject *);
    void ShowTick(TObject *);
    void StartRollTimer(bool Hiding);
    void SetIsHot(bool Value);
    void UpdateHint(int X, int Y);
    bool Busy() const;

    bool FRolled = false;
    bool FEnableAnimation = false;
    std::unique_ptr<TZpCoolPanelCaption> FCaption;
    int FRollHeight = 0;
    int FMinRollHeight = 0;
    std::unique_ptr<TTimer> FRollTimer;
    int FRollState = 0;
    int FRollStep = 0;
    bool FInRolling = false;
    bool FInChangeScale = false;
    bool FIsHint = false;
    int FOldHeight = 0;
    bool FIsHot = false;
    bool FEnChangeH = false;
    bool FSelectBtnVisible = false;
    bool FNewStyleOnShowOnHideCall = false;
    QString FCoolPanelHint;
};

class TZpCoolPanel : public TCustomZpCoolPanel
{
    ZP_CLASSNAME(TZpCoolPanel)
public:
    explicit TZpCoolPanel(TComponent *AOwner) : TCustomZpCoolPanel(AOwner) {}
};
