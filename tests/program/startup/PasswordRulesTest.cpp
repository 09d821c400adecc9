// The rules of a new password: the verdict of GetValidPassword and the list of checks.
#include "program/startup/PasswordRules.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The two icons are spelled out because the expected lines are compared verbatim: 96 opens a line
// for a check that holds, 95 a line for one that does not.
const QString cPassed = QStringLiteral("<ico src=\"idx:96\">");
const QString cFailed = QStringLiteral("<ico src=\"idx:95\">");

} // namespace

// Verdict 0 refuses the password, 1 accepts it, and 2 marks one that meets the rules but holds a
// risky character such as l, 0, an underscore or an inner blank. Ten characters need three groups,
// and two groups are enough from fifteen: abcdefgh234567 has 14 and gives 0, abcdefgh2345678 has
// 15 and gives 1.
TEST(PasswordRules, Verdicts)
{
    // A refused case breaks one rule at a time, so a failure points at that rule. Abcdef1.x has
    // all four groups but 9 characters; Abcdéfgh23 has 10 characters and three groups even without
    // the é, so the é alone brings the 0.
    const struct
    {
        const char *What;
        QString Password;
        int Verdict;
    } Cases[] = {
        {"nine characters", QStringLiteral("Abcdef1.x"), 0},
        {"ten lower-case letters and digits (two groups)", QStringLiteral("abcdefgh12"), 0},
        {"lower, upper and digits, none risky", QStringLiteral("Abcdefgh23"), 1},
        {"fifteen lower-case letters and digits, none risky", QStringLiteral("abcdefgh2345678"), 1},
        {"fourteen of two groups", QStringLiteral("abcdefgh234567"), 0},
        {"a leading blank", QStringLiteral(" Abcdefgh23."), 0},
        {"a trailing blank", QStringLiteral("Abcdefgh23. "), 0},
        {"a trailing tab", QStringLiteral("Abcdefgh23.\t"), 0},
        {"an inner blank", QStringLiteral("Abcd efgh23"), 2},
        {"a letter with diacritics", QStringLiteral("Abcdéfgh23"), 0},
        {"a percent sign", QStringLiteral("Abcd%efgh23"), 0},
        {"the letter l", QStringLiteral("Abcdefgl23"), 2},
        {"the digit 0", QStringLiteral("Abcdefgh20"), 2},
        {"an underscore", QStringLiteral("Abcd_efgh23"), 2},
        {"all four groups, safe specials", QStringLiteral("Abcd.efgh,23+"), 1},
        {"specials of two groups at fifteen", QStringLiteral("abcd.efgh,xk+-*"), 1},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(GetValidPassword(C.Password), C.Verdict) << C.What;
}

// The text has one line per check in a fixed order: length, edge blank, forbidden characters,
// groups, repetition. The edge blank line appears just when that check fails, so a good password
// gives four lines and the worst case five.
TEST(PasswordRules, TheListOfChecks)
{
    const struct
    {
        const char *What;
        QString First, Second;
        // The lines are held without their separators; the loop below adds those.
        QStringList Lines;
    } Cases[] = {
        {"a good password repeated",
         QStringLiteral("Abcdefgh23"),
         QStringLiteral("Abcdefgh23"),
         {cPassed + QStringLiteral("Délka nového hesla je v pořádku."),
          cPassed + QStringLiteral("Heslo neobsahuje zakázané znaky."),
          cPassed + QStringLiteral("Heslo obsahuje znaky z dostatěčného počtu skupin."),
          cPassed + QStringLiteral("Hesla zadané v prvním a druhém poli jsou stejná.")}},
        {"short, an edge blank, a Czech letter, two groups, not repeated",
         QStringLiteral("čau "),
         QString(),
         {cFailed + QStringLiteral("Délka nového hesla je kratší než 10 znaků!"),
          cFailed + QStringLiteral("Heslo obsahuje mezeru na začátku nebo na konci!"),
          cFailed + QStringLiteral("Heslo obsahuje zakázaný znak! Např. české znaky."),
          cFailed + QStringLiteral("Heslo neobsahuje znaky z minimálně tři skupin! (malá, velká, číslice, znaky)"),
          cFailed + QStringLiteral("Hesla zadané v prvním a druhém poli nejsou stejná!")}},
        // Acceptable, yet the groups line knows only the three-group rule.
        {"fifteen of two groups",
         QStringLiteral("abcdefgh2345678"),
         QStringLiteral("abcdefgh2345678"),
         {cPassed + QStringLiteral("Délka nového hesla je v pořádku."),
          cPassed + QStringLiteral("Heslo neobsahuje zakázané znaky."),
          cFailed + QStringLiteral("Heslo neobsahuje znaky z minimálně tři skupin! (malá, velká, číslice, znaky)"),
          cPassed + QStringLiteral("Hesla zadané v prvním a druhém poli jsou stejná.")}},
    };
    // The br tag ends a line rather than separating two, so the last line has one as well; join
    // alone would leave it out.
    for (const auto &C : Cases)
        EXPECT_EQ(GetValidPasswordString(C.First, C.Second), C.Lines.join(QStringLiteral("<br>")) + QStringLiteral("<br>"))
            << C.What;
}

// Just fragments are looked for, so the wording and markup around them can change freely, while
// the limits, the colours and these sentences have to stay.
TEST(PasswordRules, TheHelpTextNamesTheRules)
{
    const QString Help = Informace();
    // The fragments are UTF-8 char literals, hence fromUtf8 before the search; Part is printed to
    // show which one is absent.
    for (const char *Part : {"Jak zvolit nové heslo:", "10 znaků", "3 pravidla ze 4", "#cc0000", "#3333ff", "#009900",
                             "#ff0000", "V tuto chvíli máte vymyšlené bezpečné heslo.",
                             "Mezeru nelze použít na začátku a na konci hesla"})
        EXPECT_TRUE(Help.contains(QString::fromUtf8(Part))) << Part;
}
