#pragma once

#include "foundation/progress.h"

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QColor;
class QLabel;
class QPainter;
class QRect;
class QTreeWidget;
class QTreeWidgetItem;

// Window with one progress row per stage of a long operation (configuring
// several devices, say) and one line for the whole; only its owner closes it.
class TFormProgressMulti : public QWidget {
    Q_OBJECT
public:
    // One row: the stage's name and its bar, drawn from its position.
    class CProgress;
    using CProgressVect = std::vector<std::unique_ptr<CProgress>>;

    explicit TFormProgressMulti(QWidget* owner);
    ~TFormProgressMulti() override;

    // The new row's progress; the row stays owned by the window.
    IProgress* AddStage(const std::string& stageName);
    // The overall line, repainted at once (no events processed).
    void SetOperation(const std::string& text);

    QTreeWidget* ListView1;
    QLabel* LabelOperationLbl;
    QLabel* LabelOperation;

    // Draws the "Progress" cell of a row; clears defaultDraw when it did.
    void ListView1CustomDrawSubItem(QTreeWidgetItem* item, int subItem, QPainter& canvas, bool& defaultDraw);
    void FormShow();
    void FormCloseQuery(bool& canClose);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CProgress;
    void RedrawItem(QTreeWidgetItem* item);
    void ApplyAnchors();

    CProgressVect m_rows;
};

// Draws a progress cell as the multi-stage window does: framed in the window
// colour and in black, then filled in blue in proportion to position/maximum.
void DrawProgressCell(QPainter& canvas, const QRect& cell, int position, int maximum,
                      const QColor& windowColour);

class TFormProgressMulti::CProgress : public IProgress {
public:
    CProgress(TFormProgressMulti* window, QTreeWidgetItem* item, const std::string& name);
    virtual ~CProgress() = default;
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    void BeginUpdate() override;
    void EndUpdate() override;
    void SetTitle(const std::string& title) override;
    std::string GetTitle() override;
    void SetOperation(const std::string& text) override;
    void SetDetail(const std::string& text) override;
    void EnableCancel(bool enable) override;
    void SetCancelCaption(const std::string& caption) override;
    bool IsCancelled() override;
    void SetCancelled(bool cancelled) override;
    void Reset() override;
    void Finish() override;
    void SetPercent(int value) override;
    int GetPosition() override;
    void BeginStage(int end, int steps) override;
    void StageStep(int step) override;

    int GetMaximum() const { return m_maximum; }

private:
    void SetPosition(int value);
    void Refresh();

    TFormProgressMulti* m_window; // not owned
    QTreeWidgetItem* m_item;      // owned by the window's list
    const int m_maximum = 100;
    int m_stageEnd = 100;
    int m_stageStart = 0;
    int m_stageSteps = 1;
    int m_position = 0;
    bool m_suspended = false;
};
