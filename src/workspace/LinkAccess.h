#pragma once
// The main window's side of the link, as the workspace sees it.

#include "CommandRunner.h"

class TRS485CommThread;

class LinkAccess {
public:
    virtual ~LinkAccess() = default;
    // A door station whose model begins with "KV450" is linked.
    virtual bool DeviceLinked() const = 0;
    // The running thread or nullptr.
    virtual TRS485CommThread* CommThread() const = 0;
    // The blocking exchange of one request.
    virtual CommandRunner Runner() const = 0;
};
