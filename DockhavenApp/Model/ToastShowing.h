#pragma once

#include <QString>

// Where the model and the rules controller show a short result: the toast on the desktop, a
// recorder in tests. Main thread only.
class ToastShowing {
public:
    virtual ~ToastShowing() = default;
    virtual void showToast(const QString& text) = 0;
};
