/*
 * Turns a stored settings blob into the lines of an INI image. The ten-character head is checked
 * first, then the rest is inflated to the announced size, decoded into a string list and handed to
 * the image. The image is touched only in the last step, so a blob that is ignored or raises
 * leaves it as it was.
 */
#include "program/startup/SettingsStore.h"

#include "package/dataset/ZpDataStorage.h"
#include "platform/StringList.h"
#include "platform/SysUtils.h"

#include <zlib.h>

namespace {

// Exactly Size bytes inflated from the zlib stream, in pieces of 1 MiB.
QByteArray InflateExactly(const QByteArray &Stream, qint64 Size)
{
    QByteArray Out(qsizetype(Size), Qt::Uninitialized);
    z_stream Z{};
    if (inflateInit(&Z) != Z_OK)
        throw EZDecompressionError(QStringLiteral("Chyba dekomprese nastavení uživatele"));
    Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Stream.constData()));
    Z.avail_in = uInt(Stream.size());
    qint64 Done = 0;
    int Rc = Z_OK;
    while (Done < Size) {
        const qint64 Piece = std::min<qint64>(Size - Done, 1024 * 1024);
        Z.next_out = reinterpret_cast<Bytef *>(Out.data() + Done);
        Z.avail_out = uInt(Piece);
        Rc = inflate(&Z, Z_NO_FLUSH);
        Done += Piece - Z.avail_out;
        // Z_BUF_ERROR with no input left means a truncated stream; without this exit the loop
        // would spin without progress.
        if (Rc == Z_STREAM_END || (Rc != Z_OK && Rc != Z_BUF_ERROR) || (Rc == Z_BUF_ERROR && Z.avail_in == 0))
            break;
    }
    inflateEnd(&Z);
    if (Done < Size)
        throw EZDecompressionError(
            QStringLiteral("Chyba dekomprese nastavení uživatele: %1 bajtů místo %2").arg(Done).arg(Size));
    return Out;
}

} // namespace

void LoadUserIniBlob(const QByteArray &Blob, TMemIniFile *Image)
{
    if (Blob.isEmpty())
        return;
    // The size field: ten characters, right-aligned with leading blanks; a shorter blob keeps the
    // missing tail of "         0".
    static const QByteArray DefaultHead("         0");
    QByteArray Head = Blob.left(10);
    // A four-character blob "  12" becomes "  12     0"; the blanks inside then fail the digit
    // check and the blob is ignored.
    if (Head.size() < 10)
        Head += DefaultHead.mid(Head.size());
    const QByteArray Digits = Head.trimmed();
    if (Digits.isEmpty() || Head.endsWith(' '))
        return;
    for (qsizetype I = Digits.startsWith('+') || Digits.startsWith('-') ? 1 : 0; I < Digits.size(); ++I)
        if (Digits[I] < '0' || Digits[I] > '9')
            return;
    int64_t Size = 0;
    if (!TryStrToInt64(QString::fromLatin1(Digits), Size) || Size <= 0)
        return;
    // Checked before InflateExactly, which allocates the whole announced size at once.
    if (Size > cMaxUserIniSize)
        throw EZDecompressionError(
            QStringLiteral("Nastavení uživatele je příliš velké (%1 bajtů, nejvýše %2)").arg(Size).arg(cMaxUserIniSize));
    const QByteArray Text = InflateExactly(Blob.mid(10), Size);
    TStringList Lines;
    Lines.LoadFromBytes(Text);
    if (Image)
        Image->SetStrings(&Lines);
}
