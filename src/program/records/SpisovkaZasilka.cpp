/*
 * Models one consignment and the list that owns such consignments. A consignment stores its
 * manners as service texts, and the enumeration values are looked up from them on demand, so text
 * and value cannot drift apart. Its direction is not stored either: it is worked out from the two
 * service ids and the two database row ids, and the barcodes, the finders and the document kind
 * rest on that answer. Marking the current dispatch is a separate step in the list, to be run
 * again after ids or members change, since the readers of the mark do not compute it.
 */
#include "program/records/SpisovkaZasilka.h"

#include "program/records/SpisovkaErrors.h"

#include "platform/SysUtils.h"

#include <array>

namespace {

// The position is the numeric value of TZpusobManipulaceEnum, so "Kuryr" at 5 belongs to zmKuryr.
// A word inserted here without the same change in the enumeration shifts the meaning of those
// after it.
const std::array<const char *, 17> cZpusobManipulaceTexty{
    "",           "Posta",           "Osobne",          "VerejnaVyhlaska", "DetasovanaPosta", "Kuryr",
    "DorucovaciSluzba", "ElektronickaPosta", "Fax",     "Telefon",         "UstneDoProtokolu", "EPodatelnaNosic",
    "EPodatelnaWeb", "EPodatelnaMail", "DatovaSchranka", "txt_DORUCENI_EWP", "txt_Orko_DORUCENY"};

// Kept in the order of TZpusobZachazeni, because both conversions go by position alone.
const std::array<const char *, 14> cZpusobZachazeniTexty{
    "",           "BezDoplnkoveSluzby", "Dodejka",         "DodejkaModra",      "DodejkaCervena",
    "Dodejka3D",  "DodejkaModra3D",     "DodejkaCervena3D", "Dodejka10D",        "DodejkaModra10D",
    "DodejkaCervena10D", "Dodejka1M",   "DodejkaModra1M",  "DodejkaCervena1M"};

// Skips position 0, so an empty text ends, like an unknown one, in the fallback 0. The comparison
// is case-sensitive: "Posta" gives 1, "posta" gives 0.
template <std::size_t N>
int ZasilkaTextIndex(const std::array<const char *, N> &Texty, const QString &Text)
{
    for (std::size_t i = 1; i < N; ++i)
        if (Text == QLatin1String(Texty[i]))
            return int(i);
    return 0;
}

void ZasilkaRadek(QString &R, const char *Label, const QString &Value)
{
    R += QString::fromLatin1(Label) + QStringLiteral(" = ") + Value + QStringLiteral(", \r\n");
}

// The model's own faults leave the routine at once.
[[noreturn]] void ZasilkaChyba(const QString &Text)
{
    // The message has to be stored before the raise, because nothing after that call runs.
    SpisovkaLastError = Text;
    RaiseExceptionESpisovkaHard();
    throw ESpisovka(Text); // not reached
}

void ZasilkaAniVypraveniAniDoruceni(const QString &Zdroj, const QString &Hodnota)
{
    ZasilkaChyba(QStringLiteral("Ani vypraveni ani doruceni [zdroj=%1, hodnotaid=%2]").arg(Zdroj, Hodnota));
}

// The value id read as a hexadecimal number; false when it is none.
bool ZasilkaHexCislo(const QString &Text, qint64 &Cislo)
{
    // Sixteen hexadecimal digits fill the 64 bits of the result, so a longer text is refused.
    if (Text.isEmpty() || Text.size() > 16)
        return false;
    // In base 16 the conversion below would also take a "0x" prefix or surrounding spaces, so the
    // characters are checked first.
    for (const QChar C : Text)
        if (!C.isDigit() && !(C.toLower() >= u'a' && C.toLower() <= u'f'))
            return false;
    // isDigit() also accepts decimal digits of other scripts, so the conversion's own verdict
    // still decides.
    bool Ok = false;
    Cislo = static_cast<qint64>(Text.toULongLong(&Ok, 16));
    return Ok;
}

QString ZasilkaBool(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

QString ZpusobManipulaceToStr(TZpusobManipulaceEnum Value)
{
    // A number cast from outside the enumeration would read past the table, hence the bound check.
    const std::size_t i = Value;
    return i < cZpusobManipulaceTexty.size() ? QString::fromLatin1(cZpusobManipulaceTexty[i]) : QString();
}

QString ZpusobZachazeniToStr(TZpusobZachazeni Value)
{
    const std::size_t i = Value;
    return i < cZpusobZachazeniTexty.size() ? QString::fromLatin1(cZpusobZachazeniTexty[i]) : QString();
}

// The file list and the subject must exist before the body runs, because Init() clears both
// through their pointers.
TZasilka::TZasilka() : FSoubory(std::make_unique<TEspisSouborList>()), FSubjekt(std::make_unique<TSubjekt>())
{
    Init();
}

TZasilka::~TZasilka()
{
    FSoubory->Clear();
}

// Afterwards the consignment counts as a delivery: both service ids are empty and neither row id
// is above 0. The owned list and subject are emptied, not replaced, so pointers obtained from
// Soubory() and Subjekt() stay valid when an object is reused.
void TZasilka::Init()
{
    FZpusobManipulace.clear();
    FZpusobZachazeni.clear();
    FDruhZasilky.clear();
    FPostovniSluzba.clear();
    SetZpusobManipulaceAsEnum(zmPosta);
    FZpusobZachazeni = QStringLiteral("BezDoplnkoveSluzby");
    FDruhZasilky = QStringLiteral("ObycejnePsani");
    FVypraveniDbId = -1;
    FDatumVypraveni = cNullDateTime;
    FVypraveniZdrojId.clear();
    FVypraveniHodnotaId.clear();
    FVypravnaKod.clear();
    FVypravnaZkratka.clear();
    FVypraveniPredanoVypravne = false;
    FStavVypraveniId = -1;
    FStavVypraveni.clear();
    FVypraveniDatumVypraveno = cNullDateTime;
    FVypraveniDatumDoruceno = cNullDateTime;
    FVypraveniAktualni = false;
    FDoruceniDbId = -1;
    FDatumDoruceni = cNullDateTime;
    FZasilkaBarcode.clear();
    FStavZasilky.clear();
    FDatovaSchrankaZpravaID.clear();
    FInESPIS = false;
    FSoubory->Clear();
    FSubjekt->Init();
}

// Copies into the existing file list and subject, so pointers to them stay valid. The mark of the
// current dispatch is copied as well. aSrc must not be null, and a field added to the class has to
// be added here and in Init().
void TZasilka::Assign(const TZasilka *aSrc)
{
    FZpusobManipulace = aSrc->FZpusobManipulace;
    FZpusobZachazeni = aSrc->FZpusobZachazeni;
    FDruhZasilky = aSrc->FDruhZasilky;
    FPostovniSluzba = aSrc->FPostovniSluzba;
    FVypraveniDbId = aSrc->FVypraveniDbId;
    FDatumVypraveni = aSrc->FDatumVypraveni;
    FVypraveniZdrojId = aSrc->FVypraveniZdrojId;
    FVypraveniHodnotaId = aSrc->FVypraveniHodnotaId;
    FVypravnaKod = aSrc->FVypravnaKod;
    FVypravnaZkratka = aSrc->FVypravnaZkratka;
    FVypraveniPredanoVypravne = aSrc->FVypraveniPredanoVypravne;
    FStavVypraveniId = aSrc->FStavVypraveniId;
    FStavVypraveni = aSrc->FStavVypraveni;
    FVypraveniDatumVypraveno = aSrc->FVypraveniDatumVypraveno;
    FVypraveniDatumDoruceno = aSrc->FVypraveniDatumDoruceno;
    FVypraveniAktualni = aSrc->FVypraveniAktualni;
    FDoruceniDbId = aSrc->FDoruceniDbId;
    FDatumDoruceni = aSrc->FDatumDoruceni;
    FZasilkaBarcode = aSrc->FZasilkaBarcode;
    FStavZasilky = aSrc->FStavZasilky;
    FDatovaSchrankaZpravaID = aSrc->FDatovaSchrankaZpravaID;
    FInESPIS = aSrc->FInESPIS;
    FSubjekt->Assign(aSrc->FSubjekt.get());
    FSoubory->Assign(aSrc->FSoubory.get());
}

TZpusobManipulaceEnum TZasilka::GetZpusobManipulaceAsEnum() const
{
    return static_cast<TZpusobManipulaceEnum>(ZasilkaTextIndex(cZpusobManipulaceTexty, FZpusobManipulace));
}

void TZasilka::SetZpusobManipulaceAsEnum(TZpusobManipulaceEnum Value)
{
    const std::size_t i = Value;
    // Position 0 is refused although it lies inside the table, because its empty word names no
    // manner.
    if (i == 0 || i >= cZpusobManipulaceTexty.size())
        ZasilkaChyba(QStringLiteral("Internal error - Unknown TZpusobManipulaceEnum!"));
    else
        FZpusobManipulace = QString::fromLatin1(cZpusobManipulaceTexty[i]);
}

TZpusobZachazeni TZasilka::GetZpusobZachazeniAsEnum() const
{
    return static_cast<TZpusobZachazeni>(ZasilkaTextIndex(cZpusobZachazeniTexty, FZpusobZachazeni));
}

void TZasilka::SetZpusobZachazeniAsEnum(TZpusobZachazeni Value)
{
    const std::size_t i = Value;
    if (i == 0 || i >= cZpusobZachazeniTexty.size())
        ZasilkaChyba(QStringLiteral("Internal error - Unknown TZpusobZachazeni!"));
    else
        FZpusobZachazeni = QString::fromLatin1(cZpusobZachazeniTexty[i]);
}

// A row id above 0 settles the answer even when one service id is missing. The answer does not
// exclude JeDoruceni(): with dispatch row 5 and both service ids empty, both methods return true,
// so it matters which one a caller asks first.
bool TZasilka::JeVypraveni() const
{
    const bool Zdroj = !FVypraveniZdrojId.isEmpty();
    const bool Hodnota = !FVypraveniHodnotaId.isEmpty();
    if ((Zdroj && Hodnota) || FVypraveniDbId > 0)
        return true;
    if (Zdroj != Hodnota)
        ZasilkaAniVypraveniAniDoruceni(FVypraveniZdrojId, FVypraveniHodnotaId);
    return false;
}

bool TZasilka::JeDoruceni() const
{
    const bool Zdroj = !FVypraveniZdrojId.isEmpty();
    const bool Hodnota = !FVypraveniHodnotaId.isEmpty();
    // The row is tested before the mismatch, so a consignment with delivery row 7, no dispatch row
    // and just a source id is a delivery here, while JeVypraveni() raises for it.
    if ((!Zdroj && !Hodnota) || FDoruceniDbId > 0)
        return true;
    if (Zdroj != Hodnota)
        ZasilkaAniVypraveniAniDoruceni(FVypraveniZdrojId, FVypraveniHodnotaId);
    return false;
}

// An empty result has two meanings: the consignment is no dispatch, or it is one known by its
// database row alone, with neither service id set yet.
QString TZasilka::GetVypraveniBarcode() const
{
    return JeVypraveni() ? FVypraveniZdrojId + FVypraveniHodnotaId : QString();
}

QString TZasilka::GetDoruceniBarcode() const
{
    return JeDoruceni() ? FZasilkaBarcode : QString();
}

bool TZasilka::ZaslanoPostou() const
{
    // The second word belongs to zmEWP, so such a consignment counts as posted although its
    // enumeration value is not zmPosta.
    return GetZpusobManipulaceAsEnum() == zmPosta || FZpusobManipulace == QLatin1String("txt_DORUCENI_EWP");
}

bool TZasilka::ZaslanoEmailem() const
{
    const TZpusobManipulaceEnum Z = GetZpusobManipulaceAsEnum();
    return Z == zmElektronickaPosta || Z == zmEPodatelnaMail;
}

// Works on the raw texts, because the kind of consignment has no enumeration. The dispatch tables
// pair "txt_Orko_Zprava" with "ElektronickaPosta", so ZaslanoEmailem() is true for such a dispatch
// too.
bool TZasilka::ZaslanoOrkoZpravou() const
{
    return FZpusobManipulace == QLatin1String("txt_ZpravaZephro") || FDruhZasilky == QLatin1String("txt_Orko_Zprava");
}

bool TZasilka::ZaslanoOrkoPortalem() const
{
    return GetZpusobManipulaceAsEnum() == zmPortalOrko;
}

bool TZasilka::ZaslanoDatovouSchrankou() const
{
    return GetZpusobManipulaceAsEnum() == zmDatovaSchranka;
}

bool TZasilka::ZaslanoOsobne() const
{
    return GetZpusobManipulaceAsEnum() == zmOsobne;
}

QString TZasilka::ToString() const
{
    QString R = QStringLiteral("ZASILKA\r\n----\r\n");
    ZasilkaRadek(R, "ZpusobManipulaceAsString", FZpusobManipulace);
    ZasilkaRadek(R, "ZpusobZachazeniAsString", FZpusobZachazeni);
    ZasilkaRadek(R, "PostovniSluzba", FPostovniSluzba);
    ZasilkaRadek(R, "DruhZasilky", FDruhZasilky);
    ZasilkaRadek(R, "VypraveniDbId", QString::number(FVypraveniDbId));
    ZasilkaRadek(R, "VypraveniDatum", DateTimeToStr(FDatumVypraveni));
    ZasilkaRadek(R, "VypraveniZdrojID", FVypraveniZdrojId);
    ZasilkaRadek(R, "VypraveniHodnotaID", FVypraveniHodnotaId);
    ZasilkaRadek(R, "ExistujeVeSpisovce", ZasilkaBool(FInESPIS));
    ZasilkaRadek(R, "VypravnaKod", FVypravnaKod);
    ZasilkaRadek(R, "VypraveniPredanoVypravne", ZasilkaBool(FVypraveniPredanoVypravne));
    ZasilkaRadek(R, "VypraveniDatumVypraveno", DateTimeToStr(FVypraveniDatumVypraveno));
    ZasilkaRadek(R, "VypraveniDatumDorucenoDatum", DateTimeToStr(FVypraveniDatumDoruceno));
    ZasilkaRadek(R, "DoruceniDbId", QString::number(FDoruceniDbId));
    ZasilkaRadek(R, "DoruceniDatum", DateTimeToStr(FDatumDoruceni));
    ZasilkaRadek(R, "ZasilkaBarcode", FZasilkaBarcode);
    ZasilkaRadek(R, "StavZasilky", FStavZasilky);
    ZasilkaRadek(R, "DatovaSchrankaZpravaID", FDatovaSchrankaZpravaID);
    // The files appear as a count; the subject adds its own text after an empty line.
    ZasilkaRadek(R, "PocetSouboru", QString::number(FSoubory->Count()));
    R += QStringLiteral("\r\n");
    R += FSubjekt->ToString();
    return R;
}

// aSrc must be a different list, since this one is emptied before the first copy. As failed copies
// are skipped, the result can be shorter than the source and positions need not correspond.
void TZasilkaList::Assign(const TZasilkaList *aSrc)
{
    Clear();
    for (const auto &Item : *aSrc) {
        try {
            auto Kopie = std::make_unique<TZasilka>();
            Kopie->Assign(Item.get());
            Add(std::move(Kopie));
        } catch (...) {
        }
    }
}

// An ESpisovka from a half-filled id pair passes through to the caller if such an item is met
// before a dispatch is found.
bool TZasilkaList::VypraveniExistuje() const
{
    for (const auto &Item : *this)
        if (Item->JeVypraveni())
            return true;
    return false;
}

bool TZasilkaList::DoruceniExistuje() const
{
    for (const auto &Item : *this)
        if (Item->JeDoruceni())
            return true;
    return false;
}

bool TZasilkaList::AktualniVypraveniExistuje() const
{
    if (!VypraveniExistuje())
        return false;
    for (const auto &Item : *this)
        if (Item->JeVypraveni() && Item->VypraveniAktualni())
            return true;
    return false;
}

// Needs two passes, because the greatest id is known only after the whole list was read. With ids
// "0A", "1F" and "xyz" the numbers are 10 and 31, the third is skipped, and the mark goes to "1F"
// and is cleared on the other two.
void TZasilkaList::VypocitejAktualniVypraveni()
{
    if (!VypraveniExistuje())
        return;
    TZasilka *Nejvetsi = nullptr;
    // Starting below zero lets a dispatch with the id "0" win when it is the sole candidate.
    qint64 Max = -1;
    for (const auto &Item : *this) {
        if (!Item->JeVypraveni())
            continue;
        qint64 Cislo = 0;
        // The strict comparison leaves the mark with the earlier item when two ids are equal.
        if (ZasilkaHexCislo(Item->VypraveniHodnotaID(), Cislo) && Cislo > Max) {
            Max = Cislo;
            Nejvetsi = Item.get();
        }
    }
    // When no id was readable, Nejvetsi is still null and the mark is cleared on the dispatches.
    // Deliveries keep whatever mark they have.
    for (const auto &Item : *this)
        if (Item->JeVypraveni())
            Item->SetVypraveniAktualni(Item.get() == Nejvetsi);
}

// Returns null until a dispatch has been marked. The list keeps ownership of the returned object.
TZasilka *TZasilkaList::VratAktualniVypraveni() const
{
    for (const auto &Item : *this)
        if (Item->JeVypraveni() && Item->VypraveniAktualni())
            return Item.get();
    return nullptr;
}

TZasilka *TZasilkaList::VratPrvniPlatnouZasilku() const
{
    for (const auto &Item : *this) {
        if (Item->JeDoruceni())
            return Item.get();
        if (Item->JeVypraveni() && IntToVypraveniStav(Item->VypraveniStavId()) != vsZruseno)
            return Item.get();
    }
    return nullptr;
}

TZasilka *TZasilkaList::VratZasilku(const QString &aUID) const
{
    // Without this check an empty search text would match the first delivery that has no barcode.
    if (aUID.isEmpty())
        return nullptr;
    for (const auto &Item : *this) {
        if (Item->JeVypraveni()) {
            // A dispatch is found by its two ids joined without a separator, so "ORK" and "1F"
            // answer to "ORK1F"; its ZasilkaBarcode is not consulted.
            if (Item->VypraveniZdrojID() + Item->VypraveniHodnotaID() == aUID)
                return Item.get();
        } else if (Item->JeDoruceni() && Item->ZasilkaBarcode() == aUID) {
            return Item.get();
        }
    }
    return nullptr;
}

TZasilka *TZasilkaList::VratZasilkuPodleParametru(const TZasilka *aZas) const
{
    if (!aZas)
        return nullptr;
    const auto StejneTexty = [aZas](const TZasilka *Z) {
        return Z->ZpusobManipulaceAsString() == aZas->ZpusobManipulaceAsString() &&
               Z->ZpusobZachazeniAsString() == aZas->ZpusobZachazeniAsString() &&
               Z->PostovniSluzba() == aZas->PostovniSluzba() && Z->DruhZasilky() == aZas->DruhZasilky() &&
               Z->DatovaSchrankaZpravaID() == aZas->DatovaSchrankaZpravaID();
    };
    for (const auto &Item : *this) {
        TZasilka *Z = Item.get();
        // A dispatch without a value id can pass JeVypraveni() only through its database row, so
        // this branch finds saved dispatches that still wait for their service id.
        if (aZas->JeVypraveni() && Z->JeVypraveni() && Z->VypraveniHodnotaID().isEmpty()) {
            if (StejneTexty(Z))
                return Z;
        } else if (aZas->JeDoruceni() && Z->JeDoruceni() && Z->GetDoruceniBarcode().isEmpty()) {
            // Deliveries must also agree in the delivery date, compared for exact equality.
            if (StejneTexty(Z) && Z->DoruceniDatum() == aZas->DoruceniDatum())
                return Z;
        }
    }
    return nullptr;
}

// One delivery outweighs any number of dispatches, and an empty list yields ddVlastni.
TDruhDokumentu TZasilkaList::VypocitejDruhDokumentu() const
{
    if (DoruceniExistuje())
        return ddDoruceny;
    if (VypraveniExistuje())
        return ddVlastniSVypravenim;
    return ddVlastni;
}

bool TZasilkaList::VyradVypraveniBezBarcode()
{
    bool Vyrazeno = false;
    // Runs from the end, because a deletion shifts the items behind it, and those have already
    // been checked.
    for (int i = Count() - 1; i >= 0; --i) {
        if (Items(i)->JeVypraveni() && Items(i)->VypraveniHodnotaID().isEmpty()) {
            Delete(i);
            Vyrazeno = true;
        }
    }
    return Vyrazeno;
}
