// Subjects: defaults, the fill tests, the postal address fitted to the records service, the name
// cutting, copies and the text dump.
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaSubjekt.h"

#include <gtest/gtest.h>

#include <vector>

// Follows a subject from its defaults, through the tests that decide whether a part is filled in,
// to the fitting of its fields to the records service. Fitting edits the subject in place: an
// address part that does not fit its field moves on to a later one, from the house number towards
// the street and district. Cutting a name raises a flag that a later call does not take back.
// Copying a list gives the target subjects of its own.
TEST(SpisovkaSubjekt, NewSubjectIsAnEmptyNaturalPerson)
{
    TSubjekt S;
    EXPECT_EQ(S.TypSubjektu(), tsFyzicka);
    EXPECT_EQ(S.AdrPostTypAdresy(), QStringLiteral("Dorucovaci"));
    EXPECT_EQ(S.AdrElTypAdresy(), QStringLiteral("mail"));
    EXPECT_EQ(S.DatumNarozeni(), cNullDateTime);
    EXPECT_TRUE(S.Jmeno().isEmpty() && S.AdrPostObec().isEmpty() && S.AdrDatovaSchrankaId().isEmpty());
    EXPECT_FALSE(S.NazevSubjektuOrezanProEspis() || S.PripojitPostovniAdresu() || S.AdrElZeSubjektu());

    S.SetJmeno(QStringLiteral("Jan"));
    S.SetAdrElKontakt(QStringLiteral("jan@example.org"));
    S.SetPripojitDatovouSchranku(true);
    // Clearing leaves the address type empty; it does not bring back the default "mail".
    S.VycistiElektronickouAdresu();
    EXPECT_TRUE(S.AdrElTypAdresy().isEmpty());
    EXPECT_TRUE(S.AdrElKontakt().isEmpty());
    // The request to attach the data box is cleared along with the address.
    S.VycistiDatovouSchranku();
    EXPECT_FALSE(S.PripojitDatovouSchranku());
    // A cleared subject differs from a new one: its kind is tsUnknown, not tsFyzicka.
    S.VycistiSubjekt();
    EXPECT_EQ(S.TypSubjektu(), tsUnknown);
    EXPECT_TRUE(S.Jmeno().isEmpty());
}

TEST(SpisovkaSubjekt, FillTests)
{
    TSubjekt S;
    EXPECT_FALSE(S.SubjektJeVyplnen());
    S.SetJmeno(QStringLiteral("Jan"));
    // A natural person needs the surname as well as the first name.
    EXPECT_FALSE(S.SubjektJeVyplnen());
    S.SetPrijmeni(QStringLiteral("Novák"));
    EXPECT_TRUE(S.SubjektJeVyplnen());
    // The kind decides which fields count. The names set above are still there, but a legal person
    // needs the business name.
    S.SetTypSubjektu(tsPravnicka);
    EXPECT_FALSE(S.SubjektJeVyplnen());
    S.SetObchodniNazev(QStringLiteral("Firma"));
    EXPECT_TRUE(S.SubjektJeVyplnen());
    // Personal names and business name are all set by now, so this check does not show which of
    // them tsOsvc relies on.
    S.SetTypSubjektu(tsOsvc);
    EXPECT_TRUE(S.SubjektJeVyplnen());
    S.SetTypSubjektu(tsUnknown);
    EXPECT_FALSE(S.SubjektJeVyplnen());

    EXPECT_FALSE(S.PostovniAdresaVyplnena());
    S.SetAdrPostObec(QStringLiteral("Brno"));
    // A town is enough for this test, while the postal address also needs the postcode. Both fail
    // once the address type is empty, whatever else is filled in.
    EXPECT_TRUE(S.EwpAdresaVyplnena());
    EXPECT_FALSE(S.PostovniAdresaVyplnena());
    S.SetAdrPostPSC(QStringLiteral("60200"));
    EXPECT_TRUE(S.PostovniAdresaVyplnena());
    S.SetAdrPostTypAdresy(QString());
    EXPECT_FALSE(S.PostovniAdresaVyplnena());
    EXPECT_FALSE(S.EwpAdresaVyplnena());

    // The default type "mail" is present, so it is the missing contact that makes this false.
    EXPECT_FALSE(S.ElektronickaAdresaVyplnena());
    S.SetAdrElKontakt(QStringLiteral("a@b.cz"));
    EXPECT_TRUE(S.ElektronickaAdresaVyplnena());
    EXPECT_FALSE(S.DatovaSchrankaVyplnena());
    S.SetAdrDatovaSchrankaId(QStringLiteral("abc1234"));
    EXPECT_TRUE(S.DatovaSchrankaVyplnena());
}

TEST(SpisovkaSubjekt, PostalAddressIsFittedToTheRecordsService)
{
    struct Case
    {
        // Only a label for the failure messages; it is never put into the subject.
        const char *Jmeno;
        QString P, O, U, M;         // before: descriptive, orientation, street, district
        QString P2, O2, U2, M2;     // after
    };
    // Gives 48 letters, a blank and 11 letters. The street is split at that blank, which ends up
    // in neither part.
    const QString Dlouha = QString(60, u'a').replace(48, 1, u' ');
    // The orientation number accepts five characters, as in "3 12a", but not the seven of
    // "1234abc", which go behind the street instead. With a slash, digits before it stay:
    // "1234/5b" leaves 1234 and passes on 5b. An orientation number that was too long from the
    // start is kept and also copied to the street.
    const std::vector<Case> Cases{
        {"two digits stay", "12", "", "Hlavní", "", "12", "", "Hlavní", ""},
        {"digits and a letter move", "12a", "", "Hlavní", "", "", "12a", "Hlavní", ""},
        {"moved after a blank", "12a", "3", "Hlavní", "", "", "3 12a", "Hlavní", ""},
        {"too long for the orientation number goes to the street", "1234abc", "", "Hlavní", "", "", "",
         "Hlavní 1234abc", ""},
        {"split at the slash", "1234/5b", "", "Hlavní", "", "1234", "5b", "Hlavní", ""},
        {"split after a blank", "1234/5b", "7", "Hlavní", "", "1234", "7 5b", "Hlavní", ""},
        {"rest too long goes to the street", "1234/5678901", "", "Hlavní", "", "1234", "", "Hlavní 5678901", ""},
        {"letters before the slash: the whole value moves", "12a/5", "", "Hlavní", "", "", "12a/5", "Hlavní", ""},
        {"letters before the slash, too long", "12a/567", "", "Hlavní", "", "", "", "Hlavní 12a/567", ""},
        {"long orientation number is also appended", "", "1234567", "Hlavní", "", "", "1234567", "Hlavní 1234567",
         ""},
        {"long street is cut and the rest replaces the district", "", "", Dlouha, "Staré Město", "", "",
         QString(48, u'a'), QString(11, u'a')},
        {"empty street gets no leading blank", "1234abc", "", "", "", "", "", "1234abc", ""},
    };
    for (const Case &C : Cases) {
        // Each case needs a fresh subject, because fitting overwrites the fields and a second run
        // would start from moved values.
        TSubjekt S;
        S.SetAdrPostPopisneCislo(C.P);
        S.SetAdrPostOrientacniCislo(C.O);
        S.SetAdrPostUlice(C.U);
        S.SetAdrPostMestskaCast(C.M);
        S.ZformatujPostovniAdresuProESPIS();
        EXPECT_EQ(S.AdrPostPopisneCislo(), C.P2) << C.Jmeno;
        EXPECT_EQ(S.AdrPostOrientacniCislo(), C.O2) << C.Jmeno;
        EXPECT_EQ(S.AdrPostUlice(), C.U2) << C.Jmeno;
        EXPECT_EQ(S.AdrPostMestskaCast(), C.M2) << C.Jmeno;
    }
}

TEST(SpisovkaSubjekt, TitlesAndNamesAreCut)
{
    TSubjekt S;
    // The blank is trimmed before the cut; otherwise it would use up one of the 35 places and
    // leave 34 letters.
    S.SetTitulPred(u' ' + QString(40, u'T'));
    S.SetTitulZa(QString(12, u'Z'));
    S.ZformatujPostovniAdresuProESPIS();
    EXPECT_EQ(S.TitulPred(), QString(35, u'T'));
    EXPECT_EQ(S.TitulZa(), QString(10, u'Z'));
    // Cut titles do not raise the flag, which concerns names only.
    EXPECT_FALSE(S.NazevSubjektuOrezanProEspis());

    TSubjekt N;
    N.SetJmeno(QString(30, u'j'));
    N.SetPrijmeni(QStringLiteral(" Novák "));
    N.SetObchodniNazev(QString(300, u'o'));
    N.OrezSubjektProESPIS();
    EXPECT_EQ(N.Jmeno(), QString(24, u'j'));
    EXPECT_EQ(N.Prijmeni(), QStringLiteral("Novák"));
    EXPECT_EQ(N.ObchodniNazev().size(), 255);
    // Two fields were cut here, so the flag alone does not tell which.
    EXPECT_TRUE(N.NazevSubjektuOrezanProEspis());

    // Nothing to cut: the flag stays as it was, also when it was already set.
    TSubjekt K;
    K.SetJmeno(QStringLiteral("Jan"));
    K.OrezSubjektProESPIS();
    EXPECT_FALSE(K.NazevSubjektuOrezanProEspis());
    K.SetNazevSubjektuOrezanProEspis(true);
    K.OrezSubjektProESPIS();
    EXPECT_TRUE(K.NazevSubjektuOrezanProEspis());
}

TEST(SpisovkaSubjekt, CopiesAndDump)
{
    TSubjekt S;
    S.SetTypSubjektu(tsPravnicka);
    S.SetObchodniNazev(QStringLiteral("Firma s.r.o."));
    S.SetAdrPostObec(QStringLiteral("Brno"));
    S.SetAdrPostOrezanoProEspis(true);
    S.SetPripojitElektronickouAdresu(true);
    S.SetAdrDatovaSchrankaZeSubjektu(true);
    TSubjekt K;
    K.Assign(&S);
    // Equal dumps stand in for a comparison field by field, but they cover only what the dump
    // prints.
    EXPECT_EQ(K.ToString(), S.ToString());
    EXPECT_TRUE(K.AdrPostOrezanoProEspis());
    EXPECT_TRUE(K.PripojitElektronickouAdresu());
    EXPECT_TRUE(K.AdrDatovaSchrankaZeSubjektu());

    const QString D = S.ToString();
    EXPECT_TRUE(D.startsWith(QStringLiteral("SUBJEKT\r\n----\r\nTypSubjektu = Pravnicka, \r\n")));
    // Every field closes with this separator, the last one included, so the count is the number of
    // fields dumped and changes when one is added.
    EXPECT_EQ(D.count(QStringLiteral(", \r\n")), 26);
    EXPECT_TRUE(D.contains(QStringLiteral("AdrPostObec = Brno, \r\n")));
    EXPECT_TRUE(D.endsWith(QStringLiteral("AdrDatovaSchrankaZeSubjektu = 1, \r\n")));

    TSubjektList L;
    L.Add(std::make_unique<TSubjekt>());
    L.Add(std::make_unique<TSubjekt>());
    L[1]->Assign(&S);
    TSubjektList M;
    M.Add(std::make_unique<TSubjekt>());
    // The target already holds one subject. Ending with two, not three, shows that assigning
    // replaces the content and does not append.
    M.Assign(&L);
    ASSERT_EQ(M.Count(), 2);
    EXPECT_EQ(M[1]->ObchodniNazev(), QStringLiteral("Firma s.r.o."));
    // The pointers differ, so each list has its own subject and changing one leaves the other
    // alone.
    EXPECT_NE(M[1], L[1]);
}
