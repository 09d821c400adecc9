#pragma once
// The state of one print request as the print processor tells it to the module and to the
// dialogs: the printer part (settings and counters of the whole request), the report part and the
// document part (with its records-management results), and the signature information that the
// signing command answers. Both texts are read by lookup: the first item of a key counts.
#include "program/printing/PrintText.h"

#include "platform/Component.h"

#include <QString>

#include <memory>

// The fields of the printer part.
struct TPrintInfoMultipleFields
{
    int PrinterIndex = -1;
    QString PrinterName;
    QString PrinterDuplexMode;
    int PrinterCopies = 1;
    bool PrinterCollate = true;
    bool PrvniZaznam = true;
    int PocetStran = 0;
    int PocetListu = 0;
    TFileFormat DoNotSend_LastFileFormat = ffPDF;
    QString DoNotSend_LastFilePathName;
    int DoNotSend_LastNumber = 0;
};

class TPrintInfoMultiple : public TObject, public TPrintInfoMultipleFields
{
public:
    TPrintInfoMultiple() = default;
    // The duplex text: "dmVertical", "dmHorizontal", "dmSimplex" (case counts); anything else is
    // zdmDefault, which is stored as the empty text.
    TZpDuplexMode GetPrinterDuplexModeAsEnum() const;
    void SetPrinterDuplexModeAsEnum(TZpDuplexMode Value);
};

// The fields of the document part; the delivery date and the four consignment texts are kept in
// memory only.
struct TPrintInfoSingleFields
{
    QString TiskovaSkupinaID;
    QString TiskovaSestavaID;
    bool Rozhodnuti = false;
    bool Seznam = false;
    QString TypSpisuID;
    QString SpisOblastID;
    QString SmerDokumentuID;
    QString TypDokumentuID;
    bool PoslatRozhodnuti = false;
    bool ZalozitDoSpisovky = false;
    int PocetStran = 0;
    int PocetListu = 0;
    bool PDFPodepsano = false;
    QString SouborFsPodpisID;
    QString GrPodpisID;
    bool JdeORealnaDataZeSpisovky = false;
    QString SpisovkaOdpovedKod;
    QString SpisovkaOdpovedPopis;
    QString SpisovkaLastError;
    QString SpisBarcode;
    QString SpisCisloJednaci;
    QString SpisSpisovaZnacka;
    QString SpisPodaciDenikRok;
    QString SpisPodaciDenikPoradi;
    QString SpisVlastniKdo;
    QString SpisVlastniKdoPerID;
    QString SpisProvedlKdo;
    QString SpisProvedlKdoPerID;
    QString DokumentBarcode;
    QString DokumentCisloJednaci;
    QString DokumentPodaciDenikNazev;
    QString DokumentPodaciDenikRok;
    QString DokumentPodaciDenikPoradi;
    QString DokumentVlastniKdo;
    QString DokumentVlastniKdoPerID;
    QString DokumentProvedlKdo;
    QString DokumentProvedlKdoPerID;
    bool DokumentOpakovanyTisk = false;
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
    QString SpisID;
    QString DokumentID;
    QString SouborID;
    QString SpisSouborID;
    QString ZpravaSouborID;
    QString ZpravaID;
    bool SouborID_sign_record_already_exists = false;
    QString DokumentDatumDoruceni;
    QString Zasilka_ZpusobManipulace;
    QString Zasilka_ZpusobZachazeni;
    QString Zasilka_PostovniSluzba;
    QString Zasilka_DruhZasilky;
};

class TPrintInfoSingle : public TObject, public TPrintInfoSingleFields
{
public:
    TPrintInfoSingle() = default;
    // Every field, those that the text does not carry included.
    void Assign(const TPrintInfoSingle *SourceInfo) { static_cast<TPrintInfoSingleFields &>(*this) = *SourceInfo; }

    // EConvertError when the field holds no "YYYY-MM-DD" date.
    TDateTime GetDokumentDatumDoruceni_AsDateTime() const { return PrintDateToDateTime(DokumentDatumDoruceni); }
    void SetDokumentDatumDoruceni_AsDateTime(TDateTime Value) { DokumentDatumDoruceni = DateTimeToPrintDate(Value); }
    TTypSubjektu GetSubjekt_TypSubjektu_AsEnum() const { return TypSubjektuFromCode(Subjekt_TypSubjektu); }
    void SetSubjekt_TypSubjektu_AsEnum(TTypSubjektu Value) { TypSubjektuToCode(Value, Subjekt_TypSubjektu); }
    TDateTime GetSubjekt_DatumNarozeni_AsDateTime() const { return PrintDateToDateTime(Subjekt_DatumNarozeni); }
    void SetSubjekt_DatumNarozeni_AsDateTime(TDateTime Value) { Subjekt_DatumNarozeni = DateTimeToPrintDate(Value); }
    TZasilkaZpusob GetZasilka_DoruceniZpusob_AsEnum() const;
    void SetZasilka_DoruceniZpusob_AsEnum(TZasilkaZpusob Value);
};

// The fields of the report part.
struct TPrintInfoSestavaFields
{
    QString Nazev;
    QString NazevEspis;
    QString FileName;
    QString KategorieTisku;
    QString TiskovaSkupinaNazev;
    QString Popis;
    QString SeznamPrikazu;
    QString VybranePrikazy;
    bool Viditelna = false;
    bool SpisovaSluzba = false;
    bool PrebratDrzeniSpisu = false;
    bool VolnyDokument = false;
    QString TiskovaSkupinaID;
    QString TiskovaSestavaID;
    bool Rozhodnuti = false;
    bool Seznam = false;
    QString TypSpisuID;
    QString SpisOblastID;
    QString SmerDokumentuID;
    QString TypDokumentuID;
    QString Poznamka;
    QString OdpovednaOrgunitID;
    int PodpisStrana = 0;
    int PodpisX = 0;
    int PodpisY = 0;
    int PodpisSX = 0;
    int PodpisSY = 0;
    int PodpisZarovnaniX = 0;
    int PodpisZarovnaniY = 0;
    int PocetStran = 0;
    int PocetListu = 0;
};

class TPrintInfoSestava : public TObject, public TPrintInfoSestavaFields
{
public:
    TPrintInfoSestava() = default;
    void Assign(const TPrintInfoSestava *SourceInfo) { static_cast<TPrintInfoSestavaFields &>(*this) = *SourceInfo; }
};

class TPrintInfo : public TObject
{
public:
    // The parts with their creation values, then the text read into them: every carried field is
    // set, from its item or as an absent one. EConvertError for a printer index, copy count or
    // page or sheet counter that is no integer (no record is made then).
    explicit TPrintInfo(const QString &ParamsInStr = QString());
    ~TPrintInfo() override;

    TPrintInfoMultiple *PrintInfoMultiple() const { return FPrintInfoMultiple.get(); }
    TPrintInfoSingle *PrintInfoSingle() const { return FPrintInfoSingle.get(); }
    TPrintInfoSestava *PrintInfoSestava() const { return FPrintInfoSestava.get(); }

    QString GetAsString() const;
    QString AsString() const { return GetAsString(); }

private:
    std::unique_ptr<TPrintInfoMultiple> FPrintInfoMultiple;
    std::unique_ptr<TPrintInfoSingle> FPrintInfoSingle;
    std::unique_ptr<TPrintInfoSestava> FPrintInfoSestava;
};

// What a signing left behind: written with a leading blank, the other keys only when signed.
class TSignInfo : public TObject
{
public:
    explicit TSignInfo(const QString &ParamsInStr = QString());

    bool PDFPodepsano = false;
    QString SouborFsPodpisID, GrPodpisID, PodepsalID, CertName;

    QString GetAsString() const;
    QString AsString() const { return GetAsString(); }
};
