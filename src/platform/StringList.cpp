/*
 * Implements an ordered list of text lines, each with an optional object pointer, and its
 * conversion to and from delimited text, line-broken text, encoded bytes, files and streams.
 * TStrings builds all of this on a few primitives such as Get, Insert and Delete, while
 * TStringList stores the lines in FList and adds sorting, duplicate handling, object ownership and
 * change events. Loading runs from file or stream through LoadFromBytes to SetTextStr; saving runs
 * from GetTextStr through SaveToBytes. Compound edits sit between BeginUpdate and EndUpdate, which
 * share one nesting counter, so listeners hear of a batch once. A sorted list depends on its order
 * matching CompareStrings, because lookups are binary searches.
 */
#include "platform/StringList.h"

#include "platform/CodePage.h"
#include "platform/SaveFile.h"
#include "platform/Streams.h"
#include "platform/SysUtils.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const char *const SListIndexError = "List index out of bounds (%d)";
const char *const SDuplicateString = "String list does not allow duplicates";
const char *const SSortedListError = "Operation not allowed on sorted list";

// Characters that end an unquoted item in non-strict mode (and force quoting on writing).
bool IsBlankOrControl(QChar C)
{
    // Covers U+0000 to U+0020, so tabs and line breaks count as blanks, but a no-break space
    // (U+00A0) does not.
    return C.unicode() <= u' ';
}

const QByteArray BomUtf8("\xEF\xBB\xBF", 3);
const QByteArray BomUtf16LE("\xFF\xFE", 2);
const QByteArray BomUtf16BE("\xFE\xFF", 2);

// The same marks serve for detection on loading and for writing. An encoding without a mark yields
// an empty array, which callers can append to or test with isEmpty().
QByteArray Preamble(TStringsEncoding Encoding)
{
    switch (Encoding) {
    case TStringsEncoding::seUTF8:
        return BomUtf8;
    case TStringsEncoding::seUnicode:
        return BomUtf16LE;
    case TStringsEncoding::seBigEndianUnicode:
        return BomUtf16BE;
    default:
        return {};
    }
}

// Builds each UTF-16 unit from two bytes, whatever the byte order of the machine: 41 00 read as
// little-endian gives U+0041. Surrogate pairs need no care, since QString holds the same units.
// The halved size rounds down, so 5 bytes give 2 units and the last byte is left out.
QString DecodeUtf16(const char *Data, qsizetype Size, bool BigEndian)
{
    QString Result(Size / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < Result.size(); ++i) {
        const auto B0 = static_cast<unsigned char>(Data[2 * i]);
        const auto B1 = static_cast<unsigned char>(Data[2 * i + 1]);
        Result[i] = QChar(BigEndian ? char16_t(B0 << 8 | B1) : char16_t(B1 << 8 | B0));
    }
    return Result;
}

// Inverse of DecodeUtf16, without a byte order mark; SaveToBytes puts that in front. U+20AC splits
// into Hi 0x20 and Lo 0xAC, so little-endian output is AC 20 and big-endian output is 20 AC.
QByteArray EncodeUtf16(const QString &Text, bool BigEndian)
{
    QByteArray Result(Text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t U = Text[i].unicode();
        const char Hi = char(U >> 8), Lo = char(U & 0xFF);
        Result[2 * i] = BigEndian ? Hi : Lo;
        Result[2 * i + 1] = BigEndian ? Lo : Hi;
    }
    return Result;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TStrings

TStrings::~TStrings() = default;

// Throws on every call, so code after it in a caller is not reached. The number replaces "%d" in
// the message: index 7 gives "List index out of bounds (7)".
void TStrings::Error(const QString &Msg, int Data)
{
    throw EStringListError(QString(Msg).replace(QLatin1String("%d"), QString::number(Data)));
}

void TStrings::Error(const QString &Msg)
{
    throw EStringListError(Msg);
}

int TStrings::Add(const QString &S)
{
    const int Result = GetCount();
    Insert(Result, S);
    return Result;
}

// Uses the index that Add returns rather than the old count, because a list may place the line
// somewhere other than the end.
int TStrings::AddObject(const QString &S, TObject *AObject)
{
    const int Result = Add(S);
    PutObject(Result, AObject);
    return Result;
}

void TStrings::AddStrings(const TStrings *Strings)
{
    if (!Strings)
        return;
    // Copy first: Strings may be this very list.
    const int N = Strings->Count();
    QList<QPair<QString, TObject *>> Items;
    Items.reserve(N);
    for (int i = 0; i < N; ++i)
        Items.append({Strings->Get(i), Strings->GetObject(i)});
    // One update block around the loop turns the many additions into a single pair of
    // notifications. The catch branch closes the block before rethrowing; otherwise the counter
    // would stay raised and the list would stay silent from then on.
    BeginUpdate();
    try {
        for (const auto &Item : Items)
            AddObject(Item.first, Item.second);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const QStringList &Strings)
{
    BeginUpdate();
    try {
        for (const QString &S : Strings)
            Add(S);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Accepts another TStrings and leaves any other source to TPersistent::Assign. The delimiter,
// quote, separator and strictness settings travel with the lines, so the copy formats and parses
// text as the source does.
void TStrings::Assign(TPersistent *Source)
{
    auto *Src = dynamic_cast<TStrings *>(Source);
    if (!Src) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning a list to itself would empty it before the copy.
    if (Src == this)
        return;
    BeginUpdate();
    try {
        Clear();
        FDelimiter = Src->FDelimiter;
        FQuoteChar = Src->FQuoteChar;
        FNameValueSeparator = Src->FNameValueSeparator;
        FStrictDelimiter = Src->FStrictDelimiter;
        AddStrings(Src);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const QStringList &Source)
{
    BeginUpdate();
    try {
        Clear();
        AddStrings(Source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Calls nest, and only the outermost one notifies. SetUpdateState runs before the counter rises
// because TStringList::Changing fires its event only while UpdateCount() is zero. Callers place
// this call outside their try block, so an exception thrown here is not followed by an unmatched
// EndUpdate.
void TStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

// Mirrors BeginUpdate: the counter drops first, so that Changed sees zero and can fire OnChange. A
// surplus call is ignored and the counter never goes negative here.
void TStrings::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

void TStrings::SetUpdateState(bool Updating)
{
    (void)Updating;
}

void TStrings::InsertObject(int Index, const QString &S, TObject *AObject)
{
    Insert(Index, S);
    PutObject(Index, AObject);
}

// Generic version for lists without a faster way. The text and object of Index1 are saved first
// because both are overwritten before Index2 receives them. The indexes stay valid throughout,
// since Put keeps the line at its position.
void TStrings::Exchange(int Index1, int Index2)
{
    BeginUpdate();
    try {
        TObject *TempObject = GetObject(Index1);
        const QString TempString = Get(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, TempString);
        PutObject(Index2, TempObject);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// NewIndex is the position after the line has been taken out. With a, b, c, d, Move(0, 2) first
// leaves b, c, d and then inserts at 2, giving b, c, a, d.
void TStrings::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    BeginUpdate();
    try {
        const QString TempString = Get(CurIndex);
        TObject *TempObject = GetObject(CurIndex);
        // Detaches the object before the delete, so that a list which owns its objects does not
        // free the one about to be reinserted.
        PutObject(CurIndex, nullptr);
        Delete(CurIndex);
        InsertObject(NewIndex, TempString, TempObject);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Compares text exactly, so lines that differ only in case make the lists unequal even where
// IndexOf would match them. Objects and settings play no part.
bool TStrings::Equals(const TStrings *Strings) const
{
    if (!Strings)
        return false;
    const int N = GetCount();
    if (N != Strings->GetCount())
        return false;
    for (int i = 0; i < N; ++i)
        if (Get(i) != Strings->Get(i))
            return false;
    return true;
}

int TStrings::IndexOf(const QString &S) const
{
    const int N = GetCount();
    for (int i = 0; i < N; ++i)
        if (CompareStrings(Get(i), S) == 0)
            return i;
    return -1;
}

// Matches only the part before the first separator, and passes over lines without one. With "=" as
// separator, "a=b=c" has the name "a".
int TStrings::IndexOfName(const QString &Name) const
{
    const int N = GetCount();
    for (int i = 0; i < N; ++i) {
        const QString S = Get(i);
        const qsizetype P = S.indexOf(FNameValueSeparator);
        if (P >= 0 && CompareStrings(S.left(P), Name) == 0)
            return i;
    }
    return -1;
}

// Compares pointers only. Searching for null finds the first line that carries no object.
int TStrings::IndexOfObject(const TObject *AObject) const
{
    const int N = GetCount();
    for (int i = 0; i < N; ++i)
        if (GetObject(i) == AObject)
            return i;
    return -1;
}

// A list without object storage reports null for every line, and PutObject below drops what it is
// given. TStringList replaces both.
TObject *TStrings::GetObject(int Index) const
{
    (void)Index;
    return nullptr;
}

void TStrings::PutObject(int Index, TObject *AObject)
{
    (void)Index;
    (void)AObject;
}

// Replaces a line by deleting and reinserting it, for lists with no direct way. The object is
// detached first, as in Move, so it survives the delete and ends up on the new line.
void TStrings::Put(int Index, const QString &S)
{
    BeginUpdate();
    try {
        TObject *TempObject = GetObject(Index);
        PutObject(Index, nullptr);
        Delete(Index);
        InsertObject(Index, S, TempObject);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::SetCapacity(int NewCapacity)
{
    (void)NewCapacity;
}

int TStrings::CompareStrings(const QString &S1, const QString &S2) const
{
    return AnsiCompareText(S1, S2);
}

QString TStrings::Names(int Index) const
{
    const QString S = Get(Index);
    const qsizetype P = S.indexOf(FNameValueSeparator);
    return P >= 0 ? S.left(P) : QString();
}

// An absent name and a name with an empty value both give an empty string; IndexOfName tells them
// apart.
QString TStrings::Values(const QString &Name) const
{
    const int I = IndexOfName(Name);
    return I >= 0 ? ValueFromIndex(I) : QString();
}

// Sets, adds or removes a line by name. An empty value deletes the line if it exists and otherwise
// changes nothing, so this method never stores "Name=" with nothing after it.
void TStrings::SetValues(const QString &Name, const QString &Value)
{
    const int I = IndexOfName(Name);
    if (Value.isEmpty()) {
        if (I >= 0)
            Delete(I);
        return;
    }
    const QString Line = Name + FNameValueSeparator + Value;
    if (I < 0) {
        Add(Line);
        return;
    }
    const auto *Sorted = dynamic_cast<const TStringList *>(this);
    if (Sorted && Sorted->Sorted()) {
        // A sorted list refuses Put: move the line to where its new text belongs.
        BeginUpdate();
        try {
            TObject *Obj = GetObject(I);
            // Delete would free an owned object, so it is detached first and then handed to
            // AddObject, which finds the sorted position for the new text.
            PutObject(I, nullptr);
            Delete(I);
            AddObject(Line, Obj);
        } catch (...) {
            EndUpdate();
            throw;
        }
        EndUpdate();
        return;
    }
    Put(I, Line);
}

// A negative index gives an empty string, so a failed IndexOfName result can be passed straight
// in. Everything after the first separator is the value: "a=b=c" gives "b=c".
QString TStrings::ValueFromIndex(int Index) const
{
    if (Index < 0)
        return {};
    const QString S = Get(Index);
    const qsizetype P = S.indexOf(FNameValueSeparator);
    return P >= 0 ? S.mid(P + 1) : QString();
}

// As in SetValues, an empty value deletes the line. A negative index with a value adds a new line
// whose name part is empty.
void TStrings::SetValueFromIndex(int Index, const QString &Value)
{
    if (Value.isEmpty()) {
        if (Index >= 0)
            Delete(Index);
        return;
    }
    if (Index < 0) {
        Add(FNameValueSeparator + Value);
        return;
    }
    Put(Index, Names(Index) + FNameValueSeparator + Value);
}

// Comma and double quote are fixed here whatever FDelimiter and FQuoteChar hold, but
// FStrictDelimiter still decides how blanks are treated.
QString TStrings::CommaText() const
{
    return DelimitedTextWith(u',', u'"');
}

void TStrings::SetCommaText(const QString &Value)
{
    SetDelimitedTextWith(Value, u',', u'"');
}

QString TStrings::DelimitedText() const
{
    return DelimitedTextWith(FDelimiter, FQuoteChar);
}

void TStrings::SetDelimitedText(const QString &Value)
{
    SetDelimitedTextWith(Value, FDelimiter, FQuoteChar);
}

QString TStrings::DelimitedTextWith(QChar Delimiter, QChar Quote) const
{
    const int N = GetCount();
    // A single empty line is written as two quote characters. Plain empty text would be read back
    // as a list with no lines. Two empty lines need no such care: they become one delimiter, which
    // the parser reads as two items.
    if (N == 1 && Get(0).isEmpty())
        return QString(2, Quote);
    QString Result;
    for (int i = 0; i < N; ++i) {
        const QString S = Get(i);
        const bool NeedsQuotes = std::any_of(S.begin(), S.end(), [&](QChar C) {
            return C == Quote || C == Delimiter || C.isNull() || (!FStrictDelimiter && IsBlankOrControl(C));
        });
        if (i > 0)
            Result += Delimiter;
        Result += NeedsQuotes ? AnsiQuotedStr(S, Quote) : S;
    }
    return Result;
}

// Parses into a cleared list. For the text a, "b ""c""", with comma and double quote, the items
// are a, then b "c", then an empty one for the closing delimiter. In strict mode blanks belong to
// the items; otherwise blanks around items are skipped and a blank also ends an unquoted item.
void TStrings::SetDelimitedTextWith(const QString &Value, QChar Delimiter, QChar Quote)
{
    // The text ends at a NUL character, as it always has for this property.
    const qsizetype Nul = Value.indexOf(QChar(0));
    const qsizetype Len = Nul >= 0 ? Nul : Value.size();
    qsizetype P = 0;
    auto SkipBlanks = [&] {
        if (!FStrictDelimiter)
            while (P < Len && Value[P].unicode() >= 1 && Value[P].unicode() <= u' ')
                ++P;
    };
    BeginUpdate();
    try {
        Clear();
        SkipBlanks();
        while (P < Len) {
            QString S;
            if (Value[P] == Quote) {
                // A quoted item: doubled quotes stand for one; an unclosed quote runs to the end.
                ++P;
                while (P < Len) {
                    if (Value[P] == Quote) {
                        if (P + 1 < Len && Value[P + 1] == Quote) {
                            S += Quote;
                            P += 2;
                            continue;
                        }
                        ++P;
                        break;
                    }
                    S += Value[P++];
                }
            } else {
                const qsizetype Start = P;
                while (P < Len && Value[P] != Delimiter && (FStrictDelimiter || !IsBlankOrControl(Value[P])))
                    ++P;
                S = Value.mid(Start, P - Start);
            }
            Add(S);
            // The delimiter is optional here: in non-strict mode a b yields two items, because the
            // blank ended the first and the loop simply starts the next one.
            SkipBlanks();
            if (P < Len && Value[P] == Delimiter) {
                // A delimiter at the very end stands for one more, empty item.
                if (P + 1 == Len)
                    Add(QString());
                ++P;
                SkipBlanks();
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Ends every line with CR LF, the last included. That keeps a trailing empty line: "a" and ""
// become a, CR LF, CR LF, which SetTextStr splits into the same two lines.
QString TStrings::GetTextStr() const
{
    QString Result;
    const int N = GetCount();
    for (int i = 0; i < N; ++i) {
        Result += Get(i);
        Result += QLatin1String("\r\n");
    }
    return Result;
}

// Accepts CR LF, a lone CR or a lone LF as one line end each. A break at the very end adds no
// further empty line, so "a" followed by CR LF gives one line, and empty text gives none.
void TStrings::SetTextStr(const QString &Value)
{
    BeginUpdate();
    try {
        Clear();
        const qsizetype Len = Value.size();
        qsizetype P = 0;
        while (P < Len) {
            const qsizetype Start = P;
            while (P < Len && Value[P] != u'\r' && Value[P] != u'\n')
                ++P;
            Add(Value.mid(Start, P - Start));
            if (P < Len && Value[P] == u'\r')
                ++P;
            if (P < Len && Value[P] == u'\n')
                ++P;
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QStringList TStrings::ToStringList() const
{
    QStringList Result;
    const int N = GetCount();
    Result.reserve(N);
    for (int i = 0; i < N; ++i)
        Result.append(Get(i));
    return Result;
}

// Turns raw bytes into lines. With seDefault the leading mark selects the encoding and its absence
// means seAnsi; an explicit encoding is used as given, and only its own mark is skipped.
void TStrings::LoadFromBytes(const QByteArray &Data, TStringsEncoding Encoding)
{
    TStringsEncoding Used = Encoding;
    qsizetype Skip = 0;
    if (Encoding == TStringsEncoding::seDefault) {
        if (Data.startsWith(BomUtf8))
            Used = TStringsEncoding::seUTF8;
        else if (Data.startsWith(BomUtf16LE))
            Used = TStringsEncoding::seUnicode;
        else if (Data.startsWith(BomUtf16BE))
            Used = TStringsEncoding::seBigEndianUnicode;
        else
            Used = TStringsEncoding::seAnsi;
    }
    const QByteArray Bom = Preamble(Used);
    if (!Bom.isEmpty() && Data.startsWith(Bom))
        Skip = Bom.size();
    const char *P = Data.constData() + Skip;
    const qsizetype N = Data.size() - Skip;
    QString Text;
    switch (Used) {
    case TStringsEncoding::seUTF8: {
        // The mark, when there is one, is skipped above: a U+FEFF after it is the text's own.
        QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
        Text = Decoder.decode(QByteArrayView(P, N));
        break;
    }
    case TStringsEncoding::seUnicode:
        Text = DecodeUtf16(P, N, false);
        break;
    case TStringsEncoding::seBigEndianUnicode:
        Text = DecodeUtf16(P, N, true);
        break;
    default:
        Text = FromAnsi(QByteArrayView(P, N));
        break;
    }
    BeginUpdate();
    try {
        SetTextStr(Text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    // Remembered only after the lines were stored, and before the closing EndUpdate, so a change
    // handler already sees it. SaveToBytes uses it for seDefault, which lets a loaded text be
    // saved in the encoding it came in.
    FEncoding = Used;
    EndUpdate();
}

// With seDefault the encoding remembered from loading is used, or seAnsi when there is none. An
// explicit encoding is kept as requested, so the switch to UTF-8 below does not apply to an
// explicit seAnsi.
QByteArray TStrings::SaveToBytes(TStringsEncoding Encoding) const
{
    const QString Text = GetTextStr();
    TStringsEncoding Used = Encoding;
    bool ForceBom = false;
    if (Used == TStringsEncoding::seDefault) {
        Used = FEncoding == TStringsEncoding::seDefault ? TStringsEncoding::seAnsi : FEncoding;
        // Rather than turn characters the code page lacks into "?", write UTF-8 and mark it
        // so that reading finds it again.
        if (Used == TStringsEncoding::seAnsi && !IsAnsiRepresentable(Text)) {
            Used = TStringsEncoding::seUTF8;
            ForceBom = true;
        }
    }
    QByteArray Result;
    // ForceBom overrides a cleared FWriteBOM: without the mark, LoadFromBytes with seDefault would
    // take the UTF-8 bytes for seAnsi.
    if (FWriteBOM || ForceBom)
        Result = Preamble(Used);
    switch (Used) {
    case TStringsEncoding::seUTF8:
        Result += Text.toUtf8();
        break;
    case TStringsEncoding::seUnicode:
        Result += EncodeUtf16(Text, false);
        break;
    case TStringsEncoding::seBigEndianUnicode:
        Result += EncodeUtf16(Text, true);
        break;
    default:
        Result += ToAnsi(Text);
        break;
    }
    return Result;
}

void TStrings::LoadFromFile(const QString &FileName, TStringsEncoding Encoding)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, F.errorString()));
    const QByteArray Data = F.readAll();
    // readAll has no separate failure result, so the error state is checked before parsing. The
    // list still has its old lines when either exception is thrown.
    if (F.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(FileName, F.errorString()));
    LoadFromBytes(Data, Encoding);
}

void TStrings::SaveToFile(const QString &FileName, TStringsEncoding Encoding) const
{
    const QByteArray Data = SaveToBytes(Encoding);
    // Written beside the target and renamed over it, so a failure leaves the old file whole.
    QSaveFile F(FileName);
    if (!F.open(QIODevice::WriteOnly))
        throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(FileName, F.errorString()));
    // The write must take all bytes before the commit is attempted. When this throws after a short
    // write, the QSaveFile is destroyed uncommitted and its temporary file is discarded.
    if (F.write(Data) != Data.size() || !CommitSaveFile(F))
        throw EWriteError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, F.errorString()));
}

// Reads from the current position to the end, not from the start, and so needs a stream that can
// report its position and size. A short read raises EReadError before any line is changed.
void TStrings::LoadFromStream(TStream *Stream, TStringsEncoding Encoding)
{
    if (!Stream)
        throw EStreamError(QStringLiteral("No stream to read the list from"));
    const qint64 Pos = Stream->Position();
    const qint64 Size = Stream->Size() - Pos;
    QByteArray Data;
    if (Size > 0) {
        Data.resize(Size);
        Stream->ReadBuffer(Data.data(), Size);
    }
    LoadFromBytes(Data, Encoding);
}

// Writes at the current position and adds no length, so LoadFromStream would also take in whatever
// follows in the stream.
void TStrings::SaveToStream(TStream *Stream, TStringsEncoding Encoding) const
{
    if (!Stream)
        throw EStreamError(QStringLiteral("No stream to write the list to"));
    const QByteArray Data = SaveToBytes(Encoding);
    if (!Data.isEmpty())
        Stream->WriteBuffer(Data.constData(), Data.size());
}

// ---------------------------------------------------------------------------------------
// TStringList

TStringList::~TStringList()
{
    // The handlers go first so that nothing is called back about a list being destroyed. The items
    // are then moved out of FList, so an object whose destructor looks at the list finds it empty.
    OnChange = nullptr;
    OnChanging = nullptr;
    if (FOwnsObjects) {
        QList<TStringItem> Items;
        Items.swap(FList);
        for (const TStringItem &Item : Items)
            FreeObject(Item.FObject);
    }
}

void TStringList::FreeObject(TObject *AObject) const
{
    delete AObject;
}

void TStringList::CheckIndex(int Index) const
{
    if (Index < 0 || Index >= FList.size())
        Error(QLatin1String(SListIndexError), Index);
}

// Silent inside an update block; the outermost EndUpdate then reports once through SetUpdateState.
// Each modifying method calls Changing before it touches FList and Changed afterwards.
void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool Updating)
{
    if (Updating)
        Changing();
    else
        Changed();
}

int TStringList::Add(const QString &S)
{
    return AddObject(S, nullptr);
}

// An unsorted list appends without looking for duplicates. In a sorted one Find supplies the
// position: adding b to a, c gives 1. With dupIgnore the existing line's index is returned and
// neither S nor AObject is stored, so the caller still holds the object.
int TStringList::AddObject(const QString &S, TObject *AObject)
{
    int Result;
    if (!FSorted)
        Result = int(FList.size());
    else if (Find(S, Result)) {
        switch (FDuplicates) {
        case dupIgnore:
            return Result;
        case dupError:
            // Error throws, so control does not run on into dupAccept.
            Error(QLatin1String(SDuplicateString));
        case dupAccept:
            break;
        }
    }
    InsertItem(Result, S, AObject);
    return Result;
}

// Performs no checks: callers must pass an index from 0 to the size and, in a sorted list, the
// position that keeps the order.
void TStringList::InsertItem(int Index, const QString &S, TObject *AObject)
{
    Changing();
    FList.insert(Index, TStringItem{S, AObject});
    Changed();
}

void TStringList::Insert(int Index, const QString &S)
{
    InsertObject(Index, S, nullptr);
}

// A sorted list refuses a position chosen by the caller, since that could break the order Find
// relies on; use Add there. An index equal to the size is valid and appends.
void TStringList::InsertObject(int Index, const QString &S, TObject *AObject)
{
    if (FSorted)
        Error(QLatin1String(SSortedListError));
    if (Index < 0 || Index > FList.size())
        Error(QLatin1String(SListIndexError), Index);
    InsertItem(Index, S, AObject);
}

void TStringList::Clear()
{
    // Clearing an empty list fires no events.
    if (FList.isEmpty())
        return;
    Changing();
    QList<TStringItem> Items;
    // Empties the list before any owned object is freed, so a destructor that reaches back finds
    // no entries pointing at objects already deleted.
    Items.swap(FList);
    if (FOwnsObjects)
        for (const TStringItem &Item : Items)
            FreeObject(Item.FObject);
    Changed();
}

void TStringList::Delete(int Index)
{
    // Checked before Changing, so a bad index raises without announcing a change.
    CheckIndex(Index);
    Changing();
    TObject *Obj = FList[Index].FObject;
    FList.removeAt(Index);
    // The entry has already left the list when its object is freed. A null object, as left by a
    // detaching PutObject, is harmless to delete.
    if (FOwnsObjects)
        FreeObject(Obj);
    Changed();
}

// Swaps text and object together without checking; Exchange validates both indexes and sends the
// events.
void TStringList::ExchangeItems(int Index1, int Index2)
{
    std::swap(FList[Index1], FList[Index2]);
}

void TStringList::Exchange(int Index1, int Index2)
{
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    ExchangeItems(Index1, Index2);
    Changed();
}

void TStringList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex == NewIndex)
        return;
    if (FSorted)
        Error(QLatin1String(SSortedListError));
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    // Moved directly, so that an owned object is not freed on the way.
    Changing();
    FList.move(CurIndex, NewIndex);
    Changed();
}

bool FindSorted(int Count, TDuplicates Duplicates, const std::function<int(int)> &CompareAt, int &Index)
{
    bool Result = false;
    int L = 0, H = Count - 1;
    while (L <= H) {
        const int I = L + (H - L) / 2;
        const int C = CompareAt(I);
        if (C < 0)
            L = I + 1;
        else {
            H = I - 1;
            if (C == 0) {
                Result = true;
                if (Duplicates != dupAccept)
                    L = I;
            }
        }
    }
    Index = L;
    return Result;
}

bool TStringList::Find(const QString &S, int &Index) const
{
    return FindSorted(int(FList.size()), FDuplicates,
                      [&](int I) { return CompareStrings(FList[size_t(I)].FString, S); }, Index);
}

// Scans an unsorted list from the front and uses the binary search in a sorted one. With dupAccept
// both give the first of several equal lines.
int TStringList::IndexOf(const QString &S) const
{
    if (!FSorted)
        return TStrings::IndexOf(S);
    int Result;
    return Find(S, Result) ? Result : -1;
}

QString TStringList::Get(int Index) const
{
    CheckIndex(Index);
    return FList[Index].FString;
}

TObject *TStringList::GetObject(int Index) const
{
    CheckIndex(Index);
    return FList[Index].FObject;
}

// Changes the text in place, so unlike the inherited version the object stays attached throughout.
// Sorted lists refuse it because the new text might belong elsewhere.
void TStringList::Put(int Index, const QString &S)
{
    if (FSorted)
        Error(QLatin1String(SSortedListError));
    CheckIndex(Index);
    Changing();
    FList[Index].FString = S;
    Changed();
}

// Replaces the pointer without freeing the old object, even when FOwnsObjects is set.
// TStrings::SetValues relies on this to detach an object before deleting its line.
void TStringList::PutObject(int Index, TObject *AObject)
{
    CheckIndex(Index);
    Changing();
    FList[Index].FObject = AObject;
    Changed();
}

// A value at or below the current size releases spare memory only; lines are never dropped.
void TStringList::SetCapacity(int NewCapacity)
{
    if (NewCapacity > FList.size())
        FList.reserve(NewCapacity);
    else
        FList.squeeze();
}

int TStringList::CompareStrings(const QString &S1, const QString &S2) const
{
    return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Does nothing on a list marked sorted, which is already in order; code that must reorder one has
// to clear FSorted first, as SetCaseSensitive does. Lines that compare equal keep their relative
// order.
void TStringList::Sort()
{
    if (FSorted || FList.size() < 2)
        return;
    Changing();
    std::stable_sort(FList.begin(), FList.end(), [this](const TStringItem &A, const TStringItem &B) {
        return CompareStrings(A.FString, B.FString) < 0;
    });
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare &Compare)
{
    if (FSorted || FList.size() < 2 || !Compare)
        return;
    // The comparison names lines by index, so the list stays as it is while the order is
    // worked out on a permutation, which is then applied in one step.
    std::vector<int> Order(FList.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return Compare(this, A, B) < 0; });
    // The events start only now, so an exception from Compare leaves the list untouched and
    // unannounced.
    Changing();
    QList<TStringItem> Sorted;
    Sorted.reserve(FList.size());
    for (int I : Order)
        Sorted.append(FList[I]);
    FList.swap(Sorted);
    Changed();
}

void TStringList::SetSorted(bool Value)
{
    if (FSorted == Value)
        return;
    // Must come before the flag is set, because Sort returns at once when FSorted is true. Turning
    // sorting off leaves the lines in their present order.
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value)
{
    if (FCaseSensitive == Value)
        return;
    FCaseSensitive = Value;
    // The comparison has just changed, so the old order may no longer suit Find. Lowering the flag
    // for a moment lets Sort run; an unsorted list keeps its order.
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}
