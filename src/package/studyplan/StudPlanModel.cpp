// The study plan's model: subject rows, groups and their fullness, header lists, the view's
// construction and properties, and the subject types with the priority string.
#include "package/studyplan/StudPlanView.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// Credits are kept as text; an empty or non-numeric value counts as 0 here, so such a subject
// still counts as a subject but adds no credits.
int Credits(const QString &Text)
{
    return StrToIntDef(Text, 0);
}

// A limit is reached by Value; a Null (or empty) limit never is.
bool Reached(int Value, const Variant &Limit, bool Strict)
{
    if (Limit.IsNull() || Limit.IsEmpty())
        return false;
    const int L = Limit.AsInteger();
    // With a limit of 5, a value of 5 passes the plain test but not the strict one, and 6 passes
    // both: plain means full, strict means overfull.
    return Strict ? Value > L : Value >= L;
}

// P is the outcome of the subject count test and K that of the credit test; the group's mode picks
// which of them decides. With P true and K false, gwmLimitOneOfThem gives true and
// gwmLimitBothOfThem gives false.
bool ByMode(TGroupWorkMode Mode, bool P, bool K)
{
    switch (Mode) {
    case gwmLimitPredmety: return P;
    case gwmLimitKredity: return K;
    case gwmLimitOneOfThem: return P || K;
    case gwmLimitBothOfThem: return P && K;
    }
    // A mode value outside the four cases is judged by the subject count alone.
    return P;
}

// Does not return, so callers can use the index straight after their check without an else branch.
[[noreturn]] void IndexError(int Index)
{
    throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Rows and groups

void TItemInfo::Assign(const TItemInfo &Source)
{
    BlankItem = Source.BlankItem;
    PredmetID = Source.PredmetID;
    PredmetPlanuID = Source.PredmetPlanuID;
    Zkratka = Source.Zkratka;
    Nazev = Source.Nazev;
    Kredity = Source.Kredity;
    PVSkupinaID = Source.PVSkupinaID;
    Povinnost = Source.Povinnost;
    Stav = Source.Stav;
    TypPredmetu = Source.TypPredmetu;
}

void TGroupInfo::Assign(const TGroupInfo &Source)
{
    CisloSkupiny = Source.CisloSkupiny;
    NazevSkupiny = Source.NazevSkupiny;
    MinPocetPredmetu = Source.MinPocetPredmetu;
    MaxPocetPredmetu = Source.MaxPocetPredmetu;
    MinPocetKreditu = Source.MinPocetKreditu;
    MaxPocetKreditu = Source.MaxPocetKreditu;
    AktPocetPredmetu = Source.AktPocetPredmetu;
    NewPocetPredmetu = Source.NewPocetPredmetu;
    AktPocetKreditu = Source.AktPocetKreditu;
    NewPocetKreditu = Source.NewPocetKreditu;
    WorkMode = Source.WorkMode;
}

// Looks only at the Akt counters, which UpdateData fills from rows in state iisDYes; rows in state
// iisEYes do not make the group full here.
bool TGroupInfo::SkupinaJePlna() const
{
    return ByMode(WorkMode, Reached(AktPocetPredmetu, MaxPocetPredmetu, false),
        Reached(AktPocetKreditu, MaxPocetKreditu, false));
}

// Adds the New counters and the proposed subject to the Akt ones. With a maximum of 3, one Akt,
// one New and AddPredmetu 1 the sum is 3, so under gwmLimitPredmety the group would be full.
bool TGroupInfo::SkupinaBudePlna(int AddPredmetu, const QString &AddKreditu) const
{
    return ByMode(WorkMode, Reached(AktPocetPredmetu + NewPocetPredmetu + AddPredmetu, MaxPocetPredmetu, false),
        Reached(AktPocetKreditu + NewPocetKreditu + Credits(AddKreditu), MaxPocetKreditu, false));
}

// Same sums as SkupinaBudePlna but with the strict test: 3 subjects against a maximum of 3 give
// false, 4 give true.
bool TGroupInfo::SkupinaBudePreplnena(int AddPredmetu, const QString &AddKreditu) const
{
    return ByMode(WorkMode, Reached(AktPocetPredmetu + NewPocetPredmetu + AddPredmetu, MaxPocetPredmetu, true),
        Reached(AktPocetKreditu + NewPocetKreditu + Credits(AddKreditu), MaxPocetKreditu, true));
}

// Changes only the New counters; the Akt ones are set when UpdateData recounts the rows.
void TGroupInfo::AddPredmet(const TItemInfo *Item)
{
    ++NewPocetPredmetu;
    NewPocetKreditu += Credits(Item->Kredity);
}

// Undoes AddPredmet exactly only while the item's Kredity text is the same as when it was added.
void TGroupInfo::DelPredmet(const TItemInfo *Item)
{
    --NewPocetPredmetu;
    NewPocetKreditu -= Credits(Item->Kredity);
}

// ---------------------------------------------------------------------------------------------
// Header lists

const QString &TStudPlanHeaderList::ID(int I) const
{
    if (I < 0 || I >= Count())
        IndexError(I);
    return FIDs.at(I);
}

THeadButtonInfo *TStudPlanHeaderList::Info(int I) const
{
    if (I < 0 || I >= Count())
        IndexError(I);
    // The list keeps ownership; the pointer is good until Delete removes the entry.
    return FInfos[std::size_t(I)].get();
}

int TStudPlanHeaderList::IndexOf(const QString &ID) const
{
    for (int I = 0; I < Count(); ++I)
        if (FIDs.at(I).compare(ID, Qt::CaseInsensitive) == 0)
            return I;
    return -1;
}

// For callers that need the header to exist: a miss raises, with -1 in the message, instead of
// returning -1 as IndexOf does.
int TStudPlanHeaderList::Find(const QString &ID) const
{
    const int I = IndexOf(ID);
    if (I < 0)
        IndexError(I);
    return I;
}

void TStudPlanHeaderList::Add(const QString &ID, std::unique_ptr<THeadButtonInfo> Info)
{
    FIDs.append(ID);
    FInfos.push_back(std::move(Info));
}

void TStudPlanHeaderList::Delete(int I)
{
    if (I < 0 || I >= Count())
        IndexError(I);
    FIDs.removeAt(I);
    // Erasing the owning pointer frees the header info, and each later header moves down by one
    // index.
    FInfos.erase(FInfos.begin() + I);
}

// ---------------------------------------------------------------------------------------------
// The view

TStudPlanView::TStudPlanView(TComponent *AOwner) : TZPPBaseViewer(AOwner)
{
    FUseRegions = true;
    ControlStyle_Add_DisplayDragImage(this);
    // The view's drag handling hangs on its own event members, so assigning any of these four from
    // outside replaces it.
    OnStartDrag = [this](TObject *Sender, TDragObject *&Obj) { Drag_Start(Sender, Obj); };
    OnDragOver = [this](TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept) {
        Drag_Over(Sender, Source, X, Y, State, Accept);
    };
    OnDragDrop = [this](TObject *Sender, TObject *Source, int X, int Y) { Drag_Drop(Sender, Source, X, Y); };
    OnEndDrag = [this](TObject *Sender, TObject *Target, int X, int Y) { Drag_End(Sender, Target, X, Y); };
    FColors = std::make_unique<TStudPlanColors>(this);
    FDisplayModeOptions[0] = new TDisplayModeOptionsNormal(this);
    FDisplayModeOptions[1] = new TDisplayModeOptionsMini(this);
    FOrText = QStringLiteral(" nebo ");
    FAndText = QStringLiteral(" a ");
    FPredmetuText = QStringLiteral(" p.");
    FKredituText = QStringLiteral(" kr.");
    SetDefaultTypes();
    FOptions = TStudPlanOptions{spoFlatHeader, spoCheckboxsVisible};
    FHeaderButtonSY = ViewDPIpix(18);
    // A view made in code is never loaded: its metrics come from the font at once.
    FDisplayModeOptions[0]->UpdateByFont();
    FDisplayModeOptions[1]->UpdateByFont();
    // Must follow UpdateByFont, since the column width and row height are read from the options at
    // this moment.
    SetLineCellSX(Current()->FColWidth);
    SetLineCellSY(Current()->FRowHeight);
}

TStudPlanView::~TStudPlanView()
{
    DestroyingStarted();
    Clear();
    // One object may serve both modes: it is freed once.
    if (FDisplayModeOptions[1] != FDisplayModeOptions[0])
        delete FDisplayModeOptions[1];
    delete FDisplayModeOptions[0];
    FDisplayModeOptions[0] = FDisplayModeOptions[1] = nullptr;
}

void TStudPlanView::Loaded()
{
    TZPPBaseViewer::Loaded();
    // The form it was loaded on gives the DPI of the header rows.
    FHeaderButtonSY = ViewDPIpix(18);
    UpdateHeaderSize();
    FDisplayModeOptions[0]->UpdateByFont();
    FDisplayModeOptions[1]->UpdateByFont();
    Invalidate();
}

// Gate for handlers: InsertItem, DeleteItem and UpdateData call theirs only when this is true, so
// neither loading nor the designer sets them off.
bool TStudPlanView::Firing() const
{
    return !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning);
}

// FPaintDPI, while set, takes precedence over the core's DPI, and so each size passed through
// ViewDPIpix follows it.
TZpDPIInfo *TStudPlanView::ViewDPI()
{
    return FPaintDPI ? FPaintDPI : GetZpCore(false)->GetDPIInfo(this);
}

int TStudPlanView::ViewDPIpix(int Pix)
{
    return ViewDPI()->GetDPIpix(Pix);
}

void TStudPlanView::SetOptions(TStudPlanOptions Value)
{
    if (Value == FOptions)
        return;
    FOptions = Value;
    Invalidate();
}

void TStudPlanView::SetMiniMode(bool Value)
{
    if (Value == FMiniMode)
        return;
    FMiniMode = Value;
    SetLineCellSX(Current()->FColWidth);
    SetLineCellSY(Current()->FRowHeight);
    UpdateXRange();
    UpdateYRange();
    Invalidate();
}

// Takes over Value; null is ignored. Index must be 0 or 1, as 1 - Index names the other slot. If
// both slots hold A and slot 0 gets B, A lives on in slot 1, and replacing slot 1 later deletes
// it.
void TStudPlanView::SetDisplayModeOptions(int Index, TDisplayModeOptions *Value)
{
    if (!Value || Value == FDisplayModeOptions[Index])
        return;
    // The view owns every object it holds once, whichever slots hold it: the one replaced goes
    // only when the other slot does not hold it too.
    TDisplayModeOptions *Old = FDisplayModeOptions[Index];
    FDisplayModeOptions[Index] = Value;
    if (Old != FDisplayModeOptions[1 - Index])
        delete Old;
}

void TStudPlanView::SetText(QString &Field, const QString &Value)
{
    if (Field == Value)
        return;
    Field = Value;
    InvalidateData();
}

// ---------------------------------------------------------------------------------------------
// Subject types

void TStudPlanView::SetDefaultTypes()
{
    // The three lists are parallel, and a type's position is its sort rank, because TypeToPriority
    // writes that index at the head of the string rows are sorted by. The ID " " marks the
    // compulsory-optional type.
    FItemTypes = {QStringLiteral("P"), QStringLiteral(" "), QStringLiteral("V"), QStringLiteral("D"),
        QStringLiteral("O")};
    FItemTypeColors = {TColor(0xADDEFF), TColor(0xFFCCCC), TColor(0xAFF7F7), TColor(0xAFF7AF), TColor(0xFFFFFF)};
    FItemTypeNames = {QStringLiteral("Povinný"), QStringLiteral("Povinně volitelný"), QStringLiteral("Volitelný"),
        QStringLiteral("Doporučený"), QStringLiteral("Ostatní")};
    FDefTypeID = QStringLiteral("O");
    ShowAllTypes();
}

void TStudPlanView::SetTypes(TZpDataSet *Data, const QString &fnameTypeID, const QString &fnameTypePriority,
    const QString &fnameTypeColor, const QString &DefaultTypeID, const QString &TypeIDBeforePV, TColor PVColor,
    const QString &fnameTypeName, const QString &PVName)
{
    FDefTypeID = DefaultTypeID;
    const int N = Data->RecordCount();
    QStringList Types, Names;
    std::vector<TColor> Colors(std::size_t(std::max(N, 0)), 0);
    for (int I = 0; I < N; ++I) {
        Types.append(QString());
        Names.append(QString());
    }
    Data->First();
    while (!Data->Eof()) {
        const int P = StrToIntDef(Data->FieldByName(fnameTypePriority)->AsString(), 0);
        // The priority is used as a slot number, so it must lie in 0..N-1. The work goes into
        // local lists, so raising here leaves the three type lists as they were. Of two records
        // with one priority, the later wins.
        if (P < 0 || P >= N)
            IndexError(P);
        Types[P] = Data->FieldByName(fnameTypeID)->AsString();
        Colors[std::size_t(P)] = TColor(StrToIntDef(Data->FieldByName(fnameTypeColor)->AsString(), 0xFFFFFF));
        if (!fnameTypeName.isEmpty())
            Names[P] = Data->FieldByName(fnameTypeName)->AsString();
        Data->Next();
    }
    const int Before = int(Types.indexOf(TypeIDBeforePV));
    // With types P, V, D and TypeIDBeforePV "P", Before is 0 and At is 1, giving P, " ", V, D.
    // When the ID is not found, " " goes to the front, and GetTypeBeforePV then raises.
    const int At = Before < 0 ? 0 : Before + 1;
    Types.insert(At, QStringLiteral(" "));
    Names.insert(At, PVName);
    Colors.insert(Colors.begin() + At, PVColor);
    FItemTypes = Types;
    FItemTypeNames = Names;
    FItemTypeColors = Colors;
    ShowAllTypes();
}

// The colour text is itself the type ID here: each distinct text becomes one type, ranked by first
// appearance. Names stay empty, so PriorityToPovinnostName falls back on the ID.
void TStudPlanView::SetTypesAsColor(TZpDataSet *Data, const QString &fnameTypeColor)
{
    FItemTypes.clear();
    FItemTypeNames.clear();
    FItemTypeColors.clear();
    Data->First();
    while (!Data->Eof()) {
        const QString T = Data->FieldByName(fnameTypeColor)->AsString();
        if (!FItemTypes.contains(T)) {
            FItemTypes.append(T);
            FItemTypeNames.append(QString());
            FItemTypeColors.push_back(TColor(StrToIntDef(T, 0xFFFFFF)));
        }
        Data->Next();
    }
    ShowAllTypes();
}

void TStudPlanView::ShowAllTypes()
{
    // FShowTypes has one slot per type, at the same index as FItemTypes; hiding a type empties its
    // slot.
    FShowTypes = FItemTypes;
    UpdateByShowTypes();
}

void TStudPlanView::ShowType(const QString &TypeID)
{
    if (FShowTypes.contains(TypeID))
        return;
    const int N = int(FItemTypes.indexOf(TypeID));
    if (N < 0)
        return;
    FShowTypes[N] = TypeID;
    UpdateByShowTypes();
}

void TStudPlanView::HideType(const QString &TypeID)
{
    const int N = int(FShowTypes.indexOf(TypeID));
    if (N < 0)
        return;
    // The slot is emptied, not removed: ItemIsVisible looks it up by type index, and removal would
    // shift the types after it.
    FShowTypes[N] = QString();
    UpdateByShowTypes();
}

void TStudPlanView::SetTypeVisibility(const QString &TypeID, bool Show)
{
    if (Show)
        ShowType(TypeID);
    else
        HideType(TypeID);
}

bool TStudPlanView::AllTypesShown() const
{
    // A type whose own ID is empty does not count as hidden. DataRowOf uses this answer to decide
    // whether it can skip VisibleIdx.
    for (int I = 0; I < FShowTypes.size(); ++I)
        if (FShowTypes.at(I).isEmpty() && !FItemTypes.at(I).isEmpty())
            return false;
    return true;
}

// Builds the sort key: the type index in positions 0 and 1, low word first, zeros in 2 and 3,
// blanks in 4 and 5 for SortData's marks, and the group ID from 6 on. Type IDs are matched without
// regard to case.
QString TStudPlanView::TypeToPriority(const QString &TypeID, const QString &GrpID)
{
    // Any group other than "1" forces the compulsory-optional type whatever TypeID says: "V" in
    // group "1" has index 2 under the default types, but "V" in group "7" gets index 1.
    const QString T = GrpID != QLatin1String("1") ? QStringLiteral(" ") : TypeID;
    int Index = -1;
    for (int I = 0; I < FItemTypes.size(); ++I)
        if (FItemTypes.at(I).compare(T, Qt::CaseInsensitive) == 0) {
            Index = I;
            break;
        }
    if (Index < 0)
        throw EStudPlanView(QStringLiteral("Unknown type ID: '%1'").arg(T));
    QString R;
    R.reserve(6 + GrpID.size());
    R.append(QChar(char16_t(unsigned(Index) & 0xFFFF)));
    R.append(QChar(char16_t((unsigned(Index) >> 16) & 0xFFFF)));
    R.append(QChar(char16_t(0)));
    R.append(QChar(char16_t(0)));
    R.append(QStringLiteral("  "));
    R.append(GrpID);
    return R;
}

// Reads back the index TypeToPriority wrote: leading characters 2 and 0 give 2. A string shorter
// than two characters gives -1, which the name and colour lookups raise on but ItemIsVisible
// accepts.
int TStudPlanView::TypeIndexOf(const QString &Priority) const
{
    if (Priority.size() < 2)
        return -1;
    return int(unsigned(Priority.at(0).unicode()) | (unsigned(Priority.at(1).unicode()) << 16));
}

QString TStudPlanView::PriorityToType(const QString &Priority) const
{
    const int I = TypeIndexOf(Priority);
    if (I < 0 || I >= FItemTypes.size())
        IndexError(I);
    return FItemTypes.at(I);
}

QString TStudPlanView::PriorityToPovinnostName(const QString &Priority) const
{
    const int I = TypeIndexOf(Priority);
    if (I < 0 || I >= FItemTypes.size())
        IndexError(I);
    const QString Name = I < FItemTypeNames.size() ? FItemTypeNames.at(I) : QString();
    if (!Name.isEmpty())
        return Name;
    const QString ID = FItemTypes.at(I);
    // A nameless type shows its ID, except that a lone space would show nothing and becomes "PV".
    return ID == QLatin1String(" ") ? QStringLiteral("PV") : ID;
}

TColor TStudPlanView::PriorityToColor(const QString &Priority) const
{
    const int I = TypeIndexOf(Priority);
    if (I < 0 || I >= int(FItemTypeColors.size()))
        IndexError(I);
    return FItemTypeColors[std::size_t(I)];
}

bool TStudPlanView::ItemIsVisible(const QString &Priority) const
{
    const int I = TypeIndexOf(Priority);
    // A row without a priority string yet (a new empty one) counts as shown.
    if (I < 0 || I >= FShowTypes.size())
        return true;
    return !FShowTypes.at(I).isEmpty();
}

TColor TStudPlanView::PovinnostToColor(const QString &TypeID)
{
    // Group "1" keeps TypeToPriority from replacing the type with " "; an unknown TypeID raises
    // there.
    return PriorityToColor(TypeToPriority(TypeID, QStringLiteral("1")));
}

TColor TStudPlanView::PVTypeToColor() const
{
    const int I = int(FItemTypes.indexOf(QStringLiteral(" ")));
    if (I < 0)
        IndexError(I);
    return FItemTypeColors[std::size_t(I)];
}

// SortData gives this type to its lead fillers, which have to sort above the compulsory-optional
// rows. Without a " " type the first type serves; with " " at index 0 there is no earlier one, so
// it raises.
QString TStudPlanView::GetTypeBeforePV() const
{
    const int I = int(FItemTypes.indexOf(QStringLiteral(" ")));
    if (I < 0)
        return FItemTypes.isEmpty() ? QString() : FItemTypes.first();
    if (I == 0)
        IndexError(-1);
    return FItemTypes.at(I - 1);
}
