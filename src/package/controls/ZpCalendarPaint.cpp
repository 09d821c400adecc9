// The calendar panel's picture: title, month grid with week numbers, clock face, bottom strip,
// and the paint that copies it to the window.
#include "package/controls/ZpCalendar.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpImageList.h"
#include "platform/DateUtils.h"
#include "platform/SysUtils.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
// DT_VCENTER takes effect only together with DT_SINGLELINE; DT_NOPREFIX prints an ampersand as it
// stands, and DT_NOCLIP lets text wider than a narrow cell run over its edge instead of being cut.
constexpr unsigned cCentred = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP;

// The core image indexes of the buttons.
constexpr int cImgPrevMonth = 100;
constexpr int cImgNextMonth = 101;
constexpr int cImgNow = 336;
constexpr int cImgCancel = 95;
constexpr int cImgOk = 96;

void CentredText(TCanvas *C, const QString &Text, TRect R)
{
    DrawText(C, Text, -1, R, cCentred);
}

// A point at angle A (radians, counter-clockwise from 3 o'clock) and length L from the centre.
TPoint Polar(TPoint Centre, double A, double L)
{
    // Screen Y grows downwards, so the sine is subtracted to keep angles counter-clockwise.
    return TPoint(Centre.X + int(std::lround(std::cos(A) * L)), Centre.Y - int(std::lround(std::sin(A) * L)));
}

// The angle of a hand at position P on a dial of M units: 12 o'clock at 0, clockwise.
double HandAngle(double P, double M)
{
    // Only the fraction of a turn counts, so hours past 12 wrap: 15 on a 12-hour dial gives 0.25,
    // and 24 gives 0.
    const double F = P / M - std::floor(P / M);
    // 5*Pi/2 points the same way as Pi/2, which is 12 o'clock; starting one turn higher keeps the
    // result positive. Position 15 of 60 gives 5*Pi/2 - Pi/2 = 2*Pi, which is 3 o'clock.
    return 5 * Pi / 2 - F * 2 * Pi;
}

} // namespace

// Draws the whole picture from back to front and, on the way, stores the button, month and year
// rectangles and FStartDay. These therefore match the current size and month only after a rebuild.
// The button images and the title underline are left to Paint.
void TZpCalendarPanel::CreateBufBitmap()
{
    FBufDirty = false;
    if (!FBufBitmap)
        return;
    TCanvas *C = FBufBitmap->Canvas();
    const int W = Width(), H = Height();
    const int ImgSize = ImageSize();
    auto s = [this](int V) { return GetDPIpix(V); };
    const TColor Outline = FLook.Outline == clNone ? ColorOfFrame() : FLook.Outline;

    // 1. White, outlined in the frame colour.
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetMode(pmCopy);
    C->Pen()->SetColor(Outline);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clWhite);
    C->Rectangle(0, 0, W, H);

    // 2. Title.
    const TRect TitleR(s(2), s(2), W - s(2), FTitleHeight + s(3));
    PaintBoxFadeOneColor(C, TitleR, clTitleBck, 0, fdHorizontal, 10);
    GetDPIInfo()->SetFontToCoreFont(C->Font());
    C->Font()->SetStyle({fsBold});
    C->Font()->SetColor(clWhite);
    TTextMetric TM;
    C->GetTextMetrics(TM);

    // 3. Title text and month buttons.
    if (FDateTimeMode != cdtmTime) {
        // The clamp keeps the index inside the twelve month names whatever month is stored.
        const QString MonthName = FormatSettings.LongMonthNames[std::clamp(int(FFocMonth), 1, 12) - 1];
        const QString Title = MonthName + "  " + IntToStr(FFocYear);
        const int TW = C->TextWidth(Title);
        const int X = TitleR.Left + (TitleR.Width() - TW) / 2;
        const int Y = TitleR.Top + (TitleR.Height() - TM.tmHeight) / 2;
        C->Brush()->SetStyle(bsClear);
        C->TextOut(X, Y, Title);
        FMonthRect = TRect(X, Y, X + C->TextWidth(MonthName), Y + TM.tmHeight);
        // The year starts after the month name and both spaces, so the gap between the words
        // belongs to neither rectangle.
        FYearRect = TRect(X + C->TextWidth(MonthName + "  "), Y, X + TW, Y + TM.tmHeight);
        const int BY = s(2) + (FTitleHeight - ImgSize) / 2;
        FBtnLRect = TRect(s(6), BY, s(6) + ImgSize, BY + ImgSize);
        FBtnPRect = TRect(W - s(5) - ImgSize, BY, W - s(5), BY + ImgSize);
    } else {
        const int TW = C->TextWidth(sTxtCalendarTimeStr);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clTitleBck);
        C->TextOut(TitleR.Left + (TitleR.Width() - TW) / 2, TitleR.Top + (TitleR.Height() - TM.tmHeight) / 2,
            sTxtCalendarTimeStr);
        // The time mode has no month, year or step buttons. Their rectangles move above and to the
        // left of the client area, so Paint can draw all five buttons without asking for the mode:
        // these two land outside the bitmap.
        FMonthRect = FYearRect = TRect(-1, -1, -1, -1);
        FBtnLRect = FBtnPRect = TRect(-ImgSize, -ImgSize, 0, 0);
    }

    // 4. Body.
    const int Y0 = FTitleHeight + s(4);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(TRect(1, Y0, W - 1, H - 1));

    // 5., 6. Cells and the grid's background.
    int X1 = 0, CellW = 1, CellH = 1, GY0 = 0;
    GridGeometry(X1, GY0, CellW, CellH);
    C->Brush()->SetColor(clCalendar);
    // Starts one cell height down, which leaves the row of day names on the panel colour. In the
    // time mode CellH is 1, so the same call fills the area that PaintClock uses for the dial.
    C->FillRect(TRect(s(3), FTitleHeight + s(3) + CellH, W - s(3), H - FBottomHeight - 1));

    // 7. The month.
    if (FDateTimeMode != cdtmTime) {
        GetDPIInfo()->SetFontToCoreFont(C->Font());
        C->Font()->SetStyle({fsBold});
        C->Font()->SetColor(clNavy);
        C->Brush()->SetStyle(bsClear);
        // ShortDayNames begins with Sunday at 0, while the grid begins with Monday: I = 0 takes
        // entry 1 and I = 6 wraps to entry 0.
        for (int I = 0; I < 7; ++I)
            CentredText(C, FormatSettings.ShortDayNames[(I + 1) % 7],
                TRect(X1 + I * CellW, Y0, X1 + (I + 1) * CellW, Y0 + CellH - s(2)));
        if (FLook.WeekLine) {
            C->Pen()->SetColor(clSilver);
            C->Pen()->SetWidth(s(1));
            C->MoveTo(X1, Y0 + CellH);
            C->LineTo(X1, Y0 + 7 * CellH);
            C->Pen()->SetWidth(1);
        }

        C->Font()->SetColor(FLook.WeekNumbers);
        for (int R = 1; R <= 6; ++R) {
            const int Week = GridWeek(R);
            // Zero is printed as a number; only a negative week leaves the place blank.
            if (Week >= 0)
                CentredText(C, IntToStr(Week), TRect(X1 - CellW, Y0 + R * CellH, X1, Y0 + (R + 1) * CellH));
        }

        TDateTime First = 0;
        // DayOfWeek counts from Sunday = 1, so adding 5 modulo 7 gives the days since Monday:
        // Monday 2 becomes 0, Sunday 1 becomes 6. That is the number of cells before the first of
        // the month, the same offset GridCell works out for itself.
        FStartDay = TryEncodeDate(FFocYear, FFocMonth, 1, First) ? (DayOfWeek(First) + 5) % 7 : 0;
        std::uint16_t TY = 0, TMo = 0, TD = 0;
        DecodeDate(::Date(), TY, TMo, TD);
        TZpImageList *Images = GetCoreZpImageList(ilt16);
        GetDPIInfo()->SetFontToCoreFont(C->Font());
        C->Font()->SetColor(clBlack);
        // Neither 0 nor 1, so the first cell drawn sets the font style in either case.
        int Bold = -1;
        for (int K = 0; K < 42; ++K) {
            const TCalendarCell Day = GridCell(K);
            if (Day.Empty)
                continue;
            const TRect Cell = GridCellRect(K);
            // The full date is compared, so a selected day is also marked when it shows up among
            // the leading or trailing days of a neighbouring month. The box comes first, then the
            // image for today, then the number, so that the number stays on top.
            if (Day.Day == FSelDay && Day.Month == FSelMonth && Day.Year == FSelYear) {
                const int BL = (Cell.Left + Cell.Right - FSelSizeX) / 2;
                const int BT = (Cell.Top + Cell.Bottom - FSelSizeY) / 2;
                const TRect Box(BL, BT, BL + FSelSizeX, BT + FSelSizeY);
                PaintBoxAsButton(C, Box, clSelectionBG, 0);
                C->Pen()->SetColor(clNavy);
                C->MoveTo(Box.Left, Box.Top);
                DottedLineTo(C, Box.Right, Box.Top);
                // Right and Bottom lie just outside the box, hence the -1 to keep these edges on
                // its last column and row.
                C->MoveTo(Box.Right - 1, Box.Top);
                DottedLineTo(C, Box.Right - 1, Box.Bottom);
                C->MoveTo(Box.Left, Box.Bottom - 1);
                DottedLineTo(C, Box.Right, Box.Bottom - 1);
                C->MoveTo(Box.Left, Box.Top);
                DottedLineTo(C, Box.Left, Box.Bottom);
            }
            if (Day.Day == TD && Day.Month == TMo && Day.Year == TY && Images)
                Images->DrawBetter(C, (Cell.Left + Cell.Right - ImgSize) / 2, (Cell.Top + Cell.Bottom - ImgSize) / 2,
                    cImgNow, true, false, false);
            // The style switches at each month boundary.
            const bool DayBold = Day.Bold || FLook.AllDaysBold;
            if (Bold != int(DayBold)) {
                Bold = DayBold;
                C->Font()->SetStyle(DayBold ? TFontStyles{fsBold} : TFontStyles{});
            }
            C->Brush()->SetStyle(bsClear);
            CentredText(C, IntToStr(Day.Day), Cell);
        }
    } else
        PaintClock(C);

    // 9. Bottom strip.
    const int BT = (2 * H - FBottomHeight - ImgSize) / 2;
    FBtnNRect = TRect(4, BT, 4 + ImgSize, BT + ImgSize);
    FBtnERect = TRect(W - 5 - ImgSize, BT, W - 5, BT + ImgSize);
    FBtnGRect = TRect(FBtnERect.Left - 5 - ImgSize, BT, FBtnERect.Left - 5, BT + ImgSize);

    // 10. The time edit's label and frame.
    if (FTimeEdit) {
        GetDPIInfo()->SetFontToCoreFont(C->Font());
        C->Font()->SetStyle({fsBold});
        C->Font()->SetColor(clNavy);
        C->Brush()->SetStyle(bsClear);
        const QString Label = sTxtCalendarTimeStr + ": ";
        // The label ends where the edit begins, and the frame below follows its bounds, so the
        // edit must be in its final place before the picture is built.
        const int EL = FTimeEdit->Left();
        TRect LR(EL - C->TextWidth(Label), H - FBottomHeight, EL, H);
        DrawText(C, Label, -1, LR, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        TRect E = FTimeEdit->BoundsRect();
        C->Brush()->SetStyle(bsClear);
        C->Pen()->SetColor(Color());
        // Two nested outlines: a one-pixel gap in the panel colour next to the edit, then the
        // frame itself. The clear brush matters, as a filled outer rectangle would wipe out the
        // inner one.
        C->Rectangle(E.Left - 1, E.Top - 1, E.Right + 1, E.Bottom + 1);
        C->Pen()->SetColor(Outline);
        C->Rectangle(E.Left - 2, E.Top - 2, E.Right + 2, E.Bottom + 2);
    }
}

// Splits the panel into 8 columns (week number and seven days) and 7 rows (day names and six
// weeks). A width of 200 at 96 DPI gives cells of (200 - 6) / 8 = 24 and X1 = 1 + 24 + 3 = 28, so
// the week numbers take 4 to 28. The lower limit of 1 keeps cells from vanishing in a tiny panel.
void TZpCalendarPanel::GridGeometry(int &X1, int &Y0, int &CellW, int &CellH)
{
    const int W = Width(), H = Height();
    Y0 = FTitleHeight + GetDPIpix(4);
    CellW = std::max(1, (W - GetDPIpix(6)) / 8);
    CellH = FDateTimeMode == cdtmTime ? 1 : std::max(1, (H - Y0 - FBottomHeight) / 7);
    X1 = (W - 8 * CellW - 5) / 2 + CellW + 3;
}

TRect TZpCalendarPanel::GridCellRect(int K)
{
    int X1 = 0, Y0 = 0, CellW = 1, CellH = 1;
    GridGeometry(X1, Y0, CellW, CellH);
    // Row 0 holds the day names, hence the + 1: cell 9 lies in column 2 of row 2.
    const int X = X1 + (K % 7) * CellW, Y = Y0 + (K / 7 + 1) * CellH;
    return TRect(X, Y, X + CellW, Y + CellH);
}

TCalendarCell TZpCalendarPanel::GridCell(int K) const
{
    TCalendarCell Cell;
    TDateTime First = 0;
    if (!TryEncodeDate(FFocYear, FFocMonth, 1, First))
        return Cell;
    // Goes back to the Monday on or before the first, then K days on. If the first is a Thursday
    // the offset is 3, so cell 0 is three days earlier and cell 3 is the first itself.
    const TDateTime D = First - (DayOfWeek(First) + 5) % 7 + K;
    TDateTime Last = 0;
    TryEncodeDate(9999, 12, 31, Last);
    if (D > Last)
        return Cell;
    std::uint16_t Y = 0, M = 0, Day = 0;
    DecodeDate(D, Y, M, Day);
    Cell.Year = Y;
    Cell.Month = M;
    Cell.Day = Day;
    Cell.Bold = Y == FFocYear && M == FFocMonth;
    Cell.Empty = false;
    return Cell;
}

int TZpCalendarPanel::GridWeek(int R) const
{
    if (FFocYear > 9999)
        return -1;
    TDateTime First = 0;
    if (!TryEncodeDate(FFocYear, FFocMonth, 1, First))
        return 0;
    // The first lies in row 1, so whole weeks added to it land in row R; row 3 uses the 15th. Any
    // day of the row will do, since ISO weeks run from Monday to Sunday just as the rows do.
    const TDateTime D = First + (R - 1) * 7;
    TDateTime Last = 0;
    TryEncodeDate(9999, 12, 31, Last);
    // A week that starts after the last encodable day shows nothing.
    if (D > Last)
        return -1;
    return WeekOfTheYear(D);
}

void TZpCalendarPanel::PaintClock(TCanvas *C)
{
    auto s = [this](int V) { return GetDPIpix(V); };
    const TRect A(s(3), FTitleHeight + s(3) + 1, Width() - s(3), Height() - FBottomHeight - 1);
    const TPoint Centre(A.Left + A.Width() / 2, A.Top + A.Height() / 2);
    // The margin of 5 keeps the dots, which reach one pixel beyond their centre, inside the area;
    // a panel too small for a dial gets none.
    const int R = std::min(A.Width() / 2, A.Height() / 2) - 5;
    if (R <= 0)
        return;
    TColor Light = 0, Shadow = 0;
    CreateColorLS(clCalendar, Light, Shadow, 50);
    for (int I = 0; I < 60; ++I) {
        const TPoint P = Polar(Centre, I * Pi / 30, R);
        const int X = P.X, Y = P.Y;
        // Every fifth dot falls on an hour and looks raised, light on the left and dark on the
        // right. The others swap the shades and look sunken.
        if (I % 5 == 0) {
            for (int D = -1; D <= 1; ++D) {
                C->SetPixels(X - 1, Y + D, Light);
                C->SetPixels(X + 1, Y + D, Shadow);
            }
            C->SetPixels(X, Y - 1, Light);
            C->SetPixels(X, Y + 1, Shadow);
            C->SetPixels(X, Y, cl5MinuteDot);
        } else {
            C->SetPixels(X - 1, Y - 1, Shadow);
            C->SetPixels(X, Y - 1, Shadow);
            C->SetPixels(X - 1, Y, Shadow);
            C->SetPixels(X, Y, clCalendar);
            C->SetPixels(X + 1, Y, Light);
            C->SetPixels(X, Y + 1, Light);
            C->SetPixels(X + 1, Y + 1, Light);
        }
    }
    // Hand sizes are given for a dial 134 units across, so U is the number of pixels per unit: R =
    // 67 gives exactly 1.
    const double U = std::lround(2.0 * R) / 134.0;
    // A hand is a diamond around the centre: S is the length of its tail, L that of its tip and X
    // its half width.
    auto Hand = [&](double Angle, double S, double L, double X, TColor Fill, TColor Frame) {
        auto Quad = [&](double Extra) {
            return std::vector<TPoint>{Polar(Centre, Angle + Pi, (S + Extra) * U),
                Polar(Centre, Angle + 3 * Pi / 2, (X + Extra) * U), Polar(Centre, Angle, (L + Extra) * U),
                Polar(Centre, Angle + Pi / 2, (X + Extra) * U)};
        };
        // An outline one unit larger in the background colour is drawn first, which sets a hand
        // apart from one it crosses. Polyline does not close the shape, so the first point is
        // added again.
        std::vector<TPoint> Outline = Quad(1);
        Outline.push_back(Outline.front());
        C->Pen()->SetColor(clCalendar);
        C->Polyline(Outline);
        C->Pen()->SetColor(Frame);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Fill);
        C->Polygon(Quad(0));
    };
    // Minutes and seconds are carried into the hour, so the hand moves between the marks: 3:30
    // gives 3.5, which is 105 degrees past 12.
    const double H = FTempSelHour + (FTempSelMin + FTempSelSec / 60.0) / 60.0;
    const double M = FTempSelMin + FTempSelSec / 60.0;
    Hand(HandAngle(H, 12), 8, 40, 5, clHourHandColor, clHourHandFrame);
    Hand(HandAngle(M, 60), 13, 50, 3, clMinuteHandColor, clMinuteHandFrame);
    if (FShowSeconds) {
        // pmNot inverts what is underneath, so the line shows on the dial and on the hands alike,
        // and the pen colour has no effect. The mode is put back afterwards, or later lines on
        // this canvas would invert too.
        C->Pen()->SetMode(pmNot);
        C->Pen()->SetColor(clSecondHandColor);
        C->MoveTo(Centre.X, Centre.Y);
        const TPoint T = Polar(Centre, HandAngle(FTempSelSec, 60), 60 * U);
        C->LineTo(T.X, T.Y);
        C->Pen()->SetMode(pmCopy);
    }
}

void TZpCalendarPanel::Paint()
{
    if (!Running() || !FBufBitmap)
        return;
    // Has to come before the buttons are drawn, because the rebuild sets their rectangles.
    if (FBufDirty)
        CreateBufBitmap();
    TCanvas *C = Canvas();
    // Keeps the bitmap from being copied over the time edit, which paints itself.
    if (FTimeEdit && FTimeEdit->Visible())
        C->ExcludeClipRect(FTimeEdit->BoundsRect());
    if (TZpImageList *Images = GetCoreZpImageList(ilt16)) {
        TCanvas *B = FBufBitmap->Canvas();
        const std::pair<TRect, int> Buttons[] = {{FBtnLRect, cImgPrevMonth}, {FBtnPRect, cImgNextMonth},
            {FBtnNRect, cImgNow}, {FBtnERect, cImgCancel}, {FBtnGRect, cImgOk}};
        for (const auto &[R, Index] : Buttons)
            Images->DrawBetter(B, R.Left, R.Top, Index, true, false, false);
    }
    C->Draw(0, 0, FBufBitmap.get());
    // The underline goes to the window only and never into the bitmap, so moving it takes a
    // repaint but no rebuild.
    const TRect *Under = FUnderLine == cluMonth ? &FMonthRect : FUnderLine == cluYear ? &FYearRect : nullptr;
    if (Under) {
        C->Pen()->SetColor(clWhite);
        C->Pen()->SetWidth(1);
        C->Pen()->SetMode(pmCopy);
        C->MoveTo(Under->Left, Under->Bottom - 1);
        C->LineTo(Under->Right, Under->Bottom - 1);
    }
}
