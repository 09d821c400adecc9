// The active module's properties as the rest of the main window reads and sets them: its library,
// name, captions, descriptions and version, and the menu record of a module. A module is the one
// of GetActiveFrameRec: the sender, else the innermost modal dialog's, else the selected tab's.
#include "program/mainwindow/FormMainZephro.h"

#include "package/tabs/ZpTaskBar.h"
#include "package/visual/ZpFrame.h"
#include "platform/SysUtils.h"

namespace {

QString WithoutExtension(const QString &FileName)
{
    return ChangeFileExt(FileName, QString());
}

// The tab's hint: the description, and the caption below it when the two differ.
QString TabHint(const TRecLMB &Rec)
{
    QString Hint = Rec.Description;
    if (Rec.Description != Rec.Caption)
        Hint += QStringLiteral("\r\n") + Rec.Caption;
    return Hint;
}

} // namespace

QString TFormMainZephro::GetActiveFrameLibName(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? WithoutExtension(Rec->Lib) : QString();
}

QString TFormMainZephro::GetActiveFrameName(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? WithoutExtension(Rec->Name) : QString();
}

QString TFormMainZephro::GetActiveFrameCaption(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? Rec->Caption : QString();
}

QString TFormMainZephro::GetActiveFrameCaptionIni(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? Rec->CaptionIni : QString();
}

QString TFormMainZephro::GetActiveFrameDesc(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? Rec->Description : QString();
}

QString TFormMainZephro::GetActiveFrameDescIni(TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    return Rec ? Rec->DescriptionIni : QString();
}

QString TFormMainZephro::GetActiveFrameVer(TRecLMB *DestMod)
{
    TZpFrame *Frame = GetActiveFrame(DestMod);
    return Frame ? Frame->Ver() : QString();
}

TRecTMI *TFormMainZephro::GetMenuFrameRec(const QString &ModName)
{
    for (const std::unique_ptr<TRecTMI> &Rec : MenuRecords)
        if (Rec && Rec->RecordOK == cRecordOK && WithoutExtension(Rec->WinFileName) == ModName)
            return Rec.get();
    return nullptr;
}

void TFormMainZephro::SetActiveFrameCaption(const QString &Value, TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    if (!Rec)
        return;
    Rec->Caption = Value;
    if (Rec->Tabc) {
        Rec->Tabc->SetCaption(Value);
        Rec->Tabc->SetHint(TabHint(*Rec));
        CoolTabsDoc->Invalidate();
    }
    if (Rec->Frame)
        Rec->Frame->SetCaption(Value);
    UpdateButtons();
}

void TFormMainZephro::SetActiveFrameDescription(const QString &Value, TRecLMB *DestMod)
{
    TRecLMB *Rec = GetActiveFrameRec(DestMod);
    if (!Rec)
        return;
    Rec->Description = Value;
    if (Rec->Tabc)
        Rec->Tabc->SetHint(TabHint(*Rec));
    if (Rec->Frame)
        Rec->Frame->SetDescription(Value);
    UpdateButtons();
}

void TFormMainZephro::SetActiveFrameCaptionIni(const QString &Value, TRecLMB *DestMod)
{
    if (TRecLMB *Rec = GetActiveFrameRec(DestMod))
        Rec->CaptionIni = Value;
}

void TFormMainZephro::SetActiveFrameDescriptionIni(const QString &Value, TRecLMB *DestMod)
{
    if (TRecLMB *Rec = GetActiveFrameRec(DestMod))
        Rec->DescriptionIni = Value;
}
