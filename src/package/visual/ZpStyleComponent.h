#pragma once
// The style component: the painter of one style-painted control for one paint or one size
// measurement. A control creates it (of the class its theme names), copies its state into it,
// lets it paint into a private 32-bit buffer (body cut from the 9-slice cells of a PNG sheet,
// captions and icons placed by the region layout, focus frame and control mark) and copies the
// buffer to its canvas; then it frees the painter. The painter may work rotated by 90, 180 or
// 270 degrees. The concrete painters are in ZpStyleBasic.h.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpStyle.h"
#include "package/visual/ZpUDef.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"
#include "platform/Sets.h"
#include "platform/Types.h"

#include <QString>

#include <memory>

class QImage;
class TZpCaptionedComponentCaption;
class TZpImageList;

// The slices of a nine-slice body; the centre row is split into the centre, a divider and a
// second centre (the drop-down part of a split button).
enum TZpStyleComponentPart { cpTL, cpT, cpTR, cpL, cpC, cpDivider, cpC2, cpR, cpBL, cpB, cpBR };
using TZpStyleComponentParts = TSet<TZpStyleComponentPart>;

// The nine classic slices: the whole control.
inline constexpr TZpStyleComponentParts cZpNineSlices{cpTL, cpT, cpTR, cpL, cpC, cpR, cpBL, cpB, cpBR};

// The mark of the windowed package controls (TZpWinControl, ZpWinControl.h, carries it): a
// painter hands its pending colour only to controls that carry it, without knowing the bases.
class IZpStyledWinControl
{
public:
    virtual ~IZpStyledWinControl() = default;
};

class TZpStyleComponent : public TObject, public TZpCoreClient
{
    ZP_CLASSNAME(TZpStyleComponent)
public:
    // Controls pass themselves as both objects, their canvas, the mouse positions and clNone
    // (the parent shows through) or their colour. Only measuring: no drawn object, no canvas.
    TZpStyleComponent(TObject *aRealDrawedObject, TObject *aDrawedObject, const TRect &PaintRect, TCanvas *Canvas,
        TPoint MousePosOnScreen, TPoint MousePosInClient, TColor ColorOrTransparent, int RotationAngle);
    ~TZpStyleComponent() override;

    // DPI entry: that of the drawn object (of the real one when only measuring).
    TZpDPIInfo *ZpCoreGetDPIInfo() override;
    TZpDPIInfo *GetDPIInfo();

    TObject *RealDrawedObject() const { return FRealDrawedObject; }
    TObject *DrawedObject() const { return FDrawedObject; }
    const TRect &PaintRect() const { return FPaintRect; }
    TPoint MousePosInClient() const { return FMousePosInClient; }
    TPoint MousePosOnScreen() const { return FMousePosOnScreen; }
    int ControlNewWidth() const { return FControlNewWidth; }
    int ControlNewHeight() const { return FControlNewHeight; }
    // The control buffer; nullptr when only measuring.
    TBitmap32 *BufferImage() const { return FBufferImageCtrl.get(); }

    TColor ColorToSet() const { return FColorToSet; }
    void SetColorToSet(TColor Value) { FColorToSet = Value; }

    bool ControlIsVisible() const { return FControlIsVisible; }
    void SetControlIsVisible(bool Value) { FControlIsVisible = Value; }
    bool ControlIsEnabled() const { return FControlIsEnabled; }
    void SetControlIsEnabled(bool Value) { FControlIsEnabled = Value; }
    bool ControlIsDefault() const { return FControlIsDefault; }
    // True registers the drawn control as its form's default control; false removes the form's
    // entry when it names this control.
    void SetControlIsDefault(bool Value);
    bool ControlIsFocusedOnForeground() const { return FControlIsFocusedOnForeground; }
    // When the focus frame is shown at all: true makes the drawn object the core's focused
    // object; false clears it when it is this object and a window of the process has the focus.
    void SetControlIsFocusedOnForeground(bool Value);
    // The core's focused object is the drawn object.
    bool ControlIsFocusedOnBackground() const;
    bool ControlHasTabStopWanted() const { return FControlHasTabStopWanted; }
    void SetControlHasTabStopWanted(bool Value) { FControlHasTabStopWanted = Value; }
    bool ControlIsInErrorState() const { return FControlIsInErrorState; }
    void SetControlIsInErrorState(bool Value) { FControlIsInErrorState = Value; }
    bool ControlWasChanged() const { return FControlWasChanged; }
    void SetControlWasChanged(bool Value) { FControlWasChanged = Value; }
    bool ControlIsReadOnly() const { return FControlIsReadOnly; }
    void SetControlIsReadOnly(bool Value) { FControlIsReadOnly = Value; }
    bool ControlCanUseRecoloring() const { return FControlCanUseRecoloring; }
    void SetControlCanUseRecoloring(bool Value) { FControlCanUseRecoloring = Value; }
    TZpStyleComponentParts ControlPressedParts() const { return FControlPressedParts; }
    void SetControlPressedParts(TZpStyleComponentParts Value) { FControlPressedParts = Value; }
    // Pressed: exactly the nine classic slices.
    bool ControlIsPressed() const { return FControlPressedParts == cZpNineSlices; }
    void SetControlIsPressed(bool Value) { FControlPressedParts = Value ? cZpNineSlices : TZpStyleComponentParts(); }
    // Whether the drawn object is in the core's blinking list; writing adds or removes it.
    bool ControlIsBlinking() const;
    void SetControlIsBlinking(bool Value);
    bool ButtonIsCancel() const { return FButtonIsCancel; }
    void SetButtonIsCancel(bool Value) { FButtonIsCancel = Value; }
    bool ButtonIsDown() const { return FButtonIsDown; }
    void SetButtonIsDown(bool Value) { FButtonIsDown = Value; }
    TZpBtnStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TZpBtnStyle Value) { FButtonStyle = Value; }
    int ControlIconLeftIndent() const { return FControlIconLeftIndent; }
    void SetControlIconLeftIndent(int Value) { FControlIconLeftIndent = Value; }
    TButtonPosition ControlIconPosition() const { return FControlIconPosition; }
    void SetControlIconPosition(TButtonPosition Value) { FControlIconPosition = Value; }
    TZpCheckState ControlIconState() const { return FControlIconState; }
    void SetControlIconState(TZpCheckState Value) { FControlIconState = Value; }

    TZpImageList *ControlImageList1() const { return FControlImageList1; }
    void SetControlImageList1(TZpImageList *Value) { FControlImageList1 = Value; }
    TZpImageIndex ControlImageIndex1() const { return FControlImageIndex1; }
    void SetControlImageIndex1(TZpImageIndex Value) { FControlImageIndex1 = Value; }
    TZpImageIndex ControlImageIndex2() const { return FControlImageIndex2; }
    void SetControlImageIndex2(TZpImageIndex Value) { FControlImageIndex2 = Value; }
    TZpButtonLayout ControlImageLayout1() const { return FControlImageLayout1; }
    void SetControlImageLayout1(TZpButtonLayout Value) { FControlImageLayout1 = Value; }
    TZpButtonLayout ControlImageLayout2() const { return FControlImageLayout2; }
    void SetControlImageLayout2(TZpButtonLayout Value) { FControlImageLayout2 = Value; }
    TCoreImageListType ControlImageListType1() const { return FControlImageListType1; }
    void SetControlImageListType1(TCoreImageListType Value) { FControlImageListType1 = Value; }
    TCoreImageListType ControlImageListType2() const { return FControlImageListType2; }
    void SetControlImageListType2(TCoreImageListType Value) { FControlImageListType2 = Value; }
    bool ControlCanCenterImage1() const { return FControlCanCenterImage1; }
    void SetControlCanCenterImage1(bool Value) { FControlCanCenterImage1 = Value; }
    bool ControlImageCanLimitSizeWhenCentered1() const { return FControlImageCanLimitSizeWhenCentered1; }
    void SetControlImageCanLimitSizeWhenCentered1(bool Value) { FControlImageCanLimitSizeWhenCentered1 = Value; }
    TZpCaptionedComponentCaption *ControlCaptionInfo1() const { return FControlCaptionInfo1; }
    void SetControlCaptionInfo1(TZpCaptionedComponentCaption *Value) { FControlCaptionInfo1 = Value; }
    TZpCaptionedComponentCaption *ControlCaptionInfo2() const { return FControlCaptionInfo2; }
    void SetControlCaptionInfo2(TZpCaptionedComponentCaption *Value) { FControlCaptionInfo2 = Value; }

    int ControlActualWidth() const { return FControlActualWidth; }
    void SetControlActualWidth(int Value) { FControlActualWidth = Value; }
    int ControlActualHeight() const { return FControlActualHeight; }
    void SetControlActualHeight(int Value) { FControlActualHeight = Value; }
    int ControlParentWidth() const { return FControlParentWidth; }
    void SetControlParentWidth(int Value) { FControlParentWidth = Value; }
    int ControlParentHeight() const { return FControlParentHeight; }
    void SetControlParentHeight(int Value) { FControlParentHeight = Value; }
    TPoint ControlZeroPointInParent() const { return FControlZeroPointInParent; }
    void SetControlZeroPointInParent(TPoint Value) { FControlZeroPointInParent = Value; }
    TAlign ControlAlign() const { return FControlAlign; }
    void SetControlAlign(TAlign Value) { FControlAlign = Value; }
    TAutoSizeType ControlAutoSizeType() const { return FControlAutoSizeType; }
    void SetControlAutoSizeType(TAutoSizeType Value) { FControlAutoSizeType = Value; }
    const TRect &ControlFocusRect1() const { return FControlFocusRect1; }
    void SetControlFocusRect1(const TRect &Value) { FControlFocusRect1 = Value; }
    const TRect &ControlFocusRect2() const { return FControlFocusRect2; }
    void SetControlFocusRect2(const TRect &Value) { FControlFocusRect2 = Value; }

    // Layout results (valid after PrepareAllRegions).
    TPoint ControlImagePos1() const { return FControlImagePos1; }
    TPoint ControlImagePos2() const { return FControlImagePos2; }
    const TRect &ControlCaptionRect1() const { return FControlCaptionRect1; }
    const TRect &ControlCaptionRect2() const { return FControlCaptionRect2; }

    // The mouse lies in the paint rectangle and the window under it is the control's own (a
    // collection item's: the window of the control owning the collection).
    bool IsMouseInside() const;
    // With a control: it becomes the core's object under the mouse, HoldRect its hot area. With
    // nullptr: the core forgets its object under the mouse when that is ControlForDetection.
    static void SetObjectWithMouseIn(TObject *NewControl, TObject *ControlForDetection, const TRect &HoldRect);

    // Virtual operations (frame measures are at 96 DPI, unscaled).
    virtual bool ClientRectIsTransparent() { return false; }
    virtual void DrawControlIcon() {}
    // Paints the body into the control buffer; EAbstractError in this class.
    virtual void DrawBody();
    virtual int GetSpaceAfterIcon();
    virtual TRect GetControlIconRect() { return TRect(); }
    virtual TRect GetFocusRect() { return TRect(); }
    virtual TRect GetFocusRect2() { return TRect(); }
    virtual TRect GetClientRectFor(const TRect &PaintRect);
    virtual int GetSXa() { return 0; }
    virtual int GetSXc() { return 0; }
    virtual int GetSX1() { return 0; }
    virtual int GetSX3() { return 0; }
    virtual int GetSY1() { return 0; }
    virtual int GetSY3() { return 0; }
    virtual int GetHSpacing() { return 0; }
    virtual int GetVSpacing() { return 0; }
    virtual bool GetIsFocusAnytimeVisible() { return FControlHasTabStopWanted; }

    TRect GetClientRectX() { return GetClientRectFor(FPaintRect); }
    int GetMinimalSX() { return GetSX1() + GetSX3(); }
    int GetMinimalSY() { return GetSY1() + GetSY3(); }

    // Region layout of captions and icons (ZpStyleComponentLayout.cpp).
    void PrepareAllRegions(bool CalcSize);
    void PrepareRegionsForIcons(TRect &RX, int &NewWidth, int &NewHeight);
    void PrepareRegionsForCaptions(bool CalcSize, TRect RX, TAutoSizeType AutoSizeType,
        TZpCaptionedComponentCaption *Caption1Info, TZpCaptionedComponentCaption *Caption2Info, int &NewWidth,
        int &NewHeight);
    // Lays out with size calculation; whether the control should take ControlNewWidth and
    // ControlNewHeight as its client size.
    bool AutosizeNeeded();
    int GetMinimalSXWithCaptionsAndIcons();
    int GetMinimalSYWithCaptionsAndIcons();

    // Painting, in the order a control calls it.
    void BeginPaintTopParts();
    // ImageToDrawTo nullptr: the control buffer. HotURL: the link under the mouse in either caption.
    void PaintCaptions(TBitmap32 *ImageToDrawTo, QString &HotURL);
    void PaintIcons(TBitmap32 *ImageToDrawTo);
    void BeginPaintOverlayParts();
    void DrawToCanvas();

    // The sheet of that resource name, decoded once per process (the cache owns it);
    // EResNotFound when the package has no such resource.
    static TBitmap32 *GetCachedStyleBMP32(const QString &StyleResourcePNGName);
    // Frees the decoded sheets and the stretched slices (the package's unload; tests).
    static void FreeStyleCaches();
    // Puts a sheet of one's own into the cache under a name, in place of the resource (tests
    // paint from sheets made for them).
    static void SetCachedStyleBMP32(const QString &StyleResourcePNGName, std::unique_ptr<TBitmap32> Sheet);

protected:
    // Draws the slices in PartsToDraw of the cell at (OffsetX, OffsetY) of the sheet over R.
    void PaintSimple(const TRect &R, const QString &StyleResourcePNGName, int OffsetX, int OffsetY, int sx1, int sx2,
        int sx3, int sx4, int sx5, int sy1, int sy2, int sy3, int vSX2, int vSY2, int wa,
        TZpStyleComponentParts PartsToDraw);
    // Source rectangle of the sheet stretched onto the destination of the control buffer, blended.
    void PaintCenter(TBitmap32 *StyleBMP32, int X, int Y, int SX, int SY, int SrcX, int SrcY, int SrcSX, int SrcSY);
    void PaintTB(TBitmap32 *StyleBMP32, int X, int Y, int SX, int SrcX, int SrcY, int SrcSX, int SrcSY);
    void PaintLR(TBitmap32 *StyleBMP32, int X, int Y, int SY, int SrcX, int SrcY, int SrcSX, int SrcSY);
    void PaintCorner(TBitmap32 *StyleBMP32, int X, int Y, int SrcX, int SrcY, int SrcSX, int SrcSY);
    TZpCore *Core() const;

    TColor FColorToSet = clNone;
    TCanvas *FCanvas = nullptr;
    TPoint FMousePosNotRotated{-1, -1};
    TPoint FMousePosInClient{-1, -1};
    TPoint FMousePosOnScreen;
    int FRotationAngle = 0;
    TRect FPaintRectNotRotated;
    TRect FPaintRect;
    std::unique_ptr<TBitmap32> FBufferImageBackup;
    std::unique_ptr<TBitmap32> FBufferImageCtrl;
    bool FControlIsVisible = true;
    bool FControlIsEnabled = true;
    bool FControlIsDefault = false;
    bool FControlIsFocusedOnForeground = false;
    bool FControlHasTabStopWanted = true;
    bool FControlIsInErrorState = false;
    bool FControlWasChanged = false;
    bool FControlIsReadOnly = false;
    bool FControlCanUseRecoloring = true;
    TZpStyleComponentParts FControlPressedParts;
    TObject *FRealDrawedObject = nullptr;
    TObject *FDrawedObject = nullptr;
    bool FButtonIsCancel = false;
    bool FButtonIsDown = false;
    TZpBtnStyle FButtonStyle = absNormal;
    int FControlIconLeftIndent = 0;
    TButtonPosition FControlIconPosition = bpLeft;
    TZpCheckState FControlIconState = acbUnchecked;
    TZpImageList *FControlImageList1 = nullptr;
    TZpImageIndex FControlImageIndex1 = -1;
    TZpImageIndex FControlImageIndex2 = -1;
    TZpButtonLayout FControlImageLayout1 = blGlyphLeft;
    TZpButtonLayout FControlImageLayout2 = blGlyphRightTop;
    TCoreImageListType FControlImageListType1 = ilt16;
    TCoreImageListType FControlImageListType2 = ilt16;
    bool FControlCanCenterImage1 = false;
    bool FControlImageCanLimitSizeWhenCentered1 = true;
    TZpCaptionedComponentCaption *FControlCaptionInfo1 = nullptr;
    TZpCaptionedComponentCaption *FControlCaptionInfo2 = nullptr;
    int FControlActualWidth = 0;
    int FControlActualHeight = 0;
    int FControlParentWidth = 0;
    int FControlParentHeight = 0;
    TPoint FControlZeroPointInParent;
    TAlign FControlAlign = alNone;
    TAutoSizeType FControlAutoSizeType = asNone;
    TPoint FControlImagePos1;
    TPoint FControlImagePos2;
    TRect FControlCaptionRect1;
    TRect FControlCaptionRect2;
    int FControlNewWidth = 0;
    int FControlNewHeight = 0;
    TRect FControlFocusRect1;
    TRect FControlFocusRect2;

private:
    void PrepareBackground(TColor ColorOrTransparent);
    // The background was prepared opaque: everything painted on it stays opaque.
    bool FBackgroundOpaque = false;
    bool MouseOverOwnWindow() const;
    TZpDPIInfo *FDPIInfo = nullptr;
    mutable bool FMouseInsideKnown = false;
    mutable bool FMouseInside = false;
    void PaintCaption(TZpCaptionedComponentCaption *Caption, const TRect &Region, TCanvas *Canvas,
        TRect &FocusRect, QString &HotURL);
};

// Paints the part of the control's parent under PaintRect (client coordinates of the control)
// into Dest: the form's colour for a form, then the parent's background and own painting.
void DrawParentImage(TControl *Control, const TRect &PaintRect, TBitmap32 *Dest);
