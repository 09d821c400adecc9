#pragma once
// The settings page of the card readers and the bar-code reader ("čtečky průkazů a čárového
// kódu"): readers on or off, the serial ports, the PC/SC reader, the beeps, and beside each
// reader whether it works. Saving stores the settings, restarts the readers and finds out which
// kind of serial card reader is on the card port. Under each port number the page names the
// device that the number opens (the serial-port map's or the default one) and offers the
// serial devices of USB adapters present now; saving a choice maps the number to that device.
#include "package/visual/ZpFrame.h"

#include <QString>

#include <vector>

class TVaComm;
class TZpBevel;
class TZpCheckBox;
class TZpComboBox;
class TZpImage;
class TZpLabel;
class TZpLabeledEditControl;
class TZpSpinEdit;

class TZpFrameComSettings : public TZpFrame
{
    ZP_CLASSNAME(TZpFrameComSettings)
public:
    explicit TZpFrameComSettings(TComponent *AOwner);

    void ZpFrameDBRefresh(TObject *Sender);
    void ZpFrameDBSave(TObject *Sender);
    void ZpFrameCanClose(TObject *Sender, bool &CanClose);
    void CheckCardReaderType();
    void TestPort();
    // The labels of the ports and of the USB reader as wide as their texts (measured in the font
    // of the frame's DPI, after translation), so that no caption is cut; the fields keep their
    // widths inside the frame.
    void FitLabels();
    // The device row of a port: the label names the device that the number opens now, the list
    // offers the default device of the number, the mapped one and the adapters present, with
    // the number's own device chosen. While the text is no port number (being typed) the label
    // is empty and the list stays as it was.
    void ShowDevice(TZpSpinEdit *Spin, TZpComboBox *Devices, TZpLabel *Opens);
    // A changed device choice into the serial-port map: the default device removes the number's
    // entry, another one (only ever an item the list was given) is written. The cause when the
    // map refused it, else empty.
    QString SaveDevice(TZpSpinEdit *Spin, TZpComboBox *Devices);
    // Both device rows.
    void ShowDevices();

    // Where the serial devices are looked for (tests give a folder of their own).
    QString SerialDeviceFolder = QStringLiteral("/dev");

    TZpBevel *Bevel2 = nullptr;
    TZpImage *ZpImage1 = nullptr;
    TZpCheckBox *ZpCheckBoxCard = nullptr;
    TZpSpinEdit *ZpSpinEditPortCard = nullptr;
    TZpLabel *ZpLabelDeviceCard = nullptr;
    TZpLabel *ZpLabelOK1 = nullptr;
    TZpComboBox *ZpComboBoxDeviceCard = nullptr;
    TZpComboBox *ZpComboBoxUsbCardReader = nullptr;
    TZpLabel *ZpLabelOK3 = nullptr;
    TZpCheckBox *ZpCheckBoxCardBeep = nullptr;
    TZpBevel *ZpBevel1 = nullptr;
    TZpImage *ZpImage2 = nullptr;
    TZpCheckBox *ZpCheckBoxBarCode = nullptr;
    TZpSpinEdit *ZpSpinEditPortBarCode = nullptr;
    TZpLabel *ZpLabelDeviceBarCode = nullptr;
    TZpLabel *ZpLabelOK2 = nullptr;
    TZpComboBox *ZpComboBoxDeviceBarCode = nullptr;
    TZpCheckBox *ZpCheckBoxBarCodeBeep = nullptr;

private:
    struct TRefusedDevice
    {
        TZpComboBox *Devices;
        QString Port, Choice, Error;
    };
    void KeepRefused(const std::vector<TRefusedDevice> &Refused);
};

// The state of a serial port, and of a PC/SC reader, in its label: "..." in grey when the reader
// is not in use, "v pořádku" in green when it works, "nepřipojen" in red otherwise.
void TestComPort(TVaComm *Port, TZpLabel *Label, bool usePort);
void TestUsbPort(const QString &CardReaderName, TZpLabel *Label, bool usePort);
// "COM" and the number a spin edit's text names (1 to 255), empty for any other text.
QString ComPortName(const QString &Number);
// How wide the control's label text is drawn, in the label's own font.
int ZpLabelTextWidth(TZpLabeledEditControl *Control);
