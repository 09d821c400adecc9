/*
 * Runs TZpImageListLoader against a temporary cache folder and a fake host, checking which strip
 * it loads, which callbacks it calls and what it leaves on disk. FakeHost builds the settings with
 * callbacks that answer from its own fields and record the sizes asked for; CacheFolder gives the
 * folder and the names of cached files. The loading tests prepare files and host answers, call
 * LoadImageList, then compare cell count, recorded calls and file bytes. Strips with different
 * cell counts, such as 40 and 48, tell which source was used. File times must be set after the
 * contents, since writing renews them.
 */
#include "package/visual/ZpImageListLoader.h"

#include "ZpStripGenerator.h"
#include "platform/CodePage.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// Small strips keep the tests quick: 40 cells, 8 a row.
constexpr int cCells = 40;
constexpr int cLoaderCols = 8;

// Equal sizes must give equal bytes, because tests compare a cached file with a newly made strip.
// Size 16 gives 8 columns and 5 rows, so 128 × 80 pixels.
QByteArray StripPNG(int Size) { return MakePlaceholderStripPNG(Size, cCells, cLoaderCols); }

QString Md5Hex(const QByteArray &Bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(Bytes, QCryptographicHash::Md5).toHex());
}

// A file that cannot be opened reads as empty, so comparing it with a real strip fails without
// ending the test.
QByteArray ReadFile(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Replaces old content. The return type must stay void, because ASSERT_TRUE leaves the function
// with a plain return; the caller carries on after such a failure. F closes on return, so the
// bytes are written out before the loader reads them.
void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
}

// Opens with ReadWrite because setFileTime needs an open file and WriteOnly alone would truncate
// it.
void SetFileTime(const QString &Name, const QDateTime &Time)
{
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    ASSERT_TRUE(F.setFileTime(Time, QFileDevice::FileModificationTime));
}

// The host: strips by source size, and the date and hash it reports.
struct FakeHost
{
    std::map<int, QByteArray> Strips;
    bool AnswerDate = true;
    QDateTime Date;
    QString Hash;
    // Filled before the answer is decided, so refused requests are recorded too.
    std::vector<int> DateAsked, DataAsked;

    // The callbacks capture this, so the host must outlive each loader that calls them, and
    // changes to its fields after this call still take effect. A callback that is switched off
    // stays empty in the settings.
    TZpImageListLoaderSettings Settings(const QString &Path, bool WithDate = true, bool WithData = true)
    {
        TZpImageListLoaderSettings S;
        S.CachePath = Path;
        S.CacheFilePrefix = "i";
        if (WithDate)
            S.ProcGetNewDataDateTimeAndHash = [this](int SizeFrom, QDateTime &D, QString &H) {
                DateAsked.push_back(SizeFrom);
                // D and H stay untouched when the date is unknown.
                if (!AnswerDate)
                    return false;
                D = Date;
                H = Hash;
                return true;
            };
        if (WithData)
            S.ProcGetNewData = [this](int SizeFrom, QByteArray &Data) {
                DataAsked.push_back(SizeFrom);
                auto It = Strips.find(SizeFrom);
                if (It == Strips.end())
                    return false;
                Data = It->second;
                return true;
            };
        return S;
    }
};

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder that
// QTemporaryDir removes afterwards.
struct CacheFolder : ::testing::Test
{
    QTemporaryDir Dir;
    // The closing slash is needed because the loader joins path, prefix, size and postfix without
    // adding a separator.
    QString Path() const { return Dir.path() + "/"; }
    QString File(int Size) const { return Path() + "i" + QString::number(Size); }
    // Sorted by name as text, so expected lists put "i192" before "i96".
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files, QDir::Name); }
};

} // namespace

TEST_F(CacheFolder, FileNameIsPlainConcatenation)
{
    TZpImageListLoaderSettings S;
    S.CachePath = "/c/";
    S.CacheFilePrefix = "i";
    EXPECT_EQ(TZpImageListLoader(S).GetCachedFilePathName(16), "/c/i16");
    S.CacheFilePostfix = ".png";
    EXPECT_EQ(TZpImageListLoader(S).GetCachedFilePathName(192), "/c/i192.png");
}

// Normal mode picks a size from the table alone and opens nothing: a listed size stands for
// itself, otherwise the first size of at least twice the request is taken, or 192 when there is
// none. Going up or down starts beside the base index and stops at the nearest cached file that
// decodes, which it hands back opened.
TEST_F(CacheFolder, SourceSizeChoice)
{
    // Cached: 20, 32 and 48, and a damaged 25 that must be passed over.
    for (int Size : {20, 32, 48})
        WriteFile(File(Size), StripPNG(Size));
    WriteFile(File(25), "garbage");
    // With both callbacks off no lambda holds the temporary FakeHost, so it may end with this
    // statement.
    TZpImageListLoader Loader(FakeHost().Settings(Path(), false, false));
    struct Case { int requested; TLoadImageListMode mode; int base; bool ok; int size; int idx; bool opened; };
    const Case cases[] = {
        {16, lilmNormal, 0, true, 16, 1, false},   // in the table
        {192, lilmNormal, 0, true, 192, 36, false},
        {42, lilmNormal, 0, true, 86, 29, false},  // first size >= 84
        {7, lilmNormal, 0, true, 16, 1, false},    // first size >= 14
        {50, lilmNormal, 0, true, 112, 33, false},
        {97, lilmNormal, 0, true, 192, 36, false}, // none >= 194
        {200, lilmNormal, 0, true, 192, 36, false},
        {24, lilmGoUp, 8, true, 32, 15, true},     // 25 does not decode
        {32, lilmGoUp, 15, true, 48, 19, true},
        {48, lilmGoUp, 19, false, 0, 0, false},
        {48, lilmGoDown, 19, true, 32, 15, true},
        {24, lilmGoDown, 8, true, 20, 5, true},
        {20, lilmGoDown, 5, false, 0, 0, false},
        {12, lilmGoDown, 0, false, 0, 0, false},
    };
    for (const Case &c : cases) {
        // The outputs start with wrong values on purpose: a failed search must reset them to 0, 0,
        // an empty name, an empty stream and no picture, and normal mode must drop the picture and
        // stream as well.
        int SizeFrom = -1, Idx = -1;
        QString Name = "x";
        QByteArray Stream = "x";
        auto Png = std::make_unique<TPngImage>();
        const bool Ok = Loader.GetImageListBaseSize(c.requested, c.mode, c.base, SizeFrom, Idx, Name, Stream, Png);
        SCOPED_TRACE(testing::Message() << c.requested << " mode " << c.mode << " base " << c.base);
        EXPECT_EQ(Ok, c.ok);
        EXPECT_EQ(SizeFrom, c.size);
        EXPECT_EQ(Idx, c.idx);
        // Normal mode gives the name even when no such file exists, as with i16 here.
        EXPECT_EQ(Name, c.ok ? File(c.size) : QString());
        EXPECT_EQ(bool(Png), c.opened);
        EXPECT_EQ(Stream.isEmpty(), !c.opened);
        if (c.opened) {
            // A strip is 8 cells wide, so the cached 32 must open 256 pixels wide.
            EXPECT_EQ(Png->Width(), c.size * cLoaderCols);
            EXPECT_EQ(Stream, ReadFile(File(c.size)));
        }
    }
}

TEST_F(CacheFolder, FetchedStripIsCachedAndLoaded)
{
    FakeHost Host;
    Host.Strips[16] = StripPNG(16);
    TZpImageListLoader Loader(Host.Settings(Path()));
    // Takes effect although the loader already has its settings, because the callback reads the
    // host's field when called.
    Host.AnswerDate = false;
    // Starts at 24 to show that loading changes the list to the requested 16.
    TZpImageList List(24, 24);
    ASSERT_TRUE(Loader.LoadImageList(&List, 16));
    EXPECT_EQ(List.Width(), 16);
    EXPECT_EQ(List.Count(), cCells);
    EXPECT_EQ(List.Image(13).pixel(4, 4), PlaceholderColor(13));
    EXPECT_EQ(ReadFile(File(16)), Host.Strips[16]);
    EXPECT_EQ(Host.DataAsked, std::vector<int>{16});
    EXPECT_EQ(Files(), QStringList{"i16"}); // no temporary left behind
}

TEST_F(CacheFolder, FreshnessOfTheSourceFile)
{
    const QByteArray Old = StripPNG(16);
    // Holds 48 cells against the old 40, so the count alone tells which strip was loaded.
    const QByteArray New = MakePlaceholderStripPNG(16, cCells + 8, cLoaderCols);
    const QDateTime FileTime = QDateTime::currentDateTime().addDays(-3);
    // Cut to whole seconds, so that the cases at 600 and 601 seconds fall exactly on either side
    // of the limit.
    const QDateTime T0 = QDateTime::fromSecsSinceEpoch(FileTime.toSecsSinceEpoch());
    // The raw 16 digest bytes, which one case passes as characters instead of hex.
    const QByteArray Digest = QCryptographicHash::hash(Old, QCryptographicHash::Md5);
    struct Case { const char *name; int secsAfterFile; QString hash; bool refetch; };
    // The cached file stays in use while the host's date is at most 600 seconds after the file's
    // and the hash matches, in hex of either case or as raw characters. An empty hash counts as a
    // mismatch.
    const Case cases[] = {
        {"same time, same hash", 0, Md5Hex(Old), false},
        {"10 minutes after", 600, Md5Hex(Old), false},
        {"10 minutes 1 second after", 601, Md5Hex(Old), true},
        {"older date", -3600, Md5Hex(Old), false},
        {"hex in capitals", 0, Md5Hex(Old).toUpper(), false},
        {"hash as ANSI characters", 0, FromAnsi(Digest), false},
        {"changed hash", 0, Md5Hex(New), true},
        {"empty hash", 0, QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, since a refetch in an earlier one replaced it.
        WriteFile(File(16), Old);
        SetFileTime(File(16), T0);
        FakeHost Host;
        Host.Strips[16] = New;
        Host.Date = T0.addSecs(c.secsAfterFile);
        Host.Hash = c.hash;
        TZpImageList List;
        ASSERT_TRUE(TZpImageListLoader(Host.Settings(Path())).LoadImageList(&List, 16));
        EXPECT_EQ(Host.DateAsked, std::vector<int>{16});
        EXPECT_EQ(Host.DataAsked.size(), c.refetch ? 1u : 0u);
        EXPECT_EQ(ReadFile(File(16)), c.refetch ? New : Old);
        EXPECT_EQ(List.Count(), c.refetch ? cCells + 8 : cCells);
    }
}

TEST_F(CacheFolder, CallbacksDecideWhetherTheCachedFileIsUsed)
{
    const QByteArray Old = StripPNG(16);
    const QByteArray New = MakePlaceholderStripPNG(16, cCells + 8, cLoaderCols);
    // answerDate matters only with withDate, and hostHasData only with withData. Unless the host
    // confirms the cached file, the loader tries to fetch; the cached file serves when that fails
    // or cannot be tried.
    struct Case { const char *name; bool withDate, answerDate, withData, hostHasData; int count; bool rewritten; };
    const Case cases[] = {
        {"no callbacks", false, false, false, false, cCells, false},
        {"no date callback: always fetched", false, false, true, true, cCells + 8, true},
        {"date unknown: fetched", true, false, true, true, cCells + 8, true},
        {"fetch fails: cached file", true, false, true, false, cCells, false},
        {"date unknown, no data callback", true, false, false, false, cCells, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(File(16), Old);
        FakeHost Host;
        Host.AnswerDate = c.answerDate;
        if (c.hostHasData)
            Host.Strips[16] = New;
        TZpImageList List;
        EXPECT_TRUE(TZpImageListLoader(Host.Settings(Path(), c.withDate, c.withData)).LoadImageList(&List, 16));
        EXPECT_EQ(List.Count(), c.count);
        EXPECT_EQ(ReadFile(File(16)) == New, c.rewritten);
    }
}

TEST_F(CacheFolder, ScaledSizeFileKeepsTheGridAndIsReused)
{
    FakeHost Host;
    Host.Strips[86] = StripPNG(86);
    // The hash belongs to the source of size 86, not to the scaled file of size 42. It is first
    // used further down, when the host starts answering dates.
    Host.Hash = Md5Hex(Host.Strips[86]);
    Host.AnswerDate = false;
    TZpImageList List;
    ASSERT_TRUE(TZpImageListLoader(Host.Settings(Path())).LoadImageList(&List, 42));
    // 42 is not in the table, so the source is the first size of at least 84.
    EXPECT_EQ(Host.DataAsked, std::vector<int>{86});
    EXPECT_EQ(Files(), (QStringList{"i42", "i86"}));
    QImage Size42;
    ASSERT_TRUE(Size42.load(File(42), "png"));
    // The strip of 688 × 430 shrinks to 336 × 210, which keeps 8 columns and 5 rows of 42-pixel
    // cells.
    EXPECT_EQ(Size42.width(), 42 * (86 * cLoaderCols) / 86);
    EXPECT_EQ(Size42.height(), 42 * (86 * (cCells / cLoaderCols)) / 86);
    ASSERT_EQ(List.Count(), cCells);
    // Alpha is forced to full before comparing, so only the colour counts.
    for (int i : {0, 13, 39}) // the cells' colours survive the Lanczos filter
        EXPECT_EQ(List.Image(i).pixel(10, 10) | 0xFF000000u, PlaceholderColor(i)) << i;

    // With the host's date older than both files, the size file is reused as it is.
    const QDateTime T0 = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch() - 86400);
    SetFileTime(File(86), T0);
    SetFileTime(File(42), T0);
    Host.AnswerDate = true;
    // Exactly 600 seconds after both files, the last moment at which they still count as current.
    Host.Date = T0.addSecs(600);
    Host.DataAsked.clear();
    const QByteArray Marker = MakePlaceholderStripPNG(42, 3, 3); // proves which file was read
    WriteFile(File(42), Marker);
    // Writing the marker renewed the file's time, so it is set back.
    SetFileTime(File(42), T0);
    ASSERT_TRUE(TZpImageListLoader(Host.Settings(Path())).LoadImageList(&List, 42));
    EXPECT_TRUE(Host.DataAsked.empty());
    EXPECT_EQ(List.Count(), 3);

    // A host date after the size file's time remakes it from the source.
    Host.Date = T0.addSecs(601);
    // The source is moved an hour ahead and stays current, while the size file is now one second
    // past the limit. Only the scaling is repeated, with no fetch.
    SetFileTime(File(86), T0.addSecs(3600));
    ASSERT_TRUE(TZpImageListLoader(Host.Settings(Path())).LoadImageList(&List, 42));
    EXPECT_TRUE(Host.DataAsked.empty());
    EXPECT_EQ(List.Count(), cCells);

    // A damaged size file with a current time is made again.
    WriteFile(File(42), "damaged");
    // The date no longer asks for a remake, so only the failed decoding can cause it.
    Host.Date = T0;
    ASSERT_TRUE(TZpImageListLoader(Host.Settings(Path())).LoadImageList(&List, 42));
    EXPECT_EQ(List.Count(), cCells);
}

TEST_F(CacheFolder, SearchesUpAndDownForACachedStrip)
{
    // files lists the folder after loading: the strips put there before plus the scaled file that
    // the loader adds. A good file of the requested size is enough without its source, as with 42.
    struct Case { const char *name; int requested; std::vector<int> cached; bool ok; int count; QStringList files; };
    const Case cases[] = {
        {"24 from a cached 32", 24, {32}, true, cCells, {"i24", "i32"}},
        {"200 scaled up from 192", 200, {192}, true, cCells, {"i192", "i200"}},
        {"12 with nothing at all", 12, {}, false, 0, {}},
        {"42 with no source but its own file", 42, {42}, true, cCells, {"i42"}},
        {"192 with only a smaller one: scaled up from it", 192, {96}, true, cCells, {"i192", "i96"}},
        {"20 with only a cached 17", 20, {17}, true, cCells, {"i17", "i20"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, so that no scaled file from one case serves the next.
        QTemporaryDir D;
        const QString P = D.path() + "/";
        for (int Size : c.cached)
            WriteFile(P + "i" + QString::number(Size), StripPNG(Size));
        FakeHost Host; // knows nothing and delivers nothing
        Host.AnswerDate = false;
        TZpImageList List;
        EXPECT_EQ(TZpImageListLoader(Host.Settings(P)).LoadImageList(&List, c.requested), c.ok);
        EXPECT_EQ(List.Count(), c.count);
        // The list takes the requested size even when loading fails, as with 12.
        EXPECT_EQ(List.Width(), c.requested);
        EXPECT_EQ(QDir(D.path()).entryList(QDir::Files, QDir::Name), c.files);
    }
}

TEST_F(CacheFolder, EmptyCachePathLoadsNothing)
{
    FakeHost Host;
    Host.Strips[16] = StripPNG(16);
    TZpImageList List;
    // The loader gives up before asking the host, yet the list is still emptied and set to size
    // 16.
    EXPECT_FALSE(TZpImageListLoader(Host.Settings(QString())).LoadImageList(&List, 16));
    EXPECT_EQ(List.Count(), 0);
    EXPECT_EQ(List.Width(), 16);
    EXPECT_TRUE(Host.DateAsked.empty());
    EXPECT_TRUE(Host.DataAsked.empty());
    EXPECT_FALSE(TZpImageListLoader(Host.Settings(Path())).LoadImageList(nullptr, 16));
}

TEST_F(CacheFolder, BadDeliveriesAreNeverCached)
{
    // A valid PNG one pixel over the width limit, so it is refused for its size and not for its
    // format.
    QImage Huge(cMaxStripSide + 1, 16, QImage::Format_ARGB32_Premultiplied);
    Huge.fill(0xFF102030u);
    struct Case { const char *name; QByteArray data; };
    const Case cases[] = {
        {"not a PNG", QByteArray("GIF89a not really")},
        {"truncated PNG", StripPNG(16).left(100)},
        {"too wide", EncodePNG(Huge)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // HadFile is also the expected result: a load succeeds here only through the old file.
        for (bool HadFile : {false, true}) {
            // The previous case leaves a file behind after its second pass.
            QFile::remove(File(16));
            if (HadFile)
                WriteFile(File(16), StripPNG(16));
            FakeHost Host;
            Host.AnswerDate = false;
            Host.Strips[16] = c.data;
            TZpImageList List;
            // The old file, if any, stays and is used.
            EXPECT_EQ(TZpImageListLoader(Host.Settings(Path())).LoadImageList(&List, 16), HadFile);
            EXPECT_EQ(List.Count(), HadFile ? cCells : 0);
            EXPECT_EQ(QFileInfo::exists(File(16)), HadFile);
            if (HadFile) {
                EXPECT_EQ(ReadFile(File(16)), StripPNG(16));
            }
        }
    }
}

TEST_F(CacheFolder, UnwritableFolderFallsBackToMemory)
{
    FakeHost Host;
    Host.Strips[16] = StripPNG(16);
    Host.Strips[86] = StripPNG(86);
    const QString Missing = Path() + "no/such/folder/";
    // 16 is used as delivered, while 42 must be scaled from 86, so both routes have to work
    // without a file.
    for (int Size : {16, 42}) {
        TZpImageList List;
        EXPECT_TRUE(TZpImageListLoader(Host.Settings(Missing)).LoadImageList(&List, Size)) << Size;
        EXPECT_EQ(List.Count(), cCells) << Size;
    }
    EXPECT_TRUE(Files().isEmpty());
}

TEST_F(CacheFolder, LoaderTakesTheCoreSettings)
{
    FakeHost Host;
    Host.AnswerDate = false;
    const TZpImageListLoaderSettings S = Host.Settings(Path());
    // The core reloads its own lists here; with no strips yet they leave no files behind.
    GetZpCore()->SetupImageListLoader(Path(), "i", ".png", S.ProcGetNewDataDateTimeAndHash, S.ProcGetNewData);
    const TZpImageListLoader Loader = TZpImageListLoader::FromCore(*GetZpCore());
    // The loader made above keeps working after this reset, which shows that it holds its own
    // settings.
    GetZpCore()->SetupImageListLoader(QString(), QString(), QString(), nullptr, nullptr);
    Host.Strips[16] = StripPNG(16);
    // Drops the requests made by the core's own reload.
    Host.DataAsked.clear();
    EXPECT_EQ(Loader.GetCachedFilePathName(16), Path() + "i16.png");
    TZpImageList List;
    EXPECT_TRUE(Loader.LoadImageList(&List, 16));
    EXPECT_EQ(Host.DataAsked, std::vector<int>{16});
    EXPECT_EQ(Files(), QStringList{"i16.png"});
}
