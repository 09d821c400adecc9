#pragma once
// Menu records as the server's rows make them, for the menu's tests and its benchmark.
#include "program/mainwindow/RecTMI.h"

#include <QString>

#include <memory>
#include <vector>

namespace ZpMenuTest {

// One row: id, parent, caption, parameter text (a command for an internal item) and hint.
struct TRow
{
    int Id;
    int Parent;
    const char *Caption;
    const char *Text = "";
    const char *Hint = "";
};

inline std::vector<std::unique_ptr<TRecTMI>> Records(const std::vector<TRow> &Rows)
{
    std::vector<std::unique_ptr<TRecTMI>> Recs;
    Recs.reserve(Rows.size());
    for (const TRow &R : Rows) {
        auto Rec = std::make_unique<TRecTMI>();
        Rec->ID_TreeMenuItem = R.Id;
        Rec->ID_Parent = R.Parent;
        Rec->Caption = QString::fromUtf8(R.Caption);
        Rec->Text = QString::fromUtf8(R.Text);
        Rec->Description = QString::fromUtf8(R.Hint);
        Rec->ID_Library = 0;
        Rec->Icon_Index = 24;
        Recs.push_back(std::move(Rec));
    }
    return Recs;
}

} // namespace ZpMenuTest
