// The module frame's settings routines. Nothing is stored in the frame: every value goes through
// the host's callbacks (a sub-frame's lead to its parent frame); an empty text means a setting
// that was never stored, and the routines fall back to their defaults.
#include "package/visual/ZpFrame.h"

#include "package/visual/ZpFormSeams.h"
#include "package/visual/ZpWinControl.h"
#include "platform/SysUtils.h"

QString ZpBoolToStr(bool Value)
{
    return Value ? QStringLiteral("1") : QStringLiteral("0");
}

bool ZpStrToBool(const QString &Value, bool Default)
{
    int N = 0;
    // Any number other than 0 counts as true, so "2" is true and "0" is false. An empty or
    // non-numeric text gives the default.
    return TryStrToInt(Value, N) ? N != 0 : Default;
}

void TZpFrame::SaveStrSetting(const QString &SetName, const QString &Value)
{
    if (OnSaveStrSetting)
        OnSaveStrSetting(SetName, Value);
}

QString TZpFrame::LoadStrSetting(const QString &SetName)
{
    // Without a host callback the result is empty, which the typed load routines treat like a
    // setting that was never stored.
    return OnLoadStrSetting ? OnLoadStrSetting(SetName) : QString();
}

void TZpFrame::SaveBoolSetting(const QString &SetName, bool Value)
{
    SaveStrSetting(SetName, ZpBoolToStr(Value));
}

bool TZpFrame::LoadBoolSetting(const QString &SetName, bool DefValue)
{
    return ZpStrToBool(LoadStrSetting(SetName), DefValue);
}

void TZpFrame::SaveIntSetting(const QString &SetName, int Value)
{
    SaveStrSetting(SetName, QString::number(Value));
}

int TZpFrame::LoadIntSetting(const QString &SetName, int DefValue)
{
    // The default also stands in for a stored text that is not a whole number.
    return StrToIntDef(LoadStrSetting(SetName), DefValue);
}

void TZpFrame::SaveFloatSetting(const QString &SetName, double Value)
{
    SaveStrSetting(SetName, FloatToStr(Value));
}

double TZpFrame::LoadFloatSetting(const QString &SetName, double DefValue)
{
    return StrToFloatDef(LoadStrSetting(SetName), DefValue);
}

void TZpFrame::SaveComponent(const QString &SetName, TZpWinControl *Component)
{
    // The argument false asks for the current settings; LoadComponentOf passes true to get the
    // defaults.
    SaveStrSetting(SetName, Component->Settings_Get(false));
}

void TZpFrame::SaveComponent(const QString &SetName, TZpGraphicControl *Component)
{
    SaveStrSetting(SetName, Component->Settings_Get(false));
}

// One body serves windowed and windowless controls, which share Settings_Get and Settings_Set but
// are separate parameter types in the public overloads.
template <class TControlClass>
void TZpFrame::LoadComponentOf(const QString &SetName, TControlClass *Component)
{
    const QString Stored = LoadStrSetting(SetName);
    if (!Stored.isEmpty()) {
        try {
            Component->Settings_Set(Stored);
            // Reached only if the control took the string without throwing; an empty or rejected
            // string goes on to the defaults below.
            return;
        } catch (const std::exception &) {
            // A string the control rejects gives way to its defaults.
        }
    }
    try {
        Component->Settings_Set(Component->Settings_Get(true));
    } catch (const std::exception &) {
        // Defaults that fail to apply leave the control as it is.
    }
}

void TZpFrame::LoadComponent(const QString &SetName, TZpWinControl *Component)
{
    LoadComponentOf(SetName, Component);
}

void TZpFrame::LoadComponent(const QString &SetName, TZpGraphicControl *Component)
{
    LoadComponentOf(SetName, Component);
}

void TZpFrame::SaveCoolTabIdx(const QString &SetName, IZpCoolTabs *CoolTabs)
{
    // Saved by ID and not by position, so the choice still fits after tabs have been reordered.
    SaveStrSetting(SetName, VarToStr(CoolTabs->GetSelectedTabID()));
}

void TZpFrame::LoadCoolTabIdx(const QString &SetName, IZpCoolTabs *CoolTabs, const QString &DefaultTabID)
{
    // A strip without tabs has nothing to select and nothing to announce.
    if (CoolTabs->TabCount() <= 0)
        return;
    const QString Stored = LoadStrSetting(SetName);
    int D = -1, I = -1, V = -1;
    // Running from last to first leaves the lowest matching index in each variable, so V ends as
    // the first visible tab.
    for (int i = CoolTabs->TabCount() - 1; i >= 0; --i) {
        const QString ID = VarToStr(CoolTabs->TabID(i));
        if (ID == DefaultTabID)
            D = i;
        if (ID == Stored)
            I = i;
        if (CoolTabs->TabVisible(i))
            V = i;
    }
    // An unknown default falls back to tab 0, which exists because the empty strip has already
    // returned.
    if (D == -1)
        D = 0;
    if (I == -1)
        I = D;
    // Example: the stored tab has index 2 but is hidden, and the default has index 1 and is
    // visible, so 1 is selected. If no tab is visible, this stays -1 and the selection is left
    // alone.
    int Selected = -1;
    if (CoolTabs->TabVisible(I))
        Selected = I;
    else if (CoolTabs->TabVisible(D))
        Selected = D;
    else
        Selected = V;
    if (Selected != -1)
        CoolTabs->SetSelTabIndexWithNoEvent(Selected);
    // Read back from the strip, since Selected may be -1. The selection was made silently, so the
    // page events are raised by hand in their usual order, with -1 as the old index.
    const int NewIndex = CoolTabs->SelectedTabIndex();
    if (auto Event = CoolTabs->CoolTabsOnCanChangePage()) {
        RefreshScreen();
        Event(nullptr, -1, NewIndex);
    }
    if (auto Event = CoolTabs->CoolTabsOnChangeActivePage()) {
        RefreshScreen();
        Event(nullptr, -1, NewIndex);
    }
    if (auto Event = CoolTabs->CoolTabsAfterChangePage()) {
        RefreshScreen();
        Event(nullptr, -1, NewIndex);
    }
    RefreshScreen();
}
