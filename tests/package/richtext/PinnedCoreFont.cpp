// The rich-text tests measure with the package core's font pinned to DejaVu Sans 9.75 pt
// (13 pixels at 96 DPI), so that metrics do not depend on the desktop.
#include <gtest/gtest.h>

#include "package/visual/ZpCore.h"

namespace {

class PinnedCoreFont : public ::testing::Environment
{
public:
    void SetUp() override
    {
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.75);
        FreeZpCore();
        GetZpCore()->SetCoreFontNameAndSize(QStringLiteral("DejaVu Sans"), 9.75);
    }
    void TearDown() override
    {
        FreeZpCore();
        TZpDPIInfo::OverrideSystemFontAndDPI(0, QString(), 0);
    }
};

const auto *const cEnv = ::testing::AddGlobalTestEnvironment(new PinnedCoreFont);

} // namespace
