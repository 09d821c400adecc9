/*
 * Converts the print information to and from one text of keyed items, the form in which it can be
 * handed over as a string. The table cPrintInfoKeys drives both directions: the TPrintInfo
 * constructor walks it to fill the three part objects from a TPrintLookup, and GetAsString walks
 * it again to write them out in table order. A row added there is therefore both read and written.
 * TSignInfo does the same by hand for the few items about a signature. The remaining methods
 * translate between stored texts and enums for the duplex mode and the way of delivery.
 */
#include "program/printing/PrintInfo.h"

#include "platform/SysUtils.h"

#include <algorithm>

namespace {

// The kind of a row decides three things: which accessor of TPrintInfoKey is used, which value a
// missing item gets, and when the item is left out of the text. ikText goes with Text, ikBool with
// Bool and the other kinds with Int.
enum TInfoKind {
    ikText,          // written when not empty
    ikBool,          // always written, "true" or "false"
    // No printer chosen is -1 in the field and an absent item in the text, so the state survives
    // writing and reading.
    ikPrinterIndex,  // -1 when absent or empty; not written when -1
    // Reading never yields -1, as the value is raised to at least 1; a -1 can only be set in the
    // field by other code. It is then not written, and reading that text gives 1.
    ikPrinterCopies, // 1 when absent or empty, at least 1; not written when -1
    // A zero count is written as 0, not left out.
    ikCounter,       // 0 when absent or empty
    // -999 means that no place is set. It is written like a real number, so it comes back
    // unchanged.
    ikSignPlace,     // -999 when absent, empty or no number
    ikSignAlign      // 0 when absent, empty or no number
};

// Describes one item of the text and where its value lives. The accessors take a const TPrintInfo
// yet return pointers that can be written through, so the same row serves the constructor and the
// const GetAsString. The order of the rows is the order of the written items, and several keys
// differ only by the prefix "sestava_", which leads to PrintInfoSestava instead of
// PrintInfoSingle.
struct TPrintInfoKey
{
    // Includes the closing colon, and is used in this form for both searching and writing.
    const char *Key;
    // Has to agree with the one accessor that is set. Both loops call the accessor by kind without
    // testing it, so a mismatch would call a null function pointer.
    TInfoKind Kind;
    // Matters for ikText only; the other kinds are written bare whatever it says.
    bool Quoted;
    // Exactly one of the three accessors is set in each row, the other two are nullptr. Each
    // returns the address of a field inside a part object, valid as long as that TPrintInfo
    // exists.
    QString *(*Text)(const TPrintInfo &);
    bool *(*Bool)(const TPrintInfo &);
    int *(*Int)(const TPrintInfo &);
};

// In the written order.
const TPrintInfoKey cPrintInfoKeys[] = {
    {"printer_index:", ikPrinterIndex, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PrinterIndex; }},
    {"printer_name:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PrinterName; }, nullptr, nullptr},
    {"printer_duplex_mode:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PrinterDuplexMode; }, nullptr, nullptr},
    {"printer_copies:", ikPrinterCopies, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PrinterCopies; }},
    {"printer_collate:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PrinterCollate; }, nullptr},
    {"prvni_zaznam:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PrvniZaznam; }, nullptr},
    {"nazev:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->Nazev; }, nullptr, nullptr},
    {"nazev_espis:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->NazevEspis; }, nullptr, nullptr},
    {"filename:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->FileName; }, nullptr, nullptr},
    {"kategorie_tisku:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->KategorieTisku; }, nullptr, nullptr},
    {"tiskova_skupina_nazev:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->TiskovaSkupinaNazev; }, nullptr, nullptr},
    {"popis:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->Popis; }, nullptr, nullptr},
    {"seznam_prikazu:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->SeznamPrikazu; }, nullptr, nullptr},
    {"vybrane_prikazy:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->VybranePrikazy; }, nullptr, nullptr},
    {"viditelna:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->Viditelna; }, nullptr},
    {"spisova_sluzba:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->SpisovaSluzba; }, nullptr},
    {"tiskova_skupina_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->TiskovaSkupinaID; }, nullptr, nullptr},
    {"tiskova_sestava_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->TiskovaSestavaID; }, nullptr, nullptr},
    {"rozhodnuti:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Rozhodnuti; }, nullptr},
    {"seznam:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Seznam; }, nullptr},
    {"prebrat_drzeni_spisu:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PrebratDrzeniSpisu; }, nullptr},
    {"volny_dokument:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->VolnyDokument; }, nullptr},
    {"spis_typ_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->TypSpisuID; }, nullptr, nullptr},
    {"spis_oblast_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisOblastID; }, nullptr, nullptr},
    {"tiskova_sestava_smer_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SmerDokumentuID; }, nullptr, nullptr},
    {"dokument_typ_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->TypDokumentuID; }, nullptr, nullptr},
    {"sestava_tiskova_skupina_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->TiskovaSkupinaID; }, nullptr, nullptr},
    {"sestava_tiskova_sestava_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->TiskovaSestavaID; }, nullptr, nullptr},
    {"sestava_rozhodnuti:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->Rozhodnuti; }, nullptr},
    {"sestava_seznam:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->Seznam; }, nullptr},
    {"sestava_spis_typ_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->TypSpisuID; }, nullptr, nullptr},
    {"sestava_spis_oblast_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->SpisOblastID; }, nullptr, nullptr},
    {"sestava_tiskova_sestava_smer_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->SmerDokumentuID; }, nullptr, nullptr},
    {"sestava_dokument_typ_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->TypDokumentuID; }, nullptr, nullptr},
    {"poznamka:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->Poznamka; }, nullptr, nullptr},
    {"odpovedna_orgunit_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->OdpovednaOrgunitID; }, nullptr, nullptr},
    {"sestava_podpis_strana:", ikSignPlace, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisStrana; }},
    {"sestava_podpis_x:", ikSignPlace, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisX; }},
    {"sestava_podpis_y:", ikSignPlace, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisY; }},
    {"sestava_podpis_sx:", ikSignPlace, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisSX; }},
    {"sestava_podpis_sy:", ikSignPlace, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisSY; }},
    {"sestava_podpis_zarovnani_x:", ikSignAlign, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisZarovnaniX; }},
    {"sestava_podpis_zarovnani_y:", ikSignAlign, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PodpisZarovnaniY; }},
    {"poslat_rozhodnuti:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->PoslatRozhodnuti; }, nullptr},
    {"zalozit_do_spisovky:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->ZalozitDoSpisovky; }, nullptr},
    {"pocet_stran_multiple:", ikCounter, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PocetStran; }},
    {"pocet_listu_multiple:", ikCounter, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoMultiple()->PocetListu; }},
    {"pocet_stran_celkem:", ikCounter, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->PocetStran; }},
    {"pocet_listu_celkem:", ikCounter, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->PocetListu; }},
    {"pocet_stran_sestavy:", ikCounter, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PocetStran; }},
    {"pocet_listu_sestavy:", ikCounter, false, nullptr, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSestava()->PocetListu; }},
    {"pdf_podepsano:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->PDFPodepsano; }, nullptr},
    {"soubor_fs_podpis_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SouborFsPodpisID; }, nullptr, nullptr},
    {"gr_podpis_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->GrPodpisID; }, nullptr, nullptr},
    {"jde_o_realna_data_ze_spisovky:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->JdeORealnaDataZeSpisovky; }, nullptr},
    {"spisovka_odpoved_kod:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisovkaOdpovedKod; }, nullptr, nullptr},
    {"spisovka_odpoved_popis:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisovkaOdpovedPopis; }, nullptr, nullptr},
    {"spisovka_last_error:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisovkaLastError; }, nullptr, nullptr},
    {"spis_barcode:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisBarcode; }, nullptr, nullptr},
    {"spis_cislo_jednaci:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisCisloJednaci; }, nullptr, nullptr},
    {"spis_spisova_znacka:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisSpisovaZnacka; }, nullptr, nullptr},
    {"spis_podaci_denik_rok:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisPodaciDenikRok; }, nullptr, nullptr},
    {"spis_podaci_denik_poradi:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisPodaciDenikPoradi; }, nullptr, nullptr},
    {"spis_vlastni_kdo:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisVlastniKdo; }, nullptr, nullptr},
    {"spis_vlastni_kdo_per_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisVlastniKdoPerID; }, nullptr, nullptr},
    {"spis_provedl_kdo:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisProvedlKdo; }, nullptr, nullptr},
    {"spis_provedl_kdo_per_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisProvedlKdoPerID; }, nullptr, nullptr},
    {"dokument_barcode:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentBarcode; }, nullptr, nullptr},
    {"dokument_cislo_jednaci:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentCisloJednaci; }, nullptr, nullptr},
    {"dokument_podaci_denik_nazev:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentPodaciDenikNazev; }, nullptr, nullptr},
    {"dokument_podaci_denik_rok:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentPodaciDenikRok; }, nullptr, nullptr},
    {"dokument_podaci_denik_poradi:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentPodaciDenikPoradi; }, nullptr, nullptr},
    {"dokument_vlastni_kdo:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentVlastniKdo; }, nullptr, nullptr},
    {"dokument_vlastni_kdo_per_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentVlastniKdoPerID; }, nullptr, nullptr},
    {"dokument_provedl_kdo:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentProvedlKdo; }, nullptr, nullptr},
    {"dokument_provedl_kdo_per_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentProvedlKdoPerID; }, nullptr, nullptr},
    {"dokument_opakovany_tisk:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentOpakovanyTisk; }, nullptr},
    {"subjekt_typ_subjektu:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_TypSubjektu; }, nullptr, nullptr},
    {"subjekt_obchodni_nazev:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_ObchodniNazev; }, nullptr, nullptr},
    {"subjekt_ic:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_IC; }, nullptr, nullptr},
    {"subjekt_jmeno:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_Jmeno; }, nullptr, nullptr},
    {"subjekt_prijmeni:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_Prijmeni; }, nullptr, nullptr},
    {"subjekt_datum_narozeni:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_DatumNarozeni; }, nullptr, nullptr},
    {"subjekt_titul_pred:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_TitulPred; }, nullptr, nullptr},
    {"subjekt_titul_za:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_TitulZa; }, nullptr, nullptr},
    {"subjekt_adr_post_obec:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostObec; }, nullptr, nullptr},
    {"subjekt_adr_post_cast_obce:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostCastObce; }, nullptr, nullptr},
    {"subjekt_adr_post_mestska_cast:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostMestskaCast; }, nullptr, nullptr},
    {"subjekt_adr_post_ulice:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostUlice; }, nullptr, nullptr},
    {"subjekt_adr_post_popisne_cislo:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostPopisneCislo; }, nullptr, nullptr},
    {"subjekt_adr_post_orientacni_cislo:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostOrientacniCislo; }, nullptr, nullptr},
    {"subjekt_adr_post_evidencni_cislo:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostEvidencniCislo; }, nullptr, nullptr},
    {"subjekt_adr_post_psc:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostPSC; }, nullptr, nullptr},
    {"subjekt_adr_post_zeme:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostZeme; }, nullptr, nullptr},
    {"subjekt_adr_post_poznamka:", ikText, true, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrPostPoznamka; }, nullptr, nullptr},
    {"subjekt_adr_el_kontakt:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrElKontakt; }, nullptr, nullptr},
    {"subjekt_adr_datova_schranka_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->Subjekt_AdrDatovaSchrankaId; }, nullptr, nullptr},
    {"spis_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisID; }, nullptr, nullptr},
    {"dokument_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->DokumentID; }, nullptr, nullptr},
    {"soubor_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SouborID; }, nullptr, nullptr},
    {"spis_soubor_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SpisSouborID; }, nullptr, nullptr},
    {"zprava_soubor_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->ZpravaSouborID; }, nullptr, nullptr},
    {"zprava_id:", ikText, false, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->ZpravaID; }, nullptr, nullptr},
    {"soubor_id_sign_record_already_exists:", ikBool, false, nullptr, [](const TPrintInfo &I) { return &I.PrintInfoSingle()->SouborID_sign_record_already_exists; }, nullptr},
};

// Pairs the duplex modes with their stored texts, for both conversions below. zdmDefault has no
// row on purpose of the conversions: it is what remains when no text matches, and it is stored as
// an empty text.
const struct
{
    TZpDuplexMode Mode;
    // Compared exactly, including upper and lower case.
    const char *Text;
} cDuplexTexts[] = {{zdmVertical, "dmVertical"}, {zdmHorizontal, "dmHorizontal"}, {zdmSimplex, "dmSimplex"}};

} // namespace

// Finds the mode by its stored text. "dmVertical" gives zdmVertical, while an empty text, an
// unknown one or "dmvertical" gives zdmDefault.
TZpDuplexMode TPrintInfoMultiple::GetPrinterDuplexModeAsEnum() const
{
    for (const auto &D : cDuplexTexts)
        if (PrinterDuplexMode == QLatin1String(D.Text))
            return D.Mode;
    // Unknown texts are not reported; the field itself keeps its text, only the returned mode is
    // the default.
    return zdmDefault;
}

// The reverse of GetPrinterDuplexModeAsEnum. zdmHorizontal stores "dmHorizontal", and zdmDefault
// stores an empty text, which makes TPrintInfo::GetAsString leave out printer_duplex_mode.
void TPrintInfoMultiple::SetPrinterDuplexModeAsEnum(TZpDuplexMode Value)
{
    // Cleared before the search, since a mode without a row would otherwise leave the previous
    // text in place.
    PrinterDuplexMode.clear();
    for (const auto &D : cDuplexTexts)
        if (D.Mode == Value)
            PrinterDuplexMode = QString::fromLatin1(D.Text);
}

// The way of delivery is not stored as such: it is worked out on each call from four text fields
// taken together, so changing one of them can change the result.
TZasilkaZpusob TPrintInfoSingle::GetZasilka_DoruceniZpusob_AsEnum() const
{
    return ZasilkaAsEnum(Zasilka_ZpusobManipulace, Zasilka_ZpusobZachazeni, Zasilka_PostovniSluzba, Zasilka_DruhZasilky);
}

// Hands the same four fields, in the same order, to the reverse conversion. They have no rows in
// cPrintInfoKeys, so a value set here stays in the object and does not appear in GetAsString.
void TPrintInfoSingle::SetZasilka_DoruceniZpusob_AsEnum(TZasilkaZpusob Value)
{
    ZasilkaFromEnum(Value, Zasilka_ZpusobManipulace, Zasilka_ZpusobZachazeni, Zasilka_PostovniSluzba, Zasilka_DruhZasilky);
}

// Creates the three parts first, because the accessors of the table reach into them through this
// object, and then gives every field that has a row a value, from the text or by the default of
// its kind.
TPrintInfo::TPrintInfo(const QString &ParamsInStr)
    : FPrintInfoMultiple(std::make_unique<TPrintInfoMultiple>()), FPrintInfoSingle(std::make_unique<TPrintInfoSingle>()),
      FPrintInfoSestava(std::make_unique<TPrintInfoSestava>())
{
    // One lookup over the whole text serves all the rows.
    const TPrintLookup L(ParamsInStr);
    // The loop follows the table, not the text, so the order of items in the text does not matter
    // to it and keys without a row are ignored.
    for (const TPrintInfoKey &K : cPrintInfoKeys) {
        switch (K.Kind) {
        // Assigned whether or not the item is present, so an initial value of the member does not
        // survive for fields listed in the table.
        case ikText: *K.Text(*this) = L.Value(K.Key); break;
        case ikBool: *K.Bool(*this) = L.Bool(K.Key); break;
        case ikPrinterIndex: *K.Int(*this) = L.Int(K.Key, -1); break;
        // Keeps the number of copies printable: "3" stays 3, while "0" and "-5" become 1.
        case ikPrinterCopies: *K.Int(*this) = std::max(1, L.Int(K.Key, 1)); break;
        case ikCounter: *K.Int(*this) = L.Int(K.Key, 0); break;
        // The signature numbers go through IntDef, which gives the default for a text that is no
        // number too; the kinds above use Int.
        case ikSignPlace: *K.Int(*this) = L.IntDef(K.Key, -999); break;
        case ikSignAlign: *K.Int(*this) = L.IntDef(K.Key, 0); break;
        }
    }
}

// Defined here, where the types of the three parts are complete, as unique_ptr needs in order to
// delete them.
TPrintInfo::~TPrintInfo() = default;

// Writes the items one after another in table order, so equal contents give equal text. Empty
// texts and unset printer numbers are left out; all other rows are written.
QString TPrintInfo::GetAsString() const
{
    const TPrintInfo &Self = *this;
    QString S;
    for (const TPrintInfoKey &K : cPrintInfoKeys) {
        const QString Key = QString::fromLatin1(K.Key);
        switch (K.Kind) {
        case ikText: {
            const QString &Value = *K.Text(Self);
            // An empty value produces no item at all, so the text does not tell an empty field
            // from one that was never filled.
            if (!Value.isEmpty())
                S += K.Quoted ? PrintItemQuoted(Key, Value) : PrintItemBare(Key, Value);
            break;
        }
        // Written for false as well, so each flag is stated explicitly in the text.
        case ikBool: S += PrintItemBare(Key, PrintBoolText(*K.Bool(Self))); break;
        case ikPrinterIndex:
        case ikPrinterCopies:
            // This break leaves the switch only, and the loop goes on with the next row. With
            // PrinterIndex -1 and PrinterCopies 2 there is no printer_index item, but
            // printer_copies is written with 2.
            if (*K.Int(Self) == -1)
                break;
            [[fallthrough]];
        // Takes the counters and the signature numbers, and by falling through the printer numbers
        // that are set. A new kind without its own case would land here and be read through Int.
        default: S += PrintItemBare(Key, QString::number(*K.Int(Self))); break;
        }
    }
    // Nothing is put between the items in this method, so any spacing comes from the item helpers;
    // Trim takes it off the ends.
    return Trim(S);
}

// Reads the signature items from a text of the same form. The first three keys are spelt as in
// cPrintInfoKeys, so they match the items that TPrintInfo writes.
TSignInfo::TSignInfo(const QString &ParamsInStr)
{
    const TPrintLookup L(ParamsInStr);
    PDFPodepsano = L.Bool("pdf_podepsano:");
    // The ids and names are read even when pdf_podepsano is false; only the writing depends on the
    // flag.
    SouborFsPodpisID = L.Value("soubor_fs_podpis_id:");
    GrPodpisID = L.Value("gr_podpis_id:");
    PodepsalID = L.Value("podepsal_id:");
    CertName = L.Value("cert_name:");
}

// Writes the flag always and the other items only for a signed file and only when they are not
// empty. For a signed file with just CertName set, the result holds pdf_podepsano and cert_name.
QString TSignInfo::GetAsString() const
{
    QString S = PrintItemBare(QStringLiteral("pdf_podepsano:"), PrintBoolText(PDFPodepsano));
    // For an unsigned file the text ends after the flag, so ids still held in the fields are not
    // passed on.
    if (!PDFPodepsano)
        return S;
    if (!SouborFsPodpisID.isEmpty())
        S += PrintItemBare(QStringLiteral("soubor_fs_podpis_id:"), SouborFsPodpisID);
    if (!GrPodpisID.isEmpty())
        S += PrintItemBare(QStringLiteral("gr_podpis_id:"), GrPodpisID);
    // This value and the certificate name are written quoted, the two ids above bare.
    if (!PodepsalID.isEmpty())
        S += PrintItemQuoted(QStringLiteral("podepsal_id:"), PodepsalID);
    if (!CertName.isEmpty())
        S += PrintItemQuoted(QStringLiteral("cert_name:"), CertName);
    return S;
}
