#pragma once
// The signature book: a file kept in the server's file store together with its database record,
// and the record that a stored file was signed.
#include <QString>

#include <cstdint>

class TStream;

// The file's user-visible name / its name in the file store; empty on any failure (not reported).
QString VratNazevPodleSouborFsId(std::int32_t aSouborFsId);
QString VratFsNazevPodleSouborFsId(std::int32_t aSouborFsId);
// Stores a new file (aSouborFsId -1) or a new content of a stored one; the file-store id, or -1.
// The server transaction stays open unless aDoCommit.
std::int32_t FS_NahrejSoubor(TStream *aStream, const QString &aSouborNazev, std::int32_t aSouborFsId, bool aDoCommit);
// Records the signature of a stored file and replaces its content with the signed one; ends the
// transaction itself (commit on success, roll-back otherwise).
bool FS_AktualizujPodepsanySoubor(TStream *aStream, std::int32_t aSouborFsId, const QString &aCertName,
                                  std::int32_t &aSouborFsPodpisId, std::int32_t aGrPodpisId, std::int32_t aPodepsalPerId);
// The MIME type of a file name; never empty.
QString GetFileMimeType(const QString &aFileName);

inline const QString cNepodariloSeUlozitZaznamOSouboruDoDatabaze =
    QStringLiteral("Nepodařilo se uložit záznam o souboru \"%s\" do databáze!");
inline const QString cNepodariloSeUlozitSouborDoSouborovehoSystemu =
    QStringLiteral("Nepodařilo se uložit soubor \"%s\" do souborového systému!");
inline const QString cNepodariloSeUlozitZmenySouboruDoDatabaze =
    QStringLiteral("Nepodařilo se uložit změny souboru \"%d\" do databáze!");
inline const QString cNepodariloSeUlozitZmenySouboruDoSouborovehoSystemu =
    QStringLiteral("Nepodařilo se uložit změny souboru \"%d\" do souborového systému!");
