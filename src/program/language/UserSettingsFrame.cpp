/*
 * Lets the user set the program's display, hint, start and lock options, and carries them between
 * the controls and the running program. Each combo works by index into a list that pairs a text
 * with a number, so filling, selecting and reading must use the same list. The lists are filled on
 * creation; refresh then loads the controls from the main window's flags, the settings store, the
 * hint times and LockMin. Save takes the same way back and applies the panel options at once.
 */
#include "program/language/UserSettingsFrame.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpLabel.h"
#include "package/visual/ZpPanel.h"
#include "platform/Forms.h"

namespace {

constexpr int cLabelWidth = 250;
constexpr int cSettingsRowHeight = 34;

// The index of the item whose value is Value, -1 when none is.
int IndexOfValue(const std::vector<TUserSettingsItem> &Items, std::int32_t Value)
{
    // Only an exact match counts: in the hide list 5000 gives index 2, while 3000 gives -1. If a
    // value stood twice in a list, the first would be taken.
    for (std::size_t i = 0; i < Items.size(); ++i)
        if (Items[i].Value == Value)
            return int(i);
    return -1;
}

// The combo is cleared first, so a second call does not double the items. They are added in list
// order, which is what makes a combo index valid for Items as well.
void Fill(TZpComboBox *Combo, const std::vector<TUserSettingsItem> &Items)
{
    Combo->Items()->Clear();
    for (const TUserSettingsItem &Item : Items)
        Combo->Items()->Add(QString::fromUtf8(Item.Text));
}

// The selected item's value; false when nothing is selected.
bool SelectedValue(TZpComboBox *Combo, const std::vector<TUserSettingsItem> &Items, std::int32_t &Value)
{
    // The index is checked at both ends before use. On false, Value keeps what it had, possibly
    // from an earlier combo, so callers must test the result before using it.
    const int Index = Combo->GetItemIndexPrg();
    if (Index < 0 || Index >= int(Items.size()))
        return false;
    Value = Items[std::size_t(Index)].Value;
    return true;
}

} // namespace

const std::vector<TUserSettingsItem> &HintHidePauseItems()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The values are milliseconds: "1 min" is 60000. The order matters to Refresh, which
    // falls back to index 2, here 5000.
    static const std::vector<TUserSettingsItem> Items = {
        {"1 sec", 1000},   {"2 sec", 2000},   {"5 sec", 5000},   {"10 sec", 10000},  {"20 sec", 20000},
        {"30 sec", 30000}, {"1 min", 60000}, {"2 min", 120000}, {"5 min", 300000}, {"10 min", 600000},
    };
    return Items;
}

const std::vector<TUserSettingsItem> &HintShowPauseItems()
{
    // Milliseconds again, with 0 for a hint without delay. The fallback index 2 means 250 here.
    static const std::vector<TUserSettingsItem> Items = {
        {"ihned", 0},    {"1/10 sec", 100}, {"1/4 sec", 250}, {"1/2 sec", 500},
        {"1 sec", 1000}, {"2 sec", 2000},   {"5 sec", 5000},  {"1 min", 60000},
    };
    return Items;
}

const std::vector<TUserSettingsItem> &LockMinItems()
{
    // These values are minutes, unlike the two lists above: "2 hod" is 120. They go into LockMin
    // unconverted.
    static const std::vector<TUserSettingsItem> Items = {
        {"30 min", 30}, {"1 hod", 60}, {"2 hod", 120}, {"3 hod", 180}, {"4 hod", 240},
    };
    return Items;
}

TZpFrameUserSettings::TZpFrameUserSettings(TComponent *AOwner, TFormMainZephro &Main) : TZpFrame(AOwner), FMain(Main)
{
    SetName(QStringLiteral("ZpFrameUserSettings"));
    SetTranslateModul(trmZephro);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    SetBounds(0, 0, 490, 380);
    // The running position of the next row. Check and Combo place their controls at it and move it
    // on by one row, so the order of the calls below is the order on the page.
    int Top = 8;
    // A label of the row's width beside its control.
    // A label of the row's width beside its control, room for two lines.
    auto RowLabel = [this](const QString &Name, const QString &Text, int Top) {
        // Top is this lambda's own parameter and hides the running position, so placing a label
        // alone does not move to the next row.
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(this);
        L->SetAutoSize(false);
        L->SetAlignmentVert(taCenterVert);
        L->SetWordWrap(true);
        L->SetText(Text);
        L->SetBounds(8, Top, cLabelWidth, cSettingsRowHeight - 2);
        return L;
    };
    // The controls start at 8 + 250 + 8 = 266, and (34 - 22) / 2 = 6 centres a control of height
    // 22 in its row.
    const int ControlLeft = 8 + cLabelWidth + 8, ControlTop = (cSettingsRowHeight - 22) / 2;
    auto Check = [&](const QString &Name, const QString &Label, bool Checked) {
        RowLabel(QStringLiteral("ZpLabel") + Name, Label, Top);
        auto *C = new TZpCheckBox(this);
        C->SetName(Name);
        C->SetParent(this);
        C->SetCaption(QStringLiteral("Ano"));
        C->SetBounds(ControlLeft, Top + ControlTop, 80, 22);
        C->SetCheckedPlain(Checked);
        Top += cSettingsRowHeight;
        return C;
    };
    // The combo's own label would cut the longer texts: a wrapping label stands beside it.
    auto Combo = [&](const QString &Name, const QString &Label) {
        RowLabel(QStringLiteral("ZpLabel") + Name, Label, Top);
        auto *C = new TZpComboBox(this);
        C->SetName(Name);
        C->SetParent(this);
        C->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
        C->SetCaption(Label);
        C->SetLabelVisible(false);
        C->SetBounds(ControlLeft, Top + ControlTop, 120, 22);
        Top += cSettingsRowHeight;
        return C;
    };
    // The last argument is only the state until the first refresh. The ten rows made here end at 8
    // + 10 * 34 = 348, within the page's height of 380; one more visible row would reach 382 and
    // need a taller page.
    CheckBoxPanelHint = Check(QStringLiteral("CheckBoxPanelHint"), QStringLiteral("Zobrazit spodní panel s nápovědou?"), false);
    CheckBoxISButton = Check(QStringLiteral("CheckBoxISButton"), QStringLiteral("Zobrazit tlačítko \"Menu IS Zephro\"? "), false);
    CheckBoxToolBar =
        Check(QStringLiteral("CheckBoxToolBar"), QStringLiteral("Zobrazit panel nástrojů (panel s tlačítky)?"), false);
    ZpCheckBoxDayTip = Check(QStringLiteral("ZpCheckBoxDayTip"), QStringLiteral("Zobrazit po spuštění Tip dne?"), true);
    ZpComboBoxHintHidePause = Combo(QStringLiteral("ZpComboBoxHintHidePause"),
                                    QStringLiteral("Čas, po který se zobrazuje bublinová nápověda"));
    ZpComboBoxHintShowPause = Combo(QStringLiteral("ZpComboBoxHintShowPause"),
                                    QStringLiteral("Čas, za který se zobrazí bublinová nápověda"));
    ZpCheckBoxMultiOpen = Check(QStringLiteral("ZpCheckBoxMultiOpen"),
                                QStringLiteral("Povolit otevření modulu vícekrát? (jen ty, co to umožňují)"), false);
    ZpCheckBoxRepairSize =
        Check(QStringLiteral("ZpCheckBoxRepairSize"),
              QStringLiteral("Povolit automatické opravení velikosti a polohy Zephra po spuštění?"), false);
    ZpComboBoxLockMin = Combo(QStringLiteral("ZpComboBoxLockMin"), QStringLiteral("Čas, za který se zamkne Zephro"));
    ZpCheckBoxZeptatSeUkonceni =
        Check(QStringLiteral("ZpCheckBoxZeptatSeUkonceni"), QStringLiteral("Zeptat se před ukončením Zephra"), true);
    // Kept hidden: the lock follows the computer's own lock on no platform here.
    ZpLabelLock = RowLabel(QStringLiteral("ZpLabelLock"), QStringLiteral("Nezamykat Zephro při zamčeném počítači?"), Top);
    ZpLabelLock->SetVisible(false);
    ZpCheckBoxLock = new TZpCheckBox(this);
    ZpCheckBoxLock->SetName(QStringLiteral("ZpCheckBoxLock"));
    ZpCheckBoxLock->SetParent(this);
    ZpCheckBoxLock->SetCaption(QStringLiteral("Ano"));
    ZpCheckBoxLock->SetBounds(ControlLeft, Top + ControlTop, 80, 22);
    ZpCheckBoxLock->SetVisible(false);

    // Refresh selects combo items by index, so the lists have to be filled before it runs.
    OnCreate = [this](TObject *) { FillCombos(); };
    OnDBRefresh = [this](TObject *) { Refresh(); };
    OnDBSave = [this](TObject *) { Save(); };
    // Whether the page may close is left to the comparison with the entered values. Refresh and
    // Save both call SetAllValueToEnter as soon as the controls and the program agree.
    OnCanClose = [this](TObject *, bool &CanClose) { CanClose = AreAllValuesEqualEnter(true); };
}

void TZpFrameUserSettings::FillCombos()
{
    Fill(ZpComboBoxHintHidePause, HintHidePauseItems());
    Fill(ZpComboBoxHintShowPause, HintShowPauseItems());
    Fill(ZpComboBoxLockMin, LockMinItems());
    // A time outside its list passes -1 here; Refresh puts the fallback item in its place. The
    // lock combo is filled but gets its selection only in Refresh.
    ZpComboBoxHintHidePause->SetItemIndexPrg(IndexOfValue(HintHidePauseItems(), GuiApplication()->HintHidePause()));
    ZpComboBoxHintShowPause->SetItemIndexPrg(IndexOfValue(HintShowPauseItems(), GuiApplication()->HintPause()));
}

void TZpFrameUserSettings::Refresh()
{
    // A time not in the list shows the third item.
    const int Hide = IndexOfValue(HintHidePauseItems(), GuiApplication()->HintHidePause());
    // The fallback is more than display: a hide time of 3000 is shown as "5 sec", and the next
    // save sets it to 5000.
    ZpComboBoxHintHidePause->SetItemIndexPrg(Hide >= 0 ? Hide : 2);
    const int Show = IndexOfValue(HintShowPauseItems(), GuiApplication()->HintPause());
    ZpComboBoxHintShowPause->SetItemIndexPrg(Show >= 0 ? Show : 2);
    ZpCheckBoxDayTip->SetCheckedPlain(FMain.bDayTip);
    ZpCheckBoxMultiOpen->SetCheckedPlain(FMain.bMultiOpen);
    ZpCheckBoxRepairSize->SetCheckedPlain(FMain.bAutoRepairSize);
    const TIni &Ini = *FMain.ZephroIni;
    // The second argument is the value used when the key is missing. Save repeats the defaults of
    // the three panel keys when it applies them, so both places must be changed together.
    CheckBoxPanelHint->SetCheckedPlain(Ini.Read(QStringLiteral("PanelHintVisible"), true));
    CheckBoxISButton->SetCheckedPlain(Ini.Read(QStringLiteral("PanelStartVisible"), false));
    CheckBoxToolBar->SetCheckedPlain(Ini.Read(QStringLiteral("PanelTopIconVisible"), true));
    ZpCheckBoxZeptatSeUkonceni->SetCheckedPlain(Ini.Read(QStringLiteral("ZeptatSePriUkonceni"), true));
    // A lock time not in the list keeps the selection.
    if (const int Lock = IndexOfValue(LockMinItems(), LockMin); Lock >= 0)
        ZpComboBoxLockMin->SetItemIndexPrg(Lock);
    SetAllValueToEnter(true);
}

// A time is taken over only from a combo with a selection; without one the running value stays.
// The day tip, multiple opening and size repair options are only set in the main window here,
// while the panel and exit options go into the settings store.
void TZpFrameUserSettings::Save()
{
    std::int32_t Value = 0;
    if (SelectedValue(ZpComboBoxHintHidePause, HintHidePauseItems(), Value))
        GuiApplication()->SetHintHidePause(Value);
    if (SelectedValue(ZpComboBoxHintShowPause, HintShowPauseItems(), Value))
        GuiApplication()->SetHintPause(Value);
    FMain.bDayTip = ZpCheckBoxDayTip->Checked();
    FMain.bMultiOpen = ZpCheckBoxMultiOpen->Checked();
    FMain.bAutoRepairSize = ZpCheckBoxRepairSize->Checked();
    if (SelectedValue(ZpComboBoxLockMin, LockMinItems(), Value)) {
        // LockMin gets the new time before the countdown is reset, so that the reset already finds
        // it.
        LockMin = Value;
        FMain.ResetEventCountDown();
    }
    TIni &Ini = *FMain.ZephroIni;
    Ini.Write(QStringLiteral("PanelHintVisible"), CheckBoxPanelHint->Checked());
    Ini.Write(QStringLiteral("PanelStartVisible"), CheckBoxISButton->Checked());
    Ini.Write(QStringLiteral("PanelTopIconVisible"), CheckBoxToolBar->Checked());
    Ini.Write(QStringLiteral("ZeptatSePriUkonceni"), ZpCheckBoxZeptatSeUkonceni->Checked());
    SetAllValueToEnter(true);
    // The panels follow at once.
    FMain.ZpHintPanel->SetVisible(Ini.Read(QStringLiteral("PanelHintVisible"), true));
    // Called after the hint panel is shown or hidden, so that the resize meets the panel's new
    // state.
    FMain.CoolTabsDocResize(this);
    FMain.SetISButtonVisible(Ini.Read(QStringLiteral("PanelStartVisible"), false));
    // With TERM set the top icons stay as they are, though the choice has been stored above.
    if (!TERM)
        FMain.PanelTopIcons->SetVisible(Ini.Read(QStringLiteral("PanelTopIconVisible"), true));
}
