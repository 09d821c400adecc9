/*
 * Exercises the uDef.h helpers on real temporary folders, streams and controls, so the results are
 * read back from the disk or from live objects. Two local helpers write small files and list
 * folders, and the deletion tests use them to compare a folder before and after a call. Some tests
 * change state shared by the whole program, namely the registry directory, the screen's
 * resolution, ParamsUpdate and DiskDirTemp, so that state has to be put back before another test
 * relies on it.
 */
#include "StartupTestSupport.h"

#include "program/startup/uDef.h"

#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Registry.h"
#include "platform/Streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The parent folder must exist already, and an existing file is overwritten. A failed ASSERT
// leaves only this helper: the failure is recorded, but the calling test runs on.
void TouchDefFile(const QString &Path, const QByteArray &Bytes = "x")
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly)) << Path.toStdString();
    F.write(Bytes);
}

// Sorted by name so that a listing can be compared with a fixed list. Without the Hidden and
// System flags a left-over ".hidden" or a broken link would go unnoticed. A missing folder also
// gives an empty list, so emptiness alone does not prove that the folder exists.
QStringList DefDirEntries(const QString &Dir)
{
    return QDir(Dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

TEST(uDefFiles, AddSlash)
{
    EXPECT_EQ(AddSlash("/opt/zephro"), "/opt/zephro/");
    EXPECT_EQ(AddSlash("/opt/zephro/"), "/opt/zephro/");
    // An empty path becomes the root folder, so a caller that appends a name to an unset folder
    // gets an absolute path.
    EXPECT_EQ(AddSlash(""), "/");
}

TEST(uDefFiles, KillDirectoryEmptiesOnlyTemporaryFolders)
{
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    // Without "TEMP" in the path nothing is touched.
    const QString Update = Root.filePath("prog/Update");
    ASSERT_TRUE(QDir().mkpath(Update + "/sub"));
    TouchDefFile(Update + "/a.zip");
    TouchDefFile(Update + "/sub/b");
    // The system's own temporary folder may carry the word: below "/tmp" the check runs, below
    // "AppData/Local/Temp" it is skipped, because there KillDirectory may rightly delete.
    if (!Root.path().toUpper().contains("TEMP")) {
        KillDirectory(Update, false);
        EXPECT_EQ(DefDirEntries(Update), QStringList({"a.zip", "sub"}));
        KillDirectory(Update, true);
        EXPECT_TRUE(QFileInfo(Update + "/sub/b").exists());
    }
    KillDirectory("", true);

    // A temporary folder with files, hidden files, nested folders and a read-only file.
    const QString Temp = Root.filePath("prog/Temp");
    ASSERT_TRUE(QDir().mkpath(Temp + "/x/y/z"));
    TouchDefFile(Temp + "/f1");
    TouchDefFile(Temp + "/.hidden");
    TouchDefFile(Temp + "/x/y/z/deep");
    TouchDefFile(Temp + "/ro");
    // Whether a read-only file can be deleted depends on the platform: Unix looks at the folder's
    // permissions, Windows at the file's own attribute.
    QFile::setPermissions(Temp + "/ro", QFileDevice::ReadOwner);
    KillDirectory(Temp, false);
    EXPECT_TRUE(QFileInfo(Temp).isDir());
    EXPECT_EQ(DefDirEntries(Temp), QStringList());
    // Gives the folder content again, so that removal has to empty it first.
    TouchDefFile(Temp + "/again");
    KillDirectory(Temp + "/", true); // a trailing slash changes nothing
    EXPECT_FALSE(QFileInfo::exists(Temp));
    // A missing folder is no error.
    KillDirectory(Temp, true);
}

TEST(uDefFiles, KillDirectoryNeverFollowsLinks)
{
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    const QString Outside = Root.filePath("keep");
    ASSERT_TRUE(QDir().mkpath(Outside + "/inner"));
    TouchDefFile(Outside + "/precious");
    TouchDefFile(Outside + "/inner/precious2");
    const QString Temp = Root.filePath("Temp");
    ASSERT_TRUE(QDir().mkpath(Temp));
    ASSERT_TRUE(QFile::link(Outside, Temp + "/dirlink"));
    ASSERT_TRUE(QFile::link(Outside + "/precious", Temp + "/filelink"));
    TouchDefFile(Temp + "/own");
    KillDirectory(Temp, false);
    // The links go, their targets stay.
    EXPECT_EQ(DefDirEntries(Temp), QStringList());
    EXPECT_EQ(DefDirEntries(Outside), QStringList({"inner", "precious"}));
    // The listing above shows only the top level; this catches a deletion that went through the
    // link into the subfolder.
    EXPECT_TRUE(QFileInfo::exists(Outside + "/inner/precious2"));

    // A temporary folder that is itself a link: its target is not emptied; with Remove the
    // link alone goes.
    const QString TempLink = Root.filePath("TempLink");
    // "TempLink" contains "TEMP" in upper case, so the name rule does not stop the call and the
    // handling of the link itself is tested.
    ASSERT_TRUE(QFile::link(Outside, TempLink));
    KillDirectory(TempLink, false);
    EXPECT_EQ(DefDirEntries(Outside), QStringList({"inner", "precious"}));
    KillDirectory(TempLink, true);
    EXPECT_FALSE(QFileInfo(TempLink).isSymLink());
    EXPECT_EQ(DefDirEntries(Outside), QStringList({"inner", "precious"}));
}

TEST(uDefFiles, TestReadOnly)
{
    TShellGlobalsGuard Guard;
    QTemporaryDir Root;
    ASSERT_TRUE(Root.isValid());
    // A starting value that shows whether text is appended or replaced: a writable folder leaves
    // "v", the first failure makes it "vaml", the second "vamlaml".
    ParamsUpdate = "v";
    EXPECT_FALSE(TestReadOnly(Root.path()));
    EXPECT_EQ(DefDirEntries(Root.path()), QStringList()); // no file left behind
    EXPECT_EQ(ParamsUpdate, "v");

    // The default folder is DiskDirTemp.
    DiskDirTemp = Root.path();
    EXPECT_FALSE(TestReadOnly());
    DiskDirTemp = Root.filePath("missing");
    EXPECT_TRUE(TestReadOnly());
    EXPECT_EQ(ParamsUpdate, "vaml");

    // A file in place of the folder (read-only for every user, also for the superuser).
    TouchDefFile(Root.filePath("file"));
    EXPECT_TRUE(TestReadOnly(Root.filePath("file")));
    EXPECT_EQ(ParamsUpdate, "vamlaml");
}

TEST(uDefFiles, MimeTypes)
{
    QTemporaryDir Reg;
    ASSERT_TRUE(Reg.isValid());
    SetRegistryDirectory(Reg.path());
    const struct
    {
        // The extension may come with or without its dot and in either case; an unknown one gives
        // an empty string, not a general type.
        const char *Ext, *Type;
    } Cases[] = {{"PNG", "image/png"},   {".png", "image/png"},          {"jpg", "image/jpeg"},
                 {".JFIF", "image/jpeg"}, {"dib", "image/bmp"},          {"ico", "image/x-icon"},
                 {"pdf", "application/pdf"}, {".json", "application/json"}, {"svg", "image/svg+xml"},
                 {"", ""},                {".zz-unknown-ext", ""}};
    for (const auto &C : Cases) {
        EXPECT_EQ(GetMimeType(QString::fromLatin1(C.Ext)), QString::fromLatin1(C.Type)) << C.Ext;
    }

    // A type registered under the classes root, then the system's table of types.
    {
        // The block destroys R before the lookup, so the entry is found without the object that
        // wrote it. It is stored as ".zpx" but asked for as "zpx".
        TRegistry R;
        R.SetRootKey(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(R.OpenKey(".zpx", true));
        R.WriteString("Content Type", "application/x-zephro");
    }
    EXPECT_EQ(GetMimeType("zpx"), "application/x-zephro");
    EXPECT_EQ(GetMimeType("html"), "text/html");
    SetRegistryDirectory(QString());
}

TEST(uDefFiles, StreamsAndStrings)
{
    EXPECT_EQ(StreamToStr(nullptr), QByteArray());
    TMemoryStream S;
    EXPECT_EQ(StreamToStr(&S), QByteArray());
    // The length is given because of the zero byte: 5 + 1 + 5 = 11. Without it the array would end
    // after "hello".
    StrToStream(QByteArray("hello\0world", 11), &S);
    EXPECT_EQ(S.Size(), 11);
    EXPECT_EQ(S.Position(), 0);
    S.SetPosition(5);
    EXPECT_EQ(StreamToStr(&S), QByteArray("hello\0world", 11)); // from the start, whatever the position
    StrToStream("ab", &S); // shorter: the stream shrinks
    EXPECT_EQ(S.Size(), 2);
    // Had the old bytes stayed, this would read "abllo" and the rest of the first text.
    EXPECT_EQ(StreamToStr(&S), "ab");
}

TEST(uDefFiles, FileHash)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    TouchDefFile(Dir.filePath("empty"), QByteArray());
    EXPECT_EQ(FileHash(Dir.filePath("empty")), "1B2M2Y8AsgTpgAmY7PhCfg==");
    // A missing file gives the same hash as an empty one, so a caller cannot tell the two apart by
    // it.
    EXPECT_EQ(FileHash(Dir.filePath("missing")), "1B2M2Y8AsgTpgAmY7PhCfg==");
    TouchDefFile(Dir.filePath("abc"), "abc");
    EXPECT_EQ(FileHash(Dir.filePath("abc")), "kAFQmDzST7DWlj99KOF/cg==");
    // Larger than one read buffer.
    TouchDefFile(Dir.filePath("big"), QByteArray(1 << 20, 'z'));
    EXPECT_EQ(FileHash(Dir.filePath("big")).size(), 24);
    EXPECT_NE(FileHash(Dir.filePath("big")), FileHash(Dir.filePath("abc")));
}

TEST(uDefFiles, KeysAndPixels)
{
    EXPECT_FALSE(IsCTRL());
    EXPECT_FALSE(IsSHIFT());
    Screen->OverridePixelsPerInch(144);
    // Scales back to 96 pixels per inch: 150 * 96 / 144 = 100.
    EXPECT_DOUBLE_EQ(PixDPIWrite(150), 100.0);
    Screen->OverridePixelsPerInch(0);
}

TEST(uDefFiles, ControlsByNameAndHandle)
{
    TForm Form(nullptr);
    // The form is passed to the constructor of all the controls, while SetParent builds the tree
    // that is searched: Panel1 holds Inner, Second holds Deep and Graphic.
    auto *Panel = new TWinControl(&Form);
    Panel->SetName("Panel1");
    Panel->SetParent(&Form);
    auto *Inner = new TWinControl(&Form);
    Inner->SetName("Inner");
    Inner->SetParent(Panel);
    auto *Second = new TWinControl(&Form);
    Second->SetName("Second");
    Second->SetParent(&Form);
    auto *Deep = new TWinControl(&Form);
    Deep->SetName("Deep");
    Deep->SetParent(Second);
    auto *Graphic = new TGraphicControl(&Form);
    Graphic->SetName("Graphic");
    Graphic->SetParent(Second);

    EXPECT_EQ(GetControlByName(&Form, "Inner"), Inner);
    // Depth-first through every branch, not only the first windowed child's.
    EXPECT_EQ(GetControlByName(&Form, "Deep"), Deep);
    EXPECT_EQ(GetControlByName(&Form, "deep"), nullptr); // exact name
    EXPECT_EQ(GetControlByName(&Form, "Nothing"), nullptr);
    EXPECT_EQ(GetControlByName(&Form, "Graphic"), nullptr); // windowed controls only
    EXPECT_EQ(GetControlByName(nullptr, "Deep"), nullptr);

    EXPECT_EQ(GetControlByHandle(&Form, QString::number(Deep->Handle())), Deep);
    // Text that is no number, and zero, find nothing instead of matching some control by chance.
    EXPECT_EQ(GetControlByHandle(&Form, "abc"), nullptr);
    EXPECT_EQ(GetControlByHandle(&Form, "0"), nullptr);
}
