/*
 * Shows a list of other apps as clickable rows over a footer, and opens a row's link when it is
 * clicked. Showing the view asks the list to refresh, the list's appsChanged signal runs rebuild,
 * and rebuild has content() turn the entries into plain values before it makes a MoreAppsRow for
 * each. A row paints itself from those values and knows nothing of the list; the view connects its
 * click to the URL opener. An accessibility factory, registered when the first row is made,
 * presents rows as links whose press action goes through the same click.
 */
#include "DockhavenApp/Windows/MoreAppsView.h"

#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/List/MoreAppsNetwork.h"
#include "MoreAppsKit/Loader/MoreAppsLoader.h"
#include "MoreAppsKit/MoreAppsHosts.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"
#include "MoreAppsKit/Texts/MoreAppsText.h"
#include "Platform/Desktop/Symbols.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDesktopServices>
#include <QFrame>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStyleOption>
#include <QVBoxLayout>

namespace MoreAppsViewContent {

namespace {

const QString fallbackSymbol = QStringLiteral("app.fill");
const QString seeAllSymbol = QStringLiteral("square.grid.2x2.fill");
const QString openSymbol = QStringLiteral("arrow.up.forward.app");

} // namespace

QUrl seeAllMacAppsURL(const QString& utmSource) {
    // The source is joined into the query as plain text, so it has to pass isSlug first: an "&" in
    // it would start another parameter. When "dockhaven" passes, the query begins
    // utm_source=dockhaven&utm_medium=mac-app.
    const QString source = MoreAppsValidator::isSlug(utmSource) ? utmSource : QStringLiteral("mac-app");
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(MoreAppsHosts::makerDomain());
    url.setPath(QStringLiteral("/mac"));
    url.setQuery(QStringLiteral("utm_source=") + source
                 + QStringLiteral("&utm_medium=mac-app&utm_campaign=more-apps&utm_content=all"));
    return url;
}

QColor tintColor(const QString& name) {
    static const QHash<QString, QColor> colours = {
        {QStringLiteral("red"), QColor(0xFF, 0x3B, 0x30)},    {QStringLiteral("orange"), QColor(0xFF, 0x95, 0x00)},
        {QStringLiteral("yellow"), QColor(0xFF, 0xCC, 0x00)}, {QStringLiteral("green"), QColor(0x34, 0xC7, 0x59)},
        {QStringLiteral("mint"), QColor(0x00, 0xC7, 0xBE)},   {QStringLiteral("teal"), QColor(0x30, 0xB0, 0xC7)},
        {QStringLiteral("cyan"), QColor(0x32, 0xAD, 0xE6)},   {QStringLiteral("indigo"), QColor(0x58, 0x56, 0xD6)},
        {QStringLiteral("purple"), QColor(0xAF, 0x52, 0xDE)}, {QStringLiteral("pink"), QColor(0xFF, 0x2D, 0x55)},
        {QStringLiteral("brown"), QColor(0xA2, 0x84, 0x5E)},  {QStringLiteral("gray"), QColor(0x8E, 0x8E, 0x93)},
    };
    // The lookup is by exact text, so "Red" is not found and gets this default too.
    return colours.value(name, QColor(0x00, 0x7A, 0xFF));
}

bool desktopHasSymbol(const QString& symbol) {
    return Platform::Symbols::exists(symbol);
}

MoreAppsContent content(const QList<MoreAppsEntry>& apps, const MoreAppsConfig& config,
                        const QString& language, const SymbolCheck& hasSymbol, bool hasMakerSite) {
    MoreAppsContent shown;
    for (const MoreAppsEntry& app : apps) {
        const std::optional<QUrl> link = app.link(config.utmSource);
        // A row's click needs something to open, so an entry without a link is left out and there
        // can be fewer rows than apps.
        if (!link) continue;
        const QString name = app.displayName(language);
        MoreAppsRowContent row;
        row.id = app.id;
        row.title = name;
        row.detail = app.displayDetail(language);
        // An empty hasSymbol is tested before the call, since calling an empty std::function
        // throws; every entry then gets the fallback. The fallback itself is not checked.
        row.symbol = hasSymbol && hasSymbol(app.symbol) ? app.symbol : fallbackSymbol;
        row.tint = app.tint;
        row.trailingSymbol = openSymbol;
        // The tests run in order, so an entry that passed both would get the App Store label.
        row.accessibleName = app.isAppStore()    ? MoreAppsText::appStoreLabel(name, language)
                             : app.isMakerSite() ? MoreAppsText::makerSiteLabel(name, language)
                                                 : MoreAppsText::browserLabel(name, language);
        row.accessibleDescription = row.detail;
        row.link = *link;
        shown.rows.append(row);
    }
    // This row is added after the entries, so it is the last one, and it can be the only one when
    // no entry has a link.
    if (config.isDirect && hasMakerSite) {
        MoreAppsRowContent seeAll;
        seeAll.title = MoreAppsText::seeAllTitle(language);
        seeAll.symbol = seeAllSymbol;
        seeAll.tint = QStringLiteral("gray");
        seeAll.trailingSymbol = openSymbol;
        seeAll.accessibleName = seeAll.title;
        seeAll.link = seeAllMacAppsURL(config.utmSource);
        shown.rows.append(seeAll);
    }
    shown.footer = MoreAppsText::footer(config.isDirect, language);
    return shown;
}

} // namespace MoreAppsViewContent

namespace {

constexpr int tileSize = 36;
constexpr int spacing = 12;
constexpr int verticalPadding = 2;
constexpr int horizontalPadding = 10;

// The row is read as a link, whose one action opens it.
class MoreAppsRowAccessible : public QAccessibleWidget {
public:
    explicit MoreAppsRowAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Link) {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.focusable = true;
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& actionName) override {
        // The cast relies on the factory, which makes this interface only for MoreAppsRow, a
        // QAbstractButton. click() emits the same signal as a mouse click, so the link opens the
        // same way.
        if (actionName == pressAction()) static_cast<QAbstractButton*>(widget())->click();
    }
};

// Qt passes the meta-object's class name, so the text here must change if MoreAppsRow is renamed,
// or rows lose their link role without any error. Null leaves the object to other factories.
QAccessibleInterface* rowAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("MoreAppsRow") && object && object->isWidgetType()) {
        return new MoreAppsRowAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

void installAccessibleFactory() {
    // The static's initializer runs on the first call only, so any number of rows registers the
    // factory once.
    static const bool installed = [] {
        QAccessible::installFactory(rowAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

QFont headlineFont(const QFont& base) {
    QFont font = base;
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont calloutFont(const QFont& base) {
    QFont font = base;
    // pointSizeF() is -1 for a font sized in pixels, and then 9 points is used. A 10 point base
    // gives 9.2.
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.92 : 9);
    return font;
}

void drawTile(QPainter& painter, const QRect& rect, const QString& symbol, const QString& tint) {
    const QColor colour = MoreAppsViewContent::tintColor(tint);
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, colour.lighter(125));
    gradient.setColorAt(1, colour);
    QPainterPath tile;
    tile.addRoundedRect(rect, 8, 8);
    painter.fillPath(tile, gradient);
    const QPixmap glyph = Platform::Symbols::pixmap(symbol, 20, Qt::white, painter.device()->devicePixelRatioF());
    if (!glyph.isNull()) {
        // QRect::center() rounds down on an even size, and the extra pixel makes up for it. In a
        // 36 pixel tile at 0 the centre is 17, so the 20 pixel glyph starts at 17 - 10 + 1 = 8 and
        // leaves 8 pixels on each side.
        painter.drawPixmap(rect.center() - QPoint(10, 10) + QPoint(1, 1), glyph);
    }
}

} // namespace

MoreAppsRow::MoreAppsRow(MoreAppsRowContent content, QWidget* parent)
    : QAbstractButton(parent), content_(std::move(content)) {
    installAccessibleFactory();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The button's own text is never set, so assistive tools get the row's name from here. The
    // values are read from content_ because the parameter has already been moved from.
    setAccessibleName(content_.accessibleName);
    setAccessibleDescription(content_.accessibleDescription);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize MoreAppsRow::sizeHint() const {
    const QFontMetrics headline(headlineFont(font()));
    const QFontMetrics callout(calloutFont(font()));
    // paintEvent computes the same text height, so the two must change together. With a 17 pixel
    // headline and a 15 pixel callout the text takes 34, the tile's 36 wins, and the row is 36 + 4
    // + 8 = 48 high. A larger font makes the row grow instead of clipping the text.
    const int textHeight = headline.height() + (content_.detail.isEmpty() ? 0 : 2 + callout.height());
    return {320, std::max(tileSize, textHeight) + 2 * verticalPadding + 8};
}

void MoreAppsRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.fillRect(rect(), palette().color(QPalette::Midlight));
    }
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    const QRect inner = rect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding);
    // The rectangles are worked out from the row's current size. In a 320 by 48 row, inner runs
    // from x 10 to 309 and y 2 to 45, so the tile covers x 10 to 45 and starts at y 23 - 18 = 5.
    const QRect tile(inner.left(), inner.center().y() - tileSize / 2, tileSize, tileSize);
    drawTile(painter, tile, content_.symbol, content_.tint);

    const QIcon trailing = Platform::Symbols::icon(content_.trailingSymbol);
    const QRect trailingRect(inner.right() - 16, inner.center().y() - 8, 16, 16);
    if (!trailing.isNull()) trailing.paint(&painter, trailingRect);

    // The text gets what is left between the tile and the trailing symbol. In the 320 pixel row it
    // starts at 45 + 12 = 57 and is 293 - 12 - 45 - 12 = 224 wide, which keeps 12 pixels free
    // before the symbol at 293.
    const QRect text(tile.right() + spacing, inner.top(), trailingRect.left() - spacing - tile.right() - spacing,
                     inner.height());
    const QFont headline = headlineFont(font());
    const QFont callout = calloutFont(font());
    const QFontMetrics headlineMetrics(headline);
    const QFontMetrics calloutMetrics(callout);
    const int textHeight = headlineMetrics.height() + (content_.detail.isEmpty() ? 0 : 2 + calloutMetrics.height());
    // Title and detail are centred as one block, so a row without a detail has its title in the
    // middle. With 34 pixels of text in an inner height of 44, y is 2 + 5 = 7.
    int y = text.top() + (text.height() - textHeight) / 2;
    painter.setFont(headline);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(text.left(), y, text.width(), headlineMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     headlineMetrics.elidedText(content_.title, Qt::ElideRight, text.width()));
    if (!content_.detail.isEmpty()) {
        y += headlineMetrics.height() + 2;
        painter.setFont(callout);
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(QRect(text.left(), y, text.width(), calloutMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         calloutMetrics.elidedText(content_.detail, Qt::ElideRight, text.width()));
    }
}

const MoreAppsConfig& MoreAppsView::config() {
    // The network permission is read on the first call and kept, so a later change has no effect
    // while the app runs.
    static const MoreAppsConfig config =
        MoreAppsConfig::make(QStringLiteral("dockhaven"), QStringLiteral("dockhaven"), true,
                             MoreAppsKit::hostBundleIdentifier(), MoreAppsNetwork::isAllowed());
    return config;
}

MoreAppsView::MoreAppsView(QWidget* parent)
    : MoreAppsView(new MoreAppsList(config(), MoreAppsLoader::standard(), true), MoreAppsKit::uiLanguage(),
                   [](const QUrl& url) { QDesktopServices::openUrl(url); }, MoreAppsViewContent::desktopHasSymbol,
                   parent) {}

MoreAppsView::MoreAppsView(MoreAppsList* list, QString language, UrlOpener openUrl,
                           MoreAppsViewContent::SymbolCheck hasSymbol, QWidget* parent)
    : QWidget(parent), list_(list), language_(std::move(language)), openUrl_(std::move(openUrl)),
      hasSymbol_(std::move(hasSymbol)) {
    // A list without a parent, such as the one the other constructor makes, is taken over and
    // deleted with the view. A list that has a parent stays with its owner. It must not be null
    // here.
    if (!list_->parent()) list_->setParent(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto* page = new QWidget(scroll);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(20, 20, 20, 20);
    pageLayout->setSpacing(6);
    auto* group = new QFrame(page);
    group->setFrameShape(QFrame::StyledPanel);
    rowsLayout_ = new QVBoxLayout(group);
    rowsLayout_->setContentsMargins(0, 4, 0, 4);
    rowsLayout_->setSpacing(0);
    pageLayout->addWidget(group);

    footer_ = new QLabel(page);
    footer_->setTextFormat(Qt::PlainText);
    footer_->setWordWrap(true);
    QFont caption = footer_->font();
    // As in calloutFont, a font sized in pixels reports -1 and gets a fixed size, here 8 points.
    caption.setPointSizeF(caption.pointSizeF() > 0 ? caption.pointSizeF() * 0.85 : 8);
    footer_->setFont(caption);
    footer_->setForegroundRole(QPalette::PlaceholderText);
    pageLayout->addWidget(footer_);
    pageLayout->addStretch(1);
    scroll->setWidget(page);

    connect(list_, &MoreAppsList::appsChanged, this, &MoreAppsView::rebuild);
    // The first fill uses whatever the list already holds, so the view has its footer and any
    // known rows before a refresh brings news.
    rebuild();
}

// The layout is the only record of the rows, so they come in display order. The pointers are good
// only until the next rebuild, which deletes the rows.
QList<MoreAppsRow*> MoreAppsView::rows() const {
    QList<MoreAppsRow*> rows;
    for (int i = 0; i < rowsLayout_->count(); ++i) {
        if (auto* row = qobject_cast<MoreAppsRow*>(rowsLayout_->itemAt(i)->widget())) rows.append(row);
    }
    return rows;
}

void MoreAppsView::rebuild() {
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        // takeAt hands over the layout item, and deleting that does not delete its widget, so both
        // are deleted here.
        delete item->widget();
        delete item;
    }
    const MoreAppsContent shown = MoreAppsViewContent::content(list_->apps(), list_->config(), language_, hasSymbol_);
    for (const MoreAppsRowContent& content : shown.rows) {
        auto* row = new MoreAppsRow(content, rowsLayout_->parentWidget());
        // The handler keeps its own copy of the link, because shown and its rows are gone when
        // rebuild returns.
        const QUrl link = content.link;
        connect(row, &QAbstractButton::clicked, this, [this, link] {
            if (openUrl_) openUrl_(link);
        });
        rowsLayout_->addWidget(row);
    }
    // The frame is hidden when there are no rows, so no empty box is drawn; the footer stays.
    rowsLayout_->parentWidget()->setVisible(!shown.rows.isEmpty());
    footer_->setText(shown.footer);
}

void MoreAppsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // This only asks for news; the rows change when appsChanged arrives. The pointer is null if
    // the list's owner has deleted it.
    if (list_) list_->refresh();
}
