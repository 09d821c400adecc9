/*
 * Edits a grid cell as text and, for number fields, holds the input to the form of a number. The
 * checks are layered: ValidateKey judges virtual keys, KeyDown tries out a Delete, and KeyPress
 * judges the character, with RealChCheck at the end of the text and RealREGEXCheck elsewhere.
 * KeyPress and NumberBackspace complete an unfinished number with a "0" and select it, so that the
 * next character replaces it. Finishing keys and the deactivation of its window end in Report;
 * Enter, Up and Down store the text in FValue first.
 */
#include "package/editors/IE_StandartNC.h"

#include "platform/Controls.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

namespace {

// Only the ASCII digits count; QChar::isDigit would let in the digits of other scripts.
bool IsNumberDigit(QChar C)
{
    return C >= u'0' && C <= u'9';
}

bool IsExpMark(QChar C)
{
    return C == u'E' || C == u'e';
}

// What a sign, separator or exponent mark typed at the end brings along: a selected "0".
bool IsNumberMark(QChar C, QChar DS)
{
    return C == u'+' || C == u'-' || IsExpMark(C) || C == DS;
}

} // namespace

bool RealREGEXCheck(const QString &s, bool signum, bool realnum)
{
    const QChar DS = FormatSettings.DecimalSeparator;
    const qsizetype N = s.size();
    if (N == 0)
        return false;
    const QChar First = s[0];
    if (!(IsNumberDigit(First) || First == u'+' || (signum && First == u'-')))
        return false;
    if (N == 1 && !IsNumberDigit(First))
        return false;
    qsizetype I = 1;
    auto Digits = [&] {
        while (I < N && IsNumberDigit(s[I]))
            ++I;
    };
    Digits();
    if (realnum && I < N && s[I] == DS) {
        ++I;
        if (I >= N || !IsNumberDigit(s[I]))
            return false;
        Digits();
    }
    if (I < N && IsExpMark(s[I])) {
        ++I;
        // Whole-number fields may have an exponent too, but not a negative one: "1E+3" passes,
        // "1E-3" does not.
        if (I < N && (s[I] == u'+' || (realnum && s[I] == u'-')))
            ++I;
        if (I >= N || !IsNumberDigit(s[I]))
            return false;
        Digits();
    }
    return I == N;
}

bool RealChCheck(const QString &s, QChar ch, bool signum, bool realnum)
{
    const QChar DS = FormatSettings.DecimalSeparator;
    if (s.isEmpty())
        return IsNumberDigit(ch) || ch == u'+' || (signum && ch == u'-');
    if (ch == DS && !realnum)
        return false;
    // What may follow is decided from the last character and the marks already present, so s is
    // taken to be a valid beginning. After "1E+" only a digit fits; after "1E5" a separator no
    // longer does, as it belongs before the exponent.
    const QChar Last = s.back();
    if (Last == DS || Last == u'-' || Last == u'+')
        return IsNumberDigit(ch);
    if (IsExpMark(Last))
        return IsNumberDigit(ch) || ch == u'+' || (realnum && ch == u'-');
    const bool HasDS = s.contains(DS);
    const bool HasExp = s.contains(u'E') || s.contains(u'e');
    if (!HasDS && !HasExp)
        return IsNumberDigit(ch) || IsExpMark(ch) || ch == DS;
    if (HasDS && !HasExp)
        return IsNumberDigit(ch) || IsExpMark(ch);
    return IsNumberDigit(ch);
}

TCIEStandartNC::TCIEStandartNC(TComponent *AOwner)
    : TCellEditorOf(AOwner, {ftString, ftSmallint, ftInteger, ftWord, ftFloat, ftWideString, ftLargeint, ftCurrency}),
      FValue(Null())
{
    SetParentFont(false);
    SetParentColor(false);
    SetAutoSize(false);
    OnCanBeKey = [this](TObject *Sender, WORD Key, bool &CanBe) { KeyIsCorrect(Sender, Key, CanBe); };
    SetAllowKeyTab(false);
    SetVisible(false);
}

TCIEStandartNC::~TCIEStandartNC() = default;

// ftLargeint ends up as text here, so its input isn't checked as a number.
TCIEStandartNC::TNumberKind TCIEStandartNC::NumberKind() const
{
    switch (FFieldType) {
    case ftSmallint:
    case ftInteger: return nkInteger;
    case ftWord: return nkWord;
    case ftFloat:
    case ftCurrency: return nkReal;
    default: return nkText;
    }
}

bool TCIEStandartNC::Signum() const
{
    return NumberKind() == nkInteger || NumberKind() == nkReal;
}

bool TCIEStandartNC::Realnum() const
{
    return NumberKind() == nkReal;
}

// ---- IEditor

Variant TCIEStandartNC::GetField()
{
    const QString T = Text();
    // An empty edit becomes Null, whereas the key handlers below store the bare text, which may be
    // an empty string.
    FValue = T.isEmpty() ? Null() : Variant(T);
    return FValue;
}

void TCIEStandartNC::SetField(const Variant &Value)
{
    FValue = Value;
    SetText(QString());
    if (!Value.IsNull())
        SetText(Value.AsString());
    SetSelStart(int(DisplayText().size()));
}

TEditorFlags TCIEStandartNC::GetEditorFlags()
{
    return {efEditNoCatalog};
}

void TCIEStandartNC::SetEditorText(const QString &s)
{
    SetText(s);
    SetSelStart(int(DisplayText().size()));
}

bool TCIEStandartNC::MinusPlace()
{
    return SelStart() == 0 || SelLength() == int(DisplayText().size());
}

bool TCIEStandartNC::ValidateKey(WORD Key)
{
    if (Key == VK_RETURN || Key == VK_ESCAPE || (Key >= VK_END && Key <= VK_DOWN) ||
        (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9))
        return true;
    const bool Digit = Key >= '0' && Key <= '9';
    switch (NumberKind()) {
    case nkInteger:
    case nkWord:
        if (Digit || Key == VK_BACK)
            return true;
        return Key == VK_SUBTRACT && MinusPlace();
    case nkReal: {
        const QString T = Text();
        const QChar DS = FormatSettings.DecimalSeparator;
        const qsizetype pc = T.count(DS);
        const qsizetype pe = T.count(u'E') + T.count(u'e');
        // All three decimal keys count whatever the locale, since KeyPress turns the character
        // into the right one. None fits after an exponent mark.
        const bool Decimal = Key == VK_DECIMAL || Key == VK_OEM_COMMA || Key == VK_OEM_PERIOD;
        if (!(Digit || Key == VK_BACK || Key == VK_DELETE || Decimal || Key == 'E' || Key == VK_SUBTRACT))
            return false;
        if (Decimal)
            return pc == 0 && pe == 0;
        if (Key == 'E')
            return pe == 0 && !T.isEmpty();
        if (Key == VK_SUBTRACT)
            return MinusPlace();
        return true;
    }
    case nkText: break;
    }
    return true;
}

void TCIEStandartNC::KeyIsCorrect(TObject *, WORD Key, bool &CanBe)
{
    CanBe = ValidateKey(Key);
}

void TCIEStandartNC::EditorShow(bool Focus, bool Unroll)
{
    SelectAll();
    // Shown and focused whatever the grid asks: this editor has nothing to unroll.
    (void)Focus;
    TCoolEdit::EditorShow(true, Unroll);
}

void TCIEStandartNC::EditorHide()
{
    TCoolEdit::EditorHide();
}

bool TCIEStandartNC::DrawCell(TCanvas *, const TRect &, const TRect &, TZpField *, TCGDrawState)
{
    return false;
}

// ---- keys

void TCIEStandartNC::KeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_TAB)
        Report(Shift.Contains(ssShift) ? etTabback : etTab);
    if (Key == VK_RETURN) {
        FValue = Variant(Text());
        // Ctrl+Enter stores the text without a report. Either way the key is used up and the base
        // edit doesn't see it.
        if (!Shift.Contains(ssCtrl))
            Report(etEnter);
        Key = 0;
        return;
    }
    if (Key == VK_DELETE && NumberKind() != nkText) {
        const CoolEdit::TSelection Sel = Selection();
        const QString T = Text();
        // The Delete is tried on a copy first. Emptying "7" gives a selected "0", and deleting
        // that "0" gives an empty edit. In a real-number field with a decimal comma, "1,5" can't
        // lose its 5, because "1," isn't a number.
        QString S = T;
        if (Sel.EndPos > Sel.StartPos)
            S.remove(Sel.StartPos, Sel.EndPos - Sel.StartPos);
        else
            S.remove(Sel.StartPos, 1);
        if (S.isEmpty()) {
            Key = 0;
            SetText(T == QStringLiteral("0") ? QString() : QStringLiteral("0"));
            SelectAll();
            return;
        }
        if (Realnum() && !RealREGEXCheck(S, true, true)) {
            Key = 0;
            return;
        }
    }
    TCoolEdit::KeyDown(Key, Shift);
}

bool TCIEStandartNC::NumberBackspace()
{
    const CoolEdit::TSelection Sel = Selection();
    const QString T = Text();
    QString S = T;
    int Removed = 0;
    if (Sel.EndPos > Sel.StartPos) {
        Removed = Sel.StartPos;
        S.remove(Sel.StartPos, Sel.EndPos - Sel.StartPos);
    } else {
        if (Sel.StartPos == 0)
            return false;
        Removed = Sel.StartPos - 1;
        S.remove(Removed, 1);
    }
    // P: the character just before the removed part (1-based), Removed when there is one.
    const int P = Removed;
    const QChar DS = FormatSettings.DecimalSeparator;
    // With a decimal comma, removing the 5 of "1,5" leaves "1," with P = 2 and no digit after the
    // mark, so the text becomes "1,0" with ",0" selected. The next Backspace then takes both and
    // leaves "1". When a digit follows, as in "1,57" losing its 5, the edit does the removal
    // itself.
    if (P > 0 && IsNumberMark(S[P - 1], DS) && !(P < S.size() && IsNumberDigit(S[P]))) {
        SetText(S.left(P) + QStringLiteral("0") + S.mid(P));
        SetSelStart(P - 1);
        SetSelLength(2);
        return true;
    }
    if (S.isEmpty()) {
        SetText(T == QStringLiteral("0") ? QString() : QStringLiteral("0"));
        SelectAll();
        return true;
    }
    return false;
}

void TCIEStandartNC::KeyPress(QChar &Key)
{
    if (NumberKind() == nkText || Key.isNull()) {
        TCoolEdit::KeyPress(Key);
        return;
    }
    const QChar DS = FormatSettings.DecimalSeparator;
    if (Key.unicode() == 8) {
        if (NumberBackspace()) {
            Key = QChar();
            return;
        }
        TCoolEdit::KeyPress(Key);
        return;
    }
    // Control characters, such as those of Ctrl+C and Ctrl+V, are left to the edit.
    if (Key.unicode() < 31) {
        TCoolEdit::KeyPress(Key);
        return;
    }
    QChar C = Key;
    // Comma and period are interchangeable on input and become the locale's separator.
    if (DS == u'.' && C == u',')
        C = u'.';
    else if (DS == u',' && C == u'.')
        C = u',';
    if (!(IsNumberDigit(C) || C == u'+' || C == u'-' || IsExpMark(C) || C == DS)) {
        Key = QChar();
        return;
    }
    const CoolEdit::TSelection Sel = Selection();
    const QString T = Text();
    const QString Before = T.left(Sel.StartPos);
    const QString After = T.mid(Sel.EndPos);
    const bool AtEnd = Sel.EndPos == T.size();
    // At the end a half-typed number will do; elsewhere the result must be complete. A selected
    // last "0" counts as the end: in "1,0" with the 0 selected, a 5 is judged against "1," and
    // then replaces the 0.
    const bool Fits = AtEnd ? RealChCheck(Before, C, Signum(), Realnum())
                            : RealREGEXCheck(Before + C + After, Signum(), Realnum());
    if (!Fits) {
        Key = QChar();
        return;
    }
    if (AtEnd && IsNumberMark(C, DS)) {
        SetText(Before + C + QStringLiteral("0"));
        SetSelStart(int(Before.size()) + 1);
        SetSelLength(1);
        Key = QChar();
        return;
    }
    Key = C;
    TCoolEdit::KeyPress(Key);
}

void TCIEStandartNC::KeyUp(WORD &Key, TShiftState Shift)
{
    const WORD Original = Key;
    TCoolEdit::KeyUp(Key, Shift);
    if (Original == VK_ESCAPE)
        Report(etEsc);
    else if ((Original == VK_UP || Original == VK_DOWN) && !Shift.Contains(ssAlt)) {
        FValue = Variant(Text());
        Report(Original == VK_UP ? etKeyUp : etKeyDown);
    } else if (Original == 'S' && Shift.Contains(ssCtrl))
        Report(etSave);
}

void TCIEStandartNC::WndProc(TMessage &Message)
{
    // The base handles the message first. In the test below, the low word of WParam is zero on
    // deactivation; the high word tells whether the window is minimized and is masked out.
    TCoolEdit::WndProc(Message);
    // Its own window deactivated: the edit is over and the value stands.
    if (Message.Msg == WM_ACTIVATE && (Message.WParam & 0xFFFF) == 0)
        Report(etEnter);
}

bool TCIEStandartNC::CheckPastedText(const QString &OldText, const QString &PastedText)
{
    if (NumberKind() == nkText)
        return TCoolEdit::CheckPastedText(OldText, PastedText);
    return RealREGEXCheck(PastedText, Signum(), Realnum());
}
