// The host commands that work with other modules: switch to or open a module, open one as a
// modal dialog or inside a control of the calling frame, send an open module a message, ask
// which modules are open, and close a module with all the modules it opened; and the hand-over
// of a link from another instance and the unloading of a library by index.
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/dlgLock.h"

#include "program/startup/DmZephro.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/ShellMessages.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uDef.h"

#include "package/messaging/RudeIONativeClientWire.h"
#include "package/richtext/uHTML.h"
#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpPanel.h"
#include "platform/Forms.h"

#include <QApplication>

#include <algorithm>
#include <functional>

namespace {

// Menu and module records keep the library's file name, while the commands name a module without
// its extension, so both sides of a comparison go through here. The last dot decides: "a.b.so"
// gives "a.b", and a name whose sole dot comes first, such as ".so", stays whole.
QString NoExt(const QString &FileName)
{
    const int Dot = FileName.lastIndexOf(u'.');
    return Dot > 0 ? FileName.left(Dot) : FileName;
}

// Every record of the tree.
void EachRecord(TListLMB &L, const std::function<void(TRecLMB *)> &Do)
{
    // Goes depth first, a record before its sub-frames. Do must not add or remove records, as the
    // loops hold iterators into the lists being walked.
    for (auto &R : L) {
        Do(R.get());
        EachRecord(R->ListLMB, Do);
    }
}

// Takes only the pointer out of the list and frees nothing; a record that is not in the list
// changes nothing.
void Erase(std::vector<TRecLMB *> &List, TRecLMB *R)
{
    List.erase(std::remove(List.begin(), List.end(), R), List.end());
}

} // namespace

// Looks for an open module of the named library and brings it forward; when there is none,
// cmdModLoad opens it with the same Params. Sub-frames are passed over, as they have no tab of
// their own to switch to.
bool TFormMainZephro::cmdModGoto(const QString &Params, TRecLMB *DestMod)
{
    const std::int32_t FromMID = DestMod ? DestMod->MID : 0;
    QString Name, Rest;
    GetFirstStr(Params, Name, Rest);
    for (const TDLLEntry &E : DLLNameList) {
        if (NoExt(E.Name) != Name)
            continue;
        for (TRecLMB *R : ListModule) {
            if (R->exType == extFrame || NoExt(R->Lib) != Name)
                continue;
            // Without parameters in the command the frame keeps those it has.
            if (!Rest.isEmpty() && R->Frame) {
                R->Frame->Params()->Clear();
                QString Left = Rest, P;
                // The rest is written back into the string being read, so each pass cuts one
                // parameter off the front until only blanks are left.
                while (!Left.trimmed().isEmpty()) {
                    GetFirstParam(Left, P, Left);
                    R->Frame->Params()->Add(P);
                }
            }
            // Selecting already sends mtShow through ShowDockFrame; the frame gets it once more
            // below, after mtDBChParams has brought the new parameters.
            ListModuleSelectItem(R);
            R->StartFromMID = FromMID;
            if (R->Frame) {
                R->Frame->SendMessage(mtDBChParams, Rest);
                R->Frame->SendMessage(mtShow, QString());
            }
            return true;
        }
    }
    return cmdModLoad(Params, DestMod);
}

// Opens a module through its menu record. A record whose RecordOK is not cRecordOK is passed over,
// so a module the user may not start ends in the same message as an unknown one.
bool TFormMainZephro::cmdModLoad(const QString &Params, TRecLMB *)
{
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("ModLoad: ") + Text2HTML(Params, false)),
                        nullptr);
    QString Name, Rest;
    GetFirstStr(Params, Name, Rest);
    const bool NewMod = Rest.contains(QStringLiteral("OpenNewMod:1"));
    for (auto &Owned : MenuRecords) {
        TRecTMI *Rec = Owned.get();
        if (Rec->RecordOK != cRecordOK || NoExt(Rec->WinFileName) != Name)
            continue;
        // The menu record is shared and CreateNewDockFrame reads the frame's parameters from its
        // Text. The command's parameters are therefore only lent to it: the old text comes back
        // after success, failure and an exception alike, or the next opening from the menu would
        // start with them.
        const QString Kept = Rec->Text;
        if (!Rest.isEmpty())
            Rec->Text = Rest;
        bool Ok = false;
        try {
            Ok = RecDecodeDLL(Rec, NewMod, false, nullptr);
        } catch (...) {
            Rec->Text = Kept;
            throw;
        }
        Rec->Text = Kept;
        return Ok;
    }
    MsgError(TrA(QStringLiteral("Nemáte oprávnění na spuštění tohoto modulu!")));
    return false;
}

// Reads the options, settles which record is meant, and leaves the closing to CloseRecLMB. False
// means that no record was found, the module refused, or closing it failed.
bool TFormMainZephro::cmdModClose(const QString &Params, TRecLMB *DestMod)
{
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("FCEcmd: CMDMODCLOSE ")) + Text2HTML(Params, false),
                        nullptr);
    bool MayAsk = true;
    // CloseIndex tells how the module is found: -1 means the active one, -2 the frame in Target,
    // and another value is a MID. "CloseModIndex:7" leaves "7" after its 14 characters and so
    // closes the module with MID 7; text that is no number falls back to -1.
    std::int32_t CloseIndex = -1;
    // This is a member and outlives the command, so it is reset before the options are read. A
    // value of -1 is replaced below by the module's opener, if it has one.
    GotoModIndex = -2;
    TZpFrame *Target = nullptr;
    auto Number = [](const QString &Text, std::int32_t Default) {
        bool Ok = false;
        const int N = Text.toInt(&Ok);
        return Ok ? N : Default;
    };
    TZpFrame *DestFrame = DestMod ? DestMod->Frame : nullptr;
    // No control gives null, but a control that is not a frame throws. The calls stand outside the
    // try block below, so that exception leaves cmdModClose.
    auto FrameOf = [](TWinControl *C) -> TZpFrame * {
        if (!C)
            return nullptr;
        auto *F = dynamic_cast<TZpFrame *>(C);
        if (!F)
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        return F;
    };
    QString Rest = Params, Token;
    while (!Rest.trimmed().isEmpty()) {
        GetFirstParam(Rest, Token, Rest);
        if (Token.startsWith(QLatin1String("CallCanClose")))
            MayAsk = StrToBoolean(Token.mid(13, 1));
        else if (Token.startsWith(QLatin1String("GoToModIndex")))
            GotoModIndex = Number(Token.mid(13), -2);
        else if (Token.startsWith(QLatin1String("CloseModIndex")))
            CloseIndex = Number(Token.mid(14), -1);
        else if (Token.contains(QLatin1String("CloseFrameName:"))) {
            // The control is sought inside the asking module's frame. CloseIndex becomes -2 even
            // when nothing is found, so that a wrong name closes nothing instead of falling back
            // to the active module.
            Target = DestFrame ? FrameOf(GetControlByName(DestFrame, Token.mid(15))) : nullptr;
            CloseIndex = -2;
        } else if (Token.contains(QLatin1String("CloseFrameHandle:"))) {
            Target = DestFrame ? FrameOf(GetControlByHandle(DestFrame, Token.mid(17))) : nullptr;
            CloseIndex = -2;
        }
    }
    // Without a module named, the command closes the one it is meant for: the asking module, the
    // module of the innermost dialog, or the module of the selected tab (Ctrl+F4, the main menu's
    // "Zavřít modul", the tab menu's "Zavřít").
    TRecLMB *R = CloseIndex == -1   ? GetActiveFrameRec(DestMod)
                 : CloseIndex == -2 ? (Target ? GetFrameRecByFrame(Target) : nullptr)
                                    : GetFrameRecByMID(CloseIndex);
    if (!R)
        return false;
    // Read before the close, which frees R.
    if (R->StartFromMID > 0 && GotoModIndex == -1)
        GotoModIndex = R->StartFromMID;
    bool Result = false;
    try {
        // An exception counts as a module that did not close, and the buttons are still brought up
        // to date afterwards.
        Result = R->ParentListLMB && CloseRecLMB(R, *R->ParentListLMB, MayAsk);
    } catch (const std::exception &) {
        Result = false;
    }
    UpdateButtons();
    GetZephroModVer(false);
    return Result;
}

// Closes a record's sub-frames first, then the record itself. L must be the list that owns R,
// because erasing R from it is what frees it. When one refuses, the closing stops there and
// returns false; sub-frames closed before that stay closed.
bool TFormMainZephro::CloseRecLMB(TRecLMB *R, TListLMB &L, bool MayAsk)
{
    // Runs backwards because each closed child erases itself from this list, which leaves the
    // lower indexes valid.
    for (int i = int(R->ListLMB.size()) - 1; i >= 0; --i) {
        bool Closed = false;
        try {
            Closed = CloseRecLMB(R->ListLMB[std::size_t(i)].get(), R->ListLMB, MayAsk);
        } catch (const std::exception &) {
            Closed = false;
        }
        if (!Closed)
            return false;
    }
    bool Can = true;
    // Only a module that has finished starting is asked. Otherwise its settings are saved without
    // a question, and an error there does not hold up the closing.
    if (MayAsk && R->StartOk && R->Frame) {
        R->Frame->Repaint();
        try {
            R->Frame->CanClose(Can);
        } catch (const std::exception &) {
            Can = false;
        }
    } else if (R->Frame) {
        try {
            R->Frame->SettingsSave();
        } catch (const std::exception &) {
        }
    }
    if (!Can)
        return false;
    // The notices go out while R and its frame still exist, since the receivers may look them up
    // by MID.
    if (R->exType == extFrame && R->ParentLMB && R->ParentLMB->Frame)
        R->ParentLMB->Frame->SendMessage(mtModClosed,
                                         QStringLiteral("LIB:") + R->Lib + QStringLiteral(" MID:") + QString::number(R->MID));
    if (R->Frame)
        R->Frame->SendMessage(mtModDeactivated, QString());
    if (!ClientIsDisconnect) {
        // Empty names are not written, so the values saved earlier stay. CreateNewDockFrame reads
        // these three keys back at the next opening.
        const std::pair<QString, QString> Print[] = {{QStringLiteral("PRINT_FILE_NAME"), R->LastPrintedFileName},
                                                     {QStringLiteral("PRINT_REPORT_NAME"), R->LastPrintedReportName},
                                                     {QStringLiteral("PRINT_FACULTY"), R->LastFaculty}};
        for (const auto &[Key, Value] : Print)
            if (!Value.isEmpty())
                R->Ini->Write(Key, Value);
        if (!ConnectionLost())
            R->Ini->IniSave();
        if (dmZephro && dmZephro->ClientWire()->Active())
            dmZephro->ClientWire()->SendCodedMessage(1018, (QStringLiteral("0:") + R->Lib).toUtf8());
    }
    // Copied because the library name is still needed after R has been freed.
    const QString Lib = R->Lib;
    cmdAppDebugAddToLog(QStringLiteral("#ZephroModClose ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("Zavření modulu: ") + Lib),
                        R);
    // Dialog records are never put into ListModule by CreateNewDockFrame. For them the work ends
    // here, and cmdModDlgModal removes the record itself.
    if (std::find(ListModule.begin(), ListModule.end(), R) == ListModule.end())
        return true;
    // From here on every list and pointer that refers to R is cleared before the erase below; one
    // left behind would point to freed memory.
    Erase(ListModule, R);
    Erase(OpenedMod, R);
    if (R->Frame)
        R->Frame->SetParent(nullptr);
    // Taken while R still exists; -1 stands for a record without a tab, such as a sub-frame.
    const int Tab = R->Tabc ? R->Tabc->Index() : -1;
    // Modules opened from this one have tabs of their own and stay open; they only lose their link
    // to it.
    for (TRecLMB *M : ListModule)
        if (M->ParentLMB == R)
            M->ParentLMB = nullptr;
    if (ActiveLMB == R)
        ActiveLMB = nullptr;
    if (R->Frame)
        R->Frame->SetVisible(false);
    for (auto It = L.begin(); It != L.end(); ++It)
        if (It->get() == R) {
            L.erase(It); // frees R, its frame, dialog and children
            break;
        }
    if (Tab >= 0) {
        // Must be read before the tab is deleted, as the selection moves with the deletion.
        const bool WasSelected = CoolTabsDoc->SelectedTabIndex() == Tab;
        CoolTabsDoc->Tabs()->Delete(Tab);
        CoolTabsDoc->Invalidate();
        // The tab strip chose the tab that follows; its module comes to the front.
        if (WasSelected)
            CoolTabsDocChangeTab(-1, CoolTabsDoc->SelectedTabIndex());
    }
    // The library goes with its last module.
    int Users = 0;
    // R has already left the tree, so it does not count itself. With two modules of one library
    // open, closing the first finds 1 user and keeps the library, and closing the second finds 0
    // and frees it.
    EachRecord(ListLMB, [&](TRecLMB *Other) { Users += Other->Lib == Lib ? 1 : 0; });
    if (Users == 0 && !Lib.isEmpty())
        FreeDLL(Lib);
    return true;
}

// The first word names a module by number (any but -1) or by library; the message (1000) goes
// to the first open module it names, shown first when Switch. LoadedOnly: a library name counts
// only for libraries in DLLNameList. False when none is named.
bool TFormMainZephro::DeliverModuleMessage(const QString &Params, bool LoadedOnly, bool Switch)
{
    QString Word, Text;
    GetFirstStr(Params, Word, Text);
    bool IsNumber = false;
    const int MID = Word.toInt(&IsNumber);
    for (TRecLMB *R : ListModule) {
        // A word that is a number is compared only with MIDs: "12 text" never reaches a library
        // called "12". "-1" is the exception and is taken as a library name.
        const bool Named = (IsNumber && MID != -1) ? R->MID == MID
                                                   : NoExt(R->Lib) == Word && (!LoadedOnly || FindDLL(R->Lib));
        if (!Named)
            continue;
        if (Switch)
            ListModuleSelectItem(R);
        // A module without a frame still ends the search and counts as found, though nothing is
        // sent to it.
        if (R->Frame)
            R->Frame->SendMessage(mtDBUser, Text);
        return true;
    }
    return false;
}

// Tries the open modules first. When none is named, the module is opened from its menu record and
// the text reaches it as start parameters, not as an mtDBUser message.
bool TFormMainZephro::cmdModSendMessage(const QString &Params, TRecLMB *DestMod)
{
    if (DeliverModuleMessage(Params, true, true))
        return true;
    QString Word, Text;
    GetFirstStr(Params, Word, Text);
    const std::int32_t FromMID = DestMod ? DestMod->MID : 0;
    for (auto &Owned : MenuRecords) {
        TRecTMI *Rec = Owned.get();
        if (Rec->RecordOK != cRecordOK || NoExt(Rec->WinFileName) != Word)
            continue;
        // Lent to the shared menu record and put back, as in cmdModLoad.
        const QString Kept = Rec->Text;
        if (!Text.isEmpty())
            Rec->Text = Text;
        // The module just opened is the active one by now, so its opener can be set through
        // GetActiveFrameRec.
        if (RecDecodeDLL(Rec, false, false, nullptr))
            if (TRecLMB *Now = GetActiveFrameRec(nullptr))
                Now->StartFromMID = FromMID;
        Rec->Text = Kept;
        return true;
    }
    return DeliverModuleMessage(Params, true, true);
}

// Opens nothing, and accepts a library that is not in DLLNameList. The result is dropped, so the
// sender does not learn whether a module was found.
void TFormMainZephro::cmdModSendMessageWithoutOpen(const QString &Params, TRecLMB *)
{
    (void)DeliverModuleMessage(Params, false, true);
}

// The receiving module gets the message where it is; the selected tab does not change.
void TFormMainZephro::cmdModSendMessageWithoutSwitch(const QString &Params, TRecLMB *)
{
    (void)DeliverModuleMessage(Params, false, false);
}

void TFormMainZephro::cmdModIsOpen(const QString &Params, TRecLMB *DestMod)
{
    // Params is compared as a whole, without splitting off a first word. Sub-frames count as open,
    // dialogs do not, as only the latter are kept out of ListModule.
    const bool Open = std::any_of(ListModule.begin(), ListModule.end(), [&](TRecLMB *R) { return NoExt(R->Lib) == Params; });
    cmdCustom(mtIsOpen, Open ? QStringLiteral("1") : QStringLiteral("0"), DestMod);
}

void TFormMainZephro::cmdModOpenList(const QString &, TRecLMB *DestMod)
{
    // Each name follows a space, so the answer reads " A B" and is empty when nothing is open. A
    // library open twice appears twice.
    QString List;
    for (TRecLMB *R : ListModule)
        List += u' ' + NoExt(R->Lib);
    cmdCustom(mtOpenList, List, DestMod);
}

// Opens a module as a dialog, waits until it is closed, and then takes its record, window and
// library down itself, since CloseRecLMB does not remove dialog records.
void TFormMainZephro::cmdModDlgModal(const QString &Params, TRecLMB *DestMod)
{
    QString Name, Rest;
    GetFirstStr(Params, Name, Rest);
    // Lets the dialog know which module asked for it; a call without an asking module adds
    // nothing.
    if (DestMod)
        Rest += QStringLiteral(" SenderMID:") + QString::number(DestMod->MID);
    for (auto &Owned : MenuRecords) {
        TRecTMI *Rec = Owned.get();
        if (!RecTMIValid(Rec, QStringLiteral("cmdModDlgModal")))
            continue;
        if (NoExt(Rec->WinFileName) != Name)
            continue;
        Rec->Text = Rest;
        if (!RecDecodeDLL(Rec, false, false, nullptr) || OpenedMod.empty() || OpenedMod.back()->exType != extDialog)
            continue;
        // CreateNewDockFrame appends each new record to OpenedMod, so the dialog just opened is
        // the last one there.
        TRecLMB *R = OpenedMod.back();
        TZpForm *Dialog = R->Dialog;
        if (!Dialog || !R->Frame)
            continue;
        Dialog->Hide();
        // Kept in this list only while the dialog runs, so that the innermost dialog is at its
        // end.
        DlgActiveFrameRec.push_back(R);
        // The settings are loaded before AfterCreate and the data before the dialog shows, so the
        // frame finds both ready.
        R->Ini->IniLoad();
        R->Frame->AfterCreate();
        R->Frame->DBRefresh();
        // Returns only when the dialog is closed; the frame still exists then and can save its
        // settings.
        Dialog->ShowModal();
        R->Frame->SettingsSave();
        R->Ini->IniSave();
        Erase(DlgActiveFrameRec, R);
        Erase(OpenedMod, R);
        // The frame lives on the dialog: both go with the record.
        R->Frame = nullptr;
        R->Dialog = nullptr;
        delete Dialog;
        const QString Lib = R->Lib;
        // A dialog's record is always in the top list, whichever module asked for it, because only
        // sub-frames go into a module's own list.
        for (auto It = ListLMB.begin(); It != ListLMB.end(); ++It)
            if (It->get() == R) {
                ListLMB.erase(It);
                break;
            }
        // CreateNewDockFrame had made the dialog the active record.
        if (ActiveLMB == R)
            ActiveLMB = nullptr;
        PanelDockFrameName->SetCaption(QString());
        PanelDockFrameName->SetHint(QString());
        // Comes after the window and its record are gone, as both belong to a module of this
        // library.
        FreeDLL(Rec->WinFileName);
        // Brings back the caption, buttons and focus of the module that was under the dialog.
        if (TRecLMB *Shown = ActiveModuleRec())
            ShowDockFrame(Shown);
        return;
    }
    MsgError(TrA(QStringLiteral("Nemáte oprávnění na spuštění tohoto modulu!")));
}

// Opens a module as a sub-frame inside a control of the asking module's frame. Params holds the
// module name, the control by name or handle, and then the parameters. A missing frame or control
// ends the command without a message.
void TFormMainZephro::cmdModDock(const QString &Params, TRecLMB *DestMod)
{
    if (!DestMod || !DestMod->Frame)
        return;
    QString Name, Dock, Rest, Tail;
    GetFirstStr(Params, Name, Tail);
    GetFirstStr(Tail, Dock, Rest);
    TWinControl *Control = nullptr;
    if (const int At = Dock.indexOf(QLatin1String("DockControlName:")); At >= 0)
        Control = GetControlByName(DestMod->Frame, Dock.mid(16));
    else if (Dock.contains(QLatin1String("DockControlHandle:")))
        Control = GetControlByHandle(DestMod->Frame, Dock.mid(18));
    if (!Control)
        return;
    Rest += QStringLiteral(" SenderMID:") + QString::number(DestMod->MID);
    for (auto &Owned : MenuRecords) {
        TRecTMI *Rec = Owned.get();
        if (!RecTMIValid(Rec, QStringLiteral("cmdModDock")))
            continue;
        if (NoExt(Rec->WinFileName) != Name)
            continue;
        Rec->Text = Rest;
        // The second argument asks for a new instance each time, so one module can be docked in
        // several places.
        if (RecDecodeDLL(Rec, true, false, Control) && !OpenedMod.empty() && OpenedMod.back()->exType == extFrame) {
            TRecLMB *R = OpenedMod.back();
            // Same order as for a dialog: settings, AfterCreate, data.
            R->Ini->IniLoad();
            R->Frame->AfterCreate();
            R->Frame->DBRefresh();
        }
        return;
    }
}

void TFormMainZephro::cmdModCreateRequest(const QString &, TRecLMB *DestMod)
{
    // Settled first, because the dialog opened below becomes the active record itself.
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    const QString Name = Rec ? NoExt(Rec->Lib) : QStringLiteral("Zephro");
    // Called before the dialog opens, so that the dialog is not yet on the screen.
    cmdAppSnapShotCreate(QString(), DestMod);
    cmdModDlgModal(QStringLiteral("exDlgRychlyPozadavek Od:Zephro Modul:") + Name + QStringLiteral(" LibName:") + Name,
                   DestMod);
}

void TFormMainZephro::cmdModRepaint(const QString &, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->Repaint();
}

void TFormMainZephro::cmdModRefresh(const QString &, TRecLMB *DestMod)
{
    if (TZpFrame *F = GetActiveFrame(DestMod))
        F->Refresh();
}

// A link takes one of three ways: while the program is locked it is kept for later, under a modal
// dialog it is refused with a message, and otherwise it is opened at once.
void TFormMainZephro::WMOPENZEPHROLINK(const QString &Link)
{
    cmdAppDebugAddToLog(QStringLiteral("#ZephroMSG ") + GetStrNow() + QStringLiteral(": ") +
                            htm_b(QStringLiteral("Příchozí zpráva: ") + Text2HTML(Link, false)),
                        nullptr);
    // Only one link is kept; a later one replaces it.
    if (Lock) {
        if (dlgLock)
            dlgLock->SetUrlLink(Link);
        else
            LockLink = Link;
        return;
    }
    if (!QApplication::activeModalWidget()) {
        // Text with "zephro:" anywhere in it, in upper or lower case, is an outside link. Other
        // text is read as a module command, a library name with parameters.
        if (Link.toLower().contains(QLatin1String("zephro:")))
            OpenOutsideLink(Link);
        else if (!cmdModGoto(Link, nullptr))
            Msg_LinkNenalezen(Link);
        return;
    }
    MsgError(TrA(QStringLiteral("Odkaz nelze zobrazit, protože je otevřeno dialogové okno.\r\nZavřete dialové okno a "
                                "klikněte znovu na odkaz.")));
}

void TFormMainZephro::WMDLLFREE(WPARAM Index)
{
    // Only a library that no open module uses may go.
    if (Index >= DLLNameList.size())
        return;
    const QString Lib = DLLNameList[Index].Name;
    bool Used = false;
    // Walks the whole tree, so sub-frames and dialogs keep their library as well as modules with
    // tabs.
    EachRecord(ListLMB, [&](TRecLMB *R) { Used = Used || R->Lib == Lib; });
    if (!Used)
        DLLNameList.erase(DLLNameList.begin() + std::ptrdiff_t(Index));
}
