// Hosting a module's frame: its record in the tree of open modules, its name, tab, settings and
// translation, the notices to the server and to its opener, bringing it to the front, and the
// toolbar that follows the active frame.
#include "program/mainwindow/FormMainZephro.h"

#include "platform/Forms.h"

#include "program/language/Lng.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpImBtn.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Sent only over an active connection; otherwise the notice is dropped and not repeated later. The
// number in front tells what happened: "1:" opened, "2:" brought to the front, and CloseRecLMB
// sends "0:" for closed.
void SendModuleNotice(const QString &Text)
{
    if (dmZephro && !ClientIsDisconnect && dmZephro->ClientWire()->Active())
        dmZephro->ClientWire()->SendCodedMessage(1018, Text.toUtf8());
}

} // namespace

// Returns the number behind the last underscore of a frame name that begins with TempName. For
// "Abc", "Abc_3" gives 3, "Abc" and "Abc_x" give 0, and a name that does not begin with it gives
// -1.
std::int32_t TFormMainZephro::GetDockNameNum(const QString &TempName, const QString &FrameName)
{
    if (FrameName.isEmpty() || FrameName.size() < TempName.size() || !FrameName.startsWith(TempName))
        return -1;
    const int Bar = FrameName.lastIndexOf(u'_');
    if (Bar < 0)
        return 0;
    bool Ok = false;
    const int N = FrameName.mid(Bar + 1).toInt(&Ok);
    return Ok ? N : 0;
}

// One above the highest number in use, so gaps are not filled: with "Abc_1" and "Abc_3" docked the
// next is "Abc_4", and the first is "Abc_1".
QString TFormMainZephro::GetDockNewName(const QString &Name)
{
    int Max = 0;
    for (int i = 0; i < PanelDock->ControlCount(); ++i)
        if (auto *F = dynamic_cast<TZpFrame *>(PanelDock->Controls(i)))
            Max = std::max(Max, GetDockNameNum(Name, F->Name()));
    return Name + u'_' + QString::number(Max + 1);
}

// Searches ListModule, which holds sub-frames but no dialogs, so a dialog's frame gives null.
TRecLMB *TFormMainZephro::GetFrameRecByFrame(TZpFrame *Frame) const
{
    for (TRecLMB *R : ListModule)
        if (R->Frame == Frame)
            return R;
    return nullptr;
}

// Like GetFrameRecByFrame, it does not find dialogs.
TRecLMB *TFormMainZephro::GetFrameRecByMID(std::int32_t MID) const
{
    for (TRecLMB *R : ListModule)
        if (R->MID == MID)
            return R;
    return nullptr;
}

// Prepares the frame, puts its record into the tree, gives it a tab if its type has one, loads its
// settings and then sends the notices. Returns null, with the frame untouched, when a sub-frame
// has no active module to go into.
TRecLMB *TFormMainZephro::CreateNewDockFrame(const QString &Name, TZpFrame *Frame, TRecTMI *Rec, bool OpenAsLast)
{
    // A sub-frame lives inside the active module; without one it has nowhere to go.
    TRecLMB *Active = ActiveModuleRec();
    if (Rec->exType == extFrame && !Active)
        return nullptr;
    Frame->OnUpdateStateButton = [this](TObject *Sender) { SetStateButton(Sender); };
    PanelDockFrameName->SetVisible(true);
    ZpImBtnDockFrameClose->SetEnabled(true);
    ZpImBtnDBRefresh->SetVisible(true);
    Frame->SetParentFont(false);
    Frame->SetAlign(alClient);
    Frame->SetName(GetDockNewName(Name));
    Frame->SetCaption(Rec->Caption);
    // "nic" in the menu record stands for no description, and the caption takes its place.
    Frame->SetDescription(Rec->Description.isEmpty() || Rec->Description == QLatin1String("nic") ? Rec->Caption
                                                                                                : Rec->Description);
    // cmdModLoad and the other commands put their parameters into Rec->Text for just this step.
    Frame->Params()->Clear();
    QString Rest = Rec->Text, P;
    while (!Rest.trimmed().isEmpty()) {
        GetFirstParam(Rest, P, Rest);
        Frame->Params()->Add(P);
    }
    Frame->SetFormMain(this);

    auto Owned = std::make_unique<TRecLMB>();
    // The callbacks below hold this plain pointer. It stays valid when Owned is moved into the
    // list, and while that list grows, because the record itself does not move; it ends when the
    // record is erased.
    TRecLMB *R = Owned.get();
    Frame->OnFceCMD = [R](TCSCMD Fce, const QString &Params, TObject *Obj) { R->CallFceCMD(Fce, Params, Obj); };
    Frame->OnLoadStrSetting = [R](const QString &Key) { return R->LoadStrSetting(Key); };
    Frame->OnSaveStrSetting = [R](const QString &Key, const QString &Value) { R->SaveStrSetting(Key, Value); };

    // A new tab goes right behind the selected one, or to the end with OpenAsLast or without a
    // selection. With five tabs and index 1 selected, it gets index 2.
    int TabIndex = CoolTabsDoc->Tabs()->Count();
    if (!OpenAsLast && CoolTabsDoc->SelectedTabIndex() >= 0)
        TabIndex = CoolTabsDoc->SelectedTabIndex() + 1;
    TListLMB &Parent = Rec->exType == extFrame ? Active->ListLMB : ListLMB;
    Parent.push_back(std::move(Owned));

    // While this is false, CloseRecLMB closes the module without asking it.
    R->StartOk = false;
    R->exType = Rec->exType;
    R->Name = Str_ToSpace(Frame->Name());
    R->Frame = Frame;
    R->Caption = R->CaptionIni = Frame->Caption();
    R->CaptionIniEn = Rec->CaptionEn;
    R->Description = R->DescriptionIni = Frame->Description();
    R->Lib = Rec->WinFileName;
    R->OptLang = Rec->OptLang;
    // The translations go by the library name without its extension: "abc.so" becomes "abc".
    R->Lng->SetLibName(R->Lib.left(R->Lib.lastIndexOf(u'.') > 0 ? R->Lib.lastIndexOf(u'.') : R->Lib.size()));
    R->Lng->SetNoveDoDB(TranslateListen);
    // A module opened after a switch of language speaks that language from its first paint.
    if (R->Lng->Jazyk() != LngZephroCode) {
        R->Lng->SetJazyk(LngZephroCode);
        R->Lng->NactiPrekladyZDB();
        try {
            R->Lng->PrelozWinControl(Frame, QString(), QString(), trmAuto);
        } catch (const Exception &) {
            // An untranslatable part keeps its source text; the module opens all the same.
        }
    }
    if (LngZephroCode == QLatin1String("cs"))
        R->Lng->SetPosledniPouzityJazyk(QStringLiteral("cs"));
    if (TranslateListen)
        R->Lng->NactiPrekladyZDB();
    R->Ver = Rec->Ver;
    R->Hash = Rec->Hash;
    // Must come before ActiveLMB is set to R below, or the record would become its own parent.
    R->ParentLMB = ActiveLMB;
    // The list that owns the record; cmdModClose passes it to CloseRecLMB, which erases the record
    // from it.
    R->ParentListLMB = &Parent;
    // A sub-frame leaves the module around it active.
    if (R->exType != extFrame)
        ActiveLMB = R;
    R->OptVUID = Rec->OptVUID;
    R->HelpLink = Rec->HelpLink;
    R->ImageIndex = Rec->Icon_Index;
    // Active was read at the start and is still the module that was active before this one.
    // cmdModClose goes back to it when GoToModIndex is -1.
    if (Active)
        R->StartFromMID = Active->MID;

    // Dialogs and sub-frames get no tab, and their Tabc stays unset.
    if (R->exType == extModul || R->exType == extBrowser) {
        R->Tabc = CoolTabsDoc->Tabs()->Insert(Frame->Caption(), TabIndex);
        R->Tabc->SetDataObject(R);
        QString Hint = Frame->Description();
        if (Frame->Description() != Frame->Caption())
            Hint += QStringLiteral("\r\n") + Frame->Caption();
        R->Tabc->SetHint(Hint);
        R->Tabc->SetImageIndex(Rec->Icon_Index);
        // Raised only while the code itself selects a tab, here and in ShowDockFrame.
        FSelectingTab = true;
        CoolTabsDoc->SetSelectedTabIndex(R->Tabc->Index());
        FSelectingTab = false;
        CoolTabsDoc->Invalidate();
    }
    // OpenedMod takes every type, ListModule all but dialogs. The commands that open a dialog or a
    // sub-frame find the new record at the end of OpenedMod.
    if (R->exType != extDialog)
        ListModule.push_back(R);
    OpenedMod.push_back(R);
    Frame->Invalidate();

    SendModuleNotice(QStringLiteral("1:") + Rec->WinFileName + u':' + Rec->DLLVer);

    QString Module = R->Lib;
    // Only an ending ".so" is cut off, in upper or lower case, so the settings are kept under the
    // bare library name.
    Module.remove(QRegularExpression(QStringLiteral("\\.so$"), QRegularExpression::CaseInsensitiveOption));
    R->Ini->SetModul(Module);
    R->Ini->SetParametr(QStringLiteral("*"));
    if (!ConnectionLost())
        R->Ini->IniLoad();
    // Read after IniLoad; a key that was never saved gives an empty string. CloseRecLMB writes the
    // values back.
    R->LastPrintedFileName = R->Ini->Read(QStringLiteral("PRINT_FILE_NAME"), QString());
    R->LastPrintedReportName = R->Ini->Read(QStringLiteral("PRINT_REPORT_NAME"), QString());
    R->LastFaculty = R->Ini->Read(QStringLiteral("PRINT_FACULTY"), QString());
    R->Faculty.clear();

    cmdAppDebugAddToLog(QStringLiteral("#ZephroModOpen ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("Start modulu: ") + Rec->WinFileName + u':' + Rec->DLLVer),
                        nullptr);
    SetStateButton(Frame);
    UpdateButtons();
    // Sent last, when the record, tab and settings are all in place for the module to use.
    Frame->SendMessage(mtShow, QString());
    Frame->SendMessage(mtModActivated, QString());
    if (R->ParentLMB && R->ParentLMB->Frame)
        R->ParentLMB->Frame->SendMessage(mtModOpened,
                                         QStringLiteral("LIB:") + R->Lib + QStringLiteral(" MID:") + QString::number(R->MID));
    return R;
}

// Brings a module to the front: its caption, frame, tab and buttons, then the messages to it. Does
// nothing for a sub-frame, which shows with the module around it, or for a record without a frame.
void TFormMainZephro::ShowDockFrame(TRecLMB *RecLMB)
{
    if (!RecLMB || RecLMB->exType == extFrame || !RecLMB->Frame)
        return;
    // The hint of a control that the new module now covers goes.
    GuiApplication()->CancelHint();
    PanelDockFrameName->SetCaption(QStringLiteral("<ico src=\"idx:%1\"> <font size=\"5\">").arg(RecLMB->ImageIndex) +
                                   RecLMB->Description);
    PanelDockFrameName->SetHint(QString());
    // Hides everything else in the dock but the caption panel, so one module shows at a time.
    for (int i = 0; i < PanelDock->ControlCount(); ++i) {
        TControl *C = PanelDock->Controls(i);
        if (C != RecLMB->Frame && C != PanelDockFrameName)
            C->SetVisible(false);
    }
    RecLMB->Frame->SetVisible(true);
    if (RecLMB->Tabc) {
        FSelectingTab = true;
        CoolTabsDoc->SetSelectedTabIndex(RecLMB->Tabc->Index());
        FSelectingTab = false;
    }
    SetStateButton(RecLMB->Frame);
    if (RecLMB->exType != extDialog)
        ActiveLMB = RecLMB;
    RecLMB->Frame->SendMessage(mtShow, QString());
    RecLMB->Frame->SendMessage(mtModActivated, QString());
    // The module was marked to reconnect to the database, and does so only when it is next shown.
    // The mark is cleared first, so that showing it again during the reconnection does not start
    // another.
    if (RecLMB->DBReconnect) {
        RecLMB->DBReconnect = false;
        RecLMB->Frame->DBReconnect();
        RecLMB->Frame->SendMessage(mtDBReconnect, QString());
    }
    UpdateButtons();
    SendModuleNotice(QStringLiteral("2:") + RecLMB->Lib);
    FocusModule(RecLMB);
}

void TFormMainZephro::ListModuleSelectItem(TRecLMB *RecLMB)
{
    ShowDockFrame(RecLMB);
    ExitLeftPanel();
}

// Sets the toolbar from the frame's own state. A Sender that is null or not a frame gives an empty
// set, which disables all these buttons.
void TFormMainZephro::SetStateButton(TObject *Sender)
{
    auto *Frame = dynamic_cast<TZpFrame *>(Sender);
    const TSetOfExStateButton State = Frame ? Frame->StateButton() : TSetOfExStateButton();
    const std::pair<TZpImBtn *, TExStateButton> Buttons[] = {
        {ZpImBtnDBRefresh, esbRefresh}, {ZpImBtnDBNew, esbNew},       {ZpImBtnDBSave, esbSave},      {ZpImBtnDBFirst, esbFirst},   {ZpImBtnDBLast, esbLast},
        {ZpImBtnDBPrev, esbPrev},       {ZpImBtnDBNext, esbNext},     {ZpImBtnDBDelete, esbDelete},
        {ZpImBtnDBPrint, esbPrint},     {ZpImBtnDBFind, esbFind},     {ZpImBtnDBExport, esbExport},
        {ZpImBtnDBImport, esbImport}};
    for (const auto &[Button, Flag] : Buttons)
        if (Button)
            Button->SetEnabled(State.Contains(Flag));
    // Setup is offered only when the frame has a handler that supplies its configuration.
    ZpImBtnModSetUp->SetEnabled(Frame && bool(Frame->OnConfigTreeGet));
    // A module without translations says so while the interface speaks another language.
    const TRecLMB *Rec = Frame ? GetFrameRecByFrame(Frame) : nullptr;
    // The text "cs" is itself put through the translation: it comes back unchanged while the
    // interface speaks the source language. Dialogs have no record in ListModule, so the panel
    // stays hidden for them.
    if (ZpPanelNoLngSupport)
        ZpPanelNoLngSupport->SetVisible(Rec && !Rec->OptLang && TrA(QStringLiteral("cs")) != u"cs");
}

void TFormMainZephro::RecolorZephro()
{
    // Can be called before the panel or the data module exists, and then changes nothing.
    if (!PanelTest || !dmZephro)
        return;
    const QString Instance = dmZephro->InstanceDB;
    sZephroInstaceNazev = gSelectedDatabase.GetSelectedInstanceCaptionForPanelTest(Instance);
    PanelTest->SetCaption(QStringLiteral("<font size=\"5\">") + sZephroInstaceNazev);
    SetModuleColor(gSelectedDatabase.GetSelectedInstanceColorForZephro());
    cmdAppSetIcon(Instance);
    // The caption, color and icon are set for every instance; only the panel is hidden for "CDBX".
    PanelTest->SetVisible(Instance != QLatin1String("CDBX"));
}
