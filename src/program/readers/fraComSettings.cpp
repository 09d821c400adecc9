#include "program/readers/fraComSettings.h"

#include "program/readers/DataModuleReaders.h"
#include "program/startup/MsgBoxes.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "package/controls/ZpBevel.h"
#include "package/controls/ZpCheckBox.h"
#include "package/controls/ZpComboBox.h"
#include "package/controls/ZpImage.h"
#include "package/controls/ZpLabel.h"
#include "package/controls/ZpSpinEdit.h"
#include "package/richtext/HxHTMLText.h"
#include "package/visual/ZpLabeledEditControl.h"
#include "platform/Application.h"
#include "platform/StringList.h"
#include "platform/VaComm.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <tuple>

namespace {

QString StateText(const char *Colour, const QString &Text)
{
    return QStringLiteral("<font color=\"%1\">").arg(QLatin1String(Colour)) + Text.toHtmlEscaped() +
           QStringLiteral("</font>");
}

void ShowState(TZpLabel *Label, bool usePort, bool Works)
{
    if (!Label)
        return;
    if (!usePort)
        Label->SetText(StateText("#808080", QStringLiteral("...")));
    else if (Works)
        Label->SetText(StateText("#008000", TrA(QStringLiteral("v pořádku"))));
    else
        Label->SetText(StateText("#ff0000", TrA(QStringLiteral("nepřipojen"))));
}

} // namespace

int ZpLabelTextWidth(TZpLabeledEditControl *Control)
{
    // Laid out by the label's own text object in the font the control wants at its DPI now (the
    // label is bold, say, and its font follows a change of DPI only when it is drawn).
    Control->LabelInfo()->DoUpdateFont(false);
    return Control->LabelInfo()->CaptionText()->NeededRect().Width();
}

void TestComPort(TVaComm *Port, TZpLabel *Label, bool usePort)
{
    ShowState(Label, usePort, usePort && Port && Port->Active());
}

void TestUsbPort(const QString &CardReaderName, TZpLabel *Label, bool usePort)
{
    ShowState(Label, usePort, usePort && DMRead && DMRead->UsbSmartCard &&
                                  DMRead->UsbSmartCard->GetCardReaderOnline(CardReaderName));
}

TZpFrameComSettings::TZpFrameComSettings(TComponent *AOwner) : TZpFrame(AOwner)
{
    SetName(QStringLiteral("ZpFrameComSettings"));
    SetTranslateModul(trmZephro);
    SetStateButton(TSetOfExStateButton{esbRefresh});
    SetDoubleBuffered(true);
    // Laid out at 96 DPI and scaled to the screen's.
    const auto Px = [this](int Pix) { return GetDPIpix(Pix); };
    // Taller than designed by a row of each port's device.
    SetBounds(Px(0), Px(0), Px(402), Px(350));

    Bevel2 = new TZpBevel(this);
    Bevel2->SetName(QStringLiteral("Bevel2"));
    Bevel2->SetParent(this);
    Bevel2->SetStyle(bsFlatDark);
    Bevel2->SetShape(bsFrame);
    Bevel2->SetBounds(Px(0), Px(0), Px(402), Px(311));
    Bevel2->SetAlign(alTop);
    Bevel2->Constraints()->SetMinWidth(Px(401));
    Bevel2->Constraints()->SetMinHeight(Px(185));

    auto Image = [this, Px](const QString &Name, int Top, int Index) {
        auto *I = new TZpImage(this);
        I->SetName(Name);
        I->SetParent(this);
        I->SetImageListForControlType(ilt64);
        I->SetImageIndex(Index);
        I->SetBounds(Px(8), Px(Top), Px(64), Px(64));
        return I;
    };
    auto Check = [this, Px](const QString &Name, int Top, const QString &Caption) {
        auto *C = new TZpCheckBox(this);
        C->SetName(Name);
        C->SetParent(this);
        C->SetCaption(Caption);
        C->SetBounds(Px(80), Px(Top), Px(305), Px(22));
        return C;
    };
    auto Spin = [this, Px](const QString &Name, int Top, const QString &Caption) {
        auto *E = new TZpSpinEdit(this);
        E->SetName(Name);
        E->SetParent(this);
        E->SetMinValue(1);
        E->SetMaxValue(255);
        E->SetCaption(Caption);
        E->LabelInfo()->SetWidth(Px(240));
        E->SetBounds(Px(82), Px(Top), Px(303), Px(22));
        E->SetTextValue(QStringLiteral("1"));
        return E;
    };
    // Labels whose texts are not translated as they stand: the states are translated where they
    // are set, the devices are paths.
    auto Label = [this, Px](const QString &Name, int Left, int Top, int Width) {
        auto *L = new TZpLabel(this);
        L->SetName(Name);
        L->SetParent(this);
        L->SetAutoSize(false);
        L->SetTranslateType(trNone);
        L->SetBounds(Px(Left), Px(Top), Px(Width), Px(18));
        return L;
    };
    auto State = [Label](const QString &Name, int Top) {
        TZpLabel *L = Label(Name, 328, Top, 70);
        L->SetHTMLEnabled(true);
        L->SetText(QStringLiteral("..."));
        return L;
    };
    // The device a port number opens; a path too long for its room ends in an ellipsis, and the
    // hint shows it whole.
    auto Opens = [Label](const QString &Name, int Top) {
        TZpLabel *L = Label(Name, 90, Top, 230);
        L->SetEllipsis(teEnd);
        L->SetShowHint(true);
        return L;
    };
    auto Devices = [this, Px](const QString &Name, int Top) {
        auto *C = new TZpComboBox(this);
        C->SetName(Name);
        C->SetParent(this);
        C->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
        // A port always opens some device: the default one at least.
        C->SetRequiredValue(true);
        C->SetCaption(QStringLiteral("Zařízení portu"));
        C->SetBounds(Px(82), Px(Top), Px(303), Px(22));
        return C;
    };

    ZpImage1 = Image(QStringLiteral("ZpImage1"), 12, 396);
    ZpCheckBoxCard = Check(QStringLiteral("ZpCheckBoxCard"), 12, QStringLiteral("Podporovat čtečku průkazů"));
    ZpSpinEditPortCard =
        Spin(QStringLiteral("ZpSpinEditPortCard"), 36, QStringLiteral("Nastavení čtečky průkazů - COM"));
    ZpLabelDeviceCard = Opens(QStringLiteral("ZpLabelDeviceCard"), 60);
    ZpLabelOK1 = State(QStringLiteral("ZpLabelOK1"), 60);
    ZpComboBoxDeviceCard = Devices(QStringLiteral("ZpComboBoxDeviceCard"), 81);
    ZpComboBoxUsbCardReader = new TZpComboBox(this);
    ZpComboBoxUsbCardReader->SetName(QStringLiteral("ZpComboBoxUsbCardReader"));
    ZpComboBoxUsbCardReader->SetParent(this);
    ZpComboBoxUsbCardReader->SetComboBoxPredefinedStyle(ecsZephroStandardDropDownList);
    ZpComboBoxUsbCardReader->SetRequiredValue(true);
    ZpComboBoxUsbCardReader->SetCaption(QStringLiteral("Volba čtečky průkazů USB"));
    ZpComboBoxUsbCardReader->LabelInfo()->SetWidth(Px(180));
    ZpComboBoxUsbCardReader->SetBounds(Px(80), Px(105), Px(305), Px(22));
    ZpLabelOK3 = State(QStringLiteral("ZpLabelOK3"), 129);
    ZpCheckBoxCardBeep =
        Check(QStringLiteral("ZpCheckBoxCardBeep"), 149, QStringLiteral("Pípnout při přečtení průkazu"));

    ZpBevel1 = new TZpBevel(this);
    ZpBevel1->SetName(QStringLiteral("ZpBevel1"));
    ZpBevel1->SetParent(this);
    ZpBevel1->SetShape(bsTopLine);
    ZpBevel1->SetBounds(Px(8), Px(168), Px(383), Px(13));
    ZpBevel1->SetAnchors(TAnchors{akLeft, akTop, akRight});

    ZpImage2 = Image(QStringLiteral("ZpImage2"), 188, 395);
    ZpCheckBoxBarCode =
        Check(QStringLiteral("ZpCheckBoxBarCode"), 188, QStringLiteral("Podporovat čtečku čárového kódu"));
    ZpSpinEditPortBarCode =
        Spin(QStringLiteral("ZpSpinEditPortBarCode"), 212, QStringLiteral("Nastavení čtečky čárového kódu - COM"));
    ZpLabelDeviceBarCode = Opens(QStringLiteral("ZpLabelDeviceBarCode"), 236);
    ZpLabelOK2 = State(QStringLiteral("ZpLabelOK2"), 236);
    ZpComboBoxDeviceBarCode = Devices(QStringLiteral("ZpComboBoxDeviceBarCode"), 257);
    ZpCheckBoxBarCodeBeep =
        Check(QStringLiteral("ZpCheckBoxBarCodeBeep"), 286, QStringLiteral("Pípnout při přečtení kódu"));

    // The device rows follow the numbers as they are typed or stepped.
    ZpSpinEditPortCard->OnChange = [this](TObject *) {
        ShowDevice(ZpSpinEditPortCard, ZpComboBoxDeviceCard, ZpLabelDeviceCard);
    };
    ZpSpinEditPortBarCode->OnChange = [this](TObject *) {
        ShowDevice(ZpSpinEditPortBarCode, ZpComboBoxDeviceBarCode, ZpLabelDeviceBarCode);
    };

    FitLabels();

    OnDBRefresh = [this](TObject *Sender) { ZpFrameDBRefresh(Sender); };
    OnDBSave = [this](TObject *Sender) { ZpFrameDBSave(Sender); };
    OnCanClose = [this](TObject *Sender, bool &CanClose) { ZpFrameCanClose(Sender, CanClose); };
}

void TZpFrameComSettings::FitLabels()
{
    const auto Px = [this](int Pix) { return GetDPIpix(Pix); };
    // Each label as wide as its text, each field as wide as designed (a port number with its
    // buttons, a reader's name); a field never reaches beyond the frame's right margin as long as
    // its smallest useful width fits.
    const std::tuple<TZpLabeledEditControl *, int, int> Fields[] = {
        {ZpSpinEditPortCard, 63, 50}, {ZpComboBoxUsbCardReader, 125, 100}, {ZpSpinEditPortBarCode, 63, 50}};
    // The frame's right margin as designed, less where a long label needs the room.
    const int Room = std::max(Width(), Px(402)) - Px(8);
    for (const auto &[C, Designed, Least] : Fields) {
        const int Label = ZpLabelTextWidth(C) + C->LabelInfo()->GetSpacing() + Px(4);
        const int Field = std::max(Px(Least), std::min(Px(Designed), Room - C->Left() - Label));
        C->LabelInfo()->SetWidth(Label);
        C->SetBounds(C->Left(), C->Top(), Label + Field, C->Height());
    }
    // Each state stands below its field's right end, as designed.
    const std::pair<TZpLabel *, TZpLabeledEditControl *> States[] = {
        {ZpLabelOK1, ZpSpinEditPortCard}, {ZpLabelOK3, ZpComboBoxUsbCardReader}, {ZpLabelOK2, ZpSpinEditPortBarCode}};
    for (const auto &[L, C] : States)
        L->SetLeft(std::max(Px(328), std::min(C->Left() + C->Width() - Px(57), Room - L->Width())));
    // Each device list ends where its number's field ends, wide enough for a device's path; the
    // device a number opens stands left of the port's state.
    const std::tuple<TZpComboBox *, TZpSpinEdit *, TZpLabel *, TZpLabel *> Rows[] = {
        {ZpComboBoxDeviceCard, ZpSpinEditPortCard, ZpLabelDeviceCard, ZpLabelOK1},
        {ZpComboBoxDeviceBarCode, ZpSpinEditPortBarCode, ZpLabelDeviceBarCode, ZpLabelOK2}};
    for (const auto &[D, S, Opens, State] : Rows) {
        const int Label = ZpLabelTextWidth(D) + D->LabelInfo()->GetSpacing() + Px(4);
        const int Right = std::min(Room, std::max(S->Left() + S->Width(), D->Left() + Label + Px(130)));
        D->LabelInfo()->SetWidth(Label);
        D->SetBounds(D->Left(), D->Top(), Right - D->Left(), D->Height());
        Opens->SetBounds(Opens->Left(), Opens->Top(), State->Left() - Px(8) - Opens->Left(), Opens->Height());
    }
}

QString ComPortName(const QString &Number)
{
    static const QRegularExpression Digits(QStringLiteral("^[0-9]{1,3}$"));
    if (!Digits.match(Number).hasMatch())
        return QString();
    const int N = Number.toInt();
    // Named as the reader module names its port, so that the map's entry is the one it opens.
    return N >= 1 && N <= 255 ? QStringLiteral("COM") + Number : QString();
}

void TZpFrameComSettings::ShowDevice(TZpSpinEdit *Spin, TZpComboBox *Devices, TZpLabel *Opens)
{
    const QString Port = ComPortName(Spin->Text());
    if (Port.isEmpty()) {
        // A number being typed: no device to name yet, and the choice stays.
        Opens->SetText(QString());
        Opens->SetHint(QString());
        return;
    }
    const QString Now = SerialPortDevicePath(Port);
    Opens->SetText(Port + QStringLiteral(" = ") + Now);
    Opens->SetHint(Opens->Text());
    QStringList Paths{SerialPortDefaultPath(Port)};
    if (!Paths.contains(Now))
        Paths << Now;
    for (const QString &P : SerialPortDevices(SerialDeviceFolder))
        if (!Paths.contains(P))
            Paths << P;
    Devices->Clear();
    for (const QString &P : Paths)
        Devices->Items()->Add(P);
    Devices->SetItemIndexPrg(static_cast<int>(Paths.indexOf(Now)));
}

QString TZpFrameComSettings::SaveDevice(TZpSpinEdit *Spin, TZpComboBox *Devices)
{
    const QString Port = ComPortName(Spin->Text());
    const int Index = Devices->ItemIndex();
    // Only a choice the user made: the list of a number that was only stepped to shows what the
    // map holds already, and another reader on the same number keeps its choice.
    if (Port.isEmpty() || Index < 0 || Index >= Devices->Items()->Count() || !Devices->GetModified())
        return QString();
    const QString Chosen = Index == 0 ? QString() : Devices->Items()->Strings(Index);
    if (Chosen == SerialPortMapping(Port))
        return QString();
    try {
        SetSerialPortMapping(Port, Chosen);
    } catch (const Exception &E) {
        return E.Message;
    }
    return QString();
}

void TZpFrameComSettings::ZpFrameDBRefresh(TObject *)
{
    // The captions may have been translated since the frame was made.
    FitLabels();
    ZpSpinEditPortCard->SetTextValue(CommPortCard);
    ZpSpinEditPortBarCode->SetTextValue(CommPortBarCode);
    ZpCheckBoxCardBeep->SetCheckedPlain(BeepCardReader);
    ZpCheckBoxBarCodeBeep->SetCheckedPlain(BeepBarCodeReader);
    ZpCheckBoxCard->SetCheckedPlain(UseCardReader);
    ZpCheckBoxBarCode->SetCheckedPlain(UseBarCodeReader);

    QStringList Names;
    if (DMRead && DMRead->UsbSmartCard)
        Names = DMRead->UsbSmartCard->GetCardReaderList(true, QStringLiteral("\r\n")).split(QStringLiteral("\r\n"));
    if (!Names.isEmpty() && Names.constLast().isEmpty())
        Names.removeLast();
    if (Names.isEmpty())
        Names << QStringLiteral("vyberte čtečku karet");
    for (qsizetype i = Names.size() - 1; i >= 0; --i)
        if (Names[i].startsWith(QLatin1String("Bit4id")))
            Names.removeAt(i);
    ZpComboBoxUsbCardReader->Items()->Clear();
    for (const QString &N : Names)
        ZpComboBoxUsbCardReader->Items()->Add(N);
    const qsizetype At = Names.indexOf(UsbSmartCardReaderName);
    if (At > 0)
        ZpComboBoxUsbCardReader->SetItemIndexPrg(static_cast<int>(At));
    else if (!UsbSmartCardReaderName.isEmpty()) {
        // A reader chosen earlier and not connected now: a list that offers only its own items
        // shows it as an item of its own, chosen; saving it keeps the same name.
        ZpComboBoxUsbCardReader->Items()->Add(UsbSmartCardReaderName);
        ZpComboBoxUsbCardReader->SetItemIndexPrg(ZpComboBoxUsbCardReader->Items()->Count() - 1);
    }
    else
        ZpComboBoxUsbCardReader->SetItemIndexPrg(0);
    ShowDevices();

    SetAllValueToEnter(true);
    TestPort();
}

void TZpFrameComSettings::ShowDevices()
{
    ShowDevice(ZpSpinEditPortCard, ZpComboBoxDeviceCard, ZpLabelDeviceCard);
    ShowDevice(ZpSpinEditPortBarCode, ZpComboBoxDeviceBarCode, ZpLabelDeviceBarCode);
}

void TZpFrameComSettings::ZpFrameDBSave(TObject *)
{
    CommPortCard = ZpSpinEditPortCard->Text();
    CommPortBarCode = ZpSpinEditPortBarCode->Text();
    BeepCardReader = ZpCheckBoxCardBeep->Checked();
    BeepBarCodeReader = ZpCheckBoxBarCodeBeep->Checked();
    UseCardReader = ZpCheckBoxCard->Checked();
    UseBarCodeReader = ZpCheckBoxBarCode->Checked();
    const int Index = ZpComboBoxUsbCardReader->ItemIndex();
    if (Index > 0 && Index < ZpComboBoxUsbCardReader->Items()->Count())
        UsbSmartCardReaderName = ZpComboBoxUsbCardReader->Items()->Strings(Index);
    // The devices are mapped before the readers restart, so that they open the chosen ones.
    std::vector<TRefusedDevice> Refused;
    for (const auto &[Spin, Devices] : {std::pair{ZpSpinEditPortCard, ZpComboBoxDeviceCard},
                                        std::pair{ZpSpinEditPortBarCode, ZpComboBoxDeviceBarCode}}) {
        const QString Error = SaveDevice(Spin, Devices);
        if (!Error.isEmpty())
            Refused.push_back({Devices, ComPortName(Spin->Text()), Devices->Text(), Error});
    }
    if (!DMRead) {
        KeepRefused(Refused);
        return;
    }
    DMRead->SaveIniComPort();
    if (!NOREADERS) {
        try {
            DMRead->CloseComPort();
        } catch (...) {
        }
        try {
            DMRead->InitComPort();
        } catch (...) {
        }
        try {
            CheckCardReaderType();
        } catch (...) {
        }
    }
    // The devices as the map holds them now.
    ShowDevices();
    SetAllValueToEnter(true);
    TestPort();
    DMRead->SaveIniComPort();
    KeepRefused(Refused);
}

void TZpFrameComSettings::KeepRefused(const std::vector<TRefusedDevice> &Refused)
{
    // A choice the map refused stays chosen as a change not saved, and the user is told why.
    for (const TRefusedDevice &R : Refused) {
        R.Devices->SetTextValue(R.Choice);
        MsgError(TrA(QStringLiteral("Zařízení %1 se nepodařilo nastavit pro port %2.")).arg(R.Choice, R.Port).toHtmlEscaped() +
                 QStringLiteral("<br>") + R.Error.toHtmlEscaped());
    }
}

void TZpFrameComSettings::ZpFrameCanClose(TObject *, bool &CanClose)
{
    CanClose = AreAllValuesEqualEnter(true);
}

void TZpFrameComSettings::CheckCardReaderType()
{
    if (!DMRead)
        return;
    DMRead->TimerSL500A->SetEnabled(false);
    if (!DMRead->SL500A->VaComm())
        DMRead->SL500A->SetVaComm(DMRead->VaCommCard);
    if (DMRead->SL500A->TestReader()) {
        CommCardReaderType = crtSL500A;
        DMRead->TimerSL500A->SetEnabled(true);
    } else {
        CommCardReaderType = crtOld;
        DMRead->SL500A->SetVaComm(nullptr);
    }
}

void TZpFrameComSettings::TestPort()
{
    TestComPort(DMRead ? DMRead->VaCommCard : nullptr, ZpLabelOK1, UseCardReader);
    TestComPort(DMRead ? DMRead->VaCommBarCode : nullptr, ZpLabelOK2, UseBarCodeReader);
    TestUsbPort(UsbSmartCardReaderName, ZpLabelOK3, UseCardReader);
}
