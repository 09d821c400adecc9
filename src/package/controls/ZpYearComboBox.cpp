/*
 * Fills a combo box with years around a central one and converts between the shown texts and
 * integer years. The central year has no field: CentralYear reads it back from the item at
 * CentralIndex, so the list and the settings that shape it must change together, which Rebuild
 * takes care of. User input arrives through Select, Enter or DoExit in ProcOnYChanged, which
 * rewrites the text and compares it with FLastTxt. Prepare and the selection setters update
 * FLastTxt themselves, so changes made by code are not reported there.
 */
#include "package/controls/ZpYearComboBox.h"

#include "platform/DateUtils.h"
#include "platform/VirtualKeys.h"

namespace {

// toInt accepts surrounding blanks; the comparison with the trimmed text rejects them. Value is 0
// after a failed parse.
bool ReadInt(const QString &S, int &Value)
{
    bool Ok = false;
    Value = S.toInt(&Ok, 10);
    return Ok && !S.isEmpty() && S.trimmed() == S;
}

} // namespace

TCustomZpYearComboBox::TCustomZpYearComboBox(TComponent *AOwner) : TCustomZpComboBox(AOwner)
{
    FClassCanUseEnter = false;
    FIAllTxt = QStringLiteral("všechny");
    SetWidth(175);
    Prepare(QStringLiteral("1900"));
}

// The second part has two digits and wraps at the century: 2024 gives "2024/25" and 1999 gives
// "1999/00".
QString TCustomZpYearComboBox::CompileRok(int Year) const
{
    if (FStyle == ycsYear)
        return QString::number(Year);
    return QStringLiteral("%1/%2").arg(Year).arg((Year + 1) % 100, 2, 10, QLatin1Char('0'));
}

// The whole text must be a number, so "2024/25" falls through to the current year; YearOfText
// reads that form. In academic style, March 2025 gives 2024.
int TCustomZpYearComboBox::StringToRok(const QString &Text) const
{
    int Year = 0;
    if (ReadInt(Text, Year))
        return Year;
    const TDateTime T = Now();
    Year = YearOf(T);
    if (FStyle == ycsAcademicYear && MonthOf(T) <= 7)
        --Year;
    return Year;
}

// Newest first, the central year follows FRokuVpred later ones: index 2 by default, 3 with the
// item for all years in front.
int TCustomZpYearComboBox::CentralIndex() const
{
    return FRokuVpred + (FShowAll ? 1 : 0);
}

void TCustomZpYearComboBox::Prepare(const QString &AktYear)
{
    // Called on the base by name, because this class overrides Clear to empty the value through
    // SetEmpty.
    TCustomZpComboBox::Clear();
    const int Central = StringToRok(AktYear);
    Items()->BeginUpdate();
    try {
        for (int k = FRokuVpred; k >= -FRokuZpet; --k)
            Items()->Add(CompileRok(Central + k));
        if (FShowAll)
            Items()->Insert(0, FIAllTxt);
    } catch (...) {
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
    int Index = CentralIndex();
    if (Index < 0 || Index >= Items()->Count())
        Index = 0;
    if (Index < Items()->Count()) {
        TCustomZpComboBox::SetTextValue(Items()->Strings(Index));
        FLastTxt = Text();
        SetItemIndexPrg(Index);
    } else {
        TCustomZpComboBox::SetTextValue(QString());
        FLastTxt = Text();
        SetItemIndexPrg(-1);
    }
}

int TCustomZpYearComboBox::CentralYear()
{
    // YearOfText calls back here for text it cannot read. The flag stops that recursion with 1900,
    // and TDone clears it on every later way out, exceptions included.
    if (FCRokBusy || Items()->Count() <= FRokuZpet)
        return 1900;
    FCRokBusy = true;
    struct TDone
    {
        bool &F;
        ~TDone() { F = false; }
    } Done{FCRokBusy};
    const int Index = CentralIndex();
    if (Index < 0 || Index >= Items()->Count())
        return 1900;
    return YearOfText(Items()->Strings(Index));
}

// For "2024/25" n stops at 5 on the slash and drops to 4, so "2024" is read. For "2024" n ends at
// 4 with nothing following and is kept. Five digits exceed the limit and give the central year.
int TCustomZpYearComboBox::YearOfText(const QString &Text)
{
    // The leading digits, at most five, when something follows them.
    int n = 1;
    while (n <= 5 && n < Text.size() && Text[n - 1].isDigit())
        ++n;
    if (n < Text.size())
        --n;
    if (n < 1 || n > 4)
        return CentralYear();
    if (Text == FIAllTxt)
        return 0;
    int Year = 0;
    if (ReadInt(Text.left(n), Year))
        return Year;
    // Reached by empty text, for example. A plain year item parses directly; an academic one does
    // not and goes through CentralYear.
    const int Index = CentralIndex();
    if (Index >= 0 && Index < Items()->Count() && ReadInt(Items()->Strings(Index), Year))
        return Year;
    return CentralYear();
}

int TCustomZpYearComboBox::SelectedYear()
{
    return YearOfText(Text());
}

// A year outside the list is still shown as text; the item index is then left as it was.
void TCustomZpYearComboBox::SetSelectedYear(int Year)
{
    const QString S = CompileRok(Year);
    SetText(S);
    FLastTxt = Text();
    const int Index = Items()->IndexOf(S);
    if (Index >= 0)
        SetItemIndexPrg(Index);
}

bool TCustomZpYearComboBox::ItemAllSelected()
{
    return FShowAll && Text() == FIAllTxt;
}

void TCustomZpYearComboBox::SetItemAllSelected(bool Value)
{
    if (!FShowAll)
        return;
    if (Value) {
        SetText(FIAllTxt);
        FLastTxt = Text();
        SetItemIndexPrg(0);
    } else {
        SetSelectedYear(CentralYear());
    }
}

// Everything is read before Store, while settings and list still agree. With the default list,
// switching FShowAll on first would move CentralIndex from 2 to 3 and read 1899 instead of 1900.
// If Store switched the item for all years off while it was selected, the central year chosen by
// Prepare stays.
template <class F>
void TCustomZpYearComboBox::Rebuild(F Store)
{
    TSaveYCBRec Saved;
    Saved.ItemAllSelected = ItemAllSelected();
    Saved.Rok = SelectedYear();
    Saved.CentralY = QString::number(CentralYear());
    Store();
    Prepare(Saved.CentralY);
    if (Saved.ItemAllSelected)
        SetItemAllSelected(true);
    else
        SetSelectedYear(Saved.Rok);
}

void TCustomZpYearComboBox::SetShowItemAll(bool Value)
{
    if (FShowAll != Value)
        Rebuild([&] { FShowAll = Value; });
}

void TCustomZpYearComboBox::SetItemAllText(const QString &Value)
{
    if (FIAllTxt != Value)
        Rebuild([&] { FIAllTxt = Value; });
}

void TCustomZpYearComboBox::SetYearStyle(TYearComboStyle Value)
{
    if (FStyle != Value)
        Rebuild([&] { FStyle = Value; });
}

void TCustomZpYearComboBox::SetRokuZpet(int Value)
{
    // Not below 0, so the loop in Prepare always includes the central year itself.
    Value = std::max(0, Value);
    if (FRokuZpet != Value)
        Rebuild([&] { FRokuZpet = Value; });
}

void TCustomZpYearComboBox::SetRokuVpred(int Value)
{
    Value = std::max(0, Value);
    if (FRokuVpred != Value)
        Rebuild([&] { FRokuVpred = Value; });
}

void TCustomZpYearComboBox::SetSelectOnly(bool Value)
{
    TZpComboBoxOptions O = ComboBoxOptions();
    if (Value)
        O.Include(cboOnlyDropDownList);
    else
        O.Exclude(cboOnlyDropDownList);
    SetComboBoxOptions(O);
}

void TCustomZpYearComboBox::Clear()
{
    TCustomZpComboBox::SetEmpty(true);
}

void TCustomZpYearComboBox::ProcOnYChanged()
{
    // Copied first, because SetSelectedYear overwrites FLastTxt and the comparison below would
    // never see a change. In academic style, typing "2024" over "2024/25" is rewritten to the same
    // text and reports nothing.
    const QString Before = FLastTxt;
    if (!ItemAllSelected())
        SetSelectedYear(SelectedYear());
    if (Text() == Before)
        return;
    FLastTxt = Text();
    if (!CanChange())
        return;
    if (OnRokChanged && !IsLoadingOrDesigning())
        OnRokChanged(this);
    DoChange();
}

void TCustomZpYearComboBox::Select()
{
    TCustomZpComboBox::Select();
    ProcOnYChanged();
}

void TCustomZpYearComboBox::KeyDown(WORD &Key, TShiftState Shift)
{
    TCustomZpComboBox::KeyDown(Key, Shift);
    if (Key == VK_RETURN && Shift.Empty())
        ProcOnYChanged();
}

void TCustomZpYearComboBox::DoExit()
{
    TCustomZpComboBox::DoExit();
    ProcOnYChanged();
}

void TCustomZpYearComboBox::Loaded()
{
    TCustomZpComboBox::Loaded();
    // Takes the loaded text as the starting point, so leaving the box unchanged reports nothing.
    FLastTxt = Text();
    if (Items()->Count() == 0)
        Prepare(QStringLiteral("1900"));
}
