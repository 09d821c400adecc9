/*
 * Adds options, columns and a typed search to the combo base. Options pass through
 * NormalisedOptions, and ComboOptionsChanged then brings the edit box and the column widths into
 * line with them. The main column has no width of its own choosing: UpdateMainColumnSize gives it
 * what the other columns leave, after a resize, an option change or a column message. In list-only
 * mode KeyPressWithoutEdit collects keys in FFilter and drives selection and filtering from it.
 */
#include "package/controls/ZpComboBox.h"

#include "package/visual/ZpPanel.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"

#include <algorithm>

std::uint16_t ComboBoxOptionsToInt(TZpComboBoxOptions Options)
{
    std::uint16_t V = 0;
    // Each option sets the bit of its ordinal, so the ordinals have to stay below 16 and the two
    // loop ends must remain the first and last option.
    for (int i = cboAutoComplete; i <= cboOnlyDropDownList; ++i)
        if (Options.Contains(TZpComboBoxOption(i)))
            V |= std::uint16_t(1u << i);
    return V;
}

// ---- construction

TCustomZpComboBox::TCustomZpComboBox(TComponent *AOwner)
    : TCustomZpComboItemsControl(AOwner, std::make_unique<TCustomZpComboBoxStrings>(this),
          TPanelClass::Of<TCustomZpComboBoxPanel>(), cCBOZephroStandard)
{
    // FColumns is null until the base has been constructed, which is why the main column methods
    // test for it.
    FColumns = std::make_unique<TZpMCCBColumns>(this);
}

TCustomZpComboBox::~TCustomZpComboBox()
{
    // The panel goes first, while the strings and columns still exist; the base destructor would
    // free it only after they are gone.
    FreeDropDownPanel();
    FHiLightStrings.reset();
    FColumns.reset();
}

TCustomZpComboBoxPanel *TCustomZpComboBox::Panel() const
{
    return dynamic_cast<TCustomZpComboBoxPanel *>(DropDownPanel());
}

// ---- options

void TCustomZpComboBox::SetComboBoxOptions(TZpComboBoxOptions Value)
{
    // Remembers that options were set, so that a predefined style loaded later does not overwrite
    // them.
    FComboOptionsChanged = true;
    TCustomZpComboItemsControl::SetComboBoxOptions(Value);
}

TZpComboBoxOptions TCustomZpComboBox::NormalisedOptions(TZpComboBoxOptions Value)
{
    // Columns always bring list-only mode with them, but list-only mode does not need columns.
    if (Value.Contains(cboColumnEnabled))
        Value.Include(cboOnlyDropDownList);
    return Value;
}

void TCustomZpComboBox::ComboOptionsChanged()
{
    const bool ListOnly = OnlyDropDownList();
    if (ListOnly != FDontCreateEdit) {
        // The mode goes with the window: list-only has no edit box.
        FDontCreateEdit = ListOnly;
        SetEditRect();
    }
    UpdateMainColumnSize();
}

bool TCustomZpComboBox::StoredComboBoxOptions()
{
    return ComboBoxOptions() !=
           (FComboBoxPredefStyle == ecsZephroStandardDropDownList ? cCBOZephroStandardDropDownList : cCBOZephroStandard);
}

void TCustomZpComboBox::SetComboBoxPredefinedStyle(TZpPredefinedComboBoxStyle Value)
{
    if (Value == FComboBoxPredefStyle)
        return;
    FComboBoxPredefStyle = Value;
    if (ComponentState().Contains(csLoading) && FComboOptionsChanged)
        return;
    SetComboBoxOptions(Value == ecsZephroStandardDropDownList ? cCBOZephroStandardDropDownList : cCBOZephroStandard);
}

bool TCustomZpComboBox::GetIsEditable()
{
    return OnlyDropDownList() ? false : TCustomZpComboItemsControl::GetIsEditable();
}

bool TCustomZpComboBox::GetIsSelectable()
{
    return OnlyDropDownList() ? false : TCustomZpComboItemsControl::GetIsSelectable();
}

void TCustomZpComboBox::SetFindString(const QString &Value)
{
    QString S = Value;
    // One pass only halves a run of spaces, so it repeats until no pair is left: four become two,
    // then one. A single leading or trailing space stays in FFindString, while the split below
    // drops empty words.
    while (S.contains(QStringLiteral("  ")))
        S.replace(QStringLiteral("  "), QStringLiteral(" "));
    FFindString = S;
    if (!FHiLightStrings)
        FHiLightStrings = std::make_unique<TStringList>();
    FHiLightStrings->Clear();
    for (const QString &W : S.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        FHiLightStrings->Add(W);
}

QStringList TCustomZpComboBox::HiLightStrings() const
{
    return FHiLightStrings ? FHiLightStrings->ToStringList() : QStringList();
}

// ---- columns

void TCustomZpComboBox::SetComboColumns(TZpMCCBColumns *Value)
{
    FColumns->Assign(Value);
    UpdateMainColumnSize();
}

void TCustomZpComboBox::SetMainColumn(int Value)
{
    if (Value == FMainColumn)
        return;
    // Without columns both limits are -1, so the columns must be there before the index is set.
    // With three columns, 5 becomes 2.
    FMainColumn = std::clamp(Value, -1, FColumns->Count() - 1);
    UpdateMainColumnSize();
}

void TCustomZpComboBox::SetSeparator(const QString &Value)
{
    // Only the first character counts; an empty string keeps the present separator.
    if (Value.isEmpty() || Value[0] == FSeparator)
        return;
    FSeparator = Value[0];
    UpdateMainColumnSize();
}

int TCustomZpComboBox::GetComputedMainColumnSize(int ClientSX)
{
    if (!FColumns || !FComboBoxOptions.Contains(cboColumnEnabled) || FMainColumn < 0 || FColumns->Count() == 0 ||
        FMainColumn >= FColumns->Count())
        return ClientSX;
    int R = ClientSX;
    // Hidden columns take no room, but the main column's margins are always charged. With 200
    // pixels, main margins of 2 + 2 and one visible column of 2 + 50 + 2, the main column gets
    // 142.
    for (int i = 0; i < FColumns->Count(); ++i) {
        TZpMCCBColumn *C = FColumns->ComboColumn(i);
        if (i == FMainColumn)
            R -= C->LeftMargin() + C->RightMargin();
        else if (C->Visible())
            R -= C->LeftMargin() + C->Width() + C->RightMargin();
    }
    return std::max(0, R);
}

void TCustomZpComboBox::UpdateMainColumnSize()
{
    if (FColumns && FComboBoxOptions.Contains(cboColumnEnabled) && FMainColumn >= 0 && FMainColumn < FColumns->Count()) {
        const int PanelW = ButtonPanel() ? ButtonPanel()->Width() : 0;
        TZpMCCBColumn *Main = FColumns->ComboColumn(FMainColumn);
        const int W = GetComputedMainColumnSize(ClientWidth() - PanelW);
        // A column change message leads back to this method, so an unchanged width is not set
        // again.
        if (Main->Width() != W)
            Main->SetWidth(W);
    }
    Invalidate();
}

void TCustomZpComboBox::Resize()
{
    UpdateMainColumnSize();
    TCustomZpComboItemsControl::Resize();
}

void TCustomZpComboBox::ChangeScale(int M, int D)
{
    if (M != D) {
        for (int i = 0; i < FColumns->Count(); ++i) {
            if (i == FMainColumn)
                continue;
            TZpMCCBColumn *C = FColumns->ComboColumn(i);
            // Integer division cuts the fraction off: 50 at 120 / 96 is 62.5 and becomes 62.
            C->SetWidth(C->Width() * M / D);
            C->SetLeftMargin(C->LeftMargin() * M / D);
            C->SetRightMargin(C->RightMargin() * M / D);
        }
    }
    TCustomZpComboItemsControl::ChangeScale(M, D);
}

// ---- the list-only search

bool TCustomZpComboBox::KeyPressWithoutEdit(QChar &Key)
{
    // False leaves the key to the edit box; true means the list-only search has dealt with it,
    // even where Key is left unchanged.
    if (!OnlyDropDownList())
        return false;
    const std::uint32_t Now = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from $FFFFFFF0 to $00000010
    // it is 32 ms.
    if (std::uint32_t(Now - FLastTime) >= FSearchFilterTimeout)
        FFilter.clear();
    FLastTime = Now;
    if (Key == QChar(27)) {
        if (FHideInProgress)
            Key = QChar();
        return true;
    }
    if (ReadOnly())
        return true;
    if (!FComboBoxOptions.Contains(cboAutoComplete)) {
        if (Key.unicode() >= 32) {
            // Without auto-complete the filter is just the last key, and the search is given the
            // current row instead of -1.
            FFilter = Key;
            TCustomZpComboBoxPanel *P = Panel();
            const int MinIndex = DroppedDown() && P ? P->AktIndex() : FItemIndex;
            SelectItem(FFilter, MinIndex);
        }
        return true;
    }
    if (Key == QChar(0x08)) {
        // A character outside the basic plane takes two UTF-16 units, and both must go or half a
        // pair would stay in the filter.
        if (!FFilter.isEmpty())
            FFilter.chop(FFilter.size() >= 2 && FFilter.back().isLowSurrogate() ? 2 : 1);
        FilterItems();
        MoveToItem(FFilter, false);
        UpdatePanelAfterFilter();
        Key = QChar();
        return true;
    }
    if (Key.unicode() >= 32) {
        FFilter += Key;
        // The key is used up only when an item was selected, but the list is filtered by the
        // longer text either way.
        if (SelectItem(FFilter, -1))
            Key = QChar();
        FilterItems();
        UpdatePanelAfterFilter();
    }
    return true;
}

// ---- messages

void TCustomZpComboBox::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_ZPCOMBOCOLUMNSCHANGED) {
        // An index past the remaining columns becomes -1, which switches the automatic main column
        // width off.
        if (FMainColumn >= FColumns->Count())
            FMainColumn = -1;
        UpdateMainColumnSize();
        return;
    }
    TCustomZpComboItemsControl::Dispatch(Message);
}
