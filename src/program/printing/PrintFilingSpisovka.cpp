// The print processor's filing in records management: registering the document before the
// report is filled, storing the printed body afterwards.
#include "program/printing/PrintFilingSpisovka.h"

#include "program/printing/PrintInfo.h"
#include "program/printing/PrintParams.h"
#include "program/printing/PrintProcessor.h"
#include "program/printing/PrintValuesActual.h"
#include "program/printing/fraCert.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaModelDb.h"
#include "program/records/SpisovkaNacitani.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaTelo.h"
#include "program/records/SpisovkaVytvoreni.h"
#include "program/records/SpisovkaZasilka.h"
#include "program/records/SpisovkaZasilkaParametry.h"
#include "program/records/SpisovkaZmeny.h"
#include "program/records/uPoslatZpravu.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "platform/Forms.h"
#include "platform/Streams.h"

#include <QFileInfo>

#include <memory>

namespace {

// Reads a number leniently: surrounding spaces are dropped, and a text that is empty, not a number
// or too large for an int gives aDefault. So " 12 " gives 12, while "" and "12a" give aDefault.
// PfsPerId is the strict counterpart.
int PfsInt(const QString &aText, int aDefault)
{
    bool ok = false;
    const int v = aText.trimmed().toInt(&ok);
    return ok ? v : aDefault;
}

// A person id the module gives; a text that is not a number is the module's fault and stops the filing.
int PfsPerId(const QString &aText)
{
    // An empty text fails here too, so the callers test for empty first and pick their substitute
    // person before calling.
    bool ok = false;
    const int v = aText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(aText));
    return v;
}

// Turns the "no person" id -1 into an empty text; TPrintInfo::GetAsString then leaves the item out
// instead of writing -1.
QString PfsIdText(int aId)
{
    return aId == -1 ? QString() : QString::number(aId);
}

// The addressee of the print as the records model's subject.
void PfsSubjekt(const TPrintSubjekt &S, TSubjekt *aSubjekt)
{
    aSubjekt->SetTypSubjektu(S.TypSubjektu);
    aSubjekt->SetObchodniNazev(S.ObchodniNazev);
    aSubjekt->SetIC(S.IC);
    aSubjekt->SetJmeno(S.Jmeno);
    aSubjekt->SetPrijmeni(S.Prijmeni);
    // 0 stands for an unknown date of birth. The setter is skipped then, so the subject keeps its
    // own empty value instead of taking 0 for a real date.
    if (S.DatumNarozeni != 0)
        aSubjekt->SetDatumNarozeni(S.DatumNarozeni);
    aSubjekt->SetTitulPred(S.TitulPred);
    aSubjekt->SetTitulZa(S.TitulZa);
    aSubjekt->SetAdrPostObec(S.Obec);
    aSubjekt->SetAdrPostCastObce(S.CastObce);
    aSubjekt->SetAdrPostMestskaCast(S.MestskaCast);
    aSubjekt->SetAdrPostUlice(S.Ulice);
    aSubjekt->SetAdrPostEvidencniCislo(S.EvidencniCislo);
    aSubjekt->SetAdrPostOrientacniCislo(S.OrientacniCislo);
    aSubjekt->SetAdrPostPopisneCislo(S.PopisneCislo);
    aSubjekt->SetAdrPostPSC(S.PSC);
    aSubjekt->SetAdrPostZeme(S.Zeme);
    aSubjekt->SetAdrPostPoznamka(S.Poznamka);
    // The address type is given only together with an attached postal address. PfsPrintSubjekt
    // does not carry it back, as it is derived again here from the flag.
    if (S.PridatPostovniAdresu)
        aSubjekt->SetAdrPostTypAdresy(QStringLiteral("Dorucovaci"));
    aSubjekt->SetPripojitPostovniAdresu(S.PridatPostovniAdresu);
    aSubjekt->SetAdrElKontakt(S.ElKontakt);
    aSubjekt->SetPripojitElektronickouAdresu(S.PridatElKontakt);
    aSubjekt->SetAdrDatovaSchrankaId(S.DatovaSchrankaId);
    aSubjekt->SetPripojitDatovouSchranku(S.PridatDatovouSchranku);
}

// The reverse of PfsSubjekt: copies the records model's subject into the plain structure that the
// print job keeps. A field added to one of the two functions belongs in the other as well, or it
// is lost between NaplnSubjekt and DoESSSWorkBefore.
void PfsPrintSubjekt(TSubjekt *aSubjekt, TPrintSubjekt &S)
{
    // Reset first, so that nothing of an earlier addressee stays in fields that are not assigned
    // below.
    S = TPrintSubjekt();
    S.TypSubjektu = aSubjekt->TypSubjektu();
    S.ObchodniNazev = aSubjekt->ObchodniNazev();
    S.IC = aSubjekt->IC();
    S.Jmeno = aSubjekt->Jmeno();
    S.Prijmeni = aSubjekt->Prijmeni();
    // cNullDateTime becomes 0, the value PfsSubjekt tests for when it copies the date back.
    S.DatumNarozeni = aSubjekt->DatumNarozeni() == cNullDateTime ? 0 : aSubjekt->DatumNarozeni();
    S.TitulPred = aSubjekt->TitulPred();
    S.TitulZa = aSubjekt->TitulZa();
    S.Obec = aSubjekt->AdrPostObec();
    S.CastObce = aSubjekt->AdrPostCastObce();
    S.MestskaCast = aSubjekt->AdrPostMestskaCast();
    S.Ulice = aSubjekt->AdrPostUlice();
    S.EvidencniCislo = aSubjekt->AdrPostEvidencniCislo();
    S.OrientacniCislo = aSubjekt->AdrPostOrientacniCislo();
    S.PopisneCislo = aSubjekt->AdrPostPopisneCislo();
    S.PSC = aSubjekt->AdrPostPSC();
    S.Zeme = aSubjekt->AdrPostZeme();
    S.Poznamka = aSubjekt->AdrPostPoznamka();
    S.PridatPostovniAdresu = aSubjekt->PripojitPostovniAdresu();
    S.ElKontakt = aSubjekt->AdrElKontakt();
    S.PridatElKontakt = aSubjekt->PripojitElektronickouAdresu();
    S.DatovaSchrankaId = aSubjekt->AdrDatovaSchrankaId();
    S.PridatDatovouSchranku = aSubjekt->PripojitDatovouSchranku();
}

// The question about a repeated print: 0 overwrite, 1 new document (for this one or, with the
// "all" answers, for the whole job); false when the box was closed without an answer.
bool PfsOpakovanyTisk(TPrintProcessor &Job, TDokument *aNalezeny, const QString &aOtazka, signed char &aRozhodnuti)
{
    // A reference into the job, not a copy: an "all" answer stored here holds for the later
    // documents of the same job. -1 means that no such answer exists yet.
    signed char &Akce = Job.OpakovanyTiskAkce();
    // The special account is never asked. Its repeated prints become new documents, and this
    // replaces an "overwrite all" already kept in the job.
    if (EspisUserToPerID(QString()) == cSpecialniUcetPerID)
        Akce = 1;
    const QString Klic = Job.PrintValuesActual()->Sestava_RozlisovaciKlic;
    // A distinguishing key given by the module settles the matter without a question: the same key
    // as the found document's means overwrite, a different one means a new document. With key "A"
    // against a found "A" the decision is 0, against "B" it is 1. An answer for the whole job
    // takes precedence over the key.
    if (Akce == -1 && !Klic.isEmpty())
        aRozhodnuti = Klic == aNalezeny->RozlisovaciKlic() ? 0 : 1;
    // The question appears only when neither the job nor the key has decided.
    if (Akce == -1 && aRozhodnuti == -1) {
        const int r = MsgConfirmation(TrA(aOtazka) + QStringLiteral("<br>") +
                                          TrA(QStringLiteral("Pokud zvolíte <b>ne</b> nebo <b>ne všem</b>, vytvoří se nový dokument.")),
                                      TrA(QStringLiteral("Otázka")), {mbYes, mbNo, mbNoToAll, mbYesToAll}, mtConfirmation, mbYes, mbNo);
        switch (r) {
        case mrYes:
            aRozhodnuti = 0;
            break;
        case mrNo:
            aRozhodnuti = 1;
            break;
        // The "all" answers go to the job only and aRozhodnuti stays -1, so the caller has to look
        // at both values.
        case mrYesToAll:
            Akce = 0;
            break;
        case mrNoToAll:
            Akce = 1;
            break;
        default:
            return false;
        }
    }
    return true;
}

// The class adds no fields and the job comes in as a parameter, so one object serves all print
// jobs. Its static lifetime keeps the pointer handed to SetPrintFiling valid while the program
// runs.
TPrintFilingSpisovka gPrintFilingSpisovka;

} // namespace

// Only the test trims; the chosen text is returned unchanged. For example " a" and "b" give " a"
// with its space, while "  " and "b" give "b".
QString GetFirstSet(const QString &A, const QString &B)
{
    return A.trimmed().isEmpty() ? B : A;
}

bool TPrintFilingSpisovka::TechnickaOsoba()
{
    return EspisUserToPerID(QString()) == cSpecialniUcetPerID;
}

// Builds the subject from the addressee's three ids and leaves it in Job.Subjekt(), reporting
// through the three flags which of its addresses were cut for filing. DoESSSWorkBefore registers
// that stored copy and does not look the person up again, so this has to run first and changes
// made to Job.Subjekt() in between reach the records.
void TPrintFilingSpisovka::NaplnSubjekt(TPrintProcessor &Job, bool &PostCut, bool &ElCut, bool &DsCut)
{
    const TPrintValuesActual &V = *Job.PrintValuesActual();
    TSubjekt s;
    Napln(&s, V.Adresat_PersonID, V.Adresat_UnPersonID, V.Adresat_UchazecID, adrKontaktniTrvaleBydliste, true,
          Job.PrintParams()->ModulChce_OrezatAdresuProEspis, false);
    PostCut = s.AdrPostOrezanoProEspis();
    ElCut = s.AdrElOrezanoProEspis();
    DsCut = s.AdrDatovaSchrankaOrezanoProEspis();
    PfsPrintSubjekt(&s, Job.Subjekt());
}

// Builds the case file, the document, the consignment and the subject in memory, decides whether a
// repeated print overwrites or starts a new document, and registers everything with one call of
// VytvorSpisADokument. True means that the print information holds the numbers and ids the report
// and the later steps need. False means that the type query, the loading of the case file or the
// registration failed, or that the question was closed.
bool TPrintFilingSpisovka::DoESSSWorkBefore(TPrintProcessor &Job)
{
    TPrintInfoSingle &I = *Job.PrintInfo()->PrintInfoSingle();
    const TPrintInfoSestava &Sestava = *Job.PrintInfo()->PrintInfoSestava();
    TPrintValuesActual &V = *Job.PrintValuesActual();
    TPrintParams &Params = *Job.PrintParams();
    // Set before anything can fail, so it stays true even when the function returns false.
    I.JdeORealnaDataZeSpisovky = true;
    TSpisovkaDm d;

    auto spis = std::make_unique<TSpis>();
    NastavOblastSpisu(spis.get(), I.SpisOblastID);
    spis->SetVazba_Prihlaska_ID(V.Vazba_Prihlaska_ID);
    spis->SetVazba_Studium_ID(V.Vazba_Studium_ID);
    spis->SetVazba_Zahranicni_Cesta_ID(V.Vazba_Zahranicni_Cesta_ID);
    spis->SetVazba_Pohledavka_ID(V.Vazba_Pohledavka_ID);
    spis->SetVazba_Stipendium_Zadost_ID(V.Vazba_Stipendium_Zadost_ID);
    spis->SetVazba_Zadost_ID(V.Vazba_Zadost_ID);
    spis->SetVazba_Smlouva_ID(V.Vazba_Smlouva_ID);
    spis->SetVazba_Vynalez_ID(V.Vazba_Vynalez_ID);
    spis->SetVazba_ZC_VyberoveRizeni_ID(V.Vazba_ZC_VyberoveRizeni_ID);
    spis->SetVazba_ZC_Prihlaska_ID(V.Vazba_ZC_Prihlaska_ID);
    // Runs after the area and the links are set, because it works from them, and before the
    // document copies the links below.
    DoplnVazebniIDANazevSpisovouZnacku(spis.get());
    // An empty text leaves the name as the completion above left it. The four setters that follow
    // write their values even when they are empty.
    if (!V.Spis_Vec.isEmpty())
        spis->SetNazev(V.Spis_Vec);
    spis->SetPopis(V.Spis_Popis);
    spis->SetPoznamka(V.Spis_Poznamka);
    spis->SetAgendoveCislo(V.Spis_AgendoveCislo);
    spis->SetZnacka(V.Spis_Znacka);

    // The creation date comes from a query, not from the clock of this computer.
    spis->SetDatumVytvoreni(GetQueryValueD(QStringLiteral("Global_Datum_Aktualni"), qaViewDetail, {}, 0, true, QString()));

    if (!FastQueryOpen(d.dm, QStringLiteral("Zephro_Tisk_TypySpisu"), qaViewDetail,
                       {Variant("spis_typ_id"), Variant(V.Spis_Typ_Spisu_ID)}, QString(), -1, true) ||
        !DMCheck(d.dm)) {
        Job.ErrorLogAndShow(TrA(QStringLiteral("Nastal problém v detekci detailů typu spisu")) + QStringLiteral(" (") +
                                V.Spis_Typ_Spisu_ID + QStringLiteral(")"),
                            true);
        return false;
    }
    // -999 marks a type row without an id.
    spis->SetVecnaSkupinaId(GetIntField(d.dm, QStringLiteral("spis_typ_id"), -999));
    spis->SetVecnaSkupinaSpisovyZnak(GetStrField(d.dm, QStringLiteral("spisovy_znak"), QString()));

    const QString Smer = V.Dokument_SmerDokumentuID;
    auto dok = std::make_unique<TDokument>();
    // The document belongs to the same entity as the case file, with the links as completed there.
    const TVazbaSpisu &Vz = spis->Vazba();
    dok->SetOblastModulu(Vz.OblastModulu);
    dok->SetVazba_Prihlaska_ID(Vz.PrihlaskaID);
    dok->SetVazba_Studium_ID(Vz.StudiumID);
    dok->SetVazba_Zahranicni_Cesta_ID(Vz.ZahranicniCestaID);
    dok->SetVazba_Pohledavka_ID(Vz.PohledavkaID);
    dok->SetVazba_Stipendium_Zadost_ID(Vz.StipendiumZadostID);
    dok->SetVazba_Zadost_ID(Vz.ZadostID);
    dok->SetVazba_Smlouva_ID(Vz.SmlouvaID);
    dok->SetVazba_Vynalez_ID(Vz.VynalezID);
    dok->SetVazba_ZC_VyberoveRizeni_ID(Vz.ZahrCestaVyberoveRizeniID);
    dok->SetVazba_ZC_Prihlaska_ID(Vz.ZahrCestaPrihlaskaID);
    // A missing or unreadable id becomes -1 and does not stop the filing, unlike the person ids
    // below.
    dok->SetTiskovaSkupinaID(PfsInt(I.TiskovaSkupinaID, -1));
    dok->SetTiskovaSestavaID(PfsInt(I.TiskovaSestavaID, -1));
    dok->SetNazev(V.Dokument_Nazev);
    // The name used for filing falls back to the ordinary document name when the module gives no
    // subject text.
    dok->SetNazevEspis(V.Dokument_Vec.isEmpty() ? V.Dokument_Nazev : V.Dokument_Vec);
    dok->SetPopis(V.Dokument_Popis);
    dok->SetPoznamka(V.Dokument_Poznamka);
    // The report is not filled yet, so its length is unknown and 1 is only provisional.
    // DoESSSWorkAfter supplies the real count, with the body or by AktualizujPocetListuDokumentu.
    dok->SetPocetListu(1);
    // Directions 1 and 3 count one attachment more than the module states. With "2" given,
    // direction "1" yields 3 and direction "2" yields 2; an empty count is taken as 0.
    dok->SetPocetPriloh(PfsInt(V.Dokument_Priloha_Pocet_Svazku, 0) +
                        (Smer == QLatin1String("1") || Smer == QLatin1String("3") ? 1 : 0));
    dok->SetDruhPriloh(QString());

    const int P = EspisUserToPerID(QString());
    // Owner and performer fall back to the current user separately. A given id that is not a
    // number throws here, before anything is registered.
    const int Vlastnik = V.Dokument_Vlastni_Per_ID.isEmpty() ? P : PfsPerId(V.Dokument_Vlastni_Per_ID);
    const int Provedl = V.Dokument_Provedl_Per_ID.isEmpty() ? P : PfsPerId(V.Dokument_Provedl_Per_ID);
    dok->SetVlastniKdoPerID(Vlastnik);
    dok->SetProvedlKdoPerID(Provedl);
    spis->SetVlastniKdoPerID(Vlastnik);
    spis->SetProvedlKdoPerID(Provedl);
    // For the special account the registration is recorded under cSpsAdminPerID; for other users
    // -1 is passed.
    const int ProvedlRegistrace = P == cSpecialniUcetPerID ? cSpsAdminPerID : -1;

    auto zasilka = std::make_unique<TZasilka>();
    // Directions 3 and 4 are delivered documents and get delivery parameters. For the others the
    // consignment is still passed on, but nothing is set in it here.
    if (Smer == QLatin1String("3") || Smer == QLatin1String("4")) {
        dok->SetDruh(ddDoruceny);
        TZasilkaZpusob Zpusob = V.GetZasilka_DoruceniZpusob_AsEnum();
        // A delivery whose way cannot be determined is filed as one by e-mail.
        if (Zpusob == zzpUnknown)
            Zpusob = zzpEmailem;
        NastavParametryZasilkyPodleDoruceni(Zpusob, zasilka.get());
        if (!V.Dokument_DatumDoruceni.isEmpty())
            zasilka->SetDoruceniDatum(V.GetDokument_DatumDoruceni_AsDateTime());
    } else {
        dok->SetDruh(ddVlastni);
    }

    // Three ways lead to the decision: a ban on overwriting forces a new document, a permission to
    // overwrite forbids one, and without either flag an existing document is searched for. The two
    // flags skip both the search and the question.
    bool ZalozitNovy = false;
    if (Params.ModulChce_ZakazatPrepisovaniSestav && Params.ModulChce_PovolitPrepisovaniSestav) {
        // Both at once cancel each other: the question decides.
        Params.ModulChce_ZakazatPrepisovaniSestav = false;
        Params.ModulChce_PovolitPrepisovaniSestav = false;
    }
    if (Params.ModulChce_ZakazatPrepisovaniSestav) {
        ZalozitNovy = true;
    } else if (Params.ModulChce_PovolitPrepisovaniSestav) {
        ZalozitNovy = false;
    } else {
        // -1 means undecided; PfsOpakovanyTisk changes it to 0 or 1 for this document alone.
        signed char Rozhodnuti = -1;
        bool Nalezen = false;
        QString Otazka;
        if (Sestava.VolnyDokument) {
            // A free document is looked up directly by its links, without going through a case
            // file.
            dok->SetDbId(VolnyDokumentIdPodleVazby(dok->Vazba()));
            if (dok->DbId() != -1) {
                if (OpakovanyTiskVolnehoDokumentu(dok.get())) {
                    Nalezen = true;
                    Otazka = QStringLiteral("<b>Dokument tohoto druhu</b> již pro osobu <b>existuje</b>, chcete jej <b>přepsat</b>?");
                } else {
                    // The found document does not count as a repeat of this print, so its id must
                    // not stay in the new one.
                    dok->SetDbId(-1);
                }
            }
        } else {
            // Without a case file for these links there can be no earlier document in it, and
            // ZalozitNovy stays false.
            spis->SetDbId(SpisIdPodleVazby(spis->Vazba()));
            if (spis->DbId() != -1) {
                // The found case file is loaded before its documents are compared with the new
                // one; a failure ends the filing, since the comparison would have nothing to rely
                // on.
                if (!NactiParametrySpisuPodleDbId(spis.get(), false, false, false)) {
                    SpisovkaLastError = QStringLiteral("Nepodařilo se načíst parametry spisu \"%1\"!").arg(spis->DbId());
                    Job.ErrorLogAndShow(TrA(QStringLiteral("Nastal problém při vytváření spisu a dokumentu:")) +
                                            QStringLiteral("\r\n\r\n") + SpisovkaLastError,
                                        true);
                    return false;
                }
                if (OpakovanyTiskDokumentu(spis.get(), dok.get())) {
                    Nalezen = true;
                    Otazka = QStringLiteral("<b>Dokument stejného druhu</b> již ve spisu <b>existuje</b>, chcete jej <b>přepsat</b>?");
                }
            }
        }
        if (Nalezen) {
            // Closing the question cancels the filing without an error report, and nothing has
            // been registered by then.
            if (!PfsOpakovanyTisk(Job, dok.get(), Otazka, Rozhodnuti))
                return false;
            // Combines the answer for the job with the one for this document. Job -1 with 0 here
            // overwrites, job -1 with 1 makes a new document, job 0 with -1 here overwrites, and
            // job 1 makes a new document.
            ZalozitNovy = Job.OpakovanyTiskAkce() == 1 || Rozhodnuti == 1;
        }
    }
    dok->SetZalozitNovy(ZalozitNovy);

    TSubjekt subjekt;
    PfsSubjekt(Job.Subjekt(), &subjekt);
    const bool Ok = VytvorSpisADokument(spis.get(), dok.get(), &subjekt, zasilka.get(), dok->VlastniKdoPerID(), ProvedlRegistrace,
                                        nullptr);

    // The answers are copied before the result is tested, so the module can read them after a
    // failure too. Code and description are taken as a pair from the case file if it has any
    // answer or an error text is set, otherwise from the document.
    const bool SpisOdpoved = !spis->OdpovedKod().isEmpty() || !spis->OdpovedPopis().isEmpty() || !SpisovkaLastError.isEmpty();
    I.SpisovkaOdpovedKod = SpisOdpoved ? spis->OdpovedKod() : dok->OdpovedKod();
    I.SpisovkaOdpovedPopis = SpisOdpoved ? spis->OdpovedPopis() : dok->OdpovedPopis();
    I.SpisovkaLastError = SpisovkaLastError;
    if (!Ok) {
        Job.ErrorLogAndShow(TrA(QStringLiteral("Nastal problém při vytváření spisu a dokumentu:")) + QStringLiteral("\r\n\r\n") +
                                SpisovkaLastError,
                            true);
        return false;
    }
    // After a success each field is chosen on its own: the case file's text if it has one,
    // otherwise the document's.
    I.SpisovkaOdpovedKod = GetFirstSet(spis->OdpovedKod(), dok->OdpovedKod());
    I.SpisovkaOdpovedPopis = GetFirstSet(spis->OdpovedPopis(), dok->OdpovedPopis());
    I.SpisBarcode = spis->BarCode();
    I.SpisCisloJednaci = spis->CisloJednaci();
    I.SpisSpisovaZnacka = spis->SpisovaZnacka();
    I.SpisPodaciDenikRok = QString::number(spis->PodaciDenikRok());
    I.SpisPodaciDenikPoradi = QString::number(spis->PodaciDenikPoradi());
    I.SpisVlastniKdo = spis->GetVlastniKdo();
    I.SpisVlastniKdoPerID = PfsIdText(spis->VlastniKdoPerID());
    I.SpisProvedlKdo = spis->GetProvedlKdo();
    I.SpisProvedlKdoPerID = PfsIdText(spis->ProvedlKdoPerID());
    I.DokumentBarcode = dok->BarCode();
    I.DokumentCisloJednaci = dok->CisloJednaci();
    I.DokumentPodaciDenikRok = QString::number(dok->PodaciDenikRok());
    I.DokumentPodaciDenikPoradi = QString::number(dok->PodaciDenikPoradi());
    I.DokumentVlastniKdo = dok->GetVlastniKdo();
    I.DokumentVlastniKdoPerID = PfsIdText(dok->VlastniKdoPerID());
    I.DokumentProvedlKdo = dok->GetProvedlKdo();
    I.DokumentProvedlKdoPerID = PfsIdText(dok->ProvedlKdoPerID());
    I.DokumentOpakovanyTisk = dok->OpakovanyTisk();
    I.SpisID = QString::number(spis->DbId());
    // DoESSSWorkAfter and DoSendMail find the document only through this text.
    I.DokumentID = QString::number(dok->DbId());
    return true;
}

// Works on the document registered by DoESSSWorkBefore. Depending on the direction it either
// stores the printed file as the body, with its signature data, or only corrects the number of
// sheets.
void TPrintFilingSpisovka::DoESSSWorkAfter(TPrintProcessor &Job, TMemoryStream *Result, bool Success)
{
    TPrintInfoSingle &I = *Job.PrintInfo()->PrintInfoSingle();
    const TPrintValuesActual &V = *Job.PrintValuesActual();
    const QString Smer = V.Dokument_SmerDokumentuID;
    const int D = PfsInt(I.DokumentID, -1);
    // Reads SpisovkaLastError at the moment of the call, so it has to be used right after the
    // failed operation, before another one changes the text.
    const auto S = [](const QString &aText) { return TrA(aText) + QStringLiteral(" \r\n\r\n") + SpisovkaLastError; };

    // Directions 2 and 4 store no body. An empty direction takes this branch as well.
    if (Smer != QLatin1String("2") && Smer != QLatin1String("4")) {
        auto telo = std::make_unique<TEspisSoubor>();
        telo->SetTiskovaSestavaID(I.TiskovaSestavaID);
        telo->LoadFromStream(Result, V.FileName());
        telo->SetPocetListu(I.PocetListu);
        const int P = EspisUserToPerID(QString());
        // The performer is looked for in three places: the module's value, the person recorded at
        // registration, and the current user, where the special account is replaced by
        // cSpsAdminPerID.
        int Provedl;
        if (!V.Dokument_Provedl_Per_ID.isEmpty())
            Provedl = PfsPerId(V.Dokument_Provedl_Per_ID);
        else if (!I.DokumentProvedlKdoPerID.isEmpty())
            Provedl = PfsPerId(I.DokumentProvedlKdoPerID);
        else
            Provedl = P == cSpecialniUcetPerID ? cSpsAdminPerID : P;
        telo->SetProvedlKdoPerID(Provedl);
        telo->SetPodepisujiciId(PfsInt(V.FileSignerPerID, -1));

        TEspisSoubor stavajici;
        if (ExistujeTeloDokumentu(D, &stavajici)) {
            // The existing ids are taken over so that the update hits the stored file and does not
            // add a second one.
            telo->SetPrilohaDbId(stavajici.PrilohaDbId());
            telo->SetFsDbId(stavajici.FsDbId());
            if (!AktualizujTeloDokumentu(D, telo.get(), Success))
                Job.ErrorLogAndShow(S(QStringLiteral("Nastal problém při aktualizaci těla dokumentu:")), true);
        } else if (!VlozTeloDokumentu(D, telo.get(), Success)) {
            Job.ErrorLogAndShow(S(QStringLiteral("Nastal problém při vkládání těla dokumentu:")), true);
        }
        // Read after the insert or update, when the body carries its file id. DoSendMail passes
        // this id on with the message.
        I.SouborID = QString::number(telo->FsDbId());
        I.SpisSouborID = I.SouborID;

        // Written for unsigned prints as well, so a reprint without a signature clears the mark
        // left by a signed one.
        if (!DokumentNastavElektronickyPodepsan(D, I.PDFPodepsano, true)) {
            Job.ErrorLogAndShow(TrA(QStringLiteral("Nastal problém při ukládání informace o podepsání dokumentu.")), true);
        } else if (I.PDFPodepsano && gSignState == sigsYesStore) {
            // The signature record is stored only for a signed file in the sigsYesStore state. The
            // flag tells DoSendMail that the record exists already.
            if (UlozPodpisSouboru(telo->FsDbId(), gSignCertName, Job.PrintInfoGrPodpisID(), true))
                I.SouborID_sign_record_already_exists = true;
            else
                Job.ErrorLogAndShow(TrA(QStringLiteral("Nastal problém při ukládání informací o podpisu dokumentu.")), true);
        }
    } else if (Success) {
        // Reached only with Success set; the other branch hands Success on to the body functions
        // instead.
        if (!AktualizujPocetListuDokumentu(D, I.PocetListu, -1, false, true))
            Job.ErrorLogAndShow(S(QStringLiteral("Nastal problém při aktualizaci počtu listů dokumentu:")), true);
    }
}

// Sends the printed file as a message attachment. It relies on the ids left in the print
// information by the two filing steps, so it belongs after them.
void TPrintFilingSpisovka::DoSendMail(TPrintProcessor &Job, TMemoryStream *Result)
{
    TPrintInfoSingle &I = *Job.PrintInfo()->PrintInfoSingle();
    const TPrintValuesActual &V = *Job.PrintValuesActual();

    // Earlier use may have left the stream at its end; the attachment has to be read from the
    // beginning.
    Result->SetPosition(0);
    // A reprint replaces the decision: the draft left by the earlier print goes first.
    if (I.DokumentOpakovanyTisk)
        SmazRozepsanouZpravuKDokumentu(PfsInt(I.DokumentID, -1));

    TNovaZprava Z;
    Z.Prihlaska_id = V.Vazba_Prihlaska_ID;
    Z.UnPerson_id = V.Adresat_UnPersonID;
    Z.Per_id = V.Adresat_PersonID;
    Z.Studium_id = V.Vazba_Studium_ID;
    Z.Predmet = V.OrkoZprava_Predmet;
    Z.Text = V.OrkoZprava_Text;
    Z.NazevSouboru = QFileInfo(V.FileName()).fileName();
    Z.Priloha = Result;
    Z.Soubor_id = I.SouborID;
    Z.Soubor_id_sign_record_already_exists = I.SouborID_sign_record_already_exists;
    Z.Dokument_id = I.DokumentID;
    Z.SouborPodepsan = I.PDFPodepsano;
    Z.GrPodpisID = Job.PrintInfoGrPodpisID();
    Z.PodepisujiciID = V.FileSignerPerID;
    Z.TiskovaSestavaID = I.TiskovaSestavaID;
    // The certificate name goes along only in the state in which signature records are stored.
    Z.CertName = gSignState == sigsYesStore ? gSignCertName : QString();

    const bool Sent = Z.Poslat();
    // The ids go back to the module whether the message went or not; they are written before the
    // failure is reported, since a fatal report leaves this function.
    I.SouborID = Z.Soubor_id;
    I.SouborID_sign_record_already_exists = Z.Soubor_id_sign_record_already_exists;
    I.ZpravaSouborID = Z.Soubor_id;
    I.ZpravaID = QString::number(Z.Zprava_id);
    if (!Sent)
        Job.ErrorLogAndShow(TrA(QStringLiteral("Orko zprávu s rozhodnutím se nepodařilo odeslat.")), true);
}

void InstallPrintFilingSpisovka()
{
    // Until this call the print processor does not know this filing; the object itself stays owned
    // here.
    SetPrintFiling(&gPrintFilingSpisovka);
}
