/*
 * Holds one file of a document in memory and fills it from a disk path, a stream, Base64 text, raw
 * bytes or the file store. Loads that bring a file name meet in LoadBytes, which sets name and
 * MIME type with the content; the Base64 and raw loads replace the content alone, so the name has
 * to be set separately. The performer's name is looked up on first use and cached beside the id.
 * The list copies files as new objects and finds them by barcode, by name or as the body.
 */
#include "program/records/SpisovkaSoubor.h"

#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <QFileInfo>

#include <optional>

QString GetMimeTypeEx(const QString &aFileName)
{
    // "a.tar.gz" gives ".gz" and, after the dots are removed, "gz"; "readme" has no dot and gives
    // an empty extension.
    const qsizetype Tecka = aFileName.lastIndexOf(u'.');
    QString Pripona = Tecka >= 0 ? aFileName.mid(Tecka) : QString();
    Pripona.remove(u'.');
    return GetMimeType(Pripona);
}

// The stream has to exist before Init, which clears it. Later loads refill this same stream, so
// the pointer from Stream() holds as long as the object does.
TEspisSoubor::TEspisSoubor() : FStream(std::make_unique<TMemoryStream>())
{
    Init(-1);
}

// Defined here because the header only forward-declares TMemoryStream, and the unique_ptr needs
// the complete type to delete it.
TEspisSoubor::~TEspisSoubor() = default;

// A fresh file counts as a PDF body with no content; -1 stands for an id not yet known. The
// file-store name stays empty, so the next SetNazev gives one.
void TEspisSoubor::Init(int ASouborDbId)
{
    FFsDbId = ASouborDbId;
    FPrilohaDbId = -1;
    FPodepisujiciId = -1;
    FZdrojID = QStringLiteral("orkzep");
    FHodnotaID.clear();
    FInESPIS = false;
    FVazbaInESPIS = false;
    FTiskovaSestavaID.clear();
    FTypPrilohy = tpMain;
    FMimeType = cPdfMimeType;
    FNazev = QStringLiteral("priloha.pdf");
    FPopis.clear();
    FStream->Clear();
    FPocetListu = 0;
    FFSNazev.clear();
    FProvedlKdo.clear();
    FProvedlKdoPerID = -1;
    FEspisOdpoved = TEspisOdpoved();
}

// aSoubor must be another object, since the stream is cleared before the source is read.
void TEspisSoubor::Assign(const TEspisSoubor *aSoubor)
{
    FFsDbId = aSoubor->FFsDbId;
    FPrilohaDbId = aSoubor->FPrilohaDbId;
    FPodepisujiciId = aSoubor->FPodepisujiciId;
    FHodnotaID = aSoubor->FHodnotaID;
    FZdrojID = aSoubor->FZdrojID;
    FTiskovaSestavaID = aSoubor->FTiskovaSestavaID;
    FTypPrilohy = aSoubor->FTypPrilohy;
    FMimeType = aSoubor->FMimeType;
    FNazev = aSoubor->FNazev;
    FPopis = aSoubor->FPopis;
    FPocetListu = aSoubor->FPocetListu;
    FStream->Clear();
    // An empty source skips the load and so keeps the MIME type copied above instead of one
    // derived from the name.
    if (aSoubor->Velikost() > 0)
        LoadFromStream(aSoubor->FStream.get(), aSoubor->FNazev);
    // Must follow the load, which gives the copy a new file-store name of its own.
    FFSNazev = aSoubor->FFSNazev;
    FEspisOdpoved = aSoubor->FEspisOdpoved;
    // The getter may look up the performer and cache name and id in the source, hence the
    // const_cast; it runs before the id is copied so that an id found just now is taken over too.
    FProvedlKdo = const_cast<TEspisSoubor *>(aSoubor)->GetProvedlKdo();
    FProvedlKdoPerID = aSoubor->FProvedlKdoPerID;
}

void TEspisSoubor::LoadBytes(const QByteArray &Data, const QString &AFileName, bool NewNazevFS)
{
    FNazev = AFileName;
    FMimeType = GetMimeTypeEx(AFileName);
    StrToStream(Data, FStream.get());
    if (NewNazevFS)
        FFSNazev = SouborFsVratNazev();
}

void TEspisSoubor::LoadFromFile(const QString &APath)
{
    // A folder is turned away like a missing path, and the earlier name and content stay.
    if (!QFileInfo(APath).isFile())
        return;
    TMemoryStream Obsah;
    Obsah.LoadFromFile(APath);
    LoadBytes(StreamToStr(&Obsah), ExtractFileName(APath), true);
}

void TEspisSoubor::LoadFromStream(TMemoryStream *AStream, const QString &AFileName)
{
    // The cast picks the TStream overload; without it the method would call itself without end.
    LoadFromStream(static_cast<TStream *>(AStream), AFileName);
}

void TEspisSoubor::LoadFromStream(TStream *AStream, const QString &AFileName)
{
    LoadBytes(StreamToStr(AStream), AFileName, true);
}

bool TEspisSoubor::LoadFromStreamEx(TMemoryStream *AStream, const QString &AFileName)
{
    LoadBytes(StreamToStr(AStream), AFileName, false);
    return true;
}

namespace {

// The Base64 text without its line breaks and blanks, or nothing when the rest is not whole
// Base64: a character outside the alphabet, a length that is no multiple of four, or padding
// anywhere but at the end.
std::optional<QByteArray> CistyBase64(const QByteArray &aData)
{
    // "QUJD", a line break and "RA==" become "QUJDRA==": eight characters, two of them padding, so
    // the loop below checks the first six.
    QByteArray r;
    r.reserve(aData.size());
    for (const char c : aData)
        if (c != '\r' && c != '\n' && c != ' ')
            r.append(c);
    if (r.size() % 4 != 0)
        return std::nullopt;
    const qsizetype pad = r.endsWith("==") ? 2 : r.endsWith('=') ? 1 : 0;
    // Only the final padding is left out of the check, so "QQ==QUJD" fails at its first '='.
    for (qsizetype i = 0; i < r.size() - pad; ++i) {
        const char c = r.at(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return std::nullopt;
    }
    return r;
}

} // namespace

void TEspisSoubor::LoadFromBase64(const QByteArray &ABase64Data)
{
    if (ABase64Data.isEmpty())
        return;
    // A damaged text never becomes part of the content: the file is refused whole.
    const std::optional<QByteArray> cisty = CistyBase64(ABase64Data);
    // Checked before the stream is touched, so a refused text leaves the earlier content in place.
    // The same message goes to SpisovkaLastError and into the exception.
    if (!cisty) {
        SpisovkaLastError = QStringLiteral("Obsah souboru \"%1\" není platně zakódován (Base64), soubor nebyl načten.")
                                .arg(FNazev);
        throw ESpisovka(SpisovkaLastError);
    }
    // fromBase64 by default skips characters it does not know, so damage has to be found before
    // this call.
    StrToStream(QByteArray::fromBase64(*cisty), FStream.get());
}

void TEspisSoubor::LoadFromRawByteString(const QByteArray &AData)
{
    if (AData.isEmpty())
        return;
    StrToStream(AData, FStream.get());
}

// With no store id or a failed query nothing in the object changes; when only the final read
// fails, the names are already those from the database.
bool TEspisSoubor::NactiSouborZFS()
{
    if (FFsDbId == -1)
        return false;
    TSpisovkaDm Q;
    if (!FastQueryOpen(Q.dm, QStringLiteral("Zephro_Espis_FS_Soubor_2"), qaViewDetail,
                       {Variant("SOUBOR_FS_ID"), Variant(FFsDbId)}))
        return false;
    // Set before SetNazev, which makes up a new file-store name only when this one is empty.
    FFSNazev = GetStrField(Q.dm, QStringLiteral("nazev_souboru_fs"), QString());
    SetNazev(GetStrField(Q.dm, QStringLiteral("nazev_souboru"), QString()));
    return SouborFsFastReadFilePP(FFsDbId, FFSNazev, FStream.get());
}

void TEspisSoubor::SetNazev(const QString &ANazev)
{
    FNazev = ANazev;
    // A later rename keeps the file-store name, so the two names can differ.
    if (FFSNazev.isEmpty())
        FFSNazev = SouborFsVratNazev();
    FMimeType = GetMimeTypeEx(ANazev);
}

// The name is looked up from the id and kept; while the lookup gives an empty name, each call asks
// again. With id -1 the name found is turned back into an id, so both fields match afterwards.
QString TEspisSoubor::GetProvedlKdo()
{
    if (FProvedlKdo.isEmpty()) {
        FProvedlKdo = PerIDToEspisUser(FProvedlKdoPerID);
        if (FProvedlKdoPerID == -1)
            FProvedlKdoPerID = EspisUserToPerID(FProvedlKdo);
    }
    return FProvedlKdo;
}

void TEspisSoubor::SetProvedlKdoPerID(int APerID)
{
    // The same id keeps the cached name; a new one drops it so that the next GetProvedlKdo looks
    // it up again.
    if (APerID == FProvedlKdoPerID)
        return;
    FProvedlKdoPerID = APerID;
    FProvedlKdo.clear();
}

std::int64_t TEspisSoubor::Velikost() const
{
    return FStream->Size();
}

QByteArray TEspisSoubor::ObsahSouboru() const
{
    return StreamToStr(FStream.get());
}

QString TEspisSoubor::Hash() const
{
    if (FStream->Size() == 0)
        return QString();
    const qint64 Pozice = FStream->Position();
    const QString H = SouborFsVratHash(FStream.get());
    // Puts the position back, so hashing does not disturb a caller who is partway through the
    // stream.
    FStream->SetPosition(Pozice);
    return H;
}

void TEspisSouborList::Assign(const TEspisSouborList *aSrc)
{
    Clear();
    for (const auto &Item : *aSrc) {
        try {
            // The unique_ptr owns the copy until Add takes it, so a copy that fails halfway is
            // freed.
            auto Kopie = std::make_unique<TEspisSoubor>();
            Kopie->Assign(Item.get());
            Add(std::move(Kopie));
        } catch (...) {
        }
    }
}

// The first match, still owned by the list, or null. Files without a HodnotaID have just their
// source id as barcode, so several can share one.
TEspisSoubor *TEspisSouborList::VratSoubor(const QString &aBarcode) const
{
    for (const auto &Item : *this)
        if (Item->Barcode() == aBarcode)
            return Item.get();
    return nullptr;
}

bool TEspisSouborList::ExistujeSoubor(const QString &aNazev, TTypPrilohy aTyp) const
{
    for (const auto &Item : *this)
        if (Item->Nazev() == aNazev && (aTyp == tpUnknown || Item->TypPrilohy() == aTyp))
            return true;
    return false;
}

// A list with no body at all is valid too; only a second tpMain file brings the message.
QString TEspisSouborList::JeValidniProESPIS() const
{
    int Tel = 0;
    for (const auto &Item : *this)
        if (Item->TypPrilohy() == tpMain)
            ++Tel;
    return Tel > 1 ? QStringLiteral("Seznam souborů obsahuje více než jedno tělo!") : QString();
}

bool TEspisSouborList::ObsahujeTeloDokumentu() const
{
    return VratTeloDokumentu() != nullptr;
}

TEspisSoubor *TEspisSouborList::VratTeloDokumentu() const
{
    for (const auto &Item : *this)
        if (Item->TypPrilohy() == tpMain)
            return Item.get();
    return nullptr;
}
