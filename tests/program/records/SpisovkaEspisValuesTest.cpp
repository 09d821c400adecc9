// The records service's words for attachment and subject kinds, the escaping of template values,
// and the XML Schema forms of dates and times.
#include "program/records/SpisovkaEspisValues.h"

#include "platform/Exceptions.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// Pins the conversions between program values and the text exchanged with the records service:
// words for kinds, escaped template values, and dates and times. An unrecognised word falls back
// to a fixed kind, whereas an unreadable date-time throws EConvertError. Results with a zone
// depend on the machine's own zone, so those expectations are worked out through Qt while the test
// runs.
TEST(SpisovkaEspisValues, AttachmentKindsBothWays)
{
    const std::vector<std::pair<TTypPrilohy, const char *>> Cases{
        {tpUnknown, "enclosure"}, {tpMain, "main"}, {tpEnclosure, "enclosure"}, {tpSignature, "signature"},
        {tpMeta, "meta"}};
    for (const auto &[Typ, Slovo] : Cases) {
        EXPECT_EQ(TypPrilohyToESPIS(Typ), QString::fromLatin1(Slovo));
        // The unknown kind does not survive the round trip: tpUnknown is written as "enclosure"
        // and read back as tpEnclosure.
        EXPECT_EQ(TypPrilohyFromESPIS(QString::fromLatin1(Slovo)), Typ == tpUnknown ? tpEnclosure : Typ);
    }
    // Words match exactly, so another letter case or a trailing blank, as in "meta ", already
    // gives the fallback.
    for (const char *Jine : {"Main", "MAIN", "", "podpis", "meta "})
        EXPECT_EQ(TypPrilohyFromESPIS(QString::fromLatin1(Jine)), tpEnclosure) << Jine;
}

TEST(SpisovkaEspisValues, SubjectKindsBothWays)
{
    const std::vector<std::pair<TTypSubjektu, const char *>> Cases{
        {tsUnknown, ""}, {tsNeurceno, "Neurceno"}, {tsFyzicka, "Fyzicka"}, {tsPravnicka, "Pravnicka"},
        {tsOsvc, "Osvc"}, {tsUtvar, "Utvar"}, {tsZamestnanec, "Zamestnanec"}};
    for (const auto &[Typ, Slovo] : Cases) {
        EXPECT_EQ(TypSubjektuToESPIS(Typ), QString::fromLatin1(Slovo));
        EXPECT_EQ(TypSubjektuFromESPIS(QString::fromLatin1(Slovo)), Typ);
    }
    // Here the fallback is tsUnknown. "Osvč" with its accent is not the word "Osvc", and it needs
    // fromUtf8 to arrive intact.
    for (const char *Jine : {"fyzicka", "FYZICKA", "Osvč", "x"})
        EXPECT_EQ(TypSubjektuFromESPIS(QString::fromUtf8(Jine)), tsUnknown) << Jine;
    EXPECT_TRUE(TypSubjektuToESPIS(TTypSubjektu(7)).isEmpty());
}

TEST(SpisovkaEspisValues, TemplateValuesAreEscaped)
{
    const QString Text = QStringLiteral("A & B 'c' \"d\" <e> &amp;");
    const QString Kodovany = EncodeXmlElements(Text);
    // Escaping is not idempotent: an existing &amp; becomes &amp;amp;, so a value must pass
    // through it exactly once.
    EXPECT_EQ(Kodovany, QStringLiteral("A &amp; B &apos;c&apos; &quot;d&quot; &lt;e&gt; &amp;amp;"));
    EXPECT_EQ(DecodeXmlElements(Kodovany), Text);
    // The escaped form of an entity decodes to the entity's text, not to its character.
    EXPECT_EQ(DecodeXmlElements(QStringLiteral("&amp;lt;")), QStringLiteral("&lt;"));
    // Numeric references stay.
    EXPECT_EQ(DecodeXmlElements(QStringLiteral("&#60;&#x3C;")), QStringLiteral("&#60;&#x3C;"));
    EXPECT_EQ(EncodeXmlElements(QString()), QString());
}

TEST(SpisovkaEspisValues, DatesAndTimes)
{
    const TDateTime At = EncodeDateTime(2026, 3, 7, 9, 5, 4, 321);
    EXPECT_EQ(DatumProXml(At), QStringLiteral("2026-03-07"));
    // The year is padded to four digits.
    EXPECT_EQ(DatumProXml(EncodeDate(1, 1, 1)), QStringLiteral("0001-01-01"));

    const QDateTime Mistni(QDate(2026, 3, 7), QTime(9, 5, 4, 321), Qt::LocalTime);
    // The offset is taken for the tested moment, not for now, because daylight saving can make the
    // two differ.
    const int Posun = Mistni.offsetFromUtc();
    QString Zona = QStringLiteral("Z");
    // The sign is printed separately, so the parts are computed from the absolute offset: -5400
    // seconds gives 5400 / 3600 = 1 and 1800 / 60 = 30, hence "-01:30".
    if (Posun != 0)
        Zona = QStringLiteral("%1%2:%3")
                   .arg(Posun < 0 ? u'-' : u'+')
                   .arg(std::abs(Posun) / 3600, 2, 10, QChar(u'0'))
                   .arg(std::abs(Posun) % 3600 / 60, 2, 10, QChar(u'0'));
    EXPECT_EQ(CasProXml(At, false, false), QStringLiteral("09:05:04.321") + Zona);
    EXPECT_EQ(CasProXml(At, true, true), QStringLiteral("09:05:04"));
    EXPECT_EQ(CasProXml(At, false, true), QStringLiteral("09:05:04"));
    // The second argument drops only the "Z" of a zero offset; an offset such as +01:00 is still
    // written. With the third argument set, as above, milliseconds and zone both go.
    EXPECT_EQ(CasProXml(At, true, false),
              QStringLiteral("09:05:04.321") + (Zona == QLatin1String("Z") ? QString() : Zona));
}

TEST(SpisovkaEspisValues, XmlDateTimesAreReadIntoLocalTime)
{
    const QDateTime Utc(QDate(2026, 3, 7), QTime(8, 0, 0), Qt::UTC);
    // The next three texts name one instant, 08:00 UTC: 09:00 less one hour, and 06:30 plus an
    // hour and a half.
    const TDateTime Ocekavano = EncodeQDateTime(Utc.toLocalTime());
    EXPECT_DOUBLE_EQ(XmlDatumCasProProgram(QStringLiteral("2026-03-07T08:00:00Z")), Ocekavano);
    EXPECT_DOUBLE_EQ(XmlDatumCasProProgram(QStringLiteral("2026-03-07T09:00:00+01:00")), Ocekavano);
    EXPECT_DOUBLE_EQ(XmlDatumCasProProgram(QStringLiteral("2026-03-07T06:30:00.000-01:30")), Ocekavano);
    // Without a zone the time is local.
    EXPECT_DOUBLE_EQ(XmlDatumCasProProgram(QStringLiteral("2026-03-07T10:11:12.5")),
                     EncodeDateTime(2026, 3, 7, 10, 11, 12, 500));
    // A bare date and a blank in place of the "T" are refused. Month 13, 30 February and hour 25
    // must fail too, not roll over into the next valid date.
    for (const char *Spatne : {"", "2026-03-07", "2026-13-07T08:00:00", "2026-03-07 08:00:00", "včera",
                               "2026-02-30T00:00:00Z", "2026-03-07T25:00:00"})
        EXPECT_THROW(XmlDatumCasProProgram(QString::fromUtf8(Spatne)), EConvertError) << Spatne;
}
