// The quick-start search of the main window: which query the typed text chooses and with what
// parameters, how the rows fill the result panel (groups of at most five, a link only once), the
// pause after the last key on the manual clock, Enter and Esc; and the core icon strips that a
// newer copy on the server replaces in the cache. Against zephro-server with the demo data.
#include "MainWindowTestSupport.h"

#include "fixtures/EventPump.h"
#include "package/controls/ControlsTestSupport.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpEdit.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroIconStrips.h"
#include "program/startup/uTamso.h"
#include "platform/CodePage.h"
#include "platform/Threads.h"
#include "platform/VirtualKeys.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The query's parameters as "NAME=value" texts.
QStringList ParamTexts(const TFormMainZephro::TSearchQuery &Q)
{
    QStringList Out;
    for (size_t i = 0; i + 1 < Q.Params.size(); i += 2)
        Out << Q.Params[i].AsString() + u'=' + Q.Params[i + 1].AsString();
    return Out;
}

QStringList WordParams(const QString &K1A, const QString &K1B, const QString &K2A = {}, const QString &K2B = {},
                       const QString &K3A = {}, const QString &K3B = {}, const QString &Lng = QStringLiteral("cs"))
{
    return {QStringLiteral("KEY1A=") + K1A, QStringLiteral("KEY2A=") + K2A, QStringLiteral("KEY3A=") + K3A,
            QStringLiteral("KEY1B=") + K1B, QStringLiteral("KEY2B=") + K2B, QStringLiteral("KEY3B=") + K3B,
            QStringLiteral("LANG_CODE=") + Lng, QStringLiteral("XXXUID=0")};
}

TEST(MainSearchQuery, TheTypedTextChoosesTheQueryAndItsParameters)
{
    struct TCase
    {
        const char *Typed;
        const char *Lng;
        const char *Query; // empty: no query
        QStringList Params;
    };
    const TCase Cases[] = {
        {"ab", "cs", "", {}},
        {"", "cs", "", {}},
        {"  ab  ", "cs", "", {}},
        {"5", "cs", "Zephro_Search2", WordParams("%|5|%", "%|5|%")},
        {"  abc  ", "cs", "Zephro_Search2", WordParams("%|abc%", "%abc%")},
        {"Příliš Žluťoučký", "cs", "Zephro_Search2", WordParams("%|prilis%", "%prilis%", "%|zlutoucky%", "%zlutoucky%")},
        {"ĂĈĐÉĞĦÍĴĶŁŃÓŔŠŦÛŴÝŽ x", "cs", "Zephro_Search2",
         WordParams("%|acdeghijklnorstuwyz%", "%acdeghijklnorstuwyz%", "%|x%", "%x%")},
        {"2024", "cs", "Zephro_Search2", WordParams("%|2024|%", "%|2024|%")},
        {"jan 2024 novák dál", "cs", "Zephro_Search2",
         WordParams("%|jan%", "%jan%", "%|2024|%", "%|2024|%", "%|novak%", "%novak%")},
        {"t1234", "cs", "Zephro_Search_Klapka", {QStringLiteral("KLAPKA=1234")}},
        {"T1234", "cs", "Zephro_Search_Klapka", {QStringLiteral("KLAPKA=1234")}},
        {"t12345", "cs", "Zephro_Search2", WordParams("%|t12345%", "%t12345%")},
        {"t123", "cs", "Zephro_Search2", WordParams("%|t123%", "%t123%")},
        {"#12345", "cs", "Zephro_SearchPozadavek", {QStringLiteral("POZADAVEK_ID=12345")}},
        {" #12345 ", "cs", "Zephro_SearchPozadavek", {QStringLiteral("POZADAVEK_ID=12345")}},
        {"#12a", "cs", "Zephro_Search2", WordParams("%|#12a%", "%#12a%")},
        {"Zephro://modul/exDemoGrid", "cs", "Zephro_SearchURL", {QStringLiteral("URL=Zephro://modul/exDemoGrid")}},
        {"HTTPS://Example.org/a b", "cs", "Zephro_SearchHTTP", {QStringLiteral("URL=HTTPS://Example.org/a b")}},
        {"Příliš", "en", "Zephro_Search2EN", WordParams("%|prilis%", "%prilis%", {}, {}, {}, {}, QStringLiteral("en"))},
        {"Příliš", "de", "", {}},
        {"t1234", "de", "Zephro_Search_Klapka", {QStringLiteral("KLAPKA=1234")}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Typed);
        const auto Q = TFormMainZephro::SearchQueryFor(QString::fromUtf8(C.Typed), QString::fromUtf8(C.Lng));
        EXPECT_EQ(Q.Name, QString::fromUtf8(C.Query));
        EXPECT_EQ(ParamTexts(Q), C.Params);
    }
}

TEST(MainSearchQuery, TheIconHashAnswerGivesHashAndTime)
{
    struct TCase
    {
        QString Answer;
        bool Ok;
        QString Hash;
        QDateTime When;
    };
    const TCase Cases[] = {
        {QStringLiteral("abc\r\n2025-01-31 12:30:00"), true, QStringLiteral("abc"),
         QDateTime(QDate(2025, 1, 31), QTime(12, 30))},
        {QStringLiteral("0f1e\r\n2024-02-29"), true, QStringLiteral("0f1e"), QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {QStringLiteral("-999"), false, {}, {}},
        {QStringLiteral("abc\r\n31.01.2025 12:30:00"), false, {}, {}},
        {QStringLiteral("abc\r\n"), false, {}, {}},
        {QString(), false, {}, {}},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Answer.toStdString());
        QDateTime When;
        QString Hash = QStringLiteral("untouched");
        EXPECT_EQ(TFormMainZephro::ParseIconStripHash(C.Answer, When, Hash), C.Ok);
        if (C.Ok) {
            EXPECT_EQ(Hash, C.Hash);
            EXPECT_EQ(When, C.When);
        } else {
            EXPECT_EQ(Hash, QStringLiteral("untouched"));
        }
    }
}

class MainSearch : public TSessionServerFixture
{
protected:
    MainSearch() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        OldLng = LngZephroCode;
        LngZephroCode = QStringLiteral("cs");
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port()));
        W().ShowSearchEdit();
        W().Show();
    }
    void TearDown() override
    {
        LngZephroCode = OldLng;
        gSelectedDatabase.Deployment = nullptr;
    }
    TFormMainZephro &W() { return *Scope.Window; }
    // The panel's rows: a group as "[caption]", an item as its caption.
    QStringList Rows()
    {
        QStringList Out;
        for (int i = 0; i < W().ZpSearchPanel->Count(); ++i) {
            TZpSearchItem *Item = W().ZpSearchPanel->GetItemByIndex(i);
            Out << (Item->SearchItemType() == sitGroup ? u'[' + Item->Text() + u']' : Item->Text());
        }
        return Out;
    }
    void Search(const QString &Text)
    {
        W().ZpEditNewSearch->SetText(Text);
        W().DoSearch();
    }
    // The word search answers these rows instead (the server reads the query's SQL anew).
    void AnswerWordSearch(const QString &Values)
    {
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("UPDATE named_queries SET sql = 'SELECT column1 AS group_name, column2 AS "
                                         "item_name, '''' AS item_hint, column3 AS item_link, 7 AS id, '''' AS "
                                         "query_name, 12 AS item_icon FROM (VALUES %1) WHERE :KEY1A IS NOT NULL' "
                                         "WHERE name = 'Zephro_Search2'")
                              .arg(Values)),
                  QString());
    }

    TdmZephro Dm{nullptr};
    TMainWindowScope Scope;
    QString OldLng;
    TMsgBoxResponder Boxes;
};

TEST_F(MainSearch, RowsFillGroupsOfAtMostFiveAndEachLinkOnce)
{
    // Seven rows of one group, then a group whose second row repeats a link of the first.
    ASSERT_NO_FATAL_FAILURE(AnswerWordSearch(
        QStringLiteral("(''Moduly'', ''m1'', ''cmdModGoto a''), (''Moduly'', ''m2'', ''cmdModGoto b''), "
                       "(''Moduly'', ''m3'', ''cmdModGoto c''), (''Moduly'', ''m4'', ''cmdModGoto d''), "
                       "(''Moduly'', ''m5'', ''cmdModGoto e''), (''Moduly'', ''m6'', ''cmdModGoto f''), "
                       "(''Moduly'', ''m7'', ''cmdModGoto g''), (''Osoby'', ''o1'', ''cmdModGoto h''), "
                       "(''Osoby'', ''o2'', ''cmdModGoto b''), (''Osoby'', ''o3'', ''cmdModGoto i'')")));
    Search(QStringLiteral("cokoli"));
    EXPECT_EQ(Rows(), QStringList({"[Moduly]", "m1", "m2", "m3", "m4", "m5", "[Osoby]", "o1", "o3"}));
    EXPECT_EQ(W().ZpSearchPanel->SelectIndex(), 1);
    EXPECT_TRUE(W().ZpSearchPanel->Visible());
    TZpSearchItem *First = W().ZpSearchPanel->GetItemByIndex(1);
    EXPECT_EQ(First->Link(), QStringLiteral("cmdModGoto a"));
    EXPECT_EQ(First->ID(), QStringLiteral("7"));
    EXPECT_EQ(First->ImageIndex(), 12);
    EXPECT_TRUE(Boxes.Boxes.empty());

    // A click on an item while the edit has the focus runs its link (the panel takes no focus).
    W().ZpEditNewSearch->SetFocus();
    const int Y = First->ItemHeight() * 2 + First->ItemHeight() / 2;
    ControlsTest::SendMouse(W().ZpSearchPanel, QEvent::MouseButtonPress, QPoint(W().GetDPIpix(40), Y));
    EXPECT_TRUE(W().ZpSearchPanel->Visible());
    ControlsTest::SendMouse(W().ZpSearchPanel, QEvent::MouseButtonRelease, QPoint(W().GetDPIpix(40), Y));
    EXPECT_FALSE(W().ZpSearchPanel->Visible());
    const QStringList Debug = Scope.Debug();
    EXPECT_TRUE(std::any_of(Debug.begin(), Debug.end(), [](const QString &L) {
        return L.contains(QStringLiteral("FCEcmd: cmdModGoto")) && L.contains(QStringLiteral(" b"));
    })) << Debug.join(u'\n').toStdString();
    // The command ran: no module "b" in the menu.
    EXPECT_EQ(Boxes.Boxes.size(), 1u);
}

TEST_F(MainSearch, TheDemoServerAnswersTheTypedTexts)
{
    struct TCase
    {
        const char *Typed;
        const char *Lng;
        bool Shown;
        QStringList Rows;
        const char *FirstLink;
    };
    const TCase Cases[] = {
        // Too short: no search, the panel hidden and empty.
        {"ab", "cs", false, {}, ""},
        // Twenty people called Novák: the group and five of them.
        // Twenty people called Novák: the group and five of them, by name and id.
        {"novák", "cs", true, {"[Osoby]", "Novák Anna", "Novák Eva", "Novák Eva", "Novák Jan", "Novák Jan"}, ""},
        {"NOVAK jan", "cs", true, {"[Osoby]", "Novák Jan", "Novák Jan"}, ""},
        {"novák", "en", true, {"[People]", "Novák Anna", "Novák Eva", "Novák Eva", "Novák Jan", "Novák Jan"}, ""},
        {"Příliš Žluťoučký", "cs", true, {}, ""},
        {"Příliš", "de", true, {}, ""},
        {"t1234", "cs", true, {}, ""},
        {"#12345", "cs", true, {}, ""},
        {"http://example.org/a b", "cs", true, {"[Odkaz]", "http://example.org/a b"},
         "cmdAppURL \"http://example.org/a b\""},
        {"zephro://modul/exDemoGrid", "en", true, {"[Odkaz]", "zephro://modul/exDemoGrid"},
         "cmdAppURL \"zephro://modul/exDemoGrid\""},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Typed);
        LngZephroCode = QString::fromUtf8(C.Lng);
        Search(QString::fromUtf8(C.Typed));
        EXPECT_EQ(W().ZpSearchPanel->Visible(), C.Shown);
        EXPECT_EQ(Rows(), C.Rows) << Scope.Errors().join(u'\n').toStdString();
        if (*C.FirstLink && W().ZpSearchPanel->Count() > 1) {
            EXPECT_EQ(W().ZpSearchPanel->GetItemByIndex(1)->Link(), QString::fromUtf8(C.FirstLink));
        }
    }
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(MainSearch, TheSearchRuns250MsAfterTheLastKey)
{
    TManualClock Clock(1000);
    const TClockGuard Guard(Clock);
    W().ZpEditNewSearch->SetFocus();
    ControlsTest::TypeText(W().ZpEditNewSearch, QStringLiteral("nov"));
    EXPECT_TRUE(W().TimerSearchWait->Enabled());
    Clock.Advance(200);
    EXPECT_FALSE(W().ZpSearchPanel->Visible());
    ControlsTest::TypeText(W().ZpEditNewSearch, QStringLiteral("ák"));
    Clock.Advance(249);
    EXPECT_FALSE(W().ZpSearchPanel->Visible()) << "each change waits anew";
    EXPECT_EQ(W().ZpSearchPanel->Count(), 0);
    Clock.Advance(1);
    EXPECT_TRUE(W().ZpSearchPanel->Visible());
    EXPECT_EQ(Rows().value(0), QStringLiteral("[Osoby]"));
    EXPECT_FALSE(W().TimerSearchWait->Enabled()) << "one search per pause";
}

TEST_F(MainSearch, KeysMoveTheSelectionAndEnterRunsTheLink)
{
    using ControlsTest::PressKey;
    TZpEdit *Edit = W().ZpEditNewSearch;
    Edit->SetFocus();
    Search(QStringLiteral("novák"));
    ASSERT_EQ(W().ZpSearchPanel->SelectIndex(), 1);
    // What reaches the edit's own key handling after the search's handler.
    QList<WORD> Passed;
    const TKeyEvent Handler = Edit->OnKeyDown;
    Edit->OnKeyDown = [&](TObject *S, WORD &Key, TShiftState Shift) {
        Handler(S, Key, Shift);
        Passed << Key;
    };
    PressKey(Edit, Qt::Key_Down);
    EXPECT_EQ(W().ZpSearchPanel->SelectIndex(), 2);
    PressKey(Edit, Qt::Key_Up);
    EXPECT_EQ(W().ZpSearchPanel->SelectIndex(), 1);
    PressKey(Edit, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(W().ZpSearchPanel->SelectIndex(), 1) << "not while Ctrl is held";
    EXPECT_EQ(Passed, QList<WORD>({0, 0, VK_DOWN})) << "the arrows are swallowed";

    // Esc hides the panel; a click into the edit shows it again with its rows.
    PressKey(Edit, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    EXPECT_FALSE(W().ZpSearchPanel->Visible());
    Edit->OnMouseDown(Edit, mbLeft, {}, 5, 5);
    EXPECT_TRUE(W().ZpSearchPanel->Visible());

    PressKey(Edit, Qt::Key_Down);
    const QString Link = W().ZpSearchPanel->GetSelectedItem()->Link();
    ASSERT_TRUE(Link.startsWith(QStringLiteral("cmdModGoto exDemoGrid id:"))) << Link.toStdString();
    PressKey(Edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(W().ZpSearchPanel->Visible());
    const QStringList Debug = Scope.Debug();
    const QString Params = Link.mid(QStringLiteral("cmdModGoto ").size());
    EXPECT_TRUE(std::any_of(Debug.begin(), Debug.end(), [&](const QString &L) {
        return L.contains(QStringLiteral("FCEcmd: cmdModGoto")) && L.contains(Params);
    })) << Debug.join(u'\n').toStdString();

    // The panel stands right under the edit's input field, as wide as it.
    const int FieldLeft = Edit->LabelInfo()->LabelWidth() + Edit->LabelInfo()->GetSpacing();
    const QPoint Field = Edit->mapTo(&W(), QPoint(FieldLeft, Edit->Height()));
    const QPoint Panel = W().ZpSearchPanel->mapTo(&W(), QPoint(0, 0));
    EXPECT_EQ(Panel.x(), Field.x());
    EXPECT_EQ(W().ZpSearchPanel->Width(), Edit->Width() - FieldLeft);
    EXPECT_GE(Panel.y(), Field.y());

    // A resize of the edit empties the panel.
    Edit->SetWidth(Edit->Width() + 20);
    EXPECT_EQ(W().ZpSearchPanel->Count(), 0);
}

// The menu's modules among the results: "nov" finds a module and people, "demo" both demo
// modules (by caption), and Enter opens the first one through the menu, as a click on it would.
TEST_F(MainSearch, DemoAndEnterOpensTheDemoForm)
{
    QTemporaryDir Work;
    ASSERT_TRUE(Work.isValid());
    const QString OldLib = DiskDirLib, OldUpdate = DiskDirUpdate;
    struct TBack
    {
        QString Lib, Update;
        ~TBack()
        {
            DiskDirLib = Lib;
            DiskDirUpdate = Update;
        }
    } Back{OldLib, OldUpdate};
    DiskDirLib = Work.filePath(QStringLiteral("Lib"));
    DiskDirUpdate = Work.filePath(QStringLiteral("Update"));
    ASSERT_TRUE(QDir().mkpath(DiskDirLib) && QDir().mkpath(DiskDirUpdate));
    QFile::setPermissions(DiskDirLib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(AddDemoModules(*Server), QString());
    ASSERT_TRUE(W().InitTreeMenu());

    // Modules and people: two groups, the menu's first; a word that begins with the text first.
    Search(QStringLiteral("nov"));
    EXPECT_EQ(Rows().mid(0, 5), QStringList({"[Moduly]", "Nová osoba", "Obnovit menu", "[Osoby]", "Novák Anna"}));
    EXPECT_EQ(Rows().size(), 9);
    Search(QString());
    EXPECT_FALSE(W().ZpSearchPanel->Visible());

    TZpEdit *Edit = W().ZpEditNewSearch;
    Edit->SetFocus();
    ControlsTest::TypeText(Edit, QStringLiteral("demo"));
    {
        TManualClock Clock(1000);
        const TClockGuard Guard(Clock);
        // The pause restarted under the manual clock.
        W().ZpEditNewSearchChange(Edit);
        Clock.Advance(250);
    }
    EXPECT_EQ(Rows(), QStringList({"[Moduly]", "Nová osoba", "Seznam osob"}));
    ASSERT_EQ(W().ZpSearchPanel->SelectIndex(), 1);
    EXPECT_EQ(W().ZpSearchPanel->GetSelectedItem()->Link(), QStringLiteral("cmdModGoto exDemoForm"));
    ControlsTest::PressKey(Edit, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(W().ListModule.size(), 1u) << Boxes.Boxes.size();
    EXPECT_EQ(W().ListModule[0]->Lib, QStringLiteral("exDemoForm.so"));
    EXPECT_FALSE(W().ZpSearchPanel->Visible());
}

// The strip the server keeps for a size, replaced by Png changed at Changed.
QString PutServerStrip(const QString &Db, int Size, const QByteArray &Png, const QDateTime &Changed)
{
    return ExecSql(Db, QStringLiteral("UPDATE icon_strips SET data = X'%1', hash = '%2', changed = '%3' WHERE size = %4")
                           .arg(QString::fromLatin1(Png.toHex()),
                                QString::fromLatin1(QCryptographicHash::hash(Png, QCryptographicHash::Md5).toHex()),
                                Changed.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))
                           .arg(Size));
}

QByteArray ReadFile(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

TEST_F(MainSearch, ANewerStripOnTheServerReplacesTheCachedOne)
{
    QTemporaryDir Lib;
    ASSERT_TRUE(Lib.isValid());
    const QString OldLib = DiskDirLib;
    DiskDirLib = Lib.path();
    struct TBack
    {
        QString Old;
        ~TBack()
        {
            DiskDirLib = Old;
            GetZpCore()->SetupImageListLoader(QString(), QStringLiteral("i"), QString(), nullptr, nullptr);
        }
    } Back{OldLib};
    const QString Shipped = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_BINARY_DIR")) +
                            QStringLiteral("/icons");
    ASSERT_GT(SeedIconStripCache(Shipped, DiskDirLib), 0);
    const QString Cached = DiskDirLib + QStringLiteral("/i16");
    const QByteArray Before = ReadFile(Cached);
    ASSERT_FALSE(Before.isEmpty());
    // The cache was filled a day ago.
    {
        QFile F(Cached);
        ASSERT_TRUE(F.open(QIODevice::ReadWrite));
        ASSERT_TRUE(F.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    }

    // The server's strip: the shipped one with its first cell painted over, changed an hour ago.
    QImage Img;
    ASSERT_TRUE(Img.loadFromData(Before, "PNG"));
    Img = Img.convertToFormat(QImage::Format_ARGB32);
    {
        QPainter P(&Img);
        P.fillRect(0, 0, 16, 16, QColor(200, 30, 30));
    }
    QByteArray Newer;
    {
        QBuffer B(&Newer);
        ASSERT_TRUE(B.open(QIODevice::WriteOnly));
        ASSERT_TRUE(Img.save(&B, "PNG"));
    }
    ASSERT_NE(Newer, Before);

    struct TCase
    {
        const char *What;
        QDateTime Changed;
        bool Replaced;
    };
    const TCase Cases[] = {
        // Changed before the cache file and with the cache's own hash: nothing is fetched.
        {"the same strip, older", QDateTime::currentDateTime().addDays(-2), false},
        // Changed after the cache file: fetched and written over the cached one.
        {"a newer strip", QDateTime::currentDateTime().addSecs(-3600), true},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        ASSERT_EQ(PutServerStrip(Server->DatabasePath(), 16, C.Replaced ? Newer : Before, C.Changed), QString());
        // The next start: the window points the loader at the server.
        W().SetupIconStripCallbacks();
        EXPECT_EQ(ReadFile(Cached), C.Replaced ? Newer : Before);
        TZpImageList *List = GetZpCore()->GetDPIInfoForDPI(0)->GetCoreZpImageList(ilt16, false);
        ASSERT_NE(List, nullptr);
        const QColor Corner = List->Image(0).pixelColor(8, 8);
        EXPECT_EQ(Corner == QColor(200, 30, 30), C.Replaced);
    }
    // The window gone, the loader asks the server nothing and keeps the cache.
    Scope.Window.reset();
    ASSERT_EQ(PutServerStrip(Server->DatabasePath(), 16, Before, QDateTime::currentDateTime().addSecs(60)), QString());
    GetZpCore()->GetDPIInfoForDPI(0)->LoadAllImageLists();
    EXPECT_EQ(ReadFile(Cached), Newer);
}

} // namespace
