#pragma once
// Action names of named server queries and the timing of remote queries, reported to the
// application's main form.
#include <QString>
#include <cstdint>

class TRudeIOServerMethodDataSet;

enum TQueryAction : std::uint8_t {
    qaCreate = 16,
    qaModify = 32,
    qaModify_TS = 33,
    qaDelete = 48,
    qaView = 64,
    qaViewDetail = 80,
};

constexpr unsigned WM_ZephroStartTick = 32797; // 0x801D
constexpr unsigned WM_ZephroStopTick = 32798;  // 0x801E

QString QueryAction2String(int Action);
// The "#SQLQuery" text of a result set, as the start tick carries it.
QString ZephroStartTickText(TRudeIOServerMethodDataSet *DataSet);
void ZephroStartTick(TRudeIOServerMethodDataSet *DataSet);
void ZephroStopTick();
