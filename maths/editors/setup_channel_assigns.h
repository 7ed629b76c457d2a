#pragma once

#include "maths/editors/channel_maths_section.h"

#include <QDialog>

class CListViewFormState;
class QPushButton;
class QTableWidget;
struct Dev_WFT;
template <typename Dev>
class CDeviceConfigT;

// The fifty channel maths entries of the configuration, edited in a copy of
// the whole section that OK writes back.
class TFormSetupChannelAssigns : public QDialog {
    Q_OBJECT
public:
    using Document = CDeviceConfigT<Dev_WFT>;

    TFormSetupChannelAssigns(Document* document, QWidget* owner);
    ~TFormSetupChannelAssigns() override;

    void ButtonChangeClick();
    void ButtonClearClick();
    void ButtonOkClick();
    void ButtonHelpClick();
    // The grid row (1 to 50) Change and Clear act on.
    void SelectRow(int row);

    const CHANNEL_MATHS_SECTION& Section() const { return m_section; }
    int HelpContext = 1013;

    QTableWidget* StringGrid1;
    QPushButton* ButtonChange;
    QPushButton* ButtonClear;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void FillRows();
    int CurrentEntry() const;
    bool FormCloseQuery();
    void FormClose();

    Document* m_document; // not owned
    CHANNEL_MATHS_SECTION m_section;
    CListViewFormState* m_state = nullptr; // the program's
    bool m_closed = false;
};
