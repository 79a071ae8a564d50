/*
 * Builds the pages' captions, value fields and buttons with one look: each helper creates the
 * widget as a child of `parent`, gives it the Latin-1 `name` as its object name so it can be found
 * by name, and returns it for the caller to place.
 */
#include "ui/PageWidgets.h"

#include <QLabel>
#include <QPushButton>

QLabel* MakeCaption(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QLabel* MakeValueField(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setAutoFillBackground(true);
    label->setBackgroundRole(QPalette::Base);
    // The minimum height keeps an empty field as tall as a filled one.
    label->setMinimumHeight(24);
    label->setMargin(2);
    label->setIndent(4);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* MakePageButton(QWidget* parent, const char* name, int minWidth) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(minWidth, 28);
    return button;
}
