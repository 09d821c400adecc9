// The serial devices present (a folder of links to pty pairs standing in for /dev) and the
// serial-port map that names a port's device.
#include "fixtures/PtyPair.h"
#include "fixtures/Waiting.h"
#include "PrintQt.h"
#include "platform/Registry.h"
#include "platform/VaComm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString cMapKey = QStringLiteral("Software\\Zephro\\SerialPorts");

class SerialPorts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RegDir.isValid() && DevDir.isValid());
        SetRegistryDirectory(RegDir.path());
        ASSERT_TRUE(PtyA.Ok() && PtyB.Ok());
    }
    void TearDown() override { SetRegistryDirectory(QString()); }

    QString Dev(const QString &Name) const { return DevDir.path() + u'/' + Name; }
    void Link(const QString &Name, const QString &Target) const
    {
        ASSERT_TRUE(QFile::link(Target, Dev(Name))) << Name.toStdString();
    }
    // The map's raw value, as the store holds it; a null string when there is none.
    QString Stored(const QString &Port) const
    {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        if (!Reg.OpenKeyReadOnly(cMapKey) || !Reg.ValueExists(Port))
            return QString();
        return Reg.ReadString(Port);
    }

    QTemporaryDir RegDir, DevDir;
    TPtyPair PtyA, PtyB;
};

TEST_F(SerialPorts, ListsTheUsbAdaptersPresentInKindAndNumberOrder)
{
    for (const char *Name : {"ttyUSB10", "ttyUSB2", "ttyACM1", "ttyUSB0"})
        Link(QString::fromLatin1(Name), PtyA.SlavePath());
    // Not adapters, not numbered as the system numbers them, or not a character device.
    for (const char *Name : {"ttyS0", "ttyUSB", "ttyUSB3x", "xttyACM2", "ttyusb4", "pts"})
        Link(QString::fromLatin1(Name), PtyB.SlavePath());
    Link(QStringLiteral("ttyUSB5"), Dev(QStringLiteral("gone")));
    QFile Plain(Dev(QStringLiteral("ttyUSB6")));
    ASSERT_TRUE(Plain.open(QIODevice::WriteOnly));
    Plain.close();
    ASSERT_TRUE(QDir(DevDir.path()).mkdir(QStringLiteral("ttyACM7")));

    EXPECT_EQ(SerialPortDevices(DevDir.path()),
              QStringList({Dev("ttyACM1"), Dev("ttyUSB0"), Dev("ttyUSB2"), Dev("ttyUSB10")}));
    EXPECT_EQ(SerialPortDevices(Dev(QStringLiteral("missing"))), QStringList());
    // The system's own folder answers too (with whatever adapters are plugged in).
    for (const QString &Path : SerialPortDevices())
        EXPECT_TRUE(Path.startsWith(QLatin1String("/dev/tty"))) << Path.toStdString();
}

TEST_F(SerialPorts, TheMapNamesThePortsDeviceAndTakesOnlyDevicePaths)
{
    Link(QStringLiteral("ttyUSB0"), PtyA.SlavePath());
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(SerialPortDefaultPath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    EXPECT_EQ(SerialPortDefaultPath(QStringLiteral("COM0")), QString());

    SetSerialPortMapping(QStringLiteral("COM3"), Dev("ttyUSB0"));
    EXPECT_EQ(Stored(QStringLiteral("COM3")), Dev("ttyUSB0"));
    EXPECT_EQ(SerialPortMapping(QStringLiteral("com3")), Dev("ttyUSB0"));
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM3")), Dev("ttyUSB0"));
    EXPECT_EQ(SerialPortDefaultPath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));

    // Anything but the path of a device present is refused, and the map keeps its entry.
    const struct
    {
        const char *Port;
        QString Path;
    } Refused[] = {
        {"COM3", QStringLiteral("ttyUSB0")},
        {"COM3", DevDir.path() + QStringLiteral("/../") + QDir(DevDir.path()).dirName() + QStringLiteral("/ttyUSB0")},
        {"COM3", DevDir.path() + QStringLiteral("//ttyUSB0")},
        {"COM3", Dev("ttyUSB9")},
        {"COM3", DevDir.path()},
        {"COM3", RegDir.path() + QStringLiteral("/HKCU.ini")},
        {"COM3", QStringLiteral("/dev/ttyUSB0\n\"x\"=\"y")},
        {"COM0", Dev("ttyUSB0")},
        {"LPT1", Dev("ttyUSB0")},
        {"COM3\\x", Dev("ttyUSB0")},
    };
    for (const auto &R : Refused) {
        EXPECT_THROW(SetSerialPortMapping(QString::fromLatin1(R.Port), R.Path), EVaCommError)
            << R.Port << " = " << R.Path.toStdString();
        EXPECT_EQ(Stored(QStringLiteral("COM3")), Dev("ttyUSB0")) << R.Path.toStdString();
    }

    // An empty path gives the port its default device back; removing what is not there is no fault.
    SetSerialPortMapping(QStringLiteral("COM3"), QString());
    EXPECT_TRUE(Stored(QStringLiteral("COM3")).isNull());
    EXPECT_EQ(SerialPortDevicePath(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
    SetSerialPortMapping(QStringLiteral("COM4"), QString());
    EXPECT_TRUE(Stored(QStringLiteral("COM4")).isNull());
}

TEST_F(SerialPorts, APortNamedByItsNumberOpensTheMappedDevice)
{
    Link(QStringLiteral("ttyACM0"), PtyA.SlavePath());
    SetSerialPortMapping(QStringLiteral("COM5"), Dev("ttyACM0"));
    TVaComm Port;
    Port.SetDeviceName(QStringLiteral("COM5"));
    EXPECT_EQ(Port.DevicePath(), Dev("ttyACM0"));
    Port.Open();
    ASSERT_TRUE(Port.Active());
    ASSERT_TRUE(PtyA.Send("4711\r"));
    QByteArray Got;
    EXPECT_TRUE(zptest::WaitUntil([&] {
        Got += Port.ReadText();
        return Got.size() >= 5;
    }));
    EXPECT_EQ(Got, QByteArray("4711\r"));
}

} // namespace
