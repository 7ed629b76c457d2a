/*
 * Runs the dialog that chooses between two telemetry setups of one document and shows the frame
 * belonging to the choice. Opening takes a snapshot of the document's telemetry state before the
 * frames are given access to it. OK hands over to the visible frame, which writes its edits into
 * the document, and then checks the channel count; closing without OK puts the snapshot back.
 * m_server decides which frame is shown and which one OK applies.
 */
#include "telemetry/form_telemetry_main.h"

#include "app/controls/quarn_label.h"
#include "app/controls/std_controls.h"
#include "config/document/device_config_helper.h"
#include "config/document/device_config_t.h"
#include "config/telemetry/telemetry2_t.h"
#include "config/telemetry/telemetry_image_io.h"
#include "config/telemetry/w5_layout.h"
#include "telemetry/frame_telemetry.h"
#include "telemetry/frame_telemetry_v2.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace {

namespace layout = w5_layout;

constexpr const char* kRegistryKey = "Telemetry Setup Form";
constexpr int kDesignedWidth = 660;
constexpr int kDesignedHeight = 540;
// These two values are what m_server holds and Server() returns; the combo box lists them the
// other way round, item 0 being kW5.
constexpr int kFirstGeneration = 1;
constexpr int kW5 = 2;
// The image from its start to the end of both telemetry areas (the comms
// settings come first).
constexpr std::size_t kSnapshotSize = std::max<std::size_t>(556772, layout::kAreaOffset + layout::kAreaSize);

} // namespace

// The cast result is used at once to fetch the telemetry, so a document of another device type
// must never get here.
TFormTelemetryMain::TFormTelemetryMain(QWidget* owner, CMainFormDeviceConfigHelper* helper, CDeviceConfig* document)
    : TSetupDialog(owner, kHelpContext), m_document(dynamic_cast<CDeviceConfigT<Dev_WFT>*>(document)),
      m_telemetry(m_document->GetTelemetry()), m_helper(helper)
{
    setObjectName(QStringLiteral("FormTelemetryMain"));
    setWindowTitle(QStringLiteral("Telemetry Setup"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* label = new TQuarnLabel(this);
    label->setText(QStringLiteral("Telemetry Server :"));
    ComboBoxTelemetryServer = new QComboBox(this);
    ComboBoxTelemetryServer->setObjectName(QStringLiteral("ComboBoxTelemetryServer"));
    ComboBoxTelemetryServer->addItems({QStringLiteral("Quarn W5"), QStringLiteral("Quarn Telemetry")});
    auto* server = new QHBoxLayout;
    server->addWidget(label);
    server->addWidget(ComboBoxTelemetryServer);
    server->addStretch();

    FrameT2 = new TFrameTelemetryV2(this);
    FrameTelemetry = new TFrameTelemetry(this);

    ButtonOk = new TStdButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new TStdButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonHelp = new TStdButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName(QStringLiteral("ButtonHelp"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (TStdButton* button : {ButtonOk, ButtonCancel, ButtonHelp}) {
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    ButtonOk->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(server);
    layout->addWidget(FrameT2, 1);
    layout->addWidget(FrameTelemetry, 1);
    layout->addLayout(buttons);

    // Taken before the frames receive the record and the telemetry, so that anything they change
    // from here on is undone by Cancel.
    m_opened = TakeSnapshot();
    // The local variable named layout does not get in the way here: a name in front of :: is
    // looked up among namespaces and types only.
    const std::uint8_t* record = m_document->GetConstImage() + layout::kFirstGenOffset;
    m_server = w5io::ReadUInt16(record + layout::kFirstGenMarkerOffset) != 0 ? kFirstGeneration : kW5;
    FrameTelemetry->Initialise(record, *m_telemetry, this);
    FrameT2->Init(this, *m_telemetry, m_helper);
    // Set before the signal is connected, so opening the dialog neither asks for confirmation nor
    // switches the server.
    ComboBoxTelemetryServer->setCurrentIndex(m_server == kW5 ? 0 : 1);
    ShowServerFrame();

    connect(ComboBoxTelemetryServer, &QComboBox::currentIndexChanged, this, [this] { ComboBoxTelemetryServerChange(); });
    connect(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, [this] { ButtonHelpClick(); });
}

// Lets a frame skip its check of a field that loses the focus because the user is going to Cancel.
bool TFormTelemetryMain::IsCancelFocused() const
{
    return ButtonCancel->hasFocus() || QApplication::focusWidget() == ButtonCancel;
}

TFormTelemetryMain::Snapshot TFormTelemetryMain::TakeSnapshot() const
{
    Snapshot snapshot;
    const std::uint8_t* image = m_document->GetConstImage();
    // An image shorter than the snapshot size is copied whole, never read past its end.
    snapshot.Image.assign(image, image + std::min<std::size_t>(kSnapshotSize, m_document->GetImageSize()));
    // A separate telemetry object without a document holds the security data, so later edits to
    // m_telemetry do not reach the copy.
    snapshot.Security = std::make_shared<CTelemetry2T<Dev_WFT>>(nullptr);
    snapshot.Security->CopySecurityFrom(*m_telemetry);
    snapshot.Infos = m_telemetry->GetChannelInfos();
    return snapshot;
}

// Writes the image from offset 0 and replaces the channel infos; the list is cleared first, or the
// saved infos would be added to those of the edited setup.
void TFormTelemetryMain::PutBack(const Snapshot& snapshot)
{
    m_document->WriteImage().Write(0, snapshot.Image);
    m_telemetry->CopySecurityFrom(*snapshot.Security);
    m_telemetry->ClearChannelInfo();
    for (const CTelemetry2::CBlobChannelInfo& info : snapshot.Infos)
        m_telemetry->AddChannelInfo(info);
}

// The frame is reloaded each time it is shown, after the other one is hidden; Initialise and Init
// must have run before.
void TFormTelemetryMain::ShowServerFrame()
{
    if (m_server == kFirstGeneration) {
        FrameT2->hide();
        FrameTelemetry->show();
        FrameTelemetry->LoadFromRecord();
    } else {
        FrameTelemetry->hide();
        FrameT2->show();
        FrameT2->Activate();
    }
}

void TFormTelemetryMain::ComboBoxTelemetryServerChange()
{
    const int item = ComboBoxTelemetryServer->currentIndex();
    const int target = item == 0 ? kW5 : kFirstGeneration;
    // An index of -1 or a choice equal to the current server does nothing, so the confirmation
    // appears only for a real change.
    if ((item != 0 && item != 1) || target == m_server)
        return;
    if (m_telemetry->ConfirmServerChange(target)) {
        m_server = target;
        ShowServerFrame();
    } else {
        // After a refusal the combo box returns to the current server; the blocker keeps this from
        // being signalled as another change.
        const QSignalBlocker blocker(ComboBoxTelemetryServer);
        ComboBoxTelemetryServer->setCurrentIndex(m_server == kW5 ? 0 : 1);
    }
}

void TFormTelemetryMain::ButtonOkClick()
{
    // Only the visible frame writes its setup; when it reports failure the dialog stays open.
    const bool ok = m_server == kW5 ? FrameT2->Apply() : FrameTelemetry->Commit();
    if (!ok)
        return;
    // Over the channel limit the apply stays in the document, so that the
    // next OK finds its record already written (and counts no second change);
    // Cancel puts back the image as it was opened.
    CDeviceConfigHelper* helper = m_document->GetHelper();
    if (helper != nullptr && !helper->CheckChannelCount(true))
        return;
    accept();
}

void TFormTelemetryMain::FormClose(bool ok)
{
    if (!ok) {
        PutBack(m_opened);
        // Must follow PutBack, so that the telemetry is loaded from the restored bytes and not
        // from the edited ones.
        m_telemetry->LoadFromImage();
    }
    FrameT2->SaveSortState();
    KeepPlacementInSettings(kRegistryKey);
}

void TFormTelemetryMain::FormShow()
{
    PlaceFromSettings(kRegistryKey, kDesignedWidth, kDesignedHeight);
}
