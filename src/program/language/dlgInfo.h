#pragma once
// The information dialog: a title, an HTML text, a check box "do not show this again" and the
// choice to go on or to close. The main window shows it before it hands a signed-in portal page
// to the outside browser.
#include "package/visual/ZpForm.h"

#include <QString>

#include <cstdint>
#include <functional>

class TZpCheckBox;
class TZpImage;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpScrollBox;

class TDialogInfo : public TZpForm
{
    ZP_CLASSNAME(TDialogInfo)
public:
    explicit TDialogInfo(TComponent *AOwner);
    ~TDialogInfo() override;

    TZpImage *ZpImage1 = nullptr;
    TZpPanel *ZpPanelName = nullptr;
    TZpScrollBox *ZpScrollBox = nullptr;
    TZpLabel *ZpLabelHTML = nullptr;
    TZpImBtn *ZpImBtnClose = nullptr;
    TZpImBtn *ZpImBtnOK = nullptr;
    TZpCheckBox *ZpCheckBoxInfo = nullptr;

    // Shows Popis under the title Nadpis modally; true when the user chose to go on. The check
    // box starts as the opposite of bZobrazovatPriste and gives it back the same way. The
    // dialog keeps its own picture whatever iconIndex asks for.
    bool ShowInfo(const QString &Nadpis, const QString &Popis, bool &bZobrazovatPriste, std::int32_t iconIndex);

    // How the dialog is run (tests answer it); without it the dialog is shown modally.
    std::function<int(TDialogInfo &Dialog)> RunModal;
};

// Creates the dialog, runs its ShowInfo and frees it.
bool ShowInfo(const QString &Nadpis, const QString &Popis, bool &bZobrazovatPriste, std::int32_t iconIndex);
