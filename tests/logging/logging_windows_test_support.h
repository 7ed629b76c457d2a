#pragma once

// A KVR document for the logging windows: a small dictionary, channels that
// the configuration generates through maths expressions or hand-made
// systems, and the nested windows answered from a script.

#include "app/dialogs/dialog_seam.h"
#include "tests/config/checks/checks_test_support.h"

#include <QDialog>

#include <deque>
#include <functional>

#include <gtest/gtest.h>

namespace logwin {

using namespace checks_test;

// Answers each nested window with the next step; one beyond the script fails.
class DialogSteps : public IDialogSeam {
public:
    using Step = std::function<int(QDialog&)>;
    DialogSteps() : m_previous(SetDialogSeam(this)) {}
    ~DialogSteps() override
    {
        SetDialogSeam(m_previous);
        EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " nested window(s) never came up";
    }
    DialogSteps& Then(Step step)
    {
        m_steps.push_back(std::move(step));
        return *this;
    }
    int Exec(QDialog& dialog) override
    {
        if (m_steps.empty()) {
            ADD_FAILURE() << "Unexpected window " << dialog.objectName().toStdString();
            return QDialog::Rejected;
        }
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        return step(dialog);
    }

private:
    IDialogSeam* m_previous;
    std::deque<Step> m_steps;
};

class LoggingDocument : public CChecksDocument {
public:
    // A dictionary entry with a default rate code.
    void Channel(std::int16_t id, const std::string& name, std::int16_t defaultRate = 0)
    {
        CHANNEL_LIST_ENTRY entry;
        entry.Id = id;
        SetFixedFieldText(entry.Name, CHANNEL_LIST_ENTRY::kNameSize, name);
        entry.DataType = 22;
        entry.DefaultRate = defaultRate;
        GetChannelList()->AddChannel(entry);
    }
    void Change(std::int16_t id, const std::function<void(CHANNEL_LIST_ENTRY&)>& change)
    {
        CHANNEL_LIST_ENTRY entry;
        ASSERT_TRUE(GetChannelList()->TryGetChannel(id, entry));
        change(entry);
        GetChannelList()->SetChannel(id, entry);
    }
    // Rates outside the range of codes are questioned.
    void Recommend(std::int16_t id, std::int16_t slowest, std::int16_t fastest)
    {
        Change(id, [&](CHANNEL_LIST_ENTRY& e) {
            e.MinRecommendedRate = slowest;
            e.MaxRecommendedRate = fastest;
            e.CheckRecommendedRate = 1;
        });
    }
    void BarFilter(std::int16_t id)
    {
        Change(id, [](CHANNEL_LIST_ENTRY& e) { e.NoAntiAliasFilter = 1; });
    }
    // The configuration generates the channel: a maths expression outputs it.
    void Generate(std::int16_t id)
    {
        GetMathExpressions().emplace_back();
        GetMathExpressions().back().OutputChannel.ID = id;
    }
};

} // namespace logwin
