// Data rows a repaint leaves as they are. Every paint paints the whole grid into the back buffer
// kept between paints; a cursor move, a focus change, a hover or a refresh of the same rows
// changes one or two rows of the screen, or none. A row band is left as the buffer holds it when
// the key of everything its painting reads (the row's cell texts and states, the columns and the
// grid's colours, options, geometry, font and pictures) is the one it was painted with there.
//
// Only grids whose rows paint from those inputs alone take part: no drawing or colour events, no
// merged columns, no editor links in columns, and cell kinds whose pixels follow from their text.
// The title rows are left the same way when their key is the one they were painted with and
// nothing drew in their band before them in this paint.
//
// With ZP_GRID_CHECK_ROWS set (the tests set it), every paint that left rows or titles as they
// were is repeated with everything painted and no kept texts, and a difference ends the program.
#include "package/grid/CustomCoolDBGridImp.h"

#include "package/dataset/ZpDataset.h"
#include "package/dataset/ZpDatasetFieldTypes.h"
#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolGridDataLink.h"
#include "package/grid/CoolTitle.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Streams.h"

#include <QtGlobal>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <exception>
#include <typeinfo>
#include <utility>

namespace {

bool RowReuseOn = true;
int RowsReusedCount = 0;
int TitlesReusedCount = 0;

bool CheckRows()
{
    static const bool Check = qEnvironmentVariableIntValue("ZP_GRID_CHECK_ROWS") != 0;
    return Check;
}

// Key building: fixed-size values and strings with their length, so that no two different
// sequences of values make the same bytes.
template <class TWriter> void Put(TWriter &K, std::int64_t V)
{
    K.Int(V);
}

template <class TWriter> void Put(TWriter &K, const QString &S)
{
    K.Text(S);
}

// The resolution, the canvas font and the picture strip an area is painted with.
template <class TWriter> void PutLook(TWriter &K, TZpDPIInfo *DPI, const TFont *F, TZpImageList *Il)
{
    Put(K, DPI ? DPI->GetDPIBase() : 0);
    Put(K, DPI ? DPI->GetDPIActual() : 0);
    Put(K, F->Name());
    for (std::int64_t V : {std::int64_t(F->Height()), std::int64_t(F->PixelsPerInch()), std::int64_t(F->Style().ToInt()),
             std::int64_t(F->Pitch()), std::int64_t(F->Quality()), std::int64_t(F->Color())})
        Put(K, V);
    Put(K, std::int64_t(reinterpret_cast<std::intptr_t>(Il)));
    if (Il)
        for (std::int64_t V : {std::int64_t(Il->Strip().Image().cacheKey()), std::int64_t(Il->Count()),
                 std::int64_t(Il->Width()), std::int64_t(Il->Height())})
            Put(K, V);
}

// A row's key as it is built, in the same bytes as Put writes, into a buffer kept from row to row
// whose bytes are not cleared first: a value costs a copy of its bytes, not an append's checks.
template <class TBuf> class TKeyWriter
{
public:
    explicit TKeyWriter(TBuf &K) : B(K)
    {
        if (!B.Data)
            Grow(512);
        P = B.Data.get();
        End = P + B.Capacity;
    }
    ~TKeyWriter() { B.Size = std::size_t(P - B.Data.get()); }
    TKeyWriter(const TKeyWriter &) = delete;
    TKeyWriter &operator=(const TKeyWriter &) = delete;

    void Int(std::int64_t V)
    {
        Room(sizeof V);
        Put(V);
    }
    void Bytes(const char *Data, std::size_t N)
    {
        Room(N);
        Put(Data, N);
    }
    void Text(const QString &T)
    {
        Int(T.size());
        Bytes(reinterpret_cast<const char *>(T.constData()), std::size_t(T.size()) * sizeof(QChar));
    }
    // Room for N bytes, which the Put calls then write without asking.
    void Room(std::size_t N)
    {
        if (std::size_t(End - P) < N)
            Grow(N);
    }
    void Put(std::int64_t V)
    {
        std::memcpy(P, &V, sizeof V);
        P += sizeof V;
    }
    void Put(const char *Data, std::size_t N)
    {
        if (N == 8)
            std::memcpy(P, Data, 8);
        else if (N == 4)
            std::memcpy(P, Data, 4);
        else if (N)
            std::memcpy(P, Data, N);
        P += N;
    }

private:
    Q_DECL_COLD_FUNCTION void Grow(std::size_t N)
    {
        const std::size_t At = B.Data ? std::size_t(P - B.Data.get()) : 0;
        const std::size_t Cap = std::max(2 * B.Capacity, At + N + 512);
        std::unique_ptr<char[]> D(new char[Cap]);
        if (At)
            std::memcpy(D.get(), B.Data.get(), At);
        B.Data = std::move(D);
        B.Capacity = Cap;
        P = B.Data.get() + At;
        End = B.Data.get() + Cap;
    }
    TBuf &B;
    char *P = nullptr;
    char *End = nullptr;
};

// Whether the field's text is its number's (an integer, or a float in the format settings' form):
// where the dataset keeps the number's bytes, they then stand for the text in a row's key, and
// reading them costs far less than writing the number out.
bool NumberField(TZpField *F)
{
    const std::type_info &T = typeid(*F);
    return T == typeid(TZpIntegerField) || T == typeid(TZpLargeintField) || T == typeid(TZpFloatField);
}

// The number's bytes of the current record, or false when the dataset keeps none.
template <class TWriter> bool NumberBytes(TZpField *F, TWriter &K)
{
    const char *Data = nullptr;
    int Size = 0;
    bool Present = false;
    if (!F->DataSet()->PeekFieldData(F, Data, Size, Present))
        return false;
    const std::size_t N = Present ? std::size_t(std::max(Size, 0)) : 0;
    K.Room(8 + N);
    K.Put(Present ? Size : -1);
    K.Put(Data, N);
    return true;
}

// The text a column without a format shows of a wide-string field (what the field appends of the
// record's value: its characters up to the first zero, within the field's size and a
// terminator), put as the column's text is put, read straight where the dataset keeps it. False
// when the field would read it another way (then the text itself is read).
template <class TWriter> bool WideText(TZpField *F, int FieldSize, int IOChars, TWriter &K)
{
    const char *Data = nullptr;
    int Size = 0;
    bool Present = false;
    if (!F->DataSet()->PeekFieldData(F, Data, Size, Present))
        return false;
    const qsizetype Limit = std::min<qsizetype>(Size / 2, qsizetype(FieldSize) + 1);
    if (IOChars < Limit)
        return false;
    qsizetype N = 0;
    if (Present)
        while (N < Limit && ReadLE<std::uint16_t>(Data + 2 * N) != 0)
            ++N;
    if constexpr (std::endian::native == std::endian::little) {
        K.Room(16 + std::size_t(N) * 2);
        K.Put(1); // the column's answer that it has the text
        K.Put(N);
        K.Put(Data, std::size_t(N) * 2);
    } else {
        K.Int(1);
        K.Int(N);
        for (qsizetype i = 0; i < N; ++i) {
            const char16_t C = ReadLE<std::uint16_t>(Data + 2 * i);
            K.Bytes(reinterpret_cast<const char *>(&C), sizeof C);
        }
    }
    return true;
}

// Cell kinds whose pixels follow from the cell's text and state alone and stay inside the cell
// (catalogs, pictures and blobs read more than that; rich text may draw beyond its cell).
bool ReusableKind(TColumnDataType T)
{
    return T == cdtStandart || T == cdtLink || T == cdtCheckBox || T == cdtRecNo;
}

} // namespace

void TCustomCoolDBGridImp::SetRowReuse(bool Value)
{
    RowReuseOn = Value;
}

bool TCustomCoolDBGridImp::RowReuse()
{
    return RowReuseOn;
}

int TCustomCoolDBGridImp::RowsReused()
{
    return RowsReusedCount;
}

int TCustomCoolDBGridImp::TitlesReused()
{
    return TitlesReusedCount;
}

void TCustomCoolDBGridImp::ForgetRows()
{
    FRowMemos.clear();
    FRowEnv.clear();
    FTitleMemo.clear();
}

bool TCustomCoolDBGridImp::RowReuseBegin(TCanvas *BCanvas)
{
    if (!RowReuseOn || FRowReuseOff || !RowsReusable() || OnDrawDataCell || OnCanEditCell ||
        FColorLineStyle != clsDefault || !FDefaultDrawing || !FGroupItems.empty()) {
        ForgetRows();
        return false;
    }
    if (!RowEnvKey(BCanvas))
        return false;
    if (FRowEnv != FRowKeyBuf.View()) {
        FRowMemos.clear();
        FRowEnv.assign(FRowKeyBuf.View());
    }
    return true;
}

bool TCustomCoolDBGridImp::RowEnvKey(TCanvas *BCanvas)
{
    TKeyWriter<TRowKeyBuf> E(FRowKeyBuf);
    for (std::int64_t V : {std::int64_t(ClientWidth()), std::int64_t(ClientHeight()), std::int64_t(FVisibleRect.Left),
             std::int64_t(FVisibleRect.Top), std::int64_t(FVisibleRect.Right), std::int64_t(FVisibleRect.Bottom),
             std::int64_t(FBandData.DataPosX), std::int64_t(FBandData.RBandPosX), std::int64_t(FBandData.MaxPosX),
             std::int64_t(FBandData.FirstVisCol), std::int64_t(FBandData.LLastVisBand),
             std::int64_t(FBandData.RFirstVisBand), std::int64_t(getHScrollPos()), std::int64_t(FIndicatorWidth),
             std::int64_t(FFixedBorderStyle), std::int64_t(FOptions.ToInt()), std::int64_t(FOptions2.ToInt()),
             std::int64_t(FBandLineColor), std::int64_t(FColorLineEven), std::int64_t(FColorLineOdd),
             std::int64_t(FColorLineE), std::int64_t(FColorLineFS), std::int64_t(FColorLineRO),
             std::int64_t(FColorLineSRO), std::int64_t(FColorLineS), std::int64_t(FColorLineMS),
             std::int64_t(FFilterEdit != nullptr), std::int64_t(FSelection.SelectRowIdx),
             std::int64_t(FSelection.SelectRowIdx2), std::int64_t(FSelection.SelectColIdx),
             std::int64_t(FSelection.SelectColIdx2), std::int64_t(CellTextCache::FontsGeneration()),
             std::int64_t(FBottomSpace), std::int64_t(FFooterHeight), std::int64_t(FScrollBarSize),
             std::int64_t(FStatusBarWidth), std::int64_t(FSettingsBarVisible)})
        Put(E, V);
    // Numbers in a row's key stand for their text in these settings.
    Put(E, QString(FormatSettings.DecimalSeparator));
    // The resolution and the core font the rows are painted in (set on the canvas before this),
    // and the pictures of the marks, check boxes and indicator.
    TZpImageList *Il = ImageList16();
    PutLook(E, GetDPIInfo(), BCanvas->Font(), Il);
    // A row lower than a line of text or a picture has them drawn beyond it.
    FRowReuseMinHeight = std::max(Il ? Il->Height() : 0, BCanvas->TextHeight(QStringLiteral("Áj")));
    const int N = ColCount();
    Put(E, N);
    FRowKeyColumns.clear();
    for (int i = 0; i < N; ++i) {
        TCoolColumn *C = Col(i);
        if (!C) {
            Put(E, -1);
            continue;
        }
        if (C->OnGetCellInfo || C->OnDrawDataCell || C->OnGetFontColor || C->OnGetCellColor() || C->DataLink() ||
            C->RowMerge() || (C->Visible() && !ReusableKind(C->ColumnDataType()))) {
            ForgetRows();
            return false;
        }
        for (std::int64_t V : {std::int64_t(C->Visible()), std::int64_t(C->Width()), std::int64_t(C->UniqueID()),
                 std::int64_t(C->ParentColumnUID()), std::int64_t(C->ColumnDataType()), std::int64_t(C->Align()),
                 std::int64_t(C->ImportantData()), std::int64_t(C->ImportantTitleRow()), std::int64_t(C->ReadOnly()),
                 std::int64_t(C->ColorLine1()), std::int64_t(C->ColorLine2()), std::int64_t(C->HighLightColor()),
                 std::int64_t(C->DefaultDrawing()), std::int64_t(C->XHeight()), std::int64_t(C->FieldName().isEmpty()),
                 std::int64_t(C->HintField() != nullptr), std::int64_t(C->Check_ErrorValueType())})
            Put(E, V);
        if (C->ColumnDataType() == cdtCheckBox) {
            Put(E, C->Check_ValueChecked());
            Put(E, C->Check_ValueUnChecked());
        }
        if (C->Visible()) {
            // How the column's part of a row's key is read, once for the paint. The field's
            // kind is here too: the same bytes are another text in a field of another kind.
            const TRowKeyColumn &K = FRowKeyColumns.emplace_back(RowKeyColumn(C, i));
            Put(E, std::int64_t(K.Read));
            Put(E, K.F ? std::int64_t(K.F->DataType()) : -1);
        }
    }
    return true;
}

TCustomCoolDBGridImp::TRowKeyColumn TCustomCoolDBGridImp::RowKeyColumn(TCoolColumn *C, int Index)
{
    TRowKeyColumn K;
    K.C = C;
    K.Index = Index;
    const TColumnDataType T = C->ColumnDataType();
    if (T == cdtRecNo || C->FieldName().isEmpty())
        return K;
    K.F = C->Field();
    K.Hint = C->HintField();
    if (!K.F)
        K.Read = TRowKeyRead::NoField;
    else if (!K.F->DataSet())
        K.Read = TRowKeyRead::Unbound;
    else if (T == cdtCheckBox)
        K.Read = TRowKeyRead::CheckBox;
    else if (C->DisplayFormat().isEmpty() && K.F->DataType() != ftDateTime && NumberField(K.F))
        K.Read = TRowKeyRead::Number;
    else if (C->DisplayFormat().isEmpty() && typeid(*K.F) == typeid(TZpWideStringField)) {
        // The column shows the field's own text.
        K.Read = TRowKeyRead::WideText;
        K.FieldSize = K.F->Size();
        K.IOChars = K.F->IOSize() / 2 - 1;
    } else
        K.Read = TRowKeyRead::Text;
    return K;
}

void TCustomCoolDBGridImp::RowReuseKey(int j)
{
    TKeyWriter<TRowKeyBuf> W(FRowKeyBuf);
    TZpDataSet *DS = FDataLink->DataSet();
    const bool Active = IsActiveRow();
    W.Room(10 * 8);
    W.Put(DS ? DS->RecNo() : -1);
    W.Put(Active);
    W.Put(RowIsBookmarked());
    W.Put(FHiLiCell.Y == j ? FHiLiCell.X : -1);
    W.Put(GetRowType(j));
    if (Active) {
        // Only the active row shows the focus, the current column, the edit state and the
        // multi-selection's indicator.
        W.Put(FSelectedColumn);
        W.Put(HasFocus());
        W.Put(DS ? DS->State() : dsInactive);
        W.Put(DS && DS->Modified());
        W.Put(GetDataBookmarksCount() > 0);
    }
    const bool Multi = FOptions.Contains(cgoMultiSelect);
    for (const TRowKeyColumn &K : FRowKeyColumns) {
        W.Room(2 * 8);
        if (Multi)
            W.Put(BookmarkColSelected(K.Index));
        TZpField *F = K.F;
        switch (K.Read) {
        case TRowKeyRead::None: continue;
        case TRowKeyRead::NoField: W.Put(0); break;
        case TRowKeyRead::Unbound: W.Put(1); break;
        case TRowKeyRead::CheckBox:
            W.Put(2);
            W.Text(F->AsString());
            break;
        case TRowKeyRead::Number:
        case TRowKeyRead::WideText:
        case TRowKeyRead::Text:
            W.Put(2);
            // A number the column shows as the field's own text is keyed by its bytes.
            if (K.Read == TRowKeyRead::Number && NumberBytes(F, W))
                break;
            if (K.Read == TRowKeyRead::WideText && WideText(F, K.FieldSize, K.IOChars, W))
                break;
            W.Int(K.C->GetFieldAsStringInPlace(F, FCellText));
            W.Text(FCellText);
            break;
        }
        if (TZpField *HF = K.Hint)
            W.Int(!HF->IsNull() && !HF->AsString().isEmpty());
    }
}

int TCustomCoolDBGridImp::DrawDataRowReusing(TCanvas *BCanvas, int j, int y, int h, bool Reusable,
    std::vector<TRowMemo> &Next)
{
    // Not a row cut by the titles: their bottom line shows what the row drew there, over the white
    // line each paint begins with. A row cut by the bottom of the data area keeps what it drew
    // below it, where the footer and the bottom space (the environment's geometry) draw alike at
    // every paint.
    if (Reusable && (y < FVisibleRect.Top || y >= FVisibleRect.Bottom || h < FRowReuseMinHeight))
        Reusable = false;
    if (Reusable) {
        // A value that cannot be read is the cell's own failure, which its paint shows.
        try {
            RowReuseKey(j);
        } catch (const std::exception &) {
            Reusable = false;
        }
    }
    if (Reusable) {
        if (size_t(j) < FRowMemos.size()) {
            TRowMemo &M = FRowMemos[size_t(j)];
            if (M.H == h && M.Y == y && M.Key == FRowKeyBuf.View()) {
                // The cell states that painting would record again.
                if (size_t(j) < FCellState.size())
                    for (size_t c = 0; c < FCellState[size_t(j)].size() && c < M.Cells.size(); ++c)
                        FCellState[size_t(j)][c] = M.Cells[c];
                ++FRowsReusedNow;
                ++RowsReusedCount;
                if (Next.size() <= size_t(j))
                    Next.resize(size_t(j) + 1);
                Next[size_t(j)] = std::move(M);
                return y + h;
            }
        }
    }
    TPoint Pos(FBandData.DataPosX - getHScrollPos(), y);
    // A row under the titles, or one whose first line is the titles' edge line, draws in their band.
    if (y <= FTitleHeight)
        FTitleBandTouched = true;
    DrawDataRowF(BCanvas, Pos);
    if (!Reusable || Pos.Y != y + h)
        return Pos.Y;
    if (Next.size() <= size_t(j))
        Next.resize(size_t(j) + 1);
    TRowMemo &M = Next[size_t(j)];
    M.Y = y;
    M.H = h;
    M.Key = FRowKeyBuf.View();
    M.Cells = size_t(j) < FCellState.size() ? FCellState[size_t(j)] : std::vector<TCellState>();
    return Pos.Y;
}

bool TCustomCoolDBGridImp::TitleReuseKey(TCanvas *BCanvas)
{
    TKeyWriter<TRowKeyBuf> K(FRowKeyBuf);
    const int N = ColCount();
    // Bands draw their edge lines down the titles' bottom line, which every paint first fills.
    if (!RowReuseOn || FRowReuseOff || !RowsReusable() || FBandData.LLastVisBand >= 0 || FBandData.RFirstVisBand < N)
        return false;
    for (std::int64_t V : {std::int64_t(ClientWidth()), std::int64_t(FVisibleRect.Left), std::int64_t(FVisibleRect.Right),
             std::int64_t(FBandData.DataPosX), std::int64_t(FBandData.RBandPosX), std::int64_t(FBandData.MaxPosX),
             std::int64_t(getHScrollPos()), std::int64_t(FTitleHeight), std::int64_t(FTitleRowHeight),
             std::int64_t(FFixedBorderStyle), std::int64_t(FTitleDown.DownIdx), std::int64_t(FBandLineColor),
             std::int64_t(CellTextCache::FontsGeneration())})
        Put(K, V);
    // The core font the titles are written in (their style and colour are the columns').
    TZpDPIInfo *DPI = GetDPIInfo();
    if (DPI)
        DPI->SetFontToCoreFont(BCanvas->Font());
    PutLook(K, DPI, BCanvas->Font(), ImageList16());
    Put(K, N);
    for (int i = 0; i < N; ++i) {
        TCoolColumn *C = Col(i);
        if (!C) {
            Put(K, -1);
            continue;
        }
        const TCoolTitle *T = C->Title();
        for (std::int64_t V : {std::int64_t(C->Visible()), std::int64_t(C->Width()), std::int64_t(C->UniqueID()),
                 std::int64_t(C->ParentColumnUID()), std::int64_t(C->TitleVisible()), std::int64_t(C->Expandable()),
                 std::int64_t(C->ImportantTitle()), std::int64_t(C->SortType()), std::int64_t(C->SortPriority()),
                 std::int64_t(C->EnableSort()), std::int64_t(T->Color()), std::int64_t(T->FontColor()),
                 std::int64_t(T->Align()), std::int64_t(T->ImageIndex()), std::int64_t(T->ImageAlign())})
            Put(K, V);
        Put(K, T->Caption());
    }
    return true;
}

void TCustomCoolDBGridImp::DrawTitleRowReusing(TCanvas *BCanvas)
{
    if (!TitleReuseKey(BCanvas)) {
        FTitleMemo.clear();
        DrawTitleRow(BCanvas);
        return;
    }
    if (!FTitleBandTouched && !FTitleMemo.empty() && FTitleMemo == FRowKeyBuf.View()) {
        FTitleReusedNow = true;
        ++TitlesReusedCount;
        // The brush as the title rows leave it.
        BCanvas->Brush()->SetStyle(bsSolid);
        return;
    }
    DrawTitleRow(BCanvas);
    FTitleMemo.assign(FRowKeyBuf.View());
}

QImage TCustomCoolDBGridImp::RowCheckStart() const
{
    return CheckRows() && !FRowReuseOff ? FBuffer.copy() : QImage();
}

void TCustomCoolDBGridImp::CheckReusedRows(const QImage &Before)
{
    if (Before.isNull() || (FRowsReusedNow == 0 && !FTitleReusedNow))
        return;
    // The same paint again over the same start, every row painted, every text laid out afresh;
    // nothing it does may count or stay.
    const QImage Reused = FBuffer;
    const std::vector<std::vector<TCellState>> States = FCellState;
    const std::vector<TRowMemo> Memos = FRowMemos;
    const std::string Env = FRowEnv;
    const std::string Titles = FTitleMemo;
    const CellTextCache::TCounters Counters = CellTextCache::Counters();
    FBuffer = Before;
    FBuffer.detach();
    FRowReuseOff = true;
    CellTextCache::SetBypassed(true);
    TryFinally([&] { PaintNow(); },
        [&] {
            CellTextCache::SetBypassed(false);
            CellTextCache::SetCounters(Counters);
            FRowReuseOff = false;
        });
    const QImage Painted = std::exchange(FBuffer, Reused);
    FCellState = States;
    FRowMemos = Memos;
    FRowEnv = Env;
    FTitleMemo = Titles;
    if (Painted == Reused)
        return;
    int Y = 0;
    while (Y < Painted.height() &&
           std::memcmp(Painted.constScanLine(Y), Reused.constScanLine(Y), std::size_t(Painted.bytesPerLine())) == 0)
        ++Y;
    qFatal("%s: the rows or titles left as they were differ from their paint (first at line %d)", qPrintable(ClassName()),
        Y);
}
