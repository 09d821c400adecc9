#pragma once
// What the study views' demo modules share to reach the server: named result sets opened on the
// main window's wire, named commands with their affected rows, the message boxes that tell the
// user what went wrong, and the lines they write to the program's debug log.
#include "modules/ModuleSupport.h"

#include "package/controls/ZpLabel.h"
#include "package/dataset/ZpDatasetParams.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "package/visual/ZpCaption.h"
#include "package/visual/ZpFrame.h"
#include "package/visual/ZpMsgDlg.h"
#include "package/visual/ZpPanel.h"
#include "platform/Application.h"
#include "platform/Messages.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cmath>
#include <functional>

namespace ZpDemo {

// The main window binds the carriers of a new query to its main wire when told of them.
constexpr UINT cWmDmCreate = 0x802E;

inline void BindToMainWire(TObject *Query)
{
    if (HWND Main = Application->MainFormHandle())
        ::SendMessage(Main, cWmDmCreate, WPARAM(Query), 0);
}

inline void ControlParams(TZpParams *P, const QString &Name, int Action)
{
    P->Clear();
    P->CreateParam(ftWideString, QStringLiteral("QUERY_NAME"), ptInput)->SetAsString(Name);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_ACTION"), ptInput)->SetAsInteger(Action);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_RESULT"), ptInputOutput)->SetAsInteger(0);
    P->CreateParam(ftWideString, QStringLiteral("QUERY_ERROR"), ptInputOutput)->SetAsString(QString());
}

// The server's answer to a request: empty when it succeeded, else the cause for the user.
inline QString ServerError(TZpParams *P)
{
    const int Result = P->ParamByName(QStringLiteral("QUERY_RESULT"))->AsInteger();
    if (Result == 0)
        return QString();
    const QString Text = P->ParamByName(QStringLiteral("QUERY_ERROR"))->AsString();
    return Text.isEmpty() ? QStringLiteral("Server odmítl požadavek (kód %1).").arg(Result) : Text;
}

// Opens the named result set (action View) on the main wire; false with the cause in Error.
inline bool OpenNamed(TRudeIOServerMethodDataSet *Set, const QString &Name, QString &Error)
{
    BindToMainWire(Set);
    Set->Close();
    ControlParams(Set->Params(), Name, 64);
    if (!Set->RudeClientWire()) {
        Error = QStringLiteral("Modul není spojen se serverem.");
        return false;
    }
    try {
        Set->Open();
    } catch (const Exception &E) {
        Error = E.Message;
        return false;
    }
    Error = ServerError(Set->Params());
    return Error.isEmpty() && Set->Active();
}

// Runs the named command (action Modify) whose own parameters Fill adds; the rows it changed, or
// -1 with the cause in Error.
template <class TFill> int ExecNamed(TRudeIOExecServerMethod *Exec, const QString &Name, TFill Fill, QString &Error)
{
    BindToMainWire(Exec);
    TZpParams *P = Exec->Params();
    ControlParams(P, Name, 32);
    P->CreateParam(ftInteger, QStringLiteral("QUERY_AFFECTED_ROWS"), ptInputOutput)->SetAsInteger(-1);
    Fill(P);
    try {
        Exec->Execute();
    } catch (const Exception &E) {
        Error = E.Message;
        return -1;
    }
    Error = ServerError(P);
    return Error.isEmpty() ? P->ParamByName(QStringLiteral("QUERY_AFFECTED_ROWS"))->AsInteger() : -1;
}

inline void Say(const QString &Caption, const QString &Text, TMsgDlgType Type)
{
    TZpMsgDlg Box;
    Box.SetMsgText(Text);
    Box.SetMsgCaption(Caption);
    Box.SetMsgType(Type);
    Box.SetMsgButtons(TMsgDlgButtons{mbOK});
    // Enter and Esc close it: the box's own default and cancel button is "Ano", not shown here.
    Box.SetMsgDefBut(mbOK);
    Box.SetMsgEscBut(mbOK);
    Box.Execute();
}

// A line of the program's debug log (written to its log file with "/n:g"), after the module's
// name (the host renames the frames it hosts).
inline void Log(TZpFrame *Frame, const char *Module, const QString &Line)
{
    Frame->FceCMD(cs_cmdAppDebugAddToLog, QString::fromLatin1(Module) + QStringLiteral(": ") + Line);
}

// Lines written once the running paint is over (the log's window may repaint), unless the frame
// has gone by then.
inline void LogLater(TZpFrame *Frame, const char *Module, const QStringList &Lines)
{
    if (Lines.isEmpty())
        return;
    QPointer<TZpFrame> Self(Frame);
    QTimer::singleShot(0, Frame, [Self, Module, Lines] {
        if (Self)
            for (const QString &L : Lines)
                Log(Self, Module, L);
    });
}

// A view that tells its frame after every paint: what it laid out for the paint is known then.
template <class TView> class TPaintReportingView : public TView
{
public:
    using TView::TView;
    std::function<void()> OnPainted;

protected:
    void Paint() override
    {
        TView::Paint();
        if (OnPainted)
            OnPainted();
    }
};

// The band over the module's view: how to work with it, in the band's label (HTML).
inline TZpPanel *HelpBand(TZpFrame *Frame, const QString &Help, int HelpLeft96)
{
    auto *Top = new TZpPanel(Frame);
    Top->SetParent(Frame);
    Top->SetAlign(alTop);
    Top->SetHeight(Frame->GetDPIpix(30));
    Top->SetBevelOuter(bvNone);
    auto *Label = new TZpLabel(Frame);
    Label->SetParent(Top);
    Label->CaptionInfo()->SetHTMLEnabled(true);
    Label->CaptionInfo()->SetAlignmentVert(taCenterVert);
    Label->SetBounds(Frame->GetDPIpix(HelpLeft96), 0, Frame->GetDPIpix(900), Frame->GetDPIpix(30));
    Label->SetCaption(Help);
    return Top;
}

// The frame of a study view's demo module: named Module, refreshed from the toolbar, with the result
// set it reads with and the command it writes with (both go on the main wire when used).
class TDemoFrame : public TZpFrame
{
public:
    TDemoFrame(TComponent *AOwner, const char *Module)
        : TZpFrame(AOwner), Data(new TRudeIOServerMethodDataSet(this)), Exec(new TRudeIOExecServerMethod(this))
    {
        SetName(QString::fromLatin1(Module));
        SetStateButton(TSetOfExStateButton{esbRefresh});
    }
    ~TDemoFrame() override
    {
        LeaveWire(Data);
        LeaveWire(Exec);
    }

protected:
    TRudeIOServerMethodDataSet *Data;
    TRudeIOExecServerMethod *Exec;
};

// A time of day as "hh:mm", to the nearest minute.
inline QString HhMm(TDateTime Time)
{
    const long Minutes = std::lround(double(Time) * 24 * 60);
    return QString::asprintf("%02ld:%02ld", Minutes / 60, Minutes % 60);
}

} // namespace ZpDemo
