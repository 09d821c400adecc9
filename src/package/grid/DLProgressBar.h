#pragma once
// A column renderer that shows a numeric field as a horizontal bar between MinValue and
// MaxValue with a formatted label (by default the percentage) in a white halo. It also decides
// whether the column is filtered and edited in percent of the range or in the field's own
// values, and converts between the two.
#include "package/grid/CustomCoolDBGrid.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

#include <QString>

#include <memory>

enum TPBFilterBy { pbf_percent, pbf_value };

class TDLProgressBar : public TCoolDataLink
{
    ZP_CLASSNAME(TDLProgressBar)
public:
    explicit TDLProgressBar(TComponent *AOwner = nullptr);
    ~TDLProgressBar() override;

    void Draw(TCanvas *Canvas, const TRect &CellRect, const TRect &TextRect, TCellInfoStruct &CellInfo,
        TCGDrawState draw_state) override;
    int CalculateHeight(TCanvas *Canvas, int cell_width) override;
    Variant GetValue(const Variant &value) override;
    TFieldDataKind GetDataKind() override;
    QString GetDBValue(const QString &value) override;
    Variant GetDBValue(const Variant &value) override;
    QString GetDisplayLabel() override;

    double MaxValue() const { return FMax; }
    // Ignored unless the range stays MinValue < MaxValue.
    void SetFMax(double Value);
    double MinValue() const { return FMin; }
    void SetFMin(double Value);
    const QString &TextFormat() const { return FFormat; }
    // Format with four float arguments: 0 MinValue, 1 MaxValue, 2 the value, 3 the percentage.
    void SetFFormat(const QString &Value) { FFormat = Value; }
    TColor LineColor() const { return FLineColor; }
    void SetFLineColor(TColor Value) { FLineColor = Value; }
    TAlignment TextAlignment() const { return FTextAlign; }
    void SetFTextAlign(TAlignment Value) { FTextAlign = Value; }
    TFont *Font() const { return FFont.get(); }
    // Copies Value, then puts the copy back to the core font.
    void SetFont(TFont *Value);
    TPBFilterBy FilterByUsing() const { return FFilterBy; }
    void SetFilterByUsing(TPBFilterBy Value) { FFilterBy = Value; }

private:
    TZpField *BoundField() const;
    TFieldDataKind BoundKind() const;
    // The field's value held in the range, MinValue without a numeric value.
    double CellValue() const;
    void SetCoreFont(TFont *F) const;

    double FMax = 100;
    QString FFormat;
    double FMin = 0;
    TColor FLineColor = 0x0080FF;
    TAlignment FTextAlign = taCenter;
    std::unique_ptr<TFont> FFont;
    TPBFilterBy FFilterBy = pbf_percent;
};
