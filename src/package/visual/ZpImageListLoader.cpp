/*
 * Fills an image list with icons of one size from PNG strips cached on disk. LoadImageList picks a
 * source size, compares its cached file with the host's time and hash, and fetches and stores a
 * new strip when the file is outdated. A list of the source size takes that strip directly;
 * another size takes a scaled strip with a file of its own. When no strip can be had, the method
 * calls itself to search larger cached sizes and then smaller ones, and since the mode only moves
 * from normal to up to down, this ends. Between calls only the settings and the files persist.
 */
#include "package/visual/ZpImageListLoader.h"

#include "platform/CodePage.h"
#include "platform/SaveFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// The order matters: the base size search takes the first entry that is large enough, and the up
// and down modes step through neighbouring indexes.
const int cImageListSourceSizes[cImageListSourceSizeCount] = {12, 16, 17, 18, 19, 20, 21, 22, 24, 25, 26, 27, 28,
    29, 30, 32, 33, 36, 40, 48, 60, 64, 66, 68, 70, 72, 73, 76, 80, 86, 88, 89, 96, 112, 128, 160, 192};

namespace {

// The host's time is later than the file's time plus the tolerance (a missing file is infinitely old).
bool NewerThanFile(const QDateTime &NewDataDateTime, const QString &FileName)
{
    const QFileInfo Info(FileName);
    if (!Info.exists())
        return true;
    // With a file time of 12:00 a host time of 12:10 still counts as current; anything later does
    // not.
    return NewDataDateTime > Info.lastModified().addSecs(cImageListCacheToleranceSecs);
}

std::unique_ptr<TPngImage> MakePicture(const QImage &Image)
{
    auto Png = std::make_unique<TPngImage>();
    Png->SetImage(Image);
    return Png;
}

} // namespace

TZpImageListLoader TZpImageListLoader::FromCore(const TZpCore &Core)
{
    // The braces fill the settings by position, so this order must follow the fields of the
    // struct.
    return TZpImageListLoader({Core.ImageListLoaderCachePath(), Core.ImageListLoaderCacheFilePrefix(),
        Core.ImageListLoaderCacheFilePostfix(), Core.ImageListLoaderProcGetNewDataDateTimeAndHash(),
        Core.ImageListLoaderProcGetNewData()});
}

int TZpImageListLoader::SourceSizeIndex(int Size)
{
    for (int i = 0; i < cImageListSourceSizeCount; ++i)
        if (cImageListSourceSizes[i] == Size)
            return i;
    return -1;
}

QString TZpImageListLoader::GetCachedFilePathName(int Size) const
{
    return FSettings.CachePath + FSettings.CacheFilePrefix + QString::number(Size) + FSettings.CacheFilePostfix;
}

bool TZpImageListLoader::OpenCachedPNG(const QString &FileName, QByteArray &PNGStream,
    std::unique_ptr<TPngImage> &PNGImage)
{
    PNGStream.clear();
    PNGImage.reset();
    QFile File(FileName);
    if (FileName.isEmpty() || !File.open(QIODevice::ReadOnly))
        return false;
    QByteArray Bytes = File.readAll();
    QImage Image;
    // readAll returns what it got even after a read error, so the error state is checked as well
    // as the decoding.
    if (File.error() != QFileDevice::NoError || !ZpDecodeStripPNG(Bytes, Image))
        return false;
    PNGStream = std::move(Bytes);
    PNGImage = MakePicture(Image);
    return true;
}

bool TZpImageListLoader::HashMatches(const QByteArray &FileBytes, const QString &NewDataHash)
{
    // The digest covers the file's bytes, not its pixels: the same picture compressed differently
    // does not match.
    const QByteArray Digest = QCryptographicHash::hash(FileBytes, QCryptographicHash::Md5);
    if (NewDataHash.size() == 32 && NewDataHash.compare(QString::fromLatin1(Digest.toHex()), Qt::CaseInsensitive) == 0)
        return true;
    return NewDataHash == FromAnsi(Digest);
}

bool TZpImageListLoader::WriteCacheFile(const QString &FileName, const QByteArray &Data)
{
    // Another instance reading the folder sees the old file or the whole new one, never half.
    QSaveFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        return false;
    // A short write is cancelled, which leaves an existing cache file untouched.
    if (File.write(Data) != Data.size()) {
        File.cancelWriting();
        return false;
    }
    return CommitSaveFile(File);
}

bool TZpImageListLoader::GetImageListBaseSize(int RequestedSize, TLoadImageListMode Mode, int BaseSizeIndex,
    int &SizeFrom, int &SizeFromIdx, QString &CachedDataFileName, QByteArray &PNGStream,
    std::unique_ptr<TPngImage> &PNGImage) const
{
    SizeFrom = 0;
    SizeFromIdx = 0;
    CachedDataFileName.clear();
    PNGStream.clear();
    PNGImage.reset();
    switch (Mode) {
    case lilmNormal: {
        SizeFromIdx = SourceSizeIndex(RequestedSize);
        // A size outside the table uses the first entry at least twice as large, so that scaling
        // goes down: 23 needs 46 and takes 48. A request of 100 finds no 200 and keeps the last
        // entry, 192. The 64-bit product cannot overflow.
        if (SizeFromIdx < 0) {
            SizeFromIdx = cImageListSourceSizeCount - 1;
            for (int i = 0; i < cImageListSourceSizeCount; ++i)
                if (cImageListSourceSizes[i] >= 2 * qint64(RequestedSize)) {
                    SizeFromIdx = i;
                    break;
                }
        }
        SizeFrom = cImageListSourceSizes[SizeFromIdx];
        // The file is only named here and may not exist; LoadImageList opens it when needed.
        CachedDataFileName = GetCachedFilePathName(SizeFrom);
        return true;
    }
    case lilmGoUp:
    case lilmGoDown: {
        const int Step = Mode == lilmGoUp ? 1 : -1;
        // The base size itself is skipped, and the first file that opens and decodes wins. From
        // index 8 (size 24) going up tries 25, 26 and so on to 192; going down tries 22, 21 and so
        // on to 12.
        for (int i = BaseSizeIndex + Step; i >= 0 && i < cImageListSourceSizeCount; i += Step) {
            const QString Name = GetCachedFilePathName(cImageListSourceSizes[i]);
            if (OpenCachedPNG(Name, PNGStream, PNGImage)) {
                SizeFrom = cImageListSourceSizes[i];
                SizeFromIdx = i;
                CachedDataFileName = Name;
                return true;
            }
        }
        return false;
    }
    }
    return false;
}

bool TZpImageListLoader::LoadImageList(TZpImageList *List, int ImageListSize, TLoadImageListMode Mode,
    int BaseSizeIndex) const
{
    if (!List)
        return false;
    // The setters keep the icons when the size is unchanged, so this call is what leaves the list
    // empty if loading fails.
    List->Clear();
    List->SetWidth(ImageListSize);
    List->SetHeight(ImageListSize);
    if (FSettings.CachePath.isEmpty() || ImageListSize <= 0)
        return false;

    // Without an answer from the host this date, a day ahead, makes files written up to now look
    // outdated, so a scaled size is made again.
    QDateTime NewDataDateTime = QDateTime::currentDateTime().addDays(1);
    QString NewDataHash;
    int SizeFrom = 0;
    int SizeFromIdx = 0;
    QString FromName;
    QByteArray PNGStream;
    std::unique_ptr<TPngImage> PNGImage;
    if (!GetImageListBaseSize(ImageListSize, Mode, BaseSizeIndex, SizeFrom, SizeFromIdx, FromName, PNGStream, PNGImage)) {
        // Nothing larger is cached: a smaller strip scaled up still beats an empty list.
        if (Mode == lilmGoUp)
            return LoadImageList(List, ImageListSize, lilmGoDown, BaseSizeIndex);
        return false;
    }

    bool UpdateFromNeeded;
    // The checks go from cheap to costly: existence, then the host's answer, then the time, and
    // only for a file that passes these the reading and hashing.
    if (!QFileInfo::exists(FromName) || !FSettings.ProcGetNewDataDateTimeAndHash ||
        !FSettings.ProcGetNewDataDateTimeAndHash(SizeFrom, NewDataDateTime, NewDataHash))
        UpdateFromNeeded = true;
    else if (NewerThanFile(NewDataDateTime, FromName))
        UpdateFromNeeded = true;
    else {
        if (!PNGImage)
            OpenCachedPNG(FromName, PNGStream, PNGImage);
        // A file with a current time is still replaced when it is damaged or its hash differs.
        UpdateFromNeeded = !PNGImage || !HashMatches(PNGStream, NewDataHash);
    }

    if (UpdateFromNeeded) {
        // If the host reports success but gives no bytes, UpdateFromNeeded stays true, and a
        // scaled size is remade from the cached source.
        QByteArray NewData;
        if (!FSettings.ProcGetNewData || !FSettings.ProcGetNewData(SizeFrom, NewData))
            UpdateFromNeeded = false; // the cached file, if any, stays in use
        else if (!NewData.isEmpty()) {
            QImage Decoded;
            if (ZpDecodeStripPNG(NewData, Decoded)) {
                WriteCacheFile(FromName, NewData); // on failure the strip is used from memory
                PNGStream = NewData;
                PNGImage = MakePicture(Decoded);
            } else {
                // Data that does not decode is never cached; the old file stays.
                PNGStream.clear();
                PNGImage.reset();
                UpdateFromNeeded = false;
            }
        }
    }

    if (SizeFrom == ImageListSize) {
        // Still without a picture when the host failed or sent nothing usable; the cached file is
        // then tried.
        if (!PNGImage)
            OpenCachedPNG(FromName, PNGStream, PNGImage);
        if (PNGImage) {
            List->LoadFromPNG(PNGImage.get());
            return true;
        }
        // The search for another size starts beside the index of this one, and the strip it finds
        // is scaled.
        switch (Mode) {
        case lilmNormal:
            return LoadImageList(List, ImageListSize, lilmGoUp, SizeFromIdx);
        case lilmGoUp:
            return LoadImageList(List, ImageListSize, lilmGoDown, SizeFromIdx);
        case lilmGoDown:
            return false;
        }
        return false;
    }

    // Any other size comes from its own file, made from the source by scaling.
    const QString SizeName = GetCachedFilePathName(ImageListSize);
    // The scaled file is measured against the host's time, not against the time of the source
    // file.
    bool Remake = UpdateFromNeeded || NewerThanFile(NewDataDateTime, SizeName);
    if (!Remake) {
        // OpenCachedPNG empties its outputs first, so opening into PNGImage would lose a source
        // strip that the remake may need.
        std::unique_ptr<TPngImage> SizePicture;
        QByteArray SizeStream;
        if (OpenCachedPNG(SizeName, SizeStream, SizePicture))
            PNGImage = std::move(SizePicture);
        else
            Remake = true; // a damaged size file is made again
    }
    if (Remake) {
        if (!PNGImage)
            OpenCachedPNG(FromName, PNGStream, PNGImage);
        std::unique_ptr<TPngImage> Scaled;
        if (PNGImage) {
            const QImage &Src = PNGImage->Image();
            // Both sides scale by the same ratio: for size 23 from 48, a 480 × 48 strip becomes
            // 230 × 23, again 10 icons. The 64-bit product avoids overflow.
            const int W = int(qint64(ImageListSize) * Src.width() / SizeFrom);
            const int H = int(qint64(ImageListSize) * Src.height() / SizeFrom);
            if (W > 0 && H > 0 && W <= cMaxStripSide && H <= cMaxStripSide) {
                const QImage Target = ResampleLanczos(Src, Rect(0, 0, Src.width(), Src.height()), W, H);
                QByteArray Encoded;
                QBuffer Buffer(&Encoded);
                Buffer.open(QIODevice::WriteOnly);
                QImage Decoded;
                // Decoding the fresh PNG again proves that it is readable before it is cached, and
                // gives the list the picture a later load would read.
                if (Target.save(&Buffer, "png", 1) && ZpDecodeStripPNG(Encoded, Decoded)) {
                    WriteCacheFile(SizeName, Encoded);
                    Scaled = MakePicture(Decoded);
                }
            }
        }
        // This drops the source strip even when scaling failed, because its cells have the wrong
        // size for this list.
        PNGImage = std::move(Scaled);
        // Without a source the size file made earlier is better than an empty list.
        if (!PNGImage)
            OpenCachedPNG(SizeName, PNGStream, PNGImage);
    }
    if (!PNGImage)
        return false;
    // The list cuts the strip by its width, which was set to ImageListSize above.
    List->LoadFromPNG(PNGImage.get());
    return true;
}
