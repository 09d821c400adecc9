#pragma once
// The caption element of a package control: it owns the rich-text object that lays out and
// paints the caption (plain text, or markup with HTMLEnabled), keeps the vertical alignment and
// the shade settings, gives the text the core font of the control's DPI (which the owner may
// change through OnUpdateFont), paints it into a rectangle, reports the link under the mouse
// and measures the room it needs. The owner supplies the text, the image list of embedded icons
// and the font through events. Twelve subclasses differ only in their initial options.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpUDef.h"
#include "platform/Component.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QString>

#include <functional>
#include <memory>

class TCanvas;
class TControl;
class THTMLTextString;
class TZpCaptionedComponentCaption;
class TZpImageList;

using TAnchorClickEvent = std::function<void(TObject *Sender, const QString &Anchor)>;
using TGetCanvasEvent = std::function<TCanvas *(TObject *Sender)>;
using TGetImageListEvent = std::function<TZpImageList *(TObject *Sender)>;
using TGetRectEvent = std::function<TRect(TObject *Sender)>;
using TGetCaptionTextEvent = std::function<QString(TObject *Sender)>;
using TUpdateFontEvent = std::function<void(TZpCaptionedComponentCaption *Sender, bool ResetCaptionTextElement,
    QString &FontName, std::int32_t &FontHeight, TColor &FontColor, TFontStyles &FontStyle)>;

// The initial options of a caption class (what its getters answer before a text object exists).
struct TZpCaptionOptions
{
    bool WordWrap = false;
    TAlignFlags AlignmentHorz = afLeft;
    TAlignmentVert AlignmentVert = taCenterVert;
    TTextEllipsis TextEllipsis = teNone;
};

class TZpCaptionedComponentCaption : public TPersistent, public TZpCoreClient
{
    ZP_CLASSNAME(TZpCaptionedComponentCaption)
public:
    TZpCaptionedComponentCaption(TObject *DirectOwner, TControl *OwnerControl);
    ~TZpCaptionedComponentCaption() override;

    // DPI entry: that of the control it belongs to.
    TZpDPIInfo *ZpCoreGetDPIInfo() override;

    TObject *DirectOwner() const { return FDirectOwner; }
    TControl *OwnerControl() const { return FOwnerControl; }
    // The rich-text object (owned; replaced when HTMLEnabled changes kind).
    THTMLTextString *CaptionText() const { return FCaptionText.get(); }

    TAnchorClickEvent OnSetHotURL;
    TGetImageListEvent OnGetImageList;
    TGetCaptionTextEvent OnGetCaptionText;
    TUpdateFontEvent OnUpdateFont;

    bool HTMLEnabled() const;
    // Switches between plain text and markup, keeping the text and the options; no link is hot
    // afterwards.
    void SetHTMLEnabled(bool NewValue);
    bool ShowAccelChar() const;
    void SetShowAccelChar(bool NewValue);
    bool WordWrap() { return GetWordWrap(); }
    void SetWordWrap(bool NewValue);
    TAlignFlags AlignmentHorz() { return GetAlignmentHorz(); }
    void SetAlignmentHorz(TAlignFlags NewValue);
    TAlignmentVert AlignmentVert() const { return FAlignmentVert; }
    void SetAlignmentVert(TAlignmentVert NewValue);
    TShadeMode ShadeMode() const { return FShadeMode; }
    void SetShadeMode(TShadeMode NewValue);
    TShiftOutline *ShiftOutline() const { return FShiftOutline.get(); }
    // Copies the four offsets.
    void SetShiftOutline(const TShiftOutline *NewValue);
    TTextEllipsis TextEllipsis() { return GetTextEllipsis(); }
    void SetTextEllipsis(TTextEllipsis NewValue);
    bool Ripple() const;
    void SetRipple(bool NewValue);
    TColor RippleColor() const;
    void SetRippleColor(TColor NewValue);

    // The text object's value when it exists, else the class's initial option.
    virtual bool GetWordWrap();
    virtual TAlignFlags GetAlignmentHorz();
    virtual TTextEllipsis GetTextEllipsis();
    // The text object never builds a window region.
    virtual bool GetCanCreateRGN() { return false; }

    // Gives the text object the core font of this caption's DPI, as OnUpdateFont changes it; a
    // reset repaints the owner control at once.
    void DoUpdateFont(bool ResetCaptionTextElement);
    void SetPaintRect(const TRect &NewPaintRect);
    // Paints the text in NewPaintRect as its vertical alignment places it and tells the owner
    // the link under the mouse; an empty text paints nothing and leaves the hot link alone.
    void PaintTo(TCanvas *Canvas, const TRect &NewPaintRect, bool Enabled, TColor ColorBtnHighlight,
        TColor ColorBtnShadow, TPoint MousePosOnScreen, TPoint MousePosInClient);
    // The painting of PaintTo without the owner's notice: returns the rectangle the text covers
    // and the link under the mouse in URL.
    TRect PaintText(TCanvas *Canvas, const TRect &NewPaintRect, bool Enabled, TColor ColorBtnHighlight,
        TColor ColorBtnShadow, TPoint MousePosInClient, QString &URL);
    // The accelerator characters of the text.
    QString AcceleratorList();
    // The rectangle the text needs in its current rectangle, respectively in PaintRect (which
    // becomes its rectangle).
    TRect NeededRect();
    TRect NeededRectFor(const TRect &PaintRect);
    bool IsAnchor(TPoint MousePoint, QString &MouseURL);

    void DoSetHotURL(const QString &HotURL);
    TZpImageList *DoGetImageList();
    QString DoGetCaptionText();

protected:
    TZpCaptionedComponentCaption(TObject *DirectOwner, TControl *OwnerControl, const TZpCaptionOptions &Options);
    void AssignTo(TPersistent *Dest) override;
    void InvalidateOwner();

private:
    TObject *FDirectOwner;
    TControl *FOwnerControl;
    TZpCaptionOptions FInitial;
    TAlignmentVert FAlignmentVert = taCenterVert;
    TShadeMode FShadeMode = shmNone;
    std::unique_ptr<TShiftOutline> FShiftOutline;
    std::unique_ptr<THTMLTextString> FCaptionText;
};

using TZpCaptionedComponentCaptionClass = TClassOf<TZpCaptionedComponentCaption, TObject *, TControl *>;

// The fixed-option classes (word wrap, horizontal, vertical alignment, ellipsis as their table
// says; the names only hint at it).
#define ZP_CAPTION_CLASS(Name, Base, WW, AH, AV, TE)                                                         \
    class Name : public Base                                                                                 \
    {                                                                                                         \
        ZP_CLASSNAME(Name)                                                                                    \
    public:                                                                                                   \
        Name(TObject *DirectOwner, TControl *OwnerControl)                                                    \
            : Base(DirectOwner, OwnerControl, TZpCaptionOptions{WW, AH, AV, TE})                             \
        {                                                                                                     \
        }                                                                                                     \
                                                                                                              \
    protected:                                                                                                \
        Name(TObject *DirectOwner, TControl *OwnerControl, const TZpCaptionOptions &Options)                 \
            : Base(DirectOwner, OwnerControl, Options)                                                        \
        {                                                                                                     \
        }                                                                                                     \
    }

ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfAl, TZpCaptionedComponentCaption, false, afLeft, taCenterVert, teNone);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfAlAVt, TZpCaptionedComponentCaption, false, afLeft, taTopJustify, teNone);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfAc, TZpCaptionedComponentCaption, false, afCenter, taCenterVert, teNone);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfAcAVt, TZpCaptionedComponentCaption, false, afLeft, taTopJustify, teNone);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfAlTEe, TZpCaptionedComponentCaption, false, afLeft, taCenterVert, teEnd);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWtAlTEe, TZpCaptionedComponentCaption, true, afLeft, taCenterVert, teEnd);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfArTEe, TZpCaptionedComponentCaption, false, afRight, taCenterVert, teEnd);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWfArAVtTEe, TZpCaptionedComponentCaptionWWfArTEe, false, afRight, taTopJustify, teEnd);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWtArTEe, TZpCaptionedComponentCaption, true, afRight, taCenterVert, teEnd);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWtArAVtTEeRGNf, TZpCaptionedComponentCaptionWWtArTEe, true, afRight, taTopJustify, teEnd);
ZP_CAPTION_CLASS(TZpCaptionedComponentCaptionWWtAcTEe, TZpCaptionedComponentCaption, true, afCenter, taCenterVert, teEnd);

#undef ZP_CAPTION_CLASS

// Caption 1 of check boxes and radio buttons; may take the owner's font handler at creation.
class TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf : public TZpCaptionedComponentCaptionWWtAlTEe
{
    ZP_CLASSNAME(TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf)
public:
    TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(TObject *DirectOwner, TControl *OwnerControl);
    TZpCaptionedComponentCaptionWWtAlAVtTEeRGNf(TObject *DirectOwner, TControl *OwnerControl,
        TUpdateFontEvent UpdateFont);
};
