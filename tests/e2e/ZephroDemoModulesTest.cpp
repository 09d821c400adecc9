// The study views' demo modules as a person uses them: zephro on a real X server (Xvfb) against
// zephro-server over TLS with the demo data, logged in as the demo user, typed into with xdotool.
// Each module is opened from the module menu through its quick search (Ctrl+Space, words of the
// item, Enter). The timetable shows the server's blocks (the texts it fitted into the painted
// blocks, which the module writes to the program's log, are the database's); Space selects the
// focused block, Right moves it one period on, Enter stores it on the server; a second move is
// put back by Esc; a refresh shows the stored state; Shift+Right makes it longer. A subject of the study plan dragged with the
// mouse into another semester is stored there, and a refresh shows it there. The built-in browser
// opens on the server's web page, trusted through the deployment's CA, and the title names its
// version.
#include "ZephroDesktopFixture.h"

#include "fixtures/FittedText.h"
#include "fixtures/SqliteTestDb.h"

#include <QDirIterator>
#include <QRect>

namespace {

class ZephroDemoModules : public ZephroDesktop
{
protected:
    void SetUp() override
    {
        ZephroDesktop::SetUp();
        if (HasFatalFailure())
            return;
        TZephroServerFixture::TOptions O;
        O.ClientVersion = QStringLiteral("2025.1.3");
        O.Demo = true;
        // The built-in browser's home page.
        O.WebHome = true;
        // The demo user of "init --demo" owns the demo rows; no other user is made.
        O.Login.clear();
        Server = std::make_unique<TZephroServerFixture>(O);
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        for (const char *Lib : {"exLogin", "exDemoRozvrh", "exDemoStudPlan"}) {
            const QString Name = QString::fromLatin1(Lib) + QStringLiteral(".so");
            ASSERT_TRUE(Server->AddModule(Name, TZephroServerFixture::BuiltModuleArchive(Name), QStringLiteral("demo")))
                << Server->Error().toStdString();
        }
        // The log file ("/n:g") and the user's folders in the test's folder.
        Letters = QStringLiteral("g");
        for (const char *Var : {"XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            ExtraEnvironment.insert(QString::fromLatin1(Var), Folder.filePath(QString::fromLatin1(Var).toLower()));
        // The browser's pages: their sandbox refuses to start for root, and there is no GPU.
        ExtraEnvironment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                                QStringLiteral("--no-sandbox --disable-gpu --disable-gpu-compositing"));
        const QString Switches = Folder.filePath(QStringLiteral("switches.txt"));
        QFile F(Switches);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        F.write(("/u:demo /p:" + qEnvironmentVariable("ZEPHRO_DEMO_PASSWORD", QStringLiteral("demo")) + "\n").toUtf8());
        F.close();
        ASSERT_NO_FATAL_FAILURE(
            StartZephro(Deployment(Server->Port(), Server->CaCert(), Server->WebHomeUrl()),
                        {QStringLiteral("/b:") + Switches}));
        ASSERT_TRUE(WaitForError(QStringLiteral("zephro: logged in as demo"))) << Errors().toStdString();
    }
    void TearDown() override
    {
        ZephroDesktop::TearDown();
        Server.reset();
    }

    // The module's lines of the program's log so far, without the module's name.
    QStringList Logged(const QString &Module)
    {
        QStringList Out;
        QDirIterator It(Folder.filePath(QStringLiteral("xdg_state_home")), {QStringLiteral("*.log")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (It.hasNext()) {
            QFile F(It.next());
            if (!F.open(QIODevice::ReadOnly | QIODevice::Text))
                continue;
            for (const QString &L : QString::fromUtf8(F.readAll()).split(u'\n'))
                if (L.startsWith(Module + QStringLiteral(": ")))
                    Out << L.mid(Module.size() + 2);
        }
        return Out;
    }
    // Waits for the Count-th line of the module that Match matches; its match (invalid when none came).
    QRegularExpressionMatch WaitForLine(const QString &Module, const QString &Pattern, int Count = 1)
    {
        const QRegularExpression Re(Pattern);
        QRegularExpressionMatch Found;
        zptest::WaitUntil(
            [&] {
                int Seen = 0;
                for (const QString &L : Logged(Module)) {
                    const auto M = Re.match(L);
                    if (M.hasMatch() && ++Seen == Count) {
                        Found = M;
                        return true;
                    }
                }
                return Zephro.state() == QProcess::NotRunning;
            },
            [this] { Pump(); });
        return Found;
    }
    int CountLines(const QString &Module, const QString &Pattern)
    {
        const QRegularExpression Re(Pattern);
        int N = 0;
        for (const QString &L : Logged(Module))
            N += Re.match(L).hasMatch() ? 1 : 0;
        return N;
    }
    QString Db(const QString &Sql) { return QueryValue(Server->DatabasePath(), Sql).value_or(QStringLiteral("<none>")); }

    // The module's menu item through the menu's quick search, as a person finds it: Ctrl+Space,
    // the item's words, a moment for the results, Enter; again while the module has not loaded
    // (a tip of the day first goes with Escape).
    void OpenFromMenu(const QString &Words, const QString &Module, const QString &Loaded)
    {
        const QRegularExpression Re(Loaded);
        OpenFromMenu(Words, [&] {
            for (const QString &L : Logged(Module))
                if (Re.match(L).hasMatch())
                    return true;
            return false;
        });
    }
    // The same until Opened tells the module is there.
    void OpenFromMenu(const QString &Words, const std::function<bool()> &Opened)
    {
        ASSERT_TRUE(zptest::WaitUntil(
            [&] { return Opened() || Zephro.state() == QProcess::NotRunning; },
            [&] {
                Key(QStringLiteral("Escape"));
                Key(QStringLiteral("ctrl+space"));
                Key(QStringLiteral("ctrl+a"));
                Type(Words);
                zptest::WaitUntil([] { return false; }, [&] { Pump(); }, 1500);
                Key(QStringLiteral("Return"));
                zptest::WaitUntil(Opened, [&] { Pump(); }, 5000);
            }))
            << Errors().toStdString();
        ASSERT_TRUE(Opened()) << Errors().toStdString();
    }

    std::unique_ptr<TZephroServerFixture> Server;
};

const char *const cBlockLine = "^blok (\\d+) den (\\d) (\\d\\d:\\d\\d)-(\\d\\d:\\d\\d): (.*)$";

} // namespace

TEST_F(ZephroDemoModules, TheTimetableShowsTheServersBlocksAndStoresAKeyboardMove)
{
    ASSERT_NO_FATAL_FAILURE(OpenFromMenu(QStringLiteral("Rozvrh"), QStringLiteral("exDemoRozvrh"),
                                         QStringLiteral("^načteno 60 bloků$")));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QString::fromLatin1(cBlockLine)).hasMatch())
        << "no block painted; " << Errors().toStdString();
    Screenshot(QStringLiteral("zephro-demo-rozvrh.png"));
    // Every painted block: its day and times and the texts fitted into it are the database's.
    const QRegularExpression Block(QString::fromLatin1(cBlockLine));
    int Painted = 0;
    for (const QString &L : Logged(QStringLiteral("exDemoRozvrh"))) {
        const auto M = Block.match(L);
        if (!M.hasMatch())
            continue;
        ++Painted;
        SCOPED_TRACE(L.toStdString());
        const QStringList Texts = M.captured(5).split(u'|');
        const QStringList Row = Db(QStringLiteral("SELECT den_id || '|' || cas_od || '|' || cas_do || '|' || predmet || '|' "
                                                  "|| ucitel || '|' || mistnost FROM demo_rozvrh_bloky WHERE id = %1")
                                       .arg(M.captured(1)))
                                    .split(u'|');
        ASSERT_EQ(Texts.size(), 9);
        ASSERT_EQ(Row.size(), 6);
        EXPECT_EQ(QStringList({M.captured(2), M.captured(3), M.captured(4)}), Row.mid(0, 3));
        EXPECT_FALSE(Texts[1].isEmpty());
        EXPECT_TRUE(zptest::FitsText(Texts[1], Row[3]));
        EXPECT_TRUE(zptest::FitsText(Texts[7], Row[4]));
        EXPECT_TRUE(zptest::FitsText(Texts[8], Row[5]));
    }
    EXPECT_GE(Painted, 10);

    // Space selects the focused block, Right moves it one period on, Enter stores it.
    Key(QStringLiteral("space"));
    const auto Selected = WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^blok (\\d+) vybrán k přesunu$"));
    ASSERT_TRUE(Selected.hasMatch()) << Errors().toStdString();
    const QString Id = Selected.captured(1);
    const QString Where = QStringLiteral("FROM demo_rozvrh_bloky WHERE id = ") + Id;
    const QString Before = Db(QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do ") + Where);
    // The periods one on from the block's first and last.
    const QString Expected = Db(QStringLiteral(
        "SELECT b.den_id || ' ' || (SELECT cas_od FROM demo_rozvrh_hodiny WHERE cislo = f.cislo + 1) || '-' || "
        "(SELECT cas_do FROM demo_rozvrh_hodiny WHERE cislo = l.cislo + 1) FROM demo_rozvrh_bloky b JOIN "
        "demo_rozvrh_hodiny f ON f.cas_od = b.cas_od JOIN demo_rozvrh_hodiny l ON l.cas_do = b.cas_do WHERE b.id = ") + Id);
    ASSERT_NE(Expected, Before);
    Key(QStringLiteral("Right"));
    Key(QStringLiteral("Return"));
    const auto Stored = WaitForLine(QStringLiteral("exDemoRozvrh"),
                                    QStringLiteral("^blok %1 uložen: den (\\d) (\\S+)-(\\S+)$").arg(Id));
    ASSERT_TRUE(Stored.hasMatch()) << Errors().toStdString();
    EXPECT_EQ(Stored.captured(1) + u' ' + Stored.captured(2) + u'-' + Stored.captured(3), Expected);
    EXPECT_EQ(Db(QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do ") + Where), Expected);
    Screenshot(QStringLiteral("zephro-demo-rozvrh-stored.png"));

    // Moved again and put back with Esc: the server keeps the stored state, and the view shows it.
    Key(QStringLiteral("space"));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^blok %1 vybrán k přesunu$").arg(Id), 2)
                    .hasMatch())
        << Errors().toStdString();
    Key(QStringLiteral("Right"));
    Key(QStringLiteral("Escape"));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^přesun vrácen$")).hasMatch())
        << Errors().toStdString();
    EXPECT_EQ(Db(QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do ") + Where), Expected);
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^načteno 60 bloků$"), 2).hasMatch());

    // The toolbar's refresh (F5) loads the timetable again: the block is painted where it is stored.
    const int PaintedAtStored =
        CountLines(QStringLiteral("exDemoRozvrh"), QStringLiteral("^blok %1 den %2: ").arg(Id, Expected));
    Key(QStringLiteral("F5"));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^načteno 60 bloků$"), 3).hasMatch())
        << Errors().toStdString();
    EXPECT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^blok %1 den %2: ").arg(Id, Expected),
                            PaintedAtStored + 1)
                    .hasMatch())
        << Logged(QStringLiteral("exDemoRozvrh")).join(u'\n').toStdString();
    Screenshot(QStringLiteral("zephro-demo-rozvrh-refreshed.png"));

    // Shift+Right makes the focused block a period longer; Enter stores its new end.
    Key(QStringLiteral("space"));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoRozvrh"), QStringLiteral("^blok %1 vybrán k přesunu$").arg(Id), 3)
                    .hasMatch())
        << Errors().toStdString();
    const QString Longer = Db(QStringLiteral(
        "SELECT b.den_id || ' ' || b.cas_od || '-' || (SELECT cas_do FROM demo_rozvrh_hodiny WHERE cislo = l.cislo + 1) "
        "FROM demo_rozvrh_bloky b JOIN demo_rozvrh_hodiny l ON l.cas_do = b.cas_do WHERE b.id = ") + Id);
    Key(QStringLiteral("shift+Right"));
    Key(QStringLiteral("Return"));
    const auto Resized = WaitForLine(QStringLiteral("exDemoRozvrh"),
                                     QStringLiteral("^blok %1 uložen: den (\\d) (\\S+)-(\\S+)$").arg(Id), 2);
    ASSERT_TRUE(Resized.hasMatch()) << Errors().toStdString();
    EXPECT_EQ(Resized.captured(1) + u' ' + Resized.captured(2) + u'-' + Resized.captured(3), Longer);
    EXPECT_EQ(Db(QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do ") + Where), Longer);
    ExpectCleanEnd();
}

TEST_F(ZephroDemoModules, ASubjectDraggedToAnotherSemesterIsStoredThere)
{
    ASSERT_NO_FATAL_FAILURE(OpenFromMenu(QStringLiteral("Studijni plan"), QStringLiteral("exDemoStudPlan"),
                                         QStringLiteral("^načteno 40 předmětů v 6 semestrech$")));
    const QString Cell = QStringLiteral("^předmět (\\d+) semestr (S\\d) řádek (\\d+) \\[(-?\\d+),(-?\\d+),(\\d+),(\\d+)\\]: (.*)$");
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoStudPlan"), QStringLiteral("^předmět 32 semestr S5 ")).hasMatch())
        << Errors().toStdString();
    Screenshot(QStringLiteral("zephro-demo-studplan.png"));
    // Every painted cell is the database's subject of that semester; where the 5th semester's
    // "Mobilní aplikace" and the last subject of the 4th semester lie.
    const QRegularExpression Re(Cell);
    QRect Source, LastOf4;
    int Painted = 0, Row4 = -1;
    for (const QString &L : Logged(QStringLiteral("exDemoStudPlan"))) {
        const auto M = Re.match(L);
        if (!M.hasMatch())
            continue;
        ++Painted;
        SCOPED_TRACE(L.toStdString());
        const QStringList Texts = M.captured(8).split(u'|');
        const QStringList Row = Db(QStringLiteral("SELECT semestr_id || '|' || zkratka || '|' || kredity || ' kr.|' || nazev "
                                                  "FROM demo_plan_predmety WHERE id = %1")
                                       .arg(M.captured(1)))
                                    .split(u'|');
        ASSERT_EQ(Row.size(), 4);
        EXPECT_EQ(QStringList({M.captured(2)}) + Texts, Row);
        const QRect R(M.captured(4).toInt(), M.captured(5).toInt(), M.captured(6).toInt(), M.captured(7).toInt());
        if (M.captured(1) == u"32")
            Source = R;
        if (M.captured(2) == u"S4" && M.captured(3).toInt() > Row4) {
            Row4 = M.captured(3).toInt();
            LastOf4 = R;
        }
    }
    EXPECT_GE(Painted, 30);
    ASSERT_FALSE(Source.isEmpty());
    ASSERT_FALSE(LastOf4.isEmpty());
    EXPECT_EQ(Db(QStringLiteral("SELECT semestr_id FROM demo_plan_predmety WHERE id = 32")), QStringLiteral("S5"));

    // Pressed on the subject's box, moved past the drag threshold and over the 4th semester's free
    // row under its last subject, released there.
    const QPoint From(Source.left() + Source.width() / 3, Source.center().y());
    const QPoint To(LastOf4.left() + LastOf4.width() / 3, LastOf4.bottom() + LastOf4.height() / 2 + 1);
    auto MoveTo = [&](QPoint P) {
        Tool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(P.x()), QString::number(P.y())});
        zptest::WaitUntil([] { return false; }, [&] { Pump(); }, 100);
    };
    MoveTo(From);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int Step = 1; Step <= 8; ++Step)
        MoveTo(From + (To - From) * Step / 8);
    Tool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    Screenshot(QStringLiteral("zephro-demo-studplan-dropped.png"));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoStudPlan"), QStringLiteral("^předmět 32 uložen v semestru S4$")).hasMatch())
        << Logged(QStringLiteral("exDemoStudPlan")).join(u'\n').toStdString() << Errors().toStdString();
    EXPECT_EQ(Db(QStringLiteral("SELECT semestr_id || ' ' || COALESCE(pv_skupina_id, '-') FROM demo_plan_predmety "
                                "WHERE id = 32")),
              QStringLiteral("S4 -"));
    Screenshot(QStringLiteral("zephro-demo-studplan-moved.png"));

    // The refresh loads the plan again: the subject is painted in the 4th semester.
    const int Loads = CountLines(QStringLiteral("exDemoStudPlan"), QStringLiteral("^načteno 40 předmětů"));
    const int InS4 = CountLines(QStringLiteral("exDemoStudPlan"), QStringLiteral("^předmět 32 semestr S4 "));
    Key(QStringLiteral("F5"));
    ASSERT_TRUE(WaitForLine(QStringLiteral("exDemoStudPlan"), QStringLiteral("^načteno 40 předmětů"), Loads + 1).hasMatch());
    EXPECT_TRUE(WaitForLine(QStringLiteral("exDemoStudPlan"), QStringLiteral("^předmět 32 semestr S4 "), InS4 + 1).hasMatch());
    EXPECT_EQ(CountLines(QStringLiteral("exDemoStudPlan"), QStringLiteral("^předmět 32 semestr S5 ")), 1)
        << "painted in the 5th semester only before the drag";
    ExpectCleanEnd();
}

TEST_F(ZephroDemoModules, TheBrowserOpensOnTheServersWebPage)
{
    // The page's blue band on the screen: the page itself, not the error page of a refused one.
    const QRgb Band = qRgb(0x1d, 0x4f, 0x91);
    ASSERT_NO_FATAL_FAILURE(OpenFromMenu(QStringLiteral("Prohlizec"), [&] {
        const QImage Shot = Screenshot(QStringLiteral("zephro-demo-browser.png"));
        return HasColour(Shot, Shot.rect(), Band);
    }));
    // The title names the module with its version, the program's.
    const QRegularExpression Title(QStringLiteral("^Zephro .*\\(ver\\.: 2025\\.1\\.3\\), .+ \\(ver\\.: 2025\\.1\\.3\\), "
                                                  "Orko login: demo$"));
    QString Shown;
    EXPECT_FALSE(WaitForWindow([&](const QString &Name, const TGeometry &) {
                     Shown = Name;
                     return Title.match(Name).hasMatch();
                 }).isEmpty())
        << Shown.toStdString();
    ExpectCleanEnd();
}
