#pragma once
// Demo data for development and tests: the user "demo", the named queries the client needs and a
// demo table to list, with grants for the demo user. Safe to run again.
#include <QString>

namespace zs {

class TDatabase;

// Name of the demo list query (action View) over the demo table.
inline constexpr const char *cDemoListQuery = "Demo_Seznam";
inline constexpr int cDemoRows = 250;

void SeedDemo(TDatabase &Db, const QString &DemoPassword);

} // namespace zs
