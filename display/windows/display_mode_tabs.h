#pragma once

#include "channels/references/image_write_handle.h"
#include "display/display_records.h"

#include <QDialog>

#include <cstdint>

class CDeviceConfig;
class QLabel;
class QPushButton;
class QVBoxLayout;
template <class Dev>
class CDeviceConfigT;
struct Dev_WFT;

// The base of the display item editors: gets the edited record out of the
// working configuration when shown, fills the controls, checks them on OK
// and only then writes the record back. Cancel leaves the image untouched.
// A derived editor calls FormCreate as the last step of its constructor.
class TFormDisplayModeTabs : public QDialog {
    Q_OBJECT
public:
    TFormDisplayModeTabs(CDeviceConfig* config, QWidget* owner, int mode);
    ~TFormDisplayModeTabs() override;

    void FormShow();
    void ButtonOkClick();
    void ButtonHelpClick();

    // Set when a channel picker of the editor edited channel settings; the
    // display setup window then refreshes the mode whatever the result.
    std::uint8_t RefreshNeeded = 0;
    int HelpContext = 0;

    QWidget* Panel1;
    QLabel* Image;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
    QPushButton* ButtonHelp;

protected:
    virtual void InitialiseItemControls() = 0;
    virtual void LoadItem() = 0;
    virtual void StoreItem() = 0;
    virtual void ShowItem() = 0;
    virtual bool ValidateItem() = 0;

    void FormCreate() { InitialiseItemControls(); }
    void showEvent(QShowEvent* event) override;

    // The edited mode's DISPLAY_MODE in the bytes of a handle on the working
    // image; empty without one.
    CDisplayBytes ModeRecord(std::span<std::uint8_t> image) const;
    // Copies a part of the mode record into the buffer, zeroed without one.
    void LoadPart(std::size_t offset, std::uint8_t* buffer, std::size_t bytes) const;
    void StorePart(std::size_t offset, const std::uint8_t* buffer, std::size_t bytes) const;
    // Where the editor's own controls go, beside the picture.
    QVBoxLayout* ItemLayout() const { return m_itemLayout; }

    CDeviceConfig* Config() const { return m_config; }
    // Null when the document is of another device kind.
    CDeviceConfigT<Dev_WFT>* Document() const { return m_document; }
    int Mode() const { return m_mode; }

private:
    CDeviceConfig* m_config;              // not owned
    CDeviceConfigT<Dev_WFT>* m_document;  // the same, down-cast
    int m_mode;
    QVBoxLayout* m_itemLayout;
};
