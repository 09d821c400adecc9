#pragma once
// A file of a records document (its body, an enclosure, a signature or metadata) with its
// content, and the owning file list with its finders.
#include "program/records/SpisovkaObjectList.h"
#include "program/records/SpisovkaRecords.h"
#include "program/records/SpisovkaTypes.h"

#include "platform/Component.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class TStream;
class TMemoryStream;

inline const QString cPdfMimeType = QStringLiteral("application/pdf");

// The MIME type of a file name by its last extension (dots removed); a name without one asks for
// the empty extension.
QString GetMimeTypeEx(const QString &aFileName);

class TEspisSoubor : public TObject
{
    ZP_CLASSNAME(TEspisSoubor)
public:
    TEspisSoubor();
    ~TEspisSoubor() override;

    void Init(int ASouborDbId);
    // Copies the identity, kind, names and content (the MIME type derived again from the name)
    // and the handler; not the two records-service flags.
    void Assign(const TEspisSoubor *aSoubor);

    // A missing file changes nothing; an unreadable one raises the stream error.
    void LoadFromFile(const QString &APath);
    void LoadFromStream(TMemoryStream *AStream, const QString &AFileName);
    void LoadFromStream(TStream *AStream, const QString &AFileName);
    // As LoadFromStream, but the file-store name stays.
    bool LoadFromStreamEx(TMemoryStream *AStream, const QString &AFileName);
    void LoadFromBase64(const QByteArray &ABase64Data);
    void LoadFromRawByteString(const QByteArray &AData);
    // Reads the content from the file store by FsDbId.
    bool NactiSouborZFS();

    // The name shown to users; gives a file-store name when there is none and the MIME type.
    void SetNazev(const QString &ANazev);

    QString GetProvedlKdo();
    void SetProvedlKdoPerID(int APerID);

    int FsDbId() const { return FFsDbId; }
    void SetFsDbId(int Value) { FFsDbId = Value; }
    int PrilohaDbId() const { return FPrilohaDbId; }
    void SetPrilohaDbId(int Value) { FPrilohaDbId = Value; }
    int PodepisujiciId() const { return FPodepisujiciId; }
    void SetPodepisujiciId(int Value) { FPodepisujiciId = Value; }
    const QString &ZdrojID() const { return FZdrojID; }
    void SetZdrojID(const QString &Value) { FZdrojID = Value; }
    const QString &HodnotaID() const { return FHodnotaID; }
    void SetHodnotaID(const QString &Value) { FHodnotaID = Value; }
    bool ExistujeVeSpisovce() const { return FInESPIS; }
    void SetExistujeVeSpisovce(bool Value) { FInESPIS = Value; }
    bool VazbaExistujeVeSpisovce() const { return FVazbaInESPIS; }
    void SetVazbaExistujeVeSpisovce(bool Value) { FVazbaInESPIS = Value; }
    const QString &TiskovaSestavaID() const { return FTiskovaSestavaID; }
    void SetTiskovaSestavaID(const QString &Value) { FTiskovaSestavaID = Value; }
    TTypPrilohy TypPrilohy() const { return FTypPrilohy; }
    void SetTypPrilohy(TTypPrilohy Value) { FTypPrilohy = Value; }
    const QString &MimeType() const { return FMimeType; }
    void SetMimeType(const QString &Value) { FMimeType = Value; }
    const QString &Nazev() const { return FNazev; }
    const QString &Popis() const { return FPopis; }
    void SetPopis(const QString &Value) { FPopis = Value; }
    TMemoryStream *Stream() const { return FStream.get(); }
    int PocetListu() const { return FPocetListu; }
    void SetPocetListu(int Value) { FPocetListu = Value; }
    const QString &NazevFS() const { return FFSNazev; }
    void SetNazevFS(const QString &Value) { FFSNazev = Value; }
    QString ProvedlKdo() { return GetProvedlKdo(); }
    int ProvedlKdoPerID() const { return FProvedlKdoPerID; }
    const QString &OdpovedKod() const { return FEspisOdpoved.Kod; }
    void SetOdpovedKod(const QString &Value) { FEspisOdpoved.Kod = Value; }
    const QString &OdpovedPopis() const { return FEspisOdpoved.Popis; }
    void SetOdpovedPopis(const QString &Value) { FEspisOdpoved.Popis = Value; }

    QString Barcode() const { return FZdrojID + FHodnotaID; }
    std::int64_t Velikost() const;
    QByteArray ObsahSouboru() const;
    // MD5 of the content in Base64; empty for no content.
    QString Hash() const;

private:
    void LoadBytes(const QByteArray &Data, const QString &AFileName, bool NewNazevFS);

    int FFsDbId = -1;
    int FPrilohaDbId = -1;
    int FPodepisujiciId = -1;
    QString FZdrojID;
    QString FHodnotaID;
    bool FInESPIS = false;
    bool FVazbaInESPIS = false;
    QString FTiskovaSestavaID;
    TTypPrilohy FTypPrilohy = tpMain;
    QString FMimeType;
    QString FNazev;
    QString FPopis;
    std::unique_ptr<TMemoryStream> FStream;
    int FPocetListu = 0;
    QString FFSNazev;
    QString FProvedlKdo;
    int FProvedlKdoPerID = -1;
    TEspisOdpoved FEspisOdpoved;
};

class TEspisSouborList : public TSpisovkaObjectList<TEspisSoubor>
{
public:
    // Empties the list, then copies each file of aSrc; a copy that fails is dropped.
    void Assign(const TEspisSouborList *aSrc);
    TEspisSoubor *VratSoubor(const QString &aBarcode) const;
    // By name; by kind too unless aTyp is tpUnknown.
    bool ExistujeSoubor(const QString &aNazev, TTypPrilohy aTyp) const;
    // Empty, or the message that the list holds more than one body.
    QString JeValidniProESPIS() const;
    bool ObsahujeTeloDokumentu() const;
    TEspisSoubor *VratTeloDokumentu() const;
};
