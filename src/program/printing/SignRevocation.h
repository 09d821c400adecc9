#pragma once
// The revocation data of a signing certificate's chain, collected from the certificates' own
// addresses (OCSP responders and CRL distribution points) before the signature is made, and
// carried in the signature as Adobe's revocation information archive (attribute
// 1.2.840.113583.1.1.8), so that the signature can be checked later without those servers.
#include "platform/Exceptions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

typedef struct x509_st X509;

// A certificate of the chain is revoked: the signature is never made.
ZP_DECLARE_EXCEPTION(ESignRevoked, Exception);

struct TRevocationData
{
    std::vector<QByteArray> Crls;          // DER
    std::vector<QByteArray> OcspResponses; // DER
    // Certificates whose state could not be learned (no address, no answer, an answer that does
    // not verify), each with the reason.
    QStringList Unknown;
    bool Empty() const { return Crls.empty() && OcspResponses.empty(); }
};

// Fetches Url: GET when Body is empty, else POST of an OCSP request; raises on any failure.
using TRevocationFetch = std::function<QByteArray(const QString &Url, const QByteArray &Body)>;

// The data of Signer and of every certificate of Chain that is not self-signed, each checked
// against its issuer (found in Chain or Trusted). Raises ESignRevoked naming a revoked one.
TRevocationData CollectRevocationData(X509 *Signer, const std::vector<X509 *> &Chain,
                                      const std::vector<X509 *> &Trusted, const TRevocationFetch &Fetch);

// RevocationInfoArchival ::= SEQUENCE { crl [0] EXPLICIT SEQUENCE OF CRL OPTIONAL,
// ocsp [1] EXPLICIT SEQUENCE OF OCSPResponse OPTIONAL }, DER; empty for empty data.
QByteArray AdobeRevocationInfo(const TRevocationData &Data);
