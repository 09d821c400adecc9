/*
 * Expand runs the virtual MakeExpand under a local guard whose destructor stores the elapsed
 * milliseconds, so a normal return and a throw both record the time.
 */
#include "package/foundation/ZpCompression.h"

#include <chrono>

void TZpCompression::Expand(TStream *SourceStream, TStream *DestStream)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    struct Record
    {
        TZpCompression *Self;
        Clock::time_point Start;
        ~Record()
        {
            Self->FTimeOfLastOperationMS =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start).count();
        }
    } record{this, start};
    MakeExpand(SourceStream, DestStream);
}
