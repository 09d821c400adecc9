#pragma once
// The search box: an edit on the combo base that looks a record up in a dataset as the user
// types. A pause after the last typed change it folds the text to plain lower-case ASCII, splits
// it into up to three keys and lists the matching records in the drop-down, in three tiers of
// decreasing strictness (the whole text, a key at a word start, the keys anywhere). Choosing a
// row selects its record (id, texts, icon) and fires OnChangeItem; the embedded button clears the
// selection.
#include "package/controls/ZpCombo.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TBitmap;
class TCanvas;
class TTimer;
class TZpDataSet;
class TZpField;
class TCustomZpSearchBox;

class TSearchItem : public TObject
{
    ZP_CLASSNAME(TSearchItem)
public:
    TSearchItem(const QString &AID, const QString &AText, const QString &AText2, const QString &AHint,
        const QString &ASearchText, bool ADisable, int AIconIndex, int ARecNo);

    const QString &ID() const { return FID; }
    const QString &Text() const { return FText; }
    const QString &Text2() const { return FText2; }
    const QString &Hint() const { return FHint; }
    int IconIndex() const { return FIconIndex; }
    const QString &SearchText() const { return FSearchText; }
    bool Disable() const { return FDisable; }
    int RecNo() const { return FRecNo; }
    // 96-DPI pixels: a second line makes the row taller.
    int ItemHeight() const { return FText2.isEmpty() ? 22 : 36; }

private:
    QString FID, FText, FText2, FHint;
    int FIconIndex;
    QString FSearchText;
    bool FDisable;
    int FRecNo;
};

using TOnSearch = std::function<void(TObject *Sender, const QString &KeyA, const QString &KeyB, const QString &KeyC)>;
using TOnChangeItem = std::function<void(TObject *Sender, TSearchItem *SearchItem)>;

// Lower case, trimmed, diacritics folded, and whatever is still not ASCII a question mark.
QString SearchBoxFoldText(const QString &Text);
// How well a key matches a search text: 0 absent, 1 at the start, 2 elsewhere (an empty key 2).
// A number matches only where no digit touches its first occurrence (then 1).
int SearchBoxKeyScore(const QString &Key, const QString &Value);
// Text for the row markup: &, < and > written as entities.
QString SearchBoxEscape(const QString &Text);

// The drop-down: its owner paints it and takes its mouse; the bottom right corner widens it.
class TZpSearchDropPanel : public TCustomZpComboPanel
{
    ZP_CLASSNAME(TZpSearchDropPanel)
public:
    explicit TZpSearchDropPanel(TComponent *AOwner);
    bool MustKillHints() override { return false; }
    bool Resizing() const { return FResizing; }

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoMouseLeave() override;

private:
    TCustomZpSearchBox *Box() const;
    bool InCorner(int X, int Y);

    bool FResizing = false;
    int FPressX = 0;
    int FPressWidth = 0;
};

class TCustomZpSearchBox : public TCustomZpCombo
{
    ZP_CLASSNAME(TCustomZpSearchBox)
public:
    static constexpr TColor HotColor = TColor(0xFBD6BA);
    static constexpr TColor HighlightColor = TColor(0xFBD69A);
    static constexpr int ButtonIcon = 559;
    static constexpr int HintIcon = 491;
    static constexpr int FooterIcon = 556;

    explicit TCustomZpSearchBox(TComponent *AOwner);
    ~TCustomZpSearchBox() override;

    // ---- data
    TZpDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TZpDataSet *Value) { FDataSet = Value; }
    const QString &FieldNameID() const { return FFieldNameID; }
    void SetFieldNameID(const QString &Value) { FFieldNameID = Value; }
    const QString &FieldNameText() const { return FFieldNameText; }
    void SetFieldNameText(const QString &Value) { FFieldNameText = Value; }
    const QString &FieldNameText2() const { return FFieldNameText2; }
    void SetFieldNameText2(const QString &Value) { FFieldNameText2 = Value; }
    const QString &FieldNameHint() const { return FFieldNameHint; }
    void SetFieldNameHint(const QString &Value) { FFieldNameHint = Value; }
    const QString &FieldNameSearchText() const { return FFieldNameSearchText; }
    void SetFieldNameSearchText(const QString &Value) { FFieldNameSearchText = Value; }
    const QString &FieldNameStatus() const { return FFieldNameStatus; }
    void SetFieldNameStatus(const QString &Value) { FFieldNameStatus = Value; }
    const QString &FieldNameIconIndex() const { return FFieldNameIconIndex; }
    void SetFieldNameIconIndex(const QString &Value) { FFieldNameIconIndex = Value; }

    // ---- selection
    const QString &SelectedItemID() const { return FSelectedItemID; }
    void SetSelectedItemID(const QString &ID);
    const QString &SelectedItemText() const { return FSelectedItemText; }
    void SetSelectedItemText(const QString &Text);
    const QString &SelectedItemText2() const { return FSelectedItemText2; }
    int SelectedItemIconIndex() const { return FSelectedItemIconIndex; }
    const QString &SearchKeyA() const { return FSearchKeyA; }
    const QString &SearchKeyB() const { return FSearchKeyB; }
    const QString &SearchKeyC() const { return FSearchKeyC; }
    unsigned SearchPause() const { return FSearchPause; }
    void SetSearchPause(unsigned Value);
    TTimer *SearchTimer() const { return FTimerSearchWait.get(); }

    // ---- rows
    int RowCount() const { return int(FSearchList.size()); }
    TSearchItem *Row(int Index) const;
    int ItemIndex() const { return FItemIndex; }
    int HotIndex() const { return FHotIndex; }
    // Rows added since the last search.
    int AddedCount() const { return FCount; }
    int AddItem(const QString &sID, const QString &sCaption, const QString &sCaption2, const QString &sHint,
        const QString &sSearchText, bool Disable, int IconIndex);
    // A row from the dataset's current record; -1 when a row with its id is listed already.
    int AddItemFormDataSet();
    void Search();
    void SelectFromPanel();
    void SelectFromID();
    void SelectNone();
    void SetNext();
    void SetPrior();
    // The row under a point of the drop-down, or -1.
    int GetItemPartAt(int X, int Y);
    // The rows shown: at most DropDownCount.
    int ShownCount() const;

    // ---- drop-down
    int GetItemHeight() override { return 17; }
    void ShowDropDownPanel() override;
    void HideDropDownPanel() override;
    // The shown rows' heights and the footer, at the control's DPI.
    int SearchDropDownHeight();
    TZpSearchDropPanel *Panel() const;
    void DoPaintPanel(TZpSearchDropPanel *Panel, TCanvas *Canvas);
    // The row's markup: bold text over the second line, grey italics when disabled.
    QString RowMarkup(int Index) const;
    // What the footer says: more rows than shown, no rows, or nothing.
    QString FooterText() const;
    void PanelMouseMove(TZpSearchDropPanel *Panel, int X, int Y);
    void PanelMouseUp(TZpSearchDropPanel *Panel, int X, int Y);
    void PanelMouseLeave();

    void SetTextValue(const QString &NewValue) override;
    void DoButton1Click() override;

    TOnSearch OnSearch;
    TOnChangeItem OnChangeItem;

protected:
    void WasENChange() override;
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    void WMKillFocus(TMessage &Message) override;
    void CMExit(TMessage &Message) override;
    void Dispatch(TMessage &Message) override;

private:
    // The first record (in dataset order) whose field has the value, as the only row.
    bool FindOnly(const QString &FieldName, const QString &Value);
    int FirstShownRowWithID(const QString &ID) const;
    bool RowSelectable(int Index) const;
    // Leaving the edit: the highlighted row is chosen unless it is disabled.
    void LeaveSelect();
    void ClearRows();

    TZpDataSet *FDataSet = nullptr;
    int FCount = 0;
    int FItemIndex = -1;
    int FHotIndex = -1;
    std::unique_ptr<TTimer> FTimerSearchWait;
    QString FFieldNameID = QStringLiteral("id");
    QString FFieldNameText = QStringLiteral("text");
    QString FFieldNameText2 = QStringLiteral("text2");
    QString FFieldNameHint = QStringLiteral("hint");
    QString FFieldNameSearchText = QStringLiteral("searchtext");
    QString FFieldNameStatus = QStringLiteral("status");
    QString FFieldNameIconIndex = QStringLiteral("iconindex");
    QString FSearchKeyA, FSearchKeyB, FSearchKeyC;
    std::vector<std::unique_ptr<TSearchItem>> FSearchList;
    QString FSelectedItemID, FSelectedItemText, FSelectedItemText2;
    int FSelectedItemIconIndex = -1;
    unsigned FSearchPause = 250;
    bool FChangeLock = false;
    std::unique_ptr<TBitmap> FPanelBuffer;
};

class TZpSearchBox : public TCustomZpSearchBox
{
    ZP_CLASSNAME(TZpSearchBox)
public:
    explicit TZpSearchBox(TComponent *AOwner) : TCustomZpSearchBox(AOwner) {}
};
