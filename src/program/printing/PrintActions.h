#pragma once
// What the print processor is to do with a report, as the report list dialog and the preview
// window choose it: one bit per action, in this order, kept in 16 bits.
#include "platform/Sets.h"

#include <cstdint>

enum TPrintAction : std::uint8_t {
    paCancel_ReportSelectDialog, // 1
    paRAV,                       // 2
    paFRX,                       // 4
    paAddReport,                 // 8
    paEditReport,                // 16
    paCreateReport,              // 32
    paSaveToStream,              // 64
    paSaveToFile,                // 128
    paFileNameNumbered,          // 256
    paPrint,                     // 512
    paPreview,                   // 1024
};
using TPrintActions = TSet<TPrintAction>;

inline std::uint16_t PrintActionsToWord(TPrintActions A) { return static_cast<std::uint16_t>(A.ToInt()); }
inline TPrintActions PrintActionsFromWord(std::uint16_t W) { return TPrintActions::FromInt(W); }
