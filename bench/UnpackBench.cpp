// Unpacking packed rows into the messaging dataset against a plain copy of the same bytes.
#include "package/messaging/RudeIODataset.h"
#include "package/messaging/RudeIOUnpack.h"
#include "package/messaging/RudeIOUtil.h"
#include "platform/Streams.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace {
constexpr int Rows = 100000;
constexpr int Cols = 20;

QByteArray Defs()
{
    QByteArray d;
    for (int c = 0; c < Cols; ++c) {
        const int type = c % 4 == 0 ? 3 : (c % 4 == 1 ? 1 : (c % 4 == 2 ? 6 : 25));
        d += "C" + QByteArray::number(c) + '\x02' + QByteArray::number(type) + '\x02' + (type == 1 ? "20" : "0") +
             "\x02" "0\x02" "0\x02" "0\x02\x04";
    }
    return d;
}

QByteArray Packed()
{
    QByteArray p;
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Cols; ++c) {
            switch (c % 4) {
            case 0: p += QByteArray::number(r * 7 + c); break;
            case 1: {
                const QByteArray s = "name" + QByteArray::number(r);
                QByteArray len(5, '\0');
                len[0] = 11;
                WriteLE<std::int32_t>(len.data() + 1, std::int32_t(s.size()));
                p += len + s;
                break;
            }
            case 2: p += RudeFloatString(r * 0.25 + c); break;
            default: p += QByteArray::number(qint64(r) * 1000003); break;
            }
            p += '\x02';
        }
        p += '\x04';
    }
    return p;
}
} // namespace

static void BM_Unpack(benchmark::State &State)
{
    const QByteArray defs = Defs(), packed = Packed();
    for (auto _ : State) {
        TRudeIOCustomDataset ds;
        DataSetSetFieldDefs(&ds, defs);
        RudeUnPackDataSet(false, packed, &ds);
        benchmark::DoNotOptimize(ds.RudeList()->Count());
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetBytesProcessed(std::int64_t(State.iterations()) * packed.size());
}
BENCHMARK(BM_Unpack)->Unit(benchmark::kMillisecond);

static void BM_CopySameBytes(benchmark::State &State)
{
    const QByteArray packed = Packed();
    std::vector<char> dest(size_t(packed.size()));
    for (auto _ : State) {
        std::memcpy(dest.data(), packed.constData(), size_t(packed.size()));
        benchmark::ClobberMemory();
    }
    State.counters["rows/s"] = benchmark::Counter(double(Rows) * double(State.iterations()), benchmark::Counter::kIsRate);
    State.SetBytesProcessed(std::int64_t(State.iterations()) * packed.size());
}
BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
