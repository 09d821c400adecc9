// The program's core icon strips: every index the program's windows and the package name has a
// picture (not blank, not the neutral one) in the 16, 24 and 64 pixel strips; every strip is a
// sound 32-bit PNG; the shipped strips seed the icon cache at the first start and the core's
// lists load from it; zephro-server answers the two icon queries over TLS with the shipped bytes.
#include "TamsoTestSupport.h"

#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroIconStrips.h"
#include "program/startup/uTamso.h"
#include "package/controls/ZpDateTimePicker.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpImageListLoader.h"
#include "package/visual/VisualTestCore.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

QString StripFolder()
{
    return QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_BINARY_DIR")) + QStringLiteral("/icons");
}

QString StripFile(int Size)
{
    return StripFolder() + QStringLiteral("/i%1").arg(Size);
}

// The indexes of the icon table and the picture each names.
std::map<int, QString> TableIndexes()
{
    QFile F(QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_SOURCE_DIR")) +
            QStringLiteral("/resources/icons/icon-map.txt"));
    EXPECT_TRUE(F.open(QIODevice::ReadOnly | QIODevice::Text));
    std::map<int, QString> Out;
    for (const QString &Raw : QString::fromUtf8(F.readAll()).split(u'\n')) {
        const QString Line = Raw.section(u'#', 0, 0).trimmed();
        const QStringList Words = Line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (Words.size() >= 2)
            Out[Words[0].toInt()] = Words[1];
    }
    return Out;
}

QImage Cell(const QImage &Strip, int Size, int Index)
{
    const int Columns = Strip.width() / Size;
    return Strip.copy(Index % Columns * Size, Index / Columns * Size, Size, Size);
}

int OpaquePixels(const QImage &Img)
{
    int N = 0;
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X)
            N += qAlpha(Img.pixel(X, Y)) > 64;
    return N;
}

// Indexes the program's windows and the package name in their pictures: dialogs, buttons, the
// login, reconnect and wait windows, trees, the signing and log states, readers.
const int cNamed[] = {2,   3,   8,   11,  14,  24,  26,  29,  60,  80,  81,  96,  100, 101, 102, 103, 106,
                      107, 115, 129, 166, 168, 169, 170, 171, 180, 230, 232, 265, 365, 369, 395, 396, 443,
                      444, 445, 446, 484, 509, 543, 638};

// The share of a cell's visible pixels drawn in colour rather than grey.
double ColouredShare(const QImage &Img)
{
    int Visible = 0, Coloured = 0;
    for (int Y = 0; Y < Img.height(); ++Y)
        for (int X = 0; X < Img.width(); ++X) {
            const QColor C = QColor::fromRgba(Img.pixel(X, Y));
            if (C.alpha() <= 64)
                continue;
            ++Visible;
            Coloured += C.hsvSaturation() > 80;
        }
    return Visible ? double(Coloured) / Visible : 0;
}

} // namespace

// A picture keeps its look from one screen resolution to the next: one drawn in grey lines in the
// 16 pixel strip is not drawn in colour in the larger strips (the 20, 24 and 36 pixel cells serve
// 120 and 144 DPI).
TEST(IconStrips, AGreyPictureStaysGreyAtEverySize)
{
    const std::map<int, QString> Table = TableIndexes();
    QImage Small(StripFile(16));
    ASSERT_FALSE(Small.isNull());
    Small = Small.convertToFormat(QImage::Format_ARGB32);
    for (const int Size : {20, 24, 36, 48}) {
        SCOPED_TRACE(Size);
        QImage Strip(StripFile(Size));
        ASSERT_FALSE(Strip.isNull()) << StripFile(Size).toStdString();
        Strip = Strip.convertToFormat(QImage::Format_ARGB32);
        for (const auto &[Index, Picture] : Table) {
            if (ColouredShare(Cell(Small, 16, Index)) > 0.02)
                continue;
            EXPECT_LE(ColouredShare(Cell(Strip, Size, Index)), 0.1) << Index << " " << Picture.toStdString();
        }
    }
}

TEST(IconStrips, EveryNamedIndexHasAPictureInTheCoreSizes)
{
    const std::map<int, QString> Table = TableIndexes();
    for (const int Index : cNamed)
        EXPECT_TRUE(Table.count(Index)) << "the icon table names no picture for " << Index;
    for (const int Size : {16, 24, 64}) {
        SCOPED_TRACE(Size);
        QImage Strip(StripFile(Size));
        ASSERT_FALSE(Strip.isNull()) << StripFile(Size).toStdString();
        Strip = Strip.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(Strip.width() % Size, 0);
        ASSERT_EQ(Strip.height() % Size, 0);
        const int Count = Strip.width() / Size * (Strip.height() / Size);
        ASSERT_GT(Count, 650);
        // An index the table leaves out shows the neutral picture: a named one must differ.
        int Neutral = 0;
        while (Table.count(Neutral))
            ++Neutral;
        const QImage NeutralCell = Cell(Strip, Size, Neutral);
        EXPECT_GT(OpaquePixels(NeutralCell), 0) << "no cell is blank";
        for (const auto &[Index, Picture] : Table) {
            const QImage C = Cell(Strip, Size, Index);
            EXPECT_GE(OpaquePixels(C), Size * Size / 50) << Index << " " << Picture.toStdString() << " is blank";
            if (Picture != u"neutral") {
                EXPECT_NE(C, NeutralCell) << Index << " " << Picture.toStdString();
            }
        }
        // The wait window's four steps differ from one another.
        std::set<QByteArray> Steps;
        for (int Index = 443; Index <= 446; ++Index) {
            const QImage C = Cell(Strip, Size, Index);
            Steps.insert(QByteArray(reinterpret_cast<const char *>(C.constBits()), C.sizeInBytes()));
        }
        EXPECT_EQ(Steps.size(), 4u);
    }
}

// The calendar draws today's picture under today's number: the picture is a calendar page whose
// body stays empty, so the number over it can be read at every size.
TEST(IconStrips, TodaysPictureLeavesRoomForTheDayNumber)
{
    for (const int Size : {16, 20, 24, 36}) {
        SCOPED_TRACE(Size);
        QImage Strip(StripFile(Size));
        ASSERT_FALSE(Strip.isNull()) << StripFile(Size).toStdString();
        const QImage Today = Cell(Strip.convertToFormat(QImage::Format_ARGB32), Size, 336);
        EXPECT_GE(OpaquePixels(Today), Size * Size / 8) << "a picture to see";
        // The body below the page's top band, inside its frame.
        const QImage Body = Today.copy(Size * 3 / 16, Size * 7 / 16, Size * 10 / 16, Size * 6 / 16);
        EXPECT_EQ(OpaquePixels(Body), 0);
    }
}

// A button's picture tells what the button does.
TEST(IconStrips, ButtonsShowThePictureOfTheirJob)
{
    const std::map<int, QString> Table = TableIndexes();
    TZpDateTimePicker Picker(nullptr);
    const struct
    {
        const char *Button;
        int Index;
        const char *Picture; // the start of the picture's name
    } Cases[] = {
        {"date picker", Picker.ButtonImgIdxNormal(), "artwork:calendar"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Button);
        ASSERT_TRUE(Table.count(C.Index)) << C.Index;
        EXPECT_TRUE(Table.at(C.Index).startsWith(QLatin1String(C.Picture))) << Table.at(C.Index).toStdString();
    }
}

TEST(IconStrips, EveryStripIsASoundPngWithAlphaOfItsSize)
{
    for (const int Size : cImageListSourceSizes) {
        SCOPED_TRACE(Size);
        QProcess Check;
        Check.start(QStringLiteral("pngcheck"), {StripFile(Size)});
        ASSERT_TRUE(Check.waitForFinished(60000));
        EXPECT_EQ(Check.exitCode(), 0) << Check.readAllStandardOutput().toStdString();
        QFile F(StripFile(Size));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Head = F.read(26);
        // IHDR: 8 bits a channel, colour type 6 (RGB with alpha).
        EXPECT_EQ(quint8(Head[24]), 8);
        EXPECT_EQ(quint8(Head[25]), 6);
        const QImage Img(StripFile(Size));
        EXPECT_EQ(Img.width(), 32 * Size);
    }
}

TEST(IconStrips, TheFirstStartSeedsTheCacheAndLaterStartsKeepWhatIsNewer)
{
    QTemporaryDir Cache;
    ASSERT_TRUE(Cache.isValid());
    EXPECT_EQ(SeedIconStripCache(StripFolder(), Cache.path()), int(std::size(cImageListSourceSizes)));
    QFile Shipped(StripFile(16));
    ASSERT_TRUE(Shipped.open(QIODevice::ReadOnly));
    QFile Seeded(Cache.filePath(QStringLiteral("i16")));
    ASSERT_TRUE(Seeded.open(QIODevice::ReadOnly));
    EXPECT_EQ(Seeded.readAll(), Shipped.readAll());
    Seeded.close();
    EXPECT_EQ(SeedIconStripCache(StripFolder(), Cache.path()), 0) << "a current cache is left alone";

    // A strip the server sent later is newer than the shipped one: it stays. One older than the
    // shipped strip (an earlier program) is replaced.
    const QString Newer = Cache.filePath(QStringLiteral("i24"));
    const QString Older = Cache.filePath(QStringLiteral("i64"));
    for (const QString &Name : {Newer, Older}) {
        QFile F(Name);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("from the server");
    }
    const QDateTime ShippedTime = QFileInfo(StripFile(64)).lastModified();
    for (const auto &[Name, Time] : {std::pair{Newer, ShippedTime.addDays(1)}, std::pair{Older, ShippedTime.addDays(-1)}}) {
        QFile F(Name);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(Time, QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(SeedIconStripCache(StripFolder(), Cache.path()), 1);
    QFile Kept(Newer);
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(Kept.readAll(), QByteArray("from the server"));
    EXPECT_GT(QFileInfo(Older).size(), 1000) << "the older cache file holds the shipped strip again";

    // Nothing shipped, or a cache that cannot be written: nothing copied, nothing raised.
    EXPECT_EQ(SeedIconStripCache(QString(), Cache.path()), 0);
    EXPECT_EQ(SeedIconStripCache(StripFolder(), QStringLiteral("/proc/zephro-no-such-folder")), 0);
}

TEST(IconStrips, TheCoreListsLoadFromTheSeededCacheWithoutAServer)
{
    VisualTest::PinFontAndFreshCore();
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    DiskDirLib = Folder.path();
    SeedIconStripCache(StripFolder(), DiskDirLib);
    GetZpCore()->SetupImageListLoader(DiskDirLib + u'/', QStringLiteral("i"), QString(), nullptr, nullptr);
    TZpDPIInfo *Info = GetZpCore()->GetDPIInfoForDPI(0);
    for (const TCoreImageListType T : {ilt16, ilt24, ilt64}) {
        TZpImageList *List = Info->GetCoreZpImageList(T, false);
        ASSERT_NE(List, nullptr);
        EXPECT_GT(List->Count(), 650) << T;
        // The password's show button draws its eye.
        QImage Canvas(List->Width(), List->Height(), QImage::Format_ARGB32_Premultiplied);
        Canvas.fill(Qt::transparent);
        TBitmap B;
        B.SetPixelFormat(pf32bit);
        B.SetSize(List->Width(), List->Height());
        B.Canvas()->Brush()->SetColor(clWhite);
        B.Canvas()->FillRect(Rect(0, 0, B.Width(), B.Height()));
        List->DrawBetter(B.Canvas(), 0, 0, 232, true, false, false);
        int Dark = 0;
        const QImage Drawn = B.Image();
        for (int Y = 0; Y < Drawn.height(); ++Y)
            for (int X = 0; X < Drawn.width(); ++X)
                Dark += qGray(Drawn.pixel(X, Y)) < 160;
        EXPECT_GT(Dark, List->Width() / 2) << T;
    }
    FreeZpCore();
    DiskDirLib.clear();
}

namespace {

class IconQueries : public tamsotest::TTamsoTest
{
};

} // namespace

// As the main window reads them: the hash up to the first CR, the change time from two
// characters after it ("YYYY-MM-DD hh:nn:ss"), the strip as bytes; a size without a strip has none.
TEST_F(IconQueries, HashDateAndBytesAreTheShippedStrips)
{
    for (const int Size : {16, 24, 64, 192}) {
        SCOPED_TRACE(Size);
        QFile F(StripFile(Size));
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        const QByteArray Shipped = F.readAll();
        const QString Text = GetQueryValueS(QStringLiteral("Zephro_IkonyHash2"), qaViewDetail,
                                            {Variant("ROZMER"), Variant(Size)}, QStringLiteral("-999"), true);
        const qsizetype Cr = Text.indexOf(u'\r');
        ASSERT_GT(Cr, 0) << Text.toStdString();
        const QString Hash = Text.left(Cr);
        const QDateTime Changed = QDateTime::fromString(Text.mid(Cr + 2), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(Hash, QString::fromLatin1(QCryptographicHash::hash(Shipped, QCryptographicHash::Md5).toHex()));
        EXPECT_TRUE(TZpImageListLoader::HashMatches(Shipped, Hash)) << "the loader takes the hash as the file's";
        ASSERT_TRUE(Changed.isValid()) << Text.toStdString();
        EXPECT_LE(std::abs(Changed.secsTo(F.fileTime(QFileDevice::FileModificationTime))), 1);
        EXPECT_EQ(GetQueryValueB(QStringLiteral("Zephro_IkonyData"), qaViewDetail, {Variant("ROZMER"), Variant(Size)},
                                 QByteArray(), true),
                  Shipped);
    }
    EXPECT_EQ(GetQueryValueS(QStringLiteral("Zephro_IkonyHash2"), qaViewDetail, {Variant("ROZMER"), Variant(42)},
                             QStringLiteral("-999"), false),
              QStringLiteral("-999"));
    EXPECT_TRUE(GetQueryValueB(QStringLiteral("Zephro_IkonyData"), qaViewDetail, {Variant("ROZMER"), Variant(42)},
                               QByteArray(), false)
                    .isEmpty());
    EXPECT_TRUE(Boxes.Boxes.empty());
}
