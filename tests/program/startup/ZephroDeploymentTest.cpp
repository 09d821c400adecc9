/*
 * Checks how INI text becomes a TZephroDeployment: which values replace the built-in defaults, how
 * they are normalised, and how a malformed file is reported as EZephroDeployment. Most tests work
 * in this process, either on text through LoadFromText or on files that WriteFile puts in a
 * temporary folder for LoadFromFile. The last two tests start this test program again as a helper
 * process and compare the lines it prints, because they concern what a whole run does with its
 * file. The ZEPHRO_DEPLOYMENT variable is state shared with the rest of the process, so the test
 * that changes it puts it back.
 */
#include "StartupTestSupport.h"

#include "program/startup/ZephroDeployment.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the full path. F is closed by its destructor on return, so the bytes are on disk before
// the caller loads them. The open is checked with EXPECT because ASSERT needs a function that
// returns void.
QString WriteFile(const QTemporaryDir &Dir, const QString &Name, const QByteArray &Bytes)
{
    QFile F(Dir.filePath(Name));
    EXPECT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(Bytes);
    return F.fileName();
}

// The message of the error that loading Text raises, or empty.
QString LoadError(const QString &Text)
{
    // Only EZephroDeployment is turned into text; an exception of another type leaves the function
    // and fails the calling test. The path is the one the malformed cases expect to find quoted in
    // the message.
    try {
        TZephroDeployment::LoadFromText(Text, "/etc/zephro/zephro-deployment.ini");
    } catch (const EZephroDeployment &E) {
        return E.Message;
    }
    return QString();
}

} // namespace

TEST(ZephroDeployment, Defaults)
{
    const TZephroDeployment D;
    // Stops the test here if the count is wrong, since front() and back() need a list that is not
    // empty. The hosts run from tamso2 to tamso9, which makes 8.
    ASSERT_EQ(D.HostsProduction.size(), 8);
    EXPECT_EQ(D.HostsProduction.front(), "tamso2.orko.example");
    EXPECT_EQ(D.HostsProduction.back(), "tamso9.orko.example");
    EXPECT_EQ(D.HostsTest, QStringList({"tamso4.orko.example", "tamso5.orko.example"}));
    EXPECT_EQ(D.HostsDevelopment, D.HostsTest);
    EXPECT_EQ(D.PortProductionList, 443);
    EXPECT_EQ(D.PortProductionSingle, 9055);
    EXPECT_EQ(D.PortProductionHTTP, 443);
    EXPECT_EQ(D.PortProductionHigh, 9055);
    EXPECT_EQ(D.PortTest, 9155);
    EXPECT_EQ(D.PortLongTermTest, 9255);
    EXPECT_EQ(D.PortDevelopment, 9355);
    EXPECT_TRUE(D.UpdateAddress.startsWith("https://"));
    EXPECT_TRUE(D.IdentityProviderAddress.startsWith("https://"));
    EXPECT_EQ(D.TlsCaFile, "");
    // An empty file changes nothing.
    EXPECT_EQ(TZephroDeployment::LoadFromText("", "x").HostsProduction, D.HostsProduction);
}

TEST(ZephroDeployment, FileOverridesDefaults)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // Has to exist before the load: a ca-file that names a missing file is an error, as the
    // malformed cases show.
    WriteFile(Dir, "ca.pem", "-----BEGIN CERTIFICATE-----\n");
    // One file mixes the forms that must be accepted: a UTF-8 byte order mark, CRLF and LF line
    // ends, both comment signs, section and key names in either case, and spaces around "=" or
    // none.
    const QString File = WriteFile(Dir, "zephro-deployment.ini",
                                   "\xEF\xBB\xBF; the university's servers\r\n"
                                   "[Servers]\r\n"
                                   "production = app1.uni.example, app2.uni.example\r\n"
                                   "development =\r\n"
                                   "\n# ports\n[ports]\nTEST=19155\nproduction-high = 9443\n"
                                   "[web]\nportal = https://is.uni.example/\nupdate=https://dl.uni.example/zephro\n"
                                   "version-export-host = is.uni.example\nversion-export-key = k3y\n"
                                   "support-email = help@uni.example\ndomain = Uni.Example\nshort-domain = u.example\n"
                                   "institution = Univerzita Příkladná\n"
                                   "[identity]\nprovider = https://idp.uni.example\ndomain = UNI.EXAMPLE\n"
                                   "kerberos-service = zephro\n"
                                   "[tls]\nca-file = ca.pem\n");
    const TZephroDeployment D = TZephroDeployment::LoadFromFile(File);
    EXPECT_EQ(D.HostsProduction, QStringList({"app1.uni.example", "app2.uni.example"}));
    // A key with nothing after "=" empties the list, while a key left out keeps the default, as
    // HostsTest shows next.
    EXPECT_EQ(D.HostsDevelopment, QStringList());
    EXPECT_EQ(D.HostsTest, TZephroDeployment().HostsTest); // not in the file: the default
    EXPECT_EQ(D.PortTest, 19155);
    EXPECT_EQ(D.PortProductionHigh, 9443);
    EXPECT_EQ(D.PortDevelopment, 9355);
    // The slash that ends the address in the file is dropped.
    EXPECT_EQ(D.PortalAddress, "https://is.uni.example");
    EXPECT_EQ(D.UpdateAddress, "https://dl.uni.example/zephro");
    EXPECT_EQ(D.VersionExportKey, "k3y");
    EXPECT_EQ(D.SupportEmail, "help@uni.example");
    EXPECT_EQ(D.WebDomain, "uni.example"); // compared in lower case
    EXPECT_EQ(D.WebDomainShort, "u.example");
    EXPECT_EQ(D.InstitutionName, QStringLiteral("Univerzita Příkladná"));
    EXPECT_EQ(D.IdentityProviderAddress, "https://idp.uni.example");
    EXPECT_EQ(D.IdentityProviderHost, "idp.uni.example"); // follows the provider
    EXPECT_EQ(D.Domain, "UNI.EXAMPLE");
    EXPECT_EQ(D.KerberosService, "zephro");
    // A relative ca-file is resolved against the folder of the deployment file, not the working
    // directory.
    EXPECT_EQ(D.TlsCaFile, Dir.filePath("ca.pem"));
}

TEST(ZephroDeployment, AddressesKeepTheirEscapes)
{
    // The stored address is the one written: read back, it names the same place.
    const struct
    {
        // Line is what the file says and Stored what must come out. The host is put in lower case
        // and a final slash goes, but the port and the percent escapes stay: "a%20b" must not turn
        // into "a b".
        const char *Line, *Stored;
    } Cases[] = {
        {"help = https://wiki.uni.example/a%20b", "https://wiki.uni.example/a%20b"},
        {"help = https://wiki.uni.example/n%C3%A1pov%C4%9Bda/", "https://wiki.uni.example/n%C3%A1pov%C4%9Bda"},
        {"help = https://WIKI.uni.example:8443/x", "https://wiki.uni.example:8443/x"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Line);
        const TZephroDeployment D =
            TZephroDeployment::LoadFromText(QStringLiteral("[web]\n") + QString::fromUtf8(C.Line), QStringLiteral("d.ini"));
        EXPECT_EQ(D.HelpAddress, QString::fromUtf8(C.Stored));
        // Feeds the stored address back in as a file value. Normalising has to be stable, so a
        // second pass may not change it.
        const TZephroDeployment Again =
            TZephroDeployment::LoadFromText(QStringLiteral("[web]\nhelp = ") + D.HelpAddress, QStringLiteral("d.ini"));
        EXPECT_EQ(Again.HelpAddress, D.HelpAddress);
    }
}

TEST(ZephroDeployment, MalformedFilesNameFileAndLine)
{
    const struct
    {
        const char *Text;
        int Line;
        const char *What;
    } Cases[] = {
        {"[servers]\nproduction = a.example\n[nothing]\n", 3, "neznámá sekce"},
        {"production = a.example\n", 1, "klíč mimo sekci"},
        {"[servers]\nproduction a.example\n", 2, "chybí \"=\""},
        {"[servers\n", 1, "chybí \"]\""},
        {"[servers]\nstaging = a.example\n", 2, "neznámý klíč"},
        {"[servers]\ntest = a.example\ntest = b.example\n", 3, "podruhé"},
        {"[servers]\ntest = a.example, bad host\n", 2, "neplatný název serveru"},
        {"[servers]\ntest = a.example,,b.example\n", 2, "neplatný název serveru"},
        {"[ports]\ntest = 0\n", 2, "port"},
        {"[ports]\n\n\ntest = 70000\n", 4, "port"},
        {"[ports]\ntest = 9x\n", 2, "port"},
        {"[web]\nupdate = http://dl.example\n", 2, "https://"},
        {"[web]\nportal = https://user:pw@is.example\n", 2, "https://"},
        {"[identity]\nprovider = ftp://idp.example\n", 2, "https://"},
        {"[web]\nsupport-email = podpora\n", 2, "e-mailová"},
        {"[web]\ndomain = example\n", 2, "domény"},
        {"[web]\nshort-domain = a.example/x\n", 2, "domény"},
        {"[web]\ninstitution =\n", 2, "prázdná"},
        {"[identity]\nkerberos-service = a b\n", 2, "mezery"},
        {"[tls]\nca-file = /nonexistent/ca.pem\n", 2, "neexistuje"},
    };
    for (const auto &C : Cases) {
        const QString Error = LoadError(QString::fromUtf8(C.Text));
        EXPECT_TRUE(Error.startsWith(QStringLiteral("Soubor nasazení \"/etc/zephro/zephro-deployment.ini\", řádek %1: ").arg(C.Line)))
            << C.Text << " -> " << Error.toStdString();
        EXPECT_TRUE(Error.contains(QString::fromUtf8(C.What))) << C.Text << " -> " << Error.toStdString();
    }
}

TEST(ZephroDeployment, FilesThatCannotBeRead)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    EXPECT_THROW(TZephroDeployment::LoadFromFile(Dir.filePath("missing.ini")), EZephroDeployment);
    // A path that exists but is a folder is refused just like a missing one.
    EXPECT_THROW(TZephroDeployment::LoadFromFile(Dir.path()), EZephroDeployment);
    // 0xE8 opens a three-byte sequence in UTF-8, but a plain "v" follows it, so the text cannot be
    // decoded.
    const QString Latin = WriteFile(Dir, "latin.ini", "[web]\nsupport-email = podpora@\xE8" "vut.example\n");
    try {
        TZephroDeployment::LoadFromFile(Latin);
        FAIL() << "no error for text that is not UTF-8";
    } catch (const EZephroDeployment &E) {
        EXPECT_TRUE(E.Message.contains(Latin));
    }
}

// The size limit: a file of exactly 1 MiB (comment lines) is read, one byte more is refused.
TEST(ZephroDeployment, SizeLimit)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    QByteArray MiB = "[ports]\ntest = 19155\n" + ("; " + QByteArray(61, 'x') + '\n').repeated(16000);
    MiB += QByteArray((1 << 20) - MiB.size(), '\n');
    ASSERT_EQ(MiB.size(), 1 << 20);
    const struct {
        const char *Name;
        QByteArray Bytes;
        bool Ok;
    } Cases[] = {
        {"1 MiB", MiB, true},
        {"1 MiB and a byte", MiB + '\n', false},
        {"4 MiB", MiB.repeated(4), false},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = WriteFile(Dir, QString::fromLatin1(C.Name) + QStringLiteral(".ini"), C.Bytes);
        try {
            const TZephroDeployment D = TZephroDeployment::LoadFromFile(File);
            EXPECT_TRUE(C.Ok);
            EXPECT_EQ(D.PortTest, 19155);
        } catch (const EZephroDeployment &E) {
            EXPECT_FALSE(C.Ok) << E.Message.toStdString();
            // The exact text shows that size is judged before content: the 4 MiB case repeats the
            // test key and would otherwise be reported as a duplicate with a line number.
            EXPECT_EQ(E.Message, QStringLiteral("Soubor nasazení \"%1\" je příliš velký.").arg(File));
        }
    }
}

TEST(ZephroDeployment, WhichFile)
{
    const QByteArray Old = qgetenv("ZEPHRO_DEPLOYMENT");
    // Kept apart from the value, because an empty result of qgetenv does not tell an unset
    // variable from one set to nothing.
    const bool Had = qEnvironmentVariableIsSet("ZEPHRO_DEPLOYMENT");
    qunsetenv("ZEPHRO_DEPLOYMENT");
    EXPECT_EQ(TZephroDeployment::FileNameFor("/opt/zephro"), "/opt/zephro/zephro-deployment.ini");
    qputenv("ZEPHRO_DEPLOYMENT", "/etc/zephro/site.ini");
    // The variable gives the whole path and wins over the program's folder.
    EXPECT_EQ(TZephroDeployment::FileNameFor("/opt/zephro"), "/etc/zephro/site.ini");
    if (Had)
        qputenv("ZEPHRO_DEPLOYMENT", Old);
    else
        qunsetenv("ZEPHRO_DEPLOYMENT");
}

TEST(ZephroDeployment, ReadOnceForTheRun)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Self = QCoreApplication::applicationFilePath();
    {
        // No file beside the program: the defaults.
        THelperProcess Helper(Self, "deployment");
        // The helper prints the test port, here the default. It prints twice, and the second
        // answer must agree with the first.
        EXPECT_EQ(Helper.ReadLine(), "9155");
        EXPECT_EQ(Helper.ReadLine(), "9155");
    }
    {
        THelperProcess Helper(Self, "deployment", {}, WriteFile(Dir, "good.ini", "[ports]\ntest = 19155\n"));
        EXPECT_EQ(Helper.ReadLine(), "19155");
    }
    {
        const QString Bad = WriteFile(Dir, "bad.ini", "[ports]\ntest = 19155\n[x]\n");
        THelperProcess Helper(Self, "deployment", {}, Bad);
        const QString Expected = QStringLiteral("error: Soubor nasazení \"%1\", řádek 3: ").arg(Bad);
        EXPECT_TRUE(QString::fromUtf8(Helper.ReadLine()).startsWith(Expected));
        EXPECT_TRUE(QString::fromUtf8(Helper.ReadLine()).startsWith(Expected));
    }
    {
        // A file that the variable names must exist.
        THelperProcess Helper(Self, "deployment", {}, Dir.filePath("missing.ini"));
        EXPECT_TRUE(Helper.ReadLine().startsWith("error: "));
    }
}

// A deployment file the program cannot read stops it before anything else, with a box that names
// the file and what is wrong in it: started from a menu, nobody sees its error output.
TEST(ZephroDeployment, AnUnreadableFileIsToldInABoxAndTheProgramDoesNotStart)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    const QString Self = QCoreApplication::applicationFilePath();
    QByteArray Garbage(300, '\0');
    // 131 is odd, so 256 steps pass through every byte value, zero included. The second byte is
    // already 138 (0x8A), a UTF-8 continuation byte with nothing before it to continue.
    for (int i = 0; i < Garbage.size(); ++i)
        Garbage[i] = char((i * 131 + 7) & 0xFF);
    struct TCase
    {
        const char *Name;
        QByteArray Content;
        QString Cause;
    } Cases[] = {
        {"garbage bytes", Garbage, QStringLiteral("není v kódování UTF-8")},
        {"cut after a name", QByteArray("[ports]\ntest ="), QStringLiteral("řádek 2")},
        {"cut in a section", QByteArray("[servers]\ndevelopment = 127.0.0.1\n[por"), QStringLiteral("řádek 3")},
        {"no CA file", QByteArray("[servers]\ndevelopment = 127.0.0.1\n[tls]\nca-file = ca-missing.pem\n"),
         QStringLiteral("řádek 4: soubor certifikátů \"ca-missing.pem\" neexistuje")},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Dir.filePath(QString::fromLatin1(C.Name).replace(u' ', u'-') + QStringLiteral(".ini"));
        {
            // The inner block closes the file, so its content is written out before it is loaded
            // here and by the helper.
            QFile F(File);
            ASSERT_TRUE(F.open(QIODevice::WriteOnly));
            F.write(C.Content);
        }
        // Loading in this process first confirms that the file fails for the expected cause, the
        // same one the helper's box must then show.
        try {
            (void)TZephroDeployment::LoadFromFile(File);
            FAIL() << "the file reads";
        } catch (const EZephroDeployment &E) {
            EXPECT_TRUE(E.Message.contains(C.Cause)) << E.Message.toStdString();
        }
        THelperProcess Helper(Self, "startdeployment", {}, File, [&](THelperProcess &H) {
            // Extends the environment already prepared for the helper, since setProcessEnvironment
            // replaces it as a whole. This must happen before the process starts, because QProcess
            // ignores a later change.
            QProcessEnvironment Env = H.Process().processEnvironment();
            Env.insert(QStringLiteral("ZP_STARTUP_HELPER_FOLDER"), Dir.path());
            H.Process().setProcessEnvironment(Env);
        });
        QStringList Lines;
        for (QByteArray Line = Helper.ReadLine(); !Line.isEmpty(); Line = Helper.ReadLine())
            Lines << QString::fromUtf8(Line);
        const QString All = Lines.join(u'\n');
        // Exactly three lines are expected: the box, the calls and the exit code. The assertion
        // also guards the indexing below.
        ASSERT_EQ(Lines.size(), 3) << All.toStdString();
        EXPECT_TRUE(Lines[0].startsWith(QStringLiteral("box %1: ").arg(int(mtError)))) << All.toStdString();
        EXPECT_TRUE(Lines[0].contains(QStringLiteral("Zephro nelze spustit"))) << All.toStdString();
        EXPECT_TRUE(Lines[0].contains(File.toHtmlEscaped())) << All.toStdString();
        // The box holds HTML, so path and cause are compared in escaped form: the quotes around
        // "ca-missing.pem" appear there as &quot;.
        EXPECT_TRUE(Lines[0].contains(C.Cause.toHtmlEscaped())) << All.toStdString();
        // An error box as the program's others: the error's title, the program's icon on its window.
        EXPECT_TRUE(Lines[0].endsWith(QStringLiteral("| title \"Chyba!\" | window icon yes"))) << All.toStdString();
        // Nothing of the window was made: no splash, no login.
        EXPECT_EQ(Lines[1].trimmed(), QStringLiteral("calls:")) << All.toStdString();
        EXPECT_EQ(Lines[2], QStringLiteral("code: 1")) << All.toStdString();
        // waitForFinished returns false for a process that has already ended, so it is called only
        // while the helper still runs. The folder check below makes sense only after the exit.
        if (Helper.Process().state() != QProcess::NotRunning) {
            ASSERT_TRUE(Helper.Process().waitForFinished(60000));
        }
        // The instance's own temporary folder went with it.
        const QDir Temp(Dir.filePath(QStringLiteral("cache/zephro/Temp")));
        // A folder that does not exist also lists as empty, so it does not matter whether Temp
        // itself remains. All cases share Dir, so hidden entries count too and anything left by
        // one case would show.
        EXPECT_EQ(Temp.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList())
            << All.toStdString();
    }
}
