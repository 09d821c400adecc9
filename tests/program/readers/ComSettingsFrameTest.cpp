// The readers' settings page over a real reader module: serial devices at the end of pty pairs,
// the contactless reader answering through the manual clock, a reader name no daemon knows, and
// the page's gallery (<build>/reader-settings.png at 96 and 144 DPI).
#include "SerialDevice.h"
#include "fixtures/PtyPair.h"
#include "platform/Registry.h"
#include "program/readers/DataModuleReaders.h"
#include "program/readers/fraComSettings.h"
#include "program/startup/GalleryTestSupport.h"
#include "program/startup/SettingsStore.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpSpinEdit.h"
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpForm.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Application.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QTemporaryDir>

#include <memory>

namespace {

using namespace readertest;

class TPageHost : public TReadersHost
{
public:
    void cmdAppCardRead(const QString &) override {}
    void cmdAppBarCodeRead(const QString &) override {}
    void ResetEventCountDown() override {}
    bool LockedAway() const override { return false; }
    void StopLogException() override {}
    void StartLogException() override {}
    TIni *PocitacIni() override { return &Ini; }
    void AddErrorLog(const QString &) override {}
    void ReaderHint(const QString &) override {}
    TIni Ini;
};

// The module as the main window holds it (DMRead), its ports named after two pty pairs, and the
// page refreshed over it.
class ComSettingsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegDir.isValid());
        SetRegistryDirectory(RegDir.path());
        ASSERT_TRUE(CardPty.Ok() && BarPty.Ok());
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(Reg.OpenKey(QStringLiteral("Software\\Zephro\\SerialPorts"), true));
        Reg.WriteString(QStringLiteral("COM3"), CardPty.SlavePath());
        Reg.WriteString(QStringLiteral("COM4"), BarPty.SlavePath());
        Reg.CloseKey();
        CommPortCard = QStringLiteral("3");
        CommPortBarCode = QStringLiteral("4");
        CommCardReaderType = crtOld;
        BeepCardReader = BeepBarCodeReader = false;
        UseCardReader = UseBarCodeReader = true;
        UsbSmartCardReaderName = QStringLiteral("Gone Reader 00 00");
        Module = std::make_unique<TDataModuleReaders>(nullptr, &Host);
        DMRead = Module.get();
        DMRead->InitComPort();
        Page = std::make_unique<TZpFrameComSettings>(nullptr);
        Page->DBRefresh();
    }
    void TearDown() override
    {
        Page.reset();
        Module.reset();
        DMRead = nullptr;
        NOREADERS = false;
        SetRegistryDirectory(QString());
    }
    QTemporaryDir RegDir;
    TPtyPair CardPty, BarPty;
    TPageHost Host;
    std::unique_ptr<TDataModuleReaders> Module;
    std::unique_ptr<TZpFrameComSettings> Page;
};

// The page's width in the program's set-up dialog (775 wide, less its tree of pages).
constexpr int cReaderSetUpPageWidth = 490;

const QString cOk = QStringLiteral("<font color=\"#008000\">v pořádku</font>");
const QString cNot = QStringLiteral("<font color=\"#ff0000\">nepřipojen</font>");
const QString cOff = QStringLiteral("<font color=\"#808080\">...</font>");

TEST_F(ComSettingsPage, ShowsTheSettingsAndTheStateOfEachReader)
{
    EXPECT_EQ(Page->ZpSpinEditPortCard->Text(), QStringLiteral("3"));
    EXPECT_EQ(Page->ZpSpinEditPortBarCode->Text(), QStringLiteral("4"));
    EXPECT_TRUE(Page->ZpCheckBoxCard->Checked());
    EXPECT_FALSE(Page->ZpCheckBoxCardBeep->Checked());
    EXPECT_EQ(Page->ZpLabelOK1->Text(), cOk);
    EXPECT_EQ(Page->ZpLabelOK2->Text(), cOk);
    // A reader chosen earlier and not there now: shown by name, and not connected.
    EXPECT_EQ(Page->ZpComboBoxUsbCardReader->Items()->Strings(0), QStringLiteral("vyberte čtečku karet"));
    EXPECT_EQ(Page->ZpComboBoxUsbCardReader->Text(), QStringLiteral("Gone Reader 00 00"));
    EXPECT_EQ(Page->ZpLabelOK3->Text(), cNot);
    bool CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_TRUE(CanClose);
    // A change not saved keeps the page open until asked.
    Page->ZpCheckBoxBarCodeBeep->SetCheckedPlain(true);
    CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_FALSE(CanClose);
}

TEST_F(ComSettingsPage, SavingStoresRestartsAndFindsTheContactlessReader)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    Page->ZpCheckBoxCardBeep->SetCheckedPlain(true);
    Page->ZpSpinEditPortBarCode->SetTextValue(QStringLiteral("9"));
    {
        // The device on the card port answers the first command: the contactless reader.
        TDevice Device(CardPty, Clock, {Reply(Hex("0102"), Hex("00"))});
        Page->DBSave();
    }
    EXPECT_TRUE(BeepCardReader);
    EXPECT_EQ(CommPortBarCode, QStringLiteral("9"));
    EXPECT_EQ(CommCardReaderType, crtSL500A);
    EXPECT_TRUE(DMRead->TimerSL500A->Enabled());
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORTREADERTYPE"), 0), 2);
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORT2"), ""), QStringLiteral("9"));
    // The help item leaves the name chosen before.
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("USBCARDREADER"), ""), QStringLiteral("Gone Reader 00 00"));
    // COM9 names no device here.
    EXPECT_EQ(Page->ZpLabelOK2->Text(), cNot);
    bool CanClose = true;
    Page->CanClose(CanClose);
    EXPECT_TRUE(CanClose);
    {
        // Silence on the card port: the older reader.
        TDevice Device(CardPty, Clock, {QByteArray()});
        Page->DBSave();
    }
    EXPECT_EQ(CommCardReaderType, crtOld);
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORTREADERTYPE"), 0), 1);
    EXPECT_EQ(DMRead->SL500A->VaComm(), nullptr);
}

TEST_F(ComSettingsPage, TheCardReaderOffShowsDotsAndReadersOffForTheRunTouchNothing)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    Page->ZpCheckBoxCard->SetCheckedPlain(false);
    {
        TDevice Device(CardPty, Clock, {QByteArray()});
        Page->DBSave();
    }
    EXPECT_FALSE(UseCardReader);
    EXPECT_EQ(Page->ZpLabelOK1->Text(), cOff);
    EXPECT_EQ(Page->ZpLabelOK3->Text(), cOff);
    EXPECT_EQ(Page->ZpLabelOK2->Text(), cOk);

    NOREADERS = true;
    Page->ZpCheckBoxBarCode->SetCheckedPlain(false);
    Page->DBSave();
    EXPECT_FALSE(UseBarCodeReader);
    EXPECT_FALSE(Host.Ini.Read(QStringLiteral("COMPORT2USE"), true));
    // The port stays as it was.
    EXPECT_TRUE(DMRead->VaCommBarCode->Active());
}

// Every label of a port or reader shows its whole text in the font it is drawn in, and every
// field stays inside the page, wide enough for a port number (three digits and the buttons) or a
// reader's name.
TEST_F(ComSettingsPage, CaptionsAreWholeAndFieldsStayInside)
{
    Page.reset();
    for (int DPI : {96, 144}) {
        GallerySection(DPI, [&] {
            auto *F = new TZpForm(nullptr);
            F->SetClientWidth(F->GetDPIpix(cReaderSetUpPageWidth));
            F->SetClientHeight(F->GetDPIpix(250));
            auto *P = new TZpFrameComSettings(F);
            P->SetParent(F);
            P->SetAlign(alClient);
            P->DBRefresh();
            F->Show();
            Application->ProcessMessages();
            // The label's text as its text object lays it out where it is drawn (bold, at the
            // page's DPI).
            auto TextWidth = [](TZpLabeledEditControl *C) {
                return C->LabelInfo()->CaptionText()->NeededRect().Width();
            };
            const std::pair<TZpLabeledEditControl *, int> Fields[] = {
                {P->ZpSpinEditPortCard, 50}, {P->ZpComboBoxUsbCardReader, 100}, {P->ZpSpinEditPortBarCode, 50}};
            for (const auto &[C, FieldWidth] : Fields) {
                const std::string What = std::to_string(DPI) + " DPI: " + C->Caption().toStdString();
                EXPECT_TRUE(C->LabelInfo()->CaptionText()->InitFontStyle().Contains(fsBold)) << What;
                EXPECT_GE(C->LabelInfo()->LabelWidth(), TextWidth(C) + C->LabelInfo()->GetSpacing())
                    << What;
                EXPECT_GE(C->Width() - C->LabelInfo()->LabelWidth(), P->GetDPIpix(FieldWidth)) << What;
                EXPECT_LE(C->Left() + C->Width(), P->ClientWidth()) << What;
            }
            for (TZpLabel *L : {P->ZpLabelOK1, P->ZpLabelOK2, P->ZpLabelOK3})
                EXPECT_LE(L->Left() + L->Width(), P->ClientWidth()) << DPI;
            FreeShownForm(F);
            return std::vector<QImage>{QImage(8, 8, QImage::Format_RGB32)};
        });
    }
}

TEST_F(ComSettingsPage, WritesTheGallery)
{
    Page.reset();
    auto Shot = [&](bool On) {
        auto *F = new TZpForm(nullptr);
        F->SetClientWidth(F->GetDPIpix(cReaderSetUpPageWidth));
        F->SetClientHeight(F->GetDPIpix(250));
        auto *P = new TZpFrameComSettings(F);
        P->SetParent(F);
        P->SetAlign(alClient);
        UseCardReader = UseBarCodeReader = On;
        P->DBRefresh();
        const QImage Image = FramedShot(F);
        FreeShownForm(F);
        return Image;
    };
    WriteGalleryAt96And144(
        [&](int DPI) {
            return GallerySection(DPI, [&] {
                // Readers on: the card port works, the bar-code port does not, the USB reader is gone.
                CommPortBarCode = QStringLiteral("99");
                UseCardReader = UseBarCodeReader = true;
                DMRead->CloseComPort();
                DMRead->InitComPort();
                return std::vector<QImage>{Shot(true), Shot(false)};
            });
        },
        QStringLiteral("reader-settings.png"));
}

} // namespace
