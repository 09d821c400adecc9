#include "program/language/UserBrowserFrame.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/SettingsStore.h"

#include "package/controls/ZpLabel.h"
#include "package/controls/ZpRadioButton.h"
#include "package/visual/ZpCaption.h"

namespace {

// A caption's points, each on a line of its own after the point icon.
QString Points(const QString &Caption, std::initializer_list<const char *> Items)
{
    QString Text = Caption;
    for (const char *Item : Items)
        Text += QStringLiteral("<br>&nbsp;&nbsp;&nbsp;<img src=\"idx:365\"> ") + QString::fromUtf8(Item);
    return Text;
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
    auto Radio = [this](const QString &Name, const QString &Caption, int Top, int Height) {
        auto *R = new TZpRadioButton(this);
        R->SetName(Name);
        R->SetParent(this);
        R->CaptionInfo()->SetHTMLEnabled(true);
        R->SetCaption(Caption);
        R->SetGroupIndex(1);
        R->SetBounds(8, Top, 460, Height);
        return R;
    };
    ZpRadioButtonWebBrowserInternal =
        Radio(QStringLiteral("ZpRadioButtonWebBrowserInternal"),
              Points(QStringLiteral("Interní prohlížeč jako modul Zephra"), {"intraportál se v něm nezamyká", "je bezpečný"}),
              40, 64);
    ZpRadioButtonWebBrowserExternal = Radio(
        QStringLiteral("ZpRadioButtonWebBrowserExternal"),
        Points(QStringLiteral("Externí asociovaný prohlížeč"),
               {"váš oblíbený asociovaný program", "máte k dispozici jiné okno aplikace",
                "<b>při ukončení Zephra</b> se musíte <b>odhlásit i v prohlížeči</b> a ukončit všechna okna",
                "při připojení k terminálovému serveru se vždy použije interní prohlížeč"}),
        112, 110);
    ZpRadioButtonWebBrowserInternal->SetCheckedPlain(true);
    OnDBRefresh = [this](TObject *) {
        ZpRadioButtonWebBrowserInternal->SetCheckedPlain(FMain.bInternalWebBrowser);
        ZpRadioButtonWebBrowserExternal->SetCheckedPlain(!FMain.bInternalWebBrowser);
        SetAllValueToEnter(true);
    };
    OnDBSave = [this](TObject *) {
        const bool Internal = ZpRadioButtonWebBrowserInternal->Checked();
        FMain.ZephroIni->Write(QStringLiteral("InternalWebBrowser"), Internal);
        FMain.bInternalWebBrowser = Internal;
    };
}
