// Loading the timetable view's axes from datasets: days, super groups with their groups, the time
// boxes of a time line, and the item tree sized to the collections.
#include "package/timetable/RozvrhView.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// An empty FieldName means the caller has no such column: the result is then an empty text and the
// dataset is not asked for a field at all. AddSuperGroupsAndGroups reads the optional time line
// columns through it.
QString FieldText(TZpDataSet *DataSet, const QString &FieldName)
{
    return FieldName.isEmpty() ? QString() : DataSet->FieldByName(FieldName)->AsString();
}

// A time of day from hours and minutes as four digits ("0720" is 07:20).
TDateTime FourDigitTime(const QString &Text)
{
    // Works on a copy and puts the colon after the second character, so "0720" becomes "07:20" and
    // "1345" becomes "13:45" before StrToTime parses it. A text shorter than two characters gets
    // the colon at its end instead, because there is no position 2 to insert at.
    QString T = Text;
    if (T.size() >= 2)
        T.insert(2, QLatin1Char(':'));
    else
        T.append(QLatin1Char(':'));
    return StrToTime(T);
}

// The whole text as an integer; -1 and texts that are not integers have no value.
std::optional<qlonglong> GroupNumber(const QString &Name)
{
    bool Ok = false;
    const qlonglong V = Name.toLongLong(&Ok);
    // Names without a value are compared as texts by GroupCmp and come after the numbered ones.
    if (!Ok || V == -1)
        return std::nullopt;
    return V;
}

} // namespace

void TTimeLine::AddTimeBoxes(TZpDataSet *Data, const QString &fnameID, const QString &fnameNumber,
    const QString &fnameCasOd, const QString &fnameCasDo)
{
    // Rewinds the dataset first, so its position on entry does not matter, and leaves it past the
    // last row. Boxes are appended in row order to those already in the time line.
    Data->First();
    while (!Data->Eof()) {
        AddTimeBox(Data->FieldByName(fnameID)->AsString(), Data->FieldByName(fnameNumber)->AsInteger(),
            Data->FieldByName(fnameCasOd)->AsString(), Data->FieldByName(fnameCasDo)->AsString());
        Data->Next();
    }
}

void TTimeLine::AddTimeBox(const QString &aID, int aNumber, const QString &aCasOd, const QString &aCasDo)
{
    TTimeBox *Box = FTimeBoxes->Add();
    Box->SetID(aID);
    Box->SetNumber(aNumber);
    Box->SetCasOd(FourDigitTime(aCasOd));
    Box->SetCasDo(FourDigitTime(aCasDo));
}

void TRozvrhView::AddDays(TZpDataSet *DataSet, const QString &fnameDenID, const QString &fnameDenZkratka)
{
    // Days are appended in row order and earlier ones stay. Either field name may be empty: the
    // property is then left as the new day has it, but each row still makes a day.
    DataSet->First();
    while (!DataSet->Eof()) {
        TRozvrhDay *Day = FDays->Add();
        if (!fnameDenID.isEmpty())
            Day->SetID(DataSet->FieldByName(fnameDenID)->AsString());
        if (!fnameDenZkratka.isEmpty())
            Day->SetZkratka(DataSet->FieldByName(fnameDenZkratka)->AsString());
        DataSet->Next();
    }
}

void TRozvrhView::AddOneSuperGroupAndGroup(const QString &GroupID)
{
    // Builds the smallest group axis: one super group holding one group, which uses the time line
    // at index 0.
    TRozvrhSuperGroup *Super = FSuperGroups->Add();
    TRozvrhGroup *Group = Super->Groups()->Add();
    Group->SetID(GroupID);
    Group->SetDefaultTimeLineIdx(0);
}

int TRozvrhView::GroupCmp(TStringList *List, int Index1, int Index2)
{
    // Numbers come first by value, then the other names by case-sensitive text order: "10", "B",
    // "9", "-1" sort to "9", "10", "-1", "B". "07" and "7" compare as equal, so the stable sort in
    // AddSuperGroupsAndGroups keeps them in row order.
    const QString A = List->Strings(Index1), B = List->Strings(Index2);
    const std::optional<qlonglong> VA = GroupNumber(A), VB = GroupNumber(B);
    if (VA && VB)
        return *VA < *VB ? -1 : *VA > *VB ? 1 : 0;
    if (VA)
        return -1;
    if (VB)
        return 1;
    if (A == B)
        return 0;
    return QString::compare(A, B, Qt::CaseSensitive) < 0 ? -1 : 1;
}

void TRozvrhView::AddSuperGroupsAndGroups(TZpDataSet *DataSet, const TStrArr &fnameSuperGroupID,
    const QString &fnameSuperGroupName, const QString &fnameGroupID, const QString &fnameGroupName,
    const QString &fnameTimeLineID, const QString &fnameTimeLineSubID)
{
    // The names met in the current run with their groups (names may repeat), and the group ids
    // met in the whole call.
    TStringList Names(true);
    // Ids are kept case-folded, so "a1" and "A1" count as one group. The set is not emptied
    // between runs: an id met under one super group is left out of each later one.
    QSet<QString> SeenIDs;
    TRozvrhSuperGroup *Current = nullptr;
    auto Finish = [&] {
        if (!Current)
            return;
        // Sorts indexes rather than the list itself, so a name and its info object stay paired and
        // equal names keep their row order. Current must still be the super group of the finished
        // run here.
        std::vector<int> Order(std::size_t(Names.Count()));
        for (int I = 0; I < Names.Count(); ++I)
            Order[std::size_t(I)] = I;
        std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return GroupCmp(&Names, A, B) < 0; });
        for (int I : Order) {
            const auto *Info = static_cast<const TPomGroupInfo *>(Names.Objects(I));
            TRozvrhGroup *Group = Current->Groups()->Add();
            Group->SetID(Info->GroupID);
            Group->SetZkratka(Names.Strings(I));
            Group->SetDefaultTimeLineIdx(Info->DefTimeLineIdx);
        }
        Names.Clear();
    };
    BeginUpdate();
    TryFinally(
        [&] {
            const int K = int(fnameSuperGroupID.size());
            QStringList Previous;
            for (int N = 0; N < K; ++N)
                Previous.append(QString());
            // Previous starts as K empty texts, so a first row with an empty key would look like a
            // continuation and leave Current null. The flag forces a super group for the first
            // row, also when K is 0; the whole dataset then falls into that one.
            bool FirstRow = true;
            DataSet->First();
            while (!DataSet->Eof()) {
                QStringList Key;
                for (int N = 0; N < K; ++N)
                    Key.append(DataSet->FieldByName(fnameSuperGroupID.at(N))->AsString());
                // Only neighbouring rows are compared, so the rows must come ordered by the key.
                // With keys A, A, B, A the last row opens a third super group instead of returning
                // to the first.
                if (FirstRow || Key != Previous) {
                    FirstRow = false;
                    // Writes out the collected groups before Current moves on; otherwise they
                    // would land in the next super group.
                    Finish();
                    Current = FSuperGroups->Add();
                    if (!fnameSuperGroupName.isEmpty())
                        Current->SetZkratka(DataSet->FieldByName(fnameSuperGroupName)->AsString());
                    for (int N = 0; N < K; ++N) {
                        Previous[N] = Key.at(N);
                        Current->SetID(N, Key.at(N));
                    }
                }
                const QString GroupID = DataSet->FieldByName(fnameGroupID)->AsString();
                const QString GroupName = DataSet->FieldByName(fnameGroupName)->AsString();
                const QString Folded = GroupID.toCaseFolded();
                if (!SeenIDs.contains(Folded)) {
                    SeenIDs.insert(Folded);
                    auto *Info = new TPomGroupInfo;
                    Info->GroupID = GroupID;
                    Names.AddObject(GroupName, Info);
                    Info->DefTimeLineIdx = FTimeLines->IndexOfTimeLineID(
                        FieldText(DataSet, fnameTimeLineID), FieldText(DataSet, fnameTimeLineSubID));
                }
                DataSet->Next();
            }
            // No key change follows the last run, so its groups are written here. With an empty
            // dataset Current is still null and nothing happens.
            Finish();
        },
        [this] { EndUpdate(); });
}

void TRozvrhView::AddZeroRozvrh()
{
    BeginUpdate();
    TryFinally(
        [this] {
            // Each level only grows, so existing entries keep their data and a second call adds
            // just what is missing. With 1 week, 5 days and super groups of 3 and 1 groups, an
            // empty tree gets 5 × (3 + 1) = 20 group entries, each with one line.
            if (int(FData.size()) < FWeeks->Count())
                FData.resize(std::size_t(FWeeks->Count()));
            for (TRozvrhViewWeekData &Week : FData) {
                if (int(Week.DayData.size()) < FDays->Count())
                    Week.DayData.resize(std::size_t(FDays->Count()));
                for (TRozvrhViewDayData &Day : Week.DayData) {
                    if (int(Day.SuperGroupData.size()) < FSuperGroups->Count())
                        Day.SuperGroupData.resize(std::size_t(FSuperGroups->Count()));
                    for (int S = 0; S < int(Day.SuperGroupData.size()); ++S) {
                        // An entry without its super group raises the collection's index error.
                        const int Groups = FSuperGroups->GetSuperGroup(S)->Groups()->Count();
                        std::vector<TRozvrhViewGroupData> &GroupData = Day.SuperGroupData[std::size_t(S)].GroupData;
                        if (int(GroupData.size()) < Groups)
                            GroupData.resize(std::size_t(Groups));
                        for (TRozvrhViewGroupData &Group : GroupData)
                            if (Group.LineData.empty())
                                Group.LineData.resize(1);
                    }
                }
            }
        },
        [this] { EndUpdate(); });
}
