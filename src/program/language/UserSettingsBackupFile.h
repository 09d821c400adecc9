#pragma once
// The backup file of a user's stored settings: INI text with one section per settings record,
// named "[module|computer|parameter]", followed by the record's key=value lines. Written as UTF-8
// with a byte-order mark (so that every letter survives); read in that form, as UTF-8 without the
// mark, or as the older files in the ANSI code page.
#include <QString>
#include <QStringList>

#include <vector>

// One record of a backup.
struct TUserSettingsRecord
{
    QString Modul, Pocitac, Parametr;
    // The record's INI text: "[module]", a line break, then its key=value lines, each ended by a
    // line break.
    QString Text;
};

// The backup's entry of one stored record: its text with the first "[module]" (exact case)
// named by the record's whole address.
QString UserSettingsBackupEntry(const QString &Hodnota, const QString &FileName, const QString &Pocitac,
                                const QString &Parametr);
// Writes the entries, each followed by a line break (CR LF), to FileName in one step: an existing
// file is replaced only once the new one is complete. False with Error when it cannot be written.
bool WriteUserSettingsBackup(const QString &FileName, const QStringList &Entries, QString &Error);
// The lines of a backup file; false with Error when it cannot be read or is too large.
bool ReadUserSettingsBackup(const QString &FileName, QStringList &Lines, QString &Error);
// The records of a backup's lines, in file order. A section name without "|" gives an empty
// module and computer and the whole name as parameter; "a|b" an empty computer and parameter b.
std::vector<TUserSettingsRecord> UserSettingsBackupRecords(const QStringList &Lines);
