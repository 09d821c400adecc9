// The gallery of the dialogs: a message dialog with markup and two buttons, and the status window
// in its four kinds, at 96 and 144 DPI, written to <build>/dialogs.png.
#include "DialogPartsTestSupport.h"
#include "VisualTestCore.h"
#include "ZpWinControlTestSupport.h"

#include "package/visual/ZpDlgStatus.h"
#include "package/visual/ZpMsgDlg.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTimer>

using namespace DialogPartsTest;

namespace {

QImage Section(int DPI)
{
    Screen->OverridePixelsPerInch(DPI);
    std::vector<QImage> Shots;

    TZpMsgDlg Msg;
    Msg.SetHTMLEnabled(true);
    Msg.SetMsgCaption(QStringLiteral("Uložení záznamu"));
    Msg.SetMsgType(mtConfirmation);
    Msg.SetMsgButtons(TMsgDlgButtons{mbOK, mbCancel});
    Msg.SetMsgDefBut(mbOK);
    Msg.SetMsgText(QStringLiteral("Záznam studenta <b>Jana Nováková</b> byl změněn.<br>"
                                  "Uložit změny? <font color=\"#C00000\">Neuložené změny se ztratí.</font>"));
    QTimer::singleShot(0, [&] {
        Shots.push_back(Msg.XDialog()->grab().toImage());
        Msg.XDialog()->SetModalResult(mrOk);
    });
    Msg.Execute();

    TZpDlgStatus S;
    S.ShowSuperSimple(true, QStringLiteral("Přihlašování..."));
    Shots.push_back(S.Dlg()->grab().toImage());
    S.ShowInfo(false, QStringLiteral("Načítání"), QStringLiteral("Studenti 1. ročníku"));
    Shots.push_back(S.Dlg()->grab().toImage());
    S.ShowSimpleProgres(false, QStringLiteral("Export"), 0, 10);
    S.SetProgress(4);
    Shots.push_back(S.Dlg()->grab().toImage());
    S.ShowProgres(false, QStringLiteral("Import"), QStringLiteral("Řádek 70 ze 100"), 0, 100);
    S.SetProgress(70);
    Shots.push_back(S.Dlg()->grab().toImage());
    for (int I = 0; I < 4; ++I)
        S.Hide();
    Screen->OverridePixelsPerInch(0);

    return BaseTest::SideBySide(Shots);
}

TEST(ZpDialogsGallery, WritesDialogsPng)
{
    VisualTest::PinFontAndFreshCore();
    DialogPartsScope Parts;
    const QImage A = Section(96);
    const QImage B = Section(144);
    EXPECT_GT(A.width(), 600);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("dialogs.png")));
}

} // namespace
