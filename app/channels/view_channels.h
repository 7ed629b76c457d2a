#pragma once

#include "app/channels/channel_usage_frames.h"
#include "app/channels/config_tree_services.h"

#include <QDialog>

class CDeviceConfig;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class TChannelFunctionsFrame;
class TChannelSummaryFrame;
class TStdButton;
class TStdMemo;

// "Configuration Summary": how the configuration uses its channels, page by
// page, with its comments (editable from here) and two counts. Everything
// comes from the window's own configuration tree, built once when it opens.
class TFormViewChannels : public QDialog {
    Q_OBJECT
public:
    // A KVR configuration; initialPage -1 or any page not shown opens the first.
    TFormViewChannels(QWidget* owner, CDeviceConfig* config, int initialPage);
    // The frames go first, the tree they show last.
    ~TFormViewChannels() override;

    int HelpContext = 1078;

    QWidget* MainPNL;
    QWidget* Panel;
    QTabWidget* PageControl1;
    QWidget* TabSheetAllChans;
    QWidget* TabSheetIncomplete;
    QWidget* TabSheetUnused;
    QWidget* TabSheetFunctions;
    QWidget* TabSheetComments;
    QWidget* TabSheetMisc;
    QWidget* AllPanel;
    QWidget* IncompletePanel;
    QWidget* UnusedPanel;
    QWidget* FunctionPanel;
    TChannelSummaryFrame* AllSummary;
    TChannelSummaryFrame* IncompleteSummary;
    TChannelSummaryFrame* UnusedSummary;
    TChannelFunctionsFrame* FunctionSummary;
    QGroupBox* GroupBoxConfigComments;
    TStdMemo* MemoConfigComments;
    TStdButton* StdButtonEditComments;
    QGroupBox* GroupBoxLastSerial;
    QLabel* LabelLastSerialValLbl;
    QGroupBox* GroupBoxChannelsRemaining;
    QLabel* LabelChannelCount;
    TStdButton* PrintButton;
    QWidget* ButtonPanel;
    QPushButton* OkB;
    QPushButton* HelpBTN;
    ImageList ImageList1;

    CKvrConfigTree* ConfigTree() const { return m_tree.get(); }
    // Whether a page is offered (hidden pages are taken off the tab bar).
    bool IsPageShown(QWidget* page) const;

    void PopulateForm();
    void FormShow();
    void CreatePrintForm();
    void StdButtonEditCommentsClick();
    void HelpBTNClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowSerialNumber(std::uint32_t serial);
    void LoadComments();
    void HidePage(QWidget* page);

    ConfigTreePtr m_tree; // declared first: destroyed after the frames
    CDeviceConfig* m_config;
    int m_initialPage;
};
