#include "server/SearchQueries.h"

#include "server/Database.h"

#include "package/foundation/ZpUStr.h"

#include <QStringList>

#include <sqlite3.h>

namespace zs {

namespace {

#define ZS_SEARCH_EN "lower(COALESCE(:LANG_CODE, '')) = 'en'"
// The menu rows the user may open that start something: modules granted to the user and commands;
// groups, separators and hidden rows are no results.
#define ZS_SEARCH_MENU                                                                                         \
    "SELECT 1 AS grp, CASE WHEN " ZS_SEARCH_EN " THEN 'Modules' ELSE 'Moduly' END AS group_name, "            \
    "CASE WHEN " ZS_SEARCH_EN " AND t.module_name_en <> '' THEN t.module_name_en ELSE t.module_name END "    \
    "AS item_name, CASE WHEN t.module_hint = 'nic' THEN '' ELSE t.module_hint END AS item_hint, "             \
    "CASE WHEN t.filename <> '' THEN rtrim('cmdModGoto ' || t.filename || ' ' || t.text) ELSE t.text END "  \
    "AS item_link, t.id_treemenuitem AS id, '' AS query_name, t.icon_index AS item_icon, "                   \
    "'|' || zs_search_words(t.module_name || ' ' || t.module_name_en || ' ' || CASE WHEN t.module_hint = "   \
    "'nic' THEN '' ELSE t.module_hint END || ' ' || t.filename) || '|' AS words FROM tree_menu t "            \
    "WHERE t.visible <> 0 AND t.module_name <> '-' AND (t.filename <> '' OR t.text <> '') AND "              \
    "(t.filename = '' OR EXISTS (SELECT 1 FROM module_grants g WHERE g.name = t.filename || '.so' AND "     \
    "g.user_id = :XXXUID))"
// The demo people, each opening the list of people with the person's id; their pop-up menu
// ("Zephro_SearchPopUpOsoba", PanelQueries.h) offers the other ways to open the person.
#define ZS_SEARCH_PEOPLE                                                                                       \
    "SELECT 2 AS grp, CASE WHEN " ZS_SEARCH_EN " THEN 'People' ELSE 'Osoby' END AS group_name, "              \
    "p.prijmeni || ' ' || p.jmeno AS item_name, CASE WHEN " ZS_SEARCH_EN " THEN COALESCE(p.obor, '') || "      \
    "', year ' || COALESCE(p.rocnik, '') ELSE COALESCE(p.obor, '') || ', ' || COALESCE(p.rocnik, '') || "      \
    "'. ročník' END AS item_hint, 'cmdModGoto exDemoGrid id:' || p.id AS item_link, p.id AS id, "             \
    "'Zephro_SearchPopUpOsoba' AS query_name, 243 AS item_icon, '|' || "                                     \
    "zs_search_words(p.prijmeni || ' ' || p.jmeno || ' ' || "                                                  \
    "COALESCE(p.obor, '') || ' ' || substr(COALESCE(p.narozen, ''), 1, 4) || ' ' || p.id) || '|' AS words "    \
    "FROM demo_osoby p"
#define ZS_SEARCH_KEY(N)                                                                                       \
    "(COALESCE(:KEY" #N "B, '') = '' OR words LIKE :KEY" #N "B)"
#define ZS_SEARCH_START(N) "(COALESCE(:KEY" #N "A, '') <> '' AND words LIKE :KEY" #N "A)"
// Every word somewhere in the row's words; rows where words begin with them first, then by caption.
#define ZS_SEARCH_WHERE                                                                                        \
    " WHERE " ZS_SEARCH_KEY(1) " AND " ZS_SEARCH_KEY(2) " AND " ZS_SEARCH_KEY(3) " ORDER BY grp, "            \
    ZS_SEARCH_START(1) " + " ZS_SEARCH_START(2) " + " ZS_SEARCH_START(3) " DESC, item_name, id"
// Without menu and people: no rows, with the parameters the word search takes.
#define ZS_SEARCH_NOTHING                                                                                      \
    "SELECT 0 AS grp, '' AS group_name, '' AS item_name, '' AS item_hint, '' AS item_link, 0 AS id, "         \
    "'' AS query_name, -1 AS item_icon, :LANG_CODE || :KEY1A || :KEY1B AS words WHERE 0"
// A typed link offered as the command that opens it (quoted: a link may hold blanks).
#define ZS_SEARCH_LINK                                                                                         \
    "SELECT 'Odkaz' AS group_name, :URL AS item_name, "                                                       \
    "'' AS item_hint, 'cmdAppURL \"' || replace(:URL, '\"', '\"\"') || '\"' AS item_link, 0 AS id, "         \
    "'' AS query_name, 45 AS item_icon WHERE COALESCE(:URL, '') <> ''"
// No rows, with the columns of a result.
#define ZS_SEARCH_NONE(PARAM)                                                                                  \
    "SELECT '' AS group_name, '' AS item_name, '' AS item_hint, '' AS item_link, 0 AS id, '' AS query_name, " \
    "-1 AS item_icon WHERE 0 AND :" PARAM " IS NOT NULL"

// The word search over the menu and the people, as far as the database holds them.
QString WordSearchSql(bool Menu, bool People)
{
    QStringList Parts;
    if (Menu)
        Parts << QStringLiteral(ZS_SEARCH_MENU);
    if (People)
        Parts << QString::fromUtf8(ZS_SEARCH_PEOPLE);
    if (Parts.isEmpty())
        Parts << QStringLiteral(ZS_SEARCH_NOTHING);
    return QStringLiteral("SELECT group_name, item_name, item_hint, item_link, id, query_name, item_icon FROM (") +
           Parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(")" ZS_SEARCH_WHERE);
}

bool HasTable(TDatabase &Db, const QString &Name)
{
    TStatement Has(Db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    Has.Bind(1, Name);
    return Has.Step();
}

struct TSearchQuery
{
    const char *Name;
    // Empty: the word search.
    const char *Sql;
};

const TSearchQuery cQueries[] = {
    {"Zephro_Search2", ""},
    {"Zephro_Search2EN", ""},
    {"Zephro_SearchURL", ZS_SEARCH_LINK},
    {"Zephro_SearchHTTP", ZS_SEARCH_LINK},
    {"Zephro_Search_Klapka", ZS_SEARCH_NONE("KLAPKA")},
    {"Zephro_SearchPozadavek", ZS_SEARCH_NONE("POZADAVEK_ID")},
};

void SearchWordsFunction(sqlite3_context *Ctx, int, sqlite3_value **Argv)
{
    const unsigned char *Text = sqlite3_value_text(Argv[0]);
    const QByteArray Words =
        SearchWords(Text ? QString::fromUtf8(reinterpret_cast<const char *>(Text)) : QString()).toUtf8();
    sqlite3_result_text(Ctx, Words.constData(), int(Words.size()), SQLITE_TRANSIENT);
}

} // namespace

QString SearchWords(const QString &Text)
{
    const QString Folded = RemoveAccent(Text).toLower();
    QString Out;
    Out.reserve(Folded.size());
    for (const QChar C : Folded) {
        if (C.isLetterOrNumber())
            Out += C;
        else if (!Out.isEmpty() && !Out.endsWith(u'|'))
            Out += u'|';
    }
    if (Out.endsWith(u'|'))
        Out.chop(1);
    return Out;
}

void SeedSearchQueries(TDatabase &Db)
{
    const QString Words = WordSearchSql(HasTable(Db, QStringLiteral("tree_menu")), HasTable(Db, QStringLiteral("demo_osoby")));
    for (const auto &q : cQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), 64, *q.Sql ? QString::fromUtf8(q.Sql) : Words);
}

void GrantSearchQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

void RegisterSearchFunctions(sqlite3 *Db)
{
    sqlite3_create_function_v2(Db, "zs_search_words", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, SearchWordsFunction, nullptr, nullptr, nullptr);
}

} // namespace zs
