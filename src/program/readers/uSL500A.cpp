/*
 * Reads card ids from a serial reader on a borrowed TVaComm port. SetVaComm takes the port over
 * with its own baud rate and handlers, and GiveBack restores what was found. ReadChipID then runs
 * two exchanges, each of which builds a frame in Command, writes it in SendCmd and collects the
 * answer in ReadReply. These steps share the port, both packets, the error text and the failure
 * flag, so one exchange must end before the next begins.
 */
#include "program/readers/uSL500A.h"

#include "platform/Threads.h"


namespace {

const char cPacketHead[] = "AABB";
const char cNodeID_BroadCast[] = "0000";
const char cCMD_SetDeviceNodeNumber[] = "0102";
const char cCMD_MiFareAnticollision[] = "0202";
constexpr int cPacketMaxLength = 256;
constexpr std::uint32_t cPacketReadMsTimeout = 100;
constexpr std::uint8_t cStatusOk = 0;
const QString cTxtNoPort = QStringLiteral("SYNASER není povolen!");

} // namespace

TRequestPacket::TRequestPacket(const QByteArray &AHexBytes)
{
    SetHexBytes(AHexBytes);
}

TRequestPacket::TRequestPacket(const std::vector<std::uint8_t> &ABytes) : FBytes(ABytes)
{
}

// The raw bytes of the frame, not their hexadecimal text; SendCmd writes them to the port as they
// are.
QByteArray TRequestPacket::HexBytes() const
{
    return QByteArray(reinterpret_cast<const char *>(FBytes.data()), static_cast<qsizetype>(FBytes.size()));
}

// Two digits make one byte, so AABB gives AA and BB; an odd last digit is dropped, and a pair that
// is not hexadecimal becomes 0.
void TRequestPacket::SetHexBytes(const QByteArray &AHex)
{
    FBytes.assign(static_cast<std::size_t>(AHex.size() / 2), 0);
    for (std::size_t i = 0; i < FBytes.size(); ++i)
        FBytes[i] = static_cast<std::uint8_t>(AHex.mid(static_cast<qsizetype>(2 * i), 2).toUInt(nullptr, 16));
}

std::uint8_t TRequestPacket::ComputeCheckByte() const
{
    if (FBytes.size() < 5)
        return 0;
    // The length has its low byte first and counts from index 4 up to and including the check
    // byte. In AA BB 06 00 00 00 01 02 52 it is 6, so the loop below takes the indices 4 to 8 and
    // gives 51.
    const std::size_t L = FBytes[2] | (std::size_t{FBytes[3]} << 8);
    // The check covers the bytes 4 .. 2 + L; a length that reaches beyond the frame gives a
    // value that the last byte never matches (the frame is not valid).
    if (L < 1 || 2 + L > FBytes.size() - 1)
        return static_cast<std::uint8_t>(~GetCheckByte());
    std::uint8_t X = 0;
    for (std::size_t i = 4; i <= 2 + L; ++i)
        X ^= FBytes[i];
    return X;
}

void TReplyPacket::Clear()
{
    FBytes.assign(cPacketMaxLength, 0);
}

bool TReplyPacket::GetStatus() const
{
    return IsValid() && FBytes.size() >= 9 && FBytes[8] == cStatusOk;
}

QByteArray TReplyPacket::GetChipID() const
{
    if (!GetStatus() || FBytes.size() <= 9)
        return QByteArray();
    QByteArray Id;
    // The id lies between the status at index 8 and the check byte at the end: a reply of 14 bytes
    // gives the indices 9 to 12 and so eight digits.
    for (std::size_t i = 9; i + 1 < FBytes.size(); ++i)
        Id += QByteArray::number(FBytes[i], 16).rightJustified(2, '0').toUpper();
    return Id;
}

TSL500A_CardReader::TSL500A_CardReader() = default;

TSL500A_CardReader::~TSL500A_CardReader()
{
    try {
        GiveBack();
    } catch (...) {
        // The port's own troubles do not stop the reader's end.
    }
}

void TSL500A_CardReader::GiveBack()
{
    if (!FVaComm)
        return;
    TVaComm *Port = FVaComm;
    FVaComm = nullptr;
    if (Port->Active())
        Port->Close();
    Port->SetBaudRate(FPrevBaudRate);
    Port->SetOnRxChar(FPrevVCProcOnReadChar);
    Port->SetOnError(FPrevVCProcOnError);
    Port->SetDirectWrite(FPrevDirectWrite);
    FPrevVCProcOnReadChar = nullptr;
    FPrevVCProcOnError = nullptr;
    if (FPrevActive)
        Port->Open();
}

void TSL500A_CardReader::SetVaComm(TVaComm *AVaComm)
{
    if (AVaComm == FVaComm)
        return;
    GiveBack();
    if (!AVaComm)
        return;
    FPrevActive = AVaComm->Active();
    if (FPrevActive)
        AVaComm->Close();
    FPrevBaudRate = AVaComm->BaudRate();
    AVaComm->SetBaudRate(19200);
    FPrevVCProcOnReadChar = AVaComm->OnRxChar();
    AVaComm->SetOnRxChar(nullptr);
    FPrevVCProcOnError = AVaComm->OnError();
    // The handler holds this object, so it must be taken off the port before the object ends; the
    // destructor does that through GiveBack.
    AVaComm->SetOnError([this](TObject *, int Errors) {
        FPortFailed = true;
        FLastError = QStringLiteral("VaComm error %1").arg(Errors);
    });
    FPrevDirectWrite = AVaComm->DirectWrite();
    AVaComm->SetDirectWrite(true);
    // Set before the port is opened: should Open raise, GiveBack can still restore the old
    // settings.
    FVaComm = AVaComm;
    if (FPrevActive)
        AVaComm->Open();
}

bool TSL500A_CardReader::GetComPortOpen() const
{
    return FVaComm ? FVaComm->Active() : FComPortOpen;
}

bool TSL500A_CardReader::Connect()
{
    FLastError.clear();
    if (!FVaComm) {
        FLastError = cTxtNoPort;
        FComPortOpen = false;
        return false;
    }
    try {
        FVaComm->Close();
        FVaComm->Open();
    } catch (const Exception &) {
        // A missing or busy port stays closed; the caller sees it closed.
    }
    return FVaComm->Active();
}

bool TSL500A_CardReader::CheckConnection()
{
    if (!GetComPortOpen())
        return Connect();
    return FVaComm && FVaComm->Active();
}

void TSL500A_CardReader::SetActive(bool Value)
{
    if (Value == GetComPortOpen())
        return;
    if (Value)
        Connect();
    else if (FVaComm)
        FVaComm->Close();
}

bool TSL500A_CardReader::SendCmd(const TRequestPacket &ARequest)
{
    if (!FVaComm) {
        FLastError = cTxtNoPort;
        return false;
    }
    FLastError.clear();
    // Reset before the write, since the port's error handler may set it meanwhile. The purge drops
    // late bytes of an earlier reply, which ReadReply would otherwise take for this one.
    FPortFailed = false;
    FVaComm->PurgeRead();
    return FVaComm->WriteBuf(ARequest.HexBytes()) && !FPortFailed;
}

bool TSL500A_CardReader::ReadReply(TReplyPacket &AReply)
{
    AReply.Clear();
    if (!FVaComm) {
        FLastError = cTxtNoPort;
        return false;
    }
    // One fixed wait and one read: the rest of an answer that is not complete by then is not
    // waited for.
    Sleep(cPacketReadMsTimeout);
    const QByteArray Got = FVaComm->ReadText().left(cPacketMaxLength);
    AReply.SetBytes(Got);
    if (Got.isEmpty())
        return false;
    FLastError.clear();
    return true;
}

TRequestPacket TSL500A_CardReader::Command(const char *ACommand, const char *AData) const
{
    // The length 0600 is fixed at two node bytes, two command bytes, one data byte and the check
    // byte, so AData must be exactly two digits.
    TRequestPacket P(QByteArray(cPacketHead) + "0600" + cNodeID_BroadCast + ACommand + AData);
    P.AddCheckByte();
    return P;
}

QString TSL500A_CardReader::ReadChipID()
{
    FLastError.clear();
    if (!GetComPortOpen() || !CheckConnection())
        Connect();
    if (!GetComPortOpen())
        return QString();
    FRequest = Command(cCMD_SetDeviceNodeNumber, "52");
    if (!SendCmd(FRequest) || !ReadReply(FReply))
        return QString();
    if (!FReply.GetStatus()) {
        FLastError = QStringLiteral("Nepodařilo se přečíst ID čipu karty!");
        return QString();
    }
    FRequest = Command(cCMD_MiFareAnticollision, "04");
    if (!SendCmd(FRequest) || !ReadReply(FReply))
        return QString();
    if (!FReply.GetStatus()) {
        FLastError = QStringLiteral("Nepodařilo se nastavit \"device node\"!");
        return QString();
    }
    return QString::fromLatin1(FReply.GetChipID()).toUpper();
}

bool TSL500A_CardReader::ReadChipID(QString &AChipID)
{
    AChipID = ReadChipID();
    return !AChipID.isEmpty();
}

bool TSL500A_CardReader::TestReader()
{
    FLastError.clear();
    if (!GetComPortOpen() || !CheckConnection())
        Connect();
    if (!GetComPortOpen())
        return false;
    FRequest = Command(cCMD_SetDeviceNodeNumber, "52");
    if (!SendCmd(FRequest) || !ReadReply(FReply))
        return false;
    // A valid reply is enough here; its status is not asked for, unlike in ReadChipID.
    return FReply.Valid();
}
