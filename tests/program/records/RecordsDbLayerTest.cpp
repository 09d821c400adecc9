// The records database layer of the program against zephro-server: the read wrappers with the
// address kinds and their fallbacks, the writes from the records objects read back after Commit,
// failures that leave their cause in SpisovkaLastError (hard, or soft for the special account),
// the links with the inactive-study replacement, and the filing rules with their yes/no answers.
#include "RecordsServerSupport.h"

#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDbVazby.h"
#include "program/records/SpisovkaDbZapis.h"
#include "program/records/SpisovkaDbZapisSoubory.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaDokument.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaIdentity.h"
#include "program/records/SpisovkaPravidla.h"

#include "platform/StringList.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

using namespace recordstest;

namespace {

// Exercises the records layer through its public calls, judging them by their answers, the objects
// they fill, the shared error texts and the stored rows. The fixture builds unsaved case files and
// documents; the create calls give them a DbId, and linking, changing, dispatch and delivery then
// work from that id. Writes wait in one open transaction, so a test commits before it expects rows
// from DbValue and rolls back after a failed write. The login, the last error texts and the notice
// table are shared state that tests switch or empty where their result depends on it. The two
// action log tests use no server fixture and run on a manual clock.
class RecordsDbLayer : public TRecordsServerTest
{
protected:
    // A case file as the filing fills it before it is stored.
    static std::unique_ptr<TSpis> NovySpis(const QString &Nazev)
    {
        // The area is set before the contract id, the order that the study test further down
        // describes for documents. HodnotaID takes just the first four characters of the name, so
        // "Spis ze zápisu" gives "SPSpis" and names that agree there give equal values.
        auto s = std::make_unique<TSpis>();
        s->SetOblastModulu(omSmlouva);
        s->SetVazba_Smlouva_ID(QStringLiteral("S-1"));
        s->SetHodnotaID(QStringLiteral("SP") + Nazev.left(4));
        s->SetNazev(Nazev);
        s->SetCisloJednaci(QStringLiteral("MU-X/7"));
        s->SetSpisovaZnacka(QStringLiteral("MU-X/7"));
        s->SetStavSpisu(ssNevyrizen);
        s->SetVecnaSkupinaId(1);
        s->SetZpusobVedeniId(-1);
        s->SetPodaciDenikRok(-1);
        s->SetPodaciDenikPoradi(-1);
        s->SetDatumVytvoreni(cNullDateTime);
        s->SetVlastniKdoPerID(1002);
        return s;
    }
    static std::unique_ptr<TDokument> NovyDokument(const QString &Nazev)
    {
        // The first four characters of the name mark both HodnotaID and RozlisovaciKlic: "Dokument
        // ze zápisu" becomes "DKDoku" and "klic-Doku". Tests that store several documents give
        // them names that differ within those characters.
        auto d = std::make_unique<TDokument>();
        d->SetHodnotaID(QStringLiteral("DK") + Nazev.left(4));
        d->SetNazev(Nazev);
        d->SetNazevEspis(Nazev);
        d->SetTypDokumentuId(2);
        d->SetVecnaSkupinaId(-1);
        d->SetStavDokumentu(dsNevyrizen);
        d->SetPocetListu(4);
        d->SetPodaciDenikRok(-1);
        d->SetPodaciDenikPoradi(-1);
        // A fixed moment instead of the current time, with zero milliseconds, lets a test compare
        // the value read back for exact equality.
        d->SetDatumVytvoreni(EncodeDateTime(2026, 12, 1, 8, 15, 0, 0));
        d->SetVlastniKdoPerID(1002);
        d->SetRozlisovaciKlic(QStringLiteral("klic-") + Nazev.left(4));
        return d;
    }
    // The message of the ESpisovka that Body raises; empty when it raised none.
    template <typename F>
    static QString RaisedBy(F &&Body)
    {
        // The return value of Body is dropped, so a caller that needs it captures a variable.
        // Exceptions of other types pass through and fail the test, and an ESpisovka with an empty
        // message would look the same as none.
        try {
            Body();
        } catch (const ESpisovka &e) {
            return e.Message;
        }
        return QString();
    }
};

TEST_F(RecordsDbLayer, AddressReadsChooseTheirQueryAndFallBack)
{
    // Each row gives a subject, the address kind asked for and the town of the address that should
    // be chosen. Where two kinds of one subject share a town, as kinds 4 and 9 of person 1001
    // share Brno with kind 1, the row shows a fallback.
    struct
    {
        TSpisovkaDruhSubjektu Druh;
        const char *Id;
        std::uint8_t DruhAdresy;
        const char *Obec;
    } const Cases[] = {
        {sdsPerson, "1001", 1, "Brno"},
        {sdsPerson, "1001", 2, "Jihlava"},
        {sdsPerson, "1002", 3, "Praha"},
        // The contact address of 1002 has neither municipality nor postal code.
        {sdsPerson, "1002", 4, "Olomouc"},
        {sdsPerson, "1001", 4, "Brno"},
        {sdsPerson, "1001", 9, "Brno"},
        // The applicant has no contact address: kind 4 goes on to the permanent one.
        {sdsUchazec, "5001", 4, "Zlín"},
        {sdsUnperson, "7001", 4, "Bratislava"},
        {sdsUnperson, "7001", 3, "Bratislava"},
    };
    for (const auto &c : Cases) {
        // std::to_string turns the 8-bit kind into an int, so the trace shows a digit; streaming
        // it directly would print a control character.
        SCOPED_TRACE(std::string(c.Id) + " kind " + std::to_string(c.DruhAdresy));
        // Every row opens its own data module, so a result left by the row before cannot satisfy
        // the check.
        TSpisovkaDm q;
        const Variant Id(QString::fromUtf8(c.Id));
        // The last branch takes whatever is neither a person nor an applicant. A new subject kind
        // in the table needs its own branch here, or it would be queried as sdsUnperson.
        const bool Ok = c.Druh == sdsPerson    ? QueryOpenParametrySubjectuPersonAdresa(q.dm, Id, c.DruhAdresy)
                        : c.Druh == sdsUchazec ? QueryOpenParametrySubjectuUchazece(q.dm, Id, c.DruhAdresy)
                                               : QueryOpenParametrySubjectuUnperson(q.dm, Id, c.DruhAdresy);
        // The assertion leaves the whole test, so no field is read from a query that did not open.
        ASSERT_TRUE(Ok);
        EXPECT_EQ(GetStrField(q.dm, QStringLiteral("obec"), QString()), QString::fromUtf8(c.Obec));
    }
    // An applicant without the contact address asked for kind 1 alone finds nothing.
    TSpisovkaDm q;
    EXPECT_FALSE(QueryOpenParametrySubjectuUchazece(q.dm, Variant("5001"), 1));
    // The numbers come out in ascending order however the set is written, and tpUnknown adds none:
    // the five members on the next check give four numbers.
    EXPECT_EQ(TypyPrilohText({tpMain, tpSignature}), QStringLiteral("1, 3"));
    EXPECT_EQ(TypyPrilohText({tpMeta, tpEnclosure, tpSignature, tpMain, tpUnknown}), QStringLiteral("1, 2, 3, 4"));
    EXPECT_EQ(TypyPrilohText({}), QString());
    // With the empty set the query still runs, without rows.
    EXPECT_TRUE(QueryOpenPrilohyDokumentu(q.dm, 1, {}));
    // A read that finds nothing reports it through its return value and leaves Boxes untouched.
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(RecordsDbLayer, WritesFromTheObjectsAreReadBackAfterCommit)
{
    auto Spis = NovySpis(QStringLiteral("Spis ze zápisu"));
    auto Dok = NovyDokument(QStringLiteral("Dokument ze zápisu"));
    // Both objects are stored before they are linked, because the link is made from the two ids
    // that the create calls write back into them.
    ASSERT_TRUE(QueryCreateSpis(Spis.get()));
    ASSERT_GT(Spis->DbId(), 0);
    ASSERT_TRUE(QueryCreateDokument(Dok.get()));
    ASSERT_GT(Dok->DbId(), 0);
    // The position has to be on the document before the link is created. Taking position 1 is also
    // what makes dalsi_poradi 2 further down.
    Dok->SetPoradiVeSpisu(1);
    ASSERT_TRUE(QueryCreatePrirazeniDokumentuDoSpisu(Variant(Spis->DbId()), Dok.get()));
    ASSERT_TRUE(QueryCreateVazbaSpisuNaModul(Spis.get()));
    // NovyDokument sets no file mark, so the MU-X/7 read back for the document comes from the case
    // file.
    ASSERT_TRUE(QueryModifySpisovaZnackaDokumentu(Spis->DbId(), Dok.get()));
    // Changed after the document was stored with 4 sheets, so reading 6 proves that the
    // modification reached the database and not just the creation.
    Dok->SetPocetListu(6);
    Dok->SetPopis(QStringLiteral("změněný popis"));
    ASSERT_TRUE(QueryModifyDokument(Dok.get()));
    ASSERT_TRUE(QueryModifyDokumentElektronickyPodepsano(Dok->DbId(), true));
    ASSERT_TRUE(QueryModifyVazbaDokumentuNaSpisExistujeVeSpisovce(Spis->DbId(), Dok->DbId(), true));
    Commit();

    TSpisovkaDm q;
    // One data module serves the queries that follow. Opening the next one replaces the result, so
    // the fields of a query must be read before the next open.
    ASSERT_TRUE(QueryOpenDokumentySpisu(q.dm, Spis->DbId()));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("dokument_id"), -1), Dok->DbId());
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("dokument_nazev"), QString()), Dok->Nazev());
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("dokument_popis"), QString()), QStringLiteral("změněný popis"));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("pocet_listu"), -1), 6);
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("dokument_typ_id"), -1), 2);
    // The default given here equals the -1 set by NovyDokument, so the check holds whether the
    // column is null or stores -1.
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("vs_id"), -1), -1);
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("dokument_stav_id"), -1), int(dsNevyrizen));
    // The object carries just the owner's id 1002; the login name was never set on it and comes
    // from the stored data.
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("vlastni_kdo"), QString()), QStringLiteral("svoboda"));
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("spisova_znacka"), QString()), QStringLiteral("MU-X/7"));
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("rozlisovaci_klic"), QString()), Dok->RozlisovaciKlic());
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("elektronicky_podepsano"), -1), 1);
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("ds_existuje_v_espis"), -1), 1);
    EXPECT_EQ(GetDateTimeField(q.dm, QStringLiteral("datum_vytvoreni"), 0), Dok->DatumVytvoreni());
    ASSERT_TRUE(QueryOpenSpisPodleDbID(q.dm, Variant(Spis->DbId()), Variant(QString())));
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("spis_nazev"), QString()), Spis->Nazev());
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("spis_typ_nazev"), QString()), QStringLiteral("Studijní agenda"));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("dalsi_poradi"), -1), 2);
    // The case file is found through its contract.
    auto Hledany = std::make_unique<TSpis>();
    // The search object has an area and a contract id but no DbId, so it can be matched solely by
    // the link that QueryCreateVazbaSpisuNaModul stored.
    Hledany->SetOblastModulu(omSmlouva);
    Hledany->SetVazba_Smlouva_ID(QStringLiteral("S-1"));
    ASSERT_TRUE(QueryOpenSpisPodleVazby(q.dm, Hledany.get()));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("spis_id"), -1), Spis->DbId());
    EXPECT_TRUE(PatriDokumentDoNejakehoSpisu(Dok->DbId()));
    EXPECT_TRUE(ExistujeSpisDokumentBarcode(Dok->BarCode()));
}

TEST_F(RecordsDbLayer, AFailedWriteRaisesItsMessageWithTheServersCause)
{
    // Head is the fixed start of the message, and Cause a fragment of the server's reason that is
    // searched for without regard to case.
    struct
    {
        const char *Head;
        std::function<bool()> Write;
        const char *Cause;
    } const Cases[] = {
        {"Nepodařilo se předat dokument ke zpracování jiné osobě!",
         [] { return QueryModifyDokumentPredani(999999, 1002, 1001, QStringLiteral("dvorakova")); }, ""},
        {"Nepodařilo se předat spis ke zpracování jiné osobě!",
         [] { return QueryModifySpisPredani(1, 1001, 1002, QStringLiteral("svoboda")); }, "PREDAL_KDO_PER_ID"},
        {"Nepodařilo se uložit změny vazby dokumentu [999999] na spis [1] do databáze!",
         [] { return QueryModifyVazbaDokumentuNaSpisExistujeVeSpisovce(1, 999999, true); }, ""},
        {"Nepodařilo se propojit dokument se spisem v databázi!",
         [] {
             // The id is set by hand and no such document is stored, so it is the link's foreign
             // key that refuses the write.
             TDokument d;
             d.SetDbId(999999);
             return QueryCreatePrirazeniDokumentuDoSpisu(Variant(1), &d);
         },
         "FOREIGN KEY"},
    };
    for (const auto &c : Cases) {
        SCOPED_TRACE(c.Head);
        // Emptied for each row, so the equality below cannot be met by a message left from an
        // earlier one.
        SpisovkaLastError.clear();
        const QString Message = RaisedBy(c.Write);
        EXPECT_TRUE(Message.startsWith(QString::fromUtf8(c.Head) + QStringLiteral("\r\nPokud problém přetrvá")))
            << Message.toStdString();
        // TamsoLastQueryError still holds the reason of the failed write at this point. Another
        // query or the rollback placed before this check could replace it.
        EXPECT_TRUE(Message.contains(QStringLiteral("\r\n\r\nPopis chyby: ") + TamsoLastQueryError));
        EXPECT_TRUE(Message.contains(QString::fromUtf8(c.Cause), Qt::CaseInsensitive)) << Message.toStdString();
        EXPECT_EQ(SpisovkaLastError, Message);
        // Ends the failed transaction, so the next row does not start inside it.
        RollBack();
    }
    // The second row tried to hand over case file 1, and its owner is still 1001 after the
    // rollback.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT vlastni_kdo_id FROM espis_spis WHERE spis_id = 1")),
              QStringLiteral("1001"));
}

TEST_F(RecordsDbLayer, TheSpecialAccountGetsFalseInsteadOfTheException)
{
    LogInAs(cSpecialLogin, cSpecialPassword);
    // Starts as true, so the false checked below must come from the call and not from the initial
    // value.
    bool Result = true;
    // RaisedBy drops the return value, hence the captured Result. An empty message here means that
    // no ESpisovka was raised for this login.
    EXPECT_EQ(RaisedBy([&] { Result = QueryModifyDokumentPredani(999999, 888888, 1001, QStringLiteral("x")); }),
              QString());
    EXPECT_FALSE(Result);
    // The soft failure leaves the same text as the hard one, so a caller that gets false has to
    // look here for the cause.
    EXPECT_TRUE(SpisovkaLastError.startsWith(QStringLiteral("Nepodařilo se předat dokument ke zpracování jiné osobě!")));
    RollBack();
}

TEST_F(RecordsDbLayer, DispatchAndDeliveryOfADocument)
{
    auto Dok = NovyDokument(QStringLiteral("Vypravovaný"));
    TSubjekt Prijemce;
    Prijemce.SetTypSubjektu(tsFyzicka);
    Prijemce.SetJmeno(QStringLiteral("Jana"));
    Prijemce.SetPrijmeni(QStringLiteral("Dvořáková"));
    Prijemce.SetDatumNarozeni(cNullDateTime);
    Prijemce.SetAdrPostObec(QStringLiteral("Brno"));
    Prijemce.SetAdrDatovaSchrankaId(QStringLiteral("abc1234"));
    TZasilka Zasilka;
    Zasilka.SetVypraveniHodnotaID(QStringLiteral("VH1"));
    Zasilka.SetVypravnaZkratka(QStringLiteral("POD"));
    Zasilka.SetVypraveniStavId(1);
    // Without a stored document nothing is sent.
    EXPECT_FALSE(QueryCreateParametryVypraveni(-1, &Prijemce, &Zasilka));
    EXPECT_FALSE(QueryCreateParametryDoruceni(-1, &Prijemce, &Zasilka));
    ASSERT_TRUE(QueryCreateDokument(Dok.get()));
    // The call writes the new dispatch id into Zasilka, and the change below needs it there. The
    // delivery later adds its own id to the same object, so one TZasilka carries both.
    ASSERT_TRUE(QueryCreateParametryVypraveni(Dok->DbId(), &Prijemce, &Zasilka));
    ASSERT_GT(Zasilka.VypraveniDbId(), 0);
    // The dispatch row was stored with Brno, so reading Jihlava later proves that the modification
    // rewrote that row, whose id is still the one in Zasilka.
    Prijemce.SetAdrPostObec(QStringLiteral("Jihlava"));
    ASSERT_TRUE(QueryModifyDokumentVypraveni(Dok.get(), &Prijemce, &Zasilka));
    ASSERT_TRUE(QueryCreateParametryDoruceni(Dok->DbId(), &Prijemce, &Zasilka));
    ASSERT_GT(Zasilka.DoruceniDbId(), 0);
    Commit();
    TSpisovkaDm q;
    // With -1 instead of a dispatch id the document alone selects the row; the delivery below is
    // asked for by its own id.
    ASSERT_TRUE(QueryOpenDokumentVypraveni(q.dm, Dok->DbId(), -1));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("vypraveni_id"), -1), Zasilka.VypraveniDbId());
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("espis_adr_post_obec"), QString()), QStringLiteral("Jihlava"));
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("espis_subj_typ"), QString()), QStringLiteral("Fyzicka"));
    EXPECT_EQ(GetStrField(q.dm, QStringLiteral("espis_zas_dat_schranka"), QString()), QStringLiteral("abc1234"));
    // The default is the same null date that was set on the recipient, so a null column and a
    // stored null date both pass.
    EXPECT_EQ(GetDateTimeField(q.dm, QStringLiteral("espis_subj_narozeni"), cNullDateTime), cNullDateTime);
    ASSERT_TRUE(QueryOpenDokumentDoruceni(q.dm, Dok->DbId(), Zasilka.DoruceniDbId()));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("doruceni_id"), -1), Zasilka.DoruceniDbId());
    ASSERT_TRUE(QueryOpenDokumentVypraveniSeznam(q.dm, Dok->DbId()));
    // The presence of the vypraveni_id column tells the two list queries apart: the dispatch list
    // has it and the delivery list does not.
    EXPECT_TRUE(q.dm->smResultSet->FindField(QStringLiteral("vypraveni_id")));
    ASSERT_TRUE(QueryOpenDokumentDoruceniSeznam(q.dm, Dok->DbId()));
    EXPECT_FALSE(q.dm->smResultSet->FindField(QStringLiteral("vypraveni_id")));
    // Stored dispatch parameters do not yet count as handed over, so the new document answers
    // false although it has a dispatch row. Document 1 shows the opposite answer.
    EXPECT_FALSE(DokumentUzNekdyPredanNaVypravnu(Dok->DbId()));
    EXPECT_TRUE(DokumentUzNekdyPredanNaVypravnu(1));
}

TEST_F(RecordsDbLayer, AnInactiveStudyGivesWayToTheNextLink)
{
    // A free document of an application and its inactive study: the application's link is kept
    // (changing a document's area empties its ids, so the replacing id is set again).
    auto Dok = NovyDokument(QStringLiteral("Neaktivní studium"));
    Dok->SetVolnyDokument(true);
    Dok->SetOblastModulu(omStudium);
    Dok->SetVazba_Studium_ID(QStringLiteral("402"));
    Dok->SetVazba_Prihlaska_ID(QStringLiteral("301"));
    ASSERT_TRUE(QueryCreateDokument(Dok.get()));
    // The call also rewrites the object it gets: the area moves from study to application, the
    // study id is emptied and 301 stays. Callers must not rely on the old area afterwards.
    ASSERT_TRUE(QueryCreateVazbaVolnehoDokumentuNaModul(Dok.get()));
    EXPECT_EQ(Dok->OblastModulu(), omPrihlaska);
    EXPECT_EQ(Dok->Vazba_Studium_ID(), QString());
    EXPECT_EQ(Dok->Vazba_Prihlaska_ID(), QStringLiteral("301"));
    // DbValue does not see the client's open transaction, so the count stays 0 until Commit
    // although the link has been written.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument_vazba WHERE dokument_id = %1")
                          .arg(Dok->DbId())),
              QStringLiteral("0"))
        << "not committed yet";
    Commit();
    // The single pair 1:301 shows that the application got its row and that none was stored for
    // study 402.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(oblast || ':' || entita_id) FROM espis_dokument_vazba "
                                     "WHERE dokument_id = %1").arg(Dok->DbId())),
              QStringLiteral("1:301"));
    TSpisovkaDm q;
    auto Hledany = std::make_unique<TDokument>();
    Hledany->SetOblastModulu(omPrihlaska);
    Hledany->SetVazba_Prihlaska_ID(QStringLiteral("301"));
    // The search object carries no document id, so the free document is found through the
    // application link alone.
    ASSERT_TRUE(QueryOpenVolnyDokumentPodleVazby(q.dm, Hledany.get()));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("dokument_id"), -1), Dok->DbId());

    // Only an inactive study: its application takes its place.
    auto Jen = NovyDokument(QStringLiteral("Jen studium"));
    // No application id is set on this document, so the 302 expected below was looked up from
    // study 403.
    Jen->SetOblastModulu(omStudium);
    Jen->SetVazba_Studium_ID(QStringLiteral("403"));
    ASSERT_TRUE(QueryCreateDokument(Jen.get()));
    ASSERT_TRUE(QueryCreateVazbaVolnehoDokumentuNaModul(Jen.get()));
    EXPECT_EQ(Jen->OblastModulu(), omPrihlaska);
    EXPECT_EQ(Jen->Vazba_Prihlaska_ID(), QStringLiteral("302"));
    // An inactive study without an application reaches the client as no application: hard error.
    auto Bez = NovyDokument(QStringLiteral("Bez přihlášky"));
    // The same inactive study 402 as in the first document, but without application 301 on the
    // object. There the known link took over; here nothing is left to replace the study, and the
    // call raises.
    Bez->SetOblastModulu(omStudium);
    Bez->SetVazba_Studium_ID(QStringLiteral("402"));
    ASSERT_TRUE(QueryCreateDokument(Bez.get()));
    EXPECT_TRUE(RaisedBy([&] { QueryCreateVazbaVolnehoDokumentuNaModul(Bez.get()); })
                    .startsWith(QStringLiteral("Nepodařilo se dohledat vazbu studia na přihlášku!")));
    // Deleting runs all eleven deletions, also for a document without links.
    EXPECT_TRUE(QueryDeleteVazbaDokumentu(Jen.get()));
    EXPECT_TRUE(QueryDeleteVazbaDokumentu(Bez.get()));
    Commit();
    // Counted after Commit, since DbValue would not show a deletion still waiting in the
    // transaction.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument_vazba WHERE dokument_id = %1").arg(Jen->DbId())),
              QStringLiteral("0"));
}

TEST_F(RecordsDbLayer, ACaseFileIsFoundThroughItsStudyWhenTheApplicationFindsNone)
{
    auto s = std::make_unique<TSpis>();
    s->SetOblastModulu(omPrihlaska);
    // Application 999 leads to no case file, so the search goes on to study 401, which belongs to
    // case file 1.
    s->SetVazba_Prihlaska_ID(QStringLiteral("999"));
    s->SetVazba_Studium_ID(QStringLiteral("401"));
    TSpisovkaDm q;
    ASSERT_TRUE(QueryOpenSpisPodleVazby(q.dm, s.get()));
    EXPECT_EQ(GetIntField(q.dm, QStringLiteral("spis_id"), -1), 1);
    // An object with neither area nor link gives false, not an exception.
    auto Nic = std::make_unique<TSpis>();
    EXPECT_FALSE(QueryOpenSpisPodleVazby(q.dm, Nic.get()));
}

TEST_F(RecordsDbLayer, FilingRulesAnswerYesOrNo)
{
    // The questions are captureless lambdas that run in the loop, so a failing row is reported by
    // its What and the others still run. The barcodes ending in 2 and 3 belong together: both
    // documents exist, but the one ending in 3 is free, so it answers true as a document and false
    // as part of a case file. The id -1 answers false.
    struct
    {
        const char *What;
        std::function<bool()> Ask;
        bool Expected;
    } const Cases[] = {
        {"document 1 in a case file", [] { return PatriDokumentDoNejakehoSpisu(1); }, true},
        {"free document 2", [] { return PatriDokumentDoNejakehoSpisu(2); }, false},
        {"no document", [] { return PatriDokumentDoNejakehoSpisu(-1); }, false},
        {"known barcode", [] { return ExistujeDokumentBarcode(QStringLiteral("orkzep00000003")); }, true},
        {"unknown barcode", [] { return ExistujeDokumentBarcode(QStringLiteral("orkzepNIC")); }, false},
        {"empty barcode", [] { return ExistujeDokumentBarcode(QString()); }, false},
        {"case file of a barcode", [] { return ExistujeSpisDokumentBarcode(QStringLiteral("orkzep00000002")); }, true},
        {"no case file of a free one", [] { return ExistujeSpisDokumentBarcode(QStringLiteral("orkzep00000003")); },
         false},
        {"handed to dispatch", [] { return DokumentUzNekdyPredanNaVypravnu(1); }, true},
        {"never handed", [] { return DokumentUzNekdyPredanNaVypravnu(-1); }, false},
        {"report without case file", [] { return SestavaVytvoritDokumentBezSpisu(2); }, true},
        {"report with case file", [] { return SestavaVytvoritDokumentBezSpisu(1); }, false},
        {"unknown report", [] { return SestavaVytvoritDokumentBezSpisu(99); }, false},
        {"report hands over", [] { return SestavaPredatVlastnictviSpisu(1); }, true},
        {"report keeps", [] { return SestavaPredatVlastnictviSpisu(3); }, false},
    };
    for (const auto &c : Cases)
        EXPECT_EQ(c.Ask(), c.Expected) << c.What;
    // A subject group is completed by its mark; an unknown one leaves the document as it was.
    TDokument d;
    // With the id at -1 the mark 4.1 is the one thing left to search by; id, name and the period
    // of 20 are then filled in from the group found.
    d.SetVecnaSkupinaId(-1);
    d.SetVecnaSkupinaSpisovyZnak(QStringLiteral("4.1"));
    NactiVecnouSkupinuDokumentu(&d);
    EXPECT_EQ(d.VecnaSkupinaId(), 3);
    EXPECT_EQ(d.VecnaSkupinaNazev(), QStringLiteral("Zahraniční styky"));
    EXPECT_EQ(d.VecnaSkupinaSkartacniLhuta(), 20);
    TDokument n;
    n.SetVecnaSkupinaId(77);
    // A recognisable name, so the check would notice if a failed lookup emptied or replaced it.
    n.SetVecnaSkupinaNazev(QStringLiteral("původní"));
    NactiVecnouSkupinuDokumentu(&n);
    EXPECT_EQ(n.VecnaSkupinaId(), 77);
    EXPECT_EQ(n.VecnaSkupinaNazev(), QStringLiteral("původní"));
}

TEST_F(RecordsDbLayer, WithoutTheRightReadsFailAndTheReportRulesStayTrue)
{
    LogInAs(cNoRightLogin, cNoRightPassword);
    // Document 1 does lie in a case file, as the rules test shows. False from this call therefore
    // means either no or could not be read, and a caller cannot tell which.
    EXPECT_FALSE(PatriDokumentDoNejakehoSpisu(1));
    // Reports 1 and 3 answer false to these questions when the read succeeds, so the true here
    // comes from the failed read and not from the data.
    EXPECT_TRUE(SestavaVytvoritDokumentBezSpisu(1));
    EXPECT_TRUE(SestavaPredatVlastnictviSpisu(3));
    TSpisovkaDm q;
    EXPECT_FALSE(QueryOpenDokumentPodleDbId(q.dm, Variant(1)));
    EXPECT_EQ(GetQueryResult(q.dm->smResultSet), 2);
}

TEST_F(RecordsDbLayer, TheDeveloperNoticeGoesInPartsOfFourThousand)
{
    // Lists the notices as subject=length. The inner query orders them by zprava_id, because
    // group_concat joins rows in the order it receives them.
    const auto Rows = [] {
        return DbValue(QStringLiteral("SELECT group_concat(predmet || '=' || length(str_text), '|') FROM (SELECT * "
                                      "FROM espis_zprava_programatorovi ORDER BY zprava_id)"));
    };
    // The table is emptied before each notice, since Rows reads all of it and would also list the
    // parts of earlier ones.
    ExecSql(RecordsServer().DatabasePath(), QStringLiteral("DELETE FROM espis_zprava_programatorovi"));
    // 9000 characters split into 4000, 4000 and 1000, and each part's subject gets its number,
    // counted from 1.
    EXPECT_TRUE(PosliZpravuProgramatorovi(QString(9000, QLatin1Char('x')), QStringLiteral("Chyba"),
                                          QStringLiteral("shrnutí")));
    EXPECT_EQ(Rows(), QStringLiteral("Chyba- [1]=4000|Chyba- [2]=4000|Chyba- [3]=1000"));
    ExecSql(RecordsServer().DatabasePath(), QStringLiteral("DELETE FROM espis_zprava_programatorovi"));
    // Exactly 4000 characters still fit in one part, so the subject keeps its text without a
    // number.
    EXPECT_TRUE(PosliZpravuProgramatorovi(QString(4000, QLatin1Char('y')), QStringLiteral("Celá"), QString()));
    EXPECT_EQ(Rows(), QStringLiteral("Celá=4000"));
    ExecSql(RecordsServer().DatabasePath(), QStringLiteral("DELETE FROM espis_zprava_programatorovi"));
    // One character over the limit makes two parts. The subject of 199 characters plus "- [1]"
    // would be 204 long, but is cut to 200: position 199 is the last p and position 200 the
    // hyphen, so both parts end in "p-" and their numbers are lost.
    EXPECT_TRUE(PosliZpravuProgramatorovi(QString(4001, QLatin1Char('z')), QString(199, QLatin1Char('p')), QString()));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(substr(predmet, 199), '|') FROM espis_zprava_programatorovi")),
              QStringLiteral("p-|p-"));
    EXPECT_FALSE(PosliZpravuProgramatorovi(QString(), QStringLiteral("Nic"), QString()));
}

TEST_F(RecordsDbLayer, TheDeveloperNoticeOutlivesTheRollbackOfTheFailureItReports)
{
    ExecSql(RecordsServer().DatabasePath(), QStringLiteral("DELETE FROM espis_zprava_programatorovi"));
    // A filing's write waits in the open transaction when the notice goes.
    TDokument d;
    d.SetZdrojID(QStringLiteral("orkzep"));
    d.SetHodnotaID(VratHodnotaID());
    d.SetNazev(QStringLiteral("Rozpracovaný"));
    d.NastavKompletVlastniKdo(1002, QStringLiteral("svoboda"));
    d.NastavKompletProvedlKdo(1002, QStringLiteral("svoboda"));
    ASSERT_TRUE(QueryCreateDokument(&d)) << TamsoLastQueryError.toStdString();
    // A part ends before a surrogate pair that the limit would split.
    const QString Astral = QString::fromUcs4(U"\U0001D11E");
    // The pair takes units 4000 and 4001, so a cut at 4000 would fall inside it. The first part
    // therefore stops at 3999, and the second holds the pair and "konec": 7 units in Qt, 6
    // characters in SQLite.
    const QString Text = QString(3999, QLatin1Char('x')) + Astral + QStringLiteral("konec");
    EXPECT_TRUE(PosliZpravuProgramatorovi(Text, QStringLiteral("Výpadek ESPISu!"), QStringLiteral("Došlo k výpadku")))
        << TamsoLastQueryError.toStdString();
    // Undoes the waiting document. The two checks that follow show that the document is gone while
    // the notice sent in the same transaction remains.
    RollBack();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_dokument WHERE hodnota_id = '%1'").arg(d.HodnotaID())),
              QStringLiteral("0"));
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(predmet || '=' || length(str_text), '|') FROM (SELECT * FROM "
                                     "espis_zprava_programatorovi ORDER BY zprava_id)")),
              QStringLiteral("Výpadek ESPISu!- [1]=3999|Výpadek ESPISu!- [2]=6")); // SQLite counts the pair as one
    // Joined without a separator, the parts must give back the exact text, so nothing was lost,
    // doubled or damaged at the cut.
    EXPECT_EQ(DbValue(QStringLiteral("SELECT group_concat(str_text, '') FROM (SELECT * FROM espis_zprava_programatorovi "
                                     "ORDER BY zprava_id)")),
              Text);

    // Committed work keeps its notice once, not twice.
    ExecSql(RecordsServer().DatabasePath(), QStringLiteral("DELETE FROM espis_zprava_programatorovi"));
    // The object is stored a second time, under a fresh HodnotaID, so that a write is again open
    // when the notice is sent.
    d.SetHodnotaID(VratHodnotaID());
    ASSERT_TRUE(QueryCreateDokument(&d));
    EXPECT_TRUE(PosliZpravuProgramatorovi(QStringLiteral("jednou"), QStringLiteral("Jednou"), QString()));
    Commit();
    EXPECT_EQ(DbValue(QStringLiteral("SELECT count(*) FROM espis_zprava_programatorovi")), QStringLiteral("1"));
}

TEST(RecordsActionLog, StepsAreTimedOnTheTickCounter)
{
    TManualClock Clock(5000);
    // Declared after Clock and so destroyed before it; the guard does not outlive the clock it was
    // given.
    TClockGuard Guard(Clock);
    TStringList Log;
    // StartAkce returns the index of the line it added. The start tick is kept in the line's own
    // brackets, so StopAkce needs nothing but the log and that index.
    const int i = StartAkce(&Log, QStringLiteral("Vytvářím spis v DB"));
    EXPECT_EQ(Log.Strings(i), QStringLiteral("[5000] Vytvářím spis v DB"));
    Clock.Advance(250);
    // The tick is now 5250, so the bracket changes from the start 5000 to the difference of 250
    // ms.
    StopAkce(&Log, i);
    EXPECT_EQ(Log.Strings(i), QStringLiteral("[250 ms] Vytvářím spis v DB"));
    // A finished line must stay as it is. If 250 were taken for a start tick, the second call
    // would write 5250 - 250 = 5000 ms.
    StopAkce(&Log, i);
    EXPECT_EQ(Log.Strings(i), QStringLiteral("[250 ms] Vytvářím spis v DB"));
    // The two indexes just outside the log, -1 and Count(), are ignored without an exception.
    StopAkce(&Log, -1);
    StopAkce(&Log, Log.Count());
    Log.Add(QStringLiteral("bez závorky"));
    Log.Add(QStringLiteral("[12 neuzavřeno"));
    StopAkce(&Log, 1);
    StopAkce(&Log, 2);
    EXPECT_EQ(Log.Strings(1), QStringLiteral("bez závorky"));
    EXPECT_EQ(Log.Strings(2), QStringLiteral("[12 neuzavřeno"));
}

TEST(RecordsActionLog, AWrappedTickCounterStillGivesTheElapsedTime)
{
    // Starts 100 ticks before a 32-bit counter wraps. After 300 more it reads 200, and the
    // unsigned difference 200 - (2^32 - 100) is again 300; a signed or wider subtraction of those
    // two readings would give a negative number.
    TManualClock Clock((std::uint64_t(1) << 32) - 100);
    TClockGuard Guard(Clock);
    TStringList Log;
    const int i = StartAkce(&Log, QStringLiteral("Přes přetečení"));
    Clock.Advance(300);
    StopAkce(&Log, i);
    EXPECT_EQ(Log.Strings(i), QStringLiteral("[300 ms] Přes přetečení"));
}

} // namespace
