/*
 * Turns stored settings records into one INI-style text file and back. For writing, the computer
 * and the parameter are put into each record's section header, and the entries are joined, encoded
 * and saved as a whole. For reading, the file is decoded into lines, an INI parser names the
 * sections, and each name is split at its bars to get the address back. Both directions rely on
 * the same header form, so it has to be changed in both together.
 */
#include "program/language/UserSettingsBackupFile.h"

#include "program/startup/uDef.h"

#include "platform/CodePage.h"
#include "platform/IniFiles.h"
#include "platform/SaveFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// A backup holds text settings only; a larger file is not one.
constexpr qint64 cMaxBackupSize = 64 * 1024 * 1024;

const QByteArray cBom = QByteArrayLiteral("\xEF\xBB\xBF");

// The text before the first "|" and the text after it; without one, nothing and the whole text.
void SplitAtBar(const QString &Text, QString &Before, QString &After)
{
    // Only the first bar splits: "a|b|c" gives "a" and "b|c".
    const qsizetype Bar = Text.indexOf(u'|');
    Before = Bar < 0 ? QString() : Text.left(Bar);
    After = Bar < 0 ? Text : Text.mid(Bar + 1);
}

} // namespace

QString UserSettingsBackupEntry(const QString &Hodnota, const QString &FileName, const QString &Pocitac,
                                const QString &Parametr)
{
    QString Entry = Hodnota;
    const QString Header = u'[' + FileName + u']';
    const qsizetype At = Entry.indexOf(Header, 0, Qt::CaseSensitive);
    // With "Mod", "PC1" and "p" the header "[Mod]" becomes "[Mod|PC1|p]"; text without the header
    // comes back unchanged.
    if (At >= 0)
        Entry.replace(At, Header.size(), u'[' + FileName + u'|' + Pocitac + u'|' + Parametr + u']');
    return Entry;
}

bool WriteUserSettingsBackup(const QString &FileName, const QStringList &Entries, QString &Error)
{
    QString Text;
    for (const QString &Entry : Entries)
        Text += Entry + QStringLiteral("\r\n");
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly)) {
        Error = File.errorString();
        return false;
    }
    const QByteArray Data = cBom + Text.toUtf8();
    // A short write counts as a failure too. The error text is taken before the cancel, so it
    // tells the first cause.
    if (File.write(Data) != Data.size() || !CommitSaveFile(File)) {
        Error = File.errorString();
        File.cancelWriting();
        return false;
    }
    return true;
}

bool ReadUserSettingsBackup(const QString &FileName, QStringList &Lines, QString &Error)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly)) {
        Error = File.errorString();
        return false;
    }
    // Checked before reading, so that a huge file is never loaded into memory.
    if (File.size() > cMaxBackupSize) {
        Error = TrA(QStringLiteral("Soubor je pro zálohu uživatelského nastavení příliš velký."));
        return false;
    }
    QByteArray Data = File.readAll();
    // readAll returns what it got even when reading broke off; only the error state tells.
    if (File.error() != QFileDevice::NoError) {
        Error = File.errorString();
        return false;
    }
    QString Text;
    if (Data.startsWith(cBom)) {
        Text = QString::fromUtf8(Data.mid(cBom.size()));
    } else {
        // Older backups are in the ANSI code page; text that is valid UTF-8 was written as such.
        QStringDecoder Utf8(QStringDecoder::Utf8);
        Text = Utf8.decode(Data);
        if (Utf8.hasError())
            Text = FromAnsi(Data);
    }
    // Pairs go first, or each CR LF would turn into two breaks.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Text.replace(u'\r', u'\n');
    Lines = Text.split(u'\n');
    if (!Lines.isEmpty() && Lines.last().isEmpty())
        Lines.removeLast();
    return true;
}

std::vector<TUserSettingsRecord> UserSettingsBackupRecords(const QStringList &Lines)
{
    TMemIniFile Ini;
    Ini.SetStrings(Lines);
    // The image's lines again, section by section (its own parser decides what a section is).
    std::vector<TUserSettingsRecord> Records;
    QStringList Body;
    // Finishes the latest record by rebuilding its text under the plain module name. It runs at
    // each new header and once after the loop for the last record.
    auto Close = [&] {
        if (Records.empty())
            return;
        QString Text = u'[' + Records.back().Modul + QStringLiteral("]\r\n");
        for (const QString &Line : Body)
            Text += Line + QStringLiteral("\r\n");
        Records.back().Text = Text;
        Body.clear();
    };
    const QStringList Sections = Ini.ReadSections();
    qsizetype Next = 0;
    for (const QString &Line : Ini.GetStrings()) {
        // A line is a header only if it equals the next name the parser reported; other bracketed
        // lines stay in the body.
        if (Next < Sections.size() && Line == u'[' + Sections[Next] + u']') {
            Close();
            const QString &Name = Sections[Next++];
            TUserSettingsRecord R;
            QString Rest;
            SplitAtBar(Name, R.Modul, Rest);
            SplitAtBar(Rest, R.Pocitac, R.Parametr);
            Records.push_back(R);
        } else if (!Line.isEmpty()) {
            Body << Line;
        }
    }
    Close();
    return Records;
}
