/*
 * Fills, searches and converts a flat list of strings whose items are nodes of the general items
 * model. The constructor gives the base class a factory for string nodes, and the typed accessors
 * rely on this when they cast what the base returns. Bulk changes open a TZpNodesUpdate section,
 * add or insert a node through the base and then set its text and object; the node's setters mark
 * the owner for a new layout or a repaint. Searches and comparisons walk the sibling chain from
 * the first item. Text and SetText convert between the list and one string of lines.
 */
#include "package/lists/ZpStrings.h"

#include "platform/StringList.h"
#include "platform/SysUtils.h"

void TZpStringNode::SetText(const QString &Value)
{
    // An equal text returns early, so the owner is not marked for a layout that would change
    // nothing.
    if (FText == Value)
        return;
    FText = Value;
    // A node without an owner just keeps the value, as there is no list to mark.
    if (TZpNodes *O = TZpNode::Owner())
        O->AddMark_RecalcOfRectsNeeded();
}

void TZpStringNode::SetData(TObject *Value)
{
    if (FData == Value)
        return;
    FData = Value;
    if (TZpNodes *O = TZpNode::Owner())
        O->AddMark_RepaintNeeded();
}

TZpStrings *TZpStringNode::Owner() const
{
    // The unchecked cast relies on string nodes being created with a TZpStrings as owner.
    return static_cast<TZpStrings *>(TZpNode::Owner());
}

TZpStrings::TZpStrings(TPersistent *aOwner)
    : TZpNodes(aOwner, [](TZpNodes *O) -> TZpNode * { return new TZpStringNode(O); })
{
}

TZpStringNode *TZpStrings::GetNodeFromIndex(std::int64_t Index) const
{
    return static_cast<TZpStringNode *>(TZpNodes::GetNodeFromIndex(Index));
}

TZpStringNode *TZpStrings::GetFirstItem() const
{
    return static_cast<TZpStringNode *>(GetFirstNode());
}

TZpStringNode *TZpStrings::GetLastItem() const
{
    return static_cast<TZpStringNode *>(GetLastNode());
}

TZpStringNode *TZpStrings::AddObject(const QString &S, TObject *AObject)
{
    // The section spans the add and both setters, so the marks they leave on the list fall within
    // one update.
    const TZpNodesUpdate Update(this);
    auto *N = static_cast<TZpStringNode *>(TZpNodes::Add(nullptr));
    N->SetText(S);
    N->SetData(AObject);
    return N;
}

TZpStringNode *TZpStrings::Insert(std::int64_t Index, const QString &S)
{
    return InsertObject(Index, S, nullptr);
}

TZpStringNode *TZpStrings::InsertObject(std::int64_t Index, const QString &S, TObject *AObject)
{
    const TZpNodesUpdate Update(this);
    TZpNode *N;
    if (!GetFirstNode())
        N = TZpNodes::Add(nullptr);
    else if (Index > 0) {
        // The base inserts relative to a node, so index 3 becomes "after node 2". When there is no
        // node 2 the item goes to the end.
        TZpNode *Prev = GetNodeFromIndex(Index - 1);
        N = Prev ? TZpNodes::InsertAfter(Prev) : TZpNodes::Add(nullptr);
    } else
        N = TZpNodes::InsertBefore(GetFirstNode());
    auto *SN = static_cast<TZpStringNode *>(N);
    SN->SetText(S);
    SN->SetData(AObject);
    return SN;
}

void TZpStrings::AddStrings(TZpStrings *Strings)
{
    if (!Strings)
        return;
    const TZpNodesUpdate Update(this);
    for (TZpStringNode *N = Strings->GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()))
        AddObject(N->Text(), N->Data());
}

void TZpStrings::AddStrings(const TStrings *Strings)
{
    if (!Strings)
        return;
    const TZpNodesUpdate Update(this);
    for (int i = 0; i < Strings->Count(); ++i)
        AddObject(Strings->Strings(i), Strings->Objects(i));
}

void TZpStrings::SetStrings(TZpStrings *Source)
{
    const TZpNodesUpdate Update(this);
    Clear();
    AddStrings(Source);
}

void TZpStrings::SetStrings(const TStrings *Source)
{
    const TZpNodesUpdate Update(this);
    Clear();
    AddStrings(Source);
}

void TZpStrings::Assign(TPersistent *Source)
{
    if (auto *Z = dynamic_cast<TZpStrings *>(Source)) {
        // SetStrings clears this list before it reads the source, so assigning a list to itself
        // would leave nothing to copy.
        if (Z != this)
            SetStrings(Z);
        return;
    }
    if (auto *S = dynamic_cast<TStrings *>(Source)) {
        SetStrings(S);
        return;
    }
    TZpNodes::Assign(Source);
}

bool TZpStrings::Equals(TZpStrings *Other)
{
    if (!Other || Other->Count() != Count())
        return false;
    const TZpStringNode *A = GetFirstItem(), *B = Other->GetFirstItem();
    // Texts are compared with case and in order; the objects take no part.
    for (; A && B; A = static_cast<TZpStringNode *>(A->GetNextSibling()),
                   B = static_cast<TZpStringNode *>(B->GetNextSibling()))
        if (A->Text() != B->Text())
            return false;
    return !A && !B;
}

bool TZpStrings::Equals(const TStrings *Other)
{
    if (!Other || Other->Count() != Count())
        return false;
    int i = 0;
    for (const TZpStringNode *A = GetFirstItem(); A; A = static_cast<TZpStringNode *>(A->GetNextSibling()), ++i)
        if (A->Text() != Other->Strings(i))
            return false;
    return true;
}

TZpStringNode *TZpStrings::GetItemByText(const QString &aText)
{
    for (TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()))
        if (AnsiSameText(N->Text(), aText))
            return N;
    return nullptr;
}

TZpStringNode *TZpStrings::GetItemStartingWithText(const QString &aText)
{
    for (TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()))
        if (N->Text().startsWith(aText, Qt::CaseSensitive))
            return N;
    return nullptr;
}

std::int64_t TZpStrings::IndexOf(const QString &S)
{
    std::int64_t i = 0;
    for (TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()), ++i)
        if (AnsiSameText(N->Text(), S))
            return i;
    return -1;
}

std::int64_t TZpStrings::IndexOfStartingWith(const QString &S)
{
    std::int64_t i = 0;
    for (TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()), ++i)
        if (N->Text().startsWith(S, Qt::CaseSensitive))
            return i;
    return -1;
}

std::int64_t TZpStrings::IndexOfObject(TObject *AObject)
{
    std::int64_t i = 0;
    for (TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()), ++i)
        if (N->Data() == AObject)
            return i;
    return -1;
}

QString TZpStrings::Text() const
{
    // Adding up the sizes first, with two characters for each line end, lets the string be
    // allocated once.
    qsizetype Size = 0;
    for (const TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling()))
        Size += N->Text().size() + 2;
    QString S;
    S.reserve(Size);
    for (const TZpStringNode *N = GetFirstItem(); N; N = static_cast<TZpStringNode *>(N->GetNextSibling())) {
        S += N->Text();
        S += QStringLiteral("\r\n");
    }
    return S;
}

void TZpStrings::SetText(const QString &Value)
{
    const TZpNodesUpdate Update(this);
    Clear();
    const qsizetype Len = Value.size();
    qsizetype i = 0;
    // The loop ends with the input, so a closing line end adds no empty item: "a", CR LF, "b", CR
    // LF gives two items, while "a", CR LF, CR LF, "b" gives three with an empty one in the
    // middle.
    while (i < Len && Value[i] != QChar(0)) {
        const qsizetype Start = i;
        while (i < Len && Value[i] != QChar(0) && Value[i] != QChar(10) && Value[i] != QChar(13))
            ++i;
        Add(Value.mid(Start, i - Start));
        // CR is skipped before LF so that the pair counts as one line end.
        if (i < Len && Value[i] == QChar(13))
            ++i;
        if (i < Len && Value[i] == QChar(10))
            ++i;
    }
}

QString TZpStrings::GetString(std::int64_t Index) const
{
    const TZpStringNode *N = GetNodeFromIndex(Index);
    return N ? N->Text() : QString();
}

void TZpStrings::PutString(std::int64_t Index, const QString &S)
{
    if (TZpStringNode *N = GetNodeFromIndex(Index))
        N->SetText(S);
}

TObject *TZpStrings::GetObject(std::int64_t Index) const
{
    const TZpStringNode *N = GetNodeFromIndex(Index);
    return N ? N->Data() : nullptr;
}

void TZpStrings::PutObject(std::int64_t Index, TObject *AObject)
{
    if (TZpStringNode *N = GetNodeFromIndex(Index))
        N->SetData(AObject);
}
