/*
 * Builds the frame that the information dialogs share: a picture on the left, a title above a
 * scrollable HTML text on the right, and an empty strip at the bottom. The caller gets pointers to
 * the parts, puts its own controls on the strip and fills in the texts later. NewInfoDialogButton
 * makes the buttons for that strip. Sizes are passed in unscaled and converted here through the
 * form's GetDPIpix.
 */
#include "program/language/dlgInfoParts.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpPanel.h"

namespace {

// Delphi's clCream.
constexpr TColor cCream = TColor(0xF0FBFF);
constexpr TColor cWhite = TColor(0xFFFFFF);

} // namespace

// Each control is created with the form as its owner, so the returned struct holds plain pointers
// that the caller must not delete. The right-hand panel isn't returned, as callers need only the
// title and the scroll box inside it.
TInfoDialogParts BuildInfoDialogParts(TZpForm *Form, int Icon64, int BottomHeight)
{
    auto Px = [Form](int Value) { return Form->GetDPIpix(Value); };
    TInfoDialogParts P;

    P.PanelBottom = new TZpPanel(Form);
    P.PanelBottom->SetName(QStringLiteral("ZpPanelBottom"));
    P.PanelBottom->SetParent(Form);
    P.PanelBottom->SetBevelOuter(bvNone);
    P.PanelBottom->SetCaption(QString());
    P.PanelBottom->SetHeight(Px(BottomHeight));
    P.PanelBottom->SetAlign(alBottom);

    P.PanelLeft = new TZpPanel(Form);
    P.PanelLeft->SetName(QStringLiteral("ZpPanelLeft"));
    P.PanelLeft->SetParent(Form);
    P.PanelLeft->SetBevelOuter(bvNone);
    P.PanelLeft->SetCaption(QString());
    P.PanelLeft->SetWidth(Px(69));
    P.PanelLeft->SetAlign(alLeft);

    P.ZpImage1 = new TZpImage(Form);
    P.ZpImage1->SetName(QStringLiteral("ZpImage1"));
    P.ZpImage1->SetParent(P.PanelLeft);
    P.ZpImage1->SetImageListForControlType(ilt64);
    P.ZpImage1->SetImageIndex(Icon64);
    // The picture spans 2 to 66 across, which fits the left panel's width of 69.
    P.ZpImage1->SetBounds(Px(2), Px(8), Px(64), Px(64));

    // The title and the text stand right of the picture.
    auto *PanelRight = new TZpPanel(Form);
    PanelRight->SetName(QStringLiteral("ZpPanelRight"));
    PanelRight->SetParent(Form);
    PanelRight->SetBevelOuter(bvNone);
    PanelRight->SetCaption(QString());
    PanelRight->SetAlign(alClient);

    P.ZpPanelName = new TZpPanel(Form);
    P.ZpPanelName->SetName(QStringLiteral("ZpPanelName"));
    P.ZpPanelName->SetParent(PanelRight);
    P.ZpPanelName->SetMarginSize(Px(4));
    P.ZpPanelName->SetTag(1);
    // The title and the text below are set by the dialogs at run time, so both are left out of the
    // translation of captions.
    P.ZpPanelName->SetTranslateType(trNone);
    P.ZpPanelName->SetBevelOuter(bvLowered);
    P.ZpPanelName->SetColor(cCream);
    // HTML must be on for the title, since the day tip dialog puts a font tag in front of the
    // name.
    P.ZpPanelName->CaptionInfo()->SetHTMLEnabled(true);
    P.ZpPanelName->CaptionInfo()->SetAlignmentHorz(afLeft);
    P.ZpPanelName->CaptionInfo()->SetShadeMode(shmLightAndShade);
    P.ZpPanelName->CaptionInfo()->SetTextEllipsis(teEnd);
    P.ZpPanelName->SetCaption(QString());
    P.ZpPanelName->SetHeight(Px(29));
    P.ZpPanelName->SetAlign(alTop);

    P.ZpScrollBox = new TZpScrollBox(Form);
    P.ZpScrollBox->SetName(QStringLiteral("ZpScrollBox"));
    P.ZpScrollBox->SetParent(PanelRight);
    P.ZpScrollBox->SetColor(cWhite);
    P.ZpScrollBox->SetAlign(alClient);

    P.ZpLabelHTML = new TZpLabel(Form);
    P.ZpLabelHTML->SetName(QStringLiteral("ZpLabelHTML"));
    P.ZpLabelHTML->SetParent(P.ZpScrollBox);
    P.ZpLabelHTML->SetTag(-1);
    P.ZpLabelHTML->SetTranslateType(trNone);
    P.ZpLabelHTML->SetColor(cWhite);
    P.ZpLabelHTML->SetHTMLEnabled(true);
    // The width follows the scroll box and the text wraps to it, so only the height grows with the
    // content. A long text thus becomes taller than the box and can be scrolled, instead of being
    // cut off.
    P.ZpLabelHTML->SetWordWrap(true);
    P.ZpLabelHTML->SetAutoSizeType(asVertical);
    P.ZpLabelHTML->SetAutoSize(true);
    P.ZpLabelHTML->SetAlignWithMargins(true);
    P.ZpLabelHTML->SetAlign(alTop);
    return P;
}

// Left, Top and Width are unscaled, and the height is fixed at 28, which callers count on when
// they choose the height of the strip. Anchors are left to the caller, to be set once the bounds
// are in place.
TZpImBtn *NewInfoDialogButton(TZpForm *Form, TZpPanel *Parent, const QString &Name, const QString &Caption,
                              int Image, int ModalResult, int Left, int Top, int Width)
{
    auto *B = new TZpImBtn(Form);
    B->SetName(Name);
    B->SetParent(Parent);
    B->SetCaption(Caption);
    // The modal result brings an image of its own; the button's image comes after it.
    B->SetModalResult(ModalResult);
    B->SetImageIndex(Image);
    B->SetBounds(Form->GetDPIpix(Left), Form->GetDPIpix(Top), Form->GetDPIpix(Width), Form->GetDPIpix(28));
    return B;
}
