#pragma once

#include "DockhavenApp/Model/ToastShowing.h"

#include <QStringList>

// Keeps every toast text, in order.
class RecordingToast final : public ToastShowing {
public:
    void showToast(const QString& text) override { texts.append(text); }

    QStringList texts;
};
