// The records queries of the links between case files or documents and the agendas' entities,
// and the small reads around them (a study's relations and validity, the case-file areas).
#include "server/RecordsQueries.h"

namespace zs {

// The lookup, creation and (for documents) deletion of the link of one area N with the
// parameter P.
#define ZS_RECORDS_CASE_FILE_LINK(Q, N, P)                                                                         \
    {Q, 80,                                                                                                        \
     "SELECT s.spis_id, s.hodnota_id, s.zdroj_id, s.spis_nazev, s.agendove_cislo, s.podaci_denik, "                \
     "s.podaci_denik_rok, s.podaci_denik_poradi, s.vlastni_kdo_id, s.vlastni_kdo, s.spis_cislo_jednaci, "           \
     "s.spisova_znacka, s.drzeni_zephrem FROM espis_spis s JOIN espis_spis_vazba v ON v.spis_id = s.spis_id "       \
     "WHERE v.oblast = " #N " AND v.entita_id = CAST(:" P " AS TEXT) ORDER BY s.spis_id DESC LIMIT 1"},            \
    {Q, 16,                                                                                                        \
     "INSERT OR IGNORE INTO espis_spis_vazba (spis_id, oblast, entita_id) VALUES (:SPIS_ID, " #N ", "               \
     "CAST(:" P " AS TEXT))",                                                                                      \
     false, true}

// Expands to three rows under one name, told apart by the action: 80 looks up, 16 links, 48
// unlinks. N is turned into text inside the SQL and P must be a string literal, since it is pasted
// into the parameter name. The cast lets a numeric 5 and a text '5' address the same entity. The
// look-up sees only documents with volny_dokument = 1, so clearing that flag hides the document
// here although its link row stays. The deletion ignores P: it removes the document's links to
// every entity of area N, not just one.
#define ZS_RECORDS_DOCUMENT_LINK(Q, N, P)                                                                          \
    {Q, 80,                                                                                                        \
     "SELECT d.dokument_id FROM espis_dokument d JOIN espis_dokument_vazba v ON v.dokument_id = d.dokument_id "    \
     "WHERE v.oblast = " #N " AND v.entita_id = CAST(:" P " AS TEXT) AND d.volny_dokument = 1 "                     \
     "AND :XXXVUID IS NOT NULL ORDER BY d.dokument_id DESC LIMIT 1"},                                              \
    {Q, 16,                                                                                                        \
     "INSERT OR IGNORE INTO espis_dokument_vazba (dokument_id, oblast, entita_id) VALUES (:DOKUMENT_ID, " #N ", "   \
     "CAST(:" P " AS TEXT))",                                                                                      \
     false, true},                                                                                                 \
    {Q, 48, "DELETE FROM espis_dokument_vazba WHERE dokument_id = :DOKUMENT_ID AND oblast = " #N, false, true}

// The study of an entity of area N (foreign trip, claim, scholarship request, request).
#define ZS_RECORDS_STUDY_OF(Q, N, P, EXTRA)                                                                        \
    {Q, 64,                                                                                                        \
     "SELECT e.studium_id, " EXTRA "st.label_pr FROM agenda_entita_studia e LEFT JOIN agenda_studium st "           \
     "ON st.studium_id = e.studium_id WHERE e.oblast = " #N " AND e.entita_id = CAST(:" P " AS TEXT)"}

// The area number is stored in each link row, so renumbering an entry would cut it off from the
// links already written; both link macros must use the same number for the same kind of entity. In
// the query for study and application a filled STUDIUM_ID wins and PRIHLASKA_ID is then ignored.
// Its second half answers for an application without a study, with an empty studium_id. The
// ZS_RECORDS_STUDY_OF rows use a LEFT JOIN, so an entity whose study is absent from agenda_studium
// still returns its studium_id, with a NULL label_pr. The nullptr row ends the list, whose length
// the header does not give.
const TRecordsQuery cRecordsLinkQueries[] = {
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Prihlaska_2", 1, "PRIHLASKA_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Studium_2", 2, "STUDIUM_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_ZahrCesta_2", 3, "ZAHRANICNI_CESTA_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Pohledavka_2", 4, "POHLEDAVKA_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Stipendium_2", 5, "STIPENDIUM_ZADOST_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Zadost_2", 6, "ZADOST_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Smlouva_2", 7, "SMLOUVA_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_Vynalez_2", 8, "VYNALEZ_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_ZC_VyberoveRizeni1", 9, "ZC_VYBEROVE_RIZENI_ID"),
    ZS_RECORDS_CASE_FILE_LINK("Zephro_Espis_Vazba_ZC_Prihlaska1", 10, "ZC_PRIHLASKA_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Prihlaska_2", 1, "PRIHLASKA_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Studium_2", 2, "STUDIUM_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_ZahrCesta_2", 3, "ZAHRANICNI_CESTA_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Pohledavka_2", 4, "POHLEDAVKA_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Stipendium_2", 5, "STIPENDIUM_ZADOST_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Zadost_2", 6, "ZADOST_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Smlouva_2", 7, "SMLOUVA_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_Vynalez_2", 8, "VYNALEZ_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_ZC_VyberoveRizeni", 9, "ZC_VYBEROVE_RIZENI_ID"),
    ZS_RECORDS_DOCUMENT_LINK("Zephro_Espis_Dokument_Vazba_ZC_Prihlaska", 10, "ZC_PRIHLASKA_ID"),
    // Projects are linked only by older data; the program only deletes such links.
    {"Zephro_Espis_Dokument_Vazba_Projekt_2", 48,
     "DELETE FROM espis_dokument_vazba WHERE dokument_id = :DOKUMENT_ID AND oblast = 11", false, true},

    // The study and application of each other: the row of the study, or of the application's
    // latest study; label_pr names the applicant and the field.
    {"Zephro_Espis_Vazba_Prihlaska_Studium_1", 64,
     "SELECT st.studium_id, st.prihlaska_id, st.label_pr FROM agenda_studium st WHERE (st.studium_id = "
     "CAST(:STUDIUM_ID AS TEXT) AND COALESCE(:STUDIUM_ID, '') <> '') OR (COALESCE(:STUDIUM_ID, '') = '' AND st.prihlaska_id = "
     "CAST(:PRIHLASKA_ID AS TEXT) AND COALESCE(:PRIHLASKA_ID, '') <> '') "
     "UNION ALL SELECT '' AS studium_id, p.prihlaska_id, p.label_pr FROM agenda_prihlaska p WHERE COALESCE(:STUDIUM_ID, '') = '' "
     "AND p.prihlaska_id = CAST(:PRIHLASKA_ID AS TEXT) AND NOT EXISTS (SELECT 1 FROM agenda_studium s2 "
     "WHERE s2.prihlaska_id = p.prihlaska_id)"},
    ZS_RECORDS_STUDY_OF("Zephro_Espis_Vazba_ZahrCesta_Studium", 3, "ZAHRANICNI_CESTA_ID", ""),
    ZS_RECORDS_STUDY_OF("Zephro_Espis_Vazba_Pohledavka_Studium", 4, "POHLEDAVKA_ID", "e.cislo_jednaci, "),
    ZS_RECORDS_STUDY_OF("Zephro_Espis_Vazba_Stipendium_Studium", 5, "STIPENDIUM_ZADOST_ID", ""),
    ZS_RECORDS_STUDY_OF("Zephro_Espis_Vazba_Zadost_Studium", 6, "ZADOST_ID", ""),
    {"Zephro_Espis_Vazba_Oblast", 64,
     "SELECT spis_oblast_id, maska FROM espis_spis_oblast WHERE spis_oblast_id = CAST(:SPIS_OBLAST_ID AS INTEGER) "
     "AND :XXXVUID IS NOT NULL"},
    {"Zephro_Espis_StudiumJeAktivni", 80,
     "SELECT aktivni FROM agenda_studium WHERE studium_id = CAST(:STUDIUM_ID AS TEXT)"},
    // An empty text when the study came without an application.
    {"Zephro_Espis_PrihlaskaPodleStudia", 80,
     "SELECT COALESCE(prihlaska_id, '') AS prihlaska_id FROM agenda_studium WHERE studium_id = CAST(:STUDIUM_ID AS TEXT)"},
    {nullptr, 0, nullptr},
};

} // namespace zs
