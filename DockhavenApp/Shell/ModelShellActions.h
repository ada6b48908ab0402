#pragma once

#include "DockhavenApp/Shell/ShellActions.h"

#include <QPointer>

#include <functional>

class AppModel;
class WindowOpening;

// The shell's doors over the app model and the window opener. Main thread only.
class ModelShellActions final : public ShellActions {
public:
    // `hasTray` says whether the desktop shows the tray icon; none counts as no tray.
    // `showPanel` opens the menu panel at the icon.
    ModelShellActions(AppModel& model, WindowOpening& windows, std::function<bool()> hasTray,
                      std::function<void()> showPanel = {});

    bool isLive() const override;
    bool hasFirstListing() const override;
    void refresh() override;
    void ejectAll(bool announce, std::function<void(const EjectAnswer& summary)> done) override;
    void ejectNamed(const QString& name,
                    std::function<void(const std::optional<EjectAnswer>& result)> done) override;
    void checkNamed(const QString& name) override;
    void lookUp(const QList<QUrl>& files) override;
    void lookUpFromFileManager(const QList<QUrl>& files) override;
    void openWindow(const QString& identifier) override;
    void reopen() override;

private:
    QPointer<AppModel> model_;
    WindowOpening& windows_;
    std::function<bool()> hasTray_;
    std::function<void()> showPanel_;
};
