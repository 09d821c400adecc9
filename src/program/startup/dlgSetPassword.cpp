/*
 * Lets a new password be typed twice, checks it while typing, and stores it through two server
 * queries. A change in either edit goes to PovoleniTlacitkaOK, which works out the OK button's
 * state and the rule text afresh from both edits, so the order of typing doesn't matter. Enter
 * leads from the first edit to the second and from there presses OK. The OK handler sends the
 * password and empties both edits whatever the result. Status 0 leads on to the second query, and
 * its 0 ends the dialog with mrOk; after a failure the dialog stays open for another try.
 */
#include "program/startup/dlgSetPassword.h"

#include "program/startup/MsgBoxes.h"
#include "program/startup/PasswordRules.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpScrollBox.h"
#include "package/visual/ZpPanel.h"
#include "platform/VirtualKeys.h"

namespace {

// Delphi's clCream.
constexpr TColor cCream = TColor(0xF0FBFF);
// Matches one or more characters, none of them in U+0000 to U+001F: a space (0x20) passes, a tab
// (0x09) does not. Because of the +, an empty text does not match.
const QString cNoControlCharacters = QStringLiteral("^[^\\x00-\\x1f]+$");

} // namespace

TDialogSetPassword::TDialogSetPassword(TComponent *AOwner) : TZpForm(AOwner)
{
    // Build has to run first: it creates the label that gets its first text below.
    Build();
    first = true;
    ZpLabelInformation->SetText(Informace());
}

TDialogSetPassword::~TDialogSetPassword() = default;

// Creates the controls with the form as their owner and passes the sizes through Px for the
// screen's DPI. The events are wired here too, so a handler may run as soon as its control can
// raise it.
void TDialogSetPassword::Build()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogSetPassword"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsDialog);
    SetBorderIcons(TBorderIcons{biSystemMenu});
    SetCaption(QStringLiteral("Nastavení hesla"));
    SetPosition(poScreenCenter);
    SetShowHint(true);
    SetColor(TColor(0xFAFAFA));
    SetClientWidth(Px(542));
    SetClientHeight(Px(561));

    ZpImage1 = new TZpImage(this);
    ZpImage1->SetName(QStringLiteral("ZpImage1"));
    ZpImage1->SetParent(this);
    ZpImage1->SetImageListForControlType(ilt64);
    ZpImage1->SetImageIndex(394);
    ZpImage1->SetBounds(Px(8), Px(8), Px(64), Px(64));

    ZpPanelInfo = new TZpPanel(this);
    ZpPanelInfo->SetName(QStringLiteral("ZpPanelInfo"));
    ZpPanelInfo->SetParent(this);
    ZpPanelInfo->SetBevelOuter(bvNone);
    ZpPanelInfo->SetColor(cCream);
    ZpPanelInfo->CaptionInfo()->SetHTMLEnabled(true);
    ZpPanelInfo->SetCaption(QStringLiteral("<font size=5>Přihlásili jste se pomocí jednorázového hesla.<br>\r\n"
                                           "<b>Nastavte si nové Orko heslo.</b>"));
    ZpPanelInfo->SetBounds(Px(80), Px(8), Px(454), Px(64));

    ZpScrollBoxInformation = new TZpScrollBox(this);
    ZpScrollBoxInformation->SetName(QStringLiteral("ZpScrollBoxInformation"));
    ZpScrollBoxInformation->SetParent(this);
    ZpScrollBoxInformation->SetBounds(Px(8), Px(80), Px(526), Px(340));
    ZpLabelInformation = new TZpLabel(this);
    ZpLabelInformation->SetName(QStringLiteral("ZpLabelInformation"));
    ZpLabelInformation->SetParent(ZpScrollBoxInformation);
    ZpLabelInformation->SetTranslateType(trNone);
    ZpLabelInformation->SetHTMLEnabled(true);
    ZpLabelInformation->SetWordWrap(true);
    ZpLabelInformation->SetAutoSizeType(asVertical);
    ZpLabelInformation->SetAutoSize(true);
    ZpLabelInformation->SetBounds(Px(4), Px(4), Px(492), Px(900));

    // Both edits share the mask, the expressions and the required flag; they differ in name,
    // caption, hint and top. A new rule for the password text added here holds for both.
    auto NewEdit = [&](const QString &Name, const QString &Caption, const QString &Hint, int Top) {
        auto *E = new TZpEdit(this);
        E->SetName(Name);
        E->SetParent(this);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(Px(130));
        E->SetHint(Hint);
        E->SetPasswordChar(u'*');
        E->SetExpression(cNoControlCharacters);
        E->SetInputExpression(cNoControlCharacters);
        E->SetRequiredValue(true);
        E->SetBounds(Px(8), Px(Top), Px(400), Px(24));
        return E;
    };
    ZpEditNewPas1 = NewEdit(QStringLiteral("ZpEditNewPas1"), QStringLiteral("nové Orko heslo"),
                            QStringLiteral("Nové Orko heslo musí splňovat všechny podmínky"), 430);
    ZpEditNewPas2 = NewEdit(QStringLiteral("ZpEditNewPas2"), QStringLiteral("ověření Orko hesla"),
                            QStringLiteral("Pro ověření zadejte nové Orko heslo znovu"), 460);
    // The change handlers reach ZpImBtnOK, which is still null at this point, so no text may be
    // put in the edits before the buttons exist.
    ZpEditNewPas1->OnChange = [this](TObject *Sender) { ZpEditNewPas1Change(Sender); };
    ZpEditNewPas2->OnChange = [this](TObject *Sender) { ZpEditNewPas2Change(Sender); };
    ZpEditNewPas1->OnKeyUp = [this](TObject *Sender, WORD &Key, TShiftState Shift) { ZpEditNewPas1KeyUp(Sender, Key, Shift); };
    ZpEditNewPas2->OnKeyUp = [this](TObject *Sender, WORD &Key, TShiftState Shift) { ZpEditNewPas2KeyUp(Sender, Key, Shift); };
    ZpEditNewPas1->OnValid = [this](TObject *Sender, bool &Valid) { ZpEditNewPas1Valid(Sender, Valid); };
    ZpEditNewPas2->OnValid = [this](TObject *Sender, bool &Valid) { ZpEditNewPas2Valid(Sender, Valid); };

    ZpCheckBoxZobrazovatHesla = new TZpCheckBox(this);
    ZpCheckBoxZobrazovatHesla->SetName(QStringLiteral("ZpCheckBoxZobrazovatHesla"));
    ZpCheckBoxZobrazovatHesla->SetParent(this);
    ZpCheckBoxZobrazovatHesla->SetCaption(QStringLiteral("zobrazovat hesla"));
    ZpCheckBoxZobrazovatHesla->SetBounds(Px(138), Px(490), Px(200), Px(20));
    ZpCheckBoxZobrazovatHesla->OnChange = [this](TObject *Sender) { ZpCheckBoxZobrazovatHeslaChange(Sender); };

    auto NewButton = [&](const QString &Name, const QString &Caption, const QString &Hint, int Image, int Left) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(this);
        B->SetCaption(Caption);
        B->SetHint(Hint);
        B->SetImageIndex(Image);
        B->SetBounds(Px(Left), Px(523), Px(170), Px(30));
        return B;
    };
    ZpImBtnOK = NewButton(QStringLiteral("ZpImBtnOK"), QStringLiteral("Nastavit heslo"),
                          QStringLiteral("Nastavit nové Orko heslo"), 96, 8);
    // Starts disabled because PovoleniTlacitkaOK, which decides about it, first runs on a change
    // of text.
    ZpImBtnOK->SetEnabled(false);
    ZpImBtnOK->OnPress = [this](TObject *Sender) { ZpImBtnOKClick(Sender); };
    ZpImBtn1 = NewButton(QStringLiteral("ZpImBtn1"), QStringLiteral("Ukončit Zephro"),
                         QStringLiteral("Pokud si nepřejete v tuto chvíli nastavit Orko heslo, \r\nmůžete ukončit Zephro "
                                        "a vrátit se později a nastavit si ho."),
                         2, 364);
    // This button has no press handler; its modal result alone ends the dialog.
    ZpImBtn1->SetModalResult(mrCancel);

    OnShow = [this](TObject *Sender) { ZpFormShow(Sender); };
}

// The flag keeps the focus where the user left it if the form is shown again.
void TDialogSetPassword::ZpFormShow(TObject *)
{
    if (!first)
        return;
    first = false;
    if (ZpEditNewPas1->CanFocus())
        ZpEditNewPas1->SetFocus();
}

// Runs on each change of either edit.
void TDialogSetPassword::PovoleniTlacitkaOK()
{
    const QString S1 = ZpEditNewPas1->Text();
    const QString S2 = ZpEditNewPas2->Text();
    // The comparison is exact, so "Heslo1" and "heslo1" keep the button off. Asking only the first
    // edit for validity is enough, since equal texts get the same password check. Two empty edits
    // are equal as well, so there the decision rests on Valid().
    ZpImBtnOK->SetEnabled(S1 == S2 && ZpEditNewPas1->Valid());
    // The text is rebuilt from Informace() rather than appended to, so the checks of earlier
    // keystrokes do not pile up.
    ZpLabelInformation->SetText(Informace() + GetValidPasswordString(S1, S2));
}

void TDialogSetPassword::ZpEditNewPas1Change(TObject *)
{
    PovoleniTlacitkaOK();
}

void TDialogSetPassword::ZpEditNewPas2Change(TObject *)
{
    PovoleniTlacitkaOK();
}

// Moving on key-up means the release of this Enter is already used up when the second edit gets
// the focus, so one key press cannot also run that edit's handler.
void TDialogSetPassword::ZpEditNewPas1KeyUp(TObject *, WORD &Key, TShiftState)
{
    if (Key == VK_RETURN && ZpEditNewPas2->CanFocus())
        ZpEditNewPas2->SetFocus();
}

void TDialogSetPassword::ZpEditNewPas2KeyUp(TObject *, WORD &Key, TShiftState)
{
    // Enter obeys the button's state, so it cannot store a pair of texts that PovoleniTlacitkaOK
    // turned down.
    if (Key == VK_RETURN && ZpImBtnOK->Enabled())
        ZpImBtnOK->Press();
}

void TDialogSetPassword::ZpEditNewPas1Valid(TObject *, bool &Valid)
{
    // Valid arrives with the edit's own verdict and can only be narrowed: a false stays false and
    // GetValidPassword is then not called. Its 0 means the password is refused.
    Valid = Valid && GetValidPassword(ZpEditNewPas1->Text()) != 0;
}

void TDialogSetPassword::ZpEditNewPas2Valid(TObject *, bool &Valid)
{
    Valid = Valid && GetValidPassword(ZpEditNewPas2->Text()) != 0;
}

void TDialogSetPassword::ZpCheckBoxZobrazovatHeslaChange(TObject *)
{
    // A null character as the mask means plain text, as in Delphi.
    const QChar Mask = ZpCheckBoxZobrazovatHesla->Checked() ? QChar() : QChar(u'*');
    ZpEditNewPas1->SetPasswordChar(Mask);
    ZpEditNewPas2->SetPasswordChar(Mask);
}

void TDialogSetPassword::ClearPasswords()
{
    ZpEditNewPas1->SetText(QString());
    ZpEditNewPas2->SetText(QString());
}

// Reading the first edit alone is enough, because the button is enabled only while both texts are
// equal.
void TDialogSetPassword::ZpImBtnOKClick(TObject *)
{
    QString Password = ZpEditNewPas1->Text();
    int Status = cErrorValue;
    QString Message;
    {
        TdmZpFrame *dm = new TdmZpFrame(nullptr);
        // The parameters alternate name and value.
        FastQueryOpen(dm, QStringLiteral("Zephro_NastaveniHesla"), qaModify,
                      {Variant("XXXPSW"), Variant(Password), Variant("XXXUID"), Variant(0)});
        Status = GetIntField(dm, QStringLiteral("change_status_id"), cErrorValue);
        // The message column follows the translation of "cs": if TrA returns it unchanged the
        // Czech text is read, and with any other result, say "en", the English one.
        if (Status != 0)
            Message = GetStrField(dm,
                                  TrA(QStringLiteral("cs")) != u"cs" ? QStringLiteral("txt_message_en")
                                                                     : QStringLiteral("txt_message_cz"),
                                  QString());
        // dm has no owner, so it must be released here. Status and Message are copied out before
        // that and are all that is used afterwards.
        DMCloseFreeAndNil(dm);
    }
    Password.fill(QChar(0));
    // The passwords never stay in the edits after an attempt.
    ClearPasswords();
    if (Status != 0) {
        // No modal result is set on this path, so the user can type another password.
        MsgError(QStringLiteral("<b>") + TrA(QStringLiteral("Orko heslo se nepodařilo nastavit!")) + QStringLiteral("</b><br>") +
                 ServerText(Message));
        return;
    }
    // Blocking the one-time password comes second on purpose of order: done first, a refused new
    // password would leave the user with neither of them.
    if (GetQueryValue(QStringLiteral("Zephro_ZablokovaniJednorazHesla"), qaModify, {Variant("XXXUID"), Variant(0)},
                      cErrorValue, true) == 0) {
        MsgInformation(TrA(QStringLiteral("Orko heslo bylo nastaveno.")));
        SetModalResult(mrOk);
    }
}
