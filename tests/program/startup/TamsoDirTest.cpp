// The file store client against zephro-server's store (a server of this file's own, with the
// store) and, for a reply without a result, against the package's server end.
#include "TamsoTestSupport.h"

#include "fixtures/RealServerFixture.h"
#include "program/startup/uTamsoDir.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/Streams.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using namespace tamsotest;

// One request as the client sent it.
struct TSent
{
    QString Action;
    // A request that carries neither offset parameter leaves -1 here, so it can be told from a
    // first part, whose offset is 0.
    std::int32_t Offset = -1; // DIR_WRITEOFFSET / DIR_READOFFSET
    std::int32_t Size = -1;   // DIR_FILESIZE
    qsizetype DataSize = 0;
};

// Makes repeatable test bytes with a linear congruential generator. The start value is fixed, so
// equal sizes give equal content and a shorter pattern is the beginning of a longer one. Parts
// that arrive swapped or repeated change the content and show up in a comparison.
QByteArray Pattern(qsizetype Size)
{
    QByteArray B(Size, Qt::Uninitialized);
    quint32 X = 7;
    for (char &C : B) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The first round
        // turns 7 into 3429651764; shifted right by 16 that is 52332, whose low byte, 0x6C, is the
        // first byte.
        X = X * 1103515245u + 12345u;
        C = char(X >> 16);
    }
    return B;
}

// Shared by the TamsoDir tests; it is started by the first of them and ended by TStoreEnvironment.
std::unique_ptr<TZephroServerFixture> gStoreServer;

// Ends the server after the last test while the program is still in main, rather than during
// static destruction. The test framework owns the registered object and deletes it.
class TStoreEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { gStoreServer.reset(); }
};
::testing::Environment *const gStoreEnvironment = ::testing::AddGlobalTestEnvironment(new TStoreEnvironment);

// Starts the server on first use, so a run of only the name tests needs none. A start that failed
// is kept and not tried again: every later SetUp then stops at its Ok() check.
TZephroServerFixture &StoreServer()
{
    if (!gStoreServer)
        gStoreServer = std::make_unique<TZephroServerFixture>(); // with its file store
    return *gStoreServer;
}

class TamsoDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the framework skip the test body, so the tests may use
        // Wire without checking it.
        ASSERT_TRUE(StoreServer().Ok()) << StoreServer().Error().toStdString();
        Wire = LoggedInWireTo(StoreServer());
        ASSERT_TRUE(Wire) << StoreServer().Log().toStdString();
        Host.Wire = Wire.get();
        uTamsoDirFinalization();
        // Records each request in the order of sending. The lambda holds this, so TearDown has to
        // take the hook away before the fixture object goes.
        OnTamsoDirRequest = [this](const QString &Action, const TZpParams &P) {
            TSent S;
            S.Action = Action;
            // Both offset names feed the one Offset field; Action tells whether a part was written
            // or read.
            for (const char *Name : {"DIR_WRITEOFFSET", "DIR_READOFFSET"})
                if (TZpParam *O = P.FindParam(QString::fromLatin1(Name)))
                    S.Offset = O->AsInteger();
            if (TZpParam *F = P.FindParam(QStringLiteral("DIR_FILESIZE")))
                S.Size = F->AsInteger();
            S.DataSize = P.FindParam(QStringLiteral("DIR_DATA"))->AsBytes().size();
            Sent.push_back(S);
        };
    }
    void TearDown() override
    {
        OnTamsoDirRequest = nullptr;
        uTamsoDirFinalization();
    }
    // Gives copies of the requests with this action, in the order they were sent; the tests read
    // part numbers from the positions.
    std::vector<TSent> SentOf(const QString &Action) const
    {
        std::vector<TSent> R;
        for (const TSent &S : Sent)
            if (S.Action == Action)
                R.push_back(S);
        return R;
    }

    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    std::vector<TSent> Sent;
};

TEST(TamsoDirNames, FolderFromFileIdAndSizeFromListing)
{
    // Each decimal digit of the id becomes a folder, the last digit first, so 1234 gives 4, 3, 2,
    // 1 and neighbouring ids land in different top folders. The id 0 yields no digit folder at
    // all.
    EXPECT_EQ(SouborFsVratAdresu(1234), QStringLiteral("\\4\\3\\2\\1\\"));
    EXPECT_EQ(SouborFsVratAdresu(0), QStringLiteral("\\"));
    EXPECT_EQ(SouborFsVratAdresu(10), QStringLiteral("\\0\\1\\"));

    // The size is the field two places before the name, and it counts only with a separator in
    // front of it. Anything else, such as a folder mark in place of a number, gives -1.
    const struct
    {
        const char *Listing;
        const char *Name;
        qint64 Size;
    } Cases[] = {
        {"|1024|2026-01-02 10:00|a.pdf", "a.pdf", 1024},
        {"1024|2026-01-02 10:00|a.pdf", "a.pdf", -1}, // the size is not a field of its own
        {"|1024|2026-01-02 10:00|a.pdf|", "b.pdf", -1},
        {"", "a.pdf", -1},
        {"   ", "a.pdf", -1},
        // The name must be a whole field: "xa.pdf" holds "a.pdf" but is another file.
        {"|77|t|xa.pdf|5|t|a.pdf|", "a.pdf", 5},
        {"|77|t|xa.pdf|", "a.pdf", -1},
        {"|<DIR>|t|a.pdf|", "a.pdf", -1},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(GetUFileSize(QString::fromUtf8(C.Listing), QString::fromUtf8(C.Name)), C.Size) << C.Listing;
}

TEST(TamsoDirNames, StoredNamesDifferWithinOneSecondAndHashesAreBase64OfMd5)
{
    const QString A = SouborFsVratNazev(), B = SouborFsVratNazev();
    EXPECT_NE(A, B);
    for (const QString &N : {A, B}) {
        // 24 characters ending in two equals signs is the Base64 length of 16 bytes. The pattern
        // allows a comma where standard Base64 has a slash, which would split the name into path
        // parts.
        EXPECT_EQ(N.size(), 24);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9+,]{22}==$")).match(N).hasMatch()) << N.toStdString();
    }
    TMemoryStream S;
    const QByteArray Content = Pattern(200000);
    S.WriteBuffer(Content.constData(), Content.size());
    // The position is moved off the start to show that the hash covers the whole stream and not
    // just the rest from byte 5. Afterwards the stream stands at its end.
    S.SetPosition(5);
    EXPECT_EQ(SouborFsVratHash(&S),
              QString::fromLatin1(QCryptographicHash::hash(Content, QCryptographicHash::Md5).toBase64()));
    EXPECT_EQ(S.Position(), S.Size());
}

TEST_F(TamsoDir, ChunkedUploadAndDownloadOfTwoAndAHalfMebibytes)
{
    // 2621440 bytes are two parts of 1048576 and a last one of 524288, so both full and short
    // parts occur.
    const QByteArray Content = Pattern(2621440);
    TMemoryStream Source;
    Source.WriteBuffer(Content.constData(), Content.size());
    std::vector<int> Percents;
    ASSERT_TRUE(SouborFsFastWriteFilePP(1234, QStringLiteral("velky.bin"), &Source,
                                        [&](int P, bool &) { Percents.push_back(P); }));
    // Progress is told once per part: 1048576 of 2621440 is 40 percent, 2097152 is 80, and the
    // short last part makes 100.
    EXPECT_EQ(Percents, (std::vector<int>{40, 80, 100}));
    ASSERT_EQ(SentOf(QStringLiteral("CREATEFILE")).size(), 1u);
    // The full size is announced when the file is created, before the first part is written.
    EXPECT_EQ(SentOf(QStringLiteral("CREATEFILE"))[0].Size, 2621440);
    const std::vector<TSent> Parts = SentOf(QStringLiteral("WRITEPART"));
    ASSERT_EQ(Parts.size(), 3u);
    EXPECT_EQ(Parts[0].Offset, 0);
    EXPECT_EQ(Parts[1].Offset, 1048576);
    EXPECT_EQ(Parts[2].Offset, 2097152);
    EXPECT_EQ(Parts[0].DataSize, 1048576);
    EXPECT_EQ(Parts[2].DataSize, 524288);
    // The store keeps it in the folder of the id.
    QFile OnDisk(StoreServer().FileStoreDir() + QStringLiteral("/soubor_fs/4/3/2/1/velky.bin"));
    ASSERT_TRUE(OnDisk.open(QIODevice::ReadOnly));
    // Compared inside EXPECT_TRUE, so a mismatch does not print megabytes of binary data.
    EXPECT_TRUE(OnDisk.readAll() == Content);

    TMemoryStream Target;
    std::vector<int> DownPercents;
    ASSERT_TRUE(SouborFsFastReadFilePP(1234, QStringLiteral("velky.bin"), &Target,
                                       [&](int P, bool &) { DownPercents.push_back(P); }));
    EXPECT_EQ(DownPercents, (std::vector<int>{40, 80, 100}));
    EXPECT_EQ(SentOf(QStringLiteral("READPART")).size(), 3u);
    EXPECT_EQ(Target.Size(), Content.size());
    // The hash does not depend on where the two streams stand, so neither has to be rewound first.
    EXPECT_EQ(SouborFsVratHash(&Target), SouborFsVratHash(&Source));

    // A file the listing does not name is not downloaded.
    TMemoryStream None;
    EXPECT_FALSE(SouborFsFastReadFilePP(1234, QStringLiteral("neni.bin"), &None));
    EXPECT_EQ(None.Size(), 0);
    // Ids of the store are positive.
    EXPECT_FALSE(SouborFsFastWriteFilePP(0, QStringLiteral("x.bin"), &Source));
    EXPECT_FALSE(SouborFsFastReadFilePP(-5, QStringLiteral("velky.bin"), &Target));
}

TEST_F(TamsoDir, StopEmptyStreamAndRefusedPaths)
{
    const QByteArray Content = Pattern(2621440);
    TMemoryStream Source;
    Source.WriteBuffer(Content.constData(), Content.size());
    int Calls = 0;
    // Setting Stop in the first progress call ends the upload with -1: one of the three parts has
    // gone out and the callback is not called again.
    EXPECT_EQ(FastWriteFilePP(QStringLiteral("ZephroTest"), QStringLiteral("stop.bin"), QString(), &Source,
                              [&](int, bool &Stop) {
                                  ++Calls;
                                  Stop = true;
                              }),
              -1);
    EXPECT_EQ(Calls, 1);
    EXPECT_EQ(SentOf(QStringLiteral("WRITEPART")).size(), 1u);

    // Forgets the stopped upload, so the count below holds the requests of the empty file alone.
    Sent.clear();
    TMemoryStream Empty;
    // An empty stream is a success: the file is created with size 0 and no part follows.
    EXPECT_EQ(FastWriteFilePP(QStringLiteral("ZephroTest"), QStringLiteral("prazdny.bin"), QString(), &Empty), 0);
    ASSERT_EQ(Sent.size(), 1u);
    EXPECT_EQ(Sent[0].Action, QStringLiteral("CREATEFILE"));
    EXPECT_EQ(Sent[0].Size, 0);
    EXPECT_EQ(QFile(StoreServer().FileStoreDir() + QStringLiteral("/ZephroTest/prazdny.bin")).size(), 0);

    // A way out of the root is refused by the server with its text, which the main window hears.
    EXPECT_NE(FastWriteFile(QStringLiteral("ZephroTest"), QStringLiteral("x"), QStringLiteral("..\\x"), "data"), 0);
    EXPECT_FALSE(TamsoLastDirError.isEmpty());
    ASSERT_FALSE(Host.Of(WM_cmdQUERY_ERROR).empty());
    EXPECT_EQ(Host.Of(WM_cmdQUERY_ERROR).back().Text, QStringLiteral("smExec ") + TamsoLastDirError);
    // The refused path, taken literally from ZephroTest, would have ended in this place beside it.
    EXPECT_FALSE(QFile::exists(StoreServer().FileStoreDir() + QStringLiteral("/x/x")));
}

TEST_F(TamsoDir, ExistenceReadAndDelete)
{
    ASSERT_EQ(FastWriteFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("sub"), "obsah"), 0);
    // Writing into a sub-folder creates it, so the root lists it.
    bool Exists = false;
    Sent.clear();
    // The return value tells only whether the call worked; the answer is in Exists. For a folder
    // that is not there the answer comes without an EXISTS request.
    EXPECT_EQ(FastExistsFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("neni"), Exists), 0);
    EXPECT_FALSE(Exists);
    EXPECT_TRUE(SentOf(QStringLiteral("EXISTS")).empty());
    EXPECT_EQ(FastExistsFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("sub"), Exists), 0);
    EXPECT_TRUE(Exists);
    EXPECT_EQ(FastExistsFile(QStringLiteral("ZephroTest"), QStringLiteral("b.txt"), QStringLiteral("sub"), Exists), 0);
    EXPECT_FALSE(Exists);

    QByteArray Data;
    EXPECT_EQ(FastReadFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("sub"), Data), 0);
    EXPECT_EQ(Data, QByteArray("obsah"));
    QByteArray Part;
    // Offset 1, counted from zero, and length 3 cut "bsa" out of "obsah".
    EXPECT_EQ(FastReadPartFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("sub"), Part, 1, 3), 0);
    EXPECT_EQ(Part, QByteArray("bsa"));
    EXPECT_EQ(FastDeleteFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("sub")), 0);
    EXPECT_NE(FastReadFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QStringLiteral("sub"), Data), 0);
    // Data still held "obsah" from the earlier read, so this shows that a failed read empties it.
    EXPECT_TRUE(Data.isEmpty());
}

// The package's server end fails the store's method: a single call passes the error on, the
// chunked transfers turn it into -999 and false.
TEST(TamsoDirServerEnd, AFailingServerMethod)
{
    realserver::TRealServer Server;
    Server.Fail = true;
    TRudeIONativeClientWire W;
    W.SetAddress(QStringLiteral("127.0.0.1"));
    W.SetPort(Server.Port());
    W.SetUserName("uzivatel");
    // Stays without a value until the server has answered, which tells a refused login from one
    // still under way.
    std::optional<bool> Verdict;
    W.OnClientLogin = [&](TObject *, bool V, TRudeParamList *) { Verdict = V; };
    W.SetActive(true);
    ASSERT_TRUE(PumpUntil([&] { return Verdict.has_value(); }));
    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    Host.Wire = &W;
    // Old content that the failing read must not leave behind.
    QByteArray Data = "stare";
    EXPECT_THROW(FastReadFile(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QString(), Data), Exception);
    EXPECT_TRUE(Data.isEmpty());
    TMemoryStream S;
    S.WriteBuffer("abc", 3);
    EXPECT_EQ(FastWriteFilePP(QStringLiteral("ZephroTest"), QStringLiteral("a.txt"), QString(), &S), -999);
    EXPECT_FALSE(DownloadFileFromDriveU(QStringLiteral("ZephroTest"), QStringLiteral("x"), QStringLiteral("a.txt"), &S));
    EXPECT_FALSE(SouborFsFastWriteFilePP(5, QStringLiteral("a.txt"), &S));
    // The busy cursor and the ticks were ended on the way out.
    EXPECT_EQ(Host.Of(WM_DOSTARTWORKING).size(), Host.Of(WM_DOSTOPWORKING).size());
    EXPECT_TRUE(Host.Ticks.empty());
}

} // namespace
