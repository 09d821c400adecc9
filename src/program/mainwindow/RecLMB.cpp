/*
 * Keeps the records of the open modules and the texts that pass between them and the main window.
 * CallFceCMD hands a frame's command to its main window with the record as sender, and the string
 * settings go through the record's own store. Texts are copied first with ModuleTextCopy.
 */
#include "program/mainwindow/RecLMB.h"

#include "program/language/Lng.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/mainwindow/RecTMI.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uZephro.h"

TListLMB ListLMB;

TRecLMB::TRecLMB() : MID(MIDCounter++), Ini(std::make_unique<TIni>()), Lng(std::make_unique<TLng>()) {}

TRecLMB::~TRecLMB()
{
    // Members are destroyed only after this body, so the sub-frames' list has to be emptied by
    // hand before the frame is deleted.
    RecordOK = 0;
    // The sub-frames first: their frames lie inside this one's.
    ListLMB.clear();
    if (Frame)
        Frame->SetVisible(false);
    delete Frame;
    Frame = nullptr;
    delete Dialog;
    Dialog = nullptr;
}

QString ModuleTextCopy(const QString &Text)
{
    // Building from pointer and length copies the characters; a plain QString copy would share the
    // module's data. A null text stays null.
    return Text.isNull() ? QString() : QString(Text.constData(), Text.size());
}

void TRecLMB::CallFceCMD(TCSCMD Fce, const QString &Params, TObject *ObjParam)
{
    if (!Frame)
        return;
    // The commands keep their parameters in many places (logs, status, hints, the records).
    if (auto *Main = dynamic_cast<TFormMainZephro *>(Frame->FormMain()))
        Main->CallFceCMDMain(this, Fce, ModuleTextCopy(Params), ObjParam);
}

QString TRecLMB::LoadStrSetting(const QString &Key)
{
    QString Value = Ini->Read(ModuleTextCopy(Key), QString());
    Value.replace(QChar(1), QChar(10));
    Value.replace(QChar(2), QChar(13));
    return Value;
}

void TRecLMB::SaveStrSetting(const QString &Key, const QString &Value)
{
    // A text "a", CR, LF, "b" is stored as "a", #2, #1, "b".
    QString Stored = ModuleTextCopy(Value);
    Stored.replace(QChar(10), QChar(1));
    Stored.replace(QChar(13), QChar(2));
    Ini->Write(ModuleTextCopy(Key), Stored);
}

bool RecTMIValid(const TRecTMI *Rec, const QString &Where)
{
    if (Rec && Rec->RecordOK == cRecordOK)
        return true;
    try {
        throw ERecTMIException(QStringLiteral("Zephro PRecTMI is not ok in ") + Where);
    } catch (const ERecTMIException &E) {
        if (IZephroHost *Host = ZephroHost())
            Host->AddErrorLog(E.Message);
    }
    return false;
}
