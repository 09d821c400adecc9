// The data source between a dataset and its data-aware controls, and the link each control holds.
#include "package/dataset/ZpDataset.h"

#include <algorithm>

TZpDataSource::TZpDataSource(TComponent *AOwner) : TComponent(AOwner) {}

TZpDataSource::~TZpDataSource()
{
    // Setting csDestroying first lets the detach below still tell the links, while SetState stops
    // before it reaches the events.
    Destroying();
    OnStateChange = nullptr;
    SetDataSet(nullptr);
    // RemoveDataLink erases the link from the list, so the loop ends; the links live on, inactive
    // and without a source.
    while (!FDataLinks.empty())
        RemoveDataLink(FDataLinks.back());
}

// FDataSet is written by RemoveDataSource and AddDataSource, not here. Each also calls
// UpdateState, so a switch between two open datasets passes through dsInactive and the links go
// inactive and active again.
void TZpDataSource::SetDataSet(TZpDataSet *ADataSet)
{
    if (FDataSet)
        FDataSet->RemoveDataSource(this);
    if (ADataSet)
        ADataSet->AddDataSource(this);
}

void TZpDataSource::SetEnabled(bool Value)
{
    FEnabled = Value;
    UpdateState();
}

void TZpDataSource::UpdateState()
{
    // A disabled source reads as dsInactive even when its dataset is open.
    SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TZpDataSource::SetState(TZpDataSetState Value)
{
    if (FState == Value)
        return;
    const TZpDataSetState prior = FState;
    // Stored before the links are told, because they read State() to work out whether they are
    // active or editing.
    FState = Value;
    NotifyDataLinks(deUpdateState, 0);
    if (ComponentState().Contains(csDestroying))
        return;
    if (OnStateChange)
        OnStateChange(this);
    // Opening counts as a data change too: dsInactive to dsBrowse fires both events, dsBrowse to
    // dsEdit only OnStateChange.
    if (prior == dsInactive && OnDataChange)
        OnDataChange(this, nullptr);
}

void TZpDataSource::Edit()
{
    if (FAutoEdit && FState == dsBrowse)
        FDataSet->Edit();
}

void TZpDataSource::AddDataLink(TZpDataLink *DataLink)
{
    FDataLinks.push_back(DataLink);
    DataLink->FDataSource = this;
    // The record window must be large enough for the new link before UpdateState activates it and
    // computes its range.
    if (FDataSet)
        FDataSet->UpdateBufferCount();
    DataLink->UpdateState();
}

void TZpDataSource::RemoveDataLink(TZpDataLink *DataLink)
{
    // With no source, the UpdateState below turns the link inactive before the dataset shrinks its
    // window.
    DataLink->FDataSource = nullptr;
    FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), DataLink), FDataLinks.end());
    DataLink->UpdateState();
    if (FDataSet)
        FDataSet->UpdateBufferCount();
}

void TZpDataSource::NotifyLinkTypes(TZpDataEvent Event, int64_t Info, bool VisualLinks)
{
    // A link may detach while it is told: walk by index and re-check the bound.
    for (int i = int(FDataLinks.size()) - 1; i >= 0; --i) {
        if (size_t(i) >= FDataLinks.size())
            continue;
        TZpDataLink *link = FDataLinks[size_t(i)];
        if (link->FVisualControl == VisualLinks)
            link->DataEvent(Event, Info);
    }
}

void TZpDataSource::NotifyDataLinks(TZpDataEvent Event, int64_t Info)
{
    NotifyLinkTypes(Event, Info, false);
    NotifyLinkTypes(Event, Info, true);
}

void TZpDataSource::DataEvent(TZpDataEvent Event, int64_t Info)
{
    // A state event is not forwarded as it is; SetState tells the links only when the resulting
    // state differs.
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (FState == dsInactive)
        return;
    NotifyDataLinks(Event, Info);
    switch (Event) {
    case deFieldChange:
        if (OnDataChange)
            OnDataChange(this, reinterpret_cast<TZpField *>(intptr_t(Info)));
        break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
        if (OnDataChange && !ComponentState().Contains(csDestroying))
            OnDataChange(this, nullptr);
        break;
    case deUpdateRecord:
        if (OnUpdateData)
            OnUpdateData(this);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TZpDataLink

TZpDataLink::TZpDataLink() = default;

TZpDataLink::~TZpDataLink()
{
    // With both flags already false, the UpdateState call made while detaching finds no change and
    // calls neither ActiveChanged nor EditingChanged on a half-destroyed link.
    FActive = false;
    FEditing = false;
    FDataSourceFixed = false;
    SetDataSource(nullptr);
}

void TZpDataLink::SetDataSource(TZpDataSource *ADataSource)
{
    if (ADataSource == FDataSource)
        return;
    if (FDataSourceFixed)
        DatabaseError(QStringLiteral("DataSource cannot be changed"), FDataSource);
    if (FDataSource)
        FDataSource->RemoveDataLink(this);
    if (ADataSource)
        ADataSource->AddDataLink(this);
}

void TZpDataLink::UpdateState()
{
    SetActive(FDataSource && FDataSource->State() != dsInactive);
    SetEditing(FDataSource && (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert) && !FReadOnly);
}

void TZpDataLink::SetActive(bool Value)
{
    if (FActive == Value)
        return;
    FActive = Value;
    // The range is settled before ActiveChanged, so whoever reacts there sees a usable
    // FFirstRecord.
    if (Value)
        UpdateRange();
    else
        FFirstRecord = 0;
    ActiveChanged();
}

void TZpDataLink::SetEditing(bool Value)
{
    if (FEditing == Value)
        return;
    FEditing = Value;
    EditingChanged();
}

void TZpDataLink::SetReadOnly(bool Value)
{
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    UpdateState();
}

bool TZpDataLink::Edit()
{
    if (!FReadOnly && FDataSource)
        FDataSource->Edit();
    // The dataset's state change travels back through the source before Edit returns, so FEditing
    // already shows whether editing began.
    return FEditing;
}

void TZpDataLink::UpdateRecord()
{
    // A control writing its field causes a deFieldChange; the flag keeps that from coming back as
    // RecordChanged.
    FUpdating = true;
    TryFinally([&] { UpdateData(); }, [&] { FUpdating = false; });
}

void TZpDataLink::SetBufferCount(int Value)
{
    if (FBufferCount == Value)
        return;
    FBufferCount = Value;
    if (FActive) {
        // The dataset uses FFirstRecord when it resizes its window, so the range is fitted to the
        // new count first, and again once the window has changed.
        UpdateRange();
        DataSet()->UpdateBufferCount();
        UpdateRange();
    }
}

// Keeps the active record inside the link's rows. With FActiveRecord 7, FBufferCount 5 and
// FRecordCount 10, the first row must lie between 3 and 5, so a FFirstRecord of 0 becomes 3.
void TZpDataLink::UpdateRange()
{
    TZpDataSet *ds = DataSet();
    const int minFirst = std::max(ds->FActiveRecord - FBufferCount + 1, 0);
    const int maxFirst = std::min(std::max(ds->FRecordCount - FBufferCount, 0), ds->FActiveRecord);
    if (FFirstRecord < minFirst)
        FFirstRecord = minFirst;
    if (FFirstRecord > maxFirst)
        FFirstRecord = maxFirst;
    if (FFirstRecord != 0 && ds->FActiveRecord - FFirstRecord < FBufferCount - 1)
        --FFirstRecord;
}

void TZpDataLink::DataEvent(TZpDataEvent Event, int64_t Info)
{
    if (Event == deUpdateState) {
        UpdateState();
        return;
    }
    if (!FActive)
        return;
    switch (Event) {
    case deFieldChange:
    case deRecordChange:
        if (!FUpdating)
            RecordChanged(Event == deFieldChange ? reinterpret_cast<TZpField *>(intptr_t(Info)) : nullptr);
        break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
        const int active = DataSet()->FActiveRecord;
        // Info says how far the rows moved within the dataset's window. With first 0, five rows
        // and active record 6, last is 4, so count is 2 and the link then starts at row 2.
        const int first = FFirstRecord + int(Info);
        const int last = first + FBufferCount - 1;
        const int count = active > last ? active - last : active < first ? active - first : 0;
        FFirstRecord = first + count;
        if (Event == deDataSetChange)
            DataSetChanged();
        else if (Event == deDataSetScroll)
            DataSetScrolled(count);
        else
            LayoutChanged();
        break;
    }
    case deUpdateRecord:
        UpdateRecord();
        break;
    case deCheckBrowseMode:
        CheckBrowseMode();
        break;
    case deFocusControl:
        FocusControl(reinterpret_cast<TZpFieldRef>(intptr_t(Info)));
        break;
    default:
        break;
    }
}

void TZpDataLink::DataSetChanged()
{
    // Scrolls and layout changes also end here unless handled separately, as a RecordChanged
    // without a particular field.
    RecordChanged(nullptr);
}

void TZpDataLink::DataSetScrolled(int)
{
    DataSetChanged();
}

void TZpDataLink::LayoutChanged()
{
    DataSetChanged();
}

int TZpDataLink::GetActiveRecord()
{
    return DataSet()->FActiveRecord - FFirstRecord;
}

void TZpDataLink::SetActiveRecord(int Value)
{
    // Only the dataset's index moves; its cursor stays put and nobody is notified.
    DataSet()->FActiveRecord = Value + FFirstRecord;
}

bool TZpDataLink::GetBOF()
{
    return DataSet()->Bof();
}

bool TZpDataLink::GetEOF()
{
    return DataSet()->Eof();
}

int TZpDataLink::GetRecordCount()
{
    return std::min(DataSet()->FRecordCount, FBufferCount);
}

int TZpDataLink::MoveBy(int Distance)
{
    return DataSet()->MoveBy(Distance);
}
