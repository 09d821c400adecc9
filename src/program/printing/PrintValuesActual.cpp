/*
 * Turns the one-line text of a record's actual values into fields and back again. One key table
 * drives both directions: the constructor matches each item against it, and GetAsString walks it
 * to write the fields that are not empty. The file keys go through setters, which keep folder,
 * name and full path in step, and MIME type with format. PrintSingle relies on this round trip
 * when it hands the values to the host as text and builds the object again from the answer.
 */
#include "program/printing/PrintValuesActual.h"

#include "platform/SysUtils.h"

namespace {

// Read in both directions, so a format and its MIME type should each appear once: the first match
// wins.
const struct
{
    TFileFormat Format;
    const char *MimeType;
} cPrintMimeTypes[] = {
    {ffPDF, "application/pdf"},
    {ffRTF, "application/rtf"},
    {ffHTML, "text/html"},
    {ffXLS, "application/excel"},
    {ffXLSX, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {ffODS, "application/vnd.oasis.opendocument.spreadsheet"},
    {ffCSV, "text/csv"},
};

// The three file keys go through their setters and are written from their properties.
enum TActualFileKey { afkNone, afkFilePath, afkFileName, afkFileMimeType };

// Ties a key to the member that holds its value. For the three file keys Field is null and File
// tells which setter to use, so File must be tested before Field is used. Quoted matters only for
// writing; the reading takes both forms.
struct TActualKey
{
    const char *Key;
    QString TPrintValuesActual::*Field;
    bool Quoted;
    TActualFileKey File = afkNone;
};

// Keys must be in lower case and end with a colon, because they are compared with the lower-case
// copy of an item. The colon also keeps one key from matching the start of a longer one, so the
// order of rows decides only the order of the written text. A new field needs a row here to be
// both read and written.
const TActualKey cActualKeys[] = {
    {"filesignerperid:", &TPrintValuesActual::FileSignerPerID, true},
    {"orkozprava_predmet:", &TPrintValuesActual::OrkoZprava_Predmet, true},
    {"orkozprava_text:", &TPrintValuesActual::OrkoZprava_Text, true},
    {"filepath:", nullptr, true, afkFilePath},
    {"filename:", nullptr, true, afkFileName},
    {"filemimetype:", nullptr, false, afkFileMimeType},
    {"adresat_uchazec_id:", &TPrintValuesActual::Adresat_UchazecID, false},
    {"adresat_unperson_id:", &TPrintValuesActual::Adresat_UnPersonID, false},
    {"adresat_person_id:", &TPrintValuesActual::Adresat_PersonID, false},
    {"vazba_prihlaska_id:", &TPrintValuesActual::Vazba_Prihlaska_ID, false},
    {"vazba_studium_id:", &TPrintValuesActual::Vazba_Studium_ID, false},
    {"vazba_zahranicni_cesta_id:", &TPrintValuesActual::Vazba_Zahranicni_Cesta_ID, false},
    {"vazba_pohledavka_id:", &TPrintValuesActual::Vazba_Pohledavka_ID, false},
    {"vazba_stipendium_zadost_id:", &TPrintValuesActual::Vazba_Stipendium_Zadost_ID, false},
    {"vazba_zadost_id:", &TPrintValuesActual::Vazba_Zadost_ID, false},
    {"vazba_smlouva_id:", &TPrintValuesActual::Vazba_Smlouva_ID, false},
    {"vazba_vynalez_id:", &TPrintValuesActual::Vazba_Vynalez_ID, false},
    {"vazba_zc_vyberove_rizeni_id:", &TPrintValuesActual::Vazba_ZC_VyberoveRizeni_ID, false},
    {"vazba_zc_prihlaska_id:", &TPrintValuesActual::Vazba_ZC_Prihlaska_ID, false},
    {"spis_typ_spisu_id:", &TPrintValuesActual::Spis_Typ_Spisu_ID, false},
    {"spis_vec:", &TPrintValuesActual::Spis_Vec, true},
    {"spis_popis:", &TPrintValuesActual::Spis_Popis, true},
    {"spis_poznamka:", &TPrintValuesActual::Spis_Poznamka, true},
    {"spis_agendove_cislo:", &TPrintValuesActual::Spis_AgendoveCislo, true},
    {"spis_znacka:", &TPrintValuesActual::Spis_Znacka, true},
    {"dokument_vlastni_per_id:", &TPrintValuesActual::Dokument_Vlastni_Per_ID, false},
    {"dokument_provedl_per_id:", &TPrintValuesActual::Dokument_Provedl_Per_ID, false},
    {"dokument_vec:", &TPrintValuesActual::Dokument_Vec, true},
    {"dokument_nazev:", &TPrintValuesActual::Dokument_Nazev, true},
    {"dokument_popis:", &TPrintValuesActual::Dokument_Popis, true},
    {"dokument_poznamka:", &TPrintValuesActual::Dokument_Poznamka, true},
    {"dokument_priloha_pocet_listu:", &TPrintValuesActual::Dokument_Priloha_Pocet_Listu, false},
    {"dokument_priloha_pocet_svazku:", &TPrintValuesActual::Dokument_Priloha_Pocet_Svazku, false},
    {"dokument_datum_doruceni:", &TPrintValuesActual::Dokument_DatumDoruceni, true},
    {"dokument_smer_dokumentu_id:", &TPrintValuesActual::Dokument_SmerDokumentuID, true},
    {"subjekt_jina_adresa:", &TPrintValuesActual::Subjekt_Jina_Adresa, false},
    {"subjekt_typ_subjektu:", &TPrintValuesActual::Subjekt_TypSubjektu, true},
    {"subjekt_obchodninazev:", &TPrintValuesActual::Subjekt_ObchodniNazev, true},
    {"subjekt_ic:", &TPrintValuesActual::Subjekt_IC, false},
    {"subjekt_jmeno:", &TPrintValuesActual::Subjekt_Jmeno, true},
    {"subjekt_prijmeni:", &TPrintValuesActual::Subjekt_Prijmeni, true},
    {"subjekt_datum_narozeni:", &TPrintValuesActual::Subjekt_DatumNarozeni, false},
    {"subjekt_titulpred:", &TPrintValuesActual::Subjekt_TitulPred, true},
    {"subjekt_titulza:", &TPrintValuesActual::Subjekt_TitulZa, true},
    {"subjekt_adrpostobec:", &TPrintValuesActual::Subjekt_AdrPostObec, true},
    {"subjekt_adrpostcastobce:", &TPrintValuesActual::Subjekt_AdrPostCastObce, true},
    {"subjekt_adrpostmestskacast:", &TPrintValuesActual::Subjekt_AdrPostMestskaCast, true},
    {"subjekt_adrpostulice:", &TPrintValuesActual::Subjekt_AdrPostUlice, true},
    {"subjekt_adrpostpopisnecislo:", &TPrintValuesActual::Subjekt_AdrPostPopisneCislo, false},
    {"subjekt_adrpostorientacnicislo:", &TPrintValuesActual::Subjekt_AdrPostOrientacniCislo, true},
    {"subjekt_adrpostevidencnicislo:", &TPrintValuesActual::Subjekt_AdrPostEvidencniCislo, false},
    {"subjekt_adrpostpsc:", &TPrintValuesActual::Subjekt_AdrPostPSC, false},
    {"subjekt_adrpostzeme:", &TPrintValuesActual::Subjekt_AdrPostZeme, true},
    {"subjekt_adrpostpoznamka:", &TPrintValuesActual::Subjekt_AdrPostPoznamka, true},
    {"subjekt_adrelkontakt:", &TPrintValuesActual::Subjekt_AdrElKontakt, false},
    {"subjekt_adrdatovaschrankaid:", &TPrintValuesActual::Subjekt_AdrDatovaSchrankaId, false},
    {"zasilka_zpusobmanipulace:", &TPrintValuesActual::Zasilka_ZpusobManipulace, false},
    {"zasilka_zpusobzachazeni:", &TPrintValuesActual::Zasilka_ZpusobZachazeni, false},
    {"zasilka_postovnisluzba:", &TPrintValuesActual::Zasilka_PostovniSluzba, false},
    {"zasilka_druhzasilky:", &TPrintValuesActual::Zasilka_DruhZasilky, false},
    {"debug_fakulta_zkratka:", &TPrintValuesActual::Debug_Fakulta_Zkratka, false},
    {"sign_offset_y:", &TPrintValuesActual::Sign_Offset_Y, false},
    {"sestava_rozlisovaci_klic:", &TPrintValuesActual::Sestava_RozlisovaciKlic, false},
};

} // namespace

// A format without a row, such as ffUnknown, gives an empty text.
QString FileFormatToMimeType(TFileFormat Value)
{
    for (const auto &M : cPrintMimeTypes)
        if (M.Format == Value)
            return QString::fromLatin1(M.MimeType);
    return QString();
}

// Falls back to PDF for a type that is not in the table, the empty text included. The comparison
// is case-sensitive; SetFileMimeType lowers the text before it calls this.
TFileFormat MimeTypeToFileFormat(const QString &MimeType)
{
    for (const auto &M : cPrintMimeTypes)
        if (MimeType == QLatin1String(M.MimeType))
            return M.Format;
    return ffPDF;
}

// Items with an unknown key are ignored, and when a key is repeated the last one wins. The item
// "Dokument_Vec:Nova Smlouva" matches through its lower-case copy, but the value stored is "Nova
// Smlouva" with its case kept.
TPrintValuesActual::TPrintValuesActual(const QString &ParamsInStr)
{
    for (const QString &Cut : PrintTextItems(ParamsInStr)) {
        TPrintScanItem I;
        I.Item = Trim(Cut);
        if (I.Item.isEmpty())
            continue;
        I.Lower = LowerCase(I.Item);
        QString Value;
        for (const TActualKey &V : cActualKeys) {
            if (!I.Matches(V.Key, Value))
                continue;
            // The file values must not be written straight to members, since the full path and the
            // format are derived in the setters. It does not matter whether the path or the name
            // comes first: each setter joins what is known so far.
            switch (V.File) {
            case afkFilePath: SetFilePath(Value); break;
            case afkFileName: SetFileName(Value); break;
            case afkFileMimeType: SetFileMimeType(Value); break;
            case afkNone: this->*V.Field = Value; break;
            }
            // An item belongs to one key, so the search ends at the first match. This leaves the
            // loop over the table; the break statements above only leave the switch.
            break;
        }
    }
}

TPrintValuesActual::~TPrintValuesActual() = default;

// The text is trimmed and lowered before it is compared, so "Text/CSV" equals a stored "text/csv"
// and changes nothing. A type outside the table is kept as text while the format becomes ffPDF.
void TPrintValuesActual::SetFileMimeType(const QString &Value)
{
    const QString M = Trim(Value).toLower();
    if (M == FFileMimeType)
        return;
    FFileMimeType = M;
    FFileFormat = MimeTypeToFileFormat(M);
}

// The counterpart of SetFileMimeType: the format leads and the MIME type follows. Both write the
// members directly and do not call each other.
void TPrintValuesActual::SetFileFormat(TFileFormat Value)
{
    if (Value == FFileFormat)
        return;
    FFileFormat = Value;
    FFileMimeType = FileFormatToMimeType(Value);
}

void TPrintValuesActual::SetFilePath(const QString &Value)
{
    if (Value == FFilePath)
        return;
    // A folder is stored with its closing delimiter, so that the name can simply be appended. An
    // empty one stays empty, which leaves the bare name as the full path and not a path from the
    // root.
    FFilePath = Value.isEmpty() ? Value : IncludeTrailingPathDelimiter(Value);
    FFilePathName = FFilePath + FFileName;
}

void TPrintValuesActual::SetFileName(const QString &Value)
{
    if (Value == FFileName)
        return;
    FFileName = Value;
    FFilePathName = FFilePath + FFileName;
}

// Works the other way round from the two setters above: the full path is given and the folder and
// name are cut from it. The numbering in PrintFinal uses this to replace both at once.
void TPrintValuesActual::SetFilePathName(const QString &Value)
{
    if (Value == FFilePathName)
        return;
    FFilePathName = Value;
    FFilePath = ExtractFilePath(Value);
    FFileName = ExtractFileName(Value);
}

// An empty or unreadable offset counts as 0, so a bad value does not stop the print.
int TPrintValuesActual::SignOffsetY() const
{
    return StrToIntDef(Sign_Offset_Y, 0);
}

// The manner of delivery has no member of its own. It is worked out from the four consignment
// texts at each call, so a change to one of them shows at once.
TZasilkaZpusob TPrintValuesActual::GetZasilka_DoruceniZpusob_AsEnum() const
{
    return ZasilkaAsEnum(Zasilka_ZpusobManipulace, Zasilka_ZpusobZachazeni, Zasilka_PostovniSluzba, Zasilka_DruhZasilky);
}

void TPrintValuesActual::SetZasilka_DoruceniZpusob_AsEnum(TZasilkaZpusob Value)
{
    ZasilkaFromEnum(Value, Zasilka_ZpusobManipulace, Zasilka_ZpusobZachazeni, Zasilka_PostovniSluzba, Zasilka_DruhZasilky);
}

// Writes the values in the order of the table. The full path and the format are not written,
// because the constructor derives them from the folder, the name and the MIME type.
QString TPrintValuesActual::GetAsString() const
{
    QString S;
    for (const TActualKey &V : cActualKeys) {
        QString Value;
        switch (V.File) {
        case afkFilePath: Value = FFilePath; break;
        case afkFileName: Value = FFileName; break;
        case afkFileMimeType: Value = FFileMimeType; break;
        case afkNone: Value = this->*V.Field; break;
        }
        // An empty value is left out, which reads back the same, since a missing key leaves its
        // field empty.
        if (Value.isEmpty())
            continue;
        const QString Key = QString::fromLatin1(V.Key);
        // A value from a row marked as bare is still quoted by PrintItemBare if it holds a blank,
        // so it is not split when read back.
        S += V.Quoted ? PrintItemQuoted(Key, Value) : PrintItemBare(Key, Value);
    }
    // Each item begins with a blank as its separator; this removes the one before the first.
    return Trim(S);
}
