#pragma once
// Help > About: the program's name and version, the version of Qt it runs on and the licence,
// with OK. As high as its texts need in the language in force.

#include "ui/BaseForms.h"

class QLabel;

class AboutDialog : public BaseBoxForm {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 420;

    explicit AboutDialog(QWidget* owner);
    void ApplyLanguage() override;

    // "Version 1.0", "Qt 6.4.2": the caption of the language in force and the number.
    static QString VersionText();
    static QString QtVersionText();

    QLabel* m_nameLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_qtVersionLabel = nullptr;
    QLabel* m_licenceLabel = nullptr;
};
