/*
 * Keeps the tips of the day in the day_tips table and serves them through one stored SQL query
 * rather than through C++ code. SeedDayTips makes the table and stores the query,
 * GrantDayTipQueries lets a user run it, and SeedDemoDayTips fills the table with the built-in
 * texts. The table must exist before the demo tips go in, so SeedDayTips has to have run first.
 * The choice of language, the numbering and the wrapping all happen in the SQL when the query
 * runs.
 */
#include "server/DayTips.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

// Storing and granting both take the name from here, so the two cannot drift apart. A stored query
// is replaced by name and action, so a new name would add a second query beside the old one.
const char *const cDayTipQuery = "Zephro_DayTip2";

// IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach a
// database that already has day_tips. The index follows the query's filter on lang_code and its
// order by poradi.
const char *const cDayTipTable = R"sql(
CREATE TABLE IF NOT EXISTS day_tips (
    id INTEGER PRIMARY KEY,
    lang_code TEXT NOT NULL,
    poradi INTEGER NOT NULL DEFAULT 0,
    name TEXT NOT NULL,
    text TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS day_tips_lang ON day_tips (lang_code, poradi)
)sql";

// The tips of the asked language (Czech when it has none) numbered from 1 in their order; the
// asked number is wrapped into the list, so the client learns the number it got from X.
const char *const cDayTipSql =
    "WITH lang AS (SELECT CASE WHEN EXISTS (SELECT 1 FROM day_tips WHERE lang_code = COALESCE(:LANG_CODE, '')) "
    "THEN COALESCE(:LANG_CODE, '') ELSE 'cs' END AS code), "
    "tips AS (SELECT name, text, ROW_NUMBER() OVER (ORDER BY poradi, id) AS x, COUNT(*) OVER () AS cnt "
    "FROM day_tips WHERE lang_code = (SELECT code FROM lang)), "
    "asked AS (SELECT CAST(COALESCE(:ROWX, 0) AS INTEGER) AS r, (SELECT COUNT(*) FROM tips) AS c) "
    "SELECT tips.name AS NAME, tips.text AS TEXT, tips.x AS X, tips.cnt AS CNT FROM tips, asked "
    "WHERE tips.x = CASE WHEN asked.r < 1 THEN asked.c WHEN asked.r > asked.c THEN 1 ELSE asked.r END";

struct TDemoTip
{
    const char *Lang;
    const char *Name;
    const char *Text;
};

const TDemoTip cDemoTips[] = {
    {"cs", "Nastavení Zephra",
     "Okno s nastavením otevřete tlačítkem <b>Nastavení</b> v horní liště nebo klávesami <b>Ctrl+T</b>. "
     "Najdete v něm nastavení programu i stránky právě otevřených modulů."},
    {"cs", "Oblíbené moduly",
     "Moduly, které používáte nejčastěji, si dejte do vlastního menu <b>Moje</b>. V nastavení na stránce "
     "<i>menu moje \"Oblíbené\"</i> ho zapněte volbou <i>Zobrazit menu moje \"Oblíbené\"?</i> a přidejte "
     "do něj své moduly."},
    {"cs", "Moduly po spuštění",
     "Zephro může po přihlášení samo otevřít moduly, se kterými pracujete každý den. Vyberte je v nastavení "
     "na stránce <i>po spuštění</i>."},
    {"cs", "Přepínání modulů",
     "Mezi otevřenými moduly se přesunete kliknutím na jejich záložku ve spodní liště nebo šipkami vedle "
     "záložek."},
    {"cs", "Zamknutí aplikace",
     "Odcházíte od počítače? Zephro zamknete tlačítkem se zámkem. Po nastavené době nečinnosti se zamkne "
     "samo."},
    {"cs", "Záloha nastavení",
     "Své uživatelské nastavení si můžete uložit do souboru a později je z něj obnovit, například na jiném "
     "počítači. Najdete to v <i>administraci uživatelského nastavení</i>."},
    {"cs", "Hlášení pro podporu",
     "Když něco nefunguje, otevřete ladicí panel a připojte k požadavku diagnostické hlášení. Podpora tak "
     "rychleji zjistí, co se stalo."},
    {"en", "Zephro settings",
     "Open the settings with the <b>Settings</b> button in the top bar or with <b>Ctrl+T</b>. They hold the "
     "program's pages and those of the modules that are open."},
    {"en", "Favourite modules",
     "Put the modules you use most into a menu of your own, <b>Moje</b>. Turn it on on the <i>favourites</i> "
     "page of the settings and add your modules there."},
    {"en", "Modules after start",
     "Zephro can open the modules you work with every day right after you log in. Choose them on the "
     "<i>after start</i> page of the settings."},
    {"en", "Switching modules",
     "Move between open modules by clicking their tabs in the bottom bar or with the arrows beside the tabs."},
    {"en", "Locking the program",
     "Leaving your computer? Lock Zephro with the padlock button. It also locks itself after the set time of "
     "inactivity."},
    {"en", "Settings backup",
     "You can save your user settings to a file and restore them later, on another computer too. See the "
     "<i>user settings administration</i> page."},
    {"en", "Reports for support",
     "When something does not work, open the debug panel and attach the diagnostic report to your request. "
     "Support then finds out faster what happened."},
};

} // namespace

void SeedDayTips(TDatabase &Db)
{
    Db.Exec(QString::fromUtf8(cDayTipTable));
    PutNamedQuery(Db, QString::fromLatin1(cDayTipQuery), 64, QString::fromUtf8(cDayTipSql));
}

void GrantDayTipQueries(TDatabase &Db, qint64 UserId)
{
    GrantNamedQuery(Db, QString::fromLatin1(cDayTipQuery), UserId);
}

void SeedDemoDayTips(TDatabase &Db)
{
    // A single row in whatever language keeps the whole list out, so tips entered by hand are not
    // mixed with these, and a change to cDemoTips does not reach a table that is already filled.
    if (TableHasRows(Db, QStringLiteral("day_tips")))
        return;
    // One counter runs through both languages: the Czech tips get 1 to 7, the English ones 8 to
    // 14. The query numbers tips within their language, so the English tip with poradi 8 comes out
    // as X = 1 with CNT = 7; there ROWX 0 gives tip 7 and ROWX 8 gives tip 1.
    int Order = 0;
    for (const TDemoTip &T : cDemoTips) {
        TStatement put(Db, QStringLiteral("INSERT INTO day_tips (lang_code, poradi, name, text) VALUES (?1, ?2, ?3, ?4)"));
        // The id is left out, so SQLite assigns it; the query uses it to order tips that share a
        // poradi.
        put.Bind(1, QString::fromLatin1(T.Lang))
            .Bind(2, qint64(++Order))
            .Bind(3, QString::fromUtf8(T.Name))
            .Bind(4, QString::fromUtf8(T.Text))
            .Run();
    }
}

} // namespace zs
