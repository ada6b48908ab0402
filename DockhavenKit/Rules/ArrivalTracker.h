#pragma once

#include <QSet>
#include <QString>

// The volume ids present now, which tell a new arrival from a repeated mount event.
struct ArrivalTracker {
    QSet<QString> present;

    template <typename Ids>
    void seed(const Ids& ids) {
        for (const QString& id : ids) {
            present.insert(id);
        }
    }

    // True when the id was not present before.
    bool arrived(const QString& id) {
        if (present.contains(id)) {
            return false;
        }
        present.insert(id);
        return true;
    }

    void left(const QString& id) { present.remove(id); }

    friend bool operator==(const ArrivalTracker&, const ArrivalTracker&) = default;
};
