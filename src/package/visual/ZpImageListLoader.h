#pragma once
// The icon-strip cache: PNG strips of square icons delivered by the host for a fixed set of
// source sizes, kept as files in a cache folder, and every other size made from them by Lanczos
// scaling and kept as a file of its own. The core owns the settings and the image lists and
// calls LoadImageList for each list of a DPI entry.
#include "package/visual/ZpCore.h"
#include "package/visual/ZpImageList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

// The sizes the host can deliver, in increasing order (indexes 0..36).
constexpr int cImageListSourceSizeCount = 37;
extern const int cImageListSourceSizes[cImageListSourceSizeCount];
// A cached file counts as current while the host's change time is at most this after its time.
constexpr int cImageListCacheToleranceSecs = 10 * 60;

// The host's answers for one source size (the core's callback types): the time and hash of its
// newest strip (false: unknown), and the strip's PNG bytes (false: fetching failed). The hash is
// the MD5 of the file, as hex digits or as its 16 bytes read as ANSI characters.
using TZpStripDateTimeAndHashProc = TProcGetNewDataDateTimeAndHash;
using TZpStripDataProc = TProcGetNewData;

struct TZpImageListLoaderSettings
{
    QString CachePath; // with a trailing delimiter; empty switches loading off
    QString CacheFilePrefix;
    QString CacheFilePostfix;
    TZpStripDateTimeAndHashProc ProcGetNewDataDateTimeAndHash;
    TZpStripDataProc ProcGetNewData;
};

class TZpImageListLoader
{
public:
    explicit TZpImageListLoader(TZpImageListLoaderSettings Settings) : FSettings(std::move(Settings)) {}
    // The loader with the core's current settings.
    static TZpImageListLoader FromCore(const TZpCore &Core);
    const TZpImageListLoaderSettings &Settings() const { return FSettings; }

    // Cache path + prefix + decimal size + postfix.
    QString GetCachedFilePathName(int Size) const;
    // Frees what the two hold; true with the file's bytes and its picture when the file exists
    // and decodes as a PNG strip, else both empty.
    static bool OpenCachedPNG(const QString &FileName, QByteArray &PNGStream, std::unique_ptr<TPngImage> &PNGImage);
    // Chooses the source size; in lilmGoUp/lilmGoDown the chosen file is opened.
    bool GetImageListBaseSize(int RequestedSize, TLoadImageListMode Mode, int BaseSizeIndex, int &SizeFrom,
        int &SizeFromIdx, QString &CachedDataFileName, QByteArray &PNGStream,
        std::unique_ptr<TPngImage> &PNGImage) const;
    // Fills List (cleared, sized ImageListSize) from the strips; true when it was loaded.
    bool LoadImageList(TZpImageList *List, int ImageListSize, TLoadImageListMode Mode = lilmNormal,
        int BaseSizeIndex = 0) const;

    // The source-size table index of Size, -1 when it is not in the table.
    static int SourceSizeIndex(int Size);
    // Whether the host's hash names these file bytes.
    static bool HashMatches(const QByteArray &FileBytes, const QString &NewDataHash);
    // Writes a cache file through a temporary file and a rename; false when it cannot be written.
    static bool WriteCacheFile(const QString &FileName, const QByteArray &Data);

private:
    TZpImageListLoaderSettings FSettings;
};
