// Actions on QAction (the window's shortcut runs the action with that key, a suspended
// list runs none) and links dropped on a control (a URL or plain text arrives as text; other data
// is refused).
#include "GuiTestSupport.h"

#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/DropLink.h"
#include "platform/Forms.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QKeySequence>
#include <QMimeData>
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
