#pragma once
// A main window with demo modules hosted as the loader hosts them (the libraries straight from the
// build: galleries show the hosting, not the checks): the list, then the form in front, unless
// the caller hosts its own.
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/uZephro.h"

#include "package/visual/ZpPanel.h"

#include "platform/DynLib.h"

#include <memory>
#include <vector>

using TCreateFrame = void (*)(TWinControl *, TZpFrame **);

struct TDemoWindow
{
    explicit TDemoWindow(bool Demo = true)
    {
        W = std::make_unique<TFormMainZephro>();
        W->SetClientWidth(W->GetDPIpix(820));
        W->SetClientHeight(W->GetDPIpix(520));
        if (!Demo)
            return;
        Host(QStringLiteral("exDemoGrid"), QStringLiteral("Seznam osob"), 169);
        Host(QStringLiteral("exDemoForm"), QStringLiteral("Nová osoba"), 147);
    }
    ~TDemoWindow()
    {
        W->ListModule.clear();
        W->OpenedMod.clear();
        ActiveLMB = nullptr;
        ListLMB.clear();
        W.reset();
        Libs.clear();
    }
    TRecLMB *Host(const QString &Lib, const QString &Caption, int Icon)
    {
        Libs.emplace_back(QStringLiteral(ZP_MODULES_DIR "/") + Lib + QStringLiteral(".so"));
        auto Create = Libs.back().RequireProcAs<TCreateFrame>("CreateFrame");
        TZpFrame *Frame = nullptr;
        Create(W->PanelDock, &Frame);
        TRecTMI Rec;
        Rec.WinFileName = Lib + QStringLiteral(".so");
        Rec.Caption = Caption;
        Rec.Description = Caption;
        Rec.Icon_Index = Icon;
        Rec.DLLVer = QStringLiteral("2025.1.3.0");
        TRecLMB *R = W->CreateNewDockFrame(Frame->Name(), Frame, &Rec, true);
        W->ShowDockFrame(R);
        return R;
    }
    std::vector<TDynLib> Libs;
    std::unique_ptr<TFormMainZephro> W;
};
