#pragma once
// The administration page of the settings dialog ("administrace uživatelského nastavení"): clears
// every settings record of the user on the server, backs them all up to an INI file and restores
// them from one (UserSettingsBackupFile.h). Each action reloads the program's settings afterwards.
#include "package/visual/ZpFrame.h"

#include <QString>

class TFormMainZephro;
class TOpenDialog;
class TSaveDialog;
class TZpImBtn;
class TZpLabel;
class TZpPanel;

class TZpFrameUserSettings2 : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameUserSettings2)
public:
    TZpFrameUserSettings2(TComponent *AOwner, TFormMainZephro &Main);

    // The three actions of the buttons.
    void ClearSettings();
    void BackupSettings();
    void RestoreSettings();

    TZpPanel *ZpPanelClear = nullptr, *ZpPanelRestore = nullptr, *ZpPanelBackup = nullptr;
    TZpLabel *ZpLabelClear = nullptr, *ZpLabelRestore = nullptr, *ZpLabelBackup = nullptr;
    TZpImBtn *ZpImBtnClear = nullptr, *ZpImBtnRestore = nullptr, *ZpImBtnBackup = nullptr;
    TOpenDialog *OpenDialog = nullptr;
    TSaveDialog *SaveDialog = nullptr;

private:
    // The program's settings and the active module's, read again from the server.
    void ReloadSettings();
    TFormMainZephro &FMain;
};
