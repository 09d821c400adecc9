// The dispatch and delivery tables: every manner both ways, the older interface versions, and the
// rows that share their texts.
#include "program/records/SpisovkaZasilka.h"
#include "program/records/SpisovkaZasilkaParametry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the tables that tie a consignment's manner, a number from 1 to 18, to the four texts
// stored with it, and the lookups that read those texts back. The table builders are run on a
// blank array and compared row by row, while literal text sets go through the dispatch and
// delivery lookups and must give the expected number, 0 meaning no match. A round trip then joins
// both directions, and the last test covers the choice between dispatch and delivery by kind of
// document. The tests share no state, and each builds its own tables.
struct TZasilkaTexty
{
    const char *M, *Z, *S, *D;
};

QString ZasTxt(const char *T)
{
    // The literals passed here must stay ASCII: fromLatin1 would split an accented letter of a
    // UTF-8 source into two characters, and no row would match.
    return QString::fromLatin1(T);
}

TZasilkaZpusob VypraveniZ(const TZasilkaTexty &T)
{
    return VypraveniZasilkyPodleParametruZasilky(ZasTxt(T.M), ZasTxt(T.Z), ZasTxt(T.S), ZasTxt(T.D));
}

TZasilkaZpusob DoruceniZ(const TZasilkaTexty &T)
{
    return DoruceniZasilkyPodleParametruZasilky(ZasTxt(T.M), ZasTxt(T.Z), ZasTxt(T.S), ZasTxt(T.D));
}

TStringArray TabulkaZ(TParamProc Proc)
{
    // The array has its full size before the builder runs: 18 rows of 6 cells make 108. Cell c of
    // row r, both counted from 0, is at 6 * r + c.
    TStringArray A;
    for (int i = 0; i < 108; ++i)
        A.append(QString());
    Proc(A);
    return A;
}

} // namespace

TEST(SpisovkaZasilkaParametry, EveryTableHasEighteenRowsWithTheSameNamesAndPictures)
{
    TParamProcList Vse;
    PripravSeznamParametruVypraveni(Vse, false);
    TParamProcList D;
    PripravSeznamParametruDoruceni(D, false);
    // These sizes are asserted, not just expected, because Vse.front() below needs a list that is
    // not empty.
    ASSERT_EQ(Vse.size(), 6u);
    ASSERT_EQ(D.size(), 2u);
    Vse.insert(Vse.end(), D.begin(), D.end());
    Vse.push_back(PripravComboParametryVypraveni_API_2_33_Oprava_1);
    Vse.push_back(PripravComboParametryDoruceni_API_2_36_UpravaEmail);
    const TStringArray Prvni = TabulkaZ(Vse.front());
    EXPECT_EQ(Prvni.at(0), QStringLiteral("předáno osobně"));
    EXPECT_EQ(Prvni.at(1), QStringLiteral("49"));
    EXPECT_EQ(Prvni.at(6 * 9), QStringLiteral("poštou - dodejka, do vlastních rukou"));
    EXPECT_EQ(Prvni.at(6 * 17), QStringLiteral("portálem Orko"));
    EXPECT_EQ(Prvni.at(6 * 17 + 1), QStringLiteral("216"));
    // Just the first two cells of a row, name and picture, must agree between tables. The four
    // texts behind them may differ from version to version, so they are not compared.
    for (TParamProc P : Vse) {
        const TStringArray T = TabulkaZ(P);
        ASSERT_EQ(T.size(), 108);
        for (int r = 0; r < 18; ++r) {
            EXPECT_EQ(T.at(6 * r), Prvni.at(6 * r));
            EXPECT_EQ(T.at(6 * r + 1), Prvni.at(6 * r + 1));
        }
    }
    // The historical lists leave the current builders out.
    TParamProcList H;
    PripravSeznamParametruVypraveni(H, true);
    EXPECT_EQ(H.size(), 5u);
    EXPECT_EQ(H.back(), &PripravComboParametryVypraveni_API_2_33);
    // H still holds the five dispatch builders here, so a size of 1 afterwards shows that the
    // function replaces the list's content and does not append to it.
    PripravSeznamParametruDoruceni(H, true);
    ASSERT_EQ(H.size(), 1u);
    EXPECT_EQ(H.front(), &PripravComboParametryDoruceni_API_2_36);
}

TEST(SpisovkaZasilkaParametry, DispatchTextsOfAllVersions)
{
    // The third text decides between rows that otherwise agree: DoporucenaZasilkaDoZahranici gives
    // 8 when it is empty, 11 with Dodejka and 12 with the longer combination. Letter case counts,
    // so "posta" gives 0. For Osobne and DatovaSchranka the other three texts may be arbitrary.
    const std::vector<std::pair<TZasilkaTexty, int>> Cases{
        {{"Posta", "", "txt_DOPORUCENA", "DoporucenaZasilka"}, 7},
        {{"Posta", "", "", "DoporucenaZasilka"}, 7},
        {{"Posta", "BezDoplnkoveSluzby", "", "ObycejnePsani"}, 4},
        {{"ElektronickaPosta", "BezDoplnkoveSluzby", "", ""}, 13},
        {{"Osobne", "x", "y", "z"}, 1},
        {{"DatovaSchranka", "BezDoplnkoveSluzby", "a", "b"}, 3},
        {{"", "", "", ""}, 0},
        {{"Posta", "", "", "ObycejnaZasilkaDoZahranici"}, 5},
        {{"Posta", "", "", "DoporucenaZasilkaDoZahranici"}, 8},
        {{"Posta", "", "Dodejka", "DoporucenaZasilkaDoZahranici"}, 11},
        {{"Posta", "", "Dodejka|DoVlastnichRukou", "DoporucenaZasilka"}, 10},
        {{"Posta", "", "Dodejka|txt_DOPORUC_ZAHR_S", "DoporucenaZasilkaDoZahranici"}, 12},
        {{"EPodatelnaMail", "BezDoplnkoveSluzby", "", "ObycejnePsani"}, 13},
        {{"posta", "", "txt_DOPORUCENA", "DoporucenaZasilka"}, 0},
        {{"ElektronickaPosta", "", "", "txt_Orko_Zprava"}, 2},
    };
    for (const auto &[T, Zpusob] : Cases)
        EXPECT_EQ(int(VypraveniZ(T)), Zpusob) << T.M << '|' << T.Z << '|' << T.S << '|' << T.D;
}

TEST(SpisovkaZasilkaParametry, DeliveryTexts)
{
    // The set with txt_DOPORUCENA, which the dispatch lookup reads as 7, gives 0 here; a delivery
    // needs the third text empty to be 7.
    const std::vector<std::pair<TZasilkaTexty, int>> Cases{
        {{"EPodatelnaMail", "", "", "ObycejnePsani"}, 13},
        {{"ElektronickaPosta", "", "", "ObycejnePsani"}, 13},
        {{"Osobne", "", "", ""}, 1},
        {{"DatovaSchranka", "x", "", "ObycejnePsani"}, 3},
        {{"", "", "", ""}, 0},
        {{"Posta", "", "txt_DOPORUCENA", "DoporucenaZasilka"}, 0},
        {{"Posta", "", "", "DoporucenaZasilka"}, 7},
    };
    for (const auto &[T, Zpusob] : Cases)
        EXPECT_EQ(int(DoruceniZ(T)), Zpusob) << T.M << '|' << T.Z << '|' << T.S << '|' << T.D;
}

TEST(SpisovkaZasilkaParametry, EveryMannerSurvivesTheRoundTripExceptTheSharedRows)
{
    for (int z = 1; z <= 18; ++z) {
        QString M, Z, S, D;
        VratParametryZasilkyPodleDoruceni(TZasilkaZpusob(z), M, Z, S, D);
        // Texts shared by two rows come back as the lower number, for example 10 as 7, so a
        // delivery's manner cannot be fully recovered from its texts.
        const int Zpet = DoruceniZasilkyPodleParametruZasilky(M, Z, S, D);
        // Rows 10 to 12 of the delivery tables repeat rows 7 to 9.
        EXPECT_EQ(Zpet, (z >= 10 && z <= 12) ? z - 3 : z) << z;
        // The current dispatch table read back through the dispatch lookup.
        TStringArray V = TabulkaZ(PripravComboParametryVypraveni_Aktualni);
        // Manners count from 1 and rows from 0: manner 10 starts at cell 54, its name and picture
        // are cells 54 and 55, and its four texts are cells 56 to 59.
        const int B = (z - 1) * 6;
        EXPECT_EQ(int(VypraveniZasilkyPodleParametruZasilky(V.at(B + 2), V.at(B + 3), V.at(B + 4), V.at(B + 5))), z)
            << z;
    }
    // The outputs start as "x", so finding them empty after the first bad number shows that the
    // call clears them and does not merely return early.
    QString M = QStringLiteral("x"), Z = QStringLiteral("x"), S = QStringLiteral("x"), D = QStringLiteral("x");
    for (int Bad : {0, 19, 255}) {
        VratParametryZasilkyPodleDoruceni(TZasilkaZpusob(Bad), M, Z, S, D);
        EXPECT_TRUE(M.isEmpty() && Z.isEmpty() && S.isEmpty() && D.isEmpty()) << Bad;
    }
    VratParametryZasilkyPodleDoruceni(zzpOrkoZprava, M, Z, S, D);
    // Joining with bars checks all four texts at once and keeps empty ones visible: three bars in
    // a row mean that the second and third are empty.
    EXPECT_EQ(QStringList({M, Z, S, D}).join(u'|'), QStringLiteral("txt_ZPRAVA_ZEPHRO|||ObycejnePsani"));
    VratParametryZasilkyPodleDoruceni(zzpDodejkaDoVlastnichRukou, M, Z, S, D);
    EXPECT_EQ(QStringList({M, Z, S, D}).join(u'|'), QStringLiteral("Posta|||DoporucenaZasilka"));
}

TEST(SpisovkaZasilkaParametry, KindOfDocumentChoosesTheTables)
{
    const TZasilkaTexty JenVypraveni{"Posta", "", "txt_DOPORUCENA", "DoporucenaZasilka"};
    const auto Urci = [&](TDruhDokumentu Druh, const TZasilkaTexty &T) {
        return int(UrciZpusobZasilky(Druh, ZasTxt(T.M), ZasTxt(T.Z), ZasTxt(T.S), ZasTxt(T.D)));
    };
    // The same four texts are used for three kinds of document, so the differing results come from
    // the kind alone: 7 through the dispatch tables, 0 through the delivery tables.
    EXPECT_EQ(Urci(ddVlastni, JenVypraveni), 7);
    EXPECT_EQ(Urci(ddVlastniSVypravenim, JenVypraveni), 7);
    EXPECT_EQ(Urci(ddDoruceny, JenVypraveni), 0);
    // Osobne is manner 1 for dispatch and for delivery, yet an unknown kind still gives 0, so no
    // table is consulted as a fallback.
    EXPECT_EQ(Urci(ddUnknown, {"Osobne", "", "", ""}), 0);
    EXPECT_EQ(Urci(ddDoruceny, {"EPodatelnaMail", "", "", "ObycejnePsani"}), 13);

    TZasilka Z;
    NastavParametryZasilkyPodleDoruceni(zzpEmailem, &Z);
    EXPECT_EQ(Z.ZpusobManipulaceAsString(), QStringLiteral("ElektronickaPosta"));
    EXPECT_TRUE(Z.ZpusobZachazeniAsString().isEmpty());
    EXPECT_TRUE(Z.PostovniSluzba().isEmpty());
    EXPECT_EQ(Z.DruhZasilky(), QStringLiteral("ObycejnePsani"));
    EXPECT_EQ(UrciZpusobZasilky(ddDoruceny, &Z), zzpEmailem);
    // No manner empties all four texts, and nothing else of the consignment changes.
    Z.SetVypraveniHodnotaID(QStringLiteral("7"));
    NastavParametryZasilkyPodleDoruceni(zzpUnknown, &Z);
    EXPECT_TRUE(Z.ZpusobManipulaceAsString().isEmpty());
    EXPECT_TRUE(Z.DruhZasilky().isEmpty());
    EXPECT_EQ(Z.VypraveniHodnotaID(), QStringLiteral("7"));
}
