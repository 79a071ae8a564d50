#pragma once
// A page context for the tests of pages and of the page kit: the bottom bar as fields (progress,
// tip, the Cancel button offered) and a progress that asks to cancel from the
// `cancelAtStep`-th step on while Cancel is offered, as a click seen during that step would.
// The record, the link state and the runner are the test's own (a subclass gives them).

#include "PageContext.h"

#include <QString>

class RecordingPageContext : public PageContext {
public:
    void SetDataChanged() override {}
    bool DataChanged() const override { return false; }
    void SetProgressMax(int maximum) override {
        progressMax = maximum;
        progressShown = true;
    }
    void StepProgress(int n) override {
        progressPos = n < 0 ? progressPos + 1 : n;
        ++progressSteps;
        progressShown = true;
    }
    void SetTipText(const QString& text) override { tip = text; }
    void FinishProgress() override {
        ++finished;
        progressShown = false;
        tip.clear();
    }
    OpProgress& Progress() override { return m_progress; }
    void OfferCancel(bool offered) override {
        cancelOffered = offered;
        offers += offered ? 1 : 0;
    }
    QString GetCusLabel(const QString& reported) const override { return reported; }
    QString SavePanelStr() const override { return {}; }
    void SetSavePanelStr(const QString&) override {}
    QWidget* DialogOwner() const override { return nullptr; }

    int progressMax = 0;
    int progressPos = 0;
    int progressSteps = 0;
    bool progressShown = false;
    int finished = 0;
    QString tip;
    // Cancel clicked during the `cancelAtStep`-th progress step (0: never).
    int cancelAtStep = 0;
    bool cancelOffered = false;
    int offers = 0;

private:
    class Bar final : public OpProgress {
    public:
        explicit Bar(RecordingPageContext& context) : m_context(context) {}
        void Step(const QString& text) override { m_context.SetTipText(text); }
        void SetMaximum(int maximum) override { m_context.SetProgressMax(maximum); }
        void Progress(int n) override { m_context.StepProgress(n); }
        void Done() override { m_context.FinishProgress(); }
        bool CancelRequested() override {
            return m_context.cancelOffered && m_context.cancelAtStep > 0 &&
                   m_context.progressSteps >= m_context.cancelAtStep;
        }

    private:
        RecordingPageContext& m_context;
    };

    Bar m_progress{*this};
};
