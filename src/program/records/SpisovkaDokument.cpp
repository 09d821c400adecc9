/*
 * Gives the document and the case file their starting values, deep copies, send checks and text
 * dumps. Each constructor creates its owned helper objects and then runs Init, and each Assign
 * runs Init again before it copies, so every copy starts from the same base state. Copying a case
 * file goes down the ownership chain: TSpis::Assign calls TDokumentList::Assign, which makes a new
 * TDokument for each item and fills it through TDocument-level copying in TDokument::Assign. A
 * change of module area drops linked ids, so the area has to be set before the ids. The validity
 * checks and dumps work on the stored fields and change none of the values that the setters here
 * have stored.
 */
#include "program/records/SpisovkaDokument.h"

#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"

#include "platform/SysUtils.h"

namespace {

// Collects the dump text in R, one labelled line per value, after a header and a dashed line. Both
// ToString methods fill one of these and return R, so their dumps share one format.
class TDokumentDump
{
public:
    // Labels and headers are read as Latin-1, so they have to stay within that character set,
    // while the values are full QStrings and may hold Czech letters.
    explicit TDokumentDump(const char *Header) : R(QString::fromLatin1(Header) + QStringLiteral("\r\n----\r\n")) {}
    void Radek(const char *Label, const QString &Value)
    {
        // Radek("DbId", 42) ends up here with the text 42 and appends "DbId = 42, " followed by CR
        // LF. The comma and space stand before the line break on every line, the last one
        // included.
        R += QString::fromLatin1(Label) + QStringLiteral(" = ") + Value + QStringLiteral(", \r\n");
    }
    void Radek(const char *Label, int Value) { Radek(Label, QString::number(Value)); }
    // Flags are written as 1 or 0. A plain string literal passed as Value would also choose this
    // overload, because C++ prefers the pointer-to-bool conversion over building a QString, and
    // the dump would then show 1; wrap literals in QStringLiteral.
    void Radek(const char *Label, bool Value) { Radek(Label, Value ? QStringLiteral("1") : QStringLiteral("0")); }
    void Datum(const char *Label, TDateTime Value) { Radek(Label, DateTimeToStr(Value)); }
    // Writes the module area as its enum number and then the linked ids one by one, whether or not
    // they belong to that area, so an id left over from another area shows up in the dump.
    void Vazba(const TVazbaSpisu &V)
    {
        Radek("Vazba_Modul", int(V.OblastModulu));
        Radek("Vazba_Prihlaska_ID", V.PrihlaskaID);
        Radek("Vazba_Studium_ID", V.StudiumID);
        Radek("Vazba_Zahranicni_Cesta_ID", V.ZahranicniCestaID);
        Radek("Vazba_Pohledavka_ID", V.PohledavkaID);
        Radek("Vazba_Stipendium_Zadost_ID", V.StipendiumZadostID);
        Radek("Vazba_Zadost_ID", V.ZadostID);
        Radek("Vazba_Smlouva_ID", V.SmlouvaID);
        Radek("Vazba_Vynalez_ID", V.VynalezID);
        Radek("Vazba_ZC_VyberoveRizeni_ID", V.ZahrCestaVyberoveRizeniID);
        Radek("Vazba_ZC_Prihlaska_ID", V.ZahrCestaPrihlaskaID);
    }
    QString R;
};

// Appends one message to R when Text is longer than Limit and leaves R alone otherwise. Format
// must hold %1 for the text and %2 for the limit. An empty text passes, so a required field needs
// its own check in the caller.
void DokumentKontrolaDelky(QString &R, const QString &Text, int Limit, const QString &Format)
{
    // The limit itself is allowed: with Limit 100, a text of size 100 passes and one of 101 is
    // reported. QString counts UTF-16 units, so a character outside the basic plane counts as two.
    // Both values go into one arg call, which keeps a "%2" inside the user's text from being
    // replaced by the limit.
    if (Text.size() > Limit)
        R += Format.arg(Text, QString::number(Limit)) + QStringLiteral("\r\n");
}

} // namespace

// ---- TDokument

TDokument::TDokument()
    : FSpisDokumentVazba(std::make_unique<TSpisDokumentVazba>()),
      FSoubory(std::make_unique<TEspisSouborList>()),
      FSubjekty(std::make_unique<TSubjektList>()),
      FZasilky(std::make_unique<TZasilkaList>())
{
    // Init calls through the link object and the three lists, so they must already exist; the
    // initialiser list above creates them first.
    Init();
}

TDokument::~TDokument() = default;

// Brings the object to the state of a new document of its own kind that is not yet in the records
// service, with -1 for ids not assigned. It also serves as the first step of Assign, so a value
// added here affects copies as well as new objects.
void TDokument::Init()
{
    FVazba = TVazbaSpisu();
    FTiskovaSkupinaID = -1;
    FTiskovaSestavaID = -1;
    FInESPIS = false;
    // The link object is reset in place, not replaced, so a pointer obtained from
    // SpisDokumentVazba() stays valid across Init. The lists further down are likewise emptied and
    // kept.
    FSpisDokumentVazba->Init();
    FDbId = -1;
    FDruh = ddVlastni;
    FVecnaSkupina = TVecnaSkupina();
    // The group has just been replaced by a fresh value; these two numbers are then set to -1
    // explicitly, so the start state does not depend on the defaults of the structure.
    FVecnaSkupina.DbId = -1;
    FVecnaSkupina.SkartacniLhuta = -1;
    FTyp.DbId = cTypDokumentuId_Zephro;
    FTyp.Nazev = cTypDokumentuNazev_Zephro;
    FTyp.Popis.clear();
    // The enum value, the display name and the service name describe one state and are set
    // together here. The setters change one of them each, so code that moves a document to another
    // state has to update all three.
    FStav.Stav = dsNevyrizen;
    FStav.Nazev = QStringLiteral("Nevyřízen");
    FStav.EspisNazev = QStringLiteral("nevyrizen");
    FPodaciDenik.Nazev.clear();
    FPodaciDenik.Rok = -1;
    FPodaciDenik.Poradi = -1;
    FZdrojID = cZdrojIDZephro;
    FHodnotaID.clear();
    FNazev.clear();
    FNazevEspis.clear();
    FPopis.clear();
    FSpisovaZnacka.clear();
    FPoznamka.clear();
    FDatumVytvoreni = cNullDateTime;
    FDatumProvedeni = cNullDateTime;
    FPoradiVeSpisu = 1;
    FStavZarazeniDokumentuDoSpisu = QStringLiteral("Vlozen");
    FDruhPriloh.clear();
    FPocetListuPriloh = 0;
    FVlastniKdo.clear();
    FVlastniKdoPerID = -1;
    FProvedlKdo.clear();
    FProvedlKdoPerID = -1;
    FSouvisejiciDokumentDuvodID = QStringLiteral("souvisejici");
    FCisloJednaci.clear();
    FVyrizeni = TVyrizeni();
    FVyrizeni.Datum = cNullDateTime;
    FDatumUzavreni = cNullDateTime;
    FDatumExtUdalost = cNullDateTime;
    FEspisOdpoved = TEspisOdpoved();
    FOrkoZpravaId = -1;
    FOrkoZpravaRozepsana = false;
    FElektronickyPodepsano = false;
    FSoubory->Clear();
    FSubjekty->Clear();
    FZasilky->Clear();
    FOpakovanyTisk = false;
    FRozlisovaciKlic.clear();
    FZalozitNovy = false;
    FNevytvaretVypraveni = false;
    FVolnyDokument = false;
    FDrzeniZephrem = true;
}

// Init runs before anything is read from aDok, so the source has to be a different object:
// assigning a document to itself would wipe the values before they could be copied.
void TDokument::Assign(const TDokument *aDok)
{
    Init();
    FTiskovaSkupinaID = aDok->FTiskovaSkupinaID;
    FTiskovaSestavaID = aDok->FTiskovaSestavaID;
    FInESPIS = aDok->FInESPIS;
    FDbId = aDok->FDbId;
    FDruh = aDok->FDruh;
    FVecnaSkupina = aDok->FVecnaSkupina;
    FTyp = aDok->FTyp;
    FStav = aDok->FStav;
    FPodaciDenik = aDok->FPodaciDenik;
    FNazev = aDok->FNazev;
    FNazevEspis = aDok->FNazevEspis;
    FPopis = aDok->FPopis;
    FSpisovaZnacka = aDok->FSpisovaZnacka;
    FPoznamka = aDok->FPoznamka;
    FDatumVytvoreni = aDok->FDatumVytvoreni;
    FDatumProvedeni = aDok->FDatumProvedeni;
    FPoradiVeSpisu = aDok->FPoradiVeSpisu;
    FStavZarazeniDokumentuDoSpisu = aDok->FStavZarazeniDokumentuDoSpisu;
    FPocetListu = aDok->FPocetListu;
    FPocetPriloh = aDok->FPocetPriloh;
    FDruhPriloh = aDok->FDruhPriloh;
    FPocetListuPriloh = aDok->FPocetListuPriloh;
    FSouvisejiciDokumentDuvodID = aDok->FSouvisejiciDokumentDuvodID;
    FCisloJednaci = aDok->FCisloJednaci;
    FVyrizeni = aDok->FVyrizeni;
    FDatumUzavreni = aDok->FDatumUzavreni;
    FDatumExtUdalost = aDok->FDatumExtUdalost;
    FEspisOdpoved = aDok->FEspisOdpoved;
    FOrkoZpravaId = aDok->FOrkoZpravaId;
    FOrkoZpravaRozepsana = aDok->FOrkoZpravaRozepsana;
    FElektronickyPodepsano = aDok->FElektronickyPodepsano;

    PrevezmiVazbu(aDok->FVazba);
    SetZdrojID(aDok->FZdrojID);
    SetHodnotaID(aDok->FHodnotaID);
    // The barcode as the source has it: a source whose ids were never set through their setters
    // has none, and splitting that would lose the source id.
    FBarCode = aDok->FBarCode;
    // Only the person ids are handed over, not the names the source may already hold.
    // TSpis::Assign differs here, as it passes the names too.
    SetVlastniKdoPerID(aDok->FVlastniKdoPerID);
    SetProvedlKdoPerID(aDok->FProvedlKdoPerID);
    // The values are copied into this document's own link object. The two documents never share
    // one, so a later change to the copy's membership does not reach the source.
    FSpisDokumentVazba->SetDbId(aDok->FSpisDokumentVazba->DbId());
    FSpisDokumentVazba->SetExistujeVeSpisovce(aDok->FSpisDokumentVazba->ExistujeVeSpisovce());
    FSoubory->Assign(aDok->FSoubory.get());
    FSubjekty->Assign(aDok->FSubjekty.get());
    FZasilky->Assign(aDok->FZasilky.get());

    FOpakovanyTisk = aDok->FOpakovanyTisk;
    FRozlisovaciKlic = aDok->FRozlisovaciKlic;
    FZalozitNovy = aDok->FZalozitNovy;
    FNevytvaretVypraveni = aDok->FNevytvaretVypraveni;
    FVolnyDokument = aDok->FVolnyDokument;
    FDrzeniZephrem = aDok->FDrzeniZephrem;
}

// A real change of area clears the ids listed below, including the one that belongs to the new
// area; TSpis keeps that one. Set the area first and the id after it, or the id is lost.
void TDokument::SetOblastModulu(TOblastModulu aOblastModulu)
{
    // Setting the area that is already in force does nothing, so repeated calls do not drop ids
    // set in between.
    if (aOblastModulu == FVazba.OblastModulu)
        return;
    FVazba.OblastModulu = aOblastModulu;
    FVazba.PrihlaskaID.clear();
    FVazba.StudiumID.clear();
    FVazba.ZahranicniCestaID.clear();
    FVazba.PohledavkaID.clear();
    FVazba.StipendiumZadostID.clear();
    FVazba.ZadostID.clear();
    FVazba.SmlouvaID.clear();
    FVazba.VynalezID.clear();
}

// Gathers every problem found instead of stopping at the first: an empty NazevEspis together with
// a Poznamka of 256 characters gives two messages. The required text is NazevEspis; Nazev is not
// checked at all. The test is isEmpty without trimming, so a text of blanks counts as given.
QString TDokument::JeValidniProESPIS() const
{
    QString R;
    if (FNazevEspis.isEmpty())
        R += QStringLiteral("Není zadána věc dokumentu!\r\n");
    DokumentKontrolaDelky(R, FNazevEspis, 100, QStringLiteral("Věc dokumentu \"%1\" nesmí mít více než %2 znaků!"));
    DokumentKontrolaDelky(R, FPopis, 255, QStringLiteral("Popis dokumentu \"%1\" nesmí mít více než %2 znaků!"));
    DokumentKontrolaDelky(R, FPoznamka, 255, QStringLiteral("Poznámka dokumentu \"%1\" nesmí mít více než %2 znaků!"));
    return R;
}

// Not const, because fetching the owner and handler names may look them up and keep them.
// TiskovaSestavaID, VolnyDokument, DrzeniZephrem and the case-file link are not written, so their
// values cannot be judged from the dump.
QString TDokument::ToString()
{
    TDokumentDump D("DOKUMENT");
    D.Radek("DbId", FDbId);
    D.Radek("Druh", DruhDokumentuToStr(FDruh));
    D.Vazba(FVazba);
    D.Radek("TiskovaSkupinaID", FTiskovaSkupinaID);
    D.Radek("ExistujeVeSpisovce", FInESPIS);
    D.Radek("ZdrojID", FZdrojID);
    D.Radek("HodnotaID", FHodnotaID);
    D.Radek("Nazev", FNazev);
    D.Radek("NazevEspis", FNazevEspis);
    D.Radek("Popis", FPopis);
    D.Radek("SpisovaZnacka", FSpisovaZnacka);
    D.Radek("Poznamka", FPoznamka);
    D.Datum("DatumVytvoreni", FDatumVytvoreni);
    D.Datum("DatumProvedeni", FDatumProvedeni);
    D.Datum("DatumUzavreni", FDatumUzavreni);
    D.Datum("DatumVyrizeni", FVyrizeni.Datum);
    D.Datum("DatumExtUdalost", FDatumExtUdalost);
    D.Radek("TypDokumentuId", FTyp.DbId);
    D.Radek("TypDokumentuNazev", FTyp.Nazev);
    D.Radek("TypDokumentuPopis", FTyp.Popis);
    D.Radek("VecnaSkupinaId", FVecnaSkupina.DbId);
    D.Radek("VecnaSkupinaSpisovyPlan", FVecnaSkupina.SpisovyPlan);
    D.Radek("VecnaSkupinaSpisovyZnak", FVecnaSkupina.SpisovyZnak);
    D.Radek("VecnaSkupinaSkartacniZnak", FVecnaSkupina.SkartacniZnak);
    D.Radek("VecnaSkupinaSkartacniLhuta", FVecnaSkupina.SkartacniLhuta);
    D.Radek("PoradiVeSpisu", FPoradiVeSpisu);
    D.Radek("StavZarazeniDokumentu", FStavZarazeniDokumentuDoSpisu);
    D.Radek("PocetListu", FPocetListu);
    D.Radek("PocetPriloh", FPocetPriloh);
    D.Radek("DruhPriloh", FDruhPriloh);
    D.Radek("PocetListuPriloh", FPocetListuPriloh);
    D.Radek("PodaciDenikRok", FPodaciDenik.Rok);
    D.Radek("PodaciDenikPoradi", FPodaciDenik.Poradi);
    D.Radek("VlastniKdo", GetVlastniKdo());
    D.Radek("VlastniKdoPerID", FVlastniKdoPerID);
    D.Radek("ProvedlKdo", GetProvedlKdo());
    D.Radek("ProvedlKdoPerID", FProvedlKdoPerID);
    D.Radek("StavDokumentuId", int(FStav.Stav));
    D.Radek("StavDokumentuNazev", FStav.Nazev);
    D.Radek("StavDokumentuEspis", FStav.EspisNazev);
    D.Radek("SouvisejiciDokumentDuvodID", FSouvisejiciDokumentDuvodID);
    D.Radek("BarCode", FBarCode);
    D.Radek("CisloJednaci", FCisloJednaci);
    D.Radek("OdpovedKod", FEspisOdpoved.Kod);
    D.Radek("OdpovedPopis", FEspisOdpoved.Popis);
    D.Radek("OrkoZpravaId", FOrkoZpravaId);
    D.Radek("OrkoZpravaRozepsana", FOrkoZpravaRozepsana);
    D.Radek("ElektronickyPodepsano", FElektronickyPodepsano);
    // The owned lists appear by their size only; their items have to be dumped separately when the
    // content matters.
    D.Radek("Soubory[pocet]", FSoubory->Count());
    D.Radek("Subjekty[pocet]", FSubjekty->Count());
    D.Radek("Zasilky[pocet]", FZasilky->Count());
    D.Radek("OpakovanyTisk", FOpakovanyTisk);
    D.Radek("RozlisovaciKlic", FRozlisovaciKlic);
    D.Radek("ZalozitNovy", FZalozitNovy);
    D.Radek("NevytvaretVypraveni", FNevytvaretVypraveni);
    return D.R;
}

// ---- TDokumentList

void TDokumentList::Assign(const TDokumentList *aList)
{
    // Each copy is held by a unique_ptr until Add takes it over, so a copy that throws halfway is
    // freed and the loop goes on with the next document. Of five documents with one failure, four
    // are added in their original order and the caller gets no sign of it. aList must be another
    // list, as the loop would otherwise walk a list that grows under it.
    for (const auto &Item : *aList) {
        try {
            auto Kopie = std::make_unique<TDokument>();
            Kopie->Assign(Item.get());
            Add(std::move(Kopie));
        } catch (...) {
        }
    }
}

bool TDokumentList::VypraveniExistuje() const
{
    // The answer comes from the consignments of each document and the search ends at the first
    // hit. An empty list gives false.
    for (const auto &Item : *this)
        if (Item->Zasilky()->VypraveniExistuje())
            return true;
    return false;
}

bool TDokumentList::DoruceniExistuje() const
{
    for (const auto &Item : *this)
        if (Item->Zasilky()->DoruceniExistuje())
            return true;
    return false;
}

bool TDokumentList::ObsahujeOdchoziDokumenty() const
{
    // Goes by the document kind alone and does not look at consignments. A document fresh from
    // Init is ddVlastni and therefore counts as outgoing.
    for (const auto &Item : *this)
        if (Item->Druh() == ddVlastni || Item->Druh() == ddVlastniSVypravenim)
            return true;
    return false;
}

bool TDokumentList::ObsahujePrichoziDokumentu() const
{
    for (const auto &Item : *this)
        if (Item->Druh() == ddDoruceny)
            return true;
    return false;
}

TDokumentStav TDokumentList::StavVsechDokumentu() const
{
    TDokumentStav Stav = dsUnknown;
    for (const auto &Item : *this) {
        // dsUnknown doubles as "nothing taken yet". Unknown then A gives A, because the first
        // known state is still being sought; A then unknown gives dsUnknown, because the second
        // differs from the first; A, A gives A. The result can therefore depend on the order of
        // the documents.
        if (Stav == dsUnknown)
            Stav = Item->StavDokumentu();
        else if (Item->StavDokumentu() != Stav)
            return dsUnknown;
    }
    return Stav;
}

TDokument *TDokumentList::VratDokument(const QString &aBarCode) const
{
    // The first document with an equal barcode wins, so duplicates further on are not reached. An
    // empty aBarCode matches the first document whose barcode is empty, so callers should test for
    // that before asking.
    for (const auto &Item : *this)
        if (Item->BarCode() == aBarCode)
            return Item.get();
    return nullptr;
}

// ---- TSpis

TSpis::TSpis() : FDokumenty(std::make_unique<TDokumentList>())
{
    Init();
}

TSpis::~TSpis() = default;

// Sets a new, unsettled case file that is not in the records service, with no documents. Emptying
// the document list destroys the documents it owns, so pointers taken from it earlier must not be
// used afterwards.
void TSpis::Init()
{
    FMaskaNazvu.clear();
    FLabelPr.clear();
    FVazba = TVazbaSpisu();
    FDbId = -1;
    FTyp.DbId = -1;
    FVecnaSkupina.DbId = -1;
    FStav.Stav = ssNevyrizen;
    FStav.Nazev = QStringLiteral("Nevyřízen");
    FStav.EspisNazev = QStringLiteral("nevyrizen");
    // The id and both names describe the same way of keeping the file and have to change together;
    // the setters each touch just one of them.
    FZpusobVedeni.DbId = 2;
    FZpusobVedeni.Nazev = QStringLiteral("Sběrný arch");
    FZpusobVedeni.EspisNazev = QStringLiteral("SbernyArch");
    FPodaciDenik.Nazev.clear();
    FPodaciDenik.Rok = -1;
    FPodaciDenik.Poradi = -1;
    FZdrojID = cZdrojIDZephro;
    FHodnotaID.clear();
    FInESPIS = false;
    FPocetDokumentuVeSpisu = 0;
    FDatumVytvoreni = cNullDateTime;
    FDatumProvedeni = cNullDateTime;
    FVlastniKdo.clear();
    FVlastniKdoPerID = -1;
    FProvedlKdo.clear();
    FProvedlKdoPerID = -1;
    FDrzeniZephrem = true;
    FAgendoveCislo.clear();
    FZnacka.clear();
    FCisloJednaci.clear();
    FSpisovaZnacka.clear();
    FVyrizeni = TVyrizeni();
    FVyrizeni.Datum = cNullDateTime;
    FDatumUzavreni = cNullDateTime;
    FDatumExtUdalost = cNullDateTime;
    FEspisOdpoved = TEspisOdpoved();
    FDokumenty->Clear();
}

void TSpis::Assign(TSpis *aSpis)
{
    // Running Init ahead of the nil test is what leaves the target initialised for a nil source.
    // It also means that the source must not be this same object.
    Init();
    if (!aSpis)
        return;
    FDbId = aSpis->FDbId;
    FTyp = aSpis->FTyp;
    FVecnaSkupina = aSpis->FVecnaSkupina;
    FStav = aSpis->FStav;
    FZpusobVedeni = aSpis->FZpusobVedeni;
    FPodaciDenik = aSpis->FPodaciDenik;
    FInESPIS = aSpis->FInESPIS;
    FNazev = aSpis->FNazev;
    FPopis = aSpis->FPopis;
    FPoznamka = aSpis->FPoznamka;
    FPocetDokumentuVeSpisu = aSpis->FPocetDokumentuVeSpisu;
    FDatumVytvoreni = aSpis->FDatumVytvoreni;
    FDatumProvedeni = aSpis->FDatumProvedeni;
    FDrzeniZephrem = aSpis->FDrzeniZephrem;
    FZnacka = aSpis->FZnacka;
    FCisloJednaci = aSpis->FCisloJednaci;
    FVyrizeni = aSpis->FVyrizeni;
    FDatumUzavreni = aSpis->FDatumUzavreni;
    FDatumExtUdalost = aSpis->FDatumExtUdalost;
    FEspisOdpoved = aSpis->FEspisOdpoved;

    // Taking over the link can write the file mark and the agenda number through VazbaNastavena,
    // so it has to come before the two marks are copied; in the opposite order an id could replace
    // a mark that was set by hand.
    PrevezmiVazbu(aSpis->FVazba);
    // The marks as the source has them (the link setters above may have copied ids into them).
    FAgendoveCislo = aSpis->FAgendoveCislo;
    FSpisovaZnacka = aSpis->FSpisovaZnacka;
    SetZdrojID(aSpis->FZdrojID);
    SetHodnotaID(aSpis->FHodnotaID);
    // The barcode as the source has it: a source whose ids were never set through their setters
    // has none, and splitting that would lose the source id.
    FBarCode = aSpis->FBarCode;
    // The names are taken from the source through its getters, which may look them up there; this
    // is why aSpis is not const.
    NastavKompletVlastniKdo(aSpis->FVlastniKdoPerID, aSpis->GetVlastniKdo());
    NastavKompletProvedlKdo(aSpis->FProvedlKdoPerID, aSpis->GetProvedlKdo());
    // The list's Assign appends, so it relies on Init having emptied the list above. The documents
    // are deep copies and independent of those in the source.
    FDokumenty->Assign(aSpis->FDokumenty.get());
}

void TSpis::SetOblastModulu(TOblastModulu aOblastModulu)
{
    if (aOblastModulu == FVazba.OblastModulu)
        return;
    FVazba.OblastModulu = aOblastModulu;
    // Clears an id unless its own area is the new one. Switching to omStudium keeps StudiumID and
    // empties PrihlaskaID, ZadostID and the others listed below, so an id set just before the
    // switch survives when it fits the new area.
    const auto Vyprazdni = [aOblastModulu](QString &Id, TOblastModulu Vlastni) {
        if (aOblastModulu != Vlastni)
            Id.clear();
    };
    Vyprazdni(FVazba.PrihlaskaID, omPrihlaska);
    Vyprazdni(FVazba.StudiumID, omStudium);
    Vyprazdni(FVazba.ZahranicniCestaID, omZahranicniCesta);
    Vyprazdni(FVazba.PohledavkaID, omPohledavka);
    Vyprazdni(FVazba.StipendiumZadostID, omStipendiumZadost);
    Vyprazdni(FVazba.ZadostID, omZadost);
    Vyprazdni(FVazba.SmlouvaID, omSmlouva);
    Vyprazdni(FVazba.VynalezID, omVynalez);
    // Both marks go even when the id of the new area was kept, so after a change of area they stay
    // empty until an id is set again or they are filled directly.
    FSpisovaZnacka.clear();
    FAgendoveCislo.clear();
}

// The case file's marks follow some of its ids: the file mark the application, trip, scholarship
// request or request id once taken; the agenda number the study id, whatever the area.
void TSpis::VazbaNastavena(TVazbaPole aPole, bool aNastaveno, const QString &aId)
{
    // For the ids in the first group, (vpZadost, true, "77") makes the file mark 77, while the
    // same call with false leaves the mark as it was. For vpStudium the flag is not consulted:
    // "12" becomes the agenda number either way, and an empty id empties it.
    switch (aPole) {
    case vpPrihlaska:
    case vpZahranicniCesta:
    case vpStipendiumZadost:
    case vpZadost:
        if (aNastaveno)
            FSpisovaZnacka = aId;
        break;
    case vpStudium: FAgendoveCislo = aId; break;
    // The remaining links, such as a contract or an invention, leave both marks untouched.
    default: break;
    }
}

// Works like the document's check, but the required text limited to 100 characters is Nazev
// itself, as a case file has no separate name for the service. The documents inside are not
// checked; each has to be asked on its own.
QString TSpis::JeValidniProESPIS() const
{
    QString R;
    if (FNazev.isEmpty())
        R += QStringLiteral("Není zadána věc spisu!\r\n");
    DokumentKontrolaDelky(R, FNazev, 100, QStringLiteral("Věc spisu \"%1\" nesmí mít více než %2 znaků!"));
    DokumentKontrolaDelky(R, FPopis, 255, QStringLiteral("Popis spisu \"%1\" nesmí mít více než %2 znaků!"));
    DokumentKontrolaDelky(R, FPoznamka, 255, QStringLiteral("Poznámka spisu \"%1\" nesmí mít více než %2 znaků!"));
    return R;
}

QString TSpis::ToString()
{
    TDokumentDump D("SPIS");
    D.Radek("DbId", FDbId);
    D.Vazba(FVazba);
    D.Radek("AgendoveCislo", FAgendoveCislo);
    D.Radek("Znacka", FZnacka);
    D.Radek("HodnotaID", FHodnotaID);
    D.Radek("ZdrojID", FZdrojID);
    D.Radek("ExistujeVeSpisovce", FInESPIS);
    D.Radek("Nazev", FNazev);
    D.Radek("Popis", FPopis);
    D.Radek("Poznamka", FPoznamka);
    // This is the stored number, not the size of the document list, so the two may differ when the
    // documents have not been loaded. The dump does not list the documents.
    D.Radek("PocetDokumentuVeSpisu", FPocetDokumentuVeSpisu);
    D.Datum("DatumVytvoreni", FDatumVytvoreni);
    D.Datum("DatumProvedeni", FDatumProvedeni);
    D.Datum("DatumUzavreni", FDatumUzavreni);
    D.Datum("DatumExtUdalost", FDatumExtUdalost);
    D.Radek("TypDokumentuId", FTyp.DbId);
    D.Radek("TypDokumentuNazev", FTyp.Nazev);
    D.Radek("VecnaSkupinaId", FVecnaSkupina.DbId);
    D.Radek("VecnaSkupinaNazev", FVecnaSkupina.Nazev);
    D.Radek("VecnaSkupinaSkartacniLhuta", FVecnaSkupina.SkartacniLhuta);
    D.Radek("VecnaSkupinaSkartacniZnak", FVecnaSkupina.SkartacniZnak);
    D.Radek("VecnaSkupinaSpisovyZnak", FVecnaSkupina.SpisovyZnak);
    D.Radek("VecnaSkupinaSpisovyPlan", FVecnaSkupina.SpisovyPlan);
    D.Radek("StavSpisuId", int(FStav.Stav));
    D.Radek("StavSpisuNazev", FStav.Nazev);
    D.Radek("StavSpisuEspis", FStav.EspisNazev);
    D.Radek("ZpusobVedeniId", FZpusobVedeni.DbId);
    D.Radek("ZpusobVedeniNazev", FZpusobVedeni.Nazev);
    D.Radek("ZpusobVedeniEspis", FZpusobVedeni.EspisNazev);
    D.Radek("PodaciDenikRok", FPodaciDenik.Rok);
    D.Radek("PodaciDenikPoradi", FPodaciDenik.Poradi);
    D.Radek("VlastniKdo", GetVlastniKdo());
    D.Radek("VlastniKdoPerID", FVlastniKdoPerID);
    D.Radek("ProvedlKdo", GetProvedlKdo());
    D.Radek("ProvedlKdoPerID", FProvedlKdoPerID);
    D.Radek("DrzeniZephrem", FDrzeniZephrem);
    D.Radek("BarCode", FBarCode);
    D.Radek("CisloJednaci", FCisloJednaci);
    D.Radek("SpisovaZnacka", FSpisovaZnacka);
    D.Radek("OdpovedKod", FEspisOdpoved.Kod);
    D.Radek("OdpovedPopis", FEspisOdpoved.Popis);
    return D.R;
}
