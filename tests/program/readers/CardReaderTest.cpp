// The PC/SC card reader against a private pcscd with the virtual reader driver and a virtual card,
// and without the smart-card library.
#include "fixtures/PcscdFixture.h"
#include "fixtures/Waiting.h"
#include "program/readers/uCardReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString cMissing = QStringLiteral("Některé funkce pro práci s kartou nebyly v knihovně nalezeny");

TEST(CardReaderFormats, IdsConvertAsTheFormatSays)
{
    struct TCase
    {
        const char *Hex;
        TChipIdFormat Format;
        const char *Expected;
    } Cases[] = {
        {"04A21B2C", cfHexa, "04A21B2C"},
        {"04A21B2C", cfUdefined, "04A21B2C"},
        {"04A21B2C", cfBinary, "00000100101000100001101100101100"},
        {"04A21B2C", cfDecimal, "77732652"},
        {"04A21B2C", cfOldLibrary, "77732652"},
        {"F0000000", cfDecimal, "4026531840"},
        {"F0000000", cfOldLibrary, "-268435456"},
        {"FFFFFFFF", cfOldLibrary, "-1"},
        {"7FFFFFFF", cfOldLibrary, "2147483647"},
        {"100000000", cfDecimal, "4294967296"},
        {"100000000", cfOldLibrary, "4294967296"},
        {"FFFFFFFFFFFFFFFF", cfDecimal, "-1"},
        // Too long for 64 bits, or not hexadecimal: no id at all.
        {"10000000000000000", cfDecimal, ""},
        {"04G2", cfDecimal, ""},
        {"04G2", cfBinary, ""},
        {"", cfDecimal, ""},
        {"", cfHexa, ""},
    };
    for (const TCase &C : Cases)
        EXPECT_EQ(TCardReader::ConvertIdFormat(QLatin1String(C.Hex), C.Format), QLatin1String(C.Expected))
            << C.Hex << " format " << int(C.Format);
}

TEST(CardReaderNoLibrary, EveryOperationSaysTheFunctionsAreMissing)
{
    // A file that does not load, and a library that loads but has none of the functions.
    QTemporaryDir Dir;
    const QString Fake = Dir.filePath(QStringLiteral("libnotpcsc.so"));
    QFile F(Fake);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("not a library");
    F.close();
    TCardReader NotLoaded(Fake);
    EXPECT_EQ(NotLoaded.LastError(), QStringLiteral("Knihovna \"libpcsclite.so.1\" nebyla nalezena"));
    TCardReader Other(QStringLiteral("/usr/lib/x86_64-linux-gnu/libz.so.1"));
    for (TCardReader *R : {&NotLoaded, &Other}) {
        EXPECT_FALSE(R->SCardFunctionsFounded());
        EXPECT_EQ(R->GetCardReaderList(true), QString());
        EXPECT_EQ(R->LastError(), cMissing);
        R->SetCardReader(QStringLiteral("Virtual PCD 00 00"));
        EXPECT_FALSE(R->GetCardReaderOnline());
        EXPECT_EQ(R->ReadChipId(), QString());
        EXPECT_EQ(R->LastError(), cMissing);
        EXPECT_FALSE(R->GetCardPrepared());
    }
}

// The daemon and its virtual reader; each test starts with no card in the reader.
class CardReaderPcsc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString Why = TPcscdFixture::Start();
        if (!Why.isEmpty())
            GTEST_SKIP() << "no private smart-card daemon here: " << Why.toStdString();
        Reader = std::make_unique<TCardReader>();
        Reader->SetCardReader(TPcscdFixture::ReaderName());
    }
    // The daemon polls its readers: wait until it sees the card come or go.
    bool WaitOnline(bool Present)
    {
        return zptest::WaitUntil([&] { return Reader->GetCardPrepared() == Present; });
    }
    std::unique_ptr<TCardReader> Reader;
};

TEST_F(CardReaderPcsc, ListsTheVirtualReadersSortedWithTheHelpItemFirst)
{
    EXPECT_EQ(Reader->LastError(), QString());
    EXPECT_EQ(Reader->GetCardReaderList(true),
              QStringLiteral("vyberte čtečku karet\r\nVirtual PCD 00 00\r\nVirtual PCD 00 01\r\n"));
    EXPECT_EQ(Reader->GetCardReaderList(false, QStringLiteral("|")), QStringLiteral("Virtual PCD 00 00|Virtual PCD 00 01|"));
    EXPECT_EQ(Reader->LastError(), QString());
}

TEST_F(CardReaderPcsc, ReadsTheUidOfTheCardOnTheReaderInEachFormat)
{
    // Without a card the reader is not online and nothing is read.
    EXPECT_FALSE(Reader->GetCardReaderOnline());
    EXPECT_TRUE(Reader->LastError().startsWith(QStringLiteral("Ve funkci \"SCardConnect\" došlo k chybě 0x8010")))
        << Reader->LastError().toStdString();
    EXPECT_EQ(Reader->ReadChipId(), QString());

    TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
    ASSERT_TRUE(Card.Insert());
    ASSERT_TRUE(WaitOnline(true)) << Reader->LastError().toStdString();
    EXPECT_TRUE(Reader->GetCardReaderOnline());
    EXPECT_EQ(Reader->ReadChipId(), QStringLiteral("04A21B2C"));
    EXPECT_EQ(Reader->LastError(), QString());
    EXPECT_EQ(Reader->ReadChipId(QString(), cfBinary), QStringLiteral("00000100101000100001101100101100"));
    EXPECT_EQ(Reader->ReadChipId(QString(), cfDecimal), QStringLiteral("77732652"));
    Reader->SetChipIdFormat(cfDecimal);
    EXPECT_EQ(Reader->ReadChipId(TPcscdFixture::ReaderName()), QStringLiteral("77732652"));
    // The other reader of the driver holds no card.
    EXPECT_EQ(Reader->ReadChipId(QStringLiteral("Virtual PCD 00 01")), QString());

    Card.Remove();
    ASSERT_TRUE(WaitOnline(false));
    EXPECT_EQ(Reader->ReadChipId(), QString());
    EXPECT_FALSE(Reader->GetCardReaderOnline());
}

TEST_F(CardReaderPcsc, AnswersOtherThanSuccessGiveNoId)
{
    TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
    ASSERT_TRUE(Card.Insert());
    ASSERT_TRUE(WaitOnline(true));
    // Exactly 90 00: an empty id without an error.
    Card.SetAnswer(QByteArray::fromHex("9000"));
    EXPECT_EQ(Reader->ReadChipId(), QString());
    EXPECT_EQ(Reader->LastError(), QString());
    // A card that does not know the command.
    Card.SetAnswer(QByteArray::fromHex("6A81"));
    EXPECT_EQ(Reader->ReadChipId(), QString());
    EXPECT_EQ(Reader->LastError(), QStringLiteral("Chyba při volání funkce \"SCardTransmit\""));
    EXPECT_GE(Card.UidRequests(), 2);
}

TEST_F(CardReaderPcsc, ACardThatLeavesDuringTheReadIsAFailedRead)
{
    // The preparation powers the card up and, done, down again; the read powers it up anew. The
    // card leaves at that second power-up, or when it is asked for its id.
    for (const bool AtCommand : {false, true}) {
        TVirtualCard Card(QByteArray::fromHex("04A21B2C"));
        ASSERT_TRUE(Card.Insert());
        ASSERT_TRUE(WaitOnline(true)) << AtCommand;
        const int Before = Card.PowerUps();
        ASSERT_EQ(Reader->ReadChipId(), QStringLiteral("04A21B2C"));
        ASSERT_EQ(Card.PowerUps() - Before, 2);
        if (AtCommand)
            Card.LeaveAtUidRequest();
        else
            Card.LeaveAtPowerUp(2);
        EXPECT_EQ(Reader->ReadChipId(), QString()) << AtCommand;
        EXPECT_EQ(Reader->LastError(), QStringLiteral("přidržte kartu u čtečky déle")) << AtCommand;
        // Gone before the preparation's connect: the preparation's own failure.
        ASSERT_TRUE(WaitOnline(false));
        EXPECT_EQ(Reader->ReadChipId(), QString());
        EXPECT_TRUE(Reader->LastError().startsWith(QStringLiteral("Ve funkci \"SCardConnect\"")));
    }
    // A reader is present with or without a card; one the daemon does not know is not.
    EXPECT_TRUE(Reader->GetCardReaderPresent());
    EXPECT_FALSE(Reader->GetCardReaderOnline());
    EXPECT_FALSE(Reader->GetCardReaderPresent(QStringLiteral("Virtual PCD 00 07")));
    EXPECT_EQ(Reader->LastError(), QStringLiteral("Čtečka karet není připojena"));
}

TEST_F(CardReaderPcsc, NoReaderNameIsAFailure)
{
    Reader->SetCardReader(QString());
    EXPECT_FALSE(Reader->GetCardReaderOnline());
    EXPECT_EQ(Reader->LastError(), QStringLiteral("Není vybrána čtečka karet"));
    EXPECT_EQ(Reader->ReadChipId(), QString());
}

TEST(CardReaderSystem, DeviceSoundsWithoutTheirKeysAndThePolicyAnswerAsDone)
{
    TCardReader R;
    EXPECT_TRUE(R.SetPlugUnplugDeviceSound(false));
    EXPECT_TRUE(R.SetPlugUnplugDeviceSound(true));
    EXPECT_EQ(R.SetSmartCardPlugAndPlay(false), TCardReader::AppStartedWithAdminRights());
    EXPECT_FALSE(TCardReader::Is64BitOS());
}

} // namespace
