// Plain and rich text in a cell. A grid paints the same few texts in the same columns again and
// again, and laying a text out (decoding, shaping, breaking) costs far more than painting it; so
// the laid-out text objects are kept, keyed by everything the layout depends on: the text and its
// kind, the width, the wrapping and alignment, the canvas font, the text colour and the DPI. A
// kept object is laid out at the origin and painted under a shifted window origin, which gives
// the same pixels as an object laid out where the cell is. Texts with pictures are not kept: an
// image list may change its pictures without the text knowing.
#include "package/grid/Utils.h"

#include "package/grid/GridTextHash.h"
#include "package/richtext/HxHTMLText.h"
#include "package/richtext/HxHTMLTextLayout.h"
#include "package/visual/ZpCore.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr TColor cCellNoColor = TColor(0x1FFFFFFF);

// What a kept text object answers the package core for: the DPI entry of the DPI it was laid out
// for, looked up afresh (the core and its entries may have been replaced since).
class TCellTextOwner : public TObject, public TZpCoreClient
{
    ZP_CLASSNAME(TCellTextOwner)
public:
    TCellTextOwner(int DPIBase, int DPIActual) : FBase(DPIBase), FActual(DPIActual) {}
    TZpDPIInfo *ZpCoreGetDPIInfo() override
    {
        TZpCore *Core = GetZpCore();
        for (int i = 0; i < Core->DPIInfoCount(); ++i) {
            TZpDPIInfo *E = Core->DPIInfo(i);
            if (E->GetDPIBase() == FBase && E->GetDPIActual() == FActual)
                return E;
        }
        return nullptr;
    }

private:
    int FBase, FActual;
};

struct TCellTextKey
{
    bool Html = false;
    QString Text;
    int Width = 0;
    bool Wrap = false;
    TAlignFlags Align = afLeft;
    QString FontName;
    int FontHeight = 0;
    std::uint64_t FontStyle = 0;
    TColor Color = 0;
    int DPIBase = 0;
    int DPIActual = 0;

    bool operator==(const TCellTextKey &O) const
    {
        return Html == O.Html && Width == O.Width && Wrap == O.Wrap && Align == O.Align &&
               FontHeight == O.FontHeight && FontStyle == O.FontStyle && Color == O.Color && DPIBase == O.DPIBase &&
               DPIActual == O.DPIActual && Text == O.Text && FontName == O.FontName;
    }
};

std::uint64_t CellTextKeyHash(const TCellTextKey &K)
{
    constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
    std::uint64_t H = GridTextHash(K.Text, 0);
    H = GridTextHash(K.FontName, H);
    for (std::uint64_t V : {std::uint64_t(std::uint32_t(K.Width)) | (std::uint64_t(std::uint32_t(K.FontHeight)) << 32),
             K.FontStyle, std::uint64_t(std::uint32_t(K.Color)) | (std::uint64_t(unsigned(K.Align)) << 32),
             std::uint64_t(std::uint32_t(K.DPIBase)) | (std::uint64_t(std::uint32_t(K.DPIActual)) << 32),
             std::uint64_t((K.Html ? 1u : 0u) | (K.Wrap ? 2u : 0u))}) {
        H = (H ^ V) * M;
        H ^= H >> 29;
    }
    return H ^ (H >> 32);
}

// The kept texts in one block with a table of their hashes beside it, least recently used last
// in a list through the block.
class TCellTextStore
{
public:
    TCellTextStore() : FSlots(2 * std::size_t(CellTextCache::cCapacity), 0) {}

    // The kept object of Key, made most recently used; nullptr when there is none.
    THTMLTextString *Find(const TCellTextKey &Key, std::uint64_t Hash)
    {
        for (std::size_t At = Hash & Mask(); FSlots[At] != 0; At = (At + 1) & Mask()) {
            const int E = FSlots[At] - 1;
            TEntry &Entry = FEntries[std::size_t(E)];
            if (Entry.Hash == Hash && Entry.Key == Key) {
                MakeFirst(E);
                return Entry.Text.get();
            }
        }
        return nullptr;
    }
    void Add(TCellTextKey Key, std::uint64_t Hash, std::unique_ptr<THTMLTextString> Text)
    {
        int E;
        if (int(FEntries.size()) < CellTextCache::cCapacity) {
            E = int(FEntries.size());
            FEntries.emplace_back();
        } else {
            // The least recently used goes.
            E = FLast;
            Unlink(E);
            RemoveSlot(E);
        }
        TEntry &Entry = FEntries[std::size_t(E)];
        Entry.Key = std::move(Key);
        Entry.Hash = Hash;
        Entry.Text = std::move(Text);
        std::size_t At = Hash & Mask();
        while (FSlots[At] != 0)
            At = (At + 1) & Mask();
        FSlots[At] = E + 1;
        LinkFirst(E);
    }
    void Clear()
    {
        FEntries.clear();
        std::fill(FSlots.begin(), FSlots.end(), 0);
        FFirst = FLast = -1;
    }
    TObject *Owner(int DPIBase, int DPIActual)
    {
        auto &Slot = FOwners[{DPIBase, DPIActual}];
        if (!Slot)
            Slot = std::make_unique<TCellTextOwner>(DPIBase, DPIActual);
        return Slot.get();
    }

    bool Enabled = true;
    int Hits = 0;
    int Misses = 0;

private:
    struct TEntry
    {
        TCellTextKey Key;
        std::uint64_t Hash = 0;
        std::unique_ptr<THTMLTextString> Text;
        int Prev = -1, Next = -1;
    };
    std::size_t Mask() const { return FSlots.size() - 1; }
    void Unlink(int E)
    {
        TEntry &Entry = FEntries[std::size_t(E)];
        (Entry.Prev >= 0 ? FEntries[std::size_t(Entry.Prev)].Next : FFirst) = Entry.Next;
        (Entry.Next >= 0 ? FEntries[std::size_t(Entry.Next)].Prev : FLast) = Entry.Prev;
        Entry.Prev = Entry.Next = -1;
    }
    void LinkFirst(int E)
    {
        TEntry &Entry = FEntries[std::size_t(E)];
        Entry.Prev = -1;
        Entry.Next = FFirst;
        (FFirst >= 0 ? FEntries[std::size_t(FFirst)].Prev : FLast) = E;
        FFirst = E;
    }
    void MakeFirst(int E)
    {
        if (FFirst != E) {
            Unlink(E);
            LinkFirst(E);
        }
    }
    // Takes E out of the table, moving back the entries after it that would no longer be found.
    void RemoveSlot(int E)
    {
        std::size_t At = FEntries[std::size_t(E)].Hash & Mask();
        while (FSlots[At] != E + 1)
            At = (At + 1) & Mask();
        FSlots[At] = 0;
        for (std::size_t Next = (At + 1) & Mask(); FSlots[Next] != 0; Next = (Next + 1) & Mask()) {
            const std::size_t Home = FEntries[std::size_t(FSlots[Next] - 1)].Hash & Mask();
            // Next may fill the gap when its home is not in (At, Next], going round.
            const bool Between = At <= Next ? (At < Home && Home <= Next) : (At < Home || Home <= Next);
            if (!Between) {
                FSlots[At] = FSlots[Next];
                FSlots[Next] = 0;
                At = Next;
            }
        }
    }

    std::vector<TEntry> FEntries;
    std::vector<int> FSlots; // entry + 1, 0 for none; a power of two, at most half used
    int FFirst = -1, FLast = -1;
    std::map<std::pair<int, int>, std::unique_ptr<TCellTextOwner>> FOwners;
};

TCellTextStore &CellTextStore()
{
    // The grid paints on the user-interface thread only.
    static TCellTextStore S;
    return S;
}

std::unique_ptr<THTMLTextString> NewCellText(bool Html, TObject *Owner, TZpImageList *ImageList, bool Wrap,
    TAlignFlags HAlign, const QString &s, TCanvas *c, TColor font_color)
{
    std::unique_ptr<THTMLTextString> T;
    if (Html)
        T = std::make_unique<THTMLString>(Owner, false, false, ImageList, TPoint{0, 0}, teNone, true, HAlign, s, false,
            TColor(0x0000FF), TColor(0xFF0000), false);
    else
        T = std::make_unique<TTextString>(Owner, false, false, ImageList, TPoint{0, 0}, teNone, Wrap, HAlign, s,
            false, TColor(0x0000FF), TColor(0xFF0000), false);
    T->SetInitFontName(c->Font()->Name());
    T->SetInitFontHeight(c->Font()->Height());
    T->SetInitFontStyle(c->Font()->Style());
    T->SetInitFontColor(font_color == cCellNoColor ? clBlack : font_color);
    return T;
}

// Whether every block is text (no picture).
bool CellTextOnly(const THTMLTextString &T)
{
    return std::all_of(T.Blocks().begin(), T.Blocks().end(),
        [](const auto &d) { return dynamic_cast<const THTDrawerText *>(d.get()) != nullptr; });
}

// A kept text is painted again and again (its pixels are kept too, from its second paint on:
// rows paged past are painted once); any other once.
void PaintCellText(THTMLTextString &T, TCanvas *c, TPoint Mouse, bool Repainted, bool FirstPaint = false)
{
    const bool Single = T.OptimizeForSingleDraw;
    T.OptimizeForSingleDraw = !Repainted;
    T.PaintNotKept = FirstPaint;
    // The text's styles set the canvas font; the caller's cells keep theirs.
    TFont Saved;
    Saved.Assign(c->Font());
    QString URL;
    TryFinally([&] { T.Paint(c, true, cCellNoColor, cCellNoColor, cCellNoColor, cCellNoColor, shmNone, nullptr, Mouse, URL); },
        [&] {
            T.OptimizeForSingleDraw = Single;
            c->Font()->Assign(&Saved);
        });
}

// r grows to hold Needed.
void WidenCellRect(TRect &r, const TRect &Needed)
{
    r.Left = std::min(r.Left, Needed.Left);
    r.Top = std::min(r.Top, Needed.Top);
    r.Right = std::max(r.Right, Needed.Right);
    r.Bottom = std::max(r.Bottom, Needed.Bottom);
}

void DrawCellText(bool Html, TObject *aParentComponent, TCanvas *c, TColor font_color, TRect &r, const QString &s,
    TAlignFlags HAlign, bool drw, bool Wrap, TZpImageList *ImageList)
{
    TCellTextStore &S = CellTextStore();
    TZpDPIInfo *E = GetZpCore()->GetDPIInfo(aParentComponent);
    const TCellTextKey Key{Html, s, r.Width(), Html || Wrap, HAlign, c->Font()->Name(), c->Font()->Height(),
        c->Font()->Style().ToInt(), font_color, E ? E->GetDPIBase() : 0, E ? E->GetDPIActual() : 0};
    const std::uint64_t Hash = CellTextKeyHash(Key);
    THTMLTextString *Kept = S.Enabled ? S.Find(Key, Hash) : nullptr;
    const bool FirstPaint = !Kept;
    std::unique_ptr<THTMLTextString> Fresh;
    if (Kept)
        ++S.Hits;
    else {
        ++S.Misses;
        if (S.Enabled) {
            Fresh = NewCellText(Html, S.Owner(Key.DPIBase, Key.DPIActual), nullptr, Key.Wrap, HAlign, s, c, font_color);
            Fresh->SetRect(TRect(0, 0, r.Width(), r.Height()));
            if (CellTextOnly(*Fresh)) {
                // Painted with no mouse, and PaintCellText and this function set the canvas's
                // font and alignment afterwards.
                Fresh->KeptPaintSkipsWalk = true;
                Kept = Fresh.get();
                S.Add(Key, Hash, std::move(Fresh));
            }
        }
    }
    if (Kept) {
        // The layout depends on the height only through the lines it shows.
        Kept->SetRect(TRect(0, 0, r.Width(), r.Height()));
        if (drw) {
            const TPoint Org = c->WindowOrg();
            c->SetWindowOrg(TPoint(Org.X - r.Left, Org.Y - r.Top));
            TryFinally([&] { PaintCellText(*Kept, c, TPoint(-1, -1), true, FirstPaint); },
                [&] { c->SetWindowOrg(Org); });
        }
        TRect Needed = Kept->NeededRect();
        Needed.Offset(r.Left, r.Top);
        WidenCellRect(r, Needed);
    } else {
        Fresh = NewCellText(Html, aParentComponent, ImageList, Key.Wrap, HAlign, s, c, font_color);
        Fresh->SetRect(r);
        if (drw)
            PaintCellText(*Fresh, c, TPoint(r.Left - 1, r.Top - 1), false);
        WidenCellRect(r, Fresh->NeededRect());
    }
    c->SetTextAlign(TA_LEFT);
}

} // namespace

void _drwtxt(TObject *aParentComponent, TCanvas *c, TColor font_color, TRect &r, const QString &s, TAlignFlags HAlign,
    bool drw, bool, bool, bool Wrap, TZpImageList *ImageList)
{
    DrawCellText(false, aParentComponent, c, font_color, r, s, HAlign, drw, Wrap, ImageList);
}

void _drwhtml(TObject *aParentComponent, TCanvas *c, TColor font_color, TRect &r, const QString &s,
    TAlignFlags HAlign, bool, bool drw, TZpImageList *ImageList)
{
    DrawCellText(true, aParentComponent, c, font_color, r, s, HAlign, drw, true, ImageList);
}

void CellTextCache::SetEnabled(bool Value)
{
    CellTextStore().Enabled = Value;
    if (!Value)
        CellTextStore().Clear();
}

bool CellTextCache::Enabled()
{
    return CellTextStore().Enabled;
}

void CellTextCache::Clear()
{
    CellTextStore().Clear();
    CellTextStore().Hits = 0;
    CellTextStore().Misses = 0;
}

int CellTextCache::Hits()
{
    return CellTextStore().Hits;
}

int CellTextCache::Misses()
{
    return CellTextStore().Misses;
}
