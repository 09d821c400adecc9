#include "program/records/SpisovkaAdresaValidace.h"

#include "program/records/SpisovkaDm.h"
#include "program/startup/uTamso.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

const QString cSpisovkaCrLf = QStringLiteral("\r\n");

// "%s" filled with the value, "%d" with the limit.
QString SpisovkaAdrMsg(const char *aFormat, const QString &aValue, int aLimit = -1)
{
    QString s = QString::fromUtf8(aFormat);
    s.replace(QStringLiteral("%s"), aValue);
    if (aLimit >= 0)
        s.replace(QStringLiteral("%d"), QString::number(aLimit));
    return s;
}

// The class name of an exception, as the message shows it.
QString SpisovkaNazevTridy(const std::exception &e)
{
    const char *mangled = typeid(e).name();
    int status = 0;
    char *name = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString r = QString::fromUtf8(status == 0 && name ? name : mangled);
    std::free(name);
    return r;
}

// The contact matches, whole, the pattern
//   ^(([a-zA-Z0-9_\-\.]+)@([a-zA-Z0-9_\-\.]+)\.([a-zA-Z]{2,5}){1,25})+([;.](([a-zA-Z0-9_\-\.]+)@([a-zA-Z0-9_\-\.]+)\.([a-zA-Z]{2,5}){1,25})+)*$
// that is, addresses name@domain.letters one after another, joined by ";", "." or nothing. A
// backtracking engine takes seconds on a long contact that nearly matches; this reads the contact
// once. The at signs cut it into parts: the first is a name, the last a domain with a final dot
// and 2 to 125 letters, and each between is a domain, its letters and the next address's name:
// with ";" after the letters, or else (the dot and the letters of the name joined to them) a dot
// after the first character followed by two letters and at least one more character.
bool SpisovkaEmailPlatny(const QString &aKontakt)
{
    const auto word = [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '-' || u == '.';
    };
    const auto letter = [](QChar c) {
        const ushort u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    };
    // A domain and its final letters: no ";", something before the last dot, 2 to 125 letters after it.
    const auto domainWithLetters = [&](QStringView p) {
        const qsizetype dot = p.lastIndexOf(u'.');
        if (dot < 1 || p.contains(u';'))
            return false;
        const qsizetype letters = p.size() - dot - 1;
        if (letters < 2 || letters > 125)
            return false;
        for (qsizetype i = dot + 1; i < p.size(); ++i)
            if (!letter(p[i]))
                return false;
        return true;
    };
    for (const QChar c : aKontakt)
        if (!word(c) && c != u'@' && c != u';')
            return false;
    const QList<QStringView> parts = QStringView(aKontakt).split(u'@');
    if (parts.size() < 2 || parts.front().isEmpty() || parts.front().contains(u';') ||
        !domainWithLetters(parts.back()))
        return false;
    for (qsizetype k = 1; k + 1 < parts.size(); ++k) {
        const QStringView p = parts[k];
        const qsizetype semicolon = p.indexOf(u';');
        if (semicolon >= 0) {
            const QStringView name = p.mid(semicolon + 1);
            if (!domainWithLetters(p.left(semicolon)) || name.isEmpty() || name.contains(u';'))
                return false;
            continue;
        }
        bool found = false;
        for (qsizetype i = 1; !found && i + 3 < p.size(); ++i)
            found = p[i] == u'.' && letter(p[i + 1]) && letter(p[i + 2]);
        if (!found)
            return false;
    }
    return true;
}

} // namespace

bool ObsahujeNecislice(const QString &aText)
{
    // "[a-z,A-Z,\W]" with \W over the ASCII word characters: all but digits and the underscore.
    for (const QChar c : aText) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || u == '_'))
            return true;
    }
    return false;
}

bool KodZemePlatny(const QString &aKodZeme)
{
    if (aKodZeme.isEmpty())
        return true;
    TSpisovkaDm q;
    if (!FastQueryOpen(q.dm, QStringLiteral("Zephro_Espis_KodZeme"), qaView,
                       {Variant("COUNTRY_CODE"), Variant(aKodZeme)}) ||
        !DMCheck(q.dm))
        return false;
    return !GetStrField(q.dm, QStringLiteral("country_name"), QString()).isEmpty();
}

QString JePostovniAdresaValidniProEspis(const TAdresaPostovni &aPostovniAdresa)
{
    const TAdresaPostovni &a = aPostovniAdresa;
    QString r;
    const auto add = [&r](const QString &aMsg) { r += aMsg + cSpisovkaCrLf; };
    const QString obec = a.Obec.trimmed();
    if (obec.isEmpty())
        add(QStringLiteral("Není zadána obec! - \"%1\"").arg(obec));
    else if (obec.size() > 48)
        add(SpisovkaAdrMsg("Obec \"%s\" nesmí mít více než %d znaků!", obec, 48));
    if (a.CastObce.size() > 48)
        add(SpisovkaAdrMsg("Část obce \"%s\" nesmí mít více než %d znaků!", a.CastObce, 48));
    if (a.MestskaCast.size() > 48)
        add(SpisovkaAdrMsg("Městská část \"%s\" nesmí mít více než %d znaků!", a.MestskaCast, 48));
    if (a.Ulice.size() > 48)
        add(SpisovkaAdrMsg("Ulice \"%s\" nesmí mít více než %d znaků!", a.Ulice, 48));
    if (ObsahujeNecislice(a.EvidencniCislo))
        add(SpisovkaAdrMsg("Evidenční číslo \"%s\" může obsahovat jenom čísla!", a.EvidencniCislo));
    else if (a.EvidencniCislo.size() > 4)
        add(SpisovkaAdrMsg("Evidenční číslo \"%s\" nesmí mít více než %d znaky!", a.EvidencniCislo, 4));
    if (a.OrientacniCislo.size() > 6)
        add(SpisovkaAdrMsg("Orientační číslo \"%s\" nesmí mít více než %d znaků!", a.OrientacniCislo, 6));
    if (!a.PopisneCislo.isEmpty()) {
        if (ObsahujeNecislice(a.PopisneCislo))
            add(SpisovkaAdrMsg("Popisné číslo \"%s\" může obsahovat jenom čísla!", a.PopisneCislo));
        else if (a.PopisneCislo.size() > 4)
            add(SpisovkaAdrMsg("Popisné číslo \"%s\" nesmí mít více než %d znaky!", a.PopisneCislo, 4));
    }
    if (a.PSC.size() > 10)
        add(SpisovkaAdrMsg("PSČ \"%s\" nesmí mít více než %d znaků!", a.PSC, 10));
    const QString zeme = a.Zeme.trimmed();
    if (!zeme.isEmpty()) {
        if (zeme.size() < 2)
            add(SpisovkaAdrMsg("Země musí mít minimálně %d znaky!", QString(), 2));
        else if (!KodZemePlatny(zeme))
            add(SpisovkaAdrMsg("Kód demě \"%s\" není kódem z číselníku!", zeme));
        else if (zeme.size() > 4)
            add(SpisovkaAdrMsg("Země \"%s\" nesmí mít více než %d znaky!", zeme, 4));
    }
    if (a.Poznamka.size() > 255)
        add(SpisovkaAdrMsg("Poznámka \"%s\" nesmí mít více než %d znaků!", a.Poznamka, 255));
    return r;
}

QString JeElektronickaAdreaValidniProEspis(const TAdresaElektronicka &aElektronikcaAdresa)
{
    const TAdresaElektronicka &a = aElektronikcaAdresa;
    QString r;
    try {
        if (a.TypAdresy == QLatin1String("mail")) {
            if (a.Kontakt.size() > 254)
                r = SpisovkaAdrMsg("Emailová adresa \"%s\" nesmí mít více než %d znaků!", a.Kontakt, 254);
            if (!SpisovkaEmailPlatny(a.Kontakt))
                r = SpisovkaAdrMsg("Emailová adresa \"%s\" je neplatná!", a.Kontakt);
        } else if (a.TypAdresy == QLatin1String("tel") && a.Kontakt.size() > 254) {
            r = SpisovkaAdrMsg("Telefon \"%s\" nesmí mít více než %d znaků!", a.Kontakt, 254);
        } else if (a.TypAdresy == QLatin1String("fax") && a.Kontakt.size() > 254) {
            r = SpisovkaAdrMsg("Fax \"%s\" nesmí mít více než %d znaků!", a.Kontakt, 254);
        }
    } catch (const std::exception &e) {
        r = QStringLiteral("Během validace elektronické adresy došlo k nečekané chybě! - %1: %2")
                .arg(SpisovkaNazevTridy(e), QString::fromUtf8(e.what()));
    }
    return r;
}

QString JeDatovaSchrankaValidniProEspis(const TAdresaDatovaSchranka &aDatovaSchranka)
{
    if (aDatovaSchranka.ID.size() == 7)
        return QString();
    return SpisovkaAdrMsg("Adresa datové schránky \"%s\" musí mít přesně %d znaků!", aDatovaSchranka.ID, 7);
}

QString JeAdresaValidniProEspis(const TSubjekt *aSubjekt, bool aPostovni, bool aElektronicka, bool aDatovaSchranka)
{
    if (!aPostovni && !aElektronicka && !aDatovaSchranka)
        return QStringLiteral("Zvol adresu, kterou chceš zkontrolovat!");
    QString r;
    if (aPostovni)
        r = JePostovniAdresaValidniProEspis(aSubjekt->AdrPost());
    if (aElektronicka) {
        if (!r.isEmpty())
            r += cSpisovkaCrLf;
        r += JeElektronickaAdreaValidniProEspis(aSubjekt->AdrEl());
    }
    if (aDatovaSchranka) {
        if (!r.isEmpty())
            r += cSpisovkaCrLf;
        r += JeDatovaSchrankaValidniProEspis(aSubjekt->AdrDatovaSchranka());
    }
    return r;
}
