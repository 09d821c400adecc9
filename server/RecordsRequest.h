#pragma once
// Fills a records-service request template from the parameters of one client request: the
// elements named by the removal parameters (ESPIS_XML_REM_...) go first, then every placeholder
// takes its parameter's value. A value is character data: the five XML entities that the client
// writes for its free texts are read back, everything else stands for itself, and the writer
// escapes it again, so no value can add markup. The one value that carries elements, the postal
// services, must be a list of PostovniSluzbaId / PostovniSluzbaText elements and is rebuilt
// element by element. An element or attribute whose parameter the request leaves out is left out,
// and so is an element that this leaves empty.
#include "platform/Exceptions.h"

#include <QString>

#include <functional>
#include <optional>

class TZpParams;

namespace zs {

struct TRecordsTemplate;

// A request that cannot be built: a value that XML cannot carry, a malformed postal service.
ZP_DECLARE_EXCEPTION(ERecordsRequest, Exception);

// The value of a parameter as the request carries it; nullopt when the request has no such
// parameter. Dates and times as xs:dateTime, integers in decimal.
using TRecordsValueSource = std::function<std::optional<QString>(const QString &Name)>;

// The values of the request's parameters (first parameter of each name, case-insensitively).
TRecordsValueSource RecordsParamValues(const TZpParams &Params);

// The request text. Params gives the removal paths; Values the placeholders' values.
QString BuildRecordsRequest(const TRecordsTemplate &Template, const TZpParams &Params, const TRecordsValueSource &Values);

// The client's escaped text back as plain text: &amp; &lt; &gt; &quot; &apos; become their
// characters, any other ampersand stays one.
QString RecordsPlainText(const QString &Value);

} // namespace zs
