#pragma once
// The binary message of the application-server protocol: a 24-byte header, a table of
// {type, size} per item and the item bytes, all little-endian. The packer writes one, the
// reader parses one; both ends of the protocol use them.
#include "package/messaging/RudeIOMsgConst.h"
#include "platform/Component.h"
#include "platform/Sets.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class TMemoryStream;
class TStream;

enum TAMPType : std::uint8_t {
    atByte = 0,
    atInteger = 1,
    atDouble = 2,
    atBoolean = 3,
    atString = 4,
    atStream = 5,
    atWideChar = 6,
    atWideString = 7
};

enum TAMPInfoType : std::uint8_t {
    itAuthenticationInfo = 0,
    itContainsDataSetOrigin = 1,
    itUnicode = 2,
    itAllowMode1 = 3,
    itAuthenticationContinues = 4,
    itAuthenticationKerberos = 5
};
using TAMPInfo = TSet<TAMPInfoType>;

constexpr int RudeMessageHeaderSize = 24;
// The largest item count a header may declare.
constexpr std::int32_t RudeMaxMessageCount = 134217727;

struct TPackRec
{
    std::int32_t AType;
    std::int32_t ASize;
};
using TPackList = std::vector<TPackRec>;

// One argument of a message built from a list of values. Only the kinds the protocol carries
// exist: an 8-bit string (also a C string literal), a Unicode string, an integer, a Boolean, a
// double and a null-terminated wide string.
class TRudeArg
{
public:
    enum TKind { vtInteger, vtBoolean, vtExtended, vtAnsiString, vtUnicodeString, vtPWideChar };

    TRudeArg(std::int32_t V) : FKind(vtInteger), FInt(V) {}
    TRudeArg(bool V) : FKind(vtBoolean), FBool(V) {}
    TRudeArg(double V) : FKind(vtExtended), FDouble(V) {}
    TRudeArg(const QByteArray &V) : FKind(vtAnsiString), FBytes(V) {}
    TRudeArg(const char *V) : FKind(vtAnsiString), FBytes(V) {}
    TRudeArg(const QString &V) : FKind(vtUnicodeString), FText(V) {}
    TRudeArg(const char16_t *V) : FKind(vtPWideChar), FText(V ? QString::fromUtf16(V) : QString()) {}

    TKind Kind() const { return FKind; }
    std::int32_t AsInteger() const { return FInt; }
    bool AsBoolean() const { return FBool; }
    double AsDouble() const { return FDouble; }
    const QByteArray &AsBytes() const { return FBytes; }
    const QString &AsText() const { return FText; }

private:
    TKind FKind;
    std::int32_t FInt = 0;
    bool FBool = false;
    double FDouble = 0;
    QByteArray FBytes;
    QString FText;
};
using TRudeArgs = std::vector<TRudeArg>;

class TRudeMessagePacker : public TObject
{
    ZP_CLASSNAME(TRudeMessagePacker)
public:
    TRudeMessagePacker();
    ~TRudeMessagePacker() override;

    void Write(std::uint8_t Value);          // atByte
    void Write(std::int32_t Value);          // atInteger
    void Write(double Value);                // atDouble
    void Write(bool Value);                  // atBoolean
    void Write(const QByteArray &Value);     // atString
    void Write(const char *Value);           // atString (keeps literals away from bool)
    void Write(const QString &Value);        // atWideString
    void Write(const char16_t *Value);       // atWideChar (up to the terminator)
    void Write(TMemoryStream *Value);        // atStream, the whole content
    void Write(const TRudeArgs &Args);       // one item per argument, by its kind
    void Write(std::initializer_list<TRudeArg> Args) { Write(TRudeArgs(Args)); }
    // One atString item whose bytes are Parts one after the other; parts of PartFrom bytes or
    // more are kept apart as Write keeps a large item.
    void WriteParts(const std::vector<QByteArray> &Parts);

    // Records one item of the given type and size; the caller then writes its bytes.
    void DefineData(TAMPType AType, std::int32_t ASize);
    void SetToken(std::int32_t Value) { FToken = Value; }
    std::int32_t GetFlagsAsInteger() const;
    void SetFlagsAsInteger(std::int32_t Value);

    // Puts the header and the item table in front of the items. Once only.
    void AssembleForTransport();
    QByteArray PackAndPlay();
    // Before the first item: room for the header of Items items and Bytes of item bytes, so that
    // assembling moves nothing. A different count of items still assembles rightly.
    void Reserve(std::int32_t Items, qint64 Bytes);
    // Assembles and hands the message over; the packer is empty afterwards.
    QByteArray TakeMessage();
    // The same in parts whose concatenation is the message: byte items (atString) of PartFrom
    // bytes or more are parts of their own, shared with the caller's array rather than copied,
    // and the bytes between them are parts too.
    std::vector<QByteArray> TakeParts();
    void Clear();

    // 0: every item is copied into the message (TakeParts then gives one part).
    qint64 PartFrom = 0;

    TMemoryStream *MemoryStream() const { return FStream.get(); }
    const char *Data() const;

    TAMPInfo Flags;
    std::int32_t Signature = 0;
    TAMPProtocol DataProtocol = dpMode0;

    std::int32_t Token() const { return FToken; }
    std::int32_t Count() const { return FCount; }
    std::int32_t HeaderSize() const { return FHeaderSize; }

protected:
    void WriteBytes(TAMPType AType, const void *Buf, qint64 Size);
    // After assembling: the stream cut where the items kept apart go, with those items.
    std::vector<QByteArray> AssembledParts() const;

    std::unique_ptr<TMemoryStream> FStream;
    TPackList FPackList;
    std::int32_t FToken = 0;
    std::int32_t FCount = 0;
    qint64 FSize = 0;          // item bytes written so far
    qint64 FCurrentOffset = 0; // where the next item starts among the item bytes
    std::int32_t FHeaderSize = 0;
    qint64 FItemsAt = 0; // where the item bytes begin in the stream (the header's room)
    // The items kept apart: where each begins among the item bytes the stream holds, and its bytes.
    std::vector<std::pair<qint64, QByteArray>> FParts;
    qint64 FPartBytes = 0;
};

class TRudeMessageReader : public TRudeMessagePacker
{
    ZP_CLASSNAME(TRudeMessageReader)
public:
    TRudeMessageReader();
    ~TRudeMessageReader() override;

    // Takes a private copy of the message and parses it; its length must equal the header's
    // size. An empty message parses nothing.
    void StringSetup(const QByteArray &S);
    // Parses bytes the caller keeps alive; the message may be followed by other bytes, but
    // never reaches past Length.
    void Setup(const char *P, qint64 Length);
    // Parses and checks header and item table; ExpectedSize -1 skips the size comparison.
    void UpdateHeaderInfo(qint64 ExpectedSize);

    std::int32_t ReadInteger(int Index);
    bool ReadBoolean(int Index);
    QByteArray ReadString(int Index);
    // As ReadString, over the message's own bytes without a copy: valid while the reader holds
    // its message and is not set up anew.
    QByteArray ReadStringInPlace(int Index);
    QString ReadWideString(int Index);
    std::unique_ptr<TMemoryStream> ReadStream(int Index);

    void Read(int Index, double &Value);
    void Read(int Index, std::int32_t &Value);
    void Read(int Index, bool &Value);
    void Read(int Index, QByteArray &Value);
    void Read(int Index, QString &Value);
    void Read(int Index, TStream *Value); // written at the stream's position
    void Read(int Index, std::u16string &Value); // the code units of a wide item

    qint64 DataOffSet(int Index);   // among the item bytes
    const char *DataPointer(int Index);
    std::int32_t DataChunkSize(int Index);
    TAMPType DataType(int Index);
    bool NoData() const { return FMsgHeaderSize == FMsgSize; }

    QByteArray UserName();
    QByteArray Password();
    std::int32_t ComponentOrigin();

    std::int32_t Size() const { return FMsgSize; }
    std::int32_t MsgHeaderSize() const { return FMsgHeaderSize; }
    qint64 ItemsOffset() const { return FItemsOffset; }
    qint64 TableOffset() const { return FTableOffset; }

private:
    struct TItem
    {
        qint64 Offset; // among the item bytes
        std::int32_t Size;
        TAMPType Type;
    };
    void ResetHeader();
    const TItem &Item(int Index);
    const TItem &ItemAtLeast(int Index, int Bytes);

    const char *FMsg = nullptr;
    qint64 FMsgLength = 0; // bytes available at FMsg
    QByteArray FOwn;       // the private copy of StringSetup
    qint64 FItemsOffset = 0;
    qint64 FTableOffset = 0;
    std::int32_t FMsgSize = 0;
    std::int32_t FMsgHeaderSize = 0;
    std::vector<TItem> FItems; // filled only for a message that passed every check
};

// A whole client message: the items, then the Kerberos token size (flags 0 and 5), the origin
// (origin > 0, adds flag 1) and user name and password (flag 0).
QByteArray ClientMessageToString(std::int32_t Token, std::int32_t Signature, std::int32_t Origin,
                                 const TRudeArgs &Items, TAMPInfo Info, const QByteArray &UserName,
                                 const QByteArray &Password, TAMPProtocol DataProtocol = dpMode0,
                                 std::int32_t KerberosMaxToken = 0);
// A server message: no flags, origin or credentials.
QByteArray ServerMessageToString(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items,
                                 TAMPProtocol DataProtocol = dpMode0, std::int32_t KerberosMaxToken = 0);
// A server message in parts (TRudeMessagePacker::TakeParts): byte items of RudeMessagePartFrom
// bytes or more, a result set's rows, stay where they are. A few screens of rows are such an
// item already: copying the message's small items around them costs less than copying them.
inline constexpr qint64 RudeMessagePartFrom = 8 * 1024;
std::vector<QByteArray> ServerMessageToParts(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Items,
                                             TAMPProtocol DataProtocol = dpMode0);
// The same with one byte item given in parts (a result set's rows packed in pieces): the items
// Before, then Bytes joined as one item, then the items After.
std::vector<QByteArray> ServerMessageToParts(std::int32_t Token, std::int32_t Signature, const TRudeArgs &Before,
                                             const std::vector<QByteArray> &Bytes, const TRudeArgs &After,
                                             TAMPProtocol DataProtocol = dpMode0);
// The signature at offset 20; 0 for a message shorter than the header.
std::int32_t GetSignatureFromMessage(const QByteArray &Msg);
