#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Kept up, not modal, while a connection to the device is tried again and
// again; Cancel asks the waiting loop to give up.
class TFormNoCommsConnection : public QDialog {
    Q_OBJECT
public:
    TFormNoCommsConnection(QWidget* owner, const QString& caption, const QString& action, const QString& error);

    void SetMessage(const QString& text);
    bool CancelRequested() const { return m_cancelRequested; }

    QLabel* LabelAction;
    QLabel* LabelError;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool m_cancelRequested = false;
};
