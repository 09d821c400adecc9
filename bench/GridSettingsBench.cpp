// A grid of 200 columns, each with a filter and a full history of 15 filters, kept in a named
// setting: applying its settings text (what a form's opening costs) and saving it (every time the
// form's settings are stored), beside the INI store reading the same text alone.
#include "WidgetBenchSupport.h"

#include "package/grid/CoolDBGridDouble.h"
#include "package/grid/GridFilterTestUtil.h"

#include "package/dataset/ZpIniFile.h"
#include "package/editors/CCombo_ComboBox.h"
#include "package/grid/GridFilterBase.h"
#include "package/grid/GridSettingsManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int cColumns = 200;
constexpr int cHistory = 15;

// The grid, its store and the saved text of its layout.
struct TLayout
{
    TLayout()
    {
        Grid = std::make_unique<GridTest::TCoolDBGridDouble>(nullptr);
        const TFieldDataKind Kinds[] = {fdk_string, fdk_integer, fdk_datetime, fdk_float};
        for (int c = 0; c < cColumns; ++c)
            AddFilterColumn(Grid->Columns(), Kinds[c % 4], cdtStandart, "F");
        Grid->Settings_UpdateDefault();
        Mgr = new TSettingsManager(Grid.get());
        Mgr->SetParent(Grid.get());
        for (int c = 0; c < cColumns; ++c) {
            TCoolColumn *Col = Grid->Column(c);
            const bool Text = c % 4 == 0;
            for (int h = 0; h <= cHistory; ++h) {
                if (h % 3 == 0)
                    SetFilterConditions(Col->Filter(), ccAnd,
                        {{Text ? cft_contain : cft_greater, QString::number(h * 10 + 1)},
                            {Text ? cft_starting : cft_less, QString::number(h * 10 + 9)}},
                        {coIgnoreCZChars});
                else
                    SetFilterCondition(Col->Filter(), Text ? cft_contain : cft_equal, QString::number(c * 100 + h));
                Col->Filter()->SetChanged(false);
            }
            Col->SetWidth(60 + c % 50);
            Col->SetSortPriority(c % 3);
        }
        Grid->Columns()->GetColumn(cColumns - 1)->SetIndex(0);
        Mgr->ComboBox()->SetText(QStringLiteral("rozvrh"));
        Mgr->SaveButton()->OnClick(Mgr->SaveButton());
        Text = Mgr->SettingsString();
    }

    std::unique_ptr<GridTest::TCoolDBGridDouble> Grid;
    TSettingsManager *Mgr = nullptr;
    QString Text;
};

TLayout &Layout()
{
    static TLayout L;
    return L;
}

void BM_GridSettingsApply(benchmark::State &State)
{
    TLayout &L = Layout();
    for (auto _ : State)
        L.Mgr->SetSettingsString(L.Text);
    State.SetBytesProcessed(int64_t(State.iterations()) * L.Text.size() * 2);
    State.counters["history"] = double(L.Grid->Column(5)->Filter()->GetHistorySize());
}
BENCHMARK(BM_GridSettingsApply)->Unit(benchmark::kMillisecond);

void BM_GridSettingsSave(benchmark::State &State)
{
    TLayout &L = Layout();
    for (auto _ : State)
        benchmark::DoNotOptimize(L.Mgr->SettingsString());
    State.SetBytesProcessed(int64_t(State.iterations()) * L.Text.size() * 2);
}
BENCHMARK(BM_GridSettingsSave)->Unit(benchmark::kMillisecond);

// The counterpart: the INI store reading the same text, nothing applied.
void BM_IniFileReadSameText(benchmark::State &State)
{
    TLayout &L = Layout();
    for (auto _ : State) {
        TZpIniFile Ini;
        Ini.LoadFromString(L.Text);
        benchmark::DoNotOptimize(Ini.TopLevelSectionsCount());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * L.Text.size() * 2);
    State.counters["KiB"] = double(L.Text.size()) / 1024.0;
}
BENCHMARK(BM_IniFileReadSameText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return WidgetBench::Main(argc, argv);
}
