// Documents and case files: defaults, module links, barcodes, validity messages, copies, the
// document list and the text dumps.
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The owner and handler of these tests are known, so the dumps ask no server.
void DokumentBezDotazu(TDokument &D)
{
    // Id and name are stored as a pair, so the name is already there when a dump reads it. Call
    // this after any other setter of the owner or handler, because it replaces both.
    D.NastavKompletVlastniKdo(7, QStringLiteral("novak"));
    D.NastavKompletProvedlKdo(8, QStringLiteral("svoboda"));
}

} // namespace

TEST(SpisovkaDokument, NewDocumentDefaults)
{
    TDokument D;
    EXPECT_EQ(D.DbId(), -1);
    EXPECT_EQ(D.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_TRUE(D.HodnotaID().isEmpty());
    // The source id is already orkzep, but no barcode is built from it until a setter runs, so a
    // new document reads as having no barcode rather than a bare prefix.
    EXPECT_TRUE(D.BarCode().isEmpty());
    EXPECT_EQ(D.Druh(), ddVlastni);
    EXPECT_TRUE(D.DrzeniZephrem());
    EXPECT_EQ(D.OblastModulu(), omUnknown);
    EXPECT_EQ(D.TiskovaSkupinaID(), -1);
    EXPECT_EQ(D.TypDokumentuId(), 1);
    EXPECT_EQ(D.TypDokumentuNazev(), QStringLiteral("ZEPHRO"));
    EXPECT_EQ(D.StavDokumentu(), dsNevyrizen);
    EXPECT_EQ(D.StavDokumentuNazev(), QStringLiteral("Nevyřízen"));
    EXPECT_EQ(D.StavDokumentuEspis(), QStringLiteral("nevyrizen"));
    EXPECT_EQ(D.VecnaSkupinaId(), -1);
    EXPECT_EQ(D.VecnaSkupinaSkartacniLhuta(), -1);
    EXPECT_EQ(D.PodaciDenikRok(), -1);
    EXPECT_EQ(D.PoradiVeSpisu(), 1);
    EXPECT_EQ(D.StavZarazeniDokumentu(), QStringLiteral("Vlozen"));
    EXPECT_EQ(D.SouvisejiciDokumentDuvodID(), QStringLiteral("souvisejici"));
    EXPECT_EQ(D.ZpusobVyrizeni(), zvUndefined);
    EXPECT_EQ(D.DatumVyrizeni(), cNullDateTime);
    EXPECT_EQ(D.DatumVytvoreni(), cNullDateTime);
    EXPECT_EQ(D.OrkoZpravaId(), -1);
    EXPECT_EQ(D.SpisDokumentVazbaDbId(), -1);
    EXPECT_FALSE(D.SpisDokumentVazbaExistujeVeSpisovce());
    // Counts cannot be negative, so a zero sum proves that all three lists are empty.
    EXPECT_EQ(D.Soubory()->Count() + D.Subjekty()->Count() + D.Zasilky()->Count(), 0);
    DokumentBezDotazu(D);
    // The area is dumped as its number, so omUnknown appears as -1. The leading line break pins
    // the match to a whole line of the dump.
    EXPECT_TRUE(D.ToString().contains(QStringLiteral("\r\nVazba_Modul = -1, \r\n")));

    // Init keeps the sheet counts and the barcode, empties the lists.
    D.SetPocetListu(3);
    // This setter builds the barcode from the current source id and the new value, orkzep and 9,
    // which gives the orkzep9 that has to outlive Init.
    D.SetHodnotaID(QStringLiteral("9"));
    D.Zasilky()->Add(std::make_unique<TZasilka>());
    // After Init the barcode and its parts no longer agree: BarCode still reads orkzep9 while
    // HodnotaID is empty. Code that reuses a document must not derive one from the other at this
    // point.
    D.Init();
    EXPECT_EQ(D.PocetListu(), 3);
    EXPECT_EQ(D.BarCode(), QStringLiteral("orkzep9"));
    EXPECT_TRUE(D.HodnotaID().isEmpty());
    EXPECT_EQ(D.Zasilky()->Count(), 0);
}

TEST(SpisovkaDokument, NewCaseFileDefaults)
{
    TSpis S;
    EXPECT_EQ(S.DbId(), -1);
    // A case file starts without a type, unlike a document, which starts with type 1.
    EXPECT_EQ(S.TypDokumentuId(), -1);
    EXPECT_EQ(S.StavSpisu(), ssNevyrizen);
    EXPECT_EQ(S.StavSpisuNazev(), QStringLiteral("Nevyřízen"));
    EXPECT_EQ(S.ZpusobVedeniId(), 2);
    EXPECT_EQ(S.ZpusobVedeniNazev(), QStringLiteral("Sběrný arch"));
    EXPECT_EQ(S.ZpusobVedeniEspis(), QStringLiteral("SbernyArch"));
    EXPECT_EQ(S.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_TRUE(S.DrzeniZephrem());
    EXPECT_EQ(S.PocetDokumentuVeSpisu(), 0);
    EXPECT_EQ(S.DatumUzavreni(), cNullDateTime);
}

TEST(SpisovkaDokument, Barcodes)
{
    TDokument D;
    // Setting the barcode splits it into source id and value and drops the white space, so reading
    // it back gives the joined form orkzep42 and not the text that was passed in.
    D.SetBarCode(QStringLiteral("orkzep 42"));
    EXPECT_EQ(D.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_EQ(D.HodnotaID(), QStringLiteral("42"));
    EXPECT_EQ(D.BarCode(), QStringLiteral("orkzep42"));
    // A text with no number part goes wholly into the source id and empties the value, so the
    // earlier 42 does not linger.
    D.SetBarCode(QStringLiteral("abc"));
    EXPECT_EQ(D.ZdrojID(), QStringLiteral("abc"));
    EXPECT_TRUE(D.HodnotaID().isEmpty());
    D.SetZdrojID(QStringLiteral("orkzep"));
    // The value is taken as given and may hold letters after its digits. The barcode follows from
    // the two parts without a call to SetBarCode.
    D.SetHodnotaID(QStringLiteral("7F"));
    EXPECT_EQ(D.BarCode(), QStringLiteral("orkzep7F"));

    TSpis S;
    // The split is not at a fixed width: five letters give orkze and the rest 123. The blanks
    // around the text and the tab inside it disappear.
    S.SetBarCode(QStringLiteral(" orkze\t123 "));
    EXPECT_EQ(S.ZdrojID(), QStringLiteral("orkze"));
    EXPECT_EQ(S.HodnotaID(), QStringLiteral("123"));
    EXPECT_EQ(S.BarCode(), QStringLiteral("orkze123"));
}

TEST(SpisovkaDokument, DocumentLinksFollowTheArea)
{
    TDokument D;
    D.SetVazba_Studium_ID(QStringLiteral("5")); // no area yet: dropped
    EXPECT_TRUE(D.Vazba_Studium_ID().isEmpty());
    D.SetOblastModulu(omZCPrihlaska);
    D.SetVazba_ZC_Prihlaska_ID(QStringLiteral("77"));
    // An id that does not belong to the current area is dropped silently: the setter reports
    // nothing and the field stays empty. The area therefore has to be set before the links.
    D.SetVazba_Zadost_ID(QStringLiteral("1"));
    EXPECT_EQ(D.Vazba_ZC_Prihlaska_ID(), QStringLiteral("77"));
    EXPECT_TRUE(D.Vazba_Zadost_ID().isEmpty());
    // Moving from omZCPrihlaska to omStudium leaves the id 77 in place, although setting it anew
    // would now be refused. A filled link is thus no proof that it belongs to the current area.
    D.SetOblastModulu(omStudium);
    EXPECT_EQ(D.Vazba_ZC_Prihlaska_ID(), QStringLiteral("77"));
    D.SetVazba_Studium_ID(QStringLiteral("5"));
    // omStudium accepts two links, the study and the application, while the areas in the table
    // below accept just their own.
    D.SetVazba_Prihlaska_ID(QStringLiteral("6"));
    EXPECT_EQ(D.Vazba_Studium_ID(), QStringLiteral("5"));
    EXPECT_EQ(D.Vazba_Prihlaska_ID(), QStringLiteral("6"));
    EXPECT_TRUE(D.SpisovaZnacka().isEmpty()); // a document's setters set only the id
    D.SetOblastModulu(omStudium);                 // the same area clears nothing
    EXPECT_EQ(D.Vazba_Studium_ID(), QStringLiteral("5"));
    // Leaving omStudium empties both of its links, even the application id that matches the new
    // area. A case file behaves differently and keeps that id.
    D.SetOblastModulu(omPrihlaska);
    EXPECT_TRUE(D.Vazba_Studium_ID().isEmpty());
    EXPECT_TRUE(D.Vazba_Prihlaska_ID().isEmpty());

    // Pairs an area with the setter and getter of its link through member pointers, so one loop
    // can try each setter under each area. A new area with a single link needs just one more row.
    struct Case
    {
        TOblastModulu Oblast;
        void (TDokument::*Set)(const QString &);
        const QString &(TDokument::*Get)() const;
    };
    const std::vector<Case> Cases{
        {omZahranicniCesta, &TDokument::SetVazba_Zahranicni_Cesta_ID, &TDokument::Vazba_Zahranicni_Cesta_ID},
        {omPohledavka, &TDokument::SetVazba_Pohledavka_ID, &TDokument::Vazba_Pohledavka_ID},
        {omStipendiumZadost, &TDokument::SetVazba_Stipendium_Zadost_ID, &TDokument::Vazba_Stipendium_Zadost_ID},
        {omZadost, &TDokument::SetVazba_Zadost_ID, &TDokument::Vazba_Zadost_ID},
        {omSmlouva, &TDokument::SetVazba_Smlouva_ID, &TDokument::Vazba_Smlouva_ID},
        {omVynalez, &TDokument::SetVazba_Vynalez_ID, &TDokument::Vazba_Vynalez_ID},
        {omZCVyberoveRizeni, &TDokument::SetVazba_ZC_VyberoveRizeni_ID, &TDokument::Vazba_ZC_VyberoveRizeni_ID},
        {omZCPrihlaska, &TDokument::SetVazba_ZC_Prihlaska_ID, &TDokument::Vazba_ZC_Prihlaska_ID},
    };
    // Eight rows give 64 combinations. The id 11 must be stored in the eight where setter and area
    // match and dropped in the other 56.
    for (const Case &C : Cases) {
        for (const Case &Jina : Cases) {
            // A fresh document is needed for each pair, because some links survive a change of
            // area and would leak into the next check.
            TDokument X;
            X.SetOblastModulu(Jina.Oblast);
            (X.*C.Set)(QStringLiteral("11"));
            // The two numbers printed on failure are the setter's area and the document's area,
            // which identify the failing pair.
            EXPECT_EQ((X.*C.Get)(), C.Oblast == Jina.Oblast ? QStringLiteral("11") : QString())
                << int(C.Oblast) << ' ' << int(Jina.Oblast);
        }
    }
}

TEST(SpisovkaDokument, CaseFileLinksFillTheMarks)
{
    TSpis S;
    S.SetOblastModulu(omPohledavka);
    // A refused link leaves the mark alone too, so SpisovaZnacka cannot show an id that the case
    // file does not hold.
    S.SetVazba_Prihlaska_ID(QStringLiteral("3"));
    EXPECT_TRUE(S.Vazba_Prihlaska_ID().isEmpty());
    EXPECT_TRUE(S.SpisovaZnacka().isEmpty());
    // The study id is refused as a link under omPohledavka, yet it still becomes the agenda
    // number. This setter fills AgendoveCislo whether or not the link is accepted.
    S.SetVazba_Studium_ID(QStringLiteral("4"));
    EXPECT_TRUE(S.Vazba_Studium_ID().isEmpty());
    EXPECT_EQ(S.AgendoveCislo(), QStringLiteral("4"));

    TSpis Z;
    Z.SetOblastModulu(omZadost);
    // On a case file an accepted link is also copied into SpisovaZnacka, which a document's setter
    // does not do.
    Z.SetVazba_Zadost_ID(QStringLiteral("55"));
    EXPECT_EQ(Z.Vazba_Zadost_ID(), QStringLiteral("55"));
    EXPECT_EQ(Z.SpisovaZnacka(), QStringLiteral("55"));
    TSpis St;
    St.SetOblastModulu(omStipendiumZadost);
    St.SetVazba_Zadost_ID(QStringLiteral("55"));
    EXPECT_TRUE(St.Vazba_Zadost_ID().isEmpty());
    EXPECT_TRUE(St.SpisovaZnacka().isEmpty());

    // A new area keeps only its own id and empties the marks; the foreign-trip ids stay.
    TSpis P;
    P.SetOblastModulu(omStudium);
    // Under omStudium the two ids fill different marks: the application goes to SpisovaZnacka and
    // the study to AgendoveCislo, so neither overwrites the other.
    P.SetVazba_Prihlaska_ID(QStringLiteral("1"));
    P.SetVazba_Studium_ID(QStringLiteral("2"));
    EXPECT_EQ(P.SpisovaZnacka(), QStringLiteral("1"));
    EXPECT_EQ(P.AgendoveCislo(), QStringLiteral("2"));
    // The application id 1 belongs to the new area and stays, the study id 2 goes. Both marks are
    // emptied even though the id behind one of them survives, so they must be set again
    // afterwards.
    P.SetOblastModulu(omPrihlaska);
    EXPECT_EQ(P.Vazba_Prihlaska_ID(), QStringLiteral("1"));
    EXPECT_TRUE(P.Vazba_Studium_ID().isEmpty());
    EXPECT_TRUE(P.SpisovaZnacka().isEmpty());
    EXPECT_TRUE(P.AgendoveCislo().isEmpty());
    P.SetOblastModulu(omZahranicniCesta);
    P.SetVazba_Zahranicni_Cesta_ID(QStringLiteral("9"));
    EXPECT_EQ(P.SpisovaZnacka(), QStringLiteral("9"));
}

TEST(SpisovkaDokument, ValidityMessages)
{
    TDokument D;
    // 101 is the shortest length over the limit. The message quotes the whole text uncut and ends
    // with a line break.
    D.SetNazevEspis(QString(101, u'x'));
    EXPECT_EQ(D.JeValidniProESPIS(),
              QStringLiteral("Věc dokumentu \"") + QString(101, u'x') + QStringLiteral("\" nesmí mít více než 100 znaků!\r\n"));
    // The limit is inclusive: 100 characters pass, and an empty result means valid.
    D.SetNazevEspis(QString(100, u'x'));
    EXPECT_TRUE(D.JeValidniProESPIS().isEmpty());
    D.SetNazevEspis(QString());
    D.SetPopis(QString(256, u'p'));
    D.SetPoznamka(QString(256, u'n'));
    // The checks do not stop at the first problem. Messages are joined in a fixed order, title,
    // description, note, and an empty title gets its own message in place of the length one.
    EXPECT_EQ(D.JeValidniProESPIS(), QStringLiteral("Není zadána věc dokumentu!\r\n") + QStringLiteral("Popis dokumentu \"") +
                                         QString(256, u'p') + QStringLiteral("\" nesmí mít více než 255 znaků!\r\n") +
                                         QStringLiteral("Poznámka dokumentu \"") + QString(256, u'n') +
                                         QStringLiteral("\" nesmí mít více než 255 znaků!\r\n"));
    // A text that looks like a placeholder stays as it is.
    D.SetNazevEspis(QStringLiteral("%1 %2 ") + QString(100, u'y'));
    D.SetPopis(QString());
    D.SetPoznamka(QString());
    // The title has 6 + 100 = 106 characters, so it is too long. Chained QString::arg calls would
    // replace markers that arrive inside the quoted text, which is why they must come out
    // untouched here.
    EXPECT_EQ(D.JeValidniProESPIS(), QStringLiteral("Věc dokumentu \"%1 %2 ") + QString(100, u'y') +
                                         QStringLiteral("\" nesmí mít více než 100 znaků!\r\n"));

    TSpis S;
    EXPECT_EQ(S.JeValidniProESPIS(), QStringLiteral("Není zadána věc spisu!\r\n"));
    S.SetNazev(QString(101, u'v'));
    S.SetPopis(QString(256, u'p'));
    // A note of 255 characters is still allowed, so just the title and description are reported
    // until the note grows by one.
    S.SetPoznamka(QString(255, u'n'));
    EXPECT_EQ(S.JeValidniProESPIS(), QStringLiteral("Věc spisu \"") + QString(101, u'v') +
                                         QStringLiteral("\" nesmí mít více než 100 znaků!\r\n") +
                                         QStringLiteral("Popis spisu \"") + QString(256, u'p') +
                                         QStringLiteral("\" nesmí mít více než 255 znaků!\r\n"));
    S.SetPoznamka(QString(256, u'n'));
    // The title and description are still too long, so the note's message is compared at the end
    // of the text only.
    EXPECT_TRUE(S.JeValidniProESPIS().endsWith(QStringLiteral("Poznámka spisu \"") + QString(256, u'n') +
                                               QStringLiteral("\" nesmí mít více než 255 znaků!\r\n")));
}

TEST(SpisovkaDokument, OwnerAndHandlerCaches)
{
    TDokument D;
    D.NastavKompletVlastniKdo(1003110, QStringLiteral("spsadmin"));
    D.SetVlastniKdoPerID(1003110); // unchanged: the name stays
    EXPECT_EQ(D.VlastniKdo(), QStringLiteral("spsadmin"));
    // The administrator is known without a server.
    D.SetProvedlKdoPerID(1003110);
    EXPECT_EQ(D.GetProvedlKdo(), QStringLiteral("spsadmin"));
    // Setting the pair replaces id and name together, so the administrator's name cannot remain
    // beside id 5.
    D.NastavKompletProvedlKdo(5, QStringLiteral("jiny"));
    EXPECT_EQ(D.ProvedlKdo(), QStringLiteral("jiny"));
    EXPECT_EQ(D.ProvedlKdoPerID(), 5);
}

TEST(SpisovkaDokument, CopiesOfDocumentsAndCaseFiles)
{
    TDokument D;
    D.SetOblastModulu(omStudium);
    D.SetVazba_Studium_ID(QStringLiteral("12"));
    D.SetHodnotaID(QStringLiteral("AB"));
    D.SetNazev(QStringLiteral("Rozhodnutí"));
    D.SetPocetListu(4);
    D.SetStavDokumentu(dsVyrizen);
    D.SetSpisDokumentVazbaDbId(33);
    D.SetVlastniKdoPerID(1003110);
    D.SetRozlisovaciKlic(QStringLiteral("k"));
    D.Zasilky()->Add(std::make_unique<TZasilka>());
    D.Subjekty()->Add(std::make_unique<TSubjekt>());
    DokumentBezDotazu(D);
    TDokument K;
    K.Assign(&D);
    // The copy gets the same owner and handler as the original before the dumps are compared, so
    // equality does not depend on how Assign treats those names.
    DokumentBezDotazu(K);
    EXPECT_EQ(K.ToString(), D.ToString());
    EXPECT_EQ(K.Vazba_Studium_ID(), QStringLiteral("12"));
    EXPECT_EQ(K.BarCode(), QStringLiteral("orkzepAB"));
    EXPECT_EQ(K.SpisDokumentVazbaDbId(), 33);
    EXPECT_EQ(K.Zasilky()->Count(), 1);

    // A new document's copy keeps the source id (its barcode was never made).
    TDokument Novy;
    TDokument KopieNoveho;
    KopieNoveho.Assign(&Novy);
    EXPECT_EQ(KopieNoveho.ZdrojID(), QStringLiteral("orkzep"));
    EXPECT_TRUE(KopieNoveho.BarCode().isEmpty());

    TSpis S;
    S.SetOblastModulu(omZadost);
    S.SetVazba_Zadost_ID(QStringLiteral("8"));
    S.SetAgendoveCislo(QStringLiteral("A-1"));
    S.SetNazev(QStringLiteral("Spis"));
    S.NastavKompletVlastniKdo(7, QStringLiteral("novak"));
    S.NastavKompletProvedlKdo(8, QStringLiteral("svoboda"));
    S.FMaskaNazvu = QStringLiteral("maska");
    S.Dokumenty()->Add(std::make_unique<TDokument>());
    S.Dokumenty()->Items(0)->SetHodnotaID(QStringLiteral("1"));
    TSpis T;
    T.Assign(&S);
    // Here the copy is not given its owner and handler again, so equal dumps require Assign to
    // carry over both.
    EXPECT_EQ(T.ToString(), S.ToString());
    EXPECT_EQ(T.AgendoveCislo(), QStringLiteral("A-1"));
    EXPECT_EQ(T.SpisovaZnacka(), QStringLiteral("8"));
    EXPECT_EQ(T.VlastniKdo(), QStringLiteral("novak"));
    // The name mask is not copied: the source holds maska and the copy stays empty.
    EXPECT_TRUE(T.FMaskaNazvu.isEmpty());
    // An assertion stops the test here, because the next line reads item 0 and must not do so on
    // an empty list.
    ASSERT_EQ(T.Dokumenty()->Count(), 1);
    EXPECT_EQ(T.Dokumenty()->Items(0)->BarCode(), QStringLiteral("orkzep1"));

    // Assigning null resets the case file to its defaults: the copied document is gone, the id is
    // -1 and the source id is orkzep again.
    T.Assign(nullptr);
    EXPECT_TRUE(T.Dokumenty()->Count() == 0 && T.DbId() == -1 && T.ZdrojID() == QStringLiteral("orkzep"));
}

TEST(SpisovkaDokument, DocumentList)
{
    TDokumentList L;
    EXPECT_EQ(L.StavVsechDokumentu(), dsUnknown);
    // Builds a document and hands it to the list. The raw pointer is taken before the move, since
    // the unique_ptr is empty afterwards, and it is usable only while the list keeps the document.
    const auto Pridej = [&](TDokumentStav Stav, TDruhDokumentu Druh, const QString &Hodnota) {
        auto D = std::make_unique<TDokument>();
        D->SetStavDokumentu(Stav);
        D->SetDruh(Druh);
        D->SetHodnotaID(Hodnota);
        TDokument *R = D.get();
        L.Add(std::move(D));
        return R;
    };
    Pridej(dsUnknown, ddDoruceny, QStringLiteral("1"));
    TDokument *B = Pridej(dsVyrizen, ddDoruceny, QStringLiteral("2"));
    Pridej(dsVyrizen, ddDoruceny, QStringLiteral("3"));
    // The unknown state of the first document does not hold back the result: unknown, settled,
    // settled gives settled.
    EXPECT_EQ(L.StavVsechDokumentu(), dsVyrizen);
    EXPECT_TRUE(L.ObsahujePrichoziDokumentu());
    EXPECT_FALSE(L.ObsahujeOdchoziDokumenty());
    Pridej(dsUnknown, ddVlastniSVypravenim, QStringLiteral("4"));
    // An unknown state on the added fourth document does turn the common result to unknown, unlike
    // the one on the first.
    EXPECT_EQ(L.StavVsechDokumentu(), dsUnknown);
    EXPECT_TRUE(L.ObsahujeOdchoziDokumenty());
    // The search returns the stored document itself, not a copy, and compares the barcode with
    // regard to case.
    EXPECT_EQ(L.VratDokument(QStringLiteral("orkzep2")), B);
    EXPECT_EQ(L.VratDokument(QStringLiteral("ORKZEP2")), nullptr);

    EXPECT_FALSE(L.VypraveniExistuje());
    EXPECT_FALSE(L.DoruceniExistuje());
    // One consignment on a received document is enough for DoruceniExistuje. VypraveniExistuje
    // becomes true once that consignment has a dispatch id.
    B->Zasilky()->Add(std::make_unique<TZasilka>());
    EXPECT_TRUE(L.DoruceniExistuje());
    B->Zasilky()->Items(0)->SetVypraveniDbId(1);
    EXPECT_TRUE(L.VypraveniExistuje());

    // Assign appends without emptying.
    TDokumentList M;
    M.Add(std::make_unique<TDokument>());
    M.Assign(&L);
    // The list's own document plus the four assigned ones makes 5. The assigned ones follow in
    // order, so index 2 holds the second document of L, orkzep2.
    EXPECT_EQ(M.Count(), 5);
    EXPECT_EQ(M[2]->BarCode(), QStringLiteral("orkzep2"));
}

TEST(SpisovkaDokument, Dumps)
{
    TDokument D;
    DokumentBezDotazu(D);
    const QString T = D.ToString();
    EXPECT_TRUE(T.startsWith(QStringLiteral("DOKUMENT\r\n----\r\nDbId = -1, \r\nDruh = vlastní, \r\n")));
    // Each dumped field ends with this separator, the last one included, so the count equals the
    // number of fields. Adding or removing a field in the dump changes it.
    EXPECT_EQ(T.count(QStringLiteral(", \r\n")), 65);
    EXPECT_TRUE(T.contains(QStringLiteral("VlastniKdo = novak, \r\nVlastniKdoPerID = 7, \r\n")));
    EXPECT_TRUE(T.endsWith(QStringLiteral("NevytvaretVypraveni = 0, \r\n")));

    TSpis S;
    S.NastavKompletVlastniKdo(7, QStringLiteral("novak"));
    S.NastavKompletProvedlKdo(8, QStringLiteral("svoboda"));
    const QString U = S.ToString();
    EXPECT_TRUE(U.startsWith(QStringLiteral("SPIS\r\n----\r\nDbId = -1, \r\nVazba_Modul = -1, \r\n")));
    EXPECT_EQ(U.count(QStringLiteral(", \r\n")), 51);
    // An empty text is still dumped with its name and separator, so the number of fields does not
    // depend on what is filled in.
    EXPECT_TRUE(U.endsWith(QStringLiteral("OdpovedPopis = , \r\n")));
}
