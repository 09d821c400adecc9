// The modal dialogs shown over the main window (registered while they are up, closed, restored),
// the application's activation events, the task-bar button's menu and the window's small
// handlers: resize, hint line, lock panel and the backgrounds of the module area and lock panel.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/dlgLock.h"
#include "program/startup/dm.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/tabs/ZpWinTaskbar.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpMsgDlg.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpWinControl.h"
#include "platform/AppEvents.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Graphics.h"

#include <QImage>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

// A panel's fade as last drawn: the module area erases its whole background for every paint
// inside it, while the picture changes only with the panel's size and colour.
struct TKeptFade
{
    QImage Image;
    bool Blend = false;
    std::int32_t Rgb = -1;
};

// The panel's background as a one-colour fade of its own colour.
void FadeBackground(TZpPanel *Panel, TCanvas *Canvas, bool &Used, TKeptFade &Kept)
{
    const TRect R(0, 0, Panel->ClientWidth(), Panel->ClientHeight());
    if (R.Width() <= 0 || R.Height() <= 0)
        return;
    // A system colour is taken as it resolves now (the palette may change under it).
    const std::int32_t Rgb = std::int32_t(ColorToRGB(Panel->Color()));
    if (Kept.Image.isNull() || Kept.Rgb != Rgb || Kept.Image.width() != R.Width() ||
        Kept.Image.height() != R.Height()) {
        TBitmap Picture;
        Picture.SetSize(R.Width(), R.Height());
        PaintBoxFadeOneColor(Picture.Canvas(), R, Panel->Color(), 6, fdHorizontal, 10);
        // As the bitmap draws itself (TBitmap::Draw).
        Kept.Image = Picture.ToImage();
        Kept.Blend = Picture.Transparent() || (Picture.PixelFormat() == pf32bit && Picture.AlphaFormat() != afIgnored);
        Kept.Rgb = Rgb;
    }
    Canvas->DrawImage(R, Kept.Image, R, Kept.Blend);
    Used = true;
}

} // namespace

void TFormMainZephro::BuildWindowHandlers()
{
    ZpImageMainMessageZephro->OnClick = [this](TObject *S) { ZpImageMainMessageZephroClick(S); };
    OnModalStartInfo = [this](TObject *Form) { ZpFormModalStartInfo(Form); };
    OnModalFinishInfo = [this](TObject *Form) { ZpFormModalFinishInfo(Form); };
    // The application outlives the window: its events reach the window only while it exists.
    std::weak_ptr<int> Alive = FAppEventsOwner;
    ApplicationOnActivate() = [this, Alive](TObject *S) {
        if (Alive.lock())
            DoActivate(S);
    };
    ApplicationOnDeactivate() = [this, Alive](TObject *S) {
        if (Alive.lock())
            DoDeactivate(S);
    };
    ApplicationOnRestore() = [this, Alive](TObject *S) {
        if (Alive.lock())
            DoRestore(S);
    };
    GuiApplication()->OnHint = [this, Alive](TObject *) {
        if (Alive.lock())
            ZpHintPanelChange(GuiApplication()->Hint());
    };

    // One task-bar menu per application: a second window (tests) goes without.
    try {
        ZpTaskBarMenu = new TZpTaskBarMenu(this);
    } catch (const std::exception &) {
        ZpTaskBarMenu = nullptr;
    }
    if (ZpTaskBarMenu) {
        const char *Entries[] = {"Obnovit", "Minimalizovat", "Maximalizovat", "Opravit velikost a polohu Zephra",
                                 "Zavřít"};
        const int Images[] = {-1, -1, -1, -1, 17};
        for (int i = 0; i < 5; ++i)
            ZpTaskBarMenu->ItemFastAdd(QString::fromUtf8(Entries[i]), Images[i])->OnClick = [this, i](TObject *) {
                TaskBarMenuClick(i);
            };
    }

    // The window's size, shown while debugging.
    ZpLabelSize = new TZpLabel(this);
    ZpLabelSize->SetName(QStringLiteral("ZpLabelSize"));
    ZpLabelSize->SetParent(PanelStatus);
    ZpLabelSize->SetAlign(alLeft);
    ZpLabelSize->SetCaption(QString());
    ZpLabelSize->SetVisible(EXDEBUGING);
    OnResize = [this](TObject *Sender) { FormResize(Sender); };
    ZpPanelZamek->OnResize = [this](TObject *Sender) { ZpPanelZamekResize(Sender); };
    for (TZpPanel *P : {PanelDock, ZpPanelZamek})
        P->OnPaintBackGround = [P, Kept = std::make_shared<TKeptFade>()](TObject *, TCanvas *Canvas, bool &Used) {
            FadeBackground(P, Canvas, Used, *Kept);
        };
}

void TFormMainZephro::ZpFormModalStartInfo(TObject *Form)
{
    auto *F = dynamic_cast<TZpForm *>(Form);
    if (!F)
        return;
    OpenedForms.push_back(F);
    if (FormStyle() == fsStayOnTop)
        SetFormStyle(fsNormal);
}

void TFormMainZephro::ZpFormModalFinishInfo(TObject *Form)
{
    OpenedForms.erase(std::remove(OpenedForms.begin(), OpenedForms.end(), Form), OpenedForms.end());
    if (FDoKilling && HandleAllocated())
        PostMessage(Handle(), OpenedForms.empty() ? WM_APPCLOSE : WM_APPDLGCLOSE, 0, 0);
}

void TFormMainZephro::CloseAllDialog()
{
    const TBusy Busy;
    // A copy: a closing dialog leaves the registry.
    const std::vector<TZpForm *> Forms = OpenedForms;
    for (auto It = Forms.rbegin(); It != Forms.rend(); ++It)
        if (std::find(OpenedForms.begin(), OpenedForms.end(), *It) != OpenedForms.end())
            (*It)->SetModalResult(mrClose);
}

void TFormMainZephro::CloseAllDisconnectedDialog()
{
    const TBusy Busy;
    const std::vector<TZpForm *> Forms = OpenedForms;
    for (TZpForm *F : Forms) {
        auto *Box = dynamic_cast<TZpMsgDlg *>(F->Owner());
        if (Box && Box->AutoClose() && std::find(OpenedForms.begin(), OpenedForms.end(), F) != OpenedForms.end())
            F->SetModalResult(mrOk);
    }
}

void TFormMainZephro::RestoreAllDialog()
{
    const std::vector<TZpForm *> Forms = OpenedForms;
    for (TZpForm *F : Forms) {
        if (F->WindowState() == wsMinimized)
            F->SetWindowState(wsNormal);
        F->Show();
        F->BringToFront();
    }
}

void TFormMainZephro::HideAllDialog()
{
    const std::vector<TZpForm *> Forms = OpenedForms;
    for (TZpForm *F : Forms)
        if (F->Visible())
            F->Hide();
}

void TFormMainZephro::CloseAllDialog2()
{
    const std::vector<TZpForm *> Forms = OpenedForms;
    for (auto It = Forms.rbegin(); It != Forms.rend(); ++It)
        if (std::find(OpenedForms.begin(), OpenedForms.end(), *It) != OpenedForms.end())
            SendMessage((*It)->Handle(), WM_CLOSE, 0, 0);
}

void TFormMainZephro::DoActivate(TObject *)
{
    SendCustomMessageForAllMod(mtAppActivated, QString());
    cmdAppReaderActivate(QString(), nullptr);
}

void TFormMainZephro::DoDeactivate(TObject *)
{
    if (!FAlive)
        return;
    SendCustomMessageForAllMod(mtAppDeactivated, QString());
    cmdAppReaderDeActivate(QString(), nullptr);
    if (!ukoncovaniAplikace)
        ZpEditNewSearchExit(nullptr);
}

void TFormMainZephro::DoRestore(TObject *)
{
    RestoreAllDialog();
}

void TFormMainZephro::TaskBarMenuClick(std::int32_t Entry)
{
    switch (Entry) {
    case 0:
        if (WindowState() == wsMaximized)
            SetWindowState(wsNormal);
        GuiApplication()->Restore();
        break;
    case 1: GuiApplication()->Minimize(); break;
    case 2:
        GuiApplication()->Restore();
        SetWindowState(wsMaximized);
        break;
    case 3: cmdAppRepairSize(QString(), nullptr); break;
    case 4:
        bCloseFromTaskBar = true;
        if (!PressLockClose() && !Lock && HandleAllocated())
            PostMessage(Handle(), WM_APPDLGCLOSE, 10, 1);
        break;
    default: break;
    }
}

void TFormMainZephro::FormResize(TObject *)
{
    // The lock panel keeps covering the whole window.
    if (Lock && ZpPanelZamek && ZpPanelZamek->Visible() && ZpPanelZamek->Align() == alNone)
        ZpPanelZamek->SetBoundsRect(ClientRect());
    if (ukoncovaniAplikace)
        return;
    if (ZpLabelSize)
        ZpLabelSize->SetCaption(QStringLiteral(" %1x%2 ").arg(ClientWidth()).arg(Height()));
    if (!BalloonText.isEmpty())
        ShowBalloonInfo();
    HideSearchPanel();
}

void TFormMainZephro::ZpHintPanelChange(const QString &Hint)
{
    // A package control's hint names the control in front of its text, for its hint window.
    const QString Text = ZpHintText(Hint);
    ZpHintPanel->SetCaption(Text.isEmpty() ? Text : QStringLiteral("<ICO SRC=\"idx:129\"> ") + Text);
}

void TFormMainZephro::ZpPanelZamekResize(TObject *)
{
    if (!dlgLock)
        return;
    const int DX = (ZpPanelZamek->Width() - dlgLock->Width()) / 2;
    const int DY = (ZpPanelZamek->Height() - dlgLock->Height()) / 2;
    if (DX >= 1)
        dlgLock->SetLeft(ZpPanelZamek->Left() + DX);
    if (DY >= 1)
        dlgLock->SetTop(ZpPanelZamek->Top() + DY);
}
