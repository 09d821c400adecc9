// The batch-job dialog: runs of rows through the job's events, the log and its summary, errors and
// the error limit, pause and resume, the fields and their throttled refresh on the manual clock,
// closing and quitting while the loop runs, and the form's layout.
#include "DialogPartsTestSupport.h"
#include "VisualTestCore.h"

#include "fixtures/MsgBoxResponder.h"
#include "package/visual/ZpDlgProgress.h"
#include "package/visual/ZpMsgDlg.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

using namespace DialogPartsTest;

namespace {

// The wall clock stands still at this time, so every log stamp is known in advance. Durations come
// from the separate manual clock, and advancing that one does not move the stamps.
const TDateTime cStartTime = EncodeDateTime(2026, 9, 1, 8, 30, 5, 0);

// Runs Step on every turn of the event loop (the modal loops and the dialog's own message pump
// included) until it answers true.
class TLoopDriver
{
public:
    // Step may run before the dialog exists or after it has gone, so it has to test P.Dlg() first.
    // It usually captures locals by reference: declare the driver after them, so that it is
    // destroyed before they are.
    explicit TLoopDriver(std::function<bool()> Step) : FStep(std::move(Step))
    {
        // A zero interval fires on each turn of whichever event loop is running, which is how a
        // step gets its chance inside a modal loop that blocks the test itself.
        FTimer.setInterval(0);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            // False means "not yet" and brings another call on the next turn. True stops the timer
            // for good, so a step that presses a final button acts only once.
            if (FStep())
                FTimer.stop();
        });
        FTimer.start();
    }

private:
    std::function<bool()> FStep;
    QTimer FTimer;
};

class ZpDlgProgressTest : public ::testing::Test
{
protected:
    // Runs after the members below have been constructed, so the dialog parts, the clock and the
    // pinned time are in place when the core is made afresh.
    void SetUp() override { VisualTest::PinFontAndFreshCore(); }

    // "<time> - Text" as the log writes it at the pinned time.
    static QString At(const QString &Text) { return TimeToStr(cStartTime) + QStringLiteral(" - ") + Text; }

    // The dialog's run has ended (summary written, only "Zavřít" left).
    static bool Finished(TZpDlgProgress &P)
    {
        // A paused dialog is also not working and also has "Zavřít" enabled. What tells the two
        // apart is "Pokračovat", which is enabled only in the pause.
        TDialogProgress *D = P.Dlg();
        return D && !D->Working() && D->ZpImBtnOK()->Control()->Enabled() &&
               !D->ZpImBtnPokracovat()->Control()->Enabled();
    }

    // An entry with a line break in it takes several elements: an exception's message, for
    // example, follows its stamped line as an element without a stamp.
    static QStringList Lines(const QString &Log) { return Log.split(QStringLiteral("\r\n")); }

    DialogPartsScope Parts;
    TManualClock Clock;
    // Holds a reference to Clock, so Clock must be declared before it and is destroyed after it.
    TClockGuard ClockGuard{Clock};
    TNowOverride NowGuard{cStartTime};
};

// The plain path through the events: OnStart, OnRowCount, then OnGetData and OnNext for each row,
// and OnEnd. With no error and auto close on, nobody has to press a button.
TEST_F(ZpDlgProgressTest, CleanRunClosesItselfWithOkAndLogsFourLines)
{
    TZpDlgProgress P;
    int Starts = 0, GetData = 0, Next = 0, Ends = 0;
    std::vector<TObject *> Senders;
    QString LogAtEnd;
    P.OnStart = [&](TObject *S) {
        ++Starts;
        Senders.push_back(S);
    };
    P.OnRowCount = [&](TObject *S, int &Count) {
        Senders.push_back(S);
        // The count arrives as zero and the handler fills it in; left alone, it means that there
        // are no rows.
        EXPECT_EQ(Count, 0);
        Count = 3;
    };
    P.OnGetData = [&](TObject *) { ++GetData; };
    P.OnNext = [&](TObject *S) {
        ++Next;
        Senders.push_back(S);
        // Row numbers start at 1, so the current row equals the number of OnNext calls including
        // this one.
        EXPECT_EQ(P.GetAkt(), Next);
        EXPECT_EQ(P.GetCount(), 3);
    };
    P.OnEnd = [&](TObject *S) {
        ++Ends;
        Senders.push_back(S);
        // OnEnd is the last chance to read the log and the dialog's fields; once Execute has
        // returned, the log is empty and the dialog is gone.
        LogAtEnd = P.GetSatusLog();
    };

    EXPECT_TRUE(P.Execute());
    EXPECT_EQ(Starts, 1);
    EXPECT_EQ(GetData, 3);
    EXPECT_EQ(Next, 3);
    EXPECT_EQ(Ends, 1);
    for (TObject *S : Senders)
        EXPECT_EQ(S, &P);
    EXPECT_EQ(Lines(LogAtEnd), (QStringList{At(QStringLiteral("Start...")),
                                            At(QString::fromUtf16(u"Bylo zpracováno 3 řádků")),
                                            At(QString::fromUtf16(u"Vše proběhlo v pořádku")), At(QStringLiteral("Konec"))}));
    // The end of a run also clears the pause flag, the current row and the count, so the same
    // component can be run again.
    EXPECT_EQ(P.Dlg(), nullptr);
    EXPECT_EQ(P.GetSatusLog(), QString());
    EXPECT_FALSE(P.GetPrerus());
    EXPECT_EQ(P.GetAkt(), 0);
    EXPECT_EQ(P.GetCount(), 0);
}

TEST_F(ZpDlgProgressTest, EndOfDataCountsTheRowsProcessedAndTheFieldsShowTheLastRow)
{
    TZpDlgProgress P;
    int Next = 0;
    QString LogAtEnd, Hotovo;
    P.OnRowCount = [](TObject *, int &Count) { Count = 10; };
    P.OnEOF = [&](TObject *, bool &IsEOF) {
        EXPECT_FALSE(IsEOF);
        // Asked before the row is processed: at row 5 it answers true, so OnNext has run for rows
        // 1 to 4 and the summary says 4, although 10 rows were announced.
        IsEOF = P.GetAkt() == 5;
    };
    P.OnNext = [&](TObject *) { ++Next; };
    P.OnEnd = [&](TObject *) {
        LogAtEnd = P.GetSatusLog();
        Hotovo = P.Dlg()->ZpEditHotovo()->GetTextValue();
    };
    EXPECT_TRUE(P.Execute());
    EXPECT_EQ(Next, 4);
    // value() gives an empty string when the log is too short, so a missing line fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(Lines(LogAtEnd).value(1), At(QString::fromUtf16(u"Bylo zpracováno 4 řádků")));
    EXPECT_EQ(Hotovo, QStringLiteral("4"));
}

// OnRowCount is left unset, so the count stays at zero and no row is processed in either pass.
TEST_F(ZpDlgProgressTest, NoRowsClosesAtOnceOnlyWithAutoClose)
{
    for (bool AutoClose : {true, false}) {
        TZpDlgProgress P;
        P.SetAutoClose(AutoClose);
        int Next = 0;
        bool OnlyPrerusit = false;
        P.OnNext = [&](TObject *) { ++Next; };
        // Without auto close the dialog waits: the test looks at its buttons and closes it.
        std::optional<TLoopDriver> Closer;
        if (!AutoClose)
            Closer.emplace([&] {
            TDialogProgress *D = P.Dlg();
            // An entry in the status tree shows that the run has got as far as writing its log;
            // before that the buttons would be checked too early. The modal result is tested so
            // that a dialog already closing is left alone.
            if (!D || D->ModalResult() != mrNone || D->ZpTreeViewStatus()->GetFirstNode() == nullptr)
                return false;
            OnlyPrerusit = D->ZpImBtnPrerusit()->Control()->Enabled() && !D->ZpImBtnOK()->Control()->Enabled() &&
                           !D->ZpImBtnPokracovat()->Control()->Enabled();
            D->Close();
            return true;
        });
        // The result tells how the dialog ended: true when it closed itself, false when the driver
        // closed it by hand.
        EXPECT_EQ(P.Execute(), AutoClose) << AutoClose;
        EXPECT_EQ(Next, 0);
        if (!AutoClose) {
            EXPECT_TRUE(OnlyPrerusit);
        }
    }
}

// Unlike an exception thrown by a row, which becomes a log entry, one from OnRowCount leaves the
// run and goes to the application's handler. The rows are never started and the dialog stays open
// until it is closed.
TEST_F(ZpDlgProgressTest, AFailingRowCountReachesTheApplicationsHandlerAndTheDialogWaits)
{
    TZpDlgProgress P;
    QString Reported;
    Application->OnException = [&](TObject *, const Exception &E) { Reported = E.Message; };
    P.OnRowCount = [](TObject *, int &) { throw Exception(QStringLiteral("Dotaz selhal")); };
    int Next = 0;
    P.OnNext = [&](TObject *) { ++Next; };
    bool OnlyPrerusit = false;
    TLoopDriver User([&] {
        TDialogProgress *D = P.Dlg();
        // Waits for the report, so that the dialog is not closed before the exception has reached
        // the handler.
        if (!D || Reported.isEmpty())
            return false;
        OnlyPrerusit = D->ZpImBtnPrerusit()->Control()->Enabled() && !D->ZpImBtnOK()->Control()->Enabled();
        D->Close();
        return true;
    });
    EXPECT_FALSE(P.Execute());
    // The handler belongs to the shared Application and captures the local Reported, so it must be
    // removed before this test returns.
    Application->OnException = nullptr;
    EXPECT_EQ(Reported, QStringLiteral("Dotaz selhal"));
    EXPECT_TRUE(OnlyPrerusit);
    EXPECT_EQ(Next, 0);
}

TEST_F(ZpDlgProgressTest, TheErrorLimitPausesOnceTellsTheUserOnceAndTheRunNeverClosesItself)
{
    struct Case
    {
        // Zero switches the limit off: twelve errors then bring neither a pause nor a message box.
        int MaxError;
        bool Pauses;
    } Cases[] = {{10, true}, {0, false}};
    // Answers the message boxes, which would otherwise wait for a user, and records them. It
    // serves both cases, hence the clearing of Boxes at the start of each.
    TMsgBoxResponder Answers;
    for (const Case &C : Cases) {
        Answers.Boxes.clear();
        TZpDlgProgress P;
        P.SetMaxError(C.MaxError);
        int Errors = 0, Rows = 0;
        bool PausedAtTen = false;
        P.OnRowCount = [](TObject *, int &Count) { Count = 12; };
        P.OnError = [&](TObject *) { ++Errors; };
        P.OnNext = [&](TObject *) {
            ++Rows;
            P.AddError(QStringLiteral("Řádek %1 nelze uložit").arg(Rows));
            // Read straight after the tenth AddError, still inside the row: the pause flag is set
            // by that call and not when the row ends. Twelve rows leave two more errors after the
            // resume to show that the limit does not act again.
            if (Rows == 10)
                PausedAtTen = P.GetPrerus();
        };
        bool Resumed = false;
        TLoopDriver User([&] {
            TDialogProgress *D = P.Dlg();
            if (!D || D->Working())
                return false;
            if (D->Prerus() && !Resumed) {
                // Set before the press, so that a later turn of the event loop cannot press
                // "Pokračovat" a second time.
                Resumed = true;
                D->ZpImBtnPokracovat()->Press();
                return false;
            }
            // Auto close is on by default, yet a run with errors waits here for "Zavřít", so the
            // driver has to press it.
            if (Finished(P)) {
                D->ZpImBtnOK()->Press();
                return true;
            }
            return false;
        });
        EXPECT_TRUE(P.Execute()) << "closed by \"Zavřít\"";
        EXPECT_EQ(Rows, 12);
        EXPECT_EQ(Errors, 12);
        EXPECT_EQ(P.CntError(), 12);
        EXPECT_EQ(PausedAtTen, C.Pauses);
        EXPECT_EQ(Resumed, C.Pauses);
        // One box for the whole run, although errors 11 and 12 are also at or past the limit.
        ASSERT_EQ(Answers.Boxes.size(), C.Pauses ? 1u : 0u) << C.MaxError;
        if (C.Pauses) {
            const TMsgBoxResponder::TBox &B = Answers.Boxes[0];
            EXPECT_EQ(B.Caption, QStringLiteral("Chyba!"));
            EXPECT_EQ(B.Text, QString::fromUtf16(u"Při zpracování dat nastalo příliš mnoho chyb!\r\n\r\n"
                                                 u"Pokud chcete v práci pokračovat, zmáčkněte tlačítko \"Pokračovat\"."));
            EXPECT_EQ(B.Type, mtError);
            EXPECT_EQ(B.Buttons, TMsgDlgButtons{mbOK});
            EXPECT_EQ(B.Default, mbOK);
            EXPECT_EQ(B.Escape, mbCancel);
        }
    }
}

TEST_F(ZpDlgProgressTest, ErrorsWarningsAndInformationInTheLogAndTheCounters)
{
    TZpDlgProgress P;
    QStringList Log;
    QString ErrorField, WarningField;
    P.OnRowCount = [](TObject *, int &Count) { Count = 3; };
    P.OnNext = [&](TObject *) {
        switch (P.GetAkt()) {
        case 1: P.AddInfo(QStringLiteral("Soubor otevřen")); break;
        case 2: P.AddWarning(QStringLiteral("Chybí e-mail")); break;
        // The run catches this, counts it as one error and logs its message. The row does not
        // count as processed, so the summary names 2 rows and not 3.
        case 3: throw Exception(QStringLiteral("Disk je plný"));
        }
    };
    P.OnEnd = [&](TObject *) {
        Log = Lines(P.GetSatusLog());
        ErrorField = P.Dlg()->ZpEditError()->GetTextValue();
        WarningField = P.Dlg()->ZpEditWarning()->GetTextValue();
    };
    TLoopDriver User([&] {
        // The error and the warning keep the dialog open after the summary, so the test has to
        // close it.
        if (!Finished(P))
            return false;
        P.Dlg()->ZpImBtnOK()->Press();
        return true;
    });
    EXPECT_TRUE(P.Execute());
    EXPECT_EQ(P.CntError(), 1);
    EXPECT_EQ(P.CntWarning(), 1);
    EXPECT_EQ(ErrorField, QStringLiteral("1"));
    EXPECT_EQ(WarningField, QStringLiteral("1"));
    // The summary comes in a fixed order: rows, errors, warnings, end. The sentence saying that
    // all went well is missing because something was reported.
    EXPECT_EQ(Log, (QStringList{
                       At(QStringLiteral("Start...")),
                       QStringLiteral("[Informace]") + At(QString::fromUtf16(u"Soubor otevřen")),
                       QString::fromUtf16(u"[Varování]") + At(QString::fromUtf16(u"Chybí e-mail")),
                       QStringLiteral("[Chyba]") + At(QString::fromUtf16(u"Při zpracování dat došlo k vyjímce!")),
                       QString::fromUtf16(u"Disk je plný"),
                       At(QString::fromUtf16(u"Bylo zpracováno 2 řádků")),
                       QStringLiteral("[Chyba]") + At(QString::fromUtf16(u"Při zpracování dat došlo k 1 chybám!")),
                       QString::fromUtf16(u"[Varování]") + At(QString::fromUtf16(u"Při zpracování dat došlo k 1 varováním!")),
                       At(QStringLiteral("Konec")),
                   }));
    // Counters outside a run: no log, no dialog, counted all the same; Execute resets them.
    P.AddError(QStringLiteral("x"));
    // One error is left from the run that has ended, and this call adds the second.
    EXPECT_EQ(P.CntError(), 2);
    P.OnNext = nullptr;
    P.OnEnd = nullptr;
    P.OnRowCount = [](TObject *, int &Count) { Count = 1; };
    // The driver stopped after its press, so this run must close itself. It does, because the
    // counters start again at zero and nothing is reported.
    EXPECT_TRUE(P.Execute());
    EXPECT_EQ(P.CntError(), 0);
    EXPECT_EQ(P.CntWarning(), 0);
}

// The event fires when the row number is a multiple of the setting. Zero turns it off and one
// makes it fire for each row.
TEST_F(ZpDlgProgressTest, EveryXRowFiresAtItsMultiples)
{
    struct Case
    {
        int EveryX;
        std::vector<int> Rows;
    } Cases[] = {{10, {10, 20, 30}}, {0, {}}, {1, {1, 2, 3, 4, 5}}};
    for (const Case &C : Cases) {
        TZpDlgProgress P;
        P.SetEventEveryXRow(C.EveryX);
        // 35 is deliberately no multiple of 10: the last call is for row 30, and the end of the
        // run adds none.
        const int Count = C.EveryX == 1 ? 5 : 35;
        std::vector<int> Fired;
        P.OnRowCount = [&](TObject *, int &N) { N = Count; };
        P.OnEveryXRow = [&](TObject *) { Fired.push_back(P.GetAkt()); };
        EXPECT_TRUE(P.Execute());
        EXPECT_EQ(Fired, C.Rows) << C.EveryX;
    }
}

// A pause keeps the run's position: row 3 is finished, the loop stops, and "Pokračovat" goes on
// with row 4, so no row is repeated or skipped.
TEST_F(ZpDlgProgressTest, PauseAndResumeGoOnWithTheNextRow)
{
    TZpDlgProgress P;
    std::vector<int> Seen;
    QStringList Log;
    QString CaptionWhilePaused;
    P.OnRowCount = [](TObject *, int &Count) { Count = 6; };
    P.OnNext = [&](TObject *) {
        Seen.push_back(P.GetAkt());
        if (P.GetAkt() == 3) {
            // Escape presses "Přerušit": the loop stops once this row is done.
            P.Dlg()->ZpImBtnPrerusit()->Press();
        }
    };
    P.OnEnd = [&](TObject *) { Log = Lines(P.GetSatusLog()); };
    bool Resumed = false;
    TLoopDriver User([&] {
        TDialogProgress *D = P.Dlg();
        // The flag alone is not enough, since it is already set while row 3 is still being
        // processed; the loop must have stopped too.
        if (!D || D->Working() || !D->Prerus())
            return false;
        EXPECT_EQ(Seen, (std::vector<int>{1, 2, 3}));
        EXPECT_TRUE(D->ZpImBtnOK()->Control()->Enabled());
        EXPECT_TRUE(D->ZpImBtnPokracovat()->Control()->Enabled());
        EXPECT_FALSE(D->ZpImBtnPrerusit()->Control()->Enabled());
        // The clock never moves in this test, so the usual throttling would still show row 1.
        // Stopping refreshes the fields regardless.
        EXPECT_EQ(D->ZpEditHotovo()->GetTextValue(), QStringLiteral("3")) << "the fields show the row paused at";
        CaptionWhilePaused = D->ZpGroupBox()->Caption();
        Resumed = true;
        D->ZpImBtnPokracovat()->Press();
        return true;
    });
    EXPECT_TRUE(P.Execute());
    EXPECT_TRUE(Resumed);
    EXPECT_EQ(Seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(CaptionWhilePaused, QString::fromUtf16(u"Zpracování dat pozastaveno!"));
    // Pause and resume each leave a line in the log, and the summary counts the rows of both
    // stretches together.
    EXPECT_EQ(Log, (QStringList{At(QStringLiteral("Start...")), At(QString::fromUtf16(u"Zpracování dat bylo přerušeno!")),
                                At(QString::fromUtf16(u"Pokračování ve zpracovanání dat...")),
                                At(QString::fromUtf16(u"Bylo zpracováno 6 řádků")),
                                At(QString::fromUtf16(u"Vše proběhlo v pořádku")), At(QStringLiteral("Konec"))}));
}

TEST_F(ZpDlgProgressTest, TimesAndFieldsOnTheManualClockRefreshAtMostEveryFortyMilliseconds)
{
    TZpDlgProgress P;
    std::vector<QString> Hotovo;
    QString Trvani, Dokonceni, Text, Celkem;
    int TextAsks = 0;
    P.OnRowCount = [](TObject *, int &Count) { Count = 10; };
    P.OnGetProgressText = [&](TObject *, QString &T) {
        ++TextAsks;
        // The text arrives preset to the placeholder that the label shows before a run; the
        // handler replaces it.
        EXPECT_EQ(T, QStringLiteral("..."));
        T = QStringLiteral("Student %1").arg(P.GetAkt());
    };
    P.OnNext = [&](TObject *) {
        TDialogProgress *D = P.Dlg();
        // Read on entry, before this handler moves the clock. Row 5 therefore still finds 3, and
        // rows 6 to 10 find 5, because the clock stands still from then on.
        Hotovo.push_back(D->ZpEditHotovo()->GetTextValue());
        // Moves the clock by exactly one refresh interval, so the next row is the first that may
        // refresh the fields again.
        if (P.GetAkt() == 2)
            Clock.Advance(TDialogProgress::cRefreshMs);
        if (P.GetAkt() == 5) {
            // Half of the rows in a minute.
            Clock.Advance(60000 - TDialogProgress::cRefreshMs);
            // With the 40 ms from row 2 the clock now stands at 60,000 ms. Setting the current row
            // to the same number refreshes the fields within the handler, so they can be read at
            // exactly one minute.
            P.SetAkt(5);
            Trvani = D->ZpEditCasTrvani()->GetTextValue();
            Dokonceni = D->ZpEditCasDokonceni()->GetTextValue();
            Text = D->ZpLabelProgress()->Caption();
            Celkem = D->ZpEditCelkem()->GetTextValue();
        }
    };
    QString HotovoAtEnd;
    P.OnEnd = [&](TObject *) { HotovoAtEnd = P.Dlg()->ZpEditHotovo()->GetTextValue(); };
    EXPECT_TRUE(P.Execute());
    // Row 1 shows at once; rows 2 .. 3 wait for the clock; row 3 comes 40 ms after row 1.
    EXPECT_EQ(Hotovo, (std::vector<QString>{"1", "1", "3", "3", "3", "5", "5", "5", "5", "5"}));
    // The final refresh ignores the interval; otherwise the field would still say 5.
    EXPECT_EQ(HotovoAtEnd, QStringLiteral("10")) << "the fields are exact when the loop ends";
    EXPECT_EQ(Trvani, QStringLiteral("00:01:00"));
    // 60 s × 10 ÷ (5 + 1) = 100 s, which is 00:01:40.
    EXPECT_EQ(Dokonceni, QStringLiteral("00:01:40")) << "elapsed × total ÷ (done + 1)";
    EXPECT_EQ(Text, QStringLiteral("Student 5"));
    EXPECT_EQ(Celkem, QStringLiteral("10"));
    EXPECT_EQ(TextAsks, 4) << "rows 1, 3 and 5, and the end";
}

// Closing while a row is being processed is only a request. The dialog must outlive the handler
// that is still using it, so the loop finishes the row, OnEnd is called, and only then does the
// dialog go.
TEST_F(ZpDlgProgressTest, ACloseMeanwhileWaitsUntilTheLoopHasReturned)
{
    TZpDlgProgress P;
    std::vector<int> Seen;
    int Ends = 0;
    bool AliveAfterClose = false;
    QStringList Log;
    P.OnRowCount = [](TObject *, int &Count) { Count = 100; };
    P.OnNext = [&](TObject *) {
        Seen.push_back(P.GetAkt());
        if (P.GetAkt() == 3) {
            TDialogProgress *D = P.Dlg();
            D->Close();
            // Gives the close request every chance to take effect early; the next line checks that
            // the same dialog is still there, still visible, and that OnEnd has not been called.
            Application->ProcessMessages();
            AliveAfterClose = P.Dlg() == D && D->Visible() && Ends == 0;
        }
    };
    P.OnEnd = [&](TObject *) {
        ++Ends;
        Log = Lines(P.GetSatusLog());
    };
    EXPECT_FALSE(P.Execute());
    EXPECT_TRUE(AliveAfterClose);
    EXPECT_EQ(Seen, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ends, 1);
    // The interruption is the last entry: the closing "Konec" of a completed run does not follow
    // it.
    EXPECT_EQ(Log.value(Log.size() - 1), At(QString::fromUtf16(u"Zpracování dat bylo přerušeno!")));
}

TEST_F(ZpDlgProgressTest, OnlyOneRunAtATime)
{
    TZpDlgProgress P;
    bool Refused = false;
    P.OnRowCount = [](TObject *, int &Count) { Count = 1; };
    P.OnNext = [&](TObject *) {
        // Caught within the handler. An exception that left it would be logged as the row's error,
        // and the outer run would then wait for a button instead of closing itself.
        try {
            P.Execute();
        } catch (const EZpDlgProgress &) {
            Refused = true;
        }
    };
    // The refused call leaves the outer run untouched, so it still ends well.
    EXPECT_TRUE(P.Execute());
    EXPECT_TRUE(Refused);
}

TEST_F(ZpDlgProgressTest, PropertiesReachTheDialogWhileItRuns)
{
    TZpDlgProgress P;
    EXPECT_TRUE(P.AutoClose());
    EXPECT_EQ(P.MaxError(), 10);
    EXPECT_EQ(P.EventEveryXRow(), 10);
    EXPECT_FALSE(P.SelectedRow());
    EXPECT_EQ(P.UserParams()->Count(), 0);
    EXPECT_EQ(P.Title(), QString());
    TStringList Params;
    Params.Add(QStringLiteral("ROK=2026"));
    P.SetUserParam(&Params);
    // Added to the source after the hand-over, to show that the component's own list does not grow
    // with it.
    Params.Add(QStringLiteral("x"));
    EXPECT_EQ(P.UserParams()->Count(), 1) << "the list is copied";
    EXPECT_EQ(P.UserParams()->Values(QStringLiteral("ROK")), QStringLiteral("2026"));

    // Another component named as the dialog: the dialog takes the next free name.
    TComponent Other(&P);
    // Names must be unique within an owner, and this component already holds the dialog's usual
    // name under P.
    Other.SetName(QStringLiteral("DialogProgress"));
    QString Name, Caption1, Caption2;
    bool BoxAfterSet = true, AutoAfterClick = true;
    P.OnRowCount = [](TObject *, int &Count) { Count = 2; };
    P.OnNext = [&](TObject *) {
        TDialogProgress *D = P.Dlg();
        // The checks are made once, on the first row; the second has nothing to do.
        if (P.GetAkt() != 1)
            return;
        Name = D->Name();
        Caption1 = D->Caption();
        P.SetTitle(QStringLiteral("Export studentů"));
        Caption2 = D->Caption();
        // The two directions are tested in turn: the property clears the box, then ticking the box
        // sets the property.
        P.SetAutoClose(false);
        BoxAfterSet = D->ZpCheckBoxAutoClose()->GetChecked();
        D->ZpCheckBoxAutoClose()->SetChecked(true);
        AutoAfterClick = P.AutoClose();
    };
    // No driver closes this dialog. The run ends by itself only because the ticked box has
    // switched auto close on again.
    EXPECT_TRUE(P.Execute());
    EXPECT_EQ(Name, QStringLiteral("DialogProgress_1"));
    EXPECT_EQ(Caption1, QString::fromUtf16(u"Zpracování dat"));
    EXPECT_EQ(Caption2, QString::fromUtf16(u"Export studentů"));
    EXPECT_FALSE(BoxAfterSet);
    EXPECT_TRUE(AutoAfterClick);
}

TEST_F(ZpDlgProgressTest, FormLayoutAtBothDPIs)
{
    for (int DPI : {96, 144}) {
        // Must come before the form is made, since the form is scaled as it is created.
        Screen->OverridePixelsPerInch(DPI);
        // Scales a 96 DPI measure and rounds halves up: at 144 DPI, 375 gives (54000 + 48) / 96 =
        // 563, while at 96 DPI values stay as they are.
        auto Px = [DPI](int V) { return (V * DPI + 48) / 96; };
        TZpDlgProgress P;
        // Made directly, without Execute, so the checks see the state before any run. P is
        // declared first and so outlives the form that refers to it.
        std::unique_ptr<TDialogProgress> D(NewForm<TDialogProgress>(nullptr, &P));
        EXPECT_EQ(D->Name(), QStringLiteral("DialogProgress"));
        EXPECT_EQ(D->Caption(), QString::fromUtf16(u"Zpracování dat"));
        EXPECT_EQ(D->ClientWidth(), Px(562));
        EXPECT_EQ(D->ClientHeight(), Px(395));
        EXPECT_EQ(D->Constraints()->MinWidth(), Px(375));
        EXPECT_EQ(D->Constraints()->MinHeight(), Px(185));
        EXPECT_EQ(D->TranslateType(), trBasic);
        EXPECT_EQ(D->BorderIcons(), TBorderIcons{biSystemMenu});
        EXPECT_EQ(D->ZpPanelButtons()->Height(), Px(30));

        struct ButtonCase
        {
            // Widths are given at 96 DPI and scaled in the loop. Before a run only "Zavřít" is
            // enabled; it is the default button, while Escape belongs to "Přerušit".
            IZpDlgButton *B;
            QString Caption;
            int Image, Width;
            bool Enabled, Default, Cancel;
        } Buttons[] = {
            {D->ZpImBtnOK(), QString::fromUtf16(u"&Zavřít"), 2, 75, true, true, false},
            {D->ZpImBtnPrerusit(), QString::fromUtf16(u"&Přerušit"), 156, 90, false, false, true},
            {D->ZpImBtnPokracovat(), QString::fromUtf16(u"&Pokračovat"), 132, 90, false, false, false},
        };
        for (const ButtonCase &C : Buttons) {
            EXPECT_EQ(C.B->Caption(), C.Caption);
            EXPECT_EQ(C.B->ImageIndex(), C.Image);
            EXPECT_EQ(C.B->Control()->Width(), Px(C.Width));
            EXPECT_EQ(C.B->Control()->Enabled(), C.Enabled) << C.Caption.toStdString();
            EXPECT_EQ(C.B->Default(), C.Default);
            EXPECT_EQ(C.B->Cancel(), C.Cancel);
        }
        EXPECT_EQ(D->ZpImBtnPokracovat()->Control()->Left(), Px(90));
        // The button ends exactly at the panel's right edge.
        EXPECT_EQ(D->ZpImBtnOK()->Control()->Left() + Px(75), D->ZpPanelButtons()->ClientWidth());

        TControl *Check = D->ZpCheckBoxAutoClose()->Control();
        EXPECT_EQ(D->ZpCheckBoxAutoClose()->Caption1(), QString::fromUtf16(u" zavři po dokončení "));
        EXPECT_EQ(Check->Left(), std::min(Px(432), D->ClientWidth() - Px(4) - Check->Width()))
            << "at 432 px unless its caption would pass the form's edge";
        // Keeps the check above meaningful: a caption that grew far too wide would satisfy the
        // minimum as well, but would push the box past this limit.
        EXPECT_GT(Check->Left(), Px(380));
        EXPECT_EQ(Check->Top(), Px(3));
        EXPECT_TRUE(D->ZpCheckBoxAutoClose()->GetChecked());
        EXPECT_EQ(Check->Parent(), D.get());

        EXPECT_EQ(D->ZpGroupBox()->Caption(), QString::fromUtf16(u"Průběh"));
        TControl *Label = D->ZpLabelProgress()->Control();
        TControl *Bar = D->ProgressBarProgress()->Control();
        EXPECT_EQ(Label->Left(), Px(8));
        EXPECT_EQ(Label->Top(), Px(20));
        EXPECT_EQ(Label->Width(), D->ZpGroupBox()->Control()->Width() - 2 * Px(8));
        EXPECT_EQ(D->ZpLabelProgress()->Caption(), QStringLiteral("..."));
        EXPECT_EQ(Bar->Top(), Label->Top() + Label->Height() + Px(3));
        EXPECT_EQ(Bar->Width(), Label->Width());
        EXPECT_EQ(Bar->Height(), Px(18));

        struct EditCase
        {
            IZpDlgEdit *E;
            QString Caption;
            // An empty caption stands for a field without a label, and its label width is then not
            // checked.
            int LabelWidth, Width;
        } Edits[] = {
            {D->ZpEditHotovo(), QStringLiteral("hotovo"), 95, 135},
            {D->ZpEditCelkem(), QString(), 0, 40},
            {D->ZpEditError(), QStringLiteral("# chyb / varování"), 95, 135},
            {D->ZpEditWarning(), QString(), 0, 40},
            {D->ZpEditCasDokonceni(), QString::fromUtf16(u"Čas dokončení"), 90, 170},
            {D->ZpEditCasTrvani(), QString::fromUtf16(u"Čas trvání"), 80, 160},
        };
        for (const EditCase &C : Edits) {
            // The interface does not offer the label and behaviour properties checked below, so
            // the test goes to the concrete class and stops if it is another one.
            auto *S = dynamic_cast<TStandInEdit *>(C.E);
            ASSERT_NE(S, nullptr);
            EXPECT_EQ(S->Caption(), C.Caption);
            EXPECT_EQ(S->LabelVisible(), !C.Caption.isEmpty());
            if (!C.Caption.isEmpty()) {
                EXPECT_EQ(S->LabelWidth(), Px(C.LabelWidth));
            }
            EXPECT_EQ(S->Width(), Px(C.Width));
            EXPECT_EQ(S->Height(), Px(21));
            EXPECT_TRUE(S->ReadOnly());
            EXPECT_FALSE(S->TabStop());
            EXPECT_FALSE(S->UseRecoloring());
        }
        // Built from the actual label and bar, since the label's height depends on the font.
        const int Row1 = Bar->Top() + Bar->Height() + Px(4);
        EXPECT_EQ(D->ZpEditHotovo()->Control()->Top(), Row1);
        // Each distance is scaled on its own and then added. At 144 DPI, 135 and 5 give 203 + 8 =
        // 211, while scaling their sum of 140 would give 210.
        EXPECT_EQ(D->ZpEditCelkem()->Control()->Left(), Label->Left() + Px(135) + Px(5));
        EXPECT_EQ(D->ZpEditError()->Control()->Top(), Row1 + Px(21) + Px(4));
        EXPECT_EQ(D->ZpEditCasDokonceni()->Control()->Top(), Row1);
        EXPECT_EQ(D->ZpEditCasTrvani()->Control()->Top(), Row1 + Px(21) + Px(4));
        // The two time fields differ in width, so what they share is the right edge, in line with
        // the label above.
        for (IZpDlgEdit *E : {D->ZpEditCasDokonceni(), D->ZpEditCasTrvani()})
            EXPECT_EQ(E->Control()->Left() + E->Control()->Width(), Label->Left() + Label->Width());
        EXPECT_EQ(D->ZpEditCasDokonceni()->Control()->Hint(), QString::fromUtf16(u"Předpokládaný čas dokončení"));
        EXPECT_EQ(D->ZpEditCasTrvani()->Control()->Hint(), QString::fromUtf16(u"Aktuální čas trvání"));

        auto *Tree = dynamic_cast<TStandInTreeView *>(D->ZpTreeViewStatus());
        ASSERT_NE(Tree, nullptr);
        EXPECT_TRUE(Tree->MultiSelect());
        EXPECT_FALSE(Tree->LabelVisible());
        EXPECT_FALSE(Tree->UseRecoloring());
        EXPECT_EQ(Tree->TranslateType(), trNone);
        EXPECT_GE(Tree->Top(), Px(90)) << "below the spacer band";
        auto Order = [](IZpDlgEdit *E) { return dynamic_cast<TWinControl *>(E->Control())->TabOrder(); };
        EXPECT_LT(Order(D->ZpEditHotovo()), Order(D->ZpEditCelkem()));
        EXPECT_LT(Order(D->ZpEditCasTrvani()), Order(D->ZpEditError()));
        EXPECT_LT(Order(D->ZpEditError()), Tree->TabOrder());
        // The warning field stands beside the error field but comes after the tree in the tab
        // order.
        EXPECT_LT(Tree->TabOrder(), Order(D->ZpEditWarning()));
        EXPECT_EQ(D->ZpEditWarning()->Control()->Hint(), QString());
    }
    // The override sits on the shared Screen, so it is taken back for the tests that follow.
    Screen->OverridePixelsPerInch(0);
}

// A quit asked for while the loop runs: the loop stops, the dialog closes and the request stays for
// the application's own loop. Ends the process: 0 when all of that held.
[[noreturn]] void RunJobAndQuitAtRowTwo()
{
    // Outside the fixture, so the font, the core and the dialog parts are set up here. The clocks
    // are left alone because no time is checked.
    VisualTest::PinFontAndFreshCore();
    DialogPartsScope Parts;
    TZpDlgProgress P;
    std::vector<int> Seen;
    int Ends = 0;
    P.OnRowCount = [](TObject *, int &Count) { Count = 50; };
    P.OnNext = [&](TObject *) {
        Seen.push_back(P.GetAkt());
        if (P.GetAkt() == 2)
            Application->Terminate();
    };
    P.OnEnd = [&](TObject *) { ++Ends; };
    const bool Result = P.Execute();
    // The request must still stand after Execute: a dialog that used it up would leave the
    // application's own loop running.
    const bool Ok = !Result && Seen == std::vector<int>{1, 2} && Ends == 1 && Application->Terminated();
    // Written to stderr because the death test matches its text there, and a failure then shows
    // which of the four values was wrong.
    std::fprintf(stderr, "result %d, rows %zu, ends %d, terminated %d\n", int(Result), Seen.size(), Ends,
                 int(Application->Terminated()));
    // Leaves at once, without destructors or exit handlers, so that nothing in a terminated
    // application's clean-up can change the exit code.
    std::_Exit(Ok ? 0 : 1);
}

// In a process of its own: the application stays terminated afterwards.
TEST(ZpDlgProgressQuit, AQuitRequestStopsTheLoopAndStaysQueued)
{
    // This style starts the test program again for the child instead of going on in a forked copy,
    // which matters when the parent may already have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunJobAndQuitAtRowTwo(), ::testing::ExitedWithCode(0), "result 0, rows 2, ends 1, terminated 1");
}

} // namespace
