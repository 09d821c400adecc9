// The Oracle client loader: where it looks for a client, which library it takes, how it loads it
// and what it says when it cannot; the homes and the NLS_LANG check.
#include "OciEmuClient.h"
#include "package/oracle/OracleCI.h"
#include "platform/Registry.h"
#include "platform/StringList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes one registry string that the loader's search will read. ASSERT_TRUE leaves only this
// helper when it fails: the calling test is marked as failed but runs on without the value.
void WriteHklm(const QString &Key, const QString &Name, const QString &Value)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(Reg.OpenKey(Key, true));
    Reg.WriteString(Name, Value);
}

// Makes an empty file (and its folders).
void Touch(const QString &Path)
{
    // QFile creates a file but not the folders above it, so the open below would fail without
    // this.
    QDir().mkpath(QFileInfo(Path).path());
    QFile F(Path);
    // WriteOnly also empties a file that is already there. F closes it on leaving, before the
    // caller goes on.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
}

// A home registered as HOMEn, with its client folder.
void RegisterHome(int N, const QString &Name, const QString &Folder)
{
    // N goes into the key name, so 1 gives SOFTWARE\ORACLE\HOME1. How many of these numbered keys
    // are looked at is set apart from this, in HOME_COUNTER, which each test writes for itself.
    const QString Key = QStringLiteral("SOFTWARE\\ORACLE\\HOME%1").arg(N);
    WriteHklm(Key, QStringLiteral("ORACLE_HOME"), Folder);
    WriteHklm(Key, QStringLiteral("ORACLE_HOME_NAME"), Name);
    // Makes the home exist on disk but puts no library into it; a test that wants one found has to
    // add the file with Touch.
    QDir().mkpath(Folder + QStringLiteral("/lib"));
}

// googletest builds a new fixture object for each test, so each gets a Sandbox and a temporary
// folder of its own. Members are destroyed in reverse order: the folder goes first, while the
// sandbox still stands.
class OracleLoader : public ::testing::Test
{
protected:
    // Builds a name inside the temporary folder and creates nothing, so tests can also use it for
    // files that must be missing.
    QString Path(const QString &Relative) const { return Dir.filePath(Relative); }

    TOracleLoaderSandbox Sandbox;
    QTemporaryDir Dir;
};

TEST_F(OracleLoader, CallTableFollowsTheClientExports)
{
    // An ASSERT, not an EXPECT, because entries 0 and 143 are read next and a shorter table would
    // put the second read past its end.
    ASSERT_EQ(OracleCI::CallTableSize(), 144);
    EXPECT_STREQ(OracleCI::CallTableEntry(0).Name(), "orlon");
    EXPECT_STREQ(OracleCI::CallTableEntry(143).Name(), "OCIStmtRelease");
    // Two entries are exported under names of their own.
    EXPECT_STREQ(OracleCI::OCIExtProcGetEnv.ExportName(), "ociepgoe");
    EXPECT_STREQ(OracleCI::OCIExtProcRaiseExcpWithMsg.ExportName(), "ociepmsg");
    // This test loads no client, so a single assigned entry would mean that the table did not
    // start out empty.
    for (int I = 0; I < OracleCI::CallTableSize(); ++I)
        EXPECT_FALSE(OracleCI::CallTableEntry(I).Assigned()) << OracleCI::CallTableEntry(I).Name();
}

TEST_F(OracleLoader, SwitchesAreReadAnywhereInAnArgument)
{
    struct Case
    {
        QStringList Args;
        QString OciDll;
    } Cases[] = {
        {{QStringLiteral("OCIDLL=/opt/oracle/lib/libclntsh.so")}, QStringLiteral("/opt/oracle/lib/libclntsh.so")},
        {{QStringLiteral("-x"), QStringLiteral("ocidll=/a.so"), QStringLiteral("OCIDLL=/b.so")}, QStringLiteral("/a.so")},
        // The value starts at a fixed place, so a prefixed switch keeps the equals sign.
        {{QStringLiteral("/OCIDLL=x")}, QStringLiteral("=x")},
        {{QStringLiteral("OCIDLL")}, QString()},
        {{QStringLiteral("OCIDLL=") + QString(300, QLatin1Char('y'))}, QString(255, QLatin1Char('y'))},
    };
    for (const Case &C : Cases) {
        Sandbox.SetSwitches(C.Args);
        EXPECT_EQ(GetParamString(QStringLiteral("OCIDLL")), C.OciDll) << C.Args.join(QLatin1Char(' ')).toStdString();
    }
}

// A forced name outlives DLLExit, unlike one found by the search, which
// ClientFoundThroughTheLibraryPath expects to be emptied. A later InitOCI can thus load the same
// library again.
TEST_F(OracleLoader, ForcedLibraryIsLoggedAndSurvivesUnloading)
{
    const QString Library = QStringLiteral(ZP_OCIEMU_LIBRARY);
    Sandbox.SetSwitches({QStringLiteral("OCIDLL=") + Library});
    InitOCI();
    ASSERT_TRUE(DLLLoaded());
    // The whole log is compared: with a forced library it holds this one line and no OracleHomeKey
    // or OracleHomeDir lines.
    EXPECT_EQ(InitOCILog, QStringLiteral("OCIDLL forced to ") + Library);
    EXPECT_TRUE(OracleCI::OCIEnvCreate.Assigned());
    DLLExit();
    EXPECT_FALSE(DLLLoaded());
    EXPECT_EQ(OCIDLL, Library);
    // The table went with the library: a late call raises instead of jumping into unmapped code.
    EXPECT_FALSE(OracleCI::OCIEnvCreate.Assigned());
    try {
        // The arguments do not matter here, since the empty entry raises before any client code
        // could see them.
        OracleCI::OCIHandleFree(nullptr, OCI_HTYPE_ENV);
        ADD_FAILURE() << "called through an empty entry";
    } catch (const EOCIFunctionMissing &E) {
        EXPECT_EQ(E.Message, QStringLiteral("OCI function OCIHandleFree called with no Oracle client loaded"));
    }
}

TEST_F(OracleLoader, MissingLibraryRaisesWithReasonAndLog)
{
    const QString Missing = Path(QStringLiteral("x/libclntsh.so"));
    Sandbox.SetSwitches({QStringLiteral("OCIDLL=") + Missing});
    try {
        InitOCI();
        ADD_FAILURE() << "loaded a missing library";
    } catch (const EOCIFunctionMissing &) {
        // Caught ahead of Exception, so that the error for an empty call table entry cannot pass
        // for the load failure expected here.
        ADD_FAILURE() << "wrong exception";
    } catch (const Exception &E) {
        // The message is put together from a title, the library's name, a blank line and then the
        // log, whose last line ends in the system loader's own text. That text varies between
        // systems, so only the part before it is compared exactly.
        const QString Head = QStringLiteral("Initialization error\r\nCould not load \"") + Missing +
                             QStringLiteral("\"\r\n\r\nOCIDLL forced to ") + Missing + QStringLiteral("\r\nLoadLibrary(") +
                             Missing + QStringLiteral(") returned 0: ");
        EXPECT_TRUE(E.Message.startsWith(Head)) << E.Message.toStdString();
        // The loader's own message names what is missing.
        EXPECT_TRUE(E.Message.contains(QStringLiteral("No such file or directory"))) << E.Message.toStdString();
    }
    EXPECT_FALSE(DLLLoaded());
    // A later attempt searches anew, from a cleared log.
    Sandbox.SetSwitches({QStringLiteral("OCIDLL=") + QStringLiteral(ZP_OCIEMU_LIBRARY)});
    // The failed attempt must leave nothing behind that blocks this one. The exact comparison of
    // the log below would fail if lines of the first attempt were still in it.
    InitOCI();
    EXPECT_EQ(InitOCILog, QStringLiteral("OCIDLL forced to ") + QStringLiteral(ZP_OCIEMU_LIBRARY));
}

// The file exists but cannot be loaded, which gives "Could not initialize" and the hint about the
// 64 bit client, where a missing file gives "Could not load".
TEST_F(OracleLoader, FileTheSystemLoaderRefusesNamesTheClientBuild)
{
    const QString NotALibrary = Path(QStringLiteral("libclntsh.so"));
    QFile F(NotALibrary);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("this is not a shared object\n");
    // Flushes the text to disk, so that the loader finds the finished file and not an empty one.
    F.close();
    OCIDLL = NotALibrary; // as a host would set it
    try {
        InitOCI();
        ADD_FAILURE() << "loaded a text file";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message.startsWith(QStringLiteral("Initialization error\r\nCould not initialize \"") + NotALibrary +
                                         QStringLiteral("\"\r\nMake sure you have the 64 bits Oracle Client installed.\r\n\r\n")))
            << E.Message.toStdString();
    }
    // What the host set stays.
    EXPECT_EQ(OCIDLL, NotALibrary);
}

// A missing export does not make the load fail. Its entry stays unassigned, and the error comes at
// the first call through it, while the other entries work.
TEST_F(OracleLoader, ClientWithoutAnExportLoadsAndRefusesThatCall)
{
    OCIDLL = QStringLiteral(ZP_OCISTUB_LIBRARY);
    InitOCI();
    EXPECT_TRUE(OracleCI::OCIHandleFree.Assigned());
    // The call gets through to the stub, which answers a null handle with a status code; nothing
    // is raised.
    EXPECT_EQ(OracleCI::OCIHandleFree(nullptr, OCI_HTYPE_ENV), OCI_INVALID_HANDLE);
    EXPECT_FALSE(OracleCI::OCIStmtPrepare2.Assigned());
    OCIStmt *Stmt = nullptr;
    try {
        OracleCI::OCIStmtPrepare2(nullptr, &Stmt, nullptr, nullptr, 0, nullptr, 0, OCI_NTV_SYNTAX, OCI_DEFAULT);
        ADD_FAILURE() << "called a missing export";
    } catch (const EOCIFunctionMissing &E) {
        // With a client loaded the message names the library that lacks the function. With none
        // loaded the same exception type says so instead, as
        // ForcedLibraryIsLoggedAndSurvivesUnloading checks.
        EXPECT_EQ(E.Message, QStringLiteral("OCI function OCIStmtPrepare2 is not exported by ") +
                                 QStringLiteral(ZP_OCISTUB_LIBRARY));
    }
}

// Three rules in order of strength: a home named by switch, then the home whose lib folder comes
// first in LD_LIBRARY_PATH, then the last home by name. The library files are empty, which is
// enough because FindOCIDLL chooses a file without loading it.
TEST_F(OracleLoader, HomeFirstInLibraryPathWinsUnlessOneIsNamed)
{
    // Two homes are counted, HOME0 and HOME1. Without this value the homes registered below would
    // not be considered.
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\ALL_HOMES"), QStringLiteral("HOME_COUNTER"), QStringLiteral("2"));
    const QString A = Path(QStringLiteral("a")), B = Path(QStringLiteral("b"));
    RegisterHome(0, QStringLiteral("A"), A);
    RegisterHome(1, QStringLiteral("B"), B);
    Touch(A + QStringLiteral("/lib/libclntsh.so"));
    Touch(B + QStringLiteral("/lib/libclntsh.so"));

    // B stands before A here although A has the lower number in the registry, so finding B shows
    // that the order of the path decides. /nowhere belongs to no home and is passed over.
    Sandbox.Env.Set("LD_LIBRARY_PATH", QStringLiteral("/nowhere:") + B + QStringLiteral("/lib:") + A + QStringLiteral("/lib"));
    EXPECT_EQ(FindOCIDLL(), dllOK);
    EXPECT_EQ(OCIDLL, B + QStringLiteral("/lib/libclntsh.so"));
    EXPECT_EQ(OracleHomeName, QStringLiteral("B"));
    EXPECT_EQ(InitOCILog, QStringLiteral("OracleHomeKey: SOFTWARE\\ORACLE\\HOME1\r\nOracleHomeDir: ") + B +
                              QStringLiteral("\r\nFound: libclntsh.so\r\nUsing: ") + B + QStringLiteral("/lib/libclntsh.so"));

    // A named home wins, its name compared without regard to case.
    ResetOracleLoader();
    // Written in lower case for the home registered as "A". The library path set above still puts
    // B first, so a result in A can come only from the switch.
    Sandbox.SetSwitches({QStringLiteral("ORACLEHOME=a")});
    EXPECT_EQ(FindOCIDLL(), dllOK);
    EXPECT_EQ(OCIDLL, A + QStringLiteral("/lib/libclntsh.so"));

    // Neither in the path: the last home in name order.
    ResetOracleLoader();
    Sandbox.Env.Set("LD_LIBRARY_PATH", QStringLiteral("/nowhere"));
    EXPECT_EQ(FindOCIDLL(), dllOK);
    EXPECT_EQ(OCIDLL, B + QStringLiteral("/lib/libclntsh.so"));
}

// An exact libclntsh.so wins over any versioned name. Otherwise versions are compared part by part
// as numbers: 19.10 beats 19.9 because 10 is greater than 9, while a comparison as text would
// choose 19.9.
TEST_F(OracleLoader, UnversionedLibraryBeatsVersionsAndVersionsCompareAsNumbers)
{
    struct Case
    {
        QStringList Files;
        QString Chosen;
    } Cases[] = {
        {{"libclntsh.so.21.1", "libclntsh.so", "libclntsh.so.19.1"}, "libclntsh.so"},
        {{"libclntsh.so.19.1", "libclntsh.so.21.1"}, "libclntsh.so.21.1"},
        {{"libclntsh.so.19.9", "libclntsh.so.19.10"}, "libclntsh.so.19.10"},
        // Names whose version is not a number are no candidates.
        {{"libclntsh.so.21.1", "libclntsh.so.x1", "libclntsh.so.0"}, "libclntsh.so.21.1"},
    };
    int N = 0;
    for (const Case &C : Cases) {
        ResetOracleLoader();
        // A new folder for each case, so that files left by an earlier case are no candidates in a
        // later one.
        const QString Home = Path(QStringLiteral("home%1").arg(N++));
        for (const QString &F : C.Files)
            Touch(Home + QStringLiteral("/lib/") + F);
        Sandbox.Env.Set("ORACLE_HOME", Home);
        EXPECT_EQ(FindOCIDLL(), dllOK);
        EXPECT_EQ(OCIDLL, Home + QStringLiteral("/lib/") + C.Chosen) << C.Files.join(QLatin1Char(' ')).toStdString();
    }
    // The parts after ".so." become a list of numbers, here 21 and 1. A name without a version
    // gives an empty list.
    EXPECT_EQ(OCILibraryVersion(QStringLiteral("libclntsh.so.21.1")), (QList<int>{21, 1}));
    EXPECT_TRUE(OCILibraryVersion(QStringLiteral("libclntsh.so")).isEmpty());
}

TEST_F(OracleLoader, ClientFolderWithoutLibIsTheHomeItself)
{
    // An instant client: the libraries lie in the home folder, lib/ holds none of them.
    const QString Home = Path(QStringLiteral("instantclient"));
    // The folder exists but stays empty, so the search has to judge lib by its contents and fall
    // back to the home folder.
    QDir().mkpath(Home + QStringLiteral("/lib"));
    Touch(Home + QStringLiteral("/libclntsh.so.23.1"));
    Sandbox.Env.Set("ORACLE_HOME", Home);
    EXPECT_EQ(FindOCIDLL(), dllOK);
    EXPECT_EQ(OCIDLL, Home + QStringLiteral("/libclntsh.so.23.1"));
    // False records that the library was taken from the home folder itself and not from a folder
    // below it.
    EXPECT_FALSE(OracleBinDir);
}

TEST_F(OracleLoader, ClientFoundThroughTheLibraryPath)
{
    const QString Home = Path(QStringLiteral("client"));
    QDir().mkpath(Home + QStringLiteral("/lib"));
    // A link gives the loadable emulator the file name the search looks for. OCIDLL later holds
    // the path of the link, not of its target.
    QFile::link(QStringLiteral(ZP_OCIEMU_LIBRARY), Home + QStringLiteral("/lib/libclntsh.so"));
    // An empty entry (the current folder) is passed over.
    Sandbox.Env.Set("LD_LIBRARY_PATH", QStringLiteral("::relative/lib:") + Home + QStringLiteral("/lib"));
    InitOCI();
    EXPECT_TRUE(DLLLoaded());
    // The home is the path entry without its final /lib. The empty entries and the relative one
    // before it gave no home.
    EXPECT_EQ(OracleHomeDir, Home);
    EXPECT_EQ(OCIDLL, Home + QStringLiteral("/lib/libclntsh.so"));
    // Found by the search, so forgotten with the library.
    DLLExit();
    EXPECT_TRUE(OCIDLL.isEmpty());
}

TEST_F(OracleLoader, NoClientAnywhereSaysSo)
{
    try {
        InitOCI();
        ADD_FAILURE() << "found a client";
    } catch (const Exception &E) {
        // No home was found, so both log lines end empty. Compare the second half, where a home is
        // known but holds no library and the message is a different one.
        EXPECT_EQ(E.Message, QStringLiteral("Initialization error\r\nOracle Client not properly installed\r\n\r\n"
                                            "OracleHomeKey: \r\nOracleHomeDir: "));
    }
    // A home without any library is no client either.
    Sandbox.Env.Set("ORACLE_HOME", Path(QStringLiteral("empty")));
    QDir().mkpath(Path(QStringLiteral("empty/lib")));
    try {
        InitOCI();
        ADD_FAILURE() << "found a client";
    } catch (const Exception &E) {
        EXPECT_TRUE(E.Message.startsWith(QStringLiteral("Initialization error\r\nCould not locate OCI dll\r\n\r\n")))
            << E.Message.toStdString();
    }
}

TEST_F(OracleLoader, HomeListTakesCountedAndKeyHomes)
{
    const QString A = Path(QStringLiteral("a")), K = Path(QStringLiteral("k"));
    RegisterHome(0, QStringLiteral("A"), A);
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\KEY_Client19"), QStringLiteral("ORACLE_HOME"), K);
    // Made on purpose, while the folder of KEY_Gone is not: a home whose folder does not exist is
    // left out of the list.
    QDir().mkpath(K);
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\KEY_Gone"), QStringLiteral("ORACLE_HOME"), Path(QStringLiteral("gone")));

    // Without a number in HOME_COUNTER only the KEY_ homes count.
    TStringList *List = BuildOracleHomeList();
    // KEY_Client19 has no ORACLE_HOME_NAME, so it is listed under the part of its key after
    // "KEY_". HOME0 is registered but not yet counted, so A is missing.
    EXPECT_EQ(List->CommaText(), QStringLiteral("Client19"));

    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\ALL_HOMES"), QStringLiteral("HOME_COUNTER"), QStringLiteral("1"));
    List = BuildOracleHomeList();
    EXPECT_EQ(List->CommaText(), QStringLiteral("A,Client19"));
    // The same pointer comes back, so OracleHomeList hands out the list built last. The test does
    // not delete it, as it is not the caller's.
    EXPECT_EQ(OracleHomeList(), List);
}

// The part that counts is the character set after the dot: AL32UTF8 and UTF8 pass in either case
// of letters, WE8MSWIN1252 does not. The environment is asked first, then the chosen home.
TEST_F(OracleLoader, NlsLangMustNameUtf8)
{
    const QString Refusal = QStringLiteral("Oracle: Incorrect value in NLS_LANG. Must be UTF-8, for example "
                                           "\"CZECH_CZECH REPUBLIC.AL32UTF8\".");
    struct Case
    {
        const char *Value;
        bool Passes;
    } Cases[] = {
        {"czech_czech republic.al32utf8", true},
        {"AMERICAN_AMERICA.UTF8", true},
        {"AMERICAN_AMERICA.WE8MSWIN1252", false},
        {nullptr, false}, // unset, and no home chosen
    };
    for (const Case &C : Cases) {
        if (C.Value)
            Sandbox.Env.Set("NLS_LANG", QString::fromLatin1(C.Value));
        else
            Sandbox.Env.Unset("NLS_LANG");
        if (C.Passes) {
            EXPECT_NO_THROW(TestNLS_LANG_UTF8()) << C.Value;
            continue;
        }
        try {
            TestNLS_LANG_UTF8();
            ADD_FAILURE() << "accepted " << (C.Value ? C.Value : "(unset)");
        } catch (const Exception &E) {
            EXPECT_EQ(E.Message, Refusal);
        }
    }
    // Unset in the environment, the chosen home's value counts.
    RegisterHome(0, QStringLiteral("A"), Path(QStringLiteral("a")));
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\ALL_HOMES"), QStringLiteral("HOME_COUNTER"), QStringLiteral("1"));
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\HOME0"), QStringLiteral("NLS_LANG"), QStringLiteral("CZECH_CZECH REPUBLIC.AL32UTF8"));
    // Has to come before the check, since it chooses the home whose NLS_LANG is read. The last
    // case of the loop left the variable unset, so the registry value is the one that counts.
    EXPECT_EQ(FindHomeKey(), QStringLiteral("SOFTWARE\\ORACLE\\HOME0"));
    EXPECT_NO_THROW(TestNLS_LANG_UTF8());
}

// Replaces the whole content of an existing file, which the alias test relies on when it writes
// tnsnames.ora a second time.
void WriteText(const QString &Path, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Text);
}

TEST_F(OracleLoader, AliasesFromTnsNamesAndItsIncludes)
{
    const QString Admin = Path(QStringLiteral("admin"));
    Sandbox.Env.Set("TNS_ADMIN", Admin);
    OCIDLL = QStringLiteral(ZP_OCIEMU_LIBRARY);
    // The entries cover a commented alias, two aliases sharing one description, an include on one
    // line, an include whose name follows after a blank line, and a quoted alias.
    WriteText(Admin + QStringLiteral("/tnsnames.ora"),
              "# A.COMMENTED = (DESCRIPTION = ...)\n"
              "A.WORLD, B.WORLD =\n"
              "  (DESCRIPTION =\n"
              "    (ADDRESS = (PROTOCOL = TCP)(HOST = db)(PORT = 1521))\n"
              "    (CONNECT_DATA = (SERVICE_NAME = orcl)))\n"
              "IFILE = more.ora\n"
              "IFILE =\n"
              "\n"
              "  later.ora\n"
              "\"Q.WORLD\" = (DESCRIPTION = (ADDRESS = (HOST = q)))\n");
    // Relative names are taken from the including file's folder; a file that includes itself,
    // directly or through others, is read once.
    WriteText(Admin + QStringLiteral("/more.ora"), "MORE = (DESCRIPTION = (ADDRESS = (HOST = m)))\nIFILE = tnsnames.ora\n");
    // Includes itself and a file that does not exist. Neither may end the reading or lose LATER.
    WriteText(Admin + QStringLiteral("/later.ora"), "LATER=(DESCRIPTION=(ADDRESS=(HOST=l)))\nifile=later.ora\nifile=missing.ora\n");

    EXPECT_EQ(TNSNames(), Admin + QStringLiteral("/tnsnames.ora"));
    EXPECT_TRUE(DLLLoaded()); // finding the file loads the client
    TStringList *Aliases = OracleAliasList();
    // The list is sorted, not in file order: LATER comes before MORE although more.ora is included
    // first. Q.WORLD has lost its quotes and A.COMMENTED is absent.
    EXPECT_EQ(Aliases->CommaText(), QStringLiteral("A.WORLD,B.WORLD,LATER,MORE,Q.WORLD"));

    // Unloading forgets the file and the list; the next use builds them anew.
    DLLExit();
    // Written after the unload. The next call has to read the file again, or the five old names
    // would still be there.
    WriteText(Admin + QStringLiteral("/tnsnames.ora"), "ONLY = (DESCRIPTION = (ADDRESS = (HOST = o)))\n");
    EXPECT_EQ(OracleAliasList()->CommaText(), QStringLiteral("ONLY"));
}

TEST_F(OracleLoader, IncludeChainsStopDeep)
{
    const QString Admin = Path(QStringLiteral("deep"));
    Sandbox.Env.Set("TNS_ADMIN", Admin);
    OCIDLL = QStringLiteral(ZP_OCIEMU_LIBRARY);
    // f0 includes f1 includes f2 ...: the files past eight levels of includes are not read.
    for (int N = 0; N < 12; ++N)
        WriteText(Admin + (N ? QStringLiteral("/f%1.ora").arg(N) : QStringLiteral("/tnsnames.ora")),
                  QStringLiteral("A%1 = (X)\nIFILE = f%2.ora\n").arg(N).arg(N + 1).toLatin1());
    TStringList *Aliases = BuildOracleAliasList();
    // tnsnames.ora gives A0 and the eight levels below it give A1 to A8, nine in all. Files for A9
    // to A11 exist too, so it is the depth limit and not a missing file that ends the chain.
    EXPECT_EQ(Aliases->Count(), 9);
    EXPECT_GE(Aliases->IndexOf(QStringLiteral("A8")), 0);
    EXPECT_LT(Aliases->IndexOf(QStringLiteral("A9")), 0);
}

// Each step adds a stronger source: network/admin in the home, then TNS_ADMIN under
// SOFTWARE\ORACLE, then TNS_ADMIN in the home's own key. None of these folders is created, so
// TNSNames gives a name without asking whether the file exists.
TEST_F(OracleLoader, TnsNamesFolderFromTheRegistryOrTheHome)
{
    OCIDLL = QStringLiteral(ZP_OCIEMU_LIBRARY);
    const QString Home = Path(QStringLiteral("home"));
    RegisterHome(0, QStringLiteral("H"), Home);
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\ALL_HOMES"), QStringLiteral("HOME_COUNTER"), QStringLiteral("1"));
    EXPECT_EQ(TNSNames(), Home + QStringLiteral("/network/admin/tnsnames.ora"));
    // The file name found is kept while the client is loaded. Without the unload the next call
    // would still answer with the old folder.
    DLLExit();
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE"), QStringLiteral("TNS_ADMIN"), Path(QStringLiteral("shared")));
    EXPECT_EQ(TNSNames(), Path(QStringLiteral("shared/tnsnames.ora")));
    DLLExit();
    WriteHklm(QStringLiteral("SOFTWARE\\ORACLE\\HOME0"), QStringLiteral("TNS_ADMIN"), Path(QStringLiteral("own")));
    EXPECT_EQ(TNSNames(), Path(QStringLiteral("own/tnsnames.ora")));
    // Without a client the list stays empty and the error reaches only TNSNames' caller.
    ResetOracleLoader();
    OCIDLL = Path(QStringLiteral("none/libclntsh.so"));
    EXPECT_THROW(TNSNames(), Exception);
    ResetOracleLoader();
    OCIDLL = Path(QStringLiteral("none/libclntsh.so"));
    // OracleAliasList needs TNSNames, which raises for this library as shown above, yet the caller
    // gets an empty list and no exception.
    EXPECT_EQ(OracleAliasList()->Count(), 0);
}

} // namespace
