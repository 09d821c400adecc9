// The window's keyboard shortcuts: one action per key, offered first to the active module's frame,
// then re-typed into the focused control when a modifier is held, and finally turned into the
// shell's command for that key; and the smallest supported window size.
#include "program/mainwindow/FormMainZephro.h"

#include "package/visual/ZpFrame.h"
#include "platform/ActnList.h"
#include "platform/Application.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/KeySynthesis.h"

#include <utility>

WORD GlobalW = 0;
TShiftState GlobalS;

void TFormMainZephro::BuildShortcuts()
{
    ActionList = new TActionList(this, this);
    auto Add = [this](const QString &Name, int Tag, TShortCut Key, void (TFormMainZephro::*Handler)(TObject *)) {
        auto *A = new TAction(this);
        A->SetName(Name);
        A->SetTag(Tag);
        A->SetShortCut(Key);
        A->OnExecute = [this, Handler](TObject *Sender) { (this->*Handler)(Sender); };
        A->SetActionList(ActionList);
    };
    // The thirty numbered actions: their keys come with the window's creation.
    for (int Tag = 1; Tag <= 30; ++Tag)
        Add(QStringLiteral("Action%1").arg(Tag), Tag, scNone, &TFormMainZephro::ActionCtrlAExecute);
    const TShiftState Ctrl{ssCtrl};
    for (int i = 0; i < 12; ++i) {
        Add(QStringLiteral("ActionF%1").arg(i + 1), 0, ShortCut(WORD(VK_F1 + i), TShiftState()),
            &TFormMainZephro::ActionCtrlAExecute);
        // Ctrl+F8 and Ctrl+F9 are numbered actions; a key held by two actions would run neither.
        if (VK_F1 + i != VK_F8 && VK_F1 + i != VK_F9)
            Add(QStringLiteral("ActionCtrlF%1").arg(i + 1), 0, ShortCut(WORD(VK_F1 + i), Ctrl),
                &TFormMainZephro::ActionCtrlAExecute);
    }
    for (char C = 'A'; C <= 'Z'; ++C)
        Add(QStringLiteral("ActionCtrl") + QChar(C), 0, ShortCut(WORD(C), Ctrl), &TFormMainZephro::ActionCtrlAExecute);
    Add(QStringLiteral("ActionDebug"), 0, ShortCut(VK_F12, TShiftState{ssCtrl, ssShift}),
        &TFormMainZephro::ActionDebugExecute);
    Add(QStringLiteral("ActionMinSize"), 0, ShortCut(VK_F10, TShiftState{ssCtrl, ssShift}),
        &TFormMainZephro::ActionMinSizeExecute);
}

void TFormMainZephro::ActionDebugExecute(TObject *)
{
    cmdAppDebug(QString(), nullptr);
}

void TFormMainZephro::ActionCtrlAExecute(TObject *Sender)
{
    auto *A = dynamic_cast<TAction *>(Sender);
    if (!A)
        return;
    const TShortCut Key = A->ShortCut();
    ShortCutToKey(Key, GlobalW, GlobalS);
    const WORD W = GlobalW;
    TZpFrame *Frame = GetActiveFrame(nullptr);
    if (Frame) {
        bool Used = false;
        Frame->DoShortCut(Key, W, GlobalS, Used);
        if (Used)
            return;
    }
    const bool Modifiers = GlobalS.Contains(ssCtrl) || GlobalS.Contains(ssAlt) || GlobalS.Contains(ssShift);
    if (Modifiers) {
        // The focused control still gets the combination (a grid's Ctrl+C, an edit's Ctrl+A).
        cmdAppSendKey(QString(), nullptr);
        if (GlobalS != TShiftState{ssCtrl})
            return;
        if (W == 'L') {
            cmdAppLock(QString(), nullptr);
            return;
        }
        if (W == VK_F1) {
            cmdAppHelp(QString(), nullptr);
            return;
        }
        if (!Frame)
            return;
        switch (W) {
        case VK_SPACE: cmdAppFocusFastStart(QString(), nullptr); break;
        case VK_DELETE: cmdDBNext(QString(), nullptr); break;
        case 'D': cmdDBDelete(QString(), nullptr); break;
        case 'E': cmdAppExport(QString(), nullptr); break;
        case 'F': cmdAppFind(QString(), nullptr); break;
        case 'I': cmdAppImport(QString(), nullptr); break;
        case 'N': cmdDBNew(QString(), nullptr); break;
        case 'P': cmdAppPrint(QString(), nullptr); break;
        case 'R': cmdDBRefresh(QString(), nullptr); break;
        case 'S': cmdDBSave(QString(), nullptr); break;
        case 'K': cmdAppClearCache(QString(), nullptr); break;
        case 'T': cmdAppSetup(QString(), nullptr); break;
        case VK_F4: CallFceCMDMain(nullptr, cs_cmdModClose, QString(), nullptr); break;
        case VK_F8: cmdModPrev(QString(), nullptr); break;
        case VK_F9: cmdModNext(QString(), nullptr); break;
        default:
            if (W >= '1' && W <= '9')
                cmdModNum(QString(QChar(W)), nullptr);
            break;
        }
        return;
    }
    if (W == VK_F1) {
        cmdModHelp(QString(), nullptr);
        return;
    }
    if (W == VK_F11) {
        cmdAppFullScreen(QString(), nullptr);
        return;
    }
    if (!Frame)
        return;
    switch (W) {
    case VK_F2: cmdDBSave(QString(), nullptr); break;
    case VK_F3: cmdAppFind(QString(), nullptr); break;
    case VK_F5: cmdDBRefresh(QString(), nullptr); break;
    case VK_F7: cmdDBFirst(QString(), nullptr); break;
    case VK_F8: cmdDBPrev(QString(), nullptr); break;
    case VK_F9: cmdDBNext(QString(), nullptr); break;
    case VK_F10: cmdDBLast(QString(), nullptr); break;
    default: break;
    }
}

void TFormMainZephro::cmdAppSendKey(const QString &, TRecLMB *)
{
    if (!ActionList)
        return;
    // While the list is suspended the typed key passes its actions and reaches the control.
    // Back to the state before: the lock keeps the list suspended.
    struct TResume
    {
        TActionList *List;
        TActionListState State;
        ~TResume() { List->SetState(State); }
    } Resume{ActionList, ActionList->State()};
    ActionList->SetState(asSuspended);
    // The key goes with the shortcut's own modifier keys: one the user has let go of before the
    // shortcut ran would otherwise turn Ctrl+T into a plain "t" typed into the control.
    const std::pair<TShiftStateItem, BYTE> Modifiers[] = {{ssShift, VK_SHIFT}, {ssCtrl, VK_CONTROL}, {ssAlt, VK_MENU}};
    for (const auto &[State, Vk] : Modifiers)
        if (GlobalS.Contains(State))
            keybd_event(Vk, 0, 0, 0);
    const BYTE Key = BYTE(GlobalW & 0xFF);
    keybd_event(Key, 0, 0, 0);
    keybd_event(Key, 0, KEYEVENTF_KEYUP, 0);
    for (const auto &[State, Vk] : Modifiers)
        if (GlobalS.Contains(State))
            keybd_event(Vk, 0, KEYEVENTF_KEYUP, 0);
    if (SendKeyProcessMessages)
        SendKeyProcessMessages();
    else
        Application->ProcessMessages();
}

void TFormMainZephro::ActionMinSizeExecute(TObject *)
{
    if (BorderStyle() == bsSingle) {
        SetBorderStyle(bsSizeable);
        return;
    }
    SetWindowState(wsNormal);
    SetBorderStyle(bsSingle);
    const int PPI = Screen ? Screen->PixelsPerInch() : 96;
    SetWidth(1300 * PPI / 96);
    SetHeight(660 * PPI / 96);
}
