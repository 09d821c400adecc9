// End to end: a module library loaded at run time makes a TZpFrame descendant in a host's form;
// the host wires it like the main window, runs the frame contract and gets typed commands,
// settings and toolbar buttons back. The library shares the package's classes with the host.
#include "FrameTestSupport.h"

#include "package/dataset/ZpDataset.h"
#include "platform/DynLib.h"

#include <gtest/gtest.h>

using namespace FrameTest;

namespace {

using TGetVer = void (*)(QString *);
using TCreateFrame = void (*)(TWinControl *, TZpFrame **);

TEST(ZpModuleLibraryTest, HostDrivesAFrameFromALoadedLibrary)
{
    BaseTest::FreshCore();
    FormTest::MainFormScope Scope;
    Scope.Main->Table.insert(QStringLiteral("Testovací modul"), QStringLiteral("Test module"));
    TDynLib Lib(QStringLiteral(ZP_TEST_MODULE));
    QString Ver;
    Lib.RequireProcAs<TGetVer>("GetVer")(&Ver);
    EXPECT_EQ(Ver, QStringLiteral("29.1.0.7"));

    std::unique_ptr<TZpForm> Host(NewForm<TZpForm>(nullptr));
    Host->SetBounds(0, 0, 600, 400);
    TZpFrame *Frame = nullptr;
    Lib.RequireProcAs<TCreateFrame>("CreateFrame")(Host.get(), &Frame);
    ASSERT_NE(Frame, nullptr);
    EXPECT_EQ(Frame->Parent(), Host.get());
    EXPECT_EQ(Frame->ParentZpForm(), Host.get());
    EXPECT_EQ(Frame->ZephroStyle(), Scope.Main->Scheme) << "the frame took the main form's scheme";

    TTestHost Wires;
    Wires.Settings[QStringLiteral("Counter")] = QStringLiteral("41");
    Wires.Wire(Frame);
    Frame->AfterCreate();
    EXPECT_EQ(Scope.Main->Translated.back(), Frame);

    // Buttons: the library's dataset stands on the first of three rows.
    EXPECT_EQ(StateButtonWord(Frame->StateButton()), 0x19A3);
    const int Updates = Wires.ButtonUpdates;
    Frame->DBLast();
    EXPECT_EQ(StateButtonWord(Frame->StateButton()), 0x1953);
    EXPECT_GT(Wires.ButtonUpdates, Updates);

    // Commands: typed code, text and object.
    Frame->DBRefresh();
    ASSERT_FALSE(Wires.Commands.empty());
    EXPECT_EQ(Wires.Commands.back().Fce, cs_cmdModSetDescription);
    EXPECT_EQ(Wires.Commands.back().Params, QStringLiteral("Testovací modul: obnoveno 42"));
    Frame->DBPrint();
    EXPECT_EQ(Wires.Commands.back().Fce, cs_cmdAppPrint);
    EXPECT_NE(dynamic_cast<TZpDataSet *>(Wires.Commands.back().Obj), nullptr)
        << "the library's dataset arrives as a package object";
    Frame->SendMessage(7, QStringLiteral("ahoj"));
    EXPECT_EQ(Wires.Commands.back().Fce, cs_cmdAppDebugAddToLog);
    EXPECT_EQ(Wires.Commands.back().Params, QStringLiteral("7:ahoj"));
    EXPECT_EQ(Frame->Tr(QStringLiteral("Testovací modul")), QStringLiteral("Test module"));

    // Close: settings saved back through the host.
    bool CanClose = true;
    Frame->CanClose(CanClose);
    EXPECT_TRUE(CanClose);
    EXPECT_EQ(Wires.Settings.value(QStringLiteral("Counter")), QStringLiteral("42"));
    delete Frame;
    Host.reset();
}

} // namespace
