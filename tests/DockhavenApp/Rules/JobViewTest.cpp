/*
 * Checks the job view in two layers. The pure look turns a RuleJob into plain values, so its
 * wording, bar position and Stop state are compared without a widget or a controller, in English
 * and then with Spanish installed. The last test drives the widget itself: a controller runs a
 * fake copy that reports once and waits at a gate, the view is handed a snapshot of the job, Stop
 * is clicked, and the gate lets the copy see the request.
 */
#include "DockhavenApp/Rules/JobView.h"
#include "DockhavenApp/Views/Components.h"

#include "tests/DockhavenApp/Rules/RulesUiRig.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The three optionals decide the look: no step and no results is a job just started, a step is a
// job at work, and results, even an empty list, are a job that has ended.
RuleJob job(std::optional<RuleStep> current, std::optional<CopyProgress> progress = std::nullopt,
            std::optional<QList<StepResult>> results = std::nullopt) {
    return RuleJob{cardVolume(QStringLiteral("A"), QStringLiteral("Camera")), {}, current, progress, results};
}

CopyProgress progress(std::int64_t done, std::int64_t total, std::uint64_t bytesDone, std::uint64_t bytesTotal,
                      std::optional<QString> current = std::nullopt) {
    return CopyProgress{done, total, bytesDone, bytesTotal, current};
}

const RuleStep copyStep = RuleStep::copy(QStringLiteral("/home/u/Photos"), {});

} // namespace

// Every look the job passes through, in English.
TEST(JobView, looksFollowTheJobFromStartToFinish) {
    struct Case {
        const char* name;
        RuleJob job;
        JobLook expected;
    };
    const QString stopHelp = QStringLiteral("Stop after this file; what’s copied stays, the rest are copied next time");
    CopySummary copied;
    copied.copied = 3;
    copied.bytes = 12'000'000;
    copied.destination = QStringLiteral("/home/u/Photos");
    const QList<StepResult> copyResults{{copyStep, StepOutcome::copied(copied)}};
    const QList<StepResult> openOnly{{RuleStep::openInFinder(), StepOutcome::done()}};
    // The bar runs from 0 to 1000. Bytes decide it when a total is known: 12 of 48 million gives
    // 250. Without bytes the files do, 1 of 2 giving 500, and 60 of 50 bytes is held at 1000. The
    // count includes the file being copied, so 1 done of 4 with a current name reads 2 of 4, while
    // with no name the done count stands, 1 of 2.
    const Case cases[] = {
        {"just started", job(std::nullopt), {false, "blue", {}, {}, "Starting…", false, {}, false, 0, {}, {}}},
        {"copy before its first report", job(copyStep, progress(0, 0, 0, 0)),
         {false, "blue", {}, {}, "Copying new files…", true, stopHelp, true, 0, "Looking for new files…", {}}},
        {"copying", job(copyStep, progress(1, 4, 12'000'000, 48'000'000, QStringLiteral("IMG_0001.JPG"))),
         {false, "blue", {}, {}, "Copying new files…", true, stopHelp, true, 250, "2 of 4: IMG_0001.JPG", "12 MB of 48 MB"}},
        {"no bytes: the files decide", job(copyStep, progress(1, 2, 0, 0)),
         {false, "blue", {}, {}, "Copying new files…", true, stopHelp, true, 500, "1 of 2", {}}},
        {"more bytes than in all: a full bar", job(copyStep, progress(2, 2, 60, 50)),
         {false, "blue", {}, {}, "Copying new files…", true, stopHelp, true, 1000, "2 of 2", "60 bytes of 50 bytes"}},
        {"another step: no Stop", job(RuleStep::eject()), {false, "blue", {}, {}, "Ejecting…", false, {}, false, 0, {}, {}}},
        {"finished with a sentence", job(std::nullopt, std::nullopt, copyResults),
         {true, "green", "Camera: New files copied to Photos: 3 (12 MB).", "checkmark.circle.fill", {}, false, {}, false, 0, {}, {}}},
        {"finished without one", job(std::nullopt, std::nullopt, openOnly),
         {true, "green", "Done.", "checkmark.circle.fill", {}, false, {}, false, 0, {}, {}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JobViewContent::look(c.job), c.expected) << c.name;
    }
}

TEST(JobView, looksInSpanish) {
    const SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const JobLook started = JobViewContent::look(job(std::nullopt));
    EXPECT_EQ(started.stepWord, QStringLiteral("Empezando…"));
    const JobLook copying = JobViewContent::look(job(copyStep, progress(0, 3, 0, 0)));
    EXPECT_EQ(copying.stepWord, QStringLiteral("Copiando los archivos nuevos…"));
    EXPECT_EQ(copying.stopHelp,
              QStringLiteral("Detener tras este archivo; lo copiado se queda y el resto se copia la próxima vez"));
    const JobLook done = JobViewContent::look(job(std::nullopt, std::nullopt, QList<StepResult>{}));
    EXPECT_EQ(done.outcome, QStringLiteral("Hecho."));
}

// Stop raises the running copy's stop flag, which the copier reads before its next file.
TEST(JobView, stopAsksTheRunningCopyToStop) {
    RulesUiRig rig;
    Gate gate;
    // Atomic because the fake copy writes it on another thread: runJob has to return with the copy
    // still held at the gate, so the two cannot share the test's own.
    std::atomic<bool> stopSeen{false};
    rig.services.copy = [&](const QString&, const QString&, const QStringList&, const QString&,
                            const NewFileCopier::ProgressCallback& report, const NewFileCopier::StopProbe& shouldStop) {
        report(CopyProgress{0, 2, 0, 0, QStringLiteral("a.jpg")});
        gate.wait();
        stopSeen = shouldStop();
        CopySummary summary;
        summary.ending = stopSeen ? CopySummary::Ending::stopped : CopySummary::Ending::finished;
        return summary;
    };
    auto controller = rig.make();
    const MountedVolume volume = cardVolume(QStringLiteral("A"));
    controller->runJob({copyStep}, volume);
    ASSERT_TRUE(spinUntil([&] {
        const RuleJob running = controller->jobs().value(volume.id);
        // A total of 2 comes from the fake's report, so the view is not built from a job that has
        // a step but no counts yet.
        return running.current.has_value() && running.progress && running.progress->filesTotal == 2;
    }));

    JobView view(*controller);
    view.showJob(controller->jobs().value(volume.id));
    ASSERT_FALSE(view.stopButton()->isHidden());
    EXPECT_EQ(view.progressBar()->accessibleName(), QStringLiteral("Copy progress"));
    EXPECT_EQ(view.progressBar()->accessibleDescription(), QStringLiteral("1 of 2: a.jpg"));
    view.stopButton()->click();
    // The gate opens after the click, so the stop request is in place before the copy asks for it;
    // opened first, the copy could finish without seeing it.
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return !controller->hasRunningJob(volume.id); }));
    EXPECT_TRUE(stopSeen);
    // The view is given a fresh copy of the job, as the one it was shown before still had the copy
    // running.
    view.showJob(controller->jobs().value(volume.id));
    EXPECT_TRUE(view.look().finished);
    EXPECT_EQ(view.card()->tint(), tintColor(Tint::green));
    EXPECT_TRUE(view.stopButton()->isHidden() || !view.stopButton()->isVisibleTo(&view));
}
