#include "program/mainwindow/FormMainZephro.h"

#include "program/mainwindow/ExceptionLog.h"
#include "program/mainwindow/ModuleTabRow.h"
#include "program/language/Diagnostics.h"
#include "program/language/Lng.h"
#include "program/language/SettingsDialogInstall.h"
#include "program/printing/PrintProcessorInstall.h"
#include "program/printing/SigningInstall.h"
#include "program/language/SmallDialogs.h"
#include "program/language/UserMenuPages.h"
#include "program/language/UserSettingsPages.h"
#include "program/readers/fraComSettings.h"
#include "program/startup/DmZephro.h"
#include "program/startup/ZephroArtwork.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/dm.h"

#include "package/controls/ZpImBtn.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/richtext/HtmlEditorView.h"
#include "package/richtext/ZpHtmlEditor.h"
#include "package/tabs/ZpBalloon.h"
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpCoolPanel.h"
#include "package/visual/ZpPanel.h"
#include "package/visual/ZpSplitter.h"
#include "platform/Application.h"
#include "platform/Forms.h"

#include <algorithm>
#include <QHash>
#include "package/richtext/uHTML.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uDef.h"

const QString ctxtHlavniZephro =
    QStringLiteral("Hlavní Zephro umí přijímat zprávy z jiných programů.\r\nTzv. URL odkazy zephro\\\\\\...");
bool FDoKilling = false;
bool ukoncovaniAplikace = false;
bool Lock = false;
QString LockLink;

TFormMainZephro::TFormMainZephro(TComponent *AOwner) : TZpForm(AOwner)
{
    SetName(QStringLiteral("FormMainZephro"));
    SetTranslateModul(trmZephro);
    SetCaption(ZephroName);
    SetColor(TColor(0xFAFAFA));
    ZephroIni = std::make_unique<TIni>();
    ZephroIni->SetModul(QStringLiteral("Zephro"));
    // The stacks start with room for the usual nesting; they only grow.
    LastCursor.assign(100, 0);
    LastCursorIdx = 0;
    LastTick.assign(5, TTick());
    LastTickIdx = 0;
    BuildForm();
    InstallUserMenuPages(*this);
    InstallUserSettingsPages(*this);
    // The readers' page, third in the settings tree.
    ConfigFrameMakers[2] = [](TComponent *Owner) -> TZpFrame * { return NewFrame<TZpFrameComSettings>(Owner); };

    FPreviousHost = ZephroHost();
    FPreviousMainForm = Application->MainFormHandle();
    GuiApplication()->SetMainForm(this);
    SetZephroHost(this);
    StartExceptionLog(this);
    ZpFormCreate();
    // The dialogs and pages that fill the window's seams.
    InstallSettingsDialog(*this);
    InstallSmallDialogs(*this);
    InstallDiagnostics(*this);
    InstallSigning(*this);
    InstallPrintProcessor(*this);
}

TFormMainZephro::~TFormMainZephro()
{
    FormDestroy();
    StopExceptionLog(this);
    if (FHookInstalled)
        SetApplicationOnMessage(OldMessage);
    if (ZephroHost() == this)
        SetZephroHost(FPreviousHost);
    if (GuiApplication()->MainForm() == this) {
        GuiApplication()->SetMainForm(nullptr);
        Application->SetMainFormHandle(FPreviousMainForm);
    }
}

HWND TFormMainZephro::MainFormHandle() const
{
    return const_cast<TFormMainZephro *>(this)->Handle();
}

void TFormMainZephro::ShowLoginSplash()
{
    SetCaption(QStringLiteral("Zephro - Login"));
    SetClientWidth(GetDPIpix(550));
    SetClientHeight(GetDPIpix(200));
    PanelDock->SetVisible(false);
    PanelTopIcons->SetVisible(false);
    PanelISDoc->SetVisible(false);
    ZpHintPanel->SetVisible(false);
    PanelSplash->SetVisible(true);
    SetEnabled(false);
    Show();
    ShowSplashPicture();
    Repaint();
}

void TFormMainZephro::ShowMainWindow()
{
    PanelSplash->SetVisible(false);
    // The toolbar as the user's settings have it, never under "/term".
    PanelTopIcons->SetVisible(!TERM && (!ZephroIni || ZephroIni->Read(QStringLiteral("PanelTopIconVisible"), true)));
    PanelISDoc->SetVisible(!TERM);
    PanelDock->SetVisible(true);
    ZpPanelExDebug->SetVisible(EXDEBUGING);
    ZpSplitterExLog->SetVisible(EXDEBUGING);
    SetEnabled(true);
    Show();
}

void TFormMainZephro::FreeMainWindow()
{
    FAlive = false;
    Hide();
}

void TFormMainZephro::GetHash(const QByteArray &Password)
{
    if (dmZephro && dmZephro->ClientWire()->Active())
        dmZephro->ClientWire()->SendCodedMessage(1030, Password);
}

void TFormMainZephro::OpenZephroLink(const QString &Link)
{
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("Příchozí zpráva - test na hlavní Zephro")),
                        nullptr);
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("Příchozí zpráva - test na FileMapHandle")),
                        nullptr);
    Show();
    BringToFront();
    // The link is opened by the module commands (WM_OPENZEPHROLINK); the text lives during the send.
    const QString Text = Link;
    SendMessage(Handle(), WM_OPENZEPHROLINK, 0, LPARAM(Text.utf16()));
}

void TFormMainZephro::MainMessageZephroChanged()
{
    UpdateButtons();
}

TZpImBtn *TFormMainZephro::ToolButton(TZpPanel *Parent, const QString &Name, std::int32_t Image, const QString &Hint)
{
    auto *B = new TZpImBtn(this);
    B->SetName(Name);
    B->SetParent(Parent);
    B->SetCaption(QString());
    B->SetImageListForControlType(ilt24);
    B->SetImageIndex(Image);
    B->SetHint(Hint);
    B->SetShowHint(true);
    B->SetWidth(GetDPIpix(32));
    // Left-aligned buttons keep the order they were made in.
    B->SetLeft(GetDPIpix(32) * Parent->ControlCount());
    B->SetAlign(alLeft);
    B->SetDisableFocus(true);
    B->OnPress = [this](TObject *Sender) { ZpImBtnDBPrintClick(Sender); };
    return B;
}

void TFormMainZephro::BuildForm()
{
    auto Style = [this](TZpPanel *P, TWinControl *Parent, const QString &Name, TAlign Align, int Size, TColor Color) {
        P->SetName(Name);
        P->SetParent(Parent);
        P->SetCaption(QString());
        P->SetBevelOuter(bvNone);
        P->SetColor(Color);
        if (Align == alTop || Align == alBottom)
            P->SetHeight(GetDPIpix(Size));
        else if (Align != alClient)
            P->SetWidth(GetDPIpix(Size));
        P->SetAlign(Align);
        return P;
    };
    auto Panel = [this, Style](TWinControl *Parent, const QString &Name, TAlign Align, int Size, TColor Color) {
        return Style(new TZpPanel(this), Parent, Name, Align, Size, Color);
    };
    SetClientWidth(GetDPIpix(1000));
    SetClientHeight(GetDPIpix(640));

    // The top toolbar: the shell's buttons on the left, the record buttons after them.
    // The buttons that do not fit go into the row's "more" menu.
    PanelTopIcons = new TMainToolbarPanel(this);
    Style(PanelTopIcons, this, QStringLiteral("PanelTopIcons"), alTop, 40, TColor(0xFFFFFF));
    PanelTopIcons->SetBorderWidth(GetDPIpix(4));
    ZpImBtnSetUp = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnSetUp"), 484,
                              QStringLiteral("Otevřít nastavení Zephra a spuštěných modulů (CTRL+T)"));
    ZpImBtnLock = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnLock"), 11, QStringLiteral("Zamknout Zephro (CTRL+L)"));
    ZpImBtnDBPrint = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBPrint"), 57, QStringLiteral("Tisk (CTRL+P)"));
    ZpImBtnDBExport = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBExport"), 50, QStringLiteral("Export dat (CTRL+E)"));
    ZpImBtnDBImport = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBImport"), 24, QStringLiteral("Import dat (CTRL+I)"));
    ZpImBtnDBRefresh = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBRefresh"), 12,
                                  QStringLiteral("Obnovení dat (F5 nebo CTRL+R)"));
    ZpImBtnDBFind = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBFind"), 559,
                               QStringLiteral("Vyhledat data (F3 nebo CTRL+F)"));
    ZpImBtnDBNew = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBNew"), 147,
                              QStringLiteral("Vytvořit nový záznam (CTRL+N)"));
    ZpImBtnDBDelete = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBDelete"), 99,
                                 QStringLiteral("Vymazat vybrané záznamy (CTRL+D)"));
    ZpImBtnDBSave = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBSave"), 20, QStringLiteral("Uložit data (F2 nebo CTRL+S)"));
    ZpImBtnDBFirst = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBFirst"), 480, QStringLiteral("Na první záznam (F7)"));
    ZpImBtnDBPrev = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBPrev"), 103,
                               QStringLiteral("Na předchozí záznam (F8 nebo CTRL+,)"));
    ZpImBtnDBNext = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBNext"), 102,
                               QStringLiteral("Na následující záznam (F9 nebo CTRL+.)"));
    ZpImBtnDBLast = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDBLast"), 481, QStringLiteral("Na poslední záznam (F10)"));
    ZpImBtnSign = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnSign"), 394, QStringLiteral("Nastavení elektronického podepisování"));
    ZpImBtnFullScreen = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnFullScreen"), 13,
                                   QStringLiteral("Zvětši program přes celou obrazovku - zpět"));
    ZpImBtnDebugWindow = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDebugWindow"), 483,
                                    QStringLiteral("Zobrazit/skrýt debagovací okno"));
    ZpImBtnDebug = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnDebug"), 94, QStringLiteral("Debug info (CTRL+SHIFT+F12)"));
    // Only administrators see the debug buttons (the rights come with the start-up).
    ZpImBtnDebugWindow->SetVisible(false);
    ZpImBtnDebug->SetVisible(false);
    // The new-version button at the right end, shown when the server has newer versions.
    ZpImBtnStatus = ToolButton(PanelTopIcons, QStringLiteral("ZpImBtnStatus"), -1, QString());
    ZpImBtnStatus->SetAlign(alRight);
    ZpImBtnStatus->SetWidth(GetDPIpix(130));
    ZpImBtnStatus->CaptionInfo()->SetHTMLEnabled(true);
    ZpImBtnStatus->SetVisible(false);
    ZpImBtnStatus->OnPress = [this](TObject *) { ShowBalloonInfo(); };
    ZpBalloonInfo = new TZpBalloonControl(this);
    ZpBalloonInfo->SetHTMLEnabled(true);
    ZpBalloonInfo->SetBalloonType(blnInfo);
    ZpBalloonInfo->SetHorizontal(blnMiddle);
    ZpBalloonInfo->SetVertical(blnBottom);
    // The database instance when it is not production.
    PanelTest = Panel(PanelTopIcons, QStringLiteral("PanelTest"), alRight, 160, TColor(0xFFFFFF));
    PanelTest->CaptionInfo()->SetHTMLEnabled(true);
    PanelTest->SetVisible(false);

    // The bottom panel: the module tabs, the hint line and the status area.
    PanelISDoc = Panel(this, QStringLiteral("PanelISDoc"), alBottom, 30, TColor(0xF0F0F0));
    // The status area stands at the right end of the tab row, in the room the tabs leave free
    // (right-aligned beside a top-aligned tab strip it would get only the strip below the tabs).
    PanelStatus = Panel(PanelISDoc, QStringLiteral("PanelStatus"), alNone, 0, TColor(0xF0F0F0));
    // The two status pictures (activity and main-instance), 24-px images centred in 30 px.
    auto StatusImage = [this](const QString &Name) {
        auto *Image = new TZpImage(this);
        Image->SetName(Name);
        Image->SetParent(PanelStatus);
        Image->SetImageListForControlType(ilt24);
        Image->SetCenter(true);
        Image->SetWidth(GetDPIpix(30));
        Image->SetAlign(alRight);
        Image->SetShowHint(true);
        return Image;
    };
    ZpImageAction = StatusImage(QStringLiteral("ZpImageAction"));
    ZpImageMainMessageZephro = StatusImage(QStringLiteral("ZpImageMainMessageZephro"));
    // As wide as its pictures, at every DPI.
    PanelStatus->SetWidth(ZpImageAction->Width() + ZpImageMainMessageZephro->Width());
    BuildCountDown();
    CoolTabsDoc = new TModuleTabRow(this);
    CoolTabsDoc->SetName(QStringLiteral("CoolTabsDoc"));
    CoolTabsDoc->SetParent(PanelISDoc);
    // Tabs that no longer fit the row wrap onto a new line below, not out of sight; they take the
    // height their lines need, and the bottom panel fits them and the hint line.
    CoolTabsDoc->SetOptions(TCTOptions{ctoShowRightIcon, ctoMultiLine, ctoAutoResize, ctoRaggedRight, ctoShowTabButton});
    // No upper limit: a caption in the program's font would be cut at the designed 120 pixels.
    CoolTabsDoc->SetMinTabWidth(GetDPIpix(50));
    // The tab row is placed by PlaceTabRow: the module-menu button at its left end, the status
    // area at its right end, the strip between them.
    CoolTabsDoc->OnResize = [this](TObject *) {
        PlaceTabRow();
        if (HandleAllocated())
            PostMessage(Handle(), WM_RESIZETASKBAR, 0, 0);
    };
    PanelISDoc->OnResize = [this](TObject *) { PlaceTabRow(); };
    ZpHintPanel = new TZpLabel(this);
    ZpHintPanel->SetName(QStringLiteral("ZpHintPanel"));
    ZpHintPanel->SetParent(PanelISDoc);
    ZpHintPanel->SetHTMLEnabled(true);
    ZpHintPanel->SetAutoSize(false);
    ZpHintPanel->SetHeight(GetDPIpix(22));
    ZpHintPanel->SetAlign(alBottom);
    ZpHintPanel->SetVisible(false);
    PanelStatus->OnResize = [this](TObject *) { PlaceTabRow(); };
    PanelStatus->BringToFront();
    PlaceTabRow();

    // The debug panel at the right edge with its splitter, hidden until asked for.
    ZpPanelExDebug = new TZpCoolPanel(this);
    ZpPanelExDebug->SetName(QStringLiteral("ZpPanelExDebug"));
    ZpPanelExDebug->SetParent(this);
    ZpPanelExDebug->Caption()->SetText(QStringLiteral("Debug info"));
    ZpPanelExDebug->Caption()->SetShowCaption(true);
    ZpPanelExDebug->SetWidth(GetDPIpix(360));
    ZpPanelExDebug->SetAlign(alRight);
    ZpPanelExDebug->SetVisible(false);
    ZpPanelExDebug->OnResize = [this](TObject *Sender) { ZpPanelExDebugResize(Sender); };
    ZpSplitterExLog = new TZpSplitter(this);
    ZpSplitterExLog->SetName(QStringLiteral("ZpSplitterExLog"));
    ZpSplitterExLog->SetParent(this);
    ZpSplitterExLog->SetAlign(alRight);
    ZpSplitterExLog->SetVisible(false);
    ZpPanelDebugBtn = Panel(ZpPanelExDebug, QStringLiteral("ZpPanelDebugBtn"), alTop, 30, TColor(0xFFFFFF));
    ZpImBtnResizeDebugPanel = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnResizeDebugPanel"), 101,
                                         QStringLiteral("Zmenšit panel"));
    ZpImBtnDebugSet = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnDebugSet"), 371,
                                 QStringLiteral("Nastavení zobrazovaných typů logu"));
    ZpImBtnDebugBasicInfo = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnDebugBasicInfo"), 26,
                                       QStringLiteral("Základní informace o zephru a systému"));
    ZpImBtnDebugDMInfo = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnDebugDMInfo"), 209,
                                    QStringLiteral("Informace o datasetech"));
    ZpImBtnDebugIcons = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnDebugIcons"), 52,
                                   QStringLiteral("Informace o ikonkách"));
    ZpImBtnCopyDebInfo = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnCopyDebInfo"), 265,
                                    QStringLiteral("Zkopírovat debug info do schránky"));
    ZpImBtnDebugClear = ToolButton(ZpPanelDebugBtn, QStringLiteral("ZpImBtnDebugClear"), 30,
                                   QStringLiteral("Smazat informace o ladění"));
    ZpImBtnResizeDebugPanel->OnPress = [this](TObject *S) { ZpImBtnResizeDebugPanelClick(S); };
    ZpImBtnDebugSet->OnPress = [this](TObject *S) { ZpImBtnDebugSetClick(S); };
    ZpImBtnDebugBasicInfo->OnPress = [this](TObject *S) { ZpImBtnDebugInfoClick(S); };
    ZpImBtnDebugDMInfo->OnPress = [this](TObject *S) { ZpImBtnDebugInfoClick(S); };
    ZpImBtnDebugIcons->OnPress = [this](TObject *S) { ZpImBtnDebugInfoClick(S); };
    ZpImBtnCopyDebInfo->OnPress = [this](TObject *S) { ZpImBtnCopyDebInfoClick(S); };
    ZpImBtnDebugClear->OnPress = [this](TObject *S) { ZpImBtnDebugClearClick(S); };
    ZpHtmlEditorDebug = new TZpHtmlEditor(this);
    ZpHtmlEditorDebug->SetName(QStringLiteral("ZpHtmlEditorDebug"));
    ZpHtmlEditorDebug->SetParent(ZpPanelExDebug);
    ZpHtmlEditorDebug->SetDisplayStatus(dsView);
    ZpHtmlEditorDebug->SetButtonsVisible(false);
    ZpHtmlEditorDebug->SetLabelVisible(false);
    // A read-only view of the log, white like a page rather than greyed like a locked field.
    ZpHtmlEditorDebug->SetUseRecoloring(false);
    ZpHtmlEditorDebug->SetReadOnly(true);
    ZpHtmlEditorDebug->SetHtmlType(htmlTypeStandardZephro);
    // The log types' icons are the core's 16-pixel pictures.
    // Each picture is taken from the list once and then given again (the view caches by picture).
    ZpHtmlEditorDebug->View()->OnImage = [this, Cache = QHash<int, QImage>(), From = (TZpImageList *)nullptr](
                                             const QString &Source) mutable {
        bool Ok = false;
        const int Index = Source.startsWith(QLatin1String("idx:"), Qt::CaseInsensitive) ? Source.mid(4).toInt(&Ok) : -1;
        TZpImageList *List = Ok ? ZpCoreGetDPIInfo()->GetCoreZpImageList(ilt16, false) : nullptr;
        if (!List || Index < 0 || Index >= List->Count())
            return QImage();
        if (List != From) {
            Cache.clear();
            From = List;
        }
        auto It = Cache.find(Index);
        if (It == Cache.end())
            It = Cache.insert(Index, List->Image(Index));
        return *It;
    };
    ZpHtmlEditorDebug->SetAlign(alClient);

    // The floating module menu panel and the lock panel, both hidden.
    PanelLeft = Panel(this, QStringLiteral("PanelLeft"), alNone, 280, TColor(0xFFFFFF));
    PanelLeft->SetVisible(false);
    BuildModuleMenu();
    ZpPanelZamek = Panel(this, QStringLiteral("ZpPanelZamek"), alClient, 0, TColor(0xF4F4F4));
    ZpPanelZamek->SetVisible(false);

    // The module area with the active module's caption bar.
    PanelDock = Panel(this, QStringLiteral("PanelDock"), alClient, 0, TColor(0xFAFAFA));
    PanelDockFrameName = Panel(PanelDock, QStringLiteral("PanelDockFrameName"), alTop, 32, TColor(0xFFFFFF));
    PanelDockFrameName->SetBorderWidth(GetDPIpix(3));
    // The active module's icon and description, as markup.
    PanelDockFrameName->CaptionInfo()->SetHTMLEnabled(true);
    PanelDockFrameName->CaptionInfo()->SetTextEllipsis(teEnd);
    PanelDockFrameName->OnPaint = [this](TObject *, TCanvas *Canvas, TRect ClientRect, bool &, bool &UsedAll) {
        PaintDockFrameName(Canvas, ClientRect, UsedAll);
    };
    ZpImBtnModPrev = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnModPrev"), 100, QStringLiteral("Předchozí modul (zpět)"));
    ZpImBtnModNext = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnModNext"), 101, QStringLiteral("Následující modul (vpřed)"));
    ZpImBtnDockFrameClose = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnDockFrameClose"), 17,
                                       QStringLiteral("Uzavření modulu (CTRL + F4)"));
    ZpImBtnDockFrameClose->SetAlign(alRight);
    ZpImBtnHelp = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnHelp"), 9, QStringLiteral("Nápověda (F1)"));
    ZpImBtnHelp->SetAlign(alRight);
    ZpImBtnInfo = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnInfo"), 181,
                             QStringLiteral("Informace o aktuálním spuštěném modulu..."));
    ZpImBtnInfo->SetAlign(alRight);
    ZpImBtnSaveSettings = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnSaveSettings"), 593,
                                     QStringLiteral("Ulož nastavení modulu"));
    ZpImBtnSaveSettings->SetAlign(alRight);
    ZpImBtnModSetUp = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnModSetUp"), 484,
                                 QStringLiteral("Otevřít nastavení Zephra a spuštěných modulů (CTRL+T)"));
    ZpImBtnModSetUp->SetAlign(alRight);
    ZpImBtnCreateRequest = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnCreateRequest"), 156,
                                      QStringLiteral("Vytvoření požadavku k modulu..."));
    ZpImBtnCreateRequest->SetAlign(alRight);
    ZpImBtnTranslator = ToolButton(PanelDockFrameName, QStringLiteral("ZpImBtnTranslator"), 650,
                                   QStringLiteral("Vyhledat překlady ve spuštěných modulech"));
    ZpImBtnTranslator->SetAlign(alRight);
    ZpImBtnTranslator->SetAllowAllUp(true);
    ZpImBtnTranslator->SetGroupIndex(1);

    BuildSearch();
    BuildNavigation();
    BuildShortcuts();
    BuildWindowHandlers();
    InfoPanel(apaNone, QString());
    UpdateButtons();
}

void TFormMainZephro::PlaceTabRow()
{
    // The module-menu button as tall as the row (the strip + 2, as the bottom panel has it above
    // the hint line); the strip from its right edge to the panel's, at the top.
    int Left = 0;
    if (ZpImBtnIS && ZpImBtnIS->Visible()) {
        ZpImBtnIS->SetBounds(0, 0, ZpImBtnIS->Width(), TabRowHeight() + 2);
        Left = ZpImBtnIS->Width();
    }
    CoolTabsDoc->SetBounds(Left, 0, std::max(0, PanelISDoc->ClientWidth() - Left), CoolTabsDoc->Height());
    // The status area over the row's whole band at its right end. It grows as its panels are made,
    // so it is placed again whenever its size changes, and the tabs keep out of it (the task bar
    // hides the strip's right space from its own users; the window that places something there
    // sets it).
    static_cast<TZpCoolTabs *>(CoolTabsDoc)->SetRightSpace(PanelStatus->Width());
    PanelStatus->SetBounds(PanelISDoc->ClientWidth() - PanelStatus->Width(), 0, PanelStatus->Width(),
                           TabRowHeight() + 2);
}

int TFormMainZephro::TabRowHeight()
{
    // The strip fits its tabs and has no height without any; the row keeps room for the status area.
    return std::max(CoolTabsDoc->Height(), GetDPIpix(20));
}
