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
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
TBox PaintArea(const THTMLTextString &T, const THxPaintPasses &P, bool Lines)
{
    TBox A;
    const TRect &PR = T.PaintRect();
    A.Add(PR.Left, PR.Top, PR.Right, PR.Bottom);
    if (!Lines) {
        if (!A.Empty)
            A = {A.Left - 1, A.Top - 1, A.Right + 1, A.Bottom + 1, false};
        return A;
    }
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

// Everything the drawing of the visible blocks reads (THTDrawer::Paint, THTDrawerText): the
// passes and the canvas here, the object's own blocks in WriteBlocks.
void WritePasses(TKeyWriter &W, TCanvas *Canvas, const THxPaintPasses &P)
{
    W.Int(P.Enabled);
    W.Int(P.ShadeMode);
    for (int V : {P.ENHighlight, P.ENShadow, P.HSHighlight, P.HSShadow, P.ShadeX, P.ShadeY, P.LightX, P.LightY})
        W.Int(V);
    W.Int(Canvas->TextColor());
    W.Int(Canvas->Font()->PixelsPerInch());
    // A style's font takes its size at the measuring canvas's resolution.
    W.Int(HxMeasureCanvas()->Font()->PixelsPerInch());
}

// The object's part: it changes only when the blocks are laid out or filtered anew, so it is
// written once into the object's kept drawing (THTMLTextString::KeptDrawing).
void WriteBlocks(TKeyWriter &W, const THTMLTextString &T)
{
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
    // Runs in the key: for each row of the area its first changed pixel, how many changed
    // pixels follow and those pixels. Otherwise the rows of the area whole.
    std::vector<std::uint32_t> Changes;
    std::vector<std::uint8_t> Rows;
    std::size_t Bytes() const { return (Key.size() + Changes.size()) * sizeof(std::uint32_t) + Rows.size(); }
};

// Whether the eight pixels at P all are V.
bool SameEight(const std::uint32_t *P, std::uint32_t V)
{
#if defined(__SSE2__)
    const __m128i W = _mm_set1_epi32(int(V));
    const __m128i A = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(P)), W);
    const __m128i B = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(P + 4)), W);
    return _mm_movemask_epi8(_mm_and_si128(A, B)) == 0xFFFF;
#else
    const std::uint64_t W = V | (std::uint64_t(V) << 32);
    std::uint64_t Q[4];
    std::memcpy(Q, P, sizeof Q);
    return ((Q[0] ^ W) | (Q[1] ^ W) | (Q[2] ^ W) | (Q[3] ^ W)) == 0;
#endif
}

// Whether the sixteen pixels at P all are V.
bool SameSixteen(const std::uint32_t *P, std::uint32_t V)
{
#if defined(__SSE2__)
    const __m128i W = _mm_set1_epi32(int(V));
    const auto *Q = reinterpret_cast<const __m128i *>(P);
    const __m128i A = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(Q), W), _mm_cmpeq_epi32(_mm_loadu_si128(Q + 1), W));
    const __m128i B = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(Q + 2), W), _mm_cmpeq_epi32(_mm_loadu_si128(Q + 3), W));
    return _mm_movemask_epi8(_mm_and_si128(A, B)) == 0xFFFF;
#else
    return SameEight(P, V) && SameEight(P + 8, V);
#endif
}

// How many of the N pixels from P are V before the first that is not.
int SameRun(const std::uint32_t *P, int N, std::uint32_t V)
{
    int X = 0;
    while (X + 16 <= N && SameSixteen(P + X, V))
        X += 16;
    while (X + 8 <= N && SameEight(P + X, V))
        X += 8;
    // The last eight at once when the row ends in the run.
    if (X + 8 > N && N >= 8 && SameEight(P + N - 8, V))
        return N;
    while (X < N && P[X] == V)
        ++X;
    return X;
}

// Whether all N (at least sixteen) pixels from P are V: the common case of a fill, checked
// sixteen at a time (the last sixteen overlap the others).
bool RowIs(const std::uint32_t *P, int N, std::uint32_t V)
{
#if defined(__SSE2__)
    const __m128i W = _mm_set1_epi32(int(V));
    __m128i All = _mm_set1_epi32(-1);
    auto Sixteen = [&](const std::uint32_t *Q) {
        const auto *M = reinterpret_cast<const __m128i *>(Q);
        const __m128i A = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(M), W), _mm_cmpeq_epi32(_mm_loadu_si128(M + 1), W));
        const __m128i B = _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(M + 2), W), _mm_cmpeq_epi32(_mm_loadu_si128(M + 3), W));
        All = _mm_and_si128(All, _mm_and_si128(A, B));
    };
    int X = 0;
    for (; X + 16 <= N; X += 16)
        Sixteen(P + X);
    if (X < N)
        Sixteen(P + N - 16);
    return _mm_movemask_epi8(All) == 0xFFFF;
#else
    return SameRun(P, N, V) == N;
#endif
}

const std::uint32_t *PixelRow(const QImage &Img, int Y, int Left)
{
    return reinterpret_cast<const std::uint32_t *>(Img.constBits() + std::size_t(Y) * std::size_t(Img.bytesPerLine())) +
           Left;
}

// Appends the 32-bit pixels of Area, row after row, as runs (value, count) to Key; false, with
// Key as it was, when that would take more words than half the pixels (a picture, not a fill).
bool AppendRuns(const QImage &Img, const QRect &Area, TKey &Key)
{
    const std::size_t At = Key.size();
    if (Area.isEmpty())
        return true;
    const std::size_t Limit = At + std::size_t(Area.width()) * std::size_t(Area.height()) / 2 + 2;
    const int W = Area.width();
    const std::uint8_t *Bits = Img.constBits() + std::size_t(Area.left()) * 4;
    const std::size_t Line = std::size_t(Img.bytesPerLine());
    std::uint32_t Value = *reinterpret_cast<const std::uint32_t *>(Bits + std::size_t(Area.top()) * Line);
    std::uint32_t Count = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        const auto *P = reinterpret_cast<const std::uint32_t *>(Bits + std::size_t(Y) * Line);
        if (W >= 16 && RowIs(P, W, Value)) {
            Count += std::uint32_t(W);
            continue;
        }
        for (int X = 0;;) {
            const int n = SameRun(P + X, W - X, Value);
            Count += std::uint32_t(n);
            X += n;
            if (X == W)
                break;
            Key.push_back(Value);
            Key.push_back(Count);
            if (Key.size() > Limit) {
                Key.resize(At);
                return false;
            }
            Value = P[X];
            Count = 0;
        }
    }
    Key.push_back(Value);
    Key.push_back(Count);
    return true;
}

// What the paint changed in Area, its pixels before being the runs of Key from At (see
// TEntry::Changes).
std::vector<std::uint32_t> ChangedPixels(const QImage &Img, const QRect &Area, const TKey &Key, std::size_t At)
{
    const int W = Area.width();
    std::vector<std::uint32_t> Before(std::size_t(std::max(W, 0)));
    // The changed span of each row first, so that the result is made at its size at once.
    std::vector<std::pair<int, int>> Spans;
    Spans.reserve(std::size_t(std::max(Area.height(), 0)));
    std::size_t Size = 0;
    std::uint32_t Value = 0, Left = 0;
    for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
        for (int X = 0; X < W;) {
            if (Left == 0) {
                Value = Key[At++];
                Left = Key[At++];
                continue;
            }
            const int n = int(std::min<std::uint32_t>(Left, std::uint32_t(W - X)));
            std::fill_n(Before.begin() + X, n, Value);
            X += n;
            Left -= std::uint32_t(n);
        }
        const std::uint32_t *P = PixelRow(Img, Y, Area.left());
        int First = 0, Last = W - 1;
        while (First < W && P[First] == Before[std::size_t(First)])
            ++First;
        while (Last >= First && P[Last] == Before[std::size_t(Last)])
            --Last;
        const int n = std::max(Last - First + 1, 0);
        Spans.emplace_back(First < W ? First : 0, n);
        Size += 2 + std::size_t(n);
    }
    std::vector<std::uint32_t> Out;
    Out.reserve(Size);
    int Y = Area.top();
    for (const auto &[First, n] : Spans) {
        Out.push_back(std::uint32_t(First));
        Out.push_back(std::uint32_t(n));
        if (n > 0) {
            const std::uint32_t *P = PixelRow(Img, Y, Area.left());
            Out.insert(Out.end(), P + First, P + First + n);
        }
        ++Y;
    }
    return Out;
}

// Keys are short for fills but a few kilobytes over pictures, and a key found is compared whole
// anyway: the hash takes the drawing at the front in full and then every sixteenth word.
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
    TKey Spare; // a key buffer for the next paint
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
    THTMLTextString::TKeptDrawing &Drawing = Text.KeptDrawing();
    if (!Drawing.Valid) {
        const auto &Blocks = Text.FilteredBlocks();
        Drawing.Keeps = std::all_of(Blocks.begin(), Blocks.end(), KeepsBlock);
        Drawing.Lines = std::any_of(Blocks.begin(), Blocks.end(), [](const THTDrawer *d) {
            return d->FStyle && (d->FStyle->FAccel || d->FStyle->FStrike);
        });
        Drawing.Words.clear();
        if (Drawing.Keeps) {
            TKeyWriter BW(Drawing.Words);
            WriteBlocks(BW, Text);
        }
        Drawing.Valid = true;
    }
    if (!Drawing.Keeps)
        return false;
    QImage *Img = Canvas->OwnImagePixels();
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
    const TBox A = PaintArea(Text, Passes, Drawing.Lines);
    const TPoint Org = Canvas->ViewportOrg(), Win = Canvas->WindowOrg();
    QRect Area;
    if (!A.Empty)
        Area = QRect(QPoint(A.Left, A.Top), QPoint(A.Right - 1, A.Bottom - 1))
                   .translated(Org.X - Win.X, Org.Y - Win.Y)
                   .intersected(Img->rect());
    Kept.Image = Img;
    Kept.Area = Area;
    // The buffer of the last key that was not kept.
    if (Kept.Key.capacity() == 0)
        Kept.Key = std::move(S.Spare);
    Kept.Key.clear();
    Kept.Key.reserve(64 + Drawing.Words.size());
    TKeyWriter W(Kept.Key);
    WritePasses(W, Canvas, Passes);
    Kept.Key.insert(Kept.Key.end(), Drawing.Words.begin(), Drawing.Words.end());
    W.Int(int(Img->format()));
    // The canvas's origin moves the drawing by whole pixels and leaves its pixels as they are, so
    // the area enters the key relative to it: a text painted again one row lower (a grid scrolled
    // by the wheel) over the same pixels is served too. What the image's edges cut off stays in
    // the key through the area's place relative to the origin and its size.
    W.Int(Area.left() - (Org.X - Win.X));
    W.Int(Area.top() - (Org.Y - Win.Y));
    W.Int(Area.width());
    W.Int(Area.height());
    // The pixels under the paint: runs of 32-bit pixels, or the rows as they are.
    const std::size_t Marker = Kept.Key.size();
    W.Int(0);
    Kept.PixelsAt = Kept.Key.size();
    const int Bpp = BytesPerPixel(*Img);
    Kept.Runs = Bpp == 4 && AppendRuns(*Img, Area, Kept.Key);
    if (Kept.Runs)
        Kept.Key[Marker] = 1;
    else {
        const std::size_t Row = std::size_t(Area.width()) * std::size_t(Bpp);
        Kept.Key.reserve(Kept.Key.size() + (Row + 7) / 4 * std::size_t(std::max(0, Area.height())));
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y)
            W.Bytes(Img->constScanLine(Y) + std::size_t(Area.left()) * std::size_t(Bpp), Row);
    }
    return true;
}

bool Restore(const THxKeptPaint &Kept)
{
    TStore &S = Results();
    const auto It = S.Index.find(&Kept.Key);
    if (It == S.Index.end())
        return false;
    S.Order.splice(S.Order.begin(), S.Order, It->second);
    const TEntry &E = *It->second;
    const QRect &Area = Kept.Area;
    const int Bpp = BytesPerPixel(*Kept.Image);
    std::uint8_t *Bits = Kept.Image->bits();
    const std::size_t Line = std::size_t(Kept.Image->bytesPerLine());
    if (Kept.Runs) {
        const std::uint32_t *From = E.Changes.data();
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y) {
            const std::uint32_t First = From[0], Count = From[1];
            From += 2;
            if (Count > 0)
                std::memcpy(Bits + std::size_t(Y) * Line + (std::size_t(Area.left()) + First) * 4, From, Count * 4);
            From += Count;
        }
    } else {
        const std::uint8_t *From = E.Rows.data();
        const std::size_t Left = std::size_t(Area.left()) * std::size_t(Bpp);
        const std::size_t Row = std::size_t(Area.width()) * std::size_t(Bpp);
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y, From += Row)
            std::memcpy(Bits + std::size_t(Y) * Line + Left, From, Row);
    }
    ++S.Hits;
    return true;
}

void Store(THxKeptPaint &Kept, TCanvas *Canvas)
{
    if (Canvas->OwnImagePixels() != Kept.Image)
        return;
    TStore &S = Results();
    const QRect &Area = Kept.Area;
    TEntry Entry;
    if (Kept.Runs)
        Entry.Changes = ChangedPixels(*Kept.Image, Area, Kept.Key, Kept.PixelsAt);
    else {
        const std::size_t Left = std::size_t(Area.left()) * std::size_t(BytesPerPixel(*Kept.Image));
        const std::size_t Row = std::size_t(Area.width()) * std::size_t(BytesPerPixel(*Kept.Image));
        Entry.Rows.resize(Row * std::size_t(std::max(0, Area.height())));
        std::uint8_t *To = Entry.Rows.data();
        for (int Y = Area.top(); Y <= Area.bottom(); ++Y, To += Row)
            std::memcpy(To, Kept.Image->constScanLine(Y) + Left, Row);
    }
    if (const auto It = S.Index.find(&Kept.Key); It != S.Index.end()) {
        const auto Old = It->second;
        S.Bytes -= Old->Bytes();
        S.Index.erase(It);
        S.Order.erase(Old);
    }
    Entry.Key = std::move(Kept.Key);
    S.Order.push_front(std::move(Entry));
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

void Done(THxKeptPaint &Kept)
{
    TStore &S = Results();
    if (Kept.Key.capacity() > S.Spare.capacity() && Kept.Key.capacity() <= 4096)
        S.Spare = std::move(Kept.Key);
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
