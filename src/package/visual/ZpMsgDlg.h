#pragma once
// The package's message box: a component that holds a text (plain or markup), a caption, a
// message type and a set of buttons, and whose Execute builds a small modal form in code, shows it
// and returns the modal result. Button captions come from TTexty, ten texts that default to the
// package's language strings and can be changed per component.
#include "package/visual/ZpForm.h"
#include "platform/Component.h"
#include "platform/Dialogs.h"
#include "platform/Forms.h"

#include <QString>

#include <array>

class IZpDlgButton;
class IZpDlgImage;
class IZpDlgLabel;
class TZpMsgDlg;

// One row per button, in the order the buttons are created and laid out.
struct TZpMsgDlgButtonDef
{
    const char16_t *Caption;
    TModalResult ModalResult;
    TMsgDlgBtn Kind;
    int ImageIndex;
};
extern const std::array<TZpMsgDlgButtonDef, 10> cButtonsDefinition;

// The ten button captions, index = row of cButtonsDefinition.
class TTexty : public TPersistent
{
    ZP_CLASSNAME(TTexty)
public:
    TTexty();
    ~TTexty() override;
    // Text number Index, "????" outside 0 .. 9.
    QString GetText(int Index) const;
    // Stores a changed text and fires OnChange.
    void SetFTxt(int Index, const QString &NewValue);
    // True when text Index differs from its built-in caption (only those are stored).
    bool IsTextStored(int Index) const;
    void Assign(const TTexty &Source);

    TNotifyEvent OnChange;

private:
    std::array<QString, 10> FTxtArray;
};

// The dialog form; never translated.
class TZpFormXDialog : public TZpForm
{
    ZP_CLASSNAME(TZpFormXDialog)
public:
    explicit TZpFormXDialog(TZpMsgDlg *AOwner);
    void AfterConstruction() override;
    // A dialog built in code finishes its loading here.
    void RunLoaded() { Loaded(); }

protected:
    // Escape closes the dialog with mrCancel whatever buttons it shows (before any button takes
    // it as its cancel key).
    void CMDialogKey(TMessage &Message) override;

private:
    TZpMsgDlg *FMsgDlg;
};

class TZpMsgDlg : public TComponent
{
    ZP_CLASSNAME(TZpMsgDlg)
public:
    explicit TZpMsgDlg(TComponent *AOwner = nullptr);
    ~TZpMsgDlg() override;

    // Builds the dialog, shows it modally, frees it and returns the modal result. While the
    // platform's dialog responder is set, the built dialog is not shown: the responder answers it
    // (kind "dialog", the message text) and its answer is the result.
    int Execute();
    // The dialog that the responder is answering at this moment, its parts built; nil otherwise.
    static TZpMsgDlg *Answering();

    const QString &MsgText() const { return FDlgText; }
    void SetMsgText(const QString &Value) { FDlgText = Value; }
    const QString &MsgCaption() const { return FDlgCaption; }
    void SetMsgCaption(const QString &Value) { FDlgCaption = Value; }
    TMsgDlgType MsgType() const { return FDlgType; }
    void SetMsgType(TMsgDlgType Value) { FDlgType = Value; }
    TMsgDlgButtons MsgButtons() const { return FDlgBtns; }
    void SetMsgButtons(TMsgDlgButtons Value) { FDlgBtns = Value; }
    TMsgDlgBtn MsgDefBut() const { return FDlgDefBtn; }
    void SetMsgDefBut(TMsgDlgBtn Value) { FDlgDefBtn = Value; }
    TMsgDlgBtn MsgEscBut() const { return FDlgEscBtn; }
    void SetMsgEscBut(TMsgDlgBtn Value) { FDlgEscBtn = Value; }
    // Kept for callers; Execute does not consult them.
    bool AutoClose() const { return FAutoClose; }
    void SetAutoClose(bool Value) { FAutoClose = Value; }
    TCoreImageListType ImageListForControlType() const { return FImageListForControlType; }
    void SetImageListForControlType(TCoreImageListType Value) { FImageListForControlType = Value; }
    bool HTMLEnabled() const { return FHTMLEnabled; }
    void SetHTMLEnabled(bool Value) { FHTMLEnabled = Value; }
    // The dialog window belongs to this form's window when set.
    TForm *ParentWindow() const { return FParentWindow; }
    void SetParentWindow(TForm *Value) { FParentWindow = Value; }
    bool AnchorExtApp() const { return FAnchorExtApp; }
    void SetAnchorExtApp(bool NewValue);
    TTexty *Strings() { return &FTexty; }
    void SetFTexty(const TTexty *NewValue);

    // The parts while Execute runs (for an event raised while the dialog is shown); nil otherwise.
    TZpFormXDialog *XDialog() const { return FXDialog; }
    IZpDlgLabel *XText() const { return FXText; }
    IZpDlgImage *XImage() const { return FXImage; }
    IZpDlgButton *XButton(int Index) const { return FXButtons[std::size_t(Index)]; }

    // A link clicked in the message: only web and mail links leave the program, through the core.
    void AnchorClick(TObject *Sender, const QString &Anchor);
    // The form's key-press handler: Escape closes with mrCancel.
    void KeyPressed(TObject *Sender, QChar &Key);

    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void BuildDialog();
    void ClearParts();

    QString FDlgText;
    QString FDlgCaption;
    TMsgDlgType FDlgType = mtInformation;
    TMsgDlgButtons FDlgBtns{mbYes};
    TMsgDlgBtn FDlgDefBtn = mbYes;
    TMsgDlgBtn FDlgEscBtn = mbYes;
    bool FAutoClose = false;
    TZpFormXDialog *FXDialog = nullptr;
    IZpDlgLabel *FXText = nullptr;
    IZpDlgImage *FXImage = nullptr;
    std::array<IZpDlgButton *, 10> FXButtons{};
    TTexty FTexty;
    TCoreImageListType FImageListForControlType = ilt16;
    bool FHTMLEnabled = false;
    TForm *FParentWindow = nullptr;
    bool FAnchorExtApp = false;
};
