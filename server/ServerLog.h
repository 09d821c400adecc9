#pragma once
// The server's log: one line per event on standard error, with the time and a level. Lines from
// worker threads do not interleave. Never pass passwords, tokens or file contents here.
#include <QString>

namespace zs {

enum class LogLevel { Debug, Info, Warning, Error };

void SetLogLevel(LogLevel Level);
LogLevel GetLogLevel();
void Log(LogLevel Level, const QString &Text);

inline void LogInfo(const QString &Text) { Log(LogLevel::Info, Text); }
inline void LogWarning(const QString &Text) { Log(LogLevel::Warning, Text); }
inline void LogError(const QString &Text) { Log(LogLevel::Error, Text); }

} // namespace zs
