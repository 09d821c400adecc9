#pragma once
// The radio group: a group box that owns one radio button per line of its Items, arranged in
// columns; ItemIndex is the checked line. The buttons belong to the group: they are neither
// stored with a form nor given to anyone else.
#include "package/controls/ZpGroupBox.h"
#include "package/controls/ZpRadioButton.h"

#include <functional>
#include <memory>
#include <vector>

class TCustomZpRadioGroup;
class TStringList;
class TStrings;

class TZpGroupButton : public TZpRadioButton
{
    ZP_CLASSNAME(TZpGroupButton)
public:
    explicit TZpGroupButton(TCustomZpRadioGroup *RadioGroup);
    ~TZpGroupButton() override;

protected:
    // The radio button's keys, then the group's; a key press goes to the group, and Backspace or
    // Space is dropped when the group may not be changed.
    void KeyDown(WORD &Key, TShiftState Shift) override;
    void KeyPress(QChar &Key) override;
    // The arrow keys are the group's own (they choose within it), not the form's.
    void WndProc(TMessage &Message) override;

private:
    // An arrow key: the neighbouring button in its direction (round the group) takes the focus
    // and is chosen, as in any radio group.
    void StepTo(bool Forward);

    TCustomZpRadioGroup *FGroup;
};

class TCustomZpRadioGroup : public TCustomZpGroupBox
{
    ZP_CLASSNAME(TCustomZpRadioGroup)
public:
    explicit TCustomZpRadioGroup(TComponent *AOwner);
    ~TCustomZpRadioGroup() override;

    // 1 .. 16.
    int Columns() const { return FColumns; }
    void SetColumns(int Value);
    // -1 .. the last line; while a form is read it is only stored.
    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    TStrings *Items() const;
    void SetItems(TStrings *Value);
    bool UseRecoloring() const { return FUseRecoloring; }
    void SetUseRecoloring(bool Value);
    virtual bool CanModify() { return true; }

    int ButtonCount() const { return int(FButtons.size()); }
    TZpGroupButton *Buttons(int Index) const { return FButtons.at(std::size_t(Index)); }
    // Reads the group's stored state through Read; the buttons follow afterwards.
    void ReadState(const std::function<void()> &Read);

protected:
    friend class TZpGroupButton;
    void Loaded() override;
    bool CanAutoSize(int &NewWidth, int &NewHeight) override;
    void CMFontChanged(TMessage &Message) override;
    void WMSize(TMessage &Message) override;

private:
    void ItemsChange(TObject *Sender);
    void ItemChange(TObject *Sender);
    void UpdateButtons();
    // One tab stop for the whole group: the chosen button, or the first while none is chosen, so
    // that Tab goes past the group in one step.
    void UpdateTabStops();
    void SetButtonCount(int Value);
    void ArrangeButtons();

    int FColumns = 1;
    int FItemIndex = -1;
    bool FReading = false;
    bool FUpdating = false;
    std::unique_ptr<TStringList> FItems;
    std::vector<TZpGroupButton *> FButtons;
    bool FUseRecoloring = true;
};

class TZpRadioGroup : public TCustomZpRadioGroup
{
    ZP_CLASSNAME(TZpRadioGroup)
public:
    explicit TZpRadioGroup(TComponent *AOwner) : TCustomZpRadioGroup(AOwner) {}
};
