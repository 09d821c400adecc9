// The records queries that write case files, documents, stored files, attachments, dispatch and
// delivery. Each leaves its transaction open for the client (nocommit).
#include "server/RecordsQueries.h"

namespace zs {

// A piece of SQL, not a value: SQLite evaluates it when the query runs, not when the query is
// stored. It gives the server's local time as text such as '2000-01-31 08:05:00', whose text order
// is also time order, except across the hour repeated when the clock goes back. Within one
// statement the time stays the same, so Zephro_Espis_SpisPredaniDokumenty_1 stamps all documents
// of a case file alike, while the case file itself is stamped by a separate statement and may
// differ by a second. Dates such as DATUM_VYTVORENI come from the client instead.
#define ZS_RECORDS_NOW "datetime('now', 'localtime')"

// The recipient and handling of a consignment: the columns and the parameters that fill them.
#define ZS_RECORDS_RECIPIENT_NAMES                                                                                 \
    "espis_subj_typ, espis_subj_obch_nazev, espis_subj_ic, espis_subj_jmeno, espis_subj_prijm, "                    \
    "espis_subj_titul_pred, espis_subj_titul_za, espis_subj_narozeni, espis_adr_post_typ, espis_adr_post_obec, "    \
    "espis_adr_post_cast_obce, espis_adr_post_mestska_cast, espis_adr_post_ulice, espis_adr_post_evid_cislo, "      \
    "espis_adr_post_orient_cislo, espis_adr_post_popis_cislo, espis_adr_post_psc, espis_adr_post_zeme, "            \
    "espis_adr_el_typ, espis_adr_el_kontakt, espis_zas_zpusob_manipulace, espis_zas_zpusob_zachazeni, "             \
    "espis_zas_druh_zasilky, espis_zas_uid, espis_zas_dat_schranka, espis_zas_ds_zpravaid"
// INSERT pairs columns and values by position, so these 26 parameters must stand in exactly the
// order of ZS_RECORDS_RECIPIENT_NAMES. Adding an entry to only one of the two makes the statement
// fail for unequal counts, but swapping two entries goes unnoticed and writes, say, the town into
// the street column. Dispatch and delivery share the list, so the client sends the same parameter
// names for both. There is no comma at either end; the queries add their own, since further
// columns follow in the dispatch insert and the inserting user in the delivery insert.
#define ZS_RECORDS_RECIPIENT_VALUES                                                                                \
    ":ESPIS_SUBJ_TYP, :ESPIS_SUBJ_OBCH_NAZEV, :ESPIS_SUBJ_IC, :ESPIS_SUBJ_JMENO, :ESPIS_SUBJ_PRIJM, "               \
    ":ESPIS_SUBJ_TITUL_PRED, :ESPIS_SUBJ_TITUL_ZA, :ESPIS_SUBJ_NAROZENI, :ESPIS_ADR_POST_TYP, :ESPIS_ADR_POST_OBEC, " \
    ":ESPIS_ADR_POST_CAST_OBCE, :ESPIS_ADR_POST_MESTSKA_CAST, :ESPIS_ADR_POST_ULICE, :ESPIS_ADR_POST_EVID_CISLO, "  \
    ":ESPIS_ADR_POST_ORIENT_CISLO, :ESPIS_ADR_POST_POPIS_CISLO, :ESPIS_ADR_POST_PSC, :ESPIS_ADR_POST_ZEME, "        \
    ":ESPIS_ADR_EL_TYP, :ESPIS_ADR_EL_KONTAKT, :ESPIS_ZAS_ZPUSOB_MANIPULACE, :ESPIS_ZAS_ZPUSOB_ZACHAZENI, "         \
    ":ESPIS_ZAS_DRUH_ZASILKY, :ESPIS_ZAS_UID, :ESPIS_ZAS_DAT_SCHRANKA, :ESPIS_ZAS_DS_ZPRAVAID"
// Covers the same 26 columns as the two insert macros, paired by name here, so the order does not
// matter but a new column has to be added in all three. Each column is overwritten on every
// update: a parameter sent as NULL clears what was stored, so the client has to send the complete
// recipient and handling even to change one field. The updates of dispatch and delivery leave
// dokument_id, existuje_v_espis and vlozil_user_id as the insert set them. No comma ends the text,
// because the delivery update continues directly with WHERE.
#define ZS_RECORDS_RECIPIENT_SET                                                                                   \
    "espis_subj_typ = :ESPIS_SUBJ_TYP, espis_subj_obch_nazev = :ESPIS_SUBJ_OBCH_NAZEV, espis_subj_ic = :ESPIS_SUBJ_IC, " \
    "espis_subj_jmeno = :ESPIS_SUBJ_JMENO, espis_subj_prijm = :ESPIS_SUBJ_PRIJM, "                                  \
    "espis_subj_titul_pred = :ESPIS_SUBJ_TITUL_PRED, espis_subj_titul_za = :ESPIS_SUBJ_TITUL_ZA, "                  \
    "espis_subj_narozeni = :ESPIS_SUBJ_NAROZENI, espis_adr_post_typ = :ESPIS_ADR_POST_TYP, "                        \
    "espis_adr_post_obec = :ESPIS_ADR_POST_OBEC, espis_adr_post_cast_obce = :ESPIS_ADR_POST_CAST_OBCE, "            \
    "espis_adr_post_mestska_cast = :ESPIS_ADR_POST_MESTSKA_CAST, espis_adr_post_ulice = :ESPIS_ADR_POST_ULICE, "    \
    "espis_adr_post_evid_cislo = :ESPIS_ADR_POST_EVID_CISLO, espis_adr_post_orient_cislo = :ESPIS_ADR_POST_ORIENT_CISLO, " \
    "espis_adr_post_popis_cislo = :ESPIS_ADR_POST_POPIS_CISLO, espis_adr_post_psc = :ESPIS_ADR_POST_PSC, "          \
    "espis_adr_post_zeme = :ESPIS_ADR_POST_ZEME, espis_adr_el_typ = :ESPIS_ADR_EL_TYP, "                            \
    "espis_adr_el_kontakt = :ESPIS_ADR_EL_KONTAKT, espis_zas_zpusob_manipulace = :ESPIS_ZAS_ZPUSOB_MANIPULACE, "    \
    "espis_zas_zpusob_zachazeni = :ESPIS_ZAS_ZPUSOB_ZACHAZENI, espis_zas_druh_zasilky = :ESPIS_ZAS_DRUH_ZASILKY, "   \
    "espis_zas_uid = :ESPIS_ZAS_UID, espis_zas_dat_schranka = :ESPIS_ZAS_DAT_SCHRANKA, "                            \
    "espis_zas_ds_zpravaid = :ESPIS_ZAS_DS_ZPRAVAID"

// A hand-over records who handed over (checked against the caller by a trigger) and when.
#define ZS_RECORDS_HANDOVER_SET                                                                                    \
    "vlastni_kdo_id = :PREDAT_KOMU_PER_ID, vlastni_kdo = :PREDAT_KOMU_ESPIS, predal_kdo_per_id = :PREDAL_KDO_PER_ID, " \
    "predal_user_id = :XXXUID, predano = " ZS_RECORDS_NOW

// Some steps depend on order. Zephro_Espis_PrilohaSoubor finds the file through the attachment's
// row, so it must run before that row is deleted; afterwards it matches nothing and the file row
// stays. Zephro_Espis_DokumentPocetPriloh counts the rows present, so it belongs after attachments
// are added or removed. Zephro_Espis_DokumentSpisovaZnackaDopln_1 needs the link to the case file
// and fills only an empty mark. Zephro_Espis_VypraveniNeaktualni needs the new dispatch's id: with
// dispatches 3, 4 and 5 and id 5, it sets aktualni to 0, 0 and 1. Zephro_Espis_FS_DokumentSoubor
// inserts or replaces under action 32, keeping one file per document.
const TRecordsQuery cRecordsWriteQueries[] = {
    // Case files and documents. The unknown state (0) and a missing type or owner are kept as NULL.
    {"Zephro_Espis_Spis_10", 16,
     "INSERT INTO espis_spis (zdroj_id, hodnota_id, barcode, existuje_v_espis, spis_cislo_jednaci, agendove_cislo, "
     "znacka, spis_nazev, spis_popis, spis_poznamka, datum_vytvoreni, spis_stav_id, spis_typ_id, spis_zpusob_vedeni_id, "
     "spisova_znacka, podaci_denik_rok, podaci_denik_poradi, vlastni_kdo, vlastni_kdo_id, vlozil_user_id, vlozeno) "
     "VALUES (:ZDROJ_ID, :HODNOTA_ID, :BARCODE, :EXISTUJE_V_ESPIS, :SPIS_CISLO_JEDNACI, :AGENDOVE_CISLO, :ZNACKA, "
     ":SPIS_NAZEV, :SPIS_POPIS, :SPIS_POZNAMKA, :DATUM_VYTVORENI, NULLIF(:SPIS_STAV_ID, 0), NULLIF(:SPIS_TYP_ID, -1), "
     "NULLIF(:SPIS_ZPUSOB_VEDENI_ID, -1), :SPISOVA_ZNACKA, :PODACI_DENIK_ROK, :PODACI_DENIK_PORADI, :VLASTNI_KDO, "
     ":VLASTNI_KDO_ID, :XXXUID, " ZS_RECORDS_NOW ")",
     false, true},
    {"Zephro_Espis_Dokument_16", 16,
     "INSERT INTO espis_dokument (dokument_druh_id, dokument_typ_id, dokument_stav_id, drzeni_zephrem, "
     "existuje_v_espis, volny_dokument, vecna_skupina_id, spisova_znacka, dokument_cislo_jednaci, rozlisovaci_klic, "
     "zdroj_id, hodnota_id, barcode, dokument_nazev, dokument_nazev_espis, dokument_popis, dokument_poznamka, "
     "datum_vytvoreni, pocet_listu, pocet_priloh, druh_priloh, pocet_listu_priloh, podaci_denik_rok, "
     "podaci_denik_poradi, vlastni_kdo, vlastni_kdo_id, vlozil_user_id, vlozeno) VALUES (:DOKUMENT_DRUH_ID, "
     ":DOKUMENT_TYP_ID, NULLIF(:DOKUMENT_STAV_ID, 0), :DRZENI_ZEPHREM, :EXISTUJE_V_ESPIS, :VOLNY_DOKUMENT, "
     ":VECNA_SKUPINA_ID, :SPISOVA_ZNACKA, :DOKUMENT_CISLO_JEDNACI, :ROZLISOVACI_KLIC, :ZDROJ_ID, :HODNOTA_ID, "
     ":BARCODE, :DOKUMENT_NAZEV, :DOKUMENT_NAZEV_ESPIS, :DOKUMENT_POPIS, :DOKUMENT_POZNAMKA, :DATUM_VYTVORENI, "
     ":POCET_LISTU, :POCET_PRILOH, :DRUH_PRILOH, :POCET_LISTU_PRILOH, :PODACI_DENIK_ROK, :PODACI_DENIK_PORADI, "
     ":VLASTNI_KDO, :VLASTNI_KDO_ID, :XXXUID, " ZS_RECORDS_NOW ")",
     false, true},
    {"Zephro_Espis_Dokument_16", 32,
     "UPDATE espis_dokument SET dokument_nazev = :DOKUMENT_NAZEV, dokument_nazev_espis = :DOKUMENT_NAZEV_ESPIS, "
     "dokument_popis = :DOKUMENT_POPIS, dokument_poznamka = :DOKUMENT_POZNAMKA, datum_vytvoreni = :DATUM_VYTVORENI, "
     "dokument_typ_id = :DOKUMENT_TYP_ID, vecna_skupina_id = :VECNA_SKUPINA_ID, pocet_listu = :POCET_LISTU, "
     "pocet_priloh = :POCET_PRILOH, druh_priloh = :DRUH_PRILOH, pocet_listu_priloh = :POCET_LISTU_PRILOH "
     "WHERE dokument_id = :DOKUMENT_ID",
     false, true},
    // A document put into a case file again (a reprint) keeps its one link, with the new order.
    {"Zephro_Espis_DokumentSpisPrirazeni1", 16,
     "INSERT INTO espis_spis_dokument (spis_id, dokument_id, poradi_dokumentu_ve_spisu) VALUES (:SPIS_ID, "
     ":DOKUMENT_ID, :PORADI_DOKUMENTU_VE_SPISU) ON CONFLICT (dokument_id) DO UPDATE SET spis_id = excluded.spis_id, "
     "poradi_dokumentu_ve_spisu = excluded.poradi_dokumentu_ve_spisu",
     false, true},
    {"Zephro_Espis_Dokument_SpisovaZnacka", 32,
     "UPDATE espis_dokument SET spisova_znacka = (SELECT s.spisova_znacka FROM espis_spis s WHERE s.spis_id = :SPIS_ID) "
     "WHERE dokument_id = :DOKUMENT_ID AND EXISTS (SELECT 1 FROM espis_spis s WHERE s.spis_id = :SPIS_ID)",
     false, true},
    {"Zephro_Espis_Dokument_VycistiNastaveniVolnyDokument", 32,
     "UPDATE espis_dokument SET volny_dokument = 0 WHERE dokument_id = :DOKUMENT_ID", false, true},
    {"Zephro_Espis_DokumentSpisovaZnackaDopln_1", 32,
     "UPDATE espis_dokument SET spisova_znacka = (SELECT s.spisova_znacka FROM espis_spis_dokument sd JOIN espis_spis s "
     "ON s.spis_id = sd.spis_id WHERE sd.dokument_id = espis_dokument.dokument_id) WHERE dokument_id = :DOKUMENT_ID "
     "AND COALESCE(spisova_znacka, '') = '' AND EXISTS (SELECT 1 FROM espis_spis_dokument sd "
     "WHERE sd.dokument_id = espis_dokument.dokument_id)",
     false, true},
    {"Zephro_Espis_ExistujeVEspis_VazbaSpisDokument_1", 32,
     "UPDATE espis_spis_dokument SET existuje_v_espis = :EXISTUJE_V_ESPIS WHERE spis_id = :SPIS_ID "
     "AND dokument_id = :DOKUMENT_ID",
     false, true},
    {"Zephro_Espis_Dokument_ElektronickyPodepsan", 32,
     "UPDATE espis_dokument SET elektronicky_podepsano = :ELEKTRONICKY_PODEPSANO WHERE dokument_id = :DOKUMENT_ID",
     false, true},
    {"Zephro_Espis_SpisPredani", 32,
     "UPDATE espis_spis SET " ZS_RECORDS_HANDOVER_SET " WHERE spis_id = :SPIS_ID", false, true},
    {"Zephro_Espis_SpisPredaniDokumenty_1", 32,
     "UPDATE espis_dokument SET " ZS_RECORDS_HANDOVER_SET " WHERE dokument_id IN (SELECT dokument_id FROM "
     "espis_spis_dokument WHERE spis_id = :SPIS_ID)",
     false, true},
    {"Zephro_Espis_DokumentPredani", 32,
     "UPDATE espis_dokument SET " ZS_RECORDS_HANDOVER_SET " WHERE dokument_id = :DOKUMENT_ID", false, true},

    // Stored files and attachments.
    {"Zephro_Espis_FS_Soubor_2", 16,
     "INSERT INTO fs_soubor (tiskova_sestava_id, podepisujici_id, hash_souboru, velikost_souboru, nazev_souboru, "
     "nazev_souboru_fs, mime_type) VALUES (NULLIF(:TISKOVA_SESTAVA_ID, ''), :PODEPISUJICI_ID, :HASH_SOUBORU, "
     ":VELIKOST_SOUBORU, :NAZEV_SOUBORU, :NAZEV_SOUBORU_FS, :MIME_TYPE)",
     false, true},
    {"Zephro_Espis_FS_Soubor_2", 32,
     "UPDATE fs_soubor SET hash_souboru = :HASH_SOUBORU, velikost_souboru = :VELIKOST_SOUBORU, "
     "nazev_souboru = :NAZEV_SOUBORU WHERE soubor_fs_id = :SOUBOR_FS_ID",
     false, true},
    {"Zephro_Espis_FS_DokumentSoubor", 32,
     "INSERT INTO espis_dokument_soubor (dokument_id, soubor_fs_id, pocet_listu) SELECT :DOKUMENT_ID, :SOUBOR_FS_ID, "
     ":POCET_LISTU WHERE EXISTS (SELECT 1 FROM fs_soubor WHERE soubor_fs_id = :SOUBOR_FS_ID) ON CONFLICT (dokument_id) "
     "DO UPDATE SET soubor_fs_id = excluded.soubor_fs_id, pocet_listu = excluded.pocet_listu",
     false, true},
    {"Zephro_Espis_DokumentPriloha_4", 16,
     "INSERT INTO espis_priloha (dokument_id, priloha_typ_id, espis_file_name, zdroj_id, hodnota_id, existuje_v_espis, "
     "vazba_existuje_v_espis, soubor_fs_id) VALUES (:DOKUMENT_ID, :PRILOHA_TYP_ID, :ESPIS_FILE_NAME, :ZDROJ_ID, "
     ":HODNOTA_ID, :EXISTUJE_V_ESPIS, :VAZBA_EXISTUJE_V_ESPIS, NULLIF(:SOUBOR_FS_ID, -1))",
     false, true},
    {"Zephro_Espis_DokumentPriloha_4", 32,
     "UPDATE espis_priloha SET espis_file_name = :ESPIS_FILE_NAME WHERE priloha_id = :PRILOHA_ID", false, true},
    {"Zephro_Espis_DokumentPriloha_4", 48, "DELETE FROM espis_priloha WHERE priloha_id = :PRILOHA_ID", false, true},
    // The enclosures, which the document counts apart from its body, signatures and meta data.
    {"Zephro_Espis_DokumentPocetPriloh", 32,
     "UPDATE espis_dokument SET pocet_priloh = (SELECT count(*) FROM espis_priloha p WHERE p.dokument_id = "
     ":DOKUMENT_ID AND p.priloha_typ_id = 2) WHERE dokument_id = :DOKUMENT_ID",
     false, true},
    // The file of an attachment, unless another attachment shares it.
    {"Zephro_Espis_PrilohaSoubor", 48,
     "DELETE FROM fs_soubor WHERE soubor_fs_id = (SELECT p.soubor_fs_id FROM espis_priloha p WHERE p.priloha_id = "
     ":PRILOHA_ID) AND NOT EXISTS (SELECT 1 FROM espis_priloha o WHERE o.soubor_fs_id = fs_soubor.soubor_fs_id AND "
     "o.priloha_id <> :PRILOHA_ID)",
     false, true},
    // The signer is the caller's own person.
    {"Zephro_Espis_Soubor_PridatPodpis2", 16,
     "INSERT INTO fs_soubor_podpis (certname, soubor_fs_id, gr_podpis_id, podepsal_per_id, casove_razitko, user_id, "
     "vlozeno) VALUES (:CERTNAME, :SOUBOR_FS_ID, NULLIF(:GR_PODPIS_ID, ''), (SELECT COALESCE(person_id, id) FROM "
     "users WHERE id = :XXXUID), 0, :XXXUID, " ZS_RECORDS_NOW ")",
     false, true},

    // Dispatch: the row, its tie to the document, and the document's other dispatches made not current.
    {"Zephro_Espis_DokumentVypraveni_14", 16,
     "INSERT INTO espis_vypraveni (dokument_id, vypraveni_zdroj, vypraveni_hodnotaid, existuje_v_espis, "
     "predano_vypravne, datum_vypraveni, " ZS_RECORDS_RECIPIENT_NAMES ", espis_zas_post_sluzba, vypravna_zkratka, "
     "vypraveni_stav_id, datum_vypraveno, datum_doruceno, vlozil_user_id) VALUES (:DOKUMENT_ID, :VYPRAVENI_ZDROJ, "
     ":VYPRAVENI_HODNOTAID, :EXISTUJE_V_ESPIS, :PREDANO_VYPRAVNE, :DATUM_VYPRAVENI, " ZS_RECORDS_RECIPIENT_VALUES
     ", :ESPIS_ZAS_POST_SLUZBA, NULLIF(:VYPRAVNA_ZKRATKA, ''), :VYPRAVENI_STAV_ID, :DATUM_VYPRAVENO, :DATUM_DORUCENO, "
     ":XXXUID)",
     false, true},
    {"Zephro_Espis_VypraveniVazba", 16,
     "INSERT INTO espis_dokument_vypraveni (dokument_id, vypraveni_id) SELECT :DOKUMENT_ID, :VYPRAVENI_ID WHERE EXISTS "
     "(SELECT 1 FROM espis_vypraveni v WHERE v.vypraveni_id = :VYPRAVENI_ID AND v.dokument_id = :DOKUMENT_ID)",
     false, true},
    {"Zephro_Espis_VypraveniNeaktualni", 32,
     "UPDATE espis_vypraveni SET aktualni = CASE WHEN vypraveni_id = :VYPRAVENI_ID THEN 1 ELSE 0 END "
     "WHERE dokument_id = :DOKUMENT_ID",
     false, true},
    {"Zephro_Espis_DokumentVypraveni_14", 32,
     "UPDATE espis_vypraveni SET vypraveni_zdroj = :VYPRAVENI_ZDROJ, vypraveni_hodnotaid = :VYPRAVENI_HODNOTAID, "
     "predano_vypravne = :PREDANO_VYPRAVNE, datum_vypraveni = :DATUM_VYPRAVENI, " ZS_RECORDS_RECIPIENT_SET ", "
     "espis_zas_post_sluzba = :ESPIS_ZAS_POST_SLUZBA, vypravna_zkratka = NULLIF(:VYPRAVNA_ZKRATKA, ''), "
     "vypraveni_stav_id = :VYPRAVENI_STAV_ID, datum_vypraveno = :DATUM_VYPRAVENO, datum_doruceno = :DATUM_DORUCENO "
     "WHERE vypraveni_id = :VYPRAVENI_ID",
     false, true},
    // Delivery.
    {"Zephro_Espis_DokumentDoruceni_4", 16,
     "INSERT INTO espis_doruceni (dokument_id, doruceni_zdroj, doruceni_hodnotaid, existuje_v_espis, datum_doruceni, "
     ZS_RECORDS_RECIPIENT_NAMES ", vlozil_user_id) VALUES (:DOKUMENT_ID, :DORUCENI_ZDROJ, :DORUCENI_HODNOTAID, "
     ":EXISTUJE_V_ESPIS, :DATUM_DORUCENI, " ZS_RECORDS_RECIPIENT_VALUES ", :XXXUID)",
     false, true},
    {"Zephro_Espis_DokumentDoruceni_4", 32,
     "UPDATE espis_doruceni SET doruceni_zdroj = :DORUCENI_ZDROJ, doruceni_hodnotaid = :DORUCENI_HODNOTAID, "
     "datum_doruceni = :DATUM_DORUCENI, " ZS_RECORDS_RECIPIENT_SET " WHERE doruceni_id = :DORUCENI_ID",
     false, true},
    {nullptr, 0, nullptr},
};

} // namespace zs
