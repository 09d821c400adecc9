// The readers' settings page over a real reader module: serial devices at the end of pty pairs,
// the contactless reader answering through the manual clock, a reader name no daemon knows, a
// folder of links to pty pairs standing in for the USB adapters in /dev, and the page's gallery
// (<build>/reader-settings.png at 96 and 144 DPI).
#include "SerialDevice.h"
#include "fixtures/MsgBoxResponder.h"
#include "fixtures/PtyPair.h"
#include "fixtures/Waiting.h"
#include "platform/PrintQt.h"
#include "platform/Registry.h"
#include "program/readers/DataModuleReaders.h"
#include "program/readers/fraComSettings.h"
#include "package/controls/ControlsTestSupport.h"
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
#include "platform/VaComm.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace {

using namespace readertest;

class TPageHost : public TReadersHost
{
public:
    void cmdAppCardRead(const QString &) override {}
    void cmdAppBarCodeRead(const QString &Code) override { Codes << Code; }
    void ResetEventCountDown() override {}
    bool LockedAway() const override { return false; }
    void StopLogException() override {}
    void StartLogException() override {}
    TIni *PocitacIni() override { return &Ini; }
    void AddErrorLog(const QString &) override {}
    void ReaderHint(const QString &) override {}
    TIni Ini;
    QStringList Codes;
};

// The page's room in the program's set-up dialog (775 × 529, less its tree of pages, its header
// and its buttons).
constexpr int cReaderSetUpPageWidth = 490;
constexpr int cReaderSetUpPageHeight = 422;

// The module as the main window holds it (DMRead), its ports named after two pty pairs, and the
// page refreshed over it.
class ComSettingsPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegDir.isValid() && DevDir.isValid());
        SetRegistryDirectory(RegDir.path());
        ASSERT_TRUE(CardPty.Ok() && BarPty.Ok() && UsbPty.Ok() && AcmPty.Ok());
        // The adapters plugged in.
        ASSERT_TRUE(QFile::link(UsbPty.SlavePath(), Dev("ttyUSB0")));
        ASSERT_TRUE(QFile::link(AcmPty.SlavePath(), Dev("ttyACM0")));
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
        Page->SerialDeviceFolder = DevDir.path();
        Page->DBRefresh();
    }
    void TearDown() override
    {
        if (Shown) {
            Page->SetParent(nullptr);
            FreeShownForm(Shown);
        }
        Page.reset();
        Module.reset();
        DMRead = nullptr;
        NOREADERS = false;
        SetRegistryDirectory(QString());
    }
    QString Dev(const char *Name) const { return DevDir.path() + u'/' + QLatin1String(Name); }
    // The map's entry for Port as stored; a null string when there is none.
    static QString Mapped(const QString &Port)
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        if (!Reg.OpenKeyReadOnly(QStringLiteral("Software\\Zephro\\SerialPorts")) || !Reg.ValueExists(Port))
            return QString();
        return Reg.ReadString(Port);
    }
    static QStringList Items(TZpComboBox *C)
    {
        QStringList L;
        for (int i = 0; i < C->Items()->Count(); ++i)
            L << C->Items()->Strings(i);
        return L;
    }
    static void Choose(TZpComboBox *C, const QString &Path)
    {
        const int At = C->Items()->IndexOf(Path);
        ASSERT_GE(At, 0) << Path.toStdString();
        C->SetItemIndexPrg(At);
    }
    // The page on a shown form as large as the set-up dialog gives it, for typing into.
    void ShowPage()
    {
        Shown = new TZpForm(nullptr);
        Shown->SetClientWidth(Shown->GetDPIpix(cReaderSetUpPageWidth));
        Shown->SetClientHeight(Shown->GetDPIpix(cReaderSetUpPageHeight));
        Page->SetParent(Shown);
        Shown->Show();
        Application->ProcessMessages();
    }
    // The number typed over the old one, as the user types it.
    static void TypeNumber(TZpSpinEdit *Spin, const QString &Number)
    {
        Spin->SetFocus();
        Spin->SelectAll();
        ControlsTest::PressKey(Spin, Qt::Key_Delete);
        ControlsTest::TypeText(Spin, Number);
        ASSERT_EQ(Spin->Text(), Number);
    }
    bool PageCanClose()
    {
        bool CanClose = true;
        Page->CanClose(CanClose);
        return CanClose;
    }
    TZpForm *Shown = nullptr;
    QTemporaryDir RegDir;
    // Short, as device paths are.
    QTemporaryDir DevDir{QDir::tempPath() + QStringLiteral("/zp-XXXXXX")};
    TPtyPair CardPty, BarPty, UsbPty, AcmPty;
    TPageHost Host;
    std::unique_ptr<TDataModuleReaders> Module;
    std::unique_ptr<TZpFrameComSettings> Page;
};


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

// Under each number the device it opens, through the map or by default, as the number changes
// and before anything is saved; the list offers the number's default device, its mapped one and
// the adapters plugged in, with the number's own device chosen.
TEST_F(ComSettingsPage, EachPortNamesTheDeviceItsNumberOpens)
{
    EXPECT_EQ(Page->ZpLabelDeviceCard->Text(), QStringLiteral("COM3 = ") + CardPty.SlavePath());
    EXPECT_EQ(Page->ZpLabelDeviceBarCode->Text(), QStringLiteral("COM4 = ") + BarPty.SlavePath());
    EXPECT_EQ(Items(Page->ZpComboBoxDeviceCard),
              QStringList({QStringLiteral("/dev/ttyS2"), CardPty.SlavePath(), Dev("ttyACM0"), Dev("ttyUSB0")}));
    EXPECT_EQ(Page->ZpComboBoxDeviceCard->Text(), CardPty.SlavePath());

    // The user types into the number on the shown page.
    ShowPage();
    TZpSpinEdit *Spin = Page->ZpSpinEditPortCard;
    const struct
    {
        const char *Number;
        QString Opens;
        QString Chosen;
        QString Default;
    } Cases[] = {
        {"1", QStringLiteral("COM1 = /dev/ttyS0"), QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyS0")},
        {"12", QStringLiteral("COM12 = /dev/ttyS11"), QStringLiteral("/dev/ttyS11"), QStringLiteral("/dev/ttyS11")},
        {"255", QStringLiteral("COM255 = /dev/ttyS254"), QStringLiteral("/dev/ttyS254"), QStringLiteral("/dev/ttyS254")},
        {"4", QStringLiteral("COM4 = ") + BarPty.SlavePath(), BarPty.SlavePath(), QStringLiteral("/dev/ttyS3")},
        // Being typed: no device yet, the list as it was.
        {"", QString(), BarPty.SlavePath(), QStringLiteral("/dev/ttyS3")},
        {"3", QStringLiteral("COM3 = ") + CardPty.SlavePath(), CardPty.SlavePath(), QStringLiteral("/dev/ttyS2")},
    };
    for (const auto &C : Cases) {
        TypeNumber(Spin, QString::fromLatin1(C.Number));
        EXPECT_EQ(Page->ZpLabelDeviceCard->Text(), C.Opens) << C.Number;
        EXPECT_EQ(Page->ZpComboBoxDeviceCard->Text(), C.Chosen) << C.Number;
        EXPECT_EQ(Page->ZpComboBoxDeviceCard->Items()->Strings(0), C.Default) << C.Number;
    }
    // Stepped with the buttons too.
    Spin->DownClick(nullptr);
    EXPECT_EQ(Page->ZpLabelDeviceCard->Text(), QStringLiteral("COM2 = /dev/ttyS1"));
    Spin->UpClick(nullptr);
    EXPECT_EQ(Page->ZpLabelDeviceCard->Text(), QStringLiteral("COM3 = ") + CardPty.SlavePath());
    // Back at the number as refreshed nothing has changed; another device alone is a change.
    EXPECT_TRUE(PageCanClose());
    Choose(Page->ZpComboBoxDeviceCard, Dev("ttyACM0"));
    EXPECT_FALSE(PageCanClose());
    // The label keeps naming what the number opens until the choice is saved.
    EXPECT_EQ(Page->ZpLabelDeviceCard->Text(), QStringLiteral("COM3 = ") + CardPty.SlavePath());
    Choose(Page->ZpComboBoxDeviceCard, CardPty.SlavePath());
    EXPECT_TRUE(PageCanClose());
}

TEST_F(ComSettingsPage, AChosenDeviceIsMappedAndReadAndTheDefaultRemovesTheEntry)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    // The bar-code reader moves to COM99 on the USB adapter.
    ShowPage();
    TypeNumber(Page->ZpSpinEditPortBarCode, QStringLiteral("99"));
    EXPECT_EQ(Page->ZpLabelDeviceBarCode->Text(), QStringLiteral("COM99 = /dev/ttyS98"));
    Choose(Page->ZpComboBoxDeviceBarCode, Dev("ttyUSB0"));
    {
        TDevice Device(CardPty, Clock, {QByteArray()});
        Page->DBSave();
    }
    EXPECT_EQ(Mapped(QStringLiteral("COM99")), Dev("ttyUSB0"));
    EXPECT_EQ(Mapped(QStringLiteral("COM4")), BarPty.SlavePath());
    EXPECT_EQ(Mapped(QStringLiteral("COM3")), CardPty.SlavePath());
    EXPECT_EQ(Host.Ini.Read(QStringLiteral("COMPORT2"), ""), QStringLiteral("99"));
    EXPECT_EQ(Page->ZpLabelDeviceBarCode->Text(), QStringLiteral("COM99 = ") + Dev("ttyUSB0"));
    EXPECT_EQ(Page->ZpComboBoxDeviceBarCode->Text(), Dev("ttyUSB0"));
    EXPECT_EQ(Page->ZpLabelOK2->Text(), cOk);
    EXPECT_TRUE(PageCanClose());
    // The reader opened the adapter and reads what it sends.
    EXPECT_EQ(DMRead->VaCommBarCode->DeviceName(), QStringLiteral("COM99"));
    ASSERT_TRUE(UsbPty.Send("4711\r"));
    ASSERT_TRUE(zptest::WaitUntil([&] { return DMRead->VaCommBarCode->ReadBufUsed() >= 5; }));
    DMRead->VaCommBarCodeRxChar(DMRead->VaCommBarCode);
    EXPECT_EQ(Host.Codes, QStringList{QStringLiteral("4711")});
    {
        // A page opened later shows the choice.
        TZpFrameComSettings Later(nullptr);
        Later.SerialDeviceFolder = DevDir.path();
        Later.DBRefresh();
        EXPECT_EQ(Later.ZpComboBoxDeviceBarCode->Text(), Dev("ttyUSB0"));
        EXPECT_EQ(Later.ZpLabelDeviceBarCode->Text(), QStringLiteral("COM99 = ") + Dev("ttyUSB0"));
    }

    // The default device again: the entry goes, and COM99 names no device here.
    Choose(Page->ZpComboBoxDeviceBarCode, QStringLiteral("/dev/ttyS98"));
    EXPECT_FALSE(PageCanClose());
    {
        TDevice Device(CardPty, Clock, {QByteArray()});
        Page->DBSave();
    }
    EXPECT_TRUE(Mapped(QStringLiteral("COM99")).isNull());
    EXPECT_EQ(Page->ZpLabelDeviceBarCode->Text(), QStringLiteral("COM99 = /dev/ttyS98"));
    EXPECT_EQ(Page->ZpLabelOK2->Text(), cNot);
    EXPECT_TRUE(PageCanClose());
}

TEST_F(ComSettingsPage, AMapThatCannotBeWrittenKeepsTheChoiceAndSaysWhy)
{
    TManualClock Clock;
    TClockGuard Guard(Clock);
    TMsgBoxResponder Boxes;
    Choose(Page->ZpComboBoxDeviceCard, Dev("ttyACM0"));
    Page->ZpCheckBoxBarCodeBeep->SetCheckedPlain(true);
    // The store of the map damaged since the page was refreshed.
    QFile F(GetRegistryFileName(HKEY_CURRENT_USER));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write("[Software\n");
    F.close();
    {
        TDevice Device(CardPty, Clock, {QByteArray()});
        Page->DBSave();
    }
    // The other settings are saved; the choice stays on the page as a change not saved.
    EXPECT_TRUE(Host.Ini.Read(QStringLiteral("COMPORT2BEEP"), false));
    EXPECT_EQ(Page->ZpComboBoxDeviceCard->Text(), Dev("ttyACM0"));
    EXPECT_FALSE(PageCanClose());
    ASSERT_EQ(Boxes.Boxes.size(), 1u);
    EXPECT_EQ(Boxes.Boxes[0].Type, mtError);
    EXPECT_TRUE(Boxes.Boxes[0].Text.startsWith(QStringLiteral("Zařízení ") + Dev("ttyACM0") +
                                               QStringLiteral(" se nepodařilo nastavit pro port COM3.<br>")))
        << Boxes.Boxes[0].Text.toStdString();
    EXPECT_TRUE(Boxes.Boxes[0].Text.contains(QStringLiteral("damaged"))) << Boxes.Boxes[0].Text.toStdString();
}

// Every label of a port or reader shows its whole text in the font it is drawn in, and every
// field stays inside the page, wide enough for a port number (three digits and the buttons), a
// reader's name or a device's path.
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
                {P->ZpSpinEditPortCard, 50}, {P->ZpComboBoxUsbCardReader, 100}, {P->ZpSpinEditPortBarCode, 50},
                {P->ZpComboBoxDeviceCard, 130}, {P->ZpComboBoxDeviceBarCode, 130}};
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
            // The device a number opens stops short of its port's state.
            for (const auto &[Opens, State] : {std::pair{P->ZpLabelDeviceCard, P->ZpLabelOK1},
                                               std::pair{P->ZpLabelDeviceBarCode, P->ZpLabelOK2}}) {
                EXPECT_LT(Opens->Left() + Opens->Width(), State->Left()) << DPI;
                EXPECT_EQ(Opens->Top(), State->Top()) << DPI;
            }
            FreeShownForm(F);
            return std::vector<QImage>{QImage(8, 8, QImage::Format_RGB32)};
        });
    }
}

// The page as the set-up dialog shows it: the default devices (nothing answers there), the card
// reader's number mapped to a USB adapter that works with the bar-code reader's adapter chosen
// and not saved yet, and the readers off.
TEST_F(ComSettingsPage, WritesTheGallery)
{
    Page.reset();
    auto Shot = [&](const std::function<void(TZpFrameComSettings *)> &Choose) {
        auto *F = new TZpForm(nullptr);
        F->SetClientWidth(F->GetDPIpix(cReaderSetUpPageWidth));
        F->SetClientHeight(F->GetDPIpix(360));
        auto *P = new TZpFrameComSettings(F);
        P->SetParent(F);
        P->SetAlign(alClient);
        P->SerialDeviceFolder = DevDir.path();
        P->DBRefresh();
        if (Choose)
            Choose(P);
        const QImage Image = FramedShot(F);
        FreeShownForm(F);
        return Image;
    };
    auto Readers = [&](const char *Card, const char *BarCode, bool On) {
        CommPortCard = QLatin1String(Card);
        CommPortBarCode = QLatin1String(BarCode);
        UseCardReader = UseBarCodeReader = On;
        DMRead->CloseComPort();
        DMRead->InitComPort();
    };
    WriteGalleryAt96And144(
        [&](int DPI) {
            return GallerySection(DPI, [&] {
                std::vector<QImage> Shots;
                Readers("1", "2", true);
                Shots.push_back(Shot({}));
                SetSerialPortMapping(QStringLiteral("COM3"), Dev("ttyUSB0"));
                Readers("3", "4", true);
                Shots.push_back(Shot([&](TZpFrameComSettings *P) { Choose(P->ZpComboBoxDeviceBarCode, Dev("ttyACM0")); }));
                SetSerialPortMapping(QStringLiteral("COM3"), CardPty.SlavePath());
                Readers("3", "4", false);
                Shots.push_back(Shot({}));
                return Shots;
            });
        },
        QStringLiteral("reader-settings.png"));
}

} // namespace
