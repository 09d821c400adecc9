// The main block with the main window as its host and no server: the box that says so is a real
// dialog, built by the package's dialog parts factory that the main block registers.
#include "MainWindowTestSupport.h"

#include "fixtures/LoopbackListener.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpDialogParts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class TMainWindowStart : public TSessionServerFixture
{
protected:
    TLoginGuard Guard;
    TXdgFoldersGuard Xdg;
    QTemporaryDir Folder;
};

// The controls of a form, all levels.
template <class T>
std::vector<T *> ControlsOf(TWinControl *Parent)
{
    std::vector<T *> R;
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        if (auto *C = dynamic_cast<T *>(Parent->Controls(i)))
            R.push_back(C);
        if (auto *W = dynamic_cast<TWinControl *>(Parent->Controls(i))) {
            const std::vector<T *> Inner = ControlsOf<T>(W);
            R.insert(R.end(), Inner.begin(), Inner.end());
        }
    }
    return R;
}

TEST_F(TMainWindowStart, NoServerIsToldInARealBox)
{
    TZephroDeployment Nowhere = Deployment;
    Nowhere.PortDevelopment = TLoopbackListener::RefusedPort();
    gSelectedDatabase.Deployment = &Nowhere;
    TFormMainZephro Window;
    ASSERT_FALSE(ZpDialogPartsRegistered());
    QStringList Texts;
    int Buttons = 0;
    TModalForms Modal([&](TCustomForm *F) {
        for (TZpLabel *L : ControlsOf<TZpLabel>(F))
            Texts << L->Text();
        const std::vector<TZpButton *> B = ControlsOf<TZpButton>(F);
        Buttons = int(B.size());
        F->SetModalResult(mrOk);
    });
    EXPECT_EQ(ZephroMain({QStringLiteral("/s:127.0.0.1"), QStringLiteral("/tv"), QStringLiteral("/u:novak"),
                          QStringLiteral("/p:x")},
                         Window, Folder.path()),
              1)
        << "ended without a server, the start failed";
    EXPECT_TRUE(Texts.join(u'\n').contains(QStringLiteral("Nebyl nalezen Aplikační server!"))) << Texts.join(u'\n').toStdString();
    // The box names the address tried and why it failed.
    EXPECT_TRUE(Texts.join(u'\n').contains(QStringLiteral("127.0.0.1:"))) << Texts.join(u'\n').toStdString();
    EXPECT_GE(Buttons, 1);
    // The parts were the main block's for its run only.
    EXPECT_FALSE(ZpDialogPartsRegistered());
}

} // namespace
