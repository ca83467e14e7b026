// The two small windows that show the definition of the chosen parameter:
// frm_IDefinition ("Feature to Improve Definition") and frm_DDefinition
// ("Degraded Feature Definition"), each with the bold label
// lb_DesignParameter and the read-only text tb_Definition. Esc closes one;
// closing clears its flag in the library state; it deletes itself.
#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;

namespace qelTRIZ3 {

class frm_ParameterDefinition : public QWidget {
    Q_OBJECT
public:
    // improving: frm_IDefinition, else frm_DDefinition.
    frm_ParameterDefinition(bool improving, QWidget* parent = nullptr);

    void Fill(const QString& parameter, const QString& definition);
    void Form_Unload();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool improving_;
    QLabel* lb_DesignParameter;
    QPlainTextEdit* tb_Definition;
};

} // namespace qelTRIZ3
