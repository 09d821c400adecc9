/*
 * Keeps decoded sheets, resampled slices and composed layers in one static set of caches and
 * blends finished pictures into 32-bit bitmaps. Slice and Layer look a key up and do the costly
 * work only on a miss; ZpMakeStyleLayer then notes an opaque span per row, which ZpBlendStyleLayer
 * copies instead of blending. Keys hold the sheet's address, so pictures are dropped before a
 * sheet is deleted. A reference from Slice or Layer holds only until a later call evicts or clears
 * the picture.
 */
#include "package/visual/ZpStyleCache.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <list>
#include <memory>
#include <unordered_map>

namespace {

// Source-over of one premultiplied pixel onto another (an opaque one gives itself: A is 0).
inline std::uint32_t Over(std::uint32_t S, std::uint32_t D)
{
    const std::uint32_t A = 255 - (S >> 24);
    std::uint32_t RB = (D & 0x00FF00FFu) * A;
    // Divides two channels by 255 at once, with rounding: 200 * 127 = 25400, plus 99 plus 128 is
    // 25627, and >> 8 gives 100. A lane reaches at most 65025 + 254 + 128 = 65407, so nothing
    // carries into its neighbour.
    RB = ((RB + ((RB >> 8) & 0x00FF00FFu) + 0x00800080u) >> 8) & 0x00FF00FFu;
    std::uint32_t AG = ((D >> 8) & 0x00FF00FFu) * A;
    AG = (AG + ((AG >> 8) & 0x00FF00FFu) + 0x00800080u) & 0xFF00FF00u;
    // A plain sum can't overflow as long as S is premultiplied, since no colour byte then exceeds
    // its alpha.
    return S + (RB | AG);
}

// Without branches, so that the compiler blends several pixels at once; a transparent source
// pixel leaves the destination as it is.
inline void BlendRow(const std::uint32_t *__restrict From, std::uint32_t *__restrict To, int Count)
{
    for (int i = 0; i < Count; ++i) {
        const std::uint32_t S = From[i], D = To[i];
        To[i] = (S >> 24) ? Over(S, D) : D;
    }
}

// The part of SrcRect that lands inside Dest at (X, Y), and where: false when nothing does.
bool Clip(const TBitmap32 &Dest, int &X, int &Y, const QImage &Src, TRect &S)
{
    if (X < 0) {
        S.Left -= X;
        X = 0;
    }
    if (Y < 0) {
        S.Top -= Y;
        Y = 0;
    }
    S.Left = std::max(S.Left, 0);
    S.Top = std::max(S.Top, 0);
    // Uses the final S.Left, so it must come after the clipping above. With X = -5, a 20-pixel
    // source and a 10-pixel Dest, columns 5 to 15 remain.
    S.Right = std::min({S.Right, Src.width(), S.Left + Dest.Width() - X});
    S.Bottom = std::min({S.Bottom, Src.height(), S.Top + Dest.Height() - Y});
    return !S.IsEmpty();
}

template <class K>
struct TKeyHash
{
    std::size_t operator()(const K &Key) const
    {
        std::size_t H = std::hash<const void *>()(Key.Sheet);
        auto Mix = [&H](int V) { H = H * 1000003u ^ std::size_t(unsigned(V)); };
        if constexpr (std::is_same_v<K, TZpSliceKey>) {
            for (int V : {Key.SrcX, Key.SrcY, Key.SrcW, Key.SrcH, Key.W, Key.H})
                Mix(V);
        } else {
            for (int V : Key.Measures)
                Mix(V);
        }
        return H;
    }
};

// Least recently used pictures go first when the byte budget is spent.
template <class K>
class TLayerCache
{
public:
    template <class F>
    const TZpStyleLayer &Get(const K &Key, F &&Make)
    {
        const auto It = FIndex.find(Key);
        if (It != FIndex.end()) {
            // Moving a list node leaves iterators valid, so the index needs no update.
            FOrder.splice(FOrder.begin(), FOrder, It->second);
            return It->second->second;
        }
        // Runs before anything is stored: if Make throws, the cache is unchanged.
        TZpStyleLayer Layer = Make();
        FBytes += std::size_t(Layer.Image.sizeInBytes());
        FOrder.emplace_front(Key, std::move(Layer));
        FIndex.emplace(Key, FOrder.begin());
        // The newest picture stays even when it alone exceeds the budget, because the returned
        // reference points to it.
        while (FBytes > cBudget && FOrder.size() > 1) {
            FBytes -= std::size_t(FOrder.back().second.Image.sizeInBytes());
            // The key is read from the list node, so this must precede pop_back.
            FIndex.erase(FOrder.back().first);
            FOrder.pop_back();
        }
        return FOrder.front().second;
    }
    void Clear()
    {
        FIndex.clear();
        FOrder.clear();
        FBytes = 0;
    }

private:
    // 16 MiB for each cache, so slices and layers together may hold twice that.
    static constexpr std::size_t cBudget = 16u << 20;
    std::list<std::pair<K, TZpStyleLayer>> FOrder;
    std::unordered_map<K, typename std::list<std::pair<K, TZpStyleLayer>>::iterator, TKeyHash<K>> FIndex;
    std::size_t FBytes = 0;
};

// Freed when the package unloads.
struct TCaches
{
    QHash<QString, TBitmap32 *> Sheets;
    TLayerCache<TZpSliceKey> Slices;
    TLayerCache<TZpLayerKey> Layers;
    ~TCaches() { qDeleteAll(Sheets); }
    void ClearPictures()
    {
        Slices.Clear();
        Layers.Clear();
    }
};

TCaches &Caches()
{
    static TCaches C;
    return C;
}

} // namespace

TZpStyleLayer ZpMakeStyleLayer(QImage Image)
{
    TZpStyleLayer L;
    L.Image = Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int W = L.Image.width();
    L.Opaque.reserve(std::size_t(L.Image.height()));
    for (int Y = 0; Y < L.Image.height(); ++Y) {
        const auto *Row = reinterpret_cast<const std::uint32_t *>(L.Image.constScanLine(Y));
        auto Solid = [](std::uint32_t P) { return (P >> 24) == 255; };
        // Finds the first solid run only. Alphas 0, 255, 255, 90, 255 give the span 1 to 3, and
        // the last pixel is simply blended; a row without solid pixels gives W, W.
        const int From = int(std::find_if(Row, Row + W, Solid) - Row);
        int To = From;
        while (To < W && Solid(Row[To]))
            ++To;
        L.Opaque.emplace_back(From, To);
    }
    return L;
}

void ZpBlendStyleLayer(TBitmap32 &Dest, int X, int Y, const TZpStyleLayer &Layer)
{
    TRect S = Rect(0, 0, Layer.Image.width(), Layer.Image.height());
    if (!Clip(Dest, X, Y, Layer.Image, S))
        return;
    // Rows of 32-bit pixels lie one after another.
    std::uint32_t *Bits = Dest.Bits();
    const auto *Pixels = reinterpret_cast<const std::uint32_t *>(Layer.Image.constBits());
    const int LayerW = Layer.Image.width();
    for (int Row = S.Top; Row < S.Bottom; ++Row) {
        const std::uint32_t *From = Pixels + std::ptrdiff_t(Row) * LayerW;
        // Offset so that a layer column indexes both rows: with X = 0 and S.Left = 5, column 5
        // lands at x 0.
        std::uint32_t *To = Bits + std::ptrdiff_t(Y + Row - S.Top) * Dest.Width() - S.Left + X;
        // Columns S.Left .. S.Right of the layer; the opaque span copied, the rest blended.
        const int OFrom = std::clamp(Layer.Opaque[std::size_t(Row)].first, S.Left, S.Right);
        // Clamping from OFrom keeps the span ordered; if it is clipped away, the copy has length
        // zero.
        const int OTo = std::clamp(Layer.Opaque[std::size_t(Row)].second, OFrom, S.Right);
        BlendRow(From + S.Left, To + S.Left, OFrom - S.Left);
        std::copy(From + OFrom, From + OTo, To + OFrom);
        BlendRow(From + OTo, To + OTo, S.Right - OTo);
    }
}

void ZpBlendImage(TBitmap32 &Dest, int X, int Y, const QImage &Src, const TRect &SrcRect, bool Blend)
{
    TRect S = SrcRect;
    if (!Clip(Dest, X, Y, Src, S))
        return;
    std::uint32_t *Bits = Dest.Bits();
    for (int Row = 0; Row < S.Height(); ++Row) {
        const auto *From = reinterpret_cast<const std::uint32_t *>(Src.constScanLine(S.Top + Row)) + S.Left;
        std::uint32_t *To = Bits + std::ptrdiff_t(Y + Row) * Dest.Width() + X;
        if (Blend)
            BlendRow(From, To, S.Width());
        else
            std::copy(From, From + S.Width(), To);
    }
}

namespace ZpStyleCache {

// The cache keeps ownership; the pointer is good until SetSheet replaces this name or Clear runs.
// A failed load throws and stores nothing.
TBitmap32 *Sheet(const QString &Name)
{
    auto &Sheets = Caches().Sheets;
    const auto It = Sheets.constFind(Name);
    if (It != Sheets.constEnd())
        return It.value();
    QFile File(QStringLiteral(":/zephro29/") + Name);
    QImage Png;
    if (!File.open(QIODevice::ReadOnly) || !Png.loadFromData(File.readAll(), "PNG"))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(Name));
    auto *Bitmap = new TBitmap32(Png.width(), Png.height());
    Bitmap->Clear(clTransparentWhite32);
    Bitmap->SetImage(Png);
    Bitmap->SetDrawMode(dmOpaque);
    Bitmap->SetResampler(rkLanczos);
    Bitmap->SetOuterColor(clTransparentWhite32);
    Sheets.insert(Name, Bitmap);
    return Bitmap;
}

// Takes ownership of Bitmap, which must not be null or the bitmap already held under Name, as that
// one is deleted first.
void SetSheet(const QString &Name, TBitmap32 *Bitmap)
{
    // Pictures are kept by sheet: none may outlive the sheet they were cut from.
    Caches().ClearPictures();
    delete Caches().Sheets.take(Name);
    Bitmap->SetResampler(rkLanczos);
    Caches().Sheets.insert(Name, Bitmap);
}

const TZpStyleLayer &Slice(const TZpSliceKey &Key)
{
    return Caches().Slices.Get(Key, [&Key] {
        return ZpMakeStyleLayer(
            ResampleLanczos(Key.Sheet->Image(), Bounds(Key.SrcX, Key.SrcY, Key.SrcW, Key.SrcH), Key.W, Key.H));
    });
}

// Measures[0] and Measures[1] give the size. Compose isn't part of the lookup, so the key itself
// must tell different compositions apart.
const TZpStyleLayer &Layer(const TZpLayerKey &Key, void (*Compose)(const TZpLayerKey &Key, TBitmap32 &Target))
{
    return Caches().Layers.Get(Key, [&Key, Compose] {
        TBitmap32 Target(Key.Measures[0], Key.Measures[1]);
        Compose(Key, Target);
        return ZpMakeStyleLayer(Target.Image());
    });
}

void Clear()
{
    Caches().ClearPictures();
    auto &Sheets = Caches().Sheets;
    qDeleteAll(Sheets);
    Sheets.clear();
}

} // namespace ZpStyleCache
