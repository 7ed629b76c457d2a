#include "service/ui/discovery_dialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qrn {

CDiscoveryDialog::CDiscoveryDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DiscoveryDialog"));
    setWindowTitle(QStringLiteral("Quarn Device Discovery"));
    auto* layout = new QVBoxLayout(this);
    auto* notice = new QLabel(QStringLiteral("The device list is not available yet."), this);
    notice->setObjectName(QStringLiteral("LabelNotAvailable"));
    layout->addWidget(notice);
}

void CDiscoveryDialog::ShowWindow()
{
    showNormal();
}

void CDiscoveryDialog::HideWindow()
{
    hide();
}

} // namespace qrn
