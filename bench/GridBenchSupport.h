#pragma once
// The dataset the grid benches show: Rows rows of Cols text fields of Size characters, each value
// Text(row, column), filled with the controls disabled and left on its first row.
#include "package/dataset/MemoryDS.h"

#include <QString>

#include <functional>
#include <memory>

namespace GridBench {
inline std::unique_ptr<TMemoryDS> TextDataset(int Rows, int Cols, int Size, const std::function<QString(int, int)> &Text)
{
    auto DS = std::make_unique<TMemoryDS>();
    for (int C = 0; C < Cols; ++C)
        DS->FieldDefs()->Add(QStringLiteral("C%1").arg(C), ftString, Size);
    DS->Open();
    DS->DisableControls();
    for (int R = 0; R < Rows; ++R) {
        DS->Append();
        for (int C = 0; C < Cols; ++C)
            DS->Fields()->Fields(C)->SetAsString(Text(R, C));
        DS->Post();
    }
    DS->First();
    DS->EnableControls();
    return DS;
}
} // namespace GridBench
