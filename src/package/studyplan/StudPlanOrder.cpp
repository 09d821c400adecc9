// The order of a study plan's columns (type, group, code, name), fillers that line up a group
// across the semesters of a year, the group runs with their counts, visible rows, subject states
// and inserting and deleting single subjects.
#include "package/studyplan/StudPlanView.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

#include <algorithm>

namespace {

// Row a before row b.
bool Less(const TItemInfo *A, const TItemInfo *B)
{
    // The priority string decides first: type index, then the X mark, the position mark and the
    // group ID. A space sorts before "X", so within a type the groups found in one column stand
    // above the shared ones.
    const int C = QString::compare(A->Povinnost, B->Povinnost, Qt::CaseSensitive);
    if (C != 0)
        return C < 0;
    // At equal priority a filler goes below the real rows. Two fillers are equal, neither less
    // than the other, which keeps the order strict.
    if (A->BlankItem)
        return false;
    if (B->BlankItem)
        return true;
    const int Z = QString::compare(A->Zkratka, B->Zkratka, Qt::CaseSensitive);
    if (Z != 0)
        return Z < 0;
    return QString::compare(A->Nazev, B->Nazev, Qt::CaseSensitive) < 0;
}

// Needs at least one row, which iSortData makes sure of. The sort is not stable: rows equal in
// priority, code and name may change places.
void QuickSort(TItemInfoList &L, int Lo, int Hi)
{
    int I = Lo, J = Hi;
    // This is the address of the item, not of its slot: swaps move the owning pointers while the
    // item itself stays put, so Pivot remains valid during the whole partition.
    const TItemInfo *Pivot = L[std::size_t((Lo + Hi) / 2)].get();
    do {
        while (Less(L[std::size_t(I)].get(), Pivot))
            ++I;
        while (Less(Pivot, L[std::size_t(J)].get()))
            --J;
        if (I <= J) {
            std::swap(L[std::size_t(I)], L[std::size_t(J)]);
            ++I;
            --J;
        }
    } while (I <= J);
    if (Lo < J)
        QuickSort(L, Lo, J);
    if (I < Hi)
        QuickSort(L, I, Hi);
}

// A priority string too short to have this position reads as unmarked.
QChar Mark(const TItemInfo *It, int Pos)
{
    return It->Povinnost.size() > Pos ? It->Povinnost.at(Pos) : QChar(' ');
}

// A string that is too short is left alone, not extended, so a row without a priority string gets
// no mark.
void SetMark(TItemInfo *It, int Pos, QChar C)
{
    if (It->Povinnost.size() > Pos)
        It->Povinnost[Pos] = C;
}

// In a sorted column the result is also the number of rows above the first shared group; -1 means
// the column has none.
int FirstX(const TItemInfoList &L)
{
    for (int I = 0; I < int(L.size()); ++I)
        if (Mark(L[std::size_t(I)].get(), 4) == QLatin1Char('X'))
            return I;
    return -1;
}

// Fillers carry the group ID too and are counted, so a column already topped up for a group is not
// topped up again.
int CountGroup(const TItemInfoList &L, const QString &SkID)
{
    int N = 0;
    for (const auto &It : L)
        N += It->PVSkupinaID == SkID;
    return N;
}

// The group is set as well as the priority string, so that a filler sorts with its group, counts
// in CountGroup and belongs to the run UpdateData builds.
std::unique_ptr<TItemInfo> Filler(const QString &Povinnost, const QString &Group)
{
    auto F = std::make_unique<TItemInfo>();
    F->BlankItem = true;
    F->PVSkupinaID = Group;
    F->Povinnost = Povinnost;
    return F;
}

} // namespace

void TStudPlanView::iSortData(TItemInfoList &List)
{
    if (List.size() > 1)
        QuickSort(List, 0, int(List.size()) - 1);
}

void TStudPlanView::SortData()
{
    const int Cols = ColumnCount();
    // 1. Fillers of the last ordering go.
    for (int X = 0; X < Cols; ++X) {
        TItemInfoList &L = *FSemesterList.Info(X)->Data;
        // Fillers are worked out afresh each time; old ones left in would be measured as real rows
        // and pile up from one sort to the next.
        L.erase(std::remove_if(L.begin(), L.end(), [](const auto &It) { return It->BlankItem; }), L.end());
    }
    // 2. Rows of groups found in two or more columns get "X".
    QStringList Multi;
    auto Known = [&](const QString &ID) {
        for (const QString &M : Multi)
            if (M.compare(ID, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // Running from the last column leftwards, a row need only be compared with earlier columns.
    // Group "7" in columns 0 and 2 is found at column 2 and kept in Multi, so its rows in column 0
    // get their X although nothing lies to their left.
    for (int X = Cols - 1; X >= 0; --X) {
        TItemInfoList &L = *FSemesterList.Info(X)->Data;
        for (int R = int(L.size()) - 1; R >= 0; --R) {
            TItemInfo *It = L[std::size_t(R)].get();
            bool IsMulti = Known(It->PVSkupinaID);
            // Group "1" stands for rows outside a group, as in UpdateData, and so it is not shared
            // however many columns hold it.
            if (!IsMulti && It->PVSkupinaID != QLatin1String("1")) {
                for (int P = X - 1; P >= 0 && !IsMulti; --P)
                    for (const auto &O : *FSemesterList.Info(P)->Data)
                        if (O->PVSkupinaID == It->PVSkupinaID) {
                            IsMulti = true;
                            Multi.append(It->PVSkupinaID);
                            break;
                        }
            }
            // Written both ways, so that a group now left in a single column loses the X of the
            // last ordering.
            SetMark(It, 4, IsMulti ? QChar('X') : QChar(' '));
        }
    }
    // 3.
    for (int X = 0; X < Cols; ++X)
        iSortData(*FSemesterList.Info(X)->Data);
    // A lead filler takes the type before the compulsory-optional one: asked once, before any
    // column changes, so a type list that cannot give one fails with nothing half done.
    bool NeedLead = false;
    // Column indexes of each year, in ascending order. A column whose Parent is not a listed year
    // appears nowhere here and gets no fillers.
    std::vector<std::vector<int>> YearCols(std::size_t(FYearList.Count()));
    for (int Y = FYearList.Count() - 1; Y >= 0; --Y) {
        const QString YID = FYearList.ID(Y);
        for (int X = 0; X < Cols; ++X)
            if (FSemesterList.Info(X)->Parent == YID)
                YearCols[std::size_t(Y)].push_back(X);
    }
    // Measures the columns without changing them: a lead filler is needed when some column's first
    // X row stands higher than the lowest one of the same year.
    for (int Y = FYearList.Count() - 1; Y >= 0 && !NeedLead; --Y) {
        int MaxCnt = 0;
        std::vector<int> Above;
        for (int X : YearCols[std::size_t(Y)]) {
            const int F = FirstX(*FSemesterList.Info(X)->Data);
            Above.push_back(F);
            MaxCnt = std::max(MaxCnt, std::max(F, 0));
        }
        for (int F : Above)
            if (F >= 0 && F < MaxCnt)
                NeedLead = true;
    }
    QString LeadPriority;
    if (NeedLead)
        LeadPriority = TypeToPriority(GetTypeBeforePV(), QStringLiteral("1"));
    // 4. Alignment, year by year from the last.
    for (int Y = FYearList.Count() - 1; Y >= 0; --Y) {
        const std::vector<int> &YC = YearCols[std::size_t(Y)];
        int MaxCnt = 0;
        // MaxCnt is the greatest number of rows above a first X row in the year. With 2 rows above
        // it in one semester and 5 in the other, the first gets three lead fillers and both shared
        // parts then start at row 5.
        for (int X : YC)
            MaxCnt = std::max(MaxCnt, std::max(FirstX(*FSemesterList.Info(X)->Data), 0));
        for (int X : YC) {
            TItemInfoList &L = *FSemesterList.Info(X)->Data;
            const int F = FirstX(L);
            if (F < 0)
                continue;
            // The fillers are only appended here; the last sort moves them under the real rows of
            // their type, above the X rows.
            for (int N = F; N < MaxCnt; ++N)
                L.push_back(Filler(LeadPriority, QStringLiteral("1")));
        }
        for (auto It = YC.rbegin(); It != YC.rend(); ++It) {
            const int X = *It;
            // Column 0 has no column to its left to line up with.
            if (X < 1)
                continue;
            TItemInfoList &L = *FSemesterList.Info(X)->Data;
            // Taken before this column's own group fillers are appended, so the walk below does
            // not run into them.
            const int Had = int(L.size());
            int N = FirstX(L);
            if (N < 0)
                continue;
            while (N < Had && Mark(L[std::size_t(N)].get(), 4) == QLatin1Char('X')) {
                const QString SkID = L[std::size_t(N)]->PVSkupinaID;
                int CntX = 0;
                while (N < Had && L[std::size_t(N)]->PVSkupinaID == SkID) {
                    ++CntX;
                    ++N;
                }
                int Max = CntX;
                for (int P : YC)
                    if (P < X)
                        Max = std::max(Max, CountGroup(*FSemesterList.Info(P)->Data, SkID));
                QString GP = TypeToPriority(QStringLiteral(" "), SkID);
                // TypeToPriority leaves position 4 blank. Without the X these fillers would sort
                // above the shared groups, and the position marks in step 5 would pass them by.
                GP[4] = QChar('X');
                for (int K = CntX; K < Max; ++K)
                    L.push_back(Filler(GP, SkID));
                for (int P : YC) {
                    if (P >= X)
                        continue;
                    TItemInfoList &PL = *FSemesterList.Info(P)->Data;
                    // If the first semester has group "7" once and the second three times, Max is
                    // 3 and K runs over 1 and 2, adding two fillers to the first. A column without
                    // the group gets Max of them.
                    for (int K = CountGroup(PL, SkID); K < Max; ++K)
                        PL.push_back(Filler(GP, SkID));
                }
            }
        }
    }
    // 5. Position marks.
    for (int Y = FYearList.Count() - 1; Y >= 0; --Y) {
        const std::vector<int> &YC = YearCols[std::size_t(Y)];
        // The year's first semester gets "<" and the later ones ">". Real rows and fillers of one
        // column receive the same mark, so they still sort together by group.
        for (std::size_t K = 0; K < YC.size(); ++K)
            for (const auto &It : *FSemesterList.Info(YC[K])->Data)
                if (Mark(It.get(), 4) == QLatin1Char('X'))
                    SetMark(It.get(), 5, K == 0 ? QChar('<') : QChar('>'));
    }
    // 6.
    for (int X = 0; X < Cols; ++X)
        iSortData(*FSemesterList.Info(X)->Data);
}

// ---------------------------------------------------------------------------------------------
// Group runs and visible rows

void TStudPlanView::UpdateData()
{
    for (int X = ColumnCount() - 1; X >= 0; --X) {
        THeadButtonInfo *Col = FSemesterList.Info(X);
        TGrpInfos &Runs = *Col->GrpInfo;
        Runs.clear();
        const TItemInfoList &L = *Col->Data;
        int R = 0;
        while (R < int(L.size())) {
            // A run is a stretch of neighbouring rows with one group ID, which is why the rows
            // must be sorted first. Groups 1, 1, 7, 7, 7 give a single run with FStartRow 2 and
            // FEndRow 4, both inclusive.
            const QString ID = L[std::size_t(R)]->PVSkupinaID;
            if (ID == QLatin1String("1")) {
                ++R;
                continue;
            }
            Runs.push_back(std::make_unique<TGrpInfo>());
            TGrpInfo *G = Runs.back().get();
            G->CisloSkupiny = ID;
            G->FStartRow = R;
            // The handler sees the run before it is counted, with its ID and start row set; this
            // is its chance to supply things such as limits and WorkMode.
            if (OnGroupGetInfo && Firing()) {
                try {
                    OnGroupGetInfo(this, G);
                } catch (...) {
                    // The run is counted as usual.
                }
            }
            // The handler could write to G, so the ID is put back and the counters start from
            // zero: the rows alone decide both.
            G->CisloSkupiny = ID;
            G->AktPocetPredmetu = G->NewPocetPredmetu = G->AktPocetKreditu = G->NewPocetKreditu = 0;
            while (R < int(L.size()) && L[std::size_t(R)]->PVSkupinaID == ID) {
                const TItemInfo *It = L[std::size_t(R)].get();
                // Rows in iisDYes count as Akt and those in iisEYes as New; other states add to
                // neither. Credits that are not a number count as 0.
                if (It->Stav == iisDYes) {
                    ++G->AktPocetPredmetu;
                    G->AktPocetKreditu += StrToIntDef(It->Kredity, 0);
                } else if (It->Stav == iisEYes) {
                    ++G->NewPocetPredmetu;
                    G->NewPocetKreditu += StrToIntDef(It->Kredity, 0);
                }
                ++R;
            }
            G->FEndRow = R - 1;
        }
    }
    UpdateByShowTypes();
}

void TStudPlanView::DoEndUpdate()
{
    UpdateData();
}

void TStudPlanView::UpdateByShowTypes()
{
    const int Cols = ColumnCount();
    if (FXFocus < 0 || FYFocus < 0 || FXFocus >= Cols) {
        FXFocus = 0;
        FYFocus = 0;
    }
    int F = FYFocus;
    if (Cols > 0) {
        // The focus counts visible rows, so it is turned into a data row with the old VisibleIdx,
        // before the loop below clears it.
        const TVisibleIdx &Old = FSemesterList.Info(FXFocus)->VisibleIdx;
        F = FYFocus + GetGrpDBOffset(Old, FYFocus);
    }
    for (int X = 0; X < Cols; ++X) {
        THeadButtonInfo *Col = FSemesterList.Info(X);
        Col->VisibleIdx.clear();
        const TItemInfoList &L = *Col->Data;
        for (int R = 0; R < int(L.size()); ++R)
            if (ItemIsVisible(L[std::size_t(R)]->Povinnost))
                Col->VisibleIdx.push_back(R);
    }
    if (Cols > 0) {
        const TVisibleIdx &V = FSemesterList.Info(FXFocus)->VisibleIdx;
        // The focus moves to the first visible row at or after data row F. With V holding 0, 3, 4
        // and F 2 it becomes 1; with F 5 nothing is found and the last entry, 2, is taken. An
        // empty column gives 0.
        int Y = int(V.size());
        for (int I = 0; I < int(V.size()); ++I)
            if (V[std::size_t(I)] >= F) {
                Y = I;
                break;
            }
        Y = std::min(Y, int(V.size()) - 1);
        FYFocus = std::max(Y, 0);
    }
    UpdateYRange();
    InvalidateData();
}

// Turns a visible row into an index into the column's Data; a place outside the column or the plan
// gives -1.
int TStudPlanView::DataRowOf(int x, int y) const
{
    if (x < 0 || x >= ColumnCount() || y < 0)
        return -1;
    const THeadButtonInfo *Col = FSemesterList.Info(x);
    if (AllTypesShown())
        return y < int(Col->Data->size()) ? y : -1;
    // A hidden type: visible rows count only what is shown.
    if (y >= int(Col->VisibleIdx.size()))
        return -1;
    // With VisibleIdx holding 0, 3, 4, visible row 1 is data row 3. The result is checked against
    // Data because rows can have been deleted since VisibleIdx was built.
    const int R = Col->VisibleIdx[std::size_t(y)];
    return R < int(Col->Data->size()) ? R : -1;
}

// Here r is a data row, so a visible row has to go through DataRowOf first. Runs do not overlap,
// so the first hit is the only one; rows of group "1" give null.
TGrpInfo *TStudPlanView::RunAtDataRow(int x, int r) const
{
    if (x < 0 || x >= ColumnCount())
        return nullptr;
    for (const auto &G : *FSemesterList.Info(x)->GrpInfo)
        if (G->FStartRow <= r && r <= G->FEndRow)
            return G.get();
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// States

void TStudPlanView::SetDoneStatusFor(const QString &PredmetID)
{
    // Overwrites whatever state the row had, and a subject listed in several columns is marked in
    // each of them.
    for (int X = 0; X < ColumnCount(); ++X)
        for (const auto &It : *FSemesterList.Info(X)->Data)
            if (It->PredmetID == PredmetID)
                It->Stav = iisDYes;
    InvalidateData();
}

void TStudPlanView::SetDoneStatusFor(TZpDataSet *Data, const QString &fnamePredmetID)
{
    if (Data) {
        const int N = Data->RecordCount();
        // The records, numbered from 1, are searched again for each row until the first match.
        // Data's current record is moved on the way and left where the last search ended.
        for (int X = 0; X < ColumnCount(); ++X)
            for (const auto &It : *FSemesterList.Info(X)->Data)
                for (int R = 1; R <= N; ++R) {
                    Data->SetRecNoValue(R);
                    if (Data->FieldByName(fnamePredmetID)->AsString() == It->PredmetID) {
                        It->Stav = iisDYes;
                        break;
                    }
                }
    }
    InvalidateData();
}

void TStudPlanView::SetDoneStatusFor(TZpDataSet *Data, const QString &fnameDegreeNum, const QString &fnameYearNum,
    const QString &fnameSemesterNum, const QString &fnamePredmetID)
{
    if (!Data) {
        InvalidateData();
        return;
    }
    Data->First();
    while (!Data->Eof()) {
        // A return from the lambda drops a record that fits no header, while Data->Next() below
        // still runs; a continue in its place would stay on the same record for ever.
        [&] {
            QString DegreeID;
            if (FDegreeList.Count() > 0) {
                const int N = StrToIntDef(Data->FieldByName(fnameDegreeNum)->AsString(), 0);
                int D = FDegreeList.Count() - 1;
                // Searching from the end, D falls to -1 when nothing matches; of two degrees with
                // the same Num the later one is taken.
                while (D >= 0 && FDegreeList.Info(D)->Num != N)
                    --D;
                if (D < 0)
                    return;
                DegreeID = FDegreeList.ID(D);
            }
            QString YearID;
            if (FYearList.Count() > 0) {
                const int N = StrToIntDef(Data->FieldByName(fnameYearNum)->AsString(), 0);
                int Y = FYearList.Count() - 1;
                // Num alone does not identify a year, so Parent must match the degree found above.
                // With no degree list that level is skipped and DegreeID stays empty.
                while (Y >= 0 && !(FYearList.Info(Y)->Parent == DegreeID && FYearList.Info(Y)->Num == N))
                    --Y;
                if (Y < 0)
                    return;
                YearID = FYearList.ID(Y);
            }
            const int N = StrToIntDef(Data->FieldByName(fnameSemesterNum)->AsString(), 0);
            int S = FSemesterList.Count() - 1;
            // Same search one level down, under the year found; only this one column is then
            // marked, unlike the other overloads, which go through the whole plan.
            while (S >= 0 && !(FSemesterList.Info(S)->Parent == YearID && FSemesterList.Info(S)->Num == N))
                --S;
            if (S < 0)
                return;
            const QString P = Data->FieldByName(fnamePredmetID)->AsString();
            for (const auto &It : *FSemesterList.Info(S)->Data)
                if (It->PredmetID == P)
                    It->Stav = iisDYes;
        }();
        Data->Next();
    }
    InvalidateData();
}

// With OnlyIfItIsEnabled set, rows in iisDYes keep their state; without it they too become iisDNo.
void TStudPlanView::SetDisableStatusForPredmetID(const QString &PredmetID, bool OnlyIfItIsEnabled)
{
    for (int X = 0; X < ColumnCount(); ++X)
        for (const auto &It : *FSemesterList.Info(X)->Data)
            if (It->PredmetID == PredmetID && !(OnlyIfItIsEnabled && It->Stav == iisDYes))
                It->Stav = iisDNo;
    InvalidateData();
}

// The same rule, keyed by the subject's ID in the plan instead of the subject's own ID.
void TStudPlanView::SetDisableStatusForPredmetPlanuID(const QString &PredmetPlanuID, bool OnlyIfItIsEnabled)
{
    for (int X = 0; X < ColumnCount(); ++X)
        for (const auto &It : *FSemesterList.Info(X)->Data)
            if (It->PredmetPlanuID == PredmetPlanuID && !(OnlyIfItIsEnabled && It->Stav == iisDYes))
                It->Stav = iisDNo;
    InvalidateData();
}

// Touches only rows in iisENo or iisEYes. The result tells whether such a row was found, so it is
// true even when the row already had the wanted state.
bool TStudPlanView::SetCheck(const QString &PredmetPlanuID, bool Status)
{
    bool Changed = false;
    for (int X = ColumnCount() - 1; X >= 0; --X) {
        TItemInfoList &L = *FSemesterList.Info(X)->Data;
        for (int R = int(L.size()) - 1; R >= 0; --R) {
            TItemInfo *It = L[std::size_t(R)].get();
            if (It->PredmetPlanuID != PredmetPlanuID || (It->Stav != iisENo && It->Stav != iisEYes))
                continue;
            if (TGrpInfo *G = RunAtDataRow(X, R)) {
                const QString ID = G->CisloSkupiny;
                // This loop also passes column X itself, whose run is updated here too. Runs in
                // other columns change when the same group lies at the same data row.
                for (int C = 0; C < ColumnCount(); ++C) {
                    TGrpInfo *O = RunAtDataRow(C, R);
                    if (!O || O->CisloSkupiny != ID)
                        continue;
                    // The old share is taken out before a new one goes in, so checking a checked
                    // row moves the count from 1 to 0 and back to 1. It has to happen before Stav
                    // is overwritten below.
                    if (It->Stav == iisEYes)
                        O->DelPredmet(It);
                    if (Status)
                        O->AddPredmet(It);
                }
            }
            It->Stav = Status ? iisEYes : iisENo;
            Changed = true;
            // The cell of that row as it shows now.
            const TVisibleIdx &V = FSemesterList.Info(X)->VisibleIdx;
            // Cells are numbered by visible row: with V holding 0, 3, 4, data row 3 is cell 1.
            const auto Pos = std::find(V.begin(), V.end(), R);
            InvalidateCell(X, Pos == V.end() ? R : int(Pos - V.begin()));
        }
    }
    return Changed;
}

void TStudPlanView::UncheckAllEnabled()
{
    for (int X = ColumnCount() - 1; X >= 0; --X) {
        TItemInfoList &L = *FSemesterList.Info(X)->Data;
        for (int R = int(L.size()) - 1; R >= 0; --R) {
            TItemInfo *It = L[std::size_t(R)].get();
            if (It->Stav != iisEYes)
                continue;
            // The counters are lowered while the row is still iisEYes; rows in the other states
            // were skipped above, so nothing is subtracted for them.
            if (TGrpInfo *G = RunAtDataRow(X, R)) {
                const QString ID = G->CisloSkupiny;
                for (int C = 0; C < ColumnCount(); ++C)
                    if (TGrpInfo *O = RunAtDataRow(C, R); O && O->CisloSkupiny == ID)
                        O->DelPredmet(It);
            }
            It->Stav = iisENo;
        }
    }
    InvalidateData();
}

// ---------------------------------------------------------------------------------------------
// Single subjects

void TStudPlanView::DeleteFocusedItem()
{
    // DeleteItem itself rebuilds neither the group runs nor VisibleIdx, so the deletion is wrapped
    // in an update.
    BeginUpdate();
    TryFinally([&] { DeleteItem(FXFocus, FYFocus); }, [&] { EndUpdate(); });
}

void TStudPlanView::DeleteItem(int x, int y)
{
    const int R = DataRowOf(x, y);
    if (R < 0)
        return;
    TItemInfoList &L = *FSemesterList.Info(x)->Data;
    const TItemInfo *It = L[std::size_t(R)].get();
    // Told before the erase, because the item and its IDs are freed with it. A position that gives
    // no data row returns earlier and raises no event.
    if (OnItemDeleted && Firing())
        OnItemDeleted(this, FSemesterList.ID(x), It->PredmetID, It->PredmetPlanuID);
    L.erase(L.begin() + R);
}

// Povinnost is a plain type ID here, whereas the item's field of that name receives the whole
// priority string built from it.
void TStudPlanView::InsertItem(int x, int y, const QString &PredmetID, const QString &PredmetPlanuID,
    const QString &Zkratka, const QString &Nazev, const QString &Garant, const QString &Kredity,
    const QString &PVSkupinaID, const QString &Povinnost, const QString &TypPredmetu, const QString &ZakonceniText)
{
    if (x < 0 || x >= ColumnCount())
        return;
    TItemInfoList &L = *FSemesterList.Info(x)->Data;
    // A y equal to the number of rows appends; values outside that range are brought to the
    // nearest end.
    y = std::clamp(y, 0, int(L.size()));
    // The priority string first: an unknown type inserts nothing.
    const QString Group = RepairGrpID(PVSkupinaID);
    const QString Priority = TypeToPriority(Povinnost, Group);
    if (FDraggedItem.X == x && FDraggedItem.Y >= y)
        ++FDraggedItem.Y;
    auto It = std::make_unique<TItemInfo>();
    It->PredmetID = PredmetID;
    It->PredmetPlanuID = PredmetPlanuID;
    It->Zkratka = Zkratka;
    It->Nazev = Nazev;
    It->Garant = Garant;
    It->Kredity = Kredity;
    It->TypPredmetu = TypPredmetu;
    It->ZakonceniText = ZakonceniText;
    It->PVSkupinaID = Group;
    It->Povinnost = Priority;
    L.insert(L.begin() + y, std::move(It));
    // One new row can make its group shared between columns or change how many rows stand above
    // it, so marks and fillers are worked out again for the whole plan.
    SortData();
    InvalidateData();
    // The handler gets the group and type as the caller passed them, not the result of RepairGrpID
    // or the priority string.
    if (OnItemInserted && Firing())
        OnItemInserted(this, FSemesterList.ID(x), PredmetID, PredmetPlanuID, PVSkupinaID, Povinnost);
}
