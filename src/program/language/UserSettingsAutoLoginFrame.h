#pragma once
// The page of the settings dialog for the consent to automatic login ("automatické přihlášení"):
// the consent stored on the server and its date; the two buttons give or withdraw it on the
// server at once, so the dialog's OK and Cancel do not touch it.
#include "package/visual/ZpFrame.h"

#include <QString>

#include <cstdint>

class TZpImBtn;
class TZpLabel;
class TZpPanel;

class TZpFrameUserSettingsAutoLogin : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameUserSettingsAutoLogin)
public:
    explicit TZpFrameUserSettingsAutoLogin(TComponent *AOwner);

    // Reads the consent and its date from the server and shows them.
    void RefreshAutoLogon();
    // Stores the consent (1) or its withdrawal (0), then shows it again.
    void NastavAutoLogon(std::int32_t AutoLogon);

    std::int32_t FAuto = -999;
    QString FAutoDate;
    TZpLabel *ZpLabelAutoInfo = nullptr, *ZpLabelAgree = nullptr, *ZpLabelRefuse = nullptr;
    TZpPanel *ZpPanelAgree = nullptr, *ZpPanelRefuse = nullptr;
    TZpImBtn *ZpImBtnAgree = nullptr, *ZpImBtnRefuse = nullptr;
};
