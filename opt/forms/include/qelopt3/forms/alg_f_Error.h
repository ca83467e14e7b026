// The error form: the text of an error that ended one of the engine's public
// operations, the program's name and version and the operating system, and a
// button that copies exactly that text.
#pragma once

#include "qelopt3/forms.h"

#include <QWidget>

#include <functional>
#include <string>

class QLabel;
class QPushButton;

namespace qelopt3::forms {

// The running program (the application's name, and its version or else the
// suite's) and the operating system with its processor architecture.
RunningOn ThisProgram();

class alg_f_Error : public QWidget, public ErrorWindow {
public:
    alg_f_Error(std::function<void()> unload, QWidget* parent = nullptr);

    void Initialize(const std::string& caption) noexcept override;
    std::string Text() const override { return text_; }
    void CopyButton_Click();
    void OKButton_Click();

    QLabel* Label1 = nullptr;
    QPushButton* CopyButton = nullptr;
    QPushButton* OKButton = nullptr;

private:
    std::string text_; // with its CR LF line breaks
    std::function<void()> unload_;
};

} // namespace qelopt3::forms
