#pragma once
// The records service as the server reaches it: one request text in, the HTTP status and the text
// that came back out. The embedded server answers with a stand-in of its own (RecordsStandIn.h);
// a deployment with a real records service puts its transport behind the same interface.
#include <QString>

namespace zs {

struct TRecordsAnswer
{
    int HttpStatus = 200;
    QString Body;
};

class IRecordsService
{
public:
    virtual ~IRecordsService() = default;
    virtual TRecordsAnswer Call(const QString &RequestXml) = 0;
};

} // namespace zs
