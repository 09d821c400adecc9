#pragma once
// The texts of a list box window's rows, copied into one character buffer of the window's own as
// they arrive: adding a row copies its characters and takes no reference on the caller's string
// (no shared count to raise and drop again per row), and emptying the store frees nothing row by
// row. Each row is an offset and a length into the buffer. Rows put in the middle keep their
// characters at the end of the buffer; the characters of removed rows stay behind as garbage
// until it outweighs the live text, and then the buffer is compacted in row order.
#include <QString>
#include <QStringView>

#include <cstring>
#include <memory>
#include <vector>

class TListBoxTexts
{
public:
    int Count() const { return int(FRows.size()); }
    QStringView At(int Index) const
    {
        const TRow &R = FRows[size_t(Index)];
        return QStringView(FChars.get() + R.Offset, R.Length);
    }
    qsizetype LengthOf(int Index) const { return FRows[size_t(Index)].Length; }
    // The text is a QString, never a view: a view could point into this very buffer.
    void Append(const QString &S) { FRows.push_back(Store(S)); }
    void Insert(int Index, const QString &S);
    void Erase(int Index);
    // Keeps the buffers' room for the next fill.
    void Clear()
    {
        FRows.clear();
        FUsed = FGarbage = 0;
    }

private:
    struct TRow
    {
        qsizetype Offset;
        qsizetype Length;
    };
    TRow Store(const QString &S)
    {
        const qsizetype N = S.size();
        if (N > FCapacity - FUsed)
            Grow(N);
        if (N > 0)
            std::memcpy(FChars.get() + FUsed, S.constData(), size_t(N) * sizeof(char16_t));
        const TRow R{FUsed, N};
        FUsed += N;
        return R;
    }
    void Grow(qsizetype Need);
    // Copies the live rows' characters to a new buffer of at least Room characters, in row order.
    void Repack(qsizetype Room);

    std::unique_ptr<char16_t[]> FChars;
    qsizetype FCapacity = 0;
    qsizetype FUsed = 0;
    qsizetype FGarbage = 0;  // characters of removed rows still in the buffer
    std::vector<TRow> FRows;
};
