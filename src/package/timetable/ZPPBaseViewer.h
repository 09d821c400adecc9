#pragma once
// The scrolling view base of the timetable and the study plan. A descendant tells it how large its
// content is (GetUpdatedXRange / GetUpdatedYRange) and paints it; the base keeps the two scroll
// offsets (0 or negative: content point (x, y) shows at client point (x + FXOffset, y + FYOffset)),
// the window scroll bars, wheel scrolling, nested update batches with their three hooks, the state
// flags, the dispatch of every mouse message to hooks, drag start, auto-scrolling while a
// selection is dragged and wheel panning on timer 1 (ZPPBaseViewerPanning.cpp), and an
// owner-drawn hint with the drawing helpers of header buttons, centred, turned and shortened texts
// and focus frames (ZPPBaseViewerDraw.cpp).
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Cursors.h"
#include "platform/Forms.h"
#include "platform/Sets.h"
#include "platform/WindowTimers.h"

#include <QString>

#include <functional>
#include <memory>

class TZPPBaseViewer;
class TZPPPanningWindow;

enum TZPPBaseViewerState {
    xcsWindowCreating,
    xcsSizing,
    xcsUpdating,
    xcsThumbTracking,
    xcsWheelPanning,
    xcsWheelScrolling,
    xcsMouseSelecting,
    xcsScrollPending,
    xcsScrolling,
    xcsDragPending,
    xcsDragStart,
    xcsDragging,
    xcsLeftButtonDown,
    xcsMiddleButtonDown,
    xcsRightButtonDown,
    xcsDestroying,
};
using TZPPBaseViewerStates = TSet<TZPPBaseViewerState>;

enum TScrollDirection { bsdLeft, bsdUp, bsdRight, bsdDown };
using TScrollDirections = TSet<TScrollDirection>;
// 1..1000 ms.
using TAutoScrollInterval = int;
// Scoped: the shift state has an ssHorizontal of its own.
enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
// 1..32767 pixels.
using TScrollBarInc = int;

// A TrueType copy of the canvas font turned by Rotation (tenths of a degree), selected for the
// scope.
class TZPPFontCopy
{
public:
    TZPPFontCopy(TCanvas *Canvas, int Rotation);
    ~TZPPFontCopy();
    TZPPFontCopy(const TZPPFontCopy &) = delete;
    TZPPFontCopy &operator=(const TZPPFontCopy &) = delete;

private:
    TCanvas *FCanvas;
    TFont *FOld = nullptr;
    TFont *FNew = nullptr;
};

// Paints a hint's content on the hint window's canvas.
using TPaintProc = std::function<void(TCanvas *Canvas, void *ItemSubData)>;
struct TZPPHintData
{
    void *SubData = nullptr; // what the hint is about (the descendant's)
    TRect HintRect;          // the hint window's size as (0, 0, width, height)
    TPaintProc PaintProc;
};

using TMouseWheelUpDownEvent = std::function<void(TObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)>;

// The scroll-bar settings of a viewer: whether the bars stay (disabled) when nothing scrolls,
// which bars the window has, and the line steps of the scroll-bar arrows.
class TScrollBarOptions : public TPersistent
{
    ZP_CLASSNAME(TScrollBarOptions)
public:
    explicit TScrollBarOptions(TZPPBaseViewer *AOwner) : FOwner(AOwner) {}
    void Assign(TPersistent *Source) override;

    // A new value makes the viewer's window anew (not while loading, and only once it exists).
    bool AlwaysVisible() const { return FAlwaysVisible; }
    void SetAlwaysVisible(bool Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // Taken at the next line scroll; kept within 1..32767.
    TScrollBarInc HorizontalIncrement() const { return FHorizontalIncrement; }
    void SetHorizontalIncrement(TScrollBarInc Value);
    TScrollBarInc VerticalIncrement() const { return FVerticalIncrement; }
    void SetVerticalIncrement(TScrollBarInc Value);

protected:
    TPersistent *GetOwner() const;

private:
    void RecreateOwner();

    TZPPBaseViewer *FOwner;
    bool FAlwaysVisible = false;
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;
    TScrollBarInc FHorizontalIncrement = 20;
    TScrollBarInc FVerticalIncrement = 20;
};

class TZPPBaseViewer : public TZpLabeledEditControlWithCanvas
{
    ZP_CLASSNAME(TZPPBaseViewer)
    friend class TScrollBarOptions;

public:
    explicit TZPPBaseViewer(TComponent *AOwner);
    ~TZPPBaseViewer() override;
    // The inherited clearing, then (with a window) offsets 0, ranges, bars and a repaint.
    void Clear() override;
    // Paints what is invalid now (not the whole window): a scroll step repaints only the strips
    // it uncovers.
    void Update() override;

    // ---- virtual operations, in slot order
    // After every size change: the frame and the client invalidated, not erased, children left.
    virtual void DoWMSizeWORecursion(TMessage &Message);
    virtual bool CanDragIt(int X, int Y);
    virtual bool CanAutoScroll();
    virtual void DoAutoScroll(int X, int Y);
    // The size and rectangle of the area that scrolls (a descendant with fixed headers leaves
    // them out); the base: the client area.
    virtual int GetClientSXActual();
    virtual int GetClientSYActual();
    virtual TRect GetClientRectActual();
    virtual TRect GetComponentClientRectActual();
    // The offsets moved by (DeltaX, DeltaY): the descendant moves its pixels or repaints.
    virtual void DeltaScroll(int DeltaX, int DeltaY);
    // The hooks of the update batches: the last batch is about to close (still inside it), it
    // has closed, the first one opens.
    virtual void BeforeEndUpdate() {}
    virtual void DoEndUpdate() {}
    virtual void DoBeginUpdate() {}
    virtual void HandleMouseDownL(TMessage &) {}
    virtual void HandleMouseDownR(TMessage &) {}
    virtual void HandleMouseDownM(TMessage &) {}
    virtual void HandleMouseUpL(TMessage &) {}
    virtual void HandleMouseUpR(TMessage &) {}
    virtual void HandleMouseUpM(TMessage &) {}
    virtual void HandleMouseDblClickL(TMessage &) {}
    virtual void HandleMouseDblClickM(TMessage &) {}
    virtual void HandleMouseDblClickR(TMessage &) {}
    virtual void HandleMouseMove(TMessage &) {}
    // The content's size in pixels.
    virtual int GetUpdatedXRange() { return 0; }
    virtual int GetUpdatedYRange() { return 0; }
    // Whether the client point P deserves a hint: its size as (0, 0, width, height), the area in
    // which the same hint stays valid and what it is about.
    virtual bool CanShowHint(const TPoint &P, TRect &HintRect, TRect &CursorRect, void *&SubData);
    virtual void HintPaintProc(TCanvas *, void *) {}

    // ---- offsets and ranges
    // The offsets clamped to [scrolling size - range, 0]; see the source. OnScroll fires at the
    // end of every call.
    void SetXYOffset(const TPoint &P);
    void SetXOffset(int X) { SetXYOffset(TPoint(X, FYOffset)); }
    void SetYOffset(int Y) { SetXYOffset(TPoint(FXOffset, Y)); }
    void SetScrollbarPosition(int HPos, int VPos) { SetXYOffset(TPoint(HPos, VPos)); }
    void UpdateRange();
    void UpdateXRange();
    void UpdateYRange();
    int GetXRange() const { return FXRange; }
    int GetYRange() const { return FYRange; }
    void UpdateScrollBars(bool DoRepaint);
    // The scrolling width as it would be with and without the vertical bar, the height with and
    // without the horizontal one.
    int GetClientSXWScroll();
    int GetClientSXWOScroll();
    int GetClientSYWScroll();
    int GetClientSYWOScroll();
    // The scroll steps ("cells") of the wheel; the vertical one is also the auto-scroll zone.
    void SetLineCellSX(int V) { FLineCellSX = V; }
    void SetLineCellSY(int V);

    // ---- update batches
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // ---- states
    TZPPBaseViewerStates States() const { return FStates; }
    TZPPBaseViewerStates OldStates() const { return FOldStates; }
    void DragPending();
    void DragStop();
    // While selecting with the mouse (and AutoScrollEnabled), the pointer near an edge
    // auto-scrolls. These two leave FOldStates as it is.
    void StartMouseSelecting() { FStates.Include(xcsMouseSelecting); }
    void StopMouseSelecting() { FStates.Exclude(xcsMouseSelecting); }
    // Kills the window timer ID (timer 1 drives auto-scrolling and panning).
    void StopTimer(UINT_PTR ID);
    // Redraw of the window off (Updating) or on again, while it is visible and has a window.
    void SetUpdateState(bool Updating);
    void DestroyingStarted();

    // ---- auto-scroll and wheel panning (ZPPBaseViewerPanning.cpp)
    TScrollDirections DetermineScrollDirections(int X, int Y);
    void DoTimerScroll();
    void StartWheelPanning(const TPoint &Position);
    void StopWheelPanning();
    void AdjustPanningCursor(int X, int Y);
    // The marker window's procedure: paints the marker; the rest is the window's own.
    void PanningWindowProc(TMessage &Message);

    // ---- drawing helpers (ZPPBaseViewerDraw.cpp); rectangles in canvas coordinates
    static void DrawHeaderButton(TCanvas *Canvas, bool Pressed, bool Flat, TRect R, TRect LimitR, const QString &Text,
        int X, int Y, TColor FaceColor, bool a2D, bool aBW);
    static void DrawHeaderButton2Line(TCanvas *Canvas, bool Pressed, bool Flat, TRect R, TRect LimitR,
        const QString &Text1, int X1, int Y1, const QString &Text2, int X2, int Y2, TColor FaceColor, bool a2D,
        bool aBW);
    static void DrawHeaderButtonWithCenteredText(TCanvas *Canvas, bool Pressed, bool Flat, TRect R, TRect LimitR,
        const QString &Text, TColor FaceColor, bool a2D, bool aBW);
    static void DrawHeaderButtonWithCenteredText2Line(TCanvas *Canvas, bool Pressed, bool Flat, TRect R,
        TRect LimitR, const QString &Text1, const QString &Text2, TColor FaceColor, bool a2D, bool aBW);
    static void DrawHeaderButtonWithCenteredText90(TCanvas *Canvas, bool Pressed, bool Flat, TRect R, TRect LimitR,
        const QString &Text, TColor FaceColor, bool a2D, bool aBW);
    static void DrawHeaderButtonWithCenteredText2Line90(TCanvas *Canvas, bool Pressed, bool Flat, TRect R,
        TRect LimitR, const QString &Text1, const QString &Text2, TColor FaceColor, bool a2D, bool aBW);
    static void CenteredExtTextOut(TCanvas *Canvas, const TRect &R, UINT Options, const QString &Text);
    static void CenteredAndClippedExtTextOut(TCanvas *Canvas, const TRect &R, const TRect &ClipR, UINT Options,
        const QString &Text);
    static void CenteredAndClippedExtTextOut90(TCanvas *Canvas, const TRect &R, const TRect &ClipR, UINT Options,
        const QString &Text);
    // Text at (X, Y) within TextRect; a text too wide ends in "..." after its longest prefix that
    // fits (at least its first character).
    static void TextOutWithDots(TCanvas *Canvas, int X, int Y, UINT Options, const TRect &TextRect,
        const QString &Text);
    // The text TextOutWithDots draws for a width (measured in the canvas's font).
    static QString TextWithDots(TCanvas *Canvas, const QString &Text, int Width);
    static void SetCanvasClipRect(TCanvas *Canvas, const TRect &ClipRect, const TRect &R);
    void SetClipRect(const TRect &R);
    static QString CharReplace(const QString &Text, QChar C, const QString &S);
    // Dotted focus frame, inverted in the brush's colour; its dots keep their places when it is
    // cut by LimitR.
    static void DrawFocusRect(TCanvas *Canvas, const TRect &R, const TRect &LimitR);
    // Dashes of 2 pixels that march around R by phase (0..3): only the pixels that differ between
    // the old and the new phase are inverted; OnlyPaint draws the new phase on fresh pixels.
    static void DrawRunningFocusRect(TCanvas *Canvas, const TRect &R, const TRect &LimitR, bool OnlyPaint,
        int OldRunPhase, int &RunPhase);
    static int MakeRunningRectCorrection(int NewRunPhase) { return NewRunPhase % 4; }

    // ---- properties
    using TZpLabeledEditControlWithCanvas::Canvas;
    bool VScrollBarVisible() const { return FVScrollVisible; }
    bool HScrollBarVisible() const { return FHScrollVisible; }
    int VScrollPosition() const { return FYOffset; }
    int HScrollPosition() const { return FXOffset; }
    TScrollBarOptions *ScrollBarOptions() const { return FScrollBarOptions.get(); }
    void SetScrollBarOptions(TScrollBarOptions *Value) { FScrollBarOptions->Assign(Value); }
    bool AutoScrollEnabled() const { return FAutoScrollEnabled; }
    void SetAutoScrollEnabled(bool Value) { FAutoScrollEnabled = Value; }
    TAutoScrollInterval AutoScrollInterval() const { return FAutoScrollInterval; }
    void SetAutoScrollInterval(TAutoScrollInterval Value);
    unsigned AutoScrollDelay() const { return FAutoScrollDelay; }
    void SetAutoScrollDelay(unsigned Value) { FAutoScrollDelay = Value; }
    bool DefaultHintHideTimeout() const { return FDefaultHintHideTimeout; }
    void SetDefaultHintHideTimeout(bool Value) { FDefaultHintHideTimeout = Value; }
    int HintHideTimeout() const { return FHintHideTimeout; }
    void SetHintHideTimeout(int Value) { FHintHideTimeout = Value; }
    TScrollDirections ScrollDirections() const { return FScrollDirections; }
    // The last hint's area (client coordinates); empty after a refusal.
    TRect LastHintRect() const { return FLastHintRect; }

    TNotifyEvent OnScroll;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;

protected:
    void Loaded() override;
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void Paint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void Dispatch(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    void WMKillFocus(TMessage &Message) override;
    void WMLButtonDown(TMessage &Message) override;
    void WMLButtonUp(TMessage &Message) override;
    void WMLButtonDblClk(TMessage &Message) override;
    void WMMButtonDown(TMessage &Message) override;
    void WMMButtonUp(TMessage &Message) override;
    void WMRButtonDown(TMessage &Message) override;
    void WMRButtonUp(TMessage &Message) override;
    void WMMouseMove(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void CMMouseWheel(TMessage &Message) override;
    void CMHintShow(TMessage &Message) override;
    // Gives Canvas the font the hint is measured and painted in: the screen's hint font at this
    // viewer's DPI.
    void UseHintFont(TCanvas *Canvas);

    // Where a drag of the control starts (the platform's drag start when it has one).
    virtual void DoBeginDrag() {}
    // FOldStates := FStates, then the change.
    void ChangeStates(TZPPBaseViewerStates Include, TZPPBaseViewerStates Exclude = {});
    void UpdateHorizontalScrollBar(bool DoRepaint);
    void UpdateVerticalScrollBar(bool DoRepaint);

    TZPPBaseViewerStates FStates;
    TZPPBaseViewerStates FOldStates;
    bool FVScrollVisible = false;
    bool FHScrollVisible = false;
    int FXRange = 0;
    int FYRange = 0;
    int FXOffset = 0;
    int FYOffset = 0;
    int FUpdateCount = 0;
    int FAutoScrollThreshold = 0;
    int FLineCellSX = 0;
    int FLineCellSY = 0;
    TPoint FLastClickPosL{-1, -1};
    TPoint FLastClickPosM{-1, -1};
    TPoint FLastClickPosR{-1, -1};
    TPoint FNewClickPosL{-1, -1};
    TPoint FNewClickPosM{-1, -1};
    TPoint FNewClickPosR{-1, -1};
    TZPPPanningWindow *FPanningWindow = nullptr;
    HCURSOR FPanningCursor = 0;
    TBitmap *FPanningImage = nullptr;
    TRect FClipRect;
    TRect FLastHintRect;
    TZPPHintData FHintData;

private:
    void WMHScroll(TMessage &Message);
    void WMVScroll(TMessage &Message);
    void WMTimer(TMessage &Message);
    void ScrollMessage(TMessage &Message, bool Vertical);
    void InvalidateFrameAndClient();

    std::unique_ptr<TScrollBarOptions> FScrollBarOptions;
    bool FDefaultHintHideTimeout = true;
    int FHintHideTimeout = 2500;
    bool FAutoScrollEnabled = true;
    TAutoScrollInterval FAutoScrollInterval = 1;
    TScrollDirections FScrollDirections;
    unsigned FAutoScrollDelay = 1000;
    // Alive while the viewer is: a hint shown for it paints through it only then.
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The marker of wheel panning: a small top-most window without activation at the press point,
// shaped by its picture's see-through colour; the viewer paints it (PanningWindowProc).
class TZPPPanningWindow : public TCustomControl
{
    ZP_CLASSNAME(TZPPPanningWindow)
public:
    explicit TZPPPanningWindow(TZPPBaseViewer *AViewer);

protected:
    void CreateParams(TCreateParams &Params) override;
};

// The hint window of the viewers: sized by the hint data, painted by the viewer's paint
// procedure on a light yellow face with a black frame, through an off-screen buffer.
class TZPPBaseViewerHintWindow : public THintWindow
{
    ZP_CLASSNAME(TZPPBaseViewerHintWindow)
public:
    explicit TZPPBaseViewerHintWindow(TComponent *AOwner);
    ~TZPPBaseViewerHintWindow() override;
    TRect CalcHintRect(int MaxWidth, const QString &AHint, void *AData) override;
    const TZPPHintData &HintData() const { return FHintData; }
    // The window of this class made last and still alive (nullptr when none).
    static TZPPBaseViewerHintWindow *Current();

protected:
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;
    void Dispatch(TMessage &Message) override;

private:
    TZPPHintData FHintData;
    std::unique_ptr<TBitmap> FDrawBuffer;
};

// The resource paths of the panning markers and cursors ("BDE_MOVEALL" ...).
QString ZPPPanningBitmapResource(const QString &Name);
QString ZPPPanningCursorResource(const QString &Name);
