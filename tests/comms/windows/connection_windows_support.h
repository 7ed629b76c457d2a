#pragma once

// Nested connection windows answered by the test, and the IP settings
// window filled in and confirmed.
#include "app/dialogs/dialog_seam.h"
#include "comms/windows/form_ip_settings.h"

#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace kvrtest {

// Each nested window takes the next scripted step, which answers for it; a
// window beyond the script fails the test.
class ScriptedWindows : public IDialogSeam {
public:
    using Step = std::function<int(QDialog&)>;
    ScriptedWindows()
        : m_previous(SetDialogSeam(this))
    {
    }
    ~ScriptedWindows() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(Steps.empty()) << "a scripted window never came up";
    }
    ScriptedWindows(const ScriptedWindows&) = delete;
    ScriptedWindows& operator=(const ScriptedWindows&) = delete;

    std::deque<Step> Steps;
    std::vector<QString> Titles;

private:
    int Exec(QDialog& dialog) override
    {
        Titles.push_back(dialog.windowTitle());
        if (Steps.empty()) {
            ADD_FAILURE() << "Unexpected window " << dialog.windowTitle().toStdString();
            return QDialog::Rejected;
        }
        Step step = Steps.front();
        Steps.pop_front();
        return step(dialog);
    }
    IDialogSeam* m_previous;
};

template <typename Form>
Form& As(QDialog& dialog)
{
    auto* form = dynamic_cast<Form*>(&dialog);
    EXPECT_NE(form, nullptr) << dialog.windowTitle().toStdString();
    return *form;
}

// Fills the settings window and presses OK; its result.
inline ScriptedWindows::Step OkWith(const QString& name, const QString& serial)
{
    return [name, serial](QDialog& dialog) {
        auto& settings = As<TFormDeviceConnectionIPSettings>(dialog);
        settings.EditName->setText(name);
        settings.EditSerialNum->setText(serial);
        settings.ButtonOKClick();
        return settings.result();
    };
}

} // namespace kvrtest
