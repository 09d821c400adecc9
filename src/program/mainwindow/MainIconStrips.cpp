// The core icon strips from the server: once logged in, the loader asks the server for each
// source strip's hash and change time and fetches a strip that is newer than the cached file or
// differs from it.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/visual/ZpCore.h"

#include <QDate>
#include <QTime>

bool TFormMainZephro::ParseIconStripHash(const QString &Answer, QDateTime &NewDataDateTime, QString &NewDataHash)
{
    const qsizetype Cr = Answer.indexOf(u'\r');
    if (Cr < 0)
        return false;
    const QString Stamp = Answer.mid(Cr + 2).trimmed();
    QDateTime When = QDateTime::fromString(Stamp, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!When.isValid()) {
        // A date alone is midnight of that day.
        const QDate Day = QDate::fromString(Stamp, QStringLiteral("yyyy-MM-dd"));
        if (!Day.isValid())
            return false;
        When = QDateTime(Day, QTime(0, 0));
    }
    NewDataHash = Answer.left(Cr);
    NewDataDateTime = When;
    return true;
}

bool TFormMainZephro::ProcGetNewDataDateTimeAndHash(std::int32_t SizeFrom, QDateTime &NewDataDateTime,
                                                    QString &NewDataHash)
{
    try {
        const QString Answer = GetQueryValueS(QStringLiteral("Zephro_IkonyHash2"), qaViewDetail,
                                              {Variant("ROZMER"), Variant(SizeFrom)}, QStringLiteral("-999"), false);
        return ParseIconStripHash(Answer, NewDataDateTime, NewDataHash);
    } catch (...) {
        return false;
    }
}

bool TFormMainZephro::ProcGetNewData(std::int32_t SizeFrom, QByteArray &NewData)
{
    try {
        NewData = GetQueryValueB(QStringLiteral("Zephro_IkonyData"), qaViewDetail,
                                 {Variant("ROZMER"), Variant(SizeFrom)}, QByteArray(), false);
        // No strip of that size on the server: the cached one stays.
        return !NewData.isEmpty();
    } catch (...) {
        return false;
    }
}

void TFormMainZephro::SetupIconStripCallbacks()
{
    // The core's loader may run after the window is gone; then it asks nothing.
    const std::weak_ptr<int> Owner = FIconStripOwner;
    GetZpCore()->SetupImageListLoader(
        DiskDirLib + u'/', QStringLiteral("i"), QString(),
        [this, Owner](int SizeFrom, QDateTime &When, QString &Hash) {
            return !Owner.expired() && ProcGetNewDataDateTimeAndHash(SizeFrom, When, Hash);
        },
        [this, Owner](int SizeFrom, QByteArray &Data) { return !Owner.expired() && ProcGetNewData(SizeFrom, Data); });
}
