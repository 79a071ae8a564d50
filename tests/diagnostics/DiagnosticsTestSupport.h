#pragma once
// The workspace frame on a simulated door station, for the tests of the Debug and Trace pages:
// the pages are driven through their buttons and handlers as a user would.

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <memory>

#include "DeviceRecord.h"
#include "WorkspaceFrame.h"
#include "WorkspacePages.h"
#include "WindowTestSupport.h"

class DiagnosticsPageTest : public ::testing::Test {
protected:
    void SetUp() override { WindowTestApp(); }

    // Links the station and makes the frame (a frame made by the test, when given).
    void Open(std::unique_ptr<WorkspaceFrame> made = nullptr) {
        ASSERT_TRUE(link.Start());
        frame = made ? std::move(made)
                     : std::unique_ptr<WorkspaceFrame>(
                           CreateFrame<WorkspaceFrame>(nullptr, link));
        frame->SetLinkState(true);
    }

    QWidget* Page(int index) const { return frame->Page(index); }
    template <class T>
    T* On(int index, const char* name) const {
        return Child<T>(Page(index), name);
    }

    ScriptedPrompter prompter;
    ScopedPrompter scopedPrompter{prompter};
    ScopedFormHook forms;
    SimLink link;
    std::unique_ptr<WorkspaceFrame> frame;
};
