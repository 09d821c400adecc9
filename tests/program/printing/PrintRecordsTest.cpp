// The one-line texts of the print records: cutting and quoting items, the scanning reading of the
// print parameters and actual values, the lookup reading of the print and signature information,
// every key written in its place and read back, and the typed views over the texts.
#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintValuesActual.h"

#include "program/startup/uDef.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// One row of a key table. A row's position matters as much as its content: it sets the order the
// writer is held to, and its index is the number ValueOf puts into the sample value. Inserting a
// row shifts the literals used further down, such as 39 for spis_vec and 110 for the field name of
// zasilka_zpusobmanipulace.
struct TKeyForm
{
    // Written with its colon, because a word without the colon is not read as that key.
    const char *Key;
    // True when the writer puts the item in quotes whatever its value; the quotes enclose key and
    // value together, as in "filename:a.pdf". A false row is written bare as long as its value has
    // no blank.
    bool Quoted;
};

// Chooses the sample value in the round trip of TPrintInfo: free or bare text, true and false by
// turns, or a whole number.
enum TInfoKeyKind { ikText, ikBool, ikInt };

// Like TKeyForm, with the kind added because TPrintInfo converts some values while reading. The
// sample texts would not do for those keys: printer_copies:x throws, and a boolean given as other
// text reads as false.
struct TInfoKeyForm
{
    const char *Key;
    TInfoKeyKind Kind;
    bool Quoted;
};

// Every key of each record in the order it is written.
const TKeyForm cParamsKeys[] = {
    {"filepath:", true},
    {"filepath_fieldname:", false},
    {"filename:", true},
    {"filename_fieldname:", false},
    {"filemimetype:", false},
    {"filemimetype_fieldname:", false},
    {"filesignerperid:", false},
    {"filesignerperid_fieldname:", false},
    {"tiskove_prikazy:", true},
    {"orkozprava_predmet:", true},
    {"orkozprava_text:", true},
    {"adresat_uchazec_id:", false},
    {"adresat_uchazec_id_fieldname:", false},
    {"adresat_unperson_id:", false},
    {"adresat_unperson_id_fieldname:", false},
    {"adresat_person_id:", false},
    {"adresat_person_id_fieldname:", false},
    {"vazba_prihlaska_id:", false},
    {"vazba_prihlaska_id_fieldname:", false},
    {"vazba_studium_id:", false},
    {"vazba_studium_id_fieldname:", false},
    {"vazba_zahranicni_cesta_id:", false},
    {"vazba_zahranicni_cesta_id_fieldname:", false},
    {"vazba_pohledavka_id:", false},
    {"vazba_pohledavka_id_fieldname:", false},
    {"vazba_stipendium_zadost_id:", false},
    {"vazba_stipendium_zadost_id_fieldname:", false},
    {"vazba_zadost_id:", false},
    {"vazba_zadost_id_fieldname:", false},
    {"vazba_smlouva_id:", false},
    {"vazba_smlouva_id_fieldname:", false},
    {"vazba_vynalez_id:", false},
    {"vazba_vynalez_id_fieldname:", false},
    {"vazba_zc_vyberove_rizeni_id:", false},
    {"vazba_zc_vyberove_rizeni_id_fieldname:", false},
    {"vazba_zc_prihlaska_id:", false},
    {"vazba_zc_prihlaska_id_fieldname:", false},
    {"spis_typ_spisu_id:", false},
    {"spis_typ_spisu_id_fieldname:", false},
    {"spis_vec:", true},
    {"spis_vec_fieldname:", false},
    {"spis_popis:", true},
    {"spis_popis_fieldname:", false},
    {"spis_poznamka:", true},
    {"spis_poznamka_fieldname:", false},
    {"spis_agendove_cislo:", true},
    {"spis_agendove_cislo_fieldname:", false},
    {"spis_znacka:", true},
    {"spis_znacka_fieldname:", false},
    {"dokument_vlastni_per_id:", false},
    {"dokument_vlastni_per_id_fieldname:", false},
    {"dokument_provedl_per_id:", false},
    {"dokument_provedl_per_id_fieldname:", false},
    {"dokument_nazev:", true},
    {"dokument_nazev_fieldname:", false},
    {"dokument_vec:", true},
    {"dokument_vec_fieldname:", false},
    {"dokument_priloha_pocet_listu:", false},
    {"dokument_priloha_pocet_listu_fieldname:", false},
    {"dokument_priloha_pocet_svazku:", false},
    {"dokument_priloha_pocet_svazku_fieldname:", false},
    {"dokument_datum_doruceni:", true},
    {"dokument_datum_doruceni_fieldname:", false},
    {"dokument_popis:", true},
    {"dokument_popis_fieldname:", false},
    {"dokument_poznamka:", true},
    {"dokument_poznamka_fieldname:", false},
    {"subjekt_jina_adresa:", false},
    {"subjekt_jina_adresa_fieldname:", false},
    {"subjekt_typ_subjektu:", false},
    {"subjekt_typ_subjektu_fieldname:", false},
    {"subjekt_obchodninazev:", true},
    {"subjekt_obchodninazev_fieldname:", false},
    {"subjekt_ic:", false},
    {"subjekt_ic_fieldname:", false},
    {"subjekt_jmeno:", true},
    {"subjekt_jmeno_fieldname:", false},
    {"subjekt_prijmeni:", true},
    {"subjekt_prijmeni_fieldname:", false},
    {"subjekt_datum_narozeni:", false},
    {"subjekt_datum_narozeni_fieldname:", false},
    {"subjekt_titulpred:", true},
    {"subjekt_titulpred_fieldname:", false},
    {"subjekt_titulza:", true},
    {"subjekt_titulza_fieldname:", false},
    {"subjekt_adrpostobec:", true},
    {"subjekt_adrpostobec_fieldname:", false},
    {"subjekt_adrpostcastobce:", true},
    {"subjekt_adrpostcastobce_fieldname:", false},
    {"subjekt_adrpostmestskacast:", true},
    {"subjekt_adrpostmestskacast_fieldname:", false},
    {"subjekt_adrpostulice:", true},
    {"subjekt_adrpostulice_fieldname:", false},
    {"subjekt_adrpostpopisnecislo:", false},
    {"subjekt_adrpostpopisnecislo_fieldname:", false},
    {"subjekt_adrpostorientacnicislo:", false},
    {"subjekt_adrpostorientacnicislo_fieldname:", false},
    {"subjekt_adrpostevidencnicislo:", false},
    {"subjekt_adrpostevidencnicislo_fieldname:", false},
    {"subjekt_adrpostpsc:", false},
    {"subjekt_adrpostpsc_fieldname:", false},
    {"subjekt_adrpostzeme:", true},
    {"subjekt_adrpostzeme_fieldname:", false},
    {"subjekt_adrpostpoznamka:", true},
    {"subjekt_adrpostpoznamka_fieldname:", false},
    {"subjekt_adrelkontakt:", false},
    {"subjekt_adrelkontakt_fieldname:", false},
    {"subjekt_adrdatovaschrankaid:", false},
    {"subjekt_adrdatovaschrankaid_fieldname:", false},
    {"zasilka_zpusobmanipulace:", false},
    {"zasilka_zpusobmanipulace_fieldname:", false},
    {"zasilka_zpusobzachazeni:", false},
    {"zasilka_zpusobzachazeni_fieldname:", false},
    {"zasilka_postovnisluzba:", false},
    {"zasilka_postovnisluzba_fieldname:", false},
    {"zasilka_druhzasilky:", false},
    {"zasilka_druhzasilky_fieldname:", false},
    {"debug_fakulta_zkratka:", false},
    {"debug_fakulta_zkratka_fieldname:", false},
};

// The quoting here is not that of cParamsKeys even where the key is the same: filesignerperid,
// subjekt_typ_subjektu and subjekt_adrpostorientacnicislo are quoted here and bare there. The
// order differs too, so the two tables can't be merged or derived from one another.
const TKeyForm cActualKeys[] = {
    {"filesignerperid:", true},
    {"orkozprava_predmet:", true},
    {"orkozprava_text:", true},
    {"filepath:", true},
    {"filename:", true},
    {"filemimetype:", false},
    {"adresat_uchazec_id:", false},
    {"adresat_unperson_id:", false},
    {"adresat_person_id:", false},
    {"vazba_prihlaska_id:", false},
    {"vazba_studium_id:", false},
    {"vazba_zahranicni_cesta_id:", false},
    {"vazba_pohledavka_id:", false},
    {"vazba_stipendium_zadost_id:", false},
    {"vazba_zadost_id:", false},
    {"vazba_smlouva_id:", false},
    {"vazba_vynalez_id:", false},
    {"vazba_zc_vyberove_rizeni_id:", false},
    {"vazba_zc_prihlaska_id:", false},
    {"spis_typ_spisu_id:", false},
    {"spis_vec:", true},
    {"spis_popis:", true},
    {"spis_poznamka:", true},
    {"spis_agendove_cislo:", true},
    {"spis_znacka:", true},
    {"dokument_vlastni_per_id:", false},
    {"dokument_provedl_per_id:", false},
    {"dokument_vec:", true},
    {"dokument_nazev:", true},
    {"dokument_popis:", true},
    {"dokument_poznamka:", true},
    {"dokument_priloha_pocet_listu:", false},
    {"dokument_priloha_pocet_svazku:", false},
    {"dokument_datum_doruceni:", true},
    {"dokument_smer_dokumentu_id:", true},
    {"subjekt_jina_adresa:", false},
    {"subjekt_typ_subjektu:", true},
    {"subjekt_obchodninazev:", true},
    {"subjekt_ic:", false},
    {"subjekt_jmeno:", true},
    {"subjekt_prijmeni:", true},
    {"subjekt_datum_narozeni:", false},
    {"subjekt_titulpred:", true},
    {"subjekt_titulza:", true},
    {"subjekt_adrpostobec:", true},
    {"subjekt_adrpostcastobce:", true},
    {"subjekt_adrpostmestskacast:", true},
    {"subjekt_adrpostulice:", true},
    {"subjekt_adrpostpopisnecislo:", false},
    {"subjekt_adrpostorientacnicislo:", true},
    {"subjekt_adrpostevidencnicislo:", false},
    {"subjekt_adrpostpsc:", false},
    {"subjekt_adrpostzeme:", true},
    {"subjekt_adrpostpoznamka:", true},
    {"subjekt_adrelkontakt:", false},
    {"subjekt_adrdatovaschrankaid:", false},
    {"zasilka_zpusobmanipulace:", false},
    {"zasilka_zpusobzachazeni:", false},
    {"zasilka_postovnisluzba:", false},
    {"zasilka_druhzasilky:", false},
    {"debug_fakulta_zkratka:", false},
    {"sign_offset_y:", false},
    {"sestava_rozlisovaci_klic:", false},
};

// Boolean rows are expected in the text when false as well as when true, unlike the flags of
// TPrintParams, which are left out when false.
const TInfoKeyForm cInfoKeys[] = {
    {"printer_index:", ikInt, false},
    {"printer_name:", ikText, true},
    {"printer_duplex_mode:", ikText, true},
    {"printer_copies:", ikInt, false},
    {"printer_collate:", ikBool, false},
    {"prvni_zaznam:", ikBool, false},
    {"nazev:", ikText, true},
    {"nazev_espis:", ikText, true},
    {"filename:", ikText, true},
    {"kategorie_tisku:", ikText, true},
    {"tiskova_skupina_nazev:", ikText, true},
    {"popis:", ikText, true},
    {"seznam_prikazu:", ikText, true},
    {"vybrane_prikazy:", ikText, true},
    {"viditelna:", ikBool, false},
    {"spisova_sluzba:", ikBool, false},
    {"tiskova_skupina_id:", ikText, false},
    {"tiskova_sestava_id:", ikText, false},
    {"rozhodnuti:", ikBool, false},
    {"seznam:", ikBool, false},
    {"prebrat_drzeni_spisu:", ikBool, false},
    {"volny_dokument:", ikBool, false},
    {"spis_typ_id:", ikText, false},
    {"spis_oblast_id:", ikText, false},
    {"tiskova_sestava_smer_id:", ikText, false},
    {"dokument_typ_id:", ikText, false},
    {"sestava_tiskova_skupina_id:", ikText, false},
    {"sestava_tiskova_sestava_id:", ikText, false},
    {"sestava_rozhodnuti:", ikBool, false},
    {"sestava_seznam:", ikBool, false},
    {"sestava_spis_typ_id:", ikText, false},
    {"sestava_spis_oblast_id:", ikText, false},
    {"sestava_tiskova_sestava_smer_id:", ikText, false},
    {"sestava_dokument_typ_id:", ikText, false},
    {"poznamka:", ikText, true},
    {"odpovedna_orgunit_id:", ikText, false},
    {"sestava_podpis_strana:", ikInt, false},
    {"sestava_podpis_x:", ikInt, false},
    {"sestava_podpis_y:", ikInt, false},
    {"sestava_podpis_sx:", ikInt, false},
    {"sestava_podpis_sy:", ikInt, false},
    {"sestava_podpis_zarovnani_x:", ikInt, false},
    {"sestava_podpis_zarovnani_y:", ikInt, false},
    {"poslat_rozhodnuti:", ikBool, false},
    {"zalozit_do_spisovky:", ikBool, false},
    {"pocet_stran_multiple:", ikInt, false},
    {"pocet_listu_multiple:", ikInt, false},
    {"pocet_stran_celkem:", ikInt, false},
    {"pocet_listu_celkem:", ikInt, false},
    {"pocet_stran_sestavy:", ikInt, false},
    {"pocet_listu_sestavy:", ikInt, false},
    {"pdf_podepsano:", ikBool, false},
    {"soubor_fs_podpis_id:", ikText, false},
    {"gr_podpis_id:", ikText, false},
    {"jde_o_realna_data_ze_spisovky:", ikBool, false},
    {"spisovka_odpoved_kod:", ikText, true},
    {"spisovka_odpoved_popis:", ikText, true},
    {"spisovka_last_error:", ikText, true},
    {"spis_barcode:", ikText, false},
    {"spis_cislo_jednaci:", ikText, true},
    {"spis_spisova_znacka:", ikText, true},
    {"spis_podaci_denik_rok:", ikText, false},
    {"spis_podaci_denik_poradi:", ikText, false},
    {"spis_vlastni_kdo:", ikText, true},
    {"spis_vlastni_kdo_per_id:", ikText, false},
    {"spis_provedl_kdo:", ikText, true},
    {"spis_provedl_kdo_per_id:", ikText, false},
    {"dokument_barcode:", ikText, false},
    {"dokument_cislo_jednaci:", ikText, true},
    {"dokument_podaci_denik_nazev:", ikText, false},
    {"dokument_podaci_denik_rok:", ikText, false},
    {"dokument_podaci_denik_poradi:", ikText, false},
    {"dokument_vlastni_kdo:", ikText, true},
    {"dokument_vlastni_kdo_per_id:", ikText, false},
    {"dokument_provedl_kdo:", ikText, true},
    {"dokument_provedl_kdo_per_id:", ikText, false},
    {"dokument_opakovany_tisk:", ikBool, false},
    {"subjekt_typ_subjektu:", ikText, true},
    {"subjekt_obchodni_nazev:", ikText, true},
    {"subjekt_ic:", ikText, false},
    {"subjekt_jmeno:", ikText, true},
    {"subjekt_prijmeni:", ikText, true},
    {"subjekt_datum_narozeni:", ikText, false},
    {"subjekt_titul_pred:", ikText, true},
    {"subjekt_titul_za:", ikText, true},
    {"subjekt_adr_post_obec:", ikText, true},
    {"subjekt_adr_post_cast_obce:", ikText, true},
    {"subjekt_adr_post_mestska_cast:", ikText, true},
    {"subjekt_adr_post_ulice:", ikText, true},
    {"subjekt_adr_post_popisne_cislo:", ikText, false},
    {"subjekt_adr_post_orientacni_cislo:", ikText, true},
    {"subjekt_adr_post_evidencni_cislo:", ikText, false},
    {"subjekt_adr_post_psc:", ikText, false},
    {"subjekt_adr_post_zeme:", ikText, true},
    {"subjekt_adr_post_poznamka:", ikText, true},
    {"subjekt_adr_el_kontakt:", ikText, false},
    {"subjekt_adr_datova_schranka_id:", ikText, false},
    {"spis_id:", ikText, false},
    {"dokument_id:", ikText, false},
    {"soubor_id:", ikText, false},
    {"spis_soubor_id:", ikText, false},
    {"zprava_soubor_id:", ikText, false},
    {"zprava_id:", ikText, false},
    {"soubor_id_sign_record_already_exists:", ikBool, false},
};

// Builds the expected form of one item without calling the PrintItem functions, so that the round
// trips compare the writers with a second implementation. For key k: and value a "b" the quoted
// form is "k:a ""b""" with a blank before it. A bare item is not checked for blanks, so the caller
// must pass a value without them.
QString Item(const QString &Key, const QString &Value, bool Quoted)
{
    // The leading blank is the separator from the item before; callers trim it off the start of
    // the whole text.
    if (!Quoted)
        return QStringLiteral(" ") + Key + Value;
    QString I = Key + Value;
    // The inner quotes are doubled before the outer pair is added; in the other order the
    // enclosing quotes would be doubled as well and the item would not read back.
    I.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QStringLiteral(" \"") + I + QStringLiteral("\"");
}

// A free text with blanks, Czech letters and double quotes, or a bare value without blanks.
QString ValueOf(int N, bool Quoted)
{
    // The number makes the value of each row different, so two keys swapped by a reader or writer
    // show up as a mismatch. Row 39 as quoted text gives Žluťoučký kůň "39" úpěl, row 110 as a
    // bare value gives h110-ěščř.
    return Quoted ? QStringLiteral("Žluťoučký kůň \"%1\" úpěl").arg(N) : QStringLiteral("h%1-ěščř").arg(N);
}

// The text of every key with its own value, in the written order; Written gives the key as the
// writer spells it.
QString AllKeysText(const TKeyForm *Keys, size_t Count, const std::function<QString(const QString &)> &Written = {})
{
    QString S;
    for (size_t i = 0; i < Count; ++i) {
        const QString Key = QString::fromLatin1(Keys[i].Key);
        // An empty Written tests as false and the key is then taken as the table spells it. The
        // value is still chosen by the row's index, so a different spelling changes nothing else.
        S += Item(Written ? Written(Key) : Key, ValueOf(int(i), Keys[i].Quoted), Keys[i].Quoted);
    }
    // Takes off the blank that Item puts before the first key, since the texts of TPrintParams
    // start directly with their first item.
    return S.trimmed();
}

// Holds PrintTextItems to its edge cases: no items from an empty or blank text, runs of blanks as
// one separator, and the enclosing quotes removed from the result.
TEST(PrintText, ItemsAreCutAsTheRecordsReadThem)
{
    // In "b:1"xy c:2 the x right after the closing quote is swallowed as the separator, so the y
    // that follows begins an item of its own and three items come out.
    const struct
    {
        QString Text;
        QStringList Items;
    } Cases[] = {
        {QString(), {}},
        {QStringLiteral("   "), {}},
        {QStringLiteral("a:1 \"b:x y\" c"), {QStringLiteral("a:1"), QStringLiteral("b:x y"), QStringLiteral("c")}},
        // A doubled quote is one quote of the value.
        {QStringLiteral("\"b:řekl \"\"ano\"\"\" d:2"), {QStringLiteral("b:řekl \"ano\""), QStringLiteral("d:2")}},
        // The character after a closing quote is taken as the separator.
        {QStringLiteral("\"b:1\"x c:2"), {QStringLiteral("b:1"), QStringLiteral("c:2")}},
        {QStringLiteral("\"b:1\"xy c:2"), {QStringLiteral("b:1"), QStringLiteral("y"), QStringLiteral("c:2")}},
        // An unterminated quote takes the rest.
        {QStringLiteral("a:1 \"b:bez konce c:2"), {QStringLiteral("a:1"), QStringLiteral("b:bez konce c:2")}},
        {QStringLiteral("  a:1    b:2  "), {QStringLiteral("a:1"), QStringLiteral("b:2")}},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(PrintTextItems(C.Text), C.Items) << C.Text.toStdString();
}

// The one-pass cut gives what cutting the first item off the rest again and again gives, on texts
// of blanks, control characters, quotes doubled, closing and left open, and long ones.
TEST(PrintText, ItemsCutInOnePassAsTheRestIsCutItemByItem)
{
    // The reference reading: GetFirstParam takes one item off the front and puts what remains back
    // into Rest, until nothing but blanks is left. Testing the trimmed rest keeps trailing blanks
    // from yielding one more, empty item.
    const auto ItemByItem = [](const QString &Text) {
        QStringList Items;
        QString Rest = Text;
        while (!Trim(Rest).isEmpty()) {
            QString Item;
            GetFirstParam(Rest, Item, Rest);
            Items << Item;
        }
        return Items;
    };
    // The blank and the quote stand in the alphabet twice, so each has 2 chances in 11 and doubled
    // or unclosed quotes come up often even in short texts. The escape \x01 ends before the x
    // because x is no hexadecimal digit.
    const QString Alphabet = QStringLiteral("a:  \"\"\t\né\x01x");
    // The fixed seed gives the same sequence of texts in each run, so a failure can be repeated.
    std::mt19937 Rng(145);
    for (int Round = 0; Round < 20000; ++Round) {
        QString Text;
        // Lengths run from 0 to 23, which includes the empty text.
        for (int n = int(Rng() % 24); n > 0; --n)
            Text += Alphabet.at(qsizetype(Rng() % Alphabet.size()));
        // A fatal assertion, so that a broken cut is reported once with its text and not up to
        // 20000 times.
        ASSERT_EQ(PrintTextItems(Text), ItemByItem(Text)) << Text.toStdString();
    }
    QString Long;
    for (int i = 0; i < 40000; ++i)
        Long += i % 3 ? QStringLiteral(" k%1:v").arg(i) : QStringLiteral(" \"k%1:a \"\"b\"\"\"").arg(i);
    const QStringList Items = PrintTextItems(Long);
    // The size has to be right before going on, since front, back and at(39998) need those items
    // to exist.
    ASSERT_EQ(Items.size(), 40000);
    EXPECT_EQ(Items.front(), QStringLiteral("k0:a \"b\""));
    EXPECT_EQ(Items.back(), QStringLiteral("k39999:a \"b\""));
    EXPECT_EQ(Items.at(39998), QStringLiteral("k39998:v"));
}

// Covers the three item writers. Each starts its item with a blank, doubles inner quotes and
// encloses key and value as one; they differ in when they quote. PrintItemBare does so when the
// value would not survive bare, PrintItemQuoted does so for free text, and PrintItemReport writes
// a reference with no key before it.
TEST(PrintText, WritingQuotesFreeTextsAndBareValuesWithBlanks)
{
    EXPECT_EQ(PrintItemBare(QStringLiteral("k:"), QStringLiteral("12")), QStringLiteral(" k:12"));
    EXPECT_EQ(PrintItemQuoted(QStringLiteral("k:"), QStringLiteral("a \"b\"")), QStringLiteral(" \"k:a \"\"b\"\"\""));
    // A postcode with a blank stays whole.
    EXPECT_EQ(PrintItemBare(QStringLiteral("psc:"), QStringLiteral("110 00")), QStringLiteral(" \"psc:110 00\""));
    // Read back as one item; written bare, the value would be cut at its blank into psc:110 and a
    // stray 00.
    EXPECT_EQ(PrintTextItems(PrintItemBare(QStringLiteral("psc:"), QStringLiteral("110 00"))),
              QStringList{QStringLiteral("psc:110 00")});
    EXPECT_EQ(PrintItemReport(QStringLiteral("Skupina/Sestava \"A\"")), QStringLiteral(" \"Skupina/Sestava \"\"A\"\"\""));
    // Control characters at the end of the last item's value would be trimmed with the text's end.
    EXPECT_EQ(PrintItemBare(QStringLiteral("k:"), QStringLiteral("12\t")), QStringLiteral(" \"k:12\t\""));
    // Two null characters form the value of gr_podpis_id. The word x after them keeps them away
    // from the end of this first text, so they are read whole; once the record is written again
    // they belong to its last item.
    const QString Ended = QStringLiteral(" pdf_podepsano:true gr_podpis_id:") + QChar(0) + QChar(0) + QStringLiteral(" x");
    const TSignInfo Sign(Ended);
    ASSERT_EQ(Sign.GrPodpisID, QString(2, QChar(0)));
    // Here the value does end the text, and it comes back because the writer encloses it in
    // quotes, which stand between the control characters and the end.
    EXPECT_EQ(TSignInfo(Sign.GetAsString()).GrPodpisID, Sign.GrPodpisID);
    EXPECT_EQ(TSignInfo(Sign.GetAsString()).GetAsString(), Sign.GetAsString());
}

// Codes are matched with their case: F and OSVC are known, f and osvc give tsUnknown. A missing
// code counts as tsFyzicka and is not treated as unknown.
TEST(PrintText, SubjectTypeCodes)
{
    const struct
    {
        const char *Code;
        TTypSubjektu Type;
    } Read[] = {{"", tsFyzicka},  {"F", tsFyzicka}, {"f", tsUnknown},  {"?", tsNeurceno},    {"P", tsPravnicka},
                {"OSVC", tsOsvc}, {"osvc", tsUnknown}, {"U", tsUtvar}, {"Z", tsZamestnanec}, {"X", tsUnknown}};
    for (const auto &R : Read)
        EXPECT_EQ(TypSubjektuFromCode(QString::fromLatin1(R.Code)), R.Type) << R.Code;
    const struct
    {
        TTypSubjektu Type;
        const char *Code;
    } Write[] = {{tsNeurceno, "?"}, {tsFyzicka, "F"}, {tsPravnicka, "P"}, {tsOsvc, "OSVC"}, {tsUtvar, "U"},
                 {tsZamestnanec, "Z"}, {tsUnknown, "puvodni"}};
    for (const auto &W : Write) {
        // The code is passed in already filled, because TypSubjektuToCode changes the caller's
        // string in place. For tsUnknown it must leave that string alone, which is why the last
        // row expects the starting text back.
        QString Code = QStringLiteral("puvodni");
        TypSubjektuToCode(W.Type, Code);
        EXPECT_EQ(Code, QString::fromLatin1(W.Code)) << int(W.Type);
    }
}

// The record keeps the date as text and converts it on request. The text form is strict: four, two
// and two digits with hyphens, nothing around them, and a day that exists.
TEST(PrintText, DatesAreYearMonthDay)
{
    TPrintParams P;
    // The fraction 0.75 is six in the evening; the time of day is dropped on writing, so the value
    // read back is the whole day.
    P.SetSubjekt_DatumNarozeni_AsDateTime(EncodeDate(1999, 2, 7) + 0.75);
    EXPECT_EQ(P.Subjekt_DatumNarozeni, QStringLiteral("1999-02-07"));
    EXPECT_DOUBLE_EQ(P.GetSubjekt_DatumNarozeni_AsDateTime(), EncodeDate(1999, 2, 7));
    // Each text breaks one rule: no text at all, another order of parts, missing leading zeros, 30
    // February, a blank after the date, a letter among the digits. Reading any of them throws and
    // does not fall back to some default date.
    for (const char *Bad : {"", "7.2.1999", "1999-2-7", "1999-02-30", "1999-02-07 ", "19a9-02-07"}) {
        P.Subjekt_DatumNarozeni = QString::fromLatin1(Bad);
        EXPECT_THROW(P.GetSubjekt_DatumNarozeni_AsDateTime(), EConvertError) << Bad;
    }
}

// ---- the print parameters

TEST(PrintParams, AnEmptyTextGivesNothing)
{
    // The braces matter: with QString() in their place this line would declare a function, not a
    // variable.
    TPrintParams P(QString{});
    EXPECT_FALSE(P.ModulChce_Tisk);
    EXPECT_FALSE(P.ModulChce_ZakazatSaveDialog);
    EXPECT_TRUE(P.FileName.isEmpty());
    EXPECT_EQ(P.ListRAVFilenames()->Count(), 0);
    EXPECT_EQ(P.ListFRXSkupiny()->Count(), 0);
    EXPECT_EQ(P.ListFRXSestavy()->Count(), 0);
    // Flags that are off and values that are empty are left out, so an empty record gives an empty
    // text.
    EXPECT_EQ(P.GetAsString(), QString());
}

// For TPrintParams the last item of a key decides, so tisk:true tisk:false ends as false. The
// boolean rule is its own: true in any case of letters counts, while 1 does not. TPrintInfo and
// TSignInfo read the other way round, taking 1 but rejecting TRUE.
TEST(PrintParams, FlagsAreSetOnlyByTrueInAnyCase)
{
    const struct
    {
        const char *Text;
        bool Tisk;
    } Cases[] = {{"tisk:true", true},       {"TISK:TRUE", true},  {"Tisk:True", true},
                 {"tisk:1", false},         {"tisk:yes", false},  {"tisk:ano", false},
                 {"tisk:true tisk:false", false}, {"tisk:false tisk:true", true}, {"\"tisk:true\"", true}};
    for (const auto &C : Cases)
        EXPECT_EQ(TPrintParams(QString::fromLatin1(C.Text)).ModulChce_Tisk, C.Tisk) << C.Text;
}

// Words without a known key are sorted by their form: one holding .rav is a report file, one
// holding a slash is a report with its group, the rest are groups. Inside each list they keep the
// order of the text.
TEST(PrintParams, WordsThatAreNoKeyAreReportReferences)
{
    TPrintParams P(QStringLiteral("Přehledy tisk \"Studium/Potvrzení o studiu\" sestava.RAV stara.rav.bak "
                                  "filename:vysledek.pdf Výkazy"));
    EXPECT_EQ(P.ListFRXSkupiny()->Count(), 3);
    EXPECT_EQ(P.ListFRXSkupiny()->Strings(0), QStringLiteral("Přehledy"));
    EXPECT_EQ(P.ListFRXSkupiny()->Strings(1), QStringLiteral("tisk")); // a key without its colon
    EXPECT_EQ(P.ListFRXSkupiny()->Strings(2), QStringLiteral("Výkazy"));
    ASSERT_EQ(P.ListFRXSestavy()->Count(), 1);
    EXPECT_EQ(P.ListFRXSestavy()->Strings(0), QStringLiteral("Studium/Potvrzení o studiu"));
    // The second entry is stara.rav.bak: the extension is recognised in any case of letters and
    // need not stand at the end of the name.
    ASSERT_EQ(P.ListRAVFilenames()->Count(), 2);
    EXPECT_EQ(P.ListRAVFilenames()->Strings(0), QStringLiteral("sestava.RAV"));
    EXPECT_EQ(P.FileName, QStringLiteral("vysledek.pdf"));
    EXPECT_FALSE(P.ModulChce_Tisk);
}

// AddRAVFilename puts .rav in place of whatever extension the name has, or adds it where there is
// none. AddFRXSestava joins group and report with a slash, the same form by which a reference is
// told from a group on reading.
TEST(PrintParams, AddOperations)
{
    TPrintParams P;
    P.AddRAVFilename(QStringLiteral("sestava.txt"));
    P.AddRAVFilename(QStringLiteral("bez_pripony"));
    P.AddFRXSkupina(QStringLiteral("A"));
    P.AddFRXSestava(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_EQ(P.ListRAVFilenames()->Strings(0), QStringLiteral("sestava.rav"));
    EXPECT_EQ(P.ListRAVFilenames()->Strings(1), QStringLiteral("bez_pripony.rav"));
    EXPECT_EQ(P.ListFRXSestavy()->Strings(0), QStringLiteral("A/B"));
    // References are written in quotes even without a blank, files first, then groups, then
    // reports.
    EXPECT_EQ(P.GetAsString(), QStringLiteral("\"sestava.rav\" \"bez_pripony.rav\" \"A\" \"A/B\""));
}

// Runs the whole key table through the reader and back. The input is deliberately unlike the
// output in order, quoting and position of the references, so the result can match only if the
// writer imposes its own form.
TEST(PrintParams, EveryKeyIsWrittenInItsPlaceAndReadBack)
{
    // This key is the one written in mixed case; the table keeps it in lower case like the others,
    // and the expected text takes the writer's spelling from here. The comparison includes the
    // colon.
    const auto Written = [](const QString &Key) {
        return Key == QLatin1String("zasilka_zpusobmanipulace_fieldname:") ? QStringLiteral("Zasilka_ZpusobManipulace_FieldName:")
                                                                           : Key;
    };
    const QString Values = AllKeysText(cParamsKeys, std::size(cParamsKeys), Written);
    // Read in reverse order, with the flags and references around: written in the table's order.
    QStringList Reversed = PrintTextItems(Values);
    // Reversing works on items already cut and freed of their quotes, so the loop below has to
    // quote them afresh.
    std::reverse(Reversed.begin(), Reversed.end());
    QString Input = QStringLiteral("Skupina \"Sk/Se\" tisk:true uloz_soubor:TRUE x.rav");
    // The item is split at its first colon: section(0, 0) gives the key, whose colon must be put
    // back, and section(1) all that follows, further colons included. Each item is quoted here, so
    // keys normally written bare are shown to be read from quotes too.
    for (const QString &I : Reversed)
        Input += Item(I.section(u':', 0, 0) + u':', I.section(u':', 1), true);
    TPrintParams P(Input);
    EXPECT_TRUE(P.ModulChce_Tisk);
    EXPECT_TRUE(P.ModulChce_Soubor);
    // The writer puts flags first, then the keys in table order, then the references, although the
    // input began with two of the references and had its flags before the keys.
    EXPECT_EQ(P.GetAsString(), QStringLiteral("tisk:true uloz_soubor:true ") + Values +
                                   QStringLiteral(" \"x.rav\" \"Skupina\" \"Sk/Se\""));
    // Case of the values is kept.
    EXPECT_EQ(P.Spis_Vec, ValueOf(39, true));
    // Row 110 is the key spelled in mixed case; its value must still land in the field when the
    // key is read.
    EXPECT_EQ(P.Zasilka_ZpusobManipulace_FieldName, ValueOf(110, false));
    // And the text reads back into the same record.
    EXPECT_EQ(TPrintParams(P.GetAsString()).GetAsString(), P.GetAsString());
}

// Switches all sixteen flags on at once to fix both their spelling and their order in the text.
TEST(PrintParams, AllFlagsRoundTrip)
{
    TPrintParams P;
    // The pointers stand in the order in which the flags are written, so this list can be read
    // side by side with the expected text below.
    bool *Flags[] = {&P.ModulChce_ZakazatSaveDialog, &P.ModulChce_PovolitPouzeUlozeniDoSouboru,
                     &P.ModulChce_PovolitPouzeOdeslatRozhodnutiAStorno, &P.ModulChce_OdeslatRozhodnutiSam,
                     &P.ModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno, &P.ModulChce_OdeslatDoSpisovkySam,
                     &P.ModulChce_ZakazatPodepisovani, &P.ModulChce_ZakazatVkladaniFontu, &P.ModulChce_ZakazatPDFa,
                     &P.ModulChce_ZakazatPrepisovaniSestav, &P.ModulChce_PovolitPrepisovaniSestav,
                     &P.ModulChce_OrezatAdresuProEspis, &P.ModulChce_OdeslatRozhodnuti, &P.ModulChce_Tisk,
                     &P.ModulChce_Stream, &P.ModulChce_Soubor};
    for (bool *F : Flags)
        *F = true;
    EXPECT_EQ(P.GetAsString(),
              QStringLiteral("zakazat_save_dialog:true povolit_pouze_ulozeni:true povolit_pouze_rozhodnuti:true "
                             "odeslat_rozhodnuti_sam:true povolit_pouze_spisovku:true odeslat_do_spisovky_sam:true "
                             "zakazat_podpis:true zakazat_vkladani_fontu:true zakazat_pdfa:true "
                             "zakazat_prepisovani_sestav:true povolit_prepisovani_sestav:true "
                             "orezat_adresu_pro_esss:true odeslat_rozhodnuti:true tisk:true uloz_stream:true "
                             "uloz_soubor:true"));
    TPrintParams Back(P.GetAsString());
    EXPECT_EQ(Back.GetAsString(), P.GetAsString());
    // A word the reader doesn't know as a key is taken for a report reference, so an empty group
    // list shows that none of the written flags was misread as one.
    EXPECT_EQ(Back.ListFRXSkupiny()->Count(), 0);
}

TEST(PrintParams, AFieldNameKeyAloneAndReferencesWithQuotesSurvive)
{
    // Value and field name are separate fields: the empty value is not written, and its absence
    // doesn't suppress the _fieldname item.
    TPrintParams P(QStringLiteral("adresat_person_id_fieldname:PER_ID"));
    EXPECT_TRUE(P.Adresat_PersonID.isEmpty());
    EXPECT_EQ(P.Adresat_PersonID_FieldName, QStringLiteral("PER_ID"));
    EXPECT_EQ(P.GetAsString(), QStringLiteral("adresat_person_id_fieldname:PER_ID"));
    // A reference holding a double quote comes back as it was.
    TPrintParams Q;
    // Gives the reference Skupina/Sestava "nová", which has both a blank and quotes; the writer
    // must double the quotes, or the reference would end at the first of them on reading.
    Q.AddFRXSestava(QStringLiteral("Skupina"), QStringLiteral("Sestava \"nová\""));
    TPrintParams Back(Q.GetAsString());
    ASSERT_EQ(Back.ListFRXSestavy()->Count(), 1);
    EXPECT_EQ(Back.ListFRXSestavy()->Strings(0), QStringLiteral("Skupina/Sestava \"nová\""));
    // A bare value with a blank is written quoted and comes back whole.
    TPrintParams R;
    R.Subjekt_AdrPostPSC = QStringLiteral("110 00");
    EXPECT_EQ(TPrintParams(R.GetAsString()).Subjekt_AdrPostPSC, QStringLiteral("110 00"));
}

// The typed getters and setters work on the same text fields that are read and written, without
// storing anything of their own.
TEST(PrintParams, TypedViews)
{
    TPrintParams P(QStringLiteral("subjekt_jina_adresa:ano subjekt_typ_subjektu:OSVC"));
    EXPECT_TRUE(P.GetSubjekt_Jina_Adresa_AsBoolean());
    EXPECT_EQ(P.GetSubjekt_TypSubjektu_AsEnum(), tsOsvc);
    // False is stored as an empty text and true as 1, though the getter also takes ano as true.
    // Reading a value and setting it again can therefore change the text but not its meaning.
    P.SetSubjekt_Jina_Adresa_AsBoolean(false);
    EXPECT_TRUE(P.Subjekt_Jina_Adresa.isEmpty());
    P.SetSubjekt_Jina_Adresa_AsBoolean(true);
    EXPECT_EQ(P.Subjekt_Jina_Adresa, QStringLiteral("1"));
    // An unknown type has no code, so the setter leaves the code already there; OSVC survives.
    P.SetSubjekt_TypSubjektu_AsEnum(tsUnknown);
    EXPECT_EQ(P.Subjekt_TypSubjektu, QStringLiteral("OSVC"));
    P.SetSubjekt_TypSubjektu_AsEnum(tsPravnicka);
    EXPECT_EQ(P.Subjekt_TypSubjektu, QStringLiteral("P"));
}

// A manner of delivery is one enum value to the caller but four text fields in the record. The
// setter fills all four from a table and the getter looks the combination up, and the three record
// types must agree on it.
TEST(PrintRecords, TheMannerOfDeliveryGoesThroughTheDeliveryTables)
{
    TPrintParams P;
    TPrintValuesActual A;
    TPrintInfo I;
    P.SetZasilka_DoruceniZpusob_AsEnum(zzpEmailem);
    A.SetZasilka_DoruceniZpusob_AsEnum(zzpEmailem);
    I.PrintInfoSingle()->SetZasilka_DoruceniZpusob_AsEnum(zzpEmailem);
    // The current delivery table's texts of the e-mail row.
    EXPECT_EQ(P.Zasilka_ZpusobManipulace + u'|' + P.Zasilka_ZpusobZachazeni + u'|' + P.Zasilka_PostovniSluzba + u'|' +
                  P.Zasilka_DruhZasilky,
              QStringLiteral("ElektronickaPosta|||ObycejnePsani"));
    EXPECT_EQ(P.GetZasilka_DoruceniZpusob_AsEnum(), zzpEmailem);
    EXPECT_EQ(A.GetZasilka_DoruceniZpusob_AsEnum(), zzpEmailem);
    EXPECT_EQ(I.PrintInfoSingle()->GetZasilka_DoruceniZpusob_AsEnum(), zzpEmailem);
    // The print information does not carry the consignment in its text.
    EXPECT_FALSE(I.GetAsString().contains(QStringLiteral("ElektronickaPosta")));
    // Texts of an older delivery table still give their manner; unknown texts give none.
    P.Zasilka_ZpusobManipulace = QStringLiteral("EPodatelnaMail");
    // One field was changed to the older text while ObycejnePsani stayed from the current row, and
    // this mixture is still recognised as e-mail.
    EXPECT_EQ(P.GetZasilka_DoruceniZpusob_AsEnum(), zzpEmailem);
    P.Zasilka_ZpusobManipulace = QStringLiteral("M13");
    EXPECT_EQ(P.GetZasilka_DoruceniZpusob_AsEnum(), zzpUnknown);
    // Setting the unknown manner clears all four fields, whereas setting an unknown subject type
    // keeps the old code.
    P.SetZasilka_DoruceniZpusob_AsEnum(zzpUnknown);
    EXPECT_TRUE((P.Zasilka_ZpusobManipulace + P.Zasilka_ZpusobZachazeni + P.Zasilka_PostovniSluzba + P.Zasilka_DruhZasilky)
                    .isEmpty());
}

// ---- the actual values

TEST(PrintValuesActual, MimeTypeAndFormatFollowEachOther)
{
    TPrintValuesActual A;
    EXPECT_EQ(A.FileFormat(), ffUnknown);
    // Setting an empty type where it is already empty is no change, so the format stays ffUnknown.
    // The same call further down, with a type present, turns the format into ffPDF.
    A.SetFileMimeType(QString());
    EXPECT_EQ(A.FileFormat(), ffUnknown); // nothing changed
    // Surrounding blanks are dropped and letters lowered before the type is stored and looked up.
    A.SetFileMimeType(QStringLiteral(" Application/RTF "));
    EXPECT_EQ(A.FileMimeType(), QStringLiteral("application/rtf"));
    EXPECT_EQ(A.FileFormat(), ffRTF);
    // A type outside the table is kept as given, but the format falls back to ffPDF, so the two no
    // longer convert into each other.
    A.SetFileMimeType(QStringLiteral("image/png"));
    EXPECT_EQ(A.FileMimeType(), QStringLiteral("image/png"));
    EXPECT_EQ(A.FileFormat(), ffPDF);
    A.SetFileFormat(ffXLSX);
    EXPECT_EQ(A.FileMimeType(), QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"));
    A.SetFileMimeType(QString());
    EXPECT_TRUE(A.FileMimeType().isEmpty());
    EXPECT_EQ(A.FileFormat(), ffPDF);
    A.SetFileFormat(ffCSV);
    // Unknown is the one format here without a MIME type, so setting it clears the type that ffCSV
    // had just put in.
    A.SetFileFormat(ffUnknown);
    EXPECT_TRUE(A.FileMimeType().isEmpty());
    const struct
    {
        TFileFormat F;
        const char *M;
    } Table[] = {{ffPDF, "application/pdf"},   {ffRTF, "application/rtf"}, {ffHTML, "text/html"},
                 {ffXLS, "application/excel"}, {ffODS, "application/vnd.oasis.opendocument.spreadsheet"},
                 {ffCSV, "text/csv"}};
    for (const auto &T : Table) {
        EXPECT_EQ(FileFormatToMimeType(T.F), QString::fromLatin1(T.M));
        EXPECT_EQ(MimeTypeToFileFormat(QString::fromLatin1(T.M)), T.F);
        // The constructor takes the same path as the setter: with the key in mixed case and the
        // type in capitals, the lowered type still finds its format.
        EXPECT_EQ(TPrintValuesActual(QStringLiteral("FileMimeType:") + QString::fromLatin1(T.M).toUpper()).FileFormat(), T.F);
    }
}

// The folder is held with its closing delimiter, so the full path is simply folder followed by
// name. Setting the full path splits it back into these two, and the text carries the two parts,
// not the whole.
TEST(PrintValuesActual, FolderNameAndFullPathStayTogether)
{
    TPrintValuesActual A;
    A.SetFilePath(QStringLiteral("/tmp/Moje dokumenty"));
    EXPECT_EQ(A.FilePath(), QStringLiteral("/tmp/Moje dokumenty/"));
    A.SetFileName(QStringLiteral("rozhodnutí.pdf"));
    EXPECT_EQ(A.FilePathName(), QStringLiteral("/tmp/Moje dokumenty/rozhodnutí.pdf"));
    A.SetFilePathName(QStringLiteral("/var/tisk/potvrzeni.pdf"));
    EXPECT_EQ(A.FilePath(), QStringLiteral("/var/tisk/"));
    EXPECT_EQ(A.FileName(), QStringLiteral("potvrzeni.pdf"));
    EXPECT_EQ(A.GetAsString(), QStringLiteral("\"filepath:/var/tisk/\" \"filename:potvrzeni.pdf\""));
    // An empty folder stays empty (not a lone delimiter before the name).
    A.SetFilePath(QString());
    EXPECT_TRUE(A.FilePath().isEmpty());
    // With no folder the full path is the bare name, which stays relative and doesn't turn into a
    // path at the root.
    EXPECT_EQ(A.FilePathName(), QStringLiteral("potvrzeni.pdf"));
    EXPECT_EQ(A.GetAsString(), QStringLiteral("\"filename:potvrzeni.pdf\""));
    A.SetFilePath(QStringLiteral("/var/tisk/"));
    // The name before the folder gives the same full path.
    TPrintValuesActual B(QStringLiteral("\"filename:a b.pdf\" \"filepath:/x y\""));
    EXPECT_EQ(B.FilePathName(), QStringLiteral("/x y/a b.pdf"));
    TPrintValuesActual C(B.GetAsString());
    EXPECT_EQ(C.FilePathName(), QStringLiteral("/x y/a b.pdf"));
}

// The same round trip as for the parameters, with the sample values replaced for the two keys
// whose values the record normalises.
TEST(PrintValuesActual, EveryKeyIsWrittenInItsPlaceAndReadBack)
{
    // The folder is kept with its delimiter and the MIME type in lower case: give them so.
    QString Text;
    QStringList Reversed;
    for (size_t i = 0; i < std::size(cActualKeys); ++i) {
        const QString Key = QString::fromLatin1(cActualKeys[i].Key);
        QString V = ValueOf(int(i), cActualKeys[i].Quoted);
        // The closing slash is already there, so nothing is added on reading, and the quotes
        // inside show that the folder is escaped like any other free text.
        if (Key == QLatin1String("filepath:"))
            V = QStringLiteral("/data/Výstupy \"nové\"/");
        // Already in lower case and known to the format table, which lets the test check that
        // reading the text also sets the format to ffCSV.
        if (Key == QLatin1String("filemimetype:"))
            V = QStringLiteral("text/csv");
        Text += Item(Key, V, cActualKeys[i].Quoted);
        // Prepending gives the reverse of the written order. Each item brings its own leading
        // blank, so the list can later be joined with nothing between.
        Reversed.prepend(Item(Key, V, true));
    }
    // The unknown key and the loose word are dropped here; TPrintParams would instead take words
    // it doesn't know for report references.
    TPrintValuesActual A(QStringLiteral("neznamy:1 slovo ") + Reversed.join(QString()));
    EXPECT_EQ(A.GetAsString(), Text.trimmed());
    EXPECT_EQ(A.FileFormat(), ffCSV);
    // Row 62 is the last of the table, so this also shows that the reading reached the item at the
    // front of the reversed input.
    EXPECT_EQ(A.Sestava_RozlisovaciKlic, ValueOf(62, false));
    EXPECT_EQ(TPrintValuesActual(A.GetAsString()).GetAsString(), A.GetAsString());
}

// Having an offset and having a usable number are separate questions: sign_offset_y:abc counts as
// set, yet its number is 0. An offset of 0 can thus be told from no offset only through
// SignOffsetYIsSet.
TEST(PrintValuesActual, SignOffsetAndDirection)
{
    const struct
    {
        const char *Text;
        bool Set;
        int Y;
    } Offsets[] = {{"", false, 0}, {"sign_offset_y:abc", true, 0}, {"sign_offset_y:0", true, 0},
                   {"sign_offset_y:-15", true, -15}, {"sign_offset_y:120", true, 120}};
    for (const auto &O : Offsets) {
        TPrintValuesActual A(QString::fromLatin1(O.Text));
        EXPECT_EQ(A.SignOffsetYIsSet(), O.Set) << O.Text;
        EXPECT_EQ(A.SignOffsetY(), O.Y) << O.Text;
    }
    TPrintValuesActual A;
    A.SetSignOffsetY(-40);
    EXPECT_EQ(A.GetAsString(), QStringLiteral("sign_offset_y:-40"));
    // The direction is compared as text, so 01 is not the same as 1. An empty or other value is
    // neither outgoing nor incoming, and the two answers must not be taken as opposites.
    const struct
    {
        const char *Smer;
        bool Odchozi, Prichozi;
    } Directions[] = {{"1", true, false}, {"3", false, true}, {"01", false, false}, {"", false, false}};
    for (const auto &D : Directions) {
        A.Dokument_SmerDokumentuID = QString::fromLatin1(D.Smer);
        EXPECT_EQ(A.Vrat_Dokument_SmerDokumentuID_JeOdchozi(), D.Odchozi) << D.Smer;
        EXPECT_EQ(A.Vrat_Dokument_SmerDokumentuID_JePrichozi(), D.Prichozi) << D.Smer;
    }
    A.Nastav_Dokument_SmerDokumentuID_JePrichozi();
    EXPECT_EQ(A.Dokument_SmerDokumentuID, QStringLiteral("3"));
    A.Nastav_Dokument_SmerDokumentuID_JeOdchozi();
    EXPECT_EQ(A.Dokument_SmerDokumentuID, QStringLiteral("1"));
    // The last item of a key counts.
    EXPECT_EQ(TPrintValuesActual(QStringLiteral("spis_vec:a \"spis_vec:b c\"")).Spis_Vec, QStringLiteral("b c"));
}

// ---- the print information

TEST(PrintInfo, CreationValuesAndAnEmptyText)
{
    TPrintInfoMultiple M;
    EXPECT_EQ(M.PrinterIndex, -1);
    EXPECT_EQ(M.PrinterCopies, 1);
    EXPECT_TRUE(M.PrinterCollate);
    EXPECT_TRUE(M.PrvniZaznam);
    EXPECT_EQ(M.DoNotSend_LastFileFormat, ffPDF);
    TPrintInfoSestava S;
    EXPECT_EQ(S.PodpisX, 0);

    TPrintInfo I(QString{});
    const TPrintInfoMultiple *PM = I.PrintInfoMultiple();
    const TPrintInfoSestava *PS = I.PrintInfoSestava();
    EXPECT_EQ(PM->PrinterIndex, -1);
    EXPECT_EQ(PM->PrinterCopies, 1);
    EXPECT_FALSE(PM->PrinterCollate);
    EXPECT_FALSE(PM->PrvniZaznam);
    EXPECT_EQ(PM->PocetStran, 0);
    // A missing position or size is read as -999 and so differs from a real 0; the alignments
    // checked after this use plain 0 when missing.
    for (int V : {PS->PodpisStrana, PS->PodpisX, PS->PodpisY, PS->PodpisSX, PS->PodpisSY})
        EXPECT_EQ(V, -999);
    EXPECT_EQ(PS->PodpisZarovnaniX, 0);
    EXPECT_EQ(PS->PodpisZarovnaniY, 0);
    EXPECT_TRUE(PS->Nazev.isEmpty());
    EXPECT_FALSE(I.PrintInfoSingle()->Rozhodnuti);
}

// TPrintInfo looks each key up, so the first item of a key counts and later ones are ignored, the
// reverse of TPrintParams and TPrintValuesActual. Keys are found in any case of letters, but a
// boolean value must be exactly 1 or true.
TEST(PrintInfo, NumbersBooleansAndTheFirstItem)
{
    const struct
    {
        const char *Text;
        int Copies, Index, X, AlignX;
        // Fewer than one copy is raised to one: both 0 and -5 give 1. In the last row
        // printer_collate lacks its colon and so is not found, and printer_copies has an empty
        // value, which counts as missing and gives the default.
        bool Collate;
    } Cases[] = {
        {"printer_copies:0", 1, -1, -999, 0, false},
        {"printer_copies:-5 printer_index:2", 1, 2, -999, 0, false},
        {"printer_copies:3 printer_copies:7", 3, -1, -999, 0, false},
        {"sestava_podpis_x:abc sestava_podpis_zarovnani_x:xyz", 1, -1, -999, 0, false},
        {"sestava_podpis_x:120 sestava_podpis_zarovnani_x:2", 1, -1, 120, 2, false},
        {"PRINTER_COLLATE:1", 1, -1, -999, 0, true},
        {"printer_collate:true", 1, -1, -999, 0, true},
        {"printer_collate:TRUE", 1, -1, -999, 0, false},
        {"printer_collate:ano", 1, -1, -999, 0, false},
        {"printer_collate printer_copies:", 1, -1, -999, 0, false},
    };
    for (const auto &C : Cases) {
        TPrintInfo I(QString::fromLatin1(C.Text));
        EXPECT_EQ(I.PrintInfoMultiple()->PrinterCopies, C.Copies) << C.Text;
        EXPECT_EQ(I.PrintInfoMultiple()->PrinterIndex, C.Index) << C.Text;
        EXPECT_EQ(I.PrintInfoSestava()->PodpisX, C.X) << C.Text;
        EXPECT_EQ(I.PrintInfoSestava()->PodpisZarovnaniX, C.AlignX) << C.Text;
        EXPECT_EQ(I.PrintInfoMultiple()->PrinterCollate, C.Collate) << C.Text;
    }
    // The printer and page numbers are strict, unlike the signature position, where abc quietly
    // gives the default. Text, a fraction, trailing letters and a number too large for 32 bits all
    // throw from the constructor, so no record comes into being.
    for (const char *Bad : {"printer_copies:x", "printer_index:abc", "pocet_stran_multiple:1.5",
                            "pocet_listu_celkem:12a", "pocet_stran_sestavy:99999999999"})
        EXPECT_THROW(TPrintInfo(QString::fromLatin1(Bad)), EConvertError) << Bad;
}

// Builds the expected text and the input in one loop, the value made to suit the row's kind. The
// expected text grows at its end and the input at its front, so the record meets the keys in
// reverse order.
TEST(PrintInfo, EveryKeyIsWrittenInItsPlaceAndReadBack)
{
    QString Expected, Input;
    for (size_t i = 0; i < std::size(cInfoKeys); ++i) {
        const QString Key = QString::fromLatin1(cInfoKeys[i].Key);
        QString V;
        switch (cInfoKeys[i].Kind) {
        case ikText: V = ValueOf(int(i), cInfoKeys[i].Quoted); break;
        // Odd rows get true and even rows false, so both values pass through, and the false ones
        // prove that the writer doesn't leave them out.
        case ikBool: V = i % 2 ? QStringLiteral("true") : QStringLiteral("false"); break;
        // Numbers begin at 2, which keeps them clear of the defaults -1, 0 and 1: printer_index in
        // row 0 becomes 2 and printer_copies in row 3 becomes 5. A number that was lost would be
        // noticed.
        case ikInt: V = QString::number(int(i) + 2); break;
        }
        Expected += Item(Key, V, cInfoKeys[i].Quoted);
        // Read in any order, in any case of the key, quoted or not, with words that are no key.
        Input.prepend(Item(Key.toUpper(), V, true) + QStringLiteral(" slovo"));
    }
    TPrintInfo I(Input);
    EXPECT_EQ(I.GetAsString(), Expected.trimmed());
    EXPECT_EQ(TPrintInfo(I.GetAsString()).GetAsString(), I.GetAsString());
    // The number in ValueOf is the key's row in cInfoKeys: poznamka 34, spis_vlastni_kdo_per_id
    // 64, dokument_vlastni_kdo_per_id 73. The last two differ by prefix alone, which would expose
    // a lookup that matched part of a key.
    EXPECT_EQ(I.PrintInfoSestava()->Poznamka, ValueOf(34, true));
    EXPECT_EQ(I.PrintInfoSingle()->SpisVlastniKdoPerID, ValueOf(64, false));
    EXPECT_EQ(I.PrintInfoSingle()->DokumentVlastniKdoPerID, ValueOf(73, false));
}

// The value -1 means not given for these two and drops the item, while a position of -999 is
// written out as it stands. Index needs no setting here, since it is -1 from the start.
TEST(PrintInfo, PrinterIndexAndCopiesOfMinusOneAreLeftOut)
{
    TPrintInfo I;
    I.PrintInfoMultiple()->PrinterCopies = -1;
    const QString S = I.GetAsString();
    EXPECT_FALSE(S.contains(QStringLiteral("printer_index:")));
    EXPECT_FALSE(S.contains(QStringLiteral("printer_copies:")));
    // Empty texts such as the printer name are left out as well, so the first item is a boolean.
    // It reads false here, although a TPrintInfoMultiple created by itself starts with collation
    // on.
    EXPECT_TRUE(S.startsWith(QStringLiteral("printer_collate:false prvni_zaznam:false")));
    EXPECT_TRUE(S.contains(QStringLiteral(" sestava_podpis_x:-999 ")));
}

// The mode is stored as a name and converted on request. Names must match in case, so DMSIMPLEX,
// like any unknown or empty text, gives zdmDefault.
TEST(PrintInfo, Duplex)
{
    TPrintInfo I;
    I.PrintInfoMultiple()->SetPrinterDuplexModeAsEnum(zdmSimplex);
    EXPECT_TRUE(I.GetAsString().contains(QStringLiteral("\"printer_duplex_mode:dmSimplex\"")));
    EXPECT_EQ(TPrintInfo(I.GetAsString()).PrintInfoMultiple()->GetPrinterDuplexModeAsEnum(), zdmSimplex);
    const struct
    {
        const char *Text;
        TZpDuplexMode Mode;
    } Cases[] = {{"dmVertical", zdmVertical}, {"dmHorizontal", zdmHorizontal}, {"dmSimplex", zdmSimplex},
                 {"DMSIMPLEX", zdmDefault},   {"", zdmDefault},                 {"duplex", zdmDefault}};
    for (const auto &C : Cases) {
        I.PrintInfoMultiple()->PrinterDuplexMode = QString::fromLatin1(C.Text);
        EXPECT_EQ(I.PrintInfoMultiple()->GetPrinterDuplexModeAsEnum(), C.Mode) << C.Text;
    }
    // The default has no name of its own: setting it empties the text, so a later reading gives
    // zdmDefault again.
    I.PrintInfoMultiple()->SetPrinterDuplexModeAsEnum(zdmDefault);
    EXPECT_TRUE(I.PrintInfoMultiple()->PrinterDuplexMode.isEmpty());
}

// The delivery date and the consignment have no key in cInfoKeys, so a copy made by writing and
// reading the text would lose them. Assign must copy the fields themselves, and a new field has to
// be added there even when it never appears in the text.
TEST(PrintInfo, AssignCopiesTheFieldsTheTextDoesNotCarry)
{
    TPrintInfoSingle A, B;
    A.DokumentDatumDoruceni = QStringLiteral("2025-03-01");
    A.Zasilka_DruhZasilky = QStringLiteral("druh");
    A.SpisCisloJednaci = QStringLiteral("MU-1/2025");
    A.PDFPodepsano = true;
    A.PocetStran = 4;
    B.Assign(&A);
    EXPECT_EQ(B.DokumentDatumDoruceni, A.DokumentDatumDoruceni);
    EXPECT_EQ(B.Zasilka_DruhZasilky, A.Zasilka_DruhZasilky);
    EXPECT_EQ(B.SpisCisloJednaci, A.SpisCisloJednaci);
    EXPECT_TRUE(B.PDFPodepsano);
    EXPECT_EQ(B.PocetStran, 4);
    // The date has the same year-month-day form as in TPrintParams and is converted from the
    // copied text.
    EXPECT_DOUBLE_EQ(B.GetDokumentDatumDoruceni_AsDateTime(), EncodeDate(2025, 3, 1));
    TPrintInfoSestava C, D;
    C.Nazev = QStringLiteral("Rozhodnutí");
    C.PodpisY = 55;
    D.Assign(&C);
    EXPECT_EQ(D.Nazev, C.Nazev);
    EXPECT_EQ(D.PodpisY, 55);
}

// ---- the signature information

TEST(SignInfo, WrittenWithALeadingBlankAndOnlyWhenSigned)
{
    TSignInfo S;
    S.SouborFsPodpisID = QStringLiteral("77");
    S.CertName = QStringLiteral("Jan Novák");
    EXPECT_EQ(S.GetAsString(), QStringLiteral(" pdf_podepsano:false"));
    S.PDFPodepsano = true;
    S.GrPodpisID = QStringLiteral("5");
    // An identifier with a blank, so that the item normally written bare has to be quoted, next to
    // the certificate name with a blank of its own.
    S.PodepsalID = QStringLiteral("12 34");
    EXPECT_EQ(S.GetAsString(), QStringLiteral(" pdf_podepsano:true soubor_fs_podpis_id:77 gr_podpis_id:5 "
                                              "\"podepsal_id:12 34\" \"cert_name:Jan Novák\""));
    TSignInfo Back(S.GetAsString());
    EXPECT_TRUE(Back.PDFPodepsano);
    EXPECT_EQ(Back.SouborFsPodpisID, QStringLiteral("77"));
    EXPECT_EQ(Back.GrPodpisID, QStringLiteral("5"));
    EXPECT_EQ(Back.PodepsalID, QStringLiteral("12 34"));
    EXPECT_EQ(Back.CertName, QStringLiteral("Jan Novák"));
    // Reading follows the rules of TPrintInfo: the first cert_name counts, so A wins over B; the
    // key may be in capitals but the value TRUE is not taken as true; and a key without its colon
    // is not found.
    const struct
    {
        const char *Text;
        bool Signed;
        const char *Cert;
    } Cases[] = {{"", false, ""},
                 {"pdf_podepsano:1 cert_name:A cert_name:B", true, "A"},
                 {"PDF_PODEPSANO:true", true, ""},
                 {"pdf_podepsano:TRUE", false, ""},
                 {"pdf_podepsano cert_name", false, ""}};
    for (const auto &C : Cases) {
        TSignInfo I(QString::fromUtf8(C.Text));
        EXPECT_EQ(I.PDFPodepsano, C.Signed) << C.Text;
        EXPECT_EQ(I.CertName, QString::fromUtf8(C.Cert)) << C.Text;
    }
}

} // namespace
