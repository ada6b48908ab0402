/*
 * Builds the small widgets and colours of the rules views. Captions and headings start from the
 * same plain label and are then restyled through scaledFont, while the volume picture is drawn
 * into a label the caller already has. Nothing is kept between calls, and a label or card made
 * without a parent needs one, or an owner, from the caller.
 */
#include "DockhavenApp/Rules/RulesUiParts.h"

#include "DockhavenApp/Views/Components.h"
#include "DockhavenApp/Words/VolumeIcon.h"
#include "Platform/Desktop/Symbols.h"

#include <QAccessible>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QVBoxLayout>

namespace RulesUi {

QString buttonText(const QString& title) {
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// QLabel's default format guesses whether text is rich, so a name such as "<b>x</b>" would lose
// its tags; plain text shows it as typed.
QLabel* plainLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* captionLabel(QWidget* parent) {
    QLabel* label = plainLabel(parent);
    label->setFont(scaledFont(label->font(), 0.85));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* heading(const QString& text) {
    QLabel* label = plainLabel();
    label->setText(text);
    label->setFont(scaledFont(label->font(), 1.0, QFont::DemiBold));
    label->setAccessibleName(text);
    label->setProperty("accessibleHeading", true);
    return label;
}

// A font sized in pixels reports a point size of -1, so its size is left alone and just the weight
// changes. At 10 points a scale of 0.85 gives 8.5.
QFont scaledFont(QFont font, double scale, QFont::Weight weight) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    font.setWeight(weight);
    return font;
}

QColor green() { return tintColor(Tint::green); }
QColor blue() { return tintColor(Tint::blue); }
QColor orange() { return tintColor(Tint::orange); }
QColor accent() { return tintColor(Tint::accent); }
QColor secondary() { return QPalette().color(QPalette::PlaceholderText); }

// The symbol is drawn first and stays when the theme has none of the names; otherwise the first
// name it has replaces it. A volume without a mount path counts as not mounted, whatever `mounted`
// says.
void showVolumeIcon(QLabel* label, VolumeKind kind, const std::optional<QString>& mountPath, int size, bool mounted) {
    label->setFixedSize(size, size);
    const VolumeIcon::Content picture = VolumeIcon::content(kind, mountPath, size, mounted && mountPath.has_value());
    Platform::Symbols::show(label, picture.symbol, size, label->palette().color(QPalette::WindowText));
    if (picture.source == VolumeIcon::Content::Source::themeIcon) {
        for (const QString& name : picture.themeIconNames) {
            if (QIcon::hasThemeIcon(name)) {
                label->setPixmap(QIcon::fromTheme(name).pixmap(size, size));
                break;
            }
        }
    }
}

Card* wrapInCard(QWidget* content, const QColor& tint) {
    auto* card = new Card(tint);
    card->addRow(content);
    return card;
}

} // namespace RulesUi
