#pragma once
// Hexadecimal colours ("#RRGGBB" -> TColor, red in the low byte): ZpHexVal and ZpHex2Color live
// with the decoder's colour tables, which use them for FONT colours.
#include "package/richtext/HxHTMLTextStyleStack.h"
