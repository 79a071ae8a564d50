#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "ops/DiagnosticOps.h"

// The result table of the Debug page (`m_debugTable`) as a read-only Qt table model: one row
// per user code checked, in the grid's column order. The DIP switch and the online state are
// pictures (DecorationRole); the online state also carries its word.
class DebugTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        ColAddress,
        ColRoomNo,
        ColName,
        ColFDDip,
        ColOnline,
        ColWorkVoltage,
        ColStandbyVoltage,
        ColumnCount
    };

    explicit DebugTableModel(QObject* parent = nullptr);

    // ResetDebugTable: no rows; the kind of check that fills it next.
    void Reset(MonitorCheckKind kind);
    // Appends one row at the end.
    void Append(const MonitorCheckRow& row);
    // The headers follow the current language (call after switching it).
    void RetranslateHeaders();

    MonitorCheckKind Kind() const { return m_kind; }
    const std::vector<MonitorCheckRow>& Rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<MonitorCheckRow> m_rows;
    MonitorCheckKind m_kind = MonitorCheckKind::OnlineCheck;
};
