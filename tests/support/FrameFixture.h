#pragma once
// The workspace frame on the window tests' fixture (WindowTest), with a simulated door station
// that a test starts when it needs one. For the tests that link kv450_workspace.

#include "support/WindowTestSupport.h"
#include "workspace/WorkspaceFrame.h"

#include <memory>

class FrameFixture : public WindowTest {
protected:
    void TearDown() override {
        SetFormExecHook(ScopedFormHook::Reject);
        frame.reset();
        link.Stop();
        WindowTest::TearDown();
    }

    // Makes the frame at the main window's size (or takes a frame the test made).
    void MakeFrame(std::unique_ptr<WorkspaceFrame> made = nullptr) {
        frame = made ? std::move(made)
                     : std::unique_ptr<WorkspaceFrame>(CreateFrame<WorkspaceFrame>(nullptr, link));
        frame->resize(761, 560);
    }
    // Starts the station, makes the frame and tells it that the station is linked, as the main
    // window's link monitor does.
    void MakeLinkedFrame(std::unique_ptr<WorkspaceFrame> made = nullptr) {
        ASSERT_TRUE(link.Start());
        MakeFrame(std::move(made));
        frame->SetLinkState(true);
    }

    SimLink link;  // started by MakeLinkedFrame
    std::unique_ptr<WorkspaceFrame> frame;
};
