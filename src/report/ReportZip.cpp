/*
 * Builds a zip archive in memory out of two growing buffers: one takes each entry's local header,
 * name and body, the other the matching directory record. Both public add methods go through Add,
 * which deflates the body if asked and notes where the entry starts. Finish joins the buffers,
 * appends the end record and resets the writer for another archive. Entries keep the order in
 * which they were added, so a format that wants a certain entry first depends on the caller's
 * order.
 */
#include "report/ReportZip.h"

#include <zlib.h>

#include <stdexcept>

namespace {
// Zip numbers are little-endian: 0x0800 goes out as 00 08. Bits above the sixteenth are dropped.
void FrxPut16(QByteArray &B, unsigned V)
{
    B += char(V & 0xFF);
    B += char((V >> 8) & 0xFF);
}
void FrxPut32(QByteArray &B, quint32 V)
{
    FrxPut16(B, V & 0xFFFF);
    FrxPut16(B, V >> 16);
}

// Raw deflate (no zlib header), as zip entries hold it.
QByteArray FrxDeflate(const QByteArray &Data)
{
    z_stream Z{};
    if (deflateInit2(&Z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case size, so a single Z_FINISH call can complete the stream,
    // and any result but Z_STREAM_END is an error.
    QByteArray Out(int(deflateBound(&Z, uLong(Data.size()))), Qt::Uninitialized);
    Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data.constData()));
    Z.avail_in = uInt(Data.size());
    Z.next_out = reinterpret_cast<Bytef *>(Out.data());
    Z.avail_out = uInt(Out.size());
    const int Rc = deflate(&Z, Z_FINISH);
    Out.resize(int(Z.total_out));
    deflateEnd(&Z);
    if (Rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return Out;
}
} // namespace

void TfrxZipWriter::AddStored(const QString &Name, const QByteArray &Data)
{
    Add(Name, Data, false);
}

void TfrxZipWriter::AddDeflated(const QString &Name, const QByteArray &Data)
{
    Add(Name, Data, true);
}

void TfrxZipWriter::Add(const QString &Name, const QByteArray &Data, bool Deflate)
{
    const QByteArray N = Name.toUtf8();
    // The checksum covers the uncompressed bytes for both kinds of entry.
    const quint32 Crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(Data.constData()), uInt(Data.size())));
    const QByteArray Body = Deflate ? FrxDeflate(Data) : Data;
    // Taken before FData grows, so it points at this entry's local header.
    const quint32 Offset = quint32(FData.size());
    // 1980-01-01 00:00: the files carry no meaningful time.
    const unsigned DosTime = 0, DosDate = (0 << 9) | (1 << 5) | 1;
    QByteArray Local;
    FrxPut32(Local, 0x04034b50);
    FrxPut16(Local, 20);
    FrxPut16(Local, 0x0800); // names in UTF-8
    FrxPut16(Local, Deflate ? 8 : 0);
    FrxPut16(Local, DosTime);
    FrxPut16(Local, DosDate);
    FrxPut32(Local, Crc);
    FrxPut32(Local, quint32(Body.size()));
    FrxPut32(Local, quint32(Data.size()));
    FrxPut16(Local, unsigned(N.size()));
    FrxPut16(Local, 0);
    FData += Local + N + Body;

    FrxPut32(FCentral, 0x02014b50);
    FrxPut16(FCentral, 20);
    FrxPut16(FCentral, 20);
    FrxPut16(FCentral, 0x0800);
    FrxPut16(FCentral, Deflate ? 8 : 0);
    FrxPut16(FCentral, DosTime);
    FrxPut16(FCentral, DosDate);
    FrxPut32(FCentral, Crc);
    FrxPut32(FCentral, quint32(Body.size()));
    FrxPut32(FCentral, quint32(Data.size()));
    FrxPut16(FCentral, unsigned(N.size()));
    FrxPut16(FCentral, 0);
    FrxPut16(FCentral, 0);
    FrxPut16(FCentral, 0);
    FrxPut16(FCentral, 0);
    FrxPut32(FCentral, 0);
    FrxPut32(FCentral, Offset);
    FCentral += N;
    ++FCount;
}

QByteArray TfrxZipWriter::Finish()
{
    QByteArray Out = FData + FCentral;
    FrxPut32(Out, 0x06054b50);
    FrxPut16(Out, 0);
    FrxPut16(Out, 0);
    FrxPut16(Out, unsigned(FCount));
    FrxPut16(Out, unsigned(FCount));
    FrxPut32(Out, quint32(FCentral.size()));
    // The directory follows the entries directly, so the size of FData is also its offset.
    FrxPut32(Out, quint32(FData.size()));
    FrxPut16(Out, 0);
    FData.clear();
    FCentral.clear();
    FCount = 0;
    return Out;
}
