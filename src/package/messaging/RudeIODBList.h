#pragma once
// The row store of the messaging dataset: the field list that lays out a row image, the row
// list of fixed-width images with a null bitmap each, and the blob list that keeps blob and memo
// contents apart under an identifier the row carries. Each list has a stream form built from
// the value writer and reader.
#include "package/dataset/ZpDatasetTypes.h"
#include "platform/Component.h"
#include "platform/SqlTimSt.h"
#include "platform/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

class TStream;
class TRudeIOReader;
class TRudeIOWriter;
class TRudeCollection;

class TRudeCollectionItem : public TObject
{
    ZP_CLASSNAME(TRudeCollectionItem)
public:
    explicit TRudeCollectionItem(TRudeCollection *Collection) : FCollection(Collection) {}
    ~TRudeCollectionItem() override = default;
    TRudeCollection *Collection() const { return FCollection; }

protected:
    friend class TRudeCollection;
    TRudeCollection *FCollection;
    bool FInList = false; // held by its collection's list
};

// A list of owned items with a stream form: the class name, a list of items written and read
// by the two procedures.
class TRudeCollection : public TObject
{
    ZP_CLASSNAME(TRudeCollection)
public:
    using TItemFactory = std::function<TRudeCollectionItem *(TRudeCollection *)>;
    using TLoadItemProc = std::function<void(TRudeCollection *, TRudeCollectionItem *, TRudeIOReader &)>;
    using TStoreItemProc = std::function<void(TRudeCollection *, TRudeIOWriter &, TRudeCollectionItem *)>;

    TRudeCollection(QByteArray StreamName, TItemFactory Factory);
    ~TRudeCollection() override;
    TRudeCollection(const TRudeCollection &) = delete;
    TRudeCollection &operator=(const TRudeCollection &) = delete;

    int Count() const { return int(FItems.size()); }
    TRudeCollectionItem *Items(int Index) const; // EListError outside the list
    TRudeCollectionItem *AddItem();
    TRudeCollectionItem *InsertItem(int Index);
    void Delete(int Index);
    void Clear();
    int IndexOf(const TRudeCollectionItem *Item) const;

    virtual void SaveToFile(const QString &FileName);
    virtual void SaveToStream(TStream *Stream);
    virtual void LoadFromStream(TStream *Stream);
    virtual void LoadFromFile(const QString &FileName);

    TLoadItemProc LoadItem;
    TStoreItemProc StoreItem;

protected:
    friend class TRudeDBListItem;
    void Detach(TRudeCollectionItem *Item, int Hint);
    QByteArray FStreamName;
    TItemFactory FFactory;
    std::vector<TRudeCollectionItem *> FItems;
};

class TRudeFieldItem : public TRudeCollectionItem
{
    ZP_CLASSNAME(TRudeFieldItem)
public:
    explicit TRudeFieldItem(TRudeCollection *Collection) : TRudeCollectionItem(Collection) {}

    std::int32_t FFieldNumber = 0;
    std::int32_t FFieldSize = 0;
    std::int32_t FFieldPrecision = 0;
    std::int32_t FOffset = 0;
    TZpFieldType FFieldType = ftUnknown;
    QString FFieldName;
};

class TRudeFieldList : public TRudeCollection
{
    ZP_CLASSNAME(TRudeFieldList)
public:
    TRudeFieldList();

    TRudeFieldItem *Add() { return static_cast<TRudeFieldItem *>(AddItem()); }
    TRudeFieldItem *GetFieldItem(int Index) const { return static_cast<TRudeFieldItem *>(Items(Index)); }
    // Items cannot be assigned: EConvertError.
    void SetFieldItem(int Index, TRudeFieldItem *Item);

    static int CalcSize(TZpFieldType FieldType, int StringSize);
    void AddField(const QString &Name, TZpFieldType FieldType, int StringSize, int Precision);
    int TotalFieldSize();
    TRudeFieldItem *FieldItemFromFieldName(const QByteArray &Name) const;
    int FieldIndexFromFieldName(const QString &Name) const;
    TZpFieldType FieldTypeFromFieldName(const QByteArray &Name) const;
};

class TRudeDBList;

// A row's image: its bytes in room that its list keeps for it beside the row, or in an
// allocation of its own once it is given more bytes than that room holds. Copies and QByteArrays
// made from it are copies of the bytes: nothing outside the row points into the list's room.
class TRudeRowImage
{
public:
    TRudeRowImage() = default;
    explicit TRudeRowImage(qsizetype Size); // zeros, in an allocation of its own
    TRudeRowImage(char *Room, qsizetype Size); // zeros, in lent room of Size bytes
    TRudeRowImage(const TRudeRowImage &Other);
    TRudeRowImage &operator=(const TRudeRowImage &Other);
    TRudeRowImage &operator=(const QByteArray &Bytes);
    ~TRudeRowImage();

    char *data() { return FBytes; }
    const char *data() const { return FBytes; }
    const char *constData() const { return FBytes; }
    qsizetype size() const { return FSize; }
    // Bytes up to the old size are kept; new ones are zero.
    void resize(qsizetype Size);
    void assign(const char *Bytes, qsizetype Size);
    QByteArray toByteArray() const { return QByteArray(FBytes, FSize); }
    QByteArray toHex() const { return toByteArray().toHex(); }

private:
    // Room of its own for Room bytes, zeros but for the first Keep bytes, which are kept.
    void Grow(qsizetype Room, qsizetype Keep);
    char *FBytes = nullptr;
    qsizetype FSize = 0;
    qsizetype FRoom = 0; // bytes FBytes holds
    bool FOwn = false;   // FBytes is this image's allocation, not the list's room
};

class TRudeDBListItem final : public TRudeCollectionItem
{
    ZP_CLASSNAME(TRudeDBListItem)
public:
    // A member row; the list adds it.
    explicit TRudeDBListItem(TRudeCollection *Collection);
    // A detached row: the list's layout, not in the list, bookmark 2147483647.
    TRudeDBListItem(TRudeDBList *List, int Ignored);
    ~TRudeDBListItem() override; // a member leaves its list
    // A row its list made in its own room goes back there; any other is freed.
    static void operator delete(TRudeDBListItem *Row, std::destroying_delete_t);

    std::int32_t FBookMark = 0;
    TRudeRowImage FData;

    int GetIndex() const;
    TRudeDBList *DBList() const;
    bool IsDuplicate() const { return FDuplicate; }
    char *GetDataPointer(int Field);
    const char *GetDataPointer(int Field) const;
    char *GetNullBuffer();
    void GetFromBuffer(const char *Buffer);
    void GetFromBufferExt(const char *Buffer, int Length);
    void PutToBuffer(char *Buffer) const;
    void SetNullFlag(int Field, bool IsNull);
    bool IsNullField(int Field) const;

    void PutRawByteString(int Field, const QByteArray &Value, bool IsNull);
    void PutString(int Field, const QString &Value, bool IsNull);
    void PutStringBlob(int Field, const QByteArray &Value, bool IsNull);
    void PutInteger(int Field, std::int32_t Value, bool IsNull);
    void PutLargeInteger(int Field, std::int64_t Value, bool IsNull);
    void PutWord(int Field, std::uint16_t Value, bool IsNull);
    void PutBoolean(int Field, std::int16_t Value, bool IsNull);
    void PutDouble(int Field, double Value, bool IsNull);
    void PutCurrency(int Field, std::int64_t Value, bool IsNull);
    void PutTimeStamp(int Field, const TSQLTimeStamp &Value, bool IsNull);
    // Raw bytes into the area (cut to it), for the 8-byte date-time forms.
    void PutBytes(int Field, const QByteArray &Value, bool IsNull);
    std::int32_t GetInteger(int Field) const;
    void Assign(const TRudeDBListItem *Row);

private:
    friend class TRudeDBList;
    // A member row in Room, its image right after it.
    TRudeDBListItem(TRudeDBList *List, char *ImageRoom);
    void ClearArea(int Field, int &Width, char *&Area);
    bool FDuplicate = false;
    TRudeDBList *FOwnerList = nullptr;
    TRudeDBList *FRoomOf = nullptr; // the list whose room holds this row
};

class TRudeDBList : public TRudeCollection
{
    ZP_CLASSNAME(TRudeDBList)
public:
    static constexpr qint64 MaxRowWidth = 16 * 1024 * 1024; // of a loaded layout
    TRudeDBList();
    ~TRudeDBList() override;

    std::int32_t FBufferSize = 0;
    std::int32_t FStartNull = 0;
    std::int32_t FNullSize = 0;
    TRudeFieldList *FFieldList;

    void AddField(const QString &Name, TZpFieldType FieldType, int StringSize, int Precision);
    void FieldsDefined();
    int TotalFieldSize() { return FFieldList->TotalFieldSize(); }
    int CalcNullSize() const { return (FFieldList->Count() / 32 + 1) * 4; }
    int AdjustFieldNullOffset(int Field) const { return FNullSize >= 2 ? Field % 32 : Field; }
    char *GetNullBufferFromBuffer(char *Buffer) const { return Buffer + FStartNull; }
    int FieldSize(int Field) const { return FFieldList->GetFieldItem(Field)->FFieldSize; }
    QString GetFieldName(int Field) const { return FFieldList->GetFieldItem(Field)->FFieldName; }

    TRudeDBListItem *Add() { return static_cast<TRudeDBListItem *>(AddItem()); }
    TRudeDBListItem *Insert(int Position) { return static_cast<TRudeDBListItem *>(InsertItem(Position)); }
    TRudeDBListItem *AppendRow(std::int32_t BookMark);
    TRudeDBListItem *InsertRow(int Position, std::int32_t BookMark);
    TRudeDBListItem *GetFieldItem(int Position) const { return static_cast<TRudeDBListItem *>(FItems[size_t(Position)]); }
    void SetFieldItem(int Position, TRudeDBListItem *Item); // EConvertError
    void SetCapacity(int Count) { FItems.reserve(size_t(Count)); }
    std::int32_t GetLastBookMark() const;
    int GetIndexFromBookMark(std::int32_t BookMark) const;
    // Removes the row at the position and frees it.
    void DeleteRow(int Position) { Delete(Position); }

    void SaveToStream(TStream *Stream) override;
    void LoadFromStream(TStream *Stream) override;

private:
    friend class TRudeDBListItem;
    // Member rows live in blocks of slots (the row with its image after it), so that a load of
    // many rows makes a few allocations instead of two a row, and a clear frees a few blocks.
    // A deleted row's slot is reused by the next row; the blocks go when the last row goes.
    TRudeDBListItem *NewMemberRow();
    void FreeRowSlot(TRudeDBListItem *Row);
    void ReleaseRowBlocks();
    std::vector<std::pair<char *, qsizetype>> FRowBlocks; // each with its size
    std::vector<char *> FFreeRowSlots;
    char *FRowNext = nullptr, *FRowEnd = nullptr;
    qsizetype FRowSlot = 0;      // bytes of a slot
    qsizetype FRowImageRoom = 0; // image bytes a slot holds
    qsizetype FRowBlockSlots = 0; // slots of the last block
    std::int64_t FRowsInSlots = 0;
};

class TRudeBlobList : public TObject
{
    ZP_CLASSNAME(TRudeBlobList)
public:
    struct TEntry
    {
        std::int32_t FBookMark = -1;
        std::int32_t FField = -1;
        QByteArray FData;
    };

    TRudeBlobList();

    std::vector<TEntry> FDataList;
    std::int32_t FDataUsed = 0;
    std::int32_t FNextID = 0;

    int Add();
    std::int32_t AddBlobAutoInc(const QByteArray &Content, std::int32_t FieldNumber);
    int Lookup(std::int32_t Id, std::int32_t FieldNumber) const;
    const QByteArray *GetBlob(std::int32_t Id, std::int32_t FieldNumber) const;
    void BlobDelete(std::int32_t Id, std::int32_t FieldNumber);
    QByteArray GetFieldItem(int Index) const;           // "Index out of range"
    void SetFieldItem(int Index, const QByteArray &Content);
    void Clear();
    static QByteArray MemoryStream2String(TStream *Stream);
    void SaveToStream(TStream *Stream);
    void LoadFromStream(TStream *Stream);

private:
    // Where each (identifier, field) sits and how often each identifier is used, so a result
    // with a memo column does not search the whole list for every row. Loaders fill FDataList
    // directly (appending, or replacing the whole list; never renaming an entry in place), so
    // the index catches up lazily: it covers the first FIndexed entries of the
    // buffer it was built over, and is rebuilt when that buffer was replaced or shrank.
    void EnsureIndex() const;
    void ResetIndex() const;
    static std::uint64_t IndexKey(std::int32_t Id, std::int32_t FieldNumber)
    {
        return (std::uint64_t(std::uint32_t(Id)) << 32) | std::uint32_t(FieldNumber);
    }
    mutable std::unordered_map<std::uint64_t, int> FPositions;
    mutable std::unordered_map<std::int32_t, int> FIdUses;
    mutable const TEntry *FIndexedData = nullptr;
    mutable int FIndexed = 0;
    mutable bool FIndexHasDuplicates = false;
};
