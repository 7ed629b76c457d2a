#include "app/dialogs/memo_message_box.h"

#include "app/controls/std_controls.h"
#include "platform/exception.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_support.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- the long message box ----------------------------------------------------

TEST(MemoMessageBox, DesignedComponentsAndLines)
{
    TFormMemoMessageBox box(nullptr);
    EXPECT_EQ(box.windowTitle(), "Message");
    auto* top = box.findChild<QLabel*>("LabelTop");
    auto* bottom = box.findChild<QLabel*>("LabelBottom");
    auto* memo = box.findChild<TStdMemo*>("MemoMessage");
    auto* panel = box.findChild<QWidget*>("PanelButtons");
    auto* bevel = box.findChild<QWidget*>("Bevel1");
    auto* ok = box.findChild<TStdButton*>("ButtonOK");
    ASSERT_TRUE(top && bottom && memo && panel && bevel && ok);
    EXPECT_EQ(top->text(), "");
    EXPECT_EQ(bottom->text(), "");
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(memo->Color(), SystemButtonFaceColour());
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());

    box.AddLines(nullptr);
    EXPECT_EQ(memo->toPlainText(), "");
    const std::vector<std::string> lines = {"Channel \"RPM\" has no source", "Channel \"Speed \xB0\" is unused"};
    box.AddLines(&lines);
    box.AddLine("Last");
    EXPECT_EQ(memo->toPlainText(),
              QString::fromUtf8("Channel \"RPM\" has no source\nChannel \"Speed \u00B0\" is unused\nLast"));
}

TEST(MemoMessageBox, WithoutTextsTheMemoFillsTheBox)
{
    TFormMemoMessageBox box(nullptr);
    box.show();
    EXPECT_EQ(box.MemoMessage->y(), 8);
    EXPECT_EQ(box.height(), box.MemoMessage->height() + box.PanelButtons->height() + 16);
    EXPECT_EQ(box.height(), 315);
    EXPECT_FALSE(box.LabelTop->isVisible());
    EXPECT_FALSE(box.LabelBottom->isVisible());
    EXPECT_EQ(box.width(), 374);
    EXPECT_EQ(box.ButtonOK->x(), (374 - box.ButtonOK->width()) / 2);
    EXPECT_EQ(box.PanelButtons->geometry().bottom(), box.height() - 1);
}

TEST(MemoMessageBox, TextsAboveAndBelowTheMemo)
{
    TFormMemoMessageBox box(nullptr);
    box.setWindowTitle("Incorrectly Configured Channels");
    box.LabelTop->setText("These channels are set up wrongly:");
    box.LabelBottom->setText("Correct them before sending.");
    box.AddLine("Oil Pressure");
    box.AddLine("Water Temp");
    box.show();
    EXPECT_TRUE(box.LabelTop->isVisible());
    EXPECT_TRUE(box.LabelBottom->isVisible());
    EXPECT_EQ(box.LabelTop->y(), 8);
    EXPECT_EQ(box.MemoMessage->y(), box.LabelTop->y() + box.LabelTop->height() + 8);
    EXPECT_EQ(box.LabelBottom->y(), box.MemoMessage->y() + box.MemoMessage->height() + 8);
    EXPECT_EQ(box.height(), 260 + 39 + 16 + box.LabelTop->height() + 8 + box.LabelBottom->height() + 8);
    EXPECT_EQ(box.width(), 374) << "short texts keep the design width";
    box.grab().save(kvrtest::ArtefactPath("memo_message_box.png"));
}

TEST(MemoMessageBox, WideTopTextWidensTheBoxAndTheMemo)
{
    TFormMemoMessageBox box(nullptr);
    box.LabelTop->setText(QString(120, QChar('W')));
    box.show();
    const int labelWidth = box.LabelTop->width();
    ASSERT_GT(labelWidth + 24, 374);
    EXPECT_EQ(box.width(), labelWidth + 24);
    EXPECT_EQ(box.MemoMessage->width(), box.width() - 24);
    EXPECT_EQ(box.ButtonOK->x(), (box.width() - box.ButtonOK->width()) / 2);
    EXPECT_EQ(box.PanelButtons->width(), box.width());
}

TEST(MemoMessageBox, OkAndEscapeAnswerOne)
{
    for (bool escape : {false, true}) {
        TFormMemoMessageBox box(nullptr);
        box.open();
        if (escape)
            box.reject();
        else
            box.ButtonOK->click();
        EXPECT_FALSE(box.isVisible());
        EXPECT_EQ(box.result(), 1) << (escape ? "escape" : "OK");
    }
}

} // namespace
