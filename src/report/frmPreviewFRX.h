#pragma once
// The report preview window "Náhled tiskové sestavy": the prepared pages in a preview control
// with a tool bar of our own. Its print, export and decision buttons do not output anything
// themselves: they hand the print job the actions of the button, and the job's final output does
// the work, as it does without a preview.
#include "package/visual/ZpForm.h"

#include <cstdint>

class TfrxReport;
class TfrxPreview;
class TZpImBtn;
class TZpPanel;
class QComboBox;
class QLabel;
class QSpinBox;

// The print job as the preview window sees it. PreviewPrintFinal sets the job's print actions to
// the given set (the 16-bit word of its actions, print = 516, PDF file = 196, send decision =
// 100) and runs its final output for a single print that succeeded.
class IPreviewPrintProcessor
{
public:
    virtual ~IPreviewPrintProcessor() = default;
    virtual void PreviewPrintFinal(std::uint16_t PrintActions) = 0;
};

class TfrmPreviewFRForm : public TZpForm
{
    ZP_CLASSNAME(TfrmPreviewFRForm)
public:
    static constexpr std::uint16_t PrintActionsPrint = 516;      // paFRX + paPrint
    static constexpr std::uint16_t PrintActionsExport = 196;     // paFRX + paSaveToStream + paSaveToFile
    static constexpr std::uint16_t PrintActionsRozhodnuti = 100; // paFRX + paCreateReport + paSaveToStream

    explicit TfrmPreviewFRForm(TComponent *AOwner);
    ~TfrmPreviewFRForm() override;

    TfrxPreview *Preview() const { return FPreview; }
    TfrxReport *Report() const;

    IPreviewPrintProcessor *PrintProcessor() const { return FPrintProcessor; }
    void SetPrintProcessor(IPreviewPrintProcessor *Value) { FPrintProcessor = Value; }

    bool FreeOnClose() const { return FFreeOnClose; }
    void SetFreeOnClose(bool Value) { FFreeOnClose = Value; }
    bool IsClosing() const { return FIsClosing; }

    // After the report was given to the preview control (TfrxReport::SetPreview and
    // ShowPreparedReport): sets up the buttons for a decision report and the module's two
    // only-wishes, and shows the report's pages.
    void Init(bool aRozhodnuti, bool aModulChce_PovolitPouzeUlozeniDoSouboru,
              bool aModulChce_PovolitPouzeOdeslatRozhodnutiAStorno);

    // Hooks of the preview control.
    void UpdateZoom();
    void UpdateControls() {}

    // The buttons' handlers (public so that the job's tests can press them).
    void PrintBClick();
    void PdfBClick();
    void ZpImBtnRozhodnutiPress();
    void FirstBClick();
    void PriorBClick();
    void NextBClick();
    void LastBClick();
    void ZoomPlusBClick();
    void ZoomMinusBClick();
    void ZoomCBClick();
    void ZpImBtnZoomToWidthPress(TObject *Sender);
    void CancelBClick();

    TZpImBtn *ZpImBtnPrint = nullptr;
    TZpImBtn *ZpImBtnExport = nullptr;
    TZpImBtn *ZpImBtnRozhodnuti = nullptr;
    TZpImBtn *ZpImBtnFirst = nullptr;
    TZpImBtn *ZpImBtnPrev = nullptr;
    QSpinBox *SpinEditPage = nullptr;
    QLabel *LabelPages = nullptr;
    TZpImBtn *ZpImBtnNext = nullptr;
    TZpImBtn *ZpImBtnLast = nullptr;
    TZpImBtn *ZpImBtnZoomIn = nullptr;
    TZpImBtn *ZpImBtnZoomOut = nullptr;
    TZpImBtn *ZpImBtnZoomToWidth = nullptr;
    TZpImBtn *ZpImBtnZoomToHeight = nullptr;
    QComboBox *ZpComboBoxZoom = nullptr;
    TZpImBtn *ZpImBtnExit = nullptr;
    TZpPanel *ZpPanel1 = nullptr;
    // The status line: panel 0 the page ("Strana 1 z 2"), 1 and 2 free.
    TZpPanel *StatusBar = nullptr;
    QLabel *StatusPanels[3] = {nullptr, nullptr, nullptr};
    TZpPanel *PanelPreview = nullptr;

private:
    TfrxPreview *FPreview = nullptr;
    IPreviewPrintProcessor *FPrintProcessor = nullptr;
    bool FFreeOnClose = false;
    bool FIsClosing = false;

    void RunOutput(std::uint16_t Actions);
    void OnPageChanged(int PageNo);
    void LayoutStatusPanels();
    void FormKeyDown(WORD &Key, TShiftState Shift);
    bool FSettingPage = false;
    bool FOutputRunning = false;
};
