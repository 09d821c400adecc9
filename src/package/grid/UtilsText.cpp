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
#include "package/richtext/HxHTMLTextMeasure.h"
#include "package/visual/ZpCore.h"
#include "platform/GraphicsPixels.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRect>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr TColor cCellNoColor = TColor(0x1FFFFFFF);
// The highest cell whose text is put back over a fill of a colour a row.
constexpr int cCellRowsMax = 64;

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

// A kept text's key holds its strings; a look-up views the cell's own, and the key takes its
// shares of them only when the text is kept.
template <class TString>
struct TCellTextKeyOf
{
    bool Html = false;
    TString Text;
    int Width = 0;
    bool Wrap = false;
    TAlignFlags Align = afLeft;
    TString FontName;
    int FontHeight = 0;
    std::uint64_t FontStyle = 0;
    TColor Color = 0;
    int DPIBase = 0;
    int DPIActual = 0;
    int Room = 0;

    template <class TOther>
    bool operator==(const TCellTextKeyOf<TOther> &O) const
    {
        return Html == O.Html && Width == O.Width && Wrap == O.Wrap && Align == O.Align && Room == O.Room &&
               FontHeight == O.FontHeight && FontStyle == O.FontStyle && Color == O.Color && DPIBase == O.DPIBase &&
               DPIActual == O.DPIActual && QStringView(Text) == QStringView(O.Text) &&
               QStringView(FontName) == QStringView(O.FontName);
    }
};
using TCellTextKey = TCellTextKeyOf<QString>;
using TCellTextProbe = TCellTextKeyOf<QStringView>;

template <class TString>
std::uint64_t CellTextKeyHash(const TCellTextKeyOf<TString> &K)
{
    std::uint64_t H = GridTextHash(K.Text, 0);
    H = GridTextHash(K.FontName, H);
    for (std::uint64_t V : {std::uint64_t(std::uint32_t(K.Width)) | (std::uint64_t(std::uint32_t(K.FontHeight)) << 32),
             K.FontStyle, std::uint64_t(std::uint32_t(K.Color)) | (std::uint64_t(unsigned(K.Align)) << 32),
             std::uint64_t(std::uint32_t(K.DPIBase)) | (std::uint64_t(std::uint32_t(K.DPIActual)) << 32),
             std::uint64_t((K.Html ? 1u : 0u) | (K.Wrap ? 2u : 0u)) | (std::uint64_t(std::uint32_t(K.Room)) << 32)}) {
        H = GridHashMix(H, V);
    }
    return H ^ (H >> 32);
}

// ---------------------------------------------------------------------------------------------
// What a cell's text drew over a plain fill, kept to be put back. A grid repaints the same texts
// over the same one or two row fills screen after screen; putting back the pixels a text changed
// costs a copy, where drawing it again costs the walk over its blocks, the glyphs' blending, or
// the rich-text paint cache's key over everything the drawing depends on. Here the cell's own
// kept text stands for the drawing, so the check is short: the fill under the cell, the cell's
// height, the font resolutions and the fonts in use.

// Where a cell's text is drawn: the part of the cell rectangle (the text is clipped to it) that
// lies in the canvas's own 32-bit image at scale 1, drawn by the canvas's own painter without a
// clip region; Under is its fill where it is one fill.
struct TCellPlace
{
    QImage *Image = nullptr;
    QRect Area;
    // Where Area begins in the cell: a cell cut by the image's edge shows only a part.
    QPoint Cut;
    std::uint32_t Under = 0;
    // From canvas coordinates to the image's pixels.
    QPoint Offset;
    // The caller's word that the area is one fill but for the marks (image pixels) drawn over it.
    bool FillKnown = false;
    QRect Marks[2];
    int MarkCount = 0;
    // Where each row of the area is one colour but the rows differ (a fade across the cell):
    // RowUnder holds them from the top, and Under is not used.
    bool PerRow = false;
    std::uint32_t RowUnder[cCellRowsMax];
};

// Pixels a kept text changed are kept in chunks of this many.
constexpr int cChunk = 16;

// Puts back Rows rows of kept changes (TCellPixels's form) from At, the first row's area starting
// at Row, rows Line bytes apart: only the pixels that differ from the fill are written.
// One row of them; where the next row's changes begin.
const std::uint32_t *PutChangedRowPlain(const std::uint32_t *At, std::uint32_t *Row)
{
    const std::uint32_t First = At[0], Count = At[1], Words = At[2];
    const std::uint32_t *Chunks = At + 3;
    const std::uint32_t Chunk = (Count + cChunk - 1) / cChunk;
    const std::uint32_t *Pixels = Chunks + Chunk;
    std::uint32_t *To = Row + First;
    for (std::uint32_t C = 0; C < Chunk; ++C, To += cChunk) {
        const std::uint32_t *From = Pixels + (Chunks[C] >> 16);
        for (std::uint32_t Mask = Chunks[C] & 0xFFFFu; Mask != 0; Mask &= Mask - 1)
            To[__builtin_ctz(Mask)] = *From++;
    }
    return At + 3 + Words;
}

void PutChangedRowsPlain(const std::uint32_t *At, std::uint8_t *Row, std::size_t Line, int Rows)
{
    for (int Y = 0; Y < Rows; ++Y, Row += Line)
        At = PutChangedRowPlain(At, reinterpret_cast<std::uint32_t *>(Row));
}

#if defined(__x86_64__)
// A chunk's kept pixels loaded whole into a register. The expand then works on the register:
// folded into the load, some processors run it as a slow microcoded sequence.
__attribute__((target("avx512f"))) inline __m512i LoadChunk512(const std::uint32_t *From)
{
    __m512i V = _mm512_loadu_si512(From);
    __asm__("" : "+v"(V));
    return V;
}

// The same, a chunk in one load, spread over the pixels that differ and written there in one
// masked store (the pixels between them are left as they are).
__attribute__((target("avx512f"))) void PutChangedRows512(const std::uint32_t *At, std::uint8_t *Row,
    std::size_t Line, int Rows)
{
    for (int Y = 0; Y < Rows; ++Y, Row += Line) {
        const std::uint32_t First = At[0], Count = At[1], Words = At[2];
        const std::uint32_t *Chunks = At + 3;
        const std::uint32_t Chunk = (Count + cChunk - 1) / cChunk;
        const std::uint32_t *Pixels = Chunks + Chunk;
        auto *To = reinterpret_cast<std::uint32_t *>(Row) + First;
        for (std::uint32_t C = 0; C < Chunk; ++C, To += cChunk) {
            const __mmask16 Mask = __mmask16(Chunks[C]);
            const __m512i Kept = _mm512_maskz_expand_epi32(Mask, LoadChunk512(Pixels + (Chunks[C] >> 16)));
            _mm512_mask_storeu_epi32(To, Mask, Kept);
        }
        At += 3 + Words;
    }
}
#endif

bool &PutPlainOnly()
{
    static bool Plain = false;
    return Plain;
}

// Whether kept pixels go back in the processor's wide masked stores: it has them, and the test's
// pixel-at-a-time way is not asked for.
[[maybe_unused]] bool WideStores()
{
#if defined(__x86_64__)
    static const bool Wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return Wide && !PutPlainOnly();
#else
    return false;
#endif
}

void PutChangedRows(const std::uint32_t *At, std::uint8_t *Row, std::size_t Line, int Rows)
{
#if defined(__x86_64__)
    if (WideStores())
        return PutChangedRows512(At, Row, Line, Rows);
#endif
    PutChangedRowsPlain(At, Row, Line, Rows);
}

// Writes V over Rows rows of W pixels from Row (Line bytes apart), and in the AreaRows rows from
// AreaTop the kept changes from At (TCellPixels's form) of an area starting at column AreaLeft: the
// pixels a fill and the text's put-back over it leave, each written once.
void ComposeRowsPlain(std::uint8_t *Row, std::size_t Line, int W, int Rows, std::uint32_t V, int AreaTop,
    int AreaLeft, int AreaRows, const std::uint32_t *At)
{
    for (int Y = 0; Y < Rows; ++Y, Row += Line) {
        std::fill_n(reinterpret_cast<std::uint32_t *>(Row), W, V);
        if (Y >= AreaTop && Y < AreaTop + AreaRows)
            At = PutChangedRowPlain(At, reinterpret_cast<std::uint32_t *>(Row) + AreaLeft);
    }
}

#if defined(__x86_64__)
// N pixels from To set to P, in 64-byte stores, the last one masked.
__attribute__((target("avx512f"))) inline void FillSpan512(std::uint32_t *To, int N, __m512i P)
{
    int X = 0;
    for (; X + 16 <= N; X += 16)
        _mm512_storeu_si512(To + X, P);
    if (X < N)
        _mm512_mask_storeu_epi32(To + X, __mmask16((1u << (N - X)) - 1), P);
}

__attribute__((target("avx512f"))) void ComposeRows512(std::uint8_t *Row, std::size_t Line, int W, int Rows,
    std::uint32_t V, int AreaTop, int AreaLeft, int AreaRows, const std::uint32_t *At)
{
    const __m512i P = _mm512_set1_epi32(int(V));
    for (int Y = 0; Y < Rows; ++Y, Row += Line) {
        auto *R = reinterpret_cast<std::uint32_t *>(Row);
        if (Y < AreaTop || Y >= AreaTop + AreaRows) {
            FillSpan512(R, W, P);
            continue;
        }
        const int First = AreaLeft + int(At[0]), Count = int(At[1]);
        const std::uint32_t *Chunks = At + 3;
        const int Chunk = (Count + cChunk - 1) / cChunk;
        const std::uint32_t *Pixels = Chunks + Chunk;
        At += 3 + At[2];
        if (Count == 0) {
            FillSpan512(R, W, P);
            continue;
        }
        FillSpan512(R, First, P);
        int X = First;
        for (int C = 0; C < Chunk; ++C, X += cChunk) {
            const __mmask16 Mask = __mmask16(Chunks[C]);
            // The chunk's pixels over the fill; its lanes past the row (the span's last chunk
            // reaches beyond the span) are not written.
            const __m512i Px = _mm512_mask_expand_epi32(P, Mask, LoadChunk512(Pixels + (Chunks[C] >> 16)));
            if (X + 16 <= W)
                _mm512_storeu_si512(R + X, Px);
            else
                _mm512_mask_storeu_epi32(R + X, __mmask16((1u << (W - X)) - 1), Px);
        }
        if (X < W)
            FillSpan512(R + X, W - X, P);
    }
}
#endif

void ComposeRows(std::uint8_t *Row, std::size_t Line, int W, int Rows, std::uint32_t V, int AreaTop, int AreaLeft,
    int AreaRows, const std::uint32_t *At)
{
#if defined(__x86_64__)
    if (WideStores())
        return ComposeRows512(Row, Line, W, Rows, V, AreaTop, AreaLeft, AreaRows, At);
#endif
    ComposeRowsPlain(Row, Line, W, Rows, V, AreaTop, AreaLeft, AreaRows, At);
}

class TCellPixels
{
public:
    bool Valid() const { return FValid; }
    // Whether the kept pixels are those of a paint of the text in a cell Height high at Place:
    // the pixels the text may change there are all the fill it was kept over.
    bool Serves(TCanvas *Canvas, const TCellPlace &Place, int Height) const;
    // Asks for the kept pixels beyond the first lines (Find asks for those) when they were kept
    // over the fill V: a cell's kept pixels span a dozen lines or more, which then come together
    // while the cell is checked.
    void Prefetch(std::uint32_t V) const
    {
        if (!FValid || !FRowUnder.empty() || FUnder != V)
            return;
        const auto *From = reinterpret_cast<const char *>(FChanges.data());
        for (std::size_t At = 128; At < FChanges.size() * sizeof(std::uint32_t); At += 64)
            __builtin_prefetch(From + At);
    }
    // Serves over a fill of the pixel V not made yet, which covers Place's area.
    bool ServesFill(TCanvas *Canvas, const TCellPlace &Place, int Height, std::uint32_t V) const
    {
        return Fits(Canvas, Place, Height) && FRowUnder.empty() && FUnder == V;
    }
    // Writes the fill V over Fill (image pixels, holding Place's area) with the kept pixels put
    // in, and leaves the canvas as Put does.
    void Compose(TCanvas *Canvas, const TCellPlace &Place, const QRect &Fill, std::uint32_t V) const;
    // Puts the kept pixels at Place and leaves the canvas's background mode and pen as the paint
    // leaves them.
    void Put(TCanvas *Canvas, const TCellPlace &Place) const;
    // Only the pixels: for a paint that leaves the canvas as it found it.
    void PutPixels(const TCellPlace &Place) const;
    // Keeps what the paint just made at Place changed; Needed is the text's needed rectangle
    // relative to the cell, PenColor the pen colour the paint leaves.
    void Take(TCanvas *Canvas, const TCellPlace &Place, int Height, const TRect &Needed, TColor PenColor);
    void Clear();
    const TRect &Needed() const { return FNeeded; }
    // Where the kept pixels are (nullptr when none): the store keeps it beside the hash, so that
    // they are asked for before the entry itself has arrived.
    const std::uint32_t *Data() const { return FChanges.empty() ? nullptr : FChanges.data(); }
    std::size_t Bytes() const { return (FChanges.capacity() + FRowUnder.capacity()) * sizeof(std::uint32_t); }

private:
    // What Serves asks but the fill.
    bool Fits(TCanvas *Canvas, const TCellPlace &Place, int Height) const;
    // The canvas as the paint leaves it.
    void LeaveCanvas(TCanvas *Canvas) const;

    bool FValid = false;
    int FHeight = 0;
    int FWidth = 0;
    int FAreaHeight = 0;
    QPoint FCut;
    std::uint32_t FUnder = 0;
    // Kept over a fill of a colour a row: those colours from the top.
    std::vector<std::uint32_t> FRowUnder;
    int FFormat = 0;
    int FPixelsPerInch = 0;
    int FMeasurePixelsPerInch = 0;
    unsigned FFonts = 0;
    TRect FNeeded{0, 0, 0, 0};
    TColor FPenColor = clRed;
    // The columns of the area the text may change: those it changed over the fill and a margin
    // for antialiasing that left the fill as it was.
    int FFrom = 0, FTo = 0;
    // Row by row of the area: the first changed pixel, the length of the changed span and how
    // many words follow for the row; then a word for each chunk of 16 pixels of the span, whose
    // low half tells which of the chunk's pixels differ from the fill and whose high half where
    // they begin among the row's kept pixels; then those pixels alone. Between a text's strokes
    // the span is mostly fill, which is there already when the pixels are put back: it is neither
    // kept nor read. The chunks do not wait for each other. Padded at the end, so that a chunk
    // read whole never reads past it.
    std::vector<std::uint32_t> FChanges;
};

// Counts the application's font changes: an application font change is sent to the application
// object as an event.
class TCellFontWatch : public QObject
{
public:
    TCellFontWatch(QObject *Parent, unsigned &Generation) : QObject(Parent), FGeneration(Generation) {}
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::ApplicationFontChange && Watched == parent())
            ++FGeneration;
        return false;
    }

private:
    unsigned &FGeneration;
};

// Changes whenever what fonts resolve to may have changed: the application's font or the font
// database (a text drawn before then may look different now).
unsigned CellFontsInUse()
{
    static unsigned Generation = 1;
    static QPointer<QGuiApplication> Watched;
    if (Watched.data() != qGuiApp) {
        // A new application object: its fonts may be others.
        if (qGuiApp) {
            QObject::connect(qGuiApp, &QGuiApplication::fontDatabaseChanged, [] { ++Generation; });
            qGuiApp->installEventFilter(new TCellFontWatch(qGuiApp, Generation));
        }
        Watched = qGuiApp;
        ++Generation;
    }
    return Generation;
}

// Whether all N pixels from P are V.
bool CellRowIs(const std::uint32_t *P, int N, std::uint32_t V)
{
    int X = 0;
#if defined(__SSE2__)
    const __m128i W = _mm_set1_epi32(int(V));
    __m128i All = _mm_set1_epi32(-1);
    for (; X + 4 <= N; X += 4)
        All = _mm_and_si128(All, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(P + X)), W));
    if (_mm_movemask_epi8(All) != 0xFFFF)
        return false;
#endif
    for (; X < N; ++X)
        if (P[X] != V)
            return false;
    return true;
}

const std::uint32_t *CellPixelRow(const QImage &Img, int Y)
{
    return reinterpret_cast<const std::uint32_t *>(Img.constBits() + std::size_t(Y) * std::size_t(Img.bytesPerLine()));
}

// Whether all pixels of R (inside Img) are V.
bool CellRectIs(const QImage &Img, const QRect &R, std::uint32_t V)
{
    if (R.isEmpty())
        return true;
    const std::size_t Line = std::size_t(Img.bytesPerLine());
    const std::uint8_t *Row = Img.constBits() + std::size_t(R.top()) * Line + std::size_t(R.left()) * 4;
    for (int Y = R.top(); Y <= R.bottom(); ++Y, Row += Line)
        if (!CellRowIs(reinterpret_cast<const std::uint32_t *>(Row), R.width(), V))
            return false;
    return true;
}

// Finds the place of the cell R (canvas coordinates); false when its text's pixels can be neither
// kept nor put back there. Under is left to CellFill.
bool CellPlaceOf(TCanvas *Canvas, const TRect &R, TCellPlace &Place)
{
    if (Canvas->HasClipRegion() || R.IsEmpty())
        return false;
    QImage *Img = Canvas->OwnImagePixels();
    if (!Img || Img->isNull() || Img->depth() != 32 || Img->devicePixelRatio() != 1.0)
        return false;
    // The canvas's own painter (an image canvas has no base transform) with nothing set on it:
    // the canvas's coordinates map to the image's pixels by the origins alone.
    if (!Canvas->OwnPainterPlain())
        return false;
    // An explicit text colour other than the font's: the paint's font changes may or may not
    // drop it, so such paints are left to the full paint.
    if (Canvas->TextColor() != Canvas->Font()->Color())
        return false;
    const int DX = Canvas->ViewportOrg().X - Canvas->WindowOrg().X, DY = Canvas->ViewportOrg().Y - Canvas->WindowOrg().Y;
    const QRect Cell = QRect(QPoint(R.Left, R.Top), QPoint(R.Right - 1, R.Bottom - 1)).translated(DX, DY);
    // The text draws nothing beyond the image: only the part of the cell inside it counts.
    const QRect Area(QPoint(std::max(Cell.left(), 0), std::max(Cell.top(), 0)),
        QPoint(std::min(Cell.right(), Img->width() - 1), std::min(Cell.bottom(), Img->height() - 1)));
    if (Area.isEmpty())
        return false;
    // RowUnder is left as it is: only CellRowsFill fills it, and PerRow tells it did.
    Place.Image = Img;
    Place.Area = Area;
    Place.Cut = Area.topLeft() - Cell.topLeft();
    Place.Under = 0;
    Place.Offset = QPoint(DX, DY);
    Place.FillKnown = false;
    Place.MarkCount = 0;
    Place.PerRow = false;
    return true;
}

// Whether the columns From .. To - 1 of Place's area are one fill, which goes to Under.
bool CellFill(const TCellPlace &Place, int From, int To, std::uint32_t &Under)
{
    const int Left = Place.Area.left() + From;
    const std::uint32_t V = CellPixelRow(*Place.Image, Place.Area.top())[Left];
    if (!CellRectIs(*Place.Image, QRect(Left, Place.Area.top(), To - From, Place.Area.height()), V))
        return false;
    Under = V;
    return true;
}

// The fill of a place known to be one fill but for its marks: a corner of the area outside them
// (false when there is none).
bool CellKnownUnder(const TCellPlace &Place, std::uint32_t &Under)
{
    const QRect &A = Place.Area;
    for (const QPoint Pt : {A.topRight(), A.bottomLeft(), A.topLeft(), A.bottomRight()}) {
        bool InMark = false;
        for (int i = 0; i < Place.MarkCount; ++i)
            InMark = InMark || Place.Marks[i].contains(Pt);
        if (!InMark) {
            Under = CellPixelRow(*Place.Image, Pt.y())[Pt.x()];
            return true;
        }
    }
    return false;
}

// CellFill, reading only the pixels of the marks where the caller has told the rest.
bool CellFillOf(const TCellPlace &Place, int From, int To, std::uint32_t &Under)
{
    std::uint32_t V = 0;
    if (!Place.FillKnown || !CellKnownUnder(Place, V))
        return CellFill(Place, From, To, Under);
    const QRect Columns(Place.Area.left() + From, Place.Area.top(), To - From, Place.Area.height());
    for (int i = 0; i < Place.MarkCount; ++i)
        if (!CellRectIs(*Place.Image, Place.Marks[i] & Columns, V))
            return false;
    Under = V;
    return true;
}

// Whether each row of the columns From .. To - 1 of Place's area is one colour; those colours go
// to RowUnder (cCellRowsMax of them at most). Marks told by the caller count as pixels like any
// other.
bool CellRowsFill(const TCellPlace &Place, int From, int To, std::uint32_t *RowUnder)
{
    const QRect &A = Place.Area;
    if (A.height() > cCellRowsMax || From >= To)
        return false;
    for (int Y = 0; Y < A.height(); ++Y) {
        const std::uint32_t *Row = CellPixelRow(*Place.Image, A.top() + Y) + A.left() + From;
        if (!CellRowIs(Row, To - From, Row[0]))
            return false;
        RowUnder[Y] = Row[0];
    }
    return true;
}

bool TCellPixels::Fits(TCanvas *Canvas, const TCellPlace &Place, int Height) const
{
    return FValid && FHeight == Height && FWidth == Place.Area.width() && FCut == Place.Cut &&
           FAreaHeight == Place.Area.height() && FFormat == int(Place.Image->format()) &&
           FPixelsPerInch == Canvas->Font()->PixelsPerInch() &&
           FMeasurePixelsPerInch == HxMeasureCanvas()->Font()->PixelsPerInch() && FFonts == CellFontsInUse();
}

bool TCellPixels::Serves(TCanvas *Canvas, const TCellPlace &Place, int Height) const
{
    if (!Fits(Canvas, Place, Height))
        return false;
    if (FRowUnder.empty()) {
        std::uint32_t Under = 0;
        return CellFillOf(Place, FFrom, FTo, Under) && Under == FUnder;
    }
    std::uint32_t Rows[cCellRowsMax];
    return CellRowsFill(Place, FFrom, FTo, Rows) && std::equal(FRowUnder.begin(), FRowUnder.end(), Rows);
}

void TCellPixels::Put(TCanvas *Canvas, const TCellPlace &Place) const
{
    PutPixels(Place);
    LeaveCanvas(Canvas);
}

void TCellPixels::Compose(TCanvas *Canvas, const TCellPlace &Place, const QRect &Fill, std::uint32_t V) const
{
    std::uint8_t *Bits = Place.Image->bits();
    const std::size_t Line = std::size_t(Place.Image->bytesPerLine());
    ComposeRows(Bits + std::size_t(Fill.top()) * Line + std::size_t(Fill.left()) * 4, Line, Fill.width(), Fill.height(),
        V, Place.Area.top() - Fill.top(), Place.Area.left() - Fill.left(), Place.Area.height(), FChanges.data());
    LeaveCanvas(Canvas);
}

void TCellPixels::LeaveCanvas(TCanvas *Canvas) const
{
    Canvas->SetBkMode(TRANSPARENT);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
    Canvas->Pen()->SetMode(pmCopy);
    Canvas->Pen()->SetColor(FPenColor);
    // The paint gives the canvas its font back, which drops an explicit text colour.
    Canvas->SetTextColor(clDefault);
}

void TCellPixels::PutPixels(const TCellPlace &Place) const
{
    std::uint8_t *Bits = Place.Image->bits();
    const std::size_t Line = std::size_t(Place.Image->bytesPerLine());
    PutChangedRows(FChanges.data(), Bits + std::size_t(Place.Area.top()) * Line + std::size_t(Place.Area.left()) * 4,
        Line, Place.Area.height());
}

void TCellPixels::Take(TCanvas *Canvas, const TCellPlace &Place, int Height, const TRect &Needed, TColor PenColor)
{
    Clear();
    // A chunk tells where its pixels begin in 16 bits.
    if (Canvas->OwnImagePixels() != Place.Image || Place.Area.width() > 0xFFFF)
        return;
    const QImage &Img = *Place.Image;
    const int W = Place.Area.width();
    // The changed span of a row over the fill Under: its first pixel and how many.
    auto Span = [&](const std::uint32_t *P, std::uint32_t Under) {
        int First = 0, Last = W - 1;
        while (First < W && P[First] == Under)
            ++First;
        while (Last >= First && P[Last] == Under)
            --Last;
        return std::pair<int, int>(First < W ? First : 0, std::max(Last - First + 1, 0));
    };
    int From = W, To = 0;
    for (int Y = Place.Area.top(); Y <= Place.Area.bottom(); ++Y) {
        const std::uint32_t *P = CellPixelRow(Img, Y) + Place.Area.left();
        const std::uint32_t Under = Place.PerRow ? Place.RowUnder[Y - Place.Area.top()] : Place.Under;
        const auto [First, n] = Span(P, Under);
        const std::size_t Head = FChanges.size();
        const int Chunk = (n + cChunk - 1) / cChunk;
        FChanges.insert(FChanges.end(), 3 + std::size_t(Chunk), 0);
        std::uint32_t Kept = 0;
        for (int C = 0; C < Chunk; ++C) {
            std::uint32_t Mask = 0;
            const std::uint32_t From = Kept;
            for (int I = 0; I < std::min(cChunk, n - C * cChunk); ++I)
                if (const std::uint32_t V = P[First + C * cChunk + I]; V != Under) {
                    Mask |= 1u << I;
                    FChanges.push_back(V);
                    ++Kept;
                }
            FChanges[Head + 3 + std::size_t(C)] = Mask | From << 16;
        }
        FChanges[Head] = std::uint32_t(First);
        FChanges[Head + 1] = std::uint32_t(n);
        FChanges[Head + 2] = std::uint32_t(Chunk) + Kept;
        if (n > 0) {
            From = std::min(From, First);
            To = std::max(To, First + n);
        }
    }
    FChanges.insert(FChanges.end(), cChunk, 0);
    // Kept as long as the text is: its memory counts against the budget.
    FChanges.shrink_to_fit();
    // Antialiased edges fade out within a few pixels; half the cell's height is ample.
    const int Margin = Height / 2 + 2;
    FFrom = From < To ? std::max(0, From - Margin) : 0;
    FTo = From < To ? std::min(W, To + Margin) : 0;
    FHeight = Height;
    FWidth = W;
    FAreaHeight = Place.Area.height();
    FCut = Place.Cut;
    FUnder = Place.Under;
    if (Place.PerRow)
        FRowUnder.assign(Place.RowUnder, Place.RowUnder + Place.Area.height());
    FFormat = int(Img.format());
    FPixelsPerInch = Canvas->Font()->PixelsPerInch();
    FMeasurePixelsPerInch = HxMeasureCanvas()->Font()->PixelsPerInch();
    FFonts = CellFontsInUse();
    FNeeded = Needed;
    FPenColor = PenColor;
    FValid = true;
}

void TCellPixels::Clear()
{
    FValid = false;
    FChanges.clear();
    FChanges.shrink_to_fit();
    FRowUnder.clear();
    FRowUnder.shrink_to_fit();
}

// A kept text object, and what it drew over the last two fills it was repainted on (rows
// alternate their fills).
struct TKeptCellText
{
    std::unique_ptr<THTMLTextString> Text;
    TCellPixels Pixels[2];
    int NextPixels = 0;
};

// The kept texts in one block with a table of their hashes beside it, least recently used last
// in a list of links beside the block. A paint looks up a text in every cell, and the cells' texts
// are spread over the block and the memory of their pixels: the table's slot is asked for while the
// caller still works out where the cell is, and the slot tells where the entry and its kept pixels
// are, so that both are asked for at once instead of one after the other.
class TCellTextStore
{
public:
    TCellTextStore() : FSlots(2 * std::size_t(CellTextCache::cCapacity)) {}

    // Asks for the home slot of Hash ahead of Find.
    void PrefetchSlot(std::uint64_t Hash) const { __builtin_prefetch(&FSlots[Hash & Mask()]); }

    // The kept object of Key, made most recently used; nullptr when there is none.
    TKeptCellText *Find(const TCellTextProbe &Key, std::uint64_t Hash)
    {
        for (std::size_t At = Hash & Mask(); FSlots[At].Entry != 0; At = (At + 1) & Mask()) {
            // Entries of other hashes are passed without being read.
            const TSlot &Slot = FSlots[At];
            if (Slot.Hash != std::uint32_t(Hash))
                continue;
            const int E = int(Slot.Entry) - 1;
            TEntry &Entry = FEntries[std::size_t(E)];
            // The entry and its pixels are asked for together; the key is compared meanwhile.
            const auto *Line = reinterpret_cast<const char *>(&Entry);
            for (std::size_t i = 0; i < sizeof(TEntry); i += 64)
                __builtin_prefetch(Line + i);
            for (const std::uint32_t *P : Slot.Pixels)
                if (P) {
                    __builtin_prefetch(P);
                    __builtin_prefetch(reinterpret_cast<const char *>(P) + 64);
                }
            if (Entry.Hash == Hash && Entry.Key == Key) {
                MakeFirst(E);
                FFound = At;
                return &Entry.Text;
            }
        }
        return nullptr;
    }
    // Tells the slot of the text Find returned last where its pixels are now.
    void PixelsMoved(const TKeptCellText *Text)
    {
        if (FFound < FSlots.size() && FSlots[FFound].Entry != 0 &&
            &FEntries[std::size_t(FSlots[FFound].Entry - 1)].Text == Text)
            for (int i = 0; i < 2; ++i)
                FSlots[FFound].Pixels[i] = Text->Pixels[i].Data();
    }
    TKeptCellText *Add(TCellTextKey Key, std::uint64_t Hash, std::unique_ptr<THTMLTextString> Text)
    {
        int E;
        if (int(FEntries.size()) < CellTextCache::cCapacity) {
            E = int(FEntries.size());
            FEntries.emplace_back();
            FLinks.emplace_back();
        } else {
            // The least recently used goes.
            E = FLast;
            Unlink(E);
            RemoveSlot(E);
        }
        TEntry &Entry = FEntries[std::size_t(E)];
        Entry.Key = std::move(Key);
        Entry.Hash = Hash;
        for (const TCellPixels &P : Entry.Text.Pixels)
            PixelBytes -= P.Bytes();
        Entry.Text = TKeptCellText{std::move(Text), {}, 0};
        std::size_t At = Hash & Mask();
        while (FSlots[At].Entry != 0)
            At = (At + 1) & Mask();
        FSlots[At] = TSlot{std::uint32_t(E + 1), std::uint32_t(Hash), {nullptr, nullptr}};
        FFound = FSlots.size();
        LinkFirst(E);
        return &Entry.Text;
    }
    void Clear()
    {
        PixelBytes = 0;
        FEntries.clear();
        FLinks.clear();
        std::fill(FSlots.begin(), FSlots.end(), TSlot{});
        FFirst = FLast = -1;
        FFound = FSlots.size();
    }
    TObject *Owner(int DPIBase, int DPIActual)
    {
        auto &Slot = FOwners[{DPIBase, DPIActual}];
        if (!Slot)
            Slot = std::make_unique<TCellTextOwner>(DPIBase, DPIActual);
        return Slot.get();
    }

    bool Enabled = true;
    // Where the grid has just made one solid fill (SetPlainFill); taken by the next paint.
    struct TPlainFill
    {
        TCanvas *Canvas = nullptr;
        TRect Rect{0, 0, 0, 0};
        TRect Marks[2]{};
        int MarkCount = 0;
    } PlainFill;
    // A cell's fill the grid left to the next paint (SetPendingFill): in Rect, of the colour
    // Color, on Canvas (nullptr: none).
    struct TPendingFill
    {
        TCanvas *Canvas = nullptr;
        TRect Rect{0, 0, 0, 0};
        TColor Color = 0;
    } PendingFill;
    // Rows the next paint leaves free above its text (SetTopRoom); taken by that paint.
    int TopRoom = 0;
    // Bytes of kept pixels; beyond the budget no more are kept.
    std::size_t PixelBytes = 0;
    static constexpr std::size_t cPixelBudget = 32 << 20;
    int Hits = 0;
    int Misses = 0;
    int PixelsPut = 0;
    int FillsComposed = 0;

private:
    struct TEntry
    {
        TCellTextKey Key;
        std::uint64_t Hash = 0;
        TKeptCellText Text;
    };
    struct TLink
    {
        int Prev = -1, Next = -1;
    };
    std::size_t Mask() const { return FSlots.size() - 1; }
    void Unlink(int E)
    {
        TLink &Entry = FLinks[std::size_t(E)];
        (Entry.Prev >= 0 ? FLinks[std::size_t(Entry.Prev)].Next : FFirst) = Entry.Next;
        (Entry.Next >= 0 ? FLinks[std::size_t(Entry.Next)].Prev : FLast) = Entry.Prev;
        Entry.Prev = Entry.Next = -1;
    }
    void LinkFirst(int E)
    {
        TLink &Entry = FLinks[std::size_t(E)];
        Entry.Prev = -1;
        Entry.Next = FFirst;
        (FFirst >= 0 ? FLinks[std::size_t(FFirst)].Prev : FLast) = E;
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
        while (FSlots[At].Entry != std::uint32_t(E + 1))
            At = (At + 1) & Mask();
        FSlots[At] = TSlot{};
        for (std::size_t Next = (At + 1) & Mask(); FSlots[Next].Entry != 0; Next = (Next + 1) & Mask()) {
            // The slot keeps its hash's low bits, which hold the home of every slot.
            const std::size_t Home = FSlots[Next].Hash & Mask();
            // Next may fill the gap when its home is not in (At, Next], going round.
            const bool Between = At <= Next ? (At < Home && Home <= Next) : (At < Home || Home <= Next);
            if (!Between) {
                FSlots[At] = FSlots[Next];
                FSlots[Next] = TSlot{};
                At = Next;
            }
        }
    }

    std::vector<TEntry> FEntries;
    // The list's links of the entries, by entry: moving a text to the front touches these small
    // records, not the entries of its neighbours.
    std::vector<TLink> FLinks;
    // An entry + 1 (0 for none), the low half of its hash and where its two sets of kept pixels
    // are; a power of two (at most 2^32), at most half used.
    struct TSlot
    {
        std::uint32_t Entry = 0;
        std::uint32_t Hash = 0;
        const std::uint32_t *Pixels[2] = {nullptr, nullptr};
    };
    std::vector<TSlot> FSlots;
    int FFirst = -1, FLast = -1;
    // The slot of the text Find returned last (FSlots.size() for none).
    std::size_t FFound = std::size_t(-1);
    std::map<std::pair<int, int>, std::unique_ptr<TCellTextOwner>> FOwners;
};

TCellTextStore &CellTextStore()
{
    // The grid paints on the user-interface thread only.
    static TCellTextStore S;
    return S;
}

// The canvas font as a kept text or line depends on it: its settings and the fonts in use (the
// font's engine).
struct TFontKey
{
    QString Name;
    int Height = 0;
    int PixelsPerInch = 0;
    std::uint64_t Style = 0;
    int Pitch = 0;
    int Quality = 0;
    unsigned Fonts = 0;

    static TFontKey Of(const TFont *F)
    {
        return TFontKey{F->Name(), F->Height(), F->PixelsPerInch(), F->Style().ToInt(), int(F->Pitch()),
            int(F->Quality()), CellFontsInUse()};
    }
    bool operator==(const TFontKey &O) const
    {
        return Height == O.Height && PixelsPerInch == O.PixelsPerInch && Style == O.Style && Pitch == O.Pitch &&
               Quality == O.Quality && Fonts == O.Fonts && Name == O.Name;
    }
    // Mixes the key into the hash H.
    std::uint64_t Hash(std::uint64_t H) const
    {
        H = GridTextHash(Name, H);
        for (std::uint64_t V : {std::uint64_t(std::uint32_t(Height)) | (std::uint64_t(std::uint32_t(PixelsPerInch)) << 32),
                 Style, std::uint64_t(std::uint32_t(Pitch)) | (std::uint64_t(std::uint32_t(Quality)) << 32),
                 std::uint64_t(Fonts)}) {
            H = GridHashMix(H, V);
        }
        return H;
    }
};

// Texts fitted to a width (titles are measured on every paint): by everything the measure depends
// on, the canvas font's engine included.
struct TFittedKey
{
    QString Text;
    int Width = 0;
    TFontKey Font;

    bool operator==(const TFittedKey &O) const { return Width == O.Width && Text == O.Text && Font == O.Font; }
};

struct TFittedKeyHash
{
    std::size_t operator()(const TFittedKey &K) const
    {
        const std::uint64_t H = GridHashMix(K.Font.Hash(GridTextHash(K.Text, 0)), std::uint32_t(K.Width));
        return std::size_t(H ^ (H >> 32));
    }
};

struct TFittedStore
{
    std::unordered_map<TFittedKey, QString, TFittedKeyHash> Texts;
    int Hits = 0;
    int Misses = 0;
};

TFittedStore &FittedStore()
{
    static TFittedStore S;
    return S;
}

// Single lines DrawText draws on a clear background (titles, the status bar), with what they drew
// over the fill under them, by everything the drawing depends on: the text, the format, the
// rectangle's size, the canvas font and the text colour. DrawText leaves the canvas as it found
// it and draws only inside its rectangle, so putting the pixels back is the whole paint.
struct TLineKey
{
    QString Text;
    unsigned Format = 0;
    int Width = 0;
    int Height = 0;
    TFontKey Font;
    int Orientation = 0;
    TColor Color = 0;
    int Direction = 0;

    bool operator==(const TLineKey &O) const
    {
        return Format == O.Format && Width == O.Width && Height == O.Height && Orientation == O.Orientation &&
               Color == O.Color && Direction == O.Direction && Text == O.Text && Font == O.Font;
    }
};

struct TLineKeyHash
{
    std::size_t operator()(const TLineKey &K) const
    {
        std::uint64_t H = K.Font.Hash(GridTextHash(K.Text, 0));
        for (std::uint64_t V : {std::uint64_t(K.Format) | (std::uint64_t(std::uint32_t(K.Color)) << 32),
                 std::uint64_t(std::uint32_t(K.Width)) | (std::uint64_t(std::uint32_t(K.Height)) << 32),
                 std::uint64_t(std::uint32_t(K.Orientation)) | (std::uint64_t(std::uint32_t(K.Direction)) << 32)}) {
            H = GridHashMix(H, V);
        }
        return std::size_t(H ^ (H >> 32));
    }
};

// Lines kept beyond this many all go.
constexpr int cLineCapacity = 256;

struct TKeptLine
{
    TCellPixels Pixels[2];
    int NextPixels = 0;
};

struct TLineStore
{
    std::unordered_map<TLineKey, TKeptLine, TLineKeyHash> Lines;
    std::size_t PixelBytes = 0;
    int Hits = 0;
};

TLineStore &LineStore()
{
    // The grid paints on the user-interface thread only.
    static TLineStore S;
    return S;
}

void ClearLineStore()
{
    LineStore().Lines.clear();
    LineStore().PixelBytes = 0;
}

QString FitText(TCanvas *c, const QString &Text, int Width)
{
    QString Fitted = Text;
    bool Cut = false;
    while (!Fitted.isEmpty() && c->TextWidth(Fitted + (Cut ? QStringLiteral("...") : QString())) > Width) {
        Fitted.chop(1);
        Cut = true;
    }
    if (Cut)
        Fitted += QStringLiteral("...");
    return Fitted;
}

// Room: rows left free above the text, inside its rectangle.
std::unique_ptr<THTMLTextString> NewCellText(bool Html, TObject *Owner, TZpImageList *ImageList, bool Wrap,
    TAlignFlags HAlign, const QString &s, TCanvas *c, TColor font_color, int Room)
{
    std::unique_ptr<THTMLTextString> T;
    if (Html)
        T = std::make_unique<THTMLString>(Owner, false, false, ImageList, TPoint{0, Room}, teNone, true, HAlign, s,
            false, TColor(0x0000FF), TColor(0xFF0000), false);
    else
        T = std::make_unique<TTextString>(Owner, false, false, ImageList, TPoint{0, Room}, teNone, Wrap, HAlign, s,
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

// Whether the text draws nothing outside its rectangle: no accelerator or strike-through lines
// (they span their block, which may stick out) and no ripples.
bool DrawsInsideOnly(THTMLTextString &T)
{
    if (T.ForcedRipple || T.CanCreateRGN())
        return false;
    T.Prepare(true);
    return std::all_of(T.FilteredBlocks().begin(), T.FilteredBlocks().end(), [](const THTDrawer *d) {
        const TStyleObj *s = d->FStyle;
        return !s || (!s->FRipple && !s->FAccel && !s->FStrike && s->FImgMode == imNone);
    });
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

// The pending fill F in Place's image pixels, clipped to the image, in Fill; false when it does not
// hold Place's area.
bool PendingFillArea(const TCellTextStore::TPendingFill &F, const TCellPlace &Place, QRect &Fill)
{
    const QRect R = QRect(QPoint(F.Rect.Left, F.Rect.Top), QPoint(F.Rect.Right - 1, F.Rect.Bottom - 1)).translated(Place.Offset);
    Fill = QRect(QPoint(std::max(R.left(), 0), std::max(R.top(), 0)),
        QPoint(std::min(R.right(), Place.Image->width() - 1), std::min(R.bottom(), Place.Image->height() - 1)));
    return Fill.contains(Place.Area);
}

// Makes the pending fill F as the grid would have made it, leaving the brush as it is.
void MakeFill(const TCellTextStore::TPendingFill &F)
{
    TBrush *B = F.Canvas->Brush();
    const TBrushStyle Style = B->Style();
    const TColor Color = B->Color();
    B->SetStyle(bsSolid);
    B->SetColor(F.Color);
    F.Canvas->FillRect(F.Rect);
    B->SetColor(Color);
    B->SetStyle(Style);
}

void DrawCellText(bool Html, TObject *aParentComponent, TCanvas *c, TColor font_color, TRect &r, const QString &s,
    TAlignFlags HAlign, bool drw, bool Wrap, TZpImageList *ImageList)
{
    TCellTextStore &S = CellTextStore();
    const TCellTextStore::TPlainFill PlainFill = std::exchange(S.PlainFill, {});
    const TCellTextStore::TPendingFill PendingFill = std::exchange(S.PendingFill, {});
    const int Room = std::exchange(S.TopRoom, 0);
    TZpDPIInfo *E = GetZpCore()->GetDPIInfo(aParentComponent);
    const TCellTextProbe Key{Html, s, r.Width(), Html || Wrap, HAlign, c->Font()->Name(), c->Font()->Height(),
        c->Font()->Style().ToInt(), font_color, E ? E->GetDPIBase() : 0, E ? E->GetDPIActual() : 0, Room};
    const std::uint64_t Hash = CellTextKeyHash(Key);
    if (S.Enabled)
        S.PrefetchSlot(Hash);
    // Where the cell lies is worked out while the slot comes.
    TCellPlace Place;
    const bool Placed = S.Enabled && drw && CellPlaceOf(c, r, Place);
    TKeptCellText *Kept = S.Enabled ? S.Find(Key, Hash) : nullptr;
    // Kept pixels put back: the rectangle the text needs, and the canvas as a paint leaves it.
    const auto PixelsServed = [&](const TCellPixels &P) {
        ++S.PixelsPut;
        TRect Needed = P.Needed();
        Needed.Offset(r.Left, r.Top);
        WidenCellRect(r, Needed);
        c->SetTextAlign(TA_LEFT);
    };
    if (PendingFill.Canvas) {
        // Where the text is put back over the cell's fill, both are written in one pass; else the
        // fill is made before anything else.
        QRect Fill;
        std::uint32_t V = 0;
        OpaquePixel(PendingFill.Color, V); // a plain colour: never "none"
        if (Kept)
            for (const TCellPixels &P : Kept->Pixels)
                P.Prefetch(V);
        if (Kept && Placed && PendingFill.Canvas == c && PendingFillArea(PendingFill, Place, Fill))
            for (const TCellPixels &P : Kept->Pixels)
                if (P.ServesFill(c, Place, r.Height(), V)) {
                    P.Compose(c, Place, Fill, V);
                    ++S.Hits;
                    ++S.FillsComposed;
                    return PixelsServed(P);
                }
        MakeFill(PendingFill);
    }
    const bool FirstPaint = !Kept;
    std::unique_ptr<THTMLTextString> Fresh;
    if (Kept)
        ++S.Hits;
    else {
        ++S.Misses;
        if (S.Enabled) {
            Fresh = NewCellText(Html, S.Owner(Key.DPIBase, Key.DPIActual), nullptr, Key.Wrap, HAlign, s, c, font_color,
                Room);
            Fresh->SetRect(TRect(0, 0, r.Width(), r.Height()));
            if (CellTextOnly(*Fresh)) {
                // Painted with no mouse, and PaintCellText and this function set the canvas's
                // font and alignment afterwards.
                Fresh->KeptPaintSkipsWalk = true;
                Kept = S.Add(TCellTextKey{Key.Html, s, Key.Width, Key.Wrap, Key.Align, c->Font()->Name(),
                                 Key.FontHeight, Key.FontStyle, Key.Color, Key.DPIBase, Key.DPIActual, Key.Room},
                    Hash, std::move(Fresh));
            }
        }
    }
    if (Kept) {
        THTMLTextString &T = *Kept->Text;
        const int H = r.Height();
        // Over a plain fill a repaint puts back what the text drew there before.
        if (const TRect &F = PlainFill.Rect; Placed && PlainFill.Canvas == c && r.Left >= F.Left &&
                                              r.Top >= F.Top && r.Right <= F.Right && r.Bottom <= F.Bottom) {
            Place.FillKnown = true;
            for (int i = 0; i < PlainFill.MarkCount; ++i) {
                const TRect &M = PlainFill.Marks[i];
                Place.Marks[Place.MarkCount++] = QRect(M.Left, M.Top, M.Width(), M.Height()).translated(Place.Offset);
            }
        }
        if (Placed)
            for (const TCellPixels &P : Kept->Pixels)
                if (P.Serves(c, Place, H)) {
                    P.Put(c, Place);
                    return PixelsServed(P);
                }
        // The layout depends on the height only through the lines it shows.
        T.SetRect(TRect(0, 0, r.Width(), H));
        // Kept over one fill, or over a fill of a colour a row (the active row's fade).
        const bool Take = Placed && !FirstPaint && S.PixelBytes < TCellTextStore::cPixelBudget &&
                          (CellFillOf(Place, 0, Place.Area.width(), Place.Under) ||
                              (Place.PerRow = CellRowsFill(Place, 0, Place.Area.width(), Place.RowUnder))) &&
                          DrawsInsideOnly(T);
        if (drw) {
            const TPoint Org = c->WindowOrg();
            c->SetWindowOrg(TPoint(Org.X - r.Left, Org.Y - r.Top));
            // Pixels kept here need not be kept by the paint too.
            TryFinally([&] { PaintCellText(T, c, TPoint(-1, -1), true, FirstPaint || Take); },
                [&] { c->SetWindowOrg(Org); });
        }
        TRect Needed = T.NeededRect();
        if (Take) {
            TCellPixels &P = Kept->Pixels[Kept->NextPixels];
            Kept->NextPixels ^= 1;
            S.PixelBytes -= P.Bytes();
            P.Take(c, Place, H, Needed, T.RippleColor);
            S.PixelBytes += P.Bytes();
            S.PixelsMoved(Kept);
        }
        Needed.Offset(r.Left, r.Top);
        WidenCellRect(r, Needed);
    } else {
        Fresh = NewCellText(Html, aParentComponent, ImageList, Key.Wrap, HAlign, s, c, font_color, Room);
        Fresh->SetRect(r);
        if (drw)
            PaintCellText(*Fresh, c, TPoint(r.Left - 1, r.Top - 1), false);
        WidenCellRect(r, Fresh->NeededRect());
    }
    c->SetTextAlign(TA_LEFT);
}

} // namespace

int CellAccentRoom(TCanvas *c, int &LineHeight)
{
    // The rich text sets its lines' baselines by its measure of the font; the capitals reach as
    // high as the canvas draws them. Every cell asks, and a grid's cells mostly share one font:
    // the answers for the last font are kept, per thread, while the fonts in use stay the same.
    struct TLast
    {
        QFont Font;
        TColor Color = 0;
        int Height = 0;
        unsigned Fonts = 0;
        int Room = 0;
        int LineHeight = 0;
        bool Valid = false;
    };
    thread_local TLast Last;
    TFont *F = c->Font();
    const QFont &Q = F->ToQFont();
    const unsigned Fonts = CellFontsInUse();
    if (!Last.Valid || Last.Color != F->Color() || Last.Height != F->Height() || Last.Fonts != Fonts ||
        !(Last.Font == Q)) {
        const THxFontMeasure M = HxMeasureFont(F->Name(), F->Style(), F->Color(), F->Height());
        Last = TLast{Q, F->Color(), F->Height(), Fonts, std::max(0, HxCanvasInkAscent(F) - M.TM.tmAscent),
            F->Metrics().height(), true};
    }
    LineHeight = Last.LineHeight;
    return Last.Room;
}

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
    DrawTextShapes::SetEnabled(Value);
    if (!Value) {
        CellTextStore().Clear();
        FittedStore().Texts.clear();
        ClearLineStore();
    }
}

bool CellTextCache::Enabled()
{
    return CellTextStore().Enabled;
}

void CellTextCache::Clear()
{
    CellTextStore().Clear();
    CellTextStore().PlainFill = {};
    CellTextStore().Hits = 0;
    CellTextStore().Misses = 0;
    CellTextStore().PixelsPut = 0;
    CellTextStore().FillsComposed = 0;
    CellTextStore().PendingFill = {};
    FittedStore() = TFittedStore{};
    ClearLineStore();
    LineStore().Hits = 0;
}

QString CellTextCache::FittedText(TCanvas *c, const QString &Text, int Width)
{
    if (!CellTextStore().Enabled)
        return FitText(c, Text, Width);
    const TFont *F = c->Font();
    TFittedKey Key{Text, Width, TFontKey::Of(F)};
    TFittedStore &S = FittedStore();
    if (const auto It = S.Texts.find(Key); It != S.Texts.end()) {
        ++S.Hits;
        return It->second;
    }
    ++S.Misses;
    QString Fitted = FitText(c, Text, Width);
    if (S.Texts.size() >= std::size_t(cFittedCapacity))
        S.Texts.clear();
    S.Texts.emplace(std::move(Key), Fitted);
    return Fitted;
}

int CellTextCache::FittedHits()
{
    return FittedStore().Hits;
}

int CellTextCache::FittedMisses()
{
    return FittedStore().Misses;
}

int CellTextCache::Hits()
{
    return CellTextStore().Hits;
}

int CellTextCache::Misses()
{
    return CellTextStore().Misses;
}

int CellTextCache::PixelsPut()
{
    return CellTextStore().PixelsPut;
}

void CellTextCache::SetTopRoom(int Room)
{
    CellTextStore().TopRoom = std::max(0, Room);
}

void CellTextCache::SetPendingFill(TCanvas *c, const TRect &R, TColor Color)
{
    FlushFill();
    CellTextStore().PendingFill = {c, R, Color};
}

void CellTextCache::FlushFill()
{
    // Mostly there is none: the cell's text took it.
    TCellTextStore &S = CellTextStore();
    if (!S.PendingFill.Canvas)
        return;
    const TCellTextStore::TPendingFill F = std::exchange(S.PendingFill, {});
    MakeFill(F);
}

void CellTextCache::SetPlainFill(TCanvas *c, const TRect &R, const TRect *Marks, int MarkCount)
{
    TCellTextStore::TPlainFill &F = CellTextStore().PlainFill;
    F = {};
    // More marks than kept: nothing is relied on.
    if (MarkCount < 0 || MarkCount > 2)
        return;
    F.Canvas = c;
    F.Rect = R;
    for (int i = 0; i < MarkCount; ++i)
        F.Marks[i] = Marks[i];
    F.MarkCount = MarkCount;
}

int CellTextCache::DrawLine(TCanvas *c, const QString &Text, TRect &R, unsigned Format)
{
    TLineStore &S = LineStore();
    // Only what is sure to draw inside R alone, the same wherever R is: one line, clipped, on a
    // clear background, on the canvas's own plain image.
    const bool Keeps = CellTextStore().Enabled && c && (Format & DT_SINGLELINE) &&
                       !(Format & (DT_NOCLIP | DT_CALCRECT | DT_MODIFYSTRING | DT_EXPANDTABS)) &&
                       c->BkMode() == TRANSPARENT && R.Height() <= cCellRowsMax;
    TCellPlace Place;
    if (!Keeps || !CellPlaceOf(c, R, Place))
        return DrawText(c, Text, -1, R, Format);
    const TFont *F = c->Font();
    const TLineKey Key{Text, Format, R.Width(), R.Height(), TFontKey::Of(F), F->Orientation(), c->TextColor(),
        int(c->Painter()->layoutDirection())};
    const auto It = S.Lines.find(Key);
    if (It != S.Lines.end())
        for (const TCellPixels &P : It->second.Pixels)
            if (P.Serves(c, Place, R.Height())) {
                P.PutPixels(Place);
                ++S.Hits;
                // What DrawText answers depends on the key alone; it was kept with the pixels.
                return P.Needed().Bottom;
            }
    // Kept over one fill, or a fill of a colour a row (a fade).
    const bool Take = S.PixelBytes < TCellTextStore::cPixelBudget &&
                      (CellFill(Place, 0, Place.Area.width(), Place.Under) ||
                          (Place.PerRow = CellRowsFill(Place, 0, Place.Area.width(), Place.RowUnder)));
    const int Drawn = DrawText(c, Text, -1, R, Format);
    if (Take) {
        if (S.Lines.size() >= std::size_t(cLineCapacity) && It == S.Lines.end())
            ClearLineStore();
        TKeptLine &L = S.Lines[Key];
        TCellPixels &P = L.Pixels[L.NextPixels];
        L.NextPixels ^= 1;
        S.PixelBytes -= P.Bytes();
        // The kept answer rides in the needed rectangle.
        P.Take(c, Place, R.Height(), TRect(0, 0, 0, Drawn), clBlack);
        S.PixelBytes += P.Bytes();
    }
    return Drawn;
}

int CellTextCache::FillsComposed()
{
    return CellTextStore().FillsComposed;
}

void CellTextCache::SetPlainPutBack(bool Value)
{
    PutPlainOnly() = Value;
}

int CellTextCache::LinesPut()
{
    return LineStore().Hits;
}

unsigned CellTextCache::FontsGeneration()
{
    return CellFontsInUse();
}

void CellTextCache::SetBypassed(bool Value)
{
    // The store's own switch, without the clearing that turning the cache off does; the owner of
    // the bypass turns it back on.
    static bool WasEnabled = true;
    TCellTextStore &S = CellTextStore();
    if (Value) {
        WasEnabled = S.Enabled;
        S.Enabled = false;
    } else
        S.Enabled = WasEnabled;
}

CellTextCache::TCounters CellTextCache::Counters()
{
    const TCellTextStore &S = CellTextStore();
    return TCounters{S.Hits, S.Misses, S.PixelsPut, S.FillsComposed, FittedStore().Hits, FittedStore().Misses,
        LineStore().Hits};
}

void CellTextCache::SetCounters(const TCounters &C)
{
    TCellTextStore &S = CellTextStore();
    S.Hits = C.Hits;
    S.Misses = C.Misses;
    S.PixelsPut = C.PixelsPut;
    S.FillsComposed = C.FillsComposed;
    FittedStore().Hits = C.FittedHits;
    FittedStore().Misses = C.FittedMisses;
    LineStore().Hits = C.LinesPut;
}
