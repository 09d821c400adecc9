/*
 * Keeps rows as flat byte images whose layout comes from a field list, and keeps blob contents in
 * a separate list found by identifier and field. Fields are added first, then FieldsDefined()
 * fixes offsets, image size and the start of the null bitmap; rows made afterwards take that size,
 * and the Put methods write through the stored offsets. Rows are owned by their list but may also
 * be deleted directly, so a flag on each item tells whether the list still holds it. Saving a row
 * list writes the field list before the rows, and loading reads them back in that order.
 */
#include "package/messaging/RudeIODBList.h"

#include "package/messaging/RudeIOReaderWriter.h"
#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define ZP_ROW_SLOT_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define ZP_ROW_SLOT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define ZP_ROW_SLOT_POISON(p, n) ((void)(p), (void)(n))
#define ZP_ROW_SLOT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// --- TRudeCollection ---

TRudeCollection::TRudeCollection(QByteArray StreamName, TItemFactory Factory)
    : FStreamName(std::move(StreamName)), FFactory(std::move(Factory))
{
}

TRudeCollection::~TRudeCollection() { Clear(); }

TRudeCollectionItem *TRudeCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return FItems[size_t(Index)];
}

TRudeCollectionItem *TRudeCollection::AddItem() { return InsertItem(Count()); }

TRudeCollectionItem *TRudeCollection::InsertItem(int Index)
{
    Index = std::clamp(Index, 0, Count());
    // The pointer owns the item until the vector holds it; if the insert throws, the item is
    // deleted with FInList still false and so leaves the list alone.
    std::unique_ptr<TRudeCollectionItem> item(FFactory(this));
    FItems.insert(FItems.begin() + Index, item.get());
    item->FInList = true;
    return item.release();
}

void TRudeCollection::Delete(int Index)
{
    TRudeCollectionItem *item = Items(Index);
    FItems.erase(FItems.begin() + Index);
    // The destructor of a row calls Detach(); with the flag cleared it returns at once instead of
    // searching for an entry already erased.
    item->FInList = false;
    delete item;
}

void TRudeCollection::Clear()
{
    std::vector<TRudeCollectionItem *> items;
    // The items are taken out first, so the list is already empty while destructors run, and no
    // item searches it or erases from it.
    items.swap(FItems);
    for (TRudeCollectionItem *item : items) {
        item->FInList = false;
        delete item;
    }
}

int TRudeCollection::IndexOf(const TRudeCollectionItem *Item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// Takes a dying item out of the list without deleting it. Hint is only a guess at its position,
// checked before use, so a wrong one costs a linear search and nothing more.
void TRudeCollection::Detach(TRudeCollectionItem *Item, int Hint)
{
    if (!Item->FInList)
        return;
    Item->FInList = false;
    if (Hint >= 0 && Hint < Count() && FItems[size_t(Hint)] == Item) {
        FItems.erase(FItems.begin() + Hint);
        return;
    }
    const int i = IndexOf(Item);
    if (i >= 0)
        FItems.erase(FItems.begin() + i);
}

void TRudeCollection::SaveToStream(TStream *Stream)
{
    if (!StoreItem)
        return;
    TRudeIOWriter writer(Stream, 1024);
    writer.WriteString(FStreamName);
    writer.WriteListBegin();
    for (TRudeCollectionItem *item : FItems)
        StoreItem(this, writer, item);
    writer.WriteListEnd();
    writer.FlushBuffer();
}

void TRudeCollection::LoadFromStream(TStream *Stream)
{
    if (!LoadItem)
        return;
    Clear();
    TRudeIOReader reader(Stream, 1024);
    reader.ReadString(); // the class name is not checked
    reader.ReadListBegin();
    // Each item joins the list before its values are read, so a read that throws leaves the items
    // so far, the last one perhaps half filled.
    while (!reader.EndOfList())
        LoadItem(this, AddItem(), reader);
    reader.ReadListEnd();
}

void TRudeCollection::SaveToFile(const QString &FileName)
{
    TFileStream stream(FileName, fmCreate);
    SaveToStream(&stream);
}

void TRudeCollection::LoadFromFile(const QString &FileName)
{
    TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(&stream);
}

// --- TRudeFieldList ---

TRudeFieldList::TRudeFieldList()
    : TRudeCollection("TRudeFieldList", [](TRudeCollection *c) { return new TRudeFieldItem(c); })
{
    StoreItem = [](TRudeCollection *, TRudeIOWriter &W, TRudeCollectionItem *Item) {
        auto *f = static_cast<TRudeFieldItem *>(Item);
        W.WriteInteger(f->FFieldNumber);
        W.WriteInteger(f->FFieldSize);
        W.WriteInteger(f->FFieldPrecision);
        W.WriteInteger(f->FOffset);
        W.WriteInteger(f->FFieldType);
        W.WriteString(f->FFieldName);
    };
    // Must read in the order StoreItem writes, five integers and then the name, so a change to one
    // side has to be made to the other.
    LoadItem = [](TRudeCollection *, TRudeCollectionItem *Item, TRudeIOReader &R) {
        auto *f = static_cast<TRudeFieldItem *>(Item);
        f->FFieldNumber = R.ReadInteger();
        f->FFieldSize = R.ReadInteger();
        f->FFieldPrecision = R.ReadInteger();
        f->FOffset = R.ReadInteger();
        const int type = R.ReadInteger();
        // A layout read from outside must not place areas outside the row.
        if (type < 0 || type >= ZpFieldTypeCount || f->FFieldSize < 0 || f->FFieldPrecision < 0 ||
            f->FFieldSize > 0x1000000 || f->FFieldPrecision > 0x1000000)
            throw EReadError(QStringLiteral("Invalid property value"));
        f->FFieldType = TZpFieldType(type);
        f->FFieldName = R.ReadString();
    };
}

void TRudeFieldList::SetFieldItem(int, TRudeFieldItem *Item)
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a TRudeFieldItem")
                            .arg(QString::fromLatin1(Item ? Item->ClassName() : "nil")));
}

// Gives the bytes a field takes in the row image, except that for ftWideString the result counts
// 16-bit units and is doubled later. Strings get two extra units, so a width of 10 gives 12. Blob
// and memo kinds take 4 bytes, the size of the identifier AddBlobAutoInc() returns. An unlisted
// type gives 0.
int TRudeFieldList::CalcSize(TZpFieldType FieldType, int StringSize)
{
    switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
        return StringSize + 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
        return 2;
    case ftInteger:
    case ftTime:
    case ftAutoInc:
    case ftBlob:
    case ftMemo:
    case ftFmtMemo:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo:
        return 4;
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftDateTime:
    case ftLargeint:
        return 8;
    case ftBytes:
    case ftVarBytes:
        return StringSize;
    case ftTimeStamp:
        return 16;
    default:
        return 0;
    }
}

void TRudeFieldList::AddField(const QString &Name, TZpFieldType FieldType, int StringSize, int Precision)
{
    TRudeFieldItem *f = Add();
    f->FFieldName = Name;
    f->FFieldType = FieldType;
    f->FFieldNumber = Count();
    f->FFieldSize = std::max(0, CalcSize(FieldType, StringSize));
    f->FFieldPrecision = std::max(0, Precision);
}

// Lays the fields out one after another and stores each offset; the result is the width without
// the null bitmap. For a string of 10, an integer and a wide string of 5, with no precision, the
// areas are 12, 4 and 14 bytes, the offsets 0, 12 and 16, and the total 30.
int TRudeFieldList::TotalFieldSize()
{
    int size = 0;
    for (int i = 0; i < Count(); ++i) {
        TRudeFieldItem *f = GetFieldItem(i);
        f->FOffset = size;
        size += f->FFieldType == ftWideString ? 2 * f->FFieldSize : f->FFieldSize;
        size += f->FFieldPrecision;
    }
    return size;
}

TRudeFieldItem *TRudeFieldList::FieldItemFromFieldName(const QByteArray &Name) const
{
    const int i = FieldIndexFromFieldName(FromAnsi(Name));
    return i < 0 ? nullptr : GetFieldItem(i);
}

int TRudeFieldList::FieldIndexFromFieldName(const QString &Name) const
{
    const QByteArray want = ToAnsi(Name).toUpper();
    for (int i = 0; i < Count(); ++i)
        if (ToAnsi(GetFieldItem(i)->FFieldName).toUpper() == want)
            return i;
    return -1;
}

TZpFieldType TRudeFieldList::FieldTypeFromFieldName(const QByteArray &Name) const
{
    const TRudeFieldItem *f = FieldItemFromFieldName(Name);
    return f ? f->FFieldType : ftUnknown;
}

// --- TRudeRowImage ---

TRudeRowImage::TRudeRowImage(qsizetype Size)
    : FBytes(Size > 0 ? new char[size_t(Size)]() : nullptr), FSize(std::max<qsizetype>(Size, 0)), FRoom(FSize),
      FOwn(FBytes != nullptr)
{
}

TRudeRowImage::TRudeRowImage(char *Room, qsizetype Size) : FBytes(Room), FSize(Size), FRoom(Size)
{
    std::memset(Room, 0, size_t(Size));
}

// Starts with no room, so any bytes to copy go to an allocation of its own and never share the
// other image's room.
TRudeRowImage::TRudeRowImage(const TRudeRowImage &Other) { assign(Other.FBytes, Other.FSize); }

TRudeRowImage &TRudeRowImage::operator=(const TRudeRowImage &Other)
{
    if (this != &Other)
        assign(Other.FBytes, Other.FSize);
    return *this;
}

TRudeRowImage &TRudeRowImage::operator=(const QByteArray &Bytes)
{
    assign(Bytes.constData(), Bytes.size());
    return *this;
}

TRudeRowImage::~TRudeRowImage()
{
    if (FOwn)
        delete[] FBytes;
}

void TRudeRowImage::Grow(qsizetype Room, qsizetype Keep)
{
    char *fresh = new char[size_t(Room)]();
    if (Keep > 0)
        std::memcpy(fresh, FBytes, size_t(Keep));
    if (FOwn)
        delete[] FBytes;
    FBytes = fresh;
    FRoom = Room;
    FOwn = true;
}

void TRudeRowImage::assign(const char *Bytes, qsizetype Size)
{
    Size = std::max<qsizetype>(Size, 0);
    // Bytes of this image itself are never more than its room: only other bytes need the growth.
    if (Size > FRoom)
        Grow(Size, 0);
    if (Size > 0)
        std::memmove(FBytes, Bytes, size_t(Size));
    FSize = Size;
}

// Shrinking keeps the room and the old bytes in it, so growing again within the room has to zero
// them: from 38 to 10 and back to 38, bytes 10 to 37 are cleared.
void TRudeRowImage::resize(qsizetype Size)
{
    Size = std::max<qsizetype>(Size, 0);
    if (Size > FRoom)
        Grow(Size, FSize);
    else if (Size > FSize)
        std::memset(FBytes + FSize, 0, size_t(Size - FSize));
    FSize = Size;
}

// --- TRudeDBListItem ---

TRudeDBListItem::TRudeDBListItem(TRudeCollection *Collection)
    : TRudeCollectionItem(Collection), FData(static_cast<TRudeDBList *>(Collection)->FBufferSize),
      FOwnerList(static_cast<TRudeDBList *>(Collection))
{
}

TRudeDBListItem::TRudeDBListItem(TRudeDBList *List, char *ImageRoom)
    : TRudeCollectionItem(List), FData(ImageRoom, List->FBufferSize), FOwnerList(List), FRoomOf(List)
{
}

// The unnamed integer only selects this constructor. FDuplicate makes the destructor skip Detach()
// and GetIndex() return -1.
TRudeDBListItem::TRudeDBListItem(TRudeDBList *List, int)
    : TRudeCollectionItem(List), FBookMark(2147483647), FData(List->FBufferSize), FDuplicate(true),
      FOwnerList(List)
{
}

TRudeDBListItem::~TRudeDBListItem()
{
    if (!FDuplicate && FOwnerList)
        FOwnerList->Detach(this, FBookMark - 1);
}

void TRudeDBListItem::operator delete(TRudeDBListItem *Row, std::destroying_delete_t)
{
    // Read before the destructor runs, because the member is gone afterwards; a destroying delete
    // has to call the destructor itself.
    TRudeDBList *room = Row->FRoomOf;
    Row->~TRudeDBListItem();
    if (room)
        room->FreeRowSlot(Row);
    else
        ::operator delete(Row);
}

int TRudeDBListItem::GetIndex() const
{
    if (FDuplicate)
        return -1;
    if (FBookMark > 0 && FBookMark <= FOwnerList->Count() && FOwnerList->GetFieldItem(FBookMark - 1) == this)
        return FBookMark - 1;
    return FOwnerList->IndexOf(this);
}

TRudeDBList *TRudeDBListItem::DBList() const { return FOwnerList; }

char *TRudeDBListItem::GetDataPointer(int Field) { return FData.data() + FOwnerList->FFieldList->GetFieldItem(Field)->FOffset; }

const char *TRudeDBListItem::GetDataPointer(int Field) const
{
    return FData.constData() + FOwnerList->FFieldList->GetFieldItem(Field)->FOffset;
}

char *TRudeDBListItem::GetNullBuffer() { return FData.data() + FOwnerList->FStartNull; }

void TRudeDBListItem::GetFromBuffer(const char *Buffer)
{
    FData.resize(FOwnerList->FBufferSize);
    std::memcpy(FData.data(), Buffer, size_t(FOwnerList->FBufferSize));
}

// The image takes Length as its size even when the layout expects another, so field offsets have
// to be checked against FData.size() before use.
void TRudeDBListItem::GetFromBufferExt(const char *Buffer, int Length) { FData = QByteArray(Buffer, Length); }

void TRudeDBListItem::PutToBuffer(char *Buffer) const
{
    const int n = std::min<int>(FOwnerList->FBufferSize, int(FData.size()));
    std::memcpy(Buffer, FData.constData(), size_t(n));
}

// A set bit means the field has a value, so a zeroed image starts with all fields null. Field 35
// uses the second word, 4 bytes past FStartNull, and bit 3 in it.
void TRudeDBListItem::SetNullFlag(int Field, bool IsNull)
{
    const int word = Field / 32;
    const int at = FOwnerList->FStartNull + 4 * word;
    if (at < 0 || at + 4 > FData.size())
        return; // no bitmap for this field in an image of another layout
    char *p = FData.data() + at;
    std::uint32_t bits = ReadLE<std::uint32_t>(p);
    const std::uint32_t bit = std::uint32_t(1) << (FOwnerList->AdjustFieldNullOffset(Field) & 31);
    bits = IsNull ? bits & ~bit : bits | bit;
    WriteLE<std::uint32_t>(p, bits);
}

bool TRudeDBListItem::IsNullField(int Field) const
{
    const int at = FOwnerList->FStartNull + 4 * (Field / 32);
    if (at < 0 || at + 4 > FData.size())
        return true;
    return (ReadLE<std::uint32_t>(FData.constData() + at) & (std::uint32_t(1) << (Field % 32))) == 0;
}

// Zeroes the area of a field and returns its start and width, cut to what the image holds. Zeroing
// first means a shorter value leaves no tail of the old one; the width can be 0.
void TRudeDBListItem::ClearArea(int Field, int &Width, char *&Area)
{
    TRudeFieldItem *f = FOwnerList->FFieldList->GetFieldItem(Field);
    Width = f->FFieldType == ftWideString ? 2 * f->FFieldSize : f->FFieldSize;
    if (f->FOffset + Width > FData.size())
        Width = std::max(0, int(FData.size()) - f->FOffset);
    Area = FData.data() + f->FOffset;
    std::memset(Area, 0, size_t(Width));
}

void TRudeDBListItem::PutRawByteString(int Field, const QByteArray &Value, bool IsNull)
{
    int w;
    char *a;
    ClearArea(Field, w, a);
    // At most one byte less than the area is copied, so a zero always ends the text: 12 bytes take
    // 11.
    if (w > 0)
        std::memcpy(a, Value.constData(), size_t(std::min<qsizetype>(Value.size(), w - 1)));
    SetNullFlag(Field, IsNull);
}

void TRudeDBListItem::PutString(int Field, const QString &Value, bool IsNull)
{
    int w;
    char *a;
    ClearArea(Field, w, a);
    // One unit is left for the closing zero: an area of 24 bytes takes 11 characters. With no area
    // the count is -1 and the loop does not run.
    const int chars = std::min<int>(int(Value.size()), w / 2 - 1);
    for (int i = 0; i < chars; ++i)
        WriteLE<std::uint16_t>(a + 2 * i, Value.at(i).unicode());
    SetNullFlag(Field, IsNull);
}

void TRudeDBListItem::PutStringBlob(int Field, const QByteArray &Value, bool IsNull)
{
    int w;
    char *a;
    ClearArea(Field, w, a);
    std::memcpy(a, Value.constData(), size_t(std::min<qsizetype>(Value.size(), w)));
    SetNullFlag(Field, IsNull);
}

void TRudeDBListItem::PutBytes(int Field, const QByteArray &Value, bool IsNull) { PutStringBlob(Field, Value, IsNull); }

namespace {
// Stores the value little-endian and cuts it to the field's area, so a 4-byte integer put in a
// 2-byte field keeps its low half. The array only borrows b, which lives until the call returns.
template <typename T>
void PutNumber(TRudeDBListItem *Row, int Field, T Value, bool IsNull)
{
    char b[sizeof(T)];
    WriteLE<T>(b, Value);
    Row->PutStringBlob(Field, QByteArray::fromRawData(b, sizeof(T)), IsNull);
}
} // namespace

void TRudeDBListItem::PutInteger(int Field, std::int32_t Value, bool IsNull) { PutNumber(this, Field, Value, IsNull); }
void TRudeDBListItem::PutLargeInteger(int Field, std::int64_t Value, bool IsNull) { PutNumber(this, Field, Value, IsNull); }
void TRudeDBListItem::PutWord(int Field, std::uint16_t Value, bool IsNull) { PutNumber(this, Field, Value, IsNull); }
void TRudeDBListItem::PutBoolean(int Field, std::int16_t Value, bool IsNull) { PutNumber(this, Field, Value, IsNull); }
void TRudeDBListItem::PutDouble(int Field, double Value, bool IsNull) { PutNumber(this, Field, Value, IsNull); }
void TRudeDBListItem::PutCurrency(int Field, std::int64_t Value, bool IsNull) { PutNumber(this, Field, Value, IsNull); }

void TRudeDBListItem::PutTimeStamp(int Field, const TSQLTimeStamp &Value, bool IsNull)
{
    char b[16];
    WriteLE<std::uint16_t>(b, std::uint16_t(Value.Year));
    WriteLE<std::uint16_t>(b + 2, std::uint16_t(Value.Month));
    WriteLE<std::uint16_t>(b + 4, std::uint16_t(Value.Day));
    WriteLE<std::uint16_t>(b + 6, std::uint16_t(Value.Hour));
    WriteLE<std::uint16_t>(b + 8, std::uint16_t(Value.Minute));
    WriteLE<std::uint16_t>(b + 10, std::uint16_t(Value.Second));
    WriteLE<std::uint32_t>(b + 12, std::uint32_t(Value.Fractions));
    PutStringBlob(Field, QByteArray(b, 16), IsNull);
}

// Does not look at the null bit: a field put as null still returns the value stored with it. An
// image too short for 4 bytes gives 0.
std::int32_t TRudeDBListItem::GetInteger(int Field) const
{
    const TRudeFieldItem *f = FOwnerList->FFieldList->GetFieldItem(Field);
    if (f->FOffset + 4 > FData.size())
        return 0;
    return ReadLE<std::int32_t>(FData.constData() + f->FOffset);
}

// Copies bookmark and bytes only; the owner list and the member or detached state stay, and the
// image takes the length of the source.
void TRudeDBListItem::Assign(const TRudeDBListItem *Row)
{
    FBookMark = Row->FBookMark;
    FData = Row->FData;
}

// --- TRudeDBList ---

TRudeDBList::TRudeDBList()
    : TRudeCollection("TRudeDBList", [](TRudeCollection *c) { return static_cast<TRudeDBList *>(c)->NewMemberRow(); }),
      FFieldList(new TRudeFieldList)
{
    StoreItem = [](TRudeCollection *, TRudeIOWriter &W, TRudeCollectionItem *Item) {
        auto *r = static_cast<TRudeDBListItem *>(Item);
        W.WriteInteger(r->FBookMark);
        W.WriteString(r->FData.toByteArray());
    };
    LoadItem = [](TRudeCollection *, TRudeCollectionItem *Item, TRudeIOReader &R) {
        auto *r = static_cast<TRudeDBListItem *>(Item);
        r->FBookMark = R.ReadInteger();
        QByteArray image;
        R.ReadMem(image);
        r->FData = image;
    };
}

TRudeDBList::~TRudeDBList()
{
    // Rows go first: deleting one calls FreeRowSlot() on this list, which the base destructor
    // would be too late for.
    Clear();
    delete FFieldList;
    ReleaseRowBlocks();
}

TRudeDBListItem *TRudeDBList::NewMemberRow()
{
    // Slot size may change only while no row sits in a slot, as FreeRowSlot() and the free list
    // assume slots of one size.
    if (FRowsInSlots == 0 && (FRowImageRoom != FBufferSize || FRowSlot == 0)) {
        ReleaseRowBlocks();
        constexpr qsizetype align = alignof(std::max_align_t);
        FRowImageRoom = std::max(FBufferSize, 0);
        // The slot is rounded up so that the next one starts aligned: with 16-byte alignment, a
        // row object of 96 bytes and an image of 38 need 134 and take 144.
        FRowSlot = (qsizetype(sizeof(TRudeDBListItem)) + FRowImageRoom + align - 1) / align * align;
    }
    // A layout changed under rows still held: rows of the new layout get memory of their own.
    if (FRowImageRoom != FBufferSize)
        return new TRudeDBListItem(this);
    char *slot;
    if (!FFreeRowSlots.empty()) {
        slot = FFreeRowSlots.back();
        FFreeRowSlots.pop_back();
        ZP_ROW_SLOT_UNPOISON(slot, size_t(FRowSlot));
    } else {
        if (FRowEnd - FRowNext < FRowSlot) {
            // Blocks grow with the rows held, up to about a megabyte.
            const qsizetype most = std::max<qsizetype>(1, (qsizetype(1) << 20) / FRowSlot);
            const qsizetype count = std::clamp<qsizetype>(FRowBlockSlots * 2, 16, most);
            // Reserving first means push_back cannot throw after the block is allocated, which
            // would leak it.
            FRowBlocks.reserve(FRowBlocks.size() + 1);
            char *block = static_cast<char *>(::operator new(size_t(count * FRowSlot)));
            FRowBlocks.push_back({block, count * FRowSlot});
            FRowNext = block;
            FRowEnd = block + count * FRowSlot;
            FRowBlockSlots = count;
        }
        slot = FRowNext;
        FRowNext += FRowSlot;
    }
    ++FRowsInSlots;
    return new (slot) TRudeDBListItem(this, slot + sizeof(TRudeDBListItem));
}

void TRudeDBList::FreeRowSlot(TRudeDBListItem *Row)
{
    char *slot = reinterpret_cast<char *>(Row);
    if (--FRowsInSlots == 0) {
        // The last row gone: all the blocks go with it (a whole clear comes here).
        ReleaseRowBlocks();
        return;
    }
    FFreeRowSlots.push_back(slot);
    ZP_ROW_SLOT_POISON(slot, size_t(FRowSlot));
}

// Must run only when no row lives in a slot. FRowSlot and FRowImageRoom stay, so the next row of
// the same layout can use them again.
void TRudeDBList::ReleaseRowBlocks()
{
    for (const auto &[block, bytes] : FRowBlocks) {
        ZP_ROW_SLOT_UNPOISON(block, size_t(bytes));
        ::operator delete(block);
    }
    FRowBlocks.clear();
    FFreeRowSlots.clear();
    FRowNext = FRowEnd = nullptr;
    FRowBlockSlots = 0;
    FRowsInSlots = 0;
}

void TRudeDBList::AddField(const QString &Name, TZpFieldType FieldType, int StringSize, int Precision)
{
    FFieldList->AddField(Name, FieldType, StringSize, Precision);
}

// Call it after the last AddField() and before adding rows, since existing images are not resized.
// The bitmap starts one byte behind the fields, and the spare word covers that shift: 3 fields of
// 30 bytes in total give FNullSize 2, FBufferSize 38 and FStartNull 31, and the word in use ends
// at byte 34.
void TRudeDBList::FieldsDefined()
{
    const int t = TotalFieldSize();
    FNullSize = FFieldList->Count() / 32 + 2;
    FBufferSize = t + 4 * FNullSize;
    FStartNull = t + 1;
}

TRudeDBListItem *TRudeDBList::AppendRow(std::int32_t BookMark)
{
    TRudeDBListItem *r = Add();
    r->FBookMark = BookMark;
    return r;
}

TRudeDBListItem *TRudeDBList::InsertRow(int Position, std::int32_t BookMark)
{
    TRudeDBListItem *r = Count() == 0 ? Add() : Insert(Position);
    r->FBookMark = BookMark;
    return r;
}

void TRudeDBList::SetFieldItem(int, TRudeDBListItem *Item)
{
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a TRudeDBListItem")
                            .arg(QString::fromLatin1(Item ? Item->ClassName() : "nil")));
}

// The highest bookmark, not that of the last row; 0 for an empty list.
std::int32_t TRudeDBList::GetLastBookMark() const
{
    std::int32_t last = 0;
    for (const TRudeCollectionItem *i : FItems)
        last = std::max(last, static_cast<const TRudeDBListItem *>(i)->FBookMark);
    return last;
}

int TRudeDBList::GetIndexFromBookMark(std::int32_t BookMark) const
{
    if (FItems.empty())
        return -1;
    // Tries the place a row has when bookmarks run from 1 without gaps. After the row at index 2
    // is deleted, bookmark 7 sits at index 5, the test fails and the scan finds it.
    if (BookMark > 0 && BookMark <= Count() && GetFieldItem(BookMark - 1)->FBookMark == BookMark)
        return BookMark - 1;
    for (int i = 0; i < Count(); ++i)
        if (GetFieldItem(i)->FBookMark == BookMark)
            return i;
    return -1;
}

void TRudeDBList::SaveToStream(TStream *Stream)
{
    FFieldList->SaveToStream(Stream);
    TRudeCollection::SaveToStream(Stream);
}

void TRudeDBList::LoadFromStream(TStream *Stream)
{
    Clear();
    FFieldList->LoadFromStream(Stream);
    // A row wider than any real result set is a damaged stream, not a layout to allocate.
    qint64 total = 0;
    // Summed in 64 bits before any row is read; each field passed its own limit, but many of them
    // together could exceed an int.
    for (int i = 0; i < FFieldList->Count(); ++i) {
        const TRudeFieldItem *f = FFieldList->GetFieldItem(i);
        total += qint64(f->FFieldType == ftWideString ? 2 : 1) * f->FFieldSize + f->FFieldPrecision;
    }
    if (total > MaxRowWidth)
        throw EReadError(QStringLiteral("Invalid property value"));
    TRudeCollection::LoadFromStream(Stream);
}

// --- TRudeBlobList ---

TRudeBlobList::TRudeBlobList() { FDataList.resize(10); }

// Entries past FDataUsed are spare room. The vector grows 10, 22, 46, and growth moves the
// entries, so references taken before the call may be invalid.
int TRudeBlobList::Add()
{
    if (FDataUsed >= int(FDataList.size()))
        FDataList.resize(FDataList.size() * 2 + 2);
    return FDataUsed++;
}

void TRudeBlobList::ResetIndex() const
{
    FPositions.clear();
    FIdUses.clear();
    FIndexedData = nullptr;
    FIndexed = 0;
    FIndexHasDuplicates = false;
}

void TRudeBlobList::EnsureIndex() const
{
    // A new buffer address or a shorter list means the indexed entries may be others, so indexing
    // restarts from the front.
    if (FIndexedData != FDataList.data() || FIndexed > FDataUsed)
        ResetIndex();
    FIndexedData = FDataList.data();
    for (; FIndexed < FDataUsed; ++FIndexed) {
        const TEntry &e = FDataList[size_t(FIndexed)];
        // The first of equal entries is the one found, as a scan from the front finds it.
        if (!FPositions.emplace(IndexKey(e.FBookMark, e.FField), FIndexed).second)
            FIndexHasDuplicates = true;
        ++FIdUses[e.FBookMark];
    }
}

// Returns an identifier no entry uses under any field. FNextID moves by one only, even when used
// identifiers are skipped: with FNextID at 3, and 4 and 5 in use, the result is 6 and FNextID
// becomes 4.
std::int32_t TRudeBlobList::AddBlobAutoInc(const QByteArray &Content, std::int32_t FieldNumber)
{
    EnsureIndex();
    ++FNextID;
    std::int32_t id = FNextID;
    while (FIdUses.count(id))
        ++id;
    TEntry &e = FDataList[size_t(Add())];
    e.FBookMark = id;
    e.FField = FieldNumber;
    e.FData = Content;
    return id;
}

int TRudeBlobList::Lookup(std::int32_t Id, std::int32_t FieldNumber) const
{
    EnsureIndex();
    const auto found = FPositions.find(IndexKey(Id, FieldNumber));
    if (found == FPositions.end())
        return -1;
    const int i = found->second;
    if (i < FDataUsed && FDataList[size_t(i)].FBookMark == Id && FDataList[size_t(i)].FField == FieldNumber)
        return i;
    // An entry changed in place behind the index's back: search it the slow way once more.
    ResetIndex();
    for (int j = 0; j < FDataUsed; ++j)
        if (FDataList[size_t(j)].FBookMark == Id && FDataList[size_t(j)].FField == FieldNumber)
            return j;
    return -1;
}

// Null means no such entry, while an empty blob gives a pointer to empty bytes. The pointer holds
// only until the list is changed.
const QByteArray *TRudeBlobList::GetBlob(std::int32_t Id, std::int32_t FieldNumber) const
{
    const int i = Lookup(Id, FieldNumber);
    return i < 0 ? nullptr : &FDataList[size_t(i)].FData;
}

// Fills the gap with the last entry, so positions are not stable: deleting index 1 of 5 moves
// entry 4 to 1.
void TRudeBlobList::BlobDelete(std::int32_t Id, std::int32_t FieldNumber)
{
    const int i = Lookup(Id, FieldNumber);
    if (i < 0)
        return;
    const int last = FDataUsed - 1;
    if (i != last)
        FDataList[size_t(i)] = std::move(FDataList[size_t(last)]);
    FDataList[size_t(last)] = TEntry();
    --FDataUsed;
    // With duplicates, erasing the key would also hide the equal entry that remains; and the index
    // may be incomplete after a fallback scan in Lookup(). Both cases rebuild on the next use.
    if (FIndexHasDuplicates || FIndexed != FDataUsed + 1) {
        ResetIndex();
        return;
    }
    // Keep the index: the deleted entry's key goes, the moved last entry now sits at i.
    FPositions.erase(IndexKey(Id, FieldNumber));
    if (--FIdUses[Id] == 0)
        FIdUses.erase(Id);
    if (i != last)
        FPositions[IndexKey(FDataList[size_t(i)].FBookMark, FDataList[size_t(i)].FField)] = i;
    FIndexed = FDataUsed;
}

QByteArray TRudeBlobList::GetFieldItem(int Index) const
{
    if (Index < 0 || Index >= FDataUsed)
        throw Exception(QStringLiteral("Index out of range"));
    return FDataList[size_t(Index)].FData;
}

void TRudeBlobList::SetFieldItem(int Index, const QByteArray &Content)
{
    if (Index < 0 || Index >= FDataUsed)
        throw Exception(QStringLiteral("Index out of range"));
    FDataList[size_t(Index)].FData = Content;
}

void TRudeBlobList::Clear()
{
    FDataList.assign(10, TEntry());
    FDataUsed = 0;
    // Needed because the vector can keep its buffer here, and once refilled the list would look
    // unchanged to EnsureIndex(). FNextID is kept, so numbering goes on.
    ResetIndex();
}

// Reads from the start whatever the position was, and does not put it back.
QByteArray TRudeBlobList::MemoryStream2String(TStream *Stream)
{
    if (!Stream || Stream->Size() == 0)
        return QByteArray();
    Stream->SetPosition(0);
    return Stream->ReadBytes(Stream->Size());
}

void TRudeBlobList::SaveToStream(TStream *Stream)
{
    TRudeIOWriter w(Stream, 1024);
    w.WriteString(QByteArray("TRudeBlobList"));
    w.WriteListBegin();
    for (int i = 0; i < FDataUsed; ++i) {
        const TEntry &e = FDataList[size_t(i)];
        w.WriteInteger(e.FBookMark);
        w.WriteInteger(e.FField);
        w.WriteString(e.FData);
    }
    w.WriteListEnd();
    w.FlushBuffer();
}

void TRudeBlobList::LoadFromStream(TStream *Stream)
{
    Clear();
    TRudeIOReader r(Stream, 1024);
    r.ReadString();
    r.ReadListBegin();
    int loaded = 0;
    while (!r.EndOfList()) {
        TEntry e;
        e.FBookMark = r.ReadInteger();
        e.FField = r.ReadInteger();
        r.ReadMem(e.FData);
        FDataList[size_t(Add())] = std::move(e);
        ++loaded;
    }
    r.ReadListEnd();
    // Numbering resumes after the count, not the highest identifier: with 2, 4 and 7 loaded, the
    // next AddBlobAutoInc() tries 4, finds it used and returns 5.
    FNextID = loaded;
}
