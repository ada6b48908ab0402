/*
 * Turns symbol names into icons and tinted pixmaps through one sorted table, which gives each
 * symbol a theme icon name and a bundled SVG drawing. An icon comes from the desktop's theme where
 * it has that name, else from pixmaps made here. Those pixmaps recolour the theme's symbolic icon
 * or, without one, the drawing. The show functions set the picture on a widget, action or tray and
 * note the symbol in a property, which shownBy reads back. A name outside the table gives empty
 * results, not an error.
 */
#include "Platform/Desktop/Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QVariant>

#include <algorithm>
#include <array>
#include <string_view>

namespace Platform::Symbols {

namespace {

// One row of the table. The strings are literals, so the view and the pointers stay valid for the
// whole run.
struct Entry {
    std::string_view symbol;
    const char* themeName;
    const char* drawing;
};

// The freedesktop standard icon name where a symbol has one, else a name GNOME's and KDE's
// themes share. Symbols of one meaning share a drawing.
constexpr std::array entries{
    Entry{"app.badge", "application-x-executable", "app"},
    Entry{"app.dashed", "application-x-executable", "app"},
    Entry{"app.fill", "application-x-executable", "app"},
    Entry{"arrow.clockwise", "view-refresh", "refresh"},
    Entry{"arrow.down.circle", "go-down", "download"},
    Entry{"arrow.down.doc", "document-import", "download"},
    Entry{"arrow.triangle.2.circlepath", "emblem-synchronizing", "refresh"},
    Entry{"arrow.up.forward.app", "go-jump", "open"},
    Entry{"bolt.fill", "system-run", "bolt"},
    Entry{"bolt.horizontal", "ac-adapter", "bolt"},
    Entry{"bolt.horizontal.fill", "ac-adapter", "bolt"},
    Entry{"calendar", "x-office-calendar", "calendar"},
    Entry{"checkmark.circle.fill", "emblem-default", "check"},
    Entry{"checkmark.shield.fill", "security-high", "shield"},
    Entry{"chevron.left.forwardslash.chevron.right", "text-x-script", "terminal"},
    Entry{"clock.arrow.circlepath", "document-open-recent", "clock"},
    Entry{"clock.fill", "appointment-soon", "clock"},
    Entry{"doc.fill", "text-x-generic", "document"},
    Entry{"doc.on.doc", "edit-copy", "document"},
    Entry{"doc.viewfinder", "system-search", "search"},
    Entry{"eject", "media-eject", "eject"},
    Entry{"eject.circle", "media-eject", "eject-circle"},
    // No theme has a filled eject: a theme may still give one under this name, and the drawing
    // shows otherwise, so the tray's two states never look alike.
    Entry{"eject.circle.fill", "media-eject-attention", "eject-circle-fill"},
    Entry{"eject.fill", "media-eject", "eject"},
    Entry{"ellipsis.circle", "view-more", "more"},
    Entry{"envelope.fill", "mail-unread", "envelope"},
    Entry{"exclamationmark.triangle.fill", "dialog-warning", "warning"},
    Entry{"externaldrive.badge.checkmark", "drive-removable-media", "drive"},
    Entry{"externaldrive.fill", "drive-removable-media", "drive"},
    Entry{"eye.fill", "view-reveal", "eye"},
    Entry{"eye.slash", "view-conceal", "eye-slash"},
    Entry{"folder", "folder", "folder"},
    Entry{"folder.fill", "folder", "folder"},
    Entry{"gearshape", "preferences-system", "gear"},
    Entry{"gearshape.2.fill", "applications-system", "gear"},
    Entry{"gearshape.fill", "applications-system", "gear"},
    Entry{"hand.raised", "preferences-system-privacy", "hand"},
    Entry{"hand.raised.fill", "process-stop", "hand"},
    Entry{"hourglass", "appointment-soon", "clock"},
    Entry{"info.circle", "dialog-information", "info"},
    Entry{"internaldrive.fill", "drive-harddisk", "drive"},
    Entry{"list.bullet.rectangle", "view-list", "list"},
    Entry{"lock.fill", "changes-prevent", "lock"},
    Entry{"lock.open", "changes-allow", "lock-open"},
    Entry{"lock.shield", "security-high", "shield"},
    Entry{"magnifyingglass", "edit-find", "search"},
    Entry{"menubar.rectangle", "user-desktop", "panel"},
    Entry{"music.note", "audio-x-generic", "music"},
    Entry{"opticaldisc.fill", "media-optical", "disc"},
    Entry{"opticaldiscdrive.fill", "drive-optical", "disc"},
    Entry{"pause.circle", "media-playback-pause", "pause"},
    Entry{"pencil", "document-edit", "pencil"},
    Entry{"person.2.fill", "system-users", "people"},
    Entry{"photo.fill", "image-x-generic", "photo"},
    Entry{"photo.on.rectangle", "image-x-generic", "photo"},
    Entry{"play.fill", "media-playback-start", "play"},
    Entry{"sdcard", "media-flash", "card"},
    Entry{"sdcard.fill", "media-flash", "card"},
    Entry{"server.rack", "network-server", "server"},
    Entry{"shield.lefthalf.filled", "security-medium", "shield"},
    Entry{"square.and.arrow.down.on.square", "document-save", "download"},
    Entry{"square.grid.2x2", "view-grid", "grid"},
    Entry{"square.grid.2x2.fill", "view-grid", "grid"},
    Entry{"star.fill", "starred", "star"},
    Entry{"stethoscope", "utilities-system-monitor", "pulse"},
    Entry{"terminal.fill", "utilities-terminal", "terminal"},
    Entry{"text.magnifyingglass", "edit-find", "search"},
    Entry{"trash.fill", "user-trash-full", "trash"},
    Entry{"wand.and.stars", "tools-wizard", "sparkle"},
    Entry{"xmark.circle.fill", "window-close", "close"},
    Entry{"xmark.octagon.fill", "dialog-error", "close"},
};

// find() searches by halves and could miss a row that is out of place, so a wrong order stops the
// build. The order is by byte: digits come before letters, which puts "gearshape.2.fill" ahead of
// "gearshape.fill". A repeated symbol would pass this test, and find() would then give its first
// row.
static_assert(std::is_sorted(entries.begin(), entries.end(),
                             [](const Entry& a, const Entry& b) { return a.symbol < b.symbol; }));

const Entry* find(const QString& symbol) {
    const QByteArray name = symbol.toUtf8();
    // The view borrows the bytes of name, which must therefore outlive the search.
    const std::string_view key(name.constData(), static_cast<std::size_t>(name.size()));
    const auto* it = std::lower_bound(entries.begin(), entries.end(), key,
                                      [](const Entry& e, std::string_view k) { return e.symbol < k; });
    // The search gives the first row not below the key, which need not be a match: "eject.c" lands
    // on "eject.circle". Hence the test for equality, after the one for the end of the table.
    return it != entries.end() && it->symbol == key ? it : nullptr;
}

} // namespace

bool exists(const QString& symbol) {
    return find(symbol) != nullptr;
}

QString themeName(const QString& symbol) {
    const Entry* entry = find(symbol);
    return entry != nullptr ? QString::fromLatin1(entry->themeName) : QString();
}

QString drawingPath(const QString& symbol) {
    const Entry* entry = find(symbol);
    // For "arrow.clockwise" this gives ":/symbols/refresh.svg", a path in the program's resources.
    return entry != nullptr ? QStringLiteral(":/symbols/%1.svg").arg(QLatin1String(entry->drawing)) : QString();
}

// The names come in table order, so they are sorted by byte.
QStringList names() {
    QStringList all;
    for (const Entry& entry : entries) {
        all.append(QString::fromUtf8(entry.symbol.data(), static_cast<qsizetype>(entry.symbol.size())));
    }
    return all;
}

QIcon bundledIcon(const QString& symbol) {
    if (!exists(symbol)) {
        return {};
    }
    // Drawn in the text colour of the palette of the moment, at the sizes views ask for.
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon drawn;
    // The ink is baked into the pixmaps, so an icon has to be built again to follow a later change
    // of palette.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        drawn.addPixmap(pixmap(symbol, size, ink));
    }
    return drawn;
}

QIcon icon(const QString& symbol) {
    const Entry* entry = find(symbol);
    if (entry == nullptr) {
        return {};
    }
    // The fallback is an argument, so it is drawn on each call, even when the theme has the icon.
    return QIcon::fromTheme(QString::fromLatin1(entry->themeName), bundledIcon(symbol));
}

QPixmap pixmap(const QString& symbol, int size, const QColor& tint, qreal devicePixelRatio) {
    // A size of zero or less would leave no image to paint on.
    if (!exists(symbol) || size <= 0) {
        return {};
    }
    // The size is in logical pixels: 16 at a ratio of 1.5 makes an image 24 pixels wide. Setting
    // the ratio on the finished pixmap makes it take up 16 again.
    const int pixels = qRound(size * devicePixelRatio);
    QImage image;
    // A theme's symbolic icon is one colour with holes, as a symbol is; its full-colour icon
    // is not, so it does not stand in for a tinted symbol.
    const QString symbolic = themeName(symbol) + QStringLiteral("-symbolic");
    if (QIcon::hasThemeIcon(symbolic)) {
        image = QIcon::fromTheme(symbolic).pixmap(QSize(pixels, pixels)).toImage();
    }
    // The image is also null when the theme lists the icon but yields no picture for it, and the
    // drawing then steps in.
    if (!image.isNull()) {
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        // SourceIn puts the tint wherever the icon has alpha and scales it by that alpha, so holes
        // stay clear and soft edges stay soft.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The image's own rectangle is used because an icon may come back smaller than the size
        // asked for.
        painter.fillRect(image.rect(), tint);
    } else {
        // A drawing is ink on a clear ground: dark is ink, white marks (a tick in a circle)
        // are holes. Rendered here rather than through QIcon, so it needs no icon plugin.
        QImage drawing(pixels, pixels, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, which would show through wherever the drawing
        // leaves the ground bare.
        drawing.fill(Qt::transparent);
        {
            QSvgRenderer renderer(drawingPath(symbol));
            // The inner block ends the painter, which finishes the drawing before its pixels are
            // read below.
            QPainter painter(&drawing);
            painter.setRenderHint(QPainter::Antialiasing);
            renderer.render(&painter);
        }
        // This format keeps colour and alpha apart, so the tint can be written unscaled beside the
        // computed alpha; a premultiplied one would need the colour scaled as well. No fill is
        // needed, as the loops write every pixel.
        image = QImage(pixels, pixels, QImage::Format_ARGB32);
        for (int y = 0; y < pixels; ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(drawing.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < pixels; ++x) {
                // Opacity times darkness, from 0 to 255. Opaque black gives 255 and opaque white
                // 0; opaque mid grey (128) gives 255 * 127 / 255 = 127. A clear pixel gives 0
                // whatever its colour.
                const int ink = qAlpha(in[x]) * (255 - qGray(in[x])) / 255;
                // The tint's own alpha thins the ink further: ink 127 under a tint of alpha 128
                // gives 127 * 128 / 255 = 63, rounded down.
                out[x] = qRgba(tint.red(), tint.green(), tint.blue(), ink * tint.alpha() / 255);
            }
        }
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(devicePixelRatio);
    return picture;
}

void show(QAbstractButton* button, const QString& symbol) {
    button->setIcon(icon(symbol));
    // An icon does not tell which symbol it was made from, so the name is kept beside it. It is
    // recorded even when the symbol is unknown and the icon empty.
    button->setProperty(property, symbol);
}

void show(QAction* action, const QString& symbol) {
    action->setIcon(icon(symbol));
    action->setProperty(property, symbol);
}

void show(QSystemTrayIcon* tray, const QString& symbol) {
    tray->setIcon(icon(symbol));
    tray->setProperty(property, symbol);
}

void show(QLabel* label, const QString& symbol, int size, const QColor& tint) {
    // The label gets a finished picture in place of an icon, so size, tint and the screen's pixel
    // ratio are those of this call; a change in one of them needs another call.
    label->setPixmap(pixmap(symbol, size, tint, label->devicePixelRatioF()));
    label->setProperty(property, symbol);
}

QString shownBy(const QObject* object) {
    // An object that was never given a symbol has no such property, which reads as an empty
    // string.
    return object->property(property).toString();
}

} // namespace Platform::Symbols
