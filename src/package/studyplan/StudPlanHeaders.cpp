// The study plan's header tree (degrees, years, semesters), their activation with its events,
// loading headers and subjects from datasets, credit sums and the focused subject.
#include "package/studyplan/StudPlanView.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"

namespace {

// A header found in the dataset, before it enters the tree; Num is both its sort key and its
// identity while collecting.
struct TCollected
{
    int Num;
    QString ID;
};

// One entry per number, the first row that carries it, in ascending order of the numbers; rows
// with an empty ID claim no number.
void Collect(std::vector<TCollected> &List, int Num, const QString &ID)
{
    // Scans from the end for the place after the nearest smaller number. Adding 4 to 1, 3, 5
    // passes 5, stops at 3 and inserts at index 2; a number below all others keeps At = 0.
    int At = 0;
    for (int I = int(List.size()) - 1; I >= 0; --I) {
        if (List[std::size_t(I)].Num == Num)
            return;
        if (List[std::size_t(I)].Num < Num) {
            At = I + 1;
            break;
        }
    }
    if (ID.isEmpty())
        return;
    List.insert(List.begin() + At, {Num, ID});
}

QString FieldText(TZpDataSet *Data, const QString &Name)
{
    return Data->FieldByName(Name)->AsString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The tree

TStudPlanHeaderList &TStudPlanView::ListOf(THeaderType T)
{
    // Whatever is neither degree nor year ends at the semesters, so callers with an unchecked type
    // must test its range first, as GetCaption does.
    return T == hetDegree ? FDegreeList : T == hetYear ? FYearList : FSemesterList;
}

const TStudPlanHeaderList &TStudPlanView::ListOf(THeaderType T) const
{
    return T == hetDegree ? FDegreeList : T == hetYear ? FYearList : FSemesterList;
}

void TStudPlanView::AddDegree(const QString &ID, const QString &Caption, int Num)
{
    auto I = std::make_unique<THeadButtonInfo>();
    I->Caption = Caption;
    I->Num = Num;
    // The list takes over ownership of the entry, so it has to be filled before this call.
    FDegreeList.Add(ID, std::move(I));
    UpdateHeaderSize();
}

void TStudPlanView::AddYear(const QString &ID, const QString &DegreeID, const QString &Caption, int Num)
{
    auto I = std::make_unique<THeadButtonInfo>();
    I->Caption = Caption;
    // Levels are linked by ID and not by pointer. The ID is not checked here; it is empty when the
    // plan has no degrees.
    I->Parent = DegreeID;
    I->Num = Num;
    FYearList.Add(ID, std::move(I));
    UpdateHeaderSize();
}

void TStudPlanView::AddSemester(const QString &ID, const QString &YearID, const QString &Caption, int Num)
{
    auto I = std::make_unique<THeadButtonInfo>();
    I->Caption = Caption;
    I->Parent = YearID;
    I->Num = Num;
    // Semesters alone carry subjects and group runs. Both lists are created before the entry is
    // added, because ClearData and GetGrpInfo dereference them without a test.
    I->Data = std::make_unique<TItemInfoList>();
    I->GrpInfo = std::make_unique<TGrpInfos>();
    FSemesterList.Add(ID, std::move(I));
    // A new semester can change the height of the header as well as the total width, so both are
    // brought up to date.
    UpdateHeaderSize();
    UpdateXRange();
}

void TStudPlanView::DeleteSemesterAt(int I)
{
    FSemesterList.Delete(I);
}

void TStudPlanView::DelDegree(const QString &ID)
{
    // Deactivation comes before the deletions, while the indexes, IDs and numbers passed to the
    // listeners still point at existing entries.
    SetNoActiveHeader();
    FActiveHeaderType = hetDegree;
    FActiveHeaderID.clear();
    // Runs backwards, because deleting an entry shifts those after it.
    for (int Y = FYearList.Count() - 1; Y >= 0; --Y) {
        if (FYearList.Info(Y)->Parent != ID)
            continue;
        const QString YearID = FYearList.ID(Y);
        // Semesters know only their year, so they must go before it; afterwards nothing would tie
        // them to this degree.
        for (int S = FSemesterList.Count() - 1; S >= 0; --S)
            if (FSemesterList.Info(S)->Parent == YearID)
                DeleteSemesterAt(S);
        FYearList.Delete(Y);
    }
    // The degree itself goes last, after the years that refer to its ID.
    FDegreeList.Delete(FDegreeList.Find(ID));
    UpdateHeaderSize();
    UpdateXRange();
}

void TStudPlanView::DelYear(const QString &ID)
{
    // As in DelDegree, listeners hear of the deactivation before the tree changes.
    SetNoActiveHeader();
    FActiveHeaderType = hetDegree;
    FActiveHeaderID.clear();
    // Backwards again, so that deleting does not skip an entry.
    for (int S = FSemesterList.Count() - 1; S >= 0; --S)
        if (FSemesterList.Info(S)->Parent == ID)
            DeleteSemesterAt(S);
    FYearList.Delete(FYearList.Find(ID));
    UpdateHeaderSize();
    UpdateXRange();
}

void TStudPlanView::DelSemester(const QString &ID)
{
    // Clears the whole activation, even if another header was the active one.
    SetNoActiveHeader();
    FActiveHeaderType = hetDegree;
    FActiveHeaderID.clear();
    DeleteSemesterAt(FSemesterList.Find(ID));
    UpdateHeaderSize();
    UpdateXRange();
}

void TStudPlanView::Clear()
{
    FActiveHeaderType = hetDegree;
    FActiveHeaderID.clear();
    // Each degree takes its years and semesters with it. The two loops below remove what hangs
    // under no degree or no year, as in plans that lack the upper levels.
    for (int I = FDegreeList.Count() - 1; I >= 0; --I)
        DelDegree(FDegreeList.ID(I));
    for (int I = FYearList.Count() - 1; I >= 0; --I)
        DelYear(FYearList.ID(I));
    for (int I = FSemesterList.Count() - 1; I >= 0; --I)
        DelSemester(FSemesterList.ID(I));
    UpdateHeaderSize();
    TZPPBaseViewer::Clear();
}

void TStudPlanView::ClearData()
{
    // Headers and their activation stay. The subjects are owned by these lists, so pointers got
    // earlier from GetColItem or AddDataItem are invalid afterwards.
    for (int I = 0; I < FSemesterList.Count(); ++I)
        FSemesterList.Info(I)->Data->clear();
}

QString TStudPlanView::GetCaption(const QString &HeaderID, THeaderType HeaderType) const
{
    // Tested before ListOf, which would take a type out of range for a semester.
    if (HeaderType < hetDegree || HeaderType > hetSemester)
        return QString();
    const TStudPlanHeaderList &L = ListOf(HeaderType);
    return L.Info(L.Find(HeaderID))->Caption;
}

void TStudPlanView::SetCaption(const QString &HeaderID, THeaderType HeaderType, const QString &NewCaption)
{
    if (HeaderType < hetDegree || HeaderType > hetSemester)
        return;
    TStudPlanHeaderList &L = ListOf(HeaderType);
    L.Info(L.Find(HeaderID))->Caption = NewCaption;
}

QString TStudPlanView::GetSemesterIDParent(const QString &SemesterID) const
{
    // An empty result covers three cases: an empty ID, an unknown semester and a semester without
    // a year.
    const int I = SemesterID.isEmpty() ? -1 : FSemesterList.IndexOf(SemesterID);
    return I < 0 ? QString() : FSemesterList.Info(I)->Parent;
}

QString TStudPlanView::GetYearIDParent(const QString &YearID) const
{
    // Safe to chain after GetSemesterIDParent, as in ActiveDegreeID: an empty year ID simply gives
    // an empty degree.
    const int I = YearID.isEmpty() ? -1 : FYearList.IndexOf(YearID);
    return I < 0 ? QString() : FYearList.Info(I)->Parent;
}

// ---------------------------------------------------------------------------------------------
// Activation

void TStudPlanView::FireActChange(THeadButtonInfo *, const QString &ID, int Idx, THeaderType T, bool NewActivity)
{
    // The caller sets Actual before it comes here, so a listener that looks at the header sees its
    // new state.
    if (!OnActHeaderChange || !Firing())
        return;
    try {
        OnActHeaderChange(this, ID, Idx, ListOf(T).Info(Idx)->Num, T, NewActivity);
    } catch (...) {
        // A failing listener must not stop the activation of the other headers.
    }
}

namespace {

// Sets Actual of every entry by Rule; the event for those that changed.
template <class Rule, class Fire>
void Walk(TStudPlanHeaderList &L, THeaderType T, Rule R, Fire F)
{
    for (int I = L.Count() - 1; I >= 0; --I) {
        THeadButtonInfo *Info = L.Info(I);
        // Entries whose state stays the same send no event, so listeners hear of changes alone.
        const bool New = R(Info);
        if (New != Info->Actual) {
            Info->Actual = New;
            F(Info, L.ID(I), I, T, New);
        }
    }
}

} // namespace

void TStudPlanView::SetActiveDegree(const QString &DegreeID)
{
    // Stored before the events go out, so a listener that asks for the active header already gets
    // the new one.
    FActiveHeaderType = hetDegree;
    FActiveHeaderID = DegreeID;
    auto Fire = [this](THeadButtonInfo *I, const QString &ID, int Idx, THeaderType T, bool New) {
        FireActChange(I, ID, Idx, T, New);
    };
    // Degrees: every active one is cleared, the chosen one included (it comes back below).
    for (int I = FDegreeList.Count() - 1; I >= 0; --I) {
        THeadButtonInfo *Info = FDegreeList.Info(I);
        // A chosen degree that was already active therefore sends an off event here and an on
        // event from ActivateUp.
        if (Info->Actual) {
            Info->Actual = false;
            Fire(Info, FDegreeList.ID(I), I, hetDegree, false);
        }
    }
    // Years under the degree go on and the others go off in one pass; one that stays active sends
    // nothing.
    Walk(FYearList, hetYear, [&](THeadButtonInfo *I) { return I->Parent == DegreeID; }, Fire);
    Walk(FSemesterList, hetSemester,
        [&](THeadButtonInfo *I) {
            // A semester reaches its degree through its year, so one without a known year is
            // switched off.
            const int Y = FYearList.IndexOf(I->Parent);
            return Y >= 0 && FYearList.Info(Y)->Parent == DegreeID;
        },
        Fire);
    // Comes last, since the loop over the degrees has cleared the chosen one too.
    ActivateUp(hetDegree, DegreeID);
    InvalidateHeader();
}

void TStudPlanView::ActivateUp(THeaderType T, QString ID)
{
    // The header, then its year and its degree where it has them.
    for (;;) {
        TStudPlanHeaderList &L = ListOf(T);
        const int I = L.Find(ID);
        THeadButtonInfo *Info = L.Info(I);
        // Set and reported without comparing with the old state, so callers switch the headers on
        // this path off beforehand. A semester S1 in year Y1 of degree D1 reports S1, then Y1,
        // then D1.
        Info->Actual = true;
        FireActChange(Info, L.ID(I), I, T, true);
        // Ends at a degree or at a header without a parent, which is the top of a plan that lacks
        // the upper levels.
        if (T == hetDegree || Info->Parent.isEmpty())
            return;
        // Both ID and T are the method's own copies and climb one level per round.
        ID = Info->Parent;
        T = T == hetSemester ? hetYear : hetDegree;
    }
}

void TStudPlanView::SetActiveYear(const QString &YearID)
{
    FActiveHeaderType = hetYear;
    FActiveHeaderID = YearID;
    auto Fire = [this](THeadButtonInfo *I, const QString &ID, int Idx, THeaderType T, bool New) {
        FireActChange(I, ID, Idx, T, New);
    };
    auto Off = [](THeadButtonInfo *) { return false; };
    // Degrees and years are all switched off, the chosen year and its degree included; ActivateUp
    // brings those two back with an on event.
    Walk(FDegreeList, hetDegree, Off, Fire);
    Walk(FYearList, hetYear, Off, Fire);
    // Activating a year activates its semesters, while ActivateUp below goes upwards only.
    Walk(FSemesterList, hetSemester, [&](THeadButtonInfo *I) { return I->Parent == YearID; }, Fire);
    ActivateUp(hetYear, YearID);
    InvalidateHeader();
}

void TStudPlanView::SetActiveSemester(const QString &SemesterID)
{
    // Must precede the two assignments, because it resets the active type and ID. Choosing the
    // same semester again thus reports off and then on.
    SetNoActiveHeader();
    FActiveHeaderType = hetSemester;
    FActiveHeaderID = SemesterID;
    ActivateUp(hetSemester, SemesterID);
    InvalidateHeader();
}

void TStudPlanView::SetNoActiveHeader()
{
    // The state without an active header is the degree type with an empty ID; there is no separate
    // value for it.
    FActiveHeaderType = hetDegree;
    FActiveHeaderID.clear();
    auto Fire = [this](THeadButtonInfo *I, const QString &ID, int Idx, THeaderType T, bool New) {
        FireActChange(I, ID, Idx, T, New);
    };
    auto Off = [](THeadButtonInfo *) { return false; };
    Walk(FDegreeList, hetDegree, Off, Fire);
    Walk(FYearList, hetYear, Off, Fire);
    Walk(FSemesterList, hetSemester, Off, Fire);
    InvalidateHeader();
}

QString TStudPlanView::ActiveDegreeID() const
{
    switch (FActiveHeaderType) {
    case hetDegree: return FActiveHeaderID;
    case hetYear: return GetYearIDParent(FActiveHeaderID);
    // Climbs two levels; a missing year or degree on the way ends in an empty ID.
    case hetSemester: return GetYearIDParent(GetSemesterIDParent(FActiveHeaderID));
    }
    return QString();
}

int TStudPlanView::ActiveYearIDCount() const
{
    switch (FActiveHeaderType) {
    case hetDegree: {
        int N = 0;
        // The comparison counts as 0 or 1, so N becomes the number of years under the active
        // degree.
        for (int I = 0; I < FYearList.Count(); ++I)
            N += FYearList.Info(I)->Parent == FActiveHeaderID;
        return N;
    }
    case hetYear: return FActiveHeaderID.isEmpty() ? 0 : 1;
    // A semester has at most one year, and none if its parent ID is empty or the semester is
    // unknown.
    case hetSemester: return GetSemesterIDParent(FActiveHeaderID).isEmpty() ? 0 : 1;
    }
    return 0;
}

QString TStudPlanView::GetActiveYearID(int Index) const
{
    switch (FActiveHeaderType) {
    case hetDegree:
        // Index is lowered only at a year of the active degree, because the parent test comes
        // first. Index 1 passes the first such year and returns the second; one too large, or a
        // negative one, gives an empty ID.
        for (int I = 0; I < FYearList.Count(); ++I)
            if (FYearList.Info(I)->Parent == FActiveHeaderID && Index-- == 0)
                return FYearList.ID(I);
        return QString();
    // With a year or semester active at most one year exists, and Index is not looked at.
    case hetYear: return FActiveHeaderID;
    case hetSemester: return GetSemesterIDParent(FActiveHeaderID);
    }
    return QString();
}

int TStudPlanView::ActiveSemesterIDCount() const
{
    int N = 0;
    switch (FActiveHeaderType) {
    case hetDegree:
        // Goes through the year to find the degree; a semester whose year is unknown is not
        // counted.
        for (int I = 0; I < FSemesterList.Count(); ++I) {
            const int Y = FYearList.IndexOf(FSemesterList.Info(I)->Parent);
            N += Y >= 0 && FYearList.Info(Y)->Parent == FActiveHeaderID;
        }
        return N;
    case hetYear:
        for (int I = 0; I < FSemesterList.Count(); ++I)
            N += FSemesterList.Info(I)->Parent == FActiveHeaderID;
        return N;
    case hetSemester: return FActiveHeaderID.isEmpty() ? 0 : 1;
    }
    return 0;
}

QString TStudPlanView::GetActiveSemesterID(int Index) const
{
    switch (FActiveHeaderType) {
    case hetDegree:
        // Counted from the end of the list.
        for (int I = FSemesterList.Count() - 1; I >= 0; --I) {
            const int Y = FYearList.IndexOf(FSemesterList.Info(I)->Parent);
            if (Y >= 0 && FYearList.Info(Y)->Parent == FActiveHeaderID && Index-- == 0)
                return FSemesterList.ID(I);
        }
        return QString();
    // Under a year the count runs from the front: index 0 is its first semester in the list,
    // whereas under a degree it is the last one.
    case hetYear:
        for (int I = 0; I < FSemesterList.Count(); ++I)
            if (FSemesterList.Info(I)->Parent == FActiveHeaderID && Index-- == 0)
                return FSemesterList.ID(I);
        return QString();
    case hetSemester: return FActiveHeaderID;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Loading

void TStudPlanView::AddAllHeaders(TZpDataSet *Data, const QString &fnameDegreeID, const QString &fnameDegreeNum,
    const QString &fnameYearID, const QString &fnameYearNum, const QString &fnameSemesterID,
    const QString &fnameSemesterNum)
{
    // The tree is built level by level from the top. Each header starts a new pass over the
    // dataset to find its children, so the rows may come in any order.
    BeginUpdate();
    // A failing load still closes the bracket: the view stays usable with what was built.
    TryFinally(
        [&] {
            // The old tree goes first, even when there is no dataset, which leaves the plan empty.
            Clear();
            if (!Data)
                return;
            // Adds the semesters of year Y. An empty Y means the plan has no years, so no row is
            // filtered out and the semesters get an empty parent.
            auto Semesters = [&](const QString &Y) {
                std::vector<TCollected> L;
                Data->First();
                while (!Data->Eof()) {
                    // A number that cannot be read becomes 0. Since Collect keeps one entry per
                    // number, several such semesters in one year would give only the first.
                    if (Y.isEmpty() || FieldText(Data, fnameYearID) == Y)
                        Collect(L, StrToIntDef(FieldText(Data, fnameSemesterNum), 0), FieldText(Data, fnameSemesterID));
                    Data->Next();
                }
                for (std::size_t I = 0; I < L.size(); ++I) {
                    // The index passed to the listener is the position among the siblings after
                    // sorting, not in the whole list. The caption stays empty without a listener,
                    // and an exception from it is not caught here.
                    QString Caption;
                    if (OnGetHeaderCaption && Firing())
                        OnGetHeaderCaption(this, L[I].ID, int(I), L[I].Num, hetSemester, Caption);
                    AddSemester(L[I].ID, Y, Caption, L[I].Num);
                }
            };
            // Adds the years of degree D, each followed by its semesters; an empty D takes the
            // years of all rows.
            auto Years = [&](const QString &D) {
                std::vector<TCollected> L;
                Data->First();
                while (!Data->Eof()) {
                    if (D.isEmpty() || FieldText(Data, fnameDegreeID) == D)
                        Collect(L, StrToIntDef(FieldText(Data, fnameYearNum), 0), FieldText(Data, fnameYearID));
                    Data->Next();
                }
                // If no year is found, the semesters become the top level, but only in a plan
                // without degrees. A degree without years stays childless.
                if (L.empty()) {
                    if (D.isEmpty())
                        Semesters(QString());
                    return;
                }
                for (std::size_t I = 0; I < L.size(); ++I) {
                    QString Caption;
                    if (OnGetHeaderCaption && Firing())
                        OnGetHeaderCaption(this, L[I].ID, int(I), L[I].Num, hetYear, Caption);
                    // The year is added before its semesters, which refer to it by ID.
                    AddYear(L[I].ID, D, Caption, L[I].Num);
                    Semesters(L[I].ID);
                }
            };
            // The field names given decide the topmost level to look for: degrees, else years,
            // else semesters alone.
            if (!fnameDegreeID.isEmpty()) {
                std::vector<TCollected> L;
                Data->First();
                while (!Data->Eof()) {
                    Collect(L, StrToIntDef(FieldText(Data, fnameDegreeNum), 0), FieldText(Data, fnameDegreeID));
                    Data->Next();
                }
                // The degree field was named but no row filled it, so the plan starts at the
                // years.
                if (L.empty()) {
                    Years(QString());
                    return;
                }
                for (std::size_t I = 0; I < L.size(); ++I) {
                    QString Caption;
                    if (OnGetHeaderCaption && Firing())
                        OnGetHeaderCaption(this, L[I].ID, int(I), L[I].Num, hetDegree, Caption);
                    AddDegree(L[I].ID, Caption, L[I].Num);
                    Years(L[I].ID);
                }
            } else if (!fnameYearID.isEmpty()) {
                Years(QString());
            } else {
                Semesters(QString());
            }
        },
        [&] {
            // Requested inside the update bracket, and also after a failed load, so the screen
            // shows the tree as it now is.
            Invalidate();
            EndUpdate();
        });
}

void TStudPlanView::AddAllData(TZpDataSet *Data, const QString &fnameSemesterID, const QString &fnamePredmetID,
    const QString &fnamePredmetPlanuID, const QString &fnameZkratka, const QString &fnameNazev,
    const QString &fnameGarant, const QString &fnameKredity, const QString &fnamePVSkupinaID,
    const QString &fnamePovinnost, const QString &fnameTypPredmetu, const QString &fnameZakonceniText)
{
    BeginUpdate();
    TryFinally(
        [&] {
            // Cleared once for the whole load, because AddData appends to what a column already
            // holds.
            ClearData();
            // Each semester makes its own pass over the dataset and picks its rows by the filter,
            // so the rows need not be ordered by semester.
            for (int I = FSemesterList.Count() - 1; I >= 0; --I) {
                const QString ID = FSemesterList.ID(I);
                AddData(ID, Data, fnamePredmetID, fnamePredmetPlanuID, fnameZkratka, fnameNazev, fnameGarant,
                    fnameKredity, fnamePVSkupinaID, fnamePovinnost, fnameTypPredmetu, fnameZakonceniText,
                    fnameSemesterID, ID);
            }
        },
        [&] {
            // Like the load of the headers, this closes with a repaint request and EndUpdate even
            // if a column fails.
            InvalidateData();
            EndUpdate();
        });
}

void TStudPlanView::AddData(const QString &SemesterID, TZpDataSet *Data, const QString &fnamePredmetID,
    const QString &fnamePredmetPlanuID, const QString &fnameZkratka, const QString &fnameNazev,
    const QString &fnameGarant, const QString &fnameKredity, const QString &fnamePVSkupinaID,
    const QString &fnamePovinnost, const QString &fnameTypPredmetu, const QString &fnameZakonceniText,
    const QString &FltrColumnName, const QString &FltrColumnVal)
{
    // Without a dataset the column keeps its subjects.
    if (!Data) {
        InvalidateData();
        return;
    }
    // New rows are added behind the existing ones; a caller that wants to replace them clears the
    // column first, as AddAllData does.
    TItemInfoList &Column = *FSemesterList.Info(FSemesterList.Find(SemesterID))->Data;
    // For fields that may be null in a valid row; null becomes an empty text.
    auto TextOrEmpty = [&](const QString &Name) {
        TZpField *F = Data->FieldByName(Name);
        return F->IsNull() ? QString() : F->AsString();
    };
    Data->First();
    while (!Data->Eof()) {
        // An empty filter name accepts every row. A row that does not match must still advance the
        // dataset before continue, or the loop would stay on it.
        if (!FltrColumnName.isEmpty() && FieldText(Data, FltrColumnName) != FltrColumnVal) {
            Data->Next();
            continue;
        }
        // The column owns the subject; It is a plain pointer used to fill it in.
        Column.push_back(std::make_unique<TItemInfo>());
        TItemInfo *It = Column.back().get();
        It->BlankItem = false;
        It->PredmetID = FieldText(Data, fnamePredmetID);
        It->PredmetPlanuID = FieldText(Data, fnamePredmetPlanuID);
        It->Zkratka = TextOrEmpty(fnameZkratka);
        It->Nazev = TextOrEmpty(fnameNazev);
        It->Garant = TextOrEmpty(fnameGarant);
        TZpField *K = Data->FieldByName(fnameKredity);
        // Missing credits count as zero, in the text form in which Kredity is kept.
        It->Kredity = K->IsNull() ? QStringLiteral("0") : K->AsString();
        TZpField *G = Data->FieldByName(fnamePVSkupinaID);
        // Both a null and an empty group become group "1", so a loaded subject does not end up
        // without a group ID.
        It->PVSkupinaID = G->IsNull() ? QStringLiteral("1") : RepairGrpID(G->AsString());
        // Depends on the repaired group ID, so PVSkupinaID has to be set on the line before.
        It->Povinnost = TypeToPriority(FieldText(Data, fnamePovinnost), It->PVSkupinaID);
        It->Stav = iisENo;
        // This field and the next are optional: an empty field name leaves the text empty and asks
        // the dataset for nothing.
        It->TypPredmetu = fnameTypPredmetu.isEmpty() ? QString() : FieldText(Data, fnameTypPredmetu);
        It->ZakonceniText = fnameZakonceniText.isEmpty() ? QString() : TextOrEmpty(fnameZakonceniText);
        Data->Next();
    }
    // Sorted once after the last row, since the rows were appended in dataset order.
    SortData();
    InvalidateData();
}

TItemInfo *TStudPlanView::AddDataItem(const QString &SemesterID)
{
    // Hands out an empty subject for the caller to fill. Nothing is sorted or repainted here, so
    // that is left to the caller once the fields are set.
    TItemInfoList &Column = *FSemesterList.Info(FSemesterList.Find(SemesterID))->Data;
    Column.push_back(std::make_unique<TItemInfo>());
    // The column keeps ownership; the caller must not delete the item.
    return Column.back().get();
}

QString TStudPlanView::RepairGrpID(const QString &GrpID)
{
    return GrpID.isEmpty() ? QStringLiteral("1") : GrpID;
}

// ---------------------------------------------------------------------------------------------
// Credit sums

int TStudPlanView::GetSumaKredituForSemester(const QString &SemesterID, const QString &TypeID) const
{
    // An unknown semester adds nothing, so the sums built on this method need no check of their
    // own.
    const int S = FSemesterList.IndexOf(SemesterID);
    if (S < 0)
        return 0;
    int Sum = 0;
    // Walks Data and not VisibleIdx, so subjects of hidden types count as well.
    for (const auto &It : *FSemesterList.Info(S)->Data) {
        // Povinnost holds a priority text; its type index is looked up and checked against the
        // list before the type ID is compared. Credits that are no number count as 0, so "5", "x"
        // and "3" of one type give 8.
        const int T = TypeIndexOf(It->Povinnost);
        if (T >= 0 && T < FItemTypes.size() && FItemTypes.at(T) == TypeID)
            Sum += StrToIntDef(It->Kredity, 0);
    }
    return Sum;
}

int TStudPlanView::GetSumaKredituForYear(const QString &YearID, const QString &TypeID) const
{
    int Sum = 0;
    // Adds up the semesters whose parent is this year; an unknown year gives 0.
    for (int I = 0; I < FSemesterList.Count(); ++I)
        if (FSemesterList.Info(I)->Parent == YearID)
            Sum += GetSumaKredituForSemester(FSemesterList.ID(I), TypeID);
    return Sum;
}

int TStudPlanView::GetSumaKredituForDegree(const QString &DegreeID, const QString &TypeID) const
{
    int Sum = 0;
    for (int I = 0; I < FSemesterList.Count(); ++I) {
        // The degree is found through the semester's year, so a semester without a known year
        // belongs to no degree sum.
        const int Y = FYearList.IndexOf(FSemesterList.Info(I)->Parent);
        if (Y >= 0 && FYearList.Info(Y)->Parent == DegreeID)
            Sum += GetSumaKredituForSemester(FSemesterList.ID(I), TypeID);
    }
    return Sum;
}

int TStudPlanView::GetSumaKredituForAll(const QString &TypeID) const
{
    int Sum = 0;
    // Takes in semesters without a year or degree too, so the result can exceed the sum over the
    // degrees.
    for (int I = 0; I < FSemesterList.Count(); ++I)
        Sum += GetSumaKredituForSemester(FSemesterList.ID(I), TypeID);
    return Sum;
}

// ---------------------------------------------------------------------------------------------
// The focused subject

namespace {

bool FocusValid(int X, int Y, int Columns, int Rows)
{
    // Rows is FRowCount, which GetUpdatedYRange keeps at 1 or more, so the focus can be valid in a
    // column that has no subject.
    return X >= 0 && X < Columns && Y >= 0 && Y < Rows;
}

} // namespace

QString TStudPlanView::FocusedItem_SemesterID() const
{
    // Tells the semester of the focused column even if no subject stands in the focused row.
    return FocusValid(FXFocus, FYFocus, ColumnCount(), FRowCount) ? FSemesterList.ID(FXFocus) : QString();
}

int TStudPlanView::FocusedItem_SemesterNum() const
{
    return FocusValid(FXFocus, FYFocus, ColumnCount(), FRowCount) ? FSemesterList.Info(FXFocus)->Num : -1;
}

int TStudPlanView::FocusedItem_YearIdx() const
{
    // The result is -1 both for an invalid focus and for a semester without a known year; the year
    // and degree methods below rest on this one test.
    if (!FocusValid(FXFocus, FYFocus, ColumnCount(), FRowCount))
        return -1;
    return FYearList.IndexOf(FSemesterList.Info(FXFocus)->Parent);
}

QString TStudPlanView::FocusedItem_YearID() const
{
    const int Y = FocusedItem_YearIdx();
    return Y < 0 ? QString() : FYearList.ID(Y);
}

int TStudPlanView::FocusedItem_YearNum() const
{
    const int Y = FocusedItem_YearIdx();
    return Y < 0 ? -1 : FYearList.Info(Y)->Num;
}

int TStudPlanView::FocusedItem_DegreeIdx() const
{
    const int Y = FocusedItem_YearIdx();
    // One level further up the same chain; -1 from either step means that there is no degree.
    return Y < 0 ? -1 : FDegreeList.IndexOf(FYearList.Info(Y)->Parent);
}

QString TStudPlanView::FocusedItem_DegreeID() const
{
    const int D = FocusedItem_DegreeIdx();
    return D < 0 ? QString() : FDegreeList.ID(D);
}

int TStudPlanView::FocusedItem_DegreeNum() const
{
    const int D = FocusedItem_DegreeIdx();
    return D < 0 ? -1 : FDegreeList.Info(D)->Num;
}

// Writes one getter per text field. The argument is at once the end of the method's name and the
// name of the TItemInfo field, so the two must match. Without a focused subject the getter returns
// an empty text.
#define ZP_FOCUSED_FIELD(Name)                                  \
    QString TStudPlanView::FocusedItem_##Name() const           \
    {                                                           \
        const TItemInfo *It = GetColItem(FXFocus, FYFocus);     \
        return It ? It->Name : QString();                       \
    }
ZP_FOCUSED_FIELD(PredmetID)
ZP_FOCUSED_FIELD(PredmetPlanuID)
ZP_FOCUSED_FIELD(Zkratka)
ZP_FOCUSED_FIELD(Nazev)
ZP_FOCUSED_FIELD(Garant)
ZP_FOCUSED_FIELD(Kredity)
ZP_FOCUSED_FIELD(PVSkupinaID)
ZP_FOCUSED_FIELD(TypPredmetu)
ZP_FOCUSED_FIELD(ZakonceniText)
#undef ZP_FOCUSED_FIELD

QString TStudPlanView::FocusedItem_Povinnost() const
{
    // Not built by the macro, because the stored priority text has to be turned back into its
    // type.
    const TItemInfo *It = GetColItem(FXFocus, FYFocus);
    return It ? PriorityToType(It->Povinnost) : QString();
}

TStavPredmetu TStudPlanView::FocusedItem_Stav() const
{
    const TItemInfo *It = GetColItem(FXFocus, FYFocus);
    // Without a subject the answer is the same state that AddData gives to a newly loaded one.
    return It ? It->Stav : iisENo;
}

void TStudPlanView::SetFocusedItem_Kredity(const QString &Value)
{
    TItemInfo *It = GetColItem(FXFocus, FYFocus);
    if (!It)
        return;
    // Stored as given, without a check for a number; the sums count other text as 0. A repaint of
    // this one cell is enough here, since the row keeps its group and type.
    It->Kredity = Value;
    InvalidateCell(FXFocus, FYFocus);
}

void TStudPlanView::SetFocusedItem_PVSkupinaID(const QString &Value)
{
    TItemInfo *It = GetColItem(FXFocus, FYFocus);
    if (!It)
        return;
    // The new priority string first: an unknown type leaves the row as it was.
    const QString P = TypeToPriority(PriorityToType(It->Povinnost), Value);
    It->PVSkupinaID = Value;
    It->Povinnost = P;
    // The focus is kept by position and not by subject: whichever row stands there after
    // UpdateData is focused. The fields are written directly, so nothing scrolls and OnSelect does
    // not fire.
    const TPoint Focus(FXFocus, FYFocus);
    UpdateData();
    FXFocus = Focus.X;
    FYFocus = Focus.Y;
    InvalidateData();
}

void TStudPlanView::SetFocusedItem_Povinnost(const QString &Value)
{
    TItemInfo *It = GetColItem(FXFocus, FYFocus);
    if (!It)
        return;
    // The priority text is made from type and group together, so a change of either one has to
    // build it again.
    It->Povinnost = TypeToPriority(Value, It->PVSkupinaID);
    // Saved and restored around UpdateData as in SetFocusedItem_PVSkupinaID, again by position.
    const TPoint Focus(FXFocus, FYFocus);
    UpdateData();
    FXFocus = Focus.X;
    FYFocus = Focus.Y;
    InvalidateData();
}
