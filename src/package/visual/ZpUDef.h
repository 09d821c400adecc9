#pragma once
// Small definitions that control bases, painters, captions and forms share: the visual
// enumerations, the shade outline of captions, value and string helpers, and the placement of
// drop-down panels and windows inside a monitor's work area.
#include "platform/Component.h"
#include "platform/Sets.h"
#include "platform/Types.h"
#include "platform/Variants.h"

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class TControl;
class TWinControl;

enum TAutoSizeType { asNone, asVertical, asHorizontal, asBoth };
enum TZpCheckState { acbUnchecked, acbChecked, acbGrayed };
enum TZpButtonLayout {
    blGlyphLeft,
    blGlyphRight,
    blGlyphTop,
    blGlyphBottom,
    blGlyphLeftTop,
    blGlyphLeftBottom,
    blGlyphRightTop,
    blGlyphRightBottom,
};
enum TCoreImageListType { ilt16, ilt24, ilt64 };
enum TZpControlVisualStyle {
    vsBasic,
    vsFlat,
    vsAppModuleList,
    vsAppISMenu,
    vsWindows,
    vsDialogTitle,
    vsDialogContent,
    vsDialogButtons,
    vsAppDlgCaptionInactive,
    vsAppDlgLogin,
    vsAppDlgCaptionActive,
    vsModuleFrame,
    vsOldStyle,
};
enum TLabelPosition { lpTop, lpLeft, lpRight, lpDown };
// The second value keeps its stored spelling.
enum TCharCaseInString { ccisNone, ccisFirtstUp, ccisAllUp, ccisAllDown, ccisAllFirstUp, ccisOnlyFirstUp };
enum TCutSpace { cusBegin, cusEnd, cusInsideOnlyOne, cusAll };
using TCutSpaces = TSet<TCutSpace>;
enum TButtonPosition { bpLeft, bpRight };
enum TSwitchType { stCheckBox, stRadioButton, stGroup, stSwitch, stGroupReverse, stSwitchReverse };
enum TAlignmentVert { taTopJustify, taBottomJustify, taCenterVert };
enum TTextEllipsis { teNone, teEnd };
enum TShadeMode { shmNone, shmShade, shmLight, shmLightAndShade, shmShadeAndLight };
enum TTranslateType { trNone, trAll, trBasic };
enum TTranslateModul { trmAuto, trmZephro, trmGlobal };
enum TZpBtnStyle { absNormal, absComboDropDown, absDropDown };
// Horizontal alignment of rich text and captions (the grid's shared types use it too).
enum TAlignFlags { afLeft, afRight, afCenter, afBlock };
enum THintHTMLEnabledMode { hhemText, hhemHtml, hhemAuto };
enum TMouseDynamicDirectionItem { mddHorizontal, mddVertical };
using TMouseDynamicDirection = TSet<TMouseDynamicDirectionItem>;

using TZpImageIndex = std::int32_t;
using TZpCaptionString = QString;

// One sample of the drag scrolling.
struct TZpMouseDynamicRec
{
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::uint32_t Tick = 0;
    std::int32_t Remain = 0;
};

using TOnValidateEvent = std::function<void(TObject *Sender, bool &Valid)>;
using TDoUpdateDDPSizeProc = std::function<void(bool CalledFromShow, bool CalledForPositionCalculations)>;
using TClientToScreenProc = std::function<TPoint(const TPoint &Point)>;
using TOnModifyPastedText = std::function<void(TObject *Sender, const QString &PastedText, QString &NewText)>;

// Offsets of the shade and light copies of a shaded caption.
class TShiftOutline : public TPersistent
{
    ZP_CLASSNAME(TShiftOutline)
public:
    explicit TShiftOutline(TControl *Control);
    ~TShiftOutline() override;

    int ShadeX() const { return FValues[0]; }
    int ShadeY() const { return FValues[1]; }
    int LightX() const { return FValues[2]; }
    int LightY() const { return FValues[3]; }
    void SetShadeX(int Value) { SetValues(0, Value); }
    void SetShadeY(int Value) { SetValues(1, Value); }
    void SetLightX(int Value) { SetValues(2, Value); }
    void SetLightY(int Value) { SetValues(3, Value); }

    // Index 0 ShadeX, 1 ShadeY, 2 LightX, 3 LightY; another index does nothing.
    void SetValues(int Index, int NewValue);
    // Repaints the owning control, when there is one.
    void Invalidate();
    TControl *Control() const { return FControl; }

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    TControl *FControl = nullptr;
    int FValues[4] = {1, 1, -1, -1};
};

bool ZpVarSameValue(const Variant &A, const Variant &B);
TVariantRelationship ZpVarCompareValue(const Variant &A, const Variant &B);
// 0 equal, -1 less or not equal, 1 greater.
int ZpVarCompareValueAsInt(const Variant &A, const Variant &B);

// Splits the first blank-separated token off sSource; blanks between quote characters belong to
// the token, a doubled quote character is one literal quote, single quote characters are dropped.
void GetFirstParam(const QString &sSource, QString &sFirst, QString &sEnd, QChar QuoteChar);
int LengthInUTF8(const QString &s);
// Every "&" removed (a doubled one loses both).
QString StrWithoutAnd(const QString &s);

// Work areas of the monitors in monitor order, in screen coordinates.
std::vector<TRect> GetMonitorWorkAreas();

// Sizes DropDownPanel and places it below or above its owner, inside the monitors' work areas.
void MUpdateDropDownPanelSizeAndPosition(TControl *DropDownPanel, int DropDownWidth, int DropDownHeight,
    int SubComponentWidth, int SubComponentHeight, int ClientWidth, int ClientHeight,
    const TClientToScreenProc &ClientToScreen, const TDoUpdateDDPSizeProc &DoUpdateDDPSize,
    bool &FDroppingToBottom, int DropDownIndent);
// The same computation over given work areas, for a panel of the given size; returns the panel's
// rectangle. GetPanelSize is asked for the panel's size after each DoUpdateDDPSize call.
TRect MCalcDropDownPanelRect(const std::vector<TRect> &WorkAreas,
    const std::function<QSize()> &GetPanelSize, int SubComponentWidth, int SubComponentHeight,
    int ClientWidth, int ClientHeight, const TClientToScreenProc &ClientToScreen,
    const TDoUpdateDDPSizeProc &DoUpdateDDPSize, bool &FDroppingToBottom, int DropDownIndent);

// Moves WinRect into the work area of the monitor it overlaps most; false (unchanged) when it
// overlaps none. Edges at or above 1,000,000 are open and never moved.
bool MUpdatePositionForWindow(bool CanUpdateSize, TRect &WinRect);
bool MUpdatePositionForWindowIn(const std::vector<TRect> &WorkAreas, bool CanUpdateSize,
    TRect &WinRect);
// Places Window by MUpdatePositionForWindow without size changes; leaves it alone on failure.
void MUpdateWindowPosition(TWinControl *Window, const TRect &WinRect);
