#pragma once

#include <QWidget>

class AppModel;
class QLabel;

// The empty state of a drive list: compact in the menu panel, full on the Drives page. It
// follows the model's show settings.
class EmptyDrives final : public QWidget {
    Q_OBJECT
public:
    EmptyDrives(AppModel& model, bool compact, QWidget* parent = nullptr);

    void refresh();

private:
    AppModel& model_;
    bool compact_;
    QLabel* symbol_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* hiddenNote_ = nullptr;
};
