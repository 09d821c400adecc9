/*
 * Declares painters that measure and draw one kind of control each, and the styles and themes
 * above them. A painter answers size questions through small virtual getters and draws through
 * DrawBody, or through DrawControlIcon in the case of check and radio marks. Variants mostly keep
 * the inherited drawing and replace the sheet name, a spacing or a colour, so a change to a base
 * painter reaches its descendants. The painters also inherit their constructors, so a field added
 * to one needs its own initialiser. Styles and themes add just a constructor to their bases.
 */
#pragma once
// The package's look: the painters of image buttons, timer buttons, tab strips, tabs, check
// boxes, radio buttons and panels with their PNG sheets, the styles that map control classes to
// them and the themes that assemble the styles. The core's default theme is TZpThemeBasic; the
// Production, Testing, Developer and DeveloperB themes add the coloured dialog-caption and
// module-frame panels.
#include "package/visual/ZpStyle.h"
#include "package/visual/ZpStyleComponent.h"

// Sheet resources (Qt resources ":/zephro29/<name>" of the package).
inline constexpr const char *cZpStyleButton = "ZPSTYLE_BUTTON";
// Named by the flat button, the flat timer button and the flat tab alike, so an edited cell in
// this sheet shows in all three.
inline constexpr const char *cZpStyleButtonFlat = "ZPSTYLE_BUTTON_FLAT";
inline constexpr const char *cZpStyleButtonAppModuleList = "ZPSTYLE_BUTTON_APPMODULELIST";
inline constexpr const char *cZpStyleButtonAppISMenu = "ZPSTYLE_BUTTON_APPISMENU";
// The basic strip and the basic tab both name this sheet, as the Windows strip and tab both name
// the next one; a strip and its tabs should be switched to another sheet together.
inline constexpr const char *cZpStyleTabs = "ZPSTYLE_TABS";
inline constexpr const char *cZpStyleTabsWindows = "ZPSTYLE_TABS_WINDOWS";
inline constexpr const char *cZpStyleRadioCheckSmall = "ZPSTYLE_RADIOCHECK_SMALL";

// Image of the drop-down arrow in the core's 16-pixel list.
inline constexpr int cZpDropDownArrowImage = 359;

// ---------------------------------------------------------------- buttons

class TZpStyleComponentButtonBasic : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentButtonBasic)
public:
    using TZpStyleComponent::TZpStyleComponent;

    void DrawBody() override;
    TRect GetFocusRect() override;
    int GetSXa() override { return 3; }
    int GetSXc() override;
    // The margin grows from 2 to 5 pixels when focus can be visible, which leaves three more
    // pixels on this side for the focus rectangle. GetSX3, GetSY1 and GetSY3 follow the same rule,
    // so change the four together or the content moves off centre.
    int GetSX1() override { return GetIsFocusAnytimeVisible() ? 5 : 2; }
    // The right side adds GetSXc() to the plain margin. If that gives 16, the result is 21 with
    // visible focus and 18 without, while the left side stays at 5 or 2.
    int GetSX3() override { return GetSXc() + (GetIsFocusAnytimeVisible() ? 5 : 2); }
    int GetSY1() override { return GetIsFocusAnytimeVisible() ? 5 : 2; }
    int GetSY3() override { return GetIsFocusAnytimeVisible() ? 5 : 2; }

    // Virtual so that a variant can repaint itself from another sheet. Such a sheet has to keep
    // the cell layout that CalcOffset expects, since CalcOffset is not virtual and serves the
    // variants too.
    virtual QString GetStylePNGResourceName() { return QString::fromLatin1(cZpStyleButton); }
    // The second argument is a non-const reference: an override may change the caller's variable,
    // so don't pass a value that is still needed afterwards.
    virtual void PaintPart(TZpStyleComponentParts Parts, int &wa);
    // Declared sample width of the face; only the timer buttons paint with it.
    virtual int GetVSX2() { return 3; }
    // The x of the cell for the state (and tells the core whether the mouse is inside).
    int CalcOffset(TZpStyleComponentParts Parts);

protected:
    // Width of the 16-pixel core images; 0 without that list.
    int DropDownImageWidth();
};

// Replaces the part painting of the plain button and keeps its state cells, sheet and sizes unless
// overridden below. The themed timer buttons derive from here, not from their plain counterparts,
// so that they get this PaintPart.
class TZpStyleComponentTimerButtonBasic : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentTimerButtonBasic)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    void PaintPart(TZpStyleComponentParts Parts, int &wa) override;
    // The sample of the face is 11 pixels wide here instead of 3, and the themed timer buttons
    // inherit this value.
    int GetVSX2() override { return 11; }
    TRect GetClientRectFor(const TRect &PaintRect) override;
    // With this false the inherited getters take their smaller branch: GetSX1, GetSY1 and GetSY3
    // give 2, and GetSX3 gives GetSXc() + 2.
    bool GetIsFocusAnytimeVisible() override { return false; }
};

class TZpStyleComponentButtonFlat : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentButtonFlat)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonFlat); }
    // The sheet's normal and disabled cells are empty, so the client area has to keep its alpha
    // for the background to show through.
    bool ClientRectIsTransparent() override { return true; }
};

// Repeats the two overrides of the flat button, because it descends from the timer painter and
// can't inherit them. Keep both classes in step when the flat look changes.
class TZpStyleComponentTimerButtonFlat : public TZpStyleComponentTimerButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentTimerButtonFlat)
public:
    using TZpStyleComponentTimerButtonBasic::TZpStyleComponentTimerButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonFlat); }
    bool ClientRectIsTransparent() override { return true; }
};

// Inherits the client-area handling of the basic button; unlike the flat painters it doesn't ask
// for a transparent one.
class TZpStyleComponentButtonAppModuleList : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentButtonAppModuleList)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonAppModuleList); }
    int GetVSX2() override { return 56; }
};

// Shares the sheet with the module-list button but not its sample width: GetVSX2 comes from the
// timer base and is 11 here, not 56.
class TZpStyleComponentTimerButtonAppModuleList : public TZpStyleComponentTimerButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentTimerButtonAppModuleList)
public:
    using TZpStyleComponentTimerButtonBasic::TZpStyleComponentTimerButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonAppModuleList); }
};

class TZpStyleComponentButtonAppISMenu : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentButtonAppISMenu)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonAppISMenu); }
    int GetVSX2() override { return 56; }
};

// Built like the module-list timer button: the sheet name is its sole difference from the basic
// timer button, so the width 11 and the hidden focus still apply.
class TZpStyleComponentTimerButtonAppISMenu : public TZpStyleComponentTimerButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentTimerButtonAppISMenu)
public:
    using TZpStyleComponentTimerButtonBasic::TZpStyleComponentTimerButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonAppISMenu); }
};

// ---------------------------------------------------------------- tab strips

class TZpStyleComponentCoolTabsBasic : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentCoolTabsBasic)
public:
    using TZpStyleComponent::TZpStyleComponent;
    bool ClientRectIsTransparent() override { return true; }
    // The strip's base line along its bottom.
    void DrawBody() override;
    virtual QString GetStylePNGResourceName() { return QString::fromLatin1(cZpStyleTabs); }
};

// Draws its own base line but inherits the transparent client area, so the background still shows
// around the tabs.
class TZpStyleComponentCoolTabsWindows : public TZpStyleComponentCoolTabsBasic
{
    ZP_CLASSNAME(TZpStyleComponentCoolTabsWindows)
public:
    using TZpStyleComponentCoolTabsBasic::TZpStyleComponentCoolTabsBasic;
    void DrawBody() override;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleTabsWindows); }
};

// Strips without a base line.
class TZpStyleComponentCoolTabsFlat : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentCoolTabsFlat)
public:
    using TZpStyleComponent::TZpStyleComponent;
    // Deliberately empty: this overrides the base drawing so that no line appears. The class
    // descends straight from TZpStyleComponent and so has neither the sheet name nor the
    // transparency override of the basic strip.
    void DrawBody() override {}
};

// Kept as a class of its own, though its body equals that of the flat strip, so that a style can
// name it and it can change separately.
class TZpStyleComponentCoolTabsAppModuleList : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentCoolTabsAppModuleList)
public:
    using TZpStyleComponent::TZpStyleComponent;
    void DrawBody() override {}
};

class TZpStyleComponentCoolTabsAppISMenu : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentCoolTabsAppISMenu)
public:
    using TZpStyleComponent::TZpStyleComponent;
    void DrawBody() override {}
};

// ---------------------------------------------------------------- tabs

class TZpStyleComponentCTabBasic : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentCTabBasic)
public:
    using TZpStyleComponent::TZpStyleComponent;

    void DrawBody() override;
    TRect GetFocusRect() override;
    int GetSXa() override { return 3; }
    // The side margin is the frame width plus room for the focus: 3 + 3 = 6 with visible focus, 3
    // + 1 = 4 without. GetSX1F is virtual, so a descendant with a wider frame can change that part
    // alone.
    int GetSX1() override { return GetSX1F() + (GetIsFocusAnytimeVisible() ? 3 : 1); }
    int GetSX3() override { return GetSX3F() + (GetIsFocusAnytimeVisible() ? 3 : 1); }
    // The top margin is two pixels larger than the bottom one in both cases, 7 against 5 and 5
    // against 3, so the content sits slightly low in the tab.
    int GetSY1() override { return GetIsFocusAnytimeVisible() ? 7 : 5; }
    int GetSY3() override { return GetIsFocusAnytimeVisible() ? 5 : 3; }
    // A negative spacing lets neighbouring tabs overlap by one pixel. Code that adds up tab
    // positions must therefore accept values below zero.
    int GetHSpacing() override { return -1; }
    int GetVSpacing() override { return 0; }

    virtual QString GetStylePNGResourceName() { return QString::fromLatin1(cZpStyleTabs); }
    // The x of the cell for the state (and tells the core whether the mouse is inside).
    virtual int CalcOffset(TZpStyleComponentParts Parts);
    // Frame of the focus rectangle, left and right.
    virtual int GetSX1F() { return 3; }
    virtual int GetSX3F() { return 3; }

protected:
    // The state's cell among the eight of the sheet (0 pressed ... 7 not visible).
    int CellOfState(TZpStyleComponentParts Parts);
};

class TZpStyleComponentCTabWindows : public TZpStyleComponentCTabBasic
{
    ZP_CLASSNAME(TZpStyleComponentCTabWindows)
public:
    using TZpStyleComponentCTabBasic::TZpStyleComponentCTabBasic;

    void DrawBody() override;
    TRect GetFocusRect() override;
    // Same scheme as the basic tab with other numbers: 13 + 2 = 15 with visible focus and 13
    // without. The override is needed because the base would add 3 or 1.
    int GetSX1() override { return GetSX1F() + (GetIsFocusAnytimeVisible() ? 2 : 0); }
    int GetSX3() override { return GetSX3F() + (GetIsFocusAnytimeVisible() ? 2 : 0); }
    int GetSY1() override { return GetIsFocusAnytimeVisible() ? 8 : 6; }
    int GetSY3() override { return GetIsFocusAnytimeVisible() ? 5 : 3; }
    // Neighbours overlap by 15 pixels, slightly more than the 13-pixel frame on each side. Change
    // this value together with GetSX1F and GetSX3F, or the content of one tab may run under the
    // next.
    int GetHSpacing() override { return -15; }
    int GetVSpacing() override { return 2; }
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleTabsWindows); }
    // Can change just where a state's cell lies in the sheet. The state numbering itself stays
    // common to the tab painters, as CellOfState is not virtual.
    int CalcOffset(TZpStyleComponentParts Parts) override;
    int GetSX1F() override { return 13; }
    int GetSX3F() override { return 13; }
};

// Tabs painted as buttons.
class TZpStyleComponentCTabFlat : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentCTabFlat)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonFlat); }
    // Its normal and disabled cells are empty: like the flat button it keeps the client area's
    // alpha, so that a tab painted without a colour lets the strip show instead of turning black.
    bool ClientRectIsTransparent() override { return true; }
    // Tabs standing apart as buttons need a positive gap, in contrast to the overlapping tabs of
    // the CTabBasic family.
    int GetHSpacing() override { return 2; }
    int GetVSpacing() override { return 2; }
};

// Descends from the button painter, so the button's margins, focus rectangle and CalcOffset apply
// and nothing from CTabBasic does. It takes the spacing of the flat tab but not its transparent
// client area.
class TZpStyleComponentCTabAppModuleList : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentCTabAppModuleList)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonAppModuleList); }
    int GetVSX2() override { return 56; }
    int GetHSpacing() override { return 2; }
    int GetVSpacing() override { return 2; }
};

class TZpStyleComponentCTabAppISMenu : public TZpStyleComponentButtonBasic
{
    ZP_CLASSNAME(TZpStyleComponentCTabAppISMenu)
public:
    using TZpStyleComponentButtonBasic::TZpStyleComponentButtonBasic;
    QString GetStylePNGResourceName() override { return QString::fromLatin1(cZpStyleButtonAppISMenu); }
    int GetVSX2() override { return 56; }
    int GetHSpacing() override { return 2; }
    int GetVSpacing() override { return 2; }
};

// ---------------------------------------------------------------- check boxes and radio buttons

// What check boxes and radio buttons share: they differ only in the row of their marks.
class TZpStyleComponentRadioCheckBase : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentRadioCheckBase)
public:
    using TZpStyleComponent::TZpStyleComponent;

    bool ClientRectIsTransparent() override { return true; }
    // Empty because the mark is the whole picture and is drawn by DrawControlIcon.
    void DrawBody() override {}
    void DrawControlIcon() override;
    TRect GetControlIconRect() override;
    TRect GetClientRectFor(const TRect &PaintRect) override;
    // Returns a stored rectangle and computes nothing, so FControlFocusRect1 must be up to date
    // before the focus is asked for. GetFocusRect2 has the same condition for its own field.
    TRect GetFocusRect() override { return FControlFocusRect1; }
    TRect GetFocusRect2() override { return FControlFocusRect2; }

    // The side of the mark at the control's DPI (13 pixels at 96 DPI).
    int MarkSize();
    // Cells of the sheet (x), -1 for none.
    int CalcOffsetForBck();
    // Test the result of this and its two sisters before handing it to PaintIcon: -1 means that
    // nothing is to be drawn and is no valid x in the sheet.
    int CalcOffsetForFrg();
    int CalcOffsetForState();
    // Draws the 13 x 13 cell at SrcX of the mark row stretched to the mark size at (X, Y).
    void PaintIcon(int SrcX, int X, int Y);

protected:
    // Row of the marks in the sheet.
    virtual int MarkRow() = 0;
};

class TZpStyleComponentCheckBoxBasic : public TZpStyleComponentRadioCheckBase
{
    ZP_CLASSNAME(TZpStyleComponentCheckBoxBasic)
public:
    using TZpStyleComponentRadioCheckBase::TZpStyleComponentRadioCheckBase;

protected:
    // The check marks take the top row. With cells 13 pixels high they cover y 0 to 12.
    int MarkRow() override { return 0; }
};

class TZpStyleComponentRadioButtonBasic : public TZpStyleComponentRadioCheckBase
{
    ZP_CLASSNAME(TZpStyleComponentRadioButtonBasic)
public:
    using TZpStyleComponentRadioCheckBase::TZpStyleComponentRadioCheckBase;

protected:
    // The radio marks begin at y 16 and end at y 28, which leaves three unused pixel rows below
    // the check marks.
    int MarkRow() override { return 16; }
};

// ---------------------------------------------------------------- panels

class TZpStyleComponentPanelBasic : public TZpStyleComponent
{
    ZP_CLASSNAME(TZpStyleComponentPanelBasic)
public:
    using TZpStyleComponent::TZpStyleComponent;
    // Descendants made by the macro below don't override this; they reach the drawing through
    // BodyColor alone.
    void DrawBody() override;
    // Fills the paint rectangle with the painter's colour, which the panel takes afterwards.
    virtual void DrawMyBody();

protected:
    // The default is a neutral grey. Being virtual, it lets one drawing routine serve panels of
    // every colour.
    virtual TColor BodyColor() const { return TColor(0xF0F0F0); }
};

// Makes a panel painter that differs from the basic one in its colour and class name. The body
// ends without a semicolon, which each use supplies, and the macro is undefined after the list so
// that it can't leak into files that include this header.
#define ZP_PANEL_PAINTER(Name, Colour)                                                                       \
    class Name : public TZpStyleComponentPanelBasic                                                           \
    {                                                                                                         \
        ZP_CLASSNAME(Name)                                                                                    \
    public:                                                                                                   \
        using TZpStyleComponentPanelBasic::TZpStyleComponentPanelBasic;                                       \
                                                                                                              \
    protected:                                                                                                \
        TColor BodyColor() const override { return TColor(Colour); }                                         \
    }

// The three white painters are equal in looks but distinct as types, so one can be recoloured
// without touching the others.
ZP_PANEL_PAINTER(TZpStyleComponentPanelDialogTitle, 0xFFFFFF);
ZP_PANEL_PAINTER(TZpStyleComponentPanelAppInactiveDlgCaption, 0xFFFFFF);
ZP_PANEL_PAINTER(TZpStyleComponentPanelAppLoginDlg, 0xFFFFFF);
// Caption and module frame come in pairs with one colour per theme. Change both entries of a pair,
// or the dialog captions and module frames of that theme no longer match.
ZP_PANEL_PAINTER(TZpStyleComponentPanelAppActiveDlgCaptionProduction, 0xF3E4C4);
ZP_PANEL_PAINTER(TZpStyleComponentPanelModuleFrameProduction, 0xF3E4C4);
ZP_PANEL_PAINTER(TZpStyleComponentPanelAppActiveDlgCaptionTesting, 0xCCE4C3);
ZP_PANEL_PAINTER(TZpStyleComponentPanelModuleFrameTesting, 0xCCE4C3);
ZP_PANEL_PAINTER(TZpStyleComponentPanelAppActiveDlgCaptionDeveloper, 0xE4C8D8);
ZP_PANEL_PAINTER(TZpStyleComponentPanelModuleFrameDeveloper, 0xE4C8D8);
ZP_PANEL_PAINTER(TZpStyleComponentPanelAppActiveDlgCaptionDeveloperB, 0xDEBDFF);
ZP_PANEL_PAINTER(TZpStyleComponentPanelModuleFrameDeveloperB, 0xDEBDFF);

#undef ZP_PANEL_PAINTER

// ---------------------------------------------------------------- styles

#define ZP_STYLE_CLASS(Name)                                                                                 \
    class Name : public TZpStyle                                                                              \
    {                                                                                                         \
        ZP_CLASSNAME(Name)                                                                                    \
    public:                                                                                                   \
        Name();                                                                                               \
    }

// Each entry declares a class with a default constructor only, so a new entry also needs that
// constructor defined, or the program won't link once the style is created.
ZP_STYLE_CLASS(TZpStyleBasic);
ZP_STYLE_CLASS(TZpStyleFlat);
ZP_STYLE_CLASS(TZpStyleAppModuleList);
ZP_STYLE_CLASS(TZpStyleAppISMenu);
ZP_STYLE_CLASS(TZpStyleWindows);
ZP_STYLE_CLASS(TZpStyleDialogTitle);
ZP_STYLE_CLASS(TZpStyleDialogContent);
ZP_STYLE_CLASS(TZpStyleDialogButtons);
ZP_STYLE_CLASS(TZpStyleAppInactiveDlgCaption);
ZP_STYLE_CLASS(TZpStyleAppLoginDlg);
ZP_STYLE_CLASS(TZpStyleAppActiveDlgCaptionProduction);
ZP_STYLE_CLASS(TZpStyleAppActiveDlgCaptionTesting);
ZP_STYLE_CLASS(TZpStyleAppActiveDlgCaptionDeveloper);
ZP_STYLE_CLASS(TZpStyleAppActiveDlgCaptionDeveloperB);
ZP_STYLE_CLASS(TZpStyleModuleFrameProduction);
ZP_STYLE_CLASS(TZpStyleModuleFrameTesting);
ZP_STYLE_CLASS(TZpStyleModuleFrameDeveloper);
ZP_STYLE_CLASS(TZpStyleModuleFrameDeveloperB);

#undef ZP_STYLE_CLASS

// ---------------------------------------------------------------- themes

class TZpThemeBasic : public TZpTheme
{
    ZP_CLASSNAME(TZpThemeBasic)
public:
    TZpThemeBasic();
};

// The same registrations as the Basic theme.
class TZpThemeWindows : public TZpTheme
{
    ZP_CLASSNAME(TZpThemeWindows)
public:
    // Descends from TZpTheme and not from the Basic theme, so it must make its registrations
    // itself. One added to the Basic constructor has to be repeated here.
    TZpThemeWindows();
};

// Because the base is TZpThemeBasic, its constructor has already run when the body of the derived
// one starts, so these themes begin with the basic registrations and need to add only their own.
#define ZP_THEME_CLASS(Name)                                                                                 \
    class Name : public TZpThemeBasic                                                                         \
    {                                                                                                         \
        ZP_CLASSNAME(Name)                                                                                    \
    public:                                                                                                   \
        Name();                                                                                               \
    }

ZP_THEME_CLASS(TZpThemeProduction);
ZP_THEME_CLASS(TZpThemeTesting);
ZP_THEME_CLASS(TZpThemeDeveloper);
ZP_THEME_CLASS(TZpThemeDeveloperB);

#undef ZP_THEME_CLASS
