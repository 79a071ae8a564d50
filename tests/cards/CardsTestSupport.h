#pragma once
// The Access Control page on its own, in the tests' page context (RecordingPageContext): a
// simulated door station (or none), the codes of every request sent, the progress shown, a hook
// before each exchange, the Cancel offered and a click on it at a chosen progress step.

#include "cards/AccessDevicePage.h"
#include "cards/AccessFilePage.h"
#include "cards/AccessPage.h"
#include "cards/CardsCommon.h"
#include "device/CardFile.h"
#include "device/DeviceFileError.h"
#include "device/DeviceRecord.h"
#include "ops/BusLink.h"
#include "support/RecordingPageContext.h"
#include "support/SampleStation.h"
#include "support/WindowTestSupport.h"
#include "ui/BusyGuard.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <vector>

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

// The page in a shown window, its context and the station. The station starts in the test
// (StartStation); a test that never starts it has no linked station.
class CardsPageTest : public WindowTest {
protected:
    void TearDown() override {
        host.reset();
        context.reset();
        if (link)
            link->Stop();
        WindowTest::TearDown();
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
        context = std::make_unique<RecordingPageContext>(*link);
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
    void ExpectCleanedUp() const {
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_FALSE(BusyGuard::Active());
        EXPECT_TRUE(context->tip.isEmpty());
        EXPECT_FALSE(context->cancelOffered);
    }

    std::unique_ptr<SimLink> link;
    std::unique_ptr<RecordingPageContext> context;
    std::unique_ptr<QWidget> host;
    AccessPage* page = nullptr;
};
