// The application server's answers to a trial connection's questions for the update archives'
// hashes (coded message 1026): the program asks a TLS server wire on loopback, which answers each
// question with the next record of the input (driver/FuzzSupport.h). Whatever the answers, a hash
// is taken only for an archive that was asked about and only as 64 hexadecimal digits.
#include "driver/FuzzSupport.h"

#include "fixtures/TestCertificates.h"
#include "program/startup/UpdateHashes.h"

#include "package/messaging/RudeIOServerWire.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {

using fuzzsupport::Check;

const QStringList cArchives{QStringLiteral("zephro-2025.1.4.zip"), QStringLiteral("moduly.zip")};

struct TPeers
{
    TTestCertificates Certificates;
    TRudeIOSocketServerWire Wire;
    std::mutex Lock;
    std::deque<QString> Answers;

    TPeers()
    {
        Check(Certificates.Ok());
        // The program trusts the test authority for the wire's TLS.
        const QString deployment = fuzzsupport::ScratchFolder() + QStringLiteral("/zephro-deployment.ini");
        QFile d(deployment);
        Check(d.open(QIODevice::WriteOnly));
        d.write("[tls]\nca-file = " + QFile::encodeName(Certificates.CaCert()) + "\n");
        d.close();
        qputenv("ZEPHRO_DEPLOYMENT", QFile::encodeName(deployment));
        Wire.RudeSocketServer()->SetAddress(QStringLiteral("127.0.0.1"));
        Wire.RudeSocketServer()->SetListenerPeriod(20);
        Wire.RudeSocketServer()->SetMinThreads(2);
        Wire.SetPort(0);
        Wire.UseSSL = true;
        Wire.SSLCertificateFile = QFile::encodeName(Certificates.ServerCert());
        Wire.SSLPrivateKeyFile = QFile::encodeName(Certificates.ServerKey());
        Wire.Compression = acRudeZLib;
        Wire.OnClientLogin = [](TObject *, TRudeSocket *, TUserRecord *, const QString &, const QString &, bool &Verified,
                                TRudeParamList *) { Verified = true; };
        Wire.OnCodedMessage = [this](TObject *, TUserRecord *U, std::int32_t Id, const QString &) {
            if (Id != 1026)
                return;
            QString answer;
            {
                std::lock_guard<std::mutex> g(Lock);
                if (Answers.empty())
                    return;
                answer = Answers.front();
                Answers.pop_front();
            }
            Wire.SendCodedMessage(U, 1026, answer);
        };
        Wire.SetActive(true);
        Check(Wire.GetActive());
    }
};

TPeers &Peers()
{
    static TPeers *peers = [] {
        fuzzsupport::EnsureApplication();
        return new TPeers;
    }();
    return *peers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TPeers &p = Peers();
    const std::vector<fuzzsupport::TRecord> records = fuzzsupport::Records(data, size, 3);
    if (records.empty())
        return 0;
    {
        std::lock_guard<std::mutex> g(p.Lock);
        p.Answers.clear();
        for (const fuzzsupport::TRecord &r : records)
            p.Answers.push_back(QString::fromUtf8(r.Bytes));
    }
    const std::map<QString, QString> hashes =
        FetchUpdateHashes(QStringLiteral("127.0.0.1"), p.Wire.Port(), cArchives.mid(0, int(records.size())), 5000);
    static const QRegularExpression cHex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const auto &[name, hash] : hashes)
        Check(cArchives.contains(name) && cHex.match(hash).hasMatch());
    return 0;
}
