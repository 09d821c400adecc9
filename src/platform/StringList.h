#pragma once
// String lists: the abstract TStrings with the behaviour shared by every list of lines
// (name/value pairs, comma and delimited text, line text, files), and TStringList, the
// list that holds its lines itself and can keep them sorted.
//
// Properties of the class library become getter/setter pairs: Strings[i] is Strings(i) and
// SetStrings(i, s), Values[name] is Values(name) and SetValues(name, value), and so on.
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TStream;

// How a list reads and writes bytes. seDefault on reading looks for a byte order mark
// (UTF-8, UTF-16 LE/BE) and reads text without one in the ANSI code page.
enum class TStringsEncoding { seDefault, seAnsi, seUTF8, seUnicode, seBigEndianUnicode };

class TStrings : public TPersistent
{
    ZP_CLASSNAME(TStrings)
public:
    TStrings() = default;
    ~TStrings() override;

    virtual int Add(const QString &S);
    virtual int AddObject(const QString &S, TObject *AObject);
    void Append(const QString &S) { Add(S); }
    virtual void AddStrings(const TStrings *Strings);
    void AddStrings(const QStringList &Strings);
    // From another string list: its lines, objects and delimiter settings; other sources as
    // TPersistent does.
    void Assign(TPersistent *Source) override;
    void Assign(const QStringList &Source);

    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    virtual void Clear() = 0;
    virtual void Delete(int Index) = 0;
    virtual void Insert(int Index, const QString &S) = 0;
    virtual void InsertObject(int Index, const QString &S, TObject *AObject);
    virtual void Exchange(int Index1, int Index2);
    virtual void Move(int CurIndex, int NewIndex);
    bool Equals(const TStrings *Strings) const;

    virtual int IndexOf(const QString &S) const;
    int IndexOfName(const QString &Name) const;
    int IndexOfObject(const TObject *AObject) const;

    int Count() const { return GetCount(); }
    QString Strings(int Index) const { return Get(Index); }
    void SetStrings(int Index, const QString &S) { Put(Index, S); }
    QString operator[](int Index) const { return Get(Index); }
    TObject *Objects(int Index) const { return GetObject(Index); }
    void SetObjects(int Index, TObject *AObject) { PutObject(Index, AObject); }

    // Name/value lines "name=value" (the separator is NameValueSeparator).
    QString Names(int Index) const;
    QString Values(const QString &Name) const;
    // An empty value deletes the line of that name; otherwise the line is replaced (keeping its
    // object) or appended; a sorted list puts a changed line at its sorted place.
    void SetValues(const QString &Name, const QString &Value);
    QString ValueFromIndex(int Index) const;
    void SetValueFromIndex(int Index, const QString &Value);

    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar Value) { FDelimiter = Value; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar Value) { FQuoteChar = Value; }
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar Value) { FNameValueSeparator = Value; }
    // Off: blanks and control characters also separate items, and items holding them are quoted.
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

    // DelimitedText with "," and '"' whatever Delimiter and QuoteChar are.
    QString CommaText() const;
    void SetCommaText(const QString &Value);
    QString DelimitedText() const;
    void SetDelimitedText(const QString &Value);
    // Every line followed by CR LF; reading splits at CR LF, LF or CR.
    QString Text() const { return GetTextStr(); }
    void SetText(const QString &Value) { SetTextStr(Value); }

    QStringList ToStringList() const;

    // Reading with seDefault looks for a byte order mark and remembers the encoding it used.
    // Writing with seDefault uses that encoding (ANSI for a list never loaded); when that is
    // ANSI and a line holds a character the code page lacks, the list is written as UTF-8 with
    // a byte order mark instead, so that nothing turns into "?". An explicit encoding is
    // obeyed as it is. Files are written whole to a temporary file and then renamed.
    void LoadFromFile(const QString &FileName, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    void SaveToFile(const QString &FileName, TStringsEncoding Encoding = TStringsEncoding::seDefault) const;
    // From the stream's position to its end / at the stream's position.
    void LoadFromStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    void SaveToStream(TStream *Stream, TStringsEncoding Encoding = TStringsEncoding::seDefault) const;
    void LoadFromBytes(const QByteArray &Data, TStringsEncoding Encoding = TStringsEncoding::seDefault);
    QByteArray SaveToBytes(TStringsEncoding Encoding = TStringsEncoding::seDefault) const;
    TStringsEncoding Encoding() const { return FEncoding; }
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool Value) { FWriteBOM = Value; }

    int Capacity() const { return GetCapacity(); }
    // Room for that many lines; the base list ignores it.
    virtual void SetCapacity(int NewCapacity);

    // <0, 0, >0; the base list ignores letter case (AnsiCompareText). TStringList uses
    // AnsiCompareStr instead when CaseSensitive is on.
    virtual int CompareStrings(const QString &S1, const QString &S2) const;

protected:
    virtual QString Get(int Index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject *GetObject(int Index) const;
    virtual void Put(int Index, const QString &S);
    virtual void PutObject(int Index, TObject *AObject);
    virtual QString GetTextStr() const;
    virtual void SetTextStr(const QString &Value);
    virtual void SetUpdateState(bool Updating);
    virtual int GetCapacity() const { return GetCount(); }

    QString DelimitedTextWith(QChar Delimiter, QChar Quote) const;
    void SetDelimitedTextWith(const QString &Value, QChar Delimiter, QChar Quote);

    // Raises EStringListError with Msg formatted with Data ("%d").
    [[noreturn]] static void Error(const QString &Msg, int Data);
    [[noreturn]] static void Error(const QString &Msg);

private:
    int FUpdateCount = 0;
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    QChar FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
    bool FWriteBOM = true;
    TStringsEncoding FEncoding = TStringsEncoding::seDefault;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// The binary search of the sorted string lists over Count items, CompareAt(i) comparing item i
// with the one sought: true when an equal item exists. Index is the position of an equal item
// (the first of them with dupAccept) or where the sought one would be inserted.
bool FindSorted(int Count, TDuplicates Duplicates, const std::function<int(int)> &CompareAt, int &Index);

class TStringList;
// Compares the lines at Index1 and Index2 of List: <0, 0, >0.
using TStringListSortCompare = std::function<int(TStringList *List, int Index1, int Index2)>;

class TStringList : public TStrings
{
    ZP_CLASSNAME(TStringList)
public:
    TStringList() = default;
    explicit TStringList(bool OwnsObjects) : FOwnsObjects(OwnsObjects) {}
    ~TStringList() override;

    int Add(const QString &S) override;
    int AddObject(const QString &S, TObject *AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const QString &S) override;
    void InsertObject(int Index, const QString &S, TObject *AObject) override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;
    int IndexOf(const QString &S) const override;
    void SetCapacity(int NewCapacity) override;

    // Binary search of a sorted list; Index is the match or the place where S belongs.
    virtual bool Find(const QString &S, int &Index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare &Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    // On: Delete, Clear and destroying the list free the objects (SetObjects does not, so
    // that an object can be taken out of the list by setting it to null first).
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    int CompareStrings(const QString &S1, const QString &S2) const override;

    // The line at Index without copying it (a scan of many lines); Index must be valid.
    const QString &StringAt(int Index) const { return FList.at(Index).FString; }

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    virtual void Changed();
    virtual void Changing();
    virtual void InsertItem(int Index, const QString &S, TObject *AObject);

    QString Get(int Index) const override;
    int GetCount() const override { return int(FList.size()); }
    TObject *GetObject(int Index) const override;
    void Put(int Index, const QString &S) override;
    void PutObject(int Index, TObject *AObject) override;
    void SetUpdateState(bool Updating) override;
    int GetCapacity() const override { return int(FList.capacity()); }

private:
    struct TStringItem
    {
        QString FString;
        TObject *FObject = nullptr;
    };

    void CheckIndex(int Index) const;
    void ExchangeItems(int Index1, int Index2);
    void FreeObject(TObject *AObject) const;

    QList<TStringItem> FList;
    TDuplicates FDuplicates = dupIgnore;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
};
