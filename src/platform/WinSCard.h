#pragma once
// The smart-card interface of the system: pcsc-lite, loaded at run time so that the program runs
// without it. The types follow pcsc-lite's ABI on Linux (LONG and DWORD are C longs there); they
// live in their own namespace so that they never meet the platform's 32-bit DWORD.
#include <QString>

#include <cstdint>

namespace scard {

using LONG = long;
using DWORD = unsigned long;
using SCARDCONTEXT = long;
using SCARDHANDLE = long;

struct SCARD_IO_REQUEST
{
    DWORD dwProtocol;
    DWORD cbPciLength;
};

constexpr LONG Success = 0;
constexpr LONG NoService = static_cast<LONG>(0x8010001D);
constexpr LONG NoReadersAvailable = static_cast<LONG>(0x8010002E);
constexpr LONG RemovedCard = static_cast<LONG>(0x80100069);
constexpr LONG NoSmartcard = static_cast<LONG>(0x8010000C);
constexpr LONG UnpoweredCard = static_cast<LONG>(0x80100067);
constexpr DWORD AutoAllocate = static_cast<DWORD>(-1);
constexpr DWORD ScopeUser = 0;
constexpr DWORD ShareShared = 2;
constexpr DWORD ProtocolT0 = 1;
constexpr DWORD ProtocolT1 = 2;
constexpr DWORD LeaveCard = 0;
constexpr DWORD UnpowerCard = 2;
// The card state is a bit set here: the card is ready for commands when this bit is set.
constexpr DWORD Specific = 0x0040;
constexpr DWORD Powered = 0x0010;

using TSCardEstablishContext = LONG (*)(DWORD Scope, const void *Reserved1, const void *Reserved2,
                                        SCARDCONTEXT *Context);
using TSCardReleaseContext = LONG (*)(SCARDCONTEXT Context);
using TSCardListReaders = LONG (*)(SCARDCONTEXT Context, const char *Groups, char *Readers, DWORD *ReadersLen);
using TSCardFreeMemory = LONG (*)(SCARDCONTEXT Context, const void *Memory);
using TSCardConnect = LONG (*)(SCARDCONTEXT Context, const char *Reader, DWORD ShareMode, DWORD PreferredProtocols,
                               SCARDHANDLE *Card, DWORD *ActiveProtocol);
using TSCardDisconnect = LONG (*)(SCARDHANDLE Card, DWORD Disposition);
using TSCardTransmit = LONG (*)(SCARDHANDLE Card, const SCARD_IO_REQUEST *SendPci, const unsigned char *SendBuffer,
                                DWORD SendLength, SCARD_IO_REQUEST *RecvPci, unsigned char *RecvBuffer,
                                DWORD *RecvLength);
using TSCardStatus = LONG (*)(SCARDHANDLE Card, char *ReaderNames, DWORD *ReaderLen, DWORD *State, DWORD *Protocol,
                              unsigned char *Atr, DWORD *AtrLen);

} // namespace scard

// The file name of the smart-card library that the system's loader finds.
QString SmartCardLibraryName();
// The entry-point names in the library, in this order: establish and release a context, list the
// readers, free memory, connect, disconnect, transmit, status.
const char *const *SmartCardProcNames();

// The smart-card service is the pcscd daemon, reached through its socket (the path that
// PCSCLITE_CSOCK_NAME names, else the system's). A socket in place counts as a running service,
// since the system starts the daemon on the first connection.
QString SmartCardServiceSocket();
bool SmartCardServiceRunning();
