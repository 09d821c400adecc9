#pragma once
// The settings pages that edit the user's own lists of modules kept on the server: the favourites
// (the group "Moje" at the top of the module menu) and the modules started after login. The
// module menu on the right, the user's list on the left, buttons between them to add, remove,
// reorder and insert separators, and a check box that switches the list's use on or off.
#include "package/visual/ZpFrame.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TFormMainZephro;
class TMenuItem;
class TZpCheckBox;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpPopupMenu;
class TZpSplitter;
class TZpTreeNode;
class TZpTreeView;
struct TRecTMI;

// The pending change of an entry.
enum TZmena { nic, aktualizovat, vlozit, smazat };

// One entry of the user's list.
class TUserMenuItem : public TObject
{
public:
    QString Nazev;         // the text shown; "-" marks a separator
    QString Parametry;     // kept as loaded
    std::int32_t Ikona = -1;
    QString lib_message_id; // the library message of the module's menu row, as decimal text
    std::int32_t poradi = -1;
    std::int32_t treeeMenuItem_id = -1; // the server's id; -1 until stored
    TZmena zmena = nic;
};

class TZpFrameUserMenu : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameUserMenu)
public:
    // Owner: the main window, whose module menu and flags the page uses.
    explicit TZpFrameUserMenu(TComponent *AOwner);
    ~TZpFrameUserMenu() override;

    // Copies the main window's module menu, without the favourites group.
    void NactiStromMenu();
    void UpdateButtons();
    // Deletes the removed entries on the server; those that fail stay to be deleted later.
    void SmazatListKeSmazani();
    // Inserts an entry node before the sibling (at the end for none) and selects it.
    TZpTreeNode *VlozListItem(TZpTreeNode *aNextSiblingNode, TUserMenuItem *Obj);
    void ReNumber();
    // Copies the check box into the main window's flag.
    virtual void SetChceckBox() {}
    // Frees every entry and clears the list.
    void SmazStrom();
    void RefreshMenuInfo();

    // The actions of the buttons and menus.
    void Pridat();
    void Oddelovac();
    void Odebrat();
    void Nahoru();
    void Dolu();

    // The entries of the list in their order.
    std::vector<TUserMenuItem *> Entries() const;
    // The removed entries waiting to be deleted on the server.
    const std::vector<std::unique_ptr<TUserMenuItem>> &ListSmazat() const { return FListSmazat; }

    TZpLabel *LabelUserMenu = nullptr;
    TZpCheckBox *ZpCheckBoxUserMenu = nullptr;
    TZpLabel *ZpLabelMenuInfo = nullptr;
    TZpTreeView *ZpTreeViewOblibene = nullptr;
    TZpSplitter *ZpSplitter = nullptr;
    TZpImBtn *ZpImBtnNahoru = nullptr, *ZpImBtnDolu = nullptr, *ZpImBtnPridat = nullptr, *ZpImBtnOdebrat = nullptr,
             *ZpImBtnOddelovac = nullptr;
    TZpTreeView *ZpTreeViewMenu = nullptr;
    TZpPopupMenu *PopupMenuMenu = nullptr;

    QString sTxt1, sTxt2;
    TZpTreeNode *node = nullptr;
    std::int32_t TypMenu = 0;

protected:
    TFormMainZephro *Main() const { return FMain; }

private:
    void Load();
    void Save();
    // Inserts a new entry after the selected one, or at the end.
    void InsertNew(std::unique_ptr<TUserMenuItem> Item);
    static TUserMenuItem *Entry(TZpTreeNode *Node);
    void CopyMenuLevel(TZpTreeNode *First, TZpTreeNode *Parent);

    TFormMainZephro *FMain = nullptr;
    std::vector<std::unique_ptr<TUserMenuItem>> FListSmazat;
    // The module menu's records as copied: the main window rebuilds its own on every save.
    std::vector<std::unique_ptr<TRecTMI>> FMenuRecords;
};

// The favourites menu ("Moje"), switched by the main window's bUserMenu.
class TZpFrameMyUserMenu : public TZpFrameUserMenu
{
    ZP_CLASSNAME(TZpFrameMyUserMenu)
public:
    explicit TZpFrameMyUserMenu(TComponent *AOwner);
    void SetChceckBox() override;
};

// The modules started after login, switched by the main window's bAfterStartMenu.
class TZpFrameAfterStartUserMenu : public TZpFrameUserMenu
{
    ZP_CLASSNAME(TZpFrameAfterStartUserMenu)
public:
    explicit TZpFrameAfterStartUserMenu(TComponent *AOwner);
    void SetChceckBox() override;
};
