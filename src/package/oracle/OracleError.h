#pragma once
// The Oracle layer's exception, EOracleError, and the layer's exported settings.
#include "platform/Exceptions.h"

#include <atomic>
#include <cstdint>
#include <functional>

class IOracleSession;
class TObject;

// A failure the Oracle client reported: its message (the client's text) and error number.
class EOracleError : public Exception
{
public:
    // Reads record 1 of the error handle (OCIErrorGet). The message keeps the client's text, cut
    // to MaxOracleMessageSize bytes of UTF-8; OnOracleError is told.
    EOracleError(IOracleSession *ASession, void *ErrorHandle, TObject *AInstance);
    // A failure known without an error handle.
    EOracleError(const QString &AMessage, int AErrorCode, IOracleSession *ASession = nullptr, TObject *AInstance = nullptr);

    int ErrorCode() const { return FErrorCode; }
    TObject *Instance() const { return FInstance; }
    IOracleSession *Session() const { return FSession; }

private:
    void Notify();

    int FErrorCode = 0;
    TObject *FInstance = nullptr;
    IOracleSession *FSession = nullptr;
};

// Called for every EOracleError created; what it raises is swallowed.
using TOracleErrorEvent = std::function<void(EOracleError &Error)>;

extern int32_t MaxOracleMessageSize;      // bytes of UTF-8 kept of a client message (1023)
extern TOracleErrorEvent OnOracleError;
extern bool NoFreeXMLTYPEInstances;       // freeing an XML value failed once: no further tries
extern bool ForceDefaultVariableCharSet;  // read by variable binding and LOB creation
extern bool NoRowidFix;                   // read by variable declaration
extern int32_t InitialLong;
extern int32_t MaxLongPiece;
extern int32_t MaxLongSize;
// The outcome of the last whole-string UTF-8 conversion of the process, whichever thread made it.
extern std::atomic<bool> UTF8DecodeError;
extern std::atomic<bool> UTF8EncodeError;
