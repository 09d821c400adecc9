/*
 * Drives CreateBarCode, which turns a text into a QR, interleaved 2 of 5 or Code 128 symbol and
 * paints it on a QImage, and the identity-card functions that compose the text first. Painted
 * pixels are compared with the module matrices that the encoders return for the same text, or the
 * image is handed to zbar to be read back. Further tests cover sizes, rotation, offsets and
 * clipping, and the rule that a failed call leaves the image as it was. The card hosts are a
 * setting shared by the whole process, so tests that change them run in a fixture that puts the
 * old ones back.
 */
#include "package/foundation/ZpBarCodes.h"

#include "package/foundation/ZpBarCode2of5Interleaved.h"
#include "package/foundation/ZpBarCodeQR.h"

#include "ZpBarCodeDecode.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Restores the identity-card hosts that a test changes.
class ZpBarCodeIdentCard : public ::testing::Test
{
protected:
    void SetUp() override { FSaved = GetIdentCardBarCodeHosts(); }
    // Runs even when a fatal assertion ends the test body early, so changed hosts do not leak into
    // later tests.
    void TearDown() override { SetIdentCardBarCodeHosts(FSaved); }

private:
    // Held by value, so it is not affected when the test installs other hosts.
    TIdentCardBarCodeHosts FSaved;
};

} // namespace

TEST(ZpBarCodePaint, BitmapSizes)
{
    struct Case
    {
        TZpBarCodeType Type;
        const char *Text;
        bool Vertical;
        int Pixels;
        QSize Size;
    };
    // Sizes are modules times pixels per module. A version 2 symbol gives 33 * 3 = 99; "123" gives
    // 65 * 2 = 130 by 70 * 2 = 140, and a vertical symbol swaps the two sides. Zero pixels per
    // module gives a null image.
    const Case cases[] = {
        {zbcQR, "ZEPHRO", false, 2, {58, 58}},          // version 1 with its quiet zone: 29 modules
        {zbcQR, "ZEPHRO", true, 2, {58, 58}},
        {zbcQR, "0123456789ABCDEFGHIJKLMNOP", false, 3, {99, 99}}, // version 2
        {zbc2of5I, "123", false, 2, {130, 140}},        // 65 modules, 70 tall
        {zbc2of5I, "123", true, 2, {140, 130}},         // bars horizontal
        {zbcCode128, "", true, 2, {140, 2 * 55}},     // start, check 1 and stop
        {zbcCode128, "card12345", false, 1, {10 + 11 * 11 + 13 + 10, 70}},
        {zbcQR, "ZEPHRO", false, 0, {0, 0}},
    };
    for (const Case &c : cases) {
        // Begins with a small image of another size, so the test sees that it is really replaced,
        // also by a null one.
        QImage bitmap(3, 3, QImage::Format_ARGB32_Premultiplied);
        CreateBarCode(QLatin1String(c.Text), c.Type, bitmap, c.Vertical, true, 0, 0, c.Pixels);
        EXPECT_EQ(bitmap.size(), c.Size) << c.Text << " vertical " << c.Vertical;
        // A null image has no valid format to compare.
        if (!bitmap.isNull()) {
            EXPECT_EQ(bitmap.format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
}

TEST(ZpBarCodePaint, RenderedSymbolsDecode)
{
    struct Case
    {
        TZpBarCodeType Type;
        const char *Text;
        const char *Decoded;
    };
    // Interleaved 2 of 5 codes its digits in pairs, so "123" comes back with a leading zero. The
    // QR case is read back in capitals, while Code 128 keeps lower case.
    const Case cases[] = {
        {zbcQR, "http://id.example.org/p/42", "HTTP://ID.EXAMPLE.ORG/P/42"},
        {zbcQR, "", ""},
        {zbc2of5I, "123", "0123"},
        {zbc2of5I, "20261213", "20261213"},
        {zbcCode128, "card12345", "card12345"},
        {zbcCode128, "A12B", "A12B"},
    };
    for (const Case &c : cases)
        for (bool vertical : {false, true}) {
            QImage bitmap;
            CreateBarCode(QLatin1String(c.Text), c.Type, bitmap, vertical, true, 0, 0, 3);
            // The option lowers the shortest interleaved 2 of 5 text that zbar reports to two
            // digits; by default it would ignore one as short as "0123".
            EXPECT_EQ(DecodeWithZbar(bitmap, {QStringLiteral("-Si25.min-length=2")}), QLatin1String(c.Decoded))
                << c.Text << " vertical " << vertical;
        }
}

TEST(ZpBarCodePaint, ModulesColoursAndOrientation)
{
    TArrOfArrOfBoolean bitFree, bitData;
    int lineMul = 0;
    CreateBarCodeQR(QStringLiteral("ZEPHRO"), lineMul, bitFree, bitData, qeL, 0);
    QImage bitmap;
    CreateBarCode(QStringLiteral("ZEPHRO"), zbcQR, bitmap, false, true, 0, 0, 2);
    // Two opposite corners of the 2 x 2 pixel block are sampled for each module. pixel() takes x
    // first, so the matrix column j comes before the row i.
    for (int i = 0; i < 29; ++i)
        for (int j = 0; j < 29; ++j) {
            const QRgb expected = bitData[i][j] ? cBarCodeDarkModule : cBarCodeLightModule;
            ASSERT_EQ(bitmap.pixel(2 * j, 2 * i), expected);
            ASSERT_EQ(bitmap.pixel(2 * j + 1, 2 * i + 1), expected);
        }
    // Turned a quarter clockwise: the first row becomes the rightmost column.
    CreateBarCode(QStringLiteral("ZEPHRO"), zbcQR, bitmap, true, true, 0, 0, 2);
    // Row i, column j of the matrix lands at x = 28 - i, y = j, so row 0 starts at pixel column
    // 56.
    for (int i = 0; i < 29; ++i)
        for (int j = 0; j < 29; ++j)
            ASSERT_EQ(bitmap.pixel(2 * (28 - i), 2 * j), bitData[i][j] ? cBarCodeDarkModule : cBarCodeLightModule);

    // A linear symbol turned: one pixel row a module, the bars running across.
    CreateBarCode2of5Interleaved(QStringLiteral("12"), lineMul, bitFree, bitData);
    CreateBarCode(QStringLiteral("12"), zbc2of5I, bitmap, true, true, 0, 0, 1);
    // A linear matrix is read as a single row of modules and painted 70 modules tall. Turned, that
    // height becomes the width, and the 47 modules of "12" run down the image.
    ASSERT_EQ(bitmap.size(), QSize(70, 47));
    for (int j = 0; j < 47; ++j)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(bitmap.pixel(x, j), bitData[0][j] ? cBarCodeDarkModule : cBarCodeLightModule);
}

TEST(ZpBarCodePaint, OffsetsAndUncoveredPixels)
{
    TArrOfArrOfBoolean bitFree, bitData;
    int lineMul = 0;
    CreateBarCodeQR(QStringLiteral("ZEPHRO"), lineMul, bitFree, bitData, qeL, 0);
    // Gives the expected colour of a module. It refers to bitData, which must stay unchanged for
    // the rest of the test.
    auto module = [&](int i, int j) { return bitData[i][j] ? cBarCodeDarkModule : cBarCodeLightModule; };

    // X is not added to the size: a red strip on the left, the last columns cut off.
    QImage bitmap;
    CreateBarCode(QStringLiteral("ZEPHRO"), zbcQR, bitmap, false, true, 5, 0, 2);
    ASSERT_EQ(bitmap.size(), QSize(58, 58));
    // With X = 5 the last pixel column, x = 57, shows module (57 - 5) / 2 = 26, so half of module
    // 26 and all of 27 and 28 fall off the right edge.
    for (int y = 0; y < 58; ++y)
        for (int x = 0; x < 58; ++x)
            ASSERT_EQ(bitmap.pixel(x, y), x < 5 ? cBarCodeBackground : module(y / 2, (x - 5) / 2)) << x << "," << y;

    // Without resizing the bitmap keeps its size and format; what no module covers stays red.
    QImage large(80, 70, QImage::Format_RGB32);
    // Green is no expected colour, so a pixel that the call failed to overwrite would be noticed.
    large.fill(Qt::green);
    CreateBarCode(QStringLiteral("ZEPHRO"), zbcQR, large, false, false, 3, 4, 2);
    ASSERT_EQ(large.size(), QSize(80, 70));
    EXPECT_EQ(large.format(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 80; ++x) {
            // The 58 pixel symbol covers x from 3 to 60 and y from 4 to 61.
            const bool covered = x >= 3 && x < 3 + 58 && y >= 4 && y < 4 + 58;
            ASSERT_EQ(large.pixel(x, y), covered ? module((y - 4) / 2, (x - 3) / 2) : cBarCodeBackground)
                << x << "," << y;
        }

    // Negative offsets clip at the top and left.
    CreateBarCode(QStringLiteral("ZEPHRO"), zbcQR, large, false, false, -10, -6, 2);
    // Ten pixels cut off on the left are five modules and six at the top are three, so the corner
    // shows row 3, column 5.
    EXPECT_EQ(large.pixel(0, 0), module(3, 5));
    // The symbol now ends at 58 - 10 = 48, so column 50 lies beyond it.
    EXPECT_EQ(large.pixel(50, 0), cBarCodeBackground);

    // A null bitmap that may not be resized stays null.
    QImage none;
    CreateBarCode(QStringLiteral("ZEPHRO"), zbcQR, none, false, false, 0, 0, 2);
    EXPECT_TRUE(none.isNull());
}

TEST(ZpBarCodePaint, FailuresLeaveTheBitmapUntouched)
{
    struct Case
    {
        QString Text;
        TZpBarCodeType Type;
        int Pixels;
        const char *Message;
    };
    // The two oversized cases differ. INT_MAX pixels per module overflows an int as soon as it is
    // multiplied by the module count, whereas 1 << 24 gives sides of 65 * 2^24 and 70 * 2^24,
    // which both still fit, and must be refused all the same.
    const Case cases[] = {
        {QStringLiteral("12a"), zbc2of5I, 2, "Invalid data!"},
        {QStringLiteral("Žluť"), zbcCode128, 2, "Invalid data!"},
        {QStringLiteral("mail@example.org"), zbcQR, 2, "Invalid data!"},
        {QString(47, QLatin1Char('A')), zbcQR, 2, "Error Message"},
        {QStringLiteral("1"), static_cast<TZpBarCodeType>(3), 2, "Unimplemented barcode type!"},
        {QStringLiteral("1"), static_cast<TZpBarCodeType>(-1), 2, "Unimplemented barcode type!"},
        {QStringLiteral("ZEPHRO"), zbcQR, INT_MAX, "Bar code bitmap too large!"},
        {QStringLiteral("1234"), zbc2of5I, 1 << 24, "Bar code bitmap too large!"},
    };
    for (const Case &c : cases) {
        QImage bitmap(16, 9, QImage::Format_ARGB32_Premultiplied);
        bitmap.fill(Qt::green);
        // A deep copy, so the reference shares no pixels with the image passed to the call.
        const QImage before = bitmap.copy();
        QString message;
        try {
            // Resizing is allowed here, so an image resized before the error was found would
            // differ from the copy.
            CreateBarCode(c.Text, c.Type, bitmap, false, true, 0, 0, c.Pixels);
        } catch (const Exception &e) {
            message = e.Message;
        }
        EXPECT_EQ(message, QLatin1String(c.Message)) << c.Text.toStdString();
        EXPECT_EQ(bitmap, before) << c.Text.toStdString();
    }
    // The loop compares messages alone; the classes are checked here.
    QImage bitmap;
    EXPECT_THROW(CreateBarCode(QStringLiteral("1"), static_cast<TZpBarCodeType>(3), bitmap, false, true, 0, 0, 1),
                 EInternalError);
    EXPECT_THROW(CreateBarCode(QString(47, QLatin1Char('A')), zbcQR, bitmap, false, true, 0, 0, 1), Exception);
}

TEST_F(ZpBarCodeIdentCard, TextsFromSettings)
{
    struct Case
    {
        bool Orko;
        int ID;
        TZpBarCodeType Type;
        const char *Text;
    };
    // The flag selects the host, and for true also the "/P/" part of the path. Interleaved 2 of 5
    // gets bare digits, as it can carry nothing else, Code 128 gets the "card" prefix, and a type
    // outside the enumeration falls back to bare digits.
    const Case defaults[] = {
        {true, 123456, zbcQR, "HTTP://ID.EXAMPLE.ORG/P/123456"},
        {false, 123456, zbcQR, "HTTP://CARDS.EXAMPLE.NET/123456"},
        {true, 123456, zbc2of5I, "123456"},
        {false, 2147483647, zbcCode128, "card2147483647"},
        {true, 77, static_cast<TZpBarCodeType>(9), "77"},
    };
    // Installs the default hosts explicitly, so the result does not depend on what ran before.
    SetIdentCardBarCodeHosts(TIdentCardBarCodeHosts());
    for (const Case &c : defaults)
        EXPECT_EQ(IdentCardBarCodeText(c.Orko, c.ID, c.Type), QLatin1String(c.Text));

    TIdentCardBarCodeHosts hosts;
    hosts.CardPageHost = QStringLiteral("karta.example.cz");
    hosts.CardServiceHost = QStringLiteral("Service.Example.COM:8080");
    SetIdentCardBarCodeHosts(hosts);
    // Hosts are turned into capitals when they are set, because the alphanumeric QR set has no
    // lower case. The colon of a port is part of that set.
    EXPECT_EQ(GetIdentCardBarCodeHosts().CardPageHost, QStringLiteral("KARTA.EXAMPLE.CZ"));
    EXPECT_EQ(IdentCardBarCodeText(true, 7, zbcQR), QStringLiteral("HTTP://KARTA.EXAMPLE.CZ/P/7"));
    EXPECT_EQ(IdentCardBarCodeText(false, 7, zbcQR), QStringLiteral("HTTP://SERVICE.EXAMPLE.COM:8080/7"));
}

TEST_F(ZpBarCodeIdentCard, RenderedCardsDecode)
{
    SetIdentCardBarCodeHosts(TIdentCardBarCodeHosts());
    struct Case
    {
        bool Orko;
        TZpBarCodeType Type;
        const char *Decoded;
    };
    // The largest int gives the longest texts. The second one has 7 + 17 + 1 + 10 = 35 characters,
    // within the 46 that version 2 holds at level L.
    const Case cases[] = {
        {true, zbcQR, "HTTP://ID.EXAMPLE.ORG/P/2147483647"},
        {false, zbcQR, "HTTP://CARDS.EXAMPLE.NET/2147483647"},
        {true, zbc2of5I, "2147483647"},
        {true, zbcCode128, "card2147483647"},
    };
    for (const Case &c : cases) {
        QImage bitmap;
        CreateBarCodeForIdentCardID(c.Orko, 2147483647, c.Type, bitmap, false, true, 0, 0, 3);
        EXPECT_EQ(DecodeWithZbar(bitmap), QLatin1String(c.Decoded));
    }
    // A host outside the QR character set is refused when the card is drawn.
    TIdentCardBarCodeHosts hosts;
    // Setting such a host succeeds, and the underscore is rejected later by the encoder.
    hosts.CardPageHost = QStringLiteral("ID_EXAMPLE.ORG");
    SetIdentCardBarCodeHosts(hosts);
    QImage bitmap;
    EXPECT_THROW(CreateBarCodeForIdentCardID(true, 1, zbcQR, bitmap, false, true, 0, 0, 1), EInvalidData);
    // A negative number is not a digit string.
    EXPECT_THROW(CreateBarCodeForIdentCardID(true, -1, zbc2of5I, bitmap, false, true, 0, 0, 1), EInvalidData);
}
