// The settings store against zephro-server: records created, left alone and modified by their
// hash, loads of missing and two-section records, the library part of the address, pixel values
// at 96 DPI and the user's compressed settings blob.
#include "TamsoTestSupport.h"

#include "program/startup/SettingsStore.h"

#include "platform/Component.h"
#include "platform/Forms.h"

#include <zlib.h>

using namespace tamsotest;

namespace {

// The class of the exception LoadUserINI raises, or empty when it raises none.
QString RaisedBy(const std::function<void()> &F)
{
    try {
        F();
    } catch (const Exception &E) {
        return TClass(typeid(E)).ClassName();
    }
    return QString();
}

class SettingsStore : public TTamsoTest
{
protected:
    void TearDown() override
    {
        ExecSql(Db(), QStringLiteral("DELETE FROM user_settings; DELETE FROM user_ini_blobs;"));
        TTamsoTest::TearDown();
    }
    std::optional<QString> StoredText(const QString &Module, const QString &Library = QString())
    {
        return QueryValue(Db(), QStringLiteral("SELECT text FROM user_settings WHERE module = '%1' AND library = '%2'")
                                    .arg(Module, Library));
    }
    QString UserId() { return QueryValue(Db(), QStringLiteral("SELECT id FROM users")).value_or("0"); }
};

void Address(TIni &Ini, const QString &Module)
{
    Ini.FParametr = QStringLiteral("*");
    Ini.FModul = Module;
}

TEST_F(SettingsStore, CreatedOnceThenLeftAloneThenModified)
{
    TIni Ini;
    Address(Ini, QStringLiteral("Zephro"));
    Ini.FIniFile->WriteString(QStringLiteral("Jiný"), QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_FALSE(Ini.IniLoad()); // no record yet: the image stays
    EXPECT_EQ(Ini.FIniFile->ReadString(QStringLiteral("jiný"), QStringLiteral("K"), QString()), QStringLiteral("v"));

    Ini.Write(QStringLiteral("DAYTIP"), true);
    Ini.Write(QStringLiteral("LockMin"), 45);
    Ini.Write(QStringLiteral("Jazyk"), "cs");
    ASSERT_TRUE(Ini.IniSave());
    const QString Text = QStringLiteral("[Jiný]\r\nk=v\r\n\r\n[Zephro]\r\nDAYTIP=1\r\nLockMin=45\r\nJazyk=cs\r\n\r\n");
    EXPECT_EQ(StoredText(QStringLiteral("Zephro")), Text);
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT hash FROM user_settings")), TIni::StoredHash(Text));
    EXPECT_EQ(TIni::StoredHash(Text).size(), 24);

    // Unchanged: nothing is written (the text changed behind the store's back stays).
    ASSERT_TRUE(ExecSql(Db(), QStringLiteral("UPDATE user_settings SET text = 'jinde'")).isEmpty());
    EXPECT_TRUE(Ini.IniSave());
    EXPECT_EQ(StoredText(QStringLiteral("Zephro")), QStringLiteral("jinde"));

    Ini.Write(QStringLiteral("LockMin"), 60);
    ASSERT_TRUE(Ini.IniSave());
    EXPECT_TRUE(StoredText(QStringLiteral("Zephro"))->contains(QStringLiteral("LockMin=60\r\n")));
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT COUNT(*) FROM user_settings")), QStringLiteral("1"));

    TIni Other;
    Address(Other, QStringLiteral("Zephro"));
    EXPECT_FALSE(Other.IniLoad()); // two sections
    EXPECT_EQ(Other.Read(QStringLiteral("lockmin"), 0), 60);
    EXPECT_TRUE(Other.Read(QStringLiteral("DAYTIP"), false));
    EXPECT_EQ(Other.Read(QStringLiteral("Jazyk"), "?"), QStringLiteral("cs"));
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_TRUE(Host.CursorStack.empty());
}

TEST_F(SettingsStore, TwoSectionsLoadButGiveFalse)
{
    const QString Sql = QStringLiteral("INSERT INTO user_settings(user_id, computer, library, module, parameter, text, "
                                       "hash) VALUES (%1, '', '', 'A', '*', '[A]' || char(13, 10) || 'x=1' || "
                                       "char(13, 10) || '[B]' || char(13, 10) || 'y=2', 'h')")
                            .arg(UserId());
    ASSERT_TRUE(ExecSql(Db(), Sql).isEmpty());
    TIni A;
    Address(A, QStringLiteral("A"));
    EXPECT_FALSE(A.IniLoad());
    EXPECT_EQ(A.Read(QStringLiteral("x"), 0), 1);
    EXPECT_EQ(A.Read(QStringLiteral("y"), 0), 0);
    EXPECT_EQ(A.FIniFile->ReadString(QStringLiteral("B"), QStringLiteral("y"), QString()), QStringLiteral("2"));
}

// Two sessions of one user hold the same record; each saves at its end the whole image, with
// the values it read at its start rewritten as the main window does. The later save keeps what
// the earlier one changed and brings only its own changes.
TEST_F(SettingsStore, TwoSessionsOfOneUserKeepEachOthersChanges)
{
    TIni First;
    Address(First, QStringLiteral("Zephro"));
    First.Write(QStringLiteral("USERMENU"), false);
    First.Write(QStringLiteral("MF_Left"), 10);
    First.Write(QStringLiteral("Stary"), "x");
    First.Write(QStringLiteral("Jazyk"), "cs");
    ASSERT_TRUE(First.IniSave());

    TIni A, B;
    Address(A, QStringLiteral("Zephro"));
    Address(B, QStringLiteral("Zephro"));
    ASSERT_TRUE(A.IniLoad());
    ASSERT_TRUE(B.IniLoad());

    // A turns the favourites on and the language to English, and saves.
    A.Write(QStringLiteral("USERMENU"), true);
    A.Write(QStringLiteral("Jazyk"), "en");
    ASSERT_TRUE(A.IniSave());

    // B moved its window, dropped a key and set the language too; it rewrites the favourites
    // flag as it read it.
    B.Write(QStringLiteral("USERMENU"), false);
    B.Write(QStringLiteral("MF_Left"), 300);
    B.DeleteKey(QStringLiteral("Stary"));
    B.Write(QStringLiteral("Jazyk"), "de");
    B.Write(QStringLiteral("Novy"), 7);
    ASSERT_TRUE(B.IniSave());

    TIni Later;
    Address(Later, QStringLiteral("Zephro"));
    ASSERT_TRUE(Later.IniLoad());
    EXPECT_TRUE(Later.Read(QStringLiteral("USERMENU"), false)); // A's change stays
    EXPECT_EQ(Later.Read(QStringLiteral("MF_Left"), 0), 300);
    EXPECT_EQ(Later.Read(QStringLiteral("Stary"), "-"), QStringLiteral("-"));
    EXPECT_EQ(Later.Read(QStringLiteral("Jazyk"), "?"), QStringLiteral("de")); // both changed it: the later wins
    EXPECT_EQ(Later.Read(QStringLiteral("Novy"), 0), 7);
    EXPECT_EQ(QueryValue(Db(), QStringLiteral("SELECT hash FROM user_settings")),
              TIni::StoredHash(*StoredText(QStringLiteral("Zephro"))));
    // B's image holds A's change now.
    EXPECT_TRUE(B.Read(QStringLiteral("USERMENU"), false));

    // A saves again at its end: B's changes stay, A's own stay.
    A.Write(QStringLiteral("MF_Left"), 10);
    A.Write(QStringLiteral("USERMENU"), true);
    ASSERT_TRUE(A.IniSave());
    TIni Last;
    Address(Last, QStringLiteral("Zephro"));
    ASSERT_TRUE(Last.IniLoad());
    EXPECT_EQ(Last.Read(QStringLiteral("MF_Left"), 0), 300);
    EXPECT_EQ(Last.Read(QStringLiteral("Jazyk"), "?"), QStringLiteral("de"));
    EXPECT_EQ(Last.Read(QStringLiteral("Novy"), 0), 7);
    EXPECT_TRUE(Last.Read(QStringLiteral("USERMENU"), false));
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(SettingsStore, TheLibraryIsPartOfTheAddress)
{
    TIni Ini;
    EXPECT_EQ(Ini.GetID_Library(), -1);
    Ini.SetID_Library(12);
    EXPECT_EQ(Ini.FID_Library, QStringLiteral("12"));
    Address(Ini, QStringLiteral("Modul"));
    Ini.Write(QStringLiteral("k"), "v");
    ASSERT_TRUE(Ini.IniSave());
    EXPECT_TRUE(StoredText(QStringLiteral("Modul"), QStringLiteral("12")).has_value());
    Ini.SetID_Library(-1);
    EXPECT_TRUE(Ini.FID_Library.isEmpty());
    Ini.FID_Library = QStringLiteral("x");
    EXPECT_EQ(Ini.GetID_Library(), -1);
}

TEST(SettingsStoreValues, TypedReadsAndPixelsAt96Dpi)
{
    TIni Ini;
    Ini.FModul = QStringLiteral("Zephro");
    Ini.Write(QStringLiteral("T"), "abc");
    EXPECT_EQ(Ini.Read(QStringLiteral("T"), 5), 5);
    EXPECT_TRUE(Ini.Read(QStringLiteral("T"), true));
    Ini.Write(QStringLiteral("Z"), "0");
    EXPECT_FALSE(Ini.Read(QStringLiteral("Z"), true));
    EXPECT_EQ(Ini.Read(QStringLiteral("nic"), -3), -3);
    Ini.DeleteKey(QStringLiteral("z"));
    EXPECT_EQ(Ini.Read(QStringLiteral("Z"), "d"), QStringLiteral("d"));

    Screen->OverridePixelsPerInch(144);
    Ini.Write(QStringLiteral("W"), "100");
    EXPECT_EQ(Ini.ReadPixDPI(QStringLiteral("W"), 0), 150);
    EXPECT_EQ(Ini.ReadPixDPI(QStringLiteral("nic"), 10), 15); // the default is scaled too
    Ini.WritePixDPI(QStringLiteral("W"), 150);
    EXPECT_EQ(Ini.Read(QStringLiteral("W"), ""), QStringLiteral("100"));
    Screen->OverridePixelsPerInch(96);
    const TFormatSettings Saved = FormatSettings;
    FormatSettings.DecimalSeparator = u',';
    for (const auto &[Stored, Pixels] : {std::pair{"2,5", 2}, {"3,5", 4}, {"abc", 7}}) {
        Ini.Write(QStringLiteral("H"), Stored);
        EXPECT_EQ(Ini.ReadPixDPI(QStringLiteral("H"), 7), Pixels) << Stored;
    }
    FormatSettings = Saved;
    Screen->OverridePixelsPerInch(0);
}

QByteArray Blob(const QByteArray &Text, const QByteArray &Head)
{
    uLongf Size = compressBound(uLong(Text.size()));
    QByteArray Z(qsizetype(Size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef *>(Z.data()), &Size, reinterpret_cast<const Bytef *>(Text.constData()),
              uLong(Text.size()), 9);
    Z.truncate(qsizetype(Size));
    return Head + Z;
}

TEST_F(SettingsStore, TheUserBlob)
{
    auto Put = [&](const QByteArray &B) {
        return ExecSql(Db(), QStringLiteral("INSERT OR REPLACE INTO user_ini_blobs(user_id, iniblob) VALUES (%1, "
                                            "X'%2')")
                                 .arg(UserId(), QString::fromLatin1(B.toHex())));
    };
    TMemIniFile Image;
    Image.WriteString(QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("před"));
    TRecUserINI Rec{&Image};
    TIni Ini;
    EXPECT_TRUE(Ini.LoadUserINI(Rec)); // no blob
    const QByteArray Text = ToAnsi(QStringLiteral("[Nastavení]\r\nBarva=červená\r\n"));

    for (const QByteArray &Head : {QByteArray("         0"), QByteArray("          "), QByteArray(" 12x      ")}) {
        ASSERT_TRUE(Put(Blob(Text, Head)).isEmpty());
        EXPECT_TRUE(Ini.LoadUserINI(Rec)) << Head.constData();
        EXPECT_EQ(Image.ReadString(QStringLiteral("S"), QStringLiteral("k"), QString()), QStringLiteral("před"));
    }
    ASSERT_TRUE(Put(Blob(Text, QByteArray::number(Text.size()).rightJustified(10, ' '))).isEmpty());
    EXPECT_TRUE(Ini.LoadUserINI(Rec));
    EXPECT_FALSE(Image.SectionExists(QStringLiteral("S")));
    EXPECT_EQ(Image.ReadString(QStringLiteral("nastavení"), QStringLiteral("barva"), QString()),
              QStringLiteral("červená"));

    // A stream shorter than its size field, and a size field beyond the limit.
    ASSERT_TRUE(Put(Blob(Text, QByteArray::number(Text.size() + 5).rightJustified(10, ' '))).isEmpty());
    EXPECT_EQ(RaisedBy([&] { Ini.LoadUserINI(Rec); }), QStringLiteral("EZDecompressionError"));
    ASSERT_TRUE(Put(Blob(Text, QByteArray("  99999999"))).isEmpty());
    EXPECT_EQ(RaisedBy([&] { Ini.LoadUserINI(Rec); }), QStringLiteral("EZDecompressionError"));
    EXPECT_EQ(Image.ReadString(QStringLiteral("nastavení"), QStringLiteral("barva"), QString()),
              QStringLiteral("červená"));
    EXPECT_TRUE(Boxes.Boxes.empty());
    EXPECT_TRUE(Host.CursorStack.empty());

    Host.Wire = nullptr; // the connection is down: nothing is read, nothing shown
    EXPECT_FALSE(Ini.LoadUserINI(Rec));
    EXPECT_TRUE(Boxes.Boxes.empty());
}

} // namespace
