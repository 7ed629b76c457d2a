#pragma once

#include "config/checks/condition_list.h"

#include <QLabel>
#include <QScrollArea>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CChannelListFiler;
class CDeviceConfig;
class ConditionScrollBox;
class QAbstractButton;
class TFormConditionDetail;

// One text of a condition row: a row number, an "and", or a comparison with
// its own copy of the record. Painted by itself: selection, focus, greyed and
// red for a channel that is not generated.
class TControlLabel : public QLabel {
    Q_OBJECT
public:
    enum Kind { RowNumber = 0, And = 1, Comparison = 2 };

    TControlLabel(ConditionScrollBox* box, Kind kind, const QString& text);

    Kind LabelKind;
    COMPARISON Record {};
    bool Focused = false;
    bool Selected = false;
    bool Warning = false;
    bool LabelEnabled = true;
    bool ReadOnly = false;

    // The colours the label paints with, as the paint rules give them.
    QColor BackgroundColour() const;
    QColor TextColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ConditionScrollBox* m_box;
};

// A condition list as numbered rows of comparison texts, each row's
// comparisons joined by "and"; the rows are alternatives. Edits comparisons
// through the comparison editor; the owner's buttons and count label follow.
class ConditionScrollBox : public QScrollArea {
    Q_OBJECT
public:
    ConditionScrollBox(QWidget* owner, int capacity, QWidget* placeholder, CDeviceConfig* config, bool modifier);
    ConditionScrollBox(QWidget* owner, int capacity, QWidget* placeholder, CChannelListFiler* filer, bool modifier);
    ~ConditionScrollBox() override;

    virtual std::unique_ptr<TFormConditionDetail> CreateEditor(COMPARISON* comparison, bool modifier, QWidget* owner);
    virtual int GetAvailableCount();
    virtual int CountComparisons() const;

    void SetControls(QAbstractButton* add, QAbstractButton* change, QAbstractButton* remove, QLabel* available);
    void LoadComparisons(const COMPARISON* comparisons);
    // Writes capacity entries; the count written goes to count when given.
    void SaveComparisons(COMPARISON* comparisons, std::int16_t* count) const;
    void Refresh();
    void RefreshAndNotify();
    void AddComparison();
    void ChangeComparison();
    void RemoveComparison();
    void UpdateState();
    void SetAppearance(bool enabled, bool readOnly);

    std::function<void()> OnRefresh;

    int Capacity() const { return m_capacity; }
    int CurrentRow() const { return m_currentRow; }
    TControlLabel* SelectedLabel() const { return m_selected; }
    TControlLabel* InsertionLabel() const { return m_insertion; }
    const std::vector<TControlLabel*>& Row(int row) const { return m_rows.at(row); }

    // From the labels' own mouse events.
    void LabelMouseDown(TControlLabel* label);
    void LabelDoubleClick(TControlLabel* label);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Init(QWidget* placeholder);
    TControlLabel* AddLabel(int row, TControlLabel::Kind kind, const COMPARISON* comparison);
    void LayoutRow(int row);
    void Select(int row, TControlLabel* label);
    void PlaceInsertionLabel();
    void UpdateHighlights();
    void UpdateButtons();
    bool IsWarning(const COMPARISON& comparison) const;
    int RowOf(const TControlLabel* label) const;
    void EditLabel(TControlLabel* label);
    void ResizeContent();

    int m_capacity;
    bool m_modifier;
    CDeviceConfig* m_config;    // not owned; may be null
    CChannelListFiler* m_filer; // not owned
    std::map<int, std::vector<TControlLabel*>> m_rows;
    int m_currentRow = -1;
    TControlLabel* m_selected = nullptr;
    TControlLabel* m_insertion = nullptr;
    QAbstractButton* m_add = nullptr;
    QAbstractButton* m_change = nullptr;
    QAbstractButton* m_remove = nullptr;
    QLabel* m_available = nullptr;
    bool m_busy = false;
    bool m_enabled = true;
    bool m_readOnly = false;
    int m_halfW = 4;
    int m_labelHeight = 16;
    int m_pitch = 20;
};
