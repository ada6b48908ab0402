/*
 * Passes the shell's requests on to the app model and the window opener, and turns the model's
 * drive reports into sentences with a done flag. The model may be gone before this object is;
 * requests then do nothing or answer at once, so that a caller waiting for `done` still hears
 * back.
 */
#include "DockhavenApp/Shell/ModelShellActions.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/WindowOpening.h"
#include "DockhavenApp/Words/DisplayWords.h"

#include <algorithm>

// The model is held by a pointer that turns null when it is destroyed. The window opener is a
// plain reference and must outlive this object.
ModelShellActions::ModelShellActions(AppModel& model, WindowOpening& windows, std::function<bool()> hasTray,
                                     std::function<void()> showPanel)
    : model_(&model), windows_(windows), hasTray_(std::move(hasTray)), showPanel_(std::move(showPanel)) {}

bool ModelShellActions::isLive() const {
    return model_ && model_->isLive();
}

bool ModelShellActions::hasFirstListing() const {
    return model_ && model_->hasListed();
}

void ModelShellActions::refresh() {
    if (model_) {
        model_->refresh();
    }
}

void ModelShellActions::ejectAll(bool announce, std::function<void(const EjectAnswer& summary)> done) {
    if (!model_) {
        if (done) {
            // Without a model the answer is that of an empty drive list: its summary, and true.
            done({DisplayWords::ejectAllSummary({}), true});
        }
        return;
    }
    model_->ejectAll(announce, [done = std::move(done)](const QList<DriveReport>& reports) {
        if (done) {
            // True for an empty list as well, so having no drives counts as success; one drive
            // that is not done makes it false.
            const bool allEjected =
                std::all_of(reports.cbegin(), reports.cend(),
                            [](const DriveReport& report) { return report.verdict.isDone(); });
            done({DisplayWords::ejectAllSummary(reports), allEjected});
        }
    });
}

void ModelShellActions::ejectNamed(const QString& name,
                                   std::function<void(const std::optional<EjectAnswer>& result)> done) {
    if (!model_) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    model_->ejectNamed(name, [done = std::move(done)](const std::optional<DriveReport>& report) {
        if (!done) {
            return;
        }
        if (report) {
            done(EjectAnswer{DisplayWords::sentence(*report), report->verdict.isDone()});
        } else {
            done(std::nullopt);
        }
    });
}

void ModelShellActions::checkNamed(const QString& name) {
    if (!model_) {
        return;
    }
    const QList<Drive>& drives = model_->drives();
    const auto match = std::find_if(drives.cbegin(), drives.cend(), [&](const Drive& d) { return d.matches(name); });
    if (match != drives.cend()) {
        // Copied out first, so that check does not work on a reference into the model's own list.
        const Drive drive = *match;
        model_->check(drive);
    }
}

void ModelShellActions::lookUp(const QList<QUrl>& files) {
    if (model_) {
        model_->lookup(files);
    }
}

void ModelShellActions::lookUpFromFileManager(const QList<QUrl>& files) {
    if (model_) {
        model_->lookupFromFinder(files);
    }
}

void ModelShellActions::openWindow(const QString& identifier) {
    windows_.open(identifier);
}

void ModelShellActions::reopen() {
    // The panel needs both a tray and a callback to show it; lacking either, the main window
    // opens.
    if (hasTray_ && hasTray_() && showPanel_) {
        showPanel_();
    } else {
        windows_.open(QStringLiteral("main"));
    }
}
