#pragma once

#include "online/test_block.h"

#include <QSpinBox>

#include <functional>
#include <vector>

class IOutputPin;
class IQuarnDevice;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

// The arrows of an up-down beside its edit: a step takes the edit's number,
// moves it within the range, writes it back and then runs the click action,
// so that an arrow click sends at once.
class TTestUpDown : public QSpinBox {
public:
    TTestUpDown(QLineEdit* edit, QWidget* parent);

    void SetClick(std::function<void()> click) { m_click = std::move(click); }
    void stepBy(int steps) override;

protected:
    // A wheel turned over the arrows must not drive an output.
    void wheelEvent(QWheelEvent* event) override;

private:
    QLineEdit* m_edit;
    std::function<void()> m_click;
};

// The controls of one tab of the output test.
struct OutputTestControls {
    QTableWidget* Grid = nullptr;
    QWidget* Sheet = nullptr;
    TTestUpDown* UpDownDuty = nullptr;
    TTestUpDown* UpDownFrequency = nullptr;
    QLineEdit* EditDuty = nullptr;
    QLineEdit* EditFrequency = nullptr;
    QPushButton* ButtonSet = nullptr;
    QPushButton* ButtonClear = nullptr;
};

// Ties one tab of the output test to one device (or none) and to its region
// of the test block.
class CDataBinder {
public:
    static constexpr int ColumnCount = 5;
    static constexpr int DataRows = TestBlock::RecordsPerRegion;

    // device may be null: the tab is then disabled throughout.
    CDataBinder(IQuarnDevice* device, const OutputTestControls& controls);
    virtual ~CDataBinder() = default;
    CDataBinder(const CDataBinder&) = delete;
    CDataBinder& operator=(const CDataBinder&) = delete;

    virtual OutputTestRecord* GetOutputRecords(TestBlock& block) const;
    const OutputTestRecord* GetOutputRecords(const TestBlock& block) const
    {
        return GetOutputRecords(const_cast<TestBlock&>(block));
    }

    IQuarnDevice* GetDevice() const { return m_device; }
    const OutputTestControls& Controls() const { return m_controls; }
    // The device's outputs in pin order; none without a device.
    const std::vector<IOutputPin*>& OutputPins() const { return m_outputs; }
    // The output of the grid's current row, or -1 when the row has none.
    int SelectedOutput() const;
    bool HasActiveOutputs(const TestBlock& block) const;

    void FillGrid();
    void UpdateEditors(const TestBlock& block);
    void UpdateGridValues(const TestBlock& block);
    // Both edits that are enabled hold whole numbers within their up-downs'
    // ranges; otherwise the range message and the focus on the edit.
    bool ValidateEditors(QWidget* form);

private:
    IQuarnDevice* m_device;
    OutputTestControls m_controls;
    std::vector<IOutputPin*> m_outputs;
};

// The tab of an I/O expander: the first of the two expanders under their
// parent uses the first expander region, the other the second.
class CExpanderDataBinder : public CDataBinder {
public:
    CExpanderDataBinder(IQuarnDevice* device, const OutputTestControls& controls, QLabel* typeLabel);

    OutputTestRecord* GetOutputRecords(TestBlock& block) const override;
    bool IsFirstExpander() const;

private:
    QLabel* m_typeLabel;
};
