// The gallery of the demo's language items and module information at 96 and 144 DPI
// (<build>/mainwindow_language.png), against zephro-server with the demo data and modules: the
// window in Czech with the "Zephro" menu open on its "Čeština" and "English" items, the same after
// "English" was chosen (menus, toolbar and the open demo form in English), and the module
// information dialog of the demo form.
#include "DemoModulesFixture.h"
#include "GalleryLogs.h"
#include "MainMenuGallery.h"
#include "program/startup/GalleryTestSupport.h"

#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/uZephro.h"
#include "platform/Menus.h"

#include <gtest/gtest.h>

namespace MainLanguageGalleryHelpers {

class MainLanguageGallery : public TDemoModulesFixture
{
protected:
    void TearDown() override
    {
        LngZephroCode = QStringLiteral("cs");
        TDemoModulesFixture::TearDown();
    }

    static bool Choose(TFormMainZephro &W, const char *Command)
    {
        for (auto &R : W.MenuRecords)
            if (R->Text == QLatin1String(Command) && R->MI) {
                R->MI->Click();
                Application->ProcessMessages();
                return true;
            }
        return false;
    }

    std::vector<QImage> Shots()
    {
        TGalleryLogs Logs;
        auto W = WindowWithModules({"exDemoGrid", "exDemoForm"}, 820, 520);
        std::vector<QImage> Out;
        EXPECT_EQ(W->ListModule.size(), 2u);
        if (W->ListModule.size() != 2) {
            CloseWindow(W);
            return Out;
        }
        W->ShowDockFrame(W->ListModule[1]);
        Application->ProcessMessages();
        Out.push_back(MainMenuGallery::WithSubMenuOpen(*W, 0));

        EXPECT_TRUE(Choose(*W, "cmdAppSetLng en")) << "the menu offers English";
        EXPECT_EQ(LngZephroCode, QStringLiteral("en"));
        W->ShowDockFrame(W->ListModule[1]);
        Application->ProcessMessages();
        Out.push_back(MainMenuGallery::WithSubMenuOpen(*W, 0));
        EXPECT_TRUE(Choose(*W, "cmdAppSetLng cs")) << "and Czech again";
        EXPECT_EQ(LngZephroCode, QStringLiteral("cs"));

        QImage Info;
        TModalForms Modal([&](TCustomForm *Form) {
            Info = FramedShot(Form);
            Form->SetModalResult(mrOk);
        });
        W->cmdModInfo(QString(), W->ListModule[1]);
        EXPECT_FALSE(Info.isNull()) << "the information dialog was shown: " << Boxes().toStdString();
        if (!Info.isNull())
            Out.push_back(Info);
        CloseWindow(W);
        return Out;
    }
};

TEST_F(MainLanguageGallery, TheLanguageItemsAndTheModuleInformation)
{
    WriteGalleryAt96And144([&](int DPI) { return GallerySection(DPI, [&] { return Shots(); }); },
                           QStringLiteral("mainwindow_language.png"));
    EXPECT_TRUE(Responder.Boxes.empty()) << Boxes().toStdString();
}

} // namespace MainLanguageGalleryHelpers
