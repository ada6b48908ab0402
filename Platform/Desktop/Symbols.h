#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QAction;
class QLabel;
class QObject;
class QSystemTrayIcon;

// The app's symbols: the system symbol names the views use ("eject.fill",
// "exclamationmark.triangle.fill") drawn from the desktop's icon theme under their freedesktop
// names, else from the drawings bundled with the app, so every symbol shows with no icon theme
// at all. A view records the symbol it shows as a property, so tests read names, not pixels.
namespace Platform::Symbols {

// The dynamic property holding the symbol name a widget, action or tray icon shows.
inline constexpr const char* property = "dockhavenSymbol";

// Whether the name is one of the app's symbols.
bool exists(const QString& symbol);
// The freedesktop icon name tried first; empty for a name that is not a symbol.
QString themeName(const QString& symbol);
// The resource path of the bundled drawing; empty for a name that is not a symbol.
QString drawingPath(const QString& symbol);
// Every symbol name, sorted.
QStringList names();

// The theme's icon, else the bundled drawing; a null icon for a name that is not a symbol.
QIcon icon(const QString& symbol);
// The bundled drawing alone, in the palette's text colour.
QIcon bundledIcon(const QString& symbol);
// The symbol at `size` device-independent pixels, every painted pixel in `tint` (the way a
// symbol takes its view's colour); a null pixmap for a name that is not a symbol.
QPixmap pixmap(const QString& symbol, int size, const QColor& tint, qreal devicePixelRatio = 1.0);

// Show the symbol and record its name under `property`.
void show(QAbstractButton* button, const QString& symbol);
void show(QAction* action, const QString& symbol);
void show(QSystemTrayIcon* tray, const QString& symbol);
// A label shows the symbol as a tinted picture of `size` pixels.
void show(QLabel* label, const QString& symbol, int size, const QColor& tint);

// The symbol name recorded on an object; empty when none.
QString shownBy(const QObject* object);

} // namespace Platform::Symbols
