#pragma once
// Serial ports on POSIX termios, with the data event on the user-interface thread. A port is
// named as the program names it, "COM" and a number; SerialPortDevicePath turns that into the
// device: the value of that name under HKEY_CURRENT_USER\Software\Zephro\SerialPorts (the
// serial-port map) when the user set one there (such as "COM3"="/dev/ttyUSB0"), else
// /dev/ttyS<number - 1>. A name that already is an absolute path is taken as it is.
#include "platform/Component.h"
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

ZP_DECLARE_EXCEPTION(EVaCommError, Exception);

QString SerialPortDevicePath(const QString &DeviceName);
// The device a port name opens without the map: /dev/ttyS<number - 1>; empty for a name that
// is not "COM" and a number from 1.
QString SerialPortDefaultPath(const QString &DeviceName);
// The map's device for a port name; empty when there is none, or when the value there is no
// absolute path (then the default device applies) or the map cannot be read.
QString SerialPortMapping(const QString &DeviceName);
// Maps a port name ("COM" and a number from 1) to a device; an empty Path removes the entry, so
// that the default device applies again. Only an absolute path without "." or ".." steps that
// names a character device present now (through links too) is written: anything else raises
// EVaCommError and leaves the map as it was. A map that cannot be written raises
// ERegistryException.
void SetSerialPortMapping(const QString &DeviceName, const QString &Path);
// The serial devices of USB adapters present in Folder: ttyUSB<n> and ttyACM<n> that are
// character devices (through links too), as paths in Folder, ttyACM before ttyUSB and each kind
// by number. Other names, and names that open no character device, are left out; a folder that
// cannot be read gives none.
QStringList SerialPortDevices(const QString &Folder = QStringLiteral("/dev"));

// Bytes arrived (Count: how many wait now).
using TVaCommRxCharEvent = std::function<void(TObject *Sender, int Count)>;
// The port failed (Errors: the system's error number).
using TVaCommErrorEvent = std::function<void(TObject *Sender, int Errors)>;

class TVaComm : public TComponent
{
    ZP_CLASSNAME(TVaComm)
public:
    explicit TVaComm(TComponent *AOwner = nullptr);
    ~TVaComm() override;

    // Virtual for the status pictures' tests, which show ports in chosen states.
    virtual bool Active() const;
    virtual QString DeviceName() const { return FDeviceName; }
    void SetDeviceName(const QString &Value) { FDeviceName = Value; }
    // The device file that DeviceName opens.
    QString DevicePath() const { return SerialPortDevicePath(FDeviceName); }
    int BaudRate() const { return FBaudRate; }
    // A rate the system does not know raises EVaCommError; an open port takes it at once.
    void SetBaudRate(int Value);
    // Writes go straight to the device; there is no write buffer to turn off here.
    bool DirectWrite() const { return FDirectWrite; }
    void SetDirectWrite(bool Value) { FDirectWrite = Value; }

    // Opens the device 8N1 without flow control; raises EVaCommError when it cannot.
    void Open();
    void Close();
    // Drops what was received and not read yet.
    void PurgeRead();
    // Writes all bytes; false (and OnError) when the device refuses.
    bool WriteBuf(const QByteArray &Data);
    // Everything received so far, without waiting.
    QByteArray ReadText();
    // The number of received bytes waiting.
    int ReadBufUsed() const;
    // Raises or lowers DTR; nothing while closed.
    void SetDTR(bool Value);

    TVaCommRxCharEvent OnRxChar() const { return FOnRxChar; }
    void SetOnRxChar(TVaCommRxCharEvent Value);
    TVaCommErrorEvent OnError() const { return FOnError; }
    void SetOnError(TVaCommErrorEvent Value) { FOnError = std::move(Value); }

private:
    void UpdateNotifier();
    void DataArrived();

    struct TPrivate;
    std::unique_ptr<TPrivate> D;
    QString FDeviceName;
    int FBaudRate = 9600;
    bool FDirectWrite = true;
    TVaCommRxCharEvent FOnRxChar;
    TVaCommErrorEvent FOnError;
};
