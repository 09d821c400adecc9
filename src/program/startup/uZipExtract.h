#pragma once
// Extraction of the archives the program downloads (module libraries, the program's update).
#include <QString>

#include <cstdint>

// The most an archive may hold unpacked.
inline constexpr std::int64_t cZipExtractMaxUnpacked = std::int64_t(1) << 30;

// Extracts every entry of the archive into Folder (empty: the program's folder). The entries are
// first extracted into a temporary folder beside the target and moved into place only when all of
// them came out whole, so a failed extraction leaves the folder as it was. Refused (false):
// an unreadable archive, one over cZipExtractMaxUnpacked unpacked (declared or written), an entry
// whose name leads outside the folder or that is a link, an entry whose local header disagrees
// with the directory or that overlaps another, an entry that does not extract whole.
bool ZipExtract(const QString &ArchiveFileName, const QString &Folder);
// The same for an archive the caller has open (a single-part one): the bytes it checked are the
// ones extracted, whatever the file's name names meanwhile.
bool ZipExtract(int ArchiveHandle, const QString &Folder);
