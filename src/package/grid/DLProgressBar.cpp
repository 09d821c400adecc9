/*
 * Paints a numeric field as a bar whose length shows where the value lies between FMin and FMax,
 * with a label on top, and converts between field values and percentages of that range. Draw takes
 * the number from CellValue and the text from GetDisplayLabel, and both reach the field through
 * BoundField and BoundKind. The percent formulas divide by FMax - FMin, which the two range
 * setters keep above zero. GetValue goes from field value to percentage and the GetDBValue
 * overloads go back, unless FFilterBy is pbf_value, when no scaling is done.
 */
#include "package/grid/DLProgressBar.h"

#include "package/dataset/ZpDatasetFields.h"
#include "package/grid/CoolColumn.h"
#include "package/grid/Utils.h"
#include "package/visual/ZpCore.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <cmath>

namespace {

bool NumericForDraw(TFieldDataKind k)
{
    return k == fdk_integer || k == fdk_float || k == fdk_posinteger;
}

bool NumericForEdit(TFieldDataKind k)
{
    return k == fdk_integer || k == fdk_float || k == fdk_currency || k == fdk_posinteger;
}

// Digits after the first decimal separator (the locale's or a full stop).
int FractionDigits(const QString &s)
{
    for (int i = 0; i < s.size(); ++i)
        if (s[i] == FormatSettings.DecimalSeparator || s[i] == QLatin1Char('.'))
            return int(s.size()) - i - 1;
    return 0;
}

} // namespace

TDLProgressBar::TDLProgressBar(TComponent *AOwner)
    : TCoolDataLink(AOwner), FFormat(QStringLiteral("%3:.0f%%")), FFont(std::make_unique<TFont>())
{
    SetCoreFont(FFont.get());
}

TDLProgressBar::~TDLProgressBar() = default;

void TDLProgressBar::SetCoreFont(TFont *F) const
{
    GetZpCore()->GetDPIInfo(DBGrid() ? static_cast<TObject *>(DBGrid()) : const_cast<TDLProgressBar *>(this))
        ->SetFontToCoreFont(F);
}

void TDLProgressBar::SetFont(TFont *Value)
{
    if (Value)
        FFont->Assign(Value);
    SetCoreFont(FFont.get());
}

void TDLProgressBar::SetFMin(double Value)
{
    // Each range setter checks against the other bound, so the order of calls matters when the
    // whole range moves: from 0..100 to 200..300, FMax has to be set first, because SetFMin(200)
    // is ignored while FMax is still 100.
    if (Value < FMax)
        FMin = Value;
}

void TDLProgressBar::SetFMax(double Value)
{
    if (FMin < Value)
        FMax = Value;
}

TZpField *TDLProgressBar::BoundField() const
{
    auto *C = dynamic_cast<TCoolColumn *>(Column());
    return C ? C->Field() : nullptr;
}

TFieldDataKind TDLProgressBar::BoundKind() const
{
    auto *C = dynamic_cast<TCoolColumn *>(Column());
    return C ? C->FieldDataKind() : fdk_unknown;
}

double TDLProgressBar::CellValue() const
{
    TZpField *F = BoundField();
    if (!F || F->IsNull() || !NumericForDraw(BoundKind()))
        return FMin;
    return std::clamp(F->AsFloat(), FMin, FMax);
}

QString TDLProgressBar::GetDisplayLabel()
{
    TZpField *F = BoundField();
    if (FFormat.isEmpty() || !F || F->IsNull() || !NumericForDraw(BoundKind()))
        return QString();
    const double v = CellValue();
    const double percent = (v - FMin) * 100 / (FMax - FMin);
    return Format(FFormat, {FMin, FMax, v, percent});
}

void TDLProgressBar::Draw(TCanvas *Canvas, const TRect &CellRect, const TRect &, TCellInfoStruct &CellInfo,
    TCGDrawState)
{
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(CellInfo.brush_color);
    Canvas->FillRect(CellRect);
    TZpField *F = BoundField();
    if (!F || F->IsNull())
        return;
    const double v = CellValue();
    // The bar keeps 2 pixels free on each side: in a cell from 0 to 104 with range 0..100, a value
    // of 25 gives 2 + 100 * 25 / 100 = 27 as the right edge. CellValue has clamped v, so a value
    // outside the range doesn't push the bar past its margins.
    const int x = CellRect.Left + 2 +
                  int(std::nearbyint((CellRect.Right - CellRect.Left - 4) * (v - FMin) / (FMax - FMin)));
    Canvas->Brush()->SetColor(FLineColor);
    Canvas->Pen()->SetColor(clWhite);
    Canvas->Rectangle(CellRect.Left + 2, CellRect.Top + 4, x, CellRect.Bottom - 4);

    const QString Text = GetDisplayLabel();
    Canvas->Font()->Assign(FFont.get());
    // The label follows the grid's DPI like the other cells.
    if (DBGrid()) {
        TFont Scaled;
        GetZpCore()->GetDPIInfo(DBGrid())->SetFontToCoreFont(&Scaled);
        // Only the height is taken over, and only while the font name matches the core font; a
        // font of another name keeps its own height.
        if (FFont->Name() == Scaled.Name())
            Canvas->Font()->SetHeight(Scaled.Height());
    }
    const int tw = Canvas->TextWidth(Text);
    const int th = Canvas->TextHeight(Text);
    int tx = CellRect.Left;
    if (FTextAlign == taCenter)
        tx = (CellRect.Left + CellRect.Right - tw) / 2;
    else if (FTextAlign == taRightJustify)
        tx = CellRect.Right - tw;
    const int ty = (CellRect.Top + CellRect.Bottom - th) / 2;
    Canvas->Brush()->SetStyle(bsClear);
    Canvas->Font()->SetColor(clWhite);
    // Eight white copies, each one pixel off, form the halo; the coloured text has to come last to
    // lie on top.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx != 0 || dy != 0)
                Canvas->TextRect(CellRect, tx + dx, ty + dy, Text);
    Canvas->Font()->SetColor(FFont->Color());
    Canvas->TextRect(CellRect, tx, ty, Text);
    Canvas->Brush()->SetStyle(bsSolid);
}

int TDLProgressBar::CalculateHeight(TCanvas *Canvas, int)
{
    SetCoreFont(Canvas->Font());
    return Canvas->TextHeight(GetDisplayLabel());
}

TFieldDataKind TDLProgressBar::GetDataKind()
{
    if (FFilterBy == pbf_percent)
        return fdk_float;
    return BoundField() ? BoundKind() : fdk_unknown;
}

Variant TDLProgressBar::GetValue(const Variant &value)
{
    if (value.IsNull() || value.IsEmpty() || FFilterBy == pbf_value || !NumericForEdit(BoundKind()))
        return value;
    // Not clamped, unlike the way back: with range 0..200 a field value of 50 gives 25, and 250
    // gives 125.
    return Variant((value.AsDouble() - FMin) * 100 / (FMax - FMin));
}

Variant TDLProgressBar::GetDBValue(const Variant &value)
{
    if (value.IsNull() || value.IsEmpty() || FFilterBy == pbf_value || !NumericForEdit(BoundKind()))
        return value;
    const double p = std::clamp(value.AsDouble(), 0.0, 100.0);
    return Variant(p * (FMax - FMin) / 100 + FMin);
}

QString TDLProgressBar::GetDBValue(const QString &value)
{
    if (value.isEmpty() || !is_real(value, true, true) || !Column() || !BoundField())
        return QString();
    double a = StrToFloat(value);
    int fd = FractionDigits(value);
    double b = a;
    if (FFilterBy == pbf_percent) {
        if (a < 0 || a > 100) {
            // Equal a and b suppress the interval below, leaving a single number just above the
            // maximum.
            a = b = FMax + 1;
        } else {
            // The interval is one unit of the last typed digit wide: with range 0..200, "25" has
            // fd 0 and r 1, so a = 50, b = 52 and the result is "50<52"; "25.5" has r 0.1 and
            // gives 51 and 51.2.
            const double r = std::pow(10.0, -fd);
            b = (a + r) * (FMax - FMin) / 100 + FMin;
            a = a * (FMax - FMin) / 100 + FMin;
            fd = std::max({fd, FractionDigits(FloatToStr(a)), FractionDigits(FloatToStr(b))});
        }
    }
    switch (BoundKind()) {
    case fdk_float:
    case fdk_currency: {
        QString s = float_str(a, fd);
        if (b > a)
            s += QLatin1Char('<') + float_str(b, fd);
        return s;
    }
    case fdk_integer:
    case fdk_posinteger: {
        QString s = QString::number(static_cast<long long>(std::trunc(a)));
        if (b > a)
            s += QLatin1Char('<') + QString::number(static_cast<long long>(std::trunc(b)));
        return s;
    }
    default: return QString();
    }
}
