/*
 * Turns a message into its wire form and back. Sealing runs the write hook, compression,
 * encryption and the zero prefix in that order, and opening undoes the last three in reverse. The
 * prefix travels one way: the client side adds it, the server side removes it. Where inflating is
 * all that opening involves, a sink can do it while the frame arrives.
 */
#include "package/messaging/RudeIOEnvelope.h"

#include "package/messaging/RudeIOSocket.h"
#include "package/messaging/RudeIOZLib.h"
#include "platform/Exceptions.h"

namespace {

// Inflates a frame's zlib stream as its pieces arrive, into the message.
class TInflatingSink : public TRudeFrameSink
{
public:
    void Begin(qint64 Length) override { FInflater.Begin(Length); }
    void Write(const char *Data, qint64 Size) override { FInflater.Write(Data, Size); }
    QByteArray End() override { return FInflater.End(); }
    bool Watch(std::mutex *Lock) override
    {
        FInflater.SetMoveLock(Lock);
        return true;
    }
    const char *Made(qint64 &Length) const override
    {
        // The inflater takes std::int64_t by reference, which can be a different type from qint64,
        // so a local carries the length across.
        std::int64_t n = 0;
        const char *p = FInflater.Made(n);
        Length = n;
        return p;
    }

private:
    TZLibPiecewiseInflater FInflater;
};

} // namespace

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
    // Encryption follows compression because encrypted bytes hardly shrink.
    if (Encryption == etUserDefined && OnEncryption)
        OnEncryption(FSender, Data, true);
    // Added last, so it stays readable before decryption: 5 bytes become 9.
    if (!FServerSide)
        Data.prepend(4, '\0');
}

void TRudeEnvelope::OpenEnvelope(QByteArray &Data)
{
    if (FServerSide) {
        // The size test comes first to keep the four index reads in range.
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

std::unique_ptr<TRudeFrameSink> TRudeEnvelope::OpeningSink() const
{
    // Prefix removal and user hooks need OpenEnvelope, so these cases get no sink.
    if (FServerSide || Compression != acRudeZLib || FIncomingEncryption == etUserDefined)
        return nullptr;
    return std::make_unique<TInflatingSink>();
}
