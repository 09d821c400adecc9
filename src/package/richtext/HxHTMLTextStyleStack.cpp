/*
 * Keeps a stack of open rich-text tags and works out the text style they add up to. TStyleStack
 * puts an item on a TStringObjectList for a recognised start tag and takes one off at its end tag;
 * UpdateStyle then lets the items change one TStyleInfoRec in turn, from the initial state
 * upwards. Each item caches the record as it stood after its own change, and the list remembers
 * the lowest position touched since the last update, so that only the items from there on are
 * computed again. The list's current position is shared by almost all these operations, and nearly
 * every search or walk moves it. Colour, hex and bullet lookups for tag attributes and list marks
 * stand at the end.
 */
#include "package/richtext/HxHTMLTextStyleStack.h"

#include "platform/SysUtils.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

// One node of the doubly linked list. The list owns the node and its Obj, and DisposePending
// deletes both together.
struct TStringObjectListItem
{
    TStringObjectListItem *FPrev = nullptr;
    TStringObjectListItem *FNext = nullptr;
    // Grows from the first node to the last, so comparing two values tells which node is lower in
    // the stack without walking. Deletions leave gaps, which do no harm to the order.
    int64_t FPosIndex = 0;
    // The tag name that MakeEndOfTag searches for; empty for the initial state.
    QString Name;
    TStyleStackItem *Obj = nullptr;
};

namespace {

// Numbering starts at the lowest value to have the whole 64-bit range ahead of it. cHighPos as the
// saved minimum means that nothing is saved, since any ordinary position compares lower.
constexpr int64_t cLowPos = std::numeric_limits<int64_t>::min();
constexpr int64_t cHighPos = std::numeric_limits<int64_t>::max();

// Halves to even, as the rest of the system rounds.
int HxRound(double v) { return int(std::nearbyint(v)); }

// Font height factors of the sizes 1 to 7, relative to the base height; size 3 is the base itself.
// They must stay in ascending order, as FontSizeLevel takes the first one that fits.
const double cFontSizeFactors[7] = {0.625, 0.8125, 1.0, 1.125, 1.5, 2.0, 3.0};

// Factor scales the base font height, Margin is what the heading hands to BlockMargins. H1 is
// entry 0 and H6 entry 5.
struct THeading
{
    double Factor;
    double Margin;
};
const THeading cHeadings[6] = {
    {2.0, 0.692474}, {1.5, 0.866665}, {1.125, 1.101959}, {1.0, 1.329169}, {0.8125, 2.012118}, {0.625, 2.777778},
};

// Turns a height ratio back into a size from 1 to 7: the smallest size whose factor is not below
// the ratio. 1.0 gives 3, 1.2 gives 5 (factor 1.5), and anything above 2.0 gives 7.
int FontSizeLevel(double Ratio)
{
    for (int i = 0; i < 6; ++i)
        if (Ratio <= cFontSizeFactors[i])
            return i + 1;
    return 7;
}

} // namespace

// Levels out of range are held at the ends: 0 gives 0.625 and 9 gives 3.0.
double HxFontSizeFactor(int Level) { return cFontSizeFactors[std::clamp(Level, 1, 7) - 1]; }

// ---------------------------------------------------------------------------------------------
// TStringObjectList

TStringObjectList::TStringObjectList() : FPosIndex(cLowPos), FMinPosIndex(cHighPos) {}

// Clear leaves the node it removed last waiting in FToDelete, so the second DisposePending is
// needed to free it.
TStringObjectList::~TStringObjectList()
{
    DisposePending();
    Clear();
    DisposePending();
}

// Frees the node that DeleteAkt unlinked earlier. If the current position still stands on that
// node it is dropped first, as it would otherwise point to freed memory.
void TStringObjectList::DisposePending()
{
    if (!FToDelete)
        return;
    if (FAkt == FToDelete)
        FAkt = nullptr;
    delete FToDelete->Obj;
    delete FToDelete;
    FToDelete = nullptr;
}

// Removes from the top down, the initial state included. The last node removed is freed only by
// the next DisposePending.
void TStringObjectList::Clear()
{
    while (GotoLast())
        DeleteAkt();
}

// Appends at the top and takes ownership of Obj. The current position stays where it is, unless
// there was none.
void TStringObjectList::AddObject(const QString &Name, TStyleStackItem *Obj)
{
    auto *r = new TStringObjectListItem;
    r->Name = Name;
    r->Obj = Obj;
    r->FPosIndex = FPosIndex++;
    r->FPrev = FLast;
    if (FLast)
        FLast->FNext = r;
    else
        FFirst = r;
    FLast = r;
    // The item must know its node before MakeTempInvalid can save its position, so an item is
    // invalidated only after it has been added.
    Obj->FListHolder = r;
    if (!FAkt)
        FAkt = FFirst;
}

bool TStringObjectList::GotoFirst()
{
    if (!FFirst)
        return false;
    FAkt = FFirst;
    return true;
}

bool TStringObjectList::GotoLast()
{
    if (!FLast)
        return false;
    FAkt = FLast;
    return true;
}

// At the end of the list this returns false and leaves the current position unchanged, which is
// what ends the do-while walks on the last node they handled. GotoNext does the same in the other
// direction.
bool TStringObjectList::GotoPrev()
{
    if (!FAkt || !FAkt->FPrev)
        return false;
    FAkt = FAkt->FPrev;
    return true;
}

bool TStringObjectList::GotoNext()
{
    if (!FAkt || !FAkt->FNext)
        return false;
    FAkt = FAkt->FNext;
    return true;
}

bool TStringObjectList::PrevIsFirst() const { return FAkt && FAkt->FPrev && FAkt->FPrev == FFirst; }
bool TStringObjectList::NextIsLast() const { return FAkt && FAkt->FNext && FAkt->FNext == FLast; }
bool TStringObjectList::AktIsFirst() const { return FAkt && FAkt == FFirst; }
bool TStringObjectList::AktIsLast() const { return FAkt && FAkt == FLast; }

// With at most one node left the numbering can start afresh without disturbing any order. A saved
// minimum can then only be that one node, so its index is set to match.
void TStringObjectList::RenumberSingle()
{
    if (FFirst) {
        FFirst->FPosIndex = cLowPos;
        FPosIndex = cLowPos + 1;
    } else {
        FPosIndex = cLowPos;
    }
    FMinPosIndex = FMinPos ? cLowPos : cHighPos;
}

// Unlinks the current node but frees it only at the next deletion, so a caller can still step from
// it to a neighbour. At most one node waits this way. A second call without moving in between
// finds no current node after DisposePending and removes nothing.
void TStringObjectList::DeleteAkt()
{
    DisposePending();
    if (!FAkt)
        return;
    TStringObjectListItem *r = FAkt;
    // The saved minimum must not stay on a node that leaves the list. The node after it is the
    // next one whose cached style depended on the removed one; if there is none, nothing remains
    // saved.
    if (r == FMinPos) {
        FMinPos = r->FNext;
        FMinPosIndex = FMinPos ? FMinPos->FPosIndex : cHighPos;
    }
    if (r->FPrev)
        r->FPrev->FNext = r->FNext;
    else
        FFirst = r->FNext;
    if (r->FNext)
        r->FNext->FPrev = r->FPrev;
    else
        FLast = r->FPrev;
    // r keeps its links so that GotoNext/GotoPrev still lead to its former neighbours.
    FToDelete = r;
    if (FFirst == FLast)
        RenumberSingle();
}

void TStringObjectList::AktSaveMinimalPosition() { XSaveMinimalPosition(FAkt); }

// Only ever lowers the saved position: with the third item saved, saving the second replaces it,
// and saving the fourth changes nothing.
void TStringObjectList::XSaveMinimalPosition(TStringObjectListItem *NewPos)
{
    if (NewPos && NewPos->FPosIndex < FMinPosIndex) {
        FMinPos = NewPos;
        FMinPosIndex = NewPos->FPosIndex;
    }
}

bool TStringObjectList::GotoSavedMinimalPosition()
{
    if (!FMinPos)
        return false;
    FAkt = FMinPos;
    return true;
}

void TStringObjectList::ResetSavedMinimalPosition()
{
    FMinPos = nullptr;
    FMinPosIndex = cHighPos;
}

QString TStringObjectList::GetAktName() const { return FAkt ? FAkt->Name : QString(); }
TStyleStackItem *TStringObjectList::GetAktObj() const { return FAkt ? FAkt->Obj : nullptr; }

// Counts by walking the list; a node waiting to be freed is no longer linked and is not counted.
int TStringObjectList::Count() const
{
    int n = 0;
    for (auto *r = FFirst; r; r = r->FNext)
        ++n;
    return n;
}

// ---------------------------------------------------------------------------------------------
// Items

bool TStyleStackItem::TopMarginWasUsed(bool)
{
    FTopMarginWasUsed = true;
    return false;
}

bool TStyleStackItem::GoToNextItemNumber() { return false; }

// Marks the cached record as stale and makes the next UpdateStyle start no higher than this item,
// because the records above it were built on this one.
void TStyleStackItem::MakeTempInvalid()
{
    FOwner->ObjList().XSaveMinimalPosition(FListHolder);
    FTempIsOK = false;
}

void TStyleStackItem::SetLastMarginBottomIdx(int NewValue)
{
    FLastMarginBottomIdx = NewValue;
    MakeTempInvalid();
}

void TStyleStackItem::BlockMargins(TStyleInfoRec &Rec, double m)
{
    if (!FTopMarginWasUsed)
        Rec.MarginTopQEM += m;
    Rec.MarginBottomEM = m;
    // -2 marks an item without block margins and -1 one that has them but no index yet. An index
    // already set must survive a later recomputation, so only -2 is replaced.
    if (FLastMarginBottomIdx == -2)
        FLastMarginBottomIdx = -1;
}

// Reports true even when the margin was used before, but invalidates the item only on the first
// use and only when asked to.
bool TStyleStackItem::MarginTopMarginWasUsed(bool DoIvalidate)
{
    if (FTopMarginWasUsed)
        return true;
    FTopMarginWasUsed = true;
    if (DoIvalidate)
        MakeTempInvalid();
    return true;
}

TStyleStackItemInitialState::TStyleStackItemInitialState(TStyleStack *aOwner, const QString &FontName, int FontHeight,
                                                         TColor FontColor, TFontStyles FontStyle, int FontBaseHeight)
    : TStyleStackItem(aOwner), FInitFontName(FontName), FInitFontHeight(FontHeight), FInitFontColor(FontColor),
      FInitFontStyle(FontStyle), FInitFontBaseHeight(FontBaseHeight)
{
}

// Overwrites the whole record instead of adding to it. That is why a walk from the first item
// needs no valid record to begin with.
void TStyleStackItemInitialState::UpdateStyle(TColor, TStyleInfoRec &r)
{
    r = TStyleInfoRec();
    r.FontName = FInitFontName;
    r.FontHeight = FInitFontHeight;
    r.FontColor = FInitFontColor;
    r.FontStyle = FInitFontStyle;
    r.FontBaseHeight = FInitFontBaseHeight;
}

void TStyleStackItemTagXCONTEXTOFIMGLIST2X::UpdateStyle(TColor, TStyleInfoRec &r) { r.ImgListIndex = 2; }
void TStyleStackItemTagB::UpdateStyle(TColor, TStyleInfoRec &r) { r.FontStyle.Include(fsBold); }
void TStyleStackItemTagI::UpdateStyle(TColor, TStyleInfoRec &r) { r.FontStyle.Include(fsItalic); }
void TStyleStackItemTagU::UpdateStyle(TColor, TStyleInfoRec &r) { r.FontStyle.Include(fsUnderline); }
void TStyleStackItemTagStrike::UpdateStyle(TColor, TStyleInfoRec &r) { r.Strike = true; }

void TStyleStackItemTagUL::UpdateStyle(TColor, TStyleInfoRec &r)
{
    // The level before this list picks the bullet: disc, then circle, then square for all deeper
    // ones. OL raises the same level, so a UL directly inside an outermost OL gets the circle.
    const int L = r.ListLevel;
    ++r.ListLevel;
    char16_t ch = 0;
    double rel = 1.0;
    GetCharAndRelativeSizeForUL(L == 0 ? QStringLiteral("disc") : L == 1 ? QStringLiteral("circle") : QStringLiteral("square"),
                                ch, rel);
    // A positive value is the bullet's character code; OL stores its number negated in the same
    // field.
    r.ListCharNum = ch;
    r.ListCharNumRelFontSize = rel;
    // Only the outermost list brings block margins, so nested lists add no space of their own.
    if (L == 0)
        BlockMargins(r, 1.0);
}

void TStyleStackItemTagOL::UpdateStyle(TColor, TStyleInfoRec &r)
{
    ++r.ListLevel;
    // Item number 5 is stored as -5. Numbers below 1 are held at 1, which keeps the value negative
    // and apart from a bullet code.
    r.ListCharNum = -std::max(1, FStartNumber);
    if (r.ListLevel == 1)
        BlockMargins(r, 1.0);
}

// Stops at the largest int so that the increment cannot overflow. The cached record still holds
// the old number, hence the invalidation.
bool TStyleStackItemTagOL::GoToNextItemNumber()
{
    if (FStartNumber < std::numeric_limits<int>::max())
        ++FStartNumber;
    MakeTempInvalid();
    return true;
}

// Offset and shrinking build up when nested: a height of 20 becomes 17 (16.6 rounded), and 14 one
// level further in.
void TStyleStackItemTagSUB::UpdateStyle(TColor, TStyleInfoRec &r)
{
    r.SubSupYOffs += HxRound(FSubSupYOffsAdd);
    r.FontHeight = HxRound(r.FontHeight * 0.83);
}

// An absolute size replaces the height; a relative one steps from the level nearest above the
// current height. With a base of 16 and a current height of 16, +2 goes from level 3 to 5 and
// gives 24; inside an H1 (height 32), +1 goes from 6 to 7 and gives 48. A relative size of 0 means
// that no size was given.
void TStyleStackItemTagFONT::UpdateStyle(TColor, TStyleInfoRec &r)
{
    if (FColor != cHxColorUnchanged)
        r.FontColor = FColor;
    if (FFontSizeInfoIsAbsolute) {
        r.FontHeight = HxRound(r.FontBaseHeight * HxFontSizeFactor(FFontSizeInfo));
    } else if (FFontSizeInfo != 0) {
        // Heights of the same sign give a positive ratio, so negative font heights work as well. A
        // base of 0 counts as ratio 1.0 to avoid the division.
        const double ratio = r.FontBaseHeight != 0 ? double(r.FontHeight) / double(r.FontBaseHeight) : 1.0;
        const int level = std::clamp(FontSizeLevel(ratio) + FFontSizeInfo, 1, 7);
        r.FontHeight = HxRound(r.FontBaseHeight * HxFontSizeFactor(level));
    }
}

// Sets its colour over that of the items below; a FONT colour inside the link comes later in the
// walk and wins.
void TStyleStackItemTagA::UpdateStyle(TColor AnchorColor, TStyleInfoRec &r)
{
    r.FontStyle.Include(fsUnderline);
    r.FontColor = AnchorColor;
    r.URLStr = FURLStr;
}

void TStyleStackItemTagH16::UpdateStyle(TColor, TStyleInfoRec &r)
{
    const THeading &h = cHeadings[std::clamp(FLevel, 1, 6) - 1];
    r.FontStyle.Include(fsBold);
    // Scales the base height, not the current one, so a FONT size around the heading has no effect
    // on it.
    r.FontHeight = HxRound(r.FontBaseHeight * h.Factor);
    BlockMargins(r, h.Margin);
}

void TStyleStackItemTagP::UpdateStyle(TColor, TStyleInfoRec &r) { BlockMargins(r, 1.0); }

// ---------------------------------------------------------------------------------------------
// TStyleStack

TStyleStack::TStyleStack(const QString &FontName, int FontHeight, TColor FontColor, TFontStyles FontStyle,
                         int FontBaseHeight)
    : FObjList(new TStringObjectList), FLastFontName(FontName), FLastFontHeight(FontHeight), FLastFontColor(FontColor),
      FLastFontStyle(FontStyle), FFontBaseHeight(FontBaseHeight)
{
    // The initial state is always the bottom item. MakeEndOfTag and ClearAddedStyles rely on this
    // when they leave the first item alone.
    FObjList->AddObject(QString(),
                        new TStyleStackItemInitialState(this, FontName, FontHeight, FontColor, FontStyle, FontBaseHeight));
}

TStyleStack::~TStyleStack()
{
    Clear();
    delete FObjList;
}

void TStyleStack::Clear() { FObjList->Clear(); }

// Drops all tags but keeps the initial state. Saving the first position makes the next UpdateStyle
// begin there, as a position saved earlier may have gone with the removed items.
void TStyleStack::ClearAddedStyles()
{
    while (FObjList->GotoLast() && !FObjList->AktIsFirst())
        FObjList->DeleteAkt();
    FObjList->GotoFirst();
    FObjList->AktSaveMinimalPosition();
}

// Only ever sets the flags to true, so the caller must give them a start value. Tag names are
// expected in upper case, here as in MakeStartOfTag. SUB and SUP are the tags whose offsets depend
// on the text metrics.
void TStyleStack::TestStartOfTag(const QString &TagName, bool &StyleNeeded, bool &WasSpace)
{
    if (TagName == QLatin1String("UL") || TagName == QLatin1String("OL"))
        WasSpace = true;
    else if (TagName == QLatin1String("SUB") || TagName == QLatin1String("SUP"))
        StyleNeeded = true;
}

// Unknown tags add no item. SUB moves by 0.4 of the descent and SUP by -1 - 0.4 of the ascent: a
// descent of 5 gives 2, an ascent of 15 gives -7. Without TM the offsets are 0 and -1.
void TStyleStack::MakeStartOfTag(const TStrings &Params, const QString &TagName, const TTextMetric *TM)
{
    TStyleStackItem *item = nullptr;
    if (TagName == QLatin1String("XCONTEXTOFIMGLIST2X"))
        item = new TStyleStackItemTagXCONTEXTOFIMGLIST2X(this);
    else if (TagName == QLatin1String("B"))
        item = new TStyleStackItemTagB(this);
    else if (TagName == QLatin1String("STRONG"))
        item = new TStyleStackItemTagSTRONG(this);
    else if (TagName == QLatin1String("I"))
        item = new TStyleStackItemTagI(this);
    else if (TagName == QLatin1String("EM"))
        item = new TStyleStackItemTagEM(this);
    else if (TagName == QLatin1String("U"))
        item = new TStyleStackItemTagU(this);
    else if (TagName == QLatin1String("UL"))
        item = new TStyleStackItemTagUL(this);
    else if (TagName == QLatin1String("P"))
        item = new TStyleStackItemTagP(this);
    else if (TagName == QLatin1String("STRIKE"))
        item = new TStyleStackItemTagStrike(this);
    else if (TagName == QLatin1String("OL"))
        item = new TStyleStackItemTagOL(this, StrToIntDef(Params.Values(QStringLiteral("start")), 1));
    else if (TagName == QLatin1String("SUB"))
        item = new TStyleStackItemTagSUB(this, TM ? 0.4 * TM->tmDescent : 0.0);
    else if (TagName == QLatin1String("SUP"))
        item = new TStyleStackItemTagSUP(this, TM ? -1.0 - 0.4 * TM->tmAscent : -1.0);
    else if (TagName == QLatin1String("FONT")) {
        TColor color = cHxColorUnchanged;
        const QString c = Params.Values(QStringLiteral("color"));
        // Names are lowered because the colour tables hold lower-case keys. An unknown name gives
        // 0, black, whereas a missing attribute leaves the colour unchanged.
        if (!c.isEmpty())
            color = c.startsWith(QLatin1Char('#')) ? ZpHex2Color(c) : ZpText2Color(AnsiLowerCase(c));
        int info = 0;
        bool absolute = false;
        const QString s = LowerCase(Params.Values(QStringLiteral("size")));
        if (!s.isEmpty()) {
            if (s[0] == QLatin1Char('+') || s[0] == QLatin1Char('-')) {
                // The step is held between 1 and 7 before the sign is applied: "+9" gives 7, "-2"
                // gives -2, and a sign without a readable number counts as one step.
                const int n = std::min(7, std::max(1, StrToIntDef(s.mid(1), 0)));
                info = s[0] == QLatin1Char('-') ? -n : n;
            } else {
                // Without a sign it is a fixed size: "9" becomes 7 and unreadable text becomes 4.
                info = std::clamp(StrToIntDef(s, 4), 1, 7);
                absolute = true;
            }
        }
        item = new TStyleStackItemTagFONT(this, color, info, absolute);
    } else if (TagName == QLatin1String("A"))
        item = new TStyleStackItemTagA(this, Params.Values(QStringLiteral("href")));
    else if (TagName.size() == 2 && TagName[0] == QLatin1Char('H') && TagName[1] >= QLatin1Char('1') &&
             TagName[1] <= QLatin1Char('6'))
        item = new TStyleStackItemTagH16(this, TagName[1].unicode() - '0');
    if (!item)
        return;
    FObjList->AddObject(TagName, item);
    item->MakeTempInvalid();
}

void TStyleStack::MakeEndOfTag(const QString &TagName)
{
    if (!FObjList->GotoLast())
        return;
    do {
        if (!FObjList->AktIsFirst() && FObjList->GetAktName() == TagName) {
            FObjList->DeleteAkt();
            // Steps off the unlinked node before saving a position: to the item above, whose
            // cached style included the closed tag, or to the one below when the closed tag was on
            // top. Saving the unlinked node itself would make the next update start from an item
            // that no longer counts.
            if (!FObjList->GotoNext() && !FObjList->GotoPrev())
                FObjList->GotoFirst();
            FObjList->AktSaveMinimalPosition();
            return;
        }
    } while (FObjList->GotoPrev());
}

// Brings r up to date. It starts from the record cached just below the saved position and applies
// the items from there to the top, so after a new B on a long stack only B is applied. With no
// position saved it computes the whole stack.
void TStyleStack::UpdateStyle(bool &StyleChanged, TColor AnchorColor, TStyleInfoRec &r)
{
    bool started = false;
    if (FObjList->GotoSavedMinimalPosition()) {
        started = true;
        if (!FObjList->AktIsFirst()) {
            FObjList->GotoPrev();
            TStyleStackItem *prev = FObjList->GetAktObj();
            if (prev->FTempIsOK) {
                // Copying the record below replaces whatever the caller had in r, so the steps
                // that add, such as margins and list level, start from the right sums.
                r = prev->FTempStyleInfoRec;
                FObjList->GotoNext();
            } else {
                started = false; // stale cache before the saved position: recompute all
            }
        }
    }
    if (!started)
        FObjList->GotoFirst();
    do {
        TStyleStackItem *item = FObjList->GetAktObj();
        item->UpdateStyle(AnchorColor, r);
        // Each item's record is cached for a later update that starts just above it.
        item->FTempStyleInfoRec = r;
        item->FTempIsOK = true;
    } while (FObjList->GotoNext());
    // All records are now current, and only changes made after this may set a new start.
    FObjList->ResetSavedMinimalPosition();

    // List level and bullet data are not compared, so a change in those alone, as from a nested
    // UL, leaves StyleChanged false; r carries them all the same.
    StyleChanged = !(FLastFontName == r.FontName && FLastFontHeight == r.FontHeight && FLastFontColor == r.FontColor &&
                     FLastFontStyle == r.FontStyle && FLastSubSupYOffs == r.SubSupYOffs && FLastURLStr == r.URLStr &&
                     FMarginTopQEM == r.MarginTopQEM && FMarginBottomEM == r.MarginBottomEM &&
                     FImgListIndex == r.ImgListIndex && FStrike == r.Strike);
    FLastFontName = r.FontName;
    FLastFontHeight = r.FontHeight;
    FLastFontColor = r.FontColor;
    FLastFontStyle = r.FontStyle;
    FLastSubSupYOffs = r.SubSupYOffs;
    FLastURLStr = r.URLStr;
    FMarginTopQEM = r.MarginTopQEM;
    FMarginBottomEM = r.MarginBottomEM;
    FImgListIndex = r.ImgListIndex;
    FStrike = r.Strike;
}

// Tells all items that the top margin has been spent. The walk goes upwards, so the first item
// that asks for recomputation is the lowest one and a single save covers the rest.
void TStyleStack::TopMarginWasUsed()
{
    bool saved = false;
    if (!FObjList->GotoFirst())
        return;
    do {
        TStyleStackItem *item = FObjList->GetAktObj();
        if (item->TopMarginWasUsed(false) && !saved) {
            FObjList->AktSaveMinimalPosition();
            saved = true;
        }
    } while (FObjList->GotoNext());
}

// Searches from the top, so the innermost item that keeps a number advances and outer ones stay as
// they are.
void TStyleStack::GoToNextItemNumber()
{
    if (!FObjList->GotoLast())
        return;
    do {
        if (FObjList->GetAktObj()->GoToNextItemNumber())
            return;
    } while (FObjList->GotoPrev());
}

// Finds the innermost item with block margins, which is any item whose index is above -2. The
// search moves the list's current position.
TStyleStackItem *TStyleStack::LastMarginItem()
{
    if (!FObjList->GotoLast())
        return nullptr;
    do {
        TStyleStackItem *item = FObjList->GetAktObj();
        if (item->FLastMarginBottomIdx > -2)
            return item;
    } while (FObjList->GotoPrev());
    return nullptr;
}

// -2 means no open tag has block margins, -1 that the innermost one has them but no index was set
// yet.
int TStyleStack::GetLastMarginBottomIdx()
{
    TStyleStackItem *item = LastMarginItem();
    return item ? item->FLastMarginBottomIdx : -2;
}

void TStyleStack::SetLastMarginBottomIdx(int idx)
{
    if (TStyleStackItem *item = LastMarginItem())
        item->SetLastMarginBottomIdx(idx);
}

// ---------------------------------------------------------------------------------------------
// Name tables

TColor ZpText2Color(const QString &s)
{
    // Colours are held as blue, green, red from the high byte down, so 0x0000FF is red. Keys are
    // matched exactly and must be given in lower case.
    static const QHash<QString, TColor> cClassColors = {
        {"clred", 0x0000FF},    {"clblack", 0x000000},  {"clblue", 0xFF0000},   {"clgreen", 0x008000},
        {"claqua", 0xFFFF00},   {"clyellow", 0x00FFFF}, {"clfuchsia", 0xFF00FF}, {"clwhite", 0xFFFFFF},
        {"cllime", 0x00FF00},   {"clsilver", 0xC0C0C0}, {"clgray", 0x808080},   {"clolive", 0x008080},
        {"clnavy", 0x800000},   {"clpurple", 0x800080}, {"clteal", 0x808000},   {"clmaroon", 0x000080},
    };
    // The system colours as fixed values, not the live ones.
    static const QHash<QString, TColor> cSystemColors = {
        {"clbackground", 0x000000},      {"clactivecaption", 0xD1B499}, {"clinactivecaption", 0xDBCDBF},
        {"clmenu", 0xF0F0F0},            {"clwindow", 0xFFFFFF},        {"clwindowframe", 0x646464},
        {"clmenutext", 0x000000},        {"clwindowtext", 0x000000},    {"clcaptiontext", 0x000000},
        {"clactiveborder", 0xB4B4B4},    {"clinactiveborder", 0xFCF7F4}, {"clappworkspace", 0xABABAB},
        {"clhighlight", 0xD77800},       {"clhighlighttext", 0xFFFFFF}, {"clbtnface", 0xF0F0F0},
        {"clbtnshadow", 0xA0A0A0},       {"clgraytext", 0x6D6D6D},      {"clbtntext", 0x000000},
        {"clinactivecaptiontext", 0x000000}, {"clbtnhighlight", 0xFFFFFF}, {"cl3ddkshadow", 0x696969},
        {"clx3dlight", 0xE3E3E3},        {"clinfotext", 0x000000},      {"clinfobk", 0xE1FFFF},
    };
    // Plain names, some with a space in them. "orange", 0x4080FF, is red 255, green 128 and blue
    // 64.
    static const QHash<QString, TColor> cEnglishColors = {
        {"red", 0x0000FF},          {"white", 0xFFFFFF},       {"turquoise", 0xFFFF00},   {"light grey", 0xC0C0C0},
        {"light blue", 0xFF0000},   {"dark grey", 0x808080},   {"dark blue", 0xA00000},   {"black", 0x000000},
        {"light purple", 0x8000FF}, {"orange", 0x4080FF},      {"dark purple", 0x800080}, {"brown", 0x004080},
        {"yellow", 0x00FFFF},       {"burgundy", 0x000080},    {"pastel green", 0x00FF00}, {"forest green", 0x008080},
        {"pink", 0xFF00FF},         {"grass green", 0x808040},
    };
    // 0 stands both for "not found" and for black. A black name therefore runs through the later
    // tables too and still ends at 0, the same result as for an unknown name.
    TColor r = cClassColors.value(s, 0);
    if (r == 0)
        r = cSystemColors.value(s, 0);
    if (r == 0)
        r = cEnglishColors.value(s, 0);
    return r;
}

int ZpHexVal(const QString &s)
{
    if (s.size() < 2)
        return 0;
    // Letters work only in upper case: 'A' is 65 and gives 10. "1F" gives 16 + 15 = 31.
    auto d = [](QChar c) { return c.unicode() > 64 ? int(c.unicode()) - 55 : int(c.unicode()) - 48; };
    return 16 * d(s[0]) + d(s[1]);
}

TColor ZpHex2Color(const QString &s)
{
    // Upper case is what ZpHexVal's arithmetic needs. The first character, the '#', is skipped:
    // "#FF8000" gives red 255, green 128 and blue 0, together 0x0080FF. Pairs missing from a short
    // string count as 0.
    const QString u = s.toUpper();
    // Unvalidated digits may give values beyond a byte; the sum wraps as the integer arithmetic did.
    const uint32_t red = uint32_t(ZpHexVal(u.mid(1, 2)));
    const uint32_t green = uint32_t(ZpHexVal(u.mid(3, 2)));
    const uint32_t blue = uint32_t(ZpHexVal(u.mid(5, 2)));
    return TColor(blue * 65536u + green * 256u + red);
}

bool GetCharAndRelativeSizeForUL(const QString &ULLIStyleName, char16_t &Char, double &RelativeFontSize)
{
    struct TBullet
    {
        const char *Name;
        char16_t Glyph;
        double Rel;
    };
    // Rel is the bullet's size relative to the text: with a font size of 12, a disc is drawn for
    // 17 and a circle for 10. Several names share a glyph and differ only in size.
    static const TBullet cBullets[] = {
        {"disc", 0x2022, 17.0 / 12.0},  {"bullet", 0x2022, 17.0 / 12.0}, {"endash", 0x2013, 1.0},
        {"emdash", 0x2014, 1.0},         {"square", 0x25A0, 0.75},         {"box", 0x25A0, 1.0},
        {"smallblacksquare", 0x25AA, 1.0}, {"circle", 0x25CB, 10.0 / 12.0}, {"opencircle", 0x25CB, 1.0},
        {"whitesquare", 0x25A1, 1.0},    {"smallwhitesquare", 0x25AB, 1.0}, {"round", 0x25CF, 1.0},
        {"blackcircle", 0x25CF, 1.0},    {"whitebullet", 0x25E6, 1.0},     {"triangle", 0x2023, 1.0},
        {"point", 0x203A, 1.0},
    };
    const QString n = ULLIStyleName.toLower();
    for (const TBullet &b : cBullets)
        if (n == QLatin1String(b.Name)) {
            Char = b.Glyph;
            RelativeFontSize = b.Rel;
            return true;
        }
    // The outputs are set for unknown names too, so a caller that ignores the result gets
    // character 0 at normal size.
    Char = 0;
    RelativeFontSize = 1.0;
    return false;
}
