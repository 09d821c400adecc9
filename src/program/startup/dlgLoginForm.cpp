// The login dialog's parts: the window, its header and its six pages, laid out in code at 96 DPI
// and scaled to the form's DPI.
#include "program/startup/dlgLogin.h"

#include "program/startup/ZephroArtwork.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpButtonEdit.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpEdit.h"
#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpProgressBar.h"
#include "package/foundation/ZpKeyboardLayoutIndicator.h"
#include "package/tabs/ZpCoolPages.h"
#include "package/tabs/ZpFloatPanel.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Forms.h"

namespace {

// The form, the right panel and the six page sheets share this grey, so no seam shows where they
// meet.
constexpr TColor cFormColor = TColor(0xFAFAFA);
// FadePaint reads only the low byte of these two and uses it for all three channels, so both have
// to stay greys; a tint in the higher bytes would be lost.
constexpr TColor cFadeTop = TColor(0xC0C0C0);
constexpr TColor cFadeBottom = TColor(0xFFFFFF);

} // namespace

// Builds the whole dialog in one pass. The order matters: the timers come first but switched off,
// then the header, which creates the right panel that holds the pages, then the sheets, then their
// contents. The screen fit works on finished parts.
void TDialogLogin::Build()
{
    SetName(QStringLiteral("DialogLogin"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsNone);
    // The window manager's title bar above the dialog's own header names the program.
    SetCaption(QStringLiteral("Zephro"));
    SetPosition(poMainFormCenter);
    SetColor(cFormColor);
    // The width is the left column's 170 plus 410 for the right side, a figure the notice labels
    // and the pages' fixed bounds rely on. Of the height, 100 goes to the header strips and 32 to
    // the banner, leaving 434 for the pages.
    SetClientWidth(GetDPIpix(580));
    SetClientHeight(GetDPIpix(566));
    SetShowHint(true);
    OnAfterShow = [this](TObject *Sender) { ZpFormAfterShow(Sender); };

    // The timer belongs to the form and is switched on last, after its interval and handler are
    // set, so it cannot tick half configured.
    auto NewTimer = [this](const QString &Name, unsigned Interval, bool Enabled, std::function<void()> Tick) {
        auto *T = new TTimer(this);
        T->SetName(Name);
        T->SetEnabled(false);
        T->SetInterval(Interval);
        // The callback is moved into the handler, which keeps it alive after this helper returns.
        // The timer's own sender is dropped, so a tick that needs one has to supply it, as the web
        // version check does with the dialog.
        T->SetOnTimer([Tick = std::move(Tick)](TObject *) { Tick(); });
        T->SetEnabled(Enabled);
        return T;
    };
    // These four tick once a second when on, and start switched off; whoever needs one enables it.
    TimerMissTamso = NewTimer(QStringLiteral("TimerMissTamso"), 1000, false, [this] { TimerMissTamsoTimer(); });
    TimerAppServer = NewTimer(QStringLiteral("TimerAppServer"), 1000, false, [this] { TimerAppServerTimer(); });
    TimerLoginOut = NewTimer(QStringLiteral("TimerLoginOut"), 1000, false, [this] { TimerLoginOutTimer(); });
    TimerTestNoveVerzePresWeb = NewTimer(QStringLiteral("TimerTestNoveVerzePresWeb"), 1000, false,
                                         [this] { TimerTestNoveVerzePresWebTimer(this); });

    // This has to come before the other builders: it creates ZpPanelRight, the parent of the page
    // stack, and the empty ZpPanelDownload.
    BuildHeader();
    BuildPages();
    BuildLoginPage();
    BuildOtherPages();
    BuildDownloadPanel();
    // This has to follow BuildHeader, because it may hide ZpImageBottom, which is null until then.
    FitToScreen();
    // Last: its first tick may repaint the header.
    TimerActiveTimer = NewTimer(QStringLiteral("TimerActiveTimer"), 200, true, [this] { TestActive(); });
}

void TDialogLogin::FitToScreen()
{
    // A screen lower or narrower than the dialog at its DPI (800 pixels high at 144 DPI, where the
    // dialog would be 849) shows it whole: the banner at the bottom, a decoration, gives its room
    // to the pages first, then the window is cut to the work area.
    const TRect Work = Screen->WorkAreaRect();
    // An empty work area is ignored, as it would shrink the window to nothing. With 800 pixels at
    // 144 DPI the window loses 49 of its 849; the hidden banner gives back 48 to the
    // client-aligned pages, so they lose only one.
    if (Work.Height() > 0 && Height() > Work.Height()) {
        ZpImageBottom->SetVisible(false);
        SetHeight(Work.Height());
    }
    // The left column keeps its fixed width, so the whole cut falls on the right panel, whose
    // contents stand at fixed positions.
    if (Work.Width() > 0 && Width() > Work.Width())
        SetWidth(Work.Width());
}

// Paints a vertical grey gradient as rows one pixel high. The two 6-pixel strips under the header
// use it; at 96 DPI their rows get the greys 192, 204, 217, 229, 242 and 255.
void TDialogLogin::FadePaint(TObject *Sender, TCanvas *Canvas, TRect R, bool &UsedBackGround, bool &UsedAll)
{
    (void)Sender;
    // A rectangle without height counts as one row, which keeps the arithmetic below valid.
    const int H = std::max(1, R.Height());
    // The product is formed before the integer division, or nearly every row would get the top
    // colour. Dividing by H - 1 makes the last row hit the bottom colour exactly; with a single
    // row the divisor becomes 1 instead of 0 and the row takes the top colour.
    auto Channel = [H](int Top, int Bottom, int Y) { return Top + (Bottom - Top) * Y / std::max(1, H - 1); };
    for (int Y = 0; Y < H; ++Y) {
        const int C = Channel(cFadeTop & 0xFF, cFadeBottom & 0xFF, Y);
        // The same value goes into all three bytes, so 204 becomes 0xCCCCCC and the order of the
        // colour channels does not matter.
        Canvas->Brush()->SetColor(TColor(C | (C << 8) | (C << 16)));
        Canvas->FillRect(TRect(R.Left, R.Top + Y, R.Right, R.Top + Y + 1));
    }
    // Both flags are reported back to the panel as true, since the loop has covered the rectangle
    // from top to bottom.
    UsedBackGround = true;
    UsedAll = true;
}

// The label has a fixed box: automatic sizing is off and long text wraps inside it. The text is
// read as markup, so callers have to escape any value they insert, as the pages do with the help
// and support addresses.
TZpLabel *TDialogLogin::NewLabel(TWinControl *Parent, const QString &Name, const QString &Text, const TRect &At96)
{
    auto *L = new TZpLabel(this);
    L->SetName(Name);
    L->SetParent(Parent);
    L->SetHTMLEnabled(true);
    L->SetAutoSize(false);
    L->SetWordWrap(true);
    // Position and size are scaled separately: at 144 DPI a left of 16 and a width of 200 become
    // 24 and 300.
    L->SetBounds(GetDPIpix(At96.Left), GetDPIpix(At96.Top), GetDPIpix(At96.Width()), GetDPIpix(At96.Height()));
    L->SetText(Text);
    return L;
}

// Every button made here is 34 high, enough for a bold Czech line above an English one. Handlers,
// modal results and the enabled state are left to the caller.
TZpImBtn *TDialogLogin::NewButton(TWinControl *Parent, const QString &Name, const QString &Caption, int Image, int Left,
                                  int Top, int Width)
{
    auto *B = new TZpImBtn(this);
    B->SetName(Name);
    B->SetParent(Parent);
    B->CaptionInfo()->SetHTMLEnabled(true);
    B->SetCaption(Caption);
    B->SetImageIndex(Image);
    B->SetBounds(GetDPIpix(Left), GetDPIpix(Top), GetDPIpix(Width), GetDPIpix(34));
    return B;
}

// Builds the left column and everything on the right side except the pages: the header strips, the
// hidden notices, the download panel and the bottom banner. It reads the client height, so the
// form's size must be set before.
void TDialogLogin::BuildHeader()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    auto Panel = [&](TWinControl *Parent, const QString &Name, TAlign Align, int Size) {
        auto *P = new TZpPanel(this);
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetCaption(QString());
        P->SetBevelOuter(bvNone);
        P->SetAlign(Align);
        // Size is a width for a left panel and a height for a top or bottom one. Client alignment
        // takes what is left, which is why ZpPanelRight passes 0.
        if (Align == alLeft)
            P->SetWidth(Px(Size));
        else if (Align == alTop || Align == alBottom)
            P->SetHeight(Px(Size));
        return P;
    };
    auto Fade = [&](TZpPanel *P) {
        P->OnPaint = [this](TObject *S, TCanvas *C, TRect R, bool &B, bool &A) { FadePaint(S, C, R, B, A); };
    };

    ZpPanelLeft = Panel(this, QStringLiteral("ZpPanelLeft"), alLeft, 170);
    // TColor keeps blue in the high byte and red in the low one, so this is a pale blue.
    ZpPanelLeft->SetColor(TColor(0xF3EDE6));
    ZpPanelLeftTopFade = Panel(ZpPanelLeft, QStringLiteral("ZpPanelLeftTopFade"), alTop, 94);
    ZpPanelLeftTopFade2 = Panel(ZpPanelLeft, QStringLiteral("ZpPanelLeftTopFade2"), alTop, 6);
    // Panels aligned to the top are stacked by their Top value; 94 puts this strip under the
    // 94-high one instead of above it. Together they end at 100, where the column's picture
    // starts.
    ZpPanelLeftTopFade2->SetTop(Px(94));
    Fade(ZpPanelLeftTopFade2);
    // The column's picture fills it below the header strips.
    ZpImageLeft = new TZpImage(this);
    ZpImageLeft->SetName(QStringLiteral("ZpImageLeft"));
    ZpImageLeft->SetParent(ZpPanelLeft);
    // The picture has plain bounds and no alignment, so its height is worked out from the form's
    // client height: 566 - 100 = 466 at 96 DPI. A later change of the window's height does not
    // resize it through alignment.
    ZpImageLeft->SetBounds(0, Px(100), Px(170), ClientHeight() - Px(100));
    ShowZephroArtwork(ZpImageLeft, QStringLiteral("login-column"), zafCoverFromBottom);

    ZpPanelRight = Panel(this, QStringLiteral("ZpPanelRight"), alClient, 0);
    ZpPanelRight->SetColor(cFormColor);
    ZpPanelRightTopFade = Panel(ZpPanelRight, QStringLiteral("ZpPanelRightTopFade"), alTop, 94);
    ZpPanelRightTopFade2 = Panel(ZpPanelRight, QStringLiteral("ZpPanelRightTopFade2"), alTop, 6);
    ZpPanelRightTopFade2->SetTop(Px(94));
    Fade(ZpPanelRightTopFade2);

    // Callers give left, top, width and height; NewLabel wants a rectangle, so the right and
    // bottom edges are computed here.
    auto Label = [this](TWinControl *Parent, const QString &Name, const QString &Text, int L, int T, int W, int H) {
        return NewLabel(Parent, Name, Text, TRect(L, T, L + W, T + H));
    };
    ZpLabelZephroVer = Label(ZpPanelRightTopFade, QStringLiteral("ZpLabelZephroVer"),
                             QStringLiteral("<font size=7><b>Zephro"), 16, 6, 200, 48);
    // The version and database texts are placeholders; this method does not fill in real values.
    LabelVer = Label(ZpPanelRightTopFade, QStringLiteral("LabelVer"), QStringLiteral("x.x.x.x"), 18, 54, 120, 16);
    LabelDBC = Label(ZpPanelRightTopFade, QStringLiteral("LabelDBC"), QStringLiteral("DB?"), 18, 72, 120, 16);
    ZpLabelTitle = Label(ZpPanelRightTopFade, QStringLiteral("ZpLabelTitle"),
                         QStringLiteral("<b>Informační centrum Orko</b><br>Information centre"), 140, 56, 180, 32);
    LabelTest = Label(ZpPanelRightTopFade, QStringLiteral("LabelTest"), QStringLiteral("<font size=20 color=red>TEST"), 200,
                      4, 140, 52);
    LabelTest->SetVisible(false);
    ZpImageZUQ = new TZpImage(this);
    ZpImageZUQ->SetName(QStringLiteral("ZpImageZUQ"));
    ZpImageZUQ->SetParent(ZpPanelRightTopFade);
    ZpImageZUQ->SetBounds(Px(330), Px(15), Px(64), Px(64));
    ShowZephroArtwork(ZpImageZUQ, QStringLiteral("zephro-logo"));

    ZpLabelInfoZUQT = Label(ZpPanelRight, QStringLiteral("ZpLabelInfoZUQT"),
                            QStringLiteral("<font size=5>Dlouhodobá testovací databáze nepodporuje všechny funkčnosti IS "
                                           "(např. spisovou službu)."),
                            0, 100, 410, 44);
    // Once aligned, the notice takes its width from the panel and keeps its height of 44. The tops
    // of 100 here and 150 for the next notice keep them in order below the header strips.
    ZpLabelInfoZUQT->SetAlign(alTop);
    ZpLabelInfoZUQT->SetVisible(false);
    LabelNahravam = Label(ZpPanelRight, QStringLiteral("LabelNahravam"),
                          QStringLiteral("<font size=5>Nahrávám novou verzi, čekejte prosím..."), 0, 150, 410, 30);
    LabelNahravam->SetAlign(alTop);
    LabelNahravam->SetVisible(false);
    // Only the hidden, empty panel is made here; BuildDownloadPanel runs after the pages and finds
    // it ready.
    ZpPanelDownload = Panel(ZpPanelRight, QStringLiteral("ZpPanelDownload"), alTop, 56);
    ZpPanelDownload->SetVisible(false);

    ZpImageBottom = new TZpImage(this);
    ZpImageBottom->SetName(QStringLiteral("ZpImageBottom"));
    ZpImageBottom->SetParent(ZpPanelRight);
    ZpImageBottom->SetHeight(Px(32));
    ZpImageBottom->SetAlign(alBottom);
    ZpImageBottom->SetWidth(Px(160));
    ShowZephroArtwork(ZpImageBottom, QStringLiteral("zephro-banner"));

    // Each part that covers the window receives the mouse itself, so dragging has to be attached
    // to it one by one. A new part on the header needs an entry here if the window is to be
    // dragged by it.
    for (TControl *C : std::initializer_list<TControl *>{ZpPanelLeft, ZpPanelLeftTopFade, ZpPanelLeftTopFade2, ZpImageLeft,
                                                         ZpPanelRightTopFade, ZpPanelRightTopFade2, ZpLabelZephroVer,
                                                         LabelVer, LabelDBC, ZpLabelTitle, LabelTest, ZpImageZUQ,
                                                         ZpLabelInfoZUQT, LabelNahravam, ZpImageBottom})
        DragWith(C);
}

// Creates the six sheets, which BuildLoginPage and BuildOtherPages then fill. The status page is
// the exception: its progress bar is made here.
void TDialogLogin::BuildPages()
{
    Pages = new TZpCoolPages(this);
    Pages->SetName(QStringLiteral("Pages"));
    Pages->SetParent(ZpPanelRight);
    // The pages take what the strips, the visible notices and the banner leave, so showing a
    // notice makes them lower.
    Pages->SetAlign(alClient);
    PageSheetStatus = Pages->NewPage(QStringLiteral("PageSheetStatus"));
    PageSheetLogin = Pages->NewPage(QStringLiteral("PageSheetLogin"));
    PageSheetOAuth2 = Pages->NewPage(QStringLiteral("PageSheetOAuth2"));
    PageSheetABout = Pages->NewPage(QStringLiteral("PageSheetABout"));
    PageSheetDBError = Pages->NewPage(QStringLiteral("PageSheetDBError"));
    PageSheetAutoLogin = Pages->NewPage(QStringLiteral("PageSheetAutoLogin"));
    // Captions and sheets are paired by position; a new page needs an entry at the same index in
    // both arrays and a higher loop limit.
    const QString Tabs[] = {QStringLiteral("Status"), QStringLiteral("Login"), QStringLiteral("OAuth2"),
                            QStringLiteral("About"), QStringLiteral("Error"), QStringLiteral("AutoLoginX")};
    TZpCoolPageSheet *Sheets[] = {PageSheetStatus, PageSheetLogin, PageSheetOAuth2, PageSheetABout, PageSheetDBError,
                                  PageSheetAutoLogin};
    for (int I = 0; I < 6; ++I) {
        Sheets[I]->SetCaption(Tabs[I]);
        Sheets[I]->SetColor(cFormColor);
    }

    ProgressBar = new TZpProgressBar(this);
    ProgressBar->SetName(QStringLiteral("ProgressBar"));
    ProgressBar->SetParent(PageSheetStatus);
    ProgressBar->SetCaptionStyleFormat(csfPercents);
    // 30 + 350 = 380, which leaves the same margin of 30 on the right of the 410-wide page.
    ProgressBar->SetBounds(GetDPIpix(30), GetDPIpix(160), GetDPIpix(350), GetDPIpix(20));
}

// Fills the login page. The entry fields and the two main buttons sit on the float panel, with
// coordinates counted from that panel; the error label, the links, the language buttons and the
// progress strip lie directly on the sheet.
void TDialogLogin::BuildLoginPage()
{
    auto Px = [this](int Value) { return GetDPIpix(Value); };
    auto Label = [this](TWinControl *Parent, const QString &Name, const QString &Text, int L, int T, int W, int H) {
        TZpLabel *Lb = NewLabel(Parent, Name, Text, TRect(L, T, L + W, T + H));
        // Centring lines the captions up with their fields: the caption at 40 with height 28 and
        // the field at 42 with height 24 both have their middle at 54.
        Lb->SetAlignmentVert(taCenterVert);
        return Lb;
    };
    auto Button = [this](TWinControl *Parent, const QString &Name, const QString &Caption, int Image, int L, int T, int W) {
        return NewButton(Parent, Name, Caption, Image, L, T, W);
    };

    // The error box ends at 4 + 64 = 68, above the float panel's top of 70, so an error can appear
    // without moving the fields.
    LabelError = Label(PageSheetLogin, QStringLiteral("LabelError"), QString(), 8, 4, 394, 64);
    // The label must be opaque for its background to show; with red in the low byte, the colour
    // below is a pale red.
    LabelError->SetTransparent(false);
    LabelError->SetColor(TColor(0xE8E8FF));
    LabelError->SetAlignmentHorz(afCenter);
    LabelError->SetVisible(false);

    ZpFloatPanelLogin = new TZpFloatPanel(this);
    ZpFloatPanelLogin->SetName(QStringLiteral("ZpFloatPanelLogin"));
    ZpFloatPanelLogin->SetParent(PageSheetLogin);
    ZpFloatPanelLogin->SetCaption(QString());
    ZpFloatPanelLogin->SetColor(TColor(0xFFFFFF));
    ZpFloatPanelLogin->SetBounds(Px(31), Px(70), Px(347), Px(220));
    TZpFloatPanel *P = ZpFloatPanelLogin;

    Label(P, QStringLiteral("ZpLabelLoginTitle"), QStringLiteral("<font size=5><b>Přihlášení / Login"), 12, 6, 320, 30);
    Label(P, QStringLiteral("ZpLabelDB"), QStringLiteral("<b>Databáze</b> / Database"), 12, 40, 122, 28);
    ZpComboBoxDB = new TZpComboBox(this);
    ZpComboBoxDB->SetName(QStringLiteral("ZpComboBoxDB"));
    ZpComboBoxDB->SetParent(P);
    ZpComboBoxDB->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
    ZpComboBoxDB->LabelInfo()->SetVisible(false);
    ZpComboBoxDB->SetBounds(Px(136), Px(42), Px(199), Px(24));
    ZpComboBoxDB->OnChange = [this](TObject *Sender) { ZpComboBoxDBChange(Sender); };
    // The list and the name field share one key handler, which therefore has to work with either
    // sender.
    ZpComboBoxDB->OnKeyPress = [this](TObject *Sender, QChar &Key) { EditNameKeyPress(Sender, Key); };

    Label(P, QStringLiteral("ZpLabelName"), QStringLiteral("<b>Orko login</b> /  Orko login"), 12, 72, 122, 28);
    EditName = new TZpEdit(this);
    EditName->SetName(QStringLiteral("EditName"));
    EditName->SetParent(P);
    EditName->LabelInfo()->SetVisible(false);
    EditName->SetBounds(Px(136), Px(74), Px(199), Px(24));
    // The name and the password report to the same handler, because the state of the OK button
    // depends on both.
    EditName->OnChange = [this](TObject *Sender) { EditNameChange(Sender); };
    EditName->OnKeyPress = [this](TObject *Sender, QChar &Key) { EditNameKeyPress(Sender, Key); };

    Label(P, QStringLiteral("ZpLabelPassword"), QStringLiteral("<b>Orko heslo</b> / Orko Password"), 12, 104, 122,
          28);
    EditPassword = new TZpPasswdEdit(this);
    EditPassword->SetName(QStringLiteral("EditPassword"));
    EditPassword->SetParent(P);
    EditPassword->SetButtonHint(QStringLiteral("Zobrazit/skrýt heslo"));
    EditPassword->LabelInfo()->SetVisible(false);
    // Narrower than the other fields to make room for the keyboard indicator: 136 + 171 = 307, a
    // gap of 4, then 24 more, which ends at 335 like the fields above.
    EditPassword->SetBounds(Px(136), Px(106), Px(171), Px(24));
    EditPassword->OnChange = [this](TObject *Sender) { EditNameChange(Sender); };
    EditPassword->OnKeyPress = [this](TObject *Sender, QChar &Key) { EditPasswordKeyPress(Sender, Key); };
    ZpKeyboardLayoutIndicator = new TZpKeyboardLayoutIndicator(this);
    ZpKeyboardLayoutIndicator->SetName(QStringLiteral("ZpKeyboardLayoutIndicator"));
    ZpKeyboardLayoutIndicator->SetParent(P);
    ZpKeyboardLayoutIndicator->SetBounds(Px(311), Px(106), Px(24), Px(24));

    // The address is escaped because it goes into the href of two captions, where a quote or an
    // ampersand would break the markup. It is read once, while the page is built.
    const QString Help = gSelectedDatabase.DeploymentInUse().HelpAddress.toHtmlEscaped();
    ZpCheckBoxAutomaticLogon = new TZpCheckBox(this);
    ZpCheckBoxAutomaticLogon->SetName(QStringLiteral("ZpCheckBoxAutomaticLogon"));
    ZpCheckBoxAutomaticLogon->SetParent(P);
    ZpCheckBoxAutomaticLogon->CaptionInfo()->SetHTMLEnabled(true);
    ZpCheckBoxAutomaticLogon->SetCaption(QStringLiteral("<b>Povolit automatické přihlášení</b> (<a href=\"") + Help +
                                         QStringLiteral("\">nápověda</a>)<br>Allow automatic login"));
    ZpCheckBoxAutomaticLogon->SetHint(QStringLiteral(
        "Zaškrtnutím souhlasíte s automatickým přihlašováním. Funguje jen na počítačích v doméně Orko, na které jste "
        "přihlášeni svým účtem Orko. Souhlas můžete odvolat v nastavení Zephra."));
    // Automatic sizing is off so that the two-line caption keeps the box set next.
    ZpCheckBoxAutomaticLogon->SetAutoSizeType(asNone);
    ZpCheckBoxAutomaticLogon->SetBounds(Px(12), Px(138), Px(323), Px(34));

    ZpImBtnOK = Button(P, QStringLiteral("ZpImBtnOK"), QStringLiteral("<b>Vstoupit</b><br>Enter"), 1, 12, 178, 155);
    ZpImBtnOK->SetModalResult(mrOk);
    ZpImBtnOK->SetDefault(true);
    // Both fields are still empty and no change event has come yet, so the button has to start
    // disabled; EditNameChange takes over from the first edit.
    ZpImBtnOK->SetEnabled(false);
    ZpImBtnOK->OnPress = [this](TObject *Sender) { ZpImBtnOKPress(Sender); };
    ZpImBtnCancel = Button(P, QStringLiteral("ZpImBtnCancel"), QStringLiteral("<b>Zrušit</b><br>Cancel"), 2, 180, 178, 155);
    ZpImBtnCancel->SetModalResult(mrCancel);
    ZpImBtnCancel->OnPress = [this](TObject *Sender) { ZpImBtnCancelClick(Sender); };

    // This link and the next end at 402, clear of the 12-high progress strip at the bottom of a
    // page that is about 434 high.
    ZpLabelForgotten = Label(PageSheetLogin, QStringLiteral("ZpLabelForgotten"),
                             QStringLiteral("<a href=\"") + Help + QStringLiteral("\">Neznáte Váš Orko login nebo heslo?</a>"),
                             31, 360, 347, 20);
    ZpLabelForgotten->SetAlignmentHorz(afCenter);
    ZpLabelOAuth = Label(PageSheetLogin, QStringLiteral("ZpLabelOAuth"),
                         QStringLiteral("<a href=\"oauth2\">Přihlášení přes Jednotné přihlášení Orko</a>"), 31, 382, 347, 20);
    ZpLabelOAuth->SetAlignmentHorz(afCenter);
    // The href of this link is a mere word, not an address, so the click has to be handled here.
    // The link's target is ignored, as the label has only one.
    ZpLabelOAuth->OnAnchorClick = [this](TObject *Sender, const QString &) { ZpLabelOAuthAnchorClick(Sender); };

    ZpImBtnLngCS = Button(PageSheetLogin, QStringLiteral("ZpImBtnLngCS"), QStringLiteral("CS"), -1, 330, 4, 36);
    ZpImBtnLngCS->SetHint(QStringLiteral("Čeština"));
    ZpImBtnLngEn = Button(PageSheetLogin, QStringLiteral("ZpImBtnLngEn"), QStringLiteral("EN"), -1, 368, 4, 36);
    ZpImBtnLngEn->SetHint(QStringLiteral("English"));
    for (TZpImBtn *B : {ZpImBtnLngCS, ZpImBtnLngEn}) {
        // The two language buttons share one group and start hidden; nothing in this method shows
        // them.
        B->SetGroupIndex(1);
        B->SetVisible(false);
    }
    ZpImBtnLngCS->OnPress = [this](TObject *Sender) { ZpImBtnLngCSPress(Sender); };
    ZpImBtnLngEn->OnPress = [this](TObject *Sender) { ZpImBtnLngEnPress(Sender); };

    ZpPanelProgressLogin = new TZpPanel(this);
    ZpPanelProgressLogin->SetName(QStringLiteral("ZpPanelProgressLogin"));
    ZpPanelProgressLogin->SetParent(PageSheetLogin);
    ZpPanelProgressLogin->SetCaption(QString());
    ZpPanelProgressLogin->SetBevelOuter(bvNone);
    ZpPanelProgressLogin->SetHeight(Px(12));
    // The strip is hidden until needed. As the page's other parts have fixed positions, showing it
    // at the bottom does not shift them.
    ZpPanelProgressLogin->SetAlign(alBottom);
    ZpPanelProgressLogin->SetVisible(false);
    ProgressBarLogin = new TZpProgressBar(this);
    ProgressBarLogin->SetName(QStringLiteral("ProgressBarLogin"));
    ProgressBarLogin->SetParent(ZpPanelProgressLogin);
    ProgressBarLogin->SetAlign(alClient);

    // On this page only the error label drags the window; the captions and links are left out.
    for (TControl *C : std::initializer_list<TControl *>{LabelError})
        DragWith(C);
}

// Fills the sheets for browser sign-in, about, error and automatic logon, so BuildPages has to run
// first.
void TDialogLogin::BuildOtherPages()
{
    auto Label = [this](TWinControl *Parent, const QString &Name, const QString &Text, int L, int T, int W, int H) {
        TZpLabel *Lb = NewLabel(Parent, Name, Text, TRect(L, T, L + W, T + H));
        // Every label made by this helper also drags the window, unlike those of the login page.
        DragWith(Lb);
        return Lb;
    };
    auto Button = [this](TWinControl *Parent, const QString &Name, const QString &Caption, int Image, int L, int T, int W) {
        return NewButton(Parent, Name, Caption, Image, L, T, W);
    };
    // Turns a finished button into a cancel button and returns it, so that creation and wiring fit
    // in one expression. The four buttons passed through it all end in ZpImBtnCancelClick.
    auto Cancel = [this](TZpImBtn *B) {
        B->SetModalResult(mrCancel);
        B->OnPress = [this](TObject *Sender) { ZpImBtnCancelClick(Sender); };
        return B;
    };

    ZpLabelOAuth2Title = Label(PageSheetOAuth2, QStringLiteral("ZpLabelOAuth2Title"),
                               QStringLiteral("<font size=5><b>Jednotné přihlášení Orko"), 20, 20, 370, 32);
    ZpLabelOAuth2Text = Label(PageSheetOAuth2, QStringLiteral("ZpLabelOAuth2Text"),
                              QStringLiteral("Otevře se webový prohlížeč s Jednotným přihlášením Orko. Po úspěšném ověření se "
                                             "spustí Zephro.<br>Tlačítkem „Zrušit“ přihlášení přerušíte."),
                              20, 60, 370, 80);
    ZpImBtn6 = Cancel(Button(PageSheetOAuth2, QStringLiteral("ZpImBtn6"), QStringLiteral("<b>Zrušit</b><br>Cancel"), 2, 235,
                             160, 155));

    Label(PageSheetABout, QStringLiteral("ZpLabelAboutTitle"), QStringLiteral("<font size=5><b>O programu"), 20, 20, 370, 32);
    // Starts empty; RefreshOProgramu supplies the text.
    ZpLabelOProgramu = Label(PageSheetABout, QStringLiteral("ZpLabelOProgramu"), QString(), 20, 60, 370, 240);
    ZpImBtnAboutCancel = Cancel(Button(PageSheetABout, QStringLiteral("ZpImBtnAboutCancel"),
                                       QStringLiteral("<b>Zrušit</b><br>Cancel"), 2, 235, 310, 155));
    // An about box closes with Escape too; the button answers only while its page is shown.
    ZpImBtnAboutCancel->SetCancel(true);

    const TZephroDeployment &D = gSelectedDatabase.DeploymentInUse();
    // The support address appears twice, as the mailto target and as the visible text, and is
    // escaped both times because the label reads markup.
    ZpLabelError = Label(
        PageSheetDBError, QStringLiteral("ZpLabelError"),
        QStringLiteral("<font size=5 color=red><b>Něco se pokazilo! :-(</b></font><br><br>"
                       "Aplikační server teď nemá spojení s databází. Zkuste se přihlásit později; pokud potíže trvají, "
                       "kontaktujte nás.<br>Something went wrong. Please try again later or contact us.<br><br>"
                       "<a href=\"mailto:") +
            D.SupportEmail.toHtmlEscaped() + QStringLiteral("\">") + D.SupportEmail.toHtmlEscaped() +
            QStringLiteral("</a><br><a href=\"") + D.HelpAddress.toHtmlEscaped() + QStringLiteral("\">Nápověda / Help</a>"),
        20, 16, 370, 190);
    // Kept now, while the label still holds its own text, because ShowCertificateRefusal replaces
    // it and the next search has to put it back.
    FDBErrorText = ZpLabelError->Text();
    ZpImBtnErrCancel = Cancel(Button(PageSheetDBError, QStringLiteral("ZpImBtnErrCancel"),
                                     QStringLiteral("<b>Zrušit</b><br>Cancel"), 2, 20, 270, 120));
    // Has the same bounds as ZpImBtnErrCancel and starts hidden; only one of the two should be
    // visible at a time, or one covers the other.
    ZpImBtnErrCancel2 = Cancel(Button(PageSheetDBError, QStringLiteral("ZpImBtnErrCancel2"),
                                      QStringLiteral("<b>Zrušit</b><br>Cancel"), 2, 20, 270, 120));
    ZpImBtnErrCancel2->SetVisible(false);
    ZpImBtnHelpErr = Button(PageSheetDBError, QStringLiteral("ZpImBtnHelpErr"), QStringLiteral("<b>Nápověda</b><br>Help"), 8,
                            145, 270, 120);
    ZpImBtnHelpErr->OnPress = [this](TObject *Sender) { ZpImBtnHelpErrPress(Sender); };
    ZpImBtnCloseApp = Button(PageSheetDBError, QStringLiteral("ZpImBtnCloseApp"), QStringLiteral("Ukončit Zephro"), 2, 20,
                             220, 175);
    // Neither this button nor the retry button beside it is given a modal result here, so what
    // follows a press is up to their handlers.
    ZpImBtnCloseApp->OnPress = [this](TObject *Sender) { ZpImBtnCloseAppPress(Sender); };
    ZpImBtnZkusitZnovu = Button(PageSheetDBError, QStringLiteral("ZpImBtnZkusitZnovu"),
                                QStringLiteral("Zkusit znovu přihásit"), 180, 215, 220, 175);
    ZpImBtnZkusitZnovu->OnPress = [this](TObject *Sender) { ZpImBtnZkusitZnovuPress(Sender); };

    // Starts empty, as there is no automatic logon error to show yet.
    ZpLabelErrorAutoLogin = Label(PageSheetAutoLogin, QStringLiteral("ZpLabelErrorAutoLogin"), QString(), 20, 20, 370, 60);
}
