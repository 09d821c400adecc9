/*
 * Keeps the reader settings in globals, opens the readers by them, and turns serial text and
 * polled chip ids into calls on the host. LoadIniComPort fills the globals and InitComPort acts on
 * them, so a changed port or USB reader needs another InitComPort. Serial data gathers in a global
 * buffer until an end mark completes it, while a timer tick asks its reader for the id present now
 * and PollResult filters out repeats. Failures to open are swallowed, so a port's Active tells the
 * outcome. The host may be null; reads are then consumed without being passed on.
 */
#include "program/readers/DataModuleReaders.h"

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/CodePage.h"
#include "program/startup/SettingsStore.h"

#include <QStringList>

TDataModuleReaders *DMRead = nullptr;
// Ports are kept as the bare number; OpenPort puts "COM" in front. These initial values equal the
// defaults in LoadIniComPort, so a computer without a settings store behaves like one with an
// empty store.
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
// An unchanged id is passed on again once the count exceeds this: after a delivery six polls raise
// it from 0 to 6 and the seventh delivers, about 1.75 s later at 250 ms a poll.
constexpr std::int16_t cRepeatTicks = 5;

TVaComm *NewReaderPort(TComponent *Owner, const std::function<void(TObject *)> &OnData)
{
    auto *Port = new TVaComm(Owner);
    Port->SetBaudRate(9600);
    Port->SetDirectWrite(true);
    // Only an initial name: OpenPort sets the configured one before it opens the port.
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
    // Both timers start disabled; IniCard and IniUsbReader enable them once the settings are
    // known.
    TimerUsbCard->SetEnabled(false);
    TimerUsbCard->SetInterval(cPollMs);
    TimerUsbCard->SetOnTimer([this](TObject *S) { TimerUsbCardTimer(S); });
    TimerSL500A = new TTimer(this);
    TimerSL500A->SetEnabled(false);
    TimerSL500A->SetInterval(cPollMs);
    TimerSL500A->SetOnTimer([this](TObject *S) { TimerSL500ATimer(S); });
    FUsbSmartCard = std::make_unique<TCardReader>(ALibraryPath);
    // The methods work through this plain pointer, while ownership stays with the unique_ptr, so
    // replacing the pointer neither frees nor transfers the reader.
    UsbSmartCard = FUsbSmartCard.get();
    FUsbSmartCard->SetSmartCardPlugAndPlay(false);
    FSL500A = std::make_unique<TSL500A_CardReader>();
    SL500A = FSL500A.get();
}

TDataModuleReaders::~TDataModuleReaders()
{
    // The polls stop before the readers they call are freed.
    TimerUsbCard->SetEnabled(false);
    TimerSL500A->SetEnabled(false);
    if (FUsbSmartCard) {
        // Turns back on what the constructor, and perhaps ActivePnpSounds, switched off.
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
        // The contactless reader gets the card port only for its own type. A stored type that
        // cannot be read falls back to crtUnkown, for which IniCard starts no poll.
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
    // Each reader has its own try block, so one that fails does not keep the others from starting.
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

// The result tells only whether a number was given: true also comes back when the port failed to
// open. With "3" the device name becomes COM3; an empty number leaves the port closed and returns
// false.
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
    // Reached after a failed open too, since the catch above lets nothing through; otherwise
    // exception logging would stay stopped.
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
    // Only this type is asked for its ids by a timer; the other types send theirs unasked, through
    // VaCommCardRxChar.
    if (CommCardReaderType == crtSL500A) {
        SL500A->SetVaComm(VaCommCard);
        TimerSL500A->SetEnabled(true);
    } else {
        TimerSL500A->SetEnabled(false);
    }
    VaCommCard->SetDTR(true);
    // Half a card text from before the reopening would otherwise be joined to the first new one.
    CommTextCard.clear();
    FCardTextDropping = false;
}

void TDataModuleReaders::IniBarCode()
{
    if (!UseBarCodeReader)
        return;
    if (!OpenPort(VaCommBarCode, CommPortBarCode))
        return;
    VaCommBarCode->SetDTR(true);
    CommTextBarCode.clear();
    FBarCodeDropping = FBarCodeAfterCr = false;
}

void TDataModuleReaders::IniUsbReader()
{
    // UseCardReader governs the USB reader as well as the serial one.
    if (UseCardReader) {
        if (FHost)
            FHost->StopLogException();
        try {
            UsbSmartCard->SetCardReader(UsbSmartCardReaderName);
            // A reader without a card is polled too, so that a card laid on it later is read.
            TimerUsbCard->SetEnabled(UsbSmartCard->GetCardReaderPresent());
        } catch (...) {
        }
        if (FHost)
            FHost->StartLogException();
    } else {
        TimerUsbCard->SetEnabled(false);
    }
    // Must follow the timer's change, because the sound setting is derived from whether the poll
    // runs.
    ActivePnpSounds();
}

void TDataModuleReaders::ActivePnpSounds()
{
    // The device sound is off only while the poll runs and the module beeps itself, so that a card
    // laid down gives one signal, not two.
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
    FCardTextDropping = false;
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
    FBarCodeDropping = FBarCodeAfterCr = false;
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
    // While the host is locked away, a read does not prolong the count-down.
    if (FHost && !FHost->LockedAway())
        FHost->ResetEventCountDown();
}

void TDataModuleReaders::LogOverflow(TVaComm *Port)
{
    if (FHost)
        FHost->AddErrorLog(QStringLiteral("Čtečka na portu %1 poslala více než %2 bajtů bez ukončení; data byla zahozena")
                               .arg(Port->DeviceName())
                               .arg(cReaderTextMax));
}

void TDataModuleReaders::ParseCardText(QStringList &Delivered)
{
    // With "(12)(34" the text becomes "12)(34", the id 12 is delivered, and "34" stays in the
    // buffer for the next delivery.
    const qsizetype Open = CommTextCard.indexOf(u'(');
    if (Open >= 0)
        CommTextCard.remove(0, Open + 1);
    while (CommTextCard.contains(u')')) {
        const QString Id = CommTextCard.left(CommTextCard.indexOf(u')'));
        if (BeepCardReader)
            DoubleBeep();
        // A complete id ends the flood, so a later overflow is logged again.
        FCardTextOverflowed = false;
        // A repeated id within one delivery reaches the host once, though each repeat has beeped.
        if (!Delivered.contains(Id)) {
            if (FHost)
                FHost->cmdAppCardRead(Id);
            Delivered << Id;
        }
        if (!CommTextCard.contains(u'(')) {
            // What follows the last closing parenthesis, such as a line end, stays in the buffer
            // until the next opening one removes it.
            CommTextCard.remove(0, CommTextCard.indexOf(u')') + 1);
            break;
        }
        CommTextCard.remove(0, CommTextCard.indexOf(u'(') + 1);
    }
}

namespace {

// Drops the rest of an overflowed card text from In: up to the next opening parenthesis after
// From, or through the next closing one; true when the rest ends within In.
bool DropCardTextRest(QString &In, qsizetype From)
{
    // The nearer mark decides: "56)(78)" and "56(78)" both leave "(78)". With neither mark, In is
    // emptied and the caller goes on dropping in the next delivery.
    const qsizetype Open = In.indexOf(u'(', From), Close = In.indexOf(u')');
    if (Open >= 0 && (Close < 0 || Open < Close)) {
        In.remove(0, Open);
        return true;
    }
    if (Close >= 0) {
        In.remove(0, Close + 1);
        return true;
    }
    In.clear();
    return false;
}

} // namespace

void TDataModuleReaders::VaCommCardRxChar(TObject *)
{
    QString In = FromAnsi(VaCommCard->ReadText());
    if (FCardTextDropping && !In.isEmpty())
        FCardTextDropping = !DropCardTextRest(In, 0);
    // Parsed piece by piece, so that the text waiting never passes its bound: the ids before an
    // overlong text are delivered, and so is the next one after it.
    QStringList Delivered;
    while (!In.isEmpty()) {
        // Never negative, since no piece added below is longer than the room. With 4090 characters
        // waiting, the room is 6: of 20 new ones with ')' at index 3, four are taken and parsed
        // first; with ')' at index 9, the text counts as overlong.
        const qsizetype Room = cReaderTextMax - CommTextCard.size();
        qsizetype Take = In.size();
        if (Take > Room) {
            const qsizetype Close = In.indexOf(u')');
            Take = Close >= 0 && Close < Room ? Close + 1 : -1;
        }
        if (Take < 0) {
            CommTextCard.clear();
            // A flood is logged once, not for every bound's worth of it.
            if (!FCardTextOverflowed)
                LogOverflow(VaCommCard);
            FCardTextOverflowed = true;
            // The search starts at 1 because In may begin with the overlong text's own
            // parenthesis. From 0 nothing would be removed then, and the loop would never end.
            FCardTextDropping = !DropCardTextRest(In, 1);
            continue;
        }
        CommTextCard += In.left(Take);
        In.remove(0, Take);
        ParseCardText(Delivered);
    }
    CountDownRestart();
}

void TDataModuleReaders::VaCommBarCodeRxChar(TObject *)
{
    const QString In = FromAnsi(VaCommBarCode->ReadText());
    qsizetype Pos = 0;
    // The line feed may come in a later delivery than its carriage return: after "123\r", the
    // delivery "\n45\r" yields 45 without a leading line feed.
    if (FBarCodeAfterCr && In.startsWith(QChar(10)))
        Pos = 1;
    // An empty delivery leaves the flag set, so the line feed is still recognised afterwards.
    if (!In.isEmpty())
        FBarCodeAfterCr = false;
    // Every code of the delivery, in order; a line feed right after its carriage return is dropped.
    while (Pos < In.size()) {
        const qsizetype Cr = In.indexOf(QChar(13), Pos);
        const qsizetype Len = (Cr < 0 ? In.size() : Cr) - Pos;
        // Checked before appending, so the buffer never exceeds its bound; exactly 4096 characters
        // still fit. The dropping flag also limits the log to one line per overlong code.
        if (!FBarCodeDropping && CommTextBarCode.size() + Len > cReaderTextMax) {
            CommTextBarCode.clear();
            LogOverflow(VaCommBarCode);
            FBarCodeDropping = true;
        }
        if (!FBarCodeDropping)
            CommTextBarCode += In.mid(Pos, Len);
        if (Cr < 0)
            break;
        if (!FBarCodeDropping) {
            if (BeepBarCodeReader)
                DoubleBeep();
            const QString Code = CommTextBarCode;
            // Emptied before the host is called, so that if the call throws, this code is not put
            // in front of the next one.
            CommTextBarCode.clear();
            if (FHost)
                FHost->cmdAppBarCodeRead(Code);
        }
        CommTextBarCode.clear();
        // The carriage return ends an overlong code too, and the code after it is read normally.
        FBarCodeDropping = false;
        Pos = Cr + 1;
        if (Pos == In.size())
            FBarCodeAfterCr = true;
        else if (In.at(Pos) == QChar(10))
            ++Pos;
    }
    CountDownRestart();
}

void TDataModuleReaders::PollResult(const QString &Id, QString &Last)
{
    // An empty id differs from the last card's, so lifting the card resets Last, and the same card
    // laid down again is delivered at once. Each poll has its own Last, but both share the
    // counter.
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
    const QString Id = UsbSmartCard->ReadChipId(QString(), cfUdefined);
    if (Id.isEmpty() && UsbSmartCard->LastError() == cTxtHoldCardLonger) {
        // Told once while the card stays; the poll goes on and reads it when it holds still.
        if (!FHoldHintTold && FHost)
            FHost->ReaderHint(cTxtHoldCardLonger);
        FHoldHintTold = true;
    } else if (Id.isEmpty()) {
        // No card on the reader: the next card that leaves too early is told again.
        FHoldHintTold = false;
    }
    // Empty ids are passed on too, because PollResult learns from them that the card has gone.
    PollResult(Id, LastUsbChipID);
}

void TDataModuleReaders::TimerSL500ATimer(TObject *)
{
    PollResult(SL500A->ReadChipID(), LastCommChipID);
}
