/*
 * Feeds report rows and fields from a dataset or from the selected rows of a grid. The common base
 * turns each report request into a call to an Internal hook, which a descendant overrides, and
 * then lets an event change the answer. For moves, the hook shifts the real source first and the
 * report's own cursor follows. With a master dataset and key set, moves also skip rows whose key
 * differs from the master's. Both descendants find their dataset through Served at each request,
 * and free notifications clear the pointers to components that are destroyed.
 */
#include "package/dataset/ZpFrxDataSet.h"

#include "package/dataset/ZpDatasetFieldTypes.h"
#include "platform/Streams.h"

namespace {

// A missing dataset or field reads as Null, so a caller cannot tell it from an empty field.
Variant FieldValue(TZpDataSet *DataSet, const QString &Name)
{
    if (DataSet)
        if (TZpField *field = DataSet->FindField(Name))
            return field->AsVariant();
    return Null();
}

// Numeric is the fallback for a missing field and for each type not listed, ftDateTime included.
TfrxFieldType FieldType(TZpDataSet *DataSet, const QString &Name)
{
    TZpField *field = DataSet ? DataSet->FindField(Name) : nullptr;
    if (!field)
        return fftNumeric;
    switch (field->DataType()) {
    case ftString:
    case ftMemo:
    case ftWideString:
        return fftString;
    case ftBoolean:
        return fftBoolean;
    default:
        return fftNumeric;
    }
}

// Decided by the field's class, not by its data type.
bool FieldIsBlob(TZpDataSet *DataSet, const QString &Name)
{
    TZpField *field = DataSet ? DataSet->FindField(Name) : nullptr;
    return field && field->ClassType()->IsBlob();
}

} // namespace

// ---- TZpFrxCustomDataSet ----

TZpFrxCustomDataSet::TZpFrxCustomDataSet(TComponent *AOwner)
    : TfrxDataSet(AOwner), FVirtualFields(std::make_unique<TStringList>())
{
}

TZpFrxCustomDataSet::~TZpFrxCustomDataSet() = default;

// Copies the names, so later changes to the caller's list do not show here; null leaves the list
// empty.
void TZpFrxCustomDataSet::SetVirtualFields(const TStrings *Value)
{
    FVirtualFields->Clear();
    if (Value)
        FVirtualFields->AddStrings(Value);
}

void TZpFrxCustomDataSet::SetMasterDataSet(TfrxDataSet *Value)
{
    // Setting the same master again must not touch its free notification.
    if (FMasterDataSet == Value)
        return;
    if (FMasterDataSet)
        RemoveFreeNotification(FMasterDataSet);
    FMasterDataSet = Value;
    if (FMasterDataSet)
        FreeNotification(FMasterDataSet);
}

void TZpFrxCustomDataSet::Notification(TComponent *AComponent, TOperation Operation)
{
    TfrxDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMasterDataSet)
        FMasterDataSet = nullptr;
}

// The event runs last and gets the value by reference, so it can replace what the hook found or
// supply a value for a virtual field. The type, text, width and blob queries below work the same
// way.
Variant TZpFrxCustomDataSet::GetValue(const QString &FieldName)
{
    Variant value = InternalGetValue(FieldName);
    if (OnGetValue)
        OnGetValue(this, FieldName, value);
    return value;
}

TfrxFieldType TZpFrxCustomDataSet::GetFieldType(const QString &FieldName)
{
    TfrxFieldType type = InternalGetFieldType(FieldName);
    if (OnGetFieldType)
        OnGetFieldType(this, FieldName, type);
    return type;
}

QString TZpFrxCustomDataSet::GetDisplayText(const QString &FieldName)
{
    QString text = InternalGetDisplayText(FieldName);
    if (OnGetDisplayText)
        OnGetDisplayText(this, FieldName, text);
    return text;
}

int TZpFrxCustomDataSet::GetDisplayWidth(const QString &FieldName)
{
    int32_t width = InternalGetDisplayWidth(FieldName);
    if (OnGetDisplayWidth)
        OnGetDisplayWidth(this, FieldName, width);
    return width;
}

bool TZpFrxCustomDataSet::IsBlobField(const QString &FieldName)
{
    bool blob = InternalIsFieldBlob(FieldName);
    if (OnIsBlob)
        OnIsBlob(this, FieldName, blob);
    return blob;
}

void TZpFrxCustomDataSet::AssignBlobTo(const QString &FieldName, TObject *Obj)
{
    TfrxDataSet::AssignBlobTo(FieldName, Obj);
    // The event comes after the hook, so it sees a stream that may already hold the field's data.
    // A hook that returns false suppresses it, and targets other than streams never reach it.
    if (InternalAssignBlobTo(FieldName, Obj))
        if (auto *stream = dynamic_cast<TStream *>(Obj); stream && OnGetImage)
            OnGetImage(this, FieldName, stream);
}

void TZpFrxCustomDataSet::GetFieldList(TStrings *List)
{
    TfrxDataSet::GetFieldList(List);
    List->AddStrings(FVirtualFields.get());
}

bool TZpFrxCustomDataSet::Eof()
{
    return TfrxDataSet::Eof();
}

bool TZpFrxCustomDataSet::MasterDetailActive()
{
    // The key field must exist under the same name in both datasets. KeysDiffer uses the master
    // pointer unchecked, so this test has to come first.
    return FMasterDataSet && !FMasterKey.isEmpty() && FMasterDataSet->HasField(FMasterKey) && HasField(FMasterKey);
}

bool TZpFrxCustomDataSet::KeysDiffer()
{
    // Any outcome but equal counts as different. Both sides go through GetValue, so an OnGetValue
    // handler influences the matching.
    return VarCompareValue(FMasterDataSet->GetValue(FMasterKey), GetValue(FMasterKey)) != vrEqual;
}

// With master key 7 and detail keys 5, 7, 8, 7, First passes the 5 and stops at the first 7; Next
// passes the 8 and stops at the last 7. Detail rows therefore need not be sorted by key, and when
// no match is left the walk runs to Eof, which ends the detail band.
void TZpFrxCustomDataSet::SkipToMasterKey()
{
    // A move that cannot go on ends the walk even when the end check would not say so.
    while (KeysDiffer() && !Eof()) {
        if (!InternalNext())
            break;
        TfrxDataSet::Next();
    }
}

void TZpFrxCustomDataSet::First()
{
    const bool moved = InternalFirst();
    if (moved)
        TfrxDataSet::First();
    if (MasterDetailActive())
        SkipToMasterKey();
}

void TZpFrxCustomDataSet::Next()
{
    if (InternalNext())
        TfrxDataSet::Next();
    if (MasterDetailActive())
        SkipToMasterKey();
}

void TZpFrxCustomDataSet::Prior()
{
    if (!MasterDetailActive()) {
        if (InternalPrior())
            TfrxDataSet::Prior();
        return;
    }
    // Walk back to a row of the master's key, but stop where no further move is possible.
    bool moved = InternalPrior();
    // Testing moved first ends the walk at the first row, where KeysDiffer could stay true
    // forever.
    while (moved && KeysDiffer())
        moved = InternalPrior();
    TfrxDataSet::Prior();
}

// The default hooks report success, so a class that overrides none still advances the report's
// cursor, and events can supply the data.
bool TZpFrxCustomDataSet::InternalNext()
{
    return true;
}

bool TZpFrxCustomDataSet::InternalFirst()
{
    return true;
}

bool TZpFrxCustomDataSet::InternalPrior()
{
    return true;
}

Variant TZpFrxCustomDataSet::InternalGetValue(const QString &)
{
    return Null();
}

TfrxFieldType TZpFrxCustomDataSet::InternalGetFieldType(const QString &)
{
    return fftNumeric;
}

QString TZpFrxCustomDataSet::InternalGetDisplayText(const QString &Name)
{
    // Uses GetValue rather than the hook, so a value changed by OnGetValue also shows in the text.
    return VarToStr(GetValue(Name));
}

int TZpFrxCustomDataSet::InternalGetDisplayWidth(const QString &)
{
    return 10;
}

bool TZpFrxCustomDataSet::InternalIsFieldBlob(const QString &)
{
    return false;
}

bool TZpFrxCustomDataSet::InternalAssignBlobTo(const QString &, TObject *)
{
    return true;
}

// DataSet must not be null; callers check it. Fields are listed unless the event clears the flag,
// and virtual fields do not pass through here.
void TZpFrxCustomDataSet::AddVisibleFields(TZpDataSet *DataSet, TStrings *List)
{
    TZpFields *fields = DataSet->Fields();
    for (int i = 0; i < fields->Count(); ++i) {
        const QString name = fields->Fields(i)->FieldName();
        bool visible = true;
        if (OnGetFieldVisible)
            OnGetFieldVisible(this, name, visible);
        if (visible)
            List->Add(name);
    }
}

// ---- TZpFrxDataSet ----

TZpFrxDataSet::TZpFrxDataSet(TComponent *AOwner) : TZpFrxCustomDataSet(AOwner)
{
    // With both on, the dataset is opened at the first request and closed by Finalize. Close looks
    // only at whether it is active, so a dataset that was open before the report is closed too.
    SetAutoOpen(true);
    SetAutoClose(true);
}

TZpFrxDataSet::~TZpFrxDataSet() = default;

void TZpFrxDataSet::SetDataSet(TZpDataSet *Value)
{
    // Dataset and data source exclude each other: setting either one, even to null, drops the
    // other.
    if (FDataSource) {
        RemoveFreeNotification(FDataSource);
        FDataSource = nullptr;
    }
    if (FDataSet && FDataSet != Value)
        RemoveFreeNotification(FDataSet);
    FDataSet = Value;
    if (FDataSet)
        FreeNotification(FDataSet);
}

void TZpFrxDataSet::SetDataSource(TZpDataSource *Value)
{
    if (FDataSet) {
        RemoveFreeNotification(FDataSet);
        FDataSet = nullptr;
    }
    if (FDataSource && FDataSource != Value)
        RemoveFreeNotification(FDataSource);
    FDataSource = Value;
    if (FDataSource)
        FreeNotification(FDataSource);
}

void TZpFrxDataSet::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpFrxCustomDataSet::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FDataSet)
            FDataSet = nullptr;
        if (AComponent == FDataSource)
            FDataSource = nullptr;
    }
}

TZpDataSet *TZpFrxDataSet::Served() const
{
    if (FDataSet)
        return FDataSet;
    // Looked up at each call, so a data source that is pointed at another dataset takes effect at
    // once.
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

// Called at the start of the queries and moves, since the report may ask for fields or values
// while the dataset is still closed.
void TZpFrxDataSet::AutoOpenNow()
{
    if (AutoOpen())
        Open();
}

void TZpFrxDataSet::Open()
{
    if (TZpDataSet *ds = Served(); ds && !ds->Active())
        TZpFrxCustomDataSet::Open();
}

void TZpFrxDataSet::Close()
{
    if (TZpDataSet *ds = Served(); ds && ds->Active())
        TZpFrxCustomDataSet::Close();
}

void TZpFrxDataSet::Initialize()
{
    TZpFrxCustomDataSet::Initialize();
    AutoOpenNow();
}

void TZpFrxDataSet::Finalize()
{
    // The base finishes before the dataset is closed under it.
    TZpFrxCustomDataSet::Finalize();
    if (AutoClose())
        Close();
}

bool TZpFrxDataSet::Eof()
{
    AutoOpenNow();
    TZpDataSet *ds = Served();
    // No dataset counts as the end, so there is no row to read.
    return CheckEOF(!ds || ds->Eof());
}

void TZpFrxDataSet::GetFieldList(TStrings *List)
{
    TZpFrxCustomDataSet::GetFieldList(List);
    AutoOpenNow();
    if (TZpDataSet *ds = Served())
        AddVisibleFields(ds, List);
}

bool TZpFrxDataSet::InternalFirst()
{
    AutoOpenNow();
    TZpDataSet *ds = Served();
    // False keeps the report's cursor where it is when there is nothing to move.
    if (!ds)
        return false;
    ds->First();
    return true;
}

bool TZpFrxDataSet::InternalNext()
{
    AutoOpenNow();
    TZpDataSet *ds = Served();
    if (!ds)
        return false;
    ds->Next();
    // True even when the step runs off the last row; Eof reports that, not this result.
    return true;
}

bool TZpFrxDataSet::InternalPrior()
{
    AutoOpenNow();
    TZpDataSet *ds = Served();
    if (!ds)
        return false;
    ds->Prior();
    // At the first row the dataset stays put and reports Bof: no move happened.
    return !ds->Bof();
}

Variant TZpFrxDataSet::InternalGetValue(const QString &Name)
{
    AutoOpenNow();
    return FieldValue(Served(), Name);
}

TfrxFieldType TZpFrxDataSet::InternalGetFieldType(const QString &Name)
{
    AutoOpenNow();
    return FieldType(Served(), Name);
}

int TZpFrxDataSet::InternalGetDisplayWidth(const QString &Name)
{
    AutoOpenNow();
    TZpDataSet *ds = Served();
    TZpField *field = ds ? ds->FindField(Name) : nullptr;
    return field ? field->DisplayWidth() : 10;
}

bool TZpFrxDataSet::InternalIsFieldBlob(const QString &Name)
{
    AutoOpenNow();
    return FieldIsBlob(Served(), Name);
}

bool TZpFrxDataSet::InternalAssignBlobTo(const QString &Name, TObject *Obj)
{
    // Opens a closed dataset without asking AutoOpen, unlike the other queries.
    if (Closed())
        Open();
    TZpDataSet *ds = Served();
    auto *blob = ds ? dynamic_cast<TZpBlobField *>(ds->FindField(Name)) : nullptr;
    // Obj stays untouched for a missing or non-blob field, yet true still lets OnGetImage fill a
    // stream.
    if (!blob)
        return true;
    if (auto *stream = dynamic_cast<TStream *>(Obj)) {
        blob->SaveToStream(stream);
        // Rewound because saving leaves the position at the end, where a reader would find
        // nothing.
        stream->SetPosition(0);
    } else if (auto *lines = dynamic_cast<TfrWideStrings *>(Obj)) {
        // Text reaches the line list through a memory stream and a string list, and the stream
        // needs the same rewind before loading.
        TMemoryStream data;
        blob->SaveToStream(&data);
        data.SetPosition(0);
        TStringList text;
        text.LoadFromStream(&data);
        lines->Assign(&text);
    }
    return true;
}

// ---- TZpFrxGridDataSet ----

TZpFrxGridDataSet::TZpFrxGridDataSet(TComponent *AOwner) : TZpFrxCustomDataSet(AOwner) {}

TZpFrxGridDataSet::~TZpFrxGridDataSet() = default;

void TZpFrxGridDataSet::SetGrid(IZpReportGrid *Value)
{
    if (FGridComponent)
        RemoveFreeNotification(FGridComponent);
    FGrid = Value;
    // The interface serves for calls, the component for learning of the grid's destruction, so the
    // two are kept and cleared together.
    FGridComponent = Value ? Value->GridComponent() : nullptr;
    if (FGridComponent)
        FreeNotification(FGridComponent);
}

void TZpFrxGridDataSet::Notification(TComponent *AComponent, TOperation Operation)
{
    TZpFrxCustomDataSet::Notification(AComponent, Operation);
    // The null test keeps a null component from matching a grid that has none.
    if (Operation == opRemove && AComponent && AComponent == FGridComponent) {
        FGrid = nullptr;
        FGridComponent = nullptr;
    }
}

TZpDataSet *TZpFrxGridDataSet::Served() const
{
    if (!FGrid)
        return nullptr;
    TZpDataSource *source = FGrid->GetDataSource();
    TZpDataSet *ds = source ? source->DataSet() : nullptr;
    // A closed dataset counts as none and is not opened here; values then read as Null and widths
    // as 10.
    return ds && ds->Active() ? ds : nullptr;
}

void TZpFrxGridDataSet::Initialize()
{
    // Paired with Grid_Enable in Finalize: the grid is disabled before the base starts and enabled
    // after it ends.
    if (FGrid)
        FGrid->Grid_Disable();
    TZpFrxCustomDataSet::Initialize();
}

void TZpFrxGridDataSet::Finalize()
{
    TZpFrxCustomDataSet::Finalize();
    if (FGrid)
        FGrid->Grid_Enable(false);
}

bool TZpFrxGridDataSet::Eof()
{
    // The end comes from the grid's bookmarks, not the dataset, so the report covers the selected
    // rows.
    return !FGrid || FGrid->BookMarks_Eof();
}

void TZpFrxGridDataSet::GetFieldList(TStrings *List)
{
    TZpFrxCustomDataSet::GetFieldList(List);
    if (TZpDataSet *ds = Served())
        AddVisibleFields(ds, List);
}

bool TZpFrxGridDataSet::InternalFirst()
{
    // The order below matters: a row must be selected before BookMarks_GotoFirst, or there would
    // be no bookmark to go to.
    if (!FGrid)
        return false;
    // Nothing selected: the current row is the one printed. A grid without an open dataset
    // has no current row to select.
    if (FGrid->BookMarks_GetCount() == 0 && Served())
        FGrid->BookMarks_SetCurrentRowSelected(true);
    return FGrid->BookMarks_GotoFirst();
}

bool TZpFrxGridDataSet::InternalNext()
{
    return FGrid && FGrid->BookMarks_GotoNext();
}

bool TZpFrxGridDataSet::InternalPrior()
{
    return FGrid && FGrid->BookMarks_GotoPrior();
}

Variant TZpFrxGridDataSet::InternalGetValue(const QString &Name)
{
    return FieldValue(Served(), Name);
}

TfrxFieldType TZpFrxGridDataSet::InternalGetFieldType(const QString &Name)
{
    return FieldType(Served(), Name);
}

int TZpFrxGridDataSet::InternalGetDisplayWidth(const QString &Name)
{
    // A non-null result implies a grid, so FGrid needs no test of its own. A field without a grid
    // column gets the default width.
    if (Served())
        if (TZpField *field = FGrid->GetColumnFieldByFieldName(Name))
            return field->DisplayWidth();
    return 10;
}

bool TZpFrxGridDataSet::InternalIsFieldBlob(const QString &Name)
{
    return FieldIsBlob(Served(), Name);
}
