#pragma once

#include "MoreAppsKit/Feed/MoreAppsFeed.h"
#include "MoreAppsKit/List/MoreAppsList.h"
#include "MoreAppsKit/MoreAppsHosts.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

// What the other-apps view shows, as plain values.
struct MoreAppsRowContent {
    QString id;          // the entry's id; empty for the row of the maker's whole list
    QString title;       // the display name, or the see-all title
    QString detail;      // the display detail; empty for the see-all row
    QString symbol;      // the tile's symbol
    QString tint;        // the tile's colour name
    QString trailingSymbol;
    QString accessibleName;
    QString accessibleDescription;
    QUrl link;
    bool operator==(const MoreAppsRowContent&) const = default;
};

struct MoreAppsContent {
    QList<MoreAppsRowContent> rows;
    QString footer;
    bool operator==(const MoreAppsContent&) const = default;
};

namespace MoreAppsViewContent {

// Whether the desktop can draw the symbol of that name.
using SymbolCheck = std::function<bool(const QString& symbol)>;

// A row per entry that has a link (in order), the see-all row in a direct build whose maker has
// a site, and the footer, all in `language`. A build names a site only with a real domain.
MoreAppsContent content(const QList<MoreAppsEntry>& apps, const MoreAppsConfig& config,
                        const QString& language, const SymbolCheck& hasSymbol,
                        bool hasMakerSite = MoreAppsHosts::isRealDomain(MoreAppsHosts::makerDomain()));

// The maker's whole list of apps, with the campaign of `utmSource` ("mac-app" when that is not a
// slug).
QUrl seeAllMacAppsURL(const QString& utmSource);

// The colour of a tint name; "blue" and every unknown name give blue.
QColor tintColor(const QString& name);

// The desktop's check: the symbol is one of the app's symbols (drawn from the icon theme, else
// from the bundled drawing).
bool desktopHasSymbol(const QString& symbol);

} // namespace MoreAppsViewContent

// One row: a flat button drawn whole (tile, texts, trailing symbol), one accessible element with
// the link role.
class MoreAppsRow : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(QString symbol READ symbol CONSTANT)
public:
    MoreAppsRow(MoreAppsRowContent content, QWidget* parent = nullptr);
    const MoreAppsRowContent& content() const { return content_; }
    QString symbol() const { return content_.symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MoreAppsRowContent content_;
};

// The settings window's "more" tab: the maker's other apps. It refreshes its list each time it
// is shown; the list keeps what a refresh brings even when the view is hidden meanwhile.
class MoreAppsView : public QWidget {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    // The app's list (standard loader, memory cache) in the module's language.
    explicit MoreAppsView(QWidget* parent = nullptr);
    // A list the caller made, a language and a way to open links (tests).
    MoreAppsView(MoreAppsList* list, QString language, UrlOpener openUrl,
                 MoreAppsViewContent::SymbolCheck hasSymbol = MoreAppsViewContent::desktopHasSymbol,
                 QWidget* parent = nullptr);

    // The app's configuration, made once: "dockhaven", direct build, the host's identifier, and
    // the network when the sandbox allows it.
    static const MoreAppsConfig& config();

    MoreAppsList* list() const { return list_; }
    QList<MoreAppsRow*> rows() const;
    QLabel* footer() const { return footer_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();

    QPointer<MoreAppsList> list_;
    QString language_;
    UrlOpener openUrl_;
    MoreAppsViewContent::SymbolCheck hasSymbol_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QLabel* footer_ = nullptr;
};
