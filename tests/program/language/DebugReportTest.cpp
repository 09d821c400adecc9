// The diagnostic report: the masked command line, the action names, the dataset section without
// a connection, a failing section, the icon pictures, and against zephro-server over TLS the
// address the server sees, the instance, the file-store round trip, an open query, and that no
// secret of the session and no markup of outside text reaches the page.
#include "../mainwindow/MainWindowTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "program/browser/uHTML2.h"
#include "program/language/DebugReport.h"
#include "program/language/Diagnostics.h"
#include "program/startup/DmZephro.h"
#include "program/startup/dm.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpImageList.h"
#include "platform/CodePage.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpCore.h"

#include <gtest/gtest.h>

namespace {

// Puts the report's sections back however a test ends.
struct TSectionsGuard
{
    TDebugReportSections Saved = DebugReportSections();
    ~TSectionsGuard() { DebugReportSections() = Saved; }
};

int Count(const QString &Text, const QString &Part)
{
    return int(Text.count(Part));
}

} // namespace

TEST(DebugReport, CommandLineSecretsAreMasked)
{
    TLoginGuard Guard;
    const struct
    {
        QStringList Args;
        const char *Expected;
    } Cases[] = {
        {{QStringLiteral("/p:x"), QStringLiteral("/x")}, "() /p:??? /x "},
        {{QStringLiteral("/P:x"), QStringLiteral("-pin:1")}, "() /P:??? -pin:??? "},
        {{QStringLiteral("/qpin:77 x"), QStringLiteral("/PIN:")}, "() /qpin:??? /PIN:??? "},
        // Only the switches themselves: other arguments that merely begin alike stay.
        {{QStringLiteral("/px:1"), QStringLiteral("p:1"), QStringLiteral("/u:novak")}, "() /px:1 p:1 /u:novak "},
    };
    for (const auto &C : Cases) {
        ZephroCommandLine = C.Args;
        ParamsUpdate.clear();
        EXPECT_EQ(GetParametry(), QString::fromUtf8(C.Expected)) << C.Args.join(u' ').toStdString();
    }
    ZephroCommandLine = {QStringLiteral("/n:vd")};
    ParamsUpdate = QStringLiteral("vd");
    EXPECT_EQ(GetParametry(), QStringLiteral("(vd) /n:vd "));
}

TEST(DebugReport, QueryActionNames)
{
    const struct
    {
        int Action;
        const char *Name;
    } Cases[] = {{16, "create"}, {32, "modify"}, {33, "modify ts"}, {48, "delete"}, {64, "view"},
                 {80, "view-detail"}, {0x150, "view-detail"}, {81, "??"}, {0, "??"}};
    for (const auto &C : Cases)
        EXPECT_EQ(DebugQueryActionName(C.Action), QString::fromLatin1(C.Name)) << C.Action;
}

TEST(DebugReport, SectionsWithoutConnectionAndFailing)
{
    TMainWindowScope Scope;
    ASSERT_EQ(dmZephro, nullptr);
    EXPECT_TRUE(GetDebugInfoDM().endsWith(QStringLiteral(" neexistuje DMZEPHRO nebo aktuální CLIENTWIRE")));

    TSectionsGuard Guard;
    DebugReportSections().Basic = [](TZpForm *) -> QString {
        sDebug = QStringLiteral("první řádek<BR>");
        throw Exception(QStringLiteral("broken"));
    };
    DebugReportSections().DM = []() -> QString { throw Exception(QStringLiteral("broken too")); };
    const QString Page = GetDebugReport(Scope.Window.get());
    EXPECT_TRUE(Page.startsWith(QStringLiteral("<HTML><BODY>první řádek<BR>")));
    EXPECT_TRUE(Page.contains(htm_format(QStringLiteral("Došlo k chybě při načítání debuginfa - základ"), {html_bold, html_red}) +
                              QStringLiteral("<br>")));
    EXPECT_TRUE(Page.contains(htm_format(QStringLiteral("Došlo k chybě při načítání debuginfa - datasety"), {html_bold, html_red})));
    EXPECT_TRUE(Page.endsWith(QStringLiteral("</BODY></HTML>")));
}

TEST(DebugReport, IconPictures)
{
    TMainWindowScope Scope;
    ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0)));
    // 40 icons: two columns of 50 pixels, 578 high, white, each index written beside its icon.
    TZpImageList List(16, 16);
    QImage Strip(16 * 40, 16, QImage::Format_ARGB32_Premultiplied);
    Strip.fill(Qt::red);
    List.LoadFromImage(Strip);
    ASSERT_EQ(List.Count(), 40);
    const QImage Bitmap = DebugImageListBitmap(&List);
    EXPECT_EQ(Bitmap.size(), QSize(100, 578));
    EXPECT_EQ(Bitmap.pixelColor(99, 577), QColor(Qt::white));
    EXPECT_EQ(Bitmap.pixelColor(2 + 8, 2 + 8), QColor(Qt::red));            // icon 0
    EXPECT_EQ(Bitmap.pixelColor(50 + 2 + 8, 7 * 18 + 2 + 8), QColor(Qt::red)); // icon 39
    EXPECT_EQ(Bitmap.pixelColor(50 + 2 + 8, 8 * 18 + 2 + 8), QColor(Qt::white));
    EXPECT_TRUE(DebugImageListBitmap(nullptr).isNull());

    // The gallery of the core list: ten to a line, each with its three-digit index.
    TZpImageList *Core = Scope.Window->GetCoreZpImageList(ilt16);
    ASSERT_NE(Core, nullptr);
    const QString Icons = GetDebugInfoIcons(Scope.Window.get());
    EXPECT_EQ(Count(Icons, QStringLiteral("<img ")), Core->Count());
    EXPECT_EQ(Count(Icons, QStringLiteral("<br>")), Core->Count() / 10);
    EXPECT_TRUE(Icons.contains(QStringLiteral(" %1 ").arg(Core->Count() - 1, 3, 10, QLatin1Char('0'))))
        << Core->Count() << Icons.right(200).toStdString();

    // The file form names its icon, once written; the panel shows the core's icon instead.
    const QString Tag = html_ico(96, false, nullptr, ilt16);
    EXPECT_EQ(Tag, html_ico(96, false, nullptr, ilt16));
    EXPECT_TRUE(html_ico(-1, false, nullptr, ilt16).isEmpty());
    const QString Path = Tag.mid(10, Tag.size() - 13);
    EXPECT_TRUE(QFileInfo::exists(Path)) << Path.toStdString();
    EXPECT_EQ(html_ico_index(Path), 96);
    EXPECT_EQ(html_ico_index(QStringLiteral("/etc/ico96_0.png")), -1);
    EXPECT_EQ(PanelIconTags(QStringLiteral("a ") + Tag + QStringLiteral(" b")), QStringLiteral("a <ico src=\"idx:96\"> b"));
    const QString Inline = html_ico(5, true, nullptr, ilt16);
    EXPECT_TRUE(Inline.startsWith(QStringLiteral("<img src=\"data:image/png;base64,")));
    EXPECT_FALSE(Inline.contains(u'\n'));
}

TEST(DebugReport, IconFilesInTheTempFolder)
{
    TMainWindowScope Scope;
    ASSERT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(0)));
    QTemporaryDir Temp;
    DiskDirTemp = Temp.path() + QStringLiteral("/Temp");
    const QString Tag = html_ico(96, false, nullptr, ilt16);
    EXPECT_EQ(Tag, QStringLiteral("<img src=\"%1/ico96_0.png\"/>").arg(DiskDirTemp));
    EXPECT_TRUE(QFileInfo::exists(DiskDirTemp + QStringLiteral("/ico96_0.png")));
    EXPECT_EQ(html_ico_index(DiskDirTemp + QStringLiteral("/ico96_0.png")), 96);
    // Without a connection the section still runs to its end: the store tests fail with the cause.
    const QString Basic = GetDebugInfoBasic(Scope.Window.get());
    EXPECT_TRUE(Basic.contains(Tag));
    EXPECT_EQ(Basic.count(QStringLiteral("Nejste připojeni k serveru.")), 5);
    EXPECT_TRUE(Basic.contains(QStringLiteral("<U>Tamso Log:</U><BR>")));
    DiskDirTemp.clear();
}

// ---------------------------------------------------------------------------------------------
// Against zephro-server

namespace {

class TDebugReportServer : public TSessionServerFixture
{
protected:
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        Dm.RecreateClientWire();
        ClientIsLogged = false;
        TRudeIONativeClientWire *W = Dm.ClientWire();
        W->SetUserName(ToAnsi(Server->Options().Login));
        W->SetPassword(ToAnsi(Server->Options().Password));
        W->SetAddress(Server->Address());
        W->SetPort(Server->Port());
        W->SetActive(true);
        ASSERT_TRUE(PumpUntil([] { return ClientIsLogged; }));
        ASSERT_TRUE(Dm.Verified);
        TamsoDBConnect = true;
    }
    void TearDown() override
    {
        LoginPassword.clear();
        PIN.clear();
        gSelectedDatabase.Deployment = nullptr;
    }

    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    TMainWindowScope Scope;
    TdmZephro Dm{nullptr};
};

} // namespace

TEST_F(TDebugReportServer, BasicSectionFromTheServer)
{
    const QString Basic = GetDebugInfoBasic(Scope.Window.get());
    // Line 10, between the MAC address and the system: the address the server sees.
    const qsizetype Ip = Basic.indexOf(QStringLiteral("<U>Host IP/by Tamso:</U> <B>127.0.0.1</B><BR>"));
    EXPECT_GT(Ip, Basic.indexOf(QStringLiteral("<U>Internet MAC:</U>"))) << Basic.toStdString();
    EXPECT_LT(Ip, Basic.indexOf(QStringLiteral("<U>OS:</U>")));
    EXPECT_TRUE(Basic.contains(QStringLiteral(" (ZUQV)</B><BR>")));
    EXPECT_EQ(GetInstanceName(), QStringLiteral("ZUQV"));
    // The five file-store tests all succeed (the read also compares the content).
    const QString Ok = html_ico(96, false, nullptr, ilt16);
    const QRegularExpression Store(QStringLiteral("Test FileSystému - [^:]*:</U>((?:<img src=\"[^\"]*\"/>)+)<br>"));
    int Tests = 0;
    for (auto It = Store.globalMatch(Basic); It.hasNext(); ++Tests) {
        const QString Icons = It.next().captured(1);
        EXPECT_EQ(Icons.count(QStringLiteral("<img")), Icons.count(Ok)) << Icons.toStdString();
    }
    EXPECT_EQ(Tests, 5);
    EXPECT_TRUE(Basic.contains(QStringLiteral("<U>Test IE:</U><BR>IE ERROR<br>")));
    EXPECT_TRUE(Basic.contains(QStringLiteral("<U>Tamso událost 1006:</U> <B> --- </B>")));
}

TEST_F(TDebugReportServer, OpenQueryListedWithItsAction)
{
    TdmZpFrame *dm = new TdmZpFrame();
    ASSERT_TRUE(FastQueryOpen(dm, QStringLiteral("Zephro_LogDebugTypes"), qaView, {}, QString(), cFetchAll, false));
    const QString DM = GetDebugInfoDM();
    DMCloseFreeAndNil(dm);
    EXPECT_TRUE(DM.contains(QStringLiteral("<U>ClientWireAddress:</U> <B>127.0.0.1</B>"))) << DM.toStdString();
    EXPECT_TRUE(DM.contains(QStringLiteral(" <b>Zephro_LogDebugTypes (view)</b>, rec cnt = <b>"))) << DM.toStdString();
}

TEST_F(TDebugReportServer, NoSecretAndNoOutsideMarkupInThePage)
{
    // The session's secrets, planted where the report reads: the logs and the command line.
    const QString Password = QStringLiteral("Tajne-heslo-42"), Pin = QStringLiteral("918273"),
                  Hash = QStringLiteral("c2VydmVyLWhhc2gtb2YtcGFzc3dvcmQ="), Token = Server->Options().Password;
    LoginPassword = Password;
    PIN = Pin;
    Dm.Hash = Hash;
    ZephroCommandLine = {QStringLiteral("/u:novak"), QStringLiteral("-P:") + Password, QStringLiteral("/pin:") + Pin,
                         QStringLiteral("/f:<b>exA</b>")};
    for (const QString &S : {Password, Pin, Hash, Token})
        ListErrorLog->Add(QStringLiteral("chyba s ") + S);
    ListTamsoLog->Add(QStringLiteral("<script>alert(1)</script><b>tučně</b> ") + Hash.toHtmlEscaped());
    Scope.Window->TamsoServerInfo = QStringLiteral("<i>server</i><script>alert(2)</script> ") + Password;

    const QString Page = GetDebugReport(Scope.Window.get());
    for (const QString &S : {Password, Pin, Hash, Token})
        EXPECT_FALSE(Page.contains(S)) << S.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("chyba s ?\?\?<BR>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("-P:???")));
    EXPECT_FALSE(Page.contains(QStringLiteral("<script"), Qt::CaseInsensitive));
    EXPECT_TRUE(Page.contains(QStringLiteral("<b>tučně</b>")));
    EXPECT_TRUE(Page.contains(QStringLiteral("<i>server</i>")));
    // A value that holds markup characters shows them as text.
    EXPECT_TRUE(Page.contains(QStringLiteral("/f:&lt;b&gt;exA&lt;/b&gt; ")));
    EXPECT_TRUE(Page.endsWith(QStringLiteral("</BODY></HTML>")));
}

// A short PIN leaves no trace: it is hidden where it stands, and the numbers that happen to hold
// its digits keep them.
TEST_F(TDebugReportServer, AShortPinLeavesNoTrace)
{
    PIN = QStringLiteral("918");
    QPIN = QStringLiteral("12");
    ZephroCommandLine = {QStringLiteral("/pin:918"), QStringLiteral("/qpin:12")};
    ListErrorLog->Add(QStringLiteral("pin 918 a qpin 12 odmítnut"));
    ListErrorLog->Add(QStringLiteral("řádek 29183, 1200 ms, 918x"));
    const QString Page = GetDebugReport(Scope.Window.get());
    QPIN.clear();
    EXPECT_TRUE(Page.contains(QStringLiteral("pin ??? a qpin ??? odmítnut"))) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("řádek 29183, 1200 ms, 918x"))) << Page.toStdString();
    EXPECT_TRUE(Page.contains(QStringLiteral("/pin:??? /qpin:???")));
    EXPECT_FALSE(Page.contains(QRegularExpression(QStringLiteral("(^|[^0-9])918([^0-9x]|$)"))));
    // Nothing else of the page was replaced: the masks are the four above.
    EXPECT_EQ(Page.count(QStringLiteral("???")), 4) << Page.toStdString();
}
