#include "program/startup/dlgLock.h"

#include "program/startup/DmZephro.h"
#include "program/startup/FormDrag.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroHost.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/foundation/ZpKeyboardLayoutIndicator.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/CodePage.h"

#include <QSysInfo>

#include <memory>

namespace {

constexpr int cHeaderHeight = 70;
constexpr int cPanelHeight = 35;

const QString cTitle = QStringLiteral("Aplikace IS Zephro je zamčena!");
constexpr int cImageShow = 232;
constexpr int cImageHide = 543;

// A query data module of its own for one call: closed and freed however the call ends.
struct TOwnQueryModule
{
    TdmZpFrame *dm = new TdmZpFrame(nullptr);
    ~TOwnQueryModule() { DMCloseFreeAndNil(dm); }
};

// The main client wire as the main window puts it on every query data module.
TRudeIONativeClientWire *MainWireOf(TdmZpFrame *dm)
{
    return dm && dm->smResultSet ? dm->smResultSet->RudeClientWire() : nullptr;
}

QString MainWireUserName()
{
    TOwnQueryModule Q;
    TRudeIONativeClientWire *Wire = MainWireOf(Q.dm);
    return Wire ? FromAnsi(Wire->UserName()) : QString();
}

} // namespace

TDialogLock::TDialogLock(TComponent *AOwner) : TZpForm(AOwner)
{
    Build();
    FormCreate();
}

TDialogLock::~TDialogLock()
{
    TimerActivityMonitor->SetEnabled(false);
    LockExit = false;
}

void TDialogLock::Build()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    SetName(QStringLiteral("DialogLock"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsNone);
    // The window manager's title bar above the dialog's own header says what the window is.
    SetCaption(QStringLiteral("Aplikace IS Zephro je zamčena!"));
    SetPosition(poDesktopCenter);
    SetShowHint(true);
    SetClientWidth(Px(414));
    SetClientHeight(Px(267));

    auto NewPanel = [this](TWinControl *Parent, const QString &Name) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetCaption(QString());
        P->SetBevelOuter(bvNone);
        P->SetColor(clBtnFace);
        return P;
    };
    ZpPanel = NewPanel(this, QStringLiteral("ZpPanel"));
    ZpPanel->SetAlign(alClient);
    // The header, then the error and the link panel under it when they are shown.
    ZpPanelMain = NewPanel(ZpPanel, QStringLiteral("ZpPanelMain"));
    ZpPanelMain->SetHeight(Px(cHeaderHeight));
    ZpPanelMain->SetAlign(alTop);
    ZpPanelError = NewPanel(ZpPanel, QStringLiteral("ZpPanelError"));
    ZpPanelError->SetBounds(0, Px(cHeaderHeight), Px(414), Px(cPanelHeight));
    ZpPanelError->SetAlign(alTop);
    ZpPanelError->CaptionInfo()->SetHTMLEnabled(true);
    ZpPanelError->SetVisible(false);
    ZpPanelUrl = NewPanel(ZpPanel, QStringLiteral("ZpPanelUrl"));
    ZpPanelUrl->SetBounds(0, Px(cHeaderHeight + 2 * cPanelHeight), Px(414), Px(cPanelHeight));
    ZpPanelUrl->SetAlign(alTop);
    ZpPanelUrl->CaptionInfo()->SetHTMLEnabled(true);
    ZpPanelUrl->SetCaption(QStringLiteral("Link se otevře po odemknutí"));
    ZpPanelUrl->SetVisible(false);

    ZpBevelTop = new TZpBevel(this);
    ZpBevelTop->SetName(QStringLiteral("ZpBevelTop"));
    ZpBevelTop->SetParent(ZpPanelMain);
    ZpBevelTop->SetShape(bsSpacer);
    ZpBevelTop->SetBounds(0, 0, Px(414), Px(3));

    ImageLogo = new TZpImage(this);
    ImageLogo->SetName(QStringLiteral("ImageLogo"));
    ImageLogo->SetParent(ZpPanelMain);
    ImageLogo->SetImageListForControlType(ilt64);
    ImageLogo->SetImageIndex(10);
    ImageLogo->SetBounds(Px(3), Px(3), Px(64), Px(64));

    auto NewLabel = [&](const QString &Name, const TRect &At96) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(ZpPanelMain);
        L->SetAutoSize(false);
        L->SetAlignmentVert(taCenterVert);
        L->SetBounds(Px(At96.Left), Px(At96.Top), Px(At96.Width()), Px(At96.Height()));
        return L;
    };
    LabelTitle = NewLabel(QStringLiteral("LabelTitle"), TRect(74, 3, 348, 22));
    LabelTitle->SetHTMLEnabled(true);
    LabelTitle->SetText(QStringLiteral("<font size=4><b>") + cTitle);
    LabelUser = NewLabel(QStringLiteral("LabelUser"), TRect(74, 23, 228, 42));
    LabelUser->SetTranslateType(trNone);
    ZpLabelTest = NewLabel(QStringLiteral("ZpLabelTest"), TRect(230, 20, 348, 44));
    ZpLabelTest->SetHTMLEnabled(true);
    ZpLabelTest->SetAlignmentHorz(afRight);
    ZpLabelTest->SetHint(QStringLiteral("Jste připojeni na testovací DB"));
    ZpLabelTest->SetText(QStringLiteral("<font size=5 color=red><b>TEST"));
    ZpLabelTest->SetVisible(false);

    auto NewWindowButton = [&](const QString &Name, const QString &Hint, int Image, int Left) {
        auto *B = new TZpImBtn(this);
        B->SetName(Name);
        B->SetParent(ZpPanelMain);
        B->SetImageListForControlType(ilt24);
        B->SetImageIndex(Image);
        B->SetHint(Hint);
        B->SetStyle(QStringLiteral("Flat"));
        B->SetBounds(Px(Left), Px(2), Px(28), Px(28));
        return B;
    };
    ZpImBtnMinimalize = NewWindowButton(QStringLiteral("ZpImBtnMinimalize"), QStringLiteral("Minimalizace aplikace"), 338, 352);
    ZpImBtnMinimalize->OnPress = [this](TObject *Sender) { ZpImBtnMinimalizeClick(Sender); };
    ZpImBtnClose = NewWindowButton(QStringLiteral("ZpImBtnClose"), QStringLiteral("Uzavření aplikace"), 2, 382);
    ZpImBtnClose->OnPress = [this](TObject *Sender) { ZpImBtnCloseClick(Sender); };

    ZpPanelPSW = NewPanel(ZpPanelMain, QStringLiteral("ZpPanelPSW"));
    ZpPanelPSW->SetBounds(Px(74), Px(43), Px(338), Px(26));
    EditPasword = new TZpButtonEdit(this);
    EditPasword->SetName(QStringLiteral("EditPasword"));
    EditPasword->SetParent(ZpPanelPSW);
    EditPasword->SetCaption(QStringLiteral("Heslo"));
    EditPasword->LabelInfo()->SetWidth(Px(55));
    EditPasword->SetPasswordChar(u'*');
    EditPasword->SetButtonImgIdxNormal(cImageShow);
    EditPasword->SetButtonHint(QStringLiteral("Zobrazit/skrýt heslo"));
    EditPasword->SetRequiredValue(true);
    EditPasword->SetBounds(0, Px(1), Px(205), Px(24));
    EditPasword->OnChange = [this](TObject *Sender) { EditPaswordChange(Sender); };
    EditPasword->OnKeyPress = [this](TObject *Sender, QChar &Key) { EditPaswordKeyPress(Sender, Key); };
    EditPasword->OnButtonClick = [this](TObject *Sender) { EditPaswordButtonClick(Sender); };
    ZpKeyboardLayoutIndicator1 = new TZpKeyboardLayoutIndicator(this);
    ZpKeyboardLayoutIndicator1->SetName(QStringLiteral("ZpKeyboardLayoutIndicator1"));
    ZpKeyboardLayoutIndicator1->SetParent(ZpPanelPSW);
    ZpKeyboardLayoutIndicator1->SetBounds(Px(208), Px(1), Px(24), Px(24));
    ButtonUnLock = new TZpImBtn(this);
    ButtonUnLock->SetName(QStringLiteral("ButtonUnLock"));
    ButtonUnLock->SetParent(ZpPanelPSW);
    ButtonUnLock->SetCaption(QStringLiteral("Odemknout"));
    ButtonUnLock->SetBounds(Px(236), 0, Px(100), Px(26));
    ButtonUnLock->SetEnabled(false);
    ButtonUnLock->OnPress = [this](TObject *Sender) { ButtonUnLockClick(Sender); };

    TimerActivityMonitor = new TTimer(this);
    TimerActivityMonitor->SetName(QStringLiteral("TimerActivityMonitor"));
    TimerActivityMonitor->SetInterval(200);
    TimerActivityMonitor->SetOnTimer([this](TObject *) { TestActive(); });

    // The drag area.
    for (TControl *C : std::initializer_list<TControl *>{ZpPanel, ZpPanelError, ZpPanelUrl, ImageLogo, LabelUser,
                                                          LabelTitle, ZpBevelTop}) {
        C->OnMouseDown = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { LabelTitleMouseDown(S, B, Sh, X, Y); };
        C->OnMouseMove = [this](TObject *S, TShiftState Sh, int X, int Y) { LabelTitleMouseMove(S, Sh, X, Y); };
        C->OnMouseUp = [this](TObject *S, TMouseButton B, TShiftState Sh, int X, int Y) { LabelTitleMouseUp(S, B, Sh, X, Y); };
    }
    OnShow = [this](TObject *Sender) { FormShow(Sender); };
    OnCloseQuery = [this](TObject *Sender, bool &CanClose) { ZpFormCloseQuery(Sender, CanClose); };
    OnActivate = [this](TObject *) {
        activeWindow = true;
        DrawActive();
    };
    OnDeactivate = [this](TObject *) {
        activeWindow = false;
        DrawActive();
    };
}

void TDialogLock::FormCreate()
{
    activeWindow = false;
    LabelUser->SetText(TrA(QStringLiteral("Uživatel")) + QStringLiteral(": ") + MainWireUserName());
    TSelectedDatabase &Db = gSelectedDatabase;
    ZpLabelTest->SetVisible(!Db.SelectedDatabaseTypeIsProduction());
    ZpLabelTest->SetText(QStringLiteral("<font size=5 color=red><b>") +
                         Db.GetSelectedInstanceCaptionForPanelTest(Db.GetSelectedInstanceName()).toHtmlEscaped());
    IZephroHost *Host = ZephroHost();
    ZpImBtnMinimalize->SetVisible(!(Host && Host->IsRemoteDesktopServer()));
    move = false;
    bReconect = false;
    UrlLink.clear();
    TestActive();
    SetSize();
    TimerActivityMonitor->SetEnabled(true);
}

int TDialogLock::Modal() const
{
    return ModalResult();
}

void TDialogLock::SetUrlLink(const QString &Link)
{
    UrlLink = Link;
    // Below the header and the error panel.
    ZpPanelUrl->SetTop(ZpPanelMain->Height() + (ZpPanelError->Visible() ? ZpPanelError->Height() : 0) + 1);
    ZpPanelUrl->SetVisible(true);
    SetSize();
}

void TDialogLock::SetSize()
{
    int Height = cHeaderHeight;
    if (ZpPanelError->Visible())
        Height += cPanelHeight;
    if (ZpPanelUrl->Visible())
        Height += cPanelHeight;
    SetClientHeight(GetDPIpix(Height));
}

void TDialogLock::TestActive()
{
    activeWindow = true;
    DrawActive();
}

void TDialogLock::DrawActive()
{
    IZephroHost *Host = ZephroHost();
    TZephroStyle *Style = Host ? Host->ZephroStyleDefault() : nullptr;
    const TColor Color =
        activeWindow ? (Style ? Style->ColZephroModul() : TZephroStyle::DefColZephroModul) : TColor(clBtnFace);
    const QString StyleName =
        activeWindow ? QStringLiteral("AppDlgCaption-Active") : QStringLiteral("AppDlgCaption-Inactive");
    for (TZpPanel *P : {ZpPanel, ZpPanelPSW, ZpPanelMain, ZpPanelError, ZpPanelUrl}) {
        if (P->Color() != Color)
            P->SetColor(Color);
        if (P->Style() != StyleName)
            P->SetStyle(StyleName);
    }
}

void TDialogLock::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_ACTIVATE) {
        TZpForm::Dispatch(Message);
        activeWindow = (Message.WParam & 0xFFFF) != 0;
        DrawActive();
        ZpKeyboardLayoutIndicator1->UpdateState();
        return;
    }
    TZpForm::Dispatch(Message);
}

void TDialogLock::FormShow(TObject *)
{
    if (EditPasword->CanFocus())
        EditPasword->SetFocus();
    SetWindowState(wsNormal);
    BringToFront();
}

void TDialogLock::ZpFormCloseQuery(TObject *, bool &CanClose)
{
    if (ModalResult() == mrCancel)
        ZpImBtnCloseClick(this);
    const int R = ModalResult();
    CanClose = LockExit && (R == 1 || R == 2 || R == 3 || R == 6);
}

void TDialogLock::EditPaswordChange(TObject *)
{
    LabelTitle->SetText(QStringLiteral("<font size=4><b>") + TrA(cTitle));
    ButtonUnLock->SetEnabled(!EditPasword->Text().isEmpty());
}

void TDialogLock::EditPaswordKeyPress(TObject *, QChar &Key)
{
    if (Key == QChar(13) && !EditPasword->Text().isEmpty())
        ButtonUnLock->Press();
}

void TDialogLock::EditPaswordButtonClick(TObject *)
{
    if (EditPasword->PasswordChar() == u'*') {
        EditPasword->SetPasswordChar(QChar());
        EditPasword->SetButtonImgIdxNormal(cImageHide);
    } else {
        EditPasword->SetPasswordChar(u'*');
        EditPasword->SetButtonImgIdxNormal(cImageShow);
    }
}

void TDialogLock::ButtonUnLockClick(TObject *)
{
    if (EditPasword->Text().isEmpty())
        return;
    bReconect = bReconnectResult != 1 || ClientIsDisconnect.load();
    if (bReconect) {
        // The main window reconnects with the password and then has the server test it.
        LockExit = true;
        SetModalResult(6);
        return;
    }
    if (TestPasswd(EditPasword->Text())) {
        LockExit = true;
        SetModalResult(1);
    } else {
        // Without a connection the test ended the dialog with 3, which may close.
        LockExit = ModalResult() == 3;
    }
}

QString TDialogLock::TakePassword()
{
    QString Password = EditPasword->Text();
    EditPasword->SetText(QString());
    return Password;
}

bool TDialogLock::ConfirmAfterReconnect(const QString &Password)
{
    SetModalResult(mrNone);
    if (TestPasswd(Password)) {
        LockExit = true;
        SetModalResult(6);
        return true;
    }
    // A lost connection during the test ended the dialog with 3: that stands.
    if (ModalResult() != 3)
        LockExit = false;
    return false;
}

bool TDialogLock::TestPasswd(const QString &password)
{
    ZpPanelError->SetCaption(QString());
    TOwnQueryModule Q;
    TRudeIONativeClientWire *Wire = MainWireOf(Q.dm);
    if (!CheckDMZephro(Q.dm) || !Wire->Authenticated()) {
        // No connection: the main window closes the program.
        LockExit = true;
        SetModalResult(3);
        return false;
    }
    FastQueryOpen(Q.dm, QStringLiteral("Zephro_PASSWD_TEST2"), qaView,
                  {Variant("XXXUID"), Variant("0"), Variant("IPTAMSO"), Variant(Wire->Address()), Variant("XXXZEPHROIP"),
                   Variant(QSysInfo::machineHostName()), Variant("XXXPSW"), Variant(password)},
                  QString(), cFetchAll, false);
    const std::int32_t Value = GetIntField(Q.dm, QStringLiteral("xxx"), cErrorValue);
    if (Value > 0) {
        ZpPanelError->SetVisible(false);
        SetSize();
        return true;
    }
    FastQueryOpen(Q.dm, QStringLiteral("Zephro_PASSWD_TEST2"), qaViewDetail, {Variant("LOG_STATUS_ID"), Variant(Value)});
    ShowError(GetStrField(Q.dm, QStringLiteral("txt_message_cz"), QString()),
              GetStrField(Q.dm, QStringLiteral("txt_message_en"), QString()));
    MessageBeep(0);
    // Whoever keeps guessing at a locked session is not let go on: the session ends.
    if (++FailedTests >= cLockMaxFailedTests) {
        MsgError(TrA(QStringLiteral("Heslo bylo %1× zadáno špatně. Z bezpečnostních důvodů bude Zephro ukončeno."))
                     .arg(FailedTests));
        LockExit = true;
        SetModalResult(3);
        return false;
    }
    if (EditPasword->CanFocus())
        EditPasword->SetFocus();
    if (GetCAPSLOCK())
        Msg_ChybaPrihlaseniCapsLock();
    return false;
}

void TDialogLock::ShowError(const QString &errorCZ, const QString &errorEN)
{
    const QString Text = TrA(QStringLiteral("cs")) != u"cs" ? errorEN : errorCZ;
    LabelTitle->SetHint(Text);
    ZpPanelError->SetTop(ZpPanelMain->Height());
    ZpPanelError->SetVisible(true);
    SetSize();
    ZpPanelError->SetCaption(QStringLiteral("<b>") + ServerText(Text));
    // A text set in code raises no change event: the button follows the emptied password here.
    EditPasword->SetText(QString());
    ButtonUnLock->SetEnabled(false);
    LabelTitle->SetText(QStringLiteral("<font size=4 color=red><b>") + TrA(QStringLiteral("Chyba přihlášení!")));
}

void TDialogLock::ZpImBtnCloseClick(TObject *)
{
    if (MsgConfirmation(TrA(QStringLiteral("Má se aplikace ukončit bez možnosti uložit změny?")),
                        TrA(QStringLiteral("Otázka"))) == mrYes) {
        LockExit = true;
        SetModalResult(3);
    }
}

void TDialogLock::EndSession()
{
    LockExit = true;
    SetModalResult(3);
}

void TDialogLock::ZpImBtnMinimalizeClick(TObject *)
{
    GuiApplication()->Minimize();
}

void TDialogLock::LabelTitleMouseDown(TObject *, TMouseButton, TShiftState, int, int)
{
    FormDragDown(*this, move, movex, movey);
}

void TDialogLock::LabelTitleMouseMove(TObject *, TShiftState, int, int)
{
    FormDragMove(*this, move, movex, movey);
}

void TDialogLock::LabelTitleMouseUp(TObject *, TMouseButton, TShiftState, int, int)
{
    move = false;
}
