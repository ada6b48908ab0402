/*
 * Shows a symbol, a title, a message and sometimes a note in place of an empty drive list. The
 * constructor makes the labels and fixes the compact choice for the widget's life; refresh then
 * fills them from emptyDrivesShown, at once and again whenever either show setting changes. The
 * model is held by reference and must outlive the widget.
 */
#include "DockhavenApp/Panel/EmptyDrives.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/MenuPanelShown.h"
#include "Platform/Desktop/Symbols.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// The scale multiplies the label's inherited size: 1.1 makes 11 points of 10. A secondary label
// puts the placeholder colour in the WindowText role, which is the role QLabel draws its text
// with.
QLabel* centredLabel(QWidget* parent, qreal scale, bool secondary) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
        label->setPalette(palette);
    }
    return label;
}

} // namespace

EmptyDrives::EmptyDrives(AppModel& model, bool compact, QWidget* parent)
    : QWidget(parent), model_(model), compact_(compact) {
    setObjectName(QStringLiteral("emptyDrives"));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignHCenter);
    symbol_->setAccessibleName(QString());
    title_ = centredLabel(this, 1.1, false);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    message_ = centredLabel(this, 0.95, true);
    hiddenNote_ = centredLabel(this, 0.85, true);
    layout->addWidget(symbol_);
    layout->addWidget(title_);
    layout->addWidget(message_);
    layout->addWidget(hiddenNote_);
    connect(&model_, &AppModel::showDiskImagesChanged, this, &EmptyDrives::refresh);
    connect(&model_, &AppModel::showNetworkSharesChanged, this, &EmptyDrives::refresh);
    // The labels and the margins are still unset here, and no signal comes for the settings'
    // present values.
    refresh();
}

void EmptyDrives::refresh() {
    const EmptyDrivesShown shown = emptyDrivesShown(compact_, model_.showDiskImages(), model_.showNetworkShares());
    // The padding depends on the compact choice, so it is set here and not with the layout; the
    // layout must exist before the first refresh.
    layout()->setContentsMargins(0, shown.verticalPadding, 0, shown.verticalPadding);
    Platform::Symbols::show(symbol_, shown.symbol, shown.symbolSize, palette().color(QPalette::PlaceholderText));
    title_->setText(shown.title);
    message_->setText(shown.message);
    // An absent note also clears the old text, so nothing stale remains in the hidden label.
    hiddenNote_->setText(shown.hiddenNote.value_or(QString()));
    hiddenNote_->setVisible(shown.hiddenNote.has_value());
}
