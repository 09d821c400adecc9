// The registration of the value classes behind LOB, object, REF and XML columns and variables.
#include "package/oracle/OracleValueSlots.h"

#include <atomic>

namespace {

std::atomic<const TOracleSlotValueClasses *> Registered{nullptr};

} // namespace

void SetOracleSlotValueClasses(const TOracleSlotValueClasses *Classes)
{
    Registered = Classes;
}

const TOracleSlotValueClasses *OracleSlotValueClasses()
{
    return Registered.load();
}

bool IsSlotValueType(int BufferType)
{
    return BufferType == 108 || BufferType == 110 || BufferType == 112 || BufferType == 113;
}
