/*
 * Shows whether the user has agreed to automatic login and lets two buttons change it. A press
 * sends the new value to the server and then reads the state back, so the label shows what the
 * server holds and not what was asked for. A refresh of the page runs the same read, which fills
 * FAuto and FAutoDate, and the label's text is made from these two.
 */
#include "program/language/UserSettingsAutoLoginFrame.h"

#include "program/language/UserSettingsSection.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"

TZpFrameUserSettingsAutoLogin::TZpFrameUserSettingsAutoLogin(TComponent *AOwner) : TZpFrame(AOwner)
{
    SetName(QStringLiteral("ZpFrameUserSettingsAutoLogin"));
    SetTranslateModul(trmZephro);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    Padding()->SetMargins(8, 8, 12, 8);
    SetBounds(0, 0, 480, 330);
    // Added bottom-up: each new top-aligned control goes above the ones before it.
    auto Section = [this](const QString &Name, const QString &Text, const QString &Button, int Image, TZpLabel *&Label,
                          TZpImBtn *&Btn) {
        return AddUserSettingsSection(this, Name, Text, Button, Image, 110, Label, Btn);
    };
    ZpPanelRefuse = Section(QStringLiteral("Refuse"),
                            QStringLiteral("<font color=\"#cc0000\"><b>Nechci se automaticky přihlašovat do Zephra</b></font>"),
                            QStringLiteral("Zakázat automatické přihlášení"), 113, ZpLabelRefuse, ZpImBtnRefuse);
    ZpPanelAgree = Section(
        QStringLiteral("Agree"),
        QStringLiteral("<font color=\"#cc0000\"><b>Souhlasím s automatickým přihlášením do Zephra na počítačích, kde jsem "
                       "přihlášen do počítače pomocí Orko loginu a Orko hesla</b></font><br>Výhodou je, že se Zephro "
                       "nezamyká. Zamykejte si počítač, pokud ho necháváte bez dozoru."),
        QStringLiteral("Souhlasím s automatickým přihlášením"), 115, ZpLabelAgree, ZpImBtnAgree);
    ZpLabelAutoInfo = new TZpLabel(this);
    ZpLabelAutoInfo->SetName(QStringLiteral("ZpLabelAutoInfo"));
    ZpLabelAutoInfo->SetParent(this);
    ZpLabelAutoInfo->SetAutoSize(false);
    ZpLabelAutoInfo->SetHTMLEnabled(true);
    // The text set later is put together from translated words and a date, so the label itself
    // must not translate it.
    ZpLabelAutoInfo->SetTranslateType(trNone);
    ZpLabelAutoInfo->SetAlignmentVert(taCenterVert);
    ZpLabelAutoInfo->SetHeight(32);
    ZpLabelAutoInfo->SetAlign(alTop);
    // Created after both panels and moved to the top, the label stands above them.
    ZpLabelAutoInfo->SetTop(0);
    ZpImBtnAgree->OnPress = [this](TObject *) { NastavAutoLogon(1); };
    ZpImBtnRefuse->OnPress = [this](TObject *) { NastavAutoLogon(0); };
    OnDBRefresh = [this](TObject *) { RefreshAutoLogon(); };
}

void TZpFrameUserSettingsAutoLogin::RefreshAutoLogon()
{
    TdmZpFrame *dm = new TdmZpFrame();
    // Frees the data module on any way out of the method, an exception included.
    struct TFree
    {
        TdmZpFrame *&Dm;
        ~TFree() { DMCloseFreeAndNil(Dm); }
    } Free{dm};
    // Both fields are reset before the query, so a failed read cannot leave an earlier consent and
    // its date on the page.
    FAuto = -999;
    FAutoDate.clear();
    if (FastQueryOpen(dm, QStringLiteral("Zephro_AutomatickePrihlaseni"), qaViewDetail, {Variant("XXXUID"), Variant(0)})) {
        FAuto = GetIntField(dm, QStringLiteral("kerberos_auto"), -999);
        FAutoDate = GetStrField(dm, QStringLiteral("kerberos_auto_date"), QString());
    }
    // Only 1 counts as consent; 0 and the -999 of an unread value give the same "not set" text.
    // The date is escaped because the label renders HTML.
    ZpLabelAutoInfo->SetText(FAuto == 1 ? TrA(QStringLiteral("Souhlas byl nastaven: ")) + FAutoDate.toHtmlEscaped()
                                        : TrA(QStringLiteral("Souhlas není nastaven")));
}

void TZpFrameUserSettingsAutoLogin::NastavAutoLogon(std::int32_t AutoLogon)
{
    FastQueryExec(QStringLiteral("Zephro_AutomatickePrihlaseni"), qaModify,
                  {Variant("AUTO"), Variant(AutoLogon), Variant("XXXUID"), Variant(0)});
    // After a refused write this shows the state the server still has.
    RefreshAutoLogon();
}
