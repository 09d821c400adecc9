#pragma once
// The preview control: the prepared pages of a report, one below the other on a grey workspace,
// zoomed and scrolled; the current page is the one at the top of the view.
#include "report/ReportPages.h"

#include <QAbstractScrollArea>
#include <functional>

enum TfrxZoomMode : std::uint8_t { zmDefault, zmWholePage, zmPageWidth };

class TfrxReport;

class TfrxPreview : public QAbstractScrollArea
{
public:
    explicit TfrxPreview(QWidget *Parent = nullptr);
    ~TfrxPreview() override;

    // The report shown (TfrxReport::SetPreview sets it); none when detached.
    TfrxReport *Report() const { return FReport; }
    void SetReport(TfrxReport *Value) { FReport = Value; }

    // The pages shown (copied); the view goes to the first page.
    void SetPages(const TfrxPreparedPages &Pages);
    const TfrxPreparedPages &Pages() const { return FPages; }
    int PageCount() const { return int(FPages.size()); }

    double Zoom() const { return FZoom; }
    void SetZoom(double Value); // kept between 0.1 and 10
    TfrxZoomMode ZoomMode() const { return FZoomMode; }
    void SetZoomMode(TfrxZoomMode Value);

    // 1-based page at the top of the view.
    int PageNo() const { return FPageNo; }
    void SetPageNo(int Value);
    void First() { SetPageNo(1); }
    void Prior() { SetPageNo(FPageNo - 1); }
    void Next() { SetPageNo(FPageNo + 1); }
    void Last() { SetPageNo(PageCount()); }

    // While locked the control does not redraw (output is running).
    void Lock();
    void Unlock(bool Redraw = true);
    bool Locked() const { return FLockCount > 0; }

    void MouseWheelScroll(int Delta);

    std::function<void(int PageNo)> OnPageChanged;
    std::function<void()> OnZoomChanged;

    // The screen's pixels per inch that zoom 1 shows a page at (0: the widget's own).
    void SetPixelsPerInch(int Value);
    // The device pixels of one millimetre at the current zoom.
    double PixelsPerMm() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void scrollContentsBy(int Dx, int Dy) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    TfrxReport *FReport = nullptr;
    TfrxPreparedPages FPages;
    double FZoom = 1.0;
    TfrxZoomMode FZoomMode = zmDefault;
    int FPageNo = 1;
    int FLockCount = 0;
    int FPixelsPerInch = 0;
    double ScreenPixelsPerInch() const;
    bool FSettingPage = false;

    void ApplyZoomMode();
    void UpdateScrollBars();
    int PageTop(int Index) const; // workspace pixels
    void UpdatePageNoFromScroll();
};
