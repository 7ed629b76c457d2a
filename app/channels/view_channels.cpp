/*
 * Shows a read-only summary of a configuration on tabbed pages: its channels, functions, comments,
 * last serial number and channel count. The constructor builds all the controls, makes the tree,
 * and then PopulateForm fills the pages from the tree and the raw image, hides pages with nothing
 * to show and picks the first page. The tree belongs to the window and is shared with the frames,
 * the comments editor and the print report, so it is destroyed last. After an accepted edit only
 * the comments are read again.
 */
#include "app/channels/view_channels.h"

#include "app/channels/channel_functions_frame.h"
#include "app/channels/channel_report.h"
#include "app/channels/channel_summary_frame.h"
#include "app/channels/dialog_buttons.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/dialog_seam.h"
#include "app/channels/edit_comments.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "app/printing/print_preview.h"
#include "config/document/config_image.h"
#include "config/tree/device_config_tree.h"
#include "device/device_config.h"
#include "foundation/form_placement.h"
#include "platform/ansi_text.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cstring>

namespace {

constexpr std::size_t kCommentsOffset = 276;
constexpr std::size_t kCommentsBytes = 2000;
// The least image size for reading the serial number: it must reach past the two bytes of the low
// half.
constexpr std::int32_t kImageBytesRead = config_image::kSerialLowOffset + 2;

// The page is created without a parent because addTab hands it over to the tab widget, which then
// deletes it.
QWidget* AddPage(QTabWidget* pages, const char* name, const char* caption)
{
    auto* page = new QWidget();
    page->setObjectName(QString::fromLatin1(name));
    pages->addTab(page, QString::fromLatin1(caption));
    return page;
}

// Gives the panel a layout of its own, which AddFrame relies on to place its frame.
QWidget* AddPanel(QWidget* page, const char* name)
{
    auto* pageLayout = new QVBoxLayout(page);
    auto* panel = new QWidget(page);
    panel->setObjectName(QString::fromLatin1(name));
    pageLayout->addWidget(panel);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    return panel;
}

// The panel must already have a layout, as those from AddPanel do, since it is used here without a
// check. The panel also becomes the frame's parent and deletes it.
template <class Frame>
Frame* AddFrame(QWidget* panel, const char* name)
{
    auto* frame = new Frame(panel);
    frame->setObjectName(QString::fromLatin1(name));
    panel->layout()->addWidget(frame);
    return frame;
}

// The group must not have a layout yet. The dashes stay visible until a value is set.
QLabel* AddGroupLabel(QGroupBox* group, const char* name)
{
    auto* layout = new QVBoxLayout(group);
    auto* label = new QLabel(QStringLiteral("---"), group);
    label->setObjectName(QString::fromLatin1(name));
    layout->addWidget(label);
    return label;
}

} // namespace

TFormViewChannels::TFormViewChannels(QWidget* owner, CDeviceConfig* config, int initialPage)
    : QDialog(owner)
    , m_config(config)
    , m_initialPage(initialPage)
{
    setObjectName(QStringLiteral("FormViewChannels"));
    setWindowTitle(QStringLiteral("Configuration Summary"));
    // The window keeps its designed size.
    setFixedSize(640, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    MainPNL = new QWidget(this);
    MainPNL->setObjectName(QStringLiteral("MainPNL"));
    outer->addWidget(MainPNL);
    auto* mainLayout = new QVBoxLayout(MainPNL);
    Panel = new QWidget(MainPNL);
    Panel->setObjectName(QStringLiteral("Panel"));
    mainLayout->addWidget(Panel, 1);
    auto* panelLayout = new QVBoxLayout(Panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new QTabWidget(Panel);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    panelLayout->addWidget(PageControl1);

    TabSheetAllChans = AddPage(PageControl1, "TabSheetAllChans", "All Channels");
    TabSheetIncomplete = AddPage(PageControl1, "TabSheetIncomplete", "Incomplete");
    TabSheetUnused = AddPage(PageControl1, "TabSheetUnused", "Unused");
    TabSheetFunctions = AddPage(PageControl1, "TabSheetFunctions", "Functions");
    TabSheetComments = AddPage(PageControl1, "TabSheetComments", "Comments");
    TabSheetMisc = AddPage(PageControl1, "TabSheetMisc", "Misc");
    AllPanel = AddPanel(TabSheetAllChans, "AllPanel");
    AllSummary = AddFrame<TChannelSummaryFrame>(AllPanel, "AllSummary");
    IncompletePanel = AddPanel(TabSheetIncomplete, "IncompletePanel");
    IncompleteSummary = AddFrame<TChannelSummaryFrame>(IncompletePanel, "IncompleteSummary");
    UnusedPanel = AddPanel(TabSheetUnused, "UnusedPanel");
    UnusedSummary = AddFrame<TChannelSummaryFrame>(UnusedPanel, "UnusedSummary");
    FunctionPanel = AddPanel(TabSheetFunctions, "FunctionPanel");
    FunctionSummary = AddFrame<TChannelFunctionsFrame>(FunctionPanel, "FunctionSummary");
    // Draws both lists on the button colour instead of the usual input background. palette() gives
    // a copy, so the change has no effect until it is set back.
    for (TListView* list : {FunctionSummary->GeneratesListView, FunctionSummary->UsesListView}) {
        QPalette palette = list->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        list->setPalette(palette);
    }

    auto* commentsLayout = new QVBoxLayout(TabSheetComments);
    GroupBoxConfigComments = new QGroupBox(QStringLiteral("Configuration Comments"), TabSheetComments);
    GroupBoxConfigComments->setObjectName(QStringLiteral("GroupBoxConfigComments"));
    commentsLayout->addWidget(GroupBoxConfigComments);
    auto* groupLayout = new QVBoxLayout(GroupBoxConfigComments);
    MemoConfigComments = new TStdMemo(GroupBoxConfigComments);
    MemoConfigComments->setObjectName(QStringLiteral("MemoConfigComments"));
    // Text is changed only through the editor behind the Edit button; this memo just displays what
    // the image holds.
    MemoConfigComments->setReadOnly(true);
    QPalette memoPalette = MemoConfigComments->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    MemoConfigComments->setPalette(memoPalette);
    groupLayout->addWidget(MemoConfigComments);
    StdButtonEditComments = MakeDialogButton(QStringLiteral("&Edit..."), "StdButtonEditComments", GroupBoxConfigComments);
    groupLayout->addWidget(StdButtonEditComments, 0, Qt::AlignRight);

    auto* miscLayout = new QVBoxLayout(TabSheetMisc);
    GroupBoxLastSerial = new QGroupBox(QStringLiteral("Last Serial Number"), TabSheetMisc);
    GroupBoxLastSerial->setObjectName(QStringLiteral("GroupBoxLastSerial"));
    LabelLastSerialValLbl = AddGroupLabel(GroupBoxLastSerial, "LabelLastSerialValLbl");
    miscLayout->addWidget(GroupBoxLastSerial);
    GroupBoxChannelsRemaining = new QGroupBox(QStringLiteral("Channel Count"), TabSheetMisc);
    GroupBoxChannelsRemaining->setObjectName(QStringLiteral("GroupBoxChannelsRemaining"));
    LabelChannelCount = AddGroupLabel(GroupBoxChannelsRemaining, "LabelChannelCount");
    miscLayout->addWidget(GroupBoxChannelsRemaining);
    miscLayout->addStretch();

    auto* bottom = new QHBoxLayout();
    mainLayout->addLayout(bottom);
    PrintButton = MakeDialogButton(QStringLiteral("&Print Summary..."), "PrintButton", MainPNL);
    bottom->addWidget(PrintButton);
    bottom->addStretch();
    ButtonPanel = new QWidget(MainPNL);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    auto* buttons = new QHBoxLayout(ButtonPanel);
    buttons->setContentsMargins(0, 0, 0, 0);
    OkB = MakeDialogButton(QStringLiteral("Close"), "OkB", ButtonPanel);
    // MakeDialogButton turns autoDefault off, so the default has to be set here for Enter to close
    // the window.
    OkB->setDefault(true);
    HelpBTN = MakeDialogButton(QStringLiteral("&Help"), "HelpBTN", ButtonPanel);
    buttons->addWidget(OkB);
    buttons->addWidget(HelpBTN);
    bottom->addWidget(ButtonPanel);

    connect(OkB, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpBTN, &QPushButton::clicked, this, [this] { HelpBTNClick(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { CreatePrintForm(); });
    connect(StdButtonEditComments, &QPushButton::clicked, this, [this] { StdButtonEditCommentsClick(); });

    // Starts the label at "None". It keeps that text when there is no configuration or its image
    // is too short for a serial number.
    ShowSerialNumber(0);
    if (config != nullptr)
        m_tree = MakeConfigTree(*config, 1);
    // Runs last because it needs every control and the tree. Without a configuration m_tree is
    // null, which PopulateForm allows for.
    PopulateForm();
}

// Members are destroyed before the QDialog base, which deletes the child widgets. Left to that
// order, the tree would go while the frames still referred to it, so the widgets are deleted by
// hand first. A deleted child leaves its parent's list, so the base does not delete it again.
TFormViewChannels::~TFormViewChannels()
{
    // The frames refer to the tree until they are gone.
    delete MainPNL;
    m_tree.reset();
}

// Zero stands for a configuration that has not been sent and is shown as "None".
void TFormViewChannels::ShowSerialNumber(std::uint32_t serial)
{
    LabelLastSerialValLbl->setText(QStringLiteral("Serial number of the KVR that the current configuration was last sent to : ")
                                   + (serial == 0 ? QStringLiteral("None") : QString::number(serial)));
}

// indexOf gives -1 for a widget that is not a page, which counts as not shown.
bool TFormViewChannels::IsPageShown(QWidget* page) const
{
    const int index = PageControl1->indexOf(page);
    return index >= 0 && PageControl1->isTabVisible(index);
}

// Hides only the tab. The page stays in the control, so the indexes of the others do not shift and
// m_initialPage keeps its meaning: 0 is All Channels, 3 Functions and 5 Misc, whatever is hidden.
void TFormViewChannels::HidePage(QWidget* page)
{
    PageControl1->setTabVisible(PageControl1->indexOf(page), false);
}

void TFormViewChannels::PopulateForm()
{
    HelpContext = 1078;
    // The three summaries share one frame class and differ only in these settings, which are made
    // before Populate runs.
    AllSummary->SetShowDestinations(true);
    AllSummary->SetShowSources(true);
    IncompleteSummary->SetShowDestinations(true);
    IncompleteSummary->SetDisplayOption(1);
    UnusedSummary->SetShowSources(true);
    UnusedSummary->SetDisplayOption(2);
    for (TChannelSummaryFrame* frame : {AllSummary, IncompleteSummary, UnusedSummary}) {
        frame->ActiveChannelsLV->SetSmallImages(&frame->FrameImageList);
        frame->ItemImage = 0;
    }

    CKvrConfigTree* tree = m_tree.get();
    if (tree != nullptr) {
        AllSummary->Populate(*tree);
        IncompleteSummary->Populate(*tree);
        UnusedSummary->Populate(*tree);
    }
    // The lists must be filled before this test. Without a tree nothing fills them, so both pages
    // are hidden.
    if (IncompleteSummary->ActiveChannelsLV->topLevelItemCount() == 0)
        HidePage(TabSheetIncomplete);
    if (UnusedSummary->ActiveChannelsLV->topLevelItemCount() == 0)
        HidePage(TabSheetUnused);

    const std::uint8_t* image = m_config != nullptr ? m_config->GetConstImage() : nullptr;
    if (image != nullptr && m_config->GetImageSize() >= kImageBytesRead) {
        // The halves are read as signed 16-bit values, and the casts stop a negative one from
        // spoiling the sum. With high 1 and a low half read as -25536, the cast gives 40000 and
        // the serial number is 1 * 65536 + 40000 = 105536.
        const auto high = static_cast<std::uint16_t>(ReadImageInt16(image, config_image::kSerialHighOffset));
        const auto low = static_cast<std::uint16_t>(ReadImageInt16(image, config_image::kSerialLowOffset));
        ShowSerialNumber(static_cast<std::uint32_t>(high) * 65536u + low);
        const DEVICE_FAMILY_INFO* family = m_config->GetFamilyInfo();
        // Counts every channel node in the tree, used or not, and gives 0 without a tree. The
        // total falls back to 1000 when the document has no family information.
        const std::size_t count = tree != nullptr ? tree->GetChannels().size() : 0;
        LabelChannelCount->setText(QStringLiteral("%1 of %2 channels in use.")
                                       .arg(count)
                                       .arg(family != nullptr ? family->ChannelCount : 1000u));
    }

    FunctionSummary->SetChannelsInTree(false);
    // A missing tree and a Populate that returns false are treated alike: the Functions page is
    // hidden and the image settings are skipped.
    if (tree != nullptr && FunctionSummary->Populate(*tree)) {
        FunctionSummary->GeneratesListView->SetSmallImages(&AllSummary->FrameImageList);
        FunctionSummary->UsesListView->SetSmallImages(&AllSummary->FrameImageList);
        FunctionSummary->SetImages(&AllSummary->FrameImageList);
        FunctionSummary->UsesAvailableImage = 1;
        FunctionSummary->GeneratesAvailableImage = 3;
        FunctionSummary->DefaultImage = 5;
    } else {
        HidePage(TabSheetFunctions);
    }
    LoadComments();

    // The requested index is checked against all pages, hidden ones included. Asking for 1 when no
    // channel is incomplete finds a hidden page, and asking for 9 finds none; both end on All
    // Channels, which is never hidden.
    QWidget* initial = m_initialPage >= 0 && m_initialPage < PageControl1->count()
                           ? PageControl1->widget(m_initialPage)
                           : nullptr;
    PageControl1->setCurrentWidget(initial != nullptr && IsPageShown(initial) ? initial : TabSheetAllChans);
}

// Reads the comments straight from the image, both at start and after an edit. An image shorter
// than 276 + 2000 = 2276 bytes leaves the memo as it is.
void TFormViewChannels::LoadComments()
{
    const std::uint8_t* image = m_config != nullptr ? m_config->GetConstImage() : nullptr;
    if (image == nullptr || m_config->GetImageSize() < static_cast<std::int32_t>(kCommentsOffset + kCommentsBytes))
        return;
    const auto* text = reinterpret_cast<const char*>(image + kCommentsOffset);
    // strnlen stops at the end of the field, so text that fills all 2000 bytes without a NUL does
    // not run on into the bytes behind it.
    MemoConfigComments->setPlainText(AnsiToUnicode(std::string(text, strnlen(text, kCommentsBytes))));
}

void TFormViewChannels::StdButtonEditCommentsClick()
{
    if (m_tree == nullptr)
        return;
    // The editor works on this window's tree and does not own it. Its OK writes to the image of
    // the document behind that tree, so LoadComments picks up the new text; after Cancel there is
    // nothing to reread.
    TFormEditComments editor(this, m_tree.get());
    if (ExecDialog(editor) == QDialog::Accepted)
        LoadComments();
}

void TFormViewChannels::CreatePrintForm()
{
    if (m_tree == nullptr)
        return;
    // The preview holds the generator's address, so the generator is declared first and destroyed
    // after it. The tree in turn outlives both, as the window keeps it while the dialog runs.
    CChannelReportPrintGenerator generator(*m_tree);
    TFormPrintPreview preview(this, "Channel Summary", false, &generator);
    ExecDialog(preview);
}

void TFormViewChannels::HelpBTNClick()
{
    // PopulateForm sets this number, so the help topic is fixed by the time the button can be
    // clicked.
    ApplicationHelpContext(HelpContext);
}

void TFormViewChannels::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The constructor has fixed the size by now, so the window is centred with its final
    // dimensions.
    FormShow();
}

void TFormViewChannels::FormShow()
{
    CenterFormOnOwner(this);
}
