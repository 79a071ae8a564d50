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

// Room number and name of a row together: the door station's entry holds no more.
inline constexpr int kRoomAndNameMaxLength = 18;
}  // namespace NameListFields
