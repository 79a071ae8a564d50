#pragma once
// Bases of the program's dialogs and of the workspace frame.
//
// Creating a form or frame ends by running its most derived ApplyLanguage once,
// after all of its controls exist, then its own creation steps (AfterCreate).
// C++ cannot call a virtual from a base constructor, so forms are made through
// CreateForm / CreateFrame, which do exactly that.

#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <functional>
#include <memory>
#include <utility>

// A form: BKPanel fills the client area and carries the theme; opens centred.
class BaseForm : public QDialog {
    Q_OBJECT
public:
    explicit BaseForm(QWidget* owner);
    virtual void ApplyLanguage() {}
    // The derived form's creation steps that follow ApplyLanguage.
    virtual void AfterCreate() {}

    QFrame* m_background = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Fixes the client area's size.
    void SetClientSize(int width, int height);
};

// A dialog with OK and Cancel (25 high, 60 wide or as wide as their texts need, OK left of
// Cancel). Cancel closes with the Cancel result; OK runs OnOk, which accepts when the input
// is good.
class BaseBoxForm : public BaseForm {
    Q_OBJECT
public:
    static constexpr int kBoxButtonWidth = 60;
    static constexpr int kBoxButtonHeight = 25;

    explicit BaseBoxForm(QWidget* owner);
    void ApplyLanguage() override;

    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;

protected:
    // Places both buttons side by side, OK's left edge at x, top at y.
    void PlaceButtons(int x, int y, int gap = 8);
    // Places both buttons side by side, Cancel's right edge (or OK's, Cancel hidden) at
    // `right`.
    void PlaceButtonsRight(int right, int y, int gap = 8);
    // Buttons placed by hand (fixed size) become as wide as their texts need.
    void FitButtonsToTexts();
    virtual void OnOk() { accept(); }
};

// Base of the workspace frame.
class BaseFrame : public QFrame {
    Q_OBJECT
public:
    explicit BaseFrame(QWidget* owner);
    virtual void ApplyLanguage() {}
    virtual void AfterCreate() {}
};

// Shows a form modally and returns its result (QDialog::Accepted or
// Rejected). Tests install a hook that works the form and returns a result
// instead of showing it.
using FormExecHook = std::function<int(BaseForm& form)>;
int ExecForm(BaseForm& form);
void SetFormExecHook(FormExecHook hook);

template <class T, class... Args>
std::unique_ptr<T> CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    form->ApplyLanguage();
    form->AfterCreate();
    return form;
}

// The frame belongs to its Qt parent.
template <class T, class... Args>
T* CreateFrame(Args&&... args) {
    auto* frame = new T(std::forward<Args>(args)...);
    frame->ApplyLanguage();
    frame->AfterCreate();
    return frame;
}
