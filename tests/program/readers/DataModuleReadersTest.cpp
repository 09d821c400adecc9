// The reader module: its settings, the card and bar-code texts from serial devices at the end of
// pty pairs, the polls of the PC/SC reader (a private pcscd with a virtual card) and of the
// contactless reader on the manual clock, and the beeps.
#include "SerialDevice.h"
#include "fixtures/PcscdFixture.h"
#include "fixtures/PtyPair.h"
#include "fixtures/Waiting.h"
#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/Registry.h"
#include "platform/Threads.h"
#include "program/readers/DataModuleReaders.h"
#include "program/startup/SettingsStore.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace readertest;

// The main window as the module sees it.
class THost : public TReadersHost
{
public:
    void cmdAppCardRead(const QString &Id) override { Cards << Id; }
    void cmdAppBarCodeRead(const QString &Code) override { Codes << Code; }
    void ResetEventCountDown() override { ++Resets; }
    bool LockedAway() const override { return Away; }
    void StopLogException() override { ++LogStops; }
    void StartLogException() override { --LogStops; }
    TIni *PocitacIni() override { return &Ini; }
    void AddErrorLog(const QString &Text) override { Log << Text; }
    void ReaderHint(const QString &Text) override { Hints << Text; }
    QStringList Cards, Codes, Log, Hints;
    int Resets = 0;
    int LogStops = 0;
    bool Away = false;
    TIni Ini;
};

// Settings as a fresh computer has them, a private registry naming the pty devices, and beeps
// counted instead of sounded.
class ReadersFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegDir.isValid());
        SetRegistryDirectory(RegDir.path());
        ASSERT_TRUE(CardPty.Ok() && BarPty.Ok());
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Software\\Zephro\\SerialPorts"), true));
        Reg.WriteString(QStringLiteral("COM7"), CardPty.SlavePath());
        Reg.WriteString(QStringLiteral("COM8"), BarPty.SlavePath());
        Reg.CloseKey();
        PrevBeep = SetBeepHook([this](std::uint32_t F, std::uint32_t) { Beeps += F == 1000 ? 1 : F == 0 ? 0 : 100; });
        CommPortCard = QStringLiteral("7");
        CommPortBarCode = QStringLiteral("8");
        CommCardReaderType = crtOld;
        BeepCardReader = BeepBarCodeReader = false;
        UseCardReader = UseBarCodeReader = true;
        UsbSmartCardReaderName.clear();
        M = std::make_unique<TDataModuleReaders>(nullptr, &Host);
    }
    void TearDown() override
    {
        M.reset();
        SetBeepHook(PrevBeep);
        SetRegistryDirectory(QString());
    }
    // The device sends Text; the module's data event takes it once it has all arrived.
    void Deliver(TPtyPair &Pty, TVaComm *Port, const QByteArray &Text, void (TDataModuleReaders::*Event)(TObject *))
    {
        ASSERT_TRUE(Pty.Send(Text));
        ASSERT_TRUE(zptest::WaitUntil([&] { return Port->ReadBufUsed() >= Text.size(); }));
        (M.get()->*Event)(Port);
    }
    QTemporaryDir RegDir;
    TPtyPair CardPty, BarPty;
    THost Host;
    TBeepHook PrevBeep;
    int Beeps = 0;
    std::unique_ptr<TDataModuleReaders> M;
};

TEST_F(ReadersFixture, SettingsLoadWithDefaultsAndSaveUnderTheirKeys)
{
    // Nothing stored: the defaults; a kind that is not a number reads as 0.
    Host.Ini.Write(QStringLiteral("COMPORTREADERTYPE"), QStringLiteral("x"));
    M->LoadIniComPort();
    EXPECT_EQ(CommPortCard, QStringLiteral("1"));
    EXPECT_EQ(CommCardReaderType, crtUnkown);
    EXPECT_EQ(CommPortBarCode, QStringLiteral("2"));
    EXPECT_FALSE(BeepCardReader);
    EXPECT_FALSE(BeepBarCodeReader);
    EXPECT_TRUE(UseCardReader);
    EXPECT_TRUE(UseBarCodeReader);
    EXPECT_EQ(UsbSmartCardReaderName, QString());
    EXPECT_EQ(M->SL500A->VaComm(), nullptr);

    CommPortCard = QStringLiteral("7");
    CommCardReaderType = crtSL500A;
    CommPortBarCode = QStringLiteral("8");
    BeepCardReader = true;
    UseBarCodeReader = false;
    UsbSmartCardReaderName = QStringLiteral("Virtual PCD 00 00");
    M->SaveIniComPort();
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORT"), ""), QStringLiteral("7"));
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORTREADERTYPE"), 0), 2);
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORT2"), ""), QStringLiteral("8"));
    EXPECT_TRUE(Host.Ini.Read(QStringLiteral("COMPORTBEEP"), false));
    EXPECT_FALSE(Host.Ini.Read(QStringLiteral("COMPORT2USE"), true));
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("USBCARDREADER"), ""), QStringLiteral("Virtual PCD 00 00"));

    // A stored kind 2 hands the card port to the contactless reader; its poll waits for a set-up.
    UseCardReader = false;
    Host.Ini.Write(QStringLiteral("COMPORTUSE"), false);
    M->LoadIniComPort();
    EXPECT_EQ(M->SL500A->VaComm(), M->VaCommCard);
    EXPECT_FALSE(M->TimerSL500A->Enabled());
    Host.Ini.Write(QStringLiteral("COMPORTREADERTYPE"), 1);
    M->LoadIniComPort();
    EXPECT_EQ(M->SL500A->VaComm(), nullptr);
}

TEST_F(ReadersFixture, CardTextsBetweenParenthesesAreDeliveredOncePerEvent)
{
    M->InitComPort();
    ASSERT_TRUE(M->VaCommCard->Active());
    ASSERT_TRUE(M->VaCommBarCode->Active());
    EXPECT_EQ(Host.LogStops, 0);
    BeepCardReader = true;
    struct TCase
    {
        QList<QByteArray> Deliveries;
        QStringList Expected;
        int Beeps;
    } Cases[] = {
        {{"(1234)(1234)(5678)"}, {"1234", "5678"}, 3},
        {{"xx(12", "34)"}, {"1234"}, 1},
        {{"abc)"}, {"abc"}, 1},
        {{"(12", "(34)"}, {"34"}, 1},
    };
    for (const TCase &C : Cases) {
        Host.Cards.clear();
        Beeps = 0;
        const int Resets = Host.Resets;
        for (const QByteArray &D : C.Deliveries)
            Deliver(CardPty, M->VaCommCard, D, &TDataModuleReaders::VaCommCardRxChar);
        EXPECT_EQ(Host.Cards, C.Expected) << C.Deliveries.join('|').constData();
        // A double beep per id found.
        EXPECT_EQ(Beeps, 2 * C.Beeps) << C.Deliveries.join('|').constData();
        EXPECT_EQ(Host.Resets, Resets + C.Deliveries.size());
        EXPECT_EQ(CommTextCard, QString());
    }
    // The locked screen whose dialog lacks the focus keeps its count-down.
    Host.Away = true;
    const int Resets = Host.Resets;
    Deliver(CardPty, M->VaCommCard, "(99)", &TDataModuleReaders::VaCommCardRxChar);
    EXPECT_EQ(Host.Cards.constLast(), QStringLiteral("99"));
    EXPECT_EQ(Host.Resets, Resets);
}

TEST_F(ReadersFixture, EveryBarCodeOfADeliveryArrivesInOrder)
{
    M->InitComPort();
    ASSERT_TRUE(M->VaCommBarCode->Active());
    BeepBarCodeReader = true;
    struct TCase
    {
        QList<QByteArray> Deliveries;
        QStringList Expected;
    } Cases[] = {
        {{"111\r222\r"}, {"111", "222"}},
        {{"1\r22\r\n333\r4444\r\n55555\r"}, {"1", "22", "333", "4444", "55555"}},
        // A line feed right after the carriage return is dropped, also in the next delivery.
        {{"12345\r\n"}, {"12345"}},
        {{"123", "45\r", "\n678\r"}, {"12345", "678"}},
        // The text after the last carriage return waits for its end.
        {{"9\r80", "7\r"}, {"9", "807"}},
    };
    for (const TCase &C : Cases) {
        Host.Codes.clear();
        Beeps = 0;
        for (const QByteArray &D : C.Deliveries)
            Deliver(BarPty, M->VaCommBarCode, D, &TDataModuleReaders::VaCommBarCodeRxChar);
        EXPECT_EQ(Host.Codes, C.Expected) << C.Deliveries.join('|').toStdString();
        EXPECT_EQ(Beeps, 2 * C.Expected.size()) << C.Deliveries.join('|').toStdString();
        EXPECT_EQ(CommTextBarCode, QString());
    }
    EXPECT_TRUE(Host.Log.isEmpty());
}

TEST_F(ReadersFixture, ATextWithoutEndNeverPassesTheBoundAndTheNextCodeArrives)
{
    M->InitComPort();
    ASSERT_TRUE(M->VaCommBarCode->Active() && M->VaCommCard->Active());
    // A megabyte without a terminator, in the pieces the port delivers, then a code after it.
    const auto Flood = [&](TPtyPair &Pty, TVaComm *Port, void (TDataModuleReaders::*Event)(TObject *), char Fill,
                           const QByteArray &After, const QString &Text) {
        qsizetype Longest = 0;
        const QByteArray Piece(1024, Fill);
        for (int I = 0; I < 1024; ++I) {
            Deliver(Pty, Port, Piece, Event);
            Longest = std::max(Longest, Text.size());
        }
        Deliver(Pty, Port, After, Event);
        Longest = std::max(Longest, Text.size());
        return Longest;
    };
    EXPECT_LE(Flood(BarPty, M->VaCommBarCode, &TDataModuleReaders::VaCommBarCodeRxChar, 'x', "yz\r8594000\r",
                    CommTextBarCode),
              4096);
    EXPECT_EQ(Host.Codes, QStringList({"8594000"}));
    EXPECT_EQ(Host.Log.size(), 1);
    EXPECT_EQ(CommTextBarCode, QString());
    // The same for the card text, which waits for its parenthesis.
    EXPECT_LE(Flood(CardPty, M->VaCommCard, &TDataModuleReaders::VaCommCardRxChar, 'x', "z)(04A1B2)", CommTextCard),
              4096);
    EXPECT_EQ(Host.Cards, QStringList({"04A1B2"}));
    EXPECT_EQ(Host.Log.size(), 2);
    EXPECT_EQ(CommTextCard, QString());
    // Ids before and after an overlong one arrive; the overlong one does not.
    Host.Cards.clear();
    for (const QByteArray &Piece : {QByteArray("(11)("), QByteArray(2500, '7'), QByteArray(2500, '7'), QByteArray(")(22)")})
        Deliver(CardPty, M->VaCommCard, Piece, &TDataModuleReaders::VaCommCardRxChar);
    EXPECT_EQ(Host.Cards, QStringList({"11", "22"}));
    EXPECT_EQ(Host.Log.size(), 3);
}

TEST_F(ReadersFixture, TheDataEventsComeThroughTheEventLoop)
{
    M->InitComPort();
    ASSERT_TRUE(CardPty.Send("(04A1B2)"));
    ASSERT_TRUE(BarPty.Send("8594000\r"));
    ASSERT_TRUE(zptest::WaitUntil([&] { return Host.Cards.size() == 1 && Host.Codes.size() == 1; },
                                  [] { Application->ProcessMessages(); }));
    EXPECT_EQ(Host.Cards, QStringList({"04A1B2"}));
    EXPECT_EQ(Host.Codes, QStringList({"8594000"}));
    // Closed ports read nothing more and forget what they held.
    M->CloseComPort();
    EXPECT_FALSE(M->VaCommCard->Active());
    EXPECT_FALSE(M->VaCommBarCode->Active());
}

TEST_F(ReadersFixture, PortsThatAreOffOrUnnamedStayClosed)
{
    struct TCase
    {
        bool UseCard, UseBar;
        const char *Card, *Bar;
        bool CardOpen, BarOpen;
    } Cases[] = {
        {false, true, "7", "8", false, true},
        {true, false, "7", "8", true, false},
        {true, true, "", "8", false, true},
        // A port that does not exist stays closed without a message.
        {true, true, "7", "200", true, false},
    };
    for (const TCase &C : Cases) {
        M->CloseComPort();
        UseCardReader = C.UseCard;
        UseBarCodeReader = C.UseBar;
        CommPortCard = QLatin1String(C.Card);
        CommPortBarCode = QLatin1String(C.Bar);
        M->InitComPort();
        EXPECT_EQ(M->VaCommCard->Active(), C.CardOpen) << C.Card;
        EXPECT_EQ(M->VaCommBarCode->Active(), C.BarOpen) << C.Bar;
        EXPECT_FALSE(M->TimerUsbCard->Enabled());
        EXPECT_EQ(Host.LogStops, 0);
    }
}

TEST_F(ReadersFixture, TheContactlessPollDeliversAHeldCardAgainEverySeventhTick)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    CommCardReaderType = crtSL500A;
    M->InitComPort();
    ASSERT_EQ(M->SL500A->VaComm(), M->VaCommCard);
    EXPECT_TRUE(M->TimerSL500A->Enabled());
    M->TimerSL500A->SetEnabled(false);
    const QByteArray Node = Reply(Hex("0102"), Hex("00"));
    const QByteArray Card = Reply(Hex("0202"), Hex("00A1B2C3D4"));
    QStringList Expected;
    for (int Tick = 1; Tick <= 8; ++Tick) {
        TDevice Device(CardPty, Clock, {Node, Card});
        M->TimerSL500ATimer(nullptr);
        Device.Join();
        if (Tick == 1 || Tick == 8)
            Expected << QStringLiteral("A1B2C3D4");
        EXPECT_EQ(Host.Cards, Expected) << "tick " << Tick;
    }
    // The card leaves: nothing delivered, and put back it comes at once.
    {
        TDevice Device(CardPty, Clock, {QByteArray()});
        M->TimerSL500ATimer(nullptr);
    }
    {
        TDevice Device(CardPty, Clock, {Node, Card});
        M->TimerSL500ATimer(nullptr);
    }
    Expected << QStringLiteral("A1B2C3D4");
    EXPECT_EQ(Host.Cards, Expected);
}

// The PC/SC poll runs on its timer, which follows the manual clock.
class ReadersPcsc : public ReadersFixture
{
protected:
    void SetUp() override
    {
        const QString Why = TPcscdFixture::Start();
        if (!Why.isEmpty())
            GTEST_SKIP() << "no private smart-card daemon here: " << Why.toStdString();
        ReadersFixture::SetUp();
    }
    bool WaitCard(bool Present)
    {
        return zptest::WaitUntil([&] { return M->UsbSmartCard->GetCardPrepared(TPcscdFixture::ReaderName()) == Present; });
    }
};

TEST_F(ReadersPcsc, AHeldCardIsDeliveredAtTheFirstAndTheEighthTick)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    UsbSmartCardReaderName = TPcscdFixture::ReaderName();
    BeepCardReader = true;
    TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
    ASSERT_TRUE(Card.Insert());
    ASSERT_TRUE(WaitCard(true));
    M->InitComPort();
    ASSERT_TRUE(M->TimerUsbCard->Enabled());
    QStringList Expected;
    for (int Tick = 1; Tick <= 8; ++Tick) {
        Clock.Advance(250);
        if (Tick == 1 || Tick == 8)
            Expected << QStringLiteral("04A21B2C");
        EXPECT_EQ(Host.Cards, Expected) << "tick " << Tick;
    }
    EXPECT_EQ(Beeps, 4);
    // Another card comes at once.
    Card.SetAnswer(QByteArray::fromHex("0A0B0C0D9000"));
    Clock.Advance(250);
    Expected << QStringLiteral("0A0B0C0D");
    EXPECT_EQ(Host.Cards, Expected);
    // Taken away: nothing delivered, the count-down restarts; put back: delivered at once.
    Card.Remove();
    ASSERT_TRUE(WaitCard(false));
    const int Resets = Host.Resets;
    Clock.Advance(250);
    EXPECT_EQ(Host.Cards, Expected);
    EXPECT_EQ(Host.Resets, Resets + 1);
    ASSERT_TRUE(Card.Insert());
    ASSERT_TRUE(WaitCard(true));
    Clock.Advance(250);
    Expected << QStringLiteral("0A0B0C0D");
    EXPECT_EQ(Host.Cards, Expected);
    // Closing stops the poll.
    M->CloseComPort();
    EXPECT_FALSE(M->TimerUsbCard->Enabled());
    EXPECT_EQ(M->UsbSmartCard->CardReader(), QString());
}

TEST_F(ReadersPcsc, ACardLaidOnAnEmptyReaderIsRead)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    UsbSmartCardReaderName = TPcscdFixture::ReaderName();
    M->InitComPort();
    // The reader is there without a card: it is polled, and nothing is read yet.
    ASSERT_TRUE(M->TimerUsbCard->Enabled());
    Clock.Advance(250);
    EXPECT_TRUE(Host.Cards.isEmpty());
    TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
    ASSERT_TRUE(Card.Insert());
    ASSERT_TRUE(WaitCard(true));
    Clock.Advance(250);
    EXPECT_EQ(Host.Cards, QStringList({"04A21B2C"}));
    // A reader that is not attached is not polled.
    UsbSmartCardReaderName = QStringLiteral("Virtual PCD 00 07");
    M->InitComPort();
    EXPECT_FALSE(M->TimerUsbCard->Enabled());
}

TEST_F(ReadersPcsc, ACardThatLeavesDuringTheReadGivesNoIdAndOneHint)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    UsbSmartCardReaderName = TPcscdFixture::ReaderName();
    M->InitComPort();
    ASSERT_TRUE(M->TimerUsbCard->Enabled());
    // The card leaves when the read powers it up again after the preparation, or when it is asked
    // for its id.
    for (const bool AtCommand : {false, true}) {
        Host.Hints.clear();
        TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
        ASSERT_TRUE(Card.Insert());
        ASSERT_TRUE(WaitCard(true));
        if (AtCommand)
            Card.LeaveAtUidRequest();
        else
            Card.LeaveAtPowerUp(2);
        Clock.Advance(250);
        EXPECT_TRUE(Host.Cards.isEmpty()) << Host.Cards.join(u' ').toStdString();
        EXPECT_EQ(M->UsbSmartCard->LastError(), QStringLiteral("přidržte kartu u čtečky déle")) << AtCommand;
        EXPECT_EQ(Host.Hints, QStringList({"přidržte kartu u čtečky déle"})) << AtCommand;
        // The card is gone: the next ticks tell nothing more.
        ASSERT_TRUE(WaitCard(false));
        Clock.Advance(250);
        Clock.Advance(250);
        EXPECT_EQ(Host.Hints.size(), 1);
        EXPECT_TRUE(Host.Cards.isEmpty());
    }
}

TEST_F(ReadersPcsc, TheCardReaderOffStartsNoPoll)
{
    UsbSmartCardReaderName = TPcscdFixture::ReaderName();
    TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
    ASSERT_TRUE(Card.Insert());
    ASSERT_TRUE(WaitCard(true));
    UseCardReader = false;
    M->InitComPort();
    EXPECT_FALSE(M->TimerUsbCard->Enabled());
    EXPECT_FALSE(M->VaCommCard->Active());
    // An empty reader name leaves the poll off too.
    UseCardReader = true;
    UsbSmartCardReaderName.clear();
    M->InitComPort();
    EXPECT_FALSE(M->TimerUsbCard->Enabled());
}

} // namespace
