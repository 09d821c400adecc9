// The gallery of the shell's boxes: an error box with links, the quit question with its
// "do not ask again" button, the failed-logins box and the start-up's boxes for an unreadable
// deployment file, one naming a missing CA file, an unwritable working folder and no server found
// (with the address tried and why), each under a title bar with its window's icon, at 96 and 144
// DPI, written to <build>/shell_messages.png.
#include "fixtures/ZephroHostDouble.h"
#include "package/lists/ZpDialogPartsFactory.h"
#include "package/visual/VisualTestCore.h"
#include "package/visual/ZpWinControlTestSupport.h"

#include "package/visual/ZpCore.h"
#include "package/visual/ZpMsgDlg.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/ShellMessages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QTimer>

#include <functional>
#include <vector>

namespace ShellMessagesGalleryHelpers {

// Shows the box as the user sees it, takes its picture under a title bar with its caption (the
// offscreen platform draws no window frames) and closes it with OK.
QImage Shot(const std::function<void()> &Show, int DPI)
{
    QImage Picture;
    QString Caption;
    QIcon Icon;
    QTimer::singleShot(0, [&] {
        for (QWidget *W : QApplication::topLevelWidgets())
            if (auto *Dialog = dynamic_cast<TZpFormXDialog *>(W); Dialog && Dialog->isVisible()) {
                Picture = Dialog->grab().toImage();
                Caption = Dialog->Caption();
                Icon = Dialog->windowIcon();
                Dialog->SetModalResult(mrOk);
            }
    });
    Show();
    const int Bar = 24 * DPI / 96;
    QImage Out(Picture.width(), Picture.height() + Bar, QImage::Format_ARGB32_Premultiplied);
    Out.fill(Qt::white);
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(12 * DPI / 96);
    P.setFont(F);
    P.setPen(QColor(0x20, 0x20, 0x20));
    // The window's icon at the left of its title, as a window manager shows it.
    const int IconSize = 16 * DPI / 96;
    if (!Icon.isNull())
        P.drawPixmap(QRect(4 * DPI / 96, (Bar - IconSize) / 2, IconSize, IconSize), Icon.pixmap(IconSize, IconSize));
    P.drawText(QRect(8 * DPI / 96 + IconSize + 4 * DPI / 96, 0, Out.width(), Bar), Qt::AlignVCenter | Qt::AlignLeft,
               Caption);
    P.drawImage(0, Bar, Picture);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Out.rect().adjusted(0, 0, -1, -1));
    return Out;
}

// The boxes' pictures come from the program's core icon strips at the DPI.
void UseDpi(int DPI)
{
    Screen->OverridePixelsPerInch(DPI);
    EXPECT_TRUE(VisualTest::LoadBuiltCoreIcons(GetZpCore()->GetDPIInfoForDPI(DPI))) << "the core icons of " << DPI << " DPI";
}

QImage Section(int DPI)
{
    UseDpi(DPI);
    const std::vector<QImage> Shots = {
        Shot([] {
            MsgError(QStringLiteral("<b>Záznam se nepodařilo uložit.</b><br>Co dělat v tomto případě, popisuje "
                                    "<a href=\"https://wiki.orko.example/zephro/ulozeni\">nápověda</a>;<br>"
                                    "pokud potíže přetrvají, napište na "
                                    "<a href=\"mailto:podpora@orko.example\">podpora@orko.example</a>."));
        }, DPI),
        Shot([] {
            MsgConfirmationYesEver(QStringLiteral("<b>Chcete ukončit Zephro?</b><br>Zobrazení této otázky lze "
                                                  "nastavit v nastavení Zephra."));
        }, DPI),
        Shot([] { Msg_ViceNeplatnychPrihlaseni(); }, DPI),
    };
    Screen->OverridePixelsPerInch(0);
    return BaseTest::SideBySide(Shots);
}

// The start-up's boxes, a row of their own: wide texts that wrap at the screen's width.
QImage StartSection(int DPI)
{
    UseDpi(DPI);
    const std::vector<QImage> Shots = {
        Shot([] {
            Msg_NasazeniNelzePrecist(
                QStringLiteral("Soubor nasazení \"/etc/zephro/zephro-deployment.ini\", řádek 3: chybí \"]\""));
        }, DPI),
        Shot([] {
            Msg_NasazeniNelzePrecist(QStringLiteral("Soubor nasazení \"/etc/zephro/zephro-deployment.ini\", řádek 6: "
                                                    "soubor certifikátů \"ca.pem\" neexistuje"));
        }, DPI),
        Shot([] {
            Msg_PracovniSlozkaJenProCteni(QStringLiteral("/home/novak/.cache/zephro/Temp"),
                                          QStringLiteral("/home/novak/.cache: Permission denied"));
        }, DPI),
        Shot([] { Msg_NenalezenAppServer({QStringLiteral("127.0.0.1:9355: Connection refused")}); }, DPI),
    };
    Screen->OverridePixelsPerInch(0);
    return BaseTest::SideBySide(Shots);
}

TEST(ShellMessagesGallery, WritesShellMessagesPng)
{
    VisualTest::PinFontAndFreshCore();
    // The program's own dialog parts: the boxes as the user sees them.
    const TZpDialogPartsRegistration Parts;
    TZephroHostDouble Host;
    // The program's icon, as its start gives it to every window.
    const QIcon Before = QGuiApplication::windowIcon();
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/zephro/artwork/mainicon.svg")));
    const QImage A = Section(96);
    const QImage B = Section(144);
    EXPECT_GT(B.width(), A.width() * 5 / 4) << "the boxes grow with the DPI";
    EXPECT_TRUE(BaseTest::WriteGallery(BaseTest::Stacked(A, StartSection(96)), BaseTest::Stacked(B, StartSection(144)),
                                       QStringLiteral("shell_messages.png")));
    QGuiApplication::setWindowIcon(Before);
}

} // namespace ShellMessagesGalleryHelpers
