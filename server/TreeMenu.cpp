#include "server/TreeMenu.h"

#include "server/Database.h"

namespace zs {

namespace {

const char *const cTables = R"sql(
CREATE TABLE IF NOT EXISTS tree_menu (
    id_treemenuitem INTEGER PRIMARY KEY CHECK (id_treemenuitem > 0),
    id_parent INTEGER NOT NULL DEFAULT 0,
    module_name TEXT NOT NULL,
    module_name_en TEXT NOT NULL DEFAULT '',
    module_hint TEXT NOT NULL DEFAULT '',
    icon_index INTEGER NOT NULL DEFAULT -1,
    id_libmessage INTEGER NOT NULL DEFAULT 0,
    text TEXT NOT NULL DEFAULT '',
    filename TEXT NOT NULL DEFAULT '' COLLATE NOCASE,
    uni_load INTEGER NOT NULL DEFAULT 1,
    visible INTEGER NOT NULL DEFAULT 1,
    internal INTEGER NOT NULL DEFAULT 0,
    help_link TEXT NOT NULL DEFAULT '',
    opt_vuid TEXT NOT NULL DEFAULT '0',
    opt_lang TEXT NOT NULL DEFAULT '0',
    poradi INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS tree_menu_filename ON tree_menu (filename);
CREATE TABLE IF NOT EXISTS user_menu (
    id_treemenuitem INTEGER PRIMARY KEY,
    user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    type INTEGER NOT NULL DEFAULT 1 CHECK (type IN (1, 2)),
    name TEXT NOT NULL,
    parametry TEXT NOT NULL DEFAULT '',
    icon_index INTEGER NOT NULL DEFAULT -1,
    id_libmessage INTEGER NOT NULL DEFAULT 0,
    poradi INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS user_menu_user ON user_menu (user_id, type, poradi);
-- A module or command row is named by its library message; rows that come without one take their
-- own id, so the users' menus can point at every row that opens something.
UPDATE tree_menu SET id_libmessage = id_treemenuitem WHERE id_libmessage = 0 AND (filename <> '' OR text <> '');
CREATE TRIGGER IF NOT EXISTS tree_menu_libmessage AFTER INSERT ON tree_menu
WHEN NEW.id_libmessage = 0 AND (NEW.filename <> '' OR NEW.text <> '')
BEGIN
    UPDATE tree_menu SET id_libmessage = NEW.id_treemenuitem WHERE id_treemenuitem = NEW.id_treemenuitem;
END;
)sql";

// The users' menus once held references to menu rows only; each entry now keeps its own id, text,
// image, parameters and the library message of its row (a separator none).
const char *const cUserMenuFromRows = R"sql(
ALTER TABLE user_menu RENAME TO user_menu_rows;
)sql";
const char *const cUserMenuRowsCopy = R"sql(
INSERT INTO user_menu (user_id, type, name, icon_index, id_libmessage, poradi)
SELECT u.user_id, u.type, t.module_name, t.icon_index, t.id_libmessage, u.poradi
FROM user_menu_rows u JOIN tree_menu t ON t.id_treemenuitem = u.id_treemenuitem
ORDER BY u.user_id, u.type, u.poradi;
DROP TABLE user_menu_rows;
)sql";

// A module row's library as the client knows it: its id (the version row's), version, file and
// hash; a command has library 0 (internal), a group or a separator none.
#define ZS_MENU_LIBRARY                                                                                    \
    "CASE WHEN t.filename <> '' THEN v.rowid WHEN t.text <> '' THEN 0 END AS ID_Library, "              \
    "CASE WHEN t.filename = '' THEN '' ELSE t.filename || '.so' END AS WinFileName "
#define ZS_MENU_JOIN "LEFT JOIN module_versions v ON v.name = t.filename || '.so' "
// Rows the user may open: every row without a library, and the libraries granted to the user.
#define ZS_MENU_ALLOWED                                                                                    \
    "(t.filename = '' OR EXISTS (SELECT 1 FROM module_grants g WHERE g.name = t.filename || '.so' AND "  \
    "g.user_id = :XXXUID))"

struct TMenuQuery
{
    const char *Name;
    int Action;
    const char *Sql;
};

const TMenuQuery cMenuQueries[] = {
    // The menu in the interface language (the English caption where there is one), in menu order.
    {"Zephro_Menu6", 64,
     "SELECT t.id_treemenuitem AS ID_Treemenuitem, t.id_parent AS ID_Parent, "
     "CASE WHEN lower(COALESCE(:LANG_CODE, '')) = 'en' AND t.module_name_en <> '' THEN t.module_name_en "
     "ELSE t.module_name END AS module_name, t.module_name_en, t.module_hint, t.icon_index AS Icon_Index, "
     "t.id_libmessage AS ID_Libmessage, t.text AS Text, t.filename AS Filename, v.version AS Ver, "
     "t.uni_load AS Uni_Load, t.visible AS Visible, t.internal AS Internal, t.help_link, "
     "v.hash AS soubor_hash_64, t.opt_vuid, t.opt_lang, " ZS_MENU_LIBRARY
     "FROM tree_menu t " ZS_MENU_JOIN "WHERE " ZS_MENU_ALLOWED " ORDER BY t.poradi, t.id_treemenuitem"},
    // The user's own list (USER_TYPE_MENUITEM 1: the favourites "Moje", 2: the modules started after
    // login) in the user's order, each entry with the menu row of its library message; separators
    // come without one, entries whose row is gone or not the user's to open are left out.
    {"Zephro_UserMenu2", 64,
     "SELECT u.name, u.parametry, u.icon_index, u.poradi, u.id_libmessage, u.id_treemenuitem, "
     "t.filename AS Filename, t.help_link, t.text AS Text, t.uni_load, "
     "v.version AS ver, t.opt_vuid, t.opt_lang, " ZS_MENU_LIBRARY "FROM user_menu u "
     "LEFT JOIN tree_menu t ON u.id_libmessage > 0 AND t.id_libmessage = u.id_libmessage " ZS_MENU_JOIN
     "WHERE u.user_id = :XXXUID AND u.type = :USER_TYPE_MENUITEM AND (u.id_libmessage <= 0 OR (t.id_treemenuitem "
     "IS NOT NULL AND " ZS_MENU_ALLOWED ")) ORDER BY u.poradi, u.id_treemenuitem"},
    // A new entry of the user's list; its id comes back as QUERY_LASTID.
    {"Zephro_UserMenu2", 16,
     "INSERT INTO user_menu (user_id, type, name, parametry, icon_index, id_libmessage, poradi) VALUES (:XXXUID, "
     ":USER_TYPE_MENUITEM, COALESCE(:NAZEV, ''), COALESCE(:PARAMETRY, ''), COALESCE(:IKONA, -1), "
     "COALESCE(CAST(NULLIF(trim(:LIB_MESSAGE_ID), '') AS INTEGER), 0), COALESCE(:PORADI, 0))"},
    // Changes and removals reach the user's own entries only.
    {"Zephro_UserMenu", 32,
     "UPDATE user_menu SET name = COALESCE(:NAZEV, ''), parametry = COALESCE(:PARAMETRY, ''), icon_index = "
     "COALESCE(:IKONA, -1), poradi = COALESCE(:PORADI, 0) WHERE id_treemenuitem = :TREEMENUITEM_ID AND "
     "user_id = :XXXUID"},
    {"Zephro_UserMenu", 48, "DELETE FROM user_menu WHERE id_treemenuitem = :TREEMENUITEM_ID AND user_id = :XXXUID"},
};

struct TDemoRow
{
    // Rows with a command are the program's own (internal).
    qint64 Id;
    qint64 Parent;
    const char *Caption;
    const char *CaptionEn;
    const char *Hint;
    qint64 Icon;
    const char *Text;
    const char *FileName;
    qint64 UniLoad;
};

// Groups first; in each group the order of the rows. Every item but a separator has a picture (the
// groups a folder, the full-screen command the toolbar button's): the menu tree keeps an image's room
// before every caption, and an item without one would show an empty gap there.
const TDemoRow cDemoMenu[] = {
    {1, 0, "Zephro", "Zephro", "", 81, "", "", 0},
    {101, 1, "Obnovit menu", "Refresh menu", "Načte menu znovu ze serveru.", 12, "cmdAppRefreshTreeMenu", "", 0},
    {102, 1, "-", "-", "", -1, "", "", 0},
    {103, 1, "Celá obrazovka", "Full screen", "Okno přes celou obrazovku.", 13, "cmdAppFullScreen", "", 0},
    {104, 1, "Zavřít modul", "Close module", "Zavře otevřený modul.", 17, "cmdModClose", "", 0},
    // The interface language, kept for the next start; each item carries its own language's name.
    {107, 1, "-", "-", "", -1, "", "", 0},
    {108, 1, "Čeština", "Čeština", "Zephro česky.", 71, "cmdAppSetLng cs", "", 0},
    {109, 1, "English", "English", "Zephro in English.", 71, "cmdAppSetLng en", "", 0},
    {105, 1, "-", "-", "", -1, "", "", 0},
    {106, 1, "Ukončit Zephro", "Quit Zephro", "nic", 2, "cmdAppClose", "", 0},
    {2, 0, "Studium", "Study", "", 81, "", "", 0},
    {201, 2, "Úvod", "Welcome", "Uvítání a rozcestník k ukázkovým modulům.", 4, "", "exLogin", 1},
    {202, 2, "-", "-", "", -1, "", "", 0},
    {203, 2, "Seznam osob", "People", "Seznam osob s filtrem a řazením na serveru.", 209, "", "exDemoGrid", 3},
    {204, 2, "Nová osoba", "New person", "Formulář pro zápis nové osoby.", 147, "", "exDemoForm", 5},
    {205, 2, "Prohlížeč", "Browser", "Webové stránky v okně Zephra.", 261, "", "exBrowser", 0},
    {3, 0, "Nápověda", "Help", "", 81, "", "", 0},
    {301, 3, "Nápověda k Zephru", "Zephro help", "Otevře nápovědu.", 9, "cmdAppHelp", "", 0},
    {302, 3, "O programu", "About", "Verze a informace o programu.", 181, "cmdAppAbout", "", 0},
};

// The study views' modules, at the end of the "Studium" group.
const TDemoRow cDemoStudyMenu[] = {
    {206, 2, "Rozvrh", "Timetable", "Týdenní rozvrh studijních skupin; bloky lze přesouvat.", 660, "", "exDemoRozvrh", 3},
    {207, 2, "Studijní plán", "Study plan", "Studijní plán oboru Informatika po semestrech.", 661, "", "exDemoStudPlan", 3},
};

} // namespace

void SeedTreeMenu(TDatabase &Db)
{
    bool rowsOnly = false;
    {
        TStatement old(Db, QStringLiteral("SELECT (SELECT COUNT(*) FROM pragma_table_info('user_menu')) > 0 AND "
                                          "(SELECT COUNT(*) FROM pragma_table_info('user_menu') WHERE name = 'name') = 0"));
        rowsOnly = old.Step() && old.ColumnInt(0) == 1;
    }
    if (rowsOnly)
        Db.Exec(QString::fromUtf8(cUserMenuFromRows));
    Db.Exec(QString::fromUtf8(cTables));
    if (rowsOnly)
        Db.Exec(QString::fromUtf8(cUserMenuRowsCopy));
    for (const auto &q : cMenuQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql));
}

void GrantTreeMenuQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cMenuQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

std::optional<qint64> SetMenuModule(TDatabase &Db, const TMenuModule &Module, QString &Error)
{
    if (Module.Parent != 0) {
        TStatement parent(Db, QStringLiteral("SELECT 1 FROM tree_menu WHERE id_treemenuitem = ?1 AND filename = '' "
                                             "AND text = '' AND module_name <> '-'"));
        parent.Bind(1, Module.Parent);
        if (!parent.Step()) {
            Error = QStringLiteral("no menu group %1").arg(Module.Parent);
            return std::nullopt;
        }
    }
    qint64 id = 0;
    {
        TStatement old(Db, QStringLiteral("SELECT id_treemenuitem FROM tree_menu WHERE filename = ?1 "
                                          "ORDER BY id_treemenuitem LIMIT 1"));
        old.Bind(1, Module.FileName);
        if (old.Step())
            id = old.ColumnInt(0);
    }
    if (id == 0) {
        TStatement next(Db, QStringLiteral("SELECT COALESCE(max(id_treemenuitem), 0) + 1 FROM tree_menu"));
        next.Step();
        id = next.ColumnInt(0);
    }
    TStatement put(Db, QStringLiteral(
        "INSERT INTO tree_menu (id_treemenuitem, id_parent, module_name, module_name_en, module_hint, icon_index, "
        "text, filename, uni_load, poradi) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
        "(SELECT COALESCE(max(poradi), 0) + 1 FROM tree_menu WHERE id_parent = ?2)) "
        "ON CONFLICT (id_treemenuitem) DO UPDATE SET id_parent = excluded.id_parent, module_name = "
        "excluded.module_name, module_name_en = excluded.module_name_en, module_hint = excluded.module_hint, "
        "icon_index = excluded.icon_index, text = excluded.text, uni_load = excluded.uni_load, poradi = CASE WHEN "
        "id_parent = excluded.id_parent THEN poradi ELSE excluded.poradi END"));
    put.Bind(1, id)
        .Bind(2, Module.Parent)
        .Bind(3, Module.Caption)
        .Bind(4, Module.CaptionEn)
        .Bind(5, Module.Hint)
        .Bind(6, Module.Icon)
        .Bind(7, Module.Text)
        .Bind(8, Module.FileName)
        .Bind(9, Module.UniLoad)
        .Run();
    return id;
}

namespace {

// Modules the program opens by itself and the menu does not show: the module information dialog
// of the module bar (its row makes it known to the program, Visible 0 keeps it out of sight).
void SeedDemoHiddenModules(TDatabase &Db)
{
    TStatement put(Db, QStringLiteral(
        "INSERT OR IGNORE INTO tree_menu (id_treemenuitem, id_parent, module_name, module_name_en, module_hint, "
        "icon_index, text, filename, uni_load, visible, poradi) VALUES (303, 3, 'Informace o modulu', "
        "'Module information', 'Název, verze, knihovna a hash modulu.', 181, '', 'exDlgModInfo', 1, 0, 1000)"));
    put.Run();
}

} // namespace

void SeedDemoMenu(TDatabase &Db)
{
    SeedDemoHiddenModules(Db);
    qint64 order = 0;
    auto putRow = [&](const TDemoRow &r) {
        TStatement put(Db, QStringLiteral(
            "INSERT OR IGNORE INTO tree_menu (id_treemenuitem, id_parent, module_name, module_name_en, module_hint, "
            "icon_index, text, filename, uni_load, poradi, internal) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
            "?7 <> '')"));
        put.Bind(1, r.Id)
            .Bind(2, r.Parent)
            .Bind(3, QString::fromUtf8(r.Caption))
            .Bind(4, QString::fromUtf8(r.CaptionEn))
            .Bind(5, QString::fromUtf8(r.Hint))
            .Bind(6, r.Icon)
            .Bind(7, QString::fromUtf8(r.Text))
            .Bind(8, QString::fromUtf8(r.FileName))
            .Bind(9, r.UniLoad)
            .Bind(10, ++order)
            .Run();
        // A database seeded before the items had their pictures gets them; a picture set since stays.
        if (r.Icon >= 0) {
            TStatement icon(Db, QStringLiteral("UPDATE tree_menu SET icon_index = ?2 WHERE id_treemenuitem = ?1 AND "
                                               "icon_index = -1"));
            icon.Bind(1, r.Id).Bind(2, r.Icon).Run();
        }
    };
    for (const TDemoRow &r : cDemoMenu)
        putRow(r);
    for (const TDemoRow &r : cDemoStudyMenu)
        putRow(r);
}

QList<TDemoMenuModule> DemoMenuModules()
{
    QList<TDemoMenuModule> Modules;
    const auto add = [&](const TDemoRow &r) {
        if (*r.FileName)
            Modules.append({QString::fromUtf8(r.Caption), QString::fromUtf8(r.Hint)});
    };
    for (const TDemoRow &r : cDemoMenu)
        add(r);
    for (const TDemoRow &r : cDemoStudyMenu)
        add(r);
    return Modules;
}

} // namespace zs
