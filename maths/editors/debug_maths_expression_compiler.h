#pragma once

#include <QDialog>

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class CDeviceConfig;
class TStdMemo;

// Shows the device code of one maths expression as a listing, one line per
// instruction, or the texts of its compile errors.
class TFormDebugMathsExpressionCompiler : public QDialog {
    Q_OBJECT
public:
    // The listing needs nothing of the configuration beyond the code itself.
    TFormDebugMathsExpressionCompiler(QWidget* owner, CDeviceConfig* configuration);

    void ShowCode(const std::vector<std::int16_t>& code);
    void ShowErrors(const std::list<std::string>& errors);

private:
    TStdMemo* m_memoCode;
};
