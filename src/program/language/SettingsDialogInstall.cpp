#include "program/language/SettingsDialogInstall.h"

#include "program/language/dlgNewSetUp.h"
#include "program/mainwindow/FormMainZephro.h"

#include <memory>

void InstallSettingsDialog(TFormMainZephro &Main)
{
    Main.RunSetupDialog = [&Main](TFormMainZephro::TSetupRequest &Request) {
        std::unique_ptr<TDialogNewSetUp> Dialog(new TDialogNewSetUp(nullptr, Main));
        Dialog->AfterConstruction();
        Dialog->SetPage = Request.Page;
        Dialog->SetModul = Request.Modul;
        Dialog->Ini();
        if (Request.Width > 0)
            Dialog->SetWidth(Request.Width);
        if (Request.Height > 0)
            Dialog->SetHeight(Request.Height);
        Dialog->ShowModal();
        Request.Width = Dialog->Width();
        Request.Height = Dialog->Height();
        Dialog->BeforeDestruction();
    };
}
