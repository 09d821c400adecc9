// The file store of zephro-server as a process, tried by two users of one server over TLS: a
// document is its writer's, another user neither lists, reads, overwrites nor deletes it unless a
// grant names them, the test root is each user's own, and a user's quota refuses without leaving
// anything behind. The lookups of stored documents' names and the module archives answer only
// their owners.
#include "fixtures/RemoteQuery.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/StoreCall.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// Result codes as the client gets them in TDirCall::Result, where 0 is success. The tests compare
// exact codes because the reason matters: a foreign document gives cNoRights, while a foreign file
// in the test root gives cNotFound.
constexpr int cNoRights = 2;
constexpr int cNotFound = 5;
constexpr int cOverQuota = 10;

// The root goes by this same name in three places: the client's calls, the folder under
// FileStoreDir() and the root column of file_store_grants.
const QString cDocs = QStringLiteral("soubor_fs");
const QString cScratch = QStringLiteral("ZephroTest");
const QString cOther = QStringLiteral("svoboda");
const QString cOtherPassword = QStringLiteral("Jine-heslo-pro-testy-2");
// Used by the quota test alone, so the files that the other tests store as Owner and Other don't
// count against this user's limits.
const QString cThrifty = QStringLiteral("dvorak");

// One server process and its database serve the whole suite, while the two connections are opened
// anew for each test. Stored files and inserted grants therefore outlive the test that made them,
// and each test keeps to file names of its own: posudek.pdf, stary.txt, zkouska.txt and the folder
// \8\.
class StoreRights : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TZephroServerFixture::TOptions O;
        // The limits hold for the whole suite: 1 MB and 3 files. The sizes and counts in the quota
        // test are worked out from them, and what the other tests store has to stay below them
        // too.
        O.ExtraServeArgs = {QStringLiteral("--store-quota-mb"), QStringLiteral("1"),
                            QStringLiteral("--store-quota-files"), QStringLiteral("3")};
        Server = new TZephroServerFixture(O);
        // A server that failed to start is not reported here; SetUp checks Ok() again and fails
        // each test with the server's error.
        if (Server->Ok()) {
            Server->AddUser(cOther, cOtherPassword);
            Server->AddUser(cThrifty, cOtherPassword);
        }
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        Owner = ZephroServerWire(*Server);
        Other = ZephroServerWire(*Server, cOther, cOtherPassword);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use Owner
        // and Other without checking them for null.
        ASSERT_TRUE(Owner && Other) << Server->Log().toStdString();
    }
    // Reads the id straight from the server's database, for grant rows and for comparison with the
    // recorded owner.
    static qint64 UserId(const QString &Login)
    {
        return QueryInt(Server->DatabasePath(), QStringLiteral("SELECT id FROM users WHERE login = '%1'").arg(Login));
    }
    // What lies in the store's folder, temporary files included.
    static QStringList StoreFiles()
    {
        // QDirIterator promises no order, so the list is sorted to make two snapshots comparable
        // with ==. It holds relative paths of files only: an empty folder or a changed content
        // doesn't show in it.
        QStringList Files;
        QDirIterator It(Server->FileStoreDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (It.hasNext())
            Files << QDir(Server->FileStoreDir()).relativeFilePath(It.next());
        Files.sort();
        return Files;
    }

    static TZephroServerFixture *Server;
    std::unique_ptr<TRudeIONativeClientWire> Owner, Other;
};
TZephroServerFixture *StoreRights::Server = nullptr;

TEST_F(StoreRights, AnotherUsersDocumentIsNeitherListedReadChangedNorDeleted)
{
    const QString Folder = QStringLiteral("\\7\\1\\");
    const QString Name = QStringLiteral("posudek.pdf");
    const QByteArray Content("důvěrný posudek");
    ASSERT_EQ(DirCall(Owner.get(), cDocs, QStringLiteral("WRITE"), Name, Folder, Content).Result, 0);

    // Each action comes with the parameters that belong to it. DELETEFILE stands last, so that if
    // it ever succeeded, the cases before it would still have been tried on an existing document.
    struct TCase
    {
        const char *Action;
        QByteArray Data;
        std::vector<std::pair<QString, qint32>> Extra;
    } Cases[] = {
        {"READ", {}, {}},
        {"READPART", {}, {{QStringLiteral("DIR_READOFFSET"), 0}, {QStringLiteral("DIR_READLEN"), 4}}},
        {"WRITE", "přepsáno", {}},
        {"CREATEFILE", {}, {{QStringLiteral("DIR_FILESIZE"), 3}}},
        {"WRITEPART", "XX", {{QStringLiteral("DIR_WRITEOFFSET"), 0}}},
        {"DELETEFILE", {}, {}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Action);
        const TDirCall R = DirCall(Other.get(), cDocs, QString::fromLatin1(C.Action), Name, Folder, C.Data, C.Extra);
        EXPECT_EQ(R.Result, cNoRights) << R.Error.toStdString();
        EXPECT_FALSE(R.Error.isEmpty());
        EXPECT_TRUE(R.Data.isEmpty()) << "nothing of the document comes back";
    }
    // EXISTS answers in its text, not by a refusal: to a user without rights the document looks
    // the same as one that isn't there.
    EXPECT_EQ(DirCall(Other.get(), cDocs, QStringLiteral("EXISTS"), Name, Folder).Text, QStringLiteral("0"));
    // Neither the file nor the folders that lead to it are listed for the other user (a listing
    // ends with the listed folder's own path).
    const std::pair<QString, QString> Listings[] = {
        {QString(), QStringLiteral("|7|")}, {QStringLiteral("\\7\\"), QStringLiteral("|1|")}, {Folder, Name}};
    for (const auto &[Listed, Hidden] : Listings) {
        SCOPED_TRACE(Listed.toStdString());
        const TDirCall Dir = DirCall(Other.get(), cDocs, QStringLiteral("DIR"), QStringLiteral("*.*"), Listed);
        // Listing itself is allowed; entries the user has no right to are left out without an
        // error.
        EXPECT_EQ(Dir.Result, 0);
        EXPECT_FALSE(Dir.Text.contains(Hidden)) << Dir.Text.toStdString();
    }
    // The owner's document is as it was, and the owner still sees it.
    const TDirCall Back = DirCall(Owner.get(), cDocs, QStringLiteral("READ"), Name, Folder);
    EXPECT_EQ(Back.Result, 0);
    // The whole content is compared, so an XX written over its start or a file cut to 3 bytes
    // would be noticed.
    EXPECT_EQ(Back.Data, Content);
    // This also shows that a visible folder really appears as |1|, without which the negative
    // checks above would prove nothing.
    EXPECT_TRUE(DirCall(Owner.get(), cDocs, QStringLiteral("DIR"), QStringLiteral("*.*"), QStringLiteral("\\7\\"))
                    .Text.contains(QStringLiteral("|1|")));
    EXPECT_TRUE(DirCall(Owner.get(), cDocs, QStringLiteral("DIR"), QStringLiteral("*.*"), Folder).Text.contains(Name));

    // A grant lets the other user read and replace it; the file stays its writer's.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO file_store_grants (root, path, user_id) VALUES ('soubor_fs', "
                                     "'7/1/posudek.pdf', %1)")
                          .arg(UserId(cOther))),
              QString());
    const TDirCall Granted = DirCall(Other.get(), cDocs, QStringLiteral("READ"), Name, Folder);
    EXPECT_EQ(Granted.Result, 0) << Granted.Error.toStdString();
    EXPECT_EQ(Granted.Data, Content);
    // A grant for the file alone is enough to make the folder leading to it visible: the root
    // listing now has the |7| that was hidden before.
    EXPECT_TRUE(DirCall(Other.get(), cDocs, QStringLiteral("DIR"), QStringLiteral("*.*"), QString())
                    .Text.contains(QStringLiteral("|7|")));
    EXPECT_EQ(QueryInt(Server->DatabasePath(),
                       QStringLiteral("SELECT owner_id FROM file_store_files WHERE path = '7/1/posudek.pdf'")),
              UserId(Server->Options().Login));
}

TEST_F(StoreRights, AFileWithoutAWriterOnRecordIsOnlyForWhomAGrantNames)
{
    // Left in the store before files had owners.
    const QString Path = Server->FileStoreDir() + QStringLiteral("/soubor_fs/stary.txt");
    {
        // The inner block closes the file, and so flushes it, before the server is asked for it.
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write("starý obsah");
    }
    for (const char *Action : {"READ", "WRITE", "DELETEFILE"}) {
        SCOPED_TRACE(Action);
        EXPECT_EQ(DirCall(Owner.get(), cDocs, QLatin1String(Action), QStringLiteral("stary.txt"), QString(), "nový")
                      .Result,
                  cNoRights);
    }
    // The user refused a moment ago is the one now granted, so the grant row is the only thing
    // that changed. A file directly in the root has just its name as the path.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("INSERT INTO file_store_grants (root, path, user_id) "
                                                             "VALUES ('soubor_fs', 'stary.txt', %1)")
                                                  .arg(UserId(Server->Options().Login))),
              QString());
    // The old content also proves that the refused WRITE and DELETEFILE above left the file alone.
    EXPECT_EQ(DirCall(Owner.get(), cDocs, QStringLiteral("READ"), QStringLiteral("stary.txt"), QString()).Data,
              QByteArray("starý obsah"));
}

TEST_F(StoreRights, TheTestRootIsEachUsersOwn)
{
    const QString Name = QStringLiteral("zkouska.txt");
    ASSERT_EQ(DirCall(Owner.get(), cScratch, QStringLiteral("WRITE"), Name, QString(), "vlastník").Result, 0);
    // Not found, unlike cNoRights for a document: in this root the name leads to a different place
    // for each user.
    EXPECT_EQ(DirCall(Other.get(), cScratch, QStringLiteral("READ"), Name, QString()).Result, cNotFound);
    EXPECT_FALSE(DirCall(Other.get(), cScratch, QStringLiteral("DIR"), QStringLiteral("*.*"), QString()).Text.contains(Name));
    // The same name is a file of the other user's own.
    ASSERT_EQ(DirCall(Other.get(), cScratch, QStringLiteral("WRITE"), Name, QString(), "druhý").Result, 0);
    EXPECT_EQ(DirCall(Owner.get(), cScratch, QStringLiteral("READ"), Name, QString()).Data, QByteArray("vlastník"));
    EXPECT_EQ(DirCall(Other.get(), cScratch, QStringLiteral("READ"), Name, QString()).Data, QByteArray("druhý"));
    // Both users have a file of this name by now; the delete must remove only the caller's, which
    // the owner's read after it confirms.
    EXPECT_EQ(DirCall(Other.get(), cScratch, QStringLiteral("DELETEFILE"), Name, QString()).Result, 0);
    EXPECT_EQ(DirCall(Owner.get(), cScratch, QStringLiteral("READ"), Name, QString()).Data, QByteArray("vlastník"));
}

TEST_F(StoreRights, QuotaRefusesAndLeavesNothingBehind)
{
    auto Thrifty = ZephroServerWire(*Server, cThrifty, cOtherPassword);
    ASSERT_TRUE(Thrifty);
    const QString Folder = QStringLiteral("\\8\\");
    // 700 KiB fits under the 1 MB limit once but not twice. If the second write of a.bin added to
    // the first instead of replacing it, the sum would be 1400 KiB and the write would be refused.
    const QByteArray Big(700 * 1024, 'q');
    ASSERT_EQ(DirCall(Thrifty.get(), cDocs, QStringLiteral("WRITE"), QStringLiteral("a.bin"), Folder, Big).Result, 0);
    // Replacing one's own file counts its new size only.
    ASSERT_EQ(DirCall(Thrifty.get(), cDocs, QStringLiteral("WRITE"), QStringLiteral("a.bin"), Folder, Big).Result, 0);
    // Taken when a.bin is the user's only file, as the state that the refused calls must leave
    // unchanged.
    const QStringList Before = StoreFiles();

    // With one file of three stored, only bytes can cause these refusals: 700 + 700 KiB for b.bin,
    // 700 + 400 KiB for c.bin, and 2 MiB for d.bin, which is too much by itself. CREATEFILE sends
    // no data, so its announced size has to be counted.
    struct TCase
    {
        const char *Name, *Action, *File, *Folder;
        QByteArray Data;
        qint32 Size;
    } Cases[] = {
        {"bytes of a whole write", "WRITE", "b.bin", "\\8\\", Big, 0},
        {"bytes of a new file in a new folder", "CREATEFILE", "c.bin", "\\8\\9\\", {}, 400 * 1024},
        {"a file too large for the whole quota", "CREATEFILE", "d.bin", "\\8\\", {}, 2 * 1024 * 1024},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        // DIR_FILESIZE goes with every case, but is 0 for b.bin, where the length of the data sent
        // has to decide.
        const TDirCall R = DirCall(Thrifty.get(), cDocs, QString::fromLatin1(C.Action), QString::fromUtf8(C.File),
                                   QString::fromUtf8(C.Folder), C.Data, {{QStringLiteral("DIR_FILESIZE"), C.Size}});
        EXPECT_EQ(R.Result, cOverQuota) << R.Error.toStdString();
        EXPECT_FALSE(R.Error.isEmpty());
    }
    EXPECT_EQ(StoreFiles(), Before) << "a refused file leaves nothing in the store";
    // StoreFiles() doesn't see empty folders, so a folder made for c.bin and left behind needs
    // this check of its own.
    EXPECT_FALSE(QFileInfo::exists(Server->FileStoreDir() + QStringLiteral("/soubor_fs/8/9")));

    // The number of files: three at most.
    for (const char *Name : {"e1", "e2"})
        EXPECT_EQ(DirCall(Thrifty.get(), cDocs, QStringLiteral("WRITE"), QLatin1String(Name), Folder, "x").Result, 0);
    // a.bin, e1 and e2 fill the three places. One more byte would still fit the size limit, so it
    // is the count that refuses e3.
    EXPECT_EQ(DirCall(Thrifty.get(), cDocs, QStringLiteral("WRITE"), QStringLiteral("e3"), Folder, "x").Result,
              cOverQuota);
    // Deleting frees the place again.
    ASSERT_EQ(DirCall(Thrifty.get(), cDocs, QStringLiteral("DELETEFILE"), QStringLiteral("e1"), Folder).Result, 0);
    EXPECT_EQ(DirCall(Thrifty.get(), cDocs, QStringLiteral("WRITE"), QStringLiteral("e3"), Folder, "x").Result, 0);
}

// The rows a lookup gives the user of Wire (-1 when it failed).
int LookupRows(TRudeIONativeClientWire *Wire, const QString &Query, const QString &Param, const QString &Value)
{
    TRemoteQuery Q(Wire);
    AddNamedQueryControls(Q.DS.Params(), Query, 80, true);
    Q.DS.Params()->CreateParam(ftString, Param, ptInput)->SetAsString(Value);
    Q.DS.Open();
    // A failed query must not look like an empty one, or a refusal would pass where a test expects
    // 0 rows.
    if (Q.DS.Params()->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger() != 0)
        return -1;
    return Q.DS.RecordCount();
}

TEST_F(StoreRights, TheNamesOfStoredDocumentsAndTheModuleArchivesAnswerOnlyTheirOwners)
{
    const qint64 OwnerId = UserId(Server->Options().Login);
    const QString Queries[] = {QStringLiteral("PodpisovaKniha_NazevPodleSouborFsId"),
                               QStringLiteral("PodpisovaKniha_FsNazevPodleSouborFsId"),
                               QStringLiteral("OrkoZprava_NazevSouboruFSaDetailTSE")};
    // The cross join grants all three queries to every user, so a missing query grant can't be why
    // the other user gets no rows; only the row's owner differs. OR IGNORE passes over grants
    // already there. The first arg() fills %1 and the second, with three texts, fills %2 to %4.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO fs_soubor (soubor_fs_id, nazev_souboru, nazev_souboru_fs, "
                                     "vlastnik_user_id) VALUES (4242, 'smlouva.pdf', 'soubor_fs/4242', %1);"
                                     "INSERT OR IGNORE INTO query_grants (query_name, user_id) SELECT q.n, u.id FROM users u, "
                                     "(SELECT '%2' AS n UNION SELECT '%3' UNION SELECT '%4') q")
                          .arg(OwnerId)
                          .arg(Queries[0], Queries[1], Queries[2])),
              QString());
    for (const QString &Query : Queries) {
        SCOPED_TRACE(Query.toStdString());
        // The one query here that starts with O takes the id under a different parameter name.
        const QString Param = Query.startsWith(u'O') ? QStringLiteral("PRILOHA_ID") : QStringLiteral("SOUBOR_FS_ID");
        EXPECT_EQ(LookupRows(Owner.get(), Query, Param, QStringLiteral("4242")), 1);
        // 0 and not -1: the query runs for the other user as well, but finds no row.
        EXPECT_EQ(LookupRows(Other.get(), Query, Param, QStringLiteral("4242")), 0);
    }

    // A module's archive goes only to a user granted the module.
    ASSERT_TRUE(Server->AddModule(QStringLiteral("exDemoGrid.so"), TZephroServerFixture::BuiltModuleArchive(QStringLiteral("exDemoGrid.so")),
                                  Server->Options().Login))
        << Server->Error().toStdString();
    EXPECT_EQ(LookupRows(Owner.get(), QStringLiteral("Zephro_DownloadModul64"), QStringLiteral("FILE_NAME"),
                         QStringLiteral("exDemoGrid.so")),
              1);
    EXPECT_EQ(LookupRows(Other.get(), QStringLiteral("Zephro_DownloadModul64"), QStringLiteral("FILE_NAME"),
                         QStringLiteral("exDemoGrid.so")),
              0);
}

} // namespace
