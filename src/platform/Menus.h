#pragma once
// Menu items, the pop-up menu (on QMenu) and the main menu, with shortcuts as the 16-bit
// key-and-shift values of the class library (scCtrl, scShift, scAlt on top of the virtual key).
// An owner-drawn menu sizes its items through OnMeasureItem and paints them through
// OnAdvancedDrawItem (or OnDrawItem); items without handlers keep the platform's look.
#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Types.h"
#include "platform/VirtualKeys.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class QAction;
class QWidget;
class TMainMenu;
class TControl;

using TShortCut = std::uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, WORD &Key, TShiftState &Shift);
// "Ctrl+Shift+F5", "Alt+X"; empty for scNone.
QString ShortCutToText(TShortCut ShortCut);
// The reverse; 0 for texts that are no shortcut.
TShortCut TextToShortCut(const QString &Text);
// The caption with its "&" marks removed ("&&" stays one "&").
QString StripHotkey(const QString &Text);

enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
enum TMenuAutoFlag { maAutomatic, maManual, maParent };
enum TOwnerDrawStateItem {
    odSelected,
    odGrayed,
    odDisabled,
    odChecked,
    odFocused,
    odDefault,
    odHotLight,
    odInactive,
    odNoAccel,
    odNoFocusRect,
    odReserved1,
    odReserved2,
    odComboBoxEdit,
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

class TWinControl;
// The owner-drawn row event of the list and combo boxes.
using TDrawItemEvent = std::function<void(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = std::function<void(TWinControl *Control, int Index, int &Height)>;
// How the rows of a list box are drawn: by the list itself, by its owner at one height or at
// heights it measures, and the virtual styles whose rows come from events.
enum TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable, lbVirtual, lbVirtualOwnerDraw };

class TMenuItem;
class TMenu;
using TMenuDrawItemEvent = std::function<void(TObject *Sender, TCanvas *ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent = std::function<void(TObject *Sender, TCanvas *ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject *Sender, TCanvas *ACanvas, int &Width, int &Height)>;

class TMenuItem : public TComponent
{
    ZP_CLASSNAME(TMenuItem)
public:
    explicit TMenuItem(TComponent *AOwner);
    ~TMenuItem() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    // A caption of "-" makes a separator line.
    bool IsLine() const { return FCaption == QLatin1String("-"); }
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Default() const { return FDefault; }
    void SetDefault(bool Value);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value);
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int Value) { FGroupIndex = Value; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    // The picture shown in place of the item's image; made empty on first use.
    TBitmap *Bitmap();
    // Whether the item has a picture of non-zero width (without making one).
    bool HasBitmap() const;
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    TMenuBreak Break() const { return FBreak; }
    void SetBreak(TMenuBreak Value) { FBreak = Value; }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value) { FHelpContext = Value; }

    int Count() const { return int(FItems.size()); }
    TMenuItem *Items(int Index) const; // EListError outside the range
    TMenuItem *Parent() const { return FParent; }
    TMenu *GetParentMenu() const;
    int MenuIndex() const;
    int IndexOf(const TMenuItem *Item) const;
    // Adds as the last item; the item leaves its former parent. Takes ownership when it has no owner.
    void Add(TMenuItem *Item);
    void Insert(int Index, TMenuItem *Item);
    void Delete(int Index); // takes the item out without freeing it
    void Remove(TMenuItem *Item);
    void Clear();           // frees all sub-items
    TMenuItem *Find(const QString &ACaption) const; // by caption without "&" marks
    // Runs OnClick (after AutoCheck).
    virtual void Click();
    // A number naming the item while it lives; numbers are never reused, so a menu window that
    // outlives an item finds nothing under its number.
    std::uint64_t Serial() const { return FSerial; }
    static TMenuItem *FindBySerial(std::uint64_t Serial);

    TNotifyEvent OnClick;
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;

private:
    friend class TMenu;
    friend class TPopupMenu;
    void Changed();

    QString FCaption;
    bool FChecked = false;
    bool FEnabled = true;
    bool FVisible = true;
    bool FDefault = false;
    bool FRadioItem = false;
    bool FAutoCheck = false;
    int FGroupIndex = 0;
    TShortCut FShortCut = 0;
    int FImageIndex = -1;
    QString FHint;
    TMenuBreak FBreak = mbNone;
    int FHelpContext = 0;
    std::unique_ptr<TBitmap> FBitmap;
    std::uint64_t FSerial = 0;
    TMenuItem *FParent = nullptr;
    TMenu *FMenu = nullptr; // set on the root item
    std::vector<TMenuItem *> FItems;
};

class TMenu : public TComponent
{
    ZP_CLASSNAME(TMenu)
public:
    explicit TMenu(TComponent *AOwner);
    ~TMenu() override;
    // The invisible root item whose sub-items are the menu's items.
    TMenuItem *Items() const { return FItems.get(); }
    // Items with measure and draw handlers size and paint themselves.
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
    // The colour around and behind the items of the menu and of all its sub-menus, as a menu
    // background brush gives it; clNone leaves the platform's own.
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
    // Runs the OnClick of the enabled, visible item with that shortcut; true when found.
    bool IsShortCut(WORD Key, TShiftState Shift);
    TMenuItem *FindItem(const QString &Caption) const { return FItems->Find(Caption); }
    // Whether accelerator characters may be given to the captions automatically. This layer
    // never rewrites a caption by itself, so every value shows the captions as they were set; a
    // menu whose captions must stay exactly as given (names, not commands) says maManual.
    TMenuAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuAutoFlag Value) { FAutoHotkeys = Value; }

private:
    std::unique_ptr<TMenuItem> FItems;
    bool FOwnerDraw = false;
    TMenuAutoFlag FAutoHotkeys = maAutomatic;
    TColor FBackgroundColor = clNone;
};

class TMainMenu : public TMenu
{
    ZP_CLASSNAME(TMainMenu)
public:
    explicit TMainMenu(TComponent *AOwner) : TMenu(AOwner) {}
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu
{
    ZP_CLASSNAME(TPopupMenu)
public:
    explicit TPopupMenu(TComponent *AOwner);
    ~TPopupMenu() override;

    // Shows the menu at the screen point and returns when it closed (the item's OnClick has run
    // then). OnPopup runs first.
    virtual void Popup(int X, int Y);
    TComponent *PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent *Value) { FPopupComponent = Value; }
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool Value) { FAutoPopup = Value; }
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
    // Closes a menu that is open.
    void CloseMenu();
    // The open menu, for tests (nullptr when closed).
    QMenu *OpenMenu() const { return FOpenMenu; }
    // The menu window of the items as Popup shows it, made but not shown: laid out by its
    // sizeHint and painted by grab() or render() (tests, benchmarks, item rectangles).
    std::unique_ptr<QMenu> CreateMenuWindow();

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    virtual void DoPopup(TObject *Sender);

private:
    TComponent *FPopupComponent = nullptr;
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
    QMenu *FOpenMenu = nullptr;
    // Lets Popup see that the menu was freed while it was open.
    std::shared_ptr<int> FLife = std::make_shared<int>(0);
};

// The rectangle of the item at index Item among the menu's top items: in screen coordinates while
// the pop-up menu is open, otherwise as laid out in a menu window at (0, 0). False for a hidden
// item, an index out of range or a menu that is no pop-up menu (the menu bar is not shown by this
// layer). hWnd is not used.
bool GetMenuItemRect(HWND hWnd, TMenu *Menu, int Item, TRect &Rect);

// Fills Menu with the visible items below Root (sub-menus included) in the plain look, for a menu
// that another party shows (the notification area's), and lists which action stands for which item.
void FillQMenu(QMenu *Menu, TMenuItem *Root, std::vector<std::pair<QAction *, TMenuItem *>> &Map);

// The menu bar of a window showing the main menu's visible items (their sub-menus as pop-up
// windows, whose own sub-menus get their items when first opened): items with measure and draw handlers size and paint themselves, captions without an
// "&" get the first free letter as their Alt key unless the menu's AutoHotkeys says maManual, and
// a chosen item's OnClick runs once the menus have closed (posted).
QMenuBar *CreateMenuBar(QWidget *Window, TMainMenu *Menu);

// A new item as the class library's helper makes it (AOnClick may be empty).
TMenuItem *NewItem(const QString &ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   int hCtx, const QString &AName);
TMenuItem *NewLine();
