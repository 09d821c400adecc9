#pragma once
// The model of the timetable view (the unit's types before the view itself, RozvrhView.h): the
// four header collections with their items (time lines with their time boxes, weeks, days, super
// groups with their groups), the lesson block with its identity, the settings of the nine text
// positions, the records of the item tree, the focus coordinates with their record functions,
// the two selection lists, and the enumerations and option sets. The model draws and lays out
// nothing; every change reaches the view as one of its posted update requests (RozvrhView.h).
#include "platform/Collections.h"
#include "platform/DateUtils.h"
#include "platform/Graphics.h"
#include "platform/Sets.h"
#include "platform/StringList.h"
#include "platform/Variants.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class TRozvrhView;
class TTimeLine;

ZP_DECLARE_EXCEPTION(ERozvrhSuperGroup, Exception);

// ---------------------------------------------------------------------------------------------
// Enumerations and option sets (member n of a set is bit n)

enum TRozvrhOrientation { roHorizontal, roVertical };
enum TTimeLineMode { tlmNotVisible, tlmTimeBoxNumOnly, tlmTimeBoxTimeOnly, tlmFullTimeBox };
enum TTimeLineOption { rhoTimeProportional, rhoShowTimeRuler, rhoHidePartialNumbersOnTimeRuler, rhoAutoMinMaxTime };
using TTimeLineOptions = TSet<TTimeLineOption>;
enum TRozvrhOption {
    rhoFlatHeader,
    rhoConnectRJHorz,
    rhoConnectRJVert,
    rhoMakeBiggest,
    rhoAllGroupsSameSize,
    rhoIgnoreDuplicates,
    rhoEditMode,
    rhoHideFocus,
    rhoAddFrame,
    rhoDblClickSelectItem,
    rho2D,
    rhoBW,
    rhoSeparatorThroughtHeader,
    rhoItemTextOrientationByTimeline,
    rhoSmallerItemFontSizeAtLast,
    rhoCharPriorityModeOnlyForLastWord,
};
using TRozvrhOptions = TSet<TRozvrhOption>;
enum TRozvrhState { rhsCellSelection, rhsNeedResetFocusByClear, rhsNeedResetFocusByUpdate };
using TRozvrhStates = TSet<TRozvrhState>;
enum TTextPriorityMode { tpmFull, tpmWord, tpmChar };
enum TTextLineMode { tlmNormal, tlmWrapLines };
enum TTextOrientation { toHorizontal, toVertical, toByHeaderOrientation, toByBiggerSize };
enum TMoveSmer { msX, msY };

using TStrArr = QStringList;

// ---------------------------------------------------------------------------------------------
// Focus coordinates: a place in the view's tree. A value of 0 or more is an index, a negative
// one means no value (-1 the standard one); ItemIdx -2 stands for the item the focused time box
// selects.

struct TRozvrhFocusCoordinates
{
    std::int32_t WeekIdx = -1;
    std::int32_t DayIdx = -1;
    std::int32_t SuperGroupIdx = -1;
    std::int32_t GroupIdx = -1;
    std::int32_t LineIdx = -1;
    std::int32_t ItemIdx = -1;
    std::int32_t TimeLineIdx = -1;
    std::int32_t TimeBoxIdx = -1;
    bool operator==(const TRozvrhFocusCoordinates &) const = default;
};

// The result of hit testing: the coordinates found, and for time lines 0..10 the time box last
// reported for each (-1 none).
struct TRozvrhFocusCoordinatesSearch
{
    TRozvrhFocusCoordinates Foc;
    std::array<std::int32_t, 11> TimeBoxIdx_in_TimeBoxIdx{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// Note the order of the arguments: time line and time box first.
TRozvrhFocusCoordinates FocCoord(int TimeLineIdx, int TimeBoxIdx, int WeekIdx, int DayIdx, int SuperGroupIdx,
    int GroupIdx, int LineIdx, int ItemIdx);
TRozvrhFocusCoordinates ZeroFocCoord();
TRozvrhFocusCoordinatesSearch ZeroFocSearchCoord();
// Equal in every field, the item indexes equal or either of them -2.
bool IsFocEqual(const TRozvrhFocusCoordinates &Foc1, const TRozvrhFocusCoordinates &Foc2);
// The negative fields of Dest take Source's values.
void UpdateFocPartsWithNoValue(TRozvrhFocusCoordinates &Dest, const TRozvrhFocusCoordinates &Source);
void UpdateFocPartsWithNoValue(TRozvrhFocusCoordinates &Dest, int TimeLineIdx, int TimeBoxIdx, int WeekIdx,
    int DayIdx, int SuperGroupIdx, int GroupIdx, int LineIdx, int ItemIdx);
// The same on Dest.Foc; then Source's time box is remembered for Source's time line (0..10).
void UpdateFocSearchPartsWithNoValue(TRozvrhFocusCoordinatesSearch &Dest, const TRozvrhFocusCoordinates &Source);
void UpdateFocSearchPartsWithNoValue(TRozvrhFocusCoordinatesSearch &Dest, int TimeLineIdx, int TimeBoxIdx,
    int WeekIdx, int DayIdx, int SuperGroupIdx, int GroupIdx, int LineIdx, int ItemIdx);
// The fields of Source that are 0 or more overwrite Dest.
void UpdateFocByPartsWithValue(TRozvrhFocusCoordinates &Dest, const TRozvrhFocusCoordinates &Source);
void UpdateFocSearchByPartsWithValue(TRozvrhFocusCoordinatesSearch &Dest, const TRozvrhFocusCoordinates &Source);
TRozvrhOrientation ReverseOrientation(TRozvrhOrientation Orientation);
// The end of a span as the timetable lays it out: a span that ends before it starts runs over
// midnight, and the day's axis shows it up to the end of its start's day.
TDateTime SpanEndInDay(TDateTime CasOd, TDateTime CasDo);

// ---------------------------------------------------------------------------------------------
// Block identity

// Both False at start and set by nothing in the package: with them Compare always compares the
// block id, respectively the block-day id.
extern bool GDoNotUseCompareBlokID;
extern bool GDoNotUseCompareBlokDenID;

struct TItemIDRec
{
    int ItemType = 0;          // the module's own kinds
    Variant ItemID = Null();   // the lesson record
    Variant ItemBlokID = Null();
    Variant ItemBlokDenID = Null();
    Variant DatumOd = Null();  // Null: no limit
    Variant DatumDo = Null();
    QString MistnostID;

    void Clear();
    // -1, 0 or 1; a Null lesson or block id matches anything, a Null block-day id only a Null one
    // (and comes first).
    int Compare(const TItemIDRec &Other, bool CompleteCompare, bool CompareBlokDenID, bool CompareBlokID) const;
    // The block parts are compared only when Other has them.
    bool IsSame(const TItemIDRec &Other, bool CompleteCompare) const;
};
using PItemIDRec = TItemIDRec *;

// A strict weak order of variants (Null first, then numbers and dates by value, then texts in
// code-unit order, then other kinds by type): unlike the variant comparison it is total, so
// that a sort may use it.
int VariantOrder(const Variant &A, const Variant &B);

// ---------------------------------------------------------------------------------------------
// Header collections

// The base of the view's axes: visibility, orientation, header size and text orientation; every
// change is posted to the view as an update request.
class TRozvrhVerticalHeaderCollection : public TOwnedCollection
{
    ZP_CLASSNAME(TRozvrhVerticalHeaderCollection)
public:
    // AParent may be nil (the view's placeholder collections): then nothing is posted.
    TRozvrhVerticalHeaderCollection(TRozvrhView *AParent, TItemFactory ItemClass);

    TRozvrhView *View() const { return FParent; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TRozvrhOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TRozvrhOrientation Value);
    bool HeaderAutoSize() const { return FHeaderAutoSize; }
    void SetHeaderAutoSize(bool Value);
    TTextOrientation TextOrientation() const { return FTextOrientation; }
    void SetTextOrientation(TTextOrientation Value);
    int HeaderSize() const { return FHeaderSize; }
    void SetHeaderSize(int Value);
    // HeaderSize × M / D, rounded.
    void ChangeScale(int M, int D);
    // From another axis: its settings, then its items.
    void Assign(TPersistent *Source) override;

    // The update requests: full update (WM_USER + 4), time range (WM_USER + 3), focus (WM_USER + 5).
    void DoInvalidate();
    void DoInvalidateAndPrepRect();
    void DoInvalidateAndAutoTime();
    void DoUpdateFocus();

protected:
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

    TRozvrhView *FParent;
    bool FVisible = false;
    TRozvrhOrientation FOrientation = roVertical;
    bool FHeaderAutoSize = false;
    TTextOrientation FTextOrientation = toHorizontal;
    int FHeaderSize = 20;
};

class TRozvrhHorizontalHeaderCollection : public TRozvrhVerticalHeaderCollection
{
    ZP_CLASSNAME(TRozvrhHorizontalHeaderCollection)
public:
    TRozvrhHorizontalHeaderCollection(TRozvrhView *AParent, TItemFactory ItemClass);
};

class TTimeBox;

class TTimeBoxes : public TOwnedCollection
{
    ZP_CLASSNAME(TTimeBoxes)
public:
    explicit TTimeBoxes(TTimeLine *AOwner);
    TTimeLine *Line() const { return FLine; }
    TTimeBox *Add();
    TTimeBox *Insert(int Index);
    TTimeBox *GetBox(int Index) const;
    TTimeBox *Boxes(int Index) const { return GetBox(Index); }
    int IndexOfTimeBoxID(const QString &ID) const;
    void DoInvalidate();
    void DoInvalidateAndAutoTime();
    void DoUpdateFocus();

protected:
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    TTimeLine *FLine;
};

class TTimeBox : public TCollectionItem
{
    ZP_CLASSNAME(TTimeBox)
public:
    explicit TTimeBox(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    // Another item's values (a collection copies its items this way).
    void Assign(TPersistent *Source) override;

    int Number() const { return FNumber; }
    void SetNumber(int Value);
    TDateTime CasOd() const { return FCasOd; }
    void SetCasOd(TDateTime Value);
    TDateTime CasDo() const { return FCasDo; }
    void SetCasDo(TDateTime Value);
    QString ID() const { return FID; }
    void SetID(const QString &Value) { FID = Value; }
    // "hh:nn".
    QString CasOdText() const;
    QString CasDoText() const;

protected:
    QString GetDisplayName() const override;

private:
    void DoInvalidate();

    // The "hh:nn" text of a time, made again only when the time or the time separator changed:
    // every walk of the layout hands the texts of every box's button to its slots.
    struct TTimeText
    {
        TDateTime For = -1;
        QChar Separator;
        QString Text;
    };
    static const QString &CachedTimeText(TTimeText &Cache, TDateTime Time);

    int FNumber = 0;
    TDateTime FCasOd = 0;
    TDateTime FCasDo = 0;
    QString FID;
    mutable TTimeText FCasOdText;
    mutable TTimeText FCasDoText;
};

class TTimeLine : public TCollectionItem
{
    ZP_CLASSNAME(TTimeLine)
public:
    explicit TTimeLine(TCollection *Collection = nullptr);
    ~TTimeLine() override;
    // Another item's values (a collection copies its items this way).
    void Assign(TPersistent *Source) override;

    QString ID() const { return FID; }
    void SetID(const QString &Value) { FID = Value; }
    QString SubID() const { return FSubID; }
    void SetSubID(const QString &Value) { FSubID = Value; }
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    QString SubText() const { return FSubText; }
    void SetSubText(const QString &Value);
    TTimeBoxes *TimeBoxes() const { return FTimeBoxes.get(); }
    void SetTimeBoxes(TTimeBoxes *Value) { FTimeBoxes->Assign(Value); }

    // Loading (RozvrhViewLoad.cpp): one box per row of Data; one box from texts of four digits
    // ("0720" is 07:20). A text that gives no time raises the conversion error; the box stays
    // with what was set before.
    void AddTimeBoxes(class TZpDataSet *Data, const QString &fnameID, const QString &fnameNumber,
        const QString &fnameCasOd, const QString &fnameCasDo);
    void AddTimeBox(const QString &aID, int aNumber, const QString &aCasOd, const QString &aCasDo);

    void DoInvalidate();
    void DoInvalidateAndPrepRect();
    void DoUpdateFocus();

private:
    QString FID;
    QString FSubID;
    QString FText;
    QString FSubText;
    std::unique_ptr<TTimeBoxes> FTimeBoxes;
};

class TTimeLines : public TRozvrhHorizontalHeaderCollection
{
    ZP_CLASSNAME(TTimeLines)
public:
    explicit TTimeLines(TRozvrhView *AParent);
    void Assign(TPersistent *Source) override;
    TTimeLine *Add();
    TTimeLine *Insert(int Index);
    TTimeLine *GetLine(int Index) const;
    TTimeLine *Lines(int Index) const { return GetLine(Index); }
    int IndexOfTimeLineID(const QString &ID, const QString &SubID) const;
    int MaxCountOfTimeBoxes() const;

    TTimeLineOptions Options() const { return FOptions; }
    void SetOptions(TTimeLineOptions Value);
    TTimeLineMode TimeLineMode() const { return FTimeLineMode; }
    void SetTimeLineMode(TTimeLineMode Value);
    TTextOrientation NumTextOrientation() const { return FNumTextOrientation; }
    void SetNumTextOrientation(TTextOrientation Value);
    TTextOrientation TimeTextOrientation() const { return FTimeTextOrientation; }
    void SetTimeTextOrientation(TTextOrientation Value);

private:
    TTimeLineOptions FOptions{rhoTimeProportional, rhoShowTimeRuler, rhoAutoMinMaxTime};
    TTimeLineMode FTimeLineMode = tlmFullTimeBox;
    TTextOrientation FNumTextOrientation = toByHeaderOrientation;
    TTextOrientation FTimeTextOrientation = toByHeaderOrientation;
};

class TRozvrhWeek : public TCollectionItem
{
    ZP_CLASSNAME(TRozvrhWeek)
public:
    explicit TRozvrhWeek(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    // Another item's values (a collection copies its items this way).
    void Assign(TPersistent *Source) override;
    QString ID() const { return FID; }
    void SetID(const QString &Value) { FID = Value; }
    QString Text() const { return FText; }
    void SetText(const QString &Value);
    Variant DatumOd() const { return FDatumOd; }
    void SetDatumOd(const Variant &Value);
    Variant DatumDo() const { return FDatumDo; }
    void SetDatumDo(const Variant &Value);

protected:
    QString GetDisplayName() const override;

private:
    void DoInvalidate();
    QString FID;
    QString FText;
    Variant FDatumOd = Null();
    Variant FDatumDo = Null();
};

class TRozvrhWeeks : public TRozvrhVerticalHeaderCollection
{
    ZP_CLASSNAME(TRozvrhWeeks)
public:
    explicit TRozvrhWeeks(TRozvrhView *AParent);
    TRozvrhWeek *Add();
    TRozvrhWeek *Insert(int Index);
    TRozvrhWeek *GetWeek(int Index) const;
    TRozvrhWeek *Weeks(int Index) const { return GetWeek(Index); }
    int IndexOfTydenID(const QString &ID) const;
};

class TRozvrhDay : public TCollectionItem
{
    ZP_CLASSNAME(TRozvrhDay)
public:
    explicit TRozvrhDay(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    // Another item's values (a collection copies its items this way).
    void Assign(TPersistent *Source) override;
    // The weekday's number as text ("1" Monday .. "5" Friday).
    QString ID() const { return FID; }
    void SetID(const QString &Value) { FID = Value; }
    QString Zkratka() const { return FZkratka; }
    void SetZkratka(const QString &Value);
    // The date of this weekday in the week (Null without the week's start date).
    Variant GetDatum(const TRozvrhWeek *Week) const;
    Variant Datum(const TRozvrhWeek *Week) const { return GetDatum(Week); }
    // The abbreviation, or what the view's OnGetWeekDayText makes of it.
    QString GetDispText(TRozvrhWeek *Week);
    QString DispText(TRozvrhWeek *Week) { return GetDispText(Week); }

protected:
    QString GetDisplayName() const override;

private:
    QString FID;
    QString FZkratka;
};

class TRozvrhDays : public TRozvrhVerticalHeaderCollection
{
    ZP_CLASSNAME(TRozvrhDays)
public:
    explicit TRozvrhDays(TRozvrhView *AParent);
    TRozvrhDay *Add();
    TRozvrhDay *Insert(int Index);
    TRozvrhDay *GetDay(int Index) const;
    TRozvrhDay *Days(int Index) const { return GetDay(Index); }
    int IndexOfDenID(const QString &ID) const;
};

class TRozvrhGroup;

class TRozvrhGroups : public TOwnedCollection
{
    ZP_CLASSNAME(TRozvrhGroups)
public:
    // AParent: the view that is notified; nil: the view of the owning super group's collection.
    TRozvrhGroups(TPersistent *AOwner, TRozvrhView *AParent);
    TRozvrhView *View() const;
    TRozvrhGroup *Add();
    TRozvrhGroup *Insert(int Index);
    TRozvrhGroup *GetGroup(int Index) const;
    TRozvrhGroup *Groups(int Index) const { return GetGroup(Index); }
    int IndexOfGrpZkratka(const QString &Zkratka) const;
    int IndexOfGrpID(const QString &ID) const;
    void DoInvalidate();
    void DoInvalidateAndPrepRect();
    void DoUpdateFocus();

protected:
    void Notify(TCollectionItem *Item, TCollectionNotification Action) override;

private:
    TRozvrhView *FParent;
};

class TRozvrhGroup : public TCollectionItem
{
    ZP_CLASSNAME(TRozvrhGroup)
public:
    explicit TRozvrhGroup(TCollection *Collection = nullptr) : TCollectionItem(Collection) {}
    // Another item's values (a collection copies its items this way).
    void Assign(TPersistent *Source) override;
    QString Zkratka() const { return FZkratka; }
    void SetZkratka(const QString &Value);
    QString ID() const { return FID; }
    void SetID(const QString &Value);
    int DefaultTimeLineIdx() const { return FDefaultTimeLineIdx; }
    void SetDefaultTimeLineIdx(int Value) { FDefaultTimeLineIdx = Value; }

protected:
    QString GetDisplayName() const override;

private:
    void DoInvalidate();
    QString FZkratka;
    QString FID;
    int FDefaultTimeLineIdx = 0;
};

class TRozvrhSuperGroup : public TCollectionItem
{
    ZP_CLASSNAME(TRozvrhSuperGroup)
public:
    explicit TRozvrhSuperGroup(TCollection *Collection = nullptr);
    ~TRozvrhSuperGroup() override;
    // Another item's values (a collection copies its items this way).
    void Assign(TPersistent *Source) override;

    // Part Index of the composite identity; ERozvrhSuperGroup "Array index out of bounds!" outside.
    QString GetID(int Index) const;
    // Grows the identity to Index + 1 parts when shorter; posts nothing.
    void SetID(int Index, const QString &Value);
    int IDCount() const { return int(FID.size()); }
    QString Zkratka() const { return FZkratka; }
    void SetZkratka(const QString &Value);
    TRozvrhGroups *Groups() const { return FGroups.get(); }
    void SetGroups(TRozvrhGroups *Value) { FGroups->Assign(Value); }

private:
    QStringList FID;
    QString FZkratka;
    std::unique_ptr<TRozvrhGroups> FGroups;
};

class TRozvrhSuperGroups : public TRozvrhVerticalHeaderCollection
{
    ZP_CLASSNAME(TRozvrhSuperGroups)
public:
    explicit TRozvrhSuperGroups(TRozvrhView *AParent);
    void Assign(TPersistent *Source) override;
    TRozvrhSuperGroup *Add();
    TRozvrhSuperGroup *Insert(int Index);
    TRozvrhSuperGroup *GetSuperGroup(int Index) const;
    TRozvrhSuperGroup *SuperGroups(int Index) const { return GetSuperGroup(Index); }
    // The last super group whose identity equals the key part by part.
    int IndexOfSuperGroupID(const TStrArr &IDs) const;

    // The header of the groups inside the super groups.
    bool GroupHeaderVisible() const { return FGrpVisible; }
    void SetGroupHeaderVisible(bool Value);
    bool GroupHeaderHeaderAutosize() const { return FGrpHeaderAutoSize; }
    void SetGroupHeaderHeaderAutosize(bool Value);
    TTextOrientation GroupHeaderTextOrientation() const { return FGrpTextOrientation; }
    void SetGroupHeaderTextOrientation(TTextOrientation Value);
    int GroupHeaderHeaderSize() const { return FGrpHeaderSize; }
    void SetGroupHeaderHeaderSize(int Value);

private:
    bool FGrpVisible = false;
    bool FGrpHeaderAutoSize = false;
    TTextOrientation FGrpTextOrientation = toHorizontal;
    int FGrpHeaderSize = 20;
};

// ---------------------------------------------------------------------------------------------
// The lesson block

class TRozvrhDataItemBase : public TObject
{
    ZP_CLASSNAME(TRozvrhDataItemBase)
};

// The cached result of fitting a block's texts (the painting's).
struct TLineTextPaintData
{
    QString Text;
    TRect Rect;
    int RealFontSize = 0;
    // The width of each of the text's lines, measured once for their alignment.
    std::vector<int> LineWidths;
    // The lines shaped in the font they were last painted in (empty until painted).
    std::vector<TShapedText> ShapedLines;
};
struct TLineTextPaintInfo
{
    bool Prepared = false;
    std::array<TLineTextPaintData, 9> Data;
    // The box, the scale and the texts' parameters the texts were fitted for: a block painted at
    // another size (another DPI, a print at another ratio) or after a change of the parameters
    // (fonts, priorities) is fitted again.
    int BoxWidth = 0;
    int BoxHeight = 0;
    int PixelsPerInch = 0;
    double PaintRatio = 0;
    int TextParamsGeneration = 0;
};

class TRozvrhDataItem : public TRozvrhDataItemBase
{
    ZP_CLASSNAME(TRozvrhDataItem)
    friend class TRozvrhView;

public:
    explicit TRozvrhDataItem(TRozvrhView *Parent);
    ~TRozvrhDataItem() override;

    int DMRowNum() const { return FDMRowNum; }
    void SetDMRowNum(int Value) { FDMRowNum = Value; }
    const TItemIDRec &ItemID() const { return FItemID; }
    // Stores and posts a full update, also for an equal identity.
    void SetItemID(const TItemIDRec &Value);
    // The nine texts, positions 1..9: LT, CT, RT, LC, CC, RC, LB, CB, RB.
    QString LineText(int Position) const;
    void SetLineText(int Position, const QString &Value);
    QString LineLT() const { return LineText(1); }
    void SetLineLT(const QString &V) { SetLineText(1, V); }
    QString LineCT() const { return LineText(2); }
    void SetLineCT(const QString &V) { SetLineText(2, V); }
    QString LineRT() const { return LineText(3); }
    void SetLineRT(const QString &V) { SetLineText(3, V); }
    QString LineLC() const { return LineText(4); }
    void SetLineLC(const QString &V) { SetLineText(4, V); }
    QString LineCC() const { return LineText(5); }
    void SetLineCC(const QString &V) { SetLineText(5, V); }
    QString LineRC() const { return LineText(6); }
    void SetLineRC(const QString &V) { SetLineText(6, V); }
    QString LineLB() const { return LineText(7); }
    void SetLineLB(const QString &V) { SetLineText(7, V); }
    QString LineCB() const { return LineText(8); }
    void SetLineCB(const QString &V) { SetLineText(8, V); }
    QString LineRB() const { return LineText(9); }
    void SetLineRB(const QString &V) { SetLineText(9, V); }
    QString Line1() const { return LineText(2); }
    void SetLine1(const QString &V) { SetLineText(2, V); }
    QString Line2() const { return LineText(5); }
    void SetLine2(const QString &V) { SetLineText(5, V); }
    TDateTime CasOd() const { return FCasOd; }
    void SetCasOd(TDateTime Value);
    TDateTime CasDo() const { return FCasDo; }
    void SetCasDo(TDateTime Value);
    // The end as laid out and painted (a lesson over midnight ends with its day); CasDo stays
    // as it was given.
    TDateTime CasDoInDay() const { return SpanEndInDay(FCasOd, FCasDo); }
    TColor Barva() const { return FBarva; }
    void SetBarva(TColor Value);
    int TimeLineIdx() const { return FTimeLineIdx; }
    void SetTimeLineIdx(int Value);
    bool IsTemporary() const { return FIsTemp; }
    void SetIsTemporary(bool Value) { FIsTemp = Value; }
    QString TypTydne() const { return FTypTydne; }
    void SetTypTydne(const QString &Value) { FTypTydne = Value; }

    // The hint as pairs (header line n, info line n), each line with an object.
    TStringList *HintHeaders() const { return FHdr.get(); }
    TStringList *HintInfoLines() const { return FInf.get(); }
    TStringList *UserInfo() const { return FUserInfo.get(); }
    void ClearHint();
    void AddHintLine(const QString &Header, const QString &Text, TObject *Data1 = nullptr, TObject *Data2 = nullptr);
    void InsertHintLineToBegin(int IndexFromB, const QString &Header, const QString &Text, TObject *Data1 = nullptr,
        TObject *Data2 = nullptr);
    // The pair IndexFromE lines before the end (0: at the end).
    void InsertHintLineToEnd(int IndexFromE, const QString &Header, const QString &Text, TObject *Data1 = nullptr,
        TObject *Data2 = nullptr);

    // Layout results and the place in the tree.
    int ItemsHeight() const { return FItemsHeight; }
    int GroupSpacesHeight() const { return FGroupSpacesHeight; }
    int SuperGroupSpacesHeight() const { return FSuperGroupSpacesHeight; }
    bool Hidden() const { return FHidden; }
    int WeekIdx() const { return FWeekIdx; }
    int DayIdx() const { return FDayIdx; }
    int SuperGroupIdx() const { return FSuperGroupIdx; }
    int GroupIdx() const { return FGroupIdx; }
    int LineIdx() const { return FLineIdx; }
    TRozvrhDataItem *NextYConnected() const { return FNextYI; }
    TRozvrhDataItem *PrevYConnected() const { return FPrevYI; }
    QString GroupID() const { return FGrpID; }
    QString GroupZkratka() const { return FGrpTxt; }
    int XMoveCnt() const { return FXMoveCnt; }
    int YMoveCnt() const { return FYMoveCnt; }
    int XSizeCnt() const { return FXSizeCnt; }
    const TLineTextPaintInfo &LineTextPaintInfo() const { return FLineTextPaintInfo; }

    void DoInvalidate();

private:
    TRozvrhView *FParent;
    int FDMRowNum = 0;
    TItemIDRec FItemID;
    std::array<QString, 9> FLineText;
    TLineTextPaintInfo FLineTextPaintInfo;
    TDateTime FCasOd = 0;
    TDateTime FCasDo = 0;
    TColor FBarva = TColor(0xC0C0C0);
    int FTimeLineIdx = 0;
    std::unique_ptr<TStringList> FHdr;
    std::unique_ptr<TStringList> FInf;
    std::unique_ptr<TStringList> FUserInfo;
    bool FIsTemp = false;
    QString FTypTydne;
    int FItemsHeight = 1;
    int FGroupSpacesHeight = 0;
    int FSuperGroupSpacesHeight = 0;
    int FWeekIdx = -1;
    int FDayIdx = -1;
    int FSuperGroupIdx = -1;
    int FGroupIdx = -1;
    int FLineIdx = -1;
    bool FHidden = false;
    TRozvrhDataItem *FNextYI = nullptr;
    TRozvrhDataItem *FPrevYI = nullptr;
    QString FGrpID;
    QString FGrpTxt;
    int FXMoveCnt = 0;
    int FYMoveCnt = 0;
    int FXSizeCnt = 0;
};

// ---------------------------------------------------------------------------------------------
// The settings of one of the nine text positions

class TTextParameters : public TPersistent
{
    ZP_CLASSNAME(TTextParameters)
public:
    explicit TTextParameters(TRozvrhView *AOwner);
    ~TTextParameters() override;
    // From another: the font (repaired for the DPI), the priority through its setter (the
    // others re-ranked) and the priority mode.
    void Assign(TPersistent *Source) override;

    TFont *Font() const { return FFont.get(); }
    void SetFont(TFont *Value);
    int Priority() const { return FPriority; }
    // Clamped to 0..8; the other positions move up or down so that the nine stay a permutation.
    void SetPriority(int Value);
    TTextPriorityMode PriorityMode() const { return FPriorityMode; }
    void SetPriorityMode(TTextPriorityMode Value);
    TTextLineMode LineMode() const { return FLineMode; }
    void SetLineMode(TTextLineMode Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    // Text metrics of the font, filled when the view paints.
    TTextMetric &TM() { return FTM; }
    // The priority as stored, without re-ranking the others (the view's own start).
    void InitPriority(int Value) { FPriority = Value; }

protected:
    TPersistent *GetOwner() const;

private:
    void InvalidateOwner();

    TRozvrhView *FOwner;
    std::unique_ptr<TFont> FFont;
    int FPriority = 0;
    TTextPriorityMode FPriorityMode = tpmFull;
    TTextLineMode FLineMode = tlmWrapLines;
    bool FVisible = true;
    TTextMetric FTM;
};

// ---------------------------------------------------------------------------------------------
// The item tree: weeks, days, super groups, groups, lines, blocks (the view owns the blocks)

struct TRozvrhViewLineData
{
    std::vector<TRozvrhDataItem *> Items;
};
struct TRozvrhViewGroupData
{
    TRect TimeLineR;
    TRect ButtonR;
    std::vector<TRozvrhViewLineData> LineData;
};
struct TRozvrhViewSuperGroupData
{
    TRect ButtonR;
    std::vector<TRozvrhViewGroupData> GroupData;
};
struct TRozvrhViewDayData
{
    TRect ButtonR;
    std::vector<TRozvrhViewSuperGroupData> SuperGroupData;
};
struct TRozvrhViewWeekData
{
    TRect ButtonR;
    std::vector<TRozvrhViewDayData> DayData;
};
using TRozvrhViewData = std::vector<TRozvrhViewWeekData>;
using PRozvrhViewData = TRozvrhViewData *;
using PRozvrhViewWeekData = TRozvrhViewWeekData *;
using PRozvrhViewDayData = TRozvrhViewDayData *;
using PRozvrhViewSuperGroupData = TRozvrhViewSuperGroupData *;
using PRozvrhViewGroupData = TRozvrhViewGroupData *;
using PRozvrhViewLineData = TRozvrhViewLineData *;

// Every item of the laid-out tree, every level from its last index down, with its place
// (week, day, super group, group, line, item; no time line or box); OnDay runs before the items
// of each day.
template <typename FItem, typename FDay>
void WalkRozvrhItems(TRozvrhViewData &Data, FItem &&OnItem, FDay &&OnDay)
{
    for (int W = int(Data.size()) - 1; W >= 0; --W) {
        TRozvrhViewWeekData &WD = Data[std::size_t(W)];
        for (int D = int(WD.DayData.size()) - 1; D >= 0; --D) {
            OnDay();
            TRozvrhViewDayData &DD = WD.DayData[std::size_t(D)];
            for (int S = int(DD.SuperGroupData.size()) - 1; S >= 0; --S) {
                TRozvrhViewSuperGroupData &SD = DD.SuperGroupData[std::size_t(S)];
                for (int G = int(SD.GroupData.size()) - 1; G >= 0; --G) {
                    TRozvrhViewGroupData &GD = SD.GroupData[std::size_t(G)];
                    for (int L = int(GD.LineData.size()) - 1; L >= 0; --L) {
                        const std::vector<TRozvrhDataItem *> &Items = GD.LineData[std::size_t(L)].Items;
                        for (int I = int(Items.size()) - 1; I >= 0; --I)
                            if (TRozvrhDataItem *Item = Items[std::size_t(I)])
                                OnItem(FocCoord(-1, -1, W, D, S, G, L, I), Item);
                    }
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The two selections (RozvrhSelLists.cpp)

struct TRozvrhSelRect
{
    TRozvrhFocusCoordinates SelBegin;
    TRozvrhFocusCoordinates SelEnd;
};

// Rows are ordered by (week, day, super group, group, line), group rows by the first four; of two
// coordinates the one with the lower or equal row is the upper one.
bool IsUpper(const TRozvrhFocusCoordinates &A, const TRozvrhFocusCoordinates &B);

// Rectangles of selected cells, in the order they were started; the last is the current one. A
// rectangle covers the rows between its corners on its upper corner's time line and the time
// boxes between its corners' boxes. An index outside the list raises EListError.
class TRozvrhSelRectList : public TObject
{
    ZP_CLASSNAME(TRozvrhSelRectList)
public:
    void Clear() { FRects.clear(); }
    int Count() const { return int(FRects.size()); }
    void StartSelRect(const TRozvrhFocusCoordinates &Focus);
    // Nothing on an empty list.
    void UpdateRectEnd(const TRozvrhFocusCoordinates &Focus);
    // All eight fields 0 on an empty list.
    TRozvrhFocusCoordinates GetRectEnd() const;
    // The corners as stored.
    TRozvrhFocusCoordinates StartFocus(int Index) const;
    TRozvrhFocusCoordinates EndFocus(int Index) const;
    // The upper and the lower corner, with the smaller and the larger time box.
    TRozvrhFocusCoordinates SelTopLeft(int Index) const;
    TRozvrhFocusCoordinates SelBottomRight(int Index) const;
    TRozvrhSelRect GetNormalizedSelRect(int Index) const;
    // True on an empty list; with one rectangle of one cell, whether Focus is that cell (the item
    // left out).
    bool IsOnlyThisCellInSelection(const TRozvrhFocusCoordinates &Focus) const;
    bool IsCellSelected(const TRozvrhFocusCoordinates &Focus) const;
    bool IsLineInSelection(const TRozvrhFocusCoordinates &Focus) const;
    bool IsGroupInSelection(const TRozvrhFocusCoordinates &Focus) const;
    static bool IsLineInNormalizedSelectionX(const TRozvrhFocusCoordinates &Focus, const TRozvrhSelRect &R);
    static bool IsGroupInNormalizedSelectionX(const TRozvrhFocusCoordinates &Focus, const TRozvrhSelRect &R);
    // Cuts Focus's group (on its time line) out of every rectangle: BeforeFoc is the last row
    // before the group, AfterFoc the first after it (time line -1 when there is none).
    void RemoveGroupFromSelection(
        const TRozvrhFocusCoordinates &Focus, TRozvrhFocusCoordinates BeforeFoc, TRozvrhFocusCoordinates AfterFoc);

protected:
    const TRozvrhSelRect &At(int Index) const;
    std::vector<TRozvrhSelRect> FRects;
};

struct TRozvrhVyucBlokSel
{
    TItemIDRec ItemID;
    bool OperationDone = false;
    bool Saved = false;
};

// The selected lesson blocks, in the order they were added. An entry keeps the block's identity
// only (no dates, no room). An index outside the list raises EListError.
class TRozvrhVyucovaniBlokSelList : public TObject
{
    ZP_CLASSNAME(TRozvrhVyucovaniBlokSelList)
public:
    void Clear() { FItems.clear(); }
    int Count() const { return int(FItems.size()); }
    int GetCount() const { return Count(); }
    // Appends without looking for an equal entry.
    void AddItem(const TItemIDRec &ItemID);
    void Del(int Index);
    // The highest matching index; -1 when none.
    int IndexOfItem(const TItemIDRec &ItemID, bool CompleteCompare) const;
    int CountOfItem(const TItemIDRec &ItemID, bool CompleteCompare) const;
    void ClearDoneFlag();
    void ClearSavedFlag();
    TItemIDRec GetItemID(int Index) const;
    bool GetOperationDone(int Index) const;
    void SetOperationDone(int Index, bool Value);
    bool GetSaved(int Index) const;
    void SetSaved(int Index, bool Value);

protected:
    TRozvrhVyucBlokSel &At(int Index);
    const TRozvrhVyucBlokSel &At(int Index) const;
    std::vector<TRozvrhVyucBlokSel> FItems;
};

// The data of the item hint (the hint code fills it).
struct TRozvrhItemSubData
{
    bool Ok = false;
    int t = 0, d = 0, g = 0, l = 0, i = 0;
    std::unique_ptr<TStringList> Hdr;
    std::unique_ptr<TStringList> Inf;
    int DltY = 0;
    int PosX = 0;
};
