// The settings bar: the combo of named settings with its save and delete buttons, what the grid
// tells the store and asks of it, and the flat image button of the bar.
#include "package/grid/GridSettingsManager.h"

#include "package/editors/CCombo_ComboBox.h"
#include "package/editors/CoolEdit.h"
#include "package/grid/CustomCoolDBGrid.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

namespace {

// Section of the store's own keys, "selected", "changed" and "settings-version"; the settings
// themselves lie in sections named "set." and the setting's name.
const QString &General()
{
    static const QString S = QStringLiteral("general");
    return S;
}

// Holds the grid's state while "changed" is set. Choosing, saving or deleting a setting in the bar
// removes it first.
const QString &Unsaved()
{
    static const QString S = QStringLiteral("set-unsaved");
    return S;
}

} // namespace

// =============================================================================================
// TCoolBtn

namespace {

// The DPI entry of the bar the button lies on (a plain control knows only its screen's).
TZpDPIInfo *ButtonDPIInfo(TControl *Button)
{
    // The button itself stands in while it has no parent, as in its constructor, which runs before
    // MakeButton sets one.
    return GetZpCore()->GetDPIInfo(Button->Parent() ? static_cast<TObject *>(Button->Parent()) : Button);
}

} // namespace

TCoolBtn::TCoolBtn(TComponent *AOwner) : TCustomControl(AOwner)
{
    SetColor(TColor(0xDFE6E6));
    SetBounds(Left(), Top(), 25, 25);
    if (TZpDPIInfo *E = ButtonDPIInfo(this))
        E->SetFontToCoreFont(Font());
}

void TCoolBtn::SetImageIndex(int Value)
{
    FImageIndex = Value;
    Invalidate();
}

void TCoolBtn::SetColorChecked(TColor Value)
{
    FColorChecked = Value;
    Invalidate();
}

void TCoolBtn::SetColorCheckedBorder(TColor Value)
{
    FColorCheckedBorder = Value;
    Invalidate();
}

void TCoolBtn::Paint()
{
    TCanvas *C = Canvas();
    const TRect R = ClientRect();
    C->Brush()->SetStyle(bsSolid);
    if (FEntered) {
        C->Brush()->SetColor(FColorChecked);
        C->Pen()->SetColor(FColorCheckedBorder);
        C->Pen()->SetStyle(psSolid);
        C->Pen()->SetWidth(1);
        C->Rectangle(R);
    } else {
        C->Brush()->SetColor(Color());
        C->FillRect(R);
    }
    if (FImageIndex < 0)
        return;
    TZpDPIInfo *E = ButtonDPIInfo(this);
    TZpImageList *List = E ? E->GetCoreZpImageList(ilt16, false) : nullptr;
    if (!List)
        return;
    // The image is centred by whole division: with S = 16 on a 25-pixel button the offset is (25 -
    // 16) / 2 = 4.
    const int S = E->GetDPIpix(16);
    // The pressed image moves one pixel right and down, but only while the mouse is also over the
    // button; once FEntered falls it moves back, even with the button still held.
    const int Shift = FMouseIsDown && FEntered ? 1 : 0;
    List->DrawBetter(C, (Width() - S) / 2 + Shift, (Height() - S) / 2 + Shift, FImageIndex, Enabled(), false,
        !Enabled());
}

void TCoolBtn::CMMouseEnter(TMessage &Message)
{
    TCustomControl::CMMouseEnter(Message);
    FEntered = true;
    Invalidate();
}

void TCoolBtn::CMMouseLeave(TMessage &Message)
{
    TCustomControl::CMMouseLeave(Message);
    FEntered = false;
    Invalidate();
}

void TCoolBtn::CMEnabledChanged(TMessage &Message)
{
    TCustomControl::CMEnabledChanged(Message);
    Invalidate();
}

void TCoolBtn::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Set before the base handler runs, so whatever that calls already reads MouseIsDown() as
    // true. Button is not looked at.
    FMouseIsDown = true;
    Invalidate();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCoolBtn::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FMouseIsDown = false;
    Invalidate();
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

// =============================================================================================
// TSettingsManager

TSettingsManager::TSettingsManager(TComponent *AOwner)
    : TZpPanel(AOwner), FIni(std::make_unique<TZpIniFile>()), FGrid(dynamic_cast<TCustomCoolDBGrid *>(AOwner))
{
    // The cast gives null for a missing owner as well as for one of another class, and both end
    // here before any child is made. The destructor does not run for an object whose constructor
    // throws.
    if (!FGrid)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    SetColor(TColor(0xF0F0F0));
    SetBevelOuter(bvNone);
    SetBevelInner(bvNone);
    SetVisible(false);

    FComboBox = new TCoolComboBox(this);
    FComboBox->SetParent(this);
    FComboBox->SetBorderStyle(cbsNone);
    FComboBox->SetButtonVisible(true);
    FComboBox->SetEditMarginLeft(1);
    FComboBox->SetEditMarginTop(1);
    FComboBox->SetEditableX(true);
    FComboBox->SetAutoListBoxWidth(true);
    FComboBox->SetLeft(1);
    FComboBox->SetTop(1);
    FComboBox->SetItemIndex(0);
    FComboBox->SetShowHint(true);
    FComboBox->SetHint(QString());
    FComboBox->OnSelect = [this](TObject *Sender) { ComboSelect(Sender); };
    FComboBox->OnEditXClick = [this](TObject *Sender) { ComboEditClick(Sender); };
    FComboBox->OnChangeX = [this](TObject *Sender) { ComboChange(Sender); };

    auto MakeButton = [this](int Image, const QString &Hint, std::function<void(TObject *)> Click) {
        auto *B = new TCoolBtn(this);
        B->SetParent(this);
        B->SetImageIndex(Image);
        B->SetHint(Hint);
        B->SetShowHint(true);
        B->SetTop(1);
        B->SetColor(Color());
        TFontStyles Bold;
        Bold.Include(fsBold);
        B->Font()->SetStyle(Bold);
        B->OnClick = std::move(Click);
        return B;
    };
    FSaveButton = MakeButton(593, QStringLiteral("Uložit aktuální nastavení pod zvoleným názvem"),
        [this](TObject *Sender) { SaveClick(Sender); });
    FDeleteButton = MakeButton(594, QStringLiteral("Odstranit vybrané nastavení ze seznamu"),
        [this](TObject *Sender) { DeleteClick(Sender); });
    FBlockClose = false;
    UpdateComboBoxItems();
}

TSettingsManager::~TSettingsManager()
{
    if (FComboBox) {
        TCoolComboBox *Combo = FComboBox;
        // The member is cleared first, so that ComboBox() no longer gives out the dying combo. The
        // handlers, which capture this, go before SetParent and the delete, so that no event of
        // the teardown reaches them.
        FComboBox = nullptr;
        Combo->OnSelect = nullptr;
        Combo->OnEditXClick = nullptr;
        Combo->OnChangeX = nullptr;
        Combo->SetParent(nullptr);
        delete Combo;
    }
    FIni.reset();
    FGrid = nullptr;
}

QString TSettingsManager::Selected()
{
    return FIni->ReadStrValue(General(), QStringLiteral("selected"), SettingsDefaultName());
}

bool TSettingsManager::Changed()
{
    return FIni->ReadBoolValue(General(), QStringLiteral("changed"), false);
}

QString TSettingsManager::StateSection()
{
    // With "selected" = "A" the state is in "set.A"; once "changed" is written it is in
    // "set-unsaved", and "set.A" keeps what was last saved there.
    return Changed() ? Unsaved() : QStringLiteral("set.") + Selected();
}

int TSettingsManager::ActualDPI()
{
    TZpDPIInfo *E = GetDPIInfo();
    return E ? E->GetDPIActual() : 96;
}

QString TSettingsManager::SettingsString()
{
    SaveSelectedSettings();
    return FIni->SaveToString();
}

void TSettingsManager::SetSettingsString(const QString &Text)
{
    auto Ini = std::make_unique<TZpIniFile>();
    Ini->LoadFromString(Text);
    const int Version = FGrid ? FGrid->GridSettingsVersion() : 1;
    // The grid's own version is the default, so a text without the key passes as current.
    if (Ini->ReadIntValue(General(), QStringLiteral("settings-version"), Version) != Version) {
        FIni = std::make_unique<TZpIniFile>();
        return;
    }
    // Checked whole before the store takes it, so that a bad number changes nothing.
    CheckSettingsText(Ini.get());
    // The old store is destroyed here, and with it the object that IniFile() gave out before.
    FIni = std::move(Ini);
    // The list comes first, since UseSelectedSettings looks the selected name up in it to show it.
    UpdateComboBoxItems();
    UseSelectedSettings();
}

void TSettingsManager::Clear()
{
    SetSettingsString(QString());
}

// Just sets the flag, which turns StateSection to the unsaved section; the state itself is written
// by the next SaveSelectedSettings. Changes while the grid is loading are ignored, and once the
// flag is set further calls do nothing.
void TSettingsManager::SetSettingsChanged(bool)
{
    if (!FGrid || FGrid->ComponentState().Contains(csLoading) || Changed())
        return;
    FIni->WriteBoolValue(General(), QStringLiteral("changed"), true);
    UpdateComboBoxText();
}

bool TSettingsManager::SettingsIsDefault()
{
    return AnsiSameText(Selected(), SettingsDefaultName()) && !Changed();
}

void TSettingsManager::UpdatePositions(bool aVisible, bool aCanFocus)
{
    const int h = Height(), a = h - 1, w = Width();
    // The three controls share the width. With h = 25 and w = 300, a is 24: the combo starts at 1
    // and is 249 wide, so it ends at 250; the save button covers 252 to 275 and the delete button
    // 277 to 300, the right edge.
    FComboBox->SetBounds(FComboBox->Left(), FComboBox->Top(), w - 2 * a - 3, a);
    FSaveButton->SetBounds(w - 2 * a, FSaveButton->Top(), h - 2, h - 2);
    FDeleteButton->SetBounds(w - a + 1, FDeleteButton->Top(), h - 2, h - 2);
    SetVisible(aVisible);
    if (aVisible && aCanFocus && FComboBox->CanFocus()) {
        TCustomForm *Form = GetParentForm(this);
        if (Form && Form->Visible()) {
            FComboBox->EditX()->SelectAll();
            FComboBox->SetFocus();
        }
    }
    Invalidate();
}

void TSettingsManager::UpdateDefault()
{
    // Decided by the text shown in the combo, not by "selected". Under the default name, or with
    // an empty combo, the unsaved state is dropped, because the new defaults replace it; under
    // another name it is kept.
    const QString Shown = FComboBox->Text();
    if (!Shown.isEmpty() && !AnsiSameText(Shown, SettingsDefaultName()))
        return;
    FIni->DeleteValue(General(), QStringLiteral("changed"));
    FIni->DeleteSection(Unsaved());
    UpdateComboBoxText();
}

// Without "selected" and "changed", StateSection names the default setting, whose section
// UseSelectedSettings removes, so each key it reads falls back to the grid's defaults. The named
// settings and [set-history] stay in the store.
void TSettingsManager::ClearActualToDefault()
{
    FIni->DeleteValue(General(), QStringLiteral("changed"));
    FIni->DeleteValue(General(), QStringLiteral("selected"));
    FIni->DeleteSection(Unsaved());
    UpdateComboBoxText();
    UseSelectedSettings();
}

void TSettingsManager::UpdateComboBoxItems()
{
    TStringList Names;
    FIni->CreateListOfSubSections(QStringLiteral("set"), &Names);
    Names.SetCaseSensitive(false);
    Names.Sort();
    TStrings *Items = FComboBox->Items();
    Items->BeginUpdate();
    Items->Clear();
    // Stays at index 0, ahead of the sorted names; UpdateComboBoxText falls back to that index
    // when the selected name is not found.
    Items->Add(SettingsDefaultName());
    for (int i = 0; i < Names.Count(); ++i)
        Items->Add(Names.Strings(i));
    // The selected name may have no section yet: SaveClick writes "selected" and refreshes this
    // list before the section is made. Such a name is added at the end, so that it can be shown.
    if (FIni->ValueExists(General(), QStringLiteral("selected"))) {
        const QString S = Selected();
        bool Known = false;
        for (int i = 0; i < Items->Count() && !Known; ++i)
            Known = AnsiSameText(Items->Strings(i), S);
        if (!Known)
            Items->Add(S);
    }
    Items->EndUpdate();
    UpdateComboBoxText();
}

void TSettingsManager::UpdateComboBoxText()
{
    TStrings *Items = FComboBox->Items();
    if (Items->Count() == 0)
        return;
    const QString S = Selected();
    int Index = 0;
    for (int i = 0; i < Items->Count(); ++i) {
        if (AnsiSameText(Items->Strings(i), S)) {
            Index = i;
            break;
        }
    }
    FComboBox->SetItemIndex(Index);
    FComboBox->SetHint(Items->Strings(Index));
    FComboBox->SetText(Items->Strings(Index));
    TFontStyles Style;
    if (Changed())
        Style.Include(fsBold);
    FComboBox->Font()->SetStyle(Style);
    FComboBox->EditX()->Font()->SetStyle(Style);
    if (FComboBox->EditX()->CanFocus())
        FComboBox->EditX()->SelectAll();
}

void TSettingsManager::ComboSelect(TObject *)
{
    // Choosing a setting, even the one already selected, discards the unsaved state.
    FIni->DeleteSection(Unsaved());
    const QString Text = FComboBox->Text();
    if (AnsiSameText(Text, SettingsDefaultName())) {
        FIni->DeleteValue(General(), QStringLiteral("selected"));
        if (FGrid->Default_SettingsBarVisible()) {
            FIni->DeleteValue(General(), QStringLiteral("changed"));
        } else {
            // The defaults hide the bar the user works in: it stays, as an unsaved change.
            FIni->WriteBoolValue(General(), QStringLiteral("changed"), true);
            // The section was emptied above, so this is its one key and everything else in it
            // reads as the defaults.
            FIni->WriteBoolValue(Unsaved(), QStringLiteral("SettingsBar"), true);
        }
    } else {
        FIni->WriteStrValue(General(), QStringLiteral("selected"), Text);
        FIni->DeleteValue(General(), QStringLiteral("changed"));
    }
    FBlockClose = true;
    // The flag must fall even when applying raises an error, or BlockClose() would stay true from
    // then on.
    TryFinally([&] { UseSelectedSettings(); }, [&] { FBlockClose = false; });
}

void TSettingsManager::ComboEditClick(TObject *)
{
    FComboBox->EditX()->SelectAll();
}

// Typing only turns the text bold and closes the list; the store does not change. SaveClick and
// DeleteClick take the name from the combo's text when they are clicked.
void TSettingsManager::ComboChange(TObject *)
{
    FComboBox->SetCoreFont();
    TFontStyles Bold;
    Bold.Include(fsBold);
    FComboBox->Font()->SetStyle(Bold);
    FComboBox->EditX()->Font()->SetStyle(Bold);
    if (FComboBox->DroppedDown())
        FComboBox->HideDropDownPanel(false);
}

void TSettingsManager::SaveClick(TObject *)
{
    // "changed" must go and "selected" must be written before SaveSelectedSettings runs, because
    // it asks StateSection where to write: with the flag still set, the state would land in the
    // unsaved section instead of under the name.
    FIni->DeleteValue(General(), QStringLiteral("changed"));
    FIni->DeleteSection(Unsaved());
    // One section per setting: a "." would nest it. An empty name would name the section that
    // every save and apply removes.
    QString Name = FComboBox->Text();
    Name.replace(u'.', u'_');
    if (Trim(Name).isEmpty() || AnsiSameText(Name, SettingsDefaultName()))
        Name = QString::fromUtf16(cSettingsSavedName);
    FIni->WriteStrValue(General(), QStringLiteral("selected"), Name);
    UpdateComboBoxItems();
    SaveSelectedSettings();
}

// Works on the name shown in the combo. The default name has no section to delete, so there only
// the unsaved changes are dropped; after any other name the selection falls back to the defaults,
// and the last call applies them.
void TSettingsManager::DeleteClick(TObject *)
{
    FIni->DeleteValue(General(), QStringLiteral("changed"));
    FIni->DeleteSection(Unsaved());
    const QString Text = FComboBox->Text();
    if (!AnsiSameText(Text, SettingsDefaultName())) {
        FIni->DeleteValue(General(), QStringLiteral("selected"));
        FIni->DeleteSection(QStringLiteral("set.") + Text);
    }
    UpdateComboBoxItems();
    UseSelectedSettings();
}
