/*
 * Keeps one HTML text in two editable parts, a source memo and a formatted view, and carries each
 * edit from the part it was made in to the other. An edit in the memo goes through
 * ZpMemoHtmlChange, which reloads the view; an edit in the view goes through HtmlEditorChange,
 * which rewrites the memo. FText holds the current text, and FMemoQuiet keeps the memo's change
 * event from answering writes made by the code. FMemoFocused tells the buttons, the shortcuts and
 * the insert routines which part to act on. SetPositions lays both parts out for the current
 * display mode and has to run after anything that moves the memo or its label.
 */
#include "package/richtext/ZpHtmlEditor.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpMemo.h"
#include "package/foundation/ZpLng.h"
#include "package/richtext/HtmlEditorMarkup.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace {

// SetHtmlText puts the body between this head and the tail for the view; the memo gets the text
// without them.
const QString cDocumentHead = QStringLiteral(
    "<!DOCTYPE html> <html> <head> <style> strong.xneg {   color: red; } strong.xpos {  color: green; } </style> "
    "</head> <body>");
const QString cDocumentTail = QStringLiteral("</body> </html>");

struct TButtonDef
{
    int Image;
    QString *HintText;
    bool Basic; // shown at htmlTypeBasic
};

// Indexed by button number, so the rows must stay in the order of the hebXxx values. The hints are
// pointers that the constructor reads, so a new editor takes the wording in force when it is made.
const TButtonDef cButtons[] = {
    {433, &cTxtHtmlEdBtnBoldHint, true},      {434, &cTxtHtmlEdBtnItalicaHint, true},
    {435, &cTxtHtmlEdBtnUnderlineHint, true}, {438, &cTxtHtmlEdBtnParagraphHint, false},
    {507, &cTxtHtmlEdBtnAnchorHint, false},   {436, &cTxtHtmlEdBtnSupHint, true},
    {437, &cTxtHtmlEdBtnSubHint, true},       {451, &cTxtHtmlEdBtnBreakLineHint, false},
    {441, &cTxtHtmlEdBtnUlHint, false},       {442, &cTxtHtmlEdBtnOlHint, false},
    {39, &cTxtHtmlEdBtnBackHint, true},
};
// Runs parallel to cButtons and is read with the same index; a button added there needs an entry
// here too.
const int cTabOrders[] = {1, 2, 3, 4, 5, 6, 6, 7, 8, 9, 10};

} // namespace

// The tag-pair routines on the source memo; every write happens with the memo's change event held.
class TCustomZpHtmlEditor::TMemoTags : public THTMLTagMemo
{
public:
    // Borrows the memo and does not own it; the callers make the adapter on the stack for a single
    // operation.
    explicit TMemoTags(TZpMemo *Memo) : FMemo(Memo) {}
    QString Text() const override { return FMemo->Text(); }
    void SetText(const QString &Value) override { FMemo->SetText(Value); }
    int SelStart() const override { return FMemo->SelStart(); }
    void SetSelStart(int Value) override { FMemo->SetSelStart(Value); }
    int SelLength() const override { return FMemo->SelLength(); }
    void SetSelLength(int Value) override { FMemo->SetSelLength(Value); }
    void SetSelText(const QString &Value) override { FMemo->SetSelText(Value); }

private:
    TZpMemo *FMemo;
};

// Builds the parts in the order memo, splitter, view, bottom bar. A resize can arrive before they
// all exist, which is why ResizeMemo and SetPositions test the part pointers first.
TCustomZpHtmlEditor::TCustomZpHtmlEditor(TComponent *AOwner) : TCustomZpPanel(AOwner)
{
    SetBevelOuter(bvNone);
    SetBounds(Left(), Top(), 600, 200);

    // 1. the source memo
    FZpMemoHtml = new TZpMemo(this);
    FZpMemoHtml->SetAlign(alClient);
    // FMemoQuiet is a counter, not a flag: holds may nest, and the event comes back only when the
    // last one has ended.
    FZpMemoHtml->OnChange = [this](TObject *) {
        if (!FMemoQuiet)
            ZpMemoHtmlChange();
    };
    FZpMemoHtml->LabelInfo()->SetVisible(true);
    FZpMemoHtml->LabelInfo()->SetWidth(100);
    FZpMemoHtml->LabelInfo()->SetPosition(lpLeft);
    FZpMemoHtml->SetUseRecoloring(FUseRecoloring);
    FZpMemoHtml->SetHintAuto(false);
    FZpMemoHtml->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { KeyDownZpMemoHtml(Sender, Key, Shift); };
    FZpMemoHtml->SetWordWrap(true);
    FZpMemoHtml->SetScrollBars(WS_VSCROLL);
    // The flag remembers the part that was left, because pressing a button can take the focus away
    // before the button's handler asks which part to edit.
    FZpMemoHtml->OnExit = [this](TObject *) {
        if (!FDestroying)
            FMemoFocused = true;
    };
    FZpMemoHtml->SetParent(this);
    FZpMemoHtml->SetTabOrder(0);
    FZpMemoHtml->SetTranslateType(trNone);

    // 2. the splitter, shown side by side only
    FZpSplitterLeft = new TZpSplitter(this);
    FZpSplitterLeft->SetAlign(alNone);
    FZpSplitterLeft->SetVisible(false);
    FZpSplitterLeft->SetParent(this);
    // While the splitter is being dragged, ResizeMemo reads the proportion from the widths instead
    // of forcing the widths to the proportion.
    FZpSplitterLeft->OnBeforeMove = [this](TObject *) { FSplitterMove = true; };
    FZpSplitterLeft->OnMoved = [this](TObject *) { FSplitterMove = false; };

    // 3. the view; it gets its parent with the control's
    FHtmlEditor = new THtmlEditor(this);
    FHtmlEditor->SetAlign(alClient);
    FHtmlEditor->OnExit = [this](TObject *) {
        if (FDestroying)
            return;
        FMemoFocused = false;
        DoRecoloring();
    };
    FHtmlEditor->OnEnter = [this](TObject *) {
        if (!FDestroying)
            DoRecoloring();
    };
    FHtmlEditor->OnChange = [this](TObject *) { HtmlEditorChange(); };
    FHtmlEditor->SetAlignWithMargins(true);
    FHtmlEditor->Margins()->SetMargins(0, 0, 0, 0);
    UpdateViewFont();
    FHtmlEditor->SetHtmlType(FHtmlType);
    FHtmlEditor->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { KeyDownZpMemoHtml(Sender, Key, Shift); };
    FHtmlEditor->OnPrepareClipboardText = [this](TObject *, QString &Html) { OnPrepareClipboardText(Html); };
    FHtmlEditor->OnLinkClick = [this](TObject *, const QString &Href, TShiftState Shift) { UrlClick(Href, Shift); };

    // 4. the bottom bar: the display-mode button, the formatting buttons and the counter
    FZpPanelBottom = new TZpPanel(this);
    FZpPanelBottom->SetBevelOuter(bvNone);
    FZpPanelBottom->SetHeight(25);
    FZpPanelBottom->SetAlign(alBottom);
    FZpPanelBottom->SetParent(this);
    FZpPanelButton = new TZpPanel(this);
    FZpPanelButton->SetBevelOuter(bvNone);
    FZpPanelButton->SetAlign(alClient);
    FZpPanelButton->SetParent(FZpPanelBottom);
    FZpImBtnSourceCode = new TZpImBtn(this);
    FZpImBtnSourceCode->SetStyle(QStringLiteral("flat"));
    FZpImBtnSourceCode->SetImageIndex(650);
    FZpImBtnSourceCode->SetHint(cTxtHtmlEdSourceCode);
    FZpImBtnSourceCode->SetWidth(24);
    FZpImBtnSourceCode->SetAlign(alLeft);
    FZpImBtnSourceCode->SetAlignWithMargins(true);
    FZpImBtnSourceCode->Margins()->SetMargins(0, 0, 0, 0);
    FZpImBtnSourceCode->SetTranslateType(trNone);
    FZpImBtnSourceCode->SetParent(FZpPanelBottom);
    FZpImBtnSourceCode->SetTabOrder(0);
    FZpImBtnSourceCode->OnPress = [this](TObject *) { PressZpImBtnSourceCode(); };
    for (int I = hebBold; I <= hebBack; ++I) {
        auto *B = new TZpImBtn(this);
        B->SetStyle(QStringLiteral("flat"));
        B->SetCaption(QString());
        B->SetImageIndex(cButtons[I].Image);
        B->SetHint(*cButtons[I].HintText);
        // Made left of nothing: each new button goes right of the ones before it.
        B->SetBounds(1000 + I * 24, 0, 24, 25);
        B->SetAlign(alLeft);
        B->SetTranslateType(trNone);
        B->SetParent(FZpPanelButton);
        B->SetTabOrder(cTabOrders[I]);
        B->OnPress = [this, I](TObject *) { Pressed(TZpHtmlEditorButton(I)); };
        FButtons[I] = B;
    }
    FZpLabelLenght = new TZpLabel(this);
    FZpLabelLenght->SetAlign(alRight);
    FZpLabelLenght->SetAutoSize(true);
    FZpLabelLenght->SetHTMLEnabled(true);
    FZpLabelLenght->SetHint(cTxtHtmlEdLabelLengthHint);
    FZpLabelLenght->SetParent(FZpPanelButton);

    // 5.
    DoRefreshLength();
    SetPositions();
}

// FDestroying is set first, so that an exit or change event raised while the parts go down returns
// at once and touches no deleted part. The buttons and the counter are deleted before the panels
// that hold them.
TCustomZpHtmlEditor::~TCustomZpHtmlEditor()
{
    FDestroying = true;
    OnURLClick = nullptr;
    FHtmlEditor->OnChange = nullptr;
    FHtmlEditor->OnLinkClick = nullptr;
    FZpMemoHtml->OnChange = nullptr;
    delete FZpImBtnSourceCode;
    delete FZpMemoHtml;
    delete FZpSplitterLeft;
    delete FHtmlEditor;
    for (TZpImBtn *B : FButtons)
        delete B;
    delete FZpLabelLenght;
    delete FZpPanelButton;
    delete FZpPanelBottom;
}

bool TCustomZpHtmlEditor::Loading() const
{
    return ComponentState().Contains(csLoading);
}

// Reads the name and height from the core each time instead of scaling the old values, so repeated
// scale changes add up no rounding errors.
void TCustomZpHtmlEditor::UpdateViewFont()
{
    QString FontName;
    int FontHeight = 0;
    GetCoreFont(FontName, FontHeight);
    FHtmlEditor->Font()->SetName(FontName);
    FHtmlEditor->Font()->SetHeight(FontHeight);
}

void TCustomZpHtmlEditor::ChangeScale(int M, int D)
{
    TCustomZpPanel::ChangeScale(M, D);
    UpdateViewFont();
    SetPositions();
}

// ---- text

QString TCustomZpHtmlEditor::Text() const
{
    // FText can hold markup just as it was typed into the memo, because ZpMemoHtmlChange stores it
    // unfiltered. With FPurifyEnabled the filter therefore runs on reading too, not only in
    // SetText.
    return FPurifyEnabled ? PurifyHTML(FText, FHtmlType) : FText;
}

// The memo must be written before the view and the counter are refreshed, since both read their
// text from the memo. The memo's event is held, so this write does not reach OnChange through
// ZpMemoHtmlChange.
void TCustomZpHtmlEditor::SetText(const QString &Value)
{
    FText = FPurifyEnabled ? PurifyHTML(Value, FHtmlType) : Value;
    SetMemoValue(FText);
    SetHtmlText();
    DoRefreshLength();
    DoRecoloring();
}

QString TCustomZpHtmlEditor::TextEnter() const
{
    return FZpMemoHtml->TextEnter();
}

// The memo keeps the entry value. DoRecoloring compares the text with it, and the back button
// returns to it.
void TCustomZpHtmlEditor::SetTextEnter(const QString &Value)
{
    FZpMemoHtml->SetTextEnter(Value);
    DoRecoloring();
}

void TCustomZpHtmlEditor::SetHtmlType(TZpHtmlType Value)
{
    FHtmlType = Value;
    FHtmlEditor->SetHtmlType(Value);
    // A button shown again keeps its place in the row.
    FZpPanelButton->DisableAlign();
    // Left-aligned controls are packed in the order of their Left values, so every button gets its
    // slot again, hidden or not: the first 1000, the second 1024, the sixth 1120. Alignment is
    // held until all are set, otherwise a half-updated row would be packed.
    for (int I = hebBold; I <= hebBack; ++I) {
        FButtons[I]->SetVisible(Value != htmlTypeBasic || cButtons[I].Basic);
        FButtons[I]->SetLeft(1000 + I * 24);
    }
    FZpPanelButton->EnableAlign();
}

void TCustomZpHtmlEditor::SetHtmlStyles(const QStringList &Value)
{
    FHtmlStyles = Value;
    FHtmlEditor->SetStyleSheet(Value.join(QLatin1Char('\n')));
    SetHtmlText();
}

// Writes the memo without starting ZpMemoHtmlChange; the caller brings FText, the view and the
// counter into line itself.
void TCustomZpHtmlEditor::SetMemoValue(const QString &Value)
{
    ++FMemoQuiet;
    FZpMemoHtml->SetText(Value);
    --FMemoQuiet;
}

// Loads the view from the memo, not from FText, so a new text has to be in the memo before this is
// called. An empty text gives a body of one non-breaking space.
void TCustomZpHtmlEditor::SetHtmlText()
{
    if (!FHtmlEditor)
        return;
    const QString Value = FZpMemoHtml->Text();
    // Whatever PurifyEnabled says, the view shows only what the level permits.
    const QString Body = Value.isEmpty() ? QStringLiteral("&nbsp;") : PurifyHTML(Value, FHtmlType);
    FHtmlEditor->SetDocumentSource(cDocumentHead + Body + cDocumentTail);
}

// The one place that raises OnChange; it stays silent while the component is being loaded or
// destroyed.
void TCustomZpHtmlEditor::FireChange()
{
    if (OnChange && !Loading() && !FDestroying)
        OnChange(this);
}

// Carries the memo's text to the view. Besides the memo's own event, the routines that edit the
// memo under a hold call it once at the end, so an edit made of several writes gives a single
// OnChange.
void TCustomZpHtmlEditor::ZpMemoHtmlChange()
{
    if (Loading() || FDestroying)
        return;
    FText = FZpMemoHtml->Text();
    SetHtmlText();
    DoRefreshLength();
    DoRecoloring();
    FireChange();
}

// Carries the view's markup to the memo. SetMemoValue holds the memo's event; without that,
// ZpMemoHtmlChange would load the document into the view again in the middle of the user's typing.
// While loading, only the counter is refreshed.
void TCustomZpHtmlEditor::HtmlEditorChange()
{
    if (FDestroying)
        return;
    if (!Loading()) {
        FText = FHtmlEditor->BodyMarkup();
        SetMemoValue(FText);
        FireChange();
    }
    DoRefreshLength();
}

// ---- counter, colours, layout

void TCustomZpHtmlEditor::DoRefreshLength()
{
    // A maximum of 0 means no limit, so there is nothing to count against.
    if (FMaxLength == 0) {
        FZpLabelLenght->SetVisible(false);
        return;
    }
    // The length is that of the source, tags included. In UTF-8 mode an accented letter such as é
    // counts as 2, otherwise as 1. With a limit of 10, a length of 12 shows a red, bold 12/10,
    // while 10/10 stays plain.
    const int Length = FTestLengthUTF8 ? FZpMemoHtml->TextLengthUTF8() : FZpMemoHtml->TextLength();
    const int Max = FZpMemoHtml->MaxLength();
    QString Caption = Max < Length ? QStringLiteral("<font color=red><b>") : QString();
    Caption += QStringLiteral("%1/%2").arg(Length).arg(Max);
    FZpLabelLenght->SetText(Caption);
    FZpLabelLenght->SetVisible(true);
}

// The tests run in order of precedence: read-only or disabled wins over focused, and focused wins
// over changed. A changed text therefore shows its colour only after the view has lost the focus.
// Without FUseRecoloring the normal colour stays.
void TCustomZpHtmlEditor::DoRecoloring()
{
    if (!FHtmlEditor || FDestroying)
        return;
    const TZpDataControlColors *C = FZpMemoHtml->Colors();
    TColor Color = C->ColorNormal();
    if (FUseRecoloring) {
        if (FHtmlEditor->ReadOnly() || !FHtmlEditor->isEnabled())
            Color = C->ColorReadOnly();
        else if (FHtmlEditor->Focused())
            Color = C->ColorFocused();
        else if (FZpMemoHtml->Text() != FZpMemoHtml->TextEnter())
            Color = C->ColorChanged();
    }
    FHtmlEditor->SetViewColor(Color);
}

// In the source and view modes the memo fills the control and keeps showing its label, and the
// view lies over its edit area, hidden in source mode. Side by side, the memo, the splitter and
// the view are aligned from left to right.
void TCustomZpHtmlEditor::SetPositions()
{
    if (!FZpMemoHtml || !FZpSplitterLeft || !FZpImBtnSourceCode || !FZpPanelButton || !FZpMemoHtml->LabelInfo())
        return;
    // The label's side of the memo, as the memo itself leaves it out of its edit area.
    TRect Edit(0, 0, 1000, 1000);
    // A trial rectangle of 1000 by 1000 is enough to read the four insets. If the memo takes 104
    // pixels off the left, Edit.Left is 104 and Edit.Right still 1000, so L is 104 and R is 0.
    FZpMemoHtml->RectDecLabel(Edit);
    const int L = Edit.Left, T = Edit.Top, R = 1000 - Edit.Right, B = 1000 - Edit.Bottom;
    FZpImBtnSourceCode->Margins()->SetLeft(L);
    FHtmlEditor->SetVisible(FDisplayStatus != dsSource);
    // Alignment is held until every part has its new settings, so that no intermediate arrangement
    // is laid out.
    DisableAlign();
    if (FDisplayStatus != dsSourceAndView) {
        FZpMemoHtml->SetAlign(alClient);
        FZpSplitterLeft->SetVisible(false);
        FZpSplitterLeft->SetAlign(alNone);
        FHtmlEditor->SetAlign(alNone);
        FHtmlEditor->SetAnchors(TAnchors{akLeft, akTop});
    } else {
        FZpMemoHtml->SetAlign(alLeft);
        // The label's width is added so that the proportion divides the text areas. With L 104, a
        // control 600 wide and 50 percent, the memo gets 704 * 0.5 = 352 pixels: 248 of them for
        // text, and 248 remain for the splitter and the view.
        FZpMemoHtml->SetWidth(int(std::lround(double(L + Width()) * FProportionViewMode / 100.0)));
        FZpSplitterLeft->SetVisible(true);
        // The splitter is moved just past the memo before it is aligned left, so that it is placed
        // to the right of the memo and not before it.
        FZpSplitterLeft->SetLeft(FZpMemoHtml->Width() + 1);
        FZpSplitterLeft->SetAlign(alLeft);
        FHtmlEditor->SetAlign(alClient);
        // The top and bottom insets line the view up with the memo's edit area when the label is
        // above or below.
        FHtmlEditor->Margins()->SetMargins(0, T, 0, B);
    }
    EnableAlign();
    Realign();
    // This has to wait for Realign, because the view's bounds are computed from the memo's final
    // ones. With a memo 600 wide and a left inset of 104, the view starts 104 pixels further right
    // and is 496 wide.
    if (FDisplayStatus != dsSourceAndView) {
        FHtmlEditor->Margins()->SetMargins(0, 0, 0, 0);
        FHtmlEditor->SetBounds(FZpMemoHtml->Left() + L, FZpMemoHtml->Top() + T, FZpMemoHtml->Width() - L - R,
            FZpMemoHtml->Height() - T - B);
        // The constructor gets here before the view has a parent; SetParent calls SetPositions
        // again once it has one.
        if (FHtmlEditor->Parent())
            FHtmlEditor->raise();
    }
}

void TCustomZpHtmlEditor::ResizeMemo()
{
    if (!FHtmlEditor)
        return;
    // The reverse of the width formula in SetPositions: a memo dragged to 352 pixels in a control
    // 600 wide, with L 104, gives 352 / 704, so 50 percent. The widths are left as the drag made
    // them.
    if (FSplitterMove) {
        if (FDisplayStatus == dsSourceAndView) {
            const int L = FZpMemoHtml->LabelInfo()->LabelVisible() && FZpMemoHtml->LabelInfo()->LabelPosition() == lpLeft
                ? FZpMemoHtml->LabelInfo()->LabelWidth() + 4
                : 0;
            FProportionViewMode = int(std::lround(double(FZpMemoHtml->Width()) / (L + Width()) * 100.0));
        }
        return;
    }
    // SetPositions realigns the parts and may cause another resize; the flag stops that from
    // coming back in here.
    if (FResizeMemo)
        return;
    FResizeMemo = true;
    SetPositions();
    FResizeMemo = false;
}

void TCustomZpHtmlEditor::Resize()
{
    TCustomZpPanel::Resize();
    ResizeMemo();
}

// ---- properties

void TCustomZpHtmlEditor::SetDisplayStatus(TZpDisplayStatus Value)
{
    FDisplayStatus = Value;
    SetPositions();
}

// Values outside 20 to 80 are pulled to the nearer limit, 10 to 20 and 95 to 80, so that both
// parts keep some width side by side.
void TCustomZpHtmlEditor::SetProportionViewMode(int Value)
{
    FProportionViewMode = std::clamp(Value, 20, 80);
    SetPositions();
}

// Hides the whole bottom bar, with the display-mode button and the counter. The memo then changes
// its height, and the view has to be placed over it again.
void TCustomZpHtmlEditor::SetButtonsVisible(bool Value)
{
    if (FButtonsVisible == Value)
        return;
    FButtonsVisible = Value;
    FZpPanelBottom->SetVisible(Value);
    SetPositions();
}

void TCustomZpHtmlEditor::SetUseRecoloring(bool Value)
{
    FUseRecoloring = Value;
    FZpMemoHtml->SetUseRecoloring(Value);
    DoRecoloring();
}

void TCustomZpHtmlEditor::SetCaption(const QString &Value)
{
    FCaption = Value;
    FZpMemoHtml->SetCaption(Value);
}

void TCustomZpHtmlEditor::SetHint(const QString &Value)
{
    FHint = Value;
    FHtmlEditor->SetHint(Value);
    FZpMemoHtml->SetHint(Value);
}

int TCustomZpHtmlEditor::LabelWidth() const
{
    return FZpMemoHtml->LabelInfo()->LabelWidth();
}

// The view's place is computed from the label's insets and does not follow the label by itself, so
// each setter that changes the label's size, side or visibility ends with SetPositions.
void TCustomZpHtmlEditor::SetLabelWidth(int Value)
{
    FZpMemoHtml->LabelInfo()->SetWidth(Value);
    SetPositions();
}

int TCustomZpHtmlEditor::LabelHeight() const
{
    return FZpMemoHtml->LabelInfo()->LabelHeight();
}

void TCustomZpHtmlEditor::SetLabelHeight(int Value)
{
    FZpMemoHtml->LabelInfo()->SetHeight(Value);
    SetPositions();
}

bool TCustomZpHtmlEditor::LabelVisible() const
{
    return FZpMemoHtml->LabelInfo()->LabelVisible();
}

void TCustomZpHtmlEditor::SetLabelVisible(bool Value)
{
    FZpMemoHtml->LabelInfo()->SetVisible(Value);
    SetPositions();
}

TLabelPosition TCustomZpHtmlEditor::LabelPosition() const
{
    return FZpMemoHtml->LabelInfo()->LabelPosition();
}

void TCustomZpHtmlEditor::SetLabelPosition(TLabelPosition Value)
{
    FZpMemoHtml->LabelInfo()->SetPosition(Value);
    SetPositions();
}

// The memo gets the limit before the refresh, because DoRefreshLength prints the memo's maximum
// and uses FMaxLength only to decide whether to show the counter.
void TCustomZpHtmlEditor::SetMaxLength(int Value)
{
    FZpMemoHtml->SetMaxLength(Value);
    FMaxLength = Value;
    DoRefreshLength();
}

void TCustomZpHtmlEditor::SetTestLengthUTF8(bool Value)
{
    FZpMemoHtml->SetTestLengthUTF8(Value);
    FTestLengthUTF8 = Value;
    DoRefreshLength();
}

bool TCustomZpHtmlEditor::RequiredValue() const
{
    return FZpMemoHtml->RequiredValue();
}

void TCustomZpHtmlEditor::SetRequiredValue(bool Value)
{
    FZpMemoHtml->SetRequiredValue(Value);
}

// ---- editing from code

void TCustomZpHtmlEditor::InsertText(const QString &Value)
{
    // The text goes to the part used last. Either way the matching change routine is called once
    // by hand after the insertion, so the other part, the counter and OnChange follow.
    if (FMemoFocused) {
        ++FMemoQuiet;
        FZpMemoHtml->SetSelText(Value);
        --FMemoQuiet;
        ZpMemoHtmlChange();
        return;
    }
    {
        // The hold sits in a block of its own so that it has ended before HtmlEditorChange reads
        // the markup back.
        THtmlEditor::THold Hold(FHtmlEditor);
        FHtmlEditor->InsertHtml(Value);
    }
    HtmlEditorChange();
}

// Puts the pair of tags around the selection of the part used last. In the view it does nothing
// when there is no element at the caret.
void TCustomZpHtmlEditor::InsertTag(const QString &StartTag, const QString &EndTag)
{
    if (FMemoFocused) {
        TMemoTags M(FZpMemoHtml);
        ++FMemoQuiet;
        ::InsertTags(M, StartTag, EndTag);
        --FMemoQuiet;
        ZpMemoHtmlChange();
        return;
    }
    if (!FHtmlEditor->HasElementAtCaret())
        return;
    {
        THtmlEditor::THold Hold(FHtmlEditor);
        const QString Selected = FHtmlEditor->SelectedText();
        // The selection is put back encoded, so a selected a<b returns as a&lt;b and cannot turn
        // into a tag. With both tags empty the selection is left alone.
        if (!StartTag.isEmpty() || !EndTag.isEmpty())
            FHtmlEditor->InsertHtml(StartTag + HtmlEncode(Selected) + EndTag);
    }
    HtmlEditorChange();
}

// ---- overrides

void TCustomZpHtmlEditor::Loaded()
{
    TCustomZpPanel::Loaded();
    FZpMemoHtml->SetTextEnter(FZpMemoHtml->Text());
    DoRecoloring();
}

void TCustomZpHtmlEditor::SetParent(TWinControl *AParent)
{
    TCustomZpPanel::SetParent(AParent);
    // The view joins the control only when the control itself gets a parent. The last test lets
    // this run once, so moving the control to another parent later does not load the document
    // again.
    if (AParent && FHtmlEditor && FHtmlEditor->Parent() != this) {
        FHtmlEditor->SetParent(this);
        FHtmlEditor->SetTabOrder(1);
        UpdateViewFont();
        SetHtmlText();
        DoRecoloring();
        SetPositions();
    }
}

// Side by side, FMemoFocused chooses the part, and the view is the fallback when the memo cannot
// take the focus. In the other modes the mode decides, and the flag is set to match the part
// shown.
void TCustomZpHtmlEditor::SetFocus()
{
    if (!Parent() || Loading())
        return;
    auto FocusMemo = [this] {
        FMemoFocused = true;
        FZpMemoHtml->SetFocus();
    };
    auto FocusView = [this] {
        FMemoFocused = false;
        FHtmlEditor->SetFocus();
    };
    switch (FDisplayStatus) {
    case dsSource:
        if (FZpMemoHtml->CanFocus())
            FocusMemo();
        break;
    case dsView:
        if (FHtmlEditor->CanFocus())
            FocusView();
        break;
    case dsSourceAndView:
        if (FMemoFocused && FZpMemoHtml->CanFocus())
            FocusMemo();
        else if (FHtmlEditor->CanFocus())
            FocusView();
        break;
    }
}

// Only the inner panel with the formatting buttons is disabled. The display-mode button sits on
// the outer panel, so the source of a read-only text can still be looked at.
void TCustomZpHtmlEditor::DoSetReadOnly(bool Value)
{
    TCustomZpPanel::DoSetReadOnly(Value);
    FHtmlEditor->SetReadOnly(Value);
    FZpPanelButton->SetEnabled(!Value);
    DoRecoloring();
}

void TCustomZpHtmlEditor::SetAllReadOnly(bool aReadOnly, bool Rekurzivne)
{
    TCustomZpPanel::SetAllReadOnly(aReadOnly, Rekurzivne);
    SetReadOnly(aReadOnly);
    FHtmlEditor->SetReadOnly(aReadOnly);
    DoRecoloring();
    for (TZpImBtn *B : FButtons)
        B->SetEnabled(!aReadOnly);
}

void TCustomZpHtmlEditor::SetAllValueToEnter(bool Rekurzivne)
{
    TCustomZpPanel::SetAllValueToEnter(Rekurzivne);
    DoRecoloring();
}

void TCustomZpHtmlEditor::SetAllEnterToValue(bool Rekurzivne)
{
    TCustomZpPanel::SetAllEnterToValue(Rekurzivne);
    // The memo's value came back from its entry value: the text and the view follow it.
    if (FZpMemoHtml->Text() != FText) {
        FText = FZpMemoHtml->Text();
        SetHtmlText();
        DoRefreshLength();
    }
    DoRecoloring();
}

// FText is read back from the memo after the inherited clearing. The view is given an empty source
// directly, not the body with a non-breaking space that SetHtmlText would build.
void TCustomZpHtmlEditor::ClearAllComponents(bool Rekurzivne)
{
    TCustomZpPanel::ClearAllComponents(Rekurzivne);
    FText = FZpMemoHtml->Text();
    FHtmlEditor->SetDocumentSource(QString());
    DoRefreshLength();
    DoRecoloring();
    FireChange();
}

// ---- keys, links, clipboard

void TCustomZpHtmlEditor::KeyDownZpMemoHtml(TObject *Sender, WORD &Key, TShiftState Shift)
{
    if (ReadOnly())
        return;
    // Moving the caret without Shift drops the view's selection. Key is left as it is, so the
    // control still moves the caret.
    if (!Shift.Contains(ssShift)
        && (Key == VK_END || Key == VK_HOME || Key == VK_LEFT || Key == VK_UP || Key == VK_RIGHT || Key == VK_DOWN)) {
        FHtmlEditor->ClearSelection();
        return;
    }
    // Ctrl has to be the only modifier: Ctrl+B is taken, Ctrl+Shift+B is not.
    if (Shift != TShiftState{ssCtrl})
        return;
    const bool FromView = Sender == FHtmlEditor;
    TZpHtmlEditorButton Which;
    switch (Key) {
    case 'B': Which = hebBold; break;
    case 'I': Which = hebItalic; break;
    case 'U': Which = hebUnderLine; break;
    case VK_RETURN: Which = hebBreakLine; break;
    case 'V':
        // Pasting into the memo is left to the memo, whose own change event then updates the view.
        // Pasting into the view is done here, so that HtmlEditorChange can follow it.
        if (!FromView || FMemoFocused)
            return;
        {
            THtmlEditor::THold Hold(FHtmlEditor);
            FHtmlEditor->Paste();
        }
        HtmlEditorChange();
        SetFocus();
        Key = 0;
        return;
    default: return;
    }
    // A shortcut acts on the part it was typed in.
    FMemoFocused = !FromView;
    Pressed(Which);
    // A key set to 0 counts as used up; otherwise Ctrl+Return, for one, would also be handled by
    // the control after the line break was inserted.
    Key = 0;
}

// The owner's handler comes first and can take the click over. Otherwise the link is followed if
// the text is read-only or Ctrl is held, and a plain click in an editable text opens the link for
// editing.
void TCustomZpHtmlEditor::UrlClick(const QString &Href, TShiftState Shift)
{
    bool Handled = false;
    if (OnURLClick)
        OnURLClick(Href, Handled);
    if (Handled)
        return;
    if (FZpMemoHtml->ReadOnly() || FHtmlEditor->ReadOnly() || Shift.Contains(ssCtrl)) {
        GetZpCore()->ExecuteAnchor(this, Href);
        return;
    }
    // The link clicked is the one edited.
    FMemoFocused = false;
    Pressed(hebURL);
}

void TCustomZpHtmlEditor::OnPrepareClipboardText(QString &ClipboardHTML)
{
    ClipboardHTML = PurifyHTML(ClipboardHTML, FHtmlType);
}

// The dialog works on copies, so after a cancel both arguments keep their values.
bool TCustomZpHtmlEditor::LinkQuery(QString &URL, QString &LinkText)
{
    QStringList Values{URL, LinkText};
    if (!InputQuery(QStringLiteral("Odkaz"), QStringList{QStringLiteral("odkaz"), QStringLiteral("text")}, Values))
        return false;
    URL = Values.value(0);
    LinkText = Values.value(1);
    return true;
}

// ---- buttons

void TCustomZpHtmlEditor::PressZpImBtnSourceCode()
{
    // Steps through the three modes by number, with 2 going back to 0; a mode added to the type
    // would need the 3 raised.
    FDisplayStatus = TZpDisplayStatus((int(FDisplayStatus) + 1) % 3);
    SetPositions();
    FHtmlEditor->Invalidate();
}

// The edit is made in one part, the matching change routine copies it to the other, and the focus
// goes back from the button to the text. The back button is taken out first because it resets both
// parts and does its own refresh.
void TCustomZpHtmlEditor::Pressed(TZpHtmlEditorButton Which)
{
    if (Which == hebBack) {
        PressZpImBtnBack();
        return;
    }
    if (FMemoFocused) {
        PressMemoSide(Which);
        ZpMemoHtmlChange();
    } else {
        PressViewSide(Which);
        HtmlEditorChange();
    }
    SetFocus();
}

void TCustomZpHtmlEditor::PressZpImBtnBack()
{
    const QString Entry = FZpMemoHtml->TextEnter();
    // The comparison has to come before the memo is overwritten. The write itself is silent, so
    // OnChange is raised by hand, and only if the text really differed.
    const bool Changed = FZpMemoHtml->Text() != Entry;
    SetMemoValue(Entry);
    FText = Entry;
    SetHtmlText();
    DoRefreshLength();
    DoRecoloring();
    if (Changed)
        FireChange();
    SetFocus();
}

// Edits the source with the memo's event held from start to end, the link dialog included; Pressed
// then calls ZpMemoHtmlChange once.
void TCustomZpHtmlEditor::PressMemoSide(TZpHtmlEditorButton Which)
{
    // Indexed by button number like cButtons. The empty fifth pair keeps the place of the link
    // button, so that sup and sub stay at 5 and 6.
    static const std::pair<QString, QString> Pairs[] = {
        {QStringLiteral("<b>"), QStringLiteral("</b>")},     {QStringLiteral("<i>"), QStringLiteral("</i>")},
        {QStringLiteral("<u>"), QStringLiteral("</u>")},     {QStringLiteral("<p>"), QStringLiteral("</p>")},
        {},                                                  {QStringLiteral("<sup>"), QStringLiteral("</sup>")},
        {QStringLiteral("<sub>"), QStringLiteral("</sub>")},
    };
    TMemoTags M(FZpMemoHtml);
    ++FMemoQuiet;
    switch (Which) {
    case hebBold:
    case hebItalic:
    case hebUnderLine:
    case hebParagraph:
    case hebSup:
    case hebSub: {
        const auto &[Start, End] = Pairs[Which];
        // The button is a toggle: a pair that is already there is removed, otherwise it is put in.
        if (HasTags(M, Start, End))
            ::RemoveTags(M, Start, End);
        else
            ::InsertTags(M, Start, End);
        break;
    }
    case hebBreakLine: ::InsertTags(M, QStringLiteral("<br>"), QString()); break;
    case hebListUnordered: MemoList(QStringLiteral("ul"), QStringLiteral("ol")); break;
    case hebListOrdered: MemoList(QStringLiteral("ol"), QStringLiteral("ul")); break;
    case hebURL: MemoLink(); break;
    case hebBack: break;
    }
    --FMemoQuiet;
}

void TCustomZpHtmlEditor::MemoList(const QString &Tag, const QString &OtherTag)
{
    TMemoTags M(FZpMemoHtml);
    const QString Open = QLatin1Char('<') + Tag + QLatin1Char('>'), Close = QStringLiteral("</") + Tag + QLatin1Char('>');
    const QString OtherOpen = QLatin1Char('<') + OtherTag + QLatin1Char('>');
    const QString OtherClose = QStringLiteral("</") + OtherTag + QLatin1Char('>');
    const QString Li = QStringLiteral("<li>"), LiEnd = QStringLiteral("</li>");
    // The other list kind must be tested first: its items have <li> too, and the next branch would
    // take the list apart instead of converting it. Pressing the ul button in <ol><li>x</li></ol>
    // gives <ul><li>x</li></ul>; a converted list without an item gets one.
    if (HasTags(M, OtherOpen, OtherClose)) {
        ReplaceTags(M, OtherOpen, OtherClose, Open, Close);
        if (!HasTags(M, Li, LiEnd) && HasTags(M, Open, Close))
            ::InsertTags(M, Li, LiEnd);
    } else if (HasTags(M, Li, LiEnd))
        ::RemoveTags(M, Open, Close, Li, LiEnd);
    else if (HasTags(M, Open, Close))
        ::InsertTags(M, Li, LiEnd);
    else
        ::InsertTags(M, Open + Li, LiEnd + Close);
}

void TCustomZpHtmlEditor::MemoLink()
{
    TMemoTags M(FZpMemoHtml);
    // Pressed inside a link, the button removes the link. The opening tag is given only as far as
    // the space, because its attributes differ from link to link.
    if (HasTags(M, QStringLiteral("<a "), QStringLiteral("</a>"))) {
        ::RemoveTags(M, QStringLiteral("<a "), QStringLiteral("</a>"));
        return;
    }
    QString URL, LinkText = FZpMemoHtml->SelText();
    if (!LinkQuery(URL, LinkText))
        return;
    URL = URL.trimmed();
    LinkText = LinkText.trimmed();
    if (LinkText.isEmpty())
        LinkText = URL;
    // The selected text goes in again as part of the opening piece, so it is deleted first;
    // otherwise it would appear twice.
    FZpMemoHtml->SetSelText(QString());
    // The target and the text are encoded, so that neither can leave its place in the tag.
    ::InsertTags(M, QStringLiteral("<a href=\"") + HtmlEncodeAttr(URL) + QStringLiteral("\">") + HtmlEncode(LinkText),
        QStringLiteral("</a>"));
}

void TCustomZpHtmlEditor::PressViewSide(TZpHtmlEditorButton Which)
{
    THtmlEditor *V = FHtmlEditor;
    // The hold ends when this method returns, before Pressed calls HtmlEditorChange.
    THtmlEditor::THold Hold(V);
    switch (Which) {
    case hebBold: V->SetBold(!V->Bold()); break;
    case hebItalic: V->SetItalic(!V->Italic()); break;
    case hebUnderLine: V->SetUnderline(!V->Underline()); break;
    // Subscript and superscript exclude each other, so the opposite one is switched off before
    // this one is toggled.
    case hebSub:
        V->SetSuperscript(false);
        V->SetSubscript(!V->Subscript());
        break;
    case hebSup:
        V->SetSubscript(false);
        V->SetSuperscript(!V->Superscript());
        break;
    case hebListUnordered: V->SetUnorderedList(!V->UnorderedList()); break;
    case hebListOrdered: V->SetOrderedList(!V->OrderedList()); break;
    case hebBreakLine: V->AddLineBreak(); break;
    case hebParagraph: ViewParagraph(); break;
    case hebURL: ViewLink(); break;
    case hebBack: break;
    }
}

// Does nothing when the caret is already in a paragraph, as HTML paragraphs cannot be nested.
void TCustomZpHtmlEditor::ViewParagraph()
{
    if (!FHtmlEditor->HasElementAtCaret() || FHtmlEditor->CaretInParagraph())
        return;
    FHtmlEditor->WrapSelectionInParagraph();
}

void TCustomZpHtmlEditor::ViewLink()
{
    THtmlEditor *V = FHtmlEditor;
    if (!V->HasElementAtCaret())
        return;
    QString Href, LinkText;
    // An existing link is edited in place. With both values filled in, both are set; an empty
    // target turns the link back into its text; an empty text with a target shows the target as
    // the text.
    if (V->CaretInLink(Href, LinkText)) {
        QString URL = Href.trimmed();
        LinkText = LinkText.trimmed();
        if (!LinkQuery(URL, LinkText))
            return;
        URL = URL.trimmed();
        if (!URL.isEmpty() && !LinkText.isEmpty())
            V->SetLinkAtCaret(URL, LinkText);
        else if (URL.isEmpty())
            V->ReplaceLinkAtCaret(LinkText);
        else
            V->SetLinkAtCaret(URL, URL);
        return;
    }
    QString URL;
    LinkText = V->SelectedText();
    if (!LinkQuery(URL, LinkText))
        return;
    URL = URL.trimmed();
    LinkText = LinkText.trimmed();
    if (LinkText.isEmpty())
        LinkText = URL;
    // A new link needs a target, so an empty one leaves the document as it was. An empty text
    // alone has already been replaced by the target.
    if (URL.isEmpty())
        return;
    V->InsertHtml(QStringLiteral("<a href=\"") + HtmlEncodeAttr(URL) + QStringLiteral("\">") + HtmlEncode(LinkText)
        + QStringLiteral("</a>"));
    V->ClearSelection();
}
