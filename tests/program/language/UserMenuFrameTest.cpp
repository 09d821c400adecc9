// The settings pages of the favourites menu and of the modules started after login, against
// zephro-server over TLS: the module menu they offer, adding, removing, moving and separators,
// what a save sends (new entries with the server's ids, positions from 0, removals), the check
// box and the rebuilt menu, failing loads and writes, and the server's side of the lists.
#include "program/mainwindow/MainWindowTestSupport.h"

#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "program/language/Lng.h"
#include "program/language/ZpFrameUserMenu.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uTamso.h"
#include "platform/Messages.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The nodes as "text(child child)", top level joined by blanks.
QString TreeText(TZpTreeNode *First)
{
    // Siblings are joined by blanks and a node's children follow its text in brackets, so a group
    // with one module reads "Moje(Seznam osob)". A null First gives an empty string, which is why
    // an empty list can be compared with QString().
    QStringList Parts;
    for (TZpTreeNode *N = First; N; N = N->GetNextSibling()) {
        QString T = N->Text();
        if (N->GetFirstChild())
            T += u'(' + TreeText(N->GetFirstChild()) + u')';
        Parts << T;
    }
    return Parts.join(u' ');
}

// The search goes depth first: a node is compared before its children, and its children before its
// next sibling. With duplicate texts the topmost one in display order is found; an empty tree or
// an unknown text gives null.
TZpTreeNode *FindNode(TZpTreeNode *First, const QString &Text)
{
    for (TZpTreeNode *N = First; N; N = N->GetNextSibling()) {
        if (N->Text() == Text)
            return N;
        if (TZpTreeNode *In = FindNode(N->GetFirstChild(), Text))
            return In;
    }
    return nullptr;
}

// How the page shows a separator. The database holds the same entry under the name "-", so List()
// is compared with this constant but Rows() with a single dash.
const QString cSeparator = QString(17, u'-');

// The tests drive a page by its own methods and then look in three places: the page's two trees,
// the main window's flags and menu, and the tables in the server's database file, which are read
// directly and not through the client.
class UserMenuServer : public TSessionServerFixture
{
protected:
    // Set in the constructor so that it is in place before the base class's SetUp runs.
    UserMenuServer() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so it has to be asked for
        // here before Server is used.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(AddDemoModules(*Server), QString());
        Deployment.PortDevelopment = Server->Port();
        // The global keeps a pointer to a member of this fixture; TearDown has to clear it,
        // because the global outlives the test.
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(Work.isValid());
        // DiskDirLib is shared by the whole process. The old value is kept for TearDown, and the
        // test works in a folder of its own that vanishes with Work.
        OldLib = DiskDirLib;
        DiskDirLib = Work.filePath(QStringLiteral("Lib"));
        ASSERT_TRUE(QDir().mkpath(DiskDirLib));
        // The order matters: the deployment and the library folder are set first, then comes the
        // login, and only a logged-in window can build its menu from the server's rows.
        ASSERT_TRUE(LogInMainWire(Dm, *Server, Server->Port())) << Server->Log().toStdString();
        ASSERT_TRUE(W().ReCreateMenu());
    }
    void TearDown() override
    {
        // The window goes first, while the library folder and the deployment it was made with are
        // still in place; only then are the globals put back.
        Scope.Window.reset();
        DiskDirLib = OldLib;
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }

    // The page as the settings dialog makes it: through the main window, loaded.
    TZpFrameUserMenu *Page(const char *Name)
    {
        // F stays null when the window makes no page, and dynamic_cast turns null or a frame of
        // another class into null, so the tests have one thing to check before they use the page.
        TZpFrame *F = nullptr;
        W().ConfigFrameCreate(TrA(QString::fromUtf8(Name)), F);
        auto *Page = dynamic_cast<TZpFrameUserMenu *>(F);
        if (!Page)
            return nullptr;
        // The page is prepared before it is loaded: DBRefresh fills the list from the server, so a
        // page from here already shows the stored entries.
        Page->AfterCreate();
        Page->DBRefresh();
        return Page;
    }
    TZpFrameUserMenu *Favourites() { return Page("menu moje \"Oblíbené\""); }
    TZpFrameUserMenu *AfterStart() { return Page("po spuštění"); }

    static QString List(TZpFrameUserMenu *P) { return TreeText(P->ZpTreeViewOblibene->Items()->GetFirstNode()); }
    static QString Menu(TZpFrameUserMenu *P) { return TreeText(P->ZpTreeViewMenu->Items()->GetFirstNode()); }
    // Selects a module in the offered menu, which Pridat then takes. The function is void because
    // ASSERT needs it; a text that is not found ends only this helper and leaves the selection as
    // it was, while the test is marked as failed.
    static void PickMenu(TZpFrameUserMenu *P, const QString &Text)
    {
        TZpTreeNode *N = FindNode(P->ZpTreeViewMenu->Items()->GetFirstNode(), Text);
        ASSERT_NE(N, nullptr) << Text.toStdString();
        P->ZpTreeViewMenu->SetSelected(N);
    }
    static void PickEntry(TZpFrameUserMenu *P, const QString &Text)
    {
        TZpTreeNode *N = FindNode(P->ZpTreeViewOblibene->Items()->GetFirstNode(), Text);
        ASSERT_NE(N, nullptr) << Text.toStdString();
        P->ZpTreeViewOblibene->SetSelected(N);
    }
    static bool CanClose(TZpFrameUserMenu *P)
    {
        // The answer comes back through the reference, so it starts as true and only a page that
        // objects turns it to false.
        bool Can = true;
        P->CanClose(Can);
        return Can;
    }
    // The stored list of the test's user: "name:poradi" in order.
    QString Rows(int Type = 1)
    {
        // The inner query sets the order, with the id deciding between equal positions, and the
        // outer one joins the rows by blanks, for example "Seznam osob:0 -:1 Nová osoba:2". A list
        // without rows ends as an empty string.
        return QueryValue(Server->DatabasePath(),
                          QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT m.name || ':' || m.poradi AS x FROM "
                                         "user_menu m JOIN users u ON u.id = m.user_id WHERE u.login = 'novak' AND "
                                         "m.type = %1 ORDER BY m.poradi, m.id_treemenuitem)")
                              .arg(Type))
            .value_or(QString());
    }
    // Counts the rows of both list types and of all users, so zero means that nothing at all was
    // written.
    qint64 RowCount() { return QueryInt(Server->DatabasePath(), QStringLiteral("SELECT count(*) FROM user_menu")); }
    void Grant(const char *Query, bool On)
    {
        // Granting is for novak alone and may be repeated, since an existing row is ignored;
        // revoking takes the query from all users. Loading and inserting entries need
        // Zephro_UserMenu2, changing and deleting them Zephro_UserMenu, so a test can make one
        // kind of access fail and leave the other working.
        const QString Sql =
            On ? QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) SELECT '%1', id FROM users "
                                "WHERE login = 'novak'")
               : QStringLiteral("DELETE FROM query_grants WHERE query_name = '%1'");
        ASSERT_EQ(ExecSql(Server->DatabasePath(), Sql.arg(QString::fromLatin1(Query))), QString());
    }

    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QTemporaryDir Work;
    QString OldLib;
};

TEST_F(UserMenuServer, TheModuleMenuIsOfferedWithoutTheFavourites)
{
    TZpFrameUserMenu *P = Favourites();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Name(), QStringLiteral("ZpFrameMyUserMenu"));
    EXPECT_EQ(P->TypMenu, 1);
    const QString Whole = TreeText(W().TreeViewMenu->Items()->GetFirstNode());
    EXPECT_TRUE(Whole.startsWith(QStringLiteral("Zephro("))) << Whole.toStdString();
    EXPECT_EQ(Menu(P), Whole);
    EXPECT_EQ(List(P), QString());

    // With the group "Moje" in the main window's menu the page leaves it out.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO user_menu (user_id, name, icon_index, id_libmessage, poradi) SELECT "
                                     "u.id, t.module_name, t.icon_index, t.id_libmessage, 0 FROM users u, tree_menu t "
                                     "WHERE u.login = 'novak' AND t.filename = 'exDemoGrid'")),
              QString());
    // The window adds the group "Moje" when this flag is set and the menu is built again. The row
    // inserted above names no type and still counts as a favourite, which is type 1.
    W().bUserMenu = true;
    ASSERT_TRUE(W().ReCreateMenu());
    delete P; // as the settings dialog frees its pages
    ASSERT_TRUE(TreeText(W().TreeViewMenu->Items()->GetFirstNode()).startsWith(QStringLiteral("Moje(Seznam osob)")));
    TZpFrameUserMenu *Again = Favourites();
    ASSERT_NE(Again, nullptr);
    // Compared with the menu taken before there were favourites: the window's own menu now begins
    // with "Moje", the page's copy must not.
    EXPECT_EQ(Menu(Again), Whole);
    EXPECT_EQ(List(Again), QStringLiteral("Seznam osob"));
    EXPECT_TRUE(Again->ZpCheckBoxUserMenu->Checked());
    EXPECT_TRUE(Responder.Boxes.empty());
}

TEST_F(UserMenuServer, AddingRemovingMovingAndSaving)
{
    TZpFrameUserMenu *P = Favourites();
    ASSERT_NE(P, nullptr);
    EXPECT_FALSE(P->ZpImBtnPridat->Enabled());
    EXPECT_FALSE(P->ZpImBtnOdebrat->Enabled());

    // A group is no module: nothing is added.
    PickMenu(P, QStringLiteral("Studium"));
    // The button follows the selection alone and is enabled even for a group, so Pridat itself has
    // to turn the group down.
    EXPECT_TRUE(P->ZpImBtnPridat->Enabled());
    P->Pridat();
    EXPECT_EQ(List(P), QString());
    // Modules go after the selected entry: with the last one selected, at the end.
    PickMenu(P, QStringLiteral("Seznam osob"));
    P->Pridat();
    PickMenu(P, QStringLiteral("Nová osoba"));
    P->Pridat();
    EXPECT_EQ(List(P), QStringLiteral("Seznam osob Nová osoba"));
    PickEntry(P, QStringLiteral("Seznam osob"));
    // The separator goes after the selected first entry and so lands between the two modules, not
    // at the end.
    P->Oddelovac();
    EXPECT_EQ(List(P), QStringLiteral("Seznam osob ") + cSeparator + QStringLiteral(" Nová osoba"));
    // With no entry selected, at the end; an entry added and removed again sends nothing.
    P->ZpTreeViewOblibene->SetSelected(nullptr);
    PickMenu(P, QStringLiteral("Zavřít modul"));
    P->Pridat();
    EXPECT_EQ(List(P), QStringLiteral("Seznam osob ") + cSeparator + QStringLiteral(" Nová osoba Zavřít modul"));
    // Removes "Zavřít modul" without picking it, so Pridat must have left the new entry selected.
    // The entry has no row on the server yet, hence nothing is noted for deletion, but the three
    // other new entries still keep the page from closing.
    P->Odebrat();
    EXPECT_TRUE(P->ListSmazat().empty());
    EXPECT_FALSE(CanClose(P));
    EXPECT_EQ(RowCount(), 0);

    P->DBSave();
    EXPECT_EQ(Rows(), QStringLiteral("Seznam osob:0 -:1 Nová osoba:2"));
    EXPECT_TRUE(CanClose(P));
    // After a save the entries must carry the ids of their rows, or the next save could not find
    // them. Looking a row up by its position alone is enough here, because the table was empty
    // before and holds just this one list.
    for (TUserMenuItem *E : P->Entries()) {
        EXPECT_EQ(E->zmena, nic);
        EXPECT_EQ(E->treeeMenuItem_id,
                  QueryInt(Server->DatabasePath(),
                           QStringLiteral("SELECT id_treemenuitem FROM user_menu WHERE poradi = %1").arg(E->poradi)));
    }

    // Moving alone is no pending change; saved, the new entries update their own rows.
    PickEntry(P, QStringLiteral("Nová osoba"));
    // The entry is the last one, so it can go up but not down.
    EXPECT_TRUE(P->ZpImBtnNahoru->Enabled());
    EXPECT_FALSE(P->ZpImBtnDolu->Enabled());
    P->Nahoru();
    EXPECT_EQ(List(P), QStringLiteral("Seznam osob Nová osoba ") + cSeparator);
    EXPECT_TRUE(CanClose(P));
    PickEntry(P, QStringLiteral("Seznam osob"));
    // The selection travels with the entry, so two calls take it two places: from first, past
    // "Nová osoba", then past the separator to the end.
    P->Dolu();
    P->Dolu();
    EXPECT_EQ(List(P), QStringLiteral("Nová osoba ") + cSeparator + QStringLiteral(" Seznam osob"));
    // CanClose saw nothing pending after the moves, yet the save still writes the new positions.
    // The count of 3 below shows that rows were updated and not inserted again.
    P->DBSave();
    EXPECT_EQ(Rows(), QStringLiteral("Nová osoba:0 -:1 Seznam osob:2"));
    EXPECT_EQ(RowCount(), 3);

    // A removal waits for the save.
    PickEntry(P, QStringLiteral("Nová osoba"));
    P->Odebrat();
    EXPECT_EQ(P->ListSmazat().size(), 1u);
    EXPECT_FALSE(CanClose(P));
    EXPECT_EQ(RowCount(), 3);
    P->DBSave();
    // The positions close up after a removal: the separator goes from 1 to 0 and "Seznam osob"
    // from 2 to 1.
    EXPECT_EQ(Rows(), QStringLiteral("-:0 Seznam osob:1"));
    EXPECT_TRUE(P->ListSmazat().empty());

    // Loaded again, in the stored order.
    P->DBRefresh();
    EXPECT_EQ(List(P), cSeparator + QStringLiteral(" Seznam osob"));
    EXPECT_TRUE(CanClose(P));
    EXPECT_TRUE(Responder.Boxes.empty());
}

TEST_F(UserMenuServer, TheCheckBoxSwitchesTheMainWindowsListsAndTheMenuIsRebuilt)
{
    // One row for each kind of page. Flag is a pointer to member, so the same steps can clear and
    // check bUserMenu for the favourites and bAfterStartMenu for the modules run after login.
    struct TCase
    {
        bool Favourites;
        bool TFormMainZephro::*Flag;
        const char *On;
        const char *Off;
    } const Cases[] = {
        {true, &TFormMainZephro::bUserMenu, "Moje menu je viditelné", "Moje menu je neviditelné"},
        {false, &TFormMainZephro::bAfterStartMenu, "Automatické spuštění modulů je zapnuto",
         "Automatické spuštění modulů je vypnuto"},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.On);
        // The page takes the state of its check box from this flag when it is loaded, so the flag
        // is cleared before the page is made.
        W().*C.Flag = false;
        TZpFrameUserMenu *P = C.Favourites ? Favourites() : AfterStart();
        ASSERT_NE(P, nullptr);
        EXPECT_FALSE(P->ZpCheckBoxUserMenu->Checked());
        EXPECT_TRUE(P->ZpLabelMenuInfo->Caption().endsWith(QString::fromUtf8(C.Off)));
        // The user's click on the mark.
        const TRect Mark = P->ZpCheckBoxUserMenu->MarkRect();
        const LPARAM At = MAKELPARAM(Mark.Left + Mark.Width() / 2, Mark.Top + Mark.Height() / 2);
        // A press and a release in the middle of the mark, so that the control's own mouse
        // handling runs and the label changes as it does for a user; a mark at 2 that is 13 wide
        // is hit at 2 + 6 = 8.
        P->ZpCheckBoxUserMenu->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At);
        P->ZpCheckBoxUserMenu->Perform(WM_LBUTTONUP, 0, At);
        EXPECT_TRUE(P->ZpCheckBoxUserMenu->Checked());
        EXPECT_TRUE(P->ZpLabelMenuInfo->Caption().endsWith(QString::fromUtf8(C.On)));
        EXPECT_TRUE(P->ZpLabelMenuInfo->Caption().contains(QStringLiteral("idx:181")));
        PickMenu(P, QStringLiteral("Seznam osob"));
        P->Pridat();
        P->DBSave();
        EXPECT_TRUE(W().*C.Flag);
        // The two pages share one table and differ in the type column: 1 for the favourites, 2 for
        // the modules run after login.
        EXPECT_EQ(Rows(C.Favourites ? 1 : 2), QStringLiteral("Seznam osob:0"));
    }
    // The favourites show at once in the rebuilt menu.
    EXPECT_TRUE(TreeText(W().TreeViewMenu->Items()->GetFirstNode()).startsWith(QStringLiteral("Moje(Seznam osob)")));
    EXPECT_TRUE(Responder.Boxes.empty());
}

TEST_F(UserMenuServer, AFailedWriteKeepsThePendingChangeAndSaysSo)
{
    TZpFrameUserMenu *P = Favourites();
    ASSERT_NE(P, nullptr);
    PickMenu(P, QStringLiteral("Seznam osob"));
    P->Pridat();
    // Without this grant the server refuses the insert, while the entry is already in the page's
    // list.
    Grant("Zephro_UserMenu2", false);
    P->DBSave();
    EXPECT_EQ(RowCount(), 0);
    ASSERT_FALSE(Responder.Boxes.empty());
    EXPECT_TRUE(Responder.Boxes.back().Text.contains(QStringLiteral("nepodařilo uložit")))
        << Responder.Boxes.back().Text.toStdString();
    ASSERT_EQ(P->Entries().size(), 1u);
    // The mark for inserting has to survive the failure; it makes the next save send the entry
    // again and keeps the page from closing until then.
    EXPECT_EQ(P->Entries()[0]->zmena, vlozit);
    EXPECT_FALSE(CanClose(P));

    // Once the server takes it, one row with the entry's new id; a later change updates that row.
    Grant("Zephro_UserMenu2", true);
    Responder.Boxes.clear();
    P->DBSave();
    EXPECT_TRUE(Responder.Boxes.empty());
    EXPECT_EQ(Rows(), QStringLiteral("Seznam osob:0"));
    EXPECT_GT(P->Entries()[0]->treeeMenuItem_id, 0);
    EXPECT_TRUE(CanClose(P));

    // A failed removal stays waiting too.
    P->ZpTreeViewOblibene->SetSelected(P->ZpTreeViewOblibene->Items()->GetFirstNode());
    P->Odebrat();
    // Deleting goes through the other query, so this time the insert right is left alone and only
    // the removal fails.
    Grant("Zephro_UserMenu", false);
    P->DBSave();
    EXPECT_EQ(RowCount(), 1);
    // The removed entry stays noted for deletion; were it dropped here, the row would remain on
    // the server with nothing left to delete it.
    EXPECT_EQ(P->ListSmazat().size(), 1u);
    EXPECT_FALSE(Responder.Boxes.empty());
    EXPECT_FALSE(CanClose(P));
    Grant("Zephro_UserMenu", true);
    Responder.Boxes.clear();
    P->DBSave();
    EXPECT_EQ(RowCount(), 0);
    EXPECT_TRUE(P->ListSmazat().empty());
    EXPECT_TRUE(Responder.Boxes.empty());
}

TEST_F(UserMenuServer, AFailedLoadSaysSoAndLeavesTheListEmpty)
{
    TZpFrameUserMenu *P = Favourites();
    ASSERT_NE(P, nullptr);
    PickMenu(P, QStringLiteral("Seznam osob"));
    P->Pridat();
    P->DBSave();
    ASSERT_EQ(List(P), QStringLiteral("Seznam osob"));
    // The row is still stored, but the load is refused. The page must then show an empty list and
    // not the entries it held before, which would pass for freshly loaded ones.
    Grant("Zephro_UserMenu2", false);
    P->DBRefresh();
    EXPECT_EQ(List(P), QString());
    ASSERT_EQ(Responder.Boxes.size(), 1u);
    EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("Došlo k chybě načtení uživatelského menu!")));
}

// Each user reads, changes and removes only the own entries.
TEST_F(UserMenuServer, TheServerKeepsEveryUsersListToItsUser)
{
    ASSERT_TRUE(Server->AddUser(QStringLiteral("jina"), QStringLiteral("Jine-heslo-pro-testy-1")));
    // The row gets the fixed id 500 so that the calls below can aim at another user's entry by its
    // id.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO user_menu (id_treemenuitem, user_id, name, poradi) SELECT 500, id, "
                                     "'Cizí', 0 FROM users WHERE login = 'jina'")),
              QString());
    TZpFrameUserMenu *P = Favourites();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(List(P), QString());
    // The parameters go in pairs of name and value. The call names the foreign row's id while
    // novak is logged in, and the expected 0 stands for no row changed.
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_UserMenu"), qaModify,
                            {Variant(QStringLiteral("NAZEV")), Variant(QStringLiteral("Změněno")),
                             Variant(QStringLiteral("PARAMETRY")), Variant(QString()), Variant(QStringLiteral("IKONA")),
                             Variant(1), Variant(QStringLiteral("PORADI")), Variant(3),
                             Variant(QStringLiteral("TREEMENUITEM_ID")), Variant(500), Variant(QStringLiteral("XXXUID")),
                             Variant(0)}),
              0);
    EXPECT_EQ(FastQueryExec(QStringLiteral("Zephro_UserMenu"), qaDelete,
                            {Variant(QStringLiteral("TREEMENUITEM_ID")), Variant(500), Variant(QStringLiteral("XXXUID")),
                             Variant(0)}),
              0);
    // One look covers both calls: the row still being there rules out the delete, and its old name
    // rules out the change.
    EXPECT_EQ(QueryValue(Server->DatabasePath(), QStringLiteral("SELECT name FROM user_menu WHERE id_treemenuitem = 500")),
              QStringLiteral("Cizí"));
}

// A database whose lists only pointed at menu rows keeps them as entries of their own.
TEST_F(UserMenuServer, AnOlderListIsKeptWhenTheServerIsUpdated)
{
    // Builds the older table, which has no name column, with one entry in each list. The last
    // condition pairs exDemoGrid with k = 1 and exDemoForm with k = 2 and drops the two crossed
    // pairs; k then serves as both type and position.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("DROP TABLE user_menu; CREATE TABLE user_menu (user_id INTEGER NOT NULL, "
                                     "id_treemenuitem INTEGER NOT NULL, type INTEGER NOT NULL DEFAULT 1, poradi INTEGER "
                                     "NOT NULL DEFAULT 0, PRIMARY KEY (user_id, id_treemenuitem, type)); INSERT INTO "
                                     "user_menu (user_id, id_treemenuitem, type, poradi) SELECT u.id, t.id_treemenuitem, "
                                     "t2.k, t2.k FROM users u, tree_menu t, (SELECT 1 AS k UNION SELECT 2) t2 WHERE "
                                     "u.login = 'novak' AND t.filename IN ('exDemoGrid', 'exDemoForm') AND "
                                     "(t.filename = 'exDemoGrid') = (t2.k = 1)")),
              QString());
    ASSERT_TRUE(Server->RunTool({QStringLiteral("init"), QStringLiteral("--database"), Server->DatabasePath()}))
        << Server->Error().toStdString();
    // The conversion keeps the stored position, so the entry stays at 1 and is not renumbered from
    // 0; the name now comes from the menu row it pointed at.
    EXPECT_EQ(Rows(1), QStringLiteral("Seznam osob:1"));
    EXPECT_EQ(Rows(2), QStringLiteral("Nová osoba:2"));
    TZpFrameUserMenu *P = AfterStart();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(List(P), QStringLiteral("Nová osoba"));
    // The converted entry still names its module.
    ASSERT_EQ(P->Entries().size(), 1u);
    EXPECT_EQ(P->Entries()[0]->lib_message_id,
              QueryValue(Server->DatabasePath(),
                         QStringLiteral("SELECT id_libmessage FROM tree_menu WHERE filename = 'exDemoForm'")));
}

} // namespace
