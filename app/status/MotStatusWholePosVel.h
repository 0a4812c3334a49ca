#pragma once
// The all-axes position grid (TMotStatusWholePosVelForm, monitor 3): command
// and feedback position and speed of every axis with a row marker coloured by
// the axis's state, and the latch values of the strip's four axes.
#include "MonitorFrame.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>

class CSelLib;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;

// The grid's cells: "Axis n" and four value texts per row. A cell is
// announced only when its text changes.
class PosVelModel final : public QAbstractTableModel {
public:
    static constexpr int Columns = 5;
    explicit PosVelModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void setRows(int rows);
    // True when the text changed.
    bool setCell(int row, int column, const QString& text);
    QString cell(int row, int column) const;

private:
    int rows_ = 0;
    std::array<std::array<QString, Columns>, 64> cells_{};
};

class TMotStatusWholePosVelForm final : public TMonitorFrame {
public:
    static constexpr int RowPanels = 14;

    explicit TMotStatusWholePosVelForm(QWidget* owner);
    ~TMotStatusWholePosVelForm() override;

    void InitAxes() override;
    void SetAxesWindow(bool direction, int first, int last) override;
    void ResetGrid();
    void RefreshStatus();
    void ResetPosClick(int tag);
    void btnResetPosClick();
    // The row panels and markers follow the first visible row.
    void UpdateRowPanels();
    // Grid rows, the header row included.
    int RowCount() const { return model_->rowCount() + 1; }
    int TopRow() const;

    int ShownCount = 0;
    std::array<int, 4> ShownAxes{-1, -1, -1, -1};
    std::array<int, 64> RowState{};
    std::array<uint32_t, 64> RowColour{};

    QTableView* sgPosVelMonitoring;
    PosVelModel* model_;
    QToolButton* btnResetPos;
    QMenu* pmResetPos;
    std::array<QLabel*, RowPanels> lblSgAxis{};
    std::array<QWidget*, RowPanels> shpSgAxis{};
    std::array<QLabel*, 4> lblAxis{};
    // Latch k of latch row i.
    std::array<std::array<QLineEdit*, 4>, 4> LatchEdits{};

protected:
    void refresh() override;

private:
    CSelLib* lib_;
};
