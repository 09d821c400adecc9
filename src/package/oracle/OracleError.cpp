/*
 * Turns a failed client call into an exception that carries the client's text and number, and
 * holds the layer's process-wide settings. One constructor lets ClientMessage fetch both from an
 * error handle; the other takes them as given. Both end in Notify, which shows the finished
 * exception to OnOracleError before it reaches the caller's handlers.
 */
#include "package/oracle/OracleError.h"

#include "package/oracle/OracleCI.h"

#include <algorithm>
#include <cstring>

int32_t MaxOracleMessageSize = 1023;
TOracleErrorEvent OnOracleError;
bool NoFreeXMLTYPEInstances = false;
bool ForceDefaultVariableCharSet = true;
bool NoRowidFix = false;
int32_t InitialLong = 4096;
int32_t MaxLongPiece = 32768;
int32_t MaxLongSize = 2147483647;
std::atomic<bool> UTF8DecodeError{false};
std::atomic<bool> UTF8EncodeError{false};

namespace {

constexpr int cOracleMessageBuffer = 4000;

QString ClientMessage(void *ErrorHandle, int &Code)
{
    char Buffer[cOracleMessageBuffer + 1] = {};
    sb4 ErrCode = 0;
    // The client is told the buffer's real size, so that a long message cannot run past it.
    const sword Status = OracleCI::OCIErrorGet(ErrorHandle, 1, nullptr, &ErrCode, reinterpret_cast<OraText *>(Buffer),
                                               cOracleMessageBuffer, OCI_HTYPE_ERROR);
    if (Status != OCI_SUCCESS) {
        Code = 0;
        return QStringLiteral("Oracle error without an error record (OCIErrorGet returned %1)").arg(Status);
    }
    Code = ErrCode;
    const std::size_t Length = strnlen(Buffer, cOracleMessageBuffer);
    // A limit of 10 keeps 10 bytes of a 50-byte text. A negative limit counts as 0, since the cast
    // to std::size_t would turn it into a huge number.
    const std::size_t Kept = std::min<std::size_t>(Length, std::size_t(std::max(MaxOracleMessageSize, 0)));
    return QString::fromUtf8(Buffer, qsizetype(Kept));
}

} // namespace

EOracleError::EOracleError(IOracleSession *ASession, void *ErrorHandle, TObject *AInstance)
    : FInstance(AInstance), FSession(ASession)
{
    Message = ClientMessage(ErrorHandle, FErrorCode);
    Notify();
}

EOracleError::EOracleError(const QString &AMessage, int AErrorCode, IOracleSession *ASession, TObject *AInstance)
    : Exception(AMessage), FErrorCode(AErrorCode), FInstance(AInstance), FSession(ASession)
{
    Notify();
}

void EOracleError::Notify()
{
    if (!OnOracleError)
        return;
    // An exception leaving the hook would replace the Oracle error under construction, and the
    // caller would never see it.
    try {
        OnOracleError(*this);
    } catch (...) {
    }
}
