#include "package/messaging/RudeIOEnvelope.h"

#include "package/messaging/RudeIOZLib.h"
#include "platform/Exceptions.h"

void TRudeEnvelope::SealEnvelope(QByteArray &Data)
{
    if (!FServerSide && OnWriteMessage)
        OnWriteMessage(FSender, Data);
    if (Compression == acUserDefined) {
        if (OnCompression)
            OnCompression(FSender, Data, true);
    } else if (Compression == acRudeZLib) {
        ZLibCompressString(Data, ZlibCompressLevel);
    }
    if (Encryption == etUserDefined && OnEncryption)
        OnEncryption(FSender, Data, true);
    if (!FServerSide)
        Data.prepend(4, '\0');
}

void TRudeEnvelope::OpenEnvelope(QByteArray &Data)
{
    if (FServerSide) {
        if (Data.size() < 4 || Data[0] != 0 || Data[1] != 0 || Data[2] != 0 || Data[3] != 0)
            throw Exception(QStringLiteral("Message envelope without its zero prefix"));
        Data.remove(0, 4);
    }
    if (FIncomingEncryption == etUserDefined && OnEncryption)
        OnEncryption(FSender, Data, false);
    if (Compression == acUserDefined) {
        if (OnCompression)
            OnCompression(FSender, Data, false);
    } else if (Compression == acRudeZLib) {
        ZLibDecompressString(Data);
    }
}
