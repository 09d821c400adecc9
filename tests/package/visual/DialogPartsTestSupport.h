/*
 * Implements each dialog-part interface with a small control that keeps what it is told in plain
 * fields and draws itself from them through TextRect. A DialogPartsScope registers a TStandInParts
 * factory; dialog code then asks the factory for a part and gets an interface pointer to a control
 * that is already owned and parented. Getters outside the interfaces, such as LabelVisible or
 * NodeCount, let a test read back what a dialog has set. TextRect is given markup, so plain
 * captions are escaped first, and with tfCalcRect it measures into the rectangle it is passed. The
 * scope has to outlive every request for a part, because its end clears the registration.
 */
#pragma once
// Stand-ins for the dialog parts that come with the input controls and the trees (label, picture,
// push button, progress bar, edit, check box, group box, bevel, tree view): small controls that
// paint enough for the gallery and behave as the dialogs rely on (the label sizes itself to its
// text, the button presses on click and on its dialog keys, the check box toggles on click).
// DialogPartsScope registers them for a test.
#include "package/visual/ZpDialogParts.h"
#include "package/visual/ZpGraphicsTextRect.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace DialogPartsTest {

// Caption, HTML mode, word wrap and auto size all change how large the text comes out, so each of
// their setters ends in Adjust. They can therefore be set in any order and the last call leaves
// the right size.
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
    void SetTranslateType(TTranslateType Value) override { FTranslateType = Value; }
    TTranslateType TranslateType() const { return FTranslateType; }

    // The text as TextRect expects it. With HTML off the caption is escaped, so "a<b" becomes
    // "a&lt;b" and is shown literally instead of being read as a tag.
    QString Markup() const { return FHTML ? FCaption : FCaption.toHtmlEscaped(); }

protected:
    // Shared by Paint and Adjust, so that text is measured with the same line breaking it is drawn
    // with. Word break and single line exclude each other, so exactly one of them goes in.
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
    // Does nothing while auto size is off, and the label then keeps the bounds its owner gave it.
    // Otherwise it fits the bounds to the text and leaves the top left corner in place. A wrapping
    // label keeps its width and changes only its height; a single-line label takes both from the
    // measurement.
    void Adjust()
    {
        if (!FAutoSize)
            return;
        // When wrapping, the present width is the limit the lines break at. Otherwise 10000 is
        // just ample room, so the measured width is that of the text. The height of 10 is a
        // starting value that the measurement replaces.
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
    TTranslateType FTranslateType = trAll;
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
        // Index 3 and index 60 have their own fill; every other index, including the initial -1,
        // shares the third. The pen takes the same colour, so the badge shows no separate outline.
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

// A caption as shown: "&" marks the accelerator, "&&" is an ampersand.
inline QString WithoutAccelerator(const QString &Caption)
{
    QString Out;
    for (int I = 0; I < Caption.size(); ++I) {
        // Skips the marker and copies whatever follows it, so "Save && E&xit" gives "Save & Exit":
        // of a double "&" the second one is copied as text. The bound check keeps the index inside
        // the string, and a single "&" at the very end stays as it is.
        if (Caption[I] == QLatin1Char('&') && I + 1 < Caption.size())
            ++I;
        Out += Caption[I];
    }
    return Out;
}

// Mouse clicks and dialog keys both end in Press, which a dialog or a test can also call directly.
// Press does not look at Visible or Enabled; the two input handlers check what they need before
// calling it.
class TStandInButton : public TCustomControl, public IZpDlgButton
{
public:
    explicit TStandInButton(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 75, 25); }
    TControl *Control() override { return this; }
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString &Value) override { FCaption = Value; }
    int MinimalWidth() override { return 0; } // drawn in any width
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
        // The form gets its modal result before the handler runs, so the handler can still see or
        // replace it. With mrNone the form is left alone, and a button outside a form just runs
        // its handler.
        if (FModalResult != mrNone)
            if (TCustomForm *F = GetParentForm(this, false))
                F->SetModalResult(FModalResult);
        if (FOnPress)
            FOnPress(this);
    }

protected:
    void CMDialogKey(TMessage &Message) override
    {
        // Enter belongs to the default button and Escape to the cancel button. A hidden or
        // disabled button lets the key go on to the inherited handling, as it does with keys that
        // are not its own.
        if (Visible() && Enabled() &&
            ((Message.WParam == VK_RETURN && FDefault) || (Message.WParam == VK_ESCAPE && FCancel))) {
            Press();
            // A non-zero result marks the key as handled, which is why the inherited handler is
            // not called after it.
            Message.Result = 1;
            return;
        }
        TCustomControl::CMDialogKey(Message);
    }
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        // The release must fall inside the button, so pressing and then dragging off it before
        // letting go presses nothing.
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
        // The accelerator has to be removed before escaping. "&OK" becomes "OK"; escaped first it
        // would be "&amp;OK", and removing the marker from that would leave "amp;OK".
        TextRect(this, C, R, WithoutAccelerator(FCaption).toHtmlEscaped(), TTextFormat{tfCenter, tfVerticalCenter, tfSingleLine},
                 Enabled());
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
    // The position is clamped to the range in force at this call, so set the minimum and maximum
    // first. std::clamp needs a lower bound no greater than the upper one; with a minimum of 50
    // and a maximum of 0 the upper bound becomes 50 as well, and so does the position.
    void SetPosition(int Value) override { FPosition = std::clamp(Value, FMin, std::max(FMin, FMax)); }

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(TColor(0xE8E8E8));
        C->FillRect(ClientRect());
        // At least 1, so that an empty range does not divide by zero. With a width of 200, a range
        // of 0 to 100 and position 25, the bar is 200 * 25 / 100 = 50 pixels; multiplying first
        // matters, since 25 / 100 alone would be 0 in integers.
        const int Span = std::max(1, FMax - FMin);
        C->Brush()->SetColor(TColor(0x3CB371));
        C->FillRect(TRect(0, 0, Width() * (FPosition - FMin) / Span, Height()));
    }

private:
    int FMin = 0, FMax = 100, FPosition = 0;
};

// The height of one line of text in the control's font.
inline int LineHeight(TControl *Control, TCanvas *C)
{
    // The sample has a capital and a descender, so the result covers a full line whatever text is
    // drawn later. Only the height is returned; the width of 1000 is merely room.
    TRect R(0, 0, 1000, 10);
    TextRect(Control, C, R, QStringLiteral("Ag"), TTextFormat{tfLeft, tfSingleLine, tfCalcRect}, true);
    return R.Height();
}

// Mostly a record of settings: the setters store their value and do not repaint. The tab stop is
// the exception, as it goes straight to the control's own property and has no field here.
class TStandInEdit : public TCustomControl, public IZpDlgEdit
{
public:
    explicit TStandInEdit(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 120, 21); }
    TControl *Control() override { return this; }
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString &Value) override { FCaption = Value; }
    void SetLabelVisible(bool Value) override { FLabelVisible = Value; }
    void SetLabelWidth(int Value) override { FLabelWidth = Value; }
    void SetReadOnly(bool Value) override { FReadOnly = Value; }
    void SetWTabStop(bool Value) override { SetTabStop(Value); }
    void SetUseRecoloring(bool Value) override { FUseRecoloring = Value; }
    QString GetTextValue() const override { return FValue; }
    void SetTextValue(const QString &Value) override { FValue = Value; }

    bool LabelVisible() const { return FLabelVisible; }
    int LabelWidth() const { return FLabelWidth; }
    bool ReadOnly() const { return FReadOnly; }
    bool UseRecoloring() const { return FUseRecoloring; }

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        // The label takes its room from the control's own width. At 120 wide with a label width of
        // 60, the label text ends at 56, the box runs from 60 to 120 and the value from 64 to 116.
        // With the label hidden the strip is 0 and the box fills the control.
        const int Strip = FLabelVisible ? FLabelWidth : 0;
        // The whole area is first filled in the parent's colour, so the label strip blends into
        // whatever the edit sits on. A control without a parent falls back to the button face
        // colour.
        C->Brush()->SetColor(Parent() ? Parent()->Color() : clBtnFace);
        C->FillRect(ClientRect());
        if (Strip > 0) {
            TRect L(0, 0, Strip - 4, Height());
            C->Brush()->SetStyle(bsClear);
            TextRect(this, C, L, FCaption.toHtmlEscaped(), TTextFormat{tfRight, tfVerticalCenter, tfSingleLine, tfEndEllipsis},
                     true);
        }
        // Drawing the label left the brush clear, so it is made solid again before the box is
        // filled.
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(FReadOnly ? TColor(0xF4F4F4) : clWhite);
        C->Pen()->SetColor(TColor(0xC8C8C8));
        C->Rectangle(Strip, 0, Width(), Height());
        TRect V(Strip + 4, 0, Width() - 4, Height());
        C->Brush()->SetStyle(bsClear);
        TextRect(this, C, V, FValue.toHtmlEscaped(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine}, true);
    }

private:
    QString FCaption;
    QString FValue;
    bool FLabelVisible = true;
    int FLabelWidth = 60;
    bool FReadOnly = false;
    bool FUseRecoloring = true;
};

class TStandInCheckBox : public TCustomControl, public IZpDlgCheckBox
{
public:
    explicit TStandInCheckBox(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 100, 17); }
    TControl *Control() override { return this; }
    QString Caption1() const override { return FCaption; }
    void SetCaption1(const QString &Value) override
    {
        // The control always sizes itself to its caption. For text 60 wide and 13 high, Box is 15
        // and the bounds become 79 by 17, which leaves room for the square and the gaps around it
        // that Paint lays out.
        FCaption = Value;
        TRect R(0, 0, 1000, 10);
        TextRect(this, Canvas(), R, FCaption.toHtmlEscaped(), TTextFormat{tfLeft, tfSingleLine, tfCalcRect}, true);
        const int Box = R.Height() + 2;
        SetBounds(Left(), Top(), R.Width() + Box + 4, Box + 2);
    }
    void SetUseRecoloring(bool Value) override { FUseRecoloring = Value; }
    bool GetChecked() const override { return FChecked; }
    void SetChecked(bool Value) override
    {
        // Setting the present value again is ignored, so OnChange reports real changes only and a
        // handler may set the same value without calling itself again. The new state is stored
        // before the handler runs, so GetChecked already returns it there. Changes made in code
        // fire the event just as clicks do.
        if (FChecked == Value)
            return;
        FChecked = Value;
        Invalidate();
        if (FOnChange)
            FOnChange(this);
    }
    void SetOnChange(TNotifyEvent Value) override { FOnChange = std::move(Value); }
    bool UseRecoloring() const { return FUseRecoloring; }

protected:
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TCustomControl::MouseUp(Button, Shift, X, Y);
        if (Enabled() && ClientRect().Contains(TPoint(X, Y)))
            SetChecked(!FChecked);
    }
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(Parent() ? Parent()->Color() : clBtnFace);
        C->FillRect(ClientRect());
        // Derived from the height that SetCaption1 set, with two pixels free above and below. At
        // 79 by 17 the square is 13 wide and lies from 64 to 77, and the text may use 0 to 62.
        const int Box = Height() - 4;
        TRect T(0, 0, Width() - Box - 4, Height());
        C->Brush()->SetStyle(bsClear);
        TextRect(this, C, T, FCaption.toHtmlEscaped(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine}, Enabled());
        const int X = Width() - Box - 2;
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(FChecked ? TColor(0xC07830) : clWhite);
        C->Pen()->SetColor(TColor(0xA0A0A0));
        C->Rectangle(X, 2, X + Box, 2 + Box);
        if (FChecked) {
            C->Pen()->SetColor(clWhite);
            // The tick is drawn in fractions of the square so that it scales with the font. For a
            // Box of 13 it goes from (3, 6) down to (5, 9) and up to (9, 3), relative to the
            // square's corner, with a pen 1 wide.
            C->Pen()->SetWidth(std::max(1, Box / 7));
            C->MoveTo(X + Box / 4, 2 + Box / 2);
            C->LineTo(X + Box * 2 / 5, 2 + Box * 3 / 4);
            C->LineTo(X + Box * 3 / 4, 2 + Box / 4);
            // The frame of the square is drawn with this pen too, so the width goes back to 1 and
            // does not carry over to later drawing on the canvas.
            C->Pen()->SetWidth(1);
        }
    }

private:
    QString FCaption;
    bool FChecked = false;
    bool FUseRecoloring = true;
    TNotifyEvent FOnChange;
};

class TStandInGroupBox : public TCustomControl, public IZpDlgGroupBox
{
public:
    explicit TStandInGroupBox(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 200, 100); }
    TWinControl *Control() override { return this; }
    QString Caption() const override { return FCaption; }
    void SetCaption(const QString &Value) override
    {
        FCaption = Value;
        Invalidate();
    }

protected:
    // Children keep clear of the caption line and the frame.
    void AdjustClientRect(TRect &Rect) override
    {
        TCustomControl::AdjustClientRect(Rect);
        // The top gives up one line of text plus two pixels, the other sides two pixels each. If
        // the inherited call leaves 0, 0, 200, 100 and a line is 13 high, children get 2, 15, 198,
        // 98.
        Rect = TRect(Rect.Left + 2, Rect.Top + LineHeight(this, Canvas()) + 2, Rect.Right - 2, Rect.Bottom - 2);
    }
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(Color());
        C->FillRect(ClientRect());
        const int H = LineHeight(this, C);
        C->Brush()->SetStyle(bsClear);
        C->Pen()->SetColor(TColor(0xC8C8C8));
        // The frame starts at half the line height, so its top edge runs through the middle of the
        // caption.
        C->Rectangle(0, H / 2, Width(), Height());
        TRect T(8, 0, Width() - 8, H);
        // Measuring shrinks T to the caption's own size. The next fill uses it to wipe out just
        // the piece of frame behind the caption, with three pixels to spare on each side, so it
        // has to come after the frame and before the text.
        TextRect(this, C, T, FCaption.toHtmlEscaped(), TTextFormat{tfLeft, tfSingleLine, tfCalcRect}, true);
        // Only the style is switched back; the brush still holds the control's own colour from the
        // background fill.
        C->Brush()->SetStyle(bsSolid);
        C->FillRect(TRect(T.Left - 3, 0, T.Right + 3, H));
        C->Brush()->SetStyle(bsClear);
        C->Font()->SetStyle(TFontStyles{fsBold});
        TextRect(this, C, T, FCaption.toHtmlEscaped(), TTextFormat{tfLeft, tfSingleLine}, true);
        // Bold is meant for the caption alone. LineHeight measures on this same canvas, so the
        // style is not left behind for the next layout or paint.
        C->Font()->SetStyle(TFontStyles{});
    }

private:
    QString FCaption;
};

// Draws a single line along its bottom pixel row, until SetShapeSpacer turns it into an empty gap.
// That switch goes one way: no method here turns the line back on.
class TStandInBevel : public TGraphicControl, public IZpDlgBevel
{
public:
    explicit TStandInBevel(TComponent *AOwner) : TGraphicControl(AOwner) {}
    TControl *Control() override { return this; }
    void SetShapeSpacer() override { FSpacer = true; }
    void SetTranslateType(TTranslateType Value) override { FTranslateType = Value; }
    bool Spacer() const { return FSpacer; }
    TTranslateType TranslateType() const { return FTranslateType; }

protected:
    void Paint() override
    {
        if (FSpacer)
            return;
        Canvas()->Pen()->SetColor(TColor(0xC8C8C8));
        Canvas()->MoveTo(0, Height() - 1);
        Canvas()->LineTo(Width(), Height() - 1);
    }

private:
    bool FSpacer = false;
    TTranslateType FTranslateType = trAll;
};

class TStandInTreeView;

// A node knows its view and its position there, and finds its neighbour through them. It belongs
// to the view, so a pointer to it must not be used after the view's Clear or destruction.
class TStandInTreeNode : public IZpDlgTreeNode
{
public:
    TStandInTreeNode(TStandInTreeView *Tree, std::size_t Index, QString Text) : FTree(Tree), FIndex(Index), FText(std::move(Text)) {}
    QString Text() const override { return FText; }
    int ImageIndex() const override { return FImage; }
    void SetImageIndex(int Value) override { FImage = Value; }
    // Defined further down, because it calls into the view, whose class is not complete at this
    // point.
    IZpDlgTreeNode *GetNextSibling() const override;

private:
    TStandInTreeView *FTree;
    std::size_t FIndex;
    QString FText;
    int FImage = -1;
};

// The log as rows of an image badge (its index, coloured by kind) and the node's text.
class TStandInTreeView : public TCustomControl, public IZpDlgTreeView
{
public:
    explicit TStandInTreeView(TComponent *AOwner) : TCustomControl(AOwner) { SetBounds(0, 0, 200, 100); }
    TControl *Control() override { return this; }
    void Clear() override
    {
        // The selection points at one of the nodes about to be destroyed, so it is dropped first.
        // Node pointers that callers still hold become invalid here.
        FSelected = nullptr;
        FNodes.clear();
        Invalidate();
    }
    IZpDlgTreeNode *AddChild(const QString &Text) override
    {
        // The size before the insertion is the new node's index. It stays right because nodes are
        // only appended or all removed together. The list is flat: each added node is a sibling of
        // the ones before it.
        FNodes.push_back(std::make_unique<TStandInTreeNode>(this, FNodes.size(), Text));
        Invalidate();
        return FNodes.back().get();
    }
    IZpDlgTreeNode *GetFirstNode() const override { return FNodes.empty() ? nullptr : FNodes.front().get(); }
    IZpDlgTreeNode *Selected() const override { return FSelected; }
    // Keeps the pointer without owning it; null removes the highlight. The selection does not
    // decide which rows Paint shows.
    void SetSelected(IZpDlgTreeNode *Node) override
    {
        FSelected = Node;
        Invalidate();
    }
    void SetOption(int Index, bool Value) override
    {
        // Option 0 is the only one kept, as the multi-select flag; other indexes are ignored.
        if (Index == 0)
            FMultiSelect = Value;
    }
    void SetCaption(const QString &Value) override { FCaption = Value; }
    void SetLabelVisible(bool Value) override { FLabelVisible = Value; }
    void SetUseRecoloring(bool Value) override { FUseRecoloring = Value; }
    void SetTranslateType(TTranslateType Value) override { FTranslateType = Value; }

    // An index past the end gives null instead of reading outside the list, and GetNextSibling
    // relies on that.
    IZpDlgTreeNode *Node(std::size_t Index) const { return Index < FNodes.size() ? FNodes[Index].get() : nullptr; }
    int NodeCount() const { return int(FNodes.size()); }
    bool MultiSelect() const { return FMultiSelect; }
    bool LabelVisible() const { return FLabelVisible; }
    bool UseRecoloring() const { return FUseRecoloring; }
    TTranslateType TranslateType() const { return FTranslateType; }

protected:
    void Paint() override
    {
        TCanvas *C = Canvas();
        C->Brush()->SetColor(clWhite);
        C->Pen()->SetColor(TColor(0xC8C8C8));
        C->Rectangle(0, 0, Width(), Height());
        const int Row = LineHeight(this, C) + 4;
        // The newest lines stay in view, as the selection scrolls them in.
        const int Fit = std::max(1, (Height() - 4) / Row);
        // The sizes are compared before subtracting, as an unsigned difference would wrap round
        // when there are fewer nodes than rows. With a height of 100 and rows of 17, Fit is 96 /
        // 17 = 5, so out of 8 nodes those with index 3 to 7 are drawn.
        const std::size_t First = FNodes.size() > std::size_t(Fit) ? FNodes.size() - std::size_t(Fit) : 0;
        int Y = 2;
        for (std::size_t I = First; I < FNodes.size(); ++I, Y += Row) {
            const TStandInTreeNode *N = FNodes[I].get();
            if (N == FSelected) {
                C->Brush()->SetStyle(bsSolid);
                C->Brush()->SetColor(TColor(0xF7E4CC));
                C->FillRect(TRect(2, Y, Width() - 2, Y + Row));
            }
            const int Img = N->ImageIndex();
            // The text of the previous row left the brush clear, so each badge has to set it solid
            // again.
            C->Brush()->SetStyle(bsSolid);
            C->Brush()->SetColor(Img == 113 ? TColor(0x3030D0) : Img == 60 ? TColor(0x20A0E8) :
                                 Img == 178 || Img == 96 ? TColor(0x3CB371) : TColor(0xC07830));
            C->Pen()->SetColor(C->Brush()->Color());
            C->Ellipse(6, Y + 2, 6 + Row - 4, Y + Row - 2);
            // The text starts to the right of the badge: with rows of 17 the badge covers 6 to 19
            // and the text begins at 25.
            TRect T(Row + 8, Y, Width() - 4, Y + Row);
            C->Brush()->SetStyle(bsClear);
            TextRect(this, C, T, N->Text().toHtmlEscaped(), TTextFormat{tfLeft, tfVerticalCenter, tfSingleLine, tfEndEllipsis},
                     true);
        }
    }

private:
    friend class TStandInTreeNode;
    // Nodes are held by pointer so that those handed out by AddChild stay valid when the vector
    // grows and moves its elements.
    std::vector<std::unique_ptr<TStandInTreeNode>> FNodes;
    IZpDlgTreeNode *FSelected = nullptr;
    bool FMultiSelect = false;
    bool FLabelVisible = true;
    bool FUseRecoloring = true;
    QString FCaption;
    TTranslateType FTranslateType = trAll;
};

inline IZpDlgTreeNode *TStandInTreeNode::GetNextSibling() const
{
    // For the last node this asks for an index equal to the node count and gets null, which ends a
    // walk begun with GetFirstNode.
    return FTree->Node(FIndex + 1);
}

class TStandInParts : public IZpDialogParts
{
public:
    // The owner component frees the part, so callers must not delete it. The parent is set right
    // away, so the part is already placed in its window when the dialog starts to configure it.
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
    IZpDlgEdit *CreateEdit(TComponent *O, TWinControl *P) override { return Make<TStandInEdit>(O, P); }
    IZpDlgCheckBox *CreateCheckBox(TComponent *O, TWinControl *P) override { return Make<TStandInCheckBox>(O, P); }
    IZpDlgGroupBox *CreateGroupBox(TComponent *O, TWinControl *P) override { return Make<TStandInGroupBox>(O, P); }
    IZpDlgBevel *CreateBevel(TComponent *O, TWinControl *P) override { return Make<TStandInBevel>(O, P); }
    IZpDlgTreeView *CreateTreeView(TComponent *O, TWinControl *P) override { return Make<TStandInTreeView>(O, P); }
};

// Registers the stand-ins for the scope.
class DialogPartsScope
{
public:
    DialogPartsScope() { ZpRegisterDialogParts(&Parts); }
    // The destructor body runs before the member Parts is destroyed, so the registration is gone
    // while the factory still exists. It is set to null, not to an earlier value: when scopes are
    // nested, the end of the inner one leaves no factory registered.
    ~DialogPartsScope() { ZpRegisterDialogParts(nullptr); }
    // A copy would clear the registration when it was destroyed, while the original scope was
    // still in use.
    DialogPartsScope(const DialogPartsScope &) = delete;
    DialogPartsScope &operator=(const DialogPartsScope &) = delete;
    TStandInParts Parts;
};

} // namespace DialogPartsTest
