#pragma once

#include "app/dialogs/setup_dialog.h"
#include "maths/editors/channel_maths_section.h"

class CListViewFormState;
class QPushButton;
class QTableWidget;
struct Dev_WFT;
template <typename Dev>
class CDeviceConfigT;

// The fifty channel maths entries of the configuration, edited in a copy of
// the whole section that OK writes back.
class TFormSetupChannelAssigns : public TSetupDialog {
    Q_OBJECT
public:
    using Document = CDeviceConfigT<Dev_WFT>;

    TFormSetupChannelAssigns(Document* document, QWidget* owner);
    ~TFormSetupChannelAssigns() override;

    void ButtonChangeClick();
    void ButtonClearClick();
    void ButtonOkClick();
    // The grid row (1 to 50) Change and Clear act on.
    void SelectRow(int row);

    const CHANNEL_MATHS_SECTION& Section() const { return m_section; }

    QTableWidget* StringGrid1;
    QPushButton* ButtonChange;
    QPushButton* ButtonClear;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    void OkRequested() override { ButtonOkClick(); }
    void FormClose(bool ok) override;

private:
    void FillRows();
    int CurrentEntry() const;

    Document* m_document; // not owned
    CHANNEL_MATHS_SECTION m_section;
};
