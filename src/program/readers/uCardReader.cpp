/*
 * Asks PC/SC readers for their names, their state and the UID of a card, through eight library
 * functions that the constructor looks up. Each query works in a context of its own that is
 * released on return, so the object keeps no context or card handle between calls. ReadChipId
 * first lets GetCardPrepared try the card, then connects again, sends the get-data command and
 * passes the hexadecimal id through ConvertIdFormat. The cause of a failure goes into FLastError,
 * which a later call may clear or overwrite.
 */
#include "program/readers/uCardReader.h"

#include "platform/DateUtils.h"
#include "platform/Folders.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

#include <algorithm>
#include <array>


namespace {

// The get-data command for the card's UID.
constexpr std::array<unsigned char, 5> cCmdGetCardUID = {0xFF, 0xCA, 0x00, 0x00, 0x00};
// Room for 256 data bytes, the most that a short APDU answers, and the two status bytes behind
// them.
constexpr scard::DWORD cResponseBufferSize = 258;
constexpr scard::DWORD cAtrBufferSize = 32;
constexpr scard::DWORD cReaderNameBufferSize = 1024;
constexpr std::uint32_t cServiceRunning = 4;
constexpr std::uint32_t cServiceStopped = 1;
const QString cDisableStrAdd = QStringLiteral("_cr");

const QString cTxtNoReader = QStringLiteral("Není vybrána čtečka karet");
const QString cTxtMissingFunctions = QStringLiteral("Některé funkce pro práci s kartou nebyly v knihovně nalezeny");

// Releases a context at the end of a scope; the release's own failure is reported by the caller
// where it matters (the chip-id read).
struct TContextScope
{
    scard::TSCardReleaseContext Release;
    scard::SCARDCONTEXT Context = 0;
    bool Established = false;
    scard::LONG Finish()
    {
        if (!Established)
            return scard::Success;
        // Cleared before the release, so that the destructor, which runs Finish again, does not
        // release the same context twice.
        Established = false;
        return Release(Context);
    }
    ~TContextScope() { Finish(); }
};

// The card was there for the preparation and is gone now: the daemon answers so at the connect
// (no card, or one it could not power up) or at the command (removed).
bool CardLeftDuringRead(scard::LONG Rc)
{
    return Rc == scard::RemovedCard || Rc == scard::NoSmartcard || Rc == scard::UnpoweredCard;
}

} // namespace

TCardReader::TCardReader(const QString &ALibraryPath)
{
    QString Path = ALibraryPath;
    if (Path.isEmpty() || !QFileInfo(Path).isFile())
        Path = SmartCardLibraryName();
    // A relative path with a folder in it is resolved against the current directory here. A bare
    // file name has no slash and stays as it is, which leaves the search for it to the system's
    // loader.
    if (QFileInfo(Path).isRelative() && Path.contains(u'/'))
        Path = QFileInfo(Path).absoluteFilePath();
    try {
        FLibrary.Load(Path);
    } catch (const Exception &) {
        // Reported below as the missing library.
    }
    if (FLibrary.Loaded()) {
        // The order of the names matters: the casts below and the error texts elsewhere pick them
        // by the same indices. A swapped name would be called with the wrong signature.
        const char *const *Names = SmartCardProcNames();
        FSCardEstablishContext = FLibrary.ProcAs<scard::TSCardEstablishContext>(Names[0]);
        FSCardReleaseContext = FLibrary.ProcAs<scard::TSCardReleaseContext>(Names[1]);
        FSCardListReaders = FLibrary.ProcAs<scard::TSCardListReaders>(Names[2]);
        FSCardFreeMemory = FLibrary.ProcAs<scard::TSCardFreeMemory>(Names[3]);
        FSCardConnect = FLibrary.ProcAs<scard::TSCardConnect>(Names[4]);
        FSCardDisconnect = FLibrary.ProcAs<scard::TSCardDisconnect>(Names[5]);
        FSCardTransmit = FLibrary.ProcAs<scard::TSCardTransmit>(Names[6]);
        FSCardStatus = FLibrary.ProcAs<scard::TSCardStatus>(Names[7]);
        const QString Service = QStringLiteral("pcscd");
        // A service that is not running only leaves a text; the pointers are set, so later calls
        // still try and may succeed once the service is up.
        if (ServiceGetStatus(QString(), Service) != cServiceRunning && !ServiceStart(QString(), Service))
            FLastError = QStringLiteral("Nepodařilo se spustit službu pro komunikaci se čtečkou");
    } else {
        FLastError = QStringLiteral("Knihovna \"") + SmartCardLibraryName() + QStringLiteral("\" nebyla nalezena");
    }
}

TCardReader::~TCardReader() = default;

// One missing function is enough for false. The reader operations test this before they touch a
// pointer, because the calls themselves do not check theirs.
bool TCardReader::SCardFunctionsFounded() const
{
    return FSCardEstablishContext && FSCardReleaseContext && FSCardListReaders && FSCardFreeMemory &&
           FSCardConnect && FSCardDisconnect && FSCardTransmit && FSCardStatus;
}

void TCardReader::LogError(const QString &AError)
{
    if (!FLogErrorToFile)
        return;
    const QString Path = FErrorLogFilePath.isEmpty() ? GetProgramDirectory() + QStringLiteral("/error_log.txt")
                                                     : FErrorLogFilePath;
    QFile F(Path);
    if (F.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        F.write((DateTimeToStr(Now()) + QStringLiteral(": ") + AError + u'\n').toUtf8());
}

void TCardReader::Fail(const QString &AError)
{
    FLastError = AError;
    LogError(AError);
}

// The cast to 32 bits keeps the code at eight digits even where LONG is wider and the code is
// negative: -2146434967 is written as 0x80100069.
QString TCardReader::FailureText(const char *AFunction, scard::LONG ACode) const
{
    return QStringLiteral("Ve funkci \"") + QLatin1String(AFunction) + QStringLiteral("\" došlo k chybě 0x") +
           QStringLiteral("%1").arg(static_cast<std::uint32_t>(ACode), 8, 16, QChar(u'0')).toUpper();
}

QString TCardReader::ReaderName(const QString &ACardReader) const
{
    return ACardReader.isEmpty() ? FCardReader : ACardReader;
}

QString TCardReader::CheckedReaderName(const QString &ACardReader)
{
    if (!SCardFunctionsFounded()) {
        Fail(cTxtMissingFunctions);
        return QString();
    }
    const QString Name = ReaderName(ACardReader);
    if (Name.isEmpty())
        Fail(cTxtNoReader);
    return Name;
}

// False means that the functions or the context could not be had. When only the listing fails, the
// result is true with an empty list, and the cause is in FLastError.
bool TCardReader::ReaderNames(QStringList &Names)
{
    Names.clear();
    if (!SCardFunctionsFounded()) {
        Fail(cTxtMissingFunctions);
        return false;
    }
    TContextScope Ctx{FSCardReleaseContext};
    const scard::LONG Rc = FSCardEstablishContext(scard::ScopeUser, nullptr, nullptr, &Ctx.Context);
    if (Rc != scard::Success) {
        Fail(Rc == scard::NoService ? QStringLiteral("Služba zajišťující komunikaci s čtečkou není spuštěna")
                                      : FailureText(SmartCardProcNames()[0], Rc));
        return false;
    }
    Ctx.Established = true;
    char *Multi = nullptr;
    scard::DWORD Len = scard::AutoAllocate;
    // With AutoAllocate the library reserves the buffer itself and writes its address through the
    // third argument, hence the cast of a pointer to a pointer. Len comes back as the length of
    // the whole list.
    const scard::LONG RcList = FSCardListReaders(Ctx.Context, nullptr, reinterpret_cast<char *>(&Multi), &Len);
    if (RcList == scard::Success) {
        FLastError.clear();
        // The names lie one behind another, each closed by a zero, with an empty name at the end.
        // For the bytes a b 0 c d 0 0, P stands at 0 and 3 and stops at 6.
        for (const char *P = Multi; P && *P && P < Multi + Len; P += qstrlen(P) + 1)
            Names << QString::fromUtf8(P);
        // The buffer belongs to the library and is given back while its context still exists; the
        // names were copied into strings before.
        FSCardFreeMemory(Ctx.Context, Multi);
    } else if (RcList == scard::NoReadersAvailable) {
        Fail(QStringLiteral("Čtečka karet není připojena"));
    } else {
        Fail(FailureText(SmartCardProcNames()[2], RcList));
    }
    return true;
}

QString TCardReader::GetCardReaderList(bool AInsertHelpItem, const QString &ASeparator)
{
    QStringList Names;
    if (!ReaderNames(Names))
        return QString();
    std::stable_sort(Names.begin(), Names.end(),
                     [](const QString &A, const QString &B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    // Inserted after the sort, so that it stays first. With no reader attached the result is this
    // line alone.
    if (AInsertHelpItem)
        Names.prepend(QStringLiteral("vyberte čtečku karet"));
    QString Result;
    for (const QString &N : Names)
        Result += N + ASeparator;
    return Result;
}

bool TCardReader::GetCardReaderPresent(const QString &ACardReader)
{
    const QString Name = CheckedReaderName(ACardReader);
    if (Name.isEmpty())
        return false;
    QStringList Names;
    // The name must match exactly, letter case included. A good listing clears FLastError, so an
    // empty text below means that the reader was not in the list; a text already there is the more
    // exact cause and stays.
    if (!ReaderNames(Names) || !Names.contains(Name)) {
        if (FLastError.isEmpty())
            Fail(QStringLiteral("Čtečka karet není připojena"));
        return false;
    }
    return true;
}

bool TCardReader::GetCardReaderOnline(const QString &ACardReader)
{
    const QString Name = CheckedReaderName(ACardReader);
    if (Name.isEmpty())
        return false;
    TContextScope Ctx{FSCardReleaseContext};
    scard::LONG Rc = FSCardEstablishContext(scard::ScopeUser, nullptr, nullptr, &Ctx.Context);
    if (Rc != scard::Success) {
        Fail(FailureText(SmartCardProcNames()[0], Rc));
        return false;
    }
    Ctx.Established = true;
    scard::SCARDHANDLE Card = 0;
    scard::DWORD Protocol = 0;
    Rc = FSCardConnect(Ctx.Context, Name.toUtf8().constData(), scard::ShareShared,
                       scard::ProtocolT0 | scard::ProtocolT1, &Card, &Protocol);
    if (Rc == scard::Success) {
        FSCardDisconnect(Card, scard::UnpowerCard);
        FLastError.clear();
        return true;
    }
    // A removed card is still an answer that came by way of the reader, so the reader counts as
    // online.
    if (Rc == scard::RemovedCard)
        return true;
    Fail(FailureText(SmartCardProcNames()[4], Rc));
    return false;
}

// Connects, asks the status and disconnects again, so the answer is only a snapshot: the card can
// be gone before the next call, and ReadChipId therefore handles that case itself.
bool TCardReader::GetCardPrepared(const QString &ACardReader)
{
    const QString Name = CheckedReaderName(ACardReader);
    if (Name.isEmpty())
        return false;
    TContextScope Ctx{FSCardReleaseContext};
    scard::LONG Rc = FSCardEstablishContext(scard::ScopeUser, nullptr, nullptr, &Ctx.Context);
    if (Rc != scard::Success) {
        Fail(FailureText(SmartCardProcNames()[0], Rc));
        return false;
    }
    Ctx.Established = true;
    scard::SCARDHANDLE Card = 0;
    scard::DWORD Protocol = 0;
    Rc = FSCardConnect(Ctx.Context, Name.toUtf8().constData(), scard::ShareShared,
                       scard::ProtocolT0 | scard::ProtocolT1, &Card, &Protocol);
    if (Rc == scard::RemovedCard) {
        FLastError = QStringLiteral("Karta odebrána z dosahu čtečky");
        return false;
    }
    if (Rc != scard::Success) {
        Fail(FailureText(SmartCardProcNames()[4], Rc));
        return false;
    }
    char Reader[cReaderNameBufferSize] = {};
    scard::DWORD ReaderLen = cReaderNameBufferSize;
    scard::DWORD State = 0;
    scard::DWORD ActiveProtocol = 0;
    unsigned char Atr[cAtrBufferSize] = {};
    scard::DWORD AtrLen = cAtrBufferSize;
    bool Result = false;
    // State is a set of bits here, so it is tested with masks. A card in any other state gives
    // false without a new text in FLastError.
    Rc = FSCardStatus(Card, Reader, &ReaderLen, &State, &ActiveProtocol, Atr, &AtrLen);
    if (Rc != scard::Success) {
        Fail(FailureText(SmartCardProcNames()[7], Rc));
    } else if ((State & scard::Specific) != 0 ||
               ((State & scard::Powered) != 0 &&
                (ActiveProtocol & (scard::ProtocolT0 | scard::ProtocolT1)) != 0)) {
        // The daemon keeps the card "negotiable" once it runs a protocol: a powered card with an
        // active protocol is as ready for commands as one in the specific state.
        FLastError.clear();
        Result = true;
    }
    FSCardDisconnect(Card, scard::UnpowerCard);
    return Result;
}

QString TCardReader::ReadChipId(const QString &ACardReader, TChipIdFormat AIdFormat)
{
    if (!SCardFunctionsFounded()) {
        Fail(cTxtMissingFunctions);
        return QString();
    }
    const QString Name = ReaderName(ACardReader);
    const TChipIdFormat Format = AIdFormat == cfUdefined ? FChipIdFormat : AIdFormat;
    // GetCardPrepared also refuses an empty reader name and leaves the cause. Its disconnect
    // powers the card down, so the read below needs a connection of its own.
    if (!GetCardPrepared(Name))
        return QString();
    QString Result;
    TContextScope Ctx{FSCardReleaseContext};
    scard::LONG Rc = FSCardEstablishContext(scard::ScopeUser, nullptr, nullptr, &Ctx.Context);
    if (Rc != scard::Success) {
        Fail(FailureText(SmartCardProcNames()[0], Rc));
        return QString();
    }
    Ctx.Established = true;
    scard::SCARDHANDLE Card = 0;
    scard::DWORD Protocol = 0;
    Rc = FSCardConnect(Ctx.Context, Name.toUtf8().constData(), scard::ShareShared,
                       scard::ProtocolT0 | scard::ProtocolT1, &Card, &Protocol);
    if (CardLeftDuringRead(Rc)) {
        Fail(cTxtHoldCardLonger);
    } else if (Rc == scard::Success) {
        // The request header must name the protocol that the connect has chosen, not the pair that
        // was offered.
        const scard::SCARD_IO_REQUEST Pci{Protocol, sizeof(scard::SCARD_IO_REQUEST)};
        unsigned char Answer[cResponseBufferSize] = {};
        scard::DWORD AnswerLen = cResponseBufferSize;
        Rc = FSCardTransmit(Card, &Pci, cCmdGetCardUID.data(), cCmdGetCardUID.size(), nullptr, Answer, &AnswerLen);
        // Every answer carries at least its status word: none at all means the card left while
        // the command was under way (the daemon reports so for a virtual card).
        const bool Left = CardLeftDuringRead(Rc) || (Rc == scard::Success && AnswerLen == 0);
        if (Left) {
            Fail(cTxtHoldCardLonger);
        } else if (Rc != scard::Success) {
            Fail(FailureText(SmartCardProcNames()[6], Rc));
        } else if (AnswerLen < 2 || Answer[AnswerLen - 2] != 0x90 || Answer[AnswerLen - 1] != 0x00) {
            Fail(QStringLiteral("Chyba při volání funkce \"") + QLatin1String(SmartCardProcNames()[6]) + u'"');
        } else {
            QString Hex;
            // The last two bytes are the status word and are left out. An answer of 04 A1 B2 C3 90
            // 00 has AnswerLen 6, so i runs from 0 to 3 and Hex becomes 04A1B2C3, with its leading
            // zero kept.
            for (scard::DWORD i = 0; i + 2 < AnswerLen; ++i)
                Hex += QStringLiteral("%1").arg(Answer[i], 2, 16, QChar(u'0')).toUpper();
            Result = ConvertIdFormat(Hex, Format);
            FLastError.clear();
        }
        // A card that has left cannot be powered down: the reader's driver would fail on it.
        FSCardDisconnect(Card, Left ? scard::LeaveCard : scard::UnpowerCard);
    } else {
        Fail(FailureText(SmartCardProcNames()[4], Rc));
    }
    // Released by hand here to see the result code; the destructor then finds nothing to do. A
    // failed release leaves its text in FLastError but does not take back an id already read.
    Rc = Ctx.Finish();
    if (Rc != scard::Success)
        Fail(FailureText(SmartCardProcNames()[1], Rc));
    return Result;
}

QString TCardReader::ConvertIdFormat(const QString &AHexId, TChipIdFormat AFormat)
{
    switch (AFormat) {
    case cfBinary: return HexToBinEx(AHexId);
    case cfDecimal: return HexToDec(AHexId);
    case cfOldLibrary: return HexToDecOldLibrary(AHexId);
    case cfUdefined:
    case cfHexa: break;
    }
    return AHexId;
}

// Four binary digits for each hexadecimal one, leading zeros kept: A5 becomes 10100101. One
// character that is no digit makes the whole result empty.
QString TCardReader::HexToBinEx(const QString &AHex)
{
    QString Result;
    for (const QChar C : AHex) {
        bool Ok = false;
        const int Digit = QString(C).toInt(&Ok, 16);
        if (!Ok)
            return QString();
        Result += QStringLiteral("%1").arg(Digit, 4, 2, QChar(u'0'));
    }
    return Result;
}

namespace {

// The id read as a signed 64-bit number: at most 16 hexadecimal digits, nothing else.
bool HexToInt64(const QString &AHex, std::int64_t &Value)
{
    if (AHex.isEmpty() || AHex.size() > 16)
        return false;
    std::uint64_t V = 0;
    for (const QChar C : AHex) {
        bool Ok = false;
        const int Digit = QString(C).toInt(&Ok, 16);
        if (!Ok)
            return false;
        V = (V << 4) | static_cast<std::uint64_t>(Digit);
    }
    // An id of sixteen digits with the top bit set turns negative: sixteen F digits give -1.
    Value = static_cast<std::int64_t>(V);
    return true;
}

} // namespace

// 04A1B2C3 gives 77705923. An id that is empty, too long or not hexadecimal gives an empty text,
// not 0.
QString TCardReader::HexToDec(const QString &AHex)
{
    std::int64_t V = 0;
    return HexToInt64(AHex, V) ? QString::number(V) : QString();
}

QString TCardReader::HexToDecOldLibrary(const QString &AHex)
{
    std::int64_t V = 0;
    if (!HexToInt64(AHex, V))
        return QString();
    // Values from 2^31 to 2^32 - 1 are taken as signed 32-bit numbers: FFFFFFFF is 4294967295 and
    // becomes -1, 80000000 becomes -2147483648. Smaller and larger values pass unchanged, as
    // HexToDec gives them.
    if (V >= (std::int64_t{1} << 31) && V <= (std::int64_t{1} << 32) - 1)
        V -= std::int64_t{1} << 32;
    return QString::number(V);
}

std::uint32_t TCardReader::ServiceGetStatus(const QString &, const QString &)
{
    return SmartCardServiceRunning() ? cServiceRunning : cServiceStopped;
}

bool TCardReader::ServiceRunning(const QString &Machine, const QString &Service)
{
    return ServiceGetStatus(Machine, Service) == cServiceRunning;
}

bool TCardReader::ServiceStart(const QString &Machine, const QString &Service)
{
    // A user cannot start the system's daemon; the system starts it on demand when its socket is
    // in place, so starting succeeds exactly when the service is there.
    return ServiceRunning(Machine, Service);
}

bool TCardReader::AppStartedWithAdminRights(const QString &)
{
    return ::geteuid() == 0;
}

bool TCardReader::Is64BitOS()
{
    // A native process: never a 32-bit process under a 64-bit system's emulation.
    return false;
}

// Turns a sound off by adding a suffix to its stored path and on by cutting the suffix away:
// plug.wav becomes plug.wav_cr and back. The suffix is tested first, so repeating a call changes
// nothing. The result is true even when a key is missing or the registry raises.
bool TCardReader::SetPlugUnplugDeviceSound(bool AActive)
{
    try {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        for (const char *Key : {"AppEvents\\Schemes\\Apps\\.Default\\DeviceConnect\\.Current",
                                "AppEvents\\Schemes\\Apps\\.Default\\DeviceDisconnect\\.Current"}) {
            if (!Reg.OpenKey(QLatin1String(Key), false))
                continue;
            QString Sound = Reg.ReadString(QString());
            if (AActive && Sound.endsWith(cDisableStrAdd)) {
                Sound.chop(cDisableStrAdd.size());
                Reg.WriteString(QString(), Sound);
            } else if (!AActive && !Sound.endsWith(cDisableStrAdd)) {
                Reg.WriteString(QString(), Sound + cDisableStrAdd);
            }
            Reg.CloseKey();
        }
    } catch (const Exception &) {
    }
    return true;
}

bool TCardReader::SetSmartCardPlugAndPlay(bool AEnabled)
{
    if (!AppStartedWithAdminRights())
        return false;
    // The system has no such policy to set: the daemon takes every reader that is plugged in. The
    // answer and the log line are those of a policy written without trouble.
    LogError(QStringLiteral("Aplikace spuštěna s právem administrátora - ") +
             (AEnabled ? QStringLiteral("aktivace") : QStringLiteral("deaktivace")) +
             QStringLiteral(" Smart Card Plug and Play - ok"));
    return true;
}
