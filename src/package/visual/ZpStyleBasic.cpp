/*
 * Draws the basic buttons, tabs, tab strips, check marks and panels, and fills the styles and
 * themes that hand out these painters. A painter turns the state of its control into a position in
 * a style image and has the slices there painted into its buffer; panels just fill the buffer with
 * one colour. The style constructors register painters under control class names, and the theme
 * constructors register the styles under visual styles. Whatever a style does not register is
 * looked up in the theme's default style.
 */
#include "package/visual/ZpStyleBasic.h"

#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpImageList.h"

#include <algorithm>

namespace {

bool AllPressed(TZpStyleComponentParts Parts, TZpStyleComponentParts Pressed)
{
    // A group counts as pressed only when every part in it is pressed, so pressing the left half
    // does not press the whole button.
    return (Parts & Pressed) == Parts;
}

const TZpStyleComponentParts cLeftPart{cpTL, cpT, cpL, cpC, cpBL, cpB};
const TZpStyleComponentParts cRightColumn{cpTR, cpR, cpBR};

template <class T>
TZpStyleComponentClass Painter()
{
    return TZpStyleComponentClass::Of<T>();
}

template <class T>
TZpStyleClass Style()
{
    return TZpStyleClass::Of<T>();
}

} // namespace

// ---------------------------------------------------------------- buttons

int TZpStyleComponentButtonBasic::DropDownImageWidth()
{
    TZpImageList *List = GetDPIInfo()->GetCoreZpImageList(ilt16, false);
    return List ? List->Width() : 0;
}

int TZpStyleComponentButtonBasic::GetSXc()
{
    // The width set aside at the right for the arrow. It has to agree with the wa that PaintPart
    // works out, or the focus rectangle would not end where the arrow's area begins.
    switch (FButtonStyle) {
    case absComboDropDown: return DropDownImageWidth() + 3;
    case absDropDown: return DropDownImageWidth();
    default: return 0;
    }
}

TRect TZpStyleComponentButtonBasic::GetFocusRect()
{
    TRect R = FPaintRect;
    // Example: a combo button 100 by 24 with a 16 wide image list gives 3 to 97 across, then the
    // right edge moves to 97 - 19 = 78.
    R.Inflate(-3, -3);
    R.Right -= GetSXc();
    return R;
}

int TZpStyleComponentButtonBasic::CalcOffset(TZpStyleComponentParts Parts)
{
    // Returns the X of the state's cell in the style image; the cells stand 66 apart. The order of
    // the tests is the priority: a disabled button under the mouse gives 330, not the 198 of a hot
    // one. Each call also records whether the mouse is over the control.
    const bool Inside = IsMouseInside();
    SetObjectWithMouseIn(Inside ? FDrawedObject : nullptr, FDrawedObject, Inside ? FPaintRect : TRect());
    const bool Pressed = AllPressed(Parts, FControlPressedParts);
    const bool BlinkOn = ControlIsBlinking() && Core()->BlinkState();
    // The look of a default button gives way as soon as the mouse is over it, a part is pressed or
    // another object has the focus.
    const bool DefaultLook = !Inside && FControlPressedParts.Empty() &&
                             (!Core()->ObjFocused() || Core()->ObjFocused() == FDrawedObject);
    if (!FControlIsVisible)
        return 462;
    if (!FControlIsEnabled || FControlIsReadOnly)
        return 330;
    // When the mouse has left while a part is still held, this test fails and the later ones
    // choose, with 198 if none before it applies.
    if (Pressed && Inside)
        return 0;
    if (FButtonIsDown)
        return 396;
    // Blinking swaps between two cells: 66 and 132 here, 198 and 264 for a button at rest.
    if ((FControlIsDefault && DefaultLook) || (ControlIsFocusedOnBackground() && !Inside))
        return BlinkOn ? 66 : 132;
    if (Inside || Pressed || BlinkOn)
        return 198;
    return 264;
}

void TZpStyleComponentButtonBasic::PaintPart(TZpStyleComponentParts Parts, int &wa)
{
    wa = FButtonStyle == absComboDropDown ? DropDownImageWidth() + 3
         : FButtonStyle == absDropDown    ? DropDownImageWidth()
                                          : 0;
    // Parts is used twice: it picks the cell through CalcOffset and limits the slices painted from
    // it.
    PaintSimple(FPaintRect, GetStylePNGResourceName(), CalcOffset(Parts), 0, 3, 44, 3, 3, 11, 3, 58, 3, 3, 58, wa,
        Parts);
}

void TZpStyleComponentButtonBasic::DrawBody()
{
    int wa = 0;
    // Example: with the mouse inside and only the left parts pressed, the left half takes cell 0
    // and the right column, not pressed itself, takes 198 on an enabled button that is visible.
    // With both halves pressed, or neither, one call paints all nine slices from a single cell.
    const bool LeftPressed = AllPressed(cLeftPart, FControlPressedParts);
    const bool RightPressed = AllPressed(cRightColumn, FControlPressedParts);
    // Each part picks its own cell, so that a split button shows its pressed half.
    if (LeftPressed && !RightPressed) {
        PaintPart(cLeftPart, wa);
        PaintPart(cRightColumn, wa);
    } else if (RightPressed && !LeftPressed) {
        PaintPart(cRightColumn, wa);
        PaintPart(cLeftPart, wa);
    } else {
        PaintPart(cZpNineSlices, wa);
    }
    // The divider and the second centre belong to neither half, so they are painted by a call of
    // their own.
    if (FButtonStyle == absComboDropDown)
        PaintPart({cpDivider, cpC2}, wa);
    if (FButtonStyle == absNormal || !FBufferImageCtrl || FBufferImageCtrl->Empty())
        return;
    TZpImageList *List = GetDPIInfo()->GetCoreZpImageList(ilt16, false);
    if (!List)
        return;
    // The position is within the buffer image, so the left and top of FPaintRect are not added.
    // With a 100 by 24 button and 16 by 16 images the arrow lands at 81, 4.
    const int X = FPaintRect.Width() - List->Width() - 3;
    const int Y = (FPaintRect.Height() - List->Height()) / 2;
    TCanvas *C = FBufferImageCtrl->Canvas();
    List->DrawBetter(C, X, Y, cZpDropDownArrowImage, FControlIsEnabled && !FControlIsReadOnly, false, false);
    C->Flush();
}

void TZpStyleComponentTimerButtonBasic::PaintPart(TZpStyleComponentParts Parts, int &wa)
{
    wa = 0;
    // Uses the state cells of the plain button but starts 47 further right in each: a disabled one
    // reads from 330 + 47 = 377.
    PaintSimple(FPaintRect, GetStylePNGResourceName(), CalcOffset(Parts) + 47, 2, 3, 11, 0, 0, 0, 0, 60, 0, GetVSX2(),
        60, 0, Parts);
}

TRect TZpStyleComponentTimerButtonBasic::GetClientRectFor(const TRect &PaintRect)
{
    TRect R = PaintRect;
    // The text starts after the part of the button that GetSXa measures.
    R.Left += GetSXa();
    return R;
}

// ---------------------------------------------------------------- tab strips

void TZpStyleComponentCoolTabsBasic::DrawBody()
{
    // A strip has a single look, so the source position is fixed and no state is asked for.
    PaintSimple(FPaintRect, GetStylePNGResourceName(), 1, 24, 0, 2, 0, 0, 0, 0, 0, 1, 2, 0, 0, cZpNineSlices);
}

void TZpStyleComponentCoolTabsWindows::DrawBody()
{
    PaintSimple(FPaintRect, GetStylePNGResourceName(), 6, 361, 0, 2, 0, 0, 0, 0, 0, 2, 2, 0, 0, cZpNineSlices);
}

// ---------------------------------------------------------------- tabs

int TZpStyleComponentCTabBasic::CellOfState(TZpStyleComponentParts Parts)
{
    // Gives a cell number, not a position, so that each tab style can apply its own cell width.
    // The first test that fits wins. Cells 1 and 2 are not returned here; the Windows tabs map
    // onto them. The mouse position is recorded on the way, as for buttons.
    const bool Inside = IsMouseInside();
    SetObjectWithMouseIn(Inside ? FDrawedObject : nullptr, FDrawedObject, Inside ? FPaintRect : TRect());
    const bool Pressed = AllPressed(Parts, FControlPressedParts);
    const bool BlinkOn = ControlIsBlinking() && Core()->BlinkState();
    if (!FControlIsVisible)
        return 7;
    if (!FControlIsEnabled || FControlIsReadOnly)
        return 5;
    if (Pressed && Inside)
        return 0;
    if (FButtonIsDown)
        return 6;
    if (Inside || Pressed || BlinkOn)
        return 3;
    return 4;
}

int TZpStyleComponentCTabBasic::CalcOffset(TZpStyleComponentParts Parts)
{
    // Example: a hot tab is cell 3 and reads from 3 + 198 = 201; a normal one is cell 4 and reads
    // from 267.
    return 3 + 66 * CellOfState(Parts);
}

int TZpStyleComponentCTabWindows::CalcOffset(TZpStyleComponentParts Parts)
{
    // Hot tabs take cell 1, normal ones cell 2.
    int Cell = CellOfState(Parts);
    if (Cell == 3)
        Cell = 1;
    else if (Cell == 4)
        Cell = 2;
    // After the mapping a hot tab reads from 150 and a normal one from 282. The other cells keep
    // their numbers, so a disabled tab, cell 5, reads from 678.
    return 18 + 132 * Cell;
}

void TZpStyleComponentCTabBasic::DrawBody()
{
    PaintSimple(FPaintRect, GetStylePNGResourceName(), CalcOffset(cZpNineSlices), 0, 4, 58, 4, 0, 0, 6, 16, 3, 58, 16,
        0, cZpNineSlices);
}

void TZpStyleComponentCTabWindows::DrawBody()
{
    PaintSimple(FPaintRect, GetStylePNGResourceName(), CalcOffset(cZpNineSlices), 312, 14, 104, 14, 0, 0, 6, 42, 3,
        104, 42, 0, cZpNineSlices);
}

TRect TZpStyleComponentCTabBasic::GetFocusRect()
{
    const TRect &P = FPaintRect;
    return {P.Left + GetSX1F(), P.Top + 3, P.Right - GetSX3F(), P.Bottom - 1};
}

TRect TZpStyleComponentCTabWindows::GetFocusRect()
{
    const TRect &P = FPaintRect;
    return {P.Left + 13, P.Top + 6, P.Right - 13, P.Bottom - 2};
}

// ---------------------------------------------------------------- check boxes and radio buttons

int TZpStyleComponentRadioCheckBase::MarkSize()
{
    // Scales 13 pixels from 96 DPI; adding 48, half the divisor, rounds to the nearest. 144 DPI
    // gives 1920 / 96 = 20, and 96 DPI gives 13.
    return (13 * GetDPIInfo()->GetDPIActual() + 48) / 96;
}

TRect TZpStyleComponentRadioCheckBase::GetControlIconRect()
{
    TRect R = FPaintRect;
    R.Left += FControlIconLeftIndent;
    int L = 0;
    for (TZpCaptionedComponentCaption *C : {FControlCaptionInfo1, FControlCaptionInfo2})
        if (C) {
            // The font has to be up to date before the line is measured, or the mark would be
            // placed for the old height.
            C->DoUpdateFont(false);
            L = std::max(L, C->CaptionText()->FirstLineHeight());
        }
    const int M = MarkSize();
    R.Top += M < L ? (L - M) / 2 + 2 : 2;
    R.Bottom = R.Top + M;
    if (FControlIconPosition == bpLeft) {
        R.Left += 2;
        R.Right = R.Left + M;
    } else {
        // Left is worked out from the right edge here, so the indent added above has no effect on
        // a mark at the right.
        R.Right -= 2;
        R.Left = R.Right - M;
    }
    return R;
}

TRect TZpStyleComponentRadioCheckBase::GetClientRectFor(const TRect &PaintRect)
{
    TRect R = PaintRect;
    R.Left += FControlIconLeftIndent;
    const int M = MarkSize();
    // Takes away the mark with 2 pixels on each side, then 2 more all round. With a mark of 13 and
    // no indent the text starts at 19, 4 past the mark's right edge at 15. It must use the same
    // MarkSize as GetControlIconRect, or text and mark could overlap.
    if (FControlIconPosition == bpLeft)
        R.Left += M + 4;
    else
        R.Right -= M + 4;
    R.Inflate(-2, -2);
    return R;
}

int TZpStyleComponentRadioCheckBase::CalcOffsetForBck()
{
    const bool Inside = IsMouseInside();
    SetObjectWithMouseIn(Inside ? FDrawedObject : nullptr, FDrawedObject, Inside ? FPaintRect : TRect());
    // Picks the background cell, with the strongest state first: a focused control in error shows
    // the focus cell, and the error cell returns when the focus leaves. The cell for a changed
    // value also needs FControlCanUseRecoloring.
    if (!FControlIsVisible)
        return 75;
    if (!FControlIsEnabled || FControlIsReadOnly)
        return 60;
    if (FControlIsFocusedOnForeground)
        return 15;
    if (FControlIsInErrorState)
        return 45;
    if (FControlWasChanged && FControlCanUseRecoloring)
        return 30;
    return 0;
}

int TZpStyleComponentRadioCheckBase::CalcOffsetForFrg()
{
    // The mouse is not recorded here, because DrawControlIcon calls CalcOffsetForBck first and
    // that has done it. A result of -1 means that no frame is painted.
    const bool Inside = IsMouseInside();
    if (!FControlPressedParts.Empty() && Inside)
        return 120;
    if (Inside)
        return 105;
    if (!FControlIsEnabled || FControlIsReadOnly)
        return -1;
    return 90;
}

int TZpStyleComponentRadioCheckBase::CalcOffsetForState()
{
    // Each mark has two cells 15 apart, one for a live control and one for a disabled, read-only
    // or hidden one. An unchecked control gives -1 and gets no mark.
    const bool Live = FControlIsEnabled && !FControlIsReadOnly && FControlIsVisible;
    switch (FControlIconState) {
    case acbChecked: return Live ? 135 : 150;
    case acbGrayed: return Live ? 165 : 180;
    default: return -1;
    }
}

void TZpStyleComponentRadioCheckBase::PaintIcon(int SrcX, int X, int Y)
{
    const int M = MarkSize();
    // The source is a cell of 13 by 13 at any DPI, stretched to the scaled mark size. The target
    // is made relative to FPaintRect.
    PaintCenter(GetCachedStyleBMP32(QString::fromLatin1(cZpStyleRadioCheckSmall)), X - FPaintRect.Left,
        Y - FPaintRect.Top, M, M, SrcX, MarkRow(), 13, 13);
}

void TZpStyleComponentRadioCheckBase::DrawControlIcon()
{
    if (!FBufferImageCtrl || FBufferImageCtrl->Empty())
        return;
    const TRect R = GetControlIconRect();
    // Three layers over each other, so the order matters: the background, then the frame, then the
    // mark on top. Painted last, the background would cover the other two.
    PaintIcon(CalcOffsetForBck(), R.Left, R.Top);
    const int Frame = CalcOffsetForFrg();
    if (Frame >= 0)
        PaintIcon(Frame, R.Left, R.Top);
    const int State = CalcOffsetForState();
    if (State >= 0)
        PaintIcon(State, R.Left, R.Top);
}

// ---------------------------------------------------------------- panels

void TZpStyleComponentPanelBasic::DrawBody()
{
    // A transparent panel leaves the buffer as it is.
    if (!ClientRectIsTransparent())
        DrawMyBody();
}

void TZpStyleComponentPanelBasic::DrawMyBody()
{
    // The colour is stored even when there is no buffer to fill.
    FColorToSet = BodyColor();
    if (FBufferImageCtrl && !FBufferImageCtrl->Empty())
        FBufferImageCtrl->Clear(Color32(FColorToSet));
}

// ---------------------------------------------------------------- styles

TZpStyleBasic::TZpStyleBasic()
{
    // The nearest registered ancestor wins, so an entry for a base class also serves descendants
    // that have no entry of their own.
    RegisterStyleComponent(QStringLiteral("TCustomZpImBtn"), Painter<TZpStyleComponentButtonBasic>());
    RegisterStyleComponent(QStringLiteral("TTimerZpImBtn"), Painter<TZpStyleComponentTimerButtonBasic>());
    for (const char *Name : {"TZpCTab", "TZpTaskBarPanelItem"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentCTabBasic>());
    for (const char *Name : {"TZpCoolTabs", "TZpTaskBarPanel"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentCoolTabsBasic>());
    RegisterStyleComponent(QStringLiteral("TZpCheckBox"), Painter<TZpStyleComponentCheckBoxBasic>());
    RegisterStyleComponent(QStringLiteral("TZpRadioButton"), Painter<TZpStyleComponentRadioButtonBasic>());
    // These classes share one painter. The names must match the class names exactly, since the
    // lookup compares them as they are.
    for (const char *Name : {"TZpCoolPanel", "TZpFloatPanel", "TZpHintPanel", "TZpPanel", "TZpCaptionPanel",
             "TZpProgressBar", "TZpCoolPageSheet"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentPanelBasic>());
}

TZpStyleFlat::TZpStyleFlat()
{
    // No check boxes, radio buttons or panels are registered here; through a theme these come from
    // the default style.
    RegisterStyleComponent(QStringLiteral("TZpImBtn"), Painter<TZpStyleComponentButtonFlat>());
    RegisterStyleComponent(QStringLiteral("TTimerZpImBtn"), Painter<TZpStyleComponentTimerButtonFlat>());
    for (const char *Name : {"TZpCoolTabs", "TZpTaskBarPanel"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentCoolTabsFlat>());
    for (const char *Name : {"TZpCTab", "TZpTaskBarPanelItem", "TZpLinkButton"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentCTabFlat>());
}

namespace {

// The six registrations of the module-list and IS-menu styles.
template <class Button, class TimerButton, class Strip, class Tab>
void RegisterAppStyle(TZpStyle &Style)
{
    // Both styles cover the same class names and differ only in the four painter types passed in,
    // so a name added here reaches both.
    Style.RegisterStyleComponent(QStringLiteral("TZpImBtn"), Painter<Button>());
    Style.RegisterStyleComponent(QStringLiteral("TTimerZpImBtn"), Painter<TimerButton>());
    for (const char *Name : {"TZpCoolTabs", "TZpTaskBarPanel"})
        Style.RegisterStyleComponent(QString::fromLatin1(Name), Painter<Strip>());
    for (const char *Name : {"TZpCTab", "TZpTaskBarPanelItem"})
        Style.RegisterStyleComponent(QString::fromLatin1(Name), Painter<Tab>());
}

template <class Panel>
void RegisterPanels(TZpStyle &Style, std::initializer_list<const char *> Names)
{
    for (const char *Name : Names)
        Style.RegisterStyleComponent(QString::fromLatin1(Name), Painter<Panel>());
}

} // namespace

TZpStyleAppModuleList::TZpStyleAppModuleList()
{
    RegisterAppStyle<TZpStyleComponentButtonAppModuleList, TZpStyleComponentTimerButtonAppModuleList,
        TZpStyleComponentCoolTabsAppModuleList, TZpStyleComponentCTabAppModuleList>(*this);
}

TZpStyleAppISMenu::TZpStyleAppISMenu()
{
    RegisterAppStyle<TZpStyleComponentButtonAppISMenu, TZpStyleComponentTimerButtonAppISMenu,
        TZpStyleComponentCoolTabsAppISMenu, TZpStyleComponentCTabAppISMenu>(*this);
}

TZpStyleWindows::TZpStyleWindows()
{
    // Only strips and tabs have a look of their own in this style; buttons and the rest fall back
    // to the theme's default style.
    for (const char *Name : {"TZpCoolTabs", "TZpTaskBarPanel"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentCoolTabsWindows>());
    for (const char *Name : {"TZpCTab", "TZpTaskBarPanelItem"})
        RegisterStyleComponent(QString::fromLatin1(Name), Painter<TZpStyleComponentCTabWindows>());
}

TZpStyleDialogTitle::TZpStyleDialogTitle()
{
    RegisterPanels<TZpStyleComponentPanelDialogTitle>(*this, {"TZpPanel"});
}

// Registers no painter, so each lookup through the theme ends at the default style. The style
// still exists as an object, so GetStyle finds it under its visual style.
TZpStyleDialogContent::TZpStyleDialogContent() = default;

TZpStyleDialogButtons::TZpStyleDialogButtons() = default;

TZpStyleAppInactiveDlgCaption::TZpStyleAppInactiveDlgCaption()
{
    RegisterPanels<TZpStyleComponentPanelAppInactiveDlgCaption>(*this, {"TZpPanel"});
}

TZpStyleAppLoginDlg::TZpStyleAppLoginDlg()
{
    // Covers floating panels and page sheets as well as plain panels, unlike the caption styles,
    // which register TZpPanel alone.
    RegisterPanels<TZpStyleComponentPanelAppLoginDlg>(*this, {"TZpPanel", "TZpFloatPanel", "TZpCoolPageSheet"});
}

TZpStyleAppActiveDlgCaptionProduction::TZpStyleAppActiveDlgCaptionProduction()
{
    // The four styles for the active caption differ only in the painter class; each theme
    // registers one of them under the same visual style.
    RegisterPanels<TZpStyleComponentPanelAppActiveDlgCaptionProduction>(*this, {"TZpPanel"});
}

TZpStyleAppActiveDlgCaptionTesting::TZpStyleAppActiveDlgCaptionTesting()
{
    RegisterPanels<TZpStyleComponentPanelAppActiveDlgCaptionTesting>(*this, {"TZpPanel"});
}

TZpStyleAppActiveDlgCaptionDeveloper::TZpStyleAppActiveDlgCaptionDeveloper()
{
    RegisterPanels<TZpStyleComponentPanelAppActiveDlgCaptionDeveloper>(*this, {"TZpPanel"});
}

TZpStyleAppActiveDlgCaptionDeveloperB::TZpStyleAppActiveDlgCaptionDeveloperB()
{
    RegisterPanels<TZpStyleComponentPanelAppActiveDlgCaptionDeveloperB>(*this, {"TZpPanel"});
}

TZpStyleModuleFrameProduction::TZpStyleModuleFrameProduction()
{
    // The module frame variants work the same way but also serve TZpFloatPanel.
    RegisterPanels<TZpStyleComponentPanelModuleFrameProduction>(*this, {"TZpPanel", "TZpFloatPanel"});
}

TZpStyleModuleFrameTesting::TZpStyleModuleFrameTesting()
{
    RegisterPanels<TZpStyleComponentPanelModuleFrameTesting>(*this, {"TZpPanel", "TZpFloatPanel"});
}

TZpStyleModuleFrameDeveloper::TZpStyleModuleFrameDeveloper()
{
    RegisterPanels<TZpStyleComponentPanelModuleFrameDeveloper>(*this, {"TZpPanel", "TZpFloatPanel"});
}

TZpStyleModuleFrameDeveloperB::TZpStyleModuleFrameDeveloperB()
{
    RegisterPanels<TZpStyleComponentPanelModuleFrameDeveloperB>(*this, {"TZpPanel", "TZpFloatPanel"});
}

// ---------------------------------------------------------------- themes

namespace {

void RegisterBasicStyles(TZpTheme &Theme)
{
    // The only style registered as default, so it answers for what the others leave out. Ten of
    // the twelve named visual styles are filled here; vsAppDlgCaptionActive and vsModuleFrame are
    // left to the themes below.
    Theme.RegisterStyle(vsBasic, Style<TZpStyleBasic>(), true);
    Theme.RegisterStyle(vsFlat, Style<TZpStyleFlat>(), false);
    Theme.RegisterStyle(vsAppModuleList, Style<TZpStyleAppModuleList>(), false);
    Theme.RegisterStyle(vsAppISMenu, Style<TZpStyleAppISMenu>(), false);
    Theme.RegisterStyle(vsWindows, Style<TZpStyleWindows>(), false);
    Theme.RegisterStyle(vsDialogTitle, Style<TZpStyleDialogTitle>(), false);
    Theme.RegisterStyle(vsDialogContent, Style<TZpStyleDialogContent>(), false);
    Theme.RegisterStyle(vsDialogButtons, Style<TZpStyleDialogButtons>(), false);
    Theme.RegisterStyle(vsAppDlgCaptionInactive, Style<TZpStyleAppInactiveDlgCaption>(), false);
    Theme.RegisterStyle(vsAppDlgLogin, Style<TZpStyleAppLoginDlg>(), false);
}

} // namespace

TZpThemeBasic::TZpThemeBasic()
{
    RegisterBasicStyles(*this);
}

TZpThemeWindows::TZpThemeWindows()
{
    // Takes the same set as TZpThemeBasic, with the basic style as default here too.
    RegisterBasicStyles(*this);
}

TZpThemeProduction::TZpThemeProduction()
{
    // Fills the two visual styles that RegisterBasicStyles leaves out, so the two cannot clash;
    // RegisterStyle throws on a visual style already taken. Neither becomes the default.
    RegisterStyle(vsAppDlgCaptionActive, Style<TZpStyleAppActiveDlgCaptionProduction>(), false);
    RegisterStyle(vsModuleFrame, Style<TZpStyleModuleFrameProduction>(), false);
}

TZpThemeTesting::TZpThemeTesting()
{
    RegisterStyle(vsAppDlgCaptionActive, Style<TZpStyleAppActiveDlgCaptionTesting>(), false);
    RegisterStyle(vsModuleFrame, Style<TZpStyleModuleFrameTesting>(), false);
}

TZpThemeDeveloper::TZpThemeDeveloper()
{
    RegisterStyle(vsAppDlgCaptionActive, Style<TZpStyleAppActiveDlgCaptionDeveloper>(), false);
    RegisterStyle(vsModuleFrame, Style<TZpStyleModuleFrameDeveloper>(), false);
}

TZpThemeDeveloperB::TZpThemeDeveloperB()
{
    // Like the three themes above, this one must name its own pair of styles: a mixed pair would
    // compile and give the caption and the module frame the looks of different themes.
    RegisterStyle(vsAppDlgCaptionActive, Style<TZpStyleAppActiveDlgCaptionDeveloperB>(), false);
    RegisterStyle(vsModuleFrame, Style<TZpStyleModuleFrameDeveloperB>(), false);
}
