#pragma once
// Test doubles of the containers' neighbours: the page container, the tab panel, the check box,
// the date-time picker with its own edit, the data grid and a drop-down panel stand in for the
// classes that come with later parts of the package; a test owner runs the value operations as a
// form or frame will; a clock whose Sleep moves its own time.
#include "LabeledEditTestSupport.h"

#include "package/visual/ZpContainerSeams.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpPanelStyleCtrl.h"
#include "package/visual/ZpValueOperations.h"
#include "platform/StringList.h"
#include "platform/Threads.h"

#include <vector>

namespace PanelTest {

using namespace LabeledTest;

class TTestPanelBox : public TCustomZpPanelStyleCtrl
{
public:
    explicit TTestPanelBox(TComponent *AOwner = nullptr) : TCustomZpPanelStyleCtrl(AOwner) {}
    using TCustomZpPanelBoxStyleCtrl::Loaded;
};

class TTestGroupBox : public TCustomZpGroupBoxStyleCtrl
{
public:
    explicit TTestGroupBox(TComponent *AOwner = nullptr) : TCustomZpGroupBoxStyleCtrl(AOwner) {}
    void SetAccelerators(const QString &Keys) { FAccelatorList = Keys; }
};

class TTestTabPanel : public TCustomZpGroupBoxStyleCtrl, public IZpTabPanel
{
public:
    explicit TTestTabPanel(TComponent *AOwner = nullptr) : TCustomZpGroupBoxStyleCtrl(AOwner) {}
};

// Pages that record what they are asked and answer as told.
class TTestPages : public TZpWinControl, public IZpCoolPages
{
public:
    explicit TTestPages(TComponent *AOwner = nullptr) : TZpWinControl(AOwner) {}
    void SaveTabStopState() override { Calls.push_back("SaveTabStopState"); }
    void RestoreTabStopState() override { Calls.push_back("RestoreTabStopState"); }
    bool AreAllValuesEqualEnter(bool, TStrings *) override { return Log("AreAllValuesEqualEnter", Answer); }
    bool AreAllValuesValid(bool, TStrings *) override { return Log("AreAllValuesValid", Answer); }
    bool AreAllRequiredValuesFulfilled(bool, TStrings *) override { return Log("AreAllRequiredValuesFulfilled", Answer); }
    bool IsAnyComponentModified(bool) override { return Log("IsAnyComponentModified", !Answer); }
    bool IsAnyComponentRequired(bool) override { return Log("IsAnyComponentRequired", !Answer); }
    bool IsAnyComponentChecking(bool) override { return Log("IsAnyComponentChecking", !Answer); }
    void SetAllValueToEnter(bool) override { Calls.push_back("SetAllValueToEnter"); }
    void SetAllEnterToValue(bool) override { Calls.push_back("SetAllEnterToValue"); }
    void SetAllReadOnly(bool, bool) override { Calls.push_back("SetAllReadOnly"); }
    void SetAllEnabled(bool, bool) override { Calls.push_back("SetAllEnabled"); }
    void SetAllComponentsAsEmpty(bool) override { Calls.push_back("SetAllComponentsAsEmpty"); }
    void ClearAllComponents(bool) override { Calls.push_back("ClearAllComponents"); }
    void ClearAllEnterValue(bool) override { Calls.push_back("ClearAllEnterValue"); }

    bool Answer = true;
    std::vector<QString> Calls;

private:
    bool Log(const char *Name, bool Result)
    {
        Calls.push_back(QString::fromLatin1(Name));
        return Result;
    }
};

class TTestCheckBox : public TZpDataControlWithCanvas, public IZpCheckBox
{
public:
    explicit TTestCheckBox(TComponent *AOwner = nullptr) : TZpDataControlWithCanvas(AOwner) {}
    bool GetChecked(int) override { return Checked; }
    void SetChecked(int Index, bool Value) override
    {
        SetIndexes.push_back(Index);
        Checked = Value;
    }
    bool Checked = true;
    std::vector<int> SetIndexes;
};

class TTestPicker : public TZpWinControl, public IZpDateTimePicker
{
public:
    explicit TTestPicker(TComponent *AOwner = nullptr) : TZpWinControl(AOwner) {}
};

class TTestPickerEdit : public TTestEdit, public IZpEdit
{
public:
    explicit TTestPickerEdit(TComponent *AOwner = nullptr) : TTestEdit(AOwner) {}
};

class TTestGrid : public TZpWinControlWithCanvas, public IZpCoolDBGrid
{
public:
    explicit TTestGrid(TComponent *AOwner = nullptr) : TZpWinControlWithCanvas(AOwner) {}
    TWinControl *CoolGridControl() override { return this; }
    bool CoolGridReadOnly() override { return GridReadOnly; }
    void SetCoolGridReadOnly(bool Value) override { GridReadOnly = Value; }
    bool GridReadOnly = false;
};

class TTestDropDown : public TZpWinControl, public IZpDropDownPanel
{
public:
    explicit TTestDropDown(TComponent *AOwner = nullptr) : TZpWinControl(AOwner) {}
};

// A form or frame as the value operations see it: a windowed owner with a read-only state.
class TTestValueOwner : public TZpWinControl
{
public:
    explicit TTestValueOwner(TComponent *AOwner = nullptr)
        : TZpWinControl(AOwner), Ops(this, [this] { return ReadOnly; })
    {
    }
    bool ReadOnly = false;
    TZpValueOperations Ops;
};

// A manual clock whose Sleep moves its own time and records the wait.
class TSteppingClock : public TManualClock
{
public:
    void Sleep(std::uint32_t Milliseconds) override
    {
        Sleeps.push_back(Milliseconds);
        Advance(Milliseconds);
    }
    std::vector<std::uint32_t> Sleeps;
};

// A child placed in Parent.
template <class T>
T *Child(TWinControl *Parent, int X, int Y, int W, int H, const QString &Name = QString())
{
    auto *C = new T(Parent);
    C->SetParent(Parent);
    C->SetBounds(X, Y, W, H);
    if (!Name.isEmpty())
        C->SetName(Name);
    return C;
}

// An edit with a caption for error lists; invalid when MaxLength is below its text's length.
inline TTestEdit *Edit(TWinControl *Parent, int Y, const QString &Caption, const QString &Text = QString())
{
    auto *E = Child<TTestEdit>(Parent, 4, Y, 160, 21);
    E->SetCaption(Caption);
    E->SetText(Text);
    E->SetValueToEnter();
    return E;
}

} // namespace PanelTest
