#include "platform/CommandLine.h"

#include "platform/Folders.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace {

std::mutex ArgsLock;
bool ArgsRead = false;
QStringList Args; // [0] the program file as it was started
bool ArgsOverridden = false;
QStringList ArgsOverride; // [0] unused

QByteArray ReadProcFile(const char *Path)
{
    QFile F(QString::fromLatin1(Path));
    if (!F.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return QByteArray();
    // /proc files report size 0: read until the end.
    return F.readAll();
}

QList<QByteArray> SplitArguments(const QByteArray &Raw)
{
    QList<QByteArray> Parts = Raw.split('\0');
    // The area ends with a zero byte, which leaves one empty piece behind.
    if (!Parts.isEmpty() && Parts.back().isEmpty())
        Parts.pop_back();
    return Parts;
}

const QStringList &CurrentArgs()
{
    return ArgsOverridden ? ArgsOverride : Args;
}

void EnsureArgs()
{
    if (ArgsRead)
        return;
    for (const QByteArray &A : SplitArguments(ReadProcFile("/proc/self/cmdline")))
        Args.append(QString::fromUtf8(A));
    ArgsRead = true;
}

// The start and end of the argument area in this process's memory (fields 48 and 49 of
// /proc/self/stat, counted after the command name, which may hold blanks and parentheses).
bool ArgumentArea(std::uintptr_t &Start, std::uintptr_t &End)
{
    const QByteArray Stat = ReadProcFile("/proc/self/stat");
    const qsizetype Paren = Stat.lastIndexOf(')');
    if (Paren < 0)
        return false;
    const QList<QByteArray> Fields = Stat.mid(Paren + 2).trimmed().split(' ');
    // The list starts with field 3 (the state).
    const int StartIndex = 48 - 3, EndIndex = 49 - 3;
    if (Fields.size() <= EndIndex)
        return false;
    bool Ok1 = false, Ok2 = false;
    Start = std::uintptr_t(Fields[StartIndex].toULongLong(&Ok1));
    End = std::uintptr_t(Fields[EndIndex].toULongLong(&Ok2));
    return Ok1 && Ok2 && Start != 0 && End > Start;
}

} // namespace

int ParamCount()
{
    std::lock_guard<std::mutex> Guard(ArgsLock);
    EnsureArgs();
    return CurrentArgs().isEmpty() ? 0 : int(CurrentArgs().size()) - 1;
}

QString ParamStr(int Index)
{
    if (Index == 0)
        return GetProgramFileName();
    std::lock_guard<std::mutex> Guard(ArgsLock);
    EnsureArgs();
    return Index > 0 && Index < CurrentArgs().size() ? CurrentArgs().at(Index) : QString();
}

QStringList ParamList()
{
    std::lock_guard<std::mutex> Guard(ArgsLock);
    EnsureArgs();
    return CurrentArgs().mid(1);
}

void SetParamListOverride(const QStringList *NewArgs)
{
    std::lock_guard<std::mutex> Guard(ArgsLock);
    ArgsOverridden = NewArgs != nullptr;
    ArgsOverride = NewArgs ? QStringList{QString()} + *NewArgs : QStringList();
}

int HideCommandLineValues(const QStringList &Prefixes)
{
    std::lock_guard<std::mutex> Guard(ArgsLock);
    EnsureArgs();
    std::uintptr_t Start = 0, End = 0;
    if (!ArgumentArea(Start, End))
        return 0;
    // Write only when the area holds exactly what the kernel reports as the command line; a
    // program that moved its arguments elsewhere is left alone.
    const QByteArray Reported = ReadProcFile("/proc/self/cmdline");
    const std::size_t Size = End - Start;
    char *Area = reinterpret_cast<char *>(Start);
    if (std::size_t(Reported.size()) != Size || std::memcmp(Area, Reported.constData(), Size) != 0)
        return 0;

    QList<QByteArray> Wanted;
    for (const QString &P : Prefixes)
        if (!P.isEmpty())
            Wanted.append(P.toUtf8());
    int Hidden = 0;
    std::size_t Pos = 0;
    while (Pos < Size) {
        const std::size_t Len = strnlen(Area + Pos, Size - Pos);
        for (const QByteArray &P : Wanted) {
            if (Len > std::size_t(P.size()) && std::memcmp(Area + Pos, P.constData(), std::size_t(P.size())) == 0) {
                std::memset(Area + Pos + P.size(), 0, Len - std::size_t(P.size()));
                ++Hidden;
                break;
            }
        }
        Pos += Len + 1;
    }
    return Hidden;
}

int ForgetCommandLineValues(const QStringList &Prefixes)
{
    std::lock_guard<std::mutex> Guard(ArgsLock);
    EnsureArgs();
    int Forgotten = 0;
    for (qsizetype I = 1; I < Args.size(); ++I) {
        for (const QString &P : Prefixes) {
            if (P.isEmpty() || !Args[I].startsWith(P) || Args[I].size() == P.size())
                continue;
            // The text's own memory is overwritten before it goes.
            QString &A = Args[I];
            A.detach();
            std::fill(A.begin() + P.size(), A.end(), QChar(0));
            A.truncate(P.size());
            ++Forgotten;
            break;
        }
    }
    return Forgotten;
}
