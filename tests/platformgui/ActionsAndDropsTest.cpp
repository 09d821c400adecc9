// Actions on QAction (the window's shortcut runs the action with that key, a suspended
// list runs none) and links dropped on a control (a URL or plain text arrives as text; other data
// is refused).
#include "GuiTestSupport.h"

#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/DropLink.h"
#include "platform/Forms.h"
#include "platform/Messages.h"
#include "platform/Controls.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QTest>
#include <QWindow>
#include <QUrl>

#include <memory>

namespace {

// A window's own shortcuts: each action's QAction carries its key and, when triggered, runs the
// action once, and only while its list is not suspended and the action is enabled.
TEST(Actions, TheShortcutRunsItsActionUnlessTheListIsSuspended)
{
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    TActionList List(nullptr, Form.get());
    struct
    {
        WORD Key;
        TShiftState Shift;
        const char *Text;
    } const Cases[] = {
        {'5', {ssCtrl}, "Ctrl+5"},
        {VK_F9, {ssCtrl}, "Ctrl+F9"},
        {VK_ADD, {ssCtrl}, "Ctrl+Num++"},
        {VK_RETURN, {ssCtrl}, "Ctrl+Return"},
    };
    std::vector<std::unique_ptr<TAction>> Actions;
    std::vector<int> Runs(std::size(Cases), 0);
    for (std::size_t i = 0; i < std::size(Cases); ++i) {
        auto A = std::make_unique<TAction>(nullptr);
        A->SetTag(std::intptr_t(i + 1));
        A->SetShortCut(ShortCut(Cases[i].Key, Cases[i].Shift));
        A->OnExecute = [&Runs, i](TObject *) { ++Runs[i]; };
        A->SetActionList(&List);
        EXPECT_EQ(A->QtAction()->shortcut().toString(), QString::fromLatin1(Cases[i].Text));
        Actions.push_back(std::move(A));
    }
    Form->Show();
    QApplication::setActiveWindow(Form.get());
    QApplication::processEvents();
    for (std::size_t i = 0; i < std::size(Cases); ++i)
        Actions[i]->QtAction()->trigger();
    EXPECT_EQ(Runs, std::vector<int>(std::size(Cases), 1));
    List.SetState(asSuspended);
    for (std::size_t i = 0; i < std::size(Cases); ++i)
        EXPECT_FALSE(Actions[i]->Execute());
    EXPECT_EQ(Runs, std::vector<int>(std::size(Cases), 1));
    List.SetState(asNormal);
    Actions[0]->SetEnabled(false);
    EXPECT_FALSE(Actions[0]->Execute());
    EXPECT_TRUE(Actions[1]->Execute());
    // An action that leaves its list leaves the window's shortcuts.
    EXPECT_TRUE(Form->actions().contains(Actions[2]->QtAction()));
    Actions[2]->SetActionList(nullptr);
    EXPECT_FALSE(Form->actions().contains(Actions[2]->QtAction()));
    EXPECT_EQ(List.ActionCount(), 3);
}

// A control that notes the keys it is given (the modifier keys' own presses aside).
class TKeyTaker : public QWidget
{
public:
    explicit TKeyTaker(QWidget *Parent) : QWidget(Parent) { setFocusPolicy(Qt::StrongFocus); }
    std::vector<QKeyCombination> Keys;

protected:
    void keyPressEvent(QKeyEvent *E) override
    {
        if (E->key() != Qt::Key_Control && E->key() != Qt::Key_Shift && E->key() != Qt::Key_Alt)
            Keys.push_back(E->keyCombination());
    }
};

// A shortcut belongs to its action only while the action would run: an action without a handler,
// a disabled one and the actions of a suspended list leave the key to the focused control (Ctrl+End
// still reaches a grid, Ctrl+Left an edit, and a re-sent key is not caught again).
TEST(Actions, AKeyWhoseActionDoesNotRunReachesTheFocusedControl)
{
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    auto *Taker = new TKeyTaker(Form.get());
    Taker->setGeometry(10, 10, 100, 30);
    TActionList List(nullptr, Form.get());
    int Runs = 0;
    TAction A(nullptr);
    A.SetShortCut(ShortCut(VK_END, TShiftState{ssCtrl}));
    A.SetActionList(&List);
    Form->Show();
    QApplication::setActiveWindow(Form.get());
    Taker->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Taker->hasFocus());

    enum TSetUp { suNoHandler, suHandler, suDisabled, suSuspended, suHandlerAgain };
    struct
    {
        const char *What;
        TSetUp SetUp;
        bool Runs;
    } const Cases[] = {
        {"no handler", suNoHandler, false},
        {"a handler", suHandler, true},
        {"disabled", suDisabled, false},
        {"list suspended", suSuspended, false},
        {"enabled and running again", suHandlerAgain, true},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.What);
        switch (C.SetUp) {
        case suNoHandler: A.OnExecute = nullptr; break;
        case suHandler: A.OnExecute = [&Runs](TObject *) { ++Runs; }; break;
        case suDisabled: A.SetEnabled(false); break;
        case suSuspended:
            A.SetEnabled(true);
            List.SetState(asSuspended);
            break;
        case suHandlerAgain: List.SetState(asNormal); break;
        }
        Runs = 0;
        Taker->Keys.clear();
        QTest::keyClick(Taker, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(Runs, C.Runs ? 1 : 0);
        if (C.Runs) {
            EXPECT_TRUE(Taker->Keys.empty());
        } else {
            ASSERT_EQ(Taker->Keys.size(), 1u);
            EXPECT_EQ(Taker->Keys[0], QKeyCombination(Qt::ControlModifier, Qt::Key_End));
        }
    }
    // Other keys are never the action's.
    Taker->Keys.clear();
    QTest::keyClick(Taker, Qt::Key_End);
    EXPECT_EQ(Taker->Keys.size(), 1u);
    A.SetActionList(nullptr);
}

// The application's message hook sees the user's keys and clicks once each, as the loop takes
// them, before the control does (the inactivity count-down is reset there); Handled keeps a key
// from the control.
TEST(InputMessages, TheMessageHookSeesKeysAndClicksOnce)
{
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    auto *Taker = new TKeyTaker(Form.get());
    Taker->setGeometry(10, 10, 100, 30);
    Form->Show();
    QApplication::setActiveWindow(Form.get());
    Taker->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(Taker->hasFocus());

    std::vector<std::pair<UINT, WPARAM>> Seen;
    bool Swallow = false;
    TMessageEvent Old;
    GetApplicationOnMessage(Old);
    SetApplicationOnMessage([&](TMsg &Msg, bool &Handled) {
        Seen.emplace_back(Msg.message, Msg.wParam);
        Handled = Swallow && Msg.message == WM_KEYDOWN;
    });
    // Through the window, as the window system delivers input.
    QWindow *Window = Form->windowHandle();
    ASSERT_NE(Window, nullptr);
    QTest::keyClick(Window, Qt::Key_A);
    QTest::mouseClick(Window, Qt::LeftButton, Qt::NoModifier, QPoint(15, 15));
    QTest::mouseClick(Window, Qt::RightButton, Qt::NoModifier, QPoint(15, 15));
    const std::vector<std::pair<UINT, WPARAM>> Expected = {
        {WM_KEYDOWN, 'A'}, {WM_KEYUP, 'A'}, {WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_RBUTTONDOWN, 0}, {WM_RBUTTONUP, 0}};
    EXPECT_EQ(Seen, Expected);
    EXPECT_EQ(Taker->Keys.size(), 1u);

    Swallow = true;
    Taker->Keys.clear();
    QTest::keyClick(Window, Qt::Key_B);
    EXPECT_TRUE(Taker->Keys.empty());
    SetApplicationOnMessage(Old);
}

// Dropped data: a URL's text, plain text without its blanks, and nothing else.
TEST(DropLink, ALinkArrivesAsTextAndOtherDataIsRefused)
{
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    QStringList Got;
    SetDropLinkTarget(Form.get(), [&](TWinControl *Target, const QString &Link) {
        EXPECT_EQ(Target, Form.get());
        Got << Link;
    });
    EXPECT_TRUE(Form->acceptDrops());
    struct
    {
        const char *Name;
        std::function<void(QMimeData &)> Fill;
        const char *Expected;
    } const Cases[] = {
        {"url", [](QMimeData &D) { D.setUrls({QUrl(QStringLiteral("zephro://modul?id=7"))}); }, "zephro://modul?id=7"},
        {"text", [](QMimeData &D) { D.setText(QStringLiteral("  https://www.example.org/a b  ")); },
         "https://www.example.org/a b"},
        {"image only", [](QMimeData &D) { D.setData(QStringLiteral("image/png"), QByteArray("\x89PNG")); }, nullptr},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        Got.clear();
        QMimeData Data;
        C.Fill(Data);
        QDragEnterEvent Enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &Enter);
        EXPECT_EQ(Enter.isAccepted(), C.Expected != nullptr);
        QDropEvent Drop(QPointF(10, 10), Qt::CopyAction | Qt::LinkAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Form.get(), &Drop);
        EXPECT_EQ(Got, C.Expected ? QStringList{QString::fromUtf8(C.Expected)} : QStringList());
    }
    SetDropLinkTarget(Form.get(), nullptr);
    EXPECT_FALSE(Form->acceptDrops());
}

} // namespace
