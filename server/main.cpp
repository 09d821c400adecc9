// zephro-server: creates its database, adds users and serves the clients.
#include "package/foundation/ZpVersionInfo.h"
#include "package/foundation/ZpZipArchive.h"
#include "platform/Streams.h"
#include "platform/Exceptions.h"
#include "server/ClientQueries.h"
#include "server/RecordsQueries.h"
#include "server/Database.h"
#include "server/DemoData.h"
#include "server/IconStrips.h"
#include "server/ServerLog.h"
#include "server/TreeMenu.h"
#include "server/Users.h"
#include "server/WebHome.h"
#include "server/ZephroServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QString>
#include <QUrl>

#include <csignal>
#include <malloc.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The exit code tells a caller how far a command got: 0 for done, 1 for a command line that was
// understood but whose work failed, 2 for a command line that was refused. Command functions
// return 0 or 1 themselves or throw; main turns EUsage into 2 and the other exceptions it catches
// into 1.
constexpr int cExitOk = 0;
constexpr int cExitFailure = 1;
constexpr int cExitUsage = 2;

// Printed to standard output when help is asked for and to standard error after a usage error. The
// defaults in it are typed in as text, so a changed default in TServerOptions, say LoginDeadline
// from 10, has to be changed here as well.
const char *const cUsage =
    "usage:\n"
    "  zephro-server init --database PATH [--demo] [--icons DIR]\n"
    "  zephro-server user add --database PATH --login NAME [--descr TEXT] [--person N]\n"
    "      (the password is the first line of standard input)\n"
    "  zephro-server user set --database PATH --login NAME [--descr TEXT] [--person N|none]\n"
    "      [--translator yes|no] [--records yes|no]\n"
    "  zephro-server module add --database PATH --name FILE --zip ZIP [--grant LOGIN] [--restrict NOTE]\n"
    "      [--caption TEXT [--caption-en TEXT] [--hint TEXT] [--parent ID] [--icon N] [--text PARAMS]\n"
    "      [--uni-load N]]\n"
    "  zephro-server serve --database PATH [--listen ADDR:PORT] --tls-cert FILE --tls-key FILE\n"
    "      [--web-listen ADDR:PORT] [--file-store DIR] [--client-version V] [--keytab FILE]\n"
    "      [--instance NAME] [--tls-handshake-timeout SECONDS]\n"
    "      [--oidc-issuer URL --oidc-client-id ID [--oidc-ca FILE]]\n"
    "      [--client-update NAME=SHA256]...\n"
    "      [--store-quota-mb N] [--store-quota-files N] [--idle-transaction-timeout SECONDS]\n"
    "      [--transaction-age-limit SECONDS] [--statement-time-limit SECONDS]\n"
    "      [--login-failures N] [--login-lockout SECONDS] [--reconnect-hash-lifetime SECONDS]\n"
    "      [--max-unauthenticated N] [--max-unauthenticated-per-address N] [--login-deadline SECONDS]\n"
    "      [--max-message-mb N] [--max-inflated-total-mb N] [--session-idle-timeout SECONDS]\n"
    "      [--kerberos-realm REALM]\n"
    "\n"
    "serve listens on 127.0.0.1:9355 unless told otherwise (port 0 picks a free port).\n"
    "With --web-listen it also serves the demo's web page (the embedded browser's home page) over\n"
    "HTTPS at ADDR:PORT (ADDR an IP address), with the same certificate: GET or HEAD of \"/\".\n"
    "A client has 5 seconds for its TLS handshake unless --tls-handshake-timeout says otherwise.\n"
    "With --oidc-issuer, a login \"oauth2:<the issuer's host>\" sends an access token of that identity\n"
    "provider as its password. The provider's introspection must show it as an active access token\n"
    "of the program's client --oidc-client-id, not expired, and each token logs in once; its subject\n"
    "(\"sub\") names the person, and the user linked to that person (user add/set --person) logs in.\n"
    "user set --translator yes lets the user write the source texts of the translations (the language\n"
    "scan); every user reads the translations.\n"
    "user set --records yes lets the user read and file records (case files, documents, dispatch).\n"
    "init --demo sets the demo user's password from ZEPHRO_DEMO_PASSWORD (default \"demo\").\n"
    "init stores the program's icon strips i12 ... i192 of --icons DIR (default: the folder icons\n"
    "beside zephro-server, or ../share/zephro/icons of an installed one) for the clients.\n"
    "module add keeps the module library FILE's archive ZIP with its SHA-256 for the clients, with the\n"
    "library's version and hash; --grant lets LOGIN run it, --restrict shows NOTE instead of starting it.\n"
    "With --caption it is also put into the module menu under the group --parent (0: top level), with\n"
    "the English caption, hint, image, start parameters and how many may be open at once (--uni-load, 1).\n"
    "--client-update names an update archive of the program and its SHA-256 (hex), which clients\n"
    "check before they run a downloaded update; repeat it for each archive.\n"
    "Each user's files in the file store may take --store-quota-mb MiB (4096) and --store-quota-files\n"
    "files (10000); a file is read, overwritten and deleted only by the user who wrote it and by\n"
    "users a grant names.\n"
    "A transaction that a client leaves open (QUERY_NOCOMMIT, for queries marked nocommit) is rolled\n"
    "back after --idle-transaction-timeout seconds (30) without a request, and --transaction-age-limit\n"
    "seconds (300) after it began whatever the session asks meanwhile; its next request hears so.\n"
    "A query's work for one request, or for one packet of its rows, is stopped after\n"
    "--statement-time-limit seconds (60); the client hears so.\n"
    "After --login-failures wrong passwords (5) of one login within a minute, or four times as many\n"
    "from one address, its logins, lock screen tests and reconnect hashes are refused unchecked for\n"
    "--login-lockout seconds (60). A reconnect hash (coded message 1030) logs in for\n"
    "--reconnect-hash-lifetime seconds (43200), on every server of the database (it is kept there,\n"
    "as a digest) and after a restart, and not after the password has changed. At most\n"
    "--max-unauthenticated connections (64), --max-unauthenticated-per-address (16) of them from one\n"
    "address, may be in their TLS handshake or before their login, trial connections included; a new\n"
    "connection past a limit closes the oldest idle one. A connection has --login-deadline seconds (10)\n"
    "from its acceptance to its login; a trial connection ends then, or after its few questions.\n"
    "A logged-in client's message may inflate to --max-message-mb MiB (65), and the messages of all\n"
    "sessions being handled to --max-inflated-total-mb MiB (512) together; one past it closes its\n"
    "connection. A logged-in session that sends nothing for --session-idle-timeout seconds is closed\n"
    "(off unless given: the program is silent while idle); its client reconnects.\n"
    "With --keytab, principals of --kerberos-realm (the keytab's realm) log in as the user of their\n"
    "name; a principal of another realm is refused.\n";

// Thrown for a command line that cannot be accepted. It does not derive from Exception, so
// handlers for failed work do not catch it; main has a handler of its own that prints Text and
// then the usage.
struct EUsage
{
    QString Text;
};

// "--name value" (or "--name=value") options; flags take no value.
class TArgs
{
public:
    // Parses everything in one pass and throws EUsage at the first argument that is in neither
    // list, so a misspelt option stops the command before it has touched anything. Valued and
    // Flags hold the names with their leading dashes.
    TArgs(const QStringList &Args, const QStringList &Valued, const QStringList &Flags)
    {
        for (int i = 0; i < Args.size(); ++i) {
            QString a = Args[i];
            QString value;
            bool hasValue = false;
            // Only the first '=' splits, so a value may contain more of them: "--text=a=b" has eq
            // 6 and gives the name "--text" and the value "a=b". An argument without leading
            // dashes is left whole and ends up as unknown.
            if (const int eq = a.indexOf(QLatin1Char('=')); a.startsWith(QLatin1String("--")) && eq > 0) {
                value = a.mid(eq + 1);
                a = a.left(eq);
                hasValue = true;
            }
            // A flag is stored with an empty value, just to make Has true. Written with a value,
            // as in "--demo=yes", it does not match here and is refused as unknown.
            if (Flags.contains(a) && !hasValue) {
                FValues[a] = QString();
            } else if (Valued.contains(a)) {
                if (!hasValue) {
                    if (i + 1 >= Args.size())
                        throw EUsage{a + QStringLiteral(" needs a value")};
                    // Advancing i consumes the value, so the loop does not read it as an option of
                    // its own. The next argument is taken whatever it looks like: "--descr
                    // --person" makes "--person" the description.
                    value = Args[++i];
                }
                // A repeated option is an error rather than the last one winning. An option that
                // may be repeated therefore has to be taken out of the list before it gets here,
                // as TakeClientUpdates does.
                if (FValues.count(a))
                    throw EUsage{a + QStringLiteral(" given twice")};
                FValues[a] = value;
            } else {
                throw EUsage{QStringLiteral("unknown argument: ") + Args[i]};
            }
        }
    }
    bool Has(const QString &Name) const { return FValues.count(Name) > 0; }
    // An absent option and one given as empty both come back as an empty string; where the
    // difference matters, as with "--descr", callers ask Has first.
    QString Value(const QString &Name) const { return Has(Name) ? FValues.at(Name) : QString(); }
    // Refuses an absent option and an empty value alike, so callers can use the result without
    // testing it again.
    QString Required(const QString &Name) const
    {
        if (!Has(Name) || FValues.at(Name).isEmpty())
            throw EUsage{Name + QStringLiteral(" is required")};
        return FValues.at(Name);
    }

private:
    std::map<QString, QString> FValues;
};

// Results and errors both go to standard error in the locale's encoding; in this program's main
// file only the requested help text goes to standard output. The listening line of serve also goes
// through here, and the flush hands it over at once.
void Say(const QString &Text)
{
    std::fprintf(stderr, "zephro-server: %s\n", Text.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The command's database, or an error that names it with the cause.
std::unique_ptr<zs::TDatabase> OpenDatabase(const QString &Path, bool Create = false)
{
    try {
        return zs::TDatabase::Open(Path, Create);
    } catch (const zs::EDatabase &E) {
        // Keeps the exception type, so handlers further up work as before and only the text grows.
        // The two-string form of arg fills both places in one pass, so a path that happens to
        // contain "%2" is not mixed up with the cause.
        throw zs::EDatabase(QStringLiteral("cannot open the database %1: %2").arg(Path, E.Message));
    }
}

// Removes a database file that a failed init made, with its journals: a file that is only half a
// database would be taken for one by the next command.
class TNewDatabaseFile
{
public:
    // Whether the file is new is decided here, so the object has to be made before the database is
    // opened: afterwards the file would exist, and a failed init would leave it behind.
    explicit TNewDatabaseFile(const QString &Path) : FPath(Path), FNew(!QFileInfo::exists(Path)) {}
    ~TNewDatabaseFile()
    {
        // A file that was there before the command is never removed, however init ends; a new one
        // is removed unless Keep was called.
        if (!FNew || FKept)
            return;
        // The empty suffix is the database file itself, the others are the names SQLite gives its
        // companion files. Those that do not exist make remove return false, which is ignored.
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(FPath + QString::fromLatin1(suffix));
    }
    TNewDatabaseFile(const TNewDatabaseFile &) = delete;
    TNewDatabaseFile &operator=(const TNewDatabaseFile &) = delete;
    // To be called once the data is committed; from then on the destructor leaves the files alone.
    void Keep() { FKept = true; }

private:
    QString FPath;
    bool FNew;
    bool FKept = false;
};

// Checks all options before anything is created, then fills the database in one transaction and
// only then tells the file guard to keep it. An exception on the way leaves no new file behind.
int Init(const QStringList &Args)
{
    const TArgs a(Args, {QStringLiteral("--database"), QStringLiteral("--icons")}, {QStringLiteral("--demo")});
    const QString path = a.Required(QStringLiteral("--database"));
    // Only a folder named on the command line has to exist. The default folder is not checked; if
    // no strips come from it, the command says so below and still succeeds.
    const QString icons = a.Has(QStringLiteral("--icons")) ? a.Required(QStringLiteral("--icons")) : zs::DefaultIconStripFolder();
    if (a.Has(QStringLiteral("--icons")) && !QFileInfo(icons).isDir())
        throw EUsage{QStringLiteral("--icons: no folder ") + icons};
    // Declared outside the block below, so on an exception the transaction and the database are
    // destroyed first and the files are removed after that, when this process no longer has them
    // open.
    TNewDatabaseFile file(path);
    {
        std::unique_ptr<zs::TDatabase> db = OpenDatabase(path, true);
        // The schema, the program's queries, the icons and the demo data go in together or not
        // at all.
        zs::TTransaction tr(*db);
        db->InitSchema();
        zs::SeedClientQueries(*db);
        // Zero strips is reported, not treated as a failure: the database is usable without them.
        if (const int strips = zs::SeedIconStrips(*db, icons); strips == 0)
            Say(QStringLiteral("no icon strips in %1: clients get none from this server").arg(icons));
        if (a.Has(QStringLiteral("--demo"))) {
            // A built-in password only as the setting's default, for development databases.
            const QByteArray fromEnv = qgetenv("ZEPHRO_DEMO_PASSWORD");
            // qgetenv gives an empty array for a variable that is unset and for one set to
            // nothing, so both lead to the default. Any other value is read as UTF-8.
            zs::SeedDemo(*db, fromEnv.isEmpty() ? QStringLiteral("demo") : QString::fromUtf8(fromEnv));
        }
        tr.Commit();
    }
    // Reached only after Commit has returned and the block has closed the database; moved up, it
    // would keep a half-made file when a later step throws.
    file.Keep();
    Say(QStringLiteral("database %1 ready%2").arg(path, a.Has(QStringLiteral("--demo")) ? QStringLiteral(" (demo data)") : QString()));
    return cExitOk;
}

// "--person N": a person number above 0; with AllowNone also "none" (0: no person).
std::optional<qint64> PersonOption(const TArgs &A, bool AllowNone)
{
    // No value means the option was not given, which SetUser has to be able to tell from 0, the
    // value that stands for no person.
    if (!A.Has(QStringLiteral("--person")))
        return std::nullopt;
    const QString Text = A.Value(QStringLiteral("--person"));
    // Accepted only where AllowNone is true, that is for "user set". When adding a user, leaving
    // the option out already says that there is no person.
    if (AllowNone && Text == QLatin1String("none"))
        return qint64(0);
    bool Ok = false;
    const qint64 Person = Text.toLongLong(&Ok);
    // "12x" fails in the conversion and "0" in the range test, so a 0 can come only from the word
    // "none" and never from a typed number.
    if (!Ok || Person <= 0)
        throw EUsage{QStringLiteral("--person takes a person number above 0%1, not %2")
                         .arg(AllowNone ? QStringLiteral(" or none") : QString(), Text)};
    return Person;
}

// "--translator yes|no", "--records yes|no".
std::optional<bool> YesNoOption(const TArgs &A, const QString &Option)
{
    // Three outcomes: no value for an absent option, otherwise true or false. The words have to be
    // in lower case; "Yes" is refused.
    if (!A.Has(Option))
        return std::nullopt;
    const QString Text = A.Value(Option);
    if (Text != QLatin1String("yes") && Text != QLatin1String("no"))
        throw EUsage{QStringLiteral("%1 takes yes or no, not %2").arg(Option, Text)};
    return Text == QLatin1String("yes");
}

// Changes only what the command line names. Each option becomes an optional whose empty state
// means it was not given, and all changes share one transaction, so a failure in a grant also
// leaves the description and the person as they were.
int UserSet(const QStringList &Args)
{
    const TArgs a(Args, {QStringLiteral("--database"), QStringLiteral("--login"), QStringLiteral("--descr"),
                         QStringLiteral("--person"), QStringLiteral("--translator"), QStringLiteral("--records")},
                  {});
    const QString path = a.Required(QStringLiteral("--database"));
    const QString login = a.Required(QStringLiteral("--login"));
    const std::optional<qint64> person = PersonOption(a, true);
    // "--descr" with an empty value yields an optional that holds an empty string, so a
    // description can be cleared; without the option the optional itself is empty.
    const std::optional<QString> descr =
        a.Has(QStringLiteral("--descr")) ? std::optional<QString>(a.Value(QStringLiteral("--descr"))) : std::nullopt;
    const std::optional<bool> translator = YesNoOption(a, QStringLiteral("--translator"));
    const std::optional<bool> records = YesNoOption(a, QStringLiteral("--records"));
    // These test whether an option was given, not its value: "--translator no" counts as a change.
    if (!person && !descr && !translator && !records)
        throw EUsage{QStringLiteral("user set needs --person, --descr, --translator or --records")};
    std::unique_ptr<zs::TDatabase> db = OpenDatabase(path);
    zs::TTransaction tr(*db);
    zs::SetUser(*db, login, person, descr);
    // The outer test asks whether the option was given, the inner one reads its yes or no. Testing
    // only the value would make a missing option look like "no" and take the rights away.
    if (translator) {
        const qint64 id = zs::FindUser(*db, login)->Id;
        if (*translator)
            zs::GrantTranslatorQueries(*db, id);
        else
            zs::RevokeTranslatorQueries(*db, id);
    }
    if (records) {
        const qint64 id = zs::FindUser(*db, login)->Id;
        if (*records)
            zs::GrantRecordsQueries(*db, id);
        else
            zs::RevokeRecordsQueries(*db, id);
    }
    tr.Commit();
    Say(QStringLiteral("user %1 changed").arg(login));
    return cExitOk;
}

// Settles all options first, so a mistyped command fails before it asks for a password. The
// database is opened only after the password has been read, so nothing is held open while someone
// types.
int UserAdd(const QStringList &Args)
{
    const TArgs a(Args, {QStringLiteral("--database"), QStringLiteral("--login"), QStringLiteral("--descr"),
                         QStringLiteral("--person")},
                  {});
    const std::optional<qint64> person = PersonOption(a, false);
    const QString path = a.Required(QStringLiteral("--database"));
    const QString login = a.Required(QStringLiteral("--login"));
    // Typed at a terminal, the password is not echoed.
    termios saved{};
    // With a pipe or a file as input there is no prompt and no terminal setting to change. If the
    // current settings cannot be read, they could not be restored either, so the input is then
    // treated like a pipe.
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        // Works on a copy in which only echoing is switched off; the untouched original is what
        // gets restored after reading.
        termios quiet = saved;
        quiet.c_lflag &= tcflag_t(~ECHO);
        // TCSAFLUSH also discards input typed before the prompt, so stray keys do not become the
        // start of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("password: ", stderr);
    }
    std::string line;
    const bool read = bool(std::getline(std::cin, line));
    if (terminal) {
        // Restored before the result is looked at, so the early return below leaves the terminal
        // echoing too. The newline stands in for the one the user typed, which was not shown.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputs("\n", stderr);
    }
    // True only when the input ended before a single character. A last line without a newline
    // still counts as read.
    if (!read && line.empty()) {
        Say(QStringLiteral("no password on standard input"));
        return cExitFailure;
    }
    // Input with CRLF line ends leaves the '\r' behind, because getline removes only the '\n':
    // "secret\r\n" arrives as "secret\r". Left in place, it would become part of the password.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QString password = QString::fromUtf8(line.data(), qsizetype(line.size()));
    // The bytes are overwritten as soon as the QString has been made from them; the QString is
    // overwritten in turn on both ways out of the try block below.
    std::fill(line.begin(), line.end(), '\0');
    // Declared outside the try block because the closing message needs it after the database has
    // been closed.
    qint64 id = 0;
    try {
        std::unique_ptr<zs::TDatabase> db = OpenDatabase(path);
        // A user without the program's queries could log in and do nothing: both or neither.
        zs::TTransaction tr(*db);
        id = zs::AddUser(*db, login, password, a.Value(QStringLiteral("--descr")), person);
        // Every user may use the program's own queries.
        zs::GrantClientQueries(*db, id);
        tr.Commit();
    } catch (...) {
        password.fill(QChar(0));
        // Rethrows the original exception unchanged, so main still picks its handler and exit code
        // by the real type.
        throw;
    }
    password.fill(QChar(0));
    Say(QStringLiteral("user %1 added (id %2)").arg(login).arg(id));
    return cExitOk;
}

// The library Name inside the archive ZipPath, written into Folder; empty when the archive holds no
// such entry or cannot be read.
QString ExtractLibrary(const QString &ZipPath, const QString &Name, const QString &Folder)
{
    try {
        TZpZIPArchive zip(ZipPath);
        // The limit is 1073741824 (2 to the power of 30) and has to be set before an entry is
        // unpacked.
        zip.SetUnpackLimit(qint64(1) << 30);
        for (int i = 0; i < zip.ItemsCount(); ++i) {
            // The entry's whole name has to equal Name, case included. The first match decides: if
            // writing it out fails, no later entry is tried.
            if (zip.ItemFilePathName(i) != Name)
                continue;
            TMemoryStream bytes;
            zip.SaveItemToStream(i, &bytes);
            // The file gets a fixed name, so no name from the archive or the command line becomes
            // part of a path on this machine.
            const QString path = Folder + QLatin1Char('/') + QStringLiteral("library");
            QFile out(path);
            // A short write, on a full disk for example, counts as a failure; otherwise the
            // version and the hash would be taken from a truncated library.
            if (!out.open(QIODevice::WriteOnly) ||
                out.write(static_cast<const char *>(bytes.Memory()), bytes.Size()) != bytes.Size())
                return QString();
            return path;
        }
    } catch (const Exception &E) {
        // Names the cause here, because the caller learns only that the result is empty and adds a
        // general message of its own.
        Say(QStringLiteral("%1: %2").arg(ZipPath, E.Message));
    }
    return QString();
}

// Declared ahead because IntArg uses it and its definition comes further down.
qint64 NumberOption(const TArgs &A, const QString &Name, qint64 Min, qint64 Max);

// A menu number option, Default when absent.
qint64 IntArg(const TArgs &A, const QString &Name, qint64 Default)
{
    // One range serves --parent, --icon and --uni-load. It starts at -1 because that is the value
    // --icon has when it is absent, and ends at 2147483647, the largest 32-bit signed number.
    return A.Has(Name) ? NumberOption(A, Name, -1, 0x7FFFFFFF) : Default;
}

// Goes from cheap checks to lasting changes: the options, then the archive, then the library
// inside it, and only then the database. Bad options end in exit code 2, an unsuitable archive or
// an unknown user in 1, and in neither case is anything stored.
int ModuleAdd(const QStringList &Args)
{
    const TArgs a(Args,
                  {QStringLiteral("--database"), QStringLiteral("--name"), QStringLiteral("--zip"),
                   QStringLiteral("--grant"), QStringLiteral("--restrict"), QStringLiteral("--caption"),
                   QStringLiteral("--caption-en"), QStringLiteral("--hint"), QStringLiteral("--parent"),
                   QStringLiteral("--icon"), QStringLiteral("--text"), QStringLiteral("--uni-load")},
                  {});
    const QString path = a.Required(QStringLiteral("--database"));
    const QString name = a.Required(QStringLiteral("--name"));
    const QString zipPath = a.Required(QStringLiteral("--zip"));
    // The client puts the file under this name into its library folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".") ||
        name == QLatin1String(".."))
        throw EUsage{QStringLiteral("--name takes a file name, not a path: ") + name};
    // An allow list on top of the path test above. Slashes would fail here too, but "." and ".."
    // consist of allowed characters, so it is the earlier test that refuses those.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]+$"));
    if (!plain.match(name).hasMatch())
        throw EUsage{QStringLiteral("--name takes letters, digits, '.', '_' and '-' only: ") + name};
    // Holds a value only with --caption; further down, that alone decides whether a menu entry is
    // written.
    std::optional<zs::TMenuModule> menu;
    if (a.Has(QStringLiteral("--caption"))) {
        menu.emplace();
        // The menu entry carries the name without its ending, "reports.so" becoming "reports",
        // while the module itself is stored under the full name. A name with another ending is
        // used as it is.
        menu->FileName = name.endsWith(QLatin1String(".so")) ? name.chopped(3) : name;
        menu->Caption = a.Required(QStringLiteral("--caption"));
        menu->CaptionEn = a.Value(QStringLiteral("--caption-en"));
        menu->Hint = a.Value(QStringLiteral("--hint"));
        menu->Text = a.Value(QStringLiteral("--text"));
        menu->Parent = IntArg(a, QStringLiteral("--parent"), 0);
        menu->Icon = IntArg(a, QStringLiteral("--icon"), -1);
        menu->UniLoad = IntArg(a, QStringLiteral("--uni-load"), 1);
    } else {
        // Without a caption no menu entry is made and these options would be dropped unnoticed, so
        // they are refused.
        for (const char *only : {"--caption-en", "--hint", "--parent", "--icon", "--text", "--uni-load"})
            if (a.Has(QString::fromLatin1(only)))
                throw EUsage{QString::fromLatin1(only) + QStringLiteral(" needs --caption")};
    }
    QFile zip(zipPath);
    if (!zip.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("cannot read %1: %2").arg(zipPath, zip.errorString()));
        return cExitFailure;
    }
    // The whole archive is held in memory: the same bytes are hashed and stored, so the stored
    // SHA-256 fits them even if the file changes on disk meanwhile.
    const QByteArray bytes = zip.readAll();
    // A ZIP file starts with a local file header, or, when it has no entries, with the
    // end-of-directory record. An empty archive gets past this test and is turned down below,
    // since the library is not in it.
    if (!bytes.startsWith("PK\x03\x04") && !bytes.startsWith("PK\x05\x06")) {
        Say(QStringLiteral("%1 is not a ZIP archive").arg(zipPath));
        return cExitFailure;
    }
    // The version and hash the clients check come from the library itself.
    QTemporaryDir work;
    // The folder exists until the function returns, since both the version and the hash are read
    // from the file in it; its destructor then removes it on every way out. A folder that could
    // not be made counts as an unreadable library.
    const QString library = work.isValid() ? ExtractLibrary(zipPath, name, work.path()) : QString();
    if (library.isEmpty()) {
        Say(QStringLiteral("%1 holds no readable %2").arg(zipPath, name));
        return cExitFailure;
    }
    TZpVersionInfo info;
    info.SetFilename(library);
    // FileVersion may return null, for which the version stays empty and the module is refused
    // below.
    const QString version = info.FileVersion() ? info.FileVersion()->MajorMinorReleaseBuildString() : QString();
    if (version.isEmpty() || ReadVersionResource(library).isEmpty()) {
        Say(QStringLiteral("%1 carries no version information; it is not added").arg(name));
        return cExitFailure;
    }
    QFile lib(library);
    if (!lib.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("cannot read %1").arg(name));
        return cExitFailure;
    }
    // Two different hashes: this one is of the unpacked library, in Base64, and goes in with the
    // version. The next is of the archive as stored, in hex, and goes in with its bytes. Swapped,
    // neither would match what it is compared with.
    const QString hash =
        QString::fromLatin1(QCryptographicHash::hash(lib.readAll(), QCryptographicHash::Sha256).toBase64());
    const QString sha256 = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    std::unique_ptr<zs::TDatabase> db = OpenDatabase(path);
    // The user is looked up before the transaction starts, so an unknown login ends the command
    // before anything is written.
    std::optional<qint64> grantee;
    if (a.Has(QStringLiteral("--grant"))) {
        const auto user = zs::FindUser(*db, a.Value(QStringLiteral("--grant")));
        if (!user) {
            Say(QStringLiteral("no user %1").arg(a.Value(QStringLiteral("--grant"))));
            return cExitFailure;
        }
        grantee = user->Id;
    }
    // The module, its version, its menu place and its grant go in together or not at all.
    zs::TTransaction tr(*db);
    if (menu) {
        QString error;
        // Returning here skips Commit, so the module is left out along with its refused menu
        // entry; the message in error says why.
        if (!zs::SetMenuModule(*db, *menu, error)) {
            Say(error + QStringLiteral("; the module is not added"));
            return cExitFailure;
        }
    }
    zs::AddModule(*db, name, bytes, sha256);
    // Without --restrict an empty note is passed, so the call is the same for restricted and
    // unrestricted modules.
    zs::SetModuleVersion(*db, name, version, hash, a.Value(QStringLiteral("--restrict")));
    if (grantee)
        zs::GrantModule(*db, name, *grantee);
    tr.Commit();
    Say(QStringLiteral("module %1 %2 added (%3 bytes, SHA-256 %4)").arg(name, version).arg(bytes.size()).arg(sha256));
    return cExitOk;
}

// Takes every "--client-update NAME=SHA256" (or "--client-update=NAME=SHA256") out of Args.
std::map<QString, QString> TakeClientUpdates(QStringList &Args)
{
    static const QString option = QStringLiteral("--client-update");
    std::map<QString, QString> updates;
    // The loop header does not advance i: removing an option moves the next argument into position
    // i, and only an argument that stays is stepped over. An increment here would skip the
    // argument after each update.
    for (int i = 0; i < Args.size();) {
        QString value;
        if (Args[i] == option) {
            if (i + 1 >= Args.size())
                throw EUsage{option + QStringLiteral(" needs a value")};
            value = Args[i + 1];
            Args.remove(i, 2);
        } else if (Args[i].startsWith(option + QLatin1Char('='))) {
            // Skips the option name and its '='. From "--client-update=a.zip=AB12" this leaves
            // "a.zip=AB12", which the code below splits again.
            value = Args[i].mid(option.size() + 1);
            Args.remove(i);
        } else {
            ++i;
            continue;
        }
        // Splits at the first '=', so a name cannot contain one. With eq at 0 or missing, name and
        // hash stay empty and the check below refuses the value.
        const int eq = value.indexOf(QLatin1Char('='));
        const QString name = eq > 0 ? value.left(eq) : QString();
        // Upper-case digits are accepted but stored in lower case, the form ClientUpdates is
        // documented to hold.
        const QString hash = eq > 0 ? value.mid(eq + 1).toLower() : QString();
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        if (name.isEmpty() || !hex.match(hash).hasMatch())
            throw EUsage{option + QStringLiteral(" takes NAME=SHA256 (64 hex digits), not ") + value};
        // Two hashes for one archive name would leave open which one clients are told, so the
        // second is refused even if it is the same.
        if (updates.count(name))
            throw EUsage{option + QStringLiteral(" names ") + name + QStringLiteral(" twice")};
        updates[name] = hash;
    }
    return updates;
}

// A whole number of an option within [Min, Max].
qint64 NumberOption(const TArgs &A, const QString &Name, qint64 Min, qint64 Max)
{
    // An absent option gives an empty text, which fails the conversion, so callers with a default
    // have to ask Has first. Both bounds are included, and a Max that fits an int is what lets
    // callers narrow the result without loss.
    const QString Text = A.Value(Name);
    bool Ok = false;
    const qint64 Value = Text.toLongLong(&Ok);
    if (!Ok || Value < Min || Value > Max)
        throw EUsage{QStringLiteral("%1 takes a whole number from %2 to %3, not %4").arg(Name).arg(Min).arg(Max).arg(Text)};
    return Value;
}

// "--listen ADDR:PORT": an address and a port (0: a free one). The web page's address must be an
// IP address: it is bound as given.
void ListenOption(const TArgs &A, const QString &Name, bool IpOnly, QString &Address, std::uint16_t &Port)
{
    const QString listen = A.Value(Name);
    // The last colon separates the port, because an IPv6 address has colons of its own: "::1:9355"
    // gives the address "::1" and the port 9355.
    const int colon = listen.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    // A missing colon, or one in first place with no address before it, leaves ok false and is
    // refused below.
    const uint port = colon > 0 ? listen.mid(colon + 1).toUInt(&ok) : 0;
    // The port is checked at full width before it is narrowed: 65536 would otherwise become 0,
    // which means any free port.
    if (!ok || port > 65535 || (IpOnly && QHostAddress(listen.left(colon)).isNull()))
        throw EUsage{Name + QStringLiteral(" takes ADDR:PORT, not ") + listen};
    // The outputs are written only after every check, so a refused option leaves the caller's
    // defaults untouched.
    Address = listen.left(colon);
    Port = std::uint16_t(port);
}

QString ProgramVersion()
{
    TZpVersionInfo info;
    info.SetForceEXE(true);
    const QString v = info.FileVersion() ? info.FileVersion()->MajorMinorReleaseBuildString() : QString();
    return v.isEmpty() ? QStringLiteral("0.0.0.0") : v;
}

// Turns the options into TServerOptions, starts the server and then the web page if one is wanted,
// and runs the event loop until a stop signal arrives on SignalFd. Args is taken by value because
// the update options are removed from it. Errors in the options and at the start leave as
// exceptions for main.
int Serve(QStringList Args, QCoreApplication &App, int SignalFd)
{
    // Has to come before TArgs, which does not know this option and would refuse a repeated one
    // anyway.
    std::map<QString, QString> clientUpdates = TakeClientUpdates(Args);
    const TArgs a(Args,
                  {QStringLiteral("--database"), QStringLiteral("--listen"), QStringLiteral("--tls-cert"),
                   QStringLiteral("--tls-key"), QStringLiteral("--file-store"), QStringLiteral("--client-version"),
                   QStringLiteral("--keytab"), QStringLiteral("--instance"),
                   QStringLiteral("--tls-handshake-timeout"), QStringLiteral("--oidc-issuer"),
                   QStringLiteral("--oidc-ca"), QStringLiteral("--oidc-client-id"), QStringLiteral("--store-quota-mb"),
                   QStringLiteral("--store-quota-files"), QStringLiteral("--idle-transaction-timeout"),
                   QStringLiteral("--transaction-age-limit"), QStringLiteral("--statement-time-limit"),
                   QStringLiteral("--login-failures"), QStringLiteral("--login-lockout"),
                   QStringLiteral("--reconnect-hash-lifetime"), QStringLiteral("--max-unauthenticated"),
                   QStringLiteral("--max-unauthenticated-per-address"), QStringLiteral("--login-deadline"),
                   QStringLiteral("--max-message-mb"), QStringLiteral("--max-inflated-total-mb"),
                   QStringLiteral("--session-idle-timeout"),
                   QStringLiteral("--kerberos-realm"), QStringLiteral("--web-listen")},
                  {});
    // Starts out with the defaults of the struct. Most options below are assigned only when given,
    // so an absent one keeps the default from there.
    zs::TServerOptions o;
    o.ClientUpdates = std::move(clientUpdates);
    o.DatabasePath = a.Required(QStringLiteral("--database"));
    o.TlsCert = a.Required(QStringLiteral("--tls-cert"));
    o.TlsKey = a.Required(QStringLiteral("--tls-key"));
    if (a.Has(QStringLiteral("--listen")))
        ListenOption(a, QStringLiteral("--listen"), false, o.ListenAddress, o.Port);
    // Holds a value only when a web page is wanted; it then uses the server's certificate and key.
    std::optional<zs::TWebHomeOptions> web;
    if (a.Has(QStringLiteral("--web-listen"))) {
        web.emplace();
        ListenOption(a, QStringLiteral("--web-listen"), true, web->ListenAddress, web->Port);
        web->TlsCert = o.TlsCert;
        web->TlsKey = o.TlsKey;
    }
    o.FileStoreDir = a.Value(QStringLiteral("--file-store"));
    // NumberOption returns 64 bits, so the conversion to bytes has room: 4096 MiB is 4294967296
    // bytes, already too much for 32 bits, and the largest accepted value gives 2 to the power of
    // 50.
    if (a.Has(QStringLiteral("--store-quota-mb")))
        o.StoreQuota.Bytes = NumberOption(a, QStringLiteral("--store-quota-mb"), 0, qint64(1) << 30) * 1024 * 1024;
    if (a.Has(QStringLiteral("--idle-transaction-timeout")))
        o.IdleTransactionTimeout = int(NumberOption(a, QStringLiteral("--idle-transaction-timeout"), 1, 86400));
    if (a.Has(QStringLiteral("--statement-time-limit")))
        o.StatementTimeLimit = int(NumberOption(a, QStringLiteral("--statement-time-limit"), 1, 86400));
    if (a.Has(QStringLiteral("--transaction-age-limit")))
        o.TransactionAgeLimit = int(NumberOption(a, QStringLiteral("--transaction-age-limit"), 1, 86400));
    if (a.Has(QStringLiteral("--login-failures"))) {
        o.LoginThrottle.FailuresPerLogin = int(NumberOption(a, QStringLiteral("--login-failures"), 1, 1000));
        // The limit per address follows the one per login, as the usage text promises:
        // --login-failures 3 allows 12 from one address. Without the option both keep their own
        // defaults.
        o.LoginThrottle.FailuresPerAddress = 4 * o.LoginThrottle.FailuresPerLogin;
    }
    // Given in seconds and kept in milliseconds; widened before the multiplication, 86400 becomes
    // 86400000.
    if (a.Has(QStringLiteral("--login-lockout")))
        o.LoginThrottle.LockoutMs = std::uint64_t(NumberOption(a, QStringLiteral("--login-lockout"), 1, 86400)) * 1000;
    if (a.Has(QStringLiteral("--reconnect-hash-lifetime")))
        o.ReconnectHashLifetime = int(NumberOption(a, QStringLiteral("--reconnect-hash-lifetime"), 1, 30 * 86400));
    if (a.Has(QStringLiteral("--max-unauthenticated")))
        o.MaxUnauthenticated = int(NumberOption(a, QStringLiteral("--max-unauthenticated"), 1, 100000));
    if (a.Has(QStringLiteral("--max-unauthenticated-per-address")))
        o.MaxUnauthenticatedPerAddress =
            int(NumberOption(a, QStringLiteral("--max-unauthenticated-per-address"), 1, 100000));
    if (a.Has(QStringLiteral("--max-message-mb")))
        o.MaxMessageBytes = NumberOption(a, QStringLiteral("--max-message-mb"), 1, 105) * 1024 * 1024;
    if (a.Has(QStringLiteral("--max-inflated-total-mb")))
        o.MaxInflatedTotalBytes = NumberOption(a, QStringLiteral("--max-inflated-total-mb"), 1, 1 << 20) * 1024 * 1024;
    // Zero is allowed here, unlike for the other time limits, because it means that silent
    // sessions are never closed.
    if (a.Has(QStringLiteral("--session-idle-timeout")))
        o.SessionIdleTimeout = int(NumberOption(a, QStringLiteral("--session-idle-timeout"), 0, 30 * 86400));
    if (a.Has(QStringLiteral("--login-deadline")))
        o.LoginDeadline = int(NumberOption(a, QStringLiteral("--login-deadline"), 1, 3600));
    if (a.Has(QStringLiteral("--store-quota-files")))
        o.StoreQuota.Files = NumberOption(a, QStringLiteral("--store-quota-files"), 0, qint64(1) << 40);
    o.ClientVersion = a.Has(QStringLiteral("--client-version")) ? a.Value(QStringLiteral("--client-version"))
                                                                 : ProgramVersion();
    o.Keytab = a.Value(QStringLiteral("--keytab"));
    // An empty realm already means the keytab's, so an option given with an empty value is refused
    // instead of quietly falling back to that.
    if (a.Has(QStringLiteral("--kerberos-realm")))
        o.KerberosRealm = a.Required(QStringLiteral("--kerberos-realm"));
    if (a.Has(QStringLiteral("--instance")))
        o.Instance = a.Required(QStringLiteral("--instance"));
    if (a.Has(QStringLiteral("--tls-handshake-timeout"))) {
        const QString text = a.Value(QStringLiteral("--tls-handshake-timeout"));
        bool ok = false;
        const int seconds = text.toInt(&ok);
        if (!ok || seconds < 1 || seconds > 3600)
            throw EUsage{QStringLiteral("--tls-handshake-timeout takes 1 to 3600 seconds, not ") + text};
        o.TlsHandshakeTimeout = seconds;
    }
    if (a.Has(QStringLiteral("--oidc-issuer"))) {
        const QString issuer = a.Value(QStringLiteral("--oidc-issuer"));
        // Strict parsing reports a malformed address instead of repairing it. The issuer must use
        // https, since users' access tokens travel there, and must name a host, which becomes part
        // of the login name.
        const QUrl url(issuer, QUrl::StrictMode);
        if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() || url.hasQuery())
            throw EUsage{QStringLiteral("--oidc-issuer takes https://host[:port], not ") + issuer};
        o.OidcIssuer = issuer;
        o.OidcCa = a.Value(QStringLiteral("--oidc-ca"));
        // Which client's tokens log in cannot be guessed: any other client of the provider could
        // otherwise hand its users' tokens in.
        o.OidcClientId = a.Required(QStringLiteral("--oidc-client-id"));
    } else if (a.Has(QStringLiteral("--oidc-ca")) || a.Has(QStringLiteral("--oidc-client-id"))) {
        // Without an issuer these two would have no effect, and the operator would believe that
        // token logins were set up.
        throw EUsage{QStringLiteral("--oidc-ca and --oidc-client-id go with --oidc-issuer")};
    }

    // Set before the server is made, so the version is in place before the first client can
    // connect.
    zs::SetClientVersion(o.ClientVersion);
    // The server gets its own copy of the options; o is still read below for the messages, and
    // changing it from here on would not reach the server.
    zs::TZephroServer server(o);
    server.Start();
    std::unique_ptr<zs::TWebHome> webHome;
    if (web) {
        // Copied only now, when the option for it has been read; the web options were filled in
        // before that.
        web->TlsHandshakeTimeout = o.TlsHandshakeTimeout;
        webHome = std::make_unique<zs::TWebHome>(*web);
        try {
            webHome->Start();
        } catch (const zs::EServerStart &) {
            // The main server is already listening at this point, so it is stopped before the
            // error goes on to main: the command either serves both or ends.
            server.Stop();
            throw;
        }
        // Before the listening line, which tells whoever waits for the server that it is ready.
        Say(QStringLiteral("web page on %1:%2").arg(web->ListenAddress).arg(webHome->Port()));
    }
    zs::LogInfo(QStringLiteral("serving %1 (client version %2, instance %3%4)")
                    .arg(o.DatabasePath, o.ClientVersion, o.Instance,
                         o.FileStoreDir.isEmpty() ? QString() : QStringLiteral(", file store ") + o.FileStoreDir));
    // Shows the port the server reports, not the one asked for: with port 0 only this line tells
    // which free port was picked.
    Say(QStringLiteral("listening on %1:%2").arg(o.ListenAddress).arg(server.Port()));

    // The signals have been blocked since the start of main, so one that arrives while the server
    // is still starting stays pending and is read as soon as the event loop runs.
    QSocketNotifier stop(SignalFd, QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &App, [&] {
        signalfd_siginfo info{};
        // Reading takes the signal off the descriptor, which would otherwise stay readable. The
        // loop is ended even if the read fails; only the log line depends on it.
        if (::read(SignalFd, &info, sizeof info) == ssize_t(sizeof info))
            zs::LogInfo(QStringLiteral("signal %1: stopping").arg(info.ssi_signo));
        App.quit();
    });
    App.exec();
    // Runs after the event loop has ended, so the server is stopped in normal program flow and not
    // inside a signal handler.
    server.Stop();
    zs::LogInfo(QStringLiteral("stopped"));
    return cExitOk;
}

} // namespace

// Prepares the process, then picks the command by its first word and passes on what follows. The
// signal mask and the allocator settings come before QCoreApplication and before the server, so
// they hold for everything made later. It is also the one place where exceptions become messages
// and exit codes.
int main(int argc, char **argv)
{
    // The stop signals are read from a descriptor by the main loop; blocked before any thread
    // starts so that no worker catches them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // New threads inherit the mask of the thread that creates them, which is why blocking once,
    // this early, covers them all.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Writing to a connection whose peer has gone would otherwise end the whole process; with the
    // signal ignored, the write just returns an error for that connection.
    std::signal(SIGPIPE, SIG_IGN);
    // The database, its journals and the file store hold secrets and documents: whatever the
    // server makes is its owner's alone.
    ::umask(077);
    // A failure is not reported here, because only serve needs the descriptor; that command checks
    // it before it starts.
    const int signalFd = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    // A large reply (a result set of many rows) goes through buffers of tens of megabytes: packed
    // rows, the message, its envelope. Memory the kernel hands out afresh costs a page fault per
    // page on first touch, which for such a buffer takes longer than filling it. The server keeps
    // what it frees for the next reply instead: buffers up to 32 MB come from the heap rather than
    // from mappings of their own, and up to 256 MB of free heap stay with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    // The two values are 33554432 and 268435456 bytes. Setting them also switches off glibc's own
    // adjustment of these thresholds, so they stay as given while the server runs.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);

    QCoreApplication app(argc, argv);
    // Drops the program's name. Each takeFirst below removes one more word, so a command function
    // sees only its options.
    QStringList args = app.arguments().mid(1);
    try {
        if (args.isEmpty())
            throw EUsage{QStringLiteral("no command")};
        const QString command = args.takeFirst();
        if (command == QLatin1String("init"))
            return Init(args);
        if (command == QLatin1String("user")) {
            // A missing word becomes an empty string, which matches neither command and so leads
            // to the usage error below.
            const QString sub = args.isEmpty() ? QString() : args.takeFirst();
            if (sub == QLatin1String("add"))
                return UserAdd(args);
            if (sub == QLatin1String("set"))
                return UserSet(args);
            throw EUsage{QStringLiteral("the user commands are: user add, user set")};
        }
        if (command == QLatin1String("module")) {
            // The test for an empty list has to come first, as takeFirst needs an element. It also
            // removes "add" in passing, so ModuleAdd gets only its options.
            if (args.isEmpty() || args.takeFirst() != QLatin1String("add"))
                throw EUsage{QStringLiteral("the module command is: module add")};
            return ModuleAdd(args);
        }
        if (command == QLatin1String("serve")) {
            if (signalFd < 0) {
                Say(QStringLiteral("cannot watch for stop signals"));
                return cExitFailure;
            }
            return Serve(args, app, signalFd);
        }
        if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
            std::fputs(cUsage, stdout);
            return cExitOk;
        }
        throw EUsage{QStringLiteral("unknown command: ") + command};
    } catch (const EUsage &E) {
        // The reason comes first, then the whole usage text, both on standard error so that they
        // do not mix with output a script reads.
        Say(E.Text);
        std::fputs(cUsage, stderr);
        return cExitUsage;
    } catch (const Exception &E) {
        Say(E.Message);
        return cExitFailure;
    } catch (const std::exception &E) {
        // Catches what the standard library throws, such as a failed allocation, so that it too
        // ends in a message and exit code 1 rather than in an abort.
        Say(QString::fromLocal8Bit(E.what()));
        return cExitFailure;
    }
}
