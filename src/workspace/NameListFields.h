#pragma once
// Column names of the name list table (m_nameListTable).

#include <QString>

namespace NameListFields {
inline const QString kAddress = QStringLiteral("Address");
inline const QString kRoomNo = QStringLiteral("RoomNo");
inline const QString kName = QStringLiteral("Name");
inline const QString kFDDip = QStringLiteral("FDDip");
inline const QString kBtnPos = QStringLiteral("BtnPos");
inline const QString kBtnIndex = QStringLiteral("BtnIndex");
}  // namespace NameListFields
