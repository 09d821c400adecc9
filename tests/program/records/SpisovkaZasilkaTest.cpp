// Consignments and files: the manners, dispatch or delivery, the list finders, MIME types and
// hashes of files, copies and the text dump.
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaSoubor.h"
#include "program/records/SpisovkaZasilka.h"

#include "platform/Streams.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises consignments, lists of them and the files attached to them, all in memory apart from
// one temporary folder. A consignment's ids decide whether it counts as a dispatch or a delivery,
// and the list operations build on that decision to pick the current dispatch, the first valid
// consignment, the kind of document or a match for a new one. The file tests follow content from
// disk, stream, raw bytes or Base64 into a file object and check the name, type and hash derived
// from it. The helper hands each new consignment to the list, which owns it, so the returned
// pointer is usable only while the list still holds that consignment. One error text is global, so
// tests that examine it clear it first.
TZasilka *PridejZasilku(TZasilkaList &L, const QString &Zdroj, const QString &Hodnota, int VypraveniDbId = -1)
{
    auto Z = std::make_unique<TZasilka>();
    Z->SetVypraveniZdrojID(Zdroj);
    Z->SetVypraveniHodnotaID(Hodnota);
    Z->SetVypraveniDbId(VypraveniDbId);
    // The pointer is taken before the move, because std::move into the list leaves Z empty.
    TZasilka *R = Z.get();
    L.Add(std::move(Z));
    return R;
}

} // namespace

TEST(SpisovkaZasilka, NewConsignmentIsAnOrdinaryPostalDelivery)
{
    TZasilka Z;
    EXPECT_EQ(Z.ZpusobManipulaceAsString(), QStringLiteral("Posta"));
    EXPECT_EQ(Z.ZpusobZachazeniAsString(), QStringLiteral("BezDoplnkoveSluzby"));
    EXPECT_EQ(Z.DruhZasilky(), QStringLiteral("ObycejnePsani"));
    EXPECT_TRUE(Z.PostovniSluzba().isEmpty());
    // For the database ids -1 means that there is no row; 0 is a different value and must not be
    // used as the default.
    EXPECT_EQ(Z.VypraveniDbId(), -1);
    EXPECT_EQ(Z.VypraveniStavId(), -1);
    EXPECT_EQ(Z.VypraveniDatum(), cNullDateTime);
    EXPECT_EQ(Z.DoruceniDatum(), cNullDateTime);
    // With no dispatch id of any sort set, a consignment counts as a delivery; nothing has to mark
    // it as one.
    EXPECT_TRUE(Z.JeDoruceni());
    EXPECT_FALSE(Z.JeVypraveni());
    EXPECT_TRUE(Z.ZaslanoPostou());
    EXPECT_EQ(Z.Subjekt()->TypSubjektu(), tsFyzicka);
}

TEST(SpisovkaZasilka, MannersOfHandlingAndTreatmentBothWays)
{
    // The order follows the enumeration, whose values start at 1 because 0 is the unknown manner:
    // value 7 pairs with entry 6, ElektronickaPosta.
    const QStringList Manipulace{"Posta", "Osobne", "VerejnaVyhlaska", "DetasovanaPosta", "Kuryr",
                                 "DorucovaciSluzba", "ElektronickaPosta", "Fax", "Telefon", "UstneDoProtokolu",
                                 "EPodatelnaNosic", "EPodatelnaWeb", "EPodatelnaMail", "DatovaSchranka",
                                 "txt_DORUCENI_EWP", "txt_Orko_DORUCENY"};
    TZasilka Z;
    for (int i = 1; i <= 16; ++i) {
        Z.SetZpusobManipulaceAsEnum(TZpusobManipulaceEnum(i));
        EXPECT_EQ(Z.ZpusobManipulaceAsString(), Manipulace.at(i - 1));
        EXPECT_EQ(int(Z.GetZpusobManipulaceAsEnum()), i);
        // The text setter takes a spelling it cannot translate without an exception; the mismatch
        // shows only on reading the enum, as zmUnknown. Every text in the list has a capital
        // letter, so lower case really changes each of them.
        Z.SetZpusobManipulaceAsString(Manipulace.at(i - 1).toLower());
        EXPECT_EQ(Z.GetZpusobManipulaceAsEnum(), zmUnknown) << i;
    }
    const QStringList Zachazeni{"BezDoplnkoveSluzby", "Dodejka", "DodejkaModra", "DodejkaCervena", "Dodejka3D",
                                "DodejkaModra3D", "DodejkaCervena3D", "Dodejka10D", "DodejkaModra10D",
                                "DodejkaCervena10D", "Dodejka1M", "DodejkaModra1M", "DodejkaCervena1M"};
    for (int i = 1; i <= 13; ++i) {
        Z.SetZpusobZachazeniAsEnum(TZpusobZachazeni(i));
        EXPECT_EQ(Z.ZpusobZachazeniAsString(), Zachazeni.at(i - 1));
        EXPECT_EQ(int(Z.GetZpusobZachazeniAsEnum()), i);
    }
    // A known text is put in place so that the loop can show a refused value leaves it as it was.
    Z.SetZpusobManipulaceAsString(QStringLiteral("Fax"));
    // Clearing the global error first makes sure that the text checked after the loop was set by
    // these failures and not by an earlier test.
    SpisovkaLastError.clear();
    // 0 and 17 are the values just outside the valid range of 1 to 16, and 200 is far beyond it.
    for (int Bad : {0, 17, 200}) {
        try {
            Z.SetZpusobManipulaceAsEnum(TZpusobManipulaceEnum(Bad));
            ADD_FAILURE() << Bad;
        } catch (const ESpisovka &E) {
            EXPECT_EQ(E.Message, QStringLiteral("Internal error - Unknown TZpusobManipulaceEnum!"));
        }
        EXPECT_EQ(Z.ZpusobManipulaceAsString(), QStringLiteral("Fax"));
    }
    EXPECT_EQ(SpisovkaLastError, QStringLiteral("Internal error - Unknown TZpusobManipulaceEnum!"));
    // The treatment setter refuses its unknown value as well, and the text left by the last pass
    // of the loop above, i = 13, must survive.
    EXPECT_THROW(Z.SetZpusobZachazeniAsEnum(zzUnknown), ESpisovka);
    EXPECT_EQ(Z.ZpusobZachazeniAsString(), QStringLiteral("DodejkaCervena1M"));

    // EWP counts as post.
    Z.SetZpusobManipulaceAsEnum(zmEWP);
    EXPECT_EQ(Z.ZpusobManipulaceAsString(), QStringLiteral("txt_DORUCENI_EWP"));
    EXPECT_EQ(Z.GetZpusobManipulaceAsEnum(), zmEWP);
    EXPECT_TRUE(Z.ZaslanoPostou());
}

TEST(SpisovkaZasilka, MannerTests)
{
    struct Case
    {
        const char *Manipulace;
        const char *Druh;
        bool Posta, Email, Zprava, Portal, Schranka, Osobne;
    };
    // The manners are not exclusive: ElektronickaPosta with the kind txt_Orko_Zprava is an e-mail
    // and a message at once, so code that branches on these tests must mind their order. The last
    // row, "osobne", shows that the texts are compared with letter case.
    const std::vector<Case> Cases{
        {"Posta", "", true, false, false, false, false, false},
        {"txt_DORUCENI_EWP", "", true, false, false, false, false, false},
        {"ElektronickaPosta", "", false, true, false, false, false, false},
        {"EPodatelnaMail", "", false, true, false, false, false, false},
        {"txt_ZpravaZephro", "", false, false, true, false, false, false},
        {"ElektronickaPosta", "txt_Orko_Zprava", false, true, true, false, false, false},
        {"txt_Orko_DORUCENY", "", false, false, false, true, false, false},
        {"DatovaSchranka", "", false, false, false, false, true, false},
        {"Osobne", "", false, false, false, false, false, true},
        {"osobne", "", false, false, false, false, false, false},
    };
    for (const Case &C : Cases) {
        TZasilka Z;
        Z.SetZpusobManipulaceAsString(QString::fromLatin1(C.Manipulace));
        Z.SetDruhZasilky(QString::fromLatin1(C.Druh));
        EXPECT_EQ(Z.ZaslanoPostou(), C.Posta) << C.Manipulace;
        EXPECT_EQ(Z.ZaslanoEmailem(), C.Email) << C.Manipulace;
        EXPECT_EQ(Z.ZaslanoOrkoZpravou(), C.Zprava) << C.Manipulace;
        EXPECT_EQ(Z.ZaslanoOrkoPortalem(), C.Portal) << C.Manipulace;
        EXPECT_EQ(Z.ZaslanoDatovouSchrankou(), C.Schranka) << C.Manipulace;
        EXPECT_EQ(Z.ZaslanoOsobne(), C.Osobne) << C.Manipulace;
    }
}

TEST(SpisovkaZasilka, DispatchOrDelivery)
{
    TZasilka Z;
    // A source id without a value id or a dispatch row is neither a complete dispatch nor a
    // delivery. Both questions and the barcode then throw instead of answering false or empty.
    Z.SetVypraveniZdrojID(QStringLiteral("orkzep"));
    try {
        Z.JeVypraveni();
        ADD_FAILURE();
    } catch (const ESpisovka &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Ani vypraveni ani doruceni [zdroj=orkzep, hodnotaid=]"));
    }
    EXPECT_THROW(Z.JeDoruceni(), ESpisovka);
    EXPECT_THROW(Z.GetVypraveniBarcode(), ESpisovka);
    // With a dispatch row it is a dispatch anyway.
    Z.SetVypraveniDbId(5);
    EXPECT_TRUE(Z.JeVypraveni());
    // Taking the row id away again leaves the second way to be a dispatch: source id and value id
    // both given.
    Z.SetVypraveniDbId(-1);
    Z.SetVypraveniHodnotaID(QStringLiteral("1A"));
    EXPECT_TRUE(Z.JeVypraveni());
    // A delivery row id of 0 does not make this a delivery, while 3 below does, even though both
    // dispatch ids are still set.
    Z.SetDoruceniDbId(0);
    EXPECT_FALSE(Z.JeDoruceni());
    // A dispatch has no stored barcode of its own here: it is the source id followed by the value
    // id, "orkzep" and "1A".
    EXPECT_EQ(Z.GetVypraveniBarcode(), QStringLiteral("orkzep1A"));
    EXPECT_TRUE(Z.GetDoruceniBarcode().isEmpty());
    Z.SetDoruceniDbId(3);
    EXPECT_TRUE(Z.JeDoruceni());

    TZasilka D;
    // A delivery's barcode is the consignment's own, and the dispatch barcode stays empty without
    // throwing, since this one is clearly a delivery.
    D.SetZasilkaBarcode(QStringLiteral("RR123"));
    EXPECT_EQ(D.GetDoruceniBarcode(), QStringLiteral("RR123"));
    EXPECT_TRUE(D.GetVypraveniBarcode().isEmpty());
}

TEST(SpisovkaZasilka, CurrentDispatchIsTheGreatestHexadecimalId)
{
    TZasilkaList L;
    L.VypocitejAktualniVypraveni(); // no dispatch: nothing
    EXPECT_FALSE(L.AktualniVypraveniExistuje());
    // Read as hexadecimal the ids are 9, 10 and 16, so the third wins. Compared as text, "9" would
    // be the greatest, and a decimal reading could not take "0A".
    TZasilka *A = PridejZasilku(L, QStringLiteral("orkzep"), QStringLiteral("9"));
    TZasilka *B = PridejZasilku(L, QStringLiteral("orkzep"), QStringLiteral("0A"));
    TZasilka *C = PridejZasilku(L, QStringLiteral("orkzep"), QStringLiteral("10"));
    TZasilka *D = PridejZasilku(L, QString(), QString());
    D->SetVypraveniAktualni(true); // deliveries are not touched
    L.VypocitejAktualniVypraveni();
    EXPECT_FALSE(A->VypraveniAktualni());
    EXPECT_FALSE(B->VypraveniAktualni());
    EXPECT_TRUE(C->VypraveniAktualni());
    EXPECT_TRUE(D->VypraveniAktualni());
    EXPECT_EQ(L.VratAktualniVypraveni(), C);
    EXPECT_TRUE(L.AktualniVypraveniExistuje());

    TZasilkaList N;
    // Neither "xyz" nor "G1" is a hexadecimal number, so no dispatch qualifies. The flag set by
    // hand on X must still be cleared, or an outdated current dispatch would remain.
    TZasilka *X = PridejZasilku(N, QStringLiteral("orkzep"), QStringLiteral("xyz"));
    PridejZasilku(N, QStringLiteral("orkzep"), QStringLiteral("G1"));
    X->SetVypraveniAktualni(true);
    N.VypocitejAktualniVypraveni();
    EXPECT_FALSE(X->VypraveniAktualni());
    EXPECT_EQ(N.VratAktualniVypraveni(), nullptr);
    EXPECT_FALSE(N.AktualniVypraveniExistuje());

    // A tie keeps the first.
    TZasilkaList T;
    TZasilka *P = PridejZasilku(T, QStringLiteral("orkzep"), QStringLiteral("a"));
    // "a" and "A" are both 10, so a later dispatch must be strictly greater to replace the one
    // found first.
    TZasilka *Q = PridejZasilku(T, QStringLiteral("orkzep"), QStringLiteral("A"));
    T.VypocitejAktualniVypraveni();
    EXPECT_TRUE(P->VypraveniAktualni());
    EXPECT_FALSE(Q->VypraveniAktualni());
}

TEST(SpisovkaZasilka, ListFinders)
{
    TZasilkaList L;
    // An empty list gives the document's own kind without dispatch, so callers need no check for
    // emptiness.
    EXPECT_EQ(L.VypocitejDruhDokumentu(), ddVlastni);
    TZasilka *Zrusene = PridejZasilku(L, QStringLiteral("orkzep"), QStringLiteral("5"));
    // State 8 counts as cancelled. Such a dispatch is skipped as a valid consignment, yet it still
    // makes the document one with a dispatch.
    Zrusene->SetVypraveniStavId(8);
    EXPECT_EQ(L.VratPrvniPlatnouZasilku(), nullptr);
    EXPECT_EQ(L.VypocitejDruhDokumentu(), ddVlastniSVypravenim);
    EXPECT_TRUE(L.VypraveniExistuje());
    EXPECT_FALSE(L.DoruceniExistuje());
    TZasilka *Doruceni = PridejZasilku(L, QString(), QString());
    Doruceni->SetZasilkaBarcode(QStringLiteral("RR1"));
    EXPECT_EQ(L.VratPrvniPlatnouZasilku(), Doruceni);
    // One delivery is enough to make the document a delivered one, although a dispatch stands
    // before it in the list.
    EXPECT_EQ(L.VypocitejDruhDokumentu(), ddDoruceny);
    Zrusene->SetVypraveniStavId(31); // outside the states: unknown, so not cancelled
    // Both consignments are valid now, and the earlier one in the list is returned.
    EXPECT_EQ(L.VratPrvniPlatnouZasilku(), Zrusene);

    // An empty barcode finds nothing. The next lines show that a dispatch is found by its composed
    // barcode and a delivery by its own, with letter case respected.
    EXPECT_EQ(L.VratZasilku(QString()), nullptr);
    EXPECT_EQ(L.VratZasilku(QStringLiteral("orkzep5")), Zrusene);
    EXPECT_EQ(L.VratZasilku(QStringLiteral("RR1")), Doruceni);
    EXPECT_EQ(L.VratZasilku(QStringLiteral("rr1")), nullptr);

    // A new consignment of the same texts.
    TZasilka Nove;
    // A dispatch row id alone makes this a dispatch without a value id, which can only match one
    // in the list that has no value id either.
    Nove.SetVypraveniDbId(9);
    Nove.SetDatovaSchrankaZpravaID(QStringLiteral("M1"));
    EXPECT_EQ(L.VratZasilkuPodleParametru(&Nove), nullptr); // the dispatch in the list has a value id
    TZasilka *Bez = PridejZasilku(L, QString(), QString(), 7);
    EXPECT_EQ(L.VratZasilkuPodleParametru(&Nove), nullptr); // the data-box message differs
    Bez->SetDatovaSchrankaZpravaID(QStringLiteral("M1"));
    // The row ids are 7 and 9, so they take no part in the comparison; the data-box message id
    // does.
    EXPECT_EQ(L.VratZasilkuPodleParametru(&Nove), Bez);
    EXPECT_EQ(L.VratZasilkuPodleParametru(nullptr), nullptr);
    // Left at its defaults, this is a delivery and is compared with the deliveries in the list. A
    // barcode on one side only, or a differing delivery date as at the end, prevents the match.
    TZasilka NoveDoruceni;
    EXPECT_EQ(L.VratZasilkuPodleParametru(&NoveDoruceni), nullptr); // the delivery has a barcode
    Doruceni->SetZasilkaBarcode(QString());
    EXPECT_EQ(L.VratZasilkuPodleParametru(&NoveDoruceni), Doruceni);
    NoveDoruceni.SetDoruceniDatum(45000);
    EXPECT_EQ(L.VratZasilkuPodleParametru(&NoveDoruceni), nullptr);
}

TEST(SpisovkaZasilka, DispatchesWithoutValueIdAreDropped)
{
    TZasilkaList L;
    // Each of these two is a dispatch through its row id but has no value id. They stand on both
    // sides of the delivery, so removal must cope with the first and the last position.
    PridejZasilku(L, QString(), QString(), 4);
    TZasilka *D = PridejZasilku(L, QString(), QString());
    PridejZasilku(L, QString(), QString(), 5);
    // The result tells whether anything was dropped: true for this call, false for the repeated
    // one below, which finds just the delivery.
    EXPECT_TRUE(L.VyradVypraveniBezBarcode());
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L[0], D);
    EXPECT_FALSE(L.VyradVypraveniBezBarcode());

    // A consignment with only one of its dispatch ids stops the list operations.
    PridejZasilku(L, QStringLiteral("orkzep"), QString());
    EXPECT_THROW(L.VypraveniExistuje(), ESpisovka);
}

TEST(SpisovkaZasilka, CopyAndDump)
{
    TZasilka Z;
    Z.SetVypraveniZdrojID(QStringLiteral("orkzep"));
    Z.SetVypraveniHodnotaID(QStringLiteral("7"));
    Z.SetVypravnaZkratka(QStringLiteral("VYP"));
    Z.Subjekt()->SetPrijmeni(QStringLiteral("Novák"));
    auto F = std::make_unique<TEspisSoubor>();
    F->LoadFromRawByteString("abc");
    F->SetProvedlKdoPerID(cSpsAdminPerID); // a handler known without a server
    Z.Soubory()->Add(std::move(F));
    TZasilka K;
    // The copy must carry the subject and the files as well as the plain fields: the dumps are
    // compared whole, and the file's content is read from the copy.
    K.Assign(&Z);
    EXPECT_EQ(K.ToString(), Z.ToString());
    EXPECT_EQ(K.VypravnaZkratka(), QStringLiteral("VYP"));
    ASSERT_EQ(K.Soubory()->Count(), 1);
    EXPECT_EQ(K.Soubory()->Items(0)->ObsahSouboru(), QByteArray("abc"));

    const QString D = Z.ToString();
    // The head is cut off before the subject's part, so that the count of line ends below covers
    // the consignment's own fields and not those of the subject.
    const QString Hlava = D.left(D.indexOf(QStringLiteral("SUBJEKT")));
    EXPECT_TRUE(Hlava.startsWith(QStringLiteral("ZASILKA\r\n----\r\nZpusobManipulaceAsString = Posta, \r\n")));
    // Each field line ends with a comma, a blank and a line break, which makes 19 lines. A field
    // added to the dump changes this number.
    EXPECT_EQ(Hlava.count(QStringLiteral(", \r\n")), 19);
    EXPECT_TRUE(Hlava.endsWith(QStringLiteral("PocetSouboru = 1, \r\n\r\n")));
    EXPECT_TRUE(D.endsWith(Z.Subjekt()->ToString()));
}

// ---- files

TEST(SpisovkaSoubor, MimeTypeOfTheLastExtension)
{
    // Only what follows the last dot counts, without regard to letter case: a.tar.png is an image
    // and a.png.pdf a PDF. A name with no dot, or with nothing after it, gives an empty type.
    const std::vector<std::pair<const char *, const char *>> Cases{
        {"a.pdf", "application/pdf"},   {"a.PDF", "application/pdf"},  {"a.tar.png", "image/png"},
        {"a.png.pdf", "application/pdf"}, {"foto.JPEG", "image/jpeg"}, {"a.", ""},
        {"bez", ""},                    {"data.xml", "application/xml"},
    };
    for (const auto &[Nazev, Typ] : Cases)
        EXPECT_EQ(GetMimeTypeEx(QString::fromLatin1(Nazev)), QString::fromLatin1(Typ)) << Nazev;
}

TEST(SpisovkaSoubor, NewFileIsAnEmptyPdfBody)
{
    TEspisSoubor S;
    EXPECT_EQ(S.FsDbId(), -1);
    EXPECT_EQ(S.PrilohaDbId(), -1);
    EXPECT_EQ(S.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_EQ(S.TypPrilohy(), tpMain);
    EXPECT_EQ(S.MimeType(), cPdfMimeType);
    EXPECT_EQ(S.Nazev(), QStringLiteral("priloha.pdf"));
    EXPECT_EQ(S.Velikost(), 0);
    EXPECT_TRUE(S.Hash().isEmpty());
    EXPECT_TRUE(S.ObsahSouboru().isEmpty());
    EXPECT_TRUE(S.NazevFS().isEmpty());
    // With the id at -1 the load returns false and does not throw.
    EXPECT_FALSE(S.NactiSouborZFS()); // no file-store id
    S.Init(12);
    EXPECT_EQ(S.FsDbId(), 12);
}

TEST(SpisovkaSoubor, LoadingGivesNamesTypesAndHash)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Cesta = Dir.filePath(QStringLiteral("obrazek.png"));
    {
        QFile F(Cesta);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("PNGDATA");
    }
    TEspisSoubor S;
    // Loading a file that does not exist is silent: the name, the type and the empty file-store
    // name stay as in a new object, so a caller has to check for content itself.
    S.LoadFromFile(Dir.filePath(QStringLiteral("chybi.pdf")));
    EXPECT_EQ(S.Nazev(), QStringLiteral("priloha.pdf"));
    EXPECT_EQ(S.MimeType(), cPdfMimeType);
    EXPECT_TRUE(S.NazevFS().isEmpty());
    S.LoadFromFile(Cesta);
    EXPECT_EQ(S.Nazev(), QStringLiteral("obrazek.png"));
    EXPECT_EQ(S.MimeType(), QStringLiteral("image/png"));
    EXPECT_EQ(S.ObsahSouboru(), QByteArray("PNGDATA"));
    EXPECT_EQ(S.Velikost(), 7);
    EXPECT_FALSE(S.NazevFS().isEmpty());
    // The hash is the Base64 text of the 16 raw MD5 bytes, 24 characters long, and not the usual
    // 32 hexadecimal digits.
    EXPECT_EQ(S.Hash(), QString::fromLatin1(QCryptographicHash::hash("PNGDATA", QCryptographicHash::Md5).toBase64()));
    // The hash leaves the content where it was.
    EXPECT_EQ(S.Hash(), S.Hash());

    const QString PrvniFS = S.NazevFS();
    TMemoryStream M;
    M.Write("PDF!", 4);
    // This variant replaces content, name and type but keeps the file-store name; LoadFromStream
    // below assigns a new one. The stream is not rewound here, and the whole content is still
    // expected.
    S.LoadFromStreamEx(&M, QStringLiteral("dopis.pdf"));
    EXPECT_EQ(S.NazevFS(), PrvniFS);
    EXPECT_EQ(S.ObsahSouboru(), QByteArray("PDF!"));
    EXPECT_EQ(S.MimeType(), QStringLiteral("application/pdf"));
    S.LoadFromStream(&M, QStringLiteral("dopis2.pdf"));
    EXPECT_NE(S.NazevFS(), PrvniFS);
    EXPECT_EQ(S.Nazev(), QStringLiteral("dopis2.pdf"));

    // Empty input is ignored, for Base64 as for raw bytes below, so neither call can be used to
    // empty a file.
    S.LoadFromBase64(QByteArray());
    EXPECT_EQ(S.ObsahSouboru(), QByteArray("PDF!"));
    S.LoadFromBase64(QByteArray("aGVsbG8="));
    EXPECT_EQ(S.ObsahSouboru(), QByteArray("hello"));
    S.LoadFromRawByteString(QByteArray());
    EXPECT_EQ(S.ObsahSouboru(), QByteArray("hello"));
    S.LoadFromRawByteString(QByteArray("xyz"));
    EXPECT_EQ(S.ObsahSouboru(), QByteArray("xyz"));

    // A name keeps the file-store name once given.
    TEspisSoubor N;
    // The first name also creates a file-store name. A later one changes just the visible name and
    // the type, so content already stored stays reachable.
    N.SetNazev(QStringLiteral("a.xml"));
    const QString FS = N.NazevFS();
    EXPECT_FALSE(FS.isEmpty());
    EXPECT_EQ(N.MimeType(), QStringLiteral("application/xml"));
    N.SetNazev(QStringLiteral("b.json"));
    EXPECT_EQ(N.NazevFS(), FS);
    EXPECT_EQ(N.MimeType(), QStringLiteral("application/json"));
}

TEST(SpisovkaSoubor, Base64IsReadWholeOrRefusedNamingTheFile)
{
    // Line-broken (MIME) text is still one content.
    const QByteArray Pdf = QByteArray("%PDF-1.4 ") + QByteArray(200, 'x');
    QByteArray Mime;
    const QByteArray B = Pdf.toBase64();
    // Pdf has 209 bytes, which give 280 Base64 characters: three lines of 76 and one of 52, each
    // closed by CR LF.
    for (qsizetype I = 0; I < B.size(); I += 76)
        Mime += B.mid(I, 76) + "\r\n";
    // CR, LF and blanks are skipped wherever they stand, even after the padding.
    const struct
    {
        const char *Why;
        QByteArray Text;
        QByteArray Content;
    } Good[] = {
        {"plain", "aGVsbG8=", "hello"},
        {"two pad", "aGk=", "hi"},
        {"no pad", "aGVs", "hel"},
        {"line breaks and blanks", "aGVs\r\nbG8=\n ", "hello"},
        {"MIME", Mime, Pdf},
    };
    for (const auto &C : Good) {
        TEspisSoubor S;
        S.LoadFromBase64(C.Text);
        EXPECT_EQ(S.ObsahSouboru(), C.Content) << C.Why;
    }

    // After skipping, the length must be a multiple of four and padding may stand only at the end:
    // "aGVsbG8" has 7 characters, while "aG=sbG8=" has 8 but a pad inside. The cut text loses its
    // last line break and three characters, which leaves 277. A tabulator is not among the skipped
    // characters.
    const struct
    {
        const char *Why;
        QByteArray Text;
    } Bad[] = {
        {"character outside the alphabet", "aGV*bG8="},
        {"tabulator", "aGVs\tbG8="},
        {"URL alphabet", "aGV-bG8_"},
        {"one short", "aGVsbG8"},
        {"one over", "aGVsbG8=a"},
        {"padding inside", "aG=sbG8="},
        {"three pads", "aG==="},
        {"padding only", "===="},
        {"cut MIME text", Mime.left(Mime.size() - 5)},
    };
    for (const auto &C : Bad) {
        TEspisSoubor S;
        S.SetNazev(QStringLiteral("rozhodnutí.pdf"));
        // Old content is loaded first so that a refusal can be told from a partial overwrite.
        S.LoadFromRawByteString("staré");
        SpisovkaLastError.clear();
        try {
            S.LoadFromBase64(C.Text);
            ADD_FAILURE() << C.Why << ": accepted";
        } catch (const ESpisovka &E) {
            // The exception and the global error must carry the same text, and that text names the
            // file in quotation marks, so a user can tell which of several files was refused.
            EXPECT_EQ(E.Message, SpisovkaLastError) << C.Why;
            EXPECT_TRUE(E.Message.contains(QStringLiteral("\"rozhodnutí.pdf\""))) << C.Why;
        }
        EXPECT_EQ(S.ObsahSouboru(), QByteArray("staré")) << C.Why << ": nothing of it is stored";
    }
}

TEST(SpisovkaSoubor, CopyAndList)
{
    TEspisSoubor S;
    S.SetProvedlKdoPerID(cSpsAdminPerID); // copies ask for the handler: one known without a server
    S.SetHodnotaID(QStringLiteral("42"));
    S.SetTypPrilohy(tpSignature);
    S.SetMimeType(QStringLiteral("x/y"));
    S.LoadFromRawByteString("data");
    // The file-store name is set before SetNazev below, which therefore leaves it alone; the copy
    // must show this name and not a generated one.
    S.SetNazevFS(QStringLiteral("fsname"));
    S.SetExistujeVeSpisovce(true);
    S.SetNazev(QStringLiteral("podpis.p7s"));
    TEspisSoubor K;
    K.Assign(&S);
    EXPECT_EQ(K.Barcode(), QStringLiteral("orkzep42"));
    EXPECT_EQ(K.TypPrilohy(), tpSignature);
    EXPECT_EQ(K.ObsahSouboru(), QByteArray("data"));
    EXPECT_EQ(K.NazevFS(), QStringLiteral("fsname"));
    // The flag was set on S, but a copy does not inherit it: it starts as not yet present in the
    // registry.
    EXPECT_FALSE(K.ExistujeVeSpisovce());
    EXPECT_EQ(K.Hash(), S.Hash());

    TEspisSouborList L;
    // The check returns the text of the problem, so an empty string means valid. An empty list
    // passes, although it has no document body.
    EXPECT_TRUE(L.JeValidniProESPIS().isEmpty());
    EXPECT_FALSE(L.ObsahujeTeloDokumentu());
    auto Telo = std::make_unique<TEspisSoubor>();
    Telo->SetProvedlKdoPerID(cSpsAdminPerID);
    // The body gets the same name as the signature file S, so the searches below can tell the two
    // apart only by attachment type.
    Telo->SetNazev(QStringLiteral("podpis.p7s"));
    TEspisSoubor *T = Telo.get();
    L.Add(std::move(Telo));
    L.Add(std::make_unique<TEspisSoubor>());
    L[1]->Assign(&S);
    // tpUnknown works as a wildcard that matches whatever type the named file has; with a concrete
    // type both the name and the type must agree.
    EXPECT_TRUE(L.ExistujeSoubor(QStringLiteral("podpis.p7s"), tpUnknown));
    EXPECT_TRUE(L.ExistujeSoubor(QStringLiteral("podpis.p7s"), tpMain));
    EXPECT_TRUE(L.ExistujeSoubor(QStringLiteral("podpis.p7s"), tpSignature));
    EXPECT_FALSE(L.ExistujeSoubor(QStringLiteral("Podpis.p7s"), tpUnknown));
    EXPECT_FALSE(L.ExistujeSoubor(QStringLiteral("podpis.p7s"), tpMeta));
    EXPECT_EQ(L.VratSoubor(QStringLiteral("orkzep42")), L[1]);
    EXPECT_EQ(L.VratSoubor(QStringLiteral("ORKZEP42")), nullptr);
    EXPECT_EQ(L.VratTeloDokumentu(), T);
    EXPECT_TRUE(L.JeValidniProESPIS().isEmpty());
    // A new file is a main body by default, so this one makes two bodies in the list and turns the
    // check from valid to an error.
    L.Add(std::make_unique<TEspisSoubor>());
    L[2]->SetProvedlKdoPerID(cSpsAdminPerID);
    EXPECT_EQ(L.JeValidniProESPIS(), QStringLiteral("Seznam souborů obsahuje více než jedno tělo!"));

    TEspisSouborList M;
    // The list copy keeps the order, so index 1 is again the signature file with its content.
    M.Assign(&L);
    ASSERT_EQ(M.Count(), 3);
    EXPECT_EQ(M[1]->ObsahSouboru(), QByteArray("data"));
}
