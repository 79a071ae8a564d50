#pragma once
// One panel of the main window's status bar: a status picture and a text.

#include <QString>
#include <QWidget>

class QLabel;

class StatusPanel : public QWidget {
    Q_OBJECT
public:
    StatusPanel(QWidget* parent, int width);

    // Status picture index (StatusPictures.h), -1 for none.
    int Picture() const { return m_picture; }
    void SetPicture(int index);
    QString Text() const;
    void SetText(const QString& text);

private:
    QLabel* m_icon;
    QLabel* m_text;
    int m_picture = -1;
};
