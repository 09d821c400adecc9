#pragma once
// The string flavour of the items model: a flat list whose items are the top-level nodes, each
// with a text and an object that the list does not own.
#include "package/lists/ZpItems.h"

#include <QString>

class TStrings;
class TZpStrings;

class TZpStringNode : public TZpNode
{
    ZP_CLASSNAME(TZpStringNode)
public:
    explicit TZpStringNode(TZpNodes *aOwner) : TZpNode(aOwner) {}

    const QString &Text() const { return FText; }
    // A different text (case counts) marks the list for a new layout.
    void SetText(const QString &Value);
    TObject *Data() const { return FData; }
    // A different object marks the list for a repaint.
    void SetData(TObject *Value);
    TZpStrings *Owner() const;

private:
    QString FText;
    TObject *FData = nullptr;
};

class TZpStrings : public TZpNodes
{
    ZP_CLASSNAME(TZpStrings)
public:
    explicit TZpStrings(TPersistent *aOwner);

    // ---- slots, in order
    void Assign(TPersistent *Source) override;
    virtual void AddStrings(TZpStrings *Strings);
    virtual void AddStrings(const TStrings *Strings);
    virtual TZpStringNode *Insert(std::int64_t Index, const QString &S);
    // Index <= 0 (or an empty list): first; past the end: appended.
    virtual TZpStringNode *InsertObject(std::int64_t Index, const QString &S, TObject *AObject);
    // Ignoring case as the locale compares.
    virtual std::int64_t IndexOf(const QString &S);
    // Case counts, over the length of S.
    virtual std::int64_t IndexOfStartingWith(const QString &S);
    virtual std::int64_t IndexOfObject(TObject *AObject);

    TZpStringNode *Add(const QString &S) { return AddObject(S, nullptr); }
    TZpStringNode *AddObject(const QString &S, TObject *AObject);
    // Clear, then all of Source, in one update section.
    void SetStrings(TZpStrings *Source);
    void SetStrings(const TStrings *Source);
    bool Equals(TZpStrings *Other);
    bool Equals(const TStrings *Other);
    TZpStringNode *GetItemByText(const QString &aText);
    TZpStringNode *GetItemStartingWithText(const QString &aText);
    TZpStringNode *GetFirstItem() const;
    TZpStringNode *GetLastItem() const;

    // Every item's text followed by CR LF.
    QString Text() const;
    // Lines end at CR LF, a lone CR or LF; LF CR gives an empty line between; #0 ends the text.
    void SetText(const QString &Value);

    // An index without an item reads as an empty text or nil and writes nothing.
    QString Strings(std::int64_t Index) const { return GetString(Index); }
    void SetStrings(std::int64_t Index, const QString &S) { PutString(Index, S); }
    TObject *Objects(std::int64_t Index) const { return GetObject(Index); }
    void SetObjects(std::int64_t Index, TObject *AObject) { PutObject(Index, AObject); }

protected:
    TZpStringNode *GetNodeFromIndex(std::int64_t Index) const;

private:
    QString GetString(std::int64_t Index) const;
    void PutString(std::int64_t Index, const QString &S);
    TObject *GetObject(std::int64_t Index) const;
    void PutObject(std::int64_t Index, TObject *AObject);
};
