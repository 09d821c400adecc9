/*
 * Writes a message or a changed attachment as a chain of database steps inside one server
 * transaction. Poslat inserts the message row, stores the attachment unless it already has an id,
 * links the two and records the signature; PrepisPrilohu overwrites an attachment that is already
 * stored. The steps depend on the ids and names gained before them, so their order is fixed. In
 * both, a step that does not succeed rolls back and returns while Result is still false, and only
 * the end of the chain commits and sets it.
 */
#include "program/records/uPoslatZpravu.h"

#include "program/startup/MsgBoxes.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uTamsoDir.h"

#include "package/messaging/ZpZephro.h"
#include "platform/Controls.h"
#include "platform/Streams.h"

namespace {

const QString cPrilohuSeNepodariloUlozit = QStringLiteral("Prilohu se nepodarilo ulozit");

// Every step runs in the one open transaction and reports its own errors; it succeeds with
// exactly one row.
bool ZpravaJedenRadek(const QString &Dotaz, TQueryAction Akce, const TVarArray &Params)
{
    // An update that matches no row counts as a failure just like a database error: 0 == 1 is
    // false and the caller rolls back.
    return FastQueryExec(Dotaz, Akce, Params, QString(), false, true) == 1;
}

// The insert counterpart, which also hands out the new row's key. NoveId may be used only after
// true was returned.
bool ZpravaJedenRadekSId(const QString &Dotaz, const TVarArray &Params, int &NoveId)
{
    return FastQueryExecWithLastID(Dotaz, qaCreate, NoveId, Params, QString(), false, true) == 1;
}

// The closing step of both operations: busy cursor off and, on failure, the error box. Runs also
// when an exception passes (the open transaction is then left to the caller).
struct TZpravaUzavreni
{
    // A reference, so the destructor sees the value the operation ended with, not the false it
    // started with. The guard must be declared after that variable, to be destroyed before it.
    const bool &Vysledek;
    ~TZpravaUzavreni()
    {
        // The cursor is restored first, so that the error box does not open under the busy one.
        DoStopWorking();
        if (Vysledek)
            return;
        try {
            MsgError(cPrilohuSeNepodariloUlozit + QStringLiteral("\r\n") + TamsoLastDirError, QString(), {mbOK},
                     mtError);
        } catch (...) {
            // An exception of the box itself must not end the program while another one passes.
        }
    }
};

} // namespace

TNovaZprava::TNovaZprava() = default;

// The draft flag outranks the other one: with the default values, both true, the result is 6. Once
// Rozepsana is false, Doporucene decides between 4 and 1.
int TNovaZprava::StavZpravy() const
{
    if (Rozepsana)
        return 6;
    return Doporucene ? 4 : 1;
}

// Gives 3 for just one combination, Doporucene without Osobni. With both set the result is 2, and
// the draft flag plays no part.
int TNovaZprava::TypZpravy() const
{
    return !Osobni && Doporucene ? 3 : 2;
}

bool TNovaZprava::Poslat()
{
    const int Stav = StavZpravy();
    const int Typ = TypZpravy();
    DoStartWorking(crHourGlass);
    bool Result = false;
    // From here on each return, and an exception too, passes through the guard, so the exits below
    // need no clean-up of their own beyond the rollback.
    TZpravaUzavreni Uzavreni{Result};
    if (Priloha) {
        // The message row carries count and size, so they are set before the insert. Without a
        // stream the counters keep what the caller put there, even when Soubor_id names a stored
        // file.
        VelikostSouboru = static_cast<int>(Priloha->GetSize());
        PocetPriloh = 1;
        VelikostPriloh = VelikostSouboru;
    }
    int NoveId = 0;
    // The message goes first because the link row needs its id. A draft shows twice in the row: as
    // state 6 and in KONCEPT.
    if (!ZpravaJedenRadekSId(QStringLiteral("OrkoZprava_PoslatZpravu_Zprava"),
                       {Variant("XXXUID"), Variant(0), Variant("KOMU_ID"), Variant(Per_id), Variant("UN_PER_KOMU_ID"),
                        Variant(UnPerson_id), Variant("PREDMET"), Variant(Predmet), Variant("TEXT"), Variant(Text),
                        Variant("ZPRAVA_STAV_ID"), Variant(Stav), Variant("OSOBNI"), Variant(BooleanToStr(Osobni)),
                        Variant("STUDIUM_ID"), Variant(Studium_id), Variant("PRIHLASKA_ID"), Variant(Prihlaska_id),
                        Variant("POZNAMKA"), Variant(Poznamka), Variant("PRIORITA"), Variant(Priorita),
                        Variant("POCET_PRILOH"), Variant(PocetPriloh), Variant("VELIKOST_PRILOH"),
                        Variant(VelikostPriloh), Variant("ZPRAVA_TYP_ID"), Variant(Typ), Variant("KONCEPT"),
                        Variant(BooleanToStr(Rozepsana)), Variant("DOKUMENT_ID"), Variant(Dokument_id),
                        Variant("ELEKTRONICKY_PODEPSANO"), Variant(SouborPodepsan ? 1 : 0)},
                       NoveId)) {
        RollBack();
        return Result;
    }
    Zprava_id = NoveId;
    // A stream with an empty Soubor_id is stored as a new file. If the id is already filled, the
    // stream has only supplied the size above and its content is not written again.
    if (Priloha && Soubor_id.isEmpty()) {
        VelikostSouboru = static_cast<int>(Priloha->GetSize());
        HashSouboru = SouborFsVratHash(Priloha);
        // The store name is fetched before the insert because the record holds it and the write
        // below uses the same one; the two must agree for the content to be found. It also serves
        // as the visible name when the caller gave none.
        NazevSouboruFS = SouborFsVratNazev();
        if (NazevSouboru.isEmpty())
            NazevSouboru = NazevSouboruFS;
        // A printed document: always stored as PDF, whatever the content.
        MimeType = GetMimeType(QStringLiteral("pdf"));
        int SouborId = 0;
        // The record precedes the content, since the file store's write needs the new record's id.
        if (!ZpravaJedenRadekSId(QStringLiteral("OrkoZprava_PoslatZpravu_Soubor2"),
                           {Variant("XXXUID"), Variant(0), Variant("HASH_SOUBORU"), Variant(HashSouboru),
                            Variant("VELIKOST_SOUBORU"), Variant(VelikostSouboru), Variant("NAZEV_SOUBORU"),
                            Variant(NazevSouboru), Variant("NAZEV_SOUBORU_FS"), Variant(NazevSouboruFS),
                            Variant("MIME_TYPE"), Variant(MimeType), Variant("PODEPISUJICI_ID"),
                            Variant(PodepisujiciID), Variant("TISKOVA_SESTAVA_ID"), Variant(TiskovaSestavaID)},
                           SouborId)) {
            RollBack();
            return Result;
        }
        // Filling the id leads the new file into the same linking step that an already stored one
        // takes.
        Soubor_id = QString::number(SouborId);
        // The content must be written from its first byte, wherever the steps before left the
        // stream.
        Priloha->SetPosition(0);
        // Written before the commit, so a failed write takes the message row and the file record
        // back with it.
        if (!SouborFsFastWriteFilePP(SouborId, NazevSouboruFS, Priloha)) {
            RollBack();
            return Result;
        }
    }
    // A message with neither a stream nor a given id skips this block and is committed as a single
    // row.
    if (!Soubor_id.isEmpty()) {
        if (!ZpravaJedenRadek(QStringLiteral("OrkoZprava_PoslatZpravu_ZpravaSoubor"), qaCreate,
                        {Variant("XXXUID"), Variant(0), Variant("SOUBOR_FS_ID"), Variant(Soubor_id),
                         Variant("ZPRAVA_ID"), Variant(Zprava_id)})) {
            RollBack();
            return Result;
        }
        // A signature is recorded only for a named certificate and once per file. After a
        // successful call the flag and Soubor_id stay set, so sending the same object again links
        // the same file without a second signature record.
        if (!CertName.isEmpty() && !Soubor_id_sign_record_already_exists) {
            int PodpisId = 0;
            if (!ZpravaJedenRadekSId(QStringLiteral("OrkoZprava_PoslatZpravu_SouborPodpis3"),
                               {Variant("SOUBOR_FS_ID"), Variant(Soubor_id), Variant("CERTNAME"), Variant(CertName),
                                Variant("GR_PODPIS_ID"), GrPodpisID, Variant("XXXUID"), Variant(0)},
                               PodpisId)) {
                RollBack();
                return Result;
            }
            SouborFsPodpisID = QString::number(PodpisId);
            Soubor_id_sign_record_already_exists = true;
        }
    }
    // Result turns true only after Commit has returned; if Commit throws, the guard still shows
    // the error box.
    Commit();
    Result = true;
    return Result;
}

void SmazRozepsanouZpravuKDokumentu(int DokumentID)
{
    // The result is not looked at, so a document without drafts is no error.
    FastQueryExec(QStringLiteral("OrkoZprava_PoslatZpravu3"), qaDelete,
                  {Variant("DOKUMENT_ID"), Variant(DokumentID), Variant("XXXUID"), Variant(0)});
}

// Updates the attachment's hash and size, then the message, then the signature data if any, and
// last the stored content. SouborFsPodpisID is written only when Podepsano is true, and before the
// content is stored, so it counts only when the function returns true.
bool PrepisPrilohu(TStream *st, int Zprava_id, int Priloha_id, const QString &CertName, bool Podepsano,
                   const Variant &GrPodpisID, int &SouborFsPodpisID)
{
    // This check has to stand before the guard is declared, because the guard's destructor would
    // show the error box.
    if (!st || Priloha_id <= 0)
        return false;
    DoStartWorking(crHourGlass);
    bool Result = false;
    TZpravaUzavreni Uzavreni{Result};
    const qint64 Velikost = st->GetSize();
    const QString Hash = SouborFsVratHash(st);
    // The message row is touched only if the attachment's row was updated; the || stops at the
    // first failure.
    if (!ZpravaJedenRadek(QStringLiteral("OrkoZprava_PoslatZpravuSoubor"), qaModify,
                    {Variant("XXXUID"), Variant(0), Variant("PRILOHA_ID"), Variant(Priloha_id),
                     Variant("HASH_SOUBORU"), Variant(Hash), Variant("VELIKOST_SOUBORU"), Variant(Velikost)}) ||
        !ZpravaJedenRadek(QStringLiteral("Posta_PoslatPostu3"), qaModify,
                    {Variant("XXXUID"), Variant(0), Variant("ZPRAVA_ID"), Variant(Zprava_id)})) {
        RollBack();
        return Result;
    }
    if (Podepsano) {
        if (!ZpravaJedenRadek(QStringLiteral("Posta_PoslatPostu4_Podepsano"), qaModify,
                        {Variant("XXXUID"), Variant(0), Variant("ZPRAVA_ID"), Variant(Zprava_id)})) {
            RollBack();
            return Result;
        }
        int PodpisId = 0;
        if (!ZpravaJedenRadekSId(QStringLiteral("OrkoZprava_PoslatZpravu_SouborPodpis3"),
                           {Variant("SOUBOR_FS_ID"), Variant(Priloha_id), Variant("CERTNAME"), Variant(CertName),
                            Variant("GR_PODPIS_ID"), GrPodpisID, Variant("XXXUID"), Variant(0)},
                           PodpisId)) {
            RollBack();
            return Result;
        }
        SouborFsPodpisID = PodpisId;
    }
    // The last but one argument is the fallback value "-999"; the check below treats it like an
    // empty name.
    const QString NazevFS = GetQueryValueS(QStringLiteral("OrkoZprava_NazevSouboruFS"), qaViewDetail,
                                           {Variant("XXXUID"), Variant(0), Variant("PRILOHA_ID"), Variant(Priloha_id)},
                                           QStringLiteral("-999"), true);
    st->SetPosition(0);
    // Without the attachment's stored name the content would go to a file of that name beside it,
    // while the record already holds the new hash: nothing is written then.
    if (NazevFS.isEmpty() || NazevFS == QLatin1String("-999") || !SouborFsFastWriteFilePP(Priloha_id, NazevFS, st)) {
        RollBack();
        return Result;
    }
    Commit();
    Result = true;
    return Result;
}
