#pragma once
// A small set over an enumeration whose ordinals are 0..63, kept as a bit mask.
// Ordinal n is bit n, so a set converts to and from the integer form that stored
// data and the wire carry (ToInt/FromInt).
#include <cstdint>
#include <initializer_list>
#include <type_traits>

template <typename E>
class TSet
{
    static_assert(std::is_enum_v<E>, "TSet takes an enumeration");

public:
    constexpr TSet() = default;
    constexpr TSet(E e) : FBits(Bit(e)) {}
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E e : items)
            FBits |= Bit(e);
    }

    static constexpr TSet FromInt(std::uint64_t bits)
    {
        TSet s;
        s.FBits = bits;
        return s;
    }
    constexpr std::uint64_t ToInt() const { return FBits; }

    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet &Include(E e)
    {
        FBits |= Bit(e);
        return *this;
    }
    constexpr TSet &Exclude(E e)
    {
        FBits &= ~Bit(e);
        return *this;
    }

    friend constexpr TSet operator|(TSet a, TSet b) { return FromInt(a.FBits | b.FBits); }
    friend constexpr TSet operator&(TSet a, TSet b) { return FromInt(a.FBits & b.FBits); }
    friend constexpr TSet operator-(TSet a, TSet b) { return FromInt(a.FBits & ~b.FBits); }
    constexpr TSet &operator|=(TSet b)
    {
        FBits |= b.FBits;
        return *this;
    }
    constexpr TSet &operator-=(TSet b)
    {
        FBits &= ~b.FBits;
        return *this;
    }
    friend constexpr bool operator==(TSet a, TSet b) = default;

private:
    static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << unsigned(e); }
    std::uint64_t FBits = 0;
};
