/*
 * Implements a dataset as a window of record buffers over a cursor that descendants supply through
 * GetRecord and the Internal methods. The first FRecordCount buffers hold loaded rows,
 * FActiveRecord is the current one, and the buffer at index FRecordCount is a spare that receives
 * the next fetch. FCurrentRecord is the row the descendant's cursor stands on, so operations call
 * UpdateCursorPos before they act. Edits end with a state change and a Resync that rebuilds the
 * window. DataEvent passes the news to the data sources, which hand it to their links.
 */
#include "package/dataset/ZpDataset.h"

#include "platform/DateUtils.h"
#include "platform/StringList.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Groups types that may be bound to each other: a ftSmallint field accepts a ftInteger definition
// because both map to ftInteger. Types not listed stand for themselves.
TZpFieldType BaseFieldType(TZpFieldType Type)
{
    switch (Type) {
    case ftSmallint: case ftWord: case ftAutoInc: case ftShortint: case ftByte:
        return ftInteger;
    case ftCurrency:
        return ftFloat;
    case ftDate: case ftTime:
        return ftDateTime;
    case ftMemo: case ftGraphic_deprecated: case ftFmtMemo: case ftParadoxOle_deprecated:
    case ftDBaseOle_deprecated: case ftTypedBinary: case ftOraBlob: case ftOraClob: case ftWideMemo:
        return ftBlob;
    case ftFixedChar: case ftGuid_deprecated:
        return ftString;
    case ftFixedWideChar:
        return ftWideString;
    case ftOraTimeStamp:
        return ftTimeStamp;
    case ftIDispatch_deprecated:
        return ftInterface_deprecated;
    case ftCursor:
        return ftUnknown;
    default:
        return Type;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TZpDataSet: construction

TZpDataSet::TZpDataSet(TComponent *AOwner) : TComponent(AOwner)
{
    FFieldDefs = GetFieldDefsClass()(this);
    FFields = GetFieldsClass()(this);
    // Field numbers start at 1, which leaves 0 for a field that is not bound.
    FFieldNoOfs = 1;
    ClearBuffers();
}

TZpDataSet::~TZpDataSet()
{
    Destroying();
    // The descendant closed its cursor in its own destructor; what is left here must not
    // reach its overrides any more.
    FState = dsInactive;
    while (!FDataSources.empty()) {
        TZpDataSource *source = FDataSources.back();
        // The source leaves the list before it is told, and its cleared FDataSet makes UpdateState
        // turn it and its links inactive.
        FDataSources.pop_back();
        source->FDataSet = nullptr;
        source->UpdateState();
    }
    FFirstDataLink = nullptr;
    delete FFields;
    FFields = nullptr;
    delete FFieldDefs;
    FFieldDefs = nullptr;
}

void TZpDataSet::Loaded()
{
    TComponent::Loaded();
    // SetActive only noted the wish while properties were being read; the real opening waits until
    // the component is fully loaded.
    if (!FStreamedActive)
        return;
    try {
        SetActive(true);
    } catch (...) {
        // In the designer a dataset that fails to open is reported but does not stop the form from
        // loading.
        if (ComponentState().Contains(csDesigning))
            InternalHandleException();
        else
            throw;
    }
}

void TZpDataSet::SetName(const QString &NewName)
{
    const QString oldName = Name();
    TComponent::SetName(NewName);
    // At design time, field names that begin with the dataset's name follow it: renaming Orders to
    // Sales turns OrdersID into SalesID.
    if (!ComponentState().Contains(csDesigning) || oldName == Name())
        return;
    for (TZpField *field : *FFields) {
        const QString fieldName = field->Name();
        // A field is renamed only when it has the same owner and its name is longer than the old
        // prefix; the prefix is compared without regard to case.
        if (field->Owner() != Owner() || fieldName.length() <= oldName.length() ||
            !AnsiSameText(fieldName.left(oldName.length()), oldName))
            continue;
        try {
            field->SetName(Name() + fieldName.mid(oldName.length()));
        } catch (const EComponentError &) {
            // An invalid or taken name: the field keeps its own.
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Fields

int TZpDataSet::FieldCount() const
{
    return FFields->Count();
}

TZpField *TZpDataSet::FindField(const QString &FieldName) const
{
    return FFields->FindField(FieldName);
}

TZpField *TZpDataSet::FieldByName(const QString &FieldName) const
{
    TZpField *field = FindField(FieldName);
    if (!field)
        DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {FieldName}, const_cast<TZpDataSet *>(this));
    return field;
}

TZpField *TZpDataSet::FieldByNumber(int FieldNo) const
{
    return FFields->FieldByNumber(FieldNo);
}

// With a null List this only checks that each name exists, since FieldByName raises for an unknown
// one. GetIndexDefs uses it that way.
void TZpDataSet::GetFieldList(std::vector<TZpField *> *List, const QString &FieldNames) const
{
    int pos = 1;
    while (pos <= FieldNames.length()) {
        // ExtractFieldName advances pos past the name it returns, which is what ends the loop.
        TZpField *field = FieldByName(ExtractFieldName(FieldNames, pos));
        if (List)
            List->push_back(field);
    }
}

void TZpDataSet::GetFieldNames(TStrings *List)
{
    List->BeginUpdate();
    TryFinally(
        [&] {
            List->Clear();
            if (FFields->Count() > 0) {
                for (TZpField *field : *FFields)
                    List->Add(field->FieldName());
            } else {
                // Without field objects the names come from the definitions, which are brought up
                // to date first.
                FFieldDefs->Update();
                for (int i = 0; i < FFieldDefs->Count(); ++i)
                    List->Add(FFieldDefs->Items(i)->Name());
            }
        },
        [&] { List->EndUpdate(); });
}

Variant TZpDataSet::GetFieldValue(const QString &FieldName)
{
    if (!FieldName.contains(QLatin1Char(';')))
        return FieldByName(FieldName)->Value();
    std::vector<TZpField *> list;
    GetFieldList(&list, FieldName);
    // Several names, such as "A;B", give a variant array with bounds 0 and 1 in the order of the
    // names; a single name gives the bare value.
    Variant result = VarArrayCreate({0, int(list.size()) - 1}, varVariant);
    for (size_t i = 0; i < list.size(); ++i)
        result.PutElement(int(i), list[i]->Value());
    return result;
}

void TZpDataSet::SetFieldValue(const QString &FieldName, const Variant &Value)
{
    if (!FieldName.contains(QLatin1Char(';'))) {
        FieldByName(FieldName)->SetValue(Value);
        return;
    }
    std::vector<TZpField *> list;
    GetFieldList(&list, FieldName);
    // Value must be an array indexed from 0 with an element for each name.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->SetValue(Value.GetElement(int(i)));
}

void TZpDataSet::InitFieldDefsFromFields()
{
    // Existing definitions are kept; fields supply them only when there are none.
    if (FFieldDefs->Count() > 0)
        return;
    FFieldDefs->BeginUpdate();
    ++FFieldDefs->FInternalUpdateCount;
    TryFinally(
        [&] {
            for (TZpField *field : *FFields) {
                TZpFieldDef *def = FFieldDefs->AddFieldDef();
                def->SetName(field->FieldName());
                SetFieldDefProps(field, def);
            }
        },
        [&] {
            --FFieldDefs->FInternalUpdateCount;
            FFieldDefs->EndUpdate();
        });
}

// Returns a new list that the caller must delete, or nullptr when no index qualifies. An index is
// dropped when it shares no option with a non-empty IndexTypes or names a field this dataset
// lacks.
TZpIndexDefs *TZpDataSet::GetIndexDefs(TZpIndexDefs *IndexDefs, TZpIndexOptions IndexTypes)
{
    IndexDefs->Update();
    if (IndexDefs->Count() == 0)
        return nullptr;
    std::unique_ptr<TZpIndexDefs> result(GetIndexDefsClass()(nullptr));
    try {
        result->Assign(IndexDefs);
        // Walks backwards because deleting a definition takes it out of the list being walked.
        for (int i = result->Count() - 1; i >= 0; --i) {
            TZpIndexDef *def = result->Items(i);
            bool drop = !IndexTypes.Empty() && (IndexTypes & def->Options()).Empty();
            if (!drop) {
                try {
                    GetFieldList(nullptr, def->Fields());
                } catch (const EZpDatabaseError &) {
                    drop = true;
                }
            }
            if (drop)
                delete def;
        }
    } catch (...) {
        // A failure while copying or filtering empties the list, so the caller gets nullptr and no
        // exception.
        result->Clear();
    }
    if (result->Count() == 0)
        return nullptr;
    return result.release();
}

TZpFieldClass TZpDataSet::GetFieldClass(TZpFieldType FieldType)
{
    return DefaultFieldClasses[FieldType];
}

TZpFieldClass TZpDataSet::GetFieldClass(TZpFieldDef *FieldDef)
{
    return GetFieldClass(FieldDef->DataType());
}

void TZpDataSet::SetFieldProps(TZpField *Field, TZpFieldDef *FieldDef)
{
    Field->SetFieldProps(FieldDef);
}

void TZpDataSet::SetFieldDefProps(TZpField *Field, TZpFieldDef *FieldDef)
{
    Field->SetFieldDefProps(FieldDef);
}

bool TZpDataSet::GetIsIndexField(TZpField *)
{
    return false;
}

QString TZpDataSet::GetFieldFullName(TZpField *Field)
{
    return Field->FieldName();
}

void TZpDataSet::InitFieldDefs()
{
    if (IsCursorOpen()) {
        InternalInitFieldDefs();
        return;
    }
    // On a closed dataset the cursor is opened just to read the definitions, and CloseCursor runs
    // even when that raises.
    TryFinally([&] { OpenCursor(true); }, [&] { CloseCursor(); });
}

void TZpDataSet::CreateFields()
{
    // Fields that already exist are taken as the wanted set; nothing is added to them.
    if (FFields->Count() > 0)
        return;
    for (int i = 0; i < FFieldDefs->Count(); ++i) {
        TZpFieldDef *def = FFieldDefs->Items(i);
        if (def->DataType() != ftUnknown && !def->Attributes().Contains(faHiddenCol))
            def->CreateField(this);
    }
}

void TZpDataSet::DestroyFields()
{
    FFields->Clear();
}

void TZpDataSet::FreeFieldBuffers()
{
    for (TZpField *field : *FFields)
        field->FreeBuffers();
}

// Ties each field to its definition before data is read, or releases it when Binding is false. All
// fields share one transfer buffer, so its content holds for one field's transfer at a time.
void TZpDataSet::BindFields(bool Binding)
{
    FBlobFieldCount = 0;
    FIOBufferSize = 0;
    for (TZpField *field : *FFields) {
        if (Binding) {
            const int index = FFieldDefs->IndexOf(field->FullName());
            if (index < 0)
                DatabaseErrorFmt(QStringLiteral("Field '%s' not found"), {field->DisplayName()}, this);
            TZpFieldDef *def = FFieldDefs->Items(index);
            // The number is the definition's index plus FFieldNoOfs: index 2 becomes field number
            // 3.
            field->SetFieldNo(index + FFieldNoOfs);
            CheckFieldCompatibility(field, def);
            if (field->ClassType()->IsBlob()) {
                field->FSize = def->Size();
                // For a blob field the offset is its ordinal among the blob fields, counted from
                // 0.
                field->SetOffset(FBlobFieldCount++);
            }
            // The shared buffer must fit the widest field: sizes 4, 21 and 8 give 21 bytes.
            FIOBufferSize = std::max(FIOBufferSize, field->IOSize());
        } else {
            field->SetFieldNo(0);
            field->SetIOBuffer(nullptr);
        }
    }
    if (Binding) {
        FIOSharedBuffer = QByteArray(FIOBufferSize, '\0');
        FIOTempBuffer = QByteArray(FIOBufferSize, '\0');
        for (TZpField *field : *FFields)
            field->SetIOBuffer(&FIOSharedBuffer);
    } else {
        FIOSharedBuffer.clear();
        FIOTempBuffer.clear();
    }
}

void TZpDataSet::CheckFieldCompatibility(TZpField *Field, TZpFieldDef *FieldDef)
{
    const TZpFieldType type = Field->DataType();
    if (BaseFieldType(type) != BaseFieldType(FieldDef->DataType()))
        DatabaseErrorFmt(QStringLiteral("Type mismatch for field '%s', expecting: %s actual: %s"),
                         {Field->DisplayName(), QString::fromLatin1(FieldTypeNames[type]),
                          QString::fromLatin1(FieldTypeNames[FieldDef->DataType()])},
                         this);
    switch (type) {
    case ftBytes:
    case ftVarBytes:
        if (Field->Size() != FieldDef->Size())
            DatabaseErrorFmt(QStringLiteral("Size mismatch for field '%s', expecting: %d actual: %d"),
                             {Field->DisplayName(), Field->Size(), FieldDef->Size()}, this);
        break;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
        // A string field longer than its definition is cut to it: 50 against 30 becomes 30, while
        // 30 against 50 stays 30. Byte fields must match exactly.
        if (!Field->ReadOnly() && FieldDef->Size() < Field->Size())
            Field->FSize = FieldDef->Size();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// State, open and close

void TZpDataSet::SetState(TZpDataSetState Value)
{
    if (FState != Value) {
        // Set before the event because the sources read State() when they receive it. Every real
        // change of state also clears FModified.
        FState = Value;
        FModified = false;
        DataEvent(deUpdateState, 0);
    }
}

// Switches the state without telling anyone; the raised FDisableCount holds back ordinary events
// meanwhile. Each call needs a RestoreState with the returned value.
TZpDataSetState TZpDataSet::SetTempState(TZpDataSetState Value)
{
    const TZpDataSetState result = FState;
    FState = Value;
    ++FDisableCount;
    FModified = false;
    return result;
}

void TZpDataSet::RestoreState(TZpDataSetState Value)
{
    FState = Value;
    // Lowered directly and not through EnableControls, so no catch-up event is sent.
    --FDisableCount;
    FModified = false;
}

void TZpDataSet::SetActive(bool Value)
{
    if (ComponentState().Contains(csReading)) {
        FStreamedActive = Value;
        return;
    }
    if (Value == Active())
        return;
    const bool destroying = ComponentState().Contains(csDestroying);
    if (Value) {
        DoBeforeOpen();
        try {
            OpenCursor(false);
        } catch (...) {
            // FInternalOpenComplete is still false when InternalOpen raised, so OpenCursorComplete
            // returns to dsInactive and closes the cursor before the exception goes on.
            if (FState != dsOpening)
                OpenCursorComplete();
            throw;
        }
        // In dsOpening the opening is still under way, and OpenCursorComplete has to be called
        // later, when it ends.
        if (FState != dsOpening)
            OpenCursorComplete();
    } else {
        if (!destroying)
            DoBeforeClose();
        // Closing drops a pending edit; it is not posted.
        if (IsEditing())
            Cancel();
        // Links turn inactive before CloseCursor frees the buffers they would read.
        SetState(dsInactive);
        CloseCursor();
        if (!destroying)
            DoAfterClose();
    }
}

void TZpDataSet::OpenCursor(bool InfoQuery)
{
    if (InfoQuery)
        InternalInitFieldDefs();
    else if (FState != dsOpening)
        DoInternalOpen();
}

void TZpDataSet::DoInternalOpen()
{
    InternalOpen();
    // Set only once InternalOpen has returned; OpenCursorComplete uses it to tell success from
    // failure.
    FInternalOpenComplete = true;
    UpdateBufferCount();
    // Loading the first row cleared FBOF in ActivateBuffers, but the dataset does stand at the
    // beginning.
    FBOF = true;
}

void TZpDataSet::OpenCursorComplete()
{
    if (FInternalOpenComplete) {
        SetState(dsBrowse);
        DoAfterOpen();
    } else {
        SetState(dsInactive);
        CloseCursor();
    }
}

void TZpDataSet::CloseCursor()
{
    FInternalOpenComplete = false;
    FreeFieldBuffers();
    ClearBuffers();
    SetBufListSize(0);
    InternalClose();
    // Zero makes the next opening see a changed count in SetBufferCount, and so allocate and fill
    // the window again.
    FBufferCount = 0;
}

void TZpDataSet::CheckInactive()
{
    if (!Active())
        return;
    // While designing or updating, an open dataset is closed quietly; otherwise the caller gets an
    // error.
    if (ComponentState().Contains(csUpdating) || ComponentState().Contains(csDesigning))
        Close();
    else
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset"), this);
}

void TZpDataSet::CheckActive()
{
    if (FState == dsInactive)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
}

void TZpDataSet::DoAfterCancel() { if (AfterCancel) AfterCancel(this); }
void TZpDataSet::DoAfterClose() { if (AfterClose) AfterClose(this); }
void TZpDataSet::DoAfterDelete() { if (AfterDelete) AfterDelete(this); }
void TZpDataSet::DoAfterEdit() { if (AfterEdit) AfterEdit(this); }
void TZpDataSet::DoAfterInsert() { if (AfterInsert) AfterInsert(this); }
void TZpDataSet::DoAfterOpen() { if (AfterOpen) AfterOpen(this); }
void TZpDataSet::DoAfterPost() { if (AfterPost) AfterPost(this); }
void TZpDataSet::DoBeforeCancel() { if (BeforeCancel) BeforeCancel(this); }
void TZpDataSet::DoBeforeClose() { if (BeforeClose) BeforeClose(this); }
void TZpDataSet::DoBeforeDelete() { if (BeforeDelete) BeforeDelete(this); }
void TZpDataSet::DoBeforeEdit() { if (BeforeEdit) BeforeEdit(this); }
void TZpDataSet::DoBeforeInsert() { if (BeforeInsert) BeforeInsert(this); }
void TZpDataSet::DoBeforeOpen() { if (BeforeOpen) BeforeOpen(this); }
void TZpDataSet::DoBeforePost() { if (BeforePost) BeforePost(this); }

// ---------------------------------------------------------------------------------------------
// The record-buffer window

TRecBuf TZpDataSet::GetBuffer(int Index) const
{
    // An index outside the buffer list gives a null handle and does not raise.
    return Index >= 0 && size_t(Index) < FBuffers.size() ? FBuffers[size_t(Index)] : TRecBuf(0);
}

void TZpDataSet::ClearBuffers()
{
    FRecordCount = 0;
    FActiveRecord = 0;
    // No row index matches -1, so the next SetCurrentRecord has to position the cursor.
    FCurrentRecord = -1;
    // Both ends are true at once for an empty window.
    FBOF = true;
    FEOF = true;
}

void TZpDataSet::ActivateBuffers()
{
    FRecordCount = 1;
    FActiveRecord = 0;
    FCurrentRecord = 0;
    FBOF = false;
    FEOF = false;
}

// Moves one buffer and shifts those between, changing only the order of handles, not record bytes.
// With A B C D, moving 0 to 3 gives B C D A, and moving 3 to 0 gives D A B C.
void TZpDataSet::MoveBuffer(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    auto at = [this](int i) { return FBuffers.begin() + i; };
    if (CurIndex < NewIndex)
        std::rotate(at(CurIndex), at(CurIndex + 1), at(NewIndex + 1));
    else
        std::rotate(at(NewIndex), at(CurIndex), at(CurIndex + 1));
}

void TZpDataSet::SetBufListSize(int Value)
{
    const int length = int(FBuffers.size());
    if (length > Value) {
        for (int i = length - 1; i >= Value; --i) {
            TRecordBuffer buffer = reinterpret_cast<TRecordBuffer>(FBuffers[size_t(i)]);
            // Taken off the list before it is freed, so that the list holds no freed buffer even
            // if freeing raises.
            FBuffers.pop_back();
            FreeRecordBuffer(buffer);
        }
    } else if (length < Value) {
        FBuffers.reserve(size_t(Value));
        try {
            while (int(FBuffers.size()) < Value)
                FBuffers.push_back(reinterpret_cast<TRecBuf>(AllocRecordBuffer()));
        } catch (...) {
            // A failed allocation gives back the buffers added in this call, leaving the list at
            // its former length.
            while (int(FBuffers.size()) > length) {
                TRecordBuffer buffer = reinterpret_cast<TRecordBuffer>(FBuffers.back());
                FBuffers.pop_back();
                FreeRecordBuffer(buffer);
            }
            throw;
        }
    }
}

// Makes the window as large as the most demanding link needs, and at least one row: links asking
// for 4 and 10 rows give 10. It also rebuilds the FNext chain that SetBufferCount walks.
void TZpDataSet::UpdateBufferCount()
{
    if (!IsCursorOpen())
        return;
    FFirstDataLink = nullptr;
    int wanted = 1;
    // Going backwards while adding at the head leaves the chain in the order in which sources and
    // links were attached.
    for (auto s = FDataSources.rbegin(); s != FDataSources.rend(); ++s) {
        const std::vector<TZpDataLink *> &links = (*s)->FDataLinks;
        for (auto l = links.rbegin(); l != links.rend(); ++l) {
            (*l)->FNext = FFirstDataLink;
            FFirstDataLink = *l;
            wanted = std::max(wanted, (*l)->FBufferCount);
        }
    }
    SetBufferCount(wanted);
}

void TZpDataSet::SetBufferCount(int Value)
{
    if (Value == FBufferCount)
        return;
    if (Value < FBufferCount && FRecordCount > 0) {
        // Shrinking keeps the rows from the first one that is the active row or the top of an
        // active link. With active row 7, a link starting at 5 and a new count of 4, delta is 5:
        // rows 5 to 8 move to the front, the active row becomes 2 and the link starts at 0.
        int delta = FActiveRecord;
        for (TZpDataLink *link = FFirstDataLink; link; link = link->FNext)
            if (link->FActive && link->FFirstRecord < delta)
                delta = link->FFirstRecord;
        // Limits delta so that i + delta stays inside the buffer list and short of the spare at
        // its end.
        if (Value + delta >= int(FBuffers.size()))
            delta = int(FBuffers.size()) - Value - 1;
        for (int i = 0; i < Value; ++i)
            MoveBuffer(i + delta, i);
        FActiveRecord -= delta;
        if (FCurrentRecord != -1)
            FCurrentRecord -= delta;
        if (FRecordCount > Value)
            FRecordCount = Value;
        for (TZpDataLink *link = FFirstDataLink; link; link = link->FNext)
            if (link->FActive)
                link->FFirstRecord -= delta;
    }
    // One buffer more than the window, so a fetch has somewhere to go even when all rows are in
    // use.
    SetBufListSize(Value + 1);
    FBufferCount = Value;
    if (ComponentState().Contains(csDestroying))
        return;
    GetNextRecords();
    // Rows are added below first, then above if the data ended. Those put in front push the others
    // down, so the links' first rows move by the same number.
    const int prior = GetPriorRecords();
    for (TZpDataLink *link = FFirstDataLink; link; link = link->FNext)
        if (link->FActive)
            link->FFirstRecord += prior;
}

void TZpDataSet::SetCurrentRecord(int Index)
{
    if (FCurrentRecord == Index)
        return;
    const TRecBuf buffer = FBuffers[size_t(Index)];
    // An existing or inserted row is found through its buffer; rows flagged as before the
    // beginning or after the end send the cursor to that end.
    switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
        InternalSetToRecord(buffer);
        break;
    case bfBOF:
        InternalFirst();
        break;
    case bfEOF:
        InternalLast();
        break;
    }
    // Noted only after the move succeeded, so a raise does not leave a false position behind.
    FCurrentRecord = Index;
}

void TZpDataSet::UpdateCursorPos()
{
    // With no rows there is no record to stand on, and the cursor is left where it is.
    if (FRecordCount > 0)
        SetCurrentRecord(FActiveRecord);
}

TZpGetResult TZpDataSet::FetchRecord(TZpGetMode GetMode)
{
    // A fetch that raises has moved the descendant's cursor to somewhere unknown.
    try {
        return GetRecord(FBuffers[size_t(FRecordCount)], GetMode, true);
    } catch (...) {
        CursorPosChanged();
        throw;
    }
}

bool TZpDataSet::GetNextRecord()
{
    TZpGetMode mode = gmNext;
    if (FRecordCount > 0) {
        // The next record is read relative to the cursor, so it must first stand on the last
        // loaded row.
        SetCurrentRecord(FRecordCount - 1);
        // Here the last row is the one being inserted and its flag refers to an existing record,
        // so that record itself is fetched and not the one after it.
        if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
            mode = gmCurrent;
    }
    if (FetchRecord(mode) != grOK) {
        CursorPosChanged();
        return false;
    }
    // The fetched record already sits right behind the loaded rows. Either it becomes the only
    // row, or the count grows to include it, or in a full window the top row rotates out to become
    // the new spare.
    if (FRecordCount == 0)
        ActivateBuffers();
    else if (FRecordCount < FBufferCount)
        ++FRecordCount;
    else
        MoveBuffer(0, FRecordCount);
    FCurrentRecord = FRecordCount - 1;
    return true;
}

bool TZpDataSet::GetPriorRecord()
{
    if (FRecordCount > 0)
        SetCurrentRecord(0);
    if (FetchRecord(gmPrior) != grOK) {
        CursorPosChanged();
        return false;
    }
    if (FRecordCount == 0) {
        ActivateBuffers();
    } else {
        // Brings the fetched record to the front. In a full window the former last row thereby
        // becomes the spare.
        MoveBuffer(FRecordCount, 0);
        if (FRecordCount < FBufferCount) {
            ++FRecordCount;
            // The rows moved down by one, so the index follows to stay on the same record. In a
            // full window it is not adjusted, and MoveBy accounts for that.
            ++FActiveRecord;
        }
    }
    FCurrentRecord = 0;
    return true;
}

int TZpDataSet::GetNextRecords()
{
    int result = 0;
    // Stops at a full window or the first failed fetch; the result is the number of rows gained.
    while (FRecordCount < FBufferCount && GetNextRecord())
        ++result;
    return result;
}

int TZpDataSet::GetPriorRecords()
{
    int result = 0;
    while (FRecordCount < FBufferCount && GetPriorRecord())
        ++result;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Navigation

void TZpDataSet::First()
{
    // Ends a pending edit first, by Post or Cancel, before the window is thrown away.
    CheckBrowseMode();
    ClearBuffers();
    TryFinally(
        [&] {
            InternalFirst();
            GetNextRecord();
            GetNextRecords();
        },
        [&] {
            // Fetching a row cleared the flag, so it is set here, also when a fetch raised. In an
            // empty dataset FEOF stays true from ClearBuffers as well.
            FBOF = true;
            DataEvent(deDataSetChange, 0);
        });
}

void TZpDataSet::Last()
{
    CheckBrowseMode();
    ClearBuffers();
    TryFinally(
        [&] {
            InternalLast();
            GetPriorRecord();
            // Each row added in front raises FActiveRecord, so the last record stays the active
            // one.
            GetPriorRecords();
        },
        [&] {
            FEOF = true;
            DataEvent(deDataSetChange, 0);
        });
}

// Moves the active row and returns the signed number of rows really moved, which is smaller than
// asked when the data ends. Only steps beyond the loaded rows cause a fetch.
int TZpDataSet::MoveBy(int Distance)
{
    CheckBrowseMode();
    if ((Distance > 0 && FEOF) || (Distance < 0 && FBOF) || Distance == 0)
        return 0;
    int result = 0;
    FBOF = false;
    FEOF = false;
    const int oldRecordCount = FRecordCount;
    int scrollCount = 0;
    TryFinally(
        [&] {
            while (Distance > 0) {
                if (FActiveRecord < FRecordCount - 1) {
                    ++FActiveRecord;
                } else {
                    // Fetching into a full window shifts the row indexes by one, and scrollCount
                    // adds this up for the links. In a full window of 3 with row 2 active,
                    // MoveBy(2) fetches twice, keeps the active index at 2 and sends -2.
                    const int i = FRecordCount >= FBufferCount ? 1 : 0;
                    if (!GetNextRecord()) {
                        FEOF = true;
                        break;
                    }
                    scrollCount -= i;
                    if (FActiveRecord < FRecordCount - 1)
                        ++FActiveRecord;
                }
                --Distance;
                ++result;
            }
            while (Distance < 0) {
                if (FActiveRecord > 0) {
                    --FActiveRecord;
                } else {
                    const int i = FRecordCount >= FBufferCount ? 1 : 0;
                    if (!GetPriorRecord()) {
                        FBOF = true;
                        break;
                    }
                    scrollCount += i;
                    if (FActiveRecord > 0)
                        --FActiveRecord;
                }
                ++Distance;
                --result;
            }
        },
        [&] {
            // When the number of rows is unchanged, a shift describes the move fully; a window
            // that grew is announced as a complete change.
            if (FRecordCount == oldRecordCount)
                DataEvent(deDataSetScroll, scrollCount);
            else
                DataEvent(deDataSetChange, 0);
        });
    return result;
}

void TZpDataSet::Refresh()
{
    CheckBrowseMode();
    UpdateCursorPos();
    // The window is rebuilt even if InternalRefresh raises, since the old rows may no longer match
    // the data.
    TryFinally([&] { InternalRefresh(); }, [&] { Resync({}); });
}

// Rebuilds the window around the record at the cursor. With rmExact that record must still exist
// or an error is raised; otherwise its successor, then its predecessor, takes its place, and if
// neither can be read the window is empty.
void TZpDataSet::Resync(TZpResyncMode Mode)
{
    if (!IsCursorOpen())
        return;
    if (Mode.Contains(rmExact)) {
        CursorPosChanged();
        if (GetRecord(FBuffers[size_t(FRecordCount)], gmCurrent, true) != grOK)
            DatabaseError(QStringLiteral("Record not found"), this);
    } else {
        const TRecBuf temp = FBuffers[size_t(FRecordCount)];
        if (GetRecord(temp, gmCurrent, false) != grOK && GetRecord(temp, gmNext, false) != grOK &&
            GetRecord(temp, gmPrior, false) != grOK) {
            ClearBuffers();
            DataEvent(deDataSetChange, 0);
            return;
        }
    }
    // The number of rows wanted above the record: half the window for rmCenter, so 4 of 9, or else
    // the same line as before.
    int count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
    // Must come before ActivateBuffers, which resets FRecordCount and with it the index of the
    // spare just filled.
    MoveBuffer(FRecordCount, 0);
    ActivateBuffers();
    TryFinally(
        [&] {
            // Rows above come first to keep the line, then those below; the last call fills from
            // above whatever the end of the data left free.
            while (count > 0 && GetPriorRecord())
                --count;
            GetNextRecords();
            GetPriorRecords();
        },
        [&] { DataEvent(deDataSetChange, 0); });
}

// ---------------------------------------------------------------------------------------------
// Editing

void TZpDataSet::CheckOperation(TZpDataOperation Operation)
{
    // The operation acts on the descendant's cursor, which fetching may have left on another row
    // than the active one.
    UpdateCursorPos();
    (this->*Operation)();
}

void TZpDataSet::UpdateRecord()
{
    if (!IsEditing())
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    // Makes the links write their pending input into the fields.
    DataEvent(deUpdateRecord, 0);
}

void TZpDataSet::CheckBrowseMode()
{
    CheckActive();
    DataEvent(deCheckBrowseMode, 0);
    if (IsEditing()) {
        // Runs before FModified is tested, because input still waiting in a control may be what
        // sets it. An edit without changes is cancelled and not posted.
        UpdateRecord();
        if (FModified)
            Post();
        else
            Cancel();
    }
}

// The list holds the handler weakly: the caller owns the returned token, and dropping it ends the
// registration. Expired entries are swept out here and after each notification.
std::shared_ptr<void> TZpDataSet::ListenBeforeRowsChange(std::function<void()> Handler)
{
    std::erase_if(FRowsChangeListeners, [](const auto &L) { return L.expired(); });
    auto Token = std::make_shared<std::function<void()>>(std::move(Handler));
    FRowsChangeListeners.push_back(Token);
    return Token;
}

void TZpDataSet::NotifyRowsChanging()
{
    if (FRowsChangeListeners.empty())
        return;
    // A copy: a listener usually drops its token, and may add another, while it runs.
    const auto Listeners = FRowsChangeListeners;
    for (const auto &L : Listeners)
        if (auto Handler = L.lock())
            (*Handler)();
    std::erase_if(FRowsChangeListeners, [](const auto &L) { return L.expired(); });
}

void TZpDataSet::Edit()
{
    if (IsEditing())
        return;
    // There is no row to edit in an empty dataset, so editing starts a new record.
    if (FRecordCount == 0) {
        Insert();
        return;
    }
    CheckBrowseMode();
    NotifyRowsChanging();
    DoBeforeEdit();
    // Runs before the state changes, so an InternalEdit that raises leaves the dataset in
    // dsBrowse.
    CheckOperation(&TZpDataSet::InternalEdit);
    SetState(dsEdit);
    DataEvent(deRecordChange, 0);
    DoAfterEdit();
}

// Shared last part of Insert and Append, entered once the new record's buffer is in the window.
void TZpDataSet::EndInsertion()
{
    SetState(dsInsert);
    try {
        DoOnNewRecord();
    } catch (...) {
        // A failing new-record handler abandons the insertion: back to dsBrowse, with the rows
        // read again.
        UpdateCursorPos();
        FreeFieldBuffers();
        SetState(dsBrowse);
        Resync({});
        throw;
    }
    // Values filled in by the new-record handler do not count as changes, so a record left
    // untouched is cancelled by CheckBrowseMode.
    FModified = false;
    DataEvent(deDataSetChange, 0);
    DoAfterInsert();
}

void TZpDataSet::Insert()
{
    CheckBrowseMode();
    NotifyRowsChanging();
    DoBeforeInsert();
    // Must be taken before the buffers move, since afterwards ActiveBuffer is the new record.
    const TBookmark oldCurrent = GetBookmark();
    // The spare becomes the new row and the rows from the active one on move down: A B C with B
    // active becomes A, new, B, C. In a full window C turns into the spare.
    MoveBuffer(FRecordCount, FActiveRecord);
    bool counted = false;
    try {
        const TRecBuf buffer = ActiveBuffer();
        InitRecord(buffer);
        // The new record carries the bookmark of the row it was placed before; without one it is
        // flagged as standing at the beginning.
        if (FRecordCount > 0 && !oldCurrent.isEmpty())
            SetBookmarkData(buffer, oldCurrent);
        else
            SetBookmarkFlag(buffer, bfBOF);
        if (FRecordCount < FBufferCount) {
            ++FRecordCount;
            counted = true;
        }
        InternalInsert();
    } catch (...) {
        // The prepared buffer goes back to the fetch position: the window is as it was.
        if (counted)
            --FRecordCount;
        MoveBuffer(FActiveRecord, FRecordCount);
        CursorPosChanged();
        throw;
    }
    EndInsertion();
}

void TZpDataSet::Append()
{
    CheckBrowseMode();
    NotifyRowsChanging();
    DoBeforeInsert();
    ClearBuffers();
    try {
        const TRecBuf buffer = FBuffers[0];
        InitRecord(buffer);
        // This flag makes SetCurrentRecord call InternalLast, so GetPriorRecords fills the rows
        // above the new record from the end of the data.
        SetBookmarkFlag(buffer, bfEOF);
        FRecordCount = 1;
        FBOF = false;
        GetPriorRecords();
        InternalInsert();
    } catch (...) {
        // The window was emptied for the new record: show the end of the data again.
        try {
            ClearBuffers();
            InternalLast();
            GetPriorRecord();
            GetPriorRecords();
        } catch (...) {
        }
        FEOF = true;
        DataEvent(deDataSetChange, 0);
        throw;
    }
    EndInsertion();
}

void TZpDataSet::Post()
{
    UpdateRecord();
    // Writing the links' input may itself have ended the edit, and then nothing is left to post.
    if (!IsEditing())
        return;
    DataEvent(deCheckBrowseMode, 0);
    DoBeforePost();
    // If the checks or the write raise, the dataset stays in its editing state with the input
    // kept.
    CheckOperation(&TZpDataSet::InternalPost);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    DoAfterPost();
}

void TZpDataSet::Cancel()
{
    if (!IsEditing())
        return;
    const bool destroying = ComponentState().Contains(csDestroying);
    DataEvent(deCheckBrowseMode, 0);
    if (!destroying)
        DoBeforeCancel();
    // InternalCancel acts on the cursor's record, so the cursor goes to the active row first.
    UpdateCursorPos();
    InternalCancel();
    FreeFieldBuffers();
    SetState(dsBrowse);
    // During destruction the rows are not read again and no events fire.
    if (!destroying) {
        Resync({});
        DoAfterCancel();
    }
}

void TZpDataSet::Delete()
{
    CheckActive();
    // A record that was never posted has nothing to delete, so cancelling it is enough.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (FRecordCount == 0)
        DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"), this);
    NotifyRowsChanging();
    DataEvent(deCheckBrowseMode, 0);
    DoBeforeDelete();
    CheckOperation(&TZpDataSet::InternalDelete);
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    DoAfterDelete();
}

// Adds a complete record in one call and returns to dsBrowse, running the insert and post events
// on the way. The controls are disabled, so the links do not follow the intermediate states.
void TZpDataSet::AddRecord(std::initializer_list<TVarRec> Values, bool Append)
{
    CheckBrowseMode();
    NotifyRowsChanging();
    DoBeforeInsert();
    if (!Append)
        UpdateCursorPos();
    DisableControls();
    TryFinally(
        [&] {
            MoveBuffer(FRecordCount, FActiveRecord);
            try {
                const TRecBuf buffer = ActiveBuffer();
                InitRecord(buffer);
                // Assigned directly and not through SetState, so no state event is sent; the block
                // below restores dsBrowse in any case.
                FState = dsInsert;
                TryFinally(
                    [&] {
                        DoOnNewRecord();
                        DoAfterInsert();
                        SetFields(Values);
                        DoBeforePost();
                        InternalAddRecord(buffer, Append);
                    },
                    [&] {
                        FreeFieldBuffers();
                        FState = dsBrowse;
                        FModified = false;
                    });
            } catch (...) {
                // Returns the borrowed buffer to the spare position. FRecordCount was never
                // raised, so it needs no correction.
                MoveBuffer(FActiveRecord, FRecordCount);
                throw;
            }
            Resync({});
            DoAfterPost();
        },
        [&] { EnableControls(); });
}

void TZpDataSet::SetFields(std::initializer_list<TVarRec> Values)
{
    int i = 0;
    // Values go to the fields by position, the first to field 0; fields beyond the list keep what
    // they have.
    for (const TVarRec &value : Values)
        FFields->Fields(i++)->AssignValue(value);
}

void TZpDataSet::ClearFields()
{
    if (!IsEditing())
        DatabaseError(QStringLiteral("Dataset not in edit or insert mode"), this);
    DataEvent(deCheckBrowseMode, 0);
    // Buffered field values are dropped before the record is reset, and controls are then told to
    // read it again.
    FreeFieldBuffers();
    InternalInitRecord(ActiveBuffer());
    DataEvent(deRecordChange, 0);
}

void TZpDataSet::CheckRequiredFields()
{
    for (TZpField *field : *FFields) {
        // Read-only fields are exempt, as the user could not fill them in.
        if (field->Required() && !field->ReadOnly() && field->IsNull()) {
            // The focus moves first, so that the error appears with the offending field selected.
            field->FocusControl();
            DatabaseErrorFmt(QStringLiteral("Field '%s' must have a value"), {field->DisplayName()});
        }
    }
}

void TZpDataSet::InternalPost()
{
    CheckRequiredFields();
}

// ---------------------------------------------------------------------------------------------
// Data events

void TZpDataSet::DataEvent(TZpDataEvent Event, int64_t Info)
{
    bool notify = !ControlsDisabled();
    switch (Event) {
    case deFieldChange:
        // Noted even while controls are disabled, since CheckBrowseMode decides between Post and
        // Cancel by it.
        FModified = true;
        if (Info)
            reinterpret_cast<TZpField *>(intptr_t(Info))->Change();
        break;
    case deLayoutChange:
        if (!notify)
            FEnableEvent = deLayoutChange;
        break;
    case deUpdateState:
        if (!notify) {
            const bool active = FState != dsInactive;
            // Even with controls disabled, closing and reopening gets through as
            // deDisabledStateChange, with Info 0 for closed and 1 for open. The first close needs
            // FEnableEvent still at deDataSetChange and then sets deLayoutChange, which a later
            // opening requires.
            if ((active && FEnableEvent == deLayoutChange) || (!active && FEnableEvent == deDataSetChange)) {
                Event = deDisabledStateChange;
                Info = active ? 1 : 0;
                notify = true;
                FEnableEvent = deLayoutChange;
            }
        }
        break;
    case dePropertyChange:
        // The definitions may no longer fit the changed property, so they are marked for reading
        // again.
        FFieldDefs->SetUpdated(false);
        break;
    default:
        break;
    }
    if (!notify)
        return;
    // A source may detach while it is told; the ones still attached are told in order.
    const std::vector<TZpDataSource *> sources = FDataSources;
    for (TZpDataSource *source : sources)
        if (std::find(FDataSources.begin(), FDataSources.end(), source) != FDataSources.end())
            source->DataEvent(Event, Info);
}

void TZpDataSet::DisableControls()
{
    // Only the outermost call records the state; nested calls just count and need as many
    // EnableControls.
    if (FDisableCount == 0) {
        FDisableState = FState;
        FEnableEvent = deDataSetChange;
    }
    ++FDisableCount;
}

void TZpDataSet::EnableControls()
{
    if (FDisableCount <= 0)
        return;
    if (--FDisableCount > 0)
        return;
    // Links must learn the new state before the catch-up event, because inactive ones ignore it. A
    // surplus EnableControls has returned before this point.
    if (FState != FDisableState)
        DataEvent(deUpdateState, 0);
    if (FState != dsInactive)
        DataEvent(FEnableEvent, 0);
}

void TZpDataSet::AddDataSource(TZpDataSource *DataSource)
{
    FDataSources.push_back(DataSource);
    DataSource->FDataSet = this;
    // The rows are loaded before UpdateState activates the source's links.
    UpdateBufferCount();
    DataSource->UpdateState();
}

void TZpDataSet::RemoveDataSource(TZpDataSource *DataSource)
{
    DataSource->FDataSet = nullptr;
    FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), DataSource), FDataSources.end());
    // The links go inactive first; only then is the window resized without them.
    DataSource->UpdateState();
    UpdateBufferCount();
}

// ---------------------------------------------------------------------------------------------
// Bookmarks and neutral hooks

bool TZpDataSet::BookmarkAvailable()
{
    // A row still being inserted is flagged differently from bfCurrent in InitRecord, so it
    // normally has no bookmark yet.
    return (FState == dsBrowse || FState == dsEdit || FState == dsInsert) && FActiveRecord < FRecordCount &&
           GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TZpDataSet::GetBookmark()
{
    if (!BookmarkAvailable())
        return TBookmark();
    TBookmark result(FBookmarkSize, '\0');
    GetBookmarkData(ActiveBuffer(), result);
    return result;
}

void TZpDataSet::GotoBookmark(const TBookmark &Bookmark)
{
    if (Bookmark.isEmpty())
        return;
    CheckBrowseMode();
    InternalGotoBookmark(Bookmark);
    // Raises when the bookmarked record cannot be read, and shows it in the middle of the window
    // otherwise.
    Resync({rmExact, rmCenter});
}

bool TZpDataSet::Locate(const QString &, const Variant &, TZpLocateOptions)
{
    return false;
}

bool TZpDataSet::FindRecord(bool, bool)
{
    return false;
}

// Handle forms of the buffer operations: the buffer's bytes for the pointer forms.
void TZpDataSet::InitRecord(TRecBuf Buffer) { InitRecord(reinterpret_cast<TRecordBuffer>(Buffer)); }
void TZpDataSet::InitRecord(TRecordBuffer Buffer)
{
    InternalInitRecord(Buffer);
    SetBookmarkFlag(Buffer, bfInserted);
}
void TZpDataSet::GetBookmarkData(TRecBuf Buffer, TBookmark &Data)
{
    GetBookmarkData(reinterpret_cast<TRecordBuffer>(Buffer), Data);
}
TZpBookmarkFlag TZpDataSet::GetBookmarkFlag(TRecBuf Buffer)
{
    return GetBookmarkFlag(reinterpret_cast<TRecordBuffer>(Buffer));
}
void TZpDataSet::InternalAddRecord(TRecBuf Buffer, bool Append)
{
    InternalAddRecord(reinterpret_cast<TRecordBuffer>(Buffer), Append);
}
void TZpDataSet::InternalGotoBookmark(const TBookmark &Bookmark) { InternalGotoBookmark(Bookmark.constData()); }
void TZpDataSet::InternalInitRecord(TRecBuf Buffer) { InternalInitRecord(reinterpret_cast<TRecordBuffer>(Buffer)); }
void TZpDataSet::InternalSetToRecord(TRecBuf Buffer) { InternalSetToRecord(reinterpret_cast<TRecordBuffer>(Buffer)); }
void TZpDataSet::SetBookmarkFlag(TRecBuf Buffer, TZpBookmarkFlag Value)
{
    SetBookmarkFlag(reinterpret_cast<TRecordBuffer>(Buffer), Value);
}
void TZpDataSet::SetBookmarkData(TRecBuf Buffer, const TBookmark &Data)
{
    SetBookmarkData(reinterpret_cast<TRecordBuffer>(Buffer), Data);
}
TZpGetResult TZpDataSet::GetRecord(TRecBuf Buffer, TZpGetMode GetMode, bool DoCheck)
{
    return GetRecord(reinterpret_cast<TRecordBuffer>(Buffer), GetMode, DoCheck);
}

// ---------------------------------------------------------------------------------------------
// Field data

bool TZpDataSet::GetFieldData(TZpField *, QByteArray &)
{
    return false;
}

void TZpDataSet::SetFieldData(TZpField *, const QByteArray &) {}

bool TZpDataSet::GetFieldData(int FieldNo, QByteArray &Buffer)
{
    return GetFieldData(FieldByNumber(FieldNo), Buffer);
}

bool TZpDataSet::PeekFieldData(TZpField *, const char *&, int &, bool &)
{
    return false;
}

bool TZpDataSet::GetFieldData(TZpField *Field, QByteArray &Buffer, bool NativeFormat)
{
    // An empty buffer offers no room for a converted value, so the call goes straight to the
    // native form.
    if (NativeFormat || Buffer.isEmpty())
        return GetFieldData(Field, Buffer);
    const int need = std::max(FIOBufferSize, Field->IOSize());
    if (FIOTempBuffer.size() < need)
        FIOTempBuffer.resize(need);
    // Clears what an earlier field left in the shared buffer, in case fewer bytes are delivered
    // than the field is wide.
    if (Field->DataType() == ftBytes)
        std::memset(FIOTempBuffer.data(), 0, size_t(Field->IOSize()));
    const bool result = GetFieldData(Field, FIOTempBuffer);
    if (result)
        DataConvert(Field, FIOTempBuffer, Buffer, false);
    return result;
}

void TZpDataSet::SetFieldData(TZpField *Field, const QByteArray &Buffer, bool NativeFormat)
{
    if (NativeFormat || Buffer.isEmpty()) {
        SetFieldData(Field, Buffer);
        return;
    }
    const int need = std::max(FIOBufferSize, Field->IOSize());
    if (FIOTempBuffer.size() < need)
        FIOTempBuffer.resize(need);
    if (Field->DataType() == ftBytes)
        std::memset(FIOTempBuffer.data(), 0, size_t(Field->IOSize()));
    // Converted into the temporary buffer first, so the descendant receives native bytes only.
    DataConvert(Field, Buffer, FIOTempBuffer, true);
    SetFieldData(Field, FIOTempBuffer);
}

int TZpDataSet::GetBlobFieldData(int FieldNo, QByteArray &Buffer)
{
    TZpField *field = FieldByNumber(FieldNo);
    if (!dynamic_cast<TZpBlobField *>(field))
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    std::unique_ptr<TStream> stream(CreateBlobStream(field, bmRead));
    if (!stream)
        return 0;
    const qint64 size = stream->Size();
    // Grows with a quarter to spare: a 1000-byte blob gives a 1250-byte buffer. The result is the
    // true length, so callers must not rely on the buffer's size.
    if (size > 0 && size >= Buffer.size())
        Buffer.resize(size + size / 4);
    if (size > 0)
        stream->ReadBuffer(Buffer.data(), size);
    return int(size);
}

namespace {

// Copies a zero-terminated string of Unit-byte characters: at most MaxChars characters, then
// the terminator, never beyond the destination.
void CopyTerminated(const QByteArray &Source, QByteArray &Dest, int Unit, int MaxChars)
{
    const qsizetype destChars = Dest.size() / Unit;
    if (destChars == 0)
        return;
    qsizetype n = 0;
    const qsizetype srcChars = Source.size() / Unit;
    // One place is kept for the terminator: 10 bytes of 2-byte characters hold 5, so at most 4 are
    // copied.
    while (n < srcChars && n < MaxChars && n < destChars - 1) {
        bool zero = true;
        // A character ends the string only if all its bytes are zero; the bytes 41 00 are a letter
        // in UTF-16, not an end.
        for (int b = 0; b < Unit; ++b)
            zero = zero && Source.at(n * Unit + b) == '\0';
        if (zero)
            break;
        ++n;
    }
    std::memcpy(Dest.data(), Source.constData(), size_t(n * Unit));
    std::memset(Dest.data() + n * Unit, 0, size_t(Unit));
}

void PutBytes(QByteArray &Dest, const void *Data, size_t Size)
{
    std::memcpy(Dest.data(), Data, std::min(Size, size_t(Dest.size())));
}

} // namespace

void TZpDataSet::DataConvert(TZpField *Field, const QByteArray &Source, QByteArray &Dest, bool ToNative)
{
    switch (Field->DataType()) {
    case ftDate:
    case ftTime:
    case ftDateTime: {
        // Outside, all three types are a double in days. Natively a date is an int32 day number, a
        // time an int32 count of milliseconds, and a date-time a double in milliseconds.
        if (ToNative) {
            const TDateTime dt = ReadLE<double>(Source.constData());
            const TTimeStamp ts = DateTimeToTimeStamp(dt);
            char native[8];
            if (Field->DataType() == ftDate)
                WriteLE<int32_t>(native, ts.Date);
            else if (Field->DataType() == ftTime)
                WriteLE<int32_t>(native, ts.Time);
            else
                WriteLE<double>(native, TimeStampToMSecs(ts));
            // A destination shorter than 9 bytes takes only what it holds.
            const size_t width = Field->DataType() == ftDateTime ? 8 : 4;
            PutBytes(Dest, native, std::min<size_t>(width, Dest.size() < 9 ? size_t(Dest.size()) : 8));
        } else {
            TTimeStamp ts;
            if (Field->DataType() == ftDate) {
                ts.Date = ReadLE<int32_t>(Source.constData());
                ts.Time = 0;
            } else if (Field->DataType() == ftTime) {
                // The day is set to DateDelta so that it cancels out below and only the time of
                // day remains.
                ts.Date = DateDelta;
                ts.Time = ReadLE<int32_t>(Source.constData());
            } else {
                // A value that does not split into day and milliseconds reads as day 0.
                const double ms = ReadLE<double>(Source.constData());
                try {
                    ts = (std::isfinite(ms) && std::fabs(ms) < 1e17) ? MSecsToTimeStamp(ms) : TTimeStamp{};
                } catch (const Exception &) {
                    ts = TTimeStamp{};
                }
            }
            // Composed directly: day 0 is no valid date for the platform, yet it must read.
            const double day = double(ts.Date) - DateDelta;
            const double frac = double(ts.Time) / MSecsPerDay;
            // Before day 0 the fraction still counts away from zero: day -2 at 6:00 is -2.25, not
            // -1.75.
            const TDateTime dt = day < 0 ? day - frac : day + frac;
            char out[8];
            WriteLE<double>(out, dt);
            PutBytes(Dest, out, 8);
        }
        break;
    }
    case ftString:
    case ftFixedChar:
        CopyTerminated(Source, Dest, 1, Field->Size() + 1);
        break;
    case ftWideString:
    case ftFixedWideChar:
        CopyTerminated(Source, Dest, 2, Field->Size() + 1);
        break;
    case ftBytes:
        if (ToNative)
            PutBytes(Dest, Source.constData(), size_t(Source.size()));
        else
            PutBytes(Dest, Source.constData(), std::min<size_t>(Source.size(), size_t(Field->DataSize())));
        break;
    case ftVarBytes:
        if (ToNative) {
            const int size = std::max(Field->Size(), 0);
            const int len = int(std::min<qsizetype>(Source.size(), size));
            if (Dest.size() < size + 2)
                Dest.resize(size + 2);
            // The native form is a 16-bit length, the bytes, then zeros up to the field's size: 3
            // bytes in a field of 5 are stored as 3, the three bytes and two zeros, 7 bytes in
            // all.
            WriteLE<uint16_t>(Dest.data(), uint16_t(len));
            std::memcpy(Dest.data() + 2, Source.constData(), size_t(len));
            std::memset(Dest.data() + 2 + len, 0, size_t(size - len));
        } else {
            const int stored = Source.size() >= 2 ? ReadLE<uint16_t>(Source.constData()) : 0;
            // The stored length is not taken at face value but limited by the bytes present and by
            // the field's size.
            const int len = int(std::min<qsizetype>({qsizetype(stored), Source.size() - 2, qsizetype(std::max(Field->Size(), 0))}));
            Dest = Source.mid(2, std::max(len, 0));
        }
        break;
    default:
        PutBytes(Dest, Source.constData(), std::min<size_t>(Source.size(), size_t(Field->DataSize())));
        break;
    }
}

namespace {

int NativeSize(TZpField *Field)
{
    switch (Field->DataType()) {
    case ftDate:
    case ftTime:
        return 4;
    case ftDateTime:
        return 8;
    default:
        return std::max(Field->DataSize(), 0);
    }
}

} // namespace

void TZpDataSet::DataConvert(TZpField *Field, const void *Source, void *Dest, bool ToNative)
{
    const TZpFieldType type = Field->DataType();
    // For byte fields the non-native side is a Variant and not raw memory, so Source or Dest is
    // cast to one depending on the direction.
    if (type == ftBytes || type == ftVarBytes) {
        const int size = std::max(Field->Size(), 0);
        if (ToNative) {
            const QByteArray bytes = VarToBytes(*static_cast<const Variant *>(Source));
            char *out = static_cast<char *>(Dest);
            if (type == ftVarBytes) {
                const int len = int(std::min<qsizetype>(bytes.size(), size));
                WriteLE<uint16_t>(out, uint16_t(len));
                out += 2;
            }
            const int len = int(std::min<qsizetype>(bytes.size(), size));
            std::memcpy(out, bytes.constData(), size_t(len));
            // The rest of the field is zeroed. Dest must have room for the full field size, plus 2
            // for the length of a ftVarBytes.
            std::memset(out + len, 0, size_t(size - len));
        } else {
            const char *in = static_cast<const char *>(Source);
            int len = std::max(Field->DataSize(), 0);
            if (type == ftVarBytes) {
                len = std::min<int>(ReadLE<uint16_t>(in), size);
                in += 2;
            }
            *static_cast<Variant *>(Dest) = Variant::FromBytes(QByteArrayView(in, len));
        }
        return;
    }
    // Raw buffers carry no length: a value takes its data size (a date-time 8 bytes), never
    // the larger transfer buffer that strings get.
    const int native = NativeSize(Field);
    // A ftTime is 8 bytes outside and 4 natively, so ToNative reads 8 and writes 4, and the
    // reverse reads 4 and writes 8.
    const int transfer = (type == ftDate || type == ftTime || type == ftDateTime) ? 8 : native;
    const int srcLen = ToNative ? transfer : native;
    const int dstLen = ToNative ? native : transfer;
    const QByteArray src = QByteArray::fromRawData(static_cast<const char *>(Source), srcLen);
    // Starts as a copy of what Dest holds, so bytes that the conversion leaves alone go back
    // unchanged.
    QByteArray dst(static_cast<const char *>(Dest), dstLen);
    DataConvert(Field, src, dst, ToNative);
    std::memcpy(Dest, dst.constData(), size_t(std::min<qsizetype>(dst.size(), dstLen)));
}

TStream *TZpDataSet::CreateBlobStream(TZpField *, TZpBlobStreamMode)
{
    // A null stream means no blob support; GetBlobFieldData reports it as length 0.
    return nullptr;
}

void TZpDataSet::CloseBlob(TZpField *) {}

Variant TZpDataSet::GetStateFieldValue(TZpDataSetState State, TZpField *Field)
{
    const TZpDataSetState saved = FState;
    // The state is switched just for this read, without events, so that the field delivers the
    // value belonging to that state. Both paths out restore it.
    FState = State;
    try {
        Variant v = Field->AsVariant();
        FState = saved;
        return v;
    } catch (...) {
        FState = saved;
        throw;
    }
}

void TZpDataSet::SetStateFieldValue(TZpDataSetState State, TZpField *Field, const Variant &Value)
{
    const TZpDataSetState saved = FState;
    FState = State;
    TryFinally([&] { Field->SetAsVariant(Value); }, [&] { FState = saved; });
}

