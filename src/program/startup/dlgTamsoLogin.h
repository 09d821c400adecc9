#pragma once
// The reconnect dialog: after the main connection was lost, or the server asked for a new one, it
// searches the servers of the chosen database instance again, picks the best one and logs in on a
// fresh main wire without asking the user, with the user name of the last login and the password
// hash the server gave after it. It keeps a readable log of what it does. Its outcome (MResult,
// also the modal result): 1 the connection is back and verified, 3 the user chose to quit, 7 the
// reconnect failed while the buttons were hidden (a locked session, so nobody can retry).
#include "program/startup/CertificateErrors.h"
#include "package/visual/ZpForm.h"

#include <QString>

#include <cstdint>

class TTimer;
class TZpImage;
class TZpImBtn;
class TZpLabel;
class TZpMemo;
class TZpPanel;
class TZpProgressBar;

class TDialogTamsoLogin : public TZpForm
{
    ZP_CLASSNAME(TDialogTamsoLogin)
public:
    explicit TDialogTamsoLogin(TComponent *AOwner);
    ~TDialogTamsoLogin() override;

    // Seconds the login has waited, and whether it waited LoginTimeOutSec seconds.
    std::uint16_t LoginTime = 0;
    bool LoginTimeout = false;
    // The window is being dragged, and the offset of its corner from the mouse.
    bool move = false;
    std::int32_t movex = 0;
    std::int32_t movey = 0;
    // True until the first activation.
    bool FirstActivate = true;
    // True while the dialog works; the animation timer ends the dialog once it is False.
    bool WaitAtMessage = true;
    TModalResult MResult = mrNone;
    // The pool's server summaries of every search of this dialog, one after another.
    QString FTamsoServerInfo;

    TZpPanel *ZpPanelTop = nullptr;
    TZpLabel *LabelTop = nullptr;
    TZpImage *ZpImageTop = nullptr;
    TZpMemo *ZpMemoLog = nullptr;
    TZpPanel *ZpPanelButtons = nullptr;
    TZpImBtn *ZpImBtnObnovitPripojeni = nullptr;
    TZpImBtn *ZpImBtnUkoncitZephro = nullptr;
    TZpProgressBar *ProgressBar = nullptr;
    TTimer *TimerMissTamso = nullptr;
    TTimer *TimerLoginOut = nullptr;
    TTimer *TimerAnim = nullptr;

    // The first activation starts the first search.
    void ZpFormActivate(TObject *Sender);
    // One search; when a server is found, DoConnect.
    void Start();
    // The login on a fresh main wire.
    void DoConnect();
    void CreateClientWireMsg();
    void DestroyClientWireMsg();
    void ClientWireMsg0CodedMessage(TObject *Sender, std::int32_t MsgID, const QString &Msg);
    void DoError(TObject *Sender, const QString &ErrorMsg, std::int32_t &ErrorCode);
    // A refused certificate in the log (a line in each language) and in the error log.
    void LogCertificate(const TCertificateRefusal &Refusal);
    void PingProgress(int MaxCount, int AktCount);
    void ZpImBtnUkoncitZephroClick(TObject *Sender);
    void ZpFormCloseQuery(TObject *Sender, bool &CanClose);
    void TimerMissTamsoTimer(TObject *Sender);
    void TimerLoginOutTimer(TObject *Sender);
    void TimerAnimTimer(TObject *Sender);
    void LabelTopMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LabelTopMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void LabelTopMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // A line at the end of the log.
    void Log(const QString &Line);

protected:
    void Dispatch(TMessage &Message) override;

private:
    void Build();
};
