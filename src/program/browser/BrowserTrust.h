#pragma once
// The deployment's certificate authorities for the browsers' pages. The engine trusts the system's
// authorities only; a page whose server has a certificate of the institution's own authority (the
// CA file of the deployment) is shown when its chain verifies against that file's certificates.
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

// True when Chain (the server's certificate first, then the ones it sent with it) verifies with the
// certificates of the PEM file CaFile as the only trust anchors: every certificate valid now, the
// server's certificate issued for the host name or IP address of Url (its subject alternative
// names) and for server authentication. Otherwise false, and Why tells what failed.
bool ChainVerifiesWithCaFile(const QList<QSslCertificate> &Chain, const QUrl &Url, const QString &CaFile,
                             QString &Why);
