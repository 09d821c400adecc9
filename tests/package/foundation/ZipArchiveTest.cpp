// The ZIP reader on archives written by Python's zipfile and by Info-ZIP, and on hand-built
// archives for the forms those tools do not write.
#include "package/foundation/ZpZipArchive.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <random>

namespace {

// ---- helpers ---------------------------------------------------------------------------------

QByteArray Random(int size, unsigned seed)
{
    // The generator is seeded by the caller and the cast keeps the low eight bits of each draw, so
    // equal arguments give equal bytes. The tests rely on it: they call this again for the
    // expected contents instead of keeping the first copy.
    std::mt19937 rng(seed);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(rng());
    return out;
}

// The running number keeps the lines from being identical while the rest repeats, so the text
// packs well but not trivially. The cut is made in bytes and may split a two-byte UTF-8 character,
// which does no harm because contents are compared as bytes.
QByteArray Text(int size)
{
    QByteArray out;
    for (int i = 0; out.size() < size; ++i)
        out += "line " + QByteArray::number(i) + " of the text, příliš žluťoučký kůň\n";
    out.truncate(size);
    return out;
}

// Creates the missing parent folders first, since QFile does not make them. The assertion leaves
// just this function when the file cannot be opened; the calling test is marked as failed but runs
// on.
void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives a marker text instead of an empty array, so a missing file is
// not mistaken for an existing empty one such as empty.txt.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Regular files below a folder, by relative path.
std::map<QString, QByteArray> Tree(const QString &root)
{
    std::map<QString, QByteArray> files;
    // Hidden files are included, so a leftover with a leading dot shows up as an extra entry.
    // Folders are not listed, and the iterator does not descend into linked folders, as
    // FollowSymlinks is not set.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        files[QDir(root).relativeFilePath(p)] = ReadFile(p);
    }
    return files;
}

// The files that the tool-written archives hold.
std::map<QString, QByteArray> SourceFiles()
{
    // The set covers an empty file, a single byte, data that deflate cannot shrink, and long text
    // that it shrinks well, at three folder depths. It is built anew on each call with the same
    // result, so it serves both as the source and as the expectation.
    return {{"a.txt", Text(10000)},
            {"empty.txt", {}},
            {"one.txt", "1"},
            {"sub/b.bin", Random(150000, 1)},
            {"sub/deeper/c.txt", Text(300000)}};
}

void WriteSource(const QString &root)
{
    for (const auto &[name, data] : SourceFiles())
        WriteFile(root + "/" + name, data);
}

// Runs a program to its end with the given standard input. A non-zero exit adds a test failure
// with the program's error output, while a program that does not start just gives false, so
// callers wrap the call in ASSERT_TRUE.
bool RunTool(const QString &program, const QStringList &args, const QString &workDir = {}, const QByteArray &input = {})
{
    QProcess p;
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    if (!p.waitForStarted())
        return false;
    p.write(input);
    // Closing the channel gives the program an end of input; without it a tool that reads standard
    // input to its end would wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

bool Python(const QString &script, const QStringList &args)
{
    return RunTool(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
}

// Turns the outcome of an action into a text, so that refusals and successes can be compared in
// the same way and put into tables. Exceptions of types not derived from Exception pass through
// and fail the test in the framework.
QString ErrorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const Exception &e) {
        return e.Message;
    }
    return QStringLiteral("<no error>");
}

// ---- a small writer for hand-built archives ---------------------------------------------------

struct TEntry
{
    // The defaults describe a well-formed deflated entry. WriteZip computes sizes and CRC from
    // Data, and a value set in one of the optional fields replaces the computed one, so a test
    // changes one property and leaves the rest consistent.
    TEntry(const QByteArray &name, const QByteArray &data, int method = 8, uint16_t flag = 0, uint8_t host = 0,
           const QByteArray &extra = {})
        : Name(name), Data(data), Method(method), Flag(flag), Host(host), Extra(extra)
    {
    }
    QByteArray Name;
    QByteArray Data;
    int Method = 8;
    uint16_t Flag = 0;
    uint8_t Host = 0;
    QByteArray Extra; // central extra field; the local one stays empty
    QByteArray Comment;
    uint32_t ExternalAttributes = 0;
    uint32_t DosDateTime = 0x58735DAF; // 2024-03-19 11:45:30
    // Declared in both headers in place of the true values.
    std::optional<uint32_t> Crc;
    std::optional<uint32_t> Size;
    std::optional<uint32_t> CompressedSize;
    // Declared in the local header only.
    std::optional<uint32_t> LocalCrc;
    std::optional<uint32_t> LocalSize;
    std::optional<uint16_t> LocalMethod;
    // The central entry points at this entry's local header (by index) instead of its own.
    std::optional<size_t> SharesLocalHeaderOf;
    bool BadLocalSignature = false;
    bool BadCentralSignature = false;
};

// Gives the bare deflate stream that ZIP entries hold: the negative window size makes zlib leave
// out its own header and checksum. Empty input still gives a short non-empty stream, so an empty
// deflated entry has a compressed size above zero.
QByteArray RawDeflate(const QByteArray &data, int level = 6)
{
    z_stream s{};
    deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case for this input, so a single deflate call with Z_FINISH
    // can complete the stream and no output loop is needed.
    QByteArray out(int(deflateBound(&s, uLong(data.size()))) + 16, '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    deflate(&s, Z_FINISH);
    out.truncate(int(s.total_out));
    deflateEnd(&s);
    return out;
}

uint32_t Crc(const QByteArray &data)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// Appends the value with its lowest byte first, as ZIP fields are stored: 0x04034B50 becomes 50 4B
// 03 04. The width in the file comes from T, which is why callers name it explicitly. Widening to
// 64 bits first keeps the shifts defined for narrow types.
template <typename T>
void Put(QByteArray &out, T v)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        out.append(char(uint64_t(v) >> (8 * i)));
}

// An extra field is a chain of such blocks: two bytes of identifier, two bytes of data length,
// then the data. ExtraBlock(0x9901, "AE") gives 01 99 02 00 41 45.
QByteArray ExtraBlock(uint16_t id, const QByteArray &data)
{
    QByteArray b;
    Put<uint16_t>(b, id);
    Put<uint16_t>(b, uint16_t(data.size()));
    return b + data;
}

// The data is a version byte, a four-byte CRC written here as zero, and the name in UTF-8. With
// the name "x" that makes six bytes after the block header.
QByteArray UnicodePathBlock(const QString &name, uint8_t version = 1)
{
    QByteArray d;
    Put<uint8_t>(d, version);
    Put<uint32_t>(d, 0);
    return ExtraBlock(0x7075, d + name.toUtf8());
}

// The offsets count through the whole archive body as if it were one file, also when it is split.
// Files holds the numbered parts in order and the main file last.
struct TZipLayout
{
    QStringList Files;
    qint64 CentralStart = 0;
    qint64 CentralEnd = 0;
};

// Writes the archive; with SplitSize the bytes before the end record are cut into parts of
// that size (.z01, .z02, ...) and the rest goes to the main file.
TZipLayout WriteZip(const QString &mainPath, const std::vector<TEntry> &entries, qint64 SplitSize = 0,
                    const QByteArray &comment = {})
{
    TZipLayout layout;
    // Turns an offset in the joined body into a part number, counted from zero, and an offset
    // inside that part. With a split size of 1400, position 3000 is offset 200 of part 2; without
    // splitting everything lies in part 0.
    auto where = [&](qint64 pos) {
        return SplitSize ? std::pair<uint16_t, uint32_t>(uint16_t(pos / SplitSize), uint32_t(pos % SplitSize))
                         : std::pair<uint16_t, uint32_t>(0, uint32_t(pos));
    };
    QByteArray body;
    std::vector<qint64> localAt;
    for (const TEntry &e : entries) {
        // Data is packed for method 8 alone. Entries of any other method carry their bytes
        // unchanged, so a case with method 9 or 12 tests how the reader treats the number, not a
        // real stream of that kind.
        const QByteArray packed = e.Method == 8 ? RawDeflate(e.Data) : e.Data;
        // The offset must be noted before the header is appended, because the central entry has to
        // point at the first byte of the local header.
        localAt.push_back(body.size());
        Put<uint32_t>(body, e.BadLocalSignature ? 0x04034B51 : 0x04034B50);
        Put<uint16_t>(body, 20);
        Put<uint16_t>(body, e.Flag);
        // The overrides are layered: a value for the local header wins, then one for both headers,
        // then the true value. Setting Size therefore keeps the two headers in agreement, while
        // LocalSize makes them differ.
        Put<uint16_t>(body, e.LocalMethod.value_or(uint16_t(e.Method)));
        Put<uint32_t>(body, e.DosDateTime);
        Put<uint32_t>(body, e.LocalCrc.value_or(e.Crc.value_or(Crc(e.Data))));
        Put<uint32_t>(body, e.CompressedSize.value_or(uint32_t(packed.size())));
        Put<uint32_t>(body, e.LocalSize.value_or(e.Size.value_or(uint32_t(e.Data.size()))));
        Put<uint16_t>(body, uint16_t(e.Name.size()));
        // The local extra field has length zero even when the central one is filled, so the data
        // begins 30 bytes plus the name length after the start of the local header. SubStreamView
        // computes its offset from this.
        Put<uint16_t>(body, 0);
        body += e.Name + packed;
    }
    layout.CentralStart = body.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        const TEntry &e = entries[i];
        // Packing again gives the same bytes as in the first loop, since input and settings are
        // equal, so both headers state the same compressed size.
        const QByteArray packed = e.Method == 8 ? RawDeflate(e.Data) : e.Data;
        Put<uint32_t>(body, e.BadCentralSignature ? 0x02014B51 : 0x02014B50);
        // The low byte of "version made by" holds the version times ten, so 63 stands for 6.3,
        // which EntryTimes reads back as 6 and 3. The high byte is the host system.
        Put<uint8_t>(body, 63);
        Put<uint8_t>(body, e.Host);
        Put<uint16_t>(body, 20);
        Put<uint16_t>(body, e.Flag);
        Put<uint16_t>(body, uint16_t(e.Method));
        Put<uint32_t>(body, e.DosDateTime);
        Put<uint32_t>(body, e.Crc.value_or(Crc(e.Data)));
        Put<uint32_t>(body, e.CompressedSize.value_or(uint32_t(packed.size())));
        Put<uint32_t>(body, e.Size.value_or(uint32_t(e.Data.size())));
        Put<uint16_t>(body, uint16_t(e.Name.size()));
        Put<uint16_t>(body, uint16_t(e.Extra.size()));
        Put<uint16_t>(body, uint16_t(e.Comment.size()));
        // An entry that shares another's header still has its own local header and data in the
        // body; the directory just does not point at them.
        const qint64 local = localAt[e.SharesLocalHeaderOf.value_or(i)];
        Put<uint16_t>(body, where(local).first);
        Put<uint16_t>(body, 0);
        Put<uint32_t>(body, e.ExternalAttributes);
        Put<uint32_t>(body, where(local).second);
        body += e.Name + e.Extra + e.Comment;
    }
    layout.CentralEnd = body.size();
    // The last part is the main file. A body of 3500 bytes with a split size of 1000 gives four
    // parts, the main one holding 500 bytes. A body of exactly 3000 also gives four, and the main
    // file then begins with the end record.
    const int parts = SplitSize ? int(body.size() / SplitSize) + 1 : 1;
    QByteArray ecd;
    Put<uint32_t>(ecd, 0x06054B50);
    Put<uint16_t>(ecd, uint16_t(parts - 1));
    Put<uint16_t>(ecd, where(layout.CentralStart).first);
    Put<uint16_t>(ecd, uint16_t(entries.size()));
    Put<uint16_t>(ecd, uint16_t(entries.size()));
    Put<uint32_t>(ecd, uint32_t(layout.CentralEnd - layout.CentralStart));
    Put<uint32_t>(ecd, where(layout.CentralStart).second);
    Put<uint16_t>(ecd, uint16_t(comment.size()));
    // PartFileName counts from zero, so index 0 is the .z01 file. The main file is not among these
    // and is written after the loop.
    for (int i = 0; i < parts - 1; ++i) {
        const QString name = TZpZIPArchive::PartFileName(mainPath, i);
        WriteFile(name, body.mid(qsizetype(i) * SplitSize, SplitSize));
        layout.Files << name;
    }
    // The end record is appended after the cutting, so a part boundary cannot fall inside it.
    // Without a split size the offset is zero and the file takes the whole body.
    WriteFile(mainPath, body.mid(qsizetype(parts - 1) * (SplitSize ? SplitSize : 0)) + ecd + comment);
    layout.Files << mainPath;
    return layout;
}

// Each test gets its own temporary folder, removed again with the fixture, so archive names such
// as t.zip can be used by several tests. A fatal failure in SetUp keeps the test body from running
// without a folder.
class ZipTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(FTemp.isValid()); }
    QString Path(const QString &name) const { return FTemp.filePath(name); }

    // Lists and extracts an archive and compares with the files it was made from.
    void ExpectExtractsExactly(const QString &archive, const std::map<QString, QByteArray> &expected,
                               const QStringList &folders = {})
    {
        // Listing and extraction are checked separately, so a name missing from the directory and
        // a file missing on disk give different messages.
        TZpZIPArchive zip(archive, true);
        QStringList names;
        for (int i = 0; i < zip.ItemsCount(); ++i)
            names << zip.ItemFilePathName(i);
        for (const auto &[name, data] : expected)
            EXPECT_TRUE(names.contains(name)) << name.toStdString();
        for (const QString &f : folders)
            EXPECT_TRUE(names.contains(f)) << f.toStdString();
        // Together with the containment checks above, the equal count shows that the archive lists
        // nothing beyond the expected files and folders.
        EXPECT_EQ(names.size(), int(expected.size() + folders.size()));

        // A fresh folder for each call, as a test may call this more than once and files left by
        // an earlier extraction could hide ones that were not written.
        const QString out = Path(QStringLiteral("out-%1").arg(++FOutCount));
        zip.SaveAllItemsToDisk(out, nullptr);
        const auto got = Tree(out);
        EXPECT_EQ(got.size(), expected.size());
        for (const auto &[name, data] : expected) {
            auto it = got.find(name);
            ASSERT_NE(it, got.end()) << name.toStdString();
            // The comparison is done inside EXPECT_TRUE so that a mismatch reports the name and
            // does not print contents of up to 300000 bytes.
            EXPECT_TRUE(it->second == data) << name.toStdString();
        }
        for (const QString &f : folders)
            EXPECT_TRUE(QFileInfo(out + "/" + f).isDir()) << f.toStdString();

        // One entry through a stream too.
        for (int i = 0; i < zip.ItemsCount(); ++i) {
            // Folder entries are not in the expected map and are passed over; the loop ends after
            // the first real file, whichever the archive lists first.
            auto it = expected.find(zip.ItemFilePathName(i));
            if (it == expected.end())
                continue;
            TBytesStream s;
            zip.SaveItemToStream(i, &s);
            EXPECT_TRUE(s.Bytes() == it->second);
            break;
        }
    }

    QTemporaryDir FTemp;
    int FOutCount = 0;
};

// ---- Python's zipfile --------------------------------------------------------------------------

const char *PythonZipScript = R"(
import os, sys, zipfile
path, root, kind = sys.argv[1], sys.argv[2], sys.argv[3]
method, level = (zipfile.ZIP_STORED, None) if kind == 'stored' else (zipfile.ZIP_DEFLATED, int(kind))
with zipfile.ZipFile(path, 'w') as z:
    for d, dirs, files in sorted(os.walk(root)):
        dirs.sort()
        for f in sorted(files):
            full = os.path.join(d, f)
            z.write(full, os.path.relpath(full, root), compress_type=method, compresslevel=level)
    z.writestr(zipfile.ZipInfo('empty/dir/'), b'')
)";

class PythonZipTest : public ZipTest, public ::testing::WithParamInterface<const char *>
{
};

TEST_P(PythonZipTest, ListsAndExtractsExactly)
{
    WriteSource(Path("src"));
    ASSERT_TRUE(Python(PythonZipScript, {Path("p.zip"), Path("src"), GetParam()}));
    // The script adds files from the walk but no entries for their folders, so the one folder
    // listed is the one it writes explicitly. Its trailing slash and empty contents must lead to a
    // real folder on disk.
    ExpectExtractsExactly(Path("p.zip"), SourceFiles(), {"empty/dir/"});
}

// Test names may hold letters and digits and must differ, so the bare levels get a prefix: "6"
// becomes "deflated6", while "stored" stays as it is.
INSTANTIATE_TEST_SUITE_P(Methods, PythonZipTest, ::testing::Values("stored", "0", "1", "6", "9"),
                         [](const auto &info) { return std::string(isdigit(info.param[0]) ? "deflated" : "") + info.param; });

// Methods this reader does not have, written by a real peer.
TEST_F(ZipTest, PythonBzip2AndLzmaEntriesAreRefused)
{
    ASSERT_TRUE(Python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('b.txt', b'bzip2 ' * 100, compress_type=zipfile.ZIP_BZIP2)
    z.writestr('l.txt', b'lzma ' * 100, compress_type=zipfile.ZIP_LZMA)
)",
                       {Path("m.zip")}));
    TZpZIPArchive zip(Path("m.zip"));
    // Listing must work for methods the reader cannot unpack; the refusal comes when the entry is
    // extracted.
    ASSERT_EQ(zip.ItemsCount(), 2);
    TBytesStream s;
    EXPECT_EQ(ErrorOf([&] { zip.SaveItemToStream(0, &s); }), "Unimplemeted compression method!");
    // LZMA entries carry flag bit 1 (end-of-stream marker), which is allowed; the method is not.
    EXPECT_EQ(ErrorOf([&] { zip.SaveItemToStream(1, &s); }), "Unimplemeted compression method!");
}

// An ASCII name with the real one in a Unicode path block, as Windows tools write them.
TEST_F(ZipTest, PythonUnicodePathBlockGivesTheName)
{
    // The declared length is five more than the name: one byte of version and four of CRC. The CRC
    // is that of the ASCII name in the header, which ties the block to that name.
    ASSERT_TRUE(Python(R"(
import struct, sys, zipfile, zlib
name = 'složka/žluťoučký kůň.txt'.encode('utf-8')
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    info = zipfile.ZipInfo('slozka/zlutoucky kun.txt')
    info.extra = struct.pack('<HHBI', 0x7075, 5 + len(name), 1, zlib.crc32(b'slozka/zlutoucky kun.txt')) + name
    z.writestr(info, 'úpěl ďábelské ódy'.encode('utf-8'), compress_type=zipfile.ZIP_DEFLATED)
)",
                       {Path("u.zip")}));
    TZpZIPArchive zip(Path("u.zip"));
    ASSERT_EQ(zip.ItemsCount(), 1);
    EXPECT_EQ(zip.ItemFilePathName(0), QStringLiteral("složka/žluťoučký kůň.txt"));
    EXPECT_EQ(zip.Items(0).GetUnicodeName(), QStringLiteral("složka/žluťoučký kůň.txt"));
    // Extraction must use the name from the block as well, and create its folder, not fall back to
    // the ASCII one.
    zip.SaveItemToDisk(0, Path("out"));
    EXPECT_EQ(ReadFile(Path("out/složka/žluťoučký kůň.txt")), QStringLiteral("úpěl ďábelské ódy").toUtf8());
}

TEST_F(ZipTest, ArchiveCommentIsRefusedWhoeverWroteIt)
{
    ASSERT_TRUE(Python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('a.txt', b'abc')
    z.comment = b'a comment'
)",
                       {Path("pc.zip")}));
    // The comment follows the end record, which then no longer closes the file, and the
    // constructor is expected to refuse it. The directory itself is read later, on first use.
    EXPECT_EQ(ErrorOf([&] { TZpZIPArchive(Path("pc.zip")); }), "Cannot find central directory record!");

    WriteSource(Path("src"));
    ASSERT_TRUE(RunTool("zip", {"-q", "-r", Path("ic.zip"), "."}, Path("src")));
    // With -z the tool reads the new comment from standard input, so the archive is made first and
    // the comment added in a second run.
    ASSERT_TRUE(RunTool("zip", {"-q", "-z", Path("ic.zip")}, Path("src"), "an Info-ZIP comment\n"));
    EXPECT_EQ(ErrorOf([&] { TZpZIPArchive(Path("ic.zip")); }), "Cannot find central directory record!");
}

// Entries whose names lead out of the folder: nothing is written outside it.
TEST_F(ZipTest, EscapingNamesAreRefused)
{
    // The entry with the leading dots comes first, so extracting everything meets it before
    // good.txt.
    ASSERT_TRUE(Python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    z.writestr('../x', b'evil')
    z.writestr('good.txt', b'good')
)",
                       {Path("t.zip")}));
    TZpZIPArchive zip(Path("t.zip"));
    // The listing shows the name as it is stored; the check belongs to writing on disk.
    ASSERT_EQ(zip.ItemFilePathName(0), "../x");
    EXPECT_EQ(ErrorOf([&] { zip.SaveItemToDisk(0, Path("dest")); }), "Unsafe file name '../x'!");
    EXPECT_FALSE(QFile::exists(Path("x")));
    EXPECT_EQ(ErrorOf([&] { zip.SaveAllItemsToDisk(Path("dest2"), nullptr); }), "Unsafe file name '../x'!");
    EXPECT_FALSE(QFile::exists(Path("x")));

    // Backslashes count as separators, "." and empty components are dropped, and two dots are
    // refused when they form a whole component, even in "a/b/.." which would stay inside. Dots
    // that are part of a longer name, as in "..a", are ordinary. Leading separators and drive
    // prefixes are refused too.
    const struct
    {
        const char *Name;
        bool Safe;
        const char *Lands; // path below the destination for a safe name
    } cases[] = {
        {"/abs.txt", false, nullptr},     {"C:/x.txt", false, nullptr},   {"c:x.txt", false, nullptr},
        {"a/../../x.txt", false, nullptr}, {"..\\x.txt", false, nullptr}, {"./../x.txt", false, nullptr},
        {"a/b/..", false, nullptr},       {"\\abs.txt", false, nullptr},  {"./a.txt", true, "a.txt"},
        {"a//b.txt", true, "a/b.txt"},    {"a\\c.txt", true, "a/c.txt"},  {"..a/b..txt", true, "..a/b..txt"},
    };
    std::vector<TEntry> entries;
    for (const auto &c : cases)
        entries.push_back({c.Name, "data", 0});
    WriteZip(Path("names.zip"), entries);
    TZpZIPArchive names(Path("names.zip"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].Name);
        // The destination lies two levels down, so a name that climbed out by one level, such as
        // "a/../../x.txt", would land in d3, still within the temporary folder where the scan
        // below finds it.
        const QString err = ErrorOf([&] { names.SaveItemToDisk(i, Path("d3/inner")); });
        if (cases[i].Safe) {
            EXPECT_EQ(err, "<no error>");
            EXPECT_EQ(ReadFile(Path(QStringLiteral("d3/inner/") + cases[i].Lands)), "data");
        } else {
            EXPECT_EQ(err, QStringLiteral("Unsafe file name '%1'!").arg(cases[i].Name));
        }
    }
    // The scan covers the whole temporary folder, so it also checks the first archive: had the
    // refused SaveAllItemsToDisk gone on to good.txt, dest2/good.txt would be found here.
    const auto written = Tree(FTemp.path());
    for (const auto &[name, data] : written)
        EXPECT_TRUE(name.startsWith("d3/inner/") || name.endsWith(".zip")) << name.toStdString();
}

// A symbolic link entry of a Unix archive is not made; a linked folder in the destination is
// not followed out of it.
TEST_F(ZipTest, SymbolicLinksAreNotFollowed)
{
    // With system 3 the upper 16 bits of the external attributes hold the Unix file mode, and
    // 0o120777 is the mode of a symbolic link. The entry's data is the link target, which is why
    // the stream below returns a path.
    ASSERT_TRUE(Python(R"(
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w') as z:
    info = zipfile.ZipInfo('link')
    info.create_system = 3
    info.external_attr = 0o120777 << 16
    z.writestr(info, b'/etc/passwd')
    z.writestr('linked/file.txt', b'through the link')
)",
                       {Path("l.zip")}));
    TZpZIPArchive zip(Path("l.zip"));
    EXPECT_EQ(ErrorOf([&] { zip.SaveItemToDisk(0, Path("dest")); }), "Unimplemented!");
    EXPECT_FALSE(QFileInfo::exists(Path("dest/link")));
    TBytesStream s;
    zip.SaveItemToStream(0, &s);
    EXPECT_EQ(s.Bytes(), "/etc/passwd");

    // Here the name in the archive is harmless and the link already exists in the destination. The
    // dest folder is created explicitly because the link needs it and the refused extraction above
    // need not have made it.
    QDir().mkpath(Path("elsewhere"));
    QDir().mkpath(Path("dest"));
    ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("dest/linked")));
    EXPECT_EQ(ErrorOf([&] { zip.SaveItemToDisk(1, Path("dest")); }), "Unsafe file name 'linked/file.txt'!");
    EXPECT_FALSE(QFile::exists(Path("elsewhere/file.txt")));
}

// ---- Info-ZIP ------------------------------------------------------------------------------------

class InfoZipTest : public ZipTest, public ::testing::WithParamInterface<const char *>
{
};

// Unix archives (host 3, time stamp and owner blocks 0x5455 and 0x7875) with folder entries.
TEST_P(InfoZipTest, ListsAndExtractsExactly)
{
    WriteSource(Path("src"));
    ASSERT_TRUE(RunTool("zip", {"-q", "-r", GetParam(), Path("i.zip"), "."}, Path("src")));
    // Unlike the Python script, a recursive run of zip stores an entry for each folder, so both
    // levels below the root are expected in the listing.
    ExpectExtractsExactly(Path("i.zip"), SourceFiles(), {"sub/", "sub/deeper/"});
}

// Adding one to the pointer skips the dash, which is not allowed in a test name: "-6" becomes
// "level6".
INSTANTIATE_TEST_SUITE_P(Levels, InfoZipTest, ::testing::Values("-0", "-1", "-6", "-9"),
                         [](const auto &info) { return std::string("level") + (info.param + 1); });

// zip -s: parts .z01, .z02, ... and the main .zip; entries span parts.
TEST_F(ZipTest, InfoZipSplitArchiveOpensByAnyPartName)
{
    WriteSource(Path("src"));
    // The second random file makes sure of enough parts: 270000 bytes that cannot be packed fill
    // more than four parts of 65536 bytes.
    WriteFile(Path("src/sub/random2.bin"), Random(120000, 9));
    ASSERT_TRUE(RunTool("zip", {"-q", "-s", "64k", "-r", Path("split.zip"), "."}, Path("src")));
    ASSERT_TRUE(QFile::exists(Path("split.z02")));
    auto expected = SourceFiles();
    expected["sub/random2.bin"] = Random(120000, 9);
    ExpectExtractsExactly(Path("split.zip"), expected, {"sub/", "sub/deeper/"});

    // Opening by a middle part must lead to the main file and from there to the same set of parts,
    // so both objects have to agree on the part count and the entries.
    TZpZIPArchive byMain(Path("split.zip"));
    TZpZIPArchive byPart(Path("split.z02"));
    EXPECT_GE(byMain.PartCount(), 4);
    EXPECT_EQ(byPart.PartCount(), byMain.PartCount());
    ASSERT_EQ(byPart.ItemsCount(), byMain.ItemsCount());
    for (int i = 0; i < byPart.ItemsCount(); ++i) {
        const auto it = expected.find(byPart.ItemFilePathName(i));
        if (it == expected.end())
            continue;
        TBytesStream s;
        byPart.SaveItemToStream(i, &s);
        EXPECT_TRUE(s.Bytes() == it->second) << it->first.toStdString();
    }

    // All parts are looked for when the archive is opened, so one that is gone is reported by the
    // constructor with its full path and not in the middle of an extraction.
    QFile::remove(Path("split.z01"));
    EXPECT_EQ(ErrorOf([&] { TZpZIPArchive(Path("split.zip")); }),
              QStringLiteral("Cannot find file '%1'!").arg(Path("split.z01")));
}

// ---- hand-built archives ---------------------------------------------------------------------------

// Eleven and more parts (.z10 follows .z09); the central directory is cut by a part boundary.
TEST_F(ZipTest, ManyPartsAndCentralDirectoryAcrossParts)
{
    std::vector<TEntry> entries;
    // Stored and deflated entries alternate, and the random contents keep the total near 21000
    // bytes, enough for at least twelve files at the split sizes tried below.
    for (int i = 0; i < 4; ++i)
        entries.push_back({"file" + QByteArray::number(i) + ".bin", Random(5000 + 100 * i, 20 + unsigned(i)), i % 2 ? 8 : 0});
    const TZipLayout plain = WriteZip(Path("probe.zip"), entries);
    // Looks for a split size that puts the first and last byte of the directory into different
    // parts, with more than 50 bytes between its start and the end of that part. The unsplit probe
    // supplies the offsets; they hold for the split archive because the same entries give the same
    // body.
    qint64 split = 0;
    for (qint64 s = 1400; s < 1700 && !split; ++s)
        if (plain.CentralStart / s != (plain.CentralEnd - 1) / s && plain.CentralStart % s < s - 50)
            split = s;
    ASSERT_NE(split, 0);
    const TZipLayout layout = WriteZip(Path("many.zip"), entries, split);
    ASSERT_GE(layout.Files.size(), 12);
    EXPECT_TRUE(layout.Files.contains(Path("many.z09")));
    EXPECT_TRUE(layout.Files.contains(Path("many.z10")));
    EXPECT_EQ(TZpZIPArchive::PartFileName(Path("many.zip"), 8), Path("many.z09"));
    EXPECT_EQ(TZpZIPArchive::PartFileName(Path("many.zip"), 9), Path("many.z10"));

    std::map<QString, QByteArray> expected;
    for (const TEntry &e : entries)
        expected[QString::fromLatin1(e.Name)] = e.Data;
    ExpectExtractsExactly(Path("many.zip"), expected);
    TZpZIPArchive byTenth(Path("many.z10"));
    EXPECT_EQ(byTenth.PartCount(), int(layout.Files.size()));
    EXPECT_EQ(byTenth.ItemsCount(), 4);
}

TEST_F(ZipTest, NamesInCodePage852)
{
    // "kůň.txt" in code page 852: ů = 0x85, ň = 0xE5.
    WriteZip(Path("cp.zip"), {{QByteArray("k\x85\xE5.txt"), "horse", 0}});
    TZpZIPArchive zip(Path("cp.zip"));
    EXPECT_EQ(zip.ItemFilePathName(0), QStringLiteral("kůň.txt"));
    // The decoded name comes from the header field; the Unicode name stays empty because the entry
    // has no Unicode path block.
    EXPECT_EQ(zip.Items(0).GetUnicodeName(), QString());
}

// One way to spoil an archive, the step at which the reader has to notice it, and the message it
// must give. Entries is a function, so the data is built when its case runs.
struct TFaultCase
{
    const char *Name;
    std::function<std::vector<TEntry>()> Entries;
    enum { Listing, Extracting } Stage;
    const char *Text;
};

// Starts from a well-formed entry and applies a single change, so the expected message can be
// traced to that change.
std::vector<TEntry> One(const std::function<void(TEntry &)> &change)
{
    TEntry e{"a.txt", Text(3000)};
    change(e);
    return {e};
}

TEST_F(ZipTest, RefusedFormsTable)
{
    // Faults set in both headers, such as Size or Crc, pass the comparison of the headers and must
    // be found while unpacking; those set by a Local field must fail in the comparison itself. The
    // damaged stored entry fixes its CRC before changing byte 100, and the chopped extra block
    // declares five bytes but holds four.
    const std::vector<TFaultCase> cases = {
        {"central signature", [] { return One([](TEntry &e) { e.BadCentralSignature = true; }); }, TFaultCase::Listing, "File corrupted!"},
        {"local signature", [] { return One([](TEntry &e) { e.BadLocalSignature = true; }); }, TFaultCase::Extracting, "File corrupted!"},
        {"extra shorter than a header", [] { return One([](TEntry &e) { e.Extra = "\x0A\x00"; }); }, TFaultCase::Listing, "Corrupted data!"},
        {"extra block longer than the field", [] { return One([](TEntry &e) { e.Extra = ExtraBlock(0x5455, "12345").chopped(1); }); }, TFaultCase::Listing, "Corrupted data!"},
        {"unknown extra block", [] { return One([](TEntry &e) { e.Extra = ExtraBlock(0x9901, "AE"); }); }, TFaultCase::Listing, "Unimplemented!"},
        {"Unicode path version 2", [] { return One([](TEntry &e) { e.Extra = UnicodePathBlock("x", 2); }); }, TFaultCase::Listing, "Unimplemented Attribute Version!"},
        {"host system 11", [] { return One([](TEntry &e) { e.Host = 11; }); }, TFaultCase::Listing, "Unimplemented!"},
        {"file comment", [] { return One([](TEntry &e) { e.Comment = "note"; }); }, TFaultCase::Listing, "Unverified implementation!"},
        {"encrypted", [] { return One([](TEntry &e) { e.Flag = 0x0001; }); }, TFaultCase::Extracting, "Unimplemented!"},
        {"data descriptor", [] { return One([](TEntry &e) { e.Flag = 0x0008; }); }, TFaultCase::Extracting, "Unimplemented!"},
        {"UTF-8 name flag", [] { return One([](TEntry &e) { e.Flag = 0x0800; }); }, TFaultCase::Extracting, "Unimplemented!"},
        {"deflate with flag bit 4", [] { return One([](TEntry &e) { e.Flag = 0x0010; }); }, TFaultCase::Extracting, "Unimplemeted compression method flag!"},
        {"method 9", [] { return One([](TEntry &e) { e.Method = 9; }); }, TFaultCase::Extracting, "No fully implemented compression method!"},
        {"method 12", [] { return One([](TEntry &e) { e.Method = 12; }); }, TFaultCase::Extracting, "Unimplemeted compression method!"},
        {"data beyond the archive", [] { return One([](TEntry &e) { e.CompressedSize = 1000000; }); }, TFaultCase::Listing, "Overlapping entries!"},
        {"local size other than the directory's", [] { return One([](TEntry &e) { e.LocalSize = 100000; }); }, TFaultCase::Extracting, "Local header does not match the central directory!"},
        {"local CRC other than the directory's", [] { return One([](TEntry &e) { e.LocalCrc = 0x12345678; }); }, TFaultCase::Extracting, "Local header does not match the central directory!"},
        {"local method other than the directory's", [] { return One([](TEntry &e) { e.LocalMethod = 0; }); }, TFaultCase::Extracting, "Local header does not match the central directory!"},
        {"wrong CRC", [] { return One([](TEntry &e) { e.Crc = 0x12345678; }); }, TFaultCase::Extracting, "CRC error!"},
        {"stored entry damaged", [] { return One([](TEntry &e) { e.Method = 0; e.Crc = Crc(e.Data); e.Data[100] = '#'; }); }, TFaultCase::Extracting, "CRC error!"},
        {"declared smaller", [] { return One([](TEntry &e) { e.Size = 100; }); }, TFaultCase::Extracting, "Size mismatch!"},
        {"declared larger", [] { return One([](TEntry &e) { e.Size = 5000; }); }, TFaultCase::Extracting, "Size mismatch!"},
        {"broken deflate data", [] { return One([](TEntry &e) { e.Method = 8; e.CompressedSize = 3; }); }, TFaultCase::Extracting, "Unexpected end of compressed data!"},
    };
    for (const TFaultCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The pointer difference is the index of the case and gives each one its own file. It
        // needs c to be a reference into the vector; a copy would have an unrelated address.
        const QString file = Path(QStringLiteral("fault-%1.zip").arg(&c - cases.data()));
        WriteZip(file, c.Entries());
        // The constructor stands outside ErrorOf, so it must accept all these archives. A broken
        // directory shows on the first call that needs the list of entries.
        TZpZIPArchive zip(file);
        if (c.Stage == TFaultCase::Listing) {
            EXPECT_EQ(ErrorOf([&] { zip.ItemsCount(); }), c.Text);
            // Nothing half-read is kept: asking again reads again and fails again.
            EXPECT_EQ(ErrorOf([&] { zip.ItemFilePathName(0); }), c.Text);
            continue;
        }
        // For the faults of the second kind the directory must still be readable, so that one bad
        // entry does not make the list unavailable.
        ASSERT_EQ(zip.ItemsCount(), 1);
        TBytesStream s;
        EXPECT_EQ(ErrorOf([&] { zip.SaveItemToStream(0, &s); }), c.Text);
        // On disk a failed entry leaves nothing, and an older file of that name is kept.
        const QString dest = Path(QStringLiteral("dest-%1").arg(&c - cases.data()));
        WriteFile(dest + "/a.txt", "older");
        EXPECT_EQ(ErrorOf([&] { zip.SaveItemToDisk(0, dest); }), c.Text);
        EXPECT_EQ(ReadFile(dest + "/a.txt"), "older");
        // Hidden files are counted too, so a temporary file left beside a.txt by the failed
        // extraction would be noticed.
        EXPECT_EQ(QDir(dest).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

// Entries that share their bytes, and what all extractions write against the archive's limit.
TEST_F(ZipTest, OverlappingEntriesAndTheUnpackLimit)
{
    // Both directory entries lead to the same local header and data. The overlap must be found
    // while listing, before anything is unpacked.
    TEntry second{"b.txt", Text(3000)};
    second.SharesLocalHeaderOf = 0;
    WriteZip(Path("shared.zip"), {{"a.txt", Text(3000)}, second});
    TZpZIPArchive shared(Path("shared.zip"));
    EXPECT_EQ(ErrorOf([&] { shared.ItemsCount(); }), "Overlapping entries!");

    WriteZip(Path("two.zip"), {{"a.txt", Text(600)}, {"b.txt", Text(600)}});
    TZpZIPArchive zip(Path("two.zip"));
    // The limit applies to the sum of all extractions from this object: 600 bytes fit into 1000,
    // but another 600 would make 1200.
    zip.SetUnpackLimit(1000);
    TBytesStream first, next;
    zip.SaveItemToStream(0, &first);
    EXPECT_EQ(zip.Unpacked(), 600);
    EXPECT_EQ(ErrorOf([&] { zip.SaveItemToStream(1, &next); }), "Unpack limit exceeded!");
    EXPECT_EQ(next.Size(), 0) << "refused before anything is written";
    // A total equal to the limit is allowed. The refused attempt must not have been counted,
    // otherwise the second entry would not fit now.
    zip.SetUnpackLimit(1200);
    zip.SaveItemToStream(1, &next);
    EXPECT_EQ(zip.Unpacked(), 1200);
}

// The file name is judged before the contents: ok.rar is a copy of a valid archive and still
// refused. A part name leads to the .zip beside it, so lonely.z01 fails for want of lonely.zip.
// OK.ZIP passes the name check but is not found, which presumes a file system that distinguishes
// case.
TEST_F(ZipTest, OpeningFailures)
{
    WriteZip(Path("ok.zip"), {{"a.txt", "abc"}});
    QFile::copy(Path("ok.zip"), Path("ok.rar"));
    const QByteArray whole = ReadFile(Path("ok.zip"));
    // Losing its last byte makes the 22-byte end record incomplete, and tiny.zip with two bytes is
    // shorter than such a record.
    WriteFile(Path("cut.zip"), whole.chopped(1));
    WriteFile(Path("tiny.zip"), "PK");
    WriteFile(Path("lonely.z01"), "part");
    const struct
    {
        const char *File;
        const char *Text;
    } cases[] = {
        {"ok.rar", "Cannot find main file name!"},
        {"ok", "Cannot find main file name!"},
        {"ok.z", "Cannot find main file name!"},
        {"missing.zip", "Cannot find main file!"},
        {"lonely.z01", "Cannot find main file!"},
        {"cut.zip", "Cannot find central directory record!"},
        {"tiny.zip", "Cannot find central directory record!"},
        {"ok.zip", "<no error>"},
        {"OK.ZIP", "Cannot find main file!"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File);
        EXPECT_EQ(ErrorOf([&] { TZpZIPArchive(Path(c.File)); }), c.Text);
    }
}

TEST_F(ZipTest, EntryTimes)
{
    // 2020-01-01 00:00 as a Windows file time, and half a day and a day later.
    const uint64_t t2020 = 132223104000000000ull;
    // Builds an NTFS block: four reserved bytes, tag 1, the tag's size, then modification, access
    // and creation time of eight bytes each, 24 in all. The cut is made before ExtraBlock writes
    // the length, so the block itself stays well formed and just its inside is inconsistent.
    auto ntfs = [](uint32_t reserved, uint16_t tagSize, uint64_t m, uint64_t a, uint64_t c, int cut = 0) {
        QByteArray d;
        Put<uint32_t>(d, reserved);
        Put<uint16_t>(d, 1);
        Put<uint16_t>(d, tagSize);
        Put<uint64_t>(d, m);
        Put<uint64_t>(d, a);
        Put<uint64_t>(d, c);
        return ExtraBlock(0x000A, d.chopped(cut));
    };
    // File times count units of 100 nanoseconds, so 432000000000 is half a day. In the short-tag
    // entry the size of 20 matches the bytes present but cannot hold three times; in the
    // past-block entry the tag claims 24 bytes where 16 are left.
    std::vector<TEntry> entries = {
        {"times.txt", "x", 0, 0, 0, ntfs(0, 24, t2020, t2020 + 432000000000ull, t2020 + 864000000000ull)},
        {"reserved.txt", "x", 0, 0, 0, ntfs(1, 24, 0, 0, 0)},
        {"short-tag.txt", "x", 0, 0, 0, ntfs(0, 20, 0, 0, 0, 4)},
        {"past-block.txt", "x", 0, 0, 0, ntfs(0, 24, 0, 0, 0, 8)},
        {"none.txt", "x", 0},
    };
    // Packs the date into the upper and the time into the lower 16 bits. Years count from 1980 and
    // seconds in steps of two, so the final 15 means 30 seconds.
    entries[0].DosDateTime = uint32_t(((2024 - 1980) << 25) | (3 << 21) | (15 << 16) | (13 << 11) | (45 << 5) | 15);
    WriteZip(Path("t.zip"), entries);
    TZpZIPArchive zip(Path("t.zip"));
    const auto &item = zip.Items(0);
    // Times are returned as days since 1899-12-30 with the time of day as a fraction. 2024-03-15
    // is day 45366, and 2020-01-01 is day 43831, the value expected for the modification time
    // below.
    const double day2024 = double(QDate(2024, 3, 15).toJulianDay() - QDate(1899, 12, 30).toJulianDay());
    EXPECT_DOUBLE_EQ(item.GetLastModDateTime(), day2024 + (13 * 3600 + 45 * 60 + 30) / 86400.0);
    EXPECT_DOUBLE_EQ(item.GetLastModificationTime(), 43831.0);
    EXPECT_DOUBLE_EQ(item.GetLastAccessTime(), 43831.5);
    EXPECT_DOUBLE_EQ(item.GetCreationTime(), 43832.0);
    EXPECT_EQ(item.CFH.VersionMadeBy.GetVersionEncodedByMajor(), 6);
    EXPECT_EQ(item.CFH.VersionMadeBy.GetVersionEncodedByMinor(), 3);
    // A malformed time block does not spoil the listing; the error comes when one of its times is
    // asked for.
    EXPECT_EQ(ErrorOf([&] { zip.Items(1).GetLastModificationTime(); }), "Unimplemented Attribute!");
    EXPECT_EQ(ErrorOf([&] { zip.Items(2).GetLastAccessTime(); }), "Invalid data!");
    EXPECT_EQ(ErrorOf([&] { zip.Items(3).GetCreationTime(); }), "Invalid data!");
    // Without the block the answer is zero; the date from the entry's header is not put in its
    // place.
    EXPECT_EQ(zip.Items(4).GetLastModificationTime(), 0.0);
    EXPECT_THROW(zip.Items(5), EListError);
    EXPECT_THROW(zip.ItemFilePathName(-1), EListError);
}

TEST_F(ZipTest, RenamedItemIsExtractedUnderTheNewName)
{
    WriteZip(Path("r.zip"), {{"a.txt", "alpha"}, {"dir/", "", 0}});
    TZpZIPArchive zip(Path("r.zip"));
    // Setting the name an item already has must not mark the archive as changed; the flag goes up
    // with the first real difference.
    zip.SetItemFilePathName(0, "a.txt");
    EXPECT_FALSE(zip.Changed());
    // The new name brings a folder the archive does not have, which extraction has to create.
    zip.SetItemFilePathName(0, QStringLiteral("jiný/název.txt"));
    EXPECT_TRUE(zip.Changed());
    EXPECT_EQ(zip.ItemFilePathName(0), QStringLiteral("jiný/název.txt"));
    zip.SaveAllItemsToDisk(Path("out"), nullptr);
    EXPECT_EQ(ReadFile(Path("out/jiný/název.txt")), "alpha");
    EXPECT_FALSE(QFile::exists(Path("out/a.txt")));
    EXPECT_TRUE(QFileInfo(Path("out/dir")).isDir());
    EXPECT_EQ(zip.Comment(), QByteArray());
    zip.SetComment("new");
    EXPECT_EQ(zip.Comment(), "new");
}

TEST_F(ZipTest, ProgressReportsAndStops)
{
    WriteZip(Path("two.zip"), {{"a.txt", "a"}, {"b.txt", "b"}});
    WriteZip(Path("none.zip"), {});
    struct TCall
    {
        int Percent;
        QString Name;
    };
    // Records each progress call and asks to stop at the call numbered stopAt. The count is at
    // least one when it is compared, so zero means the run is not stopped.
    auto run = [&](const QString &archive, const QString &dest, int stopAt) {
        std::vector<TCall> calls;
        TZpZIPArchive zip(archive);
        zip.SaveAllItemsToDisk(dest, [&](int percent, const QString &name, bool &terminate) {
            calls.push_back({percent, name});
            terminate = int(calls.size()) == stopAt;
        });
        return calls;
    };
    auto all = run(Path("two.zip"), Path("o1"), 0);
    // The callback comes before each entry with the share already done, here 0 and 50 for two
    // entries, and once more at the end with 100 and an empty name.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Percent, 0);
    EXPECT_EQ(all[0].Name, "a.txt");
    EXPECT_EQ(all[1].Percent, 50);
    EXPECT_EQ(all[1].Name, "b.txt");
    EXPECT_EQ(all[2].Percent, 100);
    EXPECT_EQ(all[2].Name, "");
    EXPECT_EQ(ReadFile(Path("o1/b.txt")), "b");

    // The stop is requested in the call that announces b.txt, so that file is not written and the
    // closing call with 100 does not come.
    auto stopped = run(Path("two.zip"), Path("o2"), 2);
    EXPECT_EQ(stopped.size(), 2u);
    EXPECT_TRUE(QFile::exists(Path("o2/a.txt")));
    EXPECT_FALSE(QFile::exists(Path("o2/b.txt")));

    // An archive without entries still reports its end once; the percentage must be found without
    // dividing by the number of entries.
    auto empty = run(Path("none.zip"), Path("o3"), 0);
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].Percent, 100);
}

// The entry view: reads stop at the entry's end, seeks are relative to its start, writes fail.
TEST_F(ZipTest, SubStreamView)
{
    WriteZip(Path("s.zip"), {{"a.txt", "0123456789", 0}, {"b.txt", "abcdefghij", 0}});
    TZpZIPArchive zip(Path("s.zip"));
    ASSERT_EQ(zip.ItemsCount(), 2);
    const auto &cfh = zip.Items(0).CFH;
    // The view starts after the fixed 30 bytes of the local header and the name: for a.txt at
    // offset 0 that is byte 35. There is no local extra field to skip, as WriteZip leaves it
    // empty.
    TZpZIPArchive::TSubStream sub(&zip, 0, cfh.RelativeOffsetOfLocalHeader + 30 + cfh.FileNameLength, 10);
    EXPECT_EQ(sub.Size(), 10);
    char buf[32] = {};
    // The request is larger than the entry and b.txt follows directly in the file, so a read that
    // ignored the entry's end would return bytes of the next header.
    EXPECT_EQ(sub.Read(buf, 32), 10);
    EXPECT_EQ(QByteArray(buf, 10), "0123456789");
    EXPECT_EQ(sub.Read(buf, 32), 0);
    // Four back from the end of ten is position 6. Reading "67" moves to 8, the relative seek to
    // 9, and one byte is left for the last read although five are asked for.
    EXPECT_EQ(sub.Seek(-4, soEnd), 6);
    EXPECT_EQ(sub.Read(buf, 2), 2);
    EXPECT_EQ(QByteArray(buf, 2), "67");
    EXPECT_EQ(sub.Seek(1, soCurrent), 9);
    EXPECT_EQ(sub.Read(buf, 5), 1);
    EXPECT_EQ(ErrorOf([&] { sub.Write("x", 1); }), "Internal Error!");
    // The range is checked when the view is made, so a size beyond the archive is refused before
    // the first read.
    EXPECT_EQ(ErrorOf([&] { TZpZIPArchive::TSubStream(&zip, 0, 0, 1000000); }), "Disk read error!");
}

} // namespace
