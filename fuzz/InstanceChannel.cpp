// The instance channel on arbitrary bytes, the whole way to what a message would do: the bytes
// reach the link owner's socket as one connection of another instance, and the owner acts on
// them (a link is opened, recorded by the host double; the hand-over is released or taken).
// Only one well-formed message of a known kind has any effect: a link the owner opens is exactly
// the message's text, and anything else opens nothing. A well-formed link sent after each input
// shows that the owner still listens.
#include "driver/FuzzLinkOwner.h"

#include "platform/InstanceChannel.h"

#include <QLocalSocket>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

using fuzzsupport::Check;

QString OwnSocket()
{
    return ZephroLinkFolder() + QStringLiteral("/i-%1.sock").arg(::getpid());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TZephroHostDouble &host = fuzzsupport::LinkOwner();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    host.Links.clear();
    host.DebugLog.clear();
    {
        QLocalSocket s;
        s.connectToServer(OwnSocket());
        Check(s.waitForConnected(5000));
        s.write(bytes);
        s.waitForBytesWritten(5000);
        s.disconnectFromServer();
    }
    TInstanceMessage m;
    const bool wellFormed = DecodeInstanceMessage(bytes, m);
    if (wellFormed && m.Kind == 2 && m.Text.isEmpty() && m.Param <= 1) {
        // A release or take-over request: the owner logs the change; a released owner takes the
        // hand-over back, as the indicator would.
        Check(fuzzsupport::PumpUntil([&] { return !host.DebugLog.isEmpty(); }));
        if (!MainMessageZephro)
            Check(!RegisterZephroMessage() && MainMessageZephro);
    }
    static unsigned serial = 0;
    const QString sentinel = QStringLiteral("zephro://sentinel/%1").arg(++serial);
    Check(SendToInstances(ZephroLinkFolder(), {1, 0, sentinel}) == 1);
    Check(fuzzsupport::PumpUntil([&] { return host.Links.contains(sentinel); }));
    const bool aLink = wellFormed && m.Kind == 1 && IsZephroLink(m.Text);
    if (aLink)
        Check(fuzzsupport::PumpUntil([&] { return host.Links.contains(m.Text); }));
    for (const QString &l : host.Links)
        Check(l == sentinel || (aLink && l == m.Text));
    return 0;
}
