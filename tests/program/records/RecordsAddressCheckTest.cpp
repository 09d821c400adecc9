// The address checks for the records service, with their exact messages: the postal address
// (the country looked up on zephro-server), the electronic address, the data box and their
// combination for a subject.
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaAdresaValidace.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <random>

using namespace recordstest;

namespace {

// The tests feed hand-made addresses to the validators and compare the whole returned text, where
// an empty string means that nothing was found wrong. The fixture's tests run on
// TRecordsServerTest because the country code is looked up on the server, while the e-mail
// comparison further down is a plain TEST without it. Postal cases each start from one valid
// address and alter it, so an expected text names only what the alteration caused. The last test
// puts the three kinds of address into one subject and checks how their messages are joined.
class RecordsAddressCheck : public TRecordsServerTest
{
protected:
    // Returned by value, so a case can alter its copy without touching the next one. Every field
    // set here has to pass, otherwise each row of the postal table would gain an extra message.
    // The fields left unset (part of municipality, district, registration number, note) count as
    // valid when empty, as the "valid" row confirms.
    static TAdresaPostovni Platna()
    {
        TAdresaPostovni a;
        a.Obec = QStringLiteral("Brno");
        a.Ulice = QStringLiteral("Kotlářská");
        a.OrientacniCislo = QStringLiteral("2a");
        a.PopisneCislo = QStringLiteral("267");
        a.PSC = QStringLiteral("602 00");
        a.Zeme = QStringLiteral("CZ");
        return a;
    }
};

// Ends every postal message, the last one included. The e-mail, phone, fax and data box messages
// carry no line end.
const QString cAddrCrLf = QStringLiteral("\r\n");

TEST_F(RecordsAddressCheck, PostalAddressProblemsOneLineEach)
{
    // Limits are tested on both sides where it matters: 48 characters of municipality pass and 49
    // fail, a note of 255 passes and one of 256 fails. The municipality of three spaces is quoted
    // as "" in its message, so the text is trimmed before it is judged, and "  SK " passes as a
    // country in the same way. In a registration number an underscore is accepted, but a space or
    // a letter is not.
    struct
    {
        const char *What;
        // Takes the address by reference, so the change lands in the loop's own copy.
        std::function<void(TAdresaPostovni &)> Change;
        QString Expected;
    } const Cases[] = {
        {"valid", [](TAdresaPostovni &) {}, QString()},
        {"municipality of spaces", [](TAdresaPostovni &a) { a.Obec = QStringLiteral("   "); },
         QStringLiteral("Není zadána obec! - \"\"") + cAddrCrLf},
        {"municipality of 48", [](TAdresaPostovni &a) { a.Obec = QString(48, QLatin1Char('o')); }, QString()},
        {"municipality of 49", [](TAdresaPostovni &a) { a.Obec = QString(49, QLatin1Char('o')); },
         QStringLiteral("Obec \"%1\" nesmí mít více než 48 znaků!").arg(QString(49, QLatin1Char('o'))) + cAddrCrLf},
        {"part of municipality", [](TAdresaPostovni &a) { a.CastObce = QString(49, QLatin1Char('c')); },
         QStringLiteral("Část obce \"%1\" nesmí mít více než 48 znaků!").arg(QString(49, QLatin1Char('c'))) + cAddrCrLf},
        {"district", [](TAdresaPostovni &a) { a.MestskaCast = QString(49, QLatin1Char('m')); },
         QStringLiteral("Městská část \"%1\" nesmí mít více než 48 znaků!").arg(QString(49, QLatin1Char('m'))) +
             cAddrCrLf},
        {"street", [](TAdresaPostovni &a) { a.Ulice = QString(49, QLatin1Char('u')); },
         QStringLiteral("Ulice \"%1\" nesmí mít více než 48 znaků!").arg(QString(49, QLatin1Char('u'))) + cAddrCrLf},
        {"registration number with a letter", [](TAdresaPostovni &a) { a.EvidencniCislo = QStringLiteral("12a"); },
         QStringLiteral("Evidenční číslo \"12a\" může obsahovat jenom čísla!") + cAddrCrLf},
        {"registration number too long", [](TAdresaPostovni &a) { a.EvidencniCislo = QStringLiteral("12345"); },
         QStringLiteral("Evidenční číslo \"12345\" nesmí mít více než 4 znaky!") + cAddrCrLf},
        {"registration number with underscore", [](TAdresaPostovni &a) { a.EvidencniCislo = QStringLiteral("1_2"); },
         QString()},
        {"registration number with a space", [](TAdresaPostovni &a) { a.EvidencniCislo = QStringLiteral("1 2"); },
         QStringLiteral("Evidenční číslo \"1 2\" může obsahovat jenom čísla!") + cAddrCrLf},
        {"orientation number with a letter", [](TAdresaPostovni &a) { a.OrientacniCislo = QStringLiteral("12a"); },
         QString()},
        {"orientation number too long", [](TAdresaPostovni &a) { a.OrientacniCislo = QStringLiteral("1234567"); },
         QStringLiteral("Orientační číslo \"1234567\" nesmí mít více než 6 znaků!") + cAddrCrLf},
        {"house number empty", [](TAdresaPostovni &a) { a.PopisneCislo.clear(); }, QString()},
        {"house number with a comma", [](TAdresaPostovni &a) { a.PopisneCislo = QStringLiteral("1,2"); },
         QStringLiteral("Popisné číslo \"1,2\" může obsahovat jenom čísla!") + cAddrCrLf},
        {"house number too long", [](TAdresaPostovni &a) { a.PopisneCislo = QStringLiteral("12345"); },
         QStringLiteral("Popisné číslo \"12345\" nesmí mít více než 4 znaky!") + cAddrCrLf},
        {"postal code", [](TAdresaPostovni &a) { a.PSC = QStringLiteral("12345678901"); },
         QStringLiteral("PSČ \"12345678901\" nesmí mít více než 10 znaků!") + cAddrCrLf},
        {"one-letter country", [](TAdresaPostovni &a) { a.Zeme = QStringLiteral("C"); },
         QStringLiteral("Země musí mít minimálně 2 znaky!") + cAddrCrLf},
        {"country with spaces", [](TAdresaPostovni &a) { a.Zeme = QStringLiteral("  SK "); }, QString()},
        {"unknown country", [](TAdresaPostovni &a) { a.Zeme = QStringLiteral("XX"); },
         QStringLiteral("Kód demě \"XX\" není kódem z číselníku!") + cAddrCrLf},
        {"empty country", [](TAdresaPostovni &a) { a.Zeme.clear(); }, QString()},
        {"note of 255", [](TAdresaPostovni &a) { a.Poznamka = QString(255, QLatin1Char('n')); }, QString()},
        {"note of 256", [](TAdresaPostovni &a) { a.Poznamka = QString(256, QLatin1Char('n')); },
         QStringLiteral("Poznámka \"%1\" nesmí mít více než 255 znaků!").arg(QString(256, QLatin1Char('n'))) +
             cAddrCrLf},
        {"two problems in order",
         [](TAdresaPostovni &a) {
             // Two faults at once: an empty municipality and a postal code of 11 digits, one over
             // the limit. Both messages are expected, so the check must go on after the first
             // problem.
             a.Obec.clear();
             a.PSC = QString(11, QLatin1Char('9'));
         },
         QStringLiteral("Není zadána obec! - \"\"") + cAddrCrLf +
             QStringLiteral("PSČ \"99999999999\" nesmí mít více než 10 znaků!") + cAddrCrLf},
    };
    for (const auto &c : Cases) {
        TAdresaPostovni a = Platna();
        c.Change(a);
        EXPECT_EQ(JePostovniAdresaValidniProEspis(a), c.Expected) << c.What;
    }
    // An absent country code is acceptable, which is why the "empty country" row expects no
    // message. The lookup is case-sensitive: "DE" is found, "de" is not.
    EXPECT_TRUE(KodZemePlatny(QString()));
    EXPECT_TRUE(KodZemePlatny(QStringLiteral("DE")));
    EXPECT_FALSE(KodZemePlatny(QStringLiteral("de")));
}

TEST_F(RecordsAddressCheck, ElectronicAddressAndDataBox)
{
    const QString Long300 = QString(300, QLatin1Char('a'));
    struct
    {
        const char *Typ, *Kontakt;
        QString Expected;
    } const Cases[] = {
        {"mail", "jana.novakova@example.cz", QString()},
        {"mail", "jana@example.cz;petr@example.com", QString()},
        {"mail", "jana@example", QStringLiteral("Emailová adresa \"jana@example\" je neplatná!")},
        {"mail", "", QStringLiteral("Emailová adresa \"\" je neplatná!")},
        {"tel", "+420 123 456 789", QString()},
        {"", "cokoli", QString()},
        {"www", "nic se nekontroluje", QString()},
    };
    for (const auto &c : Cases) {
        TAdresaElektronicka e;
        e.TypAdresy = QString::fromUtf8(c.Typ);
        e.Kontakt = QString::fromUtf8(c.Kontakt);
        EXPECT_EQ(JeElektronickaAdreaValidniProEspis(e), c.Expected) << c.Typ << " " << c.Kontakt;
    }
    TAdresaElektronicka e;
    e.TypAdresy = QStringLiteral("mail");
    e.Kontakt = Long300;
    // Too long and not an address: only the invalid-address message.
    EXPECT_EQ(JeElektronickaAdreaValidniProEspis(e), QStringLiteral("Emailová adresa \"%1\" je neplatná!").arg(Long300));
    // The same object is reused and only the type and contact change. 255 digits are one more than
    // the 254 allowed.
    e.TypAdresy = QStringLiteral("tel");
    e.Kontakt = QString(255, QLatin1Char('1'));
    EXPECT_EQ(JeElektronickaAdreaValidniProEspis(e),
              QStringLiteral("Telefon \"%1\" nesmí mít více než 254 znaků!").arg(e.Kontakt));
    // The contact of 255 digits stays, so only the leading word of the message may differ from the
    // phone case.
    e.TypAdresy = QStringLiteral("fax");
    EXPECT_EQ(JeElektronickaAdreaValidniProEspis(e), QStringLiteral("Fax \"%1\" nesmí mít více než 254 znaků!").arg(e.Kontakt));
    // A contact on which a backtracking engine would take seconds gets its verdict at once.
    for (int Letters : {40, 5000}) {
        SCOPED_TRACE(Letters);
        e.TypAdresy = QStringLiteral("mail");
        // The exclamation mark fits nowhere in an address, so the contact fails only at its very
        // end, after the whole run of letters has been read.
        e.Kontakt = QStringLiteral("a@b.") + QString(Letters, QLatin1Char('x')) + u'!';
        EXPECT_EQ(JeElektronickaAdreaValidniProEspis(e), QStringLiteral("Emailová adresa \"%1\" je neplatná!").arg(e.Kontakt));
    }
    // Lengths 7, 6, 8 and 0: only exactly seven characters pass, and an empty identifier is an
    // error rather than "not given".
    for (const char *Id : {"abc1234", "abc123", "abc12345", ""}) {
        TAdresaDatovaSchranka ds;
        ds.ID = QString::fromUtf8(Id);
        EXPECT_EQ(JeDatovaSchrankaValidniProEspis(ds),
                  ds.ID.size() == 7 ? QString()
                                    : QStringLiteral("Adresa datové schránky \"%1\" musí mít přesně 7 znaků!").arg(ds.ID))
            << Id;
    }
}

// The e-mail check reads the contact once and says what the records service's pattern says: on
// contacts made at random of names, at signs, dots, letters and joints, and on long ones that the
// pattern took seconds for (a backtracking engine tries every split of the letters).
TEST(RecordsEmailCheck, ReadOnceAsThePatternReads)
{
    // The reference for the comparison below. The ending is 1 to 25 groups of 2 to 5 letters,
    // which amounts to a run of 2 to 125 letters. Addresses may follow one another directly or be
    // joined by a semicolon or a dot.
    const QRegularExpression Pattern(QStringLiteral(
        "^(([a-zA-Z0-9_\\-\\.]+)@([a-zA-Z0-9_\\-\\.]+)\\.([a-zA-Z]{2,5}){1,25})+([;.](([a-zA-Z0-9_\\-\\.]+)@([a-zA-Z0-9_"
        "\\-\\.]+)\\.([a-zA-Z]{2,5}){1,25})+)*$"));
    // Looks only at the end of the message, so any other answer counts as a well-formed contact
    // here.
    const auto Invalid = [](const QString &Kontakt) {
        TAdresaElektronicka e;
        e.TypAdresy = QStringLiteral("mail");
        e.Kontakt = Kontakt;
        return JeElektronickaAdreaValidniProEspis(e).endsWith(QStringLiteral("je neplatná!"));
    };
    // The dot and the at sign are listed twice to be drawn twice as often. "é" and the space are
    // outside every character class of the pattern.
    const char *const Pieces[] = {"a", "bc", "X", "1", "_", "-", ".", ".", "@", "@", ";", "é", " ", "cz", "Q"};
    const char *const Letters[] = {"a", "cz", "Q", "bc", "org"};
    const char *const Joints[] = {"", ";", ".", "", ";", " "};
    // The fixed seed makes a repeated run draw the same contacts, so a failure can be reproduced.
    std::mt19937 Rng(145);
    // Joins 1 to Most randomly chosen entries. The array is taken by reference so that std::size
    // still knows its length.
    const auto Pick = [&](const auto &From, int Most) {
        QString R;
        for (int n = 1 + int(Rng() % Most); n > 0; --n)
            R += QString::fromUtf8(From[Rng() % std::size(From)]);
        return R;
    };
    // Counts the contacts the pattern accepts, so that the test cannot pass on rejected ones
    // alone.
    int Valid = 0;
    for (int Round = 0; Round < 30000; ++Round) {
        // Odd rounds mix up to nine pieces freely and rarely give an address; even rounds build
        // one to three addresses. Removing the at signs from a name can leave it empty, which
        // gives an invalid contact as well.
        QString Kontakt;
        if (Round % 2) {
            Kontakt = Pick(Pieces, 9);
        } else {
            // Addresses one after another, now and then with a piece put in.
            for (int n = 1 + int(Rng() % 3); n > 0; --n)
                Kontakt += Pick(Pieces, 2).remove(u'@') + u'@' + Pick(Pieces, 2).remove(u'@') + u'.' + Pick(Letters, 3) +
                           (n > 1 ? QString::fromUtf8(Joints[Rng() % std::size(Joints)]) : QString());
            // One contact in three gets a stray piece; the + 1 lets it also land after the last
            // character.
            if (Rng() % 3 == 0)
                Kontakt.insert(qsizetype(Rng() % (Kontakt.size() + 1)), QString::fromUtf8(Pieces[Rng() % std::size(Pieces)]));
        }
        const bool Matches = Pattern.match(Kontakt).hasMatch();
        Valid += Matches;
        ASSERT_EQ(Invalid(Kontakt), !Matches) << Kontakt.toStdString();
    }
    EXPECT_GT(Valid, 1500);
    // 25 groups of 5 letters, the longest ending the pattern allows.
    const QString Letters125(125, QLatin1Char('z'));
    const struct
    {
        QString Kontakt;
        bool Valid;
    } Long[] = {
        {QStringLiteral("a@a.") + QString(4000, QLatin1Char('a')) + u'!', false},
        {QStringLiteral("a@a.") + QString(4000, QLatin1Char('a')) + QStringLiteral(";a@a.a!"), false},
        {QStringLiteral("a@b.") + Letters125, true},
        {QStringLiteral("a@b.") + Letters125 + u'z', false},
        {QStringLiteral("a@b.") + Letters125 + QStringLiteral(";c@d.ef"), true},
        {QStringLiteral("a@b.") + Letters125 + QStringLiteral("zz;c@d.ef"), false},
        {QStringLiteral("a@b.") + QString(3000, QLatin1Char('z')) + QStringLiteral("c@d.ef"), true}, // the name joined
        {QStringLiteral("jana@example.cz.petr@example.com;eva@x.org"), true},
    };
    for (const auto &L : Long)
        EXPECT_EQ(Invalid(L.Kontakt), !L.Valid) << L.Kontakt.left(60).toStdString();
}

TEST_F(RecordsAddressCheck, TheChosenAddressesOfASubject)
{
    // The house number "12b" is the only fault at first; the e-mail and the data box are valid.
    // The three flags choose the postal address, the e-mail and the data box, in that order.
    TSubjekt s;
    s.SetAdrPostObec(QStringLiteral("Brno"));
    s.SetAdrPostPopisneCislo(QStringLiteral("12b"));
    s.SetAdrElTypAdresy(QStringLiteral("mail"));
    s.SetAdrElKontakt(QStringLiteral("jana@example.cz"));
    s.SetAdrDatovaSchrankaId(QStringLiteral("abc1234"));
    const QString Postal = QStringLiteral("Popisné číslo \"12b\" může obsahovat jenom čísla!") + cAddrCrLf;
    // Choosing nothing returns a prompt, not the empty text that would mean valid.
    EXPECT_EQ(JeAdresaValidniProEspis(&s, false, false, false), QStringLiteral("Zvol adresu, kterou chceš zkontrolovat!"));
    EXPECT_EQ(JeAdresaValidniProEspis(&s, true, false, false), Postal);
    // A postal problem and a valid e-mail: the postal line, then an empty line.
    EXPECT_EQ(JeAdresaValidniProEspis(&s, true, true, false), Postal + cAddrCrLf);
    // Two valid parts give an empty text without a separator, unlike the case above, where a
    // postal message came first.
    EXPECT_EQ(JeAdresaValidniProEspis(&s, false, true, true), QString());
    s.SetAdrDatovaSchrankaId(QStringLiteral("abc"));
    EXPECT_EQ(JeAdresaValidniProEspis(&s, false, true, true),
              QStringLiteral("Adresa datové schránky \"abc\" musí mít přesně 7 znaků!"));
    // The postal message brings its own line end, then one more precedes the empty e-mail result
    // and another the data box message, so three stand in a row.
    EXPECT_EQ(JeAdresaValidniProEspis(&s, true, true, true),
              Postal + cAddrCrLf + cAddrCrLf + QStringLiteral("Adresa datové schránky \"abc\" musí mít přesně 7 znaků!"));
}

} // namespace
