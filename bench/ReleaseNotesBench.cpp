// The release-notes conversion against the size of the notes, for ordinary notes and for the
// shapes that cost a backtracking pattern quadratic time (unclosed script, style and comment
// tags, brackets that never close, deep nesting). Linear cost shows as a constant
// bytes_per_second across the sizes; the feed allows notes up to 1 MiB.
#include "UpdateBanner/UpdateBannerLogic.h"

#include <benchmark/benchmark.h>

namespace {

enum Shape { ordinary, unclosedScript, unclosedStyle, unclosedComment, neverClosed, deepNesting };

QString notesOf(Shape shape, qsizetype size) {
    const auto fill = [size](const QString& piece) {
        return piece.repeated(std::max<qsizetype>(1, size / piece.size()));
    };
    switch (shape) {
    case ordinary:
        return fill(
            QStringLiteral("<h2>1.2</h2><ul><li>Faster &amp; <b>smaller</b> scans</li><li>Fixes&nbsp;&#8212; "
                           "see <a href=\"https://example.org\">the page</a></li></ul><p>Thanks</p>\n"));
    case unclosedScript:
        return fill(QStringLiteral("<script>"));
    case unclosedStyle:
        return fill(QStringLiteral("x<style "));
    case unclosedComment:
        return QStringLiteral("a<!--") + fill(QStringLiteral("<p>b"));
    case neverClosed:
        return fill(QStringLiteral("<li<script"));
    case deepNesting:
        return fill(QStringLiteral("<div><ul><li>")) + fill(QStringLiteral("</li></ul></div>"));
    }
    return {};
}

void convert(benchmark::State& state, Shape shape) {
    const QString notes = notesOf(shape, state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(UpdateBannerLogic::notesText(notes, std::nullopt));
    }
    state.SetBytesProcessed(state.iterations() * notes.size() * qsizetype(sizeof(QChar)));
    state.SetComplexityN(notes.size());
}

} // namespace

// From 16 KiB to 1 MiB of notes, each with its fitted complexity.
#define NOTES_BENCH(shape)                                                                                   \
    BENCHMARK_CAPTURE(convert, shape, shape)                                                                 \
        ->RangeMultiplier(4)                                                                                 \
        ->Range(16 << 10, 1 << 20)                                                                           \
        ->Complexity()                                                                                       \
        ->Unit(benchmark::kMillisecond)
NOTES_BENCH(ordinary);
NOTES_BENCH(unclosedScript);
NOTES_BENCH(unclosedStyle);
NOTES_BENCH(unclosedComment);
NOTES_BENCH(neverClosed);
NOTES_BENCH(deepNesting);

BENCHMARK_MAIN();
