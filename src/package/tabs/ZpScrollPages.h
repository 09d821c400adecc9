#pragma once
// A long form shown as a stack of pages in one scrolled area, with a side navigator that lists
// the pages, their state icons and their marked lines and glides to whatever the user clicks.
// TZpScrollPages is the stack (navigator, splitter, scroll box), TZpScrollPage one page with its
// header, description and foldable help text, TZpScrollNavigator the side list, and
// TZpScrollPageLine one row of a page with its description and notifications.
// The stack lives in ZpScrollPages.cpp, the page in ZpScrollPage.cpp, the navigator in
// ZpScrollNavigator.cpp and the lines in ZpScrollPageLine.cpp.
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpPanelStyleCtrl.h"
#include "package/visual/ZpUDef.h"
#include "platform/Collections.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class THTMLTextString;
class TTimer;
class TZpScrollNavigator;
class TZpScrollPage;
class TZpScrollPageLine;
class TZpScrollPages;
class TZpSplitter;

enum TZpScrollPageState : std::uint8_t { spsAuto, spsNone, spsOk, spsFail, spsWarning, spsChanged };
enum TZpNotificationType : std::uint8_t { antCustom, antInfo, antWarning, antError };

using TOnGetZpScrollPageControl = std::function<void(TObject *Sender, TControl *&Control)>;
using TOnGetZpScrollPageState = std::function<void(TObject *Sender, TZpScrollPageState &State)>;
// Reports one child component to a form writer.
using TGetChildProc = std::function<void(TComponent *Child)>;

// ---- frame icons and rectangle helpers

// The nine frame icons of pages, in the order of cPageFramePartsResourceName.
enum TPageFramePart {
    pfLeft, pfRight, pfTop, pfBottom, pfRightBottom, pfLeftBottom, pfRightTop, pfLeftTop, pfDivider
};
constexpr int cPageFramePartCount = 9;
extern const char *const cPageFramePartsResourceName[cPageFramePartCount];
// Loads the icons from the package's resources (once; the first use loads them too) and frees
// them again.
void LoadTabheaderPart();
void FreeTabHeaderpart();
// The icon (premultiplied ARGB); an empty image when its resource is missing.
const QImage &TabHeaderPart(TPageFramePart Part);
// The icon stretched into Dest with its alpha.
void DrawPageFramePart(TCanvas *Canvas, TPageFramePart Part, const TRect &Dest);

// A rectangle whose four coordinates are -1 is "not set".
void ClearRect(TRect &Rect);
void ClearRects(std::initializer_list<TRect *> Rects);
bool IsRectSet(const TRect &Rect);
// The soft five-pixel frame around Rect (fixed pixels).
void DrawShadowedRect(TCanvas *Canvas, const TRect &Rect);

// ---------------------------------------------------------------------------------------------

class TZpScrollPagesScrollBox : public TZpScrollBox
{
    ZP_CLASSNAME(TZpScrollPagesScrollBox)
public:
    explicit TZpScrollPagesScrollBox(TComponent *AOwner) : TZpScrollBox(AOwner) {}
    TZpScrollPages *ZpScrollPages() const { return FZpScrollPages; }
    void SetZpScrollPages(TZpScrollPages *Value) { FZpScrollPages = Value; }
    void WndProc(TMessage &Message) override;

protected:
    // Vertical range = the visible pages' heights; a horizontal range below MinPageWidth.
    void AlignControls(TControl *AControl, TRect &Rect) override;

private:
    TZpScrollPages *FZpScrollPages = nullptr;
};

// The stored settings of the navigator, forwarded to it.
class TZpNavigatorOptions : public TPersistent
{
    ZP_CLASSNAME(TZpNavigatorOptions)
public:
    explicit TZpNavigatorOptions(TZpScrollNavigator *Navigator) : FNavigator(Navigator) {}
    void Assign(TPersistent *Source) override;

    TColor Color() const;
    void SetColor(TColor Value);
    bool ParentColor() const;
    void SetParentColor(bool Value);
    int Width() const;
    void SetWidth(int Value);
    bool AutoSize() const;
    void SetAutoSize(bool Value);
    bool Sizable() const;
    void SetSizable(bool Value);

protected:
    void AssignTo(TPersistent *Dest) override;

private:
    void CopyTo(TZpNavigatorOptions *Dest) const;
    TZpScrollNavigator *FNavigator;
};

// ---------------------------------------------------------------------------------------------

class TZpScrollPages : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TZpScrollPages)
public:
    explicit TZpScrollPages(TComponent *AOwner);
    ~TZpScrollPages() override;

    // ---- the page list (logical order; it does not own the pages)
    int Add(TZpScrollPage *Page);
    int Remove(TZpScrollPage *Page);
    // EListError for an index outside the list.
    void Delete(int Index);
    void Move(int CurrentPageIndex, int NewPageIndex);
    int IndexOf(TZpScrollPage *Page) const;
    void Clear();
    int PageCount() const { return int(FPages.size()); }
    TZpScrollPage *GetPage(int Index) const;

    // ---- scroll positions and animated scrolling
    int GetPageScrollPos(TZpScrollPage *Page);
    int GetPageLineScrollPos(TZpScrollPageLine *PageLine);
    int GetObjectScrollPos(TObject *Obj);
    void ScrollToPage(TZpScrollPage *Page);
    void ScrollToPageLine(TZpScrollPageLine *PageLine);
    void ScrollToObject(TObject *Obj);
    void NextPage();
    void PrevPage();
    void FirtPage();
    void LastPage();
    void ShowAll();
    void HideAll();

    void RefreshNavigator();
    void RefreshPages();
    void RefreshAll();
    void ResetPaintBuffers();
    // Restacks the visible pages in list order.
    void UpdatePagesLayout();

    TZpScrollPage *GetCurrentPage() const;
    TZpScrollPage *CurrentPage() const { return GetCurrentPage(); }
    void SetCurrentpage(TZpScrollPage *Value) { ScrollToPage(Value); }
    int GetNavigatorWidth() const;
    void SetNavigatorWidth(int Value);
    int NavigatorWidth() const { return GetNavigatorWidth(); }
    int GetPageLength() const;
    int PageLength() const { return GetPageLength(); }

    // ---- settings string and streaming
    QString iGetSettingsStr() override;
    void iSetSettings(const QString &Value) override;
    // The control's own children, then the pages sorted by Top.
    void GetChildren(const TGetChildProc &Proc, TComponent *Root);

    virtual void DoOnScroll();

    // ---- properties
    TZpScrollPagesScrollBox *ScrollBox() const { return FScrollBox; }
    TZpScrollNavigator *Navigator() const { return FNavigator; }
    TZpSplitter *Splitter() const { return FSplitter; }
    TZpNavigatorOptions *NavigatorOptions() const { return FNavigatorOptions.get(); }
    void SetNavigatorOptions(TZpNavigatorOptions *Value) { FNavigatorOptions->Assign(Value); }
    TTimer *Animator() const { return FAnimator.get(); }
    int NewScrollPos() const { return FNewScrollPos; }
    bool Animate() const { return FAnimate; }
    void SetAnimate(bool Value) { FAnimate = Value; }
    bool AutoState() const { return FAutoState; }
    void SetAutoState(bool Value) { FAutoState = Value; }
    bool RunTimeDesignGraphics() const { return FRuntTimeDesign; }
    void SetRunTimeDesignGraphics(bool Value) { FRuntTimeDesign = Value; }
    TZpImageIndex ImageIndexOk() const { return FImageIndexOk; }
    void SetImageIndexOk(TZpImageIndex Value) { FImageIndexOk = Value; }
    TZpImageIndex ImageIndexFail() const { return FImageIndexFail; }
    void SetImageIndexFail(TZpImageIndex Value) { FImageIndexFail = Value; }
    TZpImageIndex ImageIndexWarning() const { return FImageIndexWarning; }
    void SetImageIndexWarning(TZpImageIndex Value) { FImageIndexWarning = Value; }
    TZpImageIndex ImageIndexChanged() const { return FImageIndexChanged; }
    void SetImageIndexChanged(TZpImageIndex Value) { FImageIndexChanged = Value; }
    int MaxPageWidth() const { return FMaxPageWidth; }
    void SetMaxPageWidth(int Value) { FMaxPageWidth = Value; }
    int MinPageWidth() const { return FMinPageWidth; }
    void SetMinPageWidth(int Value) { FMinPageWidth = Value; }
    TFont *HelpTextFont() const { return FHelpTextFont.get(); }
    void SetHelpTextFont(TFont *Value) { FHelpTextFont->Assign(Value); }

    TNotifyEvent OnScroll;
    TNotifyEvent OnPageChanged;

    // One tick of the scroll animation (its timer's handler).
    void AnimatorTick(TObject *Sender);

protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ChangeScale(int M, int D) override;
    void WMEraseBkgnd(TMessage &Message) override { Message.Result = 1; }

private:
    void StartScroll(int Target);
    TZpScrollPage *FirstOrLastVisible(bool Last) const;

    TZpScrollPagesScrollBox *FScrollBox = nullptr;
    bool FAnimate = true;
    TZpScrollNavigator *FNavigator = nullptr;
    TZpSplitter *FSplitter = nullptr;
    bool FRuntTimeDesign = false;
    int FNewScrollPos = 0;
    std::unique_ptr<TTimer> FAnimator;
    TZpImageIndex FImageIndexOk = 96;
    TZpImageIndex FImageIndexFail = 3;
    TZpImageIndex FImageIndexWarning = 60;
    TZpImageIndex FImageIndexChanged = 162;
    bool FAutoState = false;
    std::vector<TZpScrollPage *> FPages;
    std::unique_ptr<TFont> FHelpTextFont;
    int FMaxPageWidth = 800;
    int FMinPageWidth = 800;
    std::unique_ptr<TZpNavigatorOptions> FNavigatorOptions;
};

// ---------------------------------------------------------------------------------------------

class TZpScrollPage : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TZpScrollPage)
public:
    explicit TZpScrollPage(TComponent *AOwner);
    ~TZpScrollPage() override;

    // ---- slots, in order
    virtual void PaintHeader(TCanvas *Canvas);
    virtual void PaintDesignGraphics(TCanvas *Canvas);
    virtual void PaintHelpText(TCanvas *Canvas, QString &URL);
    virtual void PaintDescription(TCanvas *Canvas);
    virtual void DrawBackground(TCanvas *Canvas);

    // Re-lays out texts and padding, refreshes the navigator and the lines.
    void NotifyChange(TObject *Sender);
    bool ContaintNotificationType(TZpNotificationType NotificationType);
    void SetFocus() override;
    void SetEnabled(bool Value) override;
    void ResetPaintBuffers();
    void UpdateDescription();
    void UpdateHelpText();
    void UpdatePadding();
    TZpScrollPages *GetParentComponent() const { return FZpScrollPages; }
    void WndProc(TMessage &Message) override;
    // Runs Read (the stored state) and joins the stack when the reader's parent is one.
    void ReadState(TComponent *ReaderParent, const std::function<void()> &Read = {});

    TZpScrollPages *ZpScrollPages() const { return FZpScrollPages; }
    void SetZpScrollPages(TZpScrollPages *Value);
    // The visible lines, gathered again on every read.
    const std::vector<TZpScrollPageLine *> &ZpScrollPageLines();
    int PageIndex() const;
    void SetPageIndex(int Value);
    TRect HeaderRect();
    TRect DescriptionRect();
    TRect HelpTextRect();
    TRect HelpTextIconRect();
    bool ShowHeader() const { return !Caption().isEmpty(); }
    TZpScrollPageState CurrentPageState();
    TControl *Control() const { return FControl; }

    TZpImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TZpImageIndex Value);
    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &Value);
    const QString &HelpText() const { return FHelpText; }
    void SetHelpText(const QString &Value);
    bool ShowHelpText() const { return FShowHelpText; }
    void SetShowHelpText(bool Value);
    bool ShowDescription() const { return FShowDescription; }
    void SetShowDescription(bool Value);
    bool ShowNaviDescription() const { return FShowNaviDescription; }
    void SetShowNaviDescription(bool Value);
    bool Sizable() const { return FSizable; }
    void SetSizable(bool Value);
    TZpScrollPageState PageState() const { return FPageState; }
    void SetPageState(TZpScrollPageState Value);
    bool HeaderHoover() const { return FHeaderHoover; }
    bool HelpTextIconHoover() const { return FHelpTextIconHoover; }
    bool Sizing() const { return FSizing; }
    bool HandMoving() const { return FHandMoving; }
    // The controls this page disabled and will enable again.
    const std::vector<TControl *> &EnabledList() const { return FEnabledList; }

    // The navigator's geometry cache of this page.
    TRect FCaptionRect;
    TRect FDescriptionRect;

    TOnGetZpScrollPageControl OnGetControl;
    TOnGetZpScrollPageState OnGetState;

protected:
    void Loaded() override;
    void Paint() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void Dispatch(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override { Message.Result = 1; }
    void CMVisibleChanged(TMessage &Message) override;
    void CMTextChanged(TMessage &Message) override;
    void CMEnter(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    void Resize() override;
    void DoMouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int MaxWidthOfStack() const;
    void SetRichTextFont();
    void DisableChildren(TWinControl *Parent);

    TZpScrollPages *FZpScrollPages = nullptr;
    std::vector<TZpScrollPageLine *> FZpScrollLines;
    TZpImageIndex FImageIndex = -1;
    bool FHelpTextIconHoover = false;
    bool FHeaderHoover = false;
    bool FSizable = false;
    bool FHandMoving = false;
    bool FSizing = false;
    TZpScrollPageState FPageState = spsAuto;
    std::vector<TControl *> FEnabledList;
    QString FHelpText;
    std::unique_ptr<THTMLTextString> FHTMLHelpText;
    bool FShowHelpText = true;
    QString FDescription;
    std::unique_ptr<THTMLTextString> FHTMLDescription;
    bool FShowDescription = true;
    int FmY = 0;
    bool FShowNaviDescription = true;
    TControl *FControl = nullptr;
};

// ---------------------------------------------------------------------------------------------

class TZpScrollNavigator : public TZpWinControlWithCanvas
{
    ZP_CLASSNAME(TZpScrollNavigator)
public:
    explicit TZpScrollNavigator(TComponent *AOwner);
    ~TZpScrollNavigator() override;

    // ---- slots, in order
    virtual void PaintBackground(TCanvas *Canvas);
    virtual void PaintNavigator(TCanvas *Canvas);

    void NotifyChange(TObject *Sender);
    void Scroll(int Delta);
    TObject *ObjectAt(int X, int Y);
    TZpScrollPage *PageAt(int X, int Y);
    TZpScrollPage *PageCaptionAt(int X, int Y);
    TZpScrollPage *PageDescriptionAt(int X, int Y);
    TZpScrollPageLine *PageLineAt(int X, int Y);
    TRect GetNaviCaptionRect(int Index);
    TRect GetNaviDescriptionRect(int Index);
    TRect GetNaviItemRect(int Index);
    void CalcTextHeight();
    void DoAutoSize();
    void WndProc(TMessage &Message) override;
    void SetInternalAutoSize(bool Value);
    void SetSizable(bool Value);

    int MenuLength();
    bool AutoSize() const { return FAutoSize; }
    bool Sizable() const;
    TZpScrollPages *ZpScrollPages() const { return FZpScrollPages; }
    void SetZpScrollPages(TZpScrollPages *Value) { FZpScrollPages = Value; }
    int OffsetY() const { return FOffsetY; }
    int NewOffsetY() const { return FNewOffsetY; }
    TObject *HooverObject() const { return FHooverObject; }
    TTimer *Animator() const { return FAnimator.get(); }
    int PageLineTextHeight() const { return FPageLineTextHeight; }

    // One tick of the glide (its timer's handler).
    void AnimatorTick(TObject *Sender);

protected:
    void Loaded() override;
    void CreateWnd() override;
    void Paint() override;
    void Dispatch(TMessage &Message) override;
    void WMEraseBkgnd(TMessage &Message) override { Message.Result = 1; }
    void CMColorChanged(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    void Resize() override;
    void DoMouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    void ClearCaches();
    int LimitOffset(int Value);
    void SetHoover(TObject *Value);
    // Measuring fonts of the canvas: the caption (bold) and the description (normal, silver).
    void SetCaptionFont(TCanvas *Canvas);

    TPoint FDownPoint;
    int FOffsetX = 5;
    int FOffsetY = 5;
    int FNewOffsetY = 5;
    int FmY = 0;
    TObject *FHooverObject = nullptr;
    TZpScrollPages *FZpScrollPages = nullptr;
    std::unique_ptr<TTimer> FAnimator;
    bool FAutoSize = false;
    bool FMove = false;
    int FPageLineTextHeight = 0;
    // Measures texts while no paint runs.
    std::unique_ptr<TBitmap> FMeasure;
};

// ---------------------------------------------------------------------------------------------

class TZpNotificationItem;

class TZpNotifications : public TOwnedCollection
{
    ZP_CLASSNAME(TZpNotifications)
public:
    explicit TZpNotifications(TZpScrollPageLine *Owner);
    TZpNotificationItem *Add();
    bool ContaintNotificationType(TZpNotificationType T) const;
    TColor GetColor() const;
    TZpNotificationItem *GetItem(int Index) const;
    void SetItem(int Index, TZpNotificationItem *Value);
    void NotifyChange(TObject *Sender);
    TZpScrollPageLine *Panel() const { return FLine; }
    bool IsAnchor(TPoint Point, QString &URL) const;

private:
    TZpScrollPageLine *FLine;
};

class TZpNotificationItem : public TZpCollectionItem
{
    ZP_CLASSNAME(TZpNotificationItem)
public:
    explicit TZpNotificationItem(TCollection *Collection);
    ~TZpNotificationItem() override;
    void Assign(TPersistent *Source) override;

    int CalculateTextHeight();
    void Paint(TCanvas *Canvas);
    void NotifyChange(TObject *Sender);
    TColor GetNotificationColor() const;
    // The kind's icon in the core 16-pixel list; -1 for none.
    TZpImageIndex NotificationImageIndex() const;
    bool IsAnchor(TPoint Point, QString &URL);

    const QString &Text() const { return FText; }
    void SetText(const QString &Value);
    int Height() const { return FHeight; }
    void SetHeight(int Value) { FHeight = Value; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TZpNotificationType NotificationType() const { return FNotificationType; }
    void SetNotificationType(TZpNotificationType Value);
    TZpImageIndex CustomImageIndex() const { return FCustomImageIndex; }
    void SetCustomImageIndex(TZpImageIndex Value);
    THTMLTextString *HTMLText() const { return FHTMLText.get(); }

private:
    TZpScrollPageLine *Line() const;

    QString FText;
    std::unique_ptr<THTMLTextString> FHTMLText;
    int FHeight = 0;
    TColor FColor = TColor(0xF0F0F0);
    TZpNotificationType FNotificationType = antCustom;
    TZpImageIndex FCustomImageIndex = -1;
};

class TZpScrollPageLine : public TCustomZpPanelBoxStyleCtrl
{
    ZP_CLASSNAME(TZpScrollPageLine)
public:
    explicit TZpScrollPageLine(TComponent *AOwner);
    ~TZpScrollPageLine() override;

    void NotifyChange(TObject *Sender);
    void ClearNotifications();
    bool ContaintNotificationType(TZpNotificationType NotificationType) const;
    TZpScrollPage *GetZpScrollPage() const;
    bool ShowDescription() const;
    int CalculateDescriptionHeight();
    void SetFocus() override;
    void WndProc(TMessage &Message) override;

    const QString &Description() const { return FDescription; }
    void SetDescription(const QString &Value);
    int LeftSpace() const { return FLeftSpace; }
    void SetLeftSpace(int Value);
    // LeftSpace at the line's DPI.
    int ScaledLeftSpace();
    TZpNotifications *Notifications() const { return FNotifications.get(); }
    void SetNotifications(TZpNotifications *Value) { FNotifications->Assign(Value); }
    bool ShowInNavigator() const { return FShowInNavigator; }
    void SetShowInNavigator(bool Value);
    const QString &CheckID() const { return FCheckID; }
    void SetCheckID(const QString &Value) { FCheckID = Value; }
    THTMLTextString *HTMLDescription() const { return FHTMLDescription.get(); }

protected:
    void Loaded() override;
    void Paint() override;
    void WMEraseBkgnd(TMessage &Message) override { Message.Result = 1; }
    void CMVisibleChanged(TMessage &Message) override;
    // A new width wraps the texts anew.
    void Resize() override;
    // The height follows the children and the padding; a top-aligned line keeps its width.
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    // The client width the texts were last laid out for.
    int FLaidOutWidth = -1;
    std::unique_ptr<THTMLTextString> FHTMLDescription;
    QString FDescription;
    int FLeftSpace = 200;
    std::unique_ptr<TZpNotifications> FNotifications;
    bool FShowInNavigator = false;
    QString FCheckID;
};

// Stores Value in Field; whether that changed it.
template <class T>
bool ScrollPagesStore(T &Field, const T &Value)
{
    if (Field == Value)
        return false;
    Field = Value;
    return true;
}

// A rich-text object for the page and line texts: word wrap, left aligned, regions on, links in
// blue, in the core font of Owner's DPI.
std::unique_ptr<THTMLTextString> NewScrollPagesText(TObject *Parent, TZpDPIInfo *DPIInfo);
// The focusable control of Root's tab order that takes the focus after Root took it.
void FocusFirstTabControl(TZpWinControl *Root);
// Whether the control's frame paint has nothing to draw: no frame, client edge, bevel or border
// (for the classes of this unit, which draw nothing of their own into the frame).
bool ScrollPagesFramePaintEmpty(TZpWinControl *Control);
