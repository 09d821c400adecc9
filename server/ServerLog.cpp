/*
 * Filters messages by a process-wide level, then builds each line on the caller's thread, so the
 * lock covers only the write and flush to stderr.
 */
#include "server/ServerLog.h"

#include <QDateTime>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace zs {

namespace {
// Atomic because threads read it in Log without taking GLock.
std::atomic<LogLevel> GLevel{LogLevel::Info};
std::mutex GLock;

const char *LevelName(LogLevel Level)
{
    switch (Level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}
} // namespace

void SetLogLevel(LogLevel Level) { GLevel = Level; }
LogLevel GetLogLevel() { return GLevel; }

void Log(LogLevel Level, const QString &Text)
{
    // Relies on the enumerators' ascending order: at Warning, Info is dropped and Error passes.
    if (Level < GLevel.load())
        return;
    // Control characters from clients (names, query texts) must not forge log lines.
    QString Clean = Text;
    // One space per character keeps the length: "a\r\nb" gets two spaces.
    for (QChar &C : Clean)
        if (C.unicode() < 0x20 && C != QLatin1Char('\t'))
            C = QLatin1Char(' ');
    const QByteArray Line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8() +
                            " [" + LevelName(Level) + "] " + Clean.toUtf8() + '\n';
    // The time was taken before this lock, so neighbouring lines can be slightly out of time
    // order.
    std::lock_guard<std::mutex> Guard(GLock);
    std::fwrite(Line.constData(), 1, size_t(Line.size()), stderr);
    std::fflush(stderr);
}

} // namespace zs
