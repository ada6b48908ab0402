#pragma once

#include <QList>
#include <QString>

#include <optional>

// The update bar's decisions as pure functions on plain values.

enum class UpdateBannerAction { whatsNew, skip, later, install };
enum class UpdateBannerRoute { banner, standard };
enum class UpdateBannerPlacement { titlebarAccessory, overlay };
enum class UpdateBannerStage { notDownloaded, downloaded, installing };
enum class UpdateBannerChoice { install, later, skip, showFullWindow };

// One window as the window choice sees it.
struct UpdateWindowCandidate {
    int id = 0;
    bool isVisible = false;
    bool isMiniaturized = false;
    bool isKey = false;
    bool isMain = false;
    bool canBecomeMain = false;
    bool isNormalLevel = false;
    bool isSheet = false;
    bool isPanel = false;
    bool isUpdaterWindow = false;
    bool hasTitleBar = false;
    double width = 0;
    double height = 0;

    friend bool operator==(const UpdateWindowCandidate&, const UpdateWindowCandidate&) = default;
};

namespace UpdateBannerLogic {

// The smallest window that may hold the bar.
inline constexpr double minWindowWidth = 360;
inline constexpr double minWindowHeight = 160;

QList<UpdateBannerAction> actions(UpdateBannerStage stage, bool hasNotes);
std::optional<QString> dockBadge(const std::optional<QString>& current, const QString& ours);
bool shouldClearBadge(const std::optional<QString>& current, const QString& ours, bool badgeIsOurs);
UpdateBannerRoute route(bool userInitiated, bool critical, bool informationOnly, bool enabled, bool hasWindow);
bool isEligible(const UpdateWindowCandidate& candidate);
std::optional<int> pickWindow(const QList<UpdateWindowCandidate>& candidates);
UpdateBannerPlacement placement(bool hasTitleBar);

// Release notes as plain text: an update's description, HTML unless its format says otherwise.
QString notesText(const std::optional<QString>& description, const std::optional<QString>& format);
// Named and numeric character references, "&amp;" last.
QString decodeEntities(const QString& text);

} // namespace UpdateBannerLogic

QString toString(UpdateBannerAction action);
QString toString(UpdateBannerStage stage);
QString toString(UpdateBannerChoice choice);
