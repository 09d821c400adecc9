// The main window's program settings on the server, its bounds, the old per-user settings record,
// the caption with the identity panel, and the signing icon.
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/uDef.h"
#include "program/startup/uGlobal.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Folders.h"
#include "platform/Forms.h"
#include "platform/IniFiles.h"

#include <QList>
#include <QPair>

#include <algorithm>

namespace {

// The Boolean settings that the window mirrors, with their defaults.
struct TMirror
{
    const char *Key;
    bool TFormMainZephro::*Field;
    bool Default;
};
const TMirror cMirrors[] = {
    {"DAYTIP", &TFormMainZephro::bDayTip, true},
    {"MULTIOPEN", &TFormMainZephro::bMultiOpen, false},
    {"USERMENU", &TFormMainZephro::bUserMenu, false},
    {"AFTERSTARTMENU", &TFormMainZephro::bAfterStartMenu, false},
    {"AUTOREPAIRSIZEPOSITION", &TFormMainZephro::bAutoRepairSize, true},
    {"OPENPORTALEXINFO", &TFormMainZephro::bOpenPortalExInfo, true},
    {"InternalWebBrowser", &TFormMainZephro::bInternalWebBrowser, true},
    {"LogoPrintColor", &TFormMainZephro::bLogoPrintColor, false},
};

} // namespace

void TFormMainZephro::SettingsLoad(bool LoadIni)
{
    if (ConnectionLost())
        return;
    if (LoadIni) {
        ZephroIni->IniLoad();
        PocitacIni->IniLoad();
    }
    if (DMRead)
        DMRead->LoadIniComPort();
    const bool HintVisible = ZephroIni->Read(QStringLiteral("PanelHintVisible"), true);
    ZpHintPanel->SetVisible(HintVisible);
    ZpHintPanel->SetText(QString());
    SetISButtonVisible(ZephroIni->Read(QStringLiteral("PanelStartVisible"), false));
    if (!TERM)
        PanelTopIcons->SetVisible(ZephroIni->Read(QStringLiteral("PanelTopIconVisible"), true));
    PanelDebugVisible = ZephroIni->Read(QStringLiteral("PanelDebugVisible"), false);
    PanelDebugActualSize = ZephroIni->ReadPixDPI(QStringLiteral("PanelDebugActualSize"), 300);
    PanelDebugExpandedSize = ZephroIni->ReadPixDPI(QStringLiteral("PanelDebugExpandedSize"), 300);
    ZpPanelExDebug->SetWidth(PanelDebugActualSize);
    ZpPanelExDebugResize(ZpPanelExDebug);
    for (const TMirror &M : cMirrors)
        this->*M.Field = ZephroIni->Read(QString::fromLatin1(M.Key), M.Default);
    nDayTip = ZephroIni->Read(QStringLiteral("DAYTIPNum"), 0);
    SetSignState(ZephroIni->Read(QStringLiteral("SignState"), 0), 0);
    // The "/l:" switch wins unless it kept its default; the lock never comes sooner than 30.
    if (LockMin == 30)
        LockMin = ZephroIni->Read(QStringLiteral("LockMin"), 0);
    if (LockMin < 30)
        LockMin = 30;
    DebugInfoLines = ZephroIni->Read(QStringLiteral("DebugInfoLines"), 30);
}

void TFormMainZephro::SettingsSave()
{
    if (ConnectionLost())
        return;
    ZephroIni->Write(QStringLiteral("Lng"), LngZephroCode);
    ZephroIni->Write(QStringLiteral("HintShowPause"), std::int32_t(GuiApplication()->HintPause()));
    ZephroIni->Write(QStringLiteral("HintHidePause"), std::int32_t(GuiApplication()->HintHidePause()));
    ZephroIni->DeleteKey(QStringLiteral("CheckBoxLogWW"));
    PocitacIni->Write(QStringLiteral("CertifikatNazev"), gSignCertName);
    // The stored place is the frame's, as the size repair reads it.
    const TRect Frame = FrameMargins();
    ZephroIni->Write(QStringLiteral("MF_Left"), std::int32_t(Left() - Frame.Left));
    ZephroIni->Write(QStringLiteral("MF_Top"), std::int32_t(Top() - Frame.Top));
    ZephroIni->Write(QStringLiteral("MF_Width"), std::int32_t(Width()));
    ZephroIni->Write(QStringLiteral("MF_Height"), std::int32_t(Height()));
    if (WindowState() != wsMinimized)
        ZephroIni->Write(QStringLiteral("MF_State"), std::int32_t(WindowState()));
    ZephroIni->Write(QStringLiteral("MenuDock"), ZephroIni->Read(QStringLiteral("MenuDock"), false));
    ZephroIni->Write(QStringLiteral("MenuView"), ZephroIni->Read(QStringLiteral("MenuView"), false));
    ZephroIni->Write(QStringLiteral("LockMin"), LockMin);
    ZephroIni->Write(QStringLiteral("DAYTIPNum"), nDayTip);
    for (const TMirror &M : cMirrors)
        ZephroIni->Write(QString::fromLatin1(M.Key), this->*M.Field);
    ZephroIni->Write(QStringLiteral("SignState"), gSignState);
    ZephroIni->Write(QStringLiteral("DebugInfoLines"), QString::number(DebugInfoLines));
    if (DMRead)
        DMRead->SaveIniComPort();
    ZephroIni->IniSave();
    PocitacIni->IniSave();
    for (TRecLMB *R : ListModule)
        if (R->Ini)
            R->Ini->IniSave();
}

void TFormMainZephro::SetSizeAndPosition()
{
    if (IsRemoteDesktopServer()) {
        cmdAppRepairSize(QString(), nullptr);
        SetWindowState(wsMaximized);
        return;
    }
    cmdAppRepairSize(bAutoRepairSize ? QString() : QStringLiteral("NOREPAIR"), nullptr);
    const std::int32_t State = ZephroIni->Read(QStringLiteral("MF_State"), 0);
    // A window is never started minimised.
    if (State != 1)
        SetWindowState(State == 2 ? wsMaximized : wsNormal);
}

void TFormMainZephro::cmdAppRepairSize(const QString &Params, TRecLMB *)
{
    // A stored width or height that is no size (a damaged setting) would leave the window
    // without an area on the screen, so that the user sees no program at all: it takes the
    // default.
    const auto Size = [](std::int32_t Value, std::int32_t Default) { return Value > 0 ? Value : Default; };
    // The first window's size is a design size at 96 DPI: on a denser screen it is as large to the
    // eye (stored sizes are the screen's pixels and stay as they are).
    const int PPI = Screen ? Screen->PixelsPerInch() : 96;
    const std::int32_t DefaultWidth = 800 * PPI / 96;
    const std::int32_t DefaultHeight = 600 * PPI / 96;
    // The place is the frame's (its title bar and edges are the window manager's), the size the
    // client area's: the whole frame is kept on the work area, so that the window can always be
    // taken by its title bar. The frame's edges are known once the window is shown.
    const TRect Frame = FrameMargins();
    const std::int32_t FrameW = Frame.Left + Frame.Right, FrameH = Frame.Top + Frame.Bottom;
    if (Params != u"NOREPAIR") {
        const TRect Area = WorkArea ? WorkArea() : Screen->WorkAreaRect();
        std::int32_t L = ZephroIni->Read(QStringLiteral("MF_Left"), 0);
        std::int32_t T = ZephroIni->Read(QStringLiteral("MF_Top"), 0);
        std::int32_t W = Size(ZephroIni->Read(QStringLiteral("MF_Width"), DefaultWidth), DefaultWidth);
        std::int32_t H = Size(ZephroIni->Read(QStringLiteral("MF_Height"), DefaultHeight), DefaultHeight);
        W = std::min(W, std::int32_t(Area.Width()) - FrameW);
        H = std::min(H, std::int32_t(Area.Height()) - FrameH);
        L = std::max(L, std::int32_t(Area.Left));
        T = std::max(T, std::int32_t(Area.Top));
        if (L + W + FrameW > Area.Right)
            L = Area.Right - W - FrameW;
        if (T + H + FrameH > Area.Bottom)
            T = Area.Bottom - H - FrameH;
        ZephroIni->Write(QStringLiteral("MF_Left"), L);
        ZephroIni->Write(QStringLiteral("MF_Top"), T);
        ZephroIni->Write(QStringLiteral("MF_Width"), W);
        ZephroIni->Write(QStringLiteral("MF_Height"), H);
    }
    const std::int32_t L = ZephroIni->Read(QStringLiteral("MF_Left"), 0), T = ZephroIni->Read(QStringLiteral("MF_Top"), 0);
    SetBounds(L + Frame.Left, T + Frame.Top, Size(ZephroIni->Read(QStringLiteral("MF_Width"), DefaultWidth), DefaultWidth),
              Size(ZephroIni->Read(QStringLiteral("MF_Height"), DefaultHeight), DefaultHeight));
    // Shown before its frame is known, the window manager still puts the frame at the place.
    if (Visible())
        SetFramePos(L, T);
}

bool TFormMainZephro::UserIni()
{
    TMemIniFile Image;
    TRecUserINI Rec;
    Rec.IniFile = &Image;
    try {
        ZephroIni->LoadUserINI(Rec);
    } catch (...) {
        Msg_UzivatelskeNastaveniJePoskozene();
    }
    // The image's lines, section by section.
    QList<QPair<QString, QStringList>> Sections;
    for (const QString &Line : Image.GetStrings()) {
        const QString Trimmed = Line.trimmed();
        if (Trimmed.startsWith(u'[') && Trimmed.endsWith(u']'))
            Sections.append({Trimmed.mid(1, Trimmed.size() - 2), QStringList{Trimmed}});
        else if (!Sections.isEmpty())
            Sections.last().second << Line;
    }
    if (Sections.isEmpty())
        return true;
    bool AllSaved = true;
    for (const auto &[Name, Lines] : Sections) {
        try {
            TIni Module;
            Module.SetModul(Name);
            Module.SetParametr(QStringLiteral("*"));
            Module.FIniFile->SetStrings(Lines);
            if (!Module.IniSave())
                AllSaved = false;
        } catch (...) {
            AllSaved = false;
        }
    }
    // The old record goes only once every section is safe in the new stores.
    if (AllSaved)
        FastQueryExec(QStringLiteral("Zephro_User_INI"), qaDelete, {Variant("XXXUID"), Variant(0)}, QString(), true,
                      false);
    return true;
}

void TFormMainZephro::ApplicatinTitle()
{
    ActiveLMB = ActiveModuleRec();
    const QString Module =
        ActiveLMB ? QStringLiteral(", ") + ActiveLMB->Caption + QStringLiteral(" (ver.: ") + ActiveLMB->Ver + u')'
                  : QString();
    const QString Mark = QStringLiteral(" 64b") +
                         (gSelectedDatabase.SelectedDatabaseTypeIsProduction() ? QStringLiteral(" ") : QStringLiteral(" Test"));
    const QString Title = ZephroName + Mark + QStringLiteral(" (ver.: ") + ZephroVer + u')' + Module;
    const QString Login = dmZephro ? QString::fromLatin1(dmZephro->ClientWire()->UserName()) : QString();
    SetCaption(Title + QStringLiteral(", Orko login: ") + Login);
    Application->SetTitle(Title);
    const QString VUID = dmZephro ? dmZephro->VUID : QString();
    QString Text;
    if (VUID == u"Denied") {
        Text = QStringLiteral("<font color=red>") + TrA(QStringLiteral("zamítnuto!")) + QStringLiteral("</font>");
        ZpPanelVictim->SetHint(QString());
    } else if (!ActiveLMB || ActiveLMB->OptVUID) {
        Text = QStringLiteral("<font color=red>") + GetUserName(false) + QStringLiteral("</font>");
        ZpPanelVictim->SetHint(QString());
    } else {
        // Struck through in a dark grey that reads on the light toolbar (white would vanish there).
        Text = QStringLiteral("<font color=#5A5A5A><s>") + GetUserName(false) + QStringLiteral("</s></font>");
        ZpPanelVictim->SetHint(TrA(QStringLiteral("Tento modul nepodporuje testování identit!")));
    }
    ZpPanelVictim->SetCaption(Text);
    ZpLabelVictim->SetText(Text);
    // The caption measured in the toolbar's whole room (the label alone measures only within the
    // panel's current width, so a longer name would stay cut).
    const int Needed =
        ZpPanelVictim->CaptionInfo()->NeededRectFor(TRect(0, 0, PanelTopIcons->ClientWidth(), ZpPanelVictim->Height()))
            .Width();
    ZpPanelVictim->SetWidth(std::max(ZpLabelVictim->Width(), Needed) + GetDPIpix(4));
}

void TFormMainZephro::SetSignState(std::int32_t NewState, std::int32_t NewInError)
{
    gSignState = NewState;
    gSignInError = NewInError;
    int Index = 168;
    if (!NewInError) {
        switch (NewState) {
        case 0: Index = 171; break;
        case 1: Index = 170; break;
        case 2: Index = 169; break;
        default: Index = 168; break;
        }
    }
    ZpImBtnSign->SetImageIndex(Index);
    ZpImBtnSign->Invalidate();
}
