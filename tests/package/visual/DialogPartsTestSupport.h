#pragma once
// Stand-ins for the dialog parts that come with the input controls (label, picture, push button,
// progress bar): small controls that paint enough for the gallery and behave as the dialogs rely
// on (the label sizes itself to its text, the button presses on click and on its dialog keys).
// DialogPartsScope registers them for a test.
#include "package/visual/ZpDialogParts.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace DialogPartsTest {

class TStandInLabel : public TGraphicControl, public IZpDlgLabel
{
public:
    explicit TStandInLabel(TComponent *AOwner) : TGraphicControl(AOwner) { SetBounds(0, 0, 60, 14); }
    TControl *Control() override { return this; }
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString &Value) override
    {
        FCaption = Value;
        Adjust();
    }
    bool HTMLEnabled() const override { return FHTML; }
    void SetHTMLEnabled(bool Value) override
    {
        FHTML = Value;
        Adjust();
    }
    bool WordWrap() const override { return FWordWrap; }
    void SetWordWrap(bool Value) override
    {
        FWordWrap = Value;
        Adjust();
    }
    void SetAutoSize(bool Value) override
    {
        FAutoSize = Value;
        Adjust();
    }
    void SetTextEllipsisEnd(bool Value) override { FEllipsis = Value; }
    const TZpAnchorClickEvent &OnAnchorClick() const override { return FOnAnchorClick; }
    void SetOnAnchorClick(TZpAnchorClickEvent Value) override { FOnAnchorClick = std::move(Value); }

    QString Markup() const { return FHTML ? FCaption : FCaption.toHtmlEscaped(); }

protected:
    TTextFormat Format() const
    {
        TTextFormat F{tfLeft};
        F.Include(FWordWrap ? tfWordBreak : tfSingleLine);
        if (FEllipsis)
            F.Include(tfEndEllipsis);
        return F;
    }
    void Paint() override
    {
        TRect R = ClientRect();
        Canvas()->Brush()->SetStyle(bsClear);
        TextRect(this, Canvas(), R, Markup(), Format(), Enabled());
    }
    void Adjust()
    {
        if (!FAutoSize)
            return;
        TRect R(0, 0, FWordWrap ? Width() : 10000, 10);
        TTextFormat F = Format();
        F.Include(tfCalcRect);
        TextRect(this, Canvas(), R, Markup(), F, true);
        SetBounds(Left(), Top(), FWordWrap ? Width() : R.Width(), R.Height());
    }

private:
    QString FCaption;
    bool FHTML = false;
    bool FWordWrap = false;
    bool FAutoSize = false;
    bool FEllipsis = false;
    TZpAnchorClickEvent FOnAnchorClick;
};

// Paints the image index as a badge (the core icon strips are the host's).
class TStandInImage : public TGraphicControl, public IZpDlgImage
{
public:
    explicit TStandInImage(TComponent *AOwner) : TGraphicControl(AOwner) {}
    TControl *Control() override { return this; }
    int ImageIndex() const override { return FIndex; }
    void SetImageIndex(int Value) override { FIndex = Value; }

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(FIndex == 3 ? TColor(0x3030D0) : FIndex == 60 ? TColor(0x20A0E8) : TColor(0xC07830));
        C->Pen()->SetColor(C->Brush()->Color());
        C->Ellipse(0, 0, Width(), Height());
        TRect R = ClientRect();
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetColor(clWhite);
        TextRect(this, C, R, QStringLiteral("<b>%1</b>").arg(FIndex), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine},
                 true);
    }

private:
    int FIndex = -1;
};

class TStandInButton : public TCustomControl, public IZpDlgButton
{
public:
    explicit TStandInButton(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 75, 25); }
    TControl *Control() override { return this; }
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString &Value) override { FCaption = Value; }
    int ImageIndex() const override { return FImage; }
    void SetImageIndex(int Value) override { FImage = Value; }
    TModalResult ModalResult() const override { return FModalResult; }
    void SetModalResult(TModalResult Value) override { FModalResult = Value; }
    bool Default() const override { return FDefault; }
    void SetDefault(bool Value) override { FDefault = Value; }
    bool Cancel() const override { return FCancel; }
    void SetCancel(bool Value) override { FCancel = Value; }
    void SetOnPress(TNotifyEvent Value) override { FOnPress = std::move(Value); }
    void Press() override
    {
        if (FModalResult != mrNone)
            if (TCustomForm *F = GetParentForm(this, false))
                F->SetModalResult(FModalResult);
        if (FOnPress)
            FOnPress(this);
    }

protected:
    void CMDialogKey(TMessage &Message) override
    {
        if (Visible() && Enabled() &&
            ((Message.WParam == VK_RETURN && FDefault) || (Message.WParam == VK_ESCAPE && FCancel))) {
            Press();
            Message.Result = 1;
            return;
        }
        TCustomControl::CMDialogKey(Message);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        if (Enabled() && ClientRect().Contains(TPoint(X, Y)))
            Press();
    }
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(Enabled() ? TColor(0xF7F2EE) : TColor(0xEEEEEE));
        C->Pen()->SetColor(FDefault ? TColor(0xC07830) : TColor(0xB0B0B0));
        C->Rectangle(0, 0, Width(), Height());
        TRect R = ClientRect();
        C->Brush()->SetStyle(bsClear);
        TextRect(this, C, R, FCaption.toHtmlEscaped(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine}, Enabled());
    }

private:
    QString FCaption;
    int FImage = -1;
    TModalResult FModalResult = mrNone;
    bool FDefault = false;
    bool FCancel = false;
    TNotifyEvent FOnPress;
};

class TStandInProgressBar : public TGraphicControl, public IZpDlgProgressBar
{
public:
    explicit TStandInProgressBar(TComponent *AOwner) : TGraphicControl(AOwner) {}
    TControl *Control() override { return this; }
    int MinValue() const override { return FMin; }
    int MaxValue() const override { return FMax; }
    int Position() const override { return FPosition; }
    void SetMinValue(int Value) override { FMin = Value; }
    void SetMaxValue(int Value) override { FMax = Value; }
    void SetPosition(int Value) override { FPosition = std::clamp(Value, FMin, std::max(FMin, FMax)); }

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(TColor(0xE8E8E8));
        C->FillRect(ClientRect());
        const int Span = std::max(1, FMax - FMin);
        C->Brush()->SetColor(TColor(0x3CB371));
        C->FillRect(TRect(0, 0, Width() * (FPosition - FMin) / Span, Height()));
    }

private:
    int FMin = 0, FMax = 100, FPosition = 0;
};

class TStandInParts : public IZpDialogParts
{
public:
    template <class T>
    static T *Make(TComponent *AOwner, TWinControl *AParent)
    {
        T *Part = new T(AOwner);
        Part->SetParent(AParent);
        return Part;
    }
    IZpDlgLabel *CreateLabel(TComponent *O, TWinControl *P) override { return Make<TStandInLabel>(O, P); }
    IZpDlgImage *CreateImage(TComponent *O, TWinControl *P) override { return Make<TStandInImage>(O, P); }
    IZpDlgButton *CreateButton(TComponent *O, TWinControl *P) override { return Make<TStandInButton>(O, P); }
    IZpDlgProgressBar *CreateProgressBar(TComponent *O, TWinControl *P) override
    {
        return Make<TStandInProgressBar>(O, P);
    }
};

// Registers the stand-ins for the scope.
class DialogPartsScope
{
public:
    DialogPartsScope() { ZpRegisterDialogParts(&Parts); }
    ~DialogPartsScope() { ZpRegisterDialogParts(nullptr); }
    DialogPartsScope(const DialogPartsScope &) = delete;
    DialogPartsScope &operator=(const DialogPartsScope &) = delete;
    TStandInParts Parts;
};

} // namespace DialogPartsTest
