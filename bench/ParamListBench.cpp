// Packing and reading the parameter list's transport form: many small items (a typical
// server-method call) and one large blob (a document upload).
#include "package/messaging/RudeIOParams.h"

#include <benchmark/benchmark.h>

namespace {

// The kind follows i % 4, so 10 items give three integers (0, 4, 8), three strings (1, 5, 9), two
// floats and two date-times. The dates advance by thousandths of a day, so even 1000 items stay
// within day 45000.
void Fill(TRudeParamList &List, int Items)
{
    for (int i = 0; i < Items; ++i) {
        switch (i % 4) {
        case 0: List.Add()->SetAsInteger(i); break;
        case 1: List.Add()->SetAsString(QStringLiteral("hodnota č. %1").arg(i)); break;
        case 2: List.Add()->SetAsFloat(i / 7.0); break;
        default: List.Add()->SetAsDateTime(45000 + i / 1000.0); break;
        }
    }
}

void BM_PackItems(benchmark::State &State)
{
    // The list is filled once, before the loop, so the time is that of packing alone.
    TRudeParamList list;
    list.SetDataProtocol(dpMode1);
    Fill(list, int(State.range(0)));
    for (auto _ : State)
        benchmark::DoNotOptimize(list.AsTokenizedString(false));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_PackItems)->Arg(10)->Arg(1000);

void BM_ReadItems(benchmark::State &State)
{
    TRudeParamList list;
    list.SetDataProtocol(dpMode1);
    Fill(list, int(State.range(0)));
    // Packed once outside the loop; parsing must be given the same mode the list was packed with.
    const QByteArray form = list.AsTokenizedString(false);
    for (auto _ : State)
        benchmark::DoNotOptimize(TRudeParamList::CreateFromTokenizedString(form, dpMode1));
    State.SetItemsProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_ReadItems)->Arg(10)->Arg(1000);

void BM_BlobRoundTrip(benchmark::State &State)
{
    QByteArray blob(int(State.range(0)), Qt::Uninitialized);
    // 31 is odd, so the low byte runs through all 256 values, zero included, before it repeats; i
    // = 9 gives 279 - 256 = 23.
    for (int i = 0; i < blob.size(); ++i)
        blob[i] = char(i * 31);
    TRudeParamList list;
    list.Add(QStringLiteral("DATA"))->SetBlobData(blob);
    for (auto _ : State) {
        auto back = TRudeParamList::CreateFromTokenizedString(list.AsTokenizedString(false), dpMode0);
        benchmark::DoNotOptimize(back->Items(0)->AsBlobData());
    }
    State.SetBytesProcessed(State.iterations() * State.range(0));
}
BENCHMARK(BM_BlobRoundTrip)->Arg(1 << 20);

} // namespace

BENCHMARK_MAIN();
