#pragma once
// The popup menu lives with the menu painter.
#include "package/visual/ZpMenu.h"
