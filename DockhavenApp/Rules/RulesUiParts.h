#pragma once

#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class Card;
class QLabel;
class QWidget;

// Small pieces the rules views share: labels in the app's text styles, the volume icon, the
// tints, and a card around a content widget.
namespace RulesUi {

// A title shown in a button: its "&" is a character, not a mnemonic.
QString buttonText(const QString& title);

QLabel* plainLabel(QWidget* parent = nullptr);
// The caption font in the secondary style.
QLabel* captionLabel(QWidget* parent = nullptr);
// A headline marked as a heading for the screen reader.
QLabel* heading(const QString& text);
QFont scaledFont(QFont font, double scale, QFont::Weight weight = QFont::Normal);

QColor green();
QColor blue();
QColor orange();
QColor accent();
QColor secondary();

// A volume's icon at `size`: the theme's picture of the mounted volume, else its kind's symbol.
void showVolumeIcon(QLabel* label, VolumeKind kind, const std::optional<QString>& mountPath, int size, bool mounted);

// A card of the tint holding `content`.
Card* wrapInCard(QWidget* content, const QColor& tint);

} // namespace RulesUi
