#include "DockhavenApp/Rules/RulesUiParts.h"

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

QFont scaledFont(QFont font, double scale, QFont::Weight weight) {
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * scale);
    }
    font.setWeight(weight);
    return font;
}

QColor green() { return QColor(0x34, 0xa8, 0x53); }
QColor blue() { return QColor(0x1a, 0x73, 0xe8); }
QColor orange() { return QColor(0xf2, 0x8b, 0x00); }
QColor accent() { return QPalette().color(QPalette::Highlight); }
QColor secondary() { return QPalette().color(QPalette::PlaceholderText); }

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

namespace {

QString cardStyle(const QColor& tint) {
    QColor fill = tint;
    fill.setAlphaF(0.07f);
    QColor border = tint;
    border.setAlphaF(0.22f);
    return QStringLiteral("QFrame#rulesCard { background: %1; border: 1px solid %2; border-radius: 12px; }")
        .arg(fill.name(QColor::HexArgb), border.name(QColor::HexArgb));
}

} // namespace

QWidget* wrapInCard(QWidget* content, const QColor& tint) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("rulesCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(content);
    setCardTint(card, tint);
    return card;
}

void setCardTint(QWidget* card, const QColor& tint) {
    card->setProperty("tint", tint.name());
    card->setStyleSheet(cardStyle(tint));
}

QLabel* chip(const QString& text, const QString& symbol, const QColor& tint) {
    QLabel* label = plainLabel();
    label->setText(text);
    label->setAccessibleName(text);
    label->setProperty(Platform::Symbols::property, symbol);
    label->setFont(scaledFont(label->font(), 0.85, QFont::DemiBold));
    QColor fill = tint;
    fill.setAlphaF(0.16f);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                             .arg(tint.name(), fill.name(QColor::HexArgb)));
    return label;
}

} // namespace RulesUi
