// Checked against pcsc-lite's own headers, which are kept away from the rest of the platform
// (their DWORD is not ours).
#include "platform/WinSCard.h"

#include <PCSC/winscard.h>

#include <QByteArray>

#include <sys/stat.h>

#include <type_traits>

// Ties the smart-card types and constants that the platform declares for itself to those of the
// PCSC header, so that a mismatch stops the build instead of corrupting calls through run-time
// function pointers. The functions below give what such a run-time binding needs: the library's
// file name, the entry points to look up, and a check for the daemon's socket.
static_assert(std::is_same_v<::LONG, scard::LONG>);
static_assert(std::is_same_v<::DWORD, scard::DWORD>);
static_assert(std::is_same_v<::SCARDCONTEXT, scard::SCARDCONTEXT>);
static_assert(std::is_same_v<::SCARDHANDLE, scard::SCARDHANDLE>);
static_assert(sizeof(::SCARD_IO_REQUEST) == sizeof(scard::SCARD_IO_REQUEST));
static_assert(SCARD_SPECIFIC == scard::Specific);
static_assert(SCARD_POWERED == scard::Powered);
static_assert(SCARD_E_NO_SERVICE == scard::NoService);
static_assert(SCARD_W_REMOVED_CARD == scard::RemovedCard);
static_assert(SCARD_E_NO_READERS_AVAILABLE == scard::NoReadersAvailable);
static_assert(SCARD_AUTOALLOCATE == scard::AutoAllocate);
static_assert(SCARD_SHARE_SHARED == scard::ShareShared);
static_assert(SCARD_UNPOWER_CARD == scard::UnpowerCard);
static_assert((SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1) == (scard::ProtocolT0 | scard::ProtocolT1));

QString SmartCardLibraryName()
{
    return QStringLiteral("libpcsclite.so.1");
}

// The table has eight names and no terminating null, so a caller has to know the count. It is
// static, so the returned pointer stays valid.
const char *const *SmartCardProcNames()
{
    static const char *const Names[] = {"SCardEstablishContext", "SCardReleaseContext", "SCardListReaders",
                                        "SCardFreeMemory",       "SCardConnect",        "SCardDisconnect",
                                        "SCardTransmit",         "SCardStatus"};
    return Names;
}

QString SmartCardServiceSocket()
{
    // A variable that is set but empty counts as unset.
    const QByteArray Env = qgetenv("PCSCLITE_CSOCK_NAME");
    return Env.isEmpty() ? QStringLiteral("/run/pcscd/pcscd.comm") : QString::fromLocal8Bit(Env);
}

bool SmartCardServiceRunning()
{
    // No connection is made; a missing path or a plain file there gives false.
    struct stat St{};
    return ::stat(SmartCardServiceSocket().toLocal8Bit().constData(), &St) == 0 && S_ISSOCK(St.st_mode);
}
