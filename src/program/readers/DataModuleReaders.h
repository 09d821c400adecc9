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
};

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

    TReadersHost *FHost;
    QString LastUsbChipID;
    std::int16_t Cnt250msRead = 0;
    QString LastCommChipID;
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
