#pragma once

#include "app/channels/channel_services.h"
#include "app/channels/config_tree_services.h"

#include <QDialog>

#include <memory>

class CDeviceConfig;
class QLabel;
class TStdButton;

// Tells the user, before a configuration is sent, which channels are used but
// not generated. Informational: the caller treats the check as failed.
class TFormNoSource : public QDialog {
    Q_OBJECT
public:
    TFormNoSource(CDeviceConfig* config, QWidget* owner);
    ~TFormNoSource() override;

    int HelpContext = 1077;

    QLabel* Label1;
    QLabel* LabelWarningInstruction1;
    QLabel* Label2;
    QLabel* Label3;
    TStdButton* ButtonHelp;
    TStdButton* ButtonClose;

    // The summary of the channels without source; its widget is named IncompleteSummary.
    IChannelSummaryFrame* IncompleteSummary() const { return m_summary.get(); }

    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ConfigTreePtr m_tree; // outlives the summary made from it
    std::unique_ptr<IChannelSummaryFrame> m_summary;
};
