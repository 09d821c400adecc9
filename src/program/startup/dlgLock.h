#pragma once
// The lock screen: a small borderless window over a locked session. It shows who is logged in,
// takes the user's password and has the server test it; otherwise it only minimises the
// application or quits it. The main window makes it inside its lock panel, shows it (not modal)
// and polls Modal every 100 ms: 0 still locked, 1 unlocked by password, 3 quit, 6 unlock through
// a reconnection (the connection was lost or renewed while locked). After its reconnection for 6
// the main window calls ConfirmAfterReconnect: the lock is left only when the server accepts the
// password then (see IZephroHost).
#include "package/visual/ZpForm.h"

#include <QString>

#include <cstdint>

class TTimer;
class TZpBevel;
class TZpButtonEdit;
class TZpImage;
class TZpImBtn;
class TZpKeyboardLayoutIndicator;
class TZpLabel;
class TZpPanel;

// Refused password tests after which the lock screen ends the session (the program closes).
inline constexpr int cLockMaxFailedTests = 5;

class TDialogLock : public TZpForm
{
    ZP_CLASSNAME(TDialogLock)
public:
    explicit TDialogLock(TComponent *AOwner);
    ~TDialogLock() override;

    TZpPanel *ZpPanel = nullptr;
    TZpPanel *ZpPanelMain = nullptr;
    TZpBevel *ZpBevelTop = nullptr;
    TZpImage *ImageLogo = nullptr;
    TZpLabel *LabelTitle = nullptr;
    TZpLabel *LabelUser = nullptr;
    TZpLabel *ZpLabelTest = nullptr;
    TZpPanel *ZpPanelPSW = nullptr;
    TZpButtonEdit *EditPasword = nullptr;
    TZpImBtn *ButtonUnLock = nullptr;
    TZpKeyboardLayoutIndicator *ZpKeyboardLayoutIndicator1 = nullptr;
    TZpImBtn *ZpImBtnMinimalize = nullptr;
    TZpImBtn *ZpImBtnClose = nullptr;
    TZpPanel *ZpPanelError = nullptr;
    TZpPanel *ZpPanelUrl = nullptr;
    TTimer *TimerActivityMonitor = nullptr;

    // The caption is painted in the active look.
    bool activeWindow = false;
    // A drag of the window, and the offset of its corner from the cursor.
    bool move = false;
    std::int32_t movex = 0;
    std::int32_t movey = 0;
    // The last unlock went the reconnection way.
    bool bReconect = false;
    // Password tests the server refused so far; at cLockMaxFailedTests the session ends.
    int FailedTests = 0;
    // The link to open after unlocking; empty when none.
    QString UrlLink;

    // The current modal result: 0 while locked, then 1, 3 or 6.
    int Modal() const;
    // A link that arrived before or while locked: kept, and the link panel shown.
    void SetUrlLink(const QString &Link);
    // An error under the header: the English text when the active language is not Czech.
    void ShowError(const QString &errorCZ, const QString &errorEN);
    // Height: the header, and 35 px for each of the error and link panels that is shown.
    void SetSize();
    void TestActive();
    void DrawActive();

    // The typed password for the main window (results 1 and 6), emptied in the edit.
    QString TakePassword();
    // After the main window's reconnection for result 6: the server tests Password. True leaves
    // the lock; false shows the server's message and keeps the lock (result 0).
    bool ConfirmAfterReconnect(const QString &Password);
    // The session ends from outside (the system ends the program): as a confirmed quit, since no
    // one is there to answer for unsaved changes of a locked session.
    void EndSession();

    void FormShow(TObject *Sender);
    void ZpFormCloseQuery(TObject *Sender, bool &CanClose);
    void ButtonUnLockClick(TObject *Sender);
    void EditPaswordChange(TObject *Sender);
    void EditPaswordKeyPress(TObject *Sender, QChar &Key);
    void EditPaswordButtonClick(TObject *Sender);
    void ZpImBtnCloseClick(TObject *Sender);
    void ZpImBtnMinimalizeClick(TObject *Sender);
    void LabelTitleMouseDown(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void LabelTitleMouseMove(TObject *Sender, TShiftState Shift, int X, int Y);
    void LabelTitleMouseUp(TObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

protected:
    void Dispatch(TMessage &Message) override;

private:
    void Build();
    void FormCreate();
    // The server's test of the password; private to the dialog.
    bool TestPasswd(const QString &password);
};
