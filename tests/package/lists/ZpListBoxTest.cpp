/*
 * Drives the list box as a user and a program would, with keys, mouse, wheel, window messages and
 * calls on Items, and checks rows, selection and scroll position. Make creates a list with the
 * given number of rows, captioned t0, t1 and so on. Tests that depend on time install a manual
 * clock before they make the list, and time then passes just by Advance. The last tests put the
 * rows through style changes, batched fills and random edits, after which texts, data and
 * selection must still belong to the same row.
 */
#include "ListsTestSupport.h"

#include "platform/Exceptions.h"
#include "platform/ListBoxWindow.h"
#include "platform/Threads.h"

#include <QGuiApplication>

#include <random>

namespace {

using namespace ListsTest;

class ZpListBoxTest : public TListTest
{
};

TEST_F(ZpListBoxTest, TypeAheadSearchesWithinTheTimeOut)
{
    // Declared before the guard, so the guard is destroyed first and the clock outlives its use.
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *L = Make<TZpListBox>(0);
    for (const char *S : {"alfa", "abc", "abd", "b", "Ábel"})
        L->Items()->Add(QString::fromUtf8(S));
    int Clicks = 0;
    L->OnClick = [&](TObject *) { ++Clicks; };
    L->SetFocus();
    PressKey(L, 'A', Qt::NoModifier, QStringLiteral("a"));
    EXPECT_EQ(L->ItemIndex(), 0);
    // One short of the limit, so b extends the filter to ab and the selection moves from alfa to
    // abc.
    Clock.Advance(499);
    PressKey(L, 'B', Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(L->Filter(), QStringLiteral("ab"));
    EXPECT_EQ(L->ItemIndex(), 1) << "the first row starting with ab";
    // At exactly 500 the old filter has expired: b starts a new one and finds row 3, not abd.
    Clock.Advance(500);
    PressKey(L, 'B', Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(L->Filter(), QStringLiteral("b"));
    EXPECT_EQ(L->ItemIndex(), 3);
    Clock.Advance(10);
    PressKey(L, 'A', Qt::NoModifier, QStringLiteral("á"));
    EXPECT_EQ(L->ItemIndex(), 3) << "accents count: nothing starts with bá";
    // Four keys but three clicks: the last key found no row, so nothing was selected and no event
    // raised.
    EXPECT_EQ(Clicks, 3);
}

TEST_F(ZpListBoxTest, BackspaceToAnEmptyFilterSelectsTheFirstRow)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *L = Make<TZpListBox>(0);
    for (const char *S : {"x", "y"})
        L->Items()->Add(QString::fromUtf8(S));
    int Clicks = 0;
    L->OnClick = [&](TObject *) { ++Clicks; };
    L->SetFocus();
    PressKey(L, 'Y', Qt::NoModifier, QStringLiteral("y"));
    ASSERT_EQ(L->ItemIndex(), 1);
    // Removing the single character leaves an empty filter, which selects row 0 and counts as a
    // click like any other move.
    PressKey(L, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_TRUE(L->Filter().isEmpty());
    EXPECT_EQ(L->ItemIndex(), 0);
    EXPECT_EQ(Clicks, 2);
}

TEST_F(ZpListBoxTest, CtrlCCopiesTheSelectedRows)
{
    auto *L = Make<TZpListBox>(5);
    L->SetFocus();
    // A marker: the empty clipboard afterwards proves that Ctrl+C did write, and did not simply do
    // nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    PressKey(L, 'C', Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString()) << "nothing selected, no current row";
    L->SetMultiSelect(true);
    L->SetSelected(1, true);
    L->SetSelected(3, true);
    // The copied rows are joined by line ends with none after the last, unlike Items()->Text().
    PressKey(L, 'C', Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("t1\r\nt3"));
    PressKey(L, 'A', Qt::ControlModifier);
    EXPECT_EQ(L->SelCount(), 5);
    // The clipboard is shared by the whole application, so it is emptied for the tests that
    // follow.
    QGuiApplication::clipboard()->clear();
}

TEST_F(ZpListBoxTest, BadIndexesRaiseAndChangeNothing)
{
    auto *L = Make<TZpListBox>(3);
    // A current row to lose: each bad call must leave it and the texts as they are.
    L->SetItemIndex(1);
    const struct
    {
        const char *What;
        std::function<void()> Call;
    } Cases[] = {
        {"text", [&] { (void)L->Items()->Strings(7); }},
        {"object", [&] { (void)L->Items()->Objects(7); }},
        {"selected", [&] { (void)L->Selected(7); }},
        {"replace", [&] { L->Items()->SetStrings(7, QStringLiteral("x")); }},
        {"delete", [&] { L->Items()->Delete(7); }},
    };
    for (const auto &C : Cases) {
        // Caught by hand and not with EXPECT_THROW, because the message with the index in it is
        // checked too.
        try {
            C.Call();
            ADD_FAILURE() << C.What << " raised nothing";
        } catch (const EListError &E) {
            EXPECT_EQ(E.Message, QStringLiteral("List index out of bounds (7)")) << C.What;
        }
        EXPECT_EQ(L->Items()->Text(), QStringLiteral("t0\r\nt1\r\nt2\r\n")) << C.What;
        EXPECT_EQ(L->ItemIndex(), 1) << C.What;
    }
}

TEST_F(ZpListBoxTest, CountBelongsToTheVirtualStyles)
{
    auto *L = Make<TZpListBox>(0);
    try {
        // A standard list counts its own rows, so setting the count raises an error that names the
        // control.
        L->SetCount(10);
        ADD_FAILURE() << "raised nothing";
    } catch (const Exception &E) {
        EXPECT_EQ(E.Message, QStringLiteral("Listbox (ListBox1) style must be virtual in order to set Count"));
    }
    L->SetStyle(lbVirtual);
    // A virtual list stores no texts; it asks for a row by index when it needs one, so 100000 rows
    // cost nothing to add.
    L->OnData = [](TWinControl *, int Index, QString &Data) { Data = QStringLiteral("row %1").arg(Index); };
    L->SetCount(100000);
    EXPECT_EQ(L->Count(), 100000);
    EXPECT_EQ(L->Items()->Strings(99999), QStringLiteral("row 99999"));
    // The virtual rows' text is handed back whole, whatever its length.
    QString Text;
    // The text goes back through a pointer to a QString in the last parameter, and the result is
    // its length: "row 42" has 6 characters.
    EXPECT_EQ(L->Perform(LB_GETTEXT, 42, LPARAM(&Text)), 6);
    EXPECT_EQ(Text, QStringLiteral("row 42"));
    // The rows end at 99999, so this index is one too far.
    EXPECT_EQ(L->Perform(LB_GETTEXTLEN, 100000, 0), LB_ERR);
}

TEST_F(ZpListBoxTest, ClicksSelectAndARightClickBelowTheRowsKeepsTheCurrentRow)
{
    auto *L = Make<TZpListBox>(3);
    int Changes = 0;
    L->OnClick = [&](TObject *) { ++Changes; };
    Click(L, RowPoint(L, 2));
    EXPECT_EQ(L->ItemIndex(), 2);
    EXPECT_EQ(Changes, 1);
    Click(L, RowPoint(L, 0), Qt::RightButton);
    EXPECT_EQ(L->ItemIndex(), 0) << "a right click selects";
    // The click goes 20 pixels below the last row. ItemRect is relative to the client area, so the
    // point is taken to global coordinates and then into the widget's.
    const TRect Last = L->ItemRect(2);
    const TPoint Origin = L->ClientOrigin();
    Click(L, L->mapFromGlobal(QPoint(Origin.X + 20, Origin.Y + Last.Bottom + 20)), Qt::RightButton);
    EXPECT_EQ(L->ItemIndex(), 0);
}

TEST_F(ZpListBoxTest, TheWheelAtEitherEndScrollsTheParent)
{
    auto *L = Make<TZpListBox>(50);
    L->SetFocus();
    int ParentWheels = 0;
    // Counts the wheel turns the list passes on; marking them handled ends their way here.
    Form->OnMouseWheel = [&](TObject *, TShiftState, int, TPoint, bool &Handled) {
        ++ParentWheels;
        Handled = true;
    };
    // A turn upwards with row 0 already on top cannot scroll the list, so the form gets it.
    Wheel(L, 120);
    EXPECT_EQ(L->TopIndex(), 0);
    EXPECT_EQ(ParentWheels, 1) << "at the top";
    Wheel(L, -120);
    // One notch down moves three rows, and the form hears nothing because the list used the turn.
    EXPECT_EQ(L->TopIndex(), 3);
    EXPECT_EQ(ParentWheels, 1);
    // Row 49 cannot be at the top while a full page fits below, so the position reached is read
    // back.
    L->SetTopIndex(49);
    const int Bottom = L->TopIndex();
    Wheel(L, -120);
    EXPECT_EQ(L->TopIndex(), Bottom);
    EXPECT_EQ(ParentWheels, 2) << "at the bottom";
}

TEST_F(ZpListBoxTest, DraggingScrollsByWholeRowsAndAShortDragIsAClick)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    auto *L = Make<TZpListBox>(60);
    const int H = L->ItemHeight();
    L->SetTopIndex(20);
    // Five rows below the top one, which leaves room for the pointer to move down.
    const QPoint Start = RowPoint(L, 25);
    MouseEvent(L, QEvent::MouseButtonPress, Start);
    for (int Step = 1; Step <= 4; ++Step) {
        Clock.Advance(100);
        // Moves of 1.5, 3, 4.5 and 6 row heights from the start. The list follows the pointer, so
        // going down six rows brings the top from 20 to 14.
        MouseEvent(L, QEvent::MouseMove, Start + QPoint(0, Step * H * 3 / 2));
    }
    EXPECT_EQ(L->TopIndex(), 20 - 6) << "six rows followed the pointer down";
    Clock.Advance(100);
    MouseEvent(L, QEvent::MouseButtonRelease, Start + QPoint(0, 6 * H));
    EXPECT_EQ(L->ItemIndex(), -1) << "a drag selects nothing";
    // A quick flick upward glides on; the rows run out before the speed does.
    const QPoint P = RowPoint(L, 20);
    MouseEvent(L, QEvent::MouseButtonPress, P);
    for (int Step = 1; Step <= 3; ++Step) {
        // 30 pixels in 5 time units, far faster than the first drag, so the release finds enough
        // speed to glide.
        Clock.Advance(5);
        MouseEvent(L, QEvent::MouseMove, P - QPoint(0, Step * 30));
    }
    MouseEvent(L, QEvent::MouseButtonRelease, P - QPoint(0, 90));
    ASSERT_TRUE(L->MouseDynamic().Gliding());
    int Ticks = 0;
    // The test calls the timer's step itself. The limit of 200 makes a glide that never ends fail
    // below and not hang the run.
    while (L->MouseDynamic().Gliding() && Ticks < 200) {
        L->MouseDynamicTimerTick();
        ++Ticks;
    }
    EXPECT_FALSE(L->MouseDynamic().Gliding());
    // The greatest top index is the count less the whole rows in view: 60 rows with ten in view
    // would give 50.
    EXPECT_EQ(L->TopIndex(), L->Count() - L->ClientHeight() / H) << "stopped at the end";
    // Three points or fewer: a click.
    const int Top = L->TopIndex();
    const QPoint Q = RowPoint(L, Top + 1);
    MouseEvent(L, QEvent::MouseButtonPress, Q);
    // One pixel each way is too little for a drag, so the release selects the row under the
    // pointer.
    MouseEvent(L, QEvent::MouseMove, Q + QPoint(1, 1));
    MouseEvent(L, QEvent::MouseButtonRelease, Q + QPoint(1, 1));
    EXPECT_EQ(L->ItemIndex(), Top + 1);
}

TEST_F(ZpListBoxTest, RowsSurviveANewWindowAndKeepTheirPlaceAndData)
{
    auto *L = Make<TZpListBox>(0);
    // Stack objects of which just the addresses matter; the rows carry them so that a row can be
    // recognised after a move.
    TObject A, B;
    // Added in the wrong order, so sorting has to swap the rows and their data along with them.
    L->Items()->AddObject(QStringLiteral("b"), &B);
    L->Items()->AddObject(QStringLiteral("a"), &A);
    L->SetItemIndex(1);
    L->SetSorted(true);
    EXPECT_EQ(L->Items()->Text(), QStringLiteral("a\r\nb\r\n")) << "the rows come back sorted";
    EXPECT_EQ(L->Items()->Objects(0), &A) << "with their data";
    L->Items()->Add(QStringLiteral("c"));
    L->Items()->Add(QStringLiteral("ab"));
    EXPECT_EQ(L->Items()->Strings(1), QStringLiteral("ab")) << "sorted from now on";
    // In a sorted list a replaced text moves to its new place: a becomes z and goes from row 0 to
    // row 3. That is why its object is looked up by text.
    L->Items()->SetStrings(0, QStringLiteral("z"));
    EXPECT_EQ(L->Items()->Objects(L->Items()->IndexOf(QStringLiteral("z"))), &A) << "a replaced text keeps its data";
    EXPECT_EQ(L->Items()->Text(), QStringLiteral("ab\r\nb\r\nc\r\nz\r\n"));
    // Another style change on a list that is sorted and full: all four rows and the object in row
    // 3 must come through.
    L->SetMultiSelect(true);
    EXPECT_EQ(L->Count(), 4);
    EXPECT_EQ(L->Items()->Objects(3), &A);
}

// A fill with the redraw off, then rows put in front of and between the filled ones: whatever
// the style keeps by row (sorting, selection flags, measured heights, item data) stays with its
// row.
TEST_F(ZpListBoxTest, AFillKeepsWhatEachStyleStoresByRow)
{
    // Setup gives an empty list its style, so the fill that follows already works with what that
    // style keeps by row.
    struct TCase
    {
        const char *Name;
        std::function<void(TZpListBox *)> Setup;
    };
    const TCase Cases[] = {
        {"standard", [](TZpListBox *) {}},
        {"sorted", [](TZpListBox *L) { L->SetSorted(true); }},
        {"multiple selection", [](TZpListBox *L) { L->SetMultiSelect(true); }},
        {"extended selection",
            [](TZpListBox *L) {
                L->SetMultiSelect(true);
                L->SetExtendedSelect(true);
            }},
        {"variable heights",
            [](TZpListBox *L) {
                L->SetStyle(lbOwnerDrawVariable);
                L->OnMeasureItem = [](TWinControl *, int Index, int &Height) { Height = 10 + Index % 3; };
            }},
    };
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.Name);
        auto *L = Make<TZpListBox>(0);
        C.Setup(L);
        TObject Data;
        L->Items()->BeginUpdate();
        // Two digits with a leading zero make the order by text the same as the order by number,
        // so the sorted list also ends with the highest one.
        for (int i = 0; i < 50; ++i)
            L->Items()->Add(QStringLiteral("r%1").arg(i, 2, 10, QLatin1Char('0')));
        L->Items()->EndUpdate();
        ASSERT_EQ(L->Count(), 50);
        // Marks the last row, which the insertion at the front then pushes down by one.
        L->Items()->SetObjects(49, &Data);
        L->Items()->BeginUpdate();
        L->Items()->Add(QStringLiteral("r50"));
        L->Items()->Insert(0, QStringLiteral("r-1"));
        L->Items()->EndUpdate();
        // Looked up by text, because the sorted style decides itself where a row goes.
        const int At = L->Items()->IndexOf(QStringLiteral("r49"));
        ASSERT_GE(At, 0);
        EXPECT_EQ(L->Items()->Objects(At), &Data);
        EXPECT_EQ(L->Items()->Objects(L->Items()->IndexOf(QStringLiteral("r50"))), nullptr);
        EXPECT_EQ(L->Items()->Objects(L->Items()->IndexOf(QStringLiteral("r-1"))), nullptr);
        if (L->MultiSelect()) {
            L->SetSelected(At, true);
            // Deleting the first row moves r49 up by one. The selection has to move with it and
            // neither stay at the old index nor be doubled.
            L->Items()->Delete(0);
            EXPECT_TRUE(L->Selected(L->Items()->IndexOf(QStringLiteral("r49"))));
            EXPECT_EQ(L->SelCount(), 1);
        }
        if (L->Sorted()) {
            EXPECT_EQ(L->Items()->Strings(0), QStringLiteral("r-1")) << "sorted on arrival";
        }
        // The last row is reached through the window as the user reaches it.
        L->SetFocus();
        PressKey(L, Qt::Key_End);
        EXPECT_EQ(L->Items()->Strings(L->ItemIndex()), QStringLiteral("r50"));
        // Goes before the next style is tried, and while Data, whose address one of its rows
        // holds, still exists.
        delete L;
    }
}

// The window copies each row's characters into one buffer and leaves those of removed or
// replaced rows behind until it compacts: texts of every kind stay with their rows through
// inserts, replacements and deletions in any order (long texts make the garbage outweigh the
// live text many times over), and the rows are still found and typed to.
TEST_F(ZpListBoxTest, RowTextsSurviveInsertsReplacementsAndDeletions)
{
    auto *L = Make<TZpListBox>(0);
    // Gets the same changes as the list and serves as the expected content.
    QStringList Model;
    // The fixed seed repeats the same sequence in every run, so a failure can be reproduced.
    std::mt19937 Random(45);
    int Serial = 0;
    auto Text = [&] {
        const int Kind = int(Random() % 5);
        // The running number makes the texts differ, the empty ones apart, so a text that ended up
        // in another row is noticed.
        const QString Tag = QStringLiteral("#%1").arg(++Serial);
        switch (Kind) {
        case 0:
            return QString();
        case 1:
            return QStringLiteral("Žluťoučký kůň ") + Tag;
        case 2:
            // A character outside the BMP takes two UTF-16 units, so a length counted in
            // characters would cut the text short.
            return QString::fromUtf8("\xF0\x9F\x98\x80 mimo BMP ") + Tag;
        case 3:
            return QString(1500, QLatin1Char('x')) + Tag;
        default:
            return QStringLiteral("řádek ") + Tag;
        }
    };
    auto Check = [&](const char *Where) {
        SCOPED_TRACE(Where);
        // Compared first and fatally, since the loop below reads the list by the model's indexes.
        ASSERT_EQ(L->Count(), Model.size());
        for (int i = 0; i < Model.size(); ++i)
            ASSERT_EQ(L->Items()->Strings(i), Model[i]) << "row " << i;
    };
    L->Items()->BeginUpdate();
    for (int i = 0; i < 40; ++i) {
        Model << Text();
        L->Items()->Add(Model.last());
    }
    L->Items()->EndUpdate();
    Check("filled");
    for (int Round = 0; Round < 300; ++Round) {
        // Needs at least one row, or the remainder would divide by zero; the deletion below
        // therefore spares the last one.
        const int At = int(Random() % unsigned(Model.size()));
        switch (Random() % 3) {
        case 0:
            Model.insert(At, Text());
            L->Items()->Insert(At, Model[At]);
            break;
        case 1:
            Model[At] = Text();
            L->Items()->SetStrings(At, Model[At]);
            break;
        default:
            if (Model.size() > 1) {
                Model.removeAt(At);
                L->Items()->Delete(At);
            }
        }
    }
    Check("after the changes");
    const int Last = int(Model.size()) - 1;
    // The one text that begins with a plain Z, since the Ž of the others is a different letter to
    // the type-ahead. Typing z can therefore lead just to this row.
    Model[Last] = QStringLiteral("Zcela poslední");
    L->Items()->SetStrings(Last, Model[Last]);
    EXPECT_EQ(L->Items()->IndexOf(QStringLiteral("zcela POSLEDNÍ")), Last);
    L->SetFocus();
    PressKey(L, 'Z', Qt::NoModifier, QStringLiteral("z"));
    EXPECT_EQ(L->ItemIndex(), Last) << "type-ahead reads the packed texts";
    // After clearing, the first new text must come back whole with nothing left of the earlier
    // rows.
    L->Items()->Clear();
    L->Items()->Add(QStringLiteral("po vyprázdnění"));
    EXPECT_EQ(L->Items()->Text(), QStringLiteral("po vyprázdnění\r\n"));
}

} // namespace
