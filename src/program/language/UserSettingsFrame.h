#pragma once
// The general page of the settings dialog ("uživatelské nastavení"): the shell's panels, the tip
// of the day, the hint times, opening a module more than once, the repair of the window's bounds,
// the inactivity lock and the question before closing. The values live in the main window (its
// flags and ZephroIni), the application (the hint times) and the shell's LockMin; the page loads
// them on refresh, writes them on save and shows the panels at once.
#include "package/visual/ZpFrame.h"

#include <QString>

#include <cstdint>
#include <vector>

class TFormMainZephro;
class TZpCheckBox;
class TZpComboBox;
class TZpLabel;

// One item of a combo of the page: the text shown and the value it stands for.
struct TUserSettingsItem
{
    const char *Text;
    std::int32_t Value;
};
// The items of the hint display time (ms), the hint delay (ms) and the lock (minutes).
const std::vector<TUserSettingsItem> &HintHidePauseItems();
const std::vector<TUserSettingsItem> &HintShowPauseItems();
const std::vector<TUserSettingsItem> &LockMinItems();

class TZpFrameUserSettings : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameUserSettings)
public:
    TZpFrameUserSettings(TComponent *AOwner, TFormMainZephro &Main);

    TZpCheckBox *CheckBoxPanelHint = nullptr, *CheckBoxISButton = nullptr, *CheckBoxToolBar = nullptr,
                *ZpCheckBoxDayTip = nullptr, *ZpCheckBoxMultiOpen = nullptr, *ZpCheckBoxRepairSize = nullptr,
                *ZpCheckBoxZeptatSeUkonceni = nullptr, *ZpCheckBoxLock = nullptr;
    TZpComboBox *ZpComboBoxHintHidePause = nullptr, *ZpComboBoxHintShowPause = nullptr, *ZpComboBoxLockMin = nullptr;
    TZpLabel *ZpLabelLock = nullptr;

private:
    void FillCombos();
    void Refresh();
    void Save();
    TFormMainZephro &FMain;
};
