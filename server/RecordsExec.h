#pragma once
// The server method of records-service requests: a call whose parameters carry ESPIS_SQLNAME.
// The named template is filled from the call's values and removals (RecordsRequest.h), sent to the
// records service, and the answer is read back into the call's outputs:
// - ESPIS_RESULT: 0 success; 1 the service refused (its status code, or a SOAP fault); 2 the
//   request cannot be built (unknown template, a value XML cannot carry, a malformed postal
//   service); 3 the service cannot be reached or its answer cannot be read; 4 the content of a
//   file named by ESPIS_SOUBOR_CONTENT cannot be read from the file store;
// - ESPIS_ERROR: the cause for the user (Czech), empty on success;
// - ESPIS_OPERACE_STATUS_KOD and _POPIS: the service's status (a fault's error code and message);
// - ESPIS_XML_REQUEST and ESPIS_XML_RESPONSE: the request as sent and the raw answer;
// - the template's own outputs, read from the answer on success.
// ESPIS_LOG_ERROR 1 writes a failure to the server's log as well.
#include <QByteArray>
#include <QString>

#include <functional>

class TZpParams;

namespace zs {

class IRecordsService;

// The content of a stored file by its file-store id; throws Exception with the cause.
using TRecordsContentReader = std::function<QByteArray(qint64 FileId)>;

inline constexpr int cRecordsResultOk = 0;
inline constexpr int cRecordsResultRefused = 1;
inline constexpr int cRecordsResultBadRequest = 2;
inline constexpr int cRecordsResultUnavailable = 3;
inline constexpr int cRecordsResultNoContent = 4;

bool IsRecordsRequest(const TZpParams *Params);
// Never throws for bad input or a failing service: every failure ends in the outputs.
void HandleRecordsRequest(TZpParams *Params, IRecordsService &Service, const TRecordsContentReader &ReadContent);

} // namespace zs
