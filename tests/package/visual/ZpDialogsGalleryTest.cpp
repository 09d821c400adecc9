// The gallery of the dialogs: the menus (a popup with a title, a separator, checked, radio,
// default and disabled items, once with an enabled and once with a disabled item selected, and a
// menu bar drawn through the painter), a message dialog with markup and two buttons, and the
// status window in its four kinds and, on a second row, the progress dialog in the middle of a
// run, at 96 and 144 DPI, written to <build>/dialogs.png. The dialogs are built of the package's
// real controls and show the program's own icon strips (the build's <build>/icons).
#include "MenuTestSupport.h"
#include "VisualTestCore.h"
#include "ZpWinControlTestSupport.h"

#include "package/lists/ZpDialogPartsFactory.h"
#include "package/visual/ZpDlgProgress.h"
#include "package/visual/ZpDlgStatus.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpMsgDlg.h"
#include "platform/DateUtils.h"
#include "platform/Threads.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

namespace ZpDialogsGalleryHelpers {

// The menus at the DPI: the painter follows the system DPI, so the core is made afresh for it.
std::vector<QImage> MenuShots(int DPI)
{
    TZpDPIInfo::OverrideSystemFontAndDPI(DPI, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    MenuTest::LoadMenuIcons(GetZpCore()->GetDPIInfoForDPI(0));
    std::vector<QImage> Shots;
    {
        TZpPopupMenu Menu(nullptr);
        Menu.ItemFastAddTitle(QStringLiteral("Tabulka studentů"));
        TMenuItem *Copy = Menu.ItemFastAdd(QStringLiteral("Kopírovat"), MenuTest::cCopyIcon);
        Copy->SetShortCut(ShortCut('C', {ssCtrl}));
        TMenuItem *Paste = Menu.ItemFastAdd(QStringLiteral("Vložit"), MenuTest::cPasteIcon);
        Paste->SetShortCut(ShortCut('V', {ssCtrl}));
        Paste->SetEnabled(false);
        Menu.ItemFastAddSeparator();
        Menu.ItemFastAdd(QStringLiteral("Zobrazit souhrny"), -1)->SetChecked(true);
        for (const char *Caption : {"Řadit vzestupně", "Řadit sestupně"}) {
            TMenuItem *R = Menu.ItemFastAdd(QString::fromUtf8(Caption), -1);
            R->SetRadioItem(true);
            R->SetGroupIndex(1);
        }
        Menu.Items()->Items(5)->SetChecked(true);
        Menu.ItemFastAddSeparator();
        Menu.ItemFastAdd(QStringLiteral("Tisk & export"), MenuTest::cPrintIcon)->SetDefault(true);
        Menu.ItemFastAdd(QStringLiteral("Vrátit <font color=\"#C00000\">původní</font> hodnotu"), MenuTest::cUndoIcon);
        TMenuItem *More = Menu.ItemFastAdd(QStringLiteral("Další"), -1);
        auto *Inner = new TMenuItem(&Menu);
        Inner->SetCaption(QStringLiteral("Nastavení"));
        More->Add(Inner);
        Menu.RefreshMenu();
        for (TMenuItem *Selected : {Copy, Paste}) {
            std::unique_ptr<QMenu> W = Menu.CreateMenuWindow();
            W->resize(W->sizeHint());
            W->setActiveAction(W->actions().at(Selected->MenuIndex()));
            Shots.push_back(W->grab().toImage());
        }
    }
    {
        // A menu bar: its items painted side by side through the painter, "Úpravy" selected.
        TZpMainMenu Bar(nullptr);
        Bar.SetPaintToolBarIco(true);
        for (const char *Caption : {"Soubor", "Úpravy", "Nápověda"})
            Bar.Items()->Add(NewItem(QString::fromUtf8(Caption), 0, false, true, nullptr, 0, QString()));
        Bar.Items()->Items(0)->SetImageIndex(MenuTest::cPrintIcon);
        Bar.RefreshMenu();
        Shots.push_back(MenuTest::PaintedMenuBar(Bar, 1, 200));
    }
    TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
    FreeZpCore();
    return Shots;
}

// A student export 42 rows into 100, a row every one and a half seconds, with an information, a
// warning and an error in its log.
QImage ProgressMidRun()
{
    TManualClock Clock;
    TClockGuard ClockGuard{Clock};
    TDateTime At = EncodeDateTime(2026, 9, 1, 8, 30, 5, 0);
    TNowOverride NowGuard([&At] { return At; });
    TZpDlgProgress P;
    P.SetTitle(QString::fromUtf16(u"Export studentů"));
    QImage Shot;
    P.OnRowCount = [](TObject *, int &Count) { Count = 100; };
    P.OnGetProgressText = [&P](TObject *, QString &Text) {
        Text = QString::fromUtf16(u"Student %1 ze 100: Jana Nováková, 2. ročník").arg(P.GetAkt());
    };
    P.OnNext = [&](TObject *) {
        const int Row = P.GetAkt();
        Clock.Advance(1500);
        At += 1.5 / SecsPerDay;
        if (Row == 1)
            P.AddInfo(QString::fromUtf16(u"Načteno 100 studentů fakulty"));
        if (Row == 17)
            P.AddWarning(QString::fromUtf16(u"Petr Svoboda: chybí e-mail"));
        if (Row == 31)
            P.AddError(QString::fromUtf16(u"Eva Dvořáková: neplatné rodné číslo"));
        if (Row == 42) {
            P.SetAkt(Row);
            Shot = P.Dlg()->grab().toImage();
            P.Dlg()->Close();
        }
    };
    P.Execute();
    return Shot;
}

// The core's icon lists load from a copy of the build's strips (the loader may write beside them).
void UseBuildIconStrips(const QTemporaryDir &Cache)
{
    const QDir Build(QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZP_TEST_BINARY_DIR")) +
                     QStringLiteral("/icons"));
    for (const QString &Name : Build.entryList(QDir::Files))
        QFile::copy(Build.filePath(Name), QDir(Cache.path()).filePath(Name));
    GetZpCore()->SetupImageListLoader(Cache.path() + u'/', QStringLiteral("i"), QString(), nullptr, nullptr);
}

QImage DialogsSection(int DPI)
{
    Screen->OverridePixelsPerInch(DPI);
    std::vector<QImage> Shots = MenuShots(DPI);
    QTemporaryDir Cache;
    UseBuildIconStrips(Cache);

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
    const QImage Progress = ProgressMidRun();
    Screen->OverridePixelsPerInch(0);
    FreeZpCore();

    // The progress dialog, much taller than the rest, has a row of its own.
    return BaseTest::Stacked(BaseTest::SideBySide(Shots), BaseTest::SideBySide({Progress}));
}

TEST(ZpDialogsGallery, WritesDialogsPng)
{
    VisualTest::PinFontAndFreshCore();
    TZpDialogPartsRegistration Parts;
    ASSERT_TRUE(Parts.Registered());
    const QImage A = DialogsSection(96);
    const QImage B = DialogsSection(144);
    EXPECT_GT(A.width(), 600);
    EXPECT_TRUE(BaseTest::WriteGallery(A, B, QStringLiteral("dialogs.png")));
}

} // namespace ZpDialogsGalleryHelpers
