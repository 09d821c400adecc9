#pragma once
// The output formats of a printed document. The report layer exports into them; the print
// records carry them with their MIME types.
#include <cstdint>

enum TFileFormat : std::uint8_t { ffUnknown, ffPDF, ffRTF, ffHTML, ffXLS, ffXLSX, ffODS, ffCSV };
