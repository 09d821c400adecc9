#pragma once
// The base of every labeled data-entry control (edits, combos, memos, lists, pickers): the
// current value against the value at entry, the required, checking and valid states with their
// events and the notice to the parent panels, the maximum length in characters or UTF-8 bytes,
// the clean-up of spaces and letter case on exit, the key filters and the swallowed Enter, the
// label in a strip of the non-client area (ZpLabeledEditLabel.cpp) and the hint that carries
// the value (ZpLabeledEditHint.cpp).
#include "package/visual/ZpDataControl.h"

#include <QString>

#include <functional>
#include <memory>

class THTMLTextString;
class TZpImageList;
class TZpLabeledEditControl;
struct THintInfo;

using TOnValidateEditEvent = std::function<void(TObject *Sender, bool &Valid)>;
// How the value part of the automatic hint is shown: as the class decides, as markup, as text.
enum THintAutoMode { hamDefault, hamHTML, hamText };

// The label of a labeled control: a rich-text (or plain) text in a strip on one side of the
// control's window, with anchors, accelerators, ripple, shade and outline.
class TZpLabeledEditControlLabel : public TPersistent, public TZpCoreClient
{
    ZP_CLASSNAME(TZpLabeledEditControlLabel)
public:
    explicit TZpLabeledEditControlLabel(TZpLabeledEditControl *AOwner);
    ~TZpLabeledEditControlLabel() override;

    // DPI entry: the control's.
    TZpDPIInfo *ZpCoreGetDPIInfo() override;

    TZpLabeledEditControl *Owner() const { return FOwner; }
    // Visibility, side and size change the non-client layout: the control's window is made anew.
    bool LabelVisible() const { return FVisible; }
    void SetVisible(bool Value);
    TLabelPosition LabelPosition() const { return FPosition; }
    void SetPosition(TLabelPosition Value);
    int LabelWidth() const { return FWidth; }
    void SetWidth(int Value);
    int LabelHeight() const { return FHeight; }
    void SetHeight(int Value);
    TShadeMode LabelShadeMode() const { return FShadeMode; }
    void SetShadeMode(TShadeMode Value);
    TShiftOutline *LabelShiftOutline() const { return FShiftOutline.get(); }
    void SetShiftOutline(const TShiftOutline *Value);
    TColor LabelFontEnterColor() const { return FFontEnterColor; }
    void SetFontEnterColor(TColor Value);
    TColor ColorOfLight() const { return FColorOfLight; }
    void SetColorOfLight(TColor Value);
    TColor ColorOfShadow() const { return FColorOfShadow; }
    void SetColorOfShadow(TColor Value);
    TColor ColorOfAnchor() const { return FColorOfAnchor; }
    void SetColorOfAnchor(TColor Value);

    // The text object (owned): markup with HTMLEnabled, else plain text.
    THTMLTextString *CaptionText() const { return FCaptionText.get(); }
    bool HTMLEnabled() const;
    // A text object of the other kind replaces the current one, keeping its settings.
    void SetHTMLEnabled(bool NewValue);
    bool ShowAccelChar() const;
    void SetShowAccelChar(bool Value);
    bool WordWrap() const;
    void SetWordWrap(bool Value);
    TTextEllipsis TextEllipsis() const;
    void SetTextEllipsis(TTextEllipsis Value);
    TColor RippleColor() const;
    void SetRippleColor(TColor Value);

    // A side label stands right-aligned next to the editing part; others are left-aligned.
    TAlignFlags CalcAlignHorz() const;
    // The text object's initial font as the control wants it; a reset repaints the control.
    void DoUpdateFont(bool ResetCaptionTextElement);
    // The link of the text at P (the control's window coordinates); false without a window.
    bool IsAnchor(TPoint P, QString &URL);

    // The gap between a side label and the editing part, and how much lower its text starts.
    int GetSpacing();
    int GetTopSpacing();
    TZpDPIInfo *GetDPIInfo();
    TZpImageList *GetCoreZpImageList(TCoreImageListType ImageListType);
    int GetDPIpix(int Pix);
    void GetCoreFont(QString &Name, int &Height);

protected:
    // To another label: text, geometry, shade and colours, and the text kind.
    void AssignTo(TPersistent *Dest) override;

private:
    void InvalidateOwner();
    void RecreateOwner();

    TZpLabeledEditControl *FOwner;
    bool FVisible = true;
    TLabelPosition FPosition = lpLeft;
    TShadeMode FShadeMode = shmNone;
    std::unique_ptr<TShiftOutline> FShiftOutline;
    int FWidth = 100;
    int FHeight = 16;
    TColor FFontEnterColor = TColor(255);
    TColor FColorOfLight = clNone;
    TColor FColorOfShadow = clNone;
    TColor FColorOfAnchor = TColor(0xFF0000);
    std::unique_ptr<THTMLTextString> FCaptionText;
};

class TZpLabeledEditControl : public TZpDataControl
{
    ZP_CLASSNAME(TZpLabeledEditControl)
    friend class TZpLabeledEditControlLabel;

public:
    explicit TZpLabeledEditControl(TComponent *AOwner);
    ~TZpLabeledEditControl() override;

    // ---- slots, in order
    // A descendant takes a mouse button press or release in the label strip for itself.
    virtual bool SpeciallyHandledMouseLButtonDown(TPoint) { return false; }
    virtual bool SpeciallyHandledMouseLButtonUp(TPoint) { return false; }
    virtual bool SpeciallyHandledMouseRButtonDown(TPoint) { return false; }
    virtual bool SpeciallyHandledMouseRButtonUp(TPoint) { return false; }
    virtual void KeyUpDownFilter(WORD &) {}
    virtual void KeyDownFilter(WORD &) {}
    virtual void KeyPressFilter(QChar &) {}
    virtual void KeyUpFilter(WORD &) {}
    // OnChangeValid, unless loading or being destroyed.
    virtual void DoChangeValid();
    // Descendants pass the limit to their native control.
    virtual void DoSetMaxLength(int) {}
    virtual void DoSetImageListForControl() {}
    // The automatic hint follows the value.
    virtual void DoTextOnChanged();
    virtual void DoAfterSetName() {}
    // A middle button on a link of the label is not the control's.
    virtual bool IgnoreMButtonDnUp(const TMessage &Message);
    // The value text for the automatic hint; true when there is something to show.
    virtual bool GetHintData(QString &Data);
    // A hint shown for a point inside the client rectangle.
    virtual void HintInClientArea(THintInfo *) {}
    virtual bool HintAutoHTMLEnabledDefault() { return false; }
    virtual QString GetTextValue();
    virtual void SetTextValue(const QString &Value);
    virtual QString GetTextEnter();
    virtual void SetTextEnter(const QString &Value);
    virtual TZpImageList *GetAnyImageListForData();
    virtual TZpImageList *GetAnyImageListForControl();
    // Validation: see the source; InitResult is the starting value of the result.
    virtual bool IsValid(bool InitResult);
    // A class that knows no emptiness counts as empty for every value.
    virtual bool IsEmpty() { return true; }
    virtual void SetEmpty(bool Value);
    virtual void Clear();
    virtual void ClearEnter();
    virtual void ClearEnterValue();

    // ---- value
    QString Text() { return GetTextValue(); }
    void SetText(const QString &Value) { SetTextValue(Value); }
    QString TextEnter() { return GetTextEnter(); }
    // The platform's text; a different text is set with events silenced, then DoTextOnChanged.
    QString GetControlText() const { return TControl::Text(); }
    void SetControlText(const QString &Value);
    int TextLength() { return int(GetTextValue().size()); }
    // Cuts the value to N characters (never inside a surrogate pair); a longer N changes nothing.
    void SetTextLength(int N);
    int TextLengthUTF8();
    bool Empty() { return IsEmpty(); }
    bool Valid();
    // Validates now: IsValid (true).
    void DoValid();
    bool NoEvents() const { return FNoEvents; }

    // ---- states and limits
    bool RequiredValue() const { return FRequiredValue; }
    void SetRequiredValue(bool Value);
    bool CheckingValue() const { return FCheckingValue; }
    void SetCheckingValue(bool Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    bool TestLengthUTF8() const { return FTestLengthUTF8; }
    void SetTestLengthUTF8(bool Value);
    TCharCaseInString CharCase() const { return FCharCase; }
    void SetCharCase(TCharCaseInString Value) { FCharCase = Value; }
    TCutSpaces CutSpace() const { return FCutSpace; }
    void SetCutSpace(TCutSpaces Value) { FCutSpace = Value; }
    bool Autosize() const { return FAutosize; }
    void SetAutosize(bool Value);
    bool HintAuto() const { return FHintAuto; }
    void SetHintAuto(bool Value) { FHintAuto = Value; }
    THintAutoMode HintAutoMode() const { return FHintAutoMode; }
    void SetHintAutoMode(THintAutoMode Value);
    // The control's font is always the core font of its DPI entry.
    TFont *GetControlFont();
    void SetControlFont(TFont *Value);

    // ---- label (ZpLabeledEditLabel.cpp)
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    TZpLabeledEditControlLabel *LabelInfo() const { return FLabelInfo.get(); }
    void SetLabelInfo(TZpLabeledEditControlLabel *Value);
    bool LabelVisible() const { return FLabelInfo->LabelVisible(); }
    void SetLabelVisible(bool Value) { FLabelInfo->SetVisible(Value); }
    TLabelPosition LabelPosition() const { return FLabelInfo->LabelPosition(); }
    void SetLabelPosition(TLabelPosition Value) { FLabelInfo->SetPosition(Value); }
    // The label's strip, the area of its text, what remains for the control (R in window
    // coordinates); a window rectangle moved into client coordinates.
    void RectGetLabel(TRect &R);
    void RectGetCorectLabel(TRect &R);
    void RectDecLabel(TRect &R);
    void RectWinToClient(TRect &R);
    // The editing part's size (SubComponentWidth, SubComponentHeight); setting it sizes the label.
    int GetEditWidth();
    void SetEditWidth(int W);
    int GetEditHeight();
    void SetEditHeight(int H);
    int SubComponentWidth() { return GetEditWidth(); }
    void SetSubComponentWidth(int W) { SetEditWidth(W); }
    int SubComponentHeight() { return GetEditHeight(); }
    void SetSubComponentHeight(int H) { SetEditHeight(H); }
    void PaintLabel(const TRect &RL, const TRect &RX);
    // The label's font: core font, black; bold when required or checking, blue when checking,
    // the enter colour under the mouse.
    void DoUpdateLabelFont(QString &FontName, int &FontHeight, TColor &FontColor, TFontStyles &FontStyle);
    // The mouse is over the label of an enabled control.
    bool LabelHot() const { return FEnter; }
    const QString &HotURL() const { return FHotURL; }

    // ---- images
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value);
    TCoreImageListType ImageListForDataType() const { return FImageListForDataType; }
    void SetImageListForDataType(TCoreImageListType Value);
    TZpImageList *ImageListForControl() const { return FImageListForControl; }
    void SetImageListForControl(TZpImageList *Value);

    // ---- automatic hint (ZpLabeledEditHint.cpp)
    bool HintAutoHTMLEnabled();
    bool IsHtmlEnabledForHintAndNotEnabledForHintAuto();
    bool IsHtmlNotEnabledForHintAndEnabledForHintAuto();
    QString GetShortHintX();
    QString GetLongHintX();
    QString GetHintX();
    QString GetHintWOData();
    QString GetHintWithData();
    // The value for the hint, cut after about 100 visible characters; false when there is none.
    bool GetTruncatedHintData(QString &HintData);

    // ---- overrides
    bool GetShowHintInHTMLMode() override;
    TZpImageList *GetShowHintWithImageList1() override { return GetAnyImageListForHint(); }
    TZpImageList *GetShowHintWithImageList2() override { return GetAnyImageListForData(); }
    QString GetHintForRunTime() override;
    QString GetHintForDesignTime() override { return GetHintX(); }
    TZpImageList *GetAnyImageListForHint() override;
    void DoMouseEnter() override;
    void DoMouseLeave() override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    void BeforeInvalidate() override;
    QString GetCaptionForErrorReport() override;
    bool GetModified() override { return GetTextValue() != GetTextEnter(); }
    void SetEnterToValue() override { SetTextValue(GetTextEnter()); }
    void SetValueToEnter() override { SetTextEnter(GetTextValue()); }
    void SetName(const QString &Value) override;
    void WndProc(TMessage &Message) override;
    // With Autosize the height is fixed: 21, plus the label's height on top or bottom.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    TOnValidateEditEvent OnValid;
    TNotifyEvent OnChangeValid;
    // The user's key events (the control's own ones run the filters first).
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    TAnchorHintEvent OnAnchorHint;
    TAnchorClickEvent OnAnchorEnter;
    TAnchorClickEvent OnAnchorExit;
    TAnchorClickEvent OnAnchorClick;

protected:
    void Loaded() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void DoExit() override;
    void Change() override;
    void ChangeScale(int M, int D) override;
    void PaintNCBeforeBorder(TRect &R) override;
    void DoNCCalcSizeBeforeBorder(TRect &R) override;
    void CMTextChanged(TMessage &Message) override;
    void CMHintShow(TMessage &Message) override;

    // The value's text colour and the label's ripple follow validity.
    void InvalidateByValid(bool IsValidNow);
    void UpdateRequiredValue();
    void UpdateCheckingValue();

    // Set while the class swallows Enter in an editable control.
    bool FClassCanUseEnter = true;

private:
    void ControlOnKeyDown(WORD &Key, TShiftState Shift);
    void ControlOnKeyPress(QChar &Key);
    void ControlOnKeyUp(WORD &Key, TShiftState Shift);
    bool SwallowsEnter() const { return FClassCanUseEnter && !ReadOnly(); }
    QString iGetHintWOData(const QString &HintStr);
    QString iGetHintWithData(const QString &Hint);
    // Each part of the hint built, with the identity; one part when they agree.
    QString JoinHintParts(QString (TZpLabeledEditControl::*Build)(const QString &));
    QString iGetHintWithWOData(const QString &HintStr, const QString &HintData, const QString &A, const QString &B,
        bool HintEscaped = false);

    // Label messages (ZpLabeledEditLabel.cpp).
    int AutosizeHeight() const;
    // The label strip in client coordinates; empty without a visible label.
    TRect LabelStripInClient();
    // The link of the label at a client point; false without a strip or a link there.
    bool LabelAnchorAt(TPoint ClientPoint, QString &URL);
    void WMNCHitTest(TMessage &Message);
    void WMMouseMoveLabel(TMessage &Message);
    bool MouseButtonLabel(TMessage &Message);
    void CMDialogCharLabel(TMessage &Message);

    bool FAutosize = false;
    bool FCheckingValue = false;
    bool FRequiredValue = false;
    bool FHintAuto = true;
    THintAutoMode FHintAutoMode = hamDefault;
    QString FCaption;
    std::unique_ptr<TZpLabeledEditControlLabel> FLabelInfo;
    TCoreImageListType FImageListForControlType = ilt16;
    TCoreImageListType FImageListForDataType = ilt16;
    TZpImageList *FImageListForControl = nullptr;
    QString FTextEnter;
    bool FTestLengthUTF8 = false;
    TCharCaseInString FCharCase = ccisNone;
    TCutSpaces FCutSpace;
    int FMaxLength = 0;
    bool FValid = true;
    bool FEnter = false;
    bool FLastEnter = false;
    bool FNoEvents = false;
    bool FInInvalidateByValid = false;
    QString FHotURL;
    QString FOldHotURL;
};

class TZpLabeledEditControlWithCanvas : public TZpCanvasOf<TZpLabeledEditControl>
{
    ZP_CLASSNAME(TZpLabeledEditControlWithCanvas)
public:
    explicit TZpLabeledEditControlWithCanvas(TComponent *AOwner) : TZpCanvasOf<TZpLabeledEditControl>(AOwner) {}
};

// Plain text made safe inside markup: "&" → "&amp;", "<" → "&lt;", line breaks → "<br>".
QString ConvertStrToBeHTMLSafe(const QString &S);
// Kept as it is.
QString StripHTML(const QString &S);
// The spaces cleaned away on exit, and the letter case applied on exit.
QString CutSpacesOf(const QString &S, TCutSpaces CutSpace);
QString CharCaseOf(const QString &S, TCharCaseInString CharCase);
