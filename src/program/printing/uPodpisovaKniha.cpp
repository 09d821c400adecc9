/*
 * Stores file content and its database record together, and records signatures of stored files.
 * FS_NahrejSoubor hashes the stream, inserts or updates the record, and writes the content last,
 * so a refused record never reaches the file store. FS_AktualizujPodepsanySoubor adds the
 * signature record and then calls it with aDoCommit false, which puts both changes into one
 * transaction that it ends itself. The two lookup functions supply the names these steps need, and
 * their empty result on failure stops the step that uses it.
 */
#include "program/printing/uPodpisovaKniha.h"

#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/messaging/ZpZephro.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

namespace {

// Passes an optional id as a query parameter: a negative one becomes an empty string, while 0 and
// above are sent as digits, so -1 gives "" and 7 gives "7".
QString IntProDb(std::int32_t Value)
{
    return Value < 0 ? QString() : QString::number(Value);
}

} // namespace

QString VratNazevPodleSouborFsId(std::int32_t aSouborFsId)
{
    return GetQueryValueS(QStringLiteral("PodpisovaKniha_NazevPodleSouborFsId"), qaViewDetail,
                          {Variant("SOUBOR_FS_ID"), Variant(aSouborFsId)}, QString(), false);
}

// FS_NahrejSoubor writes changed content under this name, so an empty result there ends in
// failure.
QString VratFsNazevPodleSouborFsId(std::int32_t aSouborFsId)
{
    return GetQueryValueS(QStringLiteral("PodpisovaKniha_FsNazevPodleSouborFsId"), qaViewDetail,
                          {Variant("SOUBOR_FS_ID"), Variant(aSouborFsId)}, QString(), false);
}

std::int32_t FS_NahrejSoubor(TStream *aStream, const QString &aSouborNazev, std::int32_t aSouborFsId, bool aDoCommit)
{
    std::int32_t Result = -1;
    QString sChyba;
    // These refusals come before Close exists, so neither a commit nor a roll-back happens here,
    // even with aDoCommit true. The name needs an extension.
    if (!aStream || aStream->GetSize() <= 0 || ExtractFileExt(aSouborNazev).isEmpty())
        return -1;
    // Ends the transaction on every way out of the function below this point, exceptions included.
    // An empty Chyba means commit, so each failing path must fill sChyba before it leaves. It
    // holds a reference, so sChyba has to be declared before it.
    struct TClose
    {
        bool DoCommit;
        QString &Chyba;
        ~TClose()
        {
            if (!DoCommit)
                return;
            if (Chyba.isEmpty())
                Commit();
            else
                RollBack();
        }
    } Close{aDoCommit, sChyba};
    try {
        const QString Hash = SouborFsVratHash(aStream);
        const QString Mime = GetFileMimeType(aSouborNazev);
        const qint64 Size = aStream->GetSize();
        // Only -1 creates a file; any other id, 0 included, takes the update branch.
        if (aSouborFsId == -1) {
            const QString FsName = SouborFsVratNazev();
            int NewId = -999;
            const int Rows = FastQueryExecWithLastID(
                QStringLiteral("PodpisovaKniha_FS_Soubor_1"), qaCreate, NewId,
                {Variant("HASH_SOUBORU"), Variant(Hash), Variant("VELIKOST_SOUBORU"), Variant(static_cast<qint64>(Size)),
                 Variant("NAZEV_SOUBORU"), Variant(aSouborNazev), Variant("NAZEV_SOUBORU_FS"), Variant(FsName),
                 Variant("MIME_TYPE"), Variant(Mime), Variant("XXXUID"), Variant(QString()),
                 Variant("TISKOVA_SESTAVA_ID"), Variant(QString()), Variant("PODEPISUJICI_ID"), Variant(QString())},
                QString(), false, true);
            // NewId starts at -999, so an insert that supplies no id is caught even when the row
            // count looks normal.
            if (Rows == -999 || NewId == -999) {
                sChyba = TrG(cNepodariloSeUlozitZaznamOSouboruDoDatabaze, {aSouborNazev});
                return -1;
            }
            // Hashing may have moved the position, and the write has to cover the content from its
            // first byte.
            aStream->SetPosition(0);
            if (!SouborFsFastWriteFilePP(NewId, FsName, aStream)) {
                sChyba = TrG(cNepodariloSeUlozitSouborDoSouborovehoSystemu, {aSouborNazev});
                return -1;
            }
            Result = NewId;
        } else {
            const QString FsName = VratFsNazevPodleSouborFsId(aSouborFsId);
            const int Rows = FastQueryExec(
                QStringLiteral("PodpisovaKniha_FS_Soubor_1"), qaModify,
                {Variant("NAZEV_SOUBORU"), Variant(aSouborNazev), Variant("HASH_SOUBORU"), Variant(Hash),
                 Variant("MIME_TYPE"), Variant(Mime), Variant("VELIKOST_SOUBORU"), Variant(static_cast<qint64>(Size)),
                 Variant("SOUBOR_FS_ID"), Variant(aSouborFsId), Variant("XXXUID"), Variant(QString())},
                QString(), false, true);
            // Exactly one record must change; 0 rows, as for an unknown id, stops before the
            // stored content is touched.
            if (Rows != 1) {
                sChyba = TrG(cNepodariloSeUlozitZmenySouboruDoDatabaze, {QString::number(aSouborFsId)});
                return -1;
            }
            aStream->SetPosition(0);
            // The name lookup does not report its failure, so the empty name is caught here; the
            // record is already updated by now and the roll-back has to undo it.
            if (FsName.isEmpty() || !SouborFsFastWriteFilePP(aSouborFsId, FsName, aStream)) {
                sChyba = TrG(cNepodariloSeUlozitZmenySouboruDoSouborovehoSystemu, {QString::number(aSouborFsId)});
                return -1;
            }
            Result = aSouborFsId;
        }
    } catch (...) {
        // Without a text here the destructor of Close would commit the half-done work while the
        // exception leaves the function.
        if (sChyba.isEmpty())
            sChyba = QStringLiteral("exception");
        throw;
    }
    return Result;
}

bool FS_AktualizujPodepsanySoubor(TStream *aStream, std::int32_t aSouborFsId, const QString &aCertName,
                                  std::int32_t &aSouborFsPodpisId, std::int32_t aGrPodpisId, std::int32_t aPodepsalPerId)
{
    // Returns without touching the transaction; past this check, each path ends in a commit or a
    // roll-back.
    if (aSouborFsId <= 0)
        return false;
    bool Ok = false;
    try {
        int NewId = -999;
        const int Rows = FastQueryExecWithLastID(
            QStringLiteral("PodpisovaKniha_Soubor_PridatPodpis2"), qaCreate, NewId,
            {Variant("CERTNAME"), Variant(aCertName), Variant("SOUBOR_FS_ID"), Variant(aSouborFsId),
             Variant("GR_PODPIS_ID"), Variant(IntProDb(aGrPodpisId)), Variant("PODEPSAL_PER_ID"),
             Variant(IntProDb(aPodepsalPerId)), Variant("CASOVE_RAZITKO"), Variant(1), Variant("XXXUID"), Variant(0)},
            QString(), false, true);
        if (Rows == 1) {
            const QString Nazev = VratNazevPodleSouborFsId(aSouborFsId);
            // With aDoCommit false the signature record and the new content stay in one
            // transaction. If the name lookup failed, the empty name has no extension, so the call
            // returns -1 and the signature record is rolled back too.
            if (FS_NahrejSoubor(aStream, Nazev, aSouborFsId, false) == aSouborFsId) {
                // The caller's variable changes only when both steps succeeded.
                aSouborFsPodpisId = NewId;
                Ok = true;
            }
        }
    } catch (...) {
        RollBack();
        throw;
    }
    if (Ok)
        Commit();
    else
        RollBack();
    return Ok;
}

QString GetFileMimeType(const QString &aFileName)
{
    // Lower case without the dot is the form the table below uses: "Report.PDF" gives "pdf".
    const QString Ext = ExtractFileExt(aFileName).remove(u'.').toLower();
    const QString Shared = GetMimeType(Ext);
    if (!Shared.isEmpty())
        return Shared;
    static const std::pair<const char *, const char *> Table[] = {
        {"doc", "application/msword"}, {"docx", "application/msword"}, {"xls", "application/x-excel"},
        {"xlsx", "application/x-excel"}, {"txt", "text/plain"}, {"html", "text/html"}, {"htm", "text/html"},
        {"zip", "multipart/x-zip"}, {"rar", "multipart/x-rar"}, {"pdf", "application/pdf"}, {"gif", "image/gif"},
        {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"}, {"png", "image/png"}, {"tiff", "image/tiff"},
        {"bmp", "image/x-windows-bmp"}, {"avi", "video/avi"}, {"mpeg", "video/mpeg"}, {"mpg", "video/mpeg"},
        {"wmv", "video/x-ms-wmv"},
    };
    for (const auto &[e, m] : Table)
        if (Ext == QLatin1String(e))
            return QString::fromLatin1(m);
    // An extension found in neither place still yields a type, "xyz" giving "application/xyz"; a
    // name without one gives "application/".
    return QStringLiteral("application/") + Ext;
}
