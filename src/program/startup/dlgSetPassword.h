#pragma once
// The change-password dialog: the user types a new password of the institution's account twice,
// sees line by line which rules it meets, and stores it on the server, which also blocks the
// one-time password the user may have logged in with. The main window shows it modally after
// login when the password was one-time or has expired; 1 means stored, 2 that the user left.
#include "package/visual/ZpForm.h"

#include <QString>

class TZpCheckBox;
class TZpEdit;
class TZpImage;
class TZpImBtn;
class TZpLabel;
class TZpPanel;
class TZpScrollBox;

class TDialogSetPassword : public TZpForm
{
    ZP_CLASSNAME(TDialogSetPassword)
public:
    explicit TDialogSetPassword(TComponent *AOwner);
    ~TDialogSetPassword() override;

    TZpImage *ZpImage1 = nullptr;
    TZpPanel *ZpPanelInfo = nullptr;
    TZpScrollBox *ZpScrollBoxInformation = nullptr;
    TZpLabel *ZpLabelInformation = nullptr;
    TZpEdit *ZpEditNewPas1 = nullptr;
    TZpEdit *ZpEditNewPas2 = nullptr;
    TZpCheckBox *ZpCheckBoxZobrazovatHesla = nullptr;
    TZpImBtn *ZpImBtnOK = nullptr;
    TZpImBtn *ZpImBtn1 = nullptr;

    // The dialog has not been shown yet.
    bool first = true;

    // Enables the store button exactly when both texts are equal and the first is valid, and
    // refreshes the list of checks.
    void PovoleniTlacitkaOK();

    void ZpFormShow(TObject *Sender);
    void ZpEditNewPas1Change(TObject *Sender);
    void ZpEditNewPas2Change(TObject *Sender);
    void ZpEditNewPas1KeyUp(TObject *Sender, WORD &Key, TShiftState Shift);
    void ZpEditNewPas2KeyUp(TObject *Sender, WORD &Key, TShiftState Shift);
    void ZpEditNewPas1Valid(TObject *Sender, bool &Valid);
    void ZpEditNewPas2Valid(TObject *Sender, bool &Valid);
    void ZpCheckBoxZobrazovatHeslaChange(TObject *Sender);
    void ZpImBtnOKClick(TObject *Sender);

private:
    void Build();
    // Both edits emptied (after every attempt to store).
    void ClearPasswords();
};
