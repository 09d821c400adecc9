#pragma once
// Demo data of the two study views: a week's timetable of the demo programmes (days, study years
// with their seminar groups, the lesson periods and the lesson blocks) and the study plan of one
// programme (semesters, subjects, compulsory-optional groups), with the named queries that read
// them and the two that write a moved block and a subject moved to another semester. The rows
// belong to the demo user: only the owner's rows are written. Safe to run again; tables that an
// older database lacks are made, and seeded while they are empty.
#include <QString>

namespace zs {

class TDatabase;

inline constexpr const char *cDemoRozvrhWrite = "Demo_Rozvrh_Blok";
inline constexpr const char *cDemoPlanWrite = "Demo_StudPlan_Predmet";
inline constexpr int cDemoRozvrhBlocks = 60;
inline constexpr int cDemoPlanSubjects = 40;

// Inside the caller's transaction; OwnerId is the demo user, who gets the grants.
void SeedDemoStudy(TDatabase &Db, qint64 OwnerId);

} // namespace zs
