// The study views' demo modules in the main window, opened from the module menu as a user opens
// them (fetched, checked, loaded) against zephro-server with the demo data; the gallery
// <build>/mainwindow_study.png at 96 and 144 DPI: the timetable as loaded, the module menu over it
// with the two modules in "Studium", the timetable with a
// block selected and moved one period on, the study plan in its normal and its smaller display.
// What the views laid out for painting (the blocks' fitted texts, the plan's cells) is the
// database's, and a user who does not own the rows has a move refused and sees the stored state.
#include "DemoModulesFixture.h"
#include "GalleryLogs.h"
#include "program/startup/GalleryTestSupport.h"

#include "fixtures/FittedText.h"
#include "fixtures/SqliteTestDb.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/lists/ZpTreeView.h"
#include "package/studyplan/StudPlanView.h"
#include "package/timetable/RozvrhView.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/ZephroMain.h"

#include "platform/StringList.h"

#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using zptest::FitsText;

class MainStudyModules : public TDemoModulesFixture
{
protected:
    void SetUp() override
    {
        TDemoModulesFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The views' reads are the demo user's; the fixture's user may read them too, not write.
        ASSERT_EQ(ExecSql(Server->DatabasePath(),
                          QStringLiteral("INSERT OR IGNORE INTO query_grants (query_name, user_id) SELECT DISTINCT "
                                         "name, (SELECT id FROM users WHERE login = '%1') FROM named_queries WHERE "
                                         "name IN ('Demo_Rozvrh_Tydny', 'Demo_Rozvrh_Dny', 'Demo_Rozvrh_Hodiny', "
                                         "'Demo_Rozvrh_Skupiny', 'Demo_Rozvrh_Bloky', 'Demo_StudPlan_Semestry', "
                                         "'Demo_StudPlan', 'Demo_StudPlan_Skupiny', 'Demo_Rozvrh_Blok')")
                              .arg(Server->Options().Login)),
                  QString());
        for (const char *Lib : {"exDemoRozvrh", "exDemoStudPlan"})
            ASSERT_TRUE(Server->AddModule(QString::fromLatin1(Lib) + QStringLiteral(".so"),
                                          TZephroServerFixture::BuiltModuleArchive(QString::fromLatin1(Lib) + QStringLiteral(".so")),
                                          Server->Options().Login))
                << Server->Error().toStdString();
    }

    std::unique_ptr<TFormMainZephro> Open(const char *Lib) { return WindowWithModules({Lib}, 1100, 620); }
    static void Close(std::unique_ptr<TFormMainZephro> &W) { CloseWindow(W); }
    static TZpFrame *Frame(TFormMainZephro *W) { return W->ListModule.empty() ? nullptr : W->ListModule.back()->Frame; }
    // The debug log's lines of a module after the painting's report has been written.
    static QStringList Logged(const QString &Module)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QStringList Out;
        for (const QString &L : ListDebugLog->ToStringList())
            if (L.startsWith(Module + QStringLiteral(": ")))
                Out << L.mid(Module.size() + 2);
        return Out;
    }
    QString Db(const QString &Sql) { return QueryValue(Server->DatabasePath(), Sql).value_or(QStringLiteral("<none>")); }

    // Every block the timetable painted shows the database's texts at its day and times.
    void ExpectPaintedBlocksAreTheDatabases(int &Painted)
    {
        static const QRegularExpression Line(QStringLiteral("^blok (\\d+) den (\\d) (\\d\\d:\\d\\d)-(\\d\\d:\\d\\d): (.*)$"));
        Painted = 0;
        for (const QString &L : Logged(QStringLiteral("exDemoRozvrh"))) {
            const auto M = Line.match(L);
            if (!M.hasMatch())
                continue;
            ++Painted;
            SCOPED_TRACE(L.toStdString());
            const QStringList Texts = M.captured(5).split(u'|');
            ASSERT_EQ(Texts.size(), 9);
            const QStringList Row = Db(QStringLiteral("SELECT den_id || '|' || cas_od || '|' || cas_do || '|' || predmet || "
                                                      "'|' || ucitel || '|' || mistnost || '|' || typ_tydne FROM "
                                                      "demo_rozvrh_bloky WHERE id = %1")
                                           .arg(M.captured(1)))
                                        .split(u'|');
            ASSERT_EQ(Row.size(), 7);
            EXPECT_EQ(M.captured(2), Row[0]);
            EXPECT_EQ(M.captured(3), Row[1]);
            EXPECT_EQ(M.captured(4), Row[2]);
            EXPECT_FALSE(Texts[1].isEmpty()) << "the subject always has its place";
            EXPECT_TRUE(FitsText(Texts[1], Row[3]));
            EXPECT_TRUE(FitsText(Texts[7], Row[4]));
            EXPECT_TRUE(FitsText(Texts[8], Row[5]));
            EXPECT_TRUE(FitsText(Texts[0], Row[6] == u"K" ? QString() : Row[6]));
            for (int P : {2, 3, 4, 5, 6})
                EXPECT_TRUE(Texts[P].isEmpty()) << P + 1;
        }
    }

    // Every cell the study plan painted shows the database's subject of that semester.
    void ExpectPaintedCellsAreTheDatabases(bool Mini, int &Painted)
    {
        static const QRegularExpression Line(
            QStringLiteral("^předmět (\\d+) semestr (S\\d) řádek (\\d+) \\[(-?\\d+),(-?\\d+),(\\d+),(\\d+)\\]: (.*)$"));
        Painted = 0;
        for (const QString &L : Logged(QStringLiteral("exDemoStudPlan"))) {
            const auto M = Line.match(L);
            if (!M.hasMatch())
                continue;
            const QStringList Texts = M.captured(8).split(u'|');
            if (Texts.size() != (Mini ? 2 : 3))
                continue;
            ++Painted;
            SCOPED_TRACE(L.toStdString());
            const QStringList Row = Db(QStringLiteral("SELECT semestr_id || '|' || zkratka || '|' || kredity || ' kr.|' || "
                                                      "nazev FROM demo_plan_predmety WHERE id = %1")
                                           .arg(M.captured(1)))
                                        .split(u'|');
            ASSERT_EQ(Row.size(), 4);
            EXPECT_EQ(M.captured(2), Row[0]);
            EXPECT_EQ(Texts[0], Row[1]);
            EXPECT_EQ(Texts[1], Row[2]);
            if (!Mini) {
                EXPECT_EQ(Texts[2], Row[3]);
            }
        }
    }

    // The timetable as loaded, then with its focused block selected and moved one period on; Enter
    // is refused for a user who does not own the block, and the stored state comes back.
    std::vector<QImage> Timetable()
    {
        TGalleryLogs Logs;
        auto W = Open("exDemoRozvrh");
        std::vector<QImage> Shots;
        TZpFrame *F = Frame(W.get());
        auto *View = F ? dynamic_cast<TRozvrhView *>(F->FindComponent(QStringLiteral("Rozvrh"))) : nullptr;
        EXPECT_TRUE(View);
        if (!View)
            return Shots;
        Shots.push_back(FramedShot(W.get()));
        EXPECT_TRUE(Logged(QStringLiteral("exDemoRozvrh")).contains(QStringLiteral("načteno 60 bloků")));
        // The module menu over it: the two modules at the end of "Studium", with their pictures.
        W->ZpImBtnIS->SetDown(true);
        W->ZpImBtnISClick(W->ZpImBtnIS);
        if (TZpTreeNode *Group = W->TreeViewMenu->Items()->NodeByName(QStringLiteral("Studium")))
            Group->Expand(false);
        for (const auto &[Caption, Icon] : {std::pair{"Rozvrh", 660}, std::pair{"Studijní plán", 661}}) {
            TZpTreeNode *Item = W->TreeViewMenu->Items()->NodeByName(QString::fromUtf8(Caption));
            EXPECT_TRUE(Item && Item->GetParent() && Item->GetParent()->Text() == u"Studium") << Caption;
            EXPECT_EQ(Item ? Item->ImageIndex() : -1, Icon) << Caption;
        }
        Shots.push_back(FramedShot(W.get()));
        W->ZpImBtnIS->SetDown(false);
        W->ZpImBtnISClick(W->ZpImBtnIS);
        int Painted = 0;
        ExpectPaintedBlocksAreTheDatabases(Painted);
        EXPECT_GE(Painted, 10) << "the window shows a good part of the week";
        TRozvrhDataItem *Block = View->GetFocusedDataItem();
        EXPECT_TRUE(Block) << "a block has the focus after the load";
        if (!Block)
            return Shots;
        const int Id = Block->DMRowNum();
        const QString Stored = Db(QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do FROM demo_rozvrh_bloky "
                                                 "WHERE id = %1").arg(Id));
        View->SetFocus();
        QTest::keyClick(View, Qt::Key_Space);
        QTest::keyClick(View, Qt::Key_Right);
        Block = View->GetFocusedDataItem();
        EXPECT_TRUE(Block && Block->DMRowNum() == Id && Block->XMoveCnt() == 1) << "the block moved one period on";
        auto *Details = dynamic_cast<TZpLabel *>(F->FindComponent(QStringLiteral("LabelBlok")));
        EXPECT_TRUE(Details && Details->Caption().contains(QStringLiteral("neuložen")));
        Shots.push_back(FramedShot(W.get()));
        Responder.Boxes.clear();
        QTest::keyClick(View, Qt::Key_Return);
        EXPECT_EQ(Responder.Boxes.size(), 1u);
        if (!Responder.Boxes.empty()) {
            EXPECT_TRUE(Responder.Boxes[0].Text.contains(QStringLiteral("nepodařilo uložit"))) << Boxes().toStdString();
        }
        Responder.Boxes.clear();
        EXPECT_EQ(Db(QStringLiteral("SELECT den_id || ' ' || cas_od || '-' || cas_do FROM demo_rozvrh_bloky WHERE id = %1")
                         .arg(Id)),
                  Stored);
        Block = View->GetFocusedDataItem();
        EXPECT_TRUE(Block && Block->DMRowNum() == Id && Block->XMoveCnt() == 0) << "the stored state again";
        if (Block) {
            EXPECT_EQ(View->DataGetDayItem(Block->DayIdx())->ID() + u' ' + ZpDemoTime(Block->CasOd()) + u'-' +
                          ZpDemoTime(Block->CasDo()),
                      Stored);
        }
        Close(W);
        return Shots;
    }

    std::vector<QImage> StudyPlan()
    {
        TGalleryLogs Logs;
        auto W = Open("exDemoStudPlan");
        std::vector<QImage> Shots;
        TZpFrame *F = Frame(W.get());
        auto *View = F ? dynamic_cast<TStudPlanView *>(F->FindComponent(QStringLiteral("StudPlan"))) : nullptr;
        auto *Mini = F ? dynamic_cast<TZpCheckBox *>(F->FindComponent(QStringLiteral("CheckMini"))) : nullptr;
        EXPECT_TRUE(View && Mini);
        if (!View || !Mini)
            return Shots;
        Shots.push_back(FramedShot(W.get()));
        EXPECT_TRUE(Logged(QStringLiteral("exDemoStudPlan")).contains(QStringLiteral("načteno 40 předmětů v 6 semestrech")));
        EXPECT_EQ(View->SemesterID().size(), 6);
        int Painted = 0;
        ExpectPaintedCellsAreTheDatabases(false, Painted);
        EXPECT_GE(Painted, 30);
        // The smaller display through its check box.
        QTest::mouseClick(Mini, Qt::LeftButton, {}, QPoint(Mini->GetDPIpix(8), Mini->Height() / 2));
        EXPECT_TRUE(View->MiniMode());
        Shots.push_back(FramedShot(W.get()));
        ExpectPaintedCellsAreTheDatabases(true, Painted);
        EXPECT_GE(Painted, 30);
        Close(W);
        return Shots;
    }

    static QString ZpDemoTime(TDateTime T)
    {
        const int M = int(std::lround(T * 24 * 60));
        return QString::asprintf("%02d:%02d", M / 60, M % 60);
    }
};

} // namespace

TEST_F(MainStudyModules, TheTimetableAndTheStudyPlanShowTheServersData)
{
    WriteGalleryAt96And144(
        [&](int DPI) {
            SCOPED_TRACE(DPI);
            return GallerySection(DPI, [&] {
                std::vector<QImage> Shots = Timetable();
                for (QImage &S : StudyPlan())
                    Shots.push_back(std::move(S));
                return Shots;
            });
        },
        QStringLiteral("mainwindow_study.png"));
    EXPECT_TRUE(Responder.Boxes.empty()) << Boxes().toStdString();
}
