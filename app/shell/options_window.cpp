/*
 * Runs the Options window, a fixed-size dialog with five tabs whose controls are created and
 * placed in code. Each time it is shown, FormShow copies the shared option records and the channel
 * locale file name into the controls. Edits stay in the controls and in m_localeFileName until
 * ButtonOKClick writes them back and saves each record, so Cancel needs no undoing. A changed
 * locale file takes effect only after a restart, so OK then asks whether to close the program and
 * notes the answer in m_closeRequested.
 */
#include "app/shell/options_window.h"

#include "app/channels/channel_services.h"
#include "app/controls/std_controls.h"
#include "app/dialogs/folder_browser.h"
#include "app/help/html_help.h"
#include "app/shell/option_records.h"
#include "details/detail_confirm_options.h"
#include "foundation/form_placement.h"
#include "foundation/prompt.h"
#include "platform/ansi_text.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>

namespace {

// The controls are placed by arithmetic on these two sizes. The group width below comes to 620 -
// 16 - 4 - 16 = 584.
constexpr int kClientWidth = 620;
constexpr int kClientHeight = 320;
// Groups fill the tab sheet but for 8 pixels on either side.
constexpr int kGroupWidth = kClientWidth - 16 - 4 - 16;
// Display text only. It must not be stored as a file name; NoLocaleChannelFile is the value that
// stands for no file.
const char* const kEmptyLocaleText = "[Empty]";

// Two values mean that no locale file is in use, so tests go through here instead of comparing
// with one of them.
bool IsNoLocaleFile(const std::string& name)
{
    return name.empty() || name == NoLocaleChannelFile;
}

// Without leading and trailing blanks and control characters.
QString TrimBlanksAndControls(const QString& text)
{
    // The kept part runs from first up to but not including last. For "  a b " they end at 2 and
    // 5, which gives "a b" with the inner blank kept. Text made only of blanks lets first reach
    // last and gives an empty string.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 0x20)
        ++first;
    while (last > first && text[last - 1].unicode() <= 0x20)
        --last;
    return text.mid(first, last - first);
}

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}

// Tabs appear in the order of these calls. The sheet is a child of the tab widget and is deleted
// with it.
QWidget* NewTabSheet(QTabWidget* pages, const char* name, const QString& caption)
{
    auto* sheet = new QWidget(pages);
    sheet->setObjectName(QString::fromLatin1(name));
    pages->addTab(sheet, caption);
    return sheet;
}

QGroupBox* NewGroup(QWidget* parent, const char* name, const QString& caption, int top, int height)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(8, top, kGroupWidth, height);
    return group;
}

// Returns the pointer with its own type, so a control can be created, named and assigned in one
// expression.
template <class T>
T* Named(T* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

} // namespace

// CustomizeWindowHint turns off the default title bar set, so the window gets just the hints that
// are listed with it.
TFormOptions::TFormOptions(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                         | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormOptions"));
    setWindowTitle(QStringLiteral("Options"));
    // There are no layouts that could follow a resize, so the size is fixed.
    setFixedSize(kClientWidth, kClientHeight);

    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    // Ends at 8 + 264 = 272, four pixels above the button panel, which starts at 320 - 44 = 276.
    PageControl1->setGeometry(8, 8, kClientWidth - 16, kClientHeight - 56);

    // Details Confirmation
    TabSheetDetailsConfirm = NewTabSheet(PageControl1, "TabSheetDetailsConfirm", QStringLiteral("Details Confirmation"));
    GroupBoxConfirm = NewGroup(TabSheetDetailsConfirm, "GroupBoxConfirm",
                               QStringLiteral("Ask for confirmation of Event/Venue/Vehicle details"), 8, 148);
    CheckBoxOnStartApp = Named(new TStdCheckBox(QStringLiteral("&When starting ") + ApplicationTitle(), GroupBoxConfirm),
                               "CheckBoxOnStartApp");
    CheckBoxOnSendCfg = Named(new TStdCheckBox(QStringLiteral("&Before sending a configuration file"), GroupBoxConfirm),
                              "CheckBoxOnSendCfg");
    CheckBoxBeforeLoggingRetrieve = Named(
        new TStdCheckBox(QStringLiteral("Be&fore retrieving logged data"), GroupBoxConfirm), "CheckBoxBeforeLoggingRetrieve");
    CheckBoxOnLoggingRetrieve = Named(new TStdCheckBox(QStringLiteral("&After retrieving logged data"), GroupBoxConfirm),
                                      "CheckBoxOnLoggingRetrieve");
    CheckBoxOnGetConfig = Named(new TStdCheckBox(QStringLiteral("After &getting a configuration file"), GroupBoxConfirm),
                                "CheckBoxOnGetConfig");
    {
        // The boxes start at 24, 48, 72, 96 and 120; the last one ends at 137, inside the group
        // height of 148.
        int top = 24;
        for (TStdCheckBox* box : {CheckBoxOnStartApp, CheckBoxOnSendCfg, CheckBoxBeforeLoggingRetrieve,
                                  CheckBoxOnLoggingRetrieve, CheckBoxOnGetConfig}) {
            box->setGeometry(16, top, kGroupWidth - 32, 17);
            top += 24;
        }
    }

    // Log Clearing
    TabSheetLogClearing = NewTabSheet(PageControl1, "TabSheetLogClearing", QStringLiteral("Log Clearing"));
    RadioGroupClearLoggedData = NewGroup(TabSheetLogClearing, "RadioGroupClearLoggedData",
                                         QStringLiteral("Main Logging"), 8, 100);
    // The button group draws nothing. It makes the radio buttons exclusive and gives each an id.
    RadioGroupClearLoggedDataItems = new QButtonGroup(this);
    {
        // The order must match LoggingRetrieveOptions::ClearMode: 0 always, 1 ask, 2 never. The
        // index becomes the button id, and OK stores that id as the mode, so reordering the
        // captions would change what a saved option means.
        const QString items[] = {QStringLiteral("&Always clear after each download"),
                                 QStringLiteral("A&sk after each download"), QStringLiteral("&Never clear")};
        for (int i = 0; i < 3; ++i) {
            auto* item = new TStdRadioButton(items[i], RadioGroupClearLoggedData);
            item->setObjectName(QStringLiteral("RadioGroupClearLoggedDataItem%1").arg(i));
            item->setGeometry(12, 23 + 24 * i, kGroupWidth - 24, 17);
            RadioGroupClearLoggedDataItems->addButton(item, i);
        }
    }
    // The group above ends at 108 and this one at 162, so the tops of 114 and 168 leave six pixels
    // between groups.
    GroupBoxEngineLog = NewGroup(TabSheetLogClearing, "GroupBoxEngineLog", QStringLiteral("Engine Log"), 114, 48);
    CheckBoxClearEngineLog = Named(new TStdCheckBox(QStringLiteral("Clear &Engine Log after download"), GroupBoxEngineLog),
                                   "CheckBoxClearEngineLog");
    CheckBoxClearEngineLog->setGeometry(12, 22, kGroupWidth - 24, 17);
    GroupBoxTelltales = NewGroup(TabSheetLogClearing, "GroupBoxTelltales", QStringLiteral("Tell-tales"), 168, 48);
    CheckBoxClearTelltales = Named(new TStdCheckBox(QStringLiteral("Clear &Tell-tales after download"), GroupBoxTelltales),
                                   "CheckBoxClearTelltales");
    CheckBoxClearTelltales->setGeometry(12, 22, kGroupWidth - 24, 17);

    // Channels
    TabSheet1 = NewTabSheet(PageControl1, "TabSheet1", QStringLiteral("Channels"));
    GroupBoxChannels = NewGroup(TabSheet1, "GroupBoxChannels", QStringLiteral("Channels"), 8, 80);
    CheckBoxUseLocale = Named(new TStdCheckBox(QStringLiteral("Use Channel &Locale file :"), GroupBoxChannels),
                              "CheckBoxUseLocale");
    CheckBoxUseLocale->setGeometry(12, 22, 240, 17);
    EditChannelFile = Named(new TStdEdit(GroupBoxChannels), "EditChannelFile");
    // The name cannot be typed; it changes through the selection dialog or by clearing the check
    // box.
    EditChannelFile->setReadOnly(true);
    EditChannelFile->setGeometry(12, 46, kGroupWidth - 112, 23);
    // QLineEdit has no signal for a double click, so eventFilter watches for it.
    EditChannelFile->installEventFilter(this);
    ButtonSelectChannelFile = Named(new TStdButton(QStringLiteral("&Select..."), GroupBoxChannels), "ButtonSelectChannelFile");
    // The edit ends at 12 + 472 = 484 and the button starts at 496, which leaves a gap of 12.
    ButtonSelectChannelFile->setGeometry(kGroupWidth - 88, 46, 75, 23);

    GroupBoxUserOptions = NewGroup(TabSheet1, "GroupBoxUserOptions", QStringLiteral("Options"), 94, 100);
    // This box and its two labels get no position, as they are hidden further down.
    CheckBoxUserRead = Named(new TStdCheckBox(QStringLiteral("Read User Channels from the User Channel file"),
                                              GroupBoxUserOptions),
                             "CheckBoxUserRead");
    LabelUserRead1 = Named(new QLabel(GroupBoxUserOptions), "LabelUserRead1");
    LabelUserRead2 = Named(new QLabel(GroupBoxUserOptions), "LabelUserRead2");
    CheckBoxUserWrite = Named(new TStdCheckBox(QStringLiteral("Store User Channels in the User Channel file"),
                                               GroupBoxUserOptions),
                              "CheckBoxUserWrite");
    CheckBoxUserWrite->setGeometry(12, 22, kGroupWidth - 24, 17);
    LabelUserWrite1 = Named(new QLabel(QStringLiteral("Whenever the Configuration is saved to disk the User Channel "
                                                      "file will be updated with the"),
                                       GroupBoxUserOptions),
                            "LabelUserWrite1");
    LabelUserWrite1->setGeometry(30, 42, kGroupWidth - 40, 15);
    LabelUserWrite2 = Named(new QLabel(QStringLiteral("User Channels from the Configuration."), GroupBoxUserOptions),
                            "LabelUserWrite2");
    LabelUserWrite2->setGeometry(30, 58, kGroupWidth - 40, 15);
    // The read option is not offered.
    CheckBoxUserRead->hide();
    LabelUserRead1->hide();
    LabelUserRead2->hide();
    // QRect::bottom is the last row inside the rectangle, here 58 + 15 - 1 = 72. Adding 1 and a
    // margin of 12 shrinks the group from 100 to 85.
    GroupBoxUserOptions->resize(kGroupWidth, LabelUserWrite2->geometry().bottom() + 1 + 12);

    // Telemetry
    TabSheetTelemetry2 = NewTabSheet(PageControl1, "TabSheetTelemetry2", QStringLiteral("Telemetry"));
    GroupBoxW5 = NewGroup(TabSheetTelemetry2, "GroupBoxW5", QStringLiteral("Quarn W5"), 8, 80);
    LabelMetadataPath = Named(new QLabel(QStringLiteral("Metadata folder:"), GroupBoxW5), "LabelMetadataPath");
    LabelMetadataPath->setGeometry(12, 24, 200, 15);
    EditMetadataPath = Named(new TStdEdit(GroupBoxW5), "EditMetadataPath");
    // Unlike the locale file name, this folder can be typed as well as browsed for.
    EditMetadataPath->setGeometry(12, 44, kGroupWidth - 112, 23);
    ButtonBrowseMetadataPath = Named(new TStdButton(QStringLiteral("&Browse..."), GroupBoxW5), "ButtonBrowseMetadataPath");
    ButtonBrowseMetadataPath->setGeometry(kGroupWidth - 88, 44, 75, 23);

    // Notifications
    TabSheetNotifications = NewTabSheet(PageControl1, "TabSheetNotifications", QStringLiteral("Notifications"));
    GroupBoxSendConfig = NewGroup(TabSheetNotifications, "GroupBoxSendConfig", QStringLiteral("Send Configuration"), 8, 76);
    CheckBoxWarnSurplusDevices = Named(
        new TStdCheckBox(QStringLiteral("Warn when devices that are not part of the loaded configuration are found on "
                                        "the CAN bus"),
                         GroupBoxSendConfig),
        "CheckBoxWarnSurplusDevices");
    CheckBoxWarnSurplusDevices->setGeometry(12, 22, kGroupWidth - 24, 17);
    CheckBoxWarnTooMuchLogging = Named(
        new TStdCheckBox(QStringLiteral("Warn when total logging exceeds the recommended maximum"), GroupBoxSendConfig),
        "CheckBoxWarnTooMuchLogging");
    CheckBoxWarnTooMuchLogging->setGeometry(12, 46, kGroupWidth - 24, 17);

    // Buttons
    PanelBottom = Named(new QWidget(this), "PanelBottom");
    PanelBottom->setGeometry(0, kClientHeight - 44, kClientWidth, 44);
    ButtonOK = Named(new TStdButton(QStringLiteral("OK"), PanelBottom), "ButtonOK");
    ButtonCancel = Named(new TStdButton(QStringLiteral("Cancel"), PanelBottom), "ButtonCancel");
    ButtonHelp = Named(new TStdButton(QStringLiteral("&Help"), PanelBottom), "ButtonHelp");
    // The three buttons start at 369, 452 and 535. Each is 75 wide with a gap of 8, and the row
    // ends 10 pixels from the right edge.
    ButtonOK->setGeometry(kClientWidth - 251, 10, 75, 23);
    ButtonCancel->setGeometry(kClientWidth - 168, 10, 75, 23);
    ButtonHelp->setGeometry(kClientWidth - 85, 10, 75, 23);
    ButtonOK->setDefault(true);

    // The signal is clicked and not toggled because clicked comes from the user only. When
    // FormShow sets the box, the handler must not run, or it would mark the locale file as
    // changed.
    connect(CheckBoxUseLocale, &QCheckBox::clicked, this, &TFormOptions::CheckBoxUseLocaleClick);
    connect(ButtonSelectChannelFile, &QPushButton::clicked, this, &TFormOptions::ButtonSelectChannelFileClick);
    connect(ButtonBrowseMetadataPath, &QPushButton::clicked, this, &TFormOptions::ButtonBrowseMetadataPathClick);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormOptions::ButtonOKClick);
    // Goes straight to reject, since the option records have not been touched before OK.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ButtonHelp, &QPushButton::clicked, this, &TFormOptions::ButtonHelpClick);
}

// Gives -1 when no button is checked. LoggingRetrieveOptions::Save stores that without mode bits,
// so it loads as ClearAlways.
int TFormOptions::ClearLoggedDataIndex() const
{
    return RadioGroupClearLoggedDataItems->checkedId();
}

void TFormOptions::SetClearLoggedDataIndex(int index)
{
    // Looks the button up by id and gets null for a number outside 0 to 2.
    if (QAbstractButton* item = RadioGroupClearLoggedDataItems->button(index)) {
        item->setChecked(true);
        return;
    }
    // No item: none checked.
    RadioGroupClearLoggedDataItems->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // this loop runs and is restored after it.
    for (QAbstractButton* item : RadioGroupClearLoggedDataItems->buttons())
        item->setChecked(false);
    RadioGroupClearLoggedDataItems->setExclusive(true);
}

void TFormOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Loading the records again then would throw away unsaved edits.
    if (!event->spontaneous())
        FormShow();
}

// Runs on each show opened by the program, so a dialog used again after Cancel starts from the
// stored options and not from abandoned edits.
void TFormOptions::FormShow()
{
    m_localeFileName = GetChannelServices().GetLocaleChannelFileName();
    // Decides in ButtonOKClick whether the file name is written and the restart question asked.
    m_localeChanged = false;
    ShowLocaleFileName();
    CheckBoxUseLocale->setChecked(!IsNoLocaleFile(m_localeFileName));
    // setChecked does not emit clicked, so the dependent controls have to be updated by hand.
    FollowUseLocale();

    const DetailConfirmOptions& details = DetailConfirmOptions::Instance();
    CheckBoxOnStartApp->setChecked(details.OnStartApp);
    CheckBoxOnSendCfg->setChecked(details.OnSendCfg);
    CheckBoxBeforeLoggingRetrieve->setChecked(details.BeforeLoggingRetrieve);
    CheckBoxOnLoggingRetrieve->setChecked(details.OnLoggingRetrieve);
    CheckBoxOnGetConfig->setChecked(details.OnGetConfig);

    const LoggingRetrieveOptions& logging = LoggingRetrieveOptions::Instance();
    CheckBoxClearEngineLog->setChecked(logging.ClearEngineLog);
    CheckBoxClearTelltales->setChecked(logging.ClearTelltales);
    // The stored mode serves directly as the button id.
    SetClearLoggedDataIndex(logging.ClearLoggedData);
    CheckBoxUserWrite->setChecked(ChannelFileOptions::Instance().WriteUserChannels);
    const NotificationOptions& notifications = NotificationOptions::Instance();
    CheckBoxWarnSurplusDevices->setChecked(notifications.WarnSurplusDevices);
    CheckBoxWarnTooMuchLogging->setChecked(notifications.WarnTooMuchLogging);
    // Shows the folder in effect, which is the default when none was chosen. Pressing OK without
    // an edit does not fix that default as a choice, because SetMetadataPath turns it back into an
    // empty value.
    EditMetadataPath->setText(AnsiToUnicode(TelemetryOptions::Instance().GetMetadataPath()));

    // Clears the answer of an earlier showing, so an old Yes cannot ask for a close again.
    m_closeRequested = false;
    PageControl1->setCurrentWidget(TabSheetDetailsConfirm);
    CenterFormOnOwner(this);
}

void TFormOptions::ShowLocaleFileName()
{
    EditChannelFile->setText(IsNoLocaleFile(m_localeFileName) ? QString::fromLatin1(kEmptyLocaleText)
                                                              : AnsiToUnicode(m_localeFileName));
}

// Keeps the edit and its button usable only while the check box is ticked. Called after loading
// and after each click on the box.
void TFormOptions::FollowUseLocale()
{
    const bool on = CheckBoxUseLocale->isChecked();
    EditChannelFile->SetEnabled(on);
    ButtonSelectChannelFile->setEnabled(on);
}

void TFormOptions::CheckBoxUseLocaleClick()
{
    // Unticking drops the file name at once and counts as a change. Ticking only enables the
    // controls: after unticking and ticking again the name is still NoLocaleChannelFile until a
    // file is selected.
    if (!CheckBoxUseLocale->isChecked()) {
        m_localeFileName = NoLocaleChannelFile;
        m_localeChanged = true;
        EditChannelFile->setText(QString::fromLatin1(kEmptyLocaleText));
    }
    FollowUseLocale();
}

void TFormOptions::ButtonSelectChannelFileClick()
{
    const std::string chosen = GetChannelServices().SelectLocaleChannelFile(this);
    // An empty name means nothing was chosen, so the previous name and the change mark stay as
    // they are.
    if (chosen.empty())
        return;
    m_localeFileName = chosen;
    // Set for any selection, even of the file already in use; the names are not compared.
    m_localeChanged = true;
    ShowLocaleFileName();
}

void TFormOptions::EditChannelFileDblClick()
{
    ButtonSelectChannelFileClick();
}

bool TFormOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The enabled test keeps a double click from opening the selection while locale files are
    // switched off. Returning true stops the edit from handling the click itself, which would
    // select text.
    if (watched == EditChannelFile && event->type() == QEvent::MouseButtonDblClick && EditChannelFile->isEnabled()) {
        EditChannelFileDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormOptions::ButtonBrowseMetadataPathClick()
{
    // Browsing starts from the folder now in the edit, and the edit changes only when
    // BrowseForFolder reports success.
    QString folder;
    if (BrowseForFolder(this, QStringLiteral("Select the output location for the metadata:"),
                        TrimBlanksAndControls(EditMetadataPath->text()), folder))
        EditMetadataPath->setText(folder);
}

// Writes each group back in turn. The records are shared by the whole program, so new values are
// in force as soon as they are assigned, and Save then stores them.
void TFormOptions::ButtonOKClick()
{
    // The name is handed over before the restart question, so answering No keeps the new file and
    // merely puts off its effect.
    if (m_localeChanged) {
        if (m_localeFileName.empty())
            m_localeFileName = NoLocaleChannelFile;
        GetChannelServices().SetLocaleChannelFileName(m_localeFileName);
    }

    DetailConfirmOptions& details = DetailConfirmOptions::Instance();
    details.OnStartApp = CheckBoxOnStartApp->isChecked();
    details.OnSendCfg = CheckBoxOnSendCfg->isChecked();
    details.BeforeLoggingRetrieve = CheckBoxBeforeLoggingRetrieve->isChecked();
    details.OnLoggingRetrieve = CheckBoxOnLoggingRetrieve->isChecked();
    details.OnGetConfig = CheckBoxOnGetConfig->isChecked();
    details.Save();

    LoggingRetrieveOptions& logging = LoggingRetrieveOptions::Instance();
    logging.ClearEngineLog = CheckBoxClearEngineLog->isChecked();
    logging.ClearTelltales = CheckBoxClearTelltales->isChecked();
    // Button ids equal the ClearMode values, so no translation is needed.
    logging.ClearLoggedData = ClearLoggedDataIndex();
    logging.Save();

    ChannelFileOptions& channelFile = ChannelFileOptions::Instance();
    // The check box for reading is hidden, so its state is not consulted; each OK stores this flag
    // as off.
    channelFile.ReadUserChannels = false;
    channelFile.WriteUserChannels = CheckBoxUserWrite->isChecked();
    channelFile.Save();

    TelemetryOptions& telemetry = TelemetryOptions::Instance();
    // Blanks around the folder are removed first. An empty edit, or one that names the default
    // folder, is kept as empty and so follows the default later on.
    telemetry.SetMetadataPath(UnicodeToAnsi(TrimBlanksAndControls(EditMetadataPath->text())));
    telemetry.Save();

    if (m_localeChanged) {
        const QString title = ApplicationTitle();
        const QString question = QStringLiteral("You must close and restart ") + title
                                 + QStringLiteral(" for the Locale File name change to take effect.\n\n")
                                 + QStringLiteral("Do you want to close ") + title + QStringLiteral(" now ?");
        // Only the wish is recorded and nothing is closed here, so the remaining options are still
        // saved after a Yes.
        if (ShowMessageBox(question, windowTitle(), MB_YESNO | MB_ICONWARNING) == IDYES)
            m_closeRequested = true;
    }

    NotificationOptions& notifications = NotificationOptions::Instance();
    notifications.WarnSurplusDevices = CheckBoxWarnSurplusDevices->isChecked();
    notifications.WarnTooMuchLogging = CheckBoxWarnTooMuchLogging->isChecked();
    notifications.Save();

    // Comes last, so the dialog counts as accepted only once every save above has returned.
    accept();
}

void TFormOptions::ButtonHelpClick()
{
    ApplicationHelpContext(HelpContext);
}
