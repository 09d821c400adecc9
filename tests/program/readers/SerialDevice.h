#pragma once
// The contactless reader as a device at the master end of a pty pair, for the reader's tests.
#include "fixtures/PtyPair.h"
#include "platform/Threads.h"

#include <QByteArray>
#include <QList>

#include <chrono>
#include <thread>

namespace readertest {

inline QByteArray Hex(const char *Text)
{
    return QByteArray::fromHex(Text);
}

// A reply frame AA BB, length, node 00 00, the command, the status and data, and its check byte.
inline QByteArray Reply(const QByteArray &Command, const QByteArray &StatusAndData)
{
    QByteArray F = Hex("AABB");
    const int L = 2 + 2 + StatusAndData.size() + 1;
    F.append(static_cast<char>(L & 0xFF));
    F.append(static_cast<char>(L >> 8));
    F += Hex("0000") + Command + StatusAndData;
    char X = 0;
    for (int i = 4; i < F.size(); ++i)
        X = static_cast<char>(X ^ F[i]);
    return F + X;
}

// The device at the master end answers each command frame it gets with the next of Replies (an
// empty one: silence), and moves the manual clock past the reader's wait once it has answered.
class TDevice
{
public:
    TDevice(TPtyPair &Pty, TManualClock &Clock, QList<QByteArray> Replies)
        : FThread([&Pty, &Clock, Replies, this](std::stop_token Stop) {
              for (const QByteArray &R : Replies) {
                  QByteArray Got;
                  while (!Stop.stop_requested() && Got.size() < 10)
                      Got += Pty.Receive(10 - static_cast<int>(Got.size()), 20);
                  if (Stop.stop_requested())
                      return;
                  Requests << Got;
                  if (!R.isEmpty())
                      Pty.Send(R);
                  while (!Stop.stop_requested() && Clock.Sleepers() == 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
                  Clock.Advance(100);
              }
          })
    {
    }
    // The frames received, complete once the thread is done.
    QList<QByteArray> Requests;
    void Join() { FThread.join(); }

private:
    std::jthread FThread;
};


} // namespace readertest
