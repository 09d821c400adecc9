// The filter row's in-place combo: construction over a column filter, the filter's hooks, key
// validation and the keys of the filter row, taking over list entries, and drawing.
#include "package/grid/CoolFilterCombo.h"

#include "package/dataset/ZpDataset.h"
#include "package/editors/CoolEdit.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/GridTypes.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Controls.h"
#include "platform/Exceptions.h"
#include "platform/Messages.h"
#include "platform/VirtualKeys.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>

#include <algorithm>

namespace {

bool IsCatalogKind(TColumnDataType T)
{
    return T == cdtCatalog || T == cdtCatalogImg;
}

// F5 in a filter cell of a grid is the filter row's own key: it applies the conditions when they
// are valid and does nothing while the text is not a condition yet. The window's refresh shortcut
// would otherwise take the key first and run the query with a half-typed condition, so the edit
// claims the key when the desktop offers it as a shortcut.
class TFilterRowKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() != QEvent::ShortcutOverride)
            return false;
        const auto *Key = static_cast<QKeyEvent *>(Event);
        if (Key->key() != Qt::Key_F5 || (Key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        Event->accept();
        return true;
    }
};

} // namespace

TCoolFilterCombo::TCoolFilterCombo(TObject *Parent, TCoolColumn *Column, int ConditionIndex)
    : TCoolComboBox(Column ? Column->Grid() : nullptr)
{
    FBusy = true;
    FParent = Parent;
    FColumn = Column;
    FConditionIndex = ConditionIndex;
    SetBorderStyle(cbsNone);
    SetBorderColor(clRed);
    SetBorderLines(TBorderLines{cblBottom});
    SetDropDownIndent(-16);
    const TColumnDataType T = Column ? Column->ColumnDataType() : cdtStandart;
    SetButtonVisible(IsCatalogKind(T) || T == cdtCheckBoxImg);
    SetEditMarginLeft(0);
    if (TCustomCoolDBGridImp *G = GridParent())
        SetEditMarginTop(G->FilterEditMarginTop());
    SetEditableX(true);
    if (TColumnFilter *F = Filter()) {
        EventProcChangedForEdit(nullptr);
        EventProcFreeForEdit(nullptr);
        (void)F;
    }
    if (TCoolEdit *E = EditX()) {
        if (GridParent())
            E->installEventFilter(new TFilterRowKeys(this));
        E->SetESCHistory(true);
        E->SetAllowKeyTab(false);
        E->SetShowHint(false);
        E->SetParentShowHint(false);
    }
    SetShowHint(false);
    SetParentShowHint(false);
    SetFilterAccelsChars(QStringLiteral("0123456789"));
    SetColor(clWhite);
    SetDropDownOnDblClick(true);
    SetAutoListBoxWidth(true);
    SetOwnerDraw(true);
    SetCoreFont();
    if (TColumnFilter *F = Filter())
        F->UpdateComboItemsFor(Items(), FConditionIndex);
    SetMinListBoxWidth(25);
    // Each row of the list shows the condition's type picture (the icon strip's width square),
    // whole and with a pixel to spare above and below: a row one font line high cut its top off.
    if (TCustomCoolDBGridImp *G = GridParent())
        SetMinListRowHeight(G->ListboxIcoWidth() + 2);

    // The initial text: free text (a catalog condition shows its item), else the entry's.
    QString Text;
    if (TColumnFilter *F = Filter()) {
        const int ID = F->GetComboItemIDFor(FConditionIndex);
        if (ID == -9) {
            if (F->GetConditionTextType(FConditionIndex) == cttCatalog) {
                TCatalog *Cat = FColumn->Catalog();
                const int Idx = F->GetConditionIndex(FConditionIndex);
                if (Cat && Idx >= 0 && Idx < Cat->Count())
                    Text = Cat->GetItem(Idx)->DisplayText();
            } else
                Text = F->GetConditionText(FConditionIndex);
        } else {
            int Found = -1;
            for (int i = 0; i < Items()->Count(); ++i)
                if (ComboItemIDOf(Items()->Objects(i)) == ID) {
                    Found = i;
                    break;
                }
            if (Found >= 0) {
                SetItemIndex(Found);
                Text = EditX() ? EditX()->Text() : QString();
            } else
                Text = F->GetConditionText(FConditionIndex);
        }
    }
    SetText(Text);
    ConfirmCondition();
    if (TCoolEdit *E = EditX())
        // The edit puts its confirmed text back on Esc; the combo notes the key so that the
        // condition's type comes back with the text (see EditChange).
        E->OnCanBeKey = [this](TObject *, WORD Key, bool &) { FEscaping = Key == VK_ESCAPE && !DroppedDown(); };
    UpdateValidState();
    FBusy = false;
}

void TCoolFilterCombo::ConfirmCondition()
{
    if (TCoolEdit *E = EditX())
        E->ConfirmEditText();
    if (TColumnFilter *F = Filter())
        FConfirmedType = F->GetConditionType(FConditionIndex);
}

TCoolFilterCombo::~TCoolFilterCombo()
{
    Detach();
}

void TCoolFilterCombo::Detach()
{
    if (TColumnFilter *F = Filter()) {
        F->SetOnChangedForEdit(nullptr);
        F->SetOnFreeForEdit(nullptr);
    }
    FParent = nullptr;
    FColumn = nullptr;
    FConditionIndex = -1;
}

TColumnFilter *TCoolFilterCombo::Filter() const
{
    return FColumn ? FColumn->Filter() : nullptr;
}

TCustomCoolDBGridImp *TCoolFilterCombo::GridParent() const
{
    return dynamic_cast<TCustomCoolDBGridImp *>(FParent);
}

void TCoolFilterCombo::EventProcChangedForEdit(TObject *)
{
    TColumnFilter *F = Filter();
    if (!F)
        return;
    SetEditMarginLeft(F->GetConditionEditMarginLeft(FConditionIndex, Width()));
    SetEditableX(!F->Options().Contains(cfo_ReadOnly) && F->GetConditionDirectTextEditationPossible(FConditionIndex));
}

void TCoolFilterCombo::EventProcFreeForEdit(TObject *)
{
    TColumnFilter *F = Filter();
    if (!F)
        return;
    F->SetOnChangedForEdit([this](TObject *Sender) { EventProcChangedForEdit(Sender); });
    // The filter tells of its end just before it clears its hooks.
    F->SetOnFreeForEdit([this](TObject *Dying) { FilterFreed(Dying); });
}

void TCoolFilterCombo::FilterFreed(TObject *Dying)
{
    // A column replaces its filter whenever its field or kinds change (each new result binds new
    // fields) and the new filter takes over the old one's conditions: the combo goes on editing the
    // column's filter. Only when the column itself goes is there nothing left to edit.
    TColumnFilter *Now = Filter();
    if (!Now || Now == Dying) {
        FColumn = nullptr;
        return;
    }
    EventProcFreeForEdit(nullptr);
    EventProcChangedForEdit(nullptr);
    UpdateValidState();
}

void TCoolFilterCombo::UpdateValidState()
{
    TColumnFilter *F = Filter();
    SetBorderStyle(F && !F->GetIsConditionTextValid(FConditionIndex) && !ConditionEmptied() ? cbsSingle : cbsNone);
}

bool TCoolFilterCombo::ConditionEmptied() const
{
    TColumnFilter *F = Filter();
    return F && EditX() && EditX()->Text().isEmpty() && F->GetConditionType(FConditionIndex) != cft_none &&
        !F->GetIsConditionTextValid(FConditionIndex);
}

bool TCoolFilterCombo::DropEmptiedCondition()
{
    if (!ConditionEmptied())
        return false;
    Filter()->SetConditionType(FConditionIndex, cft_none);
    UpdateValidState();
    return true;
}

TFieldDataKind TCoolFilterCombo::GetFilterDataKind()
{
    if (!FColumn)
        return fdk_unknown;
    if (TCoolDataLinkBase *L = FColumn->DataLink())
        return L->GetDataKind();
    if (FColumn->ColumnDataType() == cdtCatalog && FColumn->Catalog() &&
        FColumn->Catalog()->CatalogFieldKind() != fdk_unknown)
        return FColumn->Catalog()->CatalogFieldKind();
    return FColumn->FieldDataKind();
}

bool TCoolFilterCombo::IsCatalogLike() const
{
    if (!FColumn)
        return false;
    const TColumnDataType T = FColumn->ColumnDataType();
    return IsCatalogKind(T) || T == cdtCheckBoxImg;
}

bool TCoolFilterCombo::HasDatasetField()
{
    TZpField *Fld = FColumn ? FColumn->Field() : nullptr;
    return Fld && Fld->DataSet();
}

// =============================================================================================
// Text and keys

void TCoolFilterCombo::EditChange(TObject *Sender)
{
    TCoolComboBox::EditChange(Sender);
    if (FBusy || !Filter())
        return;
    Filter()->SetConditionText(FConditionIndex, EditX() ? EditX()->Text() : QString());
    // Esc put the confirmed text back: the condition gets its type of that moment back too. Typing
    // into an empty cell had given it a type, and the empty text alone would leave an invalid
    // condition ("contains nothing") that holds the cell and refuses every click in the grid.
    if (FEscaping && GridParent() && Filter()->GetConditionType(FConditionIndex) != FConfirmedType) {
        Filter()->SetConditionType(FConditionIndex, FConfirmedType);
        UpdateValidState();
    }
    if (IsCatalogLike() || FColumn->ColumnDataType() == cdtCheckBox)
        Invalidate();
}

void TCoolFilterCombo::EditKeyPress(TObject *Sender, QChar &Key)
{
    TColumnFilter *F = Filter();
    if (!F || !FColumn->Field()) {
        TCoolComboBox::EditKeyPress(Sender, Key);
        return;
    }
    const QString Text = EditX() ? EditX()->Text() : QString();
    const int SelStart = EditX() ? EditX()->SelStart() : 0;
    TCoolComboBox::EditKeyPress(Sender, Key);
    const char16_t K = Key.unicode();
    if (!F->Options().Contains(cfo_ReadOnly)) {
        if (K == 13)
            Key = QChar(0);
        else if (K == 3 || K == 24)
            return;
        else if (GetFilterDataKind() == fdk_unknown)
            Key = QChar(0);
        else if (K != 22 && !F->IsPressedKeyValid(Text, SelStart, Key))
            Key = QChar(0);
    } else if (!(K == 13 && Text.isEmpty()))
        Key = QChar(0);
}

void TCoolFilterCombo::EditModifyPastedText(TObject *, const QString &PastedText, QString &NewText)
{
    if (TColumnFilter *F = Filter())
        F->ModifyPastedText(PastedText, NewText);
}

void TCoolFilterCombo::EditKeyDown(TObject *Sender, WORD &Key, TShiftState Shift)
{
    // The edit has handled its own Esc by now (this runs at the end of its key handling).
    FEscaping = false;
    const QString Text = EditX() ? EditX()->Text() : QString();
    const bool WasDropped = DroppedDown();
    if (WasDropped && Key == VK_DELETE) {
        // The history entry under the highlight goes; the list is rebuilt and shown again.
        TColumnFilter *F = Filter();
        const int Idx = ListBoxItemIndex();
        const int ID = Idx >= 0 && Idx < Items()->Count() ? ComboItemIDOf(Items()->Objects(Idx)) : 0;
        if (F && Idx > 0 && ID >= 1 && !F->Options().Contains(cfo_ReadOnly)) {
            HideDropDownPanel(false);
            F->DeleteHistoryItem(ID - 1);
            F->UpdateComboItems(Items());
            ShowDropDownPanel();
        } else
            MessageBeep(0);
        Key = 0;
        return;
    }
    TCoolComboBox::EditKeyDown(Sender, Key, Shift);
    TColumnFilter *F = Filter();
    if (!F || Key == 0 || WasDropped)
        return;
    TCustomCoolDBGridImp *G = GridParent();
    const bool Ctrl = Shift.Contains(ssCtrl), Alt = Shift.Contains(ssAlt), Sh = Shift.Contains(ssShift);
    switch (Key) {
    case VK_BACK:
    case VK_DELETE:
        if (Text.isEmpty() || F->Options().Contains(cfo_ReadOnly)) {
            SetText(QString());
            F->SetConditionType(FConditionIndex, cft_none);
        }
        break;
    case VK_TAB:
        if (OnTABEvent) {
            OnTABEvent(this, Ctrl, Sh);
            Key = 0;
        }
        break;
    case VK_F5:
    case VK_RETURN:
        if (G) {
            if (Key == VK_RETURN && !G->Filter_Changed())
                break;
            if (!G->IncLockAndValidFilter())
                break;
            ConfirmCondition();
            if (TCoolEdit *E = EditX())
                E->SelectAll();
            G->Filter_Apply_Check();
        } else if (Key == VK_RETURN) {
            if (TCoolEdit *E = EditX()) {
                E->ConfirmEditText();
                E->SelectAll();
            }
        }
        break;
    case VK_UP:
    case VK_DOWN:
        if (Ctrl && !Alt && !Sh) {
            F->SetConditionType(FConditionIndex, Key == VK_UP ? F->GetPossibleFilterTypePrev(FConditionIndex)
                                                              : F->GetPossibleFilterTypeNext(FConditionIndex));
            Key = 0;
        }
        break;
    case VK_SUBTRACT:
        if (Ctrl && OnFilterCloseEvent) {
            OnFilterCloseEvent(this);
            Key = 0;
        }
        break;
    default: break;
    }
}

void TCoolFilterCombo::EditKeyUp(TObject *Sender, WORD &Key, TShiftState Shift)
{
    TCoolComboBox::EditKeyUp(Sender, Key, Shift);
    TColumnFilter *F = Filter();
    if (F && HasDatasetField()) {
        TCustomCoolDBGridImp *G = GridParent();
        const bool Alt = Shift.Contains(ssAlt), Ctrl = Shift.Contains(ssCtrl), Sh = Shift.Contains(ssShift);
        bool Other = false;
        if (Key == VK_INSERT && Sh && !Ctrl && !Alt) {
            if (G) {
                G->UpdateColumnColor(true);
                UpdateValidState();
            }
            Other = true;
        } else if (Alt && !Ctrl && Key >= '0' && Key <= '9') {
            const auto T = TFilterType(Key - '0');
            if (F->GetPossibleFilterType(T)) {
                F->SetConditionType(FConditionIndex, T);
                if (G)
                    G->UpdateColumnColor(true);
            }
            Key = 0;
        } else if (Alt && !Ctrl && Key == 'V') {
            if (G && FConditionIndex < 0 && F->GetPossibleFilterType(cft_custom)) {
                F->SetConditionType(FConditionIndex, cft_custom);
                G->UpdateColumnColor(true);
            }
            Key = 0;
        } else if (Ctrl && !Alt && Key == 'V') {
            if (G) {
                G->UpdateColumnColor(true);
                UpdateValidState();
            }
            Other = true;
        } else if (!(Key == VK_TAB || Key == VK_RETURN || Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU ||
                       Key == VK_UP || Key == VK_DOWN))
            Other = true;
        if (Other && IsCatalogLike())
            Invalidate();
    }
    if (OnAfterKeyUpEvent)
        OnAfterKeyUpEvent(this);
}

// =============================================================================================
// Taking over a list entry

void TCoolFilterCombo::DoSelect()
{
    const TCoolFilterComboEvent After = OnAfterSelect;
    TCoolComboBox::DoSelect();
    if (FBusy || !Filter() || !HasDatasetField())
        return;
    if (OnBeforeSelect)
        OnBeforeSelect(this);
    TColumnFilter *F = Filter();
    if (!F)
        return;
    const int Idx = ItemIndex();
    const int ID = Idx >= 0 ? ComboItemIDOf(Items()->Objects(Idx)) : -9;
    // A custom entry makes the column a new filter, whose notices drop this combo's column.
    TCoolColumn *Column = FColumn;
    FSelecting = true;
    TryFinally([&] { F->SetComboItemIDFor(FConditionIndex, ID); }, [&] { FSelecting = false; });
    if (FConditionIndex < 0 && Column->Filter()->GetFilterType() == cft_custom && ID != -1 && ID != -2) {
        // A custom filter from the history: the grid closes this combo and opens its dialog once
        // this handler ended.
        if (TCustomCoolDBGridImp *G = GridParent(); G && G->HandleAllocated())
            PostMessage(G->Handle(), TCustomCoolDBGridImp::cMsgOpenCustomFilterDlg, WPARAM(Column), 0);
        return;
    }
    if (After)
        After(this);
}

// =============================================================================================
// Drawing

void TCoolFilterCombo::DoOnDraw(const TRect &R)
{
    TCoolComboBox::DoOnDraw(R);
    if (TColumnFilter *F = Filter())
        F->DrawCondition(false, false, false, FConditionIndex, Canvas(), R, false, Color(),
            EditX() ? EditX()->Text() : QString(), F->GetComboItemIDFor(FConditionIndex));
}

void TCoolFilterCombo::DoOnDDPDraw(TWinControl *Control, int Index, const TRect &Rect, TOwnerDrawState State)
{
    TCoolComboBox::DoOnDDPDraw(Control, Index, Rect, State);
    auto *L = dynamic_cast<TCoolListBox *>(Control);
    TColumnFilter *F = Filter();
    if (!F || !L || !L->Canvas() || Index < 0 || Index >= Items()->Count())
        return;
    F->DrawCondition(Index == L->SelectedItemIndex(), false, true, FConditionIndex, L->Canvas(), Rect, false, Color(),
        Items()->Strings(Index), ComboItemIDOf(Items()->Objects(Index)));
}

void TCoolFilterCombo::DoMeasureList(TCoolListBox *Control, int &Width)
{
    Width = 0;
    TCustomCoolDBGridImp *G = GridParent();
    const int Ico = G ? G->ListboxIcoWidth() : GetDPIpix(17);
    TColumnFilter *F = Filter();
    // Measured in the font the filter draws the entries in: the core font of its column's DPI.
    TFont Font;
    if (Control)
        Font.Assign(Control->Font());
    if (TZpDPIInfo *D = GetZpCore()->GetDPIInfo(FColumn ? static_cast<TObject *>(FColumn) : this))
        D->SetFontToCoreFont(&Font);
    const QFontMetrics &M = Font.Metrics();
    TZpImageList *Il = nullptr;
    if (TZpDPIInfo *D = GetDPIInfo())
        Il = D->GetCoreZpImageList(ilt16, false);
    for (int i = 0; i < Items()->Count(); ++i) {
        const int ID = ComboItemIDOf(Items()->Objects(i));
        int Extra = 0;
        QString Text;
        if (ID == 0 || ID == -1 || ID == -2 || ID == -7 || ID == -8) {
        } else if (ID >= -6 && ID <= -3)
            Extra = GetDPIpix(20);
        else if (ID <= -20) {
            TCatalog *Cat = FColumn ? FColumn->Catalog() : nullptr;
            const int k = -20 - ID;
            if (Cat && k < Cat->Count()) {
                Text = Cat->GetItem(k)->DisplayText();
                const int Img = Cat->GetItem(k)->ImageIndex();
                if (Il && Img >= 0 && Img < Il->Count())
                    Extra = Il->Width() + GetDPIpix(4);
            }
        } else if (ID >= 1) {
            if (F)
                Text = F->GetHistoricalFilterNameToDisplay(ID - 1);
        } else
            throw EGridException(QStringLiteral("Internal error 201110071008 !"));
        const int W = Ico + Extra + (Text.isEmpty() ? 0 : M.horizontalAdvance(Text));
        Width = std::max(Width, W);
    }
    const int ItemH = Control ? std::max(Control->ItemHeight(), 1) : 16;
    const int ListH = Control ? Control->Height() : ItemH * DropDownCount();
    if (Items()->Count() >= ListH / ItemH)
        Width += GetDPIpix(16);
    Width += GetDPIpix(5);
}
