#pragma once
// The page context of the tests of pages and of the page kit: the workspace as fields the test
// sets and reads.
// - The record (`device`) and the link: a link of the test's (the station it started), or a
//   link of its own that is never started. A station counts as linked when the link has one or
//   the test says so (`linked`).
// - Every exchange is noted by its code (`codes`), after `beforeExchange` when set; `answer`
//   gives its result when set, else the link does.
// - The bottom bar as fields (progress, tip, the Cancel button offered), and a progress that
//   asks to cancel from the `cancelAtStep`-th step on while Cancel is offered, as a click seen
//   during that step would.
// - The calls of SetDataChanged and StoreToDevice counted, the saved panel string kept, the
//   labels of `cusLabels` mapped.

#include "device/DeviceRecord.h"
#include "link/DeviceCommand.h"
#include "ops/BusLink.h"
#include "ui/PageContext.h"

#include <QMap>
#include <QString>

#include <functional>
#include <vector>

class RecordingPageContext : public PageContext {
public:
    RecordingPageContext() : m_link(m_ownLink) {}
    explicit RecordingPageContext(BusLink& link) : m_link(link) {}

    DeviceRecord& Device() override { return device; }
    bool DeviceLinked() const override { return linked || m_link.DeviceLinked(); }
    BusLink& Link() const override { return m_link; }
    CommandRunner Runner() const override {
        return [this, run = m_link.Runner()](DeviceCommand& request) {
            if (beforeExchange)
                beforeExchange(request.CmdCode());
            codes.push_back(request.CmdCode());
            return answer ? answer(request) : run(request);
        };
    }

    void SetDataChanged() override { ++dataChanged; }
    bool DataChanged() const override { return dataChanged > 0; }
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
    QString GetCusLabel(const QString& reported) const override {
        return cusLabels.value(reported, reported);
    }
    QString SavePanelStr() const override { return savePanelStr; }
    void SetSavePanelStr(const QString& panelStr) override { savePanelStr = panelStr; }
    QWidget* DialogOwner() const override { return nullptr; }
    void StoreToDevice() override { ++stored; }

    DeviceRecord device;
    bool linked = false;
    std::function<void(quint8 code)> beforeExchange;
    std::function<ExchangeResult(DeviceCommand&)> answer;
    mutable std::vector<quint8> codes;

    int dataChanged = 0;
    int stored = 0;
    QString savePanelStr;
    QMap<QString, QString> cusLabels;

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

    mutable BusLink m_ownLink;  // never started; used when the test gives none
    BusLink& m_link;
    Bar m_progress{*this};
};
