/*
 * Presents the text of an edit window as a list of lines and adds the memo's multi-line behaviour.
 * TZpMemoStrings stores no text: it turns line numbers into character offsets through edit
 * messages, then selects a range and replaces it, so its line edits move the selection. A change
 * of scroll bars or word wrap builds a new edit window through CreateEditWindow. Dispatch decides
 * which keys the memo keeps and where the wheel goes.
 */
#include "package/controls/ZpMemo.h"

#include "package/controls/ZpEditWindow.h"
#include "platform/Exceptions.h"
#include "platform/VirtualKeys.h"

// ---- TZpMemoStrings

int TZpMemoStrings::GetCount() const
{
    if (!FMemo->EditWindow() && FMemo->GetControlText().isEmpty())
        return 0;
    int N = int(FMemo->Perform(EM_GETLINECOUNT, 0, 0));
    QString Last;
    FMemo->Perform(EM_GETLINE, WPARAM(N - 1), LPARAM(&Last));
    // An empty last line is not counted: "a" followed by a line break has two lines in the window
    // and yields 1.
    if (Last.isEmpty())
        --N;
    return N;
}

QString TZpMemoStrings::Get(int Index) const
{
    QString S;
    FMemo->Perform(EM_GETLINE, WPARAM(Index), LPARAM(&S));
    return S;
}

int TZpMemoStrings::LineIndex(int Line) const
{
    return int(FMemo->Perform(EM_LINEINDEX, WPARAM(Line), 0));
}

void TZpMemoStrings::Replace(int From, int To, const QString &S) const
{
    FMemo->Perform(EM_SETSEL, WPARAM(From), LPARAM(To));
    QString T = S;
    FMemo->Perform(EM_REPLACESEL, 0, LPARAM(&T));
}

void TZpMemoStrings::Put(int Index, const QString &S)
{
    const int Start = LineIndex(Index);
    if (Start < 0)
        return;
    // EM_LINELENGTH takes a character offset, not a line number, and leaves out the line break,
    // which therefore survives the replacement.
    const int Len = int(FMemo->Perform(EM_LINELENGTH, WPARAM(Start), 0));
    Replace(Start, Start + Len, S);
}

void TZpMemoStrings::Insert(int Index, const QString &S)
{
    // EM_LINEINDEX would take -1 for the line with the caret.
    if (Index < 0)
        return;
    const int Start = LineIndex(Index);
    if (Start >= 0) {
        Replace(Start, Start, S + QStringLiteral("\r\n"));
        return;
    }
    // No such line yet: the text goes behind the last one, with the break in front. "a" and
    // Insert(1, "b") give "a", CR LF, "b".
    const int Prev = LineIndex(Index - 1);
    if (Prev < 0)
        return;
    const int Len = int(FMemo->Perform(EM_LINELENGTH, WPARAM(Prev), 0));
    // The previous line is the empty last one that GetCount leaves out, so Index lies past the
    // end.
    if (Len == 0)
        return;
    QString T = QStringLiteral("\r\n") + S;
    // An empty new last line would not be counted by GetCount, so it gets a break of its own.
    if (S.isEmpty())
        T += QStringLiteral("\r\n");
    Replace(Prev + Len, Prev + Len, T);
}

void TZpMemoStrings::Delete(int Index)
{
    const int Start = LineIndex(Index);
    if (Start < 0)
        return;
    // Up to the next line's start, so the break goes too; the last line loses just its text and
    // the break before it stays.
    int End = LineIndex(Index + 1);
    if (End < 0)
        End = Start + int(FMemo->Perform(EM_LINELENGTH, WPARAM(Start), 0));
    Replace(Start, End, QString());
}

void TZpMemoStrings::Clear()
{
    FMemo->Clear();
}

QString TZpMemoStrings::GetTextStr() const
{
    return FMemo->Text();
}

void TZpMemoStrings::SetTextStr(const QString &Value)
{
    QString S = Value;
    // CR LF is reduced first; otherwise its two characters would become two breaks.
    S.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    S.replace(QChar(u'\r'), QChar(u'\n'));
    S.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    if (S == FMemo->Text())
        return;
    if (FMemo->Perform(WM_SETTEXT, 0, LPARAM(&S)) == 0)
        throw EInvalidOperation(QStringLiteral("Text exceeds memo capacity"));
    FMemo->Perform(CM_TEXTCHANGED, 0, 0);
}

void TZpMemoStrings::SetUpdateState(bool Updating)
{
    FMemo->Perform(WM_SETREDRAW, !Updating, 0);
    if (!Updating) {
        FMemo->Perform(CM_SHOWINGCHANGED, 0, 0);
        FMemo->Invalidate();
    }
}

// ---- TCustomZpMemo

TCustomZpMemo::TCustomZpMemo(TComponent *AOwner) : TCustomZpEdit(AOwner)
{
    FClassCanUseEnter = false;
    SetHeight(169);
    FInvalidateErasesBKGND = true;
    FLines = std::make_unique<TZpMemoStrings>(this);
    // A virtual call from the base constructor cannot reach CreateEditWindow of this class, so the
    // multi-line window is made here.
    RecreateEditWindow();
}

TCustomZpMemo::~TCustomZpMemo() = default;

std::unique_ptr<TZpEditWindow> TCustomZpMemo::CreateEditWindow()
{
    auto W = std::make_unique<TZpEditWindow>(this, true, FScrollBars);
    W->SetAlignment(Alignment());
    W->SetEditCharCase(EditCharCase());
    W->SetWordWrap(FWordWrap);
    return W;
}

void TCustomZpMemo::SetScrollBars(DWORD Value)
{
    Value &= WS_HSCROLL | WS_VSCROLL;
    if (FScrollBars == Value)
        return;
    FScrollBars = Value;
    RecreateEditWindow();
}

void TCustomZpMemo::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    RecreateEditWindow();
}

// Adds no line break; the caller supplies it within S.
void TCustomZpMemo::Append(const QString &S)
{
    const int L = int(Text().size());
    Perform(EM_SETSEL, WPARAM(L), LPARAM(L));
    QString T = S;
    Perform(EM_REPLACESEL, 0, LPARAM(&T));
}

TPoint TCustomZpMemo::GetCaretPos()
{
    if (!EditWindow())
        return TPoint(0, 0);
    std::int32_t S = 0, E = 0;
    Perform(EM_GETSEL, WPARAM(&S), LPARAM(&E));
    const int Line = int(Perform(EM_LINEFROMCHAR, WPARAM(E), 0));
    return TPoint(E - int(Perform(EM_LINEINDEX, WPARAM(-1), 0)), Line);
}

void TCustomZpMemo::SetCaretPos(TPoint Value)
{
    const int I = int(Perform(EM_LINEINDEX, WPARAM(Value.Y), 0)) + Value.X;
    Perform(EM_SETSEL, WPARAM(I), LPARAM(I));
}

void TCustomZpMemo::Loaded()
{
    TCustomZpEdit::Loaded();
    SetEditModified(false);
}

void TCustomZpMemo::KeyPress(QChar &Key)
{
    TCustomZpEdit::KeyPress(Key);
    // The base class has seen the key by now; the null key keeps Return out of the text.
    if (Key == QChar(u'\r') && !FWantReturns)
        Key = QChar();
}

void TCustomZpMemo::Dispatch(TMessage &Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE: {
        // CM_WANTSPECIALKEY below sends this pair of parameters; DLGC_WANTALLKEYS is granted to
        // that query and not to an ordinary one.
        const bool Marker = Message.WParam == 1 && Message.LParam == -1;
        Message.Result = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        if (FWantTabs)
            Message.Result |= DLGC_WANTTAB;
        if (Marker && FWantReturns)
            Message.Result |= DLGC_WANTALLKEYS;
        return;
    }
    case CM_WANTSPECIALKEY: {
        Message.Result = 0;
        const WORD Key = WORD(Message.WParam);
        if (Key == VK_ESCAPE)
            return;
        // Escape has been refused above. Return follows FWantReturns, Tab follows FWantTabs, and
        // the arrows are always kept.
        const LRESULT Code = Perform(WM_GETDLGCODE, 1, -1);
        if (Key == VK_RETURN || Key == VK_CANCEL || Key == VK_EXECUTE)
            Message.Result = (Code & DLGC_WANTALLKEYS) != 0;
        else if (Key == VK_TAB)
            Message.Result = (Code & DLGC_WANTTAB) != 0;
        else if (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN)
            Message.Result = (Code & DLGC_WANTARROWS) != 0;
        return;
    }
    case WM_MOUSEWHEEL: {
        // At its end (or unable to scroll) the memo hands the turn to its parent.
        const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Message.WParam)));
        // The signed cast matters: 0xFF88 must be read as -120, a turn towards the user, not as
        // 65416.
        const int Delta = int(std::int16_t(HIWORD(Message.WParam)));
        if (EditWindow() && EditWindow()->MouseWheel(Shift, Delta)) {
            Invalidate();
            Message.Result = 1;
        } else if (Parent()) {
            Message.Result = Parent()->Perform(WM_MOUSEWHEEL, Message.WParam, Message.LParam);
        }
        return;
    }
    default: TCustomZpEdit::Dispatch(Message); return;
    }
}
