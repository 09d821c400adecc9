#pragma once
// The program's update archives are run only when their bytes are what the application server
// names: a fresh trial connection to the server asks for each archive's SHA-256 (coded message
// 1026 with the archive's name; the answer is the name, "=" and the hash in hex).
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

// The hash of each named archive, lower-case hex; an archive the server did not name within
// TimeoutMs (or named with no hash) is missing from the result.
std::map<QString, QString> FetchUpdateHashes(const QString &Address, std::uint16_t Port, const QStringList &Names,
                                             int TimeoutMs = 15000);
