#pragma once
// What the apply refuses before anything is written: texts the door station cannot hold as
// they stand. The station would keep something else than the workspace and every later
// comparison would show it again, so the apply names them and writes nothing:
//  - characters outside the bus code page (they would arrive as "?"), control characters;
//  - "[" or "]" in a room number (the entry text on the bus is "[" room "]" name);
//  - a project or device name longer than the station's 20 bytes, an entry whose text
//    "[" room "]" name is longer than 20 bytes (the station keeps only the first 20).
// kv450ctl's apply checks the whole device file with it before it reaches for the station; the
// apply itself checks what it is about to write. This file is the one place of that check: it
// uses MendRecordTexts (RecordChecks.h) and adds what that does not mend.

#include <QStringList>

#include <optional>

#include "ops/OpFailure.h"

class DeviceRecord;

// One line per text of the record the station cannot hold as it stands: the project and device
// names and every entry a download sends (the last of its user code, with a room number or a
// name), in that order ("User Code 05, Room No.: \"A[1]\" -> \"A(1)\"", "Project Name: 23 bytes,
// the station keeps 20"), in the texts of `texts`. Empty when every text fits.
QStringList ApplyTextProblems(const DeviceRecord& record, LangSource texts = Lang);

// The refusal of those texts: an OpFailure whose text lists them and says that nothing was
// written; nothing when there are none.
std::optional<OpFailure> ApplyTextRefusal(const DeviceRecord& record);
