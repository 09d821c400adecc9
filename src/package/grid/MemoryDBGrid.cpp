// The memory grid: loading and shaping the copy, column and group footers, writing edits back to
// the source by key, and the heights of group rows.
#include "package/grid/MemoryDBGrid.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetTypes.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/Utils.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <memory>

namespace {

// The pointer form of dynamic_cast gives null on a mismatch rather than throwing, so this works
// inside a catch block. A platform Exception yields its Message as it stands; for other exceptions
// the bytes of what() are decoded as UTF-8.
QString ExceptionText(const std::exception &E)
{
    if (const auto *Z = dynamic_cast<const Exception *>(&E))
        return Z->Message;
    return QString::fromUtf8(E.what());
}

} // namespace

// =============================================================================================
// Life cycle

TMemoryDBGrid::TMemoryDBGrid(TComponent *AOwner) : TZpGridDataSetCustom(AOwner)
{
    InitInternalDataSet();
    SetTranslateType(trAll);
    FGVer = 1;
    FExtDataSource = std::make_unique<TZpDataSource>(nullptr);
}

TMemoryDBGrid::~TMemoryDBGrid()
{
    // The group lists hold raw pointers to fields of the copy, so they are emptied before
    // ReleaseInternalDataSet lets the copy go.
    FGroupCols.clear();
    FGroupItems.clear();
    FGroupFooterColIdx.clear();
    // The source dataset is only unlinked here, not deleted; the grid owns the TZpDataSource but
    // not what it points to.
    FExtDataSource->SetDataSet(nullptr);
    FExtDataSource.reset();
    ReleaseInternalDataSet();
}

// FCopy is a typed alias of the dataset returned here. The two hooks set now stay for the copy's
// whole life, because InitFilter has to run during a load, when the handlers of
// InstallCopyHandlers are taken off.
TZpDataSet *TMemoryDBGrid::CreateDataset()
{
    auto *M = new TMemoryDS(nullptr);
    M->AfterDataLoadFromDataSet = [this](TZpDataSet *D) { InitFilter(D); };
    M->AfterPostInsertedRow = [this](TZpDataSet *D) { AfterPostInsertedRow(D); };
    FCopy = M;
    return M;
}

void TMemoryDBGrid::DestroyDataSet(TZpDataSet *DataSet)
{
    if (!DataSet)
        return;
    DataSet->Close();
    // Clearing the alias before the delete lets the methods that test FCopy see a missing copy
    // instead of a dangling pointer.
    if (DataSet == FCopy)
        FCopy = nullptr;
    delete DataSet;
}

// Null means there is no internal dataset yet; a dataset of another class raises EInvalidCast, so
// a caller need only check for null.
TMemoryDS *TMemoryDBGrid::iGetInternalDataSet()
{
    TZpDataSet *D = GetInternalDataSet();
    if (!D)
        return nullptr;
    auto *M = dynamic_cast<TMemoryDS *>(D);
    if (!M)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return M;
}

// =============================================================================================
// Opening, closing and reloading

bool TMemoryDBGrid::GetActive()
{
    return FCopy && FCopy->Active();
}

TZpDataSet *TMemoryDBGrid::GetSourceDataSet() const
{
    return FExtDataSource ? FExtDataSource->DataSet() : nullptr;
}

void TMemoryDBGrid::SetSourceDataSet(TZpDataSet *Value)
{
    if (Value == GetSourceDataSet())
        return;
    // The grid is closed while the old source is still linked, and it is not reopened here: after
    // a change of source the caller has to open it again.
    Close();
    FExtDataSource->SetDataSet(Value);
}

void TMemoryDBGrid::SetGroupFieldNames(const QString &Value)
{
    if (Value == FGroupFieldNames)
        return;
    FGroupFieldNames = Value;
    // The names are parsed by InitFilter during a load, so an open grid must reload to show the
    // new grouping, while a closed one picks it up at its next opening.
    if (GetActive())
        DataSetReactive();
}

void TMemoryDBGrid::RemoveCopyHandlers()
{
    FCopy->AfterPost = nullptr;
    FCopy->AfterEdit = nullptr;
    FCopy->BeforePost = nullptr;
    FCopy->BeforeInsert = nullptr;
    FCopy->AfterInsert = nullptr;
    FCopy->BeforeDelete = nullptr;
}

void TMemoryDBGrid::InstallCopyHandlers()
{
    // The lambdas look up the owner's event each time they fire, so the owner may assign or clear
    // it after the grid was opened.
    FCopy->AfterEdit = [this](TZpDataSet *D) {
        if (Internaldataset_AfterEdit)
            Internaldataset_AfterEdit(D);
    };
    FCopy->AfterPost = [this](TZpDataSet *D) { CopyAfterPost(D); };
    FCopy->BeforePost = [this](TZpDataSet *D) {
        if (Internaldataset_BeforePost)
            Internaldataset_BeforePost(D);
    };
    FCopy->AfterInsert = [this](TZpDataSet *D) { CopyAfterInsert(D); };
    FCopy->BeforeDelete = [this](TZpDataSet *D) { CopyBeforeDelete(D); };
}

// Needs both a source and a copy. The handlers come off first, otherwise rows being loaded could
// be taken for user edits and written back to the source. They are still off on return, so each
// caller must follow with InstallCopyHandlers.
void TMemoryDBGrid::LoadCopy()
{
    TZpDataSet *Src = GetSourceDataSet();
    RemoveCopyHandlers();
    Src->First();
    FCopy->LoadFromDataSet(Src, Src->RecordCount(), lmFilterCopy);
    UpdateBufferCount();
}

void TMemoryDBGrid::SetActive(bool Value)
{
    TZpDataSet *Src = GetSourceDataSet();
    // Without a source or a copy the call does nothing and reports nothing, for opening and
    // closing alike.
    if (!Src || !FCopy)
        return;
    if (!Value) {
        // Footer texts are cleared only when the columns come from the dataset; columns set up by
        // hand keep theirs while the grid is closed.
        if (CreateColFromDataset())
            for (int i = 0; i < Columns()->Count(); ++i)
                Columns()->GetColumn(i)->ClearFooters(false);
        FCopy->Close();
        return;
    }
    try {
        // The source is opened on demand, but the closing branch above closes only the copy, so
        // the source stays open afterwards.
        if (!Src->Active())
            Src->Open();
        SetFilterChanged(false);
        // The filter has to be in place before LoadCopy, which loads in lmFilterCopy mode.
        FCopy->SetFilterString(SQLWhereFilter());
        LoadCopy();
        if (OnChangeActiveRow)
            DoChangeActiveRow(true);
        InstallCopyHandlers();
        // A non-zero counter means that an outer operation such as ReOpen is under way and will
        // see to the footers itself, so they are not calculated twice.
        if (FRecalculateGroupsFlag == 0) {
            bool Footer = false, GroupFooter = false;
            for (int i = 0; i < Columns()->Count(); ++i) {
                Footer = Footer || Columns()->GetColumn(i)->FooterSummaryType() != cstNone;
                GroupFooter = GroupFooter || Columns()->GetColumn(i)->GroupFooterSummaryType() != cstNone;
            }
            // One call with -1 recalculates the footers of all columns that have a summary, so the
            // loop above only needs to learn whether there is one.
            if (Footer)
                FooterTypeChanged(-1);
            if (GroupFooter)
                GroupFooterTypeChanged(-1);
        }
    } catch (const std::exception &E) {
        // The grid stays closed; the owner hears why instead of a silent empty grid.
        try {
            // A second failure while closing is swallowed, so that the event below still carries
            // the first error, the one that explains why the opening failed.
            FCopy->Close();
        } catch (const std::exception &) {
        }
        SendGridEvent(cGridEventOpenFailed, ExceptionText(E));
    }
}

// Closes and opens the grid again with scrolling held and the footer work postponed. When
// createColumns is false, creating columns from the dataset is switched off for the duration, so
// the existing columns survive, and the saved setting is put back at the end.
void TMemoryDBGrid::ReOpen(bool createColumns)
{
    const bool Saved = CreateColFromDataset();
    DisableScroll();
    ++FRecalculateGroupsFlag;
    if (!createColumns && Saved)
        SetCreateColumnsFromDataset(false);
    TryFinally(
        [&] {
            if (DoubleRefreshNeeded()) {
                SetActive(false);
                SetActive(true);
            }
            SetActive(false);
            SetActive(true);
            // The footers are left out only when the columns were just created anew, that is when
            // both createColumns and Saved are true. With createColumns false they are
            // recalculated whatever Saved was, since SetActive skipped them because of the raised
            // counter.
            if (!(createColumns && Saved)) {
                FooterTypeChanged(-1);
                GroupFooterTypeChanged(-1);
            }
        },
        [&] {
            // This part also runs when the reopening throws, so the scroll lock, the column
            // setting and the counter return to their earlier state.
            UpdateBufferCount();
            RecalculateHeights();
            EnableScroll(true, false);
            SetCreateColumnsFromDataset(Saved);
            --FRecalculateGroupsFlag;
        });
}

bool TMemoryDBGrid::IsDataSetOK(TZpDataSet *)
{
    // A missing source is reported by an exception naming the grid; the function has no path that
    // returns false.
    if (!GetSourceDataSet())
        throw Exception(Name() + QStringLiteral(": SourceDataSet not assigned"));
    return true;
}

void TMemoryDBGrid::PrepareDataSetBeforeQuery(TZpDataSet *)
{
    // Paired with the decrement in PrepareDataSetAfterQuery. It is a counter and not a flag, so
    // such brackets can nest, for instance inside ReOpen.
    ++FRecalculateGroupsFlag;
}

void TMemoryDBGrid::PrepareDataSetAfterQuery(TZpDataSet *)
{
    --FRecalculateGroupsFlag;
}

void TMemoryDBGrid::ModifyDataSetQuery(TZpDataSet *)
{
    // The same order as in SetActive: filter, load, handlers, footers. The source is neither
    // opened nor checked here, so it must already be assigned and active.
    FCopy->SetFilterString(SQLWhereFilter());
    LoadCopy();
    InstallCopyHandlers();
    FooterTypeChanged(-1);
    GroupFooterTypeChanged(-1);
    if (OnChangeActiveRow)
        DoChangeActiveRow(true);
}

void TMemoryDBGrid::DataSetReactive()
{
    if (!GetActive()) {
        // A closed grid has nothing to reload. The pending mark can be dropped because SetActive
        // reads the current filter anew when it opens the copy.
        SetFilterChanged(false);
        return;
    }
    TZpGridDataSetCustom::DataSetReactive();
}

bool TMemoryDBGrid::iCanDoFilterApply()
{
    TZpDataSet *Src = GetSourceDataSet();
    return Src && Src->Active();
}

// =============================================================================================
// Shaping the loaded copy

void TMemoryDBGrid::InitFilter(TZpDataSet *)
{
    // Runs through the AfterDataLoadFromDataSet hook once the rows are in the copy. Sorting comes
    // first, then the tree or the groups are built on the sorted rows, and filtering is switched
    // on at the very end.
    TMemoryDS *M = FCopy;
    M->DisableControls();
    TryFinally(
        [&] {
            const QString Order = SQLOrderFilter();
            if (!Order.isEmpty())
                M->SortOnFields(Order, true);
            // The lists are rebuilt from the names on each load, so they refer to the fields the
            // copy has now. A name without a field in the copy is skipped, and both lists grow
            // together, so equal indexes belong to the same group.
            FGroupItems.clear();
            FGroupCols.clear();
            int Pos = 1;
            // Pos counts from 1 and ExtractFieldName moves it past the name and its separator. For
            // "A;B" it goes from 1 to 3 after A and to 4 after B, which is beyond the length of 3
            // and ends the loop.
            while (Pos <= FGroupFieldNames.size()) {
                const QString Name = ExtractFieldName(FGroupFieldNames, Pos);
                if (TZpField *F = M->FindField(Name)) {
                    FGroupItems.push_back(F);
                    FGroupCols.push_back(Columns()->GetColumnByFieldName(Name));
                }
            }
            if (M->RecordCount() > 0) {
                TZpField *Parent = FParentFieldName.isEmpty() ? nullptr : M->FindField(FParentFieldName);
                TZpField *Key = FSourceKeyFieldName.isEmpty() ? nullptr : M->FindField(FSourceKeyFieldName);
                // A tree takes precedence over groups, but only if both the parent and the key
                // field exist in the copy; with one of them missing, the group fields are used
                // instead.
                if (Parent && Key) {
                    M->CreateTree(Key, Parent);
                    Key->SetRequired(true);
                } else if (!FGroupItems.empty()) {
                    std::vector<TZpField *> Fields;
                    // FGroupItems is typed as TObject, yet only TZpField pointers are put into it
                    // above, which is what makes this static_cast valid.
                    for (TObject *O : FGroupItems)
                        Fields.push_back(static_cast<TZpField *>(O));
                    if (FGrpDir == gdExpandUp)
                        M->CreateGroupsRev(Fields);
                    else
                        M->CreateGroups(Fields, FOptions2.Contains(cgoShowGroupFooter));
                    // A row's place depends on its group values, so editing them would leave it
                    // under the wrong title. CopyAfterInsert lifts the lock briefly to fill in a
                    // new row.
                    for (TZpField *F : Fields)
                        F->SetReadOnly(true);
                    if (Key)
                        Key->SetRequired(true);
                }
            }
        },
        [&] {
            M->EnableControls();
            M->SetFiltered(true);
        });
}

// Makes the sort marks of the columns agree with the grouping: group columns come first in
// ascending order, and the others follow in the order they had. Without groups and without a
// parent field there is nothing to adjust.
void TMemoryDBGrid::InitSortFlags()
{
    if (FGroupItems.empty() && FParentFieldName.isEmpty())
        return;
    auto GroupPos = [this](TCoolColumn *C) {
        TZpField *F = C->Field();
        for (size_t i = 0; F && i < FGroupItems.size(); ++i)
            if (FGroupItems[i] == F)
                return int(i);
        return -1;
    };
    // User sorting on group and parent columns is removed first, before the priorities are
    // assigned anew below.
    for (int i = 0; i < Columns()->Count(); ++i) {
        TCoolColumn *C = Columns()->GetColumn(i);
        if (GroupPos(C) >= 0 || C->FieldName() == FParentFieldName)
            DeleteSort(i);
    }
    const int n = int(FGroupItems.size());
    for (int i = 0; i < Columns()->Count(); ++i) {
        TCoolColumn *C = Columns()->GetColumn(i);
        int p = GroupPos(C);
        if (!FParentFieldName.isEmpty() && p == -1 && C->FieldName().compare(FParentFieldName, Qt::CaseInsensitive) == 0)
            p = 0;
        // Other columns move up by the number of group fields. With two groups these take
        // priorities 0 and 1, and a column that had priority 1 gets 3. In a tree without groups
        // the shift is 0 and the parent column takes priority 0.
        if (p == -1)
            C->SetSortPriority(n + C->SortPriority());
        else {
            C->SetSortType(csrtAsc);
            C->SetSortPriority(p);
        }
    }
    Invalidate();
}

// =============================================================================================
// Rows of the copy

PSysData TMemoryDBGrid::RowSysData(int rowidx)
{
    if (!FCopy || !FCopy->Active() || !DataLink())
        return nullptr;
    // rowidx counts from the first row in view, so the link's offset is added: row 3 with
    // FirstRecord 10 is index 13 of the copy.
    return FCopy->GetIdxSysData(rowidx + DataLink()->FirstRecord());
}

int TMemoryDBGrid::GetRecordCount()
{
    // Counts the rows that pass the filter, not all loaded ones as RecordCount would.
    return FCopy && FCopy->Active() ? FCopy->FilteredRecordCount() : 0;
}

namespace {

TRowDrawType KindOf(PSysData SD)
{
    // A row without system data, which includes the case of a closed copy, is treated as an
    // ordinary data row, so callers need no null check.
    if (!SD)
        return rtDataRow;
    switch (SD->RowType) {
    case sdrtTitle: return rtTitleRow;
    case sdrtFooter: return rtGroupFooterRow;
    default: return rtDataRow;
    }
}

} // namespace

TRowDrawType TMemoryDBGrid::GetRowType(int rowidx)
{
    return KindOf(RowSysData(rowidx));
}

TRowDrawType TMemoryDBGrid::GetActiveRowType()
{
    return KindOf(FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr);
}

int TMemoryDBGrid::GetActiveRowLevel()
{
    PSysData SD = FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr;
    return SD ? SD->Level : -1;
}

bool TMemoryDBGrid::CurrentRowHasChildren()
{
    if (!FCopy || !FCopy->Active())
        return false;
    const int Pos = FCopy->RecordPos();
    // The position is checked against both ends before use, since it may lie outside the records,
    // for instance when the copy is empty.
    PSysData SD = Pos >= 0 && Pos < FCopy->RecordCount() ? FCopy->Records(Pos)->GetPSysData() : nullptr;
    return SD && (SD->Flags & sdfDrawPlusMinus);
}

void TMemoryDBGrid::DoAppendRecord()
{
    // In a grouped grid the request is dropped silently; only an ungrouped one passes it on to the
    // base class.
    if (FGroupItems.empty())
        TZpGridDataSetCustom::DoAppendRecord();
}

// =============================================================================================
// Footers

void TMemoryDBGrid::FooterTypeChanged(int colidx)
{
    // A column without a summary needs no calculation, so only the base class is told. With any
    // other index, -1 included, the footers of all columns are recalculated in one pass.
    if (colidx >= 0 && colidx < Columns()->Count() && Columns()->GetColumn(colidx)->FooterSummaryType() == cstNone) {
        TZpGridDataSetCustom::FooterTypeChanged(colidx);
        return;
    }
    // The three lists grow in step, so entry j of the result belongs to Cols[j]. If only the first
    // and third columns have a summary, the third one is entry 1.
    QString Names;
    std::vector<TSummaryType> Types;
    std::vector<TCoolColumn *> Cols;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TCoolColumn *C = Columns()->GetColumn(i);
        if (C->FooterSummaryType() == cstNone)
            continue;
        if (!Names.isEmpty())
            Names += QLatin1Char(';');
        Names += C->FieldName();
        Types.push_back(C->FooterSummaryType());
        Cols.push_back(C);
        // Emptied up front, so no outdated total remains when the copy is closed and the
        // calculation below is skipped.
        C->SetFooterSummaryText(QString());
    }
    if (!Cols.empty() && FCopy && FCopy->Active()) {
        // The grid position is saved around the calculation and restored even if CalcSummary
        // throws.
        TRowPosStruct Saved;
        GridPositionS_Save(Saved);
        TryFinally(
            [&] {
                const TRes Values = FCopy->CalcSummary(Names, Types, -1, -1);
                for (size_t j = 0; j < Cols.size() && j < Values.size(); ++j)
                    Cols[j]->SetFooterSummaryText(FloatToStr(Values[j]));
            },
            [&] { GridPositionS_Restore(Saved, true); });
    }
    TZpGridDataSetCustom::FooterTypeChanged(colidx);
}

void TMemoryDBGrid::GroupFooterTypeChanged(int colidx)
{
    if (!FOptions2.Contains(cgoShowGroupFooter) ||
        (colidx >= 0 && colidx < Columns()->Count() && Columns()->GetColumn(colidx)->GroupFooterSummaryType() == cstNone)) {
        TZpGridDataSetCustom::GroupFooterTypeChanged(colidx);
        return;
    }
    // Maps a column index to its slot in the calculated values, with -1 for no summary. With
    // summaries on columns 0 and 2 of three, the map becomes 0, -1, 1. GetGroupFooterText relies
    // on it, so it is rebuilt in full whenever the summaries are.
    FGroupFooterColIdx.assign(size_t(Columns()->Count()), -1);
    QString Names;
    std::vector<TSummaryType> Types;
    for (int i = 0; i < Columns()->Count(); ++i) {
        TCoolColumn *C = Columns()->GetColumn(i);
        if (C->GroupFooterSummaryType() == cstNone)
            continue;
        if (!Names.isEmpty())
            Names += QLatin1Char(';');
        Names += C->FieldName();
        FGroupFooterColIdx[size_t(i)] = int(Types.size());
        Types.push_back(C->GroupFooterSummaryType());
    }
    if (Types.empty() || !FCopy || !FCopy->Active() || FGroupItems.empty())
        return;
    TRowPosStruct Saved;
    GridPositionS_Save(Saved);
    TryFinally([&] { FCopy->CalcGroupSummary(Names, Types, int(FGroupItems.size()) - 1, -1, -1); },
        [&] { GridPositionS_Restore(Saved, true); });
}

QString TMemoryDBGrid::GetGroupFooterText(int colidx)
{
    // The values come from the copy's current record, so the copy must stand on the footer row
    // whose text is wanted. A row without footer values, an index outside the map and a column
    // without a summary all give an empty text.
    PSysData SD = FCopy && FCopy->Active() ? FCopy->GetSysData() : nullptr;
    if (!SD || !SD->groupfooter || colidx < 0 || size_t(colidx) >= FGroupFooterColIdx.size())
        return QString();
    const int e = FGroupFooterColIdx[size_t(colidx)];
    if (e < 0 || size_t(e) >= SD->groupfooter->size())
        return QString();
    return FloatToStr((*SD->groupfooter)[size_t(e)]);
}

// =============================================================================================
// Writing edits back to the source

TZpField *TMemoryDBGrid::WriteBackKey()
{
    // Null turns write-back off: without a key name, a source or a key field in the copy, posts
    // and deletes stay in the copy. A non-null result also guarantees that the source exists. The
    // field belongs to the copy, so its value is the key of the copy's current row.
    if (FSourceKeyFieldName.isEmpty() || !GetSourceDataSet() || !FCopy)
        return nullptr;
    return FCopy->FindField(FSourceKeyFieldName);
}

void TMemoryDBGrid::CopyBeforeDelete(TZpDataSet *DataSet)
{
    // This must happen before the copy deletes its row, as the key is read from that row to find
    // its counterpart in the source.
    if (TZpField *Key = WriteBackKey()) {
        TZpDataSet *Src = GetSourceDataSet();
        const TBookmark Mark = Src->GetBookmark();
        TryFinally(
            [&] {
                if (Src->Locate(FSourceKeyFieldName, Key->AsVariant(), {}))
                    Src->Delete();
            },
            [&] {
                // The source cursor goes back to where it was. The validity check covers the case
                // where the bookmarked row is the very one just deleted.
                if (!Mark.isEmpty() && Src->BookmarkValid(Mark))
                    Src->GotoBookmark(Mark);
            });
    }
    if (Internaldataset_BeforeDelete)
        Internaldataset_BeforeDelete(DataSet);
}

void TMemoryDBGrid::CopyAfterPost(TZpDataSet *DataSet)
{
    if (TZpField *Key = WriteBackKey()) {
        TZpDataSet *Src = GetSourceDataSet();
        const TBookmark Mark = Src->GetBookmark();
        TryFinally(
            [&] {
                // The return leaves only this lambda. When the source has no such row nothing is
                // written, but the cursor is still restored, the footers are still refreshed and
                // the owner's event still fires.
                if (!Src->Locate(FSourceKeyFieldName, Key->AsVariant(), {}))
                    return;
                Src->Edit();
                for (TZpField *F : *FCopy->Fields()) {
                    // Fields are paired by name, so a field that exists only in the copy is passed
                    // over.
                    TZpField *D = Src->FindField(F->FieldName());
                    if (!D)
                        continue;
                    if (dynamic_cast<TZpBlobField *>(F)) {
                        // A null blob is cleared explicitly, which keeps it distinct from a blob
                        // of zero length.
                        if (F->IsNull()) {
                            D->Clear();
                            continue;
                        }
                        std::unique_ptr<TStream> In(FCopy->CreateBlobStream(F, bmRead));
                        QByteArray Bytes(int(In->GetSize()), Qt::Uninitialized);
                        In->Read(Bytes.data(), Bytes.size());
                        std::unique_ptr<TStream> Out(Src->CreateBlobStream(D, bmWrite));
                        Out->Write(Bytes.constData(), Bytes.size());
                    } else
                        D->SetAsVariant(F->AsVariant());
                }
                Src->Post();
            },
            [&] {
                if (!Mark.isEmpty() && Src->BookmarkValid(Mark))
                    Src->GotoBookmark(Mark);
            });
        // While controls are disabled the summaries are left alone, so a batch of posts does not
        // recalculate them row by row.
        if (!FCopy->ControlsDisabled() && !FGroupItems.empty()) {
            FooterTypeChanged(-1);
            GroupFooterTypeChanged(-1);
        }
    }
    if (Internaldataset_AfterPost)
        Internaldataset_AfterPost(DataSet);
}

void TMemoryDBGrid::CopyAfterInsert(TZpDataSet *DataSet)
{
    // A new row joins the group of the row at the copy's current position by taking over its group
    // values. The fields are read-only since InitFilter, so each is unlocked just for the
    // assignment.
    if (!FGroupItems.empty()) {
        for (TObject *O : FGroupItems) {
            auto *F = static_cast<TZpField *>(O);
            F->SetReadOnly(false);
            F->SetAsVariant(FCopy->GetBuffFieldValue(F->FieldName(), FCopy->RecordPos()));
            F->SetReadOnly(true);
        }
    } else if (!FParentFieldName.isEmpty() && !FSourceKeyFieldName.isEmpty()) {
        TZpField *Parent = FCopy->FindField(FParentFieldName);
        // In a tree the new row takes over the parent value found at the current position, which
        // makes it a sibling of that row and not its child.
        if (Parent && FCopy->FindField(FSourceKeyFieldName))
            Parent->SetAsVariant(FCopy->GetBuffFieldValue(FParentFieldName, FCopy->RecordPos()));
    }
    if (Internaldataset_AfterInsert)
        Internaldataset_AfterInsert(DataSet);
}

void TMemoryDBGrid::AfterPostInsertedRow(TZpDataSet *)
{
    if (TZpDataSet *Src = GetSourceDataSet()) {
        try {
            Src->Append();
            for (TZpField *F : *FCopy->Fields())
                if (TZpField *D = Src->FindField(F->FieldName()))
                    D->SetAsVariant(F->AsVariant());
            Src->Post();
        } catch (const std::exception &E) {
            // The copy keeps the row, so nothing typed is lost; the owner hears that the source
            // did not take it.
            try {
                // A source left in insert state would keep a half-filled row pending, so the
                // insert is cancelled; a failure of the cancel itself must not hide the first
                // error.
                if (Src->State() == dsInsert)
                    Src->Cancel();
            } catch (const std::exception &) {
            }
            SendGridEvent(cGridEventAppendFailed, ExceptionText(E));
        }
    }
    const int Pos = FCopy->RecordPos();
    if (Pos < 0 || Pos >= FCopy->RecordCount())
        return;
    PSysData SD = FCopy->Records(Pos)->GetPSysData();
    // Walks upwards and raises the counter of one ancestor per level. For a new row of level 2,
    // the nearest level 1 row above is counted, then the nearest level 0 row above that, and
    // Wanted reaches -1 and ends the loop. A row of level 0 has no ancestors to count.
    int Wanted = SD->Level - 1;
    for (int i = Pos - 1; i >= 0 && Wanted >= 0; --i) {
        PSysData P = FCopy->Records(i)->GetPSysData();
        if (P->Level == Wanted) {
            ++P->Poc;
            --Wanted;
        }
    }
}

bool TMemoryDBGrid::SynchronizePositionInSourceDataset()
{
    // Unlike the write-back handlers, this leaves the source cursor on the row it found. The
    // result is false when write-back is off or the key is not in the source.
    TZpField *Key = WriteBackKey();
    return Key && GetSourceDataSet()->Locate(FSourceKeyFieldName, Key->AsVariant(), {});
}

// =============================================================================================
// Row heights

int TMemoryDBGrid::GetRowHeight(int idx)
{
    const int H = TZpGridDataSetCustom::GetRowHeight(idx);
    // Separate heights for title and footer rows apply only when groups expand downwards;
    // otherwise the base class height is used for every row.
    if (FGrpDir != gdExpandDown || !FCopy || !FCopy->Active() || idx >= FCopy->RecordCount())
        return H;
    PSysData SD = RowSysData(idx);
    if (!SD)
        return H;
    if (SD->RowType == sdrtTitle)
        return FTitleRowHeightM;
    if (SD->RowType == sdrtFooter)
        return FFooterRowHeight;
    return H;
}

void TMemoryDBGrid::SetRowHeight(int idx, int value)
{
    // Title rows share one height and footer rows another, so setting the height of a single such
    // row changes all rows of its kind.
    PSysData SD = FGrpDir == gdExpandDown ? RowSysData(idx) : nullptr;
    if (SD && SD->RowType == sdrtFooter)
        FFooterRowHeight = value;
    else if (SD && SD->RowType == sdrtTitle)
        FTitleRowHeightM = value;
    else
        TZpGridDataSetCustom::SetRowHeight(idx, value);
}

void TMemoryDBGrid::SetGroupTitleRowHeight(int Value)
{
    if (Value == FTitleRowHeightM)
        return;
    FTitleRowHeightM = Value;
    Invalidate();
}

void TMemoryDBGrid::SetFooterRowHeight(int Value)
{
    if (Value == FFooterRowHeight)
        return;
    FFooterRowHeight = Value;
    Invalidate();
}

void TMemoryDBGrid::ChangeScale(int M, int D)
{
    TZpGridDataSetCustom::ChangeScale(M, D);
    // The base class has already scaled its own part. A ratio of 1 changes nothing, and a zero
    // divisor has to stop here, before the divisions below.
    if (M == D || D == 0)
        return;
    // Multiplying before dividing keeps the integer arithmetic accurate: a height of 20 scaled by
    // 3/2 gives 60 / 2 = 30, while 3 / 2 taken first would be 1 and leave it at 20.
    FTitleRowHeightM = IntAlign(M * FTitleRowHeightM / D, MinRowHeight(), MaxRowHeight());
    FFooterRowHeight = IntAlign(M * FFooterRowHeight / D, MinRowHeight(), MaxRowHeight());
}
