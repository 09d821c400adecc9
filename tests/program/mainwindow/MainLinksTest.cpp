// Links, the web portal and help in the main window: module links reach the module with their
// parameters, host-command links run only for the program's own callers, the desktop gets only web
// and mail links, and portal addresses carry sign-in keys that zephro-server registers for the
// session's user.
#include "MainWindowTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/tabs/ZpTaskBar.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"

#include "platform/Folders.h"
#include "platform/ShellOpen.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A module that a link can reach (a loaded library with an open tab), and what its frame was told:
// "<message id>:<text>".
struct TLinkModule : TCountingModule
{
    TLinkModule(TFormMainZephro &W, const QString &Name) : TCountingModule(W, Name + QStringLiteral(".so"))
    {
        W.DLLNameList.push_back({Name + QStringLiteral(".so"), nullptr});
        Rec.Frame->OnMessage = [this](TObject *, int Id, const QString &Text) {
            Told << QString::number(Id) + u':' + Text;
        };
    }
    QStringList Params() const { return Rec.Frame->Params()->ToStringList(); }
    // The parameters the module was given (message 13).
    QStringList Given() const { return Told.filter(QRegularExpression(QStringLiteral("^13:"))); }
    QStringList Told;
};

// The texts of the boxes shown.
QStringList TextsOf(const TMsgBoxResponder &Boxes)
{
    QStringList T;
    for (const auto &B : Boxes.Boxes)
        T << B.Text;
    return T;
}

// What the desktop was asked to open.
class TDesktop
{
public:
    TDesktop()
    {
        FOld = SetShellOpenHook([this](const QUrl &Url) {
            Opened << Url.toString();
            return true;
        });
    }
    ~TDesktop() { SetShellOpenHook(FOld); }
    QStringList Opened;

private:
    TShellOpenHook FOld;
};

class MainLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gSelectedDatabase.Deployment = &Deployment;
        W().bInternalWebBrowser = true;
    }
    void TearDown() override
    {
        W().ListModule.clear();
        W().DLLNameList.clear();
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    QStringList BoxTexts() const { return TextsOf(Boxes); }

    TZephroDeployment Deployment;
    TMsgBoxResponder Boxes;
    TDesktop Desktop;
    TMainWindowScope Scope;
};

TEST_F(MainLinks, ModuleLinksReachTheModuleWithTheirParameters)
{
    TLinkModule A(W(), QStringLiteral("exA"));
    const struct
    {
        const char *Link;
        QStringList Params; // the frame's parameters; none: the module is not reached
        bool Reached;
    } Cases[] = {
        {"zephro://exA/", {}, true},
        {"ZEPHRO:///exA", {}, true},
        {"zephro://exA?per_id=12&typ=a", {"per_id:12", "typ:a"}, true},
        {"zephro://exA+x=1&y=2", {"x:1", "y:2"}, true},
        {"zephro://exA+x=1+y=2", {"x:1", "y:2"}, true},
        {"https://www.orko.example/zephro/exA?id=3", {"id:3"}, true},
        {"https://ork.example/zephro/exA?id=4", {"id:4"}, true},
        // A quote in a value stays in its token: no token of the link's own choosing.
        {"zephro://exA?x=a\" \"OpenNewMod:1", {"x:a\" \"OpenNewMod:1"}, true},
        {"zephro:exA", {}, false},
        {"zephro:///", {}, false},
    };
    for (bool Outside : {false, true}) {
        for (const auto &C : Cases) {
            SCOPED_TRACE(std::string(C.Link) + (Outside ? " from outside" : ""));
            A.Told.clear();
            A.Rec.Frame->Params()->Clear();
            Boxes.Boxes.clear();
            const QString Link = QString::fromUtf8(C.Link);
            if (Outside)
                W().OpenOutsideLink(Link);
            else
                W().cmdAppURL(Link, nullptr);
            EXPECT_EQ(!A.Told.isEmpty(), C.Reached) << A.Told.join(u'|').toStdString();
            if (C.Reached) {
                EXPECT_EQ(A.Given().size(), 1) << A.Told.join(u'|').toStdString();
                EXPECT_EQ(A.Params(), C.Params);
            }
            EXPECT_TRUE(Boxes.Boxes.empty()) << BoxTexts().join(u'|').toStdString();
            EXPECT_TRUE(Desktop.Opened.isEmpty());
        }
    }
    // A link from another program opens web addresses only: a local page, a script or inline data
    // is refused, and the user is told; the program's own links go on as before.
    const char *const NonWeb[] = {"zephro://exA?url=file:///etc/passwd", "zephro://exA?file%3A%2F%2F%2Fhome",
                                  "zephro://exA+u=javascript:alert(1)", "zephro://exA?u=data:text/html,x",
                                  "https://www.orko.example/zephro/exA?u=file:///tmp/a.html"};
    for (const char *Link : NonWeb) {
        SCOPED_TRACE(Link);
        A.Told.clear();
        Boxes.Boxes.clear();
        W().OpenOutsideLink(QString::fromUtf8(Link));
        EXPECT_TRUE(A.Told.isEmpty()) << A.Told.join(u'|').toStdString();
        ASSERT_EQ(Boxes.Boxes.size(), 1u);
        EXPECT_TRUE(Boxes.Boxes.back().Text.contains(QStringLiteral("jen na webovou adresu"))) << BoxTexts().join(u'|').toStdString();
        A.Told.clear();
        Boxes.Boxes.clear();
        W().cmdAppURL(QString::fromUtf8(Link), nullptr);
        EXPECT_FALSE(A.Told.isEmpty());
    }
    A.Told.clear();
    W().OpenOutsideLink(QStringLiteral("zephro://exA?url=https://www.orko.example/a&id=file"));
    EXPECT_FALSE(A.Told.isEmpty()) << "a web address and plain values pass";
    // A module the user cannot open, and a name with a blank in it, tell so.
    for (const char *Link : {"zephro://exNeni?a=1", "zephro://ex%20A x"}) {
        SCOPED_TRACE(Link);
        Boxes.Boxes.clear();
        W().cmdAppURL(QString::fromUtf8(Link), nullptr);
        ASSERT_FALSE(Boxes.Boxes.empty());
        EXPECT_TRUE(Boxes.Boxes.back().Text.contains(QStringLiteral("Modul nelze spustit!")))
            << BoxTexts().join(u'|').toStdString();
    }
}

TEST_F(MainLinks, HostCommandsOnlyFromTheProgramAndOnlyWebAndMailToTheDesktop)
{
    // A host command in a link runs for the program's own callers and the search...
    W().cmdAppURL(QStringLiteral("cmdAppDebugAddToLog z-programu"), nullptr);
    W().CallFceCMDText(QStringLiteral("cmdAppURL \"cmdAppDebugAddToLog z hledani\""));
    EXPECT_TRUE(Scope.Debug().contains(QStringLiteral("z-programu")));
    EXPECT_TRUE(Scope.Debug().contains(QStringLiteral("z hledani")));
    EXPECT_TRUE(Boxes.Boxes.empty());
    // ...never for a link from outside: the command line, another instance, a drop.
    W().OpenOutsideLink(QStringLiteral("CMDAPPDEBUGADDTOLOG zvenku"));
    const QString Other = QStringLiteral("cmdAppDebugAddToLog zephro:zvenku");
    SendMessage(W().Handle(), WM_OPENZEPHROLINK, 0, LPARAM(Other.utf16()));
    EXPECT_FALSE(Scope.Debug().contains(QStringLiteral("zvenku")));
    EXPECT_FALSE(Scope.Debug().contains(QStringLiteral("zephro:zvenku")));
    ASSERT_EQ(Boxes.Boxes.size(), 2u);
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("URL link pro spuštění modulu nelze použít")));
    EXPECT_TRUE(Boxes.Boxes[1].Text.contains(QStringLiteral("cmdAppDebugAddToLog zephro:zvenku")));

    // Mail links in any letter case go to the desktop; other schemes are refused with a box.
    Boxes.Boxes.clear();
    const struct
    {
        const char *Link;
        const char *Opened; // nullptr: refused
    } Cases[] = {
        {"mailto:podpora@orko.example", "mailto:podpora@orko.example"},
        {"MAILTO:Podpora@orko.example", "mailto:Podpora@orko.example"},
        {"file:///etc/passwd", nullptr},
        {"smb://server/share", nullptr},
        {"javascript://alert(1)", nullptr},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Link);
        Desktop.Opened.clear();
        Boxes.Boxes.clear();
        W().cmdAppURL(QString::fromUtf8(C.Link), nullptr);
        if (C.Opened) {
            EXPECT_EQ(Desktop.Opened, QStringList({QString::fromUtf8(C.Opened)}));
            EXPECT_TRUE(Boxes.Boxes.empty());
        } else {
            EXPECT_TRUE(Desktop.Opened.isEmpty()) << Desktop.Opened.join(u'|').toStdString();
            ASSERT_EQ(Boxes.Boxes.size(), 1u);
            EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("Odkaz nelze otevřít")));
        }
    }
}

TEST_F(MainLinks, OwnDomainsByHost)
{
    const struct
    {
        const char *Url;
        bool Own;
    } Cases[] = {
        {"https://orko.example/a", true},
        {"HTTPS://WWW.ORKO.EXAMPLE/A", true},
        {"http://is.ork.example:8443/x?y", true},
        {"is.orko.example/stranka", true},
        {"https://orko.example.evil.example/", false},
        {"https://evil.example/?orko.example", false},
        {"https://orko.example@evil.example/", false},
        {"https://notorko.example/", false},
        {"/a/b", false},
        {"", false},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(TFormMainZephro::URLTestOrko(QString::fromUtf8(C.Url)), C.Own) << C.Url;
    EXPECT_EQ(TFormMainZephro::OpenPortal_AddURLParam(QStringLiteral("https://h/p"), QStringLiteral("a=1")),
              QStringLiteral("https://h/p?a=1"));
    EXPECT_EQ(TFormMainZephro::OpenPortal_AddURLParam(QStringLiteral("https://h/p?b=2&c=3"), QStringLiteral("a=1")),
              QStringLiteral("https://h/p?a=1&b=2&c=3"));
}

// The portal against zephro-server: the window's main wire logged in as the server's user.
class MainPortal : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port()));
        W().bInternalWebBrowser = false;
        W().bOpenPortalExInfo = false;
        Base = DBInstanceToWebAddr();
    }
    void TearDown() override
    {
        W().ListModule.clear();
        W().DLLNameList.clear();
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // The keys of the address in the order the address names them.
    static QStringList Keys(const QString &Address)
    {
        QStringList K;
        static const QRegularExpression Re(QStringLiteral("(allokpp|allokpzj)=([0-9a-f]*)"));
        for (auto It = Re.globalMatch(Address); It.hasNext();)
            K << It.next().captured(2);
        return K;
    }
    // "<user's login>|<kind>|<person>|<study>|<seconds it stays valid>" of a registered key.
    QString Registered(const QString &Key) const
    {
        return QueryValue(Server->DatabasePath(),
                          QStringLiteral("SELECT u.login || '|' || k.kind || '|' || COALESCE(k.per_id, '') || '|' || "
                                         "COALESCE(k.studium_id, '') || '|' || CAST(round((julianday(k.expires) - "
                                         "julianday('now')) * 86400 / 10) * 10 AS INTEGER) FROM portal_keys k JOIN "
                                         "users u ON u.id = k.user_id WHERE k.klic = '%1'")
                              .arg(Key))
            .value_or(QStringLiteral("(none)"));
    }
    QStringList BoxTexts() const { return TextsOf(Boxes); }

    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    TDesktop Desktop;
    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QString Base;
};

TEST_F(MainPortal, AddressesCarryKeysRegisteredForTheUser)
{
    const QString Redir = QStringLiteral("/vyvoj/zuqv");
    ASSERT_EQ(Base, Deployment.PortalAddress + Redir);
    const struct
    {
        const char *Params;
        QString Expected; // "K1", "K2" stand for the keys
    } Cases[] = {
        {"URL=/a/b", Base + "/login?allokpp=K1&lstype=redir&redirbto=/a/b"},
        {"URL=/x?y=1 MODUL=prehled PER_ID=12 STUDIUM_ID=7", Base + "/x?allokpp=K1&sn=prehled&allokpzj=K2&y=1"},
        {"REDIR URL=stranka.php?a=1&b=2#c", Base + "/login?allokpp=K1&lstype=redir&redirbto=" + Redir +
                                               "/stranka.php%3Fa=1%26b=2%23c"},
        {"REDIR \"URL=https://IS.ORKO.EXAMPLE/a b\"", Base + "/login?allokpp=K1&lstype=redir&redirbto=https://IS.ORKO.EXAMPLE/a%20b"},
        {"URL=https://is.orko.example/p", "https://is.orko.example/p?allokpp=K1"},
        // A later address token wins; one for another instance does not count.
        {"URL=/a URLCDBX=/b URL=/c", Base + "/login?allokpp=K1&lstype=redir&redirbto=/c"},
        {"EXTAPP REDIR URL=stranka", Deployment.PortalAddress + "/login?allokpp=K1&lstype=redir&redirbto=" +
                                         Deployment.PortalAddress + "/stranka"},
        // Without a sign-in: as given.
        {"EXTURL REDIR URL=/a/b", "/a/b"},
        {"URL=https://example.org/x", "https://example.org/x"},
        // Keys go only to the portal's and the applications' hosts, over https: no other host of
        // the institution's domains, nothing over http.
        {"URL=https://www.orko.example/x", "https://www.orko.example/x"},
        {"URL=https://is.orko.example.evil.example/x", "https://is.orko.example.evil.example/x"},
        {"URL=http://is.orko.example/p", "http://is.orko.example/p"},
        {"MODUL=prehled URL=https://wiki.ork.example/a", "https://wiki.ork.example/a"},
        {"URL=https://is.ork.example/p", "https://is.ork.example/p?allokpp=K1"},
    };
    const qint64 KeysBefore = QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM portal_keys"));
    int KeysGiven = 0;
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Params);
        Boxes.Boxes.clear();
        const QString Address = W().OpenPortal(QString::fromUtf8(C.Params));
        const QStringList K = Keys(Address);
        QString Expected = C.Expected;
        if (!K.isEmpty())
            Expected.replace(QStringLiteral("K1"), K[0]);
        if (K.size() > 1)
            Expected.replace(QStringLiteral("K2"), K[1]);
        EXPECT_EQ(Address, Expected);
        EXPECT_TRUE(Boxes.Boxes.empty()) << BoxTexts().join(u'|').toStdString();
        KeysGiven += int(K.size());
        for (const QString &Key : K)
            EXPECT_EQ(Key.size(), 48);
        if (K.size() == 1) {
            EXPECT_EQ(Registered(K[0]),
                      QString::fromUtf8(C.Params).contains(QLatin1String("EXTAPP")) ? "novak|extapp|||60" : "novak|portal|||60");
        }
        if (K.size() == 2) {
            EXPECT_EQ(Registered(K[0]), QStringLiteral("novak|portal|||60"));
            EXPECT_EQ(Registered(K[1]), QStringLiteral("novak|modul|12|7|60"));
        }
    }
    // No key was made for an address that got none.
    EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM portal_keys")) - KeysBefore, KeysGiven);
    // Every key is new; keys past their minute go with the next one.
    ASSERT_EQ(ExecSql(Server->DatabasePath(),
                      QStringLiteral("INSERT INTO portal_keys (klic, user_id, kind, expires) SELECT '%1', id, 'portal', "
                                     "datetime('now', '-1 seconds') FROM users WHERE login = 'novak'")
                          .arg(QString(48, u'e'))),
              QString());
    const QStringList A = Keys(W().OpenPortal(QStringLiteral("URL=/a"))), B = Keys(W().OpenPortal(QStringLiteral("URL=/a")));
    ASSERT_EQ(A.size(), 1);
    ASSERT_EQ(B.size(), 1);
    EXPECT_NE(A[0], B[0]);
    EXPECT_EQ(Registered(QString(48, u'e')), QStringLiteral("(none)"));
    // The server takes only a key of its own making's form.
    Boxes.Default = [](const TMsgBoxResponder::TBox &) { return 1; };
    for (const QString &Bad : {QStringLiteral("kratky"), QString(48, u'X'), A[0]}) {
        SCOPED_TRACE(Bad.toStdString());
        const int Before = int(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM portal_keys")));
        FastQueryExec(QStringLiteral("Zephro_OpenPortal"), qaCreate,
                      {Variant("XXXUID"), Variant(0), Variant("XXXSID"), Variant(0), Variant("KLIC"), Variant(Bad)},
                      QString(), true, false);
        EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM portal_keys")), Before);
    }
}

TEST_F(MainPortal, LinksAndHelpOpenThroughThePortal)
{
    const struct
    {
        const char *Link;
        QString Opened; // K1: the key
    } Cases[] = {
        {"/a/b", Base + "/login?allokpp=K1&lstype=redir&redirbto=/a/b"},
        {"https://www.orko.example/dabrelwiki/Zephro%20N%C3%A1pov%C4%9Bda",
         Base + "/login?allokpp=K1&lstype=redir&redirbto=/vyvoj/zuqv/dabrelwiki/Zephro%20Nápověda"},
        {"HTTPS://IS.ORKO.EXAMPLE/wiki/Start", Base + "/login?allokpp=K1&lstype=redir&redirbto=/vyvoj/zuqv/wiki/Start"},
        // Not the institution's: as it stands, whatever it holds.
        {"http://example.org/a REDIR MODUL=x PER_ID=1", "http://example.org/a%20REDIR%20MODUL=x%20PER_ID=1"},
        {"ftp://files.example/f.txt", "ftp://files.example/f.txt"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Link);
        Desktop.Opened.clear();
        W().cmdAppURL(QString::fromUtf8(C.Link), nullptr);
        ASSERT_EQ(Desktop.Opened.size(), 1);
        const QStringList K = Keys(Desktop.Opened[0]);
        QString Expected = QUrl(C.Opened).toString();
        if (!K.isEmpty())
            Expected.replace(QStringLiteral("K1"), K[0]);
        EXPECT_EQ(Desktop.Opened[0], Expected);
    }
    EXPECT_EQ(QueryInt(Server->DatabasePath(), QStringLiteral("SELECT COUNT(*) FROM portal_keys WHERE kind = 'modul'")), 0);

    // The internal browser, or a remote-desktop server, gets the address as the browser module's.
    TLinkModule Browser(W(), QStringLiteral("exBrowser"));
    for (int Way = 0; Way < 2; ++Way) {
        SCOPED_TRACE(Way);
        W().bInternalWebBrowser = Way == 0;
        W().RemoteServer = Way == 1 ? QStringLiteral("ts1 ") + GetComputerName() : QString();
        Browser.Told.clear();
        Desktop.Opened.clear();
        W().cmdAppURL(QStringLiteral("/a/b"), nullptr);
        EXPECT_TRUE(Desktop.Opened.isEmpty());
        ASSERT_EQ(Browser.Given().size(), 1) << Browser.Told.join(u'|').toStdString();
        EXPECT_TRUE(Browser.Given()[0].startsWith(QStringLiteral("13:") + Base + QStringLiteral("/login?allokpp=")));
        EXPECT_TRUE(Browser.Given()[0].endsWith(QStringLiteral("&lstype=redir&redirbto=/a/b")));
    }
    W().RemoteServer.clear();
    W().bInternalWebBrowser = false;

    // Help: the wiki through the portal, anything else in the browser module.
    Desktop.Opened.clear();
    Browser.Told.clear();
    W().cmdAppHelp(QStringLiteral("REDIR URL=dabrelwiki/Zephro"), nullptr);
    ASSERT_EQ(Desktop.Opened.size(), 1);
    EXPECT_TRUE(Desktop.Opened[0].endsWith(QStringLiteral("redirbto=/vyvoj/zuqv/dabrelwiki/Zephro")));
    W().sZephroHelpLink = QStringLiteral("https://napoveda.example/zephro");
    W().cmdAppHelp(QString(), nullptr);
    TLinkModule A(W(), QStringLiteral("exA"));
    W().CallFceCMDMain(&A.Rec, cs_cmdModHelpLink, QStringLiteral("https://napoveda.example/exA"), nullptr);
    W().CallFceCMDMain(&A.Rec, cs_cmdModHelpParams, QStringLiteral("?s="), nullptr);
    W().CallFceCMDMain(&A.Rec, cs_cmdModHelp, QStringLiteral("osoby"), nullptr);
    EXPECT_EQ(Browser.Given(), QStringList({QStringLiteral("13:https://napoveda.example/zephro"),
                                            QStringLiteral("13:https://napoveda.example/exA?s=osoby")}));
}

TEST_F(MainPortal, AskingSignInFailuresAndTheBrowserFrame)
{
    TLinkModule A(W(), QStringLiteral("exA"));
    // The frame's own browser gets the address, also an empty one.
    W().CallFceCMDMain(&A.Rec, cs_cmdAppOpenPortalBrowser, QStringLiteral("REDIR URL=session_keeper.php"), nullptr);
    ASSERT_EQ(A.Told.size(), 1);
    EXPECT_TRUE(A.Told[0].startsWith(QStringLiteral("318:") + Base + QStringLiteral("/login?allokpp=")));
    EXPECT_TRUE(A.Told[0].endsWith(QStringLiteral("&redirbto=/vyvoj/zuqv/session_keeper.php")));

    // Before the outside browser signs in, the user is asked; the box can switch the question off.
    W().bOpenPortalExInfo = true;
    QStringList Asked;
    bool Answer = false, Again = true;
    W().ShowInfo = [&](const QString &Title, const QString &Text, bool &ShowNextTime, std::int32_t Icon) {
        Asked << Title + u'|' + QString::number(Icon) + u'|' + Text;
        ShowNextTime = Again;
        return Answer;
    };
    W().cmdAppOpenPortalEx(QStringLiteral("URL=https://example.org/"), nullptr); // no sign-in: not asked
    EXPECT_TRUE(Asked.isEmpty());
    EXPECT_EQ(Desktop.Opened.size(), 1);
    Desktop.Opened.clear();
    W().cmdAppOpenPortalEx(QStringLiteral("REDIR URL=/a"), nullptr);
    ASSERT_EQ(Asked.size(), 1);
    EXPECT_TRUE(Asked[0].startsWith(QStringLiteral("Otevření webového prohlížeče|60|Po otevření externího")));
    EXPECT_TRUE(Asked[0].contains(QStringLiteral("informačního systému ORKO.<br><br>")));
    EXPECT_TRUE(Desktop.Opened.isEmpty());
    EXPECT_TRUE(W().bOpenPortalExInfo);
    Answer = true;
    Again = false;
    W().cmdAppOpenPortalEx(QStringLiteral("URL=/a"), nullptr);
    EXPECT_EQ(Desktop.Opened.size(), 1);
    EXPECT_FALSE(W().bOpenPortalExInfo);

    // Without a key nothing opens: the user learns why, and the frame gets an empty address.
    ASSERT_EQ(ExecSql(Server->DatabasePath(), QStringLiteral("DELETE FROM query_grants WHERE query_name = 'Zephro_OpenPortal'")),
              QString());
    Desktop.Opened.clear();
    A.Told.clear();
    Boxes.Boxes.clear();
    W().cmdAppURL(QStringLiteral("/a/b"), nullptr);
    EXPECT_TRUE(Desktop.Opened.isEmpty());
    ASSERT_FALSE(Boxes.Boxes.empty());
    EXPECT_TRUE(Boxes.Boxes.back().Text.contains(QStringLiteral("Došlo k chybě při předání přihlášení!")))
        << BoxTexts().join(u'|').toStdString();
    W().CallFceCMDMain(&A.Rec, cs_cmdAppOpenPortalBrowser, QStringLiteral("REDIR URL=session_keeper.php"), nullptr);
    EXPECT_EQ(A.Told, QStringList({QStringLiteral("318:")}));
}

} // namespace
