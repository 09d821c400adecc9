// Empty ids and dates travel as Null; the soft raise returns, the hard one leaves.
#include "program/records/SpisovkaErrors.h"

#include <gtest/gtest.h>

// Checks how ids and dates become query parameter values and how the error text kept in
// SpisovkaLastError is raised. That text is one shared variable: raising without a message reports
// what is already stored, while raising with one stores it first. The test that writes it
// therefore clears it at the end.
TEST(SpisovkaErrors, EmptyIdsAndDatesBecomeNull)
{
    EXPECT_TRUE(IntForDB(-1).IsNull());
    // Only -1 means no id. Zero and other negatives such as -999 stay integers, so a test for
    // "less than zero" would break this.
    for (int Id : {0, -2, 1, -999, 2147483647}) {
        const Variant V = IntForDB(Id);
        EXPECT_FALSE(V.IsNull()) << Id;
        EXPECT_EQ(V.VarType(), varInteger) << Id;
        EXPECT_EQ(V.AsInteger(), Id);
    }
    EXPECT_TRUE(DateTimeForDB(cNullDateTime).IsNull());
    const TDateTime Milisekunda = 1.0 / 86400000.0;
    // Only the exact null date becomes Null; a value one millisecond to either side is still a
    // date, and so is 0.0.
    for (TDateTime D : {cNullDateTime + Milisekunda, cNullDateTime - Milisekunda, 0.0, 46000.5}) {
        const Variant V = DateTimeForDB(D);
        EXPECT_FALSE(V.IsNull()) << D;
        EXPECT_EQ(V.VarType(), varDate) << D;
        EXPECT_DOUBLE_EQ(V.AsDateTime(), D);
    }
}

TEST(SpisovkaErrors, SoftAndHardRaises)
{
    SpisovkaLastError = QStringLiteral("poslední chyba");
    EXPECT_NO_THROW(RaiseExceptionESpisovkaSoft());
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("poslední chyba"));
    try {
        RaiseExceptionESpisovkaHard();
        ADD_FAILURE() << "no exception";
    } catch (const ESpisovka &E) {
        EXPECT_EQ(E.Message, QStringLiteral("poslední chyba"));
    }
    // A soft error formats its text and stores it.
    EXPECT_NO_THROW(RaiseEspisError(QStringLiteral("Spis %d: %s"), {QStringLiteral("12"), QStringLiteral("50% hotovo %s")},
                                    false));
    // The inserted text has its own percent signs, which must survive: arguments are not scanned
    // again for directives.
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Spis 12: 50% hotovo %s"));
    SpisovkaLastError.clear();
}

TEST(SpisovkaErrors, TheSupportTailEndsEveryQueryError)
{
    // The tail keeps one open %s, which takes the error description.
    EXPECT_EQ(SpisovkaSupportTail(), QStringLiteral("\r\nPokud problém přetrvá, kontaktuje prosím správce systému na adrese ") +
                                         cSpisovkaSupportEmail + QStringLiteral(".\r\n\r\nPopis chyby: %s"));
    EXPECT_FALSE(cSpisovkaSupportEmail.isEmpty());
    EXPECT_FALSE(cSpisovkaNapovedaUrl.isEmpty());
}
