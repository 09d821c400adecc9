#pragma once
// The values of the one document being printed now: the output file (folder, name, full path, MIME
// type and format, kept consistent by their setters), the signer, the message that carries a
// decision, the addressee, the links to module objects, the case file, the document, the
// consignment, the signature position and the distinguishing key. The module may rewrite its text
// before each document; unknown items are skipped.
#include "program/printing/PrintText.h"

#include "platform/Component.h"

#include <QString>

// The MIME type that a format writes (empty for ffUnknown), and the format a MIME type gives
// (lower case; every unlisted text gives ffPDF).
QString FileFormatToMimeType(TFileFormat Value);
TFileFormat MimeTypeToFileFormat(const QString &MimeType);

class TPrintValuesActual : public TObject
{
public:
    explicit TPrintValuesActual(const QString &ParamsInStr = QString());
    ~TPrintValuesActual() override;

    const QString &FileMimeType() const { return FFileMimeType; }
    // Trimmed and in lower case; a change sets the format from it.
    void SetFileMimeType(const QString &Value);
    TFileFormat FileFormat() const { return FFileFormat; }
    // A change sets the MIME type from it.
    void SetFileFormat(TFileFormat Value);
    const QString &FilePath() const { return FFilePath; }
    // Kept with a trailing path delimiter.
    void SetFilePath(const QString &Value);
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value);
    const QString &FilePathName() const { return FFilePathName; }
    // Split into the folder (with its delimiter) and the name.
    void SetFilePathName(const QString &Value);

    // The document's direction: "1" outgoing, "3" incoming.
    bool Vrat_Dokument_SmerDokumentuID_JeOdchozi() const { return Dokument_SmerDokumentuID == QLatin1String("1"); }
    bool Vrat_Dokument_SmerDokumentuID_JePrichozi() const { return Dokument_SmerDokumentuID == QLatin1String("3"); }
    void Nastav_Dokument_SmerDokumentuID_JeOdchozi() { Dokument_SmerDokumentuID = QStringLiteral("1"); }
    void Nastav_Dokument_SmerDokumentuID_JePrichozi() { Dokument_SmerDokumentuID = QStringLiteral("3"); }

    bool GetSubjekt_Jina_Adresa_AsBoolean() const { return FlagTextAsBoolean(Subjekt_Jina_Adresa); }
    void SetSubjekt_Jina_Adresa_AsBoolean(bool Value) { Subjekt_Jina_Adresa = BooleanAsFlagText(Value); }
    TTypSubjektu GetSubjekt_TypSubjektu_AsEnum() const { return TypSubjektuFromCode(Subjekt_TypSubjektu); }
    void SetSubjekt_TypSubjektu_AsEnum(TTypSubjektu Value) { TypSubjektuToCode(Value, Subjekt_TypSubjektu); }
    TZasilkaZpusob GetZasilka_DoruceniZpusob_AsEnum() const;
    void SetZasilka_DoruceniZpusob_AsEnum(TZasilkaZpusob Value);
    // EConvertError when the field holds no "YYYY-MM-DD" date.
    TDateTime GetSubjekt_DatumNarozeni_AsDateTime() const { return PrintDateToDateTime(Subjekt_DatumNarozeni); }
    void SetSubjekt_DatumNarozeni_AsDateTime(TDateTime Value) { Subjekt_DatumNarozeni = DateTimeToPrintDate(Value); }
    TDateTime GetDokument_DatumDoruceni_AsDateTime() const { return PrintDateToDateTime(Dokument_DatumDoruceni); }
    void SetDokument_DatumDoruceni_AsDateTime(TDateTime Value) { Dokument_DatumDoruceni = DateTimeToPrintDate(Value); }

    // The signature's vertical position for this document: set when the text is not empty; 0 when
    // it is no number.
    bool SignOffsetYIsSet() const { return !Sign_Offset_Y.isEmpty(); }
    int SignOffsetY() const;
    void SetSignOffsetY(int Value) { Sign_Offset_Y = QString::number(Value); }

    QString GetAsString() const;
    QString AsString() const { return GetAsString(); }

    QString FileSignerPerID;
    QString OrkoZprava_Predmet;
    QString OrkoZprava_Text;
    QString Adresat_UchazecID;
    QString Adresat_UnPersonID;
    QString Adresat_PersonID;
    QString Vazba_Prihlaska_ID;
    QString Vazba_Studium_ID;
    QString Vazba_Zahranicni_Cesta_ID;
    QString Vazba_Pohledavka_ID;
    QString Vazba_Stipendium_Zadost_ID;
    QString Vazba_Zadost_ID;
    QString Vazba_Smlouva_ID;
    QString Vazba_Vynalez_ID;
    QString Vazba_ZC_VyberoveRizeni_ID;
    QString Vazba_ZC_Prihlaska_ID;
    QString Spis_Typ_Spisu_ID;
    QString Spis_Vec;
    QString Spis_Popis;
    QString Spis_Poznamka;
    QString Spis_AgendoveCislo;
    QString Spis_Znacka;
    QString Dokument_Vlastni_Per_ID;
    QString Dokument_Provedl_Per_ID;
    QString Dokument_Vec;
    QString Dokument_Nazev;
    QString Dokument_Popis;
    QString Dokument_Poznamka;
    QString Dokument_Priloha_Pocet_Listu;
    QString Dokument_Priloha_Pocet_Svazku;
    QString Dokument_DatumDoruceni;
    QString Dokument_SmerDokumentuID;
    QString Subjekt_Jina_Adresa;
    QString Subjekt_TypSubjektu;
    QString Subjekt_ObchodniNazev;
    QString Subjekt_IC;
    QString Subjekt_Jmeno;
    QString Subjekt_Prijmeni;
    QString Subjekt_DatumNarozeni;
    QString Subjekt_TitulPred;
    QString Subjekt_TitulZa;
    QString Subjekt_AdrPostObec;
    QString Subjekt_AdrPostCastObce;
    QString Subjekt_AdrPostMestskaCast;
    QString Subjekt_AdrPostUlice;
    QString Subjekt_AdrPostPopisneCislo;
    QString Subjekt_AdrPostOrientacniCislo;
    QString Subjekt_AdrPostEvidencniCislo;
    QString Subjekt_AdrPostPSC;
    QString Subjekt_AdrPostZeme;
    QString Subjekt_AdrPostPoznamka;
    QString Subjekt_AdrElKontakt;
    QString Subjekt_AdrDatovaSchrankaId;
    QString Zasilka_ZpusobManipulace;
    QString Zasilka_ZpusobZachazeni;
    QString Zasilka_PostovniSluzba;
    QString Zasilka_DruhZasilky;
    QString Debug_Fakulta_Zkratka;
    QString Sign_Offset_Y;
    QString Sestava_RozlisovaciKlic;

private:
    QString FFileMimeType;
    TFileFormat FFileFormat = ffUnknown;
    QString FFilePath, FFileName, FFilePathName;
};
