#include "server/PanelQueries.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

#define ZS_PANEL_EN "lower(COALESCE(:LANG_CODE, '')) = 'en'"

// The person links: the module a link opens (left out when the caller names it as the one to
// do without), the key kind it takes, the Czech and English captions and hints, the command and
// the core image. The entries of one "group|" share the group's caption in both languages.
#define ZS_PERSON_LINKS                                                                                       \
    "WITH l(poradi, modul, klic, nazev, nazev_en, hint, hint_en, link_text, ikona) AS (VALUES "              \
    "(1, 'exDemoGrid', 'PER_ID', 'Seznam osob', 'List of people', 'Seznam osob s vybranou osobou', "          \
    "'The list of people on this person', 'cmdModGoto exDemoGrid id:%s', 243), "                              \
    "(2, 'exDemoForm', 'PER_ID', 'Formulář osoby', 'Person form', 'Formulář s údaji osoby', "                 \
    "'The form with the person''s data', 'cmdModGoto exDemoForm id:%s', 181), "                               \
    "(3, 'exDemoGrid', 'PER_ID', 'Nová záložka|Seznam osob', 'New tab|List of people', "                      \
    "'Seznam osob v nové záložce', 'The list of people in a new tab', 'cmdModLoad exDemoGrid id:%s', 243), "  \
    "(4, 'exDemoForm', 'PER_ID', 'Nová záložka|Formulář osoby', 'New tab|Person form', "                     \
    "'Formulář osoby v nové záložce', 'The person form in a new tab', 'cmdModLoad exDemoForm id:%s', 181)) "  \
    "SELECT CASE WHEN " ZS_PANEL_EN " THEN nazev_en ELSE nazev END AS nazev, "                                \
    "CASE WHEN " ZS_PANEL_EN " THEN hint_en ELSE hint END AS module_hint, link_text, ikona FROM l "           \
    "WHERE modul <> COALESCE(:WITHOUT_MODUL, '') AND klic = COALESCE(NULLIF(:UNIKATNI_NAZEV, ''), 'PER_ID') " \
    "ORDER BY poradi"

// A found person's menu; the id enters the commands as a number only.
#define ZS_SEARCH_PERSON_POPUP                                                                                 \
    "WITH p(id) AS (SELECT CAST(:ID AS INTEGER)), m(poradi, cz, en, cmd, img) AS (VALUES "                    \
    "(1, 'Otevřít v seznamu osob', 'Open in the list of people', 'cmdModGoto exDemoGrid id:', 243), "         \
    "(2, 'Otevřít formulář osoby', 'Open the person form', 'cmdModGoto exDemoForm id:', 181), "               \
    "(3, 'Nová záložka|Seznam osob', 'New tab|List of people', 'cmdModLoad exDemoGrid id:', 243), "           \
    "(4, 'Nová záložka|Formulář osoby', 'New tab|Person form', 'cmdModLoad exDemoForm id:', 181)) "           \
    "SELECT CASE WHEN " ZS_PANEL_EN " THEN m.en ELSE m.cz END AS \"Text\", m.cmd || p.id AS \"Link\", "        \
    "m.img AS \"ImageIndex\" FROM m, p WHERE p.id > 0 ORDER BY m.poradi"

struct TPanelQuery
{
    const char *Name;
    int Action;
    const char *Sql;
};

const TPanelQuery cPanelQueries[] = {
    {"Zephro_IdentifikaceUzivatele2", 32,
     "INSERT INTO user_identification (user_id, identified, times) VALUES (:XXXUID, datetime('now', 'localtime'), 1) "
     "ON CONFLICT (user_id) DO UPDATE SET identified = excluded.identified, times = times + 1"},
    {"Global_PopUpMenuLinky3", 64, ZS_PERSON_LINKS},
    {"Zephro_SearchPopUpOsoba", 64, ZS_SEARCH_PERSON_POPUP},
    // Always one row: a person without a photo gets the file id -999. Each person has one photo,
    // so the wanted size (PHOTO_SIZE_ID, DEST_WIDTH, DEST_HEIGHT) chooses nothing here.
    {"Zephro_GetUserPhoto3", 80,
     "WITH p AS (SELECT soubor_fs_id, nazev_souboru_fs, mime_type FROM person_photos "
     "WHERE person_id = CAST(:PER_ID AS INTEGER)) "
     "SELECT COALESCE((SELECT soubor_fs_id FROM p), -999) AS soubor_fs_id, "
     "(SELECT nazev_souboru_fs FROM p) AS nazev_souboru_fs, (SELECT mime_type FROM p) AS mime_type"},
};

} // namespace

void SeedPanelQueries(TDatabase &Db)
{
    Db.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS user_identification (user_id INTEGER PRIMARY KEY, "
                           "identified TEXT NOT NULL, times INTEGER NOT NULL DEFAULT 0)"));
    // A person's photo: the file of the file store's root "soubor_fs" (its id and stored name)
    // and its picture type. Whoever may read the file is decided by the store's own rights.
    Db.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS person_photos (person_id INTEGER PRIMARY KEY, "
                           "soubor_fs_id INTEGER NOT NULL, nazev_souboru_fs TEXT NOT NULL, mime_type TEXT NOT NULL)"));
    for (const auto &q : cPanelQueries)
        PutNamedQuery(Db, QString::fromUtf8(q.Name), q.Action, QString::fromUtf8(q.Sql));
}

void GrantPanelQueries(TDatabase &Db, qint64 UserId)
{
    for (const auto &q : cPanelQueries)
        GrantNamedQuery(Db, QString::fromUtf8(q.Name), UserId);
}

} // namespace zs
