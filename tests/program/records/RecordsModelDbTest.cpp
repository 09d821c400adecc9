// The case file's and subject's operations that read zephro-server's database or check a subject
// for the records service: the area and name mask, the completion of the links and the name,
// filling a subject, cutting its addresses and its validity for a way of consignment.
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaModelDb.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// Takes case files and subjects through the steps that prepare them for the records service. For a
// case file, an area id sets the area and its name mask, one link id is completed from the
// database, and the mask with its placeholders filled becomes the name. The area has to be set
// before the links, because it decides which ids are kept. For a subject, a person or applicant
// row fills it, its addresses are cut to what the service takes, and a check returns its
// complaints as text, empty when there are none.
class RecordsModelDb : public TRecordsServerTest
{
};

TEST_F(RecordsModelDb, TheAreaAndItsNameMask)
{
    TSpis s;
    NastavOblastSpisu(&s, QStringLiteral("2"));
    EXPECT_EQ(s.OblastModulu(), omStudium);
    EXPECT_EQ(s.FMaskaNazvu, QStringLiteral("Studium [studium_id] - [label_pr]"));
    // Stays empty if nothing is thrown, so the comparison below proves the exception as well.
    QString Message;
    try {
        NastavOblastSpisu(&s, QStringLiteral("99"));
    } catch (const ESpisovka &e) {
        Message = e.Message;
    }
    EXPECT_EQ(Message, QStringLiteral("Nastal problém v detekci detailů oblasti spisu - 2017-10-31-14-40."));
    // The message is also left in the global, for code that does not see the exception.
    EXPECT_EQ(SpisovkaLastError, Message);
    // The failed call changes nothing: area and mask are still those of area 2.
    EXPECT_EQ(s.OblastModulu(), omStudium);
    EXPECT_EQ(s.FMaskaNazvu, QStringLiteral("Studium [studium_id] - [label_pr]"));
    EXPECT_EQ(VratMaskuPoldeOblastiSpisu(omSmlouva), QStringLiteral("Smlouva [smlouva_id]"));
    // Asked for the mask alone, an unknown area gives an empty text and no exception.
    EXPECT_EQ(VratMaskuPoldeOblastiSpisu(omUnknown), QString());
}

TEST_F(RecordsModelDb, LinksMarksAndNameAreCompleted)
{
    TSpis s;
    NastavOblastSpisu(&s, QStringLiteral("1"));
    // One id is enough: application 301 leads to study 401 and to the label, and both are there
    // before the name is built.
    s.SetVazba_Prihlaska_ID(QStringLiteral("301"));
    DoplnVazebniIDANazevSpisovouZnacku(&s);
    EXPECT_EQ(s.Vazba_Studium_ID(), QStringLiteral("401"));
    EXPECT_EQ(s.FLabelPr, QStringLiteral("Tomáš Černý, Informatika"));
    EXPECT_EQ(s.Nazev(), QStringLiteral("Přihláška 301 - Tomáš Černý, Informatika"));

    TSpis p;
    NastavOblastSpisu(&p, QStringLiteral("4"));
    p.SetVazba_Pohledavka_ID(QStringLiteral("601"));
    DoplnVazebniIDANazevSpisovouZnacku(&p);
    EXPECT_EQ(p.SpisovaZnacka(), QStringLiteral("MU-2026/601"));
    // Outside the application and study areas the study id itself is not kept.
    EXPECT_EQ(p.Vazba_Studium_ID(), QString());
    // The study found for the claim is not lost: it becomes the agenda number.
    EXPECT_EQ(p.AgendoveCislo(), QStringLiteral("401"));
    EXPECT_EQ(p.Nazev(), QStringLiteral("Pohledávka 601 - Tomáš Černý, Informatika"));

    // A placeholder twice gets the value twice; the name is cut to 100 characters.
    TSpis d;
    NastavOblastSpisu(&d, QStringLiteral("2"));
    d.SetVazba_Studium_ID(QStringLiteral("401"));
    // The mask is replaced after the area is set, since setting the area writes it. Filled in, it
    // is "401/401 " with 8 characters plus 120 x, 128 in all, of which 100 remain.
    d.FMaskaNazvu = QStringLiteral("[studium_id]/[studium_id] ") + QString(120, QLatin1Char('x'));
    DoplnVazebniIDANazevSpisovouZnacku(&d);
    EXPECT_EQ(d.Nazev().size(), 100);
    EXPECT_TRUE(d.Nazev().startsWith(QStringLiteral("401/401 xxx")));
    // The completion works in this direction too, from the study to its application.
    EXPECT_EQ(d.Vazba_Prihlaska_ID(), QStringLiteral("301"));
    // A lookup without a row leaves the ids; the name is built in any case.
    TSpis n;
    NastavOblastSpisu(&n, QStringLiteral("3"));
    n.SetVazba_Zahranicni_Cesta_ID(QStringLiteral("999"));
    DoplnVazebniIDANazevSpisovouZnacku(&n);
    // Without a row the label is empty, and the mask's separator stays at the end, with its space.
    EXPECT_EQ(n.Nazev(), QStringLiteral("Zahraniční cesta 999 - "));
}

TEST_F(RecordsModelDb, ASubjectIsFilledFromThePersonOrApplicant)
{
    TSubjekt s;
    // The person id goes in as the second argument, the applicant id below as the fourth; the one
    // that is filled decides the lookup.
    Napln(&s, QStringLiteral("1001"), QString(), QString(), adrKontaktni, false, false, false);
    EXPECT_EQ(s.TypSubjektu(), tsFyzicka);
    EXPECT_EQ(s.Prijmeni(), QStringLiteral("Dvořáková"));
    EXPECT_EQ(s.TitulPred(), QStringLiteral("Ing."));
    EXPECT_EQ(s.AdrPostObec(), QStringLiteral("Brno"));
    EXPECT_EQ(s.AdrPostOrientacniCislo(), QStringLiteral("2a"));
    EXPECT_EQ(s.AdrElKontakt(), QStringLiteral("jana.dvorakova@example.cz"));
    EXPECT_EQ(s.AdrDatovaSchrankaId(), QStringLiteral("abc1234"));
    EXPECT_TRUE(s.PripojitPostovniAdresu());
    EXPECT_TRUE(s.PripojitDatovouSchranku());
    EXPECT_EQ(s.AdrPostTypAdresy(), QStringLiteral("Dorucovaci"));

    TSubjekt u;
    // A natural person's row does not touch the trade name, so a reused object keeps what was
    // there.
    u.SetObchodniNazev(QStringLiteral("zůstane"));
    Napln(&u, QString(), QString(), QStringLiteral("5001"), adrKontaktniTrvaleBydliste, false, false, false);
    EXPECT_EQ(u.Jmeno(), QStringLiteral("Tomáš"));
    EXPECT_EQ(u.AdrPostObec(), QStringLiteral("Zlín"));
    EXPECT_EQ(u.ObchodniNazev(), QStringLiteral("zůstane"));

    // Nothing to look up; a person without a row is still a natural person.
    TSubjekt e;
    // The preset type separates the two cases: with no key the call leaves it alone, while a
    // person id sets tsFyzicka even if no row is found.
    e.SetTypSubjektu(tsPravnicka);
    Napln(&e, QString(), QString(), QString(), adrKontaktni, false, false, false);
    EXPECT_EQ(e.TypSubjektu(), tsPravnicka);
    TSubjekt x;
    x.SetTypSubjektu(tsPravnicka);
    Napln(&x, QStringLiteral("424242"), QString(), QString(), adrKontaktni, false, false, false);
    EXPECT_EQ(x.TypSubjektu(), tsFyzicka);
    EXPECT_EQ(x.Prijmeni(), QString());
}

TEST_F(RecordsModelDb, AddressesAreCutForTheRecordsService)
{
    TSubjekt s;
    s.SetAdrPostObec(QStringLiteral("  Brno  "));
    // Digits are what remains of a number field: this one becomes 12. The next loses its letter
    // and is then cut to four digits, so A1234567 gives 1234.
    s.SetAdrPostEvidencniCislo(QStringLiteral(" ev. č. 12. "));
    s.SetAdrPostPopisneCislo(QStringLiteral("A1234567"));
    // A country code the service does not know is replaced by CZ; an empty one stays empty, as k
    // shows below.
    s.SetAdrPostZeme(QStringLiteral("XX"));
    s.SetAdrPostPoznamka(QString(255, QLatin1Char('p')));
    s.SetAdrElKontakt(QStringLiteral("jana@example.cz"));
    s.SetAdrDatovaSchrankaId(QStringLiteral(" abc1234 "));
    OrezAdresuProESPIS(&s);
    EXPECT_EQ(s.AdrPostObec(), QStringLiteral("Brno"));
    EXPECT_EQ(s.AdrPostEvidencniCislo(), QStringLiteral("12"));
    EXPECT_EQ(s.AdrPostPopisneCislo(), QStringLiteral("1234"));
    EXPECT_EQ(s.AdrPostZeme(), QStringLiteral("CZ"));
    // 255 characters is the limit itself, so the note stays whole.
    EXPECT_EQ(s.AdrPostPoznamka().size(), 255);
    // Each kind of address has its own flag. The e-mail needed no change, while removing the
    // spaces around the data box id already counts as a cut.
    EXPECT_TRUE(s.AdrPostOrezanoProEspis());
    EXPECT_FALSE(s.AdrElOrezanoProEspis());
    EXPECT_TRUE(s.AdrDatovaSchrankaOrezanoProEspis());
    EXPECT_EQ(s.AdrDatovaSchrankaId(), QStringLiteral("abc1234"));

    TSubjekt k;
    k.SetAdrPostObec(QStringLiteral("Brno"));
    k.SetAdrPostPoznamka(QString(255, QLatin1Char('p')));
    OrezAdresuProESPIS(&k);
    EXPECT_EQ(k.AdrPostZeme(), QString());
    EXPECT_FALSE(k.AdrPostOrezanoProEspis());
    // One character over the limit: the note is cut to 255 and the flag, false until now, goes up.
    k.SetAdrPostPoznamka(QString(256, QLatin1Char('p')));
    OrezAdresuProESPIS(&k);
    EXPECT_EQ(k.AdrPostPoznamka().size(), 255);
    EXPECT_TRUE(k.AdrPostOrezanoProEspis());
}

TEST_F(RecordsModelDb, ValidityForAWayOfConsignment)
{
    // An untyped, empty subject is asked for a first name and a surname; the messages are joined
    // by a line break.
    TSubjekt n;
    EXPECT_FALSE(n.SubjektJeVyplnen());
    EXPECT_EQ(JeValidniProESPIS(&n, zzpUnknown),
              QStringLiteral("Není zadáno jméno osoby!\r\nNení zadáno příjmení osoby!"));

    TSubjekt u;
    // Complaints add up: the unsupported type does not stop the length check, and 256 characters
    // is one too many.
    u.SetTypSubjektu(tsUtvar);
    u.SetObchodniNazev(QString(256, QLatin1Char('o')));
    EXPECT_EQ(JeValidniProESPIS(&u, zzpUnknown),
              QStringLiteral("Nepodporovaný typ subjektu \"Utvar\"!\r\nObchodní název \"%1\" nesmí mít více než 255 "
                             "znaků!")
                  .arg(QString(256, QLatin1Char('o'))));

    TSubjekt f;
    f.SetTypSubjektu(tsFyzicka);
    f.SetJmeno(QStringLiteral("Jana"));
    f.SetPrijmeni(QStringLiteral("Malá"));
    f.SetAdrPostObec(QStringLiteral("Brno"));
    f.SetAdrPostPSC(QStringLiteral("602 00"));
    // Two addresses are wrong on purpose, the house number with its letter and the box id with 3
    // characters, so the message tells which address was checked.
    f.SetAdrPostPopisneCislo(QStringLiteral("12b"));
    f.SetAdrDatovaSchrankaId(QStringLiteral("abc"));
    const QString Box = QStringLiteral("Adresa datové schránky \"abc\" musí mít přesně 7 znaků!");
    const QString Postal = QStringLiteral("Popisné číslo \"12b\" může obsahovat jenom čísla!");
    // The data box wins the choice; the postal address is not checked then.
    EXPECT_EQ(JeValidniProESPIS(&f, zzpUnknown), Box);
    EXPECT_EQ(JeValidniProESPIS(&f, zzpPostaDoporucene), Postal);
    // The same postal address passes for this way, so the rule about digits depends on the way
    // chosen.
    EXPECT_EQ(JeValidniProESPIS(&f, zzpPostaExpress), QString());
    EXPECT_EQ(JeValidniProESPIS(&f, zzpDatovaSchranka), Box);
    f.SetAdrElKontakt(QStringLiteral("neplatna"));
    EXPECT_EQ(JeValidniProESPIS(&f, zzpEmailem), QStringLiteral("Emailová adresa \"neplatna\" je neplatná!"));
    // 25 characters, one more than this way allows.
    f.SetJmeno(QString(25, QLatin1Char('j')));
    EXPECT_EQ(JeValidniProESPIS(&f, zzpPostaExpressEvropa),
              QStringLiteral("Jméno \"%1\" nesmí mít více než 24 znaků!").arg(QString(25, QLatin1Char('j'))));
    // This check takes no way and goes through the postal address, the e-mail and the data box in
    // that order. The long first name is not reported, as it belongs to no address.
    EXPECT_EQ(AdresaJeValidniProESPIS(&f), Postal + QStringLiteral("\r\n\r\nEmailová adresa \"neplatna\" je neplatná!"
                                                                    "\r\n") +
                                               Box);
}

} // namespace
