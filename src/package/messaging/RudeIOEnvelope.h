#pragma once
// The envelope around each message on the wire: optional compression, optional encryption by
// the application, and four zero bytes in front of what a client sends. A client wire seals
// what it sends and opens what it receives; the server end does the mirror image.
#include "package/messaging/RudeIOMsgConst.h"
#include "platform/Component.h"

#include <QByteArray>
#include <functional>
#include <memory>

class TRudeFrameSink;

using TRudeWriteMessageEvent = std::function<void(TObject *Sender, const QByteArray &Data)>;
// Data is transformed in place; Flag true compresses/encrypts, false undoes it.
using TRudeTransformEvent = std::function<void(TObject *Sender, QByteArray &Data, bool Flag)>;

class TRudeEnvelope
{
public:
    // The client's side prefixes four zero bytes on sealing; the server side checks and
    // strips them on opening.
    explicit TRudeEnvelope(bool ServerSide = false, TObject *Sender = nullptr)
        : FServerSide(ServerSide), FSender(Sender)
    {
    }

    TRudeCompression Compression = acNoCompression;
    TZlibCompressLevel ZlibCompressLevel = 0;
    TRudeEncryption Encryption = etNoEncryption;

    TRudeWriteMessageEvent OnWriteMessage; // client side only, before sealing
    TRudeTransformEvent OnCompression;
    TRudeTransformEvent OnEncryption;

    // Fixes the encryption of incoming messages for this connection (at connect/activation).
    void Activate() { FIncomingEncryption = Encryption; }
    TRudeEncryption IncomingEncryption() const { return FIncomingEncryption; }
    bool ServerSide() const { return FServerSide; }

    void SealEnvelope(QByteArray &Data);
    // The server side raises when the four leading bytes are missing or not zero: such a
    // peer is dropped.
    void OpenEnvelope(QByteArray &Data);
    // A sink that opens incoming frames while they arrive as OpenEnvelope would open them whole:
    // a client's zlib envelope without the application's encryption; nullptr for any other.
    std::unique_ptr<TRudeFrameSink> OpeningSink() const;

private:
    bool FServerSide;
    TObject *FSender;
    TRudeEncryption FIncomingEncryption = etNoEncryption;
};
