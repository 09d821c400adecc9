// The file store over a real temporary folder: requests built as the client builds them, results
// and contents read back from the reply and checked on disk.
#include "server/FileStore.h"

#include "package/dataset/ZpDatasetParams.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace zs;

namespace {

// Being int64_t keeps size arithmetic such as 3 * cMiB in 64 bits and lets std::min compare it
// directly with other int64_t values.
constexpr int64_t cMiB = 1048576;

// One parameter that belongs to a single action, such as an offset. Name is not owned; the tests
// pass string literals.
struct TExtra {
    const char *Name;
    Variant Value;
};

// A copy of what Handle left in the parameters. Call fills either Bytes or Text, depending on the
// type of DIR_DATA, and the other stays empty.
struct TReply {
    int32_t Result = -999;
    QString Error;
    QByteArray Bytes;
    QString Text;
};

// The eight DIR_ parameters in the client's order, then the action's own.
TReply Call(const TFileStore &Store, const QString &Action, const QString &Root, const QString &Subdir,
            const QString &Name, const QByteArray &Data = QByteArray(), const std::vector<TExtra> &Extras = {})
{
    TZpParams params;
    params.CreateParam(ftString, QStringLiteral("DIR_NAME"), ptInput)->SetAsString(Root);
    params.CreateParam(ftString, QStringLiteral("DIR_ACTION"), ptInput)->SetAsString(Action);
    params.CreateParam(ftInteger, QStringLiteral("DIR_RESULT"), ptInputOutput)->SetAsInteger(0);
    params.CreateParam(ftInteger, QStringLiteral("DIR_RIGHTS"), ptInputOutput)->SetAsInteger(0);
    params.CreateParam(ftString, QStringLiteral("DIR_ERROR"), ptInputOutput)->SetAsString(QString());
    params.CreateParam(ftString, QStringLiteral("DIR_FILENAME"), ptInput)->SetAsString(Name);
    params.CreateParam(ftString, QStringLiteral("DIR_SUBDIR"), ptInput)->SetAsString(Subdir);
    params.CreateParam(ftVarBytes, QStringLiteral("DIR_DATA"), ptInputOutput)->SetAsBytes(Data);
    // The value goes in as a Variant under an integer type, so a test can also send something that
    // is no number, as the "abc" offset in ActionsTable does.
    for (const TExtra &extra : Extras)
        params.CreateParam(ftInteger, QLatin1String(extra.Name), ptInput)->SetAsVariant(extra.Value);
    // Handle answers in the same collection it was given: the input-output parameters made above
    // carry the reply back.
    Store.Handle(&params);
    TReply reply;
    reply.Result = params.ParamByName(QStringLiteral("DIR_RESULT"))->AsInteger();
    reply.Error = params.ParamByName(QStringLiteral("DIR_ERROR"))->AsString();
    const TZpParam *data = params.ParamByName(QStringLiteral("DIR_DATA"));
    // DIR_DATA was created as bytes, so a text type here means the store changed it. Listings and
    // the "0" or "1" of EXISTS come as text, file contents as bytes.
    if (data->DataType() == ftWideString || data->DataType() == ftString)
        reply.Text = data->AsString();
    else
        reply.Bytes = data->AsBytes();
    return reply;
}

// A list with one number in it, used for DIR_FILESIZE as well as for write offsets. Negative
// values pass through unchecked, since the tests need to send them.
std::vector<TExtra> Offset(const char *OffsetName, int64_t Value)
{
    return {{OffsetName, Variant(static_cast<long long>(Value))}};
}

std::vector<TExtra> ReadRange(int64_t Offset, int64_t Length)
{
    return {{"DIR_READOFFSET", Variant(static_cast<long long>(Offset))},
            {"DIR_READLEN", Variant(static_cast<long long>(Length))}};
}

// The client's reading of a file size from a listing: the field two places before the name.
int64_t SizeFromListing(const QString &Listing, const QString &Name)
{
    // Takes the first place where Name occurs as plain text, so it must not also occur earlier in
    // the listing, for instance inside another file's name.
    const qsizetype at = Listing.indexOf(Name);
    if (Listing.trimmed().isEmpty() || at < 1)
        return -1;
    // Worked on "|5|T|a.txt||" with T as the time: dropping the separator before the name leaves
    // "|5|T", cutting at the last separator leaves "|5", and what follows the separator there is
    // "5".
    QString head = Listing.left(at - 1);
    const qsizetype cut = head.lastIndexOf(QLatin1Char('|'));
    if (cut < 0)
        return -1;
    head = head.left(cut);
    const qsizetype sep = head.lastIndexOf(QLatin1Char('|'));
    if (sep < 0)
        return -1;
    // A folder has "<DIR>" in this field, which is no number, so it gives -1 just like a name that
    // is not listed.
    bool ok = false;
    const int64_t size = head.mid(sep + 1).toLongLong(&ok);
    return ok ? size : -1;
}

// With i * 131 alone the bytes would repeat every 256, and parts of 1 MiB could change places
// unnoticed. The slow term i / 977 prevents that: byte 0 is 0, while byte 1048576 is 1073 & 0xFF =
// 49.
QByteArray Pattern(int64_t Size)
{
    QByteArray data(qsizetype(Size), Qt::Uninitialized);
    for (int64_t i = 0; i < Size; ++i)
        data[qsizetype(i)] = char((i * 131 + i / 977) & 0xFF);
    return data;
}

// A file that cannot be opened gives "<missing>", which keeps it apart from an existing empty
// file. WriteDataTypes expects this very text for a refused write.
QByteArray ReadDisk(const QString &Path)
{
    QFile file(Path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Every entry below a folder, links not followed, as sorted relative paths.
QStringList Tree(const QString &Path)
{
    QStringList out;
    QDir dir(Path);
    // Hidden and System bring in dot files and dangling links too, so a leftover temporary file
    // cannot escape the comparison in the tests.
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                           QDir::Name);
    for (const QFileInfo &info : entries) {
        out << info.fileName();
        // Leaving links alone keeps the contents of the outside folder from appearing as if they
        // were in the store, and avoids endless recursion through a link to a parent.
        if (info.isDir() && !info.isSymLink()) {
            for (const QString &sub : Tree(info.absoluteFilePath()))
                out << info.fileName() + QLatin1Char('/') + sub;
        }
    }
    return out;
}

class FileStoreTest : public ::testing::Test {
protected:
    // The outside folder and its file sit beside the store as a witness: tests about links and
    // ".." check that this file stays unread and unchanged. The store comes last, and its folder
    // does not exist yet, so its constructor has to make it.
    void SetUp() override
    {
        ASSERT_TRUE(Temp.isValid());
        StorePath = Temp.filePath(QStringLiteral("store"));
        OutsidePath = Temp.filePath(QStringLiteral("outside"));
        ASSERT_TRUE(QDir().mkpath(OutsidePath));
        QFile secret(OutsidePath + QStringLiteral("/secret"));
        ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
        secret.write("secret");
        secret.close();
        Store.emplace(StorePath);
    }

    // The path on disk of something below the root ZephroTest, with "/" between folders; without
    // an argument, the root itself.
    QString Root(const QString &Rest = QString()) const
    {
        return StorePath + QStringLiteral("/ZephroTest") + (Rest.isEmpty() ? QString() : QLatin1Char('/') + Rest);
    }

    // Declared first and therefore destroyed last: the folder is removed only after the store that
    // works in it is gone.
    QTemporaryDir Temp;
    QString StorePath;
    QString OutsidePath;
    // Optional because the store needs a path that is known only once SetUp runs.
    std::optional<TFileStore> Store;
};

TEST_F(FileStoreTest, ConstructorCreatesBothRoots)
{
    EXPECT_TRUE(QFileInfo(StorePath + QStringLiteral("/soubor_fs")).isDir());
    EXPECT_TRUE(QFileInfo(StorePath + QStringLiteral("/ZephroTest")).isDir());
    // Created again over an existing store without harm.
    TFileStore again(StorePath);
    EXPECT_EQ(Call(again, "DIR", "soubor_fs", "", "*.*").Result, fsrOk);
}

// What the store makes is its owner's alone: its folder, its roots, folders made on write and
// the files written.
TEST_F(FileStoreTest, WhatTheStoreMakesOnlyItsOwnerMayUse)
{
    // lstat looks at the entry itself and not at a link's target. The mask leaves just the
    // permission bits, and -1 stands for an entry that is not there.
    const auto Mode = [](const QString &Path) {
        struct stat St {};
        return ::lstat(Path.toUtf8().constData(), &St) == 0 ? int(St.st_mode & 0777) : -1;
    };
    // The parent "fresh" does not exist either, so the constructor must make the whole path.
    const QString Fresh = Temp.filePath(QStringLiteral("fresh/store"));
    const TFileStore Made(Fresh);
    EXPECT_EQ(Mode(Fresh), 0700);
    EXPECT_EQ(Mode(Fresh + QStringLiteral("/soubor_fs")), 0700);
    EXPECT_EQ(Mode(Fresh + QStringLiteral("/ZephroTest")), 0700);
    ASSERT_EQ(Call(Made, "WRITE", "soubor_fs", "\\1\\2\\", "doc", "tajné").Result, fsrOk);
    EXPECT_EQ(Mode(Fresh + QStringLiteral("/soubor_fs/1")), 0700);
    EXPECT_EQ(Mode(Fresh + QStringLiteral("/soubor_fs/1/2")), 0700);
    // Exact modes are expected, so the usual defaults of 0755 for folders and 0644 for files would
    // fail here. Folders need the execute bit to be entered, files do not.
    EXPECT_EQ(Mode(Fresh + QStringLiteral("/soubor_fs/1/2/doc")), 0600);
    // CREATEFILE brings a file into being by another action than WRITE, so its mode is checked
    // separately.
    ASSERT_EQ(Call(Made, "CREATEFILE", "soubor_fs", "", "big", {}, Offset("DIR_FILESIZE", 10)).Result, fsrOk);
    EXPECT_EQ(Mode(Fresh + QStringLiteral("/soubor_fs/big")), 0600);
}

TEST_F(FileStoreTest, ConstructorRefusesUnusableFolder)
{
    const QString linked = Temp.filePath(QStringLiteral("linked"));
    ASSERT_TRUE(QDir().mkpath(linked));
    // A root that is already there as a link would lead every request under it out of the store,
    // so the constructor has to throw and not accept it as an existing folder.
    ASSERT_EQ(::symlink(OutsidePath.toUtf8().constData(), (linked + QStringLiteral("/soubor_fs")).toUtf8().constData()), 0);
    // The braces matter: TFileStore(linked) as a statement would declare a new variable named
    // linked and never pass the path.
    EXPECT_THROW(TFileStore{linked}, Exception);

    // A plain file stands where the store's folder should be, so no roots can be made below it.
    // The empty path after it must be refused as well.
    const QString file = Temp.filePath(QStringLiteral("plain-file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_THROW(TFileStore{file}, Exception);
    EXPECT_THROW(TFileStore{QString()}, Exception);
}

TEST_F(FileStoreTest, IsDirRequestLooksForTheAction)
{
    TZpParams params;
    EXPECT_FALSE(TFileStore::IsDirRequest(nullptr));
    params.CreateParam(ftString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(QStringLiteral("x"));
    EXPECT_FALSE(TFileStore::IsDirRequest(&params));
    // The name is in lower case here, so the lookup has to ignore case.
    params.CreateParam(ftString, QStringLiteral("dir_action"), ptInput)->SetAsString(QStringLiteral("DIR"));
    EXPECT_TRUE(TFileStore::IsDirRequest(&params));
}

// One scenario on one store, step by step: each row is a request and what its reply must say.
TEST_F(FileStoreTest, ActionsTable)
{
    // The steps run on one store and lean on the files left by earlier rows, so a row cannot be
    // moved or dropped without checking those after it.
    struct TStep {
        const char *Action;
        const char *Root;
        const char *Subdir;
        const char *Name;
        QByteArray Data;
        std::vector<TExtra> Extras;
        int32_t Result;
        // An unset value is not checked at all, while an empty QByteArray demands that no bytes
        // came back. In the table the first is written {} and the second QByteArray().
        std::optional<QByteArray> Bytes;   // the bytes of DIR_DATA (always checked when set)
        std::optional<QString> Text;       // the text of DIR_DATA
    };
    // Followed through for a.txt: absent, written as "hello", overwritten with "replaced", then
    // CREATEFILE with size 2 leaves two zero bytes in place of the old content, and DELETEFILE
    // succeeds once and then finds nothing. Root names must match exactly, so "zephrotest" and
    // "ZephroTest/.." are both unknown roots.
    const std::vector<TStep> steps = {
        {"EXISTS", "ZephroTest", "", "a.txt", {}, {}, fsrOk, {}, QStringLiteral("0")},
        {"READ", "ZephroTest", "", "a.txt", {}, {}, fsrNotFound, QByteArray(), {}},
        {"WRITE", "ZephroTest", "", "a.txt", "hello", {}, fsrOk, QByteArray(), {}},   // nothing echoed
        {"READ", "ZephroTest", "", "a.txt", {}, {}, fsrOk, QByteArray("hello"), {}},
        {"EXISTS", "ZephroTest", "", "a.txt", {}, {}, fsrOk, {}, QStringLiteral("1")},
        {"WRITE", "ZephroTest", "", "a.txt", "replaced", {}, fsrOk, QByteArray(), {}},
        {"READ", "ZephroTest", "", "a.txt", {}, {}, fsrOk, QByteArray("replaced"), {}},
        // Folders are made on write; "/" separates too.
        {"WRITE", "ZephroTest", "x\\y/z", "čůř.bin", QByteArray("\x00\x01\xFF", 3), {}, fsrOk, {}, {}},
        {"READ", "ZephroTest", "x/y\\z", "čůř.bin", {}, {}, fsrOk, QByteArray("\x00\x01\xFF", 3), {}},
        {"EXISTS", "ZephroTest", "x\\y", "z", {}, {}, fsrOk, {}, QStringLiteral("0")},   // a folder
        {"EXISTS", "ZephroTest", "no\\such", "a.txt", {}, {}, fsrOk, {}, QStringLiteral("0")},
        {"READ", "ZephroTest", "no\\such", "a.txt", {}, {}, fsrNotFound, {}, {}},
        {"READ", "ZephroTest", "x\\y", "z", {}, {}, fsrNotFound, {}, {}},   // a folder is no file
        {"WRITE", "ZephroTest", "x\\y", "z", "data", {}, fsrNotFound, {}, {}},
        {"WRITE", "ZephroTest", "a.txt", "f", "data", {}, fsrNotFound, {}, {}},   // a file as folder
        {"DIR", "ZephroTest", "no\\such", "*.*", {}, {}, fsrNotFound, {}, {}},
        // The document store's own paths: a leading and a trailing backslash.
        {"WRITE", "soubor_fs", "\\4\\3\\2\\1\\", "doc", "D", {}, fsrOk, {}, {}},
        {"READ", "soubor_fs", "4\\3\\2\\1", "doc", {}, {}, fsrOk, QByteArray("D"), {}},
        {"WRITE", "soubor_fs", "\\", "top", "T", {}, fsrOk, {}, {}},
        {"READ", "soubor_fs", "", "top", {}, {}, fsrOk, QByteArray("T"), {}},
        {"READ", "ZephroTest", "", "top", {}, {}, fsrNotFound, {}, {}},   // roots are apart
        {"WRITE", "ZephroTest", "", "empty", QByteArray(), {}, fsrOk, {}, {}},
        {"READ", "ZephroTest", "", "empty", {}, {}, fsrOk, QByteArray(), {}},
        {"CREATEFILE", "ZephroTest", "c", "zeros", {}, Offset("DIR_FILESIZE", 5), fsrOk, {}, {}},
        {"READ", "ZephroTest", "c", "zeros", {}, {}, fsrOk, QByteArray(5, '\0'), {}},
        {"CREATEFILE", "ZephroTest", "", "a.txt", {}, Offset("DIR_FILESIZE", 2), fsrOk, {}, {}},
        {"READ", "ZephroTest", "", "a.txt", {}, {}, fsrOk, QByteArray(2, '\0'), {}},
        {"DELETEFILE", "ZephroTest", "", "a.txt", {}, {}, fsrOk, {}, {}},
        {"EXISTS", "ZephroTest", "", "a.txt", {}, {}, fsrOk, {}, QStringLiteral("0")},
        {"DELETEFILE", "ZephroTest", "", "a.txt", {}, {}, fsrNotFound, {}, {}},   // already gone
        {"DELETEFILE", "ZephroTest", "x\\y", "z", {}, {}, fsrNotFound, {}, {}},   // a folder stays
        {"DELETEFILE", "ZephroTest", "gone", "a.txt", {}, {}, fsrNotFound, {}, {}},
        {"MOVE", "ZephroTest", "", "empty", {}, {}, fsrBadRequest, {}, {}},
        {"", "ZephroTest", "", "empty", {}, {}, fsrBadRequest, {}, {}},
        {"READ", "Other", "", "empty", {}, {}, fsrUnknownRoot, {}, {}},
        {"READ", "zephrotest", "", "empty", {}, {}, fsrUnknownRoot, {}, {}},
        {"READ", "", "", "empty", {}, {}, fsrUnknownRoot, {}, {}},
        {"READ", "../ZephroTest", "", "empty", {}, {}, fsrUnknownRoot, {}, {}},
        {"READ", "ZephroTest/..", "", "empty", {}, {}, fsrUnknownRoot, {}, {}},
        {"READPART", "ZephroTest", "c", "zeros", {}, {}, fsrBadRequest, {}, {}},   // no offsets
        {"CREATEFILE", "ZephroTest", "c", "zeros", {}, {}, fsrBadRequest, {}, {}},
        {"READPART", "ZephroTest", "c", "zeros", {}, {{"DIR_READOFFSET", Variant(QStringLiteral("abc"))},
                                                       {"DIR_READLEN", Variant(1)}}, fsrBadRequest, {}, {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep &s = steps[i];
        // The index is part of the trace because several rows have the same action and name and
        // differ only in what happened before them.
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << s.Action << " " << s.Subdir << " " << s.Name);
        const TReply reply = Call(*Store, QString::fromUtf8(s.Action), QString::fromUtf8(s.Root),
                                  QString::fromUtf8(s.Subdir), QString::fromUtf8(s.Name), s.Data, s.Extras);
        EXPECT_EQ(reply.Result, s.Result) << reply.Error.toStdString();
        // Holds in both directions: a success carries no error text, and a failure must carry one.
        EXPECT_EQ(reply.Error.isEmpty(), s.Result == fsrOk) << reply.Error.toStdString();
        if (s.Result != fsrOk) {
            // A failed request gives nothing back, not even the content that a refused WRITE sent
            // along in DIR_DATA.
            EXPECT_TRUE(reply.Bytes.isEmpty() && reply.Text.isEmpty());
        }
        if (s.Bytes) {
            EXPECT_EQ(reply.Bytes, *s.Bytes);
        }
        if (s.Text) {
            EXPECT_EQ(reply.Text, *s.Text);
        }
    }
    // The replies alone could agree with each other and still be wrong; these checks look at the
    // disk to see that both separators became real nested folders.
    EXPECT_EQ(ReadDisk(StorePath + QStringLiteral("/soubor_fs/4/3/2/1/doc")), QByteArray("D"));
    EXPECT_EQ(ReadDisk(Root(QStringLiteral("x/y/z/čůř.bin"))), QByteArray("\x00\x01\xFF", 3));
    EXPECT_TRUE(QFileInfo(Root(QStringLiteral("x/y/z"))).isDir());
    EXPECT_EQ(Tree(OutsidePath), QStringList{QStringLiteral("secret")});
}

// The content of a WRITE as bytes, 8-bit text or wide text (turned into the ANSI code page when
// it can be, refused when it cannot, never stored as UTF-16).
TEST_F(FileStoreTest, WriteDataTypes)
{
    // These requests are built by hand, since Call sends DIR_DATA as bytes each time and could not
    // show the difference between the value types.
    struct TCase {
        const char *Name;
        TZpFieldType Type;
        Variant Value;
        int32_t Result;
        QByteArray OnDisk;
    };
    // The text "čůř" must end up as three bytes, E8 F9 F8, one for each letter; both UTF-8 and
    // UTF-16 would take six. The Japanese text has no such form, so the request fails and no file
    // may appear.
    const std::vector<TCase> cases = {
        {"bytes", ftVarBytes, Variant::FromBytes(QByteArray("\x00\x81\xFF", 3)), fsrOk, QByteArray("\x00\x81\xFF", 3)},
        {"8-bit text", ftString, Variant(QByteArray("abc")), fsrOk, QByteArray("abc")},
        {"wide text", ftString, Variant(QString::fromUtf8("čůř")), fsrOk, QByteArray("\xE8\xF9\xF8")},
        {"wide text outside the code page", ftString, Variant(QString::fromUtf8("日本")), fsrBadRequest, QByteArray("<missing>")},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TZpParams params;
        params.CreateParam(ftString, QStringLiteral("DIR_NAME"), ptInput)->SetAsString(QStringLiteral("ZephroTest"));
        params.CreateParam(ftString, QStringLiteral("DIR_ACTION"), ptInput)->SetAsString(QStringLiteral("WRITE"));
        params.CreateParam(ftString, QStringLiteral("DIR_FILENAME"), ptInput)->SetAsString(QLatin1String(c.Name));
        params.CreateParam(c.Type, QStringLiteral("DIR_DATA"), ptInputOutput)->SetAsVariant(c.Value);
        Store->Handle(&params);
        EXPECT_EQ(params.ParamByName(QStringLiteral("DIR_RESULT"))->AsInteger(), c.Result);
        EXPECT_EQ(ReadDisk(Root(QLatin1String(c.Name))), c.OnDisk);
        // The content sent is cleared from the reply in every case, including the refused one.
        EXPECT_EQ(params.ParamByName(QStringLiteral("DIR_DATA"))->AsBytes(), QByteArray());
    }
}

TEST_F(FileStoreTest, ReplyParametersAreCreatedWhenTheRequestLacksThem)
{
    TZpParams params;
    params.CreateParam(ftString, QStringLiteral("DIR_ACTION"), ptInput)->SetAsString(QStringLiteral("DIR"));
    params.CreateParam(ftString, QStringLiteral("DIR_NAME"), ptInput)->SetAsString(QStringLiteral("ZephroTest"));
    Store->Handle(&params);
    ASSERT_NE(params.FindParam(QStringLiteral("DIR_RESULT")), nullptr);
    EXPECT_EQ(params.FindParam(QStringLiteral("DIR_RESULT"))->AsInteger(), fsrOk);
    // An empty root lists no entries, so only the two separators around its empty path remain.
    EXPECT_EQ(params.FindParam(QStringLiteral("DIR_DATA"))->AsString(), QStringLiteral("||"));

    // With no parameters at all there is no action to carry out, yet the caller still gets a
    // result and an error text, in parameters that the store adds itself.
    TZpParams bare;
    Store->Handle(&bare);
    EXPECT_EQ(bare.FindParam(QStringLiteral("DIR_RESULT"))->AsInteger(), fsrBadRequest);
    EXPECT_FALSE(bare.FindParam(QStringLiteral("DIR_ERROR"))->AsString().isEmpty());
    // A null collection has no place for a reply; the call just has to return.
    Store->Handle(nullptr);
}

TEST_F(FileStoreTest, ListingHoldsFoldersAndSizesWhereTheClientLooks)
{
    // Written in the order b, a, while the pattern below expects a before b: the listing is sorted
    // and does not follow the order of creation.
    ASSERT_EQ(Call(*Store, "WRITE", "ZephroTest", "", "b.txt", Pattern(1024)).Result, fsrOk);
    ASSERT_EQ(Call(*Store, "WRITE", "ZephroTest", "", "a.txt", "12345").Result, fsrOk);
    ASSERT_EQ(Call(*Store, "WRITE", "ZephroTest", "sub", "in.txt", "x").Result, fsrOk);
    // 2147483647 is the largest signed 32-bit number, so this size shows that the listing carries
    // it without loss or a change of sign.
    ASSERT_EQ(Call(*Store, "CREATEFILE", "ZephroTest", "", "huge", {}, Offset("DIR_FILESIZE", 2147483647)).Result, fsrOk);
    // Not listed: links, and what no request could name.
    ASSERT_EQ(::symlink(OutsidePath.toUtf8().constData(), Root(QStringLiteral("out")).toUtf8().constData()), 0);
    // Made directly on disk, because the store refuses such a name. Its "|" would split one entry
    // into more fields and shift the ones after it.
    QFile odd(Root(QStringLiteral("odd|name")));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();

    const TReply root = Call(*Store, "DIR", "ZephroTest", "", "*.*");
    ASSERT_EQ(root.Result, fsrOk) << root.Error.toStdString();
    const QString t = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d");
    // An entry is three fields, size or <DIR>, time and name, with folders first. After the last
    // name comes the listed folder's path, empty for a root, hence the two separators at the end.
    // The single arg call fills every %1 with the time pattern.
    const QRegularExpression shape(QStringLiteral("^\\|<DIR>\\|%1\\|sub\\|5\\|%1\\|a\\.txt\\|1024\\|%1\\|b\\.txt\\|"
                                                  "2147483647\\|%1\\|huge\\|\\|$").arg(t));
    EXPECT_TRUE(shape.match(root.Text).hasMatch()) << root.Text.toStdString();
    EXPECT_TRUE(root.Text.contains(QStringLiteral("|sub|")));
    EXPECT_TRUE(root.Text.contains(QStringLiteral("||")));   // the root names itself: an empty path
    EXPECT_EQ(SizeFromListing(root.Text, QStringLiteral("a.txt")), 5);
    EXPECT_EQ(SizeFromListing(root.Text, QStringLiteral("b.txt")), 1024);
    EXPECT_EQ(SizeFromListing(root.Text, QStringLiteral("huge")), 2147483647);
    // A folder has no size to read, so it looks the same to the client as a name that is missing.
    EXPECT_EQ(SizeFromListing(root.Text, QStringLiteral("sub")), -1);
    EXPECT_EQ(SizeFromListing(root.Text, QStringLiteral("missing")), -1);

    const TReply sub = Call(*Store, "DIR", "ZephroTest", "\\sub\\", "*.*");
    ASSERT_EQ(sub.Result, fsrOk);
    EXPECT_TRUE(sub.Text.startsWith(QStringLiteral("|1|"))) << sub.Text.toStdString();
    // The path at the end is "sub", without the backslashes that the request put around it.
    EXPECT_TRUE(sub.Text.endsWith(QStringLiteral("|in.txt|sub|"))) << sub.Text.toStdString();
    EXPECT_EQ(SizeFromListing(sub.Text, QStringLiteral("in.txt")), 1);

    EXPECT_EQ(Call(*Store, "DIR", "soubor_fs", "", "*.*").Text, QStringLiteral("||"));
}

TEST_F(FileStoreTest, ThreeMegabytesInPartsRoundTrip)
{
    // 3 * 1048576 + 12345 = 3158073 bytes, so the last part starts at 3145728 and is not a full
    // one.
    const int64_t size = 3 * cMiB + 12345;   // three whole parts and a short one
    const QByteArray content = Pattern(size);
    const QString folder = QStringLiteral("\\7\\0\\9\\");
    // The name contains "+", "," and "=", which have to reach the disk and the listing unchanged.
    const QString name = QStringLiteral("Zk3+aHR0cA,,x9Q8aW1hZ2U==");
    // The file needs its full size first: WRITEPART fills an existing file and neither creates nor
    // extends one, as OffsetsLengthsAndLimits shows.
    ASSERT_EQ(Call(*Store, "CREATEFILE", "soubor_fs", folder, name, {}, Offset("DIR_FILESIZE", size)).Result, fsrOk);
    for (int64_t offset = 0; offset < size; offset += cMiB) {
        // mid stops at the end of the content, so the fourth round sends just the remaining 12345
        // bytes.
        const QByteArray part = content.mid(qsizetype(offset), qsizetype(cMiB));
        const TReply reply = Call(*Store, "WRITEPART", "soubor_fs", folder, name, part, Offset("DIR_WRITEOFFSET", offset));
        ASSERT_EQ(reply.Result, fsrOk) << reply.Error.toStdString();
        EXPECT_TRUE(reply.Bytes.isEmpty());
    }
    EXPECT_EQ(ReadDisk(StorePath + QStringLiteral("/soubor_fs/7/0/9/") + name), content);

    const TReply listing = Call(*Store, "DIR", "soubor_fs", folder, "*.*");
    ASSERT_EQ(SizeFromListing(listing.Text, name), size);
    QByteArray back;
    // The length must be cut to what is left, because a range reaching past the end is refused and
    // not shortened. At offset 3145728 the request is for 12345 bytes.
    for (int64_t offset = 0; offset < size; offset += cMiB) {
        const TReply reply = Call(*Store, "READPART", "soubor_fs", folder, name, {},
                                  ReadRange(offset, std::min(cMiB, size - offset)));
        ASSERT_EQ(reply.Result, fsrOk) << reply.Error.toStdString();
        back += reply.Bytes;
    }
    // Compared as a plain condition, so that a mismatch does not print megabytes of content; the
    // size is compared separately to give a readable number.
    EXPECT_TRUE(back == content);
    EXPECT_EQ(back.size(), size);
}

TEST_F(FileStoreTest, FailedWholeWriteLeavesTheOldFile)
{
    ASSERT_EQ(Call(*Store, "WRITE", "ZephroTest", "", "keep", "old content").Result, fsrOk);

    // The system stops the write part-way: a file size limit below the new content.
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit goes down, as a process without privileges could not raise the hard one
    // again. 64 KiB lies well below the 1 MiB that both calls try to store.
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const TReply failed = Call(*Store, "WRITE", "ZephroTest", "", "keep", Pattern(cMiB));
    const TReply failedCreate = Call(*Store, "CREATEFILE", "ZephroTest", "", "keep", {}, Offset("DIR_FILESIZE", cMiB));
    // The limit holds for the whole process, the test's own output included, so it is lifted
    // before any result is checked. The signal handling follows after it, while no write can hit
    // the limit any more.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_EQ(::sigaction(SIGXFSZ, &previous, nullptr), 0);

    EXPECT_EQ(failed.Result, fsrIoError);
    EXPECT_FALSE(failed.Error.isEmpty());
    EXPECT_EQ(failedCreate.Result, fsrIoError);
    // Both failed calls were aimed at this file, so neither WRITE nor CREATEFILE may touch the old
    // content before the new one is complete.
    EXPECT_EQ(Call(*Store, "READ", "ZephroTest", "", "keep").Bytes, QByteArray("old content"));
    // No temporary file is left behind.
    EXPECT_EQ(Tree(Root()), QStringList{QStringLiteral("keep")});
}

// Names and folders that must not reach anything: every action refuses them before touching the
// disk, and nothing appears outside the store or inside it.
TEST_F(FileStoreTest, RefusedNamesAndFolders)
{
    // Three links lead out of the store: a folder directly in the root, a file, and a folder below
    // a real one. Links made on disk are needed because the text of such a path looks harmless.
    ASSERT_EQ(::symlink(OutsidePath.toUtf8().constData(), Root(QStringLiteral("link")).toUtf8().constData()), 0);
    ASSERT_EQ(::symlink((OutsidePath + QStringLiteral("/secret")).toUtf8().constData(),
                        Root(QStringLiteral("flink")).toUtf8().constData()), 0);
    ASSERT_TRUE(QDir().mkpath(Root(QStringLiteral("real"))));
    ASSERT_EQ(::symlink(OutsidePath.toUtf8().constData(), Root(QStringLiteral("real/deep")).toUtf8().constData()), 0);
    // Taken after the links are made, so the comparison at the end shows only what the requests
    // changed.
    const QStringList before = Tree(Root());

    struct TCase {
        QString Subdir;
        QString Name;
    };
    // Some of these are close to paths that ActionsTable accepts: a single leading or trailing
    // backslash is fine, but a leading "/" or an empty part in the middle, as in "a\\b", is not.
    // The explicit length 3 keeps the zero byte inside the text, 256 letters are one more than the
    // 255 bytes Linux file systems usually allow, and a lone surrogate has no valid UTF-8 form.
    const std::vector<TCase> cases = {
        {"", "../x"},
        {"", ".."},
        {"", "."},
        {"", ""},
        {"", "..\\secret"},
        {"a\\..\\..\\x", "f"},
        {"..", "secret"},
        {"..\\..\\outside", "secret"},
        {"a/../..", "x"},
        {"", "/etc/passwd"},
        {"/etc", "passwd"},
        {"/", "x"},
        {"C:\\x", "f"},
        {"", "C:\\x"},
        {"", "C:x"},
        {"", QString::fromUtf8("x\0y", 3)},
        {QString::fromUtf8("a\0b", 3), "f"},
        {"", "x\ny"},
        {"", "tab\there"},
        {"", "a|b"},
        {"", "*.*"},
        {"", "what?"},
        {"a\\\\b", "f"},
        {"\\\\server\\share", "f"},
        {"", QString(256, QLatin1Char('n'))},
        {"", QString(QChar(0xD800))},   // a lone surrogate
        // Links inside the store, as folder, as a folder further down and as the file itself.
        {"link", "secret"},
        {"link\\sub", "x"},
        {"real\\deep", "secret"},
        {"", "flink"},
    };
    // EXISTS has to refuse too and may not answer "0", and so must the reading actions. DIR is
    // missing here because it takes "*.*" as its name, which the other actions must reject; it has
    // its own loop below.
    const char *const actions[] = {"READ", "WRITE", "EXISTS", "DELETEFILE", "CREATEFILE", "WRITEPART", "READPART"};
    for (const TCase &c : cases) {
        for (const char *action : actions) {
            SCOPED_TRACE(testing::Message() << action << " [" << c.Subdir.toStdString() << "] ["
                                            << c.Name.toStdString() << "]");
            // The parameters an action needs are supplied with sound values, so that fsrBadPath
            // can only be the answer to the path and not be hidden by a complaint about a missing
            // number.
            std::vector<TExtra> extras;
            if (QLatin1String(action) == QLatin1String("CREATEFILE"))
                extras = Offset("DIR_FILESIZE", 3);
            else if (QLatin1String(action) == QLatin1String("WRITEPART"))
                extras = Offset("DIR_WRITEOFFSET", 0);
            else if (QLatin1String(action) == QLatin1String("READPART"))
                extras = ReadRange(0, 3);
            const TReply reply = Call(*Store, QLatin1String(action), QStringLiteral("ZephroTest"), c.Subdir,
                                      c.Name, QByteArray("bad"), extras);
            EXPECT_EQ(reply.Result, fsrBadPath) << reply.Error.toStdString();
            EXPECT_FALSE(reply.Error.isEmpty());
            EXPECT_TRUE(reply.Bytes.isEmpty() && reply.Text.isEmpty());
        }
    }
    // For a listing only the folder can be wrong, so these are the folder cases, again with links
    // at the first level and further down.
    for (const char *subdir : {"link", "link\\sub", "real\\deep", "..", "/etc", "C:\\x", "a\\\\b"}) {
        SCOPED_TRACE(subdir);
        EXPECT_EQ(Call(*Store, "DIR", "ZephroTest", QString::fromUtf8(subdir), "*.*").Result, fsrBadPath);
    }
    // None of the refused writes may have made a folder or file on the way, and had one followed a
    // link, the word "bad" would now stand in the outside file.
    EXPECT_EQ(Tree(Root()), before);
    EXPECT_EQ(Tree(OutsidePath), QStringList{QStringLiteral("secret")});
    EXPECT_EQ(ReadDisk(OutsidePath + QStringLiteral("/secret")), QByteArray("secret"));
    EXPECT_EQ(Tree(StorePath + QStringLiteral("/soubor_fs")), QStringList());
}

TEST_F(FileStoreTest, OffsetsLengthsAndLimits)
{
    // Small limits that differ from each other, so each one can be passed alone: 1000 bytes for a
    // file, 500 for a whole READ or WRITE, 50 for one part.
    TFileStoreLimits limits;
    limits.MaxFileSize = 1000;
    limits.MaxWholeTransfer = 500;
    limits.MaxPart = 50;
    const TFileStore small(StorePath, limits);
    ASSERT_EQ(Call(small, "CREATEFILE", "ZephroTest", "", "f", {}, Offset("DIR_FILESIZE", 100)).Result, fsrOk);
    // 600 bytes is allowed for a file but is more than one whole transfer, so this file can be
    // created and yet not be read with READ.
    ASSERT_EQ(Call(small, "CREATEFILE", "ZephroTest", "", "big", {}, Offset("DIR_FILESIZE", 600)).Result, fsrOk);

    struct TCase {
        const char *Action;
        const char *Name;
        QByteArray Data;
        std::vector<TExtra> Extras;
        int32_t Result;
        // Checked on failures as well, where it is 0: a refused read may not return the part of
        // the range that exists.
        qsizetype Returned;   // bytes in DIR_DATA
    };
    // Adding this offset to an equal length gives 4294967294, which does not fit a signed 32-bit
    // number; the check must not let such a sum wrap around into a valid range.
    const int64_t big = 2147483647;
    // The file f has 100 bytes: 90 + 10 just fits, 95 + 10 does not, and offset 100 is allowed
    // only with length 0. The part limit is checked before the range, so offset and length both at
    // the maximum give fsrTooLarge, while the same offset with length 1 gives fsrBadRange.
    const std::vector<TCase> cases = {
        {"READPART", "f", {}, ReadRange(0, 50), fsrOk, 50},
        {"READPART", "f", {}, ReadRange(90, 10), fsrOk, 10},
        {"READPART", "f", {}, ReadRange(100, 0), fsrOk, 0},
        {"READPART", "f", {}, ReadRange(-1, 10), fsrBadRange, 0},
        {"READPART", "f", {}, ReadRange(0, -1), fsrBadRange, 0},
        {"READPART", "f", {}, ReadRange(95, 10), fsrBadRange, 0},
        {"READPART", "f", {}, ReadRange(101, 0), fsrBadRange, 0},
        {"READPART", "f", {}, ReadRange(big, 1), fsrBadRange, 0},
        {"READPART", "f", {}, ReadRange(big, big), fsrTooLarge, 0},
        {"READPART", "f", {}, ReadRange(0, 51), fsrTooLarge, 0},
        {"READPART", "missing", {}, ReadRange(0, 1), fsrNotFound, 0},
        {"WRITEPART", "f", QByteArray(10, 'w'), Offset("DIR_WRITEOFFSET", 90), fsrOk, 0},
        {"WRITEPART", "f", QByteArray(), Offset("DIR_WRITEOFFSET", 100), fsrOk, 0},
        {"WRITEPART", "f", QByteArray(10, 'x'), Offset("DIR_WRITEOFFSET", -1), fsrBadRange, 0},
        {"WRITEPART", "f", QByteArray(10, 'x'), Offset("DIR_WRITEOFFSET", 95), fsrBadRange, 0},
        {"WRITEPART", "f", QByteArray(1, 'x'), Offset("DIR_WRITEOFFSET", 100), fsrBadRange, 0},
        {"WRITEPART", "f", QByteArray(1, 'x'), Offset("DIR_WRITEOFFSET", big), fsrBadRange, 0},
        {"WRITEPART", "f", QByteArray(51, 'x'), Offset("DIR_WRITEOFFSET", 0), fsrTooLarge, 0},
        {"WRITEPART", "missing", QByteArray(1, 'x'), Offset("DIR_WRITEOFFSET", 0), fsrNotFound, 0},
        {"CREATEFILE", "g", {}, Offset("DIR_FILESIZE", -1), fsrBadRange, 0},
        {"CREATEFILE", "g", {}, Offset("DIR_FILESIZE", 1001), fsrTooLarge, 0},
        {"CREATEFILE", "g", {}, Offset("DIR_FILESIZE", big), fsrTooLarge, 0},
        {"WRITE", "g", QByteArray(501, 'x'), {}, fsrTooLarge, 0},
        {"READ", "big", {}, {}, fsrTooLarge, 0},
        {"READ", "f", {}, {}, fsrOk, 100},
    };
    // The rows share the file f, but only one of the writes puts bytes into it, so the order does
    // not affect the sizes returned.
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Action << " " << c.Name << " " << c.Data.size());
        const TReply reply = Call(small, QLatin1String(c.Action), QStringLiteral("ZephroTest"), QString(),
                                  QLatin1String(c.Name), c.Data, c.Extras);
        EXPECT_EQ(reply.Result, c.Result) << reply.Error.toStdString();
        EXPECT_EQ(reply.Bytes.size(), c.Returned);
    }
    // Only the one good part landed; the size stays what CREATEFILE gave.
    EXPECT_EQ(ReadDisk(Root(QStringLiteral("f"))), QByteArray(90, '\0') + QByteArray(10, 'w'));
    // Neither the refused CREATEFILE and WRITE requests for g nor the WRITEPART to a missing file
    // may leave even an empty file behind.
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("g"))));
    EXPECT_FALSE(QFileInfo::exists(Root(QStringLiteral("missing"))));
}

} // namespace
