#include "platform/ListBoxTexts.h"

#include <algorithm>

namespace {

// Below this much garbage a buffer is not worth compacting.
constexpr qsizetype ListBoxTextsMinGarbage = 4096;

} // namespace

void TListBoxTexts::Insert(int Index, const QString &S)
{
    const TRow R = Store(S);
    FRows.insert(FRows.begin() + Index, R);
}

void TListBoxTexts::Erase(int Index)
{
    FGarbage += FRows[size_t(Index)].Length;
    FRows.erase(FRows.begin() + Index);
    if (FRows.empty())
        FUsed = FGarbage = 0;
    else if (FGarbage >= ListBoxTextsMinGarbage && FGarbage > FUsed - FGarbage)
        Repack(FCapacity);
}

void TListBoxTexts::Grow(qsizetype Need)
{
    // Where dropping the garbage leaves a quarter of the buffer free, the buffer keeps its size;
    // otherwise it doubles (and loses its garbage on the way).
    const qsizetype Want = FUsed - FGarbage + Need;
    Repack(Want <= FCapacity - FCapacity / 4 ? FCapacity : std::max({qsizetype(256), FCapacity * 2, Want}));
}

void TListBoxTexts::Repack(qsizetype Room)
{
    std::unique_ptr<char16_t[]> Chars(new char16_t[size_t(Room)]);
    qsizetype Used = 0;
    for (TRow &R : FRows) {
        if (R.Length > 0)
            std::memcpy(Chars.get() + Used, FChars.get() + R.Offset, size_t(R.Length) * sizeof(char16_t));
        R.Offset = Used;
        Used += R.Length;
    }
    FChars = std::move(Chars);
    FCapacity = Room;
    FUsed = Used;
    FGarbage = 0;
}
