/*
 * Holds one print request as plain data that TPrintProcessor reads for the whole job. The job
 * builds it from the module's text, empties the Rave list, and refuses the request when both
 * FastReport lists are empty; a filled group list leads to the report list dialog, while single
 * reports alone skip it. Values are stored as text, and the typed accessors convert at each call
 * without keeping a second copy, so writing the text field directly and using its setter act on
 * the same state. The three lists belong to this object and are handed out as raw pointers.
 */
#pragma once
// What a module asks of one print request: the reports to produce (Rave report files, FastReport
// report groups and single reports), the ways of output and the records-management steps it allows
// or takes over, and the values of the printed document, each either given or named as the grid
// field from which every printed row takes it. Read from and written as one line of text; an item
// that is no key is a report reference.
#include "program/printing/PrintText.h"

#include "platform/Component.h"

#include <QString>

#include <memory>

// Only declared here, so the header can hold pointers to the lists but cannot destroy them.
class TStringList;

// The unique_ptr members make this type impossible to copy; a second instance has to be built from
// text, for example from what AsString returns.
class TPrintParams : public TObject
{
public:
    // Called without an argument it starts from empty text. TPrintProcessor trims the module's
    // text before passing it in.
    explicit TPrintParams(const QString &ParamsInStr = QString());
    ~TPrintParams() override;

    // The pointer stays owned by this object and must not be deleted by the caller. It gives write
    // access: TPrintProcessor clears this list through it before it looks for something to print.
    TStringList *ListRAVFilenames() const { return FListRAVFilenames.get(); }
    // One entry here is enough to make TryShowDialog open the report list dialog, even when single
    // reports are named as well.
    TStringList *ListFRXSkupiny() const { return FListFRXSkupiny.get(); }
    // When no group is named, TryShowDialog reads the entry at index 0 as if the dialog had chosen
    // it.
    TStringList *ListFRXSestavy() const { return FListFRXSestavy.get(); }

    // The name with the extension ".rav".
    void AddRAVFilename(const QString &RAVFileName);
    // Takes the group alone, where a single report needs both its group and its own name.
    void AddFRXSkupina(const QString &FRXSkupina);
    // "group/report".
    void AddFRXSestava(const QString &FRXSkupina, const QString &Sestava);

    // Converts the stored text at each call, so a text assigned directly to Subjekt_Jina_Adresa is
    // seen at once.
    bool GetSubjekt_Jina_Adresa_AsBoolean() const { return FlagTextAsBoolean(Subjekt_Jina_Adresa); }
    void SetSubjekt_Jina_Adresa_AsBoolean(bool Value) { Subjekt_Jina_Adresa = BooleanAsFlagText(Value); }
    TTypSubjektu GetSubjekt_TypSubjektu_AsEnum() const { return TypSubjektuFromCode(Subjekt_TypSubjektu); }
    // Passes the field itself as the target, so the conversion writes straight into the stored
    // text.
    void SetSubjekt_TypSubjektu_AsEnum(TTypSubjektu Value) { TypSubjektuToCode(Value, Subjekt_TypSubjektu); }
    // There is no text field named Zasilka_DoruceniZpusob, so this pair of accessors, unlike the
    // others, has no single stored value of the same name behind it.
    TZasilkaZpusob GetZasilka_DoruceniZpusob_AsEnum() const;
    void SetZasilka_DoruceniZpusob_AsEnum(TZasilkaZpusob Value);
    // EConvertError when the field holds no "YYYY-MM-DD" date.
    TDateTime GetSubjekt_DatumNarozeni_AsDateTime() const { return PrintDateToDateTime(Subjekt_DatumNarozeni); }
    // Stores the date in the form the getter reads: 7 May 1990 becomes "1990-05-07". A field never
    // assigned is empty and holds no date, so test the text before calling the getter.
    void SetSubjekt_DatumNarozeni_AsDateTime(TDateTime Value) { Subjekt_DatumNarozeni = DateTimeToPrintDate(Value); }
    TDateTime GetDokument_DatumDoruceni_AsDateTime() const { return PrintDateToDateTime(Dokument_DatumDoruceni); }
    void SetDokument_DatumDoruceni_AsDateTime(TDateTime Value) { Dokument_DatumDoruceni = DateTimeToPrintDate(Value); }

    QString GetAsString() const;
    QString AsString() const { return GetAsString(); }

    // What the module asks (each written only when set).
    bool ModulChce_ZakazatSaveDialog = false;
    // A flag added to this group needs a false default. Only set flags are written, so one that
    // defaults to true could be cleared here and would come back as true after a round trip
    // through the text.
    bool ModulChce_PovolitPouzeUlozeniDoSouboru = false;
    bool ModulChce_PovolitPouzeOdeslatRozhodnutiAStorno = false;
    bool ModulChce_OdeslatRozhodnutiSam = false;
    bool ModulChce_PovolitPouzeOdeslatDoSpisovkyAStorno = false;
    bool ModulChce_OdeslatDoSpisovkySam = false;
    bool ModulChce_ZakazatPodepisovani = false;
    bool ModulChce_ZakazatVkladaniFontu = false;
    bool ModulChce_ZakazatPDFa = false;
    bool ModulChce_ZakazatPrepisovaniSestav = false;
    // Independent of the prohibiting flag above: setting one does not clear the other.
    bool ModulChce_PovolitPrepisovaniSestav = false;
    bool ModulChce_OrezatAdresuProEspis = false;
    bool ModulChce_OdeslatRozhodnuti = false;
    bool ModulChce_Tisk = false;
    bool ModulChce_Stream = false;
    bool ModulChce_Soubor = false;

    // The values, and the grid fields that give them row by row.
    QString FilePath;
    // From here on most values come in pairs, the text itself and the name of a grid field. A
    // value added without its second half cannot differ from row to row.
    QString FilePath_FieldName;
    QString FileName;
    QString FileName_FieldName;
    QString FileMimeType;
    QString FileMimeType_FieldName;
    QString FileSignerPerID;
    QString FileSignerPerID_FieldName;
    // This and the two message texts below have no companion field name, so the request can give
    // them only one text for the whole job.
    QString Tiskove_Prikazy;
    QString OrkoZprava_Predmet;
    QString OrkoZprava_Text;
    QString Adresat_UchazecID;
    QString Adresat_UchazecID_FieldName;
    QString Adresat_UnPersonID;
    QString Adresat_UnPersonID_FieldName;
    QString Adresat_PersonID;
    QString Adresat_PersonID_FieldName;
    QString Vazba_Prihlaska_ID;
    QString Vazba_Prihlaska_ID_FieldName;
    QString Vazba_Studium_ID;
    QString Vazba_Studium_ID_FieldName;
    QString Vazba_Zahranicni_Cesta_ID;
    QString Vazba_Zahranicni_Cesta_ID_FieldName;
    QString Vazba_Pohledavka_ID;
    QString Vazba_Pohledavka_ID_FieldName;
    QString Vazba_Stipendium_Zadost_ID;
    QString Vazba_Stipendium_Zadost_ID_FieldName;
    QString Vazba_Zadost_ID;
    QString Vazba_Zadost_ID_FieldName;
    QString Vazba_Smlouva_ID;
    QString Vazba_Smlouva_ID_FieldName;
    QString Vazba_Vynalez_ID;
    QString Vazba_Vynalez_ID_FieldName;
    QString Vazba_ZC_VyberoveRizeni_ID;
    QString Vazba_ZC_VyberoveRizeni_ID_FieldName;
    QString Vazba_ZC_Prihlaska_ID;
    QString Vazba_ZC_Prihlaska_ID_FieldName;
    QString Spis_Typ_Spisu_ID;
    QString Spis_Typ_Spisu_ID_FieldName;
    QString Spis_Vec;
    QString Spis_Vec_FieldName;
    QString Spis_Popis;
    QString Spis_Popis_FieldName;
    QString Spis_Poznamka;
    QString Spis_Poznamka_FieldName;
    QString Spis_AgendoveCislo;
    QString Spis_AgendoveCislo_FieldName;
    QString Spis_Znacka;
    QString Spis_Znacka_FieldName;
    QString Dokument_Vlastni_Per_ID;
    QString Dokument_Vlastni_Per_ID_FieldName;
    QString Dokument_Provedl_Per_ID;
    QString Dokument_Provedl_Per_ID_FieldName;
    QString Dokument_Nazev;
    QString Dokument_Nazev_FieldName;
    QString Dokument_Vec;
    QString Dokument_Vec_FieldName;
    // Kept as text, a count can be left empty, which stays distinct from "0".
    QString Dokument_Priloha_Pocet_Listu;
    QString Dokument_Priloha_Pocet_Listu_FieldName;
    QString Dokument_Priloha_Pocet_Svazku;
    QString Dokument_Priloha_Pocet_Svazku_FieldName;
    QString Dokument_DatumDoruceni;
    QString Dokument_DatumDoruceni_FieldName;
    QString Dokument_Popis;
    QString Dokument_Popis_FieldName;
    QString Dokument_Poznamka;
    QString Dokument_Poznamka_FieldName;
    QString Subjekt_Jina_Adresa;
    QString Subjekt_Jina_Adresa_FieldName;
    QString Subjekt_TypSubjektu;
    QString Subjekt_TypSubjektu_FieldName;
    QString Subjekt_ObchodniNazev;
    QString Subjekt_ObchodniNazev_FieldName;
    QString Subjekt_IC;
    QString Subjekt_IC_FieldName;
    QString Subjekt_Jmeno;
    QString Subjekt_Jmeno_FieldName;
    QString Subjekt_Prijmeni;
    QString Subjekt_Prijmeni_FieldName;
    QString Subjekt_DatumNarozeni;
    QString Subjekt_DatumNarozeni_FieldName;
    QString Subjekt_TitulPred;
    QString Subjekt_TitulPred_FieldName;
    QString Subjekt_TitulZa;
    QString Subjekt_TitulZa_FieldName;
    QString Subjekt_AdrPostObec;
    QString Subjekt_AdrPostObec_FieldName;
    QString Subjekt_AdrPostCastObce;
    QString Subjekt_AdrPostCastObce_FieldName;
    QString Subjekt_AdrPostMestskaCast;
    QString Subjekt_AdrPostMestskaCast_FieldName;
    QString Subjekt_AdrPostUlice;
    QString Subjekt_AdrPostUlice_FieldName;
    // Text keeps a number such as "12a" or a leading zero exactly as given.
    QString Subjekt_AdrPostPopisneCislo;
    QString Subjekt_AdrPostPopisneCislo_FieldName;
    QString Subjekt_AdrPostOrientacniCislo;
    QString Subjekt_AdrPostOrientacniCislo_FieldName;
    QString Subjekt_AdrPostEvidencniCislo;
    QString Subjekt_AdrPostEvidencniCislo_FieldName;
    QString Subjekt_AdrPostPSC;
    QString Subjekt_AdrPostPSC_FieldName;
    QString Subjekt_AdrPostZeme;
    QString Subjekt_AdrPostZeme_FieldName;
    QString Subjekt_AdrPostPoznamka;
    QString Subjekt_AdrPostPoznamka_FieldName;
    QString Subjekt_AdrElKontakt;
    QString Subjekt_AdrElKontakt_FieldName;
    QString Subjekt_AdrDatovaSchrankaId;
    QString Subjekt_AdrDatovaSchrankaId_FieldName;
    QString Zasilka_ZpusobManipulace;
    QString Zasilka_ZpusobManipulace_FieldName;
    QString Zasilka_ZpusobZachazeni;
    QString Zasilka_ZpusobZachazeni_FieldName;
    QString Zasilka_PostovniSluzba;
    QString Zasilka_PostovniSluzba_FieldName;
    QString Zasilka_DruhZasilky;
    QString Zasilka_DruhZasilky_FieldName;
    QString Debug_Fakulta_Zkratka;
    QString Debug_Fakulta_Zkratka_FieldName;

private:
    // Destroying these needs the complete TStringList, which is why the destructor is declared
    // above and not left to be generated in each file that includes this header.
    std::unique_ptr<TStringList> FListRAVFilenames, FListFRXSkupiny, FListFRXSestavy;
};
