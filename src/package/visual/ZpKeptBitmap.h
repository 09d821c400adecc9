#pragma once
// An off-screen 32-bit bitmap lent from a slot that keeps it between paints on the user-interface
// thread: a control repainted at every keystroke then neither allocates nor faults in a fresh
// bitmap of its whole size each time. The bitmap is resized when the size differs (its content is
// then undefined; callers clear it); a paint inside a paint finds the slot empty and takes a
// bitmap of its own.
#include "platform/Graphics.h"

#include <memory>
#include <utility>

class TZpKeptBitmap32
{
public:
    using TSlot = std::unique_ptr<TBitmap32>;

    TZpKeptBitmap32(TSlot &Slot, int Width, int Height) : FSlot(Slot), FBitmap(std::move(Slot))
    {
        if (!FBitmap)
            FBitmap = std::make_unique<TBitmap32>(Width, Height);
        else if (FBitmap->Width() != Width || FBitmap->Height() != Height)
            FBitmap->SetSize(Width, Height);
    }
    ~TZpKeptBitmap32() { FSlot = std::move(FBitmap); }
    TZpKeptBitmap32(const TZpKeptBitmap32 &) = delete;
    TZpKeptBitmap32 &operator=(const TZpKeptBitmap32 &) = delete;

    TBitmap32 &operator*() const { return *FBitmap; }
    TBitmap32 *operator->() const { return FBitmap.get(); }
    TBitmap32 *Get() const { return FBitmap.get(); }

private:
    TSlot &FSlot;
    TSlot FBitmap;
};
