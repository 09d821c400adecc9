/*
 * Judges a typed password and explains the judgement as markup. Scan goes over the text once and
 * records in a TPasswordScan which character groups occur and what is forbidden or risky;
 * GetValidPassword condenses that record and the length into a code, while GetValidPasswordString
 * turns it into lines to show. No state is kept between calls. The character sets at the top are
 * the rules themselves, so changing one changes the verdicts.
 */
#include "program/startup/PasswordRules.h"

#include "program/startup/uDef.h"

#include "platform/SysUtils.h"

// Serves as the fourth group and closes the allowed alphabet: Scan calls forbidden whatever is in
// none of cDigits, cLower, cUpper and this set.
const QString znaky = QStringLiteral(".,+-*/\"?!=$#&^@_ ");
const QString znakySpec = QStringLiteral("\"?!=$#&^@_ ");
const QString znakyNebezpecne = QStringLiteral("0O1lZYzy");

const QString ctxtNoveHesloInformace = QStringLiteral(
    "<b>Jak zvolit nové heslo:</b><br>"
    "<ul>"
    "<li>Nové heslo musí mít minimálně <font color=\"#cc0000\"><b>10 znaků</b></font> a musí dodržet alespoň "
    "<font color=\"#cc0000\"><b>3 pravidla ze 4</b></font>. Pro heslo o délce 15 a více znaků stačí dodržet "
    "<font color=\"#cc0000\"><b>2 pravidla</b></font>.</li>"
    "</ul>"
    "<ol>"
    "<li>malé písmeno <font color=\"#3333ff\"><b>abcdefghijklmnopqrstuvwxyz</b></font></li>"
    "<li>velké písmeno <font color=\"#3333ff\"><b>ABCDEFGHIJKLMNOPQRSTUVWXYZ</b></font></li>"
    "<li>číslice <font color=\"#3333ff\"><b>0123456789</b></font></li>"
    "<li>speciální znak <font color=\"#3333ff\"><b>+ - * / , . ? ! @ # $ % ^ &amp; _ =</b></font> nebo "
    "<font color=\"#3333ff\"><b>mezera</b></font></li>"
    "</ol>"
    "<b>Postup jak vymyslet snadno zapamatovatelné a bezpečné heslo:</b><br>"
    "<ul>"
    "<li>Zvolte si slovo, které si snadno zapamatujete, např. <font color=\"#009900\"><b>pampeliska</b></font>.</li>"
    "<li>Vložte do něj číslice, např. <font color=\"#009900\"><b>pam12peliska</b></font>.</li>"
    "<li>Přidejte speciální znak a velké písmeno, např. <font color=\"#009900\"><b>Pam12peli.ska</b></font>.</li>"
    "<li>V tuto chvíli máte vymyšlené bezpečné heslo.</li>"
    "</ul>"
    "<b>Doporučení při tvorbě hesla:</b><br>"
    "<ul>"
    "<li>Používejte znaky, které jsou na anglické i české klávesnici na stejném místě. Často se zaměňují písmena "
    "<font color=\"#ff0000\"><b>Z-Y</b></font> a znaky <font color=\"#ff0000\"><b>!?_=</b></font>.</li>"
    "<li>Přednostně používejte speciální znaky <font color=\"#3333ff\"><b>.,+-*/</b></font>.</li>"
    "<li>Pozor na záměnu malého <font color=\"#ff0000\"><b>l</b></font> a číslice "
    "<font color=\"#ff0000\"><b>1</b></font> a velkého <font color=\"#ff0000\"><b>O</b></font> a číslice "
    "<font color=\"#ff0000\"><b>0</b></font>.</li>"
    "<li>Mezeru nelze použít na začátku a na konci hesla.</li>"
    "<li><b>Nepoužívejte hesla ze slovníků hesel ani hesla složená ze jména s velkým písmenem na začátku a číslic, "
    "např. Petr1234, Martina2000, Praha123.</b></li>"
    "</ul>");

namespace {

const QString cDigits = QStringLiteral("0123456789");
const QString cLower = QStringLiteral("abcdefghijklmnopqrstuvwxyz");
const QString cUpper = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

constexpr int cMinLength = 10;
// From this length on two groups are enough: 14 characters from two groups are refused, 15 are
// taken.
constexpr int cTwoGroupLength = 15;

// What one scan of a password finds.
struct TPasswordScan
{
    bool EdgeBlank = false;
    bool Forbidden = false;
    bool Risky = false;
    int Groups = 0;
};

// Works on UTF-16 units, so a character outside the basic plane is seen as two forbidden ones. An
// empty text gives no flags and 0 groups; judging the length is left to the callers.
TPasswordScan Scan(const QString &s)
{
    TPasswordScan R;
    // A blank inside the text passes and counts as a special character; only what Trim would take
    // off the ends is flagged.
    R.EdgeBlank = s != Trim(s);
    bool Digit = false, Lower = false, Upper = false, Special = false;
    for (const QChar C : s) {
        // The four sets share no character, so the order of the tests is free. The search is
        // case-sensitive, which keeps the lower and upper groups apart.
        if (cDigits.contains(C))
            Digit = true;
        else if (cLower.contains(C))
            Lower = true;
        else if (cUpper.contains(C))
            Upper = true;
        else if (znaky.contains(C))
            Special = true;
        else
            R.Forbidden = true;
        // Tested apart from the chain above because a risky character also belongs to a group: "1"
        // sets both Digit and Risky.
        if (znakySpec.contains(C) || znakyNebezpecne.contains(C))
            R.Risky = true;
    }
    R.Groups = int(Digit) + int(Lower) + int(Upper) + int(Special);
    return R;
}

QString Line(bool Passed, const QString &Text)
{
    // Only the sentence goes through TrA; the icon and the line break are put around the
    // translation.
    return QStringLiteral("<ico src=\"idx:") + (Passed ? QStringLiteral("96") : QStringLiteral("95")) +
           QStringLiteral("\">") + TrA(Text) + QStringLiteral("<br>");
}

} // namespace

int GetValidPassword(const QString &s)
{
    if (s.size() < cMinLength)
        return 0;
    const TPasswordScan R = Scan(s);
    if (R.Forbidden || R.EdgeBlank)
        return 0;
    // One group is refused at any length. "abcdefghijklmn1" has 15 characters from two groups and
    // passes; without its first letter it has 14 and gives 0.
    if (R.Groups < 3 && !(R.Groups == 2 && s.size() >= cTwoGroupLength))
        return 0;
    // "Kocour+2345" gives 1; "Pampeliska1" gives 2 because of its "l" and "1".
    return R.Risky ? 2 : 1;
}

QString GetValidPasswordString(const QString &s, const QString &s2)
{
    const TPasswordScan R = Scan(s);
    QString Out;
    if (s.size() >= cMinLength)
        Out += Line(true, QStringLiteral("Délka nového hesla je v pořádku."));
    else
        Out += Line(false, QStringLiteral("Délka nového hesla je kratší než 10 znaků!"));
    // The one check without a line for success: the list has four lines, and a fifth when a blank
    // stands at an end.
    if (R.EdgeBlank)
        Out += Line(false, QStringLiteral("Heslo obsahuje mezeru na začátku nebo na konci!"));
    if (R.Forbidden)
        Out += Line(false, QStringLiteral("Heslo obsahuje zakázaný znak! Např. české znaky."));
    else
        Out += Line(true, QStringLiteral("Heslo neobsahuje zakázané znaky."));
    if (R.Groups >= 3)
        Out += Line(true, QStringLiteral("Heslo obsahuje znaky z dostatěčného počtu skupin."));
    else
        Out += Line(false, QStringLiteral("Heslo neobsahuje znaky z minimálně tři skupin! (malá, velká, číslice, znaky)"));
    if (s != s2)
        Out += Line(false, QStringLiteral("Hesla zadané v prvním a druhém poli nejsou stejná!"));
    else
        Out += Line(true, QStringLiteral("Hesla zadané v prvním a druhém poli jsou stejná."));
    return Out;
}

QString Informace()
{
    return TrA(ctxtNoveHesloInformace);
}
