/*
 * Shows prepared pages in a scrolled column and keeps zoom, scroll position and current page
 * number in step. A change of zoom or size first settles FZoom, then recomputes the scroll ranges,
 * and then returns to the page that was current. Scrolling runs the other way: the scroll position
 * decides the page number. FSettingPage separates the two directions, so a page set by number is
 * not overruled by the scrolling it causes. PageTop gives the vertical layout that painting,
 * ranges and page detection share.
 */
#include "report/ReportPreview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>

namespace {
// Workspace around and between the pages, in pixels.
constexpr int FrxPageGap = 10;
} // namespace

TfrxPreview::TfrxPreview(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent fills the whole viewport itself.
    viewport()->setAutoFillBackground(false);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

TfrxPreview::~TfrxPreview() = default;

double TfrxPreview::ScreenPixelsPerInch() const
{
    return FPixelsPerInch > 0 ? FPixelsPerInch : logicalDpiX();
}

void TfrxPreview::SetPixelsPerInch(int Value)
{
    FPixelsPerInch = Value;
    UpdateScrollBars();
    viewport()->update();
}

// At 96 pixels per inch and zoom 1 this is about 3.78, so a page 210 mm wide takes 794 pixels.
double TfrxPreview::PixelsPerMm() const
{
    return FZoom * ScreenPixelsPerInch() / 25.4;
}

void TfrxPreview::SetPages(const TfrxPreparedPages &Pages)
{
    FPages = Pages;
    // Reset before ApplyZoomMode, which fits the zoom to the current page.
    FPageNo = 1;
    ApplyZoomMode();
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // Called even when the number was 1 before, since the pages behind it are new.
    if (OnPageChanged)
        OnPageChanged(FPageNo);
}

void TfrxPreview::SetZoom(double Value)
{
    // NaN would pass through the clamp below and spoil every later computation.
    if (!std::isfinite(Value))
        return;
    // A zoom given by number ends the fitting, so a later resize leaves it alone.
    FZoomMode = zmDefault;
    Value = std::clamp(Value, 0.1, 10.0);
    // New scroll ranges can move the scroll position and with it FPageNo, so the page is
    // remembered here and set again afterwards.
    const int Page = FPageNo;
    FZoom = Value;
    UpdateScrollBars();
    SetPageNo(Page);
    viewport()->update();
    if (OnZoomChanged)
        OnZoomChanged();
}

void TfrxPreview::SetZoomMode(TfrxZoomMode Value)
{
    FZoomMode = Value;
    const int Page = FPageNo;
    ApplyZoomMode();
    UpdateScrollBars();
    SetPageNo(Page);
    viewport()->update();
    if (OnZoomChanged)
        OnZoomChanged();
}

// Sets FZoom only; the caller must update the scroll bars after it. With 96 pixels per inch, a 210
// x 297 page and a view of 814 x 600, the width gives 794 / 793.7, about 1.0, and the whole page
// gives 580 / 1122.5, about 0.52.
void TfrxPreview::ApplyZoomMode()
{
    if (FZoomMode == zmDefault || FPages.empty())
        return;
    const TfrxPreparedPage &P = FPages[size_t(std::clamp(FPageNo, 1, PageCount()) - 1)];
    const double MmToPx = ScreenPixelsPerInch() / 25.4;
    const double W = std::max(1, viewport()->width() - 2 * FrxPageGap);
    const double H = std::max(1, viewport()->height() - 2 * FrxPageGap);
    double Z = W / (P.Width * MmToPx);
    if (FZoomMode == zmWholePage)
        Z = std::min(Z, H / (P.Height * MmToPx));
    FZoom = std::clamp(Z, 0.1, 10.0);
}

// An Index of PageCount gives the end of the workspace, including the last gap. Pages 1000 pixels
// high start at 10, 1020 and 2030.
int TfrxPreview::PageTop(int Index) const
{
    const double S = PixelsPerMm();
    double Y = FrxPageGap;
    // Each height is rounded as in paintEvent, so the computed tops match the drawn pages.
    for (int i = 0; i < Index && i < PageCount(); ++i)
        Y += std::round(FPages[size_t(i)].Height * S) + FrxPageGap;
    return int(Y);
}

void TfrxPreview::UpdateScrollBars()
{
    const double S = PixelsPerMm();
    double MaxW = 0;
    for (const auto &P : FPages)
        MaxW = std::max(MaxW, P.Width * S);
    const int TotalH = PageTop(PageCount());
    const int TotalW = int(MaxW) + 2 * FrxPageGap;
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range is 0 to 0 when everything fits, which leaves nothing to scroll.
    verticalScrollBar()->setRange(0, std::max(0, TotalH - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setRange(0, std::max(0, TotalW - viewport()->width()));
}

void TfrxPreview::SetPageNo(int Value)
{
    if (FPages.empty())
        return;
    // Prior on the first page and Next on the last stay where they are.
    Value = std::clamp(Value, 1, PageCount());
    // setValue calls scrollContentsBy before it returns. The last page often cannot reach the top
    // of the view, and the number taken from the scroll position would then replace the one asked
    // for.
    FSettingPage = true;
    verticalScrollBar()->setValue(PageTop(Value - 1) - FrxPageGap);
    FSettingPage = false;
    const bool Changed = Value != FPageNo;
    FPageNo = Value;
    viewport()->update();
    if (Changed && OnPageChanged)
        OnPageChanged(FPageNo);
}

void TfrxPreview::UpdatePageNoFromScroll()
{
    if (FSettingPage || FPages.empty())
        return;
    // The page that holds the middle of the view's top quarter.
    const int Y = verticalScrollBar()->value() + viewport()->height() / 4;
    // Stays in force when the point lies below the last page. With page tops at 10 and 1020 and a
    // view 800 high, page 2 becomes current from scroll position 820.
    int No = PageCount();
    for (int i = 0; i < PageCount(); ++i)
        if (Y < PageTop(i + 1)) {
            No = i + 1;
            break;
        }
    if (No != FPageNo) {
        FPageNo = No;
        if (OnPageChanged)
            OnPageChanged(FPageNo);
    }
}

// Locks nest: drawing resumes when Unlock has been called as often as Lock.
void TfrxPreview::Lock()
{
    ++FLockCount;
    viewport()->setUpdatesEnabled(false);
}

void TfrxPreview::Unlock(bool Redraw)
{
    // An Unlock without its Lock is ignored, so the count does not fall below zero.
    if (FLockCount > 0 && --FLockCount == 0) {
        viewport()->setUpdatesEnabled(true);
        if (Redraw)
            viewport()->update();
    }
}

// A positive Delta moves the view towards the top.
void TfrxPreview::MouseWheelScroll(int Delta)
{
    verticalScrollBar()->setValue(verticalScrollBar()->value() - Delta);
}

void TfrxPreview::paintEvent(QPaintEvent *)
{
    QPainter Painter(viewport());
    Painter.fillRect(viewport()->rect(), QColor(0x80, 0x80, 0x80));
    const double S = PixelsPerMm();
    const int Dx = horizontalScrollBar()->value();
    const int Dy = verticalScrollBar()->value();
    double MaxW = 0;
    for (const auto &P : FPages)
        MaxW = std::max(MaxW, P.Width * S);
    for (int i = 0; i < PageCount(); ++i) {
        const TfrxPreparedPage &P = FPages[size_t(i)];
        const double W = std::round(P.Width * S), H = std::round(P.Height * S);
        // Pages narrower than the view are centred in it.
        const double Left = std::max<double>(FrxPageGap, (viewport()->width() - W) / 2) - Dx;
        const double Top = PageTop(i) - Dy;
        // Pages wholly above or below the view are skipped, so a long report costs little to
        // repaint.
        if (Top > viewport()->height() || Top + H < 0)
            continue;
        Painter.fillRect(QRectF(Left + 3, Top + 3, W, H), QColor(0x50, 0x50, 0x50)); // shadow
        frxRenderPage(P, Painter, QRectF(Left, Top, W, H));
        Painter.setPen(QColor(0x30, 0x30, 0x30));
        // Moved out by half a pixel, so the outline runs around the page and not over its content.
        Painter.drawRect(QRectF(Left, Top, W, H).adjusted(-0.5, -0.5, 0.5, 0.5));
    }
}

void TfrxPreview::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    if (FZoomMode != zmDefault) {
        // The fitted zoom changes all page tops, so the page is kept by number and not by scroll
        // position.
        const int Page = FPageNo;
        ApplyZoomMode();
        UpdateScrollBars();
        SetPageNo(Page);
        if (OnZoomChanged)
            OnZoomChanged();
    } else {
        UpdateScrollBars();
    }
}

void TfrxPreview::scrollContentsBy(int, int)
{
    // Reached for every scroll, by the user or by code; UpdatePageNoFromScroll itself ignores
    // those made by SetPageNo.
    UpdatePageNoFromScroll();
    viewport()->update();
}

void TfrxPreview::keyPressEvent(QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_PageDown:
        if (Event->modifiers() & Qt::ControlModifier)
            Last();
        else
            Next();
        return;
    case Qt::Key_PageUp:
        if (Event->modifiers() & Qt::ControlModifier)
            First();
        else
            Prior();
        return;
    case Qt::Key_Home:
        First();
        return;
    case Qt::Key_End:
        Last();
        return;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(Event);
}
