/*
 * Shows which functions of the logger are password protected and changes one password at a time.
 * On show, the password table is read from the device and turned into row images; if that fails,
 * the window closes. Setting a password runs as one sequence inside Retry: read the table, check
 * the old password, ask twice for the new one, write, and read back. The function number stored as
 * a row's item data links the list to the table.
 */
#include "online/windows/form_set_password.h"

#include "app/dialogs/dialog_seam.h"
#include "app/dialogs/enter_send_password.h"
#include "app/help/html_help.h"
#include "app/controls/list_view.h"
#include "app/controls/list_view_helpers.h"
#include "comms/dash_comms.h"
#include "foundation/prompt.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstdint>

namespace {

const QString kCaption = QStringLiteral("Set Password");

// Pairs the text of a row with the function number that the password table is queried by.
struct FunctionRow {
    const char* Caption;
    int Function;
};

// The array order is the row order. A further entry needs kRowCount raised, while fewer entries
// than kRowCount would leave rows with a null caption and function 0.
const FunctionRow kRows[TFormSetPassword::kRowCount] = {
    {"Send a Configuration to the KVR", kFunctionSendConfiguration},
    {"Read a Configuration from the KVR", kFunctionReadConfiguration},
    {"Change the Engine Log contents or settings", kFunctionEngineLog},
    {"Clear the Logging Memory", kFunctionClearLoggingMemory},
    {"Change the Display settings", kFunctionDisplaySettings},
    {"Change the Communication settings", kFunctionCommsSettings},
};

} // namespace

TFormSetPassword::TFormSetPassword(QWidget* owner)
    : TStartOnShowDialog(owner, [this] { ReadPasswordTable(); }),
      m_access(kCaption.toStdString(), ConfigAndDisabledHaltReasons())
{
    setObjectName("FormSetPassword");
    setWindowTitle(kCaption);
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    const QIcon set = style()->standardIcon(QStyle::SP_DialogApplyButton);
    // The positions must match the Image enum: 0 is the blank icon for ImageNoPassword, 1 the tick
    // for ImagePasswordSet. The list view is given the address of this member, so a local list
    // would not do.
    ImageList1 = {QIcon(blank), set};

    GroupBox1 = new QGroupBox(QStringLiteral("Function Passwords"), this);
    GroupBox1->setObjectName("GroupBox1");
    Label1 = new QLabel(QStringLiteral("&Select the function to set the password for :"), GroupBox1);
    Label1->setObjectName("Label1");
    ListView1 = MakeReportListView(GroupBox1, "ListView1", {QStringLiteral("Function")}, 341);
    ListView1->SetSmallImages(&ImageList1);
    ListView1->setMinimumWidth(360);
    Label1->setBuddy(ListView1);
    Image1 = new QLabel(GroupBox1);
    Image1->setObjectName("Image1");
    Image1->setPixmap(set.pixmap(16, 16));
    Label2 = new QLabel(QStringLiteral("= Password Set"), GroupBox1);
    Label2->setObjectName("Label2");
    ButtonSet = new QPushButton(QStringLiteral("&Set..."), GroupBox1);
    ButtonSet->setObjectName("ButtonSet");
    ButtonSet->setDefault(true);
    auto* legend = new QHBoxLayout;
    legend->addWidget(Image1);
    legend->addWidget(Label2);
    legend->addStretch();
    legend->addWidget(ButtonSet);
    auto* group = new QVBoxLayout(GroupBox1);
    group->addWidget(Label1);
    group->addWidget(ListView1, 1);
    group->addLayout(legend);

    ButtonHelp = new QPushButton(QStringLiteral("&Help"), this);
    ButtonHelp->setObjectName("ButtonHelp");
    ButtonCancel = new QPushButton(QStringLiteral("Close"), this);
    ButtonCancel->setObjectName("ButtonCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonHelp);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(GroupBox1, 1);
    layout->addLayout(buttons);
    resize(420, 330);

    for (int row = 0; row < kRowCount; ++row) {
        // The function number itself is stored in the item's pointer-sized data; FunctionOfRow
        // casts it back. It is not an address and must not be dereferenced.
        ListViewSetCell(ListView1, row, 0, QString::fromLatin1(kRows[row].Caption),
                        reinterpret_cast<void*>(static_cast<std::intptr_t>(kRows[row].Function)));
        // Rows start without a mark; ShowPasswordStates sets the real ones once the table has been
        // read.
        ListViewSetCellImage(ListView1, row, 0, ImageNoPassword);
    }
    UpdateButtons();

    connect(ListView1, &QTreeWidget::itemSelectionChanged, this, &TFormSetPassword::UpdateButtons);
    // A double click does not go through the button's enabled state, so ButtonSetClick checks the
    // selection itself.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ButtonSetClick(); });
    connect(ButtonSet, &QPushButton::clicked, this, &TFormSetPassword::ButtonSetClick);
    connect(ButtonHelp, &QPushButton::clicked, this, [] { ApplicationHelpContext(kHelpTopic); });
    // Closing has nothing to save or undo, because a new password is written to the device as soon
    // as it is set.
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(IDOK); });
}

int TFormSetPassword::FunctionOfRow(int row) const
{
    return static_cast<int>(reinterpret_cast<std::intptr_t>(ListViewItemData(ListView1, row)));
}

void TFormSetPassword::UpdateButtons()
{
    ButtonSet->setEnabled(ListViewSelectedIndex(ListView1) >= 0);
}

void TFormSetPassword::ShowPasswordStates(const FunctionPasswordTable& table)
{
    for (int row = 0; row < kRowCount; ++row) {
        const bool set = IsFunctionPasswordSet(FunctionOfRow(row), table);
        ListViewSetCellImage(ListView1, row, 0, set ? ImagePasswordSet : ImageNoPassword);
    }
}

// Catches nothing, so a communication error goes up to the caller's Retry. WritePassword uses the
// same area and offset, and the two must stay in step.
FunctionPasswordTable TFormSetPassword::ReadTable(CDashComms& comms)
{
    std::uint8_t bytes[kFunctionPasswordTableBytes] = {};
    comms.ReadSwapped(bytes, static_cast<int>(kFunctionPasswordTableBytes), kFunctionPasswordTableArea,
                      kFunctionPasswordTableOffset);
    return FunctionPasswordTable::FromBytes(bytes, kFunctionPasswordTableBytes);
}

void TFormSetPassword::ReadPasswordTable()
{
    // Cleared first so that a failed read cannot leave the states of an earlier one in m_table.
    m_table = FunctionPasswordTable {};
    const bool read = m_access.Retry([this] {
        // Releasing at the start gives each try a connection of its own instead of the one that
        // failed.
        m_access.Release();
        m_table = ReadTable(m_access.Comms());
    });
    m_access.Release();
    if (!read) {
        reject();
        return;
    }
    ShowPasswordStates(m_table);
}

// On false, password is left unchanged. An accepted empty text returns true, and the caller uses
// it to clear the password.
bool TFormSetPassword::AskNewPassword(const char* prompt, std::string& password)
{
    TFormEnterSendPassword dialog(this, prompt);
    dialog.setWindowTitle(kCaption);
    if (ExecDialog(dialog) != QDialog::Accepted)
        return false;
    password = dialog.GetPassword();
    return true;
}

void TFormSetPassword::ButtonSetClick()
{
    const int row = ListViewSelectedIndex(ListView1);
    if (row < 0)
        return;
    const int function = FunctionOfRow(row);
    // The whole sequence is one try, so a try after a communication error asks its questions
    // again. Leaving by return, as after a cancelled question, ends the lambda normally and writes
    // nothing.
    m_access.Retry([this, function] {
        m_access.Release();
        CDashComms& comms = m_access.Comms();
        const FunctionPasswordTable table = ReadTable(comms);
        CCommsMemoryWriter writer(comms);
        if (!CheckFunctionPassword(function, table, 1, &writer, "Enter Old Password", true))
            return;
        std::string first;
        std::string second;
        // Cancelling the first question skips the second.
        if (!AskNewPassword("Enter New Password", first) || !AskNewPassword("Enter New Password Again", second))
            return;
        if (first != second) {
            ShowMessageBox(QStringLiteral("The passwords do not match.\nThe new password has NOT been set."),
                           windowTitle(), MB_OK | MB_ICONINFORMATION);
            return;
        }
        WritePassword(comms, first, function);
        // Read back from the device, so the marks show what it now holds rather than what was
        // sent.
        m_table = ReadTable(comms);
        ShowPasswordStates(m_table);
        ShowMessageBox(first.empty() ? QStringLiteral("The password has been cleared.")
                                     : QStringLiteral("The new password has been set."),
                       windowTitle(), MB_OK | MB_ICONINFORMATION);
    });
    m_access.Release();
}

void TFormSetPassword::WritePassword(CDashComms& comms, const std::string& password, int function)
{
    // The table is written back whole, so the entries of the other functions must come from a
    // fresh read; building on an old copy could undo changes made since.
    FunctionPasswordTable table = ReadTable(comms);
    // A table never written means no function has a password.
    if (!IsPasswordTableValid(table))
        table = FunctionPasswordTable {};
    SetFunctionPassword(function, password, table);
    const auto bytes = table.ToBytes();
    comms.WriteSwapped(bytes.data(), static_cast<int>(bytes.size()), kFunctionPasswordTableArea,
                       kFunctionPasswordTableOffset);
}
