#pragma once
// The splash window: 300 by 180, gradient background, the program's picture
// (or "Splash.bmp" from the program folder, centred at its own size), the
// heading bottom left and the loading text. Once the main window is up it stays
// until it has been shown for 1.5 s, long enough to be read; a click closes it
// at once. Hides itself after 5000 ms in any case.

#include <QElapsedTimer>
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
    static constexpr int kShortestShowMs = 1500;

    explicit SplashWindow(const QString& splashFile = QString());
    void ApplyLanguage();

    // Where a picture of that size is drawn: centred, rounding toward zero.
    static QPoint PicturePos(QSize picture);

    // The main window is up: hide once the splash has been shown for kShortestShowMs.
    void Finish();
    // The same when it has been shown for `shownForMs` already.
    void FinishAfter(qint64 shownForMs);

    QString Heading() const { return m_heading; }
    QString LoadingText() const { return m_loading; }
    bool HasCustomPicture() const { return m_custom; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QElapsedTimer m_shownFor;
    QPixmap m_picture;
    bool m_custom = false;
    QString m_heading;
    QString m_loading;
};
