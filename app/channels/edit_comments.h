#pragma once

#include "app/channels/kvr_config_tree.h"
#include "app/channels/config_tree_services.h"

#include <QDialog>

class CDeviceConfig;
class TStdButton;
class TStdMemo;

// Edits the free-text comments stored inside a configuration image: a field of
// 2000 bytes at offset 276, 8-bit text ended by a NUL. OK writes the memo into
// the field; Cancel, Escape or closing leaves the image as it was.
class TFormEditComments : public QDialog {
    Q_OBJECT
public:
    // Over a tree the caller keeps.
    TFormEditComments(QWidget* owner, CKvrConfigTree* tree);
    // Over a tree made for the configuration and deleted with the window.
    TFormEditComments(CDeviceConfig* config, QWidget* owner);
    ~TFormEditComments() override;

    static constexpr std::size_t CommentsOffset = 276;
    static constexpr std::size_t CommentsSize = 2000;
    // The memo's limit, counting a line break as the two bytes it is stored as.
    static constexpr int MaxCommentsLength = 2000;

    int HelpContext = 1081;

    TStdMemo* MemoComments;
    TStdButton* ButtonOk;
    TStdButton* ButtonCancel;
    TStdButton* ButtonHelp;
    TStdButton* StdButtonClear;

    void MemoCommentsChange();
    void StdButtonClearClick();
    void ButtonOkClick();
    void ButtonHelpClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Build();
    void LoadComments();
    void UpdateClearButton();
    void KeepWithinLimit(int position, int added);
    // The comments field in the bytes of a handle on the tree's image, empty
    // when there is no image or the image is too short for it.
    static std::span<std::uint8_t> CommentsField(std::span<std::uint8_t> image);
    // A handle on the tree's image; none without a tree.
    CImageWriteHandle TreeImage() const;

    ConfigTreePtr m_ownedTree;
    CKvrConfigTree* m_tree = nullptr;
    bool m_limiting = false;
};

// The memo text as stored: line breaks as CR LF, 8-bit.
std::string CommentsToImageText(const QString& memoText);
// The stored text (up to its NUL) as the memo shows it.
QString CommentsFromImageText(const std::string& imageText);
