/*
 * Runs a FleetRunner on a thread of its own and turns each observer call into a queued call on the
 * receiver's thread. The thread always finishes with one `done` call that carries the rows, or the
 * failure text when Run threw. The destructor cancels the runner and joins the thread, so Work
 * never outlives the object.
 */
#include "fleetui/FleetRun.h"

#include <QMetaObject>
#include <QObject>

#include <exception>

class FleetRun::QueuedObserver final : public FleetObserver {
public:
    explicit QueuedObserver(FleetRun& run) : m_run(run) {}

    void StationStarted(int index) override {
        // The handler is captured by value, so the queued lambda reads nothing from this object
        // when it runs later.
        m_run.Post([h = m_run.m_handlers.started, index] {
            if (h)
                h(index);
        });
    }
    void StationStep(int index, const QString& text) override {
        m_run.Post([h = m_run.m_handlers.step, index, text] {
            if (h)
                h(index, text);
        });
    }
    void StationProgress(int index, int position, int maximum) override {
        m_run.Post([h = m_run.m_handlers.progress, index, position, maximum] {
            if (h)
                h(index, position, maximum);
        });
    }
    void StationFinished(int index, const StationRow& row) override {
        m_run.Post([h = m_run.m_handlers.finished, index, row] {
            if (h)
                h(index, row);
        });
    }
    void Warning(const QString& text) override {
        m_run.Post([h = m_run.m_handlers.warning, text] {
            if (h)
                h(text);
        });
    }

private:
    FleetRun& m_run;
};

FleetRun::FleetRun(std::vector<Site> sites, FleetOptions options, FleetOperation operation,
                   QObject* receiver, FleetRunHandlers handlers)
    : m_runner(std::move(sites), std::move(options)),
      m_operation(operation),
      m_receiver(receiver),
      m_handlers(std::move(handlers)),
      m_thread([this] { Work(); }) {}

FleetRun::~FleetRun() {
    m_runner.Cancel();
    if (m_thread.joinable())
        m_thread.join();
}

void FleetRun::Post(std::function<void()> call) {
    // Qt::QueuedConnection makes the functor run later in the receiver's event loop, never on this
    // worker thread.
    QMetaObject::invokeMethod(m_receiver, std::move(call), Qt::QueuedConnection);
}

void FleetRun::Work() {
    QueuedObserver observer(*this);
    std::vector<StationRow> rows;
    QString error;
    // Any exception from Run becomes the error text, so `done` is still posted; `rows` stays empty
    // in that case.
    try {
        rows = m_runner.Run(m_operation, observer);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("unexpected failure");
    }
    // `done` is posted after Run has returned, so it is queued behind every station call this
    // thread posted.
    Post([h = m_handlers.done, rows = std::move(rows), error] {
        if (h)
            h(rows, error);
    });
}
