// The login, lock and download windows draw their headers inside a window of the window manager:
// each keeps its frame and title bar (moved, minimised and closed like any window) and the bar
// names the window.
#include "LoginTestSupport.h"

#include "fixtures/MsgBoxResponder.h"
#include "program/startup/FormDownLoader.h"
#include "program/startup/dlgLock.h"

#include <gtest/gtest.h>

namespace {

bool Framed(const TForm &F)
{
    return F.isWindow() && F.windowType() == Qt::Window && !F.windowFlags().testFlag(Qt::FramelessWindowHint);
}

TEST(WindowFrames, TheStartWindowsAreFramedAndTitled)
{
    TLoginGuard Guard;
    TMsgBoxResponder Boxes;
    auto Login = MakeForm<TDialogLogin>();
    auto Lock = MakeForm<TDialogLock>();
    TFormDownLoader Download(nullptr);
    const struct
    {
        TForm *Form;
        QString Title;
    } Cases[] = {
        {Login.get(), QStringLiteral("Zephro")},
        {Lock.get(), QStringLiteral("Aplikace IS Zephro je zamčena!")},
        {&Download, QStringLiteral("Nahrávání souboru")},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Form->Name().toStdString());
        C.Form->Show();
        EXPECT_TRUE(Framed(*C.Form));
        EXPECT_EQ(C.Form->windowTitle(), C.Title);
        C.Form->Hide();
    }
}

} // namespace
