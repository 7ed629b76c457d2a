#pragma once

#include "setup/conditions/condition_scroll_box.h"

#include <QWidget>

#include <functional>

class CDeviceConfig;
class QLabel;
class QPushButton;
class TFormConditionPanelSetReset;

// One condition list with its Add, Change and Remove buttons and its count
// of comparisons still available, for a placeholder panel of its owner.
class TFormConditionPanel : public QWidget {
    Q_OBJECT
public:
    enum Options { ButtonsRight = 1, ReadOnlyList = 2, HideAvailable = 4 };

    TFormConditionPanel(QWidget* owner, int capacity, int options, CDeviceConfig* config, bool modifier);

    void SetEditable(bool enabled, bool readOnly);

    QLabel* AvailableLabel;
    QWidget* ConditionPanel;
    QPushButton* AddButton;
    QPushButton* ChangeButton;
    QPushButton* RemoveButton;
    ConditionScrollBox* Box; // owned by the panel's owner

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();
    int m_options;
};

// One list of a set/reset pair: counts its partner's comparisons too, so both
// share one capacity.
class SetResetConditionScrollBox : public ConditionScrollBox {
    Q_OBJECT
public:
    SetResetConditionScrollBox(QWidget* owner, int capacity, QWidget* placeholder, CDeviceConfig* config,
                               TFormConditionPanelSetReset* panel);

    int GetAvailableCount() override;
    int CountComparisons() const override;
    virtual void SetPartner(SetResetConditionScrollBox* partner) { m_partner = partner; }
    int OwnComparisons() const { return ConditionScrollBox::CountComparisons(); }

private:
    TFormConditionPanelSetReset* m_panel;
    SetResetConditionScrollBox* m_partner = nullptr;
};

// The comparisons that activate an output and those that deactivate it, read
// from and written to one record of eight comparisons with its two counts.
class TFormConditionPanelSetReset : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRecordComparisons = 8;
    static constexpr std::size_t kCountOffset = 224;
    static constexpr std::size_t kSetCountOffset = 230;

    // A capacity of 0 means 8.
    TFormConditionPanelSetReset(QWidget* owner, CDeviceConfig* config, int capacity);

    // The record: eight comparisons, the count at 224, the set count at 230.
    void LoadComparisons(const std::uint8_t* record);
    void SaveComparisons(std::uint8_t* record) const;
    // Both boxes' states, once per round.
    void UpdateBoxes();

    std::function<void()> OnRefresh;

    QLabel* Label3;
    QLabel* Label1;
    QLabel* LabelRemaining;
    QWidget* PanelSetCondition;
    QWidget* PanelResetCondition;
    QPushButton* ButtonAddSet;
    QPushButton* ButtonChangeSet;
    QPushButton* ButtonRemoveSet;
    QPushButton* ButtonAddReset;
    QPushButton* ButtonChangeReset;
    QPushButton* ButtonRemoveReset;
    SetResetConditionScrollBox* SetBox;   // owned by the panel's owner
    SetResetConditionScrollBox* ResetBox; // owned by the panel's owner

private:
    void RefreshBoxes();
    bool m_busy = false;
};
