/*
 * Shows a small modal window with one masked edit and hands the typed text back. The static
 * zobraz_input_box creates the form, sets its texts, runs it and destroys it, so callers need no
 * instance of their own. Sizes pass through GetDPIpix to follow the screen's scaling.
 */
#include "program/printing/dlgInputPIN.h"

#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"

#include <memory>

TDialogInputPIN::TDialogInputPIN(TComponent *AOwner) : TZpForm(AOwner)
{
    SetName(QStringLiteral("DialogInputPIN"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetClientWidth(GetDPIpix(290));
    SetClientHeight(GetDPIpix(92));
    ZpEditInput = new TZpEdit(this);
    ZpEditInput->SetName(QStringLiteral("ZpEditInput"));
    ZpEditInput->SetParent(this);
    ZpEditInput->SetPasswordChar(u'*');
    ZpEditInput->SetTextValue(QString());
    ZpEditInput->SetBounds(GetDPIpix(4), GetDPIpix(12), GetDPIpix(281), GetDPIpix(36));
    auto Button = [this](const QString &Name, const QString &Caption, int Left, int Result) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(this);
        B->SetCaption(Caption);
        B->SetModalResult(Result);
        B->SetBounds(GetDPIpix(Left), GetDPIpix(60), GetDPIpix(75), GetDPIpix(26));
        return B;
    };
    ZpImBtnOk = Button(QStringLiteral("ZpImBtnOk"), QStringLiteral("OK"), 64, mrOk);
    ZpImBtnOk->SetDefault(true);
    ZpImBtnStorno = Button(QStringLiteral("ZpImBtnStorno"), QStringLiteral("Storno"), 152, mrCancel);
    ZpImBtnStorno->SetCancel(true);
    OnShow = [this](TObject *Sender) { ZpFormShow(Sender); };
}

// Runs from OnShow, because the edit cannot take the focus before the window is visible.
void TDialogInputPIN::ZpFormShow(TObject *)
{
    if (ZpEditInput->CanFocus())
        ZpEditInput->SetFocus();
}

// AResult is the initial text and is overwritten on OK; after a cancel it keeps its old value.
bool TDialogInputPIN::zobraz_input_box(const QString &ACaption, const QString &ALabel, QString &AResult)
{
    std::unique_ptr<TDialogInputPIN> D(new TDialogInputPIN(nullptr));
    // C++ does not call this by itself, nor BeforeDestruction below.
    D->AfterConstruction();
    D->SetCaption(ACaption);
    D->ZpEditInput->SetCaption(ALabel);
    D->ZpEditInput->SetTextValue(AResult);
    // RunModal, when set, takes the place of ShowModal.
    const int Result = RunModal ? RunModal(*D) : D->ShowModal();
    const bool Ok = Result == mrOk;
    if (Ok)
        AResult = D->ZpEditInput->GetTextValue();
    // The typed PIN does not stay in the edit's memory.
    D->ZpEditInput->SetTextValue(QString());
    D->BeforeDestruction();
    return Ok;
}
