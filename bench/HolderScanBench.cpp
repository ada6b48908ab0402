// The holder scan over this machine's real processes.
//
//   HolderScanBench [benchmark options]       Google Benchmark: normal and deep pass over the
//                                            file system of $DOCKHAVEN_BENCH_MOUNT (default /tmp)
//   HolderScanBench --scan-once MOUNT [--deep]
//                                            one scan of the file system mounted at MOUNT, as
//                                            the comparison script times it beside fuser and lsof;
//                                            prints holders, holds, processes, seconds and the
//                                            memory the scan itself took (scanKB)
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "Platform/DeviceNumber.h"

#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<std::uint32_t> deviceOf(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0) {
        return std::nullopt;
    }
    return Platform::encodeDevice(info.st_dev);
}

HolderScanner makeScanner() {
    auto source = std::make_shared<ProcfsSource>();
    return HolderScanner(source, ::getpid(), processNameAppLookup(source));
}

ScanResult scanMount(const HolderScanner& scanner, const char* mount, bool deep) {
    const std::optional<std::uint32_t> device = deviceOf(mount);
    std::set<std::uint32_t> devices;
    if (device) {
        devices.insert(*device);
    }
    return scanner.scanDrive(devices, {QFile::decodeName(mount)}, deep);
}

const char* benchMount() {
    const char* mount = std::getenv("DOCKHAVEN_BENCH_MOUNT");
    return mount != nullptr && *mount != '\0' ? mount : "/tmp";
}

void scanPass(benchmark::State& state, bool deep) {
    const HolderScanner scanner = makeScanner();
    int processes = 0;
    int holders = 0;
    for (auto _ : state) {
        const ScanResult result = scanMount(scanner, benchMount(), deep);
        processes = result.checked + result.hidden;
        holders = static_cast<int>(result.holders.size());
        benchmark::DoNotOptimize(result);
    }
    state.counters["processes"] = processes;
    state.counters["holders"] = holders;
}

void BM_NormalScan(benchmark::State& state) {
    scanPass(state, false);
}
void BM_DeepScan(benchmark::State& state) {
    scanPass(state, true);
}
BENCHMARK(BM_NormalScan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeepScan)->Unit(benchmark::kMillisecond);

int scanOnce(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s --scan-once MOUNT [--deep]\n", argv[0]);
        return 2;
    }
    const bool deep = argc > 3 && std::strcmp(argv[3], "--deep") == 0;
    const HolderScanner scanner = makeScanner();
    // The peak resident size before and after: the difference is what the scan itself took,
    // apart from the program and its libraries.
    rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const ScanResult result = scanMount(scanner, argv[2], deep);
    rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    qsizetype holds = 0;
    for (const Holder& holder : result.holders) {
        holds += holder.holds.size();
    }
    std::printf("holders %lld holds %lld checked %d hidden %d seconds %.6f scanKB %ld\n",
                static_cast<long long>(result.holders.size()), static_cast<long long>(holds), result.checked,
                result.hidden, result.seconds, after.ru_maxrss - before.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--scan-once") == 0) {
        return scanOnce(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
