/*
 * Stands in for a real database behind typed fields. Field definitions given to the constructor
 * become field objects, and what those fields write arrives in SetFieldData and is read back
 * through GetFieldData, both keyed by the field pointer. Blob contents take a separate path:
 * CreateBlobStream hands out a stream that works directly on the bytes held for the field. The
 * values don't belong to a record buffer, so they survive closing and reopening. Public counters
 * and the event list let a test check how often the fields called in, not only what they stored.
 */
#pragma once
// A one-record dataset for field tests: it keeps each field's value in native form (variants as
// variants, blobs as bytes) and records the data events it receives. Its cursor holds exactly
// that one record.
#include "package/dataset/ZpDataset.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QHash>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <vector>

// One field to create. Size stays 0 for types whose length is fixed, and is given for sized ones,
// such as 5 for a five-character string.
struct TTestFieldSpec
{
    const char *Name;
    TZpFieldType Type;
    int Size = 0;
};

class TTestDataSet : public TZpDataSet
{
public:
    explicit TTestDataSet(const QString &AName = QStringLiteral("Q"),
                          std::initializer_list<TTestFieldSpec> Specs = {})
    {
        SetName(AName);
        for (const TTestFieldSpec &s : Specs)
            FieldDefs()->Add(QString::fromUtf8(s.Name), s.Type, s.Size);
        CreateFields();
    }

    // Makes a field from each definition, so the definitions must be in place first. The
    // constructor calls it after adding its specs; with no specs it creates nothing.
    void CreateFields()
    {
        for (int i = 0; i < FieldDefs()->Count(); ++i)
            FieldDefs()->Items(i)->CreateField(this);
    }

    // The native bytes the dataset holds for the field; nullopt when null.
    std::optional<QByteArray> Native(TZpField *Field) const
    {
        // Looks only at the non-variant values: an ftVariant field comes back as nullopt here even
        // when it holds something.
        auto it = FValues.find(Field);
        if (it == FValues.end())
            return std::nullopt;
        return it.value();
    }
    // SetNative and SetNull change the stored value behind the field's back: no write is counted
    // and the length is not cut to the field's size.
    void SetNative(TZpField *Field, const QByteArray &Bytes) { FValues.insert(Field, Bytes); }
    void SetNull(TZpField *Field) { FValues.remove(Field); }
    QByteArray &Blob(TZpField *Field) { return FBlobs[Field]; }

    // Puts the dataset straight into a state, without the calls that would normally lead there.
    void SetTestState(TZpDataSetState S) { SetState(S); }

    bool GetFieldData(TZpField *Field, QByteArray &Buffer) override
    {
        if (Field->DataType() == ftVariant) {
            auto it = FVariants.find(Field);
            if (it == FVariants.end())
                return false;
            // An empty buffer asks only whether there is a value, so nothing is copied and the
            // result alone answers the null test.
            if (!Buffer.isEmpty())
                TZpDBBitConverter::UnsafeFromVariant(it->second, Buffer, 0);
            return true;
        }
        auto it = FValues.find(Field);
        if (it == FValues.end())
            return false;
        if (!Buffer.isEmpty()) {
            const QByteArray &v = it.value();
            // The shorter length wins: a 6-byte value read into a 4-byte buffer gives its first 4
            // bytes, and a larger buffer keeps its old tail.
            std::copy_n(v.constData(), std::min(v.size(), Buffer.size()), Buffer.data());
        }
        return true;
    }

    void SetFieldData(TZpField *Field, const QByteArray &Buffer) override
    {
        // Clearing a field counts as a write too, since it arrives here as an empty buffer.
        ++WriteCount;
        if (Field->DataType() == ftVariant) {
            if (Buffer.isEmpty()) {
                FVariants.erase(Field);
            } else {
                QByteArray copy = Buffer;
                FVariants.insert_or_assign(Field, TZpDBBitConverter::UnsafeInToVariant(copy, 0));
            }
            return;
        }
        // An empty buffer means null, so the entry is removed rather than stored empty. Anything
        // longer than DataSize is cut, which keeps an oversized I/O buffer from ending up in the
        // value.
        if (Buffer.isEmpty())
            FValues.remove(Field);
        else
            FValues.insert(Field, Buffer.left(Field->DataSize()));
    }

    using TZpDataSet::GetFieldData;
    using TZpDataSet::SetFieldData;

    TStream *CreateBlobStream(TZpField *Field, TZpBlobStreamMode Mode) override
    {
        ++BlobStreams;
        return new TBlobStream(this, Field, Mode);
    }

    void CloseBlob(TZpField *) override { ++ClosedBlobs; }

    void DataEvent(TZpDataEvent Event, int64_t Info) override
    {
        // Recorded before the base class acts, so the event is listed even if handling it raises,
        // and events it triggers in turn come after it.
        Events.push_back(Event);
        TZpDataSet::DataEvent(Event, Info);
    }
    int CountEvents(TZpDataEvent Event) const { return int(std::count(Events.begin(), Events.end(), Event)); }

    std::vector<TZpDataEvent> Events;
    int WriteCount = 0;
    int BlobStreams = 0;
    // Goes up when a blob stream is made and down when it is destroyed, so 0 means that no stream
    // was leaked.
    int LiveBlobStreams = 0;
    int ClosedBlobs = 0;
    bool FailBlobWrites = false;

    ~TTestDataSet() override
    {
        // Closing must happen here, while the overrides and members of this class still exist; in
        // the base destructor InternalClose would no longer reach this class.
        Destroying();
        Close();
    }

protected:
    void InternalOpen() override
    {
        BindFields(true);
        FOpen = true;
        // Opening leaves the cursor before the record, so the first gmNext lands on it.
        FPos = -1;
    }
    void InternalClose() override
    {
        BindFields(false);
        FOpen = false;
    }
    bool IsCursorOpen() override { return FOpen; }
    void InternalInitFieldDefs() override {}
    void InternalHandleException() override {}
    // A token byte: the values live in the maps, and GetRecord ignores the buffer it is given.
    TRecordBuffer AllocRecordBuffer() override { return new char[1]; }
    void FreeRecordBuffer(TRecordBuffer &Buffer) override
    {
        delete[] Buffer;
        Buffer = nullptr;
    }
    void InternalFirst() override { FPos = -1; }
    void InternalLast() override { FPos = 1; }
    using TZpDataSet::GetRecord;
    TZpGetResult GetRecord(TRecordBuffer, TZpGetMode GetMode, bool) override
    {
        switch (GetMode) {
        case gmNext:
            // From -1 the cursor moves to 0 and returns grOK; from 0 or 1 it ends at 1 with grEOF,
            // so repeated calls stay at the end. gmPrior mirrors this towards -1.
            FPos = FPos < 0 ? 0 : 1;
            return FPos == 0 ? grOK : grEOF;
        case gmPrior:
            FPos = FPos > 0 ? 0 : -1;
            return FPos == 0 ? grOK : grBOF;
        default:
            return FPos == 0 ? grOK : grError;
        }
    }

private:
    // Reads and writes the dataset's own blob bytes through a reference, so a write is visible at
    // once and there is nothing to commit at the end.
    class TBlobStream : public TStream
    {
    public:
        TBlobStream(TTestDataSet *Owner, TZpField *Field, TZpBlobStreamMode Mode)
            : FOwner(Owner), FField(Field), FData(Owner->Blob(Field))
        {
            ++FOwner->LiveBlobStreams;
            if (Mode == bmWrite) {
                FData.clear();
                // Opening for writing already empties the blob, so it counts as a change even if
                // no Write follows.
                FWritten = true;
            }
        }
        ~TBlobStream() override
        {
            --FOwner->LiveBlobStreams;
            // The field learns of the change only when the stream is destroyed. The cast requires
            // a blob field.
            if (FWritten)
                static_cast<TZpBlobField *>(FField)->SetModified(true);
        }
        qint64 Read(void *Buffer, qint64 Count) override
        {
            // With 10 bytes and the position at 8, a request for 5 gives 2. The outer max turns a
            // position beyond the end into 0 instead of a negative count.
            const qint64 n = std::max<qint64>(0, std::min<qint64>(Count, FData.size() - FPos));
            std::copy_n(FData.constData() + FPos, n, static_cast<char *>(Buffer));
            FPos += n;
            return n;
        }
        qint64 Write(const void *Buffer, qint64 Count) override
        {
            // Raised before the data or position is touched, so a failed write leaves the blob as
            // it was.
            if (FOwner->FailBlobWrites)
                throw EWriteError(QStringLiteral("Stream write error"));
            if (FPos + Count > FData.size())
                FData.resize(FPos + Count);
            std::copy_n(static_cast<const char *>(Buffer), Count, FData.data() + FPos);
            FPos += Count;
            FWritten = true;
            return Count;
        }
        qint64 Seek(qint64 Offset, TSeekOrigin Origin) override
        {
            const qint64 base = Origin == soBeginning ? 0 : Origin == soCurrent ? FPos : FData.size();
            // Clamped at the start only. From the end of 10 bytes, an offset of -3 gives 7 and one
            // of -20 gives 0.
            FPos = std::max<qint64>(0, base + Offset);
            return FPos;
        }
        qint64 GetSize() override { return FData.size(); }

    private:
        TTestDataSet *FOwner;
        TZpField *FField;
        QByteArray &FData;
        qint64 FPos = 0;
        bool FWritten = false;
    };

    bool FOpen = false;
    int FPos = -1; // -1 before the record, 0 on it, 1 after it
    QHash<TZpField *, QByteArray> FValues;
    std::unordered_map<TZpField *, Variant> FVariants;
    QHash<TZpField *, QByteArray> FBlobs;
};
