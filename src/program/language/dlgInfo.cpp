/*
 * Asks the user whether to go on, and carries the "do not show again" choice in and out through a
 * reference. The constructor takes the shared layout from BuildInfoDialogParts and adds the check
 * box and two buttons. The method ShowInfo fills in the texts, runs the dialog and turns its modal
 * result into a bool. The free function of the same name wraps that in a dialog created for a
 * single call.
 */
#include "program/language/dlgInfo.h"

#include "program/language/dlgInfoParts.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"

#include <memory>

TDialogInfo::TDialogInfo(TComponent *AOwner) : TZpForm(AOwner)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogInfo"));
    SetTranslateModul(trmZephro);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Informace"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(485));
    SetClientHeight(Px(282));
    Constraints()->SetMinWidth(Px(450));
    Constraints()->SetMinHeight(Px(300));

    // One row of buttons is enough here: it starts at 8 and is 28 high, which leaves 8 below in
    // the strip of 44.
    const TInfoDialogParts P = BuildInfoDialogParts(this, 60, 44);
    ZpImage1 = P.ZpImage1;
    ZpPanelName = P.ZpPanelName;
    ZpScrollBox = P.ZpScrollBox;
    ZpLabelHTML = P.ZpLabelHTML;

    ZpCheckBoxInfo = new TZpCheckBox(this);
    ZpCheckBoxInfo->SetName(QStringLiteral("ZpCheckBoxInfo"));
    ZpCheckBoxInfo->SetParent(P.PanelBottom);
    ZpCheckBoxInfo->SetCaption(QStringLiteral("Příště tuto informaci nezobrazovat"));
    ZpCheckBoxInfo->SetUseRecoloring(false);
    ZpCheckBoxInfo->SetBounds(Px(8), Px(12), Px(230), Px(20));

    const int Right = 485 - 8;
    ZpImBtnClose = NewInfoDialogButton(this, P.PanelBottom, QStringLiteral("ZpImBtnClose"), QStringLiteral("&Zavřít"),
                                       95, mrOk, Right - 100, 8, 100);
    ZpImBtnClose->SetCancel(true);
    ZpImBtnClose->SetAnchors(TAnchors{akRight, akTop});
    ZpImBtnOK = NewInfoDialogButton(this, P.PanelBottom, QStringLiteral("ZpImBtnOK"), QStringLiteral("&Pokračovat"), 96,
                                    mrYes, Right - 100 - 6 - 110, 8, 110);
    ZpImBtnOK->SetAnchors(TAnchors{akRight, akTop});
}

TDialogInfo::~TDialogInfo() = default;

bool TDialogInfo::ShowInfo(const QString &Nadpis, const QString &Popis, bool &bZobrazovatPriste, std::int32_t)
{
    // The box asks the reverse of the flag, so the value is negated here and again when it is read
    // back.
    ZpCheckBoxInfo->SetCheckedPlain(!bZobrazovatPriste);
    ZpLabelHTML->SetCaption(Popis);
    ZpPanelName->SetCaption(Nadpis);
    const int Result = RunModal ? RunModal(*this) : ShowModal();
    // Read back after either button, so a ticked box counts even when the user closes instead of
    // going on.
    bZobrazovatPriste = !ZpCheckBoxInfo->Checked();
    // Close gives mrOk, which counts as a refusal just like any other result but mrYes.
    return Result == mrYes;
}

bool ShowInfo(const QString &Nadpis, const QString &Popis, bool &bZobrazovatPriste, std::int32_t iconIndex)
{
    // The dialog has no owner, so the unique_ptr alone frees it. AfterConstruction and
    // BeforeDestruction are called by hand around its use, while the object is complete.
    std::unique_ptr<TDialogInfo> Dialog(new TDialogInfo(nullptr));
    Dialog->AfterConstruction();
    const bool Result = Dialog->ShowInfo(Nadpis, Popis, bZobrazovatPriste, iconIndex);
    Dialog->BeforeDestruction();
    return Result;
}
