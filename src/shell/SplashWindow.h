#pragma once
// The splash window: 300 by 180, gradient background, the program's picture
// (or "Splash.bmp" from the program folder, centred at its own size), the
// heading bottom left and the loading text. Hides itself after 5000 ms.

#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QWidget>

class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 180;
    static constexpr int kTimeoutMs = 5000;

    explicit SplashWindow(const QString& splashFile = QString());
    void ApplyLanguage();

    // Where a picture of that size is drawn: centred, rounding toward zero.
    static QPoint PicturePos(QSize picture);

    QString Heading() const { return m_heading; }
    QString LoadingText() const { return m_loading; }
    bool HasCustomPicture() const { return m_custom; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_picture;
    bool m_custom = false;
    QString m_heading;
    QString m_loading;
};
