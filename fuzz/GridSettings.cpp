// A grid's settings text comes back from stored form settings: any text applies or fails with its
// error. A failure leaves the grid and the store exactly as they were (nothing half-applied); what
// applies saves a text that, applied again, gives itself.
#include "package/grid/CoolDBGridDouble.h"
#include "package/grid/GridFilterTestUtil.h"

#include "package/grid/GridFilterBase.h"
#include "package/grid/GridSettingsManager.h"
#include "package/visual/ZpCore.h"
#include "platform/Exceptions.h"

#include <QApplication>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

// Font caches that fontconfig keeps for the life of the process.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Everything of the grid that a settings text can change.
QString State(GridTest::TCoolDBGridDouble *Grid)
{
    QStringList S;
    S << QStringLiteral("%1 %2 %3 %4 %5").arg(Grid->FilterVisible()).arg(Grid->SettingsBarVisible())
                                                .arg(Grid->DefaultRowHeight()).arg(Grid->StatusBarWidth())
                                                .arg(int(Grid->Options().ToInt()));
    for (int i = 0; i < Grid->Columns()->Count(); ++i) {
        TCoolColumn *C = Grid->Column(i);
        TColumnFilter *F = C->Filter();
        QString Col = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(C->UniqueID())
                          .arg(C->Width())
                          .arg(C->Visible())
                          .arg(C->TitleVisible())
                          .arg(C->Band())
                          .arg(int(C->SortType()))
                          .arg(C->SortPriority())
                          .arg(int(C->FieldDataKind()))
                          .arg(F->GetHistorySize());
        Col += QStringLiteral(" %1 %2 %3").arg(int(F->GetFilterConjuction())).arg(F->DataActual()->FilterName());
        for (int j = 0; j < F->DataActual()->ConditionsCount(); ++j)
            Col += QStringLiteral(" [%1 %2 %3]").arg(int(F->GetConditionType(j))).arg(F->GetConditionText(j))
                       .arg(F->GetConditionIndex(j));
        S << Col;
    }
    return S.join(u'\n');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char arg0[] = "fuzz";
    static char *argv[] = {arg0, nullptr};
    static GridTest::TCoolDBGridDouble *Grid = nullptr;
    static TSettingsManager *Mgr = nullptr;
    if (!QApplication::instance()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the process
        TZpDPIInfo::OverrideSystemFontAndDPI(96, QStringLiteral("DejaVu Sans"), 9.0);
        Grid = new GridTest::TCoolDBGridDouble(nullptr);
        AddFilterColumn(Grid->Columns(), fdk_string, cdtStandart, "A");
        AddFilterColumn(Grid->Columns(), fdk_integer, cdtStandart, "B");
        AddFilterColumn(Grid->Columns(), fdk_datetime, cdtStandart, "C");
        Grid->Settings_UpdateDefault();
        Mgr = new TSettingsManager(Grid);
        Mgr->SetParent(Grid);
    }
    // From a state that is not the defaults, so that a half-applied text would show.
    Mgr->SetSettingsString(QStringLiteral("[general]\r\nselected=f\r\n\r\n[set.f]\r\nC.2.Position=0\r\n"
                                          "C.1.Width=77\r\nC.3.Visible=N\r\nC.1.CND.0.Type=CON\r\nC.1.CND.0.Text=q\r\n\r\n"));
    const QString Before = State(Grid);
    const QString StoreBefore = Mgr->IniFile()->SaveToString();

    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        Mgr->SetSettingsString(Text);
    } catch (const Exception &) {
        Check(State(Grid) == Before);
        Check(Mgr->IniFile()->SaveToString() == StoreBefore);
        return 0;
    }
    // Applied: the text the store then gives applies again to a text that stays the same. (A
    // history entry that is off writes no keys: it is not read back, so the first round may drop
    // one.)
    Mgr->SetSettingsString(Mgr->SettingsString());
    const QString Second = Mgr->SettingsString();
    Mgr->SetSettingsString(Second);
    Check(Mgr->SettingsString() == Second);
    return 0;
}
