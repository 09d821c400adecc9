#include "program/mainwindow/RecLMB.h"

#include "program/language/Lng.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/uZephro.h"

TRecLMB::TRecLMB() : MID(MIDCounter++) {}

TRecLMB::~TRecLMB()
{
    RecordOK = 0;
    delete Frame;
    delete Dialog;
}

void TRecLMB::CallFceCMD(TCSCMD Fce, const QString &Params, TObject *ObjParam)
{
    if (!Frame)
        return;
    if (auto *Main = dynamic_cast<TFormMainZephro *>(Frame->FormMain()))
        Main->CallFceCMDMain(this, Fce, Params, ObjParam);
}
