/*
 * Carries out one parsed request against the store and appends the results to the response. Run
 * checks text lengths and the performing user, then picks the operation by the request's element
 * name; a request of events is split further, one handler for each event. Profiles are read as
 * XML, changed as a tree and written back whole, while owner, filing and dispatch state also live
 * in columns. Handlers report a problem by throwing, which ends the request before the caller's
 * commit, so the checks can stand between the writes. The caller owns the database, both trees and
 * the transaction.
 */
#include "server/RecordsStandInWork.h"

#include "server/Database.h"
#include "server/RecordsStandIn.h"

#include "platform/XmlDom.h"

#include <QDate>
#include <QDateTime>

namespace zs {

namespace {

// Follows a path of local names parted by '|', one level at a time: "Identifikator|ZdrojID" looks
// for Identifikator in N and then for ZdrojID in that. A null N or a missing step gives null, so
// callers may pass the result of an earlier search unchecked.
TXmlNode *RwFind(TXmlNode *N, const QString &Path)
{
    for (const QString &name : Path.split(QLatin1Char('|'))) {
        if (!N)
            return nullptr;
        N = N->FindNode(name);
    }
    return N;
}

// A missing element and a blank one both give an empty string, and blanks around the text are cut
// off. Callers that have to tell the two apart must look for the node itself.
QString RwText(TXmlNode *N, const QString &Path)
{
    TXmlNode *e = RwFind(N, Path);
    return e ? e->Text().trimmed() : QString();
}

// The child of that local name (made, in the service's prefix, when missing) with the text.
TXmlNode *RwSet(TXmlNode &N, const QString &Name, const QString &Text)
{
    TXmlNode *e = N.FindNode(Name);
    if (!e)
        e = N.AddChild(QStringLiteral("v:") + Name);
    e->SetText(Text);
    return e;
}

// Replaces (or adds) the child of the same local name by a copy of Source.
void RwReplace(TXmlNode &N, const TXmlNode &Source)
{
    TXmlNode *old = N.FindNode(Source.LocalName());
    // A copy, because Source still belongs to another tree, mostly the request's.
    std::unique_ptr<TXmlNode> copy = Source.Clone();
    if (old) {
        // The copy goes in before the old node is taken out, so the element keeps its place among
        // its siblings. The whole subtree is exchanged, nothing is merged.
        N.InsertBefore(std::move(copy), old);
        N.RemoveChild(old);
    } else {
        N.Append(std::move(copy));
    }
}

// Reads back what the handlers stored with Xml(). The tree is the caller's own; changes to it
// reach the store only when it is saved again.
std::unique_ptr<TXmlNode> RwLoad(const QString &Xml)
{
    return TXmlDocument::LoadElement(Xml);
}

// Ends the operation from any depth; TRecordsStandIn::Call catches the refusal and answers with
// its code and text. Being noreturn, it lets callers use a checked value right after the test.
[[noreturn]] void RwRefuse(const QString &Kod, const QString &Popis)
{
    throw TRecordsRefusal{Kod, Popis};
}

// The schema's length limits of the texts that the service keeps.
int RwMaxLength(const TXmlNode &N)
{
    // Judged by local name, whatever the prefix. Nazev depends on its parent: 255 characters
    // within Soubor, 100 elsewhere. A result of -1 means that no limit is set.
    const QString name = N.LocalName();
    const QString parent = N.Parent() ? N.Parent()->LocalName() : QString();
    if (name == QLatin1String("Nazev"))
        return parent == QLatin1String("Soubor") ? 255 : 100;
    if (name == QLatin1String("Popis") || name == QLatin1String("Poznamka") || name == QLatin1String("ObchodniNazev") ||
        name == QLatin1String("Kontakt"))
        return 255;
    if (name == QLatin1String("IdDb"))
        return 7;
    return -1;
}

// Walks the whole tree and tests only elements without children. The text is measured as it came,
// blanks included, unlike what RwText returns: an IdDb of seven characters passes, the same with a
// blank after it has eight and does not. The exception is a schema fault and not a refusal, so the
// client gets a SOAP fault instead of a status code.
void RwCheckLengths(const TXmlNode &N)
{
    if (N.ChildCount() == 0) {
        const int max = RwMaxLength(N);
        const QString text = N.Text();
        if (max >= 0 && text.size() > max)
            throw TRecordsSchemaFault{QStringLiteral("cvc-maxLength-valid: Value '%1' with length = '%2' is not facet-valid "
                                                     "with respect to maxLength '%3' for type '%4'.")
                                          .arg(text)
                                          .arg(text.size())
                                          .arg(max)
                                          .arg(N.LocalName())};
        return;
    }
    for (std::size_t i = 0; i < N.ChildCount(); ++i)
        RwCheckLengths(*N.Child(i));
}

// Local time to the second, without an offset; used for the event log and for file versions.
QString RwNowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

} // namespace

// Keeps references only, so the database and both trees must outlive the object. The response
// arrives with its status element already in it, and the operations append after that.
TRecordsStandInWork::TRecordsStandInWork(TDatabase &Db, TXmlNode &Request, TXmlNode &Response)
    : FDb(Db), FRequest(Request), FResponse(Response)
{
}

void TRecordsStandInWork::Run()
{
    // Comes before everything else, so that a text over its limit is found before any row is
    // written.
    RwCheckLengths(FRequest);
    // Must be set before an operation starts: Log writes it, new documents and case files fall
    // back to it as owner, and it is stored with each file version. It may be empty.
    FPerformer = RwText(&FRequest, QStringLiteral("ProvedlKdo"));
    CheckUser(FPerformer);
    const QString name = FRequest.LocalName();
    // The names are compared in full, without the prefix. Both file requests share one handler,
    // and the flag tells a first version from a further one.
    if (name == QLatin1String("DokumentZalozeniRequest"))
        CreateDocument();
    else if (name == QLatin1String("SpisZalozeniRequest"))
        CreateSpis();
    else if (name == QLatin1String("ProfilDokumentuZadostRequest"))
        Profile();
    else if (name == QLatin1String("UdalostiRequest"))
        Events();
    else if (name == QLatin1String("SouborZalozeniRequest"))
        CreateFile(false);
    else if (name == QLatin1String("SouborNovaVerzeRequest"))
        CreateFile(true);
    else if (name == QLatin1String("SouborVlozitKDokumentuRequest"))
        AttachFile();
    else if (name == QLatin1String("SouborZadostRequest"))
        DownloadFile();
    else
        RwRefuse(cRecordsMissing, QStringLiteral("Spisová služba nezná operaci %1.").arg(name));
}

// Used for the performer and for owners named in a request. An empty name passes, since both may
// be left out; operations that need an owner test for that themselves.
void TRecordsStandInWork::CheckUser(const QString &Name)
{
    if (Name.isEmpty())
        return;
    TStatement st(FDb, QStringLiteral("SELECT aktivni FROM espis_uzivatel WHERE jmeno = ?1"));
    st.Bind(1, Name);
    if (st.Step()) {
        // Anything but 1 counts as inactive.
        if (st.ColumnInt(0) != 1)
            RwRefuse(cRecordsNoRights, QStringLiteral("Uživatel %1 nemá oprávnění k této operaci.").arg(Name));
        return;
    }
    // A name not seen before is entered as active, within the request's transaction. It can then
    // be found in the table and switched off.
    TStatement add(FDb, QStringLiteral("INSERT INTO espis_uzivatel (jmeno, aktivni) VALUES (?1, 1)"));
    add.Bind(1, Name).Run();
}

// The stored request name is that of the outer element, so three events in one request give three
// rows that all say UdalostiRequest and differ in their subject. Operations that only read,
// Profile and DownloadFile, write no row.
void TRecordsStandInWork::Log(const QString &Subject)
{
    TStatement st(FDb, QStringLiteral("INSERT INTO espis_udalost (cas, provedl_kdo, pozadavek, predmet) VALUES (?1, ?2, ?3, ?4)"));
    st.Bind(1, RwNowText()).Bind(2, FPerformer).Bind(3, FRequest.LocalName()).Bind(4, Subject).Run();
}

// Documents and case files draw from the same yearly sequence. The first call in a year inserts 1,
// later ones add 1 and read the result in the same statement: with 41 stored for 2030 the next
// entry is 42, written as "ORKO-42/2030". The owner is left for the caller to fill in.
TRecordsStandInWork::TIssued TRecordsStandInWork::NextJournalEntry()
{
    TIssued r;
    r.Rok = QDate::currentDate().year();
    TStatement up(FDb, QStringLiteral("INSERT INTO espis_denik (rok, poradi) VALUES (?1, 1) "
                                      "ON CONFLICT (rok) DO UPDATE SET poradi = poradi + 1 RETURNING poradi"));
    up.Bind(1, qint64(r.Rok));
    if (up.Step())
        r.Poradi = int(up.ColumnInt(0));
    // Step stops at the returned row; the reset ends the statement, which SQLite would otherwise
    // still count as running.
    up.Reset();
    r.CisloJednaci = QStringLiteral("ORKO-%1/%2").arg(r.Poradi).arg(r.Rok);
    return r;
}

// Meant for documents. A case file's answer also carries its SpisovaZnacka, so CreateSpis writes
// that element on its own.
void TRecordsStandInWork::PutIssued(TXmlNode &Into, const QString &Name, const TIssued &Issued)
{
    TXmlNode *e = Into.AddChild(QStringLiteral("v:") + Name);
    RwSet(*e, QStringLiteral("CisloJednaci"), Issued.CisloJednaci);
    RwSet(*e, QStringLiteral("PodaciDenikRok"), QString::number(Issued.Rok));
    RwSet(*e, QStringLiteral("PodaciDenikPoradi"), QString::number(Issued.Poradi));
    RwSet(*e, QStringLiteral("VlastniKdo"), Issued.VlastniKdo);
}

// Registers a document, alone or as part of a new case file. Profile is changed in place, as it is
// the node that gets stored. For a document on its own the two case file texts are empty and
// Placement is null; otherwise Placement is the element that holds the position and filing state.
// Identifier, duplicate and owner are checked before a journal number is drawn.
TRecordsStandInWork::TIssued TRecordsStandInWork::StoreNewDocument(TXmlNode &Profile, const QString &SpisHodnotaID,
                                                                   const QString &SpisovaZnacka, TXmlNode *Placement)
{
    const TId id{RwText(&Profile, QStringLiteral("Identifikator|ZdrojID")), RwText(&Profile, QStringLiteral("Identifikator|HodnotaID"))};
    if (id.Zdroj.isEmpty() || id.Hodnota.isEmpty())
        RwRefuse(cRecordsMissing, QStringLiteral("Dokument nemá identifikátor (zdroj a hodnotu)."));
    {
        // Asked beforehand so that a duplicate is refused with its own code. Left to the primary
        // key, it would surface as a database error and become an internal fault.
        TStatement st(FDb, QStringLiteral("SELECT 1 FROM espis_dokument WHERE zdroj_id = ?1 AND hodnota_id = ?2"));
        st.Bind(1, id.Zdroj).Bind(2, id.Hodnota);
        if (st.Step())
            RwRefuse(cRecordsExists, QStringLiteral("Dokument %1/%2 už ve spisové službě je.").arg(id.Zdroj, id.Hodnota));
    }
    const QString owner = RwText(&Profile, QStringLiteral("VlastniKdo"));
    CheckUser(owner);
    TIssued issued = NextJournalEntry();
    // The owner in the profile comes first, then the performer, then the user that the schema
    // always lists: a request by "novak" without VlastniKdo gives a document owned by "novak".
    issued.VlastniKdo = !owner.isEmpty() ? owner : !FPerformer.isEmpty() ? FPerformer : QStringLiteral("spsadmin");

    // Number, journal entry and owner overwrite whatever the request carried there, so the stored
    // profile agrees with the columns and the answer.
    RwSet(Profile, QStringLiteral("CisloJednaci"), issued.CisloJednaci);
    RwSet(Profile, QStringLiteral("PodaciDenikRok"), QString::number(issued.Rok));
    RwSet(Profile, QStringLiteral("PodaciDenikPoradi"), QString::number(issued.Poradi));
    RwSet(Profile, QStringLiteral("VlastniKdo"), issued.VlastniKdo);
    // Here the request wins: the case file's mark is only filled in when the profile has none of
    // its own.
    if (!SpisovaZnacka.isEmpty() && RwText(&Profile, QStringLiteral("SpisovaZnacka")).isEmpty())
        RwSet(Profile, QStringLiteral("SpisovaZnacka"), SpisovaZnacka);
    // The state is filled in when it is missing or blank, the type below only when its element is
    // missing; a blank TypDokumentu stays as sent.
    if (RwText(&Profile, QStringLiteral("StavDokumentu")).isEmpty())
        RwSet(Profile, QStringLiteral("StavDokumentu"), QStringLiteral("nevyrizen"));
    if (!Profile.FindNode(QStringLiteral("TypDokumentu")))
        RwSet(Profile, QStringLiteral("TypDokumentu"), QStringLiteral("ZEPHRO"));
    // Documents registered through this server are held by the information system.
    TXmlNode *ext = Profile.AddChild(QStringLiteral("v:DoplnujiciData"))->AddChild(QStringLiteral("v:espisProfilExtensions"));
    RwSet(*ext, QStringLiteral("ExtSystem"), QStringLiteral("Zephro"));

    // The dispatch is kept apart: it changes on its own (and the service adds further ones).
    if (TXmlNode *vyp = Profile.FindNode(QStringLiteral("Vypraveni"))) {
        // Taken out of the profile and not just copied. Profile() appends the dispatches from
        // their own table, so one left here would show up twice.
        std::unique_ptr<TXmlNode> v = Profile.TakeChild(vyp);
        TId vid{RwText(v.get(), QStringLiteral("Identifikator|ZdrojID")), RwText(v.get(), QStringLiteral("Identifikator|HodnotaID"))};
        if (vid.Zdroj.isEmpty() || vid.Hodnota.isEmpty())
            RwRefuse(cRecordsMissing, QStringLiteral("Vypravení dokumentu %1/%2 nemá identifikátor.").arg(id.Zdroj, id.Hodnota));
        // The state is not given and takes the column's default "nevypraveno", the one state in
        // which UpdateDispatch accepts changes.
        TStatement st(FDb, QStringLiteral("INSERT INTO espis_vypraveni (zdroj_id, hodnota_id, dokument_zdroj_id, dokument_hodnota_id, xml) "
                                          "VALUES (?1, ?2, ?3, ?4, ?5)"));
        st.Bind(1, vid.Zdroj).Bind(2, vid.Hodnota).Bind(3, id.Zdroj).Bind(4, id.Hodnota).Bind(5, v->Xml());
        try {
            // The primary key does the duplicate check. Dispatch identifiers are unique over all
            // documents, so the same pair under another document is refused as well.
            st.Run();
        } catch (const EDatabase &) {
            RwRefuse(cRecordsExists, QStringLiteral("Vypravení %1/%2 už ve spisové službě je.").arg(vid.Zdroj, vid.Hodnota));
        }
    }

    // NULLIF turns the empty case file id into NULL, which is how RequireFreeDocument recognises a
    // document that is in no case file.
    TStatement ins(FDb, QStringLiteral("INSERT INTO espis_dokument (zdroj_id, hodnota_id, barcode, cislo_jednaci, denik_rok, denik_poradi, "
                                       "vlastni_kdo, spis_hodnota_id, poradi_ve_spisu, stav_zarazeni, profil) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, NULLIF(?8, ''), ?9, ?10, ?11)"));
    ins.Bind(1, id.Zdroj).Bind(2, id.Hodnota).Bind(3, RwText(&Profile, QStringLiteral("CarovyKod")));
    ins.Bind(4, issued.CisloJednaci).Bind(5, qint64(issued.Rok)).Bind(6, qint64(issued.Poradi)).Bind(7, issued.VlastniKdo);
    ins.Bind(8, SpisHodnotaID);
    // A placement without a readable PoradiVeSpisu stores 0; a document without any placement
    // stores NULL in both columns.
    if (Placement)
        ins.Bind(9, RwText(Placement, QStringLiteral("PoradiVeSpisu")).toLongLong()).Bind(10, RwText(Placement, QStringLiteral("StavZarazeni")));
    else
        ins.BindNull(9).BindNull(10);
    // The profile is turned into text only now, after all the changes above; a later change to the
    // tree would not be stored.
    ins.Bind(11, Profile.Xml()).Run();
    Log(id.Zdroj + QLatin1Char('/') + id.Hodnota);
    return issued;
}

// The document stands outside any case file, so there is no id, mark or placement to pass. The
// issued numbers go back to the client in the element Dokument.
void TRecordsStandInWork::CreateDocument()
{
    TXmlNode *profile = FRequest.FindNode(QStringLiteral("ProfilDokumentu"));
    if (!profile)
        RwRefuse(cRecordsMissing, QStringLiteral("Požadavek nemá profil dokumentu."));
    PutIssued(FResponse, QStringLiteral("Dokument"), StoreNewDocument(*profile, QString(), QString(), nullptr));
}

// A case file is always founded with a document, which is either registered along with it or
// already known to the service. All checks on the case file and on a known document are made
// first; then the case file takes its journal entry, is stored and answered, and the document is
// filed last.
void TRecordsStandInWork::CreateSpis()
{
    TXmlNode *ps = FRequest.FindNode(QStringLiteral("ProfilSpisu"));
    // Read before ps is tested, which works because RwText gives an empty text for null.
    const QString hodnota = RwText(ps, QStringLiteral("Identifikator|HodnotaID"));
    if (!ps || hodnota.isEmpty())
        RwRefuse(cRecordsMissing, QStringLiteral("Spis nemá identifikátor."));
    {
        TStatement st(FDb, QStringLiteral("SELECT 1 FROM espis_spis WHERE hodnota_id = ?1"));
        st.Bind(1, hodnota);
        if (st.Step())
            RwRefuse(cRecordsExists, QStringLiteral("Spis %1 už ve spisové službě je.").arg(hodnota));
    }
    // DokumentUplnyVlozeny holds a complete profile to be registered now, while DokumentVlozeny
    // only names a document that is already stored.
    TXmlNode *full = RwFind(ps, QStringLiteral("DokumentyVlozene|DokumentUplnyVlozeny"));
    TXmlNode *inserted = RwFind(ps, QStringLiteral("DokumentyVlozene|DokumentVlozeny"));
    TXmlNode *docProfile = full ? full->FindNode(QStringLiteral("ProfilDokumentu")) : nullptr;
    if (!docProfile && !inserted)
        RwRefuse(cRecordsMissing, QStringLiteral("Spis se zakládá bez dokumentu."));
    const TId docId = docProfile ? TId{RwText(docProfile, QStringLiteral("Identifikator|ZdrojID")),
                                       RwText(docProfile, QStringLiteral("Identifikator|HodnotaID"))}
                                 : TId{RwText(inserted, QStringLiteral("Identifikator|ZdrojID")),
                                       RwText(inserted, QStringLiteral("Identifikator|HodnotaID"))};
    if (inserted) {
        DocumentProfile(docId); // refuses an unknown document
        // Has to follow the look-up above, as it lets an unknown document pass.
        RequireFreeDocument(docId, hodnota);
    }

    const QString owner = RwText(ps, QStringLiteral("VlastniKdo"));
    CheckUser(owner);
    // The case file draws its number before its document does: if it gets 7, a document registered
    // with it gets 8. A document that was already stored keeps its old number.
    TIssued spis = NextJournalEntry();
    spis.VlastniKdo = !owner.isEmpty() ? owner : !FPerformer.isEmpty() ? FPerformer : QStringLiteral("spsadmin");
    QString znacka = RwText(ps, QStringLiteral("SpisovaZnacka"));
    // Built from the case file's own entry when the request brings no mark: entry 7 of 2030 gives
    // "SZ-7/2030" beside the reference number "ORKO-7/2030".
    if (znacka.isEmpty())
        znacka = QStringLiteral("SZ-%1/%2").arg(spis.Poradi).arg(spis.Rok);

    // The documents are removed from a copy, because full, inserted and docProfile point into the
    // original and are still needed below. The stored profile holds no documents; their link is
    // kept in espis_dokument.
    std::unique_ptr<TXmlNode> stored = ps->Clone();
    if (TXmlNode *docs = stored->FindNode(QStringLiteral("DokumentyVlozene")))
        stored->RemoveChild(docs);
    RwSet(*stored, QStringLiteral("CisloJednaci"), spis.CisloJednaci);
    RwSet(*stored, QStringLiteral("SpisovaZnacka"), znacka);
    RwSet(*stored, QStringLiteral("VlastniKdo"), spis.VlastniKdo);
    TStatement ins(FDb, QStringLiteral("INSERT INTO espis_spis (hodnota_id, zdroj_id, barcode, cislo_jednaci, spisova_znacka, denik_rok, "
                                       "denik_poradi, vlastni_kdo, profil) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
    // The source id stored for the case file is that of its founding document, not one from
    // ProfilSpisu. RequireSpis compares with this value, so later requests have to name the case
    // file by it.
    ins.Bind(1, hodnota).Bind(2, docId.Zdroj).Bind(3, RwText(ps, QStringLiteral("CarovyKod"))).Bind(4, spis.CisloJednaci);
    ins.Bind(5, znacka).Bind(6, qint64(spis.Rok)).Bind(7, qint64(spis.Poradi)).Bind(8, spis.VlastniKdo).Bind(9, stored->Xml()).Run();

    TXmlNode *spisOut = FResponse.AddChild(QStringLiteral("v:Spis"));
    RwSet(*spisOut, QStringLiteral("CisloJednaci"), spis.CisloJednaci);
    RwSet(*spisOut, QStringLiteral("SpisovaZnacka"), znacka);
    RwSet(*spisOut, QStringLiteral("PodaciDenikRok"), QString::number(spis.Rok));
    RwSet(*spisOut, QStringLiteral("PodaciDenikPoradi"), QString::number(spis.Poradi));
    RwSet(*spisOut, QStringLiteral("VlastniKdo"), spis.VlastniKdo);

    if (docProfile) {
        // A document of a case file takes the case file's subject group.
        if (TXmlNode *group = ps->FindNode(QStringLiteral("VecnaSkupina")))
            RwReplace(*docProfile, *group);
        // The subject group had to be replaced first, as this call stores the profile. Passing
        // full as the placement gives the document its position and filing state.
        PutIssued(FResponse, QStringLiteral("Dokument"), StoreNewDocument(*docProfile, hodnota, znacka, full));
    } else {
        // A known document gets the mark in its profile, even over an earlier one, and its
        // position in the columns. Nothing is issued for it, so the answer has no Dokument
        // element.
        std::unique_ptr<TXmlNode> profile = RwLoad(DocumentProfile(docId));
        RwSet(*profile, QStringLiteral("SpisovaZnacka"), znacka);
        SaveDocumentProfile(docId, *profile);
        TStatement up(FDb, QStringLiteral("UPDATE espis_dokument SET spis_hodnota_id = ?1, poradi_ve_spisu = ?2, stav_zarazeni = ?3 "
                                          "WHERE zdroj_id = ?4 AND hodnota_id = ?5"));
        up.Bind(1, hodnota).Bind(2, RwText(inserted, QStringLiteral("PoradiVeSpisu")).toLongLong());
        up.Bind(3, RwText(inserted, QStringLiteral("StavZarazeni"))).Bind(4, docId.Zdroj).Bind(5, docId.Hodnota).Run();
    }
    // Follows the row that StoreNewDocument writes for a document registered along with the case
    // file, so such a request leaves two.
    Log(QStringLiteral("spis ") + hodnota);
}

// Doubles as the check that a document exists; some callers drop the text and want only the
// refusal. Dispatches and attached files are not part of the stored profile, Profile() adds them.
QString TRecordsStandInWork::DocumentProfile(const TId &Id)
{
    TStatement st(FDb, QStringLiteral("SELECT profil FROM espis_dokument WHERE zdroj_id = ?1 AND hodnota_id = ?2"));
    st.Bind(1, Id.Zdroj).Bind(2, Id.Hodnota);
    if (!st.Step())
        RwRefuse(cRecordsNotFound, QStringLiteral("Dokument %1/%2 ve spisové službě není.").arg(Id.Zdroj, Id.Hodnota));
    return st.ColumnText(0);
}

// Writes the owner from the profile into its column too, so the two cannot drift apart when a
// caller changes only the tree. The filing columns are left alone and need an UPDATE of their own.
void TRecordsStandInWork::SaveDocumentProfile(const TId &Id, const TXmlNode &Profile)
{
    TStatement st(FDb, QStringLiteral("UPDATE espis_dokument SET profil = ?1, vlastni_kdo = ?2 WHERE zdroj_id = ?3 AND hodnota_id = ?4"));
    // The cast is there only because RwText takes a non-const node; nothing is changed through it.
    st.Bind(1, Profile.Xml()).Bind(2, RwText(const_cast<TXmlNode *>(&Profile), QStringLiteral("VlastniKdo")));
    st.Bind(3, Id.Zdroj).Bind(4, Id.Hodnota).Run();
}

// Both parts of the identifier must match, although the second alone is the key. The mark is
// handed out only to a caller that passes a pointer for it.
void TRecordsStandInWork::RequireSpis(const TId &Id, QString *SpisovaZnacka)
{
    TStatement st(FDb, QStringLiteral("SELECT spisova_znacka FROM espis_spis WHERE hodnota_id = ?1 AND zdroj_id = ?2"));
    st.Bind(1, Id.Hodnota).Bind(2, Id.Zdroj);
    if (Id.Hodnota.isEmpty() || !st.Step())
        RwRefuse(cRecordsNotFound, QStringLiteral("Spis %1/%2 ve spisové službě není.").arg(Id.Zdroj, Id.Hodnota));
    if (SpisovaZnacka)
        *SpisovaZnacka = st.ColumnText(0);
}

// Free means in no case file or already in the one named, so that filing a document again into its
// own case file can change its position. A document that does not exist finds no row and passes;
// callers have to look it up first.
void TRecordsStandInWork::RequireFreeDocument(const TId &Id, const QString &SpisHodnotaID)
{
    TStatement st(FDb, QStringLiteral("SELECT spis_hodnota_id FROM espis_dokument WHERE zdroj_id = ?1 AND hodnota_id = ?2 "
                                      "AND spis_hodnota_id IS NOT NULL AND spis_hodnota_id <> ?3"));
    st.Bind(1, Id.Zdroj).Bind(2, Id.Hodnota).Bind(3, SpisHodnotaID);
    if (st.Step())
        RwRefuse(QStringLiteral("0050"), QStringLiteral("Dokument %1/%2 už je ve spisu %3.").arg(Id.Zdroj, Id.Hodnota, st.ColumnText(0)));
}

void TRecordsStandInWork::RequireFile(const TId &Id)
{
    TStatement st(FDb, QStringLiteral("SELECT 1 FROM espis_soubor WHERE zdroj_id = ?1 AND hodnota_id = ?2"));
    st.Bind(1, Id.Zdroj).Bind(2, Id.Hodnota);
    if (!st.Step())
        RwRefuse(cRecordsNotFound, QStringLiteral("Soubor %1/%2 ve spisové službě není.").arg(Id.Zdroj, Id.Hodnota));
}

// Puts the profile together anew for each request from the stored XML, the filing plan, the
// dispatches and the attached files. Nothing is written back, so a change in one of those tables
// shows in the next answer.
void TRecordsStandInWork::Profile()
{
    const TId id{RwText(&FRequest, QStringLiteral("Identifikator|ZdrojID")), RwText(&FRequest, QStringLiteral("Identifikator|HodnotaID"))};
    std::unique_ptr<TXmlNode> profile = RwLoad(DocumentProfile(id));

    // The filing plan of the subject group: its plan and retention.
    const QString znak = RwText(profile.get(), QStringLiteral("VecnaSkupina|SpisovyZnak"));
    TStatement plan(FDb, QStringLiteral("SELECT spisovy_plan, skartacni_znak, skartacni_lhuta FROM espis_spisovy_plan WHERE spisovy_znak = ?1"));
    plan.Bind(1, znak);
    // A subject group that is missing or not listed leaves the profile as stored. A non-empty znak
    // also proves that VecnaSkupina exists, which the next line relies on.
    if (!znak.isEmpty() && plan.Step()) {
        RwSet(*profile->FindNode(QStringLiteral("VecnaSkupina")), QStringLiteral("SpisovyPlan"), plan.ColumnText(0));
        TXmlNode *rezim = profile->FindNode(QStringLiteral("SkartacniRezim"));
        if (!rezim)
            rezim = profile->AddChild(QStringLiteral("v:SkartacniRezim"));
        RwSet(*rezim, QStringLiteral("SkartacniZnak"), plan.ColumnText(1));
        RwSet(*rezim, QStringLiteral("SkartacniLhuta"), QString::number(plan.ColumnInt(2)));
    }

    // The order by rowid gives the dispatches in the order in which they were entered.
    TStatement vyp(FDb, QStringLiteral("SELECT xml, stav, datum_vypraveni, datum_doruceni, dm_id FROM espis_vypraveni "
                                       "WHERE dokument_zdroj_id = ?1 AND dokument_hodnota_id = ?2 ORDER BY rowid"));
    vyp.Bind(1, id.Zdroj).Bind(2, id.Hodnota);
    while (vyp.Step()) {
        std::unique_ptr<TXmlNode> v = RwLoad(vyp.ColumnText(0));
        TXmlNode *info = v->FindNode(QStringLiteral("ZasilkaInfo"));
        if (!info)
            info = v->AddChild(QStringLiteral("v:ZasilkaInfo"));
        // The state comes from the column and replaces what the dispatch's XML may say. The dates
        // and the message id do so only when their column is set; with NULL the XML keeps its own
        // value.
        RwSet(*info, QStringLiteral("StavZasilky"), vyp.ColumnText(1));
        if (!vyp.ColumnIsNull(2))
            RwSet(*info, QStringLiteral("DatumVypraveni"), vyp.ColumnText(2));
        if (!vyp.ColumnIsNull(3))
            RwSet(*info, QStringLiteral("DatumDoruceni"), vyp.ColumnText(3));
        if (!vyp.ColumnIsNull(4))
            RwSet(*info, QStringLiteral("dmID"), vyp.ColumnText(4));
        profile->Append(std::move(v));
    }

    TStatement files(FDb, QStringLiteral("SELECT l.soubor_zdroj_id, l.soubor_hodnota_id, l.typ_prilohy, s.nazev, s.mime_type "
                                         "FROM espis_dokument_soubor l JOIN espis_soubor s ON s.zdroj_id = l.soubor_zdroj_id "
                                         "AND s.hodnota_id = l.soubor_hodnota_id WHERE l.dokument_zdroj_id = ?1 "
                                         "AND l.dokument_hodnota_id = ?2 ORDER BY l.rowid"));
    files.Bind(1, id.Zdroj).Bind(2, id.Hodnota);
    // Stays null until the first file turns up. Only then are the links stored in the profile
    // replaced by those from the table; for a document without attached files they remain as they
    // were.
    TXmlNode *links = nullptr;
    while (files.Step()) {
        if (!links) {
            if (TXmlNode *old = profile->FindNode(QStringLiteral("OdkazyNaSoubory")))
                profile->RemoveChild(old);
            links = profile->AddChild(QStringLiteral("v:OdkazyNaSoubory"));
        }
        TXmlNode *link = links->AddChild(QStringLiteral("v:dmFileLink"));
        // The description is the file's name, not the text given when it was attached. Name and
        // type are the file's current ones, since the link does not point to a version.
        link->SetAttribute(QStringLiteral("dmFileDescr"), files.ColumnText(3));
        link->SetAttribute(QStringLiteral("dmFileMetaType"), files.ColumnText(2));
        link->SetAttribute(QStringLiteral("dmMimeType"), files.ColumnText(4));
        TXmlNode *fid = link->AddChild(QStringLiteral("v:Identifikator"));
        RwSet(*fid, QStringLiteral("ZdrojID"), files.ColumnText(0));
        RwSet(*fid, QStringLiteral("HodnotaID"), files.ColumnText(1));
    }
    FResponse.Append(std::move(profile));
}

// Carries out the events in the order of the request, each one seeing what those before it
// changed. A refusal leaves the loop and the whole request: if the third event is unknown, the
// first two are not committed either.
void TRecordsStandInWork::Events()
{
    TXmlNode *events = FRequest.FindNode(QStringLiteral("Udalosti"));
    if (!events || events->ChildCount() == 0)
        RwRefuse(cRecordsMissing, QStringLiteral("Požadavek nenese žádnou událost."));
    for (std::size_t i = 0; i < events->ChildCount(); ++i) {
        TXmlNode &e = *events->Child(i);
        const QString name = e.LocalName();
        if (name == QLatin1String("SpisZmenaZpracovatele"))
            ChangeSpisOwner(e);
        else if (name == QLatin1String("DokumentZmenaZpracovatele"))
            ChangeDocumentOwner(e);
        else if (name == QLatin1String("DokumentVlozeniDoSpisu"))
            InsertIntoSpis(e);
        else if (name == QLatin1String("DokumentUprava"))
            UpdateDocument(e);
        else if (name == QLatin1String("VypraveniUprava"))
            UpdateDispatch(e);
        else if (name == QLatin1String("DoruceniUprava"))
            UpdateDelivery(e);
        else
            RwRefuse(cRecordsMissing, QStringLiteral("Spisová služba nezná událost %1.").arg(name));
    }
}

// Changes the owner in the case file's column and in its profile. The documents filed in it keep
// their owners.
void TRecordsStandInWork::ChangeSpisOwner(TXmlNode &Event)
{
    const TId id{RwText(&Event, QStringLiteral("Spis|Identifikator|ZdrojID")), RwText(&Event, QStringLiteral("Spis|Identifikator|HodnotaID"))};
    RequireSpis(id);
    const QString owner = RwText(&Event, QStringLiteral("NovyZpracovatel"));
    if (owner.isEmpty())
        RwRefuse(cRecordsMissing, QStringLiteral("Nový zpracovatel spisu není zadán."));
    CheckUser(owner);
    TStatement st(FDb, QStringLiteral("SELECT profil FROM espis_spis WHERE hodnota_id = ?1"));
    st.Bind(1, id.Hodnota);
    // The result needs no test, as RequireSpis has just found this row and hodnota_id is the key.
    st.Step();
    std::unique_ptr<TXmlNode> profile = RwLoad(st.ColumnText(0));
    RwSet(*profile, QStringLiteral("VlastniKdo"), owner);
    TStatement up(FDb, QStringLiteral("UPDATE espis_spis SET vlastni_kdo = ?1, profil = ?2 WHERE hodnota_id = ?3"));
    up.Bind(1, owner).Bind(2, profile->Xml()).Bind(3, id.Hodnota).Run();
    Log(QStringLiteral("spis ") + id.Hodnota + QStringLiteral(" -> ") + owner);
}

// Only the profile is changed here; SaveDocumentProfile carries the new owner over into the
// column. The document's case file is not touched.
void TRecordsStandInWork::ChangeDocumentOwner(TXmlNode &Event)
{
    const TId id{RwText(&Event, QStringLiteral("Dokument|Identifikator|ZdrojID")),
                 RwText(&Event, QStringLiteral("Dokument|Identifikator|HodnotaID"))};
    std::unique_ptr<TXmlNode> profile = RwLoad(DocumentProfile(id));
    const QString owner = RwText(&Event, QStringLiteral("NovyZpracovatel"));
    if (owner.isEmpty())
        RwRefuse(cRecordsMissing, QStringLiteral("Nový zpracovatel dokumentu není zadán."));
    CheckUser(owner);
    RwSet(*profile, QStringLiteral("VlastniKdo"), owner);
    SaveDocumentProfile(id, *profile);
    Log(id.Zdroj + QLatin1Char('/') + id.Hodnota + QStringLiteral(" -> ") + owner);
}

// Files a stored document into a stored case file. Both are looked up before the test for another
// case file, which by itself would not notice an unknown document.
void TRecordsStandInWork::InsertIntoSpis(TXmlNode &Event)
{
    const TId doc{RwText(&Event, QStringLiteral("Dokument|Identifikator|ZdrojID")),
                  RwText(&Event, QStringLiteral("Dokument|Identifikator|HodnotaID"))};
    const TId spis{RwText(&Event, QStringLiteral("Spis|Identifikator|ZdrojID")), RwText(&Event, QStringLiteral("Spis|Identifikator|HodnotaID"))};
    std::unique_ptr<TXmlNode> profile = RwLoad(DocumentProfile(doc));
    QString znacka;
    RequireSpis(spis, &znacka);
    RequireFreeDocument(doc, spis.Hodnota);
    // The case file's mark replaces any that the document had, unlike at registration, where a
    // mark in the request is kept.
    RwSet(*profile, QStringLiteral("SpisovaZnacka"), znacka);
    SaveDocumentProfile(doc, *profile);
    TStatement up(FDb, QStringLiteral("UPDATE espis_dokument SET spis_hodnota_id = ?1, poradi_ve_spisu = ?2, stav_zarazeni = ?3 "
                                      "WHERE zdroj_id = ?4 AND hodnota_id = ?5"));
    // Position and state are read from the event itself and overwrite the earlier ones; a missing
    // position becomes 0.
    up.Bind(1, spis.Hodnota).Bind(2, RwText(&Event, QStringLiteral("PoradiVeSpisu")).toLongLong());
    up.Bind(3, RwText(&Event, QStringLiteral("StavZarazeni"))).Bind(4, doc.Zdroj).Bind(5, doc.Hodnota).Run();
    Log(doc.Zdroj + QLatin1Char('/') + doc.Hodnota + QStringLiteral(" -> spis ") + spis.Hodnota);
}

// Each child of ProfilDokumentuUprava replaces the profile's element of the same name as a whole,
// and elements not mentioned stay. A VecnaSkupina sent with nothing but SpisovyZnak therefore
// drops the group's other children. Without any changes the profile is saved as it was, and the
// event is still logged.
void TRecordsStandInWork::UpdateDocument(TXmlNode &Event)
{
    const TId id{RwText(&Event, QStringLiteral("Dokument|Identifikator|ZdrojID")),
                 RwText(&Event, QStringLiteral("Dokument|Identifikator|HodnotaID"))};
    std::unique_ptr<TXmlNode> profile = RwLoad(DocumentProfile(id));
    if (TXmlNode *changes = Event.FindNode(QStringLiteral("ProfilDokumentuUprava")))
        for (std::size_t i = 0; i < changes->ChildCount(); ++i)
            RwReplace(*profile, *changes->Child(i));
    SaveDocumentProfile(id, *profile);
    Log(id.Zdroj + QLatin1Char('/') + id.Hodnota);
}

// Replaces the content of a dispatch as long as it has not gone out. Nodes missing from the event
// lead to empty identifiers and so to a refusal in the look-ups.
void TRecordsStandInWork::UpdateDispatch(TXmlNode &Event)
{
    TXmlNode *d = Event.FindNode(QStringLiteral("DokumentUpravaVypraveni"));
    const TId doc{RwText(d, QStringLiteral("Identifikator|ZdrojID")), RwText(d, QStringLiteral("Identifikator|HodnotaID"))};
    // Called for its refusal only, so that an unknown document is reported as such and not as a
    // missing dispatch.
    DocumentProfile(doc);
    TXmlNode *v = d ? d->FindNode(QStringLiteral("Vypraveni")) : nullptr;
    const TId vid{RwText(v, QStringLiteral("Identifikator|ZdrojID")), RwText(v, QStringLiteral("Identifikator|HodnotaID"))};
    // The document is part of the condition, so a dispatch that belongs to another document is not
    // found.
    TStatement st(FDb, QStringLiteral("SELECT stav FROM espis_vypraveni WHERE zdroj_id = ?1 AND hodnota_id = ?2 "
                                      "AND dokument_zdroj_id = ?3 AND dokument_hodnota_id = ?4"));
    st.Bind(1, vid.Zdroj).Bind(2, vid.Hodnota).Bind(3, doc.Zdroj).Bind(4, doc.Hodnota);
    if (!v || !st.Step())
        RwRefuse(cRecordsNotFound, QStringLiteral("Vypravení %1/%2 dokumentu %3/%4 ve spisové službě není.")
                                       .arg(vid.Zdroj, vid.Hodnota, doc.Zdroj, doc.Hodnota));
    // Once the state column says anything else, the dispatch is closed to changes. Its XML is not
    // asked.
    if (st.ColumnText(0) != QLatin1String("nevypraveno"))
        RwRefuse(QStringLiteral("0040"), QStringLiteral("Vypravení už převzala výpravna (stav %1), nelze ho změnit.").arg(st.ColumnText(0)));
    // Only the XML is exchanged; state, dates and message id stay in their columns.
    TStatement up(FDb, QStringLiteral("UPDATE espis_vypraveni SET xml = ?1 WHERE zdroj_id = ?2 AND hodnota_id = ?3"));
    up.Bind(1, v->Xml()).Bind(2, vid.Zdroj).Bind(3, vid.Hodnota).Run();
    Log(doc.Zdroj + QLatin1Char('/') + doc.Hodnota + QStringLiteral(" vypravení ") + vid.Hodnota);
}

// The delivery is kept within the document's profile and not in a table. A second one replaces the
// first as a whole, so fields that it leaves out are gone.
void TRecordsStandInWork::UpdateDelivery(TXmlNode &Event)
{
    TXmlNode *d = Event.FindNode(QStringLiteral("DokumentDoruceni"));
    const TId doc{RwText(d, QStringLiteral("Identifikator|ZdrojID")), RwText(d, QStringLiteral("Identifikator|HodnotaID"))};
    std::unique_ptr<TXmlNode> profile = RwLoad(DocumentProfile(doc));
    TXmlNode *delivery = d ? d->FindNode(QStringLiteral("Doruceni")) : nullptr;
    if (!delivery)
        RwRefuse(cRecordsMissing, QStringLiteral("Požadavek nenese doručení."));
    RwReplace(*profile, *delivery);
    SaveDocumentProfile(doc, *profile);
    Log(doc.Zdroj + QLatin1Char('/') + doc.Hodnota + QStringLiteral(" doručení"));
}

// Stores a file's first version or a further one. The two cases differ only in what must be there
// already; writing and answering are the same.
void TRecordsStandInWork::CreateFile(bool NewVersion)
{
    TXmlNode *s = FRequest.FindNode(QStringLiteral("Soubor"));
    const TId id{RwText(s, QStringLiteral("Identifikator|ZdrojID")), RwText(s, QStringLiteral("Identifikator|HodnotaID"))};
    if (id.Zdroj.isEmpty() || id.Hodnota.isEmpty())
        RwRefuse(cRecordsMissing, QStringLiteral("Soubor nemá identifikátor (zdroj a hodnotu)."));
    // Blanks around the text are gone already, but a line break or another foreign character
    // inside it stops the decoding and leads to the refusal.
    const QByteArray encoded = RwText(s, QStringLiteral("Obsah")).toLatin1();
    const auto content = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    // Tests whether the decoding succeeded, not whether there is any content, so an empty text is
    // not refused here.
    if (!content)
        RwRefuse(cRecordsMissing, QStringLiteral("Obsah souboru %1/%2 není platný Base64.").arg(id.Zdroj, id.Hodnota));
    qint64 version = 1;
    {
        TStatement st(FDb, QStringLiteral("SELECT COALESCE(MAX(verze), 0) FROM espis_soubor_verze WHERE zdroj_id = ?1 AND hodnota_id = ?2"));
        st.Bind(1, id.Zdroj).Bind(2, id.Hodnota);
        st.Step();
        // One above the highest stored number: versions 1 and 2 give 3, and a file without
        // versions gives 1 through the COALESCE. The aggregate returns a row in either case, so
        // Step is not tested.
        version = st.ColumnInt(0) + 1;
    }
    // The number computed above tells whether the file exists: 1 means that it does not, which
    // rules out a new version; more than 1 means that it does, which rules out founding it.
    if (NewVersion && version == 1)
        RwRefuse(cRecordsNotFound, QStringLiteral("Soubor %1/%2 ve spisové službě není.").arg(id.Zdroj, id.Hodnota));
    if (!NewVersion && version > 1)
        RwRefuse(cRecordsExists, QStringLiteral("Soubor %1/%2 už ve spisové službě je.").arg(id.Zdroj, id.Hodnota));
    // Name and type are kept once for each file, so a new version overwrites them for the older
    // ones too. The contents are kept apart in espis_soubor_verze, where each version adds a row.
    TStatement file(FDb, QStringLiteral("INSERT INTO espis_soubor (zdroj_id, hodnota_id, mime_type, nazev) VALUES (?1, ?2, ?3, ?4) "
                                        "ON CONFLICT (zdroj_id, hodnota_id) DO UPDATE SET mime_type = excluded.mime_type, "
                                        "nazev = excluded.nazev"));
    file.Bind(1, id.Zdroj).Bind(2, id.Hodnota).Bind(3, RwText(s, QStringLiteral("MimeType"))).Bind(4, RwText(s, QStringLiteral("Nazev"))).Run();
    TStatement ver(FDb, QStringLiteral("INSERT INTO espis_soubor_verze (zdroj_id, hodnota_id, verze, obsah, vlozil, vlozeno) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    ver.Bind(1, id.Zdroj).Bind(2, id.Hodnota).Bind(3, version).BindBlob(4, *content).Bind(5, FPerformer).Bind(6, RwNowText()).Run();
    Log(id.Zdroj + QLatin1Char('/') + id.Hodnota + QStringLiteral(" verze ") + QString::number(version));
    TXmlNode *out = FResponse.AddChild(QStringLiteral("v:Soubor"));
    RwSet(*out, QStringLiteral("Verze"), QString::number(version));
}

// Links a stored file to a stored document. The tables declare no foreign keys, so the two
// look-ups are what keeps a link from pointing to nothing. Apart from the status the answer stays
// empty.
void TRecordsStandInWork::AttachFile()
{
    const TId doc{RwText(&FRequest, QStringLiteral("Dokument|Identifikator|ZdrojID")),
                  RwText(&FRequest, QStringLiteral("Dokument|Identifikator|HodnotaID"))};
    const TId file{RwText(&FRequest, QStringLiteral("Soubor|Identifikator|ZdrojID")),
                   RwText(&FRequest, QStringLiteral("Soubor|Identifikator|HodnotaID"))};
    DocumentProfile(doc);
    RequireFile(file);
    // Attaching the same file again updates the type and description of the existing link. The row
    // keeps its rowid and so its place in the list that Profile() gives.
    TStatement st(FDb, QStringLiteral("INSERT INTO espis_dokument_soubor (dokument_zdroj_id, dokument_hodnota_id, soubor_zdroj_id, "
                                      "soubor_hodnota_id, typ_prilohy, popis) VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                                      "ON CONFLICT DO UPDATE SET typ_prilohy = excluded.typ_prilohy, popis = excluded.popis"));
    st.Bind(1, doc.Zdroj).Bind(2, doc.Hodnota).Bind(3, file.Zdroj).Bind(4, file.Hodnota);
    st.Bind(5, RwText(&FRequest, QStringLiteral("TypPrilohy"))).Bind(6, RwText(&FRequest, QStringLiteral("Popis"))).Run();
    Log(doc.Zdroj + QLatin1Char('/') + doc.Hodnota + QStringLiteral(" soubor ") + file.Hodnota);
}

// Gives the newest version with its number; older ones cannot be asked for. An unknown file is
// refused by RequireFile, a file without any version by the test after the join, each with its own
// text.
void TRecordsStandInWork::DownloadFile()
{
    const TId id{RwText(&FRequest, QStringLiteral("Soubor|Identifikator|ZdrojID")),
                 RwText(&FRequest, QStringLiteral("Soubor|Identifikator|HodnotaID"))};
    RequireFile(id);
    TStatement st(FDb, QStringLiteral("SELECT s.nazev, s.mime_type, v.verze, v.obsah FROM espis_soubor s JOIN espis_soubor_verze v "
                                      "ON v.zdroj_id = s.zdroj_id AND v.hodnota_id = s.hodnota_id WHERE s.zdroj_id = ?1 "
                                      "AND s.hodnota_id = ?2 ORDER BY v.verze DESC LIMIT 1"));
    st.Bind(1, id.Zdroj).Bind(2, id.Hodnota);
    if (!st.Step())
        RwRefuse(cRecordsNotFound, QStringLiteral("Soubor %1/%2 nemá žádnou verzi.").arg(id.Zdroj, id.Hodnota));
    TXmlNode *out = FResponse.AddChild(QStringLiteral("v:Soubor"));
    TXmlNode *fid = out->AddChild(QStringLiteral("v:Identifikator"));
    RwSet(*fid, QStringLiteral("ZdrojID"), id.Zdroj);
    RwSet(*fid, QStringLiteral("HodnotaID"), id.Hodnota);
    RwSet(*out, QStringLiteral("Nazev"), st.ColumnText(0));
    RwSet(*out, QStringLiteral("MimeType"), st.ColumnText(1));
    RwSet(*out, QStringLiteral("Verze"), QString::number(st.ColumnInt(2)));
    QByteArray obsah = st.ColumnBytes(3).toBase64();
    TStatement mode(FDb, QStringLiteral("SELECT rezim FROM espis_nastaveni WHERE id = 1"));
    // In this mode the last Base64 character is cut off while the status still reports success:
    // three bytes "ABC" go out as "QUJ" instead of "QUJD". The stored content is not changed, and
    // an empty one has nothing to cut.
    if (mode.Step() && mode.ColumnText(0) == QLatin1String("poskozeny-obsah") && !obsah.isEmpty())
        obsah.chop(1);
    RwSet(*out, QStringLiteral("Obsah"), QString::fromLatin1(obsah));
}

} // namespace zs
