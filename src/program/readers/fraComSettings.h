#pragma once
// The settings page of the card readers and the bar-code reader ("čtečky průkazů a čárového
// kódu"): readers on or off, the serial ports, the PC/SC reader, the beeps, and beside each
// reader whether it works. Saving stores the settings, restarts the readers and finds out which
// kind of serial card reader is on the card port.
#include "package/visual/ZpFrame.h"

#include <QString>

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

    TZpBevel *Bevel2 = nullptr;
    TZpImage *ZpImage1 = nullptr;
    TZpCheckBox *ZpCheckBoxCard = nullptr;
    TZpSpinEdit *ZpSpinEditPortCard = nullptr;
    TZpLabel *ZpLabelOK1 = nullptr;
    TZpComboBox *ZpComboBoxUsbCardReader = nullptr;
    TZpLabel *ZpLabelOK3 = nullptr;
    TZpCheckBox *ZpCheckBoxCardBeep = nullptr;
    TZpBevel *ZpBevel1 = nullptr;
    TZpImage *ZpImage2 = nullptr;
    TZpCheckBox *ZpCheckBoxBarCode = nullptr;
    TZpSpinEdit *ZpSpinEditPortBarCode = nullptr;
    TZpLabel *ZpLabelOK2 = nullptr;
    TZpCheckBox *ZpCheckBoxBarCodeBeep = nullptr;
};

// The state of a serial port, and of a PC/SC reader, in its label: "..." in grey when the reader
// is not in use, "v pořádku" in green when it works, "nepřipojen" in red otherwise.
void TestComPort(TVaComm *Port, TZpLabel *Label, bool usePort);
void TestUsbPort(const QString &CardReaderName, TZpLabel *Label, bool usePort);
// How wide the control's label text is drawn, in the label's own font.
int ZpLabelTextWidth(TZpLabeledEditControl *Control);
