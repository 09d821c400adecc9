/*
 * Implements a one-line or multi-line text edit with an optional mask. The text, caret and
 * selection live in a TZpEditWindow, which is driven by edit-box messages: the control's own
 * methods send them through EditMessage, and messages from outside reach it through
 * DefaultHandler, where cuts and pastes are checked. A text change comes back as EN_CHANGE and
 * ends in TextChanged and OnChange. With a mask, KeyDown, KeyPress and KeyUp together keep the
 * caret on editable positions and overwrite instead of inserting. FOldText holds the confirmed
 * text that Esc brings back.
 */
#include "package/editors/CoolEdit.h"

#include "package/controls/ZpEditWindow.h"
#include "package/editors/EditWindowHost.h"
#include "package/controls/ZpZephroPopupEdit.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpPopupMenu.h"
#include "platform/Controls.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"
#include "platform/VirtualKeys.h"

#include <QStringView>

#include <algorithm>
#include <initializer_list>

namespace {

constexpr TColor cFrameColor = TColor(0x800000);
// The same character marks an editable position in the mask and an unfilled one in the shown text
// and in the value.
constexpr QChar cEditable = u'_';

// Messages that only read the edit box: they neither change nor move anything to repaint.
bool IsQuery(UINT Msg)
{
    // A message missing from this list costs just a needless repaint; one listed wrongly would
    // leave stale text on the screen.
    switch (Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case EM_GETSEL:
    case EM_GETMODIFY:
    case EM_CANUNDO:
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINELENGTH:
    case EM_GETLINE:
    case EM_LINEFROMCHAR:
    case WM_COPY: return true;
    default: return false;
    }
}

bool NoModifiers(TShiftState Shift)
{
    return !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
}

// One alternative of an interval entry: "lo-hi" or a single "n". A bound that is not an integer
// makes the alternative unusable (it is skipped rather than failing while the user types).
bool ParseAlternative(QStringView Alt, qint64 &Lo, qint64 &Hi)
{
    Alt = Alt.trimmed();
    if (Alt.isEmpty())
        return false;
    // The joining "-" comes after the first character; a leading one is a sign.
    const qsizetype Dash = Alt.indexOf(u'-', 1);
    // "1-12" gives 1 to 12, "7" gives 7 to 7 and "-5-10" gives -5 to 10; "5-" has an empty upper
    // bound and is unusable.
    bool OkLo = false, OkHi = false;
    if (Dash < 0) {
        Lo = Alt.toLongLong(&OkLo);
        Hi = Lo;
        return OkLo;
    }
    Lo = Alt.left(Dash).trimmed().toLongLong(&OkLo);
    Hi = Alt.mid(Dash + 1).trimmed().toLongLong(&OkHi);
    return OkLo && OkHi;
}

// The candidate with its "_" filled from the digits of A (left-padded with "0" to the group's
// length) at the same positions: whether that is a number in Lo..Hi.
bool FillFits(const QString &Candidate, qint64 A, qint64 Lo, qint64 Hi)
{
    // For the candidate "1_" and A = 2 the digits are "02"; the second one fills the gap and gives
    // "12", which fits 1 to 12. Digits already typed are not replaced.
    const QString Digits = QString::number(A).rightJustified(Candidate.size(), u'0');
    QString R = Candidate;
    for (qsizetype I = 0; I < R.size(); ++I)
        if (R[I] == cEditable)
            R[I] = I < Digits.size() ? Digits[I] : cEditable;
    if (R.isEmpty())
        return false;
    // A sign, letter or other character left in the candidate means it is no number, whatever the
    // range.
    for (QChar C : R)
        if (C < u'0' || C > u'9')
            return false;
    bool Ok = false;
    const qint64 N = R.toLongLong(&Ok);
    return Ok && N >= Lo && N <= Hi;
}

} // namespace

TCoolEdit::TCoolEdit(TComponent *AOwner) : TZpWinControlWithCanvas(AOwner)
{
    // The window system's rule: a key-down that is cleared still types its characters.
    SetCharsAfterClearedKeyDown(true);
    ControlStyle_Add_ClickEvents(this);
    ControlStyle_Add_DoubleClicks(this);
    ControlStyle_Add_SetCaption(this);
    ControlStyle_Add_FixedHeight(this);
    SetParentColor(false);
    SetColor(clWindow);
    // TextChanged and both focus methods set the colour back to this one, so a colour set later
    // lasts only until the next of these events.
    FCreatedColor = Color();
    SetTabStop(true);
    ApplyCoreFont();
    MakeEditWindow();
    SetBounds(Left(), Top(), 121, 25);
}

TCoolEdit::~TCoolEdit()
{
    // The edit window holds on to this control, so it goes while the control is still whole.
    FEditWindow.reset();
}

void TCoolEdit::MakeEditWindow()
{
    // While FCreating is set, Dispatch drops EN_CHANGE, so making the window raises no OnChange.
    FCreating = true;
    FEditWindow = std::make_unique<TZpEditWindow>(this, FMultiLine, 0);
    FCreating = false;
}

LRESULT TCoolEdit::EditMessage(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!FEditWindow)
        return 0;
    // Goes straight to the edit window, past DefaultHandler, so the cut and paste checks do not
    // apply. The call is synchronous, which lets callers pass pointers to local strings in LParam.
    TMessage M{Msg, WParam, LParam, 0};
    FEditWindow->Handle(M);
    if (!IsQuery(Msg))
        Invalidate();
    return M.Result;
}

void TCoolEdit::SetSel(int Start, int End)
{
    EditMessage(EM_SETSEL, WPARAM(Start), LPARAM(End));
}

// ---- font and height

void TCoolEdit::ApplyCoreFont()
{
    // Marks the font change as the control's own; otherwise CMFontChanged would take it for a
    // caller's font and stop following the core font.
    FSettingCoreFont = true;
    GetDPIInfo()->SetFontToCoreFont(Font());
    FSettingCoreFont = false;
}

void TCoolEdit::SetCoreFont()
{
    FFollowCoreFont = true;
    ApplyCoreFont();
    UpdateHeight();
}

int TCoolEdit::FixedHeight()
{
    return GetDPIInfo()->GetCoreFontHeightByTM() + 3;
}

void TCoolEdit::UpdateHeight()
{
    if (HeightIsFixed()) {
        ControlStyle_Add_FixedHeight(this);
        // The old height passed here does not matter: SetBounds replaces it by FixedHeight. The
        // test spares a resize when the height is already right.
        if (Height() != FixedHeight())
            SetBounds(Left(), Top(), Width(), Height());
    } else {
        ControlStyle_DEL_FixedHeight(this);
    }
}

void TCoolEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Enforced at this one point, so a fixed height holds whatever height a caller or a parent's
    // layout asks for.
    if (HeightIsFixed())
        AHeight = FixedHeight();
    TZpWinControlWithCanvas::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TCoolEdit::SetParent(TWinControl *AParent)
{
    TZpWinControlWithCanvas::SetParent(AParent);
    // The DPI entry is the one of the form the edit now lies in.
    if (FFollowCoreFont && !IsDestroying())
        ApplyCoreFont();
    UpdateHeight();
}

void TCoolEdit::ChangeScale(int M, int D)
{
    TZpWinControlWithCanvas::ChangeScale(M, D);
    UpdateHeight();
}

void TCoolEdit::CMFontChanged(TMessage &Message)
{
    // A font set from outside ends the following of the core font until SetCoreFont is called.
    if (!FSettingCoreFont)
        FFollowCoreFont = false;
    TZpWinControlWithCanvas::CMFontChanged(Message);
    if (!ComponentState().Contains(csDesigning))
        UpdateHeight();
}

void TCoolEdit::SetAutoSize(bool Value)
{
    // The platform's automatic sizing stays off: the rule here is the fixed height alone.
    FAutoSize = Value;
    UpdateHeight();
}

// ---- properties

const QString &TCoolEdit::DisplayText() const
{
    // The result is a reference, so without an edit window it needs a string that outlives the
    // call.
    static const QString Empty;
    return FEditWindow ? FEditWindow->Text() : Empty;
}

QString TCoolEdit::Text()
{
    // With a mask the value holds just the characters at editable positions: "12.3_" under "__.__"
    // is "123_".
    return FMask.isEmpty() ? DisplayText() : DisplayToValue(DisplayText());
}

void TCoolEdit::SetText(const QString &Value)
{
    SetDisplayText(FMask.isEmpty() ? Value : ValueToDisplay(Value));
}

void TCoolEdit::SetDisplayText(const QString &Value)
{
    // Setting the text already shown does nothing, so it raises no change event and leaves the
    // caret where it is.
    if (!FEditWindow || Value == FEditWindow->Text())
        return;
    QString T = Value;
    EditMessage(WM_SETTEXT, 0, LPARAM(&T));
}

void TCoolEdit::SetBorderStyle(TEditBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // The frame is a window style that CreateParams sets, so the window has to be made again.
    RecreateWnd();
    UpdateHeight();
    Invalidate();
}

void TCoolEdit::SetMaxLength(int Value)
{
    FMaxLength = Value;
    DoSetMaxLength(Value);
}

void TCoolEdit::DoSetMaxLength(int Value)
{
    // Negative limits, such as the -1 that SetMask passes for an empty mask, are sent as 0.
    EditMessage(EM_LIMITTEXT, WPARAM(std::max(0, Value)));
}

void TCoolEdit::SetReadOnly(bool Value)
{
    FReadOnly = Value;
    EditMessage(EM_SETREADONLY, Value ? 1 : 0);
}

void TCoolEdit::SetMutliLine(bool Value)
{
    if (FMultiLine == Value)
        return;
    // The edit window takes its line mode when it is made, so a new one replaces it. The text is
    // copied here because DisplayText refers into the old window.
    const QString Display = DisplayText();
    const CoolEdit::TSelection Sel = Selection();
    FMultiLine = Value;
    FEditWindow.reset();
    MakeEditWindow();
    // Set again because MakeEditWindow has cleared it: putting the old text back is no change and
    // must not raise OnChange.
    FCreating = true;
    QString T = Display;
    EditMessage(WM_SETTEXT, 0, LPARAM(&T));
    // The new window knows nothing of the old one's settings, so length limit, read-only state and
    // selection are sent again.
    EditMessage(EM_LIMITTEXT, WPARAM(std::max(0, FMaxLength)));
    EditMessage(EM_SETREADONLY, FReadOnly ? 1 : 0);
    SetSel(Sel.StartPos, Sel.EndPos);
    FCreating = false;
    // The multi-line style is among the window styles, so the control's own window is renewed as
    // well.
    RecreateWnd();
    Invalidate();
}

bool TCoolEdit::CanUndo() const
{
    return FEditWindow && FEditWindow->CanUndo();
}

void TCoolEdit::SetMask(const QString &Value)
{
    FMask = Value;
    FGroups.clear();
    FEditablePositions = 0;
    // Collects runs of "_" as groups: "__.__" gives the groups (start 0, length 2) and (start 3,
    // length 2) and 4 editable positions.
    for (int I = 0; I < FMask.size(); ++I) {
        if (FMask[I] != cEditable)
            continue;
        ++FEditablePositions;
        if (I > 0 && FMask[I - 1] == cEditable)
            ++FGroups.back().Length;
        else
            FGroups.push_back(TGroup{I, 1});
    }
    // The confirmed text shown anew under the new mask.
    const QString Old = FOldText;
    // Old is a copy on purpose: SetText can raise OnChange, and a handler may confirm another text
    // into FOldText meanwhile.
    SetText(Old);
    // The shown text may be as long as the whole mask, literals included: 5 for "__.__".
    SetMaxLength(FMask.isEmpty() ? -1 : int(FMask.size()));
}

// ---- selection

CoolEdit::TSelection TCoolEdit::Selection()
{
    std::int32_t S = 0, E = 0;
    // The message writes both ends through the pointers, which must point to 32-bit integers.
    EditMessage(EM_GETSEL, WPARAM(&S), LPARAM(&E));
    return {S, E};
}

int TCoolEdit::GetSelStart()
{
    if (!Parent() || !FEditWindow)
        return 0;
    return Selection().StartPos;
}

int TCoolEdit::GetSelLength()
{
    if (!Parent() || !FEditWindow)
        return 0;
    const CoolEdit::TSelection S = Selection();
    return S.EndPos - S.StartPos;
}

QString TCoolEdit::GetSelText()
{
    const CoolEdit::TSelection S = Selection();
    return DisplayText().mid(S.StartPos, S.EndPos - S.StartPos);
}

void TCoolEdit::SetSelStart(int Value)
{
    SetSel(Value, Value);
}

void TCoolEdit::SetSelLength(int Value)
{
    const int S = Selection().StartPos;
    SetSel(S, S + Value);
}

void TCoolEdit::SetSelText(const QString &Value)
{
    // Sent directly to the edit window, so neither CheckPastedText nor OnModifyPastedText sees
    // this text.
    QString S = Value;
    EditMessage(EM_REPLACESEL, 0, LPARAM(&S));
}

void TCoolEdit::SelectAll()
{
    // An end of -1 stands for the end of the text, as in the system's edit box.
    SetSel(0, -1);
}

void TCoolEdit::SetCaretAtPoint(const TPoint &P)
{
    if (!Parent() || !FEditWindow)
        return;
    FEditWindow->MouseDown(TShiftState{}, P.X, P.Y);
    Invalidate();
}

void TCoolEdit::Clear()
{
    QString Empty;
    EditMessage(WM_SETTEXT, 0, LPARAM(&Empty));
}

// An answer of false makes CheckedCutOrPaste put the old text and selection back; this one accepts
// everything.
bool TCoolEdit::CheckPastedText(const QString &, const QString &)
{
    return true;
}

void TCoolEdit::ConfirmEditText()
{
    // From now on Esc returns to this text; Enter and the loss of the focus confirm it in the same
    // way.
    FOldText = Text();
}

void TCoolEdit::TextChanged()
{
    Invalidate();
    // The parent hears of the change before OnChange runs, and the colour is already reset when
    // the handler is called.
    if (Parent())
        Parent()->Perform(CM_CHANGED, 0, LPARAM(static_cast<TControl *>(this)));
    SetColor(FCreatedColor);
    if (OnChange)
        OnChange(this);
}

// ---- the mask model

QString TCoolEdit::ValueToDisplay(const QString &Value) const
{
    // Starts from the mask, so positions without a value character keep their "_": "123" under
    // "__.__" becomes "12.3_". Characters beyond the last editable position are dropped.
    QString D = FMask;
    qsizetype V = 0;
    for (qsizetype I = 0; I < D.size() && V < Value.size(); ++I)
        if (FMask[I] == cEditable)
            D[I] = Value[V++];
    return D;
}

QString TCoolEdit::DisplayToValue(const QString &Display) const
{
    QString V;
    V.reserve(FEditablePositions);
    // The shown text can be shorter than the mask, for instance after Clear, so the shorter length
    // bounds the loop.
    const qsizetype N = std::min(Display.size(), FMask.size());
    for (qsizetype I = 0; I < N; ++I)
        if (FMask[I] == cEditable)
            V += Display[I];
    return V;
}

int TCoolEdit::GroupValueOffset(int Group) const
{
    // Offsets in the value skip the literals: under "__.__" the second group starts at 3 in the
    // mask but at 2 in the value.
    int Offset = 0;
    for (int G = 0; G < Group; ++G)
        Offset += FGroups[size_t(G)].Length;
    return Offset;
}

QString TCoolEdit::Mask_GetText(TMskIdx msk_index)
{
    if (FMask.isEmpty() || msk_index < 0 || msk_index >= int(FGroups.size()))
        return QString();
    const int Len = FGroups[size_t(msk_index)].Length;
    // The result is exactly as long as the group, so callers can index into it: the value "123"
    // gives "3_" for the second group. An index out of range gives an empty string.
    return Text().mid(GroupValueOffset(msk_index), Len).leftJustified(Len, cEditable, true);
}

// txt should be as long as the group: a longer one is cut, but a shorter one would pull the
// characters of later groups forward. KeyDown and KeyPress pass a changed copy of what
// Mask_GetText returned.
void TCoolEdit::Mask_SetText(TMskIdx msk_index, const QString &txt)
{
    if (FMask.isEmpty() || msk_index < 0 || msk_index >= int(FGroups.size()))
        return;
    const int Len = FGroups[size_t(msk_index)].Length;
    const int Offset = GroupValueOffset(msk_index);
    const QString V = Text();
    const CoolEdit::TSelection Sel = Selection();
    SetText(V.left(Offset) + txt.left(Len) + V.mid(Offset + Len));
    // SetText replaces the whole text, so the caret is put back where it was.
    SetSel(Sel.StartPos, Sel.EndPos);
}

bool TCoolEdit::Mask_IsNum(TMskIdx msk_index)
{
    return is_num(Mask_GetText(msk_index), false);
}

// Turns a position in the shown text into a group and an offset within it: under "__.__" position
// 4 is group 1, offset 1, while position 2 is a literal and gives false, with both outputs
// untouched.
bool TCoolEdit::MaskGroupAt(int P, int &Group, int &Offset) const
{
    for (int G = 0; G < int(FGroups.size()); ++G) {
        const TGroup &R = FGroups[size_t(G)];
        if (P >= R.Start && P < R.Start + R.Length) {
            Group = G;
            Offset = P - R.Start;
            return true;
        }
    }
    return false;
}

int TCoolEdit::MaskNearest(int P, bool LeftPref, bool RightPref) const
{
    if (FMask.isEmpty())
        return P;
    const int N = int(FMask.size());
    // Positions outside the mask snap to the first or last editable one, whatever the preference,
    // so the arrow keys stop at the ends.
    if (P <= 0) {
        const int I = int(FMask.indexOf(cEditable));
        return I < 0 ? P : I;
    }
    if (P >= N) {
        const int I = int(FMask.lastIndexOf(cEditable));
        return I < 0 ? P : I;
    }
    if (FMask[P] == cEditable)
        return P;
    // Both flags or neither mean that both directions are searched.
    const bool OnlyLeft = LeftPref && !RightPref, OnlyRight = RightPref && !LeftPref;
    // Widens the search a step at a time, right before left at equal distance. From the literal at
    // 2 in "__.__", a search to the right or to both sides gives 3, one to the left gives 1. With
    // nothing editable in the allowed direction the result is -1.
    for (int D = 0;; ++D) {
        const bool InRight = P + D < N, InLeft = P - D >= 0;
        if (!InRight && !InLeft)
            return -1;
        if (InRight && !OnlyLeft && FMask[P + D] == cEditable)
            return P + D;
        if (InLeft && !OnlyRight && FMask[P - D] == cEditable)
            return P - D;
    }
}

bool TCoolEdit::MaskCharAllowed(int Group, int Offset, QChar Ch)
{
    // FMaskIntervals has one entry per group, split by ";", and each entry lists its alternatives
    // split by "|". A group with no entry takes any character.
    const QString Entry = FMaskIntervals.section(u';', Group, Group);
    if (Entry.isEmpty() || Offset >= Entry.size())
        return true;
    QString Candidate = Mask_GetText(Group);
    if (Offset < 0 || Offset >= Candidate.size())
        return true;
    // The character is tried in a copy of the group; control characters count as an unfilled
    // position.
    Candidate[Offset] = Ch.unicode() <= 30 ? cEditable : Ch;
    // The known value: the digits, every "_" counted as 0. Anything else (or more digits than
    // a 64-bit number holds) fits no range.
    qint64 Known = 0;
    // 18 digits always fit in a signed 64-bit number, so the sum below cannot overflow.
    bool Numeric = Candidate.size() <= 18;
    for (QChar C : Candidate) {
        if (C == cEditable)
            Known *= 10;
        else if (C >= u'0' && C <= u'9')
            Known = Known * 10 + (C.unicode() - u'0');
        else
            Numeric = false;
    }
    bool AnyUsable = false;
    for (QStringView Alt : QStringView(Entry).split(u'|')) {
        qint64 Lo = 0, Hi = 0;
        if (!ParseAlternative(Alt, Lo, Hi))
            continue;
        AnyUsable = true;
        if (!Numeric)
            continue;
        // The distances to both ends of the range are tried as fillings. For "1-12" and a "1"
        // typed first, Known is 10, the upper end leaves 2 and "12" fits. A "2" makes Known 20,
        // both distances are negative and it is refused.
        for (qint64 A : {Lo - Known, Hi - Known})
            if (A >= 0 && FillFits(Candidate, A, Lo, Hi))
                return true;
    }
    // An entry without a single readable alternative restricts nothing.
    return !AnyUsable;
}

void TCoolEdit::SetCaretSelectOne(int Pos)
{
    SetSel(Pos, Pos + 1);
}

// ---- keys

void TCoolEdit::KeyDown(WORD &Key, TShiftState Shift)
{
    // The owner's veto comes first; a refused key reaches neither the mask handling nor the base.
    if (OnCanBeKey && Key != 0) {
        bool CanBe = true;
        OnCanBeKey(this, Key, CanBe);
        if (!CanBe) {
            Key = 0;
            return;
        }
    }
    // Esc brings the confirmed text back and selects it; when that is what shows, Esc goes on.
    if (Key == VK_ESCAPE && !FReadOnly && FESCHistory) {
        // Text that matches but is not fully selected still uses up the key, so Esc may be needed
        // twice before it leaves the edit.
        const CoolEdit::TSelection Sel = Selection();
        if (Text() != FOldText || Sel.EndPos - Sel.StartPos != DisplayText().size()) {
            SetText(FOldText);
            SelectAll();
            Key = 0;
        }
    }
    // Up and Down are left out and go on to the base untouched.
    if (!FMask.isEmpty() && Key != 0 && Key != VK_UP && Key != VK_DOWN) {
        const WORD Original = Key;
        // Taken before anything changes: the moves below start from the old caret, P.
        const CoolEdit::TSelection Sel = Selection();
        const bool WholeSelected = Sel.EndPos - Sel.StartPos == FMask.size();
        const int P = Sel.StartPos;
        auto MoveTo = [this](int Pos) {
            if (Pos >= 0)
                SetSel(Pos, Pos);
        };
        // The character at the caret becomes "_" in its group.
        auto ClearAtCaret = [this, P] {
            int G = 0, C = 0;
            if (!MaskGroupAt(P, G, C))
                return;
            // Works on the group and not on the shown text, so literals and later groups stay in
            // their places.
            QString T = Mask_GetText(G);
            T[C] = cEditable;
            Mask_SetText(G, T);
        };
        switch (Key) {
        // Moving left looks only to the left and moving right only to the right, so stepping over
        // a literal does not bounce back.
        case VK_LEFT: MoveTo(MaskNearest(P - 1, true, false)); Key = 0; break;
        case VK_RIGHT: MoveTo(MaskNearest(P + 1, false, true)); Key = 0; break;
        case VK_HOME: MoveTo(int(FMask.indexOf(cEditable))); Key = 0; break;
        case VK_END: MoveTo(int(FMask.lastIndexOf(cEditable))); Key = 0; break;
        case VK_DELETE:
            if (!FReadOnly) {
                ClearAtCaret();
                MoveTo(MaskNearest(P + 1, false, true));
            }
            break;
        case VK_BACK:
            // Clears the character at the caret, which is the selected one, and then steps left;
            // Delete clears the same one and steps right.
            if (!FReadOnly) {
                ClearAtCaret();
                MoveTo(MaskNearest(P - 1, true, false));
            }
            break;
        default: break;
        }
        // Typing overwrites: one character is selected. Esc and Tab leave the text as it is:
        // they end or leave the edit, and emptying it there would lose the value.
        if (Original != VK_RETURN && Original != VK_ESCAPE && Original != VK_TAB && NoModifiers(Shift) && !FReadOnly) {
            // With the whole text selected the value starts anew: all editable positions become
            // "_" and the caret goes to the first.
            if (WholeSelected && FEditablePositions > 0) {
                SetText(QString(FEditablePositions, cEditable));
                MoveTo(int(FMask.indexOf(cEditable)));
            }
            // The next character replaces the selected one, so the text keeps its length and the
            // literals do not shift.
            SetSelLength(1);
        }
        // The edit window must not see these keys: it would remove a character and shift the rest
        // of the mask.
        if (Original == VK_DELETE || Original == VK_BACK)
            Key = 0;
    }
    if (Key == 'A' && Shift == TShiftState{ssCtrl}) {
        SelectAll();
        Key = 0;
    }
    if (Key != 0)
        TZpWinControlWithCanvas::KeyDown(Key, Shift);
}

void TCoolEdit::KeyPress(QChar &Key)
{
    // The delete key's character of some keyboards (DEL) is never text.
    if (Key.unicode() == 127) {
        Key = QChar();
        return;
    }
    if (!FMask.isEmpty() && !Key.isNull()) {
        // KeyDown has already handled Backspace, but its character still arrives, since the
        // constructor lets characters follow a cleared key; passed on, it would delete a position.
        if (Key.unicode() == 8) {
            Key = QChar();
            return;
        }
        const int P = Selection().StartPos;
        int G = 0, C = 0;
        if (MaskGroupAt(P, G, C) && !MaskCharAllowed(G, C, Key)) {
            // Refused as it stands: with the rest of the group emptied it may still fit.
            const QString Old = Mask_GetText(G);
            // With "1-12" and the group "09", a "1" typed first would make "19" and is refused;
            // with the group emptied it makes "1_", which can become 12, so the key stands and the
            // "9" is gone.
            QString Cleared = Old;
            for (qsizetype I = C; I < Cleared.size(); ++I)
                Cleared[I] = cEditable;
            Mask_SetText(G, Cleared);
            if (!MaskCharAllowed(G, C, Key)) {
                // The key fits no range even then, so the group gets its old characters back and
                // the key is dropped.
                Mask_SetText(G, Old);
                Key = QChar();
            }
            MessageBeep(MB_OK);
        }
    }
    if (Key.isNull())
        return;
    TZpWinControlWithCanvas::KeyPress(Key);
    // One editable position is selected again, so a typed character overwrites and does not land
    // on a literal.
    if (!FMask.isEmpty() && Key.unicode() >= 32) {
        const int Pos = MaskNearest(Selection().StartPos, true, true);
        if (Pos >= 0)
            SetCaretSelectOne(Pos);
    }
}

void TCoolEdit::KeyUp(WORD &Key, TShiftState Shift)
{
    if (Key == VK_RETURN) {
        bool Valid = true;
        if (OnValidText)
            OnValidText(this, Valid);
        // Text that OnValidText rejects is not confirmed, so Esc still returns to the earlier one.
        if (Valid) {
            FOldText = Text();
            if (!FMultiLine)
                SelectAll();
        }
    } else if (!FMask.isEmpty() && Key != 0 && Key != VK_UP && Key != VK_DOWN && Key != VK_ESCAPE &&
               Key != VK_SHIFT && Key != VK_CONTROL && Key != VK_MENU && Key != VK_TAB &&
               !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl)) {
        // After typing, the caret may stand behind a group: at 2 in "__.__" it moves on to 3. The
        // position found is selected for the next character.
        const int P = Selection().StartPos;
        const int Pos = MaskNearest(P, true, true);
        SetCaretSelectOne(Pos >= 0 ? Pos : P);
    }
    TZpWinControlWithCanvas::KeyUp(Key, Shift);
}

// ---- cut and paste

bool TCoolEdit::IsCutOrPaste(const TMessage &Message, bool &Paste) const
{
    // Recognizes a cut or paste in each form it can arrive in: as a command, as a control
    // character or as a key. Paste has a meaning only when the result is true.
    switch (Message.Msg) {
    case WM_CUT: Paste = false; return true;
    case WM_PASTE: Paste = true; return true;
    case WM_CHAR:
        // Ctrl+V and Ctrl+X.
        Paste = Message.WParam == 22;
        return Message.WParam == 22 || Message.WParam == 24;
    case WM_KEYDOWN: {
        const TShiftState S = KeyDataToShiftState(Message.LParam);
        if (!S.Contains(ssShift))
            return false;
        // Shift+Delete cuts, Shift+Insert pastes (Ctrl+Insert copies).
        Paste = Message.WParam == VK_INSERT;
        // Shift+Insert with Ctrl held is not counted as a paste.
        return Message.WParam == VK_DELETE || (Paste && !S.Contains(ssCtrl));
    }
    default: return false;
    }
}

void TCoolEdit::CheckedCutOrPaste(TMessage &Message, bool Paste)
{
    const CoolEdit::TSelection Sel = Selection();
    const QString Old = Text();
    // The edit window first carries out the cut or paste; the check compares the text before and
    // after, and a refusal is undone by setting the old text.
    FEditWindow->Handle(Message);
    Invalidate();
    const QString New = Text();
    if (!CheckPastedText(Old, New)) {
        SetText(Old);
        SetSel(Sel.StartPos, Sel.EndPos);
        return;
    }
    if (!Paste || !OnModifyPastedText)
        return;
    // The handler gets the whole resulting value, not just the inserted part, and may rewrite it.
    QString NewText = New;
    OnModifyPastedText(this, New, NewText);
    if (NewText == New)
        return;
    SetText(NewText);
    // The rewritten text may have another length, so the old selection no longer applies and the
    // caret goes to the end.
    const int End = int(DisplayText().size());
    SetSel(End, End);
}

// ---- messages

void TCoolEdit::CreateParams(TCreateParams &Params)
{
    TZpWinControlWithCanvas::CreateParams(Params);
    Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (FReadOnly)
        Params.Style |= ES_READONLY;
    if (FMultiLine)
        Params.Style |= ES_MULTILINE;
    // The one-pixel frame: the non-client area of a bordered window.
    if (FBorderStyle == ebsSingle)
        Params.Style |= WS_BORDER;
}

void TCoolEdit::WndProc(TMessage &Message)
{
    if (Message.Msg == WM_NCPAINT) {
        // The frame lies outside the client area and is drawn in window coordinates; without a
        // frame the message still ends here.
        if (FBorderStyle == ebsSingle && HandleAllocated())
            if (HDC DC = GetWindowDC(Handle())) {
                DC->Brush()->SetStyle(bsSolid);
                DC->Brush()->SetColor(cFrameColor);
                DC->FrameRect(TRect(0, 0, Width(), Height()));
                ReleaseDC(Handle(), DC);
            }
        return;
    }
    TZpWinControlWithCanvas::WndProc(Message);
}

void TCoolEdit::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // As the system's edit box: the arrows and the characters are the edit's.
        Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        return;
    case CM_WANTSPECIALKEY:
        // Enter and Esc go through the edit's own key handling rather than to the form's
        // default and cancel buttons; a Tab that may not leave stays a key of the edit.
        if (Focused() && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE ||
                             (Message.WParam == VK_TAB && !FAllowKeyTab))) {
            // A result of 1 claims the key for the edit. This holds only while it has the focus.
            Message.Result = 1;
            return;
        }
        break;
    case CN_COMMAND:
        // The edit window's notifications arrive here with the code in the high word; a change
        // made under FCreating is not reported.
        if (WORD(HIWORD(Message.WParam)) == EN_CHANGE && !FCreating)
            TextChanged();
        return;
    case WM_ERASEBKGND:
        if (!FMultiLine) {
            Message.Result = 1;
            return;
        }
        break;
    case CM_CANCELMODE:
        // LParam names the control that caused the cancel mode; the combo hooks this event to
        // close its panel.
        if (OnCancelMode)
            OnCancelMode(this, reinterpret_cast<TControl *>(Message.LParam));
        return;
    default: break;
    }
    TZpWinControlWithCanvas::Dispatch(Message);
}

void TCoolEdit::DefaultHandler(TMessage &Message)
{
    if (FEditWindow) {
        bool Paste = false;
        // Comes before the general handling, so a cut or paste from the keyboard or the context
        // menu passes the same check.
        if (IsCutOrPaste(Message, Paste)) {
            CheckedCutOrPaste(Message, Paste);
            return;
        }
        // What the edit window has handled does not go on to the base; the rest does.
        if (FEditWindow->Handle(Message)) {
            if (!IsQuery(Message.Msg))
                Invalidate();
            return;
        }
    }
    TZpWinControlWithCanvas::DefaultHandler(Message);
}

TRect TCoolEdit::GetEditRect()
{
    // The edit box's margins are 0: the text starts at the client area's edge.
    return ClientRect();
}

void TCoolEdit::Paint()
{
    EditWindowHost::Paint(Canvas(), FEditWindow.get(), ClientRect(), GetEditRect(), Color(), Font()->Color(), Enabled());
}

// ---- mouse and focus

void TCoolEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseDown(Button, Shift, X, Y);
    EditWindowHost::MouseDown(this, FEditWindow.get(), Button, Shift, X, Y);
}

void TCoolEdit::MouseMove(TShiftState Shift, int X, int Y)
{
    TZpWinControlWithCanvas::MouseMove(Shift, X, Y);
    EditWindowHost::MouseMove(this, FEditWindow.get(), Shift, X, Y);
}

void TCoolEdit::CMEnter(TMessage &Message)
{
    TZpWinControlWithCanvas::CMEnter(Message);
    // Entering by keyboard selects the whole text. With the left button down, the click is to
    // place the caret, and selecting all would override it.
    if (!FMultiLine && !(GetKeyState(VK_LBUTTON) & 0x8000))
        SelectAll();
}

void TCoolEdit::DoSetFocus()
{
    SetColor(FCreatedColor);
    if (FEditWindow)
        FEditWindow->FocusChanged(true);
    Invalidate();
    TZpWinControlWithCanvas::DoSetFocus();
}

void TCoolEdit::DoKillFocus()
{
    // Leaving the edit confirms its text without asking OnValidText, so Esc no longer goes back
    // past this point.
    FOldText = Text();
    SetColor(FCreatedColor);
    if (FEditWindow)
        FEditWindow->FocusChanged(false);
    Invalidate();
    TZpWinControlWithCanvas::DoKillFocus();
}

void TCoolEdit::WMKillFocus(TMessage &Message)
{
    TZpWinControlWithCanvas::WMKillFocus(Message);
    // Raised after the base has dealt with the focus loss; in a combo this leads to the check
    // whether the panel closes.
    if (OnKillFocus)
        OnKillFocus(this, std::int32_t(Message.WParam), std::int32_t(Message.LParam));
}

void TCoolEdit::WMContextMenu(TMessage &Message)
{
    if (CanFocus())
        SetFocus();
    // A menu assigned to the edit takes the place of the built-in one.
    if (PopupMenu()) {
        TZpWinControlWithCanvas::WMContextMenu(Message);
        return;
    }
    TPoint P = SmallPointToPoint(Message.LParam);
    // Both coordinates at -1 mean the menu was called from the keyboard, so it opens at the edit's
    // corner.
    if (P.X == -1 && P.Y == -1)
        P = ClientToScreen(TPoint(0, 0));
    const CoolEdit::TSelection Sel = Selection();
    const bool Editable = !FReadOnly && Enabled();
    // The first action brings back the confirmed text, as Esc does, and is offered only when the
    // text differs from it. Cut and paste are sent as messages to the control, so they pass
    // through CheckedCutOrPaste.
    CreateEditPopUp(Text() != FOldText, Sel.StartPos == Sel.EndPos, Editable, !DisplayText().isEmpty(), Editable,
        [this](TObject *) {
            SetText(FOldText);
            SelectAll();
        },
        [this](TObject *) { Perform(WM_CUT); }, [this](TObject *) { Perform(WM_COPY); },
        [this](TObject *) { Perform(WM_PASTE); }, [this](TObject *) { Perform(WM_CLEAR); },
        [this](TObject *) { SelectAll(); })
        ->Popup(P.X, P.Y);
    Message.Result = 1;
}
