// The module menu's records: the server's rows ("Zephro_Menu6", and the user's own group "Moje"
// from "Zephro_UserMenu2") placed under their parents in the hidden tree, each level tidied.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/dm.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/lists/ZpTreeView.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/messaging/ZpZephro.h"
#include "package/richtext/uHTML.h"

#include <QHash>

#include <unordered_map>

namespace {

// Tests the prefix only, and in exact case, so a longer name that starts with it counts as well.
bool IsBrowserFile(const QString &FileName)
{
    return FileName.startsWith(QLatin1String("exBrowser"));
}

bool IsSeparator(const TRecTMI *Rec)
{
    return Rec && Rec->Caption == QLatin1String("-");
}

// The text of a node or menu item: struck through while an identity is tested for an item that
// does not support it (a plain caption otherwise).
bool StruckThrough(const TRecTMI *Rec)
{
    return TFormMainZephro::IdentityTesting() && !Rec->OptVUID && Rec->Internal == 0 && Rec->ID_Library != -999 &&
           !IsSeparator(Rec);
}

// The query ran and its data module reports no error (an empty result is a result).
bool Answered(TdmZpFrame *Dm)
{
    return Dm->smResultSet && Dm->smResultSet->Active() && (Dm->smResultSet->RecordCount() == 0 || DMCheck(Dm));
}

} // namespace

// The node's data is a plain pointer stored as an integer. MenuRecords owns the record once the
// tree is filled, so the result must not be kept beyond a rebuild.
TRecTMI *TFormMainZephro::NodeRec(const TZpTreeNode *Node)
{
    return Node ? reinterpret_cast<TRecTMI *>(Node->Data()) : nullptr;
}

bool TFormMainZephro::IdentityTesting()
{
    // A non-empty VUID means an identity is being tested; before the data module exists the answer
    // is no.
    return dmZephro && !dmZephro->VUID.isEmpty();
}

bool TFormMainZephro::InitTreeMenu()
{
    TdmZpFrame *dm = new TdmZpFrame();
    // Closes and frees the data module on each return. It holds a reference to the pointer, so dm
    // itself is the variable that gets reset.
    struct TFree
    {
        TdmZpFrame *&Dm;
        ~TFree() { DMCloseFreeAndNil(Dm); }
    } Free{dm};
    // A failure leaves here before FillTreeMenu has touched anything, so the previous menu stays
    // as it was.
    if (!FastQueryOpen(dm, QStringLiteral("Zephro_Menu6"), qaView,
                       {Variant(QStringLiteral("LANG_CODE")), Variant(LngZephroCode)}, QString(), cFetchAll, false) ||
        !Answered(dm)) {
        Msg_NelzeVytvoritMenu();
        return false;
    }
    std::vector<std::unique_ptr<TRecTMI>> Rows;
    for (dm->smResultSet->First(); !dm->smResultSet->Eof(); dm->smResultSet->Next()) {
        auto Rec = std::make_unique<TRecTMI>();
        // The default is -999 and not 0 because 0 has a meaning here: ID_Parent 0 marks the top
        // level and Visible 0 hides an item. A row lacking these fields must not fall into either
        // case.
        const auto Int = [&](const char *Field) { return GetIntField(dm, QString::fromLatin1(Field), -999); };
        const auto Str = [&](const char *Field) { return GetStrField(dm, QString::fromLatin1(Field), QString()); };
        Rec->FileName = Str("Filename");
        // This row also supplies the program's own help link and is still added as an item.
        if (Rec->FileName == QLatin1String("Zephro"))
            sZephroHelpLink = Str("help_link");
        Rec->ID_TreeMenuItem = Int("ID_Treemenuitem");
        Rec->ID_Parent = Int("ID_Parent");
        Rec->Caption = Str("module_name");
        Rec->CaptionEn = Str("module_name_en");
        Rec->Description = Str("module_hint");
        Rec->Icon_Index = Int("Icon_Index");
        Rec->ID_LibMessage = Int("ID_Libmessage");
        Rec->Text = Str("Text");
        Rec->ID_Library = Int("ID_Library");
        if (IsBrowserFile(Rec->FileName))
            Rec->exType = extBrowser;
        Rec->Ver = Str("Ver");
        Rec->Uni_Load = Int("Uni_Load");
        Rec->Visible = Int("Visible");
        Rec->Internal = Int("Internal");
        Rec->WinFileName = Str("WinFileName");
        Rec->HelpLink = Str("help_link");
        Rec->Hash = Str("soubor_hash_64");
        Rec->OptVUID = StrToBoolean(Str("opt_vuid"));
        Rec->OptLang = StrToBoolean(Str("opt_lang"));
        Rows.push_back(std::move(Rec));
    }
    FillTreeMenu(std::move(Rows));

    // The user's group is optional: if its query fails, there is no message and the main menu
    // stands alone.
    if (bUserMenu) {
        TdmZpFrame *um = new TdmZpFrame();
        if (FastQueryOpen(um, QStringLiteral("Zephro_UserMenu2"), qaView,
                          {Variant(QStringLiteral("USER_TYPE_MENUITEM")), Variant(1), Variant(QStringLiteral("XXXUID")),
                           Variant(0)},
                          QString(), cFetchAll, false) &&
            Answered(um)) {
            TZpTreeNodes *Nodes = ZpTreeView->Items();
            Nodes->BeginUpdate();
            auto Group = std::make_unique<TRecTMI>();
            Group->Caption = TrA(QStringLiteral("Moje"));
            Group->Description = Group->Caption;
            // The node keeps the raw address of the record. Moving the unique_ptr into Own later
            // does not move the record, so the address stays valid. If the query gives no rows,
            // the group has no children and CreateISMenu leaves it out of both menus.
            TZpTreeNode *GroupNode = Nodes->AddChildObjectFirst(nullptr, Group->Caption, std::intptr_t(Group.get()));
            std::vector<std::unique_ptr<TRecTMI>> Own;
            Own.push_back(std::move(Group));
            for (um->smResultSet->First(); !um->smResultSet->Eof(); um->smResultSet->Next()) {
                auto Rec = std::make_unique<TRecTMI>();
                // Missing numbers are -1 here, unlike the -999 of the main query. Visible and
                // Internal are not read and keep the record's defaults.
                const auto Int = [&](const char *Field) { return GetIntField(um, QString::fromLatin1(Field), -1); };
                const auto Str = [&](const char *Field) { return GetStrField(um, QString::fromLatin1(Field), QString()); };
                Rec->Caption = Str("name");
                Rec->Description = Rec->Caption;
                Rec->FileName = Str("Filename");
                Rec->exType = IsBrowserFile(Rec->FileName) ? extBrowser : extModul;
                Rec->HelpLink = Str("help_link");
                Rec->ID_TreeMenuItem = Int("id_treemenuitem");
                Rec->Text = Str("Text");
                Rec->Icon_Index = Int("icon_index");
                Rec->ID_LibMessage = Int("ID_Libmessage");
                Rec->ID_Library = Int("ID_Library");
                Rec->Uni_Load = Int("uni_load");
                Rec->Rank = Int("poradi");
                Rec->WinFileName = Str("WinFileName");
                Rec->Ver = Str("ver");
                Rec->OptVUID = StrToBoolean(Str("opt_vuid"));
                Rec->OptLang = StrToBoolean(Str("opt_lang"));
                TZpTreeNode *Node = Nodes->AddChildObject(GroupNode, Rec->Caption, std::intptr_t(Rec.get()));
                Node->SetImageIndex(Rec->Icon_Index);
                Node->SetSelectedIndex(Rec->Icon_Index);
                Own.push_back(std::move(Rec));
            }
            Nodes->EndUpdate();
            // The group and its items come first in node order.
            for (auto &R : MenuRecords)
                Own.push_back(std::move(R));
            MenuRecords = std::move(Own);
        }
        DMCloseFreeAndNil(um);
    }
    return true;
}

// Takes over the rows, replaces the hidden tree and all records with them, and leaves MenuRecords
// in node order. Rows may arrive in any order, as a child waits for a later pass until its parent
// is placed.
void TFormMainZephro::FillTreeMenu(std::vector<std::unique_ptr<TRecTMI>> Rows)
{
    TZpTreeNodes *Nodes = ZpTreeView->Items();
    Nodes->BeginUpdate();
    // Ends the tree's update also when an exception leaves the method.
    struct TEnd
    {
        TZpTreeNodes *N;
        ~TEnd() { N->EndUpdate(); }
    } End{Nodes};

    // The old records go first: whatever still points at one finds it invalid.
    for (auto &R : MenuRecords)
        R->RecordOK = 0;
    // The nodes go before the records, since each node points at one.
    Nodes->Clear();
    MenuRecords.clear();

    // Passes: the top level first, then every row whose parent is placed (the first node placed
    // with an id takes its children). A pass that places nothing ends the walk, as every later
    // one would place nothing either.
    std::unordered_map<TRecTMI *, std::unique_ptr<TRecTMI>> Pool;
    QHash<std::int32_t, TZpTreeNode *> Placed;
    std::vector<char> Taken(Rows.size(), 0);
    std::size_t Left = Rows.size();
    MenuBuildPasses = 0;
    const bool Strike = IdentityTesting();
    // Rows 5 under 0, 9 under 7 and 7 under 5, in this order, take three passes: the first places
    // 5; the second skips 9, whose parent is not there yet, and places 7; the third places 9. Had
    // 7 come before 9, two would do, because Placed grows during a pass.
    while (Left > 0 && std::size_t(MenuBuildPasses) <= Rows.size()) {
        const bool First = MenuBuildPasses == 0;
        ++MenuBuildPasses;
        std::size_t PlacedNow = 0;
        for (std::size_t i = 0; i < Rows.size(); ++i) {
            if (Taken[i])
                continue;
            TRecTMI *Rec = Rows[i].get();
            TZpTreeNode *Parent = nullptr;
            if (First) {
                if (Rec->ID_Parent != 0)
                    continue;
            } else {
                Parent = Placed.value(Rec->ID_Parent, nullptr);
                if (!Parent)
                    continue;
            }
            Taken[i] = 1;
            --Left;
            ++PlacedNow;
            // A row with both ids 0 is dropped on purpose. It already counts as taken, so it does
            // not raise the error below.
            if (Rec->ID_TreeMenuItem == 0 && Rec->ID_Parent == 0) {
                Rec->RecordOK = 0;
                Rows[i].reset();
                continue;
            }
            const QString Text = Strike && StruckThrough(Rec) ? html_strike(Rec->Caption) : Rec->Caption;
            TZpTreeNode *Node = Parent ? Nodes->AddChildObject(Parent, Text, std::intptr_t(Rec))
                                       : Nodes->AddObject(nullptr, Text, std::intptr_t(Rec));
            Node->SetImageIndex(Rec->Icon_Index);
            Node->SetSelectedIndex(Rec->Icon_Index);
            // With a duplicate id the first node placed keeps the children. Ids of zero or less
            // are not registered, so nothing can be placed under them.
            if (Rec->ID_TreeMenuItem > 0 && !Placed.contains(Rec->ID_TreeMenuItem))
                Placed.insert(Rec->ID_TreeMenuItem, Node);
            // The record's address is both the key here and the node's data, which lets Remove and
            // the final loop find the owner from a node.
            Pool.emplace(Rec, std::move(Rows[i]));
        }
        if (PlacedNow == 0)
            break;
    }
    // Rows are left over when their parent is missing or when they form a ring, such as 3 under 4
    // and 4 under 3. They are reported and left out, and the rest of the menu is still built.
    if (Left > 0) {
        for (std::size_t i = 0; i < Rows.size(); ++i)
            if (!Taken[i] && Rows[i])
                Rows[i]->RecordOK = 0;
        MsgError(TrA(QStringLiteral("Chyba ve struktuře stromu! Kontaktujte svého administrátora!")));
    }

    // Tidying, level by level: no separator at a level's start or end, and of adjacent siblings
    // with one caption only the last.
    const auto Remove = [&](TZpTreeNode *Node) {
        // The node's descendants' records go with it.
        std::vector<TZpTreeNode *> Stack{Node};
        // The whole branch is walked before the node is deleted, because the walk needs the child
        // links. Callers must fetch the next sibling beforehand.
        while (!Stack.empty()) {
            TZpTreeNode *N = Stack.back();
            Stack.pop_back();
            if (TRecTMI *R = NodeRec(N)) {
                R->RecordOK = 0;
                Pool.erase(R);
            }
            for (TZpTreeNode *C = N->GetFirstChild(); C; C = C->GetNextSibling())
                Stack.push_back(C);
        }
        Nodes->Delete(Node);
    };
    // The null entry stands for the top level; nodes with children are added as their own level is
    // tidied.
    std::vector<TZpTreeNode *> Levels{nullptr};
    while (!Levels.empty()) {
        TZpTreeNode *Parent = Levels.back();
        Levels.pop_back();
        TZpTreeNode *FirstChild = Parent ? Parent->GetFirstChild() : Nodes->GetFirstNode();
        while (FirstChild && IsSeparator(NodeRec(FirstChild))) {
            TZpTreeNode *Next = FirstChild->GetNextSibling();
            Remove(FirstChild);
            FirstChild = Next;
        }
        TZpTreeNode *Last = nullptr;
        for (TZpTreeNode *N = FirstChild; N;) {
            TZpTreeNode *Next = N->GetNextSibling();
            // The later of two equal neighbours stays, and the earlier one goes with everything
            // below it. Since separators share the caption "-", a run of them shrinks to one in
            // the same way.
            if (Next && NodeRec(Next) && NodeRec(N) && NodeRec(Next)->Caption == NodeRec(N)->Caption) {
                Remove(N);
            } else {
                Last = N;
                if (N->GetFirstChild())
                    Levels.push_back(N);
            }
            N = Next;
        }
        // One removal is enough, because the comparison above has already reduced neighbouring
        // separators to a single one.
        if (Last && IsSeparator(NodeRec(Last)))
            Remove(Last);
    }

    // The records in node order.
    MenuRecords.reserve(Pool.size());
    // GetNext visits a node's children before its next sibling, so the records end up in the order
    // the user sees. InitTreeMenu relies on this when it puts the user's own records in front.
    for (TZpTreeNode *N = Nodes->GetFirstNode(); N; N = N->GetNext()) {
        auto It = Pool.find(NodeRec(N));
        if (It != Pool.end()) {
            MenuRecords.push_back(std::move(It->second));
            Pool.erase(It);
        }
    }
}
