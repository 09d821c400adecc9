// The gallery of the main window's small dialogs, written to <build>/smalldialogs.png at 96 and
// 144 DPI: the information box before the portal opens, the debug log's settings with followed
// and unfollowed types, and a tip of the day with its after-start box checked. The icons are the
// program's own strips (the build's <build>/icons).
#include "LanguageGallerySupport.h"

#include "program/language/dlgInfo.h"
#include "program/language/dlgLogDebug.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpLabel.h"
#include "package/dataset/MemoryDS.h"
#include "package/visual/ZpPanel.h"

#include <gtest/gtest.h>

namespace SmallDialogsGalleryHelpers {

using namespace LanguageGallery;

QImage InfoShot()
{
    auto *D = new TDialogInfo(nullptr);
    D->AfterConstruction();
    D->ZpPanelName->SetCaption(QStringLiteral("Otevření webového prohlížeče"));
    D->ZpLabelHTML->SetCaption(QStringLiteral(
        "Po otevření externího webového prohlížeče se provede <b>automatické přihlášení</b> do centrálního "
        "informačního systému Orko.<br><br>Po skončení práce v prohlížeči se <b>nezapoměňte odhlásit</b>."));
    const QImage Shot = TitledShot(D);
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
    const QImage Shot = TitledShot(D);
    D->Types = nullptr;
    FreeShownForm(D);
    return Shot;
}

QImage TipShot()
{
    return DayTipShot(QStringLiteral("Moduly po spuštění"),
                      QStringLiteral("Zephro může po přihlášení samo otevřít moduly, se kterými pracujete každý den. "
                                     "Vyberte je v nastavení na stránce <i>po spuštění</i>."));
}

TEST(SmallDialogsGallery, InfoLogSettingsAndTipAt96And144)
{
    WriteGalleryAt96And144(
        [](int DPI) {
            return GallerySection(DPI, [] { return std::vector<QImage>{InfoShot(), TipShot(), LogDebugShot()}; });
        },
        QStringLiteral("smalldialogs.png"));
}

} // namespace SmallDialogsGalleryHelpers
