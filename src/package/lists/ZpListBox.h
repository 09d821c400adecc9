#pragma once
// The package's list box: the platform's list box window inside the labelled control base, with
// its item list, styles (standard, owner-drawn fixed or variable, virtual), columns, tab stops
// and sorting, plus per-item hints, type-ahead with a time-out, selection on right-click, Ctrl+A
// and Ctrl+C, fixed selection colours, the wheel handed to the parent at the ends, and scrolling
// by dragging with a glide.
#include "package/visual/ZpListControl.h"
#include "package/visual/ZpMouseDynamic.h"
#include "platform/Exceptions.h"
#include "platform/Menus.h"
#include "platform/OutOfResources.h"
#include "platform/StringList.h"

#include <cstdint>
#include <functional>
#include <memory>

class TCanvas;
class TControlCanvas;
class TListBoxWindow;
class TCustomZpListBox;
struct TDrawItemStruct;

using TLBGetDataEvent = std::function<void(TWinControl *Control, int Index, QString &Data)>;
using TLBGetDataObjectEvent = std::function<void(TWinControl *Control, int Index, TObject *&DataObject)>;
using TLBFindDataEvent = std::function<int(TWinControl *Control, const QString &FindString)>;

// What a row holds besides its text, as it travels while rows are rebuilt (a text replaced, a
// row moved, the window made anew): the caller's item data and, in descendants, their own
// per-row record.
struct TZpListBoxRowData
{
    std::intptr_t Data = 0;
    std::shared_ptr<TObject> Extra;
};

// The items: all storage is the window's (or the events' in the virtual styles).
class TZpListBoxStrings : public TStrings
{
    ZP_CLASSNAME(TZpListBoxStrings)
public:
    explicit TZpListBoxStrings(TCustomZpListBox *ListBox) : FListBox(ListBox) {}

    int Add(const QString &S) override;
    int AddObject(const QString &S, TObject *AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const QString &S) override;
    void Exchange(int Index1, int Index2) override;
    void Move(int CurIndex, int NewIndex) override;
    int IndexOf(const QString &S) const override;
    TCustomZpListBox *ListBox() const { return FListBox; }

protected:
    QString Get(int Index) const override;
    int GetCount() const override;
    TObject *GetObject(int Index) const override;
    void Put(int Index, const QString &S) override;
    void PutObject(int Index, TObject *AObject) override;
    void SetUpdateState(bool Updating) override;

private:
    int InsertAt(int Index, const QString &S, bool Append);
    TCustomZpListBox *FListBox;
};

class TCustomZpListBox : public TCustomZpMultiSelectListControl
{
    ZP_CLASSNAME(TCustomZpListBox)
    friend class TZpListBoxStrings;

public:
    explicit TCustomZpListBox(TComponent *AOwner);
    ~TCustomZpListBox() override;

    // ---- the list-control slots
    void Clear() override;
    int GetCount() override;
    int GetItemIndex() override;
    void SetItemIndex(int Value) override;
    void AddItem(const QString &Item, TObject *AObject) override;
    void ClearSelection() override;
    void SelectAll() override;
    void DeleteSelected() override;
    void CopySelection(TCustomZpListControl *Destination) override;
    void CopySelection(TCustomZpComboListControl *Destination) override;
    int GetSelCount() override;
    void SetMultiSelect(bool Value) override;
    // ---- own slots, in order
    virtual void LoadRecreateItems(TStrings *RecreateItems);
    virtual void SaveRecreateItems(TStrings *RecreateItems);
    virtual void DrawItem(int Index, const TRect &Rect, TOwnerDrawState State);
    virtual void MeasureItem(int Index, int &Height);
    // Item data and the native store.
    virtual TZpListBoxRowData InternalGetItemData(int Index);
    virtual void InternalSetItemData(int Index, const TZpListBoxRowData &AData);
    virtual std::intptr_t GetItemData(int Index);
    virtual void SetItemData(int Index, std::intptr_t AData);
    virtual void ResetContent();
    virtual void DeleteString(int Index);
    // A row was put into the window at Index (descendants keep per-row records beside it).
    virtual void RowInserted(int) {}

    TZpListBoxStrings *Items() const { return FItems.get(); }
    // A virtual style becomes its stored twin first; validity is checked again.
    void SetItems(TStrings *Value);
    TStringList *Hints() const { return FHints.get(); }
    void SetHints(TStrings *Value) { FHints->Assign(Value); }

    // Virtual styles only: Exception "Listbox (%s) style must be virtual in order to set Count".
    void SetCount(int Value);
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    bool ExtendedSelect() const { return FExtendedSelect; }
    void SetExtendedSelect(bool Value);
    bool IntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    int ItemHeight();
    void SetItemHeight(int Value);
    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TListBoxStyle Style() const { return FStyle; }
    void SetStyle(TListBoxStyle Value);
    int TabWidth() const { return FTabWidth; }
    void SetTabWidth(int Value);
    unsigned SearchFilterTimeout() const { return FSearchFilterTimeout; }
    void SetSearchFilterTimeout(unsigned Value) { FSearchFilterTimeout = Value; }
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool Value) { FRightClickSelect = Value; }
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    int ScrollWidth();
    void SetScrollWidth(int Value);
    // EListError "List index out of bounds (%d)" for a row the window lacks.
    bool Selected(int Index);
    void SetSelected(int Index, bool Value);
    int TopIndex();
    void SetTopIndex(int Value);
    // -1 outside the client area; off every row: -1 with Existing, else the count.
    int ItemAtPos(TPoint Pos, bool Existing);
    TRect ItemRect(int Index);
    // The canvas of the row being drawn.
    TCanvas *Canvas() const;
    bool IsVirtual() const { return FStyle == lbVirtual || FStyle == lbVirtualOwnerDraw; }
    const QString &Filter() const { return FFilter; }

    // ---- drag scrolling (tests read and drive it)
    const TZpMouseDynamic &MouseDynamic() const { return FMouseDynamic; }
    void MouseDynamicTimerTick() { FMouseDynamic.Tick(); }

    TDrawItemEvent OnDrawItem;
    TMeasureItemEvent OnMeasureItem;
    TLBGetDataEvent OnData;
    TLBFindDataEvent OnDataFind;
    TLBGetDataObjectEvent OnDataObject;

protected:
    void HintInClientArea(THintInfo *HintInfo) override;
    void WndProc(TMessage &Message) override;
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void DestroyWnd() override;
    void PaintWindow(HDC DC) override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void CMMouseWheel(TMessage &Message) override;
    void WMSize(TMessage &Message) override;
    void ChangeScale(int M, int D) override;
    void DoSetFocus() override;
    void DoKillFocus() override;
    virtual void CNDrawItem(TMessage &Message);
    virtual void CNMeasureItem(TMessage &Message);
    virtual void CNCommand(TMessage &Message);
    // The window made anew with the current properties; items, top row and current row kept.
    void RecreateListBox();
    TListBoxWindow *ListWindow();
    bool LoadingOrDestroying() const;

private:
    LRESULT Send(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    void SetColumnWidth();
    // The selected rows in order (multi-selection), else the current one.
    void ForEachSelected(const std::function<void(int)> &Fn);
    void FollowMouse();
    void DoTypeAhead(QChar Key);

    int FColumns = 0;
    int FTabWidth = 0;
    int FItemHeight = 13;
    int FCount = 0;
    bool FExtendedSelect = true;
    bool FIntegralHeight = false;
    bool FSorted = false;
    bool FAutoComplete = true;
    TListBoxStyle FStyle = lbStandard;
    std::unique_ptr<TControlCanvas> FCanvas;
    TCanvas *FDrawCanvas = nullptr;
    std::unique_ptr<TZpListBoxStrings> FItems;
    std::unique_ptr<TStringList> FHints;
    unsigned FSearchFilterTimeout = 500;
    bool FRightClickSelect = true;
    int FOldCount = -1;
    int FSaveTopIndex = -1;
    int FSaveItemIndex = -1;
    std::unique_ptr<TStringList> FSaveItems;
    QString FFilter;
    std::uint32_t FLastTime = 0;
    bool FMoving = false;
    int FScrollWidth = 0;
    TZpMouseDynamic FMouseDynamic;
    std::unique_ptr<TListBoxWindow> FWindow;
};

class TZpListBox : public TCustomZpListBox
{
    ZP_CLASSNAME(TZpListBox)
public:
    explicit TZpListBox(TComponent *AOwner) : TCustomZpListBox(AOwner) {}
};
