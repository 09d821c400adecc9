#include "program/startup/ZephroSplash.h"

#include "program/startup/DmZephro.h"
#include "program/startup/OAuthClient.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/dm.h"
#include "program/startup/uTamso.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpLabel.h"
#include "package/messaging/RudeIOClientWire.h"
#include "package/messaging/RudeIOServerMethodDataSet.h"
#include "platform/Application.h"
#include "platform/StringList.h"

#include <cstdio>

TZephroSplash::TZephroSplash(TComponent *AOwner) : TZpForm(AOwner)
{
    SetName(QStringLiteral("FormMainZephro"));
    SetTranslateModul(trmZephro);
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    SetColor(TColor(0xFAFAFA));
    SetCaption(QStringLiteral("Zephro"));
    FOAuthClient = new TOAuthClient(this);
    LabelInfo = new TZpLabel(this);
    LabelInfo->SetName(QStringLiteral("LabelInfo"));
    LabelInfo->SetParent(this);
    LabelInfo->SetHTMLEnabled(true);
    LabelInfo->SetAutoSize(false);
    LabelInfo->SetAlign(alClient);
    LabelInfo->SetAlignmentHorz(afCenter);
    LabelInfo->SetAlignmentVert(taCenterVert);
    LabelInfo->SetText(QStringLiteral("<font size=7><b>Zephro</b></font><br>") + ZephroVer);

    FPreviousHost = ZephroHost();
    FPreviousMainForm = Application->MainFormHandle();
    GuiApplication()->SetMainForm(this);
    SetZephroHost(this);
}

TZephroSplash::~TZephroSplash()
{
    FAlive = false;
    if (ZephroHost() == this)
        SetZephroHost(FPreviousHost);
    if (GuiApplication()->MainForm() == this) {
        GuiApplication()->SetMainForm(nullptr);
        Application->SetMainFormHandle(FPreviousMainForm);
    }
}

HWND TZephroSplash::MainFormHandle() const
{
    return const_cast<TZephroSplash *>(this)->Handle();
}

void TZephroSplash::AddErrorLog(const QString &Text)
{
    if (ListErrorLog)
        ListErrorLog->Add(Text);
    // Without the main window's panel and server report, the error log's reader is the person
    // at the terminal.
    QString Line = QStringLiteral("zephro: error: ") + Text;
    Line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ');
    Output << Line;
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TZephroSplash::AddDebugLog(const QString &Text)
{
    if (ListDebugLog)
        ListDebugLog->Add(Text);
}

void TZephroSplash::GOCreate()
{
    StartZephroError = false;
}

void TZephroSplash::ShowLoginSplash()
{
    SetCaption(QStringLiteral("Zephro - Login"));
    SetClientWidth(GetDPIpix(550));
    SetClientHeight(GetDPIpix(200));
    SetEnabled(false);
    Show();
    Repaint();
}

void TZephroSplash::GOShow()
{
    // The start-up's questions to the server (its answers come with the main window).
    if (dmZephro && dmZephro->ClientWire()->Active()) {
        dmZephro->ClientWire()->SendCodedMessage(1025, QByteArray());
        dmZephro->ClientWire()->SendCodedMessage(1027, QByteArray());
    }
}

void TZephroSplash::ShowMainWindow()
{
    SetEnabled(true);
    Show();
}

void TZephroSplash::SetAutomaticLogon()
{
    FastQueryExec(QStringLiteral("Zephro_AutomatickePrihlaseni"), qaModify,
                  {Variant("AUTO"), Variant(1), Variant("XXXUID"), Variant(0)}, QString(), true, false);
}

void TZephroSplash::Start2()
{
    const QString Login = dmZephro ? QString::fromLatin1(dmZephro->ClientWire()->UserName()) : QString();
    const QString Line = QStringLiteral("zephro: logged in as %1 on %2:%3").arg(Login, SelectedTamsoAddress).arg(SelectedTamsoPort);
    Output << Line;
    std::fprintf(stderr, "%s\n", Line.toLocal8Bit().constData());
    std::fflush(stderr);
}

void TZephroSplash::FreeMainWindow()
{
    FAlive = false;
    Hide();
}

void TZephroSplash::GetHash(const QByteArray &Password)
{
    if (dmZephro && dmZephro->ClientWire()->Active())
        dmZephro->ClientWire()->SendCodedMessage(1030, Password);
}

void TZephroSplash::Dispatch(TMessage &Message)
{
    if (Message.Msg == WM_DMCREATE) {
        if (auto *Module = reinterpret_cast<TdmZpFrame *>(Message.WParam); Module && dmZephro) {
            Module->smExec->SetRudeClientWire(dmZephro->ClientWire());
            Module->smResultSet->SetClientWire(dmZephro->ClientWire());
        }
        return;
    }
    TZpForm::Dispatch(Message);
}
