#pragma once
// The grid settings store and its bar. A grid keeps its user-adjustable state (filter row, status
// bar and settings bar switches, row height, column order, widths, visibility, sorting, footers,
// data kinds, the column filters and their histories) as one INI text that it hands out and takes
// back as its control settings string. Inside that text the user keeps named settings; the
// grid's design state is the built-in "výchozí nastavení". TSettingsManager is both the store
// and the small bar the grid shows in its bottom scroll-bar row: a combo of the named settings
// with a save and a delete button (TCoolBtn). Reading and writing the keys is in
// GridSettingsStore.cpp, the bar and its events in GridSettingsManager.cpp.
#include "package/dataset/ZpIniFile.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpUDef.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

#include <QString>

#include <memory>

class TCoolComboBox;
class TCustomCoolDBGrid;

// The built-in setting (the grid's defaults) and the name a save under it gets.
inline constexpr const char16_t *cSettingsDefaultName = u"výchozí nastavení";
inline constexpr const char16_t *cSettingsSavedName = u"uložené nastavení";
inline QString SettingsDefaultName()
{
    return QString::fromUtf16(cSettingsDefaultName);
}

// A flat 25 × 25 button showing one 16-pixel image of the core list.
class TCoolBtn : public TCustomControl
{
    ZP_CLASSNAME(TCoolBtn)
public:
    explicit TCoolBtn(TComponent *AOwner);

    TTranslateType TranslateType() const { return FTranslateType; }
    void SetTranslateType(TTranslateType Value) { FTranslateType = Value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value);
    TColor ColorChecked() const { return FColorChecked; }
    void SetColorChecked(TColor Value);
    TColor ColorCheckedBorder() const { return FColorCheckedBorder; }
    void SetColorCheckedBorder(TColor Value);
    // The mouse is over the button; pressed with it.
    bool Entered() const { return FEntered; }
    bool MouseIsDown() const { return FMouseIsDown; }

protected:
    void Paint() override;
    void CMMouseEnter(TMessage &Message) override;
    void CMMouseLeave(TMessage &Message) override;
    void CMEnabledChanged(TMessage &Message) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    int FImageIndex = 0;
    bool FEntered = false;
    bool FMouseIsDown = false;
    TColor FColorChecked = TColor(0xEED2C1);
    TColor FColorCheckedBorder = TColor(0xC56A31);
    TTranslateType FTranslateType = trBasic;
};

class TSettingsManager : public TZpPanel
{
    ZP_CLASSNAME(TSettingsManager)
public:
    // The owner must be the grid (EInvalidCast otherwise); the grid makes it its child.
    explicit TSettingsManager(TComponent *AOwner);
    ~TSettingsManager() override;

    // Saves the current state into the store and gives the whole text.
    QString SettingsString();
    // Replaces the store with Text and applies its selected setting. A text of another
    // settings-version empties the store and changes nothing else. The text is checked whole
    // first: "Corrupted INI file!" or a number that does not convert fails with its error, and
    // the store and the grid stay as they were.
    void SetSettingsString(const QString &Text);
    // The empty text: only the defaults remain, and they are applied.
    void Clear();
    // The grid's state changed (the value is not consulted).
    void SetSettingsChanged(bool Value);
    // The defaults are selected and nothing changed.
    bool SettingsIsDefault();
    TCoolComboBox *ComboBox() const { return FComboBox; }
    void SetComboBox(TCoolComboBox *Value) { FComboBox = Value; }
    // True only while a setting chosen in the combo is applied.
    bool BlockClose() const { return FBlockClose; }

    // Lays the bar out inside the bounds the grid gave it, shows or hides it, and focuses the
    // combo when asked and possible.
    void UpdatePositions(bool aVisible, bool aCanFocus);
    // The grid took its current state as its defaults.
    void UpdateDefault();
    // Back to the defaults (the grid's "Načíst výchozí nastavení").
    void ClearActualToDefault();

    TCoolBtn *SaveButton() const { return FSaveButton; }
    TCoolBtn *DeleteButton() const { return FDeleteButton; }
    // The parsed store (tests and the bench read it).
    TZpIniFile *IniFile() const { return FIni.get(); }

protected:
    // Applies the selected setting; a text that does not convert fails before anything changes.
    void UseSelectedSettings();
    // Writes the grid's state into the selected setting's section (nothing for the unchanged
    // defaults) and the histories into [set-history].
    void SaveSelectedSettings();
    void UpdateComboBoxItems();
    void UpdateComboBoxText();

    void ComboSelect(TObject *Sender);
    void ComboEditClick(TObject *Sender);
    void ComboChange(TObject *Sender);
    void SaveClick(TObject *Sender);
    void DeleteClick(TObject *Sender);

private:
    // Every number of the text that applying a setting reads converts (the settings version,
    // the integer keys, the numbers of history entries and conditions), else its conversion
    // error.
    static void CheckSettingsText(TZpIniFile *Ini);
    // [general] "selected" (the default name when absent) and "changed".
    QString Selected();
    bool Changed();
    // The section holding the state: [set-unsaved] while changed, else the selected setting's.
    QString StateSection();
    // The actual screen DPI of the bar.
    int ActualDPI();

    std::unique_ptr<TZpIniFile> FIni;
    TCustomCoolDBGrid *FGrid = nullptr;
    TCoolBtn *FSaveButton = nullptr;
    TCoolBtn *FDeleteButton = nullptr;
    TCoolComboBox *FComboBox = nullptr;
    bool FBlockClose = false;
};
