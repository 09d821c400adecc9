/*
 * Asks a server, over a short-lived TLS connection of its own, for the hash of each given name and
 * returns the well-formed answers. The connection is set up completely before it is activated;
 * then one question goes out per name and messages are pumped until enough answers came, time ran
 * out or the connection closed. A name missing from the result has no usable hash.
 */
#include "program/startup/UpdateHashes.h"

#include "program/startup/SelectedDatabase.h"
#include "program/startup/ZephroDeployment.h"
#include "program/startup/ZephroProxy.h"
#include "program/startup/uZephro.h"

#include "package/messaging/RudeIOClientLeanWire.h"
#include "platform/Application.h"
#include "platform/CodePage.h"
#include "platform/Threads.h"

#include <QFile>
#include <QRegularExpression>

#include <chrono>
#include <thread>

std::map<QString, QString> FetchUpdateHashes(const QString &Address, std::uint16_t Port, const QStringList &Names,
                                             int TimeoutMs)
{
    std::map<QString, QString> Result;
    if (Address.isEmpty() || Port == 0 || Names.isEmpty())
        return Result;
    TRudeIOClientLeanWire W(nullptr);
    W.SetCompression(acRudeZLib);
    W.SetFUseSSL(true);
    const QString CaFile = gSelectedDatabase.DeploymentInUse().TlsCaFile;
    if (!CaFile.isEmpty())
        W.ClientSocket()->SetSSLCAFile(QFile::encodeName(CaFile));
    W.SetUserName(QByteArray());
    W.SetPassword(QByteArray());
    W.SetLoginMode(lmCredentials);
    if (PROXY)
        SetProxy(W.GetSocks(), true);
    W.SetAddress(Address);
    W.SetPort(Port);
    static const QRegularExpression Hex(QStringLiteral("^[0-9a-f]{64}$"));
    int Answers = 0;
    W.OnCodedMessage = [&](TObject *, std::int32_t Id, const QString &Msg) {
        if (Id != 1026)
            return;
        // Counted before the checks, so a malformed answer does not keep the loop waiting until
        // the deadline: three names with one bad answer end the wait with two entries.
        ++Answers;
        const int Eq = Msg.indexOf(u'=');
        const QString Name = Msg.left(Eq), Hash = Msg.mid(Eq + 1).trimmed().toLower();
        // Without an equals sign Eq is -1 and the message is dropped, as are names that were not
        // asked for.
        if (Eq > 0 && Names.contains(Name) && Hex.match(Hash).hasMatch())
            Result[Name] = Hash;
    };
    W.OnError = [](TObject *, const QString &, std::int32_t &Code) { Code = 0; };
    // Set before connecting, so the connection time counts towards TimeoutMs.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    try {
        W.SetActive(true);
        if (!W.GetActive())
            return Result;
        for (const QString &Name : Names)
            W.SendCodedMessage(1026, ToAnsi(Name));
        // The answers arrive as posted events of the wire.
        while (Answers < Names.size() && std::chrono::steady_clock::now() < Deadline && W.GetActive()) {
            Application->ProcessMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        W.SetActive(false);
    } catch (...) {
        // No connection: no hash, so nothing downloaded is run.
    }
    return Result;
}
