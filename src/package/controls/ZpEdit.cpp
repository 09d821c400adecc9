/*
 * Couples a control with an inner edit box that holds the text, the selection and the undo state,
 * and marks text that fails validation by font colour or a red zig-zag. Most operations travel as
 * Win32 edit messages through Perform: WndProc stops changes that are not allowed, DefaultHandler
 * hands the rest to the box, and the EN_CHANGE notice comes back to CNCommand, which fires Change.
 * The control's own text is a second copy kept in step with the box, and FSyncing stops the two
 * from notifying each other in a loop. Without a box, or with FDontCreateEdit set, the control's
 * text stands alone.
 */
#include "package/controls/ZpEdit.h"

#include "package/controls/ZpEditWindow.h"
#include "package/controls/ZpZephroPopupEdit.h"
#include "package/foundation/RegexEngine.h"
#include "package/richtext/ZpTextData.h"
#include "package/visual/ZpKeptBitmap.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

// ---- TRedWinControl

TRedWinControl::TRedWinControl(TColor SurfaceColor, TComponent *AOwner) : TCustomControl(AOwner)
{
    SetColor(SurfaceColor);
}

// The mask cuts the window to the given shape. Paint can therefore fill the whole client area, and
// only the pixels of the region show.
void TRedWinControl::SetWindowRegion(const QRegion &Region)
{
    FRegion = Region;
    setMask(Region.isEmpty() ? QRegion(0, 0, 1, 1) - QRegion(0, 0, 1, 1) : Region);
    Invalidate();
}

void TRedWinControl::Paint()
{
    Canvas()->Brush()->SetColor(Color());
    Canvas()->FillRect(ClientRect());
}

// ---- TCustomZpEdit

TCustomZpEdit::TCustomZpEdit(TComponent *AOwner) : TZpLabeledEditControlWithCanvas(AOwner)
{
    FClassCanUseEnter = false;
    SetTabStop(true);
    SetBounds(Left(), Top(), 250, 21);
    FOldFontColor = Font()->Color();
    // This runs during construction, so an override of CreateEditWindow in a derived class would
    // not be reached from here. SetEditRect comes after it because the margins are sent to the
    // box.
    MakeEditWindow();
    SetEditRect();
}

TCustomZpEdit::~TCustomZpEdit()
{
    // The destroying state is set before the box goes, since CreateRipple checks it and then
    // builds nothing. The box's callbacks capture this, so the box must not outlive the control.
    Destroying();
    FEditWindow.reset();
}

// Alignment and character case reach the box only here, which is why their setters rebuild the box
// instead of sending it a message.
std::unique_ptr<TZpEditWindow> TCustomZpEdit::CreateEditWindow()
{
    auto W = std::make_unique<TZpEditWindow>(this, false, 0);
    W->SetAlignment(FAlignment);
    W->SetEditCharCase(FEditCharCase);
    return W;
}

void TCustomZpEdit::MakeEditWindow()
{
    FEditWindow = CreateEditWindow();
    // The platform's copy of the text shares the box's text. Were it held while the box changes
    // the text, every keystroke would copy the whole text; so it is let go of before a change
    // and taken up again after it (the change's notice takes it up too).
    FEditWindow->OnBeforeChange = [this] {
        if (!FDontCreateEdit)
            SetSyncedControlText(QString());
    };
    FEditWindow->OnAfterChange = [this] {
        if (!FDontCreateEdit)
            SyncControlText();
    };
}

void TCustomZpEdit::SetSyncedControlText(const QString &Value)
{
    // TControl::SetText may raise the text-changed message, and CMTextChanged ignores it while
    // this flag is set. The flag is cleared on an exception too, otherwise every later change of
    // the control's text would be ignored.
    FSyncing = true;
    try {
        TControl::SetText(Value);
    } catch (...) {
        FSyncing = false;
        throw;
    }
    FSyncing = false;
}

void TCustomZpEdit::SyncControlText()
{
    if (!FEditWindow)
        return;
    const QString &Box = FEditWindow->Text();
    // Compares the addresses of the character data, not the characters. Equal addresses mean that
    // both strings already share one buffer; equal text in two buffers is assigned again so that
    // the sharing is restored.
    if (TControl::Text().constData() != Box.constData())
        SetSyncedControlText(Box);
}

// Replaces the box by a new one and carries over text, limit, password character, read-only state,
// modified flag and selection. Everything must be read before the reset, because the old box is
// the source of most of it.
void TCustomZpEdit::RecreateEditWindow()
{
    if (FDontCreateEdit)
        return;
    const QString Text = GetControlText();
    const int S = GetSelStart(), E = GetSelEnd();
    const bool Modified = EditModified();
    // While this is set, CNCommand and CMTextChanged do not call Change, so refilling the new box
    // is not reported as an edit.
    FCreating = true;
    FEditWindow.reset();
    MakeEditWindow();
    QString T = Text;
    Perform(WM_SETTEXT, 0, LPARAM(&T));
    Perform(EM_LIMITTEXT, WPARAM(MaxLength()), 0);
    Perform(EM_SETPASSWORDCHAR, WPARAM(FPasswordChar.unicode()), 0);
    Perform(EM_SETREADONLY, FEditReadOnly, 0);
    // Must follow WM_SETTEXT, since setting the text of an edit box resets its modified flag. The
    // selection comes last for a similar reason: new text moves the caret.
    Perform(EM_SETMODIFY, Modified, 0);
    Perform(EM_SETSEL, WPARAM(S), LPARAM(E));
    FCreating = false;
    CreateRipple();
    Invalidate();
}

// ---- slots

bool TCustomZpEdit::GetIsSetEnterToValueEnabled()
{
    return !ReadOnly() && Enabled() && UseRecoloring();
}

bool TCustomZpEdit::GetIsEditable()
{
    return !ReadOnly() && Enabled();
}

bool TCustomZpEdit::GetIsSelectable()
{
    return !GetTextValue().isEmpty();
}

// Outside loading the requested value is overridden by ReadOnly, so the box cannot be made
// read-only or editable apart from the control. While loading, the requested value stands until
// Loaded applies the correction.
void TCustomZpEdit::MakeCorrectionOfNewValueOfEditReadOnly(bool &NewValue)
{
    if (!ComponentState().Contains(csLoading))
        NewValue = ReadOnly();
}

int TCustomZpEdit::GetSelLength()
{
    return GetSelEnd() - GetSelStart();
}

void TCustomZpEdit::SetSelLength(int Value)
{
    if (!FEditWindow || FDontCreateEdit)
        return;
    // The start stays and only the end moves: with a selection starting at 4, a length of 3
    // selects positions 4 to 7.
    const int S = GetSelStart();
    Perform(EM_SETSEL, WPARAM(S), LPARAM(S + Value));
    Perform(EM_SCROLLCARET, 0, 0);
}

int TCustomZpEdit::GetSelStart()
{
    if (!FEditWindow || FDontCreateEdit)
        return 0;
    // EM_GETSEL writes both ends through pointers to 32-bit values, so the variables must have
    // exactly that width.
    std::int32_t S = 0, E = 0;
    Perform(EM_GETSEL, WPARAM(&S), LPARAM(&E));
    return S;
}

void TCustomZpEdit::SetSelStart(int Value)
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(EM_SETSEL, WPARAM(Value), LPARAM(Value));
}

int TCustomZpEdit::GetSelEnd()
{
    if (!FEditWindow || FDontCreateEdit)
        return 0;
    std::int32_t S = 0, E = 0;
    Perform(EM_GETSEL, WPARAM(&S), LPARAM(&E));
    return E;
}

void TCustomZpEdit::SetSelEnd(int Value)
{
    if (!FEditWindow || FDontCreateEdit)
        return;
    // An end before the present start pulls the start along. With 5 to 8 selected, setting the end
    // to 3 leaves an empty selection at 3.
    const int S = std::min(GetSelStart(), Value);
    Perform(EM_SETSEL, WPARAM(S), LPARAM(Value));
}

QString TCustomZpEdit::GetSelText()
{
    if (!FEditWindow || FDontCreateEdit)
        return QString();
    return GetTextValue().mid(GetSelStart(), GetSelLength());
}

void TCustomZpEdit::UpdateEditReadOnly()
{
    if (ComponentState().Contains(csLoading))
        return;
    ApplyEditReadOnly(FEditReadOnly);
}

void TCustomZpEdit::ApplyEditReadOnly(bool Value)
{
    MakeCorrectionOfNewValueOfEditReadOnly(Value);
    // Returns early only when the box agrees as well. A box whose state differs from the field
    // still gets the message.
    if (Value == FEditReadOnly && !ComponentState().Contains(csLoading))
        if (!FEditWindow || FEditWindow->ReadOnly() == Value)
            return;
    FEditReadOnly = Value;
    if (FEditWindow && !FDontCreateEdit)
        Perform(EM_SETREADONLY, Value, 0);
}

// Copies at most BufSize - 1 characters and a terminating null, and returns the count without the
// null. With "abcdefg" and a size of 5 it writes "abcd" plus the null and returns 4; with a size
// of 0 it writes nothing and returns 0.
int TCustomZpEdit::GetSelTextBuf(QChar *Buffer, int BufSize)
{
    const QString S = GetSelText();
    const int N = std::max(0, std::min(int(S.size()), BufSize - 1));
    for (int I = 0; I < N; ++I)
        Buffer[I] = S[I];
    if (BufSize > 0)
        Buffer[N] = QChar();
    return N;
}

// ---- properties

void TCustomZpEdit::SetHideSelection(bool Value)
{
    if (FHideSelection == Value)
        return;
    FHideSelection = Value;
    RecreateEditWindow();
}

void TCustomZpEdit::SetOEMConvert(bool Value)
{
    if (FOEMConvert == Value)
        return;
    FOEMConvert = Value;
    RecreateEditWindow();
}

void TCustomZpEdit::SetPasswordChar(QChar Value)
{
    if (FPasswordChar == Value)
        return;
    FPasswordChar = Value;
    if (FEditWindow && !FDontCreateEdit) {
        Perform(EM_SETPASSWORDCHAR, WPARAM(Value.unicode()), 0);
        Invalidate();
    }
}

void TCustomZpEdit::SetEditCharCase(TEditCharCase Value)
{
    if (FEditCharCase == Value)
        return;
    FEditCharCase = Value;
    RecreateEditWindow();
}

void TCustomZpEdit::SetAlignment(TAlignment Value)
{
    if (FAlignment == Value)
        return;
    FAlignment = Value;
    RecreateEditWindow();
    // Growing and shrinking by one pixel gives the control a size change, and WMSize then sets the
    // margins on the new box and places the zig-zag again.
    SetWidth(Width() + 1);
    SetWidth(Width() - 1);
}

void TCustomZpEdit::SetShowErrorMode(TShowErrorMode Value)
{
    if (FShowErrorMode == Value)
        return;
    FShowErrorMode = Value;
    CreateRipple();
    if (Value.Contains(semTextColor)) {
        DoTextOnChanged();
    } else {
        // The flag tells CMFontChanged that this colour is set by the control. Without it a colour
        // set for an error would be stored in FOldFontColor as the regular one and could not be
        // taken back here.
        FFontColorChangingAuto = true;
        Font()->SetColor(FOldFontColor);
        FFontColorChangingAuto = false;
    }
    Invalidate();
}

void TCustomZpEdit::SetExpression(const QString &Value)
{
    if (FExpression == Value)
        return;
    // The pattern is compiled before any field changes, so an invalid one raises an exception and
    // leaves the former expression and its compiled form in use. An empty pattern leaves FRegex
    // null and switches the check off.
    std::unique_ptr<TRegex> R;
    if (!Value.isEmpty()) {
        try {
            R = std::make_unique<TRegex>(Value);
        } catch (const Exception &) {
            throw Exception(QStringLiteral("Invalid regular expression"));
        }
    }
    FExpression = Value;
    FRegex = std::move(R);
    DoTextOnChanged();
}

void TCustomZpEdit::SetInputExpression(const QString &Value)
{
    if (FInputExpression == Value)
        return;
    if (!Value.isEmpty()) {
        try {
            // Compiled only to test the pattern; the object is dropped at once and just the text
            // is kept.
            TRegex R(Value);
        } catch (const Exception &) {
            throw Exception(QStringLiteral("Invalid input regular expression"));
        }
    }
    FInputExpression = Value;
    DoTextOnChanged();
}

void TCustomZpEdit::SetMask(TZpMask Value)
{
    if (FMask == Value)
        return;
    FMask = Value;
    // exmUser keeps the expressions already set. Any other mask overwrites both, and FRegex must
    // be dropped with them, or IsValid would go on matching against the former pattern.
    if (Value != exmUser) {
        // The prepared patterns are taken as they are; they compile when first used.
        FInputExpression = GetRegMask(Value);
        FExpression = GetRegMask(Value);
        FRegex.reset();
    }
    DoTextOnChanged();
}

bool TCustomZpEdit::EditModified() const
{
    if (!FEditWindow || FDontCreateEdit)
        return FModified;
    return FEditWindow->Modified();
}

void TCustomZpEdit::SetEditModified(bool Value)
{
    if (!FEditWindow || FDontCreateEdit) {
        FModified = Value;
        return;
    }
    const_cast<TCustomZpEdit *>(this)->Perform(EM_SETMODIFY, Value, 0);
}

bool TCustomZpEdit::CanUndo() const
{
    return FEditWindow && !FDontCreateEdit && FEditWindow->CanUndo();
}

// ---- operations

void TCustomZpEdit::SetSelText(const QString &Value)
{
    if (FEditWindow && !FDontCreateEdit) {
        QString S = Value;
        Perform(EM_REPLACESEL, 0, LPARAM(&S));
    }
}

void TCustomZpEdit::ClearSelection()
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(WM_CLEAR, 0, 0);
}

void TCustomZpEdit::CopyToClipboard()
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(WM_COPY, 0, 0);
}

void TCustomZpEdit::CutToClipboard()
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(WM_CUT, 0, 0);
}

void TCustomZpEdit::PasteFromClipboard()
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(WM_PASTE, 0, 0);
}

void TCustomZpEdit::Undo()
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(WM_UNDO, 0, 0);
}

void TCustomZpEdit::ClearUndo()
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(EM_EMPTYUNDOBUFFER, 0, 0);
}

void TCustomZpEdit::SelectAll()
{
    if (!FEditWindow || FDontCreateEdit)
        return;
    Perform(EM_SETSEL, 0, -1);
    Invalidate();
}

void TCustomZpEdit::DoConfirm()
{
    if (OnConfirm)
        OnConfirm(this);
}

TZpPopupMenu *TCustomZpEdit::BuildEditPopUp()
{
    const bool SelectionEmpty = GetSelStart() == GetSelEnd();
    // The entries call the same public operations as code does, so they pass through the checks in
    // WndProc. The delete entry replaces the selection by an empty string.
    return CreateEditPopUp(Modified(), SelectionEmpty, GetIsEditable(), GetIsSelectable(),
        GetIsSetEnterToValueEnabled(), [this](TObject *) { SetEnterToValue(); },
        [this](TObject *) { CutToClipboard(); }, [this](TObject *) { CopyToClipboard(); },
        [this](TObject *) { PasteFromClipboard(); }, [this](TObject *) { SetSelText(QString()); },
        [this](TObject *) { SelectAll(); });
}

// ---- value and validation

QString TCustomZpEdit::GetTextValue()
{
    return FEditWindow && !FDontCreateEdit ? FEditWindow->Text() : GetControlText();
}

void TCustomZpEdit::DoSetReadOnly(bool NewValue)
{
    TZpLabeledEditControlWithCanvas::DoSetReadOnly(NewValue);
    // The box's state is what the correction makes of it (for the plain edit: ReadOnly).
    UpdateEditReadOnly();
}

void TCustomZpEdit::DoSetMaxLength(int Value)
{
    if (FEditWindow && !FDontCreateEdit)
        Perform(EM_LIMITTEXT, WPARAM(Value), 0);
}

// DoValid must come first: the colour and the zig-zag are both chosen from the Valid state it
// updates.
void TCustomZpEdit::DoTextOnChanged()
{
    DoValid();
    if (FShowErrorMode.Contains(semTextColor)) {
        FFontColorChangingAuto = true;
        // TColor stores blue, green and red from the high byte down, so 0x0000FF is red.
        Font()->SetColor(Valid() ? clBlack : TColor(0x0000FF));
        FFontColorChangingAuto = false;
        Invalidate();
    }
    CreateRipple();
    TZpLabeledEditControlWithCanvas::DoTextOnChanged();
}

bool TCustomZpEdit::GetHintData(QString &Data)
{
    const QString T = GetTextValue();
    // With a password character set there is no hint, as it would show the text in clear. Text of
    // blanks alone gives none either.
    if (!T.trimmed().isEmpty() && FPasswordChar.isNull()) {
        Data = T;
        return true;
    }
    Data.clear();
    return false;
}

// A false InitResult skips the checks here. Empty text is judged by RequiredValue alone and is
// never matched against the expression. The inherited method receives the outcome and has the last
// word.
bool TCustomZpEdit::IsValid(bool InitResult)
{
    bool R = InitResult;
    if (R) {
        const QString T = GetTextValue();
        if (T.isEmpty()) {
            R = !RequiredValue();
        } else if (!FExpression.isEmpty()) {
            try {
                // Compiles on first use, which serves the masks whose patterns SetMask stores
                // uncompiled. A pattern that fails to compile makes the text invalid instead of
                // raising an exception.
                if (!FRegex)
                    FRegex = std::make_unique<TRegex>(FExpression);
                R = FRegex->Exec(T);
            } catch (const Exception &) {
                R = false;
            }
        }
    }
    return TZpLabeledEditControlWithCanvas::IsValid(R);
}

void TCustomZpEdit::SetEmpty(bool Value)
{
    // Only true acts; false cannot invent a value and leaves the text alone.
    if (Value)
        SetControlText(QString());
}

void TCustomZpEdit::Clear()
{
    SetControlText(QString());
}

void TCustomZpEdit::ClearEnter()
{
    SetControlText(QString());
}

void TCustomZpEdit::ClearEnterValue()
{
    SetTextEnter(QString());
}

TRect TCustomZpEdit::GetEditRect()
{
    const TRect C = ClientRect();
    return TRect(GetDPIpix(2), 0, C.Width(), C.Height());
}

void TCustomZpEdit::SetEditRect()
{
    TZpLabeledEditControlWithCanvas::SetEditRect();
    if (FEditWindow && !FDontCreateEdit) {
        const TRect R = GetEditRect();
        // The 3 selects both the left and the right margin. For a client width of 250 at a scale
        // of one, GetEditRect runs from 2 to 250 and gives margins 2 and 0; a rectangle ending at
        // 230 would give a right margin of 20.
        Perform(EM_SETMARGINS, 3, MAKELPARAM(R.Left, ClientRect().Width() - R.Right));
    }
}

// ---- messages

void TCustomZpEdit::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (IgnoreMButtonDnUp(Message))
            break;
        // The first click on an unfocused edit only moves the focus. The message ends here because
        // MouseDown would otherwise place the caret and undo the selection that CMEnter has just
        // made.
        if (Message.Msg == WM_LBUTTONDOWN && FAutoSelect && !FNoAutoSelectForMouse && FEditWindow && CanFocus() &&
            !ComponentState().Contains(csDesigning) && !Focused()) {
            SetFocus();
            return;
        }
        break;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
        if (!CanChange()) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_KEYDOWN:
        // Only the Delete key is held back at this stage. Arrows and other navigation keys must
        // still work in a text that may not change; typed characters are stopped under WM_CHAR.
        if (Message.WParam == VK_DELETE && !CanChange()) {
            Message.Result = 1;
            return;
        }
        break;
    case WM_CHAR: {
        const bool CtrlOnly = (GetKeyState(VK_CONTROL) & 0x8000) && !(GetKeyState(VK_SHIFT) & 0x8000) &&
                              !(GetKeyState(VK_MENU) & 0x8000);
        // Character 3 with Ctrl alone is Ctrl+C. It passes even when changes are barred, because
        // copying alters nothing.
        if (!(Message.WParam == 3 && CtrlOnly) && !CanChange()) {
            Message.Result = 1;
            return;
        }
        break;
    }
    default: break;
    }
    TZpLabeledEditControlWithCanvas::WndProc(Message);
}

void TCustomZpEdit::DefaultHandler(TMessage &Message)
{
    // WM_SETTEXT is left out here and handled below, where it goes to the box and ends whatever
    // the box returns.
    if (FEditWindow && !FDontCreateEdit && Message.Msg != WM_SETTEXT && FEditWindow->Handle(Message)) {
        if (Message.Msg == WM_PASTE && OnModifyPastedText) {
            // The handler gets the whole text after the paste, not just the inserted piece, and
            // its answer replaces the whole text. The caret then goes to the end, since the old
            // position may no longer fit.
            const QString Pasted = GetTextValue();
            QString NewText = Pasted;
            OnModifyPastedText(this, Pasted, NewText);
            if (NewText != Pasted) {
                SetControlText(NewText);
                Perform(EM_SETSEL, WPARAM(NewText.size()), LPARAM(NewText.size()));
            }
        }
        // Messages that merely query the box need no repaint. Below EM_GETSEL these are the two
        // that read the text; from EM_GETSEL upwards they are the listed ones, and every other
        // handled message repaints.
        if (Message.Msg != WM_GETTEXT && Message.Msg != WM_GETTEXTLENGTH && Message.Msg < EM_GETSEL)
            Invalidate();
        else if (Message.Msg >= EM_GETSEL && Message.Msg != EM_GETSEL && Message.Msg != EM_GETMODIFY &&
                 Message.Msg != EM_GETLINECOUNT && Message.Msg != EM_LINEINDEX && Message.Msg != EM_LINELENGTH &&
                 Message.Msg != EM_GETLINE && Message.Msg != EM_LINEFROMCHAR && Message.Msg != EM_CANUNDO)
            Invalidate();
        return;
    }
    if (Message.Msg == WM_SETTEXT && FEditWindow && !FDontCreateEdit) {
        FEditWindow->Handle(Message);
        Invalidate();
        return;
    }
    TZpLabeledEditControlWithCanvas::DefaultHandler(Message);
}

void TCustomZpEdit::Dispatch(TMessage &Message)
{
    // As the system's edit box: it keeps the arrows and the characters for itself.
    if (Message.Msg == WM_GETDLGCODE) {
        Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        return;
    }
    if (Message.Msg == CN_COMMAND)
        CNCommand(Message);
    else
        TZpLabeledEditControlWithCanvas::Dispatch(Message);
}

void TCustomZpEdit::CNCommand(TMessage &Message)
{
    if (WORD(HIWORD(Message.WParam)) != EN_CHANGE)
        return;
    // The box's text is the value: the platform's copy follows it without a second notice.
    SyncControlText();
    Invalidate();
    // The copy is already in step at this point, so leaving early suppresses only the
    // notifications, not the synchronisation.
    if (FCreating || NoEvents())
        return;
    WasENChange();
    Change();
}

void TCustomZpEdit::CMTextChanged(TMessage &Message)
{
    if (FSyncing)
        return;
    // Reached when the control's text was set from outside: the box takes it over. The comparison
    // stops a needless WM_SETTEXT, which would reset the caret and the modified flag.
    if (FEditWindow && !FDontCreateEdit && FEditWindow->Text() != GetControlText()) {
        QString T = GetControlText();
        Perform(WM_SETTEXT, 0, LPARAM(&T));
    }
    TZpLabeledEditControlWithCanvas::CMTextChanged(Message);
    // A single-line box reports the new text through EN_CHANGE, so calling Change here too would
    // fire it twice. A multi-line edit control sends no EN_CHANGE for WM_SETTEXT, and without a
    // box there is no notice at all.
    if ((!FEditWindow || FDontCreateEdit || FEditWindow->MultiLine()) && !FCreating && !NoEvents())
        Change();
}

void TCustomZpEdit::CMFontChanged(TMessage &Message)
{
    // Only a colour set from outside becomes the one that SetShowErrorMode restores.
    if (!FFontColorChangingAuto)
        FOldFontColor = Font()->Color();
    TZpLabeledEditControlWithCanvas::CMFontChanged(Message);
    MeasureRipplePos();
    CreateRipple();
}

void TCustomZpEdit::WMSize(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::WMSize(Message);
    SetEditRect();
    CreateRipple();
}

void TCustomZpEdit::CMEnter(TMessage &Message)
{
    TZpLabeledEditControlWithCanvas::CMEnter(Message);
    // With FNoAutoSelectForMouse, an entry made while the left button is down selects nothing, so
    // the click can place the caret.
    if (FAutoSelect && FEditWindow && !FEditWindow->MultiLine() &&
        (!FNoAutoSelectForMouse || !(GetKeyState(VK_LBUTTON) & 0x8000)))
        SelectAll();
}

void TCustomZpEdit::CMExit(TMessage &Message)
{
    // Collapses the selection to the start on leaving, under the same conditions as the selection
    // on entry.
    if (FAutoSelect && FEditWindow && !FEditWindow->MultiLine() &&
        (!FNoAutoSelectForMouse || !(GetKeyState(VK_LBUTTON) & 0x8000)))
        SetSelStart(0);
    TZpLabeledEditControlWithCanvas::CMExit(Message);
}

void TCustomZpEdit::WMContextMenu(TMessage &Message)
{
    if (CanFocus())
        SetFocus();
    TPoint P;
    GetCursorPos(P);
    // The built-in menu appears only if no menu is assigned and the cursor is inside the control.
    // Otherwise the inherited handling decides.
    if (!PopupMenu() && ClientRect().Contains(ScreenToClient(P))) {
        BuildEditPopUp()->Popup(P.X, P.Y);
        Message.Result = 1;
        return;
    }
    TZpLabeledEditControlWithCanvas::WMContextMenu(Message);
}

void TCustomZpEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    TZpLabeledEditControlWithCanvas::KeyDown(Key, Shift);
    // The inherited call comes first and may consume the key by changing it. Clearing Key here
    // marks Ctrl+A as used.
    if (Key == 'A' && Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt)) {
        SelectAll();
        Key = 0;
    }
}

void TCustomZpEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpLabeledEditControlWithCanvas::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !FEditWindow || FDontCreateEdit)
        return;
    // The focus must be taken before the box sees the click, since entering can select everything
    // and the click then has to set the caret.
    if (CanFocus() && !Focused())
        SetFocus();
    FEditWindow->MouseDown(Shift, X, Y);
    Invalidate();
}

void TCustomZpEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpLabeledEditControlWithCanvas::MouseMove(Shift, X, Y);
    if (FEditWindow && !FDontCreateEdit && Shift.Contains(ssLeft)) {
        FEditWindow->MouseMove(Shift, X, Y);
        Invalidate();
    }
}

bool TCustomZpEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    // The box gets the wheel first; if it does not use the movement, the inherited handling gets
    // its turn.
    if (FEditWindow && !FDontCreateEdit && FEditWindow->MouseWheel(Shift, WheelDelta)) {
        Invalidate();
        return true;
    }
    return TZpLabeledEditControlWithCanvas::DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TCustomZpEdit::DoSetFocus()
{
    TZpLabeledEditControlWithCanvas::DoSetFocus();
    if (FEditWindow)
        FEditWindow->FocusChanged(true);
    Invalidate();
}

void TCustomZpEdit::DoKillFocus()
{
    TZpLabeledEditControlWithCanvas::DoKillFocus();
    if (FEditWindow)
        FEditWindow->FocusChanged(false);
    Invalidate();
}

void TCustomZpEdit::Loaded()
{
    // Catches up on what was held back during loading: the read-only state, then validation and
    // the zig-zag. The text position is measured before DoTextOnChanged because CreateRipple uses
    // it.
    TZpLabeledEditControlWithCanvas::Loaded();
    UpdateEditReadOnly();
    MeasureRipplePos();
    DoTextOnChanged();
}

void TCustomZpEdit::Paint()
{
    const TRect C = ClientRect();
    if (C.IsEmpty())
        return;
    // The slot is shared by all edits painted on the same thread, so the buffer may still hold
    // another picture and has to be cleared before the box draws into it.
    static thread_local TZpKeptBitmap32::TSlot Slot;
    const TZpKeptBitmap32 Buffer(Slot, C.Width(), C.Height());
    Buffer->Clear(Color32(ColorToRGB(Color())));
    if (FEditWindow && !FDontCreateEdit)
        FEditWindow->Paint(Buffer.Get(), GetEditRect(), Font()->Color(), Enabled());
    Buffer->DrawTo(Canvas(), 0, 0);
}

// ---- the zig-zag

void TCustomZpEdit::MeasureRipplePos()
{
    // The ascent is the distance from the top of a line to its baseline, so the zig-zag starts at
    // the baseline of the text.
    FRipplePos = QFontMetrics(Font()->ToQFont()).ascent();
}

// Creates, removes, reshapes or moves the zig-zag to suit the present validity and size. It can be
// called at any time and is repeated after changes of text, font, size or error mode.
void TCustomZpEdit::CreateRipple()
{
    if (ComponentState().Contains(csLoading) || !Parent() || !Visible() || IsDestroying())
        return;
    const bool Invalid = !Valid();
    if (FRipple && (!Invalid || !FShowErrorMode.Contains(semRipple))) {
        delete FRipple;
        FRipple = nullptr;
        Invalidate();
    }
    if (Invalid && FShowErrorMode.Contains(semRipple) && !FRipple) {
        FRipple = new TRedWinControl(clRed, this);
        // The width of 0 differs from any real width, so the comparison below builds the shape for
        // a new zig-zag.
        FRipple->SetBounds(0, 0, 0, 3);
        FRipple->SetParent(this);
        FRipple->SetVisible(true);
    }
    if (!FRipple)
        return;
    if (FRipplePos == 0)
        MeasureRipplePos();
    const TRect ER = GetEditRect();
    const int W = ER.Width();
    // The shape depends only on the width, as the height is fixed at 3. Finding it means testing
    // every pixel, so it is rebuilt only when the width changes.
    if (FRipple->Width() != W) {
        FRipple->SetBounds(FRipple->Left(), FRipple->Top(), W, 3);
        static constexpr int D[6] = {0, -1, -2, -2, -1, 0};
        QImage Img(std::max(W, 1), 3, QImage::Format_ARGB32_Premultiplied);
        Img.fill(Qt::black);
        {
            TBitmap B;
            B.SetImage(Img);
            B.Canvas()->Pen()->SetColor(clRed);
            std::vector<TPoint> Pts;
            for (int K = 0; K <= W; ++K)
                Pts.push_back(TPoint(K, 2 + D[K % 6]));
            B.Canvas()->Polyline(Pts);
            Img = B.Image();
        }
        QRegion Region;
        for (int Y = 0; Y < 3; ++Y)
            for (int X = 0; X < W; ++X)
                if ((Img.pixel(X, Y) & 0xFFFFFF) == 0xFF0000)
                    Region += QRect(X, Y, 1, 1);
        FRipple->SetWindowRegion(Region);
    }
    // Runs on every call, also when the shape is kept, because a font change moves the baseline
    // without changing the width.
    FRipple->SetBounds(ER.Left, ER.Top + FRipplePos, W, 3);
}

// ---- TCustomZpEditWithButtons

TCustomZpEditWithButtons::TCustomZpEditWithButtons(TComponent *AOwner) : TCustomZpEdit(AOwner)
{
    // The platform's windows clip their children: nothing more to add for the buttons.
}
