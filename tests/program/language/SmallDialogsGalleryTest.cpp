// The gallery of the main window's small dialogs, written to <build>/smalldialogs.png at 96 and
// 144 DPI: the information box before the portal opens, the debug log's settings with followed
// and unfollowed types, and a tip of the day with its after-start box checked. The icons are the
// program's own strips (the build's <build>/icons).
#include "program/startup/GalleryTestSupport.h"

#include "program/language/dlgDayTip.h"
#include "program/language/dlgInfo.h"
#include "program/language/dlgLogDebug.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/dataset/MemoryDS.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

namespace {

// The offscreen platform draws no window frames: the shot under a title bar with the caption.
QImage Titled(TCustomForm *Form)
{
    const QImage Shot = FramedShot(Form);
    const int DPI = Screen->PixelsPerInch();
    const int Bar = 24 * DPI / 96;
    QImage Out(Shot.width(), Shot.height() + Bar, QImage::Format_ARGB32_Premultiplied);
    Out.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter P(&Out);
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPixelSize(12 * DPI / 96);
    P.setFont(F);
    P.setPen(QColor(0x20, 0x20, 0x20));
    P.drawText(QRect(8 * DPI / 96, 0, Out.width(), Bar), Qt::AlignVCenter | Qt::AlignLeft, Form->Caption());
    P.drawImage(0, Bar, Shot);
    P.setPen(QColor(0xB0, 0xB0, 0xB0));
    P.drawRect(Out.rect().adjusted(0, 0, -1, -1));
    return Out;
}

QImage InfoShot()
{
    auto *D = new TDialogInfo(nullptr);
    D->AfterConstruction();
    D->ZpPanelName->SetCaption(QStringLiteral("Otevření webového prohlížeče"));
    D->ZpLabelHTML->SetCaption(QStringLiteral(
        "Po otevření externího webového prohlížeče se provede <b>automatické přihlášení</b> do centrálního "
        "informačního systému Orko.<br><br>Po skončení práce v prohlížeči se <b>nezapoměňte odhlásit</b>."));
    const QImage Shot = Titled(D);
    FreeShownForm(D);
    return Shot;
}

QImage LogDebugShot()
{
    TMemoryDS Data;
    Data.FieldDefs()->Add(QStringLiteral("typ"), ftString, 40);
    Data.FieldDefs()->Add(QStringLiteral("odebirat"), ftInteger, 0);
    Data.FieldDefs()->Add(QStringLiteral("ikona"), ftInteger, 0);
    Data.FieldDefs()->Add(QStringLiteral("text"), ftString, 100);
    Data.Open();
    // The server's own types.
    Data.AppendRecord({"ZephroMSG", 1, 132, "Události Zephra a příkazy modulů"});
    Data.AppendRecord({"TamsoMSG", 1, 40, "Kódované zprávy aplikačního serveru"});
    Data.AppendRecord({"Connection", 0, 10, "Spojení se serverem"});
    Data.AppendRecord({"ZephroModOpen", 1, 24, "Otevření modulu"});
    Data.AppendRecord({"ZephroModClose", 1, 17, "Zavření modulu"});
    Data.AppendRecord({"SQLQuery", 0, 478, "Doba dotazů na server"});
    Data.AppendRecord({"ERRORX", 1, 3, "Ztráta spojení"});
    Data.AppendRecord({"LNGScan", 0, 650, "Překlady"});
    auto *D = new TDialogLogDebug(nullptr);
    D->AfterConstruction();
    D->Types = &Data;
    D->Start();
    D->SetTimeFormat(QStringLiteral("hh:nn:ss.zzz"));
    D->ZpEditPocetZnakuDebug->SetText(QStringLiteral("30"));
    const QImage Shot = Titled(D);
    D->Types = nullptr;
    FreeShownForm(D);
    return Shot;
}

QImage DayTipShot()
{
    std::int32_t Tip = 3, Max = 7;
    bool AfterStart = true;
    auto *D = new TDialogDayTip(nullptr, Tip, Max, AfterStart);
    D->AfterConstruction();
    D->ZpCheckBoxDayTip->SetCheckedPlain(true);
    D->SetCaption(QStringLiteral("Tip dne: 3/7"));
    D->ZpPanelName->SetCaption(QStringLiteral("<font size=5>Moduly po spuštění"));
    D->ZpLabelHTML->SetCaption(QStringLiteral(
        "Zephro může po přihlášení samo otevřít moduly, se kterými pracujete každý den. Vyberte je v nastavení na "
        "stránce <i>po spuštění</i>."));
    const QImage Shot = Titled(D);
    FreeShownForm(D);
    return Shot;
}

TEST(SmallDialogsGallery, InfoLogSettingsAndTipAt96And144)
{
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] { return std::vector<QImage>{InfoShot(), DayTipShot(), LogDebugShot()}; });
        },
        QStringLiteral("smalldialogs.png"));
}

} // namespace
