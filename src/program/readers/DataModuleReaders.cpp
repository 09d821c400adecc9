#include "program/readers/DataModuleReaders.h"

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/CodePage.h"
#include "program/startup/SettingsStore.h"

#include <QStringList>

TDataModuleReaders *DMRead = nullptr;
QString CommPortCard = QStringLiteral("1");
std::int32_t CommCardReaderType = crtUnkown;
QString CommPortBarCode = QStringLiteral("2");
bool BeepCardReader = false;
bool BeepBarCodeReader = false;
bool UseCardReader = true;
bool UseBarCodeReader = true;
QString UsbSmartCardReaderName;
QString CommTextCard;
QString CommTextBarCode;

namespace {

constexpr unsigned cPollMs = 250;
constexpr std::int16_t cRepeatTicks = 5;

TVaComm *NewReaderPort(TComponent *Owner, const std::function<void(TObject *)> &OnData)
{
    auto *Port = new TVaComm(Owner);
    Port->SetBaudRate(9600);
    Port->SetDirectWrite(true);
    Port->SetDeviceName(QStringLiteral("COM1"));
    Port->SetOnRxChar([OnData](TObject *Sender, int) { OnData(Sender); });
    return Port;
}

} // namespace

TDataModuleReaders::TDataModuleReaders(TComponent *AOwner, TReadersHost *AHost, const QString &ALibraryPath)
    : TComponent(AOwner), FHost(AHost)
{
    VaCommCard = NewReaderPort(this, [this](TObject *S) { VaCommCardRxChar(S); });
    VaCommBarCode = NewReaderPort(this, [this](TObject *S) { VaCommBarCodeRxChar(S); });
    TimerUsbCard = new TTimer(this);
    TimerUsbCard->SetEnabled(false);
    TimerUsbCard->SetInterval(cPollMs);
    TimerUsbCard->SetOnTimer([this](TObject *S) { TimerUsbCardTimer(S); });
    TimerSL500A = new TTimer(this);
    TimerSL500A->SetEnabled(false);
    TimerSL500A->SetInterval(cPollMs);
    TimerSL500A->SetOnTimer([this](TObject *S) { TimerSL500ATimer(S); });
    FUsbSmartCard = std::make_unique<TCardReader>(ALibraryPath);
    UsbSmartCard = FUsbSmartCard.get();
    FUsbSmartCard->SetSmartCardPlugAndPlay(false);
    FSL500A = std::make_unique<TSL500A_CardReader>();
    SL500A = FSL500A.get();
}

TDataModuleReaders::~TDataModuleReaders()
{
    TimerUsbCard->SetEnabled(false);
    TimerSL500A->SetEnabled(false);
    if (FUsbSmartCard) {
        FUsbSmartCard->SetSmartCardPlugAndPlay(true);
        FUsbSmartCard->SetPlugUnplugDeviceSound(true);
        FUsbSmartCard.reset();
    }
    // Gives back the card port it may hold, before the ports go with the component.
    FSL500A.reset();
    if (DMRead == this)
        DMRead = nullptr;
}

void TDataModuleReaders::LoadIniComPort()
{
    TIni *Ini = FHost ? FHost->PocitacIni() : nullptr;
    if (!Ini)
        return;
    CommPortCard = Ini->Read(QStringLiteral("COMPORT"), "1");
    try {
        CommCardReaderType = Ini->Read(QStringLiteral("COMPORTREADERTYPE"), std::int32_t(0));
        SL500A->SetVaComm(CommCardReaderType == crtSL500A ? VaCommCard : nullptr);
    } catch (const Exception &) {
        CommCardReaderType = crtUnkown;
    }
    CommPortBarCode = Ini->Read(QStringLiteral("COMPORT2"), "2");
    BeepCardReader = Ini->Read(QStringLiteral("COMPORTBEEP"), false);
    BeepBarCodeReader = Ini->Read(QStringLiteral("COMPORT2BEEP"), false);
    UseCardReader = Ini->Read(QStringLiteral("COMPORTUSE"), true);
    UseBarCodeReader = Ini->Read(QStringLiteral("COMPORT2USE"), true);
    UsbSmartCardReaderName = Ini->Read(QStringLiteral("USBCARDREADER"), QString());
}

void TDataModuleReaders::SaveIniComPort()
{
    TIni *Ini = FHost ? FHost->PocitacIni() : nullptr;
    if (!Ini)
        return;
    Ini->Write(QStringLiteral("COMPORT"), CommPortCard);
    Ini->Write(QStringLiteral("COMPORTREADERTYPE"), CommCardReaderType);
    Ini->Write(QStringLiteral("COMPORT2"), CommPortBarCode);
    Ini->Write(QStringLiteral("COMPORTBEEP"), BeepCardReader);
    Ini->Write(QStringLiteral("COMPORT2BEEP"), BeepBarCodeReader);
    Ini->Write(QStringLiteral("COMPORTUSE"), UseCardReader);
    Ini->Write(QStringLiteral("COMPORT2USE"), UseBarCodeReader);
    Ini->Write(QStringLiteral("USBCARDREADER"), UsbSmartCardReaderName);
}

void TDataModuleReaders::InitComPort()
{
    try {
        IniCard();
    } catch (...) {
    }
    try {
        IniBarCode();
    } catch (...) {
    }
    try {
        IniUsbReader();
    } catch (...) {
    }
}

void TDataModuleReaders::CloseComPort()
{
    try {
        CloseCard();
    } catch (...) {
    }
    try {
        CloseBarCode();
    } catch (...) {
    }
    try {
        CloseUsbCard();
    } catch (...) {
    }
}

bool TDataModuleReaders::OpenPort(TVaComm *Port, const QString &Number)
{
    if (Port->Active()) {
        try {
            Port->Close();
        } catch (...) {
        }
    }
    Port->SetDeviceName(QStringLiteral("COM") + Number);
    if (Number.isEmpty())
        return false;
    // A missing or busy port stays closed, without a message and without a log entry.
    if (FHost)
        FHost->StopLogException();
    try {
        Port->Open();
    } catch (...) {
    }
    if (FHost)
        FHost->StartLogException();
    return true;
}

void TDataModuleReaders::IniCard()
{
    if (!UseCardReader)
        return;
    if (!OpenPort(VaCommCard, CommPortCard))
        return;
    if (CommCardReaderType == crtSL500A) {
        SL500A->SetVaComm(VaCommCard);
        TimerSL500A->SetEnabled(true);
    } else {
        TimerSL500A->SetEnabled(false);
    }
    VaCommCard->SetDTR(true);
    CommTextCard.clear();
}

void TDataModuleReaders::IniBarCode()
{
    if (!UseBarCodeReader)
        return;
    if (!OpenPort(VaCommBarCode, CommPortBarCode))
        return;
    VaCommBarCode->SetDTR(true);
    CommTextBarCode.clear();
}

void TDataModuleReaders::IniUsbReader()
{
    if (UseCardReader) {
        if (FHost)
            FHost->StopLogException();
        try {
            UsbSmartCard->SetCardReader(UsbSmartCardReaderName);
            TimerUsbCard->SetEnabled(UsbSmartCard->GetCardReaderOnline());
        } catch (...) {
        }
        if (FHost)
            FHost->StartLogException();
    } else {
        TimerUsbCard->SetEnabled(false);
    }
    ActivePnpSounds();
}

void TDataModuleReaders::ActivePnpSounds()
{
    UsbSmartCard->SetPlugUnplugDeviceSound(!(TimerUsbCard->Enabled() && BeepCardReader));
}

void TDataModuleReaders::CloseCard()
{
    if (VaCommCard->Active()) {
        try {
            VaCommCard->Close();
        } catch (...) {
        }
    }
    CommTextCard.clear();
}

void TDataModuleReaders::CloseBarCode()
{
    if (VaCommBarCode->Active()) {
        try {
            VaCommBarCode->Close();
        } catch (...) {
        }
    }
    CommTextBarCode.clear();
}

void TDataModuleReaders::CloseUsbCard()
{
    TimerUsbCard->SetEnabled(false);
    UsbSmartCard->SetPlugUnplugDeviceSound(true);
    UsbSmartCard->SetCardReader(QString());
}

void TDataModuleReaders::DoubleBeep()
{
    Beep(1000, 50);
    Beep(0, 20);
    Beep(1000, 50);
}

void TDataModuleReaders::CountDownRestart()
{
    if (FHost && !FHost->LockedAway())
        FHost->ResetEventCountDown();
}

void TDataModuleReaders::VaCommCardRxChar(TObject *)
{
    CommTextCard += FromAnsi(VaCommCard->ReadText());
    const qsizetype Open = CommTextCard.indexOf(u'(');
    if (Open >= 0)
        CommTextCard.remove(0, Open + 1);
    QStringList Delivered;
    while (CommTextCard.contains(u')')) {
        const QString Id = CommTextCard.left(CommTextCard.indexOf(u')'));
        if (BeepCardReader)
            DoubleBeep();
        if (!Delivered.contains(Id)) {
            if (FHost)
                FHost->cmdAppCardRead(Id);
            Delivered << Id;
        }
        if (!CommTextCard.contains(u'(')) {
            CommTextCard.remove(0, CommTextCard.indexOf(u')') + 1);
            break;
        }
        CommTextCard.remove(0, CommTextCard.indexOf(u'(') + 1);
    }
    CountDownRestart();
}

void TDataModuleReaders::VaCommBarCodeRxChar(TObject *)
{
    CommTextBarCode += FromAnsi(VaCommBarCode->ReadText());
    const qsizetype Cr = CommTextBarCode.indexOf(QChar(13));
    if (Cr >= 0) {
        if (BeepBarCodeReader)
            DoubleBeep();
        const QString Code = CommTextBarCode.left(Cr);
        CommTextBarCode.clear();
        if (FHost)
            FHost->cmdAppBarCodeRead(Code);
    }
    CountDownRestart();
}

void TDataModuleReaders::PollResult(const QString &Id, QString &Last)
{
    if (Id != Last || Cnt250msRead > cRepeatTicks) {
        if (!Id.isEmpty()) {
            if (BeepCardReader)
                DoubleBeep();
            if (FHost)
                FHost->cmdAppCardRead(Id);
        }
        Last = Id;
        Cnt250msRead = 0;
        CountDownRestart();
    } else if (!Id.isEmpty()) {
        ++Cnt250msRead;
    }
}

void TDataModuleReaders::TimerUsbCardTimer(TObject *)
{
    PollResult(UsbSmartCard->ReadChipId(QString(), cfUdefined), LastUsbChipID);
}

void TDataModuleReaders::TimerSL500ATimer(TObject *)
{
    PollResult(SL500A->ReadChipID(), LastCommChipID);
}
