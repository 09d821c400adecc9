#pragma once
// The user's web proxy: found from the "/y" text or, without one, from the system's proxy
// settings ($http_proxy and $https_proxy), kept as one proxy for plain web traffic (port 80) and
// one for secure traffic (port 443), and put into a wire's proxy record as an HTTP tunnel.
#include <QString>

#include <cstdint>

class TRudeIOSocks;

// The proxy for port 80 traffic and the one for port 443 traffic; empty and 0 when none.
extern QString PROXY80ADR;
extern std::int32_t PROXY80PORT;
extern QString PROXY443ADR;
extern std::int32_t PROXY443PORT;

// Finds the proxies in adr (entries separated by blanks: "host[:port]" for both kinds of traffic,
// "HTTP=host[:port]", "HTTPS=host[:port]"; a missing or bad port, a number outside 0 to 65535
// too, is 8080; a port 0 takes the other proxy's) and sets the four globals and PROXYSTR:
// "host:port" when both proxies are the same, else "HTTP:host:port HTTPS:host:port" (":0"
// without any proxy). An empty adr reads the system's settings.
void GetProxy(QString adr);
// The system's proxy settings in the form GetProxy reads: "HTTP=host:port HTTPS=host:port" from
// $http_proxy and $https_proxy (either letter case); scheme, credentials and path are dropped.
QString SystemProxySettings();
// The wire connects directly, or through an HTTP tunnel to the port 80 (port80) or port 443 proxy
// when that one has an address and a port.
void SetProxy(TRudeIOSocks *ProxySocks, bool port80);
