// The start gallery (<build>/mainwindow_start.png) at 96 and 144 DPI, against zephro-server with
// the demo menu and modules: the login splash; the window after the start with its menu bar, a
// two-column sub-menu open, the tree menu docked at the left and the welcome page exLogin; and
// the search panel with two groups of results.
#include "GalleryLogs.h"
#include "MainWindowTestSupport.h"
#include "program/startup/GalleryTestSupport.h"

#include "fixtures/EventPump.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/SqliteTestDb.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "package/controls/ZpEdit.h"
#include "package/lists/ZpSearchPanel.h"
#include "package/messaging/RudeIONativeClientWire.h"
#include "package/visual/ZpPanel.h"
#include "program/mainwindow/FormMainZephro.h"
#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/ZephroMain.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace MainStartGalleryHelpers {

// A group of twenty reports with a separator after the seventeenth, the bar's last: its sub-menu
// has two columns and opens over the module, beside the docked tree.
const char *const cReports[] = {"Studijní plány", "Předměty",   "Rozvrh",         "Zkouškové termíny", "Zápis předmětů",
                                "Hodnocení",      "Stipendia",  "Poplatky",       "Ubytování",         "Absolventi",
                                "Přijímací řízení", "Uchazeči", "Obory",          "Fakulty",           "Katedry",
                                "Učebny",         "Vyučující",  "Statistiky",     "Exporty",           "Archiv"};
// The icons pair with cReports by index, and SetUp walks both arrays with a fixed count of twenty,
// so a change to one needs the same change in the other and in the loop.
const int cReportIcons[] = {24, 132, 45, 4, 21, 96, 17, 95, 57, 50, 12, 559, 147, 99, 20, 15, 102, 16, 181, 8};

// The fixture extends the demo database with a long menu group and the demo modules, then logs in.
// Splash, MenuOpen and Searching each build a window of their own and return one picture, so no
// picture depends on the state another left behind.
class MainStartGallery : public TSessionServerFixture
{
protected:
    MainStartGallery() { Demo = true; }
    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        const QString Db = Server->DatabasePath();
        QString Sql = QStringLiteral("INSERT INTO tree_menu (id_treemenuitem, id_parent, module_name, module_name_en, "
                                     "module_hint, icon_index, text, poradi) VALUES (4, 0, 'Přehledy', 'Reports', '', "
                                     "-1, '', 99);");
        // The ids also serve as the order numbers. The seventeenth report gets 417, the separator
        // takes 418, and the remaining three follow as 419 to 421.
        int Id = 401;
        for (int i = 0; i < 20; ++i) {
            // arg replaces every occurrence of the lowest marker, so one id fills both the id and
            // the order, and one name fills both languages. The inserted names must not contain a
            // percent sign with a digit, or a later arg would replace it.
            Sql += QStringLiteral("INSERT INTO tree_menu (id_treemenuitem, id_parent, module_name, module_name_en, "
                                  "module_hint, icon_index, text, poradi) VALUES (%1, 4, '%2', '%2', '', %3, "
                                  "'cmdAppRefresh', %1);")
                       .arg(Id++)
                       .arg(QString::fromUtf8(cReports[i]))
                       .arg(cReportIcons[i]);
            if (i == 16)
                Sql += QStringLiteral("INSERT INTO tree_menu (id_treemenuitem, id_parent, module_name, module_name_en, "
                                      "poradi) VALUES (%1, 4, '-', '-', %1);")
                           .arg(Id++);
        }
        // The rows are collected and run as one batch, before the login, so the client finds the
        // menu and the modules complete.
        ASSERT_EQ(ExecSql(Db, Sql), QString());
        ASSERT_EQ(AddDemoModules(*Server), QString());
        Deployment.PortDevelopment = Server->Port();
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(Work.isValid());
        // The library directory is a global. It is moved into the temporary directory for the
        // test, and the old path is kept for TearDown.
        OldLib = DiskDirLib;
        DiskDirLib = Work.filePath(QStringLiteral("Lib"));
        ASSERT_TRUE(QDir().mkpath(DiskDirLib));
        QFile::setPermissions(DiskDirLib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(LogInToServer(Dm, *Server, Server->Port())) << Server->Log().toStdString();
    }
    void TearDown() override
    {
        // These globals outlive the fixture and would carry this window's state into a later test.
        ActiveLMB = nullptr;
        ListLMB.clear();
        DiskDirLib = OldLib;
        gSelectedDatabase.Deployment = nullptr;
    }

    QImage Splash()
    {
        // Declared before the window and therefore destroyed after it, so it covers the window's
        // whole life.
        TGalleryLogs Logs;
        auto W = std::make_unique<TFormMainZephro>();
        W->GOCreate();
        W->ShowLoginSplash();
        return FramedShot(W.get());
    }

    // The window after the start: the menu built, exLogin open, the tree docked at the left.
    std::unique_ptr<TFormMainZephro> Started()
    {
        auto W = std::make_unique<TFormMainZephro>();
        W->GOCreate();
        W->loginAplikace = false;
        // The sizes go through GetDPIpix so that the pictures at both resolutions show the same
        // layout.
        W->SetClientWidth(W->GetDPIpix(900));
        W->SetClientHeight(W->GetDPIpix(560));
        // EXPECT is used because the function returns a value, and a fatal ASSERT works only in a
        // void function. A failure is recorded and the picture is still taken.
        EXPECT_TRUE(W->ReCreateMenu());
        EXPECT_TRUE(W->cmdModGoto(QStringLiteral("exLogin"), nullptr)) << Responder.Boxes.size();
        W->PanelLeft->SetWidth(W->GetDPIpix(220));
        W->PanelLeft->SetAlign(alLeft);
        W->PanelLeft->SetVisible(true);
        W->ShowSearchEdit();
        W->ApplicatinTitle();
        W->Show();
        // Pending events are handled before the return, so the caller photographs a window that is
        // laid out and painted.
        Application->ProcessMessages();
        return W;
    }

    QImage MenuOpen()
    {
        TGalleryLogs Logs;
        auto W = Started();
        // The window is photographed first. The sub-menu is never really opened: it is rendered on
        // its own and painted into the picture where it would appear.
        QImage Shot = FramedShot(W.get());
        // The group's sub-menu as it opens below its item of the bar.
        QMenuBar *Bar = W->MenuBar();
        EXPECT_NE(Bar, nullptr);
        if (!Bar)
            return Shot;
        for (QAction *A : Bar->actions()) {
            // The text of an action may hold ampersands that mark shortcuts, so they are removed
            // from the returned copy before the comparison.
            if (A->text().remove(u'&') != QStringLiteral("Přehledy") || !A->menu())
                continue;
            QMenu *Sub = A->menu();
            // A menu that was never shown has no proper size yet, so it gets its preferred one
            // before it is rendered.
            Sub->resize(Sub->sizeHint());
            const QImage Menu = Sub->grab().toImage();
            // The action's rectangle is relative to the bar, so its lower left corner is converted
            // to the window's coordinates.
            const QPoint At = Bar->mapTo(W.get(), Bar->actionGeometry(A).bottomLeft());
            QPainter P(&Shot);
            P.drawImage(At, Menu);
            P.setPen(QColor(0xB0, 0xB0, 0xB0));
            // With a pen one pixel wide, drawRect paints one pixel beyond the given width and
            // height. For a menu 200 pixels wide the rectangle is 199, which keeps the border on
            // the menu's own edge.
            P.drawRect(QRect(At, Menu.size()).adjusted(0, 0, -1, -1));
        }
        // The modules leave the list before the window is destroyed at the return.
        W->ListModule.clear();
        return Shot;
    }

    QImage Searching()
    {
        TGalleryLogs Logs;
        auto W = Started();
        W->Show();
        Application->ProcessMessages();
        W->ZpEditNewSearch->SetText(QStringLiteral("nov"));
        // The search is started directly, so the picture does not depend on when typing would have
        // triggered it.
        W->DoSearch();
        EXPECT_TRUE(W->ZpSearchPanel->Visible());
        QImage Shot = FramedShot(W.get());
        W->ListModule.clear();
        return Shot;
    }

    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TdmZephro Dm{nullptr};
    QTemporaryDir Work;
    QString OldLib;
};

TEST_F(MainStartGallery, SplashMenuWithColumnsTreeWelcomeAndSearch)
{
    WriteGalleryAt96And144(
        [&](int DPI) {
            // The elements of a braced list are evaluated from left to right, so each window is
            // gone before the next one is created.
            return GallerySection(DPI, [&] { return std::vector<QImage>{Splash(), MenuOpen(), Searching()}; });
        },
        QStringLiteral("mainwindow_start.png"));
    // The message is built only when the check fails, so front is never called on an empty list.
    EXPECT_TRUE(Responder.Boxes.empty()) << Responder.Boxes.front().Text.toStdString();
}

} // namespace MainStartGalleryHelpers
