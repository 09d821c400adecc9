#pragma once
// The roots of the package's controls. TZpGraphicControl (windowless) and TZpWinControl
// (windowed) are twins: each carries the leak marker, the translation mode, the style name and
// visual style, the hint with its HTML mode, hint icon lists and the identity prefix that the
// package hint window reads, the settings string through which frames save the user's settings,
// mouse-enter and mouse-leave events kept by a 50 ms hover timer, change events and the DPI
// accessors. TZpGraphicControlWithCaption adds a rich-text caption with links, blinking,
// automatic sizing and an accelerator; TZpWinControl adds focus events, the in-place editor
// operations of the data grid, hit tests through nested controls, its own border painting and
// the invalidation walk (ZpWinControlBorders.cpp); TZpWinControlWithCanvas adds a canvas and
// Paint. TZpCollectionItem is the base of tab and task-bar items.
#include "package/editors/EditorInterface.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpStyle.h"
#include "package/visual/ZpStyleComponent.h"
#include "package/visual/ZpUDef.h"
#include "platform/Collections.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TCustomForm;
class TTimer;
class TZpImageList;
class TZpWinControl;

using TOnCanChangeEvent = std::function<void(TObject *Sender, bool &CanChange)>;
using TAnchorHintEvent = std::function<void(TObject *Sender, QString &Anchor)>;
using TLoadSetValueSetEnumItemProc = std::function<void(std::int32_t ItemValue)>;
using TZpHintString = QString;

// The package's private message that repaints a control that has lost the focus.
constexpr UINT WM_ZP_INVALIDATE_IF_LOST_FOCUS = 10900;

// What the form base and the module-frame base offer the control bases; TZpForm and TZpFrame
// (they come with the form and frame bases) implement these.
class IZpForm
{
public:
    virtual ~IZpForm() = default;
};

class IZpFrame
{
public:
    virtual ~IZpFrame() = default;
    // The package form the frame lies in; nullptr outside any.
    virtual TCustomForm *GetParentZpForm() = 0;
    virtual TControl *ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
        bool AllLevels) = 0;
};

// The nearest package form among Control's parents, looked for through module frames; nullptr
// when Control or its parent is nullptr or no package form holds it.
TCustomForm *GetParentZpFormOf(TControl *Control);

// The control of Owner at a screen point: windowed children first (last to first, with AllLevels
// inside them first: package controls and frames by their own search), then the windowless ones,
// each hit when visible, enabled (unless AllowDisabled) and answering CM_HITTEST; nullptr when
// nothing is hit. Controls, forms and frames share it.
TControl *ZpControlAtScreenPos(TWinControl *Owner, TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls,
    bool AllLevels);

// Whether the package hint window is installed (it sets the flag when it installs itself).
// Only then do the control bases put their identity in front of their hints.
bool IsZpHintInitialized();
void SetZpHintInitialized(bool Value);

// The hint prefix: #1 and 16 upper-case hexadecimal digits naming the control. The digits are
// the control's number in a registry of live controls, never its address: a control leaves the
// registry when it goes, so a late or forged number names nothing.
constexpr int ZpHintPrefixLength = 17;
QString ZpHintPrefix(std::uint64_t Ident);
// The live control of a number, nullptr for any other number.
TObject *ZpHintSource(std::uint64_t Ident);
// The hint's text without the prefix of its control; a text without a whole prefix as it is.
QString ZpHintText(const QString &Hint);

// The 16-bit leak marker at the start of the package's base classes: 19279 while the object is
// built and alive, 27503 while it is destroyed, 22616 when its own destructor has ended. Nothing
// reads it; it marks live, dying and dead objects in memory.
constexpr std::uint16_t ZpMarkerAlive = 19279;
constexpr std::uint16_t ZpMarkerDying = 27503;
constexpr std::uint16_t ZpMarkerDead = 22616;

// ---------------------------------------------------------------------------------------------

// What the windowless and the windowed control base share, over the platform's TGraphicControl
// or TWinControl (the two instances are built in ZpControlTwin.cpp).
template <class TBase>
class TZpControlTwin : public TBase, public TZpCoreClient
{
public:
    explicit TZpControlTwin(TComponent *AOwner);
    ~TZpControlTwin() override;

    // DPI entry: that of the package form the control lies in.
    TZpDPIInfo *ZpCoreGetDPIInfo() override;

    TTranslateType TranslateType() const { return FTranslateType; }
    void SetTranslateType(TTranslateType Value) { FTranslateType = Value; }
    THintHTMLEnabledMode HTMLEnabledForHint() const { return FHTMLEnabledForHint; }
    void SetHTMLEnabledForHint(THintHTMLEnabledMode Value) { FHTMLEnabledForHint = Value; }
    TCoreImageListType ImageListForHintType() const { return FImageListForHintType; }
    void SetImageListForHintType(TCoreImageListType Value) { FImageListForHintType = Value; }
    // A changed style or visual style: the core forgets the control, StyleChanged, a repaint.
    const QString &Style() const { return FStyle; }
    void SetStyle(const QString &Value);
    TZpControlVisualStyle VisualStyle() const { return FVisualStyle; }
    void SetVisualStyle(TZpControlVisualStyle Value);

    // The raw hint as set; the platform's hint (GetComponentHint) holds it decorated.
    QString Hint() const { return FHint; }
    QString GetHint() const { return FHint; }
    void SetHint(const QString &Value);
    QString GetComponentHint() const { return TControl::Hint(); }
    // HintStr gets the identity prefix when the control runs (not loading, reading, writing,
    // being destroyed or designed), the package hint window is installed and HintStr is not empty.
    void AddObjIdentForHint(QString &HintStr);
    // The platform's hint := the design-time hint in those states, else the run-time hint; a
    // windowed control's hint shown under a resting mouse takes the new text at once.
    void RefreshHint();
    bool ShowHintInHTMLMode() { return GetShowHintInHTMLMode(); }
    TZpImageList *ShowHintWithImageList1() { return GetShowHintWithImageList1(); }
    TZpImageList *ShowHintWithImageList2() { return GetShowHintWithImageList2(); }

    virtual bool GetShowHintInHTMLMode();
    virtual TZpImageList *GetShowHintWithImageList1();
    virtual TZpImageList *GetShowHintWithImageList2();
    // Each part of the raw hint (split at "|") with the identity prefix; one part when they agree.
    virtual QString GetHintForRunTime();
    virtual QString GetHintForDesignTime();
    virtual void StyleChanged() {}
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    virtual void DoChange();
    // The control's user settings as one string; the base keeps none.
    virtual QString iGetSettingsStr() { return QString(); }
    virtual void iSetSettings(const QString &) {}
    virtual TZpImageList *GetAnyImageListForHint();
    virtual void Settings_UpdateDefault();

    TZpDPIInfo *GetDPIInfo();
    TZpImageList *GetCoreZpImageList(TCoreImageListType ImageListType);
    int GetDPIpix(int Pix);
    void GetCoreFont(QString &Name, int &Height);

    // The platform's own conversions, whatever a descendant makes of the public ones.
    TPoint OriginalClientToParent(TPoint P) const { return TControl::ClientToParent(P); }
    TPoint OriginalParentToClient(TPoint P) const { return TControl::ParentToClient(P); }
    TPoint OriginalClientToScreen(TPoint P) const { return TControl::ClientToScreen(P); }
    TPoint OriginalScreenToClient(TPoint P) const { return TControl::ScreenToClient(P); }

    // Settings: the default (as designed) or the actual string; applying one (an empty string
    // applies the default on a windowed control, itself on a windowless one); whether the actual
    // one is the default; whether a frame must store it (see SettingsMustSave).
    QString Settings_Get(bool DefaultInsteadActual);
    void Settings_Set(const QString &SettingsStr);
    bool Settings_IsDefault();
    bool Settings_MustSave(QString &Settings);

    // True unless OnCanChange says otherwise.
    bool CanChange();

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnChange;
    TOnCanChangeEvent OnCanChange;

    // The hover timer while the mouse is inside (tests).
    TTimer *HoverTimer() const { return FTimer; }

protected:
    // The font of the DPI entry, the designed settings as the default, the decorated hint.
    void Loaded() override;
    void CMMouseEnter(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    // A tick of the hover timer: outside the bounds the timer goes and DoMouseLeave runs; inside,
    // the timer rests until the pointer may have moved.
    virtual void EventProcOnTimer(TObject *Sender);
    // The platform's change notice, then OnChange unless loading or being destroyed.
    virtual void Change();
    void FreeHoverTimer();
    void RestHoverTimer();

    volatile std::uint16_t FMemoryLeakCheck = ZpMarkerAlive;

private:
    TTranslateType FTranslateType = trBasic;
    QString FStyle;
    TZpControlVisualStyle FVisualStyle = vsOldStyle;
    THintHTMLEnabledMode FHTMLEnabledForHint = hhemAuto;
    TCoreImageListType FImageListForHintType = ilt16;
    TZpHintString FHint;
    QString FDefaultSettings;
    TTimer *FTimer = nullptr;
    std::uint64_t FHintIdent = 0;
};

extern template class TZpControlTwin<TGraphicControl>;
extern template class TZpControlTwin<TWinControl>;

class TZpGraphicControl : public TZpControlTwin<TGraphicControl>
{
    ZP_CLASSNAME(TZpGraphicControl)
public:
    explicit TZpGraphicControl(TComponent *AOwner);

    virtual void DoEnabledChanged() {}
    // R (client coordinates) repainted in the parent's window, erasing.
    void ParentRectInvalidate(const TRect &R);

protected:
    void CMEnabledChanged(TMessage &Message) override;
};

class TZpGraphicControlWithCaption : public TZpGraphicControl
{
    ZP_CLASSNAME(TZpGraphicControlWithCaption)
public:
    explicit TZpGraphicControlWithCaption(TComponent *AOwner);
    ~TZpGraphicControlWithCaption() override;

    // The caption element's class (a descendant passes its own to the constructor and answers it
    // here too: C++ builds the base before the descendant's overrides exist).
    virtual TZpCaptionedComponentCaptionClass GetCaptionInfoClass();
    virtual TZpImageList *GetAnyImageListForControl();
    TZpImageList *GetShowHintWithImageList1() override;
    TZpImageList *GetAnyImageListForHint() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    void DoEnabledChanged() override;

    TZpCaptionedComponentCaption *CaptionInfo() const { return FCaptionInfo.get(); }
    // Copies the given element's settings into the owned one.
    void SetCaptionInfo(TZpCaptionedComponentCaption *Value);
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    const QString &CaptionFormat() const { return FCaptionFormat; }
    void SetCaptionFormat(const QString &Value) { FCaptionFormat = Value; }
    bool Hot() const { return FHot; }
    void SetHot(bool Value);
    // Stores and repaints; the sizing itself is DoAutosize's.
    void SetAutoSize(bool Value) override;
    TAutoSizeType AutoSizeType() const { return FAutoSizeType; }
    void SetAutoSizeType(TAutoSizeType Value) { FAutoSizeType = Value; }
    bool Blink() const { return FBlink; }
    void SetBlink(bool Value);
    int BlinkInterval() const { return FBlinkInterval; }
    void SetBlinkInterval(int Value);
    TColor BlinkColor() const { return FBlinkColor; }
    void SetBlinkColor(TColor Value);
    int BlinkState() const { return FBlinkState; }
    TWinControl *FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl *Value);

    // The caption element's settings; inert while the element or its text object is missing.
    bool HTMLEnabled() const;
    void SetHTMLEnabled(bool Value);
    bool ShowAccelChar() const;
    void SetShowAccelChar(bool Value);
    bool WordWrap() const;
    void SetWordWrap(bool Value);
    TAlignFlags AlignmentHorz() const;
    void SetAlignmentHorz(TAlignFlags Value);
    TAlignmentVert AlignmentVert() const;
    void SetAlignmentVert(TAlignmentVert Value);
    TTextEllipsis Ellipsis() const;
    void SetEllipsis(TTextEllipsis Value);
    bool Ripple() const;
    void SetRipple(bool Value);
    TColor RippleColor() const;
    void SetRippleColor(TColor Value);
    TShadeMode ShadeMode() const;
    void SetShadeMode(TShadeMode Value);
    TShiftOutline *ShiftOutline() const;
    void SetShiftOutline(TShiftOutline *Value);

    QString GetCaptionVal() const { return Text(); }
    void SetCaptionVal(const QString &Value) { SetText(Value); }

    // The link under the mouse, and whether the mouse is inside while enabled.
    const QString &HotURL() const { return FHotURL; }
    bool Inside() const { return FInside; }

    // Lays the caption out in the client area and, with AutoSize, fits the bounds to it: an
    // auto-sized dimension follows the caption (right and centre alignments keep their right edge
    // or centre), the others keep the bounds.
    void DoAutosize();

    TAnchorHintEvent OnAnchorHint;
    TAnchorClickEvent OnAnchorEnter;
    TAnchorClickEvent OnAnchorExit;
    TAnchorClickEvent OnAnchorClick;

protected:
    TZpGraphicControlWithCaption(TComponent *AOwner, TZpCaptionedComponentCaptionClass CaptionClass);
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Dispatch(TMessage &Message) override;
    void CMHintShow(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;
    virtual void CMDialogChar(TMessage &Message);
    // A tick of the blink timer: the other phase, the caption's font again.
    virtual void DoBlink(TObject *Sender);
    // Whether the width, the height follow the caption (AutoSize, alignment and size type).
    bool AutoSizesWidth() const;
    bool AutoSizesHeight() const;

private:
    std::unique_ptr<TZpCaptionedComponentCaption> FCaptionInfo;
    TCoreImageListType FImageListForControlType = ilt16;
    QString FCaptionFormat;
    bool FHot = false;
    bool FBlink = false;
    int FBlinkInterval = 500;
    TColor FBlinkColor = 255;
    TAutoSizeType FAutoSizeType = asBoth;
    TWinControl *FFocusControl = nullptr;
    bool FInside = false;
    QString FHotURL;
    QString FOldHotURL;
    std::unique_ptr<TTimer> FBlinkTimer;
    int FBlinkState = 0;
};

// The base of collection items that the package's controls paint (tabs, task-bar items).
class TZpCollectionItem : public TCollectionItem
{
    ZP_CLASSNAME(TZpCollectionItem)
public:
    explicit TZpCollectionItem(TCollection *Collection = nullptr);
    ~TZpCollectionItem() override;

private:
    volatile std::uint16_t FMemoryLeakCheck = ZpMarkerAlive;
};

// The painter class and the style of a control or of a collection item whose collection a
// TZpWinControl owns, in the active theme; null without a theme, control or owner. An item whose
// collection has another owner raises EInvalidCast.
TZpStyleComponentClass GetStyleComponent(TZpWinControl *Control);
TZpStyleComponentClass GetStyleComponent(TCollectionItem *Item);
TZpStyle *GetStyle(TZpWinControl *Control);
TZpStyle *GetStyle(TCollectionItem *Item);

// ---------------------------------------------------------------------------------------------

class TZpWinControl : public TZpControlTwin<TWinControl>, public IZpStyledWinControl
{
    ZP_CLASSNAME(TZpWinControl)
public:
    explicit TZpWinControl(TComponent *AOwner);
    ~TZpWinControl() override;

    bool ZpCoreInvalidateIfLostFocus() override;
    bool ZpCoreOriginalScreenToClient(TPoint &P) override;

    bool TemporaryStopRepaint() const { return FTempStopRepaint; }
    // Runs after every alignment request of the control.
    virtual void RequestAlignAddOn() {}
    virtual void DoSetFocus();
    virtual void DoKillFocus();
    // Climbs the package parents until a container evaluates its children's required and valid
    // states (the panels do).
    virtual void InformParentAboutSubComponentRequiredAndValidChange();
    // In-place editor: shown (repainted when visible already) and focused when asked and able;
    // hidden.
    virtual void EditorShow(bool Focus, bool UnRoll);
    virtual void EditorHide();
    // Frame hooks (border painting): parts drawn into the frame, the height after a border change,
    // the frame colours changed, before an invalidation, the edit rectangle.
    virtual void DoExcludeFromNCArea(HDC DC, const TRect &R);
    virtual void UpdateHeight() {}
    virtual void BorderColorsChanged() {}
    virtual void BeforeInvalidate() {}
    virtual TRect GetEditRect() { return TRect(); }
    virtual void SetEditRect();

    // Painting of the client area held back (the canvas classes skip Paint) and let go again.
    void StopRepaint() { FTempStopRepaint = true; }
    void StartRepaint();
    // Painting let go again, the control painted with the window's next paint rather than now
    // (a pass over many controls paints once, not once per control).
    void StartRepaintDeferred();
    // Repaints when the control has no window or another window has the focus.
    void InvalidateIfLostFocus();
    bool GetVisible() const { return Visible(); }

    // In-place editor operations of the data grid.
    void SetSize(const TEdSize &Size);
    HWND EditorGetHandle() { return Handle(); }
    bool EditorShowed() const { return Visible(); }
    bool EditorFocused() const { return Focused(); }
    bool EditorIsEditorHWND(HWND Wnd) { return Wnd == Handle(); }

    // The tab-order list; without Recursive only the direct children.
    void GetTabOrderListWithRecursionControl(std::vector<TWinControl *> &List, bool Recursive) const;
    // The control at a screen point: windowed children first (last to first, with AllLevels
    // inside them first), then the windowless ones; nullptr when nothing is hit.
    TControl *ControlAtScreenPos(TPoint ScreenPos, bool AllowDisabled, bool AllowWinControls, bool AllLevels);
    TCustomForm *GetParentZpForm() { return GetParentZpFormOf(this); }

    // Border (see ZpWinControlBorders.cpp).
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    TColor ColorOfFrame() const { return FColorOfFrame; }
    void SetColorOfFrameNoCTRL3D(TColor Value);
    void SetColorOfFrame(TColor Value) { SetColorOfFrameNoCTRL3D(Value); }
    TColor GetControlColor() const { return Color(); }
    void SetControlColor(TColor Value);
    // The frame parts that the window's styles carry, taken off R.
    void RectDecFrameA(TRect &R) const;
    void RectDecFrameB(TRect &R) const;
    void RectDecBevel(TRect &R) const;
    void RectDecBorder(TRect &R) const;
    // Paints the whole frame into DC (window coordinates) through one off-screen bitmap.
    void OriginalWMNCPaint(HDC DC);

    // Invalidation: the frame included, the package parents told, the children that show this
    // control's background repainted.
    void Invalidate() override;
    void InvalidateWhole();
    void InvalidateControl();
    // XCall -1: tell the parents only; 0: this control and its background children, the parents
    // told; 1: this control and its background children.
    void iInvalidate(const TRect &R, bool BordersToo, int XCall);

    void WndProc(TMessage &Message) override;

    TNotifyEvent OnSetFocus;
    TNotifyEvent OnKillFocus;
    TKeyEvent OnKeyDownForZpSplitter;

protected:
    void Loaded() override;
    void RequestAlign() override;
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void Dispatch(TMessage &Message) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void WMSetFocus(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    void WMWindowPosChanged(TMessage &Message) override;
    void CMCtl3DChanged(TMessage &Message) override;
    void CMBorderChanged(TMessage &Message) override;
    void CMColorChanged(TMessage &Message) override;
    void CMFontChanged(TMessage &Message) override;
    virtual void WMInvalidateIfLostFocus(TMessage &Message);

    // Frame hooks: before the border is painted (R is what is left of the window), the colour of
    // the frame's faces, before a frame paint, the size calculation before the border and after
    // the bevel.
    virtual void PaintNCBeforeBorder(TRect &R);
    virtual TColor GetFaceColor();
    virtual void DoBeforeNCPaint() {}
    virtual void DoNCCalcSizeBeforeBorder(TRect &) {}
    virtual void DoNCCalcSizeAfterBevel(TRect &) {}
    // The canvas the frame is painted with (bound to the off-screen bitmap while it paints).
    TCanvas *NCCanvas() const { return FNCCanvas.get(); }

    bool FHasFEditRect = false;
    bool FInvalidateErasesBKGND = false;
    TRect FEditRect;

private:
    void NCCalcSize(TMessage &Message);
    void NCPaint(TMessage &Message);

    bool FTempStopRepaint = false;
    bool FBusy = false;
    bool FiInvalidateBusy = false;
    std::unique_ptr<TCanvas> FNCCanvas;
    TBorderStyle FBorderStyle = bsNone;
    TColor FColorOfFrame = TColor(0x646464);
};

// A canvas over a windowed control base, and Paint on it for the client area (skipped while
// painting is held back); the canvas classes of the package's control families.
template <class TBase>
class TZpCanvasOf : public TBase
{
public:
    explicit TZpCanvasOf(TComponent *AOwner) : TBase(AOwner) { FCanvas.SetControl(this); }
    ~TZpCanvasOf() override { FCanvas.Unbind(); }

protected:
    TCanvas *Canvas() { return &FCanvas; }
    virtual void Paint() {}
    // Paint on the canvas bound to DC, unless painting is held back.
    void PaintWindow(HDC DC) override
    {
        FCanvas.PaintOn(DC, [this] {
            if (!this->TemporaryStopRepaint())
                Paint();
        });
    }

private:
    TControlCanvas FCanvas;
};

// A windowed control that paints its client area in Paint on its canvas.
class TZpWinControlWithCanvas : public TZpCanvasOf<TZpWinControl>
{
    ZP_CLASSNAME(TZpWinControlWithCanvas)
public:
    explicit TZpWinControlWithCanvas(TComponent *AOwner) : TZpCanvasOf<TZpWinControl>(AOwner) {}
};
