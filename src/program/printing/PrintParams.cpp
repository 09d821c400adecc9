/*
 * Converts the parameters of a print request from one line of text into flags, texts and lists of
 * report references, and back again. The constructor cuts the text into items and tries each
 * against the flag table, then the value table; what neither claims goes into one of three report
 * lists. GetAsString walks the same two tables and then the lists, so a key is declared once for
 * both directions. The Add methods fill the lists directly, in the form that the constructor
 * recognises when the written text is read again.
 */
#include "program/printing/PrintParams.h"

#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// A row ties a key to the bool member it sets. The member pointer lets one loop read or write all
// flags, applied to an object as this->*F.Field.
struct TPrintParamsFlag
{
    const char *Key;
    bool TPrintParams::*Field;
};

// The colon belongs to the key and keeps similar ones apart: "odeslat_rozhodnuti:" is no beginning
// of "odeslat_rozhodnuti_sam:", nor "tisk:" of "tiskove_prikazy:". The row order is also the order
// in which GetAsString writes the flags, ahead of all values.
const TPrintParamsFlag cPrintParamsFlags[] = {
    {"zakazat_save_dialog:", &TPrintParams::ModulChce_ZakazatSaveDialog},
    {"povolit_pouze_ulozeni:", &TPrintParams::ModulChce_PovolitPouzeUlozeniDoSouboru},
    {"povolit_pouze_rozhodnuti:", &TPrintParams::ModulChce_PovolitPouzeOdeslatRozhodnutiAStorno},
    {"odeslat_rozhodnuti_sam:", &TPrintParams::ModulChce_OdeslatRozhodnutiSam},
    {"povolit_pouze_spisovku:", &TPrintParams::ModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno},
    {"odeslat_do_spisovky_sam:", &TPrintParams::ModulChce_OdeslatDoSpisovkySam},
    {"zakazat_podpis:", &TPrintParams::ModulChce_ZakazatPodepisovani},
    {"zakazat_vkladani_fontu:", &TPrintParams::ModulChce_ZakazatVkladaniFontu},
    {"zakazat_pdfa:", &TPrintParams::ModulChce_ZakazatPDFa},
    {"zakazat_prepisovani_sestav:", &TPrintParams::ModulChce_ZakazatPrepisovaniSestav},
    {"povolit_prepisovani_sestav:", &TPrintParams::ModulChce_PovolitPrepisovaniSestav},
    {"orezat_adresu_pro_esss:", &TPrintParams::ModulChce_OrezatAdresuProEspis},
    {"odeslat_rozhodnuti:", &TPrintParams::ModulChce_OdeslatRozhodnuti},
    {"tisk:", &TPrintParams::ModulChce_Tisk},
    {"uloz_stream:", &TPrintParams::ModulChce_Stream},
    {"uloz_soubor:", &TPrintParams::ModulChce_Soubor},
};

// A value key; Quoted for free texts. Written in the table's order, each field-name key right
// after its value key.
struct TPrintParamsKey
{
    // Lower case with the closing colon, as in the flag table. The constructor always looks for
    // this spelling, even in a row that has a WrittenKey.
    const char *Key;
    QString TPrintParams::*Field;
    // Used by GetAsString only; the constructor reads quoted and bare items through the same
    // Matches call.
    bool Quoted;
    // How the key is written, where that differs from the key read.
    const char *WrittenKey = nullptr;
};

// A new text parameter needs its member and a row here; reading and writing then both cover it.
// The field-name rows are all bare, even where their value row is quoted. The print commands and
// the two orkozprava texts have no field-name row. Rows that leave out the last column get nullptr
// and are written with the key they are read by; the one row that fills it differs from its read
// key in letter case only.
const TPrintParamsKey cPrintParamsKeys[] = {
    {"filepath:", &TPrintParams::FilePath, true},
    {"filepath_fieldname:", &TPrintParams::FilePath_FieldName, false},
    {"filename:", &TPrintParams::FileName, true},
    {"filename_fieldname:", &TPrintParams::FileName_FieldName, false},
    {"filemimetype:", &TPrintParams::FileMimeType, false},
    {"filemimetype_fieldname:", &TPrintParams::FileMimeType_FieldName, false},
    {"filesignerperid:", &TPrintParams::FileSignerPerID, false},
    {"filesignerperid_fieldname:", &TPrintParams::FileSignerPerID_FieldName, false},
    {"tiskove_prikazy:", &TPrintParams::Tiskove_Prikazy, true},
    {"orkozprava_predmet:", &TPrintParams::OrkoZprava_Predmet, true},
    {"orkozprava_text:", &TPrintParams::OrkoZprava_Text, true},
    {"adresat_uchazec_id:", &TPrintParams::Adresat_UchazecID, false},
    {"adresat_uchazec_id_fieldname:", &TPrintParams::Adresat_UchazecID_FieldName, false},
    {"adresat_unperson_id:", &TPrintParams::Adresat_UnPersonID, false},
    {"adresat_unperson_id_fieldname:", &TPrintParams::Adresat_UnPersonID_FieldName, false},
    {"adresat_person_id:", &TPrintParams::Adresat_PersonID, false},
    {"adresat_person_id_fieldname:", &TPrintParams::Adresat_PersonID_FieldName, false},
    {"vazba_prihlaska_id:", &TPrintParams::Vazba_Prihlaska_ID, false},
    {"vazba_prihlaska_id_fieldname:", &TPrintParams::Vazba_Prihlaska_ID_FieldName, false},
    {"vazba_studium_id:", &TPrintParams::Vazba_Studium_ID, false},
    {"vazba_studium_id_fieldname:", &TPrintParams::Vazba_Studium_ID_FieldName, false},
    {"vazba_zahranicni_cesta_id:", &TPrintParams::Vazba_Zahranicni_Cesta_ID, false},
    {"vazba_zahranicni_cesta_id_fieldname:", &TPrintParams::Vazba_Zahranicni_Cesta_ID_FieldName, false},
    {"vazba_pohledavka_id:", &TPrintParams::Vazba_Pohledavka_ID, false},
    {"vazba_pohledavka_id_fieldname:", &TPrintParams::Vazba_Pohledavka_ID_FieldName, false},
    {"vazba_stipendium_zadost_id:", &TPrintParams::Vazba_Stipendium_Zadost_ID, false},
    {"vazba_stipendium_zadost_id_fieldname:", &TPrintParams::Vazba_Stipendium_Zadost_ID_FieldName, false},
    {"vazba_zadost_id:", &TPrintParams::Vazba_Zadost_ID, false},
    {"vazba_zadost_id_fieldname:", &TPrintParams::Vazba_Zadost_ID_FieldName, false},
    {"vazba_smlouva_id:", &TPrintParams::Vazba_Smlouva_ID, false},
    {"vazba_smlouva_id_fieldname:", &TPrintParams::Vazba_Smlouva_ID_FieldName, false},
    {"vazba_vynalez_id:", &TPrintParams::Vazba_Vynalez_ID, false},
    {"vazba_vynalez_id_fieldname:", &TPrintParams::Vazba_Vynalez_ID_FieldName, false},
    {"vazba_zc_vyberove_rizeni_id:", &TPrintParams::Vazba_ZC_VyberoveRizeni_ID, false},
    {"vazba_zc_vyberove_rizeni_id_fieldname:", &TPrintParams::Vazba_ZC_VyberoveRizeni_ID_FieldName, false},
    {"vazba_zc_prihlaska_id:", &TPrintParams::Vazba_ZC_Prihlaska_ID, false},
    {"vazba_zc_prihlaska_id_fieldname:", &TPrintParams::Vazba_ZC_Prihlaska_ID_FieldName, false},
    {"spis_typ_spisu_id:", &TPrintParams::Spis_Typ_Spisu_ID, false},
    {"spis_typ_spisu_id_fieldname:", &TPrintParams::Spis_Typ_Spisu_ID_FieldName, false},
    {"spis_vec:", &TPrintParams::Spis_Vec, true},
    {"spis_vec_fieldname:", &TPrintParams::Spis_Vec_FieldName, false},
    {"spis_popis:", &TPrintParams::Spis_Popis, true},
    {"spis_popis_fieldname:", &TPrintParams::Spis_Popis_FieldName, false},
    {"spis_poznamka:", &TPrintParams::Spis_Poznamka, true},
    {"spis_poznamka_fieldname:", &TPrintParams::Spis_Poznamka_FieldName, false},
    {"spis_agendove_cislo:", &TPrintParams::Spis_AgendoveCislo, true},
    {"spis_agendove_cislo_fieldname:", &TPrintParams::Spis_AgendoveCislo_FieldName, false},
    {"spis_znacka:", &TPrintParams::Spis_Znacka, true},
    {"spis_znacka_fieldname:", &TPrintParams::Spis_Znacka_FieldName, false},
    {"dokument_vlastni_per_id:", &TPrintParams::Dokument_Vlastni_Per_ID, false},
    {"dokument_vlastni_per_id_fieldname:", &TPrintParams::Dokument_Vlastni_Per_ID_FieldName, false},
    {"dokument_provedl_per_id:", &TPrintParams::Dokument_Provedl_Per_ID, false},
    {"dokument_provedl_per_id_fieldname:", &TPrintParams::Dokument_Provedl_Per_ID_FieldName, false},
    {"dokument_nazev:", &TPrintParams::Dokument_Nazev, true},
    {"dokument_nazev_fieldname:", &TPrintParams::Dokument_Nazev_FieldName, false},
    {"dokument_vec:", &TPrintParams::Dokument_Vec, true},
    {"dokument_vec_fieldname:", &TPrintParams::Dokument_Vec_FieldName, false},
    {"dokument_priloha_pocet_listu:", &TPrintParams::Dokument_Priloha_Pocet_Listu, false},
    {"dokument_priloha_pocet_listu_fieldname:", &TPrintParams::Dokument_Priloha_Pocet_Listu_FieldName, false},
    {"dokument_priloha_pocet_svazku:", &TPrintParams::Dokument_Priloha_Pocet_Svazku, false},
    {"dokument_priloha_pocet_svazku_fieldname:", &TPrintParams::Dokument_Priloha_Pocet_Svazku_FieldName, false},
    {"dokument_datum_doruceni:", &TPrintParams::Dokument_DatumDoruceni, true},
    {"dokument_datum_doruceni_fieldname:", &TPrintParams::Dokument_DatumDoruceni_FieldName, false},
    {"dokument_popis:", &TPrintParams::Dokument_Popis, true},
    {"dokument_popis_fieldname:", &TPrintParams::Dokument_Popis_FieldName, false},
    {"dokument_poznamka:", &TPrintParams::Dokument_Poznamka, true},
    {"dokument_poznamka_fieldname:", &TPrintParams::Dokument_Poznamka_FieldName, false},
    {"subjekt_jina_adresa:", &TPrintParams::Subjekt_Jina_Adresa, false},
    {"subjekt_jina_adresa_fieldname:", &TPrintParams::Subjekt_Jina_Adresa_FieldName, false},
    {"subjekt_typ_subjektu:", &TPrintParams::Subjekt_TypSubjektu, false},
    {"subjekt_typ_subjektu_fieldname:", &TPrintParams::Subjekt_TypSubjektu_FieldName, false},
    {"subjekt_obchodninazev:", &TPrintParams::Subjekt_ObchodniNazev, true},
    {"subjekt_obchodninazev_fieldname:", &TPrintParams::Subjekt_ObchodniNazev_FieldName, false},
    {"subjekt_ic:", &TPrintParams::Subjekt_IC, false},
    {"subjekt_ic_fieldname:", &TPrintParams::Subjekt_IC_FieldName, false},
    {"subjekt_jmeno:", &TPrintParams::Subjekt_Jmeno, true},
    {"subjekt_jmeno_fieldname:", &TPrintParams::Subjekt_Jmeno_FieldName, false},
    {"subjekt_prijmeni:", &TPrintParams::Subjekt_Prijmeni, true},
    {"subjekt_prijmeni_fieldname:", &TPrintParams::Subjekt_Prijmeni_FieldName, false},
    {"subjekt_datum_narozeni:", &TPrintParams::Subjekt_DatumNarozeni, false},
    {"subjekt_datum_narozeni_fieldname:", &TPrintParams::Subjekt_DatumNarozeni_FieldName, false},
    {"subjekt_titulpred:", &TPrintParams::Subjekt_TitulPred, true},
    {"subjekt_titulpred_fieldname:", &TPrintParams::Subjekt_TitulPred_FieldName, false},
    {"subjekt_titulza:", &TPrintParams::Subjekt_TitulZa, true},
    {"subjekt_titulza_fieldname:", &TPrintParams::Subjekt_TitulZa_FieldName, false},
    {"subjekt_adrpostobec:", &TPrintParams::Subjekt_AdrPostObec, true},
    {"subjekt_adrpostobec_fieldname:", &TPrintParams::Subjekt_AdrPostObec_FieldName, false},
    {"subjekt_adrpostcastobce:", &TPrintParams::Subjekt_AdrPostCastObce, true},
    {"subjekt_adrpostcastobce_fieldname:", &TPrintParams::Subjekt_AdrPostCastObce_FieldName, false},
    {"subjekt_adrpostmestskacast:", &TPrintParams::Subjekt_AdrPostMestskaCast, true},
    {"subjekt_adrpostmestskacast_fieldname:", &TPrintParams::Subjekt_AdrPostMestskaCast_FieldName, false},
    {"subjekt_adrpostulice:", &TPrintParams::Subjekt_AdrPostUlice, true},
    {"subjekt_adrpostulice_fieldname:", &TPrintParams::Subjekt_AdrPostUlice_FieldName, false},
    {"subjekt_adrpostpopisnecislo:", &TPrintParams::Subjekt_AdrPostPopisneCislo, false},
    {"subjekt_adrpostpopisnecislo_fieldname:", &TPrintParams::Subjekt_AdrPostPopisneCislo_FieldName, false},
    {"subjekt_adrpostorientacnicislo:", &TPrintParams::Subjekt_AdrPostOrientacniCislo, false},
    {"subjekt_adrpostorientacnicislo_fieldname:", &TPrintParams::Subjekt_AdrPostOrientacniCislo_FieldName, false},
    {"subjekt_adrpostevidencnicislo:", &TPrintParams::Subjekt_AdrPostEvidencniCislo, false},
    {"subjekt_adrpostevidencnicislo_fieldname:", &TPrintParams::Subjekt_AdrPostEvidencniCislo_FieldName, false},
    {"subjekt_adrpostpsc:", &TPrintParams::Subjekt_AdrPostPSC, false},
    {"subjekt_adrpostpsc_fieldname:", &TPrintParams::Subjekt_AdrPostPSC_FieldName, false},
    {"subjekt_adrpostzeme:", &TPrintParams::Subjekt_AdrPostZeme, true},
    {"subjekt_adrpostzeme_fieldname:", &TPrintParams::Subjekt_AdrPostZeme_FieldName, false},
    {"subjekt_adrpostpoznamka:", &TPrintParams::Subjekt_AdrPostPoznamka, true},
    {"subjekt_adrpostpoznamka_fieldname:", &TPrintParams::Subjekt_AdrPostPoznamka_FieldName, false},
    {"subjekt_adrelkontakt:", &TPrintParams::Subjekt_AdrElKontakt, false},
    {"subjekt_adrelkontakt_fieldname:", &TPrintParams::Subjekt_AdrElKontakt_FieldName, false},
    {"subjekt_adrdatovaschrankaid:", &TPrintParams::Subjekt_AdrDatovaSchrankaId, false},
    {"subjekt_adrdatovaschrankaid_fieldname:", &TPrintParams::Subjekt_AdrDatovaSchrankaId_FieldName, false},
    {"zasilka_zpusobmanipulace:", &TPrintParams::Zasilka_ZpusobManipulace, false},
    {"zasilka_zpusobmanipulace_fieldname:", &TPrintParams::Zasilka_ZpusobManipulace_FieldName, false, "Zasilka_ZpusobManipulace_FieldName:"},
    {"zasilka_zpusobzachazeni:", &TPrintParams::Zasilka_ZpusobZachazeni, false},
    {"zasilka_zpusobzachazeni_fieldname:", &TPrintParams::Zasilka_ZpusobZachazeni_FieldName, false},
    {"zasilka_postovnisluzba:", &TPrintParams::Zasilka_PostovniSluzba, false},
    {"zasilka_postovnisluzba_fieldname:", &TPrintParams::Zasilka_PostovniSluzba_FieldName, false},
    {"zasilka_druhzasilky:", &TPrintParams::Zasilka_DruhZasilky, false},
    {"zasilka_druhzasilky_fieldname:", &TPrintParams::Zasilka_DruhZasilky_FieldName, false},
    {"debug_fakulta_zkratka:", &TPrintParams::Debug_Fakulta_Zkratka, false},
    {"debug_fakulta_zkratka_fieldname:", &TPrintParams::Debug_Fakulta_Zkratka_FieldName, false},
};

} // namespace

// Starts with three empty lists, then handles the items from left to right. Each item ends in
// exactly one place: a flag, a text field or a list. An empty text therefore gives an object with
// empty lists and the members at their initial values.
TPrintParams::TPrintParams(const QString &ParamsInStr)
    : FListRAVFilenames(std::make_unique<TStringList>()), FListFRXSkupiny(std::make_unique<TStringList>()),
      FListFRXSestavy(std::make_unique<TStringList>())
{
    for (const QString &Cut : PrintTextItems(ParamsInStr)) {
        TPrintScanItem I;
        I.Item = Trim(Cut);
        // A blank piece has to stop here: it matches no key and would otherwise end up as an empty
        // entry in the group list.
        if (I.Item.isEmpty())
            continue;
        // Only comparisons use the lower-case copy. The report lists below store I.Item, so the
        // names keep the letter case they came with.
        I.Lower = LowerCase(I.Item);
        bool Taken = false;
        QString Value;
        for (const TPrintParamsFlag &F : cPrintParamsFlags)
            if (I.Matches(F.Key, Value)) {
                // The item counts as taken whatever FlagValue answers, so a flag item with a false
                // value is not mistaken for a report reference.
                this->*F.Field = I.FlagValue(F.Key);
                Taken = true;
                break;
            }
        // Skipped at the first pass when a flag has already claimed the item, and left as soon as
        // a row matches.
        for (const TPrintParamsKey &V : cPrintParamsKeys) {
            if (Taken)
                break;
            if (I.Matches(V.Key, Value)) {
                // A plain assignment, so when a key occurs twice the later item wins.
                this->*V.Field = Value;
                Taken = true;
            }
        }
        // The rest is sorted by its look, and the order of the tests matters. ".rav" is sought
        // first, anywhere in the item and in any letter case, so "tisky/Seznam.RAV" is a RAV file
        // in spite of its slash. Next, "Studium/Potvrzeni" is a single report because of the
        // slash, and "Studium" alone is a group. An item with an unknown key also arrives here and
        // is stored as a reference.
        if (Taken)
            continue;
        // A report reference.
        if (I.Lower.contains(QLatin1String(".rav")))
            FListRAVFilenames->Add(I.Item);
        else if (I.Item.contains(u'/'))
            FListFRXSestavy->Add(I.Item);
        else
            FListFRXSkupiny->Add(I.Item);
    }
}

// Defined in this file because deleting the lists needs the complete TStringList type, which is
// included above.
TPrintParams::~TPrintParams() = default;

// The extension is replaced or added: "Seznam" and "Seznam.frx" both become "Seznam.rav". The
// constructor knows a RAV file by this extension alone; without it the name would come back from
// the text as a group or a report.
void TPrintParams::AddRAVFilename(const QString &RAVFileName)
{
    FListRAVFilenames->Add(ChangeFileExt(RAVFileName, QStringLiteral(".rav")));
}

// The name is stored as given. It should hold neither a slash nor ".rav", since the constructor
// would then sort it into another list when the written text is read.
void TPrintParams::AddFRXSkupina(const QString &FRXSkupina)
{
    FListFRXSkupiny->Add(FRXSkupina);
}

// Joins group and report with the slash that the constructor looks for: "Studium" and "Potvrzeni"
// are stored as "Studium/Potvrzeni".
void TPrintParams::AddFRXSestava(const QString &FRXSkupina, const QString &Sestava)
{
    FListFRXSestavy->Add(FRXSkupina + u'/' + Sestava);
}

// The way of delivery has no field of its own; it is worked out from four texts at each call. All
// four are QString, so swapped arguments would still compile.
TZasilkaZpusob TPrintParams::GetZasilka_DoruceniZpusob_AsEnum() const
{
    return ZasilkaAsEnum(Zasilka_ZpusobManipulace, Zasilka_ZpusobZachazeni, Zasilka_PostovniSluzba, Zasilka_DruhZasilky);
}

// The counterpart of the getter, with the four texts in the same order. Their field-name partners
// are not touched.
void TPrintParams::SetZasilka_DoruceniZpusob_AsEnum(TZasilkaZpusob Value)
{
    ZasilkaFromEnum(Value, Zasilka_ZpusobManipulace, Zasilka_ZpusobZachazeni, Zasilka_PostovniSluzba, Zasilka_DruhZasilky);
}

// Writes flags, then values, then report references, whatever order the items had when they were
// read. With only ModulChce_Tisk set and the lists empty, the loop yields " tisk:true" and the
// result is "tisk:true".
QString TPrintParams::GetAsString() const
{
    QString S;
    // A false flag leaves no item behind, so a reader of the text cannot tell it from one that was
    // never given.
    for (const TPrintParamsFlag &F : cPrintParamsFlags)
        if (this->*F.Field)
            S += u' ' + QLatin1String(F.Key) + QLatin1String("true");
    for (const TPrintParamsKey &V : cPrintParamsKeys) {
        const QString &Value = this->*V.Field;
        // An emptied field and a missing key look the same in the text, because neither is
        // written.
        if (Value.isEmpty())
            continue;
        const QString Key = QString::fromLatin1(V.WrittenKey ? V.WrittenKey : V.Key);
        S += V.Quoted ? PrintItemQuoted(Key, Value) : PrintItemBare(Key, Value);
    }
    // The lists follow one another, so the order across them is not kept: "Studium/Potvrzeni
    // Prijimacky" comes out with the group first. Within a list the entries keep their order.
    for (TStringList *L : {FListRAVFilenames.get(), FListFRXSkupiny.get(), FListFRXSestavy.get()})
        for (int i = 0; i < L->Count(); ++i)
            S += PrintItemReport(L->Strings(i));
    // Removes the blank that precedes the first item.
    return Trim(S);
}
