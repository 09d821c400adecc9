// A stand-in SQL monitor for the link's tests, run as a second process:
//   zp_test_monitor <prefix> <folder> [statistics]  marks itself running and listening in the
//       directory, prints "ready", and copies every record a client signals into <folder>
//       (record-NNNN.bin: the event kind, then the 65,536 data bytes) until stdin closes;
//   zp_test_monitor <prefix> hold-mutex             takes the directory mutex and dies holding it.
#include "platform/NamedObjects.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include <unistd.h>

namespace {

// Plays the monitor's side of two kinds of shared memory: a directory listing the clients, and one
// record per client. After announcing itself in the directory header, the main loop visits each
// listed client in turn, copies a filled record to a numbered file and marks it free again. A
// second thread only watches stdin and ends the loop through Quit.
constexpr int cDirectorySize = 16 + 100 * 71;
constexpr int cRecordSize = 20 + 65536;

int32_t Int(const void *P)
{
    int32_t V;
    std::memcpy(&V, P, 4);
    return V;
}

struct TClient
{
    std::unique_ptr<TNamedEvent> Event;
    std::unique_ptr<TNamedMapping> Data;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 2;
    const QString Prefix = QString::fromUtf8(argv[1]);
    if (std::strcmp(argv[2], "hold-mutex") == 0) {
        TNamedMutex Mutex(Prefix + QStringLiteral("VUDDirectoryMutex"));
        if (!Mutex.Get(5000))
            return 1;
        // _exit runs no destructors, so Mutex is never released by its owner.
        _exit(0); // dies holding it
    }
    const QString Folder = QString::fromUtf8(argv[2]);
    const bool Statistics = argc > 3 && std::strcmp(argv[3], "statistics") == 0;
    TNamedMapping Directory(Prefix + QStringLiteral("VUDDirectory"), cDirectorySize);
    auto *Header = static_cast<uint8_t *>(Directory.Memory());
    const int32_t Id = int32_t(getpid()), Mode = 0x100 | (Statistics ? 0x200 : 0);
    std::memcpy(Header, &Id, 4);
    std::memcpy(Header + 12, &Mode, 4);
    // Printed only after the header is filled, and flushed because stdout to a pipe is buffered.
    std::printf("ready\n");
    std::fflush(stdout);

    std::atomic<bool> Quit{false};
    std::thread Input([&] {
        char Buffer[64];
        while (read(0, Buffer, sizeof Buffer) > 0) {
        }
        Quit = true;
    });
    std::map<int32_t, TClient> Clients;
    int Count = 0;
    while (!Quit) {
        // The count comes from shared memory. The clamp keeps entry 99, at bytes 7045 to 7115, the
        // last one read in the 7116-byte mapping.
        const int N = std::clamp(Int(Header + 4), 0, 100);
        bool Any = false;
        for (int I = 0; I < N; ++I) {
            const int32_t ClientId = Int(Header + 16 + I * 71);
            TClient &C = Clients[ClientId];
            if (!C.Event) {
                // Eight upper-case hex digits: id 4660 gives 00001234. The unsigned cast keeps a
                // negative id to eight digits too.
                const QString Name = Prefix + QStringLiteral("VUDMonitorEvent_") +
                                     QStringLiteral("%1").arg(uint32_t(ClientId), 8, 16, QLatin1Char('0')).toUpper();
                C.Event = std::make_unique<TNamedEvent>(Name);
                C.Data = std::make_unique<TNamedMapping>(Name + QStringLiteral(".Data"), cRecordSize);
            }
            Any = true;
            // The result is ignored: the state at offset 16 decides, so a record filled without a
            // seen signal is still found on a later pass.
            C.Event->Wait(5);
            auto *Record = static_cast<uint8_t *>(C.Data->Memory());
            if (Int(Record + 16) != 2)
                continue;
            QFile File(Folder + QStringLiteral("/record-%1.bin").arg(Count, 4, 10, QLatin1Char('0')));
            if (File.open(QIODevice::WriteOnly)) {
                File.write(reinterpret_cast<const char *>(Record), 4);
                File.write(reinterpret_cast<const char *>(Record + 20), 65536);
            }
            File.close();
            std::printf("record %d kind %d\n", Count, Int(Record));
            std::fflush(stdout);
            ++Count;
            // Freed last, so the record is whole while it is copied and the next pass does not
            // copy it again.
            const int32_t Free = 0;
            std::memcpy(Record + 16, &Free, 4);
        }
        // With no client listed nothing waits, and the loop would spin.
        if (!Any)
            usleep(2000);
    }
    const int32_t Zero = 0;
    std::memcpy(Header, &Zero, 4);
    Input.join();
    return 0;
}
