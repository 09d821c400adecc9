/*
 * Converts values between the records model and the texts of the records service, in both
 * directions. Attachment and subject kinds are translated through fixed words, free text is
 * escaped for XML or cut to a length, and dates and times take their XML Schema form. The
 * functions are independent of one another and keep no changeable state. Time text is written and
 * read in the machine's local zone, so the same TDateTime can give a different offset on another
 * machine.
 */
#include "program/records/SpisovkaEspisValues.h"

#include "platform/Exceptions.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The index is the numeric value of TTypSubjektu, so the words must stay in the order of that
// enumeration. Slot 0 has no word.
const std::array<const char *, 7> cTypSubjektuEspis{"", "Neurceno", "Fyzicka", "Pravnicka", "Osvc", "Utvar",
                                                    "Zamestnanec"};

// The local date and time of a TDateTime, to the millisecond.
QDateTime SpisovkaLocalDateTime(TDateTime Value)
{
    uint16_t Y, M, D, h, m, s, ms;
    DecodeDateTime(Value, Y, M, D, h, m, s, ms);
    return QDateTime(QDate(Y, M, D), QTime(h, m, s, ms), Qt::LocalTime);
}

// "+hh:mm" / "-hh:mm" of an offset from UTC in seconds, "Z" for none.
QString SpisovkaXmlOffset(int OffsetSecs)
{
    if (OffsetSecs == 0)
        return QStringLiteral("Z");
    // The sign is taken before the division, because -1800 seconds is zero whole hours and would
    // lose it. That offset gives 30 minutes and "-00:30"; 5400 gives 90 minutes and "+01:30".
    const QChar Sign = OffsetSecs < 0 ? u'-' : u'+';
    const int Minutes = std::abs(OffsetSecs) / 60;
    return QStringLiteral("%1%2:%3").arg(Sign).arg(Minutes / 60, 2, 10, QChar(u'0')).arg(Minutes % 60, 2, 10, QChar(u'0'));
}

} // namespace

QString TypPrilohyToESPIS(TTypPrilohy aTypPrilohy)
{
    switch (aTypPrilohy) {
    case tpMain: return QStringLiteral("main");
    case tpSignature: return QStringLiteral("signature");
    case tpMeta: return QStringLiteral("meta");
    default: return QStringLiteral("enclosure");
    }
}

TTypPrilohy TypPrilohyFromESPIS(const QString &aEspisTypPrilohy)
{
    // The comparison is case-sensitive, so "Main" falls through to tpEnclosure.
    if (aEspisTypPrilohy == QLatin1String("main"))
        return tpMain;
    if (aEspisTypPrilohy == QLatin1String("signature"))
        return tpSignature;
    if (aEspisTypPrilohy == QLatin1String("meta"))
        return tpMeta;
    return tpEnclosure;
}

QString TypSubjektuToESPIS(TTypSubjektu aTypSubjektu)
{
    // A negative value turns into a huge unsigned index, so the one comparison below rejects
    // values on both sides of the table.
    const std::size_t i = aTypSubjektu;
    return i < cTypSubjektuEspis.size() ? QString::fromLatin1(cTypSubjektuEspis[i]) : QString();
}

TTypSubjektu TypSubjektuFromESPIS(const QString &aTypSubjektuEspis)
{
    // The search starts at 1, so an empty text matches no slot and gives tsUnknown.
    for (std::size_t i = 1; i < cTypSubjektuEspis.size(); ++i)
        if (aTypSubjektuEspis == QLatin1String(cTypSubjektuEspis[i]))
            return static_cast<TTypSubjektu>(i);
    return tsUnknown;
}

QString LeftWhole(const QString &aText, int aLength)
{
    // A negative length counts as 0 and one beyond the end as the whole text. For "a" followed by
    // one surrogate pair (size 3), a length of 2 would end between the halves, so n drops to 1 and
    // "a" remains.
    qsizetype n = std::clamp<qsizetype>(aLength, 0, aText.size());
    if (n > 0 && n < aText.size() && aText.at(n - 1).isHighSurrogate() && aText.at(n).isLowSurrogate())
        --n;
    return aText.left(n);
}

QString EncodeXmlElements(const QString &aValue)
{
    QString R = aValue;
    // Were the ampersand replaced last, the "&lt;" made from "<" would become "&amp;lt;".
    R.replace(u'&', QStringLiteral("&amp;"));
    R.replace(u'\'', QStringLiteral("&apos;"));
    R.replace(u'"', QStringLiteral("&quot;"));
    R.replace(u'<', QStringLiteral("&lt;"));
    R.replace(u'>', QStringLiteral("&gt;"));
    return R;
}

QString DecodeXmlElements(const QString &aValue)
{
    QString R = aValue;
    R.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    R.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    R.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    R.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    // Decoded last, "&amp;lt;" gives the text "&lt;"; decoded first, it would end as "<".
    R.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return R;
}

QString DatumProXml(TDateTime aDatum)
{
    uint16_t Y, M, D;
    DecodeDate(aDatum, Y, M, D);
    return QStringLiteral("%1-%2-%3")
        .arg(int(Y), 4, 10, QChar(u'0'))
        .arg(int(M), 2, 10, QChar(u'0'))
        .arg(int(D), 2, 10, QChar(u'0'));
}

QString CasProXml(TDateTime aCas, bool aRemoveTimeZone, bool aRemoveMs)
{
    const QDateTime At = SpisovkaLocalDateTime(aCas);
    // The offset is the one valid on the date within aCas, so summer time counts.
    QString R = At.time().toString(QStringLiteral("HH:mm:ss.zzz")) + SpisovkaXmlOffset(At.offsetFromUtc());
    if (aRemoveTimeZone && R.endsWith(u'Z'))
        R.chop(1);
    // The offset stands behind the fraction and goes with it: "14:05:09.250+02:00" becomes
    // "14:05:09".
    if (aRemoveMs) {
        const qsizetype Dot = R.indexOf(u'.');
        if (Dot >= 0)
            R.truncate(Dot);
    }
    return R;
}

TDateTime XmlDatumCasProProgram(const QString &aXmlDateTime)
{
    static const QRegularExpression Re(QStringLiteral(
        "^(-?\\d{4,})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:\\.(\\d+))?(Z|[+-]\\d{2}:\\d{2})?$"));
    const QRegularExpressionMatch M = Re.match(aXmlDateTime.trimmed());
    const auto Bad = [&] { return EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(aXmlDateTime)); };
    if (!M.hasMatch())
        throw Bad();
    const QDate Datum(M.captured(1).toInt(), M.captured(2).toInt(), M.captured(3).toInt());
    int Hodina = M.captured(4).toInt();
    // Hour 24 is valid XML for the end of a day, but QTime refuses it. It is read as 0 here and
    // the day is added at the end, so 2024-12-31T24:00:00 gives midnight of 2025-01-01.
    const bool Pulnoc = Hodina == 24;
    if (Pulnoc)
        Hodina = 0;
    // The fraction is padded or cut to three digits, without rounding: ".5" gives 500 ms and
    // ".1239" gives 123 ms.
    const int Ms = M.captured(7).isEmpty() ? 0 : M.captured(7).left(3).leftJustified(3, u'0').toInt();
    const QTime Cas(Hodina, M.captured(5).toInt(), M.captured(6).toInt(), Ms);
    if (!Datum.isValid() || !Cas.isValid() || (Pulnoc && Cas != QTime(0, 0)))
        throw Bad();
    const QString Zona = M.captured(8);
    QDateTime At;
    if (Zona.isEmpty()) {
        At = QDateTime(Datum, Cas, Qt::LocalTime);
    } else {
        int Offset = 0;
        if (Zona != QLatin1String("Z")) {
            // "-03:30" gives (3 * 60 + 30) * 60 = 12600 seconds, then negated. A text without a
            // zone is taken as local time above.
            Offset = (Zona.mid(1, 2).toInt() * 60 + Zona.mid(4, 2).toInt()) * 60;
            if (Zona.at(0) == u'-')
                Offset = -Offset;
        }
        At = QDateTime(Datum, Cas, QTimeZone(Offset)).toLocalTime();
    }
    if (Pulnoc)
        At = At.addDays(1);
    return EncodeQDateTime(At);
}
