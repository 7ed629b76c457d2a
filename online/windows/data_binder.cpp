/*
 * Connects the grid, edits and arrows of one output test tab to a device's output pins and their
 * records in a test block. The constructor collects the pins, FillGrid writes their fixed columns,
 * and the two Update methods copy duty and frequency from a block the caller passes in; nothing
 * here changes that block. Pin i, record i and grid row i + 1 belong together, and the loops stop
 * at the smaller of the pin count and the 8 records. CExpanderDataBinder changes only the region
 * used, through the virtual GetOutputRecords.
 */
#include "online/windows/data_binder.h"

#include "device/device_pin.h"
#include "device/interface_id.h"
#include "device/pins_manager.h"
#include "device/quarn_device.h"
#include "foundation/grid_helpers.h"
#include "foundation/vclfunc.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr const char* kHeaders[CDataBinder::ColumnCount] = {"Output", "Pin No.", "Mode", "Duty", "Frequency"};
constexpr int kWidths[CDataBinder::ColumnCount] = {50, 50, 200, 50, 1};
constexpr int kDutyColumn = 3;
constexpr int kFrequencyColumn = 4;
const QString kDefaultValue = QStringLiteral("50");

} // namespace

TTestUpDown::TTestUpDown(QLineEdit* edit, QWidget* parent) : QSpinBox(parent), m_edit(edit)
{
    // Only the arrows are to be seen; the number is shown and typed in the separate edit.
    lineEdit()->hide();
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setFixedWidth(18);
}

void TTestUpDown::stepBy(int steps)
{
    bool number = false;
    const int shown = m_edit->text().trimmed().toInt(&number);
    // Picks up what was typed since the last step. setValue holds it to the range: with a range of
    // 0 to 100, a typed 150 becomes 100 and a step down gives 99. Text that is no number is passed
    // over, and the step starts from the spin box's last value.
    if (number)
        setValue(shown);
    QSpinBox::stepBy(steps);
    // The edit must hold the new number before the click action runs, since that action may read
    // it.
    m_edit->setText(QString::number(value()));
    if (m_click)
        m_click();
}

void TTestUpDown::wheelEvent(QWheelEvent* event)
{
    // An ignored event goes on to the parent widget, so the wheel can still scroll there.
    event->ignore();
}

CDataBinder::CDataBinder(IQuarnDevice* device, const OutputTestControls& controls)
    : m_device(device), m_controls(controls)
{
    const bool enabled = device != nullptr;
    m_controls.Sheet->setEnabled(enabled);
    // The children get the state as their own flag too, so that enabling the sheet alone later
    // would not bring them back.
    for (QWidget* child : m_controls.Sheet->findChildren<QWidget*>())
        child->setEnabled(enabled);
    QTableWidget& grid = *m_controls.Grid;
    for (int column = 0; column < ColumnCount; ++column) {
        SetGridCell(grid, column, 0, QString::fromLatin1(kHeaders[column]));
        grid.setColumnWidth(column, kWidths[column]);
    }
    ScaleAndFitGrid(grid, false);
    if (device) {
        auto* pins = InterfaceOf<IPinsManager>(device);
        // Without output pins the list stays empty, and the loops over outputs then do nothing.
        if (pins && pins->HasOutputPins())
            pins->GetOutputPins(m_outputs);
    }
}

OutputTestRecord* CDataBinder::GetOutputRecords(TestBlock& block) const
{
    return block.Outputs;
}

int CDataBinder::SelectedOutput() const
{
    // With one header row, grid row 3 is output 2; with only two outputs that row is empty and
    // gives -1. A grid without a current row reports -1, which also ends up negative here.
    const int r = m_controls.Grid->currentRow() - GetGridFixedRows(*m_controls.Grid);
    return r >= 0 && r < static_cast<int>(m_outputs.size()) && r < DataRows ? r : -1;
}

bool CDataBinder::HasActiveOutputs(const TestBlock& block) const
{
    // The const overload reaches the virtual method, so an expander tab looks at its own region.
    const OutputTestRecord* records = GetOutputRecords(block);
    for (std::size_t i = 0; i < m_outputs.size() && i < DataRows; ++i) {
        if (records[i].Active)
            return true;
    }
    return false;
}

void CDataBinder::FillGrid()
{
    if (!m_device)
        return;
    for (std::size_t i = 0; i < m_outputs.size() && i < DataRows; ++i) {
        const int row = static_cast<int>(i) + 1;
        SetGridCell(*m_controls.Grid, 0, row, QString::fromStdString(m_outputs[i]->GetName()));
        SetGridCell(*m_controls.Grid, 1, row, QString::fromStdString(m_outputs[i]->GetPinName()));
        SetGridCell(*m_controls.Grid, 2, row, QString::fromStdString(m_outputs[i]->GetModeDescription()));
    }
    // Names wider than their design column keep readable.
    for (int column = 0; column + 1 < ColumnCount; ++column) {
        // Taken before the resize, so that a column only grows; a second fill does not narrow it
        // again. The last column is left out because it is stretched over the remaining width.
        const int design = m_controls.Grid->columnWidth(column);
        m_controls.Grid->resizeColumnToContents(column);
        m_controls.Grid->setColumnWidth(column, std::max(design, m_controls.Grid->columnWidth(column)));
    }
    StretchLastGridColumn(*m_controls.Grid);
}

void CDataBinder::UpdateEditors(const TestBlock& block)
{
    if (m_outputs.empty())
        return;
    // The editors offer 50 percent and 50 Hz unless the selected output is active; the numbers
    // left in an inactive record are not shown.
    QString duty = kDefaultValue;
    QString frequency = kDefaultValue;
    const int r = SelectedOutput();
    const bool selected = r >= 0;
    if (selected) {
        const OutputTestRecord& record = GetOutputRecords(block)[r];
        if (record.Active) {
            duty = QString::number(record.Duty);
            frequency = QString::number(record.Frequency);
        }
    }
    for (QWidget* control : {static_cast<QWidget*>(m_controls.EditDuty), static_cast<QWidget*>(m_controls.UpDownDuty),
                             static_cast<QWidget*>(m_controls.EditFrequency),
                             static_cast<QWidget*>(m_controls.UpDownFrequency),
                             static_cast<QWidget*>(m_controls.ButtonSet)})
        control->setEnabled(selected);
    m_controls.EditDuty->setText(duty);
    m_controls.EditFrequency->setText(frequency);
}

void CDataBinder::UpdateGridValues(const TestBlock& block)
{
    const OutputTestRecord* records = GetOutputRecords(block);
    for (std::size_t i = 0; i < m_outputs.size() && i < DataRows; ++i) {
        const int row = static_cast<int>(i) + 1;
        const bool active = records[i].Active != 0;
        // Inactive outputs get empty cells, which also wipes the numbers of a test that has ended.
        SetGridCell(*m_controls.Grid, kDutyColumn, row, active ? QString::number(records[i].Duty) : QString());
        const QString frequency = active ? QString::number(records[i].Frequency) : QString();
        SetGridCell(*m_controls.Grid, kFrequencyColumn, row, frequency);
    }
}

bool CDataBinder::ValidateEditors(QWidget* form)
{
    // A disabled edit is not checked. A bad duty returns at once, so the user gets one message at
    // a time and the focus stays on the first wrong edit.
    if (m_controls.EditDuty->isEnabled()
        && !ValidateSpinEdit(m_controls.EditDuty, *m_controls.UpDownDuty, QStringLiteral("duty cycle"), form, true))
        return false;
    return !m_controls.EditFrequency->isEnabled()
           || ValidateSpinEdit(m_controls.EditFrequency, *m_controls.UpDownFrequency, QStringLiteral("frequency"), form,
                               true);
}

CExpanderDataBinder::CExpanderDataBinder(IQuarnDevice* device, const OutputTestControls& controls, QLabel* typeLabel)
    : CDataBinder(device, controls), m_typeLabel(typeLabel)
{
    // Without a device the label keeps the text it had.
    if (device)
        m_typeLabel->setText(QString::fromStdString(device->GetHardwareName()));
}

OutputTestRecord* CExpanderDataBinder::GetOutputRecords(TestBlock& block) const
{
    return IsFirstExpander() ? block.Expander1 : block.Expander2;
}

bool CExpanderDataBinder::IsFirstExpander() const
{
    // Only index 1 selects the first region; any other index, or no device, selects the second.
    return GetDevice() && GetDevice()->GetIndexAmongTypes({4, 5}) == 1;
}
