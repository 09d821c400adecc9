#pragma once
// Reader of ZIP archives, also of archives split into part files (.z01, .z02, ... and the main
// .zip). Entries stored (method 0) or deflated (method 8, our own inflater) are extracted to a
// stream or to disk; every feature it does not implement is refused with a message, and so are
// entries whose local header disagrees with the directory and entries that overlap. It writes no
// archive.
#include "platform/DateUtils.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

ZP_DECLARE_EXCEPTION(EZIPArchive, Exception);

struct TZIPEndOfCentralDirectory
{
    static constexpr int RecordSize = 22;
    uint32_t Signature = 0;
    uint16_t NumberOfThisDisk = 0;
    uint16_t NumberOfTheDiskWithTheStartOfTheCentralDirectory = 0;
    uint16_t TotalNumberOfEntriesInTheCentralDirectoryOnThisDisk = 0;
    uint16_t TotalNumberOfEntriesInTheCentralDirectory = 0;
    uint32_t SizeOfTheCentralDirectory = 0;
    uint32_t OffsetOfStartOfCentralDirectoryWithRespectToTheStartingDiskNumber = 0;
    uint16_t ZIPFileCommentLength = 0;

    void Parse(const unsigned char *p);
};

struct TZIPVersionMadeBy
{
    uint8_t VersionEncodedBy = 0;       // version x 10
    uint8_t AttributeCompatibility = 0; // host system
    int GetVersionEncodedByMajor() const { return VersionEncodedBy / 10; }
    int GetVersionEncodedByMinor() const { return VersionEncodedBy % 10; }
};

struct TZIPCentralFileHeader
{
    static constexpr int RecordSize = 46;
    uint32_t Signature = 0;
    TZIPVersionMadeBy VersionMadeBy;
    uint16_t VersionToExtract = 0;
    uint16_t Flag = 0;
    uint16_t CompressionMethod = 0;
    uint32_t LastModDateTime = 0;
    uint32_t CRC32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UnCompressedSize = 0;
    uint16_t FileNameLength = 0;
    uint16_t ExtraFieldLength = 0;
    uint16_t FileCommentLength = 0;
    uint16_t DiskNumberStart = 0;
    uint16_t InternalFileAttributes = 0;
    uint32_t ExternalFileAttributes = 0;
    uint32_t RelativeOffsetOfLocalHeader = 0;

    void Parse(const unsigned char *p);
};

struct TZIPLocalFileHeader
{
    static constexpr int RecordSize = 30;
    uint32_t Signature = 0;
    uint16_t VersionToExtract = 0;
    uint16_t Flag = 0;
    uint16_t CompressionMethod = 0;
    uint16_t LastModTime = 0;
    uint16_t LastModDate = 0;
    uint32_t CRC32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UnCompressedSize = 0;
    uint16_t FileNameLength = 0;
    uint16_t ExtraFieldLength = 0;

    void Parse(const unsigned char *p);
};

struct TZIPExtraFieldHeader
{
    uint16_t HeaderID = 0;
    uint16_t DataSize = 0;
};

// Called before each entry with its share of the whole in percent; setting Terminate stops.
using TZpZIPProgressEvent = std::function<void(int PercentByItem, const QString &ItemName, bool &Terminate)>;

class TZpZIPArchive : public TObject
{
    ZP_CLASSNAME(TZpZIPArchive)
public:
    // One extra block of an entry: its header and where its data lies inside ExtraField.
    struct TExtraFieldInfo
    {
        TZIPExtraFieldHeader Header;
        int DataOffset = 0;
    };

    class TItem
    {
    public:
        TZIPCentralFileHeader CFH;
        QByteArray FileName;
        int FileNameCodePage = 852; // 852, 65001 for a Unicode path, or the ANSI code page after renaming
        QByteArray ExtraField;
        QByteArray FileComment;
        QList<TExtraFieldInfo> ExtraFieldInfo;

        TDateTime GetLastModDateTime() const;
        // From the NTFS block (tag 1); 0 when the entry has none.
        TDateTime GetLastModificationTime() const;
        TDateTime GetLastAccessTime() const;
        TDateTime GetCreationTime() const;
        // The name of the Unicode path block; empty without one.
        QString GetUnicodeName() const;

    private:
        TDateTime NtfsTime(int Which) const;
        const TExtraFieldInfo *FindExtra(uint16_t HeaderID) const;
    };

    // Read-only view of one entry's compressed bytes, which may run across part files.
    class TSubStream : public TStream
    {
        ZP_CLASSNAME(TSubStream)
    public:
        TSubStream(TZpZIPArchive *ZIPArchive, int DiskIndex, qint64 DiskOffset, qint64 PartLength);

        qint64 GetSize() override { return FPartLength; }
        qint64 Read(void *Buffer, qint64 Count) override;
        qint64 Write(const void *Buffer, qint64 Count) override; // always EZIPArchive
        qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;

    private:
        TZpZIPArchive *FZIPArchive;
        int FOriginalDiskIndex;
        qint64 FOriginalDiskOffset;
        int FDiskIndex;
        qint64 FDiskOffset;
        int FLastDiskIndex;
        qint64 FLastDiskOffset;
        qint64 FPartLength;
        qint64 FPos = 0;
    };

    // Opens the main file and every part; all stay open until the archive is freed. The archive
    // is only read, whatever ReadOnly says.
    TZpZIPArchive(const QString &FileName, bool ReadOnly = true);
    // A single-part archive from a file the caller has open (the archive keeps a duplicate of
    // the descriptor): what the caller checked is what is extracted, whatever its name names now.
    explicit TZpZIPArchive(int Handle);
    ~TZpZIPArchive() override;

    int ItemsCount();
    QString ItemFilePathName(int Index);
    // Renames the entry in memory only; SaveItemToDisk uses the new name.
    void SetItemFilePathName(int Index, const QString &Value);
    const TItem &Items(int Index);
    QByteArray Comment() const { return FComment; }
    void SetComment(const QByteArray &Value);
    bool Changed() const { return FChanged; }
    int PartCount() const { return int(FStreamArray.size()); }

    // The entry's bytes, written at the stream's position; their size and CRC-32 are checked
    // against the entry's header and a mismatch raises after the bytes are written.
    void SaveItemToStream(int Index, TStream *Stream);
    // Extracts the entry below DestinationDirectory through a temporary file that takes the
    // name only when the entry was extracted whole and checked. Names that would lead outside
    // the folder and symbolic links are refused.
    void SaveItemToDisk(int Index, const QString &DestinationDirectory);
    void SaveAllItemsToDisk(const QString &DestinationDirectory, const TZpZIPProgressEvent &ProgressEventProc);

    // Name of part i (from 0) of a split archive named like FileName.
    static QString PartFileName(const QString &FileName, int Index);

    // The most that all extractions of this archive together may write (-1: no limit); an entry
    // that would pass it is refused before it is expanded.
    void SetUnpackLimit(qint64 Bytes) { FUnpackLimit = Bytes; }
    // What the extractions of this archive have written so far.
    qint64 Unpacked() const { return FUnpacked; }

private:
    void ReadEndRecord(THandleStream &Main, qint64 MainSize);
    void ReadCentralDirectory();
    void CheckLayout();
    // An offset of a part as one offset across all parts.
    qint64 GlobalOffset(int Disk, qint64 Offset) const;
    void EnsureItems();
    void CheckIndex(int Index);
    // Moves an offset at or past the end of its part into the following parts.
    void Carry(int &Disk, qint64 &Offset) const;
    // Up to Count bytes from (Disk, Offset), stopping at (EndDisk, EndOffset) when EndDisk >= 0;
    // advances the position.
    qint64 ReadAcross(int &Disk, qint64 &Offset, void *Buffer, qint64 Count, int EndDisk = -1, qint64 EndOffset = 0);
    void ReadExact(int &Disk, qint64 &Offset, void *Buffer, qint64 Count);

    QString FFileName;
    std::vector<std::unique_ptr<THandleStream>> FStreamArray;
    std::vector<qint64> FPartSizes;
    bool FChanged = false;
    QByteArray FComment;
    TZIPEndOfCentralDirectory FECD;
    std::vector<TItem> FItems;
    // Per entry: where the next entry (or the directory) begins, as a global offset.
    std::vector<qint64> FItemEnd;
    qint64 FUnpackLimit = -1;
    qint64 FUnpacked = 0;
};
