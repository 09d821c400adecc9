// The states and kinds of records management: database numbers, records-service words and
// display texts, every member both ways.
#include "program/records/SpisovkaEspisValues.h"
#include "program/records/SpisovkaTypes.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

// Pins the tables that turn database numbers and records-service words into states and kinds, and
// these into display texts. Input that matches nothing gives the unknown or undefined member and
// raises no error. The numbers come from the database, so the position of a member in its
// enumeration is part of the stored format and must not shift. Consignment words take two steps,
// first to a consignment state and then to a dispatch state, which has the display text.
TEST(SpisovkaTypes, DatabaseNumbersGiveTheirMemberAndUnknownOtherwise)
{
    // Each loop runs to the last valid number of its enumeration. Comparing as int shows that the
    // member has the very value that was read.
    for (int i = 0; i <= 6; ++i)
        EXPECT_EQ(int(IntToSpisStav(i)), i);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(int(IntToDokumentStav(i)), i);
    for (int i = 0; i <= 3; ++i)
        EXPECT_EQ(int(IntToDruhDokumentu(i)), i);
    for (int i = 0; i <= 29; ++i)
        EXPECT_EQ(int(IntToVypraveniStav(i)), i);
    // 257 is there for its low byte: 257 - 256 = 1, so narrowing to a byte before the range check
    // would turn it into a valid state.
    for (int Bad : {-1, -999, 257, 1000000}) {
        EXPECT_EQ(IntToSpisStav(Bad), ssUnknown) << Bad;
        EXPECT_EQ(IntToDokumentStav(Bad), dsUnknown) << Bad;
        EXPECT_EQ(IntToDruhDokumentu(Bad), ddUnknown) << Bad;
        EXPECT_EQ(IntToVypraveniStav(Bad), vsUnknown) << Bad;
    }
    // The first number past each range, where a bound that is off by one would show.
    EXPECT_EQ(IntToSpisStav(7), ssUnknown);
    EXPECT_EQ(IntToDokumentStav(11), dsUnknown);
    // The loops above compare numbers only; this ties a number to a member's name, so two swapped
    // members would be noticed.
    EXPECT_EQ(IntToDokumentStav(8), dsVypraveno);
    EXPECT_EQ(IntToDruhDokumentu(4), ddUnknown);
    EXPECT_EQ(IntToVypraveniStav(29), vsDatovaZpravaSmazana);
    EXPECT_EQ(IntToVypraveniStav(30), vsUnknown);
}

TEST(SpisovkaTypes, RecordsServiceWordsOfDocumentStates)
{
    // Matching is exact in case and blanks. "pripravenoKVypraveni" is not an accepted word,
    // although state 7 is displayed as ready for dispatch: that state can come from a database
    // number but not from a word.
    const std::vector<std::pair<const char *, TDokumentStav>> Cases{
        {"nevyrizen", dsNevyrizen},
        {"vyrizen", dsVyrizen},
        {"uzavren", dsUzavren},
        {"predanDoSpisovny", dsPredanDoSpisovny},
        {"predanDoArchivuNeboSkartovan", dsPredanDoArchivuNeboSkartovan},
        {"stornovan", dsStornovan},
        {"predanDoArchivu", dsPredanDoArchivu},
        {"skartovan", dsSkartovan},
        {"Vyrizen", dsUnknown},
        {"vyrizen ", dsUnknown},
        {"", dsUnknown},
        {"pripravenoKVypraveni", dsUnknown},
    };
    for (const auto &[Word, Stav] : Cases)
        EXPECT_EQ(EspisToDokumentStav(QString::fromLatin1(Word)), Stav) << Word;
}

TEST(SpisovkaTypes, WaysOfSettlement)
{
    // An empty word and an unrecognised one both give zvUndefined, so a caller cannot tell "not
    // settled" from "not understood".
    const std::vector<std::pair<const char *, TZpusobVyrizeni>> Cases{
        {"", zvUndefined},
        {"dokumentem", zvDokumentem},
        {"postoupenim", zvPostoupenim},
        {"vzetimNaVedomi", zvVzetimNaVedomi},
        {"zaznamemNaDokumentu", zvZaznamemNaDokumentu},
        {"jinyZpusob", zvJinyZpusob},
        {"Dokumentem", zvUndefined},
        {"nic", zvUndefined},
    };
    for (const auto &[Word, Zpusob] : Cases)
        EXPECT_EQ(StrToZpusobVyrizeni(QString::fromLatin1(Word)), Zpusob) << Word;
}

TEST(SpisovkaTypes, ConsignmentStatesBecomeDispatchStates)
{
    struct Case
    {
        const char *Word;
        TZasilkaStav Zasilka;
        TVypraveniStav Vypraveni;
    };
    // Two recognised words change their name on the way: "nevypraveno" becomes vsPripravovano and
    // "stornovano" becomes vsZruseno. The others keep the same name in both enumerations.
    const std::vector<Case> Cases{
        {"nevypraveno", zsNevypraveno, vsPripravovano},
        {"vypraveno", zsVypraveno, vsVypraveno},
        {"doruceno", zsDoruceno, vsDoruceno},
        {"vraceno-jiny-duvod-overeno", zsVracenoJinyDuvodOvereno, vsVracenoJinyDuvodOvereno},
        {"vraceno-jiny-duvod-neovereno", zsVracenoJinyDuvodNeovereno, vsVracenoJinyDuvodNeovereno},
        {"vraceno-adresat-neznamy", zsVracenoAdresatNeznamy, vsVracenoAdresatNeznamy},
        {"vraceno-adresat-se-odstehoval", zsVracenoAdresatSeOdstehoval, vsVracenoAdresatSeOdstehoval},
        {"vraceno-neprijato", zsVracenoNeprijato, vsVracenoNeprijato},
        {"vraceno-nevyzadano", zsVracenoNevyzadano, vsVracenoNevyzadano},
        {"nedoruceno-zpracovano", zsNedorucenoZpracovano, vsNedorucenoZpracovano},
        {"vraceno-adresa-nedostatecna", zsVracenoAdresaNedostatecna, vsVracenoAdresaNedostatecna},
        {"stornovano", zsStornovano, vsZruseno},
        {"Stornovano", zsUnknown, vsUnknown},
        {"", zsUnknown, vsUnknown},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(StavZasilkyFromESPIS(QString::fromLatin1(C.Word)), C.Zasilka) << C.Word;
        // The second step starts from the expected consignment state, not from the result of the
        // first, so a fault in reading the word does not hide or cause one here.
        EXPECT_EQ(StavZasilkyToStavVypraveni(C.Zasilka), C.Vypraveni) << C.Word;
    }
    // These two values are fixed as numbers because the same numbers are read from the database.
    EXPECT_EQ(int(vsZruseno), 8);
    EXPECT_EQ(int(vsNedorucenoZpracovano), 7);
    // The whole chain at once: "stornovano" gives zsStornovano, then vsZruseno, which is number 8
    // and displays as "zrušeno".
    EXPECT_EQ(VypraveniStavToStr(StavZasilkyToStavVypraveni(StavZasilkyFromESPIS(QStringLiteral("stornovano")))),
              QStringLiteral("zrušeno"));
}

TEST(SpisovkaTypes, DisplayTexts)
{
    // The position in the list is the member's number, so the order matters: "Vypraveno" at index
    // 8 belongs to dsVypraveno. The fallback text is the English "unknown", unlike the Czech one
    // used for the other two enumerations.
    const QStringList Dokument{QStringLiteral("unknown"), QStringLiteral("Nevyřízen"), QStringLiteral("Vyřízen"),
                               QStringLiteral("Uzavřen"), QStringLiteral("Předán do spisovny"),
                               QStringLiteral("Předán do archivu nebo skartován"), QStringLiteral("Stornován"),
                               QStringLiteral("Připraven k vypravení"), QStringLiteral("Vypraveno"),
                               QStringLiteral("Předán do archivu"), QStringLiteral("Skartován")};
    for (int i = 0; i < Dokument.size(); ++i)
        EXPECT_EQ(DokumentStavToStr(TDokumentStav(i)), Dokument.at(i)) << i;
    // Numbers just past the end and far past it give the same text as member 0.
    EXPECT_EQ(DokumentStavToStr(TDokumentStav(11)), QStringLiteral("unknown"));
    EXPECT_EQ(DokumentStavToStr(TDokumentStav(200)), QStringLiteral("unknown"));

    const QStringList Druh{QStringLiteral("neznámý"), QStringLiteral("vlastní"), QStringLiteral("doručený"),
                           QStringLiteral("vlastní s vypravením")};
    for (int i = 0; i < Druh.size(); ++i)
        EXPECT_EQ(DruhDokumentuToStr(TDruhDokumentu(i)), Druh.at(i)) << i;
    EXPECT_EQ(DruhDokumentuToStr(TDruhDokumentu(4)), QStringLiteral("neznámý"));

    // Again the index is the member's number. A text inserted in the middle would shift all that
    // follow, for example moving "zrušeno" away from 8.
    const QStringList Vypraveni{
        QStringLiteral("neznámý"),
        QStringLiteral("připravováno"),
        QStringLiteral("vypraveno"),
        QStringLiteral("doručeno"),
        QStringLiteral("nedoručeno"),
        QStringLiteral("nedoručeno - adresát neznámý"),
        QStringLiteral("nedoručeno - adresát nepřevzal"),
        QStringLiteral("nedoručeno - zpracováno"),
        QStringLiteral("zrušeno"),
        QStringLiteral("vyvěšeno"),
        QStringLiteral("sejmuto"),
        QStringLiteral("předáno na vývěsku"),
        QStringLiteral("převzato vývěskou"),
        QStringLiteral("připravováno na vývěsku"),
        QStringLiteral("předáno"),
        QStringLiteral("převzato"),
        QStringLiteral("v distribuci"),
        QStringLiteral("odmítnuto"),
        QStringLiteral("vráceno - jiný důvod (ověřeno)"),
        QStringLiteral("vráceno - jiný důvod (neověreno)"),
        QStringLiteral("vráceno - adresát neznámý"),
        QStringLiteral("vráceno - adresát se odstěhoval"),
        QStringLiteral("vráceno - nepřijato"),
        QStringLiteral("vráceno - nevyžádáno"),
        QStringLiteral("vráceno - adresa nedostatečná"),
        QStringLiteral("datová zpráva doručena - fikcí"),
        QStringLiteral("datová zpráva doručena - přihlášením"),
        QStringLiteral("datová zpráva - přečtena"),
        QStringLiteral("datová zpráva - nedoručena"),
        QStringLiteral("datová zpráva - smazána"),
    };
    // The loop below runs only as far as the list, so a missing last text would go unnoticed
    // without this check. The 30 entries cover the numbers 0 to 29 that IntToVypraveniStav
    // accepts. It asserts, and so stops the test, because a list of the wrong length would make
    // the comparisons that follow misleading.
    ASSERT_EQ(Vypraveni.size(), 30);
    for (int i = 0; i < Vypraveni.size(); ++i)
        EXPECT_EQ(VypraveniStavToStr(TVypraveniStav(i)), Vypraveni.at(i)) << i;
    // The first number past the end falls back to the text of member 0.
    EXPECT_EQ(VypraveniStavToStr(TVypraveniStav(30)), QStringLiteral("neznámý"));
}
