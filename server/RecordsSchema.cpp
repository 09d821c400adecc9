// The records tables and their code lists, the grants of the records right and the demo records.
#include "server/RecordsQueries.h"

#include "server/Database.h"

#include <QString>

namespace zs {

namespace {

// Dates are kept as "YYYY-MM-DD HH:MM:SS" in DATETIME columns, which the query server hands out
// as date fields. Identifiers of the agendas' entities are texts, as the client sends them.
const char *const cRecordsTables = R"sql(
CREATE TABLE IF NOT EXISTS espis_vecna_skupina (
    vs_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, spisovy_plan TEXT, spisovy_znak TEXT NOT NULL,
    skartacni_znak TEXT, skartacni_lhuta INTEGER
);
CREATE TABLE IF NOT EXISTS espis_dokument_typ (
    dokument_typ_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL UNIQUE, popis TEXT
);
CREATE TABLE IF NOT EXISTS espis_dokument_stav (
    dokument_stav_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, espis_nazev TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_spis_stav (
    spis_stav_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, espis_nazev TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_spis_oblast (
    spis_oblast_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL, maska TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_zeme (
    country_code TEXT PRIMARY KEY, country_name TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_vypravna (
    vypravna_zkratka TEXT PRIMARY KEY, vypravna_kod TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_vypraveni_stav (
    vypraveni_stav_id INTEGER PRIMARY KEY, nazev TEXT NOT NULL
);
-- A report's print group: documents of one group printed again for the same entity are reprints.
CREATE TABLE IF NOT EXISTS espis_tiskova_sestava (
    tiskova_sestava_id INTEGER PRIMARY KEY, nazev TEXT, dokument_bez_spisu INTEGER NOT NULL DEFAULT 0,
    predat INTEGER NOT NULL DEFAULT 0, tiskova_skupina_id INTEGER
);
CREATE TABLE IF NOT EXISTS espis_spis (
    spis_id INTEGER PRIMARY KEY, zdroj_id TEXT, hodnota_id TEXT, barcode TEXT,
    drzeni_zephrem INTEGER NOT NULL DEFAULT 1, existuje_v_espis INTEGER NOT NULL DEFAULT 0,
    spis_cislo_jednaci TEXT, agendove_cislo TEXT, znacka TEXT, spis_nazev TEXT, spis_popis TEXT,
    spis_poznamka TEXT, datum_vytvoreni DATETIME,
    spis_stav_id INTEGER REFERENCES espis_spis_stav(spis_stav_id),
    spis_typ_id INTEGER REFERENCES espis_vecna_skupina(vs_id), spis_zpusob_vedeni_id INTEGER,
    spisova_znacka TEXT, podaci_denik TEXT, podaci_denik_rok INTEGER, podaci_denik_poradi INTEGER,
    vlastni_kdo TEXT, vlastni_kdo_id INTEGER,
    datum_vyrizeni DATETIME, zpusob_vyrizeni TEXT, obsah_vyrizeni TEXT, oduvodneni_vyrizeni TEXT,
    datum_uzavreni DATETIME, datum_ext_udalost DATETIME,
    predal_kdo_per_id INTEGER, predal_user_id INTEGER, predano DATETIME,
    vlozil_user_id INTEGER NOT NULL, vlozeno DATETIME NOT NULL
);
CREATE TABLE IF NOT EXISTS espis_dokument (
    dokument_id INTEGER PRIMARY KEY, dokument_druh_id INTEGER NOT NULL DEFAULT 0,
    dokument_typ_id INTEGER REFERENCES espis_dokument_typ(dokument_typ_id),
    dokument_stav_id INTEGER REFERENCES espis_dokument_stav(dokument_stav_id),
    drzeni_zephrem INTEGER NOT NULL DEFAULT 1, existuje_v_espis INTEGER NOT NULL DEFAULT 0,
    volny_dokument INTEGER NOT NULL DEFAULT 0,
    vecna_skupina_id INTEGER REFERENCES espis_vecna_skupina(vs_id),
    spisova_znacka TEXT, dokument_cislo_jednaci TEXT, rozlisovaci_klic TEXT, tiskova_skupina_id INTEGER,
    zdroj_id TEXT, hodnota_id TEXT, barcode TEXT,
    dokument_nazev TEXT, dokument_nazev_espis TEXT, dokument_popis TEXT, dokument_poznamka TEXT,
    datum_vytvoreni DATETIME, pocet_listu INTEGER, pocet_priloh INTEGER, druh_priloh TEXT,
    pocet_listu_priloh INTEGER, podaci_denik_rok INTEGER, podaci_denik_poradi INTEGER,
    vlastni_kdo TEXT, vlastni_kdo_id INTEGER,
    datum_vyrizeni DATETIME, zpusob_vyrizeni TEXT, obsah_vyrizeni TEXT, oduvodneni_vyrizeni TEXT,
    datum_uzavreni DATETIME, datum_ext_udalost DATETIME,
    orko_zprava_id INTEGER, orko_zprava_rozepsana INTEGER NOT NULL DEFAULT 0,
    elektronicky_podepsano INTEGER NOT NULL DEFAULT 0,
    predal_kdo_per_id INTEGER, predal_user_id INTEGER, predano DATETIME,
    vlozil_user_id INTEGER NOT NULL, vlozeno DATETIME NOT NULL
);
CREATE INDEX IF NOT EXISTS espis_dokument_barcode ON espis_dokument(barcode);
CREATE TABLE IF NOT EXISTS espis_spis_dokument (
    dokument_spis_id INTEGER PRIMARY KEY,
    spis_id INTEGER NOT NULL REFERENCES espis_spis(spis_id),
    dokument_id INTEGER NOT NULL UNIQUE REFERENCES espis_dokument(dokument_id),
    poradi_dokumentu_ve_spisu INTEGER, existuje_v_espis INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS espis_spis_dokument_spis ON espis_spis_dokument(spis_id);
CREATE TABLE IF NOT EXISTS espis_priloha (
    priloha_id INTEGER PRIMARY KEY,
    dokument_id INTEGER NOT NULL REFERENCES espis_dokument(dokument_id),
    priloha_typ_id INTEGER NOT NULL CHECK (priloha_typ_id BETWEEN 1 AND 4),
    espis_file_name TEXT, zdroj_id TEXT, hodnota_id TEXT, existuje_v_espis INTEGER NOT NULL DEFAULT 0,
    vazba_existuje_v_espis INTEGER NOT NULL DEFAULT 0, soubor_fs_id INTEGER
);
CREATE INDEX IF NOT EXISTS espis_priloha_dokument ON espis_priloha(dokument_id);
CREATE TABLE IF NOT EXISTS espis_dokument_soubor (
    dokument_id INTEGER PRIMARY KEY REFERENCES espis_dokument(dokument_id),
    soubor_fs_id INTEGER NOT NULL, pocet_listu INTEGER
);
CREATE TABLE IF NOT EXISTS espis_vypraveni (
    vypraveni_id INTEGER PRIMARY KEY,
    dokument_id INTEGER NOT NULL REFERENCES espis_dokument(dokument_id),
    vypraveni_zdroj TEXT, vypraveni_hodnotaid TEXT, existuje_v_espis INTEGER NOT NULL DEFAULT 0,
    smazano_v_espis INTEGER NOT NULL DEFAULT 0, predano_vypravne INTEGER NOT NULL DEFAULT 0,
    aktualni INTEGER NOT NULL DEFAULT 1, datum_vypraveni DATETIME,
    espis_subj_typ TEXT, espis_subj_obch_nazev TEXT, espis_subj_ic TEXT, espis_subj_jmeno TEXT,
    espis_subj_prijm TEXT, espis_subj_titul_pred TEXT, espis_subj_titul_za TEXT, espis_subj_narozeni DATETIME,
    espis_adr_post_typ TEXT, espis_adr_post_obec TEXT, espis_adr_post_cast_obce TEXT,
    espis_adr_post_mestska_cast TEXT, espis_adr_post_ulice TEXT, espis_adr_post_evid_cislo TEXT,
    espis_adr_post_orient_cislo TEXT, espis_adr_post_popis_cislo TEXT, espis_adr_post_psc TEXT,
    espis_adr_post_zeme TEXT, espis_adr_el_typ TEXT, espis_adr_el_kontakt TEXT,
    espis_zas_zpusob_manipulace TEXT, espis_zas_zpusob_zachazeni TEXT, espis_zas_druh_zasilky TEXT,
    espis_zas_post_sluzba TEXT, espis_zas_uid TEXT, espis_zas_dat_schranka TEXT, espis_zas_ds_zpravaid TEXT,
    vypravna_zkratka TEXT REFERENCES espis_vypravna(vypravna_zkratka),
    vypraveni_stav_id INTEGER REFERENCES espis_vypraveni_stav(vypraveni_stav_id),
    datum_vypraveno DATETIME, datum_doruceno DATETIME,
    vlozil_user_id INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS espis_vypraveni_dokument ON espis_vypraveni(dokument_id);
CREATE TABLE IF NOT EXISTS espis_dokument_vypraveni (
    dokument_id INTEGER NOT NULL REFERENCES espis_dokument(dokument_id),
    vypraveni_id INTEGER NOT NULL REFERENCES espis_vypraveni(vypraveni_id),
    PRIMARY KEY (dokument_id, vypraveni_id)
);
CREATE TABLE IF NOT EXISTS espis_doruceni (
    doruceni_id INTEGER PRIMARY KEY,
    dokument_id INTEGER NOT NULL REFERENCES espis_dokument(dokument_id),
    doruceni_zdroj TEXT, doruceni_hodnotaid TEXT, existuje_v_espis INTEGER NOT NULL DEFAULT 0,
    datum_doruceni DATETIME,
    espis_subj_typ TEXT, espis_subj_obch_nazev TEXT, espis_subj_ic TEXT, espis_subj_jmeno TEXT,
    espis_subj_prijm TEXT, espis_subj_titul_pred TEXT, espis_subj_titul_za TEXT, espis_subj_narozeni DATETIME,
    espis_adr_post_typ TEXT, espis_adr_post_obec TEXT, espis_adr_post_cast_obce TEXT,
    espis_adr_post_mestska_cast TEXT, espis_adr_post_ulice TEXT, espis_adr_post_evid_cislo TEXT,
    espis_adr_post_orient_cislo TEXT, espis_adr_post_popis_cislo TEXT, espis_adr_post_psc TEXT,
    espis_adr_post_zeme TEXT, espis_adr_el_typ TEXT, espis_adr_el_kontakt TEXT,
    espis_zas_zpusob_manipulace TEXT, espis_zas_zpusob_zachazeni TEXT, espis_zas_druh_zasilky TEXT,
    espis_zas_uid TEXT, espis_zas_dat_schranka TEXT, espis_zas_ds_zpravaid TEXT,
    vlozil_user_id INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS espis_doruceni_dokument ON espis_doruceni(dokument_id);
-- Links to the agendas' entities: oblast is the module area (1 application .. 10 trip
-- application; 11 a project, which only the deletion of a document's links names).
CREATE TABLE IF NOT EXISTS espis_spis_vazba (
    spis_id INTEGER NOT NULL REFERENCES espis_spis(spis_id), oblast INTEGER NOT NULL, entita_id TEXT NOT NULL,
    PRIMARY KEY (spis_id, oblast, entita_id)
);
CREATE INDEX IF NOT EXISTS espis_spis_vazba_entita ON espis_spis_vazba(oblast, entita_id);
CREATE TABLE IF NOT EXISTS espis_dokument_vazba (
    dokument_id INTEGER NOT NULL REFERENCES espis_dokument(dokument_id), oblast INTEGER NOT NULL,
    entita_id TEXT NOT NULL, PRIMARY KEY (dokument_id, oblast, entita_id)
);
CREATE INDEX IF NOT EXISTS espis_dokument_vazba_entita ON espis_dokument_vazba(oblast, entita_id);
-- Who hands a case file or document over must be the caller's own person; a case file takes
-- documents only while it is held by the program; a stored file goes with its signature records.
CREATE TRIGGER IF NOT EXISTS espis_spis_predani BEFORE UPDATE OF predal_kdo_per_id ON espis_spis
WHEN NEW.predal_kdo_per_id IS NOT (SELECT COALESCE(person_id, id) FROM users WHERE id = NEW.predal_user_id)
BEGIN
    SELECT RAISE(ABORT, 'Spis může předat jen přihlášená osoba sama (PREDAL_KDO_PER_ID)');
END;
CREATE TRIGGER IF NOT EXISTS espis_dokument_predani BEFORE UPDATE OF predal_kdo_per_id ON espis_dokument
WHEN NEW.predal_kdo_per_id IS NOT (SELECT COALESCE(person_id, id) FROM users WHERE id = NEW.predal_user_id)
BEGIN
    SELECT RAISE(ABORT, 'Dokument může předat jen přihlášená osoba sama (PREDAL_KDO_PER_ID)');
END;
CREATE TRIGGER IF NOT EXISTS espis_spis_dokument_drzeni BEFORE INSERT ON espis_spis_dokument
WHEN (SELECT drzeni_zephrem FROM espis_spis WHERE spis_id = NEW.spis_id) IS NOT 1
BEGIN
    SELECT RAISE(ABORT, 'Spis není v držení Zephra');
END;
CREATE TRIGGER IF NOT EXISTS espis_spis_dokument_drzeni_zmena BEFORE UPDATE OF spis_id ON espis_spis_dokument
WHEN (SELECT drzeni_zephrem FROM espis_spis WHERE spis_id = NEW.spis_id) IS NOT 1
BEGIN
    SELECT RAISE(ABORT, 'Spis není v držení Zephra');
END;
CREATE TRIGGER IF NOT EXISTS espis_fs_soubor_smazani BEFORE DELETE ON fs_soubor
BEGIN
    DELETE FROM fs_soubor_podpis WHERE soubor_fs_id = OLD.soubor_fs_id;
    DELETE FROM espis_dokument_soubor WHERE soubor_fs_id = OLD.soubor_fs_id;
END;
-- A document's print group: its own, else that of the report its body was printed from (the
-- stored file of the body names the report).
CREATE VIEW IF NOT EXISTS espis_dokument_skupina AS
SELECT d.dokument_id, COALESCE(d.tiskova_skupina_id, (SELECT ts.tiskova_skupina_id FROM espis_priloha p
    JOIN fs_soubor f ON f.soubor_fs_id = p.soubor_fs_id
    JOIN espis_tiskova_sestava ts ON ts.tiskova_sestava_id = CAST(f.tiskova_sestava_id AS INTEGER)
    WHERE p.dokument_id = d.dokument_id AND p.priloha_typ_id = 1 ORDER BY p.priloha_id DESC LIMIT 1))
    AS tiskova_skupina_id
FROM espis_dokument d;
CREATE TABLE IF NOT EXISTS espis_zprava_programatorovi (
    zprava_id INTEGER PRIMARY KEY, user_id INTEGER NOT NULL, vlozeno DATETIME NOT NULL,
    predmet TEXT NOT NULL CHECK (length(predmet) <= 200), shrnuti TEXT CHECK (length(shrnuti) <= 4000),
    str_text TEXT NOT NULL CHECK (length(str_text) <= 4000)
);
-- The people and entities of the agendas that records refer to, as far as records read them.
-- druh: 'per' a person of the information system, 'uchazec' an applicant, 'unperson' a record
-- of the register of outside people.
CREATE TABLE IF NOT EXISTS agenda_subjekt (
    druh TEXT NOT NULL CHECK (druh IN ('per', 'uchazec', 'unperson')), subjekt_id TEXT NOT NULL,
    jmeno TEXT, prijmeni TEXT, titul_pred TEXT, titul_za TEXT, email TEXT, datova_schranka TEXT,
    PRIMARY KEY (druh, subjekt_id)
);
-- druh_adresy: 1 contact, 2 permanent residence, 3 private.
CREATE TABLE IF NOT EXISTS agenda_adresa (
    druh TEXT NOT NULL, subjekt_id TEXT NOT NULL, druh_adresy INTEGER NOT NULL CHECK (druh_adresy IN (1, 2, 3)),
    obec TEXT, cast_obce TEXT, mestska_cast TEXT, ulice TEXT, evidencni_cislo TEXT, orientacni_cislo TEXT,
    popisne_cislo TEXT, psc TEXT, zeme TEXT,
    PRIMARY KEY (druh, subjekt_id, druh_adresy), FOREIGN KEY (druh, subjekt_id) REFERENCES agenda_subjekt(druh, subjekt_id)
);
CREATE TABLE IF NOT EXISTS agenda_studium (
    studium_id TEXT PRIMARY KEY, prihlaska_id TEXT, label_pr TEXT, aktivni INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE IF NOT EXISTS agenda_prihlaska (prihlaska_id TEXT PRIMARY KEY, label_pr TEXT);
-- An entity of the other agendas that belongs to a study: oblast 3 foreign trip, 4 claim,
-- 5 scholarship request, 6 request.
CREATE TABLE IF NOT EXISTS agenda_entita_studia (
    oblast INTEGER NOT NULL CHECK (oblast IN (3, 4, 5, 6)), entita_id TEXT NOT NULL,
    studium_id TEXT NOT NULL, cislo_jednaci TEXT, PRIMARY KEY (oblast, entita_id)
);
)sql";

// The code lists that the records service and the program share.
const char *const cRecordsCodeLists = R"sql(
INSERT OR IGNORE INTO espis_dokument_stav (dokument_stav_id, nazev, espis_nazev) VALUES
    (1, 'Nevyřízen', 'nevyrizen'), (2, 'Vyřízen', 'vyrizen'), (3, 'Uzavřen', 'uzavren'),
    (4, 'Předán do spisovny', 'predan do spisovny'), (5, 'Předán do archivu nebo skartován', 'predan do archivu nebo skartovan'),
    (6, 'Stornován', 'stornovan'), (7, 'Připraveno k vypravení', 'pripraveno k vypraveni'),
    (8, 'Vypraveno', 'vypraveno'), (9, 'Předán do archivu', 'predan do archivu'), (10, 'Skartován', 'skartovan');
INSERT OR IGNORE INTO espis_spis_stav (spis_stav_id, nazev, espis_nazev) VALUES
    (1, 'Nevyřízen', 'nevyrizen'), (2, 'Vyřízen', 'vyrizen'), (3, 'Uzavřen', 'uzavren'),
    (4, 'Předán do spisovny', 'predan do spisovny'), (5, 'Předán do archivu nebo skartován', 'predan do archivu nebo skartovan'),
    (6, 'Stornován', 'stornovan');
INSERT OR IGNORE INTO espis_spis_oblast (spis_oblast_id, nazev, maska) VALUES
    (1, 'Přihláška', 'Přihláška [prihlaska_id] - [label_pr]'),
    (2, 'Studium', 'Studium [studium_id] - [label_pr]'),
    (3, 'Zahraniční cesta', 'Zahraniční cesta [zahranicni_cesta_id] - [label_pr]'),
    (4, 'Pohledávka', 'Pohledávka [pohledavka_id] - [label_pr]'),
    (5, 'Žádost o stipendium', 'Žádost o stipendium [stipendium_zadost_id] - [label_pr]'),
    (6, 'Žádost', 'Žádost [zadost_id] - [label_pr]'),
    (7, 'Smlouva', 'Smlouva [smlouva_id]'),
    (8, 'Vynález', 'Vynález [vynalez_id]'),
    (9, 'Výběrové řízení zahraničních cest', 'Výběrové řízení [zc_vyberove_rizeni_id]'),
    (10, 'Přihláška na zahraniční cestu', 'Přihláška na zahraniční cestu [zc_prihlaska_id]');
INSERT OR IGNORE INTO espis_zeme (country_code, country_name) VALUES
    ('CZ', 'Česká republika'), ('SK', 'Slovenská republika'), ('DE', 'Německo'), ('AT', 'Rakousko'),
    ('PL', 'Polsko'), ('HU', 'Maďarsko'), ('FR', 'Francie'), ('GB', 'Spojené království'), ('US', 'Spojené státy'),
    ('UA', 'Ukrajina'), ('IT', 'Itálie'), ('ES', 'Španělsko'), ('CZE', 'Česká republika'), ('SVK', 'Slovenská republika');
INSERT OR IGNORE INTO espis_vypravna (vypravna_zkratka, vypravna_kod) VALUES
    ('POD', 'podatelna'), ('POD-R', 'podatelna rektorátu');
INSERT OR IGNORE INTO espis_vypraveni_stav (vypraveni_stav_id, nazev) VALUES
    (1, 'Připraveno'), (2, 'Předáno výpravně'), (3, 'Vypraveno'), (4, 'Doručeno'), (5, 'Nedoručeno');
)sql";

// Plain INSERTs with fixed ids, apart from the espis_users rows, so a second run would stop at a
// duplicate key. The order matters: rows come after those they refer to, and case file 1 must
// exist with drzeni_zephrem 1 before document 1 is put into it, or the espis_spis_dokument_drzeni
// trigger aborts. Document 1 reaches its study through the case file, while document 2 is a loose
// one linked to study 401 directly. Person 1002 has a contact address with nothing filled in
// beside complete ones of kinds 2 and 3, and person 1003 has no address at all.
const char *const cRecordsDemo = R"sql(
INSERT INTO espis_vecna_skupina (vs_id, nazev, spisovy_plan, spisovy_znak, skartacni_znak, skartacni_lhuta) VALUES
    (1, 'Studijní agenda', 'SP2024', '1.2.3', 'V', 10), (2, 'Přijímací řízení', 'SP2024', '1.2.1', 'S', 5),
    (3, 'Zahraniční styky', 'SP2024', '4.1', 'A', 20);
INSERT INTO espis_dokument_typ (dokument_typ_id, nazev, popis) VALUES
    (1, 'Rozhodnutí', 'Rozhodnutí ve správním řízení'), (2, 'Potvrzení', 'Potvrzení o studiu'),
    (3, 'Dopis', 'Obecný dopis');
INSERT INTO espis_tiskova_sestava (tiskova_sestava_id, nazev, dokument_bez_spisu, predat, tiskova_skupina_id) VALUES
    (1, 'Rozhodnutí o přijetí', 0, 1, 11), (2, 'Potvrzení o studiu', 1, 0, 12), (3, 'Dopis', 0, 0, 13);
INSERT INTO agenda_subjekt (druh, subjekt_id, jmeno, prijmeni, titul_pred, titul_za, email, datova_schranka) VALUES
    ('per', '1001', 'Jana', 'Dvořáková', 'Ing.', 'Ph.D.', 'jana.dvorakova@example.cz', 'abc1234'),
    ('per', '1002', 'Petr', 'Svoboda', '', '', 'petr.svoboda@example.cz', NULL),
    ('per', '1003', 'Eva', 'Malá', 'Bc.', '', NULL, NULL),
    ('uchazec', '5001', 'Tomáš', 'Černý', '', '', 'tomas.cerny@example.cz', NULL),
    ('unperson', '7001', 'Anna', 'Horáková', 'Mgr.', '', 'anna.horakova@example.cz', 'xyz9876');
INSERT OR IGNORE INTO espis_users (per_id, espis_user) VALUES (1001, 'dvorakova'), (1002, 'svoboda');
INSERT INTO agenda_adresa (druh, subjekt_id, druh_adresy, obec, cast_obce, mestska_cast, ulice, evidencni_cislo,
    orientacni_cislo, popisne_cislo, psc, zeme) VALUES
    ('per', '1001', 1, 'Brno', 'Veveří', 'Brno-střed', 'Kotlářská', '', '2a', '267', '602 00', 'CZ'),
    ('per', '1001', 2, 'Jihlava', '', '', 'Masarykovo náměstí', '', '1', '97', '586 01', 'CZ'),
    ('per', '1002', 1, '', '', '', '', '', '', '', '', ''),
    ('per', '1002', 2, 'Olomouc', '', '', 'Třída Svobody', '', '8', '645', '779 00', 'CZ'),
    ('per', '1002', 3, 'Praha', 'Vinohrady', 'Praha 2', 'Mánesova', '', '12', '1200', '120 00', 'CZ'),
    ('uchazec', '5001', 2, 'Zlín', '', '', 'Nám. Míru', '', '12', '5', '760 01', 'CZ'),
    ('unperson', '7001', 1, 'Bratislava', '', 'Staré Mesto', 'Hlavná', '', '3', '10', '811 01', 'SK');
INSERT INTO agenda_prihlaska (prihlaska_id, label_pr) VALUES ('301', 'Tomáš Černý, Informatika 2026');
INSERT INTO agenda_studium (studium_id, prihlaska_id, label_pr, aktivni) VALUES
    ('401', '301', 'Tomáš Černý, Informatika', 1), ('402', '', 'Eva Malá, Matematika', 0),
    ('403', '302', 'Jana Dvořáková, Fyzika', 0);
INSERT INTO agenda_entita_studia (oblast, entita_id, studium_id, cislo_jednaci) VALUES
    (3, '501', '401', NULL), (4, '601', '401', 'MU-2026/601'), (5, '701', '401', NULL), (6, '801', '401', NULL);
INSERT INTO espis_spis (spis_id, zdroj_id, hodnota_id, barcode, drzeni_zephrem, existuje_v_espis, spis_cislo_jednaci,
    agendove_cislo, znacka, spis_nazev, spis_popis, spis_poznamka, datum_vytvoreni, spis_stav_id, spis_typ_id,
    spisova_znacka, podaci_denik, podaci_denik_rok, podaci_denik_poradi, vlastni_kdo, vlastni_kdo_id,
    vlozil_user_id, vlozeno) VALUES
    (1, 'orkzep', '00000001', 'orkzep00000001', 1, 1, 'MU-2026/0001', '401', 'STU', 'Přihláška 301 - Tomáš Černý, Informatika 2026',
     'Spis přijímacího řízení', '', '2026-09-01 08:00:00', 1, 2, 'MU-2026/0001', 'PD', 2026, 1, 'dvorakova', 1001, 0,
     '2026-09-01 08:00:00');
INSERT INTO espis_spis_vazba (spis_id, oblast, entita_id) VALUES (1, 1, '301'), (1, 2, '401');
INSERT INTO espis_dokument (dokument_id, dokument_druh_id, dokument_typ_id, dokument_stav_id, drzeni_zephrem,
    existuje_v_espis, volny_dokument, vecna_skupina_id, spisova_znacka, dokument_cislo_jednaci, rozlisovaci_klic,
    tiskova_skupina_id, zdroj_id, hodnota_id, barcode, dokument_nazev, dokument_nazev_espis, dokument_popis,
    dokument_poznamka, datum_vytvoreni, pocet_listu, pocet_priloh, druh_priloh, pocet_listu_priloh, vlastni_kdo,
    vlastni_kdo_id, orko_zprava_rozepsana, elektronicky_podepsano, vlozil_user_id, vlozeno) VALUES
    (1, 3, 1, 1, 1, 1, 0, 2, 'MU-2026/0001', 'MU-2026/0001-1', 'prijeti-1', 11, 'orkzep', '00000002', 'orkzep00000002',
     'Rozhodnutí o přijetí', 'Rozhodnutí o přijetí ke studiu', 'Rozhodnutí', '', '2026-09-02 09:30:00', 2, 0, '', 0,
     'dvorakova', 1001, 0, 1, 0, '2026-09-02 09:30:00'),
    (2, 1, 2, 2, 1, 1, 1, 1, '', '', 'potvrzeni', 12, 'orkzep', '00000003', 'orkzep00000003', 'Potvrzení o studiu',
     'Potvrzení o studiu', '', '', '2026-10-05 10:00:00', 1, 0, '', 0, 'svoboda', 1002, 0, 0, 0, '2026-10-05 10:00:00');
INSERT INTO espis_spis_dokument (dokument_spis_id, spis_id, dokument_id, poradi_dokumentu_ve_spisu, existuje_v_espis)
    VALUES (1, 1, 1, 1, 1);
INSERT INTO espis_dokument_vazba (dokument_id, oblast, entita_id) VALUES (2, 2, '401');
INSERT INTO espis_vypraveni (vypraveni_id, dokument_id, vypraveni_zdroj, vypraveni_hodnotaid, existuje_v_espis,
    predano_vypravne, aktualni, datum_vypraveni, espis_subj_typ, espis_subj_jmeno, espis_subj_prijm,
    espis_adr_post_typ, espis_adr_post_obec, espis_adr_post_ulice, espis_adr_post_orient_cislo,
    espis_adr_post_popis_cislo, espis_adr_post_psc, espis_adr_post_zeme, espis_adr_el_typ, espis_adr_el_kontakt,
    espis_zas_zpusob_manipulace, espis_zas_zpusob_zachazeni, espis_zas_druh_zasilky, espis_zas_post_sluzba,
    vypravna_zkratka, vypraveni_stav_id, vlozil_user_id) VALUES
    (1, 1, 'orkzep', '00000004', 1, 1, 1, '2026-09-03 00:00:00', 'Fyzicka', 'Tomáš', 'Černý', 'Dorucovaci', 'Zlín',
     'Nám. Míru', '12', '5', '760 01', 'CZ', 'mail', 'tomas.cerny@example.cz', 'Doporucene', 'Obycejne', 'Listovni',
     'Doporucene', 'POD', 2, 0);
INSERT INTO espis_dokument_vypraveni (dokument_id, vypraveni_id) VALUES (1, 1);
)sql";

// Runs Sql once for each name in List. Sql has to use ?1 for the query name and ?2 for the user,
// the order in which both are bound here. No transaction is opened, so a caller that needs the
// grants of several names to change together must hold one around the call.
void RunEach(TDatabase &Db, const TRecordsQuery *List, const QString &Sql, qint64 UserId)
{
    // The lists carry no length; an entry with a null Name ends them. A list without that last
    // entry would be read past its end, and one that holds nothing else runs nothing.
    for (const TRecordsQuery *q = List; q->Name; ++q) {
        // A new statement for each name, so neither bindings nor the state of the previous run
        // carry over.
        TStatement st(Db, Sql);
        st.Bind(1, QString::fromUtf8(q->Name)).Bind(2, UserId).Run();
    }
}

// Seeding, granting, revoking and the rights check all go through this one array, which keeps them
// in agreement: a query added to a list, or a further list added here, is covered by all four. It
// also changes who has the right, because HasRecordsRight asks for every name. A user granted
// before the addition fails the check until GrantRecordsQueries runs again for that user.
const TRecordsQuery *const cRecordsLists[] = {cRecordsReadQueries, cRecordsWriteQueries, cRecordsLinkQueries};

} // namespace

// Creates the tables, fills the code lists and registers the named queries, and must run before
// SeedRecordsDemo, which inserts into these tables. The script can be run on a database that
// already has them, but IF NOT EXISTS leaves an existing table, trigger or view as it is. A column
// or trigger body edited in the script therefore reaches new databases only; an existing one needs
// its own migration step. The table fs_soubor must exist beforehand, because SQLite refuses to
// create a trigger on a table it does not know.
void SeedRecordsQueries(TDatabase &Db)
{
    // SQLite includes CREATE statements in transactions, so the schema, the code lists and the
    // registered queries become visible to other connections together, at the commit.
    TTransaction Tr(Db);
    // The handover triggers fire when an UPDATE names predal_kdo_per_id and compare it with the
    // person of predal_user_id, so both columns belong in the same UPDATE. A user without a
    // person_id counts as their own id: user 5 must hand over as 5. IS NOT also compares nulls, so
    // clearing the person while a known user stays set is refused; both have to be cleared
    // together. A document can be in one case file at most, as dokument_id is UNIQUE in
    // espis_spis_dokument; it moves by a change of spis_id, and the trigger then checks the case
    // file it moves to.
    Db.Exec(QString::fromUtf8(cRecordsTables));
    // Needs the tables from the step before. The ids are fixed because other rows store them: a
    // dispatch with vypraveni_stav_id 2 means 'Předáno výpravně'. OR IGNORE keeps a row whose key
    // is already there, so local changes survive a new run, and equally a text corrected in the
    // script does not replace the stored one. States 1 to 6 mean the same for documents and case
    // files; 7 to 10 exist for documents only.
    Db.Exec(QString::fromUtf8(cRecordsCodeLists));
    // Registration follows the array and then the order within each list. It shares the
    // transaction with the schema, so a failure here keeps the commit below from being reached.
    for (const TRecordsQuery *list : cRecordsLists)
        for (const TRecordsQuery *q = list; q->Name; ++q) {
            // The action number decides how an entry is registered: 64 and 80 go in as queries,
            // any other number as a command. Writes is handed over for queries only, so setting it
            // on a command entry has no effect here, while NoCommit is passed on in both cases. A
            // new kind of query with another number has to be added to this condition, or it would
            // be registered as a command.
            if (q->Action == 64 || q->Action == 80)
                PutNamedQuery(Db, QString::fromUtf8(q->Name), q->Action, QString::fromUtf8(q->Sql), q->Writes,
                              q->NoCommit);
            else
                PutNamedCommand(Db, QString::fromUtf8(q->Name), q->Action, QString::fromUtf8(q->Sql), q->NoCommit);
        }
    Tr.Commit();
}

// Fills an empty records database with a small connected example. SeedRecordsQueries has to come
// first: the rows need its tables, and they refer to its code lists, for instance to dispatch
// office 'POD' and document states 1 and 2. The table espis_users is not created by the records
// script and must exist as well.
void SeedRecordsDemo(TDatabase &Db)
{
    // The emptiness check and the inserts share one transaction, so the demo records are committed
    // as a whole or not at all.
    TTransaction Tr(Db);
    // One row in either table is enough to skip the whole script: a database with a single
    // document and no case file gets no demo data. This is also what makes a repeated call
    // harmless after the first one, which leaves rows in both. The other tables are not looked at,
    // so the script counts on its fixed ids being free there.
    if (!TableHasRows(Db, QStringLiteral("espis_spis")) && !TableHasRows(Db, QStringLiteral("espis_dokument")))
        Db.Exec(QString::fromUtf8(cRecordsDemo));
    // Reached on both paths; when the script was skipped, it just ends a transaction that changed
    // nothing.
    Tr.Commit();
}

// Gives a user the records right, which is stored as one query_grants row per query name and not
// as a single flag. Calling it again after the lists have grown is the way to bring a user up to
// date. Whether the user exists is not checked here, and the transaction is left to the caller.
void GrantRecordsQueries(TDatabase &Db, qint64 UserId)
{
    // OR IGNORE passes over a row that would break a uniqueness rule of query_grants, so names
    // granted earlier do not stop the ones still missing.
    const QString sql = QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) VALUES (?1, ?2)");
    for (const TRecordsQuery *list : cRecordsLists)
        RunEach(Db, list, sql, UserId);
}

// The counterpart of GrantRecordsQueries. It removes the user's grants for all names in the lists,
// including one that was given separately and not through the records right. Grants for other
// queries stay, and a user who had none of these is not an error, since a DELETE that matches no
// row succeeds.
void RevokeRecordsQueries(TDatabase &Db, qint64 UserId)
{
    // Both conditions are needed: without the user, the query would be withdrawn from everybody,
    // and without the name, the user would lose grants outside the records.
    const QString sql = QStringLiteral("DELETE FROM query_grants WHERE query_name = ?1 AND user_id = ?2");
    // Only names that are in the lists now are reached. When a query is renamed or dropped from a
    // list, grants stored under its old name have to be removed separately.
    for (const TRecordsQuery *list : cRecordsLists)
        RunEach(Db, list, sql, UserId);
}

// Works the right out from the single grants: the user has it when none of the listed names is
// missing. A user with some of them, say after one grant was withdrawn by hand, counts as not
// having the right, although the remaining grants are still stored. Nothing is written, so the
// answer reflects the grants at the time of the call.
bool HasRecordsRight(TDatabase &Db, qint64 UserId)
{
    for (const TRecordsQuery *list : cRecordsLists)
        for (const TRecordsQuery *q = list; q->Name; ++q) {
            // Selecting a constant is enough, as only the existence of a row matters. There is one
            // lookup per name, so a positive answer costs as many lookups as the lists have
            // entries.
            TStatement st(Db, QStringLiteral("SELECT 1 FROM query_grants WHERE query_name = ?1 AND user_id = ?2"));
            st.Bind(1, QString::fromUtf8(q->Name)).Bind(2, UserId);
            // Step returns false when there is no row. The first missing name settles the answer,
            // and the rest is not looked up.
            if (!st.Step())
                return false;
        }
    // Reached only after a row was found for each name; lists without entries would also end here,
    // with true.
    return true;
}

} // namespace zs
