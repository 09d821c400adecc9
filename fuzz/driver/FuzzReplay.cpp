// Replays a fuzz target's corpus and a fixed set of mutations of it when the build has no libFuzzer.
// Usage: fuzz_NAME [-rounds=N] [corpus folder or files...]   (N mutations; 20000 by default)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string_view>
#include <vector>

// Defined by the target that is linked with this driver.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

// Reads the raw bytes, whitespace included. A file that cannot be opened gives an empty input, not
// an error.
static std::vector<uint8_t> ReadFile(const std::filesystem::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int main(int argc, char **argv)
{
    std::vector<std::vector<uint8_t>> seeds;
    int rounds = 20000;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]).starts_with("-rounds=")) {
            // Skips the 8 characters of "-rounds=". Text that is no number gives 0, which replays
            // the seeds without mutations.
            rounds = std::atoi(argv[i] + 8);
            continue;
        }
        const std::filesystem::path arg(argv[i]);
        // A folder is read one level deep; an argument that is neither a folder nor a regular file
        // is passed over.
        if (std::filesystem::is_directory(arg)) {
            for (const auto &e : std::filesystem::directory_iterator(arg))
                if (e.is_regular_file())
                    seeds.push_back(ReadFile(e.path()));
        } else if (std::filesystem::is_regular_file(arg)) {
            seeds.push_back(ReadFile(arg));
        }
    }
    // One empty seed keeps the modulo by the number of seeds below from dividing by zero.
    if (seeds.empty())
        seeds.emplace_back();

    // The fixed seed gives the same mutations on each run, as long as the inputs come in the same
    // order.
    std::mt19937 rng(12345);
    size_t runs = 0;
    for (const auto &s : seeds) {
        LLVMFuzzerTestOneInput(s.data(), s.size());
        ++runs;
    }
    // Deterministic mutations: bit flips, byte overwrites, truncations and random blobs.
    for (int round = 0; round < rounds; ++round) {
        // A copy, so mutations do not pile up on the seed from round to round.
        std::vector<uint8_t> buf = seeds[rng() % seeds.size()];
        switch (rng() % 4) {
        case 0:
            if (!buf.empty())
                buf[rng() % buf.size()] ^= uint8_t(1u << (rng() % 8));
            break;
        case 1:
            // Overwrites one to four bytes; the same position may be hit twice.
            for (int k = 0, n = 1 + int(rng() % 4); k < n && !buf.empty(); ++k)
                buf[rng() % buf.size()] = uint8_t(rng());
            break;
        case 2:
            // Always shortens: a 10-byte input keeps 0 to 9 bytes.
            if (!buf.empty())
                buf.resize(rng() % buf.size());
            break;
        default:
            // Drops the seed's content for 0 to 255 random bytes.
            buf.resize(rng() % 256);
            for (auto &b : buf)
                b = uint8_t(rng());
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
        ++runs;
    }
    // Reached only when no input ended the process, since a failed check in a target aborts it.
    std::printf("fuzz replay: %zu inputs, no crash\n", runs);
    return 0;
}
