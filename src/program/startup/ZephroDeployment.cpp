/*
 * Turns the deployment file into one settings object that the whole program shares. Parsing starts
 * from an object holding the defaults; for each "key = value" line a table keyed by section and
 * key gives a setter, which checks the value and stores it in its field or returns an error text.
 * The parser adds the file name and line number to that text and throws, so a bad file never
 * yields a half-filled object. ZephroDeployment() does the loading once and remembers either the
 * result or the error message for later calls.
 */
#include "program/startup/ZephroDeployment.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

const char *const DefaultFileName = "zephro-deployment.ini";

QString ErrorText(const QString &FileName, int Line, const QString &What)
{
    return QStringLiteral("Soubor nasazení \"%1\", řádek %2: %3").arg(FileName).arg(Line).arg(What);
}

// The first and last characters must be a letter, digit or underscore, while dots, hyphens and
// colons may stand only between them. So "a" and "host:443" pass, but "-host", "host." and an
// empty text do not.
bool IsHostName(const QString &S)
{
    static const QRegularExpression Re(QStringLiteral("^[A-Za-z0-9_]([A-Za-z0-9_.:-]*[A-Za-z0-9_.])?$"));
    return Re.match(S).hasMatch();
}

bool IsWord(const QString &S)
{
    if (S.isEmpty())
        return false;
    for (QChar C : S)
        if (C.isSpace() || C.category() == QChar::Other_Control)
            return false;
    return true;
}

// What one key does with its value; gives the error text for a value it refuses.
using TSetter = std::function<std::optional<QString>(TZephroDeployment &D, const QString &Value)>;

// The returned setter remembers which member to fill, so one function serves the four server
// lists. An empty value gives an empty list rather than the default hosts, but an empty item, as
// in "a,,b", is refused. The field is assigned only after every item has passed.
TSetter HostList(QStringList TZephroDeployment::*Field)
{
    return [Field](TZephroDeployment &D, const QString &Value) -> std::optional<QString> {
        QStringList Hosts;
        if (!Value.trimmed().isEmpty())
            for (const QString &Part : Value.split(u',')) {
                const QString Host = Part.trimmed();
                if (!IsHostName(Host))
                    return QStringLiteral("neplatný název serveru \"%1\"").arg(Host);
                Hosts.append(Host);
            }
        D.*Field = Hosts;
        return std::nullopt;
    };
}

// Text that is not a whole number fails in toInt, and the range check then refuses 0 and 65536;
// the field changes only for a valid port.
TSetter Port(std::int32_t TZephroDeployment::*Field)
{
    return [Field](TZephroDeployment &D, const QString &Value) -> std::optional<QString> {
        bool Ok = false;
        const int P = Value.toInt(&Ok);
        if (!Ok || P < 1 || P > 65535)
            return QStringLiteral("port musí být číslo od 1 do 65535");
        D.*Field = P;
        return std::nullopt;
    };
}

// A port and a path may be part of the address; a user name, a query or a fragment is refused.
TSetter HttpsAddress(QString TZephroDeployment::*Field)
{
    return [Field](TZephroDeployment &D, const QString &Value) -> std::optional<QString> {
        const QUrl Url(Value, QUrl::StrictMode);
        if (!Url.isValid() || Url.scheme() != u"https" || Url.host().isEmpty() || !Url.userInfo().isEmpty() ||
            Url.hasQuery() || Url.hasFragment())
            return QStringLiteral("adresa musí mít tvar https://server[/cesta]");
        // Kept encoded: an address read back from its stored text must be the same address.
        QString Text = Url.toString(QUrl::FullyEncoded);
        while (Text.endsWith(u'/'))
            Text.chop(1);
        D.*Field = Text;
        return std::nullopt;
    };
}

// Takes exactly one host, spelled as given; unlike in HostList, an empty value is an error.
TSetter Host(QString TZephroDeployment::*Field)
{
    return [Field](TZephroDeployment &D, const QString &Value) -> std::optional<QString> {
        if (!IsHostName(Value))
            return QStringLiteral("neplatný název serveru \"%1\"").arg(Value);
        D.*Field = Value;
        return std::nullopt;
    };
}

// A domain name is compared in lower case; it needs a dot, so that no single word counts as one.
TSetter DomainName(QString TZephroDeployment::*Field)
{
    return [Field](TZephroDeployment &D, const QString &Value) -> std::optional<QString> {
        // IsHostName lets a colon through, so it is excluded here: "orko.example:443" is not a
        // domain name.
        if (!IsHostName(Value) || !Value.contains(u'.') || Value.contains(u':'))
            return QStringLiteral("neplatný název domény \"%1\"").arg(Value);
        D.*Field = Value.toLower();
        return std::nullopt;
    };
}

// MayBeEmpty lets a key be written with nothing after "=", which clears the field; otherwise an
// empty value is refused. Whitespace inside the value is refused in both cases.
TSetter Word(QString TZephroDeployment::*Field, bool MayBeEmpty = false)
{
    return [Field, MayBeEmpty](TZephroDeployment &D, const QString &Value) -> std::optional<QString> {
        if (!(MayBeEmpty && Value.isEmpty()) && !IsWord(Value))
            return QStringLiteral("hodnota nesmí být prázdná ani obsahovat mezery");
        D.*Field = Value;
        return std::nullopt;
    };
}

// The table is built at the first call and lives until the program ends, so LoadFromText can keep
// a pointer to one of its sections. Section and key names must be entered in lower case, because
// the parser lowers what it reads before looking it up. A new setting needs a field, a default and
// an entry here.
const std::map<QString, std::map<QString, TSetter>> &Keys()
{
    using D = TZephroDeployment;
    static const std::map<QString, std::map<QString, TSetter>> Table = {
        {QStringLiteral("servers"),
         {{QStringLiteral("production"), HostList(&D::HostsProduction)},
          {QStringLiteral("test"), HostList(&D::HostsTest)},
          {QStringLiteral("longterm"), HostList(&D::HostsLongTermTest)},
          {QStringLiteral("development"), HostList(&D::HostsDevelopment)}}},
        {QStringLiteral("ports"),
         {{QStringLiteral("production-list"), Port(&D::PortProductionList)},
          {QStringLiteral("production-single"), Port(&D::PortProductionSingle)},
          {QStringLiteral("production-http"), Port(&D::PortProductionHTTP)},
          {QStringLiteral("production-high"), Port(&D::PortProductionHigh)},
          {QStringLiteral("test"), Port(&D::PortTest)},
          {QStringLiteral("longterm"), Port(&D::PortLongTermTest)},
          {QStringLiteral("development"), Port(&D::PortDevelopment)}}},
        {QStringLiteral("web"),
         {{QStringLiteral("portal"), HttpsAddress(&D::PortalAddress)},
          {QStringLiteral("version-export-host"), Host(&D::VersionExportHost)},
          {QStringLiteral("version-export-key"), Word(&D::VersionExportKey, true)},
          {QStringLiteral("update"), HttpsAddress(&D::UpdateAddress)},
          {QStringLiteral("help"), HttpsAddress(&D::HelpAddress)},
          {QStringLiteral("install-help"), HttpsAddress(&D::InstallHelpAddress)},
          {QStringLiteral("request-form"), HttpsAddress(&D::RequestFormAddress)},
          {QStringLiteral("domain"), DomainName(&D::WebDomain)},
          {QStringLiteral("short-domain"), DomainName(&D::WebDomainShort)},
          {QStringLiteral("browser-home"), HttpsAddress(&D::BrowserHomeAddress)},
          {QStringLiteral("browser-app-host"), Host(&D::BrowserAppHost)},
          {QStringLiteral("browser-app-host-short"), Host(&D::BrowserAppHostShort)},
          {QStringLiteral("browser-search"),
           [](D &Dep, const QString &Value) -> std::optional<QString> {
               // Exactly one "%s" is demanded because that is where the searched text goes; none
               // would lose the text and two would leave its place ambiguous.
               if (!Value.startsWith(QLatin1String("https://")) || Value.count(QLatin1String("%s")) != 1 ||
                   Value.contains(u' '))
                   return QStringLiteral("adresa musí začínat \"https://\" a obsahovat jednou \"%s\"");
               Dep.BrowserSearchAddress = Value;
               return std::nullopt;
           }},
          {QStringLiteral("institution"),
           [](D &Dep, const QString &Value) -> std::optional<QString> {
               // Word is not used here since a name may consist of several words separated by
               // spaces.
               if (Value.isEmpty())
                   return QStringLiteral("hodnota nesmí být prázdná");
               Dep.InstitutionName = Value;
               return std::nullopt;
           }},
          {QStringLiteral("support-email"),
           [](D &Dep, const QString &Value) -> std::optional<QString> {
               const qsizetype At = Value.indexOf(u'@');
               // At is -1 without an "@" and 0 when nothing stands before it, so one comparison
               // refuses both; comparing with the last "@" refuses a second one, as in "a@b@c".
               if (!IsWord(Value) || At <= 0 || At != Value.lastIndexOf(u'@') || !IsHostName(Value.mid(At + 1)))
                   return QStringLiteral("neplatná e-mailová adresa");
               Dep.SupportEmail = Value;
               return std::nullopt;
           }}}},
        {QStringLiteral("identity"),
         {{QStringLiteral("provider"), HttpsAddress(&D::IdentityProviderAddress)},
          {QStringLiteral("provider-host"), Host(&D::IdentityProviderHost)},
          {QStringLiteral("kerberos-service"), Word(&D::KerberosService)},
          {QStringLiteral("domain"), Word(&D::Domain)}}},
        {QStringLiteral("tls"), {{QStringLiteral("ca-file"), Word(&D::TlsCaFile, true)}}},
    };
    return Table;
}

// Bytes that are not valid UTF-8 stop the loading, instead of slipping into a value as replacement
// characters.
QString DecodeText(const QByteArray &Bytes, const QString &FileName)
{
    QStringDecoder Decoder(QStringConverter::Utf8);
    QString Text = Decoder.decode(Bytes);
    if (Decoder.hasError())
        throw EZephroDeployment(QStringLiteral("Soubor nasazení \"%1\" není v kódování UTF-8.").arg(FileName));
    return Text;
}

} // namespace

TZephroDeployment::TZephroDeployment()
{
    // An institution that runs the program puts its own values in the deployment file; the
    // defaults name hosts of a reserved domain that never resolve.
    for (int i = 2; i <= 9; ++i)
        HostsProduction.append(QStringLiteral("tamso%1.orko.example").arg(i));
    HostsTest = {QStringLiteral("tamso4.orko.example"), QStringLiteral("tamso5.orko.example")};
    // These are separate copies: a file that sets only "test" in [servers] leaves the long-term
    // and development lists at their defaults.
    HostsLongTermTest = HostsTest;
    HostsDevelopment = HostsTest;
    PortalAddress = QStringLiteral("https://is.orko.example");
    VersionExportHost = QStringLiteral("is.orko.example");
    UpdateAddress = QStringLiteral("https://download.orko.example");
    HelpAddress = QStringLiteral("https://wiki.orko.example/zephro");
    InstallHelpAddress = QStringLiteral("https://wiki.orko.example/zephro/instalace");
    RequestFormAddress = QStringLiteral("https://pozadavky.orko.example");
    SupportEmail = QStringLiteral("podpora@orko.example");
    WebDomain = QStringLiteral("orko.example");
    WebDomainShort = QStringLiteral("ork.example");
    BrowserHomeAddress = QStringLiteral("https://www.orko.example");
    BrowserAppHost = QStringLiteral("is.orko.example");
    BrowserAppHostShort = QStringLiteral("is.ork.example");
    BrowserSearchAddress = QStringLiteral("https://www.google.com/search?q=%s&lr=lang_cs");
    InstitutionName = QStringLiteral("ORKO");
    IdentityProviderAddress = QStringLiteral("https://idp.orko.example");
    IdentityProviderHost = QStringLiteral("idp.orko.example");
    KerberosService = QStringLiteral("tamso");
    Domain = QStringLiteral("ORKO.EXAMPLE");
}

// Works line by line and stops at the first error. FileName appears in the messages and also
// decides the folder against which a relative ca-file is resolved.
TZephroDeployment TZephroDeployment::LoadFromText(const QString &Text, const QString &FileName)
{
    TZephroDeployment D;
    const auto &Table = Keys();
    const std::map<QString, TSetter> *Section = nullptr;
    QString SectionName;
    // Entries have the form "section/key", so "domain" may appear in both [web] and [identity],
    // while a repeat is caught even when its section is opened a second time.
    QSet<QString> Seen;
    bool ProviderHostGiven = false;
    const QStringList Lines = Text.split(u'\n');
    for (int i = 0; i < Lines.size(); ++i) {
        const int LineNo = i + 1;
        QString Line = Lines[i];
        // The byte order mark is not whitespace to trimmed(); left in place, it would keep a first
        // line such as "[servers]" from being recognised as a section.
        if (i == 0 && Line.startsWith(QChar(0xFEFF)))
            Line.remove(0, 1);
        Line = Line.trimmed();
        // Only whole lines are comments: a ";" or "#" after a value belongs to that value.
        if (Line.isEmpty() || Line.startsWith(u';') || Line.startsWith(u'#'))
            continue;
        if (Line.startsWith(u'[')) {
            if (!Line.endsWith(u']'))
                throw EZephroDeployment(ErrorText(FileName, LineNo, QStringLiteral("chybí \"]\"")));
            SectionName = Line.mid(1, Line.size() - 2).trimmed().toLower();
            const auto It = Table.find(SectionName);
            if (It == Table.end())
                throw EZephroDeployment(ErrorText(FileName, LineNo, QStringLiteral("neznámá sekce [%1]").arg(SectionName)));
            Section = &It->second;
            continue;
        }
        const qsizetype Eq = Line.indexOf(u'=');
        if (Eq < 0)
            throw EZephroDeployment(ErrorText(FileName, LineNo, QStringLiteral("chybí \"=\"")));
        if (!Section)
            throw EZephroDeployment(ErrorText(FileName, LineNo, QStringLiteral("klíč mimo sekci")));
        const QString Key = Line.left(Eq).trimmed().toLower();
        const QString Value = Line.mid(Eq + 1).trimmed();
        const auto Setter = Section->find(Key);
        if (Setter == Section->end())
            throw EZephroDeployment(
                ErrorText(FileName, LineNo, QStringLiteral("neznámý klíč \"%1\" v sekci [%2]").arg(Key, SectionName)));
        const QString Full = SectionName + u'/' + Key;
        if (Seen.contains(Full))
            throw EZephroDeployment(ErrorText(FileName, LineNo, QStringLiteral("klíč \"%1\" je uveden podruhé").arg(Key)));
        Seen.insert(Full);
        if (const std::optional<QString> Error = Setter->second(D, Value))
            throw EZephroDeployment(ErrorText(FileName, LineNo, *Error));
        if (Full == u"identity/provider-host")
            ProviderHostGiven = true;
        // The setter has already stored the value as written; it is replaced by an absolute path
        // here, so the working directory has no influence later. With the deployment file in
        // /etc/zephro, "ca.pem" becomes "/etc/zephro/ca.pem", and an absolute path stays as it is.
        if (Full == u"tls/ca-file" && !Value.isEmpty()) {
            // Relative to the deployment file; it must be there, or TLS would not be what the
            // file asks for.
            const QString Path = QDir(QFileInfo(FileName).absolutePath()).absoluteFilePath(Value);
            if (!QFileInfo(Path).isFile())
                throw EZephroDeployment(
                    ErrorText(FileName, LineNo, QStringLiteral("soubor certifikátů \"%1\" neexistuje").arg(Value)));
            D.TlsCaFile = Path;
        }
    }
    if (!ProviderHostGiven && Seen.contains(QStringLiteral("identity/provider")))
        D.IdentityProviderHost = QUrl(D.IdentityProviderAddress).host();
    return D;
}

TZephroDeployment TZephroDeployment::LoadFromFile(const QString &FileName)
{
    QFile F(FileName);
    // The isFile test comes first because a folder or a device may exist under that name, yet is
    // no file to read.
    if (!QFileInfo(FileName).isFile() || !F.open(QIODevice::ReadOnly))
        throw EZephroDeployment(QStringLiteral("Soubor nasazení \"%1\" nelze přečíst.").arg(FileName));
    // A deployment file is a few lines; anything far larger is not one. Only what the file holds is
    // asked for (and a byte more, which tells whether it grew meanwhile), not the whole limit.
    constexpr qint64 MaxSize = 1 << 20;
    QByteArray Bytes;
    // A 300-byte file is asked for 301 bytes and gives 300; the next round asks for one more, gets
    // nothing and ends the loop. Each request is capped so that at most MaxSize + 1 bytes are
    // gathered, and that one extra byte is what makes the size check below fail.
    while (Bytes.size() <= MaxSize) {
        // If the file has shrunk since the last read the difference is negative; zero keeps the
        // request at one byte.
        const qint64 Held = std::max<qint64>(F.size() - Bytes.size(), 0);
        const QByteArray Piece = F.read(std::min<qint64>(Held, MaxSize - Bytes.size()) + 1);
        if (Piece.isEmpty())
            break;
        Bytes += Piece;
    }
    if (Bytes.size() > MaxSize)
        throw EZephroDeployment(QStringLiteral("Soubor nasazení \"%1\" je příliš velký.").arg(FileName));
    return LoadFromText(DecodeText(Bytes, FileName), FileName);
}

QString TZephroDeployment::FileNameFor(const QString &ProgramFolder)
{
    // A variable that is set but empty counts as not set. A relative name is used as it stands, so
    // it is resolved against the working directory, not ProgramFolder.
    const QString Named = qEnvironmentVariable("ZEPHRO_DEPLOYMENT");
    if (!Named.isEmpty())
        return Named;
    return QDir(ProgramFolder).filePath(QLatin1String(DefaultFileName));
}

const TZephroDeployment &ZephroDeployment()
{
    static std::once_flag Once;
    static std::unique_ptr<TZephroDeployment> Loaded;
    static QString Error;
    // The exception is caught inside the lambda on purpose: one that left call_once would keep the
    // flag unset, and the next call would read the file again. Concurrent first callers wait here
    // until the loading is over.
    std::call_once(Once, [] {
        const QString FileName = TZephroDeployment::FileNameFor(GetProgramDirectory());
        const bool Named = !qEnvironmentVariable("ZEPHRO_DEPLOYMENT").isEmpty();
        try {
            // Only the default file may be absent. A missing file named by the variable goes on to
            // LoadFromFile, which throws, so a mistyped path does not silently start the program
            // with the defaults.
            if (!Named && !QFileInfo::exists(FileName))
                Loaded = std::make_unique<TZephroDeployment>();
            else
                Loaded = std::make_unique<TZephroDeployment>(TZephroDeployment::LoadFromFile(FileName));
        } catch (const EZephroDeployment &E) {
            Error = E.Message;
        }
    });
    // Loaded stays null after a failed load, so each call throws a new exception with the stored
    // message. Otherwise the reference points to the one shared object, which is not changed after
    // loading and can be read from several threads.
    if (!Loaded)
        throw EZephroDeployment(Error);
    return *Loaded;
}
