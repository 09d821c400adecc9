// Loading the three core image lists (16, 24 and 64 design pixels) for two DPIs from 650-icon
// strips: warm (every file cached and current) and cold (an empty cache folder, every strip
// delivered by the host and written), and cold at a DPI whose sizes must be scaled.
#include "package/visual/ZpImageListLoader.h"

#include "../tests/package/visual/ZpStripGenerator.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

constexpr int cIcons = 650;

// Plays the host that delivers icon strips. Strips and Hashes share the same keys, the strip
// sizes, and are filled together in Strip(). The callbacks from Settings() only look sizes up, so
// a size that was not prepared is answered with false.
struct Host
{
    std::map<int, QByteArray> Strips;
    std::map<int, QString> Hashes;
    // Set once, so every query gets the same date, and it lies 30 days back, so any file written
    // during the run is newer than its source.
    QDateTime Date = QDateTime::currentDateTime().addDays(-30);

    // Makes the strip on the first request for a size and returns the stored one afterwards. The
    // reference stays valid when more sizes are added, because std::map does not move its
    // elements.
    const QByteArray &Strip(int Size)
    {
        auto It = Strips.find(Size);
        if (It == Strips.end()) {
            It = Strips.emplace(Size, MakePlaceholderStripPNG(Size, cIcons, 32)).first;
            Hashes[Size] = QString::fromLatin1(QCryptographicHash::hash(It->second, QCryptographicHash::Md5).toHex());
        }
        return It->second;
    }

    TZpImageListLoaderSettings Settings(const QString &Path)
    {
        TZpImageListLoaderSettings S;
        S.CachePath = Path;
        S.CacheFilePrefix = "i";
        // Both callbacks capture this, so the host must outlive every loader made from these
        // settings. The static object in TheHost() does.
        S.ProcGetNewDataDateTimeAndHash = [this](int SizeFrom, QDateTime &D, QString &H) {
            auto It = Hashes.find(SizeFrom);
            if (It == Hashes.end())
                return false;
            D = Date;
            H = It->second;
            return true;
        };
        S.ProcGetNewData = [this](int SizeFrom, QByteArray &Data) {
            // Uses find and not Strip(), so that generating a PNG can never slip into a timed
            // load.
            auto It = Strips.find(SizeFrom);
            if (It == Strips.end())
                return false;
            Data = It->second;
            return true;
        };
        return S;
    }
};

Host &TheHost()
{
    static Host H;
    return H;
}

// The device sizes of 16, 24 and 64 design pixels at 96 and 144 DPI, and at 125 DPI (scaled).
const std::vector<int> cTwoDPIs = {16, 24, 64, 24, 36, 96};
// Rounded down from size * 125 / 96: 16 gives 20.83, so 20; 24 gives 31.25, so 31; 64 gives 83.33,
// so 83.
const std::vector<int> cScaledDPI = {20, 31, 83};

void Prepare(const std::vector<int> &Sizes)
{
    // This loader only answers which base size a wanted size is made from; the answer comes back
    // in From. Strip(From) then generates that strip before any load asks for it. A base size that
    // comes up again costs nothing, as its strip is already stored.
    TZpImageListLoader Probe(TheHost().Settings(QString()));
    for (int Size : Sizes) {
        int From = 0, Idx = 0;
        QString Name;
        QByteArray Stream;
        std::unique_ptr<TPngImage> Png;
        Probe.GetImageListBaseSize(Size, lilmNormal, 0, From, Idx, Name, Stream, Png);
        TheHost().Strip(From);
    }
}

// Needs one entry in Lists for each size. Ok stands last in the condition, so the remaining lists
// are still loaded after one has failed, and the failure is kept in the result.
bool LoadAll(const TZpImageListLoader &Loader, const std::vector<int> &Sizes, std::vector<TZpImageList> &Lists)
{
    bool Ok = true;
    for (size_t i = 0; i < Sizes.size(); ++i)
        Ok = Loader.LoadImageList(&Lists[i], Sizes[i]) && Lists[i].Count() >= cIcons && Ok;
    return Ok;
}

void BM_CoreListsWarm(benchmark::State &state)
{
    Prepare(cTwoDPIs);
    QTemporaryDir Dir;
    const TZpImageListLoader Loader(TheHost().Settings(Dir.path() + "/"));
    std::vector<TZpImageList> Lists(cTwoDPIs.size());
    if (!LoadAll(Loader, cTwoDPIs, Lists)) // fills the cache
        state.SkipWithError("first load failed");
    for (auto _ : state)
        if (!LoadAll(Loader, cTwoDPIs, Lists))
            state.SkipWithError("warm load failed");
}
BENCHMARK(BM_CoreListsWarm)->Unit(benchmark::kMillisecond);

void ColdLoad(benchmark::State &state, const std::vector<int> &Sizes)
{
    // Must come before the loads: the host delivers only strips that already exist.
    Prepare(Sizes);
    std::vector<TZpImageList> Lists(Sizes.size());
    for (auto _ : state) {
        state.PauseTiming();
        // A new folder in each iteration makes every load start with an empty cache. Holding it by
        // pointer lets reset() delete the folder and its files while the timer is stopped.
        auto Dir = std::make_unique<QTemporaryDir>();
        const TZpImageListLoader Loader(TheHost().Settings(Dir->path() + "/"));
        state.ResumeTiming();
        if (!LoadAll(Loader, Sizes, Lists))
            state.SkipWithError("cold load failed");
        state.PauseTiming();
        Dir.reset();
        state.ResumeTiming();
    }
}

void BM_CoreListsCold(benchmark::State &state) { ColdLoad(state, cTwoDPIs); }
BENCHMARK(BM_CoreListsCold)->Unit(benchmark::kMillisecond);

void BM_CoreListsColdScaled(benchmark::State &state) { ColdLoad(state, cScaledDPI); }
BENCHMARK(BM_CoreListsColdScaled)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed, because the platform plugin is chosen
    // there. A value from the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
