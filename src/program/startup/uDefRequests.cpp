// The requests of the shell's utility unit to the main window: busy cursor, ticks, translation,
// deferred host commands and language scans, and the log time stamp.
#include "program/startup/uDef.h"

#include "program/startup/ZephroHost.h"

#include "package/visual/ZpForm.h"
#include "package/visual/ZpFrame.h"
#include "platform/SafeFormat.h"

#include <memory>

TBusy::TBusy()
{
    DoStartWorking(crHourGlass);
}

TBusy::~TBusy()
{
    DoStopWorking();
}

void DoStartWorking(int Cursor)
{
    if (const HWND Main = ZephroMainForm())
        // The cursor is a 16-bit signed value: -11 travels as all ones but the low bits.
        SendMessage(Main, WM_DOSTARTWORKING, WPARAM(LPARAM(std::int16_t(Cursor))), 0);
}

void DoStopWorking()
{
    if (const HWND Main = ZephroMainForm())
        SendMessage(Main, WM_DOSTOPWORKING, 0, 0);
}

void DoStartTick(const QString &Text, bool Recursive)
{
    if (const HWND Main = ZephroMainForm())
        // utf16() is zero-terminated and lives until the send returns.
        SendMessage(Main, WM_DOSTARTTICK, Recursive ? 1 : 0, LPARAM(Text.utf16()));
}

void DoStopTick()
{
    if (const HWND Main = ZephroMainForm())
        SendMessage(Main, WM_DOSTOPTICK, 0, 0);
}

QString Tr(const QString &Text, TTranslateModul Modul, const QString &Name)
{
    const HWND Main = ZephroMainForm();
    if (!Main)
        return Text;
    // A record of its own for every request: a translation asked for while another one is being
    // answered (the main window may pump messages) cannot overwrite that one's text.
    TRecTrConst Rec;
    Rec.Text = Text;
    Rec.Modul = Modul;
    Rec.Nazev = Name;
    ZpSendObjectMessage(Main, WM_ZP_TRANSLATE_TEXT, &Rec);
    return Rec.Text;
}

QString ServerText(const QString &Text)
{
    QString T = Text.toHtmlEscaped();
    T.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    T.replace(u'\n', QStringLiteral("<br>"));
    return T;
}

QString TrA(const QString &Text, const QString &Name)
{
    return Tr(Text, trmZephro, Name);
}

QString TrA(const QString &Text, const QStringList &Args, const QString &Name)
{
    // The translation comes from the server: only the safe formatter fills it in.
    return SafeFormatExact(Tr(Text, trmZephro, Name), Args);
}

QString TrG(const QString &Text, const QStringList &Args, const QString &Name)
{
    return SafeFormatExact(Tr(Text, trmGlobal, Name), Args);
}

void FceCMDPost(const QString &Command)
{
    const HWND Main = ZephroMainForm();
    if (!Main)
        return;
    SendMessage(Main, WM_CMDAPPEnqueueCommand, 0, LPARAM(Command.utf16()));
    PostMessage(Main, WM_CMDAPPQueueActive, 0, 0);
}

void LngScanHlavniFormFrame(TWinControl *Control)
{
    if (!dynamic_cast<TZpFrame *>(Control) && !dynamic_cast<TZpForm *>(Control))
        return;
    if (const HWND Main = ZephroMainForm())
        ZpSendObjectMessage(Main, WM_ZP_TRANSLATE_OBJECT, Control);
}

void LngScanZpFrame(const TZpFrameClass &FrameClass)
{
    if (!FrameClass)
        return;
    // The frame goes before its form, also when the event raises.
    std::unique_ptr<TZpForm> Form(NewForm<TZpForm>(nullptr));
    std::unique_ptr<TZpFrame> Frame(FrameClass.Create(Form.get()));
    Frame->SetParent(Form.get());
    Frame->AfterConstruction();
    if (Frame->OnLngScan)
        Frame->OnLngScan(Frame.get());
}

void LngScanZpForm(const TZpFormClass &FormClass)
{
    if (!FormClass)
        return;
    std::unique_ptr<TZpForm> Form(FormClass.Create(nullptr));
    Form->AfterConstruction();
    if (Form->OnLngScan)
        Form->OnLngScan(Form.get());
}

QString GetStrNow()
{
    return FormatDateTime(sTimeLogFormat, Now());
}
