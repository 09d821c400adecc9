// The main window's small dialogs: the information box's answer and its "do not show again" box
// through a real modal run, the debug log settings over a dataset of log types and over the main
// window's list, and the tip of the day against zephro-server with the demo's tips (seven in
// Czech and in English).
#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "fixtures/ZephroHostDouble.h"
#include "fixtures/ZephroServerFixture.h"
#include "fixtures/ZephroServerWire.h"

#include "program/language/SmallDialogs.h"
#include "program/language/dlgDayTip.h"
#include "program/language/dlgInfo.h"
#include "program/language/dlgLogDebug.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "package/dataset/MemoryDS.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpTabPanel.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Acts on the shown dialog of class T as the user would, once the modal loop runs.
template <typename T>
void WhenShown(std::function<void(T &)> Act)
{
    // The zero timer fires once an event loop runs, so this must be called before the modal call
    // it serves: the action then runs inside that call's loop. Act is moved into the timer's
    // lambda, but whatever Act captured by reference has to live until the modal call returns.
    QTimer::singleShot(0, [Act = std::move(Act)] {
        // Hidden dialogs of the same class are passed over. When no visible T is found, nothing is
        // pressed and the modal call goes on waiting.
        for (QWidget *W : QApplication::topLevelWidgets())
            if (auto *D = dynamic_cast<T *>(W); D && D->isVisible()) {
                Act(*D);
                // Stops after the first match, because acting may have closed the dialog and the
                // remaining widgets are not meant to be touched.
                return;
            }
    });
}

// ---------------------------------------------------------------------------------------------
// The information box

TEST(SmallDialogs, InfoBoxAnswersAndItsShowAgainBoxIsTheOpposite)
{
    VisualTest::PinFontAndFreshCore();
    // The box is the inverse of ShowNextTime, and its state is taken whichever button ends the
    // dialog. In the second row ShowNextTime is true, so the box starts unchecked; the toggle
    // checks it, and closing gives the result false and ShowNextTime false.
    const struct
    {
        const char *What;
        bool ShowNextTime;
        bool Toggle;
        bool GoOn;    // "&Pokračovat", else "&Zavřít"
        bool Result, ShowNextTimeAfter;
    } Cases[] = {
        {"go on, keep showing", true, false, true, true, true},
        {"close after checking the box", true, true, false, false, false},
        {"go on after unchecking the box", false, true, true, true, true},
        {"close, still not shown", false, false, false, false, false},
    };
    for (const auto &C : Cases) {
        bool StartedChecked = !C.ShowNextTime;
        QString Title, Text;
        // Runs while ShowInfo below is still waiting, so the captured locals are alive. Title and
        // Text are copied out here because the dialog can be reached only during that call.
        WhenShown<TDialogInfo>([&](TDialogInfo &D) {
            StartedChecked = D.ZpCheckBoxInfo->Checked();
            Title = D.ZpPanelName->Caption();
            Text = D.ZpLabelHTML->Caption();
            if (C.Toggle)
                D.ZpCheckBoxInfo->SetCheckedPlain(!D.ZpCheckBoxInfo->Checked());
            (C.GoOn ? D.ZpImBtnOK : D.ZpImBtnClose)->Press();
        });
        bool ShowNextTime = C.ShowNextTime;
        const bool Result = ShowInfo(QStringLiteral("Otevření prohlížeče"), QStringLiteral("<b>Pozor</b> na odhlášení"),
                                     ShowNextTime, 60);
        EXPECT_EQ(StartedChecked, !C.ShowNextTime) << C.What;
        EXPECT_EQ(Result, C.Result) << C.What;
        EXPECT_EQ(ShowNextTime, C.ShowNextTimeAfter) << C.What;
        EXPECT_EQ(Title, QStringLiteral("Otevření prohlížeče")) << C.What;
        EXPECT_EQ(Text, QStringLiteral("<b>Pozor</b> na odhlášení")) << C.What;
    }
}

TEST(SmallDialogs, InfoBoxClosedByTheWindowDoesNotGoOn)
{
    VisualTest::PinFontAndFreshCore();
    // No button is pressed here. The window's own close has to count as a refusal, and the
    // untouched box leaves ShowNextTime as it came in.
    WhenShown<TDialogInfo>([](TDialogInfo &D) { D.Close(); });
    bool ShowNextTime = true;
    EXPECT_FALSE(ShowInfo(QStringLiteral("A"), QStringLiteral("B"), ShowNextTime, 60));
    EXPECT_TRUE(ShowNextTime);
}

// ---------------------------------------------------------------------------------------------
// The debug log's settings

struct TTypeRow
{
    const char *Typ;
    const char *Odebirat;
    int Ikona;
    const char *Text;
};

// Builds an open dataset with one record for each row, in the order given. The caller owns it; the
// dialog gets a plain pointer, so the dataset has to outlive the dialog's use of it.
std::unique_ptr<TMemoryDS> TypesOf(std::initializer_list<TTypeRow> Rows)
{
    auto Data = std::make_unique<TMemoryDS>();
    Data->FieldDefs()->Add(QStringLiteral("typ"), ftString, 40);
    // A text field here, so that a row can hold a value such as "2" beside "0" and "1".
    Data->FieldDefs()->Add(QStringLiteral("odebirat"), ftString, 4);
    Data->FieldDefs()->Add(QStringLiteral("ikona"), ftInteger, 0);
    Data->FieldDefs()->Add(QStringLiteral("text"), ftString, 100);
    Data->Open();
    for (const TTypeRow &R : Rows)
        Data->AppendRecord({R.Typ, R.Odebirat, R.Ikona, R.Text});
    return Data;
}

// Finds the boxes the dialog made for its types by walking the panel's children and skipping other
// controls. The pointers belong to the dialog and are good only while it lives.
std::vector<TZpCheckBox *> TypeBoxes(TDialogLogDebug &D)
{
    std::vector<TZpCheckBox *> Boxes;
    for (int i = 0; i < D.ZpTabPanelType->ControlCount(); ++i)
        if (auto *B = dynamic_cast<TZpCheckBox *>(D.ZpTabPanelType->Controls(i)))
            Boxes.push_back(B);
    // Sorted from top to bottom, so that index i is the i-th box as the user sees it, whatever the
    // order of the panel's children.
    std::sort(Boxes.begin(), Boxes.end(), [](TZpCheckBox *A, TZpCheckBox *B) { return A->Top() < B->Top(); });
    return Boxes;
}

// Reads one field from all records as text. It moves the dataset's cursor and leaves it at the
// end.
QStringList Column(TZpDataSet &Data, const QString &Name)
{
    QStringList Out;
    for (Data.First(); !Data.Eof(); Data.Next())
        Out << Data.FieldByName(Name)->AsString();
    return Out;
}

TEST(SmallDialogs, LogTypesGetABoxEachInOrderAndOnlyOneIsFollowed)
{
    VisualTest::PinFontAndFreshCore();
    // One row for each kind of value: "1" gives a checked box, while "2" and "0" both give an
    // unchecked one.
    auto Data = TypesOf({{"#SQLQuery", "1", 12, "dotazy na server"},
                         {"#LNGScan", "2", 40, "překlady"},
                         {"#Modul", "0", 7, "moduly"}});
    TDialogLogDebug D(nullptr);
    // Types has to be set before Start, which makes the boxes from its records.
    D.Types = Data.get();
    D.Start();
    const std::vector<TZpCheckBox *> Boxes = TypeBoxes(D);
    // Fatal on a wrong count, since the code below indexes three boxes.
    ASSERT_EQ(Boxes.size(), 3u);
    const struct
    {
        QString Value, Caption;
        bool Checked;
    } Expected[] = {
        {QStringLiteral("#SQLQuery"), htm_ico(12) + QStringLiteral(" dotazy na server"), true},
        {QStringLiteral("#LNGScan"), htm_ico(40) + QStringLiteral(" překlady"), false},
        {QStringLiteral("#Modul"), htm_ico(7) + QStringLiteral(" moduly"), false},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Boxes[i]->Value().AsString(), Expected[i].Value) << i;
        EXPECT_EQ(Boxes[i]->Caption(), Expected[i].Caption) << i;
        EXPECT_EQ(Boxes[i]->Checked(), Expected[i].Checked) << i;
    }
    EXPECT_TRUE(D.ZpTabPanelType->Visible());
    // The bottom edge of the lowest box must fall within the panel's height.
    EXPECT_GE(D.ZpTabPanelType->Height(), Boxes[2]->Top() + Boxes[2]->Height()) << "the panel holds its boxes";

    // Unchanged, the type that was neither followed nor not ("2") is written as not followed.
    D.Save();
    EXPECT_EQ(Column(*Data, QStringLiteral("odebirat")), (QStringList{"1", "0", "0"}));
    // The same boxes serve a second Save: the first type goes from "1" to "0" and the third from
    // "0" to "1", while the middle one stays "0".
    Boxes[0]->SetCheckedPlain(false);
    Boxes[2]->SetCheckedPlain(true);
    D.Save();
    EXPECT_EQ(Column(*Data, QStringLiteral("odebirat")), (QStringList{"0", "0", "1"}));
    // Detaches the dataset while both objects still exist.
    D.Types = nullptr;
}

TEST(SmallDialogs, LogSettingsOverTheWindowsListTakeTheChoiceOnlyWhenSelected)
{
    VisualTest::PinFontAndFreshCore();
    const std::vector<TLogDebugType> Original = {{QStringLiteral("#SQLQuery"), true, 12, QStringLiteral("dotazy")},
                                                  {QStringLiteral("#Modul"), false, 7, QStringLiteral("moduly")}};
    const struct
    {
        const char *What;
        // The first case stores the format inside quotation marks, and the dialog must still
        // recognise it: "hh:nn:ss.zzz" with its quotes seeds the same button as the bare text in
        // the second case.
        QString StoredFormat;
        QString Typed;
        // Stands for the way the user leaves the dialog: mrOk takes the choices over, mrCancel
        // drops them all.
        int Answer;
        QString SeededFormat; // the button checked when the dialog opened
        bool Result;
        QString FormatAfter;
        std::int32_t LinesAfter;
        bool FirstAfter, SecondAfter;
    } Cases[] = {
        {"selected", QStringLiteral("\"hh:nn:ss.zzz\""), QStringLiteral("50"), mrOk, QStringLiteral("hh:nn:ss.zzz"),
         true, QStringLiteral("ddd hh:nn:ss.zzz"), 50, false, true},
        {"closed", QStringLiteral("hh:nn:ss.zzz"), QStringLiteral("50"), mrCancel, QStringLiteral("hh:nn:ss.zzz"),
         false, QStringLiteral("hh:nn:ss.zzz"), 30, true, false},
        {"no stored format, no number", QString(), QString(), mrOk, QStringLiteral("d.m.yyyy hh:nn:ss.zzz"), true,
         QStringLiteral("ddd hh:nn:ss.zzz"), 30, false, true},
    };
    for (const auto &C : Cases) {
        // A fresh copy for each case, since a selected dialog writes the flags back into the list.
        std::vector<TLogDebugType> Types = Original;
        QString Format = C.StoredFormat;
        // The starting count, which the third case must keep: its typed text is empty, so there is
        // no number to take and Lines stays 30.
        std::int32_t Lines = 30;
        QString Seeded, SeededLines;
        // The callback gets the dialog after it has been filled from Types, Format and Lines, so
        // the seeded values are read first and the user's changes are made after. Its return value
        // is the dialog's answer.
        const bool Result = RunLogDebugDialog(Types, Format, Lines, [&](TDialogLogDebug &D) {
            Seeded = D.TimeFormat();
            SeededLines = D.ZpEditPocetZnakuDebug->Text();
            // Every case picks the same button, whose format is "ddd hh:nn:ss.zzz". Format may
            // take that value only when the answer is mrOk.
            D.ZpRadioButtonDayTime->SetCheckedPlain(true);
            D.ZpEditPocetZnakuDebug->SetText(C.Typed);
            const std::vector<TZpCheckBox *> Boxes = TypeBoxes(D);
            Boxes[0]->SetCheckedPlain(false);
            Boxes[1]->SetCheckedPlain(true);
            return C.Answer;
        });
        EXPECT_EQ(Seeded, C.SeededFormat) << C.What;
        EXPECT_EQ(SeededLines, QStringLiteral("30")) << C.What;
        EXPECT_EQ(Result, C.Result) << C.What;
        EXPECT_EQ(Format, C.Result ? C.FormatAfter : C.StoredFormat) << C.What;
        EXPECT_EQ(Lines, C.LinesAfter) << C.What;
        // Both flags were flipped in the dialog, so true and false become false and true when
        // selected and stay as they were when closed.
        EXPECT_EQ(Types[0].odebirat, C.FirstAfter) << C.What;
        EXPECT_EQ(Types[1].odebirat, C.SecondAfter) << C.What;
    }
}

// ---------------------------------------------------------------------------------------------
// The tip of the day against zephro-server

class DayTipServer : public ::testing::Test
{
protected:
    // One server serves the whole suite, so a change that a test makes in its database is seen by
    // the tests after it and has to be undone.
    static void SetUpTestSuite()
    {
        TZephroServerFixture::TOptions O;
        O.Demo = true;
        O.FileStore = false;
        Server = new TZephroServerFixture(O);
    }
    static void TearDownTestSuite()
    {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure here skips the test's body, while TearDown still runs.
        ASSERT_TRUE(Server->Ok()) << Server->Error().toStdString();
        VisualTest::PinFontAndFreshCore();
        // The same two finalizations run in TearDown, so each test has them at both ends; here
        // they come before the new wire is made.
        uTamsoFinalization();
        uGlobalFinalization();
        Wire = ZephroServerWire(*Server);
        ASSERT_TRUE(Wire) << Server->Log().toStdString();
        // Host gets a plain pointer; the fixture's Wire keeps ownership.
        Host.Wire = Wire.get();
        LngZephroCode = QStringLiteral("cs");
    }
    void TearDown() override
    {
        // The language is global and one test changes it. Resetting it here also covers a test
        // that a fatal assertion ended halfway.
        LngZephroCode = QStringLiteral("cs");
        uTamsoFinalization();
        uGlobalFinalization();
    }
    QString Db() const { return Server->DatabasePath(); }

    static TZephroServerFixture *Server;
    TMsgBoxResponder Boxes;
    TZephroHostDouble Host;
    std::unique_ptr<TRudeIONativeClientWire> Wire;
    // The dialog works on these by reference: tests set Tip after the dialog is made and the next
    // press starts from it, and the dialog writes the new number and count back.
    std::int32_t Tip = 0, Max = 0;
    bool AfterStart = true;
};
TZephroServerFixture *DayTipServer::Server = nullptr;

TEST_F(DayTipServer, TipsWrapBothWaysAndTheCaptionCounts)
{
    TDialogDayTip D(nullptr, Tip, Max, AfterStart);
    // A fresh start with no stored number shows the first tip.
    ASSERT_TRUE(D.ShowTip());
    EXPECT_EQ(Tip, 1);
    EXPECT_EQ(Max, 7);
    EXPECT_EQ(D.Caption(), QStringLiteral("Tip dne: 1/7"));
    EXPECT_EQ(D.ZpPanelName->Caption(), QStringLiteral("<font size=5>Nastavení Zephra"));
    EXPECT_TRUE(D.ZpLabelHTML->Caption().contains(QStringLiteral("<b>Ctrl+T</b>")));
    EXPECT_TRUE(D.ZpCheckBoxDayTip->Checked());

    const struct
    {
        const char *What;
        std::int32_t From;
        // A pointer to member, so that one loop can press either button of the same dialog.
        TZpImBtn *TDialogDayTip::*Button;
        std::int32_t To;
    } Steps[] = {
        {"next", 2, &TDialogDayTip::ZpImBtnNext, 3},
        {"next on the last", 7, &TDialogDayTip::ZpImBtnNext, 1},
        {"previous on the first", 1, &TDialogDayTip::ZpImBtnPrev, 7},
        {"previous", 5, &TDialogDayTip::ZpImBtnPrev, 4},
    };
    for (const auto &S : Steps) {
        // Each step sets its own starting number and does not depend on the step before. Max is
        // already 7 from the first tip, so next from 7 gives 1 and previous from 1 gives 7.
        Tip = S.From;
        (D.*S.Button)->Press();
        EXPECT_EQ(Tip, S.To) << S.What;
        EXPECT_EQ(D.Caption(), QStringLiteral("Tip dne: %1/7").arg(S.To)) << S.What;
    }
    // ShowTip moves on by one before it shows, so 2 gives tip 3, just as 0 gave tip 1 above.
    Tip = 2;
    ASSERT_TRUE(D.ShowTip());
    EXPECT_EQ(D.Caption(), QStringLiteral("Tip dne: 3/7"));
    // No message box came up, so none of the queries above reported a failure.
    EXPECT_TRUE(Boxes.Boxes.empty());
}

TEST_F(DayTipServer, BeforeTheCountIsKnownPreviousAsksForTipZeroAndGetsTheLast)
{
    TDialogDayTip D(nullptr, Tip, Max, AfterStart);
    // Max is still 0, so there is no last number to wrap to. The press asks for 1 - 1 = 0, and the
    // reply supplies both the tip's real number, 7, and the count.
    Tip = 1;
    D.ZpImBtnPrev->Press();
    EXPECT_EQ(Tip, 7);
    EXPECT_EQ(Max, 7);
    EXPECT_EQ(D.ZpPanelName->Caption(), QStringLiteral("<font size=5>Hlášení pro podporu"));
}

TEST_F(DayTipServer, TipsComeInTheProgramsLanguageAndInCzechForOneWithout)
{
    // The demo has no German tips, so "de" must give the Czech title.
    const struct
    {
        const char *Lang;
        const char *Title;
    } Cases[] = {{"en", "Zephro settings"}, {"de", "Nastavení Zephra"}, {"cs", "Nastavení Zephra"}};
    for (const auto &C : Cases) {
        LngZephroCode = QString::fromLatin1(C.Lang);
        // Back to a fresh start for each language; otherwise the second pass would go on from tip
        // 1 to tip 2.
        Tip = 0;
        Max = 0;
        TDialogDayTip D(nullptr, Tip, Max, AfterStart);
        ASSERT_TRUE(D.ShowTip()) << C.Lang;
        EXPECT_EQ(D.ZpPanelName->Caption(), QStringLiteral("<font size=5>") + QString::fromUtf8(C.Title)) << C.Lang;
        EXPECT_EQ(D.Caption(), QStringLiteral("Tip dne: 1/7")) << C.Lang;
    }
}

TEST_F(DayTipServer, TheAfterStartBoxFollowsAndSetsTheChoice)
{
    AfterStart = false;
    TDialogDayTip D(nullptr, Tip, Max, AfterStart);
    ASSERT_TRUE(D.ShowTip());
    EXPECT_FALSE(D.ZpCheckBoxDayTip->Checked());
    D.ZpCheckBoxDayTip->SetCheckedPlain(true);
    // The handler is called directly, so the check does not depend on whether SetCheckedPlain
    // raises the change itself. It carries the box's state into AfterStart.
    D.ZpCheckBoxDayTipChange(D.ZpCheckBoxDayTip);
    EXPECT_TRUE(AfterStart);
}

TEST_F(DayTipServer, AFailedQueryIsReportedAndLeavesTheNumber)
{
    // Without its grants the query is refused. ExecSql returns the error text, so an empty string
    // means that the statement went through.
    ASSERT_EQ(ExecSql(Db(), QStringLiteral("DELETE FROM query_grants WHERE query_name = 'Zephro_DayTip2'")), QString());
    TDialogDayTip D(nullptr, Tip, Max, AfterStart);
    Tip = 3;
    // A known count is set beforehand, so that its drop to 0 after the failure can be seen.
    Max = 7;
    // Unlike ShowTip, this asks for the current number without moving on, so Tip still holds 3
    // after the failure.
    EXPECT_FALSE(D.ShowTipOnly());
    EXPECT_EQ(Boxes.Boxes.size(), 1u) << "the failure is shown";
    EXPECT_EQ(Tip, 3);
    EXPECT_EQ(Max, 0);
    // With no record, both numbers in the caption are blank and the title is left with its font
    // prefix alone.
    EXPECT_EQ(D.Caption(), QStringLiteral("Tip dne: /"));
    EXPECT_EQ(D.ZpPanelName->Caption(), QStringLiteral("<font size=5>"));
    // Grants the query again, to every user, because the server is shared with the other tests.
    // The checks above are non-fatal, so this line is reached even when one of them fails.
    ASSERT_EQ(ExecSql(Db(), QStringLiteral("INSERT INTO query_grants (query_name, user_id) SELECT 'Zephro_DayTip2', "
                                           "id FROM users")),
              QString());
}

} // namespace
