// The toolbar and the module caption bar: their state after every change of the active module,
// the one press handler behind all their buttons, and the main-instance picture in the status
// area.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/MsgBoxes.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroLink.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/richtext/uHTML.h"
#include "package/visual/ZpCoreInterfaceFramework.h"
#include "package/visual/ZpGraphics.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Cursors.h"
#include "platform/Threads.h"

#include <QFileInfo>

#include <algorithm>

// The module's caption stays centred over the bar while it fits between the bar's buttons there;
// on a narrow window it takes the room between them and ends in an ellipsis instead of running
// under the buttons.
void TFormMainZephro::PaintDockFrameName(TCanvas *Canvas, TRect ClientRect, bool &UsedAll)
{
    TZpPanel *P = PanelDockFrameName;
    UsedAll = true;
    // A panel that shows its parent's background is filled with the parent's brush colour, but
    // only if it has a parent; otherwise its own colour is used. The same colour is later handed
    // to CreateColorLS for the caption's light and shadow tones.
    const TColor Back = P->ParentBackground() && P->Parent() ? P->Parent()->Brush()->Color() : P->Color();
    Canvas->Brush()->SetColor(Back);
    Canvas->FillRect(ClientRect);
    // The free span starts as the whole bar and shrinks past each visible left- or right-aligned
    // child. Taking the maximum and minimum makes the result independent of the order of the
    // children.
    int Left = ClientRect.Left, Right = ClientRect.Right;
    for (int i = 0; i < P->ControlCount(); ++i) {
        const TControl *C = P->Controls(i);
        // A hidden button takes no room from the caption, even though it keeps its alignment and
        // width.
        if (!C->Visible())
            continue;
        if (C->Align() == alLeft)
            Left = std::max(Left, C->Left() + C->Width());
        else if (C->Align() == alRight)
            Right = std::min(Right, C->Left());
    }
    const int M = P->MarginSize();
    TRect Full = ClientRect;
    Full.Inflate(-M, -M);
    // Top and bottom come from Full, which already has the margin taken off; only the sides add it
    // here, measured from the buttons.
    const TRect Room(Left + M, Full.Top, Right - M, Full.Bottom);
    // The background is already filled by now, so a bar without room is left blank rather than
    // showing stale pixels.
    if (Room.Width() <= 0 || Room.Height() <= 0)
        return;
    TZpCaptionedComponentCaption *Caption = P->CaptionInfo();
    const int W = Caption->NeededRectFor(Full).Width();
    // With a bar from 0 to 800, a margin of 4 and buttons leaving 120 to 700, Full is 4 to 796 and
    // Room 124 to 696. A caption 300 wide starts at 250 and ends at 550, so it is centred in Full.
    // One 600 wide would start at 100, under the left buttons, so it gets Room.
    const int X = Full.Left + (Full.Width() - W) / 2;
    const TRect R = X >= Room.Left && X + W <= Room.Right ? Full : Room;
    TColor Light = clBtnHighlight, Shadow = clBtnShadow;
    CreateColorLS(Back, Light, Shadow, 50);
    const TPoint Screen = GetMouseCursorPosOnScreen();
    Caption->PaintTo(Canvas, R, P->Enabled(), Light, Shadow, Screen, P->OriginalScreenToClient(Screen));
}

// Brings the toolbar, caption bar and main-instance picture in line with the current state. It
// reads everything afresh from ListModule, the active frame and MainMessageZephro, so callers
// change those first and call this last.
void TFormMainZephro::UpdateButtons()
{
    const bool b = !ListModule.empty();
    ZpImBtnDockFrameClose->SetEnabled(b);
    PanelDockFrameName->SetVisible(b);
    if (!b) {
        // No module: the frame-driven buttons go off.
        SetStateButton(nullptr);
    } else if (TZpFrame *Frame = GetActiveFrame(nullptr)) {
        SetStateButton(Frame);
        // The record supplies only the icon; a frame without a record still gets its description
        // as the caption.
        const TRecLMB *Rec = GetFrameRecByFrame(Frame);
        const QString Font = QStringLiteral("<font size=\"5\">");
        PanelDockFrameName->SetCaption(Rec ? u' ' + htm_ico(Rec->ImageIndex) + u' ' + Font + Frame->Description()
                                           : u' ' + Font + Frame->Description());
        PanelDockFrameName->SetHint(ModuleTextCopy(Frame->Caption())); // the panel outlives the frame's library
    } else {
        // Modules can be open while none has an active frame; the bar then stays visible, so the
        // previous module's text has to be cleared.
        PanelDockFrameName->SetCaption(QString());
        PanelDockFrameName->SetHint(QString());
    }
    // The caption follows the active module (the identity panel exists once the form is made).
    if (ZpPanelVictim)
        ApplicatinTitle();

    const bool Main = MainMessageZephro;
    // One number feeds both the picture and the icon inside its hint, so the two agree.
    const int Image = Main ? 230 : 509;
    ZpImageMainMessageZephro->SetImageIndex(Image);
    ZpImageMainMessageZephro->SetHint(
        TrA(ctxtHlavniZephro) + QStringLiteral("<br>") + htm_ico(Image) + u' ' +
        htm_b(Main ? TrA(QStringLiteral("Toto Zephro je hlavní")) : TrA(QStringLiteral("Toto Zephro není hlavní"))) +
        QStringLiteral("<br><ico src=\"idx:484\"> ") + TrA(QStringLiteral("Nastav toto Zephro jako hlavní")));
}

// Takes over the main role: unregister, wait, register again, then redraw from the new state.
void TFormMainZephro::ZpImageMainMessageZephroClick(TObject *)
{
    if (MainMessageZephro)
        return;
    const TBusy Busy;
    UnRegisterZephro();
    // The others give the role up while the queue runs.
    for (int i = 0; i < 10; ++i) {
        // Ten rounds of 100 ms give about one second. Handling messages between the sleeps keeps
        // this instance responsive and lets it receive what arrives meanwhile; a single long sleep
        // would hold that up.
        Sleep(100);
        Application->ProcessMessages();
    }
    RegisterZephroMessage();
    ReRegisterZephro();
    UpdateButtons();
}

// Finds the pressed button by comparing Sender with each button's pointer, so a new button needs
// its own branch here. An unknown Sender runs no command but still refreshes the toolbar.
void TFormMainZephro::ZpImBtnDBPrintClick(TObject *Sender)
{
    {
        // The inner block ends the busy state before the final UpdateButtons.
        const TBusy Busy;
        TRecLMB *Active = GetActiveFrameRec(nullptr);
        if (Sender == ZpImBtnDockFrameClose) {
            if (Active)
                cmdModClose(QStringLiteral("CallCanClose:1 GoToModIndex:-1"), Active);
        } else if (Sender == ZpImBtnHelp) {
            cmdModHelp(QString(), nullptr);
        } else if (Sender == ZpImBtnInfo) {
            cmdModInfo(QString(), nullptr);
        } else if (Sender == ZpImBtnSetUp) {
            cmdAppSetup(QString(), nullptr);
        } else if (Sender == ZpImBtnModSetUp) {
            // Only the folder and the last suffix are dropped, so "dir/Abc.Def.dll" gives
            // "Abc.Def". Without an active module the argument is just "MODUL:".
            QString Lib = Active ? QFileInfo(Active->Lib).completeBaseName() : QString();
            cmdAppSetup(QStringLiteral("MODUL:") + Lib, nullptr);
        } else if (Sender == ZpImBtnLock) {
            cmdAppLock(QString(), nullptr);
        } else if (Sender == ZpImBtnDBRefresh) {
            cmdDBRefresh(QString(), nullptr);
        } else if (Sender == ZpImBtnDBNew) {
            cmdDBNew(QString(), nullptr);
        } else if (Sender == ZpImBtnDBSave) {
            cmdDBSave(QString(), nullptr);
        } else if (Sender == ZpImBtnDBFirst) {
            cmdDBFirst(QString(), nullptr);
        } else if (Sender == ZpImBtnDBPrev) {
            cmdDBPrev(QString(), nullptr);
        } else if (Sender == ZpImBtnDBNext) {
            cmdDBNext(QString(), nullptr);
        } else if (Sender == ZpImBtnDBLast) {
            cmdDBLast(QString(), nullptr);
        } else if (Sender == ZpImBtnDBDelete) {
            cmdDBDelete(QString(), nullptr);
        } else if (Sender == ZpImBtnDBPrint) {
            cmdAppPrint(QString(), nullptr);
        } else if (Sender == ZpImBtnDBFind) {
            cmdAppFind(QString(), nullptr);
        } else if (Sender == ZpImBtnDBExport) {
            cmdAppExport(QString(), nullptr);
        } else if (Sender == ZpImBtnDBImport) {
            cmdAppImport(QString(), nullptr);
        } else if (Sender == ZpImBtnDebug) {
            cmdAppDebug(QString(), nullptr);
        } else if (Sender == ZpImBtnDebugWindow) {
            cmdAppDebugWindow(QString(), nullptr);
        } else if (Sender == ZpImBtnFullScreen) {
            cmdAppFullScreen(QString(), nullptr);
        } else if (Sender == ZpImBtnModPrev) {
            cmdModPrev(QString(), nullptr);
        } else if (Sender == ZpImBtnModNext) {
            cmdModNext(QString(), nullptr);
        } else if (Sender == ZpImBtnSaveSettings) {
            if (Active && Active->Frame) {
                // The frame saves its settings before the database command runs for the same
                // record; swapping the two would run that command ahead of the frame's latest
                // save.
                Active->Frame->SettingsSave();
                cmdModSettingsSaveToDB(QString(), Active);
            }
        } else if (Sender == ZpImBtnCreateRequest) {
            cmdModCreateRequest(QString(), nullptr);
        } else if (Sender == ZpImBtnSign) {
            cmdAppDlgSign(QString(), nullptr);
        } else if (Sender == ZpImBtnTranslator) {
            if (MsgConfirmation(TrA(QStringLiteral(
                                    "<b>Opravdu</b> chcete <b>spustit skenování</b> překladů?<br><br><i>Při skenování "
                                    "modulu na překlad, by měl být spuštěn <u>pouze skenovaný modul</u>.</i>")),
                                QString(), {mbYes, mbNo}, mtConfirmation, mbYes, mbNo) != mrYes) {
                // The press may have left the button down, so a refusal has to raise it again; no
                // scan was started that would need stopping.
                ZpImBtnTranslator->SetDown(false);
            } else {
                // The scan runs while the button is down; it ends whatever the scan did.
                struct TRelease
                {
                    TFormMainZephro *W;
                    // Being a destructor, this also runs when the scan command throws. If the
                    // button was up already, only this stopping call with "0" is made.
                    ~TRelease()
                    {
                        W->ZpImBtnTranslator->SetDown(false);
                        W->cmdAppTranslatorListen(QStringLiteral("0"), nullptr);
                    }
                } Release{this};
                if (ZpImBtnTranslator->Down())
                    cmdAppTranslatorListen(QStringLiteral("1"), nullptr);
            }
        }
    }
    // The active module is looked up again in here; the Active pointer from above may belong to a
    // module that the command has just closed.
    UpdateButtons();
}
