/*
 * Shows the user and the log that the program is busy. Cursor changes and timed log entries are
 * each kept on a stack, a vector with an index that counts the entries in use, so periods may nest
 * and end in reverse order of their start. Starting a tick may also end or announce the one below
 * it, and both go through StartStopTextToLog. InfoPanel stands apart: it turns the traffic
 * counters into the hint of the action picture.
 */
#include "program/mainwindow/FormMainZephro.h"

#include "program/startup/DmZephro.h"
#include "program/startup/uDef.h"

#include "package/controls/ZpImage.h"
#include "package/richtext/uHTML.h"
#include "platform/Exceptions.h"
#include "platform/Forms.h"
#include "platform/SafeFormat.h"
#include "platform/SysUtils.h"
#include "platform/Threads.h"

#include <QLocale>

QString txtKomunikaceZephra = QStringLiteral("Informace o komunikaci Zephra");
// Takes nine numbers in the order of Args in InfoPanel. It must stay defined above
// cKonunikacePrehled, which copies it at start-up: variables of one file are initialised from top
// to bottom.
QString txtKonunikacePrehled =
    QStringLiteral("příchozí %d/%d KB [%d%%], odchozí %d/%d KB [%d%%]<br>status: <ico src=\"idx:169\"> čtení, "
                   "<ico src=\"idx:168\"> zápis<br>čtení %d, zápisů %d, ukončení %d");

namespace {

// The built-in text, used when a translation does not fit the nine numbers.
const QString cKonunikacePrehled = txtKonunikacePrehled;

std::int32_t ActionImage(TZephroAction Action)
{
    switch (Action) {
    case apaRead: return 169;
    case apaWrite: return 168;
    case apaNone: return 171;
    case apaLock: return 11;
    case apaError: return 3;
    case apaOK: return 115;
    case apaEnd: return 2;
    }
    return 170;
}

} // namespace

void TFormMainZephro::WMDOSTARTWORKING(WPARAM WParam)
{
    // Only the low 16 bits count, read as signed because cursor numbers may be negative: 0xFFF5
    // becomes -11.
    TCursor Cursor = TCursor(std::int16_t(WParam & 0xFFFF));
    // An hourglass shown by an outer busy period stays.
    if (LastCursorIdx > 0 && Screen->Cursor() == crHourGlass)
        Cursor = crHourGlass;
    ++LastCursorIdx;
    if (LastCursorIdx >= std::int32_t(LastCursor.size()))
        LastCursor.resize(LastCursor.size() + 100);
    // Saved before the new cursor is set, so that WMDOSTOPWORKING can put back what was shown.
    LastCursor[std::size_t(LastCursorIdx - 1)] = Screen->Cursor();
    Screen->SetCursor(Cursor);
}

void TFormMainZephro::WMDOSTOPWORKING()
{
    if (LastCursorIdx == 0)
        throw EAssertionFailed(QStringLiteral("StopWorking je tu navíc!!!"));
    --LastCursorIdx;
    Screen->SetCursor(LastCursor[std::size_t(LastCursorIdx)]);
}

void TFormMainZephro::WMDOSTARTTICK(WPARAM Recursive, const QString &Text)
{
    // A plain tick ends when the next one starts. A recursive one runs on and gets its Start line
    // only now, once, when something first nests in it.
    if (LastTickIdx > 0) {
        TTick &Top = LastTick[std::size_t(LastTickIdx - 1)];
        if (!Top.Recursive) {
            WMDOSTOPTICK();
        } else if (!Top.PrintStart) {
            StartStopTextToLog(LastTickIdx - 1, htm_ico(103) + QStringLiteral(" Start"));
            Top.PrintStart = true;
        }
    }
    ++LastTickIdx;
    if (LastTickIdx >= std::int32_t(LastTick.size()))
        LastTick.resize(LastTick.size() + 5);
    // Taken after the resize, which may move the elements.
    TTick &T = LastTick[std::size_t(LastTickIdx - 1)];
    T.StrStart = GetStrNow();
    T.StrMsg = Text;
    T.TickStart = GetTickCount();
    T.Recursive = (Recursive & 0xFF) != 0;
    T.PrintStart = false;
}

void TFormMainZephro::WMDOSTOPTICK()
{
    // A plain tick may already have been ended by the next start, so its own stop can find nothing
    // left.
    if (LastTickIdx == 0)
        return;
    --LastTickIdx;
    // The entry is off the stack but still in the vector, so it can be read here and by index
    // below.
    const TTick &T = LastTick[std::size_t(LastTickIdx)];
    StartStopTextToLog(LastTickIdx, T.PrintStart ? htm_ico(102) + QStringLiteral(" Stop") : QString());
}

void TFormMainZephro::StartStopTextToLog(std::int32_t Idx, const QString &State)
{
    const TTick &T = LastTick[std::size_t(Idx)];
    QString Prefix, Body;
    if (T.StrMsg.startsWith(u'#')) {
        QString Tag, Rest;
        GetFirstParam(T.StrMsg.mid(1), Tag, Rest);
        Prefix = u'#' + Tag + u' ';
        Body = T.StrStart + QStringLiteral(": %.3fs ") + Rest;
    } else {
        Prefix = QStringLiteral("#TICK ");
        Body = T.StrStart + QStringLiteral(": %.3fs ") + State + u' ' + T.StrMsg;
    }
    // The unsigned 32-bit difference stays right when the counter wraps: from 0xFFFFFF00 to
    // 0x00000100 it is 512 ms, logged as 0.512s.
    const double Seconds = double(std::uint32_t(GetTickCount() - T.TickStart)) / 1000.0;
    // Only the one directive is filled in, literally: a text with format characters of its own
    // keeps them as they are.
    const int At = Body.indexOf(QStringLiteral("%.3fs"));
    Body.replace(At, 5, QString::number(Seconds, 'f', 3) + u's');
    const std::int32_t Icon = Seconds < 0.5 ? 169 : (Seconds < 2.0 ? 170 : 168);
    cmdAppDebugAddToLog(Prefix + htm_ico(Icon) + u' ' + Body, nullptr);
}

void TFormMainZephro::InfoPanel(TZephroAction Action, const QString &Text)
{
    LastAction = Action;
    ZpImageAction->SetImageIndex(ActionImage(Action));
    ZpImageAction->SetShowHint(true);
    const QString Head = Text.isEmpty() ? txtKomunikaceZephra : Text;
    const std::int64_t In = cntBytesReadedComp, InPlain = cntBytesReaded;
    const std::int64_t Out = cntBytesWrittedComp, OutPlain = cntBytesWritted;
    // With nothing counted yet, 100 is shown and the division by zero avoided. InPlain 8192 over
    // In 2048 gives 400.
    const std::int64_t InPct = In == 0 ? 100 : InPlain * 100 / In;
    const std::int64_t OutPct = Out == 0 ? 100 : OutPlain * 100 / Out;
    const QStringList Args = {QString::number(In / 1024),  QString::number(InPlain / 1024),  QString::number(InPct),
                              QString::number(Out / 1024), QString::number(OutPlain / 1024), QString::number(OutPct),
                              QString::number(cntR),       QString::number(cntW),           QString::number(cntT)};
    // The overview may come translated: only a format that fits the nine numbers is used.
    QString Body = SafeFormatExact(txtKonunikacePrehled, Args);
    if (Body.isEmpty())
        Body = SafeFormatExact(cKonunikacePrehled, Args);
    ZpImageAction->SetHint(Head + QStringLiteral("\r\n") + Body);
    ZpImageAction->Invalidate();
}
