#pragma once

#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenApp/Windows/DrivesPageShown.h"

#include <QFrame>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class AppModel;
class QVBoxLayout;

// One eject result on a line: a check mark or a warning, the sentence and its time of day.
// One accessible element.
class ResultRow final : public QFrame {
    Q_OBJECT
public:
    explicit ResultRow(const ResultRowShown& shown, QWidget* parent = nullptr);

    const ResultRowShown& shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ResultRowShown shown_;
};

QColor pageTintColor(PageTint tint, const QWidget* widget);

// The main window's Drives page: four count tiles, the drives that need the user and those that
// are ready as full-size cards, the results of the last Eject All and the recent ejects.
class DrivesPage final : public QWidget {
    Q_OBJECT
public:
    using MakeCard = std::function<QWidget*(const Drive& drive, QWidget* parent)>;

    // With the app's full-size drive cards over the services' model.
    DrivesPage(AppModel& model, CardServices cards, QWidget* parent = nullptr);
    DrivesPage(AppModel& model, MakeCard makeCard, QWidget* parent = nullptr);

    void refresh();
    const DrivesPageShown& shown() const { return shown_; }
    // What the app's cards reach; none for a page made with cards of its caller's.
    const std::optional<CardServices>& cards() const { return cards_; }

private:
    AppModel& model_;
    std::optional<CardServices> cards_;
    MakeCard makeCard_;
    QWidget* column_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    DrivesPageShown shown_;
    bool built_ = false;
};
