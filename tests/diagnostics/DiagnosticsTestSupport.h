#pragma once
// The workspace frame on a simulated door station, for the tests of the Debug and Trace pages:
// the pages are driven through their buttons and handlers as a user would.

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "device/DeviceRecord.h"
#include "support/FrameFixture.h"
#include "workspace/WorkspacePages.h"

class DiagnosticsPageTest : public FrameFixture {
protected:
    // Links the station and makes the frame (a frame made by the test, when given).
    void Open(std::unique_ptr<WorkspaceFrame> made = nullptr) {
        MakeLinkedFrame(std::move(made));
    }

    QWidget* Page(int index) const { return frame->Page(index); }
    template <class T>
    T* On(int index, const char* name) const {
        return Child<T>(Page(index), name);
    }
};
