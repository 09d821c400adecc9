// The raw sort keys order texts exactly as the user's collator and its QCollator keys do, in the
// C locale's fallback and in Czech (where "ch" follows "h" and case and accents count).
#include "platform/LocaleCollation.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

int Sign(int V)
{
    return (V > 0) - (V < 0);
}

std::string RawKey(const QString &S)
{
    std::string K;
    AppendUserLocaleSortKey(S, K);
    return K;
}

int CompareRaw(const std::string &A, const std::string &B)
{
    const int C = std::memcmp(A.data(), B.data(), std::min(A.size(), B.size()));
    return C != 0 ? C : int(A.size() > B.size()) - int(A.size() < B.size());
}

// Every pair of a varied set of texts: the raw keys' order, QCollator's keys' order and the
// comparison agree.
void ExpectSameOrder()
{
    const std::vector<QString> Texts = {
        QString(), QStringLiteral(""), QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("ab"),
        QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("10"), QStringLiteral("9"),
        QStringLiteral("09"), QStringLiteral("-1"), QStringLiteral("1,5"), QStringLiteral("1.5"),
        QStringLiteral("a b"), QStringLiteral("a-b"), QStringLiteral("a_b"), QStringLiteral("(null)"),
        QString::fromUtf8("č"), QString::fromUtf8("c"), QString::fromUtf8("d"), QString::fromUtf8("h"),
        QString::fromUtf8("ch"), QString::fromUtf8("CH"), QString::fromUtf8("i"), QString::fromUtf8("Černá"),
        QString::fromUtf8("Cerna"), QString::fromUtf8("cerna"), QString::fromUtf8("Dvořák"),
        QString::fromUtf8("Dvorak"), QString::fromUtf8("Žluťoučký kůň"), QString::fromUtf8("zluty"),
        QString::fromUtf8("café"), QString::fromUtf8("cafe\u0301"), QString::fromUtf8("Položka číslo 12"),
        QString::fromUtf8("Položka číslo 120"), QString::fromUtf8("Položka číslo 2"),
        QString::fromUtf8("Ωmega"), QString::fromUtf8("😀"), QStringLiteral("a\tb"),
        QString(QChar(u'x')) + QChar(0) + QChar(u'y'), QString(300, QChar(u'ř')),
    };
    std::vector<std::string> Raw;
    std::vector<QCollatorSortKey> Qt;
    for (const QString &T : Texts) {
        Raw.push_back(RawKey(T));
        Qt.push_back(UserLocaleSortKey(T));
        ASSERT_FALSE(Raw.back().empty());
        EXPECT_EQ(Raw.back().back(), '\0');
        EXPECT_EQ(Raw.back().find('\0'), Raw.back().size() - 1) << T.toStdString();
    }
    for (std::size_t I = 0; I < Texts.size(); ++I)
        for (std::size_t J = 0; J < Texts.size(); ++J)
            ASSERT_EQ(Sign(CompareRaw(Raw[I], Raw[J])), Sign(Qt[I].compare(Qt[J])))
                << Texts[I].toStdString() << " | " << Texts[J].toStdString();
    // Appended keys stay whole one after another.
    std::string Both;
    AppendUserLocaleSortKey(Texts[5], Both);
    AppendUserLocaleSortKey(Texts.back(), Both);
    EXPECT_EQ(Both, Raw[5] + Raw.back());
}

} // namespace

TEST(LocaleCollation, RawKeysOrderAsTheCollator)
{
    ExpectSameOrder();
}

TEST(LocaleCollation, RawKeysOrderAsTheCollatorInCzech)
{
    // Collators are made per thread: a new thread sees the new default locale.
    const QLocale Saved;
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    std::thread T([] {
        ExpectSameOrder();
        // "ch" after "h", before "i"; case and accents count.
        EXPECT_LT(CompareRaw(RawKey(QStringLiteral("h")), RawKey(QStringLiteral("ch"))), 0);
        EXPECT_LT(CompareRaw(RawKey(QStringLiteral("ch")), RawKey(QStringLiteral("i"))), 0);
        EXPECT_NE(CompareRaw(RawKey(QStringLiteral("abc")), RawKey(QStringLiteral("ABC"))), 0);
        EXPECT_EQ(CompareRaw(RawKey(QString::fromUtf8("café")), RawKey(QString::fromUtf8("cafe\u0301"))), 0);
    });
    T.join();
    QLocale::setDefault(Saved);
}
