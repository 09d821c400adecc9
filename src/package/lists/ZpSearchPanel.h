#pragma once
// The panel of search results: a vertically scrolled column of rich-text rows, group headings and
// clickable entries with an icon, an HTML hint, a link and, when the entry has a query name, a
// popup menu its owner fills on demand (the zone at the entry's right end opens it). The arrow
// keys of a search edit move the selection through Next and Prior; the content scrolls by
// dragging, with the glide of the drag engine after release.
#include "package/visual/ZpMouseDynamic.h"
#include "package/visual/ZpPanelStyleCtrl.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TMenuItem;
class TStringList;
class TZpPopupMenu;
class TCustomZpSearchPanel;
class TZpSearchItem;

enum TZpSearchItemType { sitGroup, sitButton };
enum TZpPartOfButton { pobNone, pobMain, pobImage, pobPopUp };

using TOnClickItem = std::function<void(TObject *Sender, TZpSearchItem *ZpSearchItem, const QString &Link)>;

class TZpSearchItem : public TObject
{
    ZP_CLASSNAME(TZpSearchItem)
public:
    explicit TZpSearchItem(TCustomZpSearchPanel *Parent);
    ~TZpSearchItem() override;

    const QString &Text() const { return FText; }
    void SetText(const QString &Value) { FText = Value; }
    const QString &Hint() const { return FHint; }
    void SetHint(const QString &Value) { FHint = Value; }
    const QString &Link() const { return FLink; }
    void SetLink(const QString &Value) { FLink = Value; }
    const QString &ID() const { return FID; }
    void SetID(const QString &Value) { FID = Value; }
    const QString &QueryName() const { return FQueryName; }
    // A query name gives the entry its (first empty) popup menu.
    void SetQueryName(const QString &Value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { FImageIndex = Value; }
    TZpSearchItemType SearchItemType() const { return FSearchItemType; }
    void SetSearchItemType(TZpSearchItemType Value) { FSearchItemType = Value; }
    int ItemHeight() const { return FItemHeight; }
    int ItemWidth() const { return FItemWidth; }
    // Setting the width renders the entry at once.
    void SetItemWidth(int Value);
    TCustomZpSearchPanel *ParentSearchPanel() const { return FParentSearchPanel; }
    bool Selected() const { return FSelected; }
    void SetSelected(bool Value);
    bool Hot() const { return FHot; }
    void SetHot(bool Value);
    bool HotPopUp() const { return FHotPopUp; }
    TZpPopupMenu *PopUpMenu() const { return FPopUpMenu.get(); }
    TStringList *LinkList() const { return FLinkList.get(); }
    const TBitmap *Bitmap() const { return FBMP.get(); }

    // A menu entry whose click reports Link; nullptr without a popup menu.
    TMenuItem *AddPopUpItem(const QString &Text, const QString &Link, int ImageIndex);
    // The same under the top-level entry captioned ParentItem (made when missing).
    TMenuItem *AddPopUpItem(const QString &ParentItem, const QString &Text, const QString &Link, int ImageIndex);
    void OnPopUpClick(TObject *Sender);
    // Renders the entry into its bitmap; its height follows the measured markup.
    void RefreshBMP();
    void Paint(TCanvas *Canvas, const TRect &ClipRect);

private:
    TMenuItem *NewMenuEntry(const QString &Text, const QString &Link, int ImageIndex);

    int FSearchPanelMargin;
    QString FText, FHint, FLink, FID, FQueryName;
    int FImageIndex = -1;
    TZpSearchItemType FSearchItemType = sitGroup;
    int FItemHeight = 0;
    int FItemWidth = 0;
    TCustomZpSearchPanel *FParentSearchPanel;
    std::unique_ptr<TBitmap> FBMP;
    bool FSelected = false;
    bool FHot = false;
    bool FHotPopUp = false;
    std::unique_ptr<TZpPopupMenu> FPopUpMenu;
    std::unique_ptr<TStringList> FLinkList;
};

class TCustomZpSearchPanel : public TCustomZpPanelStyleCtrl
{
    ZP_CLASSNAME(TCustomZpSearchPanel)
public:
    static constexpr TColor HotColor = TColor(0xF3E4C4);
    static constexpr TColor SelectedColor = TColor(0xFBD69A);
    static constexpr int PopUpIcon = 492;

    explicit TCustomZpSearchPanel(TComponent *AOwner);
    ~TCustomZpSearchPanel() override;

    int AddItemButton(const QString &Text, int ImageIndex);
    int AddItemButton(const QString &Text, const QString &Hint, int ImageIndex);
    int AddItemButton(const QString &Text, const QString &Hint, const QString &Link, int ImageIndex);
    int AddItemButton(const QString &Text, const QString &Hint, const QString &Link, const QString &ID,
        const QString &QueryName, int ImageIndex);
    int AddItemGroup(const QString &Text, int ImageIndex);
    void BeginUpdate() { FUpdate = true; }
    void EndUpdate();
    bool Updating() const { return FUpdate; }
    void Clear();
    int Count() const { return int(FSearchList.size()); }

    TZpSearchItem *GetItemByIndex(int Index) const;
    TZpSearchItem *GetItemByLink(const QString &Link) const;
    TZpSearchItem *GetItemByText(const QString &Text) const;
    TZpSearchItem *GetSelectedItem() const { return GetItemByIndex(FSelectIndex); }
    TZpSearchItem *GetItemAt(int X, int Y) const;
    TZpSearchItem *GetItemPartAt(int X, int Y, TZpPartOfButton &Part);

    int SelectIndex() const { return FSelectIndex; }
    void SetSelectIndex(int Value);
    int HotIndex() const { return FHotIndex; }
    void SetHotIndex(int Value);
    void Next();
    void Prior();
    void ShowSelected();
    void PopUp();
    int ScrollPosY() const { return FScrollPosY; }
    void SetScrollPosY(int Value);
    int ScrollMaxY() const { return FScrollMaxY; }
    int SearchPanelMargin() const { return FSearchPanelMargin; }
    // The icon size at the control's DPI.
    int IconSize();
    // Width left for an entry inside the border and bevel.
    int ItemAreaWidth() const;
    // Left edge of the entries (border plus bevel).
    int ItemAreaLeft() const;
    TZpMouseDynamic &MouseDynamic() { return FMouseDynamic; }

    TOnClickItem OnClickItem;
    // Sender is the entry, not the panel.
    TNotifyEvent OnBeforePopUp;

protected:
    void WndProc(TMessage &Message) override;
    void DoMouseLeave() override;
    void Paint() override;
    void ChangeScale(int M, int D) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void WMEraseBkgnd(TMessage &Message) override;

private:
    // The entry's top relative to the view.
    int ItemTop(int Index) const;
    void Step(int Direction);
    // Moves a selected or hot flag from the entry at Index to the one at Value.
    void MoveFlag(int &Index, int Value, void (TZpSearchItem::*SetFlag)(bool));
    void FollowMouse();
    void OpenPopUp(TZpSearchItem *Item, TPoint ScreenPos);

    int FSearchPanelMargin = 4;
    std::vector<std::unique_ptr<TZpSearchItem>> FSearchList;
    int FSelectIndex = -1;
    int FHotIndex = -1;
    bool FUpdate = false;
    int FScrollPosY = 0;
    int FScrollMinY = 0;
    int FScrollMaxY = 0;
    TZpMouseDynamic FMouseDynamic;
    std::unique_ptr<TBitmap> FBuffer;
};

class TZpSearchPanel : public TCustomZpSearchPanel
{
    ZP_CLASSNAME(TZpSearchPanel)
public:
    explicit TZpSearchPanel(TComponent *AOwner) : TCustomZpSearchPanel(AOwner) {}
};
