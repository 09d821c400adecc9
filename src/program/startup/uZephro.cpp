#include "program/startup/uZephro.h"

#include "program/startup/HTTPListener.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroIconStrips.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/uDef.h"

#include "platform/CommandLine.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#ifndef ZEPHRO_VERSION
#error "ZEPHRO_VERSION comes from src/program/CMakeLists.txt"
#endif

QString LoginUser;
bool LoginUserB = false;
QString LoginPassword;
bool LoginPasswordB = false;
std::int32_t LockMin = 30;
bool MSG1005 = false;
QString LngZephroCode = QStringLiteral("cs");
bool PROXY = false;
QString PROXYSTR;
bool SERVER = false;
bool NOSIGN = false;
bool NOAUTOLOGIN = false;
QString ModFastLoad;
QString CoreFontName;
std::int32_t CoreFontSize = -1;
bool VERSING = false;
bool DEBUGING = false;
bool EXDEBUGING = false;
bool NOMODLOGIN = false;
bool NOMODAUTOMAT = false;
bool PARAMNOMODULUPDATE = false;
bool PARAMNOZEPHROUPDATE = false;
bool NOREADERS = false;
bool LOGTOFILE = false;
QString URLZephro;
QString NewPPI;
QString PIN;
QString QPIN;
bool TERM = false;
QString StartEngine = QStringLiteral("new");
QStringList ZephroCommandLine;

const QString ZephroName = QStringLiteral("Zephro - Informační centrum Orko");
const QString ZephroName2 = QStringLiteral("Zephro");
const QString ZephroVer = QStringLiteral(ZEPHRO_VERSION);
const QString DatumAktualizace = QStringLiteral(ZEPHRO_UPDATE_DATE);
std::int32_t LockSec = 60000;
bool LockExit = false;
std::int32_t MIDCounter = 1;
std::int32_t LoginTimeOutSec = 120;
bool ZephroLoginProgress = true;
std::int32_t DebugInfoLines = 30;
const QString xDirLang = QStringLiteral("Lang");
const QString xDirLib = QStringLiteral("Lib");
const QString xDirTemp = QStringLiteral("Temp");
const QString xDirLog = QStringLiteral("Log");
const QString xDirUpdate = QStringLiteral("Update");
const QString xDirCache = QStringLiteral("CustomCache");
const std::array<QString, 6> cSelectedDatabaseClientUID = {
    QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35"), // unknown
    QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35"), // custom
    QStringLiteral("5d2e7a10-3c4f-4b8a-9e61-2f0c7d9b4a35"), // production
    QStringLiteral("a41c6e02-7b93-4d5f-8c2a-61e9f0b3d784"), // test
    QStringLiteral("3e7b9d21-58ac-4f06-b1d4-9a2c6e8f0157"), // long-term test
    // 41 characters: the identity provider knows the development client under this id.
    QStringLiteral("6b2d04e9-1f7a-4c38-a5e2-7d91c3f0b84615273"),
};
TDateTime StartDate = Now();
TRecLMB *ActiveLMB = nullptr;
std::vector<std::int32_t> LastCursor;
std::int32_t LastCursorIdx = 0;
std::vector<TTick> LastTick;
std::int32_t LastTickIdx = 0;
QString LogFileName;
bool bKerberosOK = false;
bool bOAuth2OK = false;
bool cREADONLY = false;
bool StartZephroError = false;

namespace {

// The switches that carry secrets: their values never appear in a log and are hidden from
// other processes once read.
const QStringList SecretSwitches = {QStringLiteral("/p:"), QStringLiteral("/pin:"), QStringLiteral("/qpin:")};

// The longest first line a switch file may have. A line of switches holds a few hundred
// characters; this leaves room for long module lists while the walk over the switches, which
// takes each off the rest of the line, stays short.
constexpr qsizetype cMaxSwitchLineChars = 32 * 1024;

// The first line of a switch file: UTF-8 unless a byte-order mark says otherwise. Nothing when it
// is longer than cMaxSwitchLineChars (the file is read no further).
std::optional<QString> ReadFirstLine(QFile &F)
{
    const std::optional<QStringConverter::Encoding> Enc = QStringConverter::encodingForData(F.peek(4));
    QStringDecoder Decoder(Enc.value_or(QStringConverter::Utf8));
    QString Text;
    // A byte-order mark does not count.
    const auto Fits = [&](qsizetype Length) { return Length - (Text.startsWith(QChar(0xFEFF)) ? 1 : 0) <= cMaxSwitchLineChars; };
    qsizetype Scanned = 0;
    char Buf[4096];
    for (;;) {
        const qint64 N = F.read(Buf, sizeof Buf);
        if (N <= 0)
            break;
        Text += Decoder.decode(QByteArrayView(Buf, N));
        for (qsizetype i = Scanned; i < Text.size(); ++i)
            if (Text.at(i) == u'\r' || Text.at(i) == u'\n')
                return Fits(i) ? std::optional<QString>(Text.left(i)) : std::nullopt;
        if (!Fits(Text.size()))
            return std::nullopt;
        Scanned = Text.size();
    }
    Text += Decoder.decode(QByteArrayView());
    return Fits(Text.size()) ? std::optional<QString>(Text) : std::nullopt;
}

// A switch file may hold a password: one that is not the user's own, or that others may read or
// change, is not used (as ssh treats its keys). The rights are those of the file opened.
bool SwitchFileIsPrivate(const QFile &F)
{
    struct stat St {};
    return ::fstat(F.handle(), &St) == 0 && St.st_uid == ::geteuid() && (St.st_mode & 077) == 0;
}

// The first "/b:" argument's file: its first line, or nothing (after the message) when the file
// does not exist, cannot be read or is not private.
QString ReadSwitchFile(const QStringList &Args)
{
    for (const QString &A : Args) {
        if (!A.startsWith(QLatin1String("/b:")))
            continue;
        const QString Name = A.mid(3);
        QFile F(Name);
        // The boxes come before the start-up has set up the screen and the icons.
        if (!QFileInfo(Name).isFile() || !F.open(QIODevice::ReadOnly)) {
            SetupIconStripsForEarlyBox();
            Msg_NenalezenSouborSParametry();
            return QString();
        }
        if (!SwitchFileIsPrivate(F)) {
            SetupIconStripsForEarlyBox();
            MsgError(TrA(QStringLiteral("Soubor s parametry <b>%1</b> nepatří vám nebo ho mohou číst či měnit i jiní "
                                        "uživatelé, proto nebyl použit.<br>Nastavte mu práva jen pro vlastníka "
                                        "(chmod 600)."))
                         .arg(Name.toHtmlEscaped()));
            return QString();
        }
        std::optional<QString> Line = ReadFirstLine(F);
        if (!Line) {
            SetupIconStripsForEarlyBox();
            MsgError(TrA(QStringLiteral("Soubor s parametry <b>%1</b> má první řádek delší než %2 znaků, proto nebyl použit."))
                         .arg(Name.toHtmlEscaped())
                         .arg(cMaxSwitchLineChars));
            return QString();
        }
        if (Line->startsWith(QChar(0xFEFF)))
            Line->remove(0, 1);
        return *Line;
    }
    return QString();
}

void SetNFlags(const QString &Letters)
{
    ParamsUpdate = Letters;
    VERSING = Letters.contains(u'v');
    DEBUGING = Letters.contains(u'd');
    EXDEBUGING = Letters.contains(u'e');
    NOMODLOGIN = Letters.contains(u'o');
    NOMODAUTOMAT = Letters.contains(u'x');
    PARAMNOMODULUPDATE = Letters.contains(u'm');
    PARAMNOZEPHROUPDATE = Letters.contains(u'a');
    NOREADERS = Letters.contains(u'r');
    LOGTOFILE = Letters.contains(u'g');
    gSelectedDatabase.PreselectedPortVariant = Letters.contains(u'h') ? spvHTTP : spvAuto;
}

// Percent escapes resolved (as UTF-8); nothing else changes.
QString UrlDecode(const QString &Text)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(Text.toUtf8()));
}

} // namespace

void ParseParam(const QString &Param)
{
    const auto Begins = [&](const char *Prefix) { return Param.startsWith(QLatin1String(Prefix)); };
    // The value: the argument after its first three characters.
    const QString Value = Param.mid(3);

    if (Begins("/u:")) {
        LoginUser = Value;
        LoginUserB = true;
    } else if (Begins("/p:")) {
        LoginPassword = Value;
        LoginPasswordB = true;
    } else if (Begins("/s:")) {
        gSelectedDatabase.PreselectedDatabaseServerAddress = Value;
        gSelectedDatabase.IgnorePreSelectedDatabaseServerAddress = false;
    } else if (Begins("/l:")) {
        LockMin = StrToIntDef(Value, 30);
        if (LockMin < 1 || LockMin > 1440)
            LockMin = 30;
    } else if (Begins("/g")) {
        MSG1005 = true;
    } else if (Begins("/en")) {
        LngZephroCode = QStringLiteral("en");
    } else if (Param == u"/t") {
        gSelectedDatabase.PreselectedDatabaseType = sdZUQDTestovaci;
    } else if (Param == u"/tt") {
        gSelectedDatabase.PreselectedDatabaseType = sdZUQTDlouhodobaTestovaci;
    } else if (Param == u"/tv") {
        gSelectedDatabase.PreselectedDatabaseType = sdZUQVVyvojova;
    } else if (Begins("/y")) {
        PROXY = true;
        PROXYSTR = Value;
    } else if (Begins("/server")) {
        SERVER = true;
    } else if (Begins("/nosign")) {
        NOSIGN = true;
    } else if (Begins("/noautologin")) {
        NOAUTOLOGIN = true;
    } else if (Begins("/f:")) {
        ModFastLoad += Value + QStringLiteral("\r\n");
    } else if (Begins("/i:")) {
        const int Comma = Pos(QStringLiteral(","), Param);
        CoreFontName = Copy(Param, 4, Comma - 4);
        CoreFontSize = StrToIntDef(Copy(Param, Comma + 1, int(Param.size())), 9);
    } else if (Begins("/n:")) {
        SetNFlags(Value);
    } else if (IsZephroLink(Param)) {
        URLZephro = UrlDecode(Param);
    } else if (Begins("/ppi:")) {
        NewPPI = Param.mid(5);
    } else if (Begins("/pin:")) {
        PIN = Param.mid(5);
    } else if (Begins("/qpin:")) {
        QPIN = Param.mid(6);
    } else if (Begins("/term")) {
        TERM = true;
        NOMODLOGIN = true;
    } else if (Begins("/startbtn:")) {
        StartEngine = Param.mid(10);
    }
}

void GetParamsZephro(const QStringList &Args)
{
    ZephroCommandLine = Args;
    LoginUserB = false;
    LoginPasswordB = false;
    ParamsUpdate.clear();
    ModFastLoad.clear();
    gSelectedDatabase.PreselectedDatabaseType = sdCDBX;
    gSelectedDatabase.IgnorePreSelectedDatabaseServerAddress = true;
    gSelectedDatabase.PreselectedDatabaseServerAddress.clear();
    gSelectedDatabase.PreselectedPortVariant = spvAuto;
    DEBUGING = EXDEBUGING = NOMODLOGIN = NOMODAUTOMAT = PARAMNOMODULUPDATE = PARAMNOZEPHROUPDATE = false;
    LOGTOFILE = NOREADERS = SERVER = NOSIGN = MSG1005 = VERSING = PROXY = false;
    CoreFontName.clear();
    CoreFontSize = -1;
    URLZephro.clear();
    NewPPI.clear();
    StartEngine = QStringLiteral("new");

    // Only the first "/b:" is read; its line stands in for the first "/b:" argument, and a later
    // one finds the line used up.
    QString SwitchLine = ReadSwitchFile(Args);
    for (const QString &A : Args) {
        if (A.startsWith(QLatin1String("/b:"))) {
            while (!Trim(SwitchLine).isEmpty()) {
                QString Switch;
                GetFirstParam(SwitchLine, Switch, SwitchLine);
                ParseParam(Switch);
            }
            SwitchLine.clear();
        } else {
            ParseParam(A);
        }
    }

    TSelectedDatabase &Db = gSelectedDatabase;
    Db.SelectedDatabaseType = Db.PreselectedDatabaseType;
    Db.IgnoreSelectedDatabaseServerAddress = Db.IgnorePreSelectedDatabaseServerAddress;
    Db.SelectedDatabaseServerAddress = Db.PreselectedDatabaseServerAddress;
    Db.SelectedPortVariant = Db.PreselectedPortVariant;
}

void ForgetLoginSecrets()
{
    LoginPassword.fill(QChar(0));
    LoginPassword.clear();
    for (QString &A : ZephroCommandLine)
        for (const QString &P : SecretSwitches)
            if (A.startsWith(P) && A.size() > P.size()) {
                A.fill(QChar(0));
                A = P;
            }
    ForgetCommandLineValues(SecretSwitches);
}

void GetParamsZephro()
{
    GetParamsZephro(ParamList());
    HideCommandLineValues(SecretSwitches);
    // The browser sign-in's own switch.
    OAuth2LogInit();
}
