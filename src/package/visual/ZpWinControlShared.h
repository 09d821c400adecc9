#pragma once
// Internal to the control bases.
#include "platform/Component.h"

namespace ZpControlBase {

// Loading or being destroyed: the events of the bases stay silent.
bool EventsMuted(const TComponent *Component);

} // namespace ZpControlBase
