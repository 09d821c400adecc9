#pragma once
// The main window's tests against zephro-server with the demo data: the session's deployment and
// switches, the user logged in on the main wire, and a private "Lib" and "Update" (owner-only, as
// the program makes them) that the fetched modules go into; the program's folders and globals are
// put back afterwards. A fixture that adds its own module archives leaves out the demo modules.
#include "MainWindowTestSupport.h"

#include "fixtures/MsgBoxResponder.h"
#include "program/startup/LoginTestSupport.h"
#include "program/startup/SessionServerFixture.h"

#include "program/startup/DmZephro.h"
#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroEnvironment.h"
#include "program/startup/uDef.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class TDemoModulesFixture : public TSessionServerFixture
{
protected:
    explicit TDemoModulesFixture(bool AddTheDemoModules = true) : FAddDemoModules(AddTheDemoModules) { Demo = true; }

    void SetUp() override
    {
        TSessionServerFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (FAddDemoModules) {
            ASSERT_EQ(AddDemoModules(*Server), QString());
        }
        gSelectedDatabase.Deployment = &Deployment;
        GetParamsZephro({QStringLiteral("/tv")});
        ASSERT_TRUE(Work.isValid());
        OldLib = DiskDirLib;
        OldUpdate = DiskDirUpdate;
        DiskDirLib = Work.filePath(QStringLiteral("Lib"));
        DiskDirUpdate = Work.filePath(QStringLiteral("Update"));
        ASSERT_TRUE(QDir().mkpath(DiskDirLib) && QDir().mkpath(DiskDirUpdate));
        QFile::setPermissions(DiskDirLib, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(LogInToServer(Dm, *Server, LoginPort())) << Server->Log().toStdString();
    }
    void TearDown() override
    {
        ActiveLMB = nullptr;
        ListLMB.clear();
        ParamsUpdate.clear();
        DiskDirLib = OldLib;
        DiskDirUpdate = OldUpdate;
        gSelectedDatabase.Deployment = nullptr;
    }

    // The port the main wire logs in through: the server's own, unless a test puts a relay between.
    virtual quint16 LoginPort() { return Server->Port(); }

    // A menu record of the library, as the module menu makes it; the window keeps it.
    static TRecTMI *MenuRecord(TFormMainZephro &W, const QString &Lib, int UniLoad = 3, const QString &Text = {})
    {
        auto Rec = std::make_unique<TRecTMI>();
        Rec->ID_Library = 7;
        Rec->Uni_Load = UniLoad;
        Rec->FileName = Lib;
        Rec->WinFileName = Lib + QStringLiteral(".so");
        Rec->Ver = QStringLiteral("2025.1.3.0");
        Rec->Caption = Lib;
        Rec->CaptionEn = Lib;
        Rec->Text = Text;
        W.MenuRecords.push_back(std::move(Rec));
        return W.MenuRecords.back().get();
    }

    // The texts of the message boxes shown so far.
    QString Boxes() const
    {
        QStringList T;
        for (const auto &B : Responder.Boxes)
            T << B.Text;
        return T.join(QStringLiteral(" | "));
    }

    // A shown main window of Width96 x Height96 client pixels (at 96 DPI) with the modules of the
    // menu's file names opened from the module menu as a user opens them (fetched, checked, loaded).
    std::unique_ptr<TFormMainZephro> WindowWithModules(std::initializer_list<const char *> Libs, int Width96,
                                                       int Height96)
    {
        auto W = std::make_unique<TFormMainZephro>();
        W->GOCreate();
        W->loginAplikace = false;
        W->SetClientWidth(W->GetDPIpix(Width96));
        W->SetClientHeight(W->GetDPIpix(Height96));
        EXPECT_TRUE(W->ReCreateMenu());
        for (const char *Lib : Libs)
            EXPECT_TRUE(W->cmdModGoto(QString::fromLatin1(Lib), nullptr)) << Lib << ": " << Boxes().toStdString();
        W->ApplicatinTitle();
        W->Show();
        Application->ProcessMessages();
        return W;
    }
    static void CloseWindow(std::unique_ptr<TFormMainZephro> &W)
    {
        W->ListModule.clear();
        W->OpenedMod.clear();
        ActiveLMB = nullptr;
        ListLMB.clear();
        W.reset();
    }

    TLoginGuard Guard;
    TMsgBoxResponder Responder;
    TdmZephro Dm{nullptr};
    QTemporaryDir Work;
    QString OldLib, OldUpdate;

private:
    bool FAddDemoModules;
};
