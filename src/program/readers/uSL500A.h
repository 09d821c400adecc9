#pragma once
// The contactless card reader on a serial port with a binary frame protocol: each command is a
// frame AA BB, length (16 bits, little endian), node id, command, data and an XOR check byte; the
// reader answers with a frame of the same form carrying a status byte and, for the id command,
// the chip id. The reader owns no port: it borrows the reader module's port, runs it at 19200 Bd
// with its own events while it holds it, and gives it back as it found it.
#include "platform/VaComm.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

class TRequestPacket
{
public:
    TRequestPacket() = default;
    explicit TRequestPacket(const QByteArray &AHexBytes);
    explicit TRequestPacket(const std::vector<std::uint8_t> &ABytes);
    virtual ~TRequestPacket() = default;
    TRequestPacket(const TRequestPacket &) = default;
    TRequestPacket &operator=(const TRequestPacket &) = default;

    const std::vector<std::uint8_t> &Bytes() const { return FBytes; }
    int PacketLength() const { return static_cast<int>(FBytes.size()); }
    void SetPacketLength(int Value) { FBytes.resize(static_cast<std::size_t>(std::max(Value, 0))); }
    void SetBytes(const QByteArray &ABytes) { FBytes.assign(ABytes.begin(), ABytes.end()); }
    // The bytes themselves as a byte string.
    QByteArray HexBytes() const;
    // The frame from text of hexadecimal digit pairs.
    void SetHexBytes(const QByteArray &AHex);
    bool IsValid() const { return ComputeCheckByte() == GetCheckByte(); }

    virtual void Clear() { FBytes.clear(); }
    void AddCheckByte() { FBytes.push_back(ComputeCheckByte()); }
    // 0 for a frame of fewer than 5 bytes, or one whose length field points beyond its bytes.
    std::uint8_t ComputeCheckByte() const;
    std::uint8_t GetCheckByte() const { return FBytes.empty() ? 0 : FBytes.back(); }

protected:
    std::vector<std::uint8_t> FBytes;
};

class TReplyPacket : public TRequestPacket
{
public:
    using TRequestPacket::TRequestPacket;
    // The receive buffer: cPacketMaxLength zero bytes.
    void Clear() override;
    bool Valid() const { return IsValid(); }
    bool Succes() const { return GetStatus(); }
    QByteArray ChipID() const { return GetChipID(); }
    bool GetStatus() const;
    QByteArray GetChipID() const;
};

class TSL500A_CardReader
{
public:
    TSL500A_CardReader();
    ~TSL500A_CardReader();
    TSL500A_CardReader(const TSL500A_CardReader &) = delete;
    TSL500A_CardReader &operator=(const TSL500A_CardReader &) = delete;

    TVaComm *VaComm() const { return FVaComm; }
    // Borrows the port (giving back the one held before) or, with nullptr, gives it back.
    void SetVaComm(TVaComm *AVaComm);
    int ComPort() const { return FComPortNumber; }
    void SetComPort(int Value) { FComPortNumber = Value; }
    const QString &LastError() const { return FLastError; }
    bool Active() const { return GetComPortOpen(); }
    void SetActive(bool Value);

    bool GetComPortOpen() const;
    bool Connect();
    bool CheckConnection();
    bool SendCmd(const TRequestPacket &ARequest);
    bool ReadReply(TReplyPacket &AReply);
    QString ReadChipID();
    bool ReadChipID(QString &AChipID);
    bool TestReader();

private:
    void GiveBack();
    TRequestPacket Command(const char *ACommand, const char *AData) const;

    QString FLastError;
    int FComPortNumber = 3;
    bool FComPortOpen = false;
    TVaComm *FVaComm = nullptr;
    TVaCommErrorEvent FPrevVCProcOnError;
    TVaCommRxCharEvent FPrevVCProcOnReadChar;
    int FPrevBaudRate = 9600;
    bool FPrevDirectWrite = true;
    bool FPrevActive = false;
    TRequestPacket FRequest;
    TReplyPacket FReply;
    // Set by the port's error event while the reader holds it.
    bool FPortFailed = false;
};
