#include "package/richtext/HxHTMLTextPaintCache.h"

#include "package/richtext/HxHTMLTextLayout.h"
#include "package/richtext/HxHTMLTextMeasure.h"

#include <QGuiApplication>
#include <QImage>

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>
#include <unordered_map>

namespace {

// Appends the values of a key.
class TKeyWriter
{
public:
    explicit TKeyWriter(std::vector<std::uint32_t> &Key) : FKey(Key) {}
    void Int(std::int32_t V) { FKey.push_back(std::uint32_t(V)); }
    void Real(double V)
    {
        std::uint32_t W[2];
        std::memcpy(W, &V, sizeof V);
        FKey.insert(FKey.end(), W, W + 2);
    }
    void Rect(const TRect &R)
    {
        Int(R.Left);
        Int(R.Top);
        Int(R.Right);
        Int(R.Bottom);
    }
    void Str(const QString &S) { Bytes(S.constData(), std::size_t(S.size()) * sizeof(QChar)); }
    // Length, then the bytes in whole words (the last one padded with zeros).
    void Bytes(const void *Data, std::size_t Size)
    {
        Int(std::int32_t(Size));
        const std::size_t At = FKey.size();
        FKey.resize(At + (Size + 3) / 4, 0);
        std::memcpy(FKey.data() + At, Data, Size);
    }

private:
    std::vector<std::uint32_t> &FKey;
};

// Bounding box that starts empty.
struct TBox
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty = true;
    void Add(int L, int T, int R, int B)
    {
        if (L >= R || T >= B)
            return;
        if (Empty) {
            *this = {L, T, R, B, false};
            return;
        }
        Left = std::min(Left, L);
        Top = std::min(Top, T);
        Right = std::max(Right, R);
        Bottom = std::max(Bottom, B);
    }
};

bool KeepsBlock(const THTDrawer *d)
{
    const TStyleObj *s = d->FStyle;
    return dynamic_cast<const THTDrawerText *>(d) && (!s || (!s->FRipple && s->FImgMode == imNone));
}

// The vertical offsets of the passes (Paint's table): the text may be drawn at each.
int PassOffsetsY(const THxPaintPasses &P, int (&Y)[3])
{
    int n = 0;
    Y[n++] = 0;
    if (!P.Enabled) {
        Y[n++] = -1;
        return n;
    }
    if (P.ShadeMode == shmShade || P.ShadeMode == shmLightAndShade || P.ShadeMode == shmShadeAndLight)
        Y[n++] = P.ShadeY;
    if (P.ShadeMode == shmLight || P.ShadeMode == shmLightAndShade || P.ShadeMode == shmShadeAndLight)
        Y[n++] = P.LightY;
    return n;
}

// What a paint may change, in the object's coordinates: text and "…" are clipped to the paint
// rectangle; the accelerator and strike-through lines span their block at any pass offset. One
// pixel more all round costs nothing but keeps the area on the safe side.
TBox PaintArea(const THTMLTextString &T, const THxPaintPasses &P)
{
    TBox A;
    const TRect &PR = T.PaintRect();
    A.Add(PR.Left, PR.Top, PR.Right, PR.Bottom);
    int Dy[3];
    const int n = PassOffsetsY(P, Dy);
    const TPoint Off = T.Offset();
    for (const THTDrawer *d : T.FilteredBlocks()) {
        const TStyleObj *s = d->FStyle;
        if (!s || !(s->FAccel || s->FStrike) || d->FRect.Left >= d->FRect.Right)
            continue;
        const int L = d->FRect.Left + Off.X, R = d->FRect.Right + Off.X, Base = d->FBaseLineY + Off.Y;
        for (int i = 0; i < n; ++i) {
            if (s->FAccel)
                A.Add(L, Base + Dy[i] + 1, R, Base + Dy[i] + 2);
            if (s->FStrike)
                A.Add(L, Base + Dy[i] - s->FTM.tmAscent / 2, R, Base + Dy[i] - s->FTM.tmAscent / 2 + 1);
        }
    }
    if (!A.Empty)
        A = {A.Left - 1, A.Top - 1, A.Right + 1, A.Bottom + 1, false};
    return A;
}

// Everything the drawing of the visible blocks reads (THTDrawer::Paint, THTDrawerText).
void WriteDrawing(TKeyWriter &W, const THTMLTextString &T, TCanvas *Canvas, const THxPaintPasses &P)
{
    W.Int(P.Enabled);
    W.Int(P.ShadeMode);
    for (int V : {P.ENHighlight, P.ENShadow, P.HSHighlight, P.HSShadow, P.ShadeX, P.ShadeY, P.LightX, P.LightY})
        W.Int(V);
    const TPoint Org = Canvas->ViewportOrg(), Win = Canvas->WindowOrg();
    W.Int(Org.X - Win.X);
    W.Int(Org.Y - Win.Y);
    W.Int(Canvas->TextColor());
    W.Int(Canvas->Font()->PixelsPerInch());
    // A style's font takes its size at the measuring canvas's resolution.
    W.Int(HxMeasureCanvas()->Font()->PixelsPerInch());
    W.Rect(T.PaintRect());
    W.Int(T.Offset().X);
    W.Int(T.Offset().Y);
    W.Str(T.PlainText());
    const TStyleObj *Last = nullptr;
    for (const THTDrawer *d : T.FilteredBlocks()) {
        W.Rect(d->FRect);
        for (int V : {d->FBaseLineY, d->FIdxFrom, d->FIdxTo, d->FIdxPaintTo, int(d->FAddEllipsis)})
            W.Int(V);
        const TStyleObj *s = d->FStyle;
        if (s == Last) {
            W.Int(1);
            continue;
        }
        Last = s;
        W.Int(s ? 2 : 0);
        if (!s)
            continue;
        W.Str(s->FXFontName);
        for (int V : {int(s->FXFontStyle.ToInt()), s->FXFontColor, s->FXFontHeight, int(s->FAccel), int(s->FStrike),
                 s->FEllipsisWidth, s->FListOdsazeniSize, s->FListDataOdsazeniSize, s->FTM.tmAscent})
            W.Int(V);
        W.Real(s->FXRelFontSize);
    }
}

using TKey = std::vector<std::uint32_t>;

struct TEntry
{
    TKey Key;
    std::vector<std::uint8_t> Pixels;
    std::size_t Bytes() const { return Key.size() * sizeof(std::uint32_t) + Pixels.size(); }
};

// Keys are a few kilobytes, mostly pixels, and a key found is compared whole anyway: the hash
// takes the drawing at the front in full and then every sixteenth word.
struct TKeyHash
{
    std::size_t operator()(const TKey *Key) const
    {
        constexpr std::uint64_t M = 0x9E3779B97F4A7C15ull;
        constexpr std::size_t cFull = 128, cStride = 16;
        auto Mix = [](std::uint64_t h, std::uint64_t w) { return std::rotl((h ^ w) * M, 29); };
        const TKey &K = *Key;
        const std::size_t n = K.size();
        // Four lanes, so that the multiplications do not wait for each other.
        std::uint64_t H[4] = {n, 1, 2, 3};
        std::size_t i = 0;
        for (; i + 4 <= std::min(n, cFull); i += 4)
            for (int l = 0; l < 4; ++l)
                H[l] = Mix(H[l], K[i + std::size_t(l)]);
        for (; i + 3 * cStride < n; i += 4 * cStride)
            for (int l = 0; l < 4; ++l)
                H[l] = Mix(H[l], K[i + std::size_t(l) * cStride]);
        for (; i < n; ++i)
            H[0] = Mix(H[0], K[i]);
        return std::size_t(Mix(Mix(Mix(H[0], H[1]), H[2]), H[3]));
    }
};

struct TKeyEqual
{
    bool operator()(const TKey *A, const TKey *B) const { return *A == *B; }
};

struct TStore
{
    // What fonts resolve to, beyond what a style names, comes from the application's font and
    // the font database: results drawn with others are dropped.
    QFont AppFont;
    bool Watching = false;
    std::list<TEntry> Order; // most recently used first
    // By the keys of the entries themselves.
    std::unordered_map<const TKey *, std::list<TEntry>::iterator, TKeyHash, TKeyEqual> Index;
    std::size_t Bytes = 0;
    bool Enabled = true;
    int Hits = 0;
    int Misses = 0;
};

TStore &Results()
{
    static TStore S;
    return S;
}

int BytesPerPixel(const QImage &Img)
{
    return Img.depth() / 8;
}

} // namespace

namespace HxPaintCache {

bool Prepare(const THTMLTextString &Text, TCanvas *Canvas, const THxPaintPasses &Passes, THxKeptPaint &Kept)
{
    if (!Results().Enabled || !Canvas || Text.CanCreateRGN() || Text.ForcedRipple || Canvas->HasClipRegion())
        return false;
    const auto &Blocks = Text.FilteredBlocks();
    if (!std::all_of(Blocks.begin(), Blocks.end(), KeepsBlock))
        return false;
    QImage *Img = Canvas->OwnImage();
    if (!Img || Img->isNull() || Img->depth() % 8 != 0 || Img->devicePixelRatio() != 1.0)
        return false;
    TStore &S = Results();
    if (!S.Watching && qGuiApp) {
        QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { Clear(); });
        S.Watching = true;
    }
    if (const QFont App = QGuiApplication::font(); !(App == S.AppFont)) {
        Clear();
        S.AppFont = App;
    }
    const TBox A = PaintArea(Text, Passes);
    const TPoint Org = Canvas->ViewportOrg(), Win = Canvas->WindowOrg();
    QRect Area;
    if (!A.Empty)
        Area = QRect(QPoint(A.Left, A.Top), QPoint(A.Right - 1, A.Bottom - 1))
                   .translated(Org.X - Win.X, Org.Y - Win.Y)
                   .intersected(Img->rect());
    Kept.Image = Img;
    Kept.Area = Area;
    Kept.Key.clear();
    const int Bpp = BytesPerPixel(*Img);
    const std::size_t Row = std::size_t(Area.width()) * std::size_t(Bpp);
    Kept.Key.reserve(256 + Text.PlainText().size() / 2 + (Row + 4) / 4 * std::size_t(Area.height()));
    TKeyWriter W(Kept.Key);
    WriteDrawing(W, Text, Canvas, Passes);
    W.Int(int(Img->format()));
    W.Int(Area.left());
    W.Int(Area.top());
    W.Int(Area.width());
    W.Int(Area.height());
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
        W.Bytes(Img->constScanLine(Y) + std::size_t(Area.left()) * std::size_t(Bpp), Row);
    return true;
}

bool Restore(const THxKeptPaint &Kept)
{
    TStore &S = Results();
    const auto It = S.Index.find(&Kept.Key);
    if (It == S.Index.end())
        return false;
    S.Order.splice(S.Order.begin(), S.Order, It->second);
    const std::uint8_t *From = It->second->Pixels.data();
    const QRect &Area = Kept.Area;
    const std::size_t Left = std::size_t(Area.left()) * std::size_t(BytesPerPixel(*Kept.Image));
    const std::size_t Row = std::size_t(Area.width()) * std::size_t(BytesPerPixel(*Kept.Image));
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y, From += Row)
        std::memcpy(Kept.Image->scanLine(Y) + Left, From, Row);
    ++S.Hits;
    return true;
}

void Store(THxKeptPaint &Kept, TCanvas *Canvas)
{
    // The paint went through the canvas's painter: finish it, so that the pixels are there.
    if (Canvas->OwnImage() != Kept.Image)
        return;
    TStore &S = Results();
    const QRect &Area = Kept.Area;
    const std::size_t Left = std::size_t(Area.left()) * std::size_t(BytesPerPixel(*Kept.Image));
    const std::size_t Row = std::size_t(Area.width()) * std::size_t(BytesPerPixel(*Kept.Image));
    std::vector<std::uint8_t> Pixels(Row * std::size_t(std::max(0, Area.height())));
    std::uint8_t *To = Pixels.data();
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y, To += Row)
        std::memcpy(To, Kept.Image->constScanLine(Y) + Left, Row);
    if (const auto It = S.Index.find(&Kept.Key); It != S.Index.end()) {
        const auto Entry = It->second;
        S.Bytes -= Entry->Bytes();
        S.Index.erase(It);
        S.Order.erase(Entry);
    }
    S.Order.push_front({std::move(Kept.Key), std::move(Pixels)});
    S.Bytes += S.Order.front().Bytes();
    S.Index.emplace(&S.Order.front().Key, S.Order.begin());
    ++S.Misses;
    while (S.Bytes > cBudget && S.Order.size() > 1) {
        const TEntry &Old = S.Order.back();
        S.Bytes -= Old.Bytes();
        S.Index.erase(&Old.Key);
        S.Order.pop_back();
    }
}

void Clear()
{
    TStore &S = Results();
    S.Index.clear();
    S.Order.clear();
    S.Bytes = 0;
    S.Hits = 0;
    S.Misses = 0;
}

void SetEnabled(bool Value)
{
    Results().Enabled = Value;
}

bool Enabled()
{
    return Results().Enabled;
}

int Hits()
{
    return Results().Hits;
}

int Misses()
{
    return Results().Misses;
}

std::size_t Bytes()
{
    return Results().Bytes;
}

} // namespace HxPaintCache
