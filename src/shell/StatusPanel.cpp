/*
 * A fixed-width status-bar panel: a 16 by 16 icon label and then a text label that takes the rest
 * of the width. SetPicture stores the index it shows.
 */
#include "shell/StatusPanel.h"

#include "ui/StatusPictures.h"

#include <QHBoxLayout>
#include <QLabel>

StatusPanel::StatusPanel(QWidget* parent, int width) : QWidget(parent) {
    setFixedWidth(width);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(16, 16);
    m_text = new QLabel(this);
    layout->addWidget(m_icon);
    layout->addWidget(m_text, 1);
}

void StatusPanel::SetPicture(int index) {
    m_picture = index;
    m_icon->setPixmap(StatusPicture(index));
}

QString StatusPanel::Text() const {
    return m_text->text();
}

void StatusPanel::SetText(const QString& text) {
    m_text->setText(text);
}
