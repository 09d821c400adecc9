#pragma once
// An Oracle TIMESTAMP, TIMESTAMP WITH TIME ZONE or TIMESTAMP WITH LOCAL TIME ZONE value: one OCI
// datetime descriptor of a connected session, converted to and from date-times, parts and text.
// It must not outlive its session's connection.
#include "package/oracle/OracleCI.h"
#include "platform/Component.h"
#include "platform/SysUtils.h"
#include "platform/Variants.h"

#include <QString>

#include <cstdint>

class IOracleAttrOwner;
class IOracleSession;

class TOracleTimestamp : public TObject, public THandledObject
{
    ZP_CLASSNAME(TOracleTimestamp)
public:
    // ADataType: 187 (TIMESTAMP), 188 (WITH TIME ZONE) or 232 (WITH LOCAL TIME ZONE). Raises
    // "Can only create TOracleTimestamp instance if Session is connected".
    TOracleTimestamp(IOracleSession *ASession, int ADataType);
    ~TOracleTimestamp() override;

    void SetValues(int16_t AYear, uint8_t AMonth, uint8_t ADay, uint8_t AHour, uint8_t AMinute, uint8_t ASecond,
                   uint32_t ANanoSeconds);
    // The zone goes to the client as "%.2d:%.2d" of the two offsets ("-05:30").
    void SetValuesTZ(int16_t AYear, uint8_t AMonth, uint8_t ADay, uint8_t AHour, uint8_t AMinute, uint8_t ASecond,
                     uint32_t ANanoSeconds, int8_t ATZHour, int8_t ATZMinute);
    void Assign(const TOracleTimestamp *Source);
    void Clear();
    // Puts another descriptor under the object (freeing an owned one); Modified is not called.
    void SetHandle(void *Handle, bool AOwner, int ADataType, bool AIsNull);
    // Tells the null indicator and the owner object about a change.
    void Modified();
    // The session went and took its handles with it (an object's companion): forget them.
    void SessionDestroyed();

    // Sets the null flag alone (a fetched or bound descriptor whose indicator changed).
    void SetIsNull(bool Value) { FIsNull = Value; }
    IOracleSession *Session() const { return FSession; }
    int DataType() const { return FDataType; }
    bool IsNull() const { return FIsNull; }
    void *Handle() const { return timestamphp; }
    // The parts are read from the descriptor on every call; a null value reads 0.
    int16_t Year();
    uint8_t Month();
    uint8_t Day();
    uint8_t Hour();
    uint8_t Minute();
    uint8_t Second();
    uint32_t NanoSeconds();
    int8_t TZHour();
    int8_t TZMinute();
    // 0 for null; setting 0 makes the value null. The zone is not applied.
    TDateTime AsDateTime();
    void SetAsDateTime(TDateTime Value);
    // Short date, long time and milliseconds ("ddddd tt.zzz"); empty for null.
    QString AsString();
    void SetAsString(const QString &Value);
    // The client's text of the value in its default format; empty for null.
    QString AsOracleString();
    void SetAsOracleString(const QString &Value);

    // Set by an object instance whose attribute this is.
    IOracleAttrOwner *Owner = nullptr;
    QString OwnerAttrName;
    int16_t *NullStruct = nullptr;

private:
    void OCICall(sword Status);
    void ReadDate();
    void ReadTime();
    void ReadZone();
    OCIDateTime *Descriptor() const { return static_cast<OCIDateTime *>(timestamphp); }
    OCIError *ErrorHandle() const { return static_cast<OCIError *>(errhp); }
    void *Env() const;

    void *timestamphp = nullptr;
    void *errhp = nullptr;
    int32_t FDataType = 187;
    bool HandleOwner = true;
    IOracleSession *FSession = nullptr;
    int16_t FYear = 0;
    uint8_t FMonth = 0, FDay = 0, FHour = 0, FMinute = 0, FSecond = 0;
    uint32_t FNanoSeconds = 0;
    int8_t FTZHour = 0, FTZMinute = 0;
    bool FIsNull = true;
};
