#pragma once

#include <QDialog>

struct COMMS_MESSAGE_ID;
class QLineEdit;
class QPushButton;

// Edits the identifier of one message of a compound comms message, in place:
// the record changes only on OK, and then only its offset, identifier and mask.
class TFormCommsMessageID : public QDialog {
    Q_OBJECT
public:
    // The record is not owned and must outlive the window.
    TFormCommsMessageID(QWidget* owner, COMMS_MESSAGE_ID* record);

    void ButtonOkClick();

    QLineEdit* EditOffset;
    QLineEdit* EditID;
    QLineEdit* EditIDMask;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool CheckOffset();
    bool CheckID();
    bool CheckIDMask();

    COMMS_MESSAGE_ID* m_record;
};
