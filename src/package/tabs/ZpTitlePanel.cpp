/*
 * Builds a heading from a background shape, an icon and one label that holds title and description
 * together as markup. Both text setters go through UpdateLabel, which rewrites the label and has
 * the panel adjust its size; CanAutoSize fits the label to the panel's width and derives the
 * height from the wrapped text.
 */
#include "package/tabs/ZpTitlePanel.h"

#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpShape.h"

#include <algorithm>

TCustomZpTitlePanel::TCustomZpTitlePanel(TComponent *AOwner) : TCustomZpPanel(AOwner)
{
    // Qualified, because this class's own SetCaption would write to the label, which does not
    // exist yet.
    TControl::SetCaption(QString());
    SetHeight(72);

    FZpShapeBackground = new TZpShape(this);
    FZpShapeBackground->SetParent(this);
    FZpShapeBackground->Pen()->SetStyle(psSolid);
    FZpShapeBackground->Pen()->SetColor(clWhite);
    FZpShapeBackground->SetAlign(alTop);
    FZpShapeBackground->SetHeight(58);
    FZpShapeBackground->SetVisible(false);

    FZpImageIcon = new TZpImage(this);
    FZpImageIcon->SetParent(this);
    FZpImageIcon->SetImageListForControlType(ilt64);
    FZpImageIcon->SetImageIndex(29);
    FZpImageIcon->SetBounds(4, 4, 64, 64);

    FZpLabelDescription = new TZpLabel(this);
    FZpLabelDescription->SetParent(this);
    FZpLabelDescription->SetAutoSizeType(asVertical);
    FZpLabelDescription->SetWordWrap(true);
    FZpLabelDescription->SetHTMLEnabled(true);
    FZpLabelDescription->SetEllipsis(teEnd);
    FZpLabelDescription->SetAnchors(TAnchors{akLeft, akTop});
    FZpLabelDescription->SetBounds(78, 4, Width() - 78 - 4, Height() - 4);
    FZpLabelDescription->SetAutoSize(true);
    SetAutoSize(true);
}

TCustomZpTitlePanel::~TCustomZpTitlePanel()
{
    Destroying();
}

void TCustomZpTitlePanel::SetCaption(const TZpCaptionString &Value)
{
    FCaption = Value;
    UpdateLabel();
}

void TCustomZpTitlePanel::SetDescription(const QString &Value)
{
    FDescription = Value;
    UpdateLabel();
}

void TCustomZpTitlePanel::UpdateLabel()
{
    // The two-argument arg fills both places in one pass, so a "%2" inside the title stays plain
    // text.
    FZpLabelDescription->SetCaption(
        QStringLiteral("<font size=4><b>%1</b></font><br>%2").arg(FCaption, FDescription));
    FZpLabelDescription->DoAutosize();
    AdjustSize();
}

TZpImageIndex TCustomZpTitlePanel::GetImageIndex() const
{
    return FZpImageIcon->ImageIndex();
}

void TCustomZpTitlePanel::SetImageIndex(TZpImageIndex Value)
{
    FZpImageIcon->SetImageIndex(Value);
}

bool TCustomZpTitlePanel::GetForDialog() const
{
    return FZpShapeBackground->Visible();
}

void TCustomZpTitlePanel::SetForDialog(bool Value)
{
    FZpShapeBackground->SetVisible(Value);
}

bool TCustomZpTitlePanel::CanAutoSize(int &, int &NewHeight)
{
    // Sizing may be asked for before the constructor has made the label.
    if (!FZpLabelDescription)
        return true;
    const int NewLabelWidth = Width() - FZpLabelDescription->Left() - GetDPIpix(4);
    // A new width wraps the text anew, so the label's height must be brought up to date before it
    // is used below.
    if (NewLabelWidth != FZpLabelDescription->Width()) {
        FZpLabelDescription->SetWidth(NewLabelWidth);
        FZpLabelDescription->DoAutosize();
    }
    if (!HandleAllocated() || (ComponentState().Contains(csDesigning) && ControlCount() == 0))
        return true;
    // With unscaled pixels, a label at top 4 and 90 high gives 98; one 40 high gives 48 and is
    // raised to 72.
    NewHeight = std::max(GetDPIpix(72),
        FZpLabelDescription->Height() + FZpLabelDescription->Top() + GetDPIpix(4));
    return true;
}
