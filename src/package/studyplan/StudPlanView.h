/*
 * Holds a study plan's subjects, shows them and lets the user change them in one control. Each
 * semester's header record owns its column's subject list, the runs of groups found in it and the
 * index from visible to data rows; years and degrees are linked to it by parent ID. A subject's
 * priority string carries its type and group marks, from which colours and group boxes are worked
 * out. Painting takes sizes from the current display mode and colours from the colours object,
 * both tied to the view by a plain back pointer. Header painting must precede data painting,
 * because it fixes where the columns lie. User actions are reported through function members.
 */
#pragma once
// The study-plan view: semester columns under a header of degrees, years and semesters, each
// column listing its subjects ordered by type, compulsory-optional groups lined up across the
// semesters of a year, check boxes within the limits of each group, and subjects dragged between
// semesters and views. Model and types: StudPlanModel.cpp; headers, loading and the focused
// subject: StudPlanHeaders.cpp; order, groups and states: StudPlanOrder.cpp; display modes and
// rectangles: StudPlanGeometry.cpp; painting: StudPlanPaint.cpp; mouse, keys and hints:
// StudPlanInput.cpp; dragging: StudPlanDrag.cpp.
#include "package/timetable/ZPPBaseViewer.h"
#include "platform/DragDrop.h"
#include "platform/Variants.h"

#include <QFont>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TStudPlanView;

namespace StudPlan {
// A group's limit as its captions and hints write it: "?" when it has none.
inline QString LimitText(const Variant &V)
{
    // Null and empty both mean "no limit" and are tested before AsInteger. A limit of 0 is a real
    // value and is written as 0.
    return V.IsNull() || V.IsEmpty() ? QStringLiteral("?") : QString::number(V.AsInteger());
}
} // namespace StudPlan
class TZpDataSet;
class TZpDPIInfo;

ZP_DECLARE_EXCEPTION(EStudPlanView, Exception);

// PaintItmBox counts the first two as enabled and the last two as disabled; the two Yes values
// carry the check mark. The order is No, Yes, Yes, No, so enabled and disabled counterparts do not
// lie a fixed number apart.
enum TStavPredmetu { iisENo, iisEYes, iisDYes, iisDNo };
// Tells which limits of a group its caption names: subjects, credits, or both. The last two values
// differ in the joining text, FOrText for gwmLimitOneOfThem and FAndText for gwmLimitBothOfThem.
enum TGroupWorkMode { gwmLimitPredmety, gwmLimitKredity, gwmLimitOneOfThem, gwmLimitBothOfThem };
// Header painting numbers the same levels from 1 to 3, one above these values: a semester is 2
// here but level 3 in FHeaderClickItem.
enum THeaderType { hetDegree, hetYear, hetSemester };

enum TStudPlanOption {
    spoFlatHeader,
    // Besides showing the check boxes, this decides where the credits end: left of the box when
    // set, at the right edge of the text area when not.
    spoCheckboxsVisible,
    spoSemesterClickable,
    spoYearClickable,
    spoDegreeClickable,
    spoCanBeDragSource,
    spoCanBeDragTarget,
    spoShowDropPosition,
    spoHideExtendedHintLines,
};
using TStudPlanOptions = TSet<TStudPlanOption>;

// One subject row of a semester column (or a filler row the ordering made).
class TItemInfo
{
public:
    // Everything but Garant and ZakonceniText.
    void Assign(const TItemInfo &Source);

    // PaintItmBox draws a filler as a disabled box and stops before any text or check box, so its
    // texts are not painted. Its Povinnost still picks the box colour.
    bool BlankItem = false;
    QString PredmetID;
    QString PredmetPlanuID;
    QString Zkratka;
    QString Nazev;
    QString Garant;
    QString Kredity;
    QString PVSkupinaID;
    // The priority string: type index in characters 1-2, two zero characters, the
    // multi-semester mark, the position mark, then the group ID.
    QString Povinnost;
    QString TypPredmetu;
    QString ZakonceniText;
    // Painting does not write the effect of a full group into this field: PaintItmBox derives the
    // disabled form anew each time, so the subject looks enabled again as soon as the group is no
    // longer full.
    TStavPredmetu Stav = iisENo;
};
using TItemInfoList = std::vector<std::unique_ptr<TItemInfo>>;

// A compulsory-optional group with its limits (an integer, or Null for none) and counts.
class TGroupInfo
{
public:
    virtual ~TGroupInfo() = default;
    void Assign(const TGroupInfo &Source);
    // Full with its done subjects.
    bool SkupinaJePlna() const;
    // Full / over its limits with done, checked and AddPredmetu more subjects of AddKreditu
    // credits.
    bool SkupinaBudePlna(int AddPredmetu, const QString &AddKreditu) const;
    bool SkupinaBudePreplnena(int AddPredmetu, const QString &AddKreditu) const;
    void AddPredmet(const TItemInfo *Item);
    void DelPredmet(const TItemInfo *Item);

    QString CisloSkupiny;
    QString NazevSkupiny;
    // The limits start as the integer 0, not as Null, so a group left unfilled is captioned with
    // 0-0 rather than ?-?. "No limit" has to be set as Null on purpose.
    Variant MinPocetPredmetu{0};
    Variant MaxPocetPredmetu{0};
    Variant MinPocetKreditu{0};
    Variant MaxPocetKreditu{0};
    int AktPocetPredmetu = 0;
    int NewPocetPredmetu = 0;
    int AktPocetKreditu = 0;
    int NewPocetKreditu = 0;
    TGroupWorkMode WorkMode = gwmLimitPredmety;
};

// One run of a group in one column: its first and last data row.
class TGrpInfo : public TGroupInfo
{
public:
    // Both ends belong to the run and count data rows, not rows on screen. With one hidden row
    // above it, a run from 4 to 6 lies on visible rows 3 to 5.
    int FStartRow = 0;
    int FEndRow = 0;
};
using TGrpInfos = std::vector<std::unique_ptr<TGrpInfo>>;
using TVisibleIdx = std::vector<int>;

// One header button; a semester's also holds the column.
struct THeadButtonInfo
{
    QString Caption;
    // For a year the ID of its degree, for a semester the ID of its year. PaintHeader compares it
    // exactly, letter case included, and paints no button without a match. Where the level above
    // has no headers at all, it must be empty to match.
    QString Parent;
    bool Actual = false;
    int Num = 0;
    // Owned here together with GrpInfo. PaintData dereferences both for the subjects it paints, so
    // a semester that lists data rows in VisibleIdx must have them.
    std::unique_ptr<TItemInfoList> Data;
    std::unique_ptr<TGrpInfos> GrpInfo;
    // Entry r gives the data row shown at visible row r: with entries 0, 1, 4, visible row 2 shows
    // data row 4. Rows past the end are empty.
    TVisibleIdx VisibleIdx;
    // Set by PaintHeader in view coordinates, with the horizontal scroll offset already added. It
    // is as old as the last header paint that drew this button, so after a change of layout it is
    // out of date until then.
    TRect LastRect;
};

// The hint target.
struct TStudPlanHintSubData
{
    int ItemX = 0;
    int ItemY = 0;
    bool Grp = false;
    int PosX = 0;
    int DltY = 0;
};

// The metrics of one display mode.
class TDisplayModeOptions : public TPersistent
{
    ZP_CLASSNAME(TDisplayModeOptions)
public:
    TDisplayModeOptions(TStudPlanView *AOwner, bool AMini);
    void Assign(TPersistent *Source) override;
    void UpdateByFont();

    bool Frame() const { return FFrame; }
    // The switch setters pass their field by reference to SetSwitch and the pixel setters to
    // SetMetric, so what a change sets off is written once for each kind rather than in each
    // property.
    void SetFrame(bool Value) { SetSwitch(FFrame, Value); }
    bool ShowDoneChk() const { return FShowDoneChk; }
    void SetShowDoneChk(bool Value) { SetSwitch(FShowDoneChk, Value); }
    bool ShowDoneLight() const { return FShowDoneLight; }
    void SetShowDoneLight(bool Value) { SetSwitch(FShowDoneLight, Value); }
    bool AdditionalSpaceForGroup() const { return FAdditionalSpaceForGroup; }
    void SetAdditionalSpaceForGroup(bool Value) { SetSwitch(FAdditionalSpaceForGroup, Value); }
    // Joined to the number of credits without a space, so a wanted space belongs in this text.
    QString CreditsText() const { return FCreditsText; }
    void SetCreditsText(const QString &Value);
    int CreditsOffset() const { return FCreditsOffset; }
    // Gap between the right end of the credits and the check box; not used while check boxes are
    // hidden.
    void SetCreditsOffset(int Value) { SetMetric(FCreditsOffset, Value); }
    int CellSpaceL() const { return FCellSpaceL; }
    void SetCellSpaceL(int Value) { SetMetric(FCellSpaceL, Value); }
    int CellSpaceR() const { return FCellSpaceR; }
    void SetCellSpaceR(int Value) { SetMetric(FCellSpaceR, Value); }
    int CellSpaceT() const { return FCellSpaceT; }
    void SetCellSpaceT(int Value) { SetMetric(FCellSpaceT, Value); }
    int CellSpaceB() const { return FCellSpaceB; }
    void SetCellSpaceB(int Value) { SetMetric(FCellSpaceB, Value); }
    int CellSpaceM() const { return FCellSpaceM; }
    void SetCellSpaceM(int Value) { SetMetric(FCellSpaceM, Value); }
    int TextSpaceL() const { return FTextSpaceL; }
    void SetTextSpaceL(int Value) { SetMetric(FTextSpaceL, Value); }
    int TextSpaceR() const { return FTextSpaceR; }
    void SetTextSpaceR(int Value) { SetMetric(FTextSpaceR, Value); }
    int TextSpaceT() const { return FTextSpaceT; }
    void SetTextSpaceT(int Value) { SetMetric(FTextSpaceT, Value); }
    int TextSpaceB() const { return FTextSpaceB; }
    void SetTextSpaceB(int Value) { SetMetric(FTextSpaceB, Value); }
    int TextSpaceM() const { return FTextSpaceM; }
    void SetTextSpaceM(int Value) { SetMetric(FTextSpaceM, Value); }
    bool ColumnWidthAutomatic() const { return FColWidthAutomatic; }
    void SetColumnWidthAutomatic(bool Value);
    int ColumnWidth() const { return FColWidth; }
    void SetColumnWidth(int Value);

    bool IsCurrent() const;
    bool DisplayModeIndex() const { return FDisplayModeIndex; }

    // A plain back pointer: the view holds these objects, not the other way round, so nothing is
    // freed through it.
    TStudPlanView *FOwner;
    bool FDisplayModeIndex;
    int FTxtHeight = 0;
    // Vertical shift of the first text line, which holds the abbreviation and the credits.
    // FTxtOffset2 does the same for the name line.
    int FTxtOffset1 = 0;
    int FTxtOffset2 = 0;
    // The name line starts at the text top plus FLinHeight, FTextSpaceM and FTxtOffset2: with 16,
    // 2 and 1 that is 19 pixels down.
    int FLinHeight = 0;
    int FChkOffset = 0;
    int FBokWidth = 0;
    // The whole step from one row to the next. PaintData places cells this far apart and adds
    // nothing, so the space around the boxes has to be part of it. Values under 1 are taken as 1
    // there, because it divides by the height.
    int FRowHeight = 0;
    // Width of one semester button and so of its column. A year's button has no width of its own:
    // it is as wide as its semesters together.
    int FColWidth = 0;
    int FCellSpaceL = 0, FCellSpaceR = 0, FCellSpaceT = 0, FCellSpaceB = 0, FCellSpaceM = 0;
    int FTextSpaceL = 0, FTextSpaceR = 0, FTextSpaceT = 0, FTextSpaceB = 0, FTextSpaceM = 0;
    int FCreditsOffset = 0;
    bool FColWidthAutomatic = true;
    bool FFrame = true;
    // Whether disabled subjects show the frame of their check box. The mark of a checked subject
    // is painted either way.
    bool FShowDoneChk = false;
    // Besides the paler colours, this takes the frame off the boxes of full groups and of disabled
    // subjects without the focus, even where FFrame is set.
    bool FShowDoneLight = true;
    // When set, the group box and the first subject box of a run give up their top pixel row to a
    // line in the top group line colour, and the group lines that PaintCell makes grow by one
    // pixel downwards.
    bool FAdditionalSpaceForGroup = false;
    QString FCreditsText;

protected:
    TPersistent *GetOwner() const;
    int Pix(int V) const;

private:
    void SetSwitch(bool &Field, bool Value);
    void SetMetric(int &Field, int Value);
    void UpdateCellSX();
    void UpdateCellSY();
};

class TDisplayModeOptionsNormal : public TDisplayModeOptions
{
    ZP_CLASSNAME(TDisplayModeOptionsNormal)
public:
    explicit TDisplayModeOptionsNormal(TStudPlanView *AOwner);
};

class TDisplayModeOptionsMini : public TDisplayModeOptions
{
    ZP_CLASSNAME(TDisplayModeOptionsMini)
public:
    explicit TDisplayModeOptionsMini(TStudPlanView *AOwner);
};

// Setters store and repaint only on a real change, and only the part that uses the colour: the
// header for its background, the data area for the other four.
class TStudPlanColors : public TPersistent
{
    ZP_CLASSNAME(TStudPlanColors)
public:
    explicit TStudPlanColors(TStudPlanView *AOwner) : FOwner(AOwner) {}
    void Assign(TPersistent *Source) override;
    TColor BackgroundForHeader() const { return FBgHeaderColor; }
    void SetBackgroundForHeader(TColor Value);
    TColor BackgroundForData() const { return FBgDataColor; }
    void SetBackgroundForData(TColor Value) { SetDataColor(FBgDataColor, Value); }
    TColor Frame() const { return FFrameColor; }
    void SetFrame(TColor Value) { SetDataColor(FFrameColor, Value); }
    TColor TopGrpLineColor() const { return FTopGrpLineColor; }
    void SetTopGrpLineColor(TColor Value) { SetDataColor(FTopGrpLineColor, Value); }
    TColor BottomGrpLineColor() const { return FBottomGrpLineColor; }
    void SetBottomGrpLineColor(TColor Value) { SetDataColor(FBottomGrpLineColor, Value); }
    void Invalidate();
    void InvalidateData();
    void InvalidateHeader();

protected:
    TPersistent *GetOwner() const;

private:
    void SetDataColor(TColor &Field, TColor Value);

    TStudPlanView *FOwner;
    // Fills the header where there is no button. The button face comes from cHeaderFace in the
    // painting code, which has the same value, so changing this colour alone makes the gaps stand
    // out from the buttons.
    TColor FBgHeaderColor = TColor(0xF0F0F0);
    TColor FBgDataColor = TColor(0xFFFFFF);
    TColor FFrameColor = 0;
    TColor FTopGrpLineColor = 0;
    TColor FBottomGrpLineColor = 0;
};

// A dragged subject: a copy of it (its type ID in Povinnost, no group) and its picture held at
// (FX, FY).
class TStudPlanViewDragObjectEx : public TDragControlObjectEx
{
    ZP_CLASSNAME(TStudPlanViewDragObjectEx)
public:
    // The subject comes in field by field and is kept in FItem, so the drag does not depend on the
    // source column's own item still being there at the drop.
    TStudPlanViewDragObjectEx(TControl *DragStartControl, int X, int Y, TBitmap *Bmp, const QString &PredmetID,
        const QString &PredmetPlanuID, const QString &Zkratka, const QString &Nazev, const QString &Garant,
        const QString &Kredity, const QString &PVSkupinaID, const QString &Povinnost, TStavPredmetu Stav,
        const QString &TypPredmetu, const QString &ZakonceniText);
    ~TStudPlanViewDragObjectEx() override;
    TDragImageList *GetDragImages() override;
    TCursor GetDragCursor(bool Accepted, int X, int Y) override;
    // Tells the view that started the drag where it ended.
    void EndDrag(TObject *Target, int X, int Y) override;

    std::unique_ptr<TDragImageList> FDragImageList;
    std::unique_ptr<TItemInfo> FItem;
    int FX = 0;
    int FY = 0;
    int FIdx = -1;
};

using TGroupGetInfoEvent = std::function<void(TObject *Sender, TGroupInfo *GrpInfo)>;
using TGroupClickEvent = std::function<void(TObject *Sender, TGroupInfo *GrpInfo)>;
using TGroupContextPopup = std::function<void(TObject *Sender, TGroupInfo *GrpInfo, TPoint MousePos)>;
using TCheckEvent = std::function<void(TObject *Sender, const QString &PredmetID, const QString &PredmetPlanuID,
    bool OldState, bool &NewState)>;
using TActHeaderChangedEvent = std::function<void(TObject *Sender, const QString &ID, int Idx, int Num,
    THeaderType HeaderType, bool NewActivity)>;
using THeaderClickEvent =
    std::function<void(TObject *Sender, const QString &ID, int Idx, int Num, THeaderType HeaderType)>;
using TGetHeaderCaption = std::function<void(TObject *Sender, const QString &ID, int Idx, int Num,
    THeaderType HeaderType, QString &Caption)>;
using TItemDeletedEvent = std::function<void(TObject *Sender, const QString &SemesterID, const QString &PredmetID,
    const QString &PredmetPlanuID)>;
using TItemInsertedEvent = std::function<void(TObject *Sender, const QString &SemesterID, const QString &PredmetID,
    const QString &PredmetPlanuID, const QString &NewPVSkupinaID, const QString &NewPovinnost)>;
using TCanDropItemEvent = std::function<void(TObject *Sender, const TItemInfo &PredmetInfo,
    const QString &SemesterID, int SemesterIdx, int SemesterNum, bool &CanDrop)>;
using THeaderContextPopup = std::function<void(TObject *Sender, const QString &ID, int Idx, int Num,
    THeaderType HeaderType, TPoint MousePos)>;
using TItemContextPopup = std::function<void(TObject *Sender, const QString &SemesterID, const QString &PredmetID,
    const QString &PredmetPlanuID, TPoint MousePos)>;
using TCanDeleteItemDragedOffEvent = std::function<void(TObject *Sender, TObject *Target, const QString &SemesterID,
    const QString &PredmetID, const QString &PredmetPlanuID, bool &DeleteItem)>;
// The control's drag events (the view points them at its own handlers).
using TStartDragEvent = std::function<void(TObject *Sender, TDragObject *&DragObject)>;
using TDragOverEvent =
    std::function<void(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept)>;
using TDragDropEvent = std::function<void(TObject *Sender, TObject *Source, int X, int Y)>;
using TEndDragEvent = std::function<void(TObject *Sender, TObject *Target, int X, int Y)>;

// A header list: IDs in insertion order (duplicates allowed, looked up without regard to case),
// each with its record.
class TStudPlanHeaderList
{
public:
    int Count() const { return int(FIDs.size()); }
    // The reference points into the list and is good only until IDs are added or removed.
    const QString &ID(int I) const;
    // Records are held by pointer, so this address survives additions to the list and ends with
    // the record's deletion. The list keeps ownership.
    THeadButtonInfo *Info(int I) const;
    // -1 when absent.
    int IndexOf(const QString &ID) const;
    // The list's index error for an absent ID.
    int Find(const QString &ID) const;
    void Add(const QString &ID, std::unique_ptr<THeadButtonInfo> Info);
    void Delete(int I);
    const QStringList &IDs() const { return FIDs; }

private:
    QStringList FIDs;
    std::vector<std::unique_ptr<THeadButtonInfo>> FInfos;
};

class TStudPlanView : public TZPPBaseViewer, public IDragTarget
{
    ZP_CLASSNAME(TStudPlanView)
    friend class TDisplayModeOptions;
    friend class TStudPlanColors;
    friend class TStudPlanViewDragObjectEx;

public:
    explicit TStudPlanView(TComponent *AOwner);
    ~TStudPlanView() override;
    void Clear() override;

    // ---- subject types (StudPlanModel.cpp)
    void SetDefaultTypes();
    void SetTypes(TZpDataSet *Data, const QString &fnameTypeID, const QString &fnameTypePriority,
        const QString &fnameTypeColor, const QString &DefaultTypeID, const QString &TypeIDBeforePV, TColor PVColor,
        const QString &fnameTypeName, const QString &PVName);
    void SetTypesAsColor(TZpDataSet *Data, const QString &fnameTypeColor);
    void ShowAllTypes();
    void ShowType(const QString &TypeID);
    void HideType(const QString &TypeID);
    void SetTypeVisibility(const QString &TypeID, bool Show);
    TColor PovinnostToColor(const QString &TypeID);
    QString TypeToPriority(const QString &TypeID, const QString &GrpID);
    QString PriorityToType(const QString &Priority) const;
    QString PriorityToPovinnostName(const QString &Priority) const;
    TColor PriorityToColor(const QString &Priority) const;
    bool ItemIsVisible(const QString &Priority) const;
    TColor PVTypeToColor() const;
    QString GetTypeBeforePV() const;
    const QStringList &ItemTypes() const { return FItemTypes; }
    const QStringList &ItemTypeNames() const { return FItemTypeNames; }
    const QStringList &ShowTypes() const { return FShowTypes; }
    QString DefTypeID() const { return FDefTypeID; }

    // ---- headers (StudPlanHeaders.cpp)
    void AddDegree(const QString &ID, const QString &Caption, int Num);
    void AddYear(const QString &ID, const QString &DegreeID, const QString &Caption, int Num);
    void AddSemester(const QString &ID, const QString &YearID, const QString &Caption, int Num);
    void DelDegree(const QString &ID);
    void DelYear(const QString &ID);
    void DelSemester(const QString &ID);
    void ClearData();
    QString GetCaption(const QString &HeaderID, THeaderType HeaderType) const;
    void SetCaption(const QString &HeaderID, THeaderType HeaderType, const QString &NewCaption);
    QString GetSemesterIDParent(const QString &SemesterID) const;
    QString GetYearIDParent(const QString &YearID) const;
    const QStringList &DegreeID() const { return FDegreeList.IDs(); }
    const QStringList &YearID() const { return FYearList.IDs(); }
    // An index into this list is the x of a cell. It need not match the order on screen, since
    // semesters are painted year by year: with S1 in year A, S2 in B and S3 in A, the screen shows
    // S1, S3, S2.
    const QStringList &SemesterID() const { return FSemesterList.IDs(); }
    THeadButtonInfo *DegreeInfo(int I) const { return FDegreeList.Info(I); }
    THeadButtonInfo *YearInfo(int I) const { return FYearList.Info(I); }
    THeadButtonInfo *SemesterInfo(int I) const { return FSemesterList.Info(I); }

    // ---- activation
    void SetActiveDegree(const QString &DegreeID);
    void SetActiveYear(const QString &YearID);
    void SetActiveSemester(const QString &SemesterID);
    void SetNoActiveHeader();
    // The header type alone says nothing: it starts as hetDegree while no header is active, so the
    // ID decides.
    bool IsAnyHeaderActive() const { return !FActiveHeaderID.isEmpty(); }
    THeaderType ActiveHeaderType() const { return FActiveHeaderType; }
    QString ActiveHeaderID() const { return FActiveHeaderID; }
    QString ActiveDegreeID() const;
    int ActiveYearIDCount() const;
    QString GetActiveYearID(int Index) const;
    int ActiveSemesterIDCount() const;
    QString GetActiveSemesterID(int Index) const;

    // ---- loading
    void AddAllHeaders(TZpDataSet *Data, const QString &fnameDegreeID, const QString &fnameDegreeNum,
        const QString &fnameYearID, const QString &fnameYearNum, const QString &fnameSemesterID,
        const QString &fnameSemesterNum);
    void AddAllData(TZpDataSet *Data, const QString &fnameSemesterID, const QString &fnamePredmetID,
        const QString &fnamePredmetPlanuID, const QString &fnameZkratka, const QString &fnameNazev,
        const QString &fnameGarant, const QString &fnameKredity, const QString &fnamePVSkupinaID,
        const QString &fnamePovinnost, const QString &fnameTypPredmetu, const QString &fnameZakonceniText);
    void AddData(const QString &SemesterID, TZpDataSet *Data, const QString &fnamePredmetID,
        const QString &fnamePredmetPlanuID, const QString &fnameZkratka, const QString &fnameNazev,
        const QString &fnameGarant, const QString &fnameKredity, const QString &fnamePVSkupinaID,
        const QString &fnamePovinnost, const QString &fnameTypPredmetu, const QString &fnameZakonceniText,
        const QString &FltrColumnName, const QString &FltrColumnVal);
    TItemInfo *AddDataItem(const QString &SemesterID);
    static QString RepairGrpID(const QString &GrpID);

    // ---- credit sums
    int GetSumaKredituForSemester(const QString &SemesterID, const QString &TypeID) const;
    int GetSumaKredituForYear(const QString &YearID, const QString &TypeID) const;
    int GetSumaKredituForDegree(const QString &DegreeID, const QString &TypeID) const;
    int GetSumaKredituForAll(const QString &TypeID) const;

    // ---- the focused subject
    TPoint FocusedItemXY() const { return TPoint(FXFocus, FYFocus); }
    // The point is column index and visible row, and it may name a row without a subject:
    // PaintData highlights an empty row in focus too.
    void SetFocusedItemXY(const TPoint &P) { SetXYFocus(P); }
    int FocusedItem_SemesterIdx() const { return FXFocus; }
    QString FocusedItem_SemesterID() const;
    int FocusedItem_SemesterNum() const;
    QString FocusedItem_YearID() const;
    int FocusedItem_YearIdx() const;
    int FocusedItem_YearNum() const;
    QString FocusedItem_DegreeID() const;
    int FocusedItem_DegreeIdx() const;
    int FocusedItem_DegreeNum() const;
    QString FocusedItem_PredmetID() const;
    QString FocusedItem_PredmetPlanuID() const;
    QString FocusedItem_Zkratka() const;
    QString FocusedItem_Nazev() const;
    QString FocusedItem_Garant() const;
    QString FocusedItem_Kredity() const;
    void SetFocusedItem_Kredity(const QString &Value);
    QString FocusedItem_PVSkupinaID() const;
    void SetFocusedItem_PVSkupinaID(const QString &Value);
    QString FocusedItem_Povinnost() const;
    void SetFocusedItem_Povinnost(const QString &Value);
    QString FocusedItem_TypPredmetu() const;
    QString FocusedItem_ZakonceniText() const;
    TStavPredmetu FocusedItem_Stav() const;

    // ---- order, groups and states (StudPlanOrder.cpp)
    void UpdateData();
    void SetDoneStatusFor(const QString &PredmetID);
    void SetDoneStatusFor(TZpDataSet *Data, const QString &fnamePredmetID);
    void SetDoneStatusFor(TZpDataSet *Data, const QString &fnameDegreeNum, const QString &fnameYearNum,
        const QString &fnameSemesterNum, const QString &fnamePredmetID);
    void SetDisableStatusForPredmetID(const QString &PredmetID, bool OnlyIfItIsEnabled);
    void SetDisableStatusForPredmetPlanuID(const QString &PredmetPlanuID, bool OnlyIfItIsEnabled);
    bool SetCheck(const QString &PredmetPlanuID, bool Status);
    void UncheckAllEnabled();
    void DeleteFocusedItem();

    // ---- geometry (StudPlanGeometry.cpp)
    void UpdateHeaderSize();
    TRect GetHeaderRectActual();
    TRect GetCellRect(int x, int y);
    TItemInfoList *GetColData(int x) const;
    // The subject at visible row y of column x (nullptr: none).
    TItemInfo *GetColItem(int x, int y) const;
    TGrpInfo *GetGrpInfo(int x, int y, TVisibleIdx *&VisibleIdx) const;
    TGrpInfo *GetGrpInfo(int x, int y) const;
    static int GetGrpDBOffset(const TVisibleIdx &VisibleIdx, int y);
    // Needs no view, only the index and the runs of one column. A result of nullptr means the row
    // is in no group, and PaintCell then paints just the subject box.
    static TGrpInfo *GetGrpInfo(const TVisibleIdx &VisibleIdx, const TGrpInfos &Runs, int y);
    // Has to answer for any row y of the run, not only the first, because PaintCell cuts the
    // result out of the clearing of each row. C is the cell of row y.
    TRect GetGrpRect(const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y) const;
    TRect GetNoGrpRect(const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y) const;
    TRect GetMultiGrpAfterItmBoxRect(const TRect &C, const TVisibleIdx &V, const TGrpInfo *G, int y) const;
    TRect GetMultiGrpBeginTopLineRect(const TRect &C) const;
    TRect GetMultiGrpBeginBottomLineRect(const TRect &C) const;
    TRect GetMultiGrpEndTopLineRect(const TRect &C) const;
    TRect GetMultiGrpEndBottomLineRect(const TRect &C) const;
    TRect GetGrpTopLineRect(const TRect &C) const;
    TRect GetGrpBottomLineRect(const TRect &C) const;
    // The rectangles nest: this gives the subject box within cell C, GetTxtRect the text area
    // within that box, and GetChkRect places the check box from the text area.
    TRect GetItmRect(const TRect &C) const;
    TRect GetTxtRect(const TRect &I) const;
    TRect GetChkRect(const TRect &T);
    void SetXYFocus(const TPoint &P);
    void SetXFocus(int x) { SetXYFocus(TPoint(x, FYFocus)); }
    void SetYFocus(int y) { SetXYFocus(TPoint(FXFocus, y)); }
    bool SetFocusToItemInSemesterByPredmetPlanuID(const QString &SemesterID, const QString &PredmetPlanuID);
    void InvalidateCell(int x, int y);
    void InvalidateData();
    void InvalidateHeader();
    void InvalidateGroup(int x, int y);
    // Slot 1 is the mini mode, slot 0 the normal one. Painting uses the result without a null
    // test, so both slots must be filled before the first paint.
    TDisplayModeOptions *Current() const { return FDisplayModeOptions[FMiniMode ? 1 : 0]; }
    int ViewDPIpix(int Pix);
    // The view's DPI entry (during a paint the one looked up at its start).
    TZpDPIInfo *ViewDPI();

    // ---- painting (StudPlanPaint.cpp)
    void PaintItmBox(TCanvas *ACanvas, TRect R, TItemInfo *Item, bool Done, bool Focused, int x, int y,
        bool FirstItmOfGrp);
    // The caption of a group box ("2-3 p.", "1-2 p. nebo 5-10 kr." ...).
    QString GroupCaption(const TGroupInfo *Grp) const;
    // The caption shortened with a trailing "..." to Height pixels in the canvas's font.
    static QString FitGroupCaption(TCanvas *ACanvas, const QString &Caption, int Height);

    // ---- interaction (StudPlanInput.cpp)
    void MouseToCellXY(int MX, int MY, int &CX, int &CY);
    void DoSetCheck(int x, int y);
    bool CanShowHint(const TPoint &MousePos, TRect &HintShowRect, TRect &HintHoldRect, void *&ItemSubData) override;
    void HintPaintProc(TCanvas *ACanvas, void *ItemSubData) override;
    const TStudPlanHintSubData &ItemSubData() const { return FItemSubData; }
    TPoint CheckingItem() const { return FCheckingItem; }
    TPoint GrpClickItem() const { return FGrpClickItem; }
    TPoint HeaderClickItem() const { return FHeaderClickItem; }

    // ---- dragging (StudPlanDrag.cpp)
    bool CanDragIt(int X, int Y) override;
    void Drag_Start(TObject *Sender, TDragObject *&DragObject);
    void Drag_Over(TObject *Sender, TObject *Source, int X, int Y, TDragState State, bool &Accept);
    void Drag_Drop(TObject *Sender, TObject *Source, int X, int Y);
    void Drag_End(TObject *Sender, TObject *Target, int X, int Y);
    void SetDropDestItem(TPoint NewValue, TDragObject *DragObject);
    // Column and visible row; the bar is painted at the upper edge of that row. To show a place
    // after the last subject, y is therefore one more than that subject's row.
    TPoint DropDestItem() const { return FDropDestItem; }
    TPoint DraggedItem() const { return FDraggedItem; }
    void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept) override;
    void DragDrop(TObject *Source, int X, int Y) override;

    // Events fire only when neither loading nor designing.
    bool Firing() const;
    // The drag loop took the release: the button and drag states go as a release takes them.
    void DragLoopEnded();

    // ---- properties
    bool ReadOnly() const { return FReadOnly; }
    // Only stores the flag; nothing is repainted.
    void SetReadOnly(bool Value) { FReadOnly = Value; }
    // Returned by value: changing the copy does nothing to the view until it is passed to
    // SetOptions.
    TStudPlanOptions Options() const { return FOptions; }
    void SetOptions(TStudPlanOptions Value);
    bool MiniMode() const { return FMiniMode; }
    void SetMiniMode(bool Value);
    TStudPlanColors *Colors() const { return FColors.get(); }
    // Copies the values and leaves the passed object with the caller, unlike the display mode
    // setters below, which take ownership.
    void SetColors(TStudPlanColors *Value) { FColors->Assign(Value); }
    TDisplayModeOptions *DisplayModeOptions_Normal() const { return FDisplayModeOptions[0]; }
    TDisplayModeOptions *DisplayModeOptions_Mini() const { return FDisplayModeOptions[1]; }
    // The view takes the object over and frees the one it held.
    void SetDisplayModeOptions_Normal(TDisplayModeOptions *Value) { SetDisplayModeOptions(0, Value); }
    void SetDisplayModeOptions_Mini(TDisplayModeOptions *Value) { SetDisplayModeOptions(1, Value); }
    QString TextOr() const { return FOrText; }
    // GroupCaption joins its parts without adding spaces. A caption such as "1-2 p. nebo 5-10 kr."
    // needs " p.", " nebo " and " kr." set with their own spaces.
    void SetTextOr(const QString &Value) { SetText(FOrText, Value); }
    QString TextAnd() const { return FAndText; }
    void SetTextAnd(const QString &Value) { SetText(FAndText, Value); }
    QString TextPredmetu() const { return FPredmetuText; }
    void SetTextPredmetu(const QString &Value) { SetText(FPredmetuText, Value); }
    QString TextKreditu() const { return FKredituText; }
    void SetTextKreditu(const QString &Value) { SetText(FKredituText, Value); }
    int RowCount() const { return FRowCount; }
    int HeaderSY() const { return FHeaderSY; }
    int HeaderButtonSY() const { return FHeaderButtonSY; }

    // ---- events
    TGroupGetInfoEvent OnGroupGetInfo;
    // An event nobody has set is an empty std::function, and calling one throws, so it has to be
    // tested before the call.
    TGroupClickEvent OnGroupClick;
    TGroupContextPopup OnGroupContextPopup;
    // NewState comes by reference, so a handler can write its own value back. OnCanDropItem and
    // OnCanDeleteItemDragedOff take their answer through the last argument in the same way.
    TCheckEvent OnCheck;
    TNotifyEvent OnSelect;
    TActHeaderChangedEvent OnActHeaderChange;
    THeaderClickEvent OnHeaderClick;
    TNotifyEvent OnReadOnlyCheck;
    TGetHeaderCaption OnGetHeaderCaption;
    TItemDeletedEvent OnItemDeleted;
    TItemInsertedEvent OnItemInserted;
    TCanDropItemEvent OnCanDropItem;
    THeaderContextPopup OnHeaderContextPopup;
    TItemContextPopup OnItemContextPopup;
    TCanDeleteItemDragedOffEvent OnCanDeleteItemDragedOff;
    TStartDragEvent OnStartDrag;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TEndDragEvent OnEndDrag;

protected:
    void Loaded() override;
    void Paint() override;
    int GetClientSYActual() override;
    TRect GetClientRectActual() override;
    void DeltaScroll(int DeltaX, int DeltaY) override;
    void DoEndUpdate() override;
    void HandleMouseDownL(TMessage &Message) override;
    void HandleMouseDownR(TMessage &Message) override;
    void HandleMouseUpL(TMessage &Message) override;
    void HandleMouseUpR(TMessage &Message) override;
    int GetUpdatedXRange() override;
    int GetUpdatedYRange() override;
    void Dispatch(TMessage &Message) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void DoBeginDrag() override;

    bool Destroying() const { return FStates.Contains(xcsDestroying); }

    // ---- model internals
    void SortData();
    void iSortData(TItemInfoList &List);
    void UpdateByShowTypes();
    void DeleteItem(int x, int y);
    void InsertItem(int x, int y, const QString &PredmetID, const QString &PredmetPlanuID, const QString &Zkratka,
        const QString &Nazev, const QString &Garant, const QString &Kredity, const QString &PVSkupinaID,
        const QString &Povinnost, const QString &TypPredmetu, const QString &ZakonceniText);
    // The data row of visible row y of column x (-1: none); with every type shown the row itself.
    int DataRowOf(int x, int y) const;
    bool AllTypesShown() const;
    // The run of column x covering data row r.
    TGrpInfo *RunAtDataRow(int x, int r) const;
    int TypeIndexOf(const QString &Priority) const;
    int ColumnCount() const { return FSemesterList.Count(); }
    int ColumnWidthSum(int Level, const QString &ID);

    // ---- painting internals
    void PaintHeader();
    void PaintData();
    // Rgx comes back as a new region or 0 and is the caller's until handed to ClearCell, which
    // deletes it. A call without a ClearCell after it leaks the handle.
    TRect PrepareCell(const TRect &CellRect, HRGN Rgn, HRGN &Rgx, int x, int y);
    void ClearCell(const TRect &CellRect, HRGN Rgn, HRGN &Rgx, int x, int y);
    void PaintCell(HRGN Rgn, const TRect &CellRect, TItemInfo *Item, const TVisibleIdx &VisibleIdx,
        const TGrpInfos &GrpInfos, int ColNum, int RowNum, int RowNum1, int Idx);
    void PaintGrpBox(TRect R, TGrpInfo *Grp, int x, int y, int DBOffset);
    void PaintNoGrpBox(TRect R, TGrpInfo *Grp, int x, int y, int DBOffset);
    void PaintMultiGrpAfterItmBox(TRect R, TGrpInfo *Grp, int x, int y, int DBOffset);
    void PaintNoMultiGrpAfterItmBox(const TRect &R);
    void PaintTopGrpLine(const TRect &R);
    void PaintBottomGrpLine(const TRect &R);
    // Shared by the captioned box, the plain box and the margin after the subject boxes. R is a
    // copy because the routine may cut a pixel row off its top.
    void PaintGroupBoxCommon(TRect R, TGrpInfo *Grp, int x, int DBOffset, bool WithText);
    TShapedText ShapedText(TCanvas *ACanvas, const QString &Text);
    QString NameWithDots(TCanvas *ACanvas, const QString &Text, int Width);

    // ---- interaction internals
    // What a point of the data area hits: the cell (CX -1: none), its subject and check box,
    // the group run and whether the point lies in the group's area.
    struct TCellHit
    {
        int CX = -1, CY = -1;
        TRect IR, HR;
        TGrpInfo *Grp = nullptr;
        bool Full = false;
        bool InGroupArea = false;
    };
    TCellHit HitCell(TPoint P);
    void HandleMouseDown(TMessage &Message);
    void HandleMouseUp(TMessage &Message);
    void SetCheckingItem(TPoint P);
    void SetGrpClickItem(TPoint P);
    void SetHeaderClickItem(TPoint P);
    // Level 1..3 and the button index of a header point; false outside the band or a button.
    bool HeaderHit(int X, int Y, int &Level, int &Index);
    void MakeCD(int &First, int &Last);

    void SetDisplayModeOptions(int Index, TDisplayModeOptions *Value);
    void SetText(QString &Field, const QString &Value);
    TStudPlanHeaderList &ListOf(THeaderType T);
    const TStudPlanHeaderList &ListOf(THeaderType T) const;
    void FireActChange(THeadButtonInfo *Info, const QString &ID, int Idx, THeaderType T, bool NewActivity);
    void DeleteSemesterAt(int I);
    void ActivateUp(THeaderType T, QString ID);

public:
    // Model state (the tests and the painting helpers read it).
    TStudPlanHeaderList FDegreeList;
    TStudPlanHeaderList FYearList;
    TStudPlanHeaderList FSemesterList;
    QStringList FItemTypes;
    std::vector<TColor> FItemTypeColors;
    QStringList FItemTypeNames;
    QStringList FShowTypes;
    QString FDefTypeID;
    TStudPlanOptions FOptions;
    bool FReadOnly = false;
    bool FMiniMode = false;
    // Plain pointers, yet the view owns both objects: setting a new one through
    // SetDisplayModeOptions frees the old.
    TDisplayModeOptions *FDisplayModeOptions[2] = {nullptr, nullptr};
    std::unique_ptr<TStudPlanColors> FColors;
    int FHeaderButtonSY = 0;
    // Height of the whole header band; the data rows start here. FHeaderButtonSY is a single
    // button row: at 24, degrees take 0 to 24, years 24 to 48 and semesters 48 to 72.
    int FHeaderSY = 0;
    int FXFocus = 0;
    int FYFocus = 0;
    // Bounds the rows in which PaintData highlights an empty cell in focus, so it can exceed the
    // number of subjects in a short column.
    int FRowCount = 0;
    THeaderType FActiveHeaderType = hetDegree;
    QString FActiveHeaderID;
    QString FOrText;
    QString FAndText;
    QString FPredmetuText;
    QString FKredituText;
    // The cell whose check box is painted pressed, at 80 percent of its colour. Here and in the
    // pressed and drop points below, -1, -1 matches no cell or button.
    TPoint FCheckingItem{-1, -1};
    TPoint FGrpClickItem{-1, -1};
    // X is the button's index in its header list and Y its level from 1 to 3, unlike the
    // neighbouring points, which hold column and row.
    TPoint FHeaderClickItem{-1, -1};
    TPoint FDropDestItem{-1, -1};
    TPoint FDraggedItem{-1, -1};
    TStudPlanHintSubData FItemSubData;
    // When false, cells are cleared whole and the boxes painted over them, so the pixels under the
    // boxes are painted twice.
    bool FUseRegions = true;
    TZpDPIInfo *FPaintDPI = nullptr;
    // Shaped box texts and shortened names of the font FShapedFont.
    QHash<QString, TShapedText> FShaped;
    QHash<QString, QString> FDotted;
    // The font both caches were filled in. ShapedText compares it on each call, so a change of
    // font or DPI needs no separate step to empty them.
    QFont FShapedFont;
    using TZPPBaseViewer::FNewClickPosL;
    using TZPPBaseViewer::FXOffset;
    using TZPPBaseViewer::FYOffset;
};

// Channels times Per %, saturated at 255.
TColor ColorPer(TColor Color, int Per);
// A blend toward white: Per 100 keeps the colour, 0 gives white.
TColor ColorJas(TColor Color, int Per);
