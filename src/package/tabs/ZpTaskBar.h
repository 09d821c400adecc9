#pragma once
// The bar in which the main window lists its open modules: one item per module with its caption,
// its icon on the left and a close icon on the right. A click brings the module forward, a click
// on the close icon asks the owner to close it, a right click reports the item (and may open a
// menu for it), and each item has its own hint. It is the tab strip held to the top edge, with no
// scroll buttons, list button, reserved end, turned layouts or tab-list menu; its lines keep their
// order when an item is selected. (This bar is the module list inside the main window; the
// system's task-bar button of the program is ZpWinTaskbar.)
#include "package/tabs/ZpCoolTabs.h"

#include <functional>

class TZpPopupMenu;
class TZpTaskBarPanel;

using TRightClickAtItemEvent = std::function<void(TObject *Sender, int ItemIndex, bool IsCross)>;

// One open module: a tab without an image alignment of its own (the icon is always on the left).
class TZpTaskBarPanelItem : public TZpCTab
{
    ZP_CLASSNAME(TZpTaskBarPanelItem)
public:
    explicit TZpTaskBarPanelItem(TCollection *Collection, int Index = -1) : TZpCTab(Collection, Index) {}

private:
    using TZpCTab::ImageAlign;
    using TZpCTab::SetImageAlign;
};

class TZpTaskBarPanelItems : public TZpCTabs
{
    ZP_CLASSNAME(TZpTaskBarPanelItems)
public:
    explicit TZpTaskBarPanelItems(TZpTaskBarPanel *TabControl);

    TZpTaskBarPanelItem *Items(int Index) const { return static_cast<TZpTaskBarPanelItem *>(TZpCTabs::Items(Index)); }
    TZpTaskBarPanelItem *Add(const QString &Caption)
    {
        return static_cast<TZpTaskBarPanelItem *>(TZpCTabs::Add(Caption));
    }
    TZpTaskBarPanelItem *Insert(const QString &Caption, int Index)
    {
        return static_cast<TZpTaskBarPanelItem *>(TZpCTabs::Insert(Caption, Index));
    }

protected:
    TZpCTab *NewTab(int Index) override { return new TZpTaskBarPanelItem(this, Index); }
};

class TZpTaskBarPanel : public TZpCoolTabs
{
    ZP_CLASSNAME(TZpTaskBarPanel)
public:
    explicit TZpTaskBarPanel(TComponent *AOwner);

    TZpTaskBarPanelItems *Tabs() const { return static_cast<TZpTaskBarPanelItems *>(TZpCoolTabs::Tabs()); }
    // The menu a right click on an item opens (not owned; nullptr: none).
    TZpPopupMenu *PopupTabMenu() const { return FPopupTabMenu; }
    void SetPopupTabMenu(TZpPopupMenu *Value);

    // The two results of the hit test.
    int GetTabIndexHit(int X, int Y);
    bool GetCrossHit(int X, int Y);

    bool HasButtons() const override { return false; }
    bool KeepsLineOrder() const override { return true; }
    TRect TabCrossRect(const TZpCTab *Tab, int SX1, int SX3, int SY1, int SY3, int Cw, int Ch) const override;
    int TabPainterParentWidth() const override;

    // The bar keeps no settings string.
    QString iGetSettingsStr() override { return QString(); }
    void iSetSettings(const QString &) override {}

    TRightClickAtItemEvent OnRightClickAtItem;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void WMMouseMove(TMessage &Message) override;
    void WMMouseWheel(TMessage &Message) override;

private:
    // What the strip has and the bar has not.
    using TZpCoolTabs::PopUpMenu;
    using TZpCoolTabs::PopUpMenuTitleText;
    using TZpCoolTabs::RightIcon_Position;
    using TZpCoolTabs::RightSpace;
    using TZpCoolTabs::SetCoolTabsShowHint;
    using TZpCoolTabs::SetPopUpMenuTitleText;
    using TZpCoolTabs::SetRightIcon_Position;
    using TZpCoolTabs::SetRightSpace;
    using TZpCoolTabs::SetTabPosition;

    TZpPopupMenu *FPopupTabMenu = nullptr;
};
