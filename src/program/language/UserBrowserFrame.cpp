/*
 * Builds a settings page on which two radio buttons choose the browser for web pages, and moves
 * that choice between the controls and the main window. The constructor creates the controls and
 * installs two handlers: the refresh handler copies the main window's flag into the buttons, and
 * the save handler puts the chosen state into the settings store and back into the same flag. The
 * page keeps only a reference to the main window, which therefore has to outlive it.
 */
#include "program/language/UserBrowserFrame.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/SettingsStore.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"

namespace {

// A choice's points, each on a line of its own after the point icon.
QString Points(std::initializer_list<const char *> Items)
{
    QStringList Lines;
    for (const char *Item : Items)
        Lines << QStringLiteral("<img src=\"idx:365\"> ") + QString::fromUtf8(Item);
    // The break goes only between points, so two points give one break and a single point none.
    return Lines.join(QStringLiteral("<br>"));
}

} // namespace

TZpFrameUserInternetExplorer::TZpFrameUserInternetExplorer(TComponent *AOwner, TFormMainZephro &Main)
    : TZpFrame(AOwner), FMain(Main)
{
    SetName(QStringLiteral("ZpFrameUserInternetExplorer"));
    SetTranslateModul(trmZephro);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    SetBounds(0, 0, 480, 300);
    ZpLabelHeading = new TZpLabel(this);
    ZpLabelHeading->SetName(QStringLiteral("ZpLabelHeading"));
    ZpLabelHeading->SetParent(this);
    ZpLabelHeading->SetAutoSize(false);
    ZpLabelHeading->SetHTMLEnabled(true);
    ZpLabelHeading->SetText(QStringLiteral("<b>Výběr prohlížeče pro web</b>"));
    ZpLabelHeading->SetBounds(8, 8, 460, 22);
    // A choice: its radio button, and its points below in a label that selects it too.
    auto Radio = [this](const QString &Name, const QString &Caption, const QString &PointsText, int Top, int Height,
                        TZpLabel *&PointsLabel) {
        auto *R = new TZpRadioButton(this);
        R->SetName(Name);
        R->SetParent(this);
        R->SetCaption(Caption);
        R->SetGroupIndex(1);
        R->SetBounds(8, Top, 460, 22);
        PointsLabel = new TZpLabel(this);
        PointsLabel->SetName(Name + QStringLiteral("Body"));
        PointsLabel->SetParent(this);
        PointsLabel->SetAutoSize(false);
        PointsLabel->SetHTMLEnabled(true);
        PointsLabel->SetWordWrap(true);
        PointsLabel->SetText(PointsText);
        // The text starts 24 below the top of its button: with Top 40 and Height 40 it takes 64 to
        // 104, clear of the next button at 120.
        PointsLabel->SetBounds(30, Top + 24, 446, Height);
        // R is captured by value, because this local pointer is gone by the time of a click. A
        // disabled button ignores clicks on its text too.
        PointsLabel->OnClick = [R](TObject *) {
            if (R->Enabled())
                R->SetCheckedPlain(true);
        };
        return R;
    };
    ZpRadioButtonWebBrowserInternal =
        Radio(QStringLiteral("ZpRadioButtonWebBrowserInternal"), QStringLiteral("Interní prohlížeč jako modul Zephra"),
              Points({"intraportál se v něm nezamyká", "je bezpečný"}), 40, 40, ZpLabelInternal);
    ZpRadioButtonWebBrowserExternal = Radio(
        QStringLiteral("ZpRadioButtonWebBrowserExternal"), QStringLiteral("Externí asociovaný prohlížeč"),
        Points({"váš oblíbený asociovaný program", "máte k dispozici jiné okno aplikace",
                "<b>při ukončení Zephra</b> se musíte <b>odhlásit i v prohlížeči</b> a ukončit všechna okna",
                "při připojení k terminálovému serveru se vždy použije interní prohlížeč"}),
        120, 112, ZpLabelExternal);
    ZpRadioButtonWebBrowserInternal->SetCheckedPlain(true);
    OnDBRefresh = [this](TObject *) {
        // Both buttons are set from the one flag, so they cannot end up in the same state.
        ZpRadioButtonWebBrowserInternal->SetCheckedPlain(FMain.bInternalWebBrowser);
        ZpRadioButtonWebBrowserExternal->SetCheckedPlain(!FMain.bInternalWebBrowser);
        SetAllValueToEnter(true);
    };
    OnDBSave = [this](TObject *) {
        // Only the internal button is read; the external choice is simply its opposite.
        const bool Internal = ZpRadioButtonWebBrowserInternal->Checked();
        FMain.ZephroIni->Write(QStringLiteral("InternalWebBrowser"), Internal);
        FMain.bInternalWebBrowser = Internal;
    };
}
