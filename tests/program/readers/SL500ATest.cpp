// The contactless reader's frames, and its exchanges with a device at the end of a pty pair, on
// the manual clock that its reply waits run on.
#include "fixtures/PtyPair.h"
#include "SerialDevice.h"
#include "fixtures/Waiting.h"
#include "platform/Threads.h"
#include "program/readers/uSL500A.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace readertest;

TEST(SL500AFrames, CommandsRepliesAndCheckBytes)
{
    TRequestPacket First(QByteArray("AABB0600000001025") + "2");
    First.AddCheckByte();
    EXPECT_EQ(First.HexBytes(), Hex("AABB06000000010252 51"));
    TRequestPacket Second(QByteArray("AABB060000000202") + "04");
    Second.AddCheckByte();
    EXPECT_EQ(Second.HexBytes(), Hex("AABB060000000202 04 04"));
    EXPECT_TRUE(Second.IsValid());

    TReplyPacket R;
    R.SetBytes(Hex("AABB0A0000000202 00 A1B2C3D4"));
    R.AddCheckByte();
    EXPECT_TRUE(R.Valid());
    EXPECT_TRUE(R.Succes());
    EXPECT_EQ(R.ChipID(), QByteArray("A1B2C3D4"));

    struct TCase
    {
        const char *Bytes;
        bool Valid, Status;
        const char *Id;
    } Cases[] = {
        // A wrong check byte: neither status nor id.
        {"AABB0A0000000202 00 A1B2C3D4 00", false, false, ""},
        // Status 01.
        {"AABB0600000001 02 01 02", true, false, ""},
        // Exactly ten bytes: success without an id.
        {"AABB0600000001 02 00 03", true, true, ""},
        // A length that reaches beyond the bytes present.
        {"AABB0A00000001 02 00 03", false, false, ""},
        // Too short to carry a length.
        {"AABB06", false, false, ""},
    };
    for (const TCase &C : Cases) {
        TReplyPacket P;
        P.SetBytes(Hex(C.Bytes));
        EXPECT_EQ(P.Valid(), C.Valid) << C.Bytes;
        EXPECT_EQ(P.Succes(), C.Status) << C.Bytes;
        EXPECT_EQ(P.ChipID(), QByteArray(C.Id)) << C.Bytes;
    }
    TReplyPacket Empty;
    Empty.Clear();
    EXPECT_EQ(Empty.PacketLength(), 256);
}

class SL500APty : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Pty.Ok());
        Port.SetDeviceName(Pty.SlavePath());
    }
    TPtyPair Pty;
    TVaComm Port;
    TManualClock Clock;
    TClockGuard Guard{Clock};
    TSL500A_CardReader Reader;
};

TEST_F(SL500APty, ReadsTheChipIdInTwoExchanges)
{
    Reader.SetVaComm(&Port);
    TDevice Device(Pty, Clock, {Reply(Hex("0102"), Hex("00")), Reply(Hex("0202"), Hex("00A1B2C3D4"))});
    EXPECT_EQ(Reader.ReadChipID(), QStringLiteral("A1B2C3D4"));
    EXPECT_EQ(Reader.LastError(), QString());
    Device.Join();
    ASSERT_EQ(Device.Requests.size(), 2);
    EXPECT_EQ(Device.Requests[0], Hex("AABB0600000001025251"));
    EXPECT_EQ(Device.Requests[1], Hex("AABB0600000002020404"));
    EXPECT_TRUE(Port.Active());
    EXPECT_EQ(Port.BaudRate(), 19200);
}

TEST_F(SL500APty, FailedExchangesLeaveNoIdAndSayWhy)
{
    Reader.SetVaComm(&Port);
    {
        TDevice Device(Pty, Clock, {Reply(Hex("0102"), Hex("01"))});
        EXPECT_EQ(Reader.ReadChipID(), QString());
        EXPECT_EQ(Reader.LastError(), QStringLiteral("Nepodařilo se přečíst ID čipu karty!"));
    }
    {
        TDevice Device(Pty, Clock, {Reply(Hex("0102"), Hex("00")), Reply(Hex("0202"), Hex("02"))});
        QString Id = QStringLiteral("x");
        EXPECT_FALSE(Reader.ReadChipID(Id));
        EXPECT_EQ(Id, QString());
        EXPECT_EQ(Reader.LastError(), QStringLiteral("Nepodařilo se nastavit \"device node\"!"));
    }
    {
        // Silence: no id and no error text.
        TDevice Device(Pty, Clock, {QByteArray()});
        EXPECT_EQ(Reader.ReadChipID(), QString());
        EXPECT_EQ(Reader.LastError(), QString());
    }
    {
        // A reply whose check byte is wrong fails the test of the reader kind.
        QByteArray Bad = Reply(Hex("0102"), Hex("00"));
        Bad[Bad.size() - 1] = static_cast<char>(Bad.back() ^ 0x55);
        TDevice Device(Pty, Clock, {Bad});
        EXPECT_FALSE(Reader.TestReader());
    }
    {
        // Any valid frame tells the reader kind, whatever its status.
        TDevice Device(Pty, Clock, {Reply(Hex("0102"), Hex("01"))});
        EXPECT_TRUE(Reader.TestReader());
    }
}

TEST_F(SL500APty, WithoutAPortNothingIsSent)
{
    EXPECT_FALSE(Reader.Connect());
    EXPECT_EQ(Reader.LastError(), QStringLiteral("SYNASER není povolen!"));
    EXPECT_EQ(Reader.ReadChipID(), QString());
    EXPECT_FALSE(Reader.TestReader());
    EXPECT_FALSE(Reader.SendCmd(TRequestPacket(QByteArray("AABB"))));
    EXPECT_EQ(Reader.LastError(), QStringLiteral("SYNASER není povolen!"));
}

TEST_F(SL500APty, GivesThePortBackAsItFoundIt)
{
    int Events = 0;
    Port.SetOnRxChar([&](TObject *, int) { ++Events; });
    // Closed before: back at 9600 with its own data event, still closed.
    Reader.SetVaComm(&Port);
    EXPECT_EQ(Port.BaudRate(), 19200);
    EXPECT_FALSE(Port.OnRxChar());
    EXPECT_FALSE(Port.Active());
    Reader.SetVaComm(nullptr);
    EXPECT_EQ(Port.BaudRate(), 9600);
    EXPECT_TRUE(Port.OnRxChar());
    EXPECT_FALSE(Port.Active());
    // Open before, at another rate: reopened at that rate.
    Port.SetBaudRate(4800);
    Port.Open();
    Reader.SetVaComm(&Port);
    EXPECT_TRUE(Port.Active());
    EXPECT_EQ(Port.BaudRate(), 19200);
    Reader.SetVaComm(nullptr);
    EXPECT_TRUE(Port.Active());
    EXPECT_EQ(Port.BaudRate(), 4800);
    EXPECT_EQ(Reader.VaComm(), nullptr);
    EXPECT_EQ(Events, 0);
}

TEST(SerialPortNames, ComNumbersNameDevices)
{
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM1")), QStringLiteral("/dev/ttyS0"));
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM12")), QStringLiteral("/dev/ttyS11"));
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("/dev/ttyUSB0")), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM")), QString());
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM0")), QString());
    TVaComm Missing;
    Missing.SetDeviceName(QStringLiteral("COM0"));
    EXPECT_THROW(Missing.Open(), EVaCommError);
    EXPECT_FALSE(Missing.Active());
}

} // namespace
