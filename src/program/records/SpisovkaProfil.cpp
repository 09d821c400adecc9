// Reading a document's profile from the records service into the records model.
#include "program/records/SpisovkaProfil.h"

#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisCore.h"
#include "program/records/SpisovkaEspisRequests.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaPravidla.h"
#include "program/records/SpisovkaRecords.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaSubjekt.h"
#include "program/records/SpisovkaTelo.h"
#include "program/records/SpisovkaTypes.h"
#include "program/records/SpisovkaZasilka.h"

#include "program/startup/uTamso.h"

#include "platform/XmlDom.h"

#include <QDate>

#include <memory>

namespace {

// A missing element and an empty one both come out as an empty string. Where the difference
// matters, the code asks ExistujeXmlElement first.
QString PfStr(IXMLNode aNode, const QString &aPath)
{
    return VratStrXmlElement(aNode, aPath, QString());
}

// The service gives dates of birth and of delivery as a plain date (xs:date), the rest as a date
// and time; a value that is neither is no date.
TDateTime PfDate(IXMLNode aNode, const QString &aPath)
{
    const QString Text = PfStr(aNode, aPath).trimmed();
    // Ten characters is the length of a plain date such as "2024-03-15". A text of that length
    // that is no real date, such as "2024-02-30", gives cNullDateTime and is not tried as a date
    // and time.
    if (Text.size() == 10) {
        const QDate D = QDate::fromString(Text, Qt::ISODate);
        return D.isValid() ? EncodeDate(D.year(), D.month(), D.day()) : cNullDateTime;
    }
    return VratDateTimeXmlElement(aNode, aPath, cNullDateTime);
}

// The performer of the request is set back on every way out.
class TPfPerformerRestore
{
public:
    // The performer is remembered at construction, so the guard has to be created before anyone
    // changes it on the document.
    explicit TPfPerformerRestore(TDokument *aDokument) : FDokument(aDokument), FPerID(aDokument->ProvedlKdoPerID()) {}
    ~TPfPerformerRestore()
    {
        // A destructor that lets an exception out ends the program, and this one may already run
        // while another exception is unwinding, so a failed restore is swallowed.
        try {
            FDokument->SetProvedlKdoPerID(FPerID);
        } catch (...) {
        }
    }
    TPfPerformerRestore(const TPfPerformerRestore &) = delete;
    TPfPerformerRestore &operator=(const TPfPerformerRestore &) = delete;

private:
    // Not owned; the document has to outlive the guard.
    TDokument *FDokument;
    int FPerID;
};

// The address type is fixed here, not read from the element. The address is marked as not coming
// from the subject, and PfAdresy turns that mark over when it reads a subject's own addresses.
void PfAdresaPostovni(IXMLNode aNode, TSubjekt *aSubjekt)
{
    aSubjekt->SetAdrPostTypAdresy(QStringLiteral("Dorucovaci"));
    aSubjekt->SetAdrPostObec(PfStr(aNode, QStringLiteral("Obec")));
    aSubjekt->SetAdrPostCastObce(PfStr(aNode, QStringLiteral("CastObce")));
    aSubjekt->SetAdrPostMestskaCast(PfStr(aNode, QStringLiteral("MestskaCast")));
    aSubjekt->SetAdrPostUlice(PfStr(aNode, QStringLiteral("Ulice")));
    aSubjekt->SetAdrPostEvidencniCislo(PfStr(aNode, QStringLiteral("EvidencniCislo")));
    aSubjekt->SetAdrPostOrientacniCislo(PfStr(aNode, QStringLiteral("OrientacniCislo")));
    aSubjekt->SetAdrPostPopisneCislo(PfStr(aNode, QStringLiteral("PopisneCislo")));
    aSubjekt->SetAdrPostPSC(PfStr(aNode, QStringLiteral("Psc")));
    aSubjekt->SetAdrPostZeme(PfStr(aNode, QStringLiteral("Zeme")));
    aSubjekt->SetAdrPostPoznamka(PfStr(aNode, QStringLiteral("Poznamka")));
    aSubjekt->SetAdrPostZeSubjektu(false);
}

void PfAdresaElektronicka(IXMLNode aNode, TSubjekt *aSubjekt)
{
    aSubjekt->SetAdrElTypAdresy(PfStr(aNode, QStringLiteral("Typ")));
    aSubjekt->SetAdrElKontakt(PfStr(aNode, QStringLiteral("Kontakt")));
    aSubjekt->SetAdrElZeSubjektu(false);
}

void PfAdresaDS(IXMLNode aNode, TSubjekt *aSubjekt)
{
    aSubjekt->SetAdrDatovaSchrankaId(PfStr(aNode, QStringLiteral("IdDb")));
    aSubjekt->SetAdrDatovaSchrankaZeSubjektu(false);
}

// The three address kinds below aBase (its own "Adresy" of a subject, or a consignment's "Adresa").
void PfAdresy(IXMLNode aNode, const QString &aBase, TSubjekt *aSubjekt, bool aZeSubjektu)
{
    // The bar separates the steps of an element path, so the base "Adresat|Adresa" leads to
    // "Adresat|Adresa|AdresaPostovni".
    const QString b = aBase + QLatin1Char('|');
    if (IXMLNode n = VratXmlElement(aNode, b + QStringLiteral("AdresaPostovni"))) {
        PfAdresaPostovni(n, aSubjekt);
        // Has to follow the reader above, which has just set the flag to false.
        if (aZeSubjektu)
            aSubjekt->SetAdrPostZeSubjektu(true);
    }
    if (IXMLNode n = VratXmlElement(aNode, b + QStringLiteral("AdresaElektronicka"))) {
        PfAdresaElektronicka(n, aSubjekt);
        if (aZeSubjektu)
            aSubjekt->SetAdrElZeSubjektu(true);
    }
    if (IXMLNode n = VratXmlElement(aNode, b + QStringLiteral("AdresaDS"))) {
        PfAdresaDS(n, aSubjekt);
        if (aZeSubjektu)
            aSubjekt->SetAdrDatovaSchrankaZeSubjektu(true);
    }
}

// A "Subjekt" element: the fields, then its own addresses.
void PfSubjekt(IXMLNode aNode, TSubjekt *aSubjekt)
{
    // Each field is overwritten, also with an empty value when its element is missing. The
    // addresses differ: a kind that the element does not contain is left as it was.
    aSubjekt->SetTypSubjektu(TypSubjektuFromESPIS(PfStr(aNode, QStringLiteral("TypSubjektu"))));
    aSubjekt->SetObchodniNazev(PfStr(aNode, QStringLiteral("ObchodniNazev")));
    aSubjekt->SetIC(PfStr(aNode, QStringLiteral("IC")));
    aSubjekt->SetDatumNarozeni(PfDate(aNode, QStringLiteral("DatumNarozeni")));
    aSubjekt->SetJmeno(PfStr(aNode, QStringLiteral("Jmeno")));
    aSubjekt->SetPrijmeni(PfStr(aNode, QStringLiteral("Prijmeni")));
    aSubjekt->SetTitulPred(PfStr(aNode, QStringLiteral("TitulPred")));
    aSubjekt->SetTitulZa(PfStr(aNode, QStringLiteral("TitulZa")));
    aSubjekt->SetPoznamka(PfStr(aNode, QStringLiteral("Poznamka")));
    PfAdresy(aNode, QStringLiteral("Adresy"), aSubjekt, true);
}

// A code when the service gives one, else its free text marked as such.
QString PfKodNeboText(IXMLNode aNode, const QString &aIdElem, const QString &aTextElem)
{
    // The presence of the element decides, not its content: an empty code element still wins over
    // a filled text element.
    if (ExistujeXmlElement(aNode, aIdElem))
        return PfStr(aNode, aIdElem);
    if (ExistujeXmlElement(aNode, aTextElem))
        return cTxtPrefix + PfStr(aNode, aTextElem);
    return QString();
}

// A "ZasilkaInfo" element.
void PfZasilkaInfo(IXMLNode aNode, TZasilka *aZasilka)
{
    aZasilka->SetZpusobManipulaceAsString(
        PfKodNeboText(aNode, QStringLiteral("ZpusobManipulaceId"), QStringLiteral("ZpusobManipulaceText")));
    aZasilka->SetZpusobZachazeniAsString(
        PfKodNeboText(aNode, QStringLiteral("ZpusobZachazeniId"), QStringLiteral("ZpusobZachazeniText")));
    aZasilka->SetDruhZasilky(PfKodNeboText(aNode, QStringLiteral("DruhZasilkyId"), QStringLiteral("DruhZasilkyText")));
    QString sluzby;
    if (IXMLNode n = VratXmlElement(aNode, QStringLiteral("PostovniSluzby"))) {
        // The services are joined by a bar into one string in the order of the reply. A code "7"
        // followed by a free text "abc" gives "7|", then cTxtPrefix, then "abc"; the prefix is
        // what tells a text from a code later.
        for (std::size_t i = 0; i < n->ChildCount(); ++i) {
            IXMLNode c = n->Child(i);
            const QString v = VratNazevNoduBezNameSpace(c) == QLatin1String("PostovniSluzbaText") ? cTxtPrefix + c->Text() : c->Text();
            sluzby = sluzby.isEmpty() ? v : sluzby + QLatin1Char('|') + v;
        }
    }
    aZasilka->SetPostovniSluzba(sluzby);
    aZasilka->SetExistujeVeSpisovce(true);
    // Asked once and used for both the dates and the state below. For a dispatch, the caller has
    // set its identifiers before coming here.
    const bool vypraveni = aZasilka->JeVypraveni();
    if (vypraveni) {
        aZasilka->SetVypraveniDatumDoruceno(PfDate(aNode, QStringLiteral("DatumDoruceni")));
        aZasilka->SetVypraveniDatumVypraveno(PfDate(aNode, QStringLiteral("DatumVypraveni")));
    } else {
        aZasilka->SetDoruceniDatum(PfDate(aNode, QStringLiteral("DatumDoruceni")));
    }
    aZasilka->SetZasilkaBarcode(PfStr(aNode, QStringLiteral("IdZasilky")));
    aZasilka->SetStavZasilky(PfStr(aNode, QStringLiteral("StavZasilky")));
    if (vypraveni) {
        // Derived from the state text stored just above, so that setter has to run first. The id
        // and the name come from the same value and therefore agree.
        const TVypraveniStav stav = StavZasilkyToStavVypraveni(StavZasilkyFromESPIS(aZasilka->StavZasilky()));
        aZasilka->SetVypraveniStavId(static_cast<int>(stav));
        aZasilka->SetVypraveniStav(VypraveniStavToStr(stav));
        // Either date is enough: a consignment with a delivery date but no dispatch date still
        // counts as handed over.
        aZasilka->SetVypraveniPredanoVypravne(aZasilka->VypraveniDatumVypraveno() != cNullDateTime ||
                                              aZasilka->VypraveniDatumDoruceno() != cNullDateTime);
    }
    aZasilka->SetDatovaSchrankaZpravaID(PfStr(aNode, QStringLiteral("dmID")));
}

// The file links below aNode (an "OdkazyNaSoubory" element or none) into aList.
bool PfSoubory(IXMLNode aNode, TEspisSouborList *aList, bool aDownload)
{
    // Emptied before anything else, so a document or consignment without file links ends with an
    // empty list and success. After a failure the list keeps the files read before the bad one.
    aList->Clear();
    if (!aNode)
        return true;
    for (std::size_t i = 0; i < aNode->ChildCount(); ++i) {
        IXMLNode c = aNode->Child(i);
        if (VratNazevNoduBezNameSpace(c) != QLatin1String("dmFileLink"))
            continue;
        // The list takes the file over only at the end of the pass; until then the unique_ptr
        // frees it on every early return.
        auto soubor = std::make_unique<TEspisSoubor>();
        try {
            soubor->SetExistujeVeSpisovce(true);
            soubor->SetVazbaExistujeVeSpisovce(true);
            soubor->SetNazev(c->Attribute(QStringLiteral("dmFileDescr")));
            soubor->SetNazevFS(QString());
            soubor->SetZdrojID(PfStr(c, QStringLiteral("Identifikator|ZdrojID")));
            soubor->SetHodnotaID(PfStr(c, QStringLiteral("Identifikator|HodnotaID")));
            // A missing attribute is told apart from an unknown value: without it the type is
            // tpUnknown and the conversion is not asked.
            soubor->SetTypPrilohy(c->HasAttribute(QStringLiteral("dmFileMetaType"))
                                      ? TypPrilohyFromESPIS(c->Attribute(QStringLiteral("dmFileMetaType")))
                                      : tpUnknown);
            soubor->SetMimeType(c->Attribute(QStringLiteral("dmMimeType")));
            if (IXMLNode obsah = VratXmlElement(c, QStringLiteral("dmEncodedContent")))
                soubor->LoadFromBase64(obsah->Text().toLatin1());
            // Content embedded in the reply has priority, and the service is asked only for files
            // that came without any. Without aDownload such a file is still listed, with its
            // identifiers but empty content.
            if (aDownload && soubor->ObsahSouboru().isEmpty()) {
                // Fetched as the records-service administrator, like the profile itself.
                StahniSouborZESPIS(soubor.get(), cSpsAdminPerID);
                // A file still empty after the download counts as a failure and stops the whole
                // list.
                if (soubor->ObsahSouboru().isEmpty())
                    return false;
            }
        } catch (const Exception &) {
            // A damaged content (ESpisovka) names the file in SpisovkaLastError.
            return false;
        }
        aList->Add(std::move(soubor));
    }
    return true;
}

// Copies the scalar fields of the profile; subjects, files and consignments are left to the
// caller. The order matters in places, because several setters are followed by a look-up that
// reads the value back from the document: the type name before the type id, the service's state
// before the program's state and its name.
void PfDokument(IXMLNode P, TDokument *aDokument)
{
    aDokument->SetExistujeVeSpisovce(true);
    aDokument->SetDrzeniZephrem(PfStr(P, QStringLiteral("DoplnujiciData|espisProfilExtensions|ExtSystem")) == QLatin1String("Zephro"));
    aDokument->SetCisloJednaci(PfStr(P, QStringLiteral("CisloJednaci")));
    // The name from the service goes to NazevEspis; the program's own name is emptied so that a
    // reused document does not keep an old one.
    aDokument->SetNazev(QString());
    aDokument->SetNazevEspis(PfStr(P, QStringLiteral("Nazev")));
    aDokument->SetPopis(PfStr(P, QStringLiteral("Popis")));
    aDokument->SetPoznamka(PfStr(P, QStringLiteral("Poznamka")));
    aDokument->SetSpisovaZnacka(PfStr(P, QStringLiteral("SpisovaZnacka")));
    aDokument->SetDatumVytvoreni(PfDate(P, QStringLiteral("DatumCasVytvoreni")));
    // Missing counts become 0, whereas the retention period and the filing register numbers below
    // use -1, which keeps "not given" apart from a real zero.
    aDokument->SetPocetListu(VratIntXmlElement(P, QStringLiteral("PocetListu"), 0));
    aDokument->SetPocetPriloh(VratIntXmlElement(P, QStringLiteral("PocetPriloh"), 0));
    aDokument->SetDruhPriloh(PfStr(P, QStringLiteral("DruhPriloh")));
    aDokument->SetPocetListuPriloh(VratIntXmlElement(P, QStringLiteral("PocetListuPriloh"), 0));
    const QString vlastnik = PfStr(P, QStringLiteral("VlastniKdo"));
    // The owner is stored both as the program's person id and as the service's own user text.
    aDokument->NastavKompletVlastniKdo(EspisUserToPerID(vlastnik), vlastnik);
    aDokument->SetSouvisejiciDokumentDuvodID(PfStr(P, QStringLiteral("SouvisejiciDokument|DuvodId")));
    aDokument->SetTypDokumentuNazev(PfStr(P, QStringLiteral("TypDokumentu")));
    aDokument->SetTypDokumentuId(TypDokumentuNazevToInt(aDokument->TypDokumentuNazev()));
    aDokument->SetVecnaSkupinaSpisovyPlan(PfStr(P, QStringLiteral("VecnaSkupina|SpisovyPlan")));
    aDokument->SetVecnaSkupinaSpisovyZnak(PfStr(P, QStringLiteral("VecnaSkupina|SpisovyZnak")));
    aDokument->SetVecnaSkupinaSkartacniZnak(PfStr(P, QStringLiteral("SkartacniRezim|SkartacniZnak")));
    aDokument->SetVecnaSkupinaSkartacniLhuta(VratIntXmlElement(P, QStringLiteral("SkartacniRezim|SkartacniLhuta"), -1));
    // Needs the plan and the mark set above. If the look-up finds the group, its values replace
    // those just read, including the disposal mark and period; if not, the values from the profile
    // stay.
    NactiVecnouSkupinuDokumentu(aDokument);
    aDokument->SetPodaciDenikRok(VratIntXmlElement(P, QStringLiteral("PodaciDenikRok"), -1));
    aDokument->SetPodaciDenikPoradi(VratIntXmlElement(P, QStringLiteral("PodaciDenikPoradi"), -1));
    aDokument->SetStavDokumentuEspis(PfStr(P, QStringLiteral("StavDokumentu")));
    aDokument->SetStavDokumentu(EspisToDokumentStav(aDokument->StavDokumentuEspis()));
    aDokument->SetStavDokumentuNazev(DokumentStavToStr(aDokument->StavDokumentu()));
    if (IXMLNode v = VratXmlElement(P, QStringLiteral("Vyrizeni"))) {
        aDokument->SetZpusobVyrizeni(StrToZpusobVyrizeni(PfStr(v, QStringLiteral("ZpusobVyrizeni"))));
        aDokument->SetObsahVyrizeni(PfStr(v, QStringLiteral("ObsahVyrizeni")));
        aDokument->SetOduvodneniVyrizeni(PfStr(v, QStringLiteral("Oduvodneni")));
        aDokument->SetDatumVyrizeni(PfDate(v, QStringLiteral("DatumCasVyrizeni")));
    } else {
        // A document without a settlement gets these fields reset explicitly, so that a second
        // load into the same object cannot leave an old settlement behind.
        aDokument->SetZpusobVyrizeni(zvUndefined);
        aDokument->SetObsahVyrizeni(QString());
        aDokument->SetOduvodneniVyrizeni(QString());
        aDokument->SetDatumVyrizeni(cNullDateTime);
    }
    aDokument->SetDatumUzavreni(PfDate(P, QStringLiteral("DatumCasUzavreni")));
}

// A consignment's subject and addresses (aSide "Doruceni|Odesilatel" or "Adresat"), parameters and files.
bool PfZasilka(IXMLNode aNode, const QString &aSide, const QString &aInfo, TZasilka *aZasilka, bool aDownload)
{
    // The subject comes first, with its own addresses marked as the subject's. The consignment's
    // addresses are then laid over them kind by kind: if the subject has a postal address and a
    // data box and the consignment names only a data box, the postal address stays the subject's
    // and the data box becomes the consignment's.
    if (IXMLNode s = VratXmlElement(aNode, aSide + QStringLiteral("|Subjekt")))
        PfSubjekt(s, aZasilka->Subjekt());
    PfAdresy(aNode, aSide + QStringLiteral("|Adresa"), aZasilka->Subjekt(), false);
    if (IXMLNode z = VratXmlElement(aNode, aInfo))
        PfZasilkaInfo(z, aZasilka);
    // Without the info element the path leads nowhere, and PfSoubory empties the list and reports
    // success.
    return PfSoubory(VratXmlElement(aNode, aInfo + QStringLiteral("|OdkazyNaSoubory")), aZasilka->Soubory(), aDownload);
}

} // namespace

// Asks the service for the profile and leaves the raw reply in aEspisXml without reading it into
// the model. The performer stays switched to the administrator on return; NactiProfilDokumentu
// sets it back with its guard, and a direct caller has to expect the change.
bool NactiProfilDokumentuXml(TDokument *aDokument, TEspisXml *aEspisXml)
{
    // Cleared first, so that a text found here after a failure belongs to this request and not to
    // an earlier one.
    SpisovkaLastError.clear();
    if (!aEspisXml)
        return false;
    TSpisovkaDm d;
    aDokument->SetProvedlKdoPerID(cSpsAdminPerID);
    if (FastEDocGetDocumentProfile(d.dm->smExec, aDokument, aEspisXml) == 0)
        return true;
    // This answer code still gives false, but with the error text emptied, so the caller sees a
    // failure without a message to show.
    if (aDokument->OdpovedKod() == QLatin1String("0010"))
        SpisovkaLastError.clear();
    return false;
}

// Runs the whole load: empties the lists, asks the service as administrator, then hands the reply
// to NactiProfilDokumentuOdpoved. The subjects and consignments are emptied even when the missing
// barcode stops the load straight away.
bool NactiProfilDokumentu(TDokument *aDokument, bool aDownloadEspisFiles)
{
    aDokument->Subjekty()->Clear();
    aDokument->Zasilky()->Clear();
    // Created before the performer is changed below, so it holds the original one.
    TPfPerformerRestore restore(aDokument);
    if (aDokument->BarCode().isEmpty())
        return false;
    aDokument->SetProvedlKdoPerID(cSpsAdminPerID);
    TEspisXml xml;
    if (!NactiProfilDokumentuXml(aDokument, &xml))
        return false;
    return NactiProfilDokumentuOdpoved(aDokument, xml.Response(), aDownloadEspisFiles);
}

// Fills the document from a reply already at hand. Subjects and consignments are appended, so the
// caller empties both lists beforehand; only the file lists are emptied on the way. A failure
// after the profile was found leaves the document partly filled.
bool NactiProfilDokumentuOdpoved(TDokument *aDokument, const QString &aResponse, bool aDownloadEspisFiles)
{
    const std::unique_ptr<TXmlDocument> doc = TXmlDocument::LoadXML(aResponse);
    IXMLNode P = VratXmlElement(doc->DocumentElement(), QStringLiteral("Body|ProfilDokumentuZadostResponse|ProfilDokumentu"));
    // Checked before the first setter, so a reply without a profile leaves the document's fields
    // untouched and only sets the error text.
    if (!P) {
        SpisovkaLastError = QStringLiteral("Odpověď spisové služby neobsahuje profil dokumentu.");
        return false;
    }
    PfDokument(P, aDokument);

    if (IXMLNode ss = VratXmlElement(P, QStringLiteral("SouvisejiciSubjekty"))) {
        for (std::size_t i = 0; i < ss->ChildCount(); ++i) {
            IXMLNode c = ss->Child(i);
            // Names are compared without their namespace prefix, and other children are skipped. A
            // related subject without a "Subjekt" element adds nothing.
            if (VratNazevNoduBezNameSpace(c) != QLatin1String("SouvisejiciSubjekt"))
                continue;
            if (IXMLNode s = VratXmlElement(c, QStringLiteral("Subjekt"))) {
                auto subjekt = std::make_unique<TSubjekt>();
                PfSubjekt(s, subjekt.get());
                aDokument->Subjekty()->Add(std::move(subjekt));
            }
        }
    }
    if (!PfSoubory(VratXmlElement(P, QStringLiteral("OdkazyNaSoubory")), aDokument->Soubory(), aDownloadEspisFiles))
        return false;

    // A profile has one delivery at most here, so it is read from the profile node itself with
    // "Doruceni" at the start of both paths. Dispatches below can repeat, so each is read from its
    // own node with shorter paths.
    if (ExistujeXmlElement(P, QStringLiteral("Doruceni"))) {
        auto z = std::make_unique<TZasilka>();
        if (!PfZasilka(P, QStringLiteral("Doruceni|Odesilatel"), QStringLiteral("Doruceni|ZasilkaInfo"), z.get(), aDownloadEspisFiles))
            return false;
        aDokument->Zasilky()->Add(std::move(z));
    }
    if (ExistujeXmlElement(P, QStringLiteral("Vypraveni"))) {
        // The repeated "Vypraveni" elements lie directly below the profile among its other
        // children, which is why all children are walked and filtered by name.
        for (std::size_t i = 0; i < P->ChildCount(); ++i) {
            IXMLNode v = P->Child(i);
            if (VratNazevNoduBezNameSpace(v) != QLatin1String("Vypraveni"))
                continue;
            auto z = std::make_unique<TZasilka>();
            // The identifiers are set before PfZasilka, because the reading of the info element
            // depends on whether the consignment is a dispatch.
            z->SetVypraveniZdrojID(PfStr(v, QStringLiteral("Identifikator|ZdrojID")));
            z->SetVypraveniHodnotaID(PfStr(v, QStringLiteral("Identifikator|HodnotaID")));
            if (!PfZasilka(v, QStringLiteral("Adresat"), QStringLiteral("ZasilkaInfo"), z.get(), aDownloadEspisFiles))
                return false;
            // Added only after it was read completely; a dispatch whose files fail is freed and
            // never reaches the list.
            aDokument->Zasilky()->Add(std::move(z));
        }
        // Waits until the loop has added all dispatches, since the current one is worked out from
        // the list.
        aDokument->Zasilky()->VypocitejAktualniVypraveni();
    }
    // The kind of the document is not read from the reply but worked out from its consignments, so
    // this has to stay after both the delivery and the dispatches.
    aDokument->SetDruh(aDokument->Zasilky()->VypocitejDruhDokumentu());
    return true;
}

int TypDokumentuNazevToInt(const QString &ATypDokumentuNazev)
{
    // The program's own type is answered from constants, without a query. Other names are looked
    // up, and one that is not found gives -1, which PfDokument stores as the type id.
    if (ATypDokumentuNazev == cTypDokumentuNazev_Zephro)
        return cTypDokumentuId_Zephro;
    // The look-up matches the type id before the name: the new document's default id would answer
    // every name with the program's own type.
    TDokument dok;
    // With the id at -1 only the name is left to match on; the temporary document serves just to
    // carry the two search values into the query.
    dok.SetTypDokumentuId(-1);
    dok.SetTypDokumentuNazev(ATypDokumentuNazev);
    TSpisovkaDm d;
    if (!QueryOpenTypDokumentu(d.dm, &dok))
        return -1;
    return GetIntField(d.dm, QStringLiteral("dokument_typ_id"), -1);
}
