/*
 * Lets the user put together a list of menu entries next to a copy of the main window's menu, and
 * holds the edits in memory until they are saved. Load fills the left tree from the server, the
 * buttons insert, remove and move its nodes, and Save turns the zmena mark of each entry into an
 * update or a create before it deletes the removed ones. The left tree's nodes own their
 * TUserMenuItem through the data pointer, FListSmazat owns removed entries awaiting deletion, and
 * the right tree's nodes point into FMenuRecords. The two classes at the end share this machinery
 * and supply TypMenu, the texts and the main window's flag behind the check box.
 */
#include "program/language/ZpFrameUserMenu.h"

#include "program/language/Lng.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/RecTMI.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Menus.h"

#include <algorithm>

namespace {

// How a separator entry is shown in the list.
const QString cSeparatorText = QString(17, u'-');

// Images of the status line: switched on, switched off.
constexpr int cImageOn = 181;
constexpr int cImageOff = 156;

// Reads the menu record whose address a node carries as its data. Gives null for no node and also
// for a node with data 0. Use it for menu trees alone: the favourites' nodes carry a
// TUserMenuItem, and the cast would not notice the mix-up.
TRecTMI *MenuRec(TZpTreeNode *Node)
{
    return Node ? reinterpret_cast<TRecTMI *>(Node->Data()) : nullptr;
}

} // namespace

// FMain becomes null when the owner is not the main window, so each use of it has to be tested.
// The constructor builds the controls and wires the handlers; the data comes later, through
// OnAfterCreate and OnDBRefresh, when the derived constructor has already set TypMenu and the
// texts.
TZpFrameUserMenu::TZpFrameUserMenu(TComponent *AOwner)
    : TZpFrame(AOwner), FMain(dynamic_cast<TFormMainZephro *>(AOwner))
{
    SetName(QStringLiteral("ZpFrameUserMenu"));
    SetTranslateModul(trmZephro);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    SetBounds(0, 0, GetDPIpix(513), GetDPIpix(585));

    auto *Top = new TZpPanel(this);
    Top->SetName(QStringLiteral("ZpPanelTop"));
    Top->SetParent(this);
    Top->SetAlign(alTop);
    Top->SetHeight(GetDPIpix(58));
    Top->SetCaption(QString());

    LabelUserMenu = new TZpLabel(this);
    LabelUserMenu->SetName(QStringLiteral("LabelUserMenu"));
    LabelUserMenu->SetParent(Top);
    LabelUserMenu->SetHTMLEnabled(true);
    LabelUserMenu->SetTranslateType(trNone); // its text comes translated
    LabelUserMenu->SetBounds(GetDPIpix(8), GetDPIpix(8), GetDPIpix(300), GetDPIpix(20));

    ZpCheckBoxUserMenu = new TZpCheckBox(this);
    ZpCheckBoxUserMenu->SetName(QStringLiteral("ZpCheckBoxUserMenu"));
    ZpCheckBoxUserMenu->SetParent(Top);
    ZpCheckBoxUserMenu->SetCaption(QStringLiteral("Ano"));
    ZpCheckBoxUserMenu->SetHint(QStringLiteral("Ano chci zobrazovat menu Oblíbené"));
    ZpCheckBoxUserMenu->SetShowHint(true);
    ZpCheckBoxUserMenu->SetBounds(GetDPIpix(316), GetDPIpix(7), GetDPIpix(120), GetDPIpix(22));
    // A click changes the status line at once, but the main window's flag is not written before
    // Save calls SetChceckBox.
    ZpCheckBoxUserMenu->OnChange = [this](TObject *) { RefreshMenuInfo(); };

    ZpLabelMenuInfo = new TZpLabel(this);
    ZpLabelMenuInfo->SetName(QStringLiteral("ZpLabelMenuInfo"));
    ZpLabelMenuInfo->SetParent(Top);
    ZpLabelMenuInfo->SetHTMLEnabled(true);
    ZpLabelMenuInfo->SetTranslateType(trNone);
    ZpLabelMenuInfo->SetBounds(GetDPIpix(8), GetDPIpix(32), GetDPIpix(497), GetDPIpix(20));

    // Both trees show texts that come from the server or from the main menu, so translation by the
    // control is switched off for them.
    auto NewTree = [this](const QString &Name) {
        auto *T = new TZpTreeView(this);
        T->SetName(Name);
        T->SetParent(this);
        T->SetLabelVisible(false);
        T->SetTranslateType(trNone);
        T->SetIndent(19);
        T->SetShowHint(true);
        return T;
    };
    ZpTreeViewOblibene = NewTree(QStringLiteral("ZpTreeViewOblibene"));
    ZpTreeViewOblibene->SetAlign(alLeft);
    ZpTreeViewOblibene->SetWidth(GetDPIpix(169));
    // UpdateButtons reads both trees and four of the buttons, which are created further down. No
    // node may therefore be selected before the constructor has made them all.
    ZpTreeViewOblibene->OnChange = [this](TObject *, TZpTreeNode *) { UpdateButtons(); };
    ZpTreeViewOblibene->OnDblClick = [this](TObject *) { Odebrat(); };

    ZpSplitter = new TZpSplitter(this);
    ZpSplitter->SetName(QStringLiteral("ZpSplitter"));
    ZpSplitter->SetParent(this);
    // The position is set before the alignment because controls aligned to the same side are
    // ordered by it: the splitter has to start right of the tree to be docked there, and the
    // button panel below starts right of the splitter for the same reason.
    ZpSplitter->SetLeft(ZpTreeViewOblibene->Width());
    ZpSplitter->SetAlign(alLeft);
    ZpSplitter->SetDrivenWindow(ZpTreeViewOblibene);

    auto *Buttons = new TZpPanel(this);
    Buttons->SetName(QStringLiteral("ZpPanelButtons"));
    Buttons->SetParent(this);
    Buttons->SetLeft(ZpSplitter->Left() + ZpSplitter->Width());
    Buttons->SetAlign(alLeft);
    Buttons->SetWidth(GetDPIpix(40));
    Buttons->SetCaption(QString());
    // Top is given unscaled and scaled inside. With a height of 28, the button at 8 ends at 36 and
    // the next starts at 40, a gap of 4 within a pair; the second ends at 68 and the next pair
    // starts at 84, a gap of 16 between groups.
    auto NewButton = [&](const QString &Name, int Image, const QString &Hint, int Top) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(Buttons);
        B->SetImageListForControlType(ilt16);
        B->SetImageIndex(Image);
        B->SetHint(Hint);
        B->SetShowHint(true);
        B->SetBounds(GetDPIpix(6), GetDPIpix(Top), GetDPIpix(28), GetDPIpix(28));
        return B;
    };
    ZpImBtnNahoru = NewButton(QStringLiteral("ZpImBtnNahoru"), 103, QStringLiteral("Posun o jednu pozici nahoru"), 8);
    ZpImBtnNahoru->OnPress = [this](TObject *) { Nahoru(); };
    ZpImBtnDolu = NewButton(QStringLiteral("ZpImBtnDolu"), 102, QStringLiteral("Posun o jednu pozici dolů"), 40);
    ZpImBtnDolu->OnPress = [this](TObject *) { Dolu(); };
    ZpImBtnPridat =
        NewButton(QStringLiteral("ZpImBtnPridat"), 106, QStringLiteral("Přidat vybranou položku do mých oblíbených"), 84);
    ZpImBtnPridat->OnPress = [this](TObject *) { Pridat(); };
    ZpImBtnOdebrat = NewButton(QStringLiteral("ZpImBtnOdebrat"), 107,
                               QStringLiteral("Odebrat vybranou položku menu z mých oblíbených"), 116);
    ZpImBtnOdebrat->OnPress = [this](TObject *) { Odebrat(); };
    ZpImBtnOddelovac =
        NewButton(QStringLiteral("ZpImBtnOddelovac"), 132, QStringLiteral("Přidat oddělovač do mých oblíbených"), 160);
    ZpImBtnOddelovac->OnPress = [this](TObject *) { Oddelovac(); };

    ZpTreeViewMenu = NewTree(QStringLiteral("ZpTreeViewMenu"));
    ZpTreeViewMenu->SetAlign(alClient);
    ZpTreeViewMenu->SetHint(QStringLiteral("Menu Zephra"));
    ZpTreeViewMenu->OnChange = [this](TObject *, TZpTreeNode *) { UpdateButtons(); };
    ZpTreeViewMenu->OnDblClick = [this](TObject *) {
        // A selected group passes this test too; Pridat then finds that it is no module and adds
        // nothing.
        if (ZpTreeViewMenu->Selected())
            Pridat();
    };

    PopupMenuMenu = new TZpPopupMenu(this);
    PopupMenuMenu->SetName(QStringLiteral("PopupMenuMenu"));
    // The menu items get their texts already translated, through TrA, at the moment they are
    // built.
    TMenuItem *Add = PopupMenuMenu->ItemFastAdd(TrA(QStringLiteral("Přidat")), 98);
    Add->SetHint(TrA(QStringLiteral("Přidat vybranou položku do mých oblíbených")));
    Add->OnClick = [this](TObject *) { Pridat(); };
    PopupMenuMenu->ItemFastAddSeparator();
    PopupMenuMenu->ItemFastAdd(TrA(QStringLiteral("Rozbal celé menu")), 16)->OnClick = [this](TObject *) {
        ZpTreeViewMenu->FullExpand();
    };
    PopupMenuMenu->ItemFastAdd(TrA(QStringLiteral("Zabal celé menu")), 15)->OnClick = [this](TObject *) {
        ZpTreeViewMenu->FullCollapse();
    };
    ZpTreeViewMenu->SetPopupMenu(PopupMenuMenu);

    // Serves a destruction that runs OnDestroy while this object is still whole; the destructor
    // clears the handler and does the same work itself.
    OnDestroy = [this](TObject *) { SmazStrom(); };
    // The menu is copied after creation, not in the constructor, and again after each save, when
    // the main window's menu has been rebuilt.
    OnAfterCreate = [this](TObject *) { NactiStromMenu(); };
    OnDBRefresh = [this](TObject *) { Load(); };
    OnDBSave = [this](TObject *) { Save(); };
    // Refuses to close while an entry is marked for a write or a removed one still waits for its
    // deletion on the server. After a save with failures those marks remain, so the refusal
    // remains as well. CanClose is never set to true here, so a refusal made before is kept.
    OnCanClose = [this](TObject *, bool &CanClose) {
        const auto List = Entries();
        if (!FListSmazat.empty() ||
            std::any_of(List.begin(), List.end(), [](const TUserMenuItem *E) { return E->zmena != nic; }))
            CanClose = false;
    };
    // Nothing is selected yet, so this switches off the four buttons that need a selection. The
    // separator button needs none and stays enabled.
    UpdateButtons();
}

TZpFrameUserMenu::~TZpFrameUserMenu()
{
    // The base class would run OnDestroy once this part is gone: the entries go here.
    OnDestroy = nullptr;
    // Emptying a tree can change its selection, and the handlers would then run UpdateButtons on a
    // page half taken down. They are detached before the entries go.
    ZpTreeViewOblibene->OnChange = nullptr;
    ZpTreeViewMenu->OnChange = nullptr;
    SmazStrom();
}

// Meant for nodes of the favourites tree alone. The pointer is borrowed: the node's entry stays
// owned by the tree unless the caller takes it over, as Odebrat does.
TUserMenuItem *TZpFrameUserMenu::Entry(TZpTreeNode *Node)
{
    return Node ? reinterpret_cast<TUserMenuItem *>(Node->Data()) : nullptr;
}

// Lists the entries of the top level in the order shown, so the place in the result is the
// position the entry will be saved with. A node whose data is 0 is skipped, which matters while
// Odebrat is deleting one. The list holds borrowed pointers and is out of date after the next
// insert, move or removal.
std::vector<TUserMenuItem *> TZpFrameUserMenu::Entries() const
{
    std::vector<TUserMenuItem *> List;
    for (TZpTreeNode *N = ZpTreeViewOblibene->Items()->GetFirstNode(); N; N = N->GetNextSibling())
        if (TUserMenuItem *E = Entry(N))
            List.push_back(E);
    return List;
}

// Copies First and its following siblings under Parent, then goes down into the children of each,
// so the copy keeps the order and depth of the source. A null Parent puts the nodes on the top
// level; a null First copies nothing.
void TZpFrameUserMenu::CopyMenuLevel(TZpTreeNode *First, TZpTreeNode *Parent)
{
    TZpTreeNodes *Tree = ZpTreeViewMenu->Items();
    for (TZpTreeNode *N = First; N; N = N->GetNextSibling()) {
        std::intptr_t Data = 0;
        if (const TRecTMI *Rec = MenuRec(N)) {
            // The record is copied because the main window rebuilds its menu during Save, and a
            // pointer to its own record could then outlive it. Each copy sits in its own heap
            // object, so its address, kept as the node's data, stays good when the vector grows.
            FMenuRecords.push_back(std::make_unique<TRecTMI>(*Rec));
            FMenuRecords.back()->MI = nullptr;
            Data = std::intptr_t(FMenuRecords.back().get());
        }
        // A source node without a record gets data 0 here, and MenuRec turns that back into null.
        TZpTreeNode *Copy = Tree->AddChildObject(Parent, N->Text(), Data);
        Copy->SetImageIndex(N->ImageIndex());
        Copy->SetSelectedIndex(N->SelectedIndex());
        if (TZpTreeNode *Child = N->GetFirstChild())
            CopyMenuLevel(Child, Copy);
    }
}

// Replaces the right tree by a fresh copy of the main window's menu. Without a main window, or
// without its menu tree, the right tree is left empty. The selection is lost, so the buttons are
// set again at the end.
void TZpFrameUserMenu::NactiStromMenu()
{
    TZpTreeNodes *Tree = ZpTreeViewMenu->Items();
    Tree->BeginUpdate();
    // The nodes go before the records they point to, and node is cleared because it may refer to
    // one of those just removed.
    Tree->Clear();
    FMenuRecords.clear();
    node = nullptr;
    if (FMain && FMain->TreeViewMenu)
        CopyMenuLevel(FMain->TreeViewMenu->Items()->GetFirstNode(), nullptr);
    // The favourites are the user's own list, not something to offer for it.
    if (TZpTreeNode *First = Tree->GetFirstNode())
        if (First->Text() == QLatin1String("Moje") || First->Text() == TrA(QStringLiteral("Moje")))
            Tree->Delete(First);
    Tree->EndUpdate();
    UpdateButtons();
}

// Sets the four buttons from the current selections, so it has to run after each change to either
// tree. With three entries the last index is 2: at index 0 only down is possible, at 1 both
// directions, at 2 only up. With a single entry, index 0 is both first and last, so neither is.
void TZpFrameUserMenu::UpdateButtons()
{
    TZpTreeNode *Sel = ZpTreeViewOblibene->Selected();
    const int Count = int(Entries().size());
    ZpImBtnPridat->SetEnabled(ZpTreeViewMenu->Selected() != nullptr);
    ZpImBtnOdebrat->SetEnabled(Sel != nullptr);
    ZpImBtnNahoru->SetEnabled(Sel && Sel->Index() > 0);
    ZpImBtnDolu->SetEnabled(Sel && Sel->Index() < Count - 1);
}

// Puts the icon and the text of the check box's state into one caption; the icon is markup, which
// is why the label has HTML switched on. sTxt1 and sTxt2 come from the derived constructors, so a
// call before they are set would show the icon alone.
void TZpFrameUserMenu::RefreshMenuInfo()
{
    const bool On = ZpCheckBoxUserMenu->Checked();
    ZpLabelMenuInfo->SetCaption(htm_ico(On ? cImageOn : cImageOff) + u' ' + (On ? sTxt1 : sTxt2));
}

// Makes a node for Obj and hands Obj over to the tree. The node goes before aNextSiblingNode, or
// to the end of the top level when that is null. The new node becomes the selected one, so entries
// inserted one after another line up in the order they were added.
TZpTreeNode *TZpFrameUserMenu::VlozListItem(TZpTreeNode *aNextSiblingNode, TUserMenuItem *Obj)
{
    TZpTreeNodes *Tree = ZpTreeViewOblibene->Items();
    // The row of dashes is for display; Nazev stays a single hyphen, and that is what Save sends.
    const QString Text = Obj->Nazev == QLatin1String("-") ? cSeparatorText : Obj->Nazev;
    TZpTreeNode *Node = aNextSiblingNode ? Tree->InsertObject(aNextSiblingNode, Text, std::intptr_t(Obj))
                                         : Tree->AddChildObject(nullptr, Text, std::intptr_t(Obj));
    Node->SetImageIndex(Obj->Ikona);
    Node->SetSelectedIndex(Obj->Ikona);
    ZpTreeViewOblibene->SetSelected(Node);
    return Node;
}

// Frees the entries held by the favourites tree. Their pointers are gathered first, since they
// can't be reached once the nodes are gone, and they are deleted last, because a handler run by
// the clearing might still read an entry through its node.
void TZpFrameUserMenu::SmazStrom()
{
    std::vector<TUserMenuItem *> List = Entries();
    ZpTreeViewOblibene->Items()->Clear();
    for (TUserMenuItem *E : List)
        delete E;
}

// Makes poradi equal to the position in the tree, counted from 0, and marks for update those
// entries whose number changed. After the second of four entries is removed, the rest hold 0, 2
// and 3: the first stays untouched and the others become 1 and 2, so two rows are written.
void TZpFrameUserMenu::ReNumber()
{
    std::int32_t Counter = 0;
    for (TUserMenuItem *E : Entries()) {
        if (E->poradi != Counter) {
            E->poradi = Counter;
            // An entry waiting to be created keeps its mark, since the server has no row to update
            // yet; the new number goes along with the create.
            if (E->zmena == nic)
                E->zmena = aktualizovat;
        }
        ++Counter;
    }
}

// Replaces the favourites by the rows the server holds for TypMenu. The old entries are dropped
// before the query, so after a failed query the list is empty and a message is shown.
void TZpFrameUserMenu::Load()
{
    SmazStrom();
    TdmZpFrame *dm = new TdmZpFrame(nullptr);
    if (!FastQueryOpen(dm, QStringLiteral("Zephro_UserMenu2"), qaView,
                       {Variant(QStringLiteral("USER_TYPE_MENUITEM")), Variant(TypMenu), Variant(QStringLiteral("XXXUID")),
                        Variant(0)},
                       QString(), cFetchAll, false)) {
        // The data module was made without an owner, so both ways out of this method have to free
        // it.
        DMCloseFreeAndNil(dm);
        Msg_ChybaNacitaniUzivatelskehoMenu();
        UpdateButtons();
        return;
    }
    TZpTreeNodes *Tree = ZpTreeViewOblibene->Items();
    Tree->BeginUpdate();
    // Nodes are appended in the order of the result set; poradi is stored in the entry but does
    // not sort anything here.
    for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
        auto E = std::make_unique<TUserMenuItem>();
        E->Nazev = GetStrField(dm, QStringLiteral("name"), QString());
        E->Parametry = GetStrField(dm, QStringLiteral("parametry"), QString());
        E->Ikona = GetIntField(dm, QStringLiteral("icon_index"), -999);
        E->poradi = GetIntField(dm, QStringLiteral("poradi"), -999);
        E->lib_message_id = GetStrField(dm, QStringLiteral("id_libmessage"), QString());
        E->treeeMenuItem_id = GetIntField(dm, QStringLiteral("id_treemenuitem"), -999);
        // From here on the tree owns the entry, hence release.
        VlozListItem(nullptr, E.release());
    }
    Tree->EndUpdate();
    DMCloseFreeAndNil(dm);
    // Each insert has selected its node, which would leave the last row selected. With no
    // selection the page starts neutral, and a first added entry goes to the end.
    ZpTreeViewOblibene->SetSelected(nullptr);
    // What has just been loaded is taken as the entered state, so that filling the page does not
    // count as an edit.
    SetAllValueToEnter(true);
    RefreshMenuInfo();
    UpdateButtons();
}

// Places a new entry right after the selected one, by inserting it before that one's next sibling.
// With A, B, C and B selected, N gives A, B, N, C. If the last entry or none is selected, there is
// no next sibling and N goes to the end.
void TZpFrameUserMenu::InsertNew(std::unique_ptr<TUserMenuItem> Item)
{
    TZpTreeNode *Sel = ZpTreeViewOblibene->Selected();
    VlozListItem(Sel ? Sel->GetNextSibling() : nullptr, Item.release());
    UpdateButtons();
}

// Adds the selected module of the menu to the favourites in memory; the server learns of it at the
// next save. The list is not searched for the same module, so adding it twice gives two entries.
void TZpFrameUserMenu::Pridat()
{
    TZpTreeNodes *Tree = ZpTreeViewOblibene->Items();
    Tree->BeginUpdate();
    node = ZpTreeViewMenu->Selected();
    // Null when nothing is selected or the node has no record; the test below then skips the
    // insert, while EndUpdate still runs to match BeginUpdate.
    const TRecTMI *Rec = MenuRec(node);
    // A group is no module to start.
    if (Rec && Rec->ID_LibMessage >= 1) {
        auto E = std::make_unique<TUserMenuItem>();
        E->Nazev = node->Text();
        E->Ikona = Rec->Icon_Index;
        E->lib_message_id = QString::number(Rec->ID_LibMessage);
        E->zmena = vlozit;
        InsertNew(std::move(E));
    }
    Tree->EndUpdate();
}

// A separator is an ordinary entry with a hyphen for its name and no module behind it. It is
// marked for creation, numbered, moved and removed like the others.
void TZpFrameUserMenu::Oddelovac()
{
    TZpTreeNodes *Tree = ZpTreeViewOblibene->Items();
    Tree->BeginUpdate();
    auto E = std::make_unique<TUserMenuItem>();
    E->Nazev = QStringLiteral("-");
    E->zmena = vlozit;
    InsertNew(std::move(E));
    Tree->EndUpdate();
}

// Takes the selected entry out of the tree. One that exists on the server moves to FListSmazat and
// is deleted there at the next save; the server is not called here.
void TZpFrameUserMenu::Odebrat()
{
    TZpTreeNode *Sel = ZpTreeViewOblibene->Selected();
    if (!Sel)
        return;
    TZpTreeNodes *Tree = ZpTreeViewOblibene->Items();
    Tree->BeginUpdate();
    // Ownership passes from the node to E, so the data is cleared before the node is deleted: a
    // handler run by the deletion then sees a node without an entry, and nothing else can free it
    // a second time.
    std::unique_ptr<TUserMenuItem> E(Entry(Sel));
    Sel->SetData(0);
    Tree->Delete(Sel);
    // An entry the server never had is simply dropped.
    if (E && E->zmena != vlozit) {
        E->zmena = smazat;
        FListSmazat.push_back(std::move(E));
    }
    Tree->EndUpdate();
    UpdateButtons();
}

// Inserting before the previous sibling moves the entry up by one; the first entry has none and
// stays. Only the node moves: poradi and zmena are brought into line by ReNumber when the page is
// saved.
void TZpFrameUserMenu::Nahoru()
{
    TZpTreeNode *Sel = ZpTreeViewOblibene->Selected();
    if (!Sel)
        return;
    if (TZpTreeNode *Prev = Sel->GetPrevSibling())
        Sel->MoveTo(Prev, anamInsert);
    UpdateButtons();
}

// Moves the selected entry down by one. MoveTo can insert before a node but not after it, so the
// target is the node after the next: with A, B, C, D, moving B inserts it before D and gives A, C,
// B, D. For C there is no node after D, so it is added at the end: A, B, D, C. The last entry
// stays where it is.
void TZpFrameUserMenu::Dolu()
{
    TZpTreeNode *Sel = ZpTreeViewOblibene->Selected();
    if (!Sel)
        return;
    if (TZpTreeNode *Next = Sel->GetNextSibling()) {
        if (TZpTreeNode *AfterNext = Next->GetNextSibling())
            Sel->MoveTo(AfterNext, anamInsert);
        else
            Sel->MoveTo(Next, anamAdd);
    }
    UpdateButtons();
}

// Deletes the removed entries' rows on the server, one call each. Those that fail are moved to
// Kept and tried again at the next save. Report starts as true here, independently of the one in
// Save, and drops after the first failure, so later calls are told not to report.
void TZpFrameUserMenu::SmazatListKeSmazani()
{
    std::vector<std::unique_ptr<TUserMenuItem>> Kept;
    bool Report = true;
    for (auto &E : FListSmazat) {
        if (E->zmena != smazat)
            continue;
        const int Result = FastQueryExec(QStringLiteral("Zephro_UserMenu"), qaDelete,
                                         {Variant(QStringLiteral("TREEMENUITEM_ID")), Variant(E->treeeMenuItem_id),
                                          Variant(QStringLiteral("XXXUID")), Variant(0)},
                                         QString(), true, Report);
        if (Result < 0) {
            Report = false;
            Kept.push_back(std::move(E));
        }
    }
    // Replacing the list frees the entries whose deletion went through and leaves just the failed
    // ones, whose number Save adds to its count.
    FListSmazat = std::move(Kept);
}

// Writes the page in a fixed order: the check box's flag, the numbering, the updates and creates,
// the deletions, then the rebuild of the main window's menu. One failure does not stop the rest,
// and nothing is rolled back, so a save can succeed in part.
void TZpFrameUserMenu::Save()
{
    SetChceckBox();
    // Has to come before the loop: moved entries get their update mark here, and new ones the
    // position that is sent with their create.
    ReNumber();
    // The first failing write tells its cause; what failed stays pending for the next save.
    bool Report = true;
    int Failed = 0;
    for (TUserMenuItem *E : Entries()) {
        if (E->zmena == aktualizovat) {
            const int Result = FastQueryExec(
                QStringLiteral("Zephro_UserMenu"), qaModify,
                {Variant(QStringLiteral("NAZEV")), Variant(E->Nazev), Variant(QStringLiteral("PARAMETRY")),
                 Variant(E->Parametry), Variant(QStringLiteral("IKONA")), Variant(E->Ikona),
                 Variant(QStringLiteral("PORADI")), Variant(E->poradi), Variant(QStringLiteral("TREEMENUITEM_ID")),
                 Variant(E->treeeMenuItem_id), Variant(QStringLiteral("XXXUID")), Variant(0)},
                QString(), true, Report);
            // A negative result is a failure. The continue skips the reset of zmena at the end of
            // the loop, and this is what keeps the entry pending.
            if (Result < 0) {
                Report = false;
                ++Failed;
                continue;
            }
        } else if (E->zmena == vlozit) {
            int LastID = -1;
            const int Result = FastQueryExecWithLastID(
                QStringLiteral("Zephro_UserMenu2"), qaCreate, LastID,
                {Variant(QStringLiteral("NAZEV")), Variant(E->Nazev), Variant(QStringLiteral("PARAMETRY")),
                 Variant(E->Parametry), Variant(QStringLiteral("IKONA")), Variant(E->Ikona),
                 Variant(QStringLiteral("PORADI")), Variant(E->poradi), Variant(QStringLiteral("LIB_MESSAGE_ID")),
                 Variant(E->lib_message_id), Variant(QStringLiteral("USER_TYPE_MENUITEM")), Variant(TypMenu),
                 Variant(QStringLiteral("XXXUID")), Variant(0)},
                QString(), true, Report);
            // A create without a valid new id counts as failed too, because later updates and
            // deletions find the row by that id.
            if (Result < 0 || LastID < 1) {
                Report = false;
                ++Failed;
                continue;
            }
            // The entry is the server's now: a later change updates this row.
            E->treeeMenuItem_id = LastID;
        }
        // Reached by entries just written and by those that had nothing to write, for which it
        // changes nothing.
        E->zmena = nic;
    }
    SmazatListKeSmazani();
    // What is left in the list are deletions that failed. With one failed update and two failed
    // deletions the count is 3, and the user still gets a single message below.
    Failed += int(FListSmazat.size());
    if (FMain) {
        // The main window rebuilds its menu first; the copy on this page is then taken from the
        // new tree. In the other order the page would go on showing the old menu.
        FMain->ReCreateMenu();
        NactiStromMenu();
    }
    // After the menu's copy, which is no change of the user's either.
    SetAllValueToEnter(true);
    if (Failed > 0)
        MsgError(TrA(QStringLiteral("Některé změny menu se nepodařilo uložit na server.<br>Zůstávají neuložené, "
                                    "uložte je prosím znovu.")));
}

// ---------------------------------------------------------------------------------------------

TZpFrameMyUserMenu::TZpFrameMyUserMenu(TComponent *AOwner) : TZpFrameUserMenu(AOwner)
{
    // The base constructor has already given the frame a name; this one replaces it, so the two
    // derived pages can be told apart.
    SetName(QStringLiteral("ZpFrameMyUserMenu"));
    // Load asks for the rows of this type and Save creates new ones with it, which keeps this list
    // apart from the one of type 2. It has to be set before the first load.
    TypMenu = 1;
    LabelUserMenu->SetCaption(TrA(QStringLiteral("Zobrazit menu moje \"Oblíbené\"?")));
    sTxt1 = TrA(QStringLiteral("Moje menu je viditelné"));
    sTxt2 = TrA(QStringLiteral("Moje menu je neviditelné"));
    // Without a main window the box starts unticked. The status line is refreshed by hand
    // afterwards, as it needs the tick as well as the two texts set above.
    ZpCheckBoxUserMenu->SetCheckedPlain(Main() && Main()->bUserMenu);
    RefreshMenuInfo();
}

// Called at the start of Save, so the flag is already up to date when the main window rebuilds its
// menu. Without a main window the choice is not stored.
void TZpFrameMyUserMenu::SetChceckBox()
{
    if (Main())
        Main()->bUserMenu = ZpCheckBoxUserMenu->Checked();
}

// The same page for the modules started after login: it takes its tick from bAfterStartMenu and
// its rows from type 2. The base constructor has built the controls by now, so the label and the
// check box can be filled in here.
TZpFrameAfterStartUserMenu::TZpFrameAfterStartUserMenu(TComponent *AOwner) : TZpFrameUserMenu(AOwner)
{
    SetName(QStringLiteral("ZpFrameAfterStartUserMenu"));
    TypMenu = 2;
    LabelUserMenu->SetCaption(TrA(QStringLiteral("Povolit automatické spuštění modulů?")));
    sTxt1 = TrA(QStringLiteral("Automatické spuštění modulů je zapnuto"));
    sTxt2 = TrA(QStringLiteral("Automatické spuštění modulů je vypnuto"));
    ZpCheckBoxUserMenu->SetCheckedPlain(Main() && Main()->bAfterStartMenu);
    RefreshMenuInfo();
}

// Stores the tick in the main window's flag as the first step of Save, even if the entries that
// follow fail to be written.
void TZpFrameAfterStartUserMenu::SetChceckBox()
{
    if (Main())
        Main()->bAfterStartMenu = ZpCheckBoxUserMenu->Checked();
}
