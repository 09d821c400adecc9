// The records queries that read: documents, case files, attachments, subjects and their addresses,
// dispatch and delivery, reprints of a print group, the filing rules' questions, the country list
// and the notice to the developers. The identity look-ups are RecordsIdentityQueries'.
#include "server/RecordsQueries.h"

namespace zs {

// The 43 columns of a document with its case-file link.
#define ZS_RECORDS_DOCUMENT_COLUMNS                                                                                \
    "SELECT d.dokument_id, d.drzeni_zephrem, d.volny_dokument, d.dokument_druh_id, d.zdroj_id, d.hodnota_id, "      \
    "d.existuje_v_espis, d.dokument_nazev, d.dokument_nazev_espis, d.dokument_popis, d.dokument_poznamka, "          \
    "d.pocet_listu, d.pocet_priloh, d.druh_priloh, d.pocet_listu_priloh, d.dokument_typ_id, "                      \
    "t.nazev AS dokument_typ_nazev, t.popis AS dokument_typ_popis, d.spisova_znacka, vs.vs_id, "                   \
    "vs.spisovy_plan AS vs_spisovy_plan, vs.spisovy_znak AS vs_spisovy_znak, vs.skartacni_znak AS vs_skartacni_znak, " \
    "vs.skartacni_lhuta AS vs_skartacni_lhuta, d.dokument_cislo_jednaci, d.datum_vyrizeni, d.zpusob_vyrizeni, "     \
    "d.obsah_vyrizeni, d.oduvodneni_vyrizeni, d.datum_uzavreni, d.datum_ext_udalost, d.vlastni_kdo_id, "            \
    "d.vlastni_kdo, d.dokument_stav_id, st.nazev AS dokument_stav_nazev, "                                          \
    "st.espis_nazev AS espis_dokument_stav_nazev, d.datum_vytvoreni, d.orko_zprava_id, d.orko_zprava_rozepsana, "    \
    "d.elektronicky_podepsano, d.rozlisovaci_klic, ds.dokument_spis_id, ds.existuje_v_espis AS ds_existuje_v_espis " \
    "FROM espis_dokument d LEFT JOIN espis_dokument_typ t ON t.dokument_typ_id = d.dokument_typ_id "                \
    "LEFT JOIN espis_vecna_skupina vs ON vs.vs_id = d.vecna_skupina_id "                                            \
    "LEFT JOIN espis_dokument_stav st ON st.dokument_stav_id = d.dokument_stav_id "                                 \
    "LEFT JOIN espis_spis_dokument ds ON ds.dokument_id = d.dokument_id "

// The earlier document of a repeated print: its key, and what the filing needs to overwrite it.
#define ZS_RECORDS_REPRINT_COLUMNS                                                                                 \
    "d.rozlisovaci_klic, d.dokument_id, d.zdroj_id, d.hodnota_id, d.existuje_v_espis, d.datum_vytvoreni, "            \
    "d.dokument_typ_id, d.dokument_stav_id, st.nazev AS dokument_stav_nazev, d.dokument_cislo_jednaci, "              \
    "d.podaci_denik_rok, d.podaci_denik_poradi, d.vlastni_kdo_id, d.vlastni_kdo"

// The columns of a case file.
#define ZS_RECORDS_CASE_FILE_COLUMNS                                                                               \
    "s.spis_id, s.zdroj_id, s.hodnota_id, s.drzeni_zephrem, s.existuje_v_espis, s.spis_nazev, s.spis_popis, "       \
    "s.spis_poznamka, s.spis_typ_id, vs.nazev AS spis_typ_nazev, vs.spisovy_plan, vs.spisovy_znak, "                \
    "s.agendove_cislo, s.znacka, s.spis_cislo_jednaci, s.spisova_znacka, s.podaci_denik, s.podaci_denik_rok, "       \
    "s.podaci_denik_poradi, s.datum_vytvoreni, s.vlastni_kdo_id, s.vlastni_kdo, s.datum_vyrizeni, "                 \
    "s.zpusob_vyrizeni, s.obsah_vyrizeni, s.oduvodneni_vyrizeni, s.datum_uzavreni, s.datum_ext_udalost, "           \
    "(SELECT count(*) FROM espis_spis_dokument c WHERE c.spis_id = s.spis_id) AS pocet_dokumentu "

// Supplies the aliases s and vs that ZS_RECORDS_CASE_FILE_COLUMNS refers to, so the two belong in
// the same SELECT; a query may put further columns between them, as the look-up by SPIS_ID does.
// The trailing space lets a JOIN or WHERE follow directly. The LEFT JOIN keeps case files without
// a type, which the insert stores as NULL when it receives -1; an inner join would lose them.
// Documents are counted by a subquery in the column list and not joined here, so a case file with
// three documents stays one row with pocet_dokumentu 3.
#define ZS_RECORDS_CASE_FILE_FROM                                                                                  \
    "FROM espis_spis s LEFT JOIN espis_vecna_skupina vs ON vs.vs_id = s.spis_typ_id "

// The consignment's recipient, addresses and handling as a dispatch or delivery row keeps them.
#define ZS_RECORDS_RECIPIENT_COLUMNS(T)                                                                            \
    T ".espis_subj_typ, " T ".espis_subj_obch_nazev, " T ".espis_subj_ic, " T ".espis_subj_jmeno, "                 \
    T ".espis_subj_prijm, " T ".espis_subj_titul_pred, " T ".espis_subj_titul_za, " T ".espis_subj_narozeni, "      \
    T ".espis_adr_post_typ, " T ".espis_adr_post_obec, " T ".espis_adr_post_cast_obce, "                            \
    T ".espis_adr_post_mestska_cast, " T ".espis_adr_post_ulice, " T ".espis_adr_post_evid_cislo, "                 \
    T ".espis_adr_post_orient_cislo, " T ".espis_adr_post_popis_cislo, " T ".espis_adr_post_psc, "                  \
    T ".espis_adr_post_zeme, " T ".espis_adr_el_typ, " T ".espis_adr_el_kontakt, " T ".espis_zas_dat_schranka "

// T is the table alias as a string literal, joined to each column name by the compiler: "r" gives
// r.espis_zas_uid for a delivery, "v" the same column for a dispatch. Both tables therefore need
// these columns under equal names. The text ends without a comma, so the query has to add one
// before its next column. The single-delivery look-up uses this part without the recipient columns
// and so returns no espis_zas_dat_schranka, which belongs to the recipient macro. A column added
// to either macro also has to go into the three ZS_RECORDS_RECIPIENT_ macros of the writing
// queries, or it is read but not filled.
#define ZS_RECORDS_HANDLING_COLUMNS(T)                                                                             \
    T ".espis_zas_zpusob_manipulace, " T ".espis_zas_zpusob_zachazeni, " T ".espis_zas_druh_zasilky, "              \
    T ".espis_zas_uid, " T ".espis_zas_ds_zpravaid "

// Refers to the aliases v, vy and vst, so it works only together with ZS_RECORDS_DISPATCH_FROM.
// The flag existuje_v_espis is left to the queries, because the single-dispatch look-up also
// returns the document's flag and has to tell them apart as v_existuje_v_espis and
// d_existuje_v_espis, while the list of dispatches returns it under its plain name. The short name
// of the dispatch office comes from the dispatch row itself and its code from the joined code
// list: when the list does not know the office, vypravna_kod is NULL but vypravna_zkratka is still
// returned.
#define ZS_RECORDS_DISPATCH_COLUMNS                                                                                \
    "v.vypraveni_id, v.vypraveni_zdroj AS espis_vypraveni_zdroj, v.vypraveni_hodnotaid AS espis_vypraveni_hodnotaid, " \
    "v.predano_vypravne, v.datum_vypraveni, "                                                                     \
    "vy.vypravna_kod, v.vypravna_zkratka, v.vypraveni_stav_id, vst.nazev AS vypraveni_stav, v.datum_vypraveno, "    \
    "v.datum_doruceno, v.espis_zas_post_sluzba "

// Both code lists are joined with LEFT JOIN so that a dispatch without an office or with an
// unlisted state is still found; the writing queries store an empty VYPRAVNA_ZKRATKA as NULL,
// which matches no office. A dispatch comes back once only as long as the lists hold one row per
// short name and per state id. The dispatch state is vst because the single-dispatch look-up joins
// the document state as st. That look-up falls back to the row with aktualni = 1 when VYPRAVENI_ID
// is NULL, so it relies on Zephro_Espis_VypraveniNeaktualni having marked the current one.
#define ZS_RECORDS_DISPATCH_FROM                                                                                   \
    "FROM espis_vypraveni v LEFT JOIN espis_vypravna vy ON vy.vypravna_zkratka = v.vypravna_zkratka "               \
    "LEFT JOIN espis_vypraveni_stav vst ON vst.vypraveni_stav_id = v.vypraveni_stav_id "

// The address of a subject of the agendas: kind D ('per', 'uchazec', 'unperson'), id parameter P,
// address kind K; the applicant's and outside person's also give the names.
#define ZS_RECORDS_ADDRESS(D, P, K, NAMES)                                                                         \
    "SELECT " NAMES "a.obec, a.cast_obce, a.mestska_cast, a.ulice, a.evidencni_cislo, a.orientacni_cislo, "        \
    "a.popisne_cislo, a.psc, a.zeme, s.email, s.datova_schranka FROM agenda_subjekt s "                            \
    "JOIN agenda_adresa a ON a.druh = s.druh AND a.subjekt_id = s.subjekt_id AND a.druh_adresy = " K " "            \
    "WHERE s.druh = '" D "' AND s.subjekt_id = CAST(:" P " AS TEXT)"

// Ends with a comma and a space because ZS_RECORDS_ADDRESS pastes it straight before a.obec; the
// 'per' queries pass an empty literal there and get the names from the action 64 row of
// Zephro_Espis_ParametrySubjektu_1. The alias s is the agenda_subjekt row of that macro. Since the
// address is an inner join, the names, e-mail and data box come only along with an address of the
// requested kind. An applicant who has only an address of kind 1 is found by
// Zephro_Espis_ParametrySubjektu_Uchazec_1, while the AdrTrvaleBydliste query, asking for kind 2,
// returns no row at all.
#define ZS_RECORDS_NAMES "s.jmeno, s.prijmeni, s.titul_pred, s.titul_za, "

// A name may occur twice with different actions, so only the pair identifies a query. TYPY_PRILOH
// must be separated by a comma and a space: '1, 2' is wrapped to ', 1, 2, ' and type 2 is sought
// as ', 2, ', which keeps 2 from matching 12, but '1,2' matches neither type. The reprint queries
// write IS NOT 6 because <> would also drop documents whose state is NULL. For dalsi_poradi,
// orders 1, 2 and 4 give 5, and an empty case file gives 1. Type and subject-group look-ups prefer
// a match by id over one by text.
const TRecordsQuery cRecordsReadQueries[] = {
    {"Zephro_Espis_DokumentPriloha_4", 64,
     "SELECT p.priloha_id, p.zdroj_id, p.hodnota_id, p.existuje_v_espis, p.espis_file_name, p.soubor_fs_id, "
     "CASE p.priloha_typ_id WHEN 1 THEN 'main' WHEN 2 THEN 'enclosure' WHEN 3 THEN 'signature' WHEN 4 THEN 'meta' "
     "END AS meta_type, p.vazba_existuje_v_espis FROM espis_priloha p WHERE p.dokument_id = :DOKUMENT_ID "
     "AND instr(', ' || :TYPY_PRILOH || ', ', ', ' || p.priloha_typ_id || ', ') > 0 ORDER BY p.priloha_id"},
    {"Zephro_Espis_TypDokumentu_2", 80,
     "SELECT dokument_typ_id FROM espis_dokument_typ WHERE dokument_typ_id = :DOKUMENT_TYP_ID "
     "OR (nazev = :DOKUMENT_TYP_NAZEV AND COALESCE(:DOKUMENT_TYP_NAZEV, '') <> '') ORDER BY dokument_typ_id = :DOKUMENT_TYP_ID DESC "
     "LIMIT 1"},
    {"Zephro_Espis_VecnaSkupina", 80,
     "SELECT vs_id, nazev AS vs_nazev, spisovy_plan AS vs_spisovy_plan, spisovy_znak AS vs_spisovy_znak, "
     "skartacni_znak AS vs_skartacni_znak, skartacni_lhuta AS vs_skartacni_lhuta FROM espis_vecna_skupina "
     "WHERE vs_id = :VECNA_SKUPINA_ID OR (spisovy_znak = :SPISOVY_ZNAK AND COALESCE(:SPISOVY_ZNAK, '') <> '') "
     "ORDER BY vs_id = :VECNA_SKUPINA_ID DESC LIMIT 1"},
    {"Zephro_Espis_SouborPodlePrilohaId1", 80,
     "SELECT f.soubor_fs_id, p.zdroj_id, p.hodnota_id, p.existuje_v_espis, p.espis_file_name, f.nazev_souboru_fs "
     "FROM espis_priloha p JOIN fs_soubor f ON f.soubor_fs_id = p.soubor_fs_id WHERE p.priloha_id = :PRILOHA_ID"},
    // A stored file's names, for reading its content from the file store.
    {"Zephro_Espis_FS_Soubor_2", 80,
     "SELECT soubor_fs_id, nazev_souboru, nazev_souboru_fs, mime_type, velikost_souboru, hash_souboru FROM fs_soubor "
     "WHERE soubor_fs_id = :SOUBOR_FS_ID"},
    {"Zephro_Espis_TeloPrilohaIdPodleDokumnetId", 80,
     "SELECT priloha_id FROM espis_priloha WHERE dokument_id = :DOKUMENT_ID AND priloha_typ_id = 1 "
     "ORDER BY priloha_id DESC LIMIT 1"},
    {"Zephro_Espis_SpisPodleDokumentBarcode_8", 80,
     "SELECT " ZS_RECORDS_CASE_FILE_COLUMNS ZS_RECORDS_CASE_FILE_FROM
     "JOIN espis_spis_dokument sd ON sd.spis_id = s.spis_id JOIN espis_dokument d ON d.dokument_id = sd.dokument_id "
     "WHERE d.barcode = :DOKUMENT_BARCODE"},
    {"Zephro_Espis_SpisPodleDokumentId_7", 80,
     "SELECT " ZS_RECORDS_CASE_FILE_COLUMNS ZS_RECORDS_CASE_FILE_FROM
     "JOIN espis_spis_dokument sd ON sd.spis_id = s.spis_id WHERE sd.dokument_id = :DOKUMENT_ID"},
    {"Zephro_Espis_DokumentPodleBarcode_10", 80,
     ZS_RECORDS_DOCUMENT_COLUMNS "WHERE d.barcode = :DOKUMENT_BARCODE ORDER BY d.dokument_id LIMIT 1"},
    // dalsi_poradi: the order number the document being added gets (its own when it is in the case
    // file already).
    {"Zephro_Espis_SpisPodleDbId_10", 80,
     "SELECT " ZS_RECORDS_CASE_FILE_COLUMNS ", s.spis_stav_id, ss.nazev AS spis_stav_nazev, "
     "ss.espis_nazev AS espis_spis_stav_nazev, COALESCE((SELECT sd.poradi_dokumentu_ve_spisu FROM espis_spis_dokument sd "
     "JOIN espis_dokument d ON d.dokument_id = sd.dokument_id WHERE sd.spis_id = s.spis_id AND d.barcode = "
     ":DOKUMENT_BARCODE AND COALESCE(:DOKUMENT_BARCODE, '') <> ''), (SELECT COALESCE(max(sd.poradi_dokumentu_ve_spisu), 0) + 1 "
     "FROM espis_spis_dokument sd WHERE sd.spis_id = s.spis_id)) AS dalsi_poradi "
     ZS_RECORDS_CASE_FILE_FROM "LEFT JOIN espis_spis_stav ss ON ss.spis_stav_id = s.spis_stav_id WHERE s.spis_id = :SPIS_ID"},
    {"Zephro_Espis_Dokument_16", 80, ZS_RECORDS_DOCUMENT_COLUMNS "WHERE d.dokument_id = :DOKUMENT_ID"},
    {"Zephro_Espis_Dokument_VypraveniEspisNesmazano_2", 80,
     "SELECT CASE WHEN EXISTS (SELECT 1 FROM espis_vypraveni WHERE dokument_id = :DOKUMENT_ID AND predano_vypravne = 1 "
     "AND smazano_v_espis = 0) THEN 1 ELSE 0 END AS dokument_predan_vypravne "
     "FROM espis_dokument WHERE dokument_id = :DOKUMENT_ID"},
    {"Zephro_Espis_ParametrySubjektu_1", 64,
     "SELECT s.jmeno, s.prijmeni, s.titul_pred, s.titul_za FROM agenda_subjekt s WHERE s.druh = 'per' "
     "AND s.subjekt_id = CAST(:PER_ID AS TEXT)"},
    {"Zephro_Espis_ParametrySubjektu_1", 80, ZS_RECORDS_ADDRESS("per", "PER_ID", "1", "")},
    {"Zephro_Espis_ParametrySubjektu_AdrTrvaleBydliste", 80, ZS_RECORDS_ADDRESS("per", "PER_ID", "2", "")},
    {"Zephro_Espis_ParametrySubjektu_AdrSoukroma", 80, ZS_RECORDS_ADDRESS("per", "PER_ID", "3", "")},
    {"Zephro_Espis_ParametrySubjektu_Uchazec_1", 80,
     ZS_RECORDS_ADDRESS("uchazec", "UCHAZEC_ID", "1", ZS_RECORDS_NAMES)},
    {"Zephro_Espis_ParametrySubjektu_Uchazec_AdrTrvaleBydliste", 80,
     ZS_RECORDS_ADDRESS("uchazec", "UCHAZEC_ID", "2", ZS_RECORDS_NAMES)},
    {"Zephro_Espis_ParametrySubjektu_Unperson_1", 80,
     ZS_RECORDS_ADDRESS("unperson", "UN_PERSON_ID", "1", ZS_RECORDS_NAMES)},
    {"Zephro_Espis_ParametrySubjektu_Unperson_AdrTrvaleBydliste", 80,
     ZS_RECORDS_ADDRESS("unperson", "UN_PERSON_ID", "2", ZS_RECORDS_NAMES)},
    // A document of the same print group printed earlier: in the case file, resp. the free
    // document itself or one linked to the same entities. The newest first.
    {"Zephro_Espis_DokumentTiskovaSkupinaVeSpisu_10", 64,
     "SELECT " ZS_RECORDS_REPRINT_COLUMNS " FROM espis_dokument d "
     "LEFT JOIN espis_dokument_stav st ON st.dokument_stav_id = d.dokument_stav_id "
     "JOIN espis_dokument_skupina g ON g.dokument_id = d.dokument_id "
     "JOIN espis_spis_dokument sd ON sd.dokument_id = d.dokument_id WHERE sd.spis_id = :SPIS_ID "
     "AND g.tiskova_skupina_id = :TISKOVA_SKUPINA_ID AND d.dokument_stav_id IS NOT 6 AND :DOKUMENT_ID IS NOT NULL "
     "AND :XXXVUID IS NOT NULL ORDER BY d.dokument_id DESC"},
    {"Zephro_Espis_VolnyDokumentTiskovaSkupina_5", 64,
     "SELECT " ZS_RECORDS_REPRINT_COLUMNS " FROM espis_dokument d "
     "LEFT JOIN espis_dokument_stav st ON st.dokument_stav_id = d.dokument_stav_id "
     "JOIN espis_dokument_skupina g ON g.dokument_id = d.dokument_id "
     "WHERE d.volny_dokument = 1 AND g.tiskova_skupina_id = :TISKOVA_SKUPINA_ID AND d.dokument_stav_id IS NOT 6 "
     "AND (d.dokument_id = :DOKUMENT_ID OR EXISTS (SELECT 1 FROM espis_dokument_vazba a JOIN espis_dokument_vazba b "
     "ON b.oblast = a.oblast AND b.entita_id = a.entita_id WHERE a.dokument_id = d.dokument_id AND b.dokument_id = "
     ":DOKUMENT_ID)) AND :XXXVUID IS NOT NULL ORDER BY d.dokument_id DESC"},
    // Stored with the caller as its sender; a text over its limit is refused by the table. Sent
    // while the filing's transaction is open, and that transaction is then rolled back because of
    // the failure the notice reports: the notice stays out of it and is kept either way.
    {"Zephro_Espis_PosliZpravuProgramatorovi", 80,
     "INSERT INTO espis_zprava_programatorovi (user_id, vlozeno, predmet, shrnuti, str_text) VALUES (:XXXUID, "
     "datetime('now', 'localtime'), COALESCE(:PREDMET, ''), :SHRNUTI, COALESCE(:STR_TEXT, '')) RETURNING '' AS chyba",
     true, true},
    {"Zephro_Espis_DokumentDoruceni_4", 80,
     "SELECT " ZS_RECORDS_HANDLING_COLUMNS("r") ", r.doruceni_id, r.datum_doruceni, "
     "r.existuje_v_espis AS dor_existuje_v_espis FROM espis_doruceni r WHERE (r.dokument_id = :DOKUMENT_ID OR "
     ":DOKUMENT_ID IS NULL) AND (r.doruceni_id = :DORUCENI_ID OR :DORUCENI_ID IS NULL) AND (:DOKUMENT_ID IS NOT NULL "
     "OR :DORUCENI_ID IS NOT NULL) ORDER BY r.doruceni_id DESC LIMIT 1"},
    {"Zephro_Espis_DokumentVypraveni_14", 80,
     "SELECT " ZS_RECORDS_HANDLING_COLUMNS("v") ", " ZS_RECORDS_DISPATCH_COLUMNS ", "
     "v.existuje_v_espis AS v_existuje_v_espis, d.dokument_id, d.dokument_druh_id, d.zdroj_id, d.hodnota_id, "
     "d.existuje_v_espis AS d_existuje_v_espis, d.dokument_nazev, d.dokument_nazev_espis, d.dokument_stav_id, "
     "st.nazev AS dokument_stav_nazev, st.espis_nazev AS espis_dokument_stav_nazev, "
     ZS_RECORDS_RECIPIENT_COLUMNS("v") ZS_RECORDS_DISPATCH_FROM
     "JOIN espis_dokument d ON d.dokument_id = v.dokument_id "
     "LEFT JOIN espis_dokument_stav st ON st.dokument_stav_id = d.dokument_stav_id "
     "WHERE (v.dokument_id = :DOKUMENT_ID OR :DOKUMENT_ID IS NULL) AND (v.vypraveni_id = :VYPRAVENI_ID OR "
     "(:VYPRAVENI_ID IS NULL AND v.aktualni = 1)) AND (:DOKUMENT_ID IS NOT NULL OR :VYPRAVENI_ID IS NOT NULL) "
     "ORDER BY v.vypraveni_id DESC LIMIT 1"},
    {"Zephro_Espis_SeznamDoruceniDokumentu_1", 64,
     "SELECT " ZS_RECORDS_HANDLING_COLUMNS("r") ", " ZS_RECORDS_RECIPIENT_COLUMNS("r") ", r.doruceni_id, "
     "r.datum_doruceni, r.existuje_v_espis FROM espis_doruceni r WHERE r.dokument_id = :DOKUMENT_ID "
     "ORDER BY r.doruceni_id"},
    {"Zephro_Espis_SeznamVypraveniDokumentu_1", 64,
     "SELECT " ZS_RECORDS_HANDLING_COLUMNS("v") ", " ZS_RECORDS_RECIPIENT_COLUMNS("v") ", " ZS_RECORDS_DISPATCH_COLUMNS
     ", v.aktualni, v.existuje_v_espis " ZS_RECORDS_DISPATCH_FROM "WHERE v.dokument_id = :DOKUMENT_ID "
     "AND (v.vypraveni_id = :VYPRAVENI_ID OR COALESCE(:VYPRAVENI_ID, '') = '') ORDER BY v.vypraveni_id"},
    {"Zephro_Espis_DokumentySpisu_5", 64,
     ZS_RECORDS_DOCUMENT_COLUMNS "WHERE ds.spis_id = :SPIS_ID ORDER BY ds.poradi_dokumentu_ve_spisu, d.dokument_id"},

    // The filing rules' questions.
    {"Zephro_Espis_DokumentBezSpisu", 80,
     "SELECT dokument_bez_spisu FROM espis_tiskova_sestava WHERE tiskova_sestava_id = :TISKOVA_SESTAVA_ID"},
    {"Zephro_Espis_VlastnicviPredatSestava", 80,
     "SELECT predat FROM espis_tiskova_sestava WHERE tiskova_sestava_id = :TISKOVA_SESTAVA_ID"},
    {"Zephro_Espis_KodZeme", 64,
     "SELECT country_name FROM espis_zeme WHERE country_code = :COUNTRY_CODE"},
    {nullptr, 0, nullptr},
};

} // namespace zs
