/*
 * Fills the records model from the database and prepares it for the records service. A case file
 * first gets its area and name mask, then its missing link ids are looked up and the mask is
 * turned into its name. A subject is loaded from one of three sources, optionally formatted and
 * cut to the service's lengths, and can then be checked for a given way of sending. Cutting
 * changes the subject and records that it did, while the check returns a text of what is wrong.
 */
#include "program/records/SpisovkaModelDb.h"

#include "program/records/SpisovkaAdresaValidace.h"
#include "program/records/SpisovkaDbCteni.h"
#include "program/records/SpisovkaDbVazby.h"
#include "program/records/SpisovkaDm.h"
#include "program/records/SpisovkaErrors.h"
#include "program/records/SpisovkaEspisValues.h"
#include "program/startup/uTamso.h"

namespace {

// The area of a database number; any number without an area gives omUnknown.
TOblastModulu SpisovkaOblastZCisla(int aCislo)
{
    // The test relies on the areas being numbered without gaps from omPrihlaska to omZCPrihlaska;
    // a new area has to lie inside that range to be recognised.
    return aCislo >= int(omPrihlaska) && aCislo <= int(omZCPrihlaska) ? TOblastModulu(aCislo) : omUnknown;
}

} // namespace

// Has to run before DoplnVazebniIDANazevSpisovouZnacku, which branches on the area and builds the
// name from the mask set here.
void NastavOblastSpisu(TSpis *aSpis, const QString &aSpisOblastID)
{
    TSpisovkaDm q;
    if (!QueryOpenVazbaOblast(q.dm, Variant(aSpisOblastID))) {
        // The text is set before the raise, so it is in SpisovkaLastError when the exception
        // reaches the caller.
        SpisovkaLastError = QStringLiteral("Nastal problém v detekci detailů oblasti spisu - 2017-10-31-14-40.");
        RaiseExceptionESpisovkaHard();
    }
    // A NULL area reads as -1, which is no area.
    aSpis->SetOblastModulu(SpisovkaOblastZCisla(GetIntField(q.dm, QStringLiteral("spis_oblast_id"), -1)));
    aSpis->FMaskaNazvu = GetStrField(q.dm, QStringLiteral("maska"), QString());
}

// Reads the mask by the area's number without needing a case file. An area that is not found gives
// an empty text here, where NastavOblastSpisu raises.
QString VratMaskuPoldeOblastiSpisu(TOblastModulu aOblast)
{
    TSpisovkaDm q;
    if (!QueryOpenVazbaOblast(q.dm, Variant(QString::number(int(aOblast)))))
        return QString();
    return GetStrField(q.dm, QStringLiteral("maska"), QString());
}

// Works in two steps: the id known for the area leads to the missing study or application id, then
// the placeholders of the mask are replaced. The order matters, because the name uses the ids
// found in the first step.
void DoplnVazebniIDANazevSpisovouZnacku(TSpis *aSpis)
{
    TSpisovkaDm q;
    // These read the current row of q at the moment they are called, so they are used only after a
    // query has succeeded.
    const auto studium = [&] { return GetStrField(q.dm, QStringLiteral("studium_id"), QString()); };
    const auto label = [&] { return GetStrField(q.dm, QStringLiteral("label_pr"), QString()); };
    switch (aSpis->OblastModulu()) {
    case omPrihlaska:
    case omStudium: {
        // Reads both ids anew at each call, so a later use already sends an id that an earlier
        // step filled in.
        const auto dotaz = [&] {
            return QueryOpenVazbaPrihlaskaStudium(q.dm, Variant(aSpis->Vazba_Prihlaska_ID()),
                                                  Variant(aSpis->Vazba_Studium_ID()));
        };
        // The query stands last in the condition and runs only when the application is known and
        // the study is not. The next step is the mirror image and is skipped once this one has
        // filled the study.
        if (!aSpis->Vazba_Prihlaska_ID().isEmpty() && aSpis->Vazba_Studium_ID().isEmpty() && dotaz()) {
            aSpis->SetVazba_Studium_ID(studium());
            aSpis->FLabelPr = label();
        }
        if (aSpis->Vazba_Prihlaska_ID().isEmpty() && !aSpis->Vazba_Studium_ID().isEmpty() && dotaz()) {
            aSpis->SetVazba_Prihlaska_ID(GetStrField(q.dm, QStringLiteral("prihlaska_id"), QString()));
            aSpis->FLabelPr = label();
        }
        // Runs for a pair complete from the start, and also after a step above has completed it;
        // the label is then read again for the full pair.
        if (!aSpis->Vazba_Prihlaska_ID().isEmpty() && !aSpis->Vazba_Studium_ID().isEmpty() && dotaz())
            aSpis->FLabelPr = label();
        // "-1" stands for no link. It is cleared only after the queries, so during the steps above
        // it still counts as a filled id.
        if (aSpis->Vazba_Prihlaska_ID() == QLatin1String("-1"))
            aSpis->SetVazba_Prihlaska_ID(QString());
        if (aSpis->Vazba_Studium_ID() == QLatin1String("-1"))
            aSpis->SetVazba_Studium_ID(QString());
        // Follows the clearing of "-1", so that mark cannot become the agenda number. A number
        // already set is kept.
        if (aSpis->OblastModulu() == omStudium && aSpis->AgendoveCislo().isEmpty() &&
            !aSpis->Vazba_Studium_ID().isEmpty())
            aSpis->SetAgendoveCislo(aSpis->Vazba_Studium_ID());
        break;
    }
    case omZahranicniCesta:
        // With the study already known no query runs and the label keeps its previous value. The
        // areas below follow the same rule.
        if (!aSpis->Vazba_Zahranicni_Cesta_ID().isEmpty() && aSpis->Vazba_Studium_ID().isEmpty() &&
            QueryOpenVazbaZahranicniCestaStudium(q.dm, Variant(aSpis->Vazba_Zahranicni_Cesta_ID()))) {
            aSpis->SetVazba_Studium_ID(studium());
            aSpis->FLabelPr = label();
        }
        break;
    case omPohledavka:
        if (!aSpis->Vazba_Pohledavka_ID().isEmpty() && aSpis->Vazba_Studium_ID().isEmpty() &&
            QueryOpenVazbaPohledavkaStudium(q.dm, Variant(aSpis->Vazba_Pohledavka_ID()))) {
            aSpis->SetVazba_Studium_ID(studium());
            // A receivable also brings its reference number, which replaces the file mark of the
            // case file.
            aSpis->SetSpisovaZnacka(GetStrField(q.dm, QStringLiteral("cislo_jednaci"), QString()));
            aSpis->FLabelPr = label();
        }
        break;
    case omStipendiumZadost:
        if (!aSpis->Vazba_Stipendium_Zadost_ID().isEmpty() && aSpis->Vazba_Studium_ID().isEmpty() &&
            QueryOpenVazbaStipendiumStudium(q.dm, Variant(aSpis->Vazba_Stipendium_Zadost_ID()))) {
            aSpis->SetVazba_Studium_ID(studium());
            aSpis->FLabelPr = label();
        }
        break;
    case omZadost:
        if (!aSpis->Vazba_Zadost_ID().isEmpty() && aSpis->Vazba_Studium_ID().isEmpty() &&
            QueryOpenVazbaZadostStudium(q.dm, Variant(aSpis->Vazba_Zadost_ID()))) {
            aSpis->SetVazba_Studium_ID(studium());
            aSpis->FLabelPr = label();
        }
        break;
    default:
        break;
    }
    const TVazbaSpisu &v = aSpis->Vazba();
    QString nazev = aSpis->FMaskaNazvu;
    // Built after the switch, so the ids completed above are the ones inserted.
    const std::pair<const char *, const QString *> mista[] = {
        {"[prihlaska_id]", &v.PrihlaskaID},
        {"[studium_id]", &v.StudiumID},
        {"[zahranicni_cesta_id]", &v.ZahranicniCestaID},
        {"[pohledavka_id]", &v.PohledavkaID},
        {"[stipendium_zadost_id]", &v.StipendiumZadostID},
        {"[zadost_id]", &v.ZadostID},
        {"[smlouva_id]", &v.SmlouvaID},
        {"[vynalez_id]", &v.VynalezID},
        {"[zc_vyberove_rizeni_id]", &v.ZahrCestaVyberoveRizeniID},
        {"[zc_prihlaska_id]", &v.ZahrCestaPrihlaskaID},
        {"[label_pr]", &aSpis->FLabelPr},
    };
    // Replaces each occurrence; an empty value simply removes its placeholder, and a name not in
    // the table stays in the text. With study 4711 and label "AB12", the mask "Studium
    // [studium_id] - [label_pr]" gives "Studium 4711 - AB12".
    for (const auto &[misto, hodnota] : mista)
        nazev.replace(QString::fromUtf8(misto), *hodnota, Qt::CaseSensitive);
    // The limit of 100 characters applies to the finished name, after the values have made it
    // longer or shorter.
    aSpis->SetNazev(nazev.left(100));
}

namespace {

// Expects dm to stand on an open row. The three PripojitXxx flags are derived from the loaded
// fields, and the consignment requests later send or drop each address by them.
void SpisovkaNactiAdresu(TSubjekt *s, TdmZpFrame *dm)
{
    const auto f = [dm](const char *c) { return GetStrField(dm, QString::fromUtf8(c), QString()); };
    s->SetAdrPostObec(f("obec"));
    s->SetAdrPostCastObce(f("cast_obce"));
    s->SetAdrPostMestskaCast(f("mestska_cast"));
    s->SetAdrPostUlice(f("ulice"));
    s->SetAdrPostEvidencniCislo(f("evidencni_cislo"));
    s->SetAdrPostOrientacniCislo(f("orientacni_cislo"));
    s->SetAdrPostPopisneCislo(f("popisne_cislo"));
    s->SetAdrPostPSC(f("psc"));
    s->SetAdrPostZeme(f("zeme"));
    s->SetAdrPostPoznamka(QString());
    // Each flag must follow the fields it is computed from; set earlier, it would reflect the
    // subject's previous address.
    s->SetPripojitPostovniAdresu(s->PostovniAdresaVyplnena());
    s->SetAdrElKontakt(f("email"));
    s->SetPripojitElektronickouAdresu(s->ElektronickaAdresaVyplnena());
    s->SetAdrDatovaSchrankaId(f("datova_schranka"));
    s->SetPripojitDatovouSchranku(s->DatovaSchrankaVyplnena());
}

void SpisovkaNactiJmena(TSubjekt *s, TdmZpFrame *dm)
{
    s->SetJmeno(GetStrField(dm, QStringLiteral("jmeno"), QString()));
    s->SetPrijmeni(GetStrField(dm, QStringLiteral("prijmeni"), QString()));
    s->SetTitulPred(GetStrField(dm, QStringLiteral("titul_pred"), QString()));
    s->SetTitulZa(GetStrField(dm, QStringLiteral("titul_za"), QString()));
}

// Trims, then keeps the first n characters; tells whether the value changed.
bool SpisovkaOrez(QString &aHodnota, int aDelka)
{
    const QString puvodni = aHodnota;
    aHodnota = aHodnota.trimmed();
    // A negative length means trimming without a limit.
    if (aDelka >= 0)
        aHodnota = aHodnota.left(aDelka);
    return aHodnota != puvodni;
}

// Removes every letter, comma and non-word character (what "[a-z,A-Z,\W]" matches).
QString SpisovkaJenCislice(const QString &aText)
{
    QString r;
    // The underscore is kept because it counts as a word character: "12a/3" gives "123", but
    // "12_3b" gives "12_3".
    for (const QChar c : aText)
        if ((c.unicode() >= '0' && c.unicode() <= '9') || c == QLatin1Char('_'))
            r += c;
    return r;
}

} // namespace

// Uses the first id that is filled, in the order PerID, UchazecID, UnPersonID. When nothing is
// found the subject keeps its old values, but the requested formatting and cutting still run on
// them.
void Napln(TSubjekt *aSubjekt, const QString &PerID, const QString &UnPersonID, const QString &UchazecID,
           TDruhAdresy aDruhAdresy, bool aZformatovatProESPIS, bool aOrezAdresuProESPIS, bool aOrezSubjektProESPIS)
{
    TSpisovkaDm q;
    if (!PerID.isEmpty()) {
        // For a person the kind is set before the queries and stays even when they find nothing.
        // Names and address come from separate queries, so one can be loaded without the other.
        aSubjekt->SetTypSubjektu(tsFyzicka);
        if (QueryOpenParametrySubjectuPersonJmeno(q.dm, Variant(PerID)))
            SpisovkaNactiJmena(aSubjekt, q.dm);
        if (QueryOpenParametrySubjectuPersonAdresa(q.dm, Variant(PerID), aDruhAdresy))
            SpisovkaNactiAdresu(aSubjekt, q.dm);
    } else if (!UchazecID.isEmpty() || !UnPersonID.isEmpty()) {
        const bool ok = !UchazecID.isEmpty()
                            ? QueryOpenParametrySubjectuUchazece(q.dm, Variant(UchazecID), aDruhAdresy)
                            : QueryOpenParametrySubjectuUnperson(q.dm, Variant(UnPersonID), aDruhAdresy);
        // Here one row holds both names and address, and without it not even the kind is changed.
        if (ok) {
            aSubjekt->SetTypSubjektu(tsFyzicka);
            SpisovkaNactiJmena(aSubjekt, q.dm);
            SpisovkaNactiAdresu(aSubjekt, q.dm);
        }
    }
    // Formatting goes before cutting, so that the length limits apply to the address in its final
    // form.
    if (aZformatovatProESPIS)
        aSubjekt->ZformatujPostovniAdresuProESPIS();
    if (aOrezAdresuProESPIS)
        OrezAdresuProESPIS(aSubjekt);
    if (aOrezSubjektProESPIS)
        aSubjekt->OrezSubjektProESPIS();
}

// Cuts a copy of the postal address, writes it back field by field and records whether anything
// was altered. The electronic address and the data box have flags of their own.
void OrezAdresuProESPIS(TSubjekt *aSubjekt)
{
    TAdresaPostovni a = aSubjekt->AdrPost();
    bool zmena = false;
    // The operator "|=" evaluates its right side each time, so all fields are cut; a
    // short-circuiting "||" would stop after the first change.
    zmena |= SpisovkaOrez(a.Obec, 48);
    zmena |= SpisovkaOrez(a.CastObce, 48);
    zmena |= SpisovkaOrez(a.MestskaCast, 48);
    zmena |= SpisovkaOrez(a.Ulice, 48);
    const QString evid = a.EvidencniCislo, popis = a.PopisneCislo;
    // Non-digits go first, then the length is limited: "ev. 12345" becomes "12345" and then
    // "1234". The originals are kept above because this path does not use SpisovkaOrez to detect
    // the change.
    a.EvidencniCislo = SpisovkaJenCislice(a.EvidencniCislo).trimmed().left(4);
    a.PopisneCislo = SpisovkaJenCislice(a.PopisneCislo).trimmed().left(4);
    zmena |= a.EvidencniCislo != evid || a.PopisneCislo != popis;
    zmena |= SpisovkaOrez(a.OrientacniCislo, 6);
    zmena |= SpisovkaOrez(a.PSC, 10);
    const QString zeme = a.Zeme;
    a.Zeme = a.Zeme.trimmed().left(4);
    // A code that KodZemePlatny refuses is replaced by "CZ", and that counts as a change just as a
    // cut does.
    if (!KodZemePlatny(a.Zeme))
        a.Zeme = QStringLiteral("CZ");
    zmena |= a.Zeme != zeme;
    zmena |= SpisovkaOrez(a.Poznamka, 255);
    aSubjekt->SetAdrPostObec(a.Obec);
    aSubjekt->SetAdrPostCastObce(a.CastObce);
    aSubjekt->SetAdrPostMestskaCast(a.MestskaCast);
    aSubjekt->SetAdrPostUlice(a.Ulice);
    aSubjekt->SetAdrPostEvidencniCislo(a.EvidencniCislo);
    aSubjekt->SetAdrPostOrientacniCislo(a.OrientacniCislo);
    aSubjekt->SetAdrPostPopisneCislo(a.PopisneCislo);
    aSubjekt->SetAdrPostPSC(a.PSC);
    aSubjekt->SetAdrPostZeme(a.Zeme);
    aSubjekt->SetAdrPostPoznamka(a.Poznamka);
    aSubjekt->SetAdrPostOrezanoProEspis(zmena);
    QString kontakt = aSubjekt->AdrElKontakt();
    // SpisovkaOrez shortens kontakt in place, so this line must precede the one that stores it.
    aSubjekt->SetAdrElOrezanoProEspis(SpisovkaOrez(kontakt, 254));
    aSubjekt->SetAdrElKontakt(kontakt);
    QString ds = aSubjekt->AdrDatovaSchrankaId();
    aSubjekt->SetAdrDatovaSchrankaOrezanoProEspis(SpisovkaOrez(ds, -1));
    aSubjekt->SetAdrDatovaSchrankaId(ds);
}

// Checks just the kinds of address that are filled in, whereas JeValidniProESPIS checks the kind
// that the way of sending needs.
QString AdresaJeValidniProESPIS(const TSubjekt *aSubjekt)
{
    return JeAdresaValidniProEspis(aSubjekt, aSubjekt->PostovniAdresaVyplnena(), aSubjekt->ElektronickaAdresaVyplnena(),
                                   aSubjekt->DatovaSchrankaVyplnena());
}

// Collects all problems instead of stopping at the first, one per line in the user's language. An
// empty result means that none was found.
QString JeValidniProESPIS(TSubjekt *aSubjekt, TZasilkaZpusob aZasilkaZpusob)
{
    const TSubjekt *s = aSubjekt;
    QString r;
    const auto add = [&r](const QString &aText) { r += aText + QStringLiteral("\r\n"); };
    // A value of exactly the maximum length passes. A first name of 25 characters against the
    // limit of 24 adds a message with the name and the 24.
    const auto delka = [&add](const char *aFormat, const QString &aHodnota, int aMax) {
        if (aHodnota.size() > aMax)
            add(QString::fromUtf8(aFormat).arg(aHodnota).arg(aMax));
    };
    switch (s->TypSubjektu()) {
    case tsUnknown:
        add(QStringLiteral("Není nastaven typ subjekut!"));
        break;
    case tsFyzicka:
        if (s->Jmeno().isEmpty())
            add(QStringLiteral("Není zadáno jméno osoby!"));
        if (s->Prijmeni().isEmpty())
            add(QStringLiteral("Není zadáno příjmení osoby!"));
        break;
    case tsPravnicka:
    // A tsOsvc subject is checked like a legal person: the business name is required, the personal
    // names are not.
    case tsOsvc:
        if (s->ObchodniNazev().isEmpty())
            add(QStringLiteral("Není zadán obchodí název!"));
        break;
    default:
        add(QStringLiteral("Nepodporovaný typ subjektu \"%1\"!").arg(TypSubjektuToESPIS(s->TypSubjektu())));
        break;
    }
    // The lengths are checked for every kind of subject, including names that the kind does not
    // require.
    delka("Jméno \"%1\" nesmí mít více než %2 znaků!", s->Jmeno(), 24);
    delka("Příjmení \"%1\" nesmí mít více než %2 znaků!", s->Prijmeni(), 35);
    delka("Titul před \"%1\" nesmí mít více než %2 znaků!", s->TitulPred(), 35);
    delka("Titul za \"%1\" nesmí mít více než %2 znaků!", s->TitulZa(), 10);
    delka("Obchodní název \"%1\" nesmí mít více než %2 znaků!", s->ObchodniNazev(), 255);
    TZasilkaZpusob zpusob = aZasilkaZpusob;
    // Without a given way one is derived from what is filled, the data box before the postal or
    // EWP address and that before the electronic one. A subject with both a data box and an e-mail
    // is thus checked for the data box.
    if (zpusob == zzpUnknown && s->SubjektJeVyplnen()) {
        if (s->DatovaSchrankaVyplnena())
            zpusob = zzpDatovaSchranka;
        else if (s->PostovniAdresaVyplnena() || s->EwpAdresaVyplnena())
            zpusob = zzpPostaObycejne;
        else if (s->ElektronickaAdresaVyplnena())
            zpusob = zzpEmailem;
    }
    QString adresa;
    // The ways fall into three groups, and each asks for its one kind of address: postal,
    // electronic or data box, in the order of the three flags. A way still unknown leaves the
    // address unchecked.
    switch (zpusob) {
    case zzpOsobne:
    case zzpPostaObycejne:
    case zzpPostaObycejneEvropa:
    case zzpPostaObycejneMimoEvropu:
    case zzpPostaDoporucene:
    case zzpPostaDoporuceneEvropa:
    case zzpPostaDoporuceneMimoEvropu:
    case zzpDodejkaDoVlastnichRukou:
    case zzpDodejkaEvropa:
    case zzpDodejkaMimoEvropu:
    case zzpEwp:
        adresa = JeAdresaValidniProEspis(s, true, false, false);
        break;
    case zzpOrkoZprava:
    case zzpEmailem:
    case zzpPortalOrko:
        adresa = JeAdresaValidniProEspis(s, false, true, false);
        break;
    case zzpDatovaSchranka:
        adresa = JeAdresaValidniProEspis(s, false, false, true);
        break;
    default:
        break;
    }
    if (!adresa.isEmpty())
        add(adresa);
    // Trimming removes the line break after the last message.
    return r.trimmed();
}
