#pragma once
// The Access Control page on its own, in a page context of the test's making: a simulated
// door station (or none), the codes of every request sent, the progress shown, a hook before
// each exchange, the Cancel offered and a click on it at a chosen progress step.

#include "AccessDevicePage.h"
#include "AccessFilePage.h"
#include "AccessPage.h"
#include "BusLink.h"
#include "BusyGuard.h"
#include "CardFile.h"
#include "CardsCommon.h"
#include "DeviceRecord.h"
#include "DeviceFileError.h"
#include "RecordingPageContext.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

class TestPageContext : public RecordingPageContext {
public:
    explicit TestPageContext(BusLink& link) : m_link(link) {}

    DeviceRecord& Device() override { return device; }
    bool DeviceLinked() const override { return m_link.DeviceLinked(); }
    BusLink& Link() const override { return m_link; }
    CommandRunner Runner() const override {
        return [this, run = m_link.Runner()](DeviceCommand& request) {
            if (beforeExchange)
                beforeExchange(request.CmdCode());
            codes.push_back(request.CmdCode());
            return run(request);
        };
    }

    DeviceRecord device;
    mutable std::vector<quint8> codes;
    std::function<void(quint8 code)> beforeExchange;

private:
    BusLink& m_link;
};

inline QString CardText(qint64 n) {
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}

// `count` cards 2000000, 2000001 ... with user codes cycling 00 to 32 and owners "Owner n".
inline CardList MakeCards(int count, qint64 first = 2000000) {
    CardList cards;
    for (int i = 0; i < count; ++i)
        cards.emplace_back(QStringLiteral("%1").arg(i % 33, 2, 10, QLatin1Char('0')),
                           CardText(first + i), QStringLiteral("Owner %1").arg(i));
    return cards;
}

// A station holding `count` cards 10000000, 10000001 ...
inline DeviceState StationWithCards(int count, qint64 first = 10000000) {
    DeviceState s = DeviceState::Blank();
    for (int i = 0; i < count; ++i)
        s.AddCard(first + i, i % 33);
    s.masterCardAdd = 11111111;
    return s;
}

// The page in a shown window, its context and the station. The station starts in the test
// (StartStation); a test that never starts it has no linked station.
class CardsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        WindowTestApp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        host.reset();
        context.reset();
        if (link)
            link->Stop();
    }
    // The station, linked, holding `state`.
    void StartStation(const DeviceState& state) {
        link = std::make_unique<SimLink>(state);
        ASSERT_TRUE(link->Start());
    }
    SimulatedDoorStation& Station() { return link->Station(); }
    // Builds the page (after the station, so the buttons see the link).
    void MakePage() {
        if (!link)
            link = std::make_unique<SimLink>();  // never started: no station
        context = std::make_unique<TestPageContext>(*link);
        context->device.SetMasterCardAdd(QStringLiteral("11111111"));
        context->device.SetMasterCardDelete(QStringLiteral("00000000"));
        host = std::make_unique<QWidget>();
        page = new AccessPage(*context, host.get());
        page->ApplyLanguage();
        auto* layout = new QVBoxLayout(host.get());
        layout->addWidget(page);
        host->resize(760, 520);
        host->show();
    }
    AccessDevicePage& Device() { return page->DevicePage(); }
    AccessFilePage& File() { return page->FilePage(); }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void ExpectCleanedUp() const {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(BusyGuard::Active());
        EXPECT_TRUE(context->tip.isEmpty());
        EXPECT_FALSE(context->cancelOffered);
    }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
    std::unique_ptr<SimLink> link;
    std::unique_ptr<TestPageContext> context;
    std::unique_ptr<QWidget> host;
    AccessPage* page = nullptr;
};
