#include "DockhavenApp/Rules/DriveRulesController.h"

DriveRulesController::Services DriveRulesController::Services::production() {
    return {};
}

DriveRulesController::DriveRulesController(bool live, Services services, QObject* parent)
    : QObject(parent), live_(live), services_(std::move(services)) {}

void DriveRulesController::start() {}
