// The custom-filter dialog: its form built in code, the condition rows that follow the filter,
// and what rows, buttons, paste and copy change of the filter.
#include "package/grid/GridFilterDlgCustomFilter.h"

#include "package/controls/ZpComboEdit.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpRadioButton.h"
#include "package/foundation/ZpClipboard.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterConsts.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpUDef.h"
#include "platform/Dialogs.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/VirtualKeys.h"

#include <algorithm>

namespace {

// A null catalog has no icons. One item with an image index of 0 or more is enough, and the search
// stops there.
bool HasIcons(const TCatalog *Catalog)
{
    for (int i = 0; Catalog && i < Catalog->Count(); ++i)
        if (Catalog->GetItem(i)->ImageIndex() >= 0)
            return true;
    return false;
}

} // namespace

TDialogCustomFilter::TDialogCustomFilter(TCoolColumn *Column, int X, int Y, const QString &aCaption)
    : TZpForm(nullptr), FColumn(Column)
{
    Build(aCaption, X, Y);
}

TDialogCustomFilter::~TDialogCustomFilter()
{
    // The rows and both menus call back into this form through captured pointers, so they go
    // before the form's own members do.
    for (TZpComboEdit *Row : FRows)
        delete Row;
    FRows.clear();
    delete FRowMenu;
    delete FPasteMenu;
}

TColumnFilter *TDialogCustomFilter::Filter() const
{
    // Asked each time: a new data kind gives the column a new filter object.
    return FColumn->Filter();
}

int TDialogCustomFilter::ConditionsCount() const
{
    return Filter()->DataActual()->ConditionsCount();
}

// ---------------------------------------------------------------------------------------------
// The form

// The width Text needs in the form's core font, at least the design's width: no caption is cut
// in a font or a language wider than the design's.
int TDialogCustomFilter::TextFit(const QString &Text, int DesignWidth)
{
    TFont F;
    GetDPIInfo()->SetFontToCoreFont(&F);
    // The hotkey mark is stripped first because it takes no width on screen. With a design width
    // of 70 at 96 DPI, a text of 50 pixels gives 70 and one of 80 gives 88; a design width of 0
    // asks for the text's need alone.
    return std::max(GetDPIpix(DesignWidth), F.Metrics().horizontalAdvance(StripHotkey(Text)) + GetDPIpix(8));
}

void TDialogCustomFilter::Build(const QString &aCaption, int X, int Y)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    // Stays on until the controls show the filter's state. ConjuctionChange and NameChange are
    // attached before the name and conjunction are filled in, and without the flag they would
    // write these values back into the filter.
    FUpdating = true;
    SetName(QStringLiteral("DialogCustomFilter"));
    SetBorderStyle(bsSizeToolWin);
    SetPosition(poDesigned);
    SetShowHint(false);
    SetParentFont(false);
    GetDPIInfo()->SetFontToCoreFont(Font());
    SetClientWidth(Px(450));
    SetClientHeight(Px(300));

    auto NewButton = [&](TWinControl *Parent, int Width, TAlign Align, int Left) {
        auto *B = new TZpButton(this);
        B->SetParent(Parent);
        B->SetWidth(Px(Width));
        // The left edge is set before the alignment because it decides the order among controls
        // aligned to the same side.
        B->SetLeft(Left);
        B->SetAlign(Align);
        return B;
    };
    auto ImageButton = [&](TCustomZpImBtn *B, int Image, const QString &Hint) {
        B->SetImageIndex(Image);
        B->SetCaption(QString());
        B->SetHint(Hint);
        B->SetShowHint(true);
    };
    auto CaptionButton = [&](TZpButton *B, const QString &Caption, const QString &Hint) {
        B->SetWordWrap(false);
        // The design's width is the minimum. At 96 DPI a button of 70 with a caption of 90 pixels
        // becomes 90 + 8 + 6 = 104.
        B->SetWidth(std::max(B->Width(), TextFit(Caption, 0) + Px(6)));
        B->SetCaption(Caption);
        B->SetHint(Hint);
        B->SetShowHint(true);
    };

    // The top row: the conjunction on the left; from the right edge inwards clear-all, paste, copy.
    FTopPanel = new TZpPanel(this);
    FTopPanel->SetParent(this);
    FTopPanel->SetAlign(alTop);
    FTopPanel->SetHeight(Px(30));
    FTopPanel->SetCaption(QString());
    FTopPanel->SetBevelOuter(bvNone);
    FTopPanel->SetBevelInner(bvNone);
    auto Radio = [&](int Width, int Left, const QString &Caption) {
        auto *R = new TZpRadioButton(this);
        R->SetParent(FTopPanel);
        R->SetGroupIndex(1);
        R->SetUseRecoloring(false);
        R->SetAutoSizeType(asNone);
        R->SetCaption(Caption);
        // The design's width, or what the caption and the radio mark need.
        R->SetBounds(Left, (Px(30) - Px(17)) / 2, TextFit(Caption, Width) + Px(26), Px(17));
        R->OnChange = [this](TObject *Sender) { ConjuctionChange(Sender); };
        return R;
    };
    // The mark's 26 pixels are taken off here because Radio adds them again: a short caption ends
    // at 134 + 26 = 160 at 96 DPI. The second button starts from the first one's real right edge,
    // so a long caption pushes it along instead of being covered.
    FOrButton = Radio(160 - 26, Px(4), sTxtGridFilterOR);
    FAndButton = Radio(140 - 26, FOrButton->Left() + FOrButton->Width() + Px(4), sTxtGridFilterAND);
    FOrButton->SetCheckedPlain(true);
    // Right-aligned controls line up by their right edges: each further one starts left of the one
    // aligned before it, so the first stays at the edge and the others come inwards.
    FClearAllButton = NewButton(FTopPanel, 30, alRight, Px(1000));
    ImageButton(FClearAllButton, 354, sTxtGridFilterClear);
    FPasteButton = new TZpImBtn(this);
    FPasteButton->SetParent(FTopPanel);
    FPasteButton->SetWidth(Px(37));
    FPasteButton->SetLeft(FClearAllButton->Left() - FPasteButton->Width());
    FPasteButton->SetAlign(alRight);
    ImageButton(FPasteButton, 356, sTxtGridFilterFromClipB);
    FCopyButton = NewButton(FTopPanel, 30, alRight, FPasteButton->Left() - Px(30));
    ImageButton(FCopyButton, 355, sTxtGridFilterToClipB);

    // The paste menu: the kind's types for all conditions at once.
    FPasteMenu = new TCoolGridFilterPopupMenu(FColumn, -2,
        [this](TCoolGridFilterPopupMenu *, TCoolGridFilterPopupMenuSelectEventProcType EventType, int32_t,
            TFilterType t) {
            // This menu stands for no single condition, so only the choice of a type has an
            // effect; its other events are ignored.
            if (EventType == cgftSetFilterType)
                PasteConditions(t);
        });
    FPasteMenu->Update();
    FPasteButton->SetBtnStyle(absDropDown);
    FPasteButton->SetDropDownMenu(FPasteMenu);

    // The bottom row: add, delete and clear on the left; Cancel at the right edge, OK left of it.
    FBottomPanel = new TZpPanel(this);
    FBottomPanel->SetParent(this);
    FBottomPanel->SetAlign(alBottom);
    FBottomPanel->SetHeight(Px(30));
    FBottomPanel->SetCaption(QString());
    FBottomPanel->SetBevelOuter(bvNone);
    FBottomPanel->SetBevelInner(bvNone);
    FAddButton = NewButton(FBottomPanel, 115, alLeft, 0);
    CaptionButton(FAddButton, sTxtGridAddCondition, sTxtGridAddConditionHint);
    // The left positions 0, 200 and 400 give only the order of the three buttons; the alignment
    // then packs them side by side.
    FDeleteButton = NewButton(FBottomPanel, 115, alLeft, Px(200));
    CaptionButton(FDeleteButton, sTxtGridDeleteCondition, sTxtGridDeleteConditionHint);
    FClearButton = NewButton(FBottomPanel, 70, alLeft, Px(400));
    CaptionButton(FClearButton, sTxtGridDeleteAllCondition, sTxtGridDeleteAllConditionHint);
    FCancelButton = NewButton(FBottomPanel, 70, alRight, Px(1000));
    CaptionButton(FCancelButton, sTxtGridDlgClose, sTxtGridDlgFilterClose);
    FCancelButton->SetCancel(true);
    FOKButton = NewButton(FBottomPanel, 70, alRight, FCancelButton->Left() - Px(70));
    CaptionButton(FOKButton, sTxtGridDlgOK, sTxtGridDlgOKHint);
    FOKButton->SetDefault(true);
    // Captions wider than the design's buttons (the font decides) widen the dialog, so that OK and
    // Cancel do not cover the buttons on the left.
    const int Row = FAddButton->Width() + FDeleteButton->Width() + FClearButton->Width() + FOKButton->Width() +
        FCancelButton->Width() + Px(4);
    // At the design's widths the row needs 115 + 115 + 70 + 70 + 70 + 4 = 444 at 96 DPI, which
    // fits the 450 set above, so only wider captions make the dialog grow.
    if (Row > ClientWidth())
        SetClientWidth(Row);

    // The name above the bottom row, the rows filling the rest.
    FNameEdit = new TZpEdit(this);
    FNameEdit->SetParent(this);
    FNameEdit->SetAlign(alBottom);
    FNameEdit->SetAlignWithMargins(true);
    FNameEdit->Margins()->SetMargins(Px(4), Px(2), Px(4), Px(4));
    FNameEdit->SetUseRecoloring(false);
    FNameEdit->SetCaption(sTxtGridFilterName);
    FNameEdit->SetLabelVisible(true);
    FNameEdit->LabelInfo()->SetWidth(TextFit(sTxtGridFilterName, 70));
    FNameEdit->SetHeight(Px(21));
    FScrollBox = new TZpScrollBox(this);
    FScrollBox->SetParent(this);
    FScrollBox->SetAlign(alClient);
    FScrollBox->SetAlignWithMargins(true);
    FScrollBox->Margins()->SetMargins(Px(4), Px(4), Px(4), Px(2));
    FScrollBox->HorzScrollBar()->SetVisible(false);

    // Tab orders count within one parent: first the four areas of the form, then the top panel's
    // controls, then the bottom panel's. They are set once everything exists, because the
    // right-aligned buttons were created from the edge inwards and not in tab order.
    FTopPanel->SetTabOrder(0);
    FScrollBox->SetTabOrder(1);
    FNameEdit->SetTabOrder(2);
    FBottomPanel->SetTabOrder(3);
    FOrButton->SetTabOrder(0);
    FAndButton->SetTabOrder(1);
    FClearAllButton->SetTabOrder(2);
    FCopyButton->SetTabOrder(3);
    FPasteButton->SetTabOrder(4);
    FAddButton->SetTabOrder(0);
    FDeleteButton->SetTabOrder(1);
    FClearButton->SetTabOrder(2);
    FCancelButton->SetTabOrder(3);
    FOKButton->SetTabOrder(4);

    FClearAllButton->OnPress = [this](TObject *Sender) { ClearClick(Sender); };
    FClearButton->OnPress = [this](TObject *Sender) { ClearClick(Sender); };
    FCopyButton->OnPress = [this](TObject *) { CopyConditions(); };
    FAddButton->OnPress = [this](TObject *Sender) { AddClick(Sender); };
    FDeleteButton->OnPress = [this](TObject *Sender) { DeleteClick(Sender); };
    FOKButton->OnPress = [this](TObject *Sender) { OKClick(Sender); };
    FCancelButton->OnPress = [this](TObject *Sender) { CancelClick(Sender); };
    FNameEdit->OnChange = [this](TObject *Sender) { NameChange(Sender); };

    TColumnFilter *F = Filter();
    FNameEdit->SetText(F->DataActual()->FilterName());
    (F->GetFilterConjuction() == ccAnd ? FAndButton : FOrButton)->SetCheckedPlain(true);
    SetCaption(aCaption);
    FUpdating = false;

    // Beside the grid's data area, kept on the monitor.
    TCustomCoolDBGrid *Grid = FColumn->Grid();
    // With a grid, X and Y are in its client coordinates and the dialog moves 10 pixels (at 96
    // DPI) to the right of them; without one they are taken as screen coordinates.
    const TPoint P = Grid ? Grid->ClientToScreen(TPoint(X + Px(10), Y)) : TPoint(X, Y);
    SetBounds(P.X, P.Y, Width(), Height());
    MUpdateWindowPosition(this, BoundsRect());
}

int TDialogCustomFilter::Execute()
{
    PrepareFilter();
    return ShowModal();
}

// Makes the column's filter a custom one that the rows can edit directly. The backup has to come
// first: CancelClick restores from it, and taken any later it would already hold the changes made
// here.
void TDialogCustomFilter::PrepareFilter()
{
    TColumnFilter *F = Filter();
    F->BackupFilter();
    F->SetFilterType(cft_custom);
    // The type is read back because the rest of the dialog edits a list of conditions and makes
    // sense only for a custom filter.
    if (F->GetFilterType() != cft_custom)
        throw EDialogCustomFilter(QStringLiteral("2012-07-16 10-11-00 Internal error!"));
    F->ReduceConditions();
    // A typed last condition gets an empty one after it, so that there is a free row to type in.
    // AppendWhenLastTyped keeps this up while the user edits.
    if (F->GetConditionType(ConditionsCount() - 1) != cft_none)
        F->AddCondition();
    FUpdating = true;
    // Shown again because the filter may differ from what Build read. The flag keeps the change
    // handlers from storing the values a second time.
    FNameEdit->SetText(F->DataActual()->FilterName());
    (F->GetFilterConjuction() == ccAnd ? FAndButton : FOrButton)->SetCheckedPlain(true);
    FUpdating = false;
    // Until a row gets the focus, the delete button refers to the last one.
    FLastRowIndex = ConditionsCount() - 1;
    UpdateEdits(true);
}

bool TDialogCustomFilter::CloseQuery()
{
    const bool Result = TZpForm::CloseQuery();
    if (TCustomCoolDBGrid *Grid = FColumn->Grid()) {
        // Enabled before CanFocus is asked, since a disabled control cannot take the focus. This
        // happens whatever the inherited answer is.
        Grid->SetEnabled(true);
        if (Grid->CanFocus())
            Grid->SetFocus();
    }
    return Result;
}

// ---------------------------------------------------------------------------------------------
// The rows

TZpComboEdit *TDialogCustomFilter::NewRow()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    auto *R = new TZpComboEdit(this);
    R->SetParent(FScrollBox);
    // Below the rows that exist.
    int Top = 0;
    // Controls aligned to the top are stacked by their top position, so a new row placed higher
    // would slip in between the others. The row is not yet in FRows here; UpdateEdits adds it
    // after the return.
    for (TZpComboEdit *Other : FRows)
        Top = std::max(Top, Other->Top() + Other->Height() + Px(8));
    R->SetTop(Top);
    // The edit's own height is given at 96 DPI; a row made while the dialog runs is not scaled
    // with the form, so it takes the height for the dialog's DPI here.
    R->SetHeight(Px(21));
    R->SetAlign(alTop);
    R->SetAlignWithMargins(true);
    R->Margins()->SetMargins(Px(2), Px(2), Px(2), Px(8));
    R->SetUseRecoloring(false);
    R->SetLabelVisible(true);
    R->LabelInfo()->SetWidth(Px(21));
    TZpComboBoxOptions O = R->ComboBoxOptions();
    // RowChange stores the row's text as the condition, so the text has to stay as typed and not
    // be completed from the list.
    O.Exclude(cboAutoComplete);
    R->SetComboBoxOptions(O);
    R->SetShowIcon(true);
    R->SetShowIcon2(HasIcons(FColumn->Catalog()));
    R->OnChange = [this](TObject *Sender) { RowChange(Sender); };
    R->OnSelect = [this](TObject *Sender) { RowSelect(Sender); };
    R->OnValid = [this](TObject *Sender, bool &Valid) {
        // The row is looked up at the time of the call, since its index can change. A row without
        // a condition counts as not valid.
        const int i = RowIndex(Sender);
        Valid = i >= 0 && Filter()->GetIsConditionTextValid(i);
    };
    R->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { RowKeyDown(Sender, Key, Shift); };
    R->OnKeyPress = [this](TObject *Sender, QChar &Key) { RowKeyPress(Sender, Key); };
    R->OnIconLeftClick = [this](TObject *Sender) { RowIconLeftClick(Sender); };
    R->OnIconRightClick = [this](TObject *Sender) { RowIconRightClick(Sender); };
    // Entering and leaving both record the row, so the index survives when the focus moves on to a
    // button; DeleteClick depends on that.
    R->OnEnter = [this](TObject *Sender) { FLastRowIndex = int(static_cast<TComponent *>(Sender)->Tag()); };
    R->OnExit = [this](TObject *Sender) { FLastRowIndex = int(static_cast<TComponent *>(Sender)->Tag()); };
    R->OnModifyPastedText = [this](TObject *, const QString &Pasted, QString &NewText) {
        Filter()->ModifyPastedText(Pasted, NewText);
    };
    return R;
}

// Brings the rows in line with the filter. The handlers change the filter first and then call
// this, so the rows never hold state of their own that has to be merged back. The old flag value
// is put back at the end, which lets a call run inside another update.
void TDialogCustomFilter::UpdateEdits(bool InitFocus)
{
    TColumnFilter *F = Filter();
    const int Count = ConditionsCount();
    const bool Was = FUpdating;
    FUpdating = true;
    // Rows belong to positions, not to conditions, so surplus ones go from the end. When condition
    // 1 of four is deleted, the last row control disappears and rows 1 and 2 show what were
    // conditions 2 and 3.
    while (int(FRows.size()) > Count) {
        delete FRows.back();
        FRows.pop_back();
    }
    while (int(FRows.size()) < Count)
        FRows.push_back(NewRow());
    for (int i = 0; i < Count; ++i) {
        TZpComboEdit *R = FRows[size_t(i)];
        R->SetCaption(QString::number(i + 1) + QLatin1Char('.'));
        R->SetTag(i);
        // An open list keeps its items, so that it does not change while the user is choosing from
        // it.
        if (!R->DroppedDown())
            F->UpdateComboItemsFor(R->Items(), i);
        switch (F->GetConditionTextType(i)) {
        case cttCatalog:
        case cttCheckBox: {
            const int ID = F->GetComboItemIDFor(i);
            // Catalog and check-box conditions are matched by the ID stored with the list item,
            // not by position. The first match wins; without one, -1 leaves nothing selected.
            int Index = -1;
            for (int k = 0; k < R->Items()->Count() && Index < 0; ++k)
                if (ComboItemIDOf(R->Items()->Objects(k)) == ID)
                    Index = k;
            R->SetItemIndex(Index);
            break;
        }
        default:
            // This runs after keystrokes too, and setting an equal text again could move the caret
            // while the user types.
            if (R->Text() != F->GetConditionText(i))
                R->SetText(F->GetConditionText(i));
            break;
        }
        R->SetIconIndex(FilterType2ImageIndex(F->GetConditionType(i)));
        const TCatalogItem *Item = F->GetConditionsCatalogItem(i);
        R->SetIcon2Index(Item ? Item->ImageIndex() : -1);
    }
    FUpdating = Was;
    if (InitFocus && Count > 0) {
        // The focus goes to the last condition with a type, or to row 0 if there is none: types A,
        // none, B, none lead to row 2. The active control is set as well, because FocusRow does
        // nothing while the row cannot take the focus yet.
        int Last = 0;
        for (int i = 0; i < Count; ++i)
            if (F->GetConditionType(i) != cft_none)
                Last = i;
        SetActiveControl(FRows[size_t(Last)]);
        FocusRow(Last);
    }
}

int TDialogCustomFilter::RowIndex(TObject *Sender) const
{
    const auto *R = dynamic_cast<const TComponent *>(Sender);
    const int i = R ? int(R->Tag()) : -1;
    // The index has to fit both the conditions and the rows, because the two counts differ between
    // a change of the filter and the next UpdateEdits. Anything else gives -1, which the handlers
    // take as nothing to do.
    return i >= 0 && i < ConditionsCount() && i < int(FRows.size()) ? i : -1;
}

// Adds only the condition; the caller has to run UpdateEdits afterwards to get its row. With two
// conditions, giving index 1 a type appends index 2, while a change at index 0 appends nothing.
void TDialogCustomFilter::AppendWhenLastTyped(int i)
{
    if (i == ConditionsCount() - 1 && Filter()->GetConditionType(i) != cft_none)
        Filter()->AddCondition();
}

void TDialogCustomFilter::FocusRow(int i)
{
    if (i < 0 || i >= int(FRows.size()))
        return;
    TZpComboEdit *R = FRows[size_t(i)];
    if (R->CanFocus())
        R->SetFocus();
}

void TDialogCustomFilter::RowChange(TObject *Sender)
{
    const int i = RowIndex(Sender);
    // Changes that UpdateEdits itself makes to the rows arrive here too and must not be written
    // back to the filter.
    if (FUpdating || i < 0)
        return;
    TZpComboEdit *R = FRows[size_t(i)];
    // A list item chosen for a catalog or check-box value shows its text: the choice decides.
    if (Filter()->GetConditionTextType(i) != cttText && R->ItemIndex() >= 0)
        return;
    // The text is stored before the check for a new last row, because that check reads the
    // condition's type as it stands after the change.
    Filter()->SetConditionText(i, R->Text());
    AppendWhenLastTyped(i);
    UpdateEdits(false);
}

void TDialogCustomFilter::RowSelect(TObject *Sender)
{
    const int i = RowIndex(Sender);
    if (FUpdating || i < 0)
        return;
    TZpComboEdit *R = FRows[size_t(i)];
    const int Index = R->ItemIndex();
    // No selection switches the condition off. Otherwise the item's ID is handed over, the same
    // one UpdateEdits later searches for to select the item again.
    if (Index < 0)
        Filter()->SetConditionType(i, cft_none);
    else
        Filter()->SetComboItemIDFor(i, ComboItemIDOf(R->Items()->Objects(Index)));
    AppendWhenLastTyped(i);
    UpdateEdits(false);
}

void TDialogCustomFilter::RowKeyDown(TObject *Sender, WORD &Key, TShiftState Shift)
{
    const int i = RowIndex(Sender);
    if (i < 0)
        return;
    const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl);
    // On an empty row, Delete and Backspace work in two steps: the first press switches a typed
    // condition off, the next one removes the row as long as more than two remain. With a modifier
    // held, the key is left to the edit.
    if ((Key == VK_DELETE || Key == VK_BACK) && Plain && FRows[size_t(i)]->Text().isEmpty()) {
        TColumnFilter *F = Filter();
        if (F->GetConditionType(i) != cft_none) {
            F->SetConditionType(i, cft_none);
            Key = 0;
        } else if (ConditionsCount() > 2) {
            // Backspace moves to the row above and Delete to the row below. Backspace in row 0 or
            // Delete in the last row finds no neighbour, so nothing is removed and the key goes on
            // to the edit.
            int Next = -1;
            if (Key == VK_BACK && i > 0)
                Next = i - 1;
            else if (Key == VK_DELETE && i < ConditionsCount() - 1)
                Next = i + 1;
            if (Next >= 0) {
                FocusRow(Next);
                // Posted and not done at once: the deletion ends in UpdateEdits, which deletes the
                // last row control, and that can be the one whose key handler is still running.
                PostMessage(Handle(), WM_DELETE_CUSTOM_CONDITION, 0, LPARAM(i));
                Key = 0;
            }
        }
    }
    UpdateEdits(false);
}

void TDialogCustomFilter::RowKeyPress(TObject *Sender, QChar &Key)
{
    const int i = RowIndex(Sender);
    if (i < 0)
        return;
    // Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X.
    const char16_t k = Key.unicode();
    // These arrive as control characters 1, 3, 22 and 24 and are commands, not text, so the filter
    // is not asked about them. Pasted text goes through OnModifyPastedText instead. A key the
    // filter refuses is replaced by the null character.
    if (k != 1 && k != 3 && k != 0x16 && k != 0x18) {
        TZpComboEdit *R = FRows[size_t(i)];
        if (!Filter()->IsPressedKeyValid(R->Text(), R->SelStart(), Key))
            Key = QChar();
    }
    UpdateEdits(false);
}

void TDialogCustomFilter::RowIconLeftClick(TObject *Sender)
{
    const int i = RowIndex(Sender);
    if (i < 0)
        return;
    TColumnFilter *F = Filter();
    // A negative state means the key is down. Shift steps backwards through the possible types, a
    // plain click forwards.
    const bool Shift = GetKeyState(VK_SHIFT) < 0;
    const TFilterType t = Shift ? F->GetPossibleSimpleFilterTypePrev(i) : F->GetPossibleSimpleFilterTypeNext(i);
    if (t == cft_none) {
        F->SetConditionText(i, QString());
        F->SetConditionIndex(i, -1);
    }
    // Set last, so that the type chosen here stands whatever storing the text and the index did to
    // the condition.
    F->SetConditionType(i, t);
    UpdateEdits(false);
}

void TDialogCustomFilter::RowIconRightClick(TObject *Sender)
{
    const int i = RowIndex(Sender);
    if (i < 0)
        return;
    TZpComboEdit *R = FRows[size_t(i)];
    if (R->CanFocus())
        R->SetFocus();
    // The menu is built for one condition and is kept while the same row is clicked; another row
    // needs a new one.
    if (FRowMenu && FRowMenu->ConditionIndex() != i) {
        delete FRowMenu;
        FRowMenu = nullptr;
    }
    if (!FRowMenu)
        FRowMenu = new TCoolGridFilterPopupMenu(FColumn, i,
            [this](TCoolGridFilterPopupMenu *Menu, TCoolGridFilterPopupMenuSelectEventProcType EventType, int32_t Idx,
                TFilterType t) { RowMenuSelect(Menu, EventType, Idx, t); });
    // Brought up to date before each showing, since a kept menu may date from before the condition
    // last changed.
    FRowMenu->Update();
    const TPoint P = R->ClientToScreen(TPoint(0, R->Height()));
    FRowMenu->Popup(P.X, P.Y);
}

void TDialogCustomFilter::RowMenuSelect(TCoolGridFilterPopupMenu *, TCoolGridFilterPopupMenuSelectEventProcType EventType,
    int32_t FilterIdx, TFilterType NewFilterType)
{
    TColumnFilter *F = Filter();
    // The index comes from the menu, which can be older than the present list of conditions.
    if (FilterIdx < 0 || FilterIdx >= ConditionsCount())
        return;
    TColumnFilterConditionOptions O = F->GetConditionOptions(FilterIdx);
    // Flips one option in the local copy and stores the whole set, leaving the other options as
    // they are: {coIgnoreCZChars} becomes {coIgnoreCZChars, coCaseSensitive}, and the next call
    // takes coCaseSensitive out again.
    auto Toggle = [&](TColumnFilterConditionOption Option) {
        if (O.Contains(Option))
            O.Exclude(Option);
        else
            O.Include(Option);
        F->SetConditionOptions(FilterIdx, O);
    };
    switch (EventType) {
    case cgftSwitchCaseSensitive: Toggle(coCaseSensitive); break;
    case cgftSwitchIgnoreCZChars: Toggle(coIgnoreCZChars); break;
    case cgftSetFilterType: F->SetConditionType(FilterIdx, NewFilterType); break;
    }
    UpdateEdits(false);
}

// ---------------------------------------------------------------------------------------------
// The buttons and the name

void TDialogCustomFilter::ConjuctionChange(TObject *)
{
    // Both radio buttons report here. They share one group, so the state of the first alone tells
    // which conjunction is chosen.
    if (!FUpdating)
        Filter()->SetFilterConjuction(FOrButton->Checked() ? ccOr : ccAnd);
}

void TDialogCustomFilter::NameChange(TObject *)
{
    if (!FUpdating)
        Filter()->DataActual()->SetFilterName(FNameEdit->Text());
}

void TDialogCustomFilter::AddClick(TObject *)
{
    Filter()->AddCondition();
    UpdateEdits(false);
}

void TDialogCustomFilter::DeleteClick(TObject *)
{
    // A remembered row that went meanwhile deletes nothing.
    if (ConditionsCount() > 2 && FLastRowIndex >= 0 && FLastRowIndex < ConditionsCount()) {
        Filter()->DeleteCondition(FLastRowIndex);
        UpdateEdits(false);
        // The same index now shows the condition that followed the deleted one. If the last one
        // was deleted, the index lies past the rows and FocusRow does nothing.
        FocusRow(FLastRowIndex);
    }
    UpdateEdits(false);
}

void TDialogCustomFilter::ClearClick(TObject *)
{
    TColumnFilter *F = Filter();
    F->DeleteAllConditions();
    // Two empty conditions come back, the same minimum at which DeleteClick and RowKeyDown stop.
    F->AddCondition();
    F->AddCondition();
    UpdateEdits(true);
}

void TDialogCustomFilter::OKClick(TObject *)
{
    // Nothing is collected from the rows here, because the edits are already in the filter; what
    // remains is to have the grid apply it.
    SetModalResult(mrOk);
    if (TCustomCoolDBGrid *Grid = FColumn->Grid())
        Grid->Filter_Apply_Check();
}

void TDialogCustomFilter::CancelClick(TObject *)
{
    // The edits went straight into the filter, so cancelling has to bring back the state that
    // PrepareFilter saved.
    Filter()->RestoreFilter();
    SetModalResult(mrCancel);
}

// Writes one line per active condition. A catalog or check-box condition has no text to give and
// leaves an empty line, which PasteConditions skips: "abc", one that is off, a check box and "x"
// give "abc", an empty line and "x".
void TDialogCustomFilter::CopyConditions()
{
    TColumnFilter *F = Filter();
    QString S;
    for (int i = 0; i < ConditionsCount(); ++i) {
        const TFilterType t = F->GetConditionType(i);
        if (t == cft_none || t == cft_custom)
            continue;
        if (F->GetConditionTextType(i) == cttText)
            S += F->GetConditionText(i);
        S += QStringLiteral("\r\n");
    }
    TZpClipboardWriter W;
    W.SetTEXT(S);
}

void TDialogCustomFilter::PasteConditions(TFilterType t)
{
    const QString Table = ZpClipboardGetTable();
    if (Table.isEmpty()) {
        ShowMessage(sTxtGridEmptyClipB);
        return;
    }
    TColumnFilter *F = Filter();
    int Pos = 0;
    // The next condition that is off (or an empty text), appended past the last; cleared.
    auto NextFree = [&] {
        // Pos is not moved past the condition returned. Once that one holds a type and a text, the
        // next call steps over it; if its line was refused and cleared, the next line reuses it.
        // Starting from one filled and one empty condition, two accepted lines go to index 1 and
        // to an appended index 2.
        for (;; ++Pos) {
            if (Pos >= ConditionsCount())
                F->AddCondition();
            const TFilterType Type = F->GetConditionType(Pos);
            if (Type == cft_none || Type == cft_custom ||
                (F->GetConditionTextType(Pos) == cttText && F->GetConditionText(Pos).isEmpty())) {
                F->ClearCondition(Pos);
                return Pos;
            }
        }
    };
    for (QString Line : Table.split(QLatin1Char('\n'))) {
        Line = Trim(Line);
        // One pair of enclosing quotes is removed. The length check keeps a line that is a single
        // quote mark, which both starts and ends with one, as it is.
        if (Line.size() >= 2 && Line.startsWith(u'"') && Line.endsWith(u'"'))
            Line = Line.mid(1, Line.size() - 2);
        // Tested after the quotes are gone, so a line of just two quote marks is skipped as well.
        if (Line.isEmpty())
            continue;
        const int c = NextFree();
        F->SetConditionType(c, t);
        F->SetConditionText(c, Line);
        // The check works on a stored condition, so the line has to be written first and is taken
        // out again if it does not suit the type.
        if (!F->GetIsConditionTextValid(c)) {
            F->SetConditionText(c, QString());
            F->SetConditionType(c, cft_none);
        }
    }
    // Leaves a free condition after the pasted ones, appending it if there is none.
    NextFree();
    FocusRow(0);
    UpdateEdits(false);
}

void TDialogCustomFilter::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_DELETE_CUSTOM_CONDITION) {
        WMDeleteCondition(Message);
        return;
    }
    TZpForm::Dispatch(Message);
}

void TDialogCustomFilter::WMDeleteCondition(TMessage &Message)
{
    const int i = int(Message.LParam);
    // The message was posted, so the conditions may have changed before it arrived, and the index
    // is checked against the present count.
    if (i < 0 || i >= ConditionsCount())
        return;
    Filter()->DeleteCondition(i);
    UpdateEdits(false);
}
