/*
 * Implements a list box control whose rows live in a separate list window object, plus the
 * string-list view through which callers edit those rows. Most requests travel as LB_ messages:
 * Send makes sure the window exists, WndProc answers what the control must decide itself, and the
 * list window handles the rest. In the virtual styles no rows are stored; a count is kept, and
 * texts and objects are asked from event handlers. A style change rebuilds the list window, with
 * DestroyWnd saving rows and position and CreateWnd putting them back. Mouse presses are tracked
 * first, so that a drag scrolls and only a click selects.
 */
#include "package/lists/ZpListBox.h"

#include "package/foundation/ZpClipboard.h"
#include "platform/Exceptions.h"
#include "platform/ListBoxWindow.h"
#include "platform/ScrollBars.h"
#include "platform/Threads.h"

#include <algorithm>

namespace {

// CreateWnd hands the first two colours to the list window and CNDrawItem uses them for
// owner-drawn rows, so both kinds of selection look alike.
constexpr TColor SelectedBack = TColor(0xD77800);
constexpr TColor SelectedText = TColor(0xFFFFFF);
constexpr TColor DisabledSelectedBack = TColor(0xA8A8A8);

[[noreturn]] void ListIndexError(int Index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZpListBoxStrings

int TZpListBoxStrings::GetCount() const
{
    return FListBox->GetCount();
}

// A virtual list without an OnData handler, or one that is loading or being destroyed, gives an
// empty string. For stored rows the length request doubles as the index check, and LB_GETTEXT
// fills a QString through LParam, not a character buffer.
QString TZpListBoxStrings::Get(int Index) const
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual()) {
        QString Data;
        if (L->OnData && !L->LoadingOrDestroying())
            L->OnData(L, Index, Data);
        return Data;
    }
    if (L->Send(LB_GETTEXTLEN, WPARAM(Index)) == LB_ERR)
        ListIndexError(Index);
    QString Text;
    L->Send(LB_GETTEXT, WPARAM(Index), LPARAM(&Text));
    return Text;
}

TObject *TZpListBoxStrings::GetObject(int Index) const
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual()) {
        TObject *Object = nullptr;
        if (L->OnDataObject && !L->LoadingOrDestroying())
            L->OnDataObject(L, Index, Object);
        return Object;
    }
    // The data word shares its range with the error code, so a row holding LB_ERR as data reads as
    // a bad index.
    const std::intptr_t Data = L->GetItemData(Index);
    if (Data == LB_ERR)
        ListIndexError(Index);
    return reinterpret_cast<TObject *>(Data);
}

// Replaces a text by deleting the row and inserting a new one in its place. The row's data and the
// item index would be lost on the way, so both are read first and put back last; the data goes to
// the place InsertAt reports.
void TZpListBoxStrings::Put(int Index, const QString &S)
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual())
        return;
    if (L->Send(LB_GETTEXTLEN, WPARAM(Index)) == LB_ERR)
        ListIndexError(Index);
    const int I = L->ItemIndex();
    const TZpListBoxRowData Data = L->InternalGetItemData(Index);
    L->InternalSetItemData(Index, TZpListBoxRowData());
    Delete(Index);
    const int At = InsertAt(Index, S, false);
    L->InternalSetItemData(At, Data);
    L->SetItemIndex(I);
}

void TZpListBoxStrings::PutObject(int Index, TObject *AObject)
{
    // -1 is what InsertAt returns for a virtual list, so an add followed by PutObject passes
    // quietly. Any other bad index raises EListError in SetItemData.
    if (Index == -1 || FListBox->IsVirtual())
        return;
    FListBox->SetItemData(Index, reinterpret_cast<std::intptr_t>(AObject));
}

// Returns the place the row really got, which callers must use instead of the Index they asked
// for. A virtual list takes no rows and gives -1; a refused insert raises EOutOfResources.
int TZpListBoxStrings::InsertAt(int Index, const QString &S, bool Append)
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual())
        return -1;
    // Straight to the window's store: a fill of many rows pays no message routing per row.
    TListBoxWindow *W = L->ListWindow();
    const LRESULT R = W ? W->InsertString(Append ? -1 : Index, S) : LB_ERR;
    if (R < 0)
        throw EOutOfResources(QStringLiteral("Unable to insert a line"));
    L->RowInserted(int(R));
    return int(R);
}

int TZpListBoxStrings::Add(const QString &S)
{
    // A fill (the redraw off, nothing kept by row but the text) appends straight to the store.
    TCustomZpListBox *L = FListBox;
    // Reads FWindow directly, so nothing is created here; without a window the call falls through
    // to InsertAt, which creates one.
    TListBoxWindow *W = L->FWindow.get();
    if (W && W->CanAppendText() && !L->IsVirtual()) {
        const int At = W->AppendText(S);
        L->RowInserted(At);
        return At;
    }
    return InsertAt(-1, S, true);
}

int TZpListBoxStrings::AddObject(const QString &S, TObject *AObject)
{
    const int At = InsertAt(-1, S, true);
    if (At >= 0)
        PutObject(At, AObject);
    return At;
}

void TZpListBoxStrings::Insert(int Index, const QString &S)
{
    InsertAt(Index, S, false);
}

void TZpListBoxStrings::Delete(int Index)
{
    FListBox->DeleteString(Index);
}

void TZpListBoxStrings::Clear()
{
    FListBox->ResetContent();
}

// Swaps two rows by rewriting both texts, then both data values. The item index follows its row:
// with row 2 current, Exchange(2, 5) leaves row 5 current.
void TZpListBoxStrings::Exchange(int Index1, int Index2)
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual() || Index1 == Index2)
        return;
    BeginUpdate();
    TryFinally(
        [&] {
            const int I = L->ItemIndex();
            // Everything is read before the first Put, since that call already overwrites one
            // side. Get also raises on a bad index before any row has changed.
            const QString S1 = Get(Index1), S2 = Get(Index2);
            const TZpListBoxRowData D1 = L->InternalGetItemData(Index1), D2 = L->InternalGetItemData(Index2);
            Put(Index1, S2);
            Put(Index2, S1);
            // Put carries a row's old data over to its new text, so the data has to be swapped
            // after both calls.
            L->InternalSetItemData(Index1, D2);
            L->InternalSetItemData(Index2, D1);
            if (I == Index1)
                L->SetItemIndex(Index2);
            else if (I == Index2)
                L->SetItemIndex(Index1);
        },
        [&] { EndUpdate(); });
}

// NewIndex counts rows after the removal: moving row 1 to 3 in A B C D first leaves A C D, then
// the insert at 3 gives A C D B.
void TZpListBoxStrings::Move(int CurIndex, int NewIndex)
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual() || CurIndex == NewIndex)
        return;
    BeginUpdate();
    // Set for the whole delete and insert pair and cleared in the finally part, so an exception
    // cannot leave it on.
    L->FMoving = true;
    TryFinally(
        [&] {
            const QString S = Get(CurIndex);
            const TZpListBoxRowData D = L->InternalGetItemData(CurIndex);
            L->InternalSetItemData(CurIndex, TZpListBoxRowData());
            Delete(CurIndex);
            const int At = InsertAt(NewIndex, S, false);
            L->InternalSetItemData(At, D);
        },
        [&] {
            L->FMoving = false;
            EndUpdate();
        });
}

int TZpListBoxStrings::IndexOf(const QString &S) const
{
    TCustomZpListBox *L = FListBox;
    if (L->IsVirtual())
        return (L->OnDataFind && !L->LoadingOrDestroying()) ? L->OnDataFind(L, S) : -1;
    // Starting at -1 makes the search begin with the first row.
    return int(L->Send(LB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(&S)));
}

// Rows changed while redraw is off are not painted one by one, so the end of the update
// invalidates the whole control.
void TZpListBoxStrings::SetUpdateState(bool Updating)
{
    FListBox->Send(WM_SETREDRAW, Updating ? 0 : 1);
    if (!Updating)
        FListBox->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TCustomZpListBox

TCustomZpListBox::TCustomZpListBox(TComponent *AOwner) : TCustomZpMultiSelectListControl(AOwner)
{
    SetControlStyle(TControlStyle{csCaptureMouse, csSetCaption, csOpaque, csDoubleClicks});
    FClassCanUseEnter = false;
    FInvalidateErasesBKGND = true;
    SetBounds(Left(), Top(), 250, 169);
    SetTabStop(true);
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(this);
    FItems = std::make_unique<TZpListBoxStrings>(this);
    FHints = std::make_unique<TStringList>();
    FMouseDynamic.OnFollow = [this] { FollowMouse(); };
}

TCustomZpListBox::~TCustomZpListBox()
{
    // Marks the control as being destroyed first, so that LoadingOrDestroying keeps the data and
    // drawing events from firing during the teardown. The mouse tracking is stopped next because
    // its callback holds this object.
    Destroying();
    FMouseDynamic.Stop();
    FWindow.reset();
}

bool TCustomZpListBox::LoadingOrDestroying() const
{
    return ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

// Creates the control's window on first use. The result can still be null, so callers test it.
TListBoxWindow *TCustomZpListBox::ListWindow()
{
    // The store is made with the window and goes with it.
    if (!FWindow)
        HandleNeeded();
    return FWindow.get();
}

// Use this where the window may not exist yet: it creates it, and gives LB_ERR if that fails.
// Perform is called directly where FWindow is already known to be there.
LRESULT TCustomZpListBox::Send(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (!ListWindow())
        return LB_ERR;
    return Perform(Msg, WParam, LParam);
}

void TCustomZpListBox::CreateParams(TCreateParams &Params)
{
    TCustomZpMultiSelectListControl::CreateParams(Params);
    Params.WinClassName = QStringLiteral("LISTBOX");
    Params.Style |= WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY;
    // A virtual list stores no strings, and the next test makes it owner-drawn with fixed row
    // height whichever virtual style is set.
    Params.Style |= IsVirtual() ? LBS_NODATA : LBS_HASSTRINGS;
    if (FStyle == lbOwnerDrawFixed || IsVirtual())
        Params.Style |= LBS_OWNERDRAWFIXED;
    else if (FStyle == lbOwnerDrawVariable)
        Params.Style |= LBS_OWNERDRAWVARIABLE;
    if (FSorted)
        Params.Style |= LBS_SORT;
    // FExtendedSelect has an effect only together with FMultiSelect; it picks which of the two
    // multiple-selection styles is used.
    if (FMultiSelect)
        Params.Style |= FExtendedSelect ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
    if (!FIntegralHeight)
        Params.Style |= LBS_NOINTEGRALHEIGHT;
    if (FColumns != 0)
        Params.Style |= LBS_MULTICOLUMN;
    if (FTabWidth != 0)
        Params.Style |= LBS_USETABSTOPS;
}

void TCustomZpListBox::CreateWnd()
{
    TCustomZpMultiSelectListControl::CreateWnd();
    // Rows are measured in the core font of the control's DPI.
    GetControlFont();
    TCreateParams Params;
    CreateParams(Params);
    // The LBS_ styles sit in the low 16 bits and the WS_ window styles above them, so the mask
    // passes on just the list box part.
    FWindow = std::make_unique<TListBoxWindow>(this, Params.Style & 0xFFFF);
    FWindow->SetSelectionColors(SelectedBack, SelectedText);
    if (FTabWidth != 0) {
        const int Stop = FTabWidth;
        Perform(LB_SETTABSTOPS, 1, LPARAM(&Stop));
    }
    SetColumnWidth();
    if (FScrollWidth > 0)
        Perform(LB_SETHORIZONTALEXTENT, WPARAM(FScrollWidth));
    // Puts back what DestroyWnd saved. The rows or the count must come first, because the top
    // index and the item index refer to rows that have to exist.
    if (FOldCount >= 0 || FSaveItems) {
        if (IsVirtual() && FOldCount >= 0)
            SetCount(FOldCount);
        if (FSaveItems) {
            LoadRecreateItems(FSaveItems.get());
            FSaveItems.reset();
        }
        SetTopIndex(FSaveTopIndex);
        SetItemIndex(FSaveItemIndex);
        // -1 means no count is waiting, so the next creation does not restore it again.
        FOldCount = -1;
    }
}

void TCustomZpListBox::DestroyWnd()
{
    // All of this is read from the list window, so it must happen before the reset below. An empty
    // list saves nothing, and CreateWnd then skips its restore block.
    if (FWindow && FWindow->Count() > 0) {
        if (IsVirtual())
            FOldCount = FCount;
        else {
            FSaveItems = std::make_unique<TStringList>();
            SaveRecreateItems(FSaveItems.get());
        }
        FSaveTopIndex = TopIndex();
        FSaveItemIndex = GetItemIndex();
    }
    FWindow.reset();
    TCustomZpMultiSelectListControl::DestroyWnd();
}

// Applies a changed style property. Without a window there is nothing to do, since CreateParams
// reads the fields when one is created.
void TCustomZpListBox::RecreateListBox()
{
    if (!HandleAllocated() || !FWindow)
        return;
    // The platform keeps the handle across a restyle: only the list box window is made anew,
    // through the same store a destroyed window uses.
    DestroyWnd();
    CreateWnd();
    RecreateWnd();
    if (FWindow)
        FWindow->Resized();
}

void TCustomZpListBox::SaveRecreateItems(TStrings *RecreateItems)
{
    RecreateItems->Assign(FItems.get());
}

void TCustomZpListBox::LoadRecreateItems(TStrings *RecreateItems)
{
    // One update bracket around the refill keeps the control from repainting for each row.
    FItems->BeginUpdate();
    TryFinally(
        [&] {
            FItems->Clear();
            for (int i = 0; i < RecreateItems->Count(); ++i)
                FItems->AddObject(RecreateItems->Strings(i), RecreateItems->Objects(i));
        },
        [&] { FItems->EndUpdate(); });
}

// ---- item data

std::intptr_t TCustomZpListBox::GetItemData(int Index)
{
    return Send(LB_GETITEMDATA, WPARAM(Index));
}

void TCustomZpListBox::SetItemData(int Index, std::intptr_t AData)
{
    if (Send(LB_SETITEMDATA, WPARAM(Index), LPARAM(AData)) == LB_ERR)
        ListIndexError(Index);
}

// Does not check the index: a bad one comes back as LB_ERR in Data. Put, Exchange and Move
// therefore validate it first through the text requests.
TZpListBoxRowData TCustomZpListBox::InternalGetItemData(int Index)
{
    TZpListBoxRowData D;
    D.Data = GetItemData(Index);
    return D;
}

void TCustomZpListBox::InternalSetItemData(int Index, const TZpListBoxRowData &AData)
{
    SetItemData(Index, AData.Data);
}

void TCustomZpListBox::DeleteString(int Index)
{
    if (Send(LB_DELETESTRING, WPARAM(Index)) == LB_ERR)
        ListIndexError(Index);
}

void TCustomZpListBox::ResetContent()
{
    if (IsVirtual())
        return;
    Send(LB_RESETCONTENT);
}

// ---- properties

void TCustomZpListBox::SetItems(TStrings *Value)
{
    // A virtual list ignores inserts, so it first turns into its storing counterpart; otherwise
    // the Assign below would add nothing.
    if (FStyle == lbVirtual)
        SetStyle(lbStandard);
    else if (FStyle == lbVirtualOwnerDraw)
        SetStyle(lbOwnerDrawFixed);
    FItems->Assign(Value);
    DoValid();
}

void TCustomZpListBox::SetCount(int Value)
{
    if (!IsVirtual())
        throw Exception(QStringLiteral("Listbox (%1) style must be virtual in order to set Count").arg(Name()));
    // FCount changes only after the window has accepted the number, so a failed call leaves the
    // old count in force.
    const LRESULT R = Send(LB_SETCOUNT, WPARAM(Value));
    if (R == LB_ERR || R == LB_ERRSPACE)
        throw Exception(QStringLiteral("Error setting %1.Count").arg(Name()));
    FCount = Value;
}

int TCustomZpListBox::GetCount()
{
    if (IsVirtual())
        return FCount;
    // With no handle, Send creates the window. With a handle but no list window, as while the
    // inherited CreateWnd runs, the answer is 0 and creation is not started a second time.
    return FWindow || !HandleAllocated() ? int(Send(LB_GETCOUNT)) : 0;
}

void TCustomZpListBox::SetColumnWidth()
{
    // Splits the client width evenly in whole pixels, at least 1: a client width of 250 with 3
    // columns gives 83.
    if (FColumns >= 1 && Width() >= 1 && FWindow)
        Perform(LB_SETCOLUMNWIDTH, WPARAM(std::max(1, ClientWidth() / FColumns)));
}

void TCustomZpListBox::SetColumns(int Value)
{
    if (FColumns == Value)
        return;
    // Only the step between none and some columns changes the window style. Going from 0 to 3
    // rebuilds the window, going from 3 to 4 just sets a new width.
    const bool Recreate = (FColumns == 0) != (Value == 0);
    FColumns = Value;
    if (Recreate)
        RecreateListBox();
    else
        SetColumnWidth();
}

void TCustomZpListBox::SetExtendedSelect(bool Value)
{
    if (FExtendedSelect == Value)
        return;
    FExtendedSelect = Value;
    RecreateListBox();
}

void TCustomZpListBox::SetIntegralHeight(bool Value)
{
    if (FIntegralHeight == Value)
        return;
    FIntegralHeight = Value;
    RecreateListBox();
    RequestAlign();
}

// In the standard style the height is taken from the rectangle of row 0 when the window can give
// one; otherwise the stored value answers.
int TCustomZpListBox::ItemHeight()
{
    if (HandleAllocated() && FWindow && FStyle == lbStandard) {
        const TRect R = ItemRect(0);
        if (R.Height() > 0)
            return R.Height();
    }
    return FItemHeight;
}

void TCustomZpListBox::SetItemHeight(int Value)
{
    if (Value <= 0 || FItemHeight == Value)
        return;
    FItemHeight = Value;
    RecreateListBox();
}

void TCustomZpListBox::SetMultiSelect(bool Value)
{
    if (FMultiSelect == Value)
        return;
    FMultiSelect = Value;
    RecreateListBox();
}

void TCustomZpListBox::SetSorted(bool Value)
{
    if (IsVirtual() || FSorted == Value)
        return;
    FSorted = Value;
    RecreateListBox();
}

void TCustomZpListBox::SetStyle(TListBoxStyle Value)
{
    if (FStyle == Value)
        return;
    if (Value == lbVirtual || Value == lbVirtualOwnerDraw) {
        // Must run before FStyle changes: once the list counts as virtual, ResetContent returns at
        // once and the old rows would stay.
        FItems->Clear();
        FSorted = false;
    }
    FStyle = Value;
    RecreateListBox();
}

void TCustomZpListBox::SetTabWidth(int Value)
{
    // Clamped before the comparison, so -5 on a list without tab stops counts as no change and
    // rebuilds nothing.
    Value = std::max(0, Value);
    if (FTabWidth == Value)
        return;
    FTabWidth = Value;
    RecreateListBox();
}

int TCustomZpListBox::ScrollWidth()
{
    return HandleAllocated() && FWindow ? int(Perform(LB_GETHORIZONTALEXTENT)) : FScrollWidth;
}

void TCustomZpListBox::SetScrollWidth(int Value)
{
    // Stored first on purpose: without a window ScrollWidth returns this very field, the test
    // below finds no difference, and no window is created. CreateWnd applies the value later.
    FScrollWidth = Value;
    if (ScrollWidth() != Value)
        Send(LB_SETHORIZONTALEXTENT, WPARAM(Value));
}

// With multiple selection this is the caret row, which need not be selected. It never creates the
// window and gives -1 without one.
int TCustomZpListBox::GetItemIndex()
{
    if (!HandleAllocated() || !FWindow)
        return -1;
    return int(Perform(FMultiSelect ? LB_GETCARETINDEX : LB_GETCURSEL));
}

void TCustomZpListBox::SetItemIndex(int Value)
{
    if (GetItemIndex() == Value)
        return;
    Send(FMultiSelect ? LB_SETCARETINDEX : LB_SETCURSEL, WPARAM(Value));
}

bool TCustomZpListBox::Selected(int Index)
{
    const LRESULT R = Send(LB_GETSEL, WPARAM(Index));
    if (R == LB_ERR)
        ListIndexError(Index);
    return R != 0;
}

// In a single-selection list, false clears the selection whatever Index is.
void TCustomZpListBox::SetSelected(int Index, bool Value)
{
    LRESULT R;
    if (FMultiSelect)
        R = Send(LB_SETSEL, Value ? 1 : 0, LPARAM(Index));
    else
        R = Send(LB_SETCURSEL, Value ? WPARAM(Index) : WPARAM(-1));
    // LB_SETCURSEL with -1 answers LB_ERR even when it has cleared the selection, so that case is
    // not treated as an error.
    if (R == LB_ERR && (FMultiSelect || Value))
        ListIndexError(Index);
}

int TCustomZpListBox::GetSelCount()
{
    return int(Send(LB_GETSELCOUNT));
}

int TCustomZpListBox::TopIndex()
{
    return int(Send(LB_GETTOPINDEX));
}

void TCustomZpListBox::SetTopIndex(int Value)
{
    if (TopIndex() != Value)
        Send(LB_SETTOPINDEX, WPARAM(Value));
}

// A point outside the client area gives -1. Inside it but on no row, Existing decides between -1
// and the row count, the place after the last row.
int TCustomZpListBox::ItemAtPos(TPoint Pos, bool Existing)
{
    if (!ClientRect().Contains(Pos))
        return -1;
    const int Index = ListWindow() ? FWindow->ItemAt(Pos.X, Pos.Y) : -1;
    if (Index >= 0)
        return Index;
    return Existing ? -1 : GetCount();
}

TRect TCustomZpListBox::ItemRect(int Index)
{
    if (!HandleAllocated() || !FWindow)
        return TRect();
    const int Count = GetCount();
    TRect R;
    // Row 0 is asked for even when the list is empty, because ItemHeight relies on its rectangle.
    if (Index == 0 || Index < Count) {
        Perform(LB_GETITEMRECT, WPARAM(Index), LPARAM(&R));
        return R;
    }
    // The index just past the end gets the last row's rectangle moved down by its height: a last
    // row at 40 to 60 gives 60 to 80. HintInClientArea uses this to find where the rows stop.
    if (Index == Count && Count > 0) {
        Perform(LB_GETITEMRECT, WPARAM(Count - 1), LPARAM(&R));
        const int H = R.Height();
        R.Top += H;
        R.Bottom += H;
        return R;
    }
    return TRect();
}

// While CNDrawItem runs, this is the canvas that came with the draw message, so event handlers
// painting on Canvas hit the right surface.
TCanvas *TCustomZpListBox::Canvas() const
{
    return FDrawCanvas ? FDrawCanvas : FCanvas.get();
}

// ---- list-control operations

void TCustomZpListBox::Clear()
{
    FItems->Clear();
}

void TCustomZpListBox::AddItem(const QString &Item, TObject *AObject)
{
    // The text is cut at the first null character, so one in the middle drops everything after it.
    const qsizetype Nul = Item.indexOf(QChar(0));
    FItems->AddObject(Nul >= 0 ? Item.left(Nul) : Item, AObject);
}

void TCustomZpListBox::ClearSelection()
{
    if (FMultiSelect) {
        for (int i = GetCount() - 1; i >= 0; --i)
            SetSelected(i, false);
    } else
        SetItemIndex(-1);
}

void TCustomZpListBox::SelectAll()
{
    if (!FMultiSelect)
        return;
    // Index -1 addresses all rows in one message.
    Send(LB_SETSEL, 1, LPARAM(-1));
}

void TCustomZpListBox::DeleteSelected()
{
    if (FMultiSelect) {
        // Runs from the end so that a deletion shifts only rows already visited; going upwards
        // would skip the row after each deleted one.
        for (int i = GetCount() - 1; i >= 0; --i)
            if (Selected(i))
                FItems->Delete(i);
    } else if (GetItemIndex() != -1)
        FItems->Delete(GetItemIndex());
}

void TCustomZpListBox::ForEachSelected(const std::function<void(int)> &Fn)
{
    if (FMultiSelect) {
        // The count is read again on each pass, so a callback that removes rows does not push the
        // loop past the end.
        for (int i = 0; i < GetCount(); ++i)
            if (Selected(i))
                Fn(i);
    } else if (GetItemIndex() != -1)
        Fn(GetItemIndex());
}

void TCustomZpListBox::CopySelection(TCustomZpListControl *Destination)
{
    ForEachSelected([&](int i) { Destination->AddItem(FItems->Strings(i), FItems->Objects(i)); });
}

void TCustomZpListBox::CopySelection(TCustomZpComboListControl *Destination)
{
    ForEachSelected([&](int i) { Destination->AddItem(FItems->Strings(i), FItems->Objects(i)); });
}

// ---- drawing

void TCustomZpListBox::MeasureItem(int Index, int &Height)
{
    if (OnMeasureItem && !LoadingOrDestroying())
        OnMeasureItem(this, Index, Height);
}

// Expects font and brush already set for the row's state, which CNDrawItem does. An OnDrawItem
// handler replaces the whole default painting, background included.
void TCustomZpListBox::DrawItem(int Index, const TRect &Rect, TOwnerDrawState State)
{
    TCanvas *C = Canvas();
    if (OnDrawItem && !LoadingOrDestroying()) {
        OnDrawItem(this, Index, Rect, State);
        return;
    }
    C->FillRect(Rect);
    if (Index >= GetCount())
        return;
    TRect R = Rect;
    unsigned Flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (UseRightToLeftAlignment()) {
        R.Right -= 2;
        Flags |= DT_RIGHT | DT_RTLREADING;
    } else
        R.Left += 2;
    const QString Text = FItems->Strings(Index);
    const int Bk = SetBkMode(C, TRANSPARENT);
    DrawText(C, Text, -1, R, Flags);
    SetBkMode(C, Bk);
}

void TCustomZpListBox::CNDrawItem(TMessage &Message)
{
    auto *D = reinterpret_cast<TDrawItemStruct *>(Message.LParam);
    const TOwnerDrawState State = OwnerDrawStateOf(D->itemState);
    TCanvas *C = D->hDC;
    // The previous canvas is kept and restored in the finally part, so a nested draw or an
    // exception does not leave FDrawCanvas pointing at a finished one.
    TCanvas *Saved = FDrawCanvas;
    FDrawCanvas = C;
    TryFinally(
        [&] {
            // Font and brush are reset for each row; otherwise the selection colours of one row
            // would carry over to the next.
            C->Font()->Assign(Font());
            C->Brush()->Assign(Brush());
            if (D->itemID >= 0 && State.Contains(odSelected)) {
                // A disabled list keeps its selection visible, muted.
                C->Brush()->SetColor(Enabled() ? SelectedBack : DisabledSelectedBack);
                C->Font()->SetColor(SelectedText);
            }
            // A negative itemID means there is no row to draw: only the background is filled, and
            // the focus rectangle may still follow.
            if (D->itemID < 0)
                C->FillRect(D->rcItem);
            else
                DrawItem(D->itemID, D->rcItem, State);
            if (State.Contains(odFocused))
                C->DrawFocusRect(D->rcItem);
        },
        [&] { FDrawCanvas = Saved; });
    Message.Result = 1;
}

void TCustomZpListBox::CNMeasureItem(TMessage &Message)
{
    auto *M = reinterpret_cast<TMeasureItemStruct *>(Message.LParam);
    // The fixed styles use this value as it is; only the variable style lets OnMeasureItem change
    // it. The result is kept at 1 or more.
    int H = FItemHeight;
    if (FStyle == lbOwnerDrawVariable)
        MeasureItem(M->itemID, H);
    M->itemHeight = UINT(std::max(1, H));
    Message.Result = 1;
}

void TCustomZpListBox::CNCommand(TMessage &Message)
{
    // The notification code is in the high word. For a new selection DoChange runs before OnClick,
    // so click handlers come after the change has been processed.
    switch (HIWORD(Message.WParam)) {
    case LBN_SELCHANGE:
        DoChange();
        if (OnClick)
            OnClick(this);
        break;
    case LBN_DBLCLK:
        if (OnDblClick)
            OnDblClick(this);
        break;
    default: break;
    }
}

void TCustomZpListBox::PaintWindow(HDC DC)
{
    if (FWindow)
        FWindow->Paint(DC, GetControlColor(), Enabled());
}

// ---- messages

void TCustomZpListBox::WndProc(TMessage &Message)
{
    switch (Message.Msg) {
    case CN_DRAWITEM:
        if (FWindow)
            CNDrawItem(Message);
        return;
    case CN_MEASUREITEM:
        CNMeasureItem(Message);
        return;
    case CN_COMMAND:
        CNCommand(Message);
        return;
    case LB_GETTEXT:
    case LB_GETTEXTLEN:
        if (IsVirtual()) {
            // Virtual rows answer from OnData, and the text is handed back whole.
            const int Index = int(std::intptr_t(Message.WParam));
            if (!OnData || LoadingOrDestroying() || Index < 0 || Index >= FCount) {
                Message.Result = LB_ERR;
                return;
            }
            QString Data;
            OnData(this, Index, Data);
            // Both messages call OnData, and the length request just leaves the text behind.
            if (Message.Msg == LB_GETTEXT && Message.LParam)
                *reinterpret_cast<QString *>(Message.LParam) = Data;
            Message.Result = Data.size();
            return;
        }
        break;
    case WM_RBUTTONDOWN:
        TCustomZpMultiSelectListControl::WndProc(Message);
        if (FRightClickSelect) {
            // A point below the last row gives the row count here, which the next test rejects, so
            // the current row stays as it is.
            const int Index = ItemAtPos(SmallPointToPoint(Message.LParam), false);
            if (Index < GetCount())
                SetItemIndex(Index);
        }
        return;
    default: break;
    }
    // The list window gets the message before the base class, which sees only what the window
    // leaves unhandled.
    if (FWindow && FWindow->Handle(Message))
        return;
    TCustomZpMultiSelectListControl::WndProc(Message);
}

void TCustomZpListBox::WMSize(TMessage &Message)
{
    TCustomZpMultiSelectListControl::WMSize(Message);
    // The column width depends on the new client width, so it is set before the list window works
    // out its layout in Resized.
    SetColumnWidth();
    if (FWindow)
        FWindow->Resized();
}

void TCustomZpListBox::CMMouseWheel(TMessage &Message)
{
    const TShiftState Shift = KeysToShiftState(WPARAM(LOWORD(Message.WParam)));
    // The high word is a signed distance: 0xFF88 must become -120, not 65416, or scrolling down
    // would read as a huge step up.
    const int Delta = int(std::int16_t(HIWORD(Message.WParam)));
    if (DoMouseWheel(Shift, Delta, SmallPointToPoint(Message.LParam))) {
        Message.Result = 1;
        return;
    }
    // At either end of the list the parent scrolls instead.
    if (FWindow && FWindow->Wheel(Delta))
        Message.Result = 1;
    else if (Parent())
        Message.Result = Parent()->Perform(Message.Msg, Message.WParam, Message.LParam);
}

void TCustomZpListBox::DoSetFocus()
{
    TCustomZpMultiSelectListControl::DoSetFocus();
    if (FWindow)
        FWindow->SetFocused(true);
}

void TCustomZpListBox::DoKillFocus()
{
    TCustomZpMultiSelectListControl::DoKillFocus();
    if (FWindow)
        FWindow->SetFocused(false);
}

void TCustomZpListBox::ChangeScale(int M, int D)
{
    // These fields hold pixels and are scaled along with the control: from 96 to 144 an item
    // height of 20 becomes 30.
    if (M != D) {
        FItemHeight = MulDiv(FItemHeight, M, D);
        FTabWidth = MulDiv(FTabWidth, M, D);
    }
    TCustomZpMultiSelectListControl::ChangeScale(M, D);
}

// ---- keys

void TCustomZpListBox::KeyDown(WORD &Key, TShiftState Shift)
{
    // The base class and its handlers go first; a key they set to 0 is used up.
    TCustomZpMultiSelectListControl::KeyDown(Key, Shift);
    if (Key == 0)
        return;
    const bool CtrlAlone = Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
    if (CtrlAlone && Key == 'A') {
        if (FMultiSelect) {
            SelectAll();
            Key = 0;
        }
        return;
    }
    // Copies the selected rows joined by line breaks, with no break after the last. If none is
    // selected, or the list is single-selection, the item index row is copied instead.
    if (CtrlAlone && Key == 'C') {
        QString S;
        bool Any = false;
        if (FMultiSelect)
            for (int i = 0; i < GetCount(); ++i)
                if (Selected(i)) {
                    if (Any)
                        S += QStringLiteral("\r\n");
                    S += FItems->Strings(i);
                    Any = true;
                }
        if (!Any && GetItemIndex() >= 0)
            S = FItems->Strings(GetItemIndex());
        ZpClipboardSetTEXT(S);
        Key = 0;
        return;
    }
    if (FWindow && FWindow->KeyDown(Key, Shift))
        Key = 0;
}

void TCustomZpListBox::KeyPress(QChar &Key)
{
    TCustomZpMultiSelectListControl::KeyPress(Key);
    if (!FAutoComplete || Key == QChar(0))
        return;
    DoTypeAhead(Key);
    // Backspace, Enter and Escape stay visible to the caller; other characters are consumed by the
    // search.
    if (Key != QChar(8) && Key != QChar(13) && Key != QChar(27))
        Key = QChar(0);
}

// Collects typed characters into a prefix and jumps to the first row that starts with it. A pause
// of FSearchFilterTimeout or more starts a new prefix.
void TCustomZpListBox::DoTypeAhead(QChar Key)
{
    const std::uint32_t Now = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32.
    if (std::uint32_t(Now - FLastTime) >= FSearchFilterTimeout)
        FFilter.clear();
    FLastTime = Now;
    if (Key == QChar(8)) {
        if (!FFilter.isEmpty()) {
            qsizetype N = 1;
            // A character outside the basic plane takes two code units, and removing just one
            // would leave half a surrogate pair.
            if (FFilter.size() >= 2 && FFilter.back().isLowSurrogate() && FFilter[FFilter.size() - 2].isHighSurrogate())
                N = 2;
            FFilter.chop(N);
        }
    } else if (Key == QChar(13) || Key == QChar(27))
        return;
    else
        FFilter += Key;
    if (FFilter.isEmpty()) {
        SetItemIndex(0);
        if (OnClick)
            OnClick(this);
        return;
    }
    int Found;
    if (IsVirtual())
        Found = (OnDataFind && !LoadingOrDestroying()) ? OnDataFind(this, FFilter) : -1;
    else
        Found = int(Send(LB_FINDSTRING, WPARAM(-1), LPARAM(&FFilter)));
    // Without a match the selection stays, but the typed character remains in the filter until
    // Backspace or the timeout.
    if (Found < 0)
        return;
    // With multiple selection SetItemIndex moves only the caret, so the found row has to be
    // selected separately, as a range of one.
    if (FMultiSelect) {
        ClearSelection();
        Send(LB_SELITEMRANGEEX, WPARAM(Found), LPARAM(Found));
    }
    SetItemIndex(Found);
    if (OnClick)
        OnClick(this);
}

// ---- mouse and drag scrolling

void TCustomZpListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // A single press only starts tracking; MouseUp selects the row once it is clear that the press
    // was no drag. A double click is not tracked and goes to the list window below.
    if (Button == mbLeft && !Shift.Contains(ssDouble))
        FMouseDynamic.Begin(X, Y);
    if (CanFocus() && !Focused())
        SetFocus();
    TCustomZpMultiSelectListControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Shift.Contains(ssDouble) && FWindow)
        FWindow->ButtonDown(mbLeft, Shift, X, Y, true);
}

void TCustomZpListBox::FollowMouse()
{
    if (!FMouseDynamic.HasSecondSample() || !FWindow)
        return;
    const TMouseDynamicDirection D = FMouseDynamic.UpdateDirection();
    const int Lines = FMouseDynamic.TakeLines(std::max(1, ItemHeight()));
    if (D.Contains(mddVertical)) {
        for (int i = 0; i < std::abs(Lines); ++i) {
            // Pointer down: the content follows it, so the list shows earlier rows.
            const int Top = TopIndex();
            if ((Lines > 0 && Top <= 0) || (Lines < 0 && Top >= FWindow->MaxTopIndex())) {
                FMouseDynamic.Stop();
                break;
            }
            Perform(WM_VSCROLL, Lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
        }
    }
    if (D.Contains(mddHorizontal)) {
        const int Pos = std::max(0, GetScrollPos(Handle(), SB_HORZ) + FMouseDynamic.DeltaX());
        Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Pos), 0);
    }
}

void TCustomZpListBox::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomZpMultiSelectListControl::MouseMove(Shift, X, Y);
    FMouseDynamic.Move(Shift.Contains(ssLeft), X, Y);
}

void TCustomZpListBox::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomZpMultiSelectListControl::MouseUp(Button, Shift, X, Y);
    // The tracking is closed before IsClick is asked, so the release point can count in that
    // decision.
    if (FMouseDynamic.Tracking() && Button == mbLeft)
        FMouseDynamic.End(X, Y);
    if (!FMouseDynamic.IsClick())
        return;
    const int Index = ItemAtPos(TPoint(X, Y), true);
    if (Index < 0 || !FWindow)
        return;
    // A click: the row under the pointer is selected by the rules of the style (a plain click
    // selects it alone, Ctrl and Shift in the extended style add or extend).
    if (Button == mbLeft && (FMultiSelect || Index != GetItemIndex()))
        FWindow->ButtonDown(mbLeft, Shift, X, Y, false);
}

// ---- hints

void TCustomZpListBox::HintInClientArea(THintInfo *HintInfo)
{
    if (FHints->Count() == 0)
        return;
    const int Index = ItemAtPos(HintInfo->CursorPos, true);
    // There may be fewer hints than rows; rows without one are treated like the empty area.
    if (Index >= 0 && Index < FHints->Count()) {
        HintInfo->HintStr = FHints->Strings(Index);
        HintInfo->CursorRect = ItemRect(Index);
    } else {
        HintInfo->HintStr.clear();
        TRect R = ClientRect();
        // Below the rows the rectangle shrinks to the free part: rows ending at 60 in a client
        // height of 169 give 60 to 169. If the rows fill the view or the list is empty, the whole
        // client area is used.
        const TRect After = ItemRect(GetCount());
        if (After.Top > R.Top && After.Top < R.Bottom)
            R.Top = After.Top;
        HintInfo->CursorRect = R;
    }
}
