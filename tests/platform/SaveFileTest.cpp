// Files written whole or not at all when the disk fills up while the last buffered bytes are
// written (a file-size limit stands in for the full disk): the writer reports the failure with the
// system's reason, the file keeps what it had and nothing is left beside it.
#include "platform/SaveFile.h"
#include "platform/Exceptions.h"
#include "platform/StringList.h"
#include "platform/Streams.h"

#include "fixtures/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <functional>

namespace {

QByteArray ReadAll(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray("<missing>");
}

// Each writer puts Size bytes into the file; false (or an exception) when it failed, with the
// reason in Error.
struct TWriter
{
    const char *Name;
    std::function<bool(const QString &, qint64, QString &)> Write;
};

const TWriter cWriters[] = {
    {"QSaveFile through CommitSaveFile",
     [](const QString &FileName, qint64 Size, QString &Error) {
         QSaveFile F(FileName);
         if (!F.open(QIODevice::WriteOnly))
             return false;
         F.write(QByteArray(Size, 'x'));
         const bool Ok = CommitSaveFile(F);
         Error = F.errorString();
         return Ok;
     }},
    {"TStrings::SaveToFile",
     [](const QString &FileName, qint64 Size, QString &Error) {
         TStringList L;
         L.SetText(QString(Size - 2, u'x'));
         try {
             L.SaveToFile(FileName);
         } catch (const Exception &E) {
             Error = E.Message;
             return false;
         }
         return true;
     }},
    {"TMemoryStream::SaveToFile",
     [](const QString &FileName, qint64 Size, QString &Error) {
         TMemoryStream S;
         S.WriteBytes(QByteArray(Size, 'x'));
         try {
             S.SaveToFile(FileName);
         } catch (const Exception &E) {
             Error = E.Message;
             return false;
         }
         return true;
     }},
};

TEST(SaveFile, AFileTheDiskCannotHoldIsRefusedAndTheOldOneKept)
{
    for (const TWriter &W : cWriters) {
        SCOPED_TRACE(W.Name);
        QTemporaryDir Dir;
        ASSERT_TRUE(Dir.isValid());
        const QString Name = Dir.filePath(QStringLiteral("nastaveni.ini"));
        {
            QFile Old(Name);
            ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
            Old.write("stará data\n");
        }
        QString Error;
        bool Ok = true;
        {
            // 3000 bytes stay in the buffer until the file is closed; only 1000 fit.
            TFileSizeLimit Limit(1000);
            Ok = W.Write(Name, 3000, Error);
        }
        EXPECT_FALSE(Ok) << "a cut file is no success";
        EXPECT_FALSE(Error.isEmpty());
        const QByteArray After = ReadAll(Name);
        EXPECT_TRUE(After == QByteArray("stará data\n")) << "the file keeps what it had, not " << After.size()
                                                           << " bytes of the new content";
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("nastaveni.ini")})
            << "nothing is left beside it";

        // Room enough: the new content replaces the old one.
        ASSERT_TRUE(W.Write(Name, 3000, Error)) << Error.toStdString();
        EXPECT_GE(ReadAll(Name).size(), 2998);
    }
}

} // namespace
