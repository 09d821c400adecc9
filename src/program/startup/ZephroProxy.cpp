#include "program/startup/ZephroProxy.h"

#include "package/messaging/RudeIOClientSocket.h"
#include "program/startup/uDef.h"
#include "program/startup/uZephro.h"

#include "platform/SysUtils.h"

QString PROXY80ADR;
std::int32_t PROXY80PORT = 0;
QString PROXY443ADR;
std::int32_t PROXY443PORT = 0;

namespace {

// "scheme://user:password@host:port/path" gives "host:port".
QString ProxyHostPort(QString Value)
{
    Value = Value.trimmed();
    const qsizetype Scheme = Value.indexOf(QLatin1String("://"));
    if (Scheme >= 0)
        Value = Value.mid(Scheme + 3);
    const qsizetype Path = Value.indexOf(u'/');
    if (Path >= 0)
        Value = Value.left(Path);
    const qsizetype At = Value.lastIndexOf(u'@');
    if (At >= 0)
        Value = Value.mid(At + 1);
    // A blank or "=" would change how the entry is read.
    if (Value.contains(u' ') || Value.contains(u'='))
        return QString();
    return Value;
}

QString Environment(const char *Lower, const char *Upper)
{
    const QString V = qEnvironmentVariable(Lower);
    return V.isEmpty() ? qEnvironmentVariable(Upper) : V;
}

void UseProxy(const QString &Text, QString &Address, std::int32_t &Port)
{
    if (Text.isEmpty() || Text.startsWith(u':') || Text.contains(u'='))
        return;
    const qsizetype Colon = Text.indexOf(u':');
    if (Colon >= 0) {
        Address = Text.left(Colon);
        // A number that is no port ("-2", "99999") is taken as a port that is not a number; 0
        // stays, for the completion to give it the other proxy's port.
        Port = StrToIntDef(Text.mid(Colon + 1), 8080);
        if (Port < 0 || Port > 65535)
            Port = 8080;
    } else {
        Address = Text;
        Port = 8080;
    }
}

} // namespace

QString SystemProxySettings()
{
    const QString Http = ProxyHostPort(Environment("http_proxy", "HTTP_PROXY"));
    const QString Https = ProxyHostPort(Environment("https_proxy", "HTTPS_PROXY"));
    QString R;
    if (!Http.isEmpty())
        R = QStringLiteral("HTTP=") + Http;
    if (!Https.isEmpty())
        R += (R.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("HTTPS=") + Https;
    return R;
}

void GetProxy(QString adr)
{
    if (adr.isEmpty())
        adr = SystemProxySettings().trimmed();
    PROXY80ADR.clear();
    PROXY80PORT = 0;
    PROXY443ADR.clear();
    PROXY443PORT = 0;
    const auto Complete = [] {
        if (PROXY80ADR.isEmpty())
            PROXY80ADR = PROXY443ADR;
        if (PROXY443ADR.isEmpty())
            PROXY443ADR = PROXY80ADR;
        if (PROXY80PORT == 0)
            PROXY80PORT = PROXY443PORT;
        if (PROXY443PORT == 0)
            PROXY443PORT = PROXY80PORT;
        // The short form of a host named like a tag of the long one ("http:8080") would read as
        // that tag: such a host is written in the long form.
        const bool LooksTagged = PROXY80ADR.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
                                 PROXY80ADR.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
        if (PROXY80ADR == PROXY443ADR && PROXY80PORT == PROXY443PORT && !LooksTagged)
            PROXYSTR = PROXY80ADR + u':' + QString::number(PROXY80PORT);
        else
            PROXYSTR = QStringLiteral("HTTP:") + PROXY80ADR + u':' + QString::number(PROXY80PORT) +
                       QStringLiteral(" HTTPS:") + PROXY443ADR + u':' + QString::number(PROXY443PORT);
    };
    try {
        while (!adr.isEmpty()) {
            QString Entry, Rest;
            GetFirstStr(adr, Entry, Rest);
            adr = Rest;
            const QString Upper = Entry.toUpper();
            const qsizetype Http = Upper.indexOf(QLatin1String("HTTP="));
            if (Http >= 0) {
                UseProxy(Entry.mid(Http + 5), PROXY80ADR, PROXY80PORT);
            } else if (Entry.contains(u'=')) {
                const qsizetype Https = Upper.indexOf(QLatin1String("HTTPS="));
                if (Https >= 0)
                    UseProxy(Entry.mid(Https + 6), PROXY443ADR, PROXY443PORT);
            } else {
                UseProxy(Entry, PROXY80ADR, PROXY80PORT);
                UseProxy(Entry, PROXY443ADR, PROXY443PORT);
            }
        }
    } catch (...) {
        Complete();
        throw;
    }
    Complete();
}

void SetProxy(TRudeIOSocks *ProxySocks, bool port80)
{
    if (!ProxySocks)
        return;
    ProxySocks->Version = ioNoSocks;
    const QString &Address = port80 ? PROXY80ADR : PROXY443ADR;
    const std::int32_t Port = port80 ? PROXY80PORT : PROXY443PORT;
    // A port that does not fit a port number (only 0 can come from the settings, but the
    // globals are anyone's) leaves the wire direct as well.
    if (!Address.isEmpty() && Port > 0 && Port <= 65535) {
        ProxySocks->Address = Address;
        ProxySocks->Port = std::uint16_t(Port);
        ProxySocks->Version = ioHTTPTunnel;
    }
}
