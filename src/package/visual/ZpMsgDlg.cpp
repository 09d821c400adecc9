/*
 * Builds and runs a modal message box with a text, an optional picture and up to ten buttons.
 * Execute creates a fresh form each time, lets BuildDialog lay it out, then either shows it or
 * hands the question to a dialog responder, and frees the form on the way out. The form owns its
 * parts, so the dialog object holds plain pointers that must be forgotten whenever the form goes.
 * Button captions come from an editable text set whose indexes match the button table.
 */
#include "package/visual/ZpMsgDlg.h"

#include "platform/Application.h"

#include "package/foundation/ZpLng.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpDialogParts.h"
#include "platform/Controls.h"

#include <algorithm>
#include <memory>
#include <utility>

// The row index is shared: FTxtArray and FXButtons use the same order, so a row moved here must
// move in the TTexty constructor too.
const std::array<TZpMsgDlgButtonDef, 10> cButtonsDefinition = {{
    {u"Ano", mrYes, mbYes, 96},
    {u"Ok", mrOk, mbOK, 96},
    {u"Ne", mrNo, mbNo, 95},
    {u"Znovu", mrRetry, mbRetry, 357},
    {u"Ignorovat", mrIgnore, mbIgnore, 358},
    {u"Vše", mrAll, mbAll, 178},
    {u"Ne všem", mrNoToAll, mbNoToAll, 179},
    {u"Ano všem", mrYesToAll, mbYesToAll, 178},
    {u"Zpět", mrAbort, mbAbort, 39},
    {u"Zrušit", mrCancel, mbCancel, 95},
}};

// ---------------------------------------------------------------------------------------------

TTexty::TTexty()
    : FTxtArray{sTxtDlgAno,       sTxtDlgOk,     sTxtDlgNe,      sTxtDlgZnovu, sTxtDlgIgnorovat,
                sTxtDlgVse,       sTxtDlgNeVsem, sTxtDlgAnoVsem, sTxtDlgZpet,  sTxtDlgZrusit}
{
}

TTexty::~TTexty()
{
    OnChange = nullptr;
}

QString TTexty::GetText(int Index) const
{
    // An index out of range yields a visible marker instead of reading past the array.
    if (Index < 0 || Index >= int(FTxtArray.size()))
        return QStringLiteral("????");
    return FTxtArray[std::size_t(Index)];
}

void TTexty::SetFTxt(int Index, const QString &NewValue)
{
    // An unchanged text returns early, so OnChange fires only for a real change.
    if (Index < 0 || Index >= int(FTxtArray.size()) || FTxtArray[std::size_t(Index)] == NewValue)
        return;
    FTxtArray[std::size_t(Index)] = NewValue;
    if (OnChange)
        OnChange(this);
}

bool TTexty::IsTextStored(int Index) const
{
    if (Index < 0 || Index >= int(FTxtArray.size()))
        return false;
    // The reference is the table's caption in the same position, which is another reason for the
    // shared order.
    return FTxtArray[std::size_t(Index)] != QString::fromUtf16(cButtonsDefinition[std::size_t(Index)].Caption);
}

void TTexty::Assign(const TTexty &Source)
{
    FTxtArray = Source.FTxtArray;
    if (OnChange)
        OnChange(const_cast<TTexty *>(&Source));
}

// ---------------------------------------------------------------------------------------------

TZpFormXDialog::TZpFormXDialog(TZpMsgDlg *AOwner) : TZpForm(AOwner, 0), FMsgDlg(AOwner) {}

void TZpFormXDialog::AfterConstruction()
{
    // Set before the inherited call, so that the base class already finds trNone when it runs.
    SetTranslateType(trNone);
    TZpForm::AfterConstruction();
}

void TZpFormXDialog::CMDialogKey(TMessage &Message)
{
    // Escape is passed on as character 27, the same route as OnKeyPress, and ends the dialog with
    // mrCancel whether or not a cancel button is shown. Result 1 reports the key as handled.
    if (Message.WParam == VK_ESCAPE && FMsgDlg) {
        QChar Key(27);
        FMsgDlg->KeyPressed(this, Key);
        Message.Result = 1;
        return;
    }
    TZpForm::CMDialogKey(Message);
}

// ---------------------------------------------------------------------------------------------

TZpMsgDlg::TZpMsgDlg(TComponent *AOwner) : TComponent(AOwner) {}

TZpMsgDlg::~TZpMsgDlg()
{
    delete FXDialog;
    ClearParts();
}

void TZpMsgDlg::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FParentWindow)
        FParentWindow = nullptr;
    // The form can be freed from elsewhere; its parts go with it, so their pointers are dropped
    // together with the form's.
    if (AComponent == FXDialog) {
        FXDialog = nullptr;
        ClearParts();
    }
}

void TZpMsgDlg::SetFTexty(const TTexty *NewValue)
{
    if (NewValue && NewValue != &FTexty)
        FTexty.Assign(*NewValue);
}

void TZpMsgDlg::SetAnchorExtApp(bool NewValue)
{
    if (FAnchorExtApp == NewValue)
        return;
    FAnchorExtApp = NewValue;
    // An open dialog switches at once; otherwise BuildDialog reads the flag when it creates the
    // label.
    if (FXText) {
        if (NewValue)
            FXText->SetOnAnchorClick([this](TObject *Sender, const QString &Anchor) { AnchorClick(Sender, Anchor); });
        else
            FXText->SetOnAnchorClick(nullptr);
    }
}

void TZpMsgDlg::AnchorClick(TObject *Sender, const QString &Anchor)
{
    GetZpCore()->ExecuteAnchor(Sender, Anchor);
}

void TZpMsgDlg::KeyPressed(TObject *, QChar &Key)
{
    // Setting the modal result is what makes ShowModal return.
    if (Key == QChar(27) && FXDialog)
        FXDialog->SetModalResult(mrCancel);
}

void TZpMsgDlg::ClearParts()
{
    // Only forgets the pointers; deleting the parts here would free them a second time, as the
    // form owns them.
    FXText = nullptr;
    FXImage = nullptr;
    FXButtons.fill(nullptr);
}

namespace {
// User-interface thread only, as every dialog.
TZpMsgDlg *AnsweringDialog = nullptr;
} // namespace

TZpMsgDlg *TZpMsgDlg::Answering()
{
    return AnsweringDialog;
}

int TZpMsgDlg::Execute()
{
    // The form owns its parts: freeing it frees them, also when building or showing fails.
    struct TDialogGuard
    {
        TZpMsgDlg *Self;
        ~TDialogGuard()
        {
            // FXDialog is cleared before the delete, so that Notification, called while the form
            // is being destroyed, no longer matches it.
            TZpFormXDialog *Dialog = Self->FXDialog;
            Self->FXDialog = nullptr;
            Self->ClearParts();
            delete Dialog;
        }
    } Guard{this};
    BuildDialog();
    // With a responder set, the form is fully built but never shown, and the responder's answer
    // becomes the result.
    if (DialogResponderSet()) {
        struct TAnswering
        {
            TZpMsgDlg *Previous;
            // Keeps the previous dialog, so that a dialog answered inside another hands Answering
            // back to the outer one when it ends.
            explicit TAnswering(TZpMsgDlg *Self) : Previous(std::exchange(AnsweringDialog, Self)) {}
            ~TAnswering() { AnsweringDialog = Previous; }
        } Answer{this};
        QString Value;
        return AskDialogResponder(QStringLiteral("dialog"), FDlgText, Value);
    }
    GuiApplication()->NormalizeTopMosts();
    FXDialog->SetEnabled(true);
    const int Result = FXDialog->ShowModal();
    GuiApplication()->RestoreTopMosts();
    return Result;
}

void TZpMsgDlg::BuildDialog()
{
    IZpDialogParts *Parts = ZpDialogParts();
    FXDialog = NewForm<TZpFormXDialog>(this);
    TZpFormXDialog *F = FXDialog;
    F->SetPosition(poOwnerFormCenter);
    F->RunLoaded();
    auto Px = [F](int Value) { return F->GetDPIpix(Value); };
    F->SetClientHeight(Px(100));
    F->SetBorderIcons(TBorderIcons{biSystemMenu});
    F->SetBorderStyle(bsDialog);
    F->SetKeyPreview(true);
    F->OnKeyPress = [this](TObject *Sender, QChar &Key) { KeyPressed(Sender, Key); };

    FXText = Parts->CreateLabel(F, F);
    TControl *Label = FXText->Control();
    Label->SetLeft(Px(88));
    Label->SetTop(Px(15));
    FXText->SetHTMLEnabled(FHTMLEnabled);

    FXImage = Parts->CreateImage(F, F);
    FXImage->Control()->SetBounds(Px(20), Px(20), Px(48), Px(48));

    for (std::size_t I = 0; I < FXButtons.size(); ++I) {
        IZpDlgButton *B = Parts->CreateButton(F, F);
        FXButtons[I] = B;
        B->Control()->SetVisible(false);
        B->Control()->SetBounds(0, Label->Height() + Px(20), Px(90), Px(25));
        B->SetModalResult(cButtonsDefinition[I].ModalResult);
        B->SetImageIndex(cButtonsDefinition[I].ImageIndex);
    }

    FXText->SetWordWrap(false);
    // A box given no caption is captioned with the application's title, never left to the
    // window system (which names it after the program file).
    F->SetCaption(FDlgCaption.isEmpty() ? Application->Title() : FDlgCaption);
    Label->SetVisible(true);
    FXText->SetCaption(FDlgText);
    // Sized while wrapping is still off, so the width measured below is that of the unwrapped
    // text.
    FXText->SetAutoSize(true);

    // Wider than 80 per cent of the screen, the message wraps within that width.
    const int Limit = Screen->Width() * 8 / 10;
    // At 96 DPI on a screen 1920 wide the limit is 1536, so a label of up to 1427 stays unwrapped.
    // A wider one gets a form of 1516 and a label of 1408.
    if (Label->Left() + Px(20) + Label->Width() < Limit) {
        F->SetClientWidth(Label->Left() + Px(20) + Label->Width());
    } else {
        F->SetClientWidth(int(Screen->Width() * 0.8) - Px(20));
        Label->SetWidth(F->ClientWidth() - Label->Left() - Px(20));
        FXText->SetWordWrap(true);
    }

    // Must follow the wrapping, which changes the label's height. The minimum of 50 keeps the
    // buttons below the picture: it ends at 68, and they start at 80 or lower.
    const int H = std::max(Label->Height(), Px(50));
    F->SetClientHeight(Label->Top() + Px(50) + H);
    for (IZpDlgButton *B : FXButtons)
        B->Control()->SetTop(H + Px(30));

    int N = 0, W = 0;
    for (std::size_t I = 0; I < FXButtons.size(); ++I) {
        IZpDlgButton *B = FXButtons[I];
        const QString Caption = FTexty.GetText(int(I));
        B->SetCaption(Caption);
        if (Caption.length() > 10)
            B->Control()->SetWidth(Px(7) * int(Caption.length()));
        // Seven pixels a character undercounts wider fonts and leaves no room for the picture:
        // a caption never wraps or clips for want of width.
        B->Control()->SetWidth(std::max(B->Control()->Width(), B->MinimalWidth()));
        B->SetDefault(false);
        B->SetCancel(false);
        const TMsgDlgBtn Kind = cButtonsDefinition[I].Kind;
        // All ten buttons exist, but only those in FDlgBtns are shown, counted and added to the
        // row's width.
        const bool Shown = FDlgBtns.Contains(Kind);
        B->Control()->SetVisible(Shown);
        B->SetCancel(Kind == FDlgEscBtn);
        B->SetDefault(Kind == FDlgDefBtn);
        if (Shown) {
            // The focus goes to the default button only when it is shown.
            if (Kind == FDlgDefBtn)
                if (auto *Win = dynamic_cast<TWinControl *>(B->Control()))
                    F->SetActiveControl(Win);
            ++N;
            W += B->Control()->Width();
        }
    }
    // The row needs a gap of 20 between buttons and at both ends: two buttons of 90 need 240.
    if (F->ClientWidth() < W + (N + 1) * Px(20))
        F->SetClientWidth(W + (N + 1) * Px(20));
    // Centres the row: in a form 300 wide, two buttons of 90 start at 50 and 160, leaving 50 on
    // the right.
    int X = (F->ClientWidth() - W - (N - 1) * Px(20)) / 2;
    for (IZpDlgButton *B : FXButtons) {
        if (!B->Control()->Visible())
            continue;
        B->Control()->SetLeft(X);
        X += B->Control()->Width() + Px(20);
    }

    switch (FDlgType) {
    case mtWarning: FXImage->SetImageIndex(60); break;
    case mtError: FXImage->SetImageIndex(3); break;
    case mtInformation: FXImage->SetImageIndex(365); break;
    case mtConfirmation: FXImage->SetImageIndex(129); break;
    // Any other dialog type has no picture; the text keeps its left position all the same.
    default: FXImage->Control()->SetVisible(false); break;
    }
    if (FAnchorExtApp)
        FXText->SetOnAnchorClick([this](TObject *Sender, const QString &Anchor) { AnchorClick(Sender, Anchor); });
}
