// The grid's context menus, rebuilt on every right press from the package texts: the title menu
// of a column, the indicator menu, the footer menu, the data menu and the column-visibility menu
// of the top-left corner, with their click handlers; and the commands behind them (clearing
// filters and sorts, applying the filters, the custom-filter dialog, hiding column groups).
#include "package/dataset/ZpDataset.h"
#include "package/foundation/ZpLng.h"
#include "package/grid/CoolBookMarkList.h"
#include "package/grid/CoolCatalog.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/CustomCoolDBGridImp.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridFilterDlgCustomFilter.h"
#include "package/grid/GridFilterPopupMenu.h"
#include "package/grid/GridSettingsManager.h"
#include "package/grid/GridTypes.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/visual/ZpMenu.h"
#include "package/visual/ZpUDef.h"
#include "platform/Graphics.h"
#include "platform/Menus.h"

#include <algorithm>
#include <vector>

namespace {

// The title menu disables its sort items for these kinds; TitleCellClick makes its own check.
bool Unsortable(TColumnDataType T)
{
    return T == cdtRecNo || T == cdtColor || T == cdtJpegImage || T == cdtBMPImage || T == cdtPNGImage ||
           T == cdtEMFImage || T == cdtImageWithType;
}

// The title menu disables fitting the width to the content for these kinds.
bool NoFitWidth(TColumnDataType T)
{
    return T == cdtCheckBox || T == cdtRecNo || T == cdtHtml || T == cdtColor || T == cdtImgIndex ||
           T == cdtCheckBoxImg;
}

// Tag is the command number that the menu's click handler switches on, so the number given here
// and the handler's case must agree. The item is returned so that callers can set its state.
TMenuItem *AddItem(TZpPopupMenu *M, const QString &Caption, int Img, int Tag, const TNotifyEvent &OnClick)
{
    TMenuItem *I = M->ItemFastAdd(Caption, Img);
    I->SetTag(Tag);
    I->OnClick = OnClick;
    return I;
}

// Only a menu item can send a command.
TMenuItem *AsItem(TObject *Sender)
{
    return dynamic_cast<TMenuItem *>(Sender);
}

} // namespace

void TCustomCoolDBGridImp::PopupAtPointer(int X, int Y)
{
    // The pointer position arrives in client coordinates, while the menu opens at a screen
    // position.
    const TPoint P = OriginalClientToScreen(TPoint(X, Y));
    FPopUp->Popup(P.X, P.Y);
}

// =============================================================================================
// Title menu

int TCustomCoolDBGridImp::GroupMember(int parentidx, bool First) const
{
    // With First the loop stops at the first member; without it the last hit remains. A group with
    // members 2 to 4 gives 2 or 4, and a column without members gives -1.
    int Result = -1;
    for (int i = 0; i < ColCount(); ++i)
        if (i != parentidx && IsColumnEqParent(i, parentidx)) {
            Result = i;
            if (First)
                break;
        }
    return Result;
}

void TCustomCoolDBGridImp::UpdatePopUpmenu_Title(int realidx, int clickidx)
{
    FPopUp->Clear();
    // Both indexes travel in the menu's tag: 3 and 5 become 3 * 65536 + 5 = 196613, and
    // PopupClick_Title takes them apart again. The cast comes before the shift so that it is done
    // in the wider type.
    FPopUp->SetTag((intptr_t(realidx) << 16) | (clickidx & 0xFFFF));
    if (realidx < 0 || realidx >= ColCount() || clickidx < 0 || clickidx >= ColCount())
        return;
    // R supplies the filter, sort and fit state, K the caption and the group membership. The two
    // can differ when K is the title of a group.
    TCoolColumn *R = Col(realidx), *K = Col(clickidx);
    const QString Cap = K->Title()->Caption();
    FPopUp->ItemFastAddTitle(Cap.isEmpty() ? QString::fromUtf16(u"Sloupec") : Cap);
    const bool Parent = IsParentOfAnyColumnByIdx(clickidx);
    const TNotifyEvent Click = [this](TObject *S) { PopupClick_Title(S); };
    // For a group title the group's members count as part of the clicked item, so they never serve
    // as the other column that must remain.
    auto InGroup = [&](int i) { return i == clickidx || (Parent && IsColumnEqParent(i, clickidx)); };

    // 0: another visible column with a field stays in front of the right band.
    int RightBandStart = ColCount();
    // The columns of the right band are skipped from the end: with eight columns and the last two
    // fixed, the search covers 0 to 5. If every column is fixed, the whole range is searched.
    while (RightBandStart > 0 && Col(RightBandStart - 1)->Band())
        --RightBandStart;
    if (RightBandStart == 0)
        RightBandStart = ColCount();
    bool Other = false;
    for (int i = 0; i < RightBandStart && !Other; ++i)
        Other = !InGroup(i) && IsLeaf(i) && Col(i)->Visible() && Col(i)->Field();
    // Hiding is refused when it would leave no other visible column with a field, since the grid
    // would then have nothing to show.
    AddItem(FPopUp, sTxtGridHideColumn, 409, 0, Click)->SetEnabled(Other);
    AddItem(FPopUp, sTxtGridBeginEndColumn, 408, 1, Click);
    // Filters and sorts belong to single columns, so for a group title these items are hidden and
    // not merely disabled.
    TMenuItem *I = AddItem(FPopUp, sTxtGridCancelFilter, 399, 2, Click);
    I->SetEnabled(R->Filter()->GetFilterType() != cft_none);
    I->SetVisible(!Parent);
    AddItem(FPopUp, sTxtGridSelectColumn, 415, 3, Click)->SetEnabled(FOptions.Contains(cgoMultiSelect));
    FPopUp->ItemFastAddSeparator();

    // The last test keeps a column without a field from counting as grouped.
    const bool GroupField = std::find(FGroupItems.begin(), FGroupItems.end(), static_cast<TObject *>(R->Field())) !=
                            FGroupItems.end() && R->Field();
    I = AddItem(FPopUp, sTxtGridCancelSort, 404, 4, Click);
    // The sort of a group field or of the tree's parent field cannot be cancelled here, because
    // the row structure depends on it.
    I->SetEnabled(!(Unsortable(R->ColumnDataType()) || R->SortType() == csrtNo || !R->EnableSort() || GroupField ||
                    (!FParentFieldName.isEmpty() && R->FieldName().compare(FParentFieldName, Qt::CaseInsensitive) == 0)));
    I->SetVisible(!Parent);
    // Each direction is disabled while it is the current one. PopupClick_Title relies on that,
    // since TitleCellClick flips a column that is already sorted.
    I = AddItem(FPopUp, sTxtGridSortAscending, 402, 5, Click);
    I->SetEnabled(!(Unsortable(R->ColumnDataType()) || R->SortType() == csrtAsc || !R->EnableSort()));
    I->SetVisible(!Parent && R->Field());
    I = AddItem(FPopUp, sTxtGridSortDescending, 403, 6, Click);
    I->SetEnabled(!(Unsortable(R->ColumnDataType()) || R->SortType() == csrtDesc || !R->EnableSort()));
    I->SetVisible(!Parent && R->Field());
    FPopUp->ItemFastAddSeparator();

    // Fixing a side needs a visible column beyond the clicked item, so that something is left to
    // scroll.
    bool After = false, Before = false;
    for (int i = realidx + 1; i < ColCount() && !After; ++i)
        After = Col(i)->Visible() && IsLeaf(i) && !InGroup(i);
    for (int i = realidx - 1; i >= 0 && !Before; --i)
        Before = Col(i)->Visible() && IsLeaf(i) && !InGroup(i);
    // Both sums include the clicked column. Widths 100, 80 and 120 with realidx 1 give 180 on the
    // left and 200 on the right. Fixing is offered only if the sum leaves part of the scrolling
    // area free; a group is measured by its title's width alone.
    int WLeft = 0, WRight = 0;
    for (int i = 0; i < ColCount(); ++i)
        if (Col(i)->Visible() && IsLeaf(i)) {
            if (i <= realidx)
                WLeft += Col(i)->Width();
            if (i >= realidx)
                WRight += Col(i)->Width();
        }
    if (Parent)
        WLeft = WRight = K->Width();
    AddItem(FPopUp, sTxtGridAnchorLeft, 411, 7, Click)->SetEnabled(After && WLeft < FBandData.RBandPosX);
    AddItem(FPopUp, sTxtGridAnchorRight, 410, 8, Click)
        ->SetEnabled(Before && WRight < FVisibleRect.Right - FBandData.DataPosX);
    // A left band starts at the first column and a right band ends at the last, so looking at
    // those two tells whether a band exists.
    AddItem(FPopUp, sTxtGridAnchorLeftCancel, 464, 9, Click)->SetVisible(ColCount() > 0 && Col(0)->Band());
    AddItem(FPopUp, sTxtGridAnchorRightCancel, 464, 10, Click)->SetVisible(ColCount() > 0 && Col(ColCount() - 1)->Band());
    FPopUp->ItemFastAddSeparator();

    I = AddItem(FPopUp, sTxtGridFitWidth, 408, 11, Click);
    I->SetVisible(!Parent);
    I->SetEnabled(!Parent && !NoFitWidth(R->ColumnDataType()) && GetDataActive());
    I = AddItem(FPopUp, sTxtGridAutoFitWidth, 413, 12, Click);
    I->SetEnabled(FOptions.Contains(cgoAutoZoom));
    I->SetChecked(R->CanAutoZoom());
    I->SetVisible(!Parent);
}

void TCustomCoolDBGridImp::PopupClick_Title(TObject *Sender)
{
    TMenuItem *Item = AsItem(Sender);
    if (!Item)
        return;
    FTitleDown.DownIdx = -1;
    // The indexes are checked anew, because the columns may have changed while the menu was open.
    // A stored -1 reads back as 65535 and fails the range check, which raises the exception.
    const int clicked = int(FPopUp->Tag() & 0xFFFF);
    const int real = int((FPopUp->Tag() >> 16) & 0xFFFF);
    if (clicked < 0 || clicked >= ColCount() || real < 0 || real >= ColCount())
        throw Exception(QString::fromLatin1(ClassName()) + QStringLiteral(": Tag error"));
    TCoolColumn *K = Col(clicked);
    const bool Parent = IsParentOfAnyColumnByIdx(clicked);
    switch (Item->Tag()) {
    // A group title hides all its members. A column whose own title is not shown takes its whole
    // group along, unless the parent is expandable, in which case only the column itself goes.
    case 0: {
        TCoolColumn *P = K->GetParentColumn();
        if (Parent)
            VisibleChildColumns(real, clicked, false);
        else if (!K->TitleVisible() && P) {
            if (P->Expandable())
                K->SetVisible(false);
            else
                VisibleChildColumns(clicked, P->Index(), false);
        } else
            K->SetVisible(false);
        // The visible area is recalculated before the widths are, and the resulting visibility is
        // recorded last, so that the visibility menu can restore it.
        RecalculateFVisibleRect();
        ColumnsWidthChanged(true);
        FColumns->UpdateLastVisible();
        break;
    }
    // A group is scrolled to the end that is cut off. If the last member lies too far right, the
    // first call brings it in and the second, with its final argument true, can go on to the right
    // end of a column wider than the area.
    case 1:
        if (Parent) {
            const int First = GroupMember(clicked, true), Last = GroupMember(clicked, false);
            if (First >= 0 && ColumnPosition(First) < FBandData.DataPosX)
                MakeColumnVisible(First, true, false);
            else if (Last >= 0 && ColumnPosition(Last) + Col(Last)->Width() > FVisibleRect.Right) {
                MakeColumnVisible(Last, false, false);
                MakeColumnVisible(Last, true, true);
            }
        } else
            MakeColumnVisible(clicked, true, true);
        break;
    case 2:
        K->Filter()->SetFilterType(cft_none);
        Filter_Apply_Check();
        break;
    case 3: Select_SelectRColumn(real, clicked); break;
    case 4:
        DeleteSort(clicked);
        Invalidate();
        DataSetReactive();
        break;
    // Shift keeps the other sorts. The item is disabled for an ascending column, so on a sorted
    // one the flip leads from descending to ascending. The next command adds Alt to get the
    // opposite direction.
    case 5: TitleCellClick(clicked, TShiftState{ssShift}); break;
    case 6: TitleCellClick(clicked, TShiftState{ssShift, ssAlt}); break;
    case 7:
    case 8: {
        const bool Left = Item->Tag() == 7;
        int c = clicked;
        if (Parent) {
            // Fixing on the left must reach the group's last member, fixing on the right its
            // first, so that the group is never split by the band's edge.
            const int M = GroupMember(clicked, !Left);
            if (M >= 0)
                c = M;
        }
        FColumns->BeginUpdate();
        TryFinally(
            [&] {
                // The old band is removed before the new one is set; otherwise a smaller band
                // would leave columns of the larger one fixed. Fixing column 2 on the left marks
                // 0, 1 and 2. The surrounding update block makes this one change, and it is closed
                // even on failure.
                if (Left) {
                    for (int i = 0; i < ColCount() && Col(i)->Band(); ++i)
                        Col(i)->SetBand(false);
                    for (int i = 0; i <= c; ++i)
                        Col(i)->SetBand(true);
                } else {
                    for (int i = ColCount() - 1; i >= 0 && Col(i)->Band(); --i)
                        Col(i)->SetBand(false);
                    for (int i = c; i < ColCount(); ++i)
                        Col(i)->SetBand(true);
                }
            },
            [&] { FColumns->EndUpdate(); });
        ColumnsWidthChanged(true);
        Invalidate();
        break;
    }
    case 9:
    case 10:
        // Bands are contiguous from their edge, so each loop stops at the first column that is not
        // fixed and leaves the other side's band alone.
        if (Item->Tag() == 9)
            for (int i = 0; i < ColCount() && Col(i)->Band(); ++i)
                Col(i)->SetBand(false);
        else
            for (int i = ColCount() - 1; i >= 0 && Col(i)->Band(); --i)
                Col(i)->SetBand(false);
        UpdateBandData();
        Invalidate();
        break;
    case 11: CalculateColumnWidth(clicked); break;
    case 12: K->SetCanAutoZoom(!K->CanAutoZoom()); break;
    default: break;
    }
}

// =============================================================================================
// Indicator menu

void TCustomCoolDBGridImp::UpdatePopUpmenu_Indicator()
{
    FPopUp->Clear();
    FPopUp->SetTag(0);
    const TNotifyEvent Click = [this](TObject *S) { PopupClick_Indicator(S); };
    TMenuItem *I = AddItem(FPopUp, sTxtGridRowShowNumber, 412, 0, Click);
    I->SetName(QStringLiteral("mfii_rlc0"));
    I->SetChecked(FOptions.Contains(cgoShowRecNo));
    I = AddItem(FPopUp, sTxtGridRowAutoHeight, 406, 1, Click);
    I->SetName(QStringLiteral("mfii_rlc1"));
    I->SetChecked(FOptions.Contains(cgoAutoRowResizing));
    I = AddItem(FPopUp, sTxtGridRowDefaultHeight, 414, 2, Click);
    I->SetName(QStringLiteral("mfii_rlc2"));
    const int Std = GetDPIpix(18);
    bool Other = false;
    // At most 501 rows are looked at, so that a long table does not delay the menu. Entries of 0
    // are ignored.
    for (int r = 0; r <= std::min(FHeightCount, 500) && !Other; ++r)
        Other = FHeights->Rows[size_t(r)] != 0 && FHeights->Rows[size_t(r)] != Std;
    // Resetting is offered while the heights are automatic, or when some row differs from the
    // standard height.
    I->SetEnabled(FOptions.Contains(cgoAutoRowResizing) || Other);
}

void TCustomCoolDBGridImp::PopupClick_Indicator(TObject *Sender)
{
    TMenuItem *Item = AsItem(Sender);
    if (!Item)
        return;
    const int Std = GetDPIpix(18);
    // The options are changed in a copy and handed over in one SetOptions call, so two related
    // bits take effect together.
    TCoolGridOptions O = FOptions;
    switch (Item->Tag()) {
    case 0:
        // Row numbers and the sizing of the indicator are switched as a pair.
        if (O.Contains(cgoShowRecNo)) {
            O.Exclude(cgoShowRecNo);
            O.Exclude(cgoIndicatorSizing);
        } else {
            O.Include(cgoShowRecNo);
            O.Include(cgoIndicatorSizing);
        }
        SetOptions(O);
        UpdateIndicatorWidth();
        SetIndicatorWidth(FMinRowHeight);
        UpdateScrollBarsGeometry(false, true);
        break;
    case 1:
        // Automatic heights and sizing rows by hand exclude each other, so turning one on turns
        // the other off.
        if (O.Contains(cgoAutoRowResizing)) {
            O.Exclude(cgoAutoRowResizing);
            O.Include(cgoRowSizing);
            SetOptions(O);
            FDefaultRowHeight = IntAlign(Std, FMinRowHeight, FMaxRowHeight);
            UpdateRowHeights(true, true);
            // The old offset was measured with the old row heights, so it is dropped and worked
            // out again.
            FVerticalOffset = 0;
            RecalculateVerticalOffset();
            RecalculateHeights();
        } else {
            O.Include(cgoAutoRowResizing);
            O.Exclude(cgoRowSizing);
            SetOptions(O);
            // Heights set by hand are discarded before the automatic ones are calculated, or they
            // would stay in force.
            CustomHeight_Clear();
            RecalculateHeights();
        }
        Invalidate();
        break;
    case 2:
        if (O.Contains(cgoAutoRowResizing)) {
            O.Exclude(cgoAutoRowResizing);
            O.Include(cgoRowSizing);
            SetOptions(O);
        }
        // A minimum of -1 means that there is none. With a standard of 18, a minimum of 24 gives
        // 24 and a minimum of 10 gives 18.
        FDefaultRowHeight = FMinRowHeight != -1 && FMinRowHeight > Std ? FMinRowHeight : Std;
        UpdateRowHeights(true, true);
        // Lower or higher rows change how many fit into the window, so the buffer count is updated
        // before the offset.
        UpdateBufferCount();
        FVerticalOffset = 0;
        RecalculateVerticalOffset();
        Invalidate();
        break;
    default: break;
    }
}

// =============================================================================================
// Footer menu

void TCustomCoolDBGridImp::UpdatePopUpmenu_Footer(int colidx, bool groupfooter)
{
    FPopUp->Clear();
    // The tag carries the column to PopupClick_Footer. An index out of range leaves the menu
    // empty.
    FPopUp->SetTag(colidx);
    if (colidx < 0 || colidx >= ColCount())
        return;
    TCoolColumn *C = Col(colidx);
    FPopUp->ItemFastAddTitle(C->Title()->Caption());
    const TNotifyEvent Click = [this](TObject *S) { PopupClick_Footer(S); };
    const TFieldDataKind K = C->FieldDataKind();
    // Sum, minimum, maximum and average are offered only for number fields; counting works for any
    // column.
    const bool Numeric =
        C->Field() && (K == fdk_integer || K == fdk_float || K == fdk_currency || K == fdk_posinteger);
    const TSummaryType Cur = groupfooter ? C->GroupFooterSummaryType() : C->FooterSummaryType();
    struct TRow
    {
        const QString &Caption;
        int Img;
        TSummaryType Type;
    };
    // The order is binding: an item's tag is its place here, and PopupClick_Footer uses the same
    // number as an index into its own list of types.
    const TRow Rows[] = {{sTxtGridFooterSum, 478, cstSum}, {sTxtGridFooterMin, 481, cstMin},
        {sTxtGridFooterMax, 480, cstMax}, {sTxtGridFooterAvg, 479, cstAvg}, {sTxtGridFooterCnt, 482, cstCount},
        {sTxtGridFooterNone, 95, cstNone}};
    for (int t = 0; t < 6; ++t) {
        if (t == 5)
            FPopUp->ItemFastAddSeparator();
        // Group footers use the same numbers raised by 1000, so the maximum is 2 in the footer and
        // 1002 in a group footer.
        const int Tag = t + (groupfooter ? 1000 : 0);
        TMenuItem *I = AddItem(FPopUp, Rows[t].Caption, Rows[t].Img, Tag, Click);
        I->SetName(QStringLiteral("ftr%1").arg(Tag));
        // The last item removes the summary, so it is enabled only while one is set, and it is
        // never shown as checked.
        I->SetEnabled(t < 4 ? Numeric : t == 4 ? true : Cur != cstNone);
        I->SetChecked(Cur != cstNone && Rows[t].Type == Cur);
    }
}

void TCustomCoolDBGridImp::PopupClick_Footer(TObject *Sender)
{
    TMenuItem *Item = AsItem(Sender);
    const int c = int(FPopUp->Tag());
    if (!Item || c < 0 || c >= ColCount())
        return;
    // Tag 3 sets the average in the footer and 1003 the average in the group footer. Other tags
    // change nothing.
    static constexpr TSummaryType Types[] = {cstSum, cstMin, cstMax, cstAvg, cstCount, cstNone};
    const intptr_t Tag = Item->Tag();
    if (Tag >= 0 && Tag <= 5)
        Col(c)->SetFooterSummaryType(Types[Tag]);
    else if (Tag >= 1000 && Tag <= 1005)
        Col(c)->SetGroupFooterSummaryType(Types[Tag - 1000]);
}

// =============================================================================================
// Data menu

void TCustomCoolDBGridImp::UpdatePopUpmenu_Data(bool datacell)
{
    FPopUp->Clear();
    FPopUp->SetTag(0);
    bool Filtered = false, CaseSensitive = false;
    for (int i = 0; i < ColCount(); ++i) {
        TColumnFilter *F = Col(i)->Filter();
        Filtered = Filtered || F->GetFilterType() != cft_none;
        // One case-sensitive filter is enough to check the item. Custom filters are left out, as
        // they are when the command is carried out.
        if (Col(i)->Field() && F->GetFilterType() != cft_custom && F->GetFilterOptions().Contains(coCaseSensitive))
            CaseSensitive = true;
    }
    const bool Active = FDataLink->Active();
    // Commands on the content need records, not just an active dataset, so they are disabled for
    // an empty table.
    const bool Records = GetDataActive() && FDataLink->RecordCount() > 0;
    const bool RowsSelected = FBookmarks->Count() > 0;
    const TNotifyEvent Click = [this](TObject *S) { PopupClick_Data(S); };
    auto Add = [&](const QString &Caption, int Img, int Tag) {
        TMenuItem *I = AddItem(FPopUp, Caption, Img, Tag, Click);
        I->SetName(QStringLiteral("mfci_rlc%1").arg(Tag));
        return I;
    };
    Add(sTxtGridFitColumns, 408, 0);
    Add(sTxtGridAutoFitColumns, 413, 1)->SetChecked(FOptions.Contains(cgoAutoZoom));
    // While the data link is inactive this item and the next stay enabled, because the state that
    // would disable them is judged only with data.
    Add(sTxtGridLoadDefaultSettings, 180, 2)
        ->SetEnabled(!(FSettingsManager && FSettingsManager->SettingsIsDefault()) || !Active);
    Add(sTxtGridFiltersCancel, 399, 3)->SetEnabled(Filtered || !Active);
    Add(sTxtGridCaseSensitive, 401, 4)->SetChecked(CaseSensitive);
    FPopUp->ItemFastAddSeparator();
    Add(sTxtGridSelectAll, 417, 5)
        ->SetEnabled(Records && (FOptions.Contains(cgoMultiSelect) || FOptions.Contains(cgoCheckSelect)));
    Add(sTxtGridSelectNone, 416, 6)->SetEnabled(GetDataActive() && RowsSelected);
    // Copying works on the selected rows, or else on the current one, provided it is a data row
    // and not a group's title row.
    const bool CanCopy = (Records && GetActiveRowType() == rtDataRow) || RowsSelected;
    Add(sTxtGridCopyAsCSV, 472, 7)->SetEnabled(CanCopy);
    Add(sTxtGridCopyAsExcel, 470, 8)->SetEnabled(CanCopy);
    TMenuItem *I = Add(sTxtGridCopyCell, 471, 9);
    I->SetEnabled(Records);
    I->SetVisible(datacell);

    // Filtering by the cell: the current column has a field and its value is a catalog item.
    bool Cell = false;
    TCoolColumn *Cur = FSelectedColumn >= 0 && FSelectedColumn < ColCount() ? Col(FSelectedColumn) : nullptr;
    if (Cur && Cur->Field()) {
        Cell = true;
        // A catalog column can be filtered by its cell only if the value is found in the catalog;
        // an unknown value has no item to filter by.
        if ((Cur->ColumnDataType() == cdtCatalog || Cur->ColumnDataType() == cdtCatalogImg) && Cur->Catalog())
            Cell = Cur->Catalog()->LocateItemByDBValue(Cur->Field()->AsString(), Cur->Field()->IsNull()) != nullptr;
    }
    I = Add(sTxtGridFilterFromCell, 473, 10);
    I->SetVisible(datacell && Cell);
    // Cell stands first because it is true only when Cur exists, which protects the later uses of
    // Cur.
    I->SetEnabled(Cell && Records && FOptions.Contains(cgoFilters) && !Cur->Filter()->Options().Contains(cfo_ReadOnly) &&
                  Cur->isFilterVisible() && !Cur->DataLink());
    FPopUp->ItemFastAddSeparator();
    I = Add(sTxtGridShowState, 400, 11);
    I->SetChecked(FOptions.Contains(cgoStatusBar));
    I->SetEnabled(FStatusBarWidth > 0);
    I = Add(sTxtGridShowFooter, 405, 12);
    I->SetVisible(FGVer == 1);
    I->SetChecked(FOptions2.Contains(cgoShowFooter));
    const bool Groups = !FGroupItems.empty();
    I = Add(sTxtGridShowGroupFooter, 405, 13);
    I->SetVisible(datacell && Groups && FGrpDir != gdExpandUp);
    I->SetChecked(FOptions2.Contains(cgoShowGroupFooter));
    // Expanding and collapsing everything needs groups; the pair for a single group needs the
    // active row to be a title row as well.
    const bool Tree = datacell && FGVer == 1 && Groups;
    const bool TitleRow = Tree && GetActiveRowType() == rtTitleRow;
    Add(sTxtGridExpandAll, 16, 14)->SetVisible(Tree);
    Add(sTxtGridColapseAll, 15, 15)->SetVisible(Tree);
    Add(sTxtGridExpand, 16, 16)->SetVisible(TitleRow);
    Add(sTxtGridColapse, 15, 17)->SetVisible(TitleRow);
}

void TCustomCoolDBGridImp::PopupClick_Data(TObject *Sender)
{
    TMenuItem *Item = AsItem(Sender);
    if (!Item)
        return;
    TCoolGridOptions O = FOptions;
    switch (Item->Tag()) {
    case 0: Zoom(true); break;
    case 1:
        // Zoom runs only when the option is switched on. Switching it off leaves the present
        // widths as they are.
        if (FOptions.Contains(cgoAutoZoom))
            FOptions.Exclude(cgoAutoZoom);
        else {
            FOptions.Include(cgoAutoZoom);
            Zoom(true);
        }
        break;
    case 2:
        if (FSettingsManager)
            FSettingsManager->ClearActualToDefault();
        FColumns->UpdateLastVisible();
        break;
    case 3: Filter_ClearFilters(true); break;
    case 4: {
        // If any filter is case-sensitive they all become insensitive, otherwise they all become
        // sensitive. A mixed state is therefore levelled to insensitive by the first use. Custom
        // filters keep their setting.
        bool Sensitive = false;
        for (int i = 0; i < ColCount(); ++i) {
            TColumnFilter *F = Col(i)->Filter();
            if (Col(i)->Field() && F->GetFilterType() != cft_custom && F->GetFilterOptions().Contains(coCaseSensitive))
                Sensitive = true;
        }
        for (int i = 0; i < ColCount(); ++i) {
            TColumnFilter *F = Col(i)->Filter();
            if (F->GetFilterType() == cft_custom)
                continue;
            TColumnFilterConditionOptions Opts = F->GetFilterOptions();
            if (Sensitive)
                Opts.Exclude(coCaseSensitive);
            else
                Opts.Include(coCaseSensitive);
            F->SetFilterOptions(Opts);
        }
        break;
    }
    case 5: Select_SelectAll(); break;
    case 6: Select_UnSelectAll(); break;
    case 7: InternalCopy(cfCSV, true); break;
    case 8: InternalCopy(cfExcel, true); break;
    case 9: Select_CopyCellToClipBoard(); break;
    case 10: {
        TCoolColumn *C = FSelectedColumn >= 0 && FSelectedColumn < ColCount() ? Col(FSelectedColumn) : nullptr;
        // The column is looked up and tested again, because the command acts on the column that is
        // current at the click.
        if (C && C->Field() && !C->Filter()->Options().Contains(cfo_ReadOnly) && C->isFilterVisible()) {
            C->Filter()->SetFilterByField();
            Filter_Apply_Check();
        }
        break;
    }
    case 11:
        if (O.Contains(cgoStatusBar))
            O.Exclude(cgoStatusBar);
        else
            O.Include(cgoStatusBar);
        SetOptions(O);
        break;
    case 12:
    case 13: {
        TCoolGridOptions2 O2 = FOptions2;
        // Both footer commands flip one bit of a copy, which SetOptions2 then applies.
        const TCoolGridOption2 Bit = Item->Tag() == 12 ? cgoShowFooter : cgoShowGroupFooter;
        if (O2.Contains(Bit))
            O2.Exclude(Bit);
        else
            O2.Include(Bit);
        SetOptions2(O2);
        break;
    }
    case 14: ExpandAll(); break;
    case 15: CollapseAll(); break;
    case 16: ExpandRow(false); break;
    case 17: CollapseRow(false); break;
    default: break;
    }
}

// =============================================================================================
// Column-visibility menu

namespace {

// The caption of a column in the visibility menu: its image, and its filter when one is set.
QString VisibleMenuText(TCoolColumn *C)
{
    // Icons and colours are written as markup into the caption. The column's image goes in front,
    // so it is added before the filter's bold and colour wrap the whole text.
    QString T = C->Title()->Caption();
    if (C->Title()->ImageIndex() >= 0)
        T = QStringLiteral("<ico src=\"idx:%1\"> ").arg(C->Title()->ImageIndex()) + T;
    if (C->GetFilterIsSet()) {
        TColumnFilter *F = C->Filter();
        T = QStringLiteral("<b><font color=\"#006633\">") + T + QStringLiteral(" </font></b><ico src=\"idx:371\"> ");
        // A negative image index means that the filter type has no icon; its name is shown all the
        // same.
        const int Img = FilterType2ImageIndex(F->GetFilterType());
        if (Img >= 0)
            T += QStringLiteral(" <ico src=\"idx:%1\"> ").arg(Img);
        T += F->GetFilterNameToDisplay();
    }
    return T;
}

} // namespace

void TCustomCoolDBGridImp::UpdatePopUpmenu_Visible(const TPoint &PopupPoint)
{
    FPopUp->Clear();
    FPopUp->SetTag(0);
    const TNotifyEvent Click = [this](TObject *S) { PopupClick_Visible(S); };
    // The rectangle is made far larger than any screen, and the positioning call trims it. The
    // height that remains is the room for one column of the menu.
    TRect Area(PopupPoint.X, PopupPoint.Y, 1000000, 1000000);
    MUpdatePositionForWindow(true, Area);
    const int Space = Area.Height();
    // Left is the height still free in the current menu column. It starts at 0 with InColumn at 1,
    // so the first item at once opens a column with its title.
    int Left = 0, InColumn = 1;
    int PrevLeaf = -1;
    for (int i = 0; i < ColCount(); ++i) {
        if (!IsLeaf(i))
            continue;
        TCoolColumn *C = Col(i);
        TMenuItem *Item = FPopUp->ItemFastAdd(VisibleMenuText(C), -1);
        Item->SetTag(i);
        Item->OnClick = Click;
        Item->SetHint(C->Hint());
        DrawVisibleMenuBitmap(Item, i);
        const int H = FPopUp->GetItemHeight(Item);
        // With 30 pixels left, an item of 22 still fits and leaves 8; the next one does not fit
        // and starts a new column. The title's own height is taken off the room too.
        if (Left < H && InColumn > 0) {
            Left = Space;
            TMenuItem *T = FPopUp->ItemFastInsertTitle(FPopUp->Items()->IndexOf(Item), sTxtGridColumns + QStringLiteral(" <ico src=\"idx:2\">"));
            if (i > 0)
                T->SetBreak(mbBarBreak);
            Left -= FPopUp->GetItemHeight(T);
            InColumn = 0;
        }
        Left -= H;
        ++InColumn;
        // The parents of the group above its first leaf, outermost first.
        TMenuItem *Below = Item;
        // Each parent is inserted above the one found before it, which puts the outermost on top.
        // The climb stops where the previous leaf has the same parent, so of two leaves under one
        // parent only the first brings the parent's line.
        for (TCoolColumn *c = C; c && c->GetParentColumn(); c = c->GetParentColumn()) {
            if (PrevLeaf >= 0 && Col(PrevLeaf)->ParentColumnUID() == c->ParentColumnUID())
                break;
            TCoolColumn *P = c->GetParentColumn();
            TMenuItem *PI = FPopUp->ItemFastInsert(FPopUp->Items()->IndexOf(Below),
                QStringLiteral("<b><font color=\"#000099\">") + VisibleMenuText(P), -1);
            // A parent's line carries its own column index, by which PopupClick_Visible recognises
            // a group.
            PI->SetTag(P->Index());
            PI->OnClick = Click;
            PI->SetHint(P->Hint());
            DrawVisibleMenuBitmap(PI, P->Index());
            Left -= FPopUp->GetItemHeight(PI);
            ++InColumn;
            Below = PI;
        }
        PrevLeaf = i;
    }
}

void TCustomCoolDBGridImp::DrawVisibleMenuBitmap(TMenuItem *Item, int colidx)
{
    const int s = GetDPIpix(16);
    int Depth = 0;
    bool Sorted = false;
    // Depth and the sort slot are taken over all columns, so every picture gets the same width and
    // the captions line up.
    for (int i = 0; i < ColCount(); ++i) {
        if (IsLeaf(i))
            Depth = std::max(Depth, GetParentsCount(i));
        Sorted = Sorted || (Col(i)->EnableSort() && Col(i)->SortType() != csrtNo);
    }
    // With 16-pixel icons, a sort anywhere and a depth of 2, the width is 16 + 16 + 32 = 64.
    const int W = s + (Sorted ? s : 0) + s * Depth;
    const int H = std::max(FPopUp->ItemHeight(), s);
    TBitmap *B = Item->Bitmap();
    B->SetSize(W, H);
    TCanvas *Cv = B->Canvas();
    Cv->Brush()->SetColor(TColor(0xFEFAE5));
    Cv->FillRect(TRect(0, 0, W, H));
    const int Anc = GetParentsCount(colidx);
    bool Vis = Col(colidx)->Visible(), Remembered = false;
    // A group has no state of its own here: it counts as visible if any of its leaves is, and as
    // remembered if any leaf is marked so.
    if (!IsLeaf(colidx)) {
        Vis = false;
        for (int i = 0; i < ColCount(); ++i)
            if (IsLeaf(i) && IsColumnEqParent(i, colidx)) {
                Vis = Vis || Col(i)->Visible();
                Remembered = Remembered || Col(i)->LastVisible();
            }
    } else
        Remembered = Col(colidx)->LastVisible();
    // The three pictures stand for visible, hidden but remembered, and hidden. Visible wins over
    // remembered.
    const int Img = Vis ? 466 : Remembered ? 469 : 465;
    if (TZpImageList *Il = ImageList16())
        Il->DrawBetter(Cv, s * Anc + 2, (H - s) / 2, Img, true, false, false);
    if (Col(colidx)->SortType() != csrtNo)
        DrawSortFlags(Cv, TRect(0, 0, W, H), colidx, 1);
    // Dotted tree lines from the item to its ancestors.
    Cv->Pen()->SetColor(TColor(0x404040));
    int Next = -1;
    for (int i = colidx + 1; i < ColCount(); ++i)
        if (IsLeaf(i)) {
            Next = i;
            break;
        }
    TCoolColumn *c = Col(colidx);
    for (int L = Anc - 1; L >= 0 && c; --L, c = c->GetParentColumn()) {
        const int x = s * L + s / 2;
        // The line at a level ends here if the next leaf has a different parent, or if there is no
        // next leaf.
        const bool Last = Next < 0 || Col(Next)->ParentColumnUID() != c->ParentColumnUID();
        auto Dots = [&](int x0, int y0, int x1, int y1) {
            // Every second pixel is set, and only the direction that has a length advances. For a
            // single point neither would, so the break inside ends the loop.
            for (int x2 = x0, y2 = y0; x2 <= x1 && y2 <= y1; x2 += (x1 > x0 ? 2 : 0), y2 += (y1 > y0 ? 2 : 0)) {
                Cv->SetPixels(x2, y2, TColor(0x404040));
                if (x1 == x0 && y1 == y0)
                    break;
            }
        };
        // A line that goes on runs the full height, with a branch only at the innermost level. A
        // line that ends stops at half height in a corner, and outer levels that have ended draw
        // nothing.
        if (!Last) {
            Dots(x, 0, x, H - 1);
            if (L == Anc - 1)
                Dots(x, H / 2, s * L + s, H / 2);
        } else if (L == Anc - 1) {
            Dots(x, 0, x, H / 2);
            Dots(x, H / 2, s * L + s, H / 2);
        }
    }
}

void TCustomCoolDBGridImp::PopupClick_Visible(TObject *Sender)
{
    auto *Item = dynamic_cast<TComponent *>(Sender);
    if (!Item)
        return;
    // A negative tag becomes a number up to 65535 and is normally caught by the range test below.
    const int idx = int(Item->Tag() & 0xFFFF);
    if (idx >= ColCount())
        return;
    TCoolColumn *C = Col(idx);
    if (!IsLeaf(idx)) {
        std::vector<int> Leaves;
        bool OtherVisible = false, AnyVisible = false, AnyRemembered = false;
        for (int i = 0; i < ColCount(); ++i) {
            if (!IsLeaf(i))
                continue;
            if (IsColumnEqParent(i, idx)) {
                Leaves.push_back(i);
                AnyVisible = AnyVisible || Col(i)->Visible();
                AnyRemembered = AnyRemembered || Col(i)->LastVisible();
            } else
                OtherVisible = OtherVisible || Col(i)->Visible();
        }
        // A group can be hidden only while something outside it is visible, so the grid never
        // loses its last column this way. A hidden group with remembered leaves can be brought
        // back even when nothing else is visible.
        if (OtherVisible || (!AnyVisible && AnyRemembered)) {
            // Hiding marks the leaves that were visible. With the first and third of three
            // visible, the next click brings back just those two. If none is remembered, all of
            // them are shown.
            if (AnyVisible)
                for (int i : Leaves) {
                    if (Col(i)->Visible())
                        Col(i)->SetLastVisible(true);
                    Col(i)->SetVisible(false);
                }
            else if (AnyRemembered)
                for (int i : Leaves)
                    Col(i)->SetVisible(Col(i)->LastVisible());
            else
                for (int i : Leaves)
                    Col(i)->SetVisible(true);
        }
    } else {
        bool Other = false;
        for (int i = 0; i < ColCount() && !Other; ++i)
            Other = i != idx && IsLeaf(i) && Col(i)->Visible();
        // A single column is toggled only while another leaf is visible, so the last one cannot be
        // hidden.
        if (Other) {
            C->SetVisible(!C->Visible());
            FColumns->UpdateLastVisible();
            if (C->Visible())
                MakeColumnVisible(idx, false, true);
        }
    }
    // The menu is built anew to show the new states. That clears the items, so Item must not be
    // used from here on.
    UpdatePopUpmenu_Visible(FPopUp->LastPopupPos());
    ColumnsWidthChanged(true);
    BleskUpdate();
    // Selected rows store column ranges. In row-select mode these are rebuilt to span all columns
    // after the change.
    if (FOptions.Contains(cgoRowSelect) && FBookmarks->Count() > 0) {
        FBookmarks->ClearSelCols();
        Select_SetSelColsRangeCheck(0, ColCount() - 1, true);
    }
    // The menu opens again at its old place so that several columns can be switched in a row, but
    // only if the grid has a window and is visible.
    if (HandleAllocated() && Visible())
        FPopUp->PopupOnLastPosition();
}

// =============================================================================================
// Sort, groups and applying filters

void TCustomCoolDBGridImp::Filter_ClearFilters(bool refresh)
{
    for (int i = 0; i < ColCount(); ++i)
        Col(i)->Filter()->SetFilterType(cft_none);
    // Without refresh only the settings change, and applying them is left to the caller.
    if (refresh)
        Filter_Apply_Check();
}

void TCustomCoolDBGridImp::Sort_ClearFlags()
{
    // Only the flags are cleared; the caller has to apply the change and repaint.
    for (int i = 0; i < ColCount(); ++i) {
        Col(i)->SetSortType(csrtNo);
        Col(i)->SetSortPriority(0);
    }
}

void TCustomCoolDBGridImp::DeleteSort(int colidx)
{
    if (colidx < 0 || colidx >= ColCount())
        return;
    TCoolColumn *C = Col(colidx);
    // The priority is saved before it is reset, because the loop below closes the gap it leaves.
    // Removing 1 from priorities 0, 1 and 2 leaves 0 and 1.
    const int p = C->SortPriority();
    C->SetSortType(csrtNo);
    C->SetSortPriority(0);
    for (int i = 0; i < ColCount(); ++i)
        if (Col(i)->EnableSort() && Col(i)->SortPriority() > p)
            Col(i)->SetSortPriority(Col(i)->SortPriority() - 1);
}

void TCustomCoolDBGridImp::VisibleChildColumns(int colidx, int parentidx, bool visible)
{
    FColumns->BeginUpdate();
    TryFinally(
        [&] {
            // The walk back finds the first member that the chain reaches, so that the walk
            // forward covers the whole chain whichever member was given.
            int i = colidx;
            for (int p = PrevColumnEqParent(i, parentidx, true); p >= 0; p = PrevColumnEqParent(p, parentidx, true))
                i = p;
            // If the start is not a visible member of the group, the chain cannot be used and all
            // leaves are searched for members instead.
            if (i >= 0 && IsColumnEqParent(i, parentidx) && Col(i)->Visible()) {
                for (; i >= 0; i = NextColumnEqParent(i, parentidx, true))
                    Col(i)->SetVisible(visible);
            } else
                for (int j = 0; j < ColCount(); ++j)
                    if (IsLeaf(j) && IsColumnEqParent(j, parentidx))
                        Col(j)->SetVisible(visible);
        },
        [&] {
            FColumns->EndUpdate();
            Invalidate();
        });
}

void TCustomCoolDBGridImp::Filter_Apply_Check()
{
    // The event is raised only if filtering is possible at all, and its handler can stop the
    // filtering by clearing Enable.
    if (!iCanDoFilterApply())
        return;
    bool Enable = true;
    if (BeforeFilterApply)
        BeforeFilterApply(this, Enable);
    if (Enable)
        Filter_Apply();
}

void TCustomCoolDBGridImp::Filter_Apply()
{
    DataSetReactive();
    // While painting is suspended no repaint is requested here.
    if (FEnPaint == 0)
        Invalidate();
}

void TCustomCoolDBGridImp::Filter_ShowCustomFilter(TCoolColumn *Column)
{
    // The dialog needs a column and a grid that can take the focus, so a call without either is an
    // error and not silently ignored.
    if (!Column || !CanFocus())
        throw EGridException(QStringLiteral("Internal error 201207161008 !"));
    FilterBox_Hide(false);
    // The dialog takes the corner in the grid's client coordinates and puts it on the screen itself.
    auto *Dlg = new TDialogCustomFilter(Column, FVisibleRect.Left, FVisibleRect.Top,
        QString(sTxtGridCustomFilterForColumn).replace(QStringLiteral("%s"), Column->Title()->Caption()));
    FGridStatus = cgsCustomFilter;
    // Execute returns when the dialog is closed. The status is set back and the dialog deleted
    // even if it throws, since otherwise the grid would stay in its custom-filter state.
    TryFinally([&] { Dlg->Execute(); },
        [&] {
            FGridStatus = cgsNormal;
            delete Dlg;
        });
}

void TCustomCoolDBGridImp::FilterRepaint()
{
    if (!FFilterVisible)
        return;
    // Only the filter row is repainted: with a title of 24 and a filter row of 20, that is the
    // strip from 24 to 44.
    InvalRect(TRect(FVisibleRect.Left, FTitleHeight, FVisibleRect.Right, FTitleHeight + FFilterHeight));
}

void TCustomCoolDBGridImp::BleskUpdate()
{
    // The area is the corner left of the data, as high as the title, plus the filter row when it
    // is shown.
    InvalRect(TRect(0, 0, FVisibleRect.Left, FTitleHeight + (FFilterVisible ? FFilterHeight : 0)));
}
