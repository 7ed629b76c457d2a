#pragma once

#include <QString>

#include <array>
#include <vector>

// Message-box styles and answers, with the numbers the program's callers
// combine and compare (buttons | icon | default button).
constexpr unsigned MB_OK = 0x0000;
constexpr unsigned MB_OKCANCEL = 0x0001;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x0002;
constexpr unsigned MB_YESNOCANCEL = 0x0003;
constexpr unsigned MB_YESNO = 0x0004;
constexpr unsigned MB_RETRYCANCEL = 0x0005;
constexpr unsigned MB_CANCELTRYCONTINUE = 0x0006;
constexpr unsigned MB_TYPEMASK = 0x000F;

constexpr unsigned MB_ICONERROR = 0x0010;
constexpr unsigned MB_ICONHAND = MB_ICONERROR;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x0020;
constexpr unsigned MB_ICONWARNING = 0x0030;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr unsigned MB_ICONINFORMATION = 0x0040;
constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr unsigned MB_ICONMASK = 0x00F0;

constexpr unsigned MB_DEFBUTTON1 = 0x0000;
constexpr unsigned MB_DEFBUTTON2 = 0x0100;
constexpr unsigned MB_DEFBUTTON3 = 0x0200;
constexpr unsigned MB_DEFMASK = 0x0F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// One modal question or notice. Buttons are numbered from 1 in the order the
// style lists them (Yes, No, Cancel for MB_YESNOCANCEL).
struct PromptRequest {
    QString Text;
    QString Caption;
    unsigned Flags = MB_OK;
    // New captions for buttons 1 to 3; an empty text keeps the standard one.
    // A renamed button still answers with its own identifier.
    std::array<QString, 3> ButtonTexts;
    // Milliseconds after which TimeoutButton is pressed; 0 for none. A button
    // number that matches no button means no time-out.
    int Timeout = 0;
    int TimeoutButton = 0;
};

// The buttons a style shows, as their answers, in button order; an unknown
// style shows OK alone.
std::vector<int> PromptButtons(unsigned flags);

// The one way the program asks its user something modally. Tests replace it
// with scripted answers; the program uses CMessageBoxPrompt.
class IPromptSeam {
public:
    virtual ~IPromptSeam() = default;
    // Blocks until answered; returns the answer's identifier (IDOK ... IDNO).
    virtual int Ask(const PromptRequest& request) = 0;
};

// Shows each request as a modal message box in front of the active window.
class CMessageBoxPrompt : public IPromptSeam {
public:
    int Ask(const PromptRequest& request) override;
};

// The seam in use: the one installed, else the process's CMessageBoxPrompt.
IPromptSeam& GetPromptSeam();
// Installs a seam (not owned; null brings back the message boxes) and
// returns the one it replaces.
IPromptSeam* SetPromptSeam(IPromptSeam* seam);

// A plain message box through the seam.
int ShowMessageBox(const QString& text, const QString& caption, unsigned flags);
