#pragma once
// The workstation's reader hub: the reader settings of this computer, the PC/SC card reader, the
// contactless reader on the card port, the serial ports of the card reader and the bar-code
// reader, and the two 250 ms polls. Every id or code read goes to the main window, which hands it
// to the module in front; every reader event also restarts the inactivity count-down. Everything
// runs on the user-interface thread: the polls, and the ports' data events.
#include "platform/Component.h"
#include "platform/VaComm.h"
#include "program/readers/uCardReader.h"
#include "program/readers/uSL500A.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

class TIni;
class TTimer;

// Which reader has just read; the main window's reader status takes it.
enum TReadDevice : std::uint8_t { rdNone, rdBarCodeReader, rdCardReader };

// The kind of serial card reader; the stored integer is kept as it is, and any value other than
// crtSL500A works as crtOld.
enum TComCardReaderType : std::int32_t { crtUnkown = 0, crtOld = 1, crtSL500A = 2 };

// What the reader module uses of the main window.
class TReadersHost
{
public:
    virtual ~TReadersHost() = default;
    virtual void cmdAppCardRead(const QString &Id) = 0;
    virtual void cmdAppBarCodeRead(const QString &Code) = 0;
    virtual void ResetEventCountDown() = 0;
    // The screen is locked and its lock dialog exists without the focus.
    virtual bool LockedAway() const = 0;
    virtual void StopLogException() = 0;
    virtual void StartLogException() = 0;
    // This computer's settings store; nullptr when there is none.
    virtual TIni *PocitacIni() = 0;
    // A line for the program's error log.
    virtual void AddErrorLog(const QString &Text) = 0;
    // Tells the user, in the status hint, why the card on the reader gave no id.
    virtual void ReaderHint(const QString &Text) = 0;
};

// The most a port's text waiting to be parsed may hold; a device that sends more without an end
// is not a reader, and what it sent is dropped.
constexpr qsizetype cReaderTextMax = 4096;

class TDataModuleReaders : public TComponent
{
    ZP_CLASSNAME(TDataModuleReaders)
public:
    // ALibraryPath: the smart-card library (empty: the system's).
    explicit TDataModuleReaders(TComponent *AOwner, TReadersHost *AHost, const QString &ALibraryPath = QString());
    ~TDataModuleReaders() override;

    void LoadIniComPort();
    void SaveIniComPort();
    void InitComPort();
    void CloseComPort();

    // The parts the module works with: its own, or ones that a test puts in their place.
    TVaComm *VaCommCard = nullptr;
    TVaComm *VaCommBarCode = nullptr;
    TCardReader *UsbSmartCard = nullptr;
    TSL500A_CardReader *SL500A = nullptr;
    TTimer *TimerUsbCard = nullptr;
    TTimer *TimerSL500A = nullptr;

    void VaCommCardRxChar(TObject *Sender);
    void VaCommBarCodeRxChar(TObject *Sender);
    void TimerUsbCardTimer(TObject *Sender);
    void TimerSL500ATimer(TObject *Sender);

private:
    void IniCard();
    void IniBarCode();
    void IniUsbReader();
    void ActivePnpSounds();
    void CloseCard();
    void CloseBarCode();
    void CloseUsbCard();
    void DoubleBeep();
    void CountDownRestart();
    // One poll step of either polled reader.
    void PollResult(const QString &Id, QString &Last);
    bool OpenPort(TVaComm *Port, const QString &Number);
    // One log line for a port whose text passed its bound and was dropped.
    void LogOverflow(TVaComm *Port);
    // Delivers the ids of CommTextCard, each once in Delivered.
    void ParseCardText(QStringList &Delivered);

    TReadersHost *FHost;
    QString LastUsbChipID;
    std::int16_t Cnt250msRead = 0;
    QString LastCommChipID;
    // The card on the USB reader left during a read, and the user has been told so.
    bool FHoldHintTold = false;
    // The card text overflowed: everything up to the next parenthesis is dropped.
    bool FCardTextDropping = false;
    // An overflow of the card text was logged and no id has come since.
    bool FCardTextOverflowed = false;
    // The bar-code text overflowed: everything up to the next carriage return is dropped.
    bool FBarCodeDropping = false;
    // The last delivery ended with a carriage return: a line feed that opens the next is dropped.
    bool FBarCodeAfterCr = false;
    std::unique_ptr<TCardReader> FUsbSmartCard;
    std::unique_ptr<TSL500A_CardReader> FSL500A;
};

// The reader data module while it exists (owned by the main window).
extern TDataModuleReaders *DMRead;

// The reader settings of this computer.
extern QString CommPortCard;
extern std::int32_t CommCardReaderType;
extern QString CommPortBarCode;
extern bool BeepCardReader;
extern bool BeepBarCodeReader;
extern bool UseCardReader;
extern bool UseBarCodeReader;
extern QString UsbSmartCardReaderName;
// What each port delivered and is not parsed yet.
extern QString CommTextCard;
extern QString CommTextBarCode;
