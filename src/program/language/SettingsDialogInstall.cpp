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
        // A stored size below the smallest one the dialog takes cannot come from resizing it (a
        // damaged setting): the dialog keeps its design size then.
        if (Request.Width >= Dialog->Constraints()->MinWidth())
            Dialog->SetWidth(Request.Width);
        if (Request.Height >= Dialog->Constraints()->MinHeight())
            Dialog->SetHeight(Request.Height);
        Dialog->ShowModal();
        Request.Width = Dialog->Width();
        Request.Height = Dialog->Height();
        Dialog->BeforeDestruction();
    };
}
