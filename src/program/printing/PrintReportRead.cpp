// Report records of the server, the report object of one document, its filling and the print
// statistics; the records-management data source that the templates print from.
#include "program/printing/PrintProcessor.h"

#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "program/printing/PrintRecordDataSet.h"
#include "platform/DateUtils.h"
#include "platform/Streams.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// True for the value 1 alone. The fallback -999 differs from 1, so a column without a value reads
// as false.
bool ReportFlag(TdmZpFrame *dm, const char *Column)
{
    return GetIntField(dm, QString::fromLatin1(Column), -999) == 1;
}

QString ReportText(TdmZpFrame *dm, const char *Column)
{
    return GetStrField(dm, QString::fromLatin1(Column), QString());
}

// The fallback -999 keeps a missing number apart from a real 0, which matters for the signature
// page, position and size read through here.
int ReportInt(TdmZpFrame *dm, const char *Column)
{
    return GetIntField(dm, QString::fromLatin1(Column), -999);
}

} // namespace

// Reads one report's record for the active module into PrintInfoSestava and, when a stream is
// given, the template file into that stream. A null stream is allowed and means that just the
// record is wanted. With FillAsDialog the record also sets the choices in PrintInfoSingle, which
// PrintMultiple later acts on.
void TPrintProcessor::DoReadReport(bool FillAsDialog, const QString &Sestava, TMemoryStream *StreamReportTemplate)
{
    // Emptied before the query, so a record without a template leaves size 0 and DoOpenReportFRX
    // loads nothing, rather than the template of the previous report.
    if (StreamReportTemplate) {
        StreamReportTemplate->SetPosition(0);
        StreamReportTemplate->SetSize(0);
    }
    TdmZpFrame *dm = new TdmZpFrame();
    // Holds a reference to the local pointer, because DMCloseFreeAndNil also clears the variable
    // it is given. As a destructor it runs on an exception too.
    struct TFreeDm
    {
        TdmZpFrame *&dm;
        ~TFreeDm() { DMCloseFreeAndNil(dm); }
    } FreeDm{dm};
    // The parameters alternate between name and value: MODUL with the active frame's library name,
    // then SKUPINA_SESTAVA with the requested report.
    const bool Ok = FastQueryOpen(dm, QStringLiteral("Zephro_TiskoveSestavyDirect"), qaViewDetail,
                                  {Variant("MODUL"), Variant(FActiveFrameLibName), Variant("SKUPINA_SESTAVA"),
                                   Variant(Sestava)},
                                  QString(), cFetchAll, true);
    if (!Ok || !DMCheck(dm))
        ErrorLogAndShow(TrA(QStringLiteral("Nastal problém při načítání tiskové sestavy")) + QStringLiteral(" (") +
                            Sestava + u')',
                        true);
    // A reference into the shared print info, so each assignment below is at once visible to the
    // other methods of the processor.
    TPrintInfoSestava &S = *FPrintInfo->PrintInfoSestava();
    const QByteArray Soubor = GetBinField(dm, QStringLiteral("soubor"), QByteArray());
    S.TiskovaSkupinaNazev = ReportText(dm, "tiskova_skupina");
    S.TiskovaSkupinaID = ReportText(dm, "tiskova_skupina_id");
    S.TiskovaSestavaID = ReportText(dm, "tiskova_sestava_id");
    S.Viditelna = ReportFlag(dm, "viditelna");
    S.Rozhodnuti = ReportFlag(dm, "rozhodnuti");
    S.SpisovaSluzba = ReportFlag(dm, "spisova_sluzba");
    S.Seznam = ReportFlag(dm, "seznam");
    S.TypSpisuID = ReportText(dm, "spis_typ_id");
    S.SpisOblastID = ReportText(dm, "spis_oblast_id");
    S.SmerDokumentuID = ReportText(dm, "tiskova_sestava_smer_id");
    S.TypDokumentuID = ReportText(dm, "dokument_typ_id");
    S.Nazev = ReportText(dm, "nazev_tisku");
    S.NazevEspis = ReportText(dm, "nazev_espis");
    S.FileName = ReportText(dm, "nazev_souboru");
    S.KategorieTisku = ReportText(dm, "kategorie_tisku");
    S.Popis = ReportText(dm, "popis_tisku");
    S.VybranePrikazy = ReportText(dm, "tiskove_prikazy");
    S.PodpisStrana = ReportInt(dm, "podpis_strana");
    S.PodpisX = ReportInt(dm, "podpis_x");
    S.PodpisY = ReportInt(dm, "podpis_y");
    S.PodpisSX = ReportInt(dm, "podpis_sirka");
    S.PodpisSY = ReportInt(dm, "podpis_vyska");
    S.PodpisZarovnaniX = ReportInt(dm, "podpis_zarovnani_x");
    S.PodpisZarovnaniY = ReportInt(dm, "podpis_zarovnani_y");
    S.PrebratDrzeniSpisu = ReportFlag(dm, "prebrat_drzeni_spisu");
    S.VolnyDokument = ReportFlag(dm, "volny_dokument");
    // Two flags of the record are used as orders here: Rozhodnuti also sets PoslatRozhodnuti, and
    // SpisovaSluzba sets ZalozitDoSpisovky. Either one makes PrintMultiple add paSaveToStream to
    // the actions.
    if (FillAsDialog) {
        TPrintInfoSingle &D = *FPrintInfo->PrintInfoSingle();
        D.TiskovaSkupinaID = S.TiskovaSkupinaID;
        D.TiskovaSestavaID = S.TiskovaSestavaID;
        D.Rozhodnuti = S.Rozhodnuti;
        D.Seznam = S.Seznam;
        D.TypSpisuID = S.TypSpisuID;
        D.SpisOblastID = S.SpisOblastID;
        D.SmerDokumentuID = S.SmerDokumentuID;
        D.TypDokumentuID = S.TypDokumentuID;
        D.PoslatRozhodnuti = S.Rozhodnuti;
        D.ZalozitDoSpisovky = S.SpisovaSluzba;
        TPrintInfoMultiple &M = *FPrintInfo->PrintInfoMultiple();
        M.PocetStran = 0;
        M.PocetListu = 0;
        D.PocetStran = 0;
        D.PocetListu = 0;
    }
    // Page and sheet counts belong to a prepared document, so they start again from zero whenever
    // a record is read, with or without FillAsDialog.
    S.PocetStran = 0;
    S.PocetListu = 0;
    // An empty file column leaves the stream at size 0. Otherwise the stream is rewound after
    // writing, so the next reader starts at the first byte.
    if (!Soubor.isEmpty() && StreamReportTemplate) {
        StreamReportTemplate->WriteBuffer(Soubor.constData(), Soubor.size());
        StreamReportTemplate->SetPosition(0);
    }
}

// Replaces the report object with a fresh one carrying the common settings. FfrxReport can be null
// afterwards, when there is no factory or the factory returns nothing, so callers have to test it,
// as DoCreateReport does.
void TPrintProcessor::DoPrepareSystemFRX()
{
    // Dropped first, so that neither early return below leaves the report of an earlier document
    // in place.
    FfrxReport.reset();
    const TPrintReportFactory &Factory = PrintReportFactory();
    if (!Factory) {
        ErrorLogAndShow(TrA(QStringLiteral("Tisk sestav není v této instalaci k dispozici.")), true);
        return;
    }
    FfrxReport = Factory(FForm);
    if (!FfrxReport)
        return;
    // The second pass lets a template print values known only once the whole report has been laid
    // out, such as the total number of pages.
    FfrxReport->SetDoublePass(true);
    FfrxReport->SetIgnoreDevByZero(true);
    FfrxReport->SetOptionsCreateDate(Now());
    FfrxReport->SetOptionsAuthor(QStringLiteral("Zephro"));
    // Makes the fields of the data source available to the template. CreateDatasetSpisovka has to
    // have run before this, otherwise the report goes without them.
    if (FfrxDatasetSpisovka)
        FfrxReport->AddDataSet(FfrxDatasetSpisovka);
    FDesigning = FPrintActions.Contains(paAddReport) || FPrintActions.Contains(paEditReport);
}

// A negative PrinterIndex means no printer was picked, and the one already in the print options
// stays. The name reaches the report itself when Print() copies the options.
void TPrintProcessor::DoSetPrinterByReportSelectDialog()
{
    const TPrintInfoMultiple &M = *FPrintInfo->PrintInfoMultiple();
    if (M.PrinterIndex >= 0 && FfrxReport)
        FfrxReport->PrintOptions().Printer = M.PrinterName;
}

// Expects a report object, which DoCreateReport checks for. With a null or empty stream nothing is
// loaded and the report keeps its present content.
void TPrintProcessor::DoOpenReportFRX(TMemoryStream *StreamReportTemplate)
{
    if (StreamReportTemplate && StreamReportTemplate->Size() > 0) {
        StreamReportTemplate->SetPosition(0);
        FfrxReport->LoadFromStream(StreamReportTemplate);
    }
    const QString Id = FPrintInfo->PrintInfoSestava()->TiskovaSestavaID;
    // The tag carries the record's number and FNovaSestava tells whether there is one: the ID "42"
    // gives tag 42 and false, an empty ID gives tag 0 and true.
    if (!Id.isEmpty()) {
        FfrxReport->SetTag(StrToInt(Id));
        FNovaSestava = false;
    } else {
        FfrxReport->SetTag(0);
        FNovaSestava = true;
    }
}

// Loads the template and then prepares the pages, in that order, between the host's before and
// after events. Without a report object the two events still come, with nothing between them.
void TPrintProcessor::DoCreateReport(TMemoryStream *StreamReportTemplate, bool ClearLastReport)
{
    FHost->evtAppPrintBeforeSingle(InfoText(), FDestMod);
    // Sends the closing event from a destructor, so the host gets it also when loading or
    // preparing raises. InfoText() is asked again at that point and reflects what has changed in
    // between.
    struct TAfter
    {
        TPrintProcessor *P;
        ~TAfter() { P->FHost->evtAppPrintAfterSingle(P->InfoText(), P->FDestMod); }
    } After{this};
    if (FfrxReport) {
        DoOpenReportFRX(StreamReportTemplate);
        DoCreateReportFRX(ClearLastReport);
    }
}

void TPrintProcessor::DoCreateReportFRX(bool ClearLastReport)
{
    FfrxReport->SetShowProgress(true);
    // With ClearLastReport false the new pages are added to those already prepared, which joins
    // several documents into one output.
    FfrxReport->PrepareReport(ClearLastReport);
    const TPrintInfoSestava &S = *FPrintInfo->PrintInfoSestava();
    // A report without an ID has no server record to count the print against, so no statistics are
    // sent for it.
    if (!S.TiskovaSestavaID.isEmpty())
        FastQueryExec(QStringLiteral("Zephro_TiskStatistika2"), qaCreate,
                      {Variant("XXXUID"), Variant(0), Variant("POCET_STRAN"), Variant(S.PocetStran),
                       Variant("TISKOVA_SESTAVA_ID"), Variant(S.TiskovaSestavaID)},
                      QString(), true, true);
}

// ---------------------------------------------------------------------------------------------
// The "Spisovka" data source

namespace {

// The field names a template can use. EventProcDatasetSpisovka compares against the same spelling,
// so a rename has to be made in both places, and a name without a match there reads as Null.
const char *const cSpisovkaFields[] = {
    "jde_o_realna_data_ze_spisovky",
    "subjekt_typ_subjektu",
    "subjekt_obch_nazev",
    "subjekt_ic",
    "subjekt_jmeno",
    "subjekt_prijmeni",
    "subjekt_datum_narozeni",
    "subjekt_titul_pred",
    "subjekt_titul_za",
    "subjekt_adr_post_obec",
    "subjekt_adr_post_cast_obce",
    "subjekt_adr_post_mestska_cast",
    "subjekt_adr_post_ulice",
    "subjekt_adr_post_evidencni_cislo",
    "subjekt_adr_post_orientacni_cislo",
    "subjekt_adr_post_popisne_cislo",
    "subjekt_adr_post_psc",
    "subjekt_adr_post_zeme",
    "subjekt_adr_post_poznamka",
    "subjekt_adr_el_kontakt",
    "subjekt_adr_dat_schranka_id",
    "zasilka_zpusob_manipulace",
    "zasilka_zpusob_zachazeni",
    "zasilka_postovni_sluzba",
    "zasilka_druh_zasilky",
    "spisovka_odpoved_kod",
    "spisovka_odpoved_popis",
    "spisovka_last_error",
    "spis_barcode",
    "spis_cislo_jednaci",
    "spis_spisova_znacka",
    "spis_podaci_denik_rok",
    "spis_podaci_denik_poradi",
    "spis_vlastni_kdo",
    "spis_vlastni_kdo_per_id",
    "spis_provedl_kdo",
    "spis_provedl_kdo_per_id",
    "dokument_barcode",
    "dokument_cislo_jednaci",
    "dokument_podaci_denik_rok",
    "dokument_podaci_denik_poradi",
    "dokument_vlastni_kdo",
    "dokument_vlastni_kdo_per_id",
    "dokument_provedl_kdo",
    "dokument_provedl_kdo_per_id",
    "dokument_datum_doruceni",
    "dokument_opakovany_tisk",
    "spis_id",
    "dokument_id",
    "soubor_id",
};

// The sample owner of a document printed without filing.
const char *const cSpisovkaSampleMail = "referent@example.cz";

} // namespace

// Builds the data source once for use by later reports; DoPrepareSystemFRX adds it to each report
// it creates.
void TPrintProcessor::CreateDatasetSpisovka()
{
    auto *DS = new TPrintRecordDataSet(FForm);
    DS->SetName(QStringLiteral("frxDatasetSpisovka"));
    // Templates refer to the data source by this user name, so changing it would cut saved
    // templates off from their fields.
    DS->SetUserName(QStringLiteral("Spisovka"));
    for (const char *F : cSpisovkaFields)
        DS->Fields << QString::fromLatin1(F);
    // Values are fetched at the moment the report reads a field. A change in FPrintInfo or
    // FSubjekt between two documents therefore shows without rebuilding the dataset.
    DS->OnGetValue = [this](TObject *Sender, const QString &FieldName, Variant &Value) {
        EventProcDatasetSpisovka(Sender, FieldName, Value);
    };
    FfrxDatasetSpisovka = DS;
}

// Answers one field by name: first the real-data flag, then the subject, then the delivery date
// and repeat flag, and last the table of document fields. The subject's values come from FSubjekt
// as they are; sample values replace just the later groups.
void TPrintProcessor::EventProcDatasetSpisovka(TObject *, const QString &FieldName, Variant &Value)
{
    const TPrintInfoSingle &I = *FPrintInfo->PrintInfoSingle();
    const TPrintSubjekt &S = FSubjekt;
    if (FieldName == u"jde_o_realna_data_ze_spisovky") {
        Value = I.JdeORealnaDataZeSpisovky;
        return;
    }
    if (FieldName.startsWith(u"subjekt_")) {
        // The table holds addresses of the strings in FSubjekt, so building it for each field read
        // copies no text.
        const std::pair<const char *, const QString *> Texts[] = {
            {"subjekt_obch_nazev", &S.ObchodniNazev},
            {"subjekt_ic", &S.IC},
            {"subjekt_jmeno", &S.Jmeno},
            {"subjekt_prijmeni", &S.Prijmeni},
            {"subjekt_titul_pred", &S.TitulPred},
            {"subjekt_titul_za", &S.TitulZa},
            {"subjekt_adr_post_obec", &S.Obec},
            {"subjekt_adr_post_cast_obce", &S.CastObce},
            {"subjekt_adr_post_mestska_cast", &S.MestskaCast},
            {"subjekt_adr_post_ulice", &S.Ulice},
            {"subjekt_adr_post_evidencni_cislo", &S.EvidencniCislo},
            {"subjekt_adr_post_orientacni_cislo", &S.OrientacniCislo},
            {"subjekt_adr_post_popisne_cislo", &S.PopisneCislo},
            {"subjekt_adr_post_psc", &S.PSC},
            {"subjekt_adr_post_zeme", &S.Zeme},
            {"subjekt_adr_post_poznamka", &S.Poznamka},
            {"subjekt_adr_el_kontakt", &S.ElKontakt},
            {"subjekt_adr_dat_schranka_id", &S.DatovaSchrankaId},
        };
        if (FieldName == u"subjekt_typ_subjektu") {
            Value = int(S.TypSubjektu);
            return;
        }
        if (FieldName == u"subjekt_datum_narozeni") {
            Value = Variant::FromDateTime(S.DatumNarozeni);
            return;
        }
        for (const auto &T : Texts)
            if (FieldName == QLatin1String(T.first)) {
                Value = *T.second;
                return;
            }
    }
    // Pairs a field with its real value and the sample shown when the data is not real. A null
    // Sample stands for the sample mail address.
    struct TInfoField
    {
        const char *Name;
        const QString *Real;
        const char *Sample;
    };
    const QString Mail = QString::fromLatin1(cSpisovkaSampleMail);
    const TInfoField Fields[] = {
        {"spisovka_odpoved_kod", &I.SpisovkaOdpovedKod, "0000"},
        {"spisovka_odpoved_popis", &I.SpisovkaOdpovedPopis, "OK"},
        {"spisovka_last_error", &I.SpisovkaLastError, ""},
        {"spis_barcode", &I.SpisBarcode, "xxxxxxXXXXXXXX"},
        {"spis_cislo_jednaci", &I.SpisCisloJednaci, "XX XXX 00000/0000"},
        {"spis_spisova_znacka", &I.SpisSpisovaZnacka, "XX XXX 00000/0000"},
        {"spis_podaci_denik_rok", &I.SpisPodaciDenikRok, "2000"},
        {"spis_podaci_denik_poradi", &I.SpisPodaciDenikPoradi, "2503"},
        {"spis_vlastni_kdo", &I.SpisVlastniKdo, nullptr},
        {"spis_vlastni_kdo_per_id", &I.SpisVlastniKdoPerID, "1"},
        {"spis_provedl_kdo", &I.SpisProvedlKdo, nullptr},
        {"spis_provedl_kdo_per_id", &I.SpisProvedlKdoPerID, "1"},
        {"dokument_barcode", &I.DokumentBarcode, "xxxxxxXXXXXXXX"},
        {"dokument_cislo_jednaci", &I.DokumentCisloJednaci, "XXX 00000/0000"},
        {"dokument_podaci_denik_rok", &I.DokumentPodaciDenikRok, "2000"},
        {"dokument_podaci_denik_poradi", &I.DokumentPodaciDenikPoradi, "2503"},
        {"dokument_vlastni_kdo", &I.DokumentVlastniKdo, nullptr},
        {"dokument_vlastni_kdo_per_id", &I.DokumentVlastniKdoPerID, "1"},
        {"dokument_provedl_kdo", &I.DokumentProvedlKdo, nullptr},
        {"dokument_provedl_kdo_per_id", &I.DokumentProvedlKdoPerID, "1"},
        {"spis_id", &I.SpisID, "0"},
        {"dokument_id", &I.DokumentID, "0"},
        {"soubor_id", &I.SouborID, "0"},
        {"spis_soubor_id", &I.SpisSouborID, "0"},
        {"zprava_soubor_id", &I.ZpravaSouborID, "0"},
    };
    const bool Real = I.JdeORealnaDataZeSpisovky;
    if (FieldName == u"dokument_datum_doruceni") {
        TDateTime D = Now();
        if (Real) {
            try {
                // The conversion of the stored date can raise. The zero date is used then, so that
                // a bad date does not stop the report; with sample data the current time is shown.
                D = I.GetDokumentDatumDoruceni_AsDateTime();
            } catch (const Exception &) {
                D = 0;
            }
        }
        Value = Variant::FromDateTime(D);
        return;
    }
    if (FieldName == u"dokument_opakovany_tisk") {
        Value = Real ? I.DokumentOpakovanyTisk : false;
        return;
    }
    for (const TInfoField &F : Fields)
        if (FieldName == QLatin1String(F.Name)) {
            // For spis_podaci_denik_rok this gives the stored year with real data and "2000"
            // without; for spis_vlastni_kdo, whose Sample is null, it gives the sample mail
            // address.
            Value = Real ? *F.Real : (F.Sample ? QString::fromLatin1(F.Sample) : Mail);
            return;
        }
    // Reached by names that no branch or table knows, including an unknown one starting with
    // subjekt_, which falls through the subject block.
    Value = Null();
}
