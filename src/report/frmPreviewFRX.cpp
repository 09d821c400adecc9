/*
 * Builds the preview window in code and links its tool bar to the preview control in both
 * directions. Buttons, page box and zoom box drive the control; its page and zoom hooks bring the
 * resulting state back into the boxes and the status line. Init is called once the control has its
 * report, and it sets which outputs are allowed. The output buttons all end in RunOutput, which
 * locks the preview and lets one output run at a time. A running report blocks both output and
 * closing, and cancelling then stops the report instead.
 */
#include "report/frmPreviewFRX.h"

#include "package/controls/ZpImBtn.h"
#include "package/visual/ZpPanel.h"
#include "platform/VirtualKeys.h"
#include "report/Report.h"
#include "report/ReportPreview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

namespace {
// Unscaled pixels; each use passes through GetDPIpix to fit the form's DPI.
constexpr int FrxPreviewClientWidth = 803;
constexpr int FrxPreviewClientHeight = 584;
constexpr int FrxStatusPanel0Width = 200;

QString FrxPageOfText(int PageNo, int Count)
{
    return QStringLiteral("Strana %1 z %2").arg(PageNo).arg(Count);
}
} // namespace

TfrmPreviewFRForm::TfrmPreviewFRForm(TComponent *AOwner) : TZpForm(AOwner)
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("frmPreviewFRForm"));
    SetCaption(QStringLiteral("Náhled tiskové sestavy"));
    SetClientWidth(Px(FrxPreviewClientWidth));
    SetClientHeight(Px(FrxPreviewClientHeight));
    SetPosition(poMainFormCenter);
    SetKeyPreview(true);

    auto NewPanel = [this](TWinControl *Parent, const QString &Name) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetCaption(QString());
        P->SetBevelOuter(bvNone);
        P->SetColor(clBtnFace);
        return P;
    };
    ZpPanel1 = NewPanel(this, QStringLiteral("ZpPanel1"));
    ZpPanel1->SetHeight(Px(30));
    ZpPanel1->SetAlign(alTop);
    StatusBar = NewPanel(this, QStringLiteral("StatusBar"));
    StatusBar->SetHeight(Px(20));
    StatusBar->SetAlign(alBottom);
    // These labels are in no layout: LayoutStatusPanels gives them their places, here at the end
    // of the constructor and again on each resize.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar);
        StatusPanels[i]->setFrameShape(QFrame::StyledPanel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        StatusPanels[i]->setContentsMargins(Px(3), 0, Px(3), 0);
    }
    StatusPanels[0]->setText(FrxPageOfText(1, 1));
    PanelPreview = NewPanel(this, QStringLiteral("PanelPreview"));
    PanelPreview->SetAlign(alClient);

    // Running x position of the tool bar, captured by reference in NewButton. Each button is 28
    // wide and moves it by 29, so unscaled the first three stand at 2, 31 and 60, and the extra 8
    // after them puts the next group at 97. The order of creation is therefore the order on
    // screen; a control inserted in between must advance Left itself.
    int Left = Px(2);
    auto NewButton = [&](const QString &Name, const QString &Hint, int Image) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(ZpPanel1);
        B->SetImageListForControlType(ilt24);
        B->SetImageIndex(Image);
        B->SetHint(Hint);
        B->SetStyle(QStringLiteral("Flat"));
        B->SetBounds(Left, Px(1), Px(28), Px(28));
        B->SetTabStop(false);
        Left += Px(29);
        return B;
    };
    ZpImBtnPrint = NewButton(QStringLiteral("ZpImBtnPrint"), QStringLiteral("Tisknout..."), 57);
    ZpImBtnPrint->OnPress = [this](TObject *) { PrintBClick(); };
    ZpImBtnExport = NewButton(QStringLiteral("ZpImBtnExport"), QStringLiteral("Export do souboru..."), 75);
    ZpImBtnExport->OnPress = [this](TObject *) { PdfBClick(); };
    ZpImBtnRozhodnuti = NewButton(QStringLiteral("ZpImBtnRozhodnuti"), QStringLiteral("Poslat el. rozhodnutí"), 112);
    // Stays off until Init learns that the report is a decision.
    ZpImBtnRozhodnuti->SetEnabled(false);
    ZpImBtnRozhodnuti->OnPress = [this](TObject *) { ZpImBtnRozhodnutiPress(); };
    Left += Px(8);
    ZpImBtnFirst = NewButton(QStringLiteral("ZpImBtnFirst"), QStringLiteral("První strana"), 104);
    ZpImBtnFirst->OnPress = [this](TObject *) { FirstBClick(); };
    ZpImBtnPrev = NewButton(QStringLiteral("ZpImBtnPrev"), QStringLiteral("Předchozí strana"), 100);
    ZpImBtnPrev->OnPress = [this](TObject *) { PriorBClick(); };

    SpinEditPage = new QSpinBox(ZpPanel1);
    SpinEditPage->setObjectName(QStringLiteral("SpinEditPage"));
    // A placeholder range; OnPageChanged sets the real one when the page count is known.
    SpinEditPage->setRange(1, 1);
    SpinEditPage->setButtonSymbols(QAbstractSpinBox::NoButtons);
    SpinEditPage->setAlignment(Qt::AlignRight);
    SpinEditPage->setGeometry(Left + Px(2), Px(4), Px(45), Px(22));
    Left += Px(49);
    // valueChanged also fires when the code sets the value. FSettingPage filters that out, so only
    // the user's input reaches the preview, and the FPreview test covers the time before the
    // control is created below.
    QObject::connect(SpinEditPage, &QSpinBox::valueChanged, SpinEditPage, [this](int Value) {
        if (!FSettingPage && FPreview)
            FPreview->SetPageNo(Value);
    });
    LabelPages = new QLabel(QStringLiteral("/..."), ZpPanel1);
    LabelPages->setObjectName(QStringLiteral("LabelPages"));
    LabelPages->setGeometry(Left + Px(2), Px(4), Px(40), Px(22));
    Left += Px(42);
    ZpImBtnNext = NewButton(QStringLiteral("ZpImBtnNext"), QStringLiteral("Následující strana"), 101);
    ZpImBtnNext->OnPress = [this](TObject *) { NextBClick(); };
    ZpImBtnLast = NewButton(QStringLiteral("ZpImBtnLast"), QStringLiteral("Poslední strana"), 105);
    ZpImBtnLast->OnPress = [this](TObject *) { LastBClick(); };
    Left += Px(8);
    ZpImBtnZoomIn = NewButton(QStringLiteral("ZpImBtnZoomIn"), QStringLiteral("Zvětšení o 10%"), 116);
    ZpImBtnZoomIn->OnPress = [this](TObject *) { ZoomPlusBClick(); };
    ZpImBtnZoomOut = NewButton(QStringLiteral("ZpImBtnZoomOut"), QStringLiteral("Zmenšení o 10%"), 117);
    ZpImBtnZoomOut->OnPress = [this](TObject *) { ZoomMinusBClick(); };
    ZpImBtnZoomToWidth =
        NewButton(QStringLiteral("ZpImBtnZoomToWidth"), QStringLiteral("Přizpůsobit na šířku stany"), 429);
    ZpImBtnZoomToWidth->OnPress = [this](TObject *Sender) { ZpImBtnZoomToWidthPress(Sender); };
    ZpImBtnZoomToHeight =
        NewButton(QStringLiteral("ZpImBtnZoomToHeight"), QStringLiteral("Přizpůsobit na výšku strany"), 428);
    // Shares the handler of the width button, which tells the two apart by Sender.
    ZpImBtnZoomToHeight->OnPress = [this](TObject *Sender) { ZpImBtnZoomToWidthPress(Sender); };

    ZpComboBoxZoom = new QComboBox(ZpPanel1);
    ZpComboBoxZoom->setObjectName(QStringLiteral("ZpComboBoxZoom"));
    ZpComboBoxZoom->setEditable(true);
    // Keeps typed percentages out of the drop-down list.
    ZpComboBoxZoom->setInsertPolicy(QComboBox::NoInsert);
    ZpComboBoxZoom->setFocusPolicy(Qt::ClickFocus);
    for (const char *Z : {"25", "50", "75", "100", "150", "200", "250", "300", "400", "500", "600"})
        ZpComboBoxZoom->addItem(QLatin1String(Z));
    ZpComboBoxZoom->setGeometry(Left + Px(2), Px(4), Px(53), Px(22));
    Left += Px(55);
    // textActivated comes from the user's choice only, so the text written by UpdateZoom does not
    // set off another zoom.
    QObject::connect(ZpComboBoxZoom, &QComboBox::textActivated, ZpComboBoxZoom, [this](const QString &) { ZoomCBClick(); });
    auto *Percent = new QLabel(QStringLiteral("%"), ZpPanel1);
    Percent->setGeometry(Left + Px(2), Px(4), Px(14), Px(22));
    Left += Px(18);
    ZpImBtnExit = NewButton(QStringLiteral("ZpImBtnExit"), QStringLiteral("Zavřít"), 2);
    ZpImBtnExit->OnPress = [this](TObject *) { CancelBClick(); };

    FPreview = new TfrxPreview(PanelPreview);
    FPreview->SetPixelsPerInch(Px(96)); // the form's DPI: zoom 100 % is the paper's size on this screen
    auto *Layout = new QHBoxLayout(PanelPreview);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(FPreview);
    // Through these hooks a change that starts in the control itself also reaches the page box,
    // the status line and the zoom box.
    FPreview->OnPageChanged = [this](int PageNo) { OnPageChanged(PageNo); };
    FPreview->OnZoomChanged = [this] { UpdateZoom(); };
    UpdateZoom();

    OnKeyDown = [this](TObject *, WORD &Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    // A running report keeps the window open; CancelBClick ends the report first.
    OnCloseQuery = [this](TObject *, bool &CanClose) { CanClose = !(Report() && Report()->Running()); };
    // Without FFreeOnClose the proposed action stands. The closing flag stays set until the next
    // Init, which lets a kept form be shown again.
    OnClose = [this](TObject *, TCloseAction &Action) {
        if (FFreeOnClose)
            Action = caFree;
        FIsClosing = true;
    };
    OnResize = [this](TObject *) {
        // A client area collapsed to nothing gets its design size back before the status line is
        // laid out.
        if (ClientWidth() == 0 || ClientHeight() == 0) {
            SetClientWidth(GetDPIpix(FrxPreviewClientWidth));
            SetClientHeight(GetDPIpix(FrxPreviewClientHeight - 1));
        }
        LayoutStatusPanels();
    };
    LayoutStatusPanels();
}

TfrmPreviewFRForm::~TfrmPreviewFRForm() = default;

// Null without a preview control or without a report in it, so callers test the result before use.
TfrxReport *TfrmPreviewFRForm::Report() const
{
    return FPreview ? FPreview->Report() : nullptr;
}

// The first panel has a fixed width and the other two share the rest, the odd pixel going to the
// middle one: an unscaled width of 803 leaves 603, split into 302 and 301. In a window narrower
// than the first panel the others shrink to zero instead of going negative.
void TfrmPreviewFRForm::LayoutStatusPanels()
{
    const int W0 = GetDPIpix(FrxStatusPanel0Width);
    const int Rest = std::max(0, ClientWidth() - W0);
    const int H = StatusBar->Height();
    StatusPanels[0]->setGeometry(0, 0, W0, H);
    StatusPanels[1]->setGeometry(W0, 0, (Rest + 1) / 2, H);
    StatusPanels[2]->setGeometry(W0 + (Rest + 1) / 2, 0, Rest - (Rest + 1) / 2, H);
}

void TfrmPreviewFRForm::Init(bool aRozhodnuti, bool aModulChce_PovolitPouzeUlozeniDoSouboru,
                             bool aModulChce_PovolitPouzeOdeslatRozhodnutiAStorno)
{
    // The save-only wish turns off printing and sending, the send-only wish printing and export.
    // With both set, all three buttons are off.
    ZpImBtnRozhodnuti->SetEnabled(aRozhodnuti && !aModulChce_PovolitPouzeUlozeniDoSouboru);
    ZpImBtnPrint->SetEnabled(!aModulChce_PovolitPouzeOdeslatRozhodnutiAStorno && !aModulChce_PovolitPouzeUlozeniDoSouboru);
    ZpImBtnExport->SetEnabled(!aModulChce_PovolitPouzeOdeslatRozhodnutiAStorno);
    FIsClosing = false;
    if (TfrxReport *R = Report()) {
        R->ShowPreparedReport();
        if (!R->ReportOptions.Name.isEmpty())
            SetCaption(Tr(R->ReportOptions.Name));
    }
    // Called directly after the pages are shown, so the counters are right even if the control
    // reported no page change.
    OnPageChanged(FPreview->PageNo());
    UpdateZoom();
}

void TfrmPreviewFRForm::UpdateZoom()
{
    if (!ZpComboBoxZoom || !FPreview)
        return;
    // Shows whole percent: a zoom of 0.333 reads 33. The control keeps its exact value.
    ZpComboBoxZoom->setEditText(QString::number(std::lround(FPreview->Zoom() * 100)));
}

void TfrmPreviewFRForm::OnPageChanged(int PageNo)
{
    const int Count = FPreview->PageCount();
    StatusPanels[0]->setText(FrxPageOfText(PageNo, Count));
    LabelPages->setText(QStringLiteral("/ %1").arg(Count));
    // Both calls below can emit valueChanged, which would send the page back to the preview as if
    // the user had typed it.
    FSettingPage = true;
    // The range must come before the value: with the old range 1 to 1, page 3 would be cut to 1.
    // An empty report still gets a valid range.
    SpinEditPage->setRange(1, std::max(1, Count));
    SpinEditPage->setValue(PageNo);
    FSettingPage = false;
}

// Does nothing without a print job, during another output or while the report is still running.
void TfrmPreviewFRForm::RunOutput(std::uint16_t Actions)
{
    if (!FPrintProcessor || FOutputRunning || (Report() && Report()->Running()))
        return;
    // The job's output may open dialogs with their own loops: the buttons stay inert meanwhile.
    FOutputRunning = true;
    FPreview->Lock();
    // Restores the window on every way out, an exception from the job included. It uses the form
    // after PreviewPrintFinal returns, so the form must outlive that call. The flag is cleared
    // last, so a press during Unlock is still refused.
    struct TUnlock
    {
        TfrmPreviewFRForm *Form;
        ~TUnlock()
        {
            Form->FPreview->Unlock(true);
            Form->FOutputRunning = false;
        }
    } Unlock{this};
    FPrintProcessor->PreviewPrintFinal(Actions);
}

void TfrmPreviewFRForm::PrintBClick()
{
    RunOutput(PrintActionsPrint);
}

void TfrmPreviewFRForm::PdfBClick()
{
    RunOutput(PrintActionsExport);
}

void TfrmPreviewFRForm::ZpImBtnRozhodnutiPress()
{
    RunOutput(PrintActionsRozhodnuti);
}

void TfrmPreviewFRForm::FirstBClick()
{
    FPreview->First();
}

void TfrmPreviewFRForm::PriorBClick()
{
    FPreview->Prior();
}

void TfrmPreviewFRForm::NextBClick()
{
    FPreview->Next();
}

void TfrmPreviewFRForm::LastBClick()
{
    FPreview->Last();
}

void TfrmPreviewFRForm::ZoomPlusBClick()
{
    FPreview->SetZoom(FPreview->Zoom() + 0.25);
    UpdateZoom();
    // Reads back the text just written, which brings the zoom to the whole percent shown: 1.583
    // appears as 158 and becomes 1.58. It also moves the focus to the pages.
    ZoomCBClick();
}

void TfrmPreviewFRForm::ZoomMinusBClick()
{
    FPreview->SetZoom(FPreview->Zoom() - 0.25);
    UpdateZoom();
    ZoomCBClick();
}

void TfrmPreviewFRForm::ZoomCBClick()
{
    FPreview->setFocus();
    // Remembered because a new zoom can shift the view; the page is set again at the end.
    const int Page = FPreview->PageNo();
    QString Text = ZpComboBoxZoom->currentText();
    // Accepts a percent sign, spaces and a decimal comma: "87,5 %" becomes 87.5 and asks for a
    // zoom of 0.875. Empty, unreadable, zero or negative input leaves the zoom alone, and
    // UpdateZoom puts the current value back in the box.
    Text.remove(QLatin1Char(' ')).remove(QLatin1Char('%')).replace(QLatin1Char(','), QLatin1Char('.'));
    if (!Text.isEmpty()) {
        bool Ok = false;
        const double Percent = Text.toDouble(&Ok);
        if (Ok && Percent > 0)
            FPreview->SetZoom(Percent / 100);
    }
    UpdateZoom();
    FPreview->SetPageNo(Page);
}

void TfrmPreviewFRForm::ZpImBtnZoomToWidthPress(TObject *Sender)
{
    FPreview->setFocus();
    const int Page = FPreview->PageNo();
    // Only the height button fits the whole page; any other sender, null included, fits the width.
    FPreview->SetZoomMode(Sender == ZpImBtnZoomToHeight ? zmWholePage : zmPageWidth);
    UpdateZoom();
    FPreview->SetPageNo(Page);
}

// While the report runs, this only asks it to stop, since the close query would refuse anyway.
// Closing the window then takes another press.
void TfrmPreviewFRForm::CancelBClick()
{
    if (Report() && Report()->Running())
        Report()->Terminate();
    else
        Close();
}

// Zeroing Key marks it as handled. Page Up and Page Down with Ctrl pass through untouched, while
// Escape is taken with any modifier.
void TfrmPreviewFRForm::FormKeyDown(WORD &Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE) {
        CancelBClick();
        Key = 0;
    } else if (Key == VK_NEXT && !Shift.Contains(ssCtrl)) {
        NextBClick();
        Key = 0;
    } else if (Key == VK_PRIOR && !Shift.Contains(ssCtrl)) {
        PriorBClick();
        Key = 0;
    }
}
