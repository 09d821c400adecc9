#pragma once
// The headers of the timetable benchmarks' week, inside the caller's update batch: one week,
// Days days, one super group of Groups groups, a time line of twelve boxes 07:00-18:45, the item
// tree sized to them (the view cleared first).
#include "package/timetable/RozvrhView.h"

#include <QString>

namespace TimetableBench {

inline void AddWeekHeaders(TRozvrhView *View, int Days, int Groups)
{
    View->Clear();
    View->Weeks()->Add()->SetText(QStringLiteral("Týden"));
    for (int D = 0; D < Days; ++D)
        View->Days()->Add()->SetZkratka(QStringLiteral("D%1").arg(D));
    TRozvrhSuperGroup *Super = View->SuperGroups()->Add();
    for (int G = 0; G < Groups; ++G)
        Super->Groups()->Add()->SetZkratka(QString::number(G + 1));
    TTimeLine *Line = View->TimeLines()->Add();
    for (int H = 7; H < 19; ++H)
        Line->AddTimeBox(QString::number(H), H - 6, QStringLiteral("%1").arg(H, 2, 10, QLatin1Char('0')) + "00",
            QStringLiteral("%1").arg(H, 2, 10, QLatin1Char('0')) + "45");
    View->AddZeroRozvrh();
}

} // namespace TimetableBench
