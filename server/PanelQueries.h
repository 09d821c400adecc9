#pragma once
// The queries behind the client's main-window panels, granted to every user:
// - "Zephro_IdentifikaceUzivatele2" (32): the session's user is recorded as identified (the last
//   time and how often), nothing is answered;
// - "Global_PopUpMenuLinky3" (64): the links of a person's link button: "nazev" (a "group|entry"
//   caption makes a sub-menu), "module_hint", "link_text" (a host command, "%s" takes the key) and
//   "ikona"; without the links into the module named WITHOUT_MODUL, for the key kind named
//   UNIKATNI_NAZEV (empty: a person's id), in English for LANG_CODE "en";
// - "Zephro_SearchPopUpOsoba" (64): the pop-up menu of a person found by the quick-start search
//   (ID the person's id): "Text", "Link" and "ImageIndex", in English for LANG_CODE "en";
// - "Zephro_GetUserPhoto3" (80): the stored file of a person's photo (PER_ID): "soubor_fs_id"
//   (-999 when the person has none), "nazev_souboru_fs" and "mime_type".
#include <QtGlobal>

namespace zs {

class TDatabase;

// Stores the queries (again) and the table they write. Safe to run again.
void SeedPanelQueries(TDatabase &Db);
// Grants the queries to the user. Safe to run again.
void GrantPanelQueries(TDatabase &Db, qint64 UserId);

} // namespace zs
