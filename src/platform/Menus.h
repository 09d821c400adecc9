#pragma once
// Menu items, the pop-up menu (on QMenu) and the main menu, with shortcuts as the 16-bit
// key-and-shift values of the class library (scCtrl, scShift, scAlt on top of the virtual key).
#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Types.h"
#include "platform/VirtualKeys.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QAction;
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
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
    // Runs the OnClick of the enabled, visible item with that shortcut; true when found.
    bool IsShortCut(WORD Key, TShiftState Shift);
    TMenuItem *FindItem(const QString &Caption) const { return FItems->Find(Caption); }

private:
    std::unique_ptr<TMenuItem> FItems;
    bool FOwnerDraw = false;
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

    TNotifyEvent OnPopup;
    TNotifyEvent OnClose;

protected:
    virtual void DoPopup(TObject *Sender);

private:
    TComponent *FPopupComponent = nullptr;
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
    QMenu *FOpenMenu = nullptr;
};

// A new item as the class library's helper makes it (AOnClick may be empty).
TMenuItem *NewItem(const QString &ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled, TNotifyEvent AOnClick,
                   int hCtx, const QString &AName);
TMenuItem *NewLine();
