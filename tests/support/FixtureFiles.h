#pragma once
// The files of tests/fixtures (KV450_FIXTURES_DIR, set for every test program).

#include <QString>

// A device or card file of tests/fixtures/device.
inline QString DeviceFixture(const char* name) {
    return QStringLiteral(KV450_FIXTURES_DIR "/device/") + QString::fromUtf8(name);
}
