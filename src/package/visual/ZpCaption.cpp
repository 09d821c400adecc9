/*
 * Keeps one rich-text object in step with a control's caption and draws it. Construction ends in
 * SetHTMLEnabled, which builds that object, so the later methods use it without testing whether it
 * exists or fall back to a default. Text, icons and font are pulled from the owner through events;
 * the options live partly in the text object and partly here. Painting, measuring and hit testing
 * share that object and its current rectangle, and refresh the font first because the layout
 * depends on it. PaintTo adds the report of the link under the mouse to the work of PaintText.
 */
#include "package/visual/ZpCaption.h"

#include "package/richtext/HxHTMLText.h"
#include "platform/Controls.h"

TZpCaptionedComponentCaption::TZpCaptionedComponentCaption(TObject *DirectOwner, TControl *OwnerControl)
    : TZpCaptionedComponentCaption(DirectOwner, OwnerControl, TZpCaptionOptions())
{
}

TZpCaptionedComponentCaption::TZpCaptionedComponentCaption(TObject *DirectOwner, TControl *OwnerControl,
    const TZpCaptionOptions &Options)
    : FDirectOwner(DirectOwner), FOwnerControl(OwnerControl), FInitial(Options),
      FAlignmentVert(Options.AlignmentVert), FShiftOutline(std::make_unique<TShiftOutline>(OwnerControl))
{
    // No text object exists yet, so this call passes the unchanged test and builds the plain one
    // from FInitial. The events are still unassigned, so it starts with an empty text, no image
    // list and the unmodified core font.
    SetHTMLEnabled(false);
}

TZpCaptionedComponentCaption::~TZpCaptionedComponentCaption()
{
    FShiftOutline.reset();
    FCaptionText.reset();
}

TZpDPIInfo *TZpCaptionedComponentCaption::ZpCoreGetDPIInfo()
{
    // The control decides the DPI when there is one; a caption without a control uses its direct
    // owner.
    TObject *Owner = FOwnerControl ? static_cast<TObject *>(FOwnerControl) : FDirectOwner;
    return GetZpCore()->GetDPIInfo(Owner);
}

void TZpCaptionedComponentCaption::InvalidateOwner()
{
    if (FOwnerControl)
        FOwnerControl->Invalidate();
}

// ---------------------------------------------------------------- properties

bool TZpCaptionedComponentCaption::HTMLEnabled() const
{
    return dynamic_cast<THTMLString *>(FCaptionText.get()) != nullptr;
}

void TZpCaptionedComponentCaption::SetHTMLEnabled(bool NewValue)
{
    // Runs before the unchanged test, so the owner is told of an empty link even when the kind
    // stays the same.
    DoSetHotURL(QString());
    if (FCaptionText && HTMLEnabled() == NewValue)
        return;
    // The getters still read the old object, so its options carry over.
    const bool Wrap = GetWordWrap();
    const TAlignFlags Align = GetAlignmentHorz();
    const TTextEllipsis Ellipsis = GetTextEllipsis();
    std::unique_ptr<THTMLTextString> Text;
    if (NewValue)
        Text = std::make_unique<THTMLString>(this, GetCanCreateRGN(), false, DoGetImageList(), TPoint(0, 0), Ellipsis,
            Wrap, Align, DoGetCaptionText(), Ripple(), RippleColor(), TColor(0xFF0000), ShowAccelChar());
    else
        Text = std::make_unique<TTextString>(this, GetCanCreateRGN(), false, DoGetImageList(), TPoint(0, 0), Ellipsis,
            Wrap, Align, DoGetCaptionText(), Ripple(), RippleColor(), TColor(0xFF0000), ShowAccelChar());
    // The old object must live until this point, since the getters above and AssignTo read from
    // it. The move below destroys it, so a pointer taken earlier from CaptionText() must not be
    // used afterwards.
    if (FCaptionText)
        FCaptionText->AssignTo(*Text);
    FCaptionText = std::move(Text);
    DoUpdateFont(true);
}

bool TZpCaptionedComponentCaption::ShowAccelChar() const
{
    // The fallback is what SetHTMLEnabled passes to the first text object, as are those of Ripple
    // and RippleColor.
    return FCaptionText ? FCaptionText->ShowAccelChar() : true;
}

void TZpCaptionedComponentCaption::SetShowAccelChar(bool NewValue)
{
    if (FCaptionText && FCaptionText->ShowAccelChar() != NewValue) {
        FCaptionText->SetShowAccelChar(NewValue);
        InvalidateOwner();
    }
}

void TZpCaptionedComponentCaption::SetWordWrap(bool NewValue)
{
    if (FCaptionText && FCaptionText->WordWrap() != NewValue) {
        FCaptionText->SetWordWrap(NewValue);
        InvalidateOwner();
    }
}

void TZpCaptionedComponentCaption::SetAlignmentHorz(TAlignFlags NewValue)
{
    if (FCaptionText && FCaptionText->AlignH() != NewValue) {
        FCaptionText->SetHAlign(NewValue);
        InvalidateOwner();
    }
}

void TZpCaptionedComponentCaption::SetAlignmentVert(TAlignmentVert NewValue)
{
    // Vertical alignment is kept here because the text object receives it only as the offset that
    // PaintText computes.
    if (FAlignmentVert != NewValue) {
        FAlignmentVert = NewValue;
        InvalidateOwner();
    }
}

void TZpCaptionedComponentCaption::SetShadeMode(TShadeMode NewValue)
{
    if (FShadeMode != NewValue) {
        FShadeMode = NewValue;
        InvalidateOwner();
    }
}

void TZpCaptionedComponentCaption::SetShiftOutline(const TShiftOutline *NewValue)
{
    // A null source leaves the present offsets untouched.
    if (!NewValue)
        return;
    FShiftOutline->SetShadeX(NewValue->ShadeX());
    FShiftOutline->SetShadeY(NewValue->ShadeY());
    FShiftOutline->SetLightX(NewValue->LightX());
    FShiftOutline->SetLightY(NewValue->LightY());
}

void TZpCaptionedComponentCaption::SetTextEllipsis(TTextEllipsis NewValue)
{
    if (FCaptionText && FCaptionText->TextEllipsis() != NewValue) {
        FCaptionText->SetTextEllipsis(NewValue);
        InvalidateOwner();
    }
}

bool TZpCaptionedComponentCaption::Ripple() const
{
    return FCaptionText ? FCaptionText->ForcedRipple : false;
}

void TZpCaptionedComponentCaption::SetRipple(bool NewValue)
{
    if (FCaptionText && FCaptionText->ForcedRipple != NewValue) {
        FCaptionText->ForcedRipple = NewValue;
        InvalidateOwner();
    }
}

TColor TZpCaptionedComponentCaption::RippleColor() const
{
    return FCaptionText ? FCaptionText->RippleColor : TColor(255);
}

void TZpCaptionedComponentCaption::SetRippleColor(TColor NewValue)
{
    if (FCaptionText && FCaptionText->RippleColor != NewValue) {
        FCaptionText->RippleColor = NewValue;
        InvalidateOwner();
    }
}

bool TZpCaptionedComponentCaption::GetWordWrap()
{
    // FInitial counts only until the first text object is built; from then on that object holds
    // the current value.
    return FCaptionText ? FCaptionText->WordWrap() : FInitial.WordWrap;
}

TAlignFlags TZpCaptionedComponentCaption::GetAlignmentHorz()
{
    return FCaptionText ? FCaptionText->AlignH() : FInitial.AlignmentHorz;
}

TTextEllipsis TZpCaptionedComponentCaption::GetTextEllipsis()
{
    return FCaptionText ? FCaptionText->TextEllipsis() : FInitial.TextEllipsis;
}

// ---------------------------------------------------------------- font, painting, measuring

void TZpCaptionedComponentCaption::DoUpdateFont(bool ResetCaptionTextElement)
{
    // Each call starts again from the core font, colour 0 and an empty style, so OnUpdateFont has
    // to apply its changes every time; nothing is kept from the previous call.
    QString Name;
    std::int32_t Height = 0;
    ZpCoreGetDPIInfo()->GetCoreFontNameAndHeight(Name, Height);
    TColor Color = 0;
    TFontStyles Style;
    if (OnUpdateFont)
        OnUpdateFont(this, ResetCaptionTextElement, Name, Height, Color, Style);
    if (FCaptionText) {
        FCaptionText->SetInitFontName(Name);
        FCaptionText->SetInitFontHeight(Height);
        FCaptionText->SetInitFontColor(Color);
        FCaptionText->SetInitFontStyle(Style);
    }
    // Painting calls this method with false; a repaint from there would start another painting
    // inside the current one.
    if (ResetCaptionTextElement && FOwnerControl)
        FOwnerControl->Repaint();
}

void TZpCaptionedComponentCaption::SetPaintRect(const TRect &NewPaintRect)
{
    FCaptionText->SetRect(NewPaintRect);
}

TRect TZpCaptionedComponentCaption::PaintText(TCanvas *Canvas, const TRect &NewPaintRect, bool Enabled,
    TColor ColorBtnHighlight, TColor ColorBtnShadow, TPoint MousePosInClient, QString &URL)
{
    URL.clear();
    DoUpdateFont(false);
    FCaptionText->SetRect(NewPaintRect);
    // Measured only after the font and rectangle are set, as both determine the room needed.
    TRect Needed = FCaptionText->NeededRect();
    const int Room = NewPaintRect.Height() - Needed.Height();
    // With a rectangle 40 high and a text needing 16, Room is 24 and the offset is 0 at the top,
    // 12 centred and 24 at the bottom. A text needing 50 makes Room -10, so centred it starts 5
    // above the top edge.
    const int Off = FAlignmentVert == taTopJustify ? 0 : FAlignmentVert == taBottomJustify ? Room : Room / 2;
    FCaptionText->SetOffset(TPoint(0, Off));
    FCaptionText->Paint(Canvas, Enabled, ColorBtnHighlight, ColorBtnShadow, clHxNoColor, clHxNoColor, FShadeMode,
        FShiftOutline.get(), MousePosInClient, URL);
    // The measurement was taken without the new offset, so it is shifted to match where the text
    // was painted.
    Needed.Offset(0, Off);
    return Needed;
}

void TZpCaptionedComponentCaption::PaintTo(TCanvas *Canvas, const TRect &NewPaintRect, bool Enabled,
    TColor ColorBtnHighlight, TColor ColorBtnShadow, TPoint /*MousePosOnScreen*/, TPoint MousePosInClient)
{
    if (FCaptionText->Value().isEmpty())
        return;
    QString URL;
    PaintText(Canvas, NewPaintRect, Enabled, ColorBtnHighlight, ColorBtnShadow, MousePosInClient, URL);
    // Sent after each painting of a non-empty text, even with an empty URL, which is how the owner
    // learns that the mouse has left a link.
    DoSetHotURL(URL);
}

QString TZpCaptionedComponentCaption::AcceleratorList()
{
    DoUpdateFont(false);
    return FCaptionText->AccelatorList();
}

TRect TZpCaptionedComponentCaption::NeededRect()
{
    DoUpdateFont(false);
    return FCaptionText->NeededRect();
}

TRect TZpCaptionedComponentCaption::NeededRectFor(const TRect &PaintRect)
{
    DoUpdateFont(false);
    // The rectangle stays in force, so a later NeededRect measures in it too.
    FCaptionText->SetRect(PaintRect);
    return FCaptionText->NeededRect();
}

bool TZpCaptionedComponentCaption::IsAnchor(TPoint MousePoint, QString &MouseURL)
{
    DoUpdateFont(false);
    // No rectangle or offset is set here; the text object still holds those from the last painting
    // or measuring.
    return FCaptionText->IsAnchor(MousePoint, MouseURL);
}

void TZpCaptionedComponentCaption::AssignTo(TPersistent *Dest)
{
    auto *Other = dynamic_cast<TZpCaptionedComponentCaption *>(Dest);
    if (!Other) {
        TPersistent::AssignTo(Dest);
        return;
    }
    // Text is copied between the existing objects first; SetHTMLEnabled below then carries it into
    // a new object if the kinds differ. The events are not copied, so Other keeps its own owner's
    // handlers.
    FCaptionText->AssignTo(*Other->FCaptionText);
    Other->FAlignmentVert = FAlignmentVert;
    Other->FShadeMode = FShadeMode;
    Other->SetShiftOutline(FShiftOutline.get());
    Other->SetHTMLEnabled(HTMLEnabled());
    Other->InvalidateOwner();
}

void TZpCaptionedComponentCaption::DoSetHotURL(const QString &HotURL)
{
    if (OnSetHotURL)
        OnSetHotURL(this, HotURL);
}

TZpImageList *TZpCaptionedComponentCaption::DoGetImageList()
{
    return OnGetImageList ? OnGetImageList(this) : nullptr;
}

QString TZpCaptionedComponentCaption::DoGetCaptionText()
{
    return OnGetCaptionText ? OnGetCaptionText(this) : QString();
}

// ---------------------------------------------------------------- fixed-option classes

TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf::TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(TObject *DirectOwner,
    TControl *OwnerControl)
    : TZpCaptionedComponentCaptionWWtAlTEe(DirectOwner, OwnerControl,
          TZpCaptionOptions{true, afLeft, taTopJustify, teEnd})
{
}

TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf::TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(TObject *DirectOwner,
    TControl *OwnerControl, TUpdateFontEvent UpdateFont)
    : TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(DirectOwner, OwnerControl)
{
    // Assigned after the base has already set the font once, so the handler first runs at the next
    // font update.
    OnUpdateFont = std::move(UpdateFont);
}
