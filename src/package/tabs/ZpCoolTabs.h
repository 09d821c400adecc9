#pragma once
// The owner-drawn tab strip. TZpCoolTabs shows the tabs of its TZpCTabs collection along one
// edge, on one scrolling line or on several lines; each tab carries a rich-text caption, an image
// and a close icon, and is painted by the active theme's style components (turned with the
// strip's edge). The strip selects on release, asks its owner to close a tab through
// OnRightIconClick, scrolls by buttons and wheel, and lists its tabs in a popup menu.
// TZpCoolTabControl is the strip bound to a page container: tab i shows page i, and the pages
// follow the tabs.
// Items: ZpCoolTabsItems.cpp; properties and selection: ZpCoolTabs.cpp; layout and scrolling:
// ZpCoolTabsLayout.cpp; painting: ZpCoolTabsPaint.cpp; mouse and keys: ZpCoolTabsMouse.cpp; the
// page-bound strip: ZpCoolTabControl.cpp.
#include "package/dataset/Cool_Types.h"
#include "package/visual/ZpDataControl.h"
#include "package/visual/ZpFormSeams.h"
#include "package/visual/ZpUDef.h"
#include "platform/Collections.h"
#include "platform/Sets.h"
#include "platform/Variants.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TZpCoolPages;
class TZpCoolTabs;
class TZpPopupMenu;
class TZpStyleComponent;

enum TTabPosition { ctpTop, ctpBottom, ctpLeft, ctpRight };
enum TCTOption { ctoShowRightIcon, ctoMultiLine, ctoAutoResize, ctoRaggedRight, ctoShowTabButton, ctoCallOnChange,
    ctoBtnSelect };
using TCTOptions = TSet<TCTOption>;
enum TCButState { ctbNone, ctbCross, ctbTab };
enum TMakeTabVisibleMode { mvmUpdateInfo, mvmMakeVisible, mvmUpdateOffsetWithNoRelativeMove, mvmCheckupOffset,
    mvmMakeVisibleWithReset };

using TCoolResizeEvent = std::function<void(TObject *Sender)>;
using TFocusChangeEvent = std::function<void(TObject *Sender, bool FocusIn)>;
using TCoolCrossEvent = std::function<void(TObject *Sender, int OldPageindex, int NewPageIndex)>;
using TCoolChangeEvent = TZpCoolTabsChangeEvent;
using TCoolCanChangeEvent = TZpCoolTabsCanChangeEvent;
using TDeleteSelectedPageEvent = std::function<void(TObject *Sender, int DeletedPageIndex, int &NewPageIndex)>;

// Shared by every strip of the process; a strip that rescales sets them for its resolution.
extern int cScrollButtonWidth;
extern int cPeekPixels;
extern int cMaxSpaceAfter;

// The close icon's hit rectangle in a tab of rectangle Tab (strip coordinates) for the strip's
// edge and the icon's place; SX1, SX3, SY1, SY3 are the tab's frame edges in its upright frame
// and Cw × Ch the icon's size upright.
TRect CoolTabCrossRect(TTabPosition Position, TZpButtonLayout Layout, const TRect &Tab, int SX1, int SX3, int SY1,
    int SY3, int Cw, int Ch);

// ---------------------------------------------------------------------------------------------

class TZpCTab : public TZpCollectionItem
{
    ZP_CLASSNAME(TZpCTab)
public:
    // Joins Collection at Index (-1: last) once its own fields are set.
    explicit TZpCTab(TCollection *Collection, int Index = -1);
    ~TZpCTab() override;

    QString Caption() const;
    void SetCaption(const QString &Value);
    TZpCaptionedComponentCaption *CaptionInfo() const { return FCaptionInfo.get(); }
    void SetCaptionInfo(TZpCaptionedComponentCaption *Value);
    const TZpHintString &Hint() const { return FHint; }
    void SetHint(const TZpHintString &Value) { FHint = Value; }
    int Tag() const { return FTag; }
    void SetTag(int Value) { FTag = Value; }
    const Variant &TabID() const { return FTabID; }
    void SetTabID(const Variant &Value) { FTabID = Value; }
    TObject *DataObject() const { return FDataObject; }
    void SetDataObject(TObject *Value) { FDataObject = Value; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool ShowRightIco() const { return FShowRightIco; }
    void SetShowRightIco(bool Value);
    TZpImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TZpImageIndex Value);
    TZpButtonLayout ImageAlign() const { return FImageAlign; }
    void SetImageAlign(TZpButtonLayout Value);

    // Layout results.
    const TRect &TabRect() const { return FTabRect; }
    void SetTabRect(const TRect &Value) { FTabRect = Value; }
    const TRect &CrossRect() const { return FCrossRect; }
    void SetCrossRect(const TRect &Value) { FCrossRect = Value; }
    int TabLine() const { return FTabLine; }
    void SetTabLine(int Value) { FTabLine = Value; }
    bool LastOnLine() const { return FLastOnLine; }
    void SetLastOnLine(bool Value) { FLastOnLine = Value; }

    // Validity of the bound page (the page-bound strip fills them).
    bool IndicatorRequiredValue() const { return FIndicatorRequiredValue; }
    void SetIndicatorRequiredValue(bool Value) { FIndicatorRequiredValue = Value; }
    bool IndicatorCheckingValue() const { return FIndicatorCheckingValue; }
    void SetIndicatorCheckingValue(bool Value) { FIndicatorCheckingValue = Value; }
    bool IndicatorIsValid() const { return FIndicatorIsValid; }
    void SetIndicatorIsValid(bool Value) { FIndicatorIsValid = Value; }

    bool TabVisible() const { return FVisible; }
    // The tab's start and end along the strip.
    int GetAsLeft() const;
    int GetAsRight() const;
    // Moves the item; the strip hears of it through TabWasMoved.
    void SetIndex(int Value);

    // The strip of the collection, nullptr without one.
    TZpCoolTabs *TabControl() const;
    // The painter of this tab prepared as the strip paints (Canvas given) or measures it; nullptr
    // when the theme has none. The caller frees it.
    TZpStyleComponent *GetPreparedStyleComponent(TCanvas *Canvas, TPoint MousePosOnScreen, TPoint MousePosInClient);

protected:
    QString GetDisplayName() const override;
    void AssignTo(TPersistent *Dest) override;

private:
    friend class TZpCoolTabs;
    friend class TZpCTabs;
    // What the tab's painter measured at the last layout and everything the measure depends on:
    // a layout measures again only when one of them changed.
    struct TMeasured
    {
        QString Caption;
        TZpImageIndex Image = -1, Cross = -1;
        TZpButtonLayout ImageAlign = blGlyphLeft, CrossAlign = blGlyphLeft;
        TCoreImageListType ImageList = ilt16;
        int Font = 0;
        bool Bold = false;
        int CaptionOptions = 0;
        const void *Theme = nullptr;
        const void *DPI = nullptr;
        QString Style;
        bool Valid = false;
        int Len = 0, SY = 0, HS = 0, VS = 0, SX1 = 0, SX3 = 0, SY1 = 0, SY3 = 0, CaptionH = 0;
        bool SameAs(const TMeasured &O) const
        {
            return Valid && Caption == O.Caption && Image == O.Image && Cross == O.Cross &&
                ImageAlign == O.ImageAlign && CrossAlign == O.CrossAlign && ImageList == O.ImageList && Font == O.Font &&
                Bold == O.Bold && CaptionOptions == O.CaptionOptions && Theme == O.Theme && DPI == O.DPI &&
                Style == O.Style;
        }
    };
    TMeasured FMeasured;
    void Update();
    void EvUpdateFont(QString &FontName, std::int32_t &FontHeight, TColor &FontColor, TFontStyles &FontStyle);

    std::unique_ptr<TZpCaptionedComponentCaption> FCaptionInfo;
    TZpHintString FHint;
    int FTag = 0;
    Variant FTabID;
    bool FEnabled = true;
    bool FVisible = true;
    bool FShowRightIco = true;
    TZpImageIndex FImageIndex = -1;
    TZpButtonLayout FImageAlign = blGlyphLeft;
    TRect FTabRect;
    int FTabLine = -1;
    TRect FCrossRect;
    bool FLastOnLine = false;
    TObject *FDataObject = nullptr;
    bool FIndicatorRequiredValue = false;
    bool FIndicatorCheckingValue = false;
    bool FIndicatorIsValid = true;
};

class TZpCTabs : public TOwnedCollection
{
    ZP_CLASSNAME(TZpCTabs)
public:
    explicit TZpCTabs(TZpCoolTabs *TabControl);
    ~TZpCTabs() override;

    TZpCoolTabs *TabControl() const { return FTabControl; }
    TZpCTab *Items(int Index) const;
    // Assigns Value into the item, then repaints the strip.
    void SetItem(int Index, TZpCTab *Value);
    TZpCTab *Add(const QString &Caption);
    TZpCTab *Insert(const QString &Caption, int Index);
    // An index outside the collection does nothing.
    void Delete(int Index);
    void DeleteItemID(int ID) { Delete(GetItemIDIndex(ID)); }
    int GetItemIDIndex(int ID) const;
    // The strip lays out again and repaints, whatever the item; a given item is measured anew.
    void Update(TCollectionItem *Item) override;

protected:
    // A collection of another item class (the task bar's).
    TZpCTabs(TZpCoolTabs *TabControl, TItemFactory ItemClass);
    // A new item of the collection's class at Index (-1: last).
    virtual TZpCTab *NewTab(int Index) { return new TZpCTab(this, Index); }
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    friend class TZpCoolTabs;
    TZpCoolTabs *FTabControl;
};

// ---------------------------------------------------------------------------------------------

class TZpCoolTabs : public TZpControlWithReadOnlyWithCanvas, public IZpCoolTabs, public IZpTransparentRecoloring
{
    ZP_CLASSNAME(TZpCoolTabs)
public:
    explicit TZpCoolTabs(TComponent *AOwner);
    ~TZpCoolTabs() override;

    TZpCTabs *Tabs() const { return FTabs.get(); }
    void SetTabs(TZpCTabs *Value);
    int MinTabWidth() const { return FMinTabWidth; }
    void SetMinTabWidth(int Value);
    int MaxTabWidth() const { return FMaxTabWidth; }
    void SetMaxTabWidth(int Value);
    int MinTabHeight() const { return FMinTabHeight; }
    void SetMinTabHeight(int Value);
    int MaxTabHeight() const { return FMaxTabHeight; }
    void SetMaxTabHeight(int Value);
    int RightSpace() const { return FRightSpace; }
    void SetRightSpace(int Value);
    TZpButtonLayout RightIcon_Position() const { return FRightIcon_Position; }
    void SetRightIcon_Position(TZpButtonLayout Value);
    TTabPosition TabPosition() const { return FTabPosition; }
    void SetTabPosition(TTabPosition Value);
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    int ImageIndex_RightIcon() const { return FIconIndexRightIcon; }
    void SetImageIndex_RightIcon(int Value);
    TCTOptions Options() const { return FOptions; }
    virtual void SetOptions(TCTOptions Value);
    bool Transparent() const { return Color() == TColor(0x1FFFFFFF); }
    void SetTransparent(bool Value);
    bool ErrorIndicationEnabled() const { return FErrorIndicationEnabled; }
    void SetErrorIndicationEnabled(bool Value);
    // The strip's own hint flag; writing also sets the control's standard hint switch.
    bool CoolTabsShowHint() const { return FCooltabsShowHint; }
    void SetCoolTabsShowHint(bool Value);
    QString PopUpMenuTitleText() const { return FTxt; }
    void SetPopUpMenuTitleText(const QString &Value) { FTxt = Value; }
    TZpPopupMenu *PopUpMenu() const { return FPopUp.get(); }

    // Selection.
    int SelectedTabIndex() const override { return FSelectedTabIndex; }
    void SetSelectedTabIndex(int N);
    void SetSelTabIndexWithNoEvent(int N) override;
    Variant GetSelectedTabID() const override;
    void SetSelectedTabID(const Variant &V);
    void SetTabVisibility(const Variant &TabID, bool Visible);
    bool IsTabVisibleByIndex(int Index) const;
    int GetNextVisTabIndex(int Start, bool OnlyEnabled) const;
    int GetPrevVisTabIndex(int Start, bool OnlyEnabled) const;
    int GetFirstVisTabIndex(bool OnlyEnabled) const;
    int GetLastVisTabIndex(bool OnlyEnabled) const;
    void SelectFirstTab();
    void SelectLastTab();
    void SelectNextTab();
    void SelectPrevTab();

    // Layout and scrolling.
    void TabUpdate();
    void ZoomTabLine(int Line);
    virtual int DoAutoResize(TTabPosition Position);
    int GetLimit(int TabIndex, int &HSpacing, bool IgnoreButtonsDelta);
    void AdjustButtonPos();
    bool SelectedTabIsUnderButtons();
    void MakeTabVisible(int TabIndex, TMakeTabVisibleMode Mode);
    void ShowNextTab();
    void ShowPrevTab();

    // Painting and the user.
    void PaintTab(TBitmap32 *BufferBMP, int TabIndex, TPoint MousePosOnScreen, TPoint MousePosInClient);
    void PaintButtons(TCanvas *ACanvas);
    TZpStyleComponent *GetPreparedStyleComponent(TCanvas *ACanvas, TPoint MousePosOnScreen, TPoint MousePosInClient);
    bool InBtnPrev(int X, int Y) const;
    bool InBtnNext(int X, int Y) const;
    bool InBtnTab(int X, int Y) const;
    void GetTabIndexAndCrossHit(int X, int Y, int &TabIndex, bool &IsCross);
    void UpdatePopUpmenu();
    void PopUpMenuClick(TObject *Sender);

    // Layout state (read by the page-bound strip, the task bar and tests).
    int TabsOffset() const { return FTabsOffset; }
    void SetTabsOffset(int Value) { FTabsOffset = Value; }
    int RelOffset() const { return FRelOffset; }
    int ButtonsDelta() const { return FButtonsDelta; }
    int LinesCount() const { return FLinesCount; }
    int FirstPartialVisibleTab() const { return FFirstPartialVisibleTab; }
    int FirstWholeVisibleTab() const { return FFirstWholeVisibleTab; }
    int LastWholeVisibleTab() const { return FLastWholeVisibleTab; }
    int LastPartialVisibleTab() const { return FLastPartialVisibleTab; }
    bool BtnPrevVisible() const { return FBtnPrevVisible; }
    bool BtnNextVisible() const { return FBtnNextVisible; }
    bool BtnTabVisible() const { return FBtnTabVisible; }
    const TRect &BtnPrevRect() const { return FBtnPrevRect; }
    const TRect &BtnNextRect() const { return FBtnNextRect; }
    const TRect &BtnTabRect() const { return FBtnTabRect; }
    bool BtnPrevDwn() const { return FBtnPrevDwn; }
    bool BtnNextDwn() const { return FBtnNextDwn; }
    bool BtnTabsDwn() const { return FBtnTabsDwn; }
    void SetButtonsDown(bool Prev, bool Next, bool Tabs);
    TCButState ButState() const { return FButState; }
    int ButIndex() const { return FButIndex; }
    const QString &HotURL() const { return FHotURL; }
    bool Updating() const { return FUpdating; }

    // The frame's settings routines (IZpCoolTabs) and recolouring.
    int TabCount() const override;
    Variant TabID(int Index) const override;
    bool TabVisible(int Index) const override { return IsTabVisibleByIndex(Index); }
    TZpCoolTabsCanChangeEvent CoolTabsOnCanChangePage() const override { return OnCanChangePage; }
    TZpCoolTabsChangeEvent CoolTabsOnChangeActivePage() const override { return OnChangeActivePage; }
    TZpCoolTabsChangeEvent CoolTabsAfterChangePage() const override { return AfterChangePage; }
    bool RecoloringTransparent() const override { return Transparent(); }

    // What the task bar does otherwise: no scroll or list buttons, lines kept in their order, the
    // close icon's rectangle, the width its tabs' painters take for the parent's.
    virtual bool HasButtons() const { return true; }
    virtual bool KeepsLineOrder() const { return false; }
    virtual TRect TabCrossRect(const TZpCTab *Tab, int SX1, int SX3, int SY1, int SY3, int Cw, int Ch) const;
    virtual int TabPainterParentWidth() const { return 0x3FFFFFFF; }

    // Hooks of the page-bound strip.
    virtual bool RectionToExtractOrDeleteEnabled() { return true; }
    virtual void SelectedIndexChange() {}
    virtual void TabWasAdded(int) {}
    virtual void TabIsDeleted(int) {}
    virtual void TabWasMoved(int, int) {}

    QString iGetSettingsStr() override;
    void iSetSettings(const QString &S) override;
    void StyleChanged() override;
    void RequestAlignAddOn() override;
    void DoMouseLeave() override;
    void DoSetFocus() override;
    void DoKillFocus() override;

    TCoolResizeEvent OnResize;
    TFocusChangeEvent OnFocusChange; // kept, never fired
    TCoolCrossEvent OnRightIconClick;
    TCoolCanChangeEvent OnCanChangePage;
    TCoolChangeEvent OnChangeActivePage;
    TDeleteSelectedPageEvent OnDeleteSelectedPage;
    TCoolChangeEvent AfterChangePage;

    // Loading from a stored form, or being destroyed.
    bool IsLoading() const;
    bool IsDestroying() const;

    // Scales the size limits and the reserved end; the unit-wide measures follow this strip.
    void ChangeScale(int M, int D) override;

protected:
    void Loaded() override;
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void Resize() override;
    void Dispatch(TMessage &Message) override;
    void WMMouseMove(TMessage &Message) override;
    void WMMouseWheel(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override;
    void CMChildKey(TMessage &Message) override;
    void CMDialogChar(TMessage &Message) override;
    void CMColorChanged(TMessage &Message) override;

    // A modifier, another button or a double click: no click.
    static bool IsClickBlocked(TShiftState Shift);
    // The end of a click at (X, Y): a close request for the pressed close icon, or the pressed
    // tab selected.
    void CompleteClick(int X, int Y);

private:
    friend class TZpCTabs;
    friend class TZpCTab;
    friend class TZpTaskBarPanel;
    void DoSelect(int N, bool WithEvents);
    void UpdateVisibleMarkers(int Limit);
    int NewOffset(int W, int TabIndex);
    int StartOf(int Index) const;
    int EndOf(int Index) const;
    // The tab's measures from its painter (length along, frame thickness, spacings, frame edges,
    // caption height), taken again only when something they depend on changed.
    using TTabMeasure = TZpCTab::TMeasured;
    const TTabMeasure &MeasureTab(TZpCTab *Tab);
    int HSpacingOf(int Index);
    bool Horizontal() const { return FTabPosition == ctpTop || FTabPosition == ctpBottom; }
    void RelayoutAfterPlaceChange();
    void RepaintButtonsNow();

    std::unique_ptr<TZpCTabs> FTabs;
    int FMinTabWidth = 30;
    int FMaxTabWidth = -1;
    int FMinTabHeight = 24;
    int FMaxTabHeight = -1;
    int FRightSpace = 0;
    TZpButtonLayout FRightIcon_Position = blGlyphRightTop;
    TTabPosition FTabPosition = ctpTop;
    TCoreImageListType FImageListForControlType = ilt16;
    int FIconIndexRightIcon = -1;
    QString FTxt;
    TCTOptions FOptions{ctoShowRightIcon, ctoShowTabButton, ctoCallOnChange};
    int FSelectedTabIndex = -1;
    int FTabsOffset = 0;
    int FRelOffset = 0;
    int FButtonsDelta = 0;
    int FFirstPartialVisibleTab = -1;
    int FFirstWholeVisibleTab = -1;
    int FLastWholeVisibleTab = -1;
    int FLastPartialVisibleTab = -1;
    TCButState FButState = ctbNone;
    bool FBtnPrevVisible = false;
    bool FBtnNextVisible = false;
    bool FBtnTabVisible = false;
    TRect FBtnPrevRect{-1, -1, -1, -1};
    TRect FBtnNextRect{-1, -1, -1, -1};
    TRect FBtnTabRect{-1, -1, -1, -1};
    bool FBtnPrevDwn = false;
    bool FBtnNextDwn = false;
    bool FBtnTabsDwn = false;
    bool FUpdating = false;
    std::unique_ptr<TZpPopupMenu> FPopUp;
    int FLinesCount = 0;
    int FButIndex = -1;
    QString FHotURL;
    bool FErrorIndicationEnabled = false;
    bool FCooltabsShowHint = true;
    // Each tab's spacing along the strip at the last layout, in pixels.
    std::vector<int> FTabHS;
};

// ---------------------------------------------------------------------------------------------

// The strip bound to a page container (not owned): adding, deleting and moving a tab does the
// same to its page, selecting a tab shows its page. It places the container beside itself, tells
// it which border lines to leave out on the side that touches the tabs, selects the next tab on
// Ctrl+Tab from inside the pages, and marks each tab by what its page holds (required editors,
// editors with checking, invalid values) when ErrorIndicationEnabled is on.
class TZpCoolTabControl : public TZpCoolTabs
{
    ZP_CLASSNAME(TZpCoolTabControl)
public:
    explicit TZpCoolTabControl(TComponent *AOwner);
    ~TZpCoolTabControl() override;

    TZpCoolPages *Pages() const { return FPages; }
    // Unhooks a container bound before, hooks Value, places it and shows the selected tab's page;
    // in the form designer pages are added up to the number of tabs.
    void SetPages(TZpCoolPages *Value);
    // Puts the container beside the strip on the side of the tabs (both on one parent).
    void UpdatePosition();
    // Each tab's marks from its page (a tab without a page: none), then layout and repaint.
    void RefreshTabIndicators();

    bool RectionToExtractOrDeleteEnabled() override;
    void SelectedIndexChange() override;
    void TabWasAdded(int Index) override;
    void TabIsDeleted(int Index) override;
    void TabWasMoved(int FromIndex, int ToIndex) override;

protected:
    void Loaded() override;
    void Resize() override;
    void CMDialogKey(TMessage &Message) override;

private:
    TBorderLines GetBorderLines() const;
    void PagesDestroyed(TObject *Sender);
    bool FocusInPages() const;

    TZpCoolPages *FPages = nullptr;
};
