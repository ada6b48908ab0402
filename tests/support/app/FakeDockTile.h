#pragma once

#include "Platform/Session/DockTile.h"

#include <QList>

// Keeps the badge in memory and every label set.
class FakeDockTile : public Platform::DockTile {
public:
    std::optional<QString> label;
    QList<std::optional<QString>> writes;

    std::optional<QString> badgeLabel() const override { return label; }
    void setBadgeLabel(const std::optional<QString>& l) override {
        label = l;
        writes.append(l);
    }
};
